// fltInfo: whether an open file is DICOM, and what its page is.
#include <algorithm>
#include <cstring>

#include <vtdic/file.h>

#include "imaging/filter/filter_call.h"
#include "imaging/pixel_elements.h"

using namespace vtdic::imaging;

namespace {

// The 128-byte preamble of a DICOM file and the four bytes "DICM" after it.
constexpr uint32_t kProbeBytes = 132;

// An enhanced metafile (" EMF" at offset 40), or 128 bytes of 0xFF not followed by "DICM".
bool Refused(const uint8_t *head, uint32_t length) {
  // The signature ends at byte 44, so a shorter head cannot be compared.
  if (length >= 44 && std::memcmp(head + 40, " EMF", 4) == 0)
    return true;
  if (length < 128)
    return false;
  for (uint32_t i = 0; i < 128; ++i)
    if (head[i] != 0xFF)
      return false;
  // With 128 to 131 bytes of 0xFF there is no room for "DICM", so the head is refused without
  // reading past its length.
  return length < kProbeBytes || std::memcmp(head + 128, "DICM", 4) != 0;
}

// Lossless and lossy variants share one format code; CompressionName is what tells them apart. A
// compression without a code, such as 4 or 5, keeps the value the caller already had in the
// record.
int32_t FormatCode(const _DICOMIMAGE &image, int32_t unchanged) {
  const bool gray = image.grayscale != 0;
  switch (image.compression) {
  case 0:
    return gray ? VTDIC_FORMAT_GRAY : VTDIC_FORMAT_COLOUR;
  case 1:
    return gray ? VTDIC_FORMAT_GRAY_RLE : VTDIC_FORMAT_COLOUR_RLE;
  case 2:
  case 3:
    return gray ? VTDIC_FORMAT_GRAY_JPEG : VTDIC_FORMAT_COLOUR_JPEG;
  case 6:
  case 7:
    return gray ? VTDIC_FORMAT_GRAY_J2K : VTDIC_FORMAT_COLOUR_J2K;
  default:
    return unchanged;
  }
}

const char *CompressionName(int32_t compression) {
  switch (compression) {
  case 0:
    return "None";
  case 1:
    return "Run Length";
  case 2:
    return "JPEG Lossless";
  case 3:
    return "JPEG Lossy";
  case 6:
    return "JPEG 2000 Lossless";
  case 7:
    return "JPEG 2000 Lossy";
  default:
    return "Unknown";
  }
}

void Fill(struct_file_information &info, const _DICOMIMAGE &image, uint32_t frame,
          uint32_t frames) {
  info.format = FormatCode(image, info.format);
  info.width = image.columns;
  info.height = image.rows;
  info.bitsPerPixel = image.bitmapBitsPerPixel;
  info.viewPerspective = 1;
  info.page = frame + 1;
  info.pageCount = frames;
  info.xResolution = image.horizontalResolution;
  info.yResolution = image.verticalResolution;
  // In 64 bits: a row of a wide 24-bit image times the rows passes 32 bits.
  const uint64_t line = (uint64_t(uint32_t(image.bitmapBitsPerPixel)) * uint32_t(image.columns) +
                         31) / 32 * 4;
  // Rows are padded to 4 bytes: 101 columns of 24 bits are 2424 bits, which round up to 76 words
  // or 304 bytes, and 50 such rows give 15200.
  const uint64_t size = line * uint32_t(image.rows);
  // A size too large for the 32-bit field is reported as the largest value instead of wrapping to
  // a small one.
  info.imageSize = size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(size);
  info.colorOrder = image.bitmapBitsPerPixel == 16 ? 2 : image.bitmapBitsPerPixel == 24 ? 1 : 0;
  // The copy below stops one byte short of the array, so this clearing supplies the final
  // terminator.
  std::memset(info.compression, 0, sizeof info.compression);
  std::strncpy(info.compression, CompressionName(image.compression), sizeof info.compression - 1);
}

} // namespace

int fltInfo(VTDIC_FILTER_INFO_REQUEST *request) {
  if (!request || request->size != VTDIC_FILTER_INFO_REQUEST_SIZE)
    return VTDIC_FILTER_REFUSED;
  // Declared before the file and the data set, so it is destroyed after both and they never
  // outlive the installed callbacks.
  InstalledIo io(request->io);
  VDicomFile file;
  if (!file.SetHandle(request->file, kFileRead | kFileCallbacks))
    return VTDIC_FILTER_NOT_LOADED;
  uint8_t head[kProbeBytes] = {};
  uint32_t length = 0;
  // If the seek or the read fails, length is 0 and Refused lets the file pass; the load then
  // decides the result.
  if (file.Seek(0, kSeekStart)) {
    length = std::min<uint32_t>(kProbeBytes, file.GetSize());
    if (!file.Read(head, length))
      length = 0;
  }
  if (Refused(head, length))
    return VTDIC_FILTER_REFUSED;
  // The probe moved the file position, so it goes back to the start before the load.
  file.Seek(0, kSeekStart);
  VDicomDS ds;
  const uint16_t loaded = ds.LoadDS(&file, 0);
  int result = VTDIC_FILTER_OK;
  uint32_t frame = 0, frames = 0;
  _DICOMIMAGE image{};
  // The caller's info record is written only on the last branch; a failure leaves it as it was.
  if (loaded)
    result = LoadFailure(loaded);
  else if (!SelectPage(ds, request->page, frame, frames) ||
           ds.GetInfoImage(RootPixelData(ds), &image, frame) != VTDIC_OK)
    result = VTDIC_FILTER_REFUSED;
  else
    Fill(request->info, image, frame, frames);
  return result; // the file object does not own the caller's handle: it stays open
}
