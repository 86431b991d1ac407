// The class code of a data set that names no class of the IOD dictionary: what the class
// queries give then, and what InitDS takes for a plain data set without modules.
#ifndef VTDIC_DATASET_IOD_NO_CLASS_H
#define VTDIC_DATASET_IOD_NO_CLASS_H

#include <cstdint>

namespace vtdic {

constexpr uint32_t kNoClass = 0xFFFF;

} // namespace vtdic

#endif
