// The flat functions of reading and writing, through the shared library.
#include <gtest/gtest.h>

#include <vtdic/flat.h>

#include "temp_folder.h"

extern "C" int vtdic_c99_save_and_load(const char *path);

TEST(FlatIo, SaveAndLoadFromC) {
  TempFolder folder;
  ASSERT_FALSE(folder.Path().empty());
  EXPECT_EQ(vtdic_c99_save_and_load(folder.File("ds.dcm").c_str()), 1);
}

TEST(FlatIo, TruncatedInputAndNullHandles) {
  // (0010,0010) "DO", then (0010,0020) cut after one of its four bytes.
  const unsigned char truncated[] = {0x10, 0x00, 0x10, 0x00, 0x02, 0x00, 0x00, 0x00, 'D', 'O',
                                     0x10, 0x00, 0x20, 0x00, 0x04, 0x00, 0x00, 0x00, 'I'};
  VDicomDS *ds = V_DicomCreateDS(nullptr);
  ASSERT_NE(ds, nullptr);
  ASSERT_EQ(V_DicomLoadDSMemory(ds, truncated, sizeof truncated, VTDIC_DS_RAW | 0x0014), VTDIC_OK);
  EXPECT_EQ(V_DicomIsIncompleteDS(ds), 1u);
  V_DicomResetDS(ds); // the mark belongs to the content a reset discards
  EXPECT_EQ(V_DicomIsIncompleteDS(ds), 0u);
  // The first element passing the end of the input is no truncation but the wrong encoding.
  EXPECT_EQ(V_DicomLoadDSMemory(ds, truncated + 10, 9, VTDIC_DS_RAW | 0x0014), VTDIC_ERR_NOT_DICOM);
  V_DicomFreeDS(ds);

  EXPECT_EQ(V_DicomLoadDS(nullptr, "x.dcm", 0), VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(V_DicomLoadDSMemory(nullptr, truncated, sizeof truncated, 0), VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(V_DicomSaveDS(nullptr, "x.dcm", 0), VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(V_DicomIsIncompleteDS(nullptr), 0u);
}
