// A message waiting in a connection's send queue: encoded once, its bytes in a memory block or,
// when large, in a temporary file, and cut into P-DATA-TF PDUs of one fragment each only as
// the socket takes them, so a message of any size costs a few PDUs of memory.
#ifndef VTDIC_NET_OUTGOING_MESSAGE_H
#define VTDIC_NET_OUTGOING_MESSAGE_H

#include <vtdic/file.h>

#include <cstddef>
#include <cstdint>
#include <memory>

class VDicomDS;

namespace vtdic::net {

// PDU header, PDV item length, presentation context and message control header.
constexpr size_t kDataPduOverhead = 12;

class OutgoingMessage {
public:
  // Encodes set with the save flags into a new message whose fragments carry at most
  // fragmentLimit bytes (at least 2). Data sets larger than an in-memory bound are written to a
  // temporary file in temporaryPath (the system's folder when empty). 0, 2, 3, or the save's
  // result.
  static int Encode(VDicomDS &set, uint16_t flags, bool command, uint8_t identifier,
                    size_t fragmentLimit, const char *temporaryPath,
                    std::unique_ptr<OutgoingMessage> *out);

  // Bytes of all its PDUs, headers included.
  uint64_t PduBytes() const;
  // The longest PDU it makes.
  size_t LargestPdu() const;
  bool Finished() const { return m_finished; }
  // Writes the next PDU into out (room for LargestPdu bytes) and gives its length; false when
  // its bytes could not be read back.
  bool NextPdu(uint8_t *out, size_t *length);

private:
  OutgoingMessage() = default;

  VDicomFile m_file;
  size_t m_size = 0;
  size_t m_fragmentLimit = 0;
  uint8_t m_identifier = 0;
  uint8_t m_control = 0; // 1 for a command, 0 for a data set
  size_t m_next = 0;     // offset of the next fragment
  bool m_finished = false;
};

} // namespace vtdic::net

#endif
