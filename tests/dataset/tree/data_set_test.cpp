// Data set settings: initialisation, command sets, preamble, flags and reset.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <vtdic/iod.h>

#include "dataset/tree/codes.h"
#include "dataset/tree/internals.h"
#include "dataset_test_util.h"

using namespace vtdic;
using I = VDicomDSInternals;

namespace {

// The low six bits form three pairs, and a pair with no bit given takes its default from 0x0025.
// For 0x0002 the lowest pair is given and 0x0020 and 0x0004 are filled in, which makes 0x0026. The
// bits 0x0400 and 0x1000 have no default and are kept when given.
TEST(DataSet, InitialisationFlags) {
  struct Case {
    uint16_t given;
    uint16_t expected;
  };
  const Case cases[] = {
      {0x0000, 0x0025},                   // nothing given: the defaults
      {0x0016, 0x0016},                   // raw, little endian, implicit VR
      {0x0002, 0x0026},                   // one pair replaced, the others kept
      {0x0008, 0x0029}, {0x0030, 0x0035}, // both bits of a pair given: both kept
      {0x0424, 0x0425}, {0x1010, 0x1015},
      {0x02C0, 0x0025}, // write options and load bits are not kept
  };
  VDicomDS ds;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.given);
    // Gives InitDS something to remove in each round; the null check at the end of the loop proves
    // that the data set was emptied.
    ds.InsertElement(nullptr, 0, VTDIC_TAG(0x0010, 0x0010), 0, 0, 0);
    ds.InitDS(0xFFFF, c.given);
    uint32_t classCode = 0;
    uint16_t flags = 0;
    ds.GetInfoDS(&classCode, &flags);
    EXPECT_EQ(flags, c.expected);
    EXPECT_EQ(classCode, 0xFFFFu);
    EXPECT_EQ(ds.GetFirstElement(nullptr, 1, 1), nullptr);
  }
  // Both outputs are optional, so null for both must be accepted.
  ds.GetInfoDS(nullptr, nullptr);
}

TEST(DataSet, ClassComesFromTheSopClassUid) {
  VDicomDS ds;
  _DICOMELEMENT *sop = ds.InsertElement(nullptr, 0, kTagSopClass, 0, 0, 0);
  ASSERT_TRUE(testutil::SetValue(ds, sop, "1.2.840.10008.1.3.10")); // Basic Directory
  uint32_t classCode = 0;
  ds.GetInfoDS(&classCode, nullptr);
  EXPECT_EQ(classCode, static_cast<uint32_t>(VTDIC_CLASS_BASIC_DIRECTORY));
  // No InitDS runs in between: the class follows the current UID value, and a UID that is not
  // known yields 0xFFFF, the same code as a data set without one.
  ASSERT_TRUE(testutil::SetValue(ds, sop, "1.2.3.4"));
  ds.GetInfoDS(&classCode, nullptr);
  EXPECT_EQ(classCode, 0xFFFFu);
}

TEST(DataSet, KeepPixelDataFlag) {
  VDicomDS ds;
  EXPECT_EQ(ds.GetKeepPixelDataIntactFlag(), 0u);
  // Any nonzero argument sets the flag. The getter returns the bit itself, 0x0400, and not 1 or
  // the argument, and the default flags stay beside it: 0x0400 + 0x0025 = 0x0425.
  ds.SetKeepPixelDataIntactFlag(7);
  EXPECT_EQ(ds.GetKeepPixelDataIntactFlag(), 0x0400u);
  uint16_t flags;
  ds.GetInfoDS(nullptr, &flags);
  EXPECT_EQ(flags, 0x0425);
  ds.SetKeepPixelDataIntactFlag(0);
  EXPECT_EQ(ds.GetKeepPixelDataIntactFlag(), 0u);
}

TEST(DataSet, Preamble) {
  VDicomDS ds;
  char out[200];
  // The filler makes bytes that GetPreamble writes distinguishable from those it leaves alone.
  std::memset(out, 'x', sizeof out);
  ds.GetPreamble(out, sizeof out);
  EXPECT_EQ(std::string(out, 128), std::string(128, '\0'));
  EXPECT_EQ(out[128], 'x'); // at most 128 bytes
  char in[200];
  for (int i = 0; i < 200; ++i)
    in[i] = static_cast<char>(i);
  ds.SetPreamble(in, 4);
  ds.GetPreamble(out, 6);
  // The length is given explicitly because the literal starts with a NUL, which would otherwise
  // end the string at once.
  EXPECT_EQ(std::string(out, 6), std::string("\0\1\2\3\0\0", 6));
  ds.SetPreamble(in, 200);
  ds.GetPreamble(out, 200);
  EXPECT_EQ(std::string(out, 128), std::string(in, 128));
  ds.ResetDS(); // the preamble belongs to loading and copying, not to a reset
  ds.GetPreamble(out, 2);
  // Byte 1 is compared because byte 0 of the input is zero and would look the same in a cleared
  // preamble.
  EXPECT_EQ(out[1], 1);
}

TEST(DataSet, ResetClosesTheInputAndRestoresTheDefaults) {
  const auto path = std::filesystem::temp_directory_path() / "vtdic_reset_input";
  // The temporary stream is destroyed at the end of this statement, so the digits are flushed and
  // the file is closed before the data set opens it.
  std::ofstream(path) << "0123456789";
  VDicomDS ds;
  VDicomFile *input = I::InputFile(ds);
  ASSERT_TRUE(input->Open(path.c_str(), kFileRead | kFileOwned));
  _DICOMELEMENT *element = ds.InsertElement(nullptr, 0, VTDIC_TAG(0x0029, 0x0010), kVrOB, 0, 0);
  // Offset 2 and length 4 select "2345" from the ten digits, which shows that the value is read
  // from the input file.
  ASSERT_EQ(I::AttachFileSegment(ds, element, input, 2, 4), 1u);
  EXPECT_EQ(testutil::ValueOf(ds, element), "2345");
  I::SetFlags(ds, 0x0A16);
  // The list refers to an element that the reset removes, so the reset has to empty the list as
  // well.
  I::BadElements(ds).Add(element, true);
  ds.ResetDS();
  EXPECT_EQ(input->GetHandle(), kFileNoHandle);
  EXPECT_EQ(I::BadElements(ds).Count(), 0u);
  uint16_t flags;
  ds.GetInfoDS(nullptr, &flags);
  EXPECT_EQ(flags, VTDIC_DS_DEFAULT);
  EXPECT_EQ(ds.GetFirstElement(nullptr, 0, 1), nullptr);
  // Removal comes after the reset has closed the handle, since some platforms refuse to delete an
  // open file.
  std::filesystem::remove(path);
}

// "tttt VR" per element, for comparing command sets with the rows below.
std::string Describe(VDicomDS &ds) {
  // A VR packs its two letters into 16 bits with the first in the high byte. Only the low half of
  // the tag is printed, so the group is checked separately to be 0000. An entry takes at most
  // eight characters plus the NUL.
  std::string text;
  for (_DICOMELEMENT *walk = ds.GetFirstElement(nullptr, 0, 1); walk;
       walk = ds.GetNextElement(walk, 0, 1)) {
    char entry[16];
    std::snprintf(entry, sizeof entry, "%s%04X %c%c", text.empty() ? "" : ",", walk->tag & 0xFFFF,
                  walk->vr >> 8, walk->vr & 0xFF);
    text += entry;
    EXPECT_EQ(walk->tag >> 16, 0u);
  }
  return text;
}

TEST(DataSet, CommandSets) {
  struct Row {
    uint16_t field; // with bit 0x8000 for responses
    const char *elements;
  };
  const Row rows[] = {
      {0x0001, "0002 UI,0100 US,0110 US,0700 US,0800 US,1000 UI,1030 AE,1031 US"},
      {0x8001, "0002 UI,0100 US,0120 US,0800 US,0900 US,1000 UI"},
      {0x0020, "0002 UI,0100 US,0110 US,0700 US,0800 US"},
      {0x8020, "0002 UI,0100 US,0120 US,0800 US,0900 US"},
      {0x0010, "0002 UI,0100 US,0110 US,0700 US,0800 US"},
      {0x8010, "0002 UI,0100 US,0120 US,0800 US,0900 US,1020 US,1021 US,1022 US,1023 US"},
      {0x0021, "0002 UI,0100 US,0110 US,0600 AE,0700 US,0800 US"},
      {0x8021, "0002 UI,0100 US,0120 US,0800 US,0900 US,1020 US,1021 US,1022 US,1023 US"},
      {0x0FFF, "0100 US,0120 US,0800 US"},
      {0x0030, "0002 UI,0100 US,0110 US,0800 US"},
      {0x8030, "0002 UI,0100 US,0120 US,0800 US,0900 US"},
      {0x0100, "0002 UI,0100 US,0110 US,0800 US,1000 UI,1002 US"},
      {0x8100, "0002 UI,0100 US,0120 US,0800 US,0900 US,1000 UI,1002 US"},
      {0x0110, "0003 UI,0100 US,0110 US,0800 US,1001 UI,1005 AT"},
      {0x8110, "0002 UI,0100 US,0120 US,0800 US,0900 US,1000 UI"},
      {0x0120, "0003 UI,0100 US,0110 US,0800 US,1001 UI"},
      {0x8120, "0002 UI,0100 US,0120 US,0800 US,0900 US,1000 UI"},
      {0x0130, "0003 UI,0100 US,0110 US,0800 US,1001 UI,1008 US"},
      {0x8130, "0002 UI,0100 US,0120 US,0800 US,0900 US,1000 UI,1008 US"},
      {0x0140, "0002 UI,0100 US,0110 US,0800 US,1000 UI"},
      {0x8140, "0002 UI,0100 US,0120 US,0800 US,0900 US,1000 UI"},
      {0x0150, "0003 UI,0100 US,0110 US,0800 US,1001 UI"},
      {0x8150, "0002 UI,0100 US,0120 US,0800 US,0900 US,1000 UI"},
  };
  VDicomDS ds;
  // One data set serves all rows without a reset, so InitCS must drop the previous command's
  // elements; a leftover would appear in the described list.
  for (const Row &row : rows) {
    SCOPED_TRACE(row.field);
    // The row 0x8021 becomes InitCS(0x0021, 0), and the stored Command Field must then read 0x8021
    // again.
    const unsigned int request = (row.field & 0x8000) ? 0 : 1;
    ds.InitCS(row.field & 0x7FFF, request);
    EXPECT_EQ(Describe(ds), row.elements);
    uint16_t flags;
    ds.GetInfoDS(nullptr, &flags);
    // Command sets are encoded as implicit VR little endian in DICOM, whatever the data set flags
    // were before.
    EXPECT_EQ(flags, 0x0016);
    uint16_t stored = 0;
    ASSERT_EQ(ds.GetBinaryValue(ds.FindFirstElement(nullptr, kTagCommandField, 1), &stored, 2), 1u);
    EXPECT_EQ(stored, row.field);
    uint16_t field = 0;
    // Neither 0 nor 1, so the comparison fails if GetInfoCS leaves the output unwritten.
    unsigned int isRequest = 7;
    ds.GetInfoCS(&field, &isRequest);
    EXPECT_EQ(field, row.field & 0x7FFF);
    EXPECT_EQ(isRequest, request);
  }
  // A command that is not in the table: an empty command set, Command Field 0.
  ds.InitCS(0x0002, 1);
  // The last row's elements were still present before this call, so an unlisted command also
  // clears the data set.
  EXPECT_EQ(ds.GetFirstElement(nullptr, 1, 1), nullptr);
  uint16_t field = 9;
  unsigned int isRequest = 9;
  ds.GetInfoCS(&field, &isRequest);
  EXPECT_EQ(field, 0);
  // Without a Command Field the value counts as 0, which has no response bit and therefore reads
  // as a request.
  EXPECT_EQ(isRequest, 1u);
}

} // namespace
