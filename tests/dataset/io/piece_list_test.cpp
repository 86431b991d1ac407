// A piece list reads back as the bytes it stands for: held runs and file ranges in order, on a
// descriptor of its own, within the bound of what it may hold itself.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "dataset/io/piece_list.h"
#include "temp_folder.h"

namespace {

std::string ReadBack(const vtdic::PieceList &list, uint64_t offset, size_t count, bool *ok) {
  std::string bytes(count, '\0');
  *ok = list.Read(offset, reinterpret_cast<uint8_t *>(bytes.data()), count);
  return bytes;
}

TEST(PieceList, ReadsHeldBytesAndFileRangesInOrder) {
  TempFolder folder;
  const std::string path = folder.File("source");
  std::ofstream(path, std::ios::binary) << "0123456789";
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  vtdic::PieceList list(4);
  ASSERT_TRUE(list.AddBytes("abc", 3));
  ASSERT_TRUE(list.AddFileRange(fd, 2, 5));
  ASSERT_TRUE(list.AddFileRange(fd, 0, 1));
  EXPECT_FALSE(list.AddBytes("xy", 2)); // past what it may hold
  ASSERT_TRUE(list.AddBytes("x", 1));
  ::close(fd); // the list reads on a descriptor of its own
  EXPECT_EQ(list.Size(), 10u);
  EXPECT_EQ(list.HeldBytes(), 4u);
  struct Case {
    uint64_t offset;
    size_t count;
    bool ok;
    std::string bytes;
  } cases[] = {{0, 10, true, "abc234560x"}, {2, 4, true, "c234"}, {7, 3, true, "60x"},
               {10, 0, true, ""},           {9, 2, false, ""},    {11, 0, false, ""}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.offset) + "+" + std::to_string(c.count));
    bool ok = false;
    const std::string bytes = ReadBack(list, c.offset, c.count, &ok);
    EXPECT_EQ(ok, c.ok);
    if (c.ok)
      EXPECT_EQ(bytes, c.bytes);
  }
}

} // namespace
