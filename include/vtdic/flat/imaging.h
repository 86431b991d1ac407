/* Flat functions of the image description, frames, lookup tables and overlays of a data set:
   each takes the data set handle first and forwards to the VDicomDS operation of the same name
   (records, results and reserved arguments as there). */
#ifndef VTDIC_FLAT_IMAGING_H
#define VTDIC_FLAT_IMAGING_H

#include <stdint.h>

#include <vtdic/element.h>
#include <vtdic/export.h>
#include <vtdic/flat/dataset.h>
#include <vtdic/image.h>
#include <vtdic/j2k_options.h>

/* Images. A null pixel data element stands for all of them, the root-level one first. */
VTDIC_FLAT uint32_t V_DicomGetCountImage(VDicomDS *ds, _DICOMELEMENT *element);
/* The result is a status, and the description goes into the caller's image record. No record size
   is passed, so caller and library must be built with the same _DICOMIMAGE layout. With a null
   element the frame number runs over all the images: three root-level frames and one nested image
   make four. */
VTDIC_FLAT uint16_t V_DicomGetInfoImage(VDicomDS *ds, _DICOMELEMENT *element, _DICOMIMAGE *image,
                                        uint32_t frame);
/* Unlike the image record above, the bitmap record comes with its size in recordSize. The user
   pointer is there for the callback and means nothing without one. */
VTDIC_FLAT uint16_t V_DicomGetImage(VDicomDS *ds, _DICOMELEMENT *element,
                                    struct_VANTRO_Bitmap *bitmap, unsigned int recordSize,
                                    uint32_t frame, int32_t reserved1, int32_t reserved2,
                                    unsigned int flags, VTDIC_IMAGE_CALLBACK *callback, void *user);
/* Takes a run of frames, given by first and count, into one bitmap list. There is no callback
   here, so a caller who needs one reads frame by frame with V_DicomGetImage. */
VTDIC_FLAT uint16_t V_DicomGetImageList(VDicomDS *ds, _DICOMELEMENT *element, void *list,
                                        uint32_t first, uint32_t count, int32_t reserved1,
                                        int32_t reserved2, unsigned int flags);
/* Inserting and replacing frames from bitmaps (see VDicomDS::InsertImage and SetImage). */
VTDIC_FLAT uint16_t V_DicomInsertImage(VDicomDS *ds, _DICOMELEMENT *element,
                                       struct_VANTRO_Bitmap *bitmap, uint32_t frame,
                                       int32_t compression, int32_t photometric,
                                       int32_t bitsPerPixel, int32_t quality, unsigned int flags,
                                       VTDIC_INSERT_CALLBACK *callback, void *user);
/* One frame position serves the whole list, and one set of compression, photometric, bitsPerPixel
   and quality values applies to every bitmap in it. Bitmaps that need different coding have to be
   inserted by separate calls. */
VTDIC_FLAT uint16_t V_DicomInsertImageList(VDicomDS *ds, _DICOMELEMENT *element, void *list,
                                           uint32_t frame, int32_t compression,
                                           int32_t photometric, int32_t bitsPerPixel,
                                           int32_t quality, unsigned int flags);
/* Has no frame position, unlike V_DicomInsertImage. Code that must place a frame at a given
   position needs the insert function. */
VTDIC_FLAT uint16_t V_DicomSetImage(VDicomDS *ds, _DICOMELEMENT *element,
                                    struct_VANTRO_Bitmap *bitmap, int32_t compression,
                                    int32_t photometric, int32_t bitsPerPixel, int32_t quality,
                                    unsigned int flags, VTDIC_INSERT_CALLBACK *callback,
                                    void *user);
VTDIC_FLAT uint16_t V_DicomSetImageList(VDicomDS *ds, _DICOMELEMENT *element, void *list,
                                        int32_t compression, int32_t photometric,
                                        int32_t bitsPerPixel, int32_t quality,
                                        unsigned int flags);
/* The JPEG 2000 options of the data set's insertions (see VDicomDS::GetJ2KOptions). */
VTDIC_FLAT uint16_t V_DicomGetJ2KOptions(VDicomDS *ds, _tagFILEJ2KOPTIONS *options, int size);
/* Takes the record size as V_DicomGetJ2KOptions does. A caller can start from these values, change
   single fields and hand the record to V_DicomSetJ2KOptions. */
VTDIC_FLAT uint16_t V_DicomGetDefaultJ2KOptions(VDicomDS *ds, _tagFILEJ2KOPTIONS *options,
                                                int size);
/* The options belong to the data set and are not an argument of the insert functions, so they have
   to be set before the insertion they are meant for. No size is passed beside the record here. */
VTDIC_FLAT uint16_t V_DicomSetJ2KOptions(VDicomDS *ds, _tagFILEJ2KOPTIONS *options);
/* Removes a run of frames. Frame numbers are positions, so later frames move down: after deleting
   2 frames from frame 3, the former frame 5 is frame 3. A loop that deletes single frames should
   therefore run from the highest number to the lowest. */
VTDIC_FLAT uint16_t V_DicomDeleteImage(VDicomDS *ds, _DICOMELEMENT *element, uint32_t firstFrame,
                                       uint32_t count);
/* Inserts one uncompressed frame before frame `frame` of native pixel data: the buffer holds the
   frame as stored, or its rows padded to 32 bits (stored without the padding). 1 success; 0 for
   another buffer length, encapsulated pixel data or a failed insertion. */
VTDIC_FLAT unsigned int V_DicomInsertUncompressedFrame(VDicomDS *ds, _DICOMELEMENT *element,
                                                       const uint8_t *buffer, uint32_t length,
                                                       uint32_t frame);
/* Changes the data set to the transfer syntax uid, coding its frames anew (quality and flags as
   there). */
VTDIC_FLAT uint16_t V_DicomChangeTransferSyntax(VDicomDS *ds, const char *uid, int32_t quality,
                                                uint32_t flags);

/* Modality transformation, windows and VOI tables. */
VTDIC_FLAT uint16_t V_DicomGetModalityLUTAttributes(VDicomDS *ds, tagDICOMMLUTATTRIBS *attributes,
                                                    unsigned int size, unsigned int reserved);
/* entries counts 16-bit values, not bytes: room for 4096 entries is 8192 bytes. */
VTDIC_FLAT uint16_t V_DicomGetModalityLUTData(VDicomDS *ds, uint16_t *data, unsigned int entries,
                                              unsigned int reserved);
/* Description and entries are handed over in one call, so the two must agree. In DICOM a modality
   table and a rescale slope and intercept are alternatives, not to be used together. */
VTDIC_FLAT uint16_t V_DicomSetModalityLUT(VDicomDS *ds, tagDICOMMLUTATTRIBS *attributes,
                                          uint16_t *data, unsigned int entries,
                                          unsigned int reserved);
VTDIC_FLAT uint16_t V_DicomDeleteModalityLUT(VDicomDS *ds, unsigned int reserved);
/* The count comes back through the pointer and the return value is a status, whereas
   V_DicomGetCountImage returns its count directly. */
VTDIC_FLAT uint16_t V_DicomGetWindowCount(VDicomDS *ds, unsigned int *count);
/* DICOM allows several window center and width pairs in one data set; index picks one of them. */
VTDIC_FLAT uint16_t V_DicomGetWindow(VDicomDS *ds, unsigned int index,
                                     tagDICOMWINDOWATTRIBS *window, unsigned int size,
                                     unsigned int reserved);
VTDIC_FLAT uint16_t V_DicomSetWindow(VDicomDS *ds, unsigned int index,
                                     tagDICOMWINDOWATTRIBS *window, unsigned int reserved);
/* Takes no index, so a single window cannot be named for removal. */
VTDIC_FLAT uint16_t V_DicomDeleteWindow(VDicomDS *ds, unsigned int reserved);
VTDIC_FLAT uint16_t V_DicomGetVOILUTCount(VDicomDS *ds, unsigned int *count);
/* Describes one table; its entries are read separately by V_DicomGetVOILUTData with the same
   index. */
VTDIC_FLAT uint16_t V_DicomGetVOILUT(VDicomDS *ds, unsigned int index,
                                     tagDICOMVOILUTATTRIBS *attributes, unsigned int size,
                                     unsigned int reserved);
VTDIC_FLAT uint16_t V_DicomGetVOILUTData(VDicomDS *ds, unsigned int index, uint16_t *data,
                                         unsigned int entries, unsigned int reserved);
/* Like the modality table, a VOI table is set with its description and entries together. */
VTDIC_FLAT uint16_t V_DicomSetVOILUT(VDicomDS *ds, unsigned int index,
                                     tagDICOMVOILUTATTRIBS *attributes, uint16_t *data,
                                     unsigned int entries, unsigned int reserved);
/* As with windows, there is no index to name one table. */
VTDIC_FLAT uint16_t V_DicomDeleteVOILUT(VDicomDS *ds, unsigned int reserved);

/* Palette color tables. */
VTDIC_FLAT uint16_t V_DicomGetPaletteColorLUTAttributes(VDicomDS *ds,
                                                        tagDICOMPALCOLORLUTATTRIBS *attributes,
                                                        unsigned int size, unsigned int reserved);
/* DICOM stores the red, green and blue tables as separate elements; colour selects which is meant,
   and entries again counts 16-bit values. */
VTDIC_FLAT uint16_t V_DicomGetPaletteColorLUTData(VDicomDS *ds, uint16_t *data,
                                                  unsigned int entries,
                                                  tagDICOMPALETTECOLORLUTTYPE colour,
                                                  unsigned int reserved);
/* Sets the description alone. Unlike the modality and VOI tables, the entries follow through
   V_DicomSetPaletteColorLUTData, so a new palette is complete only after both steps. */
VTDIC_FLAT uint16_t V_DicomSetPaletteColorLUTAttributes(VDicomDS *ds,
                                                        tagDICOMPALCOLORLUTATTRIBS *attributes,
                                                        unsigned int reserved);
VTDIC_FLAT uint16_t V_DicomSetPaletteColorLUTData(VDicomDS *ds, uint16_t *data,
                                                  unsigned int entries,
                                                  tagDICOMPALETTECOLORLUTTYPE colour,
                                                  unsigned int reserved);
/* Has no colour argument: the palette is addressed as a whole. */
VTDIC_FLAT uint16_t V_DicomDeletePaletteColorLUT(VDicomDS *ds, unsigned int reserved);

/* Overlays; bitmaps are the kernel's records, lists its bitmap lists. */
VTDIC_FLAT uint16_t V_DicomGetOverlayCount(VDicomDS *ds, unsigned int *count);
/* index is not the group number. DICOM keeps overlays in the even groups 0x6000 to 0x601E, and
   group receives a value of that kind. */
VTDIC_FLAT uint16_t V_DicomGetOverlayAttributes(VDicomDS *ds, unsigned int index,
                                                tagOVERLAYATTRIBUTES *attributes,
                                                unsigned int size, int *group, unsigned int *full,
                                                unsigned int reserved);
/* The text goes into the caller's buffer. DICOM limits this value to 16 characters, so 17 bytes
   hold a conforming one with its terminator. */
VTDIC_FLAT uint16_t V_DicomGetOverlayActivationLayer(VDicomDS *ds, unsigned int index,
                                                     char *buffer, unsigned int size);
/* Has no frame argument; frames of a multi-frame overlay are selected through the list function
   below. */
VTDIC_FLAT uint16_t V_DicomGetOverlayBitmap(VDicomDS *ds, unsigned int index,
                                            struct_VANTRO_Bitmap *bitmap, unsigned int size,
                                            unsigned int reserved);
VTDIC_FLAT uint16_t V_DicomGetOverlayBitmapList(VDicomDS *ds, unsigned int index, void *list,
                                                uint32_t firstFrame, uint32_t count,
                                                unsigned int reserved);
/* The last argument is flags here, not a reserved one as in the neighbouring functions, so its
   value matters. */
VTDIC_FLAT uint16_t V_DicomSetOverlayAttributes(VDicomDS *ds, unsigned int index,
                                                tagOVERLAYATTRIBUTES *attributes,
                                                unsigned int flags);
VTDIC_FLAT uint16_t V_DicomSetOverlayBitmap(VDicomDS *ds, unsigned int index,
                                            struct_VANTRO_Bitmap *bitmap, unsigned int reserved);
/* Takes no frame range, unlike the matching get function: the list alone says which bitmaps are
   stored. */
VTDIC_FLAT uint16_t V_DicomSetOverlayBitmapList(VDicomDS *ds, unsigned int index, void *list,
                                                unsigned int reserved);
/* Removes the one overlay named by index, unlike the window and VOI deletions. Read the count and
   attributes again before using an index obtained earlier. */
VTDIC_FLAT uint16_t V_DicomDeleteOverlay(VDicomDS *ds, unsigned int index, unsigned int reserved);

#endif
