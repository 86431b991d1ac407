// The reader harnesses' inputs replayed through the harness bodies, with the sanitizers
// watching for what once went wrong: every seed must load and copy (the seeds are data sets our
// writer made), and every input kept under fuzz/reader/{corpus,regressions}/<harness>/ must end
// as fuzz/reader/expected_outcomes.tsv records it: result code, incomplete flag and the tree
// made. A deliberate change of the reader regenerates the file (see kUpdateVariable) and shows
// as a diff of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <vtdic/results.h>

#include "reader_fuzz.h"
#include "test_files.h"
#include "tree_dump.h"

namespace {

namespace fs = std::filesystem;

const fs::path kReader = fs::path(VTDIC_SOURCE_DIR) / "fuzz" / "reader";
const fs::path kExpectations = kReader / "expected_outcomes.tsv";
// Set to 1, the replay writes what the inputs end in into the expectations file instead of
// comparing: VTDIC_UPDATE_EXPECTATIONS=1 ctest --test-dir build/release -R ReaderReplay
constexpr const char *kUpdateVariable = "VTDIC_UPDATE_EXPECTATIONS";

struct Harness {
  const char *name;
  uint16_t (*run)(const uint8_t *, size_t, const fuzzreader::Inspect &);
  std::set<uint16_t> results; // every code the harness's library call documents
};

const Harness kHarnesses[] = {
    {"load", fuzzreader::loadInput, {0, 2, 3, 4, 8, 9}},
    {"copy", fuzzreader::copyInput, {0, 2, 3, 4, 5, 8, 9}},
};

TEST(ReaderReplay, EverySeedLoadsAndCopies) {
  for (const Harness &harness : kHarnesses) {
    const std::vector<fs::path> seeds = TestFilesIn(kReader / "corpus" / harness.name);
    EXPECT_GE(seeds.size(), 20u) << harness.name;
    for (const fs::path &seed : seeds) {
      const std::vector<uint8_t> bytes = ReadTestFile(seed);
      EXPECT_EQ(harness.run(bytes.data(), bytes.size(), {}), 0) << seed;
    }
  }
}

// What one run of a harness ended in: the expectation line ("<harness>/<folder>/<file>",
// result, incomplete flag, element count and digest of the tree's dump; "-" for both when the
// harness showed no tree) and the dump itself, for the message of a mismatch.
struct Outcome {
  std::string key;
  std::string line;
  std::vector<std::string> dump;
};

Outcome replay(const Harness &harness, const fs::path &input) {
  Outcome outcome;
  outcome.key = std::string(harness.name) + "/" + input.parent_path().parent_path().filename().string() +
                "/" + input.filename().string();
  bool seen = false, incomplete = false;
  const std::vector<uint8_t> bytes = ReadTestFile(input);
  const uint16_t result =
      harness.run(bytes.data(), bytes.size(), [&](VDicomDS &tree, bool isIncomplete) {
        seen = true;
        incomplete = isIncomplete;
        outcome.dump = rw::Dump(tree);
      });
  outcome.line = outcome.key + "\t" + std::to_string(result) + "\t" + (incomplete ? "1" : "0") +
                 "\t" + (seen ? std::to_string(outcome.dump.size()) : "-") + "\t" +
                 (seen ? rw::Digest(outcome.dump) : "-");
  EXPECT_EQ(harness.results.count(result), 1u) << input << ": undocumented result " << result;
  return outcome;
}

// The expectation lines by key; '#' starts a comment line.
std::map<std::string, std::string> readExpectations() {
  std::map<std::string, std::string> lines;
  std::ifstream in(kExpectations);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line.front() != '#')
      lines[line.substr(0, line.find('\t'))] = line;
  return lines;
}

void writeExpectations(const std::vector<Outcome> &outcomes) {
  std::ofstream out(kExpectations);
  out << "# What each kept input of the reader harnesses ends in, checked by\n"
         "# tests/fuzz_regressions/reader_replay_test.cpp. Regenerate after a deliberate change:\n"
         "#   VTDIC_UPDATE_EXPECTATIONS=1 ctest --test-dir build/release -R ReaderReplay\n"
         "# harness/folder/input, result code, incomplete (1 when the load kept a partial tree),\n"
         "# elements of the tree and FNV-1a 64 of its dump (tests/support/tree_dump.h); \"-\" when\n"
         "# the harness made no tree to show (a copy whose load failed).\n";
  for (const Outcome &outcome : outcomes)
    out << outcome.line << "\n";
  ASSERT_TRUE(out.good()) << kExpectations;
}

TEST(ReaderReplay, EveryKeptInputEndsAsRecorded) {
  std::vector<Outcome> outcomes;
  for (const Harness &harness : kHarnesses)
    for (const char *folder : {"corpus", "regressions"}) {
      std::vector<fs::path> inputs = TestFilesIn(kReader / folder / harness.name);
      std::sort(inputs.begin(), inputs.end());
      for (const fs::path &input : inputs)
        outcomes.push_back(replay(harness, input));
    }
  ASSERT_GE(outcomes.size(), 50u);
  const char *update = std::getenv(kUpdateVariable);
  if (update != nullptr && std::string(update) == "1") {
    writeExpectations(outcomes);
    std::printf("wrote %zu expectations to %s\n", outcomes.size(), kExpectations.c_str());
    return;
  }
  std::map<std::string, std::string> expected = readExpectations();
  for (const Outcome &outcome : outcomes) {
    const auto found = expected.find(outcome.key);
    if (found == expected.end()) {
      ADD_FAILURE() << outcome.key << ": no expectation in " << kExpectations << "; it ends in\n"
                    << outcome.line;
      continue;
    }
    if (found->second != outcome.line) {
      std::ostringstream tree;
      for (size_t i = 0; i < outcome.dump.size() && i < 40; ++i)
        tree << "  " << outcome.dump[i].substr(0, 120) << "\n";
      ADD_FAILURE() << "expected " << found->second << "\n     got " << outcome.line
                    << "\ntree now:\n" << tree.str();
    }
    expected.erase(found);
  }
  for (const auto &[key, line] : expected)
    ADD_FAILURE() << "expectation for an input that is not there: " << line;
}

// The flag byte reaches every load flag, so every combination is fuzzed.
TEST(ReaderReplay, TheFlagByteReachesEveryLoadFlag) {
  uint16_t all = 0;
  for (uint32_t selector = 0; selector < 256; ++selector)
    all |= fuzzreader::loadFlags(static_cast<uint8_t>(selector));
  EXPECT_EQ(fuzzreader::loadFlags(0), 0);
  EXPECT_EQ(all, VTDIC_DS_PART10 | VTDIC_DS_RAW | VTDIC_DS_LITTLE_ENDIAN | VTDIC_DS_BIG_ENDIAN |
                     VTDIC_DS_IMPLICIT_VR | VTDIC_DS_EXPLICIT_VR | VTDIC_DS_VALUES_COPIED |
                     VTDIC_DS_KEEP_PIXEL_DATA | VTDIC_DS_DEFLATED | VTDIC_DS_ELEMENT_OFFSETS);
}

} // namespace
