// The file meta information a save vouches for: the meta elements written with values of the
// save's own instead of the tree's, which keeps what it holds.
#ifndef VTDIC_DATASET_IO_META_GROUP_H
#define VTDIC_DATASET_IO_META_GROUP_H

#include <cstdint>
#include <string>
#include <vector>

#include <vtdic/dataset.h>

namespace vtdic {

struct MetaValue {
  uint32_t tag;
  uint16_t vr;
  std::string value; // even length, with its fill byte
};

// For a save that writes the meta group in the given encoding (data set flags, deflation
// included): the transfer syntax of that encoding, unless the data set keeps its own for
// encapsulated pixel data, and in a DICOM file also the File Meta Information Version, the
// Media Storage SOP Class and Instance UIDs taken from the data set's SOP Class and Instance
// UIDs (when it has them), and this library's Implementation Class UID and Version Name.
// Other meta elements, the Source Application Entity Title among them, are written as the
// tree holds them. False when memory ran out.
bool MetaValuesFor(VDicomDS &ds, uint16_t encoding, bool dicomFile,
                   std::vector<MetaValue> *values);

} // namespace vtdic

#endif
