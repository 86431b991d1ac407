// The requesting side of the network subcommands: connects, proposes an association, sends
// messages and waits for their responses, releases.
#ifndef VTDIC_TOOLS_SCU_H
#define VTDIC_TOOLS_SCU_H

#include <vtdic.h>

#include <deque>
#include <string>

#include "net_options.h"

class Scu : public VDicomNet {
public:
  explicit Scu(const NetOptions &options)
      : VDicomNet(nullptr, SecureModeOf(options.tls)), m_options(options) {}

  // Connects and proposes the association's contexts; false with the reason in Failure().
  bool Open(const char *host, uint16_t port, VDicomAssociate &request);
  // Takes the oldest response not yet taken, waiting for one when none has come; false when
  // none came in time or the association ended. Its status is then in Status(), the message
  // it answers in RespondedTo().
  bool AwaitResponse();
  void Release();
  uint16_t Status() const { return m_status; }
  uint16_t RespondedTo() const { return m_respondedTo; }
  const std::string &Failure() const { return m_failure; }

  void OnConnect(int error) override;
  void OnClose(int error, VDicomNet *connection) override;
  void OnSecureLinkReady(int error) override;
  void OnReceive(int error, uint8_t pduType, const uint8_t *bytes, uint32_t length) override;
  void OnReceiveAssociateAccept(VDicomAssociate *accept) override;
  void OnReceiveAssociateReject(uint8_t result, uint8_t source, uint8_t reason) override;
  void OnReceiveAbort(uint8_t source, uint8_t reason) override;
  void OnReceiveReleaseResponse() override { m_released = true; }
  void OnReceiveCEchoResponse(uint8_t, uint16_t respondedTo, const char *,
                              uint16_t status) override {
    m_responses.push_back({respondedTo, status});
  }
  void OnReceiveCStoreResponse(uint8_t, uint16_t respondedTo, const char *, const char *,
                               uint16_t status) override {
    m_responses.push_back({respondedTo, status});
  }

private:
  struct Response {
    uint16_t respondedTo, status;
  };
  bool Fail(const std::string &why) {
    if (m_failure.empty())
      m_failure = why;
    return false;
  }

  const NetOptions &m_options;
  bool m_connectDone = false, m_ended = false, m_released = false;
  bool m_accepted = false;
  // Responses in the order they came: with several requests outstanding, more than one may
  // arrive during a single wait.
  std::deque<Response> m_responses;
  uint16_t m_status = 0, m_respondedTo = 0;
  int m_alert = 0; // the first TLS alert seen
  std::string m_failure;
};

#endif
