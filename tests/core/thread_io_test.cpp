// Per-thread I/O callbacks: exchanging, adopting, and files that follow their thread's
// callbacks while other threads keep the defaults.
#include <gtest/gtest.h>

#include <algorithm>
#include <barrier>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <vtdic/file.h>

#include "core/thread_io.h"
#include "temp_folder.h"

namespace {

using vtdic::CurrentThreadIo;
using vtdic::IoCallbacks;

// Checks that each thread owns its record of I/O callbacks, user data, kernel settings and
// temporary folder, and that VDicomFile uses the record of the thread it runs on. Most tests do
// their work inside OnNewThread, which joins at once: the body starts from the defaults, and its
// changes vanish with the thread instead of leaking into the next test. One set of callbacks
// records into a Log and forwards to the kernel, while another serves a file from memory and can
// refuse seeks.
template <class Body> void OnNewThread(Body body) { std::thread(body).join(); }

// Compares field by field, so a member added to IoCallbacks must be added here too, or the tests
// will not notice when it changes.
bool SameCallbacks(const IoCallbacks &a, const IoCallbacks &b) {
  return a.open == b.open && a.read == b.read && a.write == b.write && a.seek == b.seek &&
         a.close == b.close && a.openUser == b.openUser && a.readUser == b.readUser &&
         a.writeUser == b.writeUser && a.seekUser == b.seekUser && a.closeUser == b.closeUser;
}

// What went through the recording callbacks, which forward to the kernel's defaults.
struct Log {
  std::vector<int> openModes;
  std::vector<int> permissions;
  uint64_t bytesRead = 0;
  uint64_t bytesWritten = 0;
  // The largest count asked for, not the largest transferred, so it bounds the request size even
  // when a read comes back short.
  uint32_t largestPiece = 0;
  int closes = 0;
};

Log &LogOf(void *user) { return *static_cast<Log *>(user); }

VtrFileHandle RecordOpen(const char *name, int mode, int permission, void *user) {
  // Logged before the call is forwarded, so an open that then fails still leaves its mode and
  // permission in the log.
  LogOf(user).openModes.push_back(mode);
  LogOf(user).permissions.push_back(permission);
  return VtrFileOpen(name, mode, permission, nullptr);
}
uint32_t RecordRead(VtrFileHandle handle, void *buffer, uint32_t count, void *user) {
  uint32_t n = VtrFileRead(handle, buffer, count, nullptr);
  // The failure value comes back in the same unsigned type as a byte count, so it must be filtered
  // out before it is added to the total.
  LogOf(user).bytesRead += n == VTR_IO_FAILED ? 0 : n;
  LogOf(user).largestPiece = std::max(LogOf(user).largestPiece, count);
  return n;
}
uint32_t RecordWrite(VtrFileHandle handle, const void *buffer, uint32_t count, void *user) {
  uint32_t n = VtrFileWrite(handle, buffer, count, nullptr);
  LogOf(user).bytesWritten += n == VTR_IO_FAILED ? 0 : n;
  LogOf(user).largestPiece = std::max(LogOf(user).largestPiece, count);
  return n;
}
int64_t RecordSeek(VtrFileHandle handle, int64_t offset, int origin, void *user) {
  return VtrFileSeek(handle, offset, origin, nullptr);
}
int RecordClose(VtrFileHandle handle, void *user) {
  ++LogOf(user).closes;
  return VtrFileClose(handle, nullptr);
}

// ExchangeThreadIo writes the previous values back into its arguments, which is why each one is a
// separate variable. They are dropped here, so the recording stays installed until the thread
// ends, and the log must outlive all file use on that thread.
void InstallRecording(Log &log) {
  VtrFileOpenFn open = RecordOpen;
  VtrFileReadFn read = RecordRead;
  VtrFileWriteFn write = RecordWrite;
  VtrFileSeekFn seek = RecordSeek;
  VtrFileCloseFn close = RecordClose;
  void *users[5] = {&log, &log, &log, &log, &log};
  vtdic::ExchangeThreadIo(open, read, write, seek, close, users[0], users[1], users[2], users[3],
                          users[4]);
}

// Writes data to path through the thread's callbacks and reads it back.
bool RoundTrip(const std::string &path, const std::vector<uint8_t> &data) {
  const auto size = static_cast<uint32_t>(data.size());
  VDicomFile file;
  if (!file.Open(path.c_str(), kFileSaveByName) || !file.Write(data.data(), size))
    return false;
  // Closing first lets the same object be opened again for loading. That second open is left to
  // the destructor, and together they make the two closes that the caller counts.
  file.Close(0);
  std::vector<uint8_t> back(data.size());
  if (!file.Open(path.c_str(), kFileLoadByName) || !file.Read(back.data(), size))
    return false;
  return back == data;
}

TEST(ThreadIo, NewThreadsStartWithTheKernelDefaults) {
  OnNewThread([] {
    const vtdic::ThreadIo &io = CurrentThreadIo();
    EXPECT_TRUE(SameCallbacks(io.callbacks, vtdic::DefaultThreadIo().callbacks));
    EXPECT_EQ(io.callbacks.open, &VtrFileOpen);
    EXPECT_EQ(io.callbacks.close, &VtrFileClose);
    EXPECT_EQ(io.callbacks.openUser, nullptr);
    EXPECT_FALSE(io.tempFolder.empty());
    // A second call must return the same object: the reference is to the thread's own lasting
    // record, not to a copy.
    EXPECT_EQ(&CurrentThreadIo(), &io);
  });
}

TEST(ThreadIo, ExchangeInstallsGivenCallbacksAndSwapsAllUserData) {
  OnNewThread([] {
    // Only the addresses of a and b matter; they are two distinct user pointers that can be
    // recognised after the exchange.
    int a = 0, b = 0;
    VtrFileOpenFn open = RecordOpen;
    VtrFileReadFn read = nullptr; // kept
    VtrFileWriteFn write = nullptr;
    VtrFileSeekFn seek = RecordSeek;
    VtrFileCloseFn close = nullptr;
    void *openUser = &a, *readUser = &b, *writeUser = nullptr, *seekUser = nullptr,
         *closeUser = &a;
    vtdic::ExchangeThreadIo(open, read, write, seek, close, openUser, readUser, writeUser,
                            seekUser, closeUser);
    const IoCallbacks &now = CurrentThreadIo().callbacks;
    EXPECT_EQ(now.open, &RecordOpen);
    EXPECT_EQ(now.read, &VtrFileRead);
    EXPECT_EQ(now.seek, &RecordSeek);
    EXPECT_EQ(now.close, &VtrFileClose);
    EXPECT_EQ(now.openUser, &a);
    EXPECT_EQ(now.readUser, &b); // user data is swapped even where the callback was kept
    EXPECT_EQ(now.closeUser, &a);
    // Every slot hands back the previous value, so a second exchange restores everything.
    EXPECT_EQ(open, &VtrFileOpen);
    EXPECT_EQ(read, &VtrFileRead);
    EXPECT_EQ(close, &VtrFileClose);
    EXPECT_EQ(openUser, nullptr);
    // The variables now hold the previous values, including those for the slots passed as null, so
    // the same call in the same order undoes the first.
    vtdic::ExchangeThreadIo(open, read, write, seek, close, openUser, readUser, writeUser,
                            seekUser, closeUser);
    EXPECT_TRUE(SameCallbacks(CurrentThreadIo().callbacks, vtdic::DefaultThreadIo().callbacks));
  });
}

TEST(ThreadIo, AdoptTakesCallbacksAndKernelSettingsButKeepsTheFolder) {
  Log log;
  // Declared outside both threads so that the copy of the first thread's record is still there
  // after that thread has ended.
  vtdic::ThreadIo host;
  OnNewThread([&] {
    VtrSetThreadSettings(77);
    InstallRecording(log);
    host = CurrentThreadIo();
    // Differs from the folder of the second thread, so a folder adopted by mistake would show in
    // the comparison below.
    host.tempFolder = "/somewhere/else";
  });
  OnNewThread([&] {
    const std::string folder = CurrentThreadIo().tempFolder;
    // The 77 set on the first thread is not visible here, so the later 77 can only have come from
    // the adoption.
    EXPECT_EQ(VtrGetThreadSettings(), 0);
    vtdic::AdoptThreadIo(host);
    EXPECT_TRUE(SameCallbacks(CurrentThreadIo().callbacks, host.callbacks));
    EXPECT_EQ(CurrentThreadIo().kernelSettings, 77);
    EXPECT_EQ(VtrGetThreadSettings(), 77);
    EXPECT_EQ(CurrentThreadIo().tempFolder, folder);
    vtdic::AdoptThreadIo(CurrentThreadIo()); // its own record: nothing changes
    EXPECT_TRUE(SameCallbacks(CurrentThreadIo().callbacks, host.callbacks));
  });
}

TEST(ThreadIo, FilesFollowTheirThreadsCallbacksOnly) {
  TempFolder folder;
  std::vector<uint8_t> data(150000);
  // The cast keeps the low byte: i = 37 gives 259, stored as 3. Neighbouring bytes differ, so a
  // shifted or repeated piece fails the comparison.
  for (size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<uint8_t>(i * 7);
  Log log;
  // The first meeting holds the plain thread back until the recording is installed. The second
  // keeps both threads alive until both round trips are done, so the two sets of callbacks really
  // coexist.
  std::barrier both(2);
  // Each flag is written by one thread and read only after the joins, so no lock is needed.
  bool redirectedOk = false, plainOk = false, plainHasDefaults = false;

  std::thread redirected([&] {
    InstallRecording(log);
    both.arrive_and_wait(); // the other thread runs with its defaults meanwhile
    redirectedOk = RoundTrip(folder.File("redirected"), data);
    both.arrive_and_wait();
  });
  std::thread plain([&] {
    both.arrive_and_wait();
    plainHasDefaults =
        SameCallbacks(CurrentThreadIo().callbacks, vtdic::DefaultThreadIo().callbacks);
    plainOk = RoundTrip(folder.File("plain"), data);
    both.arrive_and_wait();
  });
  redirected.join();
  plain.join();

  EXPECT_TRUE(redirectedOk);
  EXPECT_TRUE(plainOk);
  EXPECT_TRUE(plainHasDefaults);
  // Exactly the redirected thread's bytes went through the callbacks, in pieces.
  EXPECT_EQ(log.bytesWritten, data.size());
  EXPECT_EQ(log.bytesRead, data.size());
  EXPECT_LE(log.largestPiece, kFilePieceSize);
  EXPECT_EQ(log.closes, 2);
  // Save by name: read-write, create, truncate; load by name: read only. Binary and random.
  EXPECT_EQ(log.openModes, (std::vector<int>{0x0302 | 0x8010, 0x0000 | 0x8010}));
  EXPECT_EQ(log.permissions, (std::vector<int>{0x180, 0x180}));

  // The thread's record went with it: a new thread starts from the defaults again.
  OnNewThread([] {
    EXPECT_TRUE(SameCallbacks(CurrentThreadIo().callbacks, vtdic::DefaultThreadIo().callbacks));
  });
}

TEST(ThreadIo, DeleteOnCloseAsksTheCallbacksForATemporaryFile) {
  TempFolder folder;
  Log log;
  OnNewThread([&] {
    InstallRecording(log);
    VDicomFile file;
    ASSERT_EQ(file.Open(folder.File("gone").c_str(),
                        kFileCreate | kFileWrite | kFileCallbacks | kFileOwned | kFileDeleteOnClose),
              1u);
    // The file is still open at this point, so the name must already be gone from the folder and
    // not merely go away at close.
    EXPECT_TRUE(folder.Entries().empty());
  });
  EXPECT_EQ(log.openModes, (std::vector<int>{0x0302 | 0x0040 | 0x8010}));
}

// A stand-in file in memory whose seeks can be made to fail.
struct SeekLimitedFile {
  std::string bytes;
  int64_t pointer = 0;
  // The limit itself is still allowed: with 100, a seek to 100 works and one to 101 returns -1.
  int64_t seekLimit = 0; // seeks beyond fail
};

SeekLimitedFile &FileOf(void *user) { return *static_cast<SeekLimitedFile *>(user); }

// The handle is a dummy that the other callbacks ignore; they find their file through the user
// pointer.
VtrFileHandle LimitedOpen(const char *, int, int, void *) { return 1; }
uint32_t LimitedRead(VtrFileHandle, void *buffer, uint32_t count, void *user) {
  SeekLimitedFile &file = FileOf(user);
  // Clamps to what is left: at 98 of 100 bytes, a request for 8 gives 2. The pointer must not be
  // past the end, or the negative difference would become a huge count.
  const auto n = static_cast<uint32_t>(
      std::min<int64_t>(count, static_cast<int64_t>(file.bytes.size()) - file.pointer));
  std::memcpy(buffer, file.bytes.data() + file.pointer, n);
  file.pointer += n;
  return n;
}
int64_t LimitedSeek(VtrFileHandle, int64_t offset, int origin, void *user) {
  SeekLimitedFile &file = FileOf(user);
  const int64_t base =
      origin == 0 ? 0 : origin == 1 ? file.pointer : static_cast<int64_t>(file.bytes.size());
  // A refused seek leaves the pointer where it was, so a read that followed without a new seek
  // would return bytes from the old position.
  if (base + offset > file.seekLimit)
    return -1;
  return file.pointer = base + offset;
}
int LimitedClose(VtrFileHandle, void *) { return 0; }

TEST(ThreadIo, FailedCallbackSeekIsRetriedBeforeTheNextRead) {
  OnNewThread([] {
    SeekLimitedFile stand;
    // Each byte holds its own index, so the value read tells which position it came from.
    for (int i = 0; i < 100; ++i)
      stand.bytes += static_cast<char>(i);
    // Equal to the file's size, so a seek to the end is still allowed while the file is opened and
    // measured.
    stand.seekLimit = 100;
    VtrFileOpenFn open = LimitedOpen;
    VtrFileReadFn read = LimitedRead;
    VtrFileWriteFn write = nullptr;
    VtrFileSeekFn seek = LimitedSeek;
    VtrFileCloseFn close = LimitedClose;
    void *user = &stand, *readUser = &stand, *writeUser = nullptr, *seekUser = &stand,
         *closeUser = nullptr;
    vtdic::ExchangeThreadIo(open, read, write, seek, close, user, readUser, writeUser, seekUser,
                            closeUser);

    VDicomFile file;
    ASSERT_EQ(file.Open("stand-in", kFileLoadByName), 1u);
    EXPECT_EQ(file.GetSize(), 100u);
    stand.seekLimit = 40;
    EXPECT_EQ(file.Seek(50, kSeekStart), 0u);
    EXPECT_EQ(file.Tell(), 50u); // the requested position is taken even so
    uint8_t byte = 0;
    // The seek to 50 is tried again and the limit of 40 refuses it again, so the read must give
    // nothing rather than bytes from the old position.
    EXPECT_EQ(file.Read(&byte, 1), 0u);
    stand.seekLimit = 100;
    EXPECT_EQ(file.Read(&byte, 1), 1u);
    // With the limit lifted the retry succeeds, and the value 50 shows that the read came from the
    // requested position.
    EXPECT_EQ(byte, 50);
    EXPECT_EQ(file.Read(&byte, 1), 1u); // the pointer is known now: no seek needed
    EXPECT_EQ(byte, 51);
  });
}

} // namespace
