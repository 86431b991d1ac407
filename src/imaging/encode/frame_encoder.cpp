#include "imaging/encode/frame_encoder.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <new>

#include "imaging/encode/interleaved_rows.h"
#include "imaging/rle/rle_encode.h"

namespace vtdic::imaging {
namespace {

constexpr const char *kJpegMethod = "ISO_10918_1";
constexpr const char *kJ2kMethod = "ISO_15444_1";
constexpr uint32_t kTwelveBitLargest = 4095;
constexpr size_t kRatioTextSize = 16;  // a DS value
constexpr uint64_t kHeaderRoom = 4096; // JPEG markers and tables

bool IsJpeg(FrameCoding coding) {
  return coding == FrameCoding::kJpegLossless || coding == FrameCoding::kJpegBaseline ||
         coding == FrameCoding::kJpegExtended;
}

bool IsLossyJpeg(FrameCoding coding) {
  return coding == FrameCoding::kJpegBaseline || coding == FrameCoding::kJpegExtended;
}

int32_t LossyQuality(int32_t quality) {
  return std::clamp(quality, kBestQuality, kSmallestQuality);
}

uint16_t CheckPhotometric(const _IMAGEINFO &info, FrameCoding coding) {
  const int32_t code = info.photometricCode;
  // The three-sample YBR forms other than YBR_FULL exist only inside compressed streams.
  if (code < 0 || code == VTDIC_PHOTOMETRIC_YBR_FULL_422 || code == VTDIC_PHOTOMETRIC_YBR_RCT ||
      code == VTDIC_PHOTOMETRIC_YBR_ICT)
    return VTDIC_ERR_PHOTOMETRIC;
  const bool lossy = IsLossyJpeg(coding) || coding == FrameCoding::kJ2k;
  if (lossy && code == VTDIC_PHOTOMETRIC_PALETTE_COLOR) // indices cannot be approximated
    return VTDIC_ERR_PHOTOMETRIC;
  if (info.samplesPerPixel == 4 && coding != FrameCoding::kRle) // the frame decoder's limit too
    return VTDIC_ERR_PHOTOMETRIC;
  return VTDIC_OK;
}

uint16_t CheckDepth(const _IMAGEINFO &info, FrameCoding coding) {
  if (coding == FrameCoding::kRle)
    return RleNativeFrameSize(RleLayoutOf(info)) == 0 ? VTDIC_ERR_ARGUMENT : VTDIC_OK;
  const int32_t allocated = info.bitsAllocated;
  if (allocated != 8 && allocated != 16)
    return VTDIC_ERR_ARGUMENT;
  // Lossy JPEG codes unsigned samples: two's complement values would be blurred across the
  // jump from the largest to the smallest.
  if (IsLossyJpeg(coding) && info.pixelRepresentation != 0)
    return VTDIC_ERR_ARGUMENT;
  if (coding == FrameCoding::kJpegBaseline && allocated != 8)
    return VTDIC_ERR_ARGUMENT;
  if (coding == FrameCoding::kJpegExtended && (allocated != 16 || info.highBit > 11))
    return VTDIC_ERR_ARGUMENT;
  return VTDIC_OK;
}

// The JPEG layout of the frame: bits per pixel as the module names its layouts.
struct JpegShape {
  int32_t bitsPerPixel = 0;
  RowShape rows;
};

JpegShape JpegShapeOf(std::span<const uint8_t> native, const _IMAGEINFO &info, FrameCoding coding) {
  const auto samples = static_cast<uint32_t>(info.samplesPerPixel);
  const uint32_t bytes = static_cast<uint32_t>(info.bitsAllocated) / 8;
  JpegShape shape;
  shape.bitsPerPixel = static_cast<int32_t>(samples * bytes * 8);
  shape.rows.bytesPerLine = (static_cast<uint32_t>(info.columns) * samples * bytes + 3) & ~3u;
  shape.rows.reversed = samples > 1; // the module takes the last component first
  if (coding == FrameCoding::kJpegExtended) {
    shape.bitsPerPixel = 12;
    shape.rows.wordMask = (1u << (info.highBit + 1)) - 1; // the bits above are not samples
  } else if (coding == FrameCoding::kJpegLossless && samples == 1 && bytes == 2 &&
             info.pixelRepresentation == 0 && info.bitsStored <= 12 &&
             LargestWord(native) <= kTwelveBitLargest) {
    // The stream's precision then says what the samples hold; any other 16-bit frame is
    // coded at 16 bits, which keeps every bit of its words.
    shape.bitsPerPixel = 12;
  }
  return shape;
}

uint16_t EncodeJpeg(CodecModules &codecs, std::span<const uint8_t> native, const _IMAGEINFO &info,
                    const FrameCodingRequest &request, std::vector<uint8_t> &item) {
  VtJpegSaveBuffer *save = codecs.JpegSave();
  if (!save)
    return VTDIC_ERR_WRITE;
  const JpegShape shape = JpegShapeOf(native, info, request.coding);
  const std::vector<uint8_t> rows = InterleavedRows(native, info, shape.rows);
  VtJpegBitmapHeader header{};
  header.size = VTJPEG_BITMAP_HEADER_SIZE;
  header.width = info.columns;
  header.height = -info.rows; // top-down
  header.planes = 1;
  header.bitsPerPixel = static_cast<uint16_t>(shape.bitsPerPixel);
  header.imageSize = static_cast<uint32_t>(rows.size());
  const int32_t quality =
      request.coding == FrameCoding::kJpegLossless ? 0 : LossyQuality(request.quality);
  const uint32_t options = request.optimizeHuffman ? VTJPEG_OPTION_OPTIMIZE_HUFFMAN : 0;
  // Room for the frame and its headers at the first try; noise codes larger than that, and a
  // second call gets the exact size.
  uint32_t size =
      static_cast<uint32_t>(std::min<uint64_t>(native.size() + kHeaderRoom, VTDIC_MAX_FILE_SIZE));
  item.resize(size);
  int32_t result =
      save(rows.data(), &header, item.data(), &size, quality, options, VTJPEG_SAVE_LEVEL, 0, 0);
  if (result == VTJPEG_FAILED_OUTPUT_SMALL) {
    item.resize(size);
    result =
        save(rows.data(), &header, item.data(), &size, quality, options, VTJPEG_SAVE_LEVEL, 0, 0);
  }
  if (result == VTJPEG_FAILED_MEMORY)
    return VTDIC_ERR_MEMORY;
  if (result != VTJPEG_SUCCESS)
    return VTDIC_ERR_FRAME;
  item.resize(size);
  return VTDIC_OK;
}

// The bytes the JPEG 2000 module wrote; the block is the module's to allocate and ours to free.
struct ModuleBlock {
  VTJ2K_MEMORY_FILE file{nullptr, 0, 0, 1};
  ~ModuleBlock() { std::free(file.data); }
};

uint16_t J2kResult(int result) {
  switch (result) {
  case VTJ2K_OK:
    return VTDIC_OK;
  case VTJ2K_ERROR_MODULE_LOAD:
    return VTDIC_ERR_J2K_MODULE;
  case VTJ2K_ERROR_OPTIONS:
    return VTDIC_ERR_ARGUMENT;
  case VTJ2K_ERROR_MEMORY:
    return VTDIC_ERR_MEMORY;
  default:
    return VTDIC_ERR_FRAME;
  }
}

// The options of this coding: lossless coding forces the compression control to 0, and only RGB
// takes the colour transform (the YBR labels name what it does to RGB).
_tagFILEJ2KOPTIONS J2kOptionsFor(const _IMAGEINFO &info, const FrameCodingRequest &request) {
  _tagFILEJ2KOPTIONS options;
  if (request.j2kOptions)
    options = *request.j2kOptions;
  else
    VtJ2kDefaultOptions(&options);
  if (request.coding == FrameCoding::kJ2kLossless)
    options.compressionControl = 0;
  if (info.photometricCode != VTDIC_PHOTOMETRIC_RGB)
    options.colorTransform = 0;
  return options;
}

uint16_t EncodeJ2k(CodecModules &codecs, std::span<const uint8_t> native, const _IMAGEINFO &info,
                   const _tagFILEJ2KOPTIONS &options, const FrameCodingRequest &request,
                   std::vector<uint8_t> &item) {
  const J2kEntries &j2k = codecs.J2k();
  if (!j2k.save)
    return VTDIC_ERR_J2K_MODULE;
  if (!VtJ2kOptionsValid(&options))
    return VTDIC_ERR_ARGUMENT;
  const auto samples = static_cast<uint32_t>(info.samplesPerPixel);
  const uint32_t bytes = static_cast<uint32_t>(info.bitsAllocated) / 8;
  RowShape shape;
  shape.bytesPerLine = static_cast<uint32_t>(info.columns) * samples * bytes;
  // Interleaved frames are read where they are; planar ones are interleaved first.
  std::vector<uint8_t> interleaved;
  if (samples > 1 && info.planarConfiguration == 1)
    interleaved = InterleavedRows(native, info, shape);
  const uint8_t *pixels = interleaved.empty() ? native.data() : interleaved.data();
  struct_VANTRO_Bitmap bitmap{};
  bitmap.size = VTR_BITMAP_RECORD_SIZE;
  bitmap.width = info.columns;
  bitmap.height = info.rows;
  bitmap.bitsPerPixel = static_cast<int32_t>(samples * bytes * 8);
  bitmap.bytesPerLine = shape.bytesPerLine;
  bitmap.flags = VTR_BITMAP_ALLOCATED; // signed samples are two's complement, as stored
  bitmap.viewPerspective = VTR_VIEW_TOP_DOWN;
  bitmap.colorOrder = VTR_ORDER_RGB;
  bitmap.lowBit = -1;
  bitmap.highBit = -1;
  bitmap.pixels = const_cast<uint8_t *>(pixels); // the module only reads a bitmap it saves
  ModuleBlock block;
  VTJ2K_SAVE_REQUEST save{};
  save.size = VTJ2K_SAVE_REQUEST_SIZE;
  save.fileName = VTJ2K_MEMORY_FILE_NAME;
  save.file = block.file;
  save.bitmap = &bitmap;
  save.pixelBytes = uint64_t{shape.bytesPerLine} * static_cast<uint32_t>(info.rows);
  // Every bit up to the high bit is coded: bits below the stored ones stay as they are.
  save.bitsPerPixel = static_cast<int32_t>(samples) * (info.highBit + 1);
  save.isSigned = info.pixelRepresentation == 1;
  save.quality = options.compressionControl == 0 ? 0 : LossyQuality(request.quality);
  save.options = &options;
  save.threads = request.j2kThreads;
  const int result = j2k.save(&save);
  block.file = save.file;
  if (uint16_t code = J2kResult(result))
    return code;
  item.assign(block.file.data, block.file.data + block.file.length);
  return VTDIC_OK;
}

} // namespace

uint16_t CheckFrameCoding(const _IMAGEINFO &info, const FrameCodingRequest &request) {
  if (uint16_t result = CheckSampleLayout(info))
    return result;
  if (info.bitsAllocated == 1)
    return VTDIC_ERR_COMPRESSION;
  if (IsNative422(info))
    return VTDIC_ERR_PHOTOMETRIC;
  if (uint16_t result = CheckPhotometric(info, request.coding))
    return result;
  return CheckDepth(info, request.coding);
}

uint16_t EncodeFrame(CodecModules &codecs, std::span<const uint8_t> native, const _IMAGEINFO &info,
                     const FrameCodingRequest &request, std::vector<uint8_t> &item,
                     CodedFrameAttributes &attributes) {
  item.clear();
  if (uint16_t result = CheckFrameCoding(info, request))
    return result;
  if (native.size() != FrameSizeOf(info))
    return VTDIC_ERR_ARGUMENT;
  CodedFrameAttributes coded;
  coded.photometricCode = info.photometricCode;
  uint16_t result = VTDIC_OK;
  try {
    if (request.coding == FrameCoding::kRle) {
      coded.planarConfiguration = info.planarConfiguration;
      result = EncodeRleFrame(native, RleLayoutOf(info), item);
    } else if (IsJpeg(request.coding)) {
      coded.lossy = IsLossyJpeg(request.coding);
      result = EncodeJpeg(codecs, native, info, request, item);
    } else {
      const _tagFILEJ2KOPTIONS options = J2kOptionsFor(info, request);
      coded.lossy = options.compressionControl != 0;
      if (options.colorTransform != 0)
        coded.photometricCode = coded.lossy ? VTDIC_PHOTOMETRIC_YBR_ICT : VTDIC_PHOTOMETRIC_YBR_RCT;
      result = EncodeJ2k(codecs, native, info, options, request, item);
    }
    if (result == VTDIC_OK && item.size() % 2 != 0)
      item.push_back(0); // items are even; decoders stop at the end-of-image marker
  } catch (const std::bad_alloc &) {
    result = VTDIC_ERR_MEMORY;
  }
  if (result != VTDIC_OK) {
    item.clear();
    return result;
  }
  if (coded.lossy)
    coded.lossyMethod = IsJpeg(request.coding) ? kJpegMethod : kJ2kMethod;
  attributes = coded;
  return VTDIC_OK;
}

std::string CompressionRatioText(uint64_t nativeBytes, uint64_t codedBytes) {
  if (codedBytes == 0 || nativeBytes == 0)
    return "1";
  const double ratio = static_cast<double>(nativeBytes) / static_cast<double>(codedBytes);
  char text[kRatioTextSize + 1] = {};
  // Three decimals say enough of a ratio and keep any value within the 16 characters.
  const auto end = std::to_chars(text, text + kRatioTextSize, ratio, std::chars_format::fixed, 3);
  if (end.ec != std::errc())
    return "1";
  std::string value(text, end.ptr);
  while (value.back() == '0')
    value.pop_back();
  if (value.back() == '.')
    value.pop_back();
  return value;
}

} // namespace vtdic::imaging
