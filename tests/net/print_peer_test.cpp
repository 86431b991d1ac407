// N- services through the library against dcmtk's print SCP (dcmprscp), in explicit and in
// implicit VR: the printer read with N-GET (whole, and one attribute by its identifier), a
// film session and a film box made with N-CREATE, the image box the film box names filled
// with N-SET, the film printed with N-ACTION and both deleted with N-DELETE, each answered
// with success and the instances and attributes the next step needs.
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "dimse_recorder.h"
#include "isolated_network.h"
#include "peer_process.h"
#include "temp_folder.h"

namespace {

constexpr const char *kPrintMeta = "1.2.840.10008.5.1.1.9"; // basic grayscale print
constexpr const char *kFilmSession = "1.2.840.10008.5.1.1.1";
constexpr const char *kFilmBox = "1.2.840.10008.5.1.1.2";
constexpr const char *kImageBox = "1.2.840.10008.5.1.1.4";
constexpr const char *kPrinter = "1.2.840.10008.5.1.1.16";
constexpr const char *kPrinterInstance = "1.2.840.10008.5.1.1.17";
constexpr uint16_t kIsolatedPort = 21130;
constexpr uint16_t kPrintAction = 1;
constexpr uint16_t kImageSide = 512; // 256 KiB of pixels: sixteen fragments

void WriteConfig(const TempFolder &folder, uint16_t port, bool implicitOnly) {
  std::filesystem::create_directory(folder.File("database"));
  std::filesystem::create_directory(folder.File("spool"));
  std::ofstream config(folder.File("print.cfg"));
  config << "[[GENERAL]]\n[DATABASE]\nDirectory = " << folder.File("database")
         << "\n[PRINT]\nSpooler = dcmprscu\nPrinter = dcmpsprt\nDirectory = "
         << folder.File("spool")
         << "\n[[COMMUNICATION]]\n[PRINTSCP]\nAetitle = PRINTSCP\n"
            "Description = test print SCP\nHostname = localhost\nPort = "
         << port
         << "\nType = LOCALPRINTER\nDisplayFormat = 1,1\\1,2\\2,2\n"
            "FilmSizeID = 8INX10IN\\14INX17IN\nMediumType = PAPER\\CLEAR FILM\n"
            "MagnificationType = REPLICATE\\BILINEAR\\CUBIC\\NONE\nMaxDensity = 320\n"
            "MinDensity = 20\nMaxPDU = 16384\nImplicitOnly = "
         << (implicitOnly ? "true" : "false")
         << "\nDisableNewVRs = false\n"
            "Supports12Bit = true\nSupportsPresentationLUT = true\nSupportsImageSize = true\n"
            "SupportsDecimateCrop = true\nSupportsTrim = true\n";
}

void SetText(VDicomDS &set, _DICOMELEMENT *parent, uint32_t tag, const char *text) {
  set.SetConvertValue(set.InsertElement(parent, parent ? 1 : 0, tag, 0, 0, 0), text, 0xFFFFFFFF);
}

// A sequence of one item at the root level; the item.
_DICOMELEMENT *OneItem(VDicomDS &set, uint32_t tag) {
  _DICOMELEMENT *sequence = set.InsertElement(nullptr, 0, tag, 0, 1, 0);
  return set.InsertElement(sequence, 1, 0xFFFEE000, 0, 1, VTDIC_APPEND);
}

// A text of the first item of a root-level sequence, empty when there is none.
std::string TextInItem(VDicomDS &set, uint32_t sequenceTag, uint32_t tag) {
  _DICOMELEMENT *sequence = set.FindFirstElement(nullptr, sequenceTag, 1);
  _DICOMELEMENT *item = sequence ? set.GetChildElement(sequence, 1) : nullptr;
  _DICOMELEMENT *first = item ? set.GetChildElement(item, 1) : nullptr;
  if (!first)
    return {};
  std::string text(set.FindGetValue(first, tag, nullptr, 0, 0xFFFFFFFF, VTDIC_VALUE_CHAR), '\0');
  set.FindGetValue(first, tag, text.data(), 0, uint32_t(text.size()), VTDIC_VALUE_CHAR);
  return text.substr(0, text.find('\0'));
}

// The peer takes explicit VR little endian (preferred when proposed) or implicit VR only.
class PrintPeer : public ::testing::TestWithParam<bool> {
protected:
  void SetUp() override {
    isolated = IsolateNetwork();
    ASSERT_EQ(VDicomNet::StartUp(), VTDIC_OK);
    port = isolated ? kIsolatedPort : FreePort();
    ASSERT_NE(port, 0);
    WriteConfig(folder, port, GetParam());
    printer = std::make_unique<PeerProcess>(std::vector<std::string>{"dcmprscp", "-v", "-c",
                                                                     folder.File("print.cfg"), "-p",
                                                                     "PRINTSCP"},
                                            folder.File("dcmprscp.log"));
    ASSERT_TRUE(printer->Started());
    ASSERT_TRUE(scu.Associate(port, "PRINTSCP", {kPrintMeta})) << printer->Output();
    ASSERT_STREQ(scu.GetAssociate()->GetTransfer(1, 0),
                 GetParam() ? "1.2.840.10008.1.2" : "1.2.840.10008.1.2.1");
  }
  void TearDown() override {
    if (scu.IsAssociated()) {
      EXPECT_TRUE(scu.Release());
    }
    scu.Close();
    if (printer)
      printer->Stop();
  }

  // Sends one request and returns its response (an empty record when none came).
  const ReceivedMessage &Exchange(const std::function<int()> &send) {
    const size_t before = scu.messages.size();
    EXPECT_EQ(send(), VTDIC_OK);
    EXPECT_TRUE(scu.AwaitMessages(before + 1)) << printer->Output();
    if (scu.messages.size() == before)
      scu.messages.emplace_back();
    return scu.messages.back();
  }

  TempFolder folder;
  bool isolated = false;
  uint16_t port = 0;
  std::unique_ptr<PeerProcess> printer;
  DimseRecorder scu;
};

INSTANTIATE_TEST_SUITE_P(Syntaxes, PrintPeer, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) {
                           return std::string(info.param ? "implicit_only" : "explicit");
                         });

TEST_P(PrintPeer, FilmFromSessionToPrintAndDeletion) {
  // The printer.
  const ReceivedMessage &status =
      Exchange([&] { return scu.SendNGetRequest(1, 1, kPrinter, kPrinterInstance, nullptr, 0); });
  EXPECT_EQ(status.commandField, 0x8110);
  EXPECT_EQ(status.status, 0);
  ASSERT_TRUE(status.data);
  EXPECT_EQ(ValueText(*status.data, 0x21100010), "NORMAL");  // Printer Status
  EXPECT_FALSE(ValueText(*status.data, 0x21100020).empty()); // Printer Status Info
  // Only the attribute asked for.
  const uint32_t statusOnly[] = {0x21100010};
  const ReceivedMessage &chosen = Exchange(
      [&] { return scu.SendNGetRequest(1, 9, kPrinter, kPrinterInstance, statusOnly, 1); });
  EXPECT_EQ(chosen.status, 0);
  ASSERT_TRUE(chosen.data);
  EXPECT_EQ(ValueText(*chosen.data, 0x21100010), "NORMAL");
  EXPECT_TRUE(ValueText(*chosen.data, 0x21100020).empty());

  // A film session.
  VDicomDS session;
  session.InitDS(0xFFFF, 0x16);
  SetText(session, nullptr, 0x20000010, "1");     // Number of Copies
  SetText(session, nullptr, 0x20000030, "PAPER"); // Medium Type
  const ReceivedMessage &created =
      Exchange([&] { return scu.SendNCreateRequest(1, 2, kFilmSession, nullptr, &session); });
  EXPECT_EQ(created.commandField, 0x8140);
  EXPECT_EQ(created.status, 0);
  const std::string sessionUid = created.instance;
  ASSERT_FALSE(sessionUid.empty());

  // A film box in it, which names its image box.
  VDicomDS film;
  film.InitDS(0xFFFF, 0x16);
  SetText(film, nullptr, 0x20100010, "STANDARD\\1,1");  // Image Display Format
  SetText(film, nullptr, 0x20100050, "8INX10IN");       // Film Size ID
  _DICOMELEMENT *reference = OneItem(film, 0x20100500); // Referenced Film Session
  SetText(film, reference, 0x00081150, kFilmSession);
  SetText(film, reference, 0x00081155, sessionUid.c_str());
  const ReceivedMessage &box =
      Exchange([&] { return scu.SendNCreateRequest(1, 3, kFilmBox, nullptr, &film); });
  EXPECT_EQ(box.status, 0);
  const std::string filmUid = box.instance;
  ASSERT_FALSE(filmUid.empty());
  ASSERT_TRUE(box.data);
  EXPECT_EQ(TextInItem(*box.data, 0x20100510, 0x00081150), kImageBox);
  const std::string imageUid = TextInItem(*box.data, 0x20100510, 0x00081155);
  ASSERT_FALSE(imageUid.empty());

  // The image box gets a picture.
  VDicomDS image;
  image.InitDS(0xFFFF, 0x16);
  SetText(image, nullptr, 0x20200010, "1");           // Image Box Position
  _DICOMELEMENT *pixels = OneItem(image, 0x20200110); // Basic Grayscale Image Sequence
  SetText(image, pixels, 0x00280002, "1");
  SetText(image, pixels, 0x00280004, "MONOCHROME2");
  SetText(image, pixels, 0x00280010, std::to_string(kImageSide).c_str());
  SetText(image, pixels, 0x00280011, std::to_string(kImageSide).c_str());
  SetText(image, pixels, 0x00280034, "1\\1");
  SetText(image, pixels, 0x00280100, "8");
  SetText(image, pixels, 0x00280101, "8");
  SetText(image, pixels, 0x00280102, "7");
  SetText(image, pixels, 0x00280103, "0");
  std::vector<uint8_t> ramp(kImageSide * kImageSide);
  for (size_t i = 0; i < ramp.size(); ++i)
    ramp[i] = uint8_t(i % kImageSide);
  image.SetBinaryValue(image.InsertElement(pixels, 1, 0x7FE00010, 0x4F42, 0, 0), ramp.data(),
                       uint32_t(ramp.size()));
  const ReceivedMessage &set =
      Exchange([&] { return scu.SendNSetRequest(1, 4, kImageBox, imageUid.c_str(), &image); });
  EXPECT_EQ(set.commandField, 0x8120);
  EXPECT_EQ(set.status, 0);

  // Printed, then taken down.
  const ReceivedMessage &printed = Exchange([&] {
    return scu.SendNActionRequest(1, 5, kFilmBox, filmUid.c_str(), kPrintAction, nullptr);
  });
  EXPECT_EQ(printed.commandField, 0x8130);
  EXPECT_EQ(printed.status, 0);
  const ReceivedMessage &boxGone =
      Exchange([&] { return scu.SendNDeleteRequest(1, 6, kFilmBox, filmUid.c_str()); });
  EXPECT_EQ(boxGone.commandField, 0x8150);
  EXPECT_EQ(boxGone.status, 0);
  const ReceivedMessage &sessionGone =
      Exchange([&] { return scu.SendNDeleteRequest(1, 7, kFilmSession, sessionUid.c_str()); });
  EXPECT_EQ(sessionGone.status, 0);
  // A deleted instance is gone for the peer too.
  const ReceivedMessage &again =
      Exchange([&] { return scu.SendNDeleteRequest(1, 8, kFilmSession, sessionUid.c_str()); });
  EXPECT_NE(again.status, 0);
  EXPECT_EQ(scu.errors, std::vector<int>(scu.errors.size(), 0)) << printer->Output();
  // The peer found nothing to complain of in what it received.
  EXPECT_EQ(printer->Output().find("\nE: "), std::string::npos) << printer->Output();
}

} // namespace
