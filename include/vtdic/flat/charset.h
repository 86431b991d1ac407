/* Flat forms of the character set additions of the data set: text values as UTF-8 through the
   Specific Character Set in force at their level (VDicomDS::GetUTF8Value, SetUTF8Value,
   ConvertUTF8DS). */
#ifndef VTDIC_FLAT_CHARSET_H
#define VTDIC_FLAT_CHARSET_H

#include <stdint.h>

#include <vtdic/element.h>
#include <vtdic/export.h>
#include <vtdic/flat/dataset.h>

/* The value as UTF-8 without its trailing padding: the size with the final NUL, the text
   written only when size is at least that; 0 when the element is not a readable text value. */
VTDIC_FLAT uint32_t V_DicomGetUTF8Value(VDicomDS *ds, _DICOMELEMENT *element, char *text,
                                        uint32_t size);
/* UTF-8 text stored in the element's character set: 0, 9, VTDIC_ERR_NOT_REPRESENTABLE, 2, 5. */
VTDIC_FLAT uint16_t V_DicomSetUTF8Value(VDicomDS *ds, _DICOMELEMENT *element, const char *text);
/* Every text value in UTF-8, every (0008,0005) "ISO_IR 192": 0, VTDIC_ERR_INVALID_TEXT (only
   with replaceInvalid zero), 2, 4, 5. */
VTDIC_FLAT uint16_t V_DicomConvertUTF8DS(VDicomDS *ds, unsigned int replaceInvalid);

#endif
