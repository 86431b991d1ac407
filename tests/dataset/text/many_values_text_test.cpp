// Display text of values with many parts: each value rendered from its own part (ranges and
// integers beyond 32 bits included), and text of many values parsed back.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "dataset/tree/codes.h"
#include "dataset_test_util.h"

using namespace vtdic;
using testutil::Joined;
using testutil::SetValue;
using testutil::ValueOf;

namespace {

// Passed as the value count when text is parsed back, so it has to match the number of parts
// joined below.
constexpr uint32_t kParts = 20000;

std::string Render(VDicomDS &ds, _DICOMELEMENT *element) {
  const uint32_t size = ds.GetConvertValue(element, nullptr);
  std::string text(size, '\0');
  if (size == 0 || ds.GetConvertValue(element, text.data()) != size)
    return "<none>";
  text.pop_back(); // the NUL
  return text;
}

// How one VR stores part number index and how that part is displayed. Both are plain function
// pointers, so the lambdas below cannot capture anything.
struct Case {
  const char *name;
  uint16_t vr;
  std::string (*stored)(uint32_t index);
  std::string (*shown)(uint32_t index);
};

// Pads to two digits: 7 gives "07", 28 stays "28".
std::string Two(uint32_t value) { return (value < 10 ? "0" : "") + std::to_string(value); }

// Text and number vary with the index, so a part rendered from its neighbour's bytes shows up. For
// IS, index 3 gives 2^40 | 3 = 1099511627779, while index 4 gives plain 4. For DA, index 29 stores
// "20080102-" and shows "01/02/2008-".
const Case kCases[] = {
    {"LO", kVrLO, [](uint32_t i) { return " N" + std::to_string(i) + " "; },
     [](uint32_t i) { return "N" + std::to_string(i); }},
    {"DS", kVrDS, [](uint32_t i) { return std::to_string(i) + ".25"; },
     [](uint32_t i) { return std::to_string(i) + ".25"; }},
    // Every third beyond 32 bits: read again whole.
    {"IS", kVrIS,
     [](uint32_t i) { return std::to_string(i % 3 ? int64_t{i} : int64_t{1} << 40 | i); },
     [](uint32_t i) { return std::to_string(i % 3 ? int64_t{i} : int64_t{1} << 40 | i); }},
    // Ranges between plain dates and times: each range read from its own part.
    {"DA", kVrDA, [](uint32_t i) { return "200801" + Two(1 + i % 28) + (i % 2 ? "-" : ""); },
     [](uint32_t i) { return "01/" + Two(1 + i % 28) + "/2008" + (i % 2 ? "-" : ""); }},
    {"TM", kVrTM, [](uint32_t i) { return (i % 2 ? "-" : "") + Two(i % 24) + "3000"; },
     [](uint32_t i) { return (i % 2 ? "-" : "") + Two(i % 24) + ":30:00.000000"; }},
};

void PrintTo(const Case &c, std::ostream *out) { *out << c.name; }

class ManyValuesText : public ::testing::TestWithParam<Case> {};

TEST_P(ManyValuesText, EveryValueFromItsOwnPart) {
  const Case &c = GetParam();
  VDicomDS ds;
  _DICOMELEMENT *element = ds.InsertElement(nullptr, 0, VTDIC_TAG(0x0029, 0x1010), c.vr, 0, 0);
  ASSERT_TRUE(SetValue(ds, element, Joined(kParts, c.stored)));
  EXPECT_EQ(Render(ds, element), Joined(kParts, c.shown));
}

// The names go into the test names unchanged, so they may hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(ListVRs, ManyValuesText, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ManyValuesTextEdges, ManyValuesParsedBack) {
  VDicomDS ds;
  _DICOMELEMENT *decimals = ds.InsertElement(nullptr, 0, VTDIC_TAG(0x0029, 0x1010), kVrDS, 0, 0);
  const std::string text = Joined(kParts, [](uint32_t i) { return std::to_string(i) + ".5"; });
  ASSERT_EQ(ds.SetConvertValue(decimals, text.c_str(), kParts), 1u);
  // An odd length gets one trailing space, an even one none.
  EXPECT_EQ(ValueOf(ds, decimals), text + std::string(text.size() % 2, ' '));
  _DICOMELEMENT *lo = ds.InsertElement(nullptr, 0, VTDIC_TAG(0x0029, 0x1011), kVrLO, 0, 0);
  const std::string names = Joined(kParts, [](uint32_t i) { return "N" + std::to_string(i); });
  ASSERT_EQ(ds.SetConvertValue(lo, names.c_str(), kParts), 1u);
  EXPECT_EQ(ValueOf(ds, lo), names + std::string(names.size() % 2, ' '));
}

TEST(ManyValuesTextEdges, RangesOfAValueChangedSinceItWasCounted) {
  // The parse says three values, the text now holds one: only that one is shown.
  VDicomDS ds;
  _DICOMELEMENT *da = ds.InsertElement(nullptr, 0, VTDIC_TAG(0x0008, 0x0020), kVrDA, 0, 0);
  ASSERT_TRUE(SetValue(ds, da, "20080101-\\20080102-\\20080103-"));
  // Counting parses the value, which sets up the count of three that the shorter text below no
  // longer matches.
  ASSERT_EQ(ds.GetCountValue(da), 3u);
  ASSERT_TRUE(SetValue(ds, da, "20080104-20080105"));
  EXPECT_EQ(Render(ds, da), "01/04/2008-01/05/2008");
}

} // namespace
