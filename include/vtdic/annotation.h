/* The annotation module: the entry points the library calls, by name in libVTRAN14N.so or
   through a table an application registers (VDicomDS::RegisterAnnModule), and the records they
   exchange. Every entry point answers VTANN_SUCCESS (1) or a negative VTANN_FAILED_... code.
   Plain C99. */
#ifndef VTDIC_ANNOTATION_H
#define VTDIC_ANNOTATION_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* An annotation object of the module; a container is an object that holds others. */
typedef struct VtAnnObject VtAnnObject;

typedef struct _ANNPOINT {
  double x;
  double y;
} _ANNPOINT;

typedef struct _ANNRECT {
  double left;
  double top;
  double right;
  double bottom;
} _ANNRECT;

/* Which page of an annotation file a load reads and a save writes. */
typedef struct _LOADFILEOPTION {
  uint32_t size; /* VTANN_LOADFILEOPTION_SIZE */
  uint32_t page; /* from 0 */
} _LOADFILEOPTION;
typedef struct _SAVEFILEOPTION {
  uint32_t size; /* VTANN_SAVEFILEOPTION_SIZE */
  uint32_t page; /* the page replaced; VTANN_PAGE_APPEND (or the page count) appends one */
} _SAVEFILEOPTION;
#define VTANN_LOADFILEOPTION_SIZE ((uint32_t)sizeof(_LOADFILEOPTION))
#define VTANN_SAVEFILEOPTION_SIZE ((uint32_t)sizeof(_SAVEFILEOPTION))
#define VTANN_PAGE_APPEND 0xFFFFFFFFu

#define VTANN_SUCCESS 1
#define VTANN_FAILED_ARGUMENT (-1) /* null pointer, wrong record size, type or capacity */
#define VTANN_FAILED_MEMORY (-2)
#define VTANN_FAILED_CORRUPT (-3)  /* the bytes are not an annotation file the module reads */
#define VTANN_FAILED_PAGE (-4)     /* no such page in the file */
#define VTANN_FAILED_FORMAT (-16)  /* a save format the module does not write */

/* Object types. The container holds objects of the other types. */
enum {
  VTANN_TYPE_CONTAINER = 0,
  VTANN_TYPE_ARROW = 1,        /* two points: tail, head */
  VTANN_TYPE_ELLIPSE = 4,      /* the rectangle it fills */
  VTANN_TYPE_FREEHAND = 5,     /* points */
  VTANN_TYPE_LINE = 8,         /* two points */
  VTANN_TYPE_POLYGON = 10,     /* points, closed without repeating the first */
  VTANN_TYPE_POLYLINE = 11,    /* points */
  VTANN_TYPE_RECTANGLE = 12,   /* the rectangle */
  VTANN_TYPE_TEXT = 15,        /* text in the rectangle */
  VTANN_TYPE_POINT = 19,       /* one point */
  VTANN_TYPE_PATH = 20,        /* points, may be filled */
  VTANN_TYPE_CURVE = 24,       /* points joined by a smooth curve */
  VTANN_TYPE_CLOSED_CURVE = 25,
  VTANN_TYPE_CALLOUT = 27      /* text in a box with a pointer: set as (top left, bottom right,
                                  tip), read as the four corners clockwise from the top left
                                  and then the tip */
};
#define VTANN_FILL_NONE 0u
#define VTANN_FILL_SOLID 2u

/* The only save format: the module's own annotation file (magic "VTAN", version 1). */
#define VTANN_FORMAT_NATIVE 1u

/* Files. The memory block is C-heap memory (malloc, realloc, free): the module may move it.
   LoadMemory makes a new container from one page of the file. SaveMemory writes a container as
   a new one-page file without options; with options the block holds *size bytes of a file on
   entry and the page is replaced or appended. DeletePageMemory removes one page in place. */
typedef int32_t VtAnnLoadMemoryFn(const uint8_t *data, uint32_t size, VtAnnObject **container,
                                  const _LOADFILEOPTION *options);
typedef int32_t VtAnnSaveMemoryFn(VtAnnObject *container, uint32_t format, uint32_t reserved,
                                  uint8_t **block, uint32_t *size,
                                  const _SAVEFILEOPTION *options);
typedef int32_t VtAnnDeletePageMemoryFn(uint8_t *data, uint32_t *size, uint32_t page);

/* Object queries. GetPoints and GetText fail when the capacity is too small (GetText writes
   the text and a NUL). */
typedef int32_t VtAnnGetPointsFn(VtAnnObject *object, _ANNPOINT *points, uint32_t capacity);
typedef int32_t VtAnnGetPointCountFn(VtAnnObject *object, uint32_t *count);
typedef int32_t VtAnnGetFillModeFn(VtAnnObject *object, uint32_t *mode);
typedef int32_t VtAnnGetTextLenFn(VtAnnObject *object, uint32_t *length);
typedef int32_t VtAnnGetTextFn(VtAnnObject *object, char *buffer, uint32_t capacity);
typedef int32_t VtAnnGetRectFn(VtAnnObject *object, _ANNRECT *rect);
typedef int32_t VtAnnGetTypeFn(VtAnnObject *object, uint32_t *type);

/* Object creation. Define hands the object to the container, which then owns it. */
typedef int32_t VtAnnCreateFn(uint32_t type, VtAnnObject **object);
typedef int32_t VtAnnSetPointsFn(VtAnnObject *object, const _ANNPOINT *points, uint32_t count);
typedef int32_t VtAnnDefineFn(VtAnnObject *container, VtAnnObject *object);
typedef int32_t VtAnnSetRectFn(VtAnnObject *object, const _ANNRECT *rect);
typedef int32_t VtAnnSetFillModeFn(VtAnnObject *object, uint32_t mode);
typedef int32_t VtAnnSetTextFn(VtAnnObject *object, const char *text);

/* Not called by the library; the module offers them to applications. Destroy releases an
   object (a container with everything in it) that no container owns. */
typedef int32_t VtAnnDestroyFn(VtAnnObject *object);
typedef int32_t VtAnnGetObjectCountFn(VtAnnObject *container, uint32_t *count);
typedef int32_t VtAnnGetObjectFn(VtAnnObject *container, uint32_t index, VtAnnObject **object);

/* The sixteen entry points the library uses, in the order it resolves them by name. An
   application registers its own module as such a table; a null entry is a missing one. */
typedef struct tagANNMODULE {
  uint32_t size; /* VTANN_MODULE_SIZE */
  VtAnnLoadMemoryFn *loadMemory;
  VtAnnSaveMemoryFn *saveMemory;
  VtAnnDeletePageMemoryFn *deletePageMemory;
  VtAnnGetPointsFn *getPoints;
  VtAnnGetPointCountFn *getPointCount;
  VtAnnGetFillModeFn *getFillMode;
  VtAnnGetTextLenFn *getTextLen;
  VtAnnGetTextFn *getText;
  VtAnnGetRectFn *getRect;
  VtAnnGetTypeFn *getType;
  VtAnnCreateFn *create;
  VtAnnSetPointsFn *setPoints;
  VtAnnDefineFn *define;
  VtAnnSetRectFn *setRect;
  VtAnnSetFillModeFn *setFillMode;
  VtAnnSetTextFn *setText;
} tagANNMODULE;
#define VTANN_MODULE_SIZE ((uint32_t)sizeof(tagANNMODULE))

#ifdef __cplusplus
}
#endif
#endif
