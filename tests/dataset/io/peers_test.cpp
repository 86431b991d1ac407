// The files the library writes, in every encoding, read by peers: dcmdump parses them without
// error and pydicom finds the elements of the tree that was saved; where the layout is the same
// as dcmconv's, the bytes are too. Inputs: the test files that come with pydicom.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#include <vtdic/dataset.h>

#include "peer_tools.h"
#include "peers.h"
#include "temp_folder.h"
#include "tree_dump.h"

namespace {

// Compares what the library reads and writes with what dcmdump, pydicom and dcmconv make of the
// same files. ReadableFiles supplies the inputs of the first two tests; each file is loaded, and
// WrittenFiles also saves it, loads it back and hands it to the peers. Trees are compared as the
// text lines of rw::Dump, with WithoutMeta and WithoutVrs removing what may rightly differ. The
// pydicom comparison is collected over all files and done in one run at the end, so the temporary
// folder must last until then.
const std::string kPydicomFiles = peers::kPydicomTestFiles;
// The script's lines are compared with those of rw::Dump as plain text, so a change to either
// format has to be made in both.
const std::string kDumpScript = std::string(VTDIC_SOURCE_DIR) + "/tests/dataset/io/pydicom_dump.py";

// The test files that pydicom itself reads (asked of pydicom once).
const std::vector<std::string> &ReadableFiles() {
  // A local static is initialised once, on the first call, so later calls do not start Python
  // again.
  static const std::vector<std::string> files = [] {
    std::vector<std::string> names;
    // The shell sees the program in double quotes, so the Python code has to use single quotes.
    // Files that dcmread rejects are passed over silently.
    const rw::RunResult run = rw::Run(
        std::string(rw::kPython) +
        " -c \"import glob,pydicom,warnings\nwarnings.filterwarnings('ignore')\n"
        "for f in sorted(glob.glob('" + kPydicomFiles + "/*.dcm')):\n"
        "  try: pydicom.dcmread(f); print(f)\n  except Exception: pass\"");
    std::istringstream lines(run.output);
    // Only lines that start with '/' count as paths, which keeps other output out but requires the
    // folder to be an absolute path.
    for (std::string line; std::getline(lines, line);)
      if (!line.empty() && line.front() == '/')
        names.push_back(line);
    return names;
  }();
  return files;
}

// Lines of a dump, the meta group of the root level left out.
std::vector<std::string> WithoutMeta(const std::vector<std::string> &lines) {
  // A line starts with its level and tag, so "0 0002," matches group 0002 on the root level only.
  // rfind with position 0 is a test for a prefix.
  std::vector<std::string> kept;
  for (const std::string &line : lines)
    if (line.rfind("0 0002,", 0) != 0)
      kept.push_back(line);
  return kept;
}

// The VR column blanked: implicit VR outputs take their VRs from a dictionary when read back.
std::vector<std::string> WithoutVrs(std::vector<std::string> lines) {
  for (std::string &line : lines) {
    // The VR follows the second space: in "0 0010,0010 PN" the spaces are at 1 and 11, so the two
    // characters at 12 are replaced.
    const size_t vr = line.find(' ', line.find(' ') + 1) + 1;
    line.replace(vr, 2, "--");
  }
  return lines;
}

// The output is a line "== " with the file's path, then that file's element lines. A file without
// such a line gets no entry, which the caller reports as not read.
std::map<std::string, std::vector<std::string>> PydicomDumps(const std::string &arguments) {
  std::map<std::string, std::vector<std::string>> dumps;
  // No space is added before the arguments, since each one already begins with its own.
  const rw::RunResult run = rw::Run(std::string(rw::kPython) + " " + rw::Quoted(kDumpScript) + arguments);
  std::istringstream lines(run.output);
  // Stays valid while further files are added, because a std::map does not move its entries on
  // insertion.
  std::vector<std::string> *current = nullptr;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("== ", 0) == 0)
      current = &dumps[line.substr(3)];
    else if (current && !line.empty())
      current->push_back(line);
  }
  return dumps;
}

TEST(PydicomFiles, LoadWithResultZero) {
  VTDIC_REQUIRE_PEERS(kPydicomFiles, "dcmdump");
  // With an empty list the loop below would check nothing and the test would pass.
  ASSERT_FALSE(ReadableFiles().empty()) << "pydicom reads none of its test files";
  for (const std::string &file : ReadableFiles()) {
    VDicomDS ds;
    EXPECT_EQ(ds.LoadDS(file.c_str(), 0), VTDIC_OK) << file;
    for (const std::string &line : rw::Dump(ds))
      EXPECT_EQ(line.find("<unreadable>"), std::string::npos) << file << ": " << line;
  }
}

struct Output {
  const char *name;
  uint16_t flags;
  bool dcmdumpReads; // dcmdump has no option for raw deflated data sets
  const char *pydicomEncoding;  // null: not compared (implicit VR)
};

void PrintTo(const Output &output, std::ostream *out) { *out << output.name; }

class WrittenFiles : public testing::TestWithParam<Output> {};

TEST_P(WrittenFiles, AreReadByPeersAsWritten) {
  VTDIC_REQUIRE_PEERS(kPydicomFiles, "dcmdump");
  ASSERT_FALSE(ReadableFiles().empty()) << "pydicom reads none of its test files";
  const Output &output = GetParam();
  const bool raw = output.flags & VTDIC_DS_RAW;
  TempFolder folder;
  std::string arguments;
  std::map<std::string, std::vector<std::string>> ours;
  for (const std::string &file : ReadableFiles()) {
    VDicomDS source;
    ASSERT_EQ(source.LoadDS(file.c_str(), 0), VTDIC_OK) << file;
    // The inputs come from one folder, so their bare file names do not collide in the target
    // folder.
    const std::string target = folder.File(std::filesystem::path(file).filename().string());
    ASSERT_EQ(source.SaveDS(target.c_str(), output.flags), VTDIC_OK) << file;

    // Compressed data sets are written in explicit VR little endian whatever is asked.
    int32_t compression;
    source.GetTS(nullptr, &compression);
    // Keeps the byte order, VR and deflate bits and drops the form and layout bits: 0x2126 becomes
    // 0x2024, 0x00E5 becomes 0x0024.
    uint16_t encoding = output.flags & 0x203C;
    if (compression)
      encoding = VTDIC_DS_LITTLE_ENDIAN | VTDIC_DS_EXPLICIT_VR;
    VDicomDS back;
    // A raw data set has no meta group to name its encoding, so the load is told; a file is loaded
    // with 0 and must be recognised unaided.
    ASSERT_EQ(back.LoadDS(target.c_str(), raw ? uint16_t(VTDIC_DS_RAW | encoding) : 0), VTDIC_OK)
        << file;
    const bool implicitVr = encoding & VTDIC_DS_IMPLICIT_VR;
    if (implicitVr)
      EXPECT_EQ(WithoutVrs(WithoutMeta(rw::Dump(back))), WithoutVrs(WithoutMeta(rw::Dump(source))))
          << file;
    else
      EXPECT_EQ(WithoutMeta(rw::Dump(back)), WithoutMeta(rw::Dump(source))) << file;

    if (output.dcmdumpReads) {
      // -f makes dcmdump read a data set without meta information, and -ti, -tb or -te names its
      // transfer syntax. The choice follows the encoding really written, not the one asked for.
      const char *options = !raw                                     ? ""
                            : implicitVr                             ? "-f -ti "
                            : (encoding & VTDIC_DS_BIG_ENDIAN) ? "-f -tb "
                                                                     : "-f -te ";
      const rw::RunResult dump =
          rw::Run(std::string("dcmdump -q ") + options + rw::Quoted(target));
      EXPECT_EQ(dump.status, 0) << file << "\n" << dump.output;
    }
    if (output.pydicomEncoding && !implicitVr) {
      // A compressed source is written as explicit little endian even for RawExplicitBig or
      // RawDeflated, so its name changes from "raw-eb" or "raw-deflated" to "raw-el". An
      // uncompressed one saved with 0x2126 keeps the deflate bit and stays "raw-deflated".
      const std::string enc = raw && (encoding & VTDIC_DS_LITTLE_ENDIAN) && !(encoding & VTDIC_DS_DEFLATED)
                                  ? "raw-el"
                                  : output.pydicomEncoding;
      arguments += " " + rw::Quoted(enc + ":" + target);
      // Stored as text because the source data set ends with this iteration, long before pydicom's
      // answer is there.
      ours[target] = WithoutMeta(rw::Dump(source));
    }
  }
  // The implicit VR outputs collect no arguments, so there is nothing to ask pydicom.
  if (arguments.empty())
    return;
  const auto dumps = PydicomDumps(arguments);
  for (const auto &[target, lines] : ours) {
    const auto found = dumps.find(target);
    ASSERT_NE(found, dumps.end()) << target << " not read by pydicom";
    EXPECT_EQ(found->second, lines) << target;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, WrittenFiles,
    testing::Values(Output{"FileExplicitLittle", 0x0025, true, "part10"},
                    Output{"FileImplicit", 0x0015, true, nullptr},
                    Output{"FileExplicitBig", 0x0029, true, "part10"},
                    Output{"FileDeflated", 0x2025, true, "part10"},
                    Output{"FileDefinedLengthsGroupLengths", 0x00E5, true, "part10"},
                    Output{"RawExplicitLittle", 0x0126, true, "raw-el"},
                    Output{"RawImplicit", 0x0116, true, nullptr},
                    Output{"RawExplicitBig", 0x012A, true, "raw-eb"},
                    Output{"RawDeflated", 0x2126, false, "raw-deflated"}),
    [](const testing::TestParamInfo<Output> &info) { return std::string(info.param.name); });

// Raw data sets in the layouts dcmconv writes too: the same bytes. The test files with
// trailing padding are left out (the library does not keep it).
TEST(WrittenFiles, EqualDcmconvByteForByte) {
  VTDIC_REQUIRE_PEERS(kPydicomFiles, "dcmdump", "dcmconv");
  ASSERT_FALSE(ReadableFiles().empty()) << "pydicom reads none of its test files";
  struct Layout {
    uint16_t flags;
    const char *options;
  };
  // Bit 0x80 goes with +e (explicit lengths) and 0x40 with +g (group lengths), so 0x01E6 has both
  // and 0x0126 neither. -F writes the data set without meta information, as the raw flag does.
  const Layout layouts[] = {{0x0126, "-F +te -e -g"}, {0x01A6, "-F +te +e -g"},
                            {0x0166, "-F +te -e +g"}, {0x01E6, "-F +te +e +g"},
                            {0x0116, "-F +ti -e -g"}, {0x012A, "-F +tb -e -g"}};
  TempFolder folder;
  for (const char *name : {"rtplan.dcm", "rtstruct.dcm", "test-SR.dcm", "reportsi.dcm",
                           "waveform_ecg.dcm", "ExplVR_BigEnd.dcm"}) {
    const std::string input = kPydicomFiles + "/" + name;
    VDicomDS ds;
    ASSERT_EQ(ds.LoadDS(input.c_str(), 0), VTDIC_OK) << name;
    for (const Layout &layout : layouts) {
      const std::string ours = folder.File("ours.dcm");
      const std::string theirs = folder.File("theirs.dcm");
      ASSERT_EQ(ds.SaveDS(ours.c_str(), layout.flags), VTDIC_OK);
      // The status must be checked before comparing: the file names are reused, so after a failed
      // run cmp could find the result of the previous layout.
      ASSERT_EQ(rw::Run(std::string("dcmconv ") + layout.options + " " + rw::Quoted(input) + " " +
                        rw::Quoted(theirs))
                    .status,
                0);
      // cmp -s prints nothing and returns 0 only for identical files; a difference and an
      // unreadable file both fail here.
      EXPECT_EQ(rw::Run("cmp -s " + rw::Quoted(ours) + " " + rw::Quoted(theirs)).status, 0)
          << name << " " << layout.options;
    }
  }
}

} // namespace
