// Values of many parts: every getter, range getter, search and setter gives each value its own
// part, from the first to the last, with the whole value split once.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "dataset/tree/codes.h"
#include "dataset_test_util.h"

using namespace vtdic;
using testutil::Joined;
using testutil::SetValue;
using testutil::ValueOf;

namespace {

constexpr uint32_t kParts = 20000;

class ManyValues : public ::testing::Test {
protected:
  _DICOMELEMENT *Element(uint16_t vr, const std::string &value) {
    _DICOMELEMENT *element = ds.InsertElement(nullptr, 0, VTDIC_TAG(0x0029, ++number), vr, 0, 0);
    EXPECT_TRUE(SetValue(ds, element, value));
    return element;
  }
  VDicomDS ds;
  uint16_t number = 0x1000;
};

TEST_F(ManyValues, StringsOneByOneAndAllAtOnce) {
  // Spaces around some parts, and a NUL that ends the last (UI padding).
  auto part = [](uint32_t i) {
    return (i % 3 ? "" : " ") + std::to_string(i) + (i % 5 ? "" : "  ");
  };
  _DICOMELEMENT *ui = Element(kVrUI, Joined(kParts, part) + std::string(1, '\0'));
  ASSERT_EQ(ds.GetCountValue(ui), kParts);
  for (uint32_t i = 0; i < kParts; ++i)
    ASSERT_STREQ(ds.GetStringValue(ui, i, 1), std::to_string(i).c_str()) << i;
  // From an index on, the strings lie end to end.
  const char *walk = ds.GetStringValue(ui, kParts - 3, VTDIC_ALL_VALUES);
  ASSERT_NE(walk, nullptr);
  for (uint32_t i = kParts - 3; i < kParts; walk += std::strlen(walk) + 1, ++i)
    EXPECT_EQ(walk, std::to_string(i));
  EXPECT_EQ(ds.GetStringValue(ui, kParts, 1), nullptr);
  EXPECT_EQ(ds.GetStringValue(ui, kParts - 1, 2), nullptr);
}

TEST_F(ManyValues, NumbersAsDoublesIntegersAndThroughTheSearch) {
  auto decimal = [](uint32_t i) { return std::to_string(i) + ".5"; };
  _DICOMELEMENT *decimals = Element(kVrDS, Joined(kParts, decimal));
  const double *doubles = ds.GetDoubleValue(decimals, 0, VTDIC_ALL_VALUES);
  ASSERT_NE(doubles, nullptr);
  for (uint32_t i = 0; i < kParts; ++i)
    ASSERT_EQ(doubles[i], i + 0.5) << i;
  // The search skips the first start values and takes at most count.
  std::vector<double> found(kParts);
  ASSERT_EQ(ds.FindGetValue(nullptr, decimals->tag, found.data(), kParts - 100, kParts, 4), 100u);
  EXPECT_EQ(found[0], kParts - 100 + 0.5);
  EXPECT_EQ(found[99], kParts - 1 + 0.5);
  EXPECT_EQ(ds.FindGetValue(nullptr, decimals->tag, nullptr, kParts, 1, 4), 0u);

  // Integers beyond 32 bits between small ones: whole through GetLong64Value.
  constexpr int64_t kLarge = int64_t{10000000000};
  auto integer = [](uint32_t i) { return std::to_string(i % 2 ? int64_t{i} : kLarge + i); };
  _DICOMELEMENT *is = Element(kVrIS, Joined(kParts, integer));
  const int32_t *saturated = ds.GetLongValue(is, 0, VTDIC_ALL_VALUES);
  ASSERT_NE(saturated, nullptr);
  EXPECT_EQ(saturated[kParts - 2], INT32_MAX);
  EXPECT_EQ(saturated[kParts - 1], static_cast<int32_t>(kParts - 1));
  std::vector<int64_t> wide(3);
  ASSERT_EQ(ds.GetLong64Value(is, wide.data(), kParts - 3, 3), VTDIC_OK);
  EXPECT_EQ(wide, (std::vector<int64_t>{kParts - 3, kLarge + kParts - 2, kParts - 1}));
  std::vector<int32_t> longs(kParts);
  ASSERT_EQ(ds.FindGetValue(nullptr, is->tag, longs.data(), 1, kParts, 2), kParts - 1);
  EXPECT_EQ(longs[kParts - 2], static_cast<int32_t>(kParts - 1));
}

TEST_F(ManyValues, RangesByIndex) {
  auto range = [](uint32_t i) {
    const std::string day = "200801" + std::to_string(10 + i % 20);
    return i % 2 ? day : day + "-20091231";
  };
  _DICOMELEMENT *da = Element(kVrDA, Joined(kParts, range));
  for (uint32_t i : {0u, 1u, kParts / 2 + 1, kParts - 2, kParts - 1}) {
    SCOPED_TRACE(i);
    _VALUEDATERANGE dates;
    ASSERT_EQ(ds.GetDateRangeValue(da, i, &dates), VTDIC_OK);
    EXPECT_EQ(dates.rangeType, i % 2 ? 0 : 3);
    EXPECT_EQ(dates.first.day, static_cast<int16_t>(10 + i % 20));
    EXPECT_EQ(dates.second.year, i % 2 ? -1 : 2009);
  }
  _VALUEDATERANGE dates;
  EXPECT_EQ(ds.GetDateRangeValue(da, kParts, &dates), VTDIC_ERR_ARGUMENT);
}

TEST_F(ManyValues, SettersJoinEveryValue) {
  // Strings of a list VR lose the spaces at the end of each and at the start of the first.
  std::string strings;
  for (uint32_t i = 0; i < kParts; ++i)
    strings += (i % 2 ? " A" : "B ") + std::to_string(i) + ' ' + '\0';
  _DICOMELEMENT *cs = Element(kVrCS, "");
  ASSERT_EQ(ds.SetStringValue(cs, strings.data(), kParts), 1u);
  const std::string expected =
      Joined(kParts, [](uint32_t i) { return (i % 2 ? " A" : "B ") + std::to_string(i); });
  EXPECT_EQ(ValueOf(ds, cs), expected + std::string(expected.size() % 2, ' '));

  std::vector<double> doubles(kParts);
  for (uint32_t i = 0; i < kParts; ++i)
    doubles[i] = i * 0.25;
  _DICOMELEMENT *decimals = Element(kVrDS, "");
  ASSERT_EQ(ds.SetDoubleValue(decimals, doubles.data(), kParts), 1u);
  const double *back = ds.GetDoubleValue(decimals, 0, VTDIC_ALL_VALUES);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(std::vector<double>(back, back + kParts), doubles);
}

} // namespace
