// JPEG and JPEG 2000 frames decoded through their modules into native frames.
#ifndef VTDIC_IMAGING_DECODE_CODEC_FRAMES_H
#define VTDIC_IMAGING_DECODE_CODEC_FRAMES_H

#include <cstdint>
#include <vector>

#include "imaging/decode/codec_modules.h"
#include "imaging/image_info.h"

namespace vtdic::imaging {

// `stream` is the frame's items end to end; `native` has the description's frame size. The
// stream's size and components must be the description's and its precision must fit bits
// allocated; the request depth is chosen from bits allocated, so a stream coded at a precision
// above bits stored decodes. Result codes of DecodeFrameToNative.
uint16_t DecodeJpegFrame(CodecModules &codecs, const std::vector<uint8_t> &stream,
                         const _IMAGEINFO &info, std::vector<uint8_t> &native);
uint16_t DecodeJ2kFrame(CodecModules &codecs, std::vector<uint8_t> &stream, const _IMAGEINFO &info,
                        std::vector<uint8_t> &native);

} // namespace vtdic::imaging

#endif
