/* Compiled as C99: saving and loading through the flat functions, as a C application does. */
#include <stddef.h>

#include <vtdic/flat.h>

/* Saves a one-element data set to path as a raw implicit VR data set and loads it back; 1 when
   the element comes back. */
int vtdic_c99_save_and_load(const char *path) {
  VDicomDS *ds = V_DicomCreateDS(NULL);
  VDicomDS *back = V_DicomCreateDS(NULL);
  int ok = 0;
  if (ds && back) {
    _DICOMELEMENT *name = V_DicomInsertElement(ds, NULL, 0, VTDIC_TAG(0x0010, 0x0010), 0, 0, 0);
    ok = name && V_DicomSetBinaryValue(ds, name, "DOE^J ", 6) &&
         V_DicomSaveDS(ds, path, 0x0016) == VTDIC_OK &&
         V_DicomLoadDS(back, path, VTDIC_DS_RAW) == VTDIC_OK && !V_DicomIsIncompleteDS(back) &&
         V_DicomFindFirstElement(back, NULL, VTDIC_TAG(0x0010, 0x0010), 1) != NULL;
  }
  V_DicomFreeDS(ds);
  V_DicomFreeDS(back);
  return ok;
}
