/* Flat functions of the module, key and conformance operations of a data set: each takes the
   data set handle first and forwards to the VDicomDS operation of the same name. */
#ifndef VTDIC_FLAT_MODULES_H
#define VTDIC_FLAT_MODULES_H

#include <stdint.h>

#include <vtdic/element.h>
#include <vtdic/export.h>
#include <vtdic/flat/dataset.h>
#include <vtdic/module.h>

/* Modules of the data set's class. The record returned is the data set's own and is valid
   until its next module query. */
VTDIC_FLAT _DICOMMODULE *V_DicomInsertModule(VDicomDS *ds, uint32_t moduleCode, unsigned int all);
VTDIC_FLAT void V_DicomDeleteModule(VDicomDS *ds, uint32_t moduleCode);
VTDIC_FLAT uint32_t V_DicomGetCountModule(VDicomDS *ds);
VTDIC_FLAT _DICOMMODULE *V_DicomFindModule(VDicomDS *ds, uint32_t moduleCode);
VTDIC_FLAT _DICOMMODULE *V_DicomFindIndexModule(VDicomDS *ds, uint32_t index);

/* Non-zero when every element passed; the callback gets the VTDIC_CHECK_... flags of each
   element that did not, and stops the check by answering zero. */
VTDIC_FLAT unsigned int V_DicomConformanceDS(VDicomDS *ds, DICOMELEMENTCALLBACK callback,
                                             void *userData);

/* Directory records. sibling non-zero: the record's level; zero: the whole tree in pre-order. */
VTDIC_FLAT _DICOMELEMENT *V_DicomInsertKey(VDicomDS *ds, _DICOMELEMENT *parent, const char *type,
                                           unsigned int applyModule);
VTDIC_FLAT void V_DicomDeleteKey(VDicomDS *ds, _DICOMELEMENT *key);
VTDIC_FLAT _DICOMELEMENT *V_DicomGetRootKey(VDicomDS *ds, _DICOMELEMENT *key);
VTDIC_FLAT _DICOMELEMENT *V_DicomGetParentKey(VDicomDS *ds, _DICOMELEMENT *key);
VTDIC_FLAT _DICOMELEMENT *V_DicomGetChildKey(VDicomDS *ds, _DICOMELEMENT *key);
VTDIC_FLAT _DICOMELEMENT *V_DicomGetFirstKey(VDicomDS *ds, _DICOMELEMENT *key,
                                             unsigned int sibling);
VTDIC_FLAT _DICOMELEMENT *V_DicomGetLastKey(VDicomDS *ds, _DICOMELEMENT *key, unsigned int sibling);
VTDIC_FLAT _DICOMELEMENT *V_DicomGetPrevKey(VDicomDS *ds, _DICOMELEMENT *key, unsigned int sibling);
VTDIC_FLAT _DICOMELEMENT *V_DicomGetNextKey(VDicomDS *ds, _DICOMELEMENT *key, unsigned int sibling);
VTDIC_FLAT _DICOMELEMENT *V_DicomFindFirstKey(VDicomDS *ds, _DICOMELEMENT *key, const char *type,
                                              unsigned int sibling);
VTDIC_FLAT _DICOMELEMENT *V_DicomFindLastKey(VDicomDS *ds, _DICOMELEMENT *key, const char *type,
                                             unsigned int sibling);
VTDIC_FLAT _DICOMELEMENT *V_DicomFindPrevKey(VDicomDS *ds, _DICOMELEMENT *key,
                                             unsigned int sibling);
VTDIC_FLAT _DICOMELEMENT *V_DicomFindNextKey(VDicomDS *ds, _DICOMELEMENT *key,
                                             unsigned int sibling);
VTDIC_FLAT char *V_DicomGetValueKey(VDicomDS *ds, _DICOMELEMENT *key);

#endif
