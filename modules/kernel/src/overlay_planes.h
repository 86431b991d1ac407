// The overlay planes block behind a bitmap's `overlays` field, for the life-cycle code.
#pragma once

namespace vtr {

// A kernel copy of a planes block (null for null); false when memory ran out.
bool DuplicatePlanes(const void *planes, void **copy);
void ReleasePlanes(void *planes);

} // namespace vtr
