// Depth changes of whole bitmaps: grayscale conversion and bits-per-pixel change.
#include "bitmap_build.h"
#include "block.h"
#include "palette_build.h"
#include "pixels.h"
#include "quantize.h"
#include "samples.h"

#include <algorithm>
#include <optional>

namespace vtr {
namespace {

// Changes the depth of whole bitmaps along one of two paths. Convert reads each row into a scratch
// line of colours and writes it in the format a Target describes, while WidenIndexes carries
// palette indexes over unchanged. Both fill a separate record and swap it in last, so the source
// stays readable to the final row even when it is also the target. The palette in a Target is
// borrowed and has to live until BuildBitmap has copied it.
struct Target {
  int32_t bits;
  int32_t order;
  const uint8_t *palette; // indexed targets
  uint32_t colors;
  int32_t validBits; // sample targets
  bool diffuse;
};

// Sample targets take the source's component bits, capped at what they hold.
int32_t SampleBitsFor(const Bitmap &source, int32_t bits) {
  // Widening adds no precision: 8-bit components in 16-bit samples keep 8 valid bits, while 16-bit
  // components in 12-bit samples are cut to 12.
  return std::min(ComponentBits(FormatOf(source), false), SampleCapacity(bits));
}

// Valid bits, signed flag, lookup table and value range of a converted bitmap.
int DescribeConverted(Bitmap *built, const Bitmap &source, const Target &target) {
  // Copies everything first; the lines below then overwrite what the conversion changes, and the
  // resolutions stay.
  CopyDescription(built, source);
  const bool toSamples = IsSampleFormat(target.bits, target.order);
  const bool samples = IsSampleFormat(source) && toSamples;
  // With the same number of valid bits on both sides the sample values keep their meaning, so the
  // value range and lookup table still apply.
  const bool valuesKept = samples && FormatOf(source).sample.count == target.validBits;
  built->lowBit = toSamples ? 0 : -1;
  // Valid bits of the result start at bit 0, so 12 of them span bits 0 to 11 wherever they lay in
  // the source.
  built->highBit = toSamples ? target.validBits - 1 : -1;
  built->displayLowBit = built->lowBit;
  built->displayHighBit = built->highBit;
  if (!samples)
    built->flags &= ~VTR_BITMAP_SIGNED;
  if (!valuesKept) {
    built->minValue = 0;
    built->maxValue = 0;
  }
  // CopyDescription may have brought this flag along; it returns only together with a copied
  // table.
  built->flags &= ~VTR_BITMAP_LUT;
  if (valuesKept && target.bits != 48 && FormatOf(source).lut != nullptr) {
    built->flags |= VTR_BITMAP_LUT;
    const int copied = CopyLookupTable(built, source);
    if (copied != VTR_OK)
      return copied;
  }
  // Width and height do not change, so the planes still fit.
  return CopyOverlays(built, source);
}

// Every pixel read as colour and written in the target's format.
int Convert(Bitmap *result, const Bitmap &source, const Target &target) {
  Bitmap built;
  int status = BuildBitmap(&built, source.width, source.height, target.bits, target.order,
                           target.palette, target.colors, source.viewPerspective, nullptr, 0);
  // From here on a failed status skips the remaining steps and reaches the single cleanup below.
  if (status == VTR_OK)
    status = DescribeConverted(&built, source, target);
  Block<Color> line(static_cast<size_t>(source.width));
  if (status == VTR_OK && !line.ok())
    status = VTR_ERROR_MEMORY;
  const PixelFormat from = FormatOf(source);
  // Taken after DescribeConverted, once the valid bits and flags of built are final.
  const PixelFormat to = FormatOf(built);
  std::optional<Quantizer> quantizer;
  if (status == VTR_OK && to.palette != nullptr) {
    // Works on the palette copy inside built, which outlives the row loop.
    quantizer.emplace(to.palette, to.colors, target.diffuse, source.width);
    if (!quantizer->ok())
      status = VTR_ERROR_MEMORY;
  }
  if (status != VTR_OK) {
    ReleaseContent(&built);
    return status;
  }
  const bool display = !IsSampleFormat(target.bits, target.order);
  // Asked with the same display choice as ReadPixels, so that WritePixels knows the scale of the
  // values in the line.
  const int32_t inBits = ComponentBits(from, display);
  for (int32_t row = 0; row < source.height; ++row) {
    ReadPixels(from, RowAt(source, row), source.width, display, line.get());
    WritePixels(to, line.get(), inBits, source.width, RowAt(built, row),
                quantizer ? &*quantizer : nullptr);
    if (quantizer)
      quantizer->EndRow();
  }
  ReplaceContent(result, &built);
  return VTR_OK;
}

// An indexed source widened to `bits`: indexes and colours kept.
int WidenIndexes(Bitmap *result, const Bitmap &source, int32_t bits) {
  uint8_t quads[256 * kQuadBytes];
  const uint8_t *palette = source.palette;
  uint32_t colors = PaletteColors(source);
  // Without a palette the values stand for gray levels of their own depth. A 4-bit 15 is white,
  // but as a bare 8-bit value it would be nearly black, so the old levels become an explicit
  // palette.
  if (colors == 0 && bits != source.bitsPerPixel) {
    FillGrayLevels(source.bitsPerPixel, quads);
    palette = quads;
    colors = PaletteCapacity(source.bitsPerPixel);
  }
  Bitmap built;
  int status = BuildBitmap(&built, source.width, source.height, bits, source.colorOrder, palette,
                           colors, source.viewPerspective, nullptr, 0);
  if (status == VTR_OK)
    status = CopyAllButPixels(&built, source);
  if (status != VTR_OK) {
    ReleaseContent(&built);
    return status;
  }
  for (int32_t row = 0; row < source.height; ++row) {
    const uint8_t *from = RowAt(source, row);
    uint8_t *to = RowAt(built, row);
    for (int32_t x = 0; x < source.width; ++x)
      WriteIndex(to, x, bits, ReadIndex(from, x, source.bitsPerPixel));
  }
  ReplaceContent(result, &built);
  return VTR_OK;
}

// No palette is passed, so an 8-bit result shows the gray levels its values stand for. validBits
// is filled in only for 12 and 16 bits.
int ToGray(Bitmap *target, const Bitmap &source, int32_t bits) {
  Target t{bits, VTR_ORDER_GRAY16, nullptr, 0, 0, false};
  if (bits == 8)
    t.order = VTR_ORDER_RGB;
  else
    t.validBits = SampleBitsFor(source, bits);
  return Convert(target, source, t);
}

} // namespace
} // namespace vtr

using namespace vtr;

extern "C" {

int VtrConvertToGray(struct_VANTRO_Bitmap *target, const struct_VANTRO_Bitmap *source,
                     int32_t bits) {
  const int checked = CheckPair(target, source);
  if (checked != VTR_OK)
    return checked;
  if (bits != 8 && bits != 12 && bits != 16)
    return VTR_ERROR_DEPTH;
  return ToGray(target, *source, bits);
}

int VtrChangeBits(struct_VANTRO_Bitmap *target, const struct_VANTRO_Bitmap *source, int32_t bits,
                  int32_t dither, const uint8_t *palette, uint32_t colors) {
  const int checked = CheckPair(target, source);
  if (checked != VTR_OK)
    return checked;
  if (!IsSupportedDepth(bits))
    return VTR_ERROR_DEPTH;
  if (dither != VTR_DITHER_NONE && dither != VTR_DITHER_DIFFUSE &&
      dither != VTR_DITHER_DIFFUSE_PALETTE)
    return VTR_ERROR_ARGUMENT;
  // Either argument alone counts as given, so a pointer without a count, or the reverse, is
  // refused below instead of ignored.
  const bool paletteGiven = palette != nullptr || colors != 0;
  if (paletteGiven && (palette == nullptr || colors == 0 || colors > PaletteCapacity(bits)))
    return VTR_ERROR_ARGUMENT;
  if (dither == VTR_DITHER_DIFFUSE_PALETTE && !paletteGiven)
    return VTR_ERROR_ARGUMENT;
  // dither has no effect from here on, since ToGray never diffuses.
  if (bits == 12 || bits == 16)
    return ToGray(target, *source, bits);

  Target t{bits, VTR_ORDER_RGB, palette, colors, 0, dither != VTR_DITHER_NONE};
  if (bits == 24 || bits == 32 || bits == 48) {
    // A colour source keeps its component order; anything else becomes BGR.
    t.order = IsColorFormat(*source) ? source->colorOrder : VTR_ORDER_BGR;
    if (bits == 48)
      t.validBits = SampleBitsFor(*source, bits);
    return Convert(target, *source, t);
  }
  // Tested before the widening path, so a given palette is applied even when the depth stays the
  // same.
  if (paletteGiven)
    return Convert(target, *source, t);
  // Equal or greater depth has room for every index, so no colour is lost and dither is not used.
  if (IsIndexedDepth(source->bitsPerPixel) && source->bitsPerPixel <= bits)
    return WidenIndexes(target, *source, bits);
  // Has to stay in scope until Convert returns, because t.palette points at it.
  uint8_t quads[256 * kQuadBytes];
  const int chosen = ChoosePalette(*source, bits, quads, &t.colors);
  // Nothing has been written to target yet, so it keeps its content.
  if (chosen != VTR_OK)
    return chosen;
  t.palette = quads;
  return Convert(target, *source, t);
}
}
