// The PDU stream harness's seeds (what dcmtk's tools sent to vtdic serve, and what storescp
// answered vtdic echo and store) replayed through its body: every PDU is assembled whole and
// interpreted without a failure (an accept read against the request the harness sent), and
// each connection dispatches the DIMSE messages its peer sent.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "dataset/storage/byte_order.h"
#include "stream_fuzz.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;

// PDUs in a stream, counted from their headers.
uint32_t PduCount(const std::vector<uint8_t> &stream) {
  uint32_t count = 0;
  for (size_t at = 0; at + 6 <= stream.size();
       at += 6 + vtdic::Get32(stream.data() + at + 2, false))
    ++count;
  return count;
}

TEST(StreamReplay, EverySeedIsAssembledAndDispatched) {
  const std::map<std::string, uint32_t> messages = {{"echo", 1},
                                                    {"echo_repeat", 3},
                                                    {"echo_abort", 1},
                                                    {"echo_many_contexts", 1},
                                                    {"store_implicit", 1},
                                                    {"store_explicit", 1},
                                                    {"store_big_endian", 1},
                                                    {"store_deflate", 1},
                                                    {"store_small_pdus", 1},
                                                    {"find_refused", 0},
                                                    {"answer_echo", 1},
                                                    {"answer_store", 1},
                                                    {"answer_refused", 0}};
  const std::vector<fs::path> seeds =
      TestFilesIn(fs::path(VTDIC_SOURCE_DIR) / "fuzz" / "net" / "corpus" / "stream");
  EXPECT_EQ(seeds.size(), messages.size());
  for (const fs::path &seed : seeds) {
    SCOPED_TRACE(seed.filename().string());
    const std::vector<uint8_t> bytes = ReadTestFile(seed);
    const fuzznet::StreamOutcome outcome = fuzznet::feedStream(bytes.data(), bytes.size());
    EXPECT_EQ(outcome.failures, 0u);
    EXPECT_EQ(outcome.pdus, PduCount(bytes));
    ASSERT_TRUE(messages.count(seed.filename().string()));
    EXPECT_EQ(outcome.messages, messages.at(seed.filename().string()));
  }
}

} // namespace
