/*
 * Forwards the allocation mode to vtdic::SetAllocationMode and returns its result.
 */
#include <vtdic/flat/core.h>

#include "core/allocator.h"

int V_DicomSetMemoryAllocation(int mode) { return vtdic::SetAllocationMode(mode); }
