// Flat functions of data set reading and writing.
#include <vtdic/dataset.h>
#include <vtdic/flat/io.h>

// A null data set is answered here with VTDIC_ERR_ARGUMENT; the file name is passed on untested,
// so its errors come from LoadDS.
uint16_t V_DicomLoadDS(VDicomDS *dataSet, const char *fileName, uint16_t flags) {
  if (!dataSet)
    return VTDIC_ERR_ARGUMENT;
  return dataSet->LoadDS(fileName, flags);
}

uint16_t V_DicomLoadDSMemory(VDicomDS *dataSet, const unsigned char *buffer, uint32_t length,
                             uint16_t flags) {
  if (!dataSet)
    return VTDIC_ERR_ARGUMENT;
  return dataSet->LoadDSMemory(buffer, length, flags);
}

uint16_t V_DicomSaveDS(VDicomDS *dataSet, const char *fileName, uint16_t flags) {
  if (!dataSet)
    return VTDIC_ERR_ARGUMENT;
  return dataSet->SaveDS(fileName, flags);
}

// Null gives 0, the same answer as a data set that is not incomplete.
unsigned int V_DicomIsIncompleteDS(VDicomDS *dataSet) {
  return dataSet ? dataSet->IsIncompleteDS() : 0;
}

// Calls a static member, so the limit cannot be given for one data set alone.
void V_DicomSetInflateLimit(uint32_t bytes) { VDicomDS::SetInflateLimit(bytes); }

uint32_t V_DicomGetInflateLimit(void) { return VDicomDS::GetInflateLimit(); }
