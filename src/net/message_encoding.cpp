/*
 * Turns a transfer syntax UID into the flags for byte order, VR form and deflation by comparing
 * its text.
 */
#include "net/message_encoding.h"

#include <vtdic/results.h>

#include <cstring>

namespace vtdic::net {
namespace {

constexpr uint16_t kImplicitLittle = VTDIC_DS_RAW | VTDIC_DS_LITTLE_ENDIAN | VTDIC_DS_IMPLICIT_VR;
constexpr uint16_t kExplicitLittle = VTDIC_DS_RAW | VTDIC_DS_LITTLE_ENDIAN | VTDIC_DS_EXPLICIT_VR;
constexpr uint16_t kExplicitBig = VTDIC_DS_RAW | VTDIC_DS_BIG_ENDIAN | VTDIC_DS_EXPLICIT_VR;

bool StartsWith(const char *text, const char *prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

} // namespace

uint16_t MessageEncoding(unsigned int command, const char *transferSyntax) {
  // A nonzero command overrides the syntax, because DICOM encodes command sets in implicit VR
  // little endian; a null UID gets the same flags.
  if (command || !transferSyntax)
    return kImplicitLittle;
  const char *uid = transferSyntax;
  if (!std::strcmp(uid, "1.2.840.10008.1.2.1"))
    return kExplicitLittle;
  if (!std::strcmp(uid, "1.2.840.10008.1.2.2"))
    return kExplicitBig;
  // Whole-string comparison keeps this UID from matching the explicit little endian one it begins
  // with.
  if (!std::strcmp(uid, "1.2.840.10008.1.2.1.99"))
    return kExplicitLittle | VTDIC_DS_DEFLATED;
  // RLE and every JPEG, JPEG-LS, JPEG 2000, MPEG and HEVC syntax: encapsulated pixel data
  // needs explicit VR.
  if (!std::strcmp(uid, "1.2.840.10008.1.2.5") || StartsWith(uid, "1.2.840.10008.1.2.4."))
    return kExplicitLittle;
  // Implicit little endian, 1.2.840.10008.1.2, has no test above and ends here with every
  // unrecognised UID.
  return kImplicitLittle;
}

} // namespace vtdic::net
