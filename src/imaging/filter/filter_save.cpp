// fltSave: a bitmap written as a new Secondary Capture file.
#include <cstdio>
#include <cstring>
#include <string>

#include "dataset/iod/no_class.h"
#include "imaging/filter/filter_call.h"
#include "imaging/filter/filter_comments.h"
#include "imaging/filter/instance_uids.h"
#include <cstdlib>

using namespace vtdic::imaging;

namespace {

constexpr const char *kSecondaryCapture = "1.2.840.10008.5.1.4.1.1.7";
constexpr uint16_t kSaveFlags = 0x41; // a DICOM file with group lengths

struct Coding {
  int32_t compression;
  int32_t photometric;
};

// The compression and photometric code of a format; false for another format.
bool CodingOf(int32_t format, int32_t bits, int32_t quality, Coding &coding) {
  // Quality 0 selects the lossless code, 2 for JPEG and 6 for JPEG 2000, and another value selects
  // 3 or 7. Uncompressed and run-length formats take the same code whatever the quality.
  const bool lossy = quality != 0;
  // Used by the uncompressed and run-length formats: 8 bits or fewer mean palette colour, 24 bits
  // mean RGB. The JPEG and JPEG 2000 colour formats below are RGB at every depth.
  const int32_t colour = bits <= 8 ? VTDIC_PHOTOMETRIC_PALETTE_COLOR : VTDIC_PHOTOMETRIC_RGB;
  switch (format) {
  case VTDIC_FORMAT_GRAY:
    coding = {0, VTDIC_PHOTOMETRIC_MONOCHROME2};
    return true;
  case VTDIC_FORMAT_COLOUR:
    coding = {0, colour};
    return true;
  case VTDIC_FORMAT_GRAY_RLE:
    coding = {1, VTDIC_PHOTOMETRIC_MONOCHROME2};
    return true;
  case VTDIC_FORMAT_COLOUR_RLE:
    coding = {1, colour};
    return true;
  case VTDIC_FORMAT_GRAY_JPEG:
  case VTDIC_FORMAT_COLOUR_JPEG:
    coding = {lossy ? 3 : 2, format == VTDIC_FORMAT_GRAY_JPEG ? VTDIC_PHOTOMETRIC_MONOCHROME2
                                                              : VTDIC_PHOTOMETRIC_RGB};
    return true;
  case VTDIC_FORMAT_GRAY_J2K:
  case VTDIC_FORMAT_COLOUR_J2K:
    coding = {lossy ? 7 : 6, format == VTDIC_FORMAT_GRAY_J2K ? VTDIC_PHOTOMETRIC_MONOCHROME2
                                                             : VTDIC_PHOTOMETRIC_RGB};
    return true;
  default:
    return false;
  }
}

void SetText(VDicomDS &ds, uint32_t tag, const std::string &text) {
  ds.FindSetValue(nullptr, tag, text.c_str(), static_cast<uint32_t>(text.size()), VTDIC_VALUE_CHAR);
}

// A comment's text from the request, or its default.
std::string Comment(const VTDIC_FILTER_SAVE_REQUEST &request, int32_t number,
                    const std::string &fallback) {
  // Only a null pointer selects the default; a text without characters is still the caller's
  // choice and replaces it.
  const char *given = request.comments[number - VTDIC_COMMENT_FIRST];
  return given ? given : fallback;
}

// The date, the time and the UIDs come from the same clock reading, so they describe one moment.
void WriteAttributes(VDicomDS &ds, const VTDIC_FILTER_SAVE_REQUEST &request,
                     const vtdic::platform::CivilTime &now) {
  const std::string base = BaseUid(now);
  char date[16], time[24];
  std::snprintf(date, sizeof date, "%04d%02d%02d", now.year, now.month, now.day);
  // Milliseconds are cut, not rounded: 45678 microseconds become ".045".
  std::snprintf(time, sizeof time, "%02d%02d%02d.%03d", now.hour, now.minute, now.second,
                now.microsecond / 1000);
  // The order must match kCommentTags, because the loop below uses the same index for both arrays.
  // The study and series UIDs here are defaults that the request can replace, while the instance
  // UID further down is built from base regardless.
  const std::string defaults[] = {"John^Doe",  "123-45-6789", "19970112", "M",
                                  base + ".1", date,          time,       "Reffering^Doe",
                                  "OT",        base + ".1.1", ""};
  for (int32_t number = VTDIC_COMMENT_FIRST; number < kCommentSeriesNumber; ++number)
    SetText(ds, kCommentTags[number - VTDIC_COMMENT_FIRST],
            Comment(request, number, defaults[number - VTDIC_COMMENT_FIRST]));
  // Handled outside the loop because it is stored as a number. atoi reads leading digits, so "7b"
  // gives 7 and a text without them gives 0; a null entry gives 1.
  const char *series = request.comments[kCommentSeriesNumber - VTDIC_COMMENT_FIRST];
  int32_t seriesNumber = series ? std::atoi(series) : 1;
  ds.FindSetValue(nullptr, 0x00200011, &seriesNumber, 1, VTDIC_VALUE_LONG);
  SetText(ds, 0x00200010, "1"); // Study ID
  SetText(ds, 0x00080050, "1"); // Accession Number
  SetText(ds, 0x00080070, "Vantro Systems, Inc.");
  SetText(ds, 0x00080064, "DV"); // Conversion Type
  const int32_t instance = 1;
  ds.FindSetValue(nullptr, 0x00200013, &instance, 1, VTDIC_VALUE_LONG);
  // Empty, as the General Series and General Image modules allow: without them the file is
  // not a valid Secondary Capture image.
  ds.InsertElement(nullptr, 0, 0x00200060, 0, 0, 0); // Laterality
  ds.InsertElement(nullptr, 0, 0x00200020, 0, 0, 0); // Patient Orientation
  // The class and instance UIDs are each written twice, in the data set (group 0008) and in the
  // file meta information (group 0002). DICOM requires the pairs to match, so change them
  // together.
  SetText(ds, 0x00080016, kSecondaryCapture);
  SetText(ds, 0x00020002, kSecondaryCapture);
  SetText(ds, 0x00080018, base + ".1.1.1");
  SetText(ds, 0x00020003, base + ".1.1.1");
  SetText(ds, 0x00020012, "1.2.840.887766.1");
  SetText(ds, 0x00020013, "v13");
  // The File Meta Information Version is two binary bytes, 00 and 01. It is passed with an
  // explicit length because the leading zero would end a C string at once.
  const uint8_t version[2] = {0, 1};
  ds.FindSetValue(nullptr, 0x00020001, version, 2, VTDIC_VALUE_CHAR);
  SetText(ds, 0x00020016, "VANTROKIT");
}

} // namespace

int fltSave(VTDIC_FILTER_SAVE_REQUEST *request) {
  if (!request || request->size != VTDIC_FILTER_SAVE_REQUEST_SIZE || !request->fileName ||
      !request->bitmap)
    return VTDIC_FILTER_REFUSED;
  // Built before the data set and therefore destroyed after it, so the callbacks stay in force
  // through the save and the cleanup.
  InstalledIo io(request->io);
  // This depth only chooses the photometric code. SetImage receives the request's own value, which
  // may be 0.
  const int32_t bits =
      request->bitsPerPixel ? request->bitsPerPixel : request->bitmap->bitsPerPixel;
  Coding coding{};
  // The format is checked before anything is built, so an unsupported one creates no file.
  if (!CodingOf(request->format, bits, request->quality, coding))
    return VTDIC_FILTER_NOT_STORED;
  vtdic::platform::CivilTime now;
  vtdic::platform::LocalNow(now);
  VDicomDS ds;
  ds.InitDS(vtdic::kNoClass, VTDIC_DS_LITTLE_ENDIAN | VTDIC_DS_EXPLICIT_VR);
  WriteAttributes(ds, *request, now);
  // The insertion never changes the caller's bitmap; it takes a copy it may convert.
  auto *bitmap = const_cast<struct_VANTRO_Bitmap *>(request->bitmap);
  if (ds.SetImage(nullptr, bitmap, coding.compression, coding.photometric, request->bitsPerPixel,
                  request->quality, VTDIC_INSERT_GRAY_WINDOW, nullptr, nullptr) != VTDIC_OK)
    return VTDIC_FILTER_NOT_STORED;
  const uint16_t saved = ds.SaveDS(request->fileName, kSaveFlags);
  if (saved == 0)
    return VTDIC_FILTER_OK;
  return saved == 1 ? VTDIC_FILTER_NOT_DICOM : VTDIC_FILTER_NOT_STORED;
}
