#include "codec.h"

#include <exception>

#include "dct.h"
#include "encoders.h"
#include "markers.h"
#include "pixel_layout.h"
#include "stream_decoder.h"
#include "turbo.h"

namespace vtjpeg {

namespace {

bool isDct8(const FrameHeader &frame) {
  switch (frame.marker) {
  case kSof0:
  case kSof1:
  case kSof2:
  case kSof9:
  case kSof10: return frame.precision == 8;
  default: return false;
  }
}

// The own decoder's planes become the caller's rows only when every component has the
// picture's full size.
bool fullySampled(const FrameHeader &frame) {
  for (int i = 0; i < frame.componentCount; ++i) {
    if (frame.components[i].h != frame.maxH || frame.components[i].v != frame.maxV) {
      return false;
    }
  }
  return true;
}

int32_t decodeChecked(const uint8_t *data, size_t size, uint8_t *rows, int32_t width,
                      int32_t height, int32_t bitsPerPixel, uint32_t colour) {
  std::optional<PixelLayout> layout = pixelLayout(width, height, bitsPerPixel);
  if (!layout) {
    return VTJPEG_FAILED_ARGUMENT;
  }
  FrameHeader frame;
  int32_t result = readFrameHeader(data, size, frame);
  if (result != VTJPEG_SUCCESS) {
    return result;
  }
  if (frame.width != width || frame.height != height) {
    return VTJPEG_FAILED_SIZE;
  }
  if (frame.componentCount != layout->components || frame.precision > layout->maxPrecision) {
    return VTJPEG_FAILED_DEPTH;
  }
  if (isDct8(frame) && frame.componentCount != 4) {
    return turboDecode(data, size, *layout, rows, colour);
  }
  // 12-bit DCT colour would need a guess at its colour space: only gray is decoded.
  bool own = frame.marker == kSof3 ||
             ((frame.marker == kSof0 || frame.marker == kSof1) && frame.precision == 12 &&
              frame.componentCount == 1);
  if (!own || !fullySampled(frame)) {
    return VTJPEG_FAILED_UNSUPPORTED;
  }
  SampleImage image;
  result = decodeStream(data, size, image);
  if (result == VTJPEG_SUCCESS) {
    storeRows(image, *layout, rows);
  }
  return result;
}

int densityDpi(int32_t pixelsPerMeter) {
  return pixelsPerMeter <= 0 ? 0 : static_cast<int>((int64_t{pixelsPerMeter} * 254 + 5000) / 10000);
}

int32_t encodeChecked(const uint8_t *rows, const VtJpegBitmapHeader &header, int32_t quality,
                      uint32_t options, std::vector<uint8_t> &out) {
  int64_t height = header.height < 0 ? -int64_t{header.height} : header.height;
  if (header.size != VTJPEG_BITMAP_HEADER_SIZE || header.planes != 1 || header.compression != 0 ||
      height > INT32_MAX) {
    return VTJPEG_FAILED_ARGUMENT;
  }
  std::optional<PixelLayout> layout =
      pixelLayout(header.width, static_cast<int32_t>(height), header.bitsPerPixel);
  if (!layout || header.imageSize < layout->size()) {
    return VTJPEG_FAILED_ARGUMENT;
  }
  // A negative height means top-down rows, as the caller gives them; else the last row first.
  const ptrdiff_t stride = static_cast<ptrdiff_t>(layout->stride);
  const uint8_t *firstRow = header.height < 0 ? rows : rows + (layout->height - 1) * stride;
  const ptrdiff_t rowStep = header.height < 0 ? stride : -stride;

  if (quality == 0) {
    SampleImage image = loadRows(firstRow, rowStep, *layout, layout->maxPrecision);
    if (maxSample(image) >> layout->maxPrecision != 0) {
      return VTJPEG_FAILED_ARGUMENT; // 12-bit words with higher bits set would not survive
    }
    return encodeLossless(image, out);
  }
  if (quality < 2 || quality > 255) {
    return VTJPEG_FAILED_ARGUMENT;
  }
  const int percent = percentQuality(quality);
  if (header.bitsPerPixel == 8 || header.bitsPerPixel == 24) {
    TurboEncodeParams params;
    params.quality = percent;
    params.optimizeHuffman = (options & VTJPEG_OPTION_OPTIMIZE_HUFFMAN) != 0;
    params.xDensity = densityDpi(header.xPixelsPerMeter);
    params.yDensity = densityDpi(header.yPixelsPerMeter);
    return turboEncode(firstRow, rowStep, *layout, params, out);
  }
  if (header.bitsPerPixel == 12 || header.bitsPerPixel == 16) {
    SampleImage image = loadRows(firstRow, rowStep, *layout, 12);
    if (maxSample(image) > 4095) {
      return VTJPEG_FAILED_ARGUMENT;
    }
    return encodeSequential(image, percent, out);
  }
  return VTJPEG_FAILED_UNSUPPORTED;
}

} // namespace

int32_t decodeImage(const uint8_t *data, size_t size, uint8_t *rows, int32_t width,
                    int32_t height, int32_t bitsPerPixel, uint32_t colour) {
  try {
    return decodeChecked(data, size, rows, width, height, bitsPerPixel, colour);
  } catch (const std::exception &) { // only allocations throw
    return VTJPEG_FAILED_MEMORY;
  }
}

int32_t encodeImage(const uint8_t *rows, const VtJpegBitmapHeader &header, int32_t quality,
                    uint32_t options, std::vector<uint8_t> &out) {
  try {
    return encodeChecked(rows, header, quality, options, out);
  } catch (const std::exception &) {
    return VTJPEG_FAILED_MEMORY;
  }
}

} // namespace vtjpeg
