// VDicomNet: interpreting each received PDU, and joining the PDV fragments of P-DATA-TF PDUs
// into command and data sets. Every notification may close or delete the connection, so its
// state is touched after one only while its sink still exists.
#include <vtdic/dataset.h>
#include <vtdic/net.h>
#include <vtdic/results.h>

#include <cstring>

#include "dataset/storage/byte_order.h"
#include "net/message_assembly.h"
#include "net/message_encoding.h"
#include "net/pdu_codes.h"
#include "net/sink.h"
#include "net/upper_layer.h"

using namespace vtdic::net;

namespace {

constexpr size_t kShortPduSize = 10; // RJ, release and abort: header and 4 bytes
constexpr size_t kPdvHeaderSize = 6; // item length, context, message control header
// Bits of the message control header: 0x03 is the last fragment of a command set, 0x02 the last of
// a data set, and 0x00 a data fragment with more to come.
constexpr uint8_t kPdvCommand = 0x01;
constexpr uint8_t kPdvLast = 0x02;
// Elements of the file meta group, which a data set on the network does not carry; ReceiveDataPdu
// adds them from the negotiated context.
constexpr uint32_t kTransferSyntaxTag = 0x00020010;
constexpr uint32_t kMediaClassTag = 0x00020002;

void SetText(VDicomDS &set, uint32_t tag, const char *text) {
  set.FindSetValue(nullptr, tag, text, static_cast<uint32_t>(std::strlen(text)), VTDIC_VALUE_CHAR);
}

} // namespace

// Each PDU goes to OnReceive raw before its specific notification. An error from the sink stops
// there, with bytes possibly null.
void VDicomNet::Receive(int error, uint8_t pduType, const uint8_t *bytes, uint32_t length) {
  if (error) {
    OnReceive(error, pduType, bytes, length);
    return;
  }
  // Taken before the first notification, because afterwards m_pSink itself may no longer be
  // readable.
  const SinkWatch watch(m_pSink);
  switch (pduType) {
  case kPduAssociateRequest:
    // A new request voids any earlier association; m_associated is set again once SendAssociate
    // has sent the accept.
    m_associated = false;
    error = m_requestAssociation.SetBinary(bytes, length, nullptr);
    OnReceive(error, pduType, bytes, length);
    if (!error && watch.Alive())
      OnReceiveAssociateRequest(&m_requestAssociation);
    return;
  case kPduAssociateAccept:
    error = m_acceptAssociation.SetBinary(bytes, length, &m_requestAssociation);
    // Nothing is established by an AC that cannot be read.
    m_associated = !error;
    // Abstract syntaxes are filled in before the notifications, titles only after them, so the
    // handlers see the titles as SetBinary left them.
    if (!error)
      CompleteAccept(m_acceptAssociation, m_requestAssociation, false);
    OnReceive(error, pduType, bytes, length);
    if (error || !watch.Alive())
      return;
    OnReceiveAssociateAccept(&m_acceptAssociation);
    if (watch.Alive())
      CompleteAccept(m_acceptAssociation, m_requestAssociation, true);
    return;
  case kPduData:
    OnReceive(VTDIC_OK, pduType, bytes, length);
    if (watch.Alive())
      ReceiveDataPdu(bytes, length);
    return;
  case kPduAssociateReject:
  case kPduReleaseRequest:
  case kPduReleaseResponse:
  case kPduAbort:
    break;
  default:
    return; // unknown PDUs are dropped unseen
  }
  // Guards the reads of bytes 7 to 9 below.
  if (length < kShortPduSize) {
    OnReceive(VTDIC_ERR_ASSOCIATE_MALFORMED, pduType, bytes, length);
    return;
  }
  // The state is cleared first, so a handler already finds the association ended.
  EndAssociation();
  OnReceive(VTDIC_OK, pduType, bytes, length);
  if (!watch.Alive())
    return;
  // These positions mirror SendShortPdu: a reject uses all three bytes, an abort only the last
  // two.
  if (pduType == kPduAssociateReject)
    OnReceiveAssociateReject(bytes[7], bytes[8], bytes[9]);
  else if (pduType == kPduReleaseRequest)
    OnReceiveReleaseRequest();
  else if (pduType == kPduReleaseResponse)
    OnReceiveReleaseResponse();
  else
    OnReceiveAbort(bytes[8], bytes[9]);
}

// The assembly outlives the call, so a message may spread over several PDUs; one PDU may also
// complete several messages.
void VDicomNet::ReceiveDataPdu(const uint8_t *bytes, size_t length) {
  if (!m_pAssembly)
    m_pAssembly = std::make_unique<MessageAssembly>(m_temporaryPath);
  MessageAssembly &assembly = *m_pAssembly;
  const SinkWatch watch(m_pSink);
  const uint32_t pduLength = static_cast<uint32_t>(length);
  size_t position = kPduHeaderSize;
  // An item must hold its header inside the PDU and its length must not run past the end.
  while (length - position >= kPdvHeaderSize) {
    const size_t itemLength = vtdic::Get32(bytes + position, false);
    // Two bytes of the item are the context and the control header. In a PDU of 20 bytes the first
    // item starts at 6 and may announce at most 10; 11 ends the loop, and the items before it stay
    // processed.
    if (itemLength < 2 || itemLength > length - position - 4)
      return;
    const uint8_t identifier = bytes[position + 4];
    const uint8_t control = bytes[position + 5];
    const uint8_t *fragment = bytes + position + kPdvHeaderSize;
    const size_t count = itemLength - 2;
    const bool command = control & kPdvCommand;
    // Moved on here, since the continue statements below rely on it.
    position += 4 + itemLength;

    if (command ? !assembly.AppendCommand(fragment, count)
                : !assembly.AppendData(fragment, count)) {
      OnReceive(command ? VTDIC_ERR_PDU_TOO_LONG : VTDIC_ERR_WRITE, kPduData, bytes, pduLength);
      return;
    }
    if (!(control & kPdvLast))
      continue;
    // Only data sets depend on the negotiated syntax, so a command is accepted without one.
    const char *transfer = m_acceptAssociation.GetTransfer(identifier, 0);
    if (!command && !transfer) {
      assembly.ClearData();
      OnReceive(VTDIC_ERR_NO_TRANSFER_SYNTAX, kPduData, bytes, pduLength);
      return;
    }
    if (command) {
      const uint16_t result = assembly.LoadCommand();
      if (result) {
        assembly.ClearCommand();
        OnReceive(result, kPduData, bytes, pduLength);
        return;
      }
      // The command stays in the assembly until its data set is complete, and both are then
      // delivered together.
      if (assembly.CommandWantsData())
        continue;
      ReceiveData(identifier, &assembly.Command(), nullptr);
      // The assembly belongs to the connection, so it must not be touched once the sink is gone.
      if (!watch.Alive())
        return;
      assembly.ClearCommand();
      continue;
    }
    const uint16_t result = assembly.LoadData(MessageEncoding(0, transfer));
    if (result) {
      assembly.Clear();
      OnReceive(result, kPduData, bytes, pduLength);
      return;
    }
    SetText(assembly.Data(), kTransferSyntaxTag, transfer);
    if (const char *abstract = m_acceptAssociation.GetAbstract(identifier))
      SetText(assembly.Data(), kMediaClassTag, abstract);
    ReceiveData(identifier, &assembly.Command(), &assembly.Data());
    if (!watch.Alive())
      return;
    // Drops command and data, so the next message starts empty.
    assembly.Clear();
  }
}
