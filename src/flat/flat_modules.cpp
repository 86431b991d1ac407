/*
 * Exposes the module and key operations of a data set as free functions. Modules are reached by
 * code or by position, and keys form a tree that callers walk through parent, child and sibling
 * steps, feeding each returned element into the next call. The data set must be live, as it is
 * used without a test.
 */
#include <vtdic/flat/modules.h>

#include <vtdic/dataset.h>

_DICOMMODULE *V_DicomInsertModule(VDicomDS *ds, uint32_t moduleCode, unsigned int all) {
  return ds->InsertModule(moduleCode, all);
}
// Reports nothing back; V_DicomFindModule with the same code can show whether the module is still
// there.
void V_DicomDeleteModule(VDicomDS *ds, uint32_t moduleCode) { ds->DeleteModule(moduleCode); }
uint32_t V_DicomGetCountModule(VDicomDS *ds) { return ds->GetCountModule(); }
_DICOMMODULE *V_DicomFindModule(VDicomDS *ds, uint32_t moduleCode) {
  return ds->FindModule(moduleCode);
}
// Takes a position where V_DicomFindModule takes a code. Both are uint32_t, so mixing them up
// compiles.
_DICOMMODULE *V_DicomFindIndexModule(VDicomDS *ds, uint32_t index) {
  return ds->FindIndexModule(index);
}

unsigned int V_DicomConformanceDS(VDicomDS *ds, DICOMELEMENTCALLBACK callback, void *userData) {
  return ds->ConformanceDS(callback, userData);
}

_DICOMELEMENT *V_DicomInsertKey(VDicomDS *ds, _DICOMELEMENT *parent, const char *type,
                                unsigned int applyModule) {
  return ds->InsertKey(parent, type, applyModule);
}
// Returns no following key, so a loop that deletes while walking must fetch the next key first.
void V_DicomDeleteKey(VDicomDS *ds, _DICOMELEMENT *key) { ds->DeleteKey(key); }
_DICOMELEMENT *V_DicomGetRootKey(VDicomDS *ds, _DICOMELEMENT *key) { return ds->GetRootKey(key); }
_DICOMELEMENT *V_DicomGetParentKey(VDicomDS *ds, _DICOMELEMENT *key) {
  return ds->GetParentKey(key);
}
_DICOMELEMENT *V_DicomGetChildKey(VDicomDS *ds, _DICOMELEMENT *key) { return ds->GetChildKey(key); }
_DICOMELEMENT *V_DicomGetFirstKey(VDicomDS *ds, _DICOMELEMENT *key, unsigned int sibling) {
  return ds->GetFirstKey(key, sibling);
}
_DICOMELEMENT *V_DicomGetLastKey(VDicomDS *ds, _DICOMELEMENT *key, unsigned int sibling) {
  return ds->GetLastKey(key, sibling);
}
_DICOMELEMENT *V_DicomGetPrevKey(VDicomDS *ds, _DICOMELEMENT *key, unsigned int sibling) {
  return ds->GetPrevKey(key, sibling);
}
_DICOMELEMENT *V_DicomGetNextKey(VDicomDS *ds, _DICOMELEMENT *key, unsigned int sibling) {
  return ds->GetNextKey(key, sibling);
}
_DICOMELEMENT *V_DicomFindFirstKey(VDicomDS *ds, _DICOMELEMENT *key, const char *type,
                                   unsigned int sibling) {
  return ds->FindFirstKey(key, type, sibling);
}
_DICOMELEMENT *V_DicomFindLastKey(VDicomDS *ds, _DICOMELEMENT *key, const char *type,
                                  unsigned int sibling) {
  return ds->FindLastKey(key, type, sibling);
}
// Takes no type, unlike V_DicomFindFirstKey and V_DicomFindLastKey; the caller supplies only the
// key to continue from and the sibling flag.
_DICOMELEMENT *V_DicomFindPrevKey(VDicomDS *ds, _DICOMELEMENT *key, unsigned int sibling) {
  return ds->FindPrevKey(key, sibling);
}
_DICOMELEMENT *V_DicomFindNextKey(VDicomDS *ds, _DICOMELEMENT *key, unsigned int sibling) {
  return ds->FindNextKey(key, sibling);
}
char *V_DicomGetValueKey(VDicomDS *ds, _DICOMELEMENT *key) { return ds->GetValueKey(key); }
