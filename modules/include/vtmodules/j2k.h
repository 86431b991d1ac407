/* Entry points of the JPEG 2000 codec module libVFJ2K14S.so. The module and the library's loader
   both include this header, so a change of a record or an entry point type fails to compile on
   both sides. Plain C99. */
#ifndef VTMODULES_J2K_H
#define VTMODULES_J2K_H

#include <stddef.h>
#include <stdint.h>

#include <vtdic/j2k_options.h>
#include <vtr/bitmap.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The module's file, lib<VTJ2K_MODULE_NAME>.so, and its entry point names for dlsym. */
#define VTJ2K_MODULE_NAME "VFJ2K14S"
#define VTJ2K_ENTRY_INFO "fltInfo"
#define VTJ2K_ENTRY_LOAD "fltLoad"
#define VTJ2K_ENTRY_SAVE "fltSave"

/* Results of the entry points. */
#define VTJ2K_OK 1
#define VTJ2K_ERROR_ARGUMENT (-1)    /* a request field holds a value the module does not accept */
#define VTJ2K_ERROR_LAYOUT (-2)      /* bitmap depth, colour order or pixel buffer not usable */
#define VTJ2K_ERROR_FILE (-3)        /* the named file is not the memory file, or it is empty */
#define VTJ2K_ERROR_STREAM (-4)      /* the stream is truncated, corrupt or not JPEG 2000 */
#define VTJ2K_ERROR_MISMATCH (-5)    /* the stream's size, components or precision differ from
                                        what the request asks for */
#define VTJ2K_ERROR_ENCODE (-6)      /* the encoder refused the image or the parameters */
#define VTJ2K_ERROR_OPTIONS (-7)     /* the options record fails its checks */
#define VTJ2K_ERROR_MEMORY (-8)      /* memory exhausted */
#define VTJ2K_ERROR_INCOMPLETE (-13) /* null request, wrong size field, or a required pointer
                                        (file name, bitmap, pixels, options) missing */
#define VTJ2K_ERROR_NO_GROWTH (-290) /* the memory file had to grow and may not */
#define VTJ2K_ERROR_MODULE_LOAD (-541) /* never returned by the module: the loader's result when
                                          the module or an entry point cannot be loaded */

/* Coding options: the record of vtdic/j2k_options.h, which the library's data sets keep. */
#define VTJ2K_OPTIONS_SIZE VTDIC_J2K_OPTIONS_SIZE
#ifdef __cplusplus
static_assert(sizeof(_tagFILEJ2KOPTIONS) == VTJ2K_OPTIONS_SIZE, "35 fields of 32 bits");
#else
typedef char VtJ2kOptionsSizeCheck[sizeof(_tagFILEJ2KOPTIONS) == VTJ2K_OPTIONS_SIZE ? 1 : -1];
#endif

/* The default options. */
static inline void VtJ2kDefaultOptions(_tagFILEJ2KOPTIONS *options) {
  const _tagFILEJ2KOPTIONS defaults = {
      VTJ2K_OPTIONS_SIZE, 1, 1, 3, 15.0f, 10240, 0, 0, 640, 480, 0, 0, 1, 1, 1, 1, 1, 1,
      5, 0, 64, 64, 0, 2, 0, 8, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0};
  *options = defaults;
}

/* log2 of a power of two from 4 to 1024, else 0. */
static inline uint32_t VtJ2kCodeBlockExponent(uint32_t size) {
  uint32_t exponent;
  for (exponent = 2; exponent <= 10; ++exponent) {
    if (size == (1u << exponent)) {
      return exponent;
    }
  }
  return 0;
}

/* Non-zero when the options pass their checks. The tile grid must start at or before the image
   and reach past its origin; tiles must be at least 2 << decompositionLevels wide and high. */
static inline int VtJ2kOptionsValid(const _tagFILEJ2KOPTIONS *o) {
  const uint32_t cbw = VtJ2kCodeBlockExponent(o->codeBlockWidth);
  const uint32_t cbh = VtJ2kCodeBlockExponent(o->codeBlockHeight);
  if (o->size != VTJ2K_OPTIONS_SIZE || o->compressionControl >= 4 ||
      o->progressionOrder > 4 || o->decompositionLevels > 32 || cbw == 0 || cbh == 0 ||
      cbw + cbh > 12 || o->reserved24 > 7 || o->reserved25 > 2047 || o->reserved26 > 16) {
    return 0;
  }
  if (o->imageOffsetX < o->tileOffsetX || o->imageOffsetY < o->tileOffsetY) {
    return 0;
  }
  if ((uint64_t)o->tileWidth < ((uint64_t)2 << o->decompositionLevels) ||
      (uint64_t)o->tileHeight < ((uint64_t)2 << o->decompositionLevels)) {
    return 0;
  }
  return (uint64_t)o->tileOffsetX + o->tileWidth >= o->imageOffsetX &&
         (uint64_t)o->tileOffsetY + o->tileHeight >= o->imageOffsetY;
}

/* The file the module reads from and writes to: a block of memory. The module opens it by the
   name VTJ2K_MEMORY_FILE_NAME (handle VTJ2K_MEMORY_FILE_HANDLE); opening for writing empties it;
   a write past the capacity grows the block to the next multiple of VTJ2K_MEMORY_FILE_GROWTH
   bytes (VTJ2K_ERROR_NO_GROWTH when it is not growable or growth fails); closing trims a growable
   block to the bytes written. A growable block belongs to the C heap (malloc, realloc, free):
   the caller frees what it finds in data after the call, whatever the result. */
#define VTJ2K_MEMORY_FILE_NAME "DUMMY"
#define VTJ2K_MEMORY_FILE_HANDLE 5
#define VTJ2K_MEMORY_FILE_GROWTH 32768u
typedef struct VTJ2K_MEMORY_FILE {
  uint8_t *data;
  uint32_t length;   /* bytes in the file */
  uint32_t capacity; /* bytes available at data */
  uint32_t growable; /* non-zero: data may be reallocated */
} VTJ2K_MEMORY_FILE;

/* Bitmaps: the module reads and writes rows of the caller's record as vtr/bitmap.h lays them out
   (view perspective, colour order, valid bits from lowBit) and touches no other field. Depths:
   8 bits (one 8-bit sample), 12 and 16 bits (one 16-bit word), 24 bits (three bytes, RGB or BGR),
   48 bits (three words, RGB or BGR). The request's bitsPerPixel is the sum of the sample depths
   (12 for 12-bit gray in a 16-bit bitmap); each sample must fit its byte or word above lowBit.
   Signed samples (a signed request, or a signed stream on loading) are offset-binary when the
   bitmap carries VTR_BITMAP_SIGNED, as the kernel keeps them, and two's complement otherwise, as
   a DICOM frame holds them. pixelBytes is the size of the
   block at bitmap->pixels; it must hold height x bytesPerLine. */

/* fltInfo: reads the stream's main header. */
typedef struct VTJ2K_INFO_REQUEST {
  uint32_t size; /* VTJ2K_INFO_REQUEST_SIZE */
  const char *fileName;
  VTJ2K_MEMORY_FILE file;
  /* Filled on success: */
  int32_t width;
  int32_t height;
  int32_t components;
  int32_t bitsPerPixel; /* sum of the components' depths */
  int32_t isSigned;     /* non-zero when a component is signed */
} VTJ2K_INFO_REQUEST;

/* fltLoad: decodes the stream into the bitmap, whose width, height, depth and pixel buffer the
   caller has set. The stream must have exactly the bitmap's size and component count, and no
   component deeper than bitsPerPixel / components. The rows are written only once the whole
   stream has decoded: after a failure the pixels are as they were. */
typedef struct VTJ2K_LOAD_REQUEST {
  uint32_t size; /* VTJ2K_LOAD_REQUEST_SIZE */
  const char *fileName;
  VTJ2K_MEMORY_FILE file;
  struct_VANTRO_Bitmap *bitmap;
  size_t pixelBytes;
  int32_t bitsPerPixel;
  int32_t isSigned; /* filled on success: non-zero when the stream's samples are signed */
} VTJ2K_LOAD_REQUEST;

/* fltSave: encodes the bitmap into the memory file as a JPEG 2000 codestream. quality is the
   compression ratio of lossy coding (10: a tenth of the samples' bytes); 0 or 1 leaves the rate
   free. options->compressionControl 0 codes losslessly whatever the quality. */
typedef struct VTJ2K_SAVE_REQUEST {
  uint32_t size; /* VTJ2K_SAVE_REQUEST_SIZE */
  const char *fileName;
  VTJ2K_MEMORY_FILE file;
  const struct_VANTRO_Bitmap *bitmap;
  size_t pixelBytes;
  int32_t bitsPerPixel;
  int32_t isSigned; /* non-zero: the samples are signed */
  int32_t quality;
  const _tagFILEJ2KOPTIONS *options;
  int32_t threads; /* threads the coding may use; 0: as many as the image is worth */
} VTJ2K_SAVE_REQUEST;

#define VTJ2K_INFO_REQUEST_SIZE ((uint32_t)sizeof(VTJ2K_INFO_REQUEST))
#define VTJ2K_LOAD_REQUEST_SIZE ((uint32_t)sizeof(VTJ2K_LOAD_REQUEST))
#define VTJ2K_SAVE_REQUEST_SIZE ((uint32_t)sizeof(VTJ2K_SAVE_REQUEST))

/* Entry point types: the module declares its entry points with them, the loader casts dlsym's
   results to pointers to them. Each returns VTJ2K_OK or a negative VTJ2K_ERROR_... */
typedef int VtJ2kInfoEntry(VTJ2K_INFO_REQUEST *request);
typedef int VtJ2kLoadEntry(VTJ2K_LOAD_REQUEST *request);
typedef int VtJ2kSaveEntry(VTJ2K_SAVE_REQUEST *request);

#ifdef __cplusplus
}
#endif
#endif
