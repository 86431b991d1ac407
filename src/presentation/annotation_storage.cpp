// Annotation files of the module kept in private elements: up to 256 pages under one private
// creator at the root level.
#include <vtdic/dataset.h>

#include <cstring>

#include "platform/memory_block.h"
#include "presentation/annotation_link.h"
#include "presentation/element_access.h"

using namespace vtdic::presentation;
using vtdic::platform::MemoryBlock;

namespace {

constexpr char kCreatorText[] = "VANTRO_ANNOTATION_0013";
// The terminating null is left out. The text has 22 characters, an even length as DICOM requires,
// so the stored value needs no padding and its length can be compared exactly.
constexpr uint32_t kCreatorTextLength = sizeof kCreatorText - 1;
constexpr uint16_t kVrLO = 0x4C4F;
constexpr uint16_t kVrUN = 0x554E;
// The page number fills the low byte of the element number, which leaves room for pages 0 to 255.
constexpr int kPageCount = 256;
constexpr uint16_t kFirstCreatorGroup = 0x0051;
constexpr uint16_t kFirstCreatorElement = 0x0010;
constexpr uint16_t kLastCreatorElement = 0x00FF;

uint16_t GroupOf(uint32_t tag) { return static_cast<uint16_t>(tag >> 16); }
uint16_t ElementOf(uint32_t tag) { return static_cast<uint16_t>(tag & 0xFFFF); }

// Odd groups above the command and file meta groups: 0001, 0003, 0005, 0007 and FFFF are
// not private.
bool IsPrivateGroup(uint16_t group) { return group % 2 == 1 && group > 0x0008 && group != 0xFFFF; }
bool IsCreatorElement(uint16_t element) {
  return element >= kFirstCreatorElement && element <= kLastCreatorElement;
}

// A creator at (0051,0010) reserves elements 1000 to 10FF of its group, so page 3 is (0051,1003).
// The page must lie in 0 to 255: a larger one would change the bits that hold the creator's
// number. The public methods check this before calling.
uint32_t PageTag(uint32_t creatorTag, int page) {
  return uint32_t{GroupOf(creatorTag)} << 16 | uint32_t{ElementOf(creatorTag)} << 8 |
         static_cast<uint32_t>(page);
}

// A creator hint: 0, a private group alone, or a private group with a creator element.
bool ValidHint(uint32_t hint) {
  if (hint == 0)
    return true;
  // 0x00530000 and 0x00530011 pass. 0x00520010 fails for its even group, and 0x00531000 because
  // 1000 is a page element, not a creator.
  uint16_t element = ElementOf(hint);
  return IsPrivateGroup(GroupOf(hint)) && (element == 0 || IsCreatorElement(element));
}

// The whole value in a C-heap block the module may take; false when it cannot be read.
bool ReadBlock(VDicomDS &ds, _DICOMELEMENT *element, MemoryBlock *block) {
  *block = vtdic::platform::AllocateMemoryBlock(element->length);
  // A null block is an error only when there are bytes to hold; an empty element succeeds without
  // being read.
  if (element->length && !block->data)
    return false;
  return element->length == 0 || ds.GetBinaryValue(element, block->data, element->length);
}

// Frees whatever the block holds when the scope ends. The module gets the address of the data
// pointer and may replace it, so the release has to look at the block then, not at the pointer
// first allocated.
struct BlockOwner {
  MemoryBlock block;
  ~BlockOwner() { vtdic::platform::FreeMemoryBlock(block); }
};

} // namespace

// Only elements at the root level qualify. The length is compared before the value is read, so the
// fixed buffer is filled exactly and needs no terminator for the byte comparison.
unsigned int VDicomDS::IsAnnPrivateCreatorElement(_DICOMELEMENT *element) {
  if (!element || IsForeign(element) || GetParentElement(element) ||
      !IsPrivateGroup(GroupOf(element->tag)) || !IsCreatorElement(ElementOf(element->tag)) ||
      element->length != kCreatorTextLength)
    return 0;
  char value[kCreatorTextLength];
  return GetBinaryValue(element, value, kCreatorTextLength) &&
                 std::memcmp(value, kCreatorText, kCreatorTextLength) == 0
             ? 1
             : 0;
}

// The argument is ignored: the search is for kCreatorText alone. The first match is used, so
// saving, loading, counting and deleting all work under the same creator.
_DICOMELEMENT *VDicomDS::FindAnnPrivateCreatorElement(const char *) {
  for (_DICOMELEMENT *element = GetFirstElement(nullptr, 1, 1); element;
       element = GetNextElement(element, 1, 1))
    if (IsAnnPrivateCreatorElement(element))
      return element;
  return nullptr;
}

// Gives the caller a copy of the element record, not the element in the data set; AnnSave finds
// the real one again by its tag. A hint with a group limits the search to that group.
unsigned int VDicomDS::CreatePrivateCreatorElement(_DICOMELEMENT *out, uint32_t hint) {
  if (!out || !ValidHint(hint))
    return 0;
  uint16_t firstGroup = hint ? GroupOf(hint) : kFirstCreatorGroup;
  uint16_t lastGroup = hint ? firstGroup : 0x00FF;
  uint16_t element = ElementOf(hint) ? ElementOf(hint) : kFirstCreatorElement;
  // Only the group moves, by 2 to stay odd: 0051, 0053 and so on to 00FF, with the same element
  // number each time. With a hint the loop runs once, so a tag already in use there means failure.
  for (uint32_t group = firstGroup; group <= lastGroup; group += 2) {
    uint32_t tag = group << 16 | element;
    if (RootElement(*this, tag))
      continue;
    _DICOMELEMENT *creator = InsertElement(nullptr, 0, tag, kVrLO, 0, 0);
    if (!creator)
      continue;
    // A creator without its text would not be recognized later and would only occupy the tag, so
    // it is deleted again.
    if (!Write(*this, creator, kCreatorText)) {
      DeleteElement(creator);
      return 0;
    }
    *out = *creator;
    return 1;
  }
  return 0;
}

// The creator tag goes both ways: on entry a hint, or 0 for no preference; on success the tag in
// use. It is left alone on failure.
uint16_t VDicomDS::AnnSave(VtAnnObject *container, unsigned int format, unsigned int reserved,
                           const _SAVEFILEOPTION *options, int page, uint32_t *creatorTag) {
  const tagANNMODULE &module = AnnotationModule(*this);
  if (!module.saveMemory)
    return VTDIC_ERR_ANN_MODULE;
  const uint32_t wanted = creatorTag ? *creatorTag : 0;
  if (!container || page < 0 || page >= kPageCount || !ValidHint(wanted))
    return VTDIC_ERR_ARGUMENT;
  InsertionGuard guard(*this);
  _DICOMELEMENT *creator = FindAnnPrivateCreatorElement(nullptr);
  // An existing creator is not moved to suit the hint. With one at (0051,0010), the hint
  // 0x00510000 is accepted because it names only the group, while 0x00530000 is refused.
  if (creator && wanted &&
      (GroupOf(wanted) != GroupOf(creator->tag) ||
       (ElementOf(wanted) && ElementOf(wanted) != ElementOf(creator->tag))))
    return VTDIC_ERR_ANN_CREATOR;
  if (!creator) {
    _DICOMELEMENT made;
    if (!CreatePrivateCreatorElement(&made, wanted))
      return VTDIC_ERR_MEMORY;
    creator = RootElement(*this, made.tag);
    // The creator was inserted without the guard, so it is handed over here to be covered by the
    // same Commit as the page.
    guard.Adopt(creator);
  }
  const uint32_t pageTag = PageTag(creator->tag, page);
  _DICOMELEMENT *pageElement = RootElement(*this, pageTag);
  BlockOwner file;
  // The present file is read only when options are given, so that the module can work on it.
  // Without options the module starts from an empty block and its result replaces the page.
  if (pageElement && options && !ReadBlock(*this, pageElement, &file.block))
    return VTDIC_ERR_READ;
  if (!pageElement)
    pageElement = guard.Adopt(InsertElement(nullptr, 0, pageTag, kVrUN, 0, 0));
  if (!pageElement)
    return VTDIC_ERR_MEMORY;
  uint32_t size = static_cast<uint32_t>(file.block.size);
  int32_t saved = module.saveMemory(container, format, reserved, &file.block.data, &size, options);
  // The module may have replaced or resized the block, so the recorded size has to follow before
  // BlockOwner frees it.
  file.block.size = file.block.data ? size : 0;
  if (saved == VTANN_FAILED_FORMAT)
    return VTDIC_ERR_ANN_TYPE;
  // The page value is set only after the module has succeeded, so a failed save leaves the old
  // content of an existing page as it was.
  if (saved != VTANN_SUCCESS || !SetBinaryValue(pageElement, file.block.data, size))
    return VTDIC_ERR_MEMORY;
  guard.Commit();
  if (creatorTag)
    *creatorTag = creator->tag;
  return VTDIC_OK;
}

uint16_t VDicomDS::AnnLoad(VtAnnObject **container, int page, const _LOADFILEOPTION *options) {
  const tagANNMODULE &module = AnnotationModule(*this);
  if (!module.loadMemory)
    return VTDIC_ERR_ANN_MODULE;
  if (!container || page < 0 || page >= kPageCount)
    return VTDIC_ERR_ARGUMENT;
  _DICOMELEMENT *creator = FindAnnPrivateCreatorElement(nullptr);
  _DICOMELEMENT *pageElement = creator ? RootElement(*this, PageTag(creator->tag, page)) : nullptr;
  if (!pageElement)
    return VTDIC_ERR_ANN_NOT_FOUND;
  BlockOwner file;
  if (!ReadBlock(*this, pageElement, &file.block))
    return VTDIC_ERR_PRESENTATION;
  // Gives the module a non-null pointer with size 0 when the stored value is empty.
  static const uint8_t kNoBytes = 0;
  const uint8_t *data = file.block.data ? file.block.data : &kNoBytes;
  return module.loadMemory(data, static_cast<uint32_t>(file.block.size), container, options) ==
                 VTANN_SUCCESS
             ? VTDIC_OK
             : VTDIC_ERR_PRESENTATION;
}

// The caller's array must have room for 256 entries. Each becomes 1 if the page element exists,
// whatever its content. Without a creator the array is not written at all.
uint16_t VDicomDS::AnnCount(int *present, uint32_t *creatorTag) {
  const tagANNMODULE &module = AnnotationModule(*this);
  if (!module.loadMemory)
    return VTDIC_ERR_ANN_MODULE;
  if (!present)
    return VTDIC_ERR_ARGUMENT;
  _DICOMELEMENT *creator = FindAnnPrivateCreatorElement(nullptr);
  if (!creator)
    return VTDIC_ERR_ANN_NOT_FOUND;
  if (creatorTag)
    *creatorTag = creator->tag;
  for (int page = 0; page < kPageCount; ++page)
    present[page] = RootElement(*this, PageTag(creator->tag, page)) ? 1 : 0;
  return VTDIC_OK;
}

// Both numbers take -1 for all. Page -1 removes the pages and the creator, and innerPage is then
// ignored; innerPage -1 removes one page element whole; otherwise the module cuts one page out of
// the stored file.
uint16_t VDicomDS::AnnDelete(int page, int innerPage) {
  const tagANNMODULE &module = AnnotationModule(*this);
  if (!module.deletePageMemory)
    return VTDIC_ERR_ANN_MODULE;
  if (page < -1 || page >= kPageCount || innerPage < -1)
    return VTDIC_ERR_ARGUMENT;
  _DICOMELEMENT *creator = FindAnnPrivateCreatorElement(nullptr);
  if (!creator)
    return VTDIC_ERR_ANN_NOT_FOUND;
  if (page == -1) {
    for (int each = 0; each < kPageCount; ++each)
      if (_DICOMELEMENT *element = RootElement(*this, PageTag(creator->tag, each)))
        DeleteElement(element);
    // Deleted last, because the loop above still reads its tag to work out the page tags.
    DeleteElement(creator);
    return VTDIC_OK;
  }
  _DICOMELEMENT *pageElement = RootElement(*this, PageTag(creator->tag, page));
  // Deleting a whole page that does not exist succeeds, while deleting an inner page of it is
  // reported as not found. The creator stays even when its last page goes.
  if (innerPage == -1) {
    if (pageElement)
      DeleteElement(pageElement);
    return VTDIC_OK;
  }
  if (!pageElement)
    return VTDIC_ERR_ANN_NOT_FOUND;
  BlockOwner file;
  if (!ReadBlock(*this, pageElement, &file.block) || !file.block.data)
    return VTDIC_ERR_PRESENTATION;
  // The shortened file replaces the value only when the module did delete the page.
  uint32_t size = static_cast<uint32_t>(file.block.size);
  // The module edits the block in place, so a size larger than the block cannot be valid and is
  // refused before the value is written.
  if (module.deletePageMemory(file.block.data, &size, static_cast<uint32_t>(innerPage)) !=
          VTANN_SUCCESS ||
      size > file.block.size || !SetBinaryValue(pageElement, file.block.data, size))
    return VTDIC_ERR_PRESENTATION;
  return VTDIC_OK;
}
