// The words for a data set's encoding and compression, as dump and convert show them.
#ifndef VTDIC_TOOLS_ENCODING_TEXT_H
#define VTDIC_TOOLS_ENCODING_TEXT_H

#include <cstdint>
#include <string>

#include <vtdic.h>

// The compression the data set's transfer syntax names ("JPEG 2000", "RLE", ...), or empty
// when its pixel data is native.
std::string CompressionOf(VDicomDS &dataSet);
// "DICOM file, deflated explicit VR little endian" and the like, with ", <compression>" for
// compressed pixel data.
std::string DescribeEncoding(VDicomDS &dataSet);

#endif
