#include "decoder.h"

#include "codec_setup.h"
#include "memory_stream.h"
#include "sample_format.h"
#include "stream_header.h"

namespace vtj2k {

namespace {

int checkHeader(const StreamHeader &header, const BitmapLayout &layout) {
  if (header.width != layout.width || header.height != layout.height ||
      header.components != layout.components || header.maxDepth > layout.depth ||
      (header.subsampled && header.offsetOrigin)) {
    return VTJ2K_ERROR_MISMATCH;
  }
  return VTJ2K_OK;
}

// OpenJPEG's view of the image must be the one our header reader had (both after its header read,
// before it allocates for decoding, and after decoding): one plane per bitmap component, of the
// image's size divided by its sampling factors, of at most the layout's depth, holding data once
// decoded.
bool imageFits(const opj_image_t &image, const BitmapLayout &layout, bool decoded) {
  if (image.numcomps != layout.components || image.comps == nullptr) {
    return false;
  }
  for (uint32_t c = 0; c < image.numcomps; ++c) {
    const opj_image_comp_t &comp = image.comps[c];
    if ((decoded && comp.data == nullptr) || comp.dx < 1 || comp.dy < 1 ||
        comp.w != (layout.width + comp.dx - 1) / comp.dx ||
        comp.h != (layout.height + comp.dy - 1) / comp.dy || comp.prec < 1 ||
        comp.prec > layout.depth) {
      return false;
    }
  }
  return true;
}

template <typename Store>
void writeComponent(const opj_image_comp_t &comp, const BitmapLayout &layout, uint32_t byte,
                    Store store) {
  const SampleFormat format(layout, comp.prec, comp.sgnd != 0);
  const uint32_t step = layout.bytesPerPixel();
  // A subsampled component's sample stands for each grid point it covers, as opj_decompress
  // -upsample repeats it.
  for (uint32_t y = 0; y < layout.height; ++y) {
    const OPJ_INT32 *source = comp.data + size_t{y / comp.dy} * comp.w;
    uint8_t *target = layout.row(y) + byte;
    if (comp.dx == 1) { // no division in the common loop
      for (uint32_t x = 0; x < layout.width; ++x, target += step) {
        store(target, format.held(source[x]));
      }
      continue;
    }
    for (uint32_t x = 0; x < layout.width; ++x, target += step) {
      store(target, format.held(source[x / comp.dx]));
    }
  }
}

void writeRows(const opj_image_t &image, const BitmapLayout &layout) {
  for (uint32_t c = 0; c < layout.components; ++c) {
    const uint32_t byte = layout.componentByte[c];
    if (layout.bytesPerSample == 1) {
      writeComponent(image.comps[c], layout, byte,
                     [](uint8_t *p, uint32_t held) { p[0] = static_cast<uint8_t>(held); });
    } else {
      writeComponent(image.comps[c], layout, byte, [](uint8_t *p, uint32_t held) {
        p[0] = static_cast<uint8_t>(held);
        p[1] = static_cast<uint8_t>(held >> 8);
      });
    }
  }
}

} // namespace

int decodeIntoBitmap(MemoryFile &file, const BitmapLayout &layout, int threads, bool &isSigned) {
  StreamHeader header;
  if (int result = readStreamHeader(file.bytes(), file.length(), header); result != VTJ2K_OK) {
    return result;
  }
  if (int result = checkHeader(header, layout); result != VTJ2K_OK) {
    return result;
  }
  const uint64_t samples = uint64_t{layout.width} * layout.height * layout.components;
  CodecHandle codec = makeDecoder(header.jp2, threadsFor(threads, samples));
  StreamHandle stream = makeInputStream(file);
  if (!codec || !stream) {
    return VTJ2K_ERROR_MEMORY;
  }
  opj_image_t *decoded = nullptr;
  const bool headerRead = opj_read_header(stream.get(), codec.get(), &decoded);
  ImageHandle image(decoded);
  if (!headerRead || !image || !imageFits(*image, layout, false)) {
    return VTJ2K_ERROR_STREAM;
  }
  if (!opj_decode(codec.get(), stream.get(), image.get()) ||
      !opj_end_decompress(codec.get(), stream.get()) || !imageFits(*image, layout, true)) {
    return VTJ2K_ERROR_STREAM;
  }
  writeRows(*image, layout);
  isSigned = header.anySigned;
  return VTJ2K_OK;
}

} // namespace vtj2k
