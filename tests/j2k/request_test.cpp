// Requests the entry points refuse, and images that must encode whatever their size or content.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "j2k_fixtures.h"

namespace j2ktest {
namespace {

// A valid save request over an 8-bit gray bitmap, for the cases to spoil one field at a time.
struct SaveSetup {
  // The request points at this object's own bitmap and options, so a SaveSetup has to be used in
  // place. A copy's request would still point into the source, and both destructors would free the
  // same output block.
  SaveSetup() : bitmap(patternSamples(128, 80, 1, 8, false)), options(defaultOptions()) {
    request.size = VTJ2K_SAVE_REQUEST_SIZE;
    request.fileName = VTJ2K_MEMORY_FILE_NAME;
    // With no block supplied, growth is what lets a valid request succeed.
    request.file.growable = 1;
    request.bitmap = &bitmap.record;
    request.pixelBytes = bitmap.pixels.size();
    request.bitsPerPixel = 8;
    request.quality = 10;
    request.options = &options;
  }
  // A successful save leaves its output block in the request, and the setup owns it from then on.
  // After a refusal that left the pointer null, this does nothing.
  ~SaveSetup() { std::free(request.file.data); }
  TestBitmap bitmap;
  _tagFILEJ2KOPTIONS options;
  VTJ2K_SAVE_REQUEST request{};
};

// Each case makes one change to a valid request and names the exact error expected. The unspoiled
// "valid" case shows that the starting request is accepted, so a refusal elsewhere comes from the
// change. A new field check in the save entry point needs a row here.
TEST(Requests, SpoiledSaveRequestsAreRefused) {
  struct Case {
    const char *what;
    std::function<void(SaveSetup &)> spoil;
    int result;
  };
  // The limits follow from the 128 x 80 image with one byte per sample: a row needs 128 bytes, so
  // 124 is too short, and the block holds 128 x 80 = 10240 bytes, so 10239 is one too few. Nine
  // bits cannot fit an 8-bit container.
  const Case cases[] = {
      {"valid", [](SaveSetup &) {}, VTJ2K_OK},
      {"request size", [](SaveSetup &s) { s.request.size -= 4; }, VTJ2K_ERROR_INCOMPLETE},
      {"no file name", [](SaveSetup &s) { s.request.fileName = nullptr; }, VTJ2K_ERROR_INCOMPLETE},
      {"no bitmap", [](SaveSetup &s) { s.request.bitmap = nullptr; }, VTJ2K_ERROR_INCOMPLETE},
      {"no options", [](SaveSetup &s) { s.request.options = nullptr; }, VTJ2K_ERROR_INCOMPLETE},
      {"no pixels", [](SaveSetup &s) { s.bitmap.record.pixels = nullptr; }, VTJ2K_ERROR_INCOMPLETE},
      {"other file", [](SaveSetup &s) { s.request.fileName = "x.j2k"; }, VTJ2K_ERROR_FILE},
      {"bitmap record size",
       [](SaveSetup &s) { s.bitmap.record.size = VTR_BITMAP_RECORD_SIZE - 8; },
       VTJ2K_ERROR_ARGUMENT},
      {"pixel block too small", [](SaveSetup &s) { s.request.pixelBytes -= 1; },
       VTJ2K_ERROR_LAYOUT},
      {"rows too short", [](SaveSetup &s) { s.bitmap.record.bytesPerLine = 124; },
       VTJ2K_ERROR_LAYOUT},
      {"no width", [](SaveSetup &s) { s.bitmap.record.width = 0; }, VTJ2K_ERROR_LAYOUT},
      {"negative height", [](SaveSetup &s) { s.bitmap.record.height = -80; }, VTJ2K_ERROR_LAYOUT},
      {"32-bit bitmap", [](SaveSetup &s) { s.bitmap.record.bitsPerPixel = 32; },
       VTJ2K_ERROR_LAYOUT},
      {"9 bits in bytes", [](SaveSetup &s) { s.request.bitsPerPixel = 9; }, VTJ2K_ERROR_LAYOUT},
      {"no bits", [](SaveSetup &s) { s.request.bitsPerPixel = 0; }, VTJ2K_ERROR_LAYOUT},
      {"options size", [](SaveSetup &s) { s.options.size = VTJ2K_OPTIONS_SIZE - 4; },
       VTJ2K_ERROR_OPTIONS},
      {"compression control", [](SaveSetup &s) { s.options.compressionControl = 4; },
       VTJ2K_ERROR_OPTIONS},
      {"code block 128x64", [](SaveSetup &s) { s.options.codeBlockWidth = 128; },
       VTJ2K_ERROR_OPTIONS},
      {"code block 48", [](SaveSetup &s) { s.options.codeBlockHeight = 48; }, VTJ2K_ERROR_OPTIONS},
      {"tiles below the levels", [](SaveSetup &s) { s.options.tileWidth = 63; },
       VTJ2K_ERROR_OPTIONS},
      {"tile grid after the image", [](SaveSetup &s) { s.options.tileOffsetX = 1; },
       VTJ2K_ERROR_OPTIONS},
      {"tile width past int", [](SaveSetup &s) { s.options.tileWidth = 0x80000000u; },
       VTJ2K_ERROR_OPTIONS},
      {"image far out on the grid",
       [](SaveSetup &s) { s.options.imageOffsetX = s.options.tileOffsetX = 0x7FFFFFFF; },
       VTJ2K_ERROR_ENCODE},
      {"tiles too small for the image",
       [](SaveSetup &s) {
         // Covering 128 x 80 with 2 x 2 tiles takes at least 64 x 40 = 2560 tiles. Zero
         // decomposition levels keep the level count from being the ground for refusal, which
         // "tiles below the levels" covers.
         s.options.tileWidth = s.options.tileHeight = 2;
         s.options.decompositionLevels = 0;
       },
       VTJ2K_ERROR_OPTIONS},
      {"negative quality", [](SaveSetup &s) { s.request.quality = -1; }, VTJ2K_ERROR_ARGUMENT},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Built anew for each case, because spoiling changes the bitmap and options as well as the
    // request.
    SaveSetup setup;
    c.spoil(setup);
    EXPECT_EQ(fltSave(&setup.request), c.result);
  }
  // A null request has no size field to read, so each entry point must test the pointer first.
  EXPECT_EQ(fltSave(nullptr), VTJ2K_ERROR_INCOMPLETE);
  EXPECT_EQ(fltLoad(nullptr), VTJ2K_ERROR_INCOMPLETE);
  EXPECT_EQ(fltInfo(nullptr), VTJ2K_ERROR_INCOMPLETE);
}

TEST(Requests, SpoiledLoadRequestsAreRefused) {
  const Samples samples = patternSamples(16, 8, 1, 8, false);
  // The encoding result is not checked here; without a usable stream the "valid" case below would
  // fail.
  std::vector<uint8_t> stream = encodeLossless(samples).bytes;
  TestBitmap bitmap(16, 8, 8);
  VTJ2K_LOAD_REQUEST good{};
  good.size = VTJ2K_LOAD_REQUEST_SIZE;
  good.fileName = VTJ2K_MEMORY_FILE_NAME;
  // Data, length, capacity and the growable flag. Length equals capacity, so taking one off the
  // capacity is enough to make the record inconsistent.
  good.file = {stream.data(), static_cast<uint32_t>(stream.size()),
               static_cast<uint32_t>(stream.size()), 0};
  good.bitmap = &bitmap.record;
  good.pixelBytes = bitmap.pixels.size();
  good.bitsPerPixel = 8;

  struct Case {
    const char *what;
    std::function<void(VTJ2K_LOAD_REQUEST &)> spoil;
    int result;
  };
  // A 16-byte row needs no padding, so the bitmap takes 16 x 8 = 128 bytes and a block of 127 must
  // be refused. An empty file is a consistent record, so it is reported as a bad stream and not as
  // a bad argument.
  const Case cases[] = {
      {"valid", [](VTJ2K_LOAD_REQUEST &) {}, VTJ2K_OK},
      {"request size", [](VTJ2K_LOAD_REQUEST &r) { r.size = VTJ2K_SAVE_REQUEST_SIZE; },
       VTJ2K_ERROR_INCOMPLETE},
      {"no bitmap", [](VTJ2K_LOAD_REQUEST &r) { r.bitmap = nullptr; }, VTJ2K_ERROR_INCOMPLETE},
      {"other file", [](VTJ2K_LOAD_REQUEST &r) { r.fileName = "DUMMY2"; }, VTJ2K_ERROR_FILE},
      {"length past capacity", [](VTJ2K_LOAD_REQUEST &r) { r.file.capacity -= 1; },
       VTJ2K_ERROR_ARGUMENT},
      {"empty file", [](VTJ2K_LOAD_REQUEST &r) { r.file.length = 0; }, VTJ2K_ERROR_STREAM},
      {"pixel block too small", [](VTJ2K_LOAD_REQUEST &r) { r.pixelBytes = 16 * 8 - 1; },
       VTJ2K_ERROR_LAYOUT},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Cases change only this copy, so one spoiled field cannot carry over into the next. The
    // stream and bitmap behind it are shared.
    VTJ2K_LOAD_REQUEST request = good;
    c.spoil(request);
    EXPECT_EQ(fltLoad(&request), c.result);
  }
}

// The smallest images and pure noise, whose stream outgrows the raw samples, encode and come back
// exactly, in every depth and colour layout.
TEST(Requests, TinyAndIncompressibleImagesRoundTrip) {
  struct Size {
    uint32_t width, height;
    bool noise;
  };
  for (const Size &size :
       {Size{1, 1, false}, Size{2, 3, false}, Size{3, 2, true}, Size{97, 61, true}}) {
    for (uint32_t components : {1u, 3u}) {
      for (uint32_t depth : {8u, 12u, 16u}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) + " c" +
                     std::to_string(components) + " d" + std::to_string(depth));
        // Noise is coded as signed and the patterns as unsigned, so the loop covers both kinds
        // without another level of nesting.
        const Samples samples =
            size.noise ? noiseSamples(size.width, size.height, components, depth, true)
                       : patternSamples(size.width, size.height, components, depth, false);
        const Encoded encoded = encodeLossless(samples);
        ASSERT_EQ(encoded.result, VTJ2K_OK);
        // Leaves out the 3 x 2 noise image, whose raw samples take at most 36 bytes, so the
        // headers alone would exceed them. At 97 x 61 the noise itself has to do it: one 12-bit
        // component is 5917 x 12 / 8 = 8875 bytes in integer division.
        if (size.noise && size.width > 3) {
          EXPECT_GT(encoded.bytes.size(), samples.values.size() * depth / 8);
        }
        Samples decoded;
        ASSERT_EQ(decodeAs(encoded.bytes, samples, decoded), VTJ2K_OK);
        EXPECT_EQ(decoded.values, samples.values);
      }
    }
  }
}

// A caller's fixed block: a stream that fits is written there; one that does not gives the
// growth refusal, not a generic failure.
TEST(Requests, FixedOutputBlockTakesWhatFitsAndRefusesTheRest) {
  // Noise hardly compresses, so the stream stays near the raw 4096 bytes: well inside the first
  // capacity of 8192 and far beyond the second of 1000.
  const Samples samples = noiseSamples(64, 64, 1, 8, false);
  const TestBitmap bitmap(samples);
  const _tagFILEJ2KOPTIONS options = losslessOptions();
  for (uint32_t capacity : {64u * 64u * 2u, 1000u}) {
    SCOPED_TRACE(capacity);
    std::vector<uint8_t> block(capacity);
    VTJ2K_SAVE_REQUEST request{};
    request.size = VTJ2K_SAVE_REQUEST_SIZE;
    request.fileName = VTJ2K_MEMORY_FILE_NAME;
    // Starts with length 0 and the growable flag off, so the vector's memory is the only room for
    // output.
    request.file = {block.data(), 0, capacity, 0};
    request.bitmap = &bitmap.record;
    request.pixelBytes = bitmap.pixels.size();
    request.bitsPerPixel = 8;
    request.options = &options;
    const int result = fltSave(&request);
    // Checked before the result is looked at, because the caller's block must stay in the record
    // on refusal as well as on success.
    EXPECT_EQ(request.file.data, block.data());
    if (capacity == 1000u) {
      EXPECT_EQ(result, VTJ2K_ERROR_NO_GROWTH);
      // A refused save leaves no complete stream to decode.
      continue;
    }
    ASSERT_EQ(result, VTJ2K_OK);
    Samples decoded;
    // The block is larger than the stream, so only the first file.length bytes, as set by the
    // save, are passed on. The unused tail is not part of the stream.
    ASSERT_EQ(decodeAs({block.begin(), block.begin() + request.file.length}, samples, decoded),
              VTJ2K_OK);
    EXPECT_EQ(decoded.values, samples.values);
  }
}

} // namespace
} // namespace j2ktest
