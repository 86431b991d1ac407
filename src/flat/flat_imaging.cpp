/*
 * Exposes the image, lookup table, window, palette and overlay operations of a data set as free
 * functions. Each call passes its arguments on in the same order and returns the result unchanged,
 * so argument checks and error codes come from the code it calls. All but one go to a VDicomDS
 * member; raw frame insertion goes to a function in vtdic::imaging. The data set carries the state
 * between calls, and ds must point to a live one because it is used without a test.
 */
#include <vtdic/flat/imaging.h>

#include <vtdic/dataset.h>

#include "imaging/uncompressed_frame.h"

// The count is the return value itself, not a status. The window, VOI LUT and overlay counts below
// work the other way round: they return a status and write the count through a pointer.
uint32_t V_DicomGetCountImage(VDicomDS *ds, _DICOMELEMENT *element) {
  return ds->GetCountImage(element);
}
uint16_t V_DicomGetInfoImage(VDicomDS *ds, _DICOMELEMENT *element, _DICOMIMAGE *image,
                             uint32_t frame) {
  return ds->GetInfoImage(element, image, frame);
}
// The callback and user pointer are handed over together; user is untyped, so the callback must
// cast it back to the type passed here. The reserved values are forwarded too, not dropped, so
// whatever the caller puts there reaches the data set.
uint16_t V_DicomGetImage(VDicomDS *ds, _DICOMELEMENT *element, struct_VANTRO_Bitmap *bitmap,
                         unsigned int recordSize, uint32_t frame, int32_t reserved1,
                         int32_t reserved2, unsigned int flags, VTDIC_IMAGE_CALLBACK *callback,
                         void *user) {
  return ds->GetImage(element, bitmap, recordSize, frame, reserved1, reserved2, flags, callback,
                      user);
}
// Takes a range where V_DicomGetImage takes one frame, and has no callback. The list is a void
// pointer, so the compiler cannot check that the caller passes the right kind of list.
uint16_t V_DicomGetImageList(VDicomDS *ds, _DICOMELEMENT *element, void *list, uint32_t first,
                             uint32_t count, int32_t reserved1, int32_t reserved2,
                             unsigned int flags) {
  return ds->GetImageList(element, list, first, count, reserved1, reserved2, flags);
}
// The second number is a count, not a last frame: for a run of three frames starting at 4, pass 4
// and 3, not 4 and 6.
uint16_t V_DicomDeleteImage(VDicomDS *ds, _DICOMELEMENT *element, uint32_t firstFrame,
                            uint32_t count) {
  return ds->DeleteImage(element, firstFrame, count);
}
// The one call here that goes to a free function instead of a member. That function takes the data
// set by reference, hence the dereference. The result is an unsigned int, not the 16-bit status
// used by the neighbouring calls, so the two should not be handled as the same type.
unsigned int V_DicomInsertUncompressedFrame(VDicomDS *ds, _DICOMELEMENT *element,
                                            const uint8_t *buffer, uint32_t length,
                                            uint32_t frame) {
  return vtdic::imaging::InsertUncompressedFrame(*ds, element, buffer, length, frame);
}
// Quality comes before flags, and both are plain integers, so swapped values would still compile.
uint16_t V_DicomChangeTransferSyntax(VDicomDS *ds, const char *uid, int32_t quality,
                                     uint32_t flags) {
  return ds->ChangeTransferSyntax(uid, quality, flags);
}

uint16_t V_DicomGetModalityLUTAttributes(VDicomDS *ds, tagDICOMMLUTATTRIBS *attributes,
                                         unsigned int size, unsigned int reserved) {
  return ds->GetModalityLUTAttributes(attributes, size, reserved);
}
// The buffer holds 16-bit values and its size is given in entries, not bytes: 4096 entries need
// 8192 bytes. The attributes call above is the way to learn about the table before allocating the
// buffer.
uint16_t V_DicomGetModalityLUTData(VDicomDS *ds, uint16_t *data, unsigned int entries,
                                   unsigned int reserved) {
  return ds->GetModalityLUTData(data, entries, reserved);
}
// Attributes and values travel in one call, while reading takes two. The entry count is wider than
// 16 bits, so a table of 65536 entries can be expressed.
uint16_t V_DicomSetModalityLUT(VDicomDS *ds, tagDICOMMLUTATTRIBS *attributes, uint16_t *data,
                               unsigned int entries, unsigned int reserved) {
  return ds->SetModalityLUT(attributes, data, entries, reserved);
}
uint16_t V_DicomDeleteModalityLUT(VDicomDS *ds, unsigned int reserved) {
  return ds->DeleteModalityLUT(reserved);
}
uint16_t V_DicomGetWindowCount(VDicomDS *ds, unsigned int *count) {
  return ds->GetWindowCount(count);
}
// The size argument accompanies the structure being filled; V_DicomSetWindow reads the structure
// and takes no size.
uint16_t V_DicomGetWindow(VDicomDS *ds, unsigned int index, tagDICOMWINDOWATTRIBS *window,
                          unsigned int size, unsigned int reserved) {
  return ds->GetWindow(index, window, size, reserved);
}
uint16_t V_DicomSetWindow(VDicomDS *ds, unsigned int index, tagDICOMWINDOWATTRIBS *window,
                          unsigned int reserved) {
  return ds->SetWindow(index, window, reserved);
}
// Takes no index, so a caller cannot name a single window to delete. V_DicomDeleteVOILUT has the
// same form, whereas V_DicomDeleteOverlay does take an index.
uint16_t V_DicomDeleteWindow(VDicomDS *ds, unsigned int reserved) {
  return ds->DeleteWindow(reserved);
}
uint16_t V_DicomGetVOILUTCount(VDicomDS *ds, unsigned int *count) {
  return ds->GetVOILUTCount(count);
}
uint16_t V_DicomGetVOILUT(VDicomDS *ds, unsigned int index, tagDICOMVOILUTATTRIBS *attributes,
                          unsigned int size, unsigned int reserved) {
  return ds->GetVOILUT(index, attributes, size, reserved);
}
// The index must be the one used with V_DicomGetVOILUT, or the buffer would be sized from the
// attributes of a different table.
uint16_t V_DicomGetVOILUTData(VDicomDS *ds, unsigned int index, uint16_t *data,
                              unsigned int entries, unsigned int reserved) {
  return ds->GetVOILUTData(index, data, entries, reserved);
}
uint16_t V_DicomSetVOILUT(VDicomDS *ds, unsigned int index, tagDICOMVOILUTATTRIBS *attributes,
                          uint16_t *data, unsigned int entries, unsigned int reserved) {
  return ds->SetVOILUT(index, attributes, data, entries, reserved);
}
uint16_t V_DicomDeleteVOILUT(VDicomDS *ds, unsigned int reserved) {
  return ds->DeleteVOILUT(reserved);
}

uint16_t V_DicomGetPaletteColorLUTAttributes(VDicomDS *ds, tagDICOMPALCOLORLUTATTRIBS *attributes,
                                             unsigned int size, unsigned int reserved) {
  return ds->GetPaletteColorLUTAttributes(attributes, size, reserved);
}
// Each call handles the one table chosen by colour, so reading red, green and blue takes three
// calls with a buffer for each.
uint16_t V_DicomGetPaletteColorLUTData(VDicomDS *ds, uint16_t *data, unsigned int entries,
                                       tagDICOMPALETTECOLORLUTTYPE colour, unsigned int reserved) {
  return ds->GetPaletteColorLUTData(data, entries, colour, reserved);
}
// Unlike the modality and VOI setters, this one carries no table values. They follow through
// V_DicomSetPaletteColorLUTData, one colour at a time.
uint16_t V_DicomSetPaletteColorLUTAttributes(VDicomDS *ds, tagDICOMPALCOLORLUTATTRIBS *attributes,
                                             unsigned int reserved) {
  return ds->SetPaletteColorLUTAttributes(attributes, reserved);
}
uint16_t V_DicomSetPaletteColorLUTData(VDicomDS *ds, uint16_t *data, unsigned int entries,
                                       tagDICOMPALETTECOLORLUTTYPE colour, unsigned int reserved) {
  return ds->SetPaletteColorLUTData(data, entries, colour, reserved);
}
uint16_t V_DicomDeletePaletteColorLUT(VDicomDS *ds, unsigned int reserved) {
  return ds->DeletePaletteColorLUT(reserved);
}

uint16_t V_DicomGetOverlayCount(VDicomDS *ds, unsigned int *count) {
  return ds->GetOverlayCount(count);
}
// Besides the structure, the group number and the full flag come back through their own pointers.
// The caller selects by index and need not work out the group from it.
uint16_t V_DicomGetOverlayAttributes(VDicomDS *ds, unsigned int index,
                                     tagOVERLAYATTRIBUTES *attributes, unsigned int size,
                                     int *group, unsigned int *full, unsigned int reserved) {
  return ds->GetOverlayAttributes(index, attributes, size, group, full, reserved);
}
uint16_t V_DicomGetOverlayActivationLayer(VDicomDS *ds, unsigned int index, char *buffer,
                                          unsigned int size) {
  return ds->GetOverlayActivationLayer(index, buffer, size);
}
uint16_t V_DicomGetOverlayBitmap(VDicomDS *ds, unsigned int index, struct_VANTRO_Bitmap *bitmap,
                                 unsigned int size, unsigned int reserved) {
  return ds->GetOverlayBitmap(index, bitmap, size, reserved);
}
uint16_t V_DicomGetOverlayBitmapList(VDicomDS *ds, unsigned int index, void *list,
                                     uint32_t firstFrame, uint32_t count, unsigned int reserved) {
  return ds->GetOverlayBitmapList(index, list, firstFrame, count, reserved);
}
uint16_t V_DicomSetOverlayAttributes(VDicomDS *ds, unsigned int index,
                                     tagOVERLAYATTRIBUTES *attributes, unsigned int flags) {
  return ds->SetOverlayAttributes(index, attributes, flags);
}
uint16_t V_DicomSetOverlayBitmap(VDicomDS *ds, unsigned int index, struct_VANTRO_Bitmap *bitmap,
                                 unsigned int reserved) {
  return ds->SetOverlayBitmap(index, bitmap, reserved);
}
// Has no frame range, unlike V_DicomGetOverlayBitmapList, so the list alone tells the data set
// what to store.
uint16_t V_DicomSetOverlayBitmapList(VDicomDS *ds, unsigned int index, void *list,
                                     unsigned int reserved) {
  return ds->SetOverlayBitmapList(index, list, reserved);
}
uint16_t V_DicomDeleteOverlay(VDicomDS *ds, unsigned int index, unsigned int reserved) {
  return ds->DeleteOverlay(index, reserved);
}

// Compression, photometric, bitsPerPixel and quality are four int32_t values in a row, so a
// mixed-up order compiles without complaint. The callback type differs from the one
// V_DicomGetImage takes.
uint16_t V_DicomInsertImage(VDicomDS *ds, _DICOMELEMENT *element, struct_VANTRO_Bitmap *bitmap,
                            uint32_t frame, int32_t compression, int32_t photometric,
                            int32_t bitsPerPixel, int32_t quality, unsigned int flags,
                            VTDIC_INSERT_CALLBACK *callback, void *user) {
  return ds->InsertImage(element, bitmap, frame, compression, photometric, bitsPerPixel, quality,
                         flags, callback, user);
}
uint16_t V_DicomInsertImageList(VDicomDS *ds, _DICOMELEMENT *element, void *list, uint32_t frame,
                                int32_t compression, int32_t photometric, int32_t bitsPerPixel,
                                int32_t quality, unsigned int flags) {
  return ds->InsertImageList(element, list, frame, compression, photometric, bitsPerPixel,
                             quality, flags);
}
// Has no frame argument, which is the visible difference from V_DicomInsertImage; the other
// arguments keep the same order.
uint16_t V_DicomSetImage(VDicomDS *ds, _DICOMELEMENT *element, struct_VANTRO_Bitmap *bitmap,
                         int32_t compression, int32_t photometric, int32_t bitsPerPixel,
                         int32_t quality, unsigned int flags, VTDIC_INSERT_CALLBACK *callback,
                         void *user) {
  return ds->SetImage(element, bitmap, compression, photometric, bitsPerPixel, quality, flags,
                      callback, user);
}
uint16_t V_DicomSetImageList(VDicomDS *ds, _DICOMELEMENT *element, void *list,
                             int32_t compression, int32_t photometric, int32_t bitsPerPixel,
                             int32_t quality, unsigned int flags) {
  return ds->SetImageList(element, list, compression, photometric, bitsPerPixel, quality, flags);
}
uint16_t V_DicomGetJ2KOptions(VDicomDS *ds, _tagFILEJ2KOPTIONS *options, int size) {
  return ds->GetJ2KOptions(options, size);
}
// Takes a data set like V_DicomGetJ2KOptions, although it asks for the defaults. Filling the
// structure here, changing single fields and passing it to V_DicomSetJ2KOptions avoids handing
// over unset fields.
uint16_t V_DicomGetDefaultJ2KOptions(VDicomDS *ds, _tagFILEJ2KOPTIONS *options, int size) {
  return ds->GetDefaultJ2KOptions(options, size);
}
uint16_t V_DicomSetJ2KOptions(VDicomDS *ds, _tagFILEJ2KOPTIONS *options) {
  return ds->SetJ2KOptions(options);
}
