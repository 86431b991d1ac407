/* The IOD dictionary: classes (SOP classes, normalized objects, query levels, the directory),
   their modules with usage, and each module's attributes with their type, nested the way
   sequences nest. The record is plain C (the flat interface hands it out); the class is C++
   only. */
#ifndef VTDIC_IOD_H
#define VTDIC_IOD_H

#include <stdint.h>

#include <vtdic/export.h>
#include <vtdic/link.h>

/* Node kinds. */
enum { VTDIC_IOD_CLASS = 0, VTDIC_IOD_MODULE = 1, VTDIC_IOD_ELEMENT = 2 };

/* Usage codes: modules M, C, U; elements by attribute type. Class nodes carry user option. */
enum {
  VTDIC_USAGE_MANDATORY = 0,
  VTDIC_USAGE_CONDITIONAL = 1,
  VTDIC_USAGE_USER_OPTION = 2,
  VTDIC_USAGE_TYPE_1 = 3,
  VTDIC_USAGE_TYPE_1C = 4,
  VTDIC_USAGE_TYPE_2 = 5,
  VTDIC_USAGE_TYPE_2C = 6,
  VTDIC_USAGE_TYPE_3 = 7
};

/* The class of the media directory (DICOMDIR), whose Directory Record Sequence (0004,1220)
   holds the directory record key modules. */
#define VTDIC_CLASS_BASIC_DIRECTORY 71u

typedef struct _DICOMIOD {
  _DICOMLINK link;   /* classes at the root, modules below them, elements below modules */
  uint32_t code;     /* class code, module code or tag */
  char *name;        /* read-only text; change it with SetName */
  uint8_t kind;      /* node kind above */
  uint16_t usage;    /* usage code above */
  char *description; /* class: its SOP class UID or ""; element: the attribute's description;
                        module: ""; read-only text, change it with SetDescription */
} _DICOMIOD;

#ifdef __cplusplus
#include <vtdic/tree.h>

// Process-wide, unlocked: change it before other threads use the library.
class VTDIC_API VDicomIOD {
public:
  VDicomIOD() = delete;

  // Empties the tree and builds the built-in one. 1 on success, 0 when memory ran out (the
  // nodes built before stay).
  static unsigned int Default();
  // Adds a node. A class always goes to the end of the root level; other kinds need a parent.
  // A module under a class becomes the class's last child; otherwise the node becomes the
  // parent's last child when asChild is non-zero, else the last node of the parent's own list.
  // An element takes the tag dictionary's name when the tag is there. Null when the name or
  // description is null, a non-class node has no parent, or memory runs out.
  static _DICOMIOD *Insert(_DICOMIOD *parent, unsigned int asChild, uint32_t code, const char *name,
                           char kind, uint16_t usage, const char *description);
  // Removes the node with everything below it; returns the next node of its list, else the
  // previous one, else its parent.
  static _DICOMIOD *Delete(_DICOMIOD *node);
  static void Reset();

  static _DICOMIOD *GetRoot(_DICOMIOD *node);
  static _DICOMIOD *GetParent(_DICOMIOD *node);
  static _DICOMIOD *GetChild(_DICOMIOD *node);
  // sameLevel non-zero: within the node's list; zero: the whole tree in pre-order.
  static _DICOMIOD *GetFirst(_DICOMIOD *node, unsigned int sameLevel);
  static _DICOMIOD *GetLast(_DICOMIOD *node, unsigned int sameLevel);
  static _DICOMIOD *GetPrev(_DICOMIOD *node, unsigned int sameLevel);
  static _DICOMIOD *GetNext(_DICOMIOD *node, unsigned int sameLevel);
  static unsigned int Exists(_DICOMIOD *node);

  // From GetFirst(start, sameLevel) onwards, the first node of this kind and code.
  static _DICOMIOD *Find(_DICOMIOD *start, uint32_t code, char kind, unsigned int sameLevel);
  // The first class node with the code.
  static _DICOMIOD *FindClass(uint32_t classCode);
  // Depth first through the class: the first module node with the code, nested key modules
  // included.
  static _DICOMIOD *FindModule(uint32_t classCode, uint32_t moduleCode);
  // The index-th module (from 0) among the class's direct children, or null.
  static _DICOMIOD *FindIndexModule(uint32_t classCode, uint32_t index);
  // Number of modules among the class's direct children; 0 for an unknown class.
  static uint32_t GetCountModule(uint32_t classCode);

  // Replace a string by a copy; 0 (old string kept) for a null argument or exhausted memory.
  static unsigned int SetName(_DICOMIOD *node, const char *name);
  static unsigned int SetDescription(_DICOMIOD *node, const char *description);

  // The tree itself. Loading the library leaves the built-in content to be built by the first
  // VDicomIOD operation, so code that walks this tree directly calls one first (GetFirst).
  static VDicomTreeEx m_InfoIOD;
};
#endif

#endif
