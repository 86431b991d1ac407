/*
 * Translates between the numbers a record carries and the code strings an element holds, in both
 * directions. The Text functions index or choose a literal, and the FromText functions compare
 * exactly, case included. Null or unknown text falls back to a default number, so reading cannot
 * fail, whereas UnitsText and GraphicTypeText return null for an unknown number so that a writer
 * can refuse it.
 */
#include "presentation/object_codes.h"

#include <cstring>

namespace vtdic::presentation {
namespace {

constexpr const char *kUnits[] = {"PIXEL", "DISPLAY"};
constexpr const char *kGraphicTypes[] = {"POINT", "POLYLINE", "INTERPOLATED", "CIRCLE",
                                         "ELLIPSE"};

bool Is(const char *text, const char *code) { return text && std::strcmp(text, code) == 0; }

} // namespace

const char *UnitsText(uint32_t units) {
  return units >= 1 && units <= 2 ? kUnits[units - 1] : nullptr;
}

// Null text gives 1 as well, since Is checks the pointer before comparing.
uint32_t UnitsFromText(const char *text) { return Is(text, "DISPLAY") ? 2 : 1; }

const char *GraphicTypeText(uint32_t type) {
  return type >= 1 && type <= 5 ? kGraphicTypes[type - 1] : nullptr;
}

uint32_t GraphicTypeFromText(const char *text) {
  // Starts at 2 because "POINT" and unknown text share the result 1; "CIRCLE" matches index 3 and
  // returns 4.
  for (uint32_t type = 2; type <= 5; ++type)
    if (Is(text, kGraphicTypes[type - 1]))
      return type;
  return 1;
}

const char *JustificationText(uint32_t justification) {
  return justification == 1 ? "RIGHT" : justification == 2 ? "CENTER" : "LEFT";
}

uint32_t JustificationFromText(const char *text) {
  return Is(text, "RIGHT") ? 1 : Is(text, "CENTER") ? 2 : 0;
}

} // namespace vtdic::presentation
