// vtdic image: one frame of a DICOM file as a PNG picture, through the library's bitmap load:
// 8-bit display (windowed gray, or colour), or the stored gray values in 16 bits.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <png.h>

#include <vtdic.h>
#include <vtr/bitmap_ops.h>
#include <vtr/rows.h>

#include "command.h"

namespace {

constexpr const char *kCommand = "image";

void PrintHelp() {
  std::printf("usage: vtdic image [OPTIONS] IN OUT.png\n\n"
              "Writes one frame of IN as a PNG picture. Gray images are shown through a window\n"
              "(the file's first, else the whole range of the frame's values), colour images as\n"
              "they are, 8 bits per sample.\n\noptions:\n"
              "  --frame N        the frame, counted from 0 (default 0)\n"
              "  --window C,W     the window's centre and width in modality units\n"
              "  --raw            gray only: the stored values as 16-bit gray samples\n"
              "An option's value may follow it or be joined to it: --frame 2, --frame=2.\n");
}

// Filled by ParseOptions. The file names point into argv, and centre and width count only when
// window is true.
struct Options {
  const char *in = nullptr;
  const char *out = nullptr;
  uint32_t frame = 0;
  bool window = false;
  double centre = 0, width = 0;
  bool raw = false;
};

// A picture for the PNG writer: rows of gray or RGB samples, 8 or 16 bits.
struct Picture {
  // Rows follow each other without padding, so samples holds width * height * channels * depth / 8
  // bytes, and WritePng steps through it on that basis.
  uint32_t width = 0, height = 0;
  int channels = 1;
  int depth = 8;
  std::vector<uint8_t> samples; // big-endian for 16 bits, as PNG stores them
};

// True only when every row was written and the file closed without error. libpng reports an error
// by jumping back to the setjmp below, which skips the rest of the block and reaches the clean-up.
bool WritePng(const Picture &picture, const char *path) {
  FILE *file = std::fopen(path, "wb");
  if (!file)
    return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool written = false;
  // written changes only after the last libpng call in the block, so its value is still well
  // defined after a jump.
  if (info && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, picture.width, picture.height, picture.depth,
                 picture.channels == 3 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Bytes in a row: 512 pixels take 1536 as 8-bit RGB and 1024 as 16-bit gray.
    const size_t line = size_t{picture.width} * picture.channels * (picture.depth / 8);
    for (uint32_t y = 0; y < picture.height; ++y)
      png_write_row(png, picture.samples.data() + y * line);
    png_write_end(png, info);
    written = true;
  }
  // Runs after success and failure alike; libpng accepts null structures here, so a failed
  // creation needs no path of its own.
  png_destroy_write_struct(&png, &info);
  // fclose comes first in the condition so that the file is closed even when writing failed; it
  // also reports data that could not be flushed.
  return std::fclose(file) == 0 && written;
}

// How a bitmap word becomes a value: shift by lowBit, mask, subtract sign, then apply slope and
// intercept. sign is 0 for unsigned samples, else the value of the top valid bit.
struct GrayScale {
  uint32_t lowBit = 0, mask = 0xFFFF, sign = 0;
  double slope = 1, intercept = 0;
};

// The modality value of a 16-bit bitmap word (signed samples are kept offset-binary).
double ModalityValue(const GrayScale &scale, uint32_t word) {
  // For signed 12-bit samples mask is 0xFFF and sign 2048, so the word 2047 gives -1. The 64-bit
  // type lets the difference go below zero.
  const int64_t stored = int64_t{(word >> scale.lowBit) & scale.mask} - scale.sign;
  return double(stored) * scale.slope + scale.intercept;
}

// DICOM's linear window function onto 0 .. 255.
uint8_t Windowed(double value, double centre, double width, bool falling) {
  // With centre 40 and width 400, -160 gives 0, 39.5 gives 128 and 239 gives 255. A width of 1
  // would divide by zero, so it becomes a step at centre - 0.5.
  double level;
  if (width <= 1)
    level = value <= centre - 0.5 ? 0 : 255;
  else
    level = ((value - (centre - 0.5)) / (width - 1) + 0.5) * 255;
  // Clamping before rounding keeps the cast within a byte, however far the value lies outside the
  // window.
  const auto byte = static_cast<uint8_t>(std::lround(std::clamp(level, 0.0, 255.0)));
  return falling ? static_cast<uint8_t>(255 - byte) : byte;
}

// Works in two passes: the first collects the words and their lowest and highest values, the
// second writes the samples. The default window needs the extremes of the whole frame before any
// pixel can be mapped.
Picture Gray16(VDicomDS &ds, const struct_VANTRO_Bitmap &bitmap, const _DICOMIMAGE &image,
               const Options &options) {
  // 16-bit bitmaps hold the stored words, their valid bits from lowBit; 8-bit gray ones the
  // stored values themselves; both keep signed samples offset-binary.
  const bool words16 = bitmap.bitsPerPixel == 16;
  GrayScale scale;
  scale.lowBit = words16 ? static_cast<uint32_t>(std::max(bitmap.lowBit, 0)) : 0;
  // Bits 0 to 11 give 12 bits, hence mask 0xFFF and, for signed samples, sign 0x800.
  const int32_t bits = words16 ? std::max(bitmap.highBit, 0) - int32_t(scale.lowBit) + 1
                               : std::min(image.bitsStored, 8);
  scale.mask = (1u << bits) - 1;
  const bool isSigned =
      words16 ? (bitmap.flags & VTR_BITMAP_SIGNED) != 0 : image.pixelRepresentation == 1;
  scale.sign = isSigned ? 1u << (bits - 1) : 0;
  // Rescale Slope, then Rescale Intercept; GrayScale's defaults of 1 and 0 hold if a lookup stores
  // nothing.
  ds.FindGetValue(nullptr, VTDIC_TAG(0x0028, 0x1053), &scale.slope, 0, 1, VTDIC_VALUE_DOUBLE);
  ds.FindGetValue(nullptr, VTDIC_TAG(0x0028, 0x1052), &scale.intercept, 0, 1, VTDIC_VALUE_DOUBLE);
  // A slope of 0 would turn every word into the same value, so it counts as no rescaling.
  if (scale.slope == 0 || image.bitsAllocated == 32) // 32-bit samples arrive reduced to 16 bits
    scale.slope = 1, scale.intercept = 0;
  Picture picture;
  picture.width = uint32_t(bitmap.width);
  picture.height = uint32_t(bitmap.height);
  picture.depth = options.raw ? 16 : 8;
  picture.samples.resize(size_t{picture.width} * picture.height * (picture.depth / 8));
  std::vector<uint8_t> row(bitmap.bytesPerLine);
  std::vector<uint32_t> words(picture.samples.size());
  // Start values beyond the expected data, so that the first pixel replaces both.
  double low = 1e300, high = -1e300;
  for (uint32_t y = 0; y < picture.height; ++y) {
    VtrGetRow(&bitmap, row.data(), int32_t(y), bitmap.bytesPerLine);
    for (uint32_t x = 0; x < picture.width; ++x) {
      // Words lie low byte first: the bytes 0x34, 0x12 give 0x1234.
      const uint32_t word = words16 ? row[2 * x] | uint32_t{row[2 * x + 1]} << 8 : row[x];
      words[size_t{y} * picture.width + x] = word;
      // The extremes are taken after rescaling, in the window's units, so a negative slope needs
      // no special case.
      const double value = ModalityValue(scale, word);
      low = std::min(low, value);
      high = std::max(high, value);
    }
  }
  double centre = options.centre, width = options.width;
  // The user's window wins, then the file's first one, then the range of the frame. A file's
  // window is not used for 32-bit samples, whose rescaling was dropped above.
  if (!options.window) {
    tagDICOMWINDOWATTRIBS window{};
    window.size = VTDIC_WINDOW_ATTRIBS_SIZE;
    unsigned int count = 0;
    if (ds.GetWindowCount(&count) == VTDIC_OK && count > 0 &&
        ds.GetWindow(0, &window, VTDIC_WINDOW_ATTRIBS_SIZE, 0) == VTDIC_OK &&
        image.bitsAllocated != 32) {
      centre = window.center;
      width = window.width;
    } else {
      // Values 0 to 255 give centre 128 and width 256, which Windowed maps exactly onto 0 to 255.
      // The added 1 keeps the width at least 1 when all pixels are equal.
      centre = (low + high + 1) / 2;
      width = high - low + 1;
    }
  }
  // In MONOCHROME1 the lowest value is shown white, so the levels are inverted.
  const bool falling = image.photometricCode == VTDIC_PHOTOMETRIC_MONOCHROME1;
  for (size_t i = 0; i < size_t{picture.width} * picture.height; ++i) {
    if (options.raw) { // the stored bits, sign bit as the file holds it
      // The XOR turns offset-binary back into two's complement: a 12-bit -1 is held as 0x7FF and
      // becomes 0xFFF. Window, rescaling and inversion play no part in raw output.
      const uint32_t stored = ((words[i] >> scale.lowBit) & scale.mask) ^ scale.sign;
      picture.samples[2 * i] = uint8_t(stored >> 8);
      picture.samples[2 * i + 1] = uint8_t(stored);
    } else {
      picture.samples[i] = Windowed(ModalityValue(scale, words[i]), centre, width, falling);
    }
  }
  return picture;
}

// 1, 8 and 24-bit bitmaps: palette entries or BGR pixels as gray or RGB samples.
Picture Display8(const struct_VANTRO_Bitmap &bitmap, bool gray) {
  Picture picture;
  picture.width = uint32_t(bitmap.width);
  picture.height = uint32_t(bitmap.height);
  picture.channels = gray ? 1 : 3;
  picture.samples.resize(size_t{picture.width} * picture.height * picture.channels);
  std::vector<uint8_t> row(bitmap.bytesPerLine);
  for (uint32_t y = 0; y < picture.height; ++y) {
    VtrGetRow(&bitmap, row.data(), int32_t(y), bitmap.bytesPerLine);
    for (uint32_t x = 0; x < picture.width; ++x) {
      uint8_t bgr[3];
      if (bitmap.bitsPerPixel == 24) {
        std::copy(row.data() + 3 * x, row.data() + 3 * x + 3, bgr);
      } else {
        // One-bit pixels start at the top bit of each byte: pixel 10 is bit 5 of byte 1.
        const uint32_t index = bitmap.bitsPerPixel == 1 ? (row[x / 8] >> (7 - x % 8)) & 1 : row[x];
        // A palette entry takes four bytes, of which the first three are used, in BGR order.
        std::copy(bitmap.palette + 4 * index, bitmap.palette + 4 * index + 3, bgr);
      }
      uint8_t *out = picture.samples.data() + (size_t{y} * picture.width + x) * picture.channels;
      if (gray) {
        // One component is enough, on the condition that gray entries hold the same value in all
        // three.
        out[0] = bgr[0];
      } else {
        out[0] = bgr[2];
        out[1] = bgr[1];
        out[2] = bgr[0];
      }
    }
  }
  return picture;
}

// False means the command ends with *status, which is kExitOk after help and a usage error
// otherwise.
bool ParseOptions(int argc, char **argv, Options &options, int *status) {
  std::vector<const char *> files;
  for (int i = 0; i < argc; ++i) {
    const char *value = nullptr;
    if (IsHelpOption(argv[i])) {
      PrintHelp();
      *status = kExitOk;
      return false;
    }
    if (TakeOptionValue(argc, argv, &i, {"--frame"}, &value)) {
      char *end = nullptr;
      const unsigned long long frame = value ? std::strtoull(value, &end, 10) : 0;
      // *end catches trailing text such as "2x"; "-1" wraps to a huge number and fails the range
      // check.
      if (!value || *end || frame > UINT32_MAX) {
        *status = ReportUsage(kCommand, "--frame needs a frame number");
        return false;
      }
      options.frame = static_cast<uint32_t>(frame);
    } else if (TakeOptionValue(argc, argv, &i, {"--window"}, &value)) {
      // Written as !(width >= 1) so that a NaN is refused as well.
      if (!value || std::sscanf(value, "%lf,%lf", &options.centre, &options.width) != 2 ||
          !(options.width >= 1)) {
        *status = ReportUsage(kCommand, "--window needs CENTRE,WIDTH with a width of at least 1");
        return false;
      }
      options.window = true;
    } else if (std::string(argv[i]) == "--raw") {
      options.raw = true;
    } else if (argv[i][0] == '-' && argv[i][1] != 0) {
      *status = ReportUsage(kCommand, std::string("unknown option ") + argv[i]);
      return false;
    } else {
      // A lone "-" also lands here and counts as a file name.
      files.push_back(argv[i]);
    }
  }
  if (files.size() != 2) {
    *status = ReportUsage(kCommand, "give one DICOM file and one PNG file");
    return false;
  }
  options.in = files[0];
  options.out = files[1];
  return true;
}

} // namespace

int RunImage(int argc, char **argv) {
  Options options;
  int status = kExitOk;
  if (!ParseOptions(argc, argv, options, &status))
    return status;
  VDicomDS ds;
  if (uint16_t result = ds.LoadDS(options.in, 0))
    return ReportResult(kCommand, options.in, "loading failed", ResultText(result), result);
  _DICOMIMAGE image{};
  if (uint16_t result = ds.GetInfoImage(nullptr, &image, options.frame))
    return ReportResult(kCommand, options.in, "no such image", "the frame cannot be described",
                        result);
  struct_VANTRO_Bitmap bitmap{};
  VtrBitmapInit(&bitmap);
  if (uint16_t result = ds.GetImage(nullptr, &bitmap, VTR_BITMAP_RECORD_SIZE, options.frame, 0, 0,
                                    0, nullptr, nullptr))
    return ReportResult(kCommand, options.in, "decoding failed", "the frame did not decode",
                        result);
  const bool gray = image.grayscale || image.bitmapBitsPerPixel == 1;
  // One-bit bitmaps count as gray for display, but have no stored gray values for Gray16 to
  // extract.
  if (options.raw && (!gray || bitmap.bitsPerPixel == 1)) {
    VtrBitmapFree(&bitmap);
    return ReportProblem(kCommand, options.in, "--raw is for gray images of 2 bits or more");
  }
  // Gray16 takes 16-bit bitmaps and raw output of 8-bit ones; Display8 handles the rest through
  // the palette or as BGR.
  const Picture picture = bitmap.bitsPerPixel == 16 || options.raw
                              ? Gray16(ds, bitmap, image, options)
                              : Display8(bitmap, gray);
  // The picture owns a copy of its samples, so the bitmap can go before the file is written.
  VtrBitmapFree(&bitmap);
  if (!WritePng(picture, options.out))
    return ReportProblem(kCommand, options.out, "the PNG file could not be written");
  return kExitOk;
}
