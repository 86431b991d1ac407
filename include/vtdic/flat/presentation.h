/* Flat functions of presentation states: identification, referenced images, graphic layers,
   annotation items, graphic and text objects, annotation module objects and files. Each takes
   the data set handle first and forwards to the VDicomDS operation of the same name. */
#ifndef VTDIC_FLAT_PRESENTATION_H
#define VTDIC_FLAT_PRESENTATION_H

#include <stdint.h>

#include <vtdic/annotation.h>
#include <vtdic/element.h>
#include <vtdic/export.h>
#include <vtdic/flat/dataset.h>
#include <vtdic/presentation.h>

/* Lets callers build, read and edit a DICOM presentation state through plain functions over a data
   set handle. Two kinds of key run through the calls: an index, name or UID picks an entry, while
   a _DICOMELEMENT pointer picks a sequence item and is handed on from call to call. The usual path
   is to find or look up an item first, then pass it to the functions that count, read or change
   what lies beneath it. Layers and annotation items are separate lists tied by the layer name. The
   closing group converts between the stored objects and VtAnnObject, and saves and loads such
   objects by page. */
VTDIC_FLAT uint16_t V_DicomSetPresStateInfo(VDicomDS *ds, const tagDICOMPRESSTATEINFO *info);
/* The record's size travels as an argument beside the pointer, as in the other getters here that
   fill a caller's record; the matching setter takes none. */
VTDIC_FLAT uint16_t V_DicomGetPresStateInfo(VDicomDS *ds, tagDICOMPRESSTATEINFO *info,
                                            unsigned int size);
/* frames is a bare pointer without a length, so frameCount must match the array behind it. DICOM
   numbers frames from 1, and a reference without frame numbers stands for the whole image. */
VTDIC_FLAT uint16_t V_DicomAddPresStateImageRefByFileName(VDicomDS *ds, const char *fileName,
                                                          const int32_t *frames,
                                                          unsigned int frameCount);
/* ds is the presentation state that gains the reference and image is the data set referred to.
   Both have the same type, so the compiler does not notice when they are swapped. */
VTDIC_FLAT uint16_t V_DicomAddPresStateImageRefByDS(VDicomDS *ds, VDicomDS *image,
                                                    const int32_t *frames, unsigned int frameCount);
VTDIC_FLAT uint16_t V_DicomRemovePresStateImageRefBySOPInstance(VDicomDS *ds, const char *uid);
VTDIC_FLAT uint16_t V_DicomRemoveAllPresStateImageRefs(VDicomDS *ds);
/* The position is given together with a series item, so a full listing is two nested loops: an
   outer walk over the series items, and an inner one over the count for each. Two series with 2
   and 3 images give 5 references in all. */
VTDIC_FLAT char *V_DicomGetPresStateImageRefSOPInstance(VDicomDS *ds, _DICOMELEMENT *seriesItem,
                                                        unsigned int index);
VTDIC_FLAT uint16_t V_DicomGetPresStateImageRefCount(VDicomDS *ds, _DICOMELEMENT *seriesItem,
                                                     unsigned int *count);
VTDIC_FLAT _DICOMELEMENT *V_DicomFindFirstPresStateRefSeriesItem(VDicomDS *ds);
/* The item from the previous step is the only record of the place in the walk, so fetch the next
   item before any call that could remove the current one. */
VTDIC_FLAT _DICOMELEMENT *V_DicomFindNextPresStateRefSeriesItem(VDicomDS *ds,
                                                                _DICOMELEMENT *seriesItem);
VTDIC_FLAT _DICOMELEMENT *V_DicomGetPresStateImageRefBySOPInstance(VDicomDS *ds, const char *uid);

/* index is an output here, whereas the calls below that take a plain index read it to pick a
   layer. */
VTDIC_FLAT uint16_t V_DicomCreateLayer(VDicomDS *ds, const tagDICOMGRAPHICLAYER *layer,
                                       unsigned int *index);
VTDIC_FLAT uint16_t V_DicomGetLayerInfo(VDicomDS *ds, unsigned int index,
                                        tagDICOMGRAPHICLAYER *layer, unsigned int size);
/* Annotation items refer to a layer by name and not by index, so a changed name matters to each
   item that still holds the old one. */
VTDIC_FLAT uint16_t V_DicomSetLayerInfo(VDicomDS *ds, unsigned int index,
                                        const tagDICOMGRAPHICLAYER *layer);
/* withAnnotations decides about the annotation items on the layer. Items that are kept still carry
   the layer's name after its entry has gone. */
VTDIC_FLAT uint16_t V_DicomRemoveLayerByIndex(VDicomDS *ds, unsigned int index,
                                              unsigned int withAnnotations);
VTDIC_FLAT uint16_t V_DicomRemoveLayerByName(VDicomDS *ds, const char *name,
                                             unsigned int withAnnotations);
VTDIC_FLAT uint16_t V_DicomRemoveAllLayers(VDicomDS *ds, unsigned int withAnnotations);
VTDIC_FLAT uint16_t V_DicomGetLayerCount(VDicomDS *ds, unsigned int *count);
/* The result is a signed int, while the functions that take a layer index expect unsigned int.
   Check for a negative value before passing it on, because -1 would convert to 4294967295. */
VTDIC_FLAT uint16_t V_DicomGetLayerIndex(VDicomDS *ds, const char *name, int *index);
/* This and V_DicomGetGraphicObjectCount both take a plain _DICOMELEMENT pointer, so the compiler
   cannot tell which sequence an item comes from; check that before replacing one call with the
   other. */
VTDIC_FLAT uint16_t V_DicomGetLayerGraphicObjectCount(VDicomDS *ds, _DICOMELEMENT *item,
                                                      unsigned int *count);
VTDIC_FLAT uint16_t V_DicomRemoveLayerGraphicObjects(VDicomDS *ds, _DICOMELEMENT *item);
VTDIC_FLAT uint16_t V_DicomGetLayerTextObjectCount(VDicomDS *ds, _DICOMELEMENT *item,
                                                   unsigned int *count);
VTDIC_FLAT uint16_t V_DicomRemoveLayerTextObjects(VDicomDS *ds, _DICOMELEMENT *item);
VTDIC_FLAT _DICOMELEMENT *V_DicomGetLayerElementByIndex(VDicomDS *ds, unsigned int index);
VTDIC_FLAT _DICOMELEMENT *V_DicomGetLayerElementByName(VDicomDS *ds, const char *name);

VTDIC_FLAT _DICOMELEMENT *V_DicomFindFirstGraphicAnnSQItem(VDicomDS *ds);
VTDIC_FLAT _DICOMELEMENT *V_DicomFindNextGraphicAnnSQItem(VDicomDS *ds, _DICOMELEMENT *item);
VTDIC_FLAT char *V_DicomGetLayerName(VDicomDS *ds, _DICOMELEMENT *item);
/* The name is what ties an annotation item to its layer, so writing another one moves the objects
   of the item to that layer. */
VTDIC_FLAT uint16_t V_DicomSetLayerName(VDicomDS *ds, _DICOMELEMENT *item, const char *name);
/* Gives back a status and not the new item, so the item has to be found with the first/next walk
   before objects can be added to it. */
VTDIC_FLAT uint16_t V_DicomCreateGraphicAnnSQItem(VDicomDS *ds, uint32_t position,
                                                  const char *layer);
VTDIC_FLAT uint16_t V_DicomAddLayerImageRef(VDicomDS *ds, _DICOMELEMENT *item, const char *uid);
VTDIC_FLAT uint16_t V_DicomGetLayerImageRefCount(VDicomDS *ds, _DICOMELEMENT *item,
                                                 unsigned int *count);
VTDIC_FLAT uint16_t V_DicomRemoveImageRefFromLayer(VDicomDS *ds, _DICOMELEMENT *item,
                                                   const char *uid);
/* In DICOM an annotation item without image references applies to all images of the presentation
   state, so clearing them widens the item's reach instead of hiding it. */
VTDIC_FLAT uint16_t V_DicomRemoveAllImageRefsFromLayer(VDicomDS *ds, _DICOMELEMENT *item);
VTDIC_FLAT uint16_t V_DicomRemoveAllImageRefFromAllLayers(VDicomDS *ds);
VTDIC_FLAT _DICOMELEMENT *V_DicomGetLayerImageRefElement(VDicomDS *ds, _DICOMELEMENT *item,
                                                         const char *uid);
VTDIC_FLAT char *V_DicomGetLayerImageRefSOPInstance(VDicomDS *ds, _DICOMELEMENT *item,
                                                    unsigned int index);

/* The object goes into an existing annotation item, so the order of work is layer, annotation
   item, then objects. */
VTDIC_FLAT uint16_t V_DicomCreateGraphicObject(VDicomDS *ds, _DICOMELEMENT *item,
                                               const tagDICOMGRAPHICOBJECT *object,
                                               unsigned int checkLayer);
/* Sequence items are numbered by position, so a removal shifts those after it. When several are to
   go, work from the highest index down. */
VTDIC_FLAT uint16_t V_DicomRemoveGraphicObject(VDicomDS *ds, _DICOMELEMENT *item,
                                               unsigned int index);
VTDIC_FLAT uint16_t V_DicomGetGraphicObjectInfo(VDicomDS *ds, _DICOMELEMENT *item,
                                                unsigned int index, tagDICOMGRAPHICOBJECT *object,
                                                unsigned int size);
VTDIC_FLAT uint16_t V_DicomSetGraphicObjectInfo(VDicomDS *ds, _DICOMELEMENT *item,
                                                unsigned int index,
                                                const tagDICOMGRAPHICOBJECT *object);
VTDIC_FLAT uint16_t V_DicomGetGraphicObjectCount(VDicomDS *ds, _DICOMELEMENT *item,
                                                 unsigned int *count);
VTDIC_FLAT uint16_t V_DicomRemoveAllGraphicObjects(VDicomDS *ds, _DICOMELEMENT *item);
/* Counts the points of one object, hence the index. DICOM stores each point as a pair of values,
   so 3 points stand for 6 values in Graphic Data (0070,0022). */
VTDIC_FLAT uint16_t V_DicomGetGraphicObjPointCount(VDicomDS *ds, _DICOMELEMENT *item,
                                                   unsigned int index, unsigned int *count);
VTDIC_FLAT _DICOMELEMENT *V_DicomGetGraphicObjElement(VDicomDS *ds, _DICOMELEMENT *item,
                                                      unsigned int index);
/* Text and graphic objects of an item lie in separate sequences, so the same index in the two
   families names unrelated objects. */
VTDIC_FLAT uint16_t V_DicomCreateTextObject(VDicomDS *ds, _DICOMELEMENT *item,
                                            const tagDICOMTEXTOBJECT *object,
                                            unsigned int checkLayer);
VTDIC_FLAT uint16_t V_DicomRemoveTextObject(VDicomDS *ds, _DICOMELEMENT *item, unsigned int index);
VTDIC_FLAT uint16_t V_DicomGetTextObjectInfo(VDicomDS *ds, _DICOMELEMENT *item, unsigned int index,
                                             tagDICOMTEXTOBJECT *object, unsigned int size);
VTDIC_FLAT uint16_t V_DicomSetTextObjectInfo(VDicomDS *ds, _DICOMELEMENT *item, unsigned int index,
                                             const tagDICOMTEXTOBJECT *object);
VTDIC_FLAT uint16_t V_DicomGetTextObjectCount(VDicomDS *ds, _DICOMELEMENT *item,
                                              unsigned int *count);
VTDIC_FLAT uint16_t V_DicomRemoveAllTextObjects(VDicomDS *ds, _DICOMELEMENT *item);
VTDIC_FLAT _DICOMELEMENT *V_DicomGetTextObjElement(VDicomDS *ds, _DICOMELEMENT *item,
                                                   unsigned int index);

VTDIC_FLAT uint16_t V_DicomConvertVANTROAnnObjToDicomAnnObjs(VDicomDS *ds, VtAnnObject *object,
                                                             _DICOMELEMENT *item,
                                                             unsigned int reserved);
/* object is a pointer to a pointer because the VtAnnObject is handed back through it; the opposite
   conversion takes the object itself as input. */
VTDIC_FLAT uint16_t V_DicomConvertDicomAnnObjToVANTROAnnObj(VDicomDS *ds, VtAnnObject **object,
                                                            const tagDICOMGRAPHICOBJECT *graphic,
                                                            const tagDICOMTEXTOBJECT *text);
/* userData is an untyped pointer, so its target must outlive the conversions that may use it. */
VTDIC_FLAT void V_DicomSetAnnConversionCallback(VDicomDS *ds, DICOMANNCONVERSIONCALLBACK callback,
                                                void *userData);
VTDIC_FLAT void V_DicomSetAnnTextExtentCallback(VDicomDS *ds, DICOMTEXTEXTENTCALLBACK callback,
                                                void *userData);
VTDIC_FLAT uint16_t V_DicomAnnSave(VDicomDS *ds, VtAnnObject *container, unsigned int format,
                                   unsigned int reserved, const _SAVEFILEOPTION *options, int page,
                                   uint32_t *creatorTag);
/* The container comes back through a double pointer, while V_DicomAnnSave takes an existing one. */
VTDIC_FLAT uint16_t V_DicomAnnLoad(VDicomDS *ds, VtAnnObject **container, int page,
                                   const _LOADFILEOPTION *options);
/* Has two outputs, and creatorTag is the same kind of 32-bit value that V_DicomAnnSave writes. */
VTDIC_FLAT uint16_t V_DicomAnnCount(VDicomDS *ds, int *present, uint32_t *creatorTag);
VTDIC_FLAT uint16_t V_DicomAnnDelete(VDicomDS *ds, int page, int innerPage);

/* Process-wide: the annotation module data sets load from now on (null: libVTRAN14N.so). */
VTDIC_FLAT uint16_t V_DicomRegisterAnnModule(const tagANNMODULE *module);

#endif
