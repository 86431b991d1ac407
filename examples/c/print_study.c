/* Loads a DICOM file, prints its patient and study, and saves it as a DICOM file in explicit VR
   little endian, through the flat interface in plain C99. Built against an installed library:
     cc -std=c99 print_study.c $(pkg-config --cflags --libs vtdic) -o print_study_c
   Usage: print_study_c IN OUT */
#include <vtdic/flat.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

struct Field {
  const char *label;
  uint32_t tag;
};

static const struct Field kFields[] = {
    {"Patient name", VTDIC_TAG(0x0010, 0x0010)},       {"Patient ID", VTDIC_TAG(0x0010, 0x0020)},
    {"Study instance UID", VTDIC_TAG(0x0020, 0x000D)}, {"Study date", VTDIC_TAG(0x0008, 0x0020)},
    {"Study description", VTDIC_TAG(0x0008, 0x1030)},
};

/* Prints the label and the root-level element's value as display text (nothing after the label
   when it is absent or empty). 0 when memory runs out. */
static int PrintField(VDicomDS *ds, const struct Field *field) {
  _DICOMELEMENT *element = V_DicomFindFirstElement(ds, NULL, field->tag, 1);
  uint32_t size = element != NULL ? V_DicomGetConvertValue(ds, element, NULL) : 0;
  char *text = NULL;
  if (size > 0) {
    text = malloc(size);
    if (text == NULL) {
      return 0;
    }
    V_DicomGetConvertValue(ds, element, text);
  }
  printf("%s: %s\n", field->label, text != NULL ? text : "");
  free(text);
  return 1;
}

int main(int argc, char **argv) {
  VDicomDS *ds;
  uint16_t result;
  size_t i;
  if (argc != 3) {
    fprintf(stderr, "usage: %s IN OUT\n", argv[0]);
    return 2;
  }
  ds = V_DicomCreateDS(NULL);
  if (ds == NULL) {
    fprintf(stderr, "no memory for a data set\n");
    return 1;
  }
  result = V_DicomLoadDS(ds, argv[1], 0);
  if (result != VTDIC_OK) {
    fprintf(stderr, "%s: not loaded (result %u)\n", argv[1], (unsigned)result);
    V_DicomFreeDS(ds);
    return 1;
  }
  for (i = 0; i < sizeof kFields / sizeof kFields[0]; ++i) {
    if (!PrintField(ds, &kFields[i])) {
      fprintf(stderr, "no memory for a value\n");
      V_DicomFreeDS(ds);
      return 1;
    }
  }
  result =
      V_DicomSaveDS(ds, argv[2], VTDIC_DS_PART10 | VTDIC_DS_LITTLE_ENDIAN | VTDIC_DS_EXPLICIT_VR);
  V_DicomFreeDS(ds);
  if (result != VTDIC_OK) {
    fprintf(stderr, "%s: not saved (result %u)\n", argv[2], (unsigned)result);
    return 1;
  }
  return 0;
}
