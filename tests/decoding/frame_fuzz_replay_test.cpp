// The frame decoding harness's seeds and the inputs it once failed on, replayed through its body
// with the sanitizers of the test build watching.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "frame_decode.h"

namespace {

namespace fs = std::filesystem;

TEST(FrameFuzzReplay, SeedsAndRegressionsDecodeByTheRules) {
  const fs::path frames = fs::path(VTDIC_SOURCE_DIR) / "fuzz" / "frames";
  size_t inputs = 0;
  for (const char *kind : {"corpus", "regressions"}) {
    for (const auto &entry : fs::directory_iterator(frames / kind / "frame_decode")) {
      std::ifstream in(entry.path(), std::ios::binary);
      const std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
      EXPECT_TRUE(fuzzframes::DecodeFrames(bytes.data(), bytes.size())) << entry.path();
      ++inputs;
    }
  }
  EXPECT_GE(inputs, 14u) << "the seeds and the two regressions";
}

} // namespace
