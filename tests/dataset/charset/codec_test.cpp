// Text bytes of every character set against their Unicode text, both ways: single-byte sets,
// ISO 2022 escapes and the resets at delimiters, person name groups, UTF-8, GB18030 and GBK,
// and bytes a set does not define.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "dataset/charset/character_set.h"
#include "dataset/charset/text_codec.h"

using namespace vtdic::charset;

namespace {

enum Direction { kBoth, kDecodeOnly };

struct CodecCase {
  const char *name;
  const char *term; // the value of (0008,0005)
  TextKind kind;
  std::string bytes;
  std::string text; // UTF-8
  Direction direction;
};

std::ostream &operator<<(std::ostream &out, const CodecCase &c) { return out << c.name; }

const std::string kRepl = "\xEF\xBF\xBD"; // U+FFFD

const CodecCase kCases[] = {
    {"Latin1", "ISO_IR 100", TextKind::kPersonName, "Buc^J\xe9r\xf4me", "Buc^Jérôme", kBoth},
    {"Latin2", "ISO_IR 101", TextKind::kValues, "\xb1", "ą", kBoth},
    {"Latin3", "ISO_IR 109", TextKind::kValues, "\xa1", "Ħ", kBoth},
    {"Latin4", "ISO_IR 110", TextKind::kValues, "\xa1", "Ą", kBoth},
    {"Cyrillic", "ISO_IR 144", TextKind::kPersonName, "\xbb\xee\xda" "ce\xdc\xd1yp\xd3",
     "Люкceмбypг", kBoth},
    {"Arabic", "ISO_IR 127", TextKind::kPersonName, "\xe2\xc8\xc7\xe6\xea^\xe4\xe6\xd2\xc7\xd1",
     "قباني^لنزار", kBoth},
    {"Greek", "ISO_IR 126", TextKind::kPersonName, "\xc4\xe9\xef\xed\xf5\xf3\xe9\xef\xf2",
     "Διονυσιος", kBoth},
    {"Hebrew", "ISO_IR 138", TextKind::kPersonName, "\xf9\xf8\xe5\xef^\xe3\xe1\xe5\xf8\xe4",
     "שרון^דבורה", kBoth},
    {"Latin5", "ISO_IR 148", TextKind::kValues, "\xd0", "Ğ", kBoth},
    {"Latin9", "ISO_IR 203", TextKind::kValues, "\xa4", "€", kBoth},
    {"Katakana", "ISO_IR 13", TextKind::kValues, "\xd4\xcf\xc0\xde", "ﾔﾏﾀﾞ", kBoth},
    {"Thai", "ISO_IR 166", TextKind::kValues, "\xa1", "ก", kBoth},
    {"Utf8", "ISO_IR 192", TextKind::kPersonName,
     "Wang^XiaoDong=\xe7\x8e\x8b^\xe5\xb0\x8f\xe6\x9d\xb1", "Wang^XiaoDong=王^小東", kBoth},
    {"Gb18030", "GB18030", TextKind::kPersonName, "Wang^XiaoDong=\xcd\xf5^\xd0\xa1\xb6\xab",
     "Wang^XiaoDong=王^小东", kBoth},
    {"Gb18030FourBytes", "GB18030", TextKind::kValues, "\x94\x39\xfc\x36", "😀", kBoth},
    // A trail byte of 05/12 is no value delimiter.
    {"GbkBackslashTrail", "GBK", TextKind::kValues, "\xcd\xf5\x81\x5c", "王乗", kBoth},
    // ISO 2022: the escapes of the Japanese, Korean and Chinese examples, written back the same.
    {"JapaneseIr87", "\\ISO 2022 IR 87", TextKind::kPersonName,
     "Yamada^Tarou=\x1b$B;3ED\x1b(B^\x1b$BB@O:\x1b(B=\x1b$B$d$^$@\x1b(B^\x1b$B$?$m$&\x1b(B",
     "Yamada^Tarou=山田^太郎=やまだ^たろう", kBoth},
    {"JapaneseIr13Ir87", "ISO 2022 IR 13\\ISO 2022 IR 87", TextKind::kPersonName,
     "\xd4\xcf\xc0\xde^\xc0\xdb\xb3=\x1b$B;3ED\x1b(J^\x1b$BB@O:\x1b(J=\x1b$B$d$^$@\x1b(J^"
     "\x1b$B$?$m$&\x1b(J",
     "ﾔﾏﾀﾞ^ﾀﾛｳ=山田^太郎=やまだ^たろう", kBoth},
    {"JapaneseIr159", "\\ISO 2022 IR 159", TextKind::kValues, "\x1b$(D0!\x1b(B", "丂", kBoth},
    {"KoreanIr149", "\\ISO 2022 IR 149", TextKind::kPersonName,
     "Hong^Gildong=\x1b$)C\xfb\xf3^\x1b$)C\xd1\xce\xd4\xd7=\x1b$)C\xc8\xab^\x1b$)C\xb1\xe6\xb5\xbf",
     "Hong^Gildong=洪^吉洞=홍^길동", kBoth},
    {"ChineseIr58", "\\ISO 2022 IR 58", TextKind::kValues, "\x1b$)A\xcd\xf5", "王", kBoth},
    // Switching G1 between two single-byte sets, back to the first at the end.
    {"Latin1ToGreek", "ISO 2022 IR 100\\ISO 2022 IR 126", TextKind::kValues,
     "\xe9\x1b-F\xe1\x1b-A", "éα", kBoth},
    // Each value starts in the initial state: the second is designated again.
    {"ValuesReset", "\\ISO 2022 IR 149", TextKind::kValues, "\x1b$)C\xfb\xf3\\\x1b$)C\xfb\xf3",
     "洪\\洪", kBoth},
    // Two-byte G0 ends at a control character; what follows is ASCII again.
    {"LineEndResets", "\\ISO 2022 IR 87", TextKind::kSingleText, "\x1b$B;3\r\nED",
     "山\r\nED", kDecodeOnly},
    // A backslash of ST, LT and UT is a character, not a delimiter: G1 stays designated.
    {"SingleTextKeepsG1", "\\ISO 2022 IR 149", TextKind::kSingleText,
     "\x1b$)C\xfb\xf3\\\xfb\xf3", "洪\\洪", kDecodeOnly},
    // In a person name "^" resets G1: the bytes after it are not Korean any more.
    {"CaretResetsG1", "\\ISO 2022 IR 149", TextKind::kPersonName, "\x1b$)C\xfb\xf3^\xd1\xce",
     "洪^" + kRepl + kRepl, kDecodeOnly},
    {"ValueSeparatorResetsG1", "\\ISO 2022 IR 149", TextKind::kValues, "\x1b$)C\xfb\xf3\\\xfb",
     "洪\\" + kRepl, kDecodeOnly},
    // Bytes the set does not define: one replacement each, nothing dropped, nothing read past.
    {"AsciiHighByte", "", TextKind::kValues, "A\xe9" "B", "A" + kRepl + "B", kDecodeOnly},
    {"ArabicUndefined", "ISO_IR 127", TextKind::kValues, "\xa1", kRepl, kDecodeOnly},
    {"Utf8Truncated", "ISO_IR 192", TextKind::kValues, "A\xe7\x8e", "A" + kRepl, kDecodeOnly},
    // Overlong forms and code points past U+10FFFF are no characters: each byte is replaced.
    {"Utf8OverlongSlash", "ISO_IR 192", TextKind::kValues, "\xe0\x80\xaf", kRepl + kRepl + kRepl,
     kDecodeOnly},
    {"Utf8OverlongFourBytes", "ISO_IR 192", TextKind::kValues, "\xf0\x80\x80\xaf",
     kRepl + kRepl + kRepl + kRepl, kDecodeOnly},
    {"Utf8PastTheLastCodePoint", "ISO_IR 192", TextKind::kValues, "\xf4\x90\x80\x80",
     kRepl + kRepl + kRepl + kRepl, kDecodeOnly},
    {"Utf8Stray", "ISO_IR 192", TextKind::kValues, "\xff\xc0\xaf", kRepl + kRepl + kRepl,
     kDecodeOnly},
    {"Utf8Surrogate", "ISO_IR 192", TextKind::kValues, "\xed\xa0\x80",
     kRepl + kRepl + kRepl, kDecodeOnly},
    {"Gb18030Truncated", "GB18030", TextKind::kValues, "A\xcd", "A" + kRepl, kDecodeOnly},
    {"LoneJisByteAtEnd", "\\ISO 2022 IR 87", TextKind::kValues, "\x1b$B;", kRepl, kDecodeOnly},
    {"KoreanLoneByte", "\\ISO 2022 IR 149", TextKind::kValues, "\x1b$)C\xfb", kRepl,
     kDecodeOnly},
    {"UnknownEscape", "\\ISO 2022 IR 87", TextKind::kValues, "\x1b(ZA", kRepl + "(ZA",
     kDecodeOnly},
    {"EscapeWithoutExtensions", "ISO_IR 100", TextKind::kValues, "\x1b$B", "\x1b$B",
     kDecodeOnly},
};

class Codec : public testing::TestWithParam<CodecCase> {};

TEST_P(Codec, BytesAndText) {
  const CodecCase &c = GetParam();
  TermReport report;
  const CharacterSet set = ParseCharacterSet(c.term, &report);
  std::string text;
  const bool clean = DecodeText(set, c.kind, c.bytes, text);
  EXPECT_EQ(text, c.text);
  EXPECT_EQ(clean, c.text.find(kRepl) == std::string::npos);
  if (c.direction == kBoth) {
    std::string bytes;
    ASSERT_EQ(EncodeText(set, c.kind, c.text, bytes), EncodeResult::kDone);
    EXPECT_EQ(bytes, c.bytes);
  }
}

INSTANTIATE_TEST_SUITE_P(CharacterSets, Codec, testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A value that ends inside a character or an escape: the bytes that would complete it follow
// in memory, but belong to no value. The decoder reads none of them, whether they are there
// (a view into a longer buffer) or not (a buffer of exactly the value's size).
struct CutCase {
  const char *name;
  const char *term;
  std::string bytes; // the value and what follows it
  size_t length;     // the value's own bytes
  std::string text;
};

std::ostream &operator<<(std::ostream &out, const CutCase &c) { return out << c.name; }

const CutCase kCuts[] = {
    {"Utf8Lead", "ISO_IR 192", "A\xc3\xa9", 2, "A" + kRepl},
    {"Utf8ThreeBytes", "ISO_IR 192", "\xe5\xb1\xb1", 2, kRepl},
    {"JisX0208Pair", "\\ISO 2022 IR 87", "\x1b$B\x30\x21", 4, kRepl},
    {"KsX1001Pair", "\\ISO 2022 IR 149", "\x1b$)C\xb0\xa1", 5, kRepl},
    {"EscapeOfTwoBytes", "ISO 2022 IR 100", "A\x1b-A", 3, "A" + kRepl + "-"},
    {"EscapeOfOneByte", "ISO 2022 IR 100", "A\x1b-A", 2, "A" + kRepl},
};

class Cut : public testing::TestWithParam<CutCase> {};

TEST_P(Cut, NothingPastTheValueIsRead) {
  const CutCase &c = GetParam();
  TermReport report;
  const CharacterSet set = ParseCharacterSet(c.term, &report);
  std::string text;
  DecodeText(set, TextKind::kValues, std::string_view(c.bytes).substr(0, c.length), text);
  EXPECT_EQ(text, c.text);
  const std::unique_ptr<char[]> exact(new char[c.length]);
  std::memcpy(exact.get(), c.bytes.data(), c.length);
  text.clear();
  EXPECT_FALSE(DecodeText(set, TextKind::kValues, std::string_view(exact.get(), c.length), text));
  EXPECT_EQ(text, c.text);
}

INSTANTIATE_TEST_SUITE_P(CharacterSets, Cut, testing::ValuesIn(kCuts),
                         [](const auto &info) { return std::string(info.param.name); });

struct RefusalCase {
  const char *name;
  const char *term;
  std::string text;
  EncodeResult result;
};

std::ostream &operator<<(std::ostream &out, const RefusalCase &c) { return out << c.name; }

const RefusalCase kRefusals[] = {
    {"GreekInLatin1", "ISO_IR 100", "Δ", EncodeResult::kNotRepresentable},
    {"AccentInDefault", "", "é", EncodeResult::kNotRepresentable},
    // Without code extensions a single-byte set cannot switch to another.
    {"KanjiInKatakanaOnly", "ISO_IR 13", "山", EncodeResult::kNotRepresentable},
    {"HangulInJapanese", "\\ISO 2022 IR 87", "홍", EncodeResult::kNotRepresentable},
    {"EmojiInGbk", "GBK", "😀", EncodeResult::kNotRepresentable},
    {"BadUtf8ForUtf8", "ISO_IR 192", "A\xff", EncodeResult::kNotUtf8},
    {"BadUtf8ForLatin1", "ISO_IR 100", "\xe9", EncodeResult::kNotUtf8},
    {"BadUtf8ForGb18030", "GB18030", "\xc3", EncodeResult::kNotUtf8},
};

class Refusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(Refusal, TextTheSetCannotHold) {
  const RefusalCase &c = GetParam();
  TermReport report;
  std::string bytes;
  EXPECT_EQ(EncodeText(ParseCharacterSet(c.term, &report), TextKind::kValues, c.text, bytes),
            c.result);
}

INSTANTIATE_TEST_SUITE_P(CharacterSets, Refusal, testing::ValuesIn(kRefusals),
                         [](const auto &info) { return std::string(info.param.name); });

struct TermCase {
  const char *name;
  const char *value;
  Repertoire repertoire;
  bool extensions;
  CodeElement g0, g1;
  bool guessed, ignored;
};

std::ostream &operator<<(std::ostream &out, const TermCase &c) { return out << c.name; }

using E = CodeElement;
using R = Repertoire;
const TermCase kTerms[] = {
    {"Empty", "", R::kCodeElements, false, E::kAscii, E::kNone, false, false},
    {"Latin1", "ISO_IR 100", R::kCodeElements, false, E::kAscii, E::kLatin1, false, false},
    {"PaddedLatin1", "ISO_IR 100 ", R::kCodeElements, false, E::kAscii, E::kLatin1, false,
     false},
    {"Hyphen", "ISO-IR 100", R::kCodeElements, false, E::kAscii, E::kLatin1, true, false},
    {"NoSpace", "ISO_IR100", R::kCodeElements, false, E::kAscii, E::kLatin1, true, false},
    {"LowerCase", "iso_ir 144", R::kCodeElements, false, E::kAscii, E::kCyrillic, true, false},
    {"Iso2022Squeezed", "ISO2022IR100", R::kCodeElements, true, E::kAscii, E::kLatin1, true,
     false},
    {"Iso8859Name", "ISO-8859-7", R::kCodeElements, false, E::kAscii, E::kGreek, true, false},
    {"Utf8Name", "UTF-8", R::kUtf8, false, E::kAscii, E::kNone, true, false},
    {"Gb18030", "GB18030", R::kGb18030, false, E::kAscii, E::kNone, false, false},
    {"Japanese", "\\ISO 2022 IR 87", R::kCodeElements, true, E::kAscii, E::kNone, false, false},
    {"JapaneseKatakana", "ISO 2022 IR 13\\ISO 2022 IR 87", R::kCodeElements, true, E::kJisRoman,
     E::kKatakana, false, false},
    {"Unknown", "ISO_IR 999", R::kCodeElements, false, E::kAscii, E::kNone, false, true},
    // UTF-8 first stands alone; UTF-8 later cannot be switched to.
    {"Utf8WithOthers", "ISO_IR 192\\ISO 2022 IR 87", R::kUtf8, false, E::kAscii, E::kNone,
     false, true},
    {"Utf8Later", "ISO 2022 IR 100\\ISO_IR 192", R::kCodeElements, true, E::kAscii, E::kLatin1,
     false, true},
};

class Terms : public testing::TestWithParam<TermCase> {};

TEST_P(Terms, ReadAsTheSetTheyName) {
  const TermCase &c = GetParam();
  TermReport report;
  const CharacterSet set = ParseCharacterSet(c.value, &report);
  EXPECT_EQ(set.repertoire, c.repertoire);
  EXPECT_EQ(set.extensions, c.extensions);
  if (c.repertoire == R::kCodeElements) {
    EXPECT_EQ(set.g0, c.g0);
    EXPECT_EQ(set.g1, c.g1);
  }
  EXPECT_EQ(report.guessed, c.guessed);
  EXPECT_EQ(report.ignored, c.ignored);
}

INSTANTIATE_TEST_SUITE_P(SpecificCharacterSet, Terms, testing::ValuesIn(kTerms),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
