// The JPEG 2000 options of a data set: defaults, partial copies, refused records left
// unchanged, and the options reaching the coder of inserted frames.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "encoding_test_util.h"

namespace {

using namespace encodingtest;

// Each test works on fresh VDicomDS objects, so no option set in one case can leak into the next.
// The first test checks how the getters fill a caller's record, whole or cut short. The
// parameterised test changes the defaults, sets them, reads them back and then resets them. The
// last test follows a single option into the photometric interpretation written by InsertImage.
TEST(J2kOptions, DefaultsAndPartialCopies) {
  VDicomDS ds;
  _tagFILEJ2KOPTIONS options;
  // The 0xAB fill makes untouched bytes recognisable, so a getter writing past the count it was
  // given is caught.
  std::memset(&options, 0xAB, sizeof options);
  ASSERT_EQ(ds.GetJ2KOptions(&options, 12), VTDIC_OK);
  // The size field reports the bytes asked for, here 12, not the length of the whole record.
  EXPECT_EQ(options.size, 12u);
  EXPECT_EQ(options.colorTransform, 1u);
  EXPECT_EQ(options.reserved3, 1u);
  EXPECT_EQ(options.compressionControl, 0xABABABABu); // past the 12 bytes asked for
  ASSERT_EQ(ds.GetDefaultJ2KOptions(&options, VTDIC_J2K_OPTIONS_SIZE), VTDIC_OK);
  EXPECT_EQ(options.tileWidth, 640u);
  EXPECT_EQ(options.codeBlockWidth, 64u);
  EXPECT_EQ(options.decompositionLevels, 5u);
  EXPECT_EQ(ds.GetJ2KOptions(nullptr, 4), VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(ds.GetJ2KOptions(&options, 0), VTDIC_ERR_ARGUMENT);
  // The two getters refuse the same bad arguments with different codes, so callers cannot share
  // one check for both.
  EXPECT_EQ(ds.GetDefaultJ2KOptions(&options, 0), VTDIC_ERR_J2K_DEFAULTS);
  EXPECT_EQ(ds.GetDefaultJ2KOptions(nullptr, 140), VTDIC_ERR_J2K_DEFAULTS);
}

// The change is applied to a full default record, so each case differs from an accepted record
// only in what it touches. The result is what SetJ2KOptions must return, 0 for accepted.
struct OptionCase {
  const char *what;
  void (*change)(_tagFILEJ2KOPTIONS &);
  uint16_t result;
};

// The second case fails on area: 128 x 128 = 16384. The last case is the accepted one; without it,
// a setter that refused everything would pass the suite.
const OptionCase kOptionCases[] = {
    {"code-block width 48", [](_tagFILEJ2KOPTIONS &o) { o.codeBlockWidth = 48; }, 9},
    {"code-blocks over 4096", [](_tagFILEJ2KOPTIONS &o) { o.codeBlockWidth = o.codeBlockHeight = 128; }, 9},
    {"progression 5", [](_tagFILEJ2KOPTIONS &o) { o.progressionOrder = 5; }, 9},
    {"compression control 4", [](_tagFILEJ2KOPTIONS &o) { o.compressionControl = 4; }, 9},
    {"tile smaller than the levels", [](_tagFILEJ2KOPTIONS &o) { o.tileWidth = 32; }, 9},
    {"wrong size", [](_tagFILEJ2KOPTIONS &o) { o.size = 136; }, 9},
    {"code-blocks 32 x 32", [](_tagFILEJ2KOPTIONS &o) { o.codeBlockWidth = o.codeBlockHeight = 32; }, 0},
};

class OptionChecks : public testing::TestWithParam<OptionCase> {};

TEST_P(OptionChecks, RefusedRecordsLeaveTheOptions) {
  const OptionCase &c = GetParam();
  VDicomDS ds;
  _tagFILEJ2KOPTIONS options, after;
  ASSERT_EQ(ds.GetDefaultJ2KOptions(&options, VTDIC_J2K_OPTIONS_SIZE), VTDIC_OK);
  c.change(options);
  EXPECT_EQ(ds.SetJ2KOptions(&options), c.result);
  ASSERT_EQ(ds.GetJ2KOptions(&after, VTDIC_J2K_OPTIONS_SIZE), VTDIC_OK);
  // A refused record must leave the default width of 64; the accepted case must read back its own
  // 32.
  EXPECT_EQ(after.codeBlockWidth, c.result ? 64u : options.codeBlockWidth);
  // A null record restores the defaults. Only the accepted case proves it, by going from 32 back
  // to 64; in the others the width is 64 already.
  EXPECT_EQ(ds.SetJ2KOptions(nullptr), VTDIC_OK);
  ASSERT_EQ(ds.GetJ2KOptions(&after, VTDIC_J2K_OPTIONS_SIZE), VTDIC_OK);
  EXPECT_EQ(after.codeBlockWidth, 64u);
}

// GoogleTest wants names of letters, digits and underscores, without duplicates: "progression 5"
// becomes "progression_5".
std::string CaseName(const testing::TestParamInfo<OptionCase> &info) {
  std::string name;
  for (const char *p = info.param.what; *p; ++p)
    name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Records, OptionChecks, testing::ValuesIn(kOptionCases), CaseName);

TEST(J2kOptions, TheColourTransformReachesInsertedFrames) {
  Bitmap bitmap;
  MakeBitmap(bitmap, 8, 8, 24, Bytes(8 * 8 * 3, 100));
  // 1 is also the default, so the pass with 0 is the one that shows the option is not ignored.
  for (uint32_t transform : {1u, 0u}) {
    VDicomDS ds;
    _tagFILEJ2KOPTIONS options;
    ASSERT_EQ(ds.GetJ2KOptions(&options, VTDIC_J2K_OPTIONS_SIZE), VTDIC_OK);
    options.colorTransform = transform;
    ASSERT_EQ(ds.SetJ2KOptions(&options), VTDIC_OK);
    ASSERT_EQ(ds.InsertImage(nullptr, &bitmap.record, 0, 6, 3, 0, 0, 0, nullptr, nullptr),
              VTDIC_OK);
    EXPECT_EQ(Text(ds, VTDIC_TAG(0x0028, 0x0004)), transform ? "YBR_RCT" : "RGB");
  }
}

} // namespace
