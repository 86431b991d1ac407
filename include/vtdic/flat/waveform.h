/* Flat functions of waveforms: multiplex groups (V_DicomWaveGrp...), their channels
   (V_DicomChannel...) and the data set's Waveform Sequence. Each takes its handle first and
   forwards to the class operation; V_DicomWaveGrpFree and V_DicomChannelFree ignore null and
   release through the virtual destructor. A channel made by V_DicomChannelCreate belongs to no
   group. */
#ifndef VTDIC_FLAT_WAVEFORM_H
#define VTDIC_FLAT_WAVEFORM_H

#include <stdint.h>

#include <vtdic/export.h>
#include <vtdic/flat/dataset.h>
#include <vtdic/waveform_records.h>

#ifdef __cplusplus
/* Gives C and C++ callers access to DICOM waveforms through opaque group and channel handles. A
   group holds what its channels share, such as sampling frequency and sample count, and each
   channel holds its own samples, calibration, filters and annotations. To write, a caller creates
   a group, sets its shared values, adds channels, fills them and adds the group to a data set; to
   read, it creates a group, has it filled by index from the data set and then goes through the
   channels. Optional values use a present argument on the setter, and their getters deliver the
   value through a pointer and return a separate result. */
class VDicomWaveformGroup;
class VDicomWaveformChannel;
#else
/* C has no class keyword and does not turn a struct tag into a type name, so these typedefs let
   the prototypes below read the same in both languages. The types stay incomplete, so C code can
   hold pointers but cannot create or copy the objects itself. */
typedef struct VDicomWaveformGroup VDicomWaveformGroup;     /* opaque to C callers */
typedef struct VDicomWaveformChannel VDicomWaveformChannel; /* opaque to C callers */
#endif

/* The explicit void matters in C, where empty parentheses have traditionally left the arguments
   unchecked. */
VTDIC_FLAT VDicomWaveformGroup *V_DicomWaveGrpCreate(void);
VTDIC_FLAT void V_DicomWaveGrpFree(VDicomWaveformGroup *group);
VTDIC_FLAT void V_DicomWaveGrpReset(VDicomWaveformGroup *group);
VTDIC_FLAT uint32_t V_DicomWaveGrpGetNumberOfChannels(VDicomWaveformGroup *group);
VTDIC_FLAT VDicomWaveformChannel *V_DicomWaveGrpGetChannel(VDicomWaveformGroup *group,
                                                           uint32_t index);
/* Returns the channel so that the caller can fill it directly, without a second lookup by index. */
VTDIC_FLAT VDicomWaveformChannel *V_DicomWaveGrpAddChannel(VDicomWaveformGroup *group,
                                                           uint32_t index);
/* Channels are addressed by position, so look indexes up again after a deletion instead of reusing
   earlier ones. */
VTDIC_FLAT uint32_t V_DicomWaveGrpDeleteChannel(VDicomWaveformGroup *group, uint32_t index);
/* The sample count belongs to the group because DICOM interleaves the channels of a multiplex
   group. With 2 channels, sample 3 of channel 1 (both from 0) is value 3 * 2 + 1 = 7 of the stored
   data. */
VTDIC_FLAT unsigned int V_DicomWaveGrpSetNumberOfSamplesPerChannel(VDicomWaveformGroup *group,
                                                                   uint32_t samples);
VTDIC_FLAT uint32_t V_DicomWaveGrpGetNumberOfSamplesPerChannel(VDicomWaveformGroup *group);
/* In hertz, and shared by the channels of the group: at 500 Hz, 1000 samples last 2 seconds.
   Signals taken at different rates therefore need separate groups. */
VTDIC_FLAT void V_DicomWaveGrpSetSamplingFrequency(VDicomWaveformGroup *group, double frequency);
VTDIC_FLAT double V_DicomWaveGrpGetSamplingFrequency(VDicomWaveformGroup *group);
/* The interpretation tells how stored sample values are encoded, so it must suit the range of the
   samples in the channels. */
VTDIC_FLAT unsigned int V_DicomWaveGrpSetSampleInterpretation(VDicomWaveformGroup *group,
                                                              uint16_t interpretation);
VTDIC_FLAT uint16_t V_DicomWaveGrpGetSampleInterpretation(VDicomWaveformGroup *group);
/* present separates an absent offset from an offset of 0, which is a valid value. DICOM gives this
   offset in milliseconds. */
VTDIC_FLAT unsigned int V_DicomWaveGrpSetMultiplexGroupTimeOffset(VDicomWaveformGroup *group,
                                                                  unsigned int present,
                                                                  double value);
VTDIC_FLAT unsigned int V_DicomWaveGrpGetMultiplexGroupTimeOffset(VDicomWaveformGroup *group,
                                                                  double *value);
VTDIC_FLAT unsigned int V_DicomWaveGrpSetTriggerTimeOffset(VDicomWaveformGroup *group,
                                                           unsigned int present, double value);
VTDIC_FLAT unsigned int V_DicomWaveGrpGetTriggerTimeOffset(VDicomWaveformGroup *group,
                                                           double *value);
/* Counts samples, while the trigger time offset is a time in milliseconds; the two are not
   interchangeable. */
VTDIC_FLAT unsigned int V_DicomWaveGrpSetTriggerSamplePosition(VDicomWaveformGroup *group,
                                                               unsigned int present,
                                                               uint32_t position);
VTDIC_FLAT unsigned int V_DicomWaveGrpGetTriggerSamplePosition(VDicomWaveformGroup *group,
                                                               uint32_t *position);
VTDIC_FLAT void V_DicomWaveGrpSetOriginality(VDicomWaveformGroup *group, uint16_t originality);
VTDIC_FLAT uint16_t V_DicomWaveGrpGetOriginality(VDicomWaveformGroup *group);
VTDIC_FLAT unsigned int V_DicomWaveGrpSetMultiplexGroupLabel(VDicomWaveformGroup *group,
                                                             const char *label);
VTDIC_FLAT char *V_DicomWaveGrpGetMultiplexGroupLabel(VDicomWaveformGroup *group);
/* A separate present flag is needed because any int32_t, 0 and -1 included, may be a real padding
   value. */
VTDIC_FLAT unsigned int V_DicomWaveGrpSetPaddingValue(VDicomWaveformGroup *group,
                                                      unsigned int present, int32_t value);
VTDIC_FLAT unsigned int V_DicomWaveGrpGetPaddingValue(VDicomWaveformGroup *group, int32_t *value);
/* Audio fits a whole group and not a channel: the two channels of a stereo recording share one
   sampling rate and one sample count. */
VTDIC_FLAT uint16_t V_DicomWaveGrpLoadAudio(VDicomWaveformGroup *group, const char *fileName,
                                            uint16_t flags);
VTDIC_FLAT uint16_t V_DicomWaveGrpSaveAudio(VDicomWaveformGroup *group, const char *fileName,
                                            uint16_t flags);

/* Such a channel has no group to take a sampling frequency or sample count from. */
VTDIC_FLAT VDicomWaveformChannel *V_DicomChannelCreate(void);
VTDIC_FLAT void V_DicomChannelFree(VDicomWaveformChannel *channel);
VTDIC_FLAT VDicomWaveformGroup *V_DicomChannelGetWaveformGroup(VDicomWaveformChannel *channel);
VTDIC_FLAT uint32_t V_DicomChannelGetIndex(VDicomWaveformChannel *channel);
/* values is plain char, whose sign depends on the platform: byte 0xFF reads as -1 where char is
   signed and as 255 where it is unsigned. Keep that in mind when passing unsigned 8-bit data. */
VTDIC_FLAT uint32_t V_DicomChannelSetSamples8(VDicomWaveformChannel *channel, const char *values,
                                              uint32_t count);
VTDIC_FLAT uint32_t V_DicomChannelSetSamples16(VDicomWaveformChannel *channel,
                                               const int16_t *values, uint32_t count);
VTDIC_FLAT uint32_t V_DicomChannelSetSamples32(VDicomWaveformChannel *channel,
                                               const int32_t *values, uint32_t count);
/* Samples come back as int32_t whichever of the three setters supplied them, and count receives
   the length that the bare pointer lacks. */
VTDIC_FLAT int32_t *V_DicomChannelGetSamples(VDicomWaveformChannel *channel, uint32_t *count);
VTDIC_FLAT uint16_t V_DicomChannelSetSource(VDicomWaveformChannel *channel,
                                            const tagDICOMCODESEQUENCEITEM *source);
VTDIC_FLAT tagDICOMCODESEQUENCEITEM *V_DicomChannelGetSource(VDicomWaveformChannel *channel);
/* These values are set together because they only have meaning as a whole. In DICOM a real value
   is sample * sensitivity * correction + baseline, in the given units: sample 200 with sensitivity
   2.5, correction 1 and baseline 10 gives 510. */
VTDIC_FLAT uint16_t V_DicomChannelSetSensitivity(VDicomWaveformChannel *channel,
                                                 unsigned int present, double sensitivity,
                                                 const tagDICOMCODESEQUENCEITEM *units,
                                                 double correction, double baseline);
/* units is a record supplied by the caller, with its size in unitsSize, whereas
   V_DicomChannelGetSource returns a pointer to a record. */
VTDIC_FLAT uint16_t V_DicomChannelGetSensitivity(VDicomWaveformChannel *channel,
                                                 unsigned int *present, double *sensitivity,
                                                 tagDICOMCODESEQUENCEITEM *units,
                                                 unsigned int unitsSize, double *correction,
                                                 double *baseline);
VTDIC_FLAT void V_DicomChannelSetStatus(VDicomWaveformChannel *channel, uint16_t status);
VTDIC_FLAT uint16_t V_DicomChannelGetStatus(VDicomWaveformChannel *channel);
/* DICOM states skew either in seconds here or in samples through V_DicomChannelSetSampleSkew. At
   500 Hz a sample skew of 1 equals a time skew of 0.002. */
VTDIC_FLAT unsigned int V_DicomChannelSetTimeSkew(VDicomWaveformChannel *channel, double skew);
VTDIC_FLAT unsigned int V_DicomChannelGetTimeSkew(VDicomWaveformChannel *channel, double *skew);
VTDIC_FLAT unsigned int V_DicomChannelSetSampleSkew(VDicomWaveformChannel *channel, double skew);
VTDIC_FLAT unsigned int V_DicomChannelGetSampleSkew(VDicomWaveformChannel *channel, double *skew);
VTDIC_FLAT unsigned int V_DicomChannelSetNumber(VDicomWaveformChannel *channel,
                                                unsigned int present, int32_t value);
VTDIC_FLAT unsigned int V_DicomChannelGetNumber(VDicomWaveformChannel *channel, int32_t *value);
VTDIC_FLAT unsigned int V_DicomChannelSetLabel(VDicomWaveformChannel *channel, const char *label);
VTDIC_FLAT char *V_DicomChannelGetLabel(VDicomWaveformChannel *channel);
/* A shift in time of the channel, not to be confused with the baseline of the sensitivity, which
   shifts its values. */
VTDIC_FLAT unsigned int V_DicomChannelSetOffset(VDicomWaveformChannel *channel,
                                                unsigned int present, double value);
VTDIC_FLAT unsigned int V_DicomChannelGetOffset(VDicomWaveformChannel *channel, double *value);
/* The low and high frequencies bound the pass band in hertz, so the low one should lie below the
   high one. */
VTDIC_FLAT unsigned int V_DicomChannelSetFilterLowFrequency(VDicomWaveformChannel *channel,
                                                            unsigned int present, double value);
VTDIC_FLAT unsigned int V_DicomChannelGetFilterLowFrequency(VDicomWaveformChannel *channel,
                                                            double *value);
VTDIC_FLAT unsigned int V_DicomChannelSetFilterHighFrequency(VDicomWaveformChannel *channel,
                                                             unsigned int present, double value);
VTDIC_FLAT unsigned int V_DicomChannelGetFilterHighFrequency(VDicomWaveformChannel *channel,
                                                             double *value);
/* Names the centre of the removed band, and V_DicomChannelSetNotchFilterBandwidth gives its width;
   each has its own present flag. */
VTDIC_FLAT unsigned int V_DicomChannelSetNotchFilterFrequency(VDicomWaveformChannel *channel,
                                                              unsigned int present, double value);
VTDIC_FLAT unsigned int V_DicomChannelGetNotchFilterFrequency(VDicomWaveformChannel *channel,
                                                              double *value);
VTDIC_FLAT unsigned int V_DicomChannelSetNotchFilterBandwidth(VDicomWaveformChannel *channel,
                                                              unsigned int present, double value);
VTDIC_FLAT unsigned int V_DicomChannelGetNotchFilterBandwidth(VDicomWaveformChannel *channel,
                                                              double *value);
/* The limits are int32_t like the samples, so they are sample values and not calibrated values in
   the sensitivity units. */
VTDIC_FLAT unsigned int V_DicomChannelSetMinimumValue(VDicomWaveformChannel *channel,
                                                      unsigned int present, int32_t value);
VTDIC_FLAT unsigned int V_DicomChannelGetMinimumValue(VDicomWaveformChannel *channel,
                                                      int32_t *value);
VTDIC_FLAT unsigned int V_DicomChannelSetMaximumValue(VDicomWaveformChannel *channel,
                                                      unsigned int present, int32_t value);
VTDIC_FLAT unsigned int V_DicomChannelGetMaximumValue(VDicomWaveformChannel *channel,
                                                      int32_t *value);
VTDIC_FLAT uint32_t V_DicomChannelGetAnnotationCount(VDicomWaveformChannel *channel);
/* The index counts within this channel. In a DICOM data set the annotations lie outside the
   channel items, in Waveform Annotation Sequence (0040,B020), and refer to channels by number. */
VTDIC_FLAT tagDICOMWAVEFORMANNOTATION *V_DicomChannelGetAnnotation(VDicomWaveformChannel *channel,
                                                                   uint32_t index);
VTDIC_FLAT uint16_t V_DicomChannelAddAnnotation(VDicomWaveformChannel *channel,
                                                const tagDICOMWAVEFORMANNOTATION *annotation);
VTDIC_FLAT uint32_t V_DicomChannelDeleteAnnotation(VDicomWaveformChannel *channel, uint32_t index);

VTDIC_FLAT uint32_t V_DicomGetWaveformGroupCount(VDicomDS *ds);
/* group is a single pointer, so the caller must already have a group, for example from
   V_DicomWaveGrpCreate, to receive the contents. */
VTDIC_FLAT uint16_t V_DicomGetWaveformGroup(VDicomDS *ds, uint32_t index,
                                            VDicomWaveformGroup *group);
VTDIC_FLAT uint16_t V_DicomDeleteWaveformGroup(VDicomDS *ds, uint32_t index, uint16_t flags);
/* position is a separate argument because the groups form an ordered sequence, and an insertion in
   the middle changes the index of those after it. */
VTDIC_FLAT uint16_t V_DicomAddWaveformGroup(VDicomDS *ds, VDicomWaveformGroup *group,
                                            uint16_t flags, uint32_t position);

#endif
