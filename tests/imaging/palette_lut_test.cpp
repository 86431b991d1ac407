// Palette color tables through the data set's palette operations.
#include <gtest/gtest.h>

#include "imaging_test_util.h"

using namespace imagingtest;

namespace {

// Writes and reads the red, green and blue palette tables of a data set, plain and segmented, and
// checks what deleting them removes. The descriptors go in before the table data, because they set
// the number of entries and their width; each data call then handles one colour. Attributes gives
// the three colours the same descriptor, and Ramp supplies contents that are easy to predict when
// they are read back.
tagDICOMPALCOLORLUTATTRIBS Attributes(int32_t entries, int32_t bits) {
  tagDICOMPALCOLORLUTATTRIBS attributes{};
  attributes.size = VTDIC_PALETTE_ATTRIBS_SIZE;
  for (tagDICOMLUTDESCRIPTOR *descriptor : {&attributes.red, &attributes.green, &attributes.blue})
    *descriptor = {VTDIC_LUT_DESCRIPTOR_SIZE, entries, 0, bits};
  std::strcpy(attributes.uid, "1.2.3.4");
  return attributes;
}

// Values wrap at 65536. With step 257 entry 255 is exactly 65535, and with step 16 entry 4095 is
// 65520, so neither table wraps within the entries its descriptor names.
std::vector<uint16_t> Ramp(size_t entries, uint16_t step) {
  std::vector<uint16_t> ramp(entries);
  for (size_t i = 0; i < entries; ++i)
    ramp[i] = static_cast<uint16_t>(i * step);
  return ramp;
}

TEST(PaletteLut, WriteThenReadGivesTheSameTables) {
  for (int32_t bits : {8, 16}) {
    VDicomDS ds;
    tagDICOMPALCOLORLUTATTRIBS attributes = Attributes(256, bits);
    ASSERT_EQ(ds.SetPaletteColorLUTAttributes(&attributes, 0), VTDIC_OK);
    // Passes 300 entries against a descriptor of 256: the surplus 44 are dropped and the call
    // still succeeds. The step depends on the width, so the first 256 entries span the full range
    // of 8 or 16 bits.
    const std::vector<uint16_t> red = Ramp(300, bits == 8 ? 1 : 257);
    ASSERT_EQ(ds.SetPaletteColorLUTData(const_cast<uint16_t *>(red.data()), 300,
                                        VTDIC_PALETTE_RED, 0),
              VTDIC_OK);
    _DICOMELEMENT *data = ds.FindFirstElement(nullptr, VTDIC_TAG(0x0028, 0x1201), 1);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->length, bits == 8 ? 256u : 512u) << "256 entries stored, packed for 8 bits";
    std::vector<uint16_t> back(256);
    ASSERT_EQ(ds.GetPaletteColorLUTData(back.data(), 256, VTDIC_PALETTE_RED, 0), VTDIC_OK);
    std::vector<uint16_t> expected(red.begin(), red.begin() + 256);
    if (bits == 8)
      for (uint16_t &entry : expected)
        entry &= 0xFF;
    EXPECT_EQ(back, expected) << bits;

    tagDICOMPALCOLORLUTATTRIBS read{};
    ASSERT_EQ(ds.GetPaletteColorLUTAttributes(&read, VTDIC_PALETTE_ATTRIBS_SIZE, 0), VTDIC_OK);
    EXPECT_EQ(read.red.entries, 256);
    EXPECT_EQ(read.blue.bitsPerEntry, bits);
    EXPECT_STREQ(read.uid, "1.2.3.4");
    EXPECT_EQ(read.segmented, 0);
    // Green has a descriptor but no data was written for it, which gives an error of its own
    // instead of an empty table.
    EXPECT_EQ(ds.GetPaletteColorLUTData(back.data(), 256, VTDIC_PALETTE_GREEN, 0),
              VTDIC_ERR_NO_PALETTE_DATA);
  }
}

TEST(PaletteLut, SegmentedAndPlainColoursSideBySide) {
  VDicomDS ds;
  Set(ds, VTDIC_TAG(0x0028, 0x1101), "5\\0\\16");
  Set(ds, VTDIC_TAG(0x0028, 0x1102), "5\\0\\16");
  Set(ds, VTDIC_TAG(0x0028, 0x1103), "5\\0\\8");
  // Each segment is a type, a length and its values. 0, 1, 0 gives the single entry 0; 1, 4, 100
  // then climbs to 100 in four equal steps: 25, 50, 75, 100.
  const uint16_t segments[] = {0, 1, 0, 1, 4, 100};
  _DICOMELEMENT *red = ds.InsertElement(nullptr, 0, VTDIC_TAG(0x0028, 0x1221), 0, 0, 0);
  ds.SetBinaryValue(red, segments, sizeof segments);
  const uint16_t green[] = {9, 8, 7, 6, 5};
  _DICOMELEMENT *plain = ds.InsertElement(nullptr, 0, VTDIC_TAG(0x0028, 0x1202), 0, 0, 0);
  ds.SetBinaryValue(plain, green, sizeof green);
  // 0, 2, 10, 20 gives the entries 10 and 20, and 1, 3, 50 climbs from 20 to 50 in three steps of
  // 10. The last byte only pads the value to an even length and must not be taken for another
  // segment.
  const uint8_t blue[] = {0, 2, 10, 20, 1, 3, 50, 0}; // 8-bit segments are bytes
  _DICOMELEMENT *segmentedBlue = ds.InsertElement(nullptr, 0, VTDIC_TAG(0x0028, 0x1223), 0, 0, 0);
  ds.SetBinaryValue(segmentedBlue, blue, sizeof blue);

  std::vector<uint16_t> table(5);
  ASSERT_EQ(ds.GetPaletteColorLUTData(table.data(), 5, VTDIC_PALETTE_RED, 0), VTDIC_OK);
  EXPECT_EQ(table, (std::vector<uint16_t>{0, 25, 50, 75, 100}));
  ASSERT_EQ(ds.GetPaletteColorLUTData(table.data(), 5, VTDIC_PALETTE_GREEN, 0), VTDIC_OK);
  EXPECT_EQ(table, (std::vector<uint16_t>{9, 8, 7, 6, 5})) << "green's own element is plain";
  ASSERT_EQ(ds.GetPaletteColorLUTData(table.data(), 5, VTDIC_PALETTE_BLUE, 0), VTDIC_OK);
  EXPECT_EQ(table, (std::vector<uint16_t>{10, 20, 30, 40, 50}))
      << "segmented tables of 8-bit entries, as the standard's colour palettes are";
  // The descriptor names five entries, so a buffer for four is refused.
  EXPECT_EQ(ds.GetPaletteColorLUTData(table.data(), 4, VTDIC_PALETTE_RED, 0), VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(ds.GetPaletteColorLUTData(table.data(), 5, static_cast<tagDICOMPALETTECOLORLUTTYPE>(3),
                                      0),
            VTDIC_ERR_ARGUMENT);
  tagDICOMPALCOLORLUTATTRIBS read{};
  ASSERT_EQ(ds.GetPaletteColorLUTAttributes(&read, VTDIC_PALETTE_ATTRIBS_SIZE, 0), VTDIC_OK);
  // The flag does not need all three colours to be segmented: green is plain here.
  EXPECT_EQ(read.segmented, 1);

  // The leading 7 is not a known segment type, so expanding the table has to fail.
  const uint16_t bad[] = {7, 1, 0};
  ds.SetBinaryValue(red, bad, sizeof bad);
  EXPECT_EQ(ds.GetPaletteColorLUTData(table.data(), 5, VTDIC_PALETTE_RED, 0),
            VTDIC_ERR_LUT_STRUCTURE);

  // Writing red's plain table makes it the one read back.
  const uint16_t written[] = {1, 2, 3, 4, 5};
  // The broken segments were red's source until now, so the read below succeeds only if the plain
  // table takes their place.
  ASSERT_EQ(ds.SetPaletteColorLUTData(const_cast<uint16_t *>(written), 5, VTDIC_PALETTE_RED, 0),
            VTDIC_OK);
  ASSERT_EQ(ds.GetPaletteColorLUTData(table.data(), 5, VTDIC_PALETTE_RED, 0), VTDIC_OK);
  EXPECT_EQ(table, (std::vector<uint16_t>{1, 2, 3, 4, 5}));
}

TEST(PaletteLut, RecordsAndDeletion) {
  VDicomDS ds;
  tagDICOMPALCOLORLUTATTRIBS attributes = Attributes(4096, 16);
  EXPECT_EQ(ds.SetPaletteColorLUTAttributes(nullptr, 0), VTDIC_ERR_NULL_RECORD);
  attributes.size = 120;
  EXPECT_EQ(ds.SetPaletteColorLUTAttributes(&attributes, 0), VTDIC_ERR_RECORD_SIZE_WRITE);
  // Only the entry width differs from the record accepted below: 12 bits are refused, while 8 and
  // 16 are written elsewhere in these tests.
  attributes = Attributes(4096, 12);
  EXPECT_EQ(ds.SetPaletteColorLUTAttributes(&attributes, 0), VTDIC_ERR_ARGUMENT);
  attributes = Attributes(4096, 16);
  ASSERT_EQ(ds.SetPaletteColorLUTAttributes(&attributes, 0), VTDIC_OK);
  std::vector<uint16_t> table = Ramp(4096, 16);
  ASSERT_EQ(ds.SetPaletteColorLUTData(table.data(), 4096, VTDIC_PALETTE_BLUE, 0), VTDIC_OK);
  EXPECT_EQ(ds.GetPaletteColorLUTData(table.data(), 4095, VTDIC_PALETTE_BLUE, 0),
            VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(ds.SetPaletteColorLUTData(nullptr, 10, VTDIC_PALETTE_BLUE, 0), VTDIC_ERR_ARGUMENT);
  tagDICOMPALCOLORLUTATTRIBS read{};
  EXPECT_EQ(ds.GetPaletteColorLUTAttributes(&read, 123, 0), VTDIC_ERR_RECORD_SIZE);
  EXPECT_EQ(ds.GetPaletteColorLUTAttributes(nullptr, VTDIC_PALETTE_ATTRIBS_SIZE, 0),
            VTDIC_ERR_NULL_RECORD);

  // An icon's palette is not the image's: deletion stays at the root.
  _DICOMELEMENT *icons = ds.InsertElement(nullptr, 0, VTDIC_TAG(0x0088, 0x0200), 0, 1, 0);
  _DICOMELEMENT *item = ds.InsertElement(icons, 1, kItem, 0, 1, VTDIC_APPEND);
  // Carries the same tag as the image's red descriptor, but inside a sequence item. A deletion
  // that searched below the root would remove it.
  _DICOMELEMENT *iconDescriptor = ds.InsertElement(item, 1, VTDIC_TAG(0x0028, 0x1101), 0, 0, 0);
  ASSERT_EQ(ds.DeletePaletteColorLUT(0), VTDIC_OK);
  EXPECT_EQ(ds.FindFirstElement(nullptr, VTDIC_TAG(0x0028, 0x1203), 1), nullptr);
  // The lookup with 1 does not go below the root, so it finds nothing while the icon's descriptor
  // still exists.
  EXPECT_EQ(ds.FindFirstElement(nullptr, VTDIC_TAG(0x0028, 0x1101), 1), nullptr);
  EXPECT_TRUE(ds.ExistsElement(iconDescriptor));
  // The root has no palette left, so there is nothing to delete and the call still succeeds. A
  // search through all levels would now reach the icon's descriptor first.
  EXPECT_EQ(ds.DeletePaletteColorLUT(0), VTDIC_OK);
  EXPECT_TRUE(ds.ExistsElement(iconDescriptor));
}

} // namespace
