// Graphic layers: the items of the root-level Graphic Layer Sequence, by position and by name.
#include <vtdic/dataset.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "presentation/element_access.h"
#include "presentation/tags.h"

using namespace vtdic::presentation;

namespace {

// Gives null when the data set has no layers; FirstItem, ItemAt and ItemCount accept that as an
// empty sequence.
_DICOMELEMENT *LayerSequence(VDicomDS &ds) {
  return RootElement(ds, kGraphicLayerSequence);
}

// Writes the layer's values into its item: name and order always, the rest when given.
bool WriteLayer(VDicomDS &ds, InsertionGuard &guard, _DICOMELEMENT *item,
                const tagDICOMGRAPHICLAYER &layer) {
  // Shared by creation and update: in a new item the elements are inserted, in an existing one
  // they are found and their old values kept by the guard.
  auto element = [&](uint32_t tag) { return guard.FindOrInsert(item, tag); };
  _DICOMELEMENT *name = element(kGraphicLayer);
  _DICOMELEMENT *order = element(kGraphicLayerOrder);
  // Both callers have already refused a null name, so the text is present when it is written.
  if (!name || !Write(ds, name, layer.layerName) || !order ||
      !Write(ds, order, &layer.layerOrder, 1))
    return false;
  // A null pointer means not given. On an update the stored element then keeps its value, so this
  // path cannot clear an optional value. The same holds for the color and the description.
  if (layer.recommendedGrayscale) {
    _DICOMELEMENT *gray = element(kLayerRecommendedGray);
    if (!gray || !Write(ds, gray, layer.recommendedGrayscale, 1))
      return false;
  }
  if (layer.recommendedRGB) {
    _DICOMELEMENT *rgb = element(kLayerRecommendedRgb);
    // The caller's pointer must refer to three values, one for each color component.
    if (!rgb || !Write(ds, rgb, layer.recommendedRGB, 3))
      return false;
  }
  if (layer.description) {
    _DICOMELEMENT *description = element(kGraphicLayerDescription);
    if (!description || !Write(ds, description, layer.description))
      return false;
  }
  return true;
}

// Deletes the annotation items whose layer is one of the names, in one pass over the items.
void DeleteAnnotationsOn(VDicomDS &ds, const std::set<std::string> &names) {
  _DICOMELEMENT *item = ds.FindFirstGraphicAnnSQItem();
  while (item) {
    // The successor is taken before the item may be deleted, because a deleted item can no longer
    // lead to it.
    _DICOMELEMENT *next = NextItem(ds, item);
    const char *layer = ds.GetLayerName(item);
    // Items without a layer name are kept, whatever names are given.
    if (layer && names.count(layer))
      ds.DeleteElement(item);
    item = next;
  }
}

} // namespace

uint16_t VDicomDS::CreateLayer(const tagDICOMGRAPHICLAYER *layer, unsigned int *index) {
  if (!layer || !index)
    return VTDIC_ERR_ARGUMENT;
  // This check comes before index is set, so a record of the wrong size leaves the caller's index
  // unchanged.
  if (layer->size != VTDIC_GRAPHICLAYER_SIZE)
    return VTDIC_ERR_RECORD_SIZE_WRITE;
  *index = 0;
  // Names must be unique, because the methods that work by name reach only the first layer that
  // matches.
  if (!layer->layerName || GetLayerElementByName(layer->layerName))
    return VTDIC_ERR_ARGUMENT;
  InsertionGuard guard(*this);
  _DICOMELEMENT *sequence = guard.FindOrInsert(nullptr, kGraphicLayerSequence);
  _DICOMELEMENT *item = sequence ? guard.InsertItem(sequence, VTDIC_APPEND) : nullptr;
  if (!item || !WriteLayer(*this, guard, item, *layer))
    return VTDIC_ERR_PRESENTATION;
  // The new item was appended, so its index is the item count minus one: the third layer gets
  // index 2.
  guard.Commit();
  *index = ItemCount(*this, sequence) - 1;
  return VTDIC_OK;
}

uint16_t VDicomDS::GetLayerInfo(unsigned int index, tagDICOMGRAPHICLAYER *layer,
                                unsigned int size) {
  if (!layer)
    return VTDIC_ERR_NULL_RECORD;
  // Clears no more than the size the caller states, even when that size is then refused. Fields
  // without a stored value keep this zero or null.
  std::memset(layer, 0, std::min<size_t>(size, sizeof *layer));
  if (size != VTDIC_GRAPHICLAYER_SIZE)
    return VTDIC_ERR_RECORD_SIZE;
  layer->size = VTDIC_GRAPHICLAYER_SIZE;
  _DICOMELEMENT *item = GetLayerElementByIndex(index);
  // An index past the end gives a null item and therefore a null name, so the one test below
  // covers both a missing layer and a layer without a name.
  layer->layerName = ChildString(*this, item, kGraphicLayer);
  if (!layer->layerName)
    return VTDIC_ERR_READ;
  if (_DICOMELEMENT *order = ChildWithTag(*this, item, kGraphicLayerOrder))
    if (int32_t *value = GetCountValue(order) ? GetLongValue(order, 0, 1) : nullptr)
      layer->layerOrder = *value;
  // Pointers only to as many values as the caller will read.
  _DICOMELEMENT *gray = ChildWithTag(*this, item, kLayerRecommendedGray);
  if (gray && GetCountValue(gray) >= 1)
    layer->recommendedGrayscale = GetShortValue(gray, 0, 1);
  _DICOMELEMENT *rgb = ChildWithTag(*this, item, kLayerRecommendedRgb);
  // Fewer than three stored values leave the pointer null, so a caller that finds one can read all
  // three components.
  if (rgb && GetCountValue(rgb) >= 3)
    layer->recommendedRGB = GetShortValue(rgb, 0, 3);
  layer->description = ChildString(*this, item, kGraphicLayerDescription);
  return VTDIC_OK;
}

uint16_t VDicomDS::SetLayerInfo(unsigned int index, const tagDICOMGRAPHICLAYER *layer) {
  if (!layer)
    return VTDIC_ERR_NULL_RECORD;
  if (layer->size != VTDIC_GRAPHICLAYER_SIZE)
    return VTDIC_ERR_RECORD_SIZE_WRITE;
  _DICOMELEMENT *item = GetLayerElementByIndex(index);
  // The index is checked before the name, so a missing layer is reported as such even when the
  // record has no name.
  if (!item)
    return VTDIC_ERR_READ;
  if (!layer->layerName)
    return VTDIC_ERR_ARGUMENT;
  // Finding this same layer is fine: it happens when the name stays and only other values change.
  _DICOMELEMENT *named = GetLayerElementByName(layer->layerName);
  if (named && named != item) // names stay unique
    return VTDIC_ERR_ARGUMENT;
  InsertionGuard guard(*this);
  if (!WriteLayer(*this, guard, item, *layer))
    return VTDIC_ERR_PRESENTATION;
  guard.Commit();
  return VTDIC_OK;
}

uint16_t VDicomDS::GetLayerCount(unsigned int *count) {
  if (!count)
    return VTDIC_ERR_ARGUMENT;
  *count = ItemCount(*this, LayerSequence(*this));
  return VTDIC_OK;
}

// An unknown name is not an error: the result is VTDIC_OK with an index of -1, and callers must
// test the index too.
uint16_t VDicomDS::GetLayerIndex(const char *name, int *index) {
  if (!name || !index)
    return VTDIC_ERR_ARGUMENT;
  *index = -1;
  int position = 0;
  // Position advances for layers without a name as well, so the index found here means the same
  // item in GetLayerElementByIndex.
  for (_DICOMELEMENT *item = FirstItem(*this, LayerSequence(*this)); item;
       item = NextItem(*this, item), ++position)
    if (Equals(ChildString(*this, item, kGraphicLayer), name)) {
      *index = position;
      break;
    }
  return VTDIC_OK;
}

_DICOMELEMENT *VDicomDS::GetLayerElementByIndex(unsigned int index) {
  return ItemAt(*this, LayerSequence(*this), index);
}

_DICOMELEMENT *VDicomDS::GetLayerElementByName(const char *name) {
  int index = -1;
  // A null name fails the call, an unknown one leaves -1; both give null.
  if (GetLayerIndex(name, &index) != VTDIC_OK || index < 0)
    return nullptr;
  return GetLayerElementByIndex(static_cast<unsigned int>(index));
}

uint16_t VDicomDS::RemoveLayerByIndex(unsigned int index, unsigned int withAnnotations) {
  tagDICOMGRAPHICLAYER layer;
  // Besides fetching the name, this rejects an index without a named layer before anything is
  // deleted.
  if (uint16_t result = GetLayerInfo(index, &layer, sizeof layer))
    return result;
  if (withAnnotations)
    DeleteAnnotationsOn(*this, {layer.layerName});
  // The index is still right here, because only annotation items were deleted and the layers have
  // not moved.
  DeleteElement(GetLayerElementByIndex(index));
  return VTDIC_OK;
}

uint16_t VDicomDS::RemoveLayerByName(const char *name, unsigned int withAnnotations) {
  if (!name)
    return VTDIC_ERR_ARGUMENT;
  int index = -1;
  // The return value can be ignored: the name is not null, and an unknown one leaves the index at
  // -1 for the test below.
  GetLayerIndex(name, &index);
  if (index < 0)
    return VTDIC_ERR_READ;
  return RemoveLayerByIndex(static_cast<unsigned int>(index), withAnnotations);
}

uint16_t VDicomDS::RemoveAllLayers(unsigned int withAnnotations) {
  _DICOMELEMENT *sequence = LayerSequence(*this);
  if (!sequence)
    return VTDIC_OK;
  if (withAnnotations) {
    // The names are collected as copies first, so the annotations are walked once rather than once
    // for each layer. Annotations naming a layer that is not in the sequence are kept.
    std::set<std::string> names;
    for (_DICOMELEMENT *item = FirstItem(*this, sequence); item; item = NextItem(*this, item))
      if (const char *name = ChildString(*this, item, kGraphicLayer))
        names.insert(name);
    DeleteAnnotationsOn(*this, names);
  }
  // Removes the sequence element itself along with its layers; CreateLayer inserts it again when
  // needed.
  DeleteElement(sequence);
  return VTDIC_OK;
}
