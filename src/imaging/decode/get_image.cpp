// Loading frames into kernel bitmaps: the frame decoded to its stored samples, bitmap rows made
// from them (through the row callback), then overlays, modality and VOI steps on request.
#include <algorithm>
#include <cstring>

#include <vtr/bitmap_ops.h>
#include <vtr/lists.h>
#include <vtr/rows.h>

#include "imaging/apply_luts.h"
#include "imaging/decode/bitmap_rows.h"
#include "imaging/decode/native_frame.h"
#include "imaging/image_description.h"
#include "imaging/image_tags.h"
#include "imaging/imaging_state.h"
#include "imaging/overlays.h"

using namespace vtdic::imaging;

namespace {

// Load flags dropped while the keep-pixel-data-intact flag is set. The overlay flag is not among
// them, so overlays are still loaded.
constexpr uint32_t kIntactIgnored =
    VTDIC_LOAD_MODALITY_LUT | VTDIC_LOAD_VOI_LUT | VTDIC_LOAD_SIGNED_MODALITY;

const char *CompressionName(int32_t compression) {
  switch (compression) {
  case 0:
    return "None";
  case 1:
    return "Run Length";
  case 2:
    return "JPEG Lossless";
  case 3:
    return "JPEG Lossy";
  case 6:
    return "JPEG2000 Lossless";
  case 7:
    return "JPEG2000";
  default:
    return "Unknown";
  }
}

// The 8-bit gray palette: window 0 of the data set taken to stored values through the rescale
// (a window is in modality units), or the whole stored range.
Palette GrayPalette(VDicomDS &ds, _DICOMELEMENT *pixelData, const _IMAGEINFO &info) {
  tagDICOMWINDOWATTRIBS window{};
  window.size = VTDIC_WINDOW_ATTRIBS_SIZE;
  unsigned int count = 0;
  if (ds.GetWindowCount(&count) != VTDIC_OK || count == 0 ||
      ds.GetWindow(0, &window, VTDIC_WINDOW_ATTRIBS_SIZE, 0) != VTDIC_OK) {
    // Six stored bits give top 63, and centre 31.5 with width 63 makes a ramp from 0 to 63.
    const double top = std::min(255.0, double((1u << info.bitsStored) - 1));
    return WindowPalette(info, true, top / 2, top);
  }
  double slope = 1, intercept = 0;
  ds.FindGetValue(pixelData, kTagRescaleSlope, &slope, 0, 1, VTDIC_VALUE_DOUBLE);
  ds.FindGetValue(pixelData, kTagRescaleIntercept, &intercept, 0, 1, VTDIC_VALUE_DOUBLE);
  // A zero slope would make the divisions below meaningless, so it counts as 1.
  if (slope == 0)
    slope = 1;
  // Signed samples are offset-binary in the bitmap, so stored 0 sits at 128 for 8 bits. Centre 40
  // and width 100 with slope 2 and intercept -10 become (40 + 10) / 2 + 128 = 153 and 50. The
  // width takes the absolute slope because a negative one would turn the window inside out.
  const double offset = info.pixelRepresentation == 1 ? double(1u << (info.bitsStored - 1)) : 0;
  const double centre = (window.center - intercept) / slope + offset;
  const double width = window.width / std::abs(slope);
  return WindowPalette(info, true, centre, width);
}

// Manufacturer (0008,0070) exactly "Toshiba": its stored smallest and largest values are not
// trusted.
bool IsToshiba(VDicomDS &ds) {
  _DICOMELEMENT *manufacturer = ds.FindFirstElement(nullptr, kTagManufacturer, 1);
  const char *text = manufacturer ? ds.GetStringValue(manufacturer, 0, 1) : nullptr;
  // The text is compared before FreeValue releases the element's value.
  const bool toshiba = text && std::strcmp(text, "Toshiba") == 0;
  if (manufacturer)
    ds.FreeValue(manufacturer);
  return toshiba;
}

// For failures from the bitmap's allocation onward: frees the pixels and passes the code through,
// so a failed load leaves none with the caller.
uint16_t Fail(struct_VANTRO_Bitmap *bitmap, uint16_t result) {
  VtrBitmapFree(bitmap);
  return result;
}

} // namespace

uint16_t VDicomDS::GetImage(_DICOMELEMENT *element, struct_VANTRO_Bitmap *bitmap,
                            unsigned int recordSize, uint32_t frame, int32_t, int32_t,
                            unsigned int flags, VTDIC_IMAGE_CALLBACK *callback, void *user) {
  if (IsForeign(element))
    return VTDIC_ERR_ARGUMENT;
  if (!bitmap)
    return VTDIC_ERR_NULL_RECORD;
  // The record is not written to until its size is known to match.
  if (recordSize != VTR_BITMAP_RECORD_SIZE)
    return VTDIC_ERR_RECORD_SIZE_WRITE;
  VtrBitmapInit(bitmap);
  ResetRescaleAdjustment(*this);
  ImagingState &state = StateOf(*this);
  VtGetMinMaxVal *minMax = state.processing.Entries().getMinMaxVal;
  // The extremes are needed only near the end, but a missing entry point stops the load before any
  // decoding.
  if (!minMax)
    return VTDIC_ERR_IMGPROC_MODULE;
  // The frame number goes in by address and may come back changed; everything below uses the value
  // left here.
  element = LocateImage(element, &frame);
  if (!element)
    return VTDIC_ERR_FRAME;
  _IMAGEINFO info;
  if (uint16_t result = GetInfoImage(element, &info, frame, 1))
    return result;
  std::vector<uint8_t> native;
  uint16_t decoded = DecodeFrameToNative(*this, element, info, frame, native);
  // The description is a local copy, so rewriting it for a second attempt leaves the data set as
  // it was. The frame size is worked out again after the new layout is in place, because the
  // native frame must now hold three samples per pixel.
  if (decoded == VTDIC_ERR_JPEG_DEPTH && info.samplesPerPixel == 1 && info.bitsAllocated == 8) {
    // A colour stream in a one-sample description loads as a 24-bit bitmap.
    info.samplesPerPixel = 3;
    info.planarConfiguration = 0;
    info.pixelRepresentation = 0;
    info.bitmapBitsPerPixel = 24;
    info.colorOrder = VTR_ORDER_BGR;
    info.grayscale = 0;
    info.frameSize = FrameSizeOf(info);
    decoded = DecodeFrameToNative(*this, element, info, frame, native);
  }
  if (decoded)
    return decoded;

  const bool gray16 = info.bitmapBitsPerPixel == 16;
  Palette palette{};
  uint32_t colours = 0;
  if (info.bitmapBitsPerPixel == 1) {
    // Entry 1 becomes white and entry 0 stays black, so a set bit shows white.
    std::fill(palette.begin() + 4, palette.begin() + 7, 0xFF);
    colours = 2;
  } else if (info.bitmapBitsPerPixel == 8) {
    palette = info.photometricCode == VTDIC_PHOTOMETRIC_PALETTE_COLOR
                  ? ColourTablePalette(info)
                  : GrayPalette(*this, element, info);
    colours = 256;
  }
  const int32_t order = gray16                          ? VTR_ORDER_GRAY16
                        : info.bitmapBitsPerPixel == 24 ? VTR_ORDER_BGR
                                                        : 0;
  if (VtrBitmapAllocate(bitmap, info.columns, info.rows, info.bitmapBitsPerPixel, order,
                        colours ? palette.data() : nullptr, colours, 1) != VTR_OK)
    return Fail(bitmap, VTDIC_ERR_FRAME);
  // Used only when both are known; otherwise the bitmap keeps the resolution it was allocated
  // with.
  if (info.horizontalResolution && info.verticalResolution) {
    bitmap->xResolution = info.horizontalResolution;
    bitmap->yResolution = info.verticalResolution;
  }

  struct_file_information load{};
  load.format = info.grayscale ? 89 : 90;
  load.width = bitmap->width;
  load.height = bitmap->height;
  load.bitsPerPixel = bitmap->bitsPerPixel;
  uint32_t stored = 0;
  // No buffer is passed, since only the size of the frame's stored bytes is wanted here.
  GetFrameBinaryData(element, static_cast<int32_t>(frame), nullptr, &stored);
  load.storedSize = stored;
  load.imageSize = bitmap->bytesPerLine * static_cast<uint32_t>(bitmap->height);
  // The record starts zeroed and the last byte is never written, so the name stays terminated.
  std::strncpy(load.compression, CompressionName(info.compression), sizeof load.compression - 1);
  load.viewPerspective = 1;
  load.colorOrder = order;
  load.page = frame;
  load.pageCount = static_cast<uint32_t>(info.frameCount);
  load.xResolution = bitmap->xResolution;
  load.yResolution = bitmap->yResolution;

  // Lossy JPEG colour arrives as RGB; JPEG 2000 turns only YBR_RCT and YBR_ICT into RGB.
  const bool converted = info.compression == 3;
  BitmapRows rows(info, native, converted);
  // Only CMYK rows are scaled over a value range, so other frames are spared the scan. It has to
  // be settled before the first row is made.
  if (info.photometricCode == VTDIC_PHOTOMETRIC_CMYK)
    rows.FindValueRange(!IsToshiba(*this), GetKeepPixelDataIntactFlag() != 0);
  // One buffer serves all rows; it starts zeroed because Make writes pixels but not the padding at
  // the end of a line.
  std::vector<uint8_t> row(bitmap->bytesPerLine, 0);
  VtrBeginRowAccess(bitmap);
  const auto height = static_cast<uint32_t>(info.rows);
  for (uint32_t r = 0; r < height; ++r) {
    rows.Make(r, row.data());
    if (callback) {
      // An image of a single row carries both the first and the last flag.
      const unsigned int rowFlags = VTDIC_ROW_DELIVERED | (r == 0 ? VTDIC_ROW_FIRST : 0) |
                                    (r + 1 == height ? VTDIC_ROW_LAST : 0);
      const int answer =
          callback(&load, bitmap, row.data(), rowFlags, static_cast<int32_t>(r), 1, user);
      if (answer != 1) { // a stopped load is a failure
        VtrEndRowAccess(bitmap);
        // An answer from 2 to 65535 is returned as the result code; 0, negative or larger answers
        // do not fit one and become VTDIC_ERR_FRAME.
        const bool code = answer > 0 && answer <= 0xFFFF;
        return Fail(bitmap, code ? static_cast<uint16_t>(answer) : uint16_t{VTDIC_ERR_FRAME});
      }
    }
    // The count of bytes stored is compared with a whole line, so a short write also fails the
    // load. Row access is ended on each way out of the loop.
    if (VtrPutRow(bitmap, row.data(), static_cast<int32_t>(r), bitmap->bytesPerLine) !=
        static_cast<int>(bitmap->bytesPerLine)) {
      VtrEndRowAccess(bitmap);
      return Fail(bitmap, VTDIC_ERR_FRAME);
    }
  }
  VtrEndRowAccess(bitmap);

  if (GetKeepPixelDataIntactFlag())
    flags &= ~kIntactIgnored;
  if (flags & VTDIC_LOAD_OVERLAYS)
    if (uint16_t result = LoadOverlaysIntoBitmap(*this, bitmap, recordSize))
      return Fail(bitmap, result);
  if (gray16) {
    // The bit range and sign flag are set before the minimum and maximum are looked for, because
    // that call gets nothing but the bitmap to tell it how samples lie in a word.
    _DICOMIMAGE image;
    ToPublic(info, &image);
    SetPaintParams(bitmap, &image);
  } else if (info.bitmapBitsPerPixel == 8 && info.samplesPerPixel == 1 &&
             info.bitsStored == 8 && info.pixelRepresentation == 1 &&
             (info.photometricCode == VTDIC_PHOTOMETRIC_MONOCHROME1 ||
              info.photometricCode == VTDIC_PHOTOMETRIC_MONOCHROME2)) {
    // Signed 8-bit gray rows hold their samples offset-binary, and the flag says so: the bitmap
    // inserted again gives back the stored values.
    bitmap->flags |= VTR_BITMAP_SIGNED;
  }
  int32_t minimum = 0, maximum = 0;
  // Failing to find the extremes does not fail the load; both are then 0.
  if (minMax(bitmap, &minimum, &maximum) < 0)
    minimum = maximum = 0;
  _IMAGEINFO paint = info; // the samples as the bitmap holds them
  // Gray16 has already scaled 32-bit samples to 16 unsigned bits, so the lookup steps must be
  // given that layout and not the stored one.
  if (info.bitsAllocated == 32) {
    paint.bitsStored = paint.bitsAllocated = 16;
    paint.highBit = 15;
    paint.pixelRepresentation = 0;
  }
  if (gray16 && (flags & VTDIC_LOAD_MODALITY_LUT)) {
    // The modality step receives the extremes of the stored samples; without it they go into the
    // bitmap unchanged.
    if (uint16_t result = ApplyModalityLUT(*this, bitmap, recordSize, &paint, minimum, maximum,
                                           flags | VTDIC_LOAD_SIGNED_MODALITY))
      return Fail(bitmap, result);
  } else {
    bitmap->minValue = minimum;
    bitmap->maxValue = maximum;
  }
  // Copied after the modality step, so that the display range follows whatever bit range the
  // bitmap has by then.
  bitmap->displayLowBit = bitmap->lowBit;
  bitmap->displayHighBit = bitmap->highBit;
  // The VOI step comes after the modality step because a window is expressed in modality units.
  if (gray16 && (flags & VTDIC_LOAD_VOI_LUT))
    if (uint16_t result = ApplyVOILUT(*this, bitmap, recordSize, &paint, flags))
      return Fail(bitmap, result);
  return VTDIC_OK;
}

uint16_t VDicomDS::SetPaintParams(struct_VANTRO_Bitmap *bitmap, const _DICOMIMAGE *image) {
  if (!bitmap || !image)
    return VTDIC_ERR_NULL_RECORD;
  if (bitmap->size != VTR_BITMAP_RECORD_SIZE)
    return VTDIC_ERR_RECORD_SIZE_WRITE;
  // Cleared first, so a bitmap that held signed samples does not keep the flag when given an
  // unsigned description.
  bitmap->flags &= ~VTR_BITMAP_SIGNED;
  if (image->bitsAllocated == 32) { // reduced to 16 unsigned bits
    bitmap->lowBit = 0;
    bitmap->highBit = 15;
  } else {
    // High bit 11 with 12 bits stored gives low bit 0; high bit 15 gives 4.
    bitmap->lowBit = image->highBit - image->bitsStored + 1;
    bitmap->highBit = image->highBit;
    if (image->pixelRepresentation == 1)
      bitmap->flags |= VTR_BITMAP_SIGNED;
  }
  bitmap->displayLowBit = bitmap->lowBit;
  bitmap->displayHighBit = bitmap->highBit;
  return VTDIC_OK;
}

uint16_t VDicomDS::GetImageList(_DICOMELEMENT *element, void *list, uint32_t first, uint32_t count,
                                int32_t, int32_t, unsigned int flags) {
  if (IsForeign(element) || !list)
    return VTDIC_ERR_ARGUMENT;
  // The count is capped so that the sum cannot wrap: first 5 with count 4294967295 ends at
  // 4294967295, which the number of frames then limits. A first frame past the end makes the loop
  // empty and the result VTDIC_OK.
  const uint32_t end =
      std::min(first + std::min(count, UINT32_MAX - first), GetCountImage(element));
  for (uint32_t frame = first; frame < end; ++frame) {
    struct_VANTRO_Bitmap bitmap{};
    // The first failing frame ends the call, and frames appended before it stay in the list.
    if (uint16_t result = GetImage(element, &bitmap, VTR_BITMAP_RECORD_SIZE, frame, 0, 0, flags,
                                   nullptr, nullptr))
      return result;
    const int appended = VtrListAppend(static_cast<VtrBitmapList *>(list), &bitmap);
    // Freed whether or not the append succeeded, so the pixels of one frame are gone before the
    // next is loaded.
    VtrBitmapFree(&bitmap);
    if (appended != VTR_OK)
      return VTDIC_ERR_MEMORY;
  }
  return VTDIC_OK;
}
