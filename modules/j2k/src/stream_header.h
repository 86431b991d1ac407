// The main header facts of a JPEG 2000 codestream, raw or inside a JP2 file, read by a bounded
// parser of our own. The decoder checks them against the request before OpenJPEG sees the stream,
// so a stream that declares another size, or more components, tiles or bits than asked for never
// makes OpenJPEG allocate for it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vtj2k {

struct StreamHeader {
  bool jp2 = false;   // the codestream sits in a JP2 file
  uint32_t width = 0; // of the image area, in reference grid samples
  uint32_t height = 0;
  uint32_t components = 0;
  uint32_t tiles = 0;
  uint32_t bitsPerPixel = 0; // sum of the components' depths
  uint32_t maxDepth = 0;     // the deepest component's bits
  bool anySigned = false;
  bool subsampled = false;   // a component is not sampled at every grid point
  bool offsetOrigin = false; // the image area does not start at the grid's origin
};

// Most tiles accepted for an image of this many grid samples: OpenJPEG keeps several kilobytes of
// state per tile, so tiles averaging under 1024 samples (beyond the first 64) would make the
// bookkeeping outgrow the image. The codestream syntax allows at most 65535 tiles anyway.
uint64_t tileLimit(uint64_t samples);

// Tiles of a grid from the tile origin to the image end.
uint64_t tileCount(uint32_t endX, uint32_t endY, uint32_t tileOriginX, uint32_t tileOriginY,
                   uint32_t tileWidth, uint32_t tileHeight);

// VTJ2K_OK, or VTJ2K_ERROR_STREAM when the bytes do not begin with a valid codestream main header
// (SOC, then SIZ) or JP2 signature with a contiguous codestream box, or when it declares more
// tiles than tileLimit allows.
int readStreamHeader(const uint8_t *bytes, size_t size, StreamHeader &header);

} // namespace vtj2k
