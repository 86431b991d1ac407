/* Context groups and their coded concepts. None is in the table until the application loads
   built-in groups or inserts its own. Records are plain C (the flat interface hands them out);
   the class is C++ only. */
#ifndef VTDIC_CONTEXT_GROUP_H
#define VTDIC_CONTEXT_GROUP_H

#include <stdint.h>

#include <vtdic/datetime.h>
#include <vtdic/export.h>
#include <vtdic/link.h>

/* Insert flag: refuse a duplicate (same group identifier, or same designator and code
   value within the group). */
#define VTDIC_CONTEXT_UNIQUE 0x0001u

/* A group: a root-level node whose children are its concepts. All strings and records are
   the group's own copies. */
typedef struct tagDICOMCONTEXTGROUP {
  _DICOMLINK link;
  char *identifier;        /* "CID 4" for built-in groups */
  char *name;              /* "Anatomic Region" */
  uint32_t extensible;     /* 1 when the group may be extended */
  _VALUEDATETIME *version; /* always present */
} tagDICOMCONTEXTGROUP;

typedef struct tagDICOMCODEDCONCEPT {
  _DICOMLINK link;
  char *designator;             /* coding scheme designator, e.g. "DCM", "SCT" */
  char *schemeVersion;          /* or null */
  char *value;                  /* code value */
  char *meaning;                /* code meaning */
  _VALUEDATETIME *localVersion; /* or null */
  char *creatorUID;             /* extension creator UID, or null */
} tagDICOMCODEDCONCEPT;

#ifdef __cplusplus
#include <vtdic/tree.h>

// Process-wide, unlocked: change it before other threads use the library. Text arguments are
// trimmed of leading and trailing spaces; a text empty after trimming counts as missing.
// Identifiers, designators and code values compare case-insensitively.
class VTDIC_API VDicomContextGroup {
public:
  VDicomContextGroup() = delete;

  // Loads a built-in group with its concepts (included groups' concepts appended). With null,
  // every built-in group that is not in the table yet. 0 on success or when the group is
  // already there, 9 for an empty or unknown identifier, 2 when memory runs out.
  static uint16_t Load(const char *identifier);
  // Appends a group; null for a null version, an empty identifier or name, exhausted memory,
  // or VTDIC_CONTEXT_UNIQUE in flags and a group with the identifier already present.
  static tagDICOMCONTEXTGROUP *Insert(const char *identifier, const char *name,
                                      unsigned int extensible, const _VALUEDATETIME *version,
                                      uint16_t flags);
  // Removes a group with its concepts; returns the next group, else the previous one.
  static tagDICOMCONTEXTGROUP *Delete(tagDICOMCONTEXTGROUP *group);
  static void Reset();
  // Gives a built-in group its built-in concepts back (every built-in group in the table for
  // null); other groups are left alone. 0 when a reload fails, else 1.
  static unsigned int Default(tagDICOMCONTEXTGROUP *group);

  static tagDICOMCONTEXTGROUP *GetFirst();
  static tagDICOMCONTEXTGROUP *GetLast();
  static tagDICOMCONTEXTGROUP *GetNext(tagDICOMCONTEXTGROUP *group);
  static tagDICOMCONTEXTGROUP *GetPrev(tagDICOMCONTEXTGROUP *group);
  static uint32_t GetCount();
  static tagDICOMCONTEXTGROUP *FindIndex(uint32_t index);
  static unsigned int Exists(tagDICOMCONTEXTGROUP *group);
  // The first group with the identifier, or null.
  static tagDICOMCONTEXTGROUP *Find(const char *identifier);

  // Appends a concept to the group. Null for a null group, an empty designator, value or
  // meaning, a scheme version or creator UID given but empty, exhausted memory, or
  // VTDIC_CONTEXT_UNIQUE in flags and the concept already in the group.
  static tagDICOMCODEDCONCEPT *InsertCodedConcept(tagDICOMCONTEXTGROUP *group,
                                                  const char *designator, const char *schemeVersion,
                                                  const char *value, const char *meaning,
                                                  const _VALUEDATETIME *localVersion,
                                                  const char *creatorUID, uint16_t flags);
  // Removes a concept; returns the next concept of its group, else the previous one.
  static tagDICOMCODEDCONCEPT *DeleteCodedConcept(tagDICOMCODEDCONCEPT *codedConcept);
  static tagDICOMCODEDCONCEPT *GetFirstCodedConcept(tagDICOMCONTEXTGROUP *group);
  static tagDICOMCODEDCONCEPT *GetLastCodedConcept(tagDICOMCONTEXTGROUP *group);
  static tagDICOMCODEDCONCEPT *GetNextCodedConcept(tagDICOMCODEDCONCEPT *codedConcept);
  static tagDICOMCODEDCONCEPT *GetPrevCodedConcept(tagDICOMCODEDCONCEPT *codedConcept);
  static uint32_t GetCountCodedConcept(tagDICOMCONTEXTGROUP *group);
  static tagDICOMCODEDCONCEPT *FindIndexCodedConcept(tagDICOMCONTEXTGROUP *group, uint32_t index);
  static unsigned int ExistsCodedConcept(tagDICOMCODEDCONCEPT *codedConcept);
  static tagDICOMCONTEXTGROUP *GetContextGroup(tagDICOMCODEDCONCEPT *codedConcept);
  // The first concept of the group with this designator and code value; the designator
  // "99SDM" is searched as "SNM3".
  static tagDICOMCODEDCONCEPT *FindCodedConcept(tagDICOMCONTEXTGROUP *group, const char *designator,
                                                const char *value);
  // Replaces the meaning by a trimmed copy; 0 (old meaning kept) for a null concept, an empty
  // meaning or exhausted memory.
  static unsigned int SetCodeMeaning(tagDICOMCODEDCONCEPT *codedConcept, const char *meaning);

  static VDicomTreeEx m_ContextGroupsTable;
};
#endif

#endif
