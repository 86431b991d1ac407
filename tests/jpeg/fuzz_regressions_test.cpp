// Inputs that once made a decoder misbehave, kept under fuzz/jpeg/regressions/<harness>/: each is
// decoded as the harnesses decode it, into rows of exactly the size needed (AddressSanitizer
// catches writes past them), and must fail cleanly.
#include <gtest/gtest.h>

#include <vtmodules/jpeg.h>

#include <filesystem>

#include "fuzz_decode.h"
#include "jpeg_test_support.h"

namespace jpegtest {
namespace {

namespace fs = std::filesystem;

TEST(FuzzRegressions, EveryKeptInputFailsCleanly) {
  const fs::path folder = fs::path(VTDIC_SOURCE_DIR) / "fuzz" / "jpeg" / "regressions";
  std::vector<fs::path> inputs;
  for (const auto &entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) {
      inputs.push_back(entry.path());
    }
  }
  ASSERT_FALSE(inputs.empty());
  for (const fs::path &input : inputs) {
    std::vector<uint8_t> stream = readFile(input);
    std::optional<int32_t> result = fuzzjpeg::decodeInput(
        stream.data(), stream.size(), [](const vtjpeg::FrameHeader &) { return true; });
    ASSERT_TRUE(result.has_value()) << input;
    EXPECT_LT(*result, 0) << input;
  }
}

} // namespace
} // namespace jpegtest
