/*
 * Creates a data set's imaging state on first request and keeps it there, so later calls share one
 * object.
 */
#include "imaging/imaging_state.h"

#include "dataset/tree/internals.h"

namespace vtdic::imaging {

ImagingState &StateOf(VDicomDS &ds) {
  VDicomDSState &state = VDicomDSInternals::State(ds);
  if (!state.imaging)
    state.imaging = std::make_shared<ImagingState>();
  return *state.imaging;
}

uint64_t ChangesOf(VDicomDS &ds) { return VDicomDSInternals::State(ds).changes; }

} // namespace vtdic::imaging
