// Directory records: insertion, linking and deletion.
#include <gtest/gtest.h>

#include "key_tree.h"
#include "modules_test_util.h"

using namespace testutil;

namespace {

constexpr uint32_t kStudyKeyModule = 151;

// A link holds its target both as record offset and as its value.
void ExpectLink(VDicomDS &ds, _DICOMELEMENT *link, uint32_t offset) {
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->recordOffset, offset);
  uint32_t value = 0xDEADBEEF;
  ASSERT_EQ(link->length, 4u);
  ASSERT_TRUE(ds.GetBinaryValue(link, &value, 4));
  EXPECT_EQ(value, offset);
}

uint32_t ItemCount(VDicomDS &ds) {
  return static_cast<uint32_t>(ChildTags(ds, ChildWith(ds, nullptr, kRecordSequence)).size());
}

TEST(InsertKey, FirstRecordCreatesTheDirectoryElements) {
  VDicomDS ds;
  _DICOMELEMENT *study = ds.InsertKey(nullptr, "STUDY", 1);
  ASSERT_NE(study, nullptr);
  EXPECT_EQ(study->tag, kItem);
  EXPECT_EQ(study->recordOffset, 1u);
  EXPECT_EQ(ds.GetParentElement(study), ChildWith(ds, nullptr, kRecordSequence));
  ExpectLink(ds, ChildWith(ds, nullptr, kFirstRecord), 1);
  ExpectLink(ds, ChildWith(ds, nullptr, kLastRecord), 1);

  ExpectLink(ds, ChildWith(ds, study, kNextRecord), 0);
  ExpectLink(ds, ChildWith(ds, study, kLowerRecord), 0);
  EXPECT_EQ(Value(ds, ChildWith(ds, study, VTDIC_TAG(0x0004, 0x1410))), std::string(2, '\0'));
  EXPECT_EQ(Value(ds, ChildWith(ds, study, kRecordType)), "STUDY ");
  for (const uint32_t tag :
       {VTDIC_TAG(0x0004, 0x1432), VTDIC_TAG(0x0004, 0x1500), VTDIC_TAG(0x0004, 0x1510),
        VTDIC_TAG(0x0004, 0x1511), VTDIC_TAG(0x0004, 0x1512)}) {
    _DICOMELEMENT *element = ChildWith(ds, study, tag);
    ASSERT_NE(element, nullptr) << std::hex << tag;
    EXPECT_EQ(element->length, 0u);
  }
  // Applying the module: every element of the Study Key.
  for (_DICOMIOD *node : ChildNodes(
           VDicomIOD::FindModule(VTDIC_CLASS_BASIC_DIRECTORY, kStudyKeyModule), VTDIC_IOD_ELEMENT))
    EXPECT_NE(ChildWith(ds, study, node->code), nullptr) << std::hex << node->code;
  EXPECT_STREQ(ds.GetValueKey(study), "STUDY");
  EXPECT_STREQ(ds.GetValueKey(ChildWith(ds, study, kNextRecord)), "STUDY");
}

// One level may hold records of several types (a study beside patients, presentation states
// beside images); a record without a type of its own takes its level's.
TEST(InsertKey, LevelsAreChainedAndKeepTheTypesGiven) {
  VDicomDS ds;
  _DICOMELEMENT *first = ds.InsertKey(nullptr, "PATIENT", 1);
  _DICOMELEMENT *second = ds.InsertKey(nullptr, "STUDY", 1);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->recordOffset, 2u);
  EXPECT_STREQ(ds.GetValueKey(second), "STUDY");
  EXPECT_NE(ChildWith(ds, second, VTDIC_TAG(0x0020, 0x000D)), nullptr); // the Study Key applied
  EXPECT_EQ(ChildWith(ds, second, VTDIC_TAG(0x0010, 0x0010)), nullptr);
  ExpectLink(ds, ChildWith(ds, first, kNextRecord), 2);
  ExpectLink(ds, ChildWith(ds, nullptr, kFirstRecord), 1);
  ExpectLink(ds, ChildWith(ds, nullptr, kLastRecord), 2);
  EXPECT_EQ(ds.FindFirstKey(nullptr, "STUDY", 1), second);

  // Below a record: its lower-level link names the first, the chain the others. A parent
  // given by an element inside it is the same parent.
  _DICOMELEMENT *series = ds.InsertKey(first, "SERIES", 0);
  _DICOMELEMENT *image = ds.InsertKey(ChildWith(ds, first, kRecordType), "IMAGE", 0);
  _DICOMELEMENT *untyped = ds.InsertKey(first, nullptr, 1);
  _DICOMELEMENT *empty = ds.InsertKey(first, "", 0);
  ASSERT_TRUE(series && image && untyped && empty);
  ExpectLink(ds, ChildWith(ds, first, kLowerRecord), series->recordOffset);
  ExpectLink(ds, ChildWith(ds, series, kNextRecord), image->recordOffset);
  ExpectLink(ds, ChildWith(ds, image, kNextRecord), untyped->recordOffset);
  EXPECT_STREQ(ds.GetValueKey(image), "IMAGE");
  EXPECT_STREQ(ds.GetValueKey(untyped), "SERIES");
  EXPECT_NE(ChildWith(ds, untyped, VTDIC_TAG(0x0020, 0x000E)), nullptr); // the Series Key
  EXPECT_STREQ(ds.GetValueKey(empty), "SERIES");
  EXPECT_EQ(ChildWith(ds, series, VTDIC_TAG(0x0008, 0x0060)), nullptr); // no module applied
  ExpectLink(ds, ChildWith(ds, nullptr, kLastRecord), 2);               // top level unchanged
  EXPECT_EQ(ds.GetParentKey(image), first);
}

TEST(InsertKey, TypeAndModuleChoices) {
  VDicomDS ds;
  _DICOMELEMENT *untyped = ds.InsertKey(nullptr, nullptr, 1);
  ASSERT_NE(untyped, nullptr);
  EXPECT_EQ(ChildWith(ds, untyped, kRecordType), nullptr);
  EXPECT_EQ(ds.GetValueKey(untyped), nullptr);
  // An untyped first record passes no type on; only an apply flag of exactly 1 applies one.
  _DICOMELEMENT *patient = ds.InsertKey(nullptr, "PATIENT", 2);
  EXPECT_STREQ(ds.GetValueKey(patient), "PATIENT");
  EXPECT_EQ(ChildWith(ds, patient, VTDIC_TAG(0x0010, 0x0010)), nullptr);
  _DICOMELEMENT *odd = ds.InsertKey(patient, "NO SUCH TYPE", 1);
  EXPECT_STREQ(ds.GetValueKey(odd), "NO SUCH TYPE");
  EXPECT_EQ(ChildTags(ds, odd).size(), 9u); // the record's own elements only
  // A parent outside the records is no parent.
  _DICOMELEMENT *outside = Put(ds, nullptr, VTDIC_TAG(0x0010, 0x0010), 0, "X");
  _DICOMELEMENT *top = ds.InsertKey(outside, "PATIENT", 0);
  EXPECT_EQ(ds.GetParentKey(top), nullptr);
  EXPECT_EQ(ds.GetNextKey(patient, 1), top);
}

TEST(InsertKey, NoRecordInASequenceThatIsNone) {
  VDicomDS ds;
  ASSERT_NE(Put(ds, nullptr, kRecordSequence, VTDIC_VR_CODE('O', 'B'), "XY"), nullptr);
  EXPECT_EQ(ds.InsertKey(nullptr, "PATIENT", 1), nullptr);
  EXPECT_EQ(ds.GetChildElement(ChildWith(ds, nullptr, kRecordSequence), 1), nullptr);
}

TEST(InsertKey, IconItemsInsideRecordsAreNoRecords) {
  VDicomDS ds;
  _DICOMELEMENT *series = ds.InsertKey(nullptr, "SERIES", 1);
  _DICOMELEMENT *next = ds.InsertKey(nullptr, "SERIES", 1);
  _DICOMELEMENT *icon = ChildWith(ds, series, VTDIC_TAG(0x0088, 0x0200));
  ASSERT_NE(icon, nullptr); // the Series Key's Icon Image Sequence, with its item filled
  _DICOMELEMENT *iconItem = ds.GetChildElement(icon, 1);
  ASSERT_NE(iconItem, nullptr);
  _DICOMELEMENT *rows = ChildWith(ds, iconItem, VTDIC_TAG(0x0028, 0x0010));
  ASSERT_NE(rows, nullptr);
  iconItem->recordOffset = 640; // as reading a file records it
  EXPECT_STREQ(ds.GetValueKey(rows), "SERIES");
  EXPECT_EQ(ds.GetNextKey(rows, 1), next);
  EXPECT_EQ(ds.GetLastKey(nullptr, 0), next);
}

struct DeleteCase {
  const char *record;   // deleted by an element inside it
  const char *walk;     // what remains
  const char *linkFrom; // the record whose link changed ("" for the root)
  uint32_t linkTag;
  const char *linkTo; // "" for none
  uint32_t itemsLeft;
};

class DeleteKey : public testing::TestWithParam<DeleteCase> {};

TEST_P(DeleteKey, RelinksTheNeighbours) {
  const DeleteCase c = GetParam();
  VDicomDS ds;
  KeyTree tree(ds);
  ds.DeleteKey(ChildWith(ds, tree[c.record], kRecordType));
  EXPECT_EQ(tree.Walk(), c.walk);
  EXPECT_EQ(ItemCount(ds), c.itemsLeft);
  const std::string to = c.linkTo;
  ExpectLink(ds, ChildWith(ds, tree[c.linkFrom], c.linkTag),
             to.empty() ? 0 : tree[to]->recordOffset);
}

INSTANTIATE_TEST_SUITE_P(
    Records, DeleteKey,
    testing::Values(
        DeleteCase{"S1", "P1 S2 P2 S3 P3", "P1", kLowerRecord, "S2", 5}, // first child, and below
        DeleteCase{"S2", "P1 S1 R1 R2 P2 S3 P3", "S1", kNextRecord, "", 7}, // last child
        DeleteCase{"R1", "P1 S1 R2 S2 P2 S3 P3", "S1", kLowerRecord, "R2", 7},
        DeleteCase{"P2", "P1 S1 R1 R2 S2 P3", "P1", kNextRecord, "P3", 6},    // middle
        DeleteCase{"P1", "P2 S3 P3", "", kFirstRecord, "P2", 3},              // first top-level
        DeleteCase{"P3", "P1 S1 R1 R2 S2 P2 S3", "", kLastRecord, "P2", 7})); // last top-level

TEST(DeleteKey, TheOnlyRecordLeavesEmptyRootLinks) {
  VDicomDS ds;
  _DICOMELEMENT *only = ds.InsertKey(nullptr, "PATIENT", 1);
  ds.InsertKey(only, "STUDY", 1);
  ds.DeleteKey(only);
  EXPECT_EQ(ItemCount(ds), 0u);
  ExpectLink(ds, ChildWith(ds, nullptr, kFirstRecord), 0);
  ExpectLink(ds, ChildWith(ds, nullptr, kLastRecord), 0);
  EXPECT_EQ(ds.GetFirstKey(nullptr, 0), nullptr);
  // Offsets are handed out again from the smallest free one.
  _DICOMELEMENT *again = ds.InsertKey(nullptr, "PATIENT", 1);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->recordOffset, 1u);
  ExpectLink(ds, ChildWith(ds, nullptr, kFirstRecord), 1);
}

TEST(DeleteKey, NothingForNonKeys) {
  VDicomDS ds;
  KeyTree tree(ds);
  const auto shape = TreeShape(ds);
  ds.DeleteKey(nullptr);
  ds.DeleteKey(ChildWith(ds, nullptr, kFirstRecord));
  ds.DeleteKey(ChildWith(ds, nullptr, kRecordSequence));
  EXPECT_EQ(TreeShape(ds), shape);
}

} // namespace
