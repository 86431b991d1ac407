// The modality transformation as the data set holds it: a rescale, or a Modality LUT Sequence
// with one table.
#include <cstring>

#include "imaging/lut_elements.h"

using namespace vtdic::imaging;

namespace {

// Reads, writes and deletes the modality transformation at the root of the data set, held either
// as rescale elements or as one table inside a sequence item. Both getters reach the table through
// ModalityItem and then its descriptor, whose entry count tells a caller how large a buffer the
// data needs, so the attributes are read before the data. The setter checks the whole record
// first, writes one form and then deletes the other, so a successful write leaves a single form
// behind.
void ResetModalityLUTAttributes(tagDICOMMLUTATTRIBS *attributes) {
  std::memset(attributes, 0, sizeof *attributes);
  attributes->size = VTDIC_MLUT_ATTRIBS_SIZE;
  attributes->slope = 1;
}

// Exactly one of rescale and table; a table of 8 or 16 bits with data of its own length.
uint16_t VerifyModalityLUT(const tagDICOMMLUTATTRIBS *attributes, const uint16_t *data,
                           uint32_t entries) {
  // Both flags are reduced to true or false first, so flags of 1 and 2 count as equal. Equal means
  // both or neither, and either case is refused.
  if ((attributes->rescalePresent != 0) == (attributes->tablePresent != 0))
    return VTDIC_ERR_ARGUMENT;
  if (attributes->tablePresent) {
    const tagDICOMLUTDESCRIPTOR &descriptor = attributes->descriptor;
    // Data and its count matter for a table only; with a rescale they are ignored, so null data
    // passes.
    if ((descriptor.bitsPerEntry != 8 && descriptor.bitsPerEntry != 16) || !data ||
        entries != static_cast<uint32_t>(descriptor.entries))
      return VTDIC_ERR_ARGUMENT;
  }
  return VTDIC_OK;
}

// Returns null exactly when *result is an error, so callers test the pointer and pass the code on.
// A missing sequence, a first child that is no item and an item without children each have their
// own code.
_DICOMELEMENT *ModalityItem(VDicomDS &ds, uint16_t *result) {
  _DICOMELEMENT *sequence = RootElement(ds, kTagModalityLutSequence);
  if (!sequence) {
    *result = VTDIC_ERR_NO_MODALITY_LUT;
    return nullptr;
  }
  _DICOMELEMENT *item = ds.GetChildElement(sequence, 1);
  *result = !item || item->tag != kTagItem ? VTDIC_ERR_LUT_STRUCTURE
            : !ds.GetChildElement(item, 1) ? VTDIC_ERR_LUT_DESCRIPTOR
                                           : VTDIC_OK;
  return *result ? nullptr : item;
}

uint16_t InsertModalityLUTSequence(VDicomDS &ds, const tagDICOMMLUTATTRIBS &attributes,
                                   const uint16_t *data, uint32_t entries) {
  ds.DeleteElement(RootElement(ds, kTagModalityLutSequence));
  _DICOMELEMENT *sequence = ds.InsertElement(nullptr, 0, kTagModalityLutSequence, 0, 1, 0);
  _DICOMELEMENT *item =
      sequence ? ds.InsertElement(sequence, 1, kTagItem, 0, 1, VTDIC_APPEND) : nullptr;
  if (!item) {
    ds.DeleteElement(sequence);
    return VTDIC_ERR_WRITE;
  }
  // The first error is kept and the steps after it are skipped. Explanation and type are written
  // only when they hold text.
  uint16_t result = SetLUTDescriptor(ds, item, &attributes.descriptor, kTagLutDescriptor);
  if (!result && attributes.explanation[0] &&
      !WriteText(ds, item, kTagLutExplanation, attributes.explanation))
    result = VTDIC_ERR_WRITE;
  if (!result && attributes.lutType[0] &&
      !WriteText(ds, item, kTagModalityLutType, attributes.lutType))
    result = VTDIC_ERR_WRITE;
  if (!result)
    result = WriteLutData(ds, item, kTagLutData, attributes.descriptor.bitsPerEntry, data, entries);
  if (result) {
    ds.DeleteElement(sequence);
    return result;
  }
  // The rescale goes only after the table is complete. GetModalityLUTAttributes looks for a
  // rescale first, so one left here would hide the new table.
  for (uint32_t tag : {kTagRescaleIntercept, kTagRescaleSlope, kTagRescaleType})
    ds.DeleteElement(RootElement(ds, tag));
  return VTDIC_OK;
}

} // namespace

uint16_t VDicomDS::GetModalityLUTAttributes(tagDICOMMLUTATTRIBS *attributes, unsigned int size,
                                            unsigned int) {
  if (!attributes)
    return VTDIC_ERR_NULL_RECORD;
  if (size != VTDIC_MLUT_ATTRIBS_SIZE)
    return VTDIC_ERR_RECORD_SIZE;
  ResetModalityLUTAttributes(attributes);
  const Rescale rescale = RescaleOf(*this);
  if (rescale.present) {
    attributes->rescalePresent = 1;
    attributes->intercept = rescale.intercept;
    attributes->slope = rescale.slope;
    ReadElementText(*this, RootElement(*this, kTagRescaleType), attributes->rescaleType,
             sizeof attributes->rescaleType);
    return VTDIC_OK;
  }
  uint16_t result;
  _DICOMELEMENT *item = ModalityItem(*this, &result);
  if (!item)
    return result;
  // The table flag is set only after the descriptor has been read, so a failure here returns with
  // both presence flags still 0.
  if ((result = GetLUTDescriptor(*this, item, kTagLutDescriptor, &attributes->descriptor,
                                 VTDIC_LUT_PLAIN)))
    return result;
  attributes->tablePresent = 1;
  ReadElementText(*this, ItemElement(*this, item, kTagLutExplanation), attributes->explanation,
           sizeof attributes->explanation);
  ReadElementText(*this, ItemElement(*this, item, kTagModalityLutType), attributes->lutType,
           sizeof attributes->lutType);
  return VTDIC_OK;
}

uint16_t VDicomDS::GetModalityLUTData(uint16_t *data, unsigned int entries, unsigned int) {
  if (!data)
    return VTDIC_ERR_ARGUMENT;
  uint16_t result;
  _DICOMELEMENT *item = ModalityItem(*this, &result);
  if (!item)
    return result;
  tagDICOMLUTDESCRIPTOR descriptor;
  if ((result = GetLUTDescriptor(*this, item, kTagLutDescriptor, &descriptor, VTDIC_LUT_PLAIN)))
    return result;
  // The buffer may be larger than the table: 512 entries serve a table of 256, while 255 are
  // refused.
  if (entries < static_cast<uint32_t>(descriptor.entries))
    return VTDIC_ERR_ARGUMENT;
  return ReadLutData(*this, item, descriptor, data, entries);
}

uint16_t VDicomDS::SetModalityLUT(tagDICOMMLUTATTRIBS *attributes, uint16_t *data,
                                  unsigned int entries, unsigned int) {
  if (!attributes)
    return VTDIC_ERR_NULL_RECORD;
  if (attributes->size != VTDIC_MLUT_ATTRIBS_SIZE)
    return VTDIC_ERR_RECORD_SIZE_WRITE;
  if (uint16_t result = VerifyModalityLUT(attributes, data, entries))
    return result;
  if (attributes->tablePresent)
    return InsertModalityLUTSequence(*this, *attributes, data, entries);
  if (!WriteDoubles(*this, kTagRescaleIntercept, &attributes->intercept, 1) ||
      !WriteDoubles(*this, kTagRescaleSlope, &attributes->slope, 1))
    return VTDIC_ERR_WRITE;
  // One byte less than the zeroed buffer is copied, so the text is terminated even when the
  // record's field is full.
  char type[VTDIC_LUT_TEXT_SIZE] = {};
  std::memcpy(type, attributes->rescaleType, sizeof type - 1);
  if (!WriteText(*this, nullptr, kTagRescaleType, type))
    return VTDIC_ERR_WRITE;
  // Deleting the table last keeps it in place when one of the writes above fails.
  DeleteElement(RootElement(*this, kTagModalityLutSequence));
  return VTDIC_OK;
}

uint16_t VDicomDS::DeleteModalityLUT(unsigned int) {
  for (uint32_t tag :
       {kTagRescaleIntercept, kTagRescaleSlope, kTagRescaleType, kTagModalityLutSequence})
    DeleteElement(RootElement(*this, tag));
  return VTDIC_OK;
}
