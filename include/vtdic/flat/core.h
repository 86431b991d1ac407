/* Flat functions of the foundation: allocation mode. */
#ifndef VTDIC_FLAT_CORE_H
#define VTDIC_FLAT_CORE_H

#include <vtdic/export.h>
#include <vtdic/link.h>
#include <vtdic/results.h>

/* Selects the allocator family for value memory: 1 or 2. Returns the previous mode, or 0 (and
   changes nothing) for any other mode. Mode 1 is selected when the library is loaded. */
VTDIC_FLAT int V_DicomSetMemoryAllocation(int mode);

#endif
