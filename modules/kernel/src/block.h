// Scratch memory from the kernel's first allocator family, released when it goes out of scope.
#pragma once

#include <vtr/kernel.h>

#include <cstddef>

namespace vtr {

template <typename T> class Block {
public:
  explicit Block(size_t count) : data_(static_cast<T *>(VtrAlloc1(count, sizeof(T)))) {}
  ~Block() { VtrFree1(data_); }
  Block(const Block &) = delete;
  Block &operator=(const Block &) = delete;

  bool ok() const { return data_ != nullptr; }
  T *get() const { return data_; }
  T &operator[](size_t i) const { return data_[i]; }

private:
  T *data_;
};

} // namespace vtr
