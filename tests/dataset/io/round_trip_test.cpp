// Load, save, load: a data set with every kind of element comes back the same in every
// encoding and layout.
#include <gtest/gtest.h>

#include <vtdic/dataset.h>
#include <vtdic/vr.h>

#include "stream_builder.h"
#include "tree_dump.h"

namespace {

_DICOMELEMENT *Value(VDicomDS &ds, _DICOMELEMENT *parent, uint32_t tag, uint16_t vr,
                     const std::string &bytes) {
  _DICOMELEMENT *element = ds.InsertElement(parent, parent != nullptr, tag, vr, 0, VTDIC_APPEND);
  if (element && !bytes.empty())
    ds.SetBinaryValue(element, bytes.data(), static_cast<uint32_t>(bytes.size()));
  return element;
}

_DICOMELEMENT *Container(VDicomDS &ds, _DICOMELEMENT *parent, uint32_t tag, uint16_t vr = 0) {
  return ds.InsertElement(parent, parent != nullptr, tag, vr, 1, VTDIC_APPEND);
}

std::string Native16(std::initializer_list<uint16_t> values) {
  std::string bytes;
  for (uint16_t v : values)
    bytes.append(reinterpret_cast<const char *>(&v), sizeof v);
  return bytes;
}

// Text, numbers of every unit size, tags, the newer VRs, an empty value, nested and empty
// sequences and items, private elements, and a directory link to a record.
void Fill(VDicomDS &ds) {
  Value(ds, nullptr, 0x00080005u, 0, "ISO_IR 100");
  Value(ds, nullptr, 0x00080060u, 0, "OT");
  Value(ds, nullptr, 0x00080090u, 0, "");
  _DICOMELEMENT *outer = Container(ds, nullptr, 0x00081115u);
  _DICOMELEMENT *item = Container(ds, outer, 0xFFFEE000u);
  Value(ds, item, 0x00081150u, 0, "1.2.840.10008.5.1.4.1.1.7");
  _DICOMELEMENT *inner = Container(ds, item, 0x00081199u);
  Value(ds, Container(ds, inner, 0xFFFEE000u), 0x00081155u, 0, "1.2.3.4");
  Container(ds, inner, 0xFFFEE000u); // empty item
  Container(ds, item, 0x0008114Au);   // empty sequence
  Container(ds, outer, 0xFFFEE000u);
  Value(ds, nullptr, 0x00090010u, VTDIC_VR_CODE('L', 'O'), "ACME 1.0");
  Value(ds, nullptr, 0x00091001u, VTDIC_VR_CODE('U', 'N'), "opaque bytes");
  Value(ds, nullptr, 0x00091002u, VTDIC_VR_CODE('O', 'D'), std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8));
  Value(ds, nullptr, 0x00091003u, VTDIC_VR_CODE('U', 'R'), "http://example.org/x ");
  Value(ds, nullptr, 0x00091004u, VTDIC_VR_CODE('S', 'V'), std::string("\x11\x22\x33\x44\x55\x66\x77\x88", 8));
  Value(ds, nullptr, 0x00091005u, VTDIC_VR_CODE('U', 'C'), "long text");
  Value(ds, nullptr, 0x00100010u, 0, "DOE^JOHN");
  Value(ds, nullptr, 0x00209165u, 0, Native16({0x0010, 0x0020}));  // AT
  Value(ds, nullptr, 0x00280010u, 0, Native16({0x0102}));          // US
  Value(ds, nullptr, 0x00281052u, 0, "-1024 ");                    // DS
  _DICOMELEMENT *floats = Value(ds, nullptr, 0x00189219u, 0, "");  // FD
  const double gain = 2.5;
  ds.SetBinaryValue(floats, &gain, sizeof gain);
  _DICOMELEMENT *link = Value(ds, nullptr, 0x00041200u, 0, std::string(4, '\0'));
  _DICOMELEMENT *records = Container(ds, nullptr, 0x00041220u);
  _DICOMELEMENT *record = Container(ds, records, 0xFFFEE000u);
  Value(ds, record, 0x00041430u, 0, "PATIENT ");
  record->recordOffset = 77; // any number that items do not share
  link->recordOffset = 77;
  Value(ds, nullptr, 0x7FE00010u, VTDIC_VR_CODE('O', 'W'), Native16({1, 2, 3, 4}));
}

// Record offsets and the values of links change with the layout; everything else stays.
std::vector<std::string> Comparable(VDicomDS &ds, bool implicitVr) {
  std::vector<std::string> lines;
  for (std::string line : rw::Dump(ds)) {
    if (line.rfind("0 0002,", 0) == 0 || line.rfind("0 0004,1200", 0) == 0)
      continue;
    if (implicitVr) // read back from a dictionary
      line.replace(line.find(' ', line.find(' ') + 1) + 1, 2, "--");
    lines.push_back(line);
  }
  return lines;
}

class RoundTrip : public testing::TestWithParam<uint16_t> {};

TEST_P(RoundTrip, KeepsEveryElement) {
  const uint16_t flags = GetParam();
  VDicomDS ds;
  Fill(ds);
  VDicomFile out;
  out.Open(nullptr, kFileMemory | kFileRead | kFileWrite);
  ASSERT_EQ(ds.SaveDS(&out, flags), VTDIC_OK);
  VDicomDS back;
  const uint16_t loadFlags = (flags & VTDIC_DS_RAW) ? flags & 0x203F : 0;
  ASSERT_EQ(back.LoadDSMemory(out.GetMemory(), out.GetSize(), loadFlags), VTDIC_OK);
  const bool implicitVr = flags & VTDIC_DS_IMPLICIT_VR;
  EXPECT_EQ(Comparable(back, implicitVr), Comparable(ds, implicitVr));
  // The link points at the record wherever it was written.
  _DICOMELEMENT *record = back.GetChildElement(back.FindFirstElement(nullptr, 0x00041220u, 1), 1);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(back.FindFirstElement(nullptr, 0x00041200u, 1)->recordOffset, record->recordOffset);
  uint16_t loaded;
  back.GetInfoDS(nullptr, &loaded);
  EXPECT_EQ(loaded & 0x203F, flags & 0x203F);
}

INSTANTIATE_TEST_SUITE_P(Layouts, RoundTrip,
                         testing::Values(0x0025, 0x0015, 0x0029, 0x2025, 0x00A5, 0x0065, 0x00E5,
                                         0x0126, 0x0116, 0x012A, 0x2126, 0x01E6, 0x01EA,
                                         0x01D6));

} // namespace
