/* Compiled as C99: modules, directory records and the conformance check through the flat
   functions, as a C caller uses them. */
#include <string.h>

#include <vtdic/flat.h>

static unsigned int CountReports(_DICOMELEMENT *element, uint16_t flags, void *userData) {
  (void)element;
  (void)flags;
  ++*(unsigned int *)userData;
  return 1;
}

/* 0 when every step gave what it should, else the number of the first step that did not. */
int vtdic_c99_modules_and_keys(void) {
  VDicomDS *ds = V_DicomCreateDS(NULL);
  _DICOMMODULE *module;
  _DICOMELEMENT *patient, *study, *name;
  unsigned int reports = 0;
  int result = 0;
  if (!ds)
    return 1;
  V_DicomInitDS(ds, 0, 0x1000); /* Computed Radiography, mandatory elements */
  module = V_DicomFindModule(ds, 0);
  if (!module || module->code != 0 || module->count == 0)
    result = 2;
  else if (V_DicomGetCountModule(ds) == 0 || !V_DicomFindIndexModule(ds, 0))
    result = 3;
  name = V_DicomFindFirstElement(ds, NULL, VTDIC_TAG(0x0010, 0x0010), 1);
  if (!result && !name)
    result = 4;
  V_DicomDeleteModule(ds, 0);
  if (!result && V_DicomFindModule(ds, 0))
    result = 5;
  if (!result && !V_DicomInsertModule(ds, 0, 1))
    result = 6;
  if (!result && (V_DicomConformanceDS(ds, CountReports, &reports) || reports == 0))
    result = 7; /* empty type 1 and 2 elements have too few values */

  V_DicomInitDS(ds, 0xFFFF, 0x0024);
  patient = V_DicomInsertKey(ds, NULL, "PATIENT", 1);
  study = V_DicomInsertKey(ds, patient, "STUDY", 1);
  if (!result && (!patient || !study))
    result = 8;
  if (!result &&
      (V_DicomGetChildKey(ds, patient) != study || V_DicomGetParentKey(ds, study) != patient ||
       V_DicomGetRootKey(ds, study) != patient))
    result = 9;
  if (!result &&
      (V_DicomGetNextKey(ds, patient, 0) != study || V_DicomGetPrevKey(ds, study, 0) != patient ||
       V_DicomGetFirstKey(ds, NULL, 0) != patient || V_DicomGetLastKey(ds, NULL, 0) != study))
    result = 10;
  if (!result && (V_DicomFindFirstKey(ds, NULL, "STUDY", 0) != study ||
                  V_DicomFindLastKey(ds, NULL, "PATIENT", 0) != patient ||
                  V_DicomFindNextKey(ds, patient, 0) || V_DicomFindPrevKey(ds, study, 0)))
    result = 11;
  if (!result && strcmp(V_DicomGetValueKey(ds, study), "STUDY") != 0)
    result = 12;
  V_DicomDeleteKey(ds, patient);
  if (!result && V_DicomGetFirstKey(ds, NULL, 0))
    result = 13;
  V_DicomFreeDS(ds);
  return result;
}
