// Owning handles for OpenJPEG's objects.
#pragma once

#include <memory>

#include <openjpeg.h>

namespace vtj2k {

// The deleters pair each OpenJPEG object with its destroy function. unique_ptr calls them only for
// a non-null pointer, so a failed create can be held in a handle and tested.
struct CodecDeleter {
  void operator()(opj_codec_t *codec) const { opj_destroy_codec(codec); }
};
struct ImageDeleter {
  void operator()(opj_image_t *image) const { opj_image_destroy(image); }
};
struct StreamDeleter {
  void operator()(opj_stream_t *stream) const { opj_stream_destroy(stream); }
};

using CodecHandle = std::unique_ptr<opj_codec_t, CodecDeleter>;
using ImageHandle = std::unique_ptr<opj_image_t, ImageDeleter>;
using StreamHandle = std::unique_ptr<opj_stream_t, StreamDeleter>;

} // namespace vtj2k
