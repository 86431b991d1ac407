// What a load must keep true about its input: the VRs implicit VR leaves to the reader, that an
// input without elements is no data set, that every cut is reported as an incomplete load, the
// repairs told to the debug callback, and the lengths sequences and items had in the file.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <utility>
#include <vector>

#include <vtdic/dataset.h>
#include <vtdic/vr.h>

#include "load_bytes.h"
#include "stream_builder.h"
#include "temp_folder.h"

namespace {

using rw::Load;
using rw::Stream;

constexpr uint16_t kLO = VTDIC_VR_CODE('L', 'O');
constexpr uint16_t kSS = VTDIC_VR_CODE('S', 'S');
constexpr uint16_t kUS = VTDIC_VR_CODE('U', 'S');
constexpr uint16_t kUN = VTDIC_VR_CODE('U', 'N');
constexpr uint32_t kPixelRepresentation = 0x00280103u;
constexpr uint32_t kSmallestImagePixel = 0x00280106u;
constexpr uint32_t kPixelData = 0x7FE00010u;

Stream Im() { return Stream(rw::kImplicitLittle); }

// ---------------------------------------------------------------- VRs in implicit VR

struct VrCase {
  const char *name;
  std::string bytes;
  // Tags from the root down to the element (items are taken first of their sequence).
  std::vector<uint32_t> path;
  uint16_t vr;
};

void PrintTo(const VrCase &c, std::ostream *out) { *out << c.name; }

_DICOMELEMENT *Follow(VDicomDS &ds, const std::vector<uint32_t> &path) {
  _DICOMELEMENT *element = nullptr;
  for (uint32_t tag : path) {
    if (tag == 0xFFFEE000u) {
      element = ds.GetChildElement(element, 1);
      continue;
    }
    _DICOMELEMENT *walk = element ? ds.GetChildElement(element, 1) : ds.GetFirstElement(nullptr, 1, 1);
    while (walk && walk->tag != tag)
      walk = ds.GetNextElement(walk, 1, 1);
    element = walk;
    if (!element)
      break;
  }
  return element;
}

class ImplicitVr : public testing::TestWithParam<VrCase> {};

TEST_P(ImplicitVr, TakesTheVrOfItsPlace) {
  const VrCase &c = GetParam();
  VDicomDS ds;
  ASSERT_EQ(Load(ds, c.bytes, 0x0016), VTDIC_OK);
  _DICOMELEMENT *element = Follow(ds, c.path);
  ASSERT_NE(element, nullptr);
  EXPECT_EQ(element->vr, c.vr) << static_cast<char>(element->vr >> 8)
                               << static_cast<char>(element->vr);
  if (c.vr == kSS) {
    const int16_t *value = ds.GetShortValue(element, 0, 1);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(*value, -2);
  }
}

std::string Signed(uint16_t representation, uint32_t tag) {
  return Im().U16Element(kPixelRepresentation, representation).U16Element(tag, 0xFFFE).Bytes();
}

const VrCase kVrCases[] = {
    // Old private entries of the tag table share these numbers with other VRs.
    {"PrivateCreatorOverAnOldDsEntry", Im().Element(0x00190010u, nullptr, "SIEMENS MR HEADER ").Bytes(),
     {0x00190010u}, kLO},
    {"PrivateCreatorOverAnOldTmEntry", Im().Element(0x00110011u, nullptr, "ACME 1").Bytes(),
     {0x00110011u}, kLO},
    {"LastPrivateCreator", Im().Element(0x002900FFu, nullptr, "ACME").Bytes(), {0x002900FFu}, kLO},
    {"PrivateDataIsNoCreator", Im().Element(0x00291010u, nullptr, "ACME").Bytes(), {0x00291010u}, kUN},
    {"SignedPixelsMakeSmallestImagePixelSs", Signed(1, kSmallestImagePixel), {kSmallestImagePixel}, kSS},
    {"SignedPixelsMakePixelPaddingSs", Signed(1, 0x00280120u), {0x00280120u}, kSS},
    {"SignedPixelsMakeHistogramBinsSs", Signed(1, 0x00603004u), {0x00603004u}, kSS},
    {"UnsignedPixelsKeepUs", Signed(0, kSmallestImagePixel), {kSmallestImagePixel}, kUS},
    {"NoPixelRepresentationKeepsUs", Im().U16Element(kSmallestImagePixel, 0xFFFE).Bytes(),
     {kSmallestImagePixel}, kUS},
    {"LutDescriptorStaysUs", Signed(1, 0x00281101u), {0x00281101u}, kUS},
    {"NestedLutDescriptorStaysUs",
     [] {
       Stream s = Im();
       s.U16Element(kPixelRepresentation, 1);
       s.Header(0x00283010u, nullptr, rw::kUndefined).Item().U16Element(0x00283002u, 0x0100);
       return s.ItemEnd().SequenceEnd().Bytes();
     }(),
     {0x00283010u, 0xFFFEE000u, 0x00283002u}, kUS},
    // The Pixel Representation comes after the sequence in the file: it still decides.
    {"PixelRepresentationAfterTheSequence",
     [] {
       Stream s = Im();
       s.Header(0x00221450u, nullptr, rw::kUndefined).Item().U16Element(0x00221452u, 0xFFFE);
       s.ItemEnd().SequenceEnd().U16Element(kPixelRepresentation, 1);
       return s.Bytes();
     }(),
     {0x00221450u, 0xFFFEE000u, 0x00221452u}, kSS},
    // An icon image has pixels of its own.
    {"ItemPixelRepresentationInForce",
     [] {
       Stream s = Im();
       s.U16Element(kPixelRepresentation, 1);
       s.Header(0x00880200u, nullptr, rw::kUndefined).Item().U16Element(kPixelRepresentation, 0);
       s.U16Element(kSmallestImagePixel, 0xFFFE).ItemEnd().SequenceEnd();
       return s.Bytes();
     }(),
     {0x00880200u, 0xFFFEE000u, kSmallestImagePixel}, kUS},
};

INSTANTIATE_TEST_SUITE_P(Load, ImplicitVr, testing::ValuesIn(kVrCases),
                         [](const testing::TestParamInfo<VrCase> &info) {
                           return std::string(info.param.name);
                         });

// Explicit VR says the VR itself: an SS stays SS, a US stays US, whatever the pixels.
TEST(ImplicitVrOnly, ExplicitVrIsKept) {
  Stream s;
  s.U16Element(kPixelRepresentation, 0).Header(kSmallestImagePixel, "SS", 2).U16(0xFFFE, true);
  VDicomDS ds;
  ASSERT_EQ(Load(ds, s.Bytes(), VTDIC_DS_RAW), VTDIC_OK);
  EXPECT_EQ(ds.FindFirstElement(nullptr, kSmallestImagePixel, 1)->vr, kSS);
}

// ---------------------------------------------------------------- no element, no data set

struct EmptyCase {
  const char *name;
  std::string bytes;
  uint16_t flags;
};

void PrintTo(const EmptyCase &c, std::ostream *out) { *out << c.name; }

class InputWithoutElements : public testing::TestWithParam<EmptyCase> {};

// By name, so that an empty file is a file of its own and not a refused empty buffer.
TEST_P(InputWithoutElements, IsNotDicom) {
  TempFolder folder;
  const std::string path = folder.File("input.dcm");
  std::ofstream(path, std::ios::binary) << GetParam().bytes;
  VDicomDS ds;
  EXPECT_EQ(ds.LoadDS(path.c_str(), GetParam().flags), VTDIC_ERR_NOT_DICOM);
  EXPECT_EQ(ds.GetFirstElement(nullptr, 1, 1), nullptr);
}

const EmptyCase kEmptyCases[] = {
    {"EmptyFile", "", 0},
    {"EmptyFileAsRaw", "", VTDIC_DS_RAW},
    {"ZerosShorterThanAPreamble", std::string(100, '\0'), 0},
    {"ZerosLongerThanAPreamble", std::string(4096, '\0'), 0},
    {"PreambleCutInItsPrefix", std::string(128, '\0') + "DIC", 0},
    {"PreambleAndPrefixOnly", Stream().Preamble().Bytes(), 0},
    {"PreambleAndPrefixOnlyAsDicomFile", Stream().Preamble().Bytes(), VTDIC_DS_PART10},
    // Group lengths and trailing padding are no data.
    {"OnlyAGroupLength", Stream().Element(0x00080000u, "UL", std::string(4, '\0')).Bytes(), VTDIC_DS_RAW},
    {"OnlyTrailingPadding", Stream().Element(0xFFFCFFFCu, "OB", std::string(8, '\0')).Bytes(), VTDIC_DS_RAW},
};

INSTANTIATE_TEST_SUITE_P(Load, InputWithoutElements, testing::ValuesIn(kEmptyCases),
                         [](const testing::TestParamInfo<EmptyCase> &info) {
                           return std::string(info.param.name);
                         });

// ---------------------------------------------------------------- cuts

// A DICOM file cut anywhere either fails or loads as incomplete, unless the cut falls where a
// complete file may end: at the end of the meta group or between root elements after it.
TEST(LoadCuts, EveryCutIsIncompleteOrRefused) {
  Stream s;
  std::set<size_t> ends;
  auto root = [&](Stream &stream) { ends.insert(stream.Size()); };
  root(s);
  s.Element(0x00080060u, "CS", "OT");
  root(s);
  s.Sequence(0x00081115u).Item().Element(0x00081150u, "UI", std::string("1.2\0", 4)).ItemEnd().SequenceEnd();
  root(s);
  s.Sequence(0x00400275u, 20).Item(12).Element(0x00400007u, "LO", "STEP");
  root(s);
  s.Element(0x00100010u, "PN", "DOE^J ");
  root(s);
  s.Header(0x00091010u, "OB", rw::kUndefined).Raw("OPAQUE").SequenceEnd();
  root(s);
  s.Header(kPixelData, "OB", rw::kUndefined).Item(0).Item(4).Raw("JPEG").SequenceEnd();
  root(s);
  // A meta group of several elements, so that it can be cut between them.
  Stream meta;
  meta.MetaElement(0x00020001u, "OB", std::string("\0\x01", 2));
  meta.MetaElement(0x00020010u, "UI", std::string("1.2.840.10008.1.2.1\0", 20));
  meta.MetaElement(0x00020012u, "UI", std::string("1.2.3.4\0", 8));
  meta.MetaElement(0x00020013u, "SH", "CUTS");
  Stream head;
  head.Preamble().MetaElement(0x00020000u, "UL", std::string("\0\0\0\0", 4));
  std::string file = head.Bytes();
  file[file.size() - 4] = static_cast<char>(meta.Size());
  file += meta.Bytes() + s.Bytes();
  const size_t dataSetStart = file.size() - s.Size();
  for (size_t cut = 1; cut <= file.size(); ++cut) {
    VDicomDS ds;
    const uint16_t result = Load(ds, file.substr(0, cut), 0);
    const bool complete = cut >= dataSetStart && ends.count(cut - dataSetStart);
    if (result == VTDIC_ERR_NOT_DICOM)
      continue;
    ASSERT_EQ(result, VTDIC_OK) << cut;
    EXPECT_EQ(ds.IsIncompleteDS(), complete ? 0u : 1u) << "cut at " << cut;
  }
}

// ---------------------------------------------------------------- repairs told

using Reports = std::vector<std::pair<uint32_t, uint16_t>>; // tag (0: no element), flags

unsigned int Collect(_DICOMELEMENT *element, uint16_t flags, void *userData) {
  static_cast<Reports *>(userData)->emplace_back(element ? element->tag : 0u, flags);
  return 1;
}

struct RepairCase {
  const char *name;
  std::string bytes;
  uint16_t flags;
  Reports reports;
};

void PrintTo(const RepairCase &c, std::ostream *out) { *out << c.name; }

class RepairReports : public testing::TestWithParam<RepairCase> {};

TEST_P(RepairReports, ReachTheDebugCallbackOnce) {
  const RepairCase &c = GetParam();
  VDicomDS ds;
  Reports reports;
  ds.SetDebugDS(Collect, &reports);
  ASSERT_EQ(Load(ds, c.bytes, c.flags), VTDIC_OK);
  EXPECT_EQ(reports, c.reports);
}

Stream NameAndId(Stream s) {
  s.Element(0x00100010u, "PN", "DOE^J ").Element(0x00100020u, "LO", "ID42");
  return s;
}

// Enough elements before the pixel data for damage after it to be forgiven.
Stream ManyElements() {
  Stream s;
  for (uint32_t i = 0; i < 10; ++i)
    s.Element(0x00091001u + i, "LO", "VALUE ");
  return NameAndId(s);
}

const RepairCase kRepairCases[] = {
    {"NothingToRepair", NameAndId(Stream()).Bytes(), VTDIC_DS_RAW, {}},
    {"DuplicateDropped",
     Stream().Element(0x00080060u, "CS", "OT").Element(0x00080060u, "CS", "MR").Bytes(),
     VTDIC_DS_RAW, {{0x00080060u, VTDIC_REPAIR_DUPLICATE_DROPPED}}},
    // The dropped element's odd length is nothing to repair.
    {"OddLengthCompleted",
     Stream().Element(0x00080060u, "CS", "ABCDE").Element(0x00080060u, "CS", "XYZ").Bytes(),
     VTDIC_DS_RAW,
     {{0x00080060u, VTDIC_REPAIR_DUPLICATE_DROPPED}, {0x00080060u, VTDIC_REPAIR_ODD_LENGTH}}},
    {"UnknownOfUndefinedLengthReadAsASequence",
     [] {
       Stream s;
       s.Header(0x00091010u, "UN", rw::kUndefined);
       s.Append(Im().Item().Element(0x00081150u, "UI", std::string("1.2\0", 4)).ItemEnd().SequenceEnd());
       return NameAndId(s).Bytes();
     }(),
     VTDIC_DS_RAW, {{0x00091010u, VTDIC_REPAIR_UN_AS_SEQUENCE}}},
    {"DamageAfterThePixelDataLeftOut",
     [] {
       Stream s = ManyElements();
       s.Header(kPixelData, "OB", rw::kUndefined).Item(0).Element(0x00080060u, "CS", "OT");
       return s.Bytes();
     }(),
     VTDIC_DS_RAW, {{0, VTDIC_REPAIR_TRAILING_DATA}}},
    // Explicit VR is named over an implicit VR data set: the encodings that fail first have
    // nothing to report; the one that reads it reports its duplicate once.
    {"FailedEncodingsReportNothing",
     rw::DicomFile("1.2.840.10008.1.2.1",
                   NameAndId(Im()).Element(0x00100020u, nullptr, "ID43").Element(0x00100030u, nullptr, "19700101")),
     0, {{0x00100020u, VTDIC_REPAIR_DUPLICATE_DROPPED}}},
};

INSTANTIATE_TEST_SUITE_P(Load, RepairReports, testing::ValuesIn(kRepairCases),
                         [](const testing::TestParamInfo<RepairCase> &info) {
                           return std::string(info.param.name);
                         });

// ---------------------------------------------------------------- lengths in the file

TEST(FileLengths, SequencesAndItemsKeepTheirDefinedLengths) {
  Stream s;
  s.Sequence(0x00081115u).Item().Element(0x00081150u, "UI", std::string("1.2\0", 4)).ItemEnd().SequenceEnd();
  s.Sequence(0x00400275u, 20).Item(12).Element(0x00400007u, "LO", "STEP");
  VDicomDS ds;
  ASSERT_EQ(Load(ds, s.Bytes(), VTDIC_DS_RAW), VTDIC_OK);
  _DICOMELEMENT *undefined = ds.FindFirstElement(nullptr, 0x00081115u, 1);
  _DICOMELEMENT *defined = ds.FindFirstElement(nullptr, 0x00400275u, 1);
  ASSERT_TRUE(undefined && defined);
  EXPECT_EQ(ds.GetFileLengthElement(undefined), VTDIC_UNDEFINED_LENGTH);
  EXPECT_EQ(ds.GetFileLengthElement(ds.GetChildElement(undefined, 1)), VTDIC_UNDEFINED_LENGTH);
  EXPECT_EQ(ds.GetFileLengthElement(defined), 20u);
  _DICOMELEMENT *item = ds.GetChildElement(defined, 1);
  EXPECT_EQ(ds.GetFileLengthElement(item), 12u);
  EXPECT_EQ(ds.GetFileLengthElement(ds.GetChildElement(item, 1)), 4u);
  // The tree itself holds containers with undefined length.
  EXPECT_EQ(defined->length, VTDIC_UNDEFINED_LENGTH);

  // Elements made afterwards, in place of one that had a length, have none from a file.
  ds.DeleteElement(defined);
  _DICOMELEMENT *made = ds.InsertElement(nullptr, 0, 0x00400275u, 0, 1, 0);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(ds.GetFileLengthElement(made), VTDIC_UNDEFINED_LENGTH);
  EXPECT_EQ(ds.GetFileLengthElement(nullptr), 0u);
}

} // namespace
