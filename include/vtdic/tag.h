/* The tag dictionary: name, default VR and value multiplicity of every known attribute tag,
   exact or masked. The record is plain C (the flat interface hands it out); the class is C++
   only. */
#ifndef VTDIC_TAG_H
#define VTDIC_TAG_H

#include <stdint.h>

#include <vtdic/export.h>
#include <vtdic/link.h>
#include <vtdic/results.h>

/* A tag: group in the high 16 bits, element in the low 16 bits. */
#define VTDIC_TAG(group, element) ((uint32_t)(((uint32_t)(group) << 16) | (uint32_t)(element)))

/* Masks of the built-in entries: an exact tag, and repeating groups (50xx,eeee), (60xx,eeee),
   (7Fxx,eeee). A repeating-group entry matches only the even groups xx = 00 to 1E: odd
   (private) groups and exact tags such as (7FE0,0010) are never captured by it. */
#define VTDIC_TAG_MASK_EXACT 0xFFFFFFFFu
#define VTDIC_TAG_MASK_REPEATING_GROUP 0xFF00FFFFu

typedef struct _DICOMTAG {
  _DICOMLINK link; /* all entries lie at the root level, in table order */
  uint32_t code;   /* the tag with every bit the mask clears set to 0 */
  uint32_t mask;   /* bits of a tag that must equal the code */
  char *name;      /* read-only text; change it with SetName */
  uint16_t vr;     /* default VR code */
  uint32_t vmMin;  /* least number of values */
  uint32_t vmMax;  /* most number of values, VTDIC_VM_N (0xFFFFFFFF) for no limit */
  uint32_t vmStep; /* the number of values is a multiple of this */
} _DICOMTAG;

#ifdef __cplusplus
#include <vtdic/tree.h>

// Process-wide, unlocked: change it before other threads use the library. Lookups use an
// index that follows Insert, Delete, SetName and Reset; an application that changes the code
// or mask of a record directly must delete and insert it instead.
class VTDIC_API VDicomTag {
public:
  VDicomTag() = delete;

  // Empties the table and inserts the built-in entries. 1 on success, 0 when memory ran out
  // (the entries inserted before stay).
  static unsigned int Default();
  // Appends an entry and copies the name; null when the name is null or memory runs out.
  // The code is stored as given (bits outside the mask make an entry no lookup finds).
  static _DICOMTAG *Insert(uint32_t code, uint32_t mask, const char *name, uint16_t vr,
                           uint32_t vmMin, uint32_t vmMax, uint32_t vmStep);
  // Removes an entry; returns the next entry, else the previous one, else null.
  static _DICOMTAG *Delete(_DICOMTAG *entry);
  static void Reset();

  static _DICOMTAG *GetFirst();
  static _DICOMTAG *GetLast();
  static _DICOMTAG *GetPrev(_DICOMTAG *entry);
  static _DICOMTAG *GetNext(_DICOMTAG *entry);
  static uint32_t GetCount();
  static unsigned int Exists(_DICOMTAG *entry);
  static _DICOMTAG *FindIndex(uint32_t index);
  // The first entry in table order that matches the tag, or null.
  static _DICOMTAG *Find(uint32_t tag);
  // Replaces the name by a copy; 0 (old name kept) for a null argument or exhausted memory.
  static unsigned int SetName(_DICOMTAG *entry, const char *name);

  // 1 when the entry applies to the tag: tag AND mask equals the code, and for the
  // repeating-group mask the group's last two hex digits are even and at most 1E.
  static unsigned int Matches(const _DICOMTAG *entry, uint32_t tag);

  static VDicomTreeEx m_InfoTag;
};
#endif

#endif
