// The one load rule of the tool's inputs.
#include "load_input.h"

uint16_t LoadInput(VDicomDS &dataSet, const char *path) {
  const uint16_t result = dataSet.LoadDS(path, 0);
  if (result == VTDIC_OK && dataSet.GetFirstElement(nullptr, 1, 1) == nullptr)
    return VTDIC_ERR_NOT_DICOM;
  return result;
}
