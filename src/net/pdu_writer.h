// Writes the big-endian fields and length-prefixed items of upper layer PDUs, or only counts
// them: a writer without a buffer measures, so one routine serves both passes of an encoding.
#ifndef VTDIC_NET_PDU_WRITER_H
#define VTDIC_NET_PDU_WRITER_H

#include <cstddef>
#include <cstdint>

namespace vtdic::net {

// Items and sub-items carry a 16-bit length.
constexpr size_t kMaxItemLength = 0xFFFF;

class PduWriter {
public:
  // out: room for everything that will be written, or null to measure.
  explicit PduWriter(uint8_t *out) : m_out(out) {}

  void Byte(uint8_t value);
  void U16(uint16_t value);
  void U32(uint32_t value);
  void Bytes(const void *bytes, size_t count);
  void Zeros(size_t count);
  // Space-padded text in a field of width bytes (longer texts are cut).
  void PaddedText(const char *text, size_t width);

  // An item header (type, 0, length to come); CloseItem fills in the length, or marks the
  // writer failed when it would pass 65,535.
  size_t OpenItem(uint8_t type);
  void CloseItem(size_t start);

  size_t Position() const { return m_position; }
  bool Failed() const { return m_failed; }

private:
  uint8_t *m_out;
  size_t m_position = 0;
  bool m_failed = false;
};

} // namespace vtdic::net

#endif
