// VDicomNet: construction, the queries, sending into the queue and the default notifications.
#include <vtdic/net.h>
#include <vtdic/results.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>

#include "net/iscl/iscl_connection.h"
#include "net/message_assembly.h"
#include "net/net_started.h"
#include "net/sink.h"
#include "net/tls/tls_session.h"
#include "platform/tcp_socket.h"

using vtdic::net::Sink;

// A constructor cannot hand back the result of Initialize, so a failure shows only in later calls:
// in TLS mode without a session, for instance, Connect gives VTDIC_ERR_TLS_SESSION.
VDicomNet::VDicomNet(const char *temporaryPath, uint32_t secureMode) {
  Initialize(temporaryPath, secureMode, nullptr);
}

// Does no set-up; the temporary folder, the secure mode and the sessions wait for a call of
// Initialize.
VDicomNet::VDicomNet(const char *, uint32_t, unsigned int) {}

// May run again on the same object as long as no socket is open. Callers set callbacks after it,
// because a run that reaches the end clears the whole table.
int VDicomNet::Initialize(const char *temporaryPath, uint32_t secureMode,
                          tagSSL_CTX_CREATE *record) {
  // Checked before any member changes, so a refused record leaves the object as it was.
  int result = vtdic::net::TlsSession::CheckRecord(record);
  if (result != VTDIC_OK)
    return result;
  // An open sink works with the present TLS or ISCL session, which the resets below would take
  // away from it.
  if (m_pSink)
    return VTDIC_ERR_ALREADY_OPEN;
  // A folder name too long to keep means the system's temporary folder, as for files.
  m_temporaryPath[0] = '\0';
  // A name of exactly kNetTemporaryPathLength characters still passes, so the buffer needs one
  // byte more for the terminator.
  if (temporaryPath && std::strlen(temporaryPath) <= kNetTemporaryPathLength)
    std::strcpy(m_temporaryPath, temporaryPath);
  m_pTls.reset();
  m_pIscl.reset();
  m_tlsStatus = 0;
  m_secureConnected = false;
  m_secureMode = kSecurePlain;
  if (secureMode == kSecureISCL) {
    // The mode becomes ISCL only once its connection exists; when memory runs out the object stays
    // in plain mode.
    m_pIscl.reset(new (std::nothrow) vtdic::net::IsclConnection(this));
    if (!m_pIscl)
      return VTDIC_ERR_MEMORY;
    m_secureMode = kSecureISCL;
  }
  if (secureMode == kSecureTLS && vtdic::net::TlsAvailable()) {
    // Set before the session is created, so that after a failed creation Connect and Accept still
    // see TLS and refuse to go on without a session.
    m_secureMode = kSecureTLS;
    // Without the flag the method given earlier to SetSLLMethodType stays in force.
    if (record && (record->flags & VTDIC_TLS_RECORD_METHOD))
      m_tlsMethod = record->method;
    std::fill(std::begin(m_cipherTable), std::end(m_cipherTable), 0);
    m_tlsVerifyMode = 1;
    result = vtdic::net::TlsSession::Create(this, m_tlsOptions, record, &m_pTls);
  }
  m_callbacks = {};
  return result;
}

// The immediate form is needed here: a queued ISCL disconnection would have to be sent by an
// object that no longer exists.
VDicomNet::~VDicomNet() { CloseForced(1); }

// Drops the pointer and the states that depend on an open link, without destroying the sink. The
// secure mode and the TLS and ISCL objects stay, so the connection can be opened again.
void VDicomNet::ForgetSink() {
  m_pSink = nullptr;
  m_connected = false;
  m_associated = false;
  m_tlsStatus = 0;
  m_secureConnected = false;
}

unsigned int VDicomNet::IsActivated() const { return m_pSink && m_pSink->Descriptor() >= 0; }

// Also true for a listener, because Listen sets m_connected; CheckSendable therefore tests the
// sink's state instead.
unsigned int VDicomNet::IsConnected() const { return IsActivated() && m_connected; }

unsigned int VDicomNet::IsAssociated() const { return IsConnected() && m_associated; }

uint32_t VDicomNet::GetQueueSend() const { return m_pSink ? m_pSink->Queued() : 0; }

// Null for a connection made by Connect, whose sink is created without a server; Accept passes the
// listener's sink.
VDicomNet *VDicomNet::GetServer() const {
  return m_pSink && m_pSink->Server() ? m_pSink->Server()->Owner() : nullptr;
}

unsigned int VDicomNet::GetClientCount() const {
  return m_pSink ? static_cast<unsigned int>(m_pSink->Clients().size()) : 0;
}

VDicomNet *VDicomNet::GetClient(unsigned int index) const {
  if (!m_pSink || index >= m_pSink->Clients().size())
    return nullptr;
  return m_pSink->Clients()[index]->Owner();
}

namespace {

// The array reference keeps sizeof at the full kAddressTextSize, and all of it is copied however
// short the text is, so the caller's buffer must have that size. A null buffer means the address
// is not wanted.
void CopyAddress(char *out, const char (&text)[vtdic::platform::kAddressTextSize]) {
  if (out)
    std::memcpy(out, text, sizeof text);
}

} // namespace

// Without an open socket the host's own address is given and the port is not written. The address
// goes through a local buffer, so on failure the caller's stays unchanged.
int VDicomNet::GetHostInfo(char *address, uint16_t *port) const {
  if (!vtdic::net::NetworkStarted())
    return VTDIC_ERR_NOT_STARTED;
  char text[vtdic::platform::kAddressTextSize] = {};
  const int error = IsActivated()
                        ? vtdic::platform::LocalEndpoint(m_pSink->Descriptor(), text, port)
                        : vtdic::platform::HostAddressText(text);
  if (error)
    return vtdic::platform::SocketResult(error);
  CopyAddress(address, text);
  return VTDIC_OK;
}

int VDicomNet::GetPeerInfo(char *address, uint16_t *port) const {
  if (!vtdic::net::NetworkStarted())
    return VTDIC_ERR_NOT_STARTED;
  if (!IsActivated())
    return VTDIC_ERR_NOT_CONNECTED;
  char text[vtdic::platform::kAddressTextSize] = {};
  const int error = vtdic::platform::PeerEndpoint(m_pSink->Descriptor(), text, port);
  if (error)
    return vtdic::platform::SocketResult(error);
  CopyAddress(address, text);
  return VTDIC_OK;
}

// Any call, even with mode 0, switches RaiseSend from OnSend to OnSendExt.
uint32_t VDicomNet::SetDebugMode(uint32_t mode) {
  const uint32_t previous = m_debugMode;
  m_debugMode = mode;
  m_extendedReports = true;
  return previous;
}

// Shared by SendData and SendRaw. A listener has a descriptor but no peer, so it is refused; a
// sink still connecting passes.
int VDicomNet::CheckSendable() const {
  if (!vtdic::net::NetworkStarted())
    return VTDIC_ERR_NOT_STARTED;
  if (!IsActivated() || m_pSink->GetState() == Sink::State::kListening)
    return VTDIC_ERR_NOT_CONNECTED;
  return VTDIC_OK;
}

int VDicomNet::SendRaw(const uint8_t *bytes, uint32_t length) {
  if (!vtdic::net::NetworkStarted())
    return VTDIC_ERR_NOT_STARTED;
  if (!bytes || !length)
    return VTDIC_ERR_ARGUMENT;
  if (const int unable = CheckSendable(); unable != VTDIC_OK)
    return unable;
  // Over ISCL every PDU becomes one message of the channel's queue.
  if (m_pIscl)
    return m_pIscl->Session().Enqueue(vtdic::net::IsclSession::Kind::kMessage, bytes, length);
  return m_pSink->Queue(bytes, length);
}

// Null outside ISCL, which callers use as their test of the mode. The session belongs to m_pIscl
// and goes when Initialize resets it, so the pointer must not be kept across that call.
vtdic::net::IsclSession *VDicomNet::Iscl() const { return m_pIscl ? &m_pIscl->Session() : nullptr; }

// The table is copied, so the caller's may go afterwards; null keeps the callbacks already set.
void VDicomNet::SetCallback(const _DICOMNETCALLBACK *table) {
  if (table)
    m_callbacks = *table;
}

// Over ISCL the bytes sent are a channel packet, so the session decides what to report. Otherwise
// they start with the PDU type: a P-DATA-TF PDU begins with 0x04 and is reported as type 4, while
// null or empty bytes give type 0.
void VDicomNet::ReportSend(int error, const uint8_t *bytes, uint32_t length) {
  if (m_pIscl) {
    m_pIscl->Session().PacketSent(error, bytes, length);
    return;
  }
  RaiseSend(error, bytes && length ? bytes[0] : 0, length, bytes);
}

void VDicomNet::RaiseSend(int error, uint8_t type, uint32_t length, const uint8_t *bytes) {
  if (!m_extendedReports) {
    OnSend(error, type, length);
    return;
  }
  // The report is a member filled anew for each send, so a handler must copy what it wants to
  // keep.
  m_sendReport.size = sizeof m_sendReport;
  m_sendReport.error = static_cast<uint32_t>(error);
  m_sendReport.pduType = type;
  m_sendReport.length = length;
  m_sendReport.bytes = bytes;
  OnSendExt(&m_sendReport);
}

void VDicomNet::OnConnect(int error) { Raise(m_callbacks.OnConnect, error); }
void VDicomNet::OnAccept(int error) { Raise(m_callbacks.OnAccept, error); }
void VDicomNet::OnClose(int error, VDicomNet *connection) {
  Raise(m_callbacks.OnClose, error, connection);
}
void VDicomNet::OnSend(int error, uint8_t pduType, uint32_t length) {
  Raise(m_callbacks.OnSend, error, pduType, length);
}
void VDicomNet::OnSendExt(_DICOMNETDEBUGINFOONSEND *) {}
void VDicomNet::OnReceive(int error, uint8_t pduType, const uint8_t *bytes, uint32_t length) {
  Raise(m_callbacks.OnReceive, error, pduType, bytes, length);
}
void VDicomNet::OnReceiveAssociateRequest(VDicomAssociate *request) {
  Raise(m_callbacks.OnReceiveAssociateRequest, request);
}
void VDicomNet::OnReceiveAssociateAccept(VDicomAssociate *accept) {
  Raise(m_callbacks.OnReceiveAssociateAccept, accept);
}
void VDicomNet::OnReceiveAssociateReject(uint8_t result, uint8_t source, uint8_t reason) {
  Raise(m_callbacks.OnReceiveAssociateReject, result, source, reason);
}
void VDicomNet::OnReceiveData(uint8_t identifier, VDicomDS *command, VDicomDS *data) {
  Raise(m_callbacks.OnReceiveData, identifier, command, data);
}
void VDicomNet::OnReceiveReleaseRequest() { Raise(m_callbacks.OnReceiveReleaseRequest); }
void VDicomNet::OnReceiveReleaseResponse() { Raise(m_callbacks.OnReceiveReleaseResponse); }
void VDicomNet::OnReceiveAbort(uint8_t source, uint8_t reason) {
  Raise(m_callbacks.OnReceiveAbort, source, reason);
}
