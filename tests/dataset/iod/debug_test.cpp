// The debug check: with a callback installed, a handle of another data set is reported and
// refused by every module and key operation that takes one.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "key_tree.h"
#include "modules_test_util.h"

using namespace testutil;

namespace {

// Runs the key operations with a foreign handle, an own handle and null, and watches what the
// callback installed by SetDebugDS hears. Operations wraps the calls in lambdas of one signature
// that answer true for failure, so both tests loop over the same table. Record appends a Report to
// the vector behind userData, and stores that pointer too, which lets a test see that it arrived
// unchanged. The vector has to outlive the data set's use of the callback.
struct Report {
  _DICOMELEMENT *element;
  uint16_t flags;
  void *userData;
};

// Keeps the calls apart instead of merging their flags, so a handle reported twice shows as two
// entries.
unsigned int Record(_DICOMELEMENT *element, uint16_t flags, void *userData) {
  static_cast<std::vector<Report> *>(userData)->push_back({element, flags, userData});
  return 1;
}

using Operation = std::function<bool(VDicomDS &, _DICOMELEMENT *)>; // true: it failed

// An operation added here is covered by both tests. Its lambda must turn a null result into true.
const std::vector<std::pair<const char *, Operation>> &Operations() {
  static const std::vector<std::pair<const char *, Operation>> operations = {
      {"InsertKey", [](VDicomDS &ds, _DICOMELEMENT *k) { return !ds.InsertKey(k, "PATIENT", 1); }},
      {"DeleteKey",
       [](VDicomDS &ds, _DICOMELEMENT *k) {
         // No result is looked at here, so this always counts as failed; whether something was
         // deleted shows in the tree comparisons after the loop.
         ds.DeleteKey(k);
         return true;
       }},
      {"GetRootKey", [](VDicomDS &ds, _DICOMELEMENT *k) { return !ds.GetRootKey(k); }},
      {"GetParentKey", [](VDicomDS &ds, _DICOMELEMENT *k) { return !ds.GetParentKey(k); }},
      {"GetChildKey", [](VDicomDS &ds, _DICOMELEMENT *k) { return !ds.GetChildKey(k); }},
      {"GetFirstKey", [](VDicomDS &ds, _DICOMELEMENT *k) { return !ds.GetFirstKey(k, 0); }},
      {"GetLastKey", [](VDicomDS &ds, _DICOMELEMENT *k) { return !ds.GetLastKey(k, 1); }},
      {"GetPrevKey", [](VDicomDS &ds, _DICOMELEMENT *k) { return !ds.GetPrevKey(k, 0); }},
      {"GetNextKey", [](VDicomDS &ds, _DICOMELEMENT *k) { return !ds.GetNextKey(k, 0); }},
      {"FindFirstKey",
       [](VDicomDS &ds, _DICOMELEMENT *k) { return !ds.FindFirstKey(k, "PATIENT", 0); }},
      {"FindLastKey",
       [](VDicomDS &ds, _DICOMELEMENT *k) { return !ds.FindLastKey(k, "STUDY", 0); }},
      {"FindPrevKey", [](VDicomDS &ds, _DICOMELEMENT *k) { return !ds.FindPrevKey(k, 0); }},
      {"FindNextKey", [](VDicomDS &ds, _DICOMELEMENT *k) { return !ds.FindNextKey(k, 0); }},
      {"GetValueKey", [](VDicomDS &ds, _DICOMELEMENT *k) { return !ds.GetValueKey(k); }},
  };
  return operations;
}

TEST(DebugCheck, ForeignHandlesAreReportedAndRefused) {
  VDicomDS ds;
  KeyTree tree(ds);
  VDicomDS other;
  KeyTree otherTree(other);
  std::vector<Report> reports;
  ds.SetDebugDS(Record, &reports);
  const auto shape = TreeShape(ds);
  for (const auto &[name, operation] : Operations()) {
    SCOPED_TRACE(name);
    // Emptied for each operation, so the size of 1 below means one report per call.
    reports.clear();
    _DICOMELEMENT *foreign = otherTree["S2"]; // would give a result in its own data set
    EXPECT_TRUE(operation(ds, foreign));
    // An ASSERT because the lines below index the first report.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].element, foreign);
    EXPECT_EQ(reports[0].flags, VTDIC_CHECK_FOREIGN_ELEMENT);
    EXPECT_EQ(reports[0].userData, &reports);
  }
  // A refused operation may change neither the data set it was called on nor the one that owns the
  // handle.
  EXPECT_EQ(TreeShape(ds), shape);
  EXPECT_EQ(otherTree.Walk(), "P1 S1 R1 R2 S2 P2 S3 P3");
}

TEST(DebugCheck, OwnHandlesAndNullAreNotReported) {
  std::vector<Report> reports;
  for (const auto &[name, operation] : Operations()) {
    // Built anew for each operation, since InsertKey and DeleteKey change the tree.
    VDicomDS own;
    KeyTree tree(own);
    own.SetDebugDS(Record, &reports);
    // The results do not matter here, only that nothing is reported.
    operation(own, tree["S2"]);
    operation(own, nullptr);
    EXPECT_TRUE(reports.empty()) << name;
  }
  VDicomDS ds;
  ds.SetDebugDS(Record, &reports);
  ds.InitDS(0, 0);
  ds.InsertModule(0, 1);
  ds.GetCountModule();
  ds.DeleteModule(0);
  // The check gets no callback of its own, and the debug callback must hear nothing from it
  // either.
  ds.ConformanceDS(nullptr, nullptr);
  EXPECT_TRUE(reports.empty());
  ds.SetDebugDS(nullptr, nullptr); // switched off: the handle is trusted again
  VDicomDS other;
  KeyTree otherTree(other);
  EXPECT_EQ(ds.GetNextKey(otherTree["S2"], 0), nullptr);
  EXPECT_TRUE(reports.empty());
}

} // namespace
