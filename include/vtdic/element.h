/* The records of a data set that cross the interface: the element record (element handles
   point to it), the typed value records and the element callback. Plain C. */
#ifndef VTDIC_ELEMENT_H
#define VTDIC_ELEMENT_H

#include <stdint.h>

#include <vtdic/datetime.h>
#include <vtdic/link.h>

#ifdef __cplusplus
class VDicomFile;
#else
typedef struct VDicomFile VDicomFile; /* opaque to C callers */
#endif

/* One data element, one node of a data set's element tree. Sequences, items and encapsulated
   pixel data have the length VTDIC_UNDEFINED_LENGTH and hold their items or elements as
   children. The value lives in segments of files: segment i is segmentLengths[i] bytes at
   segmentOffsets[i] in segmentFiles[i], in the data set's stored byte order; the lengths add
   up to the value length. */
typedef struct _DICOMELEMENT {
  _DICOMLINK link;
  uint32_t tag;          /* group in the high 16 bits */
  uint16_t vr;           /* two letters, first in the high byte ("OB" is 0x4F42) */
  uint32_t length;       /* value length in bytes, or VTDIC_UNDEFINED_LENGTH */
  uint32_t valueCount;   /* values found by the last parse, 0xFFFFFFFF when not parsed */
  void *values;          /* parsed values of the last parse, or null; owned by the element */
  uint32_t recordOffset; /* items: file offset of the item when read; directory links: the
                            record offset of their target; otherwise 0 */
  uint32_t *segmentOffsets;
  VDicomFile **segmentFiles;
  uint32_t *segmentLengths;
  uint32_t segmentCount;
} _DICOMELEMENT;

/* Age string value: number and unit 'D', 'W', 'M' or 'Y'. */
typedef struct _VALUEAGE {
  int16_t number;
  char unit;
  char spare;
} _VALUEAGE;

typedef struct _VALUEDATE {
  int16_t year;
  int16_t month;
  int16_t day;
} _VALUEDATE;

typedef struct _VALUETIME {
  int16_t hours;
  int16_t minutes;
  int16_t seconds;
  int16_t spare;
  int32_t fraction; /* microseconds */
} _VALUETIME;

/* Range types of the range records. A slot the type does not fill holds 0xFFFF in every 16-bit
   field and 0x0000FFFF in every 32-bit field. */
enum {
  VTDIC_RANGE_SINGLE = 0, /* "A" */
  VTDIC_RANGE_FROM = 1,   /* "A-" */
  VTDIC_RANGE_UNTIL = 2,  /* "-A": the bound is held in the first slot */
  VTDIC_RANGE_BETWEEN = 3 /* "A-B" */
};

typedef struct _VALUEDATERANGE {
  int32_t rangeType;
  _VALUEDATE first;
  _VALUEDATE second;
} _VALUEDATERANGE;

typedef struct _VALUETIMERANGE {
  int32_t rangeType;
  _VALUETIME first;
  _VALUETIME second;
} _VALUETIMERANGE;

typedef struct _VALUEDATETIMERANGE {
  int32_t rangeType;
  _VALUEDATETIME first;
  _VALUEDATETIME second;
} _VALUEDATETIMERANGE;

/* A count of values that stands for all of them from the index on. */
#define VTDIC_ALL_VALUES 0xFFFFFFFFu

/* Caller value types of FindGetValue and FindSetValue. */
enum {
  VTDIC_VALUE_CHAR = 0,  /* 8-bit */
  VTDIC_VALUE_SHORT = 1, /* 16-bit */
  VTDIC_VALUE_LONG = 2,  /* 32-bit */
  VTDIC_VALUE_FLOAT = 3,
  VTDIC_VALUE_DOUBLE = 4
};

/* Flags handed to an element callback. */
enum {
  VTDIC_CHECK_FOREIGN_ELEMENT = 0x0100, /* the handle is not an element of the data set */
  /* Additions, reported by the character set operations: */
  VTDIC_CHECK_CHARSET_GUESSED = 0x0200, /* (0008,0005) holds a misspelt term, read as the
                                           defined term it stands for */
  VTDIC_CHECK_CHARSET_IGNORED = 0x0400, /* (0008,0005) holds a term that names no known set,
                                           or one that cannot be combined with the others */
  VTDIC_CHECK_TEXT_REPLACED = 0x0800    /* the value holds bytes its character set does not
                                           define: U+FFFD stands for them */
};

/* What a load repaired, told to the debug callback of the data set (SetDebugDS) once the load
   has succeeded, one call per repair, in the order met. */
enum {
  VTDIC_REPAIR_DUPLICATE_DROPPED = 0x0200, /* a second element with this one's tag on its level
                                              was dropped; the element is the one kept */
  VTDIC_REPAIR_TRAILING_DATA = 0x0400,     /* bytes after the pixel data that no encoding reads
                                              were left out; null element */
  VTDIC_REPAIR_ODD_LENGTH = 0x0800,        /* a value of odd length was completed (numbers cut
                                              to whole units, others given a fill byte) */
  VTDIC_REPAIR_UN_AS_SEQUENCE = 0x1000     /* an explicit UN of undefined length was read as a
                                              sequence in implicit VR little endian */
};

/* The debug callback of a data set: (element, flags, user data); the same type serves the
   conformance check. */
typedef unsigned int (*DICOMELEMENTCALLBACK)(_DICOMELEMENT *element, uint16_t flags,
                                             void *userData);

#endif
