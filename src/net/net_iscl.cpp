// VDicomNet: the ISCL settings, through-mode sending, and the default authentication
// operations and notifications of the channel.
#include <vtdic/net.h>
#include <vtdic/results.h>

#include <algorithm>
#include <cstring>

#include "net/iscl/iscl_connection.h"
#include "net/sink.h"

using vtdic::net::IsclSession;
using vtdic::net::IsclSettings;

namespace {

// The smallest block length a caller may set: 168 is kept, 167 is refused.
constexpr uint32_t kMinBlockSetting = 168;

// Callers count keys from 1 while the arrays count from 0, so each setter checks the number here
// before it subtracts one.
bool KeyNumber(int number) { return number >= 1 && number <= vtdic::net::kIsclKeyCount; }

// The settings a change goes to; null outside ISCL (the change then gives 69).
IsclSettings *SettingsOf(IsclSession *session) { return session ? &session->Settings() : nullptr; }

} // namespace

// A length below the minimum is not simply ignored: it puts the default in place of the earlier
// setting and still returns VTDIC_ERR_ARGUMENT.
int VDicomNet::SetMaxCommBlockLengthISCL(uint32_t length) {
  IsclSettings *settings = SettingsOf(Iscl());
  if (!settings)
    return VTDIC_ERR_SECURE_MODE;
  const bool valid = length >= kMinBlockSetting;
  settings->maxBlockLength = valid ? length : vtdic::net::kIsclDefaultBlockLength;
  return valid ? VTDIC_OK : VTDIC_ERR_ARGUMENT;
}

uint32_t VDicomNet::GetCommBlockLengthISCL() const { return Iscl() ? Iscl()->BlockLength() : 0; }

// Unlike the block length, a value that is too small is raised to the minimum and counts as
// success, so the caller is not told of the change.
int VDicomNet::SetMaxMessageLengthISCL(uint32_t length) {
  IsclSettings *settings = SettingsOf(Iscl());
  if (!settings)
    return VTDIC_ERR_SECURE_MODE;
  settings->maxMessageLength = std::max(length, vtdic::net::kIsclMinMessageLength);
  return VTDIC_OK;
}

uint32_t VDicomNet::GetPeerRequestedMessageLengthISCL() const { return 0; }

// Nothing is stored: 0 is the one algorithm accepted, and the call merely tells whether the choice
// is possible.
int VDicomNet::SetMutualAuthAlgISCL(uint32_t algorithm) {
  if (!Iscl())
    return VTDIC_ERR_SECURE_MODE;
  return algorithm == 0 ? VTDIC_OK : VTDIC_ERR_ARGUMENT;
}

int VDicomNet::SetDefaultEncryptionISCL(uint32_t algorithm) {
  IsclSettings *settings = SettingsOf(Iscl());
  if (!settings)
    return VTDIC_ERR_SECURE_MODE;
  const bool valid =
      algorithm == vtdic::net::kIsclEncryptionNone || algorithm == vtdic::net::kIsclEncryptionDes;
  settings->encryption = valid ? algorithm : vtdic::net::kIsclEncryptionNone;
  return valid ? VTDIC_OK : VTDIC_ERR_ARGUMENT;
}

uint32_t VDicomNet::GetPeerEncryptionISCL() const { return Iscl() ? Iscl()->PeerEncryption() : 0; }

// An unknown code replaces the earlier setting with MD5 as well as returning the error, so a
// caller that wants the old code must set it again.
int VDicomNet::SetDefaultSigningISCL(uint32_t algorithm) {
  IsclSettings *settings = SettingsOf(Iscl());
  if (!settings)
    return VTDIC_ERR_SECURE_MODE;
  const bool valid = algorithm == vtdic::net::kIsclCodeNone ||
                     algorithm == vtdic::net::kIsclCodeMd5 ||
                     algorithm == vtdic::net::kIsclCodeDesMac;
  settings->code = valid ? algorithm : vtdic::net::kIsclCodeMd5;
  return valid ? VTDIC_OK : VTDIC_ERR_ARGUMENT;
}

uint32_t VDicomNet::GetPeerMACISCL() const { return Iscl() ? Iscl()->PeerCode() : 0; }

// The bytes are copied and replace earlier ones, so the caller's buffer may go afterwards. Empty
// data is refused, which means data once set cannot be cleared by this call.
int VDicomNet::SetAuthDataISCL(const uint8_t *bytes, uint32_t length) {
  IsclSettings *settings = SettingsOf(Iscl());
  if (!settings)
    return VTDIC_ERR_SECURE_MODE;
  if (!bytes || length < 1 || length > vtdic::net::iscl::kMaxAuthData)
    return VTDIC_ERR_ARGUMENT;
  settings->authData.assign(bytes, bytes + length);
  return VTDIC_OK;
}

// Works in two calls: a null buffer gives the size alone, then a buffer of that size takes the
// bytes. With 20 bytes held and *length at 16, *length becomes 20, nothing is copied and the
// result is VTDIC_ERR_ARGUMENT.
int VDicomNet::GetPeerAuthDataISCL(uint8_t *buffer, uint32_t *length) const {
  if (!Iscl())
    return VTDIC_ERR_SECURE_MODE;
  if (!length)
    return VTDIC_ERR_ARGUMENT;
  const std::vector<uint8_t> &data = Iscl()->PeerAuthData();
  // Read before *length is overwritten with the real size, otherwise the caller's room would be
  // lost.
  const uint32_t room = *length;
  *length = static_cast<uint32_t>(data.size());
  if (!buffer)
    return VTDIC_OK;
  if (room < data.size())
    return VTDIC_ERR_ARGUMENT;
  // An empty vector may give a null pointer, which memcpy must not get even for zero bytes.
  if (!data.empty())
    std::memcpy(buffer, data.data(), data.size());
  return VTDIC_OK;
}

// Stores the key without choosing it: number 1 goes to slot 0, and SetIndexForMutualAuthISCL picks
// the slot to use.
int VDicomNet::SetMutualAuthKeyISCL(int number, uint64_t key) {
  IsclSettings *settings = SettingsOf(Iscl());
  if (!settings)
    return VTDIC_ERR_SECURE_MODE;
  if (!KeyNumber(number))
    return VTDIC_ERR_ARGUMENT;
  settings->mutualKeys[number - 1] = key;
  return VTDIC_OK;
}

int VDicomNet::SetIndexForMutualAuthISCL(int number) {
  IsclSettings *settings = SettingsOf(Iscl());
  if (!settings)
    return VTDIC_ERR_SECURE_MODE;
  if (!KeyNumber(number))
    return VTDIC_ERR_ARGUMENT;
  settings->mutualIndex = number - 1;
  return VTDIC_OK;
}

// Gives the slot counted from 0, one less than the number set: after SetIndexForMutualAuthISCL(3)
// it returns 2. Outside ISCL the error code comes back in the same return value.
int VDicomNet::GetIndexForMutualAuthISCL() const {
  return Iscl() ? Iscl()->Settings().mutualIndex : VTDIC_ERR_SECURE_MODE;
}

int VDicomNet::SetEncryptKeyISCL(int number, uint64_t key) {
  IsclSettings *settings = SettingsOf(Iscl());
  if (!settings)
    return VTDIC_ERR_SECURE_MODE;
  if (!KeyNumber(number))
    return VTDIC_ERR_ARGUMENT;
  settings->encryptKeys[number - 1] = key;
  // Any 64-bit value can be stored as a key, 0 included, so a separate flag records that this one
  // was set.
  settings->encryptKeySet[number - 1] = true;
  return VTDIC_OK;
}

// The session key's constant is compared first and stored as it is, while a key number is stored
// less one. An invalid number leaves the earlier choice in place.
int VDicomNet::SetIndexForEncryptISCL(int number) {
  IsclSettings *settings = SettingsOf(Iscl());
  if (!settings)
    return VTDIC_ERR_SECURE_MODE;
  if (number == vtdic::net::kIsclSessionKey)
    settings->encryptIndex = vtdic::net::kIsclSessionKey;
  else if (KeyNumber(number))
    settings->encryptIndex = number - 1;
  else
    return VTDIC_ERR_ARGUMENT;
  return VTDIC_OK;
}

int VDicomNet::GetIndexForEncryptISCL() const {
  return Iscl() ? Iscl()->Settings().encryptIndex : VTDIC_ERR_SECURE_MODE;
}

int VDicomNet::GetStatusISCL() const { return Iscl() ? Iscl()->State() : VTDIC_ERR_SECURE_MODE; }

// Without an ISCL session there is nothing to wait for, so the queue counts as empty.
unsigned int VDicomNet::IsISCLQueueEmpty() const { return !Iscl() || Iscl()->QueueEmpty(); }

// Through-mode bytes join the same session queue as ordinary messages, marked by their own kind.
int VDicomNet::SendNonSecureISCL(const uint8_t *bytes, uint32_t length) {
  if (!Iscl())
    return VTDIC_ERR_SECURE_MODE;
  if (!bytes || !length || length > vtdic::net::iscl::kMaxThroughMode)
    return VTDIC_ERR_ARGUMENT;
  if (!IsConnected() || !m_pSink)
    return VTDIC_ERR_NOT_CONNECTED;
  return Iscl()->Enqueue(IsclSession::Kind::kThrough, bytes, length);
}

// The table holds this entry under another pointer type, so it is cast back before the call; the
// application's function must have exactly this signature. Without a callback the result is 1 and
// *challenge is not written.
int VDicomNet::GetChallengeISCL(uint64_t *challenge, uint64_t key) {
  using Callback = int (*)(VDicomNet *, uint64_t *, uint64_t, void *);
  const auto callback = reinterpret_cast<Callback>(m_callbacks.GetChallengeISCL);
  return callback ? callback(this, challenge, key, m_callbacks.userData) : 1;
}

// Follows GetChallengeISCL: 1 without a callback, with *response left as it was.
int VDicomNet::InternalAuthenticateISCL(uint64_t challenge, uint64_t *response, uint64_t key) {
  using Callback = int (*)(VDicomNet *, uint64_t, uint64_t *, uint64_t, void *);
  const auto callback = reinterpret_cast<Callback>(m_callbacks.InternalAuthenticateISCL);
  return callback ? callback(this, challenge, response, key, m_callbacks.userData) : 1;
}

// Both values come in by copy, so the return value is all the caller learns; it is 1 without a
// callback.
int VDicomNet::ExternalAuthenticateISCL(uint64_t ownChallenge, uint64_t peerResponse,
                                        uint64_t key) {
  using Callback = int (*)(VDicomNet *, uint64_t, uint64_t, uint64_t, void *);
  const auto callback = reinterpret_cast<Callback>(m_callbacks.ExternalAuthenticateISCL);
  return callback ? callback(this, ownChallenge, peerResponse, key, m_callbacks.userData) : 1;
}

void VDicomNet::OnNonSecureSendISCL(int error, uint8_t firstByte, uint32_t length) {
  using Callback = void (*)(VDicomNet *, int, uint8_t, uint32_t, void *);
  Raise(reinterpret_cast<Callback>(m_callbacks.OnNonSecureSendISCL), error, firstByte, length);
}

void VDicomNet::OnNonSecureReceivedISCL(int error, const uint8_t *bytes, uint32_t length) {
  using Callback = void (*)(VDicomNet *, int, const uint8_t *, uint32_t, void *);
  Raise(reinterpret_cast<Callback>(m_callbacks.OnNonSecureReceivedISCL), error, bytes, length);
}

// The application sees the packet first and the session processes it afterwards, also when error
// is set.
void VDicomNet::OnReceivedISCLPacket(int error, const uint8_t *packet, uint32_t length) {
  using Callback = void (*)(VDicomNet *, int, const uint8_t *, uint32_t, void *);
  if (!m_pSink || !Iscl())
    return;
  // The callback may close or delete the connection: the packet is processed only when it
  // is still open.
  vtdic::platform::EventLoop *loop = m_pSink->Loop();
  // Taken with the loop before the callback runs, since neither this object nor its sink may be
  // read if the callback deleted them.
  const vtdic::platform::SinkId id = m_pSink->Id();
  Raise(reinterpret_cast<Callback>(m_callbacks.OnReceivedISCLPacket), error, packet, length);
  // Asked of the loop by number, because a pointer to a destroyed sink could not be tested.
  if (loop->Alive(id))
    Iscl()->Process(error, packet, length);
}
