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

// Encoded messages up to this size stay in memory; larger ones become a piece list or go to a
// temporary file, so that the memory a connection holds does not grow with the message.
constexpr uint64_t kMessageInMemory = 1u << 20;
// PDUs staged in one go at most (one read of a temporary file fills them all).
constexpr size_t kMostPieces = 64;

} // namespace

int OutgoingMessage::Encode(VDicomDS &set, uint16_t flags, bool command, uint8_t identifier,
                            size_t fragmentLimit, const char *temporaryPath,
                            std::unique_ptr<OutgoingMessage> *out) {
  std::unique_ptr<OutgoingMessage> message(new (std::nothrow) OutgoingMessage);
  if (!message)
    return VTDIC_ERR_MEMORY;
  uint64_t size = 0;
  uint16_t completed = flags;
  if (!command) {
    if (const uint16_t result = VDicomDSWriter::CompleteFlags(set, flags, &completed);
        result != VTDIC_OK)
      return result;
    if (const uint16_t result = VDicomDSWriter::EncodedSize(set, completed, &size);
        result != VTDIC_OK)
      return result;
  }
  int result;
  if (size > kMessageInMemory) {
    result = message->EncodeLarge(set, completed, temporaryPath);
  } else {
    result = message->m_file.Open(nullptr, kFileMemory | kFileRead | kFileWrite)
                 ? set.SaveDS(&message->m_file, flags)
                 : int{VTDIC_ERR_MEMORY};
  }
  if (result)
    return result;
  // A deflated stream may end on an odd byte; PDV fragments and DICOM streams are even, so a
  // zero byte pads it (inflating stops before it).
  const uint8_t zero = 0;
  if (message->m_pieces) {
    if ((message->m_pieces->Size() & 1) && !message->m_pieces->AddBytes(&zero, 1))
      return VTDIC_ERR_MEMORY;
    message->m_size = message->m_pieces->Size();
  } else {
    if ((message->m_file.GetSize() & 1) && !message->m_file.Write(&zero, 1))
      return VTDIC_ERR_WRITE;
    message->m_size = message->m_file.GetSize();
  }
  message->m_fragmentLimit = std::max<size_t>(fragmentLimit, 2);
  message->m_identifier = identifier;
  message->m_control = command ? 0x01 : 0x00;
  *out = std::move(message);
  return VTDIC_OK;
}

// Large values are referred to in the file the data set reads them from; what cannot be, and
// every deflated stream, goes through a temporary file.
int OutgoingMessage::EncodeLarge(VDicomDS &set, uint16_t flags, const char *temporaryPath) {
  if (!(flags & VTDIC_DS_DEFLATED)) {
    // Values that must be copied would make the list hold the message: it gives up early.
    std::unique_ptr<PieceList> pieces(new (std::nothrow) PieceList(kMessageInMemory));
    if (pieces && VDicomDSWriter::SaveToPieces(set, flags, pieces.get()) == VTDIC_OK) {
      m_pieces = std::move(pieces);
      return VTDIC_OK;
    }
  }
  if (!m_file.Open(temporaryPath, kFileMessage))
    return VTDIC_ERR_OPEN;
  return set.SaveDS(&m_file, flags);
}

// The message file is not owned by its object (a save closes what it owns), so it is closed
// here, and a temporary one disappears.
OutgoingMessage::~OutgoingMessage() { m_file.Close(1); }

uint64_t OutgoingMessage::PduBytes() const {
  const uint64_t pdus = m_size ? (m_size + m_fragmentLimit - 1) / m_fragmentLimit : 1;
  return m_size + pdus * kDataPduOverhead;
}

size_t OutgoingMessage::LargestPdu() const {
  return kDataPduOverhead + std::min(m_fragmentLimit, m_size);
}

// The headers go in first; the fragments of a message kept in a file then come in one read.
bool OutgoingMessage::NextPdus(uint8_t *out, size_t room, size_t *length) {
  platform::ReadPiece pieces[kMostPieces];
  size_t count = 0;
  const size_t start = m_next;
  size_t used = 0;
  while (!m_finished && count < kMostPieces &&
         used + kDataPduOverhead + std::min(m_fragmentLimit, m_size - m_next) <= room) {
    const size_t fragment = std::min(m_fragmentLimit, m_size - m_next);
    const bool last = m_next + fragment == m_size;
    uint8_t *pdu = out + used;
    pdu[0] = kPduData;
    pdu[1] = 0;
    Put32(pdu + 2, static_cast<uint32_t>(fragment + kDataPduOverhead - kPduHeaderSize), false);
    Put32(pdu + 6, static_cast<uint32_t>(fragment + 2), false);
    pdu[10] = m_identifier;
    pdu[11] = static_cast<uint8_t>(m_control | (last ? 0x02 : 0x00));
    if (fragment) // an empty data set is one empty fragment, with nothing to read for it
      pieces[count++] = {pdu + kDataPduOverhead, fragment};
    used += kDataPduOverhead + fragment;
    m_next += fragment;
    m_finished = last;
  }
  if (!Fill(pieces, count, start))
    return false;
  *length = used;
  return true;
}

bool OutgoingMessage::Fill(const platform::ReadPiece *pieces, size_t count, size_t start) {
  // A data set without elements goes as one empty fragment: there is nothing to read, and
  // its empty memory file has no block.
  if (!m_size)
    return true;
  const uint8_t *memory = m_file.GetMemory();
  if (!memory && !m_pieces) {
    platform::ReadPiece moving[kMostPieces];
    std::copy(pieces, pieces + count, moving);
    return platform::ReadPiecesAt(static_cast<int>(m_file.GetHandle()), moving, count, start);
  }
  for (size_t i = 0, offset = start; i < count; offset += pieces[i].count, ++i) {
    auto *target = static_cast<uint8_t *>(pieces[i].buffer);
    if (memory)
      std::memcpy(target, memory + offset, pieces[i].count);
    else if (!m_pieces->Read(offset, target, pieces[i].count))
      return false;
  }
  return true;
}

} // namespace vtdic::net
