// The reader harnesses' inputs replayed through the harness bodies: every seed must load and
// copy (the seeds are data sets our writer made), and every input kept under
// fuzz/reader/regressions/<harness>/ must end in one of the documented result codes, with the
// sanitizers watching for what once went wrong.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <vtdic/results.h>

#include "reader_fuzz.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;

const fs::path kReader = fs::path(VTDIC_SOURCE_DIR) / "fuzz" / "reader";

struct Harness {
  const char *name;
  uint16_t (*run)(const uint8_t *, size_t);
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
      EXPECT_EQ(harness.run(bytes.data(), bytes.size()), 0) << seed;
    }
  }
}

TEST(ReaderReplay, EveryKeptInputEndsInADocumentedResult) {
  for (const Harness &harness : kHarnesses) {
    for (const fs::path &input : TestFilesIn(kReader / "regressions" / harness.name)) {
      const std::vector<uint8_t> bytes = ReadTestFile(input);
      EXPECT_EQ(harness.results.count(harness.run(bytes.data(), bytes.size())), 1u) << input;
    }
  }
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
