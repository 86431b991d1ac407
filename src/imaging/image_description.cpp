// The image description: the pixel attributes found from the pixel data element's level up,
// the bitmap a decoded frame takes, and the frames of the element.
#include "imaging/image_description.h"

#include <cmath>
#include <cstring>

#include "imaging/bit_frames.h"
#include "imaging/image_tags.h"
#include "imaging/imaging_state.h"
#include "imaging/palette_tables.h"
#include "imaging/pixel_elements.h"

namespace vtdic::imaging {
namespace {

constexpr uint32_t kPhotometricKept = VTDIC_PHOTOMETRIC_TEXT_SIZE - 3; // 29 characters

// True only when exactly one value was read, so callers can tell a missing element from one
// holding zero.
bool ReadNumber(VDicomDS &ds, _DICOMELEMENT *context, uint32_t tag, int32_t *value) {
  return ds.FindGetValue(context, tag, value, 0, 1, VTDIC_VALUE_LONG) == 1;
}

// Pointers into one colour's fields of an _IMAGEINFO, so the loops over red, green and blue write
// straight into it. They hold only while that object lives.
struct Palette {
  int32_t *entries;
  int32_t *first;
  int32_t *bits;
  std::vector<uint16_t> *data;
};

Palette PaletteOf(_IMAGEINFO &info, int colour) {
  switch (colour) {
  case 0:
    return {&info.redEntries, &info.redFirstValue, &info.redBits, &info.redData};
  case 1:
    return {&info.greenEntries, &info.greenFirstValue, &info.greenBits, &info.greenData};
  default:
    return {&info.blueEntries, &info.blueFirstValue, &info.blueBits, &info.blueData};
  }
}

// The element with the tag nearest to the context, as FindGetValue finds it.
_DICOMELEMENT *FindNearest(VDicomDS &ds, _DICOMELEMENT *context, uint32_t tag) {
  for (_DICOMELEMENT *level = context;;) {
    _DICOMELEMENT *parent = ds.GetParentElement(level);
    _DICOMELEMENT *found = ds.FindFirstElement(level, tag, 1);
    // A match at the current level wins over one further out. The top level, which has no parent,
    // is still searched before the climb gives up.
    if (found)
      return found;
    if (!parent)
      return nullptr;
    level = parent;
  }
}

void ReadDescriptors(VDicomDS &ds, _DICOMELEMENT *pixelData, _IMAGEINFO &info) {
  for (int colour = 0; colour < 3; ++colour) {
    int32_t values[3] = {};
    if (ds.FindGetValue(pixelData, kTagRedDescriptor + colour, values, 0, 3, VTDIC_VALUE_LONG) != 3)
      continue;
    // An entry count of 0 means 65536, which 16 bits cannot hold, so a stored count of zero
    // afterwards means that the colour has no descriptor. The first value is kept as an unsigned
    // 16-bit number: -1 becomes 65535.
    Palette palette = PaletteOf(info, colour);
    *palette.entries = (values[0] & 0xFFFF) == 0 ? 65536 : values[0] & 0xFFFF;
    *palette.first = values[1] & 0xFFFF;
    *palette.bits = values[2];
  }
  const int32_t entries[3] = {info.redEntries, info.greenEntries, info.blueEntries};
  const int32_t firsts[3] = {info.redFirstValue, info.greenFirstValue, info.blueFirstValue};
  bool any = false;
  for (int colour = 0; colour < 3; ++colour) {
    info.mostEntries = std::max(info.mostEntries, entries[colour]);
    if (entries[colour]) {
      // The flag is needed because 0 is a valid first value: comparing with the initial 0 would
      // hide a larger minimum. First values 100, 50 and 70 give 100, then 50, then 50.
      info.leastFirstValue = any ? std::min(info.leastFirstValue, firsts[colour]) : firsts[colour];
      any = true;
    }
  }
}

// The tables from the level where the descriptors are; a segmented table is expanded from its
// whole element.
uint16_t LoadPalette(VDicomDS &ds, _DICOMELEMENT *pixelData, _IMAGEINFO &info) {
  for (int colour = 0; colour < 3; ++colour) {
    Palette palette = PaletteOf(info, colour);
    // Depends on ReadDescriptors having run: a colour without a descriptor is skipped and its
    // table stays empty.
    if (!*palette.entries)
      continue;
    const auto entries = static_cast<uint32_t>(*palette.entries);
    _DICOMELEMENT *descriptor = FindNearest(ds, pixelData, kTagRedDescriptor + colour);
    // The data is looked for from the descriptor's own level, so that a nested descriptor is not
    // paired with a table found by climbing further out.
    _DICOMELEMENT *level = descriptor;
    _DICOMELEMENT *plain = ds.FindFirstElement(level, kTagRedData + colour, 1);
    if (plain) {
      if (!ReadPlainTable(ds, plain, entries, *palette.bits, *palette.data))
        return VTDIC_ERR_ROWS_COLUMNS;
      continue;
    }
    _DICOMELEMENT *segmented = ds.FindFirstElement(level, kTagSegmentedRedData + colour, 1);
    if (!segmented)
      return VTDIC_ERR_ROWS_COLUMNS;
    std::vector<uint16_t> words;
    // The table gets its full size before decoding, because the decoder writes through a bare
    // pointer and is told this entry count.
    palette.data->assign(entries, 0);
    if (!ReadSegments(ds, segmented, *palette.bits, words) ||
        DecodeSegmentedPaletteColorLUTData(words.data(), words.size(), palette.data->data(),
                                           entries) != VTDIC_OK)
      return VTDIC_ERR_ROWS_COLUMNS;
  }
  return VTDIC_OK;
}

// Smallest and largest values count as signed 16-bit numbers for signed pixels.
void ReadValueRange(VDicomDS &ds, _DICOMELEMENT *pixelData, _IMAGEINFO &info) {
  auto read = [&](uint32_t tag, uint32_t fallback, int32_t *value, int32_t *present) {
    // The image's own tag is tried first, and the fallback is read only when that one gives no
    // value.
    if (ReadNumber(ds, pixelData, tag, value) || ReadNumber(ds, pixelData, fallback, value)) {
      *present = 1;
      // The pixel representation must have been read before this. For signed pixels 0xFF38 (65336)
      // becomes -200.
      if (info.pixelRepresentation)
        *value = static_cast<int16_t>(*value & 0xFFFF);
    }
  };
  read(kTagSmallestImagePixel, kTagSmallestPixelValue, &info.smallestValue, &info.smallestPresent);
  read(kTagLargestImagePixel, kTagLargestPixelValue, &info.largestValue, &info.largestPresent);
}

uint16_t ReadPhotometric(VDicomDS &ds, _DICOMELEMENT *pixelData, _IMAGEINFO &info) {
  char text[kPhotometricKept + 1] = {};
  // A missing photometric element is accepted as MONOCHROME1 with an empty text; only a text that
  // is present but unknown is an error.
  if (!ds.FindGetValue(pixelData, kTagPhotometric, text, 0, sizeof text, VTDIC_VALUE_CHAR)) {
    info.photometricCode = VTDIC_PHOTOMETRIC_MONOCHROME1;
    return VTDIC_OK;
  }
  // The text is stored before its code is looked up, so it stays available in the description even
  // when the result is an error.
  std::memcpy(info.photometricText, text, sizeof text);
  info.photometricCode = PhotometricCode(text);
  return info.photometricCode < 0 ? VTDIC_ERR_PHOTOMETRIC : VTDIC_OK;
}

// Picks the depth by photometric code first; the step at the end then widens 8-bit results to 16
// where the samples need it. The palette's entry counts, the sample count and the checked bit
// layout must already be in place.
uint16_t ChooseBitmap(_IMAGEINFO &info) {
  switch (info.photometricCode) {
  case VTDIC_PHOTOMETRIC_MONOCHROME1:
    info.bitmapBitsPerPixel = 8;
    info.grayscale = 1;
    break;
  case VTDIC_PHOTOMETRIC_MONOCHROME2: {
    const bool oneBit = info.bitsStored == 1 && info.bitsAllocated == 1 && info.highBit == 0;
    // Only pixels stored as single bits keep a one-bit bitmap, and those are not marked as
    // grayscale.
    info.bitmapBitsPerPixel = oneBit ? 1 : 8;
    info.grayscale = oneBit ? 0 : 1;
    break;
  }
  case VTDIC_PHOTOMETRIC_PALETTE_COLOR:
    // An 8-bit index reaches 256 entries at most, so a longer palette makes the bitmap 24 bits.
    info.bitmapBitsPerPixel = info.mostEntries > 256 ? 24 : 8;
    break;
  case VTDIC_PHOTOMETRIC_RGB:
  case VTDIC_PHOTOMETRIC_ARGB:
  case VTDIC_PHOTOMETRIC_CMYK:
    // the rows are made from every sample these name: a pixel must hold them all
    if (info.samplesPerPixel != (info.photometricCode == VTDIC_PHOTOMETRIC_RGB ? 3 : 4))
      return VTDIC_ERR_NOT_DICOM;
    info.bitmapBitsPerPixel = 24;
    break;
  default: // the YBR family
    info.bitmapBitsPerPixel = info.samplesPerPixel == 3 ? 24 : 8;
    info.grayscale = info.samplesPerPixel == 3 ? 0 : 1;
    break;
  }
  if (info.grayscale && info.bitsAllocated == 24)
    return VTDIC_ERR_FRAME;
  // Palette bitmaps are left out and keep the 8 or 24 bits chosen from their entry count. A
  // one-sample YBR image with 16 bits allocated does go from 8 to 16.
  if (info.bitmapBitsPerPixel == 8 && info.photometricCode != VTDIC_PHOTOMETRIC_PALETTE_COLOR &&
      (info.bitsAllocated == 12 || info.bitsAllocated == 16 || info.bitsAllocated == 32))
    info.bitmapBitsPerPixel = 16;
  return VTDIC_OK;
}

// An inch is 25.4 mm, so a spacing of 0.1 mm gives 254. Zero or negative spacing gives 0, which
// also avoids the division.
int32_t DotsPerInch(double millimetres) {
  return millimetres > 0 ? static_cast<int32_t>(std::lround(25.4 / millimetres)) : 0;
}

void ReadResolution(VDicomDS &ds, _DICOMELEMENT *pixelData, _IMAGEINFO &info) {
  double spacing[2] = {};
  // The first element in this order holding two values wins. Its first value is the distance
  // between rows, hence the vertical resolution.
  for (uint32_t tag : {kTagPixelSpacing, kTagImagerPixelSpacing, kTagNominalScannedPixelSpacing})
    if (ds.FindGetValue(pixelData, tag, spacing, 0, 2, VTDIC_VALUE_DOUBLE) == 2) {
      info.verticalResolution = DotsPerInch(spacing[0]);
      info.horizontalResolution = DotsPerInch(spacing[1]);
      return;
    }
}

// The count comes from the frame index for undefined length, is at most one for compressed data of
// defined length, and is worked out from the size of native data.
uint16_t CountFrames(VDicomDS &ds, _DICOMELEMENT *pixelData, _IMAGEINFO &info) {
  if (pixelData->length == VTDIC_UNDEFINED_LENGTH) {
    const FrameIndex &index = StateOf(ds).frames.Encapsulated(ds, pixelData, info.compression);
    if (index.result)
      return index.result;
    info.frameCount = static_cast<int32_t>(index.starts.size());
  } else if (info.compression != 0) {
    info.frameCount = pixelData->length ? 1 : 0;
  } else {
    const uint64_t bits = FrameBitsOf(info);
    // With 4 bits a frame and one frame declared, a padded value of 2 bytes looks like 4 frames.
    // The limit is (4 + 7) / 8 + 1 = 2 bytes, so the declared 1 is taken.
    uint64_t frames = bits ? uint64_t{pixelData->length} * 8 / bits : 0;
    // The value's pad byte, or the unused bits of its last byte, can look like more frames
    // when frames are shorter than two bytes: Number of Frames (1 when absent) tells them apart.
    int32_t declared = 1;
    ds.FindGetValue(pixelData, kTagNumberOfFrames, &declared, 0, 1, VTDIC_VALUE_LONG);
    if (declared > 0 && frames > static_cast<uint64_t>(declared) &&
        pixelData->length <= (static_cast<uint64_t>(declared) * bits + 7) / 8 + 1)
      frames = static_cast<uint64_t>(declared);
    // A value too short for one whole frame still counts as one frame, so callers reading it must
    // check its length.
    info.frameCount = pixelData->length && frames == 0 ? 1 : static_cast<int32_t>(frames);
  }
  return VTDIC_OK;
}

} // namespace

// The order of the steps matters: each one reads fields set by those before it. On an error the
// description keeps what was filled so far, so only a result of VTDIC_OK means that it is
// complete.
uint16_t Describe(VDicomDS &ds, _DICOMELEMENT *pixelData, _IMAGEINFO &info, bool loadPalette) {
  info = _IMAGEINFO{};
  ds.GetTS(nullptr, &info.compression);
  // Nested pixel data of defined length (an icon) is native whatever the transfer syntax.
  if (pixelData->length != VTDIC_UNDEFINED_LENGTH && pixelData != RootPixelData(ds))
    info.compression = 0;
  if (!ReadNumber(ds, pixelData, kTagRows, &info.rows) ||
      !ReadNumber(ds, pixelData, kTagColumns, &info.columns))
    return VTDIC_ERR_ROWS_COLUMNS;
  // ChooseBitmap later needs the largest entry count found here, even when the tables themselves
  // are not loaded.
  ReadDescriptors(ds, pixelData, info);
  ReadNumber(ds, pixelData, kTagBitsAllocated, &info.bitsAllocated);
  ReadNumber(ds, pixelData, kTagBitsStored, &info.bitsStored);
  ReadNumber(ds, pixelData, kTagHighBit, &info.highBit);
  ReadNumber(ds, pixelData, kTagPixelRepresentation, &info.pixelRepresentation);
  ReadValueRange(ds, pixelData, info);
  // A missing or zero sample count becomes 1 here, before the layout check, which would refuse 0.
  if (!ReadNumber(ds, pixelData, kTagSamplesPerPixel, &info.samplesPerPixel) ||
      info.samplesPerPixel == 0)
    info.samplesPerPixel = 1;
  if (info.samplesPerPixel > 1)
    ReadNumber(ds, pixelData, kTagPlanarConfiguration, &info.planarConfiguration);
  // Has to pass before the bitmap is chosen and the frame size computed, as both take the bit
  // counts and dimensions as valid.
  if (uint16_t result = CheckSampleLayout(info))
    return result;
  if (uint16_t result = ReadPhotometric(ds, pixelData, info))
    return result;
  if (uint16_t result = ChooseBitmap(info))
    return result;
  if (loadPalette)
    if (uint16_t result = LoadPalette(ds, pixelData, info))
      return result;
  ReadResolution(ds, pixelData, info);
  info.viewPerspective = 1;
  info.colorOrder = info.bitmapBitsPerPixel == 16 ? 2 : info.bitmapBitsPerPixel == 24 ? 1 : 0;
  info.frameSize = FrameSizeOf(info);
  // Another tag still gets its attributes, bitmap format and frame size described, but no frames
  // are counted and the result is an error.
  if (pixelData->tag != kTagPixelData)
    return VTDIC_ERR_FRAME;
  if (uint16_t result = CountFrames(ds, pixelData, info))
    return result;
  // Three-sample pixels are reported as unsigned. This comes last, so the smallest and largest
  // values were already read with the stored sign.
  if (info.samplesPerPixel == 3)
    info.pixelRepresentation = 0;
  return VTDIC_OK;
}

uint16_t LocateFrame(VDicomDS &ds, _DICOMELEMENT *pixelData, _IMAGEINFO &info, uint32_t frame) {
  info.frameElement = nullptr;
  info.frameOffset = 0;
  info.frameFirstBit = 0;
  // Relies on the frame count from Describe; frames are numbered from 0, so an element with no
  // frames refuses every number.
  if (frame >= static_cast<uint32_t>(info.frameCount))
    return VTDIC_ERR_FRAME;
  if (pixelData->length == VTDIC_UNDEFINED_LENGTH) {
    info.frameElement =
        StateOf(ds).frames.Encapsulated(ds, pixelData, info.compression).starts[frame];
  } else {
    info.frameElement = pixelData;
    if (info.compression == 0) {
      // Native frames follow each other without padding to a byte. With 100 bits a frame, frame 1
      // starts at bit 100: byte 12, bit 4. The product is taken in 64 bits so that large frame
      // numbers do not overflow.
      const uint64_t bit = uint64_t{frame} * FrameBitsOf(info);
      info.frameOffset = bit / 8;
      info.frameFirstBit = static_cast<uint32_t>(bit % 8);
    }
  }
  return VTDIC_OK;
}

} // namespace vtdic::imaging

using namespace vtdic::imaging;

uint16_t VDicomDS::GetInfoImage(_DICOMELEMENT *element, _IMAGEINFO *info, uint32_t frame,
                                unsigned int loadPalette) {
  if (!element || !info)
    return VTDIC_ERR_ARGUMENT;
  // A failed description returns before the frame is located, so frameElement is still null then.
  if (uint16_t result = Describe(*this, element, *info, loadPalette != 0))
    return result;
  return LocateFrame(*this, element, *info, frame);
}

void VDicomDS::FreeInfoImage(_IMAGEINFO *info) {
  if (!info)
    return;
  // Swapping with an empty vector gives the memory back, which clear() need not do. The entry
  // counts and other fields stay, so they no longer tell whether table data is there.
  for (std::vector<uint16_t> *data : {&info->redData, &info->greenData, &info->blueData})
    std::vector<uint16_t>().swap(*data);
}
