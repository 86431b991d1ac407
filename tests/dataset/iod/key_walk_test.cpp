// Directory records: walks along the links, and searches by type.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <map>
#include <set>

#include "key_tree.h"
#include "modules_test_util.h"

using namespace testutil;

namespace {

using KeyOperation = std::function<_DICOMELEMENT *(VDicomDS &, _DICOMELEMENT *)>;

// The operation text is both the label of the row and, with its other characters replaced, the
// suffix of the test's name, so two rows must not differ in punctuation alone. The result is
// compared by record name through KeyTree::NameOf, where an empty expected string stands for null
// and "?" would betray an element that is no record.
struct WalkCase {
  const char *operation;
  KeyOperation call;
  const char *from; // "" for a null key
  const char *expected;
};

// A sibling of 1 keeps an operation on the level of the given record, and 0 lets it range over the
// whole tree: from R2, First(1) gives R1 and First(0) gives P1. The lambdas capture by value
// because they are stored in kWalks and outlive the call that makes them.
KeyOperation First(unsigned int sibling) {
  return [=](VDicomDS &ds, _DICOMELEMENT *k) { return ds.GetFirstKey(k, sibling); };
}
KeyOperation Last(unsigned int sibling) {
  return [=](VDicomDS &ds, _DICOMELEMENT *k) { return ds.GetLastKey(k, sibling); };
}
KeyOperation Next(unsigned int sibling) {
  return [=](VDicomDS &ds, _DICOMELEMENT *k) { return ds.GetNextKey(k, sibling); };
}
KeyOperation Prev(unsigned int sibling) {
  return [=](VDicomDS &ds, _DICOMELEMENT *k) { return ds.GetPrevKey(k, sibling); };
}
// Only the pointer to the type is captured, so it must outlive the table, as string literals do.
// Null is a legal type here and finds nothing.
KeyOperation FindFirst(const char *type, unsigned int sibling) {
  return [=](VDicomDS &ds, _DICOMELEMENT *k) { return ds.FindFirstKey(k, type, sibling); };
}
KeyOperation FindLast(const char *type, unsigned int sibling) {
  return [=](VDicomDS &ds, _DICOMELEMENT *k) { return ds.FindLastKey(k, type, sibling); };
}
// No type is passed, since the search looks for the type of the record it starts from: from S2, a
// STUDY, it passes over P2 and gives S3.
KeyOperation FindNext(unsigned int sibling) {
  return [=](VDicomDS &ds, _DICOMELEMENT *k) { return ds.FindNextKey(k, sibling); };
}
KeyOperation FindPrev(unsigned int sibling) {
  return [=](VDicomDS &ds, _DICOMELEMENT *k) { return ds.FindPrevKey(k, sibling); };
}
// These three must stay above kWalks. Objects of one source file that need run-time initialization
// are set up in order of definition, and the table copies them; copied too early they would be
// empty functions that throw when called.
const KeyOperation kParent = [](VDicomDS &ds, _DICOMELEMENT *k) { return ds.GetParentKey(k); };
const KeyOperation kChild = [](VDicomDS &ds, _DICOMELEMENT *k) { return ds.GetChildKey(k); };
const KeyOperation kRoot = [](VDicomDS &ds, _DICOMELEMENT *k) { return ds.GetRootKey(k); };

// The tree: P1 [S1 [R1, R2], S2], P2 [S3], P3.
const WalkCase kWalks[] = {
    {"first of all", First(0), "", "P1"},
    {"first of the walk", First(0), "R2", "P1"},
    {"first of the level", First(1), "R2", "R1"},
    {"first top-level", First(1), "", "P1"},
    {"last of all", Last(0), "", "P3"},
    {"last of the walk", Last(0), "S1", "P3"},
    {"last of the level", Last(1), "S1", "S2"},
    {"last top-level", Last(1), "", "P3"},
    {"next on the level", Next(1), "S1", "S2"},
    {"end of a level", Next(1), "R2", ""},
    {"next up a level", Next(0), "R2", "S2"},
    {"next up two levels", Next(0), "S2", "P2"},
    {"next at the end", Next(0), "P3", ""},
    {"prev down to the last below", Prev(0), "P2", "S2"},
    {"prev to the parent", Prev(0), "S1", "P1"},
    {"prev on the level", Prev(1), "P2", "P1"},
    {"start of a level", Prev(1), "S1", ""},
    {"parent", kParent, "R2", "S1"},
    {"parent of a later sibling", kParent, "S2", "P1"},
    {"no parent at the top", kParent, "P2", ""},
    {"child", kChild, "P1", "S1"},
    {"no child", kChild, "R1", ""},
    {"root", kRoot, "R2", "P1"},
    {"root of a top-level record", kRoot, "P3", "P3"},
    {"no root without a key", kRoot, "", ""},
    {"no step without a key", Next(0), "", ""},
    {"find first", FindFirst("STUDY", 0), "", "S1"},
    {"find first starts at the first", FindFirst("SERIES", 0), "P2", "R1"},
    {"find first on the level", FindFirst("STUDY", 1), "S3", "S3"},
    {"find first of no type", FindFirst("NONE", 0), "", ""},
    {"find first without a type", FindFirst(nullptr, 0), "", ""},
    {"find last", FindLast("STUDY", 0), "", "S3"},
    {"find last on the level", FindLast("STUDY", 1), "S1", "S2"},
    {"find next", FindNext(0), "S2", "S3"},
    {"find next skips others", FindNext(0), "R2", ""},
    {"find next on the level", FindNext(1), "S2", ""},
    {"find prev", FindPrev(0), "S3", "S2"},
    {"find prev on the level", FindPrev(1), "P3", "P2"},
    {"find prev at the start", FindPrev(0), "P1", ""},
};

class KeyWalk : public testing::TestWithParam<WalkCase> {};

TEST_P(KeyWalk, FollowsTheLinks) {
  const WalkCase &c = GetParam();
  VDicomDS ds;
  KeyTree tree(ds);
  // An empty name makes the tree return null, so those rows run the operation without a key.
  EXPECT_EQ(tree.NameOf(c.call(ds, tree[c.from])), c.expected);
  // Any element inside a record stands for the record.
  if (*c.from) {
    // The next-record link serves as the inner element because InsertKey gives one to each record.
    // Rows without a key are left out: ChildWith on null looks at the root level, not inside a
    // record.
    EXPECT_EQ(tree.NameOf(c.call(ds, ChildWith(ds, tree[c.from], kNextRecord))), c.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Tree, KeyWalk, testing::ValuesIn(kWalks),
                         [](const testing::TestParamInfo<WalkCase> &info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so "first of all" becomes "first_of_all".
                           std::string name = info.param.operation;
                           for (char &ch : name)
                             if (!isalnum(static_cast<unsigned char>(ch)))
                               ch = '_';
                           return name;
                         });

TEST(KeyWalk, WholeTreeBothWays) {
  VDicomDS ds;
  KeyTree tree(ds);
  // Each record comes before those below it, and these before its next sibling. Following the
  // order of insertion instead would give P1 P2 P3 S1 S2 S3 R1 R2.
  EXPECT_EQ(tree.Walk(), "P1 S1 R1 R2 S2 P2 S3 P3");
  // The walk runs from P3 back to P1 and each name is put in front, so a correct walk spells the
  // same string as the forward one.
  std::string back;
  for (_DICOMELEMENT *k = ds.GetLastKey(nullptr, 0); k; k = ds.GetPrevKey(k, 0))
    back = tree.NameOf(k) + (back.empty() ? "" : " ") + back;
  EXPECT_EQ(back, "P1 S1 R1 R2 S2 P2 S3 P3");
}

// A directory read from a file: record offsets are byte offsets, far apart.
TEST(KeyWalk, RecordsWithFileOffsets) {
  VDicomDS ds;
  KeyTree tree(ds);
  // Maps old offsets to new ones. The entry for 0 keeps "no link" as it is and makes the size 1
  // before the first record is added, so P1 gets 0x40000 and P3, the eighth on the walk, gets
  // 0x200000.
  std::map<uint32_t, uint32_t> moved{{0, 0}};
  for (_DICOMELEMENT *k = ds.GetFirstKey(nullptr, 0); k; k = ds.GetNextKey(k, 0))
    moved[k->recordOffset] = 0x40000u * static_cast<uint32_t>(moved.size());
  const std::vector<_DICOMELEMENT *> links = {ChildWith(ds, nullptr, kFirstRecord),
                                              ChildWith(ds, nullptr, kLastRecord)};
  // The records are gathered before any offset changes, because the walk itself follows the
  // offsets and would lose its way halfway through the rewriting.
  std::vector<_DICOMELEMENT *> records;
  for (_DICOMELEMENT *k = ds.GetFirstKey(nullptr, 0); k; k = ds.GetNextKey(k, 0))
    records.push_back(k);
  for (_DICOMELEMENT *k : records) {
    for (const uint32_t tag : {kNextRecord, kLowerRecord})
      ChildWith(ds, k, tag)->recordOffset = moved.at(ChildWith(ds, k, tag)->recordOffset);
    // A record's own offset and the links that name it have to move together; a link left with the
    // old number would lead nowhere.
    k->recordOffset = moved.at(k->recordOffset);
  }
  for (_DICOMELEMENT *link : links)
    link->recordOffset = moved.at(link->recordOffset);
  EXPECT_EQ(tree.Walk(), "P1 S1 R1 R2 S2 P2 S3 P3");
  EXPECT_EQ(tree.NameOf(ds.GetParentKey(tree["R2"])), "S1");
  _DICOMELEMENT *added = ds.InsertKey(tree["P3"], "STUDY", 0);
  ASSERT_NE(added, nullptr);
  // The new record takes the smallest free offset, which is 1 again now that the others start at
  // 0x40000. It is not numbered after the highest one.
  EXPECT_EQ(added->recordOffset, 1u);
  EXPECT_EQ(ds.GetChildKey(tree["P3"]), added);
}

TEST(KeyWalk, ElementsOutsideTheRecordsAreNoKeys) {
  VDicomDS ds;
  KeyTree tree(ds);
  _DICOMELEMENT *outside = Put(ds, nullptr, VTDIC_TAG(0x0010, 0x0010), 0, "X");
  // An element that belongs to no record must not be treated like a null key: GetFirstKey on null
  // starts the directory at P1, but here it has to give null. The sequence is included because it
  // holds the records without being inside one.
  for (_DICOMELEMENT *notKey :
       {outside, ChildWith(ds, nullptr, kRecordSequence), ChildWith(ds, nullptr, kFirstRecord)}) {
    EXPECT_EQ(ds.GetNextKey(notKey, 0), nullptr);
    EXPECT_EQ(ds.GetFirstKey(notKey, 0), nullptr);
    EXPECT_EQ(ds.GetParentKey(notKey), nullptr);
    EXPECT_EQ(ds.GetValueKey(notKey), nullptr);
    EXPECT_EQ(ds.FindNextKey(notKey, 0), nullptr);
  }
}

// Links read from a damaged directory may run in circles; every operation must still end,
// and a walk must meet each record once at most.
struct Damage {
  const char *name;
  const char *record;
  // Tag of the link inside the record that gets the wrong target.
  uint32_t link;
  const char *target; // "" for an offset no record has
};

// Each row bends a single link of the intact tree. For example, with R1 followed by S2, both R1
// and S1 name S2 as their next record, and R2 is no longer named by any link.
const Damage kDamages[] = {
    {"top level in a circle", "P3", kNextRecord, "P1"},
    {"level in a circle", "S2", kNextRecord, "S1"},
    {"record below itself", "S1", kLowerRecord, "S1"},
    {"ancestor below a record", "R1", kLowerRecord, "P1"},
    {"two records before one", "R1", kNextRecord, "S2"},
    {"link to nothing", "P1", kNextRecord, ""},
};

class DamagedLinks : public testing::TestWithParam<Damage> {};

TEST_P(DamagedLinks, EveryOperationEnds) {
  const Damage &d = GetParam();
  VDicomDS ds;
  KeyTree tree(ds);
  const char *names[] = {"P1", "P2", "P3", "S1", "S2", "S3", "R1", "R2"};
  _DICOMELEMENT *link = ChildWith(ds, tree[d.record], d.link);
  ASSERT_NE(link, nullptr);
  // Only the offset field is changed, while the value stored in the link element still names the
  // old target. The tree has eight records with small offsets, so 999 matches none.
  link->recordOffset = *d.target ? tree[d.target]->recordOffset : 999;

  std::set<_DICOMELEMENT *> seen;
  // The assertion also ends the loop: a walk in a circle fails at the first record it meets again
  // instead of hanging the test.
  for (_DICOMELEMENT *k = ds.GetFirstKey(nullptr, 0); k; k = ds.GetNextKey(k, 0))
    ASSERT_TRUE(seen.insert(k).second) << tree.NameOf(k) << " met twice";
  for (const char *name : names)
    for (const unsigned int sibling : {0u, 1u}) {
      // The results of the calls below are ignored, since the right answer on damaged links is
      // left open; what counts is that each call returns.
      _DICOMELEMENT *k = tree[name];
      ds.GetFirstKey(k, sibling);
      ds.GetLastKey(k, sibling);
      ds.GetRootKey(k);
      ds.GetParentKey(k);
      ds.FindFirstKey(k, "SERIES", sibling);
      ds.FindLastKey(k, "PATIENT", sibling);
      ds.FindNextKey(k, sibling);
      ds.FindPrevKey(k, sibling);
      uint32_t steps = 0;
      // The start counts as a step, so a sound walk over eight records takes at most 8. The bound
      // lets a circling walk reach 9, which fails the check below instead of running on.
      for (_DICOMELEMENT *w = k; w && steps <= 8; w = ds.GetNextKey(w, sibling))
        ++steps;
      EXPECT_LE(steps, 8u) << name;
    }
  // Counts the items of the sequence itself, so records that the links no longer reach are counted
  // too.
  const auto items = [&] { return ChildTags(ds, ChildWith(ds, nullptr, kRecordSequence)).size(); };
  ds.DeleteKey(tree[d.record]);
  EXPECT_LT(items(), 8u);
  // Each turn must remove at least one item, or the assertion stops a loop that would otherwise
  // delete forever.
  while (_DICOMELEMENT *first = ds.GetFirstKey(nullptr, 0)) {
    const size_t before = items();
    ds.DeleteKey(first);
    ASSERT_LT(items(), before);
  }
  // The loop above ends when no first record is found, whatever items remain, and the directory
  // must still accept a new record then.
  EXPECT_NE(ds.InsertKey(nullptr, "PATIENT", 0), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Directory, DamagedLinks, testing::ValuesIn(kDamages),
                         [](const testing::TestParamInfo<Damage> &info) {
                           std::string name = info.param.name;
                           for (char &ch : name)
                             if (!isalnum(static_cast<unsigned char>(ch)))
                               ch = '_';
                           return name;
                         });

} // namespace
