// WAVE files into groups and groups into WAVE files: the variants a reader meets, the checks
// a writer makes before it touches a file, the bytes it writes.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <vtdic/waveform.h>

#include "waveform_fixtures.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Appends the low 16 bits of value with the low byte first, the order WAVE fields use. 8000 is
// 0x1F40 and goes out as 0x40, 0x1F; the casts drop whatever lies above bit 15.
void Put16(Bytes &out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}
// Sends the low half first, so the four bytes together are little-endian as well.
void Put32(Bytes &out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}
// Copies exactly four characters of id, so a shorter string must not be passed. The length field
// counts the body alone: a body of three bytes says 3 but takes 8 + 3 + 1 = 12 bytes, the pad
// putting the next chunk on an even offset.
void PutChunk(Bytes &out, const char *id, const Bytes &body, bool pad = true) {
  out.insert(out.end(), id, id + 4);
  Put32(out, static_cast<uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  if (pad && body.size() % 2)
    out.push_back(0);
}
// Derives byte rate and block align from the other fields: 11025 Hz, 2 channels and 8 bits give
// 22050 and 2. The arguments are not checked, so the refusal cases can ask for 0 channels or 12
// bits.
Bytes Format(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, size_t size = 16) {
  Bytes body;
  Put16(body, tag);
  Put16(body, channels);
  Put32(body, rate);
  Put32(body, rate * channels * bits / 8);
  Put16(body, static_cast<uint16_t>(channels * bits / 8));
  Put16(body, bits);
  // Cuts or extends the 16 bytes written so far: 14 loses the bits per sample, while 18 and 40 add
  // zeroed extension bytes.
  body.resize(size, 0);
  return body;
}
// A RIFF WAVE file of the chunks given.
Bytes Riff(const std::vector<std::pair<const char *, Bytes>> &chunks, const char *form = "WAVE") {
  Bytes inner(form, form + 4);
  for (const auto &[id, body] : chunks)
    PutChunk(inner, id, body);
  Bytes file;
  // The RIFF length counts the form type and the chunks with their pads. inner already has an even
  // size because PutChunk pads odd bodies, so no pad is asked for here.
  PutChunk(file, "RIFF", inner, false);
  return file;
}
// The cast to unsigned keeps the two's complement bits: -32768 becomes the bytes 0x00, 0x80.
Bytes Words(std::initializer_list<int16_t> values) {
  Bytes out;
  for (int16_t value : values)
    Put16(out, static_cast<uint16_t>(value));
  return out;
}

// One input file and what loading it must give. interpretation and channels are compared only when
// result is VTDIC_OK; channels holds one list of samples per channel, already separated from the
// interleaved data.
struct WaveCase {
  const char *name;
  Bytes file;
  uint16_t result;
  uint16_t interpretation;
  std::vector<std::vector<int32_t>> channels;
};

// Four bytes need no pad as a mono or stereo body. Read as stereo they split into {0, 128} and
// {127, 255}, which would show swapped channels.
const Bytes kPcm8 = {0, 127, 128, 255};

std::vector<WaveCase> Cases() {
  Bytes oddData = Riff({{"fmt ", Format(1, 1, 8000, 8)}, {"data", {1, 2, 3}}});
  Bytes oddDataNoPad = oddData;
  oddDataNoPad.pop_back();
  // The RIFF size is 4 + 24 + 12 = 40, so taking one from its lowest byte gives 39 without a
  // borrow.
  oddDataNoPad[4] -= 1; // the RIFF size without the missing pad
  Bytes dataPastEnd = Riff({{"fmt ", Format(1, 1, 8000, 8)}, {"data", kPcm8}});
  // The data chunk still announces four bytes but only three are left, and the RIFF size is not
  // adjusted either.
  dataPastEnd.resize(dataPastEnd.size() - 1);
  // Five bytes, so a pad follows the chunk; a reader that forgets it looks for the format chunk
  // one byte too early.
  Bytes list = {'I', 'N', 'F', 'O', 'x'};
  // 16-bit samples are expected as unsigned bytes: the high byte plus 128, so -32768 gives 0, -1
  // gives 127, 0 and 255 give 128, and 256 gives 129. A trailing part of a frame is dropped: five
  // bytes of 16-bit stereo hold one frame of four. The refusals use two codes: a format tag or
  // channel count that is not supported gives VTDIC_ERR_NOT_DICOM, while a broken file, zero
  // channels or a bit depth wrong for its tag gives VTDIC_ERR_READ.
  return {
      {"pcm8_mono_fmt16",
       Riff({{"fmt ", Format(1, 1, 8000, 8)}, {"data", kPcm8}}),
       VTDIC_OK,
       VTDIC_WAVEFORM_UB,
       {{0, 127, 128, 255}}},
      {"pcm8_stereo_fmt18",
       Riff({{"fmt ", Format(1, 2, 11025, 8, 18)}, {"data", kPcm8}}),
       VTDIC_OK,
       VTDIC_WAVEFORM_UB,
       {{0, 128}, {127, 255}}},
      {"pcm16_mono_high_bytes",
       Riff({{"fmt ", Format(1, 1, 8000, 16)}, {"data", Words({-32768, 32767, 0, -1, 256})}}),
       VTDIC_OK,
       VTDIC_WAVEFORM_UB,
       {{0, 255, 128, 127, 129}}},
      {"pcm16_stereo",
       Riff({{"fmt ", Format(1, 2, 8000, 16)}, {"data", Words({-32768, 32767, 0, 255})}}),
       VTDIC_OK,
       VTDIC_WAVEFORM_UB,
       {{0, 128}, {255, 128}}},
      {"pcm16_stereo_partial_frame_dropped",
       Riff({{"fmt ", Format(1, 2, 8000, 16)}, {"data", {0, 0x80, 0, 0x80, 7}}}),
       VTDIC_OK,
       VTDIC_WAVEFORM_UB,
       {{0}, {0}}},
      {"alaw_with_fact_chunk",
       Riff({{"fmt ", Format(6, 1, 8000, 8, 18)}, {"fact", {4, 0, 0, 0}}, {"data", kPcm8}}),
       VTDIC_OK,
       VTDIC_WAVEFORM_AB,
       {{0, 127, 128, 255}}},
      {"mulaw_after_odd_list_chunk",
       Riff({{"LIST", list}, {"fmt ", Format(7, 2, 8000, 8, 18)}, {"data", kPcm8}}),
       VTDIC_OK,
       VTDIC_WAVEFORM_MB,
       {{0, 128}, {127, 255}}},
      {"data_before_format",
       Riff({{"data", kPcm8}, {"fmt ", Format(1, 1, 8000, 8)}}),
       VTDIC_OK,
       VTDIC_WAVEFORM_UB,
       {{0, 127, 128, 255}}},
      {"odd_data_padded", oddData, VTDIC_OK, VTDIC_WAVEFORM_UB, {{1, 2, 3}}},
      {"odd_data_pad_missing_at_end", oddDataNoPad, VTDIC_OK, VTDIC_WAVEFORM_UB, {{1, 2, 3}}},
      {"empty_data",
       Riff({{"fmt ", Format(1, 1, 8000, 8)}, {"data", {}}}),
       VTDIC_OK,
       VTDIC_WAVEFORM_UB,
       {{}}},
      {"not_riff",
       Bytes{'R', 'I', 'F', 'X', 4, 0, 0, 0, 'W', 'A', 'V', 'E'},
       VTDIC_ERR_READ,
       0,
       {}},
      {"not_wave",
       Riff({{"fmt ", Format(1, 1, 8000, 8)}, {"data", kPcm8}}, "AVI "),
       VTDIC_ERR_READ,
       0,
       {}},
      {"too_short", Bytes{'R', 'I', 'F', 'F'}, VTDIC_ERR_READ, 0, {}},
      {"no_format", Riff({{"data", kPcm8}}), VTDIC_ERR_READ, 0, {}},
      {"no_data", Riff({{"fmt ", Format(1, 1, 8000, 8)}}), VTDIC_ERR_READ, 0, {}},
      {"format_of_14_bytes",
       Riff({{"fmt ", Format(1, 1, 8000, 8, 14)}, {"data", kPcm8}}),
       VTDIC_ERR_READ,
       0,
       {}},
      {"data_past_the_end", dataPastEnd, VTDIC_ERR_READ, 0, {}},
      {"no_channels",
       Riff({{"fmt ", Format(1, 0, 8000, 8)}, {"data", kPcm8}}),
       VTDIC_ERR_READ,
       0,
       {}},
      {"three_channels",
       Riff({{"fmt ", Format(1, 3, 8000, 8)}, {"data", kPcm8}}),
       VTDIC_ERR_NOT_DICOM,
       0,
       {}},
      {"extensible",
       Riff({{"fmt ", Format(0xFFFE, 2, 8000, 16, 40)}, {"data", kPcm8}}),
       VTDIC_ERR_NOT_DICOM,
       0,
       {}},
      {"float",
       Riff({{"fmt ", Format(3, 1, 8000, 32)}, {"data", kPcm8}}),
       VTDIC_ERR_NOT_DICOM,
       0,
       {}},
      {"pcm_12_bits",
       Riff({{"fmt ", Format(1, 1, 8000, 12)}, {"data", kPcm8}}),
       VTDIC_ERR_READ,
       0,
       {}},
      {"pcm_24_bits",
       Riff({{"fmt ", Format(1, 1, 8000, 24)}, {"data", kPcm8}}),
       VTDIC_ERR_READ,
       0,
       {}},
      {"alaw_16_bits",
       Riff({{"fmt ", Format(6, 1, 8000, 16)}, {"data", kPcm8}}),
       VTDIC_ERR_READ,
       0,
       {}},
  };
}

// The same name gives the same path on each call, so tests that may run at the same time need
// different names.
std::string TempPath(const std::string &name) {
  return (fs::temp_directory_path() / ("wave-" + name)).string();
}

// The stream is a temporary, closed and flushed at the end of the statement, so the bytes are on
// file before the caller opens it. Binary mode keeps newline bytes from being translated.
void WriteFile(const std::string &path, const Bytes &bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char *>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives an empty vector, which the callers' comparisons then report.
Bytes ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class LoadAudio : public testing::TestWithParam<WaveCase> {};

TEST_P(LoadAudio, ReadsTheVariantOrRefusesIt) {
  const WaveCase &c = GetParam();
  const std::string path = TempPath(std::string(c.name) + ".wav");
  WriteFile(path, c.file);
  VDicomWaveformGroup group;
  waveform_test::Fill(group, VTDIC_WAVEFORM_SS, 3, 2); // replaced in any case
  const uint16_t result = group.LoadAudio(path.c_str(), 0);
  // Removed before the assertions, which may leave the test early.
  fs::remove(path);
  ASSERT_EQ(result, c.result);
  if (result != VTDIC_OK) {
    // The three channels filled in above must be gone after a refusal too, not only after a
    // successful load.
    EXPECT_EQ(group.GetNumberOfChannels(), 0u);
    return;
  }
  EXPECT_EQ(group.GetSampleInterpretation(), c.interpretation);
  // Stops here on a mismatch, since the loop uses the expected count to fetch channels.
  ASSERT_EQ(group.GetNumberOfChannels(), c.channels.size());
  for (size_t ch = 0; ch < c.channels.size(); ++ch) {
    // For empty_data the count must come back as 0; the range is then empty and equals the one
    // empty channel of that case.
    uint32_t count = 0;
    const int32_t *samples = group.GetChannel(static_cast<uint32_t>(ch))->GetChannelSamples(&count);
    EXPECT_EQ(std::vector<int32_t>(samples, samples + count), c.channels[ch]) << "channel " << ch;
  }
  EXPECT_GT(group.GetSamplingFrequency(), 0.0);
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Variants, LoadAudio, testing::ValuesIn(Cases()),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(LoadAudioFiles, MissingAndNullNames) {
  VDicomWaveformGroup group;
  EXPECT_EQ(group.LoadAudio(TempPath("not-there.wav").c_str(), 0), VTDIC_ERR_OPEN);
  EXPECT_EQ(group.LoadAudio(nullptr, 0), VTDIC_ERR_ARGUMENT);
}

struct SaveCase {
  const char *name;
  uint16_t interpretation;
  uint32_t channels, samples;
  uint16_t formatTag;
};

// The odd mono case has 3 data bytes and needs a pad; the stereo case with 3 frames has 6 and
// needs none. All sizes stay far below 256, which lets the test check the data length by its
// lowest byte.
const SaveCase kSaves[] = {
    {"UB_mono_odd_padded", VTDIC_WAVEFORM_UB, 1, 3, 1},
    {"UB_stereo", VTDIC_WAVEFORM_UB, 2, 4, 1},
    {"MB_mono", VTDIC_WAVEFORM_MB, 1, 2, 7},
    {"AB_stereo_odd_frames", VTDIC_WAVEFORM_AB, 2, 3, 6},
    {"no_samples_empty_data", VTDIC_WAVEFORM_UB, 1, 0, 1},
};

class SaveAudio : public testing::TestWithParam<SaveCase> {};

TEST_P(SaveAudio, WritesTheSamplesAndLoadsBack) {
  const SaveCase &c = GetParam();
  VDicomWaveformGroup group;
  // Sample k of channel ch is 100 + 10 * ch + k, so each byte tells which channel and frame it
  // came from.
  waveform_test::Fill(group, c.interpretation, c.channels, c.samples, 100);
  group.SetSamplingFrequency(8000.75); // truncated
  const std::string path = TempPath(std::string(c.name) + ".wav");
  ASSERT_EQ(group.SaveAudio(path.c_str(), 0), VTDIC_OK);
  const Bytes file = ReadFile(path);
  const size_t data = size_t{c.channels} * c.samples;
  // The file holds whole frames in turn: UB_stereo starts 100, 110, 101, 111.
  Bytes expected;
  for (uint32_t k = 0; k < c.samples; ++k)
    for (uint32_t ch = 0; ch < c.channels; ++ch)
      expected.push_back(static_cast<uint8_t>(100 + 10 * ch + k));
  if (data % 2)
    expected.push_back(0);
  // The 46 bytes are 12 for the RIFF header and form type, 8 + 18 for the format chunk and 8 for
  // the data chunk header. The fixed offsets below rely on this size, so a mismatch ends the test.
  ASSERT_EQ(file.size(), 46 + expected.size());
  // The RIFF length leaves out its own 8-byte header but includes the pad: for UB_mono_odd_padded,
  // 50 bytes in the file and 42 in the field.
  EXPECT_EQ(file[4] | file[5] << 8 | file[6] << 16 | file[7] << 24, file.size() - 8);
  EXPECT_EQ(file[16], 18); // format chunk length
  EXPECT_EQ(file[20], c.formatTag);
  EXPECT_EQ(file[22], c.channels);
  EXPECT_EQ(file[24] | file[25] << 8, 8000); // samples per second
  // Bytes per second equal the truncated rate times the channels, as each sample takes one byte;
  // 16000 still fits the two bytes compared.
  EXPECT_EQ(file[28] | file[29] << 8, 8000 * c.channels);
  EXPECT_EQ(file[32], c.channels); // block align
  EXPECT_EQ(file[34], 8);          // bits per sample
  EXPECT_EQ(file[42], data);       // data chunk length, without the pad
  EXPECT_EQ(Bytes(file.begin() + 46, file.end()), expected);

  VDicomWaveformGroup back;
  ASSERT_EQ(back.LoadAudio(path.c_str(), 0), VTDIC_OK);
  fs::remove(path);
  ASSERT_EQ(back.GetNumberOfChannels(), c.channels);
  EXPECT_EQ(back.GetNumberOfSamplesPerChannel(), c.samples);
  EXPECT_EQ(back.GetSampleInterpretation(), c.interpretation);
  // Without samples the loop is skipped: samples - 1 would wrap round and there would be no array
  // to index.
  for (uint32_t ch = 0; ch < c.channels && c.samples; ++ch)
    EXPECT_EQ(back.GetChannel(ch)->GetChannelSamples(nullptr)[c.samples - 1],
              group.GetChannel(ch)->GetChannelSamples(nullptr)[c.samples - 1]);
}

INSTANTIATE_TEST_SUITE_P(Groups, SaveAudio, testing::ValuesIn(kSaves),
                         [](const auto &info) { return std::string(info.param.name); });

struct RefusalCase {
  const char *name;
  uint16_t interpretation;
  uint32_t channels;
  double frequency;
};

// The last two rows lie on the edges of the 32-bit header fields. 4294967296 is one more than the
// rate field holds; 4294967295 fits there, but two channels double the byte rate to 8589934590. A
// frequency of 0.5 would truncate to a rate of 0.
const RefusalCase kRefusals[] = {
    {"SS", VTDIC_WAVEFORM_SS, 1, 8000},
    {"US", VTDIC_WAVEFORM_US, 1, 8000},
    {"SB", VTDIC_WAVEFORM_SB, 1, 8000},
    {"no_channels", VTDIC_WAVEFORM_UB, 0, 8000},
    {"three_channels", VTDIC_WAVEFORM_UB, 3, 8000},
    {"zero_frequency", VTDIC_WAVEFORM_UB, 1, 0},
    {"below_one_hertz", VTDIC_WAVEFORM_UB, 1, 0.5},
    {"negative_frequency", VTDIC_WAVEFORM_UB, 1, -8000},
    {"frequency_past_32_bits", VTDIC_WAVEFORM_UB, 1, 4294967296.0},
    {"byte_rate_past_32_bits", VTDIC_WAVEFORM_UB, 2, 4294967295.0},
};

class SaveAudioRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(SaveAudioRefusal, LeavesAnExistingFileAsItWas) {
  const RefusalCase &c = GetParam();
  VDicomWaveformGroup group;
  waveform_test::Fill(group, c.interpretation, c.channels, 2);
  group.SetSamplingFrequency(c.frequency);
  const std::string path = TempPath(std::string("refused-") + c.name);
  // Opening a file for writing would empty it, so these four bytes survive only if the refusal
  // comes first.
  const Bytes before = {'k', 'e', 'e', 'p'};
  WriteFile(path, before);
  EXPECT_EQ(group.SaveAudio(path.c_str(), 0), VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(ReadFile(path), before);
  fs::remove(path);
}

INSTANTIATE_TEST_SUITE_P(Groups, SaveAudioRefusal, testing::ValuesIn(kRefusals),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(SaveAudioFiles, NullNameAndMissingFolder) {
  VDicomWaveformGroup group;
  waveform_test::Fill(group, VTDIC_WAVEFORM_UB, 1, 2);
  // A zero frequency is refused with VTDIC_ERR_ARGUMENT as well, so a valid one is needed for the
  // null name to be what the next check proves.
  group.SetSamplingFrequency(8000);
  EXPECT_EQ(group.SaveAudio(nullptr, 0), VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(group.SaveAudio(TempPath("no-such-folder/out.wav").c_str(), 0), VTDIC_ERR_OPEN);
}

} // namespace
