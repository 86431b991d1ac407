// The built module as the library loads it: by name from the output folder, through the entry
// point types of vtmodules/jpeg.h.
#include <gtest/gtest.h>

#include <vtmodules/jpeg.h>

#include <dlfcn.h>

#include <filesystem>

#include "jpeg_test_support.h"

namespace jpegtest {
namespace {

namespace fs = std::filesystem;

// Loads the module's shared object once for the whole suite and calls its two entry points through
// pointers found with dlsym, so the tests see what a program loading it at run time sees. Pixels
// take the same path in most tests: an image becomes padded rows, headerFor describes them,
// saveAsked codes them and loadInto decodes the stream for comparison. The handle and both
// pointers are shared by the tests and are valid only between the suite's set-up and tear-down.
// The last test feeds both entry points one wrong argument at a time.
class Module : public testing::Test {
protected:
  static void SetUpTestSuite() {
    // RTLD_NOW resolves every function symbol at load, so an unresolved one fails here rather than
    // at the first call into the module. RTLD_LOCAL keeps the module's symbols from satisfying
    // those of libraries loaded later. The adjacent literals join into one file name before the
    // path operator applies.
    handle = dlopen((fs::path(VTDIC_TEST_OUT_DIR) / "lib" VTJPEG_MODULE_NAME ".so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    // A missing symbol gives a null pointer, which is not checked here but in the first test.
    load = reinterpret_cast<VtJpegLoadBuffer *>(dlsym(handle, VTJPEG_LOAD_ENTRY));
    save = reinterpret_cast<VtJpegSaveBuffer *>(dlsym(handle, VTJPEG_SAVE_ENTRY));
  }
  // Both function pointers point into the unloaded module after this, so nothing may call them any
  // more.
  static void TearDownTestSuite() { dlclose(handle); }

  // The negative height marks the rows as top-down, the order the tests lay them out in. The
  // fields are filled by position: a 17 by 9 image at 8 bits gets width 17, height -9, one plane,
  // depth 8, no compression and the byte count of all nine rows.
  static VtJpegBitmapHeader headerFor(const Image &image, int bitsPerPixel) {
    return {VTJPEG_BITMAP_HEADER_SIZE,
            image.width,
            -image.height,
            1,
            static_cast<uint16_t>(bitsPerPixel),
            0,
            static_cast<uint32_t>(rowStride(image.width, bitsPerPixel) * image.height),
            0,
            0,
            0,
            0};
  }

  // Codes through fltSaveBuffer, offering exactly the size it asks for.
  static int32_t saveAsked(const std::vector<uint8_t> &rows, const VtJpegBitmapHeader &header,
                           int quality, std::vector<uint8_t> &stream) {
    // A size of 0 together with a null output is the question for the size. Any answer but "output
    // too small" is a real error and goes back to the caller, with the stream left as it was.
    uint32_t size = 0;
    int32_t result = save(rows.data(), &header, nullptr, &size, quality, 0, VTJPEG_SAVE_LEVEL, 0, 0);
    if (result != VTJPEG_FAILED_OUTPUT_SMALL) {
      return result;
    }
    stream.assign(size, 0);
    result = save(rows.data(), &header, stream.data(), &size, quality, 0, VTJPEG_SAVE_LEVEL, 0, 0);
    // The second call sets the size to the bytes written, and the vector has to end there because
    // loadInto passes its length on as the stream length.
    stream.resize(size);
    return result;
  }

  // The entry point is not told how large the pixel buffer is, so the rows must be sized from the
  // same width, height and depth that are passed to it. They are zeroed first, so nothing from an
  // earlier decoding can pass for a result.
  static int32_t loadInto(const std::vector<uint8_t> &stream, int width, int height,
                          int bitsPerPixel, std::vector<uint8_t> &rows) {
    rows.assign(rowStride(width, bitsPerPixel) * height, 0);
    return load(stream.data(), static_cast<uint32_t>(stream.size()), rows.data(), 0, width, height,
                bitsPerPixel, 0, 0);
  }

  // Static because the suite hooks are static and googletest builds a new fixture object for each
  // test.
  static void *handle;
  static VtJpegLoadBuffer *load;
  static VtJpegSaveBuffer *save;
};

void *Module::handle = nullptr;
VtJpegLoadBuffer *Module::load = nullptr;
VtJpegSaveBuffer *Module::save = nullptr;

TEST_F(Module, ExportsBothEntryPointsAndIsOptional) {
  EXPECT_NE(load, nullptr);
  EXPECT_NE(save, nullptr);
  // A folder without the module: the loader gets nothing, which disables JPEG alone.
  ScratchDir empty;
  // The path contains a slash, so dlopen tries just this file and does not search the library
  // folders.
  EXPECT_EQ(dlopen((empty.path() / "lib" VTJPEG_MODULE_NAME ".so").c_str(), RTLD_NOW | RTLD_LOCAL), nullptr);
}

// Tiny and incompressible images code although their streams are far larger than twice the
// image, the fixed guess callers used to offer; the size needed is reported and then suffices.
TEST_F(Module, AnySizeOfStreamIsDeliveredAfterAskingForIt) {
  // The bits count one sample and the bits per pixel a whole pixel: 8 and 24 mean three samples of
  // 8 bits. Quality 0 codes without loss.
  struct Case {
    int width, height, bits, bitsPerPixel, quality;
  } cases[] = {
      // Tiny: headers and tables alone outweigh the pixels.
      {1, 1, 8, 8, 0}, {1, 1, 8, 24, 0}, {3, 2, 16, 16, 0}, {1, 1, 12, 12, 2}, {2, 1, 8, 8, 2},
      {1, 1, 8, 24, 255},
      // Small noise at the best quality: tables and coefficients outweigh the samples.
      {16, 16, 8, 8, 2}, {16, 16, 8, 24, 2}, {4, 4, 12, 12, 2}, {4, 4, 16, 16, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.bitsPerPixel
                                    << " bits, quality " << c.quality);
    Image image = noiseImage(c.width, c.height, componentsOf(c.bitsPerPixel), c.bits, 99);
    std::vector<uint8_t> rows = toRows(image, c.bitsPerPixel);
    VtJpegBitmapHeader header = headerFor(image, c.bitsPerPixel);
    uint32_t twice = 2 * header.imageSize;
    std::vector<uint8_t> output(twice);
    // The size goes in as the capacity of the output and comes back as the length needed.
    uint32_t size = twice;
    ASSERT_EQ(save(rows.data(), &header, output.data(), &size, c.quality, 0, VTJPEG_SAVE_LEVEL, 0, 0),
              VTJPEG_FAILED_OUTPUT_SMALL);
    EXPECT_GT(size, twice);
    output.assign(size, 0);
    uint32_t needed = size;
    ASSERT_EQ(save(rows.data(), &header, output.data(), &size, c.quality, 0, VTJPEG_SAVE_LEVEL, 0, 0),
              VTJPEG_SUCCESS);
    // The reported size is exact and not just an upper bound: the successful call writes as many
    // bytes as the refused one asked for.
    EXPECT_EQ(size, needed);

    std::vector<uint8_t> decoded;
    ASSERT_EQ(loadInto(output, c.width, c.height, c.bitsPerPixel, decoded), VTJPEG_SUCCESS);
    // Lossy cases only have to decode, as their samples may differ from the source.
    if (c.quality == 0) {
      EXPECT_EQ(maxDifference(fromRows(decoded, c.width, c.height, c.bitsPerPixel, c.bits), image), 0);
    }
  }
}

TEST_F(Module, LosslessRoundTripAtEveryDepth) {
  for (int bpp : {8, 12, 16, 24, 32, 48, 64}) {
    // Depths 16, 48 and 64 hold one, three and four samples of 16 bits; 8, 24 and 32 hold one,
    // three and four of 8 bits; 12 stands alone.
    int bits = bpp == 12 ? 12 : bpp == 16 || bpp > 32 ? 16 : 8;
    Image image = testImage(45, 31, componentsOf(bpp), bits, static_cast<uint32_t>(bpp));
    std::vector<uint8_t> stream;
    ASSERT_EQ(saveAsked(toRows(image, bpp), headerFor(image, bpp), 0, stream), VTJPEG_SUCCESS) << bpp;
    std::vector<uint8_t> rows;
    ASSERT_EQ(loadInto(stream, 45, 31, bpp, rows), VTJPEG_SUCCESS) << bpp;
    EXPECT_EQ(maxDifference(fromRows(rows, 45, 31, bpp, bits), image), 0) << bpp;
  }
}

// A colour stream asked for at 8 bits reports the depth mismatch, so the caller asks at 24.
TEST_F(Module, ColourAskedAsGrayGivesTheRetryResult) {
  Image image = testImage(20, 10, 3, 8, 1);
  // One lossless and one lossy stream, as both kinds must report the mismatch.
  for (int quality : {0, 40}) {
    std::vector<uint8_t> stream;
    ASSERT_EQ(saveAsked(toRows(image, 24), headerFor(image, 24), quality, stream), VTJPEG_SUCCESS);
    std::vector<uint8_t> rows;
    EXPECT_EQ(loadInto(stream, 20, 10, 8, rows), VTJPEG_FAILED_DEPTH);
    EXPECT_EQ(loadInto(stream, 20, 10, 24, rows), VTJPEG_SUCCESS);
  }
}

TEST_F(Module, BottomUpRowsCodeTheSamePicture) {
  Image image = testImage(17, 9, 1, 8, 5);
  std::vector<uint8_t> rows = toRows(image, 8);
  const size_t stride = rowStride(17, 8);
  std::vector<uint8_t> flipped;
  // Appends whole rows, padding included, from row 8 back to row 0, so the last row of the picture
  // comes first in memory.
  for (int y = 8; y >= 0; --y) {
    flipped.insert(flipped.end(), rows.begin() + y * stride, rows.begin() + (y + 1) * stride);
  }
  VtJpegBitmapHeader header = headerFor(image, 8);
  std::vector<uint8_t> topDown, bottomUp;
  ASSERT_EQ(saveAsked(rows, header, 0, topDown), VTJPEG_SUCCESS);
  // Only the sign changes, from -9 to 9, which declares the rows bottom-up. Equal streams then
  // show that the row order in memory leaves no trace in the coding.
  header.height = 9;
  ASSERT_EQ(saveAsked(flipped, header, 0, bottomUp), VTJPEG_SUCCESS);
  EXPECT_EQ(topDown, bottomUp);
}

// Larger quality factors give smaller streams; the Huffman option gives a smaller 8-bit stream of
// the same picture.
TEST_F(Module, QualityFactorAndHuffmanOption) {
  for (int bpp : {8, 12}) {
    Image image = testImage(64, 48, 1, bpp, 8);
    std::vector<uint8_t> rows = toRows(image, bpp);
    VtJpegBitmapHeader header = headerFor(image, bpp);
    // The largest possible value lets the first stream pass; after that each one must be strictly
    // smaller than the one before.
    size_t previous = SIZE_MAX;
    // 2 and 255 are the ends of the lossy range: 1 and 256 are refused, as the last test checks.
    for (int quality : {2, 30, 100, 255}) {
      std::vector<uint8_t> stream;
      ASSERT_EQ(saveAsked(rows, header, quality, stream), VTJPEG_SUCCESS);
      EXPECT_LT(stream.size(), previous) << "quality " << quality << " at " << bpp << " bits";
      previous = stream.size();
    }
  }
  Image image = testImage(64, 48, 3, 8, 8);
  std::vector<uint8_t> rows = toRows(image, 24);
  VtJpegBitmapHeader header = headerFor(image, 24);
  // saveAsked always passes option 0, so these calls go to the entry point directly. 65536 bytes
  // leave ample room for 64 * 48 * 3 = 9216 bytes of samples, and no question for the size is
  // needed.
  std::vector<uint8_t> standard(1 << 16), optimized(1 << 16);
  uint32_t standardSize = 1 << 16, optimizedSize = 1 << 16;
  ASSERT_EQ(save(rows.data(), &header, standard.data(), &standardSize, 40, 0, VTJPEG_SAVE_LEVEL, 0, 0),
            VTJPEG_SUCCESS);
  ASSERT_EQ(save(rows.data(), &header, optimized.data(), &optimizedSize, 40,
                 VTJPEG_OPTION_OPTIMIZE_HUFFMAN, VTJPEG_SAVE_LEVEL, 0, 0),
            VTJPEG_SUCCESS);
  EXPECT_LT(optimizedSize, standardSize);
  standard.resize(standardSize);
  optimized.resize(optimizedSize);
  std::vector<uint8_t> a, b;
  ASSERT_EQ(loadInto(standard, 64, 48, 24, a), VTJPEG_SUCCESS);
  ASSERT_EQ(loadInto(optimized, 64, 48, 24, b), VTJPEG_SUCCESS);
  // Huffman tables change only how the quantized coefficients are written, so both streams must
  // decode to identical pixels.
  EXPECT_EQ(a, b);
}

TEST_F(Module, BadArgumentsAreRefused) {
  Image image = testImage(8, 8, 1, 12, 2);
  std::vector<uint8_t> rows = toRows(image, 12);
  const VtJpegBitmapHeader good = headerFor(image, 12);
  std::vector<uint8_t> out(4096);

  // Takes the header by value, so the entry point never gets the caller's copy, and sets the
  // capacity anew because each call may overwrite it.
  auto saveWith = [&](VtJpegBitmapHeader header, int quality) {
    uint32_t size = static_cast<uint32_t>(out.size());
    return save(rows.data(), &header, out.data(), &size, quality, 0, VTJPEG_SAVE_LEVEL, 0, 0);
  };
  // Each case starts again from the good header and spoils one field, so a refusal can be traced
  // to that field.
  VtJpegBitmapHeader header = good;
  header.size = 41;
  EXPECT_EQ(saveWith(header, 0), VTJPEG_FAILED_ARGUMENT);
  header = good;
  header.planes = 2;
  EXPECT_EQ(saveWith(header, 0), VTJPEG_FAILED_ARGUMENT);
  header = good;
  header.compression = 1;
  EXPECT_EQ(saveWith(header, 0), VTJPEG_FAILED_ARGUMENT);
  header = good;
  header.bitsPerPixel = 10;
  EXPECT_EQ(saveWith(header, 0), VTJPEG_FAILED_ARGUMENT);
  header = good;
  header.width = 0;
  EXPECT_EQ(saveWith(header, 0), VTJPEG_FAILED_ARGUMENT);
  header = good;
  header.height = 0;
  EXPECT_EQ(saveWith(header, 0), VTJPEG_FAILED_ARGUMENT);
  header = good;
  header.imageSize -= 1; // fewer bytes than the rows need
  EXPECT_EQ(saveWith(header, 0), VTJPEG_FAILED_ARGUMENT);
  // Valid factors are 0 for lossless and 2 to 255 for lossy, which leaves 1 as a gap inside the
  // range.
  for (int quality : {-1, 1, 256}) {
    EXPECT_EQ(saveWith(good, quality), VTJPEG_FAILED_ARGUMENT) << quality;
  }
  // A null output is a question for the size only when the size is 0; with 16 it claims a buffer
  // that is not there.
  uint32_t size = 16;
  EXPECT_EQ(save(rows.data(), &good, nullptr, &size, 0, 0, VTJPEG_SAVE_LEVEL, 0, 0),
            VTJPEG_FAILED_ARGUMENT);
  EXPECT_EQ(save(rows.data(), &good, out.data(), nullptr, 0, 0, VTJPEG_SAVE_LEVEL, 0, 0),
            VTJPEG_FAILED_ARGUMENT);
  EXPECT_EQ(save(nullptr, &good, out.data(), &size, 0, 0, VTJPEG_SAVE_LEVEL, 0, 0),
            VTJPEG_FAILED_ARGUMENT);

  // 12-bit samples with higher bits set would lose them: refused, lossless or lossy.
  std::vector<uint8_t> wide = rows;
  // Sets bit 12 of the first sample through its high byte. That adds 4096, while 12 bits reach
  // only 4095.
  wide[1] |= 0x10;
  for (int quality : {0, 2}) {
    uint32_t capacity = static_cast<uint32_t>(out.size());
    EXPECT_EQ(save(wide.data(), &good, out.data(), &capacity, quality, 0, VTJPEG_SAVE_LEVEL, 0, 0),
              VTJPEG_FAILED_ARGUMENT);
  }

  std::vector<uint8_t> stream;
  ASSERT_EQ(saveAsked(rows, good, 0, stream), VTJPEG_SUCCESS);
  // Each 12-bit sample takes 16 bits in memory, so the buffer is sized with the 16-bit stride.
  std::vector<uint8_t> pixels(rowStride(8, 16) * 8);
  const uint32_t length = static_cast<uint32_t>(stream.size());
  EXPECT_EQ(load(nullptr, length, pixels.data(), 0, 8, 8, 12, 0, 0), VTJPEG_FAILED_ARGUMENT);
  EXPECT_EQ(load(stream.data(), 0, pixels.data(), 0, 8, 8, 12, 0, 0), VTJPEG_FAILED_ARGUMENT);
  EXPECT_EQ(load(stream.data(), length, nullptr, 0, 8, 8, 12, 0, 0), VTJPEG_FAILED_ARGUMENT);
  EXPECT_EQ(load(stream.data(), length, pixels.data(), 1, 8, 8, 12, 0, 0), VTJPEG_FAILED_ARGUMENT);
  EXPECT_EQ(load(stream.data(), length, pixels.data(), 0, 8, 8, 10, 0, 0), VTJPEG_FAILED_ARGUMENT);
  EXPECT_EQ(load(stream.data(), length, pixels.data(), 0, 0, 8, 12, 0, 0), VTJPEG_FAILED_ARGUMENT);
  // The same call with nothing spoiled succeeds, so the refusals above come from the one argument
  // changed in each.
  EXPECT_EQ(load(stream.data(), length, pixels.data(), 0, 8, 8, 12, 0, 0), VTJPEG_SUCCESS);
}

} // namespace
} // namespace jpegtest
