// Overlays: repeating groups 6000 to 601E, their attributes and their bit planes. A frame of
// overlay data is rows x columns bits of one stream, least significant bit first; frame f
// starts at bit f x rows x columns, as the standard packs multi-frame overlays.
#include "imaging/overlays.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <vtr/kernel.h>

#include "dataset/tree/internals.h"
#include "imaging/image_tags.h"

namespace vtdic::imaging {
namespace {

// Moves overlays between their repeating groups in the data set, one-bit bitmaps and the overlay
// planes of a kernel bitmap. Reading and bitmap calls take an index that counts the groups
// present, which OverlayGroups recomputes on each call, whereas SetOverlayAttributes takes the
// index as the group's fixed place. Attributes must exist before a bitmap can be stored, because
// its size and position in the bit stream come from them. LoadOverlaysIntoBitmap and
// SaveOverlaysFromBitmap build on these methods to carry whole sets of planes.
constexpr uint32_t kGroups = 16;
// Groups are two apart: place 0 is 6000, place 1 is 6002 and place 15 is 601E.
constexpr uint32_t kFirstGroup = 0x6000;
constexpr uint16_t kRows = 0x0010, kColumns = 0x0011, kFrames = 0x0015, kDescription = 0x0022,
                   kType = 0x0040, kSubtype = 0x0045, kOrigin = 0x0050, kFrameOrigin = 0x0051,
                   kBitsAllocated = 0x0100, kBitPosition = 0x0102, kActivationLayer = 0x1001,
                   kRoiArea = 0x1301, kRoiMean = 0x1302, kRoiDeviation = 0x1303,
                   kLabel = 0x1500, kData = 0x3000;
// Everything an overlay group holds, as deletion removes it.
constexpr uint16_t kGroupElements[] = {
    0x0010, 0x0011, 0x0012, 0x0015, 0x0022, 0x0040, 0x0045, 0x0050, 0x0051,
    0x0052, 0x0100, 0x1001, 0x0102, 0x1100, 0x1101, 0x1102, 0x1103, 0x1200,
    0x1201, 0x1202, 0x1203, 0x1301, 0x1302, 0x1303, 0x1500, 0x3000};
constexpr uint32_t kWhite = 0xFFFFFF;

// Group 0x6002 with element 0x3000 gives the tag 0x60023000.
uint32_t Tag(uint32_t group, uint16_t element) { return group << 16 | element; }

// The element anywhere in the data set.
_DICOMELEMENT *Find(VDicomDS &ds, uint32_t group, uint16_t element) {
  return ds.FindFirstElement(nullptr, Tag(group, element), 0);
}

// Succeeds only when exactly count values arrive. A missing element returns before the values are
// touched, so a caller's preset default stays.
bool Read(VDicomDS &ds, uint32_t group, uint16_t element, void *values, uint32_t count,
          int16_t type) {
  _DICOMELEMENT *found = Find(ds, group, element);
  return found && ds.FindGetValue(found, Tag(group, element), values, 0, count, type) == count;
}

// The buffer is cleared first, so a missing element reads as an empty text.
void ReadGroupText(VDicomDS &ds, uint32_t group, uint16_t element, char *text, uint32_t size) {
  std::memset(text, 0, size);
  _DICOMELEMENT *found = Find(ds, group, element);
  if (found)
    ds.FindGetValue(found, Tag(group, element), text, 0, size, VTDIC_VALUE_CHAR);
}

// The groups that count as overlays, in group order: those with columns, or with an activation
// layer when they are more; none when the groups with rows and with columns differ in number.
std::vector<uint32_t> OverlayGroups(VDicomDS &ds, bool byActivationLayer) {
  std::vector<uint32_t> withColumns, withLayer;
  uint32_t withRows = 0;
  for (uint32_t i = 0; i < kGroups; ++i) {
    const uint32_t group = kFirstGroup + 2 * i;
    if (Find(ds, group, kRows))
      ++withRows;
    const bool columns = Find(ds, group, kColumns) != nullptr;
    if (columns)
      withColumns.push_back(group);
    // A group with columns enters this list too, so it contains everything in withColumns. It is
    // longer only if some group has an activation layer and no columns.
    if (columns || Find(ds, group, kActivationLayer))
      withLayer.push_back(group);
  }
  // Only the totals are compared, not the groups one by one, so IsActivationOnly still checks each
  // group for both elements.
  if (withRows != withColumns.size())
    return {};
  // With 6000 complete and 6002 holding just a layer, the lists are {6000} and {6000, 6002}, and
  // the second is returned. When the lengths match, the lists are the same, so an index means the
  // same group to GroupOf and to GetOverlayActivationLayer.
  return byActivationLayer || withLayer.size() > withColumns.size() ? withLayer : withColumns;
}

// The index is a position among the groups present: if 6004 is the only overlay, index 0 finds it.
// Adding or deleting a group can therefore change what an index means.
bool GroupOf(VDicomDS &ds, uint32_t index, uint32_t *group) {
  const std::vector<uint32_t> groups = OverlayGroups(ds, false);
  if (index >= groups.size())
    return false;
  *group = groups[index];
  return true;
}

bool IsActivationOnly(VDicomDS &ds, uint32_t group) {
  return !Find(ds, group, kRows) || !Find(ds, group, kColumns);
}

bool Write(VDicomDS &ds, uint32_t group, uint16_t element, const void *values, uint32_t count,
           int16_t type) {
  return ds.FindSetValue(nullptr, Tag(group, element), values, count, type) != nullptr;
}

bool WriteText(VDicomDS &ds, uint32_t group, uint16_t element, const char *text, size_t size) {
  // strnlen stops at the field's size, so a field filled to its last byte without a terminator is
  // not read past its end.
  std::string value(text, strnlen(text, size));
  return Write(ds, group, element, value.c_str(), static_cast<uint32_t>(value.size()),
               VTDIC_VALUE_CHAR);
}

// The span of one frame in the bit stream. Positions are kept in 64 bits because rows x columns x
// frame can exceed 32.
struct FrameBits {
  uint64_t firstBit;
  uint64_t bits;
  uint32_t FirstByte() const { return static_cast<uint32_t>(firstBit / 8); }
  // Counts each byte the frame touches, including those shared with its neighbours. Frame 1 of a 3
  // x 5 overlay covers bits 15 to 29: (15 + 15 + 7) / 8 - 15 / 8 = 4 - 1 = 3 bytes, starting at
  // byte 1.
  uint32_t Bytes() const { return static_cast<uint32_t>((firstBit + bits + 7) / 8 - firstBit / 8); }
};

FrameBits BitsOf(const tagOVERLAYATTRIBUTES &attributes, uint32_t frame) {
  // Widening rows before the multiplication makes the whole product 64 bits wide.
  const uint64_t bits = uint64_t{attributes.rows} * attributes.columns;
  return {bits * frame, bits};
}

// Bit 9 is bit 1 of byte 1, counted from the low end. The caller must keep the position inside the
// vector, as no bounds are checked here.
bool StreamBit(const std::vector<uint8_t> &bytes, uint64_t bit) {
  return (bytes[bit / 8] >> (bit % 8)) & 1;
}

// Black, then white: a set bit is an overlay pixel.
constexpr uint8_t kBlackWhite[8] = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0};

} // namespace

// Walks all 16 places rather than OverlayGroups, so remains of groups that do not count as
// overlays are removed as well.
void DeleteAllOverlays(VDicomDS &ds) {
  for (uint32_t i = 0; i < kGroups; ++i)
    for (uint16_t element : kGroupElements)
      ds.DeleteElement(ds.FindFirstElement(nullptr, Tag(kFirstGroup + 2 * i, element), 1));
}

} // namespace vtdic::imaging

using namespace vtdic::imaging;

// Groups with only an activation layer can be counted too, so an index below this count may still
// yield a record that is not full.
uint16_t VDicomDS::GetOverlayCount(unsigned int *count) {
  if (!count)
    return VTDIC_ERR_ARGUMENT;
  *count = static_cast<unsigned int>(OverlayGroups(*this, false).size());
  return VTDIC_OK;
}

// Success alone does not mean a complete record: a group without rows or columns returns VTDIC_OK
// with *full at 0 and only the activation layer filled in. Callers that need the geometry must
// test *full.
uint16_t VDicomDS::GetOverlayAttributes(unsigned int index, tagOVERLAYATTRIBUTES *attributes,
                                        unsigned int size, int *group, unsigned int *full,
                                        unsigned int) {
  if (!attributes || !full)
    return VTDIC_ERR_ARGUMENT;
  if (size != VTDIC_OVERLAY_ATTRIBS_SIZE)
    return VTDIC_ERR_RECORD_SIZE;
  uint32_t found;
  if (!GroupOf(*this, index, &found))
    return VTDIC_ERR_ARGUMENT;
  std::memset(attributes, 0, sizeof *attributes);
  attributes->size = VTDIC_OVERLAY_ATTRIBS_SIZE;
  // The caller gets the distance from 6000, such as 4 for group 6004, and adds kFirstGroup to
  // return to the group number.
  if (group)
    *group = static_cast<int>(found - kFirstGroup);
  *full = 0;
  ReadGroupText(*this, found, kActivationLayer, attributes->activationLayer,
           sizeof attributes->activationLayer);
  if (IsActivationOnly(*this, found))
    return VTDIC_OK;
  // The record is packed: its numbers are read into aligned variables, then stored.
  int32_t origin[2] = {1, 1};
  uint16_t rows = 0, columns = 0, bitsAllocated = 0, bitPosition = 0, frameOrigin = 0;
  int32_t area = 0, frames = 0;
  double mean = 0, deviation = 0;
  // These elements are required. The type is only tested for presence here, and a failure returns
  // with *full still 0.
  if (!Read(*this, found, kRows, &rows, 1, VTDIC_VALUE_SHORT) ||
      !Read(*this, found, kColumns, &columns, 1, VTDIC_VALUE_SHORT) ||
      !Find(*this, found, kType) ||
      !Read(*this, found, kBitsAllocated, &bitsAllocated, 1, VTDIC_VALUE_SHORT) ||
      !Read(*this, found, kBitPosition, &bitPosition, 1, VTDIC_VALUE_SHORT))
    return VTDIC_ERR_OVERLAY_GROUP;
  attributes->rows = rows;
  attributes->columns = columns;
  attributes->bitsAllocated = bitsAllocated;
  attributes->bitPosition = bitPosition;
  ReadGroupText(*this, found, kType, attributes->type, sizeof attributes->type);
  Read(*this, found, kOrigin, origin, 2, VTDIC_VALUE_LONG);
  // The data set counts the origin from 1 and the record from 0. The preset of {1, 1} makes a
  // missing origin come out as 0, 0.
  attributes->originRow = origin[0] - 1;
  attributes->originColumn = origin[1] - 1;
  ReadGroupText(*this, found, kDescription, attributes->description, sizeof attributes->description);
  ReadGroupText(*this, found, kSubtype, attributes->subtype, sizeof attributes->subtype);
  ReadGroupText(*this, found, kLabel, attributes->label, sizeof attributes->label);
  // The region values are optional, so the results are ignored and a missing element leaves the
  // zero set above.
  Read(*this, found, kRoiArea, &area, 1, VTDIC_VALUE_LONG);
  Read(*this, found, kRoiMean, &mean, 1, VTDIC_VALUE_DOUBLE);
  Read(*this, found, kRoiDeviation, &deviation, 1, VTDIC_VALUE_DOUBLE);
  attributes->roiArea = area;
  attributes->roiMean = mean;
  attributes->roiStandardDeviation = deviation;
  // Without overlay data of its own, the overlay is taken to lie in the image samples at
  // bitPosition.
  if (!Find(*this, found, kData))
    attributes->flags |= VTDIC_OVERLAY_EMBEDDED;
  // A missing count, or one below 1, becomes 1, so frame 0 passes the range check in
  // GetOverlayBitmap.
  attributes->numberOfFrames =
      Read(*this, found, kFrames, &frames, 1, VTDIC_VALUE_LONG) && frames >= 1 ? frames : 1;
  Read(*this, found, kFrameOrigin, &frameOrigin, 1, VTDIC_VALUE_SHORT);
  attributes->imageFrameOrigin = frameOrigin;
  *full = 1;
  return VTDIC_OK;
}

uint16_t VDicomDS::GetOverlayActivationLayer(unsigned int index, char *buffer, unsigned int size) {
  if (!buffer || size == 0)
    return VTDIC_ERR_ARGUMENT;
  const std::vector<uint32_t> groups = OverlayGroups(*this, true);
  // A group can be in the list for its columns alone, so the layer itself must still be looked
  // for.
  if (index >= groups.size() || !Find(*this, groups[index], kActivationLayer))
    return VTDIC_ERR_OVERLAY_LAYER;
  ReadGroupText(*this, groups[index], kActivationLayer, buffer, size);
  return VTDIC_OK;
}

// Here the index names the place directly, whether or not the group exists: index 3 writes group
// 6006 even in a data set without overlays. The reading methods would then find that group at
// index 0.
uint16_t VDicomDS::SetOverlayAttributes(unsigned int index, tagOVERLAYATTRIBUTES *attributes,
                                        unsigned int flags) {
  if (!attributes || index >= kGroups)
    return VTDIC_ERR_ARGUMENT;
  if (attributes->size != VTDIC_OVERLAY_ATTRIBS_SIZE)
    return VTDIC_ERR_RECORD_SIZE;
  const uint32_t group = kFirstGroup + 2 * index;
  // With bit 0 of flags set, a group that already has rows and columns is left as it is, and the
  // call still succeeds.
  if ((flags & 1) && Find(*this, group, kRows) && Find(*this, group, kColumns))
    return VTDIC_OK;
  const bool embedded = attributes->flags & VTDIC_OVERLAY_EMBEDDED;
  int32_t bitsAllocated = 1;
  // An embedded overlay shares the image's samples, so it takes the image's bits allocated and
  // keeps its bit position. A plane of its own is written with 1 bit allocated at position 0.
  if (embedded)
    FindGetValue(nullptr, kTagBitsAllocated, &bitsAllocated, 0, 1, VTDIC_VALUE_LONG);
  // Turns the record's origin back to counting from 1: 0, 0 is stored as 1, 1.
  const int32_t origin[2] = {attributes->originRow + 1, attributes->originColumn + 1};
  const int32_t numbers[] = {attributes->rows, attributes->columns, bitsAllocated,
                             embedded ? attributes->bitPosition : 0};
  // The chain stops at the first failed write, and elements written before it stay in the data
  // set.
  bool written = Write(*this, group, kRows, &numbers[0], 1, VTDIC_VALUE_LONG) &&
                 Write(*this, group, kColumns, &numbers[1], 1, VTDIC_VALUE_LONG) &&
                 WriteText(*this, group, kType, attributes->type, sizeof attributes->type) &&
                 Write(*this, group, kOrigin, origin, 2, VTDIC_VALUE_LONG) &&
                 Write(*this, group, kBitsAllocated, &numbers[2], 1, VTDIC_VALUE_LONG) &&
                 Write(*this, group, kBitPosition, &numbers[3], 1, VTDIC_VALUE_LONG);
  const std::pair<uint16_t, const char *> texts[] = {{kDescription, attributes->description},
                                                     {kSubtype, attributes->subtype},
                                                     {kLabel, attributes->label}};
  for (const auto &[element, text] : texts)
    if (written && text[0])
      written = WriteText(*this, group, element, text, VTDIC_LUT_TEXT_SIZE - 1);
  // Aligned copies of the packed record's numbers.
  const int32_t area = attributes->roiArea, frames = attributes->numberOfFrames,
                frameOrigin = attributes->imageFrameOrigin;
  const double mean = attributes->roiMean, deviation = attributes->roiStandardDeviation;
  written = written && Write(*this, group, kRoiArea, &area, 1, VTDIC_VALUE_LONG) &&
            Write(*this, group, kRoiMean, &mean, 1, VTDIC_VALUE_DOUBLE) &&
            Write(*this, group, kRoiDeviation, &deviation, 1, VTDIC_VALUE_DOUBLE);
  // Single-frame overlays get no frame elements from this call; GetOverlayAttributes reads a
  // missing count as 1.
  if (written && frames > 1)
    written = Write(*this, group, kFrames, &frames, 1, VTDIC_VALUE_LONG) &&
              Write(*this, group, kFrameOrigin, &frameOrigin, 1, VTDIC_VALUE_LONG);
  return written ? VTDIC_OK : VTDIC_ERR_WRITE;
}

namespace {

// The attributes of an overlay that has a bit plane of its own (212 otherwise).
uint16_t PlaneAttributes(VDicomDS &ds, uint32_t index, tagOVERLAYATTRIBUTES *attributes,
                         uint32_t *group) {
  unsigned int full = 0;
  int offset = 0;
  // Each failure here, an index out of range included, is reported with the one code for a missing
  // bitmap.
  if (ds.GetOverlayAttributes(index, attributes, VTDIC_OVERLAY_ATTRIBS_SIZE, &offset, &full, 0) !=
          VTDIC_OK ||
      !full || (attributes->flags & VTDIC_OVERLAY_EMBEDDED))
    return VTDIC_ERR_OVERLAY_BITMAP;
  *group = kFirstGroup + static_cast<uint32_t>(offset);
  return VTDIC_OK;
}

} // namespace

uint16_t VDicomDS::GetOverlayBitmap(unsigned int index, struct_VANTRO_Bitmap *bitmap,
                                    unsigned int size, unsigned int) {
  // A call without a frame number means the first frame.
  return GetOverlayBitmap(index, bitmap, size, 0u, 0u);
}

// Allocates the pixels of the caller's bitmap, which the caller must free after success. If a row
// cannot be stored, the bitmap is freed here before the error returns.
uint16_t VDicomDS::GetOverlayBitmap(unsigned int index, struct_VANTRO_Bitmap *bitmap,
                                    unsigned int size, uint32_t frame, unsigned int) {
  if (!bitmap)
    return VTDIC_ERR_NULL_RECORD;
  if (size != VTR_BITMAP_RECORD_SIZE)
    return VTDIC_ERR_RECORD_SIZE;
  tagOVERLAYATTRIBUTES attributes;
  uint32_t group;
  if (uint16_t result = PlaneAttributes(*this, index, &attributes, &group))
    return result;
  if (frame >= static_cast<uint32_t>(attributes.numberOfFrames))
    return VTDIC_ERR_ARGUMENT;
  _DICOMELEMENT *data = FindFirstElement(nullptr, Tag(group, kData), 0);
  if (!data)
    return VTDIC_ERR_OVERLAY_BITMAP;
  const FrameBits bits = BitsOf(attributes, frame);
  std::vector<uint8_t> stream(bits.Bytes());
  // The sum is made in 64 bits so that it cannot wrap. The frame must lie wholly inside the
  // element; a truncated one is refused rather than padded.
  if (uint64_t{bits.FirstByte()} + stream.size() > data->length ||
      !GetBinaryValue(data, stream.data(), bits.FirstByte(), static_cast<uint32_t>(stream.size())))
    return VTDIC_ERR_READ;
  if (VtrBitmapAllocate(bitmap, attributes.columns, attributes.rows, 1, VTR_ORDER_RGB, kBlackWhite,
                        2, VTR_VIEW_TOP_DOWN) != VTR_OK)
    return VTDIC_ERR_MEMORY;
  std::vector<uint8_t> row(bitmap->bytesPerLine);
  // A frame need not begin on a byte. With 15 bits per frame, frame 1 starts at bit 15, so the
  // first 7 bits of the bytes read belong to frame 0.
  const uint64_t skip = bits.firstBit % 8;
  for (uint32_t y = 0; y < attributes.rows; ++y) {
    // The row is reused, and the loop below only sets bits, so it must be cleared or pixels of the
    // previous row would remain.
    std::fill(row.begin(), row.end(), 0);
    // The stream counts bits from the low end of a byte, the bitmap from the high end. Column 10
    // goes to byte 1 of the row with mask 0x80 >> 2 = 0x20. Rows follow each other in the stream
    // without padding, hence y x columns + x.
    for (uint32_t x = 0; x < attributes.columns; ++x)
      if (StreamBit(stream, skip + uint64_t{y} * attributes.columns + x))
        row[x / 8] = static_cast<uint8_t>(row[x / 8] | 0x80 >> (x % 8));
    if (VtrPutRow(bitmap, row.data(), static_cast<int32_t>(y), bitmap->bytesPerLine) < 0) {
      VtrBitmapFree(bitmap);
      return VTDIC_ERR_MEMORY;
    }
  }
  return VTDIC_OK;
}

uint16_t VDicomDS::GetOverlayBitmapList(unsigned int index, void *list, uint32_t firstFrame,
                                        uint32_t count, unsigned int) {
  if (!list)
    return VTDIC_ERR_ARGUMENT;
  // Comparing the distance rather than an end value avoids computing firstFrame + count, which
  // could wrap. A count of 0 appends nothing and succeeds.
  for (uint32_t frame = firstFrame; frame - firstFrame < count; ++frame) {
    struct_VANTRO_Bitmap bitmap;
    VtrBitmapInit(&bitmap);
    const uint16_t result = GetOverlayBitmap(index, &bitmap, VTR_BITMAP_RECORD_SIZE, frame, 0);
    const bool appended =
        !result && VtrListAppend(static_cast<VtrBitmapList *>(list), &bitmap) == VTR_OK;
    // Freed before either result is tested, so no return path leaves it allocated. Frames appended
    // before a failure stay in the list.
    VtrBitmapFree(&bitmap);
    if (result)
      return result;
    if (!appended)
      return VTDIC_ERR_MEMORY;
  }
  return VTDIC_OK;
}

uint16_t VDicomDS::SetOverlayBitmap(unsigned int index, struct_VANTRO_Bitmap *bitmap,
                                    unsigned int) {
  return SetOverlayBitmap(index, bitmap, 0u, 0u);
}

uint16_t VDicomDS::SetOverlayBitmap(unsigned int index, struct_VANTRO_Bitmap *bitmap,
                                    uint32_t frame, unsigned int) {
  tagOVERLAYATTRIBUTES attributes;
  unsigned int full = 0;
  int offset = 0;
  // The overlay must already have full attributes, since they fix the frame's size and its place
  // in the stream.
  if (GetOverlayAttributes(index, &attributes, VTDIC_OVERLAY_ATTRIBS_SIZE, &offset, &full, 0) !=
          VTDIC_OK || !full)
    return VTDIC_ERR_ARGUMENT;
  if (!bitmap || bitmap->size != VTR_BITMAP_RECORD_SIZE || !bitmap->pixels ||
      bitmap->bitsPerPixel != 1 || bitmap->width != attributes.columns ||
      bitmap->height != attributes.rows)
    return VTDIC_ERR_ARGUMENT;
  const uint32_t group = kFirstGroup + static_cast<uint32_t>(offset);
  _DICOMELEMENT *data = FindFirstElement(nullptr, Tag(group, kData), 1);
  // The data element is created empty on first use. From then on GetOverlayAttributes no longer
  // reports the overlay as embedded, because that flag rests on the element being absent.
  if (!data && !(data = InsertElement(nullptr, 0, Tag(group, kData), kVrOW, 0, 0)))
    return VTDIC_ERR_WRITE;
  // A palette of white, then black, shows set bits as background: they are inverted first.
  uint8_t quads[8] = {};
  // Palette entries take four bytes each, and the fourth is not compared. Just pure white followed
  // by pure black counts as inverted.
  const bool inverted = bitmap->colorsUsed >= 2 &&
                        VtrGetPaletteEntries(bitmap, 0, 2, quads) == VTR_OK && quads[0] == 0xFF &&
                        quads[1] == 0xFF && quads[2] == 0xFF && quads[4] == 0 && quads[5] == 0 &&
                        quads[6] == 0;
  const FrameBits bits = BitsOf(attributes, frame);
  // The bytes the frame shares with its neighbours keep their other bits.
  std::vector<uint8_t> stream(bits.Bytes(), 0);
  // A frame that starts beyond the present data has nothing to keep, so its bytes begin as zeros.
  if (bits.FirstByte() < data->length)
    GetBinaryValue(data, stream.data(), bits.FirstByte(), static_cast<uint32_t>(stream.size()));
  const uint64_t skip = bits.firstBit % 8;
  std::vector<uint8_t> row(bitmap->bytesPerLine);
  for (uint32_t y = 0; y < attributes.rows; ++y) {
    // The stream runs from the top row down. For a bottom-up bitmap 100 rows high, y = 0 takes row
    // 99 and y = 99 takes row 0.
    const int32_t source = bitmap->viewPerspective == VTR_VIEW_TOP_DOWN
                               ? static_cast<int32_t>(y)
                               : bitmap->height - 1 - static_cast<int32_t>(y);
    if (VtrGetRow(bitmap, row.data(), source, bitmap->bytesPerLine) !=
        static_cast<int>(bitmap->bytesPerLine))
      return VTDIC_ERR_FRAME;
    for (uint32_t x = 0; x < attributes.columns; ++x) {
      // Comparing with inverted flips the bit when the palette is reversed: a 0 in the bitmap then
      // becomes a set overlay bit.
      const bool set = ((row[x / 8] >> (7 - x % 8)) & 1) != inverted;
      const uint64_t bit = skip + uint64_t{y} * attributes.columns + x;
      // Clearing is as necessary as setting, because the buffer may hold an earlier version of
      // this frame. Bits before skip and after the last pixel are not addressed and go back
      // unchanged.
      if (set)
        stream[bit / 8] = static_cast<uint8_t>(stream[bit / 8] | 1 << (bit % 8));
      else
        stream[bit / 8] = static_cast<uint8_t>(stream[bit / 8] & ~(1 << (bit % 8)));
    }
  }
  return VDicomDSInternals::SetFileBinaryValue(*this, data, stream.data(), bits.FirstByte(),
                                               static_cast<uint32_t>(stream.size()))
             ? VTDIC_OK
             : VTDIC_ERR_WRITE;
}

uint16_t VDicomDS::SetOverlayBitmapList(unsigned int index, void *list, unsigned int) {
  uint32_t count = 0;
  if (!list || VtrListCount(static_cast<VtrBitmapList *>(list), &count) != VTR_OK)
    return VTDIC_ERR_ARGUMENT;
  // The position in the list becomes the frame number, starting at 0. The first failure ends the
  // loop, with the frames before it already stored.
  for (uint32_t frame = 0; frame < count; ++frame) {
    struct_VANTRO_Bitmap bitmap;
    VtrBitmapInit(&bitmap);
    if (VtrListGetItem(static_cast<VtrBitmapList *>(list), frame, &bitmap) != VTR_OK)
      return VTDIC_ERR_FRAME;
    const uint16_t result = SetOverlayBitmap(index, &bitmap, frame, 0);
    VtrBitmapFree(&bitmap);
    if (result)
      return result;
  }
  return VTDIC_OK;
}

// Takes the same index as the getters, so deleting shifts the later overlays down: after deleting
// index 0 of two, the other becomes index 0. An index without a group counts as success.
uint16_t VDicomDS::DeleteOverlay(unsigned int index, unsigned int) {
  uint32_t group;
  if (!GroupOf(*this, index, &group))
    return VTDIC_OK;
  for (uint16_t element : kGroupElements)
    DeleteElement(FindFirstElement(nullptr, Tag(group, element), 1));
  return VTDIC_OK;
}

namespace vtdic::imaging {

uint16_t LoadOverlaysIntoBitmap(VDicomDS &ds, struct_VANTRO_Bitmap *bitmap, uint32_t size) {
  if (!bitmap)
    return VTDIC_ERR_NULL_RECORD;
  if (size != VTR_BITMAP_RECORD_SIZE)
    return VTDIC_ERR_RECORD_SIZE;
  unsigned int count = 0;
  ds.GetOverlayCount(&count);
  // Planes are numbered apart from overlays because some overlays are skipped. If overlay 1 of 0
  // to 2 has no full attributes, overlay 2 becomes plane 1 and the planes stay without gaps.
  uint32_t plane = 0;
  for (unsigned int index = 0; index < count; ++index) {
    tagOVERLAYATTRIBUTES attributes;
    unsigned int full = 0;
    if (ds.GetOverlayAttributes(index, &attributes, VTDIC_OVERLAY_ATTRIBS_SIZE, nullptr, &full,
                                0) != VTDIC_OK ||
        !full)
      continue;
    attributes.color = kWhite;
    attributes.flags |= 0x3;
    bool ok = VtrSetOverlayAttributes(bitmap, plane, &attributes) == VTR_OK;
    // The attributes above carry the bit position in the samples, so they must be set before the
    // move. Afterwards the plane holds its own bits, and the attributes are set again without the
    // flag and with position 0.
    if (ok && (attributes.flags & VTDIC_OVERLAY_EMBEDDED)) {
      ok = VtrMoveOverlayBits(bitmap, plane, VTR_OVERLAY_IMAGE_TO_PLANE) == VTR_OK;
      attributes.flags &= ~uint32_t{VTDIC_OVERLAY_EMBEDDED};
      attributes.bitPosition = 0;
      ok = ok && VtrSetOverlayAttributes(bitmap, plane, &attributes) == VTR_OK;
    } else if (ok) {
      struct_VANTRO_Bitmap image;
      VtrBitmapInit(&image);
      // Only the first frame of a multi-frame overlay reaches the kernel plane.
      ok = ds.GetOverlayBitmap(index, &image, VTR_BITMAP_RECORD_SIZE, 0) == VTDIC_OK &&
           VtrSetOverlayImage(bitmap, plane, &image) == VTR_OK;
      VtrBitmapFree(&image);
    }
    if (!ok)
      return VTDIC_ERR_MEMORY;
    ++plane;
  }
  return VTDIC_OK;
}

uint16_t SaveOverlaysFromBitmap(VDicomDS &ds, struct_VANTRO_Bitmap *bitmap) {
  if (!bitmap)
    return VTDIC_ERR_NULL_RECORD;
  uint32_t planes = 0;
  // A bitmap without planes leaves the data set's overlays alone; they are deleted only when there
  // is something to replace them.
  if (VtrGetOverlayCount(bitmap, &planes) != VTR_OK || planes == 0)
    return VTDIC_OK;
  // Emptying the groups first makes the two meanings of an index agree: plane n is written to the
  // n-th place, with the places before it already filled, so SetOverlayBitmap finds the same
  // group. A plane numbered 16 or higher is refused by SetOverlayAttributes.
  DeleteAllOverlays(ds);
  for (uint32_t plane = 0; plane < planes; ++plane) {
    tagOVERLAYATTRIBUTES attributes{};
    attributes.size = VTDIC_OVERLAY_ATTRIBS_SIZE;
    if (VtrGetOverlayAttributes(bitmap, plane, &attributes) != VTR_OK)
      return VTDIC_ERR_ARGUMENT;
    // A plane holds one image, so the frame count is fixed at 1 whatever the kernel returned.
    attributes.numberOfFrames = 1;
    if (uint16_t result = ds.SetOverlayAttributes(plane, &attributes, 0))
      return result;
    if (attributes.flags & VTDIC_OVERLAY_EMBEDDED &&
        VtrMoveOverlayBits(bitmap, plane, VTR_OVERLAY_IMAGE_TO_PLANE) != VTR_OK)
      return VTDIC_ERR_ARGUMENT;
    struct_VANTRO_Bitmap image;
    VtrBitmapInit(&image);
    uint16_t result = VtrGetOverlayImage(bitmap, plane, &image) == VTR_OK ? VTDIC_OK
                                                                          : VTDIC_ERR_ARGUMENT;
    // An embedded overlay gets no data element, and that absence is what marks it as embedded when
    // it is read back.
    if (!result && !(attributes.flags & VTDIC_OVERLAY_EMBEDDED))
      result = ds.SetOverlayBitmap(plane, &image, 0);
    VtrBitmapFree(&image);
    if (result)
      return result;
  }
  return VTDIC_OK;
}

} // namespace vtdic::imaging
