// The memory back end of VDicomFile as an application sees it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

#include <vtdic.h>

namespace {

static_assert(!std::is_copy_constructible_v<VDicomFile> && !std::is_copy_assignable_v<VDicomFile>,
              "two objects must never share one descriptor");

std::vector<uint8_t> Bytes(size_t count, uint8_t first = 1) {
  std::vector<uint8_t> bytes(count);
  for (size_t i = 0; i < count; ++i)
    bytes[i] = static_cast<uint8_t>(first + i);
  return bytes;
}

TEST(FileMemory, CallerBlockIsReadAndWrittenInPlaceButNeverResized) {
  std::vector<uint8_t> data = Bytes(100);
  VDicomFile file;
  ASSERT_EQ(file.SetMemoryBuffer(data.data(), 100, 1), 1u);
  EXPECT_EQ(file.GetFlags(), kFileMemory | kFileCallerBlock | kFileNoTruncate);

  uint8_t out[60];
  EXPECT_EQ(file.Read(out, 60), 1u);
  EXPECT_EQ(std::memcmp(out, data.data(), 60), 0);
  std::memset(out, 0, sizeof out);
  EXPECT_EQ(file.Read(out, 60), 0u); // only 40 bytes left: they are copied
  EXPECT_EQ(std::memcmp(out, data.data() + 60, 40), 0);
  EXPECT_EQ(file.Tell(), 100u);
  EXPECT_EQ(file.Read(out, 1), 0u);

  const std::vector<uint8_t> before = data;
  const uint8_t patch[20] = {};
  ASSERT_EQ(file.Seek(90, kSeekStart), 1u);
  EXPECT_EQ(file.Write(patch, 20), 0u); // would pass byte 100
  EXPECT_EQ(data, before);
  EXPECT_EQ(file.Tell(), 90u);
  EXPECT_EQ(file.Write(patch, 10), 1u); // inside the block
  EXPECT_EQ(data[95], 0);
  EXPECT_EQ(file.Write(nullptr, 0), 0u); // no truncation of a caller's block
  EXPECT_EQ(file.GetSize(), 100u);

  // Not fixed: writes inside the block are still fine, resizing is still refused.
  ASSERT_EQ(file.SetMemoryBuffer(data.data(), 100, 0), 1u);
  EXPECT_EQ(file.GetFlags(), kFileMemory | kFileCallerBlock);
  EXPECT_EQ(file.Tell(), 100u); // the position is kept
  ASSERT_EQ(file.Seek(10, kSeekStart), 1u);
  EXPECT_EQ(file.Write(nullptr, 0), 0u);
  file.Close(1); // the caller's block is not freed (the vector frees it)
  EXPECT_EQ(file.GetMemory(), nullptr);

  EXPECT_EQ(file.SetMemoryBuffer(nullptr, 100, 1), 0u);
  EXPECT_EQ(file.SetMemoryBuffer(data.data(), 0, 1), 0u);
}

TEST(FileMemory, BlockGrowsFromNothingAndTruncationShrinksIt) {
  VDicomFile file;
  ASSERT_EQ(file.Open(nullptr, kFileMemory | kFileOwned), 1u);
  EXPECT_EQ(file.GetMemory(), nullptr);
  uint8_t none[1];
  EXPECT_EQ(file.Read(none, 0), 0u); // no block yet

  const std::vector<uint8_t> data = Bytes(300);
  for (size_t at = 0; at < data.size(); at += 30) // many small writes
    ASSERT_EQ(file.Write(data.data() + at, 30), 1u);
  ASSERT_NE(file.GetMemory(), nullptr);
  EXPECT_EQ(file.GetSize(), 300u);
  EXPECT_EQ(std::memcmp(file.GetMemory(), data.data(), 300), 0);

  ASSERT_EQ(file.Seek(120, kSeekStart), 1u);
  EXPECT_EQ(file.Write(nullptr, 0), 1u);
  EXPECT_EQ(file.GetSize(), 120u);
  EXPECT_EQ(std::memcmp(file.GetMemory(), data.data(), 120), 0);
  ASSERT_EQ(file.Seek(200, kSeekStart), 1u);
  EXPECT_EQ(file.Write(nullptr, 0), 1u); // extends with zero bytes
  ASSERT_EQ(file.GetSize(), 200u);
  EXPECT_EQ(file.GetMemory()[150], 0);
  EXPECT_EQ(file.GetMemory()[119], data[119]);

  ASSERT_EQ(file.Seek(0, kSeekStart), 1u);
  EXPECT_EQ(file.Write(nullptr, 0), 1u);
  EXPECT_EQ(file.GetMemory(), nullptr);
  EXPECT_EQ(file.GetSize(), 0u);
}

TEST(FileMemory, NoTruncateFlagRefusesZeroLengthWrites) {
  VDicomFile file;
  ASSERT_EQ(file.Open(nullptr, kFileMemory | kFileOwned | kFileNoTruncate), 1u);
  const std::vector<uint8_t> data = Bytes(10);
  ASSERT_EQ(file.Write(data.data(), 10), 1u);
  EXPECT_EQ(file.Write(nullptr, 0), 0u);
  EXPECT_EQ(file.GetSize(), 10u);
}

TEST(FileMemory, GapAfterSeekPastTheEndReadsAsZeros) {
  // Leave recently freed, non-zero heap blocks around for the file's block to reuse.
  for (int i = 0; i < 8; ++i) {
    void *junk = std::malloc(4096);
    std::memset(junk, 0xAA, 4096);
    std::free(junk);
  }
  VDicomFile file;
  ASSERT_EQ(file.Open(nullptr, kFileMemory | kFileOwned), 1u);
  const uint8_t head[4] = {1, 2, 3, 4};
  ASSERT_EQ(file.Write(head, 4), 1u);
  ASSERT_EQ(file.Seek(4000, kSeekEnd), 1u);
  EXPECT_EQ(file.Tell(), 4004u);
  ASSERT_EQ(file.Write(head, 4), 1u);
  ASSERT_EQ(file.GetSize(), 4008u);
  for (uint32_t i = 4; i < 4004; ++i)
    ASSERT_EQ(file.GetMemory()[i], 0) << "byte " << i;
  EXPECT_EQ(file.GetMemory()[4004], 1);
}

TEST(FileMemory, SeekOriginsAndLimits) {
  struct Case {
    uint32_t from;
    int64_t offset;
    uint16_t origin;
    bool ok;
    uint32_t position; // afterwards
  };
  const Case cases[] = {
      {0, 10, kSeekEnd, true, 110},
      {50, -20, kSeekCurrent, true, 30},
      {50, 0, 3, false, 50},
      {50, -1, kSeekStart, false, 50},
      {50, -101, kSeekEnd, false, 50},
      {0, 0xFFFFFFFE, kSeekStart, true, 0xFFFFFFFE},
      {0, 0xFFFFFFFF, kSeekStart, false, 0},
      {0xFFFFFFFE, 1, kSeekCurrent, false, 0xFFFFFFFE},
      {0xFFFFFFFE, -int64_t{0xFFFFFFFE}, kSeekCurrent, true, 0},
      {7, std::numeric_limits<int64_t>::max(), kSeekCurrent, false, 7},
      {7, std::numeric_limits<int64_t>::min(), kSeekCurrent, false, 7},
  };
  std::vector<uint8_t> data = Bytes(100);
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " " << c.offset << " origin " << c.origin);
    VDicomFile file;
    ASSERT_EQ(file.SetMemoryBuffer(data.data(), 100, 1), 1u);
    ASSERT_EQ(file.Seek(c.from, kSeekStart), 1u);
    EXPECT_EQ(file.Seek(c.offset, c.origin), c.ok ? 1u : 0u);
    EXPECT_EQ(file.Tell(), c.position);
  }
}

TEST(FileMemory, WritesThatWouldPassTheLimitFailWithoutWrapping) {
  VDicomFile file;
  ASSERT_EQ(file.Open(nullptr, kFileMemory | kFileOwned), 1u);
  const std::vector<uint8_t> data = Bytes(0x20);
  ASSERT_EQ(file.Write(data.data(), 8), 1u);
  // In 32 bits 0xFFFFFFF0 + 0x20 would wrap to 0x10 and fit in the block.
  ASSERT_EQ(file.Seek(0xFFFFFFF0, kSeekStart), 1u);
  EXPECT_EQ(file.Write(data.data(), 0x20), 0u);
  EXPECT_EQ(file.GetSize(), 8u);
  EXPECT_EQ(file.Tell(), 0xFFFFFFF0u);
  EXPECT_EQ(std::memcmp(file.GetMemory(), data.data(), 8), 0);
}

TEST(FileMemory, AdoptedBlocksAreFreedOnlyWhenOwned) {
  VDicomFile file;
  void *owned = std::malloc(16);
  std::memset(owned, 7, 16);
  ASSERT_EQ(file.SetHandle(owned, 16, kFileOwned), 1u);
  EXPECT_EQ(file.GetFlags(), kFileOwned | kFileMemory);
  EXPECT_EQ(file.GetSize(), 16u);
  EXPECT_EQ(file.Tell(), 0u);
  const uint8_t more[4] = {1, 2, 3, 4};
  ASSERT_EQ(file.Seek(0, kSeekEnd), 1u);
  EXPECT_EQ(file.Write(more, 4), 1u); // may move the block
  EXPECT_EQ(file.GetMemory()[0], 7);
  EXPECT_EQ(file.GetMemory()[19], 4);
  file.Close(0); // owned: freed here (a leak or double free shows under the sanitizers)
  EXPECT_EQ(file.GetMemory(), nullptr);

  void *callers = std::malloc(16);
  ASSERT_EQ(file.SetHandle(callers, 16, 0), 1u);
  file.Close(0); // not owned: left alone
  EXPECT_EQ(file.GetMemory(), callers);
  file.Close(1);
  EXPECT_EQ(file.GetMemory(), nullptr);

  EXPECT_EQ(file.SetHandle(intptr_t{3}, kFileMemory), 0u); // blocks do not travel as handles
  EXPECT_EQ(file.SetHandle(nullptr, 0xFFFFFFFF, kFileOwned), 0u);
}

TEST(FileMemory, UnownedGrownBlockSurvivesPlainCloseAndIsFreedWithTheObject) {
  const std::vector<uint8_t> data = Bytes(50);
  {
    VDicomFile file;
    ASSERT_EQ(file.Open(nullptr, kFileMemory | kFileCreate | kFileRead | kFileWrite), 1u);
    ASSERT_EQ(file.Write(data.data(), 50), 1u);
    file.Close(0); // a writer's plain close: the bytes stay readable
    ASSERT_EQ(file.Seek(0, kSeekStart), 1u);
    uint8_t out[50];
    EXPECT_EQ(file.Read(out, 50), 1u);
    EXPECT_EQ(std::memcmp(out, data.data(), 50), 0);
    // Reopening and destruction free the block: the leak checker would report it otherwise.
    ASSERT_EQ(file.Open(nullptr, kFileMemory), 1u);
    ASSERT_EQ(file.Write(data.data(), 50), 1u);
  }
}

} // namespace
