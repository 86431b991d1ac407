// Through the shared library the way an application sees it: loading the library fills the
// dictionaries (context groups stay empty) and the flat functions reach them.
#include <gtest/gtest.h>

#include <vtdic/flat.h>

extern "C" unsigned int vtdic_c99_tag_vr(uint32_t tag);
extern "C" unsigned int vtdic_c99_count_dictionaries(void);
extern "C" int vtdic_c99_private_tag_round_trip(void);

// The exact counts hold only while no test leaves entries behind, so tests that add tags or
// context groups must take them out again. The sum has no third term because the context groups
// count 0.
TEST(FlatDictionary, LoadedWithTheLibrary) {
  EXPECT_EQ(V_DicomGetCountVR(), 34u);
  EXPECT_EQ(V_DicomGetCountTag(), 5223u);
  EXPECT_EQ(V_DicomGetCountUID(), 160u);
  EXPECT_EQ(V_DicomGetCountContextGroup(), 0u);
  EXPECT_EQ(vtdic_c99_count_dictionaries(), 34u + 160u);
  ASSERT_NE(V_DicomFindModuleIOD(71, 150), nullptr);
  EXPECT_STREQ(V_DicomFindModuleIOD(71, 150)->name, "Patient Key");
}

TEST(FlatDictionary, CallsFromC) {
  EXPECT_EQ(vtdic_c99_tag_vr(0x7FE00010), VTDIC_VR_CODE('O', 'W'));
  // The private tag is unknown before the round trip, which inserts it, finds the same entry and
  // deletes it again.
  EXPECT_EQ(vtdic_c99_tag_vr(0x00291010), 0u);
  EXPECT_EQ(vtdic_c99_private_tag_round_trip(), 1);
}

TEST(FlatDictionary, ContextGroupsOnRequest) {
  ASSERT_EQ(V_DicomLoadContextGroup("CID 29"), VTDIC_OK);
  // Found although the case differs from the "CID 29" that was loaded.
  tagDICOMCONTEXTGROUP *group = V_DicomFindContextGroup("cid 29");
  ASSERT_NE(group, nullptr);
  tagDICOMCODEDCONCEPT *codedConcept = V_DicomFindCodedConcept(group, "DCM", "CT");
  ASSERT_NE(codedConcept, nullptr);
  EXPECT_EQ(V_DicomGetCodedConceptGroup(codedConcept), group);
  EXPECT_EQ(V_DicomSetCodedConceptCodeMeaning(codedConcept, "Computed Tomography"), 1u);
  EXPECT_EQ(V_DicomDefaultContextGroup(group), 1u);
  // Empties the groups again, so the zero count in LoadedWithTheLibrary holds in whichever order
  // the tests run.
  V_DicomResetContextGroup();
  EXPECT_EQ(V_DicomGetCountContextGroup(), 0u);
}
