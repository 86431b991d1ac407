// VDicomNet: the association, release and abort PDUs it sends, and the state each leaves.
#include <vtdic/net.h>
#include <vtdic/results.h>

#include <algorithm>

#include "net/pdu_codes.h"
#include "net/sink.h"
#include "net/upper_layer.h"
#include "net/value_buffer.h"

// In both roles this is the accept association, as it holds the negotiated outcome.
VDicomAssociate *VDicomNet::GetAssociate() {
  return IsAssociated() ? &m_acceptAssociation : nullptr;
}

// Without a sink the answer is false, so the length methods below treat the connection as the
// requester.
bool VDicomNet::Accepting() const { return m_pSink && m_pSink->Accepting(); }

// Outside an association nothing we announced holds, and the ceiling applies.
uint32_t VDicomNet::OwnMaxLength() const {
  if (!m_associated)
    return 0;
  // The acceptor announced its limit in the accept, the requester in the request.
  const VDicomAssociate &own = Accepting() ? m_acceptAssociation : m_requestAssociation;
  return own.IsMaxLength() ? own.GetMaxLength() : 0;
}

// The mirror of OwnMaxLength; 0 means that the peer announced no limit.
uint32_t VDicomNet::PeerMaxLength() const {
  const VDicomAssociate &peer = Accepting() ? m_requestAssociation : m_acceptAssociation;
  return peer.IsMaxLength() ? peer.GetMaxLength() : 0;
}

// The sink asks this once the header is read, before it makes room for the body. Its size includes
// the header, which an announced maximum does not: 16384 allows 16390 bytes, unless kMaxOtherPdu
// is lower.
size_t VDicomNet::ReceiveLimit(uint8_t pduType) const {
  using namespace vtdic::net;
  if (pduType == kPduAssociateRequest || pduType == kPduAssociateAccept)
    return kMaxAssociatePdu;
  const size_t own = OwnMaxLength();
  if (pduType == kPduData && own)
    return std::min(own + kPduHeaderSize, kMaxOtherPdu);
  return kMaxOtherPdu;
}

// The request association is kept; only the negotiated result is reset.
void VDicomNet::EndAssociation() {
  m_associated = false;
  m_acceptAssociation.Reset(0);
}

void vtdic::net::CompleteAccept(VDicomAssociate &accept, const VDicomAssociate &request,
                                bool titles) {
  // Contexts are matched by identifier; one that the request does not name keeps what it has.
  for (unsigned int index = 0; index < accept.GetPresentationCount(); ++index) {
    const uint8_t identifier = accept.GetPresentation(index);
    if (const char *abstract = request.GetAbstract(identifier))
      accept.SetAbstract(identifier, abstract);
  }
  if (titles) {
    accept.SetCalled(request.GetCalled());
    accept.SetCalling(request.GetCalling());
  }
}

// GetBinary runs twice, first with no buffer to learn the length, then to write the PDU. The
// connection's own copy is read back from those bytes, so it does not depend on the caller's
// object afterwards.
int VDicomNet::SendAssociate(VDicomAssociate *association, unsigned int request) {
  if (!association)
    return VTDIC_ERR_ARGUMENT;
  association->SetRequest(request);
  uint32_t length = 0;
  int result = association->GetBinary(nullptr, &length);
  if (result)
    return result;
  vtdic::net::ValueBuffer pdu;
  if (!pdu.Resize(length))
    return VTDIC_ERR_MEMORY;
  result = association->GetBinary(pdu.Data(), &length);
  if (result)
    return result;
  if (request) {
    result = m_requestAssociation.SetBinary(pdu.Data(), length, nullptr);
    // A new request makes the previous accept obsolete.
    m_acceptAssociation.Reset(0);
  } else {
    result = m_acceptAssociation.SetBinary(pdu.Data(), length, association);
    vtdic::net::CompleteAccept(m_acceptAssociation, m_requestAssociation, true);
  }
  if (result)
    return result;
  result = SendRaw(pdu.Data(), length);
  // Only a sent accept establishes the association; after a request, Receive does so when the AC
  // arrives. A failed send leaves the flag as it was.
  if (!result)
    m_associated = !request;
  return result;
}

int VDicomNet::SendAssociateRequest(VDicomAssociate *association) {
  return SendAssociate(association, 1);
}

int VDicomNet::SendAssociateAccept(VDicomAssociate *association) {
  return SendAssociate(association, 0);
}

// The length field is big-endian and counts the 4 bytes after the header. SendAbort(2, 1) ends in
// 0, 0, 2, 1.
int VDicomNet::SendShortPdu(uint8_t type, uint8_t byte7, uint8_t byte8, uint8_t byte9) {
  const uint8_t pdu[10] = {type, 0, 0, 0, 0, 4, 0, byte7, byte8, byte9};
  return SendRaw(pdu, sizeof pdu);
}

int VDicomNet::SendAssociateReject(uint8_t result, uint8_t source, uint8_t reason) {
  m_associated = false;
  return SendShortPdu(vtdic::net::kPduAssociateReject, result, source, reason);
}

// The association ends here without waiting for the response, and stays ended even if the send
// fails.
int VDicomNet::SendReleaseRequest() {
  EndAssociation();
  return SendShortPdu(vtdic::net::kPduReleaseRequest, 0, 0, 0);
}

int VDicomNet::SendReleaseResponse() {
  EndAssociation();
  return SendShortPdu(vtdic::net::kPduReleaseResponse, 0, 0, 0);
}

int VDicomNet::SendAbort(uint8_t source, uint8_t reason) {
  EndAssociation();
  return SendShortPdu(vtdic::net::kPduAbort, 0, source, reason);
}
