// Loading: the form of the input, the encodings tried, what the data set holds afterwards.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

#include <vtdic/dataset.h>

#include "dataset/tree/internals.h"
#include "load_bytes.h"
#include "stream_builder.h"
#include "temp_folder.h"
#include "tree_dump.h"

namespace {

using rw::FlagsOf;
using rw::Load;

using rw::Stream;

// Loads small DICOM streams and checks the result code, the data set flags and the elements held
// afterwards. SmallDataSet and the three kFile strings supply most inputs; the LoadForm table runs
// them through Load under different flags, and the tests after it take one property each, such as
// ordering, offsets or where values are kept. Without VTDIC_DS_VALUES_COPIED a value is read from
// the input when it is asked for, so the order in which a test declares its input and its data set
// matters.
constexpr uint32_t kPatientName = 0x00100010u;
constexpr uint32_t kPatientId = 0x00100020u;

// The values are 2, 8 and 4 bytes long: being even they need no padding, so tests can compare them
// exactly as written here.
Stream SmallDataSet(rw::Encoding encoding) {
  Stream s(encoding);
  s.Element(0x00080060u, "CS", "OT").Element(kPatientName, "PN", "DOE^JOHN").Element(kPatientId, "LO", "ID42");
  return s;
}

// The first element with the tag at any level.
std::string ValueOf(VDicomDS &ds, uint32_t tag) {
  return rw::ValueOf(ds, ds.FindFirstElement(nullptr, tag, 0));
}

struct FormCase {
  const char *name;
  std::string bytes;
  // 0 leaves both the form and the encoding to be found from the input.
  uint16_t loadFlags;
  uint16_t result;
  // For a load that fails the table expects VTDIC_DS_DEFAULT here.
  uint16_t flags; // data set flags after the load
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FormCase. Without it a failure message would show the raw bytes of the struct.
void PrintTo(const FormCase &c, std::ostream *out) { *out << c.name; }

class LoadForm : public testing::TestWithParam<FormCase> {};

TEST_P(LoadForm, EndsWithTheEncodingThatReadsIt) {
  const FormCase &c = GetParam();
  VDicomDS ds;
  ASSERT_EQ(Load(ds, c.bytes, c.loadFlags), c.result);
  EXPECT_EQ(FlagsOf(ds), c.flags);
  // A failed load must leave an empty root level, not the elements read before the error.
  if (c.result == VTDIC_OK)
    EXPECT_EQ(ValueOf(ds, kPatientName), "DOE^JOHN");
  else
    EXPECT_EQ(ds.GetFirstElement(nullptr, 1, 1), nullptr);
}

// The UID must agree with the stream's encoding because the loader follows it: ...1.2.1 is
// explicit VR little endian, ...1.2 implicit VR little endian, ...1.2.2 explicit VR big endian.
// Several tests share these strings, so a test that alters bytes works on a copy.
const std::string kFileExplicit =
    rw::DicomFile("1.2.840.10008.1.2.1", SmallDataSet(rw::kExplicitLittle));
const std::string kFileImplicit =
    rw::DicomFile("1.2.840.10008.1.2", SmallDataSet(rw::kImplicitLittle));
const std::string kFileBig = rw::DicomFile("1.2.840.10008.1.2.2", SmallDataSet(rw::kExplicitBig));

// The expected flags are sums of one bit from each pair: 0x01 file or 0x02 raw, 0x04 little or
// 0x08 big endian, 0x10 implicit or 0x20 explicit VR. RawBig is thus 0x02 + 0x08 + 0x20 = 0x002A.
// "DICM" at the very start, with no preamble, counts as raw. FileDemandedOfRaw adds 200 bytes so
// that the input reaches past the place of the prefix, at 128 to 131; an input too short for that
// gives VTDIC_ERR_READ instead, as FileDemandedOfShortInput shows.
INSTANTIATE_TEST_SUITE_P(
    Inputs, LoadForm,
    testing::Values(
        FormCase{"FileExplicitLittle", kFileExplicit, 0, VTDIC_OK, 0x0025},
        FormCase{"FileImplicit", kFileImplicit, 0, VTDIC_OK, 0x0015},
        FormCase{"FileBig", kFileBig, 0, VTDIC_OK, 0x0029},
        FormCase{"FileDemanded", kFileExplicit, VTDIC_DS_PART10, VTDIC_OK, 0x0025},
        FormCase{"RawImplicit", SmallDataSet(rw::kImplicitLittle).Bytes(), VTDIC_DS_RAW, VTDIC_OK,
                 0x0016},
        FormCase{"RawExplicitWithoutFlags", SmallDataSet(rw::kExplicitLittle).Bytes(), 0, VTDIC_OK,
                 0x0026},
        FormCase{"RawBig", SmallDataSet(rw::kExplicitBig).Bytes(), VTDIC_DS_BIG_ENDIAN, VTDIC_OK,
                 0x002A},
        FormCase{"PrefixWithoutPreamble", "DICM" + SmallDataSet(rw::kExplicitLittle).Bytes(), 0,
                 VTDIC_OK, 0x0026},
        // Both bits of a pair say nothing about it: every encoding of the pair is tried.
        FormCase{"BothByteOrders", kFileExplicit, VTDIC_DS_LITTLE_ENDIAN | VTDIC_DS_BIG_ENDIAN,
                 VTDIC_OK, 0x0025},
        FormCase{"BothVrEncodings", SmallDataSet(rw::kExplicitBig).Bytes(),
                 VTDIC_DS_IMPLICIT_VR | VTDIC_DS_EXPLICIT_VR, VTDIC_OK, 0x002A},
        // The transfer syntax rules out the encodings that the flags leave.
        FormCase{"FlagsAgainstTransferSyntax", kFileExplicit, VTDIC_DS_IMPLICIT_VR,
                 VTDIC_ERR_NOT_DICOM, VTDIC_DS_DEFAULT},
        FormCase{"FileDemandedOfRaw",
                 SmallDataSet(rw::kExplicitLittle).Element(0x00200010u, "SH", std::string(200, 'x')).Bytes(),
                 VTDIC_DS_PART10, VTDIC_ERR_NOT_DICOM, VTDIC_DS_DEFAULT},
        FormCase{"FileDemandedOfShortInput", "DICM", VTDIC_DS_PART10, VTDIC_ERR_READ,
                 VTDIC_DS_DEFAULT},
        FormCase{"NotDicom", std::string(300, 'x'), 0, VTDIC_ERR_NOT_DICOM, VTDIC_DS_DEFAULT}),
    [](const testing::TestParamInfo<FormCase> &info) { return std::string(info.param.name); });

TEST(Load, PreambleOfADicomFileIsKept) {
  std::string bytes = kFileExplicit;
  // Fills the preamble with a byte that cannot be mistaken for a zeroed default.
  std::memset(bytes.data(), 'P', kPreambleSize);
  VDicomDS ds;
  ASSERT_EQ(Load(ds, bytes, 0), VTDIC_OK);
  char preamble[kPreambleSize];
  ds.GetPreamble(preamble, sizeof preamble);
  EXPECT_EQ(std::string(preamble, sizeof preamble), std::string(kPreambleSize, 'P'));
}

TEST(Load, BigEndianValuesStayInTheirOrderAndReadNative) {
  Stream s(rw::kExplicitBig);
  // The two bytes differ, so a missing or doubled swap shows: 0x0102 would read as 0x0201.
  s.U16Element(0x00280010u, 0x0102);
  VDicomDS ds;
  ASSERT_EQ(Load(ds, s.Bytes(), VTDIC_DS_BIG_ENDIAN), VTDIC_OK);
  _DICOMELEMENT *rows = ds.FindFirstElement(nullptr, 0x00280010u, 1);
  ASSERT_NE(rows, nullptr);
  uint16_t value = 0;
  ASSERT_TRUE(ds.GetBinaryValue(rows, &value, sizeof value));
  EXPECT_EQ(value, 0x0102);
}

// Elements come out in tag order whatever the input's order; the first of two equal tags on
// one level stays; group lengths and trailing padding are not kept.
TEST(Load, LevelsAreOrderedAndUnique) {
  Stream s(rw::kExplicitLittle);
  // The length 4 is passed because the literal contains null bytes, at which the string would
  // otherwise end. "FIRST " and "SECOND" further down are both six bytes, so neither is padded and
  // only their order in the input decides which stays.
  s.Element(0x00080000u, "UL", std::string("\x10\0\0\0", 4))
      .Element(kPatientId, "LO", "ID42")
      .Element(kPatientName, "PN", "FIRST ")
      .Element(kPatientName, "PN", "SECOND")
      .Element(0x00080060u, "CS", "OT")
      .Element(0xFFFCFFFCu, "OB", std::string(4, '\0'));
  VDicomDS ds;
  ASSERT_EQ(Load(ds, s.Bytes(), VTDIC_DS_RAW), VTDIC_OK);
  std::vector<uint32_t> tags;
  for (_DICOMELEMENT *e = ds.GetFirstElement(nullptr, 1, 1); e; e = ds.GetNextElement(e, 1, 1))
    tags.push_back(e->tag);
  EXPECT_EQ(tags, (std::vector<uint32_t>{0x00080060u, kPatientName, kPatientId}));
  EXPECT_EQ(ValueOf(ds, kPatientName), "FIRST ");
}

TEST(Load, ElementOffsetsAreHeaderPositions) {
  VDicomDS ds;
  ASSERT_EQ(Load(ds, kFileExplicit, VTDIC_DS_ELEMENT_OFFSETS), VTDIC_OK);
  EXPECT_TRUE(FlagsOf(ds) & VTDIC_DS_ELEMENT_OFFSETS);
  // (0002,0000) at 132 is not kept; (0002,0010) follows its 12 bytes.
  EXPECT_EQ(ds.GetElementOffset(ds.FindFirstElement(nullptr, 0x00020010u, 1)), 144u);
  // The count 6 makes find search past the null bytes of the pattern: tag (0010,0010) in little
  // endian, then its VR. Its position is where the element's header starts.
  const size_t name = kFileExplicit.find("\x10\x00\x10\x00PN", 0, 6);
  EXPECT_EQ(ds.GetElementOffset(ds.FindFirstElement(nullptr, kPatientName, 1)), name);

  // Without the flag the offset reads 0, which cannot be a real position here, as the preamble
  // comes first.
  VDicomDS plain;
  ASSERT_EQ(Load(plain, kFileExplicit, 0), VTDIC_OK);
  EXPECT_EQ(plain.GetElementOffset(plain.FindFirstElement(nullptr, kPatientName, 1)), 0u);
}

TEST(Load, ValuesStayInTheInputUnlessCopied) {
  TempFolder folder;
  const std::string path = folder.File("in.dcm");
  // The temporary stream is closed at the end of this statement, so the bytes are on disk before
  // LoadDS opens the file.
  std::ofstream(path, std::ios::binary) << kFileExplicit;

  VDicomDS lazy;
  ASSERT_EQ(lazy.LoadDS(path.c_str(), 0), VTDIC_OK);
  _DICOMELEMENT *name = lazy.FindFirstElement(nullptr, kPatientName, 1);
  // The value's first segment points at the input file itself, so that file has to remain open
  // while the data set is in use.
  EXPECT_EQ(name->segmentFiles[0], VDicomDSInternals::InputFile(lazy));
  EXPECT_NE(VDicomDSInternals::InputFile(lazy)->GetHandle(), kFileNoHandle);

  VDicomDS copied;
  ASSERT_EQ(copied.LoadDS(path.c_str(), VTDIC_DS_VALUES_COPIED), VTDIC_OK);
  EXPECT_TRUE(FlagsOf(copied) & VTDIC_DS_VALUES_COPIED);
  // Once the values are in the scratch file the input is no longer needed and its handle is
  // closed.
  EXPECT_EQ(VDicomDSInternals::InputFile(copied)->GetHandle(), kFileNoHandle);
  EXPECT_EQ(copied.FindFirstElement(nullptr, kPatientName, 1)->segmentFiles[0],
            VDicomDSInternals::ScratchFile(copied));
  EXPECT_EQ(rw::Dump(copied), rw::Dump(lazy));
}

TEST(Load, FromCallersFileObjectLeavesItOpen) {
  // Declared before the data set and so destroyed after it; the data set goes on reading values
  // through this object.
  VDicomFile file;
  ASSERT_TRUE(file.Open(nullptr, kFileMemory | kFileRead | kFileWrite));
  ASSERT_TRUE(file.Write(kFileExplicit.data(), static_cast<uint32_t>(kFileExplicit.size())));
  VDicomDS ds;
  ASSERT_EQ(ds.LoadDS(&file, 0), VTDIC_OK);
  EXPECT_EQ(VDicomDSInternals::InputFile(ds), &file);
  EXPECT_EQ(ValueOf(ds, kPatientId), "ID42");
  // Saving into it would overwrite the values being saved.
  EXPECT_EQ(ds.SaveDS(&file, 0), VTDIC_ERR_ARGUMENT);
  // Reading again shows that the refused save left the caller's file as it was.
  EXPECT_EQ(ValueOf(ds, kPatientId), "ID42");
}

// Odd lengths are completed whichever way the data set is loaded: by name, from memory, or
// from a caller's file object (as the network loads its messages).
TEST(Load, OddLengthsAreCompletedFromEveryInput) {
  // "ACM" is three bytes long and must come back as "ACM ". Its tag also belongs before the
  // elements that precede it in the stream.
  const std::string bytes = rw::DicomFile(
      "1.2.840.10008.1.2.1", SmallDataSet(rw::kExplicitLittle).Element(0x00080070u, "LO", "ACM"));
  TempFolder folder;
  const std::string path = folder.File("odd.dcm");
  std::ofstream(path, std::ios::binary) << bytes;
  VDicomFile object;
  ASSERT_TRUE(object.Open(nullptr, kFileMemory | kFileRead | kFileWrite));
  ASSERT_TRUE(object.Write(bytes.data(), static_cast<uint32_t>(bytes.size())));

  // std::function gives the three lambdas one type. They capture by reference, so path, bytes and
  // object must outlive the loop.
  const std::function<uint16_t(VDicomDS &)> loads[] = {
      [&](VDicomDS &ds) { return ds.LoadDS(path.c_str(), 0); },
      [&](VDicomDS &ds) { return Load(ds, bytes, 0); },
      [&](VDicomDS &ds) { return ds.LoadDS(&object, 0); }};
  for (size_t i = 0; i < std::size(loads); ++i) {
    VDicomDS ds;
    ASSERT_EQ(loads[i](ds), VTDIC_OK) << i;
    EXPECT_EQ(ValueOf(ds, 0x00080070u), "ACM ") << i;
  }
}

TEST(Load, ArgumentsAndMissingFiles) {
  VDicomDS ds;
  EXPECT_EQ(ds.LoadDSMemory(nullptr, 10, 0), VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(ds.LoadDSMemory(reinterpret_cast<const uint8_t *>("x"), 0, 0), VTDIC_ERR_ARGUMENT);
  // The cast picks the overload: a bare nullptr would fit the file name as well as the file
  // object.
  EXPECT_EQ(ds.LoadDS(static_cast<VDicomFile *>(nullptr), 0), VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(ds.LoadDS("/nonexistent/file.dcm", 0), VTDIC_ERR_OPEN);
}

TEST(Load, KeepPixelDataFlagIsSetWhateverTheResult) {
  VDicomDS ds;
  // 200 bytes are enough to look for the prefix, so the load fails on content and not on length.
  EXPECT_EQ(Load(ds, std::string(200, 'x'), VTDIC_DS_KEEP_PIXEL_DATA), VTDIC_ERR_NOT_DICOM);
  EXPECT_TRUE(ds.GetKeepPixelDataIntactFlag());
}

} // namespace

// An explicit UN of undefined length holds implicit little endian items, also in a big endian
// input: its numbers must read as written and keep their value through saves in both orders.
TEST(Load, LittleEndianItemsOfAnUnknownSequenceInBigEndianInput) {
  // This stream carries its own item and sequence delimiters, so the whole content of the UN
  // element is little endian, up to and including its end.
  Stream item(rw::kImplicitLittle);
  item.Item().U16Element(0x00280010u, 0x0102).ItemEnd().SequenceEnd();
  Stream s(rw::kExplicitBig);
  // The element after the sequence is big endian again; it reads as 0x0304 only if the loader
  // returns to the outer byte order.
  s.Header(0x00111010u, "UN", rw::kUndefined).Append(item).U16Element(0x00280011u, 0x0304);

  VDicomDS ds;
  ASSERT_EQ(Load(ds, s.Bytes(), VTDIC_DS_RAW | VTDIC_DS_BIG_ENDIAN | VTDIC_DS_EXPLICIT_VR),
            VTDIC_OK);
  // The inner element is searched at any level, the outer one on the root level alone. One that is
  // missing leaves 0, which fails the comparison instead of passing a null pointer on.
  auto rowsAndColumns = [](VDicomDS &loaded) {
    uint16_t rows = 0, columns = 0;
    _DICOMELEMENT *inner = loaded.FindFirstElement(nullptr, 0x00280010u, 0);
    _DICOMELEMENT *outer = loaded.FindFirstElement(nullptr, 0x00280011u, 1);
    if (inner)
      loaded.GetBinaryValue(inner, &rows, sizeof rows);
    if (outer)
      loaded.GetBinaryValue(outer, &columns, sizeof columns);
    return std::pair<uint16_t, uint16_t>(rows, columns);
  };
  EXPECT_EQ(rowsAndColumns(ds), std::make_pair(uint16_t{0x0102}, uint16_t{0x0304}));

  // Both passes save the same data set, so the first save must leave its values readable for the
  // second.
  for (uint16_t order : {VTDIC_DS_BIG_ENDIAN, VTDIC_DS_LITTLE_ENDIAN}) {
    // Declared before back, which is loaded from this object's memory and must not outlive it.
    VDicomFile out;
    out.Open(nullptr, kFileMemory | kFileRead | kFileWrite);
    const uint16_t flags = VTDIC_DS_RAW | VTDIC_DS_EXPLICIT_VR | order;
    ASSERT_EQ(ds.SaveDS(&out, flags), VTDIC_OK);
    VDicomDS back;
    ASSERT_EQ(back.LoadDSMemory(out.GetMemory(), out.GetSize(), flags), VTDIC_OK);
    EXPECT_EQ(rowsAndColumns(back), std::make_pair(uint16_t{0x0102}, uint16_t{0x0304}))
        << "saved with flags " << flags;
  }
}
