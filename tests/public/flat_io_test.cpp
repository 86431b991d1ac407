// The flat functions of reading and writing, through the shared library.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <vtdic.h>
#include <vtdic/flat.h>

TEST(FlatIo, SaveLoadAndNullHandles) {
  char folder[] = "/tmp/vtdic-flat-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/ds.dcm";
  VDicomDS ds;
  _DICOMELEMENT *name = ds.InsertElement(nullptr, 0, 0x00100010u, 0, 0, 0);
  ds.SetBinaryValue(name, "DOE^J ", 6);
  ASSERT_EQ(V_DicomSaveDS(&ds, path.c_str(), 0x0016), VTDIC_OK);

  VDicomDS loaded;
  ASSERT_EQ(V_DicomLoadDS(&loaded, path.c_str(), VTDIC_DS_RAW), VTDIC_OK);
  EXPECT_EQ(V_DicomIsIncompleteDS(&loaded), 0u);
  uint16_t flags;
  loaded.GetInfoDS(nullptr, &flags);
  EXPECT_EQ(flags, 0x0016);

  // (0010,0010) "DO", then (0010,0020) cut after one of its four bytes.
  const unsigned char truncated[] = {0x10, 0x00, 0x10, 0x00, 0x02, 0x00, 0x00, 0x00, 'D', 'O',
                                     0x10, 0x00, 0x20, 0x00, 0x04, 0x00, 0x00, 0x00, 'I'};
  VDicomDS memory;
  ASSERT_EQ(V_DicomLoadDSMemory(&memory, truncated, sizeof truncated, VTDIC_DS_RAW | 0x0014),
            VTDIC_OK);
  EXPECT_EQ(V_DicomIsIncompleteDS(&memory), 1u);
  // The first element passing the end of the input is no truncation but the wrong encoding.
  EXPECT_EQ(V_DicomLoadDSMemory(&memory, truncated + 10, 9, VTDIC_DS_RAW | 0x0014),
            VTDIC_ERR_NOT_DICOM);

  EXPECT_EQ(V_DicomLoadDS(nullptr, path.c_str(), 0), VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(V_DicomLoadDSMemory(nullptr, truncated, sizeof truncated, 0), VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(V_DicomSaveDS(nullptr, path.c_str(), 0), VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(V_DicomIsIncompleteDS(nullptr), 0u);
  std::remove(path.c_str());
  ::rmdir(folder);
}
