// Loads a DICOM file, prints its patient and study, and saves it as a DICOM file in explicit VR
// little endian. Built against an installed library:
//   c++ -std=c++17 print_study.cpp $(pkg-config --cflags --libs vtdic) -o print_study
// Usage: print_study IN OUT
#include <vtdic.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

struct Field {
  const char *label;
  uint32_t tag;
};

constexpr Field kFields[] = {
    {"Patient name", VTDIC_TAG(0x0010, 0x0010)},       {"Patient ID", VTDIC_TAG(0x0010, 0x0020)},
    {"Study instance UID", VTDIC_TAG(0x0020, 0x000D)}, {"Study date", VTDIC_TAG(0x0008, 0x0020)},
    {"Study description", VTDIC_TAG(0x0008, 0x1030)},
};

// The root-level element's value as display text; empty when it is absent or empty.
std::string DisplayText(VDicomDS &dataSet, uint32_t tag) {
  _DICOMELEMENT *element = dataSet.FindFirstElement(nullptr, tag, 1);
  uint32_t size = element != nullptr ? dataSet.GetConvertValue(element, nullptr) : 0;
  if (size == 0) {
    return "";
  }
  std::string text(size, '\0');
  dataSet.GetConvertValue(element, text.data());
  text.resize(size - 1); // the final NUL
  return text;
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s IN OUT\n", argv[0]);
    return 2;
  }
  VDicomDS dataSet;
  uint16_t result = dataSet.LoadDS(argv[1], 0);
  if (result != VTDIC_OK) {
    std::fprintf(stderr, "%s: not loaded (result %u)\n", argv[1], result);
    return 1;
  }
  for (const Field &field : kFields) {
    std::printf("%s: %s\n", field.label, DisplayText(dataSet, field.tag).c_str());
  }
  result = dataSet.SaveDS(argv[2], VTDIC_DS_PART10 | VTDIC_DS_LITTLE_ENDIAN | VTDIC_DS_EXPLICIT_VR);
  if (result != VTDIC_OK) {
    std::fprintf(stderr, "%s: not saved (result %u)\n", argv[2], result);
    return 1;
  }
  return 0;
}
