/* Compiled as C99: a C caller reads and writes text values as UTF-8 through the flat functions. */
#include <string.h>

#include <vtdic/flat.h>

static int SetBytes(VDicomDS *ds, _DICOMELEMENT *element, const char *bytes) {
  return V_DicomSetBinaryValue(ds, element, bytes, (uint32_t)strlen(bytes)) != 0;
}

/* 0 when every step gave what it should, else the number of the first step that did not. */
int vtdic_c99_charset_round_trip(void) {
  VDicomDS *ds = V_DicomCreateDS(NULL);
  _DICOMELEMENT *charset, *name;
  char text[32];
  char bytes[32];
  int result = 0;
  if (!ds)
    return 1;
  charset = V_DicomInsertElement(ds, NULL, 0, VTDIC_TAG(0x0008, 0x0005), 0, 0, 0);
  name = V_DicomInsertElement(ds, NULL, 0, VTDIC_TAG(0x0010, 0x0010), 0, 0, 0);
  if (!charset || !name || !SetBytes(ds, charset, "ISO_IR 100") ||
      !SetBytes(ds, name, "Buc^J\xe9r\xf4me"))
    result = 2;
  else if (V_DicomGetUTF8Value(ds, name, NULL, 0) != 13 ||
           V_DicomGetUTF8Value(ds, name, text, sizeof text) != 13 ||
           strcmp(text, "Buc^J\xc3\xa9r\xc3\xb4me") != 0)
    result = 3;
  else if (V_DicomSetUTF8Value(ds, name, "\xce\x94") != VTDIC_ERR_NOT_REPRESENTABLE)
    result = 4; /* a Greek capital delta has no code in Latin-1 */
  else if (V_DicomSetUTF8Value(ds, name, "\xc3\x89mile") != VTDIC_OK ||
           !V_DicomGetBinaryValue(ds, name, bytes, 6) || memcmp(bytes, "\xc9mile ", 6) != 0)
    result = 5;
  else if (V_DicomConvertUTF8DS(ds, 0) != VTDIC_OK ||
           !V_DicomGetBinaryValue(ds, charset, bytes, 10) ||
           memcmp(bytes, "ISO_IR 192", 10) != 0 ||
           !V_DicomGetBinaryValue(ds, name, bytes, 6) || memcmp(bytes, "\xc3\x89mile", 6) != 0)
    result = 6;
  V_DicomFreeDS(ds);
  return result;
}
