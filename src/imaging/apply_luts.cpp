/*
 * Reads the modality and VOI attributes of a data set and runs a loaded bitmap through the
 * matching entries of the image-processing module. The modality step comes first; with automatic
 * rescaling it records in the data set's imaging state how it changed the values. The VOI step
 * reads that record to move the window along, so both steps must run on the same data set in this
 * order, after ResetRescaleAdjustment. The bitmap's minValue and maxValue also link them, serving
 * as the window when the data set supplies none.
 */
#include "imaging/apply_luts.h"

#include <cmath>
#include <vector>

#include "imaging/imaging_state.h"

namespace vtdic::imaging {
namespace {

// Mode numbers for the module's entries. The signed one is used only for a linear rescale; a
// modality table gets kModalityMode whatever the flags say.
constexpr int32_t kModalityMode = 2;
constexpr int32_t kModalitySignedMode = 10;
constexpr int32_t kVoiMonochrome1 = 2;
constexpr int32_t kVoiMonochrome2 = 0;
constexpr uint32_t kTableSlack = 4; // entries past the table's own, as the module is handed

uint16_t CheckBitmap(const struct_VANTRO_Bitmap *bitmap, uint32_t recordSize,
                     const _IMAGEINFO *info) {
  if (!bitmap || !info)
    return VTDIC_ERR_NULL_RECORD;
  // Both the caller's size and the one inside the record must match. The null test has to come
  // first because bitmap->size is read here.
  if (recordSize != VTR_BITMAP_RECORD_SIZE || bitmap->size != VTR_BITMAP_RECORD_SIZE)
    return VTDIC_ERR_RECORD_SIZE_WRITE;
  return VTDIC_OK;
}

uint16_t ModuleResult(int32_t result) {
  return result == VTIMGPROC_OK ? VTDIC_OK : VTDIC_ERR_BITMAP;
}

// The valid bits' value range of the bitmap: low .. high.
void BitmapRange(const struct_VANTRO_Bitmap &bitmap, double *low, double *high) {
  // A negative bit position counts as not given: low becomes 0, and high becomes 11 for 12 bits
  // per pixel or 15 otherwise.
  const int32_t lowBit = bitmap.lowBit < 0 ? 0 : bitmap.lowBit;
  const int32_t highBit = bitmap.highBit < 0 ? (bitmap.bitsPerPixel == 12 ? 11 : 15) : bitmap.highBit;
  // One less than the number of valid bits. Bits 0 to 11 give 11, hence 0 .. 4095 unsigned or
  // -2048 .. 2047 signed.
  const int32_t span = highBit - lowBit;
  if (bitmap.flags & VTR_BITMAP_SIGNED) {
    *low = -std::ldexp(1.0, span);
    *high = std::ldexp(1.0, span) - 1;
  } else {
    *low = 0;
    *high = std::ldexp(1.0, span + 1) - 1;
  }
}

// Rescales the attributes so that the bitmap's values fill its bit range, when the stored
// rescale would leave it; the window is scaled the same way later.
void AutoScaleModalityLUT(VDicomDS &ds, struct_VANTRO_Bitmap *bitmap,
                          tagDICOMMLUTATTRIBS &attributes) {
  ImagingState &state = StateOf(ds);
  int32_t m = 0, M = 0;
  if (VtGetMinMaxVal *minMax = state.processing.Entries().getMinMaxVal)
    if (minMax(bitmap, &m, &M) != VTIMGPROC_OK)
      m = M = 0;
  // Set before the early returns, so it is true even if the rescale stays as stored. ApplyVOILUT
  // then uses the factors already in the state, which is why they must be reset for each frame.
  state.rescale.applied = true;
  if (!attributes.rescalePresent)
    return;
  double low, high;
  BitmapRange(*bitmap, &low, &high);
  const double slope = attributes.slope;
  const double lo = m * slope + attributes.intercept;
  const double hi = M * slope + attributes.intercept;
  // m == M also covers a missing or failed minimum/maximum entry, which leaves both at 0, and
  // protects the division below.
  if ((lo >= low && hi <= high) || m == M || slope == 0)
    return;
  // With values 100 .. 1100, slope 10, intercept 0 and a range of 0 .. 4095, the new slope is
  // 4.095 and the intercept -409.5, so 1100 maps to 4095.
  const double newSlope = (high - low) / (M - m);
  attributes.slope = newSlope;
  attributes.intercept = low - m * newSlope;
  // Maps old rescaled values to new ones. In the same example 1000 .. 11000 becomes 0 .. 4095
  // through slope 0.4095 and intercept -409.5.
  state.rescale.slope = newSlope / slope;
  state.rescale.intercept = hi == lo ? 0 : low - lo * (high - low) / (hi - lo);
}

} // namespace

void ResetRescaleAdjustment(VDicomDS &ds) { StateOf(ds).rescale = RescaleAdjustment{}; }

uint16_t ApplyModalityLUT(VDicomDS &ds, struct_VANTRO_Bitmap *bitmap, uint32_t recordSize,
                          const _IMAGEINFO *info, int32_t minimum, int32_t maximum,
                          uint32_t flags) {
  if (uint16_t result = CheckBitmap(bitmap, recordSize, info))
    return result;
  const VtImgProcEntries &module = StateOf(ds).processing.Entries();
  if (!module.applyModalityLut || !module.applyLinearModalityLut)
    return VTDIC_ERR_IMGPROC_MODULE;
  tagDICOMMLUTATTRIBS attributes;
  // Any failure to read the attributes counts as no transformation and still returns success.
  if (ds.GetModalityLUTAttributes(&attributes, VTDIC_MLUT_ATTRIBS_SIZE, 0) != VTDIC_OK) {
    bitmap->minValue = minimum;
    bitmap->maxValue = maximum;
    return VTDIC_OK;
  }
  if (flags & kLoadAutoRescale)
    AutoScaleModalityLUT(ds, bitmap, attributes);
  if (attributes.rescalePresent) {
    // A slope of 0 would flatten every pixel to the intercept, so it is taken as 1; with intercept
    // 0 the pixels are then left alone.
    if (attributes.slope == 0)
      attributes.slope = 1;
    if (attributes.intercept != 0 || attributes.slope != 1)
      return ModuleResult(module.applyLinearModalityLut(
          bitmap, attributes.intercept, attributes.slope,
          flags & kLoadSignedModality ? kModalitySignedMode : kModalityMode));
    bitmap->minValue = minimum;
    bitmap->maxValue = maximum;
    return VTDIC_OK;
  }
  const tagDICOMLUTDESCRIPTOR &descriptor = attributes.descriptor;
  std::vector<uint16_t> table(static_cast<size_t>(descriptor.entries) + kTableSlack);
  if (uint16_t result =
          ds.GetModalityLUTData(table.data(), static_cast<uint32_t>(table.size()), 0))
    return result;
  // Passes the descriptor's entry count, not the vector's size, so the slack is not counted as
  // table data.
  return ModuleResult(module.applyModalityLut(bitmap, table.data(),
                                              static_cast<uint32_t>(descriptor.entries),
                                              descriptor.firstMapped,
                                              static_cast<uint32_t>(descriptor.bitsPerEntry),
                                              kModalityMode));
}

uint16_t ApplyVOILUT(VDicomDS &ds, struct_VANTRO_Bitmap *bitmap, uint32_t recordSize,
                     const _IMAGEINFO *info, uint32_t flags) {
  if (uint16_t result = CheckBitmap(bitmap, recordSize, info))
    return result;
  ImagingState &state = StateOf(ds);
  const VtImgProcEntries &module = state.processing.Entries();
  if (!module.applyVoiLut || !module.applyLinearVoiLut)
    return VTDIC_ERR_IMGPROC_MODULE;
  if (info->photometricCode != VTDIC_PHOTOMETRIC_MONOCHROME1 &&
      info->photometricCode != VTDIC_PHOTOMETRIC_MONOCHROME2)
    return VTDIC_ERR_ARGUMENT;
  const int32_t mode =
      info->photometricCode == VTDIC_PHOTOMETRIC_MONOCHROME1 ? kVoiMonochrome1 : kVoiMonochrome2;
  unsigned int windows = 0, tables = 0;
  ds.GetWindowCount(&windows);
  ds.GetVOILUTCount(&tables);
  tagDICOMWINDOWATTRIBS window;
  // If windows exist but window 0 cannot be read, the table branch is skipped too and the bitmap's
  // own range is used.
  if (windows > 0 && ds.GetWindow(0, &window, VTDIC_WINDOW_ATTRIBS_SIZE, 0) == VTDIC_OK) {
    if ((flags & (kLoadAutoRescale | kLoadScaleWindow)) == (kLoadAutoRescale | kLoadScaleWindow) &&
        state.rescale.applied) {
      // The center is scaled and shifted, the width only scaled, since a shift does not change a
      // distance. Center 6000 and width 10000 with factors 0.4095 and -409.5 become 2047.5 and
      // 4095.
      window.center = window.center * state.rescale.slope + state.rescale.intercept;
      window.width *= state.rescale.slope;
    }
    // Widens a range of a single value before the module sees it: 0 .. 0 becomes 0 .. 1, and 5 ..
    // 5 becomes 4 .. 5.
    if (bitmap->minValue == 0 && bitmap->maxValue == 0)
      bitmap->maxValue = 1;
    else if (bitmap->minValue > 0 && bitmap->minValue == bitmap->maxValue)
      --bitmap->minValue;
    return ModuleResult(module.applyLinearVoiLut(bitmap, window.center, window.width, mode));
  }
  if (windows == 0 && tables > 0) {
    tagDICOMVOILUTATTRIBS voi;
    // An unreadable table is not an error here: the bitmap stays as it is and the call succeeds,
    // whereas ApplyModalityLUT returns the code when its table data fails.
    if (ds.GetVOILUT(0, &voi, VTDIC_VOILUT_ATTRIBS_SIZE, 0) != VTDIC_OK)
      return VTDIC_OK;
    std::vector<uint16_t> table(static_cast<size_t>(voi.descriptor.entries) + kTableSlack);
    if (ds.GetVOILUTData(0, table.data(), static_cast<uint32_t>(table.size()), 0) != VTDIC_OK)
      return VTDIC_OK;
    return ModuleResult(module.applyVoiLut(bitmap, table.data(),
                                           static_cast<uint32_t>(voi.descriptor.entries),
                                           voi.descriptor.firstMapped,
                                           static_cast<uint32_t>(voi.descriptor.bitsPerEntry), mode));
  }
  // A range of 0 .. 200 gives center 100 and width 200.
  const double center = (bitmap->maxValue + bitmap->minValue) / 2;
  const double width = bitmap->maxValue - bitmap->minValue;
  return ModuleResult(module.applyLinearVoiLut(bitmap, center, width, mode));
}

} // namespace vtdic::imaging
