/*
 * Gives VDicomDS a plain function interface. Apart from V_DicomCreateDS and V_DicomFreeDS, each
 * function calls the same-named method on ds and hands back any result unchanged. V_DicomCreateDS
 * makes the object that the others work on, and V_DicomFreeDS ends its life. No state is kept and
 * nothing is checked here, so ds must point to a live object in each call but the one to
 * V_DicomFreeDS, which also takes null.
 */
#include <vtdic/flat/dataset.h>

#include <new>

#include <vtdic/dataset.h>

void V_DicomInitDS(VDicomDS *ds, uint32_t classCode, uint16_t flags) {
  ds->InitDS(classCode, flags);
}
void V_DicomResetDS(VDicomDS *ds) { ds->ResetDS(); }
// Results come back through the two pointers and there is no return value, so a caller gets no
// status from this call.
void V_DicomGetInfoDS(VDicomDS *ds, uint32_t *classCode, uint16_t *flags) {
  ds->GetInfoDS(classCode, flags);
}
void V_DicomInitCS(VDicomDS *ds, uint16_t commandField, unsigned int request) {
  ds->InitCS(commandField, request);
}
void V_DicomGetInfoCS(VDicomDS *ds, uint16_t *commandField, unsigned int *request) {
  ds->GetInfoCS(commandField, request);
}
// The length is 16 bits wide, so a larger integer argument is reduced modulo 65536 on the way in:
// 65536 arrives as 0. The 128 bytes of a DICOM preamble fit easily.
void V_DicomGetPreamble(VDicomDS *ds, char *buffer, uint16_t length) {
  ds->GetPreamble(buffer, length);
}
void V_DicomSetPreamble(VDicomDS *ds, const char *buffer, uint16_t length) {
  ds->SetPreamble(buffer, length);
}
void V_DicomSetKeepPixelDataIntactFlag(VDicomDS *ds, unsigned int keep) {
  ds->SetKeepPixelDataIntactFlag(keep);
}
unsigned int V_DicomGetKeepPixelDataIntactFlag(VDicomDS *ds) {
  return ds->GetKeepPixelDataIntactFlag();
}
// userData is an opaque pointer that travels with the callback; this layer never looks behind it.
void V_DicomSetDebugDS(VDicomDS *ds, DICOMELEMENTCALLBACK callback, void *userData) {
  ds->SetDebugDS(callback, userData);
}
// ds is the data set copied into and source the one copied from. Both have the same type, as do
// the two element pointers, so the compiler does not notice swapped arguments. The 16-bit result
// is passed on without being interpreted.
uint16_t V_DicomCopyDS(VDicomDS *ds, _DICOMELEMENT *destinationParent, VDicomDS *source,
                       _DICOMELEMENT *sourceElement) {
  return ds->CopyDS(destinationParent, source, sourceElement);
}
// child and sequence are integers used as flags, with tag and vr between them. Since these all
// convert to one another silently, a call with arguments in the wrong order still compiles.
_DICOMELEMENT *V_DicomInsertElement(VDicomDS *ds, _DICOMELEMENT *reference, unsigned int child,
                                    uint32_t tag, uint16_t vr, unsigned int sequence,
                                    uint32_t position) {
  return ds->InsertElement(reference, child, tag, vr, sequence, position);
}
_DICOMELEMENT *V_DicomDeleteElement(VDicomDS *ds, _DICOMELEMENT *element) {
  return ds->DeleteElement(element);
}
_DICOMELEMENT *V_DicomGetRootElement(VDicomDS *ds, _DICOMELEMENT *element) {
  return ds->GetRootElement(element);
}
_DICOMELEMENT *V_DicomGetParentElement(VDicomDS *ds, _DICOMELEMENT *element) {
  return ds->GetParentElement(element);
}
// The one flag here is includeVolatile. In the first, last, previous and next functions below, the
// same position holds sameLevel, so a trailing 1 means something else when a call is changed from
// one to the other.
_DICOMELEMENT *V_DicomGetChildElement(VDicomDS *ds, _DICOMELEMENT *element,
                                      unsigned int includeVolatile) {
  return ds->GetChildElement(element, includeVolatile);
}
// sameLevel comes before includeVolatile and both are unsigned int. Passing 1, 0 sets only the
// first, and 0, 1 only the second.
_DICOMELEMENT *V_DicomGetFirstElement(VDicomDS *ds, _DICOMELEMENT *element, unsigned int sameLevel,
                                      unsigned int includeVolatile) {
  return ds->GetFirstElement(element, sameLevel, includeVolatile);
}
_DICOMELEMENT *V_DicomGetLastElement(VDicomDS *ds, _DICOMELEMENT *element, unsigned int sameLevel,
                                     unsigned int includeVolatile) {
  return ds->GetLastElement(element, sameLevel, includeVolatile);
}
_DICOMELEMENT *V_DicomGetPrevElement(VDicomDS *ds, _DICOMELEMENT *element, unsigned int sameLevel,
                                     unsigned int includeVolatile) {
  return ds->GetPrevElement(element, sameLevel, includeVolatile);
}
_DICOMELEMENT *V_DicomGetNextElement(VDicomDS *ds, _DICOMELEMENT *element, unsigned int sameLevel,
                                     unsigned int includeVolatile) {
  return ds->GetNextElement(element, sameLevel, includeVolatile);
}
uint32_t V_DicomGetLevelElement(VDicomDS *ds, _DICOMELEMENT *element) {
  return ds->GetLevelElement(element);
}
unsigned int V_DicomExistsElement(VDicomDS *ds, _DICOMELEMENT *element) {
  return ds->ExistsElement(element);
}
unsigned int V_DicomIsVolatileElement(VDicomDS *ds, _DICOMELEMENT *element) {
  return ds->IsVolatileElement(element);
}
// The search functions have no includeVolatile argument, unlike the navigation functions above, so
// a caller cannot choose it per search.
_DICOMELEMENT *V_DicomFindFirstElement(VDicomDS *ds, _DICOMELEMENT *element, uint32_t tag,
                                       unsigned int sameLevel) {
  return ds->FindFirstElement(element, tag, sameLevel);
}
_DICOMELEMENT *V_DicomFindLastElement(VDicomDS *ds, _DICOMELEMENT *element, uint32_t tag,
                                      unsigned int sameLevel) {
  return ds->FindLastElement(element, tag, sameLevel);
}
// Takes no tag, unlike the first and last searches, so the method has only element and the state
// of ds to tell it what to look for.
_DICOMELEMENT *V_DicomFindPrevElement(VDicomDS *ds, _DICOMELEMENT *element,
                                      unsigned int sameLevel) {
  return ds->FindPrevElement(element, sameLevel);
}
_DICOMELEMENT *V_DicomFindNextElement(VDicomDS *ds, _DICOMELEMENT *element,
                                      unsigned int sameLevel) {
  return ds->FindNextElement(element, sameLevel);
}
uint32_t V_DicomGetCountValue(VDicomDS *ds, _DICOMELEMENT *element) {
  return ds->GetCountValue(element);
}
void V_DicomFreeValue(VDicomDS *ds, _DICOMELEMENT *element) { ds->FreeValue(element); }
// The caller provides the buffer and its length here, while the typed getters below return a
// pointer instead.
unsigned int V_DicomGetBinaryValue(VDicomDS *ds, _DICOMELEMENT *element, void *buffer,
                                   uint32_t length) {
  return ds->GetBinaryValue(element, buffer, length);
}
unsigned int V_DicomSetBinaryValue(VDicomDS *ds, _DICOMELEMENT *element, const void *buffer,
                                   uint32_t length) {
  return ds->SetBinaryValue(element, buffer, length);
}
// Stands for the typed getters that follow: index and count select the values, and the pointer
// from VDicomDS is returned as it is. The wrapper neither copies the values nor takes ownership of
// them.
char *V_DicomGetCharValue(VDicomDS *ds, _DICOMELEMENT *element, uint32_t index, uint32_t count) {
  return ds->GetCharValue(element, index, count);
}
int16_t *V_DicomGetShortValue(VDicomDS *ds, _DICOMELEMENT *element, uint32_t index,
                              uint32_t count) {
  return ds->GetShortValue(element, index, count);
}
int32_t *V_DicomGetLongValue(VDicomDS *ds, _DICOMELEMENT *element, uint32_t index, uint32_t count) {
  return ds->GetLongValue(element, index, count);
}
float *V_DicomGetFloatValue(VDicomDS *ds, _DICOMELEMENT *element, uint32_t index, uint32_t count) {
  return ds->GetFloatValue(element, index, count);
}
double *V_DicomGetDoubleValue(VDicomDS *ds, _DICOMELEMENT *element, uint32_t index,
                              uint32_t count) {
  return ds->GetDoubleValue(element, index, count);
}
// Has the same signature as V_DicomGetCharValue, so the compiler cannot tell a mix-up of the two;
// the same holds for their setters.
char *V_DicomGetStringValue(VDicomDS *ds, _DICOMELEMENT *element, uint32_t index, uint32_t count) {
  return ds->GetStringValue(element, index, count);
}
_VALUEAGE *V_DicomGetAgeValue(VDicomDS *ds, _DICOMELEMENT *element, uint32_t index,
                              uint32_t count) {
  return ds->GetAgeValue(element, index, count);
}
_VALUEDATE *V_DicomGetDateValue(VDicomDS *ds, _DICOMELEMENT *element, uint32_t index,
                                uint32_t count) {
  return ds->GetDateValue(element, index, count);
}
_VALUETIME *V_DicomGetTimeValue(VDicomDS *ds, _DICOMELEMENT *element, uint32_t index,
                                uint32_t count) {
  return ds->GetTimeValue(element, index, count);
}
_VALUEDATETIME *V_DicomGetDateTimeValue(VDicomDS *ds, _DICOMELEMENT *element, uint32_t index,
                                        uint32_t count) {
  return ds->GetDateTimeValue(element, index, count);
}
// The typed setters take a count but no index, so unlike the getters they cannot be told to start
// at a later value.
unsigned int V_DicomSetCharValue(VDicomDS *ds, _DICOMELEMENT *element, const char *values,
                                 uint32_t count) {
  return ds->SetCharValue(element, values, count);
}
unsigned int V_DicomSetShortValue(VDicomDS *ds, _DICOMELEMENT *element, const int16_t *values,
                                  uint32_t count) {
  return ds->SetShortValue(element, values, count);
}
unsigned int V_DicomSetLongValue(VDicomDS *ds, _DICOMELEMENT *element, const int32_t *values,
                                 uint32_t count) {
  return ds->SetLongValue(element, values, count);
}
unsigned int V_DicomSetFloatValue(VDicomDS *ds, _DICOMELEMENT *element, const float *values,
                                  uint32_t count) {
  return ds->SetFloatValue(element, values, count);
}
unsigned int V_DicomSetDoubleValue(VDicomDS *ds, _DICOMELEMENT *element, const double *values,
                                   uint32_t count) {
  return ds->SetDoubleValue(element, values, count);
}
unsigned int V_DicomSetStringValue(VDicomDS *ds, _DICOMELEMENT *element, const char *values,
                                   uint32_t count) {
  return ds->SetStringValue(element, values, count);
}
unsigned int V_DicomSetAgeValue(VDicomDS *ds, _DICOMELEMENT *element, const _VALUEAGE *values,
                                uint32_t count) {
  return ds->SetAgeValue(element, values, count);
}
unsigned int V_DicomSetDateValue(VDicomDS *ds, _DICOMELEMENT *element, const _VALUEDATE *values,
                                 uint32_t count) {
  return ds->SetDateValue(element, values, count);
}
unsigned int V_DicomSetTimeValue(VDicomDS *ds, _DICOMELEMENT *element, const _VALUETIME *values,
                                 uint32_t count) {
  return ds->SetTimeValue(element, values, count);
}
unsigned int V_DicomSetDateTimeValue(VDicomDS *ds, _DICOMELEMENT *element,
                                     const _VALUEDATETIME *values, uint32_t count) {
  return ds->SetDateTimeValue(element, values, count);
}
uint32_t V_DicomGetConvertValue(VDicomDS *ds, _DICOMELEMENT *element, char *text) {
  return ds->GetConvertValue(element, text);
}
unsigned int V_DicomSetConvertValue(VDicomDS *ds, _DICOMELEMENT *element, const char *text,
                                    uint32_t count) {
  return ds->SetConvertValue(element, text, count);
}

// Running out of memory, in the allocation or in the constructor, is reported as null, so callers
// can test a pointer instead of catching std::bad_alloc. When the constructor throws, the new
// expression has already given the storage back and there is nothing left to free. The object
// comes from new and so must end in V_DicomFreeDS, not in free.
VDicomDS *V_DicomCreateDS(const char *temporaryPath) {
  try {
    return new VDicomDS(temporaryPath);
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
}

// Null is accepted, because delete does nothing with it; the result of a failed V_DicomCreateDS
// can therefore be passed in.
void V_DicomFreeDS(VDicomDS *ds) { delete ds; }
