/*
 * Exercises the process-wide list of context groups, which callers fill from built-in tables by
 * identifier or by hand, then search, edit, delete and restore. The tests share that list, so each
 * builds the state it needs and the fixture empties it afterwards. Pointers that come back from a
 * search or an insertion refer to live entries, and they serve as handles for the calls on
 * concepts. The last test goes below the public calls and hands a small table of its own to the
 * row expander, to reach includes that form a cycle.
 */
#include <vtdic/context_group.h>
#include <vtdic/results.h>

#include <string>

#include "dictionary/context_group_rows.h"
#include "dictionary/generated/builtin_tables.h"

#include <gtest/gtest.h>

namespace {

// Version record for hand-made groups. Its last member is the offset, 100, which InsertGroup reads
// back together with the year.
const _VALUEDATETIME kVersion = {2024, 6, 11, 12, 30, 0, 0, 100};

class ContextGroups : public ::testing::Test {
protected:
  // A group left behind would spoil the counts of the next test, many of which expect a list that
  // starts empty. The check also makes every test confirm that Reset removes whatever it added.
  void TearDown() override {
    VDicomContextGroup::Reset();
    EXPECT_EQ(VDicomContextGroup::GetCount(), 0u);
  }
};

// Find does not load on demand: "CID 4" is a valid built-in identifier, yet it stays unknown until
// Load is called.
TEST_F(ContextGroups, NothingIsLoadedUntilLoad) {
  EXPECT_EQ(VDicomContextGroup::GetCount(), 0u);
  EXPECT_EQ(VDicomContextGroup::Find("CID 4"), nullptr);
}

TEST_F(ContextGroups, LoadOneGroup) {
  // Surrounding blanks and letter case of the identifier do not matter; the group still appears
  // under the table's spelling "CID 4".
  ASSERT_EQ(VDicomContextGroup::Load("  cid 4 "), VTDIC_OK);
  tagDICOMCONTEXTGROUP *group = VDicomContextGroup::Find("CID 4");
  ASSERT_NE(group, nullptr);
  EXPECT_STREQ(group->identifier, "CID 4");
  EXPECT_STREQ(group->name, "Anatomic Region");
  EXPECT_EQ(group->extensible, 1u);
  EXPECT_EQ(group->version->year, 2025);
  EXPECT_EQ(group->version->month, 4);
  EXPECT_EQ(group->version->day, 1);
  EXPECT_EQ(group->version->hours, 0);
  // Its own rows with the included groups' concepts (and theirs) where the includes stand.
  EXPECT_EQ(VDicomContextGroup::GetCountCodedConcept(group), 511u);
  EXPECT_EQ(VDicomContextGroup::GetCount(), 1u) << "included groups are not added";

  // Loading a group that is already listed succeeds without adding a second group or appending the
  // concepts again, so the earlier pointer still shows 511.
  EXPECT_EQ(VDicomContextGroup::Load("CID 4"), VTDIC_OK);
  EXPECT_EQ(VDicomContextGroup::GetCount(), 1u);
  EXPECT_EQ(VDicomContextGroup::GetCountCodedConcept(group), 511u);
}

TEST_F(ContextGroups, IncludedConceptsStandWhereTheIncludeIs) {
  ASSERT_EQ(VDicomContextGroup::Load("CID 30"), VTDIC_OK); // includes CID 29 first
  tagDICOMCONTEXTGROUP *devices = VDicomContextGroup::Find("cid 30");
  // CID 29 supplies the concepts at indexes 0 to 50, and the remaining 13 follow from index 51,
  // which makes 64. Index 64 is therefore the first one past the end.
  ASSERT_EQ(VDicomContextGroup::GetCountCodedConcept(devices), 64u);
  EXPECT_STREQ(VDicomContextGroup::GetFirstCodedConcept(devices)->value, "AR");
  EXPECT_STREQ(VDicomContextGroup::FindIndexCodedConcept(devices, 51)->value, "ARCHIVE");
  EXPECT_EQ(VDicomContextGroup::FindIndexCodedConcept(devices, 64), nullptr);
  // Expanding the include did not put CID 29 itself in the list, so it takes a Load of its own
  // before Find can return it.
  ASSERT_EQ(VDicomContextGroup::Load("CID 29"), VTDIC_OK);
  EXPECT_EQ(VDicomContextGroup::GetCountCodedConcept(VDicomContextGroup::Find("CID 29")), 51u);
}

TEST_F(ContextGroups, LoadRefusals) {
  // An unknown number, an empty text and a blank one are refused. "CID4" fails too, because the
  // blank inside an identifier counts, unlike the blanks around it.
  for (const char *identifier : {"CID 999999", "", "   ", "CID4"})
    EXPECT_EQ(VDicomContextGroup::Load(identifier), VTDIC_ERR_ARGUMENT) << identifier;
  // A group of the application with a built-in identifier is kept as it is.
  tagDICOMCONTEXTGROUP *own = VDicomContextGroup::Insert("CID 2", "Mine", 0, &kVersion, 0);
  ASSERT_NE(own, nullptr);
  // The identifier is already taken, so Load reports success but does not fill in the built-in
  // concepts; the count of 0 below shows it.
  EXPECT_EQ(VDicomContextGroup::Load("CID 2"), VTDIC_OK);
  EXPECT_EQ(VDicomContextGroup::GetCount(), 1u);
  EXPECT_EQ(VDicomContextGroup::GetCountCodedConcept(own), 0u);
}

TEST_F(ContextGroups, LoadAll) {
  ASSERT_EQ(VDicomContextGroup::Load("CID 2"), VTDIC_OK);
  // A null identifier asks for all built-in groups. CID 2 was loaded before and keeps its place at
  // index 0, the others are appended after it, and it is not counted twice. Repeating the call
  // adds nothing.
  ASSERT_EQ(VDicomContextGroup::Load(nullptr), VTDIC_OK);
  EXPECT_EQ(VDicomContextGroup::GetCount(), 1422u);
  EXPECT_STREQ(VDicomContextGroup::GetFirst()->identifier, "CID 2");
  EXPECT_STREQ(VDicomContextGroup::FindIndex(1)->identifier, "CID 4");
  ASSERT_EQ(VDicomContextGroup::Load(nullptr), VTDIC_OK);
  EXPECT_EQ(VDicomContextGroup::GetCount(), 1422u);
}

TEST_F(ContextGroups, InsertGroup) {
  // A missing version, a blank identifier and a missing name each make Insert return null without
  // adding a group.
  EXPECT_EQ(VDicomContextGroup::Insert("CID 9000", "Own", 1, nullptr, 0), nullptr);
  EXPECT_EQ(VDicomContextGroup::Insert("  ", "Own", 1, &kVersion, 0), nullptr);
  EXPECT_EQ(VDicomContextGroup::Insert("CID 9000", nullptr, 1, &kVersion, 0), nullptr);

  _VALUEDATETIME version = kVersion;
  tagDICOMCONTEXTGROUP *first =
      VDicomContextGroup::Insert("  CID 9000 ", " Own Group ", 1, &version, 0);
  ASSERT_NE(first, nullptr);
  version.year = 1999;
  EXPECT_STREQ(first->identifier, "CID 9000");
  EXPECT_STREQ(first->name, "Own Group");
  EXPECT_EQ(first->version->year, 2024) << "the version record is copied";
  EXPECT_EQ(first->version->offset, 100);

  // With the unique flag an identifier that differs just in case counts as taken. Without the flag
  // the duplicate goes in behind the first group, and Find keeps returning the earlier one.
  EXPECT_EQ(VDicomContextGroup::Insert("cid 9000", "Again", 1, &kVersion, VTDIC_CONTEXT_UNIQUE),
            nullptr);
  tagDICOMCONTEXTGROUP *second = VDicomContextGroup::Insert("cid 9000", "Again", 0, &kVersion, 0);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(VDicomContextGroup::Find(" CID 9000"), first);
  EXPECT_EQ(VDicomContextGroup::Find(nullptr), nullptr);
  EXPECT_EQ(VDicomContextGroup::Find(" "), nullptr);

  // Delete returns the group that followed the deleted one, which lets a caller go on walking.
  // When nothing is left it returns null. Exists accepts the pointer of a deleted group and
  // answers 0.
  EXPECT_EQ(VDicomContextGroup::Delete(first), second);
  EXPECT_EQ(VDicomContextGroup::Exists(first), 0u);
  EXPECT_EQ(VDicomContextGroup::Delete(second), nullptr);
  EXPECT_EQ(VDicomContextGroup::Delete(nullptr), nullptr);
}

TEST_F(ContextGroups, InsertAndFindConcepts) {
  tagDICOMCONTEXTGROUP *group = VDicomContextGroup::Insert("CID 9001", "Own", 1, &kVersion, 0);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(VDicomContextGroup::InsertCodedConcept(nullptr, "DCM", nullptr, "1", "One", nullptr,
                                                   nullptr, 0),
            nullptr);
  // Each row used below breaks one rule. Designator, value and meaning are required, whereas
  // scheme version and creator may be null but not blank.
  struct Refused {
    const char *designator, *schemeVersion, *value, *meaning, *creator;
  };
  for (const Refused &r :
       {Refused{" ", nullptr, "1", "One", nullptr}, Refused{"DCM", nullptr, "", "One", nullptr},
        Refused{"DCM", nullptr, "1", nullptr, nullptr}, Refused{"DCM", "  ", "1", "One", nullptr},
        Refused{"DCM", nullptr, "1", "One", " "}})
    EXPECT_EQ(VDicomContextGroup::InsertCodedConcept(group, r.designator, r.schemeVersion, r.value,
                                                     r.meaning, nullptr, r.creator, 0),
              nullptr);

  _VALUEDATETIME local = kVersion;
  tagDICOMCODEDCONCEPT *snomed = VDicomContextGroup::InsertCodedConcept(
      group, " SNM3 ", " 1.0 ", " T-D4000 ", " Abdomen ", &local, " 1.2.3 ", 0);
  ASSERT_NE(snomed, nullptr);
  // Changed after the insertion, so the day of 11 read back below shows that the concept holds its
  // own copy of the local version.
  local.day = 1;
  EXPECT_STREQ(snomed->designator, "SNM3");
  EXPECT_STREQ(snomed->schemeVersion, "1.0");
  EXPECT_STREQ(snomed->value, "T-D4000");
  EXPECT_STREQ(snomed->meaning, "Abdomen");
  EXPECT_STREQ(snomed->creatorUID, "1.2.3");
  EXPECT_EQ(snomed->localVersion->day, 11);
  tagDICOMCODEDCONCEPT *dcm = VDicomContextGroup::InsertCodedConcept(
      group, "DCM", nullptr, "113000", "Of Interest", nullptr, nullptr, 0);
  ASSERT_NE(dcm, nullptr);
  // Optional parts that were not given stay null instead of becoming empty strings, so readers
  // must test them before use.
  EXPECT_EQ(dcm->schemeVersion, nullptr);
  EXPECT_EQ(dcm->localVersion, nullptr);

  // Designator and value are compared without regard to case or surrounding blanks. In addition
  // "99SDM" finds a concept stored under "SNM3", so the two designators count as the same scheme,
  // while "SRT" does not.
  EXPECT_EQ(VDicomContextGroup::FindCodedConcept(group, "99sdm", "t-d4000"), snomed);
  EXPECT_EQ(VDicomContextGroup::FindCodedConcept(group, " snm3", "T-D4000 "), snomed);
  EXPECT_EQ(VDicomContextGroup::FindCodedConcept(group, "SRT", "T-D4000"), nullptr);
  EXPECT_EQ(VDicomContextGroup::FindCodedConcept(group, "DCM", ""), nullptr);
  EXPECT_EQ(VDicomContextGroup::FindCodedConcept(nullptr, "DCM", "113000"), nullptr);
  // Uniqueness rests on designator and value: the meaning "Dup" differs from "Of Interest", yet
  // the concept is refused. Without the flag the same call succeeds.
  EXPECT_EQ(VDicomContextGroup::InsertCodedConcept(group, "dcm", nullptr, "113000", "Dup", nullptr,
                                                   nullptr, VTDIC_CONTEXT_UNIQUE),
            nullptr);
  EXPECT_NE(VDicomContextGroup::InsertCodedConcept(group, "dcm", nullptr, "113000", "Dup", nullptr,
                                                   nullptr, 0),
            nullptr);

  EXPECT_EQ(VDicomContextGroup::GetContextGroup(dcm), group);
  EXPECT_EQ(VDicomContextGroup::ExistsCodedConcept(dcm), 1u);
  // The two existence checks keep groups and concepts apart, so the address of one kind is not
  // accepted as the other.
  EXPECT_EQ(VDicomContextGroup::Exists(reinterpret_cast<tagDICOMCONTEXTGROUP *>(dcm)), 0u);
  EXPECT_EQ(VDicomContextGroup::ExistsCodedConcept(reinterpret_cast<tagDICOMCODEDCONCEPT *>(group)),
            0u);
  EXPECT_EQ(VDicomContextGroup::GetCountCodedConcept(group), 3u);
  tagDICOMCODEDCONCEPT *last = VDicomContextGroup::GetLastCodedConcept(group);
  EXPECT_EQ(VDicomContextGroup::GetPrevCodedConcept(last), dcm);
  // The order is snomed, dcm, then the duplicate. Deleting the last returns its predecessor,
  // deleting the first returns its successor, and deleting the sole remaining concept returns
  // null.
  EXPECT_EQ(VDicomContextGroup::DeleteCodedConcept(last), dcm);
  EXPECT_EQ(VDicomContextGroup::DeleteCodedConcept(snomed), dcm);
  EXPECT_EQ(VDicomContextGroup::ExistsCodedConcept(snomed), 0u);
  EXPECT_EQ(VDicomContextGroup::DeleteCodedConcept(dcm), nullptr);
  EXPECT_EQ(VDicomContextGroup::GetFirstCodedConcept(group), nullptr);
}

TEST_F(ContextGroups, DefaultRestoresBuiltInConcepts) {
  ASSERT_EQ(VDicomContextGroup::Load("CID 2"), VTDIC_OK);
  tagDICOMCONTEXTGROUP *group = VDicomContextGroup::Find("CID 2");
  // Taken before the edits, as the value that Default must bring back.
  const uint32_t count = VDicomContextGroup::GetCountCodedConcept(group);
  tagDICOMCODEDCONCEPT *right = VDicomContextGroup::FindCodedConcept(group, "SCT", "24028007");
  ASSERT_NE(right, nullptr);
  EXPECT_STREQ(right->meaning, "Right");
  EXPECT_EQ(VDicomContextGroup::SetCodeMeaning(right, "  "), 0u);
  EXPECT_EQ(VDicomContextGroup::SetCodeMeaning(nullptr, "x"), 0u);
  ASSERT_EQ(VDicomContextGroup::SetCodeMeaning(right, " Rechts "), 1u);
  EXPECT_STREQ(right->meaning, "Rechts");
  // One concept goes and one comes, so the count ends where it began. That is why the checks after
  // Default also look at the meaning and at the added 99X concept.
  VDicomContextGroup::DeleteCodedConcept(VDicomContextGroup::GetLastCodedConcept(group));
  ASSERT_NE(VDicomContextGroup::InsertCodedConcept(group, "99X", nullptr, "1", "Extra", nullptr,
                                                   nullptr, 0),
            nullptr);

  tagDICOMCONTEXTGROUP *own = VDicomContextGroup::Insert("CID 9002", "Own", 1, &kVersion, 0);
  VDicomContextGroup::InsertCodedConcept(own, "99X", nullptr, "1", "Kept", nullptr, nullptr, 0);

  ASSERT_EQ(VDicomContextGroup::Default(group), 1u);
  EXPECT_EQ(VDicomContextGroup::GetCountCodedConcept(group), count);
  EXPECT_STREQ(VDicomContextGroup::FindCodedConcept(group, "SCT", "24028007")->meaning, "Right");
  EXPECT_EQ(VDicomContextGroup::FindCodedConcept(group, "99X", "1"), nullptr);

  // A group without a built-in counterpart has nothing to restore: Default still answers 1 and its
  // concept stays. With null the call covers the whole list and spares such groups as well.
  EXPECT_EQ(VDicomContextGroup::Default(own), 1u);
  ASSERT_EQ(VDicomContextGroup::Default(nullptr), 1u);
  EXPECT_EQ(VDicomContextGroup::GetCountCodedConcept(own), 1u);
  EXPECT_EQ(VDicomContextGroup::GetCountCodedConcept(group), count);
}

// Regenerated data may one day contain groups that include each other; loading must end.
TEST_F(ContextGroups, IncludeCyclesEnd) {
  using vtdic::builtin::ContextGroupRow;
  using vtdic::builtin::ContextItemRow;
  // Built with an explicit size because the pool contains zero bytes between its strings;
  // construction from the pointer alone would stop at the first.
  const std::string pool(vtdic::builtin::kTextPool, vtdic::builtin::kTextPoolSize);
  // Table rows refer to texts by their offset in the pool. Searching with the terminating zero
  // included makes the match end where a pool string ends, so "AR" cannot match the start of a
  // longer text.
  const auto offset = [&](const char *text) {
    const size_t at = pool.find(std::string(text) + '\0');
    EXPECT_NE(at, std::string::npos) << text;
    return static_cast<uint32_t>(at);
  };
  // A first field of 0 marks a concept. Any other value is an include and holds the index of the
  // included group plus one, so 2 means groups[1].
  const ContextItemRow items[] = {
      {0, offset("DCM"), offset("AR"), offset("Autorefraction")},
      {2, 0, 0, 0}, // A includes B
      {1, 0, 0, 0}, // B includes A
      {0, offset("DCM"), offset("CAD"), offset("Computer Assisted Detection/Diagnosis")},
      {2, 0, 0, 0}, // B includes itself
  };
  // The last two numbers are the first item and the item count: A covers items 0 and 1, B covers
  // items 2 to 4.
  const ContextGroupRow groups[] = {{0, 0, 1, 2020, 1, 1, 0, 2}, {0, 0, 1, 2020, 1, 1, 2, 3}};
  const vtdic::ContextGroupTable table = {groups, 2, items};

  tagDICOMCONTEXTGROUP *group = VDicomContextGroup::Insert("CID 9003", "Cycle", 1, &kVersion, 0);
  // Starting at A, the expansion adds AR and enters B. There the include of A adds nothing, CAD is
  // added, and B's include of itself adds nothing, which leaves two concepts.
  ASSERT_TRUE(vtdic::AppendRowConcepts(group, table, 0));
  ASSERT_EQ(VDicomContextGroup::GetCountCodedConcept(group), 2u);
  EXPECT_STREQ(VDicomContextGroup::FindIndexCodedConcept(group, 0)->value, "AR");
  EXPECT_STREQ(VDicomContextGroup::FindIndexCodedConcept(group, 1)->value, "CAD");
  // The table has two groups, so 2 is the first row index out of range.
  EXPECT_FALSE(vtdic::AppendRowConcepts(group, table, 2)) << "no such row";
}

} // namespace
