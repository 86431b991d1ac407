/*
 * Codes one frame's native bytes by the compression in its description. Code 0 copies the bytes;
 * the others are mapped by CodingOf to a coder, which EncodeFrame runs with the codec modules and
 * JPEG 2000 options from the data set's state.
 */
#include "imaging/insert/frame_coding.h"

#include "imaging/imaging_state.h"

namespace vtdic::imaging {
namespace {

constexpr const char *kExtendedUid = "1.2.840.10008.1.2.4.51";

bool CodingOf(const _IMAGEINFO &info, FrameCoding &coding) {
  switch (info.compression) {
  case 1:
    coding = FrameCoding::kRle;
    return true;
  case 2:
    coding = FrameCoding::kJpegLossless;
    return true;
  case 3:
    // Samples of 12 bits in 16 allocated bits are coded as extended, 8 allocated bits as baseline.
    coding = info.bitsAllocated > 8 ? FrameCoding::kJpegExtended : FrameCoding::kJpegBaseline;
    return true;
  case 6:
    coding = FrameCoding::kJ2kLossless;
    return true;
  case 7:
    coding = FrameCoding::kJ2k;
    return true;
  default:
    return false;
  }
}

} // namespace

uint16_t CodeInsertedFrame(VDicomDS &ds, const _IMAGEINFO &info, const std::vector<uint8_t> &native,
                           int32_t quality, bool optimize, CodedFrame &coded) {
  // Filled in first so that the uncompressed path returns them too.
  coded.attributes.photometricCode = info.photometricCode;
  coded.attributes.planarConfiguration = info.planarConfiguration;
  if (info.compression == 0) {
    coded.bytes = native;
    return VTDIC_OK;
  }
  FrameCodingRequest request;
  if (!CodingOf(info, request.coding))
    return VTDIC_ERR_COMPRESSION;
  request.quality = quality;
  request.optimizeHuffman = optimize;
  request.j2kOptions = &StateOf(ds).j2kOptions;
  // Compression 3 stands for both JPEG processes, so the code alone could not tell
  // WriteTransferSyntax which UID to write.
  if (request.coding == FrameCoding::kJpegExtended)
    coded.transferSyntax = kExtendedUid;
  return EncodeFrame(StateOf(ds).codecs, native, info, request, coded.bytes, coded.attributes);
}

} // namespace vtdic::imaging
