// The samples of a 12 or 16-bit grayscale bitmap: where their valid bits lie, how a stored
// word becomes a value, and the one pass over every sample that each transformation makes.
#ifndef IMGPROC_SAMPLES_H
#define IMGPROC_SAMPLES_H

#include <cstdint>

#include <vtr/bitmap.h>

namespace imgproc {

struct SampleLayout {
  int32_t low = 0;      // lowest valid bit
  int32_t bits = 16;    // valid bits, 1 to 16
  bool isSigned = false; // offset-binary: value = stored - 2^(bits - 1)
  uint32_t Domain() const { return 1u << bits; }
  uint32_t Stored(uint16_t word) const { return (word >> low) & (Domain() - 1); }
  int32_t Value(uint32_t stored) const {
    return isSigned ? static_cast<int32_t>(stored) - (1 << (bits - 1)) : static_cast<int32_t>(stored);
  }
};

// False unless the bitmap holds 12 or 16-bit gray words with valid bits inside the word.
bool LayoutOf(const struct_VANTRO_Bitmap *bitmap, SampleLayout *layout);

// Calls visit(word) for every sample; a non-const visit may change the word in place.
template <class Visit> void ForEachSample(uint8_t *pixels, const struct_VANTRO_Bitmap &bitmap,
                                          Visit visit) {
  for (int32_t row = 0; row < bitmap.height; ++row) {
    auto *words = reinterpret_cast<uint16_t *>(pixels + uint64_t{bitmap.bytesPerLine} * row);
    for (int32_t x = 0; x < bitmap.width; ++x)
      visit(words[x]);
  }
}

// The linear window of the standard as a fraction of the output range, 0 to 1.
double WindowFraction(double x, double center, double width);

} // namespace imgproc

#endif
