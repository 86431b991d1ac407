// Writes the reader harnesses' seeds: small data sets built with the library (plain values of
// many VRs with odd lengths, nested sequences, native and encapsulated pixel data) saved in
// every encoding the reader takes, each preceded by the load-flag byte that reads it back.
// Usage: reader_corpus <output folder>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <vtdic/dataset.h>
#include <vtdic/file.h>
#include <vtdic/vr.h>

#include "reader_fuzz.h"

namespace {

void text(VDicomDS &ds, _DICOMELEMENT *parent, uint32_t tag, const char *value) {
  _DICOMELEMENT *element = ds.InsertElement(parent, parent != nullptr, tag, 0, 0, 0);
  if (element)
    ds.SetConvertValue(element, value, 16);
}

void meta(VDicomDS &ds) {
  text(ds, nullptr, 0x00080016, "1.2.840.10008.5.1.4.1.1.7");
  text(ds, nullptr, 0x00080018, "1.2.3.4.5.6.7");
}

// Values of many VRs, several of odd length.
void values(VDicomDS &ds) {
  meta(ds);
  text(ds, nullptr, 0x00080020, "20240131");
  text(ds, nullptr, 0x00080030, "123456.789");
  text(ds, nullptr, 0x00100010, "Doe^Jo");
  text(ds, nullptr, 0x00101010, "042Y");
  text(ds, nullptr, 0x00180050, "1.5");
  text(ds, nullptr, 0x00200013, "7");
  text(ds, nullptr, 0x00280030, "0.5\\0.25");
  text(ds, nullptr, 0x00280010, "2");
  text(ds, nullptr, 0x00280011, "3");
  text(ds, nullptr, 0x00209113, "12\\-4"); // no dictionary VR: UN in implicit VR
  _DICOMELEMENT *odd = ds.InsertElement(nullptr, 0, 0x00091010, VTDIC_VR_CODE('O', 'B'), 0, 0);
  ds.SetBinaryValue(odd, "abc", 3);
  _DICOMELEMENT *floats = ds.InsertElement(nullptr, 0, 0x00091011, VTDIC_VR_CODE('F', 'D'), 0, 0);
  ds.SetConvertValue(floats, "3.25\\-1e10", 2);
  _DICOMELEMENT *at = ds.InsertElement(nullptr, 0, 0x00091012, VTDIC_VR_CODE('A', 'T'), 0, 0);
  ds.SetConvertValue(at, "(0010,0010)", 1);
}

// Two levels of sequences, one empty item.
void sequences(VDicomDS &ds) {
  meta(ds);
  _DICOMELEMENT *sq = ds.InsertElement(nullptr, 0, 0x00081115, 0, 1, 0);
  for (int i = 0; i < 2; ++i) {
    _DICOMELEMENT *item = ds.InsertElement(sq, 1, 0xFFFEE000, 0, 1, VTDIC_APPEND);
    text(ds, item, 0x00081150, "1.2.840.10008.5.1.4.1.1.2");
    _DICOMELEMENT *inner = ds.InsertElement(item, 1, 0x00089215, 0, 1, 0);
    _DICOMELEMENT *innerItem = ds.InsertElement(inner, 1, 0xFFFEE000, 0, 1, VTDIC_APPEND);
    text(ds, innerItem, 0x00080100, "X1");
  }
  ds.InsertElement(sq, 1, 0xFFFEE000, 0, 1, VTDIC_APPEND);
}

void image(VDicomDS &ds) {
  meta(ds);
  text(ds, nullptr, 0x00280002, "1");
  text(ds, nullptr, 0x00280010, "2");
  text(ds, nullptr, 0x00280011, "2");
  text(ds, nullptr, 0x00280100, "16");
  text(ds, nullptr, 0x00280101, "12");
}

void nativePixels(VDicomDS &ds) {
  image(ds);
  _DICOMELEMENT *pixels = ds.InsertElement(nullptr, 0, 0x7FE00010, VTDIC_VR_CODE('O', 'W'), 0, 0);
  const uint16_t samples[4] = {1, 0x0FFF, 0x0800, 0};
  ds.SetBinaryValue(pixels, samples, sizeof samples);
}

// An offset table and two fragments, the second of odd length; RLE keeps it encapsulated.
void encapsulatedPixels(VDicomDS &ds) {
  image(ds);
  ds.SetTS(VTDIC_DS_LITTLE_ENDIAN | VTDIC_DS_EXPLICIT_VR, 1);
  _DICOMELEMENT *pixels = ds.InsertElement(nullptr, 0, 0x7FE00010, VTDIC_VR_CODE('O', 'B'), 1, 0);
  const char *fragments[] = {"", "\x01\x00\x00\x00\x40\x00\x00\x00", "\x7F\x01\x02"};
  const uint32_t lengths[] = {0, 8, 3};
  for (int i = 0; i < 3; ++i) {
    _DICOMELEMENT *item = ds.InsertElement(pixels, 1, 0xFFFEE000, VTDIC_VR_CODE('O', 'B'), 0,
                                           VTDIC_APPEND);
    if (item && lengths[i])
      ds.SetBinaryValue(item, fragments[i], lengths[i]);
  }
}

struct Encoding {
  const char *name;
  uint16_t saveFlags;
  uint8_t selector; // the load-flag byte that reads the saved bytes
};

constexpr uint16_t kLE = VTDIC_DS_LITTLE_ENDIAN, kBE = VTDIC_DS_BIG_ENDIAN;
constexpr uint16_t kIVR = VTDIC_DS_IMPLICIT_VR, kEVR = VTDIC_DS_EXPLICIT_VR;
const Encoding kEncodings[] = {
    {"p10_implicit", VTDIC_DS_PART10 | kLE | kIVR, 0x00},
    {"p10_explicit", VTDIC_DS_PART10 | kLE | kEVR, 0x01},
    {"p10_big", VTDIC_DS_PART10 | kBE | kEVR, 0x00},
    {"p10_deflated", VTDIC_DS_PART10 | kLE | kEVR | VTDIC_DS_DEFLATED, 0x40},
    {"p10_defined", VTDIC_DS_PART10 | kLE | kEVR | VTDIC_DS_DEFINED_LENGTHS |
                        VTDIC_DS_GROUP_LENGTHS, 0x00},
    {"raw_implicit", VTDIC_DS_RAW | kLE | kIVR, 0x02},
    {"raw_explicit", VTDIC_DS_RAW | kLE | kEVR, 0x00},
    {"raw_big", VTDIC_DS_RAW | kBE | kEVR, 0x2A},
    {"raw_deflated", VTDIC_DS_RAW | kLE | kEVR | VTDIC_DS_DEFLATED, 0xA2},
};

struct Content {
  const char *name;
  void (*build)(VDicomDS &);
};
const Content kContents[] = {{"values", values},
                             {"sequences", sequences},
                             {"native", nativePixels},
                             {"encapsulated", encapsulatedPixels}};

} // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  int written = 0;
  for (const Content &content : kContents) {
    for (const Encoding &encoding : kEncodings) {
      VDicomDS ds;
      content.build(ds);
      VDicomFile out;
      out.Open(nullptr, kFileMemory | kFileRead | kFileWrite);
      if (ds.SaveDS(&out, encoding.saveFlags) != 0)
        continue; // e.g. an encapsulated data set in big endian: the writer refuses it
      std::vector<uint8_t> bytes{encoding.selector};
      bytes.insert(bytes.end(), out.GetMemory(), out.GetMemory() + out.GetSize());
      // A compressed data set is written in explicit VR little endian whatever was asked:
      // detection reads it then.
      if (fuzzreader::loadInput(bytes.data(), bytes.size()) != 0)
        bytes[0] = 0;
      const std::string path =
          std::string(argv[1]) + "/" + content.name + "_" + encoding.name + ".dcm";
      FILE *file = std::fopen(path.c_str(), "wb");
      if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
        return 1;
      std::fclose(file);
      if (fuzzreader::loadInput(bytes.data(), bytes.size()) != 0) {
        std::fprintf(stderr, "seed does not load: %s\n", path.c_str());
        return 1;
      }
      ++written;
    }
  }
  std::printf("%d seeds\n", written);
  return 0;
}
