// The matching kinds of C-FIND, one table: rule, key, stored value, whether it matches.
#include <gtest/gtest.h>

#include <string>

#include "qr_match.h"

namespace {

struct MatchCase {
  const char *name;
  MatchRule rule;
  // The key comes from the query and the value from the stored instance, where a backslash
  // separates several values.
  const char *key, *value;
  bool matches;
};

class MatchTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(MatchTest, KeyAgainstValue) {
  const MatchCase &c = GetParam();
  EXPECT_EQ(KeyMatches(c.rule, c.key, c.value), c.matches) << c.key << " / " << c.value;
}

constexpr MatchRule kText = MatchRule::kText, kName = MatchRule::kName, kUid = MatchRule::kUid,
                    kDate = MatchRule::kDate, kTime = MatchRule::kTime,
                    kDateTime = MatchRule::kDateTime;

// A bound covers all of the period it names: 1300 as upper bound takes in 130059.999 but not
// 130100, and 20010102 takes in that whole day. A zone suffix such as +0100 is left out of the
// comparison. A lone star counts as no condition and matches an empty value, while C* does not.
// The question mark stands for one character, not one byte, so it covers the two bytes C3 9C.
const MatchCase kCases[] = {
    {"UniversalEmpty", kText, "", "CT", true},
    {"UniversalSpaces", kDate, "  ", "20010101", true},
    {"UniversalStar", kName, "*", "", true},
    {"SingleText", kText, "CT", "CT", true},
    {"SingleTextOther", kText, "CT", "MR", false},
    {"TextCaseCounts", kText, "ct", "CT", false},
    {"TextPaddingIgnored", kText, "CT ", "CT", true},
    {"NameAnyCase", kName, "doe^john", "DOE^John", true},
    {"NameOtherName", kName, "doe^jane", "DOE^John", false},
    {"PrefixWildcard", kName, "DOE*", "DOE^JOHN", true},
    {"SuffixWildcard", kText, "*JOHN", "DOE^JOHN", true},
    {"QuestionOneCharacter", kText, "D?E*", "DOE^J", true},
    {"QuestionNotEmpty", kText, "DOE?", "DOE", false},
    {"QuestionNoPrefix", kText, "D?E", "DOE^J", false},
    {"StarsBacktrack", kText, "a*b*c", "aXbYbZc", true},
    {"StarsTailMismatch", kText, "a*b*c", "aXbYcZ", false},
    {"StarMatchesEmpty", kText, "DOE*", "DOE", true},
    {"QuestionIsOneUtf8Character", kName, "M?LLER", "M\xC3\x9CLLER", true},
    {"NameUtf8Exact", kName, "M\xC3\x9CLLER", "m\xC3\x9CLLER", true},
    {"EmptyValueOnlyUniversal", kText, "CT", "", false},
    {"WildcardEmptyValue", kText, "C*", "", false},
    {"AnyOfSeveralValues", kText, "MR", "CT\\MR", true},
    {"NoneOfSeveralValues", kText, "US", "CT\\MR", false},
    {"UidSingle", kUid, "1.2.3", "1.2.3", true},
    {"UidPrefixIsNotMatch", kUid, "1.2", "1.2.3", false},
    {"UidNoWildcard", kUid, "1.2*", "1.2.3", false},
    {"UidListHit", kUid, "1.2.4\\1.2.3", "1.2.3", true},
    {"UidListMiss", kUid, "1.2.4\\1.2.5", "1.2.3", false},
    {"DateSingle", kDate, "20010101", "20010101", true},
    {"DateSingleOther", kDate, "20010101", "20010102", false},
    {"DateRangeInside", kDate, "20010101-20011231", "20010615", true},
    {"DateRangeFirstDay", kDate, "20010101-20011231", "20010101", true},
    {"DateRangeLastDay", kDate, "20010101-20011231", "20011231", true},
    {"DateRangeAfter", kDate, "20010101-20011231", "20020101", false},
    {"DateUpToBefore", kDate, "-20001231", "20010101", false},
    {"DateUpToHit", kDate, "-20001231", "19991231", true},
    {"DateFromHit", kDate, "20010101-", "20010101", true},
    {"DateFromMiss", kDate, "20010101-", "20001231", false},
    {"DateOldForm", kDate, "2001.01.01", "20010101", true},
    {"DateEmptyValue", kDate, "20010101-", "", false},
    {"TimeRangeInside", kTime, "1200-1300", "123000", true},
    {"TimeUpperBoundTakesItsMinute", kTime, "1200-1300", "130059.999", true},
    {"TimeAfterRange", kTime, "1200-1300", "130100", false},
    {"TimeBeforeRange", kTime, "1200-1300", "115959.999999", false},
    {"TimeUpTo", kTime, "-1200", "115959.123", true},
    {"TimeOldForm", kTime, "12:00-13:00", "12:30:00", true},
    {"DateTimeRange", kDateTime, "20010101-20010102", "20010101120000", true},
    {"DateTimeRangeMiss", kDateTime, "20010102-", "20010101235959", false},
    {"DateTimeZoneLeftOut", kDateTime, "20010101-20010101", "20010101120000+0100", true},
};

// The prefix makes this suite Table/MatchTest, which keeps it apart from the plain MatchTest suite
// below.
INSTANTIATE_TEST_SUITE_P(Table, MatchTest, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Names, UIDs, dates, times and date-times have rules of their own; LO and CS stand for the
// representations matched as plain text.
TEST(MatchRuleTest, FromVr) {
  EXPECT_EQ(RuleForVr("PN"), MatchRule::kName);
  EXPECT_EQ(RuleForVr("UI"), MatchRule::kUid);
  EXPECT_EQ(RuleForVr("DA"), MatchRule::kDate);
  EXPECT_EQ(RuleForVr("TM"), MatchRule::kTime);
  EXPECT_EQ(RuleForVr("DT"), MatchRule::kDateTime);
  EXPECT_EQ(RuleForVr("LO"), MatchRule::kText);
  EXPECT_EQ(RuleForVr("CS"), MatchRule::kText);
}

// Many stars over a long value: the matcher's cost stays at key length times value length.
TEST(MatchTest, ManyStarsOverLongValue) {
  // With no b in the value the first key can only fail. Its 16 characters against 100000 give some
  // 1.6 million steps at most, whereas trying every placement of the seven a's would practically
  // never end.
  const std::string value(100000, 'a');
  EXPECT_FALSE(KeyMatches(MatchRule::kText, "*a*a*a*a*a*a*a*b", value));
  // Here the last star takes whatever follows the seven a's, so the same value matches.
  EXPECT_TRUE(KeyMatches(MatchRule::kText, "*a*a*a*a*a*a*a*", value));
}

} // namespace
