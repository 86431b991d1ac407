/*
 * Runs the C waveform round trip with an audio file in the temporary directory, then removes that
 * file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

extern "C" int vtdic_c99_waveform(const char *audioPath);

TEST(FlatWaveform, GroupFromCStoredReadAndSavedAsAudio) {
  const std::string path = (std::filesystem::temp_directory_path() / "wave-flat-c99.wav").string();
  EXPECT_EQ(vtdic_c99_waveform(path.c_str()), 0);
  std::filesystem::remove(path);
}
