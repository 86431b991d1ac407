// VDicomDS: the pixel data step of ConformanceDS.
#include <vtdic/dataset.h>

#include "imaging/image_description.h"
#include "imaging/pixel_elements.h"

// Every pixel data element (7FE0,0010) must have an image description and at least one frame;
// one that has not makes the data set non-conforming and is reported with
// VTDIC_CHECK_PIXEL_DATA, and a zero answer of the callback stops the check (false).
bool VDicomDS::CheckPixelData(DICOMELEMENTCALLBACK callback, void *userData,
                              unsigned int &conforms) {
  for (_DICOMELEMENT *pixelData : vtdic::imaging::PixelDataElements(*this)) {
    _IMAGEINFO info;
    if (vtdic::imaging::Describe(*this, pixelData, info, false) == VTDIC_OK && info.frameCount > 0)
      continue;
    conforms = 0;
    if (callback && !callback(pixelData, VTDIC_CHECK_PIXEL_DATA, userData))
      return false;
  }
  return true;
}
