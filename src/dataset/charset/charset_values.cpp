// VDicomDS additions: text values read and written as UTF-8 through the Specific Character Set
// in force at their level, and a whole data set converted to UTF-8.
#include <vtdic/dataset.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "dataset/charset/character_set.h"
#include "dataset/charset/text_codec.h"
#include "dataset/tree/codes.h"
#include "dataset/tree/data_set_state.h"
#include "dataset/tree/element_link.h"

using namespace vtdic;
using namespace vtdic::charset;

namespace {

constexpr uint32_t kTagSpecificCharacterSet = VTDIC_TAG(0x0008, 0x0005);
constexpr uint16_t kVrUC = VTDIC_VR_CODE('U', 'C');

// On false the kind stays unwritten, so callers test the answer before they use it. A VR not
// listed here counts as no text: its value is neither decoded nor converted.
bool TextKindOf(uint16_t vr, TextKind *kind) {
  switch (vr) {
  case kVrSH:
  case kVrLO:
  case kVrUC:
    *kind = TextKind::kValues;
    return true;
  case kVrST:
  case kVrLT:
  case kVrUT:
    *kind = TextKind::kSingleText;
    return true;
  case kVrPN:
    *kind = TextKind::kPersonName;
    return true;
  default:
    return false;
  }
}

// Trailing spaces and NULs pad a value; they are no part of its text.
void TrimPadding(std::string &text) {
  size_t end = text.size();
  while (end && (text[end - 1] == ' ' || text[end - 1] == '\0'))
    --end;
  text.resize(end);
}

bool IsAscii(std::string_view bytes) {
  for (char c : bytes)
    if (static_cast<uint8_t>(c) >= 0x80)
      return false;
  return true;
}

} // namespace

// Stateless helpers behind the three public methods below. InForce climbs from one element to the
// term that governs it, while WalkText goes down through the whole tree and hands each list's set
// on to the lists below; both parse terms through SetOfTerm.
struct VDicomDSCharset {
  // The (0008,0005) of parent's list (the root level for null), or null.
  static _DICOMELEMENT *OwnTerm(VDicomDS &ds, _DICOMELEMENT *parent) {
    return ds.m_pState->ChildWithTag(ds.m_tree, parent, kTagSpecificCharacterSet);
  }

  // The caller must have ruled out an undefined length, as the buffer is sized before the read. An
  // empty value succeeds without a read; after a failed read, bytes still has the element's length
  // and must not be used.
  static bool ReadBytes(VDicomDS &ds, _DICOMELEMENT *element, std::string &bytes) {
    bytes.assign(element->length, '\0');
    return element->length == 0 ||
           ds.GetFileBinaryValue(element, bytes.data(), 0, element->length);
  }

  static void Report(VDicomDS &ds, _DICOMELEMENT *element, uint16_t flags) {
    if (ds.m_debugCallback)
      ds.m_debugCallback(element, flags, ds.m_debugUserData);
  }

  // The set a (0008,0005) element names; an unreadable one counts as the default repertoire.
  static CharacterSet SetOfTerm(VDicomDS &ds, _DICOMELEMENT *term) {
    std::string value;
    if (term->length == VTDIC_UNDEFINED_LENGTH || !ReadBytes(ds, term, value))
      value.clear();
    TermReport report;
    CharacterSet set = ParseCharacterSet(value, &report);
    if (report.guessed)
      Report(ds, term, VTDIC_CHECK_CHARSET_GUESSED);
    if (report.ignored)
      Report(ds, term, VTDIC_CHECK_CHARSET_IGNORED);
    return set;
  }

  // The nearest (0008,0005) above the element; the meta group is always the default
  // repertoire.
  static CharacterSet InForce(VDicomDS &ds, _DICOMELEMENT *element) {
    if (TagGroup(element->tag) != 0x0002) {
      // The lookup precedes the null test because a null parent stands for the root list, which
      // must be searched too. For an element in an item of a root sequence, the item's children
      // are searched first, then the sequence's, then the root list.
      for (_DICOMELEMENT *parent = AsElement(element->link.parent);;
           parent = AsElement(parent->link.parent)) {
        if (_DICOMELEMENT *term = OwnTerm(ds, parent))
          return SetOfTerm(ds, term);
        if (!parent)
          break;
      }
    }
    return CharacterSet();
  }

  // Calls visit(element, set, kind, governedByDefault) for every text element of the data set
  // with the set in force in its list, and visitTerm(element) for every (0008,0005); stops
  // when either answers a non-zero result code, which it returns.
  template <class Visit, class VisitTerm>
  static uint16_t WalkText(VDicomDS &ds, Visit visit, VisitTerm visitTerm) {
    struct Level {
      _DICOMELEMENT *next;
      // An index rather than a pointer, since sets grows as further lists are entered and may move
      // its entries.
      size_t set;     // index into sets
      bool byDefault; // no (0008,0005) in this list or above it
    };
    std::vector<CharacterSet> sets;
    std::vector<Level> levels;
    // The term is looked up when a list is entered, so it also governs the elements that stand
    // before it. It is parsed once per walk: a visitor may rewrite the term, and the rest of the
    // list is still read by the old set. A list without a term takes the index of the list around
    // it.
    const auto enter = [&](_DICOMELEMENT *parent, const Level *outer) {
      Level level{FirstChild(ds.m_tree, parent), outer ? outer->set : 0,
                  outer ? outer->byDefault : true};
      if (_DICOMELEMENT *term = OwnTerm(ds, parent)) {
        sets.push_back(SetOfTerm(ds, term));
        level.set = sets.size() - 1;
        level.byDefault = false;
      } else if (!outer) {
        sets.emplace_back();
      }
      levels.push_back(level);
    };
    enter(nullptr, nullptr);
    while (!levels.empty()) {
      Level &level = levels.back();
      _DICOMELEMENT *element = level.next;
      if (!element) {
        levels.pop_back();
        continue;
      }
      // The successor is stored before the children are entered, so the list resumes behind this
      // element once theirs is popped.
      level.next = AsElement(element->link.next);
      TextKind kind;
      uint16_t result = VTDIC_OK;
      if (element->tag == kTagSpecificCharacterSet)
        result = visitTerm(element);
      else if (TagGroup(element->tag) != 0x0002 && element->length != VTDIC_UNDEFINED_LENGTH &&
               TextKindOf(element->vr, &kind))
        result = visit(element, sets[level.set], kind, level.byDefault);
      if (result != VTDIC_OK)
        return result;
      if (element->link.firstChild) {
        const Level outer = level; // enter may move the vector
        enter(element, &outer);
      }
    }
    return VTDIC_OK;
  }
};

// Returns the size needed with the closing NUL, or 0 on failure. The buffer is written only when
// it can hold the whole text, so a null buffer asks for the size: "ABC " is trimmed to three
// characters and answers 4, an empty value answers 1.
uint32_t VDicomDS::GetUTF8Value(_DICOMELEMENT *element, char *text, uint32_t size) {
  TextKind kind;
  if (!element || IsForeign(element) || !TextKindOf(element->vr, &kind) ||
      element->length == VTDIC_UNDEFINED_LENGTH)
    return 0;
  try {
    std::string bytes;
    if (!VDicomDSCharset::ReadBytes(*this, element, bytes))
      return 0;
    std::string utf8;
    // Replaced characters are only reported; the text is still returned with U+FFFD in their
    // place.
    if (!DecodeText(VDicomDSCharset::InForce(*this, element), kind, bytes, utf8))
      VDicomDSCharset::Report(*this, element, VTDIC_CHECK_TEXT_REPLACED);
    TrimPadding(utf8);
    if (utf8.size() >= VTDIC_MAX_FILE_SIZE)
      return 0;
    const uint32_t needed = static_cast<uint32_t>(utf8.size()) + 1;
    if (text && size >= needed)
      std::memcpy(text, utf8.c_str(), needed);
    return needed;
  } catch (const std::bad_alloc &) {
    return 0;
  }
}

// The text is encoded in the set already in force, whose term stays as it is. Encoding finishes
// before ReplaceValue is called, so a text that is refused leaves the element unchanged.
uint16_t VDicomDS::SetUTF8Value(_DICOMELEMENT *element, const char *text) {
  TextKind kind;
  if (!element || !text || IsForeign(element) || !TextKindOf(element->vr, &kind) ||
      element->length == VTDIC_UNDEFINED_LENGTH)
    return VTDIC_ERR_ARGUMENT;
  try {
    std::string bytes;
    switch (EncodeText(VDicomDSCharset::InForce(*this, element), kind, text, bytes)) {
    case EncodeResult::kNotUtf8:
      return VTDIC_ERR_ARGUMENT;
    case EncodeResult::kNotRepresentable:
      return VTDIC_ERR_NOT_REPRESENTABLE;
    case EncodeResult::kDone:
      break;
    }
    if (bytes.size() >= VTDIC_MAX_FILE_SIZE)
      return VTDIC_ERR_ARGUMENT;
    return ReplaceValue(element, bytes.data(), static_cast<uint32_t>(bytes.size()))
               ? VTDIC_OK
               : VTDIC_ERR_WRITE;
  } catch (const std::bad_alloc &) {
    return VTDIC_ERR_MEMORY;
  }
}

// Walks the data set twice: the first walk decodes and collects facts, the second writes. Replaced
// characters end the call between the two unless replaceInvalid is non-zero. A failure in the
// second walk returns at once, with the elements before it already rewritten.
uint16_t VDicomDS::ConvertUTF8DS(unsigned int replaceInvalid) {
  try {
    std::string bytes, utf8;
    const auto decode = [&](_DICOMELEMENT *element, const CharacterSet &set, TextKind kind,
                            bool *clean) {
      if (!VDicomDSCharset::ReadBytes(*this, element, bytes))
        return false;
      utf8.clear();
      *clean = DecodeText(set, kind, bytes, utf8);
      return true;
    };
    // A (0008,0005) that holds items instead of a value cannot be rewritten.
    const auto checkTerm = [](_DICOMELEMENT *term) {
      return uint16_t{term->length == VTDIC_UNDEFINED_LENGTH ? VTDIC_ERR_READ : VTDIC_OK};
    };

    // First every value is read, so that a refusal changes nothing.
    bool invalid = false;
    bool rootTermNeeded = false;
    uint16_t result = VDicomDSCharset::WalkText(
        *this,
        [&](_DICOMELEMENT *element, const CharacterSet &set, TextKind kind, bool byDefault) {
          bool clean;
          if (!decode(element, set, kind, &clean))
            return uint16_t{VTDIC_ERR_READ};
          if (!clean) {
            VDicomDSCharset::Report(*this, element, VTDIC_CHECK_TEXT_REPLACED);
            invalid = true;
          }
          // The default set has no G1, so the only non-ASCII character its text can decode to is
          // U+FFFD. The root list therefore needs a new term only when replacement characters are
          // about to be written where no term governs.
          rootTermNeeded |= byDefault && !IsAscii(utf8);
          return uint16_t{VTDIC_OK};
        },
        checkTerm);
    if (result != VTDIC_OK)
      return result;
    if (invalid && !replaceInvalid)
      return VTDIC_ERR_INVALID_TEXT;

    result = VDicomDSCharset::WalkText(
        *this,
        [&](_DICOMELEMENT *element, const CharacterSet &set, TextKind kind, bool) {
          bool clean;
          if (!decode(element, set, kind, &clean))
            return uint16_t{VTDIC_ERR_READ};
          // Text that reads the same in UTF-8, such as plain ASCII, is not rewritten and keeps its
          // padding.
          if (utf8 == bytes)
            return uint16_t{VTDIC_OK};
          TrimPadding(utf8);
          if (!ReplaceValue(element, utf8.data(), static_cast<uint32_t>(utf8.size())))
            return uint16_t{VTDIC_ERR_WRITE};
          FreeValue(element);
          return uint16_t{VTDIC_OK};
        },
        [&](_DICOMELEMENT *term) {
          if (!ReplaceValue(term, kUtf8Term.data(), static_cast<uint32_t>(kUtf8Term.size())))
            return uint16_t{VTDIC_ERR_WRITE};
          FreeValue(term);
          return uint16_t{VTDIC_OK};
        });
    if (result != VTDIC_OK || !rootTermNeeded)
      return result;
    // Inserted after the walk, which has by then read all such text by the default set. The root
    // list has no term at this point, since one would have made byDefault false in every list.
    _DICOMELEMENT *term = InsertElement(nullptr, 0, VTDIC_TAG(0x0008, 0x0005), kVrCS, 0, 0);
    if (!term)
      return VTDIC_ERR_MEMORY;
    return ReplaceValue(term, kUtf8Term.data(), static_cast<uint32_t>(kUtf8Term.size()))
               ? VTDIC_OK
               : VTDIC_ERR_WRITE;
  } catch (const std::bad_alloc &) {
    return VTDIC_ERR_MEMORY;
  }
}
