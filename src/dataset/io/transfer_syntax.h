// Transfer syntax UIDs and what they say about the encoding of a data set.
#ifndef VTDIC_DATASET_IO_TRANSFER_SYNTAX_H
#define VTDIC_DATASET_IO_TRANSFER_SYNTAX_H

#include <cstdint>
#include <string_view>

#include <vtdic/results.h>

class VDicomDS;

namespace vtdic {

// Data set flag bits of the uncompressed encodings.
constexpr uint16_t kImplicitLittle = VTDIC_DS_LITTLE_ENDIAN | VTDIC_DS_IMPLICIT_VR;
constexpr uint16_t kExplicitLittle = VTDIC_DS_LITTLE_ENDIAN | VTDIC_DS_EXPLICIT_VR;
constexpr uint16_t kExplicitBig = VTDIC_DS_BIG_ENDIAN | VTDIC_DS_EXPLICIT_VR;

constexpr std::string_view kUidImplicitLittleEndian = "1.2.840.10008.1.2";
constexpr std::string_view kUidExplicitLittleEndian = "1.2.840.10008.1.2.1";
constexpr std::string_view kUidDeflated = "1.2.840.10008.1.2.1.99";
constexpr std::string_view kUidExplicitBigEndian = "1.2.840.10008.1.2.2";

// Longest transfer syntax value read; a longer one names no transfer syntax.
constexpr uint32_t kMaxTransferSyntaxText = 255;

enum class TransferSyntaxKind : uint8_t {
  kListed,       // one of the table's syntaxes
  kEncapsulated, // a later standard syntax: explicit VR little endian, pixel data in fragments
  kForeign       // not a standard UID: its encoding is not known
};

struct TransferSyntaxInfo {
  uint16_t encoding;   // data set flag bits: byte order, VR encoding, VTDIC_DS_DEFLATED
  int32_t compression; // compression code, 0 for none
  TransferSyntaxKind kind;

  // Pixel data is encapsulated: writers keep the UID and use explicit VR little endian.
  bool Encapsulated() const {
    return compression != 0 || kind == TransferSyntaxKind::kEncapsulated;
  }
};

// The UID is compared whole, after spaces and NULs at its ends are removed.
TransferSyntaxInfo DescribeTransferSyntax(std::string_view uid);
// The UID that SetTS writes for an encoding and compression code; empty for codes it does not
// write.
std::string_view TransferSyntaxUid(uint16_t encoding, int32_t compression);
std::string_view TrimUidText(std::string_view text);
// The transfer syntax named by the data set's root-level (0002,0010): implicit VR little endian
// (kind kForeign) when there is none or its value cannot be read; *present says whether there
// is one.
TransferSyntaxInfo TransferSyntaxOf(VDicomDS &ds, bool *present = nullptr);

} // namespace vtdic

#endif
