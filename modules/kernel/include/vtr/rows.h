/* Row access to a bitmap's pixels. Row r is the r-th row in memory (for a bottom-up bitmap row 0
   is the bottom one). Transfers are bounded by bytesPerLine and height: a count above
   bytesPerLine moves bytesPerLine bytes; a row outside 0 .. height - 1 moves nothing and fails. */
#ifndef VTR_ROWS_H
#define VTR_ROWS_H

#include <stddef.h>
#include <stdint.h>

#include <vtr/api.h>
#include <vtr/bitmap.h>
#include <vtr/result.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Brackets a run of row transfers. Begin needs a bitmap with pixels and fails while access is
   already open; End fails when it is not open. Row transfers themselves work either way. */
VTR_API int VtrBeginRowAccess(struct_VANTRO_Bitmap *bitmap);
VTR_API int VtrEndRowAccess(struct_VANTRO_Bitmap *bitmap);

/* Copies min(count, bytesPerLine) bytes of row `row` into buffer / from buffer into the row.
   Returns the bytes moved, or a negative VTR_ERROR_... */
VTR_API int VtrGetRow(const struct_VANTRO_Bitmap *bitmap, uint8_t *buffer, int32_t row,
                      uint32_t count);
VTR_API int VtrPutRow(struct_VANTRO_Bitmap *bitmap, const uint8_t *buffer, int32_t row,
                      uint32_t count);

/* Expands `samples` packed 12-bit samples (every 3 bytes b0 b1 b2 hold (b0 | b1 << 8) & 0xFFF
   and (b1 | b2 << 8) >> 4; an odd last sample is the low 12 bits of its 2-byte word) into
   little-endian 16-bit words. Needs (3 x samples + 1) / 2 source bytes and 2 x samples target
   bytes. target may be source itself (the expansion runs from the end); other overlaps are
   refused. */
VTR_API int VtrExpand12To16(const uint8_t *source, size_t sourceSize, uint8_t *target,
                            size_t targetSize, uint32_t samples);

#ifdef __cplusplus
}
#endif
#endif
