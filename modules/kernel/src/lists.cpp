// Bitmap lists: a growing array of bitmap records, each a deep copy owned by the list.
#include "bitmap_build.h"

// Slots below count hold initialised records whose content the list owns; slots from count up to
// capacity are spare memory. The array may move when it grows, so a pointer to an item must not be
// kept across an append.
struct VtrBitmapList {
  vtr::Bitmap *items;
  uint32_t count;
  uint32_t capacity;
};

namespace vtr {
namespace {

// Makes room for one more record without changing count. Capacity runs 0, 8, 16, 32 and so on, and
// the test against half of UINT32_MAX keeps the doubling from wrapping.
bool Grow(VtrBitmapList *list) {
  if (list->count < list->capacity)
    return true;
  if (list->capacity > UINT32_MAX / 2)
    return false;
  const uint32_t capacity = list->capacity == 0 ? 8 : list->capacity * 2;
  auto *items = static_cast<Bitmap *>(
      VtrRealloc1(list->items, static_cast<size_t>(capacity) * sizeof(Bitmap)));
  // The old array is still valid when reallocation fails, so the list is updated only after this
  // test.
  if (items == nullptr)
    return false;
  list->items = items;
  list->capacity = capacity;
  return true;
}

} // namespace
} // namespace vtr

using namespace vtr;

extern "C" {

VtrBitmapList *VtrListCreate(void) {
  // Zeroed memory is already a valid empty list: the first Grow reallocates a null block, which
  // acts as a plain allocation.
  return static_cast<VtrBitmapList *>(VtrAlloc1(1, sizeof(VtrBitmapList)));
}

void VtrListDestroy(VtrBitmapList *list) {
  if (list == nullptr)
    return;
  for (uint32_t i = 0; i < list->count; ++i)
    ReleaseContent(&list->items[i]);
  VtrFree1(list->items);
  VtrFree1(list);
}

int VtrListAppend(VtrBitmapList *list, const struct_VANTRO_Bitmap *bitmap) {
  if (list == nullptr)
    return VTR_ERROR_ARGUMENT;
  int result = CheckRecord(bitmap);
  if (result != VTR_OK)
    return result;
  if (!Grow(list))
    return VTR_ERROR_MEMORY;
  Bitmap *item = &list->items[list->count];
  // Memory from a reallocation is not cleared, so the slot must become a valid record before it
  // can be a copy target.
  VtrBitmapInit(item);
  result = VtrBitmapCopy(item, bitmap);
  // A failed copy leaves count alone, so the slot stays spare and the next append initialises it
  // again.
  if (result == VTR_OK)
    ++list->count;
  return result;
}

int VtrListCount(const VtrBitmapList *list, uint32_t *count) {
  if (list == nullptr || count == nullptr)
    return VTR_ERROR_ARGUMENT;
  *count = list->count;
  return VTR_OK;
}

int VtrListGetItem(const VtrBitmapList *list, uint32_t index, struct_VANTRO_Bitmap *bitmap) {
  if (list == nullptr)
    return VTR_ERROR_ARGUMENT;
  if (index >= list->count)
    return VTR_ERROR_RANGE;
  // The caller receives a copy and must pass an initialised record; the list keeps its own item.
  return VtrBitmapCopy(bitmap, &list->items[index]);
}

int VtrListReplaceItem(VtrBitmapList *list, uint32_t index, const struct_VANTRO_Bitmap *bitmap) {
  if (list == nullptr)
    return VTR_ERROR_ARGUMENT;
  if (index >= list->count)
    return VTR_ERROR_RANGE;
  return VtrBitmapCopy(&list->items[index], bitmap);
}
}
