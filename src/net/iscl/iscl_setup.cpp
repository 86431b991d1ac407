// ISCL link set-up: the accepting side (A) sends the line check, the connecting side (C)
// answers with the negotiated block length; A asks for mutual authentication with its key
// number and data, C answers with its own; then the three passes: A's challenge, C's response
// and own challenge, A's response, and C's completion.
//
// A keeps the challenge of its first pass for its check of C's response: asking for a fresh
// challenge there would fail with any source that gives a new random value each time.
#include <vtdic/net.h>
#include <vtdic/results.h>

#include <algorithm>
#include <cstring>

#include "net/iscl/iscl_session.h"

namespace vtdic::net {

using namespace iscl;

namespace {

std::vector<uint8_t> VersionAnd(const std::vector<uint8_t> &more) {
  std::vector<uint8_t> data(kVersionSize + more.size());
  std::memcpy(data.data(), kVersion, kVersionSize);
  std::copy(more.begin(), more.end(), data.begin() + kVersionSize);
  return data;
}

std::vector<uint8_t> WordBytes(uint32_t value) {
  std::vector<uint8_t> bytes;
  PutWord(bytes, value);
  return bytes;
}

bool Refused(const Header &header) { return header.result != kAccepted; }

} // namespace

int IsclSession::Accepted() {
  Reset(kIsclSendingLineCheck);
  const int sent =
      Send(kLineCheckRequest, kAccepted, VersionAnd(WordBytes(m_settings.maxBlockLength)));
  if (sent == VTDIC_OK)
    m_state = kIsclAwaitLineCheckResponse;
  return sent;
}

void IsclSession::SetUpStep(const Token &token, const Header &header, const uint8_t *data) {
  struct Expected {
    int state;
    uint32_t type;
  };
  static constexpr Expected kExpected[] = {
      {kIsclAwaitLineCheck, kLineCheckRequest},
      {kIsclAwaitLineCheckResponse, kLineCheckResponse},
      {kIsclAwaitAuthRequest, kAuthRequest},
      {kIsclAwaitAuthResponse, kAuthResponse},
      {kIsclAwaitPass1, kPass1},
      {kIsclAwaitPass2, kPass2},
      {kIsclAwaitPass3, kPass3},
      {kIsclAwaitCompletion, kAuthCompletion},
  };
  const bool expected = std::any_of(std::begin(kExpected), std::end(kExpected), [&](auto &e) {
    return e.state == m_state && e.type == header.type;
  });
  if (!expected) {
    Fail(VTDIC_ERR_ISCL_UNEXPECTED);
    return;
  }
  switch (header.type) {
  case kLineCheckRequest:
    return OnLineCheck(header, data);
  case kLineCheckResponse:
    return OnLineCheckResponse(header, data);
  case kAuthRequest:
    return OnAuthRequest(header, data);
  case kAuthResponse:
    return OnAuthResponse(token, header, data);
  case kPass1:
    return OnPass1(token, header, data);
  case kPass2:
    return OnPass2(token, header, data);
  case kPass3:
    return OnPass3(token, header, data);
  default:
    return OnCompletion(token, header);
  }
}

// C: the version must be ours; the block length is the smaller of both maxima.
void IsclSession::OnLineCheck(const Header &header, const uint8_t *data) {
  if (header.length != kVersionSize + 4) {
    Fail(VTDIC_ERR_ISCL_LENGTH);
    return;
  }
  if (std::memcmp(data, kVersion, kVersionSize) != 0) {
    Send(kLineCheckResponse, kRefused, VersionAnd({}));
    Fail(VTDIC_ERR_ISCL_VERSION);
    return;
  }
  const uint32_t peerMaximum = Word(data + kVersionSize);
  if (peerMaximum < kMinBlockLength) {
    Send(kLineCheckResponse, kRefused, VersionAnd({}));
    Fail(VTDIC_ERR_ISCL_BLOCK_LENGTH);
    return;
  }
  m_blockLength = std::min(peerMaximum, m_settings.maxBlockLength);
  Send(kLineCheckResponse, kAccepted, VersionAnd(WordBytes(m_blockLength)));
  m_state = kIsclAwaitAuthRequest;
}

// A: a length above its own maximum (or below the floor) is not taken.
void IsclSession::OnLineCheckResponse(const Header &header, const uint8_t *data) {
  if (Refused(header)) {
    Fail(VTDIC_ERR_ISCL_REFUSED);
    return;
  }
  if (header.length != kVersionSize + 4 || std::memcmp(data, kVersion, kVersionSize) != 0) {
    Fail(VTDIC_ERR_ISCL_LENGTH);
    return;
  }
  const uint32_t negotiated = Word(data + kVersionSize);
  if (negotiated > m_settings.maxBlockLength || negotiated < kMinBlockLength) {
    Fail(VTDIC_ERR_ISCL_BLOCK_LENGTH);
    return;
  }
  m_blockLength = negotiated;
  m_mutualKeyNumber = static_cast<uint32_t>(m_settings.mutualIndex + 1);
  std::vector<uint8_t> request;
  PutWord(request, 0);
  PutWord(request, m_mutualKeyNumber);
  request.insert(request.end(), m_settings.authData.begin(), m_settings.authData.end());
  Send(kAuthRequest, kAccepted, request);
  m_state = kIsclAwaitAuthResponse;
}

// C: the key number indexes the key table, so it must be one of its eight entries.
void IsclSession::OnAuthRequest(const Header &header, const uint8_t *data) {
  const bool refused = Refused(header);
  if (refused || header.length < 8 || Word(data) != 0 || Word(data + 4) < 1 ||
      Word(data + 4) > kIsclKeyCount) {
    Send(kAuthResponse, kRefused);
    Fail(VTDIC_ERR_ISCL_REQUEST_REFUSED);
    return;
  }
  if (header.length == 8) {
    Send(kAuthResponse, kRefused);
    Fail(VTDIC_ERR_ISCL_LENGTH);
    return;
  }
  m_mutualKeyNumber = Word(data + 4);
  m_peerAuthData.assign(data + 8, data + header.length);
  Send(kAuthResponse, kAccepted, m_settings.authData);
  m_state = kIsclAwaitPass1;
}

// A: C's data is kept; the first pass carries A's challenge.
void IsclSession::OnAuthResponse(const Token &token, const Header &header, const uint8_t *data) {
  if (Refused(header)) {
    Fail(VTDIC_ERR_ISCL_RESPONSE_REFUSED);
    return;
  }
  if (header.length < 1) {
    Fail(VTDIC_ERR_ISCL_LENGTH);
    return;
  }
  m_peerAuthData.assign(data, data + header.length);
  const uint64_t key = MutualKey();
  uint64_t challenge = 0;
  const int made = m_owner->GetChallengeISCL(&challenge, key);
  if (!Alive(token))
    return;
  if (made != VTDIC_OK) {
    Send(kPass1, kRefused);
    Fail(VTDIC_ERR_ISCL_AUTHENTICATION);
    return;
  }
  m_ownChallenge = challenge;
  std::vector<uint8_t> pass;
  PutValue64(pass, challenge);
  Send(kPass1, kAccepted, pass);
  m_state = kIsclAwaitPass2;
}

// C: its response to A's challenge and its own challenge.
void IsclSession::OnPass1(const Token &token, const Header &header, const uint8_t *data) {
  if (Refused(header) || header.length == 0) {
    Fail(VTDIC_ERR_ISCL_REFUSED);
    return;
  }
  if (header.length != 8) {
    Fail(VTDIC_ERR_ISCL_LENGTH);
    return;
  }
  const uint64_t key = MutualKey();
  uint64_t response = 0, challenge = 0;
  int result = m_owner->InternalAuthenticateISCL(Value64(data), &response, key);
  if (!Alive(token))
    return;
  if (result == VTDIC_OK) {
    result = m_owner->GetChallengeISCL(&challenge, key);
    if (!Alive(token))
      return;
  }
  if (result != VTDIC_OK) {
    Send(kPass2, static_cast<uint32_t>(result));
    Fail(VTDIC_ERR_ISCL_AUTHENTICATION);
    return;
  }
  m_ownChallenge = challenge;
  std::vector<uint8_t> pass;
  PutValue64(pass, response);
  PutValue64(pass, challenge);
  Send(kPass2, kAccepted, pass);
  m_state = kIsclAwaitPass3;
}

// A: answers C's challenge and checks C's response against the challenge of its first pass.
void IsclSession::OnPass2(const Token &token, const Header &header, const uint8_t *data) {
  if (Refused(header) || header.length == 0) {
    Fail(VTDIC_ERR_ISCL_PEER_AUTHENTICATION);
    return;
  }
  if (header.length != 16) {
    Fail(VTDIC_ERR_ISCL_LENGTH);
    return;
  }
  const uint64_t key = MutualKey();
  uint64_t response = 0;
  int result = m_owner->InternalAuthenticateISCL(Value64(data + 8), &response, key);
  if (!Alive(token))
    return;
  if (result == VTDIC_OK) {
    result = m_owner->ExternalAuthenticateISCL(m_ownChallenge, Value64(data), key);
    if (!Alive(token))
      return;
  }
  if (result != VTDIC_OK) {
    Send(kPass3, kRefused);
    Fail(VTDIC_ERR_ISCL_AUTHENTICATION);
    return;
  }
  std::vector<uint8_t> pass;
  PutValue64(pass, response);
  Send(kPass3, kAccepted, pass);
  m_state = kIsclAwaitCompletion;
}

// C: A's response decides; the completion tells A.
void IsclSession::OnPass3(const Token &token, const Header &header, const uint8_t *data) {
  if (Refused(header) || header.length == 0) {
    Fail(VTDIC_ERR_ISCL_PEER_AUTHENTICATION);
    return;
  }
  if (header.length != 8) {
    Fail(VTDIC_ERR_ISCL_LENGTH);
    return;
  }
  const uint64_t key = MutualKey();
  const int result = m_owner->ExternalAuthenticateISCL(m_ownChallenge, Value64(data), key);
  if (!Alive(token))
    return;
  if (result != VTDIC_OK) {
    Send(kAuthCompletion, static_cast<uint32_t>(result));
    Fail(VTDIC_ERR_ISCL_AUTHENTICATION);
    return;
  }
  Send(kAuthCompletion, kAccepted);
  Secure(token);
}

void IsclSession::OnCompletion(const Token &token, const Header &header) {
  if (Refused(header)) {
    Fail(VTDIC_ERR_ISCL_PEER_AUTHENTICATION);
    return;
  }
  Secure(token);
}

} // namespace vtdic::net
