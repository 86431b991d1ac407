// What the lookup table operations share: root-level elements read and written as text or
// numbers, the rescale of the data set, LUT descriptors and LUT data.
#ifndef VTDIC_IMAGING_LUT_ELEMENTS_H
#define VTDIC_IMAGING_LUT_ELEMENTS_H

#include <cstdint>
#include <vector>

#include <vtdic/dataset.h>

#include "imaging/image_info.h"
#include "imaging/image_tags.h"

namespace vtdic::imaging {


_DICOMELEMENT *RootElement(VDicomDS &ds, uint32_t tag);
// The first child of the element with the tag in the item (the root level for a null item).
_DICOMELEMENT *ItemElement(VDicomDS &ds, _DICOMELEMENT *item, uint32_t tag);
// The element's value as text cut to size - 1 characters; "" when absent.
void ReadElementText(VDicomDS &ds, _DICOMELEMENT *element, char *text, uint32_t size);
// Sets the element with the tag in the item (root for null), inserting it; false on failure.
bool WriteText(VDicomDS &ds, _DICOMELEMENT *item, uint32_t tag, const char *text);
bool WriteDoubles(VDicomDS &ds, uint32_t tag, const double *values, uint32_t count);
// The values of a root-level element as doubles.
std::vector<double> ReadDoubles(VDicomDS &ds, uint32_t tag);

struct Rescale {
  bool present = false;
  double intercept = 0;
  double slope = 1;
};
Rescale RescaleOf(VDicomDS &ds);

// The descriptor with the tag in the item (the root when null). Results as GetLUTDescriptor.
uint16_t GetLUTDescriptor(VDicomDS &ds, _DICOMELEMENT *item, uint32_t tag,
                          tagDICOMLUTDESCRIPTOR *descriptor, tagDICOMLUTDESCRIPTORTYPE kind);
uint16_t SetLUTDescriptor(VDicomDS &ds, _DICOMELEMENT *item, const tagDICOMLUTDESCRIPTOR *descriptor,
                          uint32_t tag);
// Copies the LUT Data of the item into entries slots (zeroed first): at most the descriptor's
// count, 8-bit entries widened one per byte or taken from the low byte of their words.
uint16_t ReadLutData(VDicomDS &ds, _DICOMELEMENT *item, const tagDICOMLUTDESCRIPTOR &descriptor,
                     uint16_t *data, uint32_t entries);
// Writes entries table entries as LUT Data of the item: one byte each for 8 bits, else words.
uint16_t WriteLutData(VDicomDS &ds, _DICOMELEMENT *item, uint32_t tag, int32_t bits,
                      const uint16_t *data, uint32_t entries);

} // namespace vtdic::imaging

#endif
