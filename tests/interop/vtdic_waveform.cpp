// Waveforms for the interop checks, through the public interface only.
//   vtdic_waveform print FILE     every group as JSON: attributes, channels with their
//                                 samples, sources, sensitivities and annotations
//   vtdic_waveform copy IN OUT    every group of IN read and stored into a new data set
//   vtdic_waveform build OUT INTERPRETATION CHANNELS SAMPLES ENCODING
//                                 one group of the interpretation (SS US SB UB MB AB) whose
//                                 sample k of channel c is Sample(k, c) below, narrowed, in
//                                 an implicit VR, explicit VR or big endian file, with a text
//                                 annotation on the first channel and a measurement on the last
// Exit status 0 on success, 1 on failure.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <vtdic.h>

namespace {

// A null pointer becomes the JSON word null, so an absent text stays distinct from an empty one.
// The opening quote goes in first, and each quote or backslash of the text gets a backslash before
// it: a"b comes out as "a\"b".
std::string Quoted(const char *text) {
  if (!text)
    return "null";
  std::string out = "\"";
  for (const char *p = text; *p; ++p) {
    if (*p == '"' || *p == '\\')
      out += '\\';
    out += *p;
  }
  // DICOM pads text to an even length with spaces, so trailing ones are not part of the value. The
  // test for size above 1 keeps the opening quote, and a text of spaces alone prints as "".
  std::string trimmed = out;
  while (trimmed.size() > 1 && trimmed.back() == ' ')
    trimmed.pop_back();
  return trimmed + "\"";
}

std::string Code(const tagDICOMCODESEQUENCEITEM *code) {
  if (!code)
    return "null";
  return "{\"value\": " + Quoted(code->codeValue) +
         ", \"scheme\": " + Quoted(code->codingSchemeDesignator) +
         ", \"meaning\": " + Quoted(code->codeMeaning) + "}";
}

// Seventeen significant digits are enough for a double to be read back to the same value, so the
// comparison is exact; 0.1 prints as 0.10000000000000001. The longest such text is 24 characters,
// well inside the buffer.
std::string Number(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

void PrintAnnotation(const tagDICOMWAVEFORMANNOTATION *note) {
  std::printf("{\"text\": %s, \"name\": %s, \"concept\": %s, \"units\": %s, \"numbers\": [",
              Quoted(note->unformattedText).c_str(), Code(note->conceptName).c_str(),
              Code(note->conceptCode).c_str(), Code(note->measurementUnits).c_str());
  for (uint32_t i = 0; i < note->numericValueCount; ++i)
    std::printf("%s%s", i ? ", " : "", Number(note->numericValues[i]).c_str());
  std::printf("], \"type\": %u, \"positions\": [", note->temporalRangeType);
  // The count is trusted only when the positions pointer is set; an annotation without one prints
  // an empty list.
  for (uint32_t i = 0; note->referencedSamplePositions && i < note->referencedValueCount; ++i)
    std::printf("%s%u", i ? ", " : "", note->referencedSamplePositions[i]);
  std::printf("]}");
}

void PrintChannel(VDicomWaveformChannel *channel) {
  // The call below reports through present whether the channel has a sensitivity. The keys for it
  // are printed only then, so a reader of the JSON must treat them as optional.
  unsigned int present = 0;
  double sensitivity = 0, correction = 0, baseline = 0;
  tagDICOMCODESEQUENCEITEM units{};
  channel->GetChannelSensitivity(&present, &sensitivity, &units, VTDIC_CODESEQUENCEITEM_SIZE,
                                 &correction, &baseline);
  std::printf("{\"label\": %s, \"source\": %s, \"status\": %u, ",
              Quoted(channel->GetChannelLabel()).c_str(), Code(channel->GetChannelSource()).c_str(),
              channel->GetChannelStatus());
  if (present)
    std::printf("\"sensitivity\": %s, \"correction\": %s, \"baseline\": %s, \"units\": %s, ",
                Number(sensitivity).c_str(), Number(correction).c_str(), Number(baseline).c_str(),
                Code(&units).c_str());
  std::printf("\"annotations\": [");
  for (uint32_t a = 0; a < channel->GetAnnotationCount(); ++a) {
    std::printf("%s", a ? ", " : "");
    PrintAnnotation(channel->GetAnnotation(a));
  }
  uint32_t count = 0;
  const int32_t *samples = channel->GetChannelSamples(&count);
  std::printf("], \"samples\": [");
  for (uint32_t k = 0; k < count; ++k)
    std::printf("%s%d", k ? "," : "", samples[k]);
  std::printf("]}");
}

int Print(const char *file) {
  VDicomDS ds;
  if (ds.LoadDS(file, 0) != VTDIC_OK)
    return 1;
  // Indexed by the group's interpretation number, so the order is fixed: Build searches the same
  // list and passes the position it finds to SetSampleInterpretation.
  static const char *const kNames[] = {"SS", "US", "SB", "UB", "MB", "AB"};
  std::printf("[");
  for (uint32_t g = 0; g < ds.GetWaveformGroupCount(); ++g) {
    VDicomWaveformGroup group;
    const uint16_t result = ds.GetWaveformGroup(g, &group);
    // Part of the array is already on stdout at this point, so only the exit status tells a caller
    // that the JSON is incomplete.
    if (result != VTDIC_OK) {
      std::fprintf(stderr, "group %u: result %u\n", g, result);
      return 1;
    }
    std::printf("%s{\"interpretation\": \"%s\", \"frequency\": %s, \"samples\": %u, "
                "\"label\": %s, \"channels\": [",
                g ? ", " : "", kNames[group.GetSampleInterpretation()],
                Number(group.GetSamplingFrequency()).c_str(), group.GetNumberOfSamplesPerChannel(),
                Quoted(group.GetMultiplexGroupLabel()).c_str());
    for (uint32_t c = 0; c < group.GetNumberOfChannels(); ++c) {
      std::printf("%s", c ? ", " : "");
      PrintChannel(group.GetChannel(c));
    }
    std::printf("]}");
  }
  std::printf("]\n");
  return 0;
}

// The value handed in for sample k of channel c: spans well past every range, so narrowing
// shows.
int32_t Sample(uint32_t k, uint32_t c) {
  // The remainder lies in 0 to 131071, so the result lies in -65536 to 65535. Sample(0, 0) is
  // -65536, Sample(1, 0) is 7919 - 65536 = -57617 and Sample(0, 1) is 39193. Unsigned overflow
  // does no harm, as 131072 divides 2^32, and the cast comes before the subtraction so that
  // negative values come out signed.
  return static_cast<int32_t>((k * 7919u + c * 104729u) % 131072u) - 65536;
}

// Needs at least one channel, which Build checks before the call. With exactly one channel both
// annotations land on it.
bool Annotate(VDicomWaveformGroup &group) {
  uint32_t position = 1;
  tagDICOMWAVEFORMANNOTATION note{};
  note.size = VTDIC_WAVEFORMANNOTATION_SIZE;
  note.unformattedText = const_cast<char *>("start of record");
  note.temporalRangeType = VTDIC_TEMPORAL_POINT;
  note.referencedSamplePositions = &position;
  note.referencedValueCount = 1;
  if (group.GetChannel(0)->AddAnnotation(&note) != VTDIC_OK)
    return false;
  tagDICOMCODESEQUENCEITEM name{};
  name.size = VTDIC_CODESEQUENCEITEM_SIZE;
  name.codeValue = const_cast<char *>("5.10.2.1-3");
  name.codingSchemeDesignator = const_cast<char *>("SCPECG");
  name.codeMeaning = const_cast<char *>("RR Interval");
  double interval = 982;
  // Clears the text and the sample position of the first annotation, so that the second carries
  // only its name and number; the size has to be set again after this.
  note = {};
  note.size = VTDIC_WAVEFORMANNOTATION_SIZE;
  note.conceptName = &name;
  note.numericValues = &interval;
  note.numericValueCount = 1;
  return group.GetChannel(group.GetNumberOfChannels() - 1)->AddAnnotation(&note) == VTDIC_OK;
}

int Build(const char *out, const char *name, uint32_t channels, uint32_t samples,
          const char *encoding) {
  static const char *const kNames[] = {"SS", "US", "SB", "UB", "MB", "AB"};
  uint16_t interpretation = 0;
  // Stops at 6 when the name is not in the list. The test for 6 below comes first in its
  // condition, so that number never reaches the group.
  while (interpretation < 6 && std::strcmp(kNames[interpretation], name) != 0)
    ++interpretation;
  VDicomWaveformGroup group;
  if (interpretation == 6 || !group.SetSampleInterpretation(interpretation) ||
      !group.SetNumberOfSamplesPerChannel(samples))
    return 1;
  group.SetSamplingFrequency(250);
  for (uint32_t c = 0; c < channels; ++c) {
    std::vector<int32_t> values(samples);
    for (uint32_t k = 0; k < samples; ++k)
      values[k] = Sample(k, c);
    // The setter returns how many samples it took, and any count other than the one asked for
    // fails the build.
    VDicomWaveformChannel *channel = group.AddChannel(VTDIC_APPEND);
    if (!channel || channel->SetChannelSamples32(values.data(), samples) != samples)
      return 1;
  }
  if (channels && !Annotate(group))
    return 1;
  VDicomDS ds;
  const bool bigEndian = std::strcmp(encoding, "big-endian") == 0;
  const bool explicitVr = bigEndian || std::strcmp(encoding, "explicit") == 0;
  // bigEndian is tested first because explicitVr is true for it as well. Any encoding word other
  // than "big-endian" and "explicit" takes the last value, the one for implicit VR.
  const uint16_t flags = bigEndian ? 0x28 : explicitVr ? 0x24 : 0x14;
  ds.SetTS(flags, 0);
  // The SOP Class UID and SOP Instance UID, which identify the object in the file. The class is
  // General ECG Waveform Storage whatever the interpretation, and both UIDs are fixed, so the same
  // arguments give the same identity.
  _DICOMELEMENT *sopClass = ds.InsertElement(nullptr, 0, VTDIC_TAG(0x0008, 0x0016), 0, 0, 0);
  _DICOMELEMENT *sopInstance = ds.InsertElement(nullptr, 0, VTDIC_TAG(0x0008, 0x0018), 0, 0, 0);
  if (!sopClass || !ds.SetStringValue(sopClass, "1.2.840.10008.5.1.4.1.1.9.1.2", 1) ||
      !sopInstance || !ds.SetStringValue(sopInstance, "2.25.1234", 1))
    return 1;
  if (ds.AddWaveformGroup(&group, 0, VTDIC_APPEND) != VTDIC_OK)
    return 1;
  return ds.SaveDS(out, flags | VTDIC_DS_PART10) == VTDIC_OK ? 0 : 1;
}

// Each group passes through a VDicomWaveformGroup, so the output shows what reading and storing
// keep of it. Nothing but the waveform groups is carried over from the input. The first group that
// cannot be read or added ends the copy before a file is saved.
int Copy(const char *in, const char *out) {
  VDicomDS source, copy;
  if (source.LoadDS(in, 0) != VTDIC_OK)
    return 1;
  copy.SetTS(0x24, 0);
  for (uint32_t g = 0; g < source.GetWaveformGroupCount(); ++g) {
    VDicomWaveformGroup group;
    if (source.GetWaveformGroup(g, &group) != VTDIC_OK ||
        copy.AddWaveformGroup(&group, 0, VTDIC_APPEND) != VTDIC_OK)
      return 1;
  }
  return copy.SaveDS(out, 0) == VTDIC_OK ? 0 : 1;
}

} // namespace

int main(int argc, char **argv) {
  if (argc == 3 && std::strcmp(argv[1], "print") == 0)
    return Print(argv[2]);
  if (argc == 4 && std::strcmp(argv[1], "copy") == 0)
    return Copy(argv[2], argv[3]);
  // atoi gives 0 for text that is not a number, and a channel count of 0 builds a group without
  // channels or annotations.
  if (argc == 7 && std::strcmp(argv[1], "build") == 0)
    return Build(argv[2], argv[3], static_cast<uint32_t>(std::atoi(argv[4])),
                 static_cast<uint32_t>(std::atoi(argv[5])), argv[6]);
  std::fprintf(stderr, "usage: vtdic_waveform print FILE | copy IN OUT | build OUT INTERPRETATION "
                       "CHANNELS SAMPLES implicit|explicit|big-endian\n");
  return 1;
}
