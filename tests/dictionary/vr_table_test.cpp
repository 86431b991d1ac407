/*
 * Checks the table of value representations: its built-in content and order, the queries that
 * answer for a two-letter code, and the calls that add, remove and rename entries. The calls are
 * static and act on one shared table, so the built-in checks need it filled at the start, and a
 * test that calls Reset works on an empty table from there on. Find answers null for a code with
 * no entry, while the unit size, kind and long-length queries answer with a fallback value.
 */
#include <vtdic/vr.h>

#include <cstring>
#include <string>

#include "restore_dictionaries.h"

namespace {

// The first letter goes into the high byte: "OB" gives 0x4F42, from O = 0x4F and B = 0x42. Only
// the first two characters are read.
constexpr uint16_t Code(const char *letters) { return VTDIC_VR_CODE(letters[0], letters[1]); }

using VrTable = RestoreDictionaries;

TEST_F(VrTable, BuiltInEntries) {
  // The classic 27 in their order, then the VRs added to the standard since.
  const char *const order[] = {"AE", "AS", "AT", "CS", "DA", "DS", "DT", "FD", "FL",
                               "IS", "LO", "LT", "OB", "OW", "PN", "SH", "SL", "SQ",
                               "SS", "ST", "TM", "UI", "UL", "UN", "US", "UT", "OF",
                               "OD", "OL", "OV", "SV", "UC", "UR", "UV"};
  // This has to stop the test on a mismatch, since the loop below indexes order by table position
  // and an extra entry would read past its 34 codes.
  ASSERT_EQ(VDicomVR::GetCount(), sizeof order / sizeof order[0]);
  uint32_t index = 0;
  for (_DICOMVR *entry = VDicomVR::GetFirst(); entry; entry = VDicomVR::GetNext(entry), ++index)
    EXPECT_EQ(entry->code, Code(order[index])) << order[index];
  EXPECT_EQ(Code("OB"), 0x4F42);
}

TEST_F(VrTable, EntryContent) {
  struct Case {
    const char *vr;
    const char *name;
    uint32_t maxLength;
    uint16_t flags;
    uint16_t unitSize;
  };
  // The largest limits are whole multiples of the unit size: 0xFFFFFFFC divides by 4 for OF and
  // 0xFFFFFFF8 by 8 for OD.
  const Case cases[] = {
      {"AE", "Application Entity", 16, 0x0201, 1},
      {"AT", "Attribute Tag", 4, 0x0100, 4},
      {"LT", "Long Text", 10240, 0x0401, 1},
      {"OB", "Other Byte String", 0, 0x0903, 1},
      {"OW", "Other Word String", 0, 0x0903, 2},
      {"PN", "Person Name", 64, 0x0202, 1},
      {"SQ", "Sequence of Items", 0, 0x0804, 1},
      {"UT", "Unlimited Text", 0xFFFFFFFE, 0x0C01, 1},
      {"OF", "Other Float String", 0xFFFFFFFC, 0x0901, 4},
      {"OD", "Other Double String", 0xFFFFFFF8, 0x0901, 8},
      {"SV", "Signed 64-bit Very Long", 8, 0x0900, 8},
      {"UC", "Unlimited Characters", 0xFFFFFFFE, 0x0A01, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.vr);
    const _DICOMVR *entry = VDicomVR::Find(Code(c.vr));
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->name, c.name);
    EXPECT_EQ(entry->maxLength, c.maxLength);
    EXPECT_EQ(entry->flags, c.flags);
    EXPECT_EQ(entry->unitSize, c.unitSize);
  }
  EXPECT_EQ(VDicomVR::Find(0x5858), nullptr); // "XX"
}

TEST_F(VrTable, LongLengthFormInExplicitVr) {
  // In explicit VR encoding these 13 carry two reserved bytes and a 32-bit length, the others a
  // 16-bit length. A wrong answer here would shift the reading of everything after the element.
  for (const char *vr :
       {"OB", "OD", "OF", "OL", "OV", "OW", "SQ", "SV", "UC", "UN", "UR", "UT", "UV"})
    EXPECT_EQ(VDicomVR::IsLongLength(Code(vr)), 1u) << vr;
  for (const char *vr : {"AE", "AT", "CS", "DS", "FD", "LO", "LT", "PN", "SS", "ST", "UI", "US"})
    EXPECT_EQ(VDicomVR::IsLongLength(Code(vr)), 0u) << vr;
  EXPECT_EQ(VDicomVR::IsLongLength(0x5858), 0u);
}

TEST_F(VrTable, QueriesForUnknownCodesAndAnEmptyTable) {
  EXPECT_EQ(VDicomVR::GetUnitSize(Code("FD")), 8);
  EXPECT_EQ(VDicomVR::GetKind(Code("CS")), 0x0201);
  EXPECT_EQ(VDicomVR::GetUnitSize(0x5858), 1);
  EXPECT_EQ(VDicomVR::GetKind(0x5858), VTDIC_VR_BINARY);

  VDicomVR::Reset();
  EXPECT_EQ(VDicomVR::GetCount(), 0u);
  EXPECT_EQ(VDicomVR::GetFirst(), nullptr);
  // With the table empty even a standard code counts as unknown, so US falls back to 1 and PN to
  // binary.
  EXPECT_EQ(VDicomVR::GetUnitSize(Code("US")), 1);
  EXPECT_EQ(VDicomVR::GetKind(Code("PN")), VTDIC_VR_BINARY);
}

TEST_F(VrTable, UnitSizeZeroCountsAsOne) {
  VDicomVR::Reset();
  // The stored 0 is reported as 1, so a caller can divide a length by the unit size.
  ASSERT_NE(VDicomVR::Insert(Code("ZZ"), "No unit", 0, VTDIC_VR_BINARY, 0), nullptr);
  EXPECT_EQ(VDicomVR::GetUnitSize(Code("ZZ")), 1);
}

TEST_F(VrTable, FirstEntryWinsAcrossInsertAndDelete) {
  _DICOMVR *builtIn = VDicomVR::Find(Code("OB"));
  _DICOMVR *second = VDicomVR::Insert(Code("OB"), "Second OB", 0, 0x0100, 1);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(VDicomVR::GetLast(), second);
  EXPECT_EQ(VDicomVR::Find(Code("OB")), builtIn);
  // Removing the first OB must uncover the second one, which a lookup still pointing at the
  // deleted entry would miss.
  VDicomVR::Delete(builtIn);
  EXPECT_EQ(VDicomVR::Find(Code("OB")), second);
  EXPECT_EQ(VDicomVR::Insert(Code("QQ"), nullptr, 0, 0, 1), nullptr);
}

TEST_F(VrTable, DeleteReturnsTheNeighbour) {
  EXPECT_EQ(VDicomVR::Delete(nullptr), nullptr);
  _DICOMVR *last = VDicomVR::GetLast();
  _DICOMVR *beforeLast = VDicomVR::GetPrev(last);
  EXPECT_EQ(VDicomVR::Delete(last), beforeLast);
  _DICOMVR *first = VDicomVR::GetFirst();
  _DICOMVR *second = VDicomVR::GetNext(first);
  EXPECT_EQ(VDicomVR::Delete(first), second);
  EXPECT_EQ(VDicomVR::Exists(first), 0u); // a stale pointer is answered, not read
  EXPECT_EQ(VDicomVR::Exists(second), 1u);
  EXPECT_EQ(VDicomVR::FindIndex(0), second);
  // Valid indexes run from 0 to GetCount() - 1; the count itself is already one past the end.
  EXPECT_EQ(VDicomVR::FindIndex(VDicomVR::GetCount()), nullptr);

  VDicomVR::Reset();
  _DICOMVR *only = VDicomVR::Insert(Code("AE"), "Only", 16, 0, 1);
  EXPECT_EQ(VDicomVR::Delete(only), nullptr);
}

TEST_F(VrTable, SetNameCopiesAndKeepsTheOldNameOnRefusal) {
  _DICOMVR *entry = VDicomVR::Find(Code("PN"));
  EXPECT_EQ(VDicomVR::SetName(entry, nullptr), 0u);
  EXPECT_EQ(VDicomVR::SetName(nullptr, "x"), 0u);
  EXPECT_STREQ(entry->name, "Person Name");
  std::string name = "Patient Name";
  ASSERT_EQ(VDicomVR::SetName(entry, name.c_str()), 1u);
  // The entry holds its own copy, so this change to the caller's string must not show in the name.
  name[0] = '#';
  EXPECT_STREQ(entry->name, "Patient Name");
  ASSERT_EQ(VDicomVR::SetName(entry, "Renamed twice"), 1u); // frees the first copy
  EXPECT_STREQ(VDicomVR::Find(Code("PN"))->name, "Renamed twice");
}

} // namespace
