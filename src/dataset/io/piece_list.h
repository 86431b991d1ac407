// An encoding kept as a list of pieces instead of a copy: runs of bytes it holds, and ranges of
// files it refers to (large values taken as they stand from the file a data set was loaded
// from). Reading it back gives the bytes a plain save would have written.
#ifndef VTDIC_DATASET_IO_PIECE_LIST_H
#define VTDIC_DATASET_IO_PIECE_LIST_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vtdic {

class PieceList {
public:
  // A list that holds at most maxHeld bytes itself: AddBytes refuses more.
  explicit PieceList(size_t maxHeld) : m_maxHeld(maxHeld) {}
  ~PieceList();
  PieceList(const PieceList &) = delete;
  PieceList &operator=(const PieceList &) = delete;

  // False when memory runs out or the bytes would pass the list's bound.
  bool AddBytes(const void *bytes, uint32_t count);
  // Refers to count bytes at offset of the open file fd, which the list keeps open on a
  // descriptor of its own; false when that cannot be made.
  bool AddFileRange(int fd, uint64_t offset, uint32_t count);
  uint64_t Size() const { return m_size; }
  // Bytes it holds itself.
  size_t HeldBytes() const { return m_bytes.size(); }
  // Copies count bytes from offset of the encoding into out; false when they are not all
  // there or a file cannot be read.
  bool Read(uint64_t offset, uint8_t *out, size_t count) const;

private:
  struct Piece {
    uint64_t start;  // offset in the encoding
    uint64_t source; // offset in m_bytes, or in the file
    uint32_t length;
    int fd; // -1: held bytes
  };
  struct Descriptor {
    int original, own;
  };

  std::vector<Piece> m_pieces;
  std::vector<uint8_t> m_bytes;
  std::vector<Descriptor> m_descriptors;
  uint64_t m_size = 0;
  size_t m_maxHeld;
};

} // namespace vtdic

#endif
