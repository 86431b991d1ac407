// Numbers of the DICOM upper layer protocol: PDU types, A-ASSOCIATE item and sub-item types,
// fixed sizes.
#ifndef VTDIC_NET_PDU_CODES_H
#define VTDIC_NET_PDU_CODES_H

#include <cstddef>
#include <cstdint>

namespace vtdic::net {

enum PduType : uint8_t {
  kPduAssociateRequest = 0x01,
  kPduAssociateAccept = 0x02,
  kPduAssociateReject = 0x03,
  kPduData = 0x04,
  kPduReleaseRequest = 0x05,
  kPduReleaseResponse = 0x06,
  kPduAbort = 0x07,
};

enum ItemType : uint8_t {
  kItemApplicationContext = 0x10,
  kItemPresentationRequest = 0x20,
  kItemPresentationAccept = 0x21,
  kItemAbstractSyntax = 0x30,
  kItemTransferSyntax = 0x40,
  kItemUserInformation = 0x50,
  kItemMaxLength = 0x51,
  kItemImplementationClass = 0x52,
  kItemAsyncOperations = 0x53,
  kItemRoleSelection = 0x54,
  kItemImplementationVersion = 0x55,
  kItemExtendedNegotiation = 0x56,
};

constexpr size_t kPduHeaderSize = 6;       // type, 0, 32-bit length
constexpr size_t kAssociateFixedSize = 74; // header, version, titles, reserved
constexpr size_t kItemHeaderSize = 4;      // type, 0, 16-bit length
constexpr size_t kAeTitleField = 16;

} // namespace vtdic::net

#endif
