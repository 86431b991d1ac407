// VDicomDS: loading from a file by name, a memory buffer or a caller's file object: the form
// of the input (DICOM file or raw data set), the encodings tried in turn, what follows a load.
#include <vtdic/dataset.h>

#include <algorithm>
#include <cstring>

#include <vtdic/vr.h>

#include "dataset/io/inflate.h"
#include "dataset/io/reader.h"
#include "dataset/io/transfer_syntax.h"
#include "dataset/tree/data_set_state.h"

namespace {

using vtdic::kExplicitBig;
using vtdic::kExplicitLittle;
using vtdic::kImplicitLittle;

constexpr uint32_t kDataSetStartInFile = kPreambleSize + 4;
constexpr char kPrefix[4] = {'D', 'I', 'C', 'M'};
// A load that fails after reading pixel data and at least this many elements keeps them.
constexpr uint32_t kRescuedElements = 11;
constexpr uint16_t kRecordingFlags = VTDIC_DS_VALUES_COPIED | VTDIC_DS_ELEMENT_OFFSETS;

struct Candidates {
  uint16_t encodings[3];
  uint32_t count;
};

// The encodings the load flags allow, in the order they are tried. A pair with both bits set
// counts as not given.
Candidates CandidatesFor(uint16_t flags) {
  bool little = flags & VTDIC_DS_LITTLE_ENDIAN;
  bool big = flags & VTDIC_DS_BIG_ENDIAN;
  bool implicitVr = flags & VTDIC_DS_IMPLICIT_VR;
  bool explicitVr = flags & VTDIC_DS_EXPLICIT_VR;
  if (little && big)
    little = big = false;
  if (implicitVr && explicitVr)
    implicitVr = explicitVr = false;
  if (flags & VTDIC_DS_DEFLATED)
    return {{kExplicitLittle}, 1};
  if (big)
    return {{kExplicitBig}, 1};
  if (little)
    return implicitVr   ? Candidates{{kImplicitLittle}, 1}
           : explicitVr ? Candidates{{kExplicitLittle}, 1}
                        : Candidates{{kImplicitLittle, kExplicitLittle}, 2};
  if (implicitVr)
    return {{kImplicitLittle}, 1};
  if (explicitVr)
    return {{kExplicitLittle, kExplicitBig}, 2};
  return {{kImplicitLittle, kExplicitLittle, kExplicitBig}, 3};
}

// Implicit VR is tried last when the first element outside the meta group carries a VR: read
// as implicit VR, an explicit data set parses as garbage instead of failing.
void PreferExplicit(Candidates &candidates, VDicomFile *file, uint64_t start) {
  uint8_t head[6];
  if (candidates.count < 2 || candidates.encodings[0] != kImplicitLittle ||
      !file->Seek(static_cast<int64_t>(start), kSeekStart) || !file->Read(head, sizeof head) ||
      (head[0] == 0x02 && head[1] == 0x00) ||
      !VDicomVR::Find(static_cast<uint16_t>(head[4] << 8 | head[5])))
    return;
  std::memmove(candidates.encodings, candidates.encodings + 1,
               (candidates.count - 1) * sizeof candidates.encodings[0]);
  candidates.encodings[candidates.count - 1] = kImplicitLittle;
}

} // namespace

// The handle check is off while a load runs: the reader hands only elements of its own tree to
// the operations it calls, and checking each would walk the tree once per element read. The
// callback itself is kept for the repairs the load reports.
struct VDicomDS::HandleCheckPause {
  explicit HandleCheckPause(VDicomDS &ds)
      : ds(ds), callback(ds.m_debugCallback), userData(ds.m_debugUserData) {
    ds.m_debugCallback = nullptr;
  }
  ~HandleCheckPause() { ds.m_debugCallback = callback; }
  HandleCheckPause(const HandleCheckPause &) = delete;
  HandleCheckPause &operator=(const HandleCheckPause &) = delete;

  VDicomDS &ds;
  const DICOMELEMENTCALLBACK callback;
  void *const userData;
};

uint16_t VDicomDS::LoadDS(const char *fileName, uint16_t flags) {
  ResetDS(true);
  if (!m_loadFile.Open(fileName, kFileLoadByName))
    return VTDIC_ERR_OPEN;
  return LoadDS(&m_loadFile, flags, 0);
}

uint16_t VDicomDS::LoadDSMemory(const uint8_t *buffer, uint32_t length, uint16_t flags) {
  ResetDS(true);
  if (!buffer || length == 0)
    return VTDIC_ERR_ARGUMENT;
  if (!m_loadFile.Open(nullptr, kFileMemory | kFileRead))
    return VTDIC_ERR_OPEN;
  // Read only: the buffer is never written through the file object.
  if (!m_loadFile.SetMemoryBuffer(const_cast<uint8_t *>(buffer), length, 1))
    return VTDIC_ERR_ARGUMENT;
  return LoadDS(&m_loadFile, flags, 0);
}

uint16_t VDicomDS::LoadDS(VDicomFile *file, uint16_t flags, unsigned int probe) {
  if (!file)
    return VTDIC_ERR_ARGUMENT;
  // The previous content goes, and with it its input unless that is the file to load.
  ResetDS(file != m_pInput);
  const HandleCheckPause pause(*this);
  m_pInput = file;

  uint8_t head[kDataSetStartInFile];
  const bool headRead = file->Seek(0, kSeekStart) && file->Read(head, sizeof head);
  const bool prefixed = headRead && std::memcmp(head + kPreambleSize, kPrefix, 4) == 0;
  uint16_t form = VTDIC_DS_RAW;
  uint32_t start = 0;
  uint16_t result = VTDIC_ERR_NOT_DICOM;
  if (flags & VTDIC_DS_PART10) {
    if (!headRead)
      result = VTDIC_ERR_READ;
    form = VTDIC_DS_PART10;
    start = kDataSetStartInFile;
  } else if (!(flags & VTDIC_DS_RAW)) {
    uint8_t first[4];
    if (prefixed) {
      form = VTDIC_DS_PART10;
      start = kDataSetStartInFile;
    } else if (file->Seek(0, kSeekStart) && file->Read(first, sizeof first) &&
               std::memcmp(first, kPrefix, 4) == 0) {
      start = 4; // "DICM" without a preamble
    }
  }

  // First the transfer syntax must agree with the encoding; when no encoding reads the input
  // so, once more with the encoding taken from the data set's own bytes (writers have been
  // seen to name an explicit VR syntax over an implicit VR data set).
  bool loaded = false;
  uint64_t dataSetStart = start;
  auto tryCandidates = [&](bool trustBytes) {
    Candidates candidates = CandidatesFor(flags);
    PreferExplicit(candidates, file, dataSetStart);
    for (uint32_t i = 0; i < candidates.count; ++i) {
      ResetDS(false);
      m_flags = static_cast<uint16_t>(candidates.encodings[i] | form | (flags & kRecordingFlags) |
                                      (flags & VTDIC_DS_DEFLATED));
      VDicomDSReader reader(*this, file, trustBytes);
      const uint16_t read = reader.Read(start);
      dataSetStart = std::max(dataSetStart, reader.DataSetStart());
      if (read == VTDIC_ERR_MEMORY || read == VTDIC_ERR_READ || read == VTDIC_ERR_WRITE ||
          read == VTDIC_ERR_LIMIT) {
        result = read; // not a matter of the encoding
        return true;
      }
      // Damage after the pixel data still leaves a usable image. Input in which no element
      // is found (nothing, zeros, a cut preamble) is no data set in this encoding.
      const bool rescued = reader.SawPixelData() && reader.ElementCount() >= kRescuedElements;
      if ((read != VTDIC_OK || probe || reader.ElementCount() == 0) && !rescued)
        continue;
      loaded = true;
      m_incompleteLoad = reader.Incomplete() || read != VTDIC_OK;
      if (form == VTDIC_DS_PART10)
        std::memcpy(m_preamble, head, kPreambleSize);
      // Repaired and reported first: the refresh deletes elements the lists may hold.
      m_pState->fileLengths.Sort();
      result = probe ? uint16_t{VTDIC_OK} : reader.RepairOddLengths();
      reader.SettlePixelSigns();
      reader.ReportRepairs(pause.callback, pause.userData, read != VTDIC_OK);
      RefreshKeys();
      return true;
    }
    return false;
  };
  if (form != VTDIC_DS_PART10 || prefixed)
    tryCandidates(false) || tryCandidates(true);
  if (!loaded) {
    ResetDS(true);
  } else if (flags & VTDIC_DS_VALUES_COPIED) {
    m_pInput->Close(0);
    m_pInput = &m_loadFile;
  }
  if (flags & VTDIC_DS_KEEP_PIXEL_DATA)
    m_flags |= VTDIC_DS_KEEP_PIXEL_DATA;
  return result;
}

unsigned int VDicomDS::IsIncompleteDS() { return m_incompleteLoad ? 1 : 0; }

void VDicomDS::SetInflateLimit(uint32_t bytes) { vtdic::SetInflateLimit(bytes); }

uint32_t VDicomDS::GetInflateLimit() { return vtdic::InflateLimit(); }
