// A channel's sensitivity: the value, its units code, correction factor and baseline.
#include <vtdic/waveform.h>

#include "presentation/element_access.h"
#include "waveform/code_entries.h"
#include "waveform/optional_values.h"
#include "waveform/waveform_tags.h"

using namespace vtdic::waveform;
using vtdic::presentation::InsertionGuard;

uint16_t VDicomWaveformChannel::SetChannelSensitivity(unsigned int present, double sensitivity,
                                                      const tagDICOMCODESEQUENCEITEM *units,
                                                      double correction, double baseline) {
  VDicomDS &ds = *m_pAttributes;
  // Absence is stored as missing elements, so all four go together. This branch comes before the
  // checks of units, which may therefore be null here.
  if (!present) {
    for (uint32_t tag : {kSensitivity, kSensitivityUnits, kCorrectionFactor, kBaseline})
      if (_DICOMELEMENT *element = vtdic::presentation::RootElement(ds, tag))
        ds.DeleteElement(element);
    return VTDIC_OK;
  }
  // The record is checked before the first insertion, so a bad units argument changes nothing.
  if (!units)
    return VTDIC_ERR_NULL_RECORD;
  if (units->size != VTDIC_CODESEQUENCEITEM_SIZE)
    return VTDIC_ERR_RECORD_SIZE;
  // Every element found is put back and every one inserted removed when a step fails.
  InsertionGuard guard(ds);
  // The three plain numbers share one loop. The units are a sequence with an item of their own and
  // follow separately.
  const struct {
    uint32_t tag;
    double value;
  } values[] = {
      {kSensitivity, sensitivity}, {kCorrectionFactor, correction}, {kBaseline, baseline}};
  for (const auto &entry : values) {
    _DICOMELEMENT *element = guard.FindOrInsert(nullptr, entry.tag);
    if (!element || !ds.SetDoubleValue(element, &entry.value, 1))
      return VTDIC_ERR_MEMORY;
    ds.FreeValue(element);
  }
  _DICOMELEMENT *sequence = guard.FindOrInsert(nullptr, kSensitivityUnits);
  // An item left by an earlier call is written again rather than joined by a second one, as the
  // getter reads only the first.
  _DICOMELEMENT *item = vtdic::presentation::FirstItem(ds, sequence);
  if (!item && sequence)
    item = guard.InsertItem(sequence, VTDIC_APPEND);
  if (!item || !WriteCode(ds, guard, item, *units, Extension::kPlain))
    return VTDIC_ERR_MEMORY;
  // Each return above leaves without this call, which is what makes the guard undo the numbers
  // already set when the units fail.
  guard.Commit();
  return VTDIC_OK;
}

uint16_t VDicomWaveformChannel::GetChannelSensitivity(unsigned int *present, double *sensitivity,
                                                      tagDICOMCODESEQUENCEITEM *units,
                                                      unsigned int unitsSize, double *correction,
                                                      double *baseline) {
  if (!present)
    return VTDIC_ERR_NULL_RECORD;
  VDicomDS &ds = *m_pAttributes;
  *present = GetOptionalDouble(ds, kSensitivity, sensitivity);
  // The sensitivity element alone decides whether there is anything to report. Without it the
  // correction, baseline and units arguments are left untouched.
  if (!*present)
    return VTDIC_OK;
  if (correction && !GetOptionalDouble(ds, kCorrectionFactor, correction))
    *correction = 0.0;
  if (baseline && !GetOptionalDouble(ds, kBaseline, baseline))
    *baseline = 0.0;
  // Units are optional. ReadCode overwrites a whole record, so the caller's size has to match
  // before it is called. By then the presence flag and the numbers have been filled in, and they
  // stay so when the size is refused.
  if (units) {
    if (unitsSize != VTDIC_CODESEQUENCEITEM_SIZE)
      return VTDIC_ERR_RECORD_SIZE;
    ReadCode(ds, FirstItemOf(ds, nullptr, kSensitivityUnits), units, Extension::kPlain);
  }
  return VTDIC_OK;
}
