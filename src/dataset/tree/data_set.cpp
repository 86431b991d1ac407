// VDicomDS: construction, reset, initialisation, settings and the debug check of handles.
#include <vtdic/dataset.h>

#include <algorithm>
#include <cstring>

#include "dataset/tree/data_set_state.h"

namespace {

// Pairs of data set flags that InitDS replaces as a whole, and flags it only adds.
constexpr uint16_t kFlagPairs[] = {VTDIC_DS_PART10 | VTDIC_DS_RAW,
                                   VTDIC_DS_LITTLE_ENDIAN | VTDIC_DS_BIG_ENDIAN,
                                   VTDIC_DS_IMPLICIT_VR | VTDIC_DS_EXPLICIT_VR};
// Since ResetDS restores the default flags first, a caller can switch these on through InitDS but
// not off.
constexpr uint16_t kAddedFlags = VTDIC_DS_KEEP_PIXEL_DATA | VTDIC_DS_MANDATORY_ONLY;

} // namespace

VDicomDS::VDicomDS(const char *temporaryPath)
    : m_pState(new VDicomDSState(temporaryPath)), m_pInput(&m_loadFile) {}

// The reset needs the state object, so it has to come before the delete.
VDicomDS::~VDicomDS() {
  ResetDS(true);
  delete m_pState;
}

void VDicomDS::ResetDS() { ResetDS(true); }

void VDicomDS::ResetDS(bool closeInput) {
  // Every element goes: nothing recorded about one needs to be looked up and forgotten.
  m_pState->fileLengths.Clear();
  // The cast relies on the link being at the start of an element. Deleting the first root element
  // until none is left empties the tree.
  while (auto *first = reinterpret_cast<_DICOMELEMENT *>(m_tree.GetFirst(nullptr, 1)))
    DeleteSubtree(first);
  m_pState->Clear();
  m_flags = VTDIC_DS_DEFAULT;
  m_incompleteLoad = false;
  // With closeInput false the tree is emptied while the input stays open. Otherwise the current
  // input is closed before the pointer returns to the data set's own file, or it could no longer
  // be reached from here.
  if (closeInput) {
    m_pInput->Close(0);
    m_pInput = &m_loadFile;
  }
}

void VDicomDS::InitDS(uint32_t classCode, uint16_t flags) {
  ResetDS(true);
  // A pair with neither bit in flags keeps its default: passing only VTDIC_DS_BIG_ENDIAN changes
  // the byte order and leaves the VR and file format pairs alone.
  for (uint16_t pair : kFlagPairs)
    if (flags & pair)
      m_flags = static_cast<uint16_t>((m_flags & ~pair) | (flags & pair));
  m_flags |= flags & kAddedFlags;
  ApplyClass(classCode, flags);
  m_pState->badElements.Clear();
}

void VDicomDS::GetInfoDS(uint32_t *classCode, uint16_t *flags) {
  if (classCode)
    *classCode = GetClassCode();
  if (flags)
    *flags = m_flags;
}

// Copies at most kPreambleSize bytes and adds no terminating null.
void VDicomDS::GetPreamble(char *buffer, uint16_t length) {
  if (buffer)
    std::memcpy(buffer, m_preamble, std::min(length, kPreambleSize));
}

// A shorter buffer replaces only the front of the preamble.
void VDicomDS::SetPreamble(const char *buffer, uint16_t length) {
  if (buffer)
    std::memcpy(m_preamble, buffer, std::min(length, kPreambleSize));
}

void VDicomDS::SetKeepPixelDataIntactFlag(unsigned int keep) {
  if (keep)
    m_flags |= VTDIC_DS_KEEP_PIXEL_DATA;
  else
    m_flags &= static_cast<uint16_t>(~VTDIC_DS_KEEP_PIXEL_DATA);
}

// The result is the flag bit itself, so test it for nonzero, not for 1.
unsigned int VDicomDS::GetKeepPixelDataIntactFlag() { return m_flags & VTDIC_DS_KEEP_PIXEL_DATA; }

void VDicomDS::SetDebugDS(DICOMELEMENTCALLBACK callback, void *userData) {
  m_debugCallback = callback;
  m_debugUserData = userData;
}

// Elements are checked only while a debug callback is set; without one the answer is false for any
// pointer. Null is never foreign, so callers test for it themselves.
bool VDicomDS::IsForeign(_DICOMELEMENT *element) {
  if (!m_debugCallback || !element || m_tree.Exists(&element->link))
    return false;
  m_debugCallback(element, VTDIC_CHECK_FOREIGN_ELEMENT, m_debugUserData);
  return true;
}
