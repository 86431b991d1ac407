// The waveform harnesses' seeds replayed through their bodies (which abort when what reads
// does not store and read back the same): every WAVE seed but the extensible one parses, every
// data set seed loads with its groups.
#include <gtest/gtest.h>

#include <filesystem>

#include <vtdic/results.h>

#include "test_files.h"
#include "wave_fuzz.h"

namespace {

namespace fs = std::filesystem;

const fs::path kCorpus = fs::path(VTDIC_SOURCE_DIR) / "fuzz" / "waveform" / "corpus";

TEST(WaveSeeds, ParseAndWriteBackTheSame) {
  const std::vector<fs::path> seeds = TestFilesIn(kCorpus / "wave");
  EXPECT_GE(seeds.size(), 7u);
  for (const fs::path &seed : seeds) {
    const std::vector<uint8_t> bytes = ReadTestFile(seed);
    const bool refused = seed.filename().string().rfind("c3", 0) == 0; // three channels
    EXPECT_EQ(fuzzwave::ParseWaveBytes(bytes.data(), bytes.size()),
              refused ? VTDIC_ERR_NOT_DICOM : VTDIC_OK)
        << seed;
  }
}

TEST(WaveformSeeds, LoadAndStoreBackTheSame) {
  const std::vector<fs::path> seeds = TestFilesIn(kCorpus / "waveform");
  EXPECT_GE(seeds.size(), 12u);
  for (const fs::path &seed : seeds) {
    const std::vector<uint8_t> bytes = ReadTestFile(seed);
    EXPECT_EQ(fuzzwave::ReadWaveformGroups(bytes.data(), bytes.size()), VTDIC_OK) << seed;
  }
}

} // namespace
