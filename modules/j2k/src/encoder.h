// Encoding the rows of a bitmap into the memory file as a JPEG 2000 codestream.
#pragma once

#include <cstdint>

#include <vtmodules/j2k.h>

#include "bitmap_layout.h"
#include "memory_file.h"

namespace vtj2k {

// VTJ2K_OK; results of makeEncoderParameters; VTJ2K_ERROR_NO_GROWTH when the file could not take
// the stream; VTJ2K_ERROR_ENCODE when OpenJPEG refuses; VTJ2K_ERROR_MEMORY. Samples are coded
// with the layout's depth, signed when isSigned.
int encodeBitmap(const BitmapLayout &layout, bool isSigned, const _tagFILEJ2KOPTIONS &options,
                 int32_t quality, int threads, MemoryFile &file);

} // namespace vtj2k
