// VDicomDS: find an element by tag and convert its values to or from a caller's numbers.
#include <vtdic/dataset.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "dataset/tree/codes.h"
#include "dataset/tree/data_set_state.h"
#include "dataset/tree/element_link.h"
#include "dataset/values/number_text.h"
#include "dataset/values/value_forms.h"

using namespace vtdic;

namespace {

// How the values of a VR are seen by the conversions.
enum class Source {
  kIntegerText, // IS
  kDecimalText, // DS
  kString,      // text VRs read as trimmed bytes
  kUnsigned16,
  kSigned16,
  kUnsigned32,
  kSigned32,
  kFloat,
  kDouble,
  kTag,
  kBytes // everything else: one value per byte
};

// Decides how FindGetValue and FindSetValue treat an element's value. OW is read as 16-bit words,
// and VRs without a case, such as OB and UN, are handled byte by byte.
Source SourceOf(uint16_t vr) {
  switch (vr) {
  case kVrIS:
    return Source::kIntegerText;
  case kVrDS:
    return Source::kDecimalText;
  case kVrAE:
  case kVrAS:
  case kVrCS:
  case kVrDA:
  case kVrDT:
  case kVrLO:
  case kVrPN:
  case kVrSH:
  case kVrTM:
  case kVrUI:
    return Source::kString;
  case kVrUS:
  case kVrOW:
    return Source::kUnsigned16;
  case kVrSS:
    return Source::kSigned16;
  case kVrUL:
    return Source::kUnsigned32;
  case kVrSL:
    return Source::kSigned32;
  case kVrFL:
  case kVrOF:
    return Source::kFloat;
  case kVrFD:
    return Source::kDouble;
  case kVrAT:
    return Source::kTag;
  default:
    return Source::kBytes;
  }
}

// Bytes per stored value. The text kinds fall under the default of 1, but FindGetValue handles
// them before it asks for a unit.
uint32_t UnitOf(Source source) {
  switch (source) {
  case Source::kUnsigned16:
  case Source::kSigned16:
    return 2;
  case Source::kUnsigned32:
  case Source::kSigned32:
  case Source::kFloat:
  case Source::kTag:
    return 4;
  case Source::kDouble:
    return 8;
  default:
    return 1;
  }
}

// Integers keep their low bits in narrower destinations.
void StoreInteger(void *destination, int type, uint32_t index, int64_t value) {
  // An integer of 70000 stored as a short keeps its low 16 bits and becomes 4464. The unsigned
  // pointers don't harm negative numbers, since the bit pattern is the same.
  switch (type) {
  case kTypeChar:
    static_cast<uint8_t *>(destination)[index] = static_cast<uint8_t>(value);
    break;
  case kTypeShort:
    static_cast<uint16_t *>(destination)[index] = static_cast<uint16_t>(value);
    break;
  case kTypeLong:
    static_cast<uint32_t *>(destination)[index] = static_cast<uint32_t>(value);
    break;
  case kTypeFloat:
    static_cast<float *>(destination)[index] = static_cast<float>(value);
    break;
  default:
    static_cast<double *>(destination)[index] = static_cast<double>(value);
    break;
  }
}

// Floating point saturates in integer destinations (NaN gives 0).
void StoreFloating(void *destination, int type, uint32_t index, double value) {
  // Here 70000.0 stored as a short becomes 32767, where StoreInteger would have cut it to 4464.
  switch (type) {
  case kTypeChar:
    static_cast<int8_t *>(destination)[index] = SaturatingCast<int8_t>(value);
    break;
  case kTypeShort:
    static_cast<int16_t *>(destination)[index] = SaturatingCast<int16_t>(value);
    break;
  case kTypeLong:
    static_cast<int32_t *>(destination)[index] = SaturatingCast<int32_t>(value);
    break;
  case kTypeFloat:
    static_cast<float *>(destination)[index] = SaturatingFloat(value);
    break;
  default:
    static_cast<double *>(destination)[index] = value;
    break;
  }
}

// One binary unit of the source as the destination sees it.
void StoreUnit(void *destination, int type, uint32_t index, Source source, const uint8_t *unit) {
  // The units are copied out with memcpy because they lie in a plain byte buffer that promises no
  // alignment. Integers widen with their own signedness first, so SS -1 reaches a double as -1,
  // while US 65535 stays 65535.
  switch (source) {
  case Source::kUnsigned16: {
    uint16_t v;
    std::memcpy(&v, unit, 2);
    StoreInteger(destination, type, index, v);
    break;
  }
  case Source::kSigned16: {
    int16_t v;
    std::memcpy(&v, unit, 2);
    StoreInteger(destination, type, index, v);
    break;
  }
  case Source::kUnsigned32: {
    uint32_t v;
    std::memcpy(&v, unit, 4);
    StoreInteger(destination, type, index, v);
    break;
  }
  case Source::kSigned32: {
    int32_t v;
    std::memcpy(&v, unit, 4);
    StoreInteger(destination, type, index, v);
    break;
  }
  case Source::kFloat: {
    float v;
    std::memcpy(&v, unit, 4);
    StoreFloating(destination, type, index, v);
    break;
  }
  case Source::kDouble: {
    double v;
    std::memcpy(&v, unit, 8);
    StoreFloating(destination, type, index, v);
    break;
  }
  case Source::kTag: {
    // Char and short destinations get the element number, the others the whole tag.
    uint16_t halves[2];
    std::memcpy(halves, unit, 4);
    // A tag is stored as two 16-bit halves, group first, so it can't be read as one 32-bit number
    // on a little-endian host. (0028,0010) becomes 0x00280010, and a short destination gets
    // 0x0010.
    const uint32_t tag = uint32_t{halves[0]} << 16 | halves[1];
    StoreInteger(destination, type, index, type <= kTypeShort ? halves[1] : tag);
    break;
  }
  default:
    StoreInteger(destination, type, index, *unit);
    break;
  }
}

// Must pass before StoreInteger, StoreFloating or ReadCaller is used, since their default branches
// take any other type for a double.
bool IsDestinationType(int type) { return type >= kTypeChar && type <= kTypeDouble; }

// A caller's value: its bits as a signed or unsigned integer, or a floating-point number.
struct CallerValue {
  bool floating;
  double real;
  int64_t asSigned;
  uint64_t asUnsigned;
};

// Short bits 0xFFFF give asSigned -1 and asUnsigned 65535, and the VR being written decides which
// one counts. For floating types only real is filled, and both integers stay 0.
CallerValue ReadCaller(const void *source, int type, uint32_t index) {
  CallerValue value{};
  switch (type) {
  case kTypeChar: {
    const uint8_t bits = static_cast<const uint8_t *>(source)[index];
    value.asSigned = static_cast<int8_t>(bits);
    value.asUnsigned = bits;
    break;
  }
  case kTypeShort: {
    const uint16_t bits = static_cast<const uint16_t *>(source)[index];
    value.asSigned = static_cast<int16_t>(bits);
    value.asUnsigned = bits;
    break;
  }
  case kTypeLong: {
    const uint32_t bits = static_cast<const uint32_t *>(source)[index];
    value.asSigned = static_cast<int32_t>(bits);
    value.asUnsigned = bits;
    break;
  }
  case kTypeFloat:
    value.floating = true;
    value.real = static_cast<const float *>(source)[index];
    break;
  default:
    value.floating = true;
    value.real = static_cast<const double *>(source)[index];
    break;
  }
  return value;
}

// Integers keep their low bits and floating point saturates: for a 16-bit unsigned target, long
// 70000 gives 4464 but double 70000.0 gives 65535. withSign matters when the target is wider than
// the source: char bits 0xFF become -1 with it and 255 without.
template <typename Integer> Integer AsInteger(const CallerValue &value, bool withSign) {
  if (value.floating)
    return SaturatingCast<Integer>(value.real);
  return static_cast<Integer>(withSign ? static_cast<uint64_t>(value.asSigned) : value.asUnsigned);
}

double AsReal(const CallerValue &value) {
  return value.floating ? value.real : static_cast<double>(value.asUnsigned);
}

// Appends the value's bytes in the host's order, the same form StoreUnit reads back.
template <typename T> void Put(std::string &bytes, T value) {
  bytes.append(reinterpret_cast<const char *>(&value), sizeof value);
}

} // namespace

// The context's list first, then the lists of the elements above it up to the root level.
// Unless some list holds items beside other elements, every list is in ascending tag order and
// is searched only up to the first larger tag: a sequence's items are passed over at once, so
// the reader's lookups from inside many items stay cheap.
_DICOMELEMENT *VDicomDS::FindUpward(_DICOMELEMENT *context, uint32_t tag) {
  // A null context leaves parent null at once, so only the root level is searched. For an element
  // inside a sequence item, the search covers the item's elements, then the list of items, then
  // the list that holds the sequence.
  for (_DICOMELEMENT *parent = context ? AsElement(context->link.parent) : nullptr;;
       parent = AsElement(parent->link.parent)) {
    if (_DICOMELEMENT *found = m_pState->ChildWithTag(m_tree, parent, tag))
      return found;
    // Tested after the search, so that the root level gets its turn, and before the loop step,
    // which reads the parent's link.
    if (!parent)
      return nullptr;
  }
}

// Returns how many values were stored, or 0 on failure. With a null destination nothing is stored
// and the result tells how many there would be. What start counts depends on the VR:
// backslash-separated parts for IS and DS, bytes of the untrimmed text for strings, and whole
// units for binary values.
uint32_t VDicomDS::FindGetValue(_DICOMELEMENT *context, uint32_t tag, void *destination,
                                uint32_t start, uint32_t count, int16_t type) {
  if (IsForeign(context) || !IsDestinationType(type))
    return 0;
  _DICOMELEMENT *element = FindUpward(context, tag);
  if (!element || element->length == VTDIC_UNDEFINED_LENGTH || element->length == 0)
    return 0;
  const Source source = SourceOf(element->vr);
  std::string text;
  if (source == Source::kIntegerText || source == Source::kDecimalText) {
    if (!ReadText(element, &text))
      return 0;
    uint32_t written = 0;
    Parts parts(text);
    std::string_view part;
    if (!parts.Skip(start))
      return 0;
    // For the text 1\2\3 with start 1 and count 5, this stores 2 and 3 and returns 2. The count is
    // tested first, so no part is taken beyond what the caller asked for.
    while (written < count && parts.Next(&part)) {
      if (destination) {
        if (source == Source::kIntegerText) {
          StoreInteger(destination, type, written, ParseInteger32(TrimSpaces(part)));
        } else {
          double value;
          ParseDecimal(TrimSpaces(part), &value);
          StoreFloating(destination, type, written, value);
        }
      }
      ++written;
    }
    return written;
  }
  if (source == Source::kString) {
    if (start > element->length || !ReadText(element, &text))
      return 0;
    // Every part trimmed in place, the separators kept; cut to count bytes with the NUL.
    std::string_view rest(text);
    rest.remove_prefix(start);
    // Text ends at the first NUL; without one, find gives npos and the whole rest is kept.
    rest = rest.substr(0, rest.find('\0'));
    std::string trimmed;
    Parts parts(rest);
    std::string_view part;
    for (bool first = true; parts.Next(&part); first = false)
      trimmed.append(first ? "" : "\\").append(TrimSpaces(part));
    // If the trimmed text is A\B, a count of 10 gives 4 values, the three characters and the NUL,
    // while a count of 2 gives A and the NUL. The characters go through StoreInteger, so each
    // fills one destination element of the given type.
    const uint32_t written =
        static_cast<uint32_t>(std::min<uint64_t>(count, uint64_t{trimmed.size()} + 1));
    for (uint32_t i = 0; destination && i < written; ++i)
      StoreInteger(destination, type, i, i + 1 == written ? 0 : static_cast<uint8_t>(trimmed[i]));
    return written;
  }
  const uint32_t unit = UnitOf(source);
  // Multiplied in 64 bits so that a large start can't wrap round. Passing this test also means
  // start is at most length / unit, which keeps the subtraction below from going under zero.
  if (element->length < uint64_t{start} * unit)
    return 0;
  const uint32_t written = std::min(count, element->length / unit - start);
  // Read in pieces: the destination may take a whole pixel data element.
  uint8_t piece[16384];
  // The buffer size is a multiple of every unit (1, 2, 4 or 8), so no value is split between two
  // pieces. With 2-byte units a piece holds 8192 values.
  const uint32_t perPiece = sizeof piece / unit;
  for (uint32_t done = 0; destination && done < written;) {
    const uint32_t units = std::min(perPiece, written - done);
    // A failed read makes the whole call return 0, even though values from earlier pieces may
    // already be in the destination.
    if (!GetFileBinaryValue(element, piece, (start + done) * unit, units * unit))
      return 0;
    for (uint32_t i = 0; i < units; ++i)
      StoreUnit(destination, type, done + i, source, piece + i * unit);
    done += units;
  }
  return written;
}

// Looks only in the list context belongs to, unlike FindGetValue, which also searches the lists
// above. An element of the same tag further up is therefore left alone, and a new one is inserted
// here.
_DICOMELEMENT *VDicomDS::FindSetValue(_DICOMELEMENT *context, uint32_t tag, const void *source,
                                      uint32_t count, int16_t type) {
  if (IsForeign(context) || !IsDestinationType(type) || (count && !source))
    return nullptr;
  _DICOMELEMENT *element = FindFirstElement(context, tag, 1);
  if (!element)
    element = InsertElement(context, 0, tag, GetDefaultVR(context, tag, 1), 0, 0);
  // With a count of 0 the element is returned, found or just inserted, and no value is written to
  // it.
  if (!element || count == 0)
    return element;
  // The complete value is built here first, so a number that has no text, or a lack of memory,
  // leaves the element's present value unchanged.
  std::string bytes;
  try {
    const Source kind = SourceOf(element->vr);
    for (uint32_t i = 0; i < count; ++i) {
      const CallerValue value = ReadCaller(source, type, i);
      switch (kind) {
      case Source::kIntegerText:
        if (i)
          bytes += '\\';
        AppendInteger(bytes, AsInteger<int32_t>(value, true));
        break;
      case Source::kDecimalText: {
        const double real = AsReal(value);
        if (!std::isfinite(real)) // a decimal string has no text for these
          return nullptr;
        if (i)
          bytes += '\\';
        bytes += FormatDecimalString(real, true);
        break;
      }
      case Source::kTag: {
        // Mirrors StoreUnit: char and short callers supply only the element number, and the group
        // becomes 0. From a long, 0x00280010 is written as 0x0028 followed by 0x0010.
        const uint32_t tagValue = type <= kTypeShort ? static_cast<uint16_t>(value.asUnsigned)
                                                     : AsInteger<uint32_t>(value, false);
        Put(bytes, static_cast<uint16_t>(tagValue >> 16));
        Put(bytes, static_cast<uint16_t>(tagValue & 0xFFFF));
        break;
      }
      case Source::kUnsigned16:
        Put(bytes, AsInteger<uint16_t>(value, false));
        break;
      case Source::kSigned16:
        Put(bytes, AsInteger<int16_t>(value, true));
        break;
      case Source::kUnsigned32:
        Put(bytes, AsInteger<uint32_t>(value, false));
        break;
      case Source::kSigned32:
        Put(bytes, AsInteger<int32_t>(value, true));
        break;
      case Source::kFloat:
        Put(bytes, SaturatingFloat(AsReal(value)));
        break;
      case Source::kDouble:
        Put(bytes, AsReal(value));
        break;
      default: // string and byte VRs: one byte per value
        // No separators are added, so a caller passes a multi-valued string character by
        // character, backslashes included. Only the low byte is kept: 300.0 becomes 300 and is
        // stored as 44.
        bytes += static_cast<char>(value.floating ? SaturatingCast<int64_t>(value.real)
                                                  : value.asSigned);
        break;
      }
    }
  } catch (...) {
    return nullptr;
  }
  return ReplaceValue(element, bytes.data(), static_cast<uint32_t>(bytes.size())) ? element
                                                                                  : nullptr;
}
