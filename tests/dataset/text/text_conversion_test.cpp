// Display text of values, both ways, and independence from the process locale.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

#include "dataset/tree/codes.h"
#include "dataset_test_util.h"
#include "peer_tools.h"

using namespace vtdic;
using testutil::SetValue;
using testutil::ValueOf;

namespace {

// The group is odd, hence private, and each case passes its own VR for the element.
constexpr uint32_t kTag = VTDIC_TAG(0x0029, 0x1010);

// The reported size includes the terminating NUL, which is cut off before comparing. The buffer
// starts out as '#' so that the check for the NUL proves the call wrote it; a zeroed buffer would
// pass without it.
std::string Render(VDicomDS &ds, _DICOMELEMENT *element) {
  const uint32_t size = ds.GetConvertValue(element, nullptr);
  if (size == 0)
    return "<none>";
  std::string text(size, '#');
  EXPECT_EQ(ds.GetConvertValue(element, text.data()), size);
  EXPECT_EQ(text.back(), '\0');
  text.pop_back();
  EXPECT_EQ(text.size() + 1, size);
  return text;
}

// One value followed through both directions: stored bytes to display text, then typed text to
// stored bytes. The typed text need not match the shown one, so a case can also cover short forms,
// such as "1/2/2003", and text that starts out different.
struct Case {
  const char *name;
  uint16_t vr;
  std::string stored; // the value before
  std::string shown;  // its display text
  std::string typed;  // display text given back (empty: not parsed)
  // How many values to take from typed, which can be fewer than its separators suggest.
  uint32_t count;
  // Includes the fill byte when the length is odd: a space for text, a zero byte for UI, OB and
  // UN.
  std::string after; // the value stored from it
};

// Test names show the case's name, not its bytes.
void PrintTo(const Case &c, std::ostream *out) { *out << c.name; }

class TextConversion : public ::testing::TestWithParam<Case> {};

TEST_P(TextConversion, BothWays) {
  const Case &c = GetParam();
  VDicomDS ds;
  _DICOMELEMENT *element = ds.InsertElement(nullptr, 0, kTag, c.vr, 0, 0);
  ASSERT_TRUE(SetValue(ds, element, c.stored));
  EXPECT_EQ(Render(ds, element), c.shown);
  // 0xFFFFFFFF is the count of an element that holds no parsed values, so rendering must not leave
  // its parse behind.
  EXPECT_EQ(element->valueCount, 0xFFFFFFFFu); // the parse is released again
  // Cases with no typed text, such as the ranges, check the display only; their count and after
  // are not used.
  if (c.typed.empty())
    return;
  ASSERT_EQ(ds.SetConvertValue(element, c.typed.c_str(), c.count), 1u);
  EXPECT_EQ(ValueOf(ds, element), c.after);
}

// For AS, an unknown unit leaves the number with a blank ("001X" shows "1 "), and a typed number
// without a unit counts as years ("7" becomes "007Y"). IS shows 99999999999 whole, but typing it
// stores the 32-bit maximum 2147483647. LT does not split at backslashes, so its fill space stays
// visible in "A\B ". Binary values are written here as little endian bytes: a typed OW 258 =
// 0x0102 is stored as 02 01.
const Case kCases[] = {
    {"DA", kVrDA, "20080624", "06/24/2008", "06/24/2008", 1, "20080624"},
    {"DA list", kVrDA, "20080624\\19991231", "06/24/2008\\12/31/1999", "1/2/2003\\4/5/2006", 2,
     "20030102\\20060405 "},
    {"DA range", kVrDA, "20080101-20080131", "01/01/2008-01/31/2008", "", 0, ""},
    {"DA open range", kVrDA, "-20080131", "-01/31/2008", "", 0, ""},
    {"AS", kVrAS, "012Y", "12 years", "12 years\\3 days", 2, "012Y\\003D "},
    {"AS units", kVrAS, "004W\\002M\\001X", "4 weeks\\2 months\\1 ", "5 weeks\\6 months\\7", 3,
     "005W\\006M\\007Y"},
    {"AT", kVrAT, std::string("\x10\x00\x10\x00", 4), "0010:0010", "0028:0010", 1,
     std::string("\x28\x00\x10\x00", 4)},
    {"OB", kVrOB, "\x0A\xFF", "0A\\FF", "0a\\ff\\1", 3, std::string("\x0A\xFF\x01\x00", 4)},
    {"UN", kVrUN, "ab", "61\\62", "7F", 1, std::string("\x7F\x00", 2)},
    {"VR not in the table", VTDIC_VR_CODE('X', 'X'), "ab", "61\\62", "01\\02", 2, "\x01\x02"},
    {"TM", kVrTM, "123045.5", "12:30:45.500000", "12:30:45.5", 1, "123045.500000 "},
    {"TM range", kVrTM, "1030-110000.000005", "10:30:00.000000-11:00:00.000005", "", 0, ""},
    {"US", kVrUS, "\xFF\xFF", "65535", "65535\\2", 2, std::string("\xFF\xFF\x02\x00", 4)},
    {"SS", kVrSS, "\xFF\xFF", "-1", "-2", 1, "\xFE\xFF"},
    {"OW", kVrOW, std::string("\x01\x00", 2), "1", "258", 1, std::string("\x02\x01", 2)},
    {"UL", kVrUL, "\xFF\xFF\xFF\xFF", "4294967295", "4294967294", 1, "\xFE\xFF\xFF\xFF"},
    {"SL", kVrSL, "\xFB\xFF\xFF\xFF", "-5", "-6", 1, "\xFA\xFF\xFF\xFF"},
    {"IS", kVrIS, "12\\-7", "12\\-7", "3\\4", 2, "3\\4 "},
    {"IS beyond 32 bits", kVrIS, "99999999999", "99999999999", "99999999999", 1, "2147483647"},
    {"DS", kVrDS, "0.1\\1e-300", "0.1\\1e-300", "2.5\\-1", 2, "2.5\\-1"},
    {"FD", kVrFD, std::string("\x9A\x99\x99\x99\x99\x99\xB9\x3F", 8), "0.1", "0.5", 1,
     std::string("\0\0\0\0\0\0\xE0\x3F", 8)},
    {"FL", kVrFL, std::string("\x00\x00\xC0\x3F", 4), "1.500000", "-2", 1,
     std::string("\0\0\0\xC0", 4)},
    {"OF", kVrOF, std::string("\x00\x00\x80\x3F", 4), "1.000000", "", 0, ""},
    // Wide binary VRs show and take numbers of their own width, never single bytes.
    {"OD", kVrOD, std::string("\0\0\0\0\0\0\xF8\x3F\0\0\0\0\0\0\0\xC0", 16), "1.5\\-2",
     "0.5\\4", 2, std::string("\0\0\0\0\0\0\xE0\x3F\0\0\0\0\0\0\x10\x40", 16)},
    {"OL", kVrOL, std::string("\xFF\xFF\xFF\xFF\x01\0\0\0", 8), "4294967295\\1", "7", 1,
     std::string("\x07\0\0\0", 4)},
    {"SV", kVrSV, std::string("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8), "-1",
     "-9223372036854775808", 1, std::string("\0\0\0\0\0\0\0\x80", 8)},
    {"UV", kVrUV, std::string("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8), "18446744073709551615",
     "18446744073709551614\\ 3", 2,
     std::string("\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x03\0\0\0\0\0\0\0", 16)},
    {"OV", kVrOV, std::string("\x05\0\0\0\0\0\0\0", 8), "5", "6", 1,
     std::string("\x06\0\0\0\0\0\0\0", 8)},
    {"DT", kVrDT, "20080624120000.5+0100", "06/24/2008  12:00:00.500000+100",
     "06/24/2008  12:00:00.500000+100", 1, "20080624120000.500000+0100"},
    {"CS", kVrCS, "A\\B", "A\\B", "X\\Y\\Z", 3, "X\\Y\\Z "},
    {"LO keeps the rest of the text in its last value", kVrLO, "A", "A", "P\\Q\\R", 2, "P\\Q\\R "},
    {"LT is one value", kVrLT, "A\\B", "A\\B ", "C\\D", 1, "C\\D "},
    {"UI", kVrUI, "1.2.3", "1.2.3", "1.2.840", 1, std::string("1.2.840\0", 8)},
};

INSTANTIATE_TEST_SUITE_P(EveryVR, TextConversion, ::testing::ValuesIn(kCases),
                         [](const auto &info) {
                           std::string name;
                           // Test names may not contain blanks, so "DA list" becomes "DA_list".
                           // Two case names must still differ after this replacement. The cast
                           // keeps a negative char from reaching isalnum, where it would be
                           // undefined.
                           for (const char *c = info.param.name; *c; ++c)
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           return name;
                         });

// The same elements are reused from step to step, so each check starts from the value the one
// before it left.
TEST(TextConversionEdges, CountsAndEmptyValues) {
  VDicomDS ds;
  _DICOMELEMENT *cs = ds.InsertElement(nullptr, 0, VTDIC_TAG(0x0008, 0x0060), kVrCS, 0, 0);
  EXPECT_EQ(ds.GetConvertValue(cs, nullptr), 0u); // empty value
  ASSERT_TRUE(SetValue(ds, cs, "A\\B"));
  // Three characters and the NUL; the space that fills the stored value to four bytes is not part
  // of the display text.
  EXPECT_EQ(ds.GetConvertValue(cs, nullptr), 4u);
  // More values asked for than the text holds: only those present are stored.
  ASSERT_EQ(ds.SetConvertValue(cs, "A\\B", 5), 1u);
  EXPECT_EQ(ValueOf(ds, cs), "A\\B ");
  _DICOMELEMENT *da = ds.InsertElement(nullptr, 0, VTDIC_TAG(0x0008, 0x0020), kVrDA, 0, 0);
  // Asking for three dates when the text has one stores that one, with no empty values or
  // separators after it.
  ASSERT_EQ(ds.SetConvertValue(da, "06/24/2008", 3), 1u);
  EXPECT_EQ(ValueOf(ds, da), "20080624");
  // Missing numbers of a date are 0, not those of the value before.
  ASSERT_EQ(ds.SetConvertValue(da, "06/24/2008\\07", 2), 1u);
  // The lone "07" is taken as the month, with day 00 and year 0000. The two dates and the
  // separator make 17 bytes, so a space follows.
  EXPECT_EQ(ValueOf(ds, da), "20080624\\00000700 ");
  ASSERT_EQ(ds.SetConvertValue(cs, "ignored", 0), 1u); // count 0 empties
  EXPECT_EQ(cs->length, 0u);
  // A null text with a nonzero count and a null element are refused with 0, unlike the count of 0
  // above, which succeeds.
  EXPECT_EQ(ds.SetConvertValue(cs, nullptr, 1), 0u);
  EXPECT_EQ(ds.SetConvertValue(nullptr, "A", 1), 0u);
  EXPECT_EQ(ds.GetConvertValue(nullptr, nullptr), 0u);
  // A sequence has no display text of its own, so both directions return 0.
  _DICOMELEMENT *sequence = ds.InsertElement(nullptr, 0, VTDIC_TAG(0x0008, 0x1140), 0, 0, 0);
  EXPECT_EQ(ds.GetConvertValue(sequence, nullptr), 0u);
  EXPECT_EQ(ds.SetConvertValue(sequence, "A", 1), 0u);
}

// A comma-decimal locale made for the test: a host that calls setlocale must not change what is
// written into values or how they are read.
TEST(TextConversionEdges, ProcessLocaleDoesNotMatter) {
  // The process id keeps test programs running at the same time out of each other's folder.
  const auto folder =
      std::filesystem::temp_directory_path() / ("vtdic_locale_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string command =
      "localedef -i de_DE -f UTF-8 " + (folder / "de_DE.UTF-8").string() + " >/dev/null 2>&1";
  // A nonzero status covers both a missing localedef and a failed build of the locale. The folder
  // is removed before the macro, so it is gone even if the macro leaves the test.
  if (std::system(command.c_str()) != 0) {
    std::filesystem::remove_all(folder);
    VTDIC_PEER_UNAVAILABLE("localedef cannot make a de_DE locale (Debian package locales)");
  }
  // The C library looks in LOCPATH for locales, so it has to be set before setlocale asks for the
  // one just built.
  setenv("LOCPATH", folder.c_str(), 1);
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  EXPECT_STREQ(probe, "1,5"); // the locale is really in force

  VDicomDS ds;
  _DICOMELEMENT *pixelSpacing =
      ds.InsertElement(nullptr, 0, VTDIC_TAG(0x0028, 0x0030), kVrDS, 0, 0);
  // Both numbers have a fraction, so a comma written instead of a point would show in the stored
  // text, as would a cut-off fraction when it is read.
  const double spacing[] = {0.5, 1250.25};
  ASSERT_EQ(ds.SetDoubleValue(pixelSpacing, spacing, 2), 1u);
  EXPECT_EQ(ValueOf(ds, pixelSpacing), "0.5\\1250.25 ");
  // Drops the parsed values, so the read below has to come from the stored text.
  ds.FreeValue(pixelSpacing);
  // The index counts from 0, so this is the second value. A parser following the locale would stop
  // at the point and return 1250.
  EXPECT_DOUBLE_EQ(ds.GetDoubleValue(pixelSpacing, 1, 1)[0], 1250.25);
  EXPECT_EQ(Render(ds, pixelSpacing), "0.5\\1250.25");
  _DICOMELEMENT *fl = ds.InsertElement(nullptr, 0, VTDIC_TAG(0x0018, 0x9087), kVrFL, 0, 0);
  // Text to binary: a locale-dependent parse would stop at the point and store 2. Rendering it
  // then covers the binary to text direction, with six decimals.
  ASSERT_EQ(ds.SetConvertValue(fl, "2.75", 1), 1u);
  EXPECT_EQ(Render(ds, fl), "2.750000");
  double factor = 0;
  // The tag is not in the data set yet, so this call also creates the element. The count of 1
  // takes only the first entry of spacing, 0.5.
  _DICOMELEMENT *found =
      ds.FindSetValue(nullptr, VTDIC_TAG(0x0028, 0x1053), spacing, 1, VTDIC_VALUE_DOUBLE);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(ValueOf(ds, found), "0.5 ");
  EXPECT_EQ(ds.FindGetValue(nullptr, VTDIC_TAG(0x0028, 0x1053), &factor, 0, 1, VTDIC_VALUE_DOUBLE),
            1u);
  EXPECT_EQ(factor, 0.5);

  // Locale and environment belong to the whole process, so both are put back for the tests that
  // run after this one.
  std::setlocale(LC_ALL, "C");
  unsetenv("LOCPATH");
  std::filesystem::remove_all(folder);
}

} // namespace
