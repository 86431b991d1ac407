// Connections on one thread: how many are connected, accepted and closed per second, and what
// an idle connection costs in memory when a thousand are open at once.
#include <benchmark/benchmark.h>

#include <vtdic/net.h>

#include <functional>
#include <malloc.h>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

class Counting : public VDicomNet {
public:
  Counting() : VDicomNet(nullptr, kSecurePlain) {}
  void OnConnect(int error) override {
    connected += error == 0;
    failed += error != 0;
  }
  void OnClose(int, VDicomNet *) override { ++closed; }
  int connected = 0;
  int failed = 0;
  int closed = 0;
};

class AcceptAll : public Counting {
public:
  void OnAccept(int) override {
    auto client = std::make_unique<Counting>();
    if (Accept(client.get()) == 0)
      clients.push_back(std::move(client));
  }
  std::vector<std::unique_ptr<Counting>> clients;
};

uint16_t PortOf(const VDicomNet &net) {
  uint16_t port = 0;
  net.GetHostInfo(nullptr, &port);
  return port;
}

void Pump(const std::function<bool()> &done) {
  while (!done())
    VDicomNet::PumpEvents(10);
}

// Heap bytes in use by the process.
size_t HeapBytes() { return mallinfo2().uordblks; }

// The server listens, count clients connect to it, and the loop runs until it has accepted
// them all.
void ConnectMany(AcceptAll &server, int count, std::vector<std::unique_ptr<Counting>> &clients) {
  server.Listen("127.0.0.1", 0, 1024);
  const uint16_t port = PortOf(server);
  for (int i = 0; i < count; ++i) {
    clients.push_back(std::make_unique<Counting>());
    clients.back()->Connect(nullptr, 0, "127.0.0.1", port);
  }
  Pump([&] { return static_cast<int>(server.clients.size()) == count; });
}

void BM_ConnectAcceptClose(benchmark::State &state) {
  VDicomNet::StartUp();
  AcceptAll server;
  server.Listen("127.0.0.1", 0, 128);
  const uint16_t port = PortOf(server);
  for (auto _ : state) {
    Counting client;
    client.Connect(nullptr, 0, "127.0.0.1", port);
    Pump([&] { return client.failed || (client.connected == 1 && !server.clients.empty()); });
    if (client.failed) {
      state.SkipWithError("connect failed");
      break;
    }
    client.Close();
    Pump([&] { return server.closed == 1; });
    server.closed = 0;
    server.clients.clear();
  }
  state.SetItemsProcessed(state.iterations());
  server.Close();
}
// A fixed count: every closed connection leaves a TIME_WAIT entry on the loopback for a minute.
BENCHMARK(BM_ConnectAcceptClose)->Iterations(5000)->Unit(benchmark::kMicrosecond);

// A thousand clients connect at once, are accepted, then all close: the rate per connection
// when the loop has many at a time.
void BM_ConnectAcceptCloseAtOnce(benchmark::State &state) {
  const int count = static_cast<int>(state.range(0));
  VDicomNet::StartUp();
  for (auto _ : state) {
    AcceptAll server;
    std::vector<std::unique_ptr<Counting>> clients;
    ConnectMany(server, count, clients);
    for (auto &client : clients)
      client->Close();
    Pump([&] { return server.closed == count; });
    server.Close();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ConnectAcceptCloseAtOnce)->Arg(1000)->Iterations(3)->Unit(benchmark::kMillisecond);

// A thousand connections open at once (both ends in this process): the heap they take, per
// connection end (object, sink, loop slot; the kernel's socket buffers are not counted).
void BM_IdleConnections(benchmark::State &state) {
  const int count = static_cast<int>(state.range(0));
  VDicomNet::StartUp();
  for (auto _ : state) {
    AcceptAll server;
    std::vector<std::unique_ptr<Counting>> clients;
    const size_t before = HeapBytes();
    ConnectMany(server, count, clients);
    const size_t after = HeapBytes();
    state.counters["bytes_per_end"] =
        static_cast<double>(after - before) / static_cast<double>(2 * count);
    clients.clear();
    server.Close();
  }
}
BENCHMARK(BM_IdleConnections)->Arg(1000)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
// Both ends of a thousand connections live in this process: more descriptors than the default.
int main(int argc, char **argv) {
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
