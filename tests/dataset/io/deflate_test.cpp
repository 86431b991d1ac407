// Deflated explicit VR little endian: the data set after the meta group is a raw deflate
// stream, inflated on loading into the data set's scratch storage and deflated on saving.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <zlib.h>

#include <vtdic/dataset.h>
#include <vtdic/flat/io.h>

#include "dataset/tree/internals.h"
#include "load_bytes.h"
#include "peer_tools.h"
#include "peers.h"
#include "stream_builder.h"
#include "temp_folder.h"
#include "tree_dump.h"

namespace {

using rw::FlagsOf;
using rw::Load;

using rw::Stream;
using vtdic::ScratchStorage;

constexpr const char *kDeflatedUid = "1.2.840.10008.1.2.1.99";

std::string Deflate(const std::string &bytes) {
  z_stream stream{};
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&stream, bytes.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef *>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

std::string Inflate(const std::string &bytes) {
  z_stream stream{};
  inflateInit2(&stream, -MAX_WBITS);
  std::string out(64 << 20, '\0');
  stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef *>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int status = inflate(&stream, Z_FINISH);
  out.resize(status == Z_STREAM_END ? stream.total_out : 0);
  inflateEnd(&stream);
  return out;
}

Stream DataSet() {
  Stream s;
  s.Element(0x00080060u, "CS", "OT");
  s.Sequence(0x00081115u).Item().Element(0x00081150u, "UI", std::string("1.2\0", 4)).ItemEnd().SequenceEnd();
  s.Element(0x00100010u, "PN", "DOE^J ");
  s.Header(0x7FE00010u, "OW", 64).Raw(std::string(64, '\x11'));
  return s;
}

// The meta group as DicomFile writes it, then the data set deflated.
std::string DeflatedFile(const std::string &deflated) {
  const std::string plain = rw::DicomFile(kDeflatedUid, Stream());
  return plain + deflated;
}

std::vector<std::string> WithoutMeta(const std::vector<std::string> &lines) {
  std::vector<std::string> kept;
  for (const std::string &line : lines)
    if (line.rfind("0 0002,", 0) != 0)
      kept.push_back(line);
  return kept;
}

TEST(Deflate, LoadsADicomFileIntoScratchStorage) {
  const std::string bytes = DataSet().Bytes(); // values stay in the buffer
  VDicomDS plain;
  ASSERT_EQ(Load(plain, bytes, VTDIC_DS_RAW), VTDIC_OK);
  const std::string file = DeflatedFile(Deflate(bytes)); // the meta group stays in it
  VDicomDS ds;
  ASSERT_EQ(Load(ds, file, 0), VTDIC_OK);
  EXPECT_EQ(FlagsOf(ds), VTDIC_DS_DEFLATED | 0x0025);
  EXPECT_FALSE(ds.IsIncompleteDS());
  EXPECT_EQ(WithoutMeta(rw::Dump(ds)), rw::Dump(plain));
  // The inflated values live in scratch storage, not in the input.
  EXPECT_EQ(ds.FindFirstElement(nullptr, 0x7FE00010u, 1)->segmentFiles[0],
            VDicomDSInternals::ScratchFile(ds));
}

TEST(Deflate, SavesWhatLoadsBack) {
  const std::string input = DataSet().Bytes();
  VDicomDS ds;
  ASSERT_EQ(Load(ds, input, VTDIC_DS_RAW), VTDIC_OK);
  for (uint16_t flags : {uint16_t{VTDIC_DS_DEFLATED | 0x0025}, uint16_t{VTDIC_DS_DEFLATED | 0x0126}}) {
    VDicomFile out;
    out.Open(nullptr, kFileMemory | kFileRead | kFileWrite);
    ASSERT_EQ(ds.SaveDS(&out, flags), VTDIC_OK);
    const std::string bytes(reinterpret_cast<const char *>(out.GetMemory()), out.GetSize());
    VDicomDS back;
    ASSERT_EQ(Load(back, bytes, flags & (VTDIC_DS_DEFLATED | VTDIC_DS_RAW)), VTDIC_OK) << flags;
    EXPECT_EQ(FlagsOf(back), flags & 0x203F);
    EXPECT_EQ(WithoutMeta(rw::Dump(back)), rw::Dump(ds));
    // The data set part is the raw explicit VR little endian layout, deflated.
    if (flags & VTDIC_DS_RAW) {
      EXPECT_EQ(Inflate(bytes), input);
    }
  }
}

// A loaded deflated data set saves deflated unless another encoding is asked for.
TEST(Deflate, EncodingCarriesOverToSaving) {
  const std::string file = DeflatedFile(Deflate(DataSet().Bytes()));
  VDicomDS ds;
  ASSERT_EQ(Load(ds, file, 0), VTDIC_OK);
  VDicomFile out;
  out.Open(nullptr, kFileMemory | kFileRead | kFileWrite);
  ASSERT_EQ(ds.SaveDS(&out, 0), VTDIC_OK);
  std::string bytes(reinterpret_cast<const char *>(out.GetMemory()), out.GetSize());
  EXPECT_NE(bytes.find(kDeflatedUid), std::string::npos);
  out.Open(nullptr, kFileMemory | kFileRead | kFileWrite);
  ASSERT_EQ(ds.SaveDS(&out, 0x0024), VTDIC_OK);
  bytes.assign(reinterpret_cast<const char *>(out.GetMemory()), out.GetSize());
  EXPECT_NE(bytes.find("1.2.840.10008.1.2.1\0", 0, 20), std::string::npos);
  EXPECT_NE(bytes.find("DOE^J "), std::string::npos);
}

TEST(Deflate, DamagedStreams) {
  const std::string deflated = Deflate(DataSet().Bytes());
  const std::string cutFile = DeflatedFile(deflated.substr(0, deflated.size() / 2));
  VDicomDS cut;
  ASSERT_EQ(Load(cut, cutFile, 0), VTDIC_OK);
  EXPECT_TRUE(cut.IsIncompleteDS());
  EXPECT_NE(cut.FindFirstElement(nullptr, 0x00080060u, 1), nullptr);

  VDicomDS garbage;
  EXPECT_EQ(Load(garbage, DeflatedFile(std::string(64, '\xFF')), 0), VTDIC_ERR_NOT_DICOM);
  // Raw deflated input must be announced.
  VDicomDS unannounced;
  EXPECT_EQ(Load(unannounced, deflated, 0), VTDIC_ERR_NOT_DICOM);
}

// The inflated size is bounded: a few kilobytes of deflated zeros that would make more than the
// limit fail with 16 and leave an empty data set; at the limit they load. The setting is the
// process's, the same through the flat functions.
struct InflateLimitCase {
  const char *name;
  int64_t limitFromSize; // the limit, relative to the inflated size
  uint16_t result;
};

void PrintTo(const InflateLimitCase &c, std::ostream *out) { *out << c.name; }

class InflateLimit : public testing::TestWithParam<InflateLimitCase> {
protected:
  void TearDown() override { VDicomDS::SetInflateLimit(previous_); }
  const uint32_t previous_ = VDicomDS::GetInflateLimit();
};

TEST_P(InflateLimit, BoundsTheInflatedSize) {
  Stream s;
  s.Element(0x00100010u, "PN", "DOE^J ").Header(0x7FE00010u, "OB", 4u << 20).Raw(std::string(4u << 20, '\0'));
  const std::string deflated = Deflate(s.Bytes());
  ASSERT_LT(deflated.size(), 64u * 1024u);
  V_DicomSetInflateLimit(static_cast<uint32_t>(static_cast<int64_t>(s.Size()) + GetParam().limitFromSize));
  EXPECT_EQ(VDicomDS::GetInflateLimit(), V_DicomGetInflateLimit());
  VDicomDS ds;
  ASSERT_EQ(Load(ds, DeflatedFile(deflated), 0), GetParam().result);
  EXPECT_EQ(ds.FindFirstElement(nullptr, 0x00100010u, 1) != nullptr, GetParam().result == VTDIC_OK);
  EXPECT_FALSE(ds.IsIncompleteDS());
}

const InflateLimitCase kInflateLimitCases[] = {
    {"OneByteShort", -1, VTDIC_ERR_LIMIT},
    {"FarShort", -(3 << 20), VTDIC_ERR_LIMIT},
    {"Exactly", 0, VTDIC_OK},
    {"Above", 1, VTDIC_OK},
};

INSTANTIATE_TEST_SUITE_P(Deflate, InflateLimit, testing::ValuesIn(kInflateLimitCases),
                         [](const testing::TestParamInfo<InflateLimitCase> &info) {
                           return std::string(info.param.name);
                         });

TEST(Deflate, InflateLimitIsGenerousByDefault) {
  EXPECT_EQ(VDicomDS::GetInflateLimit(), 1024u * 1024u * 1024u);
}

// A file that names the deflated syntax over a big endian data set is read, on the second try,
// as the bytes say: the little endian items of an unknown sequence are turned into big endian
// from the inflated bytes, not from the input at the same offsets, also when that copy moves
// the scratch storage into its file while the rest is still to be read from it.
TEST(Deflate, BigEndianBytesUnderTheDeflatedSyntax) {
  Stream item(rw::kImplicitLittle);
  item.Item().U16Element(0x00280010u, 0x0102).ItemEnd().SequenceEnd();
  Stream s(rw::kExplicitBig);
  s.Element(0x00080060u, "CS", "OT").Header(0x00111010u, "UN", rw::kUndefined).Append(item);
  s.U16Element(0x00280011u, 0x0304);
  const std::string file = DeflatedFile(Deflate(s.Bytes()));
  const uint32_t inflated = static_cast<uint32_t>(s.Size());
  for (uint32_t spillSize : {uint32_t{ScratchStorage::kDefaultSpillSize}, inflated + 1}) {
    VDicomDS ds;
    VDicomDSInternals::SetScratchSpillSize(ds, spillSize);
    ASSERT_EQ(Load(ds, file, 0), VTDIC_OK) << spillSize;
    EXPECT_EQ(FlagsOf(ds) & 0x003F, VTDIC_DS_BIG_ENDIAN | VTDIC_DS_EXPLICIT_VR | VTDIC_DS_PART10);
    EXPECT_EQ(VDicomDSInternals::ScratchInFile(ds), spillSize == inflated + 1);
    uint16_t rows = 0, columns = 0;
    _DICOMELEMENT *inner = ds.FindFirstElement(nullptr, 0x00280010u, 0);
    _DICOMELEMENT *outer = ds.FindFirstElement(nullptr, 0x00280011u, 1);
    ASSERT_TRUE(inner && outer) << spillSize;
    ASSERT_TRUE(ds.GetBinaryValue(inner, &rows, sizeof rows));
    ASSERT_TRUE(ds.GetBinaryValue(outer, &columns, sizeof columns));
    EXPECT_EQ(rows, 0x0102) << spillSize;
    EXPECT_EQ(columns, 0x0304) << spillSize;
  }
}

// A large inflated data set moves from memory to the scratch file, so memory stays small.
TEST(Deflate, LargeDataSetsGoToTheScratchFile) {
  Stream s;
  s.Element(0x00100010u, "PN", "DOE^J ").Header(0x7FE00010u, "OB", 8u << 20).Raw(std::string(8u << 20, '\x42'));
  const std::string file = DeflatedFile(Deflate(s.Bytes()));
  VDicomDS ds;
  ASSERT_EQ(Load(ds, file, 0), VTDIC_OK);
  EXPECT_TRUE(VDicomDSInternals::ScratchInFile(ds));
  _DICOMELEMENT *pixels = ds.FindFirstElement(nullptr, 0x7FE00010u, 1);
  ASSERT_EQ(pixels->length, 8u << 20);
  char tail[4];
  ASSERT_TRUE(ds.GetBinaryValue(pixels, tail, pixels->length - 4, 4));
  EXPECT_EQ(std::string(tail, 4), "BBBB");
}

// Peers: pydicom's deflated test file loads as dcmconv reads it, and dcmconv's deflated output
// of a file of ours loads as the file itself.
TEST(Deflate, FilesOfPeers) {
  const std::string pydicomFile = std::string(peers::kPydicomTestFiles) + "/image_dfl.dcm";
  VTDIC_REQUIRE_PEERS(pydicomFile, "dcmconv");
  TempFolder folder;
  const std::string inflated = folder.File("inflated.dcm");
  ASSERT_EQ(rw::Run("dcmconv +te " + rw::Quoted(pydicomFile) + " " + rw::Quoted(inflated)).status, 0);
  VDicomDS theirs, reference;
  ASSERT_EQ(theirs.LoadDS(pydicomFile.c_str(), 0), VTDIC_OK);
  ASSERT_EQ(reference.LoadDS(inflated.c_str(), 0), VTDIC_OK);
  EXPECT_EQ(FlagsOf(theirs), VTDIC_DS_DEFLATED | 0x0025);
  EXPECT_EQ(WithoutMeta(rw::Dump(theirs)), WithoutMeta(rw::Dump(reference)));

  const std::string ours = folder.File("ours.dcm");
  const std::string deflated = folder.File("deflated.dcm");
  std::ofstream(ours, std::ios::binary) << rw::DicomFile("1.2.840.10008.1.2.1", DataSet());
  ASSERT_EQ(rw::Run("dcmconv +td " + rw::Quoted(ours) + " " + rw::Quoted(deflated)).status, 0);
  VDicomDS plain, fromPeer;
  ASSERT_EQ(plain.LoadDS(ours.c_str(), 0), VTDIC_OK);
  ASSERT_EQ(fromPeer.LoadDS(deflated.c_str(), 0), VTDIC_OK);
  EXPECT_EQ(FlagsOf(fromPeer), VTDIC_DS_DEFLATED | 0x0025);
  EXPECT_EQ(WithoutMeta(rw::Dump(fromPeer)), WithoutMeta(rw::Dump(plain)));
}

} // namespace
