// Loading damaged and unusual input: every case ends with a result code or a repaired tree,
// and nothing that follows a tolerated fault is lost.
#include <gtest/gtest.h>

#include <functional>

#include <vtdic/dataset.h>
#include <vtdic/vr.h>

#include "load_bytes.h"
#include "stream_builder.h"
#include "tree_dump.h"

namespace {

using rw::FlagsOf;
using rw::RootValue;
using rw::ValueOf;

using rw::Stream;

constexpr uint32_t kPatientName = 0x00100010u;
constexpr uint32_t kPatientId = 0x00100020u;
constexpr uint32_t kSequence = 0x00081115u;
constexpr uint32_t kPixelData = 0x7FE00010u;

// Collects the tags of one level in tree order, without descending: the children of the parent, or
// the root level for a null parent. Comparing the whole list catches an element that landed on the
// wrong level as well as one that is missing.
std::vector<uint32_t> Tags(VDicomDS &ds, _DICOMELEMENT *parent) {
  std::vector<uint32_t> tags;
  // A last argument of 1 lets GetChildElement return volatile elements too, such as pixel data
  // fragments, which 0 leaves out.
  _DICOMELEMENT *e = parent ? ds.GetChildElement(parent, 1) : ds.GetFirstElement(nullptr, 1, 1);
  for (; e; e = ds.GetNextElement(e, 1, 1))
    tags.push_back(e->tag);
  return tags;
}

// One input with the flags it is loaded with, the exact result code expected and an optional look
// at the tree. The name becomes the test's name, so it must be unique and hold only letters and
// digits.
struct DamageCase {
  const char *name;
  std::string bytes;
  uint16_t flags;
  uint16_t result;
  // Refused inputs give nullptr here, which makes an empty function; calling that would throw, so
  // the test body asks first.
  std::function<void(VDicomDS &)> check;
};

// GoogleTest finds this by overload and prints the name in its messages, where it would otherwise
// dump the raw bytes of the struct.
void PrintTo(const DamageCase &c, std::ostream *out) { *out << c.name; }

class LoadDamage : public testing::TestWithParam<DamageCase> {};

TEST_P(LoadDamage, GivesAResultOrARepairedTree) {
  const DamageCase &c = GetParam();
  VDicomDS ds;
  // ASSERT rather than EXPECT: on an unexpected result the test ends here, so no check walks a
  // tree that was not loaded as the case assumes.
  ASSERT_EQ(ds.LoadDSMemory(reinterpret_cast<const uint8_t *>(c.bytes.data()),
                            static_cast<uint32_t>(c.bytes.size()), c.flags),
            c.result);
  if (c.check)
    c.check(ds);
}

Stream Ex() { return Stream(rw::kExplicitLittle); }
Stream Im() { return Stream(rw::kImplicitLittle); }

// Elements that any candidate encoding of a test reads the same way are not wanted: a name
// and an ID in explicit VR little endian.
Stream NameAndId(Stream s) {
  // The stream comes in by value, so a caller that passes its own stream keeps it unchanged and
  // must use the returned one. Both values have even lengths and need no repair.
  s.Element(kPatientName, "PN", "DOE^J ").Element(kPatientId, "LO", "ID42");
  return s;
}

// Each round opens a sequence and an item, so the tree gets two levels per round. With a depth of
// 60 the levels run from 0 to 119, the level expected of the last element; a depth of 100 makes
// 200 levels and must be refused.
std::string Nested(uint32_t depth) {
  Stream s;
  for (uint32_t i = 0; i < depth; ++i)
    s.Sequence(kSequence).Item();
  for (uint32_t i = 0; i < depth; ++i)
    s.ItemEnd().SequenceEnd();
  return s.Bytes();
}

// A raw explicit data set large enough that reading its first element as implicit VR stays
// inside the input and would go on with garbage.
std::string LargeExplicit() {
  Stream s;
  // Read as implicit VR, the bytes "CS" and the length 10 form the 32-bit length 0x000A5343, or
  // 676675. The 800000 spaces below are there to hold that many bytes, so the length alone does
  // not give the wrong reading away.
  s.Element(0x00080005u, "CS", "ISO_IR 100").Element(0x00080060u, "CS", "OT");
  s.Header(0x00091010u, "OB", 800000).Raw(std::string(800000, '\x20'));
  return NameAndId(s).Bytes();
}

// Enough elements before the pixel data for a damaged image to be kept.
Stream ManyElements(Stream s) {
  // Ten private elements, (0009,1001) to (0009,100A), and the name and ID make twelve before
  // whatever the caller appends.
  for (uint32_t i = 0; i < 10; ++i)
    s.Element(0x00091001u + i, "LO", "VALUE ");
  return NameAndId(s);
}

// Values of three bytes under consecutive tags, so none is a duplicate. With a count of 60 the
// last is 0x00091000 + 59, the 0x0009103B the case reads back.
std::string OddElements(uint32_t count) {
  Stream s;
  for (uint32_t i = 0; i < count; ++i)
    s.Element(0x00091000u + i, "LO", "ODD");
  return s.Bytes();
}

// The lambdas called on the spot build their bytes once, while the array is initialized; the check
// lambdas run later, each on the data set its test has loaded.
const DamageCase kCases[] = {
    {"StrayDelimitersAtTheRootAreSkipped",
     [] {
       Stream s;
       // Neither delimiter has anything open to close, so both have to be passed over for the name
       // and ID after them to be read.
       s.Element(0x00080060u, "CS", "OT").SequenceEnd().ItemEnd();
       return NameAndId(s).Bytes();
     }(),
     VTDIC_DS_RAW, VTDIC_OK,
     [](VDicomDS &ds) {
       EXPECT_EQ(RootValue(ds, kPatientName), "DOE^J ");
       EXPECT_EQ(RootValue(ds, kPatientId), "ID42");
       EXPECT_FALSE(ds.IsIncompleteDS());
     }},
    {"RefusedDuplicateSequenceKeepsItsContentOutOfTheRoot",
     [] {
       Stream s;
       s.Sequence(kSequence).Item().Element(0x00081150u, "UI", std::string("1.2\0", 4)).ItemEnd().SequenceEnd();
       // The second sequence has the tag of the first and is dropped. Its item holds a different
       // tag from the first one's, so that any leftover of it can be told apart.
       s.Sequence(kSequence).Item().Element(0x0020000Du, "UI", std::string("9.9\0", 4)).ItemEnd().SequenceEnd();
       return NameAndId(s).Bytes();
     }(),
     VTDIC_DS_RAW, VTDIC_OK,
     [](VDicomDS &ds) {
       EXPECT_EQ(Tags(ds, nullptr), (std::vector<uint32_t>{kSequence, kPatientName, kPatientId}));
       _DICOMELEMENT *sequence = ds.FindFirstElement(nullptr, kSequence, 1);
       ASSERT_EQ(Tags(ds, sequence).size(), 1u);
       // A last argument of 0 searches below the root level too, so this finds the dropped UID
       // wherever it might have been attached.
       EXPECT_EQ(ds.FindFirstElement(nullptr, 0x0020000Du, 0), nullptr);
     }},
    // Inside an item of defined length only its budget ends it.
    {"StrayDelimiterInsideADefinedLengthItemIsSkipped",
     [] {
       Stream s;
       // The lengths count the stray delimiter: two elements of 12 bytes and a delimiter of 8 make
       // the item's 32, and its own 8-byte header makes the sequence's 40. Changing a value here
       // means changing both numbers.
       s.Sequence(kSequence, 40).Item(32).Element(0x00081150u, "UI", std::string("1.2\0", 4));
       s.ItemEnd().Element(0x00081155u, "UI", std::string("3.4\0", 4));
       return NameAndId(s).Bytes();
     }(),
     VTDIC_DS_RAW, VTDIC_OK,
     [](VDicomDS &ds) {
       _DICOMELEMENT *item = ds.GetChildElement(ds.FindFirstElement(nullptr, kSequence, 1), 1);
       ASSERT_NE(item, nullptr);
       EXPECT_EQ(Tags(ds, item), (std::vector<uint32_t>{0x00081150u, 0x00081155u}));
       EXPECT_EQ(RootValue(ds, kPatientId), "ID42");
     }},
    {"ElementCrossingTheEndOfItsItemIsNoDicom",
     [] {
       Stream s;
       // The 8-byte element header fits into the item's 10 bytes, but only 2 bytes are left for
       // the value.
       s.Sequence(kSequence).Item(10).Element(0x00081150u, "UI", "1.2.3.4\0").SequenceEnd();
       return NameAndId(s).Bytes();
     }(),
     VTDIC_DS_RAW, VTDIC_ERR_NOT_DICOM, nullptr},
    {"HeaderCrossingTheEndOfItsItemIsNoDicom",
     [] {
       Stream s;
       // Six bytes cannot hold even the 8-byte element header, so the end of the item has to be
       // checked before the header is read, not only before the value.
       s.Sequence(kSequence).Item(6).Element(0x00081150u, "UI", std::string("1.2\0", 4)).SequenceEnd();
       return NameAndId(s).Bytes();
     }(),
     VTDIC_DS_RAW, VTDIC_ERR_NOT_DICOM, nullptr},
    {"TruncatedValueKeepsWhatIsThere",
     [] {
       Stream s = NameAndId(Ex());
       // The header promises 1000 bytes and 100 follow. The value must shrink to those 100, with
       // the load marked as incomplete.
       s.Header(kPixelData, "OW", 1000).Raw(std::string(100, '\x07'));
       return s.Bytes();
     }(),
     VTDIC_DS_RAW, VTDIC_OK,
     [](VDicomDS &ds) {
       EXPECT_TRUE(ds.IsIncompleteDS());
       EXPECT_EQ(RootValue(ds, kPixelData), std::string(100, '\x07'));
     }},
    {"InputEndingInsideAHeaderKeepsTheElementsBefore", NameAndId(Ex()).Bytes() + "\x08\x00\x10",
     VTDIC_DS_RAW, VTDIC_OK,
     [](VDicomDS &ds) {
       EXPECT_TRUE(ds.IsIncompleteDS());
       EXPECT_EQ(RootValue(ds, kPatientId), "ID42");
     }},
    {"InputEndingInsideASequenceKeepsItsItems",
     [] {
       Stream s = NameAndId(Ex());
       // The input stops exactly after a complete element. What makes it incomplete is that the
       // item and the sequence are still open.
       s.Sequence(0x00400275u).Item().Element(0x00400007u, "LO", "STEP");
       return s.Bytes();
     }(),
     VTDIC_DS_RAW, VTDIC_OK,
     [](VDicomDS &ds) {
       EXPECT_TRUE(ds.IsIncompleteDS());
       EXPECT_EQ(ValueOf(ds, ds.FindFirstElement(nullptr, 0x00400007u, 0)), "STEP");
     }},
    // Damage after the pixel data of a full data set leaves a usable image: kept, and marked.
    {"DamageAfterThePixelDataKeepsTheImage",
     [] {
       Stream s = ManyElements(Ex());
       // After the empty first item, an ordinary element stands where another item or the sequence
       // delimiter is due.
       s.Header(kPixelData, "OB", rw::kUndefined).Item(0).Element(0x00080060u, "CS", "OT");
       return s.Bytes();
     }(),
     VTDIC_DS_RAW, VTDIC_OK,
     [](VDicomDS &ds) {
       EXPECT_TRUE(ds.IsIncompleteDS());
       EXPECT_EQ(RootValue(ds, kPatientId), "ID42");
       EXPECT_NE(ds.FindFirstElement(nullptr, kPixelData, 1), nullptr);
     }},
    {"FirstLengthPastTheEndIsNoDicom",
     [] {
       Stream s;
       // The length lies just below 0xFFFFFFFF, the mark of an undefined length, so it is a real
       // length with only six bytes behind it. A value cut short after good elements is kept; here
       // nothing was read before it, and the input is refused.
       s.Header(kPatientName, "UN", 0xFFFFFFF0u).Raw("DOE^J ");
       return s.Bytes();
     }(),
     VTDIC_DS_RAW, VTDIC_ERR_NOT_DICOM, nullptr},
    // Read as implicit VR, "CS" and a 2-byte length make a length past the end.
    {"ExplicitInputForcedImplicitIsNoDicom", NameAndId(Ex()).Bytes(), 0x0016,
     VTDIC_ERR_NOT_DICOM, nullptr},
    {"LargeExplicitInputIsNotReadAsImplicit", LargeExplicit(), 0, VTDIC_OK,
     [](VDicomDS &ds) {
       // Loaded with flags 0, so the encoding had to be found from the bytes. The same encoding
       // behind a preamble and meta group gives 0x0025 in the cases below.
       EXPECT_EQ(FlagsOf(ds), 0x0026);
       EXPECT_EQ(RootValue(ds, kPatientId), "ID42");
     }},
    {"DeepNestingIsRefused", Nested(100), VTDIC_DS_RAW, VTDIC_ERR_NOT_DICOM, nullptr},
    {"NestingWithinTheLimit", Nested(60), VTDIC_DS_RAW, VTDIC_OK,
     [](VDicomDS &ds) { EXPECT_EQ(ds.GetLevelElement(ds.GetLastElement(nullptr, 0, 1)), 119u); }},
    {"ItemAtTheRootIsNoDicom", Ex().Item(0).Bytes() + NameAndId(Ex()).Bytes(), VTDIC_DS_RAW,
     VTDIC_ERR_NOT_DICOM, nullptr},
    {"SequenceDelimiterEndsAnItemWithoutItsDelimiter",
     [] {
       Stream s;
       s.Sequence(kSequence).Item().Element(0x00081150u, "UI", std::string("1.2\0", 4)).SequenceEnd();
       return NameAndId(s).Bytes();
     }(),
     VTDIC_DS_RAW, VTDIC_OK,
     [](VDicomDS &ds) {
       // The sequence delimiter has to close the open item as well. If the item stayed open, the
       // name and ID would become its children and be missing from this list.
       EXPECT_EQ(Tags(ds, nullptr), (std::vector<uint32_t>{kSequence, kPatientName, kPatientId}));
       EXPECT_FALSE(ds.IsIncompleteDS());
     }},
    // One fill byte completes a value, whatever spaces it holds; a dropped duplicate with an
    // odd length is nothing to repair.
    {"OddLengthsAreCompleted",
     [] {
       Stream s;
       s.Element(0x00080060u, "CS", "ABCDE").Element(0x00080060u, "CS", "XYZ");
       s.Element(0x00080016u, "UI", "1.2.3").Element(0x00204000u, "LT", "  A\\B");
       s.Element(0x00280010u, "US", std::string("\x02\x01\x09", 3));
       s.Element(kPixelData, "OB", "12345");
       return s.Bytes();
     }(),
     VTDIC_DS_RAW, VTDIC_OK,
     [](VDicomDS &ds) {
       EXPECT_EQ(RootValue(ds, 0x00080060u), "ABCDE ");
       // The fill byte depends on the VR: a NUL for the UID and the OB value, a space for CS, LT
       // and LO.
       EXPECT_EQ(RootValue(ds, 0x00080016u), std::string("1.2.3\0", 6));
       EXPECT_EQ(RootValue(ds, 0x00204000u), "  A\\B ");
       // A number cannot be completed with a fill byte: three bytes of US hold one whole 2-byte
       // value, and the odd third byte is dropped.
       EXPECT_EQ(RootValue(ds, 0x00280010u), std::string("\x02\x01", 2));
       EXPECT_EQ(RootValue(ds, kPixelData), std::string("12345\0", 6));
     }},
    {"ManyOddLengthsAreAllAccepted", OddElements(60), VTDIC_DS_RAW, VTDIC_OK,
     [](VDicomDS &ds) {
       EXPECT_EQ(Tags(ds, nullptr).size(), 60u);
       EXPECT_EQ(RootValue(ds, 0x0009103Bu), "ODD ");
     }},
    // Unknown content of undefined length holds implicit VR little endian items.
    {"UnknownOfUndefinedLengthIsAnImplicitSequence",
     [] {
       Stream s;
       // Only this header is in explicit VR; the items appended to it carry no VRs.
       s.Header(0x00091010u, "UN", rw::kUndefined)
           .Append(Im().Item().Element(0x00081150u, "UI", std::string("1.2\0", 4)).ItemEnd().SequenceEnd());
       return NameAndId(s).Bytes();
     }(),
     VTDIC_DS_RAW, VTDIC_OK,
     [](VDicomDS &ds) {
       _DICOMELEMENT *sequence = ds.FindFirstElement(nullptr, 0x00091010u, 1);
       ASSERT_NE(sequence, nullptr);
       EXPECT_EQ(sequence->vr, VTDIC_VR_CODE('S', 'Q'));
       EXPECT_EQ(ValueOf(ds, ds.FindFirstElement(nullptr, 0x00081150u, 0)), std::string("1.2\0", 4));
       // Reading has to return to explicit VR after the sequence's delimiter, or the name and ID
       // that follow would be misread.
       EXPECT_EQ(RootValue(ds, kPatientId), "ID42");
     }},
    {"PrivateObOfUndefinedLengthRunsToTheDelimiter",
     [] {
       Stream s;
       s.Header(0x00091010u, "OB", rw::kUndefined).Raw("OPAQUE").SequenceEnd();
       return NameAndId(s).Bytes();
     }(),
     VTDIC_DS_RAW, VTDIC_OK,
     [](VDicomDS &ds) {
       EXPECT_EQ(RootValue(ds, 0x00091010u), "OPAQUE");
       EXPECT_EQ(RootValue(ds, kPatientId), "ID42");
     }},
    // Items right after the header: fragments, not an opaque value (what the writer makes of
    // such an element reads back the same).
    {"PrivateObWithItemsHoldsFragments",
     [] {
       Stream s;
       s.Header(0x00091010u, "OB", rw::kUndefined).Item(4).Raw("ABCD").SequenceEnd();
       return NameAndId(s).Bytes();
     }(),
     VTDIC_DS_RAW, VTDIC_OK,
     [](VDicomDS &ds) {
       _DICOMELEMENT *element = ds.FindFirstElement(nullptr, 0x00091010u, 1);
       // The element stays a container of undefined length, and its first child is the fragment
       // that holds the bytes.
       ASSERT_EQ(element->length, VTDIC_UNDEFINED_LENGTH);
       EXPECT_EQ(ValueOf(ds, ds.GetChildElement(element, 1)), "ABCD");
     }},
    {"EncapsulatedPixelDataHoldsItsFragments",
     [] {
       Stream s = NameAndId(Ex());
       // The first item is the offset table, empty here, and the second is the only fragment. The
       // check expects both as children, in that order.
       s.Header(kPixelData, "OB", rw::kUndefined).Item(0).Item(4).Raw("JPEG").SequenceEnd();
       return s.Bytes();
     }(),
     VTDIC_DS_RAW, VTDIC_OK,
     [](VDicomDS &ds) {
       _DICOMELEMENT *pixels = ds.FindFirstElement(nullptr, kPixelData, 1);
       ASSERT_NE(pixels, nullptr);
       EXPECT_EQ(pixels->length, VTDIC_UNDEFINED_LENGTH);
       EXPECT_EQ(ds.GetChildElement(pixels, 0), nullptr); // fragments are volatile
       _DICOMELEMENT *table = ds.GetChildElement(pixels, 1);
       ASSERT_NE(table, nullptr);
       EXPECT_EQ(table->length, 0u);
       EXPECT_EQ(ValueOf(ds, ds.GetNextElement(table, 1, 1)), "JPEG");
     }},
    {"AnythingButItemsInPixelDataIsNoDicom",
     [] {
       Stream s = NameAndId(Ex());
       // Here just two elements precede the pixel data and no item opens it. The load is refused,
       // unlike DamageAfterThePixelDataKeepsTheImage with its twelve elements.
       s.Header(kPixelData, "OB", rw::kUndefined).Element(0x00080060u, "CS", "OT");
       return s.Bytes();
     }(),
     VTDIC_DS_RAW, VTDIC_ERR_NOT_DICOM, nullptr},
    {"ImplicitUndefinedLengthIsASequence",
     [] {
       Stream s(rw::kImplicitLittle);
       s.Header(0x00091010u, nullptr, rw::kUndefined).Item().Element(0x00081150u, "UI", std::string("1.2\0", 4)).ItemEnd().SequenceEnd();
       return NameAndId(s).Bytes();
     }(),
     0x0016, VTDIC_OK,
     [](VDicomDS &ds) {
       EXPECT_EQ(ds.FindFirstElement(nullptr, 0x00091010u, 1)->vr, VTDIC_VR_CODE('S', 'Q'));
       EXPECT_EQ(RootValue(ds, kPatientId), "ID42");
     }},
    {"ImplicitPrivateCreatorIsLo", Im().Element(0x00090010u, nullptr, "ACME").Bytes(), 0x0016,
     VTDIC_OK,
     [](VDicomDS &ds) { EXPECT_EQ(ds.FindFirstElement(nullptr, 0x00090010u, 1)->vr, VTDIC_VR_CODE('L', 'O')); }},
    {"UtWithAShortLength",
     [] {
       Stream s;
       // In explicit VR, UT normally has two reserved bytes and a 32-bit length. This header has a
       // 16-bit length of 4 straight after the VR, so the normal reading would skip that length
       // and take "TEXT" itself as a huge one.
       s.Raw(std::string("\x08\x00\x10\x40UT\x04\x00TEXT", 12));
       return NameAndId(s).Bytes();
     }(),
     VTDIC_DS_RAW, VTDIC_OK,
     [](VDicomDS &ds) { EXPECT_EQ(RootValue(ds, 0x00084010u), "TEXT"); }},
    {"DirectoryLinkOfLengthZeroReadsNothing",
     [] {
       Stream s;
       // The empty link is followed by one with a value, so a reader that took four bytes for the
       // empty one would run into the next header. The offsets expected are 0 and 0x40.
       s.Element(0x00041200u, "UL", "").Element(0x00041202u, "UL", std::string("\x40\0\0\0", 4));
       return s.Bytes();
     }(),
     VTDIC_DS_RAW, VTDIC_OK,
     [](VDicomDS &ds) {
       EXPECT_EQ(ds.FindFirstElement(nullptr, 0x00041200u, 1)->recordOffset, 0u);
       EXPECT_EQ(ds.FindFirstElement(nullptr, 0x00041202u, 1)->recordOffset, 0x40u);
     }},
    // A meta element of a VR newer than the first tables still says it is explicit VR.
    {"MetaElementOfANewerVr",
     [] {
       Stream s;
       s.Preamble().MetaElement(0x00020010u, "UI", "1.2.840.10008.1.2.1\0");
       // UR uses the long header form, two reserved bytes and a 32-bit length. In the short form
       // the reserved zeros would be read as a length of 0 and the rest taken for further
       // elements.
       s.MetaElement(0x00020026u, "UR", "http://example.org/a");
       return s.Bytes() + NameAndId(Ex()).Bytes();
     }(),
     0, VTDIC_OK,
     [](VDicomDS &ds) {
       EXPECT_EQ(FlagsOf(ds), 0x0025);
       EXPECT_EQ(RootValue(ds, 0x00020026u), "http://example.org/a");
       EXPECT_EQ(RootValue(ds, kPatientId), "ID42");
       EXPECT_FALSE(ds.IsIncompleteDS());
     }},
    // UIDs have at most 64 characters: a longer value names no transfer syntax, however it
    // begins.
    {"OverlongTransferSyntaxNamesNone",
     rw::DicomFile("1.2.840.10008.1.2.2" + std::string(300, ' '), NameAndId(Ex())), 0, VTDIC_OK,
     [](VDicomDS &ds) {
       // The value is 319 characters long and begins with the UID of explicit VR big endian, while
       // the data set is little endian. Matching only the beginning would choose the wrong byte
       // order.
       EXPECT_EQ(FlagsOf(ds), 0x0025);
       // Both variables start with values that differ from the expected ones, so the comparisons
       // below fail if GetTS leaves either untouched.
       uint16_t encoding = 0;
       int32_t compression = -1;
       EXPECT_EQ(ds.GetTS(&encoding, &compression), 1u);
       EXPECT_EQ(encoding, 0x14);
       EXPECT_EQ(compression, 0);
     }},
    {"MetaGroupInImplicitVr",
     [] {
       Stream s;
       // Only the meta element is written in implicit VR. The data set after it is explicit, and
       // the flags must describe the data set.
       s.Preamble().MetaElement(0x00020010u, "UI", "1.2.840.10008.1.2.1\0", false);
       return s.Bytes() + NameAndId(Ex()).Bytes();
     }(),
     0, VTDIC_OK, [](VDicomDS &ds) { EXPECT_EQ(FlagsOf(ds), 0x0025); }},
    // Writers have named an explicit VR syntax over an implicit VR data set.
    {"ImplicitDataSetUnderAnExplicitTransferSyntax",
     rw::DicomFile("1.2.840.10008.1.2.4.50", NameAndId(Im())), 0, VTDIC_OK,
     [](VDicomDS &ds) {
       // The bytes win over the named syntax: 0x0015 is also what implicit VR data under an
       // unknown transfer syntax gives, against 0x0025 for explicit.
       EXPECT_EQ(FlagsOf(ds), 0x0015);
       EXPECT_EQ(RootValue(ds, kPatientName), "DOE^J ");
     }},
    {"LaterStandardTransferSyntaxIsExplicitLittle",
     rw::DicomFile("1.2.840.10008.1.2.4.201", NameAndId(Ex())), 0, VTDIC_OK,
     [](VDicomDS &ds) { EXPECT_EQ(FlagsOf(ds), 0x0025); }},
    {"ForeignTransferSyntaxOverExplicit", rw::DicomFile("1.2.3.4", NameAndId(Ex())), 0, VTDIC_OK,
     [](VDicomDS &ds) { EXPECT_EQ(FlagsOf(ds), 0x0025); }},
    {"ForeignTransferSyntaxOverImplicit", rw::DicomFile("1.2.3.4", NameAndId(Im())), 0, VTDIC_OK,
     [](VDicomDS &ds) { EXPECT_EQ(FlagsOf(ds), 0x0015); }},
};

// The generator names each test after its case instead of its index, so a case can be picked by
// name with a test filter.
INSTANTIATE_TEST_SUITE_P(Inputs, LoadDamage, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<DamageCase> &info) {
                           return std::string(info.param.name);
                         });

// Whatever bytes follow a good start, a load ends with a result; cut and flipped copies of a
// file with sequences and pixel data.
TEST(LoadDamage, CutAndFlippedInputsEndWithAResult) {
  Stream s;
  s.Element(0x00080060u, "CS", "OT");
  s.Sequence(kSequence).Item().Element(0x00081150u, "UI", std::string("1.2\0", 4)).ItemEnd().SequenceEnd();
  s.Sequence(0x00400275u, 24).Item(16).Element(0x00400007u, "LO", "STEP");
  // The name and ID go in before the pixel data to keep the tags in ascending order.
  s = NameAndId(s);
  s.Header(kPixelData, "OB", rw::kUndefined).Item(0).Item(4).Raw("JPEG").SequenceEnd();
  const std::string file = rw::DicomFile("1.2.840.10008.1.2.1", s);
  // Runs from 0 up to and including the full size, so the empty input and the uncut file are both
  // tried.
  for (size_t cut = 0; cut <= file.size(); ++cut) {
    VDicomDS ds;
    const uint16_t result =
        ds.LoadDSMemory(reinterpret_cast<const uint8_t *>(file.data()), static_cast<uint32_t>(cut), 0);
    // The argument error is allowed for the cut of length 0, an empty buffer. The flipped copies
    // below are never empty, so it is not accepted there.
    EXPECT_TRUE(result == VTDIC_OK || result == VTDIC_ERR_NOT_DICOM || result == VTDIC_ERR_ARGUMENT)
        << cut;
  }
  // Starts behind the 128-byte preamble and the four bytes "DICM", so every copy still begins like
  // a DICOM file and the changes fall on the meta group and the data set.
  for (size_t at = 132; at < file.size(); ++at)
    for (uint8_t value : {uint8_t{0x00}, uint8_t{0xFF}, uint8_t{0x80}}) {
      // A new copy for each value keeps the changes from adding up: at most one byte differs from
      // the original file.
      std::string flipped = file;
      flipped[at] = static_cast<char>(value);
      VDicomDS ds;
      const uint16_t result = ds.LoadDSMemory(reinterpret_cast<const uint8_t *>(flipped.data()),
                                              static_cast<uint32_t>(flipped.size()), 0);
      EXPECT_TRUE(result == VTDIC_OK || result == VTDIC_ERR_NOT_DICOM) << at;
      if (result == VTDIC_OK)
        rw::Dump(ds); // every value in the tree can be read
    }
}

} // namespace
