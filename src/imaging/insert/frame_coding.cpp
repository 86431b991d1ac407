#include "imaging/insert/frame_coding.h"

#include "imaging/rle/rle_encode.h"

namespace vtdic::imaging {

uint16_t CodeInsertedFrame(VDicomDS &, const _IMAGEINFO &info, const std::vector<uint8_t> &native,
                           int32_t, bool, CodedFrame &coded) {
  switch (info.compression) {
  case 0:
    coded.bytes = native;
    return VTDIC_OK;
  case 1: {
    RleFrameLayout layout;
    layout.rows = static_cast<uint32_t>(info.rows);
    layout.columns = static_cast<uint32_t>(info.columns);
    layout.samplesPerPixel = static_cast<uint16_t>(info.samplesPerPixel);
    layout.bitsAllocated = static_cast<uint16_t>(info.bitsAllocated);
    layout.planarConfiguration = static_cast<uint16_t>(info.planarConfiguration);
    const uint16_t result = EncodeRleFrame(native, layout, coded.bytes);
    return result == VTDIC_ERR_ARGUMENT ? uint16_t{VTDIC_ERR_COMPRESSION} : result;
  }
  default:
    return VTDIC_ERR_COMPRESSION;
  }
}

} // namespace vtdic::imaging
