// The requesting side of the network subcommands: connects, proposes an association, sends
// messages and waits for their responses, releases.
#ifndef VTDIC_TOOLS_SCU_H
#define VTDIC_TOOLS_SCU_H

#include <vtdic.h>

#include <string>

#include "net_options.h"

class Scu : public VDicomNet {
public:
  explicit Scu(const NetOptions &options)
      : VDicomNet(nullptr, SecureModeOf(options.tls)), m_options(options) {}

  // Connects and proposes the association's contexts; false with the reason in Failure().
  bool Open(const char *host, uint16_t port, VDicomAssociate &request);
  // Waits for the response to the last request sent; false when none came in time or the
  // association ended. Its status is then in Status().
  bool AwaitResponse();
  void Release();
  uint16_t Status() const { return m_status; }
  const std::string &Failure() const { return m_failure; }

  void OnConnect(int error) override;
  void OnClose(int error, VDicomNet *connection) override;
  void OnSecureLinkReady(int error) override;
  void OnReceive(int error, uint8_t pduType, const uint8_t *bytes, uint32_t length) override;
  void OnReceiveAssociateAccept(VDicomAssociate *accept) override;
  void OnReceiveAssociateReject(uint8_t result, uint8_t source, uint8_t reason) override;
  void OnReceiveAbort(uint8_t source, uint8_t reason) override;
  void OnReceiveReleaseResponse() override { m_released = true; }
  void OnReceiveCEchoResponse(uint8_t, uint16_t, const char *, uint16_t status) override {
    Answered(status);
  }
  void OnReceiveCStoreResponse(uint8_t, uint16_t, const char *, const char *,
                               uint16_t status) override {
    Answered(status);
  }

private:
  void Answered(uint16_t status) {
    m_status = status;
    m_answered = true;
  }
  bool Fail(const std::string &why) {
    if (m_failure.empty())
      m_failure = why;
    return false;
  }

  const NetOptions &m_options;
  bool m_connectDone = false, m_ended = false, m_answered = false, m_released = false;
  bool m_accepted = false;
  uint16_t m_status = 0;
  int m_alert = 0; // the first TLS alert seen
  std::string m_failure;
};

#endif
