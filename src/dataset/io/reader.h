// Reading one encoding of an input into a data set's element tree: the levels of the data set
// with their byte budgets, sequences, items and encapsulated pixel data, values left in the
// input as segments (or copied to scratch storage), a deflated remainder inflated first.
// Every length is checked against the input and the enclosing level before it is used.
#ifndef VTDIC_DATASET_IO_READER_H
#define VTDIC_DATASET_IO_READER_H

#include <cstdint>
#include <memory>
#include <vector>

#include <vtdic/dataset.h>

#include "dataset/io/element_header.h"
#include "dataset/io/input_window.h"

// Deepest nesting read (a sequence and its item are two levels); deeper input is refused.
constexpr uint32_t kMaxReadDepth = 128;

struct VDicomDSReader {
  // Reads into ds, whose flags say the encoding (byte order, VR, VTDIC_DS_DEFLATED for a raw
  // deflated input) and what to record (copies, offsets). Unless trustBytes is set, a transfer
  // syntax that names another encoding fails the read.
  VDicomDSReader(VDicomDS &ds, VDicomFile *input, bool trustBytes);

  // Reads the data set from start to the end of the input. 0, or 2 no memory, 4 a read
  // failed, 5 scratch storage could not be written, 8 the input is not in this encoding.
  uint16_t Read(uint64_t start);

  uint32_t ElementCount() const { return m_elementCount; }
  // Where the first root element outside the meta group began (0 when none was reached, and
  // after inflating).
  uint64_t DataSetStart() const { return m_dataSetStart; }
  bool SawPixelData() const { return m_sawPixelData; }
  // The input ended inside an element or a level that was still open.
  bool Incomplete() const { return m_incomplete; }
  // Completes the values read with an odd length: numbers are cut to whole units, everything
  // else (pixel data and fragments too) gets a fill byte. 0, or 2 when memory ran out.
  uint16_t RepairOddLengths();
  // Gives the "US or SS" elements read without a VR whose sign follows the pixel data the VR
  // that the Pixel Representation in force says, now that the whole tree is there.
  void SettlePixelSigns();
  // Tells the data set's debug callback (null: none) what the read repaired, and that the
  // data after the pixel data was left out when the load forgave damage there.
  void ReportRepairs(DICOMELEMENTCALLBACK callback, void *userData, bool dataLeftOut) const;

private:
  enum class LevelKind : uint8_t { kRoot, kSequence, kItem, kFragments };
  struct Level;
  // How an element is read: as a value, or as a container of a level of the given kind.
  struct Shape {
    bool container = false;
    LevelKind kind = LevelKind::kSequence;
    bool implicitInside = false; // the level inside is implicit VR little endian
    bool opaque = false;         // a value that runs to a sequence delimitation item
    uint32_t opaqueLength = 0;
    bool unknownAsSequence = false; // an explicit UN of undefined length
  };
  struct Repair {
    _DICOMELEMENT *element;
    uint16_t flags; // VTDIC_REPAIR_...
  };

  uint16_t ReadLevel(Level &level);
  uint16_t ReadElement(Level &level, const vtdic::ElementHeader &header, uint64_t start,
                       bool *levelEnds);
  uint16_t ShapeOf(const Level &level, const vtdic::ElementHeader &header, uint64_t valueStart,
                   uint64_t limit, uint16_t *vr, Shape *shape);
  bool NoteRootElement(const Level &level, uint32_t tag, uint64_t start);
  uint16_t Insert(Level &level, uint32_t tag, uint16_t vr, bool container,
                  _DICOMELEMENT **element);
  uint16_t TakeValue(Level &level, _DICOMELEMENT *element, const vtdic::ElementHeader &header,
                     uint64_t start, uint32_t length);
  uint16_t CheckTransferSyntax(_DICOMELEMENT *element);
  uint16_t NoteRepair(_DICOMELEMENT *element, uint16_t flags);
  uint16_t Remember(std::vector<_DICOMELEMENT *> &list, _DICOMELEMENT *element);
  // Copies the value into the scratch storage, reversing the bytes of every swapUnit-byte unit
  // (1: as it is).
  uint16_t CopyToScratch(_DICOMELEMENT *element, uint64_t start, uint32_t length,
                         uint16_t swapUnit);
  uint16_t InflateIfDue();
  void EndOfInput(bool inOpenLevel);
  bool StartsWith(uint64_t position, const uint8_t (&bytes)[4]);
  uint32_t Logical(uint64_t position) const;

  VDicomDS &m_ds;
  VDicomFile *m_input;
  vtdic::InputWindow m_window;
  bool m_explicitVr;
  bool m_littleEndian;
  bool m_copyValues;
  bool m_recordOffsets;
  bool m_deflatePending;
  bool m_trustBytes;
  // Once inflated: the window reads scratch storage; positions map back to the input.
  bool m_inflated = false;
  uint64_t m_inflatedStart = 0; // in scratch storage
  uint64_t m_deflatedStart = 0; // in the input
  uint64_t m_metaEnd = 0;       // from (0002,0000); 0 when unknown
  bool m_rootElementRead = false;
  bool m_dataSetReached = false; // a root element outside the meta group was read
  uint64_t m_dataSetStart = 0;
  bool m_inputEnded = false;
  bool m_incomplete = false;
  bool m_sawPixelData = false;
  uint32_t m_elementCount = 0;
  std::vector<_DICOMELEMENT *> m_oddElements;
  std::vector<_DICOMELEMENT *> m_signElements; // see SettlePixelSigns
  std::vector<Repair> m_repairs;
  std::unique_ptr<uint8_t[]> m_copyBuffer;
};

#endif
