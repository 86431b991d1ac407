// Values as segments of the input file and of the scratch storage: reading, overwriting,
// inserting, deleting, the fill rule and byte order.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "dataset/tree/codes.h"
#include "dataset/tree/internals.h"
#include "dataset_test_util.h"

using namespace vtdic;
using testutil::SegmentLengths;
using testutil::SetValue;
using testutil::ValueOf;
using I = VDicomDSInternals;

namespace {

constexpr uint32_t kTagLO = VTDIC_TAG(0x0008, 0x0080);

std::string ReadWholeFile(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A small input file whose bytes the test lays out itself, opened read-only.
class InputFile {
public:
  explicit InputFile(const std::string &bytes) {
    m_path = std::filesystem::temp_directory_path() /
             ("vtdic_input_" + std::to_string(::getpid()) + "_" + std::to_string(++s_count));
    std::ofstream(m_path, std::ios::binary) << bytes;
    m_file.Open(m_path.c_str(), kFileRead | kFileOwned);
  }
  ~InputFile() {
    m_file.Close(1);
    std::filesystem::remove(m_path);
  }
  VDicomFile *File() { return &m_file; }
  std::string OnDisk() const { return ReadWholeFile(m_path); }

private:
  static inline int s_count = 0;
  std::filesystem::path m_path;
  VDicomFile m_file;
};

// Each test runs with scratch storage in memory and, with a spill size of 0, in a temporary file
// from the first byte on.
class ValueStorage : public ::testing::TestWithParam<bool> {
protected:
  void SetUp() override {
    if (GetParam())
      I::SetScratchSpillSize(ds, 0);
  }
  void TearDown() override {
    if (ds.GetFirstElement(nullptr, 1, 1)) {
      EXPECT_EQ(I::ScratchInFile(ds), GetParam());
    }
  }
  _DICOMELEMENT *Insert(uint32_t tag, uint16_t vr) {
    return ds.InsertElement(nullptr, 0, tag, vr, 0, 0);
  }
  bool Set(_DICOMELEMENT *element, const std::string &bytes, uint32_t offset) {
    return I::SetFileBinaryValue(ds, element, bytes.data(), offset,
                                 static_cast<uint32_t>(bytes.size())) != 0;
  }
  bool InsertAt(_DICOMELEMENT *element, const std::string &bytes, uint32_t offset) {
    return I::InsertFileBinaryValue(ds, element, bytes.data(), offset,
                                    static_cast<uint32_t>(bytes.size())) != 0;
  }
  bool Delete(_DICOMELEMENT *element, uint32_t offset, uint32_t length) {
    return I::DeleteFileBinaryValue(ds, element, offset, length) != 0;
  }

  VDicomDS ds;
};

TEST_P(ValueStorage, NewElementIsEmptyUntilWritten) {
  _DICOMELEMENT *element = Insert(kTagLO, kVrLO);
  char byte;
  EXPECT_EQ(ds.GetBinaryValue(element, &byte, 1), 0u);
  EXPECT_EQ(element->length, 0u);
  ASSERT_TRUE(Set(element, "ABCD", 0));
  ASSERT_EQ(element->segmentCount, 1u);
  EXPECT_EQ(element->segmentFiles[0], I::ScratchFile(ds));
  EXPECT_EQ(ValueOf(ds, element), "ABCD");
}

TEST_P(ValueStorage, FillByteByRepresentation) {
  struct Case {
    uint16_t vr;
    char fill;
  };
  const Case cases[] = {{kVrCS, ' '},  {kVrLO, ' '},  {kVrDA, ' '},
                        {kVrUI, '\0'}, {kVrOB, '\0'}, {kVrOW, '\0'},
                        {kVrUN, '\0'}, {kVrSS, '\0'}, {VTDIC_VR_CODE('X', 'X'), '\0'}};
  uint16_t element = 0x0010;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.vr);
    _DICOMELEMENT *set = Insert(VTDIC_TAG(0x0029, element++), c.vr);
    ASSERT_TRUE(SetValue(ds, set, "abc"));
    EXPECT_EQ(ValueOf(ds, set), std::string("abc") + c.fill);
    _DICOMELEMENT *raw = Insert(VTDIC_TAG(0x0029, element++), c.vr);
    ASSERT_EQ(ds.InsertBinaryValue(raw, "abc", 0, 3), 1u); // no fill rule
    EXPECT_EQ(ValueOf(ds, raw), "abc");
  }
}

TEST_P(ValueStorage, FillBytesDoNotPileUp) {
  _DICOMELEMENT *frames = Insert(VTDIC_TAG(0x0029, 0x0010), kVrOB);
  // Frames of an odd size inserted one after the other, each at frames x size.
  for (uint32_t frame = 0; frame < 3; ++frame)
    ASSERT_TRUE(InsertAt(frames, std::string(3, static_cast<char>('a' + frame)), frame * 3));
  EXPECT_EQ(ValueOf(ds, frames), std::string("aaabbbccc\0", 10));
  // Deleting a frame makes the length even: no fill byte.
  ASSERT_TRUE(Delete(frames, 3, 3));
  EXPECT_EQ(ValueOf(ds, frames), "aaaccc");

  _DICOMELEMENT *text = Insert(kTagLO, kVrLO);
  ASSERT_TRUE(SetValue(ds, text, "abc"));
  ASSERT_TRUE(InsertAt(text, "X", 1)); // before the fill byte: it goes
  EXPECT_EQ(ValueOf(ds, text), "aXbc");
  ASSERT_TRUE(Set(text, "de", 4)); // appending after the value
  ASSERT_TRUE(Set(text, "f", 6));
  EXPECT_EQ(ValueOf(ds, text), "aXbcdef ");
  ASSERT_TRUE(Set(text, "gh", 7)); // writing over the fill byte replaces it
  EXPECT_EQ(ValueOf(ds, text), "aXbcdefgh ");
  ASSERT_TRUE(Delete(text, 9, 1)); // the fill byte is not a value byte to delete
  EXPECT_EQ(ValueOf(ds, text), "aXbcdefgh ");
}

TEST_P(ValueStorage, InsertionSplitsSegments) {
  _DICOMELEMENT *element = Insert(kTagLO, kVrLO);
  ASSERT_TRUE(SetValue(ds, element, "ABCD"));
  ASSERT_TRUE(InsertAt(element, "xy", 1));
  EXPECT_EQ(SegmentLengths(element), (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(ValueOf(ds, element), "AxyBCD");
  ASSERT_TRUE(InsertAt(element, "zz", 100)); // past the end: appended
  ASSERT_TRUE(InsertAt(element, "__", 0));
  EXPECT_EQ(ValueOf(ds, element), "__AxyBCDzz");
  EXPECT_EQ(ds.InsertBinaryValue(element, nullptr, 2, 2), 1u); // null data: zero bytes
  EXPECT_EQ(ValueOf(ds, element), std::string("__\0\0AxyBCDzz", 12));
  EXPECT_EQ(SegmentLengths(element), (std::vector<uint32_t>{4, 1, 2, 3, 2}));
  uint32_t position = 6; // the 'y'
  EXPECT_EQ(I::GetFileBinaryIndex(ds, element, &position), 2u);
  EXPECT_EQ(position, 1u);
  position = 1000; // clamped to the last byte
  EXPECT_EQ(I::GetFileBinaryIndex(ds, element, &position), element->segmentCount - 1);
  EXPECT_EQ(position, element->segmentLengths[element->segmentCount - 1] - 1);
}

// A value of many segments (each piece appended after a write elsewhere, so none continues the
// last) reads the same however its positions are visited: front to back, back to front, at
// random, and again after a change in its middle.
TEST_P(ValueStorage, ManySegmentsReadFromAnyOrder) {
  _DICOMELEMENT *element = Insert(VTDIC_TAG(0x0009, 0x1010), kVrOB);
  _DICOMELEMENT *other = Insert(VTDIC_TAG(0x0009, 0x1011), kVrOB);
  std::string expected;
  for (int piece = 0; piece < 300; ++piece) {
    const std::string bytes(1 + piece % 5, static_cast<char>('a' + piece % 26));
    ASSERT_TRUE(InsertAt(element, bytes, element->length));
    ASSERT_TRUE(Set(other, std::string(2, 'o'), 0));
    expected += bytes;
  }
  ASSERT_GT(element->segmentCount, 100u);
  const auto byteAt = [&](uint32_t at) {
    char c = 0;
    EXPECT_EQ(ds.GetBinaryValue(element, &c, at, 1), 1u);
    return c;
  };
  const auto n = static_cast<uint32_t>(expected.size());
  for (uint32_t at = 0; at < n; ++at)
    ASSERT_EQ(byteAt(at), expected[at]) << "forward " << at;
  for (uint32_t at = n; at-- > 0;)
    ASSERT_EQ(byteAt(at), expected[at]) << "backward " << at;
  for (uint32_t i = 0, at = 7; i < 2000; ++i, at = (at * 31 + 17) % n)
    ASSERT_EQ(byteAt(at), expected[at]) << "random " << at;
  // A change in the middle moves what follows: positions looked up before it count no more.
  ASSERT_EQ(byteAt(n / 2 + 3), expected[n / 2 + 3]);
  ASSERT_TRUE(InsertAt(element, "XYZ", n / 2));
  expected.insert(n / 2, "XYZ");
  EXPECT_EQ(ValueOf(ds, element).substr(0, expected.size()), expected); // then a fill byte
  for (uint32_t at = n / 2; at < n / 2 + 10; ++at)
    ASSERT_EQ(byteAt(at), expected[at]) << "after the change " << at;
}

TEST_P(ValueStorage, DeletionAndCutting) {
  _DICOMELEMENT *element = Insert(kTagLO, kVrLO);
  ASSERT_TRUE(SetValue(ds, element, "abcdef"));
  ASSERT_TRUE(Delete(element, 1, 2));
  EXPECT_EQ(ValueOf(ds, element), "adef");
  ASSERT_TRUE(Delete(element, 1, 1));
  EXPECT_EQ(ValueOf(ds, element), "aef ");
  ASSERT_TRUE(Delete(element, 10, 1)); // past the end: nothing to do
  EXPECT_EQ(ValueOf(ds, element), "aef ");
  ASSERT_TRUE(SetValue(ds, element, "abcdef"));
  ASSERT_TRUE(InsertAt(element, "XY", 3));
  ASSERT_TRUE(Delete(element, 2, 4)); // across three segments
  EXPECT_EQ(ValueOf(ds, element), "abef");
  const char cut[] = "??";
  ASSERT_EQ(I::SetFileBinaryValue(ds, element, cut, 2, 0), 1u); // length 0 cuts at the offset
  EXPECT_EQ(ValueOf(ds, element), "ab");
  ASSERT_TRUE(Delete(element, 0, VTDIC_UNDEFINED_LENGTH));
  EXPECT_EQ(element->length, 0u);
  EXPECT_EQ(element->segmentCount, 0u);
}

TEST_P(ValueStorage, OverwriteInPlaceAndPastTheEnd) {
  _DICOMELEMENT *element = Insert(VTDIC_TAG(0x0029, 0x0010), kVrOB);
  ASSERT_TRUE(SetValue(ds, element, "abcdef"));
  const VDicomFile *scratch = I::ScratchFile(ds);
  const uint32_t used = scratch->GetSize();
  ASSERT_TRUE(Set(element, "XY", 2));
  EXPECT_EQ(ValueOf(ds, element), "abXYef");
  EXPECT_EQ(scratch->GetSize(), used);  // written where the bytes were
  ASSERT_TRUE(Set(element, "ZZZZ", 4)); // partly in place, partly appended
  EXPECT_EQ(ValueOf(ds, element), "abXYZZZZ");
  ASSERT_TRUE(Set(element, "Q", 10)); // a gap past the end reads as zero bytes
  EXPECT_EQ(ValueOf(ds, element), std::string("abXYZZZZ\0\0Q\0", 12));
}

TEST_P(ValueStorage, ArgumentsAreChecked) {
  _DICOMELEMENT *element = Insert(kTagLO, kVrLO);
  _DICOMELEMENT *sequence = ds.InsertElement(nullptr, 0, VTDIC_TAG(0x0008, 0x1140), 0, 0, 0);
  char buffer[4];
  EXPECT_EQ(I::SetFileBinaryValue(ds, nullptr, "ab", 0, 2), 0u);
  EXPECT_EQ(I::SetFileBinaryValue(ds, element, nullptr, 0, 2), 0u);
  EXPECT_EQ(I::SetFileBinaryValue(ds, element, "ab", 0, VTDIC_UNDEFINED_LENGTH), 0u);
  EXPECT_EQ(I::SetFileBinaryValue(ds, sequence, "ab", 0, 2), 0u);
  EXPECT_EQ(I::InsertFileBinaryValue(ds, sequence, "ab", 0, 2), 0u);
  EXPECT_EQ(I::DeleteFileBinaryValue(ds, sequence, 0, 2), 0u);
  EXPECT_EQ(ds.SetBinaryValue(sequence, "ab", 2), 0u);
  EXPECT_EQ(ds.SetBinaryValue(element, nullptr, 2), 0u);
  ASSERT_TRUE(SetValue(ds, element, "abcd"));
  EXPECT_EQ(ds.GetBinaryValue(element, buffer, 4, 1), 0u); // offset at the end
  EXPECT_EQ(ds.GetBinaryValue(element, nullptr, 0, 1), 0u);
  EXPECT_EQ(ds.GetBinaryValue(element, buffer, 0, VTDIC_UNDEFINED_LENGTH), 0u);
  EXPECT_EQ(ds.GetBinaryValue(element, buffer, 0, 0), 1u);
  EXPECT_EQ(ds.GetBinaryValue(element, buffer, 2, 100), 1u); // clipped to the value
  EXPECT_EQ(std::string(buffer, 2), "cd");
  EXPECT_EQ(ds.SetBinaryValue(element, nullptr, 0), 1u); // empties the value
  EXPECT_EQ(element->length, 0u);
  EXPECT_EQ(ValueOf(ds, element), "");
}

TEST_P(ValueStorage, ValueInTheInputIsNeverWritten) {
  const std::string bytes = "HEADERabcdefTRAILER";
  InputFile input(bytes);
  _DICOMELEMENT *element = Insert(VTDIC_TAG(0x0029, 0x0010), kVrOB);
  ASSERT_EQ(I::AttachFileSegment(ds, element, input.File(), 6, 6), 1u);
  EXPECT_EQ(element->length, 6u);
  EXPECT_EQ(ValueOf(ds, element), "abcdef");

  ASSERT_TRUE(Set(element, "X", 2)); // odd length, overwritten in the middle
  EXPECT_EQ(ValueOf(ds, element), "abXdef");
  EXPECT_EQ(SegmentLengths(element), (std::vector<uint32_t>{2, 1, 3}));
  EXPECT_EQ(element->segmentFiles[0], input.File());
  EXPECT_EQ(element->segmentFiles[1], I::ScratchFile(ds));
  EXPECT_EQ(element->segmentFiles[2], input.File());

  ASSERT_TRUE(Set(element, "YZW", 5)); // over the last input byte and beyond
  EXPECT_EQ(ValueOf(ds, element), std::string("abXdeYZW"));
  ASSERT_TRUE(Set(element, "12", 6)); // now in scratch storage: in place
  EXPECT_EQ(ValueOf(ds, element), "abXdeY12");
  ASSERT_TRUE(Delete(element, 0, 1)); // cut from the input part
  EXPECT_EQ(ValueOf(ds, element), std::string("bXdeY12\0", 8));
  EXPECT_EQ(element->segmentFiles[0], input.File());
  ASSERT_TRUE(Delete(element, 2, 100)); // cut the tail
  EXPECT_EQ(ValueOf(ds, element), "bX");
  EXPECT_EQ(input.OnDisk(), bytes);
}

TEST_P(ValueStorage, BigEndianValuesAreStoredInTheirOrder) {
  VDicomDSInternals::SetFlags(ds, VTDIC_DS_PART10 | VTDIC_DS_BIG_ENDIAN | VTDIC_DS_EXPLICIT_VR);
  _DICOMELEMENT *element = Insert(VTDIC_TAG(0x0028, 0x0010), kVrUS);
  const uint16_t values[] = {0x0102, 0x0304, 0x0506};
  ASSERT_EQ(ds.SetBinaryValue(element, values, sizeof values), 1u);
  // The stored bytes: read the scratch storage directly.
  VDicomFile *scratch = I::ScratchFile(ds);
  uint8_t stored[6];
  ASSERT_TRUE(scratch->Seek(element->segmentOffsets[0], kSeekStart));
  ASSERT_TRUE(scratch->Read(stored, sizeof stored));
  EXPECT_EQ(std::vector<uint8_t>(stored, stored + 6),
            (std::vector<uint8_t>{0x01, 0x02, 0x03, 0x04, 0x05, 0x06}));
  uint16_t back[3];
  ASSERT_EQ(ds.GetBinaryValue(element, back, sizeof back), 1u);
  EXPECT_EQ(std::vector<uint16_t>(back, back + 3), std::vector<uint16_t>(values, values + 3));

  // Ranges that start or end inside a unit give the bytes of the native value.
  uint8_t native[6];
  std::memcpy(native, values, sizeof native);
  uint8_t part[3];
  ASSERT_EQ(ds.GetBinaryValue(element, part, 1, 3), 1u);
  EXPECT_EQ(std::vector<uint8_t>(part, part + 3), std::vector<uint8_t>(native + 1, native + 4));
  // A write over half of each of two units.
  const uint8_t patch[2] = {0xAA, 0xBB};
  ASSERT_TRUE(I::SetFileBinaryValue(ds, element, patch, 1, 2));
  ASSERT_EQ(ds.GetBinaryValue(element, back, sizeof back), 1u);
  EXPECT_EQ(back[0], 0xAA02);
  EXPECT_EQ(back[1], 0x03BB);
  EXPECT_EQ(back[2], 0x0506);
  // An inserted value in the middle keeps every unit whole.
  const uint16_t more = 0x0708;
  ASSERT_TRUE(I::InsertFileBinaryValue(ds, element, &more, 2, 2));
  uint16_t four[4];
  ASSERT_EQ(ds.GetBinaryValue(element, four, sizeof four), 1u);
  EXPECT_EQ(std::vector<uint16_t>(four, four + 4),
            (std::vector<uint16_t>{0xAA02, 0x0708, 0x03BB, 0x0506}));

  // Group 0002 stays little endian in every data set.
  _DICOMELEMENT *word = Insert(VTDIC_TAG(0x0002, 0x0100), kVrUS);
  ASSERT_EQ(ds.SetBinaryValue(word, &more, 2), 1u);
  ASSERT_TRUE(scratch->Seek(word->segmentOffsets[0], kSeekStart));
  ASSERT_TRUE(scratch->Read(stored, 2));
  EXPECT_EQ(stored[0], 0x08);
}

TEST_P(ValueStorage, CopyOutConvertsByteOrder) {
  _DICOMELEMENT *element = Insert(VTDIC_TAG(0x0028, 0x0010), kVrUS);
  std::vector<uint16_t> values(70000);
  for (size_t i = 0; i < values.size(); ++i)
    values[i] = static_cast<uint16_t>(i * 7);
  ASSERT_EQ(ds.SetBinaryValue(element, values.data(), 140000), 1u);
  VDicomFile target;
  ASSERT_TRUE(target.Open(nullptr, kFileMemory | kFileRead | kFileWrite | kFileOwned));
  ASSERT_EQ(I::CopyFileBinaryValue(ds, element, 2, 139998, kVrUS, &target, 10, 0), 1u);
  ASSERT_EQ(target.GetSize(), 10u + 139998);
  const uint8_t *bytes = target.GetMemory() + 10;
  for (size_t i = 1; i < values.size(); i += 997) {
    SCOPED_TRACE(i);
    EXPECT_EQ(bytes[(i - 1) * 2], values[i] >> 8);
    EXPECT_EQ(bytes[(i - 1) * 2 + 1], values[i] & 0xFF);
  }
  EXPECT_EQ(I::CopyFileBinaryValue(ds, element, 2, 140000, kVrUS, &target, 0, 1), 0u);
  EXPECT_EQ(I::CopyFileBinaryValue(ds, element, 0, 0, kVrUS, &target, 0, 1), 1u);
  uint16_t pair[2] = {0x0102, 0x0304};
  I::ConvertFileBinaryValue(pair, sizeof pair, kVrAT, 0);
  EXPECT_EQ(pair[0], 0x0201);
  EXPECT_EQ(pair[1], 0x0403);
  I::ConvertFileBinaryValue(pair, sizeof pair, kVrUL, 0);
  EXPECT_EQ(pair[0], 0x0304);
}

INSTANTIATE_TEST_SUITE_P(Scratch, ValueStorage, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "InFile" : "InMemory"; });

TEST(ScratchStorage, MovesIntoAFileWhenItGrows) {
  VDicomDS ds;
  I::SetScratchSpillSize(ds, 1000);
  _DICOMELEMENT *small = ds.InsertElement(nullptr, 0, kTagLO, kVrLO, 0, 0);
  ASSERT_TRUE(SetValue(ds, small, "before the move"));
  VDicomFile *scratch = I::ScratchFile(ds);
  EXPECT_FALSE(I::ScratchInFile(ds));
  _DICOMELEMENT *large = ds.InsertElement(nullptr, 0, VTDIC_TAG(0x0029, 0x0010), kVrOB, 0, 0);
  const std::string big(5000, 'x');
  ASSERT_TRUE(SetValue(ds, large, big));
  EXPECT_TRUE(I::ScratchInFile(ds));
  EXPECT_EQ(I::ScratchFile(ds), scratch); // segments keep pointing at the same object
  EXPECT_EQ(ValueOf(ds, small), "before the move ");
  EXPECT_EQ(ValueOf(ds, large), big);
  // A reset empties it and starts from memory again.
  ds.ResetDS();
  EXPECT_FALSE(I::ScratchInFile(ds));
  EXPECT_EQ(scratch->GetSize(), 0u);
}

TEST(ScratchStorage, FolderThatCannotHoldFilesFailsTheWrite) {
  VDicomDS ds("/nonexistent-folder-for-scratch");
  I::SetScratchSpillSize(ds, 0);
  _DICOMELEMENT *element = ds.InsertElement(nullptr, 0, kTagLO, kVrLO, 0, 0);
  EXPECT_FALSE(SetValue(ds, element, "abcd"));
  EXPECT_EQ(element->length, 0u);
}

int OpenDescriptors() {
  int count = 0;
  for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator("/proc/self/fd"))
    ++count;
  return count;
}

TEST(ScratchStorage, ThousandsOfDataSetsNeedNoDescriptors) {
  // A low descriptor limit makes a descriptor per data set fail loudly.
  rlimit previous;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &previous), 0);
  rlimit low = previous;
  low.rlim_cur = std::min<rlim_t>(previous.rlim_cur, 256);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  const int before = OpenDescriptors();
  {
    std::vector<std::unique_ptr<VDicomDS>> sets;
    for (int i = 0; i < 5000; ++i) {
      sets.push_back(std::make_unique<VDicomDS>());
      _DICOMELEMENT *element = sets.back()->InsertElement(nullptr, 0, kTagLO, kVrLO, 0, 0);
      ASSERT_TRUE(SetValue(*sets.back(), element, "value " + std::to_string(i))) << i;
    }
    EXPECT_EQ(OpenDescriptors(), before);
    _DICOMELEMENT *last = sets.back()->GetFirstElement(nullptr, 1, 1);
    EXPECT_EQ(ValueOf(*sets.back(), last), "value 4999");
  }
  setrlimit(RLIMIT_NOFILE, &previous);
}

} // namespace
