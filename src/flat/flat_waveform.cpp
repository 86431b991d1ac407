/*
 * Exposes waveform groups, their channels and the groups of a data set as free functions over
 * object pointers. A caller obtains a group or channel from a Create function, passes the pointer
 * to the other functions and ends it with the matching Free function. Apart from those four, each
 * function makes one method call and hands back its result unchanged, so checks and state live in
 * the classes. The object pointer is dereferenced untested, so a null from a failed Create has to
 * be caught by the caller. The last functions take a VDicomDS and move groups between it and the
 * caller.
 */
#include <vtdic/flat/waveform.h>

#include <new>

#include <vtdic/waveform.h>

// A failed allocation gives null rather than an exception; an exception thrown by the constructor
// itself would still pass through.
VDicomWaveformGroup *V_DicomWaveGrpCreate() { return new (std::nothrow) VDicomWaveformGroup(); }
// Deleting null does nothing, so the result of a failed Create may be passed here. Any other
// pointer must come from new and is dangling afterwards.
void V_DicomWaveGrpFree(VDicomWaveformGroup *group) { delete group; }
// Works on the object in place, so the caller's pointer stays the same.
void V_DicomWaveGrpReset(VDicomWaveformGroup *group) { group->Reset(); }
uint32_t V_DicomWaveGrpGetNumberOfChannels(VDicomWaveformGroup *group) {
  return group->GetNumberOfChannels();
}
// The bare pointer does not show who owns the channel; settle that from GetChannel before passing
// it to V_DicomChannelFree.
VDicomWaveformChannel *V_DicomWaveGrpGetChannel(VDicomWaveformGroup *group, uint32_t index) {
  return group->GetChannel(index);
}
// Takes a position, not a channel, and returns the channel for it. The index is unsigned, so a
// caller's -1 arrives as 4294967295.
VDicomWaveformChannel *V_DicomWaveGrpAddChannel(VDicomWaveformGroup *group, uint32_t index) {
  return group->AddChannel(index);
}
uint32_t V_DicomWaveGrpDeleteChannel(VDicomWaveformGroup *group, uint32_t index) {
  return group->DeleteChannel(index);
}
unsigned int V_DicomWaveGrpSetNumberOfSamplesPerChannel(VDicomWaveformGroup *group,
                                                        uint32_t samples) {
  return group->SetNumberOfSamplesPerChannel(samples);
}
uint32_t V_DicomWaveGrpGetNumberOfSamplesPerChannel(VDicomWaveformGroup *group) {
  return group->GetNumberOfSamplesPerChannel();
}
// Returns nothing, so a caller who needs to know what the group now holds has to read it back with
// V_DicomWaveGrpGetSamplingFrequency.
void V_DicomWaveGrpSetSamplingFrequency(VDicomWaveformGroup *group, double frequency) {
  group->SetSamplingFrequency(frequency);
}
double V_DicomWaveGrpGetSamplingFrequency(VDicomWaveformGroup *group) {
  return group->GetSamplingFrequency();
}
// The parameter has 16 bits, so a wider argument is cut before the method sees it: 65537 arrives
// as 1.
unsigned int V_DicomWaveGrpSetSampleInterpretation(VDicomWaveformGroup *group,
                                                   uint16_t interpretation) {
  return group->SetSampleInterpretation(interpretation);
}
uint16_t V_DicomWaveGrpGetSampleInterpretation(VDicomWaveformGroup *group) {
  return group->GetSampleInterpretation();
}
// The present flag travels beside the value because 0 can be a real offset and cannot also stand
// for none. Keep the argument order: swapped arguments still compile, and an offset of 0.5 would
// become a present flag of 0.
unsigned int V_DicomWaveGrpSetMultiplexGroupTimeOffset(VDicomWaveformGroup *group,
                                                       unsigned int present, double value) {
  return group->SetMultiplexGroupTimeOffset(present, value);
}
// The offset comes back through the pointer and the unsigned result separately. Nothing is written
// to *value at this level, so initialise it before the call if it may be read whatever the result.
unsigned int V_DicomWaveGrpGetMultiplexGroupTimeOffset(VDicomWaveformGroup *group, double *value) {
  return group->GetMultiplexGroupTimeOffset(value);
}
unsigned int V_DicomWaveGrpSetTriggerTimeOffset(VDicomWaveformGroup *group, unsigned int present,
                                                double value) {
  return group->SetTriggerTimeOffset(present, value);
}
unsigned int V_DicomWaveGrpGetTriggerTimeOffset(VDicomWaveformGroup *group, double *value) {
  return group->GetTriggerTimeOffset(value);
}
// The position is an unsigned integer, unlike the two time offsets, so a fractional argument loses
// its fraction: 12.7 arrives as 12.
unsigned int V_DicomWaveGrpSetTriggerSamplePosition(VDicomWaveformGroup *group,
                                                    unsigned int present, uint32_t position) {
  return group->SetTriggerSamplePosition(present, position);
}
unsigned int V_DicomWaveGrpGetTriggerSamplePosition(VDicomWaveformGroup *group,
                                                    uint32_t *position) {
  return group->GetTriggerSamplePosition(position);
}
// The method has a longer name than this function, SetWaveformOriginality; search for that one
// when tracing a call. The padding value functions differ in the same way.
void V_DicomWaveGrpSetOriginality(VDicomWaveformGroup *group, uint16_t originality) {
  group->SetWaveformOriginality(originality);
}
uint16_t V_DicomWaveGrpGetOriginality(VDicomWaveformGroup *group) {
  return group->GetWaveformOriginality();
}
unsigned int V_DicomWaveGrpSetMultiplexGroupLabel(VDicomWaveformGroup *group, const char *label) {
  return group->SetMultiplexGroupLabel(label);
}
// The text is not copied here, so the pointer is good only for as long as GetMultiplexGroupLabel
// keeps it good.
char *V_DicomWaveGrpGetMultiplexGroupLabel(VDicomWaveformGroup *group) {
  return group->GetMultiplexGroupLabel();
}
unsigned int V_DicomWaveGrpSetPaddingValue(VDicomWaveformGroup *group, unsigned int present,
                                           int32_t value) {
  return group->SetWaveformPaddingValue(present, value);
}
unsigned int V_DicomWaveGrpGetPaddingValue(VDicomWaveformGroup *group, int32_t *value) {
  return group->GetWaveformPaddingValue(value);
}
// Loads into a group that already exists, so the caller creates it first and still has to free it
// if the load fails.
uint16_t V_DicomWaveGrpLoadAudio(VDicomWaveformGroup *group, const char *fileName, uint16_t flags) {
  return group->LoadAudio(fileName, flags);
}
uint16_t V_DicomWaveGrpSaveAudio(VDicomWaveformGroup *group, const char *fileName, uint16_t flags) {
  return group->SaveAudio(fileName, flags);
}
// Makes a channel on its own. V_DicomWaveGrpAddChannel accepts an index rather than a channel
// pointer, so a channel made here cannot be handed to it.
VDicomWaveformChannel *V_DicomChannelCreate() { return new (std::nothrow) VDicomWaveformChannel(); }
void V_DicomChannelFree(VDicomWaveformChannel *channel) { delete channel; }
VDicomWaveformGroup *V_DicomChannelGetWaveformGroup(VDicomWaveformChannel *channel) {
  return channel->GetWaveformGroup();
}
uint32_t V_DicomChannelGetIndex(VDicomWaveformChannel *channel) { return channel->GetIndex(); }
// Whether plain char is signed depends on the platform, so a byte of 0xFF may read as -1 or 255.
// The bytes are passed on without conversion.
uint32_t V_DicomChannelSetSamples8(VDicomWaveformChannel *channel, const char *values,
                                   uint32_t count) {
  return channel->SetChannelSamples8(values, count);
}
uint32_t V_DicomChannelSetSamples16(VDicomWaveformChannel *channel, const int16_t *values,
                                    uint32_t count) {
  return channel->SetChannelSamples16(values, count);
}
uint32_t V_DicomChannelSetSamples32(VDicomWaveformChannel *channel, const int32_t *values,
                                    uint32_t count) {
  return channel->SetChannelSamples32(values, count);
}
// The one getter that serves all three sample setters. Its elements are int32_t, so a caller who
// supplied 8-bit or 16-bit samples must still step through the result in 32-bit elements.
int32_t *V_DicomChannelGetSamples(VDicomWaveformChannel *channel, uint32_t *count) {
  return channel->GetChannelSamples(count);
}
uint16_t V_DicomChannelSetSource(VDicomWaveformChannel *channel,
                                 const tagDICOMCODESEQUENCEITEM *source) {
  return channel->SetChannelSource(source);
}
tagDICOMCODESEQUENCEITEM *V_DicomChannelGetSource(VDicomWaveformChannel *channel) {
  return channel->GetChannelSource();
}
// Sends the whole sensitivity description in one call. The correction and the baseline are
// neighbouring doubles, so the compiler cannot notice if they are swapped.
uint16_t V_DicomChannelSetSensitivity(VDicomWaveformChannel *channel, unsigned int present,
                                      double sensitivity, const tagDICOMCODESEQUENCEITEM *units,
                                      double correction, double baseline) {
  return channel->SetChannelSensitivity(present, sensitivity, units, correction, baseline);
}
// Here present is an output as well, unlike in the setter. The caller supplies the units record
// and gives its size in unitsSize, whereas V_DicomChannelGetSource returns a pointer.
uint16_t V_DicomChannelGetSensitivity(VDicomWaveformChannel *channel, unsigned int *present,
                                      double *sensitivity, tagDICOMCODESEQUENCEITEM *units,
                                      unsigned int unitsSize, double *correction,
                                      double *baseline) {
  return channel->GetChannelSensitivity(present, sensitivity, units, unitsSize, correction,
                                        baseline);
}
void V_DicomChannelSetStatus(VDicomWaveformChannel *channel, uint16_t status) {
  channel->SetChannelStatus(status);
}
uint16_t V_DicomChannelGetStatus(VDicomWaveformChannel *channel) {
  return channel->GetChannelStatus();
}
// Has no present flag, unlike the channel offset, so this call cannot ask for the skew to be
// absent. The same holds for the sample skew.
unsigned int V_DicomChannelSetTimeSkew(VDicomWaveformChannel *channel, double skew) {
  return channel->SetChannelTimeSkew(skew);
}
unsigned int V_DicomChannelGetTimeSkew(VDicomWaveformChannel *channel, double *skew) {
  return channel->GetChannelTimeSkew(skew);
}
unsigned int V_DicomChannelSetSampleSkew(VDicomWaveformChannel *channel, double skew) {
  return channel->SetChannelSampleSkew(skew);
}
unsigned int V_DicomChannelGetSampleSkew(VDicomWaveformChannel *channel, double *skew) {
  return channel->GetChannelSampleSkew(skew);
}
// This is a signed number with a present flag, separate from the unsigned position that
// V_DicomChannelGetIndex returns.
unsigned int V_DicomChannelSetNumber(VDicomWaveformChannel *channel, unsigned int present,
                                     int32_t value) {
  return channel->SetWaveformChannelNumber(present, value);
}
unsigned int V_DicomChannelGetNumber(VDicomWaveformChannel *channel, int32_t *value) {
  return channel->GetWaveformChannelNumber(value);
}
unsigned int V_DicomChannelSetLabel(VDicomWaveformChannel *channel, const char *label) {
  return channel->SetChannelLabel(label);
}
char *V_DicomChannelGetLabel(VDicomWaveformChannel *channel) { return channel->GetChannelLabel(); }
unsigned int V_DicomChannelSetOffset(VDicomWaveformChannel *channel, unsigned int present,
                                     double value) {
  return channel->SetChannelOffset(present, value);
}
unsigned int V_DicomChannelGetOffset(VDicomWaveformChannel *channel, double *value) {
  return channel->GetChannelOffset(value);
}
// The low and high limits are set by separate calls and are not compared at this level, so the
// order of the two calls does not matter here.
unsigned int V_DicomChannelSetFilterLowFrequency(VDicomWaveformChannel *channel,
                                                 unsigned int present, double value) {
  return channel->SetFilterLowFrequency(present, value);
}
unsigned int V_DicomChannelGetFilterLowFrequency(VDicomWaveformChannel *channel, double *value) {
  return channel->GetFilterLowFrequency(value);
}
unsigned int V_DicomChannelSetFilterHighFrequency(VDicomWaveformChannel *channel,
                                                  unsigned int present, double value) {
  return channel->SetFilterHighFrequency(present, value);
}
unsigned int V_DicomChannelGetFilterHighFrequency(VDicomWaveformChannel *channel, double *value) {
  return channel->GetFilterHighFrequency(value);
}
unsigned int V_DicomChannelSetNotchFilterFrequency(VDicomWaveformChannel *channel,
                                                   unsigned int present, double value) {
  return channel->SetNotchFilterFrequency(present, value);
}
unsigned int V_DicomChannelGetNotchFilterFrequency(VDicomWaveformChannel *channel, double *value) {
  return channel->GetNotchFilterFrequency(value);
}
// Has its own present flag, so the bandwidth and the notch frequency are passed on independently.
unsigned int V_DicomChannelSetNotchFilterBandwidth(VDicomWaveformChannel *channel,
                                                   unsigned int present, double value) {
  return channel->SetNotchFilterBandwidth(present, value);
}
unsigned int V_DicomChannelGetNotchFilterBandwidth(VDicomWaveformChannel *channel, double *value) {
  return channel->GetNotchFilterBandwidth(value);
}
// A signed 32-bit value, so negative limits pass through intact; the maximum is set by its own
// call.
unsigned int V_DicomChannelSetMinimumValue(VDicomWaveformChannel *channel, unsigned int present,
                                           int32_t value) {
  return channel->SetChannelMinimumValue(present, value);
}
unsigned int V_DicomChannelGetMinimumValue(VDicomWaveformChannel *channel, int32_t *value) {
  return channel->GetChannelMinimumValue(value);
}
unsigned int V_DicomChannelSetMaximumValue(VDicomWaveformChannel *channel, unsigned int present,
                                           int32_t value) {
  return channel->SetChannelMaximumValue(present, value);
}
unsigned int V_DicomChannelGetMaximumValue(VDicomWaveformChannel *channel, int32_t *value) {
  return channel->GetChannelMaximumValue(value);
}
uint32_t V_DicomChannelGetAnnotationCount(VDicomWaveformChannel *channel) {
  return channel->GetAnnotationCount();
}
// Take the bound for index from V_DicomChannelGetAnnotationCount, and read it again after adding
// or deleting, because the count is asked of the channel at each call.
tagDICOMWAVEFORMANNOTATION *V_DicomChannelGetAnnotation(VDicomWaveformChannel *channel,
                                                        uint32_t index) {
  return channel->GetAnnotation(index);
}
uint16_t V_DicomChannelAddAnnotation(VDicomWaveformChannel *channel,
                                     const tagDICOMWAVEFORMANNOTATION *annotation) {
  return channel->AddAnnotation(annotation);
}
uint32_t V_DicomChannelDeleteAnnotation(VDicomWaveformChannel *channel, uint32_t index) {
  return channel->DeleteAnnotation(index);
}
uint32_t V_DicomGetWaveformGroupCount(VDicomDS *ds) { return ds->GetWaveformGroupCount(); }
// The group pointer is passed by value, so this call cannot give the caller a new object; pass a
// group that exists, such as one from V_DicomWaveGrpCreate.
uint16_t V_DicomGetWaveformGroup(VDicomDS *ds, uint32_t index, VDicomWaveformGroup *group) {
  return ds->GetWaveformGroup(index, group);
}
uint16_t V_DicomDeleteWaveformGroup(VDicomDS *ds, uint32_t index, uint16_t flags) {
  return ds->DeleteWaveformGroup(index, flags);
}
// The flags come before the position, and the compiler accepts them swapped. A position of 70000
// passed as flags would be cut to 16 bits and arrive as 4464.
uint16_t V_DicomAddWaveformGroup(VDicomDS *ds, VDicomWaveformGroup *group, uint16_t flags,
                                 uint32_t position) {
  return ds->AddWaveformGroup(group, flags, position);
}
