// Graphic annotation items: their creation and walk, their layer names, the counts and
// removals of their objects, and the image references they apply to.
#include <vtdic/dataset.h>

#include <string>
#include <vector>

#include "presentation/element_access.h"
#include "presentation/tags.h"

using namespace vtdic::presentation;

namespace {

// Shared by the three counting methods below, which differ only in the sequence they name. The
// count is written only after both pointers pass the check, so on VTDIC_ERR_ARGUMENT the caller's
// variable keeps its old value.
uint16_t CountItems(VDicomDS &ds, _DICOMELEMENT *item, uint32_t sequenceTag,
                    unsigned int *count) {
  if (!item || !count)
    return VTDIC_ERR_ARGUMENT;
  *count = ItemCount(ds, ChildWithTag(ds, item, sequenceTag));
  return VTDIC_OK;
}

// Backs the bulk removals below. An item without the sequence counts as already cleared and gives
// VTDIC_OK, so callers need not look first and may repeat the call.
uint16_t ClearItems(VDicomDS &ds, _DICOMELEMENT *item, uint32_t sequenceTag) {
  if (!item)
    return VTDIC_ERR_ARGUMENT;
  if (_DICOMELEMENT *sequence = ChildWithTag(ds, item, sequenceTag))
    DeleteItems(ds, sequence);
  return VTDIC_OK;
}

// Linear search over the item's image references by SOP instance UID. The first match wins, so
// with two entries of the same UID only the earlier one is found.
_DICOMELEMENT *ImageItemWithUid(VDicomDS &ds, _DICOMELEMENT *item, const char *uid) {
  _DICOMELEMENT *images = ChildWithTag(ds, item, kReferencedImageSequence);
  for (_DICOMELEMENT *image = FirstItem(ds, images); image; image = NextItem(ds, image))
    if (Equals(ChildString(ds, image, kReferencedSopInstanceUid), uid))
      return image;
  return nullptr;
}

} // namespace

// A null layer is allowed: the layer element is still inserted, but nothing is written to it, and
// SetLayerName can fill it later.
uint16_t VDicomDS::CreateGraphicAnnSQItem(uint32_t position, const char *layer) {
  InsertionGuard guard(*this);
  // Each step runs only if the one before it gave an element, so a failed sequence or item ends up
  // as a null name and the single test below covers all three insertions.
  _DICOMELEMENT *sequence = guard.FindOrInsert(nullptr, kGraphicAnnotationSequence);
  _DICOMELEMENT *item = sequence ? guard.InsertItem(sequence, position) : nullptr;
  _DICOMELEMENT *name = item ? guard.Insert(item, kGraphicLayer) : nullptr;
  if (!name || (layer && !Write(*this, name, layer)))
    return VTDIC_ERR_PRESENTATION;
  // The text object, graphic object and image sequences come with their first item: empty,
  // they would break the item (they are required to hold items when present).
  guard.Commit();
  return VTDIC_OK;
}

_DICOMELEMENT *VDicomDS::FindFirstGraphicAnnSQItem() {
  return FirstItem(*this, RootElement(*this, kGraphicAnnotationSequence));
}

// A null item, or one IsForeign reports, ends the walk with null instead of being followed.
_DICOMELEMENT *VDicomDS::FindNextGraphicAnnSQItem(_DICOMELEMENT *item) {
  return item && !IsForeign(item) ? NextItem(*this, item) : nullptr;
}

char *VDicomDS::GetLayerName(_DICOMELEMENT *item) {
  return item && !IsForeign(item) ? ChildString(*this, item, kGraphicLayer) : nullptr;
}

// Unlike CreateGraphicAnnSQItem, a null name is refused here. The layer element is inserted when
// the item has none, and Commit is reached only after the text is written.
uint16_t VDicomDS::SetLayerName(_DICOMELEMENT *item, const char *name) {
  if (!item || !name || IsForeign(item))
    return VTDIC_ERR_ARGUMENT;
  InsertionGuard guard(*this);
  _DICOMELEMENT *element = guard.FindOrInsert(item, kGraphicLayer);
  if (!element || !Write(*this, element, name))
    return VTDIC_ERR_PRESENTATION;
  guard.Commit();
  return VTDIC_OK;
}

uint16_t VDicomDS::GetGraphicObjectCount(_DICOMELEMENT *item, unsigned int *count) {
  return CountItems(*this, item, kGraphicObjectSequence, count);
}
// The Layer variants here and below forward to their plain counterparts, so a change to one name
// of a pair changes both.
uint16_t VDicomDS::GetLayerGraphicObjectCount(_DICOMELEMENT *item, unsigned int *count) {
  return GetGraphicObjectCount(item, count);
}
uint16_t VDicomDS::GetTextObjectCount(_DICOMELEMENT *item, unsigned int *count) {
  return CountItems(*this, item, kTextObjectSequence, count);
}
uint16_t VDicomDS::GetLayerTextObjectCount(_DICOMELEMENT *item, unsigned int *count) {
  return GetTextObjectCount(item, count);
}
uint16_t VDicomDS::GetLayerImageRefCount(_DICOMELEMENT *item, unsigned int *count) {
  return CountItems(*this, item, kReferencedImageSequence, count);
}
uint16_t VDicomDS::RemoveAllGraphicObjects(_DICOMELEMENT *item) {
  return ClearItems(*this, item, kGraphicObjectSequence);
}
uint16_t VDicomDS::RemoveLayerGraphicObjects(_DICOMELEMENT *item) {
  return RemoveAllGraphicObjects(item);
}
uint16_t VDicomDS::RemoveAllTextObjects(_DICOMELEMENT *item) {
  return ClearItems(*this, item, kTextObjectSequence);
}
uint16_t VDicomDS::RemoveLayerTextObjects(_DICOMELEMENT *item) {
  return RemoveAllTextObjects(item);
}
uint16_t VDicomDS::RemoveAllImageRefsFromLayer(_DICOMELEMENT *item) {
  return ClearItems(*this, item, kReferencedImageSequence);
}

// Only the image references inside the annotation items are removed; the items themselves stay,
// which is why the walk can step on from the item it has just cleared. The result is VTDIC_OK even
// when there are no items.
uint16_t VDicomDS::RemoveAllImageRefFromAllLayers() {
  for (_DICOMELEMENT *item = FindFirstGraphicAnnSQItem(); item; item = NextItem(*this, item))
    RemoveAllImageRefsFromLayer(item);
  return VTDIC_OK;
}

// The image must already be referenced by the presentation state itself: the class UID and the
// frame numbers are taken from that reference, and the caller gives only the instance UID. An
// unknown UID gives VTDIC_ERR_PRESENTATION and leaves the item unchanged.
uint16_t VDicomDS::AddLayerImageRef(_DICOMELEMENT *item, const char *uid) {
  if (!item || !uid || IsForeign(item))
    return VTDIC_ERR_ARGUMENT;
  _DICOMELEMENT *reference = GetPresStateImageRefBySOPInstance(uid);
  if (!reference)
    return VTDIC_ERR_PRESENTATION;
  // Copies first: the reference's parsed values belong to its own elements.
  const char *sopClassText = ChildString(*this, reference, kReferencedSopClassUid);
  const std::string sopClass = sopClassText ? sopClassText : "";
  const std::string sopInstance = uid;
  // Stays empty when the reference has no frame numbers, and AppendImageItem then gets a count of
  // 0. With frames 2 and 5, count is 2 and both values are copied.
  std::vector<int32_t> frames;
  if (_DICOMELEMENT *numbers = ChildWithTag(*this, reference, kReferencedFrameNumber))
    if (uint32_t count = GetCountValue(numbers))
      if (int32_t *values = GetLongValue(numbers, 0, count))
        frames.assign(values, values + count);

  // The guard starts only after the lookup and the copies, so the failures above return before
  // anything has been inserted.
  InsertionGuard guard(*this);
  _DICOMELEMENT *images = guard.FindOrInsert(item, kReferencedImageSequence);
  if (!images)
    return VTDIC_ERR_PRESENTATION;
  // Any failure is the copy failing: the image item goes again.
  if (AppendImageItem(*this, guard, images, sopClass, sopInstance, frames.data(),
                      static_cast<uint32_t>(frames.size())) != VTDIC_OK)
    return VTDIC_ERR_PRESENTATION;
  guard.Commit();
  return VTDIC_OK;
}

// Null stands both for a refused argument and for no match, so a caller cannot tell the two apart
// from the result.
_DICOMELEMENT *VDicomDS::GetLayerImageRefElement(_DICOMELEMENT *item, const char *uid) {
  return item && uid && !IsForeign(item) ? ImageItemWithUid(*this, item, uid) : nullptr;
}

// Deletes one image item, the first with this UID. Having none is no error: the reference is
// absent afterwards either way.
uint16_t VDicomDS::RemoveImageRefFromLayer(_DICOMELEMENT *item, const char *uid) {
  if (!item || !uid || IsForeign(item))
    return VTDIC_ERR_ARGUMENT;
  if (_DICOMELEMENT *image = ImageItemWithUid(*this, item, uid))
    DeleteElement(image);
  return VTDIC_OK;
}
