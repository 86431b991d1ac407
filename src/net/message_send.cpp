// VDicomNet: a command set or data set written once in the context's encoding and queued, to be
// cut into P-DATA-TF PDUs of one PDV each, no longer than the peer takes, as the socket drains.
#include <vtdic/dataset.h>
#include <vtdic/file.h>
#include <vtdic/net.h>
#include <vtdic/results.h>

#include <algorithm>

#include "net/iscl/iscl_session.h"
#include "net/message_encoding.h"
#include "net/outgoing_message.h"
#include "net/sink.h"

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
  if (const int unable = CheckSendable(); unable != VTDIC_OK)
    return unable;
  // Command sets need their group length; a data set goes as it is, without the retired
  // group lengths that would add elements and turn its sequences into defined lengths.
  const uint16_t groupLengths = command ? VTDIC_DS_GROUP_LENGTHS : 0;
  std::unique_ptr<OutgoingMessage> message;
  const int encoded = OutgoingMessage::Encode(
      *set, MessageEncoding(command, transfer) | groupLengths | VTDIC_DS_NO_META, command != 0,
      identifier, PduLengthFor(PeerMaxLength()) - kPduOverhead, m_temporaryPath, &message);
  if (encoded)
    return encoded;
  // Over ISCL every PDU becomes one message of the channel's queue.
  return m_pIscl ? Iscl()->Enqueue(std::move(message)) : m_pSink->Queue(std::move(message));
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
