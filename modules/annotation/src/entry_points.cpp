// The entry points of libVTRAN14N.so over the object model and the file format.
#include <cstdlib>
#include <cstring>
#include <new>

#include <vtmodules/annotation.h>

#include "ann_object.h"
#include "page_format.h"

// Exposes annotation objects through C functions that check their arguments, call the object rules
// or the page format, and return a status code. Objects start out belonging to the caller;
// V_AnnDefine hands one to a container, and from then on only the container frees it. Saving
// serialises a container into one page of a file image held in a C-heap block, loading rebuilds a
// container from one such page, and page deletion edits the image in place. Bodies that may
// allocate run inside Guarded.
#define VTANN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using vtann::PageSpan;

bool IsContainer(const VtAnnObject *object) {
  return object && object->type == VTANN_TYPE_CONTAINER;
}

// A container's page appended to or replacing one of the file in the block.
int32_t MergePage(const VtAnnObject &container, const uint8_t *file, uint32_t size, uint32_t page,
                  std::vector<uint8_t> *merged) {
  std::vector<PageSpan> spans;
  if (!vtann::ReadPageSpans(file, size, &spans))
    return VTANN_FAILED_CORRUPT;
  // An index equal to the page count is accepted and appends. With two pages, 0 and 1 replace, 2
  // appends and 3 fails.
  if (page != VTANN_PAGE_APPEND && page > spans.size())
    return VTANN_FAILED_PAGE;
  std::vector<std::vector<uint8_t>> pages;
  // The existing pages are carried over as raw bytes, length prefix included, without parsing
  // their objects.
  for (const PageSpan &span : spans)
    pages.emplace_back(file + span.offset, file + span.offset + span.length);
  std::vector<uint8_t> written;
  if (!vtann::WritePage(container, &written))
    return VTANN_FAILED_MEMORY;
  if (page == VTANN_PAGE_APPEND || page == pages.size())
    pages.push_back(std::move(written));
  else
    pages[page] = std::move(written);
  return vtann::WriteFile(pages, merged) ? VTANN_SUCCESS : VTANN_FAILED_MEMORY;
}

// Replaces the C-heap block with bytes.
int32_t StoreBlock(const std::vector<uint8_t> &bytes, uint8_t **block, uint32_t *size) {
  // The block must be null or come from the C heap, since realloc may move or free it. The result
  // goes into a separate pointer because a failed realloc leaves the old block valid, and the
  // caller then still has its block and size unchanged. The new size is never zero, as a file has
  // at least its header.
  auto *data = static_cast<uint8_t *>(std::realloc(*block, bytes.size()));
  if (!data)
    return VTANN_FAILED_MEMORY;
  std::memcpy(data, bytes.data(), bytes.size());
  *block = data;
  *size = static_cast<uint32_t>(bytes.size());
  return VTANN_SUCCESS;
}

// Turns exhausted memory into a status code, so that std::bad_alloc does not cross the C
// interface.
template <class Body> int32_t Guarded(Body body) {
  try {
    return body();
  } catch (const std::bad_alloc &) {
    return VTANN_FAILED_MEMORY;
  }
}

} // namespace

VTANN_EXPORT int32_t V_AnnLoadMemory(const uint8_t *data, uint32_t size, VtAnnObject **container,
                                     const _LOADFILEOPTION *options) {
  if (!data || !container || (options && options->size != VTANN_LOADFILEOPTION_SIZE))
    return VTANN_FAILED_ARGUMENT;
  return Guarded([&] {
    std::vector<PageSpan> spans;
    if (!vtann::ReadPageSpans(data, size, &spans))
      return VTANN_FAILED_CORRUPT;
    // Without options the first page is loaded. Empty input has no pages, so it ends in
    // VTANN_FAILED_PAGE rather than in VTANN_FAILED_CORRUPT.
    uint32_t page = options ? options->page : 0;
    if (page >= spans.size())
      return VTANN_FAILED_PAGE;
    std::unique_ptr<VtAnnObject> loaded;
    int32_t result = vtann::ReadPage(data, spans[page], &loaded);
    // The caller's pointer is written only on success, and the caller then owns the container and
    // the objects in it.
    if (result == VTANN_SUCCESS)
      *container = loaded.release();
    return result;
  });
}

VTANN_EXPORT int32_t V_AnnSaveMemory(VtAnnObject *container, uint32_t format, uint32_t reserved,
                                     uint8_t **block, uint32_t *size,
                                     const _SAVEFILEOPTION *options) {
  if (!IsContainer(container) || reserved != 0 || !block || !size ||
      (options && options->size != VTANN_SAVEFILEOPTION_SIZE))
    return VTANN_FAILED_ARGUMENT;
  if (format != VTANN_FORMAT_NATIVE)
    return VTANN_FAILED_FORMAT;
  return Guarded([&] {
    std::vector<uint8_t> file;
    // With options the page is merged into the file already in the block; a null block counts as
    // an empty file, and *size is then not read. Without options the old content is ignored and a
    // one-page file takes its place. The new file is built completely in its own vector before
    // StoreBlock touches the block it may have been read from.
    int32_t result = options ? MergePage(*container, *block, *block ? *size : 0, options->page,
                                         &file)
                             : MergePage(*container, nullptr, 0, VTANN_PAGE_APPEND, &file);
    return result == VTANN_SUCCESS ? StoreBlock(file, block, size) : result;
  });
}

VTANN_EXPORT int32_t V_AnnDeletePageMemory(uint8_t *data, uint32_t *size, uint32_t page) {
  if (!data || !size)
    return VTANN_FAILED_ARGUMENT;
  return Guarded([&] {
    std::vector<PageSpan> spans;
    if (!vtann::ReadPageSpans(data, *size, &spans))
      return VTANN_FAILED_CORRUPT;
    if (page >= spans.size())
      return VTANN_FAILED_PAGE;
    const PageSpan gone = spans[page];
    uint32_t end = gone.offset + gone.length;
    // The later pages slide down over the deleted one; the ranges can overlap, hence memmove. With
    // three pages of 100 bytes from offset 12, deleting page 1 moves bytes 212 to 311 down to 112
    // and the size drops from 312 to 212.
    std::memmove(data + gone.offset, data + end, *size - end);
    uint32_t count = static_cast<uint32_t>(spans.size() - 1);
    // The page count is the little-endian word at offset 8, after the magic, version and reserved
    // fields. Deleting the last remaining page leaves a bare header with a count of 0, which still
    // reads as a file.
    for (int i = 0; i < 4; ++i)
      data[8 + i] = static_cast<uint8_t>(count >> (8 * i));
    *size -= gone.length;
    return VTANN_SUCCESS;
  });
}

VTANN_EXPORT int32_t V_AnnGetPoints(VtAnnObject *object, _ANNPOINT *points, uint32_t capacity) {
  if (!object || !points)
    return VTANN_FAILED_ARGUMENT;
  return Guarded([&] {
    std::vector<_ANNPOINT> visible = vtann::VisiblePoints(*object);
    // A buffer that is too small gets nothing, not a partial list; V_AnnGetPointCount gives the
    // capacity needed.
    if (visible.size() > capacity)
      return VTANN_FAILED_ARGUMENT;
    std::copy(visible.begin(), visible.end(), points);
    return VTANN_SUCCESS;
  });
}

// Has to agree with VisiblePoints: a callout counts its four box corners plus the tip if it has
// one. The other rectangle types count 0.
VTANN_EXPORT int32_t V_AnnGetPointCount(VtAnnObject *object, uint32_t *count) {
  if (!object || !count)
    return VTANN_FAILED_ARGUMENT;
  *count = object->type == VTANN_TYPE_CALLOUT ? 4 + static_cast<uint32_t>(object->points.size())
                                              : static_cast<uint32_t>(object->points.size());
  return VTANN_SUCCESS;
}

VTANN_EXPORT int32_t V_AnnGetFillMode(VtAnnObject *object, uint32_t *mode) {
  if (!object || !mode)
    return VTANN_FAILED_ARGUMENT;
  *mode = object->fillMode;
  return VTANN_SUCCESS;
}

// The length leaves out the terminating null, so V_AnnGetText needs a capacity of at least one
// more: 4 for "abc".
VTANN_EXPORT int32_t V_AnnGetTextLen(VtAnnObject *object, uint32_t *length) {
  if (!object || !length || !vtann::HasText(object->type))
    return VTANN_FAILED_ARGUMENT;
  *length = static_cast<uint32_t>(object->text.size());
  return VTANN_SUCCESS;
}

VTANN_EXPORT int32_t V_AnnGetText(VtAnnObject *object, char *buffer, uint32_t capacity) {
  if (!object || !buffer || !vtann::HasText(object->type) || object->text.size() >= capacity)
    return VTANN_FAILED_ARGUMENT;
  std::memcpy(buffer, object->text.c_str(), object->text.size() + 1);
  return VTANN_SUCCESS;
}

VTANN_EXPORT int32_t V_AnnGetRect(VtAnnObject *object, _ANNRECT *rect) {
  if (!object || !rect || object->type == VTANN_TYPE_CONTAINER)
    return VTANN_FAILED_ARGUMENT;
  *rect = vtann::BoundingRect(*object);
  return VTANN_SUCCESS;
}

VTANN_EXPORT int32_t V_AnnGetType(VtAnnObject *object, uint32_t *type) {
  if (!object || !type)
    return VTANN_FAILED_ARGUMENT;
  *type = object->type;
  return VTANN_SUCCESS;
}

VTANN_EXPORT int32_t V_AnnCreate(uint32_t type, VtAnnObject **object) {
  if (!object || !vtann::IsKnownType(type))
    return VTANN_FAILED_ARGUMENT;
  // The nothrow form makes the null test meaningful and lets this function do without Guarded.
  auto *created = new (std::nothrow) VtAnnObject;
  if (!created)
    return VTANN_FAILED_MEMORY;
  created->type = type;
  *object = created;
  return VTANN_SUCCESS;
}

VTANN_EXPORT int32_t V_AnnSetPoints(VtAnnObject *object, const _ANNPOINT *points, uint32_t count) {
  if (!object)
    return VTANN_FAILED_ARGUMENT;
  return Guarded([&] {
    return vtann::StorePoints(*object, points, count) ? VTANN_SUCCESS : VTANN_FAILED_ARGUMENT;
  });
}

// Containers do not nest, and the owned flag keeps an object out of a second container, which
// would delete it twice.
VTANN_EXPORT int32_t V_AnnDefine(VtAnnObject *container, VtAnnObject *object) {
  if (!IsContainer(container) || !object || IsContainer(object) || object->owned)
    return VTANN_FAILED_ARGUMENT;
  return Guarded([&] {
    // The flag is set only after the insertion: if growing the vector runs out of memory, the
    // object stays unowned and the caller must still destroy it.
    container->children.emplace_back(object);
    object->owned = true;
    return VTANN_SUCCESS;
  });
}

// On a callout this moves the box only; the tip stays where it was.
VTANN_EXPORT int32_t V_AnnSetRect(VtAnnObject *object, const _ANNRECT *rect) {
  if (!object || !rect || !vtann::HasRectangle(object->type))
    return VTANN_FAILED_ARGUMENT;
  object->rect = *rect;
  return VTANN_SUCCESS;
}

VTANN_EXPORT int32_t V_AnnSetFillMode(VtAnnObject *object, uint32_t mode) {
  if (!object || !vtann::IsFillMode(mode) || object->type == VTANN_TYPE_CONTAINER)
    return VTANN_FAILED_ARGUMENT;
  object->fillMode = mode;
  return VTANN_SUCCESS;
}

VTANN_EXPORT int32_t V_AnnSetText(VtAnnObject *object, const char *text) {
  if (!object || !text || !vtann::HasText(object->type))
    return VTANN_FAILED_ARGUMENT;
  return Guarded([&] {
    object->text = text;
    return VTANN_SUCCESS;
  });
}

// An owned object is refused because its container's unique_ptr would delete it again. Destroying
// a container destroys its children too, so pointers obtained from V_AnnGetObject die with it.
VTANN_EXPORT int32_t V_AnnDestroy(VtAnnObject *object) {
  if (!object || object->owned)
    return VTANN_FAILED_ARGUMENT;
  delete object;
  return VTANN_SUCCESS;
}

VTANN_EXPORT int32_t V_AnnGetObjectCount(VtAnnObject *container, uint32_t *count) {
  if (!IsContainer(container) || !count)
    return VTANN_FAILED_ARGUMENT;
  *count = static_cast<uint32_t>(container->children.size());
  return VTANN_SUCCESS;
}

// The pointer handed out is borrowed: the container keeps the object, and V_AnnDestroy refuses it.
VTANN_EXPORT int32_t V_AnnGetObject(VtAnnObject *container, uint32_t index,
                                    VtAnnObject **object) {
  if (!IsContainer(container) || !object || index >= container->children.size())
    return VTANN_FAILED_ARGUMENT;
  *object = container->children[index].get();
  return VTANN_SUCCESS;
}
