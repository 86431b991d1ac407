// VOI tables: the items of VOI LUT Sequence (0028,3010) at the root level.
#include <cstring>

#include "imaging/lut_elements.h"

using namespace vtdic::imaging;

namespace {

// Steps from the first item, index 0, and stops at the end: null when the sequence is missing or
// holds no more than index items.
_DICOMELEMENT *GetVOILUTItem(VDicomDS &ds, uint32_t index) {
  _DICOMELEMENT *sequence = RootElement(ds, kTagVoiLutSequence);
  _DICOMELEMENT *item = sequence ? ds.GetChildElement(sequence, 1) : nullptr;
  for (uint32_t i = 0; item && i < index; ++i)
    item = ds.GetNextElement(item, 1, 1);
  return item;
}

// A missing sequence counts as 0, the same as an empty one.
uint32_t VoiLutCount(VDicomDS &ds) {
  uint32_t count = 0;
  _DICOMELEMENT *sequence = RootElement(ds, kTagVoiLutSequence);
  for (_DICOMELEMENT *item = sequence ? ds.GetChildElement(sequence, 1) : nullptr; item;
       item = ds.GetNextElement(item, 1, 1))
    ++count;
  return count;
}

// Takes out just the elements that InsertVOILUTItemElements writes; anything else in the item
// stays.
void DeleteVOILUTItemElements(VDicomDS &ds, _DICOMELEMENT *item) {
  for (uint32_t tag : {kTagLutDescriptor, kTagLutExplanation, kTagLutData})
    ds.DeleteElement(ItemElement(ds, item, tag));
}

// Expects the old elements to be gone. A failure part way leaves those already written, so the
// caller has to clear up.
uint16_t InsertVOILUTItemElements(VDicomDS &ds, _DICOMELEMENT *item,
                                  const tagDICOMVOILUTATTRIBS &attributes, const uint16_t *data,
                                  uint32_t entries) {
  if (uint16_t result = SetLUTDescriptor(ds, item, &attributes.descriptor, kTagLutDescriptor))
    return result;
  // Zeroed and filled to one byte less than its size, so the text ends even when the caller's has
  // no terminator.
  char explanation[VTDIC_LUT_TEXT_SIZE] = {};
  std::memcpy(explanation, attributes.explanation, sizeof explanation - 1);
  if (explanation[0] && !WriteText(ds, item, kTagLutExplanation, explanation))
    return VTDIC_ERR_WRITE;
  return WriteLutData(ds, item, kTagLutData, attributes.descriptor.bitsPerEntry, data, entries);
}

} // namespace

uint16_t VDicomDS::GetVOILUTCount(unsigned int *count) {
  if (!count)
    return VTDIC_ERR_ARGUMENT;
  *count = VoiLutCount(*this);
  return VTDIC_OK;
}

uint16_t VDicomDS::GetVOILUT(unsigned int index, tagDICOMVOILUTATTRIBS *attributes,
                             unsigned int size, unsigned int) {
  if (!attributes)
    return VTDIC_ERR_ARGUMENT;
  // Checked before the record is cleared and filled, so a caller with another record size gets an
  // error and an untouched record.
  if (size != VTDIC_VOILUT_ATTRIBS_SIZE)
    return VTDIC_ERR_RECORD_SIZE;
  if (index >= VoiLutCount(*this))
    return VTDIC_ERR_ARGUMENT;
  _DICOMELEMENT *item = GetVOILUTItem(*this, index);
  if (!item)
    return VTDIC_ERR_NO_VOI_LUT;
  // From here on a failure leaves the caller's record cleared, not as it was.
  std::memset(attributes, 0, sizeof *attributes);
  attributes->size = VTDIC_VOILUT_ATTRIBS_SIZE;
  if (uint16_t result = GetLUTDescriptor(*this, item, kTagLutDescriptor, &attributes->descriptor,
                                         VTDIC_LUT_AFTER_RESCALE))
    return result;
  ReadElementText(*this, ItemElement(*this, item, kTagLutExplanation), attributes->explanation,
           sizeof attributes->explanation);
  return VTDIC_OK;
}

uint16_t VDicomDS::GetVOILUTData(unsigned int index, uint16_t *data, unsigned int entries,
                                 unsigned int) {
  if (!data)
    return VTDIC_ERR_ARGUMENT;
  _DICOMELEMENT *item = GetVOILUTItem(*this, index);
  if (!item)
    return VTDIC_ERR_ARGUMENT;
  // An item without any element gets a code of its own, apart from that of a missing item.
  if (!GetChildElement(item, 1))
    return VTDIC_ERR_LUT_STRUCTURE;
  tagDICOMLUTDESCRIPTOR descriptor;
  if (uint16_t result =
          GetLUTDescriptor(*this, item, kTagLutDescriptor, &descriptor, VTDIC_LUT_AFTER_RESCALE))
    return result;
  // The caller's room in values: for a table of 256 entries, 300 will do and 200 is refused before
  // data is written.
  if (entries < static_cast<uint32_t>(descriptor.entries))
    return VTDIC_ERR_ARGUMENT;
  return ReadLutData(*this, item, descriptor, data, entries);
}

uint16_t VDicomDS::SetVOILUT(unsigned int index, tagDICOMVOILUTATTRIBS *attributes,
                             uint16_t *data, unsigned int entries, unsigned int) {
  if (!attributes || !data || entries == 0)
    return VTDIC_ERR_ARGUMENT;
  if (attributes->size != VTDIC_VOILUT_ATTRIBS_SIZE)
    return VTDIC_ERR_RECORD_SIZE_WRITE;
  const tagDICOMLUTDESCRIPTOR &descriptor = attributes->descriptor;
  // The table must be what its descriptor says it is.
  if ((descriptor.bitsPerEntry != 8 && descriptor.bitsPerEntry != 16) ||
      entries != static_cast<uint32_t>(descriptor.entries))
    return VTDIC_ERR_ARGUMENT;
  _DICOMELEMENT *sequence = RootElement(*this, kTagVoiLutSequence);
  if (!sequence)
    sequence = InsertElement(nullptr, 0, kTagVoiLutSequence, 0, 1, 0);
  if (!sequence)
    return VTDIC_ERR_WRITE;
  _DICOMELEMENT *item = GetVOILUTItem(*this, index);
  // An index without an item adds just one, however far past the end: index 5 with two items
  // present leaves three.
  if (!item)
    item = InsertElement(sequence, 1, kTagItem, 0, 1, 0);
  if (!item)
    return VTDIC_ERR_WRITE;
  // Cleared first, so that an old explanation does not outlive a new table that has none.
  DeleteVOILUTItemElements(*this, item);
  const uint16_t result = InsertVOILUTItemElements(*this, item, *attributes, data, entries);
  // No half-written table stays behind: the whole item goes, even one that held a table before the
  // call. The sequence itself remains.
  if (result)
    DeleteElement(item);
  return result;
}

// The index is not used: the sequence is removed as a whole, with every table in it.
uint16_t VDicomDS::DeleteVOILUT(unsigned int) {
  DeleteElement(RootElement(*this, kTagVoiLutSequence));
  return VTDIC_OK;
}
