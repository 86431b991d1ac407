#include "net/outgoing_message.h"

#include <vtdic/dataset.h>
#include <vtdic/results.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "dataset/io/writer.h"
#include "dataset/storage/byte_order.h"
#include "net/pdu_codes.h"
#include "platform/posix_file.h"

namespace vtdic::net {
namespace {

// Encoded messages up to this size stay in memory; larger ones go to a temporary file, so that
// the memory a connection holds does not grow with the message.
constexpr uint64_t kMessageInMemory = 1u << 20;

} // namespace

int OutgoingMessage::Encode(VDicomDS &set, uint16_t flags, bool command, uint8_t identifier,
                            size_t fragmentLimit, const char *temporaryPath,
                            std::unique_ptr<OutgoingMessage> *out) {
  std::unique_ptr<OutgoingMessage> message(new (std::nothrow) OutgoingMessage);
  if (!message)
    return VTDIC_ERR_MEMORY;
  uint64_t size = 0;
  if (!command) {
    uint16_t completed;
    if (const uint16_t result = VDicomDSWriter::CompleteFlags(set, flags, &completed);
        result != VTDIC_OK)
      return result;
    if (const uint16_t result = VDicomDSWriter::EncodedSize(set, completed, &size);
        result != VTDIC_OK)
      return result;
  }
  const bool inFile = size > kMessageInMemory;
  if (!message->m_file.Open(inFile ? temporaryPath : nullptr,
                            inFile ? kFileMessage : kFileMemory | kFileRead | kFileWrite))
    return inFile ? VTDIC_ERR_OPEN : VTDIC_ERR_MEMORY;
  if (const uint16_t saved = set.SaveDS(&message->m_file, flags); saved != VTDIC_OK)
    return saved;
  // A deflated stream may end on an odd byte; PDV fragments and DICOM streams are even, so a
  // zero byte pads it (inflating stops before it).
  const uint8_t zero = 0;
  if ((message->m_file.GetSize() & 1) && !message->m_file.Write(&zero, 1))
    return VTDIC_ERR_WRITE;
  message->m_size = message->m_file.GetSize();
  message->m_fragmentLimit = std::max<size_t>(fragmentLimit, 2);
  message->m_identifier = identifier;
  message->m_control = command ? 0x01 : 0x00;
  *out = std::move(message);
  return VTDIC_OK;
}

uint64_t OutgoingMessage::PduBytes() const {
  const uint64_t pdus = m_size ? (m_size + m_fragmentLimit - 1) / m_fragmentLimit : 1;
  return m_size + pdus * kDataPduOverhead;
}

size_t OutgoingMessage::LargestPdu() const {
  return kDataPduOverhead + std::min(m_fragmentLimit, m_size);
}

bool OutgoingMessage::NextPdu(uint8_t *out, size_t *length) {
  const size_t fragment = std::min(m_fragmentLimit, m_size - m_next);
  const bool last = m_next + fragment == m_size;
  out[0] = kPduData;
  out[1] = 0;
  Put32(out + 2, static_cast<uint32_t>(fragment + kDataPduOverhead - kPduHeaderSize), false);
  Put32(out + 6, static_cast<uint32_t>(fragment + 2), false);
  out[10] = m_identifier;
  out[11] = static_cast<uint8_t>(m_control | (last ? 0x02 : 0x00));
  if (fragment) {
    if (const uint8_t *memory = m_file.GetMemory()) {
      std::memcpy(out + kDataPduOverhead, memory + m_next, fragment);
    } else if (platform::ReadAt(static_cast<int>(m_file.GetHandle()), out + kDataPduOverhead,
                                fragment, m_next) != static_cast<int64_t>(fragment)) {
      return false;
    }
  }
  m_next += fragment;
  m_finished = last;
  *length = kDataPduOverhead + fragment;
  return true;
}

} // namespace vtdic::net
