/* Compiled as C99: frames and lookup tables through the flat functions, as a C caller uses
   them. */
#include <string.h>

#include <vtdic/flat.h>
#include <vtr/bitmap_ops.h>
#include <vtr/lists.h>
#include <vtr/rows.h>

static _DICOMELEMENT *SetText(VDicomDS *ds, uint32_t tag, const char *text) {
  _DICOMELEMENT *element = V_DicomInsertElement(ds, NULL, 0, tag, 0, 0, 0);
  if (element)
    V_DicomSetConvertValue(ds, element, text, 1);
  return element;
}

/* Frame 1 as an 8-bit bitmap, then both frames into a bitmap list. */
static int LoadsFrames(VDicomDS *ds) {
  struct_VANTRO_Bitmap bitmap;
  uint8_t row[3] = {0};
  uint32_t count = 0;
  int failed;
  VtrBitmapList *list;
  memset(&bitmap, 0, sizeof bitmap);
  VtrBitmapInit(&bitmap);
  failed =
      V_DicomGetImage(ds, NULL, &bitmap, VTR_BITMAP_RECORD_SIZE, 1, 0, 0, 0, NULL, NULL) != 0 ||
      bitmap.bitsPerPixel != 8 || VtrGetRow(&bitmap, row, 0, 3) != 3 ||
      memcmp(row, "\7\10\11", 3) != 0;
  VtrBitmapFree(&bitmap);
  list = VtrListCreate();
  if (!list)
    return 1;
  failed = failed || V_DicomGetImageList(ds, NULL, list, 0, 2, 0, 0, 0) != 0 ||
           VtrListCount(list, &count) != VTR_OK || count != 2;
  VtrListDestroy(list);
  return failed;
}

/* 0 when every step gave what it should, else the number of the first step that did not. */
int vtdic_c99_imaging(void) {
  VDicomDS *ds = V_DicomCreateDS(NULL);
  _DICOMELEMENT *pixels;
  _DICOMIMAGE image;
  tagDICOMWINDOWATTRIBS window;
  tagDICOMPALCOLORLUTATTRIBS palette;
  unsigned int count = 0;
  /* Two rows of three 8-bit samples, each row padded to 4 bytes. */
  const uint8_t padded[8] = {1, 2, 3, 0, 4, 5, 6, 0};
  const uint8_t stored[6] = {7, 8, 9, 10, 11, 12};
  uint8_t value[12];
  int result = 0;
  if (!ds)
    return 1;
  SetText(ds, VTDIC_TAG(0x0028, 0x0002), "1");
  SetText(ds, VTDIC_TAG(0x0028, 0x0004), "MONOCHROME2");
  SetText(ds, VTDIC_TAG(0x0028, 0x0010), "2");
  SetText(ds, VTDIC_TAG(0x0028, 0x0011), "3");
  SetText(ds, VTDIC_TAG(0x0028, 0x0100), "8");
  SetText(ds, VTDIC_TAG(0x0028, 0x0101), "8");
  SetText(ds, VTDIC_TAG(0x0028, 0x0102), "7");
  pixels =
      V_DicomInsertElement(ds, NULL, 0, VTDIC_TAG(0x7FE0, 0x0010), VTDIC_VR_CODE('O', 'B'), 0, 0);
  if (!pixels)
    return 2;
  if (!V_DicomInsertUncompressedFrame(ds, pixels, padded, sizeof padded, 0) ||
      !V_DicomInsertUncompressedFrame(ds, pixels, stored, sizeof stored, 1))
    result = 3;
  else if (V_DicomInsertUncompressedFrame(ds, pixels, stored, 5, 0) || pixels->length != 12)
    result = 4; /* a buffer of another size inserts nothing */
  else if (!V_DicomGetBinaryValue(ds, pixels, value, 12) ||
           memcmp(value, "\1\2\3\4\5\6\7\10\11\12\13\14", 12) != 0)
    result = 5; /* the padding is left out */
  else if (V_DicomGetCountImage(ds, NULL) != 2 || V_DicomGetInfoImage(ds, NULL, &image, 1) != 0 ||
           image.rows != 2 || image.columns != 3 || image.frameCount != 2)
    result = 6;
  memset(&window, 0, sizeof window);
  window.size = VTDIC_WINDOW_ATTRIBS_SIZE;
  window.center = 128;
  window.width = 256;
  if (!result && (V_DicomSetWindow(ds, 0, &window, 0) != 0 ||
                  V_DicomGetWindowCount(ds, &count) != 0 || count != 1))
    result = 7;
  memset(&palette, 0, sizeof palette);
  if (!result && V_DicomGetPaletteColorLUTAttributes(ds, &palette, 1, 0) != VTDIC_ERR_RECORD_SIZE)
    result = 8;
  if (!result && (V_DicomGetOverlayCount(ds, &count) != 0 || count != 0))
    result = 9;
  if (!result && LoadsFrames(ds) != 0)
    result = 11;
  if (!result && (V_DicomDeleteImage(ds, pixels, 0, 1) != 0 || V_DicomGetCountImage(ds, NULL) != 1))
    result = 10;
  /* To RLE and back: the frame comes back as it was; an unknown syntax is refused. */
  if (!result && (V_DicomChangeTransferSyntax(ds, "1.2.840.10008.1.2.5", 0, 0) != 0 ||
                  V_DicomGetCountImage(ds, NULL) != 1 ||
                  V_DicomChangeTransferSyntax(ds, "1.2.3", 0, 0) != VTDIC_ERR_ARGUMENT ||
                  V_DicomChangeTransferSyntax(ds, "1.2.840.10008.1.2.1", 0, 0) != 0))
    result = 12;
  pixels = V_DicomFindFirstElement(ds, NULL, VTDIC_TAG(0x7FE0, 0x0010), 1);
  if (!result && (!pixels || !V_DicomGetBinaryValue(ds, pixels, value, 6) ||
                  memcmp(value, "\7\10\11\12\13\14", 6) != 0))
    result = 13;
  V_DicomFreeDS(ds);
  return result;
}
