// The memory file behind the module's streams: handle, emptying on open for writing, growth in
// steps of 32768 bytes, refusal to grow, seeking and trimming on close.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "memory_file.h"

namespace vtj2k {
namespace {

// Drives MemoryFile over a VTJ2K_MEMORY_FILE record and checks both the returned values and what
// is left in the record. That record is the shared state: open, write and close change its length,
// capacity and data, and the tests read them directly. Growable cases use a fixture that starts
// with an empty record and frees the final block, while fixed cases lay the record over a stack
// array that must stay in place.
class GrowableFile : public testing::Test {
protected:
  // The MemoryFile is a local of the test body, so it is gone before this runs. Freeing null is
  // harmless when no block was kept.
  ~GrowableFile() override { std::free(record.data); }
  VTJ2K_MEMORY_FILE record{nullptr, 0, 0, 1};
};

TEST_F(GrowableFile, OpensOnlyTheMemoryFileName) {
  MemoryFile file(record);
  EXPECT_EQ(file.open("other", 0), VTJ2K_ERROR_FILE);
  EXPECT_EQ(file.open(nullptr, 0), VTJ2K_ERROR_FILE);
  EXPECT_FALSE(file.isOpen());
  EXPECT_EQ(file.open(VTJ2K_MEMORY_FILE_NAME, 0), VTJ2K_MEMORY_FILE_HANDLE);
}

TEST_F(GrowableFile, GrowsInWholeStepsAndTrimsOnClose) {
  MemoryFile file(record);
  ASSERT_EQ(file.open(VTJ2K_MEMORY_FILE_NAME, MemoryFile::kOpenTruncate), VTJ2K_MEMORY_FILE_HANDLE);
  const std::vector<uint8_t> chunk(40000, 0xAB);
  EXPECT_EQ(file.write(chunk.data(), 10), 10);
  EXPECT_EQ(record.capacity, VTJ2K_MEMORY_FILE_GROWTH);
  EXPECT_EQ(file.write(chunk.data(), chunk.size()), static_cast<int64_t>(chunk.size()));
  // 10 + 40000 bytes exceed one step of 32768, so the capacity must be two steps, 65536.
  EXPECT_EQ(record.capacity, 2 * VTJ2K_MEMORY_FILE_GROWTH);
  EXPECT_EQ(record.length, 40010u);
  file.close();
  EXPECT_EQ(record.length, 40010u);
  EXPECT_EQ(record.capacity, 40010u);
  EXPECT_EQ(record.data[40009], 0xAB);
}

TEST_F(GrowableFile, OpeningForWritingEmptiesAndNothingWrittenFreesTheBlock) {
  // Taken from malloc because the file releases this block itself on close, and the fixture would
  // otherwise pass it to free.
  record.data = static_cast<uint8_t *>(std::malloc(100));
  record.length = record.capacity = 100;
  MemoryFile file(record);
  ASSERT_EQ(file.open(VTJ2K_MEMORY_FILE_NAME, MemoryFile::kOpenTruncate), VTJ2K_MEMORY_FILE_HANDLE);
  EXPECT_EQ(record.length, 0u);
  file.close();
  EXPECT_EQ(record.data, nullptr);
  EXPECT_EQ(record.capacity, 0u);
}

TEST_F(GrowableFile, SeekFromEachOriginAndPastTheEndLeavesZeros) {
  MemoryFile file(record);
  ASSERT_EQ(file.open(VTJ2K_MEMORY_FILE_NAME, MemoryFile::kOpenTruncate), VTJ2K_MEMORY_FILE_HANDLE);
  ASSERT_EQ(file.write("abcdef", 6), 6);
  EXPECT_EQ(file.seek(2, MemoryFile::Origin::Start), 2);
  EXPECT_EQ(file.seek(1, MemoryFile::Origin::Position), 3);
  EXPECT_EQ(file.seek(-1, MemoryFile::Origin::End), 5);
  // From position 5 this would land at -1. Neither refused seek may move the position, which the
  // check below expects still at 5.
  EXPECT_EQ(file.seek(-6, MemoryFile::Origin::Position), VTJ2K_ERROR_ARGUMENT);
  EXPECT_EQ(file.seek(int64_t{1} << 40, MemoryFile::Origin::Start), VTJ2K_ERROR_ARGUMENT);
  EXPECT_EQ(file.position(), 5u);
  char read[4] = {};
  ASSERT_EQ(file.seek(1, MemoryFile::Origin::Start), 1);
  // Only three of the four zeroed bytes are filled, so the last one terminates the string for the
  // comparison.
  EXPECT_EQ(file.read(read, 3), 3);
  EXPECT_STREQ(read, "bcd");
  // Seeking past the end is allowed: 6 + 4 gives 10. The next write puts its byte there, and bytes
  // 6 to 9 must read as zero.
  ASSERT_EQ(file.seek(4, MemoryFile::Origin::End), 10);
  ASSERT_EQ(file.write("z", 1), 1);
  EXPECT_EQ(record.length, 11u);
  EXPECT_EQ(std::memcmp(record.data, "abcdef\0\0\0\0z", 11), 0);
  // Reading at the end gives 0 bytes, not an error.
  ASSERT_EQ(file.seek(0, MemoryFile::Origin::End), 11);
  EXPECT_EQ(file.read(read, 3), 0);
}

TEST(FixedFile, RefusesToGrowAndKeepsTheCallersBlock) {
  uint8_t block[16] = {};
  VTJ2K_MEMORY_FILE record{block, 0, sizeof block, 0};
  MemoryFile file(record);
  ASSERT_EQ(file.open(VTJ2K_MEMORY_FILE_NAME, MemoryFile::kOpenTruncate), VTJ2K_MEMORY_FILE_HANDLE);
  EXPECT_EQ(file.write("0123456789", 10), 10);
  EXPECT_FALSE(file.growthRefused());
  // 10 + 10 bytes do not fit in 16. The refused write must add nothing, so the length stays 10.
  EXPECT_EQ(file.write("0123456789", 10), VTJ2K_ERROR_NO_GROWTH);
  EXPECT_TRUE(file.growthRefused());
  file.close();
  EXPECT_EQ(record.data, block);
  // Unlike a growable file, a fixed one is not trimmed to its length on close.
  EXPECT_EQ(record.capacity, sizeof block);
  EXPECT_EQ(record.length, 10u);
}

TEST(FixedFile, InconsistentRecordsAndClosedFilesAreRefused) {
  uint8_t block[4] = {};
  VTJ2K_MEMORY_FILE pastCapacity{block, 5, 4, 0};
  EXPECT_EQ(MemoryFile(pastCapacity).open(VTJ2K_MEMORY_FILE_NAME, 0), VTJ2K_ERROR_ARGUMENT);
  VTJ2K_MEMORY_FILE noData{nullptr, 0, 4, 0};
  EXPECT_EQ(MemoryFile(noData).open(VTJ2K_MEMORY_FILE_NAME, 0), VTJ2K_ERROR_ARGUMENT);
  VTJ2K_MEMORY_FILE good{block, 4, 4, 0};
  // The record is valid but the file was never opened, so that alone must cause the refusals.
  MemoryFile closed(good);
  EXPECT_EQ(closed.read(block, 1), VTJ2K_ERROR_FILE);
  EXPECT_EQ(closed.write(block, 1), VTJ2K_ERROR_FILE);
  EXPECT_EQ(closed.seek(0, MemoryFile::Origin::Start), VTJ2K_ERROR_FILE);
}

} // namespace
} // namespace vtj2k
