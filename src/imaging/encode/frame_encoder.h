// One frame of stored samples coded as the value of a compressed frame's item: RLE in the
// library, JPEG and JPEG 2000 through their modules. The input is the frame as a native frame
// holds it (what DecodeFrameToNative gives), so a lossless coding returns exactly those bytes
// when decoded again, whatever the layout the coding accepts.
#ifndef VTDIC_IMAGING_ENCODE_FRAME_ENCODER_H
#define VTDIC_IMAGING_ENCODE_FRAME_ENCODER_H

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <vtmodules/j2k.h>

#include "imaging/decode/codec_modules.h"
#include "imaging/image_info.h"

namespace vtdic::imaging {

enum class FrameCoding : int32_t {
  kRle,
  kJpegLossless, // process 14, first-order prediction (selection value 1)
  kJpegBaseline, // 8-bit DCT
  kJpegExtended, // 12-bit DCT
  kJ2kLossless,  // reversible wavelet
  kJ2k,          // irreversible wavelet, unless the options ask for lossless coding
};

// Lossy codings take a quality from 2 (best) to 255 (smallest), clamped to that range: JPEG
// uses it as the module's quality factor, JPEG 2000 as the compression ratio (10: a tenth of
// the samples' bytes). Lossless codings ignore it.
constexpr int32_t kBestQuality = 2;
constexpr int32_t kSmallestQuality = 255;

struct FrameCodingRequest {
  FrameCoding coding = FrameCoding::kRle;
  int32_t quality = 0;
  bool optimizeHuffman = false; // JPEG: Huffman tables computed for the frame
  // JPEG 2000 coding options; null takes the defaults. A lossless coding codes losslessly
  // whatever their compression control says; the colour transform applies to RGB only.
  const _tagFILEJ2KOPTIONS *j2kOptions = nullptr;
  // JPEG 2000: the threads the module may use for one frame, 0 as many as the frame is worth
  // (1 when the caller codes several frames at once).
  int32_t j2kThreads = 0;
};

// What the coding changes in the frame's description.
struct CodedFrameAttributes {
  int32_t photometricCode = 0;     // RGB coded with a colour transform becomes YBR_RCT or YBR_ICT
  int32_t planarConfiguration = 0; // 0 for JPEG and JPEG 2000, whose streams interleave
  bool lossy = false;
  const char *lossyMethod = nullptr; // "ISO_10918_1" or "ISO_15444_1" when lossy
};

// Whether the coding can hold frames of the layout `info` describes, checked before anything is
// coded (the frame's own values are checked by EncodeFrame). `info` describes the samples as
// the native frame holds them: a lossy YBR JPEG frame decodes to RGB, so its description says
// RGB. Results: 0; 11 1-bit samples; 12 a photometric interpretation the coding does not take
// (palette colour with lossy coding, native YBR_FULL_422, four samples other than with RLE); 9 a
// depth or sign it cannot hold (JPEG or JPEG 2000 above 16 bits allocated, baseline above 8 bits,
// extended other than 16 bits allocated with the high bit at most 11, lossy JPEG of signed samples,
// RLE other than 8, 16 or 32 bits allocated); codes of CheckSampleLayout.
uint16_t CheckFrameCoding(const _IMAGEINFO &info, const FrameCodingRequest &request);

// Codes `native` (FrameSizeOf(info) bytes) into `item`: the value of the item that holds the
// frame, an even number of bytes. Results: those of CheckFrameCoding; 9 a native buffer of
// another size; 5 the JPEG module or its coding entry point missing; 232 the same of JPEG 2000;
// 9 the JPEG 2000 options fail their checks; 10 the coder failed; 2 no memory. item is empty
// and attributes unchanged after a failure.
uint16_t EncodeFrame(CodecModules &codecs, std::span<const uint8_t> native, const _IMAGEINFO &info,
                     const FrameCodingRequest &request, std::vector<uint8_t> &item,
                     CodedFrameAttributes &attributes);

// The text of Lossy Image Compression Ratio for samples of nativeBytes coded in codedBytes:
// the ratio with at most 16 characters, "1" when nothing was coded.
std::string CompressionRatioText(uint64_t nativeBytes, uint64_t codedBytes);

} // namespace vtdic::imaging

#endif
