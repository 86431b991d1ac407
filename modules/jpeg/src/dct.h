// The 8x8 discrete cosine transform of T.81 A.3.3 and the quantisation tables of the coders.
// The transforms are the defining sums, computed separably in single precision: far more exact
// than the accuracy T.81 asks of a 12-bit decoder, and fast enough for one frame.
#ifndef VTJPEG_DCT_H
#define VTJPEG_DCT_H

#include <cstddef>
#include <cstdint>

namespace vtjpeg {

// samples: a block of level-shifted samples, row by row; coefficients: natural order.
void forwardDct(const float samples[64], float coefficients[64]);

// coefficients: dequantised, natural order. Writes 8 rows of 8 samples, level shift added back
// and clamped to 0 .. maxSample.
void inverseDct(const float coefficients[64], int levelShift, int maxSample, uint16_t *out,
                size_t stride);

// The example luminance table of T.81 K.1 scaled for a quality of 1 (smallest) to 100 (best),
// entries limited to 1 .. maxEntry; natural order.
void scaledQuantTable(int quality, int maxEntry, uint16_t table[64]);

// Maps the module's quality factor (2 best to 255 smallest) onto the 1 .. 100 scale.
int percentQuality(int qualityFactor);

} // namespace vtjpeg
#endif
