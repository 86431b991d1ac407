/*
 * Codes bitmap rows as a JPEG 2000 codestream in a memory file. The options become encoder
 * parameters first, since the tile arithmetic depends on their range checks; then the rows are
 * copied into an OpenJPEG image, one plane per component, and the codec writes through a stream
 * over the file. The layout's depth and the signedness go both into the image description and into
 * the sample conversion, and the two must agree.
 */
#include "encoder.h"

#include <vector>

#include "codec_setup.h"
#include "encoder_parameters.h"
#include "memory_stream.h"
#include "sample_format.h"
#include "stream_header.h"

namespace vtj2k {

namespace {

// An image whose planes are filled from the bitmap; null when OpenJPEG cannot allocate.
ImageHandle makeImage(const BitmapLayout &layout, bool isSigned,
                      const _tagFILEJ2KOPTIONS &options) {
  std::vector<opj_image_cmptparm_t> parameters(layout.components);
  for (opj_image_cmptparm_t &p : parameters) {
    p = opj_image_cmptparm_t{};
    p.dx = 1;
    p.dy = 1;
    p.w = layout.width;
    p.h = layout.height;
    // The component origin repeats the image offset, and with dx and dy of 1 each plane has one
    // sample per bitmap pixel.
    p.x0 = options.imageOffsetX;
    p.y0 = options.imageOffsetY;
    p.prec = layout.depth;
    p.sgnd = isSigned ? 1 : 0;
  }
  ImageHandle image(opj_image_create(layout.components, parameters.data(),
                                     layout.components == 3 ? OPJ_CLRSPC_SRGB : OPJ_CLRSPC_GRAY));
  if (image) {
    image->x0 = options.imageOffsetX;
    image->y0 = options.imageOffsetY;
    // x1 and y1 are exclusive ends on the reference grid: offset 10 and width 100 cover columns 10
    // to 109.
    image->x1 = options.imageOffsetX + layout.width;
    image->y1 = options.imageOffsetY + layout.height;
  }
  return image;
}

// Gathers one interleaved component into its plane. `byte` is the component's offset in a pixel
// and the step is the pixel size, so red in 24-bit BGR is read from bytes 2, 5, 8 and so on. Going
// through layout.row puts the top image row first in the plane whatever the bitmap's row order.
template <typename Load>
void readComponent(opj_image_comp_t &comp, const BitmapLayout &layout, uint32_t byte, bool isSigned,
                   Load load) {
  const SampleFormat format(layout, layout.depth, isSigned);
  const uint32_t step = layout.bytesPerPixel();
  for (uint32_t y = 0; y < layout.height; ++y) {
    const uint8_t *source = layout.row(y) + byte;
    OPJ_INT32 *target = comp.data + size_t{y} * layout.width;
    for (uint32_t x = 0; x < layout.width; ++x, source += step) {
      target[x] = format.value(load(source));
    }
  }
}

void readRows(opj_image_t &image, const BitmapLayout &layout, bool isSigned) {
  for (uint32_t c = 0; c < layout.components; ++c) {
    const uint32_t byte = layout.componentByte[c];
    if (layout.bytesPerSample == 1) {
      readComponent(image.comps[c], layout, byte, isSigned,
                    [](const uint8_t *p) { return uint32_t{p[0]}; });
    } else {
      // Words are put together byte by byte, low byte first, so the result depends on neither the
      // host's byte order nor the alignment of the rows.
      readComponent(image.comps[c], layout, byte, isSigned,
                    [](const uint8_t *p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8; });
    }
  }
}

} // namespace

int encodeBitmap(const BitmapLayout &layout, bool isSigned, const _tagFILEJ2KOPTIONS &options,
                 int32_t quality, int threads, MemoryFile &file) {
  opj_cparameters_t parameters;
  if (int result = makeEncoderParameters(options, quality, layout.components, parameters);
      result != VTJ2K_OK) {
    return result;
  }
  // Offsets and sizes are below 2^31 (checked with the parameters and by the layout), so the image
  // ends on the 32-bit grid. The decoder refuses streams with more tiles than the limit; never
  // write one.
  const uint32_t endX = options.imageOffsetX + layout.width;
  const uint32_t endY = options.imageOffsetY + layout.height;
  const uint64_t tiles = tileCount(endX, endY, options.tileOffsetX, options.tileOffsetY,
                                   options.tileWidth, options.tileHeight);
  if (tiles > tileLimit(uint64_t{layout.width} * layout.height)) {
    return VTJ2K_ERROR_OPTIONS;
  }
  ImageHandle image = makeImage(layout, isSigned, options);
  if (!image) {
    return VTJ2K_ERROR_MEMORY;
  }
  // The planes must be filled before compression starts, because from there on the codec works
  // from the image and not from the bitmap.
  readRows(*image, layout, isSigned);
  const uint64_t samples = uint64_t{layout.width} * layout.height * layout.components;
  CodecHandle codec = makeEncoder(parameters, *image, threadsFor(threads, samples));
  if (!codec) {
    return VTJ2K_ERROR_ENCODE;
  }
  StreamHandle stream = makeOutputStream(file);
  if (!stream) {
    return VTJ2K_ERROR_MEMORY;
  }
  if (!opj_start_compress(codec.get(), image.get(), stream.get()) ||
      !opj_encode(codec.get(), stream.get()) || !opj_end_compress(codec.get(), stream.get())) {
    // OpenJPEG reports only success or failure, so the file's own flag tells a refused growth from
    // a coding error.
    return file.growthRefused() ? VTJ2K_ERROR_NO_GROWTH : VTJ2K_ERROR_ENCODE;
  }
  return VTJ2K_OK;
}

} // namespace vtj2k
