/*
 * Checks the process-wide table of tag entries, a list in which an entry pairs a code with a mask
 * and thereby answers for one tag or a whole family. When several entries apply, the position in
 * the list matters, so the tests look at the built-in order as well as at insertions, deletions
 * and renames. Find uses an index, and a plain walk over the list, vtdic::FindTagLinear, serves as
 * the reference it must agree with. The fixture restores the built-in table after each test.
 */
#include <vtdic/tag.h>
#include <vtdic/vr.h>

#include <random>
#include <vector>

#include "dictionary/tag_lookup.h"
#include "restore_dictionaries.h"

namespace {

// Packs the two letters of a VR into its 16-bit code. The argument must not be null and must have
// at least two characters.
constexpr uint16_t Vr(const char *letters) { return VTDIC_VR_CODE(letters[0], letters[1]); }

using TagDictionary = RestoreDictionaries;

TEST_F(TagDictionary, GeneratedTableLayout) {
  // 46 command elements, 5129 entries of the data dictionary, 48 private ones.
  ASSERT_EQ(VDicomTag::GetCount(), 5223u);
  // The two masks counted here cover 5135 + 71 = 5206 entries. The other 17 of the 5223 carry
  // different masks, such as those for element families and whole groups.
  uint32_t exact = 0, repeating = 0, index = 0;
  for (_DICOMTAG *entry = VDicomTag::GetFirst(); entry; entry = VDicomTag::GetNext(entry)) {
    exact += entry->mask == VTDIC_TAG_MASK_EXACT;
    repeating += entry->mask == VTDIC_TAG_MASK_REPEATING_GROUP;
    // The increment happens after the comparison, so indexes 0 to 45 are checked, which are the 46
    // command elements.
    if (index++ < 46) {
      EXPECT_EQ(entry->code >> 16, 0u) << "command elements come first";
    }
  }
  EXPECT_EQ(exact, 5135u);
  EXPECT_EQ(repeating, 71u);
  EXPECT_EQ(VDicomTag::FindIndex(45)->code, 0x000051B0u);
  EXPECT_EQ(VDicomTag::FindIndex(46)->code, 0x00020000u); // then the data dictionary by group
  // Groups may repeat but must not go down. The walk stops at index 5175, which keeps the private
  // entries out of this order check.
  uint32_t group = 0;
  for (_DICOMTAG *entry = VDicomTag::FindIndex(46); entry != VDicomTag::FindIndex(5175);
       entry = VDicomTag::GetNext(entry)) {
    ASSERT_GE(entry->code >> 16, group) << std::hex << entry->code;
    group = entry->code >> 16;
  }
  // 46 command elements plus 5129 data dictionary entries make 5175, the index of the first
  // private entry.
  EXPECT_STREQ(VDicomTag::FindIndex(5175)->name, "SPI Release 1 - Comments");
  EXPECT_STREQ(VDicomTag::GetLast()->name, "PAPYRUS - Image Sequence");
}

TEST_F(TagDictionary, LookupsByExactAndMaskedTag) {
  struct Case {
    uint32_t tag;
    const char *name; // null: no entry applies
    const char *vr;
    uint32_t vmMin, vmMax, vmStep;
  };
  // Stands for an upper limit that is open. Image Type takes one value or more, Grid Frame Offset
  // Vector two or more, whereas Pixel Spacing takes exactly two.
  const uint32_t n = VTDIC_VM_N;
  const Case cases[] = {
      {0x00000000, "Command Group Length", "UL", 1, 1, 1},
      {0x00000001, "Command Length to End", "UL", 1, 1, 1},
      {0x00000100, "Command Field", "US", 1, 1, 1},
      {0x00100010, "Patient's Name", "PN", 1, 1, 1},
      {0x00080008, "Image Type", "CS", 1, n, 1},
      {0x00280030, "Pixel Spacing", "DS", 2, 2, 2},
      {0x00200032, "Image Position (Patient)", "DS", 3, 3, 3},
      {0x3004000C, "Grid Frame Offset Vector", "DS", 2, n, 1},
      // Item and delimitation tags, Pixel Data, and the one-VR choices.
      {0xFFFEE000, "Item", "OB", 1, 1, 1},
      {0xFFFEE00D, "Item Delimitation Item", "OB", 1, 1, 1},
      {0xFFFEE0DD, "Sequence Delimitation Item", "OB", 1, 1, 1},
      {0x7FE00010, "Pixel Data", "OW", 1, 1, 1},
      {0x00280106, "Smallest Image Pixel Value", "US", 1, 1, 1},
      {0x00281200, "Gray Lookup Table Data", "OW", 1, n, 1},
      {0x00283006, "LUT Data", "OW", 1, n, 1},
      {0x60003000, "Overlay Data", "OW", 1, 1, 1},
      // Repeating groups: even groups 00 to 1E only.
      {0x60020010, "Overlay Rows", "US", 1, 1, 1},
      {0x601E0010, "Overlay Rows", "US", 1, 1, 1},
      {0x60200010, nullptr, nullptr, 0, 0, 0},
      {0x60010010, nullptr, nullptr, 0, 0, 0},
      {0x50120030, "Axis Units", "SH", 1, n, 1},
      {0x50130030, nullptr, nullptr, 0, 0, 0},
      {0x7F000010, "Variable Pixel Data", "OW", 1, 1, 1},
      {0x7F1E0011, "Variable Next Data Group", "US", 1, 1, 1},
      // Element families and whole-group masks; exact entries of the same range win.
      {0x00280410, "Rows For Nth Order Coefficients", "US", 1, 1, 1},
      {0x00280400, "Transform Label", "LO", 1, 1, 1},
      {0x00280882, "Number of Tables", "US", 1, 1, 1},
      {0x00203105, "Source Image IDs", "CS", 1, n, 1},
      {0x10000121, "Run Length Triplet", "US", 3, 3, 3},
      {0x10101234, "Zonal Map", "US", 1, n, 1},
      // Private entries are keyed by the raw tag; where two share one, the first wins.
      {0x00090010, "SPI Release 1 - Comments", "LO", 1, 1, 1},
      {0x00190010, "SIEMENS CM VA0 CMS - Net Frequency", "DS", 1, 1, 1},
      {0x00190011, "SIEMENS CM VA0 ACQU - Sequence File Name", "LO", 1, 1, 1},
      {0x00411032, "PAPYRUS - Referenced File Path", "LO", 1, n, 1},
      {0x00291010, nullptr, nullptr, 0, 0, 0},
      {0x00080000, nullptr, nullptr, 0, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.tag);
    const _DICOMTAG *entry = VDicomTag::Find(c.tag);
    // Compared before the name is looked at, so the index and the walk must also agree on tags
    // that have no entry.
    EXPECT_EQ(entry, vtdic::FindTagLinear(c.tag));
    // Rows without a name expect no entry. Leaving the iteration here also keeps their null VR
    // away from Vr, which would read through it.
    if (!c.name) {
      EXPECT_EQ(entry, nullptr);
      continue;
    }
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->name, c.name);
    EXPECT_EQ(entry->vr, Vr(c.vr));
    EXPECT_EQ(entry->vmMin, c.vmMin);
    EXPECT_EQ(entry->vmMax, c.vmMax);
    EXPECT_EQ(entry->vmStep, c.vmStep);
  }
}

TEST_F(TagDictionary, RepeatingGroupRuleOfMatches) {
  const _DICOMTAG *overlayRows = VDicomTag::Find(0x60000010);
  ASSERT_NE(overlayRows, nullptr);
  EXPECT_EQ(overlayRows->code, 0x60000010u);
  EXPECT_EQ(overlayRows->mask, VTDIC_TAG_MASK_REPEATING_GROUP);
  // The group may differ from 0x6000 by an even amount up to 0x1E. 0x6004 fits, 0x6005 is odd,
  // 0x60E0 lies beyond the range, and 0x60040011 has another element number. A null entry matches
  // nothing.
  EXPECT_EQ(VDicomTag::Matches(overlayRows, 0x60040010), 1u);
  EXPECT_EQ(VDicomTag::Matches(overlayRows, 0x60050010), 0u);
  EXPECT_EQ(VDicomTag::Matches(overlayRows, 0x60E00010), 0u);
  EXPECT_EQ(VDicomTag::Matches(overlayRows, 0x60040011), 0u);
  EXPECT_EQ(VDicomTag::Matches(nullptr, 0x60040010), 0u);
}

TEST_F(TagDictionary, InsertedEntriesComeLast) {
  _DICOMTAG *inserted =
      VDicomTag::Insert(0x00291010, VTDIC_TAG_MASK_EXACT, "Vendor Thing", Vr("LO"), 1, 1, 1);
  ASSERT_NE(inserted, nullptr);
  EXPECT_EQ(VDicomTag::Find(0x00291010), inserted);
  EXPECT_EQ(VDicomTag::GetLast(), inserted);

  // A later exact entry for a tag the table has does not override it ...
  _DICOMTAG *patientName = VDicomTag::Find(0x00100010);
  ASSERT_NE(VDicomTag::Insert(0x00100010, VTDIC_TAG_MASK_EXACT, "Own Name", Vr("LO"), 1, 1, 1),
            nullptr);
  // The insertion succeeded and the new entry is in the table, but the one nearer the front still
  // answers.
  EXPECT_EQ(VDicomTag::Find(0x00100010), patientName);
  // ... unless the built-in one is deleted first.
  VDicomTag::Delete(patientName);
  EXPECT_STREQ(VDicomTag::Find(0x00100010)->name, "Own Name");

  // A whole-group pattern catches only what nothing earlier answers.
  _DICOMTAG *group = VDicomTag::Insert(0x00090000, 0xFFFF0000, "Group 9", Vr("UN"), 1, 1, 1);
  // No earlier entry applies to 0x00091234, so the pattern at the end answers, while 0x00090010 is
  // still answered by the private entry ahead of it.
  EXPECT_EQ(VDicomTag::Find(0x00091234), group);
  EXPECT_STREQ(VDicomTag::Find(0x00090010)->name, "SPI Release 1 - Comments");

  // Bits outside the mask: stored as given, never found.
  ASSERT_NE(VDicomTag::Insert(0x00331234, 0xFFFF0000, "Unreachable", Vr("UN"), 1, 1, 1), nullptr);
  // The mask turns the searched tag 0x00331234 into 0x00330000, which cannot equal the stored code
  // 0x00331234. For a pattern to be found, its code must have zeros wherever its mask has them.
  EXPECT_EQ(VDicomTag::Find(0x00331234), nullptr);
  // An entry without a name is refused.
  EXPECT_EQ(VDicomTag::Insert(0x00331235, VTDIC_TAG_MASK_EXACT, nullptr, 0, 1, 1, 1), nullptr);
}

TEST_F(TagDictionary, DeleteAndRename) {
  _DICOMTAG *patientName = VDicomTag::Find(0x00100010);
  // Fetched before the deletion, because the deleted entry can no longer be asked for its
  // neighbour.
  _DICOMTAG *after = VDicomTag::GetNext(patientName);
  EXPECT_EQ(VDicomTag::Delete(patientName), after);
  EXPECT_EQ(VDicomTag::Find(0x00100010), nullptr);
  EXPECT_EQ(VDicomTag::Exists(patientName), 0u);
  EXPECT_EQ(VDicomTag::Delete(nullptr), nullptr);
  _DICOMTAG *last = VDicomTag::GetLast();
  _DICOMTAG *beforeLast = VDicomTag::GetPrev(last);
  // The last entry has no successor, so Delete returns the one before it.
  EXPECT_EQ(VDicomTag::Delete(last), beforeLast);

  _DICOMTAG *pixelData = VDicomTag::Find(0x7FE00010);
  EXPECT_EQ(VDicomTag::SetName(pixelData, nullptr), 0u);
  EXPECT_EQ(VDicomTag::SetName(nullptr, "x"), 0u);
  // Renaming changes the entry in place: the same pointer is found afterwards and shows the new
  // text.
  ASSERT_EQ(VDicomTag::SetName(pixelData, "Pixels"), 1u);
  EXPECT_EQ(VDicomTag::Find(0x7FE00010), pixelData);
  EXPECT_STREQ(pixelData->name, "Pixels");
}

TEST_F(TagDictionary, EmptyTableFindsNothing) {
  // Takes the lookup through an empty table, a table of one entry and back to an empty one.
  // Deleting the sole entry returns null, since it has no neighbour on either side.
  VDicomTag::Reset();
  EXPECT_EQ(VDicomTag::GetCount(), 0u);
  EXPECT_EQ(VDicomTag::Find(0x00100010), nullptr);
  _DICOMTAG *only = VDicomTag::Insert(0x00100010, VTDIC_TAG_MASK_EXACT, "Name", Vr("PN"), 1, 1, 1);
  EXPECT_EQ(VDicomTag::Find(0x00100010), only);
  EXPECT_EQ(VDicomTag::Delete(only), nullptr);
  EXPECT_EQ(VDicomTag::Find(0x00100010), nullptr);
}

// Whatever an application does to the table, the indexed lookup answers what the walk from
// the first entry answers.
TEST_F(TagDictionary, IndexFollowsInsertDeleteAndRename) {
  // The fixed seed gives the same edits and probes in every run, so a failure can be repeated.
  std::mt19937 random(20240611);
  std::vector<uint32_t> probes;
  // Takes the code of every third entry, which with 5223 entries gives 1741 probes that start out
  // as tags of the table.
  for (uint32_t i = 0; i < VDicomTag::GetCount(); i += 3)
    probes.push_back(VDicomTag::FindIndex(i)->code);
  // These groups lie inside and just outside the repeating ranges: 0x601E is the last overlay
  // group that matches, 0x6001 is odd and 0x6020 is one step too far.
  for (uint32_t group : {0x5000u, 0x5002u, 0x6000u, 0x6001u, 0x601Eu, 0x6020u, 0x7F00u, 0x7FE0u})
    for (uint32_t element : {0x0010u, 0x0011u, 0x3000u})
      probes.push_back(group << 16 | element);
  // Arbitrary 32-bit tags, most of which no entry covers, so that misses are compared too.
  for (int i = 0; i < 400; ++i)
    probes.push_back(random());

  // The ASSERT inside returns from the lambda alone, so after a mismatch the test goes on to its
  // next step. The probes stay the same throughout, even when their entries are deleted.
  auto expectAgreement = [&](const char *step) {
    for (uint32_t tag : probes)
      ASSERT_EQ(VDicomTag::Find(tag), vtdic::FindTagLinear(tag))
          << step << " tag " << std::hex << tag;
  };
  expectAgreement("built-in table");
  for (int round = 0; round < 12; ++round) {
    for (int i = 0; i < 20; ++i) {
      // Edits draw their tags from the probes, so they touch what the lookups ask for and produce
      // duplicates and overlapping patterns.
      const uint32_t tag = probes[random() % probes.size()];
      switch (random() % 5) {
      case 0:
        VDicomTag::Insert(tag, VTDIC_TAG_MASK_EXACT, "exact", Vr("LO"), 1, 1, 1);
        break;
      case 1:
        // The code is masked before it is stored, as an entry with bits outside its mask would
        // never be found. The repeating pattern below does the same.
        VDicomTag::Insert(tag & 0xFFFF0000, 0xFFFF0000, "group", Vr("UN"), 1, 1, 1);
        break;
      case 2:
        VDicomTag::Insert(tag & VTDIC_TAG_MASK_REPEATING_GROUP, VTDIC_TAG_MASK_REPEATING_GROUP,
                          "repeating", Vr("US"), 1, 1, 1);
        break;
      case 3:
        // The remainder needs a table that is not empty. There are 12 * 20 = 240 edits in all, too
        // few to use up the 5223 entries.
        VDicomTag::Delete(VDicomTag::FindIndex(random() % VDicomTag::GetCount()));
        break;
      default:
        // A rename must leave the answers as they are, since codes and masks do not change.
        VDicomTag::SetName(VDicomTag::FindIndex(random() % VDicomTag::GetCount()), "renamed");
        break;
      }
      // True for i = 0, 7 and 14, so lookups come after a single edit as well as after several in
      // a row. The check after the loop covers the last five edits of the round.
      if (i % 7 == 0)
        expectAgreement("during a round");
    }
    expectAgreement("after a round");
  }
}

} // namespace
