// ISCL messages: every PDU goes out as a transmission request (algorithms, key number, encrypted
// length), then, once the peer accepted, its encrypted blocks and its code; in session key
// mode a random number exchange gives the message key first. The receiving side checks the
// announcement against its own settings and bounds, gathers the blocks, decrypts, checks the
// code in constant time and only then hands the PDU to the upper layer.
#include <vtdic/net.h>
#include <vtdic/results.h>

#include <openssl/crypto.h>

#include <algorithm>

#include "net/iscl/iscl_crypto.h"
#include "net/iscl/iscl_session.h"

namespace vtdic::net {

using namespace iscl;

namespace {

std::vector<uint8_t> Words(std::initializer_list<uint32_t> values) {
  std::vector<uint8_t> bytes;
  for (uint32_t value : values)
    PutWord(bytes, value);
  return bytes;
}

} // namespace

// Numbers count from 1, the arrays from 0. An unset key is a failure just when something will use
// it; without encryption and with an MD5 code the slot's content is returned as it is.
bool IsclSession::FixedKey(uint32_t number, uint64_t *key) const {
  if (number < 1 || number > kIsclKeyCount)
    return false;
  const bool needed =
      m_settings.encryption != kIsclEncryptionNone || m_settings.code == kIsclCodeDesMac;
  if (needed && !m_settings.encryptKeySet[number - 1])
    return false;
  *key = m_settings.encryptKeys[number - 1];
  return true;
}

// Gives the bytes as they travel. Body and code both pass through here, so a code is encrypted
// whenever the body is. m_messageKey must be set before if encryption is on.
bool IsclSession::Protect(const uint8_t *bytes, size_t length, std::vector<uint8_t> &out) const {
  if (m_settings.encryption == kIsclEncryptionNone) {
    out.assign(bytes, bytes + length);
    return true;
  }
  return Encrypt(m_messageKey, bytes, length, out);
}

// The code covers the plain PDU and is then protected itself: with encryption a 16-byte digest
// becomes 24 bytes and an 8-byte MAC becomes 16. Sender and receiver both use this method. Callers
// must rule out kIsclCodeNone first, since whatever is not MD5 is handled as the DES MAC.
bool IsclSession::CodeFor(const std::vector<uint8_t> &plain, std::vector<uint8_t> &out) const {
  if (m_settings.code == kIsclCodeMd5) {
    uint8_t digest[kMd5Size];
    return Md5(plain.data(), plain.size(), digest) && Protect(digest, sizeof digest, out);
  }
  uint8_t mac[kDesBlock];
  return CbcMac(m_messageKey, plain.data(), plain.size(), mac) && Protect(mac, sizeof mac, out);
}

void IsclSession::StartMessage(const Token &, Node &node) {
  // The announced length is the one on the wire, so it has to equal what Protect makes later: a
  // PDU of 100 bytes is announced as 104 when encrypted.
  const size_t encrypted = m_settings.encryption == kIsclEncryptionNone
                               ? node.bytes.size()
                               : EncryptedLength(node.bytes.size());
  const bool session = m_settings.encryptIndex == kIsclSessionKey;
  // The settings index counts from 0 and the number on the wire from 1, so index 0 goes out as 1.
  // The session key marker goes out unchanged.
  const uint32_t keyNumber =
      session ? uint32_t{kIsclSessionKey} : static_cast<uint32_t>(m_settings.encryptIndex + 1);
  m_sending = std::move(node.bytes);
  m_sendingLength = static_cast<uint32_t>(encrypted);
  // This entry outlives the exchange: PacketSent removes it when the last packet has gone, or
  // DropOutgoing when the message fails. The first byte of a PDU is its type.
  m_outgoing.push_back({m_sending.empty() ? uint8_t{0} : m_sending[0], m_sendingLength,
                        m_settings.code != kIsclCodeNone});
  // Keeps RunQueue from starting anything else until the exchange ends.
  m_busy = true;
  m_state = kIsclAwaitTransmissionResponse;
  Send(kTransmissionRequest, kAccepted,
       Words({m_settings.encryption, keyNumber, m_settings.code, m_sendingLength}));
}

// The message that was announced does not go out: reported, the queue goes on.
void IsclSession::DropOutgoing(const Token &token, int error) {
  // The failed message is the newest entry; older ones in front may still be waiting for
  // PacketSent. It is copied because the report below needs its values after the removal.
  const Outgoing dropped = m_outgoing.back();
  m_outgoing.pop_back();
  m_sending.clear();
  m_busy = false;
  m_state = kIsclReady;
  m_error = error;
  // The owner's handler may destroy this session, so the members are settled before the call and
  // the token is tested after it.
  m_owner->RaiseSend(error, dropped.pduType, dropped.length, nullptr);
  if (Alive(token) && !m_queue.empty())
    m_link->PostQueue();
}

void IsclSession::OnTransmissionResponse(const Token &token, const Header &header,
                                         const uint8_t *data) {
  if (header.result != kAccepted) {
    DropOutgoing(token, VTDIC_ERR_ISCL_REFUSED);
    return;
  }
  // The peer repeats the announced length as one word. The size is tested first, so Word reads
  // four bytes that are there.
  if (header.length != 4 || Word(data) != m_sendingLength) {
    DropOutgoing(token, VTDIC_ERR_ISCL_MESSAGE_LENGTH);
    return;
  }
  if (m_settings.encryptIndex != kIsclSessionKey) {
    if (!FixedKey(static_cast<uint32_t>(m_settings.encryptIndex + 1), &m_messageKey)) {
      DropOutgoing(token, VTDIC_ERR_ISCL_LENGTH);
      return;
    }
    SendMessageBody(token);
    return;
  }
  // Session key mode: a random number, and the message key derived from it, both through
  // the authentication operations with the mutual authentication key.
  const uint64_t key = MutualKey();
  uint64_t random = 0;
  int result = m_owner->GetChallengeISCL(&random, key);
  if (!Alive(token))
    return;
  if (result == VTDIC_OK) {
    // The peer runs the same operation on the same number in OnRandomRequest, so both sides reach
    // the message key without sending it.
    result = m_owner->InternalAuthenticateISCL(random, &m_messageKey, key);
    if (!Alive(token))
      return;
  }
  if (result != VTDIC_OK) {
    // The refusal ends the peer's wait for the random number; its receiving side then gives the
    // message up.
    Send(kRandomRequest, kRefused);
    DropOutgoing(token, VTDIC_ERR_ISCL_AUTHENTICATION);
    return;
  }
  std::vector<uint8_t> number;
  PutValue64(number, random);
  Send(kRandomRequest, kAccepted, number);
  m_state = kIsclAwaitRandomResponse;
}

// Body and code are both made before the first block goes out, so a failure here never leaves the
// peer with half a message.
void IsclSession::SendMessageBody(const Token &token) {
  std::vector<uint8_t> body, code;
  if (!Protect(m_sending.data(), m_sending.size(), body) ||
      (m_settings.code != kIsclCodeNone && !CodeFor(m_sending, code))) {
    DropOutgoing(token, VTDIC_ERR_ISCL_AUTHENTICATION);
    return;
  }
  // m_blockLength must not be 0, or the loop would not advance. A body of 1000 bytes with blocks
  // of 400 goes out as 400, 400 and 200.
  for (size_t at = 0; at < body.size(); at += m_blockLength)
    Send(kMessageBlock, kAccepted,
         std::vector<uint8_t>(body.begin() + at,
                              body.begin() + std::min(body.size(), at + m_blockLength)));
  if (m_settings.code != kIsclCodeNone)
    Send(kMessageCode, kAccepted, code);
  // The key serves one message; the next one looks it up or derives it again.
  OPENSSL_cleanse(&m_messageKey, sizeof m_messageKey);
  m_sending.clear();
  // The session is free as soon as the packets are handed over. Success is reported later, from
  // PacketSent.
  m_busy = false;
  m_state = kIsclReady;
  if (!m_queue.empty())
    m_link->PostQueue();
}

// Through-mode data and a disconnect request are taken in whatever state this is called. Other
// packets must be of the one type the current state waits for; the rest falls out of the switch to
// Unexpected.
void IsclSession::MessageStep(const Token &token, const Header &header, const uint8_t *data) {
  if (header.type == kThroughMode) {
    m_owner->OnNonSecureReceivedISCL(VTDIC_OK, data, header.length);
    return;
  }
  if (header.type == kDisconnectRequest) {
    OnDisconnectRequest();
    return;
  }
  switch (m_state) {
  case kIsclReady:
    if (header.type == kTransmissionRequest)
      return OnTransmissionRequest(token, header, data);
    break;
  case kIsclAwaitTransmissionResponse:
    if (header.type == kTransmissionResponse)
      return OnTransmissionResponse(token, header, data);
    break;
  case kIsclAwaitRandomResponse:
    if (header.type == kRandomResponse) {
      if (header.result != kAccepted)
        return DropOutgoing(token, VTDIC_ERR_ISCL_PEER_AUTHENTICATION);
      return SendMessageBody(token);
    }
    break;
  case kIsclAwaitRandom:
    if (header.type == kRandomRequest)
      return OnRandomRequest(token, header, data);
    break;
  case kIsclReceivingBlocks:
    if (header.type == kMessageBlock)
      return OnMessageBlock(token, header, data);
    break;
  case kIsclAwaitCode:
    if (header.type == kMessageCode)
      return OnMessageCode(token, header, data);
    break;
  case kIsclAwaitDisconnect:
    if (header.type == kDisconnectResponse)
      return OnDisconnectResponse(token, header);
    break;
  default:
    break;
  }
  Unexpected(token);
}

// The announcement must match our algorithms, name a key we have, and announce a length our
// bounds allow (a multiple of the block when encrypted), before anything is allocated.
void IsclSession::OnTransmissionRequest(const Token &token, const Header &header,
                                        const uint8_t *data) {
  if (header.length != 16) {
    Unexpected(token);
    return;
  }
  m_peerEncryption = Word(data);
  m_peerKeyNumber = Word(data + 4);
  m_peerCode = Word(data + 8);
  const uint32_t length = Word(data + 12);
  const bool encrypted = m_peerEncryption != kIsclEncryptionNone;
  const bool session = m_peerKeyNumber == kIsclSessionKey;
  int refusal = VTDIC_OK;
  // A session key number skips the lookup, as that key comes with the random number. The length
  // may exceed the receive limit by one DES block because padding adds up to 8 bytes: a PDU of
  // 16384 bytes is announced as 16392.
  if (m_peerEncryption != m_settings.encryption || m_peerCode != m_settings.code ||
      (!session && !FixedKey(m_peerKeyNumber, &m_messageKey)))
    refusal = VTDIC_ERR_ISCL_ALGORITHMS;
  else if (length == 0 || length > m_link->ReceiveLimit() + kDesBlock ||
           (encrypted && length % kDesBlock))
    refusal = VTDIC_ERR_ISCL_LENGTH;
  // Neither m_busy nor the state has changed yet, so a refusal leaves the session ready for the
  // next packet.
  if (refusal) {
    Send(kTransmissionResponse, kRefused);
    m_owner->OnReceive(refusal, 0, nullptr, length);
    return;
  }
  try {
    m_receiving.clear();
    // Reserving the whole length now lets a lack of memory be answered with a refusal, and
    // OnMessageBlock then appends without growing the buffer.
    m_receiving.reserve(length);
  } catch (const std::bad_alloc &) {
    Send(kTransmissionResponse, kRefused);
    m_owner->OnReceive(VTDIC_ERR_MEMORY, 0, nullptr, length);
    return;
  }
  m_receiveLength = length;
  m_busy = true;
  Send(kTransmissionResponse, kAccepted, Words({length}));
  m_state = session ? kIsclAwaitRandom : kIsclReceivingBlocks;
}

void IsclSession::OnRandomRequest(const Token &token, const Header &header, const uint8_t *data) {
  // The length test comes before Value64, which reads eight bytes.
  int result =
      header.result == kAccepted && header.length == 8 ? VTDIC_OK : VTDIC_ERR_ISCL_AUTHENTICATION;
  if (result == VTDIC_OK) {
    result = m_owner->InternalAuthenticateISCL(Value64(data), &m_messageKey, MutualKey());
    if (!Alive(token))
      return;
  }
  if (result != VTDIC_OK) {
    Send(kRandomResponse, kRefused);
    EndReceive(token, VTDIC_ERR_ISCL_AUTHENTICATION, m_receiveLength);
    return;
  }
  Send(kRandomResponse, kAccepted);
  m_state = kIsclReceivingBlocks;
}

void IsclSession::OnMessageBlock(const Token &token, const Header &header, const uint8_t *data) {
  // The subtraction cannot wrap, since this test keeps the gathered size within the announced one.
  // With 1000 announced and 900 gathered, a block of 100 is taken and one of 101 is not. An empty
  // block would bring no progress.
  if (header.length == 0 || header.length > m_receiveLength - m_receiving.size()) {
    m_receiving.clear();
    Unexpected(token); // more than was announced
    return;
  }
  m_receiving.insert(m_receiving.end(), data, data + header.length);
  // Decryption waits for the full length, because the padding sits in the last block.
  if (m_receiving.size() < m_receiveLength)
    return;
  bool badPadding = false;
  // m_received holds the plain PDU from here until Deliver hands it on or EndReceive discards it.
  if (m_settings.encryption == kIsclEncryptionNone)
    m_received.swap(m_receiving);
  else if (!Decrypt(m_messageKey, m_receiving.data(), m_receiving.size(), m_received,
                    &badPadding)) {
    EndReceive(token, badPadding ? VTDIC_ERR_ISCL_PADDING : VTDIC_ERR_ISCL_AUTHENTICATION,
               m_receiveLength);
    return;
  }
  m_receiving.clear();
  if (m_settings.code != kIsclCodeNone)
    m_state = kIsclAwaitCode;
  else
    Deliver();
}

void IsclSession::OnMessageCode(const Token &token, const Header &header, const uint8_t *data) {
  std::vector<uint8_t> expected;
  // Both sides are compared in protected form, so the received code is never decrypted. The sizes
  // must agree first, which keeps the comparison inside the received data. The message key has to
  // survive until this point; Deliver and EndReceive wipe it afterwards.
  const bool same = CodeFor(m_received, expected) && expected.size() == header.length &&
                    CRYPTO_memcmp(expected.data(), data, expected.size()) == 0;
  if (!same) {
    const uint32_t length = m_receiveLength;
    EndReceive(token, VTDIC_ERR_ISCL_CODE, length);
    if (Alive(token))
      m_owner->OnReceiveAbort(0, 65);
    return;
  }
  Deliver();
}

void IsclSession::Deliver() {
  // The PDU moves to a local and the session returns to ready before the upper layer runs, so its
  // handler may queue a reply or destroy the session.
  std::vector<uint8_t> pdu;
  pdu.swap(m_received);
  OPENSSL_cleanse(&m_messageKey, sizeof m_messageKey);
  m_busy = false;
  m_state = kIsclReady;
  if (!m_queue.empty())
    m_link->PostQueue();
  // An encrypted message may consist of padding alone: 8 bytes that decrypt to 0x80 and zeros
  // leave nothing, and pdu[0] would not exist.
  if (pdu.empty())
    return;
  m_owner->Receive(VTDIC_OK, pdu[0], pdu.data(), static_cast<uint32_t>(pdu.size()));
}

// Gives up the message being received but keeps the link. The reset comes before the report, so
// the handler meets a session that is ready again.
void IsclSession::EndReceive(const Token &token, int error, uint32_t length) {
  m_receiving.clear();
  m_received.clear();
  OPENSSL_cleanse(&m_messageKey, sizeof m_messageKey);
  m_busy = false;
  m_state = kIsclReady;
  m_error = error;
  m_owner->OnReceive(error, 0, nullptr, length);
  if (Alive(token) && !m_queue.empty())
    m_link->PostQueue();
}

} // namespace vtdic::net
