// Deep copies between data sets: merging, replaced values, flags and preamble, refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dataset/tree/codes.h"
#include "dataset/tree/internals.h"
#include "dataset_test_util.h"

using namespace vtdic;
using testutil::ChildTags;
using testutil::SetValue;
using testutil::ValueOf;
using I = VDicomDSInternals;

namespace {

// By tag value the sequence (0008,1140) sorts before the name (0010,0010), so walks list it first
// although the fixture inserts it last.
constexpr uint32_t kName = VTDIC_TAG(0x0010, 0x0010);
constexpr uint32_t kId = VTDIC_TAG(0x0010, 0x0020);
constexpr uint32_t kComments = VTDIC_TAG(0x0010, 0x4000);
constexpr uint32_t kSequence = VTDIC_TAG(0x0008, 0x1140);
constexpr uint32_t kCode = VTDIC_TAG(0x0008, 0x0100);

// Passing 1 as the second argument of InsertElement puts the element below parent; a null parent
// means the root level. An empty value skips SetValue, so the new element keeps length 0. The
// checks are EXPECT because ASSERT needs a function that returns void.
_DICOMELEMENT *Add(VDicomDS &ds, _DICOMELEMENT *parent, uint32_t tag, const std::string &value) {
  _DICOMELEMENT *element = ds.InsertElement(parent, 1, tag, 0, 0, 0);
  EXPECT_NE(element, nullptr);
  if (element && !value.empty()) {
    EXPECT_TRUE(SetValue(ds, element, value));
  }
  return element;
}

// The 1 before VTDIC_APPEND gives the item undefined length. Without it the item would accept its
// code but refuse a second child, which the subtree test adds later.
_DICOMELEMENT *AddItem(VDicomDS &ds, _DICOMELEMENT *sequence, const std::string &code) {
  _DICOMELEMENT *item = ds.InsertElement(sequence, 1, kTagItem, 0, 1, VTDIC_APPEND);
  Add(ds, item, kCode, code);
  return item;
}

// GoogleTest builds a fresh fixture for each test, so a test may change source freely. The three
// root elements stand for three cases of a merge: a plain value, an empty value and a sequence
// with an item.
class Copy : public ::testing::Test {
protected:
  void SetUp() override {
    Add(source, nullptr, kName, "DOE^J ");
    Add(source, nullptr, kComments, ""); // empty: leaves a destination value alone
    _DICOMELEMENT *sequence = source.InsertElement(nullptr, 0, kSequence, 0, 0, 0);
    AddItem(source, sequence, "S1");
    char preamble[128] = {'P', 'R', 'E'};
    source.SetPreamble(preamble, 128);
  }
  VDicomDS source;
};

TEST_F(Copy, IntoAnEmptyDataSetTakesFlagsAndPreamble) {
  // This must differ from the defaults, 0x0025; otherwise the comparison below would pass even if
  // the flags were not copied.
  I::SetFlags(source, 0x0016);
  VDicomDS target;
  ASSERT_EQ(target.CopyDS(nullptr, &source, nullptr), VTDIC_OK);
  uint16_t flags;
  target.GetInfoDS(nullptr, &flags);
  EXPECT_EQ(flags, 0x0016);
  char preamble[3];
  target.GetPreamble(preamble, 3);
  EXPECT_EQ(std::string(preamble, 3), "PRE");
  // The comments element arrives although its value is empty: an empty source value only spares a
  // value that the destination already has.
  EXPECT_EQ(ChildTags(target, nullptr), (std::vector<uint32_t>{kSequence, kName, kComments}));
  _DICOMELEMENT *item = target.GetChildElement(target.FindFirstElement(nullptr, kSequence, 1), 1);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(ValueOf(target, target.GetChildElement(item, 1)), "S1");
  // Nothing is shared with the source.
  ASSERT_TRUE(SetValue(source, source.FindFirstElement(nullptr, kName, 1), "CHANGED "));
  EXPECT_EQ(ValueOf(target, target.FindFirstElement(nullptr, kName, 1)), "DOE^J ");
}

TEST_F(Copy, IntoADataSetMergesAtEveryLevel) {
  VDicomDS target;
  // Sixteen characters against the six of "DOE^J ", so ten stale ones would show if the old value
  // were merely overwritten from its start.
  Add(target, nullptr, kName, "SMITH^JOHNATHAN ");
  Add(target, nullptr, kId, "ID42");
  Add(target, nullptr, kComments, "kept");
  _DICOMELEMENT *sequence = target.InsertElement(nullptr, 0, kSequence, 0, 0, 0);
  AddItem(target, sequence, "T1");
  ASSERT_EQ(target.CopyDS(nullptr, &source, nullptr), VTDIC_OK);
  uint16_t flags;
  target.GetInfoDS(nullptr, &flags);
  EXPECT_EQ(flags, VTDIC_DS_DEFAULT);
  char preamble[1];
  target.GetPreamble(preamble, 1);
  // The target had elements before the copy, so its own zeroed preamble stays; a copied one would
  // start with 'P'.
  EXPECT_EQ(preamble[0], 0);
  // A value is replaced whole: no tail of the longer old value stays behind.
  EXPECT_EQ(ValueOf(target, target.FindFirstElement(nullptr, kName, 1)), "DOE^J ");
  EXPECT_EQ(ValueOf(target, target.FindFirstElement(nullptr, kId, 1)), "ID42");
  EXPECT_EQ(ValueOf(target, target.FindFirstElement(nullptr, kComments, 1)), "kept");
  // Items are appended, never merged.
  std::vector<std::string> codes;
  // The sequence handle was taken before the copy and is still used here: the copy adds to the
  // existing sequence element and does not replace it.
  for (_DICOMELEMENT *item = target.GetChildElement(sequence, 1); item;
       item = target.GetNextElement(item, 1, 1))
    codes.push_back(ValueOf(target, target.GetChildElement(item, 1)));
  EXPECT_EQ(codes, (std::vector<std::string>{"T1", "S1"}));
}

TEST_F(Copy, SubtreeBelowADestinationElement) {
  VDicomDS target;
  _DICOMELEMENT *sequence = target.InsertElement(nullptr, 0, kSequence, 0, 0, 0);
  _DICOMELEMENT *item = AddItem(target, sequence, "T1");
  _DICOMELEMENT *sourceItem =
      source.GetChildElement(source.FindFirstElement(nullptr, kSequence, 1), 1);
  // The children of sourceItem are merged into item; sourceItem itself is not added. Both items
  // hold the same code tag, so "S1" replaces "T1" and the count stays at one.
  ASSERT_EQ(target.CopyDS(item, &source, sourceItem), VTDIC_OK);
  EXPECT_EQ(ValueOf(target, target.GetChildElement(item, 1)), "S1");
  EXPECT_EQ(ChildTags(target, item).size(), 1u);
  // Within one data set: the source's item copied into another item.
  _DICOMELEMENT *second = AddItem(target, sequence, "T2");
  Add(target, item, VTDIC_TAG(0x0008, 0x0104), "meaning ");
  // Allowed within one data set because the items are siblings and neither lies inside the other.
  // "S1" replaces "T2" and the 0104 element is new to the second item, which makes two children.
  ASSERT_EQ(target.CopyDS(second, &target, item), VTDIC_OK);
  EXPECT_EQ(ValueOf(target, target.GetChildElement(second, 1)), "S1");
  EXPECT_EQ(ChildTags(target, second).size(), 2u);
}

TEST_F(Copy, Refusals) {
  VDicomDS target;
  EXPECT_EQ(target.CopyDS(nullptr, nullptr, nullptr), VTDIC_ERR_ARGUMENT);
  // Into itself: the copy would walk the lists it lengthens.
  _DICOMELEMENT *sequence = source.FindFirstElement(nullptr, kSequence, 1);
  _DICOMELEMENT *item = source.GetChildElement(sequence, 1);
  // In these three calls the destination is the source or lies below it: the whole data set, an
  // item inside the copied sequence, and the sequence itself.
  EXPECT_EQ(source.CopyDS(nullptr, &source, nullptr), VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(source.CopyDS(item, &source, sequence), VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(source.CopyDS(sequence, &source, sequence), VTDIC_ERR_ARGUMENT);
  // A busy destination cannot take new elements.
  I::SetBusy(target, true);
  // InsertElement returns null while the data set is busy, and the copy reports that as
  // VTDIC_ERR_MEMORY.
  EXPECT_EQ(target.CopyDS(nullptr, &source, nullptr), VTDIC_ERR_MEMORY);
  I::SetBusy(target, false);
  // A value cannot go into a destination element of undefined length.
  VDicomDS odd;
  // The sequence flag makes the length undefined despite the PN type. The tag must be one that has
  // a value in source, because an empty value would not be written and nothing would be refused.
  odd.InsertElement(nullptr, 0, kName, kVrPN, 1, 0);
  EXPECT_EQ(odd.CopyDS(nullptr, &source, nullptr), VTDIC_ERR_WRITE);
}

TEST(CopyValues, DirectoryRecordOffsetsComeAlong) {
  // Only a directory's items keep their record offsets: they link the directory records.
  const struct {
    const char *sopClass;
    uint32_t expected;
  } cases[] = {{"1.2.840.10008.1.3.10", 0x1234}, {"1.2.840.10008.5.1.4.1.1.7", 0}};
  // The two rounds differ only in the UID, so the class alone decides whether the offset survives.
  for (const auto &[sopClass, expected] : cases) {
    SCOPED_TRACE(sopClass);
    VDicomDS source;
    _DICOMELEMENT *uid = source.InsertElement(nullptr, 0, kTagMediaStorageSopClass, 0, 0, 0);
    ASSERT_TRUE(SetValue(source, uid, sopClass));
    _DICOMELEMENT *records = source.InsertElement(nullptr, 0, VTDIC_TAG(0x0004, 0x1220), 0, 0, 0);
    // The offset is written straight into the source record. New elements start with offset 0,
    // which is what the second case expects to find in the target.
    AddItem(source, records, "R1")->recordOffset = 0x1234;
    VDicomDS target;
    ASSERT_EQ(target.CopyDS(nullptr, &source, nullptr), VTDIC_OK);
    _DICOMELEMENT *item =
        target.GetChildElement(target.FindFirstElement(nullptr, VTDIC_TAG(0x0004, 0x1220), 1), 1);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->recordOffset, expected);
  }
}

TEST(CopyValues, LargeValuesAndByteOrders) {
  // A value larger than one copy piece, from a big endian data set into a little endian one.
  VDicomDS source;
  // The flags are set before the value is written, so that it goes in under the big endian
  // setting.
  I::SetFlags(source, VTDIC_DS_PART10 | VTDIC_DS_BIG_ENDIAN | VTDIC_DS_EXPLICIT_VR);
  _DICOMELEMENT *words = source.InsertElement(nullptr, 0, VTDIC_TAG(0x0029, 0x1010), kVrOW, 0, 0);
  // 100001 words make 200002 bytes. The pattern runs 7, 38, 69 and wraps at 65536, so neighbouring
  // words differ and swapped bytes show in the comparison.
  std::vector<uint16_t> values(100001);
  for (size_t i = 0; i < values.size(); ++i)
    values[i] = static_cast<uint16_t>(i * 31 + 7);
  ASSERT_EQ(source.SetBinaryValue(words, values.data(), 200002), 1u);
  VDicomDS target;
  target.InsertElement(nullptr, 0, VTDIC_TAG(0x0010, 0x0010), 0, 0, 0); // not empty: own flags
  ASSERT_EQ(target.CopyDS(nullptr, &source, nullptr), VTDIC_OK);
  _DICOMELEMENT *copied = target.FindFirstElement(nullptr, VTDIC_TAG(0x0029, 0x1010), 1);
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->vr, kVrOW);
  ASSERT_EQ(copied->length, 200002u);
  std::vector<uint16_t> back(values.size());
  ASSERT_EQ(target.GetBinaryValue(copied, back.data(), 200002), 1u);
  EXPECT_EQ(back, values);
  // Stored little endian in the target.
  uint8_t first[2];
  VDicomFile *scratch = I::ScratchFile(target);
  ASSERT_TRUE(scratch->Seek(copied->segmentOffsets[0], kSeekStart));
  ASSERT_TRUE(scratch->Read(first, 2));
  // The first word is 7, stored as 07 00 in little endian and 00 07 in big endian. The round trip
  // above compares only converted values, so the stored order has to be read from the scratch
  // file.
  EXPECT_EQ(first[0], values[0] & 0xFF);
}

TEST(CopyValues, OddValueFromTheInputIsFilled) {
  VDicomDS source;
  VDicomFile memory;
  uint8_t bytes[] = {'A', 'B', 'C'};
  ASSERT_TRUE(memory.SetMemoryBuffer(bytes, sizeof bytes, 1));
  _DICOMELEMENT *element = source.InsertElement(nullptr, 0, kId, 0, 0, 0);
  // Attaching a segment bypasses SetValue and leaves the element with an odd length of three. The
  // copy must bring it to four, with a space because the value is text.
  ASSERT_EQ(I::AttachFileSegment(source, element, &memory, 0, 3), 1u);
  VDicomDS target;
  ASSERT_EQ(target.CopyDS(nullptr, &source, nullptr), VTDIC_OK);
  EXPECT_EQ(ValueOf(target, target.FindFirstElement(nullptr, kId, 1)), "ABC ");
}

} // namespace
