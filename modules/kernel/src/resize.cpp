// Resizing: area averaging to shrink an axis, linear interpolation to grow it, nearest pixel for
// bitmaps whose values are not levels. The exact rules are in vtr/resize.h.
#include "bitmap_build.h"
#include "block.h"
#include "pixels.h"
#include "samples.h"

#include <algorithm>

namespace vtr {
namespace {

constexpr uint64_t kFraction = 256; // fraction steps kept between the two passes

// The source pixels that target pixel j of an axis from n to m pixels draws on, with integer
// weights that add up to Divisor(n, m).
struct Taps {
  uint32_t first;
  uint32_t count;
};

uint64_t Divisor(uint64_t n, uint64_t m) { return m < n ? n : 2 * m; }

// Fills weights (room for MaxTaps(n, m)) and returns the taps of target pixel j.
Taps TapsOf(uint64_t j, uint64_t n, uint64_t m, uint64_t *weights) {
  if (m < n) {
    // Target pixel j covers [j n, (j + 1) n) where source pixel i covers [i m, (i + 1) m).
    const uint64_t begin = j * n, end = (j + 1) * n;
    const uint64_t first = begin / m, last = (end - 1) / m;
    for (uint64_t i = first; i <= last; ++i)
      weights[i - first] = std::min((i + 1) * m, end) - std::max(i * m, begin);
    return {static_cast<uint32_t>(first), static_cast<uint32_t>(last - first + 1)};
  }
  // Source position ((2j + 1) n - m) / 2m between pixel centres.
  const uint64_t divisor = 2 * m;
  const uint64_t position = (2 * j + 1) * n;
  uint64_t first = 0, fraction = 0;
  if (position > m) {
    first = (position - m) / divisor;
    fraction = (position - m) % divisor;
  }
  if (first >= n - 1) {
    weights[0] = divisor;
    return {static_cast<uint32_t>(n - 1), 1};
  }
  weights[0] = divisor - fraction;
  weights[1] = fraction;
  return {static_cast<uint32_t>(first), 2};
}

uint64_t MaxTaps(uint64_t n, uint64_t m) { return m < n ? n / m + 2 : 2; }

// Horizontal taps of every target column, computed once.
struct AxisTaps {
  Block<Taps> taps;
  Block<uint64_t> weights;
  Block<uint64_t> offsets;
  AxisTaps(uint64_t n, uint64_t m) : taps(m), weights(m * MaxTaps(n, m)), offsets(m) {}
  bool ok() const { return taps.ok() && weights.ok() && offsets.ok(); }
};

void FillAxis(AxisTaps &axis, uint64_t n, uint64_t m) {
  uint64_t offset = 0;
  for (uint64_t j = 0; j < m; ++j) {
    axis.offsets[j] = offset;
    axis.taps[j] = TapsOf(j, n, m, axis.weights.get() + offset);
    offset += axis.taps[j].count;
  }
}

// Source rows filtered along the columns, in fraction steps. Growing reads each source row for
// several target rows and shrinking shares the rows at interval edges, so the last two rows
// filtered are kept; rows are asked for in rising order.
class FilteredRows {
public:
  FilteredRows(const Bitmap &source, const PixelFormat &format, uint64_t targetWidth)
      : source_(source), format_(format), width_(targetWidth),
        columns_(static_cast<uint64_t>(source.width), targetWidth),
        divisor_(Divisor(static_cast<uint64_t>(source.width), targetWidth)),
        line_(static_cast<size_t>(source.width)), first_(targetWidth * 3),
        second_(targetWidth * 3) {
    if (ok())
      FillAxis(columns_, static_cast<uint64_t>(source.width), targetWidth);
  }
  bool ok() const { return columns_.ok() && line_.ok() && first_.ok() && second_.ok(); }

  // Three sums (red, green, blue) per target column.
  const uint64_t *Row(uint32_t row) {
    for (int s = 0; s < 2; ++s)
      if (held_[s] == row)
        return slot(s);
    const int s = held_[0] < held_[1] ? 0 : 1; // the lower row is not needed again
    uint64_t *out = slot(s);
    ReadPixels(format_, RowAt(source_, static_cast<int32_t>(row)), source_.width, false,
               line_.get());
    for (uint64_t x = 0; x < width_; ++x) {
      const Taps taps = columns_.taps[x];
      const uint64_t *w = columns_.weights.get() + columns_.offsets[x];
      uint64_t acc[3] = {0, 0, 0};
      for (uint32_t t = 0; t < taps.count; ++t) {
        const Color &c = line_[taps.first + t];
        acc[0] += w[t] * c.r;
        acc[1] += w[t] * c.g;
        acc[2] += w[t] * c.b;
      }
      for (int c = 0; c < 3; ++c)
        out[x * 3 + c] = (acc[c] * kFraction + divisor_ / 2) / divisor_;
    }
    held_[s] = row;
    return out;
  }

private:
  uint64_t *slot(int s) const { return s == 0 ? first_.get() : second_.get(); }

  const Bitmap &source_;
  const PixelFormat &format_;
  uint64_t width_;
  AxisTaps columns_;
  uint64_t divisor_;
  Block<Color> line_;
  Block<uint64_t> first_;
  Block<uint64_t> second_;
  int64_t held_[2] = {-1, -1};
};

int Resample(Bitmap &built, const Bitmap &source) {
  const uint64_t sh = static_cast<uint64_t>(source.height);
  const uint64_t tw = static_cast<uint64_t>(built.width), th = static_cast<uint64_t>(built.height);
  const PixelFormat from = FormatOf(source), to = FormatOf(built);
  FilteredRows filtered(source, from, tw);
  Block<uint64_t> rowWeights(MaxTaps(sh, th));
  Block<Color> out(tw);
  Block<uint64_t> sums(tw * 3);
  if (!filtered.ok() || !rowWeights.ok() || !out.ok() || !sums.ok())
    return VTR_ERROR_MEMORY;
  const int32_t bits = ComponentBits(from, false);
  const uint64_t divisor = Divisor(sh, th) * kFraction;

  for (uint64_t y = 0; y < th; ++y) {
    const Taps rows = TapsOf(y, sh, th, rowWeights.get());
    for (uint64_t k = 0; k < tw * 3; ++k)
      sums[k] = 0;
    for (uint32_t r = 0; r < rows.count; ++r) {
      const uint64_t *row = filtered.Row(rows.first + r);
      for (uint64_t k = 0; k < tw * 3; ++k)
        sums[k] += rowWeights[r] * row[k];
    }
    for (uint64_t x = 0; x < tw; ++x)
      out[x] = Color{static_cast<uint32_t>((sums[x * 3] + divisor / 2) / divisor),
                     static_cast<uint32_t>((sums[x * 3 + 1] + divisor / 2) / divisor),
                     static_cast<uint32_t>((sums[x * 3 + 2] + divisor / 2) / divisor)};
    WritePixels(to, out.get(), bits, built.width, RowAt(built, static_cast<int32_t>(y)), nullptr);
  }
  return VTR_OK;
}

// Source pixel floor((j + 0.5) n / m) for every target pixel.
int Nearest(Bitmap &built, const Bitmap &source) {
  const uint64_t sw = static_cast<uint64_t>(source.width),
                 sh = static_cast<uint64_t>(source.height);
  const uint64_t tw = static_cast<uint64_t>(built.width), th = static_cast<uint64_t>(built.height);
  Block<uint32_t> pick(tw);
  if (!pick.ok())
    return VTR_ERROR_MEMORY;
  for (uint64_t x = 0; x < tw; ++x)
    pick[x] = static_cast<uint32_t>((2 * x + 1) * sw / (2 * tw));
  const int32_t bits = source.bitsPerPixel;
  for (uint64_t y = 0; y < th; ++y) {
    const uint8_t *from = RowAt(source, static_cast<int32_t>((2 * y + 1) * sh / (2 * th)));
    uint8_t *to = RowAt(built, static_cast<int32_t>(y));
    for (uint64_t x = 0; x < tw; ++x)
      WriteIndex(to, static_cast<int32_t>(x), bits,
                 ReadIndex(from, static_cast<int32_t>(pick[x]), bits));
  }
  return VTR_OK;
}

} // namespace
} // namespace vtr

using namespace vtr;

extern "C" {

int VtrBitmapResize(struct_VANTRO_Bitmap *target, const struct_VANTRO_Bitmap *source, int32_t width,
                    int32_t height) {
  int status = CheckPair(target, source);
  if (status != VTR_OK)
    return status;
  if (width < 1 || height < 1)
    return VTR_ERROR_ARGUMENT;
  if (IsGray32(source->bitsPerPixel, source->colorOrder))
    return VTR_ERROR_DEPTH; // 32-bit values would overflow the weighted sums
  if (width == source->width && height == source->height)
    return VtrBitmapCopy(target, source);
  Bitmap built;
  status =
      BuildBitmap(&built, width, height, source->bitsPerPixel, source->colorOrder, source->palette,
                  PaletteColors(*source), source->viewPerspective, nullptr, 0);
  if (status == VTR_OK) {
    CopyDescription(&built, *source);
    built.flags = source->flags;
    status = CopyLookupTable(&built, *source);
  }
  if (status == VTR_OK) {
    const bool levels = !IsIndexedDepth(source->bitsPerPixel) ||
                        (source->bitsPerPixel == 8 && PaletteColors(*source) == 0);
    status = levels ? Resample(built, *source) : Nearest(built, *source);
  }
  if (status != VTR_OK) {
    ReleaseContent(&built);
    return status;
  }
  ReplaceContent(target, &built);
  return VTR_OK;
}
}
