// The UIDs of a file the filter saves.
#ifndef VTDIC_IMAGING_FILTER_INSTANCE_UIDS_H
#define VTDIC_IMAGING_FILTER_INSTANCE_UIDS_H

#include <string>

#include "platform/clock.h"

namespace vtdic::imaging {

// "1.2.840.887766.1.<day><month><year>.<hour><minute><second>.<process>.<count><microsecond>":
// unique between processes (the process number) and within one (a count of the calls, and the
// microsecond), every component a number without leading zeros, at most 52 characters, so the
// study, series and instance UIDs made by appending ".1", ".1.1" and ".1.1.1" stay within 64.
std::string BaseUid(const platform::CivilTime &now);

} // namespace vtdic::imaging

#endif
