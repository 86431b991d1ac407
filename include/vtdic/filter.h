/* The image-file filter entry points fltInfo, fltLoad, fltSave and fltComment, with which an
   imaging host treats DICOM files as one of its image formats, and their request records.
   Plain C. Each call works on a data set of its own, freed before it returns. Every request
   begins with its size (the VTDIC_FILTER_..._SIZE of its layout; another size is refused with
   VTDIC_FILTER_REFUSED) and may carry file callbacks, installed for the calling thread for the
   duration of the call (null members keep the thread's own). */
#ifndef VTDIC_FILTER_H
#define VTDIC_FILTER_H

#include <stdint.h>

#include <vtdic/export.h>
#include <vtr/bitmap.h>
#include <vtr/file_info.h>
#include <vtr/files.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Results. */
#define VTDIC_FILTER_OK 1
#define VTDIC_FILTER_MEMORY (-1)
#define VTDIC_FILTER_NOT_STORED (-5) /* the image could not be stored or the file not written */
#define VTDIC_FILTER_REFUSED (-9)    /* the request or file is refused, or the image not loaded */
#define VTDIC_FILTER_NOT_LOADED (-14)
#define VTDIC_FILTER_NOT_DICOM (-803)

/* Format codes. */
#define VTDIC_FORMAT_GRAY 89
#define VTDIC_FORMAT_COLOUR 90
#define VTDIC_FORMAT_GRAY_RLE 125
#define VTDIC_FORMAT_COLOUR_RLE 126
#define VTDIC_FORMAT_GRAY_JPEG 127
#define VTDIC_FORMAT_COLOUR_JPEG 128
#define VTDIC_FORMAT_GRAY_J2K 293
#define VTDIC_FORMAT_COLOUR_J2K 294

/* Comment numbers: 10 Patient's Name, 11 Patient ID, 12 Patient's Birth Date, 13 Patient's Sex,
   14 Study Instance UID, 15 Study Date, 16 Study Time, 17 Referring Physician's Name,
   18 Modality, 19 Series Instance UID, 20 Series Number. */
#define VTDIC_COMMENT_FIRST 10
#define VTDIC_COMMENT_LAST 20

typedef struct VTDIC_FILTER_IO {
  VtrFileOpenFn open;
  VtrFileReadFn read;
  VtrFileWriteFn write;
  VtrFileSeekFn seek;
  VtrFileCloseFn close;
  void *user; /* handed to every callback */
} VTDIC_FILTER_IO;

/* fltInfo: describes a page of an open file. Pages are the frames of the root-level pixel
   data, from 1; a page below 1 is page 1, one past the last the last. */
typedef struct VTDIC_FILTER_INFO_REQUEST {
  uint32_t size;
  const VTDIC_FILTER_IO *io;
  VtrFileHandle file; /* open for reading through the callbacks, at any position */
  int32_t page;
  struct_file_information info; /* filled: format, size, depth, page (1-based) and count,
                                   resolutions, image size, colour order, compression name */
} VTDIC_FILTER_INFO_REQUEST;

/* Called with each row of a loaded page (flags VTDIC_ROW_DELIVERED, plus VTDIC_ROW_FIRST and
   VTDIC_ROW_LAST); a result other than 1 ends the load with that result. */
typedef int VTDIC_FILTER_ROW_CALLBACK(struct_VANTRO_Bitmap *bitmap, uint8_t *row,
                                      unsigned int flags, int32_t rowIndex, int32_t lines,
                                      void *user);

/* fltLoad: loads a page of the named file into the bitmap (an initialised record, whose old
   content is released), with the modality and VOI steps, then hands every row to the callback
   when one is given. */
typedef struct VTDIC_FILTER_LOAD_REQUEST {
  uint32_t size;
  const VTDIC_FILTER_IO *io;
  const char *fileName;
  int32_t page;
  struct_VANTRO_Bitmap *bitmap;
  VTDIC_FILTER_ROW_CALLBACK *callback;
  void *user;
} VTDIC_FILTER_LOAD_REQUEST;

/* fltSave: writes the bitmap as a new Secondary Capture file. format chooses the coding (89 and
   90 uncompressed, 125 and 126 RLE, 127 and 128 JPEG, 293 and 294 JPEG 2000; the even codes for
   colour, which is palette colour for bitmaps up to 8 bits when uncompressed or RLE); JPEG and
   JPEG 2000 are lossy when quality is non-zero. comments[n - 10] is the text of comment n, or
   null for its default. */
typedef struct VTDIC_FILTER_SAVE_REQUEST {
  uint32_t size;
  const VTDIC_FILTER_IO *io;
  const char *fileName;
  int32_t format;
  const struct_VANTRO_Bitmap *bitmap;
  int32_t bitsPerPixel; /* 0: the bitmap's */
  int32_t quality;
  const char *comments[VTDIC_COMMENT_LAST - VTDIC_COMMENT_FIRST + 1];
} VTDIC_FILTER_SAVE_REQUEST;

/* fltComment: the text of a comment of the named file. With a buffer, at most bufferSize - 1
   characters and a terminator are written. Returns the characters written (or, without a
   buffer, the text's length) plus 1; 0 for an unknown comment number; a negative result. */
typedef struct VTDIC_FILTER_COMMENT_REQUEST {
  uint32_t size;
  const VTDIC_FILTER_IO *io;
  const char *fileName;
  int32_t number;
  char *buffer;
  uint32_t bufferSize;
} VTDIC_FILTER_COMMENT_REQUEST;

#define VTDIC_FILTER_INFO_REQUEST_SIZE ((uint32_t)sizeof(VTDIC_FILTER_INFO_REQUEST))
#define VTDIC_FILTER_LOAD_REQUEST_SIZE ((uint32_t)sizeof(VTDIC_FILTER_LOAD_REQUEST))
#define VTDIC_FILTER_SAVE_REQUEST_SIZE ((uint32_t)sizeof(VTDIC_FILTER_SAVE_REQUEST))
#define VTDIC_FILTER_COMMENT_REQUEST_SIZE ((uint32_t)sizeof(VTDIC_FILTER_COMMENT_REQUEST))

VTDIC_FLAT int fltInfo(VTDIC_FILTER_INFO_REQUEST *request);
VTDIC_FLAT int fltLoad(VTDIC_FILTER_LOAD_REQUEST *request);
VTDIC_FLAT int fltSave(VTDIC_FILTER_SAVE_REQUEST *request);
VTDIC_FLAT int fltComment(VTDIC_FILTER_COMMENT_REQUEST *request);

#ifdef __cplusplus
}
#endif
#endif
