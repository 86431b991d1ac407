#include "qr_match.h"

#include <cstdint>
#include <string>

namespace {

constexpr char kSeparator = '\\';

// Calls visit for every backslash-separated part until it returns true.
template <typename Visit> bool AnyPart(std::string_view text, Visit visit) {
  for (;;) {
    const size_t end = text.find(kSeparator);
    if (visit(text.substr(0, end)))
      return true;
    if (end == std::string_view::npos)
      return false;
    text.remove_prefix(end + 1);
  }
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ')
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
    text.remove_suffix(1);
  return text;
}

char Folded(char c, bool anyCase) { return anyCase && c >= 'a' && c <= 'z' ? c - 32 : c; }

// The length of the UTF-8 sequence that starts with byte c ('?' stands for one character).
size_t CharacterLength(unsigned char c) {
  return c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
}

// Wildcard matching without recursion: on a mismatch after a '*', the '*' takes one more
// character of the value, so the cost stays at most key length times value length.
bool Wildcard(std::string_view key, std::string_view value, bool anyCase) {
  size_t k = 0, v = 0, starKey = std::string_view::npos, starValue = 0;
  while (v < value.size()) {
    if (k < key.size() && key[k] == '*') {
      starKey = k++;
      starValue = v;
    } else if (k < key.size() && key[k] == '?') {
      ++k;
      v += CharacterLength(static_cast<unsigned char>(value[v]));
    } else if (k < key.size() && Folded(key[k], anyCase) == Folded(value[v], anyCase)) {
      ++k;
      ++v;
    } else if (starKey != std::string_view::npos) {
      k = starKey + 1;
      v = starValue += CharacterLength(static_cast<unsigned char>(value[starValue]));
    } else {
      return false;
    }
  }
  while (k < key.size() && key[k] == '*')
    ++k;
  return k == key.size() && v == value.size();
}

bool TextMatches(std::string_view key, std::string_view value, bool anyCase) {
  if (key.find_first_of("*?") != std::string_view::npos)
    return Wildcard(key, value, anyCase);
  if (key.size() != value.size())
    return false;
  for (size_t i = 0; i < key.size(); ++i)
    if (Folded(key[i], anyCase) != Folded(value[i], anyCase))
      return false;
  return true;
}

// Dates and times compare as digit strings of one precision: the dots and colons of the old
// forms and of a fraction dropped, a lower bound padded with zeros, an upper bound with nines,
// so that "1200" as an upper bound takes in 12:00:59.999999.
std::string Digits(std::string_view text) {
  std::string digits;
  for (char c : text)
    if (c != '.' && c != ':')
      digits += c;
  return digits;
}

std::string Padded(std::string_view text, size_t width, char fill) {
  std::string digits = Digits(Trimmed(text));
  // A time zone offset of a date-time is left out of the comparison.
  const size_t zone = digits.find_first_of("+-");
  if (zone != std::string::npos)
    digits.resize(zone);
  if (digits.size() < width)
    digits.append(width - digits.size(), fill);
  digits.resize(width);
  return digits;
}

size_t WidthOf(MatchRule rule) {
  return rule == MatchRule::kDate ? 8 : rule == MatchRule::kTime ? 12 : 20;
}

bool RangeMatches(MatchRule rule, std::string_view key, std::string_view value) {
  const size_t width = WidthOf(rule);
  const size_t dash = rule == MatchRule::kDateTime ? key.find('-', 1) : key.find('-');
  // A date-time's own "-" of a zone offset comes after 14 digits; a range's before them.
  const bool range = dash != std::string_view::npos &&
                     (rule != MatchRule::kDateTime || dash < 14 || key.front() == '-');
  const std::string low = Padded(value, width, '0');
  const std::string high = Padded(value, width, '9');
  if (!range)
    return Padded(key, width, '0') <= low && high <= Padded(key, width, '9');
  const std::string_view from = key.substr(0, key.front() == '-' ? 0 : dash);
  const std::string_view to = key.substr(key.front() == '-' ? 1 : dash + 1);
  if (!Trimmed(from).empty() && high < Padded(from, width, '0'))
    return false;
  if (!Trimmed(to).empty() && low > Padded(to, width, '9'))
    return false;
  return true;
}

} // namespace

MatchRule RuleForVr(std::string_view vr) {
  if (vr == "PN")
    return MatchRule::kName;
  if (vr == "UI")
    return MatchRule::kUid;
  if (vr == "DA")
    return MatchRule::kDate;
  if (vr == "TM")
    return MatchRule::kTime;
  if (vr == "DT")
    return MatchRule::kDateTime;
  return MatchRule::kText;
}

bool KeyMatches(MatchRule rule, std::string_view key, std::string_view value) {
  key = Trimmed(key);
  if (key.empty() || (key == "*" && rule != MatchRule::kUid))
    return true;
  switch (rule) {
  case MatchRule::kUid:
    return AnyPart(key, [&](std::string_view uid) {
      return AnyPart(value, [&](std::string_view part) { return Trimmed(part) == Trimmed(uid); });
    });
  case MatchRule::kDate:
  case MatchRule::kTime:
  case MatchRule::kDateTime:
    return AnyPart(value, [&](std::string_view part) {
      return !Trimmed(part).empty() && RangeMatches(rule, key, part);
    });
  case MatchRule::kName:
  case MatchRule::kText:
    return AnyPart(value, [&](std::string_view part) {
      return TextMatches(key, Trimmed(part), rule == MatchRule::kName);
    });
  }
  return false;
}
