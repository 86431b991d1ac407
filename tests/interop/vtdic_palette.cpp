// Prints a file's palette tables as the interop checks read them: "first <value>" with the red
// descriptor's first mapped value, then "red", "green" and "blue" lines of entries.
//
// usage: vtdic_palette FILE
// Exit status 0, or 1 when the file or a table cannot be read.
#include <cstdio>
#include <vector>

#include <vtdic.h>

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vtdic_palette FILE\n");
    return 2;
  }
  VDicomDS ds;
  tagDICOMPALCOLORLUTATTRIBS attributes{};
  if (ds.LoadDS(argv[1], 0) != VTDIC_OK ||
      ds.GetPaletteColorLUTAttributes(&attributes, VTDIC_PALETTE_ATTRIBS_SIZE, 0) != VTDIC_OK) {
    std::fprintf(stderr, "no palette\n");
    return 1;
  }
  std::printf("first %d\n", attributes.red.firstMapped);
  const char *names[] = {"red", "green", "blue"};
  const tagDICOMLUTDESCRIPTOR *descriptors[] = {&attributes.red, &attributes.green,
                                                &attributes.blue};
  for (int colour = 0; colour < 3; ++colour) {
    std::vector<uint16_t> table(static_cast<size_t>(descriptors[colour]->entries));
    const uint16_t result =
        ds.GetPaletteColorLUTData(table.data(), static_cast<unsigned int>(table.size()),
                                  static_cast<tagDICOMPALETTECOLORLUTTYPE>(colour), 0);
    if (result != VTDIC_OK) {
      std::fprintf(stderr, "%s table: %u\n", names[colour], result);
      return 1;
    }
    std::printf("%s", names[colour]);
    for (uint16_t entry : table)
      std::printf(" %u", entry);
    std::printf("\n");
  }
  return 0;
}
