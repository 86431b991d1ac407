// VDicomDS: the encoding and compression that a transfer syntax UID names.
#include <vtdic/dataset.h>

#include <cstring>
#include <string_view>

#include "dataset/codes.h"

using namespace vtdic;

namespace {

constexpr uint32_t kTagTransferSyntax = VTDIC_TAG(0x0002, 0x0010);
constexpr uint16_t kImplicitLittle = VTDIC_DS_LITTLE_ENDIAN | VTDIC_DS_IMPLICIT_VR;
constexpr uint16_t kExplicitLittle = VTDIC_DS_LITTLE_ENDIAN | VTDIC_DS_EXPLICIT_VR;
constexpr uint16_t kExplicitBig = VTDIC_DS_BIG_ENDIAN | VTDIC_DS_EXPLICIT_VR;
// The value is read into a buffer of this size.
constexpr uint32_t kUidBuffer = 256;

// One known UID with the flags and the compression number that GetTS hands out unchanged.
struct TransferSyntax {
  const char *uid;
  uint16_t encoding;
  int32_t compression;
};

// GetTS compares whole strings and no UID appears twice, so the order of the rows has no effect. A
// comparison by prefix would fail, as the first UID begins many of the others. Every row with a
// nonzero compression uses explicit VR and little endian.
constexpr TransferSyntax kTransferSyntaxes[] = {
    {"1.2.840.10008.1.2", kImplicitLittle, 0},      {"1.2.840.10008.1.20", kImplicitLittle, 0},
    {"1.2.840.10008.1.2.1", kExplicitLittle, 0},    {"1.2.840.10008.1.2.2", kExplicitBig, 0},
    {"1.2.840.10008.1.2.5", kExplicitLittle, 1},    {"1.2.840.10008.1.2.4.57", kExplicitLittle, 2},
    {"1.2.840.10008.1.2.4.58", kExplicitLittle, 2}, {"1.2.840.10008.1.2.4.65", kExplicitLittle, 2},
    {"1.2.840.10008.1.2.4.66", kExplicitLittle, 2}, {"1.2.840.10008.1.2.4.70", kExplicitLittle, 2},
    {"1.2.840.10008.1.2.4.50", kExplicitLittle, 3}, {"1.2.840.10008.1.2.4.51", kExplicitLittle, 3},
    {"1.2.840.10008.1.2.4.52", kExplicitLittle, 3}, {"1.2.840.10008.1.2.4.53", kExplicitLittle, 3},
    {"1.2.840.10008.1.2.4.54", kExplicitLittle, 3}, {"1.2.840.10008.1.2.4.55", kExplicitLittle, 3},
    {"1.2.840.10008.1.2.4.56", kExplicitLittle, 3}, {"1.2.840.10008.1.2.4.59", kExplicitLittle, 3},
    {"1.2.840.10008.1.2.4.60", kExplicitLittle, 3}, {"1.2.840.10008.1.2.4.61", kExplicitLittle, 3},
    {"1.2.840.10008.1.2.4.62", kExplicitLittle, 3}, {"1.2.840.10008.1.2.4.63", kExplicitLittle, 3},
    {"1.2.840.10008.1.2.4.64", kExplicitLittle, 3}, {"1.2.840.10008.1.2.4.80", kExplicitLittle, 4},
    {"1.2.840.10008.1.2.4.81", kExplicitLittle, 5}, {"1.2.840.10008.1.2.4.90", kExplicitLittle, 6},
    {"1.2.840.10008.1.2.4.91", kExplicitLittle, 7}, {"1.2.840.10008.1.2.4.100", kExplicitLittle, 8},
};

} // namespace

// Looks up the given UID or, when uid is null, the one stored in the data set. The result is 0
// only when uid is null and the element is absent; an unknown or empty UID still returns 1, with
// implicit little endian and compression 0. Either output pointer may be null.
unsigned int VDicomDS::GetTS(uint16_t *encoding, int32_t *compression, const char *uid) {
  char buffer[kUidBuffer] = {};
  std::string_view wanted;
  if (uid) {
    wanted = uid;
  } else {
    _DICOMELEMENT *element = FindFirstElement(nullptr, kTagTransferSyntax, 1);
    // At most 255 bytes are read into the zeroed buffer, so a null always ends the text. An
    // element without a usable length leaves it empty.
    if (element && element->length && element->length != VTDIC_UNDEFINED_LENGTH)
      GetFileBinaryValue(element, buffer, 0, kUidBuffer - 1);
    // Stopping at the first null drops the null byte that pads a UID to even length.
    wanted = std::string_view(buffer, strnlen(buffer, kUidBuffer));
    // Only a stored UID is trimmed of spaces; one passed by the caller has to match exactly.
    while (!wanted.empty() && wanted.front() == ' ')
      wanted.remove_prefix(1);
    while (!wanted.empty() && wanted.back() == ' ')
      wanted.remove_suffix(1);
    if (!element) {
      if (encoding)
        *encoding = kImplicitLittle;
      if (compression)
        *compression = 0;
      return 0;
    }
  }
  // These values stay when no row matches.
  uint16_t foundEncoding = kImplicitLittle;
  int32_t foundCompression = 0;
  for (const TransferSyntax &syntax : kTransferSyntaxes)
    if (wanted == syntax.uid) {
      foundEncoding = syntax.encoding;
      foundCompression = syntax.compression;
      break;
    }
  if (encoding)
    *encoding = foundEncoding;
  if (compression)
    *compression = foundCompression;
  return 1;
}
