// Find-and-convert: values of any VR as the caller's numbers, and the caller's numbers stored in
// any VR; the default VR of new elements.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "dataset/tree/codes.h"
#include "dataset_test_util.h"

using namespace vtdic;
using testutil::SetValue;
using testutil::ValueOf;

namespace {

constexpr uint32_t kTag = VTDIC_TAG(0x0029, 0x1010);

class Find : public ::testing::Test {
protected:
  _DICOMELEMENT *Element(uint16_t vr, const std::string &bytes, _DICOMELEMENT *parent = nullptr,
                         uint32_t tag = kTag) {
    _DICOMELEMENT *e = ds.InsertElement(parent, 1, tag, vr, 0, 0);
    EXPECT_TRUE(SetValue(ds, e, bytes));
    return e;
  }
  template <typename T>
  std::vector<T> Get(_DICOMELEMENT *context, uint32_t tag, uint32_t start, uint32_t count,
                     int16_t type) {
    const uint32_t n = ds.FindGetValue(context, tag, nullptr, start, count, type);
    std::vector<T> values(n);
    EXPECT_EQ(ds.FindGetValue(context, tag, values.data(), start, count, type), n);
    return values;
  }
  VDicomDS ds;
};

TEST_F(Find, GetConvertsEveryKindOfSource) {
  Element(kVrUS, std::string("\x01\x00\xFF\xFF\x03\x00", 6));
  EXPECT_EQ(Get<int32_t>(nullptr, kTag, 1, 5, VTDIC_VALUE_LONG), (std::vector<int32_t>{65535, 3}));
  EXPECT_EQ(Get<uint8_t>(nullptr, kTag, 0, 2, VTDIC_VALUE_CHAR), (std::vector<uint8_t>{1, 255}));
  EXPECT_EQ(Get<double>(nullptr, kTag, 1, 1, VTDIC_VALUE_DOUBLE), (std::vector<double>{65535}));
  EXPECT_TRUE(Get<int32_t>(nullptr, kTag, 4, 1, VTDIC_VALUE_LONG).empty()); // past the end
  EXPECT_EQ(ds.FindGetValue(nullptr, kTag, nullptr, 0, 1, 7), 0u);          // no such type
  ds.DeleteElement(ds.GetFirstElement(nullptr, 1, 1));

  Element(kVrSS, std::string("\xFF\xFF", 2));
  EXPECT_EQ(Get<int32_t>(nullptr, kTag, 0, 1, VTDIC_VALUE_LONG), (std::vector<int32_t>{-1}));
  ds.DeleteElement(ds.GetFirstElement(nullptr, 1, 1));

  // Tags: element numbers for char and short, whole tags for the others.
  Element(kVrAT, std::string("\x28\x00\x10\x00", 4));
  EXPECT_EQ(Get<uint16_t>(nullptr, kTag, 0, 1, VTDIC_VALUE_SHORT), (std::vector<uint16_t>{0x10}));
  EXPECT_EQ(Get<uint32_t>(nullptr, kTag, 0, 1, VTDIC_VALUE_LONG),
            (std::vector<uint32_t>{0x00280010}));
  ds.DeleteElement(ds.GetFirstElement(nullptr, 1, 1));

  // Integer and decimal strings: parts skipped by value; floating point saturates.
  Element(kVrIS, " 7\\-3\\ 40000 ");
  EXPECT_EQ(Get<int16_t>(nullptr, kTag, 1, 9, VTDIC_VALUE_SHORT),
            (std::vector<int16_t>{-3, -25536})); // low bits
  ds.DeleteElement(ds.GetFirstElement(nullptr, 1, 1));
  Element(kVrDS, "1e300\\-1e300\\nan\\2.75\\-2.75");
  EXPECT_EQ(Get<int16_t>(nullptr, kTag, 0, 5, VTDIC_VALUE_SHORT),
            (std::vector<int16_t>{32767, -32768, 0, 2, -2}));
  EXPECT_EQ(Get<int32_t>(nullptr, kTag, 0, 1, VTDIC_VALUE_LONG),
            (std::vector<int32_t>{std::numeric_limits<int32_t>::max()}));
  const std::vector<float> floats = Get<float>(nullptr, kTag, 0, 1, VTDIC_VALUE_FLOAT);
  ASSERT_EQ(floats.size(), 1u);
  EXPECT_TRUE(std::isinf(floats[0]));
  ds.DeleteElement(ds.GetFirstElement(nullptr, 1, 1));
  Element(kVrFD, std::string("\0\0\0\0\0\0\xF0\x43", 8)); // 2^64
  EXPECT_EQ(Get<uint8_t>(nullptr, kTag, 0, 1, VTDIC_VALUE_CHAR), (std::vector<uint8_t>{127}));
  ds.DeleteElement(ds.GetFirstElement(nullptr, 1, 1));

  // Text VRs: trimmed bytes from a byte offset, cut to count bytes with the final NUL.
  Element(kVrCS, " AB \\ C ");
  const std::vector<uint8_t> text = Get<uint8_t>(nullptr, kTag, 0, 99, VTDIC_VALUE_CHAR);
  EXPECT_EQ(std::string(text.begin(), text.end()), std::string("AB\\C\0", 5));
  const std::vector<uint8_t> cut = Get<uint8_t>(nullptr, kTag, 0, 3, VTDIC_VALUE_CHAR);
  EXPECT_EQ(std::string(cut.begin(), cut.end()), std::string("AB\0", 3));
  const std::vector<uint8_t> later = Get<uint8_t>(nullptr, kTag, 5, 99, VTDIC_VALUE_CHAR);
  EXPECT_EQ(std::string(later.begin(), later.end()), std::string("C\0", 2));
  EXPECT_EQ(ds.FindGetValue(nullptr, kTag, nullptr, 9, 99, VTDIC_VALUE_CHAR), 0u);
  ds.DeleteElement(ds.GetFirstElement(nullptr, 1, 1));

  // Anything else: one unsigned value per byte.
  Element(kVrOB, "\x80\x01");
  EXPECT_EQ(Get<int32_t>(nullptr, kTag, 0, 9, VTDIC_VALUE_LONG), (std::vector<int32_t>{128, 1}));
}

TEST_F(Find, GetSearchesUpwardFromTheContext) {
  Element(kVrUS, std::string("\x05\x00", 2), nullptr, VTDIC_TAG(0x0028, 0x0010));
  _DICOMELEMENT *sequence = ds.InsertElement(nullptr, 0, VTDIC_TAG(0x0008, 0x1140), 0, 0, 0);
  _DICOMELEMENT *item = ds.InsertElement(sequence, 1, kTagItem, 0, 1, VTDIC_APPEND);
  _DICOMELEMENT *inner =
      Element(kVrUS, std::string("\x09\x00", 2), item, VTDIC_TAG(0x0028, 0x0011));
  uint16_t value = 0;
  // Absent at the context's level, present above it.
  EXPECT_EQ(ds.FindGetValue(inner, VTDIC_TAG(0x0028, 0x0010), &value, 0, 1, VTDIC_VALUE_SHORT), 1u);
  EXPECT_EQ(value, 5);
  EXPECT_EQ(ds.FindGetValue(inner, VTDIC_TAG(0x0028, 0x0011), &value, 0, 1, VTDIC_VALUE_SHORT), 1u);
  EXPECT_EQ(value, 9);
  // Without a context only the root level is searched.
  EXPECT_EQ(ds.FindGetValue(nullptr, VTDIC_TAG(0x0028, 0x0011), &value, 0, 1, VTDIC_VALUE_SHORT),
            0u);
  EXPECT_EQ(ds.FindGetValue(nullptr, VTDIC_TAG(0x0008, 0x1140), &value, 0, 1, VTDIC_VALUE_SHORT),
            0u); // undefined length
}

// A list that holds an item beside other elements is out of tag order: the search goes through
// all of it, in ordered lists it stops at the first larger tag.
TEST_F(Find, GetSearchesListsOutOfTagOrder) {
  _DICOMELEMENT *sequence = ds.InsertElement(nullptr, 0, VTDIC_TAG(0x0008, 0x1140), 0, 1, 0);
  _DICOMELEMENT *item = ds.InsertElement(sequence, 1, kTagItem, 0, 1, VTDIC_APPEND);
  _DICOMELEMENT *inner = Element(kVrUS, std::string("\x09\x00", 2), item, VTDIC_TAG(0x0028, 0x0011));
  uint16_t value = 0;
  EXPECT_EQ(ds.FindGetValue(inner, VTDIC_TAG(0x0028, 0x0010), &value, 0, 1, VTDIC_VALUE_SHORT), 0u);
  // An element beside the item, then a second item after it: (0028,0010) now follows an item.
  Element(kVrUS, std::string("\x05\x00", 2), sequence, VTDIC_TAG(0x0028, 0x0010));
  ds.InsertElement(sequence, 1, kTagItem, 0, 1, 0);
  EXPECT_EQ(ds.FindGetValue(inner, VTDIC_TAG(0x0028, 0x0010), &value, 0, 1, VTDIC_VALUE_SHORT), 1u);
  EXPECT_EQ(value, 5);
}

TEST_F(Find, SetStoresInTheElementsVR) {
  struct Case {
    uint16_t vr;
    int16_t type;
    std::vector<double> values; // converted to the source type first
    std::string stored;
  };
  const Case cases[] = {
      {kVrDS, VTDIC_VALUE_DOUBLE, {2.0, 0.5}, "2.\\0.5"}, // an integral DS keeps its "."
      {kVrDS, VTDIC_VALUE_DOUBLE, {1.23456789012345e-100}, "1.23456789e-100 "},
      {kVrDS, VTDIC_VALUE_LONG, {-1}, "4294967295. "}, // integers as unsigned
      {kVrIS, VTDIC_VALUE_LONG, {-12, 7}, "-12\\7 "},
      {kVrIS, VTDIC_VALUE_DOUBLE, {1e20}, "2147483647"}, // saturated
      {kVrUS, VTDIC_VALUE_DOUBLE, {1e9, -5}, std::string("\xFF\xFF\0\0", 4)},
      {kVrUS, VTDIC_VALUE_LONG, {0x12345}, std::string("\x45\x23", 2)}, // low bits
      {kVrUS, VTDIC_VALUE_CHAR, {-1, 2}, std::string("\xFF\0\x02\0", 4)},
      {kVrSS, VTDIC_VALUE_CHAR, {-1}, std::string("\xFF\xFF", 2)}, // with sign
      {kVrAT, VTDIC_VALUE_LONG, {0x00280010}, std::string("\x28\0\x10\0", 4)},
      {kVrAT, VTDIC_VALUE_SHORT, {0x0010}, std::string("\0\0\x10\0", 4)},
      {kVrCS, VTDIC_VALUE_CHAR, {'C', 'T'}, "CT"}, // text VRs: one byte per value
      {kVrCS, VTDIC_VALUE_DOUBLE, {65.9}, "A "},
      {kVrUL, VTDIC_VALUE_SHORT, {-1}, std::string("\xFF\xFF\0\0", 4)},
      {kVrSL, VTDIC_VALUE_SHORT, {-1}, std::string("\xFF\xFF\xFF\xFF", 4)},
      {kVrFL, VTDIC_VALUE_DOUBLE, {1e300}, std::string("\0\0\x80\x7F", 4)}, // infinity
      {kVrFD, VTDIC_VALUE_FLOAT, {0.25}, std::string("\0\0\0\0\0\0\xD0\x3F", 8)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.stored);
    VDicomDS fresh;
    fresh.InsertElement(nullptr, 0, kTag, c.vr, 0, 0);
    std::vector<uint8_t> source(c.values.size() * 8);
    for (size_t i = 0; i < c.values.size(); ++i) {
      switch (c.type) {
      case VTDIC_VALUE_CHAR:
        source[i] = static_cast<uint8_t>(static_cast<int>(c.values[i]));
        break;
      case VTDIC_VALUE_SHORT: {
        const int16_t v = static_cast<int16_t>(c.values[i]);
        std::memcpy(&source[i * 2], &v, 2);
        break;
      }
      case VTDIC_VALUE_LONG: {
        const int32_t v = static_cast<int32_t>(c.values[i]);
        std::memcpy(&source[i * 4], &v, 4);
        break;
      }
      case VTDIC_VALUE_FLOAT: {
        const float v = static_cast<float>(c.values[i]);
        std::memcpy(&source[i * 4], &v, 4);
        break;
      }
      default:
        std::memcpy(&source[i * 8], &c.values[i], 8);
        break;
      }
    }
    _DICOMELEMENT *element = fresh.FindSetValue(nullptr, kTag, source.data(),
                                                static_cast<uint32_t>(c.values.size()), c.type);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(ValueOf(fresh, element), c.stored);
  }
}

TEST_F(Find, SetFindsOrInsertsBesideTheContext) {
  _DICOMELEMENT *sequence = ds.InsertElement(nullptr, 0, VTDIC_TAG(0x0008, 0x1140), 0, 0, 0);
  _DICOMELEMENT *item = ds.InsertElement(sequence, 1, kTagItem, 0, 1, VTDIC_APPEND);
  _DICOMELEMENT *inner = ds.InsertElement(item, 1, VTDIC_TAG(0x0008, 0x1150), 0, 0, 0);
  const uint16_t rows = 512;
  _DICOMELEMENT *set =
      ds.FindSetValue(inner, VTDIC_TAG(0x0028, 0x0010), &rows, 1, VTDIC_VALUE_SHORT);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(ds.GetParentElement(set), item); // beside the context, not at the root
  EXPECT_EQ(set->vr, kVrUS);
  EXPECT_EQ(ds.FindSetValue(inner, VTDIC_TAG(0x0028, 0x0010), &rows, 0, VTDIC_VALUE_SHORT), set);
  EXPECT_EQ(ValueOf(ds, set), std::string("\x00\x02", 2)); // count 0: unchanged
  EXPECT_EQ(ds.FindSetValue(nullptr, VTDIC_TAG(0x0028, 0x0000), &rows, 1, VTDIC_VALUE_SHORT),
            nullptr); // a group length cannot be inserted
  EXPECT_EQ(ds.FindSetValue(nullptr, VTDIC_TAG(0x0028, 0x0010), nullptr, 1, VTDIC_VALUE_SHORT),
            nullptr);
}

TEST_F(Find, DefaultRepresentationOfNewElements) {
  uint16_t bits = 8;
  // Pixel data: OW unless the transfer syntax compresses.
  EXPECT_EQ(ds.FindSetValue(nullptr, kTagPixelData, &bits, 1, VTDIC_VALUE_CHAR)->vr, kVrOW);
  VDicomDS compressed;
  _DICOMELEMENT *syntax = compressed.InsertElement(nullptr, 0, VTDIC_TAG(0x0002, 0x0010), 0, 0, 0);
  ASSERT_TRUE(SetValue(compressed, syntax, std::string("1.2.840.10008.1.2.4.50\0", 23)));
  EXPECT_EQ(compressed.FindSetValue(nullptr, kTagPixelData, &bits, 1, VTDIC_VALUE_CHAR)->vr, kVrOB);
  // Curve data by its data value representation; audio samples by their format.
  const uint16_t floatCurve = 2;
  ds.FindSetValue(nullptr, VTDIC_TAG(0x5002, 0x0103), &floatCurve, 1, VTDIC_VALUE_SHORT);
  EXPECT_EQ(ds.FindSetValue(nullptr, VTDIC_TAG(0x5002, 0x3000), &bits, 1, VTDIC_VALUE_CHAR)->vr,
            kVrFL);
  EXPECT_EQ(ds.FindSetValue(nullptr, VTDIC_TAG(0x5004, 0x3000), &bits, 1, VTDIC_VALUE_CHAR)->vr,
            kVrUS);
  EXPECT_EQ(ds.FindSetValue(nullptr, VTDIC_TAG(0x5006, 0x200C), &bits, 1, VTDIC_VALUE_CHAR)->vr,
            kVrOW);
  ds.FindSetValue(nullptr, VTDIC_TAG(0x5008, 0x2002), &bits, 1, VTDIC_VALUE_SHORT);
  EXPECT_EQ(ds.FindSetValue(nullptr, VTDIC_TAG(0x5008, 0x200C), &bits, 1, VTDIC_VALUE_CHAR)->vr,
            kVrOB);
  // Elements the dictionary does not know are UN.
  EXPECT_EQ(ds.FindSetValue(nullptr, VTDIC_TAG(0x0029, 0x1099), &bits, 1, VTDIC_VALUE_CHAR)->vr,
            kVrUN);
}

} // namespace
