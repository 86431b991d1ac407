// Temporary files: unique "DIC" names made exclusively, and nothing left behind by scratch
// files, not even when the process is killed.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vtdic.h>

#include "temp_folder.h"

namespace {

// Opens a temporary file that stays in its folder under its own name, so the tests can list it and
// read its mode. A kFileScratch file does not show up there.
constexpr uint16_t kKeptTemporary = kFileCreate | kFileRead | kFileWrite | kFileTemporary | kFileOwned;

TEST(FileTemp, ScratchFilesLeaveNothingInTheirFolder) {
  TempFolder folder;
  const uint8_t bytes[5] = {1, 2, 3, 4, 5};
  // Runs the same steps with and without kFileCallbacks. The cast is needed because | promotes to
  // int, while the list needs elements of one type.
  for (uint16_t flags : {uint16_t{kFileScratch}, uint16_t(kFileScratch | kFileCallbacks)}) {
    SCOPED_TRACE(flags);
    VDicomFile file;
    ASSERT_EQ(file.Open(folder.Path().c_str(), flags), 1u);
    // The name stays the folder that was passed in; no generated file name is reported.
    EXPECT_EQ(file.GetName(), folder.Path());
    ASSERT_EQ(file.Write(bytes, 5), 1u);
    ASSERT_EQ(file.Seek(0, kSeekStart), 1u);
    uint8_t out[5];
    EXPECT_EQ(file.Read(out, 5), 1u);
    EXPECT_EQ(out[4], 5);
    // Checked while the file is still open, not just after Close, so cleanup at closing time would
    // not be enough to pass.
    EXPECT_TRUE(folder.Entries().empty());
    file.Close(0);
    EXPECT_TRUE(folder.Entries().empty());
  }
}

TEST(FileTemp, KeptTemporaryFileIsPrivateAndUniquelyNamed) {
  TempFolder folder;
  VDicomFile first;
  VDicomFile second;
  ASSERT_EQ(first.Open(folder.Path().c_str(), kKeptTemporary), 1u);
  ASSERT_EQ(second.Open(folder.Path().c_str(), kKeptTemporary | kFileCallbacks), 1u);
  const auto names = folder.Entries();
  ASSERT_EQ(names.size(), 2u);
  // rfind with start position 0 can match only at the beginning, so a result of 0 means the name
  // starts with "DIC". The mask 0777 drops the file type bits, leaving 0600: read and write for
  // the owner alone.
  for (const std::string &name : names) {
    EXPECT_EQ(name.rfind("DIC", 0), 0u) << name;
    struct stat info;
    ASSERT_EQ(::stat(folder.File(name).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << name;
  }
  EXPECT_NE(names[0], names[1]);
}

TEST(FileTemp, FolderFailuresAreReported) {
  TempFolder folder;
  VDicomFile file;
  EXPECT_EQ(file.Open(folder.File("no/such/folder").c_str(), kFileScratch), 0u);
  EXPECT_EQ(file.Open(folder.File("no/such/folder").c_str(), kFileScratch | kFileCallbacks), 0u);
  EXPECT_EQ(file.GetHandle(), kFileNoHandle);
}

TEST(FileTemp, EmptyNameUsesTheSystemFolderOfTheThread) {
  TempFolder folder;
  const char *saved = std::getenv("TMPDIR");
  // Copied because setenv may invalidate the pointer from getenv. Afterwards saved serves only to
  // tell an unset variable from a set one.
  const std::string previous = saved ? saved : "";
  ::setenv("TMPDIR", folder.Path().c_str(), 1);
  // A new thread takes the system's folder when its record is made.
  unsigned int opened = 0;
  // The join comes before TMPDIR is restored and before opened is read, so the thread sees the
  // test's folder and there is no data race.
  std::thread([&] {
    VDicomFile file;
    opened = file.Open("", kKeptTemporary);
  }).join();
  if (saved)
    ::setenv("TMPDIR", previous.c_str(), 1);
  else
    ::unsetenv("TMPDIR");
  EXPECT_EQ(opened, 1u);
  EXPECT_EQ(folder.Entries().size(), 1u);
}

TEST(FileTemp, KilledProcessLeavesNothingBehind) {
  TempFolder folder;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child leaves only through _exit or the signal. A normal return would run the TempFolder
  // destructor and remove the folder the parent is about to inspect.
  if (child == 0) {
    static VDicomFile files[4];
    const uint8_t bytes[4096] = {1};
    const uint16_t flags[4] = {kFileScratch, kFileScratch | kFileCallbacks, kFileMessage, kFileScratch};
    for (int i = 0; i < 4; ++i)
      if (!files[i].Open(folder.Path().c_str(), flags[i]) || !files[i].Write(bytes, sizeof bytes))
        ::_exit(1);
    ::raise(SIGKILL);
    ::_exit(2);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // WTERMSIG has a meaning only for a child ended by a signal, so this is asserted first. Exit
  // code 1 means an open or write failed, 2 that the child outlived SIGKILL.
  ASSERT_TRUE(WIFSIGNALED(status)) << "child exit " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
  EXPECT_TRUE(folder.Entries().empty());
}

} // namespace
