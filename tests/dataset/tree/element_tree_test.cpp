// The element tree: insertion order and refusals, item positions, deletion, walks, search and
// the handle check.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "dataset/tree/codes.h"
#include "dataset/tree/internals.h"
#include "dataset/tree/sibling_lists.h"
#include "dataset_test_util.h"

using namespace vtdic;
using testutil::ChildTags;

namespace {

constexpr uint32_t kPatientName = VTDIC_TAG(0x0010, 0x0010);
constexpr uint32_t kStudyDate = VTDIC_TAG(0x0008, 0x0020);
constexpr uint32_t kInstitution = VTDIC_TAG(0x0008, 0x0080);
constexpr uint32_t kSequence = VTDIC_TAG(0x0008, 0x1140);
constexpr uint32_t kCodeValue = VTDIC_TAG(0x0008, 0x0100);

TEST(ElementTree, RootLevelKeepsAscendingTagsAndRefusesDuplicates) {
  VDicomDS ds;
  ASSERT_NE(ds.InsertElement(nullptr, 0, kStudyDate, 0, 0, 0), nullptr);
  ASSERT_NE(ds.InsertElement(nullptr, 0, kPatientName, 0, 0, 0), nullptr);
  ASSERT_NE(ds.InsertElement(nullptr, 0, VTDIC_TAG(0x0008, 0x0010), 0, 0, 0), nullptr);
  ASSERT_NE(ds.InsertElement(nullptr, 0, kInstitution, 0, 0, 0), nullptr);
  EXPECT_EQ(ChildTags(ds, nullptr), (std::vector<uint32_t>{VTDIC_TAG(0x0008, 0x0010), kStudyDate,
                                                           kInstitution, kPatientName}));
  // A duplicate is refused wherever it would go, also beside a reference element.
  EXPECT_EQ(ds.InsertElement(nullptr, 0, kStudyDate, 0, 0, 0), nullptr);
  EXPECT_EQ(ds.InsertElement(ds.GetFirstElement(nullptr, 1, 1), 0, kPatientName, 0, 0, 0), nullptr);
  EXPECT_EQ(ChildTags(ds, nullptr).size(), 4u);
}

TEST(ElementTree, RefusedTags) {
  VDicomDS ds;
  for (uint32_t tag : {VTDIC_TAG(0x0028, 0x0000), VTDIC_TAG(0x0000, 0x0000),
                       kTagSequenceDelimitation, kTagItemDelimitation, kTagTrailingPadding}) {
    SCOPED_TRACE(tag);
    EXPECT_EQ(ds.InsertElement(nullptr, 0, tag, kVrOB, 0, 0), nullptr);
  }
  EXPECT_EQ(ds.GetFirstElement(nullptr, 1, 1), nullptr);
}

TEST(ElementTree, NewElementRecord) {
  VDicomDS ds;
  struct Case {
    uint32_t tag;
    uint16_t vr;
    unsigned int sequence;
    uint16_t expectedVr;
    uint32_t expectedLength;
  };
  const Case cases[] = {
      {kPatientName, 0, 0, kVrPN, 0},                   // VR from the dictionary
      {kStudyDate, kVrUN, 0, kVrDA, 0},                 // UN too
      {VTDIC_TAG(0x0029, 0x1010), 0, 0, 0, 0},          // not in the dictionary: kept
      {VTDIC_TAG(0x0029, 0x1011), kVrUN, 0, kVrUN, 0},  // likewise
      {kInstitution, kVrLT, 0, kVrLT, 0},               // given VR wins
      {kSequence, 0, 0, kVrSQ, VTDIC_UNDEFINED_LENGTH}, // SQ from the dictionary
      {VTDIC_TAG(0x0029, 0x1012), kVrOB, 1, kVrOB, VTDIC_UNDEFINED_LENGTH}, // sequence flag
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.tag);
    _DICOMELEMENT *element = ds.InsertElement(nullptr, 0, c.tag, c.vr, c.sequence, 0);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->vr, c.expectedVr);
    EXPECT_EQ(element->length, c.expectedLength);
    EXPECT_EQ(element->valueCount, 0xFFFFFFFFu);
    EXPECT_EQ(element->values, nullptr);
    EXPECT_EQ(element->recordOffset, 0u);
    ASSERT_EQ(element->segmentCount, 1u);
    EXPECT_EQ(element->segmentOffsets[0], 0xFFFFFFFFu);
    EXPECT_EQ(element->segmentLengths[0], 0u);
    EXPECT_EQ(element->segmentFiles[0], VDicomDSInternals::ScratchFile(ds));
  }
}

TEST(ElementTree, ChildrenOnlyBelowElementsOfUndefinedLength) {
  VDicomDS ds;
  _DICOMELEMENT *plain = ds.InsertElement(nullptr, 0, kInstitution, 0, 0, 0);
  // The first child of an element of defined length is accepted, a second is not.
  ASSERT_NE(ds.InsertElement(plain, 1, kCodeValue, 0, 0, 0), nullptr);
  EXPECT_EQ(ds.InsertElement(plain, 1, VTDIC_TAG(0x0008, 0x0102), 0, 0, 0), nullptr);
  _DICOMELEMENT *sequence = ds.InsertElement(nullptr, 0, kSequence, 0, 0, 0);
  _DICOMELEMENT *item = ds.InsertElement(sequence, 1, kTagItem, 0, 1, VTDIC_APPEND);
  ASSERT_NE(ds.InsertElement(item, 1, kCodeValue, 0, 0, 0), nullptr);
  ASSERT_NE(ds.InsertElement(item, 1, VTDIC_TAG(0x0008, 0x0102), 0, 0, 0), nullptr);
  EXPECT_EQ(ChildTags(ds, item), (std::vector<uint32_t>{kCodeValue, VTDIC_TAG(0x0008, 0x0102)}));
  // Beside a child: the same list.
  ASSERT_NE(ds.InsertElement(ds.GetChildElement(item, 1), 0, VTDIC_TAG(0x0008, 0x0104), 0, 0, 0),
            nullptr);
  EXPECT_EQ(ChildTags(ds, item).size(), 3u);
}

TEST(ElementTree, ItemPositions) {
  VDicomDS ds;
  _DICOMELEMENT *sequence = ds.InsertElement(nullptr, 0, kSequence, 0, 0, 0);
  _DICOMELEMENT *a = ds.InsertElement(sequence, 1, kTagItem, 0, 1, VTDIC_APPEND);
  _DICOMELEMENT *b = ds.InsertElement(sequence, 1, kTagItem, 0, 1, VTDIC_APPEND);
  _DICOMELEMENT *first = ds.InsertElement(sequence, 1, kTagItem, 0, 1, 0);
  _DICOMELEMENT *beyond = ds.InsertElement(sequence, 1, kTagItem, 0, 1, 5);
  _DICOMELEMENT *second = ds.InsertElement(sequence, 1, kTagItem, 0, 1, 1);
  // Beside an item: the position counts in the item's own list.
  _DICOMELEMENT *third = ds.InsertElement(a, 0, kTagItem, 0, 1, 2);
  std::vector<_DICOMELEMENT *> order;
  for (_DICOMELEMENT *walk = ds.GetChildElement(sequence, 1); walk;
       walk = ds.GetNextElement(walk, 1, 1))
    order.push_back(walk);
  EXPECT_EQ(order, (std::vector<_DICOMELEMENT *>{first, second, third, a, b, beyond}));
  for (_DICOMELEMENT *item : order)
    EXPECT_EQ(item->length, VTDIC_UNDEFINED_LENGTH);
}

TEST(ElementTree, MixedListsStillRefuseDuplicates) {
  // An item placed first in a list of other elements breaks the ascending order; duplicates
  // must still be found behind it.
  VDicomDS ds;
  ASSERT_NE(ds.InsertElement(nullptr, 0, kInstitution, 0, 0, 0), nullptr);
  ASSERT_NE(ds.InsertElement(nullptr, 0, kTagItem, 0, 1, 0), nullptr);
  ASSERT_NE(ds.InsertElement(nullptr, 0, kStudyDate, 0, 0, 0), nullptr);
  EXPECT_EQ(ds.InsertElement(nullptr, 0, kInstitution, 0, 0, 0), nullptr);
  EXPECT_EQ(ChildTags(ds, nullptr), (std::vector<uint32_t>{kStudyDate, kTagItem, kInstitution}));
  // A tag above the last one still goes before the first greater element, the item.
  ASSERT_NE(ds.InsertElement(nullptr, 0, kPatientName, 0, 0, 0), nullptr);
  EXPECT_EQ(ChildTags(ds, nullptr),
            (std::vector<uint32_t>{kStudyDate, kPatientName, kTagItem, kInstitution}));
}

// The insertion rules applied to a plain list, element by element: what the tree must do
// whatever it uses to place elements faster.
struct ModelList {
  std::vector<_DICOMELEMENT *> elements;

  // Where an element with the tag goes (elements.size() for the end); false for a duplicate.
  bool Place(uint32_t tag, uint32_t position, size_t *at) const {
    if (tag == kTagItem) {
      *at = std::min<size_t>(position, elements.size());
      return true;
    }
    *at = elements.size();
    for (size_t i = elements.size(); i-- > 0;) {
      if (elements[i]->tag == tag)
        return false;
      if (elements[i]->tag > tag)
        *at = i;
    }
    return true;
  }
  _DICOMELEMENT *Find(uint32_t tag) const {
    for (_DICOMELEMENT *element : elements)
      if (element->tag == tag)
        return element;
    return nullptr;
  }
};

std::vector<_DICOMELEMENT *> Children(VDicomDS &ds, _DICOMELEMENT *parent) {
  std::vector<_DICOMELEMENT *> children;
  _DICOMELEMENT *walk = parent ? ds.GetChildElement(parent, 1) : ds.GetFirstElement(nullptr, 1, 1);
  for (; walk; walk = ds.GetNextElement(walk, 1, 1))
    children.push_back(walk);
  return children;
}

// Random insertions (runs out of order, duplicates, items at every position), deletions and
// lookups in two lists, long enough to be indexed, checked against the model after each step.
// Items come in the second half only: until then every list is in ascending order.
TEST(ElementTree, AnyOrderOfInsertionsKeepsTheRulesOfAWalk) {
  VDicomDS ds;
  _DICOMELEMENT *sequence = ds.InsertElement(nullptr, 0, kSequence, 0, 0, 0);
  _DICOMELEMENT *item = ds.InsertElement(sequence, 1, kTagItem, 0, 1, VTDIC_APPEND);
  ModelList lists[2] = {{{sequence}}, {}};
  _DICOMELEMENT *const parents[2] = {nullptr, item};
  std::mt19937 random(11);
  auto pick = [&](uint32_t bound) { return static_cast<uint32_t>(random() % bound); };
  // Tags of ten groups, and a few above the item tag.
  auto randomTag = [&] {
    return pick(20) ? VTDIC_TAG(0x0009 + 2 * pick(10), 0x1000 + pick(60))
                    : VTDIC_TAG(0xFFFF, 1 + pick(8));
  };
  constexpr int kSteps = 6000;
  for (int step = 0; step < kSteps; ++step) {
    const int which = static_cast<int>(pick(2));
    ModelList &model = lists[which];
    _DICOMELEMENT *parent = parents[which];
    const uint32_t action = pick(100);
    if (action < 70) {
      // A run of consecutive tags from a random start.
      const uint32_t run = 1 + pick(8);
      uint32_t tag = randomTag();
      for (uint32_t i = 0; i < run; ++i, ++tag) {
        size_t at;
        const bool placed = model.Place(tag, 0, &at);
        _DICOMELEMENT *added = ds.InsertElement(parent, 1, tag, kVrUS, 0, 0);
        ASSERT_EQ(added != nullptr, placed) << step;
        if (placed)
          model.elements.insert(model.elements.begin() + static_cast<ptrdiff_t>(at), added);
      }
    } else if (action < 80 && step >= kSteps / 2) {
      const uint32_t position =
          pick(3) ? pick(static_cast<uint32_t>(model.elements.size()) + 2) : VTDIC_APPEND;
      size_t at;
      model.Place(kTagItem, position, &at);
      _DICOMELEMENT *added = ds.InsertElement(parent, 1, kTagItem, 0, 1, position);
      ASSERT_NE(added, nullptr);
      model.elements.insert(model.elements.begin() + static_cast<ptrdiff_t>(at), added);
    } else if (action < 90 && !model.elements.empty()) {
      const size_t at = pick(static_cast<uint32_t>(model.elements.size()));
      if (model.elements[at] != sequence) {
        ds.DeleteElement(model.elements[at]);
        model.elements.erase(model.elements.begin() + static_cast<ptrdiff_t>(at));
      }
    } else if (!model.elements.empty()) {
      const uint32_t tag = pick(8) ? randomTag() : kTagItem;
      ASSERT_EQ(ds.FindFirstElement(model.elements.back(), tag, 1), model.Find(tag)) << step;
    }
    ASSERT_EQ(Children(ds, parent), model.elements) << step;
  }
  for (const ModelList &model : lists)
    EXPECT_GT(model.elements.size(), SiblingLists::kWalkLimit * 4);
}

// Cases of the shortcuts of placement that random steps seldom meet.
TEST(ElementTree, PlacementShortcutsKeepTheRules) {
  auto tag = [](uint16_t number) { return VTDIC_TAG(0x0009, 0x1000 + number); };
  {
    // An element out of order goes behind the one linked before it only in that one's list.
    VDicomDS ds;
    _DICOMELEMENT *sequence = ds.InsertElement(nullptr, 0, kSequence, 0, 0, 0);
    _DICOMELEMENT *item = ds.InsertElement(sequence, 1, kTagItem, 0, 1, VTDIC_APPEND);
    for (uint16_t number : {40, 50})
      ds.InsertElement(item, 1, tag(number), kVrUS, 0, 0);
    for (uint16_t number : {10, 30, 20})
      ds.InsertElement(nullptr, 0, tag(number), kVrUS, 0, 0);
    ASSERT_NE(ds.InsertElement(item, 1, tag(25), kVrUS, 0, 0), nullptr);
    EXPECT_EQ(ChildTags(ds, item), (std::vector<uint32_t>{tag(25), tag(40), tag(50)}));
    EXPECT_EQ(ChildTags(ds, nullptr),
              (std::vector<uint32_t>{kSequence, tag(10), tag(20), tag(30)}));
  }
  {
    // A long list placed through its index: an item appended behind a greater tag is not the
    // first element greater than the tags below it.
    VDicomDS ds;
    // Inserted last, far down the list: the walk to its place builds the index.
    const uint16_t late = 2 * SiblingLists::kWalkLimit - 1;
    for (uint16_t number = 1; number <= late + 1; ++number)
      ASSERT_TRUE(number == late || ds.InsertElement(nullptr, 0, tag(number), kVrUS, 0, 0));
    ASSERT_NE(ds.InsertElement(nullptr, 0, tag(late), kVrUS, 0, 0), nullptr);
    const uint32_t high = VTDIC_TAG(0xFFFF, 0x0001);
    ASSERT_NE(ds.InsertElement(nullptr, 0, high, kVrUL, 0, 0), nullptr);
    ASSERT_NE(ds.InsertElement(nullptr, 0, kTagItem, 0, 1, VTDIC_APPEND), nullptr);
    ASSERT_NE(ds.InsertElement(nullptr, 0, tag(0x100), kVrUS, 0, 0), nullptr);
    const std::vector<uint32_t> tags = ChildTags(ds, nullptr);
    EXPECT_EQ(std::vector<uint32_t>(tags.end() - 3, tags.end()),
              (std::vector<uint32_t>{tag(0x100), high, kTagItem}));
    EXPECT_TRUE(std::is_sorted(tags.begin(), tags.end() - 1));
  }
}

TEST(ElementTree, DeletionReturnsNeighbourOrParent) {
  VDicomDS ds;
  _DICOMELEMENT *only = ds.InsertElement(nullptr, 0, kPatientName, 0, 0, 0);
  EXPECT_EQ(ds.DeleteElement(only), nullptr);
  EXPECT_EQ(ds.GetFirstElement(nullptr, 1, 1), nullptr);

  _DICOMELEMENT *before = ds.InsertElement(nullptr, 0, kStudyDate, 0, 0, 0);
  _DICOMELEMENT *sequence = ds.InsertElement(nullptr, 0, kSequence, 0, 0, 0);
  _DICOMELEMENT *after = ds.InsertElement(nullptr, 0, kPatientName, 0, 0, 0);
  _DICOMELEMENT *item = ds.InsertElement(sequence, 1, kTagItem, 0, 1, VTDIC_APPEND);
  _DICOMELEMENT *code = ds.InsertElement(item, 1, kCodeValue, 0, 0, 0);
  _DICOMELEMENT *last = ds.InsertElement(item, 1, VTDIC_TAG(0x0008, 0x0104), 0, 0, 0);
  EXPECT_EQ(ds.DeleteElement(last), code); // last child: the previous sibling
  EXPECT_EQ(ds.DeleteElement(code), item); // only child: the parent
  ds.InsertElement(item, 1, kCodeValue, 0, 0, 0);
  EXPECT_EQ(ds.DeleteElement(sequence), after); // with everything below it
  EXPECT_EQ(ChildTags(ds, nullptr), (std::vector<uint32_t>{kStudyDate, kPatientName}));
  EXPECT_EQ(ds.GetNextElement(before, 0, 1), after);
  EXPECT_EQ(ds.DeleteElement(nullptr), nullptr);
}

TEST(ElementTree, BusyDataSetRefusesChanges) {
  VDicomDS ds;
  _DICOMELEMENT *element = ds.InsertElement(nullptr, 0, kPatientName, 0, 0, 0);
  VDicomDSInternals::SetBusy(ds, true);
  EXPECT_EQ(ds.InsertElement(nullptr, 0, kStudyDate, 0, 0, 0), nullptr);
  EXPECT_EQ(ds.DeleteElement(element), nullptr);
  VDicomDSInternals::SetBusy(ds, false);
  EXPECT_EQ(ds.ExistsElement(element), 1u);
}

// A data set with volatile elements at the root, a nested sequence and encapsulated pixel data:
//   (0002,0010)v (0008,0016) (0008,1140)[item[(0008,0100) (0028,0010)v]] (0028,0010)v
//   (7FE0,0010)[item v, item v]
class Walks : public ::testing::Test {
protected:
  void SetUp() override {
    ds.InsertElement(nullptr, 0, VTDIC_TAG(0x0002, 0x0010), 0, 0, 0);
    ds.InsertElement(nullptr, 0, kTagSopClass, 0, 0, 0);
    sequence = ds.InsertElement(nullptr, 0, kSequence, 0, 0, 0);
    item = ds.InsertElement(sequence, 1, kTagItem, 0, 1, VTDIC_APPEND);
    ds.InsertElement(item, 1, kCodeValue, 0, 0, 0);
    nestedRows = ds.InsertElement(item, 1, VTDIC_TAG(0x0028, 0x0010), 0, 0, 0);
    ds.InsertElement(nullptr, 0, VTDIC_TAG(0x0028, 0x0010), 0, 0, 0);
    pixels = ds.InsertElement(nullptr, 0, kTagPixelData, kVrOB, 1, 0);
    fragment = ds.InsertElement(pixels, 1, kTagItem, 0, 0, VTDIC_APPEND);
    ds.InsertElement(pixels, 1, kTagItem, 0, 0, VTDIC_APPEND);
  }

  std::vector<uint32_t> Forwards(unsigned int sameLevel, unsigned int includeVolatile,
                                 _DICOMELEMENT *start = nullptr) {
    std::vector<uint32_t> tags;
    for (_DICOMELEMENT *walk = ds.GetFirstElement(start, sameLevel, includeVolatile); walk;
         walk = ds.GetNextElement(walk, sameLevel, includeVolatile))
      tags.push_back(walk->tag);
    return tags;
  }
  std::vector<uint32_t> Backwards(unsigned int sameLevel, unsigned int includeVolatile,
                                  _DICOMELEMENT *start = nullptr) {
    std::vector<uint32_t> tags;
    for (_DICOMELEMENT *walk = ds.GetLastElement(start, sameLevel, includeVolatile); walk;
         walk = ds.GetPrevElement(walk, sameLevel, includeVolatile))
      tags.insert(tags.begin(), walk->tag);
    return tags;
  }

  VDicomDS ds;
  _DICOMELEMENT *sequence, *item, *nestedRows, *pixels, *fragment;
};

TEST_F(Walks, PreOrderAndSameLevel) {
  const uint32_t ts = VTDIC_TAG(0x0002, 0x0010);
  const uint32_t rows = VTDIC_TAG(0x0028, 0x0010);
  const std::vector<uint32_t> all = {ts,   kTagSopClass, kSequence,     kTagItem, kCodeValue,
                                     rows, rows,         kTagPixelData, kTagItem, kTagItem};
  const std::vector<uint32_t> stable = {kTagSopClass, kSequence, kTagItem, kCodeValue,
                                        kTagPixelData};
  EXPECT_EQ(Forwards(0, 1), all);
  EXPECT_EQ(Backwards(0, 1), all);
  EXPECT_EQ(Forwards(0, 0), stable);
  EXPECT_EQ(Backwards(0, 0), stable);
  const std::vector<uint32_t> root = {ts, kTagSopClass, kSequence, rows, kTagPixelData};
  EXPECT_EQ(Forwards(1, 1), root);
  EXPECT_EQ(Backwards(1, 1), root);
  EXPECT_EQ(Forwards(1, 0), (std::vector<uint32_t>{kTagSopClass, kSequence, kTagPixelData}));
  EXPECT_EQ(Forwards(1, 0, nestedRows), (std::vector<uint32_t>{kCodeValue}));
  EXPECT_EQ(Backwards(1, 1, nestedRows), (std::vector<uint32_t>{kCodeValue, rows}));
}

TEST_F(Walks, ChildrenParentsAndLevels) {
  EXPECT_EQ(ds.GetChildElement(pixels, 0), nullptr); // fragments are volatile
  EXPECT_EQ(ds.GetChildElement(pixels, 1), fragment);
  EXPECT_EQ(ds.GetChildElement(item, 0)->tag, kCodeValue);
  EXPECT_EQ(ds.GetParentElement(nestedRows), item);
  EXPECT_EQ(ds.GetParentElement(item), sequence);
  EXPECT_EQ(ds.GetParentElement(sequence), nullptr);
  EXPECT_EQ(ds.GetRootElement(nestedRows), sequence);
  EXPECT_EQ(ds.GetRootElement(sequence), sequence);
  EXPECT_EQ(ds.GetLevelElement(sequence), 0u);
  EXPECT_EQ(ds.GetLevelElement(item), 1u);
  EXPECT_EQ(ds.GetLevelElement(nestedRows), 2u);
  EXPECT_EQ(ds.IsVolatileElement(fragment), 1u);
  EXPECT_EQ(ds.IsVolatileElement(nestedRows), 1u); // wherever it stands
  EXPECT_EQ(ds.IsVolatileElement(item), 0u);       // items elsewhere are not
  EXPECT_EQ(ds.IsVolatileElement(nullptr), 0u);
}

TEST_F(Walks, Search) {
  const uint32_t rows = VTDIC_TAG(0x0028, 0x0010);
  EXPECT_EQ(ds.FindFirstElement(nullptr, kCodeValue, 0), ds.GetChildElement(item, 1));
  EXPECT_EQ(ds.FindFirstElement(nullptr, kCodeValue, 1), nullptr);
  EXPECT_EQ(ds.FindFirstElement(nullptr, rows, 0), nestedRows);
  _DICOMELEMENT *rootRows = ds.FindLastElement(nullptr, rows, 1);
  ASSERT_NE(rootRows, nullptr);
  EXPECT_EQ(ds.GetLevelElement(rootRows), 0u);
  EXPECT_EQ(ds.FindLastElement(nullptr, rows, 0), rootRows);
  EXPECT_EQ(ds.FindNextElement(nestedRows, 0), rootRows);
  EXPECT_EQ(ds.FindPrevElement(rootRows, 0), nestedRows);
  EXPECT_EQ(ds.FindNextElement(nestedRows, 1), nullptr);
  // Same level from an element: that element's list; volatile elements are found.
  EXPECT_EQ(ds.FindFirstElement(nestedRows, rows, 1), nestedRows);
  EXPECT_EQ(ds.FindFirstElement(fragment, kTagItem, 1), fragment);
  EXPECT_EQ(ds.FindNextElement(fragment, 1), ds.GetLastElement(fragment, 1, 1));
  EXPECT_EQ(ds.FindNextElement(nullptr, 0), nullptr);
}

unsigned int CountReports(_DICOMELEMENT *, uint16_t flags, void *user) {
  if (flags == VTDIC_CHECK_FOREIGN_ELEMENT)
    ++*static_cast<int *>(user);
  return 1;
}

TEST_F(Walks, ForeignHandlesAreReportedWhileDebugging) {
  VDicomDS other;
  _DICOMELEMENT *foreign = other.InsertElement(nullptr, 0, kPatientName, 0, 0, 0);
  int reports = 0;
  // Without a callback, handles are trusted.
  EXPECT_EQ(ds.GetLevelElement(foreign), 0u);
  EXPECT_EQ(reports, 0);
  ds.SetDebugDS(CountReports, &reports);
  EXPECT_EQ(ds.InsertElement(foreign, 0, kStudyDate, 0, 0, 0), nullptr);
  EXPECT_EQ(ds.DeleteElement(foreign), nullptr);
  EXPECT_EQ(ds.GetRootElement(foreign), nullptr);
  EXPECT_EQ(ds.GetParentElement(foreign), nullptr);
  EXPECT_EQ(ds.GetChildElement(foreign, 1), nullptr);
  EXPECT_EQ(ds.GetFirstElement(foreign, 1, 1), nullptr);
  EXPECT_EQ(ds.GetLastElement(foreign, 1, 1), nullptr);
  EXPECT_EQ(ds.GetPrevElement(foreign, 1, 1), nullptr);
  EXPECT_EQ(ds.GetNextElement(foreign, 1, 1), nullptr);
  EXPECT_EQ(ds.GetLevelElement(foreign), 0u);
  EXPECT_EQ(ds.IsVolatileElement(foreign), 1u);
  EXPECT_EQ(ds.FindFirstElement(foreign, kPatientName, 1), nullptr);
  EXPECT_EQ(ds.FindLastElement(foreign, kPatientName, 1), nullptr);
  EXPECT_EQ(ds.FindNextElement(foreign, 1), nullptr);
  EXPECT_EQ(ds.FindPrevElement(foreign, 1), nullptr);
  uint8_t byte = 0;
  EXPECT_EQ(ds.SetBinaryValue(foreign, &byte, 1), 0u);
  EXPECT_EQ(ds.GetBinaryValue(foreign, &byte, 1), 0u);
  EXPECT_EQ(ds.InsertBinaryValue(foreign, &byte, 0, 1), 0u);
  EXPECT_EQ(reports, 18);
  // Not checked: the membership test itself and the recorded offsets.
  EXPECT_EQ(ds.ExistsElement(foreign), 0u);
  EXPECT_EQ(ds.GetElementOffset(foreign), 0u);
  EXPECT_EQ(reports, 18);
  // Own handles pass.
  EXPECT_EQ(ds.GetParentElement(nestedRows), item);
  EXPECT_EQ(reports, 18);
  ds.SetDebugDS(nullptr, nullptr);
  EXPECT_EQ(ds.GetParentElement(foreign), nullptr);
  EXPECT_EQ(reports, 18);
  EXPECT_EQ(other.ExistsElement(foreign), 1u);
}

TEST(ElementTree, RecordedOffsetsNeedTheFlagAndDieWithTheElement) {
  VDicomDS ds;
  _DICOMELEMENT *element = ds.InsertElement(nullptr, 0, kPatientName, 0, 0, 0);
  VDicomDSInternals::RecordElementOffset(ds, element, 132);
  EXPECT_EQ(ds.GetElementOffset(element), 0u);
  VDicomDSInternals::SetFlags(ds, VTDIC_DS_DEFAULT | VTDIC_DS_ELEMENT_OFFSETS);
  EXPECT_EQ(ds.GetElementOffset(element), 132u);
  EXPECT_EQ(ds.GetElementOffset(nullptr), 0u);
  ds.DeleteElement(element);
  // A new element may take the freed record's address: it must not inherit the offset.
  _DICOMELEMENT *fresh = ds.InsertElement(nullptr, 0, kPatientName, 0, 0, 0);
  EXPECT_EQ(ds.GetElementOffset(fresh), 0u);
}

} // namespace
