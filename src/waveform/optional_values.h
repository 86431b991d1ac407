// Attributes kept as elements at the root of an object's own data set: present when the
// element is there. Set(present, value) inserts or replaces the element when present is
// non-zero and removes it otherwise (non-zero on success, a refused value leaves the old one);
// Get(value out, may be null) is non-zero when the element is there, the value 0 when empty.
#ifndef VTDIC_WAVEFORM_OPTIONAL_VALUES_H
#define VTDIC_WAVEFORM_OPTIONAL_VALUES_H

#include <cstdint>

#include <vtdic/dataset.h>

namespace vtdic::waveform {

unsigned int SetOptionalDouble(VDicomDS &ds, uint32_t tag, unsigned int present, double value);
unsigned int GetOptionalDouble(VDicomDS &ds, uint32_t tag, double *value);
// IS and UL values.
unsigned int SetOptionalLong(VDicomDS &ds, uint32_t tag, uint16_t vr, unsigned int present,
                             int32_t value);
unsigned int GetOptionalLong(VDicomDS &ds, uint32_t tag, int32_t *value);
// One 16-bit word (OW).
unsigned int SetOptionalWord(VDicomDS &ds, uint32_t tag, unsigned int present, uint16_t value);
unsigned int GetOptionalWord(VDicomDS &ds, uint32_t tag, uint16_t *value);
// A sample value kept as one 16-bit word (OW), narrowed by the interpretation when set and
// widened by it when read (minimum, maximum and padding values).
unsigned int SetOptionalSample(VDicomDS &ds, uint32_t tag, unsigned int present, int32_t value,
                               uint16_t interpretation, bool padding);
unsigned int GetOptionalSample(VDicomDS &ds, uint32_t tag, uint16_t interpretation, int32_t *value);
// A text (null removes it); the text returned lives until the element changes.
unsigned int SetOptionalText(VDicomDS &ds, uint32_t tag, uint16_t vr, const char *text);
char *GetOptionalText(VDicomDS &ds, uint32_t tag);

// The element at the root with the tag, inserted with the VR when absent; null when refused.
_DICOMELEMENT *RootElementOrNew(VDicomDS &ds, uint32_t tag, uint16_t vr);

} // namespace vtdic::waveform

#endif
