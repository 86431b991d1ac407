// Writing a data set's element tree in one encoding: group lengths, defined or undefined
// lengths of sequences and items, directory record offsets, values streamed from their
// segments. Lengths and offsets are measured by running the same code over a counting output.
#ifndef VTDIC_DATASET_IO_WRITER_H
#define VTDIC_DATASET_IO_WRITER_H

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <vtdic/dataset.h>

#include "dataset/io/encoded_output.h"
#include "dataset/io/meta_group.h"

struct VDicomDSWriter {
  // Completes save flags from the data set (byte order, VR encoding, form and deflation that
  // the caller leaves out; explicit VR little endian for encapsulated pixel data). 0, or 9
  // for contradictory flags or big endian with implicit VR.
  static uint16_t CompleteFlags(VDicomDS &ds, uint16_t flags, uint16_t *completed);
  // Writes the data set to file at its position with completed flags; the file stays open.
  // 0, or 5 when writing or reading a value failed, a value does not fit its length field,
  // or a directory link points to no record.
  static uint16_t Save(VDicomDS &ds, VDicomFile *file, uint16_t flags);
  // The bytes Save writes with completed flags, before any deflation, found without reading a
  // value; 0 or Save's result.
  static uint16_t EncodedSize(VDicomDS &ds, uint16_t flags, uint64_t *size);
  // Save into a piece list, large values that stand in the data set's input file as they are
  // referred to there; fails for deflation.
  static uint16_t SaveToPieces(VDicomDS &ds, uint16_t flags, vtdic::PieceList *pieces);

private:
  enum class Mode : uint8_t {
    kWrite,
    kCount,  // lengths of levels and groups
    kOffsets // output offsets of the items, by record offset
  };

  enum class Members : uint8_t { kAll, kMeta, kDataSet };

  VDicomDSWriter(VDicomDS &ds, uint16_t flags, vtdic::EncodedOutput &out, Mode mode);
  // Save into out, whose first byte lands at offset start of the output.
  static uint16_t Run(VDicomDS &ds, vtdic::EncodedOutput &out, uint64_t start, uint16_t flags);
  uint16_t WriteList(_DICOMLINK *first, bool root);
  uint16_t WriteMembers(_DICOMLINK *first, bool root, Members members);
  uint16_t WriteElement(_DICOMELEMENT *element, bool root);
  uint16_t WriteHeader(uint32_t tag, uint16_t vr, uint32_t length, bool littleEndian);
  uint16_t WriteValue(_DICOMELEMENT *element, bool littleEndian);
  int InputDescriptorFor(const _DICOMELEMENT *element, bool littleEndian, bool readOnly);
  const vtdic::MetaValue *MetaValueOf(uint32_t tag) const;
  uint16_t WriteNumber(uint32_t value, bool littleEndian);
  // Bytes that writing the list from first (only its members of first's group when
  // groupOnly) takes; fails for more than a 32-bit length holds.
  uint16_t Measure(_DICOMLINK *first, bool root, bool groupOnly, uint32_t *length);
  uint16_t RecordOffset(uint32_t recordOffset, uint32_t *offset);
  VDicomDSWriter Helper(vtdic::EncodedOutput &out, Mode mode) const;

  VDicomDS &m_ds;
  uint16_t m_flags;
  vtdic::EncodedOutput &m_out;
  Mode m_mode;
  // Root-level meta elements written with these values instead of the tree's.
  const std::vector<vtdic::MetaValue> *m_metaValues = nullptr;
  // Output offset of the first element (after preamble and prefix).
  uint64_t m_base = 0;
  std::shared_ptr<std::unordered_map<uint32_t, uint32_t>> m_itemOffsets;
  int m_inputDescriptor = -1; // whether the input's handle is a descriptor; -1: not known yet
};

#endif
