// The DIMSE command harness's seeds replayed through its body: each loads and reads back.
#include <gtest/gtest.h>

#include <filesystem>

#include "command_fuzz.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;

TEST(CommandReplay, EverySeedLoadsAndReadsBack) {
  const std::vector<fs::path> seeds =
      TestFilesIn(fs::path(VTDIC_SOURCE_DIR) / "fuzz" / "net" / "corpus" / "command");
  EXPECT_GE(seeds.size(), 7u);
  for (const fs::path &seed : seeds) {
    const std::vector<uint8_t> bytes = ReadTestFile(seed);
    EXPECT_EQ(fuzznet::decodeCommand(bytes.data(), bytes.size()), 0) << seed;
  }
}

} // namespace
