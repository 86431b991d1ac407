// Coded entries: the channel's own copy of one, and the code elements of a sequence item
// written from and read into a record.
#ifndef VTDIC_WAVEFORM_CODE_ENTRIES_H
#define VTDIC_WAVEFORM_CODE_ENTRIES_H

#include <optional>
#include <string>

#include <vtdic/dataset.h>
#include <vtdic/waveform_records.h>

#include "presentation/element_access.h"

namespace vtdic::waveform {

// A record whose strings and date-times the object owns.
struct CodeCopy {
  CodeCopy() { Clear(); }
  CodeCopy(const CodeCopy &other) { Assign(&other.record); }
  CodeCopy &operator=(const CodeCopy &other);
  // Copies every field the entry gives (nothing for a null entry).
  void Assign(const tagDICOMCODESEQUENCEITEM *entry);
  void Clear();

  tagDICOMCODESEQUENCEITEM record;

private:
  std::optional<std::string> texts_[7];
  std::optional<_VALUEDATETIME> versions_[2];
};

// How an extended context group is written and read: in a data set only together, with
// (0008,010B) "Y" beside them; in an object's own data set as any other field.
enum class Extension { kFlagged, kPlain };

// Writes the fields the entry gives as code elements of item (found or inserted, through
// the guard). False when an element cannot be set.
bool WriteCode(VDicomDS &ds, presentation::InsertionGuard &guard, _DICOMELEMENT *item,
               const tagDICOMCODESEQUENCEITEM &entry, Extension extension);
// Clears the record and points its fields at the values of the code elements of item (null
// item: an empty record). The strings live until those elements change.
void ReadCode(VDicomDS &ds, _DICOMELEMENT *item, tagDICOMCODESEQUENCEITEM *entry,
              Extension extension);
// The first item of the sequence with the tag in parent (the root level when null), or null.
_DICOMELEMENT *FirstItemOf(VDicomDS &ds, _DICOMELEMENT *parent, uint32_t sequenceTag);

} // namespace vtdic::waveform

#endif
