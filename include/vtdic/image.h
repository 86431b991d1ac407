/* Records of the imaging operations of a data set: the image description, lookup table
   descriptors, the modality, window, VOI and palette attributes and the overlay attributes.
   Plain C. Every attribute record begins with its own size in bytes, which the operations check
   against the VTDIC_..._SIZE constant of its layout. */
#ifndef VTDIC_IMAGE_H
#define VTDIC_IMAGE_H

#include <stdint.h>

#include <vtr/bitmap.h>
#include <vtr/file_info.h>
#include <vtr/overlay.h>

/* Image load flags of GetImage and GetImageList. */
#define VTDIC_LOAD_OVERLAYS 0x0001u        /* burn the overlays into the bitmap */
#define VTDIC_LOAD_MODALITY_LUT 0x0002u    /* apply the modality table or rescale (16-bit gray) */
#define VTDIC_LOAD_VOI_LUT 0x0004u         /* apply the VOI table or window (16-bit gray) */
#define VTDIC_LOAD_SIGNED_MODALITY 0x0008u /* passed on to the modality step */
#define VTDIC_LOAD_AUTO_RESCALE 0x0010u    /* rescale to the bitmap's bit range */
#define VTDIC_LOAD_SCALE_WINDOW 0x0020u    /* with VTDIC_LOAD_AUTO_RESCALE: the window follows */

/* Row callback flags. */
#define VTDIC_ROW_DELIVERED 0x0003u
#define VTDIC_ROW_FIRST 0x0004u
#define VTDIC_ROW_LAST 0x0008u

/* Called once per converted row before it is stored; a result other than 1 stops the load. */
typedef int VTDIC_IMAGE_CALLBACK(struct_file_information *load, struct_VANTRO_Bitmap *bitmap,
                                 uint8_t *row, unsigned int flags, int32_t rowIndex,
                                 int32_t lines, void *user);

/* A palette colour, in the kernel's quad order. */
typedef struct tagRGBQUAD {
  uint8_t blue;
  uint8_t green;
  uint8_t red;
  uint8_t reserved;
} tagRGBQUAD;

/* A palette of up to 256 colours made by CreateColorPalette or CreateGrayPalette and released by
   DeletePalette. */
#define VTDIC_PALETTE_MAX_COLOURS 256
typedef struct tagVDICOMPALETTE {
  uint32_t count;
  tagRGBQUAD entries[VTDIC_PALETTE_MAX_COLOURS];
} VDICOMPALETTE;

/* Called by a transfer syntax change after each frame it has coded: frames done, of count. */
typedef void VTDIC_FRAME_PROGRESS(uint32_t done, uint32_t count, void *user);
/* Called by InsertImage and SetImage with each row of the bitmap being inserted, before the row
   is converted to stored samples (reserved is 0); a result other than 1 stops the insertion,
   which then returns that result and leaves the data set as it was. */
typedef int VTDIC_INSERT_CALLBACK(struct_VANTRO_Bitmap *bitmap, uint8_t *row, int32_t rowIndex,
                                  uint32_t reserved, void *user);

/* Insert flags of InsertImage and SetImage. */
#define VTDIC_INSERT_OVERLAYS 0x1u    /* also store the bitmap's overlay planes */
#define VTDIC_INSERT_GRAY_WINDOW 0x2u /* gray images: rescale 1/0 and the window or VOI table
                                         that shows the bitmap, with the value range */
#define VTDIC_INSERT_JPEG_OPTION 0x4u /* JPEG: Huffman tables computed for the image */

/* Photometric codes: the library's number for Photometric Interpretation (0028,0004). */
enum {
  VTDIC_PHOTOMETRIC_MONOCHROME1 = 0,
  VTDIC_PHOTOMETRIC_MONOCHROME2 = 1,
  VTDIC_PHOTOMETRIC_PALETTE_COLOR = 2,
  VTDIC_PHOTOMETRIC_RGB = 3,
  VTDIC_PHOTOMETRIC_ARGB = 4,
  VTDIC_PHOTOMETRIC_CMYK = 5,
  VTDIC_PHOTOMETRIC_YBR_FULL_422 = 6,
  VTDIC_PHOTOMETRIC_YBR_FULL = 7,
  VTDIC_PHOTOMETRIC_YBR_RCT = 8,
  VTDIC_PHOTOMETRIC_YBR_ICT = 9
};

#define VTDIC_PHOTOMETRIC_TEXT_SIZE 32

/* The description of one frame of a pixel data element (GetInfoImage). */
typedef struct _DICOMIMAGE {
  int32_t compression; /* 0 none, 1 RLE, 2 JPEG lossless ... 8 MPEG-2 */
  char photometricText[VTDIC_PHOTOMETRIC_TEXT_SIZE];
  int32_t photometricCode;
  int32_t samplesPerPixel;
  int32_t rows;
  int32_t columns;
  int32_t bitsAllocated;
  int32_t bitsStored;
  int32_t highBit;
  int32_t pixelRepresentation;
  int32_t planarConfiguration;
  int32_t horizontalResolution; /* dots per inch, 0 when unknown */
  int32_t verticalResolution;
  int32_t smallestValue;
  int32_t smallestPresent;
  int32_t largestValue;
  int32_t largestPresent;
  int32_t redEntries;
  int32_t redFirstValue;
  int32_t redBits;
  int32_t greenEntries;
  int32_t greenFirstValue;
  int32_t greenBits;
  int32_t blueEntries;
  int32_t blueFirstValue;
  int32_t blueBits;
  int32_t mostEntries;
  int32_t leastFirstValue;
  int32_t bitmapBitsPerPixel; /* 1, 8, 16 or 24 */
  int32_t grayscale;
  int32_t frameCount;
} _DICOMIMAGE;

/* A lookup table descriptor. */
typedef struct tagDICOMLUTDESCRIPTOR {
  uint32_t size;          /* VTDIC_LUT_DESCRIPTOR_SIZE */
  int32_t entries;        /* 1 to 65536 (a stored 0 means 65536) */
  int32_t firstMapped;    /* signed or unsigned 16-bit, by the pixel representation */
  int32_t bitsPerEntry;   /* 8 or 16 */
} tagDICOMLUTDESCRIPTOR;

/* How a descriptor's first mapped value is read. */
typedef enum tagDICOMLUTDESCRIPTORTYPE {
  VTDIC_LUT_PLAIN = 0,
  VTDIC_LUT_AFTER_RESCALE = 1, /* VOI tables: the input is the rescaled value */
  VTDIC_LUT_PALETTE = 2
} tagDICOMLUTDESCRIPTORTYPE;

#define VTDIC_LUT_TEXT_SIZE 65

/* The modality transformation: a rescale or a Modality LUT Sequence table. */
typedef struct tagDICOMMLUTATTRIBS {
  uint32_t size; /* VTDIC_MLUT_ATTRIBS_SIZE */
  int32_t tablePresent;
  tagDICOMLUTDESCRIPTOR descriptor;
  char explanation[VTDIC_LUT_TEXT_SIZE]; /* (0028,3003) */
  char lutType[VTDIC_LUT_TEXT_SIZE];     /* (0028,3004) */
  int32_t rescalePresent;
  double intercept;                       /* (0028,1052) */
  double slope;                           /* (0028,1053) */
  char rescaleType[VTDIC_LUT_TEXT_SIZE];  /* (0028,1054) */
} tagDICOMMLUTATTRIBS;

/* One window: value n of Window Center (0028,1050), Window Width (0028,1051) and Window
   Center & Width Explanation (0028,1055). */
typedef struct tagDICOMWINDOWATTRIBS {
  uint32_t size; /* VTDIC_WINDOW_ATTRIBS_SIZE */
  double center;
  double width;
  char explanation[VTDIC_LUT_TEXT_SIZE]; /* up to 64 characters */
} tagDICOMWINDOWATTRIBS;

/* One item of VOI LUT Sequence (0028,3010). */
typedef struct tagDICOMVOILUTATTRIBS {
  uint32_t size; /* VTDIC_VOILUT_ATTRIBS_SIZE */
  tagDICOMLUTDESCRIPTOR descriptor;
  char explanation[VTDIC_LUT_TEXT_SIZE];
} tagDICOMVOILUTATTRIBS;

/* The three palette descriptors of a PALETTE COLOR image. */
typedef struct tagDICOMPALCOLORLUTATTRIBS {
  uint32_t size; /* VTDIC_PALETTE_ATTRIBS_SIZE */
  tagDICOMLUTDESCRIPTOR red;   /* (0028,1101) */
  tagDICOMLUTDESCRIPTOR green; /* (0028,1102) */
  tagDICOMLUTDESCRIPTOR blue;  /* (0028,1103) */
  char uid[VTDIC_LUT_TEXT_SIZE]; /* Palette Color LUT UID (0028,1199) */
  int32_t segmented; /* 1 when a segmented table (0028,1221) to (0028,1223) is present */
} tagDICOMPALCOLORLUTATTRIBS;

typedef enum tagDICOMPALETTECOLORLUTTYPE {
  VTDIC_PALETTE_RED = 0,
  VTDIC_PALETTE_GREEN = 1,
  VTDIC_PALETTE_BLUE = 2
} tagDICOMPALETTECOLORLUTTYPE;

/* The attributes of one overlay group: the kernel's overlay plane record, one layout for both. */
typedef struct_VANTRO_OverlayAttributes tagOVERLAYATTRIBUTES;

/* Overlay flags. */
#define VTDIC_OVERLAY_EMBEDDED VTR_OVERLAY_EMBEDDED /* in unused bits of the pixel data */

enum {
  VTDIC_LUT_DESCRIPTOR_SIZE = 16,
  VTDIC_MLUT_ATTRIBS_SIZE = 248,
  VTDIC_WINDOW_ATTRIBS_SIZE = 96,
  VTDIC_VOILUT_ATTRIBS_SIZE = 88,
  VTDIC_PALETTE_ATTRIBS_SIZE = 124,
  VTDIC_OVERLAY_ATTRIBS_SIZE = 283
};

#ifdef __cplusplus
static_assert(sizeof(tagDICOMLUTDESCRIPTOR) == VTDIC_LUT_DESCRIPTOR_SIZE, "LUT descriptor");
static_assert(sizeof(tagDICOMMLUTATTRIBS) == VTDIC_MLUT_ATTRIBS_SIZE, "modality attributes");
static_assert(sizeof(tagDICOMWINDOWATTRIBS) == VTDIC_WINDOW_ATTRIBS_SIZE, "window attributes");
static_assert(sizeof(tagDICOMVOILUTATTRIBS) == VTDIC_VOILUT_ATTRIBS_SIZE, "VOI attributes");
static_assert(sizeof(tagDICOMPALCOLORLUTATTRIBS) == VTDIC_PALETTE_ATTRIBS_SIZE, "palette");
static_assert(sizeof(tagOVERLAYATTRIBUTES) == VTDIC_OVERLAY_ATTRIBS_SIZE, "overlay attributes");
static_assert(sizeof(_DICOMIMAGE) == 30 * 4 + VTDIC_PHOTOMETRIC_TEXT_SIZE, "image description");
#endif

#endif
