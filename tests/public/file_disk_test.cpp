// VDicomFile over files on disk, opened directly or through the thread's default callbacks.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vtdic.h>

#include "temp_folder.h"

namespace {

// Runs VDicomFile on real files in a temporary folder and checks its answers against the system's
// own view from fcntl, stat and existing descriptors. Some tests repeat the same steps for two
// flag sets, because the result must not depend on how the file was opened. The Open, Read, Write
// and Seek calls report success as 1 and failure as 0. Ownership decides what closing does:
// Close(0) releases the handle only if kFileOwned was given, while Close(1) releases it in either
// case.
constexpr uint16_t kReadWrite = kFileRead | kFileWrite;
constexpr uint16_t kNewFile = kFileCreate | kReadWrite | kFileOwned;

std::vector<uint8_t> RandomBytes(size_t count) {
  std::mt19937 random(12345);
  std::vector<uint8_t> bytes(count);
  for (auto &byte : bytes)
    byte = static_cast<uint8_t>(random());
  return bytes;
}

bool DescriptorOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

// A missing file gives -1, which keeps it apart from an empty one with size 0.
int64_t SizeOnDisk(const std::string &path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 ? static_cast<int64_t>(info.st_size) : -1;
}

class FileDisk : public testing::Test {
protected:
  TempFolder folder_;
};

TEST_F(FileDisk, MissingFileFailsAndLeavesTheObjectClosed) {
  const std::string missing = folder_.File("missing.dcm");
  for (uint16_t flags : {uint16_t{kFileLoadByName}, uint16_t{kFileRead | kFileOwned}}) {
    VDicomFile file;
    EXPECT_EQ(file.Open(missing.c_str(), flags), 0u) << flags;
    EXPECT_EQ(file.GetHandle(), kFileNoHandle);
    uint8_t byte;
    EXPECT_EQ(file.Read(&byte, 1), 0u);
  }
  EXPECT_TRUE(folder_.Entries().empty());
}

TEST_F(FileDisk, ClosingAClosedObjectNeverClosesSomeoneElsesDescriptor) {
  // The test needs descriptor 0 to be open. If it is not, open returns the lowest free number,
  // which is then 0.
  if (!DescriptorOpen(0)) {
    ASSERT_EQ(::open("/dev/null", O_RDONLY), 0);
  }
  {
    VDicomFile fresh;
    fresh.Close(1);
    EXPECT_EQ(fresh.GetHandle(), kFileNoHandle);
  }
  EXPECT_TRUE(DescriptorOpen(0)); // 0 is stdin here, not "no file"

  VDicomFile file;
  ASSERT_EQ(file.Open(folder_.File("a").c_str(), kNewFile), 1u);
  const int used = static_cast<int>(file.GetHandle());
  file.Close(1);
  const int reused = ::open(folder_.File("a").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(reused, used); // the lowest free number comes back
  // The number now belongs to the test's own descriptor. An object that still remembered it after
  // the first Close would close the wrong file here.
  file.Close(1);
  EXPECT_TRUE(DescriptorOpen(reused));
  ::close(reused);
}

TEST_F(FileDisk, LargeTransfersRoundTripAndShortReadsCopyWhatIsThere) {
  const std::string path = folder_.File("data.bin");
  const std::vector<uint8_t> data = RandomBytes(200000); // several pieces
  {
    VDicomFile file;
    ASSERT_EQ(file.Open(path.c_str(), kFileSaveByName), 1u);
    ASSERT_EQ(file.Write(data.data(), static_cast<uint32_t>(data.size())), 1u);
    EXPECT_EQ(file.GetSize(), data.size());
  }
  ASSERT_EQ(SizeOnDisk(path), static_cast<int64_t>(data.size()));

  for (uint16_t flags : {uint16_t{kFileLoadByName}, uint16_t{kFileRead | kFileOwned}}) {
    SCOPED_TRACE(flags);
    VDicomFile file;
    ASSERT_EQ(file.Open(path.c_str(), flags), 1u);
    EXPECT_EQ(file.GetSize(), data.size());
    std::vector<uint8_t> out(data.size() + 100, 0xEE);
    ASSERT_EQ(file.Seek(150000, kSeekStart), 1u);
    EXPECT_EQ(file.Read(out.data(), 60000), 0u); // only 50000 bytes are left
    // The short read returns 0 but has moved the position from 150000 to the end at 200000, so a
    // caller who wants to try again must seek back.
    EXPECT_EQ(file.Tell(), data.size());
    EXPECT_EQ(std::memcmp(out.data(), data.data() + 150000, 50000), 0);
    EXPECT_EQ(out[50000], 0xEE);
    ASSERT_EQ(file.Seek(0, kSeekStart), 1u);
    ASSERT_EQ(file.Read(out.data(), static_cast<uint32_t>(data.size())), 1u);
    EXPECT_EQ(std::memcmp(out.data(), data.data(), data.size()), 0);
    EXPECT_EQ(file.Write(data.data(), 1), 0u); // opened for reading only
  }
}

TEST_F(FileDisk, TruncationAndWritesPastTheEnd) {
  const std::string path = folder_.File("cut.bin");
  const std::vector<uint8_t> data = RandomBytes(5000);
  VDicomFile file;
  ASSERT_EQ(file.Open(path.c_str(), kNewFile), 1u);
  ASSERT_EQ(file.Write(data.data(), 5000), 1u);
  ASSERT_EQ(file.Seek(1000, kSeekStart), 1u);
  // A write of no bytes cuts the file at the current position, here from 5000 to 1000 bytes.
  EXPECT_EQ(file.Write(nullptr, 0), 1u);
  EXPECT_EQ(file.GetSize(), 1000u);
  EXPECT_EQ(SizeOnDisk(path), 1000);

  ASSERT_EQ(file.Seek(3000, kSeekEnd), 1u);
  EXPECT_EQ(file.GetSize(), 1000u); // a seek alone does not grow the file
  ASSERT_EQ(file.Write(data.data(), 10), 1u);
  EXPECT_EQ(file.GetSize(), 4010u);
  // The filler shows that the zeros come from the file. Random bytes stood in this range before
  // the cut and must not come back.
  std::vector<uint8_t> gap(3000, 0xEE);
  ASSERT_EQ(file.Seek(1000, kSeekStart), 1u);
  ASSERT_EQ(file.Read(gap.data(), 3000), 1u);
  EXPECT_EQ(gap, std::vector<uint8_t>(3000, 0));

  // Through the callbacks there is nothing to truncate with: refused, not pretended.
  file.Close(1);
  ASSERT_EQ(file.Open(path.c_str(), kFileCallbacks | kReadWrite | kFileOwned), 1u);
  ASSERT_EQ(file.Seek(10, kSeekStart), 1u);
  EXPECT_EQ(file.Write(nullptr, 0), 0u);
  EXPECT_EQ(SizeOnDisk(path), 4010);
}

TEST_F(FileDisk, NothingReachesPastTheLargestThirtyTwoBitPosition) {
  const std::string path = folder_.File("big.bin"); // sparse: no disk space is used
  VDicomFile file;
  ASSERT_EQ(file.Open(path.c_str(), kNewFile), 1u);
  ASSERT_EQ(file.Seek(kFileMaxSize, kSeekStart), 1u);
  // The empty write can extend as well as cut: it sets the size to the position.
  ASSERT_EQ(file.Write(nullptr, 0), 1u);
  ASSERT_EQ(file.GetSize(), kFileMaxSize);

  const uint8_t bytes[4] = {1, 2, 3, 4};
  ASSERT_EQ(file.Seek(0, kSeekEnd), 1u);
  EXPECT_EQ(file.Write(bytes, 1), 0u);
  EXPECT_EQ(file.Seek(1, kSeekEnd), 0u);
  EXPECT_EQ(file.Tell(), kFileMaxSize);
  ASSERT_EQ(file.Seek(-1, kSeekEnd), 1u);
  // One of the two bytes would fit, but the write is refused whole and the position stays, so the
  // next write lands on the last byte.
  EXPECT_EQ(file.Write(bytes, 2), 0u);
  EXPECT_EQ(file.Write(bytes, 1), 1u);
  EXPECT_EQ(file.GetSize(), kFileMaxSize);
  uint8_t out[4] = {};
  ASSERT_EQ(file.Seek(-2, kSeekCurrent), 1u);
  EXPECT_EQ(file.Read(out, 4), 0u); // two bytes are there
  EXPECT_EQ(out[1], 1);
  EXPECT_EQ(file.Tell(), kFileMaxSize);
  file.Close(1);

  // One byte more cannot be addressed: such a file is refused, whichever way it is opened.
  ASSERT_EQ(::truncate(path.c_str(), int64_t{kFileMaxSize} + 1), 0);
  EXPECT_EQ(file.Open(path.c_str(), kFileRead | kFileOwned), 0u);
  EXPECT_EQ(file.Open(path.c_str(), kFileLoadByName), 0u);
  EXPECT_EQ(file.GetHandle(), kFileNoHandle);
}

TEST_F(FileDisk, NamesOfAnyLengthAreKept) {
  std::string path = folder_.Path();
  // Each round adds 61 characters and one folder level, since mkdir makes only the last part of a
  // path. Single names stay at 60 characters, so only the total length is tested.
  while (path.size() < 400) {
    path += "/" + std::string(60, 'd');
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
  }
  path += "/file.dcm";
  VDicomFile file;
  ASSERT_EQ(file.Open(path.c_str(), kNewFile), 1u);
  EXPECT_EQ(file.GetName(), path);
  EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(FileDisk, PlainCloseReleasesOnlyOwnedHandles) {
  const std::string path = folder_.File("held.bin");
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "0123456789", 10), 10);
  ASSERT_EQ(::lseek(fd, 4, SEEK_SET), 4);

  VDicomFile file;
  ASSERT_EQ(file.SetHandle(fd, kReadWrite), 1u);
  EXPECT_EQ(file.Tell(), 4u); // position and size come from the descriptor
  EXPECT_EQ(file.GetSize(), 10u);
  char out[3] = {};
  ASSERT_EQ(file.Read(out, 3), 1u);
  EXPECT_EQ(std::string(out, 3), "456");
  file.Close(0);
  EXPECT_TRUE(DescriptorOpen(fd));
  // The same descriptor is handed over again, now as owned, so the same Close(0) closes it this
  // time.
  EXPECT_EQ(file.SetHandle(fd, kReadWrite | kFileOwned), 1u);
  file.Close(0);
  EXPECT_FALSE(DescriptorOpen(fd));

  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  // A pipe cannot seek, so asking for its current position fails and the handle is refused. The
  // test still has to close both ends itself.
  EXPECT_EQ(file.SetHandle(pipeEnds[0], kFileRead), 0u); // no position to start from
  EXPECT_EQ(file.GetHandle(), kFileNoHandle);
  EXPECT_EQ(file.SetHandle(kFileNoHandle, kFileRead), 0u);
  ::close(pipeEnds[0]);
  ::close(pipeEnds[1]);
}

TEST_F(FileDisk, MessageFileStaysOpenOnPlainCloseAndLeavesNoName) {
  // Create, read, write, temporary, delete on close; not owned.
  VDicomFile file;
  // The name given is a folder, not a file: GetName returns it, but no entry appears there, even
  // while data can be written and read.
  ASSERT_EQ(file.Open(folder_.Path().c_str(), kFileMessage), 1u);
  EXPECT_EQ(file.GetName(), folder_.Path());
  EXPECT_TRUE(folder_.Entries().empty());
  const uint8_t bytes[3] = {9, 8, 7};
  ASSERT_EQ(file.Write(bytes, 3), 1u);
  file.Close(0);
  // Without kFileOwned a plain close keeps the handle and the data, so the three bytes can be read
  // back after a seek to the start.
  ASSERT_NE(file.GetHandle(), kFileNoHandle);
  uint8_t out[3];
  ASSERT_EQ(file.Seek(0, kSeekStart), 1u);
  EXPECT_EQ(file.Read(out, 3), 1u);
  EXPECT_EQ(out[2], 7);
  file.Close(1);
  EXPECT_EQ(file.GetHandle(), kFileNoHandle);
  EXPECT_TRUE(folder_.Entries().empty());
}

} // namespace
