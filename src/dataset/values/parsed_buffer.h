// The parsed-values buffer of an element. It comes from the value allocator with a header that
// remembers its size, so that every typed access can check its bounds against what was parsed.
#ifndef VTDIC_DATASET_VALUES_PARSED_BUFFER_H
#define VTDIC_DATASET_VALUES_PARSED_BUFFER_H

#include <cstddef>

namespace vtdic {

// A zero-filled buffer of size bytes, or null.
void *AllocateParsed(size_t size);
// The size given when the buffer was made; 0 for null.
size_t ParsedSize(const void *values);
void FreeParsed(void *values);

} // namespace vtdic

#endif
