// The identification of a presentation state and the images it references.
#include <gtest/gtest.h>

#include <cstring>

#include "presentation_fixtures.h"
#include "temp_folder.h"

namespace {

using pstest::MakeImage;
using pstest::Sized;

// Checks how a VDicomDS stores the identification record of a presentation state and its
// references to images. The PresStateInfo tests write a sized record, read it back into a second
// one, and look at the data set after a refusal to see that nothing was left changed. The
// ImageRefs tests share a fixture whose data set takes in references made from small image data
// sets. Each addition becomes one item of the Referenced Series Sequence, and the find, count,
// lookup and removal calls then work on those items.
constexpr uint32_t kReferencedSeries = 0x00081115;
constexpr uint32_t kReferencedImages = 0x00081140;
constexpr uint32_t kFrameNumbers = 0x00081160;

TEST(PresStateInfo, WrittenValuesReadBackAtTheRoot) {
  VDicomDS ds;
  _VALUEDATE date = {2026, 12, 25};
  _VALUETIME time = {4, 30, 15, 0, 250000};
  // Sized zeroes the whole record before setting its size, so a field the test leaves out reaches
  // the call as null or 0. The size has to match, or the call refuses the record.
  tagDICOMPRESSTATEINFO info = Sized<tagDICOMPRESSTATEINFO>(VTDIC_PRESSTATEINFO_SIZE);
  info.instanceNumber = 7;
  info.presentationLabel = const_cast<char *>("LABEL");
  info.presentationDescription = const_cast<char *>("A description");
  info.creationDate = &date;
  info.creationTime = &time;
  info.creatorsName = const_cast<char *>("Doe^Jane");
  ASSERT_EQ(ds.SetPresStateInfo(&info), VTDIC_OK);

  // Left uninitialised: the size goes in as an argument, and the call itself sets the fields, size
  // included.
  tagDICOMPRESSTATEINFO read;
  ASSERT_EQ(ds.GetPresStateInfo(&read, sizeof read), VTDIC_OK);
  EXPECT_EQ(read.size, VTDIC_PRESSTATEINFO_SIZE);
  EXPECT_EQ(read.instanceNumber, 7);
  EXPECT_STREQ(read.presentationLabel, "LABEL");
  EXPECT_STREQ(read.presentationDescription, "A description");
  EXPECT_STREQ(read.creatorsName, "Doe^Jane");
  ASSERT_NE(read.creationDate, nullptr);
  EXPECT_EQ(read.creationDate->year, 2026);
  EXPECT_EQ(read.creationDate->day, 25);
  ASSERT_NE(read.creationTime, nullptr);
  EXPECT_EQ(read.creationTime->minutes, 30);
  EXPECT_EQ(read.creationTime->fraction, 250000);
}

// A null pointer does not mean the same for all fields: a null date or time still writes its
// element with length 0, while a null label leaves the stored label as it was.
TEST(PresStateInfo, NullDateAndTimeLeaveEmptyElementsAndStringsAlone) {
  VDicomDS ds;
  pstest::SetRootString(ds, 0x00700080, "KEPT");
  tagDICOMPRESSTATEINFO info = Sized<tagDICOMPRESSTATEINFO>(VTDIC_PRESSTATEINFO_SIZE);
  ASSERT_EQ(ds.SetPresStateInfo(&info), VTDIC_OK);
  _DICOMELEMENT *date = pstest::Child(ds, nullptr, 0x00700082);
  _DICOMELEMENT *time = pstest::Child(ds, nullptr, 0x00700083);
  ASSERT_NE(date, nullptr);
  ASSERT_NE(time, nullptr);
  EXPECT_EQ(date->length, 0u);
  EXPECT_EQ(time->length, 0u);
  EXPECT_EQ(pstest::StringOf(ds, nullptr, 0x00700080), "KEPT");

  tagDICOMPRESSTATEINFO read;
  ASSERT_EQ(ds.GetPresStateInfo(&read, sizeof read), VTDIC_OK);
  EXPECT_EQ(read.creationDate, nullptr); // empty elements give no pointers
  EXPECT_EQ(read.creationTime, nullptr);
  EXPECT_EQ(read.presentationDescription, nullptr);
}

TEST(PresStateInfo, RecordChecks) {
  VDicomDS ds;
  EXPECT_EQ(ds.SetPresStateInfo(nullptr), VTDIC_ERR_NULL_RECORD);
  EXPECT_EQ(ds.GetPresStateInfo(nullptr, VTDIC_PRESSTATEINFO_SIZE), VTDIC_ERR_NULL_RECORD);
  tagDICOMPRESSTATEINFO wrong = Sized<tagDICOMPRESSTATEINFO>(28);
  EXPECT_EQ(ds.SetPresStateInfo(&wrong), VTDIC_ERR_RECORD_SIZE_WRITE);
  EXPECT_EQ(ds.GetFirstElement(nullptr, 1, 1), nullptr); // nothing written

  // A short size clears only that many bytes.
  unsigned char bytes[sizeof(tagDICOMPRESSTATEINFO)];
  // A non-zero filler tells cleared bytes from untouched ones. With size 20 the call must zero
  // bytes 0 to 19 and leave byte 20 onwards at 0xAB, although it returns an error.
  std::memset(bytes, 0xAB, sizeof bytes);
  EXPECT_EQ(ds.GetPresStateInfo(reinterpret_cast<tagDICOMPRESSTATEINFO *>(bytes), 20),
            VTDIC_ERR_RECORD_SIZE);
  for (size_t i = 0; i < sizeof bytes; ++i)
    EXPECT_EQ(bytes[i], i < 20 ? 0 : 0xAB) << i;

  // A size past the record clears the record and nothing beyond it.
  struct Guarded {
    tagDICOMPRESSTATEINFO info;
    // These bytes lie within the size passed below but outside the record, so a clear that relied
    // on the caller's size would zero them.
    unsigned char after[16];
  } guarded;
  std::memset(&guarded, 0xAB, sizeof guarded);
  EXPECT_EQ(ds.GetPresStateInfo(&guarded.info, sizeof guarded), VTDIC_ERR_RECORD_SIZE);
  EXPECT_EQ(guarded.info.size, 0u);
  for (unsigned char byte : guarded.after)
    EXPECT_EQ(byte, 0xAB);
}

// A write is all or nothing: when one value cannot be stored, elements added by the same call go
// away and older values return.
TEST(PresStateInfo, AValueThatCannotBeSetIsReportedAndTakenBack) {
  VDicomDS ds;
  // A description element that holds items cannot take a string.
  ASSERT_NE(ds.InsertElement(nullptr, 0, 0x00700081, VTDIC_VR_CODE('S', 'Q'), 1, 0), nullptr);
  tagDICOMPRESSTATEINFO info = Sized<tagDICOMPRESSTATEINFO>(VTDIC_PRESSTATEINFO_SIZE);
  info.presentationLabel = const_cast<char *>("LABEL");
  info.presentationDescription = const_cast<char *>("cannot go in");
  EXPECT_EQ(ds.SetPresStateInfo(&info), VTDIC_ERR_PRESENTATION);
  EXPECT_EQ(pstest::Tags(ds, nullptr), std::vector<uint32_t>{0x00700081});

  // Values written before the refused one are put back as they were.
  info.presentationDescription = nullptr;
  info.instanceNumber = 3;
  ASSERT_EQ(ds.SetPresStateInfo(&info), VTDIC_OK);
  info.presentationLabel = const_cast<char *>("CHANGED");
  info.presentationDescription = const_cast<char *>("cannot go in");
  info.instanceNumber = 4;
  EXPECT_EQ(ds.SetPresStateInfo(&info), VTDIC_ERR_PRESENTATION);
  tagDICOMPRESSTATEINFO read = Sized<tagDICOMPRESSTATEINFO>(0);
  ASSERT_EQ(ds.GetPresStateInfo(&read, sizeof read), VTDIC_OK);
  EXPECT_STREQ(read.presentationLabel, "LABEL");
  EXPECT_EQ(read.instanceNumber, 3);
}

// GoogleTest builds a new fixture object for each test, so every test starts with an empty `ps`
// and none depends on another's references.
class ImageRefs : public ::testing::Test {
protected:
  // Adds an image of the study "1.9" by data set.
  uint16_t Add(const char *instance, const char *series, const int32_t *frames = nullptr,
               unsigned int count = 0) {
    // This data set is destroyed on return, so the UIDs that later lookups find in `ps` must be
    // its own copies.
    VDicomDS image;
    MakeImage(image, instance, series, "1.9");
    return ps.AddPresStateImageRefByDS(&image, frames, count);
  }
  unsigned int SeriesItems() {
    unsigned int count = 0;
    for (_DICOMELEMENT *s = ps.FindFirstPresStateRefSeriesItem(); s;
         s = ps.FindNextPresStateRefSeriesItem(s))
      ++count;
    return count;
  }
  VDicomDS ps;
};

TEST_F(ImageRefs, EachImageGetsASeriesItemOfItsOwn) {
  const int32_t frames[] = {1, 3};
  ASSERT_EQ(Add("1.9.1.1", "1.9.1", frames, 2), VTDIC_OK);
  ASSERT_EQ(Add("1.9.1.2", "1.9.1"), VTDIC_OK);
  // Both images name series 1.9.1 but are not grouped under it: there are two items, and each
  // repeats the series UID.
  EXPECT_EQ(SeriesItems(), 2u);
  _DICOMELEMENT *first = ps.FindFirstPresStateRefSeriesItem();
  _DICOMELEMENT *second = ps.FindNextPresStateRefSeriesItem(first);
  EXPECT_EQ(pstest::StringOf(ps, first, 0x0020000E), "1.9.1");
  EXPECT_EQ(pstest::StringOf(ps, second, 0x0020000E), "1.9.1");
  unsigned int count = 0;
  ASSERT_EQ(ps.GetPresStateImageRefCount(first, &count), VTDIC_OK);
  EXPECT_EQ(count, 1u);
  EXPECT_STREQ(ps.GetPresStateImageRefSOPInstance(first, 0), "1.9.1.1");
  EXPECT_STREQ(ps.GetPresStateImageRefSOPInstance(second, 0), "1.9.1.2");
  // Image positions count from 0, so 1 is already past the only image of this item and gives null.
  EXPECT_EQ(ps.GetPresStateImageRefSOPInstance(first, 1), nullptr);

  _DICOMELEMENT *image = ps.GetPresStateImageRefBySOPInstance("1.9.1.1");
  ASSERT_NE(image, nullptr);
  _DICOMELEMENT *numbers = pstest::Child(ps, image, kFrameNumbers);
  ASSERT_NE(numbers, nullptr);
  ASSERT_EQ(ps.GetCountValue(numbers), 2u);
  EXPECT_EQ(ps.GetLongValue(numbers, 1, 1)[0], 3);
  // An image added without frames gets no frame number element at all, not an empty one.
  EXPECT_EQ(pstest::Child(ps, ps.GetPresStateImageRefBySOPInstance("1.9.1.2"), kFrameNumbers),
            nullptr);
  EXPECT_EQ(ps.GetPresStateImageRefBySOPInstance("1.9.1.3"), nullptr);
  EXPECT_EQ(ps.GetPresStateImageRefBySOPInstance("1.9.1.1 "), nullptr); // exact comparison
}

TEST_F(ImageRefs, StudyCheck) {
  // An image is refused only if both data sets name a study and the names differ, as 1.9 and 1.8
  // do in the second case. When either side has no study there is nothing to compare and the image
  // is accepted.
  struct Case {
    const char *name;
    const char *stateStudy;
    const char *imageStudy;
    uint16_t expected;
  } cases[] = {
      {"same study", "1.9", "1.9", VTDIC_OK},
      {"other study", "1.9", "1.8", VTDIC_ERR_PRESENTATION},
      {"image without study", "1.9", "", VTDIC_OK},
      {"state without study", "", "1.8", VTDIC_OK},
  };
  for (const Case &c : cases) {
    VDicomDS state, image;
    if (*c.stateStudy)
      pstest::SetRootString(state, 0x0020000D, c.stateStudy);
    MakeImage(image, "1.9.1.1", "1.9.1", c.imageStudy);
    EXPECT_EQ(state.AddPresStateImageRefByDS(&image, nullptr, 0), c.expected) << c.name;
    EXPECT_EQ(state.FindFirstPresStateRefSeriesItem() != nullptr, c.expected == VTDIC_OK) << c.name;
  }
}

TEST_F(ImageRefs, StudyInsideASequenceDoesNotCount) {
  // Only the root-level Study Instance UID names the study of either data set.
  VDicomDS image;
  MakeImage(image, "1.9.1.1", "1.9.1", "");
  // Nests study 1.8 in an item of a sequence, while the state names 1.9 at its root. A search that
  // went down into items would find the mismatch from StudyCheck and refuse the image.
  _DICOMELEMENT *sequence = image.InsertElement(nullptr, 0, 0x00081250, 0, 0, 0);
  _DICOMELEMENT *item = image.InsertElement(sequence, 1, 0xFFFEE000, 0, 1, VTDIC_APPEND);
  image.SetStringValue(image.InsertElement(item, 1, 0x0020000D, 0, 0, 0), "1.8", 1);
  pstest::SetRootString(ps, 0x0020000D, "1.9");
  EXPECT_EQ(ps.AddPresStateImageRefByDS(&image, nullptr, 0), VTDIC_OK);
}

TEST_F(ImageRefs, ImageWithoutSopClassKeepsAnEmptyElement) {
  VDicomDS image;
  MakeImage(image, "1.9.1.1", "1.9.1", "1.9", "");
  ASSERT_EQ(ps.AddPresStateImageRefByDS(&image, nullptr, 0), VTDIC_OK);
  // 0008,1150 is the Referenced SOP Class UID. It is written with length 0 when the image has no
  // SOP class, and the image is still accepted.
  _DICOMELEMENT *sopClass = pstest::Child(ps, ps.GetPresStateImageRefBySOPInstance("1.9.1.1"),
                                          0x00081150);
  ASSERT_NE(sopClass, nullptr);
  EXPECT_EQ(sopClass->length, 0u);
}

TEST_F(ImageRefs, ByFileName) {
  TempFolder folder;
  VDicomDS image;
  MakeImage(image, "1.9.1.1", "1.9.1", "1.9");
  const std::string file = folder.File("image.dcm");
  ASSERT_EQ(image.SaveDS(file.c_str(), 0), VTDIC_OK);
  const int32_t frame = 2;
  ASSERT_EQ(ps.AddPresStateImageRefByFileName(file.c_str(), &frame, 1), VTDIC_OK);
  EXPECT_STREQ(ps.GetPresStateImageRefSOPInstance(ps.FindFirstPresStateRefSeriesItem(), 0),
               "1.9.1.1");
  // A missing file gives VTDIC_ERR_PRESENTATION, while a null name or data set gives
  // VTDIC_ERR_ARGUMENT.
  EXPECT_EQ(ps.AddPresStateImageRefByFileName(folder.File("missing.dcm").c_str(), nullptr, 0),
            VTDIC_ERR_PRESENTATION);
  EXPECT_EQ(ps.AddPresStateImageRefByFileName(nullptr, nullptr, 0), VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(ps.AddPresStateImageRefByDS(nullptr, nullptr, 0), VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(SeriesItems(), 1u);
}

TEST_F(ImageRefs, FailedAdditionLeavesNothingBehind) {
  // A Referenced Series Sequence that is not a sequence cannot take a series item.
  _DICOMELEMENT *valued = ps.InsertElement(nullptr, 0, kReferencedSeries, VTDIC_VR_CODE('L', 'O'), 0, 0);
  ASSERT_TRUE(ps.SetStringValue(valued, "not a sequence", 1));
  EXPECT_EQ(Add("1.9.1.1", "1.9.1"), VTDIC_ERR_MEMORY);
  // Undoing the addition must stop at what the call itself added: the element was there before, so
  // it stays, without a child.
  EXPECT_EQ(pstest::Tags(ps, nullptr), std::vector<uint32_t>{kReferencedSeries});
  EXPECT_EQ(ps.GetChildElement(valued, 1), nullptr);
}

TEST_F(ImageRefs, Removal) {
  ASSERT_EQ(Add("1.9.1.1", "1.9.1"), VTDIC_OK);
  ASSERT_EQ(Add("1.9.1.2", "1.9.1"), VTDIC_OK);
  ASSERT_EQ(Add("1.9.2.1", "1.9.2"), VTDIC_OK);
  // Asking for an instance that is not referenced is a success that changes nothing, so a caller
  // need not look it up first.
  EXPECT_EQ(ps.RemovePresStateImageRefBySOPInstance("1.9.7"), VTDIC_OK); // not referenced
  EXPECT_EQ(SeriesItems(), 3u);
  EXPECT_EQ(ps.RemovePresStateImageRefBySOPInstance("1.9.1.2"), VTDIC_OK);
  EXPECT_EQ(SeriesItems(), 2u); // its series item went with it
  EXPECT_EQ(ps.GetPresStateImageRefBySOPInstance("1.9.1.2"), nullptr);
  EXPECT_NE(ps.GetPresStateImageRefBySOPInstance("1.9.1.1"), nullptr);
  EXPECT_EQ(ps.RemovePresStateImageRefBySOPInstance(nullptr), VTDIC_ERR_ARGUMENT);

  EXPECT_EQ(ps.RemoveAllPresStateImageRefs(), VTDIC_OK);
  EXPECT_EQ(SeriesItems(), 0u);
  _DICOMELEMENT *sequence = pstest::Child(ps, nullptr, kReferencedSeries);
  ASSERT_NE(sequence, nullptr); // the empty sequence stays
  EXPECT_EQ(ps.GetChildElement(sequence, 1), nullptr);
}

TEST_F(ImageRefs, ItemsOfAnotherSequenceAreNotImages) {
  ASSERT_EQ(Add("1.9.1.1", "1.9.1"), VTDIC_OK);
  _DICOMELEMENT *series = ps.FindFirstPresStateRefSeriesItem();
  // Starts at a value no result here would give, so the 0 checked below must have been written by
  // the call.
  unsigned int count = 9;
  EXPECT_EQ(ps.GetPresStateImageRefCount(series, nullptr), VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(ps.GetPresStateImageRefCount(nullptr, &count), VTDIC_ERR_ARGUMENT);
  // Takes the image sequence away but keeps the series item. Such an item counts 0 images; it is
  // not an argument error.
  ps.DeleteElement(pstest::Child(ps, series, kReferencedImages));
  ASSERT_EQ(ps.GetPresStateImageRefCount(series, &count), VTDIC_OK);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(ps.GetPresStateImageRefSOPInstance(series, 0), nullptr);
}

TEST_F(ImageRefs, ManyImagesInLinearPasses) {
  // Every addition appends; the walk visits each series item once.
  constexpr int kImages = 2000;
  for (int i = 0; i < kImages; ++i)
    ASSERT_EQ(Add(("1.9.1." + std::to_string(i)).c_str(), "1.9.1"), VTDIC_OK);
  EXPECT_EQ(SeriesItems(), static_cast<unsigned int>(kImages));
  // This is the last image added, so the lookup has to reach the far end of the items.
  EXPECT_NE(ps.GetPresStateImageRefBySOPInstance("1.9.1.1999"), nullptr);
}

} // namespace
