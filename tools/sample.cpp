// vtdic sample: writes a small synthetic CT image (patient, study, series, equipment, image
// plane and image pixel attributes, native 16-bit signed pixel data) through the library.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <vtdic.h>

#include "command.h"
#include "moment.h"
#include "phantom.h"
#include "save_options.h"
#include "transcode.h"
#include "uid_maker.h"

namespace {

constexpr const char *kCommand = "sample";
constexpr const char *kCtImageStorage = "1.2.840.10008.5.1.4.1.1.2";
constexpr uint16_t kDefaultSize = 128;
constexpr double kFieldOfView = 250.0;     // millimetres
constexpr uint64_t kAttributeBytes = 4096; // more than the attributes take in any encoding

struct TextAttribute {
  uint32_t tag;
  const char *vr;
  std::string value;
};

struct ShortAttribute {
  uint32_t tag;
  uint16_t value;
};

// Reads the first two characters of letters, so the string must hold at least two.
uint16_t Vr(const char *letters) { return VTDIC_VR_CODE(letters[0], letters[1]); }

// The text is a printf format whose one %s takes the shared help of the save options; a literal
// percent sign added here must be doubled.
void PrintHelp() {
  std::printf("usage: vtdic sample [OPTIONS] OUT\n\n"
              "Writes a synthetic CT image: a phantom of SIZE x SIZE signed 16-bit pixels in\n"
              "Hounsfield units with patient, study, series and image attributes and new UIDs\n"
              "under 2.25, written by the library (its meta group, its lengths). Default: a\n"
              "DICOM file in explicit VR little endian, sequences and items of undefined length,\n"
              "no group lengths but the meta group's. -t deflate with --raw is refused (a raw\n"
              "data set names no transfer syntax).\n\noptions:\n"
              "  --size SIZE          64 or 128 (default 128)\n%s\n"
              "An option's value may follow it or be joined to it: --size 64, --size=64.\n",
              kSaveOptionsHelp);
}

// Ten significant digits keep the values used here within the 16 characters a DS value may have:
// 250 / 128 gives "1.953125" and 250 / 64 gives "3.90625".
std::string Decimal(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

// Inserts at the top level when parent is null, else inside parent, which is what the second
// argument of InsertElement tells. A length of 0 skips SetBinaryValue, so the element is present
// without a value; that is how the empty strings in BuildSample's list become empty attributes.
// False when either library call fails.
bool SetValue(VDicomDS &dataSet, _DICOMELEMENT *parent, uint32_t tag, uint16_t vr,
              const void *bytes, uint32_t length) {
  _DICOMELEMENT *element = dataSet.InsertElement(parent, parent != nullptr, tag, vr, 0, 0);
  return element != nullptr && (length == 0 || dataSet.SetBinaryValue(element, bytes, length));
}

// Stops at the first failure and leaves the elements inserted so far, so after false the data set
// is incomplete and must not be saved.
bool SetTexts(VDicomDS &dataSet, _DICOMELEMENT *parent, const std::vector<TextAttribute> &list) {
  for (const TextAttribute &attribute : list)
    if (!SetValue(dataSet, parent, attribute.tag, Vr(attribute.vr), attribute.value.data(),
                  static_cast<uint32_t>(attribute.value.size())))
      return false;
  return true;
}

// Passes each value as it lies in memory, two bytes in the host's byte order, always at the top
// level.
bool SetShorts(VDicomDS &dataSet, const std::vector<ShortAttribute> &list) {
  for (const ShortAttribute &attribute : list)
    if (!SetValue(dataSet, nullptr, attribute.tag, Vr("US"), &attribute.value,
                  sizeof attribute.value))
      return false;
  return true;
}

// Procedure Code Sequence with one coded item, so the sample has a nested data set.
bool SetProcedureCode(VDicomDS &dataSet) {
  _DICOMELEMENT *sequence =
      dataSet.InsertElement(nullptr, 0, VTDIC_TAG(0x0008, 0x1032), Vr("SQ"), 1, 0);
  // An item has a tag but no VR of its own, hence the 0. A null sequence is carried on as a null
  // item, so the one test below covers both insertions.
  _DICOMELEMENT *item =
      sequence == nullptr
          ? nullptr
          : dataSet.InsertElement(sequence, 1, VTDIC_TAG(0xFFFE, 0xE000), 0, 1, VTDIC_APPEND);
  return item != nullptr && SetTexts(dataSet, item,
                                     {{VTDIC_TAG(0x0008, 0x0100), "SH", "PHANTOM"},
                                      {VTDIC_TAG(0x0008, 0x0102), "SH", "99VTDIC"},
                                      {VTDIC_TAG(0x0008, 0x0104), "LO", "Synthetic phantom scan"}});
}

// Fills an empty data set for a square image of size pixels a side. False means that some
// insertion failed, which RunSample reports as out of memory; the partly filled data set is then
// dropped.
bool BuildSample(VDicomDS &dataSet, uint16_t size) {
  // Made once and used twice: the meta group's (0002,0003) must equal the SOP Instance UID
  // (0008,0018). The class UID is likewise shared by (0002,0002) and (0008,0016).
  const std::string instance = MakeUid();
  // Read once, so that the study, content and instance creation dates and times agree even when
  // the run crosses midnight.
  const Moment now = Now();
  // Pixel spacing follows from the fixed field of view, so both sizes cover the same 250 mm:
  // 1.953125 mm a pixel at 128, 3.90625 mm at 64.
  const std::string spacing = Decimal(kFieldOfView / size);
  // Gives "-125" for either size, used for both x and y of the image position, with z at 0.
  const std::string corner = Decimal(-kFieldOfView / 2);
  static const uint8_t kMetaVersion[2] = {0x00, 0x01};
  if (!SetValue(dataSet, nullptr, VTDIC_TAG(0x0002, 0x0001), Vr("OB"), kMetaVersion,
                sizeof kMetaVersion))
    return false;
  // A backslash separates the values of a multi-valued attribute. Study, series and frame of
  // reference each get a UID of their own here, so every run makes a new study. Rescale intercept
  // 0 and slope 1 make the stored pixels Hounsfield units as they are, and the window of centre 40
  // and width 400 shows about -160 to 240. No transfer syntax is listed, as the encoding depends
  // on the save options.
  const std::vector<TextAttribute> texts = {
      {VTDIC_TAG(0x0002, 0x0002), "UI", kCtImageStorage},
      {VTDIC_TAG(0x0002, 0x0003), "UI", instance},
      {VTDIC_TAG(0x0002, 0x0012), "UI", kImplementationClassUid},
      {VTDIC_TAG(0x0002, 0x0013), "SH", kImplementationVersionName},
      {VTDIC_TAG(0x0008, 0x0005), "CS", "ISO_IR 100"},
      {VTDIC_TAG(0x0008, 0x0008), "CS", "ORIGINAL\\PRIMARY\\AXIAL"},
      {VTDIC_TAG(0x0008, 0x0012), "DA", now.date},
      {VTDIC_TAG(0x0008, 0x0013), "TM", now.time},
      {VTDIC_TAG(0x0008, 0x0016), "UI", kCtImageStorage},
      {VTDIC_TAG(0x0008, 0x0018), "UI", instance},
      {VTDIC_TAG(0x0008, 0x0020), "DA", now.date},
      {VTDIC_TAG(0x0008, 0x0023), "DA", now.date},
      {VTDIC_TAG(0x0008, 0x0030), "TM", now.time},
      {VTDIC_TAG(0x0008, 0x0033), "TM", now.time},
      {VTDIC_TAG(0x0008, 0x0050), "SH", "VT0001"},
      {VTDIC_TAG(0x0008, 0x0060), "CS", "CT"},
      {VTDIC_TAG(0x0008, 0x0070), "LO", "vtdic"},
      {VTDIC_TAG(0x0008, 0x0090), "PN", ""},
      {VTDIC_TAG(0x0008, 0x1030), "LO", "Synthetic phantom"},
      {VTDIC_TAG(0x0008, 0x103E), "LO", "Axial phantom slice"},
      {VTDIC_TAG(0x0010, 0x0010), "PN", "PHANTOM^SYNTHETIC"},
      {VTDIC_TAG(0x0010, 0x0020), "LO", "VT-0001"},
      {VTDIC_TAG(0x0010, 0x0030), "DA", "19700101"},
      {VTDIC_TAG(0x0010, 0x0040), "CS", "O"},
      {VTDIC_TAG(0x0018, 0x0015), "CS", "CHEST"},
      {VTDIC_TAG(0x0018, 0x0050), "DS", "5"},
      {VTDIC_TAG(0x0018, 0x0060), "DS", "120"},
      {VTDIC_TAG(0x0018, 0x5100), "CS", "HFS"},
      {VTDIC_TAG(0x0020, 0x000D), "UI", MakeUid()},
      {VTDIC_TAG(0x0020, 0x000E), "UI", MakeUid()},
      {VTDIC_TAG(0x0020, 0x0010), "SH", "1"},
      {VTDIC_TAG(0x0020, 0x0011), "IS", "1"},
      {VTDIC_TAG(0x0020, 0x0012), "IS", "1"},
      {VTDIC_TAG(0x0020, 0x0013), "IS", "1"},
      {VTDIC_TAG(0x0020, 0x0032), "DS", corner + "\\" + corner + "\\0"},
      {VTDIC_TAG(0x0020, 0x0037), "DS", "1\\0\\0\\0\\1\\0"},
      {VTDIC_TAG(0x0020, 0x0052), "UI", MakeUid()},
      {VTDIC_TAG(0x0020, 0x1040), "LO", ""},
      {VTDIC_TAG(0x0020, 0x1041), "DS", "0"},
      {VTDIC_TAG(0x0028, 0x0004), "CS", "MONOCHROME2"},
      {VTDIC_TAG(0x0028, 0x0030), "DS", spacing + "\\" + spacing},
      {VTDIC_TAG(0x0028, 0x1050), "DS", "40"},
      {VTDIC_TAG(0x0028, 0x1051), "DS", "400"},
      {VTDIC_TAG(0x0028, 0x1052), "DS", "0"},
      {VTDIC_TAG(0x0028, 0x1053), "DS", "1"},
      {VTDIC_TAG(0x0028, 0x1054), "LO", "HU"},
  };
  // These describe the int16_t pixels below: 16 bits, the high bit one less than the bits stored,
  // and signed. A change of the pixel type has to change them too.
  const std::vector<ShortAttribute> shorts = {
      {VTDIC_TAG(0x0028, 0x0002), 1},    // samples per pixel
      {VTDIC_TAG(0x0028, 0x0010), size}, // rows
      {VTDIC_TAG(0x0028, 0x0011), size}, // columns
      {VTDIC_TAG(0x0028, 0x0100), 16},   // bits allocated
      {VTDIC_TAG(0x0028, 0x0101), 16},   // bits stored
      {VTDIC_TAG(0x0028, 0x0102), 15},   // high bit
      {VTDIC_TAG(0x0028, 0x0103), 1},    // pixel representation: signed
  };
  std::vector<int16_t> pixels = MakePhantom(size);
  // The chain stops at the first failure. The length is in bytes, not pixels: 128 x 128 pixels
  // make 32768.
  return SetTexts(dataSet, nullptr, texts) && SetShorts(dataSet, shorts) &&
         SetProcedureCode(dataSet) &&
         SetValue(dataSet, nullptr, VTDIC_TAG(0x7FE0, 0x0010), Vr("OW"), pixels.data(),
                  static_cast<uint32_t>(pixels.size() * sizeof(int16_t)));
}

} // namespace

// Expects argv to begin after the subcommand's name, as the loop starts at 0. Arguments are judged
// from left to right, so a bad one before --help is reported and one after it is never looked at.
int RunSample(int argc, char **argv) {
  SaveOptions options;
  uint16_t size = kDefaultSize;
  const char *output = nullptr;
  for (int i = 0; i < argc; ++i) {
    if (IsHelpOption(argv[i])) {
      PrintHelp();
      return kExitOk;
    }
    const char *option = argv[i];
    const char *value = nullptr;
    // Has to come before TakeSaveOption, which refuses any option it does not know and would
    // reject --size. The index is passed by address so that a value in the next argument is
    // stepped over.
    if (TakeOptionValue(argc, argv, &i, {"--size"}, &value)) {
      // A null value means that none was given. The comparison is of text, so "064" is refused as
      // well.
      if (value == nullptr || (std::strcmp(value, "64") != 0 && std::strcmp(value, "128") != 0))
        return ReportUsage(kCommand, "--size takes 64 or 128");
      size = std::strcmp(value, "64") == 0 ? 64 : 128;
      continue;
    }
    std::string refusal;
    const OptionResult taken = TakeSaveOption(argc, argv, &i, &options, &refusal);
    if (taken == OptionResult::kBad)
      return ReportUsage(kCommand, refusal);
    if (taken == OptionResult::kTaken)
      continue;
    // What is left is a file name. A lone "-" also gets here, since TakeSaveOption does not count
    // it as an option.
    if (output != nullptr)
      return ReportUsage(kCommand, "more than one output file given");
    output = option;
  }
  if (output == nullptr)
    return ReportUsage(kCommand, "no output file given");
  // Waits until every argument is read, because contradicting options may come in either order.
  if (const int status = CheckSaveOptions(kCommand, options); status != kExitOk)
    return status;

  VDicomDS dataSet;
  if (!BuildSample(dataSet, size))
    return ReportResult(kCommand, output, "cannot build the data set", "out of memory",
                        VTDIC_ERR_MEMORY);
  // Needs the data set, whose own form and encoding count when the options leave them open, and
  // comes before transcoding so that a refused request costs no compression.
  if (const std::string refusal = SaveRefusal(dataSet, options); !refusal.empty())
    return ReportProblem(kCommand, output, "refused: " + refusal);
  // Must precede the save: SaveWithOptions hands the library only flag bits, neither the
  // compressed transfer syntax nor the quality.
  if (const int status = TranscodeForSave(kCommand, output, dataSet, options); status != kExitOk)
    return status;
  // The size estimate is that of native pixels plus room for the attributes, 128 * 128 * 2 + 4096
  // = 36864 bytes for the default. It only helps to explain a failed save.
  return SaveWithOptions(kCommand, dataSet, output, options,
                         uint64_t{size} * size * sizeof(int16_t) + kAttributeBytes);
}
