// The event sink of an open socket: it receives the socket's events from the thread's loop,
// keeps the state of the PDU being received and the queue of bytes to send, and links an
// accepted connection with the server that accepted it.
#ifndef VTDIC_NET_SINK_H
#define VTDIC_NET_SINK_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "net/channel.h"
#include "net/outgoing_message.h"
#include "net/value_buffer.h"
#include "platform/event_loop.h"

class VDicomNet;

namespace vtdic::net {

class TlsSession;

// Received PDUs the library takes whole: A-ASSOCIATE-RQ/AC up to this size (128 contexts with
// dozens of transfer syntaxes each stay far below), any other PDU up to the second (P-DATA-TF
// up to the maximum length the connection announced, VDicomNet::ReceiveLimit). A PDU that
// announces more is reported (44) and its bytes are read past without being stored.
constexpr size_t kMaxAssociatePdu = 256 * 1024;
constexpr size_t kMaxOtherPdu = 16 * 1024 * 1024 + 6;
// The most one receive takes from the socket ahead of the PDU being read.
constexpr size_t kReadAhead = 64 * 1024;

class Sink final : public platform::EventTarget {
public:
  enum class State { kConnecting, kListening, kConnected };

  // Registers fd with the calling thread's loop for owner; null when that fails (the
  // descriptor is then left to the caller).
  static Sink *Create(VDicomNet *owner, int fd, Sink *server, State state);
  // The owner forgets the sink, the socket leaves the loop and is closed, queued bytes and the
  // receive buffer are released; a server's accepted connections go with it.
  static void Destroy(Sink *sink);

  // Queues a copy of the bytes and posts a write event: 0, 2, or the error a failed send left.
  int Queue(const uint8_t *bytes, uint32_t length);
  // Queues a message whose PDUs are made as the socket drains; the same results.
  int Queue(std::unique_ptr<OutgoingMessage> message);
  // Sends what is queued as far as the socket takes it now; no notification.
  void Flush();
  // A TLS connection: the session takes up the socket as client or server (TLS status 1 or
  // 2); SecureStep then drives the handshake, here and on each event until it ends.
  void BeginSecure(bool server);
  // One step of a running TLS handshake. Its end is reported with OnSecureLinkReady; a
  // failed one closes the connection (the sink is gone afterwards).
  void SecureStep();
  // A TLS connection sends close_notify, if its session is established.
  void EndSecure();
  // Listening again after an accept.
  void RearmAccept();
  void PostRead();
  void PostConnected();
  void Post(uint32_t code);

  int Descriptor() const { return m_fd; }
  State GetState() const { return m_state; }
  VDicomNet *Owner() const { return m_owner; }
  Sink *Server() const { return m_server; }
  // Whether the connection is the accepting side of its associations: accepted by a server,
  // or adopted as one (a socket pair end fed a requester's stream).
  bool Accepting() const { return m_accepting; }
  void SetAccepting() { m_accepting = true; }
  const std::vector<Sink *> &Clients() const { return m_clients; }
  // Bytes of the PDUs queued and not yet sent completely.
  uint32_t Queued() const {
    return static_cast<uint32_t>(std::min<uint64_t>(m_queued, UINT32_MAX));
  }
  // Whether the sink still exists after a notification: its loop and its number there.
  platform::EventLoop *Loop() const { return m_loop; }
  platform::SinkId Id() const { return m_id; }

  void OnEvent(platform::SinkId id, uint32_t code, int error) override;
  // A connection still open when its thread ends is closed without a notification.
  void OnLoopEnd(platform::SinkId) override { Destroy(this); }

private:
  // A whole PDU, or a message whose next PDUs are staged as the socket takes the last ones.
  struct Node {
    ValueBuffer bytes;
    std::unique_ptr<OutgoingMessage> message;
    size_t sent = 0; // of the PDU, or of the PDUs staged from the message
  };
  enum class Sending { kDone, kBlocked, kFailed };

  Sink(VDicomNet *owner, int fd, Sink *server, State state, platform::EventLoop *loop);
  ~Sink() = default;
  uint32_t ConnectedInterest() const;
  void HandleConnect(int error);
  void HandleClose(int error);
  void HandleWrite(int error);
  int Append(Node &&node, uint64_t bytes);
  // Sends the queue in order as far as the socket takes it, reporting each PDU sent when
  // report is set; kFailed leaves the error in m_sendError.
  Sending SendQueue(bool report);
  // Stages the next PDUs of the front message; false when its bytes cannot be read back.
  bool Stage(Node &node);
  // Reports the staged PDUs that went out; false when the sink went away meanwhile.
  bool ReportStaged();
  void HandleRead(int error);
  // A read failed: reported to the upper layer, or to the ISCL channel.
  void ReportReadError(int result);
  // Reports the alerts the channel saw; false when the sink went away meanwhile.
  bool ReportAlerts();
  // Bytes may move: a plain connection, or a TLS one whose handshake is over.
  bool ChannelOpen() const;
  // One step of the PDU reader; false when the event is over (nothing more to read now, a PDU
  // was handed on, or the sink went away).
  bool ReadStep();
  // The size of the unit whose header is in the buffer (a PDU, or an ISCL packet), header
  // included; 0 when an ISCL header is refused (the connection is then failed).
  uint64_t UnitSize() const;
  size_t HeaderSize() const;
  bool SkipStep();
  // recv into the buffer at the given place; the count, or 0 when the event is over.
  size_t ReceiveInto(uint8_t *buffer, size_t count);
  // Up to count bytes from the read-ahead, refilled from the socket when empty; as ReceiveInto.
  size_t Take(uint8_t *buffer, size_t count);
  bool ReadAheadLeft() const;
  void PostReadAhead();

  VDicomNet *m_owner;
  Channel *m_channel;
  vtdic::net::TlsSession *m_tls; // the owner's session for a TLS connection, else null
  bool m_iscl;                   // the stream is made of ISCL packets
  int m_fd;
  Sink *m_server;
  bool m_accepting;
  State m_state;
  platform::EventLoop *m_loop;
  platform::SinkId m_id = 0;
  std::vector<Sink *> m_clients; // in the order they were accepted

  std::deque<Node> m_queue;
  uint64_t m_queued = 0;
  ValueBuffer m_staging; // PDUs made from the front message, sent in one go
  size_t m_staged = 0;
  bool m_waitingWritable = false;
  bool m_writeAfterRead = false; // a send waits for input (the TLS session renegotiates)
  int m_sendError = 0;           // result of the send that failed; later sends are refused with it

  ValueBuffer m_ahead; // bytes read from the socket and not yet taken
  size_t m_aheadStart = 0, m_aheadEnd = 0;
  ValueBuffer m_buffer;   // the PDU being received, kept for the next one
  size_t m_received = 0;  // bytes of it so far
  size_t m_pduSize = 0;   // header included; 0 while the header is incomplete
  uint64_t m_skipped = 0; // bytes of an over-long PDU still to read past
};

} // namespace vtdic::net

#endif
