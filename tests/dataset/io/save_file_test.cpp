// Saving by file name: a temporary file beside the target, renamed over it when complete.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

#include <vtdic/dataset.h>

#include "core/thread_io.h"
#include "temp_folder.h"
#include "tree_dump.h"

namespace {

std::string Contents(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void Text(VDicomDS &ds, uint32_t tag, const std::string &text) {
  _DICOMELEMENT *element = ds.InsertElement(nullptr, 0, tag, 0, 0, 0);
  ds.SetBinaryValue(element, text.data(), static_cast<uint32_t>(text.size()));
}

class SaveFile : public testing::Test {
protected:
  void SetUp() override {
    Text(ds_, 0x00100010u, "DOE^J ");
    target_ = folder_.File("out.dcm");
    std::ofstream(target_, std::ios::binary) << "OLD CONTENT";
  }
  TempFolder folder_;
  VDicomDS ds_;
  std::string target_;
};

TEST_F(SaveFile, ReplacesTheTargetAndKeepsItsPermissions) {
  ASSERT_EQ(::chmod(target_.c_str(), 0640), 0);
  ASSERT_EQ(ds_.SaveDS(target_.c_str(), 0), VTDIC_OK);
  EXPECT_EQ(Contents(target_).substr(128, 4), "DICM");
  struct stat status;
  ASSERT_EQ(::stat(target_.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  EXPECT_EQ(folder_.Entries(), std::vector<std::string>{"out.dcm"});
}

// A file that did not exist gets a new file's permissions, as the process's umask leaves them.
TEST_F(SaveFile, NewFileTakesTheUmask) {
  const std::string fresh = folder_.File("new.dcm");
  for (mode_t mask : {mode_t{022}, mode_t{077}}) {
    std::filesystem::remove(fresh);
    const mode_t previous = ::umask(mask);
    const uint16_t result = ds_.SaveDS(fresh.c_str(), 0);
    ::umask(previous);
    ASSERT_EQ(result, VTDIC_OK);
    struct stat status;
    ASSERT_EQ(::stat(fresh.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0666u & ~mask) << "umask " << mask;
  }
}

TEST_F(SaveFile, FailureLeavesTheOldFileAndNoTemporary) {
  Text(ds_, 0x00204000u, std::string(70000, 'x')); // too long for LT's length field
  EXPECT_EQ(ds_.SaveDS(target_.c_str(), 0x0025), VTDIC_ERR_WRITE);
  EXPECT_EQ(Contents(target_), "OLD CONTENT");
  EXPECT_EQ(folder_.Entries(), std::vector<std::string>{"out.dcm"});
  EXPECT_EQ(ds_.SaveDS(target_.c_str(), 0x0018), VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(Contents(target_), "OLD CONTENT");
}

TEST_F(SaveFile, TargetsThatCannotBeReplaced) {
  EXPECT_EQ(ds_.SaveDS(folder_.Path().c_str(), 0), VTDIC_ERR_OPEN);
  EXPECT_EQ(ds_.SaveDS(folder_.File("missing/out.dcm").c_str(), 0), VTDIC_ERR_OPEN);
  EXPECT_EQ(ds_.SaveDS(static_cast<const char *>(nullptr), 0), VTDIC_ERR_OPEN);
  if (::geteuid() != 0) { // root may write anything
    ASSERT_EQ(::chmod(target_.c_str(), 0444), 0);
    EXPECT_EQ(ds_.SaveDS(target_.c_str(), 0), VTDIC_ERR_OPEN);
    EXPECT_EQ(Contents(target_), "OLD CONTENT");
  }
}

// The values still come from the old file while the new one is written under another name.
TEST_F(SaveFile, OverTheFileTheDataSetReadsFrom) {
  ASSERT_EQ(ds_.SaveDS(target_.c_str(), 0x0025), VTDIC_OK);
  VDicomDS loaded;
  ASSERT_EQ(loaded.LoadDS(target_.c_str(), 0), VTDIC_OK);
  const auto before = rw::Dump(loaded);
  ASSERT_EQ(loaded.SaveDS(target_.c_str(), 0x0029), VTDIC_OK);
  EXPECT_EQ(rw::Dump(loaded), before);
  VDicomDS again;
  ASSERT_EQ(again.LoadDS(target_.c_str(), 0), VTDIC_OK);
  uint16_t flags;
  again.GetInfoDS(nullptr, &flags);
  EXPECT_EQ(flags, 0x0029);
  std::vector<std::string> withoutMeta;
  for (const std::string &line : rw::Dump(again))
    if (line.rfind("0 0002,", 0) != 0)
      withoutMeta.push_back(line);
  EXPECT_EQ(withoutMeta, std::vector<std::string>(before.end() - 1, before.end()));
}

// Saving through a symbolic link writes the file it leads to and keeps the link.
struct LinkCase {
  const char *name;
  std::vector<std::pair<std::string, std::string>> links; // link name, what it holds
  std::string saveTo;
  std::string target; // the file that gets the data set
  bool targetExists;
};

void PrintTo(const LinkCase &c, std::ostream *out) { *out << c.name; }

class SaveThroughLink : public testing::TestWithParam<LinkCase> {};

TEST_P(SaveThroughLink, WritesTheTargetAndKeepsTheLink) {
  const LinkCase &c = GetParam();
  TempFolder folder;
  std::filesystem::create_directory(folder.File("data"));
  const std::string target = folder.File(c.target);
  if (c.targetExists)
    std::ofstream(target, std::ios::binary) << "OLD CONTENT";
  for (const auto &[link, holds] : c.links) {
    const std::string contents = holds.front() == '/' ? folder.Path() + holds : holds;
    std::filesystem::create_symlink(contents, folder.File(link));
  }
  VDicomDS ds;
  Text(ds, 0x00100010u, "DOE^J ");
  ASSERT_EQ(ds.SaveDS(folder.File(c.saveTo).c_str(), 0), VTDIC_OK);
  for (const auto &[link, holds] : c.links)
    EXPECT_TRUE(std::filesystem::is_symlink(folder.File(link))) << link;
  EXPECT_EQ(Contents(target).substr(128, 4), "DICM");
  VDicomDS back;
  ASSERT_EQ(back.LoadDS(folder.File(c.saveTo).c_str(), 0), VTDIC_OK);
  EXPECT_NE(back.FindFirstElement(nullptr, 0x00100010u, 1), nullptr);
  // Nothing but the links and the target is left.
  size_t entries = 0;
  for (const auto &entry : std::filesystem::recursive_directory_iterator(folder.Path()))
    entries += entry.is_directory() ? 0 : 1;
  EXPECT_EQ(entries, c.links.size() + 1);
}

const LinkCase kLinkCases[] = {
    {"RelativeLinkInTheSameFolder", {{"link.dcm", "file.dcm"}}, "link.dcm", "file.dcm", true},
    {"RelativeLinkIntoAnotherFolder", {{"link.dcm", "data/file.dcm"}}, "link.dcm", "data/file.dcm", true},
    {"AbsoluteLink", {{"link.dcm", "/data/file.dcm"}}, "link.dcm", "data/file.dcm", true},
    // Relative to the folder of the link that holds it, not to the first link's.
    {"ChainOfLinks", {{"link.dcm", "data/second.dcm"}, {"data/second.dcm", "file.dcm"}}, "link.dcm",
     "data/file.dcm", true},
    {"LinkToAFileNotYetThere", {{"link.dcm", "data/new.dcm"}}, "link.dcm", "data/new.dcm", false},
};

INSTANTIATE_TEST_SUITE_P(SaveFile, SaveThroughLink, testing::ValuesIn(kLinkCases),
                         [](const testing::TestParamInfo<LinkCase> &info) {
                           return std::string(info.param.name);
                         });

TEST(SaveFileLinks, LinkLoopIsRefused) {
  TempFolder folder;
  std::filesystem::create_symlink("b.dcm", folder.File("a.dcm"));
  std::filesystem::create_symlink("a.dcm", folder.File("b.dcm"));
  VDicomDS ds;
  Text(ds, 0x00100010u, "DOE^J ");
  EXPECT_EQ(ds.SaveDS(folder.File("a.dcm").c_str(), 0), VTDIC_ERR_OPEN);
  EXPECT_TRUE(std::filesystem::is_symlink(folder.File("a.dcm")));
  EXPECT_EQ(folder.Entries().size(), 2u);
}

// Callbacks that lead elsewhere get the target name itself, for loading and for saving.
VtrFileHandle RecordingOpen(const char *name, int mode, int permission, void *user) {
  static_cast<std::vector<std::string> *>(user)->push_back(name);
  return VtrFileOpen(name, mode, permission, nullptr);
}

TEST_F(SaveFile, ThroughRedirectedCallbacks) {
  std::vector<std::string> opened;
  VtrFileOpenFn open = RecordingOpen;
  VtrFileReadFn read = nullptr;
  VtrFileWriteFn write = nullptr;
  VtrFileSeekFn seek = nullptr;
  VtrFileCloseFn close = nullptr;
  void *openUser = &opened, *readUser = nullptr, *writeUser = nullptr, *seekUser = nullptr,
       *closeUser = nullptr;
  vtdic::ExchangeThreadIo(open, read, write, seek, close, openUser, readUser, writeUser, seekUser,
                          closeUser);
  const uint16_t saved = ds_.SaveDS(target_.c_str(), 0);
  const uint16_t contradictory = ds_.SaveDS(target_.c_str(), 0x0018); // opens nothing
  VDicomDS loaded;
  const uint16_t load = loaded.LoadDS(target_.c_str(), 0);
  const uint16_t overInput = loaded.SaveDS(target_.c_str(), 0x0029);
  VDicomDS tooLong;
  Text(tooLong, 0x00204000u, std::string(70000, 'x'));
  const uint16_t failed = tooLong.SaveDS(folder_.File("failed.dcm").c_str(), 0x0025);
  vtdic::ExchangeThreadIo(open, read, write, seek, close, openUser, readUser, writeUser, seekUser,
                          closeUser);
  EXPECT_EQ(saved, VTDIC_OK);
  EXPECT_EQ(contradictory, VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(load, VTDIC_OK);
  // Through such callbacks the input itself cannot be replaced safely: refused.
  EXPECT_EQ(overInput, VTDIC_ERR_OPEN);
  EXPECT_EQ(Contents(target_).substr(128, 4), "DICM");
  // A failed save removes what it wrote.
  EXPECT_EQ(failed, VTDIC_ERR_WRITE);
  EXPECT_FALSE(std::filesystem::exists(folder_.File("failed.dcm")));
  EXPECT_EQ(opened, (std::vector<std::string>{target_, target_, folder_.File("failed.dcm")}));
  EXPECT_EQ(rw::Dump(loaded).back(), rw::Dump(ds_).back());
}

// Large values that stand in the file a data set was loaded from are copied from there by the
// system: the saved bytes are those of a save from memory, in every encoding (swapped and
// deflated ones go the common way), and a caller's file object ends with the right size.
TEST(SaveLargeValues, FromTheLoadedFileAsFromMemory) {
  TempFolder folder;
  VDicomDS made;
  made.InitDS(0xFFFF, VTDIC_DS_RAW | VTDIC_DS_LITTLE_ENDIAN | VTDIC_DS_EXPLICIT_VR);
  Text(made, 0x00100010u, "DOE^J ");
  std::string noise(300000, '\0');
  uint32_t state = 7;
  for (char &byte : noise) {
    state = state * 1103515245u + 12345u;
    byte = char(state >> 24);
  }
  for (const uint16_t vr : {uint16_t{0x4F42} /* OB */, uint16_t{0x4F57} /* OW */}) {
    const uint32_t tag = vr == 0x4F42 ? 0x00420011u : 0x7FE00010u;
    made.InsertElement(nullptr, 0, tag, vr, 0, 0);
    made.FindSetValue(nullptr, tag, noise.data(), uint32_t(noise.size()), VTDIC_VALUE_CHAR);
  }
  const std::string source = folder.File("source.dcm");
  ASSERT_EQ(made.SaveDS(source.c_str(), VTDIC_DS_PART10), VTDIC_OK);
  VDicomDS loaded;
  ASSERT_EQ(loaded.LoadDS(source.c_str(), 0), VTDIC_OK);
  const uint16_t encodings[] = {VTDIC_DS_LITTLE_ENDIAN | VTDIC_DS_EXPLICIT_VR,
                                VTDIC_DS_LITTLE_ENDIAN | VTDIC_DS_IMPLICIT_VR,
                                VTDIC_DS_BIG_ENDIAN | VTDIC_DS_EXPLICIT_VR,
                                VTDIC_DS_LITTLE_ENDIAN | VTDIC_DS_EXPLICIT_VR | VTDIC_DS_DEFLATED};
  for (const uint16_t encoding : encodings) {
    SCOPED_TRACE(encoding);
    const uint16_t flags = VTDIC_DS_PART10 | encoding;
    const std::string fromMemory = folder.File("memory.dcm"), fromFile = folder.File("file.dcm");
    ASSERT_EQ(made.SaveDS(fromMemory.c_str(), flags), VTDIC_OK);
    ASSERT_EQ(loaded.SaveDS(fromFile.c_str(), flags), VTDIC_OK);
    EXPECT_TRUE(Contents(fromFile) == Contents(fromMemory));
    const std::string object = folder.File("object.dcm");
    VDicomFile file;
    ASSERT_TRUE(file.Open(object.c_str(), kFileCreate | kFileRead | kFileWrite));
    ASSERT_EQ(loaded.SaveDS(&file, flags), VTDIC_OK);
    EXPECT_EQ(file.GetSize(), std::filesystem::file_size(object));
    file.Close(1);
    EXPECT_TRUE(Contents(object) == Contents(fromMemory));
  }
}

} // namespace
