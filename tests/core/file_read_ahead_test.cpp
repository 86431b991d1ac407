// Read-ahead of file objects: random reads, seeks, writes and truncations compared with a model
// of the file and with the bytes on disk; the callback calls a load and a walk over every value
// cost; failing callbacks still fail the read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <vtdic.h>

#include "core/thread_io.h"
#include "temp_folder.h"

namespace {

std::vector<uint8_t> RandomBytes(std::mt19937 &random, size_t count) {
  std::vector<uint8_t> bytes(count);
  for (auto &byte : bytes)
    byte = static_cast<uint8_t>(random());
  return bytes;
}

void WriteFile(const std::string &path, const std::vector<uint8_t> &bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char *>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> FileBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What a file object must do, kept as plain bytes and a position.
struct FileModel {
  std::vector<uint8_t> bytes;
  uint32_t position = 0;

  // The bytes a read of count gets: what lies between the position and the end.
  uint32_t Readable(uint32_t count) const {
    return position < bytes.size() ? std::min<uint32_t>(count, bytes.size() - position) : 0;
  }
  void Write(const std::vector<uint8_t> &data) {
    if (position + data.size() > bytes.size())
      bytes.resize(position + data.size(), 0); // a gap reads as zeros
    std::copy(data.begin(), data.end(), bytes.begin() + position);
    position += static_cast<uint32_t>(data.size());
  }
};

// Read sizes around the points where the read-ahead changes course: within one piece, at half
// a piece (straight to the file from there), at a whole piece and beyond.
uint32_t ReadSize(std::mt19937 &random) {
  static const uint32_t kEdges[] = {kFilePieceSize / 2 - 1, kFilePieceSize / 2,
                                    kFilePieceSize - 1,     kFilePieceSize,
                                    kFilePieceSize + 1,     2 * kFilePieceSize + 7};
  switch (random() % 5) {
  case 0:
    return 1 + random() % 16;
  case 1:
    return 1 + random() % 400;
  case 2:
    return 1 + random() % 20000;
  case 3:
    return kEdges[random() % std::size(kEdges)];
  default:
    return random() % 150000;
  }
}

struct Backend {
  const char *name;
  uint16_t flags;
  bool truncates; // only descriptors can be cut; the callbacks have no call for it
};

class FileReadAheadModel : public testing::TestWithParam<Backend> {};

TEST_P(FileReadAheadModel, RandomOperationsMatchTheModelAndTheDisk) {
  constexpr uint32_t kLargest = 400000; // writes stay below, so the file stays small
  TempFolder folder;
  const std::string path = folder.File("random.bin");
  std::mt19937 random(20261225);
  FileModel model;
  model.bytes = RandomBytes(random, 200000); // a few pieces
  WriteFile(path, model.bytes);

  VDicomFile file;
  ASSERT_EQ(file.Open(path.c_str(), GetParam().flags), 1u);
  std::vector<uint8_t> out;
  for (int step = 0; step < 3000; ++step) {
    SCOPED_TRACE(testing::Message() << "step " << step << " at " << model.position);
    const uint32_t size = static_cast<uint32_t>(model.bytes.size());
    switch (random() % 10) {
    case 0:
    case 1:
    case 2:
    case 3: { // read
      const uint32_t count = ReadSize(random);
      const uint32_t readable = model.Readable(count);
      out.assign(count, 0xEE);
      ASSERT_EQ(file.Read(out.data(), count), readable == count ? 1u : 0u) << count;
      ASSERT_TRUE(std::equal(out.begin(), out.begin() + readable,
                             model.bytes.begin() + std::min(model.position, size)))
          << count;
      model.position += readable;
      break;
    }
    case 4:
    case 5: { // near the position: mostly within what was read ahead
      const int64_t offset = static_cast<int64_t>(random() % 4000) - 2000;
      const int64_t target = int64_t{model.position} + offset;
      ASSERT_EQ(file.Seek(offset, kSeekCurrent), target >= 0 ? 1u : 0u);
      if (target >= 0)
        model.position = static_cast<uint32_t>(target);
      break;
    }
    case 6: { // anywhere, also past the end
      const int64_t target = random() % (size + 2000);
      const bool fromEnd = random() % 2;
      ASSERT_EQ(file.Seek(fromEnd ? target - size : target, fromEnd ? kSeekEnd : kSeekStart), 1u);
      model.position = static_cast<uint32_t>(target);
      break;
    }
    case 7:
    case 8: { // write
      const uint32_t count = 1 + random() % (random() % 4 ? 300 : 70000);
      if (model.position + count > kLargest)
        break;
      const std::vector<uint8_t> data = RandomBytes(random, count);
      ASSERT_EQ(file.Write(data.data(), count), 1u);
      model.Write(data);
      break;
    }
    default: // truncate at the position
      if (model.position > kLargest)
        break;
      ASSERT_EQ(file.Write(nullptr, 0), GetParam().truncates ? 1u : 0u);
      if (GetParam().truncates)
        model.bytes.resize(model.position, 0);
    }
    ASSERT_EQ(file.Tell(), model.position);
    ASSERT_EQ(file.GetSize(), model.bytes.size());
    if (step % 100 == 0) {
      ASSERT_EQ(FileBytes(path), model.bytes); // every write reached the file
    }
  }
  file.Close(1);
  EXPECT_EQ(FileBytes(path), model.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Backends, FileReadAheadModel,
    testing::Values(Backend{"Descriptor", kFileRead | kFileWrite | kFileOwned, true},
                    Backend{"Callbacks", kFileCallbacks | kFileRead | kFileWrite | kFileOwned,
                            false}),
    [](const testing::TestParamInfo<Backend> &info) { return info.param.name; });

// Calls through the thread's callbacks, forwarded to the kernel's defaults. The pointer of the
// file is followed, so that every read is known by where it starts.
struct CallLog {
  int opens = 0, reads = 0, writes = 0, seeks = 0, closes = 0;
  int64_t pointer = 0;
  std::vector<std::pair<int64_t, uint32_t>> readsAt; // (offset, count asked for)
  uint64_t bytesRead = 0;
  int failReadsAfter = -1; // reads that still succeed; -1: all
  int Calls() const { return opens + reads + writes + seeks + closes; }
};

CallLog &LogOf(void *user) { return *static_cast<CallLog *>(user); }

VtrFileHandle LoggedOpen(const char *name, int mode, int permission, void *user) {
  ++LogOf(user).opens;
  LogOf(user).pointer = 0;
  return VtrFileOpen(name, mode, permission, nullptr);
}
uint32_t LoggedRead(VtrFileHandle handle, void *buffer, uint32_t count, void *user) {
  CallLog &log = LogOf(user);
  ++log.reads;
  if (log.failReadsAfter == 0)
    return VTR_IO_FAILED;
  if (log.failReadsAfter > 0)
    --log.failReadsAfter;
  log.readsAt.emplace_back(log.pointer, count);
  const uint32_t read = VtrFileRead(handle, buffer, count, nullptr);
  if (read != VTR_IO_FAILED) {
    log.pointer += read;
    log.bytesRead += read;
  }
  return read;
}
uint32_t LoggedWrite(VtrFileHandle handle, const void *buffer, uint32_t count, void *user) {
  ++LogOf(user).writes;
  const uint32_t written = VtrFileWrite(handle, buffer, count, nullptr);
  if (written != VTR_IO_FAILED)
    LogOf(user).pointer += written;
  return written;
}
int64_t LoggedSeek(VtrFileHandle handle, int64_t offset, int origin, void *user) {
  ++LogOf(user).seeks;
  const int64_t reached = VtrFileSeek(handle, offset, origin, nullptr);
  if (reached >= 0)
    LogOf(user).pointer = reached;
  return reached;
}
int LoggedClose(VtrFileHandle handle, void *user) {
  ++LogOf(user).closes;
  return VtrFileClose(handle, nullptr);
}

// Routes the calling thread's file access through a log while it lives.
class LoggedIo {
public:
  explicit LoggedIo(CallLog &log) : users_{&log, &log, &log, &log, &log} { Exchange(); }
  ~LoggedIo() { Exchange(); }
  LoggedIo(const LoggedIo &) = delete;
  LoggedIo &operator=(const LoggedIo &) = delete;

private:
  void Exchange() {
    vtdic::ExchangeThreadIo(open_, read_, write_, seek_, close_, users_[0], users_[1], users_[2],
                            users_[3], users_[4]);
  }
  VtrFileOpenFn open_ = LoggedOpen;
  VtrFileReadFn read_ = LoggedRead;
  VtrFileWriteFn write_ = LoggedWrite;
  VtrFileSeekFn seek_ = LoggedSeek;
  VtrFileCloseFn close_ = LoggedClose;
  void *users_[5];
};

constexpr uint32_t kContentSequence = VTDIC_TAG(0x0040, 0xA730);
constexpr uint32_t kItem = VTDIC_TAG(0xFFFE, 0xE000);

void Put(VDicomDS &ds, _DICOMELEMENT *item, uint32_t tag, const std::string &value) {
  _DICOMELEMENT *element = ds.InsertElement(item, 1, tag, 0, 0, VTDIC_APPEND);
  ASSERT_NE(element, nullptr);
  ASSERT_EQ(ds.SetBinaryValue(element, value.data(), static_cast<uint32_t>(value.size())), 1u);
}

// 2,000 items of four short values each in one sequence: 10,001 elements of small values.
void WriteManyValues(const std::string &path) {
  VDicomDS ds;
  _DICOMELEMENT *sequence = ds.InsertElement(nullptr, 0, kContentSequence, 0, 1, VTDIC_APPEND);
  ASSERT_NE(sequence, nullptr);
  for (int index = 0; index < 2000; ++index) {
    _DICOMELEMENT *item = ds.InsertElement(sequence, 1, kItem, 0, 1, VTDIC_APPEND);
    ASSERT_NE(item, nullptr);
    const std::string number = std::to_string(index);
    Put(ds, item, VTDIC_TAG(0x0008, 0x0100), "C" + number + (number.size() % 2 ? "" : " "));
    Put(ds, item, VTDIC_TAG(0x0008, 0x0104), "value number " + number + " ");
    Put(ds, item, VTDIC_TAG(0x0040, 0xA010), "CONTAINS");
    Put(ds, item, VTDIC_TAG(0x0040, 0xA30A), number + "\\1.5" + (number.size() % 2 ? "" : " "));
  }
  ASSERT_EQ(ds.SaveDS(path.c_str(), 0), VTDIC_OK);
}

// Every element's value, in tree order, read one GetBinaryValue each.
std::string EveryValue(VDicomDS &ds, uint32_t *elements) {
  std::string all;
  *elements = 0;
  for (_DICOMELEMENT *element = ds.GetFirstElement(nullptr, 1, 1); element != nullptr;
       element = ds.GetNextElement(element, 0, 1)) {
    ++*elements;
    if (element->length == 0 || element->length == VTDIC_UNDEFINED_LENGTH)
      continue;
    std::string value(element->length, '\0');
    if (!ds.GetBinaryValue(element, value.data(), element->length))
      return "read failed";
    all += value;
  }
  return all;
}

TEST(FileReadAhead, ALoadAndEveryValueOfTenThousandElementsCostFewCallbacks) {
  TempFolder folder;
  const std::string path = folder.File("many.dcm");
  WriteManyValues(path);
  uint32_t elements = 0;
  std::string expected;
  {
    VDicomDS reference; // loaded from memory: no file calls at all
    std::vector<uint8_t> bytes = FileBytes(path);
    ASSERT_EQ(reference.LoadDSMemory(bytes.data(), static_cast<uint32_t>(bytes.size()), 0),
              VTDIC_OK);
    expected = EveryValue(reference, &elements);
    ASSERT_GE(elements, 10000u);
  }

  CallLog log;
  const int64_t size = static_cast<int64_t>(FileBytes(path).size());
  {
    LoggedIo logged(log);
    VDicomDS ds;
    ASSERT_EQ(ds.LoadDS(path.c_str(), 0), VTDIC_OK);
    uint32_t walked = 0;
    EXPECT_EQ(EveryValue(ds, &walked), expected);
    EXPECT_EQ(walked, elements);
  }
  EXPECT_LT(log.Calls(), 100);
  EXPECT_EQ(log.opens, 1);
  EXPECT_EQ(log.closes, 1);
  // Every byte came through the callbacks, and no read asks for less than the smallest
  // read-ahead unless it reaches the end of the file (the load's window once read its pieces
  // as a whole piece and a rest of 536 bytes).
  EXPECT_GE(log.bytesRead, static_cast<uint64_t>(size));
  for (const auto &[offset, count] : log.readsAt)
    EXPECT_GE(count, std::min<int64_t>(kFileFirstReadAhead, size - offset)) << offset;
}

// Small reads going forward read ahead in fills that double up to a piece; after a jump the
// next fill is small again, so scattered reads do not each pay for a whole piece.
TEST(FileReadAhead, FillsGrowWhileReadingForwardAndStartSmallAfterAJump) {
  TempFolder folder;
  const std::string path = folder.File("data.bin");
  std::mt19937 random(11);
  WriteFile(path, RandomBytes(random, 4 * kFilePieceSize));
  CallLog log;
  LoggedIo logged(log);
  VDicomFile file;
  ASSERT_EQ(file.Open(path.c_str(), kFileLoadByName), 1u);
  uint8_t out[10];
  for (uint32_t at = 0; at + sizeof out <= 3 * kFilePieceSize; at += 100) { // gaps between
    ASSERT_EQ(file.Seek(at, kSeekStart), 1u);
    ASSERT_EQ(file.Read(out, sizeof out), 1u);
  }
  ASSERT_EQ(file.Seek(1000, kSeekStart), 1u); // back
  ASSERT_EQ(file.Read(out, sizeof out), 1u);
  std::vector<uint32_t> counts;
  for (const auto &read : log.readsAt)
    counts.push_back(read.second);
  const uint32_t first = kFileFirstReadAhead;
  EXPECT_EQ(counts, (std::vector<uint32_t>{first, 2 * first, 4 * first, 8 * first, kFilePieceSize,
                                           kFilePieceSize, kFilePieceSize, first}));
}

TEST(FileReadAhead, SeeksWithinTheReadAheadBytesCallNothingAndWritesDropThem) {
  TempFolder folder;
  const std::string path = folder.File("data.bin");
  std::mt19937 random(7);
  const std::vector<uint8_t> data = RandomBytes(random, 3 * kFilePieceSize);
  WriteFile(path, data);
  CallLog log;
  LoggedIo logged(log);
  VDicomFile file;
  ASSERT_EQ(file.Open(path.c_str(), kFileCallbacks | kFileRead | kFileWrite | kFileOwned), 1u);
  const int opened = log.Calls();

  uint8_t out[16];
  ASSERT_EQ(file.Seek(1000, kSeekStart), 1u);
  ASSERT_EQ(file.Read(out, 16), 1u); // reads ahead from 1000
  for (int64_t at : {1000 + kFileFirstReadAhead - 10, 1000u, 3000u, 1016u}) {
    ASSERT_EQ(file.Seek(at, kSeekStart), 1u);
    ASSERT_EQ(file.Read(out, 10), 1u);
    EXPECT_EQ(std::memcmp(out, data.data() + at, 10), 0) << at;
  }
  EXPECT_EQ(log.Calls() - opened, 2) << "one seek and one read for all of it";

  const uint8_t written[4] = {1, 2, 3, 4};
  ASSERT_EQ(file.Seek(2000, kSeekStart), 1u);
  ASSERT_EQ(file.Write(written, 4), 1u);
  ASSERT_EQ(file.Seek(1998, kSeekStart), 1u);
  const int beforeRead = log.reads;
  ASSERT_EQ(file.Read(out, 8), 1u);
  EXPECT_EQ(log.reads, beforeRead + 1) << "the write dropped what was read ahead";
  EXPECT_EQ(std::memcmp(out + 2, written, 4), 0);
  EXPECT_EQ(out[0], data[1998]);
}

// A read callback that fails (at once or after the first piece) fails the read, however it
// was asked for, and the next read asks the callback again.
TEST(FileReadAhead, AFailingReadCallbackStillFailsTheRead) {
  struct Case {
    const char *what;
    uint32_t offset;
    uint32_t count;
    int goodReads;
  } const cases[] = {
      {"small read filling the read-ahead", 100, 10, 0},
      {"read straight to the file", 0, 2 * kFilePieceSize, 0},
      {"second piece of a large read", 0, 2 * kFilePieceSize, 1},
      {"rest after what was read ahead", kFilePieceSize - 5, 20, 0},
  };
  TempFolder folder;
  const std::string path = folder.File("data.bin");
  std::mt19937 random(3);
  const std::vector<uint8_t> data = RandomBytes(random, 3 * kFilePieceSize);
  WriteFile(path, data);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    CallLog log;
    LoggedIo logged(log);
    VDicomFile file;
    ASSERT_EQ(file.Open(path.c_str(), kFileLoadByName), 1u);
    std::vector<uint8_t> out(c.count);
    if (c.offset == kFilePieceSize - 5) { // read ahead from 0 first
      ASSERT_EQ(file.Read(out.data(), 1), 1u);
    }
    log.failReadsAfter = c.goodReads;
    ASSERT_EQ(file.Seek(c.offset, kSeekStart), 1u);
    EXPECT_EQ(file.Read(out.data(), c.count), 0u);
    const int reads = log.reads;
    log.failReadsAfter = -1;
    ASSERT_EQ(file.Seek(c.offset, kSeekStart), 1u);
    ASSERT_EQ(file.Read(out.data(), c.count), 1u);
    EXPECT_GT(log.reads, reads);
    EXPECT_TRUE(std::equal(out.begin(), out.end(), data.begin() + c.offset));
  }
}

TEST(FileReadAhead, AValueReadFailsWhenTheReadCallbackFails) {
  TempFolder folder;
  const std::string path = folder.File("many.dcm");
  WriteManyValues(path);
  CallLog log;
  LoggedIo logged(log);
  VDicomDS ds;
  ASSERT_EQ(ds.LoadDS(path.c_str(), 0), VTDIC_OK);
  _DICOMELEMENT *last = ds.GetLastElement(nullptr, 0, 1); // the last item's last value
  ASSERT_NE(last, nullptr);
  ASSERT_GT(last->length, 0u);
  log.failReadsAfter = 0;
  std::string value(last->length, '\0');
  EXPECT_EQ(ds.GetBinaryValue(last, value.data(), last->length), 0u);
  log.failReadsAfter = -1;
  EXPECT_EQ(ds.GetBinaryValue(last, value.data(), last->length), 1u);
  EXPECT_EQ(value.substr(0, 4), "1999");
}

} // namespace
