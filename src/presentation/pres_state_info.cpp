// The identification of a presentation state: instance number, label, description, creation
// date and time, creator's name.
#include <vtdic/dataset.h>

#include <algorithm>
#include <cstring>

#include "presentation/element_access.h"
#include "presentation/tags.h"

using namespace vtdic::presentation;

namespace {

// Writes one string when it is given. The elements live at the root level, where the reader
// looks for them.
bool SetRootString(VDicomDS &ds, InsertionGuard &guard, uint32_t tag, const char *text) {
  // Null means "leave as is": an existing element keeps its value and none is inserted. An empty
  // string is not null and goes on to be written.
  if (!text)
    return true;
  _DICOMELEMENT *element = guard.FindOrInsert(nullptr, tag);
  return element && Write(ds, element, text);
}

} // namespace

// Checks the record, makes sure the three fixed elements exist, then writes the values. The
// instance number is written even when it is 0, while null strings, date and time are skipped.
uint16_t VDicomDS::SetPresStateInfo(const tagDICOMPRESSTATEINFO *info) {
  if (!info)
    return VTDIC_ERR_NULL_RECORD;
  if (info->size != VTDIC_PRESSTATEINFO_SIZE)
    return VTDIC_ERR_RECORD_SIZE_WRITE;
  InsertionGuard guard(*this);
  // Inserted before any value is written, so date and time exist in the data set even when the
  // record gives none.
  _DICOMELEMENT *number = guard.FindOrInsert(nullptr, kInstanceNumber);
  _DICOMELEMENT *date = guard.FindOrInsert(nullptr, kPresentationCreationDate);
  _DICOMELEMENT *time = guard.FindOrInsert(nullptr, kPresentationCreationTime);
  if (!number || !date || !time)
    return VTDIC_ERR_MEMORY;
  // The chain stops at the first failed write and Commit is then not reached. A null date or time
  // counts as success and keeps what the element held.
  bool written = Write(*this, number, &info->instanceNumber, 1) &&
                 SetRootString(*this, guard, kPresentationLabel, info->presentationLabel) &&
                 SetRootString(*this, guard, kPresentationDescription,
                               info->presentationDescription) &&
                 SetRootString(*this, guard, kPresentationCreatorsName, info->creatorsName) &&
                 (!info->creationDate || Write(*this, date, info->creationDate)) &&
                 (!info->creationTime || Write(*this, time, info->creationTime));
  if (!written)
    return VTDIC_ERR_PRESENTATION;
  guard.Commit();
  return VTDIC_OK;
}

uint16_t VDicomDS::GetPresStateInfo(tagDICOMPRESSTATEINFO *info, unsigned int size) {
  if (!info)
    return VTDIC_ERR_NULL_RECORD;
  // Clears before the size is judged, so a refused call also leaves a zeroed record. The smaller
  // of the two sizes is used: a size of 8 clears 8 bytes, and an oversized one stops at the end of
  // the record.
  std::memset(info, 0, std::min<size_t>(size, sizeof *info));
  if (size != VTDIC_PRESSTATEINFO_SIZE)
    return VTDIC_ERR_RECORD_SIZE;
  info->size = VTDIC_PRESSTATEINFO_SIZE;
  // Treats an element without values like a missing one, which matters for the date and time that
  // SetPresStateInfo may leave empty.
  auto valued = [this](uint32_t tag) -> _DICOMELEMENT * {
    _DICOMELEMENT *element = RootElement(*this, tag);
    return element && GetCountValue(element) ? element : nullptr;
  };
  // Without a value the 0 from the clearing stays, so a stored 0 and a missing number look the
  // same to the caller.
  if (_DICOMELEMENT *number = valued(kInstanceNumber))
    if (int32_t *value = GetLongValue(number, 0, 1))
      info->instanceNumber = *value;
  // FirstString receives null when the element is missing or empty, so it has to accept that.
  info->presentationLabel = FirstString(*this, valued(kPresentationLabel));
  info->presentationDescription = FirstString(*this, valued(kPresentationDescription));
  info->creatorsName = FirstString(*this, valued(kPresentationCreatorsName));
  if (_DICOMELEMENT *date = valued(kPresentationCreationDate))
    info->creationDate = GetDateValue(date, 0, 1);
  if (_DICOMELEMENT *time = valued(kPresentationCreationTime))
    info->creationTime = GetTimeValue(time, 0, 1);
  return VTDIC_OK;
}
