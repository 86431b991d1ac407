// Building bitmap records aside and swapping them in: the pattern behind every operation that
// fills a target record, so a failure leaves the target as it was and target may be the source.
#pragma once

#include "layout.h"

namespace vtr {

// A fresh record with pixels (kernel memory when buffer is null) and a kernel copy of the palette.
int BuildBitmap(Bitmap *out, int32_t width, int32_t height, int32_t bits, int32_t order,
                const uint8_t *palette, uint32_t colors, int32_t view, uint8_t *buffer,
                size_t bufferSize);

// Releases the blocks the kernel owns in the record and initialises it again.
void ReleaseContent(Bitmap *bitmap);

// Releases the target's content and moves the built record into it.
void ReplaceContent(Bitmap *target, Bitmap *built);

// The fields that describe the values rather than the layout: signed and lookup table flags,
// resolutions, valid and display bits, value range.
void CopyDescription(Bitmap *out, const Bitmap &source);

// Kernel copies of the source's lookup table (when in use) and overlay planes.
int CopyLookupTable(Bitmap *out, const Bitmap &source);
int CopyOverlays(Bitmap *out, const Bitmap &source);

// Everything but the pixels, for a record of the same layout.
int CopyAllButPixels(Bitmap *out, const Bitmap &source);

} // namespace vtr
