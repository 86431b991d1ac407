/* The annotation module libVTRAN14N.so: its file name and its entry points, declared from the
   public entry point types (vtdic/annotation.h, public since an application may register a
   module of its own). The module defines them and the loader resolves them from this one list,
   so a name or a type cannot differ between the two. */
#ifndef VTMODULES_ANNOTATION_H
#define VTMODULES_ANNOTATION_H

#include <vtdic/annotation.h>

#define VTANN_MODULE_NAME "VTRAN14N"

/* X(field of tagANNMODULE, entry point name, type), in the order the library resolves them. */
#define VTANN_ENTRY_POINTS(X)                                                                      \
  X(loadMemory, V_AnnLoadMemory, VtAnnLoadMemoryFn)                                                \
  X(saveMemory, V_AnnSaveMemory, VtAnnSaveMemoryFn)                                                \
  X(deletePageMemory, V_AnnDeletePageMemory, VtAnnDeletePageMemoryFn)                              \
  X(getPoints, V_AnnGetPoints, VtAnnGetPointsFn)                                                   \
  X(getPointCount, V_AnnGetPointCount, VtAnnGetPointCountFn)                                       \
  X(getFillMode, V_AnnGetFillMode, VtAnnGetFillModeFn)                                             \
  X(getTextLen, V_AnnGetTextLen, VtAnnGetTextLenFn)                                                \
  X(getText, V_AnnGetText, VtAnnGetTextFn)                                                         \
  X(getRect, V_AnnGetRect, VtAnnGetRectFn)                                                         \
  X(getType, V_AnnGetType, VtAnnGetTypeFn)                                                         \
  X(create, V_AnnCreate, VtAnnCreateFn)                                                            \
  X(setPoints, V_AnnSetPoints, VtAnnSetPointsFn)                                                   \
  X(define, V_AnnDefine, VtAnnDefineFn)                                                            \
  X(setRect, V_AnnSetRect, VtAnnSetRectFn)                                                         \
  X(setFillMode, V_AnnSetFillMode, VtAnnSetFillModeFn)                                             \
  X(setText, V_AnnSetText, VtAnnSetTextFn)

/* The module's further entry points for applications. */
#define VTANN_EXTRA_ENTRY_POINTS(X)                                                                \
  X(destroy, V_AnnDestroy, VtAnnDestroyFn)                                                         \
  X(getObjectCount, V_AnnGetObjectCount, VtAnnGetObjectCountFn)                                    \
  X(getObject, V_AnnGetObject, VtAnnGetObjectFn)

#ifdef __cplusplus
extern "C" {
#endif
#define VTANN_DECLARE_ENTRY(field, name, type) type name;
VTANN_ENTRY_POINTS(VTANN_DECLARE_ENTRY)
VTANN_EXTRA_ENTRY_POINTS(VTANN_DECLARE_ENTRY)
#undef VTANN_DECLARE_ENTRY
#ifdef __cplusplus
}
#endif

#endif
