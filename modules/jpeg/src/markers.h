// JPEG markers and marker segments (T.81 Annex B): the frame and scan headers, the table
// segments, reading them from a stream with every length checked against the buffer, and
// writing them for the coders.
#ifndef VTJPEG_MARKERS_H
#define VTJPEG_MARKERS_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "huffman.h"

namespace vtjpeg {

enum Marker : uint8_t {
  kSof0 = 0xC0, // baseline DCT
  kSof1 = 0xC1, // extended sequential DCT, Huffman
  kSof2 = 0xC2, // progressive DCT, Huffman
  kSof3 = 0xC3, // lossless, Huffman
  kDht = 0xC4,
  kJpg = 0xC8,
  kDac = 0xCC,
  kSof9 = 0xC9,  // extended sequential DCT, arithmetic
  kSof10 = 0xCA, // progressive DCT, arithmetic
  kRst0 = 0xD0,
  kRst7 = 0xD7,
  kSoi = 0xD8,
  kEoi = 0xD9,
  kSos = 0xDA,
  kDqt = 0xDB,
  kDnl = 0xDC,
  kDri = 0xDD,
  kApp0 = 0xE0,
  kApp14 = 0xEE,
  kTem = 0x01,
};

// Every start-of-frame marker: C0 to CF except DHT (C4), JPG (C8) and DAC (CC).
bool isStartOfFrame(int marker);

constexpr int kMaxComponents = 4;

struct FrameComponent {
  uint8_t id = 0;
  uint8_t h = 1; // sampling factors, 1 to 4
  uint8_t v = 1;
  uint8_t quantTable = 0;
};

struct FrameHeader {
  uint8_t marker = 0;
  int precision = 0;
  int height = 0;
  int width = 0;
  int componentCount = 0;
  FrameComponent components[kMaxComponents];
  int maxH = 1;
  int maxV = 1;
};

struct ScanComponent {
  int frameIndex = 0; // position of the component in the frame header
  int dcTable = 0;    // also the table of lossless differences
  int acTable = 0;
};

struct ScanHeader {
  int componentCount = 0;
  ScanComponent components[kMaxComponents];
  int ss = 0; // spectral start, or the predictor of a lossless scan
  int se = 0;
  int ah = 0;
  int al = 0; // successive approximation low bit, or the point transform of a lossless scan
};

// Tables in force at a point of the stream; a DHT, DQT or DRI segment replaces them.
struct CodingTables {
  HuffmanDecoder dc[4];
  HuffmanDecoder ac[4];
  bool dcDefined[4] = {};
  bool acDefined[4] = {};
  uint16_t quant[4][64] = {}; // natural (row by row) order
  bool quantDefined[4] = {};
  int restartInterval = 0;
};

// Walks the marker segments of a stream. Results are VTJPEG_* codes.
class SegmentReader {
public:
  SegmentReader(const uint8_t *data, size_t size) : data_(data), size_(size) {}

  // Reads the marker at the current position (after optional 0xFF fill bytes) and, for markers
  // that have one, the whole segment; payload() and payloadSize() then give its contents and the
  // position is after it (where a scan's coded data begins).
  int32_t next(int &marker);
  // The stream must begin with SOI.
  int32_t start();

  const uint8_t *payload() const { return data_ + payloadStart_; }
  size_t payloadSize() const { return payloadSize_; }

  size_t position() const { return position_; }
  void seek(size_t position) { position_ = position; }
  const uint8_t *data() const { return data_; }
  size_t size() const { return size_; }

private:
  const uint8_t *data_;
  size_t size_;
  size_t position_ = 0;
  size_t payloadStart_ = 0;
  size_t payloadSize_ = 0;
};

int32_t parseFrameHeader(int marker, const uint8_t *payload, size_t size, FrameHeader &frame);
int32_t parseScanHeader(const uint8_t *payload, size_t size, const FrameHeader &frame,
                        ScanHeader &scan);
int32_t parseHuffmanTables(const uint8_t *payload, size_t size, CodingTables &tables);
int32_t parseQuantTables(const uint8_t *payload, size_t size, CodingTables &tables);
int32_t parseRestartInterval(const uint8_t *payload, size_t size, CodingTables &tables);

// Reads segments up to and including the frame header; the stream must have one before its
// first scan.
int32_t readFrameHeader(const uint8_t *data, size_t size, FrameHeader &frame);

// Zig-zag order (T.81 Figure A.6): the natural position of the k-th coefficient of a block.
extern const uint8_t kZigzagToNatural[64];

// Segment writers for the coders.
class SegmentWriter {
public:
  explicit SegmentWriter(std::vector<uint8_t> &out) : out_(out) {}
  void marker(uint8_t code);
  void frameHeader(const FrameHeader &frame);
  void scanHeader(const ScanHeader &scan, const FrameHeader &frame);
  void huffmanTable(int tableClass, int id, const HuffmanTable &table);
  // A table of 16-bit values when any exceeds 255; given in natural order.
  void quantTable(int id, const uint16_t natural[64]);
  // The APP14 segment whose colour transform 0 tells decoders that three components are coded
  // as given, not as YCbCr, which they would assume otherwise.
  void noColourTransform();

private:
  void u8(unsigned value) { out_.push_back(static_cast<uint8_t>(value)); }
  void u16(unsigned value) {
    u8(value >> 8);
    u8(value & 0xFF);
  }
  std::vector<uint8_t> &out_;
};

} // namespace vtjpeg
#endif
