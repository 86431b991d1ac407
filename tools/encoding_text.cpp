// The words dump prints for an encoding, and convert for the compression it will not undo.
#include "encoding_text.h"

namespace {

// By the library's compression codes (GetTS), from 1.
constexpr const char *kCompressionNames[] = {
    "RLE",
    "JPEG lossless",
    "JPEG lossy",
    "JPEG-LS lossless",
    "JPEG-LS near-lossless",
    "JPEG 2000 lossless",
    "JPEG 2000",
    "MPEG-2",
};

} // namespace

std::string CompressionOf(VDicomDS &dataSet) {
  int32_t compression = 0;
  dataSet.GetTS(nullptr, &compression);
  if (compression <= 0)
    return {};
  constexpr int32_t kNamed = sizeof kCompressionNames / sizeof kCompressionNames[0];
  return compression <= kNamed ? kCompressionNames[compression - 1] : "compressed";
}

std::string DescribeEncoding(VDicomDS &dataSet) {
  uint16_t flags = 0;
  dataSet.GetInfoDS(nullptr, &flags);
  std::string text = (flags & VTDIC_DS_RAW) != 0 ? "raw data set, " : "DICOM file, ";
  if ((flags & VTDIC_DS_DEFLATED) != 0)
    text += "deflated ";
  text += (flags & VTDIC_DS_IMPLICIT_VR) != 0 ? "implicit VR " : "explicit VR ";
  text += (flags & VTDIC_DS_BIG_ENDIAN) != 0 ? "big endian" : "little endian";
  if (const std::string compression = CompressionOf(dataSet); !compression.empty())
    text += ", " + compression;
  return text;
}
