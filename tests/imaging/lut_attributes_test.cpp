// Modality transformation, windows and VOI tables as the data set holds them.
#include <gtest/gtest.h>

#include <cstring>

#include "imaging/lut_elements.h"
#include "imaging_test_util.h"

using namespace imagingtest;
using vtdic::imaging::GetLUTDescriptor;
using vtdic::imaging::SetLUTDescriptor;

namespace {

// Checks how a data set stores and returns modality tables, windows and VOI tables, through calls
// on VDicomDS and the two free descriptor functions. Small builders fill the attribute records
// with their size field set; the tests write them, then read back both the records and the raw
// elements. Within a test the data set is carried from step to step, so a later expectation often
// rests on an earlier write, and a refused call has to leave that state as it was.
constexpr uint32_t kDescriptor = VTDIC_TAG(0x0028, 0x3002);

// One descriptor read: the stored text, the pixel representation beside it and the outcome. The
// three numbers are compared only when the result is VTDIC_OK, so the failing rows hold zeros
// there.
struct DescriptorCase {
  // Becomes the test's name through CaseName, so two rows must still differ once spaces and
  // punctuation have turned into '_'.
  const char *what;
  const char *stored;
  const char *representation; // null: absent
  uint16_t result;
  int32_t entries, first, bits;
};

// The first value is kept in 16 bits and takes its sign from the representation: 65535 reads as
// 65535 - 65536 = -1 under "1" and stays 65535 under "0". The entry count has 16 bits too, which
// is why 65536 is held as 0.
const DescriptorCase kDescriptors[] = {
    {"0 entries mean 65536", "0\\0\\16", nullptr, 0, 65536, 0, 16},
    {"signed first value", "256\\65535\\16", "1", 0, 256, -1, 16},
    {"unsigned first value", "256\\65535\\16", "0", 0, 256, 65535, 16},
    {"other representation", "256\\0\\16", "2", VTDIC_ERR_PIXEL_REPRESENTATION, 0, 0, 0},
    {"a value missing", "256\\0", nullptr, VTDIC_ERR_LUT_DESCRIPTOR, 0, 0, 0},
};

class Descriptors : public testing::TestWithParam<DescriptorCase> {};

TEST_P(Descriptors, Read) {
  const DescriptorCase &c = GetParam();
  VDicomDS ds;
  // An absent representation is a case of its own, so null leaves the element out instead of
  // storing an empty one.
  if (c.representation)
    Set(ds, VTDIC_TAG(0x0028, 0x0103), c.representation);
  Set(ds, kDescriptor, c.stored);
  tagDICOMLUTDESCRIPTOR descriptor{};
  ASSERT_EQ(GetLUTDescriptor(ds, nullptr, kDescriptor, &descriptor, VTDIC_LUT_PLAIN), c.result);
  if (c.result == VTDIC_OK) {
    EXPECT_EQ(descriptor.size, uint32_t{VTDIC_LUT_DESCRIPTOR_SIZE});
    EXPECT_EQ(descriptor.entries, c.entries);
    EXPECT_EQ(descriptor.firstMapped, c.first);
    EXPECT_EQ(descriptor.bitsPerEntry, c.bits);
  }
}

INSTANTIATE_TEST_SUITE_P(Lut, Descriptors, testing::ValuesIn(kDescriptors),
                         CaseName<DescriptorCase>);

TEST(Lut, DescriptorWritingAndKinds) {
  VDicomDS ds;
  // Writes one descriptor and returns the result and the stored text as one string. The text is
  // fetched only after success, so a refusal gives a bare "9:" even while an earlier descriptor is
  // still stored.
  auto written = [&](int32_t entries, int32_t first) {
    tagDICOMLUTDESCRIPTOR descriptor{VTDIC_LUT_DESCRIPTOR_SIZE, entries, first, 16};
    const uint16_t result = SetLUTDescriptor(ds, nullptr, &descriptor, kDescriptor);
    char text[64] = {};
    _DICOMELEMENT *element = ds.FindFirstElement(nullptr, kDescriptor, 1);
    if (result == VTDIC_OK && element)
      ds.GetConvertValue(element, text);
    return std::to_string(result) + ":" + text;
  };
  // 65536 does not fit in 16 bits and is stored as 0, the inverse of the first row of
  // kDescriptors.
  EXPECT_EQ(written(65536, 0), "0:0\\0\\16");
  EXPECT_EQ(written(10000, 100), "0:10000\\100\\16");
  EXPECT_EQ(written(256, -1), "9:") << "negative first value of unsigned pixels";
  // With signed pixels -1 is stored as 65536 - 1 = 65535, while 40000 is refused because a signed
  // 16-bit value ends at 32767.
  Set(ds, VTDIC_TAG(0x0028, 0x0103), "1");
  EXPECT_EQ(written(256, -1), "0:256\\65535\\16");
  EXPECT_EQ(written(256, 40000), "9:");

  // A VOI table's input follows the rescale: unsigned 12-bit pixels rescaled by -1024 start
  // below 0, so the first value reads as signed.
  VDicomDS ct;
  Set(ct, VTDIC_TAG(0x0028, 0x0101), "12");
  // Twelve stored bits with representation 1 start at -2048, and the intercept takes that down to
  // -3072. The stored 64512 therefore reads as 64512 - 65536 = -1024.
  Set(ct, VTDIC_TAG(0x0028, 0x0103), "1");
  Set(ct, VTDIC_TAG(0x0028, 0x1052), "-1024");
  Set(ct, VTDIC_TAG(0x0028, 0x1053), "1");
  Set(ct, kDescriptor, "4096\\64512\\12");
  tagDICOMLUTDESCRIPTOR descriptor{};
  ASSERT_EQ(GetLUTDescriptor(ct, nullptr, kDescriptor, &descriptor, VTDIC_LUT_AFTER_RESCALE), 0);
  EXPECT_EQ(descriptor.firstMapped, -1024);
  // Only the intercept changes. The lowest input is now 952, so the same stored value has to read
  // as unsigned.
  Set(ct, VTDIC_TAG(0x0028, 0x1052), "3000");
  ASSERT_EQ(GetLUTDescriptor(ct, nullptr, kDescriptor, &descriptor, VTDIC_LUT_AFTER_RESCALE), 0);
  EXPECT_EQ(descriptor.firstMapped, 64512) << "-2048 + 3000 is not below 0";
  EXPECT_EQ(GetLUTDescriptor(ct, nullptr, kDescriptor, &descriptor,
                             static_cast<tagDICOMLUTDESCRIPTORTYPE>(3)),
            VTDIC_ERR_ARGUMENT);
}

// Marks the rescale alone as present. The zeroed rest keeps tablePresent at 0, which matters
// because a record that claims both forms is refused.
tagDICOMMLUTATTRIBS Rescale(double intercept, double slope) {
  tagDICOMMLUTATTRIBS attributes{};
  attributes.size = VTDIC_MLUT_ATTRIBS_SIZE;
  attributes.rescalePresent = 1;
  attributes.intercept = intercept;
  attributes.slope = slope;
  std::strcpy(attributes.rescaleType, "HU");
  return attributes;
}

// The counterpart of Rescale, with the table alone marked present. The entries are not part of the
// record: they go to SetModalityLUT separately, and their count has to agree with the descriptor.
tagDICOMMLUTATTRIBS Table(int32_t entries, int32_t first, int32_t bits) {
  tagDICOMMLUTATTRIBS attributes{};
  attributes.size = VTDIC_MLUT_ATTRIBS_SIZE;
  attributes.tablePresent = 1;
  attributes.descriptor = {VTDIC_LUT_DESCRIPTOR_SIZE, entries, first, bits};
  std::strcpy(attributes.explanation, "table");
  std::strcpy(attributes.lutType, "OD");
  return attributes;
}

// Runs as one sequence on one data set: nothing stored, then a rescale, then a 16-bit and an 8-bit
// table, then deletion.
TEST(Lut, ModalityRescaleAndTable) {
  VDicomDS ds;
  tagDICOMMLUTATTRIBS read{};
  EXPECT_EQ(ds.GetModalityLUTAttributes(nullptr, VTDIC_MLUT_ATTRIBS_SIZE, 0),
            VTDIC_ERR_NULL_RECORD);
  EXPECT_EQ(ds.GetModalityLUTAttributes(&read, 247, 0), VTDIC_ERR_RECORD_SIZE);
  EXPECT_EQ(ds.GetModalityLUTAttributes(&read, VTDIC_MLUT_ATTRIBS_SIZE, 0),
            VTDIC_ERR_NO_MODALITY_LUT);

  tagDICOMMLUTATTRIBS rescale = Rescale(-1024, 0.5);
  ASSERT_EQ(ds.SetModalityLUT(&rescale, nullptr, 0, 0), VTDIC_OK);
  ASSERT_EQ(ds.GetModalityLUTAttributes(&read, VTDIC_MLUT_ATTRIBS_SIZE, 0), VTDIC_OK);
  EXPECT_EQ(read.rescalePresent, 1);
  EXPECT_EQ(read.tablePresent, 0);
  EXPECT_EQ(read.intercept, -1024);
  EXPECT_EQ(read.slope, 0.5);
  EXPECT_STREQ(read.rescaleType, "HU");

  tagDICOMMLUTATTRIBS both = Rescale(1, 2);
  both.tablePresent = 1;
  EXPECT_EQ(ds.SetModalityLUT(&both, nullptr, 0, 0), VTDIC_ERR_ARGUMENT);
  // The record still claims both forms, so getting the size error shows that the size is checked
  // first.
  both.size = 200;
  EXPECT_EQ(ds.SetModalityLUT(&both, nullptr, 0, 0), VTDIC_ERR_RECORD_SIZE_WRITE);
  ASSERT_EQ(ds.GetModalityLUTAttributes(&read, VTDIC_MLUT_ATTRIBS_SIZE, 0), VTDIC_OK);
  EXPECT_EQ(read.intercept, -1024) << "a refused record changes nothing";

  // The second pass writes its table over the one from the first, so it also covers the change
  // from 16-bit to 8-bit storage.
  for (int32_t bits : {16, 8}) {
    std::vector<uint16_t> data(300);
    // The entries stay within their width: i % 256 fits in a byte, and the largest 16-bit entry is
    // 299 * 200 = 59800.
    for (size_t i = 0; i < data.size(); ++i)
      data[i] = static_cast<uint16_t>(bits == 8 ? i % 256 : i * 200);
    tagDICOMMLUTATTRIBS table = Table(300, 10, bits);
    // The descriptor names 300 entries, so a count of 299 is refused before the valid write. The
    // read below has the same rule for its buffer.
    EXPECT_EQ(ds.SetModalityLUT(&table, data.data(), 299, 0), VTDIC_ERR_ARGUMENT);
    ASSERT_EQ(ds.SetModalityLUT(&table, data.data(), 300, 0), VTDIC_OK);
    EXPECT_EQ(ds.FindFirstElement(nullptr, VTDIC_TAG(0x0028, 0x1052), 1), nullptr)
        << "a table replaces the rescale";
    ASSERT_EQ(ds.GetModalityLUTAttributes(&read, VTDIC_MLUT_ATTRIBS_SIZE, 0), VTDIC_OK);
    EXPECT_EQ(read.tablePresent, 1);
    EXPECT_EQ(read.descriptor.entries, 300);
    EXPECT_EQ(read.descriptor.firstMapped, 10);
    EXPECT_EQ(read.descriptor.bitsPerEntry, bits);
    EXPECT_STREQ(read.explanation, "table");
    EXPECT_STREQ(read.lutType, "OD");
    std::vector<uint16_t> back(300);
    EXPECT_EQ(ds.GetModalityLUTData(back.data(), 299, 0), VTDIC_ERR_ARGUMENT);
    ASSERT_EQ(ds.GetModalityLUTData(back.data(), 300, 0), VTDIC_OK);
    EXPECT_EQ(back, data) << bits << "-bit entries read as they were written";
    // The last argument 0 lets the search go below the root, which is needed because the table
    // data lies in a sequence item. Lookups with 1 stay in the list they are given.
    _DICOMELEMENT *lutData = ds.FindFirstElement(nullptr, VTDIC_TAG(0x0028, 0x3006), 0);
    ASSERT_NE(lutData, nullptr);
    EXPECT_EQ(lutData->length, bits == 8 ? 300u : 600u) << "8-bit tables are packed";
  }
  EXPECT_EQ(ds.DeleteModalityLUT(0), VTDIC_OK);
  EXPECT_EQ(ds.GetModalityLUTAttributes(&read, VTDIC_MLUT_ATTRIBS_SIZE, 0),
            VTDIC_ERR_NO_MODALITY_LUT);
}

// The record starts zeroed and at most one character less than the field's size is copied, so the
// explanation stays terminated even when a long text is cut.
tagDICOMWINDOWATTRIBS Window(double center, double width, const char *explanation) {
  tagDICOMWINDOWATTRIBS window{};
  window.size = VTDIC_WINDOW_ATTRIBS_SIZE;
  window.center = center;
  window.width = width;
  std::strncpy(window.explanation, explanation, sizeof window.explanation - 1);
  return window;
}

// Gives the values of a root element joined by backslashes, or an empty string when it is absent,
// so one comparison covers both the number of values and their order.
std::string Text(VDicomDS &ds, uint32_t tag) {
  _DICOMELEMENT *element = ds.FindFirstElement(nullptr, tag, 1);
  char text[256] = {};
  if (element)
    ds.GetConvertValue(element, text);
  return text;
}

// Windows are spread over parallel multi-valued elements for center, width and explanation: window
// n is value n of each. A write to one window therefore has to keep the values of the others in
// place.
TEST(Lut, Windows) {
  VDicomDS ds;
  // Starts at a wrong value, so a call that leaves the count unwritten cannot pass.
  unsigned int count = 9;
  ASSERT_EQ(ds.GetWindowCount(&count), VTDIC_OK);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(ds.GetWindowCount(nullptr), VTDIC_ERR_ARGUMENT);
  tagDICOMWINDOWATTRIBS window = Window(40, 400, "SOFT");
  ASSERT_EQ(ds.SetWindow(0, &window, 0), VTDIC_OK);
  window = Window(300, 1500, "BONE");
  ASSERT_EQ(ds.SetWindow(1, &window, 0), VTDIC_OK);
  window = Window(-600, 1200, "LUNG");
  // Two windows exist, so 5 lies past the end. The window takes the next free place, with no empty
  // values in between.
  ASSERT_EQ(ds.SetWindow(5, &window, 0), VTDIC_OK) << "appended as window 2";
  EXPECT_EQ(Text(ds, VTDIC_TAG(0x0028, 0x1050)), "40\\300\\-600");
  EXPECT_EQ(Text(ds, VTDIC_TAG(0x0028, 0x1051)), "400\\1500\\1200");
  EXPECT_EQ(Text(ds, VTDIC_TAG(0x0028, 0x1055)), "SOFT\\BONE\\LUNG");
  // The new explanation is one character longer than the old one, so the text behind it has to
  // move within the value.
  window = Window(50, 350, "SOFT2");
  ASSERT_EQ(ds.SetWindow(0, &window, 0), VTDIC_OK);
  EXPECT_EQ(Text(ds, VTDIC_TAG(0x0028, 0x1055)), "SOFT2\\BONE\\LUNG")
      << "the other windows keep their explanations";

  tagDICOMWINDOWATTRIBS read{};
  ASSERT_EQ(ds.GetWindow(1, &read, VTDIC_WINDOW_ATTRIBS_SIZE, 0), VTDIC_OK);
  EXPECT_EQ(read.center, 300);
  EXPECT_EQ(read.width, 1500);
  EXPECT_STREQ(read.explanation, "BONE");
  // Three windows are stored, so 2 is the last valid number. Reading past the end is refused,
  // although writing there appends.
  EXPECT_EQ(ds.GetWindow(3, &read, VTDIC_WINDOW_ATTRIBS_SIZE, 0), VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(ds.GetWindow(0, &read, 95, 0), VTDIC_ERR_RECORD_SIZE);
  EXPECT_EQ(ds.GetWindow(0, nullptr, VTDIC_WINDOW_ATTRIBS_SIZE, 0), VTDIC_ERR_ARGUMENT);

  window = Window(10, 0, "");
  EXPECT_EQ(ds.SetWindow(0, &window, 0), VTDIC_ERR_ARGUMENT) << "a width below 1";
  // The width is still 0, so the size error shows that the record's size is checked before its
  // contents.
  window.size = 95;
  EXPECT_EQ(ds.SetWindow(0, &window, 0), VTDIC_ERR_RECORD_SIZE_WRITE);
  EXPECT_EQ(ds.SetWindow(0, nullptr, 0), VTDIC_ERR_NULL_RECORD);

  // Leaves three centers but only two widths, so window 2 is still within the count and fails in
  // the read itself.
  Set(ds, VTDIC_TAG(0x0028, 0x1051), "400\\1500");
  EXPECT_EQ(ds.GetWindow(2, &read, VTDIC_WINDOW_ATTRIBS_SIZE, 0), VTDIC_ERR_READ)
      << "a window without its width";

  // Builds thirty centers, so 30 is the next free place. The write there is refused instead of
  // being appended as number 5 was above.
  std::string many = "1";
  for (int i = 0; i < 29; ++i)
    many += "\\1";
  Set(ds, VTDIC_TAG(0x0028, 0x1050), many);
  window = Window(1, 1, "");
  EXPECT_EQ(ds.SetWindow(30, &window, 0), VTDIC_ERR_LUT_STRUCTURE);
  // The 0 does not select a window: the whole set goes, and the count drops to 0 and not to 29.
  EXPECT_EQ(ds.DeleteWindow(0), VTDIC_OK);
  ds.GetWindowCount(&count);
  EXPECT_EQ(count, 0u);
}

tagDICOMVOILUTATTRIBS Voi(int32_t entries, int32_t first, int32_t bits, const char *text) {
  tagDICOMVOILUTATTRIBS voi{};
  voi.size = VTDIC_VOILUT_ATTRIBS_SIZE;
  voi.descriptor = {VTDIC_LUT_DESCRIPTOR_SIZE, entries, first, bits};
  std::strcpy(voi.explanation, text);
  return voi;
}

TEST(Lut, VoiTables) {
  VDicomDS ds;
  // Each entry is below 256, so the same ramp serves the 8-bit and the 16-bit tables unchanged.
  std::vector<uint16_t> ramp(256);
  for (size_t i = 0; i < ramp.size(); ++i)
    ramp[i] = static_cast<uint16_t>(i);
  tagDICOMVOILUTATTRIBS voi = Voi(256, 0, 8, "RAMP");
  ASSERT_EQ(ds.SetVOILUT(0, &voi, ramp.data(), 256, 0), VTDIC_OK);
  voi = Voi(256, 0, 16, "SECOND");
  // A number past the end puts the table in front, unlike SetWindow, which appends. RAMP moves
  // from 0 to 1, and the reads below rely on that order.
  ASSERT_EQ(ds.SetVOILUT(7, &voi, ramp.data(), 256, 0), VTDIC_OK) << "a new first item";
  unsigned int count = 0;
  ds.GetVOILUTCount(&count);
  EXPECT_EQ(count, 2u);
  tagDICOMVOILUTATTRIBS read{};
  ASSERT_EQ(ds.GetVOILUT(1, &read, VTDIC_VOILUT_ATTRIBS_SIZE, 0), VTDIC_OK);
  EXPECT_STREQ(read.explanation, "RAMP");
  EXPECT_EQ(read.descriptor.bitsPerEntry, 8);
  std::vector<uint16_t> back(256);
  ASSERT_EQ(ds.GetVOILUTData(1, back.data(), 256, 0), VTDIC_OK);
  EXPECT_EQ(back, ramp) << "8-bit entries, one per byte, widened";

  // Number 0 exists, so its item is rewritten. The exact tag list below shows that no element of
  // the old table is left beside the new ones.
  voi = Voi(256, 0, 16, "REPLACED");
  ASSERT_EQ(ds.SetVOILUT(0, &voi, ramp.data(), 256, 0), VTDIC_OK);
  _DICOMELEMENT *sequence = ds.FindFirstElement(nullptr, VTDIC_TAG(0x0028, 0x3010), 1);
  _DICOMELEMENT *item = ds.GetChildElement(sequence, 1);
  EXPECT_EQ(ChildTags(ds, item), (std::vector<uint32_t>{VTDIC_TAG(0x0028, 0x3002),
                                                        VTDIC_TAG(0x0028, 0x3003),
                                                        VTDIC_TAG(0x0028, 0x3006)}));
  ASSERT_EQ(ds.GetVOILUT(0, &read, VTDIC_VOILUT_ATTRIBS_SIZE, 0), VTDIC_OK);
  EXPECT_STREQ(read.explanation, "REPLACED");

  EXPECT_EQ(ds.GetVOILUT(2, &read, VTDIC_VOILUT_ATTRIBS_SIZE, 0), VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(ds.GetVOILUT(0, &read, 87, 0), VTDIC_ERR_RECORD_SIZE);
  EXPECT_EQ(ds.GetVOILUTData(0, back.data(), 255, 0), VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(ds.SetVOILUT(0, &voi, nullptr, 256, 0), VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(ds.SetVOILUT(0, &voi, ramp.data(), 0, 0), VTDIC_ERR_ARGUMENT);
  // The descriptor still names 256 entries, so a count of 100 is refused even though the buffer is
  // large enough.
  EXPECT_EQ(ds.SetVOILUT(0, &voi, ramp.data(), 100, 0), VTDIC_ERR_ARGUMENT);
  voi.size = 1;
  EXPECT_EQ(ds.SetVOILUT(0, &voi, ramp.data(), 256, 0), VTDIC_ERR_RECORD_SIZE_WRITE);
  // As with DeleteWindow, the 0 is not a table's number: both tables go.
  EXPECT_EQ(ds.DeleteVOILUT(0), VTDIC_OK);
  ds.GetVOILUTCount(&count);
  EXPECT_EQ(count, 0u);
}

} // namespace
