// Module insertion, queries and deletion against the IOD dictionary.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "modules_test_util.h"

using namespace testutil;

namespace {

// Module codes as the dictionary numbers them; a module record carries the same number in its code
// field. Code 0 is a real module, so it cannot serve as a mark for "none".
constexpr uint32_t kPatientModule = 0;
constexpr uint32_t kCtImageModule = 17;
constexpr uint32_t kFileSetIdentificationModule = 148;
constexpr uint32_t kPatientKeyModule = 150;
constexpr uint32_t kPatientName = VTDIC_TAG(0x0010, 0x0010);
constexpr uint32_t kPatientBirthTime = VTDIC_TAG(0x0010, 0x0032);
constexpr uint32_t kReferencedPatientSequence = VTDIC_TAG(0x0008, 0x1120);
constexpr uint32_t kReferencedSopInstance = VTDIC_TAG(0x0008, 0x1155);
constexpr uint32_t kStudyInstanceUid = VTDIC_TAG(0x0020, 0x000D);

TEST(ModuleInsertion, SecondInsertionOnlyAddsWhatIsMissing) {
  VDicomDS ds;
  UseClass(ds, kComputedRadiography);
  // With 0 as second argument only the mandatory elements are inserted, and with 1 the optional
  // ones (type 3) as well.
  _DICOMMODULE *mandatory = ds.InsertModule(kPatientModule, 0);
  ASSERT_NE(mandatory, nullptr);
  EXPECT_EQ(mandatory->code, kPatientModule);
  // The number is copied so that the comparison below does not depend on what the second insertion
  // does to this record.
  const uint32_t mandatoryCount = mandatory->count;
  _DICOMELEMENT *name = ChildWith(ds, nullptr, kPatientName);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(ChildWith(ds, nullptr, kPatientBirthTime), nullptr); // type 3
  EXPECT_EQ(ChildWith(ds, nullptr, kReferencedPatientSequence), nullptr);
  // A value of its own makes it visible if the second insertion replaces or clears an element that
  // is already there.
  ASSERT_TRUE(ds.SetBinaryValue(name, "DOE^JOHN", 8));

  _DICOMMODULE *full = ds.InsertModule(kPatientModule, 1);
  ASSERT_NE(full, nullptr);
  EXPECT_GT(full->count, mandatoryCount);
  EXPECT_EQ(ChildWith(ds, nullptr, kPatientName), name);
  EXPECT_EQ(Value(ds, name), "DOE^JOHN");
  EXPECT_NE(ChildWith(ds, nullptr, kPatientBirthTime), nullptr);

  // The sequence gets one item filled from the dictionary; a later insertion leaves it alone.
  _DICOMELEMENT *sequence = ChildWith(ds, nullptr, kReferencedPatientSequence);
  ASSERT_NE(sequence, nullptr);
  EXPECT_EQ(sequence->length, VTDIC_UNDEFINED_LENGTH);
  ASSERT_EQ(ChildTags(ds, sequence), std::vector<uint32_t>{kItem});
  _DICOMELEMENT *item = ds.GetChildElement(sequence, 1);
  EXPECT_EQ(ChildTags(ds, item),
            (std::vector<uint32_t>{VTDIC_TAG(0x0008, 0x1150), kReferencedSopInstance}));
  ASSERT_TRUE(ds.SetBinaryValue(ChildWith(ds, item, kReferencedSopInstance), "1.2", 3));
  // Taken after the item was edited, so an equal shape afterwards means that no second item and no
  // further element appeared.
  const auto shape = TreeShape(ds);
  ds.InsertModule(kPatientModule, 1);
  EXPECT_EQ(TreeShape(ds), shape);
  // Three characters were stored, but UID values have even length and are padded with a null byte.
  // The explicit length of 4 keeps that byte in the expected string.
  EXPECT_EQ(Value(ds, ChildWith(ds, item, kReferencedSopInstance)), std::string("1.2\0", 4));
}

TEST(ModuleInsertion, RecordFollowsTheDictionaryOrder) {
  VDicomDS ds;
  UseClass(ds, kComputedRadiography);
  _DICOMMODULE *record = ds.InsertModule(kPatientModule, 1);
  ASSERT_NE(record, nullptr);
  // The expected order is read from the dictionary nodes rather than written out. It can match the
  // whole record only because the insertion above includes the optional elements; without them the
  // type 3 nodes would be missing from the list.
  std::vector<uint32_t> nodeTags;
  for (_DICOMIOD *node :
       ChildNodes(VDicomIOD::FindModule(kComputedRadiography, kPatientModule), VTDIC_IOD_ELEMENT))
    nodeTags.push_back(node->code);
  std::vector<uint32_t> listed;
  for (uint32_t i = 0; i < record->count; ++i) {
    listed.push_back(record->elements[i]->tag);
    // Level 0 is the root, so elements inside the items of a sequence are not listed on their own.
    EXPECT_EQ(ds.GetLevelElement(record->elements[i]), 0u);
  }
  EXPECT_EQ(listed, nodeTags);
  // Guards the comparison above: if the dictionary happened to list the tags in ascending order,
  // it could not tell dictionary order from tree order.
  EXPECT_FALSE(std::is_sorted(listed.begin(), listed.end())); // not the tree's tag order
}

// Modules whose first place in the dictionary is the directory class are made by InsertKey,
// even for a class that lists them too.
TEST(ModuleInsertion, DirectoryModulesAreLeftToTheKeyOperations) {
  constexpr uint32_t kFileSetId = VTDIC_TAG(0x0004, 0x1130);
  ScratchClass scratch(901, "1.2.826.0.1.3680043.9.9999.901");
  // Lists the directory module under the scratch class too, so that the refusal below cannot be
  // put down to the class lacking it.
  _DICOMIOD *module = VDicomIOD::Insert(scratch.Node(), 1, kFileSetIdentificationModule, "Copy",
                                        VTDIC_IOD_MODULE, VTDIC_USAGE_MANDATORY, "");
  ASSERT_NE(module, nullptr);
  ASSERT_NE(VDicomIOD::Insert(module, 1, kFileSetId, "", VTDIC_IOD_ELEMENT, VTDIC_USAGE_TYPE_2, ""),
            nullptr);

  VDicomDS ds;
  UseClass(ds, 901);
  const auto shape = TreeShape(ds);
  EXPECT_EQ(ds.InsertModule(kFileSetIdentificationModule, 1), nullptr);
  EXPECT_EQ(ds.InsertModule(kPatientKeyModule, 1), nullptr);
  EXPECT_EQ(TreeShape(ds), shape);

  // Put in by hand, because InsertModule refuses. The module is then found through the class, and
  // yet DeleteModule has to leave its element in place.
  Put(ds, nullptr, kFileSetId, 0, "SET");
  ASSERT_NE(ds.FindModule(kFileSetIdentificationModule), nullptr); // the class has it
  ds.DeleteModule(kFileSetIdentificationModule);
  EXPECT_NE(ChildWith(ds, nullptr, kFileSetId), nullptr);
}

TEST(ModuleInsertion, ModuleOutsideTheClassIsInsertedButNotListed) {
  VDicomDS ds;
  UseClass(ds, kComputedRadiography);
  // Null does not mean that nothing happened: the elements are inserted, but there is no record to
  // return because the class does not list the module. A caller cannot tell this from an unknown
  // code by the result alone.
  EXPECT_EQ(ds.InsertModule(kCtImageModule, 0), nullptr);
  EXPECT_NE(ChildWith(ds, nullptr, VTDIC_TAG(0x0018, 0x0060)), nullptr); // KVP, type 2
  EXPECT_EQ(ds.InsertModule(0xFFFF, 1), nullptr);                        // no such module
}

TEST(ModuleQueries, OnlyPresentRootLevelElementsThatAreNotVolatile) {
  VDicomDS ds;
  UseClass(ds, kComputedRadiography); // (0008,0016): SOP Common
  Put(ds, nullptr, kStudyInstanceUid, 0, "1.2.3");
  // The length is given because the value contains a null byte, which would otherwise end the
  // string after one character.
  Put(ds, nullptr, VTDIC_TAG(0x0028, 0x0010), 0, std::string("\x10\x00", 2)); // Rows: volatile
  // A private sequence holds the nested name, so it brings no module of its own into the count.
  _DICOMELEMENT *privateSequence =
      ds.InsertElement(nullptr, 0, VTDIC_TAG(0x0009, 0x1010), VTDIC_VR_CODE('S', 'Q'), 1, 0);
  _DICOMELEMENT *item = ds.InsertElement(privateSequence, 1, kItem, 0, 1, VTDIC_APPEND);
  Put(ds, item, kPatientName, 0, "NESTED"); // below the root level

  // The present modules, in class order, from the dictionary.
  std::vector<uint32_t> expected;
  // Working the list out from the dictionary keeps the test independent of the order of modules in
  // the class. The break takes a module once even if it has both tags.
  for (_DICOMIOD *module : ChildNodes(VDicomIOD::FindClass(kComputedRadiography), VTDIC_IOD_MODULE))
    for (_DICOMIOD *node : ChildNodes(module, VTDIC_IOD_ELEMENT))
      if (node->code == kSopClass || node->code == kStudyInstanceUid) {
        expected.push_back(module->code);
        break;
      }
  // The loop below runs over exactly two indexes, so a dictionary in which more or fewer modules
  // hold these tags has to stop the test here.
  ASSERT_EQ(expected.size(), 2u);

  EXPECT_EQ(ds.GetCountModule(), 2u);
  for (uint32_t index = 0; index < 2; ++index) {
    _DICOMMODULE *record = ds.FindIndexModule(index);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->code, expected[index]);
    // The record lists the elements present in the dataset, not everything the module defines.
    EXPECT_EQ(record->count, 1u);
  }
  EXPECT_EQ(ds.FindIndexModule(2), nullptr);
  EXPECT_EQ(ds.FindModule(kPatientModule), nullptr);
  EXPECT_EQ(ds.FindModule(7), nullptr); // Image Pixel: only Rows, which is volatile

  // The same elements in a directory are no module of anything.
  UseClass(ds, VTDIC_CLASS_BASIC_DIRECTORY);
  // Until now the name was only inside an item. At the root level it would make the Patient module
  // present in an image class, so finding nothing below is due to the directory class.
  Put(ds, nullptr, kPatientName, 0, "ROOT");
  EXPECT_EQ(ds.GetCountModule(), 0u);
  EXPECT_EQ(ds.FindIndexModule(0), nullptr);
  EXPECT_EQ(ds.FindModule(kPatientModule), nullptr);
}

TEST(ModuleDeletion, DeletesTheListedElementsWithTheirItems) {
  VDicomDS ds;
  UseClass(ds, kComputedRadiography);
  ds.InsertModule(kPatientModule, 1);
  // Belongs to a module other than Patient and therefore has to survive the deletion.
  Put(ds, nullptr, kStudyInstanceUid, 0, "1.2.3");
  _DICOMMODULE *record = ds.FindModule(kPatientModule);
  ASSERT_NE(record, nullptr);
  ds.DeleteModule(kPatientModule);
  // The record obtained before the deletion is read again here, so it must outlive its elements
  // and be emptied rather than left pointing at them.
  EXPECT_EQ(record->count, 0u) << "the record must not keep deleted handles";
  EXPECT_EQ(ds.FindModule(kPatientModule), nullptr);
  EXPECT_EQ(ChildTags(ds, nullptr), (std::vector<uint32_t>{kSopClass, kStudyInstanceUid}));
}

// A module nested in a sequence fills that sequence's items, never the root level.
TEST(ModuleInsertion, NestedModuleGoesIntoItsSequence) {
  constexpr uint32_t kRequestAttributes = VTDIC_TAG(0x0040, 0x0275);
  constexpr uint32_t kRequestedProcedureId = VTDIC_TAG(0x0040, 0x1001);
  constexpr uint32_t kRequestedProcedureText = VTDIC_TAG(0x0032, 0x1060);
  constexpr uint32_t kInner = 9101;
  ScratchClass scratch(902, "1.2.826.0.1.3680043.9.9999.902");
  // Builds a module that holds a sequence, which in turn holds the module Inner. Inner has one
  // type 1 and one type 3 element, so the items below show whether the optional ones were asked
  // for.
  _DICOMIOD *outer = VDicomIOD::Insert(scratch.Node(), 1, 9100, "Outer", VTDIC_IOD_MODULE,
                                       VTDIC_USAGE_MANDATORY, "");
  _DICOMIOD *sequenceNode = VDicomIOD::Insert(outer, 1, kRequestAttributes, "", VTDIC_IOD_ELEMENT,
                                              VTDIC_USAGE_TYPE_3, "");
  _DICOMIOD *inner = VDicomIOD::Insert(sequenceNode, 1, kInner, "Inner", VTDIC_IOD_MODULE,
                                       VTDIC_USAGE_MANDATORY, "");
  ASSERT_NE(VDicomIOD::Insert(inner, 1, kRequestedProcedureId, "", VTDIC_IOD_ELEMENT,
                              VTDIC_USAGE_TYPE_1, ""),
            nullptr);
  ASSERT_NE(VDicomIOD::Insert(inner, 1, kRequestedProcedureText, "", VTDIC_IOD_ELEMENT,
                              VTDIC_USAGE_TYPE_3, ""),
            nullptr);

  VDicomDS ds;
  UseClass(ds, 902);
  using Walk = VDicomDSModuleInternals;
  const auto empty = TreeShape(ds);
  // The public call works on the root level, where Inner has no place, so it must return null and
  // insert nothing.
  EXPECT_EQ(ds.InsertModule(kInner, 1), nullptr);
  EXPECT_EQ(TreeShape(ds), empty);

  _DICOMELEMENT *sequence = ds.InsertElement(nullptr, 0, kRequestAttributes, 0, 0, 0);
  _DICOMELEMENT *existing = ds.InsertElement(sequence, 1, kItem, 0, 1, VTDIC_APPEND);
  // The fourth argument is the position of the new item, 0 for the front and VTDIC_APPEND for the
  // end; the last one asks for optional elements as in the public call.
  Walk::InsertModule(ds, sequence, kInner, 0, 0); // a new first item, mandatory elements
  _DICOMELEMENT *added = ds.GetChildElement(sequence, 1);
  ASSERT_NE(added, existing);
  EXPECT_EQ(ChildTags(ds, added), std::vector<uint32_t>{kRequestedProcedureId});
  EXPECT_TRUE(ChildTags(ds, existing).empty());

  // Given an item instead of a sequence, the call adds no new item. The two tags come back in
  // ascending order although the dictionary nodes were made the other way round.
  Walk::InsertModule(ds, existing, kInner, 0, 1); // an item is filled itself
  EXPECT_EQ(ChildTags(ds, existing),
            (std::vector<uint32_t>{kRequestedProcedureText, kRequestedProcedureId}));
  Walk::InsertModule(ds, sequence, kInner, VTDIC_APPEND, 1);
  // The item put in front, the one made by hand and the appended one.
  EXPECT_EQ(ChildTags(ds, sequence).size(), 3u);
  EXPECT_EQ(ChildTags(ds, ds.GetLastElement(added, 1, 1)).size(), 2u);

  // Another sequence is not where the module belongs.
  _DICOMELEMENT *other = ds.InsertElement(nullptr, 0, VTDIC_TAG(0x0008, 0x1140), 0, 0, 0);
  // Not even an empty item may be left behind in the wrong sequence.
  Walk::InsertModule(ds, other, kInner, VTDIC_APPEND, 1);
  EXPECT_EQ(ds.GetChildElement(other, 1), nullptr);
}

// A module wider than the record: the record lists its first elements, insertion and the
// dictionary's repeated node are no reason to write past it or to delete an element twice.
TEST(ModuleRecord, WideModuleIsCutAtTheCapacity) {
  // One distinct tag more than a record can list. With the first tag entered twice, the module has
  // VTDIC_MODULE_CAPACITY + 2 nodes.
  const uint32_t wide = VTDIC_MODULE_CAPACITY + 1;
  ScratchClass scratch(900, "1.2.826.0.1.3680043.9.9999.900");
  _DICOMIOD *module = VDicomIOD::Insert(scratch.Node(), 1, 9000, "Wide", VTDIC_IOD_MODULE,
                                        VTDIC_USAGE_MANDATORY, "");
  ASSERT_NE(module, nullptr);
  const auto tagAt = [](uint32_t i) { return VTDIC_TAG(0x0009, 0x1000 + i); };
  ASSERT_NE(
      VDicomIOD::Insert(module, 1, tagAt(0), "First", VTDIC_IOD_ELEMENT, VTDIC_USAGE_TYPE_2, ""),
      nullptr);
  for (uint32_t i = 0; i < wide; ++i) // the first tag a second time, then the rest
    ASSERT_NE(
        VDicomIOD::Insert(module, 1, tagAt(i), "Wide", VTDIC_IOD_ELEMENT, VTDIC_USAGE_TYPE_2, ""),
        nullptr);

  VDicomDS ds;
  UseClass(ds, 900);
  _DICOMMODULE *record = ds.InsertModule(9000, 0);
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->count, VTDIC_MODULE_CAPACITY);
  // A set drops duplicates, so equal sizes mean that the repeated node did not list its element
  // twice.
  const std::set<_DICOMELEMENT *> distinct(record->elements, record->elements + record->count);
  EXPECT_EQ(distinct.size(), record->count);
  // Had the repeated node used up a slot, the last place would hold the tag before this one.
  EXPECT_EQ(record->elements[VTDIC_MODULE_CAPACITY - 1]->tag, tagAt(VTDIC_MODULE_CAPACITY - 1));
  EXPECT_EQ(ChildTags(ds, nullptr).size(), wide + 1); // all inserted, and the SOP Class UID

  ds.DeleteModule(9000);
  // Deletion goes by the record, so the single element beyond its capacity, the one with the last
  // tag, stays in the dataset.
  EXPECT_EQ(ChildTags(ds, nullptr), (std::vector<uint32_t>{kSopClass, tagAt(wide - 1)}));
}

} // namespace
