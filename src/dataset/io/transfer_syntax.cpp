// VDicomDS: the transfer syntax of a data set, between its UID and encoding flags.
#include "dataset/io/transfer_syntax.h"

#include <vtdic/dataset.h>

#include "dataset/io/stream_codes.h"

namespace vtdic {
namespace {

// Translates in both directions between the UID stored in (0002,0010) and a pair of encoding flags
// and compression code. Reading goes from the element's text through trimming and a table lookup,
// with a prefix rule for standard UIDs the table lacks. Writing picks one UID from flags and code,
// then stores it in the element, which is created if absent. The two directions are not exact
// inverses, because several UIDs share one compression code.
constexpr uint16_t kDeflatedLittle = kExplicitLittle | VTDIC_DS_DEFLATED;

// Every UID of a standard transfer syntax begins with this.
constexpr std::string_view kStandardRoot = "1.2.840.10008.1.2.";

// One table row. The compression code is coarser than the UID: 1.2.840.10008.1.2.4.57 reads as
// code 2, which TransferSyntaxUid turns back into 1.2.840.10008.1.2.4.70.
struct ListedSyntax {
  std::string_view uid;
  uint16_t encoding;
  int32_t compression;
};

// The first two UIDs must be listed, since neither begins with kStandardRoot and its final dot.
// Code 8 can be read but has no UID in kCompressionUids, so SetTS refuses it.
constexpr ListedSyntax kListed[] = {
    {kUidImplicitLittleEndian, kImplicitLittle, 0},
    {"1.2.840.10008.1.20", kImplicitLittle, 0},
    {kUidExplicitLittleEndian, kExplicitLittle, 0},
    {kUidDeflated, kDeflatedLittle, 0},
    {kUidExplicitBigEndian, kExplicitBig, 0},
    {"1.2.840.10008.1.2.5", kExplicitLittle, 1},
    {"1.2.840.10008.1.2.4.57", kExplicitLittle, 2},
    {"1.2.840.10008.1.2.4.58", kExplicitLittle, 2},
    {"1.2.840.10008.1.2.4.65", kExplicitLittle, 2},
    {"1.2.840.10008.1.2.4.66", kExplicitLittle, 2},
    {"1.2.840.10008.1.2.4.70", kExplicitLittle, 2},
    {"1.2.840.10008.1.2.4.50", kExplicitLittle, 3},
    {"1.2.840.10008.1.2.4.51", kExplicitLittle, 3},
    {"1.2.840.10008.1.2.4.52", kExplicitLittle, 3},
    {"1.2.840.10008.1.2.4.53", kExplicitLittle, 3},
    {"1.2.840.10008.1.2.4.54", kExplicitLittle, 3},
    {"1.2.840.10008.1.2.4.55", kExplicitLittle, 3},
    {"1.2.840.10008.1.2.4.56", kExplicitLittle, 3},
    {"1.2.840.10008.1.2.4.59", kExplicitLittle, 3},
    {"1.2.840.10008.1.2.4.60", kExplicitLittle, 3},
    {"1.2.840.10008.1.2.4.61", kExplicitLittle, 3},
    {"1.2.840.10008.1.2.4.62", kExplicitLittle, 3},
    {"1.2.840.10008.1.2.4.63", kExplicitLittle, 3},
    {"1.2.840.10008.1.2.4.64", kExplicitLittle, 3},
    {"1.2.840.10008.1.2.4.80", kExplicitLittle, 4},
    {"1.2.840.10008.1.2.4.81", kExplicitLittle, 5},
    {"1.2.840.10008.1.2.4.90", kExplicitLittle, 6},
    {"1.2.840.10008.1.2.4.91", kExplicitLittle, 7},
    {"1.2.840.10008.1.2.4.100", kExplicitLittle, 8}};

// The UIDs SetTS writes for compression codes 1 to 7.
constexpr std::string_view kCompressionUids[] = {
    "1.2.840.10008.1.2.5",    "1.2.840.10008.1.2.4.70", "1.2.840.10008.1.2.4.50",
    "1.2.840.10008.1.2.4.80", "1.2.840.10008.1.2.4.81", "1.2.840.10008.1.2.4.90",
    "1.2.840.10008.1.2.4.91"};

} // namespace

// The result is a view into the caller's characters and lives only as long as they do. Text of
// nothing but spaces and NULs becomes empty; those inside the UID stay and make it match nothing.
std::string_view TrimUidText(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\0'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
    text.remove_suffix(1);
  return text;
}

TransferSyntaxInfo DescribeTransferSyntax(std::string_view uid) {
  // A 17-character UID is stored with a NUL to reach an even length, and would fail the whole
  // comparison below with it.
  uid = TrimUidText(uid);
  for (const ListedSyntax &syntax : kListed)
    if (syntax.uid == uid)
      return {syntax.encoding, syntax.compression, TransferSyntaxKind::kListed};
  // Every standard syntax defined after the table encodes explicit VR little endian with
  // encapsulated pixel data; reading such a data set as implicit VR would misparse it.
  if (uid.size() > kStandardRoot.size() && uid.substr(0, kStandardRoot.size()) == kStandardRoot &&
      uid.find_first_not_of("0123456789.", kStandardRoot.size()) == std::string_view::npos)
    return {kExplicitLittle, 0, TransferSyntaxKind::kEncapsulated};
  return {kImplicitLittle, 0, TransferSyntaxKind::kForeign};
}

// A nonzero compression code decides alone, and the flags are ignored: code 4 gives index 3,
// 1.2.840.10008.1.2.4.80. With code 0, byte order is tested first, so flags without the little
// endian bit give the big endian UID whatever the VR bits say.
std::string_view TransferSyntaxUid(uint16_t encoding, int32_t compression) {
  if (compression >= 1 && compression <= 7)
    return kCompressionUids[compression - 1];
  if (compression != 0)
    return {};
  if (!(encoding & VTDIC_DS_LITTLE_ENDIAN))
    return kUidExplicitBigEndian;
  if (encoding & VTDIC_DS_IMPLICIT_VR)
    return kUidImplicitLittleEndian;
  return (encoding & VTDIC_DS_DEFLATED) ? kUidDeflated : kUidExplicitLittleEndian;
}

} // namespace vtdic

using namespace vtdic;

TransferSyntaxInfo vtdic::TransferSyntaxOf(VDicomDS &ds, bool *present) {
  TransferSyntaxInfo info{kImplicitLittle, 0, TransferSyntaxKind::kForeign};
  _DICOMELEMENT *element = ds.FindFirstElement(nullptr, kTagTransferSyntax, 1);
  if (present)
    *present = element != nullptr;
  char text[kMaxTransferSyntaxText];
  // An empty value skips the read and is described as empty text, which is kForeign. The text has
  // no terminator, so its length travels with it.
  if (element && element->length != VTDIC_UNDEFINED_LENGTH && element->length <= sizeof text &&
      (element->length == 0 || ds.GetBinaryValue(element, text, element->length)))
    info = DescribeTransferSyntax(std::string_view(text, element->length));
  return info;
}

// With a uid the data set is not consulted and the result is 1, even for an unknown UID. Without
// one, the result tells whether the element exists, not whether its value was understood; both
// outputs are filled either way.
unsigned int VDicomDS::GetTS(uint16_t *encoding, int32_t *compression, const char *uid) {
  bool present = uid != nullptr;
  const TransferSyntaxInfo info = uid ? DescribeTransferSyntax(uid) : TransferSyntaxOf(*this, &present);
  if (encoding)
    *encoding = info.encoding;
  if (compression)
    *compression = info.compression;
  return present ? 1 : 0;
}

unsigned int VDicomDS::SetTS(uint16_t encoding, int32_t compression) {
  const std::string_view uid = TransferSyntaxUid(encoding, compression);
  // Leaving here keeps the existing element untouched when the code has no UID, such as 8 or a
  // negative one.
  if (uid.empty())
    return 0;
  _DICOMELEMENT *element = FindFirstElement(nullptr, kTagTransferSyntax, 1);
  if (!element)
    element = InsertElement(nullptr, 0, kTagTransferSyntax, kVrUI, 0, 0);
  return element && SetBinaryValue(element, uid.data(), static_cast<uint32_t>(uid.size())) ? 1
                                                                                           : 0;
}
