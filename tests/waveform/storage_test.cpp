// Groups in the Waveform Sequence of a data set: the stored layout, reading back, damaged
// items, and the annotation references across insertions and deletions.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <vtdic/tag.h>
#include <vtdic/vr.h>
#include <vtdic/waveform.h>

#include "waveform_fixtures.h"

namespace {

using namespace waveform_test;

constexpr uint32_t kWaveformData = VTDIC_TAG(0x5400, 0x1010);
constexpr uint32_t kBitsAllocated = VTDIC_TAG(0x5400, 0x1004);
constexpr uint32_t kInterpretation = VTDIC_TAG(0x5400, 0x1006);
constexpr uint32_t kSamples = VTDIC_TAG(0x003A, 0x0010);
constexpr uint32_t kTrigger = VTDIC_TAG(0x0018, 0x106E);
constexpr uint32_t kReferences = VTDIC_TAG(0x0040, 0xA0B0);

// Reads the whole value by the element's length, fill byte included, and skips the call for an
// empty element.
std::vector<uint8_t> Bytes(VDicomDS &ds, _DICOMELEMENT *element) {
  std::vector<uint8_t> bytes(element->length);
  if (!bytes.empty())
    ds.GetBinaryValue(element, bytes.data(), element->length);
  return bytes;
}

// start values are not part of the case; the test picks them from the interpretation. bits and vr
// are what the stored elements must show, and data is compared byte for byte.
struct LayoutCase {
  const char *name;
  uint16_t interpretation;
  uint16_t encoding; // of the data set's transfer syntax, 0 for none
  uint32_t channels, samples;
  uint16_t bits;
  uint16_t vr;
  std::vector<uint8_t> data; // the value, fill byte included
};

// Samples are stored frame by frame: with two channels and three samples the first row runs 0, 10,
// 1, 11, 2, 12, each as a word with its low byte first. US starts at -1, stored as 0xFF, 0xFF,
// with 9 from the second channel after it. 8-bit samples take one byte each even under OW. The SB
// row has three of them, 0xFF, 9 and 19, so a zero byte makes the length even.
const LayoutCase kLayouts[] = {
    {"SS_explicit_words",
     VTDIC_WAVEFORM_SS,
     0x24,
     2,
     3,
     16,
     VTDIC_VR_CODE('O', 'W'),
     {0, 0, 10, 0, 1, 0, 11, 0, 2, 0, 12, 0}},
    {"US_implicit_words",
     VTDIC_WAVEFORM_US,
     0x14,
     2,
     1,
     16,
     VTDIC_VR_CODE('O', 'W'),
     {0xFF, 0xFF, 9, 0}},
    {"UB_explicit_bytes",
     VTDIC_WAVEFORM_UB,
     0x24,
     2,
     3,
     8,
     VTDIC_VR_CODE('O', 'B'),
     {0, 10, 1, 11, 2, 12}},
    {"UB_implicit_packed_in_OW",
     VTDIC_WAVEFORM_UB,
     0x14,
     2,
     3,
     8,
     VTDIC_VR_CODE('O', 'W'),
     {0, 10, 1, 11, 2, 12}},
    {"SB_without_syntax_packed_in_OW",
     VTDIC_WAVEFORM_SB,
     0,
     3,
     1,
     8,
     VTDIC_VR_CODE('O', 'W'),
     {0xFF, 9, 19, 0}},
    {"MB_big_endian_bytes", VTDIC_WAVEFORM_MB, 0x28, 1, 2, 8, VTDIC_VR_CODE('O', 'B'), {0, 1}},
};

class StoredLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(StoredLayout, InterleavesSamplesAndPacksBytes) {
  const LayoutCase &c = GetParam();
  VDicomDS ds;
  // For encoding 0 the transfer syntax is left unset, and the table expects OW for 8-bit samples
  // just as with the implicit syntax.
  if (c.encoding) {
    ASSERT_TRUE(ds.SetTS(c.encoding, 0));
  }
  VDicomWaveformGroup group;
  // US and SB start at -1, so the stored bytes show the wrap to 0xFFFF and 0xFF; the other
  // interpretations start at 0.
  Fill(group, c.interpretation, c.channels, c.samples,
       c.interpretation == VTDIC_WAVEFORM_SS || c.interpretation == VTDIC_WAVEFORM_UB ||
               c.interpretation == VTDIC_WAVEFORM_MB
           ? 0
           : -1);
  ASSERT_EQ(ds.AddWaveformGroup(&group, 0, VTDIC_APPEND), VTDIC_OK);
  _DICOMELEMENT *data = Find(ds, kWaveformData);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->vr, c.vr);
  EXPECT_EQ(Bytes(ds, data), c.data);
  EXPECT_EQ(*ds.GetShortValue(Find(ds, kBitsAllocated), 0, 1), c.bits);
  // And back, whatever the VR.
  VDicomWaveformGroup back;
  ASSERT_EQ(ds.GetWaveformGroup(0, &back), VTDIC_OK);
  ASSERT_EQ(back.GetNumberOfChannels(), c.channels);
  for (uint32_t ch = 0; ch < c.channels; ++ch) {
    uint32_t count = 0;
    const int32_t *samples = back.GetChannel(ch)->GetChannelSamples(&count);
    // Compared with the group itself rather than with the fill formula, since the group has
    // already narrowed its values: -1 under US is 65535 on both sides.
    const int32_t *expected = group.GetChannel(ch)->GetChannelSamples(nullptr);
    ASSERT_EQ(count, c.samples);
    EXPECT_EQ(std::vector<int32_t>(samples, samples + count),
              std::vector<int32_t>(expected, expected + count));
  }
}

INSTANTIATE_TEST_SUITE_P(Table, StoredLayout, testing::ValuesIn(kLayouts),
                         [](const auto &info) { return std::string(info.param.name); });

// A group with every attribute, stored, saved, loaded and read back.
TEST(RoundTrip, EveryAttributeComesBack) {
  VDicomWaveformGroup group;
  // The first channel holds -2, -1, 0, 1 and the second 8, 9, 10, 11; the checks after loading use
  // both ends of this.
  Fill(group, VTDIC_WAVEFORM_SS, 2, 4, -2);
  group.SetSamplingFrequency(1000.5);
  group.SetWaveformOriginality(VTDIC_WAVEFORM_DERIVED);
  group.SetMultiplexGroupLabel("RHYTHM");
  group.SetMultiplexGroupTimeOffset(1, 12.5);
  group.SetTriggerTimeOffset(1, -3.25);
  group.SetTriggerSamplePosition(1, 0);
  group.SetWaveformPaddingValue(1, -32768);
  VDicomWaveformChannel *first = group.GetChannel(0);
  first->SetChannelLabel("Lead I");
  // This takes the place of the time skew a new channel has, so after loading the time skew must
  // be absent.
  first->SetChannelSampleSkew(0.5);
  first->SetWaveformChannelNumber(1, 3);
  first->SetChannelOffset(1, 0.25);
  first->SetFilterLowFrequency(1, 0.05);
  first->SetFilterHighFrequency(1, 150);
  first->SetNotchFilterFrequency(1, 50);
  first->SetNotchFilterBandwidth(1, 2);
  first->SetChannelMinimumValue(1, -200);
  first->SetChannelMaximumValue(1, 300);
  first->SetChannelStatus(VTDIC_CHANNEL_TEST_DATA | VTDIC_CHANNEL_UNZEROED);
  _VALUEDATETIME version{2002, 8, 1, 0, 0, 0, 0, 0};
  // The records built here point to locals and literals, which have to live until the channel has
  // copied them in the calls below.
  tagDICOMCODESEQUENCEITEM source = Code("5.6.3-9-1", "SCPECG", "Lead I (Einthoven)");
  source.codingSchemeVersion = const_cast<char *>("1.3");
  source.contextIdentifier = const_cast<char *>("3001");
  source.mappingResource = const_cast<char *>("DCMR");
  source.contextGroupVersion = &version;
  source.contextGroupLocalVersion = &version;
  source.contextGroupExtensionCreatorUID = const_cast<char *>("1.2.3.4");
  ASSERT_EQ(first->SetChannelSource(&source), VTDIC_OK);
  const tagDICOMCODESEQUENCEITEM units = Code("uV", "UCUM", "microvolt");
  ASSERT_EQ(first->SetChannelSensitivity(1, 2.5, &units, 0.95, -1.5), VTDIC_OK);
  tagDICOMCODESEQUENCEITEM name = Code("5.10.3-1", "SCPECG", "QRS duration");
  double numbers[2] = {96, 98.5};
  uint32_t positions[2] = {1, 3};
  uint16_t annotationGroup = 4;
  tagDICOMWAVEFORMANNOTATION note{};
  note.size = VTDIC_WAVEFORMANNOTATION_SIZE;
  note.conceptName = &name;
  note.numericValues = numbers;
  note.numericValueCount = 2;
  note.measurementUnits = const_cast<tagDICOMCODESEQUENCEITEM *>(&units);
  note.temporalRangeType = VTDIC_TEMPORAL_SEGMENT;
  note.referencedSamplePositions = positions;
  note.referencedValueCount = 2;
  note.annotationGroupNumber = &annotationGroup;
  ASSERT_EQ(group.GetChannel(1)->AddAnnotation(&note), VTDIC_OK);
  // A channel with status 0 gets no status in the data set and therefore reads back as
  // VTDIC_CHANNEL_OK.
  group.GetChannel(1)->SetChannelStatus(0);

  const std::string path = (std::filesystem::temp_directory_path() / "wave-roundtrip.dcm").string();
  {
    // The storing data set lives only in this block, so what is checked later can have come only
    // from the file.
    VDicomDS ds;
    ds.SetTS(0x24, 0);
    ASSERT_EQ(ds.AddWaveformGroup(&group, 0, VTDIC_APPEND), VTDIC_OK);
    // The group counts trigger positions from 0 and the data set counts them from 1: position 0 is
    // stored as 1 and must read back as 0.
    EXPECT_EQ(*reinterpret_cast<uint32_t *>(ds.GetLongValue(Find(ds, kTrigger), 0, 1)), 1u);
    ASSERT_EQ(ds.SaveDS(path.c_str(), 0), VTDIC_OK);
  }
  VDicomDS ds;
  ASSERT_EQ(ds.LoadDS(path.c_str(), 0), VTDIC_OK);
  ASSERT_EQ(ds.GetWaveformGroupCount(), 1u);
  VDicomWaveformGroup back;
  ASSERT_EQ(ds.GetWaveformGroup(0, &back), VTDIC_OK);
  // The file stays until the group has been read from the loaded data set.
  std::filesystem::remove(path);

  EXPECT_EQ(back.GetSamplingFrequency(), 1000.5);
  EXPECT_EQ(back.GetWaveformOriginality(), VTDIC_WAVEFORM_DERIVED);
  EXPECT_STREQ(back.GetMultiplexGroupLabel(), "RHYTHM");
  double value = 0;
  ASSERT_TRUE(back.GetMultiplexGroupTimeOffset(&value));
  EXPECT_EQ(value, 12.5);
  ASSERT_TRUE(back.GetTriggerTimeOffset(&value));
  EXPECT_EQ(value, -3.25);
  // Starts at 7, so the expected 0 must really have been written by the getter.
  uint32_t trigger = 7;
  ASSERT_TRUE(back.GetTriggerSamplePosition(&trigger));
  EXPECT_EQ(trigger, 0u);
  int32_t padding = 0;
  ASSERT_TRUE(back.GetWaveformPaddingValue(&padding));
  EXPECT_EQ(padding, -32768);
  ASSERT_EQ(back.GetNumberOfChannels(), 2u);
  VDicomWaveformChannel *c0 = back.GetChannel(0);
  EXPECT_EQ(c0->GetChannelSamples(nullptr)[0], -2);
  EXPECT_EQ(back.GetChannel(1)->GetChannelSamples(nullptr)[3], 11);
  EXPECT_STREQ(c0->GetChannelLabel(), "Lead I");
  EXPECT_FALSE(c0->GetChannelTimeSkew(nullptr));
  ASSERT_TRUE(c0->GetChannelSampleSkew(&value));
  EXPECT_EQ(value, 0.5);
  int32_t number = 0, minimum = 0, maximum = 0;
  ASSERT_TRUE(c0->GetWaveformChannelNumber(&number));
  EXPECT_EQ(number, 3);
  // The five getters share one signature, so member pointers run them through the same check.
  for (auto get :
       {&VDicomWaveformChannel::GetChannelOffset, &VDicomWaveformChannel::GetFilterLowFrequency,
        &VDicomWaveformChannel::GetFilterHighFrequency,
        &VDicomWaveformChannel::GetNotchFilterFrequency,
        &VDicomWaveformChannel::GetNotchFilterBandwidth}) {
    // Two different starting values, so getters that wrote nothing would fail the comparison.
    double got = -1, want = -2;
    EXPECT_TRUE((c0->*get)(&got));
    (first->*get)(&want);
    // Compared exactly: values such as 0.05 have to come back from storage as the same double.
    EXPECT_EQ(got, want);
  }
  ASSERT_TRUE(c0->GetChannelMinimumValue(&minimum));
  ASSERT_TRUE(c0->GetChannelMaximumValue(&maximum));
  EXPECT_EQ(minimum, -200);
  EXPECT_EQ(maximum, 300);
  EXPECT_EQ(c0->GetChannelStatus(), VTDIC_CHANNEL_TEST_DATA | VTDIC_CHANNEL_UNZEROED);
  EXPECT_EQ(back.GetChannel(1)->GetChannelStatus(), VTDIC_CHANNEL_OK); // none written: OK
  const tagDICOMCODESEQUENCEITEM *readSource = c0->GetChannelSource();
  EXPECT_STREQ(readSource->codeValue, "5.6.3-9-1");
  EXPECT_STREQ(readSource->codingSchemeVersion, "1.3");
  EXPECT_STREQ(readSource->contextIdentifier, "3001");
  EXPECT_STREQ(readSource->mappingResource, "DCMR");
  EXPECT_STREQ(readSource->contextGroupExtensionCreatorUID, "1.2.3.4");
  ASSERT_NE(readSource->contextGroupLocalVersion, nullptr);
  EXPECT_EQ(readSource->contextGroupLocalVersion->year, 2002);
  unsigned int present = 0;
  double sensitivity = 0, correction = 0, baseline = 0;
  tagDICOMCODESEQUENCEITEM readUnits{};
  ASSERT_EQ(c0->GetChannelSensitivity(&present, &sensitivity, &readUnits,
                                      VTDIC_CODESEQUENCEITEM_SIZE, &correction, &baseline),
            VTDIC_OK);
  EXPECT_EQ(present, 1u);
  EXPECT_EQ(sensitivity, 2.5);
  EXPECT_EQ(correction, 0.95);
  EXPECT_EQ(baseline, -1.5);
  EXPECT_STREQ(readUnits.codeMeaning, "microvolt");
  // The annotation was put on the second channel only, so its reference must not reach the first.
  EXPECT_EQ(c0->GetAnnotationCount(), 0u);
  ASSERT_EQ(back.GetChannel(1)->GetAnnotationCount(), 1u);
  const tagDICOMWAVEFORMANNOTATION *readNote = back.GetChannel(1)->GetAnnotation(0);
  ASSERT_NE(readNote->conceptName, nullptr);
  EXPECT_STREQ(readNote->conceptName->codeMeaning, "QRS duration");
  ASSERT_EQ(readNote->numericValueCount, 2u);
  EXPECT_EQ(readNote->numericValues[1], 98.5);
  EXPECT_STREQ(readNote->measurementUnits->codeValue, "uV");
  EXPECT_EQ(readNote->temporalRangeType, VTDIC_TEMPORAL_SEGMENT);
  ASSERT_EQ(readNote->referencedValueCount, 2u);
  EXPECT_EQ(readNote->referencedSamplePositions[1], 3u);
  EXPECT_EQ(*readNote->annotationGroupNumber, 4);
}

// The references (group, channel) of the annotation items, in item order.
std::vector<std::vector<uint16_t>> References(VDicomDS &ds) {
  std::vector<std::vector<uint16_t>> out;
  // Walks from the first reference element to the next one with the same tag until there is none
  // left.
  for (_DICOMELEMENT *e = Find(ds, kReferences); e; e = ds.FindNextElement(e, 0)) {
    const uint32_t count = ds.GetCountValue(e);
    // The getter hands out signed 16-bit values; group and channel numbers are unsigned.
    const auto *values = reinterpret_cast<uint16_t *>(ds.GetShortValue(e, 0, count));
    out.emplace_back(values, values + count);
  }
  return out;
}

// Gives "-" when the group cannot be read, the channel does not exist or it has no annotation. The
// tests run in that order, so nothing is fetched from a null channel. Both indexes count from 0,
// while the stored references count from 1.
std::string FirstNote(VDicomDS &ds, uint32_t group, uint32_t channel) {
  VDicomWaveformGroup read;
  if (ds.GetWaveformGroup(group, &read) != VTDIC_OK || !read.GetChannel(channel) ||
      read.GetChannel(channel)->GetAnnotationCount() == 0)
    return "-";
  return read.GetChannel(channel)->GetAnnotation(0)->unformattedText;
}

TEST(References, FollowInsertionBeforeAndDeletion) {
  VDicomDS ds;
  VDicomWaveformGroup group;
  Fill(group, VTDIC_WAVEFORM_SS, 2, 2);
  // Stored as the reference {1, 2}: first group, second channel.
  Annotate(*group.GetChannel(1), "old-1-2");
  ASSERT_EQ(ds.AddWaveformGroup(&group, 0, VTDIC_APPEND), VTDIC_OK);
  Fill(group, VTDIC_WAVEFORM_SS, 1, 2, 100);
  Annotate(*group.GetChannel(0), "new-1-1");
  // Inserting at 0 pushes the stored group to second place, so its reference must change from {1,
  // 2} to {2, 2}. The new item {1, 1} goes behind the old one; the order of the annotation items
  // does not follow the order of the groups.
  ASSERT_EQ(ds.AddWaveformGroup(&group, 0, 0), VTDIC_OK);
  EXPECT_EQ(ds.GetWaveformGroupCount(), 2u);
  EXPECT_EQ(References(ds), (std::vector<std::vector<uint16_t>>{{2, 2}, {1, 1}}));
  EXPECT_EQ(FirstNote(ds, 0, 0), "new-1-1");
  EXPECT_EQ(FirstNote(ds, 1, 1), "old-1-2");

  // Deleting the first group removes its item {1, 1} and turns {2, 2} back into {1, 2}.
  ASSERT_EQ(ds.DeleteWaveformGroup(0, 0), VTDIC_OK);
  EXPECT_EQ(References(ds), (std::vector<std::vector<uint16_t>>{{1, 2}}));
  EXPECT_EQ(FirstNote(ds, 0, 1), "old-1-2");
  ASSERT_EQ(ds.DeleteWaveformGroup(0, 0), VTDIC_OK);
  EXPECT_EQ(ds.GetFirstElement(nullptr, 0, 1), nullptr); // both sequences gone
  // With no group left, index 0 is already out of range.
  EXPECT_EQ(ds.DeleteWaveformGroup(0, 0), VTDIC_ERR_ARGUMENT);
}

TEST(References, ChannelZeroAndSharedItemsReachEveryChannelNamed) {
  VDicomDS ds;
  VDicomWaveformGroup group;
  Fill(group, VTDIC_WAVEFORM_SS, 3, 1);
  Annotate(*group.GetChannel(0), "all");
  ASSERT_EQ(ds.AddWaveformGroup(&group, 0, VTDIC_APPEND), VTDIC_OK);
  // The same group stored twice gives two items, {1, 1} and {2, 1}.
  ASSERT_EQ(ds.AddWaveformGroup(&group, 0, VTDIC_APPEND), VTDIC_OK);
  // The first item now names channel 0 of group 1 and channel 3 of group 2.
  _DICOMELEMENT *references = Find(ds, kReferences);
  // An item may hold several pairs, and a channel number of 0 stands for all channels of the group
  // named.
  const int16_t values[4] = {1, 0, 2, 3};
  ASSERT_TRUE(ds.SetShortValue(references, values, 4));
  ds.FreeValue(references);
  VDicomWaveformGroup first, second;
  ASSERT_EQ(ds.GetWaveformGroup(0, &first), VTDIC_OK);
  // The pair {1, 0} brings the one item to each of the three channels.
  for (uint32_t c = 0; c < 3; ++c)
    EXPECT_EQ(first.GetChannel(c)->GetAnnotationCount(), 1u) << c;
  ASSERT_EQ(ds.GetWaveformGroup(1, &second), VTDIC_OK);
  EXPECT_EQ(second.GetChannel(0)->GetAnnotationCount(), 1u); // its own item
  // This one comes from the pair {2, 3} in the first item.
  EXPECT_EQ(second.GetChannel(2)->GetAnnotationCount(), 1u);
  // Deleting group 1 keeps the shared item for group 2, renumbered.
  ASSERT_EQ(ds.DeleteWaveformGroup(0, 0), VTDIC_OK);
  // The pair {1, 0} went with its group and {2, 3} became {1, 3}; the second item moved from {2,
  // 1} to {1, 1}.
  EXPECT_EQ(References(ds), (std::vector<std::vector<uint16_t>>{{1, 3}, {1, 1}}));
}

TEST(Failures, ARefusedAdditionLeavesTheDataSetAsItWas) {
  VDicomDS ds;
  VDicomWaveformGroup group;
  Fill(group, VTDIC_WAVEFORM_SS, 2, 2);
  Annotate(*group.GetChannel(1), "kept");
  ASSERT_EQ(ds.AddWaveformGroup(&group, 0, VTDIC_APPEND), VTDIC_OK);
  // Taken as text, so that a change to any element it lists shows in one comparison.
  const std::string before = Tree(ds);
  Fill(group, VTDIC_WAVEFORM_SS, 1, 1);
  Annotate(*group.GetChannel(0), "refused");
  group.SetSamplingFrequency(std::nan("")); // a DS value cannot hold it
  // The insertion is at 0, where success would renumber the reference of the group already stored.
  // The unchanged tree shows that such a step is not left half done when a later value is refused.
  EXPECT_EQ(ds.AddWaveformGroup(&group, 0, 0), VTDIC_ERR_MEMORY);
  EXPECT_EQ(Tree(ds), before);
  EXPECT_EQ(ds.AddWaveformGroup(nullptr, 0, 0), VTDIC_ERR_NULL_RECORD);
}

TEST(Failures, MoreChannelsThanSixteenBitsCountAreRefused) {
  VDicomWaveformGroup group;
  // 65536 channels, one more than an unsigned 16-bit count can hold.
  for (uint32_t c = 0; c < 0x10000; ++c)
    ASSERT_NE(group.AddChannel(VTDIC_APPEND), nullptr);
  VDicomDS ds;
  EXPECT_EQ(ds.AddWaveformGroup(&group, 0, VTDIC_APPEND), VTDIC_ERR_ARGUMENT);
  // The refusal must leave the data set empty, without a sequence begun for the group.
  EXPECT_EQ(ds.GetFirstElement(nullptr, 0, 1), nullptr);
  // Brings the count down to 65535, the largest that is accepted.
  group.DeleteChannel(0x8000);
  EXPECT_EQ(group.GetChannel(0xFFFE)->GetIndex(), 0xFFFEu); // renumbered past the deletion
  ASSERT_EQ(ds.AddWaveformGroup(&group, 0, VTDIC_APPEND), VTDIC_OK);
  // Read as unsigned, because the signed 16-bit value of 0xFFFF would be -1.
  EXPECT_EQ(
      *reinterpret_cast<uint16_t *>(ds.GetShortValue(Find(ds, VTDIC_TAG(0x003A, 0x0005)), 0, 1)),
      0xFFFF);
}

// Items made by storing a group and then damaged one element at a time.
struct DamageCase {
  const char *name;
  // A plain function pointer is enough, because the lambdas in the table capture nothing.
  void (*damage)(VDicomDS &ds);
  uint16_t result;
  uint32_t channels, samples; // read back when the result is 0
};

// Replaces the value of the element Find returns for the tag, so the text goes into the item
// already stored.
void SetText(VDicomDS &ds, uint32_t tag, const char *text) {
  _DICOMELEMENT *element = Find(ds, tag);
  ds.SetStringValue(element, text, 1);
  ds.FreeValue(element);
}

void SetLong(VDicomDS &ds, uint32_t tag, int32_t value) {
  _DICOMELEMENT *element = Find(ds, tag);
  ds.SetLongValue(element, &value, 1);
  ds.FreeValue(element);
}

// Each case starts from 2 channels of 3 SS samples, 12 bytes of data. Four samples would need 16
// bytes, and half the data is too short, so both are refused. A count of 0xFFFFFFF0 would need
// about 16 GiB, a product beyond 32 bits, so it has to be checked against the data before anything
// is allocated. Missing data, in contrast, reads as two channels without samples.
const DamageCase kDamage[] = {
    {"unknown_interpretation", [](VDicomDS &ds) { SetText(ds, kInterpretation, "SL"); },
     VTDIC_ERR_NOT_DICOM, 0, 0},
    {"interpretation_in_other_case", [](VDicomDS &ds) { SetText(ds, kInterpretation, "ss"); },
     VTDIC_OK, 2, 3},
    {"no_interpretation_is_SS", [](VDicomDS &ds) { ds.DeleteElement(Find(ds, kInterpretation)); },
     VTDIC_OK, 2, 3},
    {"bits_allocated_not_the_interpretations",
     [](VDicomDS &ds) {
       // SS samples take 16 bits, so a value of 8 contradicts the interpretation.
       const int16_t eight = 8;
       ds.SetShortValue(Find(ds, kBitsAllocated), &eight, 1);
     },
     VTDIC_ERR_NOT_DICOM, 0, 0},
    {"more_samples_than_data", [](VDicomDS &ds) { SetLong(ds, kSamples, 4); }, VTDIC_ERR_READ, 0,
     0},
    {"huge_sample_count_allocates_nothing",
     [](VDicomDS &ds) { SetLong(ds, kSamples, static_cast<int32_t>(0xFFFFFFF0u)); }, VTDIC_ERR_READ,
     0, 0},
    {"data_cut_short",
     [](VDicomDS &ds) {
       // Half of the 12 bytes the two channels need.
       const uint8_t bytes[6] = {};
       ds.SetBinaryValue(Find(ds, kWaveformData), bytes, sizeof bytes);
     },
     VTDIC_ERR_READ, 0, 0},
    {"no_samples", [](VDicomDS &ds) { SetLong(ds, kSamples, 0); }, VTDIC_OK, 2, 0},
    {"no_data", [](VDicomDS &ds) { ds.DeleteElement(Find(ds, kWaveformData)); }, VTDIC_OK, 2, 0},
    {"empty_definition_skipped_position_counts",
     [](VDicomDS &ds) {
       // Empties the definition of the first channel and leaves the item in place. It is then
       // skipped as a channel, but its column in the interleaved data still counts.
       _DICOMELEMENT *definition = ds.GetChildElement(Find(ds, VTDIC_TAG(0x003A, 0x0200)), 1);
       // Asks for a child anew each time, since the one just deleted cannot lead to the next.
       while (_DICOMELEMENT *child = ds.GetChildElement(definition, 1))
         ds.DeleteElement(child);
     },
     VTDIC_OK, 1, 3},
    {"trigger_position_zero_is_absent", [](VDicomDS &ds) { SetLong(ds, kTrigger, 0); }, VTDIC_OK, 2,
     3},
};

class DamagedItem : public testing::TestWithParam<DamageCase> {};

TEST_P(DamagedItem, IsReadWithinItsDataOrRefused) {
  const DamageCase &c = GetParam();
  VDicomDS ds;
  VDicomWaveformGroup group;
  // The channels hold -1, 0, 1 and 9, 10, 11, so the final sample tells which column was read.
  Fill(group, VTDIC_WAVEFORM_SS, 2, 3, -1);
  // Stored as 3, counted from 1; the case that overwrites it with 0 makes it a position that does
  // not exist.
  group.SetTriggerSamplePosition(1, 2);
  ASSERT_EQ(ds.AddWaveformGroup(&group, 0, VTDIC_APPEND), VTDIC_OK);
  c.damage(ds);
  VDicomWaveformGroup back;
  back.AddChannel(VTDIC_APPEND); // replaced in any case
  ASSERT_EQ(ds.GetWaveformGroup(0, &back), c.result);
  if (c.result != VTDIC_OK) {
    // The channel added beforehand must be gone after a refusal as well.
    EXPECT_EQ(back.GetNumberOfChannels(), 0u);
    return;
  }
  EXPECT_EQ(back.GetNumberOfChannels(), c.channels);
  EXPECT_EQ(back.GetNumberOfSamplesPerChannel(), c.samples);
  if (c.samples) {
    // The last channel read is the group's second, whatever came before it.
    const int32_t *samples = back.GetChannel(c.channels - 1)->GetChannelSamples(nullptr);
    // In the case with the empty definition this is channel 0 of the result, and it must still
    // hold the second column: 11, not 1.
    EXPECT_EQ(samples[2], 11);
  }
  uint32_t trigger = 0;
  // One case alone expects the trigger to be absent, and it is picked out by its name, so renaming
  // that case means changing this line too.
  EXPECT_EQ(back.GetTriggerSamplePosition(&trigger) != 0,
            std::string(c.name) != "trigger_position_zero_is_absent");
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedItem, testing::ValuesIn(kDamage),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Reading, EightBitSamplesOnePerWordAreRead) {
  VDicomDS ds; // implicit VR: OW
  VDicomWaveformGroup group;
  // Gives -3, -2 and 7, 8, which packed take four bytes.
  Fill(group, VTDIC_WAVEFORM_SB, 2, 2, -3);
  ASSERT_EQ(ds.AddWaveformGroup(&group, 0, VTDIC_APPEND), VTDIC_OK);
  // Eight bytes for four samples: twice the packed length means one sample per word. The order is
  // still frame by frame, and the low byte carries the sign, 0xFD being -3.
  const uint16_t words[4] = {0x00FD, 0x0007, 0x00FE, 0x0008}; // -3, 7, -2, 8
  ASSERT_TRUE(ds.SetBinaryValue(Find(ds, kWaveformData), words, sizeof words));
  VDicomWaveformGroup back;
  ASSERT_EQ(ds.GetWaveformGroup(0, &back), VTDIC_OK);
  const int32_t *first = back.GetChannel(0)->GetChannelSamples(nullptr);
  const int32_t *second = back.GetChannel(1)->GetChannelSamples(nullptr);
  // The expected values are listed channel by channel, unlike the words above.
  EXPECT_EQ(std::vector<int32_t>({first[0], first[1], second[0], second[1]}),
            std::vector<int32_t>({-3, -2, 7, 8}));
}

TEST(Reading, ArgumentsAndEmptyItems) {
  VDicomDS ds;
  VDicomWaveformGroup group;
  // The null record is reported even though the data set has no group at index 0 either.
  EXPECT_EQ(ds.GetWaveformGroup(0, nullptr), VTDIC_ERR_NULL_RECORD);
  EXPECT_EQ(ds.GetWaveformGroup(0, &group), VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(ds.GetWaveformGroupCount(), 0u);
  // Gives the group a channel, so that the count of 0 at the end shows it was replaced.
  Fill(group, VTDIC_WAVEFORM_UB, 1, 1);
  ASSERT_EQ(ds.AddWaveformGroup(&group, 0, VTDIC_APPEND), VTDIC_OK);
  _DICOMELEMENT *sequence = Find(ds, VTDIC_TAG(0x5400, 0x0100));
  // Adds an item without any elements as the second group of the sequence.
  ASSERT_NE(ds.InsertElement(sequence, 1, VTDIC_TAG(0xFFFE, 0xE000), 0, 1, VTDIC_APPEND), nullptr);
  // An empty item is no error: it reads as a group without channels and is included in the group
  // count.
  ASSERT_EQ(ds.GetWaveformGroup(1, &group), VTDIC_OK);
  EXPECT_EQ(group.GetNumberOfChannels(), 0u);
  EXPECT_EQ(ds.GetWaveformGroupCount(), 2u);
}

} // namespace
