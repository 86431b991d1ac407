// Text objects of an annotation item: a text in a bounding box, beside an anchor point, or
// both.
#include <vtdic/dataset.h>

#include "presentation/element_access.h"
#include "presentation/object_codes.h"
#include "presentation/tags.h"

using namespace vtdic::presentation;

namespace {

// What the record places. The bounding box elements need both corners and their units, the
// anchor elements the point and its units: DICOM requires the units wherever the geometry is,
// and an element left empty would break the object.
struct TextParts {
  // True when both corners are given; a single corner is refused before this is set.
  bool box;
  bool anchor;
};

// 0 and the parts, or the refusal: 9 for a lone corner, 70 for units without a code string.
uint16_t PartsOf(const tagDICOMTEXTOBJECT &object, TextParts *parts) {
  // The negations turn the pointers into booleans, so this is an exclusive or: a top left without
  // a bottom right compares false with true and is refused, while both or neither pass.
  if (!object.topLeft != !object.bottomRight)
    return VTDIC_ERR_ARGUMENT;
  // One corner can stand for both here, because the check above has ruled out a lone one.
  parts->box = object.topLeft != nullptr;
  parts->anchor = object.anchorPoint != nullptr;
  // Units are checked only for a part that is given, so units of 0 are accepted when there is no
  // box. WriteTextObject relies on this check: UnitsText cannot return null for the parts it
  // writes.
  if ((parts->box && !UnitsText(object.boundingBoxUnits)) ||
      (parts->anchor && !UnitsText(object.anchorPointUnits)))
    return VTDIC_ERR_PRESENTATION;
  return VTDIC_OK;
}

// Reuses the element if the item has it, so the same helper serves creating and updating.
bool WriteText(VDicomDS &ds, InsertionGuard &guard, _DICOMELEMENT *objectItem, uint32_t tag,
               const char *text) {
  _DICOMELEMENT *element = guard.FindOrInsert(objectItem, tag);
  return element && Write(ds, element, text);
}

// The point must lead to at least two floats, since exactly two are written.
bool WritePoint(VDicomDS &ds, InsertionGuard &guard, _DICOMELEMENT *objectItem, uint32_t tag,
                const float *point) {
  _DICOMELEMENT *element = guard.FindOrInsert(objectItem, tag);
  return element && Write(ds, element, point, 2);
}

// Shared by CreateTextObject and SetTextObjectInfo, with parts already checked by PartsOf.
// Whatever the record does not give is skipped, not deleted, so on an update the item keeps its
// old text, box or anchor. Stops at the first failure and leaves it to the caller not to commit.
bool WriteTextObject(VDicomDS &ds, InsertionGuard &guard, _DICOMELEMENT *objectItem,
                     const tagDICOMTEXTOBJECT &object, TextParts parts) {
  if (object.text && !WriteText(ds, guard, objectItem, kUnformattedTextValue, object.text))
    return false;
  // Justification is not validated beforehand because it cannot fail: any number other than 1 and
  // 2 is written as "LEFT".
  if (parts.box &&
      (!WriteText(ds, guard, objectItem, kBoundingBoxUnits, UnitsText(object.boundingBoxUnits)) ||
       !WritePoint(ds, guard, objectItem, kBoundingBoxTopLeft, object.topLeft) ||
       !WritePoint(ds, guard, objectItem, kBoundingBoxBottomRight, object.bottomRight) ||
       !WriteText(ds, guard, objectItem, kBoundingBoxJustification,
                  JustificationText(object.justification))))
    return false;
  return !parts.anchor ||
         (WriteText(ds, guard, objectItem, kAnchorPointUnits, UnitsText(object.anchorPointUnits)) &&
          WritePoint(ds, guard, objectItem, kAnchorPoint, object.anchorPoint) &&
          WriteText(ds, guard, objectItem, kAnchorPointVisibility,
                    YesNo(object.anchorPointVisible)));
}

} // namespace

// Appends a new text object to an annotation item. The argument, layer and geometry checks come
// before the guard is created, so a refusal there leaves the data set untouched.
uint16_t VDicomDS::CreateTextObject(_DICOMELEMENT *item, const tagDICOMTEXTOBJECT *object,
                                    unsigned int checkLayer) {
  if (!item || IsForeign(item))
    return VTDIC_ERR_ARGUMENT;
  if (!object)
    return VTDIC_ERR_NULL_RECORD;
  if (object->size != VTDIC_TEXTOBJECT_SIZE)
    return VTDIC_ERR_RECORD_SIZE_WRITE;
  // Only the value 1 asks for the check that the layer exists; any other value skips it. The layer
  // name is not written here.
  if (checkLayer == 1 && !GetLayerElementByName(object->layerName))
    return VTDIC_ERR_PRESENTATION;
  TextParts parts;
  if (uint16_t refused = PartsOf(*object, &parts))
    return refused;
  if (!parts.box && !parts.anchor) // a text object is placed by one or the other
    return VTDIC_ERR_ARGUMENT;
  InsertionGuard guard(*this);
  // An existing sequence is reused and the new item goes to its end, so the indexes of earlier
  // text objects stay valid.
  _DICOMELEMENT *sequence = guard.FindOrInsert(item, kTextObjectSequence);
  _DICOMELEMENT *objectItem = sequence ? guard.InsertItem(sequence, VTDIC_APPEND) : nullptr;
  // The text is required: present, empty when the record has none.
  if (!objectItem || !guard.FindOrInsert(objectItem, kUnformattedTextValue) ||
      !WriteTextObject(*this, guard, objectItem, *object, parts))
    return VTDIC_ERR_PRESENTATION;
  guard.Commit();
  return VTDIC_OK;
}

// Fills the record from the text object at an index. A missing object is not an error: the result
// is VTDIC_OK and the size is the only field set, so a caller who needs to tell the cases apart
// should clear the record first or ask GetTextObjElement.
uint16_t VDicomDS::GetTextObjectInfo(_DICOMELEMENT *item, unsigned int index,
                                     tagDICOMTEXTOBJECT *object, unsigned int size) {
  if (!object)
    return VTDIC_ERR_NULL_RECORD;
  if (size != VTDIC_TEXTOBJECT_SIZE)
    return VTDIC_ERR_RECORD_SIZE;
  if (!item || IsForeign(item))
    return VTDIC_ERR_ARGUMENT;
  object->size = VTDIC_TEXTOBJECT_SIZE;
  _DICOMELEMENT *objectItem = GetTextObjElement(item, index);
  if (!objectItem)
    return VTDIC_OK;
  // Units are overwritten only when their element has a string, because UnitsFromText would turn
  // null into 1. Otherwise the caller's value stays, unlike the fields below, which are assigned
  // in any case.
  if (char *units = ChildString(*this, objectItem, kBoundingBoxUnits))
    object->boundingBoxUnits = UnitsFromText(units);
  if (char *units = ChildString(*this, objectItem, kAnchorPointUnits))
    object->anchorPointUnits = UnitsFromText(units);
  object->text = ChildString(*this, objectItem, kUnformattedTextValue);
  object->topLeft = FloatsIfPresent(*this, ChildWithTag(*this, objectItem, kBoundingBoxTopLeft), 2);
  object->bottomRight =
      FloatsIfPresent(*this, ChildWithTag(*this, objectItem, kBoundingBoxBottomRight), 2);
  object->anchorPoint = FloatsIfPresent(*this, ChildWithTag(*this, objectItem, kAnchorPoint), 2);
  // A missing string gives 0, the same number as "LEFT".
  object->justification =
      JustificationFromText(ChildString(*this, objectItem, kBoundingBoxJustification));
  object->anchorPointVisible =
      Equals(ChildString(*this, objectItem, kAnchorPointVisibility), "Y") ? 1 : 0;
  // Taken from the annotation item and not from the text object, since the layer applies to all
  // objects of that item.
  object->layerName = GetLayerName(item);
  return VTDIC_OK;
}

// Updates the text object at an index. If it does not exist nothing is written and the result is
// still VTDIC_OK. Unlike CreateTextObject, a record with neither box nor anchor is accepted and
// changes just the text; the layer name in the record is ignored.
uint16_t VDicomDS::SetTextObjectInfo(_DICOMELEMENT *item, unsigned int index,
                                     const tagDICOMTEXTOBJECT *object) {
  if (!object)
    return VTDIC_ERR_NULL_RECORD;
  if (object->size != VTDIC_TEXTOBJECT_SIZE)
    return VTDIC_ERR_RECORD_SIZE_WRITE;
  _DICOMELEMENT *objectItem = item && !IsForeign(item) ? GetTextObjElement(item, index) : nullptr;
  if (!objectItem)
    return VTDIC_OK;
  TextParts parts;
  if (uint16_t refused = PartsOf(*object, &parts))
    return refused;
  InsertionGuard guard(*this);
  if (!WriteTextObject(*this, guard, objectItem, *object, parts))
    return VTDIC_ERR_PRESENTATION;
  guard.Commit();
  return VTDIC_OK;
}

// The lookup the other methods share; null for a null or foreign item or when ChildItem finds
// nothing at the index.
_DICOMELEMENT *VDicomDS::GetTextObjElement(_DICOMELEMENT *item, unsigned int index) {
  return item && !IsForeign(item) ? ChildItem(*this, item, kTextObjectSequence, index) : nullptr;
}

// Removing a missing object counts as success. Later objects move down by one index, so a caller
// removing several should go from the highest index to the lowest. The sequence element stays even
// when its last item goes.
uint16_t VDicomDS::RemoveTextObject(_DICOMELEMENT *item, unsigned int index) {
  if (_DICOMELEMENT *objectItem = GetTextObjElement(item, index))
    DeleteElement(objectItem);
  return VTDIC_OK;
}
