// The group and channel model: narrowing of samples, interpretation changes, stored words,
// channel order, optional values, refusals that keep the old state, deep copies.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <vtdic/waveform.h>

#include "waveform_fixtures.h"

namespace {

using waveform_test::Code;

// Picks which of the three sample setters a case goes through.
enum class Width { k8, k16, k32 };

struct NarrowCase {
  const char *name;
  uint16_t interpretation;
  Width width;
  int32_t input; // the value handed in, at the given width
  int32_t stored;
};

// The stored value depends on the low bits and on the interpretation that reads them. 0x0180 has
// the low byte 0x80, which is -128 as SB and 128 as UB; 0x00018000 keeps 0x8000, which is -32768
// as SS; -2 in 32 bits keeps 0xFFFE, which is 65534 as US. Nothing is clamped to the range.
const NarrowCase kNarrowCases[] = {
    {"SS_8_signed", VTDIC_WAVEFORM_SS, Width::k8, -1, -1},
    {"US_8_unsigned", VTDIC_WAVEFORM_US, Width::k8, -1, 255},
    {"SB_8", VTDIC_WAVEFORM_SB, Width::k8, -128, -128},
    {"UB_8", VTDIC_WAVEFORM_UB, Width::k8, -56, 200},
    {"MB_8", VTDIC_WAVEFORM_MB, Width::k8, -1, 255},
    {"SS_16", VTDIC_WAVEFORM_SS, Width::k16, -32768, -32768},
    {"US_16", VTDIC_WAVEFORM_US, Width::k16, -1, 65535},
    {"SB_16_low_byte_signed", VTDIC_WAVEFORM_SB, Width::k16, 0x0180, -128},
    {"UB_16_low_byte", VTDIC_WAVEFORM_UB, Width::k16, 0x0180, 128},
    {"AB_16_low_byte", VTDIC_WAVEFORM_AB, Width::k16, 0x7FD5, 0xD5},
    {"SS_32_low_16", VTDIC_WAVEFORM_SS, Width::k32, 0x00018000, -32768},
    {"US_32_low_16", VTDIC_WAVEFORM_US, Width::k32, -2, 65534},
    {"SB_32_low_byte", VTDIC_WAVEFORM_SB, Width::k32, 0x12345681, -127},
    {"UB_32_low_byte", VTDIC_WAVEFORM_UB, Width::k32, 0x123456FF, 255},
};

class Narrowing : public testing::TestWithParam<NarrowCase> {};

TEST_P(Narrowing, StoresTheValueInTheInterpretationsRange) {
  const NarrowCase &c = GetParam();
  VDicomWaveformGroup group;
  ASSERT_TRUE(group.SetSampleInterpretation(c.interpretation));
  VDicomWaveformChannel *channel = group.AddChannel(VTDIC_APPEND);
  ASSERT_NE(channel, nullptr);
  // The channel takes no more samples than this number, so it has to be set before any of the
  // setters is called.
  ASSERT_TRUE(group.SetNumberOfSamplesPerChannel(1));
  uint32_t stored = 0;
  if (c.width == Width::k8) {
    // Plain char may be signed or unsigned depending on the platform. The bits are the same either
    // way, -56 being 0xC8, and the table expects the interpretation alone to decide between -56
    // and 200.
    const char value = static_cast<char>(c.input);
    stored = channel->SetChannelSamples8(&value, 1);
  } else if (c.width == Width::k16) {
    const int16_t value = static_cast<int16_t>(c.input);
    stored = channel->SetChannelSamples16(&value, 1);
  } else {
    // The 32-bit input goes in unchanged, so the cutting down is left to the channel.
    stored = channel->SetChannelSamples32(&c.input, 1);
  }
  EXPECT_EQ(stored, 1u);
  uint32_t count = 0;
  const int32_t *samples = channel->GetChannelSamples(&count);
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(samples[0], c.stored);
}

INSTANTIATE_TEST_SUITE_P(Table, Narrowing, testing::ValuesIn(kNarrowCases),
                         [](const auto &info) { return std::string(info.param.name); });

// When allowed is false, after repeats before, because a refused change must leave the samples
// alone.
struct ChangeCase {
  const char *name;
  uint16_t from, to;
  int32_t before;
  bool allowed;
  int32_t after;
};

// Between SS and US the 16 bits are read anew, so -1 and 65535 change places. Widening from SB
// extends the sign, giving -1 as SS and 65535 as US, while UB keeps 200. UB to SB is taken and
// turns 200 into -56, but the way back from SB to UB is refused, as are the changes from 16 to 8
// bits and those out of MB and AB. 6 is not an interpretation code.
const ChangeCase kChangeCases[] = {
    {"SS_to_US", VTDIC_WAVEFORM_SS, VTDIC_WAVEFORM_US, -1, true, 65535},
    {"US_to_SS", VTDIC_WAVEFORM_US, VTDIC_WAVEFORM_SS, 65535, true, -1},
    {"SB_to_SS_keeps_sign", VTDIC_WAVEFORM_SB, VTDIC_WAVEFORM_SS, -1, true, -1},
    {"SB_to_US", VTDIC_WAVEFORM_SB, VTDIC_WAVEFORM_US, -1, true, 65535},
    {"UB_to_US", VTDIC_WAVEFORM_UB, VTDIC_WAVEFORM_US, 200, true, 200},
    {"UB_to_SB_narrows", VTDIC_WAVEFORM_UB, VTDIC_WAVEFORM_SB, 200, true, -56},
    {"SS_to_SB_refused", VTDIC_WAVEFORM_SS, VTDIC_WAVEFORM_SB, 300, false, 300},
    {"US_to_UB_refused", VTDIC_WAVEFORM_US, VTDIC_WAVEFORM_UB, 300, false, 300},
    {"MB_to_UB_refused", VTDIC_WAVEFORM_MB, VTDIC_WAVEFORM_UB, 7, false, 7},
    {"AB_to_SS_refused", VTDIC_WAVEFORM_AB, VTDIC_WAVEFORM_SS, 7, false, 7},
    {"SB_to_UB_refused", VTDIC_WAVEFORM_SB, VTDIC_WAVEFORM_UB, -1, false, -1},
    {"code_6_refused", VTDIC_WAVEFORM_SS, 6, 5, false, 5},
};

class InterpretationChange : public testing::TestWithParam<ChangeCase> {};

TEST_P(InterpretationChange, TransformsEverySampleOrRefuses) {
  const ChangeCase &c = GetParam();
  VDicomWaveformGroup group;
  ASSERT_TRUE(group.SetSampleInterpretation(c.from));
  ASSERT_TRUE(group.SetNumberOfSamplesPerChannel(2));
  // Two channels, so that a change applied to the first one only would show.
  for (int i = 0; i < 2; ++i) {
    const int32_t values[2] = {c.before, 0};
    ASSERT_EQ(group.AddChannel(VTDIC_APPEND)->SetChannelSamples32(values, 2), 2u);
  }
  // The setter's result is compared with 0 to turn it into a bool that matches allowed.
  EXPECT_EQ(group.SetSampleInterpretation(c.to) != 0, c.allowed);
  // A refusal has to keep the old code together with the old samples; a new code over old values
  // would give them another meaning.
  EXPECT_EQ(group.GetSampleInterpretation(), c.allowed ? c.to : c.from);
  for (uint32_t i = 0; i < 2; ++i)
    EXPECT_EQ(group.GetChannel(i)->GetChannelSamples(nullptr)[0], c.after) << "channel " << i;
}

INSTANTIATE_TEST_SUITE_P(Table, InterpretationChange, testing::ValuesIn(kChangeCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The channel exists but the number of samples per channel was not set, so there are no values to
// transform. MB to SS passes here, whereas the table above shows the companded types refused once
// samples exist. An unknown code is still refused.
TEST(InterpretationChange, IsTakenFreelyWithoutSamples) {
  VDicomWaveformGroup group;
  group.AddChannel(VTDIC_APPEND);
  EXPECT_TRUE(group.SetSampleInterpretation(VTDIC_WAVEFORM_MB));
  EXPECT_TRUE(group.SetSampleInterpretation(VTDIC_WAVEFORM_SS));
  EXPECT_FALSE(group.SetSampleInterpretation(6));
}

// value is set under setAs and read under readAs; the two differ where the test is about the
// stored bits and not just the range.
struct WordCase {
  const char *name;
  uint16_t setAs;
  uint16_t readAs;
  int32_t value;
  int32_t minimum; // read back as minimum (and maximum)
  int32_t padding; // read back as padding
};

// The fifth row shows two ways of storing. An SB minimum of -1 reads as -1 under SS, so it is kept
// with its sign extended to 16 bits, while the padding value reads as 255, the bare byte 0xFF. In
// the last row 200 is the byte 0xC8, which SB reads as -56 for both.
const WordCase kWordCases[] = {
    {"SS", VTDIC_WAVEFORM_SS, VTDIC_WAVEFORM_SS, -2, -2, -2},
    {"US", VTDIC_WAVEFORM_US, VTDIC_WAVEFORM_US, -1, 65535, 65535},
    {"SB_signed_minimum", VTDIC_WAVEFORM_SB, VTDIC_WAVEFORM_SB, -1, -1, -1},
    {"UB", VTDIC_WAVEFORM_UB, VTDIC_WAVEFORM_UB, -1, 255, 255},
    {"SB_word_read_as_SS", VTDIC_WAVEFORM_SB, VTDIC_WAVEFORM_SS, -1, -1, 255},
    {"UB_word_read_as_SB", VTDIC_WAVEFORM_UB, VTDIC_WAVEFORM_SB, 200, -56, -56},
};

class StoredWord : public testing::TestWithParam<WordCase> {};

TEST_P(StoredWord, FollowsTheInterpretationWhenSetAndWhenRead) {
  const WordCase &c = GetParam();
  VDicomWaveformGroup group;
  VDicomWaveformChannel *channel = group.AddChannel(VTDIC_APPEND);
  // The order matters: setAs must be in force when the three values are stored, and readAs only
  // after that.
  ASSERT_TRUE(group.SetSampleInterpretation(c.setAs));
  ASSERT_TRUE(channel->SetChannelMinimumValue(1, c.value));
  ASSERT_TRUE(channel->SetChannelMaximumValue(1, c.value));
  ASSERT_TRUE(group.SetWaveformPaddingValue(1, c.value));
  // No samples exist, so this change touches only how the stored words are read.
  ASSERT_TRUE(group.SetSampleInterpretation(c.readAs));
  int32_t minimum = 0, maximum = 0, padding = 0;
  ASSERT_TRUE(channel->GetChannelMinimumValue(&minimum));
  ASSERT_TRUE(channel->GetChannelMaximumValue(&maximum));
  ASSERT_TRUE(group.GetWaveformPaddingValue(&padding));
  EXPECT_EQ(minimum, c.minimum);
  EXPECT_EQ(maximum, c.minimum);
  EXPECT_EQ(padding, c.padding);
}

INSTANTIATE_TEST_SUITE_P(Table, StoredWord, testing::ValuesIn(kWordCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The pointers a and b are used again after an insertion in front of them and after a deletion, so
// both operations must leave the other channel objects where they are and change only their
// indexes.
TEST(Channels, InsertAndDeleteRenumber) {
  VDicomWaveformGroup group;
  VDicomWaveformChannel *a = group.AddChannel(VTDIC_APPEND);
  VDicomWaveformChannel *b = group.AddChannel(0xFFFFFFFFu - 1); // past the end: appended
  VDicomWaveformChannel *first = group.AddChannel(0);
  ASSERT_EQ(group.GetNumberOfChannels(), 3u);
  EXPECT_EQ(group.GetChannel(0), first);
  EXPECT_EQ(a->GetIndex(), 1u);
  EXPECT_EQ(b->GetIndex(), 2u);
  EXPECT_EQ(first->GetWaveformGroup(), &group);
  // An index past the end deletes nothing; the result is the number of channels left, here still
  // 3.
  EXPECT_EQ(group.DeleteChannel(7), 3u);
  // After this the pointer first must not be used any more. The indexes of a and b each drop by
  // one.
  EXPECT_EQ(group.DeleteChannel(0), 2u);
  EXPECT_EQ(a->GetIndex(), 0u);
  EXPECT_EQ(b->GetIndex(), 1u);
  EXPECT_EQ(group.GetChannel(2), nullptr);
}

TEST(Channels, SamplesFollowTheNumberPerChannel) {
  VDicomWaveformGroup group;
  VDicomWaveformChannel *channel = group.AddChannel(VTDIC_APPEND);
  // Starts at 7 so that the check for 0 proves the call wrote the count, even though it returns
  // null.
  uint32_t count = 7;
  EXPECT_EQ(channel->GetChannelSamples(&count), nullptr);
  EXPECT_EQ(count, 0u);
  const int32_t none[1] = {1};
  EXPECT_EQ(channel->SetChannelSamples32(none, 1), 0u); // nothing to hold them
  ASSERT_TRUE(group.SetNumberOfSamplesPerChannel(3));
  const int32_t values[5] = {1, 2, 3, 4, 5};
  // Five values are offered and three stored; the setter returns the number it kept.
  EXPECT_EQ(channel->SetChannelSamples32(values, 5), 3u);
  // A null pointer or a count of zero stores nothing and leaves the earlier samples, as the
  // comparison further down shows with 1 and 2 still in place.
  EXPECT_EQ(channel->SetChannelSamples32(nullptr, 5), 0u);
  EXPECT_EQ(channel->SetChannelSamples32(values, 0), 0u);
  // Shrinking to 2 discards the third sample for good. Growing to 4 afterwards fills with zeros,
  // so the result is 1, 2, 0, 0 and not 1, 2, 3, 0.
  ASSERT_TRUE(group.SetNumberOfSamplesPerChannel(2));
  ASSERT_TRUE(group.SetNumberOfSamplesPerChannel(4));
  // The samples are fetched again after the resizing instead of holding on to an earlier pointer.
  const int32_t *samples = channel->GetChannelSamples(&count);
  ASSERT_EQ(count, 4u);
  EXPECT_EQ(std::vector<int32_t>(samples, samples + 4), (std::vector<int32_t>{1, 2, 0, 0}));
  // A channel added later starts with zeroed samples.
  uint32_t laterCount = 0;
  const int32_t *later = group.AddChannel(VTDIC_APPEND)->GetChannelSamples(&laterCount);
  ASSERT_EQ(laterCount, 4u);
  EXPECT_EQ(later[3], 0);
  // With no samples per channel the getter is back to returning null, as at the start of the test.
  ASSERT_TRUE(group.SetNumberOfSamplesPerChannel(0));
  EXPECT_EQ(channel->GetChannelSamples(&count), nullptr);
}

// The number of samples belongs to the group, so a channel without one has no room to store any.
TEST(Channels, AStandaloneChannelStoresNoSamples) {
  VDicomWaveformChannel channel;
  const char values[2] = {1, 2};
  EXPECT_EQ(channel.SetChannelSamples8(values, 2), 0u);
  EXPECT_EQ(channel.GetWaveformGroup(), nullptr);
}

TEST(Channels, TimeSkewAndSampleSkewExcludeEachOther) {
  VDicomWaveformGroup group;
  VDicomWaveformChannel *channel = group.AddChannel(VTDIC_APPEND);
  double skew = -1;
  // A new channel already has a time skew, and it is 0; the -1 above shows that the getter writes
  // it.
  EXPECT_TRUE(channel->GetChannelTimeSkew(&skew));
  EXPECT_EQ(skew, 0.0);
  EXPECT_FALSE(channel->GetChannelSampleSkew(&skew));
  EXPECT_TRUE(channel->SetChannelSampleSkew(2.5));
  // The getters accept null, which asks only whether the value is present.
  EXPECT_FALSE(channel->GetChannelTimeSkew(nullptr));
  EXPECT_TRUE(channel->GetChannelSampleSkew(&skew));
  EXPECT_EQ(skew, 2.5);
  // The exclusion works in both directions: setting the time skew takes the sample skew away
  // again.
  EXPECT_TRUE(channel->SetChannelTimeSkew(0.125));
  EXPECT_FALSE(channel->GetChannelSampleSkew(nullptr));
}

TEST(OptionalValues, PresenceFollowsTheFlag) {
  VDicomWaveformGroup group;
  VDicomWaveformChannel *channel = group.AddChannel(VTDIC_APPEND);
  double value = 0;
  EXPECT_FALSE(channel->GetFilterLowFrequency(&value));
  // With the flag at 0 the 5.0 is ignored, and the call still succeeds.
  EXPECT_TRUE(channel->SetFilterLowFrequency(0, 5.0)); // absent and not asked for: nothing
  EXPECT_FALSE(channel->GetFilterLowFrequency(&value));
  EXPECT_TRUE(channel->SetFilterLowFrequency(1, 0.05));
  EXPECT_TRUE(channel->GetFilterLowFrequency(&value));
  EXPECT_DOUBLE_EQ(value, 0.05);
  EXPECT_TRUE(channel->SetFilterLowFrequency(1, 150));
  EXPECT_TRUE(channel->GetFilterLowFrequency(&value));
  EXPECT_DOUBLE_EQ(value, 150);
  // The same flag removes a value that was present.
  EXPECT_TRUE(channel->SetFilterLowFrequency(0, 0));
  EXPECT_FALSE(channel->GetFilterLowFrequency(&value));

  int32_t number = 0;
  EXPECT_TRUE(channel->SetWaveformChannelNumber(1, -12));
  EXPECT_TRUE(channel->GetWaveformChannelNumber(&number));
  EXPECT_EQ(number, -12);
  uint32_t position = 0;
  // Position 0 is a real value in the group, distinct from an absent one.
  EXPECT_TRUE(group.SetTriggerSamplePosition(1, 0));
  EXPECT_TRUE(group.GetTriggerSamplePosition(&position));
  EXPECT_EQ(position, 0u);
  EXPECT_TRUE(group.SetMultiplexGroupTimeOffset(1, 12.5));
  EXPECT_TRUE(group.GetMultiplexGroupTimeOffset(&value));
  EXPECT_DOUBLE_EQ(value, 12.5);
  EXPECT_FALSE(group.GetTriggerTimeOffset(nullptr));
}

TEST(Labels, ARefusedGroupLabelKeepsTheOldOne) {
  VDicomWaveformGroup group;
  EXPECT_TRUE(group.SetMultiplexGroupLabel("RHYTHM"));
  // 17 characters, one over the limit; the 16 of the label set further down are just accepted.
  EXPECT_FALSE(group.SetMultiplexGroupLabel("SEVENTEEN_LETTERS"));
  ASSERT_NE(group.GetMultiplexGroupLabel(), nullptr);
  EXPECT_STREQ(group.GetMultiplexGroupLabel(), "RHYTHM");
  EXPECT_TRUE(group.SetMultiplexGroupLabel("SIXTEEN_LETTERS!"));
  EXPECT_STREQ(group.GetMultiplexGroupLabel(), "SIXTEEN_LETTERS!");
  EXPECT_TRUE(group.SetMultiplexGroupLabel(nullptr));
  EXPECT_EQ(group.GetMultiplexGroupLabel(), nullptr);

  VDicomWaveformChannel *channel = group.AddChannel(VTDIC_APPEND);
  // 18 characters, more than a group label may have.
  EXPECT_TRUE(channel->SetChannelLabel("Lead I (Einthoven)")); // no limit here
  EXPECT_STREQ(channel->GetChannelLabel(), "Lead I (Einthoven)");
  EXPECT_TRUE(channel->SetChannelLabel(nullptr));
  EXPECT_EQ(channel->GetChannelLabel(), nullptr);
}

TEST(Source, IsCopiedAndARefusedOneKeepsTheOld) {
  VDicomWaveformChannel channel;
  // A writable array, so that the test can change the caller's text after the call.
  char value[] = "5.6.3-9-1";
  _VALUEDATETIME version{2004, 1, 2, 3, 4, 5, 0, 100};
  tagDICOMCODESEQUENCEITEM source = Code(value, "SCPECG", "Lead I (Einthoven)");
  source.contextGroupVersion = &version;
  EXPECT_EQ(channel.SetChannelSource(&source), VTDIC_OK);
  value[0] = 'X'; // the channel holds its own copy
  version.year = 1999;
  tagDICOMCODESEQUENCEITEM *kept = channel.GetChannelSource();
  EXPECT_STREQ(kept->codeValue, "5.6.3-9-1");
  ASSERT_NE(kept->contextGroupVersion, nullptr);
  EXPECT_EQ(kept->contextGroupVersion->year, 2004);
  EXPECT_EQ(kept->codingSchemeVersion, nullptr);

  tagDICOMCODESEQUENCEITEM wrong = source;
  // Only the size differs from the valid record, so the refusal can come from nothing else.
  wrong.size = 40; // the 32-bit layout
  EXPECT_EQ(channel.SetChannelSource(&wrong), VTDIC_ERR_RECORD_SIZE);
  EXPECT_STREQ(channel.GetChannelSource()->codeValue, "5.6.3-9-1");
  // The argument is the channel's own record here. A setter that released its old strings before
  // copying the new ones would read freed memory.
  EXPECT_EQ(channel.SetChannelSource(channel.GetChannelSource()), VTDIC_OK); // itself
  EXPECT_STREQ(channel.GetChannelSource()->codeMeaning, "Lead I (Einthoven)");
  // Null clears the source. The getter still returns a record, with its size filled in and the
  // code value null, so callers test the fields and not the pointer.
  EXPECT_EQ(channel.SetChannelSource(nullptr), VTDIC_OK);
  EXPECT_EQ(channel.GetChannelSource()->codeValue, nullptr);
  EXPECT_EQ(channel.GetChannelSource()->size, VTDIC_CODESEQUENCEITEM_SIZE);
}

TEST(Status, KeepsOnlyTheKnownBits) {
  VDicomWaveformChannel channel;
  EXPECT_EQ(channel.GetChannelStatus(), VTDIC_CHANNEL_OK);
  // The unknown bits are dropped without an error, and the known one among them is kept.
  channel.SetChannelStatus(0xFF02);
  EXPECT_EQ(channel.GetChannelStatus(), VTDIC_CHANNEL_TEST_DATA);
  // Zero is held as given and not turned back into the VTDIC_CHANNEL_OK a new channel starts with.
  channel.SetChannelStatus(0);
  EXPECT_EQ(channel.GetChannelStatus(), 0);
}

TEST(Sensitivity, SecondUnitsReplaceTheFieldsTheyGive) {
  VDicomWaveformChannel channel;
  const tagDICOMCODESEQUENCEITEM microvolt = Code("uV", "UCUM", "microvolt");
  // Zeroed, so its scheme and meaning are null; only the code value is given to the second call.
  tagDICOMCODESEQUENCEITEM millivolt{};
  millivolt.size = VTDIC_CODESEQUENCEITEM_SIZE;
  millivolt.codeValue = const_cast<char *>("mV");
  ASSERT_EQ(channel.SetChannelSensitivity(1, 2.5, &microvolt, 1.0, 0.0), VTDIC_OK);
  ASSERT_EQ(channel.SetChannelSensitivity(1, 5.0, &millivolt, 0.9, -3.0), VTDIC_OK);
  unsigned int present = 0;
  double sensitivity = 0, correction = 0, baseline = 0;
  // The room for the units is described by the size passed to the getter, not by a size in this
  // record.
  tagDICOMCODESEQUENCEITEM units{};
  ASSERT_EQ(channel.GetChannelSensitivity(&present, &sensitivity, &units,
                                          VTDIC_CODESEQUENCEITEM_SIZE, &correction, &baseline),
            VTDIC_OK);
  EXPECT_EQ(present, 1u);
  EXPECT_EQ(sensitivity, 5.0);
  EXPECT_EQ(correction, 0.9);
  EXPECT_EQ(baseline, -3.0);
  EXPECT_STREQ(units.codeValue, "mV");
  EXPECT_STREQ(units.codingSchemeDesignator, "UCUM"); // kept from the first call
  EXPECT_STREQ(units.codeMeaning, "microvolt");

  // With the flag at 1 the units are required; the call with flag 0 below may leave them out.
  EXPECT_EQ(channel.SetChannelSensitivity(1, 1, nullptr, 1, 0), VTDIC_ERR_NULL_RECORD);
  tagDICOMCODESEQUENCEITEM wrong = microvolt;
  wrong.size = 40;
  EXPECT_EQ(channel.SetChannelSensitivity(1, 1, &wrong, 1, 0), VTDIC_ERR_RECORD_SIZE);
  EXPECT_EQ(channel.GetChannelSensitivity(&present, nullptr, &units, 40, nullptr, nullptr),
            VTDIC_ERR_RECORD_SIZE);
  EXPECT_EQ(channel.GetChannelSensitivity(nullptr, nullptr, nullptr, 0, nullptr, nullptr),
            VTDIC_ERR_NULL_RECORD);
  // Flag 0 removes the sensitivity as a whole.
  EXPECT_EQ(channel.SetChannelSensitivity(0, 0, nullptr, 0, 0), VTDIC_OK);
  // Units that are not wanted may be null with a size of 0, but the presence pointer is required,
  // as the call above without it showed.
  ASSERT_EQ(channel.GetChannelSensitivity(&present, &sensitivity, nullptr, 0, nullptr, nullptr),
            VTDIC_OK);
  EXPECT_EQ(present, 0u);
}

TEST(Copies, AreDeepAndIndependent) {
  VDicomWaveformGroup group;
  // Set before the channel is added and its samples are stored, so the two values have room.
  group.SetNumberOfSamplesPerChannel(2);
  group.SetSampleInterpretation(VTDIC_WAVEFORM_SS);
  group.SetMultiplexGroupLabel("ORIGINAL");
  VDicomWaveformChannel *channel = group.AddChannel(VTDIC_APPEND);
  const int32_t values[2] = {-5, 7};
  channel->SetChannelSamples32(values, 2);
  channel->SetChannelLabel("II");
  const tagDICOMCODESEQUENCEITEM source = Code("5.6.3-9-2", "SCPECG", "Lead II");
  channel->SetChannelSource(&source);
  tagDICOMWAVEFORMANNOTATION note{};
  note.size = VTDIC_WAVEFORMANNOTATION_SIZE;
  // The field is a pointer to char, hence the cast of the literal.
  note.unformattedText = const_cast<char *>("artefact");
  ASSERT_EQ(channel->AddAnnotation(&note), VTDIC_OK);

  auto copy = std::make_unique<VDicomWaveformGroup>(group);
  VDicomWaveformGroup assigned;
  // This channel has to be replaced by the assignment; if it were kept, the count of 1 below would
  // be 2.
  assigned.AddChannel(VTDIC_APPEND);
  assigned = *copy;
  group.Reset(); // the source goes away; the copies keep everything
  for (VDicomWaveformGroup *g : {copy.get(), &assigned}) {
    ASSERT_EQ(g->GetNumberOfChannels(), 1u);
    VDicomWaveformChannel *c = g->GetChannel(0);
    // Each copied channel must point to the group that holds it now, not to the one it was copied
    // from.
    EXPECT_EQ(c->GetWaveformGroup(), g);
    EXPECT_EQ(c->GetChannelSamples(nullptr)[0], -5);
    EXPECT_STREQ(c->GetChannelLabel(), "II");
    EXPECT_STREQ(c->GetChannelSource()->codeMeaning, "Lead II");
    ASSERT_EQ(c->GetAnnotationCount(), 1u);
    EXPECT_STREQ(c->GetAnnotation(0)->unformattedText, "artefact");
    EXPECT_STREQ(g->GetMultiplexGroupLabel(), "ORIGINAL");
  }
  // assigned was copied from this group, so destroying it shows that no text is shared between the
  // two.
  copy.reset();
  EXPECT_STREQ(assigned.GetChannel(0)->GetAnnotation(0)->unformattedText, "artefact");
  // Copying one channel takes its contents but not its membership: the copy belongs to no group.
  VDicomWaveformChannel alone(*assigned.GetChannel(0));
  EXPECT_EQ(alone.GetWaveformGroup(), nullptr);
  EXPECT_STREQ(alone.GetChannelLabel(), "II");
}

TEST(Originality, TakesOnlyTheTwoCodes) {
  VDicomWaveformGroup group;
  group.SetWaveformOriginality(VTDIC_WAVEFORM_DERIVED);
  // An unknown code is ignored and the value set before stays.
  group.SetWaveformOriginality(2);
  EXPECT_EQ(group.GetWaveformOriginality(), VTDIC_WAVEFORM_DERIVED);
  // Reset returns to the starting state: original, SS, and a sampling frequency of 0.
  group.Reset();
  EXPECT_EQ(group.GetWaveformOriginality(), VTDIC_WAVEFORM_ORIGINAL);
  EXPECT_EQ(group.GetSampleInterpretation(), VTDIC_WAVEFORM_SS);
  EXPECT_EQ(group.GetSamplingFrequency(), 0.0);
}

} // namespace
