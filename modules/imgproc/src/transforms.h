// The module's transformations behind its entry points (vtmodules/imgproc.h says what each does).
#ifndef IMGPROC_TRANSFORMS_H
#define IMGPROC_TRANSFORMS_H

#include <cstdint>

#include <vtr/bitmap.h>

namespace imgproc {

int32_t ApplyLinearModality(struct_VANTRO_Bitmap *bitmap, double intercept, double slope,
                            int32_t mode);
// The mode is not passed on, as the results are always unsigned.
int32_t ApplyModalityTable(struct_VANTRO_Bitmap *bitmap, const uint16_t *table, uint32_t entries,
                           int32_t firstMapped, uint32_t bitsPerEntry);
// The attached table has one entry per value of the current valid bits, so this belongs after the
// modality step, which may change them.
int32_t ApplyLinearVoi(struct_VANTRO_Bitmap *bitmap, double center, double width, int32_t mode);
int32_t ApplyVoiTable(struct_VANTRO_Bitmap *bitmap, const uint16_t *table, uint32_t entries,
                      int32_t firstMapped, uint32_t bitsPerEntry, int32_t mode);
int32_t LinearVoiTable(double center, double width, int32_t firstMapped, uint32_t entries,
                       uint32_t bitsPerEntry, uint16_t *table);
// Scans the samples themselves and does not read the minimum and maximum stored in the record.
int32_t MinMax(const struct_VANTRO_Bitmap *bitmap, int32_t *minimum, int32_t *maximum);
// Also serves as the argument check of ApplyVoiTable.
int32_t CountColors(const uint16_t *table, uint32_t entries, uint32_t bitsPerEntry,
                    uint32_t *colors);

} // namespace imgproc

#endif
