// The kernel's default file callbacks translate the callback mode flags to POSIX: on Linux
// 0x0040 would mean O_CREAT and 0x0302 would lack it.
#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>

#include <vtr/kernel.h>

#include "temp_folder.h"

namespace {

// Drives the open, read, write, seek and close callbacks against real files in a TempFolder and
// checks names, sizes and permission bits through stat instead of through the same handles. A
// table of open modes covers creation, truncation and write access, and the other tests cover
// permission bits, seek origins and the failure results. MakeFile builds its fixtures with the
// callbacks under test, so the cases that need an existing file depend on create, write and close
// working.
constexpr int kBinaryRandom = VTR_OPEN_BINARY | VTR_OPEN_RANDOM;
constexpr int kPermission = VTR_PERMIT_READ | VTR_PERMIT_WRITE;

bool Exists(const std::string &path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0;
}

// The -1 for a name stat cannot find keeps an absent file apart from an existing one of 0 bytes;
// the table needs that to tell a temporary file from a truncated one.
int64_t SizeOf(const std::string &path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 ? static_cast<int64_t>(info.st_size) : -1;
}

// Returns void because the ASSERT macros return from the enclosing function; a failed one ends
// this helper only, and the calling test runs on.
void MakeFile(const std::string &path, const char *text) {
  VtrFileHandle handle = VtrFileOpen(path.c_str(), 0x0302, kPermission, nullptr);
  ASSERT_NE(handle, VTR_FILE_FAILED);
  const auto length = static_cast<uint32_t>(std::char_traits<char>::length(text));
  ASSERT_EQ(VtrFileWrite(handle, text, length, nullptr), length);
  ASSERT_EQ(VtrFileClose(handle, nullptr), 0);
}

TEST(KernelFiles, ModeFlagsAreTranslated) {
  struct Case {
    const char *what;
    int mode;
    bool existing;   // the file is there (with 5 bytes) before the open
    bool opens;
    bool writable;
    int64_t sizeAfter; // -1: no file by that name afterwards
  };
  const Case cases[] = {
      {"create+truncate, new", 0x0302 | kBinaryRandom, false, true, true, 0},
      {"create+truncate, existing", 0x0302 | kBinaryRandom, true, true, true, 0},
      {"temporary", 0x0302 | 0x0040 | kBinaryRandom, false, true, true, -1},
      {"read only", 0x0000 | kBinaryRandom, true, true, false, 5},
      {"read only, missing", 0x0000 | kBinaryRandom, false, false, false, -1},
      {"read-write, missing: no create", 0x0002 | kBinaryRandom, false, false, false, -1},
      {"0x0040 is not O_CREAT", 0x0002 | 0x0040, false, false, false, -1},
      {"read-write, existing", 0x0002 | kBinaryRandom, true, true, true, 5},
      {"exclusive create, existing", 0x0502, true, false, false, 5},
      {"no such access mode", 0x0003, true, false, false, 5},
  };
  TempFolder folder;
  int index = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh name per case keeps a file left by one case from turning up in a later case that
    // needs it missing.
    const std::string path = folder.File("f" + std::to_string(index++));
    if (c.existing)
      MakeFile(path, "hello");
    VtrFileHandle handle = VtrFileOpen(path.c_str(), c.mode, kPermission, nullptr);
    ASSERT_EQ(handle != VTR_FILE_FAILED, c.opens);
    // The size is read while the handle is still open and before the write below, so -1 for the
    // temporary case means that its name is already gone. After a refused open it shows that the 5
    // bytes were left alone.
    EXPECT_EQ(SizeOf(path), c.sizeAfter);
    if (!c.opens)
      continue;
    EXPECT_EQ(VtrFileWrite(handle, "x", 1, nullptr) == 1, c.writable);
    EXPECT_EQ(VtrFileClose(handle, nullptr), 0);
  }
}

TEST(KernelFiles, CreatedFilesArePrivateToTheOwner) {
  TempFolder folder;
  // Under umask 022 a file created with 0666 would end up as 0644, so the check for 0600 can only
  // pass if the permission argument is honoured. The old mask returns before the first ASSERT that
  // could leave the test early.
  const mode_t previous = ::umask(022);
  const std::string path = folder.File("private");
  VtrFileHandle handle = VtrFileOpen(path.c_str(), 0x0302 | kBinaryRandom, 0x180, nullptr);
  ::umask(previous);
  ASSERT_NE(handle, VTR_FILE_FAILED);
  struct stat info;
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  VtrFileClose(handle, nullptr);
}

TEST(KernelFiles, ReadSeekAndFailures) {
  TempFolder folder;
  const std::string path = folder.File("data");
  MakeFile(path, "0123456789");
  VtrFileHandle handle = VtrFileOpen(path.c_str(), 0x0000 | kBinaryRandom, 0, nullptr);
  ASSERT_NE(handle, VTR_FILE_FAILED);
  char out[8] = {};
  // Origin 2 counts from the end: 10 - 3 = 7, which leaves 3 bytes for the read of 8.
  EXPECT_EQ(VtrFileSeek(handle, -3, 2, nullptr), 7);
  EXPECT_EQ(VtrFileRead(handle, out, 8, nullptr), 3u); // short at the end
  EXPECT_EQ(std::string(out, 3), "789");
  EXPECT_EQ(VtrFileSeek(handle, 2, 0, nullptr), 2);
  EXPECT_EQ(VtrFileSeek(handle, 1, 1, nullptr), 3);
  EXPECT_EQ(VtrFileSeek(handle, 0, 3, nullptr), -1);
  EXPECT_EQ(VtrFileSeek(handle, -1, 0, nullptr), -1);
  EXPECT_EQ(VtrFileClose(handle, nullptr), 0);

  // The low 32 bits of 1 << 40 are all zero, so narrowing this handle to an int would turn it into
  // descriptor 0, an open stream in most processes. It has to be refused like -1.
  for (VtrFileHandle bad : {VtrFileHandle{-1}, VtrFileHandle{1} << 40}) {
    EXPECT_EQ(VtrFileRead(bad, out, 1, nullptr), VTR_IO_FAILED);
    EXPECT_EQ(VtrFileWrite(bad, out, 1, nullptr), VTR_IO_FAILED);
    EXPECT_EQ(VtrFileSeek(bad, 0, 0, nullptr), -1);
    EXPECT_EQ(VtrFileClose(bad, nullptr), -1);
  }
  EXPECT_EQ(VtrFileOpen(nullptr, 0, 0, nullptr), VTR_FILE_FAILED);
  EXPECT_EQ(VtrFileOpen("", 0, 0, nullptr), VTR_FILE_FAILED);
  EXPECT_FALSE(Exists(folder.File("never")));
}

} // namespace
