/*
 * Derives an image description from a bitmap's depth, flags and bit positions, and on request
 * writes it to the data set as attributes. The description is complete before the first write, and
 * the writing steps read it rather than working the values out again. What follows the common
 * attributes depends on the image: bilevel images lose their lookup tables, window and overlays,
 * palette images get colour tables, and the rest get a value range with a matching window.
 */
#include "imaging/set_info_image.h"

#include <algorithm>
#include <cstring>

#include <vtr/kernel.h>

#include "imaging/image_tags.h"
#include "imaging/lut_elements.h"
#include "imaging/overlays.h"

namespace vtdic::imaging {
namespace {

constexpr uint32_t kPaletteColors = 256;

bool IsWordDepth(int32_t bits) { return bits >= 9 && bits <= 16; }

void Describe(_IMAGEINFO &info, const struct_VANTRO_Bitmap &bitmap, int32_t code) {
  const int32_t bits = bitmap.bitsPerPixel;
  info.columns = bitmap.width;
  info.rows = bitmap.height;
  info.colorOrder = bitmap.colorOrder;
  info.horizontalResolution = bitmap.xResolution;
  info.verticalResolution = bitmap.yResolution;
  info.viewPerspective = 1;
  info.photometricCode = code;
  info.bitmapBitsPerPixel = bits;
  // Depths 9 to 16 take one 16-bit sample. Other depths above 1 are split into 8-bit samples, so
  // 24 bits give three and 32 give four.
  info.bitsAllocated = bits == 1 ? 1 : IsWordDepth(bits) ? 16 : 8;
  info.samplesPerPixel = bits == 1 || IsWordDepth(bits) ? 1 : bits / 8;
  info.frameSize = FrameSizeOf(info);
  // Monochrome 2 counts as grayscale except at 1 bit; codes from palette colour to CMYK never do,
  // and for other codes only three samples mean colour.
  info.grayscale = code == VTDIC_PHOTOMETRIC_MONOCHROME1                                   ? 1
                   : code == VTDIC_PHOTOMETRIC_MONOCHROME2                                 ? (bits == 1 ? 0 : 1)
                   : code >= VTDIC_PHOTOMETRIC_PALETTE_COLOR && code <= VTDIC_PHOTOMETRIC_CMYK ? 0
                                                                                           : (info.samplesPerPixel == 3 ? 0 : 1);
  int32_t low = 0;
  if (IsWordDepth(bits)) {
    // A negative high bit means the top bit of the depth: 12 bits with low bit 0 give high bit 11
    // and 12 bits stored.
    info.highBit = bitmap.highBit < 0 ? bits - 1 : bitmap.highBit;
    low = std::max(bitmap.lowBit, 0);
    info.bitsStored = info.highBit - low + 1;
  } else {
    info.bitsStored = bits == 1 ? 1 : 8;
    info.highBit = bits == 1 ? 0 : 7;
  }
  info.pixelRepresentation = bits != 1 && (bitmap.flags & VTR_BITMAP_SIGNED) ? 1 : 0;
  info.planarConfiguration = bits == 1 ? 0 : bits < 24 ? 1 : 0;
  // These entry counts also steer SetInfoImage: a nonzero redEntries makes it write a palette
  // instead of a value range and window.
  if (bits == 8 && !info.grayscale) {
    for (int32_t *entries : {&info.redEntries, &info.greenEntries, &info.blueEntries})
      *entries = kPaletteColors;
    info.redBits = info.greenBits = info.blueBits = 16;
    info.mostEntries = kPaletteColors;
  } else if (bits != 1) {
    info.smallestPresent = info.largestPresent = 1;
    if (IsWordDepth(bits)) {
      info.smallestValue = bitmap.minValue;
      // A maximum of 0 counts as not given and becomes the largest value the stored bits hold,
      // 4095 for 12 bits.
      info.largestValue =
          bitmap.maxValue == 0 ? (1 << (info.highBit - low + 1)) - 1 : bitmap.maxValue;
    } else {
      info.largestValue = 255;
    }
  }
}

void SetNumber(VDicomDS &ds, _DICOMELEMENT *context, uint32_t tag, int32_t value) {
  ds.FindSetValue(context, tag, &value, 1, VTDIC_VALUE_LONG);
}

void Delete(VDicomDS &ds, _DICOMELEMENT *context, uint32_t tag) {
  ds.DeleteElement(ds.FindFirstElement(context, tag, 1));
}

// Smallest and largest values take the sign of the samples: SS for signed images.
void SetRangeValue(VDicomDS &ds, _DICOMELEMENT *context, uint32_t tag, int32_t value,
                   bool isSigned) {
  _DICOMELEMENT *element = ds.FindFirstElement(context, tag, 1);
  // An element whose VR does not match the sign is deleted and inserted anew, so a data set that
  // held unsigned pixels does not keep US for signed values.
  if (element && element->vr != (isSigned ? kVrSS : kVrUS)) {
    ds.DeleteElement(element);
    element = nullptr;
  }
  if (!element)
    ds.InsertElement(context, 0, tag, isSigned ? kVrSS : kVrUS, 0, 0);
  SetNumber(ds, context, tag, value);
}

void WritePalette(VDicomDS &ds, _DICOMELEMENT *context, const struct_VANTRO_Bitmap &bitmap) {
  // 256 entries, the first for pixel value 0, of 16 bits each.
  const int32_t descriptor[3] = {kPaletteColors, 0, 16};
  uint8_t quads[4 * kPaletteColors] = {};
  VtrGetPaletteEntries(&bitmap, 0, kPaletteColors, quads);
  // The three descriptor tags are consecutive, as are the three data tags, so colour 0, 1, 2
  // selects red, green, blue. Multiplying by 257 repeats the byte in both halves of the word,
  // which stretches 0..255 over the full 16 bits: 128 becomes 32896 and 255 becomes 65535.
  for (uint32_t colour = 0; colour < 3; ++colour) {
    ds.FindSetValue(context, kTagRedDescriptor + colour, descriptor, 3, VTDIC_VALUE_LONG);
    uint16_t table[kPaletteColors];
    for (uint32_t i = 0; i < kPaletteColors; ++i)
      table[i] = static_cast<uint16_t>(quads[4 * i + 2 - colour] * 257); // quads are B, G, R
    ds.FindSetValue(context, kTagRedData + colour, table, kPaletteColors, VTDIC_VALUE_SHORT);
  }
  Delete(ds, context, kTagSmallestImagePixel);
  Delete(ds, context, kTagLargestImagePixel);
}

} // namespace

uint16_t SetInfoImage(VDicomDS &ds, _DICOMELEMENT *element, _IMAGEINFO *info,
                      const struct_VANTRO_Bitmap *bitmap, int32_t photometricCode, bool write,
                      uint32_t flags) {
  if (!info || !bitmap)
    return VTDIC_ERR_NULL_RECORD;
  *info = _IMAGEINFO{};
  // Describe sets only the fields its branch needs and relies on the reset above for the others,
  // such as a smallest value of 0 for 8-bit samples.
  Describe(*info, *bitmap, photometricCode);
  if (!write)
    return VTDIC_OK;
  _DICOMELEMENT *context = element;
  SetNumber(ds, context, kTagBitsStored, info->bitsStored);
  SetNumber(ds, context, kTagBitsAllocated, info->bitsAllocated);
  SetNumber(ds, context, kTagHighBit, info->highBit);
  SetNumber(ds, context, kTagPixelRepresentation, info->pixelRepresentation);
  SetNumber(ds, context, kTagRows, info->rows);
  SetNumber(ds, context, kTagColumns, info->columns);
  SetNumber(ds, context, kTagSamplesPerPixel, info->samplesPerPixel);
  SetNumber(ds, context, kTagPlanarConfiguration, info->planarConfiguration);
  // Only three-sample images keep the attribute; the delete also removes one left from an earlier
  // image.
  if (info->samplesPerPixel != 3)
    Delete(ds, context, kTagPlanarConfiguration);
  const char *text = PhotometricText(photometricCode);
  ds.FindSetValue(context, kTagPhotometric, text, static_cast<uint32_t>(std::strlen(text)),
                  VTDIC_VALUE_CHAR);
  // This comes before the flag test, so a bilevel image loses these elements even when only the
  // layout is asked for.
  if (bitmap->bitsPerPixel == 1) {
    Delete(ds, context, kTagSmallestImagePixel);
    Delete(ds, context, kTagLargestImagePixel);
    ds.DeleteModalityLUT(0);
    ds.DeletePaletteColorLUT(0);
    ds.DeleteWindow(0);
    ds.DeleteVOILUT(0);
    DeleteAllOverlays(ds);
    return VTDIC_OK;
  }
  if (flags & kInfoLayoutOnly)
    return VTDIC_OK;
  if (info->redEntries) {
    WritePalette(ds, context, *bitmap);
    return VTDIC_OK;
  }
  const bool isSigned = info->pixelRepresentation != 0;
  SetRangeValue(ds, context, kTagSmallestImagePixel, info->smallestValue, isSigned);
  SetRangeValue(ds, context, kTagLargestImagePixel, info->largestValue, isSigned);
  // A window is at least 1 wide, also for an image of one value.
  const double center = (info->largestValue + info->smallestValue) / 2;
  // A range of 0 to 4095 gives width 4095 and, as the halving is done in integers, centre 2047.
  const double width = std::max(1, info->largestValue - info->smallestValue);
  ds.FindSetValue(context, kTagWindowCenter, &center, 1, VTDIC_VALUE_DOUBLE);
  ds.FindSetValue(context, kTagWindowWidth, &width, 1, VTDIC_VALUE_DOUBLE);
  // The range and window just written are in stored pixel values, so a rescale or palette left
  // from an earlier image must not stay to reinterpret them.
  for (uint32_t tag : {kTagRescaleIntercept, kTagRescaleSlope, kTagPaletteUid})
    Delete(ds, context, tag);
  for (uint32_t colour = 0; colour < 3; ++colour) {
    Delete(ds, context, kTagRedDescriptor + colour);
    Delete(ds, context, kTagRedData + colour);
  }
  return VTDIC_OK;
}

} // namespace vtdic::imaging
