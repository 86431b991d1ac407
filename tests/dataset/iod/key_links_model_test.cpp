// Directory records with links drawn at random, as a damaged file may hold them: whatever the
// links, the walks must agree with each other, meet every record at most once and end, and
// deletion must take exactly the records below.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

#include "modules_test_util.h"

using namespace testutil;

namespace {

std::vector<_DICOMELEMENT *> Records(VDicomDS &ds) {
  std::vector<_DICOMELEMENT *> records;
  _DICOMELEMENT *sequence = ChildWith(ds, nullptr, kRecordSequence);
  for (_DICOMELEMENT *k = sequence ? ds.GetChildElement(sequence, 1) : nullptr; k;
       k = ds.GetNextElement(k, 1, 1))
    records.push_back(k);
  return records;
}

// The records below a record, by the child and same-level links.
void CollectBelow(VDicomDS &ds, _DICOMELEMENT *record, std::set<_DICOMELEMENT *> &below) {
  for (_DICOMELEMENT *k = ds.GetChildKey(record); k; k = ds.GetNextKey(k, 1))
    if (below.insert(k).second)
      CollectBelow(ds, k, below);
}

void ExpectConsistentWalks(VDicomDS &ds) {
  const std::vector<_DICOMELEMENT *> records = Records(ds);
  for (_DICOMELEMENT *k : records) {
    if (_DICOMELEMENT *next = ds.GetNextKey(k, 1)) {
      EXPECT_EQ(ds.GetPrevKey(next, 1), k);
    }
    if (_DICOMELEMENT *prev = ds.GetPrevKey(k, 1)) {
      EXPECT_EQ(ds.GetNextKey(prev, 1), k);
    }
    if (_DICOMELEMENT *next = ds.GetNextKey(k, 0)) {
      EXPECT_EQ(ds.GetPrevKey(next, 0), k);
    }
    if (_DICOMELEMENT *child = ds.GetChildKey(k)) {
      EXPECT_EQ(ds.GetFirstKey(child, 1), child);
      for (_DICOMELEMENT *m = child; m; m = ds.GetNextKey(m, 1))
        EXPECT_EQ(ds.GetParentKey(m), k);
    }
    _DICOMELEMENT *root = ds.GetRootKey(k);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(ds.GetParentKey(root), nullptr);
    EXPECT_EQ(ds.GetFirstKey(k, 0), ds.GetFirstKey(root, 1));
  }
  std::set<_DICOMELEMENT *> seen;
  for (_DICOMELEMENT *k = ds.GetFirstKey(nullptr, 0); k; k = ds.GetNextKey(k, 0))
    ASSERT_TRUE(seen.insert(k).second);
  EXPECT_LE(seen.size(), records.size());
}

TEST(KeyLinksModel, RandomLinksStayATree) {
  std::mt19937 random(20240601);
  for (int round = 0; round < 150; ++round) {
    SCOPED_TRACE(round);
    VDicomDS ds;
    const uint32_t count = 1 + random() % 12;
    for (uint32_t i = 0; i < count; ++i)
      ds.InsertKey(nullptr, "PATIENT", 0);
    // Links to any record, to itself, or to nothing.
    std::vector<_DICOMELEMENT *> records = Records(ds);
    for (_DICOMELEMENT *k : records)
      for (const uint32_t tag : {kNextRecord, kLowerRecord})
        if (random() % 3 != 0)
          ChildWith(ds, k, tag)->recordOffset =
              random() % 8 == 0 ? 0 : records[random() % count]->recordOffset;
    ChildWith(ds, nullptr, kFirstRecord)->recordOffset = records[random() % count]->recordOffset;

    ExpectConsistentWalks(ds);
    _DICOMELEMENT *victim = records[random() % count];
    std::set<_DICOMELEMENT *> below;
    CollectBelow(ds, victim, below);
    below.erase(victim);
    const size_t before = Records(ds).size();
    ds.DeleteKey(victim);
    EXPECT_EQ(Records(ds).size(), before - 1 - below.size());
    ExpectConsistentWalks(ds);
  }
}

} // namespace
