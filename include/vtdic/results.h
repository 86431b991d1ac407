/* Result codes, flag words and sentinels shared by every part of the library.
   Plain C: the flat interface uses the same names. */
#ifndef VTDIC_RESULTS_H
#define VTDIC_RESULTS_H

#include <stdint.h>

/* Result codes (0 is success). The same number means the same thing everywhere. */
enum {
  VTDIC_OK = 0,
  VTDIC_ERR_MPEG2_FRAME = 1,
  VTDIC_ERR_MEMORY = 2,
  VTDIC_ERR_OPEN = 3,
  VTDIC_ERR_READ = 4,
  VTDIC_ERR_WRITE = 5,
  VTDIC_ERR_NOT_DICOM = 8,
  VTDIC_ERR_ARGUMENT = 9,
  VTDIC_ERR_FRAME = 10,
  VTDIC_ERR_COMPRESSION = 11,
  VTDIC_ERR_PHOTOMETRIC = 12,
  VTDIC_ERR_BITMAP = 13,
  VTDIC_ERR_ROWS_COLUMNS = 14,
  VTDIC_ERR_JPEG_DEPTH = 15,
  /* Additions of the character set operations: */
  VTDIC_ERR_NOT_REPRESENTABLE = 16, /* a character the data set's character set has no code for */
  VTDIC_ERR_INVALID_TEXT = 20,      /* a text value holds bytes its character set does not define */
  VTDIC_ERR_RECORD_SIZE = 213,
  VTDIC_ERR_NULL_RECORD = 214,
  VTDIC_ERR_IMGPROC_MODULE = 215,
  VTDIC_ERR_JPEG_MODULE = 231,
  VTDIC_ERR_J2K_MODULE = 232,
  VTDIC_ERR_RECORD_SIZE_WRITE = 0xFCEB
};

/* 32-bit sentinels: undefined length, "append", VM "n", placeholder offsets. */
#define VTDIC_UNDEFINED_LENGTH 0xFFFFFFFFu
#define VTDIC_APPEND 0xFFFFFFFFu
#define VTDIC_VM_N 0xFFFFFFFFu
/* Largest file position or size the 32-bit formats can express. */
#define VTDIC_MAX_FILE_SIZE 0xFFFFFFFEu

/* Data set flags; load and save flags use the same low bits. */
enum {
  VTDIC_DS_PART10 = 0x0001,
  VTDIC_DS_RAW = 0x0002,
  VTDIC_DS_LITTLE_ENDIAN = 0x0004,
  VTDIC_DS_BIG_ENDIAN = 0x0008,
  VTDIC_DS_IMPLICIT_VR = 0x0010,
  VTDIC_DS_EXPLICIT_VR = 0x0020,
  VTDIC_DS_GROUP_LENGTHS = 0x0040,  /* save: a group length element before every group */
  VTDIC_DS_DEFINED_LENGTHS = 0x0080, /* save: sequences and items with defined lengths */
  VTDIC_DS_NO_META = 0x0100,
  VTDIC_DS_VALUES_COPIED = 0x0200,
  VTDIC_DS_KEEP_PIXEL_DATA = 0x0400,
  VTDIC_DS_ELEMENT_OFFSETS = 0x0800,
  VTDIC_DS_MANDATORY_ONLY = 0x1000,
  VTDIC_DS_DEFLATED = 0x2000, /* the data set after the meta group is deflated (explicit VR
                                 little endian): a load flag for raw input, kept by a load
                                 that inflated, a save flag */
  VTDIC_DS_DEFAULT = 0x0025
};

#endif
