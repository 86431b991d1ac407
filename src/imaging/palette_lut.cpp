// Palette color tables at the root level: the three descriptors, the Palette Color LUT UID and
// the table data, plain or segmented.
#include <algorithm>
#include <cstring>

#include "imaging/image_tags.h"
#include "imaging/lut_elements.h"
#include "imaging/palette_tables.h"

using namespace vtdic::imaging;

namespace {


// Reads, writes and deletes the red, green and blue palette tables, choosing each colour's
// elements by adding 0, 1 or 2 to the red tag. The data methods first read all three descriptors
// through GetPaletteColorLUTAttributes, so the attributes must be stored before any table, even
// when one colour is wanted. On reading, a segmented table is decoded and takes precedence over a
// plain one. Writing produces plain tables only and removes the segmented table of that colour.
tagDICOMLUTDESCRIPTOR *DescriptorOf(tagDICOMPALCOLORLUTATTRIBS &attributes,
                                     tagDICOMPALETTECOLORLUTTYPE colour) {
  return colour == VTDIC_PALETTE_RED     ? &attributes.red
         : colour == VTDIC_PALETTE_GREEN ? &attributes.green
                                         : &attributes.blue;
}

// The colour is added to tags, so a value outside red to blue would address elements that are not
// palette tables.
bool IsColour(tagDICOMPALETTECOLORLUTTYPE colour) {
  return colour >= VTDIC_PALETTE_RED && colour <= VTDIC_PALETTE_BLUE;
}

uint16_t ResetPaletteColorLUTAttributes(tagDICOMPALCOLORLUTATTRIBS *attributes, uint32_t size) {
  if (!attributes)
    return VTDIC_ERR_ARGUMENT;
  std::memset(attributes, 0, size);
  attributes->size = size;
  return VTDIC_OK;
}

uint16_t VerifyPaletteColorLUT(const tagDICOMPALCOLORLUTATTRIBS *attributes) {
  if (!attributes)
    return VTDIC_ERR_ARGUMENT;
  // All three descriptors are checked before the setter writes the first, so a bad blue one does
  // not leave red and green changed.
  for (const tagDICOMLUTDESCRIPTOR *descriptor :
       {&attributes->red, &attributes->green, &attributes->blue})
    if (descriptor->bitsPerEntry != 8 && descriptor->bitsPerEntry != 16)
      return VTDIC_ERR_ARGUMENT;
  return VTDIC_OK;
}

} // namespace

uint16_t VDicomDS::GetPaletteColorLUTAttributes(tagDICOMPALCOLORLUTATTRIBS *attributes,
                                                unsigned int size, unsigned int) {
  if (!attributes)
    return VTDIC_ERR_NULL_RECORD;
  if (size != VTDIC_PALETTE_ATTRIBS_SIZE)
    return VTDIC_ERR_RECORD_SIZE;
  ResetPaletteColorLUTAttributes(attributes, size);
  // Stops at the first descriptor that cannot be read, so a palette with fewer than three is an
  // error.
  for (uint32_t colour = 0; colour < 3; ++colour)
    if (uint16_t result =
            GetLUTDescriptor(*this, nullptr, kTagRedDescriptor + colour,
                             DescriptorOf(*attributes,
                                          static_cast<tagDICOMPALETTECOLORLUTTYPE>(colour)),
                             VTDIC_LUT_PALETTE))
      return result;
  // The UID is optional: the result is not tested, and the record was cleared beforehand.
  ReadElementText(*this, RootElement(*this, kTagPaletteUid), attributes->uid,
                  sizeof attributes->uid);
  // One segmented colour is enough to set the flag, so it does not say that all three are
  // segmented.
  for (uint32_t colour = 0; colour < 3; ++colour)
    if (RootElement(*this, kTagSegmentedRedData + colour))
      attributes->segmented = 1;
  return VTDIC_OK;
}

uint16_t VDicomDS::GetPaletteColorLUTData(uint16_t *data, unsigned int entries,
                                          tagDICOMPALETTECOLORLUTTYPE colour, unsigned int) {
  if (!data || !IsColour(colour))
    return VTDIC_ERR_ARGUMENT;
  tagDICOMPALCOLORLUTATTRIBS attributes;
  if (uint16_t result = GetPaletteColorLUTAttributes(&attributes, VTDIC_PALETTE_ATTRIBS_SIZE, 0))
    return result;
  const tagDICOMLUTDESCRIPTOR &descriptor = *DescriptorOf(attributes, colour);
  // The colour's own element decides: a plain table beside a segmented one stays plain.
  _DICOMELEMENT *segmented = RootElement(*this, kTagSegmentedRedData + colour);
  _DICOMELEMENT *element = segmented ? segmented : RootElement(*this, kTagRedData + colour);
  if (!element)
    return VTDIC_ERR_NO_PALETTE_DATA;
  const auto count = static_cast<uint32_t>(descriptor.entries);
  // The descriptor decides how many entries come back; a smaller buffer is refused rather than
  // filled in part.
  if (entries < count)
    return VTDIC_ERR_ARGUMENT;
  // Clears the whole buffer, not just the table's part: with room for 300 entries and a table of
  // 256, entries 256 to 299 read as 0.
  std::fill(data, data + entries, 0);
  if (segmented) {
    std::vector<uint16_t> words;
    if (!ReadSegments(*this, segmented, descriptor.bitsPerEntry, words))
      return VTDIC_ERR_READ;
    // The limit passed is the table's length, not the buffer's, so a roomy buffer does not
    // lengthen the decoded table.
    return DecodeSegmentedPaletteColorLUTData(words.data(), words.size(), data, count);
  }
  std::vector<uint16_t> table;
  if (!ReadPlainTable(*this, element, count, descriptor.bitsPerEntry, table))
    return VTDIC_ERR_READ;
  std::copy(table.begin(), table.end(), data);
  return VTDIC_OK;
}

uint16_t VDicomDS::SetPaletteColorLUTAttributes(tagDICOMPALCOLORLUTATTRIBS *attributes,
                                                unsigned int) {
  if (!attributes)
    return VTDIC_ERR_NULL_RECORD;
  if (attributes->size != VTDIC_PALETTE_ATTRIBS_SIZE)
    return VTDIC_ERR_RECORD_SIZE_WRITE;
  if (uint16_t result = VerifyPaletteColorLUT(attributes))
    return result;
  for (uint32_t colour = 0; colour < 3; ++colour)
    if (uint16_t result = SetLUTDescriptor(
            *this, nullptr,
            DescriptorOf(*attributes, static_cast<tagDICOMPALETTECOLORLUTTYPE>(colour)),
            kTagRedDescriptor + colour))
      return result;
  // The last byte of the zeroed copy is left out, so the UID is terminated even if it fills the
  // record's field.
  char uid[VTDIC_LUT_TEXT_SIZE] = {};
  std::memcpy(uid, attributes->uid, sizeof uid - 1);
  return WriteText(*this, nullptr, kTagPaletteUid, uid) ? VTDIC_OK : VTDIC_ERR_WRITE;
}

uint16_t VDicomDS::SetPaletteColorLUTData(uint16_t *data, unsigned int entries,
                                          tagDICOMPALETTECOLORLUTTYPE colour, unsigned int) {
  if (!data || entries == 0 || !IsColour(colour))
    return VTDIC_ERR_ARGUMENT;
  tagDICOMPALCOLORLUTATTRIBS attributes;
  if (uint16_t result = GetPaletteColorLUTAttributes(&attributes, VTDIC_PALETTE_ATTRIBS_SIZE, 0))
    return result;
  const tagDICOMLUTDESCRIPTOR &descriptor = *DescriptorOf(attributes, colour);
  // Entries beyond the descriptor's count are dropped: 300 given for a table of 256 write 256.
  // Fewer entries are accepted and written as they are.
  const uint32_t count = std::min(entries, static_cast<uint32_t>(descriptor.entries));
  if (!RootElement(*this, kTagRedData + colour) &&
      !InsertElement(nullptr, 0, kTagRedData + colour, kVrOW, 0, 0))
    return VTDIC_ERR_WRITE;
  // A failed write removes the plain element, also when it was there before the call. The
  // segmented table is still in place then, since it is deleted only after success.
  if (WriteLutData(*this, nullptr, kTagRedData + colour, descriptor.bitsPerEntry, data, count)) {
    DeleteElement(RootElement(*this, kTagRedData + colour));
    return VTDIC_ERR_WRITE;
  }
  // The plain table now stands for the colour: a segmented one would hide it on reading.
  DeleteElement(RootElement(*this, kTagSegmentedRedData + colour));
  return VTDIC_OK;
}

// Removes both kinds of table along with the descriptors, and succeeds also when there is no
// palette.
uint16_t VDicomDS::DeletePaletteColorLUT(unsigned int) {
  for (uint32_t colour = 0; colour < 3; ++colour)
    for (uint32_t tag : {kTagRedDescriptor, kTagSegmentedRedData, kTagRedData})
      DeleteElement(RootElement(*this, tag + colour));
  DeleteElement(RootElement(*this, kTagPaletteUid));
  return VTDIC_OK;
}
