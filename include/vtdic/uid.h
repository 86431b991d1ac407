/* The UID dictionary: well-known transfer syntaxes, SOP classes, meta SOP classes, SOP
   instances and the application context name, each with a name and a type. The record is
   plain C (the flat interface hands it out); the class is C++ only. */
#ifndef VTDIC_UID_H
#define VTDIC_UID_H

#include <stdint.h>

#include <vtdic/export.h>
#include <vtdic/link.h>

/* UID types. A default association proposes every SOP class and meta SOP class, each with
   all uncompressed transfer syntaxes, in table order. */
enum {
  VTDIC_UID_OTHER = 0, /* not proposed by default */
  VTDIC_UID_UNCOMPRESSED_TRANSFER_SYNTAX = 1,
  VTDIC_UID_COMPRESSED_TRANSFER_SYNTAX = 2,
  VTDIC_UID_SOP_CLASS = 3,
  VTDIC_UID_META_SOP_CLASS = 4,
  VTDIC_UID_SOP_INSTANCE = 5,
  VTDIC_UID_APPLICATION_CONTEXT = 6
};

/* The library's own Implementation Class UID (0002,0012) and Implementation Version Name
   (0002,0013), written into the meta group of every DICOM file it saves. The name follows the
   project's version. */
#define VTDIC_IMPLEMENTATION_CLASS_UID "2.25.53540406916975635789472051410519840922"
#define VTDIC_IMPLEMENTATION_VERSION_NAME "VTDIC 0.1"

typedef struct _DICOMUID {
  _DICOMLINK link; /* all entries lie at the root level, in table order */
  char *uid;       /* read-only text */
  char *name;      /* read-only text; change it with SetName */
  int32_t type;    /* UID type above */
} _DICOMUID;

#ifdef __cplusplus
#include <vtdic/tree.h>

// Process-wide, unlocked: change it before other threads use the library.
class VTDIC_API VDicomUID {
public:
  VDicomUID() = delete;

  // Empties the table and inserts the built-in entries. 1 on success, 0 when memory ran out
  // (the entries inserted before stay).
  static unsigned int Default();
  // Appends an entry and copies both strings; null when either is null or memory runs out.
  // Duplicates are allowed: lookups find the first.
  static _DICOMUID *Insert(const char *uid, const char *name, int32_t type);
  // Removes an entry; returns the next entry, else the previous one, else null.
  static _DICOMUID *Delete(_DICOMUID *entry);
  static void Reset();

  static _DICOMUID *GetFirst();
  static _DICOMUID *GetLast();
  static _DICOMUID *GetPrev(_DICOMUID *entry);
  static _DICOMUID *GetNext(_DICOMUID *entry);
  static uint32_t GetCount();
  static unsigned int Exists(_DICOMUID *entry);
  static _DICOMUID *FindIndex(uint32_t index);
  // The first entry whose UID equals the text byte for byte (no trimming), or null.
  static _DICOMUID *Find(const char *uid);
  // Replaces the name by a copy; 0 (old name kept) for a null argument or exhausted memory.
  static unsigned int SetName(_DICOMUID *entry, const char *name);

  static VDicomTreeEx m_InfoUID;
};
#endif

#endif
