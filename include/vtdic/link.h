/* The link header at the start of every tree node. Plain C: every record of the library that
   lives in a tree begins with it, so a node pointer and a record pointer are the same address. */
#ifndef VTDIC_LINK_H
#define VTDIC_LINK_H

typedef struct _DICOMLINK {
  struct _DICOMLINK *parent;     /* null at the root level */
  struct _DICOMLINK *firstChild; /* list directly below this node */
  struct _DICOMLINK *lastChild;
  struct _DICOMLINK *prev; /* siblings in the same list */
  struct _DICOMLINK *next;
} _DICOMLINK;

#endif
