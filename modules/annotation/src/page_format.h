// The annotation file, little-endian throughout:
//   file    "VTAN", version (u16, 1), reserved (u16, 0), page count (u32), the pages
//   page    byte length (u32) of what follows: object count (u32), the objects
//   object  type (u32), fill mode (u32), rectangle (4 x f64: left, top, right, bottom),
//           point count (u32), the points (2 x f64: x, y), text length (u32), the text bytes
//           and a zero byte when their number is odd
// A page is one container; a callout's points are its tip alone. Files are of even length, so
// they fit a DICOM value without a fill byte. Every count and length is
// checked against the bytes that remain before anything is allocated for it.
#ifndef VTANN_PAGE_FORMAT_H
#define VTANN_PAGE_FORMAT_H

#include <cstdint>
#include <memory>
#include <vector>

#include "ann_object.h"

namespace vtann {

constexpr uint16_t kFormatVersion = 1;
constexpr uint32_t kFileHeaderSize = 12;

// Where each page's bytes (its length field included) lie in a file.
struct PageSpan {
  uint32_t offset;
  uint32_t length;
};

// The page spans of a file; false when the header or a page length does not fit the bytes.
// Zero bytes read as a file without pages.
bool ReadPageSpans(const uint8_t *data, uint32_t size, std::vector<PageSpan> *pages);
// One page as a new container; VTANN_SUCCESS or VTANN_FAILED_CORRUPT / _MEMORY.
int32_t ReadPage(const uint8_t *data, PageSpan span, std::unique_ptr<VtAnnObject> *container);
// A container's page, its length field included; false when it does not fit 32 bits.
bool WritePage(const VtAnnObject &container, std::vector<uint8_t> *page);
// A whole file from pages kept as byte strings.
bool WriteFile(const std::vector<std::vector<uint8_t>> &pages, std::vector<uint8_t> *file);

} // namespace vtann

#endif
