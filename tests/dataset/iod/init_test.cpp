// InitDS: a data set of a class starts with the elements of the class's modules.
#include <gtest/gtest.h>

#include <set>

#include "modules_test_util.h"

using namespace testutil;

namespace {

// Compares what InitDS puts into a data set with the class dictionary itself, so the ordinary
// classes need no written list of tags. Takes restates the rule: all elements, or just types 1 and
// 2 when only mandatory ones are asked for. The parameterized test gathers the tags the rule takes
// over the modules of a class, then looks up each node in the data set and goes one level into
// sequences. The remaining tests cover a directory, a class whose node holds elements directly,
// and classes without modules.
bool Takes(const _DICOMIOD *node, bool all) {
  return all || node->usage == VTDIC_USAGE_TYPE_1 || node->usage == VTDIC_USAGE_TYPE_2;
}

// Looks at direct children only. When it is false, the sequence would get an empty item, so the
// test expects nothing about its contents.
bool HasTakenElements(_DICOMIOD *node, bool all) {
  for (_DICOMIOD *child : ChildNodes(node, VTDIC_IOD_ELEMENT))
    if (Takes(child, all))
      return true;
  return false;
}

// What class settings write besides the modules.
const std::set<uint32_t> kClassSettingTags = {VTDIC_TAG(0x0002, 0x0002), VTDIC_TAG(0x0002, 0x0016),
                                              VTDIC_TAG(0x0008, 0x0016), VTDIC_TAG(0x0008, 0x0060)};

struct InitCase {
  uint32_t classCode;
  uint16_t flags;
};

class InitClass : public testing::TestWithParam<InitCase> {};

TEST_P(InitClass, ModulesFollowTheDictionary) {
  const InitCase c = GetParam();
  const bool all = !(c.flags & VTDIC_DS_MANDATORY_ONLY);
  VDicomDS ds;
  ds.InitDS(c.classCode, c.flags);
  uint32_t classCode = 0;
  uint16_t flags = 0;
  ds.GetInfoDS(&classCode, &flags);
  EXPECT_EQ(classCode, c.classCode);
  // Only this bit is compared; the other flags are not held to what was passed in.
  EXPECT_EQ(flags & VTDIC_DS_MANDATORY_ONLY, c.flags & VTDIC_DS_MANDATORY_ONLY);

  const std::vector<_DICOMIOD *> modules =
      ChildNodes(VDicomIOD::FindClass(c.classCode), VTDIC_IOD_MODULE);
  // Gathered over all modules before anything is judged absent: a tag can be type 3 in one module
  // and type 1 in another, and is then present although the first would not take it. The tags
  // written by the class settings are there in any case.
  std::set<uint32_t> taken = kClassSettingTags;
  for (_DICOMIOD *module : modules)
    for (_DICOMIOD *node : ChildNodes(module, VTDIC_IOD_ELEMENT))
      if (Takes(node, all))
        taken.insert(node->code);

  uint32_t present = 0;
  for (_DICOMIOD *module : modules) {
    SCOPED_TRACE(module->name);
    // A module counts as present once at least one of its elements is in the data set and not
    // volatile. The sum of these is what GetCountModule must return.
    bool listed = false;
    for (_DICOMIOD *node : ChildNodes(module, VTDIC_IOD_ELEMENT)) {
      _DICOMELEMENT *element = ChildWith(ds, nullptr, node->code);
      if (!taken.count(node->code)) {
        EXPECT_EQ(element, nullptr) << std::hex << node->code;
        continue;
      }
      ASSERT_NE(element, nullptr) << std::hex << node->code;
      listed |= !ds.IsVolatileElement(element);
      // A sequence whose item the rule fills has one item with the item's taken elements.
      if (Takes(node, all) && element->length == VTDIC_UNDEFINED_LENGTH &&
          HasTakenElements(node, all)) {
        // Reached only if this module's own rule takes the sequence. One that is present because
        // of another module need not have the inner elements listed here.
        ASSERT_EQ(ChildTags(ds, element), std::vector<uint32_t>{kItem}) << std::hex << node->code;
        _DICOMELEMENT *item = ds.GetChildElement(element, 1);
        for (_DICOMIOD *inner : ChildNodes(node, VTDIC_IOD_ELEMENT))
          EXPECT_EQ(ChildWith(ds, item, inner->code) != nullptr, Takes(inner, all))
              << std::hex << inner->code;
      }
    }
    present += listed;
  }
  EXPECT_EQ(ds.GetCountModule(), present);
  // Without this, a class for which the dictionary yields no modules would skip the loops and
  // pass.
  EXPECT_GT(present, 0u);
}

INSTANTIATE_TEST_SUITE_P(Classes, InitClass,
                         testing::Values(InitCase{0, 0}, InitCase{0, VTDIC_DS_MANDATORY_ONLY}, // CR
                                         InitCase{1, 0x0024},
                                         InitCase{1, 0x0024 | VTDIC_DS_MANDATORY_ONLY}, // CT
                                         InitCase{9, VTDIC_DS_MANDATORY_ONLY},          // SC
                                         InitCase{85, 0},
                                         InitCase{102, VTDIC_DS_MANDATORY_ONLY})); // GSPS, KOS

// A directory starts with the mandatory elements of its own modules, whatever the flags, and
// without records: those are made by InsertKey.
TEST(InitDirectory, MandatoryElementsAndNoRecord) {
  // The expectations are the same with and without the mandatory flag, so the type 3 element must
  // be missing in both rounds.
  for (const uint16_t flags : {uint16_t{0x0024}, uint16_t{0x0024 | VTDIC_DS_MANDATORY_ONLY}}) {
    VDicomDS ds;
    ds.InitDS(VTDIC_CLASS_BASIC_DIRECTORY, flags);
    for (const uint32_t tag : {VTDIC_TAG(0x0004, 0x1130), kFirstRecord, kLastRecord,
                               VTDIC_TAG(0x0004, 0x1212), kRecordSequence})
      EXPECT_NE(ChildWith(ds, nullptr, tag), nullptr) << std::hex << tag;
    EXPECT_EQ(ChildWith(ds, nullptr, VTDIC_TAG(0x0004, 0x1141)), nullptr); // type 3
    // The record sequence itself exists, as checked above, but has no first item.
    EXPECT_EQ(ds.GetChildElement(ChildWith(ds, nullptr, kRecordSequence), 1), nullptr);
    EXPECT_EQ(ds.GetFirstKey(nullptr, 0), nullptr);
    uint32_t classCode = 0;
    ds.GetInfoDS(&classCode, nullptr);
    EXPECT_EQ(classCode, static_cast<uint32_t>(VTDIC_CLASS_BASIC_DIRECTORY));
  }
}

// A class whose first child is an element rather than a module is filled from its own node:
// its elements, and the modules among them that the rule takes.
TEST(InitClassOfElements, FilledFromTheClassNode) {
  // Declared before the data set, so it is destroyed after it.
  ScratchClass scratch(903, "1.2.826.0.1.3680043.9.9999.903");
  const auto element = [](_DICOMIOD *parent, uint32_t tag, uint16_t usage) {
    return VDicomIOD::Insert(parent, 1, tag, "Private", VTDIC_IOD_ELEMENT, usage, "");
  };
  ASSERT_NE(element(scratch.Node(), VTDIC_TAG(0x0009, 0x1001), VTDIC_USAGE_TYPE_2), nullptr);
  ASSERT_NE(element(scratch.Node(), VTDIC_TAG(0x0009, 0x1002), VTDIC_USAGE_TYPE_3), nullptr);
  // A mandatory module is taken under either flag and brings its type 1 element along, next to the
  // elements directly under the class.
  _DICOMIOD *module = VDicomIOD::Insert(scratch.Node(), 1, 9200, "Module", VTDIC_IOD_MODULE,
                                        VTDIC_USAGE_MANDATORY, "");
  ASSERT_NE(element(module, VTDIC_TAG(0x0009, 0x1003), VTDIC_USAGE_TYPE_1), nullptr);

  VDicomDS ds;
  // Keeps group 0009 only, which leaves out what the class settings write in groups 0002 and 0008.
  const auto privateTags = [&ds] {
    std::vector<uint32_t> tags;
    for (const uint32_t tag : ChildTags(ds, nullptr))
      if (tag >> 16 == 0x0009)
        tags.push_back(tag);
    return tags;
  };
  // Type 2 directly under the class and type 1 inside the module are taken, type 3 is not.
  ds.InitDS(903, VTDIC_DS_MANDATORY_ONLY);
  EXPECT_EQ(privateTags(),
            (std::vector<uint32_t>{VTDIC_TAG(0x0009, 0x1001), VTDIC_TAG(0x0009, 0x1003)}));
  // The same data set is initialized again: 1002 joins, and 1001 and 1003 appear once each, so the
  // earlier contents were dropped rather than added to.
  ds.InitDS(903, 0);
  EXPECT_EQ(privateTags(),
            (std::vector<uint32_t>{VTDIC_TAG(0x0009, 0x1001), VTDIC_TAG(0x0009, 0x1002),
                                   VTDIC_TAG(0x0009, 0x1003)}));
}

TEST(InitClassWithoutModules, OnlyTheClassIsRecorded) {
  VDicomDS ds;
  ds.InitDS(40, 0); // Patient: a normalized class the dictionary has no modules for
  for (_DICOMELEMENT *e = ds.GetFirstElement(nullptr, 0, 1); e; e = ds.GetNextElement(e, 0, 1))
    EXPECT_TRUE(kClassSettingTags.count(e->tag)) << std::hex << e->tag;
  EXPECT_EQ(ds.GetCountModule(), 0u);
  // With no class at all, even the class tags of the previous InitDS must be gone.
  ds.InitDS(0xFFFF, 0);
  EXPECT_EQ(ds.GetFirstElement(nullptr, 0, 1), nullptr);
}

} // namespace
