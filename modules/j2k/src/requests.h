// The work behind the module's entry points: request checks, then the codec. threads 0 lets the
// module choose; the benchmark passes a count to compare like with like.
#pragma once

#include <vtmodules/j2k.h>

namespace vtj2k {

int runInfo(VTJ2K_INFO_REQUEST *request);
int runLoad(VTJ2K_LOAD_REQUEST *request, int threads);
int runSave(VTJ2K_SAVE_REQUEST *request, int threads);

} // namespace vtj2k
