// The code strings of graphic and text objects and the record numbers they stand for.
#ifndef VTDIC_PRESENTATION_OBJECT_CODES_H
#define VTDIC_PRESENTATION_OBJECT_CODES_H

#include <cstdint>

namespace vtdic::presentation {

// "PIXEL" or "DISPLAY" for units 1 and 2, null otherwise.
const char *UnitsText(uint32_t units);
// 2 for "DISPLAY", 1 otherwise.
uint32_t UnitsFromText(const char *text);
// "POINT" ... "ELLIPSE" for types 1 to 5, null otherwise.
const char *GraphicTypeText(uint32_t type);
// 2 to 5 for "POLYLINE" ... "ELLIPSE", 1 otherwise.
uint32_t GraphicTypeFromText(const char *text);
// "RIGHT" (1), "CENTER" (2), "LEFT" (anything else).
const char *JustificationText(uint32_t justification);
// 1 for "RIGHT", 2 for "CENTER", 0 otherwise.
uint32_t JustificationFromText(const char *text);
inline const char *YesNo(uint32_t flag) { return flag ? "Y" : "N"; }

} // namespace vtdic::presentation

#endif
