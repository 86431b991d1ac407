// The ISCL channel of one connection: the line check with block length negotiation, the
// three-pass mutual authentication through the connection's authentication operations, and
// every PDU as a message of DES-encrypted blocks with an optional code, plus through-mode data
// and the disconnection. The session speaks to its connection through a link (packets out, the
// queue event, closing), so tests and the fuzz harness can drive it without a socket.
//
// Every notification may close or delete the connection: each entry point holds a token that
// tells whether the session still exists and is still linked, and stops when it is not.
#ifndef VTDIC_NET_ISCL_ISCL_SESSION_H
#define VTDIC_NET_ISCL_ISCL_SESSION_H

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "net/iscl/iscl_packet.h"
#include "net/outgoing_message.h"

class VDicomNet;

namespace vtdic::net {

class IsclLink {
public:
  // Queues a whole packet on the socket: 0 or a result code.
  virtual int SendPacket(const std::vector<uint8_t> &packet) = 0;
  // Asks for RunQueue from the event loop.
  virtual void PostQueue() = 0;
  // Sends what is queued as far as the socket takes it and closes, without a notification.
  virtual void CloseNow() = 0;
  // The connection is open: notifications are still to be raised.
  virtual bool Open() const = 0;
  // The largest PDU (header included) the connection takes.
  virtual size_t ReceiveLimit() const = 0;

protected:
  ~IsclLink() = default;
};

// Algorithms and states of the channel.
constexpr uint32_t kIsclEncryptionNone = 0;
constexpr uint32_t kIsclEncryptionDes = 4626;
constexpr uint32_t kIsclCodeNone = 0;
constexpr uint32_t kIsclCodeMd5 = 5185;
constexpr uint32_t kIsclCodeDesMac = 16385;
constexpr uint32_t kIsclDefaultBlockLength = 8160;
constexpr uint32_t kIsclMinMessageLength = 128;
constexpr int kIsclKeyCount = 8;
constexpr int kIsclSessionKey = 16; // the encryption key number of session key mode

enum IsclState : int {
  kIsclClosed = 0,
  kIsclAwaitLineCheck = 1,
  kIsclAwaitAuthRequest = 3,
  kIsclAwaitPass1 = 5,
  kIsclAwaitPass3 = 7,
  kIsclAwaitTransmissionResponse = 11,
  kIsclAwaitRandomResponse = 16,
  kIsclAwaitRandom = 22,
  kIsclReceivingBlocks = 24,
  kIsclAwaitCode = 25,
  kIsclAwaitDisconnect = 33,
  kIsclSendingLineCheck = 49,
  kIsclAwaitLineCheckResponse = 50,
  kIsclAwaitAuthResponse = 52,
  kIsclAwaitPass2 = 54,
  kIsclAwaitCompletion = 56,
  kIsclReady = 57,
  kIsclListening = 64,
};

struct IsclSettings {
  uint32_t maxBlockLength = kIsclDefaultBlockLength;
  uint32_t maxMessageLength = kIsclMinMessageLength;
  uint32_t encryption = kIsclEncryptionNone;
  uint32_t code = kIsclCodeNone;
  std::vector<uint8_t> authData;
  uint64_t mutualKeys[kIsclKeyCount] = {};
  uint64_t encryptKeys[kIsclKeyCount] = {};
  bool encryptKeySet[kIsclKeyCount] = {};
  int mutualIndex = 0;  // counting from 0
  int encryptIndex = 0; // counting from 0, or kIsclSessionKey
};

class IsclSession {
public:
  enum class Kind { kThrough = 1, kMessage = 2, kDisconnect = 3 };

  IsclSession(VDicomNet *owner, IsclLink *link);
  ~IsclSession();
  IsclSession(const IsclSession &) = delete;
  IsclSession &operator=(const IsclSession &) = delete;

  IsclSettings &Settings() { return m_settings; }
  const IsclSettings &Settings() const { return m_settings; }
  int State() const { return m_state; }
  int Error() const { return m_error; }
  uint32_t BlockLength() const { return m_blockLength; }
  uint32_t PeerEncryption() const { return m_peerEncryption; }
  uint32_t PeerCode() const { return m_peerCode; }
  const std::vector<uint8_t> &PeerAuthData() const { return m_peerAuthData; }
  bool QueueEmpty() const { return m_queue.empty(); }

  // A new connection of this object: everything of the last one is forgotten.
  void Reset(int state);
  // The connecting side's socket is connected: wait for the line check.
  void Connected() { Reset(kIsclAwaitLineCheck); }
  // The accepting side starts the set-up: 0, or the result of sending the line check.
  int Accepted();

  // A complete packet from the socket (its bound was checked by FrameSize), or a read error.
  void Process(int error, const uint8_t *packet, size_t length);
  // The size of the packet whose header this is, header included; 0 when the header is not
  // one of the channel's or announces more than the type may carry.
  size_t FrameSize(const uint8_t *header) const;
  // A packet header FrameSize refused: the stream cannot be followed any more.
  void Malformed();

  // Queues a PDU, through-mode bytes or the disconnection: 0, or 2.
  int Enqueue(Kind kind, const uint8_t *bytes, size_t length);
  // Queues a DIMSE message, each of whose PDUs becomes one channel message: a PDU is made only
  // when the one before it has gone, so a message of any size costs a PDU of memory. 0, or 2.
  int Enqueue(std::unique_ptr<OutgoingMessage> message);
  // The queue event: the next node goes out when no exchange is running.
  void RunQueue();
  // The socket took a packet of ours completely (error 0), or sending failed.
  void PacketSent(int error, const uint8_t *packet, size_t length);

private:
  struct Node {
    Kind kind;
    std::vector<uint8_t> bytes;
    std::unique_ptr<OutgoingMessage> message; // its PDUs instead of bytes
  };
  // A message announced on the wire, until its last block or code has left the socket.
  struct Outgoing {
    uint8_t pduType;
    uint32_t length;
    bool withCode;
    uint32_t sent = 0;
  };
  using Token = std::shared_ptr<bool>;

  bool Alive(const Token &token) const { return *token && m_link->Open(); }
  // In the link set-up (or closed): packets go to SetUpStep, else to MessageStep.
  bool SettingUp() const;
  int Send(uint32_t type, uint32_t result, const std::vector<uint8_t> &data = {});
  // Set-up failure or a broken stream: closes at once and raises OnSecureLinkReady(error).
  void Fail(int error);
  void Secure(const Token &token);

  // Link set-up, by the packet each state expects.
  void SetUpStep(const Token &token, const iscl::Header &header, const uint8_t *data);
  void OnLineCheck(const iscl::Header &header, const uint8_t *data);
  void OnLineCheckResponse(const iscl::Header &header, const uint8_t *data);
  void OnAuthRequest(const iscl::Header &header, const uint8_t *data);
  void OnAuthResponse(const Token &token, const iscl::Header &header, const uint8_t *data);
  void OnPass1(const Token &token, const iscl::Header &header, const uint8_t *data);
  void OnPass2(const Token &token, const iscl::Header &header, const uint8_t *data);
  void OnPass3(const Token &token, const iscl::Header &header, const uint8_t *data);
  void OnCompletion(const Token &token, const iscl::Header &header);

  // Messages.
  void MessageStep(const Token &token, const iscl::Header &header, const uint8_t *data);
  void StartMessage(const Token &token, Node &node);
  // The next PDU of the queued message at the front, sent as a channel message; the message
  // stays at the front until its last PDU.
  void StartNextPdu(const Token &token, Node &node);
  void OnTransmissionResponse(const Token &token, const iscl::Header &header, const uint8_t *data);
  void SendMessageBody(const Token &token);
  void DropOutgoing(const Token &token, int error);
  void OnTransmissionRequest(const Token &token, const iscl::Header &header, const uint8_t *data);
  void OnRandomRequest(const Token &token, const iscl::Header &header, const uint8_t *data);
  void OnMessageBlock(const Token &token, const iscl::Header &header, const uint8_t *data);
  void OnMessageCode(const Token &token, const iscl::Header &header, const uint8_t *data);
  void Deliver();
  // A received exchange ends without a message: the error is reported, the channel goes on.
  void EndReceive(const Token &token, int error, uint32_t length);
  void Unexpected(const Token &token);
  void OnDisconnectRequest();
  void OnDisconnectResponse(const Token &token, const iscl::Header &header);

  // The code of a plain message, encrypted as a message when encryption is on; false when
  // a cipher failed.
  bool CodeFor(const std::vector<uint8_t> &plain, std::vector<uint8_t> &out) const;
  bool Protect(const uint8_t *bytes, size_t length, std::vector<uint8_t> &out) const;
  // The mutual authentication key both sides agreed on in the set-up (the number the
  // accepting side announced), also the key of session key mode.
  uint64_t MutualKey() const;
  // The fixed key a key number (1 to 8) names, when it was set or encryption is off.
  bool FixedKey(uint32_t number, uint64_t *key) const;

  VDicomNet *m_owner;
  IsclLink *m_link;
  Token m_token;
  IsclSettings m_settings;

  int m_state = kIsclClosed;
  int m_error = 0;
  bool m_busy = false;
  uint32_t m_blockLength = 0;
  uint32_t m_mutualKeyNumber = 0; // the accepting side's, as it announced it (1 to 8)
  uint64_t m_ownChallenge = 0;
  std::vector<uint8_t> m_peerAuthData;
  uint32_t m_peerEncryption = 0, m_peerCode = 0, m_peerKeyNumber = 0;

  std::deque<Node> m_queue;
  std::vector<uint8_t> m_sending; // the PDU being sent
  uint32_t m_sendingLength = 0;   // its encrypted length, as announced
  std::deque<Outgoing> m_outgoing;

  uint64_t m_messageKey = 0;
  std::vector<uint8_t> m_receiving; // encrypted bytes of the message being received
  uint32_t m_receiveLength = 0;     // as announced
  std::vector<uint8_t> m_received;  // decrypted
};

} // namespace vtdic::net

#endif
