// Directory records: offsets read into record offsets, multi-referenced file records resolved
// on loading, links written as the offsets of their targets in the new file.
#include <gtest/gtest.h>

#include <filesystem>

#include <vtdic/dataset.h>

#include "load_bytes.h"
#include "peer_tools.h"
#include "peers.h"
#include "stream_builder.h"
#include "temp_folder.h"

namespace {

using rw::Load;

using rw::Stream;

constexpr uint32_t kFirstRecord = 0x00041200u;
constexpr uint32_t kRecords = 0x00041220u;
constexpr uint32_t kNext = 0x00041400u;
constexpr uint32_t kType = 0x00041430u;
constexpr uint32_t kFileId = 0x00041500u;
constexpr uint32_t kMrdr = 0x00041504u;

std::string Le32(uint32_t value) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i)
    bytes[i] = static_cast<char>(value >> (8 * i));
  return bytes;
}

// A raw directory: a first-record link, then two records; the first refers to the second, a
// multi-referenced file record, for its file. Offsets count from the start of the bytes.
std::string Directory() {
  const uint32_t firstItem = 12 + 12;         // after (0004,1200) and the sequence header
  const uint32_t secondItem = firstItem + 8 + 12 + 14 + 12 + 8; // item, three elements, end
  Stream s;
  s.Element(kFirstRecord, "UL", Le32(firstItem));
  s.Sequence(kRecords);
  s.Item().Element(kNext, "UL", Le32(0)).Element(kType, "CS", "IMAGE ").Element(kMrdr, "UL", Le32(secondItem)).ItemEnd();
  s.Item().Element(kType, "CS", "MRDR").Element(kFileId, "CS", "DIR\\FILE1 ").ItemEnd();
  s.SequenceEnd();
  return s.Bytes();
}

_DICOMELEMENT *Child(VDicomDS &ds, _DICOMELEMENT *parent, uint32_t tag) {
  for (_DICOMELEMENT *e = ds.GetChildElement(parent, 1); e; e = ds.GetNextElement(e, 1, 1))
    if (e->tag == tag)
      return e;
  return nullptr;
}

std::string Saved(VDicomDS &ds, uint16_t flags, uint32_t start = 0, uint16_t *result = nullptr) {
  VDicomFile out;
  out.Open(nullptr, kFileMemory | kFileRead | kFileWrite);
  out.Write(std::string(start, 'x').data(), start);
  const uint16_t code = ds.SaveDS(&out, flags);
  if (result)
    *result = code;
  return std::string(reinterpret_cast<const char *>(out.GetMemory()) + start, out.GetSize() - start);
}

TEST(Directory, LoadingResolvesMultiReferencedFiles) {
  const std::string bytes = Directory();
  VDicomDS ds;
  ASSERT_EQ(Load(ds, bytes, VTDIC_DS_RAW), VTDIC_OK);
  _DICOMELEMENT *records = ds.FindFirstElement(nullptr, kRecords, 1);
  _DICOMELEMENT *image = ds.GetChildElement(records, 1);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(ds.FindFirstElement(nullptr, kFirstRecord, 1)->recordOffset, image->recordOffset);
  EXPECT_EQ(Child(ds, image, kMrdr), nullptr);
  _DICOMELEMENT *fileId = Child(ds, image, kFileId);
  ASSERT_NE(fileId, nullptr);
  std::string value(fileId->length, '\0');
  ds.GetBinaryValue(fileId, value.data(), fileId->length);
  EXPECT_EQ(value, "DIR\\FILE1 ");
}

// A reference of odd length points nowhere; it goes away like any other.
TEST(Directory, ReferenceOfOddLengthIsRemoved) {
  Stream s;
  s.Sequence(kRecords).Item().Element(kType, "CS", "IMAGE ").Element(kMrdr, "UL", "12345");
  s.ItemEnd().SequenceEnd();
  const std::string input = s.Bytes();
  VDicomDS ds;
  ASSERT_EQ(Load(ds, input, VTDIC_DS_RAW), VTDIC_OK);
  _DICOMELEMENT *image = ds.GetChildElement(ds.FindFirstElement(nullptr, kRecords, 1), 1);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(Child(ds, image, kMrdr), nullptr);
  EXPECT_EQ(Child(ds, image, kFileId), nullptr);
}

// Written links hold the offsets of their records in the new file, whatever the layout, and
// are four bytes long whatever length the tree gave them.
TEST(Directory, LinksAreWrittenAsOffsetsOfTheirRecords) {
  VDicomDS ds;
  const std::string input = Directory();
  ASSERT_EQ(Load(ds, input, VTDIC_DS_RAW), VTDIC_OK);
  _DICOMELEMENT *first = ds.FindFirstElement(nullptr, kFirstRecord, 1);
  ASSERT_TRUE(ds.SetBinaryValue(first, "12345678", 8));
  for (uint16_t flags : {uint16_t{0x0126}, uint16_t{0x01A6}, uint16_t{0x0166}, uint16_t{0x012A},
                         uint16_t{0x0025}, uint16_t{0x00E5}}) {
    for (uint32_t start : {0u, 10u}) {
      const std::string bytes = Saved(ds, flags, start);
      VDicomDS back;
      ASSERT_EQ(Load(back, bytes, flags & 0x003F), VTDIC_OK) << flags;
      _DICOMELEMENT *image = back.GetChildElement(back.FindFirstElement(nullptr, kRecords, 1), 1);
      ASSERT_NE(image, nullptr);
      _DICOMELEMENT *link = back.FindFirstElement(nullptr, kFirstRecord, 1);
      EXPECT_EQ(link->recordOffset, image->recordOffset + start) << flags << " from " << start;
      EXPECT_EQ(link->length, 4u);
    }
  }
}

TEST(Directory, LinkWithoutItsRecordFailsTheSave) {
  VDicomDS ds;
  const std::string input = Directory();
  ASSERT_EQ(Load(ds, input, VTDIC_DS_RAW), VTDIC_OK);
  _DICOMELEMENT *image = ds.GetChildElement(ds.FindFirstElement(nullptr, kRecords, 1), 1);
  Child(ds, image, kNext)->recordOffset = 0x7777;
  uint16_t result;
  Saved(ds, 0x0126, 0, &result);
  EXPECT_EQ(result, VTDIC_ERR_WRITE);
}

// A DICOMDIR made by dcmmkdir and saved again in other layouts: dcdirdmp walks the same record
// tree, and pydicom, which checks every offset, finds both files.
TEST(Directory, PeersWalkTheSavedRecords) {
  const std::string samples = peers::kPydicomTestFiles;
  VTDIC_REQUIRE_PEERS(samples, "dcmmkdir", "dcdirdmp");
  TempFolder folder;
  std::filesystem::create_directory(folder.File("IMG"));
  std::filesystem::copy_file(samples + "/CT_small.dcm", folder.File("IMG/IM1"));
  std::filesystem::copy_file(samples + "/MR_small.dcm", folder.File("IMG/IM2"));
  const std::string directory = folder.File("DICOMDIR");
  ASSERT_EQ(rw::Run("cd " + rw::Quoted(folder.Path()) + " && dcmmkdir -q +r +id . IMG").status, 0);
  const std::string records = rw::Run("dcdirdmp " + rw::Quoted(directory)).output;
  ASSERT_NE(records.find("IMAGE"), std::string::npos);
  VDicomDS ds;
  ASSERT_EQ(ds.LoadDS(directory.c_str(), 0), VTDIC_OK);
  for (uint16_t flags : {uint16_t{0x0000}, uint16_t{0x00A5}, uint16_t{0x00E5}, uint16_t{0x0065}}) {
    const std::string saved = folder.File("SAVED");
    ASSERT_EQ(ds.SaveDS(saved.c_str(), flags), VTDIC_OK);
    EXPECT_EQ(rw::Run("dcdirdmp " + rw::Quoted(saved)).output, records) << flags;
    const rw::RunResult files = rw::Run(
        std::string(rw::kPython) +
        " -c \"import pydicom.fileset,sys\nprint(len(pydicom.fileset.FileSet(sys.argv[1])))\" " +
        rw::Quoted(saved));
    EXPECT_EQ(files.output, "2\n") << flags;
  }
}

} // namespace
