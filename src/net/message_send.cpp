// VDicomNet: a command set or data set written once in the context's encoding and cut into
// P-DATA-TF PDUs of one PDV each, no longer than the peer takes.
#include <vtdic/dataset.h>
#include <vtdic/file.h>
#include <vtdic/net.h>
#include <vtdic/results.h>

#include <algorithm>

#include "dataset/storage/byte_order.h"
#include "net/message_encoding.h"
#include "net/pdu_codes.h"
#include "net/value_buffer.h"

using namespace vtdic::net;

namespace {

constexpr size_t kPduOverhead = 6;         // PDV item length, context, control header
constexpr size_t kUnlimitedPdu = 1u << 20; // PDU length used when the peer set no maximum
constexpr uint32_t kDataSetTypeTag = 0x00000800;
constexpr uint16_t kNoDataSet = 0x0101;

// The PDU length of every fragment but the last: a peer maximum too small to hold a byte
// counts as none, and none still cuts a large message into pieces of a bounded size.
size_t PduLengthFor(uint32_t peerMaximum) {
  return peerMaximum > kPduOverhead ? std::min<size_t>(peerMaximum, kUnlimitedPdu) : kUnlimitedPdu;
}

} // namespace

int VDicomNet::SendData(unsigned int command, uint8_t identifier, VDicomDS *set) {
  if (!set || !m_acceptAssociation.FindPresentation(identifier) ||
      m_acceptAssociation.GetResult(identifier) != 0)
    return VTDIC_ERR_ARGUMENT;
  const char *transfer = m_acceptAssociation.GetTransfer(identifier, 0);
  if (!command && !transfer)
    return VTDIC_ERR_ARGUMENT;

  VDicomFile message;
  if (!message.Open(nullptr, kFileMemory | kFileRead | kFileWrite))
    return VTDIC_ERR_MEMORY;
  // Command sets need their group length; a data set goes as it is, without the retired
  // group lengths that would add elements and turn its sequences into defined lengths.
  const uint16_t groupLengths = command ? VTDIC_DS_GROUP_LENGTHS : 0;
  const uint16_t saved =
      set->SaveDS(&message, MessageEncoding(command, transfer) | groupLengths | VTDIC_DS_NO_META);
  if (saved)
    return saved;
  // A deflated stream may end on an odd byte; PDV fragments and DICOM streams are even, so a
  // zero byte pads it (inflating stops before it).
  const uint8_t zero = 0;
  if ((message.GetSize() & 1) && !message.Write(&zero, 1))
    return VTDIC_ERR_MEMORY;
  const uint8_t *bytes = message.GetMemory();
  const size_t size = message.GetSize();

  const size_t fragmentLimit = PduLengthFor(PeerMaxLength()) - kPduOverhead;
  ValueBuffer pdu;
  if (!pdu.Resize(kPduHeaderSize + kPduOverhead + std::min(fragmentLimit, size)))
    return VTDIC_ERR_MEMORY;
  const uint8_t control = command ? 0x01 : 0x00;
  size_t sent = 0;
  do {
    const size_t fragment = std::min(fragmentLimit, size - sent);
    const bool last = sent + fragment == size;
    uint8_t *out = pdu.Data();
    out[0] = kPduData;
    out[1] = 0;
    vtdic::Put32(out + 2, static_cast<uint32_t>(fragment + kPduOverhead), false);
    vtdic::Put32(out + 6, static_cast<uint32_t>(fragment + 2), false);
    out[10] = identifier;
    out[11] = static_cast<uint8_t>(control | (last ? 0x02 : 0x00));
    if (fragment)
      std::copy(bytes + sent, bytes + sent + fragment, out + 12);
    const int result =
        SendRaw(out, static_cast<uint32_t>(kPduHeaderSize + kPduOverhead + fragment));
    if (result)
      return result;
    sent += fragment;
  } while (sent < size);
  return VTDIC_OK;
}

int VDicomNet::SendData(uint8_t identifier, VDicomDS *command, VDicomDS *data) {
  if (!command)
    return VTDIC_ERR_ARGUMENT;
  const uint16_t type = data ? 0x0000 : kNoDataSet;
  command->FindSetValue(nullptr, kDataSetTypeTag, &type, 1, VTDIC_VALUE_SHORT);
  int result = SendData(1, identifier, command);
  if (!result && data)
    result = SendData(0, identifier, data);
  return result;
}
