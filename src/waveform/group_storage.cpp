// Storing a group as an item of the Waveform Sequence: its attributes, the interleaved
// Waveform Data, the channel definitions, and its annotations in the root-level Waveform
// Annotation Sequence.
#include <vtdic/waveform.h>

#include <cmath>
#include <new>
#include <string>

#include "presentation/element_access.h"
#include "waveform/annotation_elements.h"
#include "waveform/annotation_references.h"
#include "waveform/code_entries.h"
#include "waveform/sample_narrowing.h"
#include "waveform/waveform_tags.h"

using namespace vtdic::waveform;
using vtdic::presentation::InsertionGuard;

namespace {

// Carries what the writers of one group share. AddWaveformGroup works out interpretation, bits and
// dataVr once, so the waveform data and the padding, minimum and maximum values agree on width and
// VR. It holds references, so it must not outlive the data set and group it was built from.
struct StoreContext {
  VDicomDS &ds;
  VDicomWaveformGroup &group;
  uint16_t interpretation;
  uint16_t bits;
  uint16_t dataVr; // OB or OW
};

// A child of a new item: it goes with the item, so the guard need not know it.
_DICOMELEMENT *Child(VDicomDS &ds, _DICOMELEMENT *item, uint32_t tag, uint16_t vr = 0) {
  // The fifth argument is 1 for a sequence and 0 for a plain element. The inserts of sequence
  // items in these functions pass 1 as well.
  return ds.InsertElement(item, 1, tag, vr, vr == kVrSQ, 0);
}

// Expects a text: callers with an optional one, such as a label, test it for null first.
bool PutText(VDicomDS &ds, _DICOMELEMENT *item, uint32_t tag, const char *text) {
  return vtdic::presentation::Write(ds, Child(ds, item, tag), text);
}

// A decimal string holds finite numbers only.
bool PutDouble(VDicomDS &ds, _DICOMELEMENT *item, uint32_t tag, double value) {
  // Tested before the element is inserted, so a NaN or infinity leaves no empty element behind.
  // The false result travels up the && chains and makes the whole group store fail.
  if (!std::isfinite(value))
    return false;
  _DICOMELEMENT *element = Child(ds, item, tag, kVrDS);
  return element && ds.SetDoubleValue(element, &value, 1);
}

// Carries UL as well as IS values. Callers cast unsigned counts to int32_t, which keeps the 32
// bits as they are.
bool PutLong(VDicomDS &ds, _DICOMELEMENT *item, uint32_t tag, uint16_t vr, int32_t value) {
  _DICOMELEMENT *element = Child(ds, item, tag, vr);
  return element && ds.SetLongValue(element, &value, 1);
}

bool PutShort(VDicomDS &ds, _DICOMELEMENT *item, uint32_t tag, uint16_t value) {
  _DICOMELEMENT *element = Child(ds, item, tag, kVrUS);
  // Only the type changes, not the bits: 40000 is handed over as -25536, which is the same 16-bit
  // pattern.
  const int16_t stored = static_cast<int16_t>(value);
  return element && ds.SetShortValue(element, &stored, 1);
}

// A minimum, maximum or padding value: one word (OW) or one byte (OB).
bool PutSample(const StoreContext &context, _DICOMELEMENT *item, uint32_t tag, int32_t value,
               bool padding) {
  _DICOMELEMENT *element = Child(context.ds, item, tag, context.dataVr);
  if (!element)
    return false;
  // The padding flag matters for signed bytes kept in a word: -128 becomes 0xFF80 as a minimum but
  // 0x0080 as padding. As a single OB byte both are 0x80.
  const uint16_t word = ToWord(value, context.interpretation, padding);
  if (context.dataVr == kVrOB) {
    const uint8_t byte = static_cast<uint8_t>(word);
    return context.ds.SetBinaryValue(element, &byte, 1);
  }
  return context.ds.SetBinaryValue(element, &word, sizeof word);
}

// A double attribute of the object when present there.
template <typename Getter>
bool PutIfPresent(VDicomDS &ds, _DICOMELEMENT *item, uint32_t tag, Getter get) {
  double value = 0.0;
  // An absent value counts as success so that the caller's && chain goes on. Only a value that is
  // present and cannot be written gives false.
  return !get(&value) || PutDouble(ds, item, tag, value);
}

// Writes the attributes in one && chain that stops at the first failure. Elements written before
// that stay in the item until the guard in AddWaveformGroup takes the item back.
bool WriteGroupAttributes(const StoreContext &context, _DICOMELEMENT *item) {
  VDicomDS &ds = context.ds;
  VDicomWaveformGroup &group = context.group;
  // Any originality other than derived is written as ORIGINAL.
  const char *originality =
      group.GetWaveformOriginality() == VTDIC_WAVEFORM_DERIVED ? "DERIVED" : "ORIGINAL";
  const char *label = group.GetMultiplexGroupLabel();
  uint32_t trigger = 0;
  int32_t padding = 0;
  // The interpretation indexes the name table, so it must be one the table covers. The channel
  // count fits its 16-bit cast because AddWaveformGroup refuses more than 0xFFFF channels. The
  // trigger position is written one higher than the group holds it: 0 is stored as 1.
  return PutShort(ds, item, kBitsAllocated, context.bits) &&
         PutText(ds, item, kSampleInterpretation, kInterpretationNames[context.interpretation]) &&
         (!label || PutText(ds, item, kGroupLabel, label)) &&
         PutShort(ds, item, kNumberOfChannels,
                  static_cast<uint16_t>(group.GetNumberOfChannels())) &&
         PutLong(ds, item, kNumberOfSamples, kVrUL,
                 static_cast<int32_t>(group.GetNumberOfSamplesPerChannel())) &&
         PutDouble(ds, item, kSamplingFrequency, group.GetSamplingFrequency()) &&
         PutText(ds, item, kOriginality, originality) &&
         PutIfPresent(ds, item, kGroupTimeOffset,
                      [&](double *value) { return group.GetMultiplexGroupTimeOffset(value); }) &&
         PutIfPresent(ds, item, kTriggerTimeOffset,
                      [&](double *value) { return group.GetTriggerTimeOffset(value); }) &&
         (!group.GetTriggerSamplePosition(&trigger) ||
          PutLong(ds, item, kTriggerSamplePosition, kVrUL, static_cast<int32_t>(trigger + 1))) &&
         (!group.GetWaveformPaddingValue(&padding) ||
          PutSample(context, item, kPaddingValue, padding, true));
}

// Sample k of channel c at k x channels + c, as 16-bit words or as bytes (8-bit samples are
// packed whatever the VR; an odd length gets the data set's fill byte).
template <typename Unit>
bool WriteInterleaved(const StoreContext &context, _DICOMELEMENT *element, uint32_t channels,
                      uint32_t samples) {
  // Multiplied in 64 bits, because a 32-bit product could wrap and pass the limit below: 65535
  // channels of 100000 samples are already 6553500000 units. An ordinary case is 12 channels of
  // 5000 16-bit samples, giving 120000 bytes.
  const uint64_t length = uint64_t{channels} * samples * sizeof(Unit);
  // Checked before the buffer is allocated, so an oversized group fails without that cost. The
  // cast of length to 32 bits at the end leans on this limit too.
  if (length >= VTDIC_MAX_FILE_SIZE)
    return false;
  // May throw std::bad_alloc, which AddWaveformGroup turns into its memory error.
  std::vector<Unit> data(static_cast<size_t>(uint64_t{channels} * samples));
  for (uint32_t c = 0; c < channels; ++c) {
    // Each channel must supply at least as many values as the group's samples per channel, since
    // the loop below reads that many.
    const int32_t *values = context.group.GetChannel(c)->GetChannelSamples(nullptr);
    Unit *out = data.data() + c;
    // Stepping by the channel count leaves room for the other channels: with 3 channels, channel 1
    // fills slots 1, 4, 7 and so on. The cast keeps the low bits, so -2 becomes 0xFFFE as a word
    // and 0xFE as a byte.
    for (uint32_t k = 0; k < samples; ++k, out += channels)
      *out = static_cast<Unit>(values[k]);
  }
  return context.ds.SetBinaryValue(element, data.data(), static_cast<uint32_t>(length));
}

bool WriteWaveformData(const StoreContext &context, _DICOMELEMENT *item) {
  _DICOMELEMENT *element = Child(context.ds, item, kWaveformData, context.dataVr);
  if (!element)
    return false;
  const uint32_t channels = context.group.GetNumberOfChannels();
  const uint32_t samples = context.group.GetNumberOfSamplesPerChannel();
  // A group without channels or samples keeps the Waveform Data element just inserted, without a
  // value, and this counts as success.
  if (channels == 0 || samples == 0)
    return true;
  // The unit follows the sample width and not the VR, so 8-bit samples go through the byte version
  // even when the element is OW.
  return context.bits == 16 ? WriteInterleaved<uint16_t>(context, element, channels, samples)
                            : WriteInterleaved<uint8_t>(context, element, channels, samples);
}

// The names of the status bits, in bit order, as values laid end to end.
std::string StatusNames(uint16_t status, uint32_t *count) {
  std::string names;
  *count = 0;
  // Status bits at or above kStatusCount have no name and are passed over.
  for (uint16_t bit = 0; bit < kStatusCount; ++bit)
    if (status & (1u << bit)) {
      // Each name gets its own terminating null, and the count tells where the list ends. A status
      // of 0x0005 gives the names of bits 0 and 2, each followed by a null, and a count of 2.
      names.append(kStatusNames[bit]).push_back('\0');
      ++*count;
    }
  return names;
}

// Writes a sequence holding a single code item under parent. The sequence and its item go in
// without the guard, as they vanish with the group's item; the guard is only handed on to
// WriteCode.
bool WriteCodeItem(VDicomDS &ds, InsertionGuard &guard, _DICOMELEMENT *parent, uint32_t tag,
                   const tagDICOMCODESEQUENCEITEM &entry) {
  _DICOMELEMENT *sequence = Child(ds, parent, tag, kVrSQ);
  _DICOMELEMENT *item =
      sequence ? ds.InsertElement(sequence, 1, vtdic::presentation::kItemTag, 0, 1, VTDIC_APPEND)
               : nullptr;
  return item && WriteCode(ds, guard, item, entry, Extension::kFlagged);
}

bool WriteSensitivity(const StoreContext &context, InsertionGuard &guard, _DICOMELEMENT *item,
                      VDicomWaveformChannel &channel) {
  unsigned int present = 0;
  double sensitivity = 0, correction = 0, baseline = 0;
  tagDICOMCODESEQUENCEITEM units{};
  // A failing getter fails the store, whereas a sensitivity that is merely not present writes
  // nothing and succeeds. When present, sensitivity, correction factor, baseline and units are
  // written together.
  if (channel.GetChannelSensitivity(&present, &sensitivity, &units, VTDIC_CODESEQUENCEITEM_SIZE,
                                    &correction, &baseline) != VTDIC_OK)
    return false;
  VDicomDS &ds = context.ds;
  return !present || (PutDouble(ds, item, kSensitivity, sensitivity) &&
                      PutDouble(ds, item, kCorrectionFactor, correction) &&
                      PutDouble(ds, item, kBaseline, baseline) &&
                      WriteCodeItem(ds, guard, item, kSensitivityUnits, units));
}

bool WriteChannel(const StoreContext &context, InsertionGuard &guard, _DICOMELEMENT *item,
                  VDicomWaveformChannel &channel) {
  VDicomDS &ds = context.ds;
  double skew = 0.0;
  int32_t number = 0, minimum = 0, maximum = 0;
  uint32_t statusCount = 0;
  // Kept in a local because the status values are passed further down as a pointer into this
  // string.
  const std::string status = StatusNames(channel.GetChannelStatus(), &statusCount);
  const char *label = channel.GetChannelLabel();
  const bool skews =
      (!channel.GetChannelTimeSkew(&skew) || PutDouble(ds, item, kTimeSkew, skew)) &&
      (!channel.GetChannelSampleSkew(&skew) || PutDouble(ds, item, kSampleSkew, skew));
  const bool filters =
      PutIfPresent(ds, item, kChannelOffset,
                   [&](double *v) { return channel.GetChannelOffset(v); }) &&
      PutIfPresent(ds, item, kFilterLow,
                   [&](double *v) { return channel.GetFilterLowFrequency(v); }) &&
      PutIfPresent(ds, item, kFilterHigh,
                   [&](double *v) { return channel.GetFilterHighFrequency(v); }) &&
      PutIfPresent(ds, item, kNotchFrequency,
                   [&](double *v) { return channel.GetNotchFilterFrequency(v); }) &&
      PutIfPresent(ds, item, kNotchBandwidth,
                   [&](double *v) { return channel.GetNotchFilterBandwidth(v); });
  // Null here means either no status or a refused insertion. The test of statusCount in the chain
  // below tells the two apart, so only the refusal is a failure.
  _DICOMELEMENT *statusElement = statusCount ? Child(ds, item, kChannelStatus, kVrCS) : nullptr;
  // Bits Stored gets the same number as Bits Allocated. The channel source is written for each
  // channel, while the number, label, status, minimum and maximum are left out when the channel
  // has none.
  return skews && filters &&
         (!channel.GetWaveformChannelNumber(&number) ||
          PutLong(ds, item, kChannelNumber, kVrIS, number)) &&
         PutShort(ds, item, kBitsStored, context.bits) &&
         (!label || PutText(ds, item, kChannelLabel, label)) &&
         WriteCodeItem(ds, guard, item, kChannelSource, *channel.GetChannelSource()) &&
         (!statusCount ||
          (statusElement && ds.SetStringValue(statusElement, status.data(), statusCount))) &&
         (!channel.GetChannelMinimumValue(&minimum) ||
          PutSample(context, item, kMinimumValue, minimum, false)) &&
         (!channel.GetChannelMaximumValue(&maximum) ||
          PutSample(context, item, kMaximumValue, maximum, false)) &&
         WriteSensitivity(context, guard, item, channel);
}

bool WriteChannels(const StoreContext &context, InsertionGuard &guard, _DICOMELEMENT *item) {
  const uint32_t channels = context.group.GetNumberOfChannels();
  // No channels means no definition sequence at all, rather than an empty one.
  if (channels == 0)
    return true;
  _DICOMELEMENT *definitions = Child(context.ds, item, kChannelDefinitions, kVrSQ);
  if (!definitions)
    return false;
  // Items are appended in channel order, which has to match the interleaving of the samples and
  // the channel numbers that annotations refer to: channel c is item c + 1.
  for (uint32_t c = 0; c < channels; ++c) {
    _DICOMELEMENT *definition =
        context.ds.InsertElement(definitions, 1, vtdic::presentation::kItemTag, 0, 1, VTDIC_APPEND);
    if (!definition || !WriteChannel(context, guard, definition, *context.group.GetChannel(c)))
      return false;
  }
  return true;
}

// Annotations live at the root of the data set and not inside the group's item, so removing that
// item would not remove them. Their sequence and items are therefore inserted through the guard.
bool WriteAnnotations(const StoreContext &context, InsertionGuard &guard, uint16_t groupNumber) {
  VDicomDS &ds = context.ds;
  _DICOMELEMENT *sequence = nullptr;
  for (uint32_t c = 0; c < context.group.GetNumberOfChannels(); ++c) {
    VDicomWaveformChannel &channel = *context.group.GetChannel(c);
    for (uint32_t a = 0; a < channel.GetAnnotationCount(); ++a) {
      // Looked up only at the first annotation, so a group without any does not bring an
      // annotation sequence into the data set.
      if (!sequence)
        sequence = guard.FindOrInsert(nullptr, kAnnotationSequence);
      _DICOMELEMENT *item = sequence ? guard.InsertItem(sequence, VTDIC_APPEND) : nullptr;
      // A pair of group number and channel number, both counted from 1: an annotation on the third
      // channel of the second group refers to 2, 3. Both fit in 16 bits because AddWaveformGroup
      // limits them.
      const int16_t references[2] = {static_cast<int16_t>(groupNumber),
                                     static_cast<int16_t>(c + 1)};
      if (!item ||
          !vtdic::presentation::Write(ds, Child(ds, item, kReferencedChannels, kVrUS), references,
                                      2) ||
          !WriteAnnotation(ds, guard, item, *channel.GetAnnotation(a), Extension::kFlagged))
        return false;
    }
  }
  return true;
}

} // namespace

uint32_t VDicomDS::GetWaveformGroupCount() {
  return vtdic::presentation::ItemCount(*this,
                                        vtdic::presentation::RootElement(*this, kWaveformSequence));
}

// Inserts the group before the item at position, counted from 0, or appends it when position is at
// or past the current count.
uint16_t VDicomDS::AddWaveformGroup(VDicomWaveformGroup *group, uint16_t, uint32_t position) {
  if (!group)
    return VTDIC_ERR_NULL_RECORD;
  if (group->GetNumberOfChannels() > 0xFFFF)
    return VTDIC_ERR_ARGUMENT; // channels are counted and referenced in 16 bits
  // The guard is built inside the try block, so when an allocation throws, it is destroyed, and
  // its undo done, before the handler returns the error.
  try {
    // Whatever a failed step leaves is taken back: the new item, the annotation items, and the
    // references that were renumbered.
    InsertionGuard guard(*this);
    _DICOMELEMENT *sequence = guard.FindOrInsert(nullptr, kWaveformSequence);
    if (!sequence)
      return VTDIC_ERR_MEMORY;
    const uint32_t count = vtdic::presentation::ItemCount(*this, sequence);
    // With 3 groups stored, position 1 gives index 1 and group number 2, while position 9 appends
    // with index 3 and group number 4.
    const bool appended = position >= count;
    const uint32_t index = appended ? count : position;
    // Index 0xFFFF would be group number 65536, which wraps to 0 in 16 bits.
    if (index >= 0xFFFF)
      return VTDIC_ERR_MEMORY; // group numbers are 16-bit
    const uint16_t groupNumber = static_cast<uint16_t>(index + 1);
    // Needed only when later groups move up by one. It must come before WriteAnnotations, whose
    // new references already carry groupNumber and must not be renumbered with the old ones.
    if (!appended && !MakeRoomForGroup(*this, guard, groupNumber))
      return VTDIC_ERR_MEMORY;
    _DICOMELEMENT *item = guard.InsertItem(sequence, appended ? VTDIC_APPEND : position);
    if (!item)
      return VTDIC_ERR_MEMORY;
    const uint16_t interpretation = group->GetSampleInterpretation();
    uint16_t encoding = 0;
    GetTS(&encoding, nullptr);
    const uint16_t bits = BitsOf(interpretation);
    // OB takes both 8-bit samples and an explicit VR encoding; every other combination uses OW.
    const StoreContext context{*this, *group, interpretation, bits,
                               bits == 8 && (encoding & VTDIC_DS_EXPLICIT_VR) ? kVrOB : kVrOW};
    if (!WriteGroupAttributes(context, item) || !WriteWaveformData(context, item) ||
        !WriteChannels(context, guard, item) || !WriteAnnotations(context, guard, groupNumber))
      return VTDIC_ERR_MEMORY;
    // Must stay the last step: each return before it leaves the guard uncommitted, so the changes
    // are taken back.
    guard.Commit();
    return VTDIC_OK;
  } catch (const std::bad_alloc &) {
    return VTDIC_ERR_MEMORY;
  }
}
