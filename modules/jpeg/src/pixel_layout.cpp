/*
 * Converts between a caller's interleaved pixel rows and planes of 16-bit samples, one plane per
 * component. pixelLayout checks a size and depth and works out the row arithmetic; storeRows and
 * loadRows then follow that layout in opposite directions. Both reverse the component order, so
 * storing and loading again restores it.
 */
#include "pixel_layout.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace vtjpeg {

namespace {

struct Depth {
  int32_t bitsPerPixel;
  int components;
  int bytesPerSample;
  int maxPrecision;
};

// A 12-bit gray pixel takes two whole bytes, so row sizes come from bytesPerSample and never from
// bitsPerPixel.
constexpr Depth kDepths[] = {
    {8, 1, 1, 8},  {12, 1, 2, 12}, {16, 1, 2, 16}, {24, 3, 1, 8},
    {32, 4, 1, 8}, {48, 3, 2, 16}, {64, 4, 2, 16},
};

} // namespace

std::optional<PixelLayout> pixelLayout(int32_t width, int32_t height, int32_t bitsPerPixel) {
  const Depth *depth = std::find_if(std::begin(kDepths), std::end(kDepths),
                                    [&](const Depth &d) { return d.bitsPerPixel == bitsPerPixel; });
  if (depth == std::end(kDepths) || width < 1 || height < 1) {
    return std::nullopt;
  }
  // Adding 3 and clearing the low two bits rounds up to a multiple of 4: 5 pixels at 24 bits need
  // 15 bytes and get a stride of 16. The casts come first so that the product is formed in 64
  // bits.
  uint64_t stride = (static_cast<uint64_t>(width) * depth->components * depth->bytesPerSample + 3) &
                    ~uint64_t{3};
  if (stride * static_cast<uint64_t>(height) > 0xFFFFFFFFu) {
    return std::nullopt;
  }
  PixelLayout layout;
  layout.width = width;
  layout.height = height;
  layout.components = depth->components;
  layout.bytesPerSample = depth->bytesPerSample;
  layout.maxPrecision = depth->maxPrecision;
  layout.stride = static_cast<size_t>(stride);
  return layout;
}

void storeRows(const SampleImage &image, const PixelLayout &layout, uint8_t *rows) {
  if (layout.components == 1 && layout.bytesPerSample == 2 &&
      std::endian::native == std::endian::little) {
    // Sample words go out low byte first, which is how a little-endian host already holds them.
    // Only width * 2 bytes are copied, so padding at the end of a row keeps its old contents.
    for (int y = 0; y < layout.height; ++y) { // gray words: the plane's lines as they are
      std::memcpy(rows + static_cast<size_t>(y) * layout.stride, image.planes[0].row(y),
                  static_cast<size_t>(layout.width) * 2);
    }
    return;
  }
  const int components = layout.components;
  const int pixelBytes = components * layout.bytesPerSample;
  for (int y = 0; y < layout.height; ++y) {
    uint8_t *out = rows + static_cast<size_t>(y) * layout.stride;
    for (int c = 0; c < components; ++c) {
      // With three components, byte position 0 takes plane 2 and position 2 takes plane 0.
      const uint16_t *in = image.planes[components - 1 - c].row(y);
      uint8_t *sample = out + c * layout.bytesPerSample;
      if (layout.bytesPerSample == 1) {
        for (int x = 0; x < layout.width; ++x) {
          sample[x * pixelBytes] = static_cast<uint8_t>(in[x]);
        }
      } else {
        for (int x = 0; x < layout.width; ++x) {
          sample[x * pixelBytes] = static_cast<uint8_t>(in[x]);
          sample[x * pixelBytes + 1] = static_cast<uint8_t>(in[x] >> 8);
        }
      }
    }
  }
}

SampleImage loadRows(const uint8_t *firstRow, ptrdiff_t rowStep, const PixelLayout &layout,
                     int precision) {
  SampleImage image;
  image.width = layout.width;
  image.height = layout.height;
  image.precision = precision;
  const int components = layout.components;
  const int pixelBytes = components * layout.bytesPerSample;
  for (int c = 0; c < components; ++c) {
    image.planes.emplace_back(layout.width, layout.height);
  }
  for (int y = 0; y < layout.height; ++y) {
    // firstRow is the image's top row even when rowStep is negative and the rows run towards lower
    // addresses.
    const uint8_t *in = firstRow + y * rowStep;
    for (int c = 0; c < components; ++c) {
      uint16_t *out = image.planes[components - 1 - c].row(y);
      const uint8_t *sample = in + c * layout.bytesPerSample;
      if (layout.bytesPerSample == 1) {
        for (int x = 0; x < layout.width; ++x) {
          out[x] = sample[x * pixelBytes];
        }
      } else {
        for (int x = 0; x < layout.width; ++x) {
          // The low byte comes first: bytes 0x34, 0x12 make 0x1234.
          out[x] = static_cast<uint16_t>(sample[x * pixelBytes] | sample[x * pixelBytes + 1] << 8);
        }
      }
    }
  }
  return image;
}

// Looks at whole planes, including any padding beyond width x height. An image without planes
// gives 0.
uint16_t maxSample(const SampleImage &image) {
  uint16_t largest = 0;
  for (const Plane &plane : image.planes) {
    for (uint16_t sample : plane.samples) {
      largest = std::max(largest, sample);
    }
  }
  return largest;
}

} // namespace vtjpeg
