/*
 * Lays pieces end to end and copies spans of them back. AddBytes and AddFileRange start a new
 * piece at the current m_size, so m_pieces stays ordered by start and without gaps, which the
 * search in Read needs. Held pieces refer to m_bytes by offset, so its growth does not disturb
 * them.
 */
#include "dataset/io/piece_list.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/posix_file.h"

namespace vtdic {

PieceList::~PieceList() {
  for (const Descriptor &descriptor : m_descriptors)
    platform::CloseFile(descriptor.own);
}

bool PieceList::AddBytes(const void *bytes, uint32_t count) {
  if (!count)
    return true;
  // Subtracting avoids overflow, as m_bytes never exceeds m_maxHeld.
  if (count > m_maxHeld - m_bytes.size())
    return false;
  try {
    // Bytes added in a row grow one piece; after a file range a new one starts.
    if (m_pieces.empty() || m_pieces.back().fd >= 0)
      m_pieces.push_back({m_size, m_bytes.size(), 0, -1});
    const auto *first = static_cast<const uint8_t *>(bytes);
    m_bytes.insert(m_bytes.end(), first, first + count);
  } catch (const std::bad_alloc &) {
    return false;
  }
  m_pieces.back().length += count;
  m_size += count;
  return true;
}

bool PieceList::AddFileRange(int fd, uint64_t offset, uint32_t count) {
  if (!count)
    return true;
  // Ranges of one fd share a single duplicate, closed in the destructor.
  auto known = std::find_if(m_descriptors.begin(), m_descriptors.end(),
                            [fd](const Descriptor &d) { return d.original == fd; });
  try {
    if (known == m_descriptors.end()) {
      const int own = platform::DuplicateFile(fd);
      if (own < 0)
        return false;
      m_descriptors.push_back({fd, own});
      known = m_descriptors.end() - 1;
    }
    m_pieces.push_back({m_size, offset, count, known->own});
  } catch (const std::bad_alloc &) {
    return false;
  }
  m_size += count;
  return true;
}

bool PieceList::Read(uint64_t offset, uint8_t *out, size_t count) const {
  if (offset > m_size || count > m_size - offset)
    return false;
  if (!count)
    return true;
  // The piece that holds offset: the last one starting at or before it.
  auto piece = std::upper_bound(m_pieces.begin(), m_pieces.end(), offset,
                                [](uint64_t at, const Piece &p) { return at < p.start; });
  // With pieces at 0 and 100, reading 20 bytes from 90 steps back to the first, then takes 10 from
  // each. The first piece starts at 0, so there is always one to step back to.
  for (--piece; count; ++piece) {
    const uint64_t within = offset - piece->start;
    const size_t take = static_cast<size_t>(std::min<uint64_t>(count, piece->length - within));
    if (piece->fd < 0)
      std::memcpy(out, m_bytes.data() + piece->source + within, take);
    else if (platform::ReadAt(piece->fd, out, take, piece->source + within) !=
             static_cast<int64_t>(take))
      return false;
    out += take;
    offset += take;
    count -= take;
  }
  return true;
}

} // namespace vtdic
