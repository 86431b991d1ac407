// Splitting text at a separator.
#include <gtest/gtest.h>

#include <vtr/kernel.h>

#include <string>
#include <vector>

namespace {

// Collects tokens until the call returns something other than VTR_OK; the call itself moves the
// cursor on. The final check tells the normal end, 0, from an error such as a token too long for
// the 16-byte buffer, terminator included.
std::vector<std::string> Split(const char *text, char separator) {
  std::vector<std::string> tokens;
  const char *cursor = text;
  char buffer[16];
  int result;
  while ((result = VtrNextToken(&cursor, separator, buffer, sizeof buffer, nullptr)) == VTR_OK)
    tokens.push_back(buffer);
  EXPECT_EQ(result, 0) << "the walk ends with 0";
  return tokens;
}

TEST(Tokenizer, KeepsEmptyTokens) {
  struct Case {
    const char *text;
    std::vector<std::string> tokens;
  };
  // clang-format off
  const Case cases[] = {{"ORIGINAL\\PRIMARY\\AXIAL", {"ORIGINAL", "PRIMARY", "AXIAL"}},
                        {"A\\\\B", {"A", "", "B"}},
                        {"\\", {"", ""}},
                        {"A\\", {"A", ""}},
                        {"", {""}},
                        {"no separator", {"no separator"}}};
  // clang-format on
  for (const Case &c : cases)
    EXPECT_EQ(Split(c.text, '\\'), c.tokens) << c.text;
}

TEST(Tokenizer, ReportsTheLengthOfATokenThatDoesNotFit) {
  const char *cursor = "12345/6";
  uint32_t length = 0;
  // A null buffer of size 0 serves to measure the token. The length leaves out the terminator, so
  // 5 characters need a buffer of 6.
  EXPECT_EQ(VtrNextToken(&cursor, '/', nullptr, 0, &length), VTR_ERROR_BUFFER);
  EXPECT_EQ(length, 5u);
  char small[5];
  EXPECT_EQ(VtrNextToken(&cursor, '/', small, sizeof small, &length), VTR_ERROR_BUFFER);
  EXPECT_STREQ(cursor, "12345/6") << "the cursor stays";
  char fits[6];
  EXPECT_EQ(VtrNextToken(&cursor, '/', fits, sizeof fits, &length), VTR_OK);
  EXPECT_STREQ(fits, "12345");
  // After a success the cursor stands past the separator, at the start of the next token.
  EXPECT_STREQ(cursor, "6");
}

TEST(Tokenizer, Refusals) {
  const char *cursor = "a";
  char buffer[4];
  // The null character ends the text, so it cannot serve as a separator too.
  EXPECT_EQ(VtrNextToken(&cursor, '\0', buffer, 4, nullptr), VTR_ERROR_ARGUMENT);
  EXPECT_EQ(VtrNextToken(nullptr, '/', buffer, 4, nullptr), VTR_ERROR_ARGUMENT);
}

} // namespace
