// The A-ASSOCIATE harness's inputs replayed through its body: every seed parses, and every
// input kept under fuzz/net/regressions/associate/ ends in a documented result code, with the
// sanitizers watching for what once went wrong.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "associate_fuzz.h"

namespace {

namespace fs = std::filesystem;

const fs::path kHarness = fs::path(VTDIC_SOURCE_DIR) / "fuzz" / "net";

std::vector<uint8_t> ReadFile(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<fs::path> FilesIn(const fs::path &folder) {
  std::vector<fs::path> files;
  if (fs::is_directory(folder))
    for (const auto &entry : fs::directory_iterator(folder))
      if (entry.is_regular_file())
        files.push_back(entry.path());
  return files;
}

TEST(AssociateReplay, EverySeedParses) {
  const std::vector<fs::path> seeds = FilesIn(kHarness / "corpus" / "associate");
  EXPECT_GE(seeds.size(), 6u);
  for (const fs::path &seed : seeds) {
    const std::vector<uint8_t> bytes = ReadFile(seed);
    EXPECT_EQ(fuzznet::decodeAssociate(bytes.data(), bytes.size()), 0) << seed;
  }
}

TEST(AssociateReplay, KeptInputsEndInDocumentedResults) {
  const std::set<int> documented = {0, 2, 9, 17, 18};
  for (const fs::path &input : FilesIn(kHarness / "regressions" / "associate")) {
    const std::vector<uint8_t> bytes = ReadFile(input);
    EXPECT_EQ(documented.count(fuzznet::decodeAssociate(bytes.data(), bytes.size())), 1u) << input;
  }
}

} // namespace
