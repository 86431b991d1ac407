// Groups and data sets the waveform tests share.
#ifndef VTDIC_TESTS_WAVEFORM_FIXTURES_H
#define VTDIC_TESTS_WAVEFORM_FIXTURES_H

#include <cstdio>
#include <string>
#include <vector>

#include <vtdic/waveform.h>

namespace waveform_test {

inline tagDICOMCODESEQUENCEITEM Code(const char *value, const char *scheme, const char *meaning) {
  tagDICOMCODESEQUENCEITEM code{};
  code.size = VTDIC_CODESEQUENCEITEM_SIZE;
  code.codeValue = const_cast<char *>(value);
  code.codingSchemeDesignator = const_cast<char *>(scheme);
  code.codeMeaning = const_cast<char *>(meaning);
  return code;
}

// channels x samples, sample k of channel c = base + 10 c + k (narrowed by the interpretation).
inline void Fill(VDicomWaveformGroup &group, uint16_t interpretation, uint32_t channels,
                 uint32_t samples, int32_t base = 0) {
  group.Reset();
  group.SetSampleInterpretation(interpretation);
  group.SetSamplingFrequency(500);
  group.SetNumberOfSamplesPerChannel(samples);
  for (uint32_t c = 0; c < channels; ++c) {
    std::vector<int32_t> values(samples);
    for (uint32_t k = 0; k < samples; ++k)
      values[k] = base + static_cast<int32_t>(10 * c + k);
    group.AddChannel(VTDIC_APPEND)->SetChannelSamples32(values.data(), samples);
  }
}

inline void Annotate(VDicomWaveformChannel &channel, const char *text) {
  tagDICOMWAVEFORMANNOTATION note{};
  note.size = VTDIC_WAVEFORMANNOTATION_SIZE;
  note.unformattedText = const_cast<char *>(text);
  channel.AddAnnotation(&note);
}

// Every element of the data set in pre-order: tag, VR, value text; to compare whole trees.
inline std::string Tree(VDicomDS &ds) {
  std::string out;
  for (_DICOMELEMENT *e = ds.GetFirstElement(nullptr, 0, 1); e; e = ds.GetNextElement(e, 0, 1)) {
    char head[48];
    std::snprintf(head, sizeof head, "%u %08X %04X ", ds.GetLevelElement(e), e->tag, e->vr);
    out += head;
    const uint32_t size = e->length == VTDIC_UNDEFINED_LENGTH ? 0 : ds.GetConvertValue(e, nullptr);
    if (size) {
      std::string text(size, '\0');
      ds.GetConvertValue(e, text.data());
      out += text.c_str();
    }
    out += '\n';
  }
  return out;
}

inline _DICOMELEMENT *Find(VDicomDS &ds, uint32_t tag) {
  return ds.FindFirstElement(nullptr, tag, 0);
}

} // namespace waveform_test

#endif
