/*
 * Turns the marker segments of a JPEG stream into header and table structures, and writes such
 * segments for the coders. The reader steps from marker to marker and exposes one payload at a
 * time, without its length field; the parse functions check that payload against the sizes it
 * declares. A frame header must be parsed before a scan header, because a scan names its
 * components by the ids stored there. The writer appends to the coder's vector in call order and
 * checks no values.
 */
#include "markers.h"

#include <vtmodules/jpeg.h>

#include <algorithm>
#include <iterator>

namespace vtjpeg {

const uint8_t kZigzagToNatural[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

namespace {

// Most significant byte first; the caller must already know that two bytes are there.
unsigned be16(const uint8_t *p) { return static_cast<unsigned>(p[0] << 8 | p[1]); }

// These markers have no length field, so reading one after them would swallow the bytes that
// follow.
bool isStandalone(int marker) {
  return marker == kSoi || marker == kEoi || marker == kTem ||
         (marker >= kRst0 && marker <= kRst7);
}

// Looks at the two low bits only, so it is meaningful just for frame markers: DQT (0xDB) would
// pass too.
bool isLossless(int marker) { return (marker & 0x03) == 0x03; } // SOF3, 7, 11, 15

} // namespace

bool isStartOfFrame(int marker) {
  return marker >= kSof0 && marker <= 0xCF && marker != kDht && marker != kJpg &&
         marker != kDac;
}

int32_t SegmentReader::start() {
  if (size_ < 2 || data_[0] != 0xFF || data_[1] != kSoi) {
    return VTJPEG_FAILED_CORRUPT;
  }
  position_ = 2;
  return VTJPEG_SUCCESS;
}

int32_t SegmentReader::next(int &marker) {
  if (position_ >= size_ || data_[position_] != 0xFF) {
    return VTJPEG_FAILED_CORRUPT; // bytes between segments, or the end without EOI
  }
  while (position_ < size_ && data_[position_] == 0xFF) {
    ++position_;
  }
  // A zero after 0xFF is how coded data stuffs a plain 0xFF byte, so it cannot be a marker here.
  if (position_ >= size_ || data_[position_] == 0x00) {
    return VTJPEG_FAILED_CORRUPT;
  }
  marker = data_[position_++];
  payloadStart_ = position_;
  payloadSize_ = 0;
  if (isStandalone(marker)) {
    return VTJPEG_SUCCESS;
  }
  // position_ is at most size_ at this point, so the unsigned subtraction cannot wrap.
  if (size_ - position_ < 2) {
    return VTJPEG_FAILED_CORRUPT;
  }
  // The length counts its own two bytes, so 2 means an empty payload and a DRI segment of length 4
  // has a payload of 2.
  size_t length = be16(data_ + position_);
  if (length < 2 || length > size_ - position_) {
    return VTJPEG_FAILED_CORRUPT;
  }
  payloadStart_ = position_ + 2;
  payloadSize_ = length - 2;
  position_ += length;
  return VTJPEG_SUCCESS;
}

// The result is usable only on success: a failure part way leaves frame reset and partly filled.
int32_t parseFrameHeader(int marker, const uint8_t *p, size_t size, FrameHeader &frame) {
  if (size < 6) {
    return VTJPEG_FAILED_CORRUPT;
  }
  frame = FrameHeader{};
  frame.marker = static_cast<uint8_t>(marker);
  frame.precision = p[0];
  frame.height = static_cast<int>(be16(p + 1));
  frame.width = static_cast<int>(be16(p + 3));
  int count = p[5];
  // Three bytes per component, so three components need exactly 15. The exact match keeps the
  // component reads below inside the payload.
  if (count == 0 || size != 6 + 3 * static_cast<size_t>(count) || frame.width == 0) {
    return VTJPEG_FAILED_CORRUPT;
  }
  bool precisionValid = isLossless(marker) ? frame.precision >= 2 && frame.precision <= 16
                                           : frame.precision == 8 || frame.precision == 12;
  if (!precisionValid) {
    return VTJPEG_FAILED_CORRUPT;
  }
  // Must come before the loop, which writes into an array of kMaxComponents entries.
  if (count > kMaxComponents || frame.height == 0) {
    return VTJPEG_FAILED_UNSUPPORTED; // more components than any layout, or height in a DNL
  }
  frame.componentCount = count;
  for (int i = 0; i < count; ++i) {
    const uint8_t *c = p + 6 + 3 * i;
    FrameComponent &component = frame.components[i];
    component.id = c[0];
    component.h = c[1] >> 4;
    component.v = c[1] & 0x0F;
    component.quantTable = c[2];
    if (component.h < 1 || component.h > 4 || component.v < 1 || component.v > 4 ||
        component.quantTable > 3) {
      return VTJPEG_FAILED_CORRUPT;
    }
    // Scans look components up by id, so a repeated id would make the second one unreachable.
    for (int j = 0; j < i; ++j) {
      if (frame.components[j].id == component.id) {
        return VTJPEG_FAILED_CORRUPT;
      }
    }
    frame.maxH = std::max<int>(frame.maxH, component.h);
    frame.maxV = std::max<int>(frame.maxV, component.v);
  }
  return VTJPEG_SUCCESS;
}

int32_t parseScanHeader(const uint8_t *p, size_t size, const FrameHeader &frame,
                        ScanHeader &scan) {
  if (size < 1) {
    return VTJPEG_FAILED_CORRUPT;
  }
  scan = ScanHeader{};
  int count = p[0];
  // One count byte, two bytes per component and three closing bytes: 10 for three components. A
  // parsed frame has at most kMaxComponents, so count also fits scan.components.
  if (count < 1 || count > frame.componentCount || size != 4 + 2 * static_cast<size_t>(count)) {
    return VTJPEG_FAILED_CORRUPT;
  }
  scan.componentCount = count;
  int unitsPerMcu = 0;
  for (int i = 0; i < count; ++i) {
    const uint8_t *c = p + 1 + 2 * i;
    int index = 0;
    while (index < frame.componentCount && frame.components[index].id != c[0]) {
      ++index;
    }
    if (index == frame.componentCount) {
      return VTJPEG_FAILED_CORRUPT;
    }
    for (int j = 0; j < i; ++j) {
      if (scan.components[j].frameIndex == index) {
        return VTJPEG_FAILED_CORRUPT;
      }
    }
    scan.components[i] = {index, c[1] >> 4, c[1] & 0x0F};
    if (scan.components[i].dcTable > 3 || scan.components[i].acTable > 3) {
      return VTJPEG_FAILED_CORRUPT;
    }
    unitsPerMcu += frame.components[index].h * frame.components[index].v;
  }
  // Factors 2x2, 1x1 and 1x1 give 4 + 1 + 1 = 6 units. A lone 4x4 component passes with 16, since
  // a scan of one component is not interleaved.
  if (count > 1 && unitsPerMcu > 10) {
    return VTJPEG_FAILED_CORRUPT; // B.2.3: at most ten units in an interleaved MCU
  }
  const uint8_t *tail = p + 1 + 2 * count;
  // Stored without a range check, because the valid values depend on the coding process; the
  // decoder of the scan has to test them, as decodeLosslessScan does.
  scan.ss = tail[0];
  scan.se = tail[1];
  scan.ah = tail[2] >> 4;
  scan.al = tail[2] & 0x0F;
  return VTJPEG_SUCCESS;
}

// One payload may hold several tables back to back, each a class and id byte, 16 counts and then
// the symbols.
int32_t parseHuffmanTables(const uint8_t *p, size_t size, CodingTables &tables) {
  size_t at = 0;
  while (at < size) {
    if (size - at < 17) {
      return VTJPEG_FAILED_CORRUPT;
    }
    int tableClass = p[at] >> 4;
    int id = p[at] & 0x0F;
    if (tableClass > 1 || id > 3) {
      return VTJPEG_FAILED_CORRUPT;
    }
    HuffmanTable table;
    for (int i = 0; i < 16; ++i) {
      table.counts[i] = p[at + 1 + i];
      table.total += table.counts[i];
    }
    at += 17;
    // Sixteen counts can add up to 4080, so the total is tested before the copy into the 256
    // symbols of the table.
    if (table.total > 256 || size - at < static_cast<size_t>(table.total)) {
      return VTJPEG_FAILED_CORRUPT;
    }
    std::copy(p + at, p + at + table.total, table.symbols);
    at += table.total;
    HuffmanDecoder &decoder = tableClass == 0 ? tables.dc[id] : tables.ac[id];
    if (!decoder.build(table)) {
      return VTJPEG_FAILED_CORRUPT;
    }
    (tableClass == 0 ? tables.dcDefined : tables.acDefined)[id] = true;
  }
  return VTJPEG_SUCCESS;
}

int32_t parseQuantTables(const uint8_t *p, size_t size, CodingTables &tables) {
  size_t at = 0;
  while (at < size) {
    int wide = p[at] >> 4;
    int id = p[at] & 0x0F;
    size_t length = wide ? 128 : 64;
    // The loop condition keeps at below size, so size - at - 1 cannot wrap.
    if (wide > 1 || id > 3 || size - at - 1 < length) {
      return VTJPEG_FAILED_CORRUPT;
    }
    ++at;
    // Values arrive in zig-zag order: k = 2 maps to 8, so the third value lands in row 1, column
    // 0.
    for (int k = 0; k < 64; ++k) {
      tables.quant[id][kZigzagToNatural[k]] =
          static_cast<uint16_t>(wide ? be16(p + at + 2 * k) : p[at + k]);
    }
    at += length;
    tables.quantDefined[id] = true;
  }
  return VTJPEG_SUCCESS;
}

int32_t parseRestartInterval(const uint8_t *p, size_t size, CodingTables &tables) {
  if (size != 2) {
    return VTJPEG_FAILED_CORRUPT;
  }
  tables.restartInterval = static_cast<int>(be16(p));
  return VTJPEG_SUCCESS;
}

// Segments ahead of the frame header are stepped over without parsing their contents.
int32_t readFrameHeader(const uint8_t *data, size_t size, FrameHeader &frame) {
  SegmentReader reader(data, size);
  int32_t result = reader.start();
  while (result == VTJPEG_SUCCESS) {
    int marker = 0;
    result = reader.next(marker);
    if (result != VTJPEG_SUCCESS) {
      break;
    }
    if (isStartOfFrame(marker)) {
      return parseFrameHeader(marker, reader.payload(), reader.payloadSize(), frame);
    }
    if (marker == kSos || marker == kEoi || marker == kSoi) {
      return VTJPEG_FAILED_CORRUPT;
    }
  }
  return result;
}

void SegmentWriter::marker(uint8_t code) {
  u8(0xFF);
  u8(code);
}

void SegmentWriter::frameHeader(const FrameHeader &frame) {
  marker(frame.marker);
  // The length covers itself but not the marker: 2 + 6 fixed bytes + 3 per component, 17 for
  // three.
  u16(8 + 3 * frame.componentCount);
  u8(frame.precision);
  u16(frame.height);
  u16(frame.width);
  u8(frame.componentCount);
  for (int i = 0; i < frame.componentCount; ++i) {
    const FrameComponent &c = frame.components[i];
    u8(c.id);
    u8(c.h << 4 | c.v);
    u8(c.quantTable);
  }
}

void SegmentWriter::scanHeader(const ScanHeader &scan, const FrameHeader &frame) {
  marker(kSos);
  u16(6 + 2 * scan.componentCount);
  u8(scan.componentCount);
  for (int i = 0; i < scan.componentCount; ++i) {
    const ScanComponent &c = scan.components[i];
    u8(frame.components[c.frameIndex].id);
    u8(c.dcTable << 4 | c.acTable);
  }
  u8(scan.ss);
  u8(scan.se);
  u8(scan.ah << 4 | scan.al);
}

void SegmentWriter::huffmanTable(int tableClass, int id, const HuffmanTable &table) {
  marker(kDht);
  // Length field, class and id byte, 16 counts, symbols: 12 symbols give 31.
  u16(2 + 1 + 16 + table.total);
  u8(tableClass << 4 | id);
  for (uint8_t count : table.counts) {
    u8(count);
  }
  out_.insert(out_.end(), table.symbols, table.symbols + table.total);
}

void SegmentWriter::quantTable(int id, const uint16_t natural[64]) {
  // The width decides both the length and the precision bits, so all entries are examined before
  // anything is written: a single 256 makes the length 131 instead of 67.
  bool wide = false;
  for (int k = 0; k < 64; ++k) {
    wide = wide || natural[k] > 255;
  }
  marker(kDqt);
  u16(2 + 1 + (wide ? 128 : 64));
  u8((wide ? 0x10 : 0x00) | id);
  for (int k = 0; k < 64; ++k) {
    uint16_t value = natural[kZigzagToNatural[k]];
    wide ? u16(value) : u8(value);
  }
}

void SegmentWriter::noColourTransform() {
  static const uint8_t kAdobe[] = {'A', 'd', 'o', 'b', 'e', 0, 100, 0, 0, 0, 0, 0};
  marker(kApp14);
  u16(2 + sizeof kAdobe);
  out_.insert(out_.end(), std::begin(kAdobe), std::end(kAdobe));
}

} // namespace vtjpeg
