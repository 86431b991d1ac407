// The group numbers in the Referenced Waveform Channels (0040,A0B0) of the root-level Waveform
// Annotation Sequence: pairs of (group, channel), both counted from 1, kept pointing at the
// same groups while groups are inserted and deleted.
#ifndef VTDIC_WAVEFORM_ANNOTATION_REFERENCES_H
#define VTDIC_WAVEFORM_ANNOTATION_REFERENCES_H

#include <cstdint>
#include <vector>

#include <vtdic/dataset.h>

#include "presentation/element_access.h"

namespace vtdic::waveform {

// The values of an item's (0040,A0B0), empty when it has fewer than two.
std::vector<uint16_t> ReferencedChannels(VDicomDS &ds, _DICOMELEMENT *item);

// A group is inserted as number `number`: references to it and later groups move up by one.
// The values changed are kept by the guard. False when a value cannot be set.
bool MakeRoomForGroup(VDicomDS &ds, presentation::InsertionGuard &guard, uint16_t number);

// Group `number` went away: its references go, later ones move down by one; an item left
// without references goes, and the sequence when it has no items left. False when a value
// cannot be set.
bool ForgetGroup(VDicomDS &ds, uint16_t number);

} // namespace vtdic::waveform

#endif
