/*
 * Exposes the presentation state operations of a data set as free functions: image references,
 * graphic layers, annotation items with their graphic and text objects, and conversion to and from
 * VtAnnObject. Callers first obtain a sequence item from a find or lookup call and then pass it,
 * often with an index, to the calls that read or change what it holds. Status calls return a
 * 16-bit code and deliver data through pointers, while lookups return the element or string
 * directly. Arguments pass through unchanged, and the data set must be live.
 */
#include <vtdic/flat/presentation.h>

#include <vtdic/dataset.h>

uint16_t V_DicomSetPresStateInfo(VDicomDS *ds, const tagDICOMPRESSTATEINFO *info) {
  return ds->SetPresStateInfo(info);
}
uint16_t V_DicomGetPresStateInfo(VDicomDS *ds, tagDICOMPRESSTATEINFO *info, unsigned int size) {
  return ds->GetPresStateInfo(info, size);
}
// The frame array has no end mark, so frameCount must match the number of int32_t values it holds.
uint16_t V_DicomAddPresStateImageRefByFileName(VDicomDS *ds, const char *fileName,
                                               const int32_t *frames, unsigned int frameCount) {
  return ds->AddPresStateImageRefByFileName(fileName, frames, frameCount);
}
// Both data sets have the same type, so swapping them compiles: the first is the presentation
// state being changed, the second the image it is to refer to.
uint16_t V_DicomAddPresStateImageRefByDS(VDicomDS *ds, VDicomDS *image, const int32_t *frames,
                                         unsigned int frameCount) {
  return ds->AddPresStateImageRefByDS(image, frames, frameCount);
}
uint16_t V_DicomRemovePresStateImageRefBySOPInstance(VDicomDS *ds, const char *uid) {
  return ds->RemovePresStateImageRefBySOPInstance(uid);
}
uint16_t V_DicomRemoveAllPresStateImageRefs(VDicomDS *ds) {
  return ds->RemoveAllPresStateImageRefs();
}
// The index counts within the given series item, so the matching bound is
// V_DicomGetPresStateImageRefCount for that same item.
char *V_DicomGetPresStateImageRefSOPInstance(VDicomDS *ds, _DICOMELEMENT *seriesItem,
                                             unsigned int index) {
  return ds->GetPresStateImageRefSOPInstance(seriesItem, index);
}
uint16_t V_DicomGetPresStateImageRefCount(VDicomDS *ds, _DICOMELEMENT *seriesItem,
                                          unsigned int *count) {
  return ds->GetPresStateImageRefCount(seriesItem, count);
}
_DICOMELEMENT *V_DicomFindFirstPresStateRefSeriesItem(VDicomDS *ds) {
  return ds->FindFirstPresStateRefSeriesItem();
}
// Continues from the item returned by the previous call. A loop starts with
// V_DicomFindFirstPresStateRefSeriesItem and must not pass an item that has been removed in
// between.
_DICOMELEMENT *V_DicomFindNextPresStateRefSeriesItem(VDicomDS *ds, _DICOMELEMENT *seriesItem) {
  return ds->FindNextPresStateRefSeriesItem(seriesItem);
}
_DICOMELEMENT *V_DicomGetPresStateImageRefBySOPInstance(VDicomDS *ds, const char *uid) {
  return ds->GetPresStateImageRefBySOPInstance(uid);
}
// The layer's index comes back through the pointer, and the return value is only the status.
uint16_t V_DicomCreateLayer(VDicomDS *ds, const tagDICOMGRAPHICLAYER *layer, unsigned int *index) {
  return ds->CreateLayer(layer, index);
}
// The size argument belongs to the structure being filled; V_DicomSetLayerInfo only reads its
// structure and takes none.
uint16_t V_DicomGetLayerInfo(VDicomDS *ds, unsigned int index, tagDICOMGRAPHICLAYER *layer,
                             unsigned int size) {
  return ds->GetLayerInfo(index, layer, size);
}
uint16_t V_DicomSetLayerInfo(VDicomDS *ds, unsigned int index, const tagDICOMGRAPHICLAYER *layer) {
  return ds->SetLayerInfo(index, layer);
}
// The withAnnotations flag is the caller's choice about the annotations tied to the layer. Indexes
// fetched before a removal should be looked up again, since the set of layers has changed.
uint16_t V_DicomRemoveLayerByIndex(VDicomDS *ds, unsigned int index, unsigned int withAnnotations) {
  return ds->RemoveLayerByIndex(index, withAnnotations);
}
uint16_t V_DicomRemoveLayerByName(VDicomDS *ds, const char *name, unsigned int withAnnotations) {
  return ds->RemoveLayerByName(name, withAnnotations);
}
uint16_t V_DicomRemoveAllLayers(VDicomDS *ds, unsigned int withAnnotations) {
  return ds->RemoveAllLayers(withAnnotations);
}
uint16_t V_DicomGetLayerCount(VDicomDS *ds, unsigned int *count) {
  return ds->GetLayerCount(count);
}
// Writes a signed int, while V_DicomCreateLayer writes an unsigned one, so the two calls cannot
// share a variable without a cast. Together with V_DicomGetLayerName it links the name and index
// forms of the layer calls.
uint16_t V_DicomGetLayerIndex(VDicomDS *ds, const char *name, int *index) {
  return ds->GetLayerIndex(name, index);
}
// Despite the layer in its name, it selects by sequence item and not by layer index or name.
uint16_t V_DicomGetLayerGraphicObjectCount(VDicomDS *ds, _DICOMELEMENT *item, unsigned int *count) {
  return ds->GetLayerGraphicObjectCount(item, count);
}
uint16_t V_DicomRemoveLayerGraphicObjects(VDicomDS *ds, _DICOMELEMENT *item) {
  return ds->RemoveLayerGraphicObjects(item);
}
uint16_t V_DicomGetLayerTextObjectCount(VDicomDS *ds, _DICOMELEMENT *item, unsigned int *count) {
  return ds->GetLayerTextObjectCount(item, count);
}
uint16_t V_DicomRemoveLayerTextObjects(VDicomDS *ds, _DICOMELEMENT *item) {
  return ds->RemoveLayerTextObjects(item);
}
// Gives the element of a layer, for callers that need more than V_DicomGetLayerInfo copies out.
// The variant below does the same by name.
_DICOMELEMENT *V_DicomGetLayerElementByIndex(VDicomDS *ds, unsigned int index) {
  return ds->GetLayerElementByIndex(index);
}
_DICOMELEMENT *V_DicomGetLayerElementByName(VDicomDS *ds, const char *name) {
  return ds->GetLayerElementByName(name);
}
_DICOMELEMENT *V_DicomFindFirstGraphicAnnSQItem(VDicomDS *ds) {
  return ds->FindFirstGraphicAnnSQItem();
}
// Takes the item from the previous step. When a loop also deletes items, the next one has to be
// fetched before the current one goes.
_DICOMELEMENT *V_DicomFindNextGraphicAnnSQItem(VDicomDS *ds, _DICOMELEMENT *item) {
  return ds->FindNextGraphicAnnSQItem(item);
}
char *V_DicomGetLayerName(VDicomDS *ds, _DICOMELEMENT *item) { return ds->GetLayerName(item); }
uint16_t V_DicomSetLayerName(VDicomDS *ds, _DICOMELEMENT *item, const char *name) {
  return ds->SetLayerName(item, name);
}
// Returns a status and not the new item, so a caller that wants to fill the item must find it
// afterwards through the find calls above.
uint16_t V_DicomCreateGraphicAnnSQItem(VDicomDS *ds, uint32_t position, const char *layer) {
  return ds->CreateGraphicAnnSQItem(position, layer);
}
uint16_t V_DicomAddLayerImageRef(VDicomDS *ds, _DICOMELEMENT *item, const char *uid) {
  return ds->AddLayerImageRef(item, uid);
}
uint16_t V_DicomGetLayerImageRefCount(VDicomDS *ds, _DICOMELEMENT *item, unsigned int *count) {
  return ds->GetLayerImageRefCount(item, count);
}
// Removes by UID within one item. The two calls below widen the scope: first to all references of
// an item, then, with no item argument at all, to those of every layer.
uint16_t V_DicomRemoveImageRefFromLayer(VDicomDS *ds, _DICOMELEMENT *item, const char *uid) {
  return ds->RemoveImageRefFromLayer(item, uid);
}
uint16_t V_DicomRemoveAllImageRefsFromLayer(VDicomDS *ds, _DICOMELEMENT *item) {
  return ds->RemoveAllImageRefsFromLayer(item);
}
uint16_t V_DicomRemoveAllImageRefFromAllLayers(VDicomDS *ds) {
  return ds->RemoveAllImageRefFromAllLayers();
}
_DICOMELEMENT *V_DicomGetLayerImageRefElement(VDicomDS *ds, _DICOMELEMENT *item, const char *uid) {
  return ds->GetLayerImageRefElement(item, uid);
}
char *V_DicomGetLayerImageRefSOPInstance(VDicomDS *ds, _DICOMELEMENT *item, unsigned int index) {
  return ds->GetLayerImageRefSOPInstance(item, index);
}
// The checkLayer flag is forwarded as given, so any test of the layer takes place in the data set
// and shows up in the returned status.
uint16_t V_DicomCreateGraphicObject(VDicomDS *ds, _DICOMELEMENT *item,
                                    const tagDICOMGRAPHICOBJECT *object, unsigned int checkLayer) {
  return ds->CreateGraphicObject(item, object, checkLayer);
}
uint16_t V_DicomRemoveGraphicObject(VDicomDS *ds, _DICOMELEMENT *item, unsigned int index) {
  return ds->RemoveGraphicObject(item, index);
}
// Item and index together name one object; the index has meaning only within that item, and its
// bound is V_DicomGetGraphicObjectCount for it.
uint16_t V_DicomGetGraphicObjectInfo(VDicomDS *ds, _DICOMELEMENT *item, unsigned int index,
                                     tagDICOMGRAPHICOBJECT *object, unsigned int size) {
  return ds->GetGraphicObjectInfo(item, index, object, size);
}
// Takes the structure as const and without a size. Reading the object first, changing the wanted
// fields and writing it back keeps the remaining fields as they were read.
uint16_t V_DicomSetGraphicObjectInfo(VDicomDS *ds, _DICOMELEMENT *item, unsigned int index,
                                     const tagDICOMGRAPHICOBJECT *object) {
  return ds->SetGraphicObjectInfo(item, index, object);
}
uint16_t V_DicomGetGraphicObjectCount(VDicomDS *ds, _DICOMELEMENT *item, unsigned int *count) {
  return ds->GetGraphicObjectCount(item, count);
}
uint16_t V_DicomRemoveAllGraphicObjects(VDicomDS *ds, _DICOMELEMENT *item) {
  return ds->RemoveAllGraphicObjects(item);
}
// Asks for the point count alone, so a caller can allocate room for the points before requesting
// the whole object.
uint16_t V_DicomGetGraphicObjPointCount(VDicomDS *ds, _DICOMELEMENT *item, unsigned int index,
                                        unsigned int *count) {
  return ds->GetGraphicObjPointCount(item, index, count);
}
_DICOMELEMENT *V_DicomGetGraphicObjElement(VDicomDS *ds, _DICOMELEMENT *item, unsigned int index) {
  return ds->GetGraphicObjElement(item, index);
}
uint16_t V_DicomCreateTextObject(VDicomDS *ds, _DICOMELEMENT *item,
                                 const tagDICOMTEXTOBJECT *object, unsigned int checkLayer) {
  return ds->CreateTextObject(item, object, checkLayer);
}
// Text objects are numbered apart from graphic objects: the index must come from the text calls,
// even when both kinds sit in the same item.
uint16_t V_DicomRemoveTextObject(VDicomDS *ds, _DICOMELEMENT *item, unsigned int index) {
  return ds->RemoveTextObject(item, index);
}
uint16_t V_DicomGetTextObjectInfo(VDicomDS *ds, _DICOMELEMENT *item, unsigned int index,
                                  tagDICOMTEXTOBJECT *object, unsigned int size) {
  return ds->GetTextObjectInfo(item, index, object, size);
}
uint16_t V_DicomSetTextObjectInfo(VDicomDS *ds, _DICOMELEMENT *item, unsigned int index,
                                  const tagDICOMTEXTOBJECT *object) {
  return ds->SetTextObjectInfo(item, index, object);
}
uint16_t V_DicomGetTextObjectCount(VDicomDS *ds, _DICOMELEMENT *item, unsigned int *count) {
  return ds->GetTextObjectCount(item, count);
}
uint16_t V_DicomRemoveAllTextObjects(VDicomDS *ds, _DICOMELEMENT *item) {
  return ds->RemoveAllTextObjects(item);
}
_DICOMELEMENT *V_DicomGetTextObjElement(VDicomDS *ds, _DICOMELEMENT *item, unsigned int index) {
  return ds->GetTextObjElement(item, index);
}
// One source object may yield several DICOM objects, as the plural in the name suggests, so the
// target is a sequence item and not a single object structure.
uint16_t V_DicomConvertVANTROAnnObjToDicomAnnObjs(VDicomDS *ds, VtAnnObject *object,
                                                  _DICOMELEMENT *item, unsigned int reserved) {
  return ds->ConvertVANTROAnnObjToDicomAnnObjs(object, item, reserved);
}
// The result is written through a pointer to a pointer, so the caller passes the address of its
// own variable. Graphic and text sources have separate arguments of different types and cannot be
// swapped by mistake.
uint16_t V_DicomConvertDicomAnnObjToVANTROAnnObj(VDicomDS *ds, VtAnnObject **object,
                                                 const tagDICOMGRAPHICOBJECT *graphic,
                                                 const tagDICOMTEXTOBJECT *text) {
  return ds->ConvertDicomAnnObjToVANTROAnnObj(object, graphic, text);
}
// The user pointer is handed over with the callback, so whatever it points to must stay alive for
// as long as the callback can be called. The same holds for the text extent callback below.
void V_DicomSetAnnConversionCallback(VDicomDS *ds, DICOMANNCONVERSIONCALLBACK callback,
                                     void *userData) {
  ds->SetAnnConversionCallback(callback, userData);
}
void V_DicomSetAnnTextExtentCallback(VDicomDS *ds, DICOMTEXTEXTENTCALLBACK callback,
                                     void *userData) {
  ds->SetAnnTextExtentCallback(callback, userData);
}
// The container goes in as a single pointer, while V_DicomAnnLoad takes a pointer to a pointer
// because it delivers one. The page and options arguments also stand in opposite order in the two
// calls.
uint16_t V_DicomAnnSave(VDicomDS *ds, VtAnnObject *container, unsigned int format,
                        unsigned int reserved, const _SAVEFILEOPTION *options, int page,
                        uint32_t *creatorTag) {
  return ds->AnnSave(container, format, reserved, options, page, creatorTag);
}
uint16_t V_DicomAnnLoad(VDicomDS *ds, VtAnnObject **container, int page,
                        const _LOADFILEOPTION *options) {
  return ds->AnnLoad(container, page, options);
}
// Delivers a present value and a creator tag through two pointers; the return value is the status
// and must not be taken for a count.
uint16_t V_DicomAnnCount(VDicomDS *ds, int *present, uint32_t *creatorTag) {
  return ds->AnnCount(present, creatorTag);
}
uint16_t V_DicomAnnDelete(VDicomDS *ds, int page, int innerPage) {
  return ds->AnnDelete(page, innerPage);
}

// Takes no data set and calls a static member, so the registration is not made on any particular
// data set.
uint16_t V_DicomRegisterAnnModule(const tagANNMODULE *module) {
  return VDicomDS::RegisterAnnModule(module);
}
