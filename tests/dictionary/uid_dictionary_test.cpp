/*
 * Checks the built-in UID table and the calls that search and change it. The tests go through
 * static VDicomUID calls with no dictionary object, so an insert, delete or retype acts on the
 * same table that later lookups and walks read. DefaultProposal walks that table from first to
 * last and sorts matching entries into two lists, which ties table order and entry type to what an
 * association would offer. The exact counts and positions hold only if the built-in table is in
 * place when a test starts.
 */
#include <vtdic/uid.h>

#include <map>
#include <string>
#include <vector>

#include "restore_dictionaries.h"

namespace {

using UidDictionary = RestoreDictionaries;

// The proposal a default association makes: every SOP class and meta SOP class in table
// order, each with all uncompressed transfer syntaxes in table order.
struct Proposal {
  std::vector<std::string> abstractSyntaxes;
  std::vector<std::string> transferSyntaxes;
};

Proposal DefaultProposal() {
  Proposal proposal;
  // GetNext gives null after the last entry, which ends the walk. Nothing is cached, so entries
  // retyped or added before the call are picked up.
  for (_DICOMUID *entry = VDicomUID::GetFirst(); entry; entry = VDicomUID::GetNext(entry)) {
    if (entry->type == VTDIC_UID_SOP_CLASS || entry->type == VTDIC_UID_META_SOP_CLASS)
      proposal.abstractSyntaxes.push_back(entry->uid);
    if (entry->type == VTDIC_UID_UNCOMPRESSED_TRANSFER_SYNTAX)
      proposal.transferSyntaxes.push_back(entry->uid);
  }
  return proposal;
}

TEST_F(UidDictionary, TypesAndOrder) {
  ASSERT_EQ(VDicomUID::GetCount(), 160u);
  std::map<int32_t, int> perType;
  for (_DICOMUID *entry = VDicomUID::GetFirst(); entry; entry = VDicomUID::GetNext(entry))
    ++perType[entry->type];
  // Comparing whole maps also fails on a type that is not listed. The numbers add up to 160, and
  // types 3 and 4 together (107 + 9) give the 116 abstract syntaxes checked in DefaultProposal.
  EXPECT_EQ(perType,
            (std::map<int32_t, int>{{0, 10}, {1, 4}, {2, 24}, {3, 107}, {4, 9}, {5, 5}, {6, 1}}));
  EXPECT_STREQ(VDicomUID::FindIndex(0)->uid, "1.2.840.10008.1.1");
  EXPECT_STREQ(VDicomUID::FindIndex(1)->uid, "1.2.840.10008.1.2");
  EXPECT_STREQ(VDicomUID::FindIndex(25)->uid, "1.2.840.10008.1.2.4.91");
  EXPECT_STREQ(VDicomUID::GetLast()->uid, "1.2.840.10008.1.2.4.100");
}

TEST_F(UidDictionary, NamesAndTypesOfKnownUids) {
  struct Case {
    const char *uid;
    int32_t type;
    const char *name;
  };
  const Case cases[] = {
      {"1.2.840.10008.1.2.1", 1, "Explicit VR - Little Endian"},
      {"1.2.840.10008.1.2.4.50", 2, "JPEG Baseline (Process 1)"},
      {"1.2.840.10008.1.1", 3, "Verification SOP Class"},
      {"1.2.840.10008.5.1.4.1.1.2", 3, "CT Image Storage"},
      {"1.2.840.10008.5.1.4.1.1.5", 3, "Nuclear Medicine Image Storage (Retired)"},
      {"1.2.840.10008.5.1.1.9", 4, "Basic Grayscale Print Management Meta Class"},
      {"1.2.840.10008.5.1.1.17", 5, "Printer Instance"},
      {"1.2.840.10008.3.1.1.1", 6, "Application Context Name"},
      {"1.2.840.10008.1.20", 0, "Papyrus 3 Implicit VR Little Endian"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.uid);
    const _DICOMUID *entry = VDicomUID::Find(c.uid);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->type, c.type);
    EXPECT_STREQ(entry->name, c.name);
  }
  // Byte for byte: no trimming of padding, no prefix matches.
  for (const char *miss : {"1.2.840.10008.1.2.1 ", " 1.2.840.10008.1.2.1", "1.2.840.10008.1.2.",
                           "1.2.840.10008.1.2.1.9", ""})
    EXPECT_EQ(VDicomUID::Find(miss), nullptr) << '"' << miss << '"';
  EXPECT_EQ(VDicomUID::Find(nullptr), nullptr);
}

TEST_F(UidDictionary, DefaultProposal) {
  const Proposal proposal = DefaultProposal();
  ASSERT_EQ(proposal.abstractSyntaxes.size(), 116u); // context identifiers 1, 3, ... 231
  EXPECT_EQ(proposal.abstractSyntaxes.front(), "1.2.840.10008.1.1");
  EXPECT_EQ(proposal.abstractSyntaxes.back(), "1.2.840.10008.5.1.4.32");
  EXPECT_EQ(proposal.transferSyntaxes,
            (std::vector<std::string>{"1.2.840.10008.1.2", "1.2.840.10008.1.2.1",
                                      "1.2.840.10008.1.2.1.99", "1.2.840.10008.1.2.2"}));
  for (const std::string &uid : proposal.abstractSyntaxes)
    EXPECT_NE(uid, "1.2.840.10008.1.20") << "type 0 entries are not proposed";
}

TEST_F(UidDictionary, RetypingChangesTheProposal) {
  // Find hands out a pointer into the table, so the next walk sees the new type. The JPEG entry
  // stands after the four uncompressed ones and therefore comes out last.
  VDicomUID::Find("1.2.840.10008.1.2.4.50")->type = VTDIC_UID_UNCOMPRESSED_TRANSFER_SYNTAX;
  EXPECT_EQ(DefaultProposal().transferSyntaxes.back(), "1.2.840.10008.1.2.4.50");
  VDicomUID::Delete(VDicomUID::Find("1.2.840.10008.1.1"));
  ASSERT_NE(VDicomUID::Insert("1.2.3.4", "Own Class", VTDIC_UID_SOP_CLASS), nullptr);
  const Proposal changed = DefaultProposal();
  // One entry deleted and one inserted leave 116. The new class is at the back because Insert
  // appends to the table.
  EXPECT_EQ(changed.abstractSyntaxes.size(), 116u);
  EXPECT_EQ(changed.abstractSyntaxes.front(), "1.2.840.10008.1.3.10");
  EXPECT_EQ(changed.abstractSyntaxes.back(), "1.2.3.4");
}

TEST_F(UidDictionary, InsertDeleteAndRename) {
  EXPECT_EQ(VDicomUID::Insert(nullptr, "name", 3), nullptr);
  EXPECT_EQ(VDicomUID::Insert("1.2.3", nullptr, 3), nullptr);
  std::string uid = "1.2.3.4.5";
  _DICOMUID *first = VDicomUID::Insert(uid.c_str(), "First", 0);
  _DICOMUID *duplicate = VDicomUID::Insert(uid.c_str(), "Duplicate", 0);
  // Changing the caller's buffer shows that Insert made its own copy: the old UID is still found.
  // Of two equal UIDs, Find returns the earlier entry.
  uid[0] = '9';
  EXPECT_EQ(VDicomUID::Find("1.2.3.4.5"), first);
  // Delete returns the entry that followed, or the preceding one when the last entry goes. The
  // duplicate is last, so its predecessor is fetched before the second delete, while the pointer
  // is still valid.
  EXPECT_EQ(VDicomUID::Delete(first), duplicate);
  EXPECT_EQ(VDicomUID::Find("1.2.3.4.5"), duplicate);
  _DICOMUID *beforeDuplicate = VDicomUID::GetPrev(duplicate);
  EXPECT_EQ(VDicomUID::Delete(duplicate), beforeDuplicate);
  EXPECT_EQ(VDicomUID::Delete(nullptr), nullptr);

  _DICOMUID *ct = VDicomUID::Find("1.2.840.10008.5.1.4.1.1.2");
  EXPECT_EQ(VDicomUID::SetName(ct, nullptr), 0u);
  EXPECT_EQ(VDicomUID::SetName(nullptr, "x"), 0u);
  ASSERT_EQ(VDicomUID::SetName(ct, "CT"), 1u);
  EXPECT_STREQ(VDicomUID::Find("1.2.840.10008.5.1.4.1.1.2")->name, "CT");
}

} // namespace
