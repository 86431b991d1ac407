// Overlay planes kept inside a bitmap: attributes, one-bit images, and moving bits between a
// plane and the bits of the image's samples.
#include "bitmap_build.h"
#include "overlay_planes.h"
#include "samples.h"

#include <cstring>

// Callers fill this record themselves and state its size in it, so a change in packing would shift
// fields between caller and kernel. The build stops here instead.
static_assert(sizeof(struct_VANTRO_OverlayAttributes) == 283,
              "the attributes record has the library's packed layout");

namespace vtr {
namespace {

// The image is always as wide as attributes.columns and as high as attributes.rows;
// VtrSetOverlayAttributes keeps the two in step, and MoveBits relies on it to address the image
// without further checks.
struct Plane {
  struct_VANTRO_OverlayAttributes attributes;
  Bitmap image; // one bit, top-down, columns x rows
};

// The block behind a bitmap's overlays pointer. Planes 0 to count - 1 are in use without gaps, and
// the images of later slots may not have been initialised yet.
struct Planes {
  uint32_t count;
  Plane plane[VTR_OVERLAY_MAX_PLANES];
};

// Two palette quads in blue, green, red, reserved order: index 0 is black and index 1 is white.
constexpr uint8_t kBlackWhite[2 * kQuadBytes] = {0, 0, 0, 0, 255, 255, 255, 0};

// Top-down storage makes display row r also memory row r, which is why the plane's rows are
// reached through RowAt without MemoryRow.
int BuildPlaneImage(Bitmap *image, uint16_t columns, uint16_t rows) {
  return BuildBitmap(image, columns, rows, 1, VTR_ORDER_RGB, kBlackWhite, 2, VTR_VIEW_TOP_DOWN,
                     nullptr, 0);
}

// The plane `index` of a bitmap, or null with the reason in *result.
Plane *FindPlane(const Bitmap *bitmap, uint32_t index, int *result) {
  *result = CheckRecord(bitmap);
  if (*result != VTR_OK)
    return nullptr;
  auto *planes = static_cast<Planes *>(bitmap->overlays);
  // A bitmap without a planes block is treated like one with no planes, so each index is out of
  // range.
  if (planes == nullptr || index >= planes->count) {
    *result = VTR_ERROR_RANGE;
    return nullptr;
  }
  return &planes->plane[index];
}

bool IsAttributesRecord(const struct_VANTRO_OverlayAttributes *attributes) {
  return attributes != nullptr && attributes->size == VTR_OVERLAY_RECORD_SIZE;
}

// Moves bits between the plane and bit `position` of the samples it covers.
void MoveBits(Bitmap &bitmap, Plane &plane, bool toPlane) {
  // The caller has already checked that the depth is 8, 12 or 16 bits and that bitPosition lies
  // within the stored sample; the shift and the choice between byte and word access depend on
  // that.
  const struct_VANTRO_OverlayAttributes &a = plane.attributes;
  const uint32_t bit = 1u << a.bitPosition;
  const bool bytes = bitmap.bitsPerPixel == 8;
  // Plane pixels that fall outside the bitmap are skipped below, so clearing first makes them 0
  // instead of leaving old bits there.
  if (toPlane)
    std::memset(plane.image.pixels, 0,
                static_cast<size_t>(plane.image.bytesPerLine) * plane.image.height);
  for (int32_t r = 0; r < a.rows; ++r) {
    // The origin is counted from display row 0 and may place part of the plane outside the bitmap.
    // The sum is formed in 64 bits so that it cannot overflow before the range test.
    const int64_t y = static_cast<int64_t>(a.originRow) + r;
    if (y < 0 || y >= bitmap.height)
      continue;
    uint8_t *row = RowAt(bitmap, MemoryRow(bitmap, static_cast<int32_t>(y)));
    uint8_t *planeRow = RowAt(plane.image, r);
    for (int32_t c = 0; c < a.columns; ++c) {
      const int64_t x = static_cast<int64_t>(a.originColumn) + c;
      if (x < 0 || x >= bitmap.width)
        continue;
      uint8_t *sample = bytes ? row + x : row + 2 * x;
      uint32_t value = bytes ? *sample : ReadWord(sample);
      // Moving to the plane also clears the bit in the sample. With bitPosition 3 the mask is 8: a
      // sample of 0x2D puts 1 in the plane and becomes 0x25.
      if (toPlane) {
        WriteIndex(planeRow, c, 1, (value & bit) != 0);
        value &= ~bit;
      } else {
        // The plane decides the bit both ways: 1 sets it and 0 clears it, so 0x25 with a plane bit
        // of 1 becomes 0x2D again and other sample bits stay as they were.
        value = ReadIndex(planeRow, c, 1) != 0 ? value | bit : value & ~bit;
      }
      if (bytes)
        *sample = static_cast<uint8_t>(value);
      else
        WriteWord(sample, value);
    }
  }
}

} // namespace

bool DuplicatePlanes(const void *planes, void **copy) {
  *copy = nullptr;
  if (planes == nullptr)
    return true;
  const auto *from = static_cast<const Planes *>(planes);
  auto *to = static_cast<Planes *>(VtrAlloc1(1, sizeof(Planes)));
  if (to == nullptr)
    return false;
  // Images are initialised up front because each is the target of VtrBitmapCopy, which needs a
  // valid record.
  for (uint32_t i = 0; i < VTR_OVERLAY_MAX_PLANES; ++i)
    VtrBitmapInit(&to->plane[i].image);
  for (uint32_t i = 0; i < from->count; ++i) {
    to->plane[i].attributes = from->plane[i].attributes;
    if (VtrBitmapCopy(&to->plane[i].image, &from->plane[i].image) != VTR_OK) {
      // count covers just the planes copied so far, so this frees those and the block, and *copy
      // stays null.
      ReleasePlanes(to);
      return false;
    }
    // Raised after each finished plane, so that ReleasePlanes can undo a partly built copy.
    to->count = i + 1;
  }
  *copy = to;
  return true;
}

void ReleasePlanes(void *planes) {
  if (planes == nullptr)
    return;
  auto *block = static_cast<Planes *>(planes);
  // The images own memory of their own and must go before the block that holds their records.
  for (uint32_t i = 0; i < block->count; ++i)
    ReleaseContent(&block->plane[i].image);
  VtrFree1(block);
}

} // namespace vtr

using namespace vtr;

extern "C" {

int VtrGetOverlayCount(const struct_VANTRO_Bitmap *bitmap, uint32_t *count) {
  const int checked = CheckRecord(bitmap);
  if (checked != VTR_OK)
    return checked;
  if (count == nullptr)
    return VTR_ERROR_ARGUMENT;
  const auto *planes = static_cast<const Planes *>(bitmap->overlays);
  *count = planes == nullptr ? 0 : planes->count;
  return VTR_OK;
}

int VtrGetOverlayAttributes(const struct_VANTRO_Bitmap *bitmap, uint32_t index,
                            struct_VANTRO_OverlayAttributes *attributes) {
  if (attributes == nullptr)
    return VTR_ERROR_ARGUMENT;
  // The caller must set the size field before the call, even though the whole record is then
  // overwritten.
  if (!IsAttributesRecord(attributes))
    return VTR_ERROR_RECORD_SIZE;
  int result;
  const Plane *plane = FindPlane(bitmap, index, &result);
  if (plane != nullptr)
    *attributes = plane->attributes;
  return result;
}

// Changes an existing plane, or adds one when index equals the current count. With two planes,
// index 2 adds a third and index 3 is a range error, which keeps the planes free of gaps.
int VtrSetOverlayAttributes(struct_VANTRO_Bitmap *bitmap, uint32_t index,
                            const struct_VANTRO_OverlayAttributes *attributes) {
  int result = CheckRecord(bitmap);
  if (result != VTR_OK)
    return result;
  if (attributes == nullptr || attributes->rows == 0 || attributes->columns == 0)
    return VTR_ERROR_ARGUMENT;
  if (!IsAttributesRecord(attributes))
    return VTR_ERROR_RECORD_SIZE;
  auto *planes = static_cast<Planes *>(bitmap->overlays);
  const uint32_t count = planes == nullptr ? 0 : planes->count;
  if (index > count || index >= VTR_OVERLAY_MAX_PLANES)
    return VTR_ERROR_RANGE;
  if (planes == nullptr) {
    planes = static_cast<Planes *>(VtrAlloc1(1, sizeof(Planes)));
    if (planes == nullptr)
      return VTR_ERROR_MEMORY;
    // The block is attached before the plane's image exists. If building that fails, the bitmap
    // keeps a block with count 0, which reads as having no planes.
    bitmap->overlays = planes;
  }
  Plane &plane = planes->plane[index];
  // Same dimensions keep the plane's bits, so moving its origin or changing its bit position does
  // not erase it. Other dimensions start a new image. The index test comes first because a slot
  // not yet in use has no meaningful attributes.
  const bool keepImage = index < count && plane.attributes.rows == attributes->rows &&
                         plane.attributes.columns == attributes->columns;
  if (!keepImage) {
    Bitmap image;
    // Built in a local record first, so a failure leaves the existing plane with its old image and
    // attributes.
    result = BuildPlaneImage(&image, attributes->columns, attributes->rows);
    if (result != VTR_OK)
      return result;
    // A slot used for the first time may hold nothing but zero bytes, so it is made a valid record
    // before its content is replaced.
    if (index == count)
      VtrBitmapInit(&plane.image);
    ReplaceContent(&plane.image, &image);
  }
  plane.attributes = *attributes;
  // Raised last, once both the image and the attributes of the new plane are in place.
  if (index == count)
    planes->count = count + 1;
  return VTR_OK;
}

int VtrGetOverlayImage(const struct_VANTRO_Bitmap *bitmap, uint32_t index,
                       struct_VANTRO_Bitmap *image) {
  // The image is a copy target and must be an initialised record; the plane's own image is not
  // handed out.
  int result = CheckRecord(image);
  if (result != VTR_OK)
    return result;
  const Plane *plane = FindPlane(bitmap, index, &result);
  return plane == nullptr ? result : VtrBitmapCopy(image, &plane->image);
}

int VtrSetOverlayImage(struct_VANTRO_Bitmap *bitmap, uint32_t index,
                       const struct_VANTRO_Bitmap *image) {
  int result;
  Plane *plane = FindPlane(bitmap, index, &result);
  if (plane == nullptr)
    return result;
  result = CheckPixels(image);
  if (result != VTR_OK)
    return result;
  if (image->bitsPerPixel != 1)
    return VTR_ERROR_DEPTH;
  if (image->width != plane->image.width || image->height != plane->image.height)
    return VTR_ERROR_ARGUMENT;
  // Just the bits are taken, with rows turned top-down if the source is stored bottom-up. The
  // source's palette is ignored: index 1 stays a set bit whatever colour it had. Equal widths and
  // the line check in CheckPixels mean that the source row is long enough.
  for (int32_t row = 0; row < image->height; ++row)
    std::memcpy(RowAt(plane->image, row), RowAt(*image, MemoryRow(*image, row)),
                plane->image.bytesPerLine);
  return VTR_OK;
}

int VtrMoveOverlayBits(struct_VANTRO_Bitmap *bitmap, uint32_t index, int32_t direction) {
  int result;
  Plane *plane = FindPlane(bitmap, index, &result);
  if (plane == nullptr)
    return result;
  result = CheckPixels(bitmap);
  if (result != VTR_OK)
    return result;
  if (direction != VTR_OVERLAY_IMAGE_TO_PLANE && direction != VTR_OVERLAY_PLANE_TO_IMAGE)
    return VTR_ERROR_ARGUMENT;
  const int32_t bits = bitmap->bitsPerPixel;
  if (bits != 8 && bits != 12 && bits != 16)
    return VTR_ERROR_DEPTH;
  // The limit is the stored width, so a 12-bit sample may also keep overlay bits in positions 12
  // to 15 of its word.
  if (plane->attributes.bitPosition >= (bits == 8 ? 8 : 16))
    return VTR_ERROR_ARGUMENT;
  MoveBits(*bitmap, *plane, direction == VTR_OVERLAY_IMAGE_TO_PLANE);
  return VTR_OK;
}
}
