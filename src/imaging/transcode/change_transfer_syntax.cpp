// VDicomDS: the change of a whole data set to another transfer syntax. The new data set is
// built apart (the elements copied, the pixel data made anew frame by frame), written to a
// temporary file in the target's encoding and loaded from there: until that load, nothing of
// the data set, its pixel data or its input has changed.
#include <vtdic/dataset.h>

#include <cstring>
#include <string>

#include <vtdic/iod.h>

#include "dataset/io/stream_codes.h"
#include "dataset/io/transfer_syntax.h"
#include "dataset/tree/codes.h"
#include "imaging/image_description.h"
#include "imaging/imaging_state.h"
#include "imaging/pixel_elements.h"
#include "imaging/transcode/pixel_transcode.h"
#include "platform/posix_file.h"
#include "platform/temp_file.h"

using namespace vtdic;
using namespace vtdic::imaging;

namespace {

constexpr uint32_t kOptimizeHuffman = 0x1; // the flag of ChangeTransferSyntax
constexpr uint16_t kForm = VTDIC_DS_PART10 | VTDIC_DS_RAW;
// Settings of the data set that a load takes from its flags.
constexpr uint16_t kKeptSettings = VTDIC_DS_KEEP_PIXEL_DATA | VTDIC_DS_ELEMENT_OFFSETS;

std::string CurrentUid(VDicomDS &ds, bool *present) {
  _DICOMELEMENT *element = ds.FindFirstElement(nullptr, kTagTransferSyntax, 1);
  *present = element != nullptr;
  std::string text(element && element->length <= kMaxTransferSyntaxText ? element->length : 0,
                   '\0');
  if (!text.empty() && !ds.GetBinaryValue(element, text.data(), element->length))
    text.clear();
  return std::string(TrimUidText(text));
}

bool WriteTransferSyntax(VDicomDS &ds, std::string_view uid) {
  _DICOMELEMENT *element = ds.FindFirstElement(nullptr, kTagTransferSyntax, 1);
  if (!element)
    element = ds.InsertElement(nullptr, 0, kTagTransferSyntax, kVrUI, 0, 0);
  return element && ds.SetBinaryValue(element, uid.data(), static_cast<uint32_t>(uid.size()));
}

// The temporary file's name, removed when the change ends however it ends; a data set loaded
// from it keeps reading the open file.
class TemporaryName {
public:
  TemporaryName() {
    const int fd = platform::CreateTempFile("", false, &m_path);
    if (fd < 0)
      m_path.clear();
    else
      platform::CloseFile(fd);
  }
  ~TemporaryName() {
    if (!m_path.empty())
      platform::RemoveFile(m_path.c_str());
  }
  TemporaryName(const TemporaryName &) = delete;
  TemporaryName &operator=(const TemporaryName &) = delete;
  const char *Path() const { return m_path.empty() ? nullptr : m_path.c_str(); }

private:
  std::string m_path;
};

} // namespace

uint16_t VDicomDS::ChangeTransferSyntax(const char *uid, int32_t quality, uint32_t flags) {
  return ChangeTransferSyntax(uid, quality, flags, nullptr, nullptr);
}

uint16_t VDicomDS::ChangeTransferSyntax(const char *uid, int32_t quality, uint32_t flags,
                                        VTDIC_FRAME_PROGRESS *progress, void *user) {
  if (!uid)
    return VTDIC_ERR_ARGUMENT;
  bool present = false;
  const std::string current = CurrentUid(*this, &present);
  if (present && current == TrimUidText(uid))
    return VTDIC_OK;
  const TargetSyntax *target = FindTargetSyntax(uid);
  if (!target)
    return VTDIC_ERR_ARGUMENT;
  // Neither the encoding of an unknown syntax nor the coding of its frames can be trusted.
  if (present && TransferSyntaxOf(*this).kind != TransferSyntaxKind::kListed)
    return VTDIC_ERR_ARGUMENT;
  // A raw data set names no transfer syntax, so compressed frames would be read as native.
  if (target->coding && (m_flags & VTDIC_DS_RAW))
    return VTDIC_ERR_ARGUMENT;

  _DICOMELEMENT *pixelData = RootPixelData(*this);
  _IMAGEINFO info;
  PixelChange change;
  if (pixelData) {
    if (uint16_t result = Describe(*this, pixelData, info, false))
      return result;
    FrameCodingRequest request;
    request.quality = quality;
    request.optimizeHuffman = (flags & kOptimizeHuffman) != 0;
    request.j2kOptions = &StateOf(*this).j2kOptions;
    if (uint16_t result =
            PlanPixelChange(*this, pixelData, info, current, *target, request, change))
      return result;
  }
  const bool rebuilt = change.step == PixelStep::kDecode || change.step == PixelStep::kEncode;

  VDicomDS work;
  work.m_flags = m_flags;
  std::memcpy(work.m_preamble, m_preamble, kPreambleSize);
  const bool directory = GetClassCode() == VTDIC_CLASS_BASIC_DIRECTORY;
  if (uint16_t result =
          work.CopyLevel(nullptr, *this, nullptr, directory, rebuilt ? pixelData : nullptr))
    return result;
  if (rebuilt)
    if (uint16_t result = TranscodePixelData(*this, pixelData, info, change, work, progress, user))
      return result;
  if (!WriteTransferSyntax(work, target->uid))
    return VTDIC_ERR_WRITE;
  return ReloadFrom(work, target->encoding);
}

uint16_t VDicomDS::ReloadFrom(VDicomDS &work, uint16_t encoding) {
  TemporaryName file;
  if (!file.Path())
    return VTDIC_ERR_OPEN;
  const uint16_t form = m_flags & kForm;
  if (uint16_t result = work.SaveDS(file.Path(), encoding | form))
    return result;
  // Read once apart: a data set that loads in its place is then known to load.
  const uint16_t loadFlags = encoding | form | (m_flags & kKeptSettings);
  VDicomDS check;
  if (uint16_t result = check.LoadDS(file.Path(), loadFlags))
    return result;
  return LoadDS(file.Path(), loadFlags);
}
