#include "codec.h"

#include <algorithm>
#include <exception>

#include "dct.h"
#include "encoders.h"
#include "markers.h"
#include "pixel_layout.h"
#include "stream_decoder.h"
#include "turbo.h"
#include "upsample.h"

namespace vtjpeg {

namespace {

bool isDct8(const FrameHeader &frame) {
  switch (frame.marker) {
  case kSof0:
  case kSof1:
  case kSof2:
  case kSof9:
  case kSof10:
    return frame.precision == 8;
  default:
    return false;
  }
}

// Whether every component has the picture's full size.
bool fullySampled(const FrameHeader &frame) {
  for (int i = 0; i < frame.componentCount; ++i) {
    if (frame.components[i].h != frame.maxH || frame.components[i].v != frame.maxV) {
      return false;
    }
  }
  return true;
}

// Whether three DCT components are YCbCr, by the same rule the libjpeg-turbo path follows: as
// the file labels them, unless a stream labelled RGB declares YCbCr itself; without a label,
// YCbCr unless an Adobe marker says otherwise or the components are named R, G and B.
bool codedAsYcc(const FrameHeader &frame, const SampleImage &image, uint32_t colour) {
  const bool declaresYcc = image.jfif || image.adobeTransform == 1;
  if (colour == VTJPEG_LOAD_LABELLED_RGB) {
    return declaresYcc;
  }
  if (colour == VTJPEG_LOAD_LABELLED_YBR || image.jfif) {
    return true;
  }
  if (image.adobeTransform >= 0) {
    return image.adobeTransform != 0;
  }
  return !(frame.components[0].id == 'R' && frame.components[1].id == 'G' &&
           frame.components[2].id == 'B');
}

// Full-range YCbCr (T.871) to RGB in place, rounded and clamped to the precision.
void ycbcrToRgb(SampleImage &image) {
  const float centre = static_cast<float>(1 << (image.precision - 1));
  const float top = static_cast<float>((1 << image.precision) - 1);
  auto clamp = [&](float v) {
    return static_cast<uint16_t>(std::min(std::max(v + 0.5f, 0.0f), top));
  };
  std::vector<uint16_t> &ys = image.planes[0].samples;
  std::vector<uint16_t> &cbs = image.planes[1].samples;
  std::vector<uint16_t> &crs = image.planes[2].samples;
  for (size_t i = 0; i < ys.size(); ++i) {
    const float y = ys[i], cb = cbs[i] - centre, cr = crs[i] - centre;
    ys[i] = clamp(y + 1.402f * cr);
    cbs[i] = clamp(y - 0.344136f * cb - 0.714136f * cr);
    crs[i] = clamp(y + 1.772f * cb);
  }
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
  // The own decoder: lossless streams, and 12-bit DCT streams, sequential or progressive.
  bool own = frame.marker == kSof3 ||
             ((frame.marker == kSof0 || frame.marker == kSof1 || frame.marker == kSof2) &&
              frame.precision == 12 && frame.componentCount != 4);
  // Subsampled DCT components are brought to full size; lossless ones are not decoded.
  if (!own || (frame.marker == kSof3 && !fullySampled(frame))) {
    return VTJPEG_FAILED_UNSUPPORTED;
  }
  SampleImage image;
  result = decodeStream(data, size, image);
  if (result != VTJPEG_SUCCESS) {
    return result;
  }
  if (frame.marker != kSof3) {
    toFullSize(frame, image);
    if (frame.componentCount == 3 && codedAsYcc(frame, image, colour)) {
      ycbcrToRgb(image);
    }
  }
  storeRows(image, *layout, rows);
  return VTJPEG_SUCCESS;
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

int32_t decodeImage(const uint8_t *data, size_t size, uint8_t *rows, int32_t width, int32_t height,
                    int32_t bitsPerPixel, uint32_t colour) {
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
