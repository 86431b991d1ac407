// The module's seven entry points, exported by the names the library resolves.
#include <vtmodules/imgproc.h>

#include "transforms.h"


// C linkage keeps the plain, unmangled name that a lookup by string needs, and default visibility
// keeps the symbol in the dynamic symbol table even when the build hides symbols by default.
#define IMGPROC_EXPORT extern "C" __attribute__((visibility("default")))

// Each definition is checked against the entry point's type in the shared header.
IMGPROC_EXPORT VtApplyModalityLUT V_ApplyModalityLUT;
IMGPROC_EXPORT VtApplyLinearModalityLUT V_ApplyLinearModalityLUT;
IMGPROC_EXPORT VtApplyVOILUT V_ApplyVOILUT;
IMGPROC_EXPORT VtApplyLinearVOILUT V_ApplyLinearVOILUT;
IMGPROC_EXPORT VtGetMinMaxVal V_GetMinMaxVal;
IMGPROC_EXPORT VtGetLinearVOILUT V_GetLinearVOILUT;
IMGPROC_EXPORT VtCountLUTColors V_CountLUTColors;

// A function type can declare a function but not define one, so the parameter list is repeated
// here; C linkage allows no overloads, so a list that differs from the declaration fails to
// compile. The unnamed last argument is the mode: it is ignored, because table results are stored
// unsigned whatever the caller asks.
int32_t V_ApplyModalityLUT(struct_VANTRO_Bitmap *bitmap, const uint16_t *table, uint32_t entries,
                           int32_t firstMapped, uint32_t bitsPerEntry, int32_t) {
  return imgproc::ApplyModalityTable(bitmap, table, entries, firstMapped, bitsPerEntry);
}

int32_t V_ApplyLinearModalityLUT(struct_VANTRO_Bitmap *bitmap, double intercept, double slope,
                                 int32_t mode) {
  return imgproc::ApplyLinearModality(bitmap, intercept, slope, mode);
}

// The mode matters here, unlike in the modality table call: its inverse bit turns the gray levels
// around.
int32_t V_ApplyVOILUT(struct_VANTRO_Bitmap *bitmap, const uint16_t *table, uint32_t entries,
                      int32_t firstMapped, uint32_t bitsPerEntry, int32_t mode) {
  return imgproc::ApplyVoiTable(bitmap, table, entries, firstMapped, bitsPerEntry, mode);
}

int32_t V_ApplyLinearVOILUT(struct_VANTRO_Bitmap *bitmap, double center, double width,
                            int32_t mode) {
  return imgproc::ApplyLinearVoi(bitmap, center, width, mode);
}

int32_t V_GetMinMaxVal(const struct_VANTRO_Bitmap *bitmap, int32_t *minimum, int32_t *maximum) {
  return imgproc::MinMax(bitmap, minimum, maximum);
}

// Works on numbers alone, without a bitmap; the caller provides room for the given number of
// entries in table.
int32_t V_GetLinearVOILUT(double center, double width, int32_t firstMapped, uint32_t entries,
                          uint32_t bitsPerEntry, uint16_t *table) {
  return imgproc::LinearVoiTable(center, width, firstMapped, entries, bitsPerEntry, table);
}

int32_t V_CountLUTColors(const uint16_t *table, uint32_t entries, uint32_t bitsPerEntry,
                         uint32_t *colors) {
  return imgproc::CountColors(table, entries, bitsPerEntry, colors);
}
