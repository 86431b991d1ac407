/*
 * Finds the codestream, either at the first byte or inside a JP2 box, and checks its SIZ segment
 * before reporting the facts in it. Lengths are compared with the bytes that remain before the
 * data behind them is read. The header is reset first and filled along the way, so its contents
 * count only after VTJ2K_OK.
 */
#include "stream_header.h"

#include <algorithm>
#include <cstring>

#include <vtmodules/j2k.h>

namespace vtj2k {

namespace {

constexpr uint32_t kMaxComponents = 16384; // Csiz limit of the codestream syntax
constexpr uint32_t kMaxTiles = 65535;      // tile indices are 16-bit
constexpr uint32_t kMaxDepth = 38;
constexpr size_t kSizFixedLength = 38; // Lsiz without the per-component bytes
constexpr uint8_t kJp2Signature[12] = {0, 0, 0, 12, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};

uint16_t be16(const uint8_t *p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
uint32_t be32(const uint8_t *p) {
  // Widened before shifting: a byte of 0x80 or more shifted by 24 would not fit a signed int.
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}
uint64_t be64(const uint8_t *p) { return uint64_t{be32(p)} << 32 | be32(p + 4); }

uint64_t tilesAlong(uint32_t end, uint32_t tileOrigin, uint32_t tileSize) {
  // Division rounding up, in 64 bits so the sum cannot wrap: end 1000, origin 0 and size 256 give
  // 1255 / 256 = 4 tiles. Needs a nonzero size and an origin not past the end.
  return (uint64_t{end} - tileOrigin + tileSize - 1) / tileSize;
}

constexpr uint64_t kMinTileSamples = 1024;
constexpr uint64_t kFreeTiles = 64;

// The contents of the first top-level 'jp2c' box of a JP2 file, or null.
const uint8_t *findJp2Codestream(const uint8_t *bytes, size_t size, size_t &codestreamSize) {
  // The caller has matched the signature, so size is at least 12. Accepted boxes never pass the
  // end, which keeps size - at from wrapping.
  size_t at = sizeof kJp2Signature;
  while (size - at >= 8) {
    const uint8_t *box = bytes + at;
    uint64_t length = be32(box);
    size_t headerLength = 8;
    // A length of 1 means that the real length follows the type as 64 bits.
    if (length == 1) {
      if (size - at < 16) {
        return nullptr;
      }
      length = be64(box + 8);
      headerLength = 16;
    } else if (length == 0) { // the last box runs to the end of the file
      length = size - at;
    }
    // A length shorter than its own header would wrap the contents size below, or stall the loop
    // at 0.
    if (length < headerLength || length > size - at) {
      return nullptr;
    }
    if (std::memcmp(box + 4, "jp2c", 4) == 0) {
      codestreamSize = static_cast<size_t>(length) - headerLength;
      return box + headerLength;
    }
    at += static_cast<size_t>(length);
  }
  return nullptr;
}

} // namespace

uint64_t tileLimit(uint64_t samples) {
  // 512 x 512 samples allow 262144 / 1024 = 256 tiles; 100 x 100 would give 9, so the floor of 64
  // applies.
  const uint64_t limit = std::max(kFreeTiles, samples / kMinTileSamples);
  return std::min<uint64_t>(limit, kMaxTiles);
}

uint64_t tileCount(uint32_t endX, uint32_t endY, uint32_t tileOriginX, uint32_t tileOriginY,
                   uint32_t tileWidth, uint32_t tileHeight) {
  return tilesAlong(endX, tileOriginX, tileWidth) * tilesAlong(endY, tileOriginY, tileHeight);
}

int readStreamHeader(const uint8_t *bytes, size_t size, StreamHeader &header) {
  header = StreamHeader{};
  if (bytes == nullptr) {
    return VTJ2K_ERROR_STREAM;
  }
  const uint8_t *cs = bytes;
  size_t csSize = size;
  if (size >= sizeof kJp2Signature &&
      std::memcmp(bytes, kJp2Signature, sizeof kJp2Signature) == 0) {
    header.jp2 = true;
    cs = findJp2Codestream(bytes, size, csSize);
    if (cs == nullptr) {
      return VTJ2K_ERROR_STREAM;
    }
  }
  // SOC, SIZ marker, Lsiz.
  if (csSize < 6 || be16(cs) != 0xFF4F || be16(cs + 2) != 0xFF51) {
    return VTJ2K_ERROR_STREAM;
  }
  const size_t lsiz = be16(cs + 4);
  // Lsiz counts itself but not the marker, hence the 4 bytes taken off. One component needs at
  // least 41.
  if (lsiz < kSizFixedLength + 3 || csSize - 4 < lsiz) {
    return VTJ2K_ERROR_STREAM;
  }
  const uint8_t *siz = cs + 4; // Lsiz, Rsiz, then the grid and tile sizes
  const uint32_t xsiz = be32(siz + 4), ysiz = be32(siz + 8);
  const uint32_t xosiz = be32(siz + 12), yosiz = be32(siz + 16);
  const uint32_t xtsiz = be32(siz + 20), ytsiz = be32(siz + 24);
  const uint32_t xtosiz = be32(siz + 28), ytosiz = be32(siz + 32);
  const uint32_t csiz = be16(siz + 36);
  // The exact match, 47 for three components, keeps the component loop inside the segment.
  if (csiz == 0 || csiz > kMaxComponents || lsiz != kSizFixedLength + 3 * size_t{csiz}) {
    return VTJ2K_ERROR_STREAM;
  }
  // The image area must not be empty and the first tile must reach into it. This also meets the
  // preconditions of tilesAlong.
  if (xsiz <= xosiz || ysiz <= yosiz || xtsiz == 0 || ytsiz == 0 || xtosiz > xosiz ||
      ytosiz > yosiz || uint64_t{xtosiz} + xtsiz <= xosiz || uint64_t{ytosiz} + ytsiz <= yosiz) {
    return VTJ2K_ERROR_STREAM;
  }
  const uint64_t tiles = tileCount(xsiz, ysiz, xtosiz, ytosiz, xtsiz, ytsiz);
  if (tiles > tileLimit(uint64_t{xsiz - xosiz} * (ysiz - yosiz))) {
    return VTJ2K_ERROR_STREAM;
  }
  header.width = xsiz - xosiz;
  header.height = ysiz - yosiz;
  header.components = csiz;
  header.offsetOrigin = xosiz != 0 || yosiz != 0;
  // Lossless, as tileLimit never exceeds 65535.
  header.tiles = static_cast<uint32_t>(tiles);
  for (uint32_t c = 0; c < csiz; ++c) {
    const uint8_t *component = siz + kSizFixedLength + 3 * size_t{c};
    // The low seven bits hold the depth less one and the top bit the sign: 0x87 is 8 bits, signed.
    const uint32_t depth = (component[0] & 0x7Fu) + 1;
    if (depth > kMaxDepth || component[1] == 0 || component[2] == 0) {
      return VTJ2K_ERROR_STREAM;
    }
    header.bitsPerPixel += depth;
    header.maxDepth = depth > header.maxDepth ? depth : header.maxDepth;
    header.anySigned = header.anySigned || (component[0] & 0x80u) != 0;
    header.subsampled = header.subsampled || component[1] != 1 || component[2] != 1;
  }
  return VTJ2K_OK;
}

} // namespace vtj2k
