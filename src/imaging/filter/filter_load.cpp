// fltLoad: a page of a DICOM file as a bitmap, row by row through the caller's callback.
#include <vector>

#include <vtr/bitmap_ops.h>
#include <vtr/rows.h>

#include "imaging/filter/filter_call.h"
#include "imaging/pixel_elements.h"

using namespace vtdic::imaging;

namespace {

constexpr unsigned int kLoadFlags = 0x000E; // modality and VOI steps, signed modality

// One row buffer serves all calls, so a callback that wants to keep a row must copy it. A bitmap
// of height 0 makes no calls and succeeds.
int DeliverRows(VTDIC_FILTER_LOAD_REQUEST &request) {
  struct_VANTRO_Bitmap &bitmap = *request.bitmap;
  std::vector<uint8_t> row(bitmap.bytesPerLine);
  const int32_t height = bitmap.height;
  for (int32_t r = 0; r < height; ++r) {
    if (VtrGetRow(&bitmap, row.data(), r, bitmap.bytesPerLine) != int(bitmap.bytesPerLine))
      return VTDIC_FILTER_REFUSED;
    // For three rows the flags mark first, neither and last. A single row carries both marks.
    const unsigned int flags = VTDIC_ROW_DELIVERED | (r == 0 ? VTDIC_ROW_FIRST : 0) |
                               (r + 1 == height ? VTDIC_ROW_LAST : 0);
    const int answer = request.callback(&bitmap, row.data(), flags, r, 1, request.user);
    // An answer of 1 asks for the next row; another value ends the delivery and becomes the result
    // of fltLoad unchanged.
    if (answer != 1)
      return answer;
  }
  return VTDIC_FILTER_OK;
}

} // namespace

int fltLoad(VTDIC_FILTER_LOAD_REQUEST *request) {
  if (!request || request->size != VTDIC_FILTER_LOAD_REQUEST_SIZE || !request->fileName ||
      !request->bitmap || request->bitmap->size != VTR_BITMAP_RECORD_SIZE)
    return VTDIC_FILTER_REFUSED;
  InstalledIo io(request->io);
  VDicomDS ds;
  if (uint16_t loaded = ds.LoadDS(request->fileName, 0))
    return LoadFailure(loaded);
  uint32_t frame = 0, frames = 0;
  if (!SelectPage(ds, request->page, frame, frames))
    return VTDIC_FILTER_REFUSED;
  // Failures above this point leave the caller's bitmap untouched; from here on its former content
  // is gone even if the decoding fails.
  VtrBitmapFree(request->bitmap); // GetImage starts from an empty record
  const uint16_t result = ds.GetImage(RootPixelData(ds), request->bitmap, VTR_BITMAP_RECORD_SIZE,
                                      frame, 0, 0, kLoadFlags, nullptr, nullptr);
  if (result == VTDIC_ERR_MEMORY)
    return VTDIC_FILTER_MEMORY;
  if (result)
    return VTDIC_FILTER_REFUSED;
  // The decoded page stays in the caller's bitmap in both cases, also when the callback stops
  // early.
  return request->callback ? DeliverRows(*request) : VTDIC_FILTER_OK;
}
