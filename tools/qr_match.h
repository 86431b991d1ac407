// Whether a stored attribute value matches a query key, by the matching kinds of C-FIND:
// universal (empty key), single value, wildcards, date and time ranges and lists of UIDs.
// Values and keys are UTF-8 text without their padding, values of several parts separated by
// backslashes.
#ifndef VTDIC_TOOLS_QR_MATCH_H
#define VTDIC_TOOLS_QR_MATCH_H

#include <string_view>

// How a VR's values are compared.
enum class MatchRule {
  kText,     // exact or with * and ?, case-sensitive
  kName,     // PN: exact or with * and ?, ASCII letters in any case
  kUid,      // UI: exact, or any of a backslash-separated list
  kDate,     // DA: exact or a range A-B, -B, A-
  kTime,     // TM: the same, with times of any precision
  kDateTime, // DT: the same
};

// The rule for a VR given by its two letters.
MatchRule RuleForVr(std::string_view vr);
// True when value matches key. A value of several parts matches when one of them does.
bool KeyMatches(MatchRule rule, std::string_view key, std::string_view value);

#endif
