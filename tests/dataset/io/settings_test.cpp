// Transfer syntax and class settings of a data set, and the VRs that implicit VR input takes
// from the elements around them.
#include <gtest/gtest.h>

#include <vtdic/dataset.h>
#include <vtdic/iod.h>
#include <vtdic/vr.h>

#include "load_bytes.h"
#include "stream_builder.h"

namespace {

using rw::RootValue;

// Checks both directions of a data set's transfer syntax and class, from UID to numbers and back,
// then loads a hand-built implicit VR stream and looks at the VRs the reader settled on. SetUid
// plants raw bytes in (0002,0010) without going through SetTS, so GetTS meets stored values just
// as given, padding included. The two syntax tests share SyntaxCase rows, whose two numbers are
// what GetTS fills in and what SetTS takes. Each row gets fresh data sets, so nothing carries over
// from the row before.
void SetUid(VDicomDS &ds, const std::string &uid) {
  _DICOMELEMENT *element = ds.InsertElement(nullptr, 0, 0x00020010u, 0, 0, 0);
  ds.SetBinaryValue(element, uid.data(), static_cast<uint32_t>(uid.size()));
}

struct SyntaxCase {
  std::string uid;
  uint16_t encoding;
  int32_t compression;
};

TEST(TransferSyntax, GetTSReadsTheTable) {
  const SyntaxCase cases[] = {
      {"1.2.840.10008.1.2", 0x14, 0},         {"1.2.840.10008.1.20", 0x14, 0},
      {"1.2.840.10008.1.2.1", 0x24, 0},       {"1.2.840.10008.1.2.2", 0x28, 0},
      {"1.2.840.10008.1.2.1.99", 0x2024, 0},  {"1.2.840.10008.1.2.5", 0x24, 1},
      {"1.2.840.10008.1.2.4.70", 0x24, 2},    {"1.2.840.10008.1.2.4.57", 0x24, 2},
      {"1.2.840.10008.1.2.4.50", 0x24, 3},    {"1.2.840.10008.1.2.4.64", 0x24, 3},
      {"1.2.840.10008.1.2.4.80", 0x24, 4},    {"1.2.840.10008.1.2.4.81", 0x24, 5},
      {"1.2.840.10008.1.2.4.90", 0x24, 6},    {"1.2.840.10008.1.2.4.91", 0x24, 7},
      {"1.2.840.10008.1.2.4.100", 0x24, 8},
      // A later standard syntax is explicit VR little endian; a foreign UID says nothing.
      {"1.2.840.10008.1.2.4.201", 0x24, 0},   {"1.2.3.4", 0x14, 0},
      // Padding of the stored value does not count.
      {std::string("1.2.840.10008.1.2.2\0", 20), 0x28, 0}, {" 1.2.840.10008.1.2.1 ", 0x24, 0}};
  for (const SyntaxCase &c : cases) {
    VDicomDS ds;
    SetUid(ds, c.uid);
    // Neither 0 nor -1 is expected in any row, so an output that GetTS leaves untouched fails the
    // comparison.
    uint16_t encoding = 0;
    int32_t compression = -1;
    EXPECT_EQ(ds.GetTS(&encoding, &compression), 1u) << c.uid;
    EXPECT_EQ(encoding, c.encoding) << c.uid;
    EXPECT_EQ(compression, c.compression) << c.uid;
    // This data set has no (0002,0010): the UID passed as an argument decides the answer, and the
    // compression pointer may be null.
    VDicomDS other;
    encoding = 0;
    EXPECT_EQ(other.GetTS(&encoding, nullptr, c.uid.c_str()), 1u);
    // c_str() is read only up to the first NUL, so the row with a NUL in its value does not pass
    // all its bytes this way and its encoding is not compared.
    if (c.uid.find('\0') == std::string::npos) {
      EXPECT_EQ(encoding, c.encoding) << c.uid;
    }
  }
  // Without a stored UID the return value is 0, yet both outputs are still written, with the
  // numbers of 1.2.840.10008.1.2.
  VDicomDS empty;
  uint16_t encoding = 0;
  int32_t compression = -1;
  EXPECT_EQ(empty.GetTS(&encoding, &compression), 0u);
  EXPECT_EQ(encoding, 0x14);
  EXPECT_EQ(compression, 0);
}

TEST(TransferSyntax, SetTSWritesTheUid) {
  // Several UIDs can read as one compression, but SetTS writes a fixed one: 2 gives .4.70 although
  // .4.57 also reads as 2. Compression 1 yields .2.5 even when asked for with 0x14, while GetTS
  // reports 0x24 for that UID.
  const SyntaxCase cases[] = {{"1.2.840.10008.1.2", 0x14, 0},     {"1.2.840.10008.1.2.1", 0x24, 0},
                              {"1.2.840.10008.1.2.2", 0x28, 0},   {"1.2.840.10008.1.2.1.99", 0x2024, 0},
                              {"1.2.840.10008.1.2.5", 0x14, 1},   {"1.2.840.10008.1.2.4.70", 0x24, 2},
                              {"1.2.840.10008.1.2.4.50", 0x24, 3}, {"1.2.840.10008.1.2.4.80", 0x24, 4},
                              {"1.2.840.10008.1.2.4.81", 0x24, 5}, {"1.2.840.10008.1.2.4.90", 0x24, 6},
                              {"1.2.840.10008.1.2.4.91", 0x24, 7}};
  for (const SyntaxCase &c : cases) {
    VDicomDS ds;
    ASSERT_EQ(ds.SetTS(c.encoding, c.compression), 1u) << c.uid;
    std::string expected = c.uid;
    // UID values have even length, filled with one NUL: the 17 characters of 1.2.840.10008.1.2 are
    // stored as 18 bytes.
    if (expected.size() % 2)
      expected.push_back('\0');
    EXPECT_EQ(RootValue(ds, 0x00020010u), expected);
  }
  VDicomDS ds;
  SetUid(ds, "1.2.840.10008.1.2.1");
  // GetTS can report compression 8, but SetTS has no UID to write for it: it answers 0 and the UID
  // stored before must survive.
  EXPECT_EQ(ds.SetTS(0x24, 8), 0u);
  EXPECT_EQ(RootValue(ds, 0x00020010u), std::string("1.2.840.10008.1.2.1\0", 20));
}

TEST(Class, SetClassWritesUidsModalityAndSource) {
  const _DICOMIOD *ct = VDicomIOD::FindClass(1);
  ASSERT_NE(ct, nullptr);
  std::string uid = ct->description;
  // The description can hold more than one value, separated by backslashes, and the first is the
  // class UID. Without a backslash find gives npos and substr keeps the whole text.
  uid = uid.substr(0, uid.find('\\'));
  VDicomDS ds;
  ASSERT_EQ(ds.SetClass(1), 1u);
  std::string padded = uid;
  if (padded.size() % 2)
    padded.push_back('\0');
  EXPECT_EQ(RootValue(ds, 0x00020002u), padded);
  EXPECT_EQ(RootValue(ds, 0x00080016u), padded);
  EXPECT_EQ(RootValue(ds, 0x00080060u), "CT");
  // Text is padded to even length with a space, where the UIDs above get a NUL.
  EXPECT_EQ(RootValue(ds, 0x00020016u), "VANTROKIT ");
  uint32_t code = 0;
  EXPECT_EQ(ds.GetClass(&code), 1u);
  EXPECT_EQ(code, 1u);
  ds.GetInfoDS(&code, nullptr);
  EXPECT_EQ(code, 1u);
  EXPECT_EQ(ds.GetClass(&code, uid.c_str()), 1u);
  EXPECT_EQ(code, 1u);

  VDicomDS other;
  EXPECT_EQ(other.SetClass(0xFFFF), 0u);
  // The return value tells whether there was a UID to look at, not whether it is known: 0 with
  // none stored, 1 for the foreign UID below. The code is 0xFFFF in both cases.
  EXPECT_EQ(other.GetClass(&code), 0u);
  EXPECT_EQ(code, 0xFFFFu);
  EXPECT_EQ(other.GetClass(&code, "1.2.3"), 1u);
  EXPECT_EQ(code, 0xFFFFu);
}

// Implicit VR input: the VR of some tags depends on other elements of their group or item.
TEST(DefaultVr, FollowsTheElementsAroundIt) {
  rw::Stream s(rw::kImplicitLittle);
  // The explicit length of 2 keeps the zero byte, at which a string built from the bare literal
  // would end. The VR argument may be null because an implicit header never reads it.
  s.Element(0x50000103u, nullptr, std::string("\x02\x00", 2)) // curve data as float
      .Element(0x50002002u, nullptr, std::string("\x08\x00", 2))
      .Element(0x5000200Cu, nullptr, "ab")  // audio of 8-bit samples
      .Element(0x50003000u, nullptr, "abcd")
      .Element(0x5002200Cu, nullptr, "ab")  // no sample size in its group
      .Element(0x50023000u, nullptr, "ab");
  // Sequence and item have undefined length, so both need their delimiters, the item's first. The
  // 16 bits per sample must stand in the same item as the data they describe.
  s.Sequence(0x54000100u).Item();
  s.Element(0x54001004u, nullptr, std::string("\x10\x00", 2)).Element(0x54001010u, nullptr, "ab");
  s.ItemEnd().SequenceEnd();
  VDicomDS ds;
  const std::string bytes = s.Bytes();
  ASSERT_EQ(ds.LoadDSMemory(reinterpret_cast<const uint8_t *>(bytes.data()),
                            static_cast<uint32_t>(bytes.size()), 0x0016),
            VTDIC_OK);
  auto vrOf = [&](uint32_t tag) {
    // The search from the root also reaches into items, as (5400,1010) needs. An absent element
    // gives 0, which is no VR code.
    _DICOMELEMENT *element = ds.FindFirstElement(nullptr, tag, 0);
    return element ? element->vr : 0;
  };
  EXPECT_EQ(vrOf(0x50003000u), VTDIC_VR_CODE('F', 'L'));
  EXPECT_EQ(vrOf(0x5000200Cu), VTDIC_VR_CODE('O', 'B'));
  EXPECT_EQ(vrOf(0x5002200Cu), VTDIC_VR_CODE('O', 'W'));
  EXPECT_EQ(vrOf(0x50023000u), VTDIC_VR_CODE('U', 'S'));
  EXPECT_EQ(vrOf(0x54001010u), VTDIC_VR_CODE('O', 'W'));
  EXPECT_EQ(vrOf(0x7FE00010u), 0); // absent
}

} // namespace
