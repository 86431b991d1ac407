/* Compiled as C99: the flat header must stay usable from C. */
#include <vtdic/flat.h>

int vtdic_c99_select_mode(int mode) { return V_DicomSetMemoryAllocation(mode); }

/* The dictionaries through the flat functions, as a C application uses them. */
unsigned int vtdic_c99_tag_vr(uint32_t tag) {
  const _DICOMTAG *entry = V_DicomFindTag(tag);
  return entry ? entry->vr : 0u;
}

unsigned int vtdic_c99_count_dictionaries(void) {
  return V_DicomGetCountVR() + V_DicomGetCountUID() + V_DicomGetCountContextGroup();
}

int vtdic_c99_private_tag_round_trip(void) {
  _DICOMTAG *entry = V_DicomInsertTag(VTDIC_TAG(0x0029, 0x1010), VTDIC_TAG_MASK_EXACT,
                                      "Vendor Thing", VTDIC_VR_CODE('L', 'O'), 1, 1, 1);
  if (!entry || V_DicomFindTag(VTDIC_TAG(0x0029, 0x1010)) != entry)
    return 0;
  V_DicomDeleteTag(entry);
  return V_DicomFindTag(VTDIC_TAG(0x0029, 0x1010)) == 0;
}
