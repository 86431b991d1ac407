/*
 * Appends fields at a position that advances equally with or without a buffer, so a measuring pass
 * gives the size the writing pass fills.
 */
#include "net/pdu_writer.h"

#include <cstring>

#include "dataset/storage/byte_order.h"

namespace vtdic::net {

void PduWriter::Byte(uint8_t value) {
  if (m_out)
    m_out[m_position] = value;
  ++m_position;
}

void PduWriter::U16(uint16_t value) {
  if (m_out)
    Put16(m_out + m_position, value, false);
  m_position += 2;
}

void PduWriter::U32(uint32_t value) {
  if (m_out)
    Put32(m_out + m_position, value, false);
  m_position += 4;
}

void PduWriter::Bytes(const void *bytes, size_t count) {
  if (m_out && count)
    std::memcpy(m_out + m_position, bytes, count);
  m_position += count;
}

void PduWriter::Zeros(size_t count) {
  if (m_out)
    std::memset(m_out + m_position, 0, count);
  m_position += count;
}

void PduWriter::PaddedText(const char *text, size_t width) {
  // A text filling the field needs no terminator; 5 characters in a width of 16 get 11 spaces.
  const size_t length = strnlen(text, width);
  Bytes(text, length);
  if (m_out)
    std::memset(m_out + m_position, ' ', width - length);
  m_position += width - length;
}

size_t PduWriter::OpenItem(uint8_t type) {
  const size_t start = m_position;
  Byte(type);
  Byte(0);
  U16(0);
  return start;
}

void PduWriter::CloseItem(size_t start) {
  // Nested items count too, so they close first; opened at 74 and closed at 90 gives 12, stored at
  // 76.
  const size_t length = m_position - start - 4;
  if (length > kMaxItemLength) {
    // Depends on positions alone, so measuring already detects it.
    m_failed = true;
    return;
  }
  if (m_out)
    Put16(m_out + start + 2, static_cast<uint16_t>(length), false);
}

} // namespace vtdic::net
