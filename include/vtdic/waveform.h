// VDicomWaveformGroup and VDicomWaveformChannel: one waveform multiplex group in memory, apart
// from any data set: its timing and sample format, its channels in order, and per channel its
// samples, definition attributes, status and annotations. Samples are held as 32-bit values,
// each within the range of the group's sample interpretation. VDicomDS stores groups into and
// reads them from its Waveform Sequence; LoadAudio and SaveAudio exchange them with RIFF WAVE
// files.
#ifndef VTDIC_WAVEFORM_H
#define VTDIC_WAVEFORM_H

#include <cstdint>
#include <memory>
#include <vector>

#include <vtdic/dataset.h>
#include <vtdic/export.h>
#include <vtdic/waveform_records.h>

class VDicomWaveformGroup;
namespace vtdic::waveform {
struct CodeCopy;
struct StoredAnnotation;
} // namespace vtdic::waveform

// A channel is made and destroyed by its group, or stands alone (V_DicomChannelCreate), in
// which case it has no group and stores no samples. Attributes other than samples, status and
// source are elements of the channel's own data set; an attribute is present when its element
// is. Copies are deep and belong to no group.
class VTDIC_API VDicomWaveformChannel {
public:
  VDicomWaveformChannel();
  virtual ~VDicomWaveformChannel();
  VDicomWaveformChannel(const VDicomWaveformChannel &other);
  VDicomWaveformChannel &operator=(const VDicomWaveformChannel &other);

  VDicomWaveformGroup *GetWaveformGroup();
  uint32_t GetIndex();

  // (values, count): min(count, samples per channel) values narrowed by the group's sample
  // interpretation into the channel from its start; the number stored. 0 without a group, for
  // null values or a count of 0.
  uint32_t SetChannelSamples8(const char *values, uint32_t count);
  uint32_t SetChannelSamples16(const int16_t *values, uint32_t count);
  uint32_t SetChannelSamples32(const int32_t *values, uint32_t count);
  // The channel's own samples (count out may be null); null with count 0 when the group has no
  // samples per channel.
  int32_t *GetChannelSamples(uint32_t *count);

  // Only the VTDIC_CHANNEL_... bits are kept; 0 clears the status. A new channel is OK.
  void SetChannelStatus(uint16_t status);
  uint16_t GetChannelStatus();
  // Copies every string and date-time of the entry. 0; 213 for a size other than
  // VTDIC_CODESEQUENCEITEM_SIZE and 2 for exhausted memory, both leaving the old source; a null
  // entry clears the source (0).
  uint16_t SetChannelSource(const tagDICOMCODESEQUENCEITEM *source);
  // The channel's own entry, never null; its pointers are valid until the source is set again.
  tagDICOMCODESEQUENCEITEM *GetChannelSource();

  // Time skew and sample skew exclude each other: setting one removes the other. A new
  // channel has a time skew of 0. Set: non-zero on success. Get: non-zero when present.
  unsigned int SetChannelTimeSkew(double skew);
  unsigned int SetChannelSampleSkew(double skew);
  unsigned int GetChannelTimeSkew(double *skew);
  unsigned int GetChannelSampleSkew(double *skew);
  // A null label removes it. The label lives until it is set again.
  unsigned int SetChannelLabel(const char *label);
  char *GetChannelLabel();

  // Optional values: Set(present, value) inserts or replaces the element when present is
  // non-zero and removes it otherwise; non-zero on success. Get(value out, may be null):
  // non-zero when present; the value is 0 when the element is empty.
  unsigned int SetChannelOffset(unsigned int present, double value);
  unsigned int GetChannelOffset(double *value);
  unsigned int SetWaveformChannelNumber(unsigned int present, int32_t value);
  unsigned int GetWaveformChannelNumber(int32_t *value);
  unsigned int SetFilterLowFrequency(unsigned int present, double value);
  unsigned int GetFilterLowFrequency(double *value);
  unsigned int SetFilterHighFrequency(unsigned int present, double value);
  unsigned int GetFilterHighFrequency(double *value);
  unsigned int SetNotchFilterFrequency(unsigned int present, double value);
  unsigned int GetNotchFilterFrequency(double *value);
  unsigned int SetNotchFilterBandwidth(unsigned int present, double value);
  unsigned int GetNotchFilterBandwidth(double *value);
  // Kept as one 16-bit word narrowed by the interpretation at the time of the call, read back
  // widened by the interpretation at the time of reading.
  unsigned int SetChannelMinimumValue(unsigned int present, int32_t value);
  unsigned int GetChannelMinimumValue(int32_t *value);
  unsigned int SetChannelMaximumValue(unsigned int present, int32_t value);
  unsigned int GetChannelMaximumValue(int32_t *value);

  // (present, sensitivity, units, correction factor, baseline). With present zero the four
  // elements are removed. Otherwise the units entry is required (214 null, 213 wrong size) and
  // its given fields replace those of the one units item. 0; 2 an element that cannot be set
  // (the old values stay).
  uint16_t SetChannelSensitivity(unsigned int present, double sensitivity,
                                 const tagDICOMCODESEQUENCEITEM *units, double correction,
                                 double baseline);
  // (present out, sensitivity out, units out, its size, correction out, baseline out); every
  // output but the first may be null. 214 for a null present, 213 for a units record whose
  // size is wrong. The units' strings point into the channel's values.
  uint16_t GetChannelSensitivity(unsigned int *present, double *sensitivity,
                                 tagDICOMCODESEQUENCEITEM *units, unsigned int unitsSize,
                                 double *correction, double *baseline);

  // Annotations, in the order added. A record needs a text or a concept name (else 9); with a
  // text, concept name, concept code and numeric values are not kept. 0; 214 null record, 213
  // wrong size of it or of an entry it holds, 2 exhausted memory (nothing kept).
  uint16_t AddAnnotation(const tagDICOMWAVEFORMANNOTATION *annotation);
  uint32_t GetAnnotationCount();
  // The stored record (pointers into the channel's values), or null.
  tagDICOMWAVEFORMANNOTATION *GetAnnotation(uint32_t index);
  // The number of annotations left.
  uint32_t DeleteAnnotation(uint32_t index);

private:
  friend class VDicomWaveformGroup;
  void CopyFrom(const VDicomWaveformChannel &other);
  unsigned int SetSkew(uint32_t tag, uint32_t otherTag, double skew);
  uint16_t Interpretation() const;

  VDicomWaveformGroup *m_pGroup = nullptr;
  uint32_t m_index = 0;
  std::vector<int32_t> m_samples;
  uint16_t m_status = VTDIC_CHANNEL_OK;
  std::unique_ptr<vtdic::waveform::CodeCopy> m_pSource;
  std::unique_ptr<VDicomDS> m_pAttributes;
  std::vector<std::unique_ptr<vtdic::waveform::StoredAnnotation>> m_annotations;
};

// A group owns its channels; copies are deep.
class VTDIC_API VDicomWaveformGroup {
public:
  // An empty group: no channels, no samples, frequency 0, interpretation SS, ORIGINAL.
  VDicomWaveformGroup();
  virtual ~VDicomWaveformGroup();
  VDicomWaveformGroup(const VDicomWaveformGroup &other);
  VDicomWaveformGroup &operator=(const VDicomWaveformGroup &other);

  // Back to the empty group; the channels are destroyed.
  void Reset();
  uint32_t GetNumberOfChannels();
  VDicomWaveformChannel *GetChannel(uint32_t index);
  // A new channel before the one at index (VTDIC_APPEND, or an index past the last: at the
  // end), with zeroed samples and a time skew of 0; null when memory runs out.
  VDicomWaveformChannel *AddChannel(uint32_t index);
  // The number of channels left; an index that does not exist deletes nothing.
  uint32_t DeleteChannel(uint32_t index);

  // Every channel keeps its first min(old, new) samples, the rest zero. 0 when memory runs
  // out: the number becomes min(old, new).
  unsigned int SetNumberOfSamplesPerChannel(uint32_t samples);
  uint32_t GetNumberOfSamplesPerChannel();
  void SetSamplingFrequency(double frequency);
  double GetSamplingFrequency();
  // Codes above AB are refused (0). With samples stored, only SS to US, US to SS, SB to SS or
  // US, and UB to US or SB are allowed, and each sample is narrowed by the new interpretation's
  // rule (SB -1 stays -1 in SS, UB 200 becomes -56 in SB); others give 0 and change nothing.
  unsigned int SetSampleInterpretation(uint16_t interpretation);
  uint16_t GetSampleInterpretation();
  // 0 and 1 are taken, others ignored.
  void SetWaveformOriginality(uint16_t originality);
  uint16_t GetWaveformOriginality();
  // A null label removes it; one longer than 16 characters is refused (0) and the old label
  // stays.
  unsigned int SetMultiplexGroupLabel(const char *label);
  char *GetMultiplexGroupLabel();

  // Optional values, as the channel's.
  unsigned int SetMultiplexGroupTimeOffset(unsigned int present, double value);
  unsigned int GetMultiplexGroupTimeOffset(double *value);
  unsigned int SetTriggerTimeOffset(unsigned int present, double value);
  unsigned int GetTriggerTimeOffset(double *value);
  // A sample index counted from 0.
  unsigned int SetTriggerSamplePosition(unsigned int present, uint32_t position);
  unsigned int GetTriggerSamplePosition(uint32_t *position);
  unsigned int SetWaveformPaddingValue(unsigned int present, int32_t value);
  unsigned int GetWaveformPaddingValue(int32_t *value);

  // A RIFF WAVE file (PCM of 8 or 16 bits, A-law or mu-law, one or two channels) into the
  // group, whose content it replaces: UB for PCM (16-bit samples keep their high byte, offset
  // to unsigned), AB, MB. 0; 9 null name, 3 cannot open, 4 not a usable WAVE file, 8 another
  // format or more than two channels, 2 exhausted memory.
  uint16_t LoadAudio(const char *fileName, uint16_t);
  // A group of one or two channels of UB, MB or AB samples as a WAVE file of 8-bit samples.
  // Checked before the file is touched: 9 for a null name, another group, or a frequency that
  // is not positive or does not fit 32 bits. The file is written under a temporary name and
  // renamed over the target: 3 cannot create, 5 a write failed (an existing file stays).
  uint16_t SaveAudio(const char *fileName, uint16_t);

private:
  friend class VDicomWaveformChannel;
  void CopyFrom(const VDicomWaveformGroup &other);
  void Renumber(size_t from);

  std::vector<std::unique_ptr<VDicomWaveformChannel>> m_channels;
  std::unique_ptr<VDicomDS> m_pAttributes;
  uint32_t m_samplesPerChannel = 0;
  double m_samplingFrequency = 0.0;
  uint16_t m_interpretation = VTDIC_WAVEFORM_SS;
  uint16_t m_originality = VTDIC_WAVEFORM_ORIGINAL;
};

#endif
