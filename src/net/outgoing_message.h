// A message waiting in a connection's send queue: encoded once, its bytes in a memory block or,
// when large, as a list of its pieces that refers to the large values in the file they were
// loaded from (in a temporary file when they cannot be referred to), and cut into P-DATA-TF
// PDUs of one fragment each only as the socket takes them, so a message of any size costs a few
// PDUs of memory.
#ifndef VTDIC_NET_OUTGOING_MESSAGE_H
#define VTDIC_NET_OUTGOING_MESSAGE_H

#include <vtdic/file.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "dataset/io/piece_list.h"
#include "platform/posix_file.h"

class VDicomDS;

namespace vtdic::net {

// PDU header, PDV item length, presentation context and message control header.
constexpr size_t kDataPduOverhead = 12;

class OutgoingMessage {
public:
  // Encodes set with the save flags into a new message whose fragments carry at most
  // fragmentLimit bytes (at least 2). Data sets larger than an in-memory bound become a piece
  // list, or when that would hold more than the bound itself, a temporary file in
  // temporaryPath (the system's folder when empty). 0, 2, 3, or the save's result.
  static int Encode(VDicomDS &set, uint16_t flags, bool command, uint8_t identifier,
                    size_t fragmentLimit, const char *temporaryPath,
                    std::unique_ptr<OutgoingMessage> *out);

  ~OutgoingMessage();
  OutgoingMessage(const OutgoingMessage &) = delete;
  OutgoingMessage &operator=(const OutgoingMessage &) = delete;

  // Bytes of all its PDUs, headers included.
  uint64_t PduBytes() const;
  // The longest PDU it makes.
  size_t LargestPdu() const;
  bool Finished() const { return m_finished; }
  // Writes the next PDUs into out, as many whole ones as room bytes take (at least one when
  // room is LargestPdu or more), and gives the bytes written; false when the message's bytes
  // could not be read back.
  bool NextPdus(uint8_t *out, size_t room, size_t *length);

private:
  OutgoingMessage() = default;

  bool Fill(const platform::ReadPiece *pieces, size_t count, size_t start);
  int EncodeLarge(VDicomDS &set, uint16_t flags, const char *temporaryPath);

  VDicomFile m_file; // the bytes, unless m_pieces has them
  std::unique_ptr<vtdic::PieceList> m_pieces;
  size_t m_size = 0;
  size_t m_fragmentLimit = 0;
  uint8_t m_identifier = 0;
  uint8_t m_control = 0; // 1 for a command, 0 for a data set
  size_t m_next = 0;     // offset of the next fragment
  bool m_finished = false;
};

} // namespace vtdic::net

#endif
