// The A-ASSOCIATE harness's inputs replayed through its body: every seed parses, and every
// input kept under fuzz/net/regressions/associate/ ends in a documented result code, with the
// sanitizers watching for what once went wrong.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "associate_fuzz.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;

const fs::path kHarness = fs::path(VTDIC_SOURCE_DIR) / "fuzz" / "net";

TEST(AssociateReplay, EverySeedParses) {
  const std::vector<fs::path> seeds = TestFilesIn(kHarness / "corpus" / "associate");
  EXPECT_GE(seeds.size(), 6u);
  for (const fs::path &seed : seeds) {
    const std::vector<uint8_t> bytes = ReadTestFile(seed);
    EXPECT_EQ(fuzznet::decodeAssociate(bytes.data(), bytes.size()), 0) << seed;
  }
}

TEST(AssociateReplay, KeptInputsEndInDocumentedResults) {
  const std::set<int> documented = {0, 2, 9, 17, 18};
  for (const fs::path &input : TestFilesIn(kHarness / "regressions" / "associate")) {
    const std::vector<uint8_t> bytes = ReadTestFile(input);
    EXPECT_EQ(documented.count(fuzznet::decodeAssociate(bytes.data(), bytes.size())), 1u) << input;
  }
}

} // namespace
