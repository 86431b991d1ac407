/* libVTR14N.so: the imaging kernel. Bitmap records, memory, rows, lists and pixel primitives.
   Plain C interface; every operation reports success as 1 unless it says otherwise. */
#ifndef VTR_KERNEL_H
#define VTR_KERNEL_H

#include <stddef.h>
#include <stdint.h>

#include <vtr/api.h>
#include <vtr/bitmap.h>
#include <vtr/bitmap_ops.h>
#include <vtr/convert.h>
#include <vtr/file_info.h>
#include <vtr/files.h>
#include <vtr/lists.h>
#include <vtr/overlay.h>
#include <vtr/palette.h>
#include <vtr/resize.h>
#include <vtr/result.h>
#include <vtr/rows.h>
#include <vtr/text.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Memory: two allocator families. Each block must be released by the family that made
   it. Allocation is zero-filled (count x size, overflow-checked). ---- */
VTR_API void *VtrAlloc1(size_t count, size_t size);
VTR_API void *VtrRealloc1(void *block, size_t size);
VTR_API void VtrFree1(void *block);
VTR_API void *VtrAlloc2(size_t count, size_t size);
VTR_API void *VtrRealloc2(void *block, size_t size);
VTR_API void VtrFree2(void *block);

#ifdef __cplusplus
}
#endif
#endif
