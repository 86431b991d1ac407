// The modality transformation: rescale or table, computed for every stored value once and then
// written over the samples in one pass.
#include <algorithm>
#include <cmath>
#include <vector>

#include <vtmodules/imgproc.h>

#include "samples.h"
#include "transforms.h"

namespace imgproc {
namespace {

// How results are stored: the least bits that hold the range, signed when it goes below 0.
struct Output {
  int32_t bits = 1;
  bool isSigned = false;
};

// Widens one bit at a time until both ends fit. For -1024 to 3071, 12 signed bits end at 2047, so
// the result is 13 bits, signed; 0 to 4095 gives 12 bits, unsigned. The search stops at 16 bits,
// so the caller must have clamped the range to what 16 bits hold.
Output OutputFor(int32_t lowest, int32_t highest) {
  Output output;
  output.isSigned = lowest < 0;
  while (output.bits < 16 &&
         (output.isSigned ? lowest < -(1 << (output.bits - 1)) || highest > (1 << (output.bits - 1)) - 1
                          : highest > (1 << output.bits) - 1))
    ++output.bits;
  return output;
}

// Replaces every sample by results[stored], stores the results' layout in the bitmap.
int32_t WriteResults(struct_VANTRO_Bitmap *bitmap, const SampleLayout &layout,
                     const std::vector<int32_t> &results, Output output) {
  // Signed results are stored offset-binary: with 13 bits the offset is 4096, so -1024 becomes the
  // word 3072.
  const int32_t offset = output.isSigned ? 1 << (output.bits - 1) : 0;
  std::vector<uint16_t> words(results.size());
  for (size_t i = 0; i < results.size(); ++i)
    words[i] = static_cast<uint16_t>(results[i] + offset);
  int32_t lowest = INT32_MAX, highest = INT32_MIN;
  ForEachSample(bitmap->pixels, *bitmap, [&](uint16_t &word) {
    // Bits outside the old valid range are dropped here, so overlay or padding bits cannot reach
    // the result. The layout is the caller's copy of the old one and stays valid while the words
    // change.
    const uint32_t stored = layout.Stored(word);
    word = words[stored];
    // Only values that occur in the image count here, whereas the bit depth comes from the range
    // the caller chose for all possible values.
    lowest = std::min(lowest, results[stored]);
    highest = std::max(highest, results[stored]);
  });
  bitmap->lowBit = 0;
  bitmap->highBit = output.bits - 1;
  // Samples of 12-bit bitmaps already occupy 16-bit words, so the deeper format needs no new pixel
  // buffer.
  if (output.bits > 12)
    bitmap->bitsPerPixel = 16;
  // The flag must be cleared for unsigned results, or a bitmap that was signed before would have
  // the offset subtracted again on reading.
  bitmap->flags = output.isSigned ? bitmap->flags | VTR_BITMAP_SIGNED
                                  : bitmap->flags & ~uint32_t{VTR_BITMAP_SIGNED};
  bitmap->minValue = lowest;
  bitmap->maxValue = highest;
  return VTIMGPROC_OK;
}

} // namespace

int32_t ApplyLinearModality(struct_VANTRO_Bitmap *bitmap, double intercept, double slope,
                            int32_t mode) {
  SampleLayout layout;
  if (!LayoutOf(bitmap, &layout))
    return VTIMGPROC_ERROR_BITMAP;
  // With finite inputs no NaN can arise below; a product that overflows to infinity is still
  // caught by the clamp before the integer cast.
  if (!std::isfinite(intercept) || !std::isfinite(slope))
    return VTIMGPROC_ERROR_ARGUMENT;
  // Results below 0 stay signed only when asked; a signed range ends at 32767.
  const bool keepSigned = (static_cast<uint32_t>(mode) & VTIMGPROC_MODE_SIGNED) != 0;
  std::vector<int32_t> results(layout.Domain());
  int32_t lowest = INT32_MAX, highest = INT32_MIN;
  for (uint32_t stored = 0; stored < layout.Domain(); ++stored) {
    // Adding 0.5 and taking the floor rounds halves upward, for negative values too: 2.5 gives 3
    // and -2.5 gives -2.
    const double value = std::floor(layout.Value(stored) * slope + intercept + 0.5);
    results[stored] = static_cast<int32_t>(std::clamp(value, keepSigned ? -32768.0 : 0.0, 65535.0));
    lowest = std::min(lowest, results[stored]);
  }
  // The upper limit depends on the sign of the whole range, so it needs a second pass once the
  // lowest result is known. One negative result caps all at 32767, even if no sample holds the
  // value behind it.
  for (int32_t &result : results) {
    if (lowest < 0)
      result = std::min(result, 32767);
    highest = std::max(highest, result);
  }
  return WriteResults(bitmap, layout, results, OutputFor(lowest, highest));
}

int32_t ApplyModalityTable(struct_VANTRO_Bitmap *bitmap, const uint16_t *table, uint32_t entries,
                           int32_t firstMapped, uint32_t bitsPerEntry) {
  SampleLayout layout;
  if (!LayoutOf(bitmap, &layout))
    return VTIMGPROC_ERROR_BITMAP;
  if (!table || entries == 0 || entries > 65536 || (bitsPerEntry != 8 && bitsPerEntry != 16))
    return VTIMGPROC_ERROR_ARGUMENT;
  const uint32_t mask = (1u << bitsPerEntry) - 1;
  std::vector<int32_t> results(layout.Domain());
  for (uint32_t stored = 0; stored < layout.Domain(); ++stored) {
    // The subtraction is done in 64 bits because firstMapped may be any 32-bit number. With
    // firstMapped -1024 and 4096 entries, value -2000 uses entry 0 and value 5000 uses entry 4095.
    const int64_t index = std::clamp<int64_t>(int64_t{layout.Value(stored)} - firstMapped, 0,
                                              int64_t{entries} - 1);
    results[stored] = static_cast<int32_t>(table[index] & mask);
  }
  Output output;
  // The depth is the declared one, not the least that fits, so it does not vary with the table's
  // contents.
  output.bits = static_cast<int32_t>(bitsPerEntry);
  return WriteResults(bitmap, layout, results, output);
}

} // namespace imgproc
