/* The value representation table: one entry per VR with its name, length limit, kind and unit
   size. The record is plain C (the flat interface hands it out); the class is C++ only. */
#ifndef VTDIC_VR_H
#define VTDIC_VR_H

#include <stdint.h>

#include <vtdic/export.h>
#include <vtdic/link.h>

/* Kind flags of an entry. Bits 0x0001, 0x0002, 0x0004 and 0x0200 are stored with the built-in
   entries and not interpreted by the library. */
enum {
  VTDIC_VR_BINARY = 0x0100,      /* packed array of units of the unit size */
  VTDIC_VR_SINGLE_TEXT = 0x0400, /* one value; a backslash is an ordinary character */
  /* neither of the two: a list of values separated by backslashes */
  VTDIC_VR_LONG_LENGTH = 0x0800 /* explicit VR encodings use two reserved bytes and a
                                   4-byte length (OB, OW, SQ, UN, UT, OF and the newer VRs) */
};

/* The two ASCII letters of a VR as a 16-bit code, first letter in the high byte:
   VTDIC_VR_CODE('O', 'B') is 0x4F42. */
#define VTDIC_VR_CODE(first, second) ((uint16_t)(((unsigned)(first) << 8) | (unsigned)(second)))

typedef struct _DICOMVR {
  _DICOMLINK link;    /* all entries lie at the root level, in table order */
  uint16_t code;      /* VR code */
  char *name;         /* read-only text; change it with SetName */
  uint32_t maxLength; /* largest value length in bytes, 0 when this table sets no limit */
  uint16_t flags;     /* kind flags above */
  uint16_t unitSize;  /* bytes per unit: for byte swapping and counting binary values */
} _DICOMVR;

#ifdef __cplusplus
#include <vtdic/tree.h>

// Process-wide, unlocked: change it before other threads use the library.
class VTDIC_API VDicomVR {
public:
  VDicomVR() = delete;

  // Empties the table and inserts the built-in entries. 1 on success, 0 when memory ran out
  // (the entries inserted before stay).
  static unsigned int Default();
  // Appends an entry; null when the name is null or memory runs out. Duplicate codes are
  // allowed: lookups find the first.
  static _DICOMVR *Insert(uint16_t code, const char *name, uint32_t maxLength, uint16_t flags,
                          uint16_t unitSize);
  // Removes an entry; returns the next entry, else the previous one, else null.
  static _DICOMVR *Delete(_DICOMVR *entry);
  static void Reset();

  static _DICOMVR *GetFirst();
  static _DICOMVR *GetLast();
  static _DICOMVR *GetPrev(_DICOMVR *entry);
  static _DICOMVR *GetNext(_DICOMVR *entry);
  static uint32_t GetCount();
  static unsigned int Exists(_DICOMVR *entry);
  static _DICOMVR *FindIndex(uint32_t index);
  // The first entry in table order with this code, or null.
  static _DICOMVR *Find(uint16_t code);
  // Replaces the name by a copy; 0 (old name kept) for a null argument or exhausted memory.
  static unsigned int SetName(_DICOMVR *entry, const char *name);

  // What the data set code asks. A code that is not in the table is binary with unit size 1;
  // a unit size of 0 counts as 1, so nobody divides by it.
  static uint16_t GetUnitSize(uint16_t code);
  static uint16_t GetKind(uint16_t code);
  // 1 when explicit VR encodings of the code use the 4-byte length form; 0 for a code that is
  // not in the table.
  static unsigned int IsLongLength(uint16_t code);

  static VDicomTreeEx m_InfoVR;
};
#endif

#endif
