/*
 * Turns a bitmap, row by row, into the native bytes of an image frame. Each row is read into a
 * scratch buffer, offered to the caller's callback, and then converted by a branch chosen from the
 * image description and the bitmap depth. The gray branches share one GrayStore, built before the
 * loop from the bitmap's valid bits and the description, which decides whether words can be copied
 * nearly whole or must be unpacked, clamped and placed again. A failed read or a refusing callback
 * ends the conversion at that row, leaving the earlier rows in the output.
 */
#include "imaging/insert/stored_frame.h"

#include <algorithm>

#include <vtr/rows.h>

namespace vtdic::imaging {
namespace {

// Where a bitmap's gray values sit in its words, and whether they are offset-binary.
struct ValueBits {
  uint32_t low = 0;
  uint32_t count = 8;
  bool offsetBinary = false;
};

// The result stays within a 16-bit word with a count of 1 to 16, whatever lowBit and highBit hold.
// A high bit below the low one is taken as unset and becomes the top bit: 16 bits per pixel with
// lowBit 4 and highBit 0 gives low 4, count 12.
ValueBits BitmapBits(const struct_VANTRO_Bitmap &bitmap) {
  ValueBits bits;
  bits.offsetBinary = (bitmap.flags & VTR_BITMAP_SIGNED) != 0;
  if (bitmap.bitsPerPixel == 8)
    return bits;
  const int32_t top = bitmap.bitsPerPixel == 12 ? 11 : 15;
  const int32_t low = std::clamp(bitmap.lowBit, 0, top);
  const int32_t high = bitmap.highBit < low ? top : std::min(bitmap.highBit, 15);
  bits.low = static_cast<uint32_t>(low);
  bits.count = static_cast<uint32_t>(high - low + 1);
  return bits;
}

// Encodes gray values as the description stores them.
class GrayStore {
public:
  GrayStore(const _IMAGEINFO &info, const ValueBits &from)
      : m_from(from), m_low(static_cast<uint32_t>(info.highBit - info.bitsStored + 1)),
        m_stored(static_cast<uint32_t>(info.bitsStored)),
        m_allocated(static_cast<uint32_t>(info.bitsAllocated)),
        m_signed(info.pixelRepresentation == 1) {
    // The same bits and sign: the word is kept whole, bits outside the value included, and
    // only the sign bit of offset-binary values is turned back.
    m_sameLayout = from.low == m_low && from.count == m_stored && from.offsetBinary == m_signed &&
                   m_allocated == 16;
  }

  // Words that are kept whole, and the bit they change.
  bool SameLayout() const { return m_sameLayout; }
  // Offset-binary and two's complement differ only in the top bit of the value, so one XOR
  // converts between them: for 12 bits stored from bit 0 the mask is 0x800, and 0x000 (the lowest
  // value) becomes 0x800, which is -2048.
  uint32_t SignFlip() const { return m_signed ? 1u << (m_low + m_stored - 1) : 0u; }

  // Takes a bitmap word to a stored one through a plain signed number. An 8-bit offset-binary 0x00
  // becomes -128, fits a signed 12-bit range, and is stored in 16 allocated bits as 0xFF80.
  uint32_t Word(uint32_t word) const {
    if (m_sameLayout)
      return word ^ SignFlip();
    const uint32_t mask = (1u << m_from.count) - 1;
    int64_t value = (word >> m_from.low) & mask;
    if (m_from.offsetBinary)
      value -= int64_t{1} << (m_from.count - 1);
    const int64_t lowest = m_signed ? -(int64_t{1} << (m_stored - 1)) : 0;
    const int64_t highest = m_signed ? (int64_t{1} << (m_stored - 1)) - 1
                                     : (int64_t{1} << m_stored) - 1;
    value = std::clamp(value, lowest, highest);
    // Two's complement: the bits above the high bit carry the sign.
    const uint64_t placed = static_cast<uint64_t>(value) << m_low;
    const uint64_t width = m_allocated >= 32 ? 0xFFFFFFFFull : (uint64_t{1} << m_allocated) - 1;
    return static_cast<uint32_t>(placed & width);
  }

private:
  ValueBits m_from;
  uint32_t m_low;
  uint32_t m_stored;
  uint32_t m_allocated;
  bool m_signed;
  bool m_sameLayout = false;
};

// The index counts samples, not bytes; the lowest byte goes first.
void PutSample(std::vector<uint8_t> &native, uint64_t index, uint32_t bytes, uint32_t value) {
  for (uint32_t b = 0; b < bytes; ++b)
    native[index * bytes + b] = static_cast<uint8_t>(value >> (8 * b));
}

// A 1-bit bitmap whose first palette entry is white and second black shows set bits as black.
bool InvertedBits(const struct_VANTRO_Bitmap &bitmap) {
  if (bitmap.colorsUsed < 2 || !bitmap.palette)
    return false;
  // Palette entries are four bytes apart; the fourth byte of each is not compared.
  const uint8_t *p = bitmap.palette;
  return p[0] == 0xFF && p[1] == 0xFF && p[2] == 0xFF && p[4] == 0 && p[5] == 0 && p[6] == 0;
}

// Keeps a refusal from reading as success once narrowed to 16 bits: 65536 would become 0, so it
// gives VTDIC_ERR_FRAME, as do 0 and negative answers.
uint16_t HookResult(int answer) {
  return answer > 0 && answer <= 0xFFFF ? static_cast<uint16_t>(answer) : uint16_t{VTDIC_ERR_FRAME};
}

} // namespace

uint16_t StoredFrameFromBitmap(const _IMAGEINFO &info, struct_VANTRO_Bitmap &bitmap,
                               const RowHook &hook, std::vector<uint8_t> &native) {
  // The zero fill matters for 1-bit frames, whose branch only ever sets bits.
  native.assign(FrameSizeOf(info), 0);
  const auto columns = static_cast<uint32_t>(info.columns);
  const auto rows = static_cast<uint32_t>(info.rows);
  const uint32_t bytes = info.bitsAllocated <= 8 ? 1 : info.bitsAllocated <= 16 ? 2 : 4;
  const bool invert = info.bitsAllocated == 1 && InvertedBits(bitmap);
  const GrayStore gray(info, BitmapBits(bitmap));
  const bool palette = info.photometricCode == VTDIC_PHOTOMETRIC_PALETTE_COLOR;
  const bool bgr = bitmap.colorOrder == VTR_ORDER_BGR;
  // Colour bytes are scaled up to the stored depth: with 12 bits stored the shift is 4 and 0xFF
  // becomes 0xFF0.
  const uint32_t colourShift = info.bitsStored > 8 ? static_cast<uint32_t>(info.bitsStored - 8) : 0;
  const uint32_t colourLow = static_cast<uint32_t>(info.highBit - info.bitsStored + 1);
  std::vector<uint8_t> row(bitmap.bytesPerLine);
  for (uint32_t r = 0; r < rows; ++r) {
    if (VtrGetRow(&bitmap, row.data(), static_cast<int32_t>(r), bitmap.bytesPerLine) !=
        static_cast<int>(bitmap.bytesPerLine))
      return VTDIC_ERR_FRAME;
    // The callback runs before the conversion, so whatever it leaves in the row buffer is what
    // gets stored.
    if (hook.callback) {
      const int answer = hook.callback(&bitmap, row.data(), static_cast<int32_t>(r), 0, hook.user);
      if (answer != 1)
        return HookResult(answer);
    }
    const uint64_t first = uint64_t{r} * columns;
    if (info.bitsAllocated == 1) { // a continuous stream, least significant bit first
      // Bitmap rows hold their leftmost pixel in the top bit, and output rows are not padded to
      // bytes: with 10 columns, pixel 0 of row 1 is bit 10, which is bit 2 of byte 1.
      for (uint32_t x = 0; x < columns; ++x)
        if (((row[x / 8] >> (7 - x % 8)) & 1) != invert)
          native[(first + x) / 8] |= static_cast<uint8_t>(1u << ((first + x) % 8));
    } else if (palette) {
      for (uint32_t x = 0; x < columns; ++x) {
        // The bitmap holds indexes counted from 0, so the first mapped value is added back: index
        // 5 with a leastFirstValue of 100 is stored as 105.
        const uint32_t index = bitmap.bitsPerPixel == 8 ? row[x] : 0;
        PutSample(native, first + x, bytes,
                  static_cast<uint32_t>(int32_t(index) + info.leastFirstValue) << colourLow);
      }
    } else if (info.samplesPerPixel == 3) {
      for (uint32_t x = 0; x < columns; ++x) {
        const uint8_t *p = &row[3 * x];
        const uint32_t rgb[3] = {bgr ? p[2] : p[0], p[1], bgr ? p[0] : p[2]};
        for (uint32_t s = 0; s < 3; ++s)
          PutSample(native, (first + x) * 3 + s, bytes, (rgb[s] << colourShift) << colourLow);
      }
    } else if (bitmap.bitsPerPixel == 8) {
      // This branch must come before the SameLayout one: 8 bits stored in 16 allocated can match
      // the layout too, but these rows have one byte per pixel, not two.
      for (uint32_t x = 0; x < columns; ++x)
        PutSample(native, first + x, bytes, gray.Word(row[x]));
    } else if (gray.SameLayout()) { // the common case: one pass over the row's words
      // SameLayout holds only for 16 bits allocated, which is why this loop can write two bytes
      // per pixel directly.
      const auto flip = static_cast<uint16_t>(gray.SignFlip());
      uint8_t *out = native.data() + first * 2;
      for (uint32_t x = 0; x < columns; ++x) {
        const auto word = static_cast<uint16_t>((row[2 * x] | row[2 * x + 1] << 8) ^ flip);
        out[2 * x] = static_cast<uint8_t>(word);
        out[2 * x + 1] = static_cast<uint8_t>(word >> 8);
      }
    } else {
      for (uint32_t x = 0; x < columns; ++x)
        PutSample(native, first + x, bytes,
                  gray.Word(uint32_t{row[2 * x]} | uint32_t{row[2 * x + 1]} << 8));
    }
  }
  return VTDIC_OK;
}

} // namespace vtdic::imaging
