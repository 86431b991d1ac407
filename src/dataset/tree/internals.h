// Access to the private storage operations of VDicomDS for library code outside the class and
// for the unit tests.
#ifndef VTDIC_DATASET_TREE_INTERNALS_H
#define VTDIC_DATASET_TREE_INTERNALS_H

#include <vtdic/dataset.h>

#include "dataset/tree/data_set_state.h"

// The functions take the data set as an argument and go straight to its members, adding no handle
// or busy check of their own.
struct VDicomDSInternals {
  static VDicomFile *ScratchFile(VDicomDS &ds) { return ds.m_pState->scratch.File(); }
  static bool ScratchInFile(const VDicomDS &ds) { return ds.m_pState->scratch.InFile(); }
  static void SetScratchSpillSize(VDicomDS &ds, uint32_t bytes) {
    ds.m_pState->scratch.SetSpillSize(bytes);
  }
  // Hands out the live state, not a copy, so changes made through the reference take effect in the
  // data set at once.
  static VDicomDSState &State(VDicomDS &ds) { return *ds.m_pState; }
  static VDicomFile *InputFile(VDicomDS &ds) { return ds.m_pInput; }
  // Replaces the whole flag word. Callers that want to keep flags already set must pass them
  // again.
  static void SetFlags(VDicomDS &ds, uint16_t flags) { ds.m_flags = flags; }
  // While this is set, InsertElement and DeleteElement return null and change nothing.
  static void SetBusy(VDicomDS &ds, bool busy) { ds.m_busy = busy ? 1 : 0; }
  static vtdic::BadElementList &BadElements(VDicomDS &ds) { return ds.m_pState->badElements; }
  // Stores the offset under the element's address, and a second call for the same element
  // overwrites the first. GetElementOffset reports it only if the flags include
  // VTDIC_DS_ELEMENT_OFFSETS.
  static void RecordElementOffset(VDicomDS &ds, const _DICOMELEMENT *element, uint32_t offset) {
    ds.m_pState->elementOffsets[element] = offset;
  }

  static unsigned int AttachFileSegment(VDicomDS &ds, _DICOMELEMENT *element, VDicomFile *file,
                                        uint32_t offset, uint32_t length) {
    return ds.AttachFileSegment(element, file, offset, length);
  }
  // A result of zero means the read failed; FindGetValue relies on this to give up.
  static unsigned int GetFileBinaryValue(VDicomDS &ds, _DICOMELEMENT *element, void *buffer,
                                         uint32_t offset, uint32_t length) {
    return ds.GetFileBinaryValue(element, buffer, offset, length);
  }
  static unsigned int SetFileBinaryValue(VDicomDS &ds, _DICOMELEMENT *element, const void *data,
                                         uint32_t offset, uint32_t length) {
    return ds.SetFileBinaryValue(element, data, offset, length);
  }
  static unsigned int InsertFileBinaryValue(VDicomDS &ds, _DICOMELEMENT *element, const void *data,
                                            uint32_t offset, uint32_t length) {
    return ds.InsertFileBinaryValue(element, data, offset, length);
  }
  static unsigned int DeleteFileBinaryValue(VDicomDS &ds, _DICOMELEMENT *element, uint32_t offset,
                                            uint32_t length) {
    return ds.DeleteFileBinaryValue(element, offset, length);
  }
  static uint32_t GetFileBinaryIndex(VDicomDS &ds, _DICOMELEMENT *element, uint32_t *position) {
    return ds.GetFileBinaryIndex(element, position);
  }
  // Needs no data set: the conversion is a static member that works on the caller's buffer with
  // the given VR and byte order.
  static void ConvertFileBinaryValue(void *buffer, uint32_t length, uint16_t vr,
                                     unsigned int littleEndian) {
    VDicomDS::ConvertFileBinaryValue(buffer, length, vr, littleEndian);
  }
  static unsigned int CopyFileBinaryValue(VDicomDS &ds, _DICOMELEMENT *element, uint32_t offset,
                                          uint32_t length, uint16_t vr, VDicomFile *file,
                                          uint32_t fileOffset, unsigned int littleEndian) {
    return ds.CopyFileBinaryValue(element, offset, length, vr, file, fileOffset, littleEndian);
  }
};

#endif
