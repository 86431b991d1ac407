/* Bitmap lists: ordered collections of bitmaps that keep their own copies. */
#ifndef VTR_LISTS_H
#define VTR_LISTS_H

#include <stdint.h>

#include <vtr/api.h>
#include <vtr/bitmap.h>
#include <vtr/result.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct VtrBitmapList VtrBitmapList;

/* An empty list, or null when memory is exhausted. */
VTR_API VtrBitmapList *VtrListCreate(void);
/* Releases every item and the list; null is accepted. */
VTR_API void VtrListDestroy(VtrBitmapList *list);
/* Appends a deep copy of the bitmap (VtrBitmapCopy); the caller keeps its own. */
VTR_API int VtrListAppend(VtrBitmapList *list, const struct_VANTRO_Bitmap *bitmap);
VTR_API int VtrListCount(const VtrBitmapList *list, uint32_t *count);
/* Replaces the content of the initialised record `bitmap` with a deep copy of item `index`. */
VTR_API int VtrListGetItem(const VtrBitmapList *list, uint32_t index, struct_VANTRO_Bitmap *bitmap);
/* Replaces item `index` with a deep copy of the bitmap. */
VTR_API int VtrListReplaceItem(VtrBitmapList *list, uint32_t index,
                               const struct_VANTRO_Bitmap *bitmap);

#ifdef __cplusplus
}
#endif
#endif
