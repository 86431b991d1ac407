/*
 * Turns the library's callbacks into blocking calls: the handlers record events in flags and a
 * response queue, while Open, AwaitResponse and Release wait in WaitFor until one they need
 * appears or the time runs out. Open has to succeed before responses can be awaited. Fail keeps
 * the first reason given, so a later, more general failure does not hide the cause.
 */
#include "scu.h"

#include <string>

namespace {

std::string Reason(const char *what, int a, int b) {
  return std::string(what) + " (source " + std::to_string(a) + ", reason " + std::to_string(b) +
         ")";
}

} // namespace

// Set on an error too, so that the wait in Open ends at once instead of running to its limit.
void Scu::OnConnect(int error) {
  m_connectDone = true;
  if (error)
    Fail("cannot connect (result " + std::to_string(error) + ")");
}

void Scu::OnClose(int error, VDicomNet *) {
  m_ended = true;
  Fail("the peer closed the connection" +
       (error ? " (result " + std::to_string(error) + ")" : std::string()));
}

void Scu::OnSecureLinkReady(int error) {
  if (!error)
    return;
  m_ended = true;
  Fail("the TLS handshake failed" +
       (m_alert ? " (alert, result " + std::to_string(m_alert) + ")" : std::string()));
}

// Remembers the first alert for OnSecureLinkReady to name, then passes every call on to the base
// class.
void Scu::OnReceive(int error, uint8_t pduType, const uint8_t *bytes, uint32_t length) {
  if (error >= VTDIC_ERR_TLS_CLOSE_NOTIFY && error <= VTDIC_ERR_TLS_NO_RENEGOTIATION && !m_alert)
    m_alert = error;
  VDicomNet::OnReceive(error, pduType, bytes, length);
}

void Scu::OnReceiveAssociateAccept(VDicomAssociate *) { m_accepted = true; }

void Scu::OnReceiveAssociateReject(uint8_t result, uint8_t source, uint8_t reason) {
  m_ended = true;
  Fail(Reason(result == 1 ? "association rejected permanently" : "association rejected", source,
              reason));
}

void Scu::OnReceiveAbort(uint8_t source, uint8_t reason) {
  m_ended = true;
  Fail(Reason("association aborted", source, reason));
}

bool Scu::Open(const char *host, uint16_t port, VDicomAssociate &request) {
  if (VDicomNet::StartUp() != 0)
    return Fail("the network cannot start");
  std::string why;
  if (PrepareTls(*this, m_options.tls, false, &why))
    return Fail(why);
  const int connected = Connect(nullptr, 0, host, port);
  if (connected)
    return Fail("cannot connect (result " + std::to_string(connected) + ")");
  if (!WaitFor([&] { return m_connectDone; }, m_options.timeoutSeconds))
    return Fail("no connection within the time limit");
  // No Fail here, as OnConnect or OnClose has recorded the reason.
  if (!IsConnected())
    return false;
  request.SetCalling(m_options.ownTitle);
  request.SetCalled(m_options.peerTitle);
  request.SetMaxLength(1, m_options.maxPdu);
  Identify(request);
  const int sent = SendAssociateRequest(&request);
  if (sent)
    return Fail("cannot send the association request (result " + std::to_string(sent) + ")");
  if (!WaitFor([&] { return m_accepted || m_ended; }, m_options.timeoutSeconds))
    return Fail("no answer to the association request in time");
  return m_accepted && !m_ended;
}

bool Scu::AwaitResponse() {
  if (!WaitFor([&] { return !m_responses.empty() || m_ended; }, m_options.timeoutSeconds))
    return Fail("no response within the time limit");
  // The queue is looked at before m_ended, so a response that came just before the connection
  // closed is still delivered.
  if (m_responses.empty())
    return false;
  m_status = m_responses.front().status;
  m_respondedTo = m_responses.front().respondedTo;
  m_responses.pop_front();
  return true;
}

// Does nothing without an association. A request that cannot be sent skips the wait, and the
// connection is closed either way.
void Scu::Release() {
  if (!IsAssociated())
    return;
  if (SendReleaseRequest() == 0)
    WaitFor([&] { return m_released || m_ended; }, m_options.timeoutSeconds);
  Close();
}
