// How dump shows one element: its VR, its value (abbreviated), its value multiplicity and its
// name from the tag dictionary.
#ifndef VTDIC_TOOLS_ELEMENT_TEXT_H
#define VTDIC_TOOLS_ELEMENT_TEXT_H

#include <cstdint>
#include <string>

#include <vtdic.h>

// The VR's two letters, "??" when the code is not two letters.
std::string VrText(uint16_t vr);
// "(gggg,eeee)".
std::string TagText(uint32_t tag);
// The dictionary name; "Private Creator", "Private" or "Unknown" for tags it does not know.
std::string TagName(uint32_t tag);

struct ValueText {
  std::string text;      // at most kValueTextWidth characters, "..." when cut
  uint32_t multiplicity; // number of values
};

constexpr size_t kValueTextWidth = 66;

// The value of an element of defined length: text VRs in brackets, numbers in decimal, other
// binary values as hexadecimal units; only the first bytes of long values are read. Text of
// the Specific Character Set is shown as UTF-8 unless rawText asks for its bytes (every byte
// outside printable ASCII then a '.').
ValueText DescribeValue(VDicomDS &dataSet, _DICOMELEMENT *element, bool rawText);

#endif
