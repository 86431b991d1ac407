/* The JPEG codec module libVFCMP14S.so: its two entry points, resolved by name, and the records
   and numbers they exchange. Included by the module and by the library's loader, so the two
   sides cannot disagree on a call. Plain C99. */
#ifndef VTMODULES_JPEG_H
#define VTMODULES_JPEG_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The module's file is lib<VTJPEG_MODULE_NAME>.so. */
#define VTJPEG_MODULE_NAME "VFCMP14S"
#define VTJPEG_LOAD_ENTRY "fltLoadBuffer"
#define VTJPEG_SAVE_ENTRY "fltSaveBuffer"

/* Results of both entry points. */
#define VTJPEG_SUCCESS 1
#define VTJPEG_FAILED_ARGUMENT (-1)    /* null pointer, bad depth, size or header field */
#define VTJPEG_FAILED_MEMORY (-2)      /* scratch memory could not be allocated */
#define VTJPEG_FAILED_CORRUPT (-3)     /* malformed, truncated or inconsistent stream */
#define VTJPEG_FAILED_UNSUPPORTED (-4) /* a JPEG process or layout the module does not code */
#define VTJPEG_FAILED_SIZE (-5)        /* frame width or height differs from the request */
#define VTJPEG_FAILED_DEPTH (-27)      /* components or precision do not fit the depth asked */
/* fltSaveBuffer only: the coded stream does not fit the output buffer. The byte count then holds
   the size needed, and a second call with a buffer of that size succeeds: the coder is
   deterministic. Nothing is written to the output in this case. */
#define VTJPEG_FAILED_OUTPUT_SMALL (-30)

/* Options of fltSaveBuffer: Huffman tables computed for the image (two passes). Without it the
   8-bit coder uses the example tables of ITU-T T.81 Annex K; the 12-bit and lossless coders always
   compute theirs, since those tables do not cover their larger magnitude categories. */
#define VTJPEG_OPTION_OPTIMIZE_HUFFMAN 0x800000u

/* The value callers pass as the seventh argument of fltSaveBuffer. It keeps the call's shape;
   the module does not read it. */
#define VTJPEG_SAVE_LEVEL 10

/* Pixel layouts, by bits per pixel. Rows are top-down, each padded to a multiple of 4 bytes.
      8   one component, bytes (precision up to 8)
     12   one component, 16-bit little-endian words (precision up to 12)
     16   one component, 16-bit little-endian words (precision up to 16)
     24   three components, bytes
     32   four components, bytes
     48   three components, 16-bit little-endian words
     64   four components, 16-bit little-endian words
   Components of a pixel are stored last stream component first: BGR for an RGB stream. Lossy
   8-bit YCbCr streams are converted to RGB first, so they too arrive as BGR; lossless streams
   carry no colour transform, and a lossless YCbCr stream arrives as Cr, Cb, Y. */

/* Colour options of fltLoadBuffer (its eighth argument): what the file the stream comes from says
   of its colour, which decides the conversion of three-component 8-bit DCT streams. With
   VTJPEG_LOAD_LABELLED_RGB the components are taken as they are, unless the stream itself
   declares YCbCr (a JFIF marker, or an Adobe marker with transform 1), as lossy colour streams
   labelled RGB by older writers do; with VTJPEG_LOAD_LABELLED_YBR they are YCbCr and converted;
   with neither, the stream's markers and component ids decide. */
#define VTJPEG_LOAD_LABELLED_RGB 0x1u
#define VTJPEG_LOAD_LABELLED_YBR 0x2u

/* fltLoadBuffer(data, size, pixels, 0, width, height, bitsPerPixel, colour, 0): decodes one JPEG
   stream into `pixels`, which must hold height rows of the layout above. A stream whose frame is
   not width x height gives VTJPEG_FAILED_SIZE; one whose components or precision do not fit the
   depth gives VTJPEG_FAILED_DEPTH (a three-component stream asked at 8 bits, for example, so the
   caller can ask again at 24). Nothing is written past the layout's size. colour is 0 or one of
   the colour options; reserved arguments must be 0. */
typedef int32_t VtJpegLoadBuffer(const uint8_t *data, uint32_t size, uint8_t *pixels,
                                 uint32_t reserved1, int32_t width, int32_t height,
                                 int32_t bitsPerPixel, uint32_t colour, uint32_t reserved3);

/* Header of the pixel rows handed to fltSaveBuffer, in the layout of a device-independent
   bitmap header. A negative height means the rows are top-down. */
typedef struct VtJpegBitmapHeader {
  uint32_t size;           /* VTJPEG_BITMAP_HEADER_SIZE */
  int32_t width;
  int32_t height;          /* minus the height for top-down rows */
  uint16_t planes;         /* 1 */
  uint16_t bitsPerPixel;   /* one of the layouts above */
  uint32_t compression;    /* 0 */
  uint32_t imageSize;      /* bytes per line x height: the bytes readable at `rows` */
  int32_t xPixelsPerMeter; /* (dpi x 10000 + 127) / 254, or 0 when unknown */
  int32_t yPixelsPerMeter;
  uint32_t colorsUsed;     /* 0 */
  uint32_t colorsImportant; /* 0 */
} VtJpegBitmapHeader;

#define VTJPEG_BITMAP_HEADER_SIZE 40u
#ifdef __cplusplus
static_assert(sizeof(VtJpegBitmapHeader) == VTJPEG_BITMAP_HEADER_SIZE, "bitmap header layout");
#else
typedef char vtjpeg_bitmap_header_size_check[sizeof(VtJpegBitmapHeader) ==
                                                     VTJPEG_BITMAP_HEADER_SIZE
                                                 ? 1
                                                 : -1];
#endif

/* fltSaveBuffer(rows, header, output, size, quality, options, VTJPEG_SAVE_LEVEL, 0, 0): codes
   the rows as one JPEG stream. *size holds the output's capacity on entry and the stream's length
   on return (or the length needed, with VTJPEG_FAILED_OUTPUT_SMALL); output may be null when the
   capacity is 0, to ask for the length only.
   Quality 0 codes lossless (process 14, first-order prediction, selection value 1) at every
   depth, with precision 8 for byte samples, 12 at 12 bits per pixel (samples up to 4095) and 16
   for other word samples. Quality 2 to 255 codes lossy, 2 best and 255 smallest: 8 and 24 bits
   per pixel as baseline (24 bits in the RGB colour space, without subsampling), 12 and 16 bits
   per pixel as extended sequential 12-bit JPEG (samples up to 4095). Rows of 24 bits and more
   are taken last component first (BGR), as fltLoadBuffer gives them. */
typedef int32_t VtJpegSaveBuffer(const uint8_t *rows, const VtJpegBitmapHeader *header,
                                 uint8_t *output, uint32_t *size, int32_t quality, uint32_t options,
                                 int32_t level, uint32_t reserved1, uint32_t reserved2);

#ifdef __cplusplus
}
#endif
#endif
