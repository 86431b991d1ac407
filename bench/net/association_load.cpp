// A bounded client load on one peer: COUNT associations opened from one thread and held open
// together, one C-ECHO on each while all of them are open, then all released. Prints one JSON
// line with the phases' times; exit status 1 when anything failed or SECONDS passed.
//
// usage: association_load HOST PORT COUNT [SECONDS]
#include <vtdic.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr const char *kVerification = "1.2.840.10008.1.1";

struct Counts {
  // One instance in main is shared by reference with each client, so it has to outlive them. A
  // phase is complete when its counter reaches COUNT.
  int connected = 0, associated = 0, echoed = 0, released = 0, failed = 0;
};

// A client starts its own association as soon as it is connected, but the echo and the release are
// sent from main, once all clients have finished the phase before. The callbacks otherwise only
// count.
class Client : public VDicomNet {
public:
  explicit Client(Counts &counts) : VDicomNet(nullptr, kSecurePlain), m_counts(counts) {}

  void OnConnect(int error) override {
    if (error) {
      ++m_counts.failed;
      return;
    }
    ++m_counts.connected;
    VDicomAssociate request(1);
    request.SetCalling("LOAD");
    request.SetCalled("ANY-SCP");
    // Context 1 offers Verification with Implicit VR Little Endian, DICOM's default transfer
    // syntax; the echo in main names the same context and class.
    request.AddPresentation(1, 0, kVerification);
    request.AddTransfer(1, "1.2.840.10008.1.2");
    if (SendAssociateRequest(&request))
      ++m_counts.failed;
  }
  void OnReceiveAssociateAccept(VDicomAssociate *) override { ++m_counts.associated; }
  void OnReceiveAssociateReject(uint8_t, uint8_t, uint8_t) override { ++m_counts.failed; }
  void OnReceiveAbort(uint8_t, uint8_t) override { ++m_counts.failed; }
  void OnReceiveCEchoResponse(uint8_t, uint16_t, const char *, uint16_t status) override {
    ++(status == 0 ? m_counts.echoed : m_counts.failed);
  }
  void OnReceiveReleaseResponse() override {
    ++m_counts.released;
    // Set before Close(), so that an OnClose it brings about is not taken for a lost connection.
    m_released = true;
    Close();
  }
  void OnClose(int, VDicomNet *) override {
    // A close without a release response is a failure. If it follows a reject or abort, the same
    // client counts twice: failed counts events, not clients.
    if (!m_released)
      ++m_counts.failed;
  }

private:
  Counts &m_counts;
  bool m_released = false;
};

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// Pumps until done() or a failure, or until the deadline; false unless done() came.
bool PumpUntil(const std::function<bool()> &done, const Counts &counts, Clock::time_point end) {
  // done() is tested first, so a phase that is already complete passes without pumping, as with
  // COUNT 0. Otherwise one failure ends the wait for all clients.
  while (!done()) {
    if (counts.failed || Clock::now() > end)
      return false;
    VDicomNet::PumpEvents(10);
  }
  return true;
}

} // namespace

int main(int argc, char **argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: association_load HOST PORT COUNT [SECONDS]\n");
    return 2;
  }
  const char *host = argv[1];
  const uint16_t port = static_cast<uint16_t>(std::atoi(argv[2]));
  const int count = std::atoi(argv[3]);
  const int seconds = argc > 4 ? std::atoi(argv[4]) : 60;
  // One descriptor per association, beyond the default limit.
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  // A process may raise its soft limit as far as the hard limit without privileges, so the hard
  // limit still bounds COUNT.
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
  if (VDicomNet::StartUp() != 0)
    return 1;

  Counts counts;
  std::vector<std::unique_ptr<Client>> clients;
  const Clock::time_point start = Clock::now();
  // One deadline covers all three phases: with the default 60 seconds, an opening phase of 50
  // leaves 10 for echo and release together.
  const Clock::time_point end = start + std::chrono::seconds(seconds);
  for (int i = 0; i < count; ++i) {
    // Held by pointer so that a client keeps its address when the vector grows.
    clients.push_back(std::make_unique<Client>(counts));
    if (clients.back()->Connect(nullptr, 0, host, port))
      ++counts.failed;
  }
  bool ok = PumpUntil([&] { return counts.associated == count; }, counts, end);
  const double open = Seconds(start);
  const Clock::time_point echoStart = Clock::now();
  for (int i = 0; ok && i < count; ++i)
    if (clients[i]->SendCEchoRequest(1, 1, kVerification))
      ++counts.failed;
  // After a failed phase ok stays false and the later ones are skipped, yet the JSON line is still
  // printed with the counts reached.
  ok = ok && PumpUntil([&] { return counts.echoed == count; }, counts, end);
  const double echo = Seconds(echoStart);
  const Clock::time_point releaseStart = Clock::now();
  for (int i = 0; ok && i < count; ++i)
    if (clients[i]->SendReleaseRequest())
      ++counts.failed;
  ok = ok && PumpUntil([&] { return counts.released == count; }, counts, end);
  std::printf("{\"count\": %d, \"associated\": %d, \"echoed\": %d, \"released\": %d, "
              "\"failed\": %d, \"open_s\": %.4f, \"echo_s\": %.4f, \"release_s\": %.4f}\n",
              count, counts.associated, counts.echoed, counts.released, counts.failed, open, echo,
              Seconds(releaseStart));
  // The clients are destroyed before the library is shut down, not at the end of main.
  clients.clear();
  VDicomNet::ShutDown();
  return ok ? 0 : 1;
}
