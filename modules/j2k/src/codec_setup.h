// OpenJPEG codec objects set up the way the module uses them: silent, strict, and with a thread
// count chosen here rather than by OpenJPEG's environment variable.
#pragma once

#include <cstdint>

#include "opj_handles.h"

namespace vtj2k {

// Thread count for an image of this many samples: 0 asks for the automatic choice (one thread for
// small images, up to the machine's processors for large ones); other values are taken as given.
int threadsFor(int requested, uint64_t samples);

// A decoder for a raw codestream or a JP2 file, in strict mode (truncated data fails), keeping
// the components as coded (no JP2 palette expansion or channel reordering). Null on failure.
CodecHandle makeDecoder(bool jp2, int threads);

// A codestream encoder set up with the parameters for the image. Null on failure.
CodecHandle makeEncoder(opj_cparameters_t &parameters, opj_image_t &image, int threads);

} // namespace vtj2k
