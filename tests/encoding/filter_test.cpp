// The image-file filter entry points on real files: fltSave writes valid Secondary Capture
// files (dcmdump, dciodvfy) that pydicom decodes to the saved bitmap, in every format code;
// fltInfo, fltLoad and fltComment read them back, with the refusals and limits of each.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <cstring>
#include <set>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include <vtdic/filter.h>

#include "encoding_test_util.h"
#include "peer_tools.h"
#include "temp_folder.h"

namespace {

using namespace encodingtest;

// PydicomValues changes into the temporary folder before it runs the script, so a path relative to
// the test's own working directory would not be found there.
const std::string kHelper = std::string(VTDIC_SOURCE_DIR) + "/tests/decoding/stored_samples.py";

// Zeroes the whole request first, so the comment slots a test does not set stay null. The request
// borrows the characters of the path and the bitmap record; it copies neither.
VTDIC_FILTER_SAVE_REQUEST SaveRequest(const std::string &path, int32_t format,
                                      const struct_VANTRO_Bitmap &bitmap, int32_t quality = 0) {
  VTDIC_FILTER_SAVE_REQUEST request{};
  request.size = VTDIC_FILTER_SAVE_REQUEST_SIZE;
  request.fileName = path.c_str();
  request.format = format;
  request.bitmap = &bitmap;
  request.quality = quality;
  return request;
}

// A 6 x 4 bitmap of the depth with distinct values; 8 bits with a colour palette when asked.
void Picture(Bitmap &bitmap, int32_t bits, bool palette) {
  Bytes rows;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) {
      // The value runs from 0 to 23, so no product wraps in a byte: at 23 the three colour
      // components are 230, 20 and 69. With a palette the value itself is the pixel, an index into
      // the 24 entries below.
      const int v = y * 6 + x;
      if (bits == 24)
        rows.insert(rows.end(), {uint8_t(v * 10), uint8_t(250 - v * 10), uint8_t(v * 3)});
      else
        rows.push_back(uint8_t(palette ? v : v * 10));
    }
  // Four bytes per entry, of which the loop sets three; the fourth stays 0.
  uint8_t quads[4 * 24] = {};
  for (int i = 0; i < 24; ++i) { // every component reaching full range somewhere
    quads[4 * i] = uint8_t(i * 11);
    quads[4 * i + 1] = uint8_t(255 - i * 7);
    quads[4 * i + 2] = uint8_t(i == 23 ? 255 : i * 5);
  }
  MakeBitmap(bitmap, 6, 4, bits, rows, palette ? quads : nullptr, palette ? 24 : 0);
}

// The stored values pydicom reads, one per sample.
// With a decoder, pydicom reads the peer's native decompression (native.dcm) of the file.
std::vector<uint32_t> PydicomValues(const TempFolder &folder, const std::string &path,
                                    const char *decoder) {
  const std::string out = folder.File("values.raw");
  // The steps are joined with &&, so a failure of the folder change, the decoder or the script
  // gives a non-zero status. Because of the folder change, native.dcm lands in the temporary
  // folder and goes with it.
  std::string command = "cd '" + folder.Path() + "' && ";
  if (decoder)
    command += std::string(decoder) + " '" + path + "' native.dcm && ";
  command += "/usr/bin/python3 " + kHelper + " '" + path + "' '" + out + "'" +
             (decoder ? " native.dcm" : "");
  // A failure is recorded but does not stop the function. If the script wrote no output, the
  // result is empty and the caller's comparison fails as well.
  EXPECT_EQ(std::system((command + " >/dev/null 2>&1").c_str()), 0) << command;
  std::ifstream in(out, std::ios::binary);
  const std::vector<char> bytes(std::istreambuf_iterator<char>(in), {});
  // The script's output is read as four bytes per sample, lowest byte first: 01 02 00 00 becomes
  // 513. Assembling the value by shifts makes the result independent of the byte order of the
  // machine.
  std::vector<uint32_t> values(bytes.size() / 4);
  for (size_t i = 0; i < values.size(); ++i)
    for (int b = 0; b < 4; ++b)
      values[i] |= uint32_t{uint8_t(bytes[i * 4 + b])} << (8 * b);
  return values;
}

// The bitmap's values in pydicom's order: RGB for 24 bits, indexes or levels otherwise.
std::vector<uint32_t> BitmapValues(const struct_VANTRO_Bitmap &bitmap) {
  std::vector<uint32_t> values;
  // The row buffer has the full line length, which may include padding; the loop below stops at
  // the width, so padding never reaches the result.
  Bytes row(bitmap.bytesPerLine);
  for (int32_t r = 0; r < bitmap.height; ++r) {
    VtrGetRow(&bitmap, row.data(), r, bitmap.bytesPerLine);
    for (int32_t x = 0; x < bitmap.width; ++x)
      if (bitmap.bitsPerPixel == 24)
        values.insert(values.end(), {row[3 * x + 2], row[3 * x + 1], row[3 * x]});
      else
        values.push_back(row[x]);
  }
  return values;
}

// Gives only the text a command printed; its exit status is dropped, so a caller has to judge the
// text.
std::string Output(const std::string &command) { return peers::Run(command).output; }

struct SaveCase {
  const char *what;
  int32_t format, bits;
  bool palette;
  // In these cases 0 stands for a lossless save, and the test compares samples only then.
  int32_t quality;
  const char *transferSyntax;
  const char *photometric;
  const char *decoder; // the peer that decompresses it for pydicom, or null
};

class Saves : public testing::TestWithParam<SaveCase> {};

// Each case is saved once and then checked from outside in: the peers parse the file, the library
// loads it and its key attributes are compared, and for lossless cases the samples are compared
// with the bitmap.
TEST_P(Saves, ValidSecondaryCaptureThatPeersDecodeToTheBitmap) {
  VTDIC_REQUIRE_PEERS("/usr/bin/python3", "dcmdump", "dciodvfy");
  const SaveCase &c = GetParam();
  TempFolder folder;
  const std::string path = folder.File("saved.dcm");
  Bitmap bitmap;
  Picture(bitmap, c.bits, c.palette);
  VTDIC_FILTER_SAVE_REQUEST request = SaveRequest(path, c.format, bitmap.record, c.quality);
  ASSERT_EQ(fltSave(&request), VTDIC_FILTER_OK);

  // Only the exit status counts here: dcmdump has to be able to parse the whole file.
  EXPECT_EQ(std::system(("dcmdump -q '" + path + "' >/dev/null 2>&1").c_str()), 0);
  const std::string report = Output("dciodvfy '" + path + "'");
  // The verdict rests on the printed report, so warnings are accepted and a single line with the
  // word Error fails the case.
  EXPECT_EQ(report.find("Error"), std::string::npos) << report;
  VDicomDS ds;
  ASSERT_EQ(ds.LoadDS(path.c_str(), 0), VTDIC_OK);
  EXPECT_EQ(Text(ds, VTDIC_TAG(0x0002, 0x0010)), c.transferSyntax);
  EXPECT_EQ(Text(ds, VTDIC_TAG(0x0028, 0x0004)), c.photometric);
  // The UID of Secondary Capture Image Storage, expected for each format code and pixel type.
  EXPECT_EQ(Text(ds, VTDIC_TAG(0x0008, 0x0016)), "1.2.840.10008.5.1.4.1.1.7");
  // Lossy frames do not return the exact samples, so for them the transfer syntax, the photometric
  // interpretation and the validator's report are all that is checked.
  if (c.quality == 0) {
    EXPECT_EQ(PydicomValues(folder, path, c.decoder), BitmapValues(bitmap.record));
  }
}

// The format code picks the compression and the bitmap picks the photometric interpretation: code
// 90 gives PALETTE COLOR for an 8-bit bitmap with a palette and RGB for a 24-bit one. A decoder is
// named only for the lossless JPEG and JPEG 2000 cases; native and RLE files go to pydicom
// directly.
const SaveCase kSaveCases[] = {
    {"gray", 89, 8, false, 0, "1.2.840.10008.1.2.1", "MONOCHROME2", nullptr},
    {"palette", 90, 8, true, 0, "1.2.840.10008.1.2.1", "PALETTE COLOR", nullptr},
    {"colour", 90, 24, false, 0, "1.2.840.10008.1.2.1", "RGB", nullptr},
    {"gray RLE", 125, 8, false, 0, "1.2.840.10008.1.2.5", "MONOCHROME2", nullptr},
    {"colour RLE", 126, 24, false, 0, "1.2.840.10008.1.2.5", "RGB", nullptr},
    {"gray JPEG quality 0 is lossless", 127, 8, false, 0, "1.2.840.10008.1.2.4.70",
     "MONOCHROME2", "dcmdjpeg"},
    {"colour JPEG lossy", 128, 24, false, 20, "1.2.840.10008.1.2.4.50", "RGB", nullptr},
    {"gray JPEG 2000 lossless", 293, 8, false, 0, "1.2.840.10008.1.2.4.90", "MONOCHROME2",
     "gdcmconv --raw"},
    {"colour JPEG 2000 lossy", 294, 24, false, 10, "1.2.840.10008.1.2.4.91", "YBR_ICT", nullptr},
};

// GoogleTest accepts only letters, digits and underscores in a parameter name, and the names
// within a suite must differ. "gray RLE" becomes gray_RLE, so two descriptions that differ only in
// punctuation would clash.
template <class Case> std::string Name(const testing::TestParamInfo<Case> &info) {
  std::string name;
  // The cast matters because isalnum is undefined for negative char values.
  for (const char *p = info.param.what; *p; ++p)
    name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Formats, Saves, testing::ValuesIn(kSaveCases), Name<SaveCase>);

TEST(Save, UnknownFormatAndBadRequests) {
  TempFolder folder;
  Bitmap bitmap;
  Picture(bitmap, 8, false);
  VTDIC_FILTER_SAVE_REQUEST request = SaveRequest(folder.File("x.dcm"), 91, bitmap.record);
  EXPECT_EQ(fltSave(&request), VTDIC_FILTER_NOT_STORED);
  // The format is made valid first, so that the wrong size is the only reason left for the
  // refusal.
  request.format = 89;
  request.size = 8;
  EXPECT_EQ(fltSave(&request), VTDIC_FILTER_REFUSED);
  EXPECT_EQ(fltSave(nullptr), VTDIC_FILTER_REFUSED);
  EXPECT_TRUE(folder.Entries().empty());
}

TEST(Save, UidsUniqueWithoutLeadingZerosAndCommentsUsed) {
  TempFolder folder;
  Bitmap bitmap;
  Picture(bitmap, 8, false);
  std::set<std::string> instances;
  // Three saves in quick succession: a UID made from the time in whole seconds alone would repeat
  // and shrink the set at the end.
  for (int i = 0; i < 3; ++i) { // well within one second
    const std::string path = folder.File(std::to_string(i) + "f.dcm");
    VTDIC_FILTER_SAVE_REQUEST request = SaveRequest(path, 89, bitmap.record);
    // Slot 0 comes back as the Patient's Name and slot 10 as the Series Number. In the comment
    // request further down the same two attributes have the numbers 10 and 20, that is, the slot
    // plus ten.
    request.comments[0] = "Smith^Ann";
    request.comments[10] = "42";
    ASSERT_EQ(fltSave(&request), VTDIC_FILTER_OK);
    VDicomDS ds;
    ASSERT_EQ(ds.LoadDS(path.c_str(), 0), VTDIC_OK);
    const std::string uid = Text(ds, VTDIC_TAG(0x0008, 0x0018));
    // DICOM limits a UID to 64 characters.
    EXPECT_LE(uid.size(), 64u);
    // The search is stricter than DICOM, which allows a component that is just 0: a UID with ".0."
    // inside would fail here too.
    EXPECT_EQ(uid.find(".0"), std::string::npos) << uid; // no component starts with 0 ...
    EXPECT_EQ(Text(ds, VTDIC_TAG(0x0010, 0x0010)), "Smith^Ann");
    EXPECT_EQ(Number(ds, VTDIC_TAG(0x0020, 0x0011)), 42);
    const std::string time = Text(ds, VTDIC_TAG(0x0008, 0x0030));
    // Six digits, the point and three digits make 10. Milliseconds written without leading zeros,
    // such as 7 as ".7", would give a shorter text.
    ASSERT_EQ(time.size(), 10u) << time; // hhmmss.fff: milliseconds in three digits
    instances.insert(uid);
  }
  EXPECT_EQ(instances.size(), 3u);
}

// A saved three-frame-like file: the sample of 2 frames built through the insertion.
std::string TwoFrames(const TempFolder &folder) {
  VDicomDS ds;
  // Frame number 9 lies past the end each time, so each bitmap is appended and the order stays 40,
  // 80.
  for (uint8_t value : {40, 80}) {
    Bitmap bitmap;
    MakeBitmap(bitmap, 4, 2, 8, Bytes(8, value));
    EXPECT_EQ(ds.InsertImage(nullptr, &bitmap.record, 9, 0, 1, 0, 0, 0, nullptr, nullptr),
              VTDIC_OK);
  }
  ds.FindSetValue(nullptr, VTDIC_TAG(0x0010, 0x0010), "Doe^Jane", 8, VTDIC_VALUE_CHAR);
  const std::string path = folder.File("two.dcm");
  EXPECT_EQ(ds.SaveDS(path.c_str(), 0x41), VTDIC_OK);
  return path;
}

// Opens the file itself because the request takes a descriptor, and closes it after the call. The
// information is copied out whatever the result, so a caller should look at it only after
// VTDIC_FILTER_OK.
int InfoOf(const std::string &path, int32_t page, struct_file_information &info) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  VTDIC_FILTER_INFO_REQUEST request{};
  request.size = VTDIC_FILTER_INFO_REQUEST_SIZE;
  request.file = fd;
  request.page = page;
  const int result = fltInfo(&request);
  info = request.info;
  ::close(fd);
  return result;
}

// Page numbers count from 1. With two frames, page 0 is answered as page 1 and page 7 as page 2,
// rather than refused.
TEST(Info, PagesAreClampedAndDescribed) {
  TempFolder folder;
  const std::string path = TwoFrames(folder);
  struct_file_information info{};
  ASSERT_EQ(InfoOf(path, 0, info), VTDIC_FILTER_OK);
  EXPECT_EQ(info.page, 1u);
  EXPECT_EQ(info.pageCount, 2u);
  EXPECT_EQ(info.format, VTDIC_FORMAT_GRAY);
  EXPECT_EQ(info.width, 4);
  EXPECT_EQ(info.height, 2);
  EXPECT_EQ(info.bitsPerPixel, 8);
  // The size of one page, 4 x 2 samples of one byte, not of both frames.
  EXPECT_EQ(info.imageSize, 8u);
  EXPECT_STREQ(info.compression, "None");
  ASSERT_EQ(InfoOf(path, 7, info), VTDIC_FILTER_OK);
  EXPECT_EQ(info.page, 2u);
}

struct HeadCase {
  const char *what;
  std::string head; // the file's first bytes, followed by a small DICOM data set
  int result;
};

class Heads : public testing::TestWithParam<HeadCase> {};

TEST_P(Heads, RefusedOrRead) {
  TempFolder folder;
  const std::string source = TwoFrames(folder);
  std::ifstream in(source, std::ios::binary);
  std::string bytes(std::istreambuf_iterator<char>(in), {});
  const HeadCase &c = GetParam();
  // Overwrites in place, so the file keeps its length and what follows the head. The metafile head
  // covers only the first 44 bytes; everything from there on is still the saved file, so the
  // refusal must come from those 44 bytes.
  bytes.replace(0, c.head.size(), c.head);
  const std::string path = folder.File("head.dcm");
  // The temporary stream is closed at the end of this statement, so the bytes are in the file
  // before InfoOf opens it.
  std::ofstream(path, std::ios::binary) << bytes;
  struct_file_information info{};
  EXPECT_EQ(InfoOf(path, 1, info), c.result);
}

// The first two cases differ in one letter after the same preamble, so FF bytes at the start are
// refused only when DICM does not follow. Refused and not DICOM are separate results.
const HeadCase kHeadCases[] = {
    {"FF preamble then DICM", std::string(128, '\xFF') + "DICM", VTDIC_FILTER_OK},
    {"FF preamble then other", std::string(128, '\xFF') + "DICX", VTDIC_FILTER_REFUSED},
    {"metafile", std::string(40, '\0') + " EMF", VTDIC_FILTER_REFUSED},
    {"not DICOM", std::string(132, 'x'), VTDIC_FILTER_NOT_DICOM},
};

INSTANTIATE_TEST_SUITE_P(Files, Heads, testing::ValuesIn(kHeadCases), Name<HeadCase>);

struct RowLog {
  std::vector<unsigned int> flags;
  // No row has the number -1, so a fresh log never stops the load.
  int stopAt = -1;
};

// Returns 1 to go on. Any row can be chosen to return 55 instead, a value the test then expects
// back from fltLoad unchanged.
int LogRow(struct_VANTRO_Bitmap *, uint8_t *, unsigned int flags, int32_t row, int32_t lines,
           void *user) {
  auto *log = static_cast<RowLog *>(user);
  EXPECT_EQ(lines, 1);
  log->flags.push_back(flags);
  return row == log->stopAt ? 55 : 1;
}

TEST(Load, PageRowsAndAStoppingCallback) {
  TempFolder folder;
  const std::string path = TwoFrames(folder);
  Bitmap bitmap;
  RowLog log;
  VTDIC_FILTER_LOAD_REQUEST request{};
  request.size = VTDIC_FILTER_LOAD_REQUEST_SIZE;
  request.fileName = path.c_str();
  request.page = 9; // the last page
  request.bitmap = &bitmap.record;
  request.callback = LogRow;
  request.user = &log;
  ASSERT_EQ(fltLoad(&request), VTDIC_FILTER_OK);
  // Two rows, two calls: the flags share the bits 0x3, the first row adds 0x4 and the last row
  // adds 0x8.
  EXPECT_EQ(log.flags, (std::vector<unsigned int>{0x7, 0xB}));
  Bytes row(bitmap.record.bytesPerLine);
  VtrGetRow(&bitmap.record, row.data(), 0, uint32_t(row.size()));
  // 80 is the sample of the second frame, which shows that page 9 was taken as the last page.
  EXPECT_EQ(row[0], 80);
  // Assigns into the same object, so the request's user pointer stays valid; the rows logged
  // before are cleared and the load now stops at row 0.
  log = RowLog{{}, 0};
  EXPECT_EQ(fltLoad(&request), 55);
  request.fileName = "/nonexistent/file.dcm";
  EXPECT_EQ(fltLoad(&request), VTDIC_FILTER_NOT_LOADED);
}

TEST(Comment, TextsCutWithinTheBufferAndUnknownNumbers) {
  TempFolder folder;
  const std::string path = TwoFrames(folder);
  VTDIC_FILTER_COMMENT_REQUEST request{};
  request.size = VTDIC_FILTER_COMMENT_REQUEST_SIZE;
  request.fileName = path.c_str();
  request.number = 10;
  // Without a buffer the call only reports the size needed, 8 characters and the terminator.
  EXPECT_EQ(fltComment(&request), 9); // "Doe^Jane" and its terminator
  char buffer[8];
  std::memset(buffer, '#', sizeof buffer);
  request.buffer = buffer;
  // Room for four characters and the terminator. The returned 5 counts the terminator, and the
  // fill character behind it shows where writing ended.
  request.bufferSize = 5;
  EXPECT_EQ(fltComment(&request), 5);
  EXPECT_STREQ(buffer, "Doe^");
  EXPECT_EQ(buffer[5], '#'); // nothing past the buffer
  request.number = 20; // Series Number, absent: 0
  request.bufferSize = sizeof buffer;
  // An absent number reads as the text "0", one character and the terminator, so it is not the
  // same as the result 0 for an unknown comment number below.
  EXPECT_EQ(fltComment(&request), 2);
  EXPECT_STREQ(buffer, "0");
  request.number = 9;
  EXPECT_EQ(fltComment(&request), 0);
}

} // namespace
