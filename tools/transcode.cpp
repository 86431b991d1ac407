/*
 * Changes a data set's transfer syntax in memory ahead of a save. The options are first reduced to
 * one target UID, or to none, in which case the set is left untouched and the call succeeds.
 * Otherwise the library converts the frames, calling back for progress on a terminal, and a
 * failure is reported with a cause worded for this operation.
 */
#include "transcode.h"

#include <cstdio>
#include <string>
#include <unistd.h>

#include "command.h"
#include "encoding_text.h"

namespace {

constexpr int32_t kDefaultQuality = 10;
constexpr const char *kExplicitLittleUid = "1.2.840.10008.1.2.1";
constexpr const char *kImplicitLittleUid = "1.2.840.10008.1.2";
constexpr const char *kBigEndianUid = "1.2.840.10008.1.2.2";

// The syntax to change to, or null when the save alone gives what the options ask.
const char *TargetUid(VDicomDS &dataSet, const SaveOptions &options) {
  // A syntax named outright wins over the encoding flags.
  if (options.transferSyntax != nullptr)
    return options.transferSyntax;
  if (options.encoding == 0 || CompressionOf(dataSet).empty())
    return nullptr;
  // Compressed frames decoded; the save then writes the encoding asked for (deflate too).
  if (options.encoding & VTDIC_DS_IMPLICIT_VR)
    return kImplicitLittleUid;
  // Implicit VR was tested first, so it wins if both flags are set; deflate has no target of its
  // own here and starts from explicit little endian.
  return (options.encoding & VTDIC_DS_BIG_ENDIAN) ? kBigEndianUid : kExplicitLittleUid;
}

std::string Cause(uint16_t result) {
  switch (result) {
  case VTDIC_ERR_ARGUMENT:
    return "the target cannot hold this image (its bits, sign or syntax)";
  case VTDIC_ERR_COMPRESSION:
    return "no decoder for this compression";
  case VTDIC_ERR_PHOTOMETRIC:
    return "the target does not take this photometric interpretation";
  case VTDIC_ERR_ANN_TYPE:
    return "palette colour is not coded lossy";
  case VTDIC_ERR_WRITE:
    return "write failed, or the JPEG module is missing";
  case VTDIC_ERR_JPEG_MODULE:
    return "the JPEG module is missing";
  case VTDIC_ERR_J2K_MODULE:
    return "the JPEG 2000 module is missing";
  case VTDIC_ERR_FRAME:
    return "a frame could not be decoded or coded";
  default:
    return ResultText(result);
  }
}

struct Progress {
  const char *file;
  bool shown = false;
};

// A single frame prints nothing and leaves shown false, so the caller has no line to erase.
void ShowProgress(uint32_t done, uint32_t count, void *user) {
  auto *progress = static_cast<Progress *>(user);
  if (count < 2)
    return;
  std::fprintf(stderr, "\r%s: frame %u of %u\033[K", progress->file, done, count);
  progress->shown = true;
}

} // namespace

int TranscodeForSave(const char *command, const char *file, VDicomDS &dataSet,
                     const SaveOptions &options) {
  const char *uid = TargetUid(dataSet, options);
  if (uid == nullptr)
    return kExitOk;
  Progress progress{file};
  const bool terminal = isatty(STDERR_FILENO) != 0;
  const int32_t quality = options.quality ? options.quality : kDefaultQuality;
  // Quality counts only with lossy: lossy with quality 0 passes the default 10, while quality 50
  // without lossy passes 0.
  const uint16_t result = dataSet.ChangeTransferSyntax(
      uid, options.lossy ? quality : 0, 0, terminal ? ShowProgress : nullptr, &progress);
  // Erased before any report, so the message does not run into the progress text.
  if (progress.shown)
    std::fprintf(stderr, "\r\033[K");
  if (result != VTDIC_OK)
    return ReportResult(command, file, "cannot change the transfer syntax", Cause(result), result);
  return kExitOk;
}
