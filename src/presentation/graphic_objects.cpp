// Graphic objects of an annotation item: points, polylines, interpolated curves, circles and
// ellipses in pixel or display units.
#include <vtdic/dataset.h>

#include <algorithm>
#include <vector>

#include "presentation/element_access.h"
#include "presentation/object_codes.h"
#include "presentation/tags.h"

using namespace vtdic::presentation;

namespace {

// Matches the x and y pair stored for each point. It is a named constant because Write takes the
// address of the value.
constexpr int16_t kGraphicDimensionsValue = 2;

// The text must not be null when it comes from a code lookup; Writable ensures that for units and
// type before any object is written.
bool WriteString(VDicomDS &ds, InsertionGuard &guard, _DICOMELEMENT *item, uint32_t tag,
                 const char *text) {
  _DICOMELEMENT *element = guard.FindOrInsert(item, tag);
  return element && Write(ds, element, text);
}

// The object's values, each element found or inserted. Points only when some are given.
bool WriteGraphicObject(VDicomDS &ds, InsertionGuard &guard, _DICOMELEMENT *objectItem,
                        const tagDICOMGRAPHICOBJECT &object) {
  if (!WriteString(ds, guard, objectItem, kGraphicAnnotationUnits, UnitsText(object.units)))
    return false;
  // Without points the stored count and coordinates are left as they are, so an update can change
  // type, units or fill alone.
  if (object.pointCount > 0 && object.points) {
    const auto count = static_cast<uint16_t>(object.pointCount);
    std::vector<float> data;
    data.reserve(2 * count);
    // Coordinates are flattened to x0, y0, x1, y1 and so on. Three points give six floats, while
    // the point count element receives 3.
    for (uint16_t i = 0; i < count; ++i) {
      data.push_back(object.points[i].x);
      data.push_back(object.points[i].y);
    }
    // Both elements are obtained before either is written. If one write fails, the caller's
    // uncommitted guard restores the old count and the old coordinates together.
    _DICOMELEMENT *number = guard.FindOrInsert(objectItem, kNumberOfGraphicPoints);
    _DICOMELEMENT *values = guard.FindOrInsert(objectItem, kGraphicData);
    const auto countValue = static_cast<int16_t>(count);
    if (!number || !values || !Write(ds, number, &countValue, 1) ||
        !Write(ds, values, data.data(), static_cast<uint32_t>(data.size())))
      return false;
  }
  return WriteString(ds, guard, objectItem, kGraphicType, GraphicTypeText(object.type)) &&
         WriteString(ds, guard, objectItem, kGraphicFilled, YesNo(object.filled));
}

// Types and units without a code string cannot be written: refused before anything is.
bool Writable(const tagDICOMGRAPHICOBJECT &object) {
  // Both lookups give null for a value they have no text for, so this also guards the writes in
  // WriteGraphicObject.
  return UnitsText(object.units) && GraphicTypeText(object.type);
}

uint32_t PointCountOf(VDicomDS &ds, _DICOMELEMENT *objectItem) {
  _DICOMELEMENT *number = ChildWithTag(ds, objectItem, kNumberOfGraphicPoints);
  // The value count is checked first, so an empty element yields 0 points and is not read.
  int16_t *value = number && ds.GetCountValue(number) ? ds.GetShortValue(number, 0, 1) : nullptr;
  // The stored 16 bits are read as unsigned: a count of 40000 is held as -25536 and comes back
  // here as 40000.
  return value ? static_cast<uint16_t>(*value) : 0;
}

} // namespace

// Appends a new object item to the annotation item, creating the Graphic Object Sequence when it
// is absent. Every check runs before the guard exists, so a refused record touches nothing.
uint16_t VDicomDS::CreateGraphicObject(_DICOMELEMENT *item, const tagDICOMGRAPHICOBJECT *object,
                                       unsigned int checkLayer) {
  if (!item || IsForeign(item))
    return VTDIC_ERR_ARGUMENT;
  if (!object)
    return VTDIC_ERR_NULL_RECORD;
  if (object->size != VTDIC_GRAPHICOBJECT_SIZE)
    return VTDIC_ERR_RECORD_SIZE_WRITE;
  // The layer is checked only when checkLayer is exactly 1. A null layer name finds no layer and
  // is refused as well. The name itself is not written, because the layer belongs to the
  // annotation item.
  if ((checkLayer == 1 && !GetLayerElementByName(object->layerName)) || !Writable(*object))
    return VTDIC_ERR_PRESENTATION;
  InsertionGuard guard(*this);
  _DICOMELEMENT *sequence = guard.FindOrInsert(item, kGraphicObjectSequence);
  _DICOMELEMENT *objectItem = sequence ? guard.InsertItem(sequence, VTDIC_APPEND) : nullptr;
  // The chain passes null along, so the test of dimensions below also covers a refused sequence or
  // item.
  _DICOMELEMENT *dimensions = objectItem ? guard.Insert(objectItem, kGraphicDimensions) : nullptr;
  if (!dimensions || !Write(*this, dimensions, &kGraphicDimensionsValue, 1) ||
      !WriteGraphicObject(*this, guard, objectItem, *object))
    return VTDIC_ERR_PRESENTATION;
  // Until this call, every return rolls back the new item, and the sequence too if it was created
  // here.
  guard.Commit();
  return VTDIC_OK;
}

uint16_t VDicomDS::GetGraphicObjectInfo(_DICOMELEMENT *item, unsigned int index,
                                        tagDICOMGRAPHICOBJECT *object, unsigned int size) {
  if (!object)
    return VTDIC_ERR_NULL_RECORD;
  if (!item || IsForeign(item))
    return VTDIC_ERR_ARGUMENT;
  if (size != VTDIC_GRAPHICOBJECT_SIZE)
    return VTDIC_ERR_RECORD_SIZE;
  // From here the record is being filled. If there is no object at the index, only the size is set
  // and the result is still VTDIC_OK.
  object->size = VTDIC_GRAPHICOBJECT_SIZE;
  _DICOMELEMENT *objectItem = GetGraphicObjElement(item, index);
  if (!HasChildren(*this, objectItem))
    return VTDIC_OK;
  object->units = UnitsFromText(ChildString(*this, objectItem, kGraphicAnnotationUnits));
  // On entry pointCount is the room in the caller's points array; on return it is the number of
  // points copied. With a null array or no room, both fields stay untouched.
  if (object->points && object->pointCount > 0) {
    // Never more points than the caller has room for, nor than the data holds.
    _DICOMELEMENT *data = ChildWithTag(*this, objectItem, kGraphicData);
    const uint32_t present = data ? GetCountValue(data) / 2 : 0;
    // The smallest of three limits wins. A stored count of 5, eight floats (4 points) and room for
    // 3 give 3 points, read as six floats.
    const uint32_t copied = std::min({PointCountOf(*this, objectItem), present,
                                      static_cast<uint32_t>(object->pointCount)});
    // A missing data element makes present 0 and so copied 0, which keeps the null pointer away
    // from the getter.
    const float *values = copied ? GetFloatValue(data, 0, 2 * copied) : nullptr;
    for (uint32_t i = 0; values && i < copied; ++i)
      object->points[i] = {values[2 * i], values[2 * i + 1]};
    object->pointCount = static_cast<int16_t>(values ? copied : 0);
  }
  object->type = GraphicTypeFromText(ChildString(*this, objectItem, kGraphicType));
  // Anything but an exact "Y", a missing element included, reads as not filled.
  object->filled = Equals(ChildString(*this, objectItem, kGraphicFilled), "Y") ? 1 : 0;
  // The layer name is taken from the annotation item, so all objects of one annotation report the
  // same layer.
  object->layerName = GetLayerName(item);
  return VTDIC_OK;
}

uint16_t VDicomDS::SetGraphicObjectInfo(_DICOMELEMENT *item, unsigned int index,
                                        const tagDICOMGRAPHICOBJECT *object) {
  if (!object)
    return VTDIC_ERR_NULL_RECORD;
  if (object->size != VTDIC_GRAPHICOBJECT_SIZE)
    return VTDIC_ERR_RECORD_SIZE_WRITE;
  _DICOMELEMENT *objectItem = item && !IsForeign(item) ? GetGraphicObjElement(item, index) : nullptr;
  // A missing, foreign or childless object is not an error here: the call changes nothing and
  // returns VTDIC_OK.
  if (!HasChildren(*this, objectItem))
    return VTDIC_OK;
  if (!Writable(*object))
    return VTDIC_ERR_PRESENTATION;
  // Existing elements are overwritten in place. The guard holds their old values, so a write
  // refused halfway leaves the object as it was.
  InsertionGuard guard(*this);
  if (!WriteGraphicObject(*this, guard, objectItem, *object))
    return VTDIC_ERR_PRESENTATION;
  guard.Commit();
  return VTDIC_OK;
}

uint16_t VDicomDS::GetGraphicObjPointCount(_DICOMELEMENT *item, unsigned int index,
                                           unsigned int *count) {
  // After this check an index without an object gives a count of 0, because the lookups in
  // PointCountOf pass null through.
  if (!item || !count || IsForeign(item))
    return VTDIC_ERR_ARGUMENT;
  *count = PointCountOf(*this, GetGraphicObjElement(item, index));
  return VTDIC_OK;
}

// Index is zero-based among the items of the annotation's Graphic Object Sequence. The other
// object methods rely on the null returned for a foreign item or an index past the end.
_DICOMELEMENT *VDicomDS::GetGraphicObjElement(_DICOMELEMENT *item, unsigned int index) {
  return item && !IsForeign(item) ? ChildItem(*this, item, kGraphicObjectSequence, index)
                                  : nullptr;
}

uint16_t VDicomDS::RemoveGraphicObject(_DICOMELEMENT *item, unsigned int index) {
  if (!item || IsForeign(item))
    return VTDIC_ERR_ARGUMENT;
  // An index without an object is ignored, and the remaining objects move down by one position.
  // The sequence stays even when its last object goes.
  if (_DICOMELEMENT *objectItem = GetGraphicObjElement(item, index))
    DeleteElement(objectItem);
  return VTDIC_OK;
}
