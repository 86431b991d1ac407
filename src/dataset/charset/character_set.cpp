/*
 * Turns a backslash-separated list of character set names into the repertoire, the initial G0 and
 * G1 sets and the code elements that text may use. The value is split and trimmed, each name is
 * resolved to a row of kTerms, exactly or by a looser match, and the rows are then merged in
 * order. The first value decides the initial state; later ones only add elements to switch to.
 * Names that had to be guessed or could not be used are flagged in the report, and parsing carries
 * on.
 */
#include "dataset/charset/character_set.h"

#include <algorithm>
#include <string>

namespace vtdic::charset {
namespace {

using E = CodeElement;

// One defined name and what it selects. The code elements matter only for kCodeElements; the other
// repertoires leave both at kNone.
struct Term {
  const char *name;
  Repertoire repertoire;
  bool iso2022;
  CodeElement g0; // kNone: the term leaves G0 as it is
  CodeElement g1;
};

const Term kTerms[] = {
    {"ISO_IR 6", Repertoire::kCodeElements, false, E::kAscii, E::kNone},
    {"ISO_IR 100", Repertoire::kCodeElements, false, E::kAscii, E::kLatin1},
    {"ISO_IR 101", Repertoire::kCodeElements, false, E::kAscii, E::kLatin2},
    {"ISO_IR 109", Repertoire::kCodeElements, false, E::kAscii, E::kLatin3},
    {"ISO_IR 110", Repertoire::kCodeElements, false, E::kAscii, E::kLatin4},
    {"ISO_IR 144", Repertoire::kCodeElements, false, E::kAscii, E::kCyrillic},
    {"ISO_IR 127", Repertoire::kCodeElements, false, E::kAscii, E::kArabic},
    {"ISO_IR 126", Repertoire::kCodeElements, false, E::kAscii, E::kGreek},
    {"ISO_IR 138", Repertoire::kCodeElements, false, E::kAscii, E::kHebrew},
    {"ISO_IR 148", Repertoire::kCodeElements, false, E::kAscii, E::kLatin5},
    {"ISO_IR 203", Repertoire::kCodeElements, false, E::kAscii, E::kLatin9},
    {"ISO_IR 13", Repertoire::kCodeElements, false, E::kJisRoman, E::kKatakana},
    {"ISO_IR 166", Repertoire::kCodeElements, false, E::kAscii, E::kThai},
    {"ISO 2022 IR 6", Repertoire::kCodeElements, true, E::kAscii, E::kNone},
    {"ISO 2022 IR 100", Repertoire::kCodeElements, true, E::kAscii, E::kLatin1},
    {"ISO 2022 IR 101", Repertoire::kCodeElements, true, E::kAscii, E::kLatin2},
    {"ISO 2022 IR 109", Repertoire::kCodeElements, true, E::kAscii, E::kLatin3},
    {"ISO 2022 IR 110", Repertoire::kCodeElements, true, E::kAscii, E::kLatin4},
    {"ISO 2022 IR 144", Repertoire::kCodeElements, true, E::kAscii, E::kCyrillic},
    {"ISO 2022 IR 127", Repertoire::kCodeElements, true, E::kAscii, E::kArabic},
    {"ISO 2022 IR 126", Repertoire::kCodeElements, true, E::kAscii, E::kGreek},
    {"ISO 2022 IR 138", Repertoire::kCodeElements, true, E::kAscii, E::kHebrew},
    {"ISO 2022 IR 148", Repertoire::kCodeElements, true, E::kAscii, E::kLatin5},
    {"ISO 2022 IR 203", Repertoire::kCodeElements, true, E::kAscii, E::kLatin9},
    {"ISO 2022 IR 13", Repertoire::kCodeElements, true, E::kJisRoman, E::kKatakana},
    {"ISO 2022 IR 166", Repertoire::kCodeElements, true, E::kAscii, E::kThai},
    {"ISO 2022 IR 87", Repertoire::kCodeElements, true, E::kJisX0208, E::kNone},
    {"ISO 2022 IR 159", Repertoire::kCodeElements, true, E::kJisX0212, E::kNone},
    {"ISO 2022 IR 149", Repertoire::kCodeElements, true, E::kNone, E::kKsX1001},
    {"ISO 2022 IR 58", Repertoire::kCodeElements, true, E::kNone, E::kGb2312},
    {"ISO_IR 192", Repertoire::kUtf8, false, E::kNone, E::kNone},
    {"GB18030", Repertoire::kGb18030, false, E::kNone, E::kNone},
    {"GBK", Repertoire::kGbk, false, E::kNone, E::kNone},
};

// Other names a writer may have used for a set (in the folded form of Fold), and the term.
const std::pair<const char *, const char *> kAliases[] = {
    {"UTF8", "ISO_IR 192"},        {"ISO88591", "ISO_IR 100"},  {"LATIN1", "ISO_IR 100"},
    {"ISO88592", "ISO_IR 101"},    {"ISO88593", "ISO_IR 109"},  {"ISO88594", "ISO_IR 110"},
    {"ISO88595", "ISO_IR 144"},    {"ISO88596", "ISO_IR 127"},  {"ISO88597", "ISO_IR 126"},
    {"ISO88598", "ISO_IR 138"},    {"ISO88599", "ISO_IR 148"},  {"ISO885915", "ISO_IR 203"},
    {"TIS620", "ISO_IR 166"},      {"ASCII", "ISO_IR 6"},
};

// Letters and digits only, upper case: "iso-ir 100", "ISO_IR100" and "ISO IR 100" all fold to
// "ISOIR100", which no other term shares.
std::string Fold(std::string_view text) {
  std::string folded;
  for (char c : text) {
    if (c >= 'a' && c <= 'z')
      folded.push_back(static_cast<char>(c - 'a' + 'A'));
    else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
      folded.push_back(c);
  }
  return folded;
}

// Exact, case-sensitive lookup. The result points into the static table, so it stays valid and is
// never freed.
const Term *FindTerm(std::string_view name) {
  for (const Term &term : kTerms)
    if (name == term.name)
      return &term;
  return nullptr;
}

// The term itself, else the one its folded form names unambiguously (guessed set), else null.
const Term *ResolveTerm(std::string_view name, bool *guessed) {
  *guessed = false;
  if (const Term *term = FindTerm(name))
    return term;
  // The loose match runs only after the exact one failed, terms before aliases. "Latin-1" folds to
  // "LATIN1", matches no term, and reaches "ISO_IR 100" through the alias. A name without letters
  // or digits folds to an empty string and matches nothing.
  const std::string folded = Fold(name);
  *guessed = true;
  for (const Term &term : kTerms)
    if (folded == Fold(term.name))
      return &term;
  for (const auto &[alias, term] : kAliases)
    if (folded == alias)
      return FindTerm(term);
  *guessed = false;
  return nullptr;
}

// Strips spaces and NUL bytes from both ends, as values may be padded with either. The result is a
// view into the caller's text, not a copy.
std::string_view Trim(std::string_view text) {
  const auto padding = [](char c) { return c == ' ' || c == '\0'; };
  while (!text.empty() && padding(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && padding(text.back()))
    text.remove_suffix(1);
  return text;
}

// Gives at least one entry, even for an empty value, so the parser can read the first term without
// checking. Empty values are kept, because position matters: a leading backslash yields an empty
// first value.
std::vector<std::string_view> SplitValues(std::string_view value) {
  std::vector<std::string_view> values;
  for (;;) {
    const size_t separator = value.find('\\');
    values.push_back(Trim(value.substr(0, separator)));
    if (separator == std::string_view::npos)
      return values;
    value.remove_prefix(separator + 1);
  }
}

// Keeps the elements in order of first appearance and without duplicates; many terms share kAscii,
// which is listed once.
void AddElement(CharacterSet &set, CodeElement element) {
  if (element != CodeElement::kNone &&
      std::find(set.elements.begin(), set.elements.end(), element) == set.elements.end())
    set.elements.push_back(element);
}

} // namespace

// Worked example: an empty first value followed by "ISO 2022 IR 87" gives G0 kAscii, G1 kNone,
// extensions on, and the elements kAscii and kJisX0208.
CharacterSet ParseCharacterSet(std::string_view value, TermReport *report) {
  *report = {};
  CharacterSet set;
  const std::vector<std::string_view> values = SplitValues(value);
  std::vector<const Term *> terms;
  for (std::string_view name : values) {
    // An empty value stands for the default repertoire and is not reported as ignored.
    if (name.empty()) {
      terms.push_back(FindTerm("ISO_IR 6"));
      continue;
    }
    bool guessed;
    const Term *term = ResolveTerm(name, &guessed);
    report->guessed |= guessed;
    report->ignored |= !term;
    // An unknown name gets the default term as a placeholder, so terms keeps the same length and
    // indexes as values.
    terms.push_back(term ? term : FindTerm("ISO_IR 6"));
  }
  // A set without code extensions stands alone: as the first value it makes the others
  // meaningless, later it cannot be switched to.
  if (terms[0]->repertoire != Repertoire::kCodeElements) {
    set.repertoire = terms[0]->repertoire;
    // Only non-empty values count as ignored: "ISO_IR 192" with a second value "ISO 2022 IR 87"
    // sets the flag, with a mere trailing backslash it does not.
    for (size_t i = 1; i < values.size(); ++i)
      report->ignored |= !values[i].empty();
    return set;
  }
  // More than one value implies code extensions even when the first name is the plain form, as in
  // "ISO_IR 100" followed by "ISO 2022 IR 87".
  set.extensions = terms[0]->iso2022 || values.size() > 1;
  for (size_t i = 0; i < terms.size(); ++i) {
    const Term *term = terms[i];
    if (term->repertoire != Repertoire::kCodeElements) {
      report->ignored = true;
      continue;
    }
    if (i == 0) {
      // A double-byte G0 cannot be the initial state: delimiters must stay single bytes.
      if (term->g0 != CodeElement::kNone && !IsDoubleByte(term->g0))
        set.g0 = term->g0;
      // G1 has no such limit: "ISO 2022 IR 149" as first value leaves G0 at its default and starts
      // with kKsX1001 in G1.
      set.g1 = term->g1;
    }
    // Runs for the first value too, so a double-byte G0 that was refused as the initial state is
    // still listed as one to switch to.
    AddElement(set, term->g0);
    AddElement(set, term->g1);
  }
  return set;
}

} // namespace vtdic::charset
