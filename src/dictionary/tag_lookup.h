// Tag lookup without the index: the walk from the first entry that VDicomTag::Find must
// always agree with. Tests and benchmarks compare against it.
#ifndef VTDIC_DICTIONARY_TAG_LOOKUP_H
#define VTDIC_DICTIONARY_TAG_LOOKUP_H

#include <cstdint>

#include <vtdic/tag.h>

namespace vtdic {

_DICOMTAG *FindTagLinear(uint32_t tag);

} // namespace vtdic

#endif
