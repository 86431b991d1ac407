/* Flat functions of the data set: each takes the data set handle first and forwards to the
   VDicomDS operation of the same name. */
#ifndef VTDIC_FLAT_DATASET_H
#define VTDIC_FLAT_DATASET_H

#include <stdint.h>

#include <vtdic/element.h>
#include <vtdic/export.h>

#ifdef __cplusplus
/* Lets C and C++ callers build, walk and edit a DICOM data set through an opaque handle. A caller
   creates the handle, inserts elements into its tree, sets or reads their values and then frees
   it. The walk and find functions return element pointers, which go back in with the same handle
   to reach neighbours, children or values. In C++ the handle is the real class, named but not
   defined here, so only pointers to it can be used. */
class VDicomDS;
#else
/* C does not make a struct tag a type name by itself; the typedef lets the prototypes below read
   the same in both languages. */
typedef struct VDicomDS VDicomDS; /* opaque to C callers */
#endif

/* A new data set (temporaryPath: the folder for its scratch file, null for the system's), or
   null when memory runs out. V_DicomFreeDS ignores null. */
VTDIC_FLAT VDicomDS *V_DicomCreateDS(const char *temporaryPath);
/* Element pointers obtained from ds refer into its tree, so they must not be used after this call. */
VTDIC_FLAT void V_DicomFreeDS(VDicomDS *ds);

VTDIC_FLAT void V_DicomInitDS(VDicomDS *ds, uint32_t classCode, uint16_t flags);
VTDIC_FLAT void V_DicomResetDS(VDicomDS *ds);
VTDIC_FLAT void V_DicomGetInfoDS(VDicomDS *ds, uint32_t *classCode, uint16_t *flags);
/* Whether the command is a request or a response is passed apart from commandField, and
   V_DicomGetInfoCS hands the two back in the same way. */
VTDIC_FLAT void V_DicomInitCS(VDicomDS *ds, uint16_t commandField, unsigned int request);
VTDIC_FLAT void V_DicomGetInfoCS(VDicomDS *ds, uint16_t *commandField, unsigned int *request);
VTDIC_FLAT void V_DicomGetPreamble(VDicomDS *ds, char *buffer, uint16_t length);
/* The preamble of a DICOM file is 128 bytes of free binary content with no terminator, so length
   alone says how much buffer holds. */
VTDIC_FLAT void V_DicomSetPreamble(VDicomDS *ds, const char *buffer, uint16_t length);
VTDIC_FLAT void V_DicomSetKeepPixelDataIntactFlag(VDicomDS *ds, unsigned int keep);
VTDIC_FLAT unsigned int V_DicomGetKeepPixelDataIntactFlag(VDicomDS *ds);
/* What userData points at stays the caller's and must remain valid for as long as the callback is
   installed. */
VTDIC_FLAT void V_DicomSetDebugDS(VDicomDS *ds, DICOMELEMENTCALLBACK callback, void *userData);
/* The destination comes before the source. Both sides are a data set and an element pointer, so
   swapping them compiles without a warning and copies the wrong way. */
VTDIC_FLAT uint16_t V_DicomCopyDS(VDicomDS *ds, _DICOMELEMENT *destinationParent, VDicomDS *source,
                                  _DICOMELEMENT *sourceElement);

/* reference and child together choose the place in the tree: child tells whether the new element
   goes below reference or beside it. The tag packs group and element into 32 bits, so (0010,0020)
   is 0x00100020. */
VTDIC_FLAT _DICOMELEMENT *V_DicomInsertElement(VDicomDS *ds, _DICOMELEMENT *reference,
                                               unsigned int child, uint32_t tag, uint16_t vr,
                                               unsigned int sequence, uint32_t position);
/* A deleted element is no longer part of the tree, so a walk that deletes must not pass it to
   V_DicomGetNextElement afterwards. */
VTDIC_FLAT _DICOMELEMENT *V_DicomDeleteElement(VDicomDS *ds, _DICOMELEMENT *element);
VTDIC_FLAT _DICOMELEMENT *V_DicomGetRootElement(VDicomDS *ds, _DICOMELEMENT *element);
VTDIC_FLAT _DICOMELEMENT *V_DicomGetParentElement(VDicomDS *ds, _DICOMELEMENT *element);
VTDIC_FLAT _DICOMELEMENT *V_DicomGetChildElement(VDicomDS *ds, _DICOMELEMENT *element,
                                                 unsigned int includeVolatile);
/* sameLevel non-zero keeps the walk among the siblings of element; zero lets it cross levels of
   the tree. The other first, last, previous and next functions take the flag in the same sense. */
VTDIC_FLAT _DICOMELEMENT *V_DicomGetFirstElement(VDicomDS *ds, _DICOMELEMENT *element,
                                                 unsigned int sameLevel,
                                                 unsigned int includeVolatile);
VTDIC_FLAT _DICOMELEMENT *V_DicomGetLastElement(VDicomDS *ds, _DICOMELEMENT *element,
                                                unsigned int sameLevel,
                                                unsigned int includeVolatile);
VTDIC_FLAT _DICOMELEMENT *V_DicomGetPrevElement(VDicomDS *ds, _DICOMELEMENT *element,
                                                unsigned int sameLevel,
                                                unsigned int includeVolatile);
/* To walk a level, start with V_DicomGetFirstElement and pass each returned element back here,
   with both flags unchanged; changing them midway changes which elements the walk visits. */
VTDIC_FLAT _DICOMELEMENT *V_DicomGetNextElement(VDicomDS *ds, _DICOMELEMENT *element,
                                                unsigned int sameLevel,
                                                unsigned int includeVolatile);
/* With a debug callback installed, an element of another data set is reported with code 256
   and gives 0. */
VTDIC_FLAT uint32_t V_DicomGetLevelElement(VDicomDS *ds, _DICOMELEMENT *element);
VTDIC_FLAT unsigned int V_DicomExistsElement(VDicomDS *ds, _DICOMELEMENT *element);
VTDIC_FLAT unsigned int V_DicomIsVolatileElement(VDicomDS *ds, _DICOMELEMENT *element);
/* Unlike the walk functions, the find functions have no includeVolatile argument, so the caller
   cannot choose there whether volatile elements count. */
VTDIC_FLAT _DICOMELEMENT *V_DicomFindFirstElement(VDicomDS *ds, _DICOMELEMENT *element,
                                                  uint32_t tag, unsigned int sameLevel);
VTDIC_FLAT _DICOMELEMENT *V_DicomFindLastElement(VDicomDS *ds, _DICOMELEMENT *element, uint32_t tag,
                                                 unsigned int sameLevel);
VTDIC_FLAT _DICOMELEMENT *V_DicomFindPrevElement(VDicomDS *ds, _DICOMELEMENT *element,
                                                 unsigned int sameLevel);
/* Takes no tag, so the search is carried on by the element passed in: give it the one
   V_DicomFindFirstElement or the previous call returned, not an arbitrary starting point. */
VTDIC_FLAT _DICOMELEMENT *V_DicomFindNextElement(VDicomDS *ds, _DICOMELEMENT *element,
                                                 unsigned int sameLevel);

/* The typed getters return a bare pointer without a length, so this count is what bounds index and
   count in those calls. */
VTDIC_FLAT uint32_t V_DicomGetCountValue(VDicomDS *ds, _DICOMELEMENT *element);
VTDIC_FLAT void V_DicomFreeValue(VDicomDS *ds, _DICOMELEMENT *element);
/* Fills memory of the caller's, which must hold length bytes, whereas the typed getters below
   return a pointer. */
VTDIC_FLAT unsigned int V_DicomGetBinaryValue(VDicomDS *ds, _DICOMELEMENT *element, void *buffer,
                                              uint32_t length);
VTDIC_FLAT unsigned int V_DicomSetBinaryValue(VDicomDS *ds, _DICOMELEMENT *element,
                                              const void *buffer, uint32_t length);
VTDIC_FLAT char *V_DicomGetCharValue(VDicomDS *ds, _DICOMELEMENT *element, uint32_t index,
                                     uint32_t count);
/* There is no unsigned form. An unsigned 16-bit value of 40000 has the bits of the int16_t -25536,
   so cast to uint16_t when the element's VR is unsigned. */
VTDIC_FLAT int16_t *V_DicomGetShortValue(VDicomDS *ds, _DICOMELEMENT *element, uint32_t index,
                                         uint32_t count);
VTDIC_FLAT int32_t *V_DicomGetLongValue(VDicomDS *ds, _DICOMELEMENT *element, uint32_t index,
                                        uint32_t count);
VTDIC_FLAT float *V_DicomGetFloatValue(VDicomDS *ds, _DICOMELEMENT *element, uint32_t index,
                                       uint32_t count);
VTDIC_FLAT double *V_DicomGetDoubleValue(VDicomDS *ds, _DICOMELEMENT *element, uint32_t index,
                                         uint32_t count);
/* Several strings come back behind one char pointer, not as an array of pointers, so the result
   must not be indexed as if each step were a whole string. */
VTDIC_FLAT char *V_DicomGetStringValue(VDicomDS *ds, _DICOMELEMENT *element, uint32_t index,
                                       uint32_t count);
VTDIC_FLAT _VALUEAGE *V_DicomGetAgeValue(VDicomDS *ds, _DICOMELEMENT *element, uint32_t index,
                                         uint32_t count);
VTDIC_FLAT _VALUEDATE *V_DicomGetDateValue(VDicomDS *ds, _DICOMELEMENT *element, uint32_t index,
                                           uint32_t count);
VTDIC_FLAT _VALUETIME *V_DicomGetTimeValue(VDicomDS *ds, _DICOMELEMENT *element, uint32_t index,
                                           uint32_t count);
VTDIC_FLAT _VALUEDATETIME *V_DicomGetDateTimeValue(VDicomDS *ds, _DICOMELEMENT *element,
                                                   uint32_t index, uint32_t count);
/* The setters take no index: values must point at count items of the element type, and a single
   value in the middle cannot be addressed. */
VTDIC_FLAT unsigned int V_DicomSetCharValue(VDicomDS *ds, _DICOMELEMENT *element,
                                            const char *values, uint32_t count);
VTDIC_FLAT unsigned int V_DicomSetShortValue(VDicomDS *ds, _DICOMELEMENT *element,
                                             const int16_t *values, uint32_t count);
VTDIC_FLAT unsigned int V_DicomSetLongValue(VDicomDS *ds, _DICOMELEMENT *element,
                                            const int32_t *values, uint32_t count);
VTDIC_FLAT unsigned int V_DicomSetFloatValue(VDicomDS *ds, _DICOMELEMENT *element,
                                             const float *values, uint32_t count);
VTDIC_FLAT unsigned int V_DicomSetDoubleValue(VDicomDS *ds, _DICOMELEMENT *element,
                                              const double *values, uint32_t count);
VTDIC_FLAT unsigned int V_DicomSetStringValue(VDicomDS *ds, _DICOMELEMENT *element,
                                              const char *values, uint32_t count);
VTDIC_FLAT unsigned int V_DicomSetAgeValue(VDicomDS *ds, _DICOMELEMENT *element,
                                           const _VALUEAGE *values, uint32_t count);
VTDIC_FLAT unsigned int V_DicomSetDateValue(VDicomDS *ds, _DICOMELEMENT *element,
                                            const _VALUEDATE *values, uint32_t count);
VTDIC_FLAT unsigned int V_DicomSetTimeValue(VDicomDS *ds, _DICOMELEMENT *element,
                                            const _VALUETIME *values, uint32_t count);
VTDIC_FLAT unsigned int V_DicomSetDateTimeValue(VDicomDS *ds, _DICOMELEMENT *element,
                                                const _VALUEDATETIME *values, uint32_t count);
/* The call is not told how large text is, so room for the whole converted value must be there
   beforehand. V_DicomGetUTF8Value, by contrast, takes a size. */
VTDIC_FLAT uint32_t V_DicomGetConvertValue(VDicomDS *ds, _DICOMELEMENT *element, char *text);
VTDIC_FLAT unsigned int V_DicomSetConvertValue(VDicomDS *ds, _DICOMELEMENT *element,
                                               const char *text, uint32_t count);

#endif
