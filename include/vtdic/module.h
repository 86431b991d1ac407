/* What the module queries of a data set answer, and the flags its conformance check reports.
   Plain C: the flat interface hands both out. */
#ifndef VTDIC_MODULE_H
#define VTDIC_MODULE_H

#include <stdint.h>

#include <vtdic/element.h>

/* The most elements a module record lists. A module with more element nodes in the IOD
   dictionary is listed with its first VTDIC_MODULE_CAPACITY elements present; insertion is not
   limited by it. */
#define VTDIC_MODULE_CAPACITY 1000u

/* The root-level elements of a data set that belong to one module of its class, in the order
   of the module's element nodes in the IOD dictionary. Each data set owns one such record and
   every module query rewrites it: a pointer to it is valid until the next query. */
typedef struct _DICOMMODULE {
  uint32_t code;  /* module code in the IOD dictionary */
  uint32_t count; /* entries of elements in use */
  _DICOMELEMENT *elements[VTDIC_MODULE_CAPACITY];
} _DICOMMODULE;

/* Flags the conformance check hands to its callback, with the element they concern.
   VTDIC_CHECK_FOREIGN_ELEMENT (0x0100) is the debug check's. */
enum {
  VTDIC_CHECK_UNKNOWN_CLASS = 0x0001,  /* the data set's class is not in the IOD dictionary
                                          (reported with the first element only) */
  VTDIC_CHECK_UNKNOWN_TAG = 0x0002,    /* the tag is not in the tag dictionary */
  VTDIC_CHECK_UNKNOWN_VR = 0x0004,     /* the VR is not in the VR table */
  VTDIC_CHECK_VR_MISMATCH = 0x0008,    /* the VR is not the default one for the tag there */
  VTDIC_CHECK_TOO_FEW_VALUES = 0x0010, /* fewer values than the tag's least multiplicity */
  VTDIC_CHECK_TOO_MANY_VALUES = 0x0020,
  VTDIC_CHECK_VALUE_STEP = 0x0040, /* not a multiple of the tag's multiplicity step */
  VTDIC_CHECK_PIXEL_DATA = 0x0080  /* a frame of this pixel data cannot be described */
};

#endif
