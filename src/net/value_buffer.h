// A byte buffer owned by one object, from the library's value allocator (the family the
// application selected), as association data and network buffers are.
#ifndef VTDIC_NET_VALUE_BUFFER_H
#define VTDIC_NET_VALUE_BUFFER_H

#include <cstddef>
#include <cstdint>

namespace vtdic::net {

class ValueBuffer {
public:
  ValueBuffer() = default;
  ~ValueBuffer() { Clear(); }
  ValueBuffer(const ValueBuffer &) = delete;
  ValueBuffer &operator=(const ValueBuffer &) = delete;
  ValueBuffer(ValueBuffer &&other) noexcept { Swap(other); }
  ValueBuffer &operator=(ValueBuffer &&other) noexcept {
    Swap(other);
    return *this;
  }

  // Replaces the content by a copy of the bytes (length 0 clears it). False when memory ran
  // out; the previous content is then kept.
  bool Assign(const uint8_t *bytes, size_t length);
  // Makes room for size bytes, keeping the content; false when memory ran out.
  bool Resize(size_t size);
  void Clear();

  uint8_t *Data() const { return m_data; }
  size_t Size() const { return m_size; }

private:
  void Swap(ValueBuffer &other) noexcept;

  uint8_t *m_data = nullptr;
  size_t m_size = 0;
};

} // namespace vtdic::net

#endif
