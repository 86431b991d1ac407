// Large messages leave the send queue piece by piece: their PDUs are made from the encoded
// message (kept in a temporary file when large) as the socket drains, to a reader that lags
// behind, and what arrives is the encoding byte for byte in every transfer syntax.
#include <gtest/gtest.h>

#include <vtdic/dataset.h>
#include <vtdic/file.h>
#include <vtdic/net.h>
#include <vtdic/results.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "net/message_encoding.h"
#include "net/outgoing_message.h"
#include "upper_peers.h"

namespace {

using namespace std::chrono_literals;
using vtdic::net::kDataPduOverhead;
using vtdic::net::MessageEncoding;
using vtdic::net::OutgoingMessage;

constexpr uint32_t kMaxPdu = 16384;
constexpr size_t kFragment = kMaxPdu - 6;

// A data set with a bulk value of pseudo-random bytes, which deflate cannot shrink much.
void FillNoise(VDicomDS &set, size_t bytes) {
  set.InitDS(0xFFFF, VTDIC_DS_RAW | VTDIC_DS_LITTLE_ENDIAN | VTDIC_DS_EXPLICIT_VR);
  set.FindSetValue(nullptr, kPatientName, "Doe^Jane", 8, VTDIC_VALUE_CHAR);
  std::string noise(bytes, '\0');
  uint32_t state = 12345;
  for (char &byte : noise) {
    state = state * 1103515245u + 12345u;
    byte = char(state >> 24);
  }
  set.InsertElement(nullptr, 0, kBulk, 0x4F42 /* OB */, 0, 0);
  set.FindSetValue(nullptr, kBulk, noise.data(), uint32_t(noise.size()), VTDIC_VALUE_CHAR);
}

// The set saved as a file and loaded again: its large values then stay in that file, where a
// message refers to them instead of copying them.
class LoadedCopy {
public:
  explicit LoadedCopy(VDicomDS &set)
      : m_path(std::filesystem::temp_directory_path() /
               ("large_message_" + std::to_string(getpid()) + ".dcm")) {
    EXPECT_EQ(set.SaveDS(m_path.c_str(), VTDIC_DS_PART10), VTDIC_OK);
    EXPECT_EQ(m_set.LoadDS(m_path.c_str(), 0), VTDIC_OK);
  }
  ~LoadedCopy() {
    m_set.ResetDS();
    std::filesystem::remove(m_path);
  }
  VDicomDS &Set() { return m_set; }

private:
  std::filesystem::path m_path;
  VDicomDS m_set;
};

// The bytes a message carries: the set saved with the message's flags, padded to even length.
std::string Encoded(VDicomDS &set, unsigned int command, const char *syntax) {
  VDicomFile file;
  file.Open(nullptr, kFileMemory | kFileRead | kFileWrite);
  const uint16_t flags =
      MessageEncoding(command, syntax) | (command ? VTDIC_DS_GROUP_LENGTHS : 0) | VTDIC_DS_NO_META;
  EXPECT_EQ(set.SaveDS(&file, flags), VTDIC_OK);
  std::string bytes(reinterpret_cast<const char *>(file.GetMemory()), file.GetSize());
  if (bytes.size() % 2)
    bytes.push_back('\0');
  return bytes;
}

size_t OpenDescriptors() {
  size_t count = 0;
  for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator("/proc/self/fd"))
    ++count;
  return count;
}

uint64_t PduBytesFor(size_t messageBytes) {
  const size_t pdus = (messageBytes + kFragment - 1) / kFragment;
  return messageBytes + pdus * kDataPduOverhead;
}

// The fragments of one kind (command or data) in received P-DATA-TF PDUs, joined.
std::string Joined(const std::vector<Bytes> &pdus, bool command) {
  std::string joined;
  for (const Bytes &pdu : pdus)
    if (pdu.size() >= kDataPduOverhead && pdu[0] == 0x04 && bool(pdu[11] & 0x01) == command)
      joined.append(pdu.begin() + kDataPduOverhead, pdu.end());
  return joined;
}

// An acceptor on a thread of its own that reads nothing while held, and then reads in bursts
// with pauses, until it has a message or its time is up.
class SlowReader {
public:
  SlowReader() {
    m_thread = std::thread([this] { Run(); });
    while (!m_port)
      std::this_thread::sleep_for(1ms);
  }
  ~SlowReader() {
    m_stop = true;
    Accepted();
  }
  uint16_t Port() const { return m_port; }
  void Hold(bool hold) { m_hold = hold; }
  // Once the reader has its message (or its time is up): the accepted connection's record.
  Peer *Accepted() {
    m_hold = false;
    if (m_thread.joinable())
      m_thread.join();
    return m_server.clients.empty() ? nullptr : m_server.clients[0].get();
  }

private:
  void Run() {
    m_server.accept = [](const VDicomAssociate &request, VDicomAssociate &answer) {
      AcceptFirstSyntax(request, answer, 1, kMaxPdu);
    };
    if (m_server.Listen("127.0.0.1", 0, 4) != VTDIC_OK)
      return;
    m_port = m_server.Port();
    const auto end = std::chrono::steady_clock::now() + 60s;
    for (int round = 0; !m_stop && std::chrono::steady_clock::now() < end; ++round) {
      if (!m_server.clients.empty() && !m_server.clients[0]->messages.empty())
        break;
      if (m_hold) {
        std::this_thread::sleep_for(1ms);
        continue;
      }
      VDicomNet::PumpEvents(1);
      if (round % 32 == 0)
        std::this_thread::sleep_for(1ms);
    }
  }

  PeerServer m_server;
  std::atomic<uint16_t> m_port{0};
  std::atomic<bool> m_hold{false}, m_stop{false};
  std::thread m_thread;
};

TEST(LargeMessage, StreamsToASlowReaderUnchangedInEverySyntax) {
  ASSERT_EQ(VDicomNet::StartUp(), VTDIC_OK);
  const char *syntaxes[] = {"1.2.840.10008.1.2", "1.2.840.10008.1.2.1", "1.2.840.10008.1.2.2",
                            "1.2.840.10008.1.2.1.99"};
  constexpr size_t kNoise = 8u << 20; // well past what the socket buffers hold
  VDicomDS noise;
  FillNoise(noise, kNoise);
  LoadedCopy loaded(noise);
  for (const auto &[source, from] :
       {std::pair<VDicomDS *, const char *>{&noise, "memory"}, {&loaded.Set(), "file"}})
    for (const char *syntax : syntaxes) {
      SCOPED_TRACE(std::string(syntax) + " from " + from);
      VDicomDS &data = *source;
      SlowReader reader;
      Peer client;
      ASSERT_EQ(client.Connect("127.0.0.1", 0, "127.0.0.1", reader.Port()), VTDIC_OK);
      ASSERT_TRUE(PumpUntil([&] { return client.IsConnected(); }));
      VDicomAssociate request(1);
      request.AddPresentation(3, 0, kSecondaryCapture);
      request.AddTransfer(3, syntax);
      ASSERT_EQ(client.SendAssociateRequest(&request), VTDIC_OK);
      ASSERT_TRUE(PumpUntil([&] { return client.IsAssociated(); }));

      VDicomDS command;
      command.InitCS(0x0001, 1);
      client.sends.clear();
      reader.Hold(true);
      ASSERT_EQ(client.SendData(3, &command, &data), VTDIC_OK);
      const std::string commandBytes = Encoded(command, 1, syntax);
      const std::string dataBytes = Encoded(data, 0, syntax);
      const size_t dataPdus = (dataBytes.size() + kFragment - 1) / kFragment;
      const uint64_t total = PduBytesFor(commandBytes.size()) + PduBytesFor(dataBytes.size());
      // Nothing leaves before the loop runs: everything is counted as queued.
      EXPECT_EQ(client.GetQueueSend(), total);

      // The reader holds back: the queue drains only in part, and never grows.
      PumpFor(150ms);
      const uint32_t waiting = client.GetQueueSend();
      EXPECT_GT(waiting, 0u);
      EXPECT_LT(waiting, total);
      reader.Hold(false);
      uint32_t last = waiting;
      bool shrinking = true;
      ASSERT_TRUE(PumpUntil(
          [&] {
            shrinking = shrinking && client.GetQueueSend() <= last;
            last = client.GetQueueSend();
            return client.sends.size() == 1 + dataPdus;
          },
          30s));
      EXPECT_TRUE(shrinking);
      EXPECT_EQ(client.GetQueueSend(), 0u);
      uint64_t reported = 0;
      for (const SendReport &send : client.sends) {
        EXPECT_EQ(send.error, VTDIC_OK);
        EXPECT_EQ(send.type, 0x04);
        reported += send.length;
      }
      EXPECT_EQ(reported, total);
      EXPECT_EQ(client.sends[1].length, kMaxPdu + 6);

      Peer *accepted = reader.Accepted();
      ASSERT_NE(accepted, nullptr);
      ASSERT_EQ(accepted->messages.size(), 1u);
      EXPECT_EQ(accepted->messages[0].transfer, syntax);
      EXPECT_EQ(accepted->messages[0].pixels.size(), kNoise);
      EXPECT_TRUE(Joined(accepted->received, true) == commandBytes);
      EXPECT_TRUE(Joined(accepted->received, false) == dataBytes);
    }
}

// Fragment limits around the message's size, for a message kept in memory, one kept in a
// temporary file and one that refers to the file its data set was loaded from: the PDU count,
// the last flag on the last PDU only, lengths that add up, the bytes of a plain save.
TEST(LargeMessage, FragmentsCoverTheMessageExactlyAtEveryBoundary) {
  for (const size_t bulk : {size_t{5000}, size_t{3u << 20}})
    for (const bool fromFile : {false, true}) {
      VDicomDS made;
      FillNoise(made, bulk);
      std::unique_ptr<LoadedCopy> loaded;
      if (fromFile)
        loaded = std::make_unique<LoadedCopy>(made);
      VDicomDS &data = fromFile ? loaded->Set() : made;
      const std::string bytes = Encoded(data, 0, "1.2.840.10008.1.2.1");
      const size_t size = bytes.size();
      struct Case {
        size_t limit;
        size_t pdus;
      } cases[] = {{size - 1, 2}, {size, 1}, {size + 1, 1}, {size / 2, 2}, {size / 2 - 1, 3}};
      for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(bulk) +
                     (fromFile ? " bytes from a file, limit " : " bytes, limit ") +
                     std::to_string(c.limit));
        const size_t descriptors = OpenDescriptors();
        std::unique_ptr<OutgoingMessage> message;
        ASSERT_EQ(OutgoingMessage::Encode(
                      data, MessageEncoding(0, "1.2.840.10008.1.2.1") | VTDIC_DS_NO_META, false, 5,
                      c.limit, nullptr, &message),
                  VTDIC_OK);
        EXPECT_EQ(message->LargestPdu(), kDataPduOverhead + std::min(c.limit, size));
        std::vector<uint8_t> pdu(message->LargestPdu());
        std::string joined;
        uint64_t lengths = 0;
        size_t count = 0;
        while (!message->Finished() && count <= c.pdus) {
          size_t length = 0;
          ASSERT_TRUE(message->NextPdus(pdu.data(), pdu.size(), &length));
          ++count;
          lengths += length;
          EXPECT_EQ(pdu[0], 0x04);
          EXPECT_EQ(pdu[10], 5);
          EXPECT_EQ(pdu[11], message->Finished() ? 0x02 : 0x00);
          const uint32_t pduLength =
              uint32_t(pdu[2]) << 24 | uint32_t(pdu[3]) << 16 | uint32_t(pdu[4]) << 8 | pdu[5];
          EXPECT_EQ(pduLength + 6, length);
          joined.append(pdu.begin() + kDataPduOverhead, pdu.begin() + length);
        }
        EXPECT_EQ(count, c.pdus);
        EXPECT_EQ(lengths, message->PduBytes());
        EXPECT_TRUE(joined == bytes);
        // Its temporary file, or its own descriptor of the loaded file, goes with it.
        message.reset();
        EXPECT_EQ(OpenDescriptors(), descriptors);
      }
    }
}

// An empty data set still travels as one PDU whose empty fragment is the last.
TEST(LargeMessage, AnEmptyDataSetIsOnePduWithAnEmptyLastFragment) {
  VDicomDS empty;
  empty.InitDS(0xFFFF, VTDIC_DS_RAW | VTDIC_DS_LITTLE_ENDIAN | VTDIC_DS_EXPLICIT_VR);
  std::unique_ptr<OutgoingMessage> message;
  ASSERT_EQ(OutgoingMessage::Encode(empty,
                                    MessageEncoding(0, "1.2.840.10008.1.2.1") | VTDIC_DS_NO_META,
                                    false, 1, kFragment, nullptr, &message),
            VTDIC_OK);
  EXPECT_EQ(message->PduBytes(), kDataPduOverhead);
  uint8_t pdu[kDataPduOverhead + 2] = {};
  size_t length = 0;
  ASSERT_TRUE(message->NextPdus(pdu, sizeof pdu, &length));
  EXPECT_EQ(length, kDataPduOverhead);
  EXPECT_EQ(pdu[11], 0x02);
  EXPECT_TRUE(message->Finished());
}

} // namespace
