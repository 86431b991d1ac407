// A CT-like test image: an elliptic body of soft tissue in air with lungs, heart, spine and a
// small nodule, in Hounsfield units, with a little deterministic noise.
#ifndef VTDIC_TOOLS_PHANTOM_H
#define VTDIC_TOOLS_PHANTOM_H

#include <cstdint>
#include <vector>

// size x size signed 16-bit samples, row by row.
std::vector<int16_t> MakePhantom(uint16_t size);

#endif
