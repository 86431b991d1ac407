// Reading an item of the Waveform Sequence into a group: the sample layout checked against the
// data before anything is allocated, the channels with their definitions, the annotations that
// reference them.
#include <vtdic/waveform.h>

#include <cstring>
#include <new>
#include <strings.h>

#include "presentation/element_access.h"
#include "waveform/annotation_elements.h"
#include "waveform/annotation_references.h"
#include "waveform/code_entries.h"
#include "waveform/sample_narrowing.h"
#include "waveform/waveform_tags.h"

using namespace vtdic::waveform;
using vtdic::presentation::ChildString;
using vtdic::presentation::ChildWithTag;

namespace {

bool HasValue(const _DICOMELEMENT *element) {
  return element && element->length != 0 && element->length != VTDIC_UNDEFINED_LENGTH;
}

// The element's first value; fallback when it has none. False when the element is absent.
bool ReadDouble(VDicomDS &ds, _DICOMELEMENT *item, uint32_t tag, double fallback, double *value) {
  _DICOMELEMENT *element = ChildWithTag(ds, item, tag);
  const double *values = HasValue(element) ? ds.GetDoubleValue(element, 0, 1) : nullptr;
  *value = values ? values[0] : fallback;
  return element != nullptr;
}

bool ReadLong(VDicomDS &ds, _DICOMELEMENT *item, uint32_t tag, int32_t *value) {
  _DICOMELEMENT *element = ChildWithTag(ds, item, tag);
  const int32_t *values = HasValue(element) ? ds.GetLongValue(element, 0, 1) : nullptr;
  *value = values ? values[0] : 0;
  return element != nullptr;
}

bool ReadShort(VDicomDS &ds, _DICOMELEMENT *item, uint32_t tag, uint16_t *value) {
  _DICOMELEMENT *element = ChildWithTag(ds, item, tag);
  const int16_t *values = HasValue(element) ? ds.GetShortValue(element, 0, 1) : nullptr;
  *value = values ? static_cast<uint16_t>(values[0]) : 0;
  return values != nullptr;
}

// A minimum, maximum or padding value: a 16-bit word in OW, a signed byte in OB. Absent for
// other VRs; present without a value when the element is empty.
enum class SampleValue { kAbsent, kEmpty, kValue };
SampleValue ReadSample(VDicomDS &ds, _DICOMELEMENT *item, uint32_t tag, int32_t *value) {
  _DICOMELEMENT *element = ChildWithTag(ds, item, tag);
  if (!element || (element->vr != kVrOW && element->vr != kVrOB))
    return SampleValue::kAbsent;
  if (!HasValue(element))
    return SampleValue::kEmpty;
  if (element->vr == kVrOB) {
    int8_t byte = 0;
    ds.GetBinaryValue(element, &byte, 1);
    *value = byte;
  } else {
    int16_t word = 0;
    if (!ds.GetBinaryValue(element, &word, sizeof word))
      return SampleValue::kEmpty;
    *value = word;
  }
  return SampleValue::kValue;
}

// Code of an interpretation name, kInterpretationCount for an unknown one.
uint16_t InterpretationCode(const char *name) {
  uint16_t code = 0;
  while (code < kInterpretationCount && strcasecmp(name, kInterpretationNames[code]) != 0)
    ++code;
  return code;
}

uint16_t StatusBits(VDicomDS &ds, _DICOMELEMENT *definition) {
  _DICOMELEMENT *element = ChildWithTag(ds, definition, kChannelStatus);
  const uint32_t count = HasValue(element) ? ds.GetCountValue(element) : 0;
  uint16_t bits = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const char *name = ds.GetStringValue(element, i, 1);
    for (uint16_t bit = 0; name && bit < kStatusCount; ++bit)
      if (strcasecmp(name, kStatusNames[bit]) == 0)
        bits |= static_cast<uint16_t>(1u << bit);
  }
  return bits;
}

// Where the samples lie: stride values per sample, unit bytes per value (2 for 8-bit samples
// stored one per word), the values in native order.
struct SampleLayout {
  uint32_t samples = 0;
  uint32_t stride = 0;
  uint32_t unit = 1;
  std::vector<uint8_t> bytes;
};

// The layout of the item's Waveform Data for `positions` channel definitions: 0; 8 when the
// bits allocated do not fit the interpretation; 4 when the data holds fewer values than
// positions x samples (or the stride would place a channel outside it), or cannot be read.
uint16_t ReadLayout(VDicomDS &ds, _DICOMELEMENT *item, uint16_t interpretation, uint32_t positions,
                    SampleLayout *layout) {
  uint16_t bits = 0;
  if (ReadShort(ds, item, kBitsAllocated, &bits) && bits != BitsOf(interpretation))
    return VTDIC_ERR_NOT_DICOM;
  bits = BitsOf(interpretation);
  int32_t samples = 0;
  ReadLong(ds, item, kNumberOfSamples, &samples);
  _DICOMELEMENT *data = ChildWithTag(ds, item, kWaveformData);
  if (samples == 0 || !HasValue(data) || (data->vr != kVrOB && data->vr != kVrOW))
    return VTDIC_OK; // no samples
  layout->samples = static_cast<uint32_t>(samples);
  layout->unit = bits / 8u;
  uint16_t channels = 0;
  ReadShort(ds, item, kNumberOfChannels, &channels);
  // 8-bit samples one per 16-bit word, as some writers store them in OW.
  if (bits == 8 && data->vr == kVrOW && channels &&
      uint64_t{data->length} == 2ull * channels * layout->samples)
    layout->unit = 2;
  const uint32_t values = data->length / layout->unit;
  layout->stride = values / layout->samples;
  if (layout->stride < positions || layout->stride == 0)
    return VTDIC_ERR_READ;
  const uint64_t used = uint64_t{layout->stride} * layout->samples * layout->unit;
  layout->bytes.resize(static_cast<size_t>(used));
  if (!ds.GetBinaryValue(data, layout->bytes.data(), static_cast<uint32_t>(used)))
    return VTDIC_ERR_READ;
  return VTDIC_OK;
}

// The channel's samples straight from the data: 16-bit words as the interpretation takes
// them (signed or not), 8-bit values from bytes or from the low byte of words.
bool ReadSamples(const SampleLayout &layout, uint32_t position, uint16_t interpretation,
                 VDicomWaveformChannel &channel) {
  if (layout.samples == 0)
    return true;
  uint32_t count = 0;
  int32_t *samples = channel.GetChannelSamples(&count);
  if (count != layout.samples)
    return false;
  const uint8_t *value = layout.bytes.data() + size_t{position} * layout.unit;
  const size_t step = size_t{layout.stride} * layout.unit;
  const bool words = BitsOf(interpretation) == 16;
  for (uint32_t k = 0; k < count; ++k, value += step) {
    uint16_t word = value[0];
    if (layout.unit == 2)
      std::memcpy(&word, value, sizeof word); // native order; 8-bit samples in its low byte
    samples[k] = words ? Narrow(static_cast<int16_t>(word), interpretation)
                       : WidenByte(static_cast<uint8_t>(word & 0xFF), interpretation);
  }
  return true;
}

// The optional attributes of a definition, each set when its element exists.
bool ReadDefinitionValues(VDicomDS &ds, _DICOMELEMENT *definition, VDicomWaveformChannel &channel) {
  double value = 0.0;
  int32_t number = 0;
  bool ok = true;
  if (ReadDouble(ds, definition, kTimeSkew, 0.0, &value))
    ok = ok && channel.SetChannelTimeSkew(value);
  if (ReadDouble(ds, definition, kSampleSkew, 0.0, &value))
    ok = ok && channel.SetChannelSampleSkew(value);
  if (ReadLong(ds, definition, kChannelNumber, &number))
    ok = ok && channel.SetWaveformChannelNumber(1, number);
  const struct {
    uint32_t tag;
    unsigned int (VDicomWaveformChannel::*set)(unsigned int, double);
  } kDoubles[] = {{kChannelOffset, &VDicomWaveformChannel::SetChannelOffset},
                  {kFilterLow, &VDicomWaveformChannel::SetFilterLowFrequency},
                  {kFilterHigh, &VDicomWaveformChannel::SetFilterHighFrequency},
                  {kNotchFrequency, &VDicomWaveformChannel::SetNotchFilterFrequency},
                  {kNotchBandwidth, &VDicomWaveformChannel::SetNotchFilterBandwidth}};
  for (const auto &entry : kDoubles)
    if (ReadDouble(ds, definition, entry.tag, 0.0, &value))
      ok = ok && (channel.*entry.set)(1, value);
  int32_t sample = 0;
  if (ReadSample(ds, definition, kMinimumValue, &sample) == SampleValue::kValue)
    ok = ok && channel.SetChannelMinimumValue(1, sample);
  if (ReadSample(ds, definition, kMaximumValue, &sample) == SampleValue::kValue)
    ok = ok && channel.SetChannelMaximumValue(1, sample);
  if (const uint16_t status = StatusBits(ds, definition))
    channel.SetChannelStatus(status);
  return ok;
}

// The definition's channel: 0, or the result that ends the reading.
uint16_t ReadChannel(VDicomDS &ds, _DICOMELEMENT *definition, const SampleLayout &layout,
                     uint32_t position, uint16_t interpretation, VDicomWaveformChannel &channel) {
  if (!ReadSamples(layout, position, interpretation, channel))
    return VTDIC_ERR_MEMORY;
  if (const char *label = ChildString(ds, definition, kChannelLabel);
      label && !channel.SetChannelLabel(label))
    return VTDIC_ERR_MEMORY;
  tagDICOMCODESEQUENCEITEM code;
  ReadCode(ds, FirstItemOf(ds, definition, kChannelSource), &code, Extension::kFlagged);
  if (const uint16_t result = channel.SetChannelSource(&code); result != VTDIC_OK)
    return result;
  if (!ReadDefinitionValues(ds, definition, channel))
    return VTDIC_ERR_MEMORY;
  double sensitivity = 0.0, correction = 1.0, baseline = 0.0;
  if (ReadDouble(ds, definition, kSensitivity, 0.0, &sensitivity)) {
    ReadDouble(ds, definition, kCorrectionFactor, 1.0, &correction);
    ReadDouble(ds, definition, kBaseline, 0.0, &baseline);
    ReadCode(ds, FirstItemOf(ds, definition, kSensitivityUnits), &code, Extension::kFlagged);
    if (channel.SetChannelSensitivity(1, sensitivity, &code, correction, baseline) != VTDIC_OK)
      return VTDIC_ERR_MEMORY;
  }
  return VTDIC_OK;
}

// Every annotation item that references the group (number from 1) goes to the channels it
// names, once per reference; channel 0 names them all. Records refused for their content
// (neither text nor concept name) are skipped.
uint16_t ReadAnnotations(VDicomDS &ds, uint16_t groupNumber,
                         const std::vector<VDicomWaveformChannel *> &byPosition,
                         VDicomWaveformGroup &group) {
  _DICOMELEMENT *sequence = vtdic::presentation::RootElement(ds, kAnnotationSequence);
  auto view = std::make_unique<AnnotationView>();
  for (_DICOMELEMENT *item = vtdic::presentation::FirstItem(ds, sequence); item;
       item = vtdic::presentation::NextItem(ds, item)) {
    const std::vector<uint16_t> references = ReferencedChannels(ds, item);
    bool read = false;
    for (size_t i = 0; i + 1 < references.size(); i += 2) {
      if (references[i] != groupNumber)
        continue;
      const uint16_t number = references[i + 1];
      if (number != 0 && (number > byPosition.size() || !byPosition[number - 1]))
        continue;
      if (!read) {
        ReadAnnotation(ds, item, view.get(), Extension::kFlagged);
        read = true;
      }
      const uint32_t first = number ? byPosition[number - 1]->GetIndex() : 0;
      const uint32_t last = number ? first + 1 : group.GetNumberOfChannels();
      for (uint32_t c = first; c < last; ++c) {
        const uint16_t result = group.GetChannel(c)->AddAnnotation(&view->record);
        if (result != VTDIC_OK && result != VTDIC_ERR_ARGUMENT)
          return result;
      }
    }
  }
  return VTDIC_OK;
}

bool ReadGroupAttributes(VDicomDS &ds, _DICOMELEMENT *item, VDicomWaveformGroup &group) {
  double value = 0.0;
  bool ok = true;
  if (ReadDouble(ds, item, kGroupTimeOffset, 0.0, &value))
    ok = ok && group.SetMultiplexGroupTimeOffset(1, value);
  if (ReadDouble(ds, item, kTriggerTimeOffset, 0.0, &value))
    ok = ok && group.SetTriggerTimeOffset(1, value);
  int32_t trigger = 0;
  if (ReadLong(ds, item, kTriggerSamplePosition, &trigger) && trigger != 0) // 0: no position
    ok = ok && group.SetTriggerSamplePosition(1, static_cast<uint32_t>(trigger) - 1);
  const char *originality = ChildString(ds, item, kOriginality);
  group.SetWaveformOriginality(originality && strcasecmp(originality, "DERIVED") == 0
                                   ? VTDIC_WAVEFORM_DERIVED
                                   : VTDIC_WAVEFORM_ORIGINAL);
  // A label longer than the group takes is left out rather than losing the group.
  if (const char *label = ChildString(ds, item, kGroupLabel))
    group.SetMultiplexGroupLabel(label);
  int32_t padding = 0;
  if (ReadSample(ds, item, kPaddingValue, &padding) == SampleValue::kValue)
    ok = ok && group.SetWaveformPaddingValue(1, padding);
  return ok;
}

uint16_t ReadGroup(VDicomDS &ds, _DICOMELEMENT *item, uint16_t groupNumber,
                   VDicomWaveformGroup &group) {
  const char *name = ChildString(ds, item, kSampleInterpretation);
  const uint16_t interpretation =
      name ? InterpretationCode(name) : static_cast<uint16_t>(VTDIC_WAVEFORM_SS);
  if (interpretation >= kInterpretationCount)
    return VTDIC_ERR_NOT_DICOM;
  double frequency = 0.0;
  ReadDouble(ds, item, kSamplingFrequency, 0.0, &frequency);
  _DICOMELEMENT *definitions = ChildWithTag(ds, item, kChannelDefinitions);
  const uint32_t positions = vtdic::presentation::ItemCount(ds, definitions);
  SampleLayout layout;
  if (const uint16_t result = ReadLayout(ds, item, interpretation, positions, &layout);
      result != VTDIC_OK)
    return result;
  group.SetSampleInterpretation(interpretation);
  group.SetSamplingFrequency(frequency);
  if (!group.SetNumberOfSamplesPerChannel(layout.samples))
    return VTDIC_ERR_MEMORY;
  std::vector<VDicomWaveformChannel *> byPosition(positions, nullptr);
  uint32_t position = 0;
  for (_DICOMELEMENT *definition = vtdic::presentation::FirstItem(ds, definitions); definition;
       definition = vtdic::presentation::NextItem(ds, definition), ++position) {
    if (!vtdic::presentation::HasChildren(ds, definition))
      continue;
    VDicomWaveformChannel *channel = group.AddChannel(VTDIC_APPEND);
    if (!channel)
      return VTDIC_ERR_MEMORY;
    byPosition[position] = channel;
    if (const uint16_t result =
            ReadChannel(ds, definition, layout, position, interpretation, *channel);
        result != VTDIC_OK)
      return result;
  }
  if (const uint16_t result = ReadAnnotations(ds, groupNumber, byPosition, group);
      result != VTDIC_OK)
    return result;
  return ReadGroupAttributes(ds, item, group) ? VTDIC_OK : VTDIC_ERR_MEMORY;
}

} // namespace

uint16_t VDicomDS::GetWaveformGroup(uint32_t index, VDicomWaveformGroup *group) {
  if (!group)
    return VTDIC_ERR_NULL_RECORD;
  group->Reset();
  _DICOMELEMENT *item = vtdic::presentation::ItemAt(
      *this, vtdic::presentation::RootElement(*this, kWaveformSequence), index);
  if (!item || index >= 0xFFFF)
    return VTDIC_ERR_ARGUMENT;
  if (!vtdic::presentation::HasChildren(*this, item))
    return VTDIC_OK;
  uint16_t result;
  try {
    result = ReadGroup(*this, item, static_cast<uint16_t>(index + 1), *group);
  } catch (const std::bad_alloc &) {
    result = VTDIC_ERR_MEMORY;
  }
  if (result != VTDIC_OK)
    group->Reset();
  return result;
}

uint16_t VDicomDS::DeleteWaveformGroup(uint32_t index, uint16_t) {
  _DICOMELEMENT *sequence = vtdic::presentation::RootElement(*this, kWaveformSequence);
  _DICOMELEMENT *item = vtdic::presentation::ItemAt(*this, sequence, index);
  if (!item || index >= 0xFFFF)
    return VTDIC_ERR_ARGUMENT;
  DeleteElement(item);
  if (!vtdic::presentation::FirstItem(*this, sequence))
    DeleteElement(sequence);
  try {
    return ForgetGroup(*this, static_cast<uint16_t>(index + 1)) ? VTDIC_OK : VTDIC_ERR_MEMORY;
  } catch (const std::bad_alloc &) {
    return VTDIC_ERR_MEMORY;
  }
}
