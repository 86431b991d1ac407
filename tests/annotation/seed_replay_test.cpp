// The fuzz harness's seeds through the harness body (which aborts when a loaded page does not
// save and load back the same, or a page edit breaks the file): every seed is a file the
// module reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <vtmodules/annotation.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

namespace fs = std::filesystem;

TEST(AnnotationSeeds, EverySeedReadsAndSurvivesTheHarness) {
  const fs::path seeds = fs::path(VTDIC_SOURCE_DIR) / "fuzz" / "annotation" / "corpus" /
                         "annotation_page";
  int replayed = 0;
  for (const auto &entry : fs::directory_iterator(seeds)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    VtAnnObject *container = nullptr;
    const bool pages = bytes.size() > 12;
    if (pages) {
      EXPECT_EQ(V_AnnLoadMemory(bytes.data(), static_cast<uint32_t>(bytes.size()), &container,
                                nullptr),
                VTANN_SUCCESS)
          << entry.path();
      V_AnnDestroy(container);
    }
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    ++replayed;
  }
  EXPECT_GE(replayed, 5);
}

} // namespace
