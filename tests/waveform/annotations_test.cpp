// Channel annotations: what a record keeps, what is refused, and deletion.
#include <gtest/gtest.h>

#include <string>

#include <vtdic/waveform.h>

namespace {

// Fills a code entry the way AddAnnotation wants it: the size has to be set, or the record that
// points to the entry is refused. The casts are there because the fields take non-const pointers,
// and the text is not copied here, so it must outlive the entry; string literals do.
tagDICOMCODESEQUENCEITEM Code(const char *value, const char *meaning) {
  tagDICOMCODESEQUENCEITEM code{};
  code.size = VTDIC_CODESEQUENCEITEM_SIZE;
  code.codeValue = const_cast<char *>(value);
  code.codingSchemeDesignator = const_cast<char *>("SCPECG");
  code.codeMeaning = const_cast<char *>(meaning);
  return code;
}

tagDICOMCODESEQUENCEITEM gName = Code("5.10.3-1", "QRS duration");
tagDICOMCODESEQUENCEITEM gConcept = Code("5.10.3-2", "Beat");
tagDICOMCODESEQUENCEITEM gUnits = Code("ms", "millisecond");
// A sound entry apart from its size, so a refusal can only come from the size check.
tagDICOMCODESEQUENCEITEM gWrongSize = [] {
  tagDICOMCODESEQUENCEITEM code = Code("x", "y");
  code.size = 40;
  return code;
}();
// These objects are global because the records only point to them, and a record made by a case is
// used after its function has returned. The tests read the second number, 98.5, and the second
// position, 250, to see that whole arrays are kept.
double gNumbers[2] = {96.0, 98.5};
uint32_t gPositions[2] = {10, 250};
double gOffsets[1] = {0.25};
uint16_t gGroupNumber = 7;
char gText[] = "Noisy lead";

// An empty record of the right size. The rest is zero, so pointers are null and counts 0, and a
// case sets only the fields it is about.
tagDICOMWAVEFORMANNOTATION Record() {
  tagDICOMWAVEFORMANNOTATION record{};
  record.size = VTDIC_WAVEFORMANNOTATION_SIZE;
  return record;
}

// How to make a record and what should be stored of it. The expectation columns are read only when
// the result is VTDIC_OK. make is a plain function pointer, so the functions in the table cannot
// capture and use the globals above.
struct AnnotationCase {
  const char *label;
  tagDICOMWAVEFORMANNOTATION (*make)();
  uint16_t result;
  // what the stored record holds
  bool text, name, code, numbers, units;
  uint16_t type;
  uint32_t referenced;
};

const AnnotationCase kCases[] = {
    {"text_only",
     [] {
       auto r = Record();
       r.unformattedText = gText;
       return r;
     },
     VTDIC_OK, true, false, false, false, false, 0, 0},
    {"text_wins_over_concepts",
     [] {
       // Text and concepts exclude each other: with text present the name, code and numbers are
       // dropped without an error.
       auto r = Record();
       r.unformattedText = gText;
       r.conceptName = &gName;
       r.conceptCode = &gConcept;
       r.numericValues = gNumbers;
       r.numericValueCount = 2;
       return r;
     },
     VTDIC_OK, true, false, false, false, false, 0, 0},
    {"name_and_numbers",
     [] {
       // Without text, a concept name may carry numbers, and the units are kept along with them.
       auto r = Record();
       r.conceptName = &gName;
       r.numericValues = gNumbers;
       r.numericValueCount = 2;
       r.measurementUnits = &gUnits;
       return r;
     },
     VTDIC_OK, false, true, false, true, true, 0, 0},
    {"concept_code_wins_over_numbers",
     [] {
       // Under a name, a concept code displaces the numbers, so the stored count is 0 although 2
       // was given.
       auto r = Record();
       r.conceptName = &gName;
       r.conceptCode = &gConcept;
       r.numericValues = gNumbers;
       r.numericValueCount = 2;
       return r;
     },
     VTDIC_OK, false, true, true, false, false, 0, 0},
    {"segment_of_positions",
     [] {
       auto r = Record();
       r.unformattedText = gText;
       r.temporalRangeType = VTDIC_TEMPORAL_SEGMENT;
       r.referencedSamplePositions = gPositions;
       r.referencedTimeOffsets = gOffsets; // positions come first
       r.referencedValueCount = 2;
       return r;
     },
     VTDIC_OK, true, false, false, false, false, VTDIC_TEMPORAL_SEGMENT, 2},
    {"type_without_values_is_none",
     [] {
       // The count stays 0, so the positions pointer refers to no values and the type is stored as
       // 0.
       auto r = Record();
       r.unformattedText = gText;
       r.temporalRangeType = VTDIC_TEMPORAL_POINT;
       r.referencedSamplePositions = gPositions;
       return r;
     },
     VTDIC_OK, true, false, false, false, false, 0, 0},
    {"type_out_of_range_is_none",
     [] {
       // An unknown type does not refuse the record; the type and its one offset are dropped, and
       // the text is kept.
       auto r = Record();
       r.unformattedText = gText;
       r.temporalRangeType = 7;
       r.referencedTimeOffsets = gOffsets;
       r.referencedValueCount = 1;
       return r;
     },
     VTDIC_OK, true, false, false, false, false, 0, 0},
    {"neither_text_nor_name",
     [] {
       // A code says nothing without the name it belongs to, so this is refused, unlike the cases
       // above that merely lose a field.
       auto r = Record();
       r.conceptCode = &gConcept;
       return r;
     },
     VTDIC_ERR_ARGUMENT, false, false, false, false, false, 0, 0},
    {"record_of_32_bit_size",
     [] {
       auto r = Record();
       r.size = 52;
       r.unformattedText = gText;
       return r;
     },
     VTDIC_ERR_RECORD_SIZE, false, false, false, false, false, 0, 0},
    {"entry_of_wrong_size",
     [] {
       // Sizes are checked in the entries a record points to as well as in the record itself.
       auto r = Record();
       r.conceptName = &gWrongSize;
       return r;
     },
     VTDIC_ERR_RECORD_SIZE, false, false, false, false, false, 0, 0},
};

class AddAnnotation : public testing::TestWithParam<AnnotationCase> {};

TEST_P(AddAnnotation, KeepsWhatTheRecordMayHold) {
  const AnnotationCase &c = GetParam();
  VDicomWaveformChannel channel;
  tagDICOMWAVEFORMANNOTATION record = c.make();
  // Set for each case alike, since the group number has to be kept whatever else the record holds
  // or loses.
  record.annotationGroupNumber = &gGroupNumber;
  ASSERT_EQ(channel.AddAnnotation(&record), c.result);
  if (c.result != VTDIC_OK) {
    // A refused record must leave no half-filled annotation behind.
    EXPECT_EQ(channel.GetAnnotationCount(), 0u);
    return;
  }
  ASSERT_EQ(channel.GetAnnotationCount(), 1u);
  const tagDICOMWAVEFORMANNOTATION *stored = channel.GetAnnotation(0);
  EXPECT_EQ(stored->size, VTDIC_WAVEFORMANNOTATION_SIZE);
  EXPECT_EQ(stored->unformattedText != nullptr, c.text);
  if (c.text) {
    EXPECT_STREQ(stored->unformattedText, gText);
  }
  EXPECT_EQ(stored->conceptName != nullptr, c.name);
  if (c.name) {
    EXPECT_STREQ(stored->conceptName->codeMeaning, "QRS duration");
  }
  EXPECT_EQ(stored->conceptCode != nullptr, c.code);
  EXPECT_EQ(stored->numericValueCount, c.numbers ? 2u : 0u);
  if (c.numbers) {
    EXPECT_EQ(stored->numericValues[1], 98.5);
  }
  EXPECT_EQ(stored->measurementUnits != nullptr, c.units);
  EXPECT_EQ(stored->temporalRangeType, c.type);
  EXPECT_EQ(stored->referencedValueCount, c.referenced);
  if (c.referenced) {
    // An assertion and not an expectation, because the next line reads through the pointer.
    ASSERT_NE(stored->referencedSamplePositions, nullptr);
    EXPECT_EQ(stored->referencedSamplePositions[1], 250u);
    EXPECT_EQ(stored->referencedTimeOffsets, nullptr);
  }
  ASSERT_NE(stored->annotationGroupNumber, nullptr);
  EXPECT_EQ(*stored->annotationGroupNumber, 7);
}

// The label is used as the test name unchanged, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, AddAnnotation, testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.label); });

TEST(DeleteAnnotation, RemovesOneAndKeepsTheOthersValid) {
  VDicomWaveformChannel channel;
  EXPECT_EQ(channel.AddAnnotation(nullptr), VTDIC_ERR_NULL_RECORD);
  const char *texts[] = {"first", "second", "third"}; // odd ones read back without the pad
  for (const char *text : texts) {
    tagDICOMWAVEFORMANNOTATION record = Record();
    record.unformattedText = const_cast<char *>(text);
    ASSERT_EQ(channel.AddAnnotation(&record), VTDIC_OK);
  }
  // The return value is the number of annotations left. Index 5 does not exist, so all 3 remain,
  // which also shows that the null record above added nothing. Deleting index 1 then moves "third"
  // down to index 1, and index 2 gives null.
  EXPECT_EQ(channel.DeleteAnnotation(5), 3u);
  EXPECT_EQ(channel.DeleteAnnotation(1), 2u);
  EXPECT_STREQ(channel.GetAnnotation(0)->unformattedText, "first");
  EXPECT_STREQ(channel.GetAnnotation(1)->unformattedText, "third");
  EXPECT_EQ(channel.GetAnnotation(2), nullptr);
}

TEST(AddAnnotation, DateTimesAndOffsetsAreKeptWithTheirCount) {
  VDicomWaveformChannel channel;
  _VALUEDATETIME moments[2] = {{2020, 5, 6, 7, 8, 9, 500000, 0}, {2020, 5, 6, 7, 8, 10, 0, 0}};
  tagDICOMWAVEFORMANNOTATION record = Record();
  record.unformattedText = gText;
  record.temporalRangeType = VTDIC_TEMPORAL_MULTIPOINT;
  record.referencedDateTimes = moments;
  record.referencedValueCount = 2;
  ASSERT_EQ(channel.AddAnnotation(&record), VTDIC_OK);
  // The same record is used again, so the date-times are cleared to leave offsets as its only
  // references. The count drops to 1 with them, as gOffsets has a single element.
  record.referencedDateTimes = nullptr;
  record.referencedTimeOffsets = gOffsets;
  record.referencedValueCount = 1;
  record.temporalRangeType = VTDIC_TEMPORAL_END;
  ASSERT_EQ(channel.AddAnnotation(&record), VTDIC_OK);
  // Read after the caller's record has changed, so the first annotation must still show its own
  // two date-times.
  const tagDICOMWAVEFORMANNOTATION *first = channel.GetAnnotation(0);
  ASSERT_EQ(first->referencedValueCount, 2u);
  ASSERT_NE(first->referencedDateTimes, nullptr);
  EXPECT_EQ(first->referencedDateTimes[0].fraction, 500000);
  EXPECT_EQ(first->referencedDateTimes[1].seconds, 10);
  const tagDICOMWAVEFORMANNOTATION *second = channel.GetAnnotation(1);
  EXPECT_EQ(second->temporalRangeType, VTDIC_TEMPORAL_END);
  ASSERT_NE(second->referencedTimeOffsets, nullptr);
  EXPECT_EQ(second->referencedTimeOffsets[0], 0.25);
}

} // namespace
