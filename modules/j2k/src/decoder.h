// Decoding a stream from the memory file into the rows of a bitmap.
#pragma once

#include "bitmap_layout.h"
#include "memory_file.h"

namespace vtj2k {

// VTJ2K_OK with isSigned set from the stream; VTJ2K_ERROR_STREAM for data that is not a complete
// JPEG 2000 stream; VTJ2K_ERROR_MISMATCH when its size, component count or depth does not fit
// the layout. The bitmap's rows are written only after the whole stream has decoded.
int decodeIntoBitmap(MemoryFile &file, const BitmapLayout &layout, int threads, bool &isSigned);

} // namespace vtj2k
