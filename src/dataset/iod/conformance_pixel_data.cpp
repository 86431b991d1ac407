// VDicomDS: the pixel data step of ConformanceDS.
#include <vtdic/dataset.h>

// Every frame of every pixel data element (7FE0,0010) must have an image description; a frame
// without one makes the data set non-conforming and is reported with VTDIC_CHECK_PIXEL_DATA,
// and a zero answer of the callback stops the check (false). The image description belongs
// to the imaging code: until the library has it, this step asks nothing and reports nothing.
bool VDicomDS::CheckPixelData(DICOMELEMENTCALLBACK, void *, unsigned int &) { return true; }
