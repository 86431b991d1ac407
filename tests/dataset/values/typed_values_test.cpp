// Typed values: what each setter stores, what each getter reads back, and what it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "dataset/tree/codes.h"
#include "dataset/tree/internals.h"
#include "dataset_test_util.h"

using namespace vtdic;
using testutil::SetValue;
using testutil::ValueOf;

namespace {

using Setter = std::function<unsigned int(VDicomDS &, _DICOMELEMENT *)>;
using Reader = std::function<std::string(VDicomDS &, _DICOMELEMENT *)>;

// A null pointer gives "null" while zero values give an empty text, so a getter's refusal can't be
// mistaken for an empty result. The caller must pass a count that the array really holds, since
// nothing here checks it.
template <typename T, typename Format>
std::string Join(const T *values, uint32_t count, Format format) {
  if (!values)
    return "null";
  std::string text;
  for (uint32_t i = 0; i < count; ++i) {
    if (i)
      text += ',';
    text += format(values[i]);
  }
  return text;
}

// "%.15g" drops trailing zeros and a bare point, so 2.0 prints as "2" and an overflowed value as
// "inf". The expected texts in Cases() depend on this form.
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", value);
  return text;
}

// Fields are printed without zero padding, and a field of -1 stays visible: a date whose three
// fields are all -1 prints as "-1--1--1", which the range tests compare against.
std::string Date(const _VALUEDATE &d) {
  char text[32];
  std::snprintf(text, sizeof text, "%d-%d-%d", d.year, d.month, d.day);
  return text;
}

// The fraction is a plain count of microseconds, not decimal digits: half a second prints as
// ".500000", while ".5" would mean 5 microseconds.
std::string Time(const _VALUETIME &t) {
  char text[48];
  std::snprintf(text, sizeof text, "%d:%d:%d.%d", t.hours, t.minutes, t.seconds, t.fraction);
  return text;
}

// "%+d" gives the offset a sign in every case, so 0 prints as "+0". The number keeps the digits of
// the text: "+0100" becomes +100 and "-0500" becomes -500.
std::string DateTime(const _VALUEDATETIME &v) {
  char text[64];
  std::snprintf(text, sizeof text, "%d-%d-%d %d:%d:%d.%d%+d", v.year, v.month, v.day, v.hours,
                v.minutes, v.seconds, v.fraction, v.offset);
  return text;
}

// Every value of the element through the getter of its type.
Reader All(int type) {
  // The type is captured by value because the returned Reader is called long after All() has
  // returned.
  return [type](VDicomDS &ds, _DICOMELEMENT *e) -> std::string {
    // The count comes from the element itself, so it matches the number of values that a getter
    // returns for VTDIC_ALL_VALUES, and Join stays inside the array.
    const uint32_t n = ds.GetCountValue(e);
    switch (type) {
    case 0:
      // The cast to uint8_t makes the result independent of whether char is signed: byte 0x80
      // prints as 128, never as -128.
      return Join(ds.GetCharValue(e, 0, VTDIC_ALL_VALUES), n,
                  [](char c) { return std::to_string(static_cast<uint8_t>(c)); });
    case 1:
      return Join(ds.GetShortValue(e, 0, VTDIC_ALL_VALUES), n,
                  [](int16_t v) { return std::to_string(v); });
    case 2:
      return Join(ds.GetLongValue(e, 0, VTDIC_ALL_VALUES), n,
                  [](int32_t v) { return std::to_string(v); });
    case 3:
      return Join(ds.GetFloatValue(e, 0, VTDIC_ALL_VALUES), n, [](float v) { return Number(v); });
    case 4:
      return Join(ds.GetDoubleValue(e, 0, VTDIC_ALL_VALUES), n, Number);
    case 5: {
      std::string text;
      // Strings are fetched one at a time because their lengths differ: the returned pointer leads
      // to characters, so it can't be indexed by value as the numeric arrays are.
      for (uint32_t i = 0; i < n; ++i) {
        const char *s = ds.GetStringValue(e, i, 1);
        if (i)
          text += '|';
        text += s ? s : "null";
      }
      // Without this an element with no values would give an empty text, the same as one empty
      // string.
      return n ? text : "null";
    }
    case 6:
      return Join(ds.GetAgeValue(e, 0, VTDIC_ALL_VALUES), n, [](const _VALUEAGE &a) {
        // A unit of 0 means that the text had no unit letter, so "012 " prints as "12?".
        return std::to_string(a.number) + (a.unit ? std::string(1, a.unit) : "?");
      });
    case 7:
      return Join(ds.GetDateValue(e, 0, VTDIC_ALL_VALUES), n, Date);
    case 8:
      return Join(ds.GetTimeValue(e, 0, VTDIC_ALL_VALUES), n, Time);
    default:
      return Join(ds.GetDateTimeValue(e, 0, VTDIC_ALL_VALUES), n, DateTime);
    }
  };
}

// One row of the table. With a setter, the row checks both the stored bytes and the value read
// back; without one, it checks only the reading.
struct Case {
  // Becomes part of the test's name after characters other than letters and digits are replaced,
  // so two rows must not differ only in such characters.
  const char *name;
  uint16_t vr;
  Setter set;         // null: the stored bytes are given as the value
  std::string stored; // the value's bytes
  Reader read;
  std::string out;
};

// Byte strings that contain NULs are built with an explicit length, because a std::string made
// from a bare literal would end at the first NUL.
std::vector<Case> Cases() {
  using S = std::string;
  return {
      // Binary values: native numbers in, little endian bytes stored.
      {"US", kVrUS,
       [](VDicomDS &ds, _DICOMELEMENT *e) {
         // 0x0102 is stored low byte first as 02 01. The short getter returns signed numbers for
         // US as well, so the stored FF FF reads back as -1 and not 65535.
         const int16_t v[] = {0x0102, -1};
         return ds.SetShortValue(e, v, 2);
       },
       S("\x02\x01\xFF\xFF", 4), All(1), "258,-1"},
      {"SS", kVrSS,
       [](VDicomDS &ds, _DICOMELEMENT *e) {
         const int16_t v[] = {-2};
         return ds.SetShortValue(e, v, 1);
       },
       S("\xFE\xFF", 2), All(1), "-2"},
      {"UL", kVrUL,
       [](VDicomDS &ds, _DICOMELEMENT *e) {
         const int32_t v[] = {-1, 7};
         return ds.SetLongValue(e, v, 2);
       },
       S("\xFF\xFF\xFF\xFF\x07\x00\x00\x00", 8), All(2), "-1,7"},
      {"SL", kVrSL,
       [](VDicomDS &ds, _DICOMELEMENT *e) {
         // -100000 is 0xFFFE7960 in two's complement, hence the bytes 60 79 FE FF.
         const int32_t v[] = {-100000};
         return ds.SetLongValue(e, v, 1);
       },
       S("\x60\x79\xFE\xFF", 4), All(2), "-100000"},
      {"AT stores group then element", kVrAT,
       [](VDicomDS &ds, _DICOMELEMENT *e) {
         // A tag is two 16-bit halves, each little endian, with the group first: 0x00100020
         // becomes 10 00 20 00. Stored as one 32-bit number it would be 20 00 10 00, with group
         // and element swapped.
         const int32_t v[] = {0x00100020, 0x7FE00010};
         return ds.SetLongValue(e, v, 2);
       },
       S("\x10\x00\x20\x00\xE0\x7F\x10\x00", 8),
       [](VDicomDS &ds, _DICOMELEMENT *e) {
         // Read through the same 32-bit getter as UL and SL, which must put the group back into
         // the high half.
         const int32_t *tags = ds.GetLongValue(e, 0, 2);
         return tags ? Hex(tags[0]) + "," + Hex(tags[1]) : "null";
       },
       "00100020,7FE00010"},
      {"FL", kVrFL,
       [](VDicomDS &ds, _DICOMELEMENT *e) {
         const float v[] = {1.5f};
         return ds.SetFloatValue(e, v, 1);
       },
       S("\x00\x00\xC0\x3F", 4), All(3), "1.5"},
      {"OF", kVrOF,
       [](VDicomDS &ds, _DICOMELEMENT *e) {
         const float v[] = {-2.0f};
         return ds.SetFloatValue(e, v, 1);
       },
       S("\x00\x00\x00\xC0", 4), All(3), "-2"},
      {"FD", kVrFD,
       [](VDicomDS &ds, _DICOMELEMENT *e) {
         // 0.25, like the FL and OF values above, is exact in binary, so comparing bytes and
         // printed text involves no rounding.
         const double v[] = {0.25};
         return ds.SetDoubleValue(e, v, 1);
       },
       S("\x00\x00\x00\x00\x00\x00\xD0\x3F", 8), All(4), "0.25"},
      {"OB gets a NUL fill", kVrOB,
       [](VDicomDS &ds, _DICOMELEMENT *e) { return ds.SetCharValue(e, "abc", 3); }, S("abc\0", 4),
       All(0), "97,98,99,0"},
      {"UN", kVrUN,
       [](VDicomDS &ds, _DICOMELEMENT *e) { return ds.SetCharValue(e, "\x80\x01", 2); },
       S("\x80\x01", 2), All(0), "128,1"},

      // Decimal strings keep 15 digits, their exponent, and at most 16 characters.
      {"DS integral", kVrDS,
       [](VDicomDS &ds, _DICOMELEMENT *e) {
         // This setter writes "2" and a space to make the length even. FindSetValue writes the
         // same number with a point, as "2.", so the two paths are not interchangeable byte for
         // byte.
         const double v[] = {2.0};
         return ds.SetDoubleValue(e, v, 1);
       },
       "2 ", All(4), "2"},
      {"DS list", kVrDS,
       [](VDicomDS &ds, _DICOMELEMENT *e) {
         const double v[] = {0.5, -3, 1e20};
         return ds.SetDoubleValue(e, v, 3);
       },
       "0.5\\-3\\1e+20", All(4), "0.5,-3,1e+20"},
      {"DS keeps the exponent", kVrDS,
       [](VDicomDS &ds, _DICOMELEMENT *e) {
         // With 15 digits the text would take 20 characters. Digits are given up, not the
         // exponent, since losing that would change the magnitude; the next digit would be a 0, so
         // 15 characters and a fill space remain.
         const double v[] = {1.23456789012345e-100};
         return ds.SetDoubleValue(e, v, 1);
       },
       "1.23456789e-100 ", All(4), "1.23456789e-100"},
      {"DS fits 16 characters", kVrDS,
       [](VDicomDS &ds, _DICOMELEMENT *e) {
         // Fifteen digits would need 18 characters with the sign and "0.", so only 13 decimals are
         // kept. That makes exactly 16 characters and needs no fill.
         const double v[] = {-0.1234567890123456};
         return ds.SetDoubleValue(e, v, 1);
       },
       "-0.1234567890123", All(4), "-0.1234567890123"},
      {"DS text with signs and spaces", kVrDS, nullptr, " +1.5 \\-2e3\\x", All(4), "1.5,-2000,0"},
      {"DS overflow", kVrDS, nullptr, "1e999\\-1e999", All(4), "inf,-inf"},

      // Integer strings.
      {"IS", kVrIS,
       [](VDicomDS &ds, _DICOMELEMENT *e) {
         const int32_t v[] = {12, -7};
         return ds.SetLongValue(e, v, 2);
       },
       "12\\-7 ", All(2), "12,-7"},
      {"IS saturates at 32 bits", kVrIS, nullptr, "99999999999\\-99999999999", All(2),
       "2147483647,-2147483648"},
      {"IS text that is no number reads 0", kVrIS, nullptr, " 42 \\+5\\abc\\7x", All(2),
       "42,5,0,7"},

      // Ages, dates, times, date-times.
      {"AS", kVrAS,
       [](VDicomDS &ds, _DICOMELEMENT *e) {
         // The number is padded to three digits, so 12 with 'Y' becomes "012Y". The two ages and
         // the backslash make 9 bytes, hence the space at the end.
         const _VALUEAGE v[] = {{12, 'Y', 0}, {3, 'D', 0}};
         return ds.SetAgeValue(e, v, 2);
       },
       "012Y\\003D ", All(6), "12Y,3D"},
      {"AS without a unit", kVrAS, nullptr, "012 ", All(6), "12?"},
      {"DA", kVrDA,
       [](VDicomDS &ds, _DICOMELEMENT *e) {
         const _VALUEDATE v[] = {{2008, 6, 24}, {1999, 12, 31}};
         return ds.SetDateValue(e, v, 2);
       },
       "20080624\\19991231 ", All(7), "2008-6-24,1999-12-31"},
      {"DA with points", kVrDA, nullptr, "2008.06.24", All(7), "2008-6-24"},
      {"DA cut short", kVrDA, nullptr, "2008", All(7), "2008-0-0"},
      {"DA field that is no number stops the reading", kVrDA, nullptr, "2008O624", All(7),
       "2008-0-0"},
      {"DA range is refused by the date getter", kVrDA, nullptr, "20080101-20080131", All(7),
       "null"},
      {"TM", kVrTM,
       [](VDicomDS &ds, _DICOMELEMENT *e) {
         // The fraction is the fifth field, after a fourth one left at 0. It is written with all
         // six digits, which gives 13 characters and one fill space.
         const _VALUETIME v[] = {{12, 30, 45, 0, 500000}};
         return ds.SetTimeValue(e, v, 1);
       },
       "123045.500000 ", All(8), "12:30:45.500000"},
      {"TM parts", kVrTM, nullptr, "1230\\12:30:45.5\\123045.123456789", All(8),
       "12:30:0.0,12:30:45.500000,12:30:45.123456"},
      {"TM range is refused by the time getter", kVrTM, nullptr, "10-12", All(8), "null"},
      {"DT", kVrDT,
       [](VDicomDS &ds, _DICOMELEMENT *e) {
         // The offset 100 stands for the digits 0100, one hour, and not for 100 minutes. The
         // result has 26 characters and so gets no fill.
         const _VALUEDATETIME v[] = {{2008, 6, 24, 12, 0, 0, 500000, 100}};
         return ds.SetDateTimeValue(e, v, 1);
       },
       "20080624120000.500000+0100", All(9), "2008-6-24 12:0:0.500000+100"},
      {"DT fraction in microseconds", kVrDT, nullptr, "20080624120000.5+0100", All(9),
       "2008-6-24 12:0:0.500000+100"},
      {"DT offset without a fraction", kVrDT, nullptr, "20080624120000-0500", All(9),
       "2008-6-24 12:0:0.0-500"},
      {"DT reduced precision with offset", kVrDT, nullptr, "2008+0100", All(9),
       "2008-0-0 0:0:0.0+100"},
      {"DT plain", kVrDT, nullptr, "20080624120000", All(9), "2008-6-24 12:0:0.0+0"},

      // Strings.
      {"CS list trimmed", kVrCS,
       [](VDicomDS &ds, _DICOMELEMENT *e) { return ds.SetStringValue(e, "A \0 B", 2); }, "A\\ B",
       All(5), "A|B"},
      {"LO list trimmed", kVrLO,
       [](VDicomDS &ds, _DICOMELEMENT *e) { return ds.SetStringValue(e, " A \0 B \0C", 3); },
       "A\\ B\\C", All(5), "A|B|C"},
      {"UT keeps spaces and backslashes", kVrUT,
       [](VDicomDS &ds, _DICOMELEMENT *e) { return ds.SetStringValue(e, "A \0 B", 2); }, "A \\ B ",
       All(5), "A \\ B "},
      {"UI gets a NUL fill", kVrUI,
       [](VDicomDS &ds, _DICOMELEMENT *e) { return ds.SetStringValue(e, "1.2.3", 1); },
       S("1.2.3\0", 6), All(5), "1.2.3"},
      {"UI list with NUL padding inside", kVrUI, nullptr, S("1.2\0\\3.4", 8), All(5), "1.2|3.4"},
      {"LT is one value", kVrLT, nullptr, "A\\B", All(5), "A\\B "},
      {"PN", kVrPN, nullptr, "DOE^J\\SMITH", All(5), "DOE^J|SMITH"},
  };
}

// Test names show the case's name, not its bytes.
void PrintTo(const Case &c, std::ostream *out) { *out << c.name; }

class TypedValues : public ::testing::TestWithParam<Case> {};

// Runs one row on a data set of its own, so no cached value or leftover element can carry over
// from another row.
TEST_P(TypedValues, ValueInBytesStoredValueOut) {
  const Case &c = GetParam();
  VDicomDS ds;
  _DICOMELEMENT *element = ds.InsertElement(nullptr, 0, VTDIC_TAG(0x0029, 0x1010), c.vr, 0, 0);
  ASSERT_NE(element, nullptr);
  if (c.set) {
    ASSERT_EQ(c.set(ds, element), 1u);
  } else {
    ASSERT_TRUE(SetValue(ds, element, c.stored));
  }
  // Only a setter's result is compared. A value given as raw bytes may gain a fill byte when it is
  // stored: the LT row passes the three bytes "A\B" and reads back "A\B ".
  if (c.set) {
    EXPECT_EQ(ValueOf(ds, element), c.stored);
  }
  EXPECT_EQ(c.read(ds, element), c.out);
}

// GoogleTest accepts only letters, digits and underscores in these names, so "DS keeps the
// exponent" becomes "DS_keeps_the_exponent".
INSTANTIATE_TEST_SUITE_P(EveryVR, TypedValues, ::testing::ValuesIn(Cases()), [](const auto &info) {
  std::string name;
  for (const char *c = info.param.name; *c; ++c)
    name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return name;
});

class Typed : public ::testing::Test {
protected:
  // A test that makes several elements passes a different number for each, so that every one has
  // its own tag and a search by tag finds the right one.
  _DICOMELEMENT *Element(uint16_t vr, const std::string &value, uint16_t number = 0x1010) {
    _DICOMELEMENT *e = ds.InsertElement(nullptr, 0, VTDIC_TAG(0x0029, number), vr, 0, 0);
    // An empty string means that no value is stored at all: the element stays as it was inserted.
    EXPECT_TRUE(value.empty() || SetValue(ds, e, value));
    return e;
  }
  VDicomDS ds;
};

TEST_F(Typed, GettersRefuseOtherTypesAndMissingValues) {
  _DICOMELEMENT *cs = Element(kVrCS, "A\\B\\C");
  EXPECT_EQ(ds.GetShortValue(cs, 0, 1), nullptr);
  EXPECT_EQ(ds.GetDoubleValue(cs, 0, 1), nullptr);
  EXPECT_STREQ(ds.GetStringValue(cs, 2, 1), "C");
  // VTDIC_ALL_VALUES means from the start index to the end, so this succeeds with the two values
  // left, "B" and "C".
  EXPECT_STREQ(ds.GetStringValue(cs, 1, VTDIC_ALL_VALUES), "B");
  EXPECT_EQ(ds.GetStringValue(cs, 3, 1), nullptr);
  // A request is met in full or refused: index 2 exists, but two values from there would pass the
  // end of the three.
  EXPECT_EQ(ds.GetStringValue(cs, 2, 2), nullptr);
  EXPECT_EQ(ds.GetStringValue(cs, 0, 4), nullptr);
  EXPECT_EQ(ds.GetStringValue(cs, 0xFFFFFFF0u, 0x20), nullptr); // no wrap-around
  _DICOMELEMENT *ow = Element(kVrOW, std::string("\x01\x00\x02\x00", 4), 0x1011);
  ASSERT_NE(ds.GetShortValue(ow, 0, VTDIC_ALL_VALUES), nullptr);
  EXPECT_EQ(*ds.GetShortValue(ow, 1, VTDIC_ALL_VALUES), 2);
  // A start index equal to the count is refused even with VTDIC_ALL_VALUES; the result is null,
  // not an empty range.
  EXPECT_EQ(ds.GetShortValue(ow, 2, VTDIC_ALL_VALUES), nullptr);
  // A value of odd length counts whole units only.
  _DICOMELEMENT *odd = ds.InsertElement(nullptr, 0, VTDIC_TAG(0x0029, 0x1013), kVrUS, 0, 0);
  // Five bytes hold two 16-bit units and one spare byte. A third value must be refused below,
  // because reading it would take one byte from beyond the value.
  ASSERT_EQ(ds.InsertBinaryValue(odd, "\x01\x00\x02\x00\x03", 0, 5), 1u);
  EXPECT_EQ(ds.GetCountValue(odd), 2u);
  EXPECT_EQ(ds.GetShortValue(odd, 0, 3), nullptr);
  _DICOMELEMENT *empty = Element(kVrUS, "", 0x1012);
  EXPECT_EQ(ds.GetCountValue(empty), 0u);
  EXPECT_EQ(ds.GetShortValue(empty, 0, VTDIC_ALL_VALUES), nullptr);
  // A sequence holds items rather than values, so it counts 0, its getter returns null and its
  // setter reports 0.
  _DICOMELEMENT *sequence = ds.InsertElement(nullptr, 0, VTDIC_TAG(0x0008, 0x1140), 0, 0, 0);
  EXPECT_EQ(ds.GetCountValue(sequence), 0u);
  EXPECT_EQ(ds.GetCharValue(sequence, 0, 1), nullptr);
  EXPECT_EQ(ds.SetCharValue(sequence, "x", 1), 0u);
  EXPECT_EQ(ds.GetCountValue(nullptr), 0u);
  // Setters check the VR too and leave the value as it was.
  EXPECT_EQ(ds.SetShortValue(cs, nullptr, 0), 0u);
  const double d = 1;
  EXPECT_EQ(ds.SetDoubleValue(cs, &d, 1), 0u);
  // The refused calls left the three strings alone; the final space is the fill that makes five
  // bytes six.
  EXPECT_EQ(ValueOf(ds, cs), "A\\B\\C ");
  // A null source is an error only if values are to be read from it. This must come before the
  // call with count 0, which empties the element that the earlier checks rely on.
  EXPECT_EQ(ds.SetStringValue(cs, nullptr, 1), 0u);
  EXPECT_EQ(ds.SetStringValue(cs, nullptr, 0), 1u); // count 0 empties
  EXPECT_EQ(cs->length, 0u);
}

// A decimal string has no text for NaN or an infinity: both setter paths refuse such a value,
// wherever it stands in the list, and the element keeps what it held.
TEST_F(Typed, DecimalStringsRefuseNonFiniteValues) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  // The bad value stands alone, last and first. In {1.5, infinity} a good value comes before it,
  // so a setter that stored values as it converted them would already have changed the element.
  const std::vector<std::vector<double>> lists = {{nan}, {1.5, infinity}, {-infinity, 2}};
  uint16_t number = 0x1020;
  for (const std::vector<double> &list : lists) {
    _DICOMELEMENT *decimal = Element(kVrDS, "1.25", number++);
    const auto count = static_cast<uint32_t>(list.size());
    EXPECT_EQ(ds.SetDoubleValue(decimal, list.data(), count), 0u);
    // Checked after each path, so that a failure shows which of the two setters changed the value.
    EXPECT_EQ(ValueOf(ds, decimal), "1.25");
    EXPECT_EQ(ds.FindSetValue(nullptr, decimal->tag, list.data(), count, VTDIC_VALUE_DOUBLE),
              nullptr);
    EXPECT_EQ(ValueOf(ds, decimal), "1.25");
  }
  // Binary floating-point VRs hold them as they are.
  _DICOMELEMENT *fd = Element(kVrFD, std::string(8, '\0'), 0x1014);
  EXPECT_EQ(ds.SetDoubleValue(fd, &nan, 1), 1u);
  ASSERT_NE(ds.GetDoubleValue(fd, 0, 1), nullptr);
  // NaN is not equal to itself, so an equality check would fail even for a correct result.
  EXPECT_TRUE(std::isnan(*ds.GetDoubleValue(fd, 0, 1)));
}

TEST_F(Typed, CacheLivesUntilFreeValue) {
  _DICOMELEMENT *lo = Element(kVrLO, "A\\B");
  // Counting a text value splits it and fills the cache that the following lines depend on.
  EXPECT_EQ(ds.GetCountValue(lo), 2u);
  // SetValue replaces the bytes beneath the cache without dropping it. Until FreeValue is called,
  // the count and the strings still describe "A\B", so code that changes bytes this way has to
  // call FreeValue itself.
  ASSERT_TRUE(SetValue(ds, lo, "X\\Y\\Z"));
  EXPECT_EQ(ds.GetCountValue(lo), 2u);
  EXPECT_STREQ(ds.GetStringValue(lo, 0, 1), "A");
  ds.FreeValue(lo);
  // All bits set marks a value that has not been counted. Zero can't serve for that, as it is the
  // valid count of an empty element.
  EXPECT_EQ(lo->valueCount, 0xFFFFFFFFu);
  EXPECT_EQ(lo->values, nullptr);
  EXPECT_EQ(ds.GetCountValue(lo), 3u);
  EXPECT_STREQ(ds.GetStringValue(lo, 0, 1), "X");
  ds.FreeValue(nullptr);
  // A binary value is counted without being read: an input that is gone still counts.
  VDicomFile gone;
  _DICOMELEMENT *pixels = ds.InsertElement(nullptr, 0, VTDIC_TAG(0x0029, 0x1020), kVrOW, 0, 0);
  // Attaches 1000 bytes of a file object that was never opened. The count of 500 follows from the
  // length and the two-byte unit alone; only the getter needs the bytes, and so only it fails.
  ASSERT_EQ(VDicomDSInternals::AttachFileSegment(ds, pixels, &gone, 0, 1000), 1u);
  EXPECT_EQ(ds.GetCountValue(pixels), 500u);
  EXPECT_EQ(pixels->values, nullptr);
  EXPECT_EQ(ds.GetShortValue(pixels, 0, 1), nullptr); // reading it fails
  // A value that shrank after it was counted is read within the count's bounds.
  _DICOMELEMENT *words = Element(kVrUS, std::string(8, '\x01'), 0x1021);
  EXPECT_EQ(ds.GetCountValue(words), 4u);
  // The cached count stays 4 while the value shrinks from 8 bytes to 2. The request for four
  // shorts is still accepted, so the result must have room for four, with the part that has no
  // bytes left reading as 0.
  ASSERT_TRUE(SetValue(ds, words, std::string("\x05\x00", 2)));
  const int16_t *values = ds.GetShortValue(words, 0, 4);
  ASSERT_NE(values, nullptr);
  EXPECT_EQ(values[0], 5);
  EXPECT_EQ(values[3], 0);
}

TEST_F(Typed, Long64) {
  _DICOMELEMENT *is = Element(kVrIS, "99999999999\\-5\\12");
  int64_t values[3] = {};
  EXPECT_EQ(ds.GetLong64Value(is, values, 0, 3), VTDIC_OK);
  // This number does not fit in 32 bits; GetLongValue would return it as 2147483647.
  EXPECT_EQ(values[0], 99999999999);
  EXPECT_EQ(values[1], -5);
  EXPECT_EQ(values[2], 12);
  EXPECT_EQ(ds.GetLong64Value(is, values, 2, 1), VTDIC_OK);
  // The caller's array is filled from its own start, whatever the start index: value 2 of the
  // element lands in values[0].
  EXPECT_EQ(values[0], 12);
  EXPECT_EQ(ds.GetLong64Value(is, values, 2, 2), VTDIC_ERR_ARGUMENT);
  // Added in 32 bits, 0xFFFFFFFF and 2 give 1, which would seem to lie within the three values.
  // The range check must not rely on that sum.
  EXPECT_EQ(ds.GetLong64Value(is, values, 0xFFFFFFFFu, 2), VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(ds.GetLong64Value(is, nullptr, 0, 1), VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(ds.GetLong64Value(nullptr, values, 0, 1), VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(ds.GetLong64Value(Element(kVrDS, "1", 0x1011), values, 0, 1), VTDIC_ERR_ARGUMENT);
  // An element without values is an argument error even when zero values are asked for.
  EXPECT_EQ(ds.GetLong64Value(Element(kVrIS, "", 0x1012), values, 0, 0), VTDIC_ERR_ARGUMENT);
  VDicomDS other;
  _DICOMELEMENT *foreign = other.InsertElement(nullptr, 0, VTDIC_TAG(0x0020, 0x0013), kVrIS, 0, 0);
  // Set just before the last call, so the callback can't influence the checks above. The element
  // used there belongs to another data set but has VR IS, so its VR is not what leads to the
  // result 14.
  ds.SetDebugDS([](_DICOMELEMENT *, uint16_t, void *) -> unsigned int { return 1; }, nullptr);
  EXPECT_EQ(ds.GetLong64Value(foreign, values, 0, 1), 14);
}

TEST_F(Typed, DateAndTimeRanges) {
  _DICOMELEMENT *da = Element(kVrDA, "20080101-20080131\\-20080131\\20080101-\\20080102");
  EXPECT_EQ(ds.GetCountValue(da), 4u);
  // The plain getter refuses only the values it is asked for: index 0 is a range and fails, while
  // index 3 in the same element is a single date and succeeds.
  EXPECT_EQ(ds.GetDateValue(da, 0, 1), nullptr);
  ASSERT_NE(ds.GetDateValue(da, 3, 1), nullptr); // a plain date among ranges
  EXPECT_EQ(Date(*ds.GetDateValue(da, 3, 1)), "2008-1-2");
  struct Expected {
    int32_t type;
    const char *first;
    const char *second;
  };
  // The type is 3 for both ends, 2 for an end only, 1 for a beginning only and 0 for a single
  // date. A lone date is in first even when it is the end, as for "-20080131"; second then has -1
  // in every field.
  const Expected dates[] = {{3, "2008-1-1", "2008-1-31"},
                            {2, "2008-1-31", "-1--1--1"},
                            {1, "2008-1-1", "-1--1--1"},
                            {0, "2008-1-2", "-1--1--1"}};
  for (uint32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // Left uninitialised on purpose of the check: the getter has to fill the unused second date
    // too, or the comparison with -1 has nothing to rely on.
    _VALUEDATERANGE range;
    ASSERT_EQ(ds.GetDateRangeValue(da, i, &range), VTDIC_OK);
    EXPECT_EQ(range.rangeType, dates[i].type);
    EXPECT_EQ(Date(range.first), dates[i].first);
    EXPECT_EQ(Date(range.second), dates[i].second);
  }
  _VALUEDATERANGE range;
  EXPECT_EQ(ds.GetDateRangeValue(da, 4, &range), VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(ds.GetDateRangeValue(da, 0, nullptr), VTDIC_ERR_ARGUMENT);
  _VALUETIMERANGE times;
  EXPECT_EQ(ds.GetTimeRangeValue(da, 0, &times), VTDIC_ERR_ARGUMENT);

  _DICOMELEMENT *tm = Element(kVrTM, "1030-123045.5", 0x1011);
  ASSERT_EQ(ds.GetTimeRangeValue(tm, 0, &times), VTDIC_OK);
  EXPECT_EQ(times.rangeType, 3);
  // Seconds missing from "1030" read as 0, not as the -1 that marks an absent end of a range.
  EXPECT_EQ(Time(times.first), "10:30:0.0");
  EXPECT_EQ(Time(times.second), "12:30:45.500000");

  // A '-' after a full date and time with four digits is a UTC offset, not a separator.
  _DICOMELEMENT *dt = Element(
      kVrDT, "20080101120000-0500-20080102120000.25-0500\\20080101120000-0500\\2008-2009", 0x1012);
  _VALUEDATETIMERANGE dts;
  ASSERT_EQ(ds.GetDateTimeRangeValue(dt, 0, &dts), VTDIC_OK);
  // In the first value the '-' before 0500 starts an offset, the next one separates the two ends,
  // and the last starts the second offset. The fraction .25 becomes 250000 microseconds.
  EXPECT_EQ(dts.rangeType, 3);
  EXPECT_EQ(DateTime(dts.first), "2008-1-1 12:0:0.0-500");
  EXPECT_EQ(DateTime(dts.second), "2008-1-2 12:0:0.250000-500");
  ASSERT_EQ(ds.GetDateTimeRangeValue(dt, 1, &dts), VTDIC_OK);
  EXPECT_EQ(dts.rangeType, 0);
  EXPECT_EQ(dts.first.offset, -500);
  // An unused date-time has 0xFFFF as its fraction, so testing that field for -1 would not
  // recognise it.
  EXPECT_EQ(dts.second.fraction, 0xFFFF);
  ASSERT_EQ(ds.GetDateTimeRangeValue(dt, 2, &dts), VTDIC_OK);
  // Four digits follow the '-' here too, but only a year stands before it, so 2009 is the second
  // end and not an offset.
  EXPECT_EQ(dts.rangeType, 3);
  EXPECT_EQ(dts.second.year, 2009);
}

TEST_F(Typed, RangeSetters) {
  _DICOMELEMENT *da = Element(kVrDA, "");
  // The setter takes the layout that the getter returns: for type 2 the only date is in first and
  // is written after the '-'. The zeros in second are not written for types 0, 1 and 2.
  const _VALUEDATERANGE dates[] = {{3, {2008, 1, 1}, {2008, 1, 31}},
                                   {1, {2008, 2, 1}, {0, 0, 0}},
                                   {2, {2008, 3, 1}, {0, 0, 0}},
                                   {0, {2008, 4, 1}, {0, 0, 0}}};
  ASSERT_EQ(ds.SetDateRangeValue(da, dates, 4), 1u);
  EXPECT_EQ(ValueOf(ds, da), "20080101-20080131\\20080201-\\-20080301\\20080401");
  const _VALUEDATERANGE bad[] = {{4, {2008, 1, 1}, {2008, 1, 1}}};
  // Type 4 is outside 0 to 3 and gives 9, as does a null source. A wrong VR gives 0 instead, so
  // callers should compare with 1 and not test for nonzero.
  EXPECT_EQ(ds.SetDateRangeValue(da, bad, 1), 9u);
  EXPECT_EQ(ds.SetDateRangeValue(da, nullptr, 1), 9u);
  EXPECT_EQ(ValueOf(ds, da), "20080101-20080131\\20080201-\\-20080301\\20080401");

  _DICOMELEMENT *tm = Element(kVrTM, "", 0x1011);
  // A fraction of 5 must be padded on the left to ".000005"; written as ".5" it would read back as
  // half a second.
  const _VALUETIMERANGE times[] = {{3, {10, 0, 0, 0, 0}, {11, 30, 0, 0, 5}}};
  ASSERT_EQ(ds.SetTimeRangeValue(tm, times, 1), 1u);
  EXPECT_EQ(ValueOf(ds, tm), "100000.000000-113000.000005 ");

  _DICOMELEMENT *dt = Element(kVrDT, "", 0x1012);
  const _VALUEDATETIMERANGE values[] = {
      {1, {2008, 1, 1, 12, 0, 0, 0, 12345}, {}}}; // an offset no DT can hold is written as 0
  ASSERT_EQ(ds.SetDateTimeRangeValue(dt, values, 1), 1u);
  EXPECT_EQ(ValueOf(ds, dt), "20080101120000.000000+0000- ");
  // Ranges read back as written.
  _VALUEDATETIMERANGE back;
  ASSERT_EQ(ds.GetDateTimeRangeValue(dt, 0, &back), VTDIC_OK);
  // The '-' that ends the text has no four digits after it, so it is the separator of an open
  // range, although it directly follows an offset.
  EXPECT_EQ(back.rangeType, 1);
  EXPECT_EQ(DateTime(back.first), "2008-1-1 12:0:0.0+0");
  _DICOMELEMENT *us = Element(kVrUS, "", 0x1013);
  EXPECT_EQ(ds.SetDateRangeValue(us, dates, 1), 0u); // wrong VR
}

} // namespace
