/* Compiled as C99: a C caller builds and reads a data set through the flat functions. */
#include <string.h>

#include <vtdic/flat.h>

static unsigned int reports;

static unsigned int CountReport(_DICOMELEMENT *element, uint16_t flags, void *userData) {
  (void)element;
  (void)userData;
  if (flags == VTDIC_CHECK_FOREIGN_ELEMENT)
    ++reports;
  return 1;
}

/* 0 when every step gave what it should, else the number of the first step that did not. */
int vtdic_c99_dataset_round_trip(void) {
  VDicomDS *ds = V_DicomCreateDS(NULL);
  VDicomDS *other = V_DicomCreateDS(NULL);
  _DICOMELEMENT *name, *sequence, *item, *code, *foreign;
  _VALUEDATE date = {2008, 6, 24};
  char text[32];
  int result = 0;
  if (!ds || !other)
    return 1;
  name = V_DicomInsertElement(ds, NULL, 0, VTDIC_TAG(0x0010, 0x0010), 0, 0, 0);
  sequence = V_DicomInsertElement(ds, NULL, 0, VTDIC_TAG(0x0008, 0x1140), 0, 0, 0);
  item = V_DicomInsertElement(ds, sequence, 1, VTDIC_TAG(0xFFFE, 0xE000), 0, 1, VTDIC_APPEND);
  code = V_DicomInsertElement(ds, item, 1, VTDIC_TAG(0x0008, 0x0020), 0, 0, 0);
  if (!name || !sequence || !item || !code)
    result = 2;
  else if (!V_DicomSetStringValue(ds, name, "DOE^JOHN", 1) ||
           !V_DicomSetDateValue(ds, code, &date, 1))
    result = 3;
  else if (V_DicomGetConvertValue(ds, code, text) != 11 || strcmp(text, "06/24/2008") != 0)
    result = 4;
  else if (strcmp(V_DicomGetStringValue(ds, name, 0, 1), "DOE^JOHN") != 0)
    result = 5;
  else if (V_DicomGetLevelElement(ds, code) != 2 ||
           V_DicomFindFirstElement(ds, NULL, VTDIC_TAG(0x0008, 0x0020), 0) != code)
    result = 6;
  if (result) {
    V_DicomFreeDS(ds);
    V_DicomFreeDS(other);
    return result;
  }
  /* An element of another data set, with the debug check on: reported, level 0. */
  foreign = V_DicomInsertElement(other, NULL, 0, VTDIC_TAG(0x0010, 0x0020), 0, 0, 0);
  V_DicomSetDebugDS(ds, CountReport, NULL);
  if (V_DicomGetLevelElement(ds, foreign) != 0 || reports != 1)
    result = 7;
  else if (V_DicomCopyDS(other, NULL, ds, NULL) != VTDIC_OK ||
           !V_DicomFindFirstElement(other, NULL, VTDIC_TAG(0x0008, 0x0020), 0))
    result = 8;
  V_DicomFreeDS(ds);
  V_DicomFreeDS(other);
  V_DicomFreeDS(NULL);
  return result;
}
