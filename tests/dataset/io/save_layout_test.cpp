// Saving: the bytes written for each form, encoding and option.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <vtdic/dataset.h>
#include <vtdic/uid.h>
#include <vtdic/vr.h>

#include "dataset/tree/internals.h"
#include "load_bytes.h"
#include "stream_builder.h"
#include "temp_folder.h"
#include "tree_dump.h"

namespace {

using rw::Stream;

constexpr uint32_t kPatientName = 0x00100010u;
constexpr uint32_t kTransferSyntax = 0x00020010u;
constexpr uint32_t kSequence = 0x00081115u;

// Saves into a memory file object and returns the bytes (empty for a failed save).
std::string Saved(VDicomDS &ds, uint16_t flags, uint16_t *result = nullptr) {
  VDicomFile out;
  out.Open(nullptr, kFileMemory | kFileRead | kFileWrite);
  const uint16_t code = ds.SaveDS(&out, flags);
  if (result)
    *result = code;
  return std::string(reinterpret_cast<const char *>(out.GetMemory()), out.GetSize());
}

_DICOMELEMENT *Text(VDicomDS &ds, _DICOMELEMENT *parent, uint32_t tag, const std::string &text) {
  _DICOMELEMENT *element = ds.InsertElement(parent, parent != nullptr, tag, 0, 0, 0);
  if (element && !text.empty())
    ds.SetBinaryValue(element, text.data(), static_cast<uint32_t>(text.size()));
  return element;
}

std::string Preamble() { return std::string(128, '\0') + "DICM"; }

// Where a byte sequence begins in bytes (npos when nowhere).
size_t Find(const std::string &bytes, const Stream &pattern) { return bytes.find(pattern.Bytes()); }

std::string Uid(const char *text) {
  std::string value = text;
  if (value.size() % 2)
    value.push_back('\0');
  return value;
}

TEST(SaveLayout, FileExplicitLittleWritesACompleteMetaGroup) {
  VDicomDS ds;
  Text(ds, nullptr, kPatientName, "DOE^J ");
  const std::string bytes = Saved(ds, 0);
  Stream meta;
  meta.MetaElement(0x00020001u, "OB", std::string("\0\x01", 2))
      .MetaElement(kTransferSyntax, "UI", std::string("1.2.840.10008.1.2.1\0", 20))
      .MetaElement(0x00020012u, "UI", Uid(VTDIC_IMPLEMENTATION_CLASS_UID))
      .MetaElement(0x00020013u, "SH", std::string(VTDIC_IMPLEMENTATION_VERSION_NAME) + " ");
  Stream expected;
  expected.MetaElement(0x00020000u, "UL", std::string(1, static_cast<char>(meta.Size())) + std::string(3, '\0'))
      .Append(meta)
      .Element(kPatientName, "PN", "DOE^J ");
  EXPECT_EQ(bytes, Preamble() + expected.Bytes());
  // The tree keeps what it had: no meta group.
  EXPECT_EQ(ds.GetFirstElement(nullptr, 1, 1)->tag, kPatientName);
}

// The media storage UIDs follow the data set's SOP UIDs, the implementation is ours, not the
// previous writer's, and the source AE title stays; the tree keeps its own values.
TEST(SaveLayout, MetaGroupNamesTheDataSetAndThisLibrary) {
  VDicomDS ds;
  Text(ds, nullptr, 0x00020002u, Uid("1.2.3"));
  Text(ds, nullptr, 0x00020003u, Uid("1.2.3.4"));
  Text(ds, nullptr, 0x00020012u, Uid("1.2.888.1"));
  Text(ds, nullptr, 0x00020013u, "OTHER ");
  Text(ds, nullptr, 0x00020016u, "STATION1");
  Text(ds, nullptr, 0x00080016u, Uid("1.2.840.10008.5.1.4.1.1.7"));
  Text(ds, nullptr, 0x00080018u, Uid("2.25.42"));
  const auto before = rw::Dump(ds);
  for (uint16_t flags : {uint16_t{0x0025}, uint16_t{0x0015}, uint16_t{0x0029}}) {
    const std::string bytes = Saved(ds, flags);
    VDicomDS back;
    ASSERT_EQ(back.LoadDSMemory(reinterpret_cast<const uint8_t *>(bytes.data()),
                                static_cast<uint32_t>(bytes.size()), 0),
              VTDIC_OK)
        << flags;
    const std::pair<uint32_t, std::string> wanted[] = {
        {0x00020001u, std::string("\0\x01", 2)},
        {0x00020002u, Uid("1.2.840.10008.5.1.4.1.1.7")},
        {0x00020003u, Uid("2.25.42")},
        {0x00020012u, Uid(VTDIC_IMPLEMENTATION_CLASS_UID)},
        {0x00020013u, std::string(VTDIC_IMPLEMENTATION_VERSION_NAME) + " "},
        {0x00020016u, "STATION1"},
    };
    for (const auto &[tag, value] : wanted)
      EXPECT_EQ(rw::ValueOf(back, back.FindFirstElement(nullptr, tag, 1)), value)
          << std::hex << tag << " " << flags;
  }
  EXPECT_EQ(rw::Dump(ds), before);
}

// A raw data set and a save without the meta group get none of it.
TEST(SaveLayout, RawAndMetaLessSavesAddNoFileMetaInformation) {
  VDicomDS ds;
  Text(ds, nullptr, 0x00080018u, Uid("2.25.42"));
  for (uint16_t flags : {uint16_t{0x0026}, uint16_t{0x0125}}) {
    const std::string bytes = Saved(ds, flags);
    EXPECT_EQ(bytes.find(VTDIC_IMPLEMENTATION_CLASS_UID), std::string::npos) << flags;
    EXPECT_EQ(bytes.find(std::string("\x02\0\x01\0", 4)), std::string::npos) << flags;
  }
}

TEST(SaveLayout, RawImplicitKeepsTheMetaGroupExplicitAndRestoresTheTransferSyntax) {
  VDicomDS ds;
  Text(ds, nullptr, kTransferSyntax, "1.2.840.10008.1.2.1");
  Text(ds, nullptr, kPatientName, "DOE^J ");
  const auto before = rw::Dump(ds);
  const std::string bytes = Saved(ds, 0x0016);
  Stream expected(rw::kImplicitLittle);
  expected.MetaElement(kTransferSyntax, "UI", std::string("1.2.840.10008.1.2\0", 18))
      .Element(kPatientName, "PN", "DOE^J ");
  EXPECT_EQ(bytes, expected.Bytes());
  EXPECT_EQ(rw::Dump(ds), before);
}

TEST(SaveLayout, ContradictoryFlagsWriteNothing) {
  VDicomDS ds;
  Text(ds, nullptr, kPatientName, "DOE^J ");
  for (uint16_t flags : {uint16_t{0x0018}, uint16_t{0x0003}, uint16_t{0x000C}, uint16_t{0x0030},
                         uint16_t{VTDIC_DS_DEFLATED | VTDIC_DS_IMPLICIT_VR}}) {
    uint16_t result;
    EXPECT_EQ(Saved(ds, flags, &result), "") << flags;
    EXPECT_EQ(result, VTDIC_ERR_ARGUMENT) << flags;
  }
  EXPECT_EQ(ds.SaveDS(static_cast<VDicomFile *>(nullptr), 0), VTDIC_ERR_ARGUMENT);
}

TEST(SaveLayout, EncapsulatedDataSetStaysExplicitLittleWithItsTransferSyntax) {
  VDicomDS ds;
  Text(ds, nullptr, kTransferSyntax, "1.2.840.10008.1.2.4.50");
  Text(ds, nullptr, kPatientName, "DOE^J ");
  const std::string bytes = Saved(ds, 0x0016);
  Stream expected;
  expected.MetaElement(kTransferSyntax, "UI", std::string("1.2.840.10008.1.2.4.50", 22))
      .Element(kPatientName, "PN", "DOE^J ");
  EXPECT_EQ(bytes, expected.Bytes());
}

// A sequence with two empty items and an empty sequence: defined lengths give 16 and 0 with no
// delimiters; undefined lengths give three delimiters for the first and one for the second.
TEST(SaveLayout, SequenceLengthsDefinedOrUndefined) {
  VDicomDS ds;
  _DICOMELEMENT *sequence = ds.InsertElement(nullptr, 0, kSequence, 0, 1, 0);
  ds.InsertElement(sequence, 1, 0xFFFEE000u, 0, 1, VTDIC_APPEND);
  ds.InsertElement(sequence, 1, 0xFFFEE000u, 0, 1, VTDIC_APPEND);
  ds.InsertElement(nullptr, 0, 0x00082112u, 0, 1, 0);

  Stream defined;
  defined.Sequence(kSequence, 16).Item(0).Item(0).Sequence(0x00082112u, 0);
  EXPECT_EQ(Saved(ds, 0x01A6), defined.Bytes());

  Stream undefined;
  undefined.Sequence(kSequence).Item().ItemEnd().Item().ItemEnd().SequenceEnd();
  undefined.Sequence(0x00082112u).SequenceEnd();
  EXPECT_EQ(Saved(ds, 0x0126), undefined.Bytes());
}

TEST(SaveLayout, GroupLengthsOnEveryLevelButNotForItems) {
  VDicomDS ds;
  Text(ds, nullptr, kTransferSyntax, "1.2.840.10008.1.2.1");
  Text(ds, nullptr, 0x00080060u, "OT");
  _DICOMELEMENT *sequence = ds.InsertElement(nullptr, 0, kSequence, 0, 1, 0);
  _DICOMELEMENT *item = ds.InsertElement(sequence, 1, 0xFFFEE000u, 0, 1, VTDIC_APPEND);
  Text(ds, item, 0x00081150u, "1.23");
  Text(ds, nullptr, kPatientName, "DOE^J ");

  Stream inner;
  inner.Element(0x00080000u, "UL", std::string("\x0c\0\0\0", 4)).Element(0x00081150u, "UI", "1.23");
  // (0008,0060) with 2 bytes of value, the sequence's header, the item's header, the item.
  const char group8 = static_cast<char>(10 + 12 + 8 + inner.Size());
  Stream expected;
  expected.Element(0x00080000u, "UL", std::string(1, group8) + std::string(3, '\0'))
      .Element(0x00080060u, "CS", "OT")
      .Sequence(kSequence, static_cast<uint32_t>(8 + inner.Size()))
      .Item(static_cast<uint32_t>(inner.Size()))
      .Append(inner)
      .Element(0x00100000u, "UL", std::string("\x0e\0\0\0", 4))
      .Element(kPatientName, "PN", "DOE^J ");
  EXPECT_EQ(Saved(ds, 0x01E6), expected.Bytes());
}

// Fragments always keep undefined length: the standard demands it and peers refuse otherwise.
TEST(SaveLayout, EncapsulatedPixelDataKeepsUndefinedLength) {
  VDicomDS ds;
  Text(ds, nullptr, kTransferSyntax, "1.2.840.10008.1.2.5");
  _DICOMELEMENT *pixels = ds.InsertElement(nullptr, 0, 0x7FE00010u, VTDIC_VR_CODE('O', 'B'), 1, 0);
  ds.InsertElement(pixels, 1, 0xFFFEE000u, VTDIC_VR_CODE('O', 'B'), 0, VTDIC_APPEND);
  _DICOMELEMENT *fragment = ds.InsertElement(pixels, 1, 0xFFFEE000u, VTDIC_VR_CODE('O', 'B'), 0,
                                             VTDIC_APPEND);
  ds.SetBinaryValue(fragment, "ABCD", 4);
  Stream expected;
  expected.Header(0x7FE00010u, "OB", rw::kUndefined).Item(0).Item(4).Raw("ABCD").SequenceEnd();
  const std::string bytes = Saved(ds, 0x01A6);
  EXPECT_NE(Find(bytes, expected), std::string::npos);
}

// Fragments are written as OB whatever VR the tree gives them (OW aside), and the delimiters
// inside a meta group element follow the stream's byte order like the items they close.
TEST(SaveLayout, ContainersKeepTheirLevelsReadable) {
  VDicomDS ds;
  _DICOMELEMENT *pixels = ds.InsertElement(nullptr, 0, 0x7FE00010u, VTDIC_VR_CODE('M', 'B'), 1, 0);
  ds.InsertElement(pixels, 1, 0xFFFEE000u, VTDIC_VR_CODE('O', 'B'), 0, VTDIC_APPEND);
  Stream expected;
  expected.Header(0x7FE00010u, "OB", rw::kUndefined).Item(0).SequenceEnd();
  EXPECT_EQ(Saved(ds, 0x0126), expected.Bytes());

  VDicomDS meta;
  _DICOMELEMENT *outer = meta.InsertElement(nullptr, 0, 0x00081115u, 0, 1, 0);
  _DICOMELEMENT *item = meta.InsertElement(outer, 1, 0xFFFEE000u, 0, 1, VTDIC_APPEND);
  _DICOMELEMENT *sequence = meta.InsertElement(item, 1, 0x00020100u, VTDIC_VR_CODE('S', 'Q'), 1, 0);
  meta.InsertElement(sequence, 1, 0xFFFEE000u, 0, 1, VTDIC_APPEND);
  Stream big(rw::kExplicitBig);
  big.Sequence(0x00081115u).Item().Header(0x00020100u, "SQ", rw::kUndefined);
  big.Item().ItemEnd().SequenceEnd().ItemEnd().SequenceEnd();
  EXPECT_EQ(Saved(meta, 0x012A), big.Bytes());
}

TEST(SaveLayout, ValueTooLongForItsLengthFieldFailsInExplicitVr) {
  VDicomDS ds;
  Text(ds, nullptr, 0x00204000u, std::string(70000, 'x')); // LT: 2-byte length
  uint16_t result;
  Saved(ds, 0x0026, &result);
  EXPECT_EQ(result, VTDIC_ERR_WRITE);
  // Implicit VR has 4-byte lengths.
  EXPECT_EQ(Saved(ds, 0x0116, &result).size(), 8u + 70000u);
  EXPECT_EQ(result, VTDIC_OK);
}

// Group lengths and defined lengths are 32-bit fields: a group or a level that outgrows them
// fails the save instead of being written with a wrapped length. Deflated, such a data set
// makes a small file, so nothing else would stop it. The values lie in a sparse file: nothing
// of that size is ever held.
TEST(SaveLayout, LengthsBeyondThirtyTwoBitsFailTheSave) {
  constexpr uint32_t kValueBytes = 0x90000000u; // two of them pass the largest length
  TempFolder folder;
  const std::string path = folder.File("sparse");
  const int fd = ::open(path.c_str(), O_CREAT | O_RDWR, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, kValueBytes), 0);
  ::close(fd);
  VDicomFile values;
  ASSERT_TRUE(values.Open(path.c_str(), kFileRead | kFileOwned));

  VDicomDS ds;
  _DICOMELEMENT *sequence = ds.InsertElement(nullptr, 0, 0x00091000u, VTDIC_VR_CODE('S', 'Q'), 1, 0);
  _DICOMELEMENT *item = ds.InsertElement(sequence, 1, 0xFFFEE000u, 0, 1, VTDIC_APPEND);
  for (uint32_t tag : {0x00091010u, 0x00091011u}) {
    _DICOMELEMENT *element = ds.InsertElement(item, 1, tag, VTDIC_VR_CODE('O', 'B'), 0, 0);
    ASSERT_TRUE(VDicomDSInternals::AttachFileSegment(ds, element, &values, 0, kValueBytes));
  }
  for (uint16_t flags : {uint16_t{0x2166}, uint16_t{0x21A6}}) { // group lengths, defined lengths
    VDicomFile out;
    ASSERT_TRUE(out.Open("/dev/null", kFileWrite | kFileOwned));
    EXPECT_EQ(ds.SaveDS(&out, flags), VTDIC_ERR_WRITE) << flags;
  }
}

TEST(SaveLayout, BigEndianSwapsUnitsOnlyInTheOutput) {
  VDicomDS ds;
  _DICOMELEMENT *rows = ds.InsertElement(nullptr, 0, 0x00280010u, 0, 0, 0);
  const uint16_t value = 0x0102;
  ds.SetBinaryValue(rows, &value, sizeof value);
  _DICOMELEMENT *pointer = ds.InsertElement(nullptr, 0, 0x00209165u, 0, 0, 0); // AT
  const uint16_t tag[2] = {0x0010, 0x0020};
  ds.SetBinaryValue(pointer, tag, sizeof tag);
  Stream expected(rw::kExplicitBig);
  expected.Element(0x00209165u, "AT", std::string("\x00\x10\x00\x20", 4))
      .Element(0x00280010u, "US", std::string("\x01\x02", 2));
  EXPECT_EQ(Saved(ds, 0x012A), expected.Bytes());
  uint16_t after = 0;
  ds.GetBinaryValue(rows, &after, sizeof after);
  EXPECT_EQ(after, 0x0102);
}

// The newer VRs take two reserved bytes and a 4-byte length, also in lengths the writer
// computes.
TEST(SaveLayout, NewerVrsUseTheLongForm) {
  const char *vrs[] = {"OD", "OL", "OV", "SV", "UC", "UR", "UV"};
  VDicomDS ds;
  uint32_t tag = 0x00090010u;
  Text(ds, nullptr, tag, "PRIVATE ");
  Stream expected;
  expected.Element(tag, "LO", "PRIVATE ");
  for (const char *vr : vrs) {
    ++tag;
    _DICOMELEMENT *element = ds.InsertElement(nullptr, 0, tag, VTDIC_VR_CODE(vr[0], vr[1]), 0, 0);
    ds.SetBinaryValue(element, "12345678", 8);
    expected.Element(tag, vr, "12345678");
  }
  EXPECT_EQ(Saved(ds, 0x0126), expected.Bytes());

  VDicomDS back;
  const std::string bytes = expected.Bytes();
  ASSERT_EQ(back.LoadDSMemory(reinterpret_cast<const uint8_t *>(bytes.data()),
                              static_cast<uint32_t>(bytes.size()), VTDIC_DS_RAW),
            VTDIC_OK);
  EXPECT_EQ(rw::Dump(back), rw::Dump(ds));
}

TEST(SaveLayout, MetaGroupFollowsThePrefixWhateverLowerGroupsTheDataSetHolds) {
  VDicomDS ds;
  Text(ds, nullptr, 0x00010010u, "LOW ");
  Text(ds, nullptr, kTransferSyntax, "1.2.840.10008.1.2.1");
  const std::string bytes = Saved(ds, 0x0025);
  EXPECT_EQ(bytes.substr(132, 4), std::string("\x02\x00\x00\x00", 4));
  // (0001,0010) is in no dictionary: UN, 12 bytes of header.
  EXPECT_EQ(bytes.substr(bytes.size() - 16, 6), std::string("\x01\x00\x10\x00UN", 6));
}

} // namespace
