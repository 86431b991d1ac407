// Frames of pixel data: counting, locating, the stored bytes of each, and deleting them.
#include <gtest/gtest.h>

#include <functional>

#include "imaging/uncompressed_frame.h"
#include "imaging_test_util.h"

using namespace imagingtest;

namespace {

constexpr uint16_t kExplicitLittle = VTDIC_DS_LITTLE_ENDIAN | VTDIC_DS_EXPLICIT_VR;

// One row of the table: the items to store, and the frames the reader has to make of them. The
// offset table is given as raw bytes, so a row can hold an empty, a valid or a misplaced one.
struct EncapsulatedCase {
  const char *what;
  int32_t compression;
  std::string offsetTable;
  std::vector<std::string> fragments;
  // Null leaves the attribute out of the data set, which is a different case from a stored "1":
  // with "1" the fragments are joined whatever their markers say.
  const char *numberOfFrames; // null: absent
  uint16_t result;
  // Positions in the fragments list, in stored order. The value -1 cast to size_t stands for the
  // offset table's own bytes, for the row where the table is itself the frame.
  std::vector<std::vector<size_t>> frames; // the fragments of each frame
};

// The four lengths, 20, 10, 12 and 6, enter the offsets worked out in the tables below, so
// changing one means changing those sums. kA and kC begin with a start marker; kB and kD do not
// and so read as continuations.
const std::string kA = JpegStart(20, 'a');
const std::string kB = std::string(10, 'b');
const std::string kC = JpegStart(12, 'c');
const std::string kD = std::string(6, 'd');

// An offset counts from the first item after the table, and an item takes 8 header bytes plus its
// value. With kA and kB in front, the third item starts at 8 + 20 + 8 + 10 = 46. An offset of 7
// lies inside the first item's header, so that table is dropped and the markers decide. The rows
// pin the precedence: a usable table first, then Number of Frames, where 3 for three items makes
// kB a frame although it has no marker, then the markers.
const EncapsulatedCase kEncapsulated[] = {
    {"JPEG frames found by their start markers", 3, "", {kA, kB, kC}, nullptr, 0, {{0, 1}, {2}}},
    {"offset table names the frames", 3, LittleEndian32({0, 8 + 20 + 8 + 10}), {kA, kB, kC, kD},
     "2", 0, {{0, 1}, {2, 3}}},
    {"offset table beats the markers", 3, LittleEndian32({0}), {kA, kB, kC}, nullptr, 0,
     {{0, 1, 2}}},
    {"offset table off the item starts is ignored", 3, LittleEndian32({0, 7}), {kA, kB, kC},
     nullptr, 0, {{0, 1}, {2}}},
    {"one item per frame when the counts agree", 3, "", {kA, kB, kC}, "3", 0, {{0}, {1}, {2}}},
    {"one frame holds every fragment", 3, "", {kA, kB, kC}, "1", 0, {{0, 1, 2}}},
    {"RLE: every item a frame", 1, "", {kB, kD}, nullptr, 0, {{0}, {1}}},
    {"small JPEG 2000 frames still start frames", 7, "",
     {J2kStart(100, 'x'), std::string(30, 'y'), J2kStart(40, 'z')}, nullptr, 0, {{0, 1}, {2}}},
    {"JPEG 2000 codestream found inside the first bytes", 6, "",
     {J2kStart(600, 'x'), std::string(8, 'p') + J2kStart(50, 'q')}, nullptr, 0, {{0}, {1}}},
    {"only an empty offset table: no frame", 3, "", {}, nullptr, 0, {}},
    {"only an offset table with a value: it is the frame", 3, std::string(5000, 'v'), {}, nullptr,
     0, {{static_cast<size_t>(-1)}}},
};

class Encapsulated : public testing::TestWithParam<EncapsulatedCase> {};

// Builds the row's items, then checks the count and the joined bytes of each frame. Only the
// compression code, the table, the fragments and Number of Frames vary; the 4 x 4 layout is the
// same throughout.
TEST_P(Encapsulated, FramesAndTheirBytes) {
  const EncapsulatedCase &c = GetParam();
  VDicomDS ds;
  ds.SetTS(kExplicitLittle, c.compression);
  SetLayout(ds, 4, 4, 8, 8, 7);
  if (c.numberOfFrames)
    Set(ds, VTDIC_TAG(0x0028, 0x0008), c.numberOfFrames);
  _DICOMELEMENT *pixels = EncapsulatedPixels(ds, c.offsetTable, c.fragments);
  // An assertion that stops the test, because the loop below asks for frames by the expected
  // count.
  ASSERT_EQ(ds.GetCountImage(pixels), c.frames.size());
  for (size_t frame = 0; frame < c.frames.size(); ++frame) {
    std::string expected;
    // Fragments are joined without their item headers, so a frame of kA and kB is expected to be
    // 30 bytes long.
    for (size_t fragment : c.frames[frame])
      expected += fragment == static_cast<size_t>(-1) ? c.offsetTable : c.fragments[fragment];
    EXPECT_EQ(FrameBytes(ds, pixels, static_cast<int32_t>(frame)), expected) << "frame " << frame;
  }
  // The index just past the last frame has to fail even when no buffer is given. For the row
  // without frames this asks for frame 0.
  uint32_t size = 0;
  EXPECT_EQ(ds.GetFrameBinaryData(pixels, static_cast<int32_t>(c.frames.size()), nullptr, &size),
            VTDIC_ERR_FRAME);
}

INSTANTIATE_TEST_SUITE_P(Frames, Encapsulated, testing::ValuesIn(kEncapsulated),
                         CaseName<EncapsulatedCase>);

TEST(Frames, MalformedItemsAreRefused) {
  VDicomDS ds;
  ds.SetTS(kExplicitLittle, 3);
  SetLayout(ds, 4, 4, 8, 8, 7);
  // The first item is well formed and would be a frame by itself. The broken item after it makes
  // the whole element unreadable: frame 0 is refused and the count is 0, not 1.
  _DICOMELEMENT *pixels = EncapsulatedPixels(ds, "", {kA});
  ds.InsertElement(pixels, 1, kItem, 0, 1, VTDIC_APPEND); // an item of undefined length
  _DICOMIMAGE image{};
  EXPECT_EQ(ds.GetInfoImage(pixels, &image, 0), VTDIC_ERR_FRAME);
  EXPECT_EQ(ds.GetCountImage(pixels), 0u);
}

TEST(Frames, NativeFramesAndShortValues) {
  VDicomDS ds;
  SetLayout(ds, 16, 32, 8, 8, 7); // 512-byte frames
  std::string bytes(1000, '\0');
  // The step of 7 gives 256 different byte values before the pattern repeats, so bytes read from a
  // slightly wrong offset do not match.
  for (size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<char>(i * 7);
  _DICOMELEMENT *pixels = NativePixels(ds, bytes);
  // The 488 bytes after the first frame are less than a frame and are not counted.
  EXPECT_EQ(ds.GetCountImage(pixels), 1u) << "1000 bytes hold one 512-byte frame";
  EXPECT_EQ(FrameBytes(ds, pixels, 0), bytes.substr(0, 512));

  ds.SetBinaryValue(pixels, bytes.data(), 100);
  EXPECT_EQ(ds.GetCountImage(pixels), 1u) << "a short value still counts as one frame";
  EXPECT_EQ(FrameBytes(ds, pixels, 0), bytes.substr(0, 100) + std::string(412, '\0'))
      << "the bytes the value lacks read as zeros, nothing past it is read";

  ds.SetBinaryValue(pixels, bytes.data(), 1000);
  // 1000 + 536 = 1536 bytes, exactly three frames. The last starts at 1024, which is byte 24 of
  // the second copy, so it begins with 24 * 7 = 168 where frame 0 begins with 0 and the two cannot
  // be confused.
  std::string three = bytes + bytes.substr(0, 536);
  ds.SetBinaryValue(pixels, three.data(), static_cast<uint32_t>(three.size()));
  ASSERT_EQ(ds.GetCountImage(pixels), 3u);
  EXPECT_EQ(FrameBytes(ds, pixels, 2), three.substr(1024, 512));
}

// One-byte frames: an odd count of them ends with the value's pad byte, which is not a frame;
// an even count fills the value. Number of Frames (1 when absent) tells them apart.
TEST(Frames, PadByteAfterOneByteFramesIsNoFrame) {
  struct Case {
    const char *numberOfFrames; // null: absent
    std::string bytes;
    uint32_t frames;
  };
  // The byte strings are built with an explicit length, since a literal taken as a C string would
  // end at its zero byte and lose the pad. Three frames in four bytes leave one pad byte; four
  // frames in four bytes leave none.
  const Case cases[] = {
      {nullptr, std::string("\x05\x00", 2), 1}, {"1", std::string("\x05\x00", 2), 1},
      {"3", std::string("\x01\x02\x03\x00", 4), 3}, {"2", std::string("\x01\x02", 2), 2},
      {"4", std::string("\x01\x02\x03\x04", 4), 4},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.numberOfFrames ? c.numberOfFrames : "absent");
    VDicomDS ds;
    SetLayout(ds, 1, 1, 8, 8, 7);
    if (c.numberOfFrames)
      Set(ds, VTDIC_TAG(0x0028, 0x0008), c.numberOfFrames);
    _DICOMELEMENT *pixels = NativePixels(ds, c.bytes);
    EXPECT_EQ(ds.GetCountImage(pixels), c.frames);
    // The last frame is the one next to the pad byte. The subtraction cannot wrap, because each
    // case expects at least one frame.
    EXPECT_EQ(FrameBytes(ds, pixels, static_cast<int32_t>(c.frames - 1)),
              c.bytes.substr(c.frames - 1, 1));
  }
}

// Frames of one bit a pixel follow each other bit by bit, as rows do: with 5 x 5 pixels frame
// k starts at bit 25k, inside a byte the frame before it ends in.
struct BitFrames {
  static constexpr int kSide = 5;
  // 25 is not a multiple of 8, which is the point of the size: frames 1 and 2 start at bits 25 and
  // 50, that is bit 1 of byte 3 and bit 2 of byte 6.
  static constexpr uint64_t kBits = kSide * kSide;
  std::vector<std::vector<bool>> frames; // the pixels of each frame, row after row

  explicit BitFrames(size_t count) : frames(count, std::vector<bool>(kBits)) {
    // The formula sets columns 0 and 3 in frame 0, 1 and 4 in frame 1, and 0 and 2 in frame 2. The
    // three frames therefore differ, and a frame that is swapped or shifted by a bit shows up.
    for (size_t f = 0; f < count; ++f)
      for (uint64_t i = 0; i < kBits; ++i)
        frames[f][i] = (i * 7 + f * 3) % 5 < 2;
  }
  // The listed frames as one stream, least significant bit first, of even length.
  std::string Stream(std::initializer_list<size_t> which) const {
    // Rounds up to whole bytes: three frames are 75 bits in 10 bytes, two are 50 bits in 7.
    // Starting from zeros leaves the unused bits at the end clear, which the comparisons with
    // stored values rely on.
    std::string bytes((which.size() * kBits + 7) / 8, '\0');
    uint64_t bit = 0;
    for (size_t f : which)
      for (bool set : frames[f]) {
        if (set)
          bytes[bit / 8] = static_cast<char>(bytes[bit / 8] | 1 << (bit % 8));
        // Counts clear pixels too, and runs on from one frame to the next without rounding up to a
        // byte.
        ++bit;
      }
    // Adds a zero byte to an odd length, as for two frames, where 7 bytes become 8.
    return bytes.size() % 2 ? bytes + '\0' : bytes;
  }
  // One frame from bit 0: what the frame's stored bytes are.
  std::string Frame(size_t f) const { return Stream({f}).substr(0, (kBits + 7) / 8); }
};

TEST(Frames, OneBitFramesFollowBitByBit) {
  // Kept as the reference for the whole test: each expected value is packed anew from these pixels
  // and not taken from what the data set returned before.
  const BitFrames made(3);
  VDicomDS ds;
  SetLayout(ds, BitFrames::kSide, BitFrames::kSide, 1, 1, 0);
  Set(ds, VTDIC_TAG(0x0028, 0x0008), "3");
  _DICOMELEMENT *pixels = NativePixels(ds, made.Stream({0, 1, 2}));
  ASSERT_EQ(ds.GetCountImage(pixels), 3u);
  for (int32_t f = 0; f < 3; ++f)
    EXPECT_EQ(FrameBytes(ds, pixels, f), made.Frame(f)) << "frame " << f;

  // Deleting the middle frame moves the last one down by its 25 bits.
  ASSERT_EQ(ds.DeleteImage(pixels, 1, 1), VTDIC_OK);
  // Compares the whole value, so it also covers the length and the clear bits at the end: 50 bits
  // in 7 bytes and a pad byte.
  EXPECT_EQ(ValueOf(ds, pixels), made.Stream({0, 2}));
  ASSERT_EQ(ds.GetCountImage(pixels), 2u);
  EXPECT_EQ(FrameBytes(ds, pixels, 1), made.Frame(2));

  // Inserting it again, from its stored bytes and from rows padded to 32 bits.
  Set(ds, VTDIC_TAG(0x0028, 0x0008), "3");
  // The packed form: 25 bits in 4 bytes, with no gap between rows.
  const std::string frame = made.Frame(1);
  ASSERT_EQ(vtdic::imaging::InsertUncompressedFrame(
                ds, pixels, reinterpret_cast<const uint8_t *>(frame.data()),
                static_cast<uint32_t>(frame.size()), 1),
            1u);
  // Frame 2 has to move up by 25 bits again, which restores the value from before the deletion.
  EXPECT_EQ(ValueOf(ds, pixels), made.Stream({0, 1, 2}));
  // The same pixels with each row in 4 bytes of its own, 20 bytes in place of 4. The call has no
  // argument for the row layout, so the length tells the two forms apart.
  std::vector<uint8_t> rows(4 * BitFrames::kSide, 0);
  for (int r = 0; r < BitFrames::kSide; ++r)
    for (int c = 0; c < BitFrames::kSide; ++c)
      if (made.frames[1][r * BitFrames::kSide + c])
        rows[4 * r] = static_cast<uint8_t>(rows[4 * r] | 1 << c);
  Set(ds, VTDIC_TAG(0x0028, 0x0008), "4");
  // Position 99 is far past the three frames present, and the frame goes to the end. The result is
  // 100 bits in 13 bytes and a pad byte.
  ASSERT_EQ(vtdic::imaging::InsertUncompressedFrame(ds, pixels, rows.data(),
                                                     static_cast<uint32_t>(rows.size()), 99),
            1u);
  EXPECT_EQ(ValueOf(ds, pixels), made.Stream({0, 1, 2, 1}));
}

TEST(Frames, BinaryDataArguments) {
  VDicomDS ds;
  ds.SetTS(kExplicitLittle, 3);
  SetLayout(ds, 4, 4, 8, 8, 7);
  _DICOMELEMENT *pixels = EncapsulatedPixels(ds, "", {kA, kB});
  uint32_t size = 0;
  // A negative index and a missing size pointer are argument errors, unlike an index past the last
  // frame, which is a frame error.
  EXPECT_EQ(ds.GetFrameBinaryData(pixels, -1, nullptr, &size), VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(ds.GetFrameBinaryData(pixels, 0, nullptr, nullptr), VTDIC_ERR_ARGUMENT);
  // With no buffer the call reports the length, here 20 + 10 = 30. That is neither the 16 bytes of
  // the decoded 4 x 4 frame nor the length of a single item.
  ASSERT_EQ(ds.GetFrameBinaryData(pixels, 0, nullptr, &size), VTDIC_OK);
  EXPECT_EQ(size, kA.size() + kB.size()) << "the compressed frame's own length";
  std::string prefix(25, '\0');
  // The size goes in as the room in the buffer and comes back as the number of bytes written. 25
  // takes the whole of kA and the first 5 bytes of kB, so the copy has to stop inside the second
  // item.
  size = 25;
  ASSERT_EQ(ds.GetFrameBinaryData(pixels, 0, reinterpret_cast<uint8_t *>(prefix.data()), &size),
            VTDIC_OK);
  EXPECT_EQ(size, 25u);
  EXPECT_EQ(prefix, (kA + kB).substr(0, 25)) << "a smaller buffer takes what fits, across items";
  EXPECT_EQ(ds.GetFrameBinaryData(nullptr, 0, nullptr, &size), VTDIC_OK)
      << "no element: the first pixel data";

  VDicomDS empty;
  SetLayout(empty, 4, 4, 8, 8, 7);
  empty.SetTS(kExplicitLittle, 3);
  // One item of length zero. Without the error a caller would get success and a size of 0.
  _DICOMELEMENT *blank = EncapsulatedPixels(empty, "", {""});
  EXPECT_EQ(empty.GetFrameBinaryData(blank, 0, nullptr, &size), VTDIC_ERR_FRAME)
      << "an empty frame is no success";
}

TEST(Frames, IndexFollowsChangesOfTheItems) {
  VDicomDS ds;
  ds.SetTS(kExplicitLittle, 3);
  SetLayout(ds, 4, 4, 8, 8, 7);
  _DICOMELEMENT *pixels = EncapsulatedPixels(ds, "", {kA, kB});
  // Counting before the first edit matters: it lets an index be built, so the later counts show
  // whether the edits are noticed.
  ASSERT_EQ(ds.GetCountImage(pixels), 1u);
  _DICOMELEMENT *added = ds.InsertElement(pixels, 1, kItem, 0, 0, VTDIC_APPEND);
  // The item is appended empty and gets its start marker only here, so the change of value has to
  // be noticed as well as the new item.
  ds.SetBinaryValue(added, kC.data(), static_cast<uint32_t>(kC.size()));
  EXPECT_EQ(ds.GetCountImage(pixels), 2u);
  EXPECT_EQ(FrameBytes(ds, pixels, 1), kC);
  // A continuation that becomes a frame start by its new value.
  _DICOMELEMENT *second = ds.GetNextElement(ds.GetNextElement(ds.GetChildElement(pixels, 1), 1, 1),
                                            1, 1);
  // The two steps from the first child pass the offset table and kA's item and end at kB's. The
  // items are then kA, kC, kC, each with a start marker, hence three frames.
  ds.SetBinaryValue(second, kC.data(), static_cast<uint32_t>(kC.size()));
  EXPECT_EQ(ds.GetCountImage(pixels), 3u);
  // Leaves kA and the rewritten second item, two frames.
  ds.DeleteElement(added);
  EXPECT_EQ(ds.GetCountImage(pixels), 2u);
}

TEST(Frames, ManyFramesAreCountedOnce) {
  // 100,000 one-fragment frames: every frame is reached through the index.
  VDicomDS ds;
  // With this compression code each item is a frame, so the 4-byte fragments need no start marker.
  ds.SetTS(kExplicitLittle, 1);
  SetLayout(ds, 1, 2, 8, 8, 7);
  std::vector<std::string> fragments(100000);
  // Each fragment holds its own index, so a frame taken from the wrong position does not match.
  for (size_t i = 0; i < fragments.size(); ++i)
    fragments[i] = LittleEndian32({static_cast<uint32_t>(i)});
  _DICOMELEMENT *pixels = EncapsulatedPixels(ds, "", fragments);
  ASSERT_EQ(ds.GetCountImage(pixels), 100000u);
  // The step of 997 samples 101 frames, from 0 to 99700, which covers the length of the list
  // without comparing each frame.
  for (int32_t frame = 0; frame < 100000; frame += 997)
    ASSERT_EQ(FrameBytes(ds, pixels, frame), fragments[frame]);
}

// The frames to delete, and what is expected to be left. An empty list of remaining frames means
// that the pixel data element itself has to be gone.
struct DeletionCase {
  const char *what;
  uint32_t first;
  uint32_t count;
  std::vector<std::string> remainingFrames;
  // The table expected after the deletion. The data starts with an empty one, so offsets found
  // there were written by the deletion.
  std::string offsetTable;
};

class Deletion : public testing::TestWithParam<DeletionCase> {};

// Three frames: A+B, C+D, and C alone.
TEST_P(Deletion, RemovesEveryFragmentAndRebuildsTheTable) {
  const DeletionCase &c = GetParam();
  VDicomDS ds;
  ds.SetTS(kExplicitLittle, 3);
  SetLayout(ds, 4, 4, 8, 8, 7);
  Set(ds, VTDIC_TAG(0x0028, 0x0008), "3");
  // Five items against a Number of Frames of 3: the counts do not agree, so the start markers
  // decide where frames begin.
  _DICOMELEMENT *pixels = EncapsulatedPixels(ds, "", {kA, kB, kC, kD, kC});
  ASSERT_EQ(ds.GetCountImage(pixels), 3u);
  ASSERT_EQ(ds.DeleteImage(pixels, c.first, c.count), VTDIC_OK);
  if (c.remainingFrames.empty()) {
    EXPECT_EQ(ds.FindFirstElement(nullptr, kPixelData, 0), nullptr);
    // Leaves before the pointer to the pixel data is used again, since its element was removed
    // with the last frame.
    return;
  }
  ASSERT_EQ(ds.GetCountImage(pixels), c.remainingFrames.size());
  for (size_t frame = 0; frame < c.remainingFrames.size(); ++frame)
    EXPECT_EQ(FrameBytes(ds, pixels, static_cast<int32_t>(frame)), c.remainingFrames[frame]);
  // The first child of encapsulated pixel data is the offset table; the fragments follow it.
  _DICOMELEMENT *table = ds.GetChildElement(pixels, 1);
  std::string stored(table->length, '\0');
  if (table->length)
    ds.GetBinaryValue(table, stored.data(), table->length);
  EXPECT_EQ(stored, c.offsetTable);
  // Number of Frames has to follow the deletion too. Starting from 0 makes a value that was not
  // found fail the comparison.
  int32_t frames = 0;
  ds.FindGetValue(nullptr, VTDIC_TAG(0x0028, 0x0008), &frames, 0, 1, VTDIC_VALUE_LONG);
  EXPECT_EQ(static_cast<size_t>(frames), c.remainingFrames.size());
}

// The offsets are those of the items left. Without the first frame, kC and kD come first and the
// next frame starts at 8 + 12 + 8 + 6 = 34; without the middle one, kA and kB put it at 46.
const DeletionCase kDeletions[] = {
    {"the first frame", 0, 1, {kC + kD, kC}, LittleEndian32({0, 8 + 12 + 8 + 6})},
    {"the middle frame", 1, 1, {kA + kB, kC}, LittleEndian32({0, 8 + 20 + 8 + 10})},
    {"the last two", 1, 2, {kA + kB}, LittleEndian32({0})},
    {"a count past the end is clamped", 2, 50, {kA + kB, kC + kD},
     LittleEndian32({0, 8 + 20 + 8 + 10})},
    {"all of them", 0, 3, {}, ""},
};

INSTANTIATE_TEST_SUITE_P(Frames, Deletion, testing::ValuesIn(kDeletions),
                         CaseName<DeletionCase>);

TEST(Frames, NativeDeletion) {
  VDicomDS ds;
  SetLayout(ds, 2, 2, 8, 8, 7);
  Set(ds, VTDIC_TAG(0x0028, 0x0008), "3");
  _DICOMELEMENT *pixels = NativePixels(ds, "aaaabbbbcccc");
  // Frames are 2 x 2 bytes, so this cuts out "bbbb" and "cccc" becomes frame 1.
  ASSERT_EQ(ds.DeleteImage(pixels, 1, 1), VTDIC_OK);
  EXPECT_EQ(FrameBytes(ds, pixels, 1), "cccc");
  EXPECT_EQ(ds.GetCountImage(pixels), 2u);
  // Without an element the frames are counted from the first pixel data. Deleting both that are
  // left removes the element as well.
  ASSERT_EQ(ds.DeleteImage(nullptr, 0, 2), VTDIC_OK);
  EXPECT_EQ(ds.FindFirstElement(nullptr, kPixelData, 0), nullptr);
  EXPECT_EQ(ds.DeleteImage(nullptr, 0, 1), VTDIC_OK) << "nothing left: nothing happens";
}

TEST(Frames, DeletionWithoutElementCountsOverAllPixelData) {
  VDicomDS ds;
  SetLayout(ds, 2, 2, 8, 8, 7);
  _DICOMELEMENT *icons = ds.InsertElement(nullptr, 0, VTDIC_TAG(0x0088, 0x0200), 0, 1, 0);
  _DICOMELEMENT *item = ds.InsertElement(icons, 1, kItem, 0, 1, VTDIC_APPEND);
  // The icon's level gets only its own row count. The other attributes come from the level above,
  // so a frame is 1 x 2 bytes and "ii" is exactly one.
  _DICOMELEMENT *rows = ds.InsertElement(item, 1, VTDIC_TAG(0x0028, 0x0010), 0, 0, 0);
  ds.SetConvertValue(rows, "1", 1);
  _DICOMELEMENT *icon = NativePixels(ds, "ii", rows);
  NativePixels(ds, "aaaabbbb");
  // Two frames of the image and one of the icon. The image's come first, although the icon's
  // sequence has the lower tag and is stored ahead of them.
  ASSERT_EQ(ds.GetCountImage(nullptr), 3u);
  ASSERT_EQ(ds.DeleteImage(nullptr, 1, 2), VTDIC_OK); // the image's second frame and the icon
  EXPECT_EQ(ds.GetCountImage(nullptr), 1u);
  // Asks the data set whether it still holds the element and does not read through the pointer,
  // which may refer to a removed element.
  EXPECT_FALSE(ds.ExistsElement(icon));
}

TEST(Frames, BadPixelDataAndConformance) {
  struct Case {
    const char *what;
    std::function<void(VDicomDS &)> build;
    // The expected return value, 1 as soon as anything is wrong. It is 1 with both counts at 0
    // when there is no pixel data at all, so the counts alone do not tell the result.
    unsigned int bad;
    uint32_t badFrames;
    uint32_t goodFrames;
  };
  const Case cases[] = {
      {"no pixel data", [](VDicomDS &ds) { SetLayout(ds, 2, 2, 8, 8, 7); }, 1, 0, 0},
      {"two good frames",
       [](VDicomDS &ds) {
         SetLayout(ds, 2, 2, 8, 8, 7);
         NativePixels(ds, "aaaabbbb");
       },
       0, 0, 2},
      {"an empty fragment",
       [](VDicomDS &ds) {
         ds.SetTS(kExplicitLittle, 1);
         SetLayout(ds, 2, 2, 8, 8, 7);
         EncapsulatedPixels(ds, "", {"ab", "", "cd"});
       },
       1, 1, 2},
      {"no description",
       [](VDicomDS &ds) {
         SetLayout(ds, 2, 2, 8, 9, 8);
         NativePixels(ds, "aaaa");
       },
       1, 1, 0},
      {"empty native value",
       [](VDicomDS &ds) {
         SetLayout(ds, 2, 2, 8, 8, 7);
         NativePixels(ds, "");
       },
       1, 1, 0},
  };
  for (const Case &c : cases) {
    VDicomDS ds;
    c.build(ds);
    // Values that no case expects, so that an output left unwritten fails, including where 0 is
    // expected.
    uint32_t bad = 99, good = 99;
    EXPECT_EQ(ds.IsBadPixelData(&bad, &good), c.bad) << c.what;
    EXPECT_EQ(bad, c.badFrames) << c.what;
    EXPECT_EQ(good, c.goodFrames) << c.what;
    if (_DICOMELEMENT *pixels = ds.FindFirstElement(nullptr, kPixelData, 0)) {
      uint16_t reported = 0;
      // The lambda captures nothing, and its result travels through the user pointer. The flags
      // are combined with OR, so a later report for the same element does not erase an earlier
      // one.
      ds.ConformanceDS(
          [](_DICOMELEMENT *element, uint16_t flags, void *user) -> unsigned int {
            if (element->tag == kPixelData)
              *static_cast<uint16_t *>(user) |= flags;
            return 1;
          },
          &reported);
      // The conformance check is milder than the call above: it flags pixel data only when no good
      // frame is left. The case with one empty fragment and two good ones is bad there but not
      // flagged here.
      EXPECT_EQ((reported & VTDIC_CHECK_PIXEL_DATA) != 0, c.goodFrames == 0) << c.what;
      (void)pixels;
    }
  }
}

} // namespace

namespace {

TEST(Frames, UncompressedFrameInsertion) {
  VDicomDS ds;
  SetLayout(ds, 2, 3, 8, 8, 7);
  _DICOMELEMENT *pixels = NativePixels(ds, "abcdef");
  // Rows of 3 bytes padded to 4, so 8 bytes where the packed frame has 6. Both lengths are
  // accepted layouts.
  const uint8_t padded[8] = {'1', '2', '3', 0, '4', '5', '6', 0};
  ASSERT_EQ(vtdic::imaging::InsertUncompressedFrame(ds, pixels, padded, 8, 0), 1u);
  EXPECT_EQ(FrameBytes(ds, pixels, 0), "123456") << "inserted before frame 0, padding dropped";
  EXPECT_EQ(FrameBytes(ds, pixels, 1), "abcdef");
  // 7 bytes fit neither layout. The call returns 0, and the count below shows that nothing was
  // inserted.
  EXPECT_EQ(vtdic::imaging::InsertUncompressedFrame(ds, pixels, padded, 7, 0), 0u);
  EXPECT_EQ(ds.GetCountImage(pixels), 2u);

  VDicomDS encapsulated;
  encapsulated.SetTS(kExplicitLittle, 1);
  SetLayout(encapsulated, 2, 3, 8, 8, 7);
  _DICOMELEMENT *items = EncapsulatedPixels(encapsulated, "", {"rle"});
  // 6 is the right length for a packed frame, so the refusal comes from the encapsulation and not
  // from the size.
  EXPECT_EQ(vtdic::imaging::InsertUncompressedFrame(encapsulated, items, padded, 6, 0), 0u)
      << "encapsulated data is not turned into native data";
  EXPECT_EQ(encapsulated.GetCountImage(items), 1u);
}

} // namespace
