/*
 * Flat character set functions that call the same-named VDicomDS method on ds, which must not be
 * null, and return its result.
 */
#include <vtdic/flat/charset.h>

#include <vtdic/dataset.h>

uint32_t V_DicomGetUTF8Value(VDicomDS *ds, _DICOMELEMENT *element, char *text, uint32_t size) {
  return ds->GetUTF8Value(element, text, size);
}
uint16_t V_DicomSetUTF8Value(VDicomDS *ds, _DICOMELEMENT *element, const char *text) {
  return ds->SetUTF8Value(element, text);
}
uint16_t V_DicomConvertUTF8DS(VDicomDS *ds, unsigned int replaceInvalid) {
  return ds->ConvertUTF8DS(replaceInvalid);
}
