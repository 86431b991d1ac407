// ConformanceDS: elements checked against the tag and VR dictionaries.
#include <gtest/gtest.h>

#include <map>

#include "core/thread_io.h"
#include "modules_test_util.h"
#include "temp_folder.h"

using namespace testutil;

namespace {

// Runs ConformanceDS over single elements, nested items and a file on disk, and compares what it
// reports with the flags expected. Collect gathers the reports by element handle, so a test states
// the whole map and a surplus report fails it just as a missing one does. The check answers 1 when
// it has nothing to report and 0 otherwise. The tests set a class first, unless a missing class is
// what they look at, because that alone causes a report. Others hold the side effects: a frozen
// tree, parsed values left alone and bulk values not read.
constexpr uint16_t kVrQQ = VTDIC_VR_CODE('Q', 'Q'); // in no VR table

// Reports for one element are merged by OR in flags, while calls counts each call. The answer is
// handed back to the check: 1 lets it go on, 0 ends it.
struct Reports {
  std::map<_DICOMELEMENT *, uint16_t> flags;
  uint32_t calls = 0;
  unsigned int answer = 1;
};

// userData must point to a Reports. The first report of an element creates its map entry with 0,
// so the OR starts from no flags.
unsigned int Collect(_DICOMELEMENT *element, uint16_t flags, void *userData) {
  auto *reports = static_cast<Reports *>(userData);
  reports->flags[element] |= flags;
  ++reports->calls;
  return reports->answer;
}

// An empty value means that no value is set after the insertion, and expected 0 means that no
// report may come. The text in what becomes part of the test name, so it must stay unique after
// its punctuation is replaced.
struct ElementCase {
  const char *what;
  uint32_t tag;
  uint16_t vr;
  std::string value;
  uint16_t expected;
};

// The count is held against minimum, maximum and step separately. Two values for VM 3 are below
// the minimum and no multiple of 3, so both flags appear; three values for VM 2-2n reach the
// minimum but are no multiple of 2, so only the step flag does. Binary values are counted by size:
// 4 bytes of US are two values, one too many for Rows.
const ElementCase kElements[] = {
    {"conforming", VTDIC_TAG(0x0010, 0x0010), VTDIC_VR_CODE('P', 'N'), "DOE^J", 0},
    {"unknown tag", VTDIC_TAG(0x0011, 0x1010), VTDIC_VR_CODE('L', 'O'), "A",
     VTDIC_CHECK_UNKNOWN_TAG | VTDIC_CHECK_VR_MISMATCH}, // its default VR is UN
    {"unknown tag as UN", VTDIC_TAG(0x0011, 0x1010), VTDIC_VR_CODE('U', 'N'), "AB",
     VTDIC_CHECK_UNKNOWN_TAG},
    {"unknown VR", VTDIC_TAG(0x0010, 0x0010), kVrQQ, "",
     VTDIC_CHECK_UNKNOWN_VR | VTDIC_CHECK_VR_MISMATCH | VTDIC_CHECK_TOO_FEW_VALUES},
    {"VR differs", VTDIC_TAG(0x0010, 0x0010), VTDIC_VR_CODE('S', 'H'), "DOE",
     VTDIC_CHECK_VR_MISMATCH},
    {"too few, not a multiple", VTDIC_TAG(0x0020, 0x0032), VTDIC_VR_CODE('D', 'S'), "1\\2",
     VTDIC_CHECK_TOO_FEW_VALUES | VTDIC_CHECK_VALUE_STEP}, // VM 3
    {"too many", VTDIC_TAG(0x0010, 0x0010), VTDIC_VR_CODE('P', 'N'), "A\\B",
     VTDIC_CHECK_TOO_MANY_VALUES},
    {"empty counts no value", VTDIC_TAG(0x0010, 0x0020), VTDIC_VR_CODE('L', 'O'), "",
     VTDIC_CHECK_TOO_FEW_VALUES},
    {"not a multiple", VTDIC_TAG(0x0018, 0x1620), VTDIC_VR_CODE('I', 'S'), "1\\2\\3",
     VTDIC_CHECK_VALUE_STEP}, // VM 2-2n
    {"a multiple", VTDIC_TAG(0x0018, 0x1620), VTDIC_VR_CODE('I', 'S'), "1\\2\\3\\4", 0},
    {"binary values by length", VTDIC_TAG(0x0028, 0x0010), VTDIC_VR_CODE('U', 'S'),
     std::string(4, '\x01'), VTDIC_CHECK_TOO_MANY_VALUES},
    {"OB is one value", VTDIC_TAG(0x0042, 0x0011), VTDIC_VR_CODE('O', 'B'), std::string(6, 'x'), 0},
    {"UT is one value", VTDIC_TAG(0x0040, 0xA160), VTDIC_VR_CODE('U', 'T'), "A\\B", 0},
    // The other newer bulk VRs hold one value of many units, as OB and OF do.
    {"OD is one value", VTDIC_TAG(0x7FE0, 0x0009), VTDIC_VR_CODE('O', 'D'), std::string(16, 'x'), 0},
    {"OL is one value", VTDIC_TAG(0x0066, 0x0040), VTDIC_VR_CODE('O', 'L'), std::string(8, 'x'), 0},
    {"OV is one value", VTDIC_TAG(0x7FE0, 0x0001), VTDIC_VR_CODE('O', 'V'), std::string(16, 'x'), 0},
};

class ConformanceElement : public testing::TestWithParam<ElementCase> {};

TEST_P(ConformanceElement, Flags) {
  const ElementCase &c = GetParam();
  VDicomDS ds;
  UseClass(ds, kComputedRadiography);
  _DICOMELEMENT *element = ds.InsertElement(nullptr, 0, c.tag, c.vr, 0, 0);
  ASSERT_NE(element, nullptr);
  // The insertion must keep the VR it was given, even one that is in no table or contradicts the
  // dictionary. Otherwise the mismatch rows would check a conforming element.
  ASSERT_EQ(element->vr, c.vr);
  if (!c.value.empty()) {
    ASSERT_TRUE(ds.SetBinaryValue(element, c.value.data(), static_cast<uint32_t>(c.value.size())));
  }
  Reports reports;
  EXPECT_EQ(ds.ConformanceDS(Collect, &reports), c.expected == 0 ? 1u : 0u);
  // Stays empty for a conforming row. Comparing whole maps also fails the row when some other
  // element of the data set is reported.
  std::map<_DICOMELEMENT *, uint16_t> expected;
  if (c.expected)
    expected[element] = c.expected;
  EXPECT_EQ(reports.flags, expected);
  // Without a callback the verdict must be the same, so the answer does not depend on anyone
  // listening.
  EXPECT_EQ(ds.ConformanceDS(nullptr, nullptr), c.expected == 0 ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, ConformanceElement, testing::ValuesIn(kElements),
                         [](const testing::TestParamInfo<ElementCase> &info) {
                           std::string name = info.param.what;
                           // GoogleTest takes only letters, digits and underscores in a parameter
                           // name: "too few, not a multiple" becomes too_few__not_a_multiple. The
                           // cast is needed because isalnum is undefined for negative char values.
                           for (char &ch : name)
                             if (!isalnum(static_cast<unsigned char>(ch)))
                               ch = '_';
                           return name;
                         });

TEST(Conformance, SequencesItemsAndNestedElements) {
  VDicomDS ds;
  UseClass(ds, kComputedRadiography);
  _DICOMELEMENT *sequence = ds.InsertElement(nullptr, 0, VTDIC_TAG(0x0008, 0x1140), 0, 0, 0);
  _DICOMELEMENT *item = ds.InsertElement(sequence, 1, kItem, 0, 1, VTDIC_APPEND);
  _DICOMELEMENT *oddItem =
      ds.InsertElement(sequence, 1, kItem, VTDIC_VR_CODE('O', 'W'), 1, VTDIC_APPEND);
  // Left empty, so the check must descend through sequence and item to find that a value is
  // missing.
  _DICOMELEMENT *nested = Put(ds, item, VTDIC_TAG(0x0008, 0x1155), 0, "");
  ASSERT_TRUE(sequence && item && oddItem && nested);
  Reports reports;
  EXPECT_EQ(ds.ConformanceDS(Collect, &reports), 0u);
  // The sequence and the item inserted with VR 0 are absent from the map: an item is reported for
  // its VR only when it was given one, here OW, that does not fit.
  EXPECT_EQ(reports.flags,
            (std::map<_DICOMELEMENT *, uint16_t>{{oddItem, VTDIC_CHECK_VR_MISMATCH},
                                                 {nested, VTDIC_CHECK_TOO_FEW_VALUES}}));
}

TEST(Conformance, UnknownClassOnlyWithTheFirstElement) {
  VDicomDS ds;
  _DICOMELEMENT *first = Put(ds, nullptr, VTDIC_TAG(0x0010, 0x0010), 0, "A");
  Put(ds, nullptr, VTDIC_TAG(0x0010, 0x0020), 0, "B");
  // An empty last element shows that the check goes on to the end after the class report, and that
  // the element between the two is not blamed for the class.
  _DICOMELEMENT *bad = Put(ds, nullptr, VTDIC_TAG(0x0010, 0x0030), 0, "");
  Reports reports;
  EXPECT_EQ(ds.ConformanceDS(Collect, &reports), 0u);
  EXPECT_EQ(reports.flags,
            (std::map<_DICOMELEMENT *, uint16_t>{{first, VTDIC_CHECK_UNKNOWN_CLASS},
                                                 {bad, VTDIC_CHECK_TOO_FEW_VALUES}}));
  UseClass(ds, kComputedRadiography);
  // With the class set above and a value here, both causes of the earlier reports are gone.
  ds.SetBinaryValue(bad, "20080624", 8);
  EXPECT_EQ(ds.ConformanceDS(nullptr, nullptr), 1u);
}

TEST(Conformance, ZeroAnswerStops) {
  VDicomDS ds;
  UseClass(ds, kComputedRadiography);
  // Both elements have two values where one is allowed, so a check that ignored the answer would
  // make two calls.
  Put(ds, nullptr, VTDIC_TAG(0x0010, 0x0010), 0, "A\\B");
  Put(ds, nullptr, VTDIC_TAG(0x0010, 0x0020), 0, "A\\B");
  Reports reports;
  reports.answer = 0;
  EXPECT_EQ(ds.ConformanceDS(Collect, &reports), 0u);
  EXPECT_EQ(reports.calls, 1u);
  EXPECT_NE(ds.InsertElement(nullptr, 0, VTDIC_TAG(0x0010, 0x0040), 0, 0, 0), nullptr)
      << "the check ended and so did the freeze";
}

// The tree is frozen while the check runs: a callback can change no element list, whichever
// operation it tries.
struct Meddler {
  VDicomDS *ds;
  // A directory record of the data set being checked, on which the key operations are tried.
  _DICOMELEMENT *record;
  // Becomes true once an attempt returns an element. Operations whose result is not looked at are
  // covered by comparing the tree afterwards.
  bool changed = false;
};

// The |= does not short-circuit, so each attempt is made even after an earlier one got through.
unsigned int Meddle(_DICOMELEMENT *element, uint16_t, void *userData) {
  auto *m = static_cast<Meddler *>(userData);
  VDicomDS &ds = *m->ds;
  m->changed |= ds.InsertElement(nullptr, 0, VTDIC_TAG(0x0010, 0x0040), 0, 0, 0) != nullptr;
  m->changed |= ds.InsertElement(element, 0, VTDIC_TAG(0x0010, 0x0050), 0, 0, 0) != nullptr;
  m->changed |= ds.DeleteElement(element) != nullptr;
  m->changed |= ds.InsertKey(m->record, "STUDY", 1) != nullptr;
  ds.InsertModule(0, 1); // answers with the module record of what is there
  ds.DeleteKey(m->record);
  ds.DeleteModule(0);
  ds.ConformanceDS(nullptr, nullptr); // a check inside the check leaves it frozen
  // Tried again after the inner check has ended: if that had lifted the freeze of the outer one,
  // this insertion would succeed.
  m->changed |= ds.InsertElement(nullptr, 0, VTDIC_TAG(0x0010, 0x1010), 0, 0, 0) != nullptr;
  return 1;
}

TEST(Conformance, TreeIsFrozenWhileChecking) {
  VDicomDS ds;
  UseClass(ds, kComputedRadiography);
  Put(ds, nullptr, VTDIC_TAG(0x0010, 0x0010), 0, "A\\B"); // reported
  _DICOMELEMENT *record = ds.InsertKey(nullptr, "PATIENT", 0);
  _DICOMELEMENT *next = ds.InsertKey(nullptr, "PATIENT", 0);
  const auto shape = TreeShape(ds);
  uint32_t link = 0;
  // The link to the next record is a stored value, not a place in the tree, so it is read before
  // and after the check in addition to the shape.
  ds.GetBinaryValue(ChildWith(ds, record, kNextRecord), &link, 4);
  Meddler meddler{&ds, record};
  EXPECT_EQ(ds.ConformanceDS(Meddle, &meddler), 0u);
  EXPECT_FALSE(meddler.changed);
  EXPECT_EQ(TreeShape(ds), shape);
  uint32_t after = 0;
  ds.GetBinaryValue(ChildWith(ds, record, kNextRecord), &after, 4);
  EXPECT_EQ(after, link);
  EXPECT_EQ(ds.GetNextKey(record, 1), next);
  EXPECT_NE(ds.InsertElement(nullptr, 0, VTDIC_TAG(0x0010, 0x0040), 0, 0, 0), nullptr);
}

TEST(Conformance, ParsedValuesOfTheCallerStay) {
  VDicomDS ds;
  UseClass(ds, kComputedRadiography);
  _DICOMELEMENT *parsed = Put(ds, nullptr, VTDIC_TAG(0x0010, 0x0010), 0, "DOE");
  _DICOMELEMENT *unparsed = Put(ds, nullptr, VTDIC_TAG(0x0010, 0x0020), 0, "ID");
  // The returned pointer is the element's own parsed buffer, as the comparison with values below
  // shows. If the check released it, the caller would hold a dangling pointer.
  char *name = ds.GetStringValue(parsed, 0, 1);
  ASSERT_STREQ(name, "DOE");
  EXPECT_EQ(ds.ConformanceDS(nullptr, nullptr), 1u);
  EXPECT_EQ(parsed->values, static_cast<void *>(name));
  EXPECT_STREQ(name, "DOE");
  // A count of 0xFFFFFFFF marks a value that has not been parsed. The check has to parse this text
  // to count it and must then put the element back into that state.
  EXPECT_EQ(unparsed->valueCount, 0xFFFFFFFFu) << "the check's own parse is released";
  EXPECT_EQ(unparsed->values, nullptr);
}

// Reads through the thread's callbacks, counted into the user data.
uint32_t CountingRead(VtrFileHandle handle, void *buffer, uint32_t count, void *user) {
  // The bytes really read are added rather than the number asked for, so a short read at the end
  // of the file is not counted too high.
  const uint32_t read = VtrFileRead(handle, buffer, count, nullptr);
  *static_cast<uint64_t *>(user) += read;
  return read;
}

// Binary values are counted from their lengths: checking a data set whose values stay in its
// file reads none of them, however large the pixel data. The float value is three times what
// the file object reads ahead, so reading it would show in the count even where its start was
// read ahead (implicit VR: no 2-byte length field to stay within).
TEST(Conformance, BinaryValuesAreCountedWithoutReadingThem) {
  constexpr uint32_t kFloatBytes = 3 * kFilePieceSize;
  constexpr uint32_t kBulkBytes = 1024 * 1024;
  TempFolder folder;
  const std::string path = folder.File("image.dcm");
  {
    // The file is written, and this data set destroyed, before the counting callback is installed,
    // so only the loading and checking below are counted.
    VDicomDS source;
    UseClass(source, kComputedRadiography);
    const std::string bulk(kBulkBytes, '\x01');
    Put(source, nullptr, VTDIC_TAG(0x0070, 0x0022), 0, bulk.substr(0, kFloatBytes)); // FL, 2-n
    Put(source, nullptr, VTDIC_TAG(0x7FE0, 0x0009), 0, bulk); // OD
    Put(source, nullptr, VTDIC_TAG(0x7FE0, 0x0010), VTDIC_VR_CODE('O', 'W'), bulk);
    // The pixel data conforms too: 512 x 1024 16-bit samples, two bytes each.
    const std::pair<uint16_t, const char *> layout[] = {
        {0x0002, "1"}, {0x0010, "512"}, {0x0011, "1024"},
        {0x0100, "16"}, {0x0101, "16"}, {0x0102, "15"}, {0x0103, "0"}};
    for (const auto &[element, text] : layout) {
      _DICOMELEMENT *attribute = Put(source, nullptr, VTDIC_TAG(0x0028, element), 0, "");
      ASSERT_TRUE(source.SetConvertValue(attribute, text, 1));
    }
    ASSERT_TRUE(source.SetConvertValue(Put(source, nullptr, VTDIC_TAG(0x0028, 0x0004), 0, ""),
                                       "MONOCHROME2", 1));
    ASSERT_EQ(source.SaveDS(path.c_str(),
                            VTDIC_DS_PART10 | VTDIC_DS_LITTLE_ENDIAN | VTDIC_DS_IMPLICIT_VR),
              VTDIC_OK);
  }

  uint64_t read = 0;
  VtrFileOpenFn open = nullptr;
  VtrFileReadFn counting = CountingRead;
  VtrFileWriteFn write = nullptr;
  VtrFileSeekFn seek = nullptr;
  VtrFileCloseFn close = nullptr;
  void *openUser = nullptr, *readUser = &read, *writeUser = nullptr, *seekUser = nullptr,
       *closeUser = nullptr;
  // An exchange: the locals receive what the thread had before, and the identical call after the
  // check hands that back. Nothing in between may change them.
  vtdic::ExchangeThreadIo(open, counting, write, seek, close, openUser, readUser, writeUser,
                          seekUser, closeUser);
  VDicomDS ds;
  const uint16_t loaded = ds.LoadDS(path.c_str(), 0);
  const uint64_t readByLoad = read;
  // Starts again from zero so that the reads of the check are told apart from those of the load.
  read = 0;
  const unsigned int conforms = ds.ConformanceDS(nullptr, nullptr);
  vtdic::ExchangeThreadIo(open, counting, write, seek, close, openUser, readUser, writeUser,
                          seekUser, closeUser);
  // Asserted only after the callbacks are restored. A failing ASSERT leaves the test at once, and
  // the thread would keep a callback that adds to a local variable that is gone.
  ASSERT_EQ(loaded, VTDIC_OK);
  EXPECT_GT(readByLoad, 0u) << "the file is read through the counting callback";
  EXPECT_EQ(conforms, 1u);
  // The limit is two pieces. The float value is three pieces long and at most one of them can have
  // been read ahead, so reading it would add at least two.
  EXPECT_LT(read, kFloatBytes - kFilePieceSize);
}

TEST(Conformance, MultiplicityStepZeroFromTheCaller) {
  const uint32_t tag = VTDIC_TAG(0x0011, 0x1020);
  // At least one value, no upper limit and step 0. Such a step demands no multiple and cannot
  // serve as a divisor, so three values must pass.
  _DICOMTAG *entry = VDicomTag::Insert(tag, VTDIC_TAG_MASK_EXACT, "Stepless",
                                       VTDIC_VR_CODE('L', 'O'), 1, VTDIC_VM_N, 0);
  ASSERT_NE(entry, nullptr);
  VDicomDS ds;
  UseClass(ds, kComputedRadiography);
  Put(ds, nullptr, tag, 0, "A\\B\\C");
  EXPECT_EQ(ds.ConformanceDS(nullptr, nullptr), 1u);
  // The entry lives in the dictionary, not in the data set, and would stay for later tests. The
  // check above uses EXPECT, so a failure still gets here.
  VDicomTag::Delete(entry);
}

} // namespace
