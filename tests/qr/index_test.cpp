// The folder index: made when missing, brought up to date with changed, new and removed
// files, each unreadable file reported once, received files entered as they become visible,
// and queries answered as the matching rules say, key values never taken for SQL.
#include <gtest/gtest.h>

#include <vtdic.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "qr_identifier.h"
#include "qr_index.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

// CT Image Storage. Every instance made here carries it, also the one whose modality is MR.
constexpr const char *kCtClass = "1.2.840.10008.5.1.4.1.1.2";

using Attributes = std::map<uint32_t, std::string>;

// The length is passed explicitly, so no terminating null is stored with the value.
void SetText(VDicomDS &set, uint32_t tag, const std::string &text) {
  set.FindSetValue(nullptr, tag, text.data(), static_cast<uint32_t>(text.size()), VTDIC_VALUE_CHAR);
}

// An instance of patient, study, series and image with the given attributes besides.
void MakeInstance(VDicomDS &set, const std::string &patient, const std::string &study,
                  const std::string &series, const std::string &instance,
                  const Attributes &more = {}) {
  // In order: SOP Class UID, SOP Instance UID, Patient ID, Study Instance UID and Series Instance
  // UID.
  SetText(set, 0x00080016, kCtClass);
  SetText(set, 0x00080018, instance);
  SetText(set, 0x00100020, patient);
  SetText(set, 0x0020000D, study);
  SetText(set, 0x0020000E, series);
  for (const auto &[tag, value] : more)
    SetText(set, tag, value);
}

void WriteInstance(const std::string &path, const std::string &patient, const std::string &study,
                   const std::string &series, const std::string &instance,
                   const Attributes &more = {}) {
  VDicomDS set;
  MakeInstance(set, patient, study, series, instance, more);
  // A failed ASSERT leaves only this helper and the calling test goes on, so the message names the
  // path.
  ASSERT_EQ(set.SaveDS(path.c_str(), VTDIC_DS_PART10), 0) << path;
}

// Gives each test a folder with three instances and one file that is not DICOM. Patient P1 has
// study 1.1 with a series in each of a.dcm and b.dcm; P2 has study 1.2 in sub/c.dcm. Tests run
// Sync first to fill an index and then query it through Matches.
class IndexTest : public ::testing::Test {
protected:
  void SetUp() override {
    WriteInstance(folder.File("a.dcm"), "P1", "1.1", "1.1.1", "1.1.1.1",
                  {{0x00100010, "DOE^JOHN"}, {0x00080020, "20010105"}, {0x00080060, "CT"}});
    WriteInstance(folder.File("b.dcm"), "P1", "1.1", "1.1.2", "1.1.2.1",
                  {{0x00100010, "DOE^JOHN"}, {0x00080020, "20010105"}, {0x00080060, "MR"}});
    fs::create_directory(folder.File("sub"));
    // Lies in a subfolder, so the index has to descend. Byte 0xDC is U with umlaut in ISO_IR 100,
    // while the queries give it in UTF-8, so the name matches only if it was decoded. This is also
    // the only instance with a study time.
    WriteInstance(folder.File("sub/c.dcm"), "P2", "1.2", "1.2.1", "1.2.1.1",
                  {{0x00080005, "ISO_IR 100"},
                   {0x00100010, "M\xDCLLER^ANNA"},
                   {0x00080020, "20020310"},
                   {0x00080030, "101500"},
                   {0x00080060, "CT"}});
    std::ofstream(folder.File("junk.dcm")) << "not DICOM at all";
  }

  // Opens and synchronises a fresh index object; the unreadable files it reported.
  std::vector<std::string> Sync(QrIndex &index, QrSyncCounts *counts) {
    std::vector<std::string> unreadable;
    std::string why;
    EXPECT_TRUE(index.Open(folder.Path(), &why)) << why;
    EXPECT_TRUE(index.Synchronise([](uint32_t, uint32_t) {},
                                  [&](const std::string &path, uint16_t) {
                                    // Only the file name is kept, so expectations do not depend on
                                    // where the temporary folder lies.
                                    unreadable.push_back(fs::path(path).filename().string());
                                  },
                                  counts, &why))
        << why;
    return unreadable;
  }

  // The unique keys of the level's matches for the keys given as (tag, value).
  std::vector<std::string> Matches(QrIndex &index, QrLevel level,
                                   const std::vector<std::pair<uint32_t, std::string>> &keys) {
    QrRequest request;
    request.level = level;
    // The level's unique key goes first with an empty value, which matches everything. That puts
    // it in the first column of each row, where the callback reads it as row[0].
    request.keys.push_back({&UniqueQrKey(level), ""});
    for (const auto &[tag, value] : keys)
      request.keys.push_back({FindQrKey(tag), value});
    std::vector<std::string> found;
    std::string why;
    EXPECT_TRUE(index.Find(
        request,
        [&](const std::vector<std::string> &row) {
          found.push_back(row[0]);
          return true;
        },
        &why))
        << why;
    return found;
  }

  // Outlives the index objects, which are locals of the test bodies, while this member goes with
  // the fixture.
  TempFolder folder;
};

TEST_F(IndexTest, MadeWhenMissingAndUnreadableReportedOnce) {
  QrSyncCounts first;
  {
    // The scope closes this index before the next one opens, so the second run has to work from
    // what was stored on disk.
    QrIndex index;
    EXPECT_EQ(Sync(index, &first), std::vector<std::string>{"junk.dcm"});
  }
  // Three instances and junk.dcm; the index file in the same folder is not counted.
  EXPECT_EQ(first.files, 4u);
  EXPECT_EQ(first.read, 3u);
  EXPECT_EQ(first.unreadable, 1u);
  EXPECT_TRUE(fs::exists(folder.File(kIndexFileName)));

  QrSyncCounts second;
  QrIndex index;
  // Nothing changed in between, so no instance is read again and junk.dcm is not reported a second
  // time, yet all three images are still found.
  EXPECT_TRUE(Sync(index, &second).empty());
  EXPECT_EQ(second.read, 0u);
  EXPECT_EQ(second.unreadable, 0u);
  EXPECT_EQ(Matches(index, QrLevel::kImage, {}).size(), 3u);
}

TEST_F(IndexTest, ChangedNewAndRemovedFilesAreFollowed) {
  {
    // Records the folder as it was; the index is closed before the files change.
    QrIndex index;
    QrSyncCounts counts;
    Sync(index, &counts);
  }
  // a.dcm now belongs to another patient (its size changes too), d.dcm is new, b.dcm gone.
  WriteInstance(folder.File("a.dcm"), "P3-CHANGED", "1.3", "1.3.1", "1.1.1.1");
  WriteInstance(folder.File("d.dcm"), "P4", "1.4", "1.4.1", "1.4.1.1");
  fs::remove(folder.File("b.dcm"));
  QrIndex index;
  QrSyncCounts counts;
  Sync(index, &counts);
  // The two files read are a.dcm and d.dcm, as sub/c.dcm is unchanged; the one removed is b.dcm.
  EXPECT_EQ(counts.read, 2u);
  EXPECT_EQ(counts.removed, 1u);
  EXPECT_EQ(Matches(index, QrLevel::kPatient, {}),
            (std::vector<std::string>{"P2", "P3-CHANGED", "P4"}));
  EXPECT_TRUE(Matches(index, QrLevel::kImage, {{0x00080018, "1.1.2.1"}}).empty());
}

TEST_F(IndexTest, IndexOfAnotherLayoutIsMadeAgain) {
  {
    QrIndex index;
    QrSyncCounts counts;
    Sync(index, &counts);
  }
  fs::remove(folder.File(kIndexFileName));
  // The stream is a temporary and closes at the end of this statement, before the index opens the
  // file.
  std::ofstream(folder.File(kIndexFileName)) << ""; // an empty file: no layout at all
  QrIndex index;
  QrSyncCounts counts;
  Sync(index, &counts);
  // An index made again remembers no file, so all three instances are read once more.
  EXPECT_EQ(counts.read, 3u);
}

// Arrivals published together: each becomes visible with its row, one whose rename fails
// leaves no row behind and keeps its temporary name, and the others are not held back by it.
TEST_F(IndexTest, PublishedFilesAreVisibleWithTheirRows) {
  QrIndex index;
  QrSyncCounts counts;
  Sync(index, &counts);
  // Saves an instance under a temporary name inside the indexed folder and describes it for
  // Publish, without entering it. For uid 1.9 the file is .1.9.part and the instance UID is
  // 1.9.1.1.
  const auto arrive = [&](const std::string &patient, const std::string &uid,
                          const std::string &final) {
    VDicomDS set;
    MakeInstance(set, patient, uid, uid + ".1", uid + ".1.1");
    QrArrival arrival;
    arrival.temporary = folder.File("." + uid + ".part");
    arrival.final = final;
    EXPECT_EQ(set.SaveDS(arrival.temporary.c_str(), VTDIC_DS_PART10), 0);
    // Taken once SaveDS has written the file, because the later start compares the published file
    // with this size.
    arrival.size = static_cast<int64_t>(fs::file_size(arrival.temporary));
    arrival.row = RowOf(set);
    return arrival;
  };
  std::vector<QrArrival> arrivals = {arrive("P9", "1.9", folder.File("1.9.1.1.dcm")),
                                     arrive("P10", "1.10", folder.File("no-such-folder/x.dcm")),
                                     arrive("P11", "1.11", folder.File("1.11.1.1.dcm"))};
  // The outcome is read from each arrival's published and problem fields. The second one fails
  // because the folder of its final name does not exist.
  index.Publish(arrivals);
  EXPECT_TRUE(arrivals[0].published);
  EXPECT_FALSE(arrivals[1].published);
  EXPECT_NE(arrivals[1].problem, "");
  EXPECT_TRUE(arrivals[2].published);
  for (const QrArrival &arrival : {arrivals[0], arrivals[2]}) {
    EXPECT_FALSE(fs::exists(arrival.temporary));
    EXPECT_TRUE(fs::exists(arrival.final));
  }
  EXPECT_TRUE(fs::exists(arrivals[1].temporary));
  EXPECT_EQ(Matches(index, QrLevel::kStudy, {{0x00100020, "P9"}}), std::vector<std::string>{"1.9"});
  EXPECT_EQ(Matches(index, QrLevel::kStudy, {{0x00100020, "P11"}}),
            std::vector<std::string>{"1.11"});
  EXPECT_TRUE(Matches(index, QrLevel::kStudy, {{0x00100020, "P10"}}).empty());

  // The next start finds the published files already indexed, with the sizes given.
  QrIndex again;
  QrSyncCounts later;
  // The first index object is still open here, so both work on the same index file.
  Sync(again, &later);
  EXPECT_EQ(later.read, 0u); // the temporary file the failed rename left is hidden
  EXPECT_EQ(Matches(again, QrLevel::kStudy, {{0x00100020, "P9"}}), std::vector<std::string>{"1.9"});
}

struct QueryCase {
  const char *name;
  QrLevel level;
  std::vector<std::pair<uint32_t, std::string>> keys;
  std::vector<std::string> expected; // unique keys, in order
};

// Joins the folder fixture with a table row. SetUp runs for each row, so every query meets a newly
// made folder and index.
class QueryTest : public IndexTest, public ::testing::WithParamInterface<QueryCase> {};

TEST_P(QueryTest, Matches) {
  QrIndex index;
  QrSyncCounts counts;
  Sync(index, &counts);
  EXPECT_EQ(Matches(index, GetParam().level, GetParam().keys), GetParam().expected);
}

// Expected keys follow from the three instances of SetUp. The time range 1000-1100 finds only
// study 1.2, stored with 101500, since study 1.1 has no time. The backslash in UidList separates
// two UIDs, each matching one series. A key above the level narrows the result: study 1.1 at image
// level gives the images of both its series.
const QueryCase kQueries[] = {
    {"AllStudies", QrLevel::kStudy, {}, {"1.1", "1.2"}},
    {"AllSeries", QrLevel::kSeries, {}, {"1.1.1", "1.1.2", "1.2.1"}},
    {"PatientsByName", QrLevel::kPatient, {{0x00100010, "doe*"}}, {"P1"}},
    {"NameDecodedFromLatin1",
     QrLevel::kPatient,
     {{0x00100010, "M\xC3\x9C"
                   "LLER*"}},
     {"P2"}},
    {"NameQuestionMarkOverUmlaut", QrLevel::kPatient, {{0x00100010, "M?LLER^ANNA"}}, {"P2"}},
    {"StudyDateRange", QrLevel::kStudy, {{0x00080020, "20020101-20021231"}}, {"1.2"}},
    {"StudyTimeRange", QrLevel::kStudy, {{0x00080030, "1000-1100"}}, {"1.2"}},
    {"SeriesOfModality", QrLevel::kSeries, {{0x00080060, "CT"}}, {"1.1.1", "1.2.1"}},
    {"UidList", QrLevel::kSeries, {{0x0020000E, "1.1.2\\1.2.1"}}, {"1.1.2", "1.2.1"}},
    {"HigherKeyLimitsLowerLevel", QrLevel::kImage, {{0x0020000D, "1.1"}}, {"1.1.1.1", "1.1.2.1"}},
    {"QuoteIsNotSql", QrLevel::kPatient, {{0x00100020, "x' OR '1'='1"}}, {}},
    {"PercentIsNotSqlWildcard", QrLevel::kPatient, {{0x00100020, "%"}}, {}},
    {"UidQuoteIsNotSql", QrLevel::kStudy, {{0x0020000D, "1' OR 1=1 --"}}, {}},
    {"NoMatch", QrLevel::kStudy, {{0x00100020, "P7"}}, {}},
};

// The row's name becomes part of the test name, so it must be unique in its table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, QueryTest, ::testing::ValuesIn(kQueries),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(IndexTest, LocateGivesTheFilesOfTheMatches) {
  QrIndex index;
  QrSyncCounts counts;
  Sync(index, &counts);
  QrRequest request;
  request.level = QrLevel::kStudy;
  // Study 1.1 is spread over a.dcm and b.dcm, so one match at study level has to give two files.
  request.keys.push_back({FindQrKey(0x0020000D), "1.1"});
  std::vector<QrFile> files;
  std::string why;
  ASSERT_TRUE(index.Locate(request, &files, &why)) << why;
  // A set, so the order in which the files come does not matter.
  std::set<std::string> instances;
  for (const QrFile &file : files) {
    EXPECT_TRUE(fs::exists(file.path)) << file.path;
    EXPECT_EQ(file.sopClass, kCtClass);
    // Explicit VR Little Endian, the transfer syntax the fixture's files are stored in.
    EXPECT_EQ(file.transfer, "1.2.840.10008.1.2.1");
    instances.insert(file.sopInstance);
  }
  EXPECT_EQ(instances, (std::set<std::string>{"1.1.1.1", "1.1.2.1"}));
}

struct IdentifierCase {
  const char *name;
  QrModel model;
  Attributes elements;
  bool accepted;
};

class IdentifierTest : public ::testing::TestWithParam<IdentifierCase> {};

TEST_P(IdentifierTest, Read) {
  VDicomDS identifier;
  for (const auto &[tag, value] : GetParam().elements)
    SetText(identifier, tag, value);
  QrRequest request;
  std::string why;
  EXPECT_EQ(ReadIdentifier(identifier, GetParam().model, &request, &why), GetParam().accepted)
      << why;
  // The reason must be empty on acceptance and filled in on every refusal.
  EXPECT_EQ(why.empty(), GetParam().accepted);
}

// The refused rows each break one rule: the level must be present, known and part of the model,
// and each key must be known and not lie below the level. PATIENT is a known level but not one of
// the study root model, and an instance UID lies below STUDY. The trailing space in "IMAGE " is
// padding and must not count.
const IdentifierCase kIdentifiers[] = {
    {"StudyLevel", QrModel::kStudyRoot, {{kTagQueryLevel, "STUDY"}, {0x00100010, "A*"}}, true},
    {"PaddedLevel", QrModel::kPatientRoot, {{kTagQueryLevel, "IMAGE "}, {0x00080018, ""}}, true},
    {"CharacterSetIsNoKey",
     QrModel::kStudyRoot,
     {{kTagQueryLevel, "STUDY"}, {kTagCharacterSet, "ISO_IR 100"}},
     true},
    {"RetrieveTitleIsNoKey",
     QrModel::kStudyRoot,
     {{kTagQueryLevel, "STUDY"}, {kTagRetrieveTitle, ""}},
     true},
    {"NoLevel", QrModel::kStudyRoot, {{0x00100010, "A*"}}, false},
    {"UnknownLevel", QrModel::kStudyRoot, {{kTagQueryLevel, "FRAME"}}, false},
    {"PatientLevelInStudyRoot", QrModel::kStudyRoot, {{kTagQueryLevel, "PATIENT"}}, false},
    {"UnknownKey", QrModel::kStudyRoot, {{kTagQueryLevel, "STUDY"}, {0x00181030, "x"}}, false},
    {"KeyBelowLevel",
     QrModel::kStudyRoot,
     {{kTagQueryLevel, "STUDY"}, {0x00080018, "1.2.3"}},
     false},
};

INSTANTIATE_TEST_SUITE_P(Table, IdentifierTest, ::testing::ValuesIn(kIdentifiers),
                         [](const auto &info) { return std::string(info.param.name); });

// A match written back keeps a value beyond ASCII, in UTF-8 with its character set.
TEST(IdentifierWriteTest, NonAsciiValueGetsUtf8CharacterSet) {
  VDicomDS out;
  const std::vector<QrCondition> keys = {{FindQrKey(0x00100010), ""}, {FindQrKey(0x0020000D), ""}};
  // Values belong to the keys by position: the first is the patient name, the second the study
  // UID.
  WriteIdentifier(out, QrLevel::kStudy, keys, {"M\xC3\x9CLLER^ANNA", "1.2"});
  EXPECT_EQ(KeyValue(out, *FindQrKey(0x00100010)), "M\xC3\x9CLLER^ANNA");
  EXPECT_EQ(KeyValue(out, *FindQrKey(0x0020000D)), "1.2");
  // One byte is held back from the read, so the zeroed buffer always ends in a null.
  char set[16] = {};
  out.FindGetValue(nullptr, kTagCharacterSet, set, 0, sizeof set - 1, VTDIC_VALUE_CHAR);
  // Only the ten characters of the term are compared, so padding after them would not matter.
  EXPECT_EQ(std::string(set).substr(0, 10), "ISO_IR 192");
}

} // namespace
