/*
 * Runs the C99 data set round trip, then builds a command set and reads it back both through its
 * info functions and as a raw element.
 */
#include <gtest/gtest.h>

#include <vtdic.h>

extern "C" int vtdic_c99_dataset_round_trip(void);

TEST(FlatDataSet, RoundTripFromC) { EXPECT_EQ(vtdic_c99_dataset_round_trip(), 0); }

TEST(FlatDataSet, CommandSetThroughTheLibrary) {
  VDicomDS *ds = V_DicomCreateDS(nullptr);
  ASSERT_NE(ds, nullptr);
  V_DicomInitCS(ds, 0x0001, 0);
  uint16_t field = 0;
  // Starts at 9 so that the 0 expected below must have been written by the call.
  unsigned int request = 9;
  V_DicomGetInfoCS(ds, &field, &request);
  EXPECT_EQ(field, 0x0001);
  EXPECT_EQ(request, 0u);
  uint16_t flags = 0;
  V_DicomGetInfoDS(ds, nullptr, &flags);
  EXPECT_EQ(flags, 0x0016);
  _DICOMELEMENT *command = V_DicomFindFirstElement(ds, nullptr, VTDIC_TAG(0x0000, 0x0100), 1);
  ASSERT_NE(command, nullptr);
  // The stored field is 0x0001 with the response bit 0x8000 added, since request was 0. Short
  // values are signed, so without the cast 0x8001 would compare as -32767.
  EXPECT_EQ(static_cast<uint16_t>(V_DicomGetShortValue(ds, command, 0, 1)[0]), 0x8001);
  V_DicomFreeDS(ds);
}
