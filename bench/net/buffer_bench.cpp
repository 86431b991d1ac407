// Loopback TCP throughput with the socket buffers fixed at 29,696 bytes against the kernel's
// autotuned buffers: fixing them switches autotuning off, which decides the connection
// default in net_open.cpp.
#include <benchmark/benchmark.h>

#include <poll.h>

#include <thread>
#include <vector>

#include "platform/tcp_socket.h"

namespace {

namespace platform = vtdic::platform;

// Waits at most one second. The result is dropped because the transfer loops simply try their call
// again after a timeout or a signal.
void Wait(int fd, short events) {
  pollfd entry{fd, events, 0};
  poll(&entry, 1, 1000);
}

// A connected pair of sockets with the given buffer size (0: autotuned).
bool Pair(int bufferSize, int *sender, int *receiver) {
  int listener = -1;
  platform::CreateTcpSocket(&listener);
  // Port 0 lets the kernel pick a free port, which LocalEndpoint reads back for the connect below.
  platform::BindIPv4(listener, platform::LoopbackAddress(), 0);
  platform::ListenOn(listener, 1);
  char address[platform::kAddressTextSize];
  uint16_t port = 0;
  platform::LocalEndpoint(listener, address, &port);
  platform::CreateTcpSocket(sender);
  const platform::SocketOptions options{.noDelay = true, .bufferSize = bufferSize};
  platform::ApplySocketOptions(*sender, options);
  bool pending = false;
  platform::ConnectIPv4(*sender, platform::LoopbackAddress(), port, &pending);
  Wait(listener, POLLIN);
  const bool accepted = platform::AcceptConnection(listener, receiver) == 0;
  platform::CloseSocket(listener);
  if (accepted)
    platform::ApplySocketOptions(*receiver, options);
  // A connect still in progress shows its completion as writability.
  Wait(*sender, POLLOUT);
  return accepted;
}

void BM_LoopbackThroughput(benchmark::State &state) {
  constexpr size_t kTotal = 256u << 20;
  constexpr size_t kChunk = 16390; // one P-DATA-TF PDU of a 16 KiB maximum length
  int sender = -1, receiver = -1;
  if (!Pair(static_cast<int>(state.range(0)), &sender, &receiver)) {
    state.SkipWithError("no loopback connection");
    return;
  }
  std::vector<uint8_t> chunk(kChunk, 0x5A);
  for (auto _ : state) {
    // The two ends need separate threads: 256 MiB does not fit in the socket buffers, so a sender
    // with no reader would stall. The reader stops by byte count, not at end of stream, which lets
    // all iterations share one connection.
    std::thread reading([&] {
      std::vector<uint8_t> buffer(1 << 16);
      for (size_t got = 0; got < kTotal;) {
        const int64_t n = platform::ReceiveSome(receiver, buffer.data(), buffer.size());
        if (n > 0)
          got += static_cast<size_t>(n);
        else
          Wait(receiver, POLLIN);
      }
    });
    for (size_t sent = 0; sent < kTotal;) {
      // The total is no multiple of the chunk: with full sends, 16,378 chunks of 16,390 bytes
      // leave a last part of 36.
      const size_t part = std::min(kChunk, kTotal - sent);
      const int64_t n = platform::SendSome(sender, chunk.data(), part);
      // A send may take only part of the chunk. Starting again at its first byte is fine, since
      // all its bytes are equal.
      if (n > 0)
        sent += static_cast<size_t>(n);
      else
        Wait(sender, POLLOUT);
    }
    // Joining inside the loop makes the measured time run until the last byte is received.
    reading.join();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kTotal));
  platform::CloseSocket(sender);
  platform::CloseSocket(receiver);
}
// Real time, because the main thread's CPU time would leave out the reader thread and the waits in
// poll.
BENCHMARK(BM_LoopbackThroughput)->Arg(29696)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
