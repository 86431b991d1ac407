// VDicomDS's character set additions on data sets: the nearest Specific Character Set wins,
// values written back in it or refused, whole data sets converted to UTF-8, and the reports.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "dataset/tree/codes.h"
#include "dataset_test_util.h"

using namespace vtdic;
using testutil::SetValue;
using testutil::ValueOf;

namespace {

constexpr uint32_t kCharset = VTDIC_TAG(0x0008, 0x0005);
constexpr uint32_t kName = VTDIC_TAG(0x0010, 0x0010);
constexpr uint32_t kComments = VTDIC_TAG(0x0010, 0x4000); // LT
constexpr uint32_t kSequence = VTDIC_TAG(0x0008, 0x1140);
constexpr uint32_t kStudyDate = VTDIC_TAG(0x0008, 0x0020);

std::string Utf8Of(VDicomDS &ds, _DICOMELEMENT *element) {
  const uint32_t size = ds.GetUTF8Value(element, nullptr, 0);
  if (size == 0)
    return "<none>";
  std::string text(size, '#');
  EXPECT_EQ(ds.GetUTF8Value(element, text.data(), size), size);
  text.pop_back();
  return text;
}

_DICOMELEMENT *Add(VDicomDS &ds, _DICOMELEMENT *parent, uint32_t tag, const std::string &bytes) {
  _DICOMELEMENT *element = ds.InsertElement(parent, parent != nullptr, tag, 0, 0, 0);
  EXPECT_NE(element, nullptr);
  if (element && !bytes.empty()) {
    EXPECT_TRUE(SetValue(ds, element, bytes));
  }
  return element;
}

_DICOMELEMENT *AddItem(VDicomDS &ds, _DICOMELEMENT *sequence) {
  return ds.InsertElement(sequence, 1, kTagItem, 0, 1, VTDIC_APPEND);
}

// Reports of the debug callback: (element, flags).
using Reports = std::vector<std::pair<_DICOMELEMENT *, uint16_t>>;
unsigned int Record(_DICOMELEMENT *element, uint16_t flags, void *userData) {
  static_cast<Reports *>(userData)->emplace_back(element, flags);
  return 1;
}

// Root Latin-1; the first item Greek with a nested item of its own; the second item none.
struct NestedSets {
  VDicomDS ds;
  _DICOMELEMENT *rootName, *greekName, *deepName, *plainName;
  NestedSets() {
    Add(ds, nullptr, kCharset, "ISO_IR 100");
    rootName = Add(ds, nullptr, kName, "Buc^J\xe9r\xf4me");
    _DICOMELEMENT *sequence = Add(ds, nullptr, kSequence, "");
    _DICOMELEMENT *greek = AddItem(ds, sequence);
    Add(ds, greek, kCharset, "ISO_IR 126");
    greekName = Add(ds, greek, kName, "\xc4\xe9\xef");
    _DICOMELEMENT *inner = AddItem(ds, Add(ds, greek, kSequence, ""));
    deepName = Add(ds, inner, kName, "\xe1");
    plainName = Add(ds, AddItem(ds, sequence), kName, "\xe9");
  }
};

TEST(CharsetValues, NearestSpecificCharacterSetWins) {
  NestedSets set;
  EXPECT_EQ(Utf8Of(set.ds, set.rootName), "Buc^Jérôme");
  EXPECT_EQ(Utf8Of(set.ds, set.greekName), "Διο");
  EXPECT_EQ(Utf8Of(set.ds, set.deepName), "α");  // the Greek item's, one level up
  EXPECT_EQ(Utf8Of(set.ds, set.plainName), "é"); // the root's
}

TEST(CharsetValues, GetterResults) {
  VDicomDS ds;
  _DICOMELEMENT *name = Add(ds, nullptr, kName, "Doe^John  ");
  _DICOMELEMENT *date = Add(ds, nullptr, kStudyDate, "20080624");
  _DICOMELEMENT *empty = Add(ds, nullptr, kComments, "");
  EXPECT_EQ(Utf8Of(ds, name), "Doe^John"); // padding removed
  EXPECT_EQ(ds.GetUTF8Value(empty, nullptr, 0), 1u);
  EXPECT_EQ(ds.GetUTF8Value(date, nullptr, 0), 0u); // not a text VR
  EXPECT_EQ(ds.GetUTF8Value(nullptr, nullptr, 0), 0u);
  // A buffer too small is left alone.
  char small[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(ds.GetUTF8Value(name, small, sizeof small), 9u);
  EXPECT_EQ(std::string(small, 4), "xxxx");
}

TEST(CharsetValues, SetWritesTheElementsCharacterSet) {
  NestedSets set;
  EXPECT_EQ(set.ds.SetUTF8Value(set.deepName, "Ωμέγα"), VTDIC_OK);
  EXPECT_EQ(ValueOf(set.ds, set.deepName), "\xd9\xec\xdd\xe3\xe1 "); // Greek, padded
  EXPECT_EQ(Utf8Of(set.ds, set.deepName), "Ωμέγα");
  // Greek is not in the root's Latin-1: refused, the value stays.
  EXPECT_EQ(set.ds.SetUTF8Value(set.plainName, "Ωμέγα"), VTDIC_ERR_NOT_REPRESENTABLE);
  EXPECT_EQ(ValueOf(set.ds, set.plainName), "\xe9 ");
  EXPECT_EQ(set.ds.SetUTF8Value(set.plainName, "\xff"), VTDIC_ERR_ARGUMENT); // not UTF-8
  EXPECT_EQ(set.ds.SetUTF8Value(set.plainName, nullptr), VTDIC_ERR_ARGUMENT);
  _DICOMELEMENT *date = Add(set.ds, nullptr, kStudyDate, "20080624");
  EXPECT_EQ(set.ds.SetUTF8Value(date, "2008"), VTDIC_ERR_ARGUMENT);
}

TEST(CharsetValues, SetWritesEscapesForCodeExtensions) {
  VDicomDS ds;
  Add(ds, nullptr, kCharset, "\\ISO 2022 IR 87");
  _DICOMELEMENT *name = Add(ds, nullptr, kName, "");
  ASSERT_EQ(ds.SetUTF8Value(name, "Yamada^Tarou=山田^太郎"), VTDIC_OK);
  EXPECT_EQ(ValueOf(ds, name), "Yamada^Tarou=\x1b$B;3ED\x1b(B^\x1b$BB@O:\x1b(B");
  EXPECT_EQ(Utf8Of(ds, name), "Yamada^Tarou=山田^太郎");
}

TEST(CharsetValues, ConvertRewritesEveryLevel) {
  NestedSets set;
  ASSERT_EQ(set.ds.ConvertUTF8DS(0), VTDIC_OK);
  EXPECT_EQ(ValueOf(set.ds, set.rootName), "Buc^Jérôme");
  EXPECT_EQ(ValueOf(set.ds, set.greekName), "Διο");
  EXPECT_EQ(ValueOf(set.ds, set.deepName), "α");
  EXPECT_EQ(ValueOf(set.ds, set.plainName), "é");
  std::vector<std::string> terms;
  for (_DICOMELEMENT *term = set.ds.FindFirstElement(nullptr, kCharset, 0); term;
       term = set.ds.FindNextElement(term, 0))
    terms.push_back(ValueOf(set.ds, term));
  EXPECT_EQ(terms, (std::vector<std::string>{"ISO_IR 192", "ISO_IR 192"}));
  EXPECT_EQ(Utf8Of(set.ds, set.greekName), "Διο");
}

TEST(CharsetValues, ConvertAddsARootTermOnlyWhenNeeded) {
  VDicomDS ascii;
  Add(ascii, nullptr, kName, "Doe^John");
  ASSERT_EQ(ascii.ConvertUTF8DS(0), VTDIC_OK);
  EXPECT_EQ(ascii.FindFirstElement(nullptr, kCharset, 1), nullptr);

  // A Korean item under a root without a term: the item's term is rewritten, the root needs
  // none since everything it governs stayed ASCII.
  VDicomDS korean;
  _DICOMELEMENT *item = AddItem(korean, Add(korean, nullptr, kSequence, ""));
  Add(korean, item, kCharset, "\\ISO 2022 IR 149");
  _DICOMELEMENT *name = Add(korean, item, kName, "\x1b$)C\xc8\xab");
  ASSERT_EQ(korean.ConvertUTF8DS(0), VTDIC_OK);
  EXPECT_EQ(ValueOf(korean, name), "홍 ");
  EXPECT_EQ(korean.FindFirstElement(nullptr, kCharset, 1), nullptr);
}

TEST(CharsetValues, ConvertRefusesInvalidBytesUnlessAsked) {
  VDicomDS ds;
  Reports reports;
  ds.SetDebugDS(Record, &reports);
  _DICOMELEMENT *name = Add(ds, nullptr, kName, "Caf\xe9");
  _DICOMELEMENT *comments = Add(ds, nullptr, kComments, "\xff");
  EXPECT_EQ(ds.ConvertUTF8DS(0), VTDIC_ERR_INVALID_TEXT);
  EXPECT_EQ(reports, (Reports{{name, VTDIC_CHECK_TEXT_REPLACED},
                              {comments, VTDIC_CHECK_TEXT_REPLACED}}));
  EXPECT_EQ(ValueOf(ds, name), "Caf\xe9");
  EXPECT_EQ(ds.FindFirstElement(nullptr, kCharset, 1), nullptr);

  ASSERT_EQ(ds.ConvertUTF8DS(1), VTDIC_OK);
  EXPECT_EQ(ValueOf(ds, name), "Caf\xef\xbf\xbd");
  _DICOMELEMENT *term = ds.FindFirstElement(nullptr, kCharset, 1);
  ASSERT_NE(term, nullptr);
  EXPECT_EQ(ValueOf(ds, term), "ISO_IR 192");
}

// A damaged input's (0008,0005) of undefined length: read as the default repertoire, and the
// conversion refuses before it changes anything.
TEST(CharsetValues, ConvertRefusesATermThatHoldsItems) {
  VDicomDS ds;
  _DICOMELEMENT *name = Add(ds, nullptr, kName, "Doe");
  _DICOMELEMENT *sequence = Add(ds, nullptr, kSequence, "");
  _DICOMELEMENT *item = AddItem(ds, sequence);
  ASSERT_NE(ds.InsertElement(item, 1, kCharset, kVrCS, 1, 0), nullptr);
  _DICOMELEMENT *inner = Add(ds, item, kName, "Caf\xe9");
  EXPECT_EQ(Utf8Of(ds, inner), "Caf\xef\xbf\xbd");
  EXPECT_EQ(ds.ConvertUTF8DS(1), VTDIC_ERR_READ);
  EXPECT_EQ(ValueOf(ds, inner), "Caf\xe9");
  EXPECT_EQ(ValueOf(ds, name), "Doe ");
}

TEST(CharsetValues, MisspeltAndUnknownTermsAreReported) {
  VDicomDS ds;
  Reports reports;
  ds.SetDebugDS(Record, &reports);
  _DICOMELEMENT *term = Add(ds, nullptr, kCharset, "ISO-IR 100");
  _DICOMELEMENT *name = Add(ds, nullptr, kName, "J\xe9r\xf4me");
  EXPECT_EQ(Utf8Of(ds, name), "Jérôme");
  EXPECT_EQ(reports, (Reports{{term, VTDIC_CHECK_CHARSET_GUESSED},
                              {term, VTDIC_CHECK_CHARSET_GUESSED}}));
  reports.clear();
  ASSERT_TRUE(SetValue(ds, term, "KLINGON"));
  EXPECT_EQ(Utf8Of(ds, name), "J\xef\xbf\xbdr\xef\xbf\xbdme");
  // Utf8Of asks twice: for the size, then for the text.
  EXPECT_EQ(reports, (Reports{{term, VTDIC_CHECK_CHARSET_IGNORED},
                              {name, VTDIC_CHECK_TEXT_REPLACED},
                              {term, VTDIC_CHECK_CHARSET_IGNORED},
                              {name, VTDIC_CHECK_TEXT_REPLACED}}));
}

TEST(CharsetValues, ForeignElementIsReported) {
  VDicomDS ds, other;
  Reports reports;
  ds.SetDebugDS(Record, &reports);
  _DICOMELEMENT *foreign = Add(other, nullptr, kName, "A");
  EXPECT_EQ(ds.GetUTF8Value(foreign, nullptr, 0), 0u);
  EXPECT_EQ(ds.SetUTF8Value(foreign, "B"), VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(reports, (Reports{{foreign, VTDIC_CHECK_FOREIGN_ELEMENT},
                              {foreign, VTDIC_CHECK_FOREIGN_ELEMENT}}));
}

// 100,000 items, each with a name under the root's set: the lookup of the set stays near the
// element, and the conversion walks the tree once per pass.
TEST(CharsetValues, HundredThousandNames) {
  constexpr uint32_t kItems = 100000;
  VDicomDS ds;
  Add(ds, nullptr, kCharset, "ISO_IR 100");
  _DICOMELEMENT *sequence = Add(ds, nullptr, kSequence, "");
  std::vector<_DICOMELEMENT *> names;
  names.reserve(kItems);
  for (uint32_t i = 0; i < kItems; ++i)
    names.push_back(Add(ds, AddItem(ds, sequence), kName, "J\xe9r\xf4me"));
  for (_DICOMELEMENT *name : names)
    ASSERT_EQ(ds.GetUTF8Value(name, nullptr, 0), sizeof "Jérôme");
  ASSERT_EQ(ds.ConvertUTF8DS(0), VTDIC_OK);
  EXPECT_EQ(ValueOf(ds, names.back()), "Jérôme");
}

} // namespace
