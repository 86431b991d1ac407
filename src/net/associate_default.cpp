// VDicomAssociate::Default: a proposal of every SOP class the UID dictionary knows.
#include <vtdic/associate.h>
#include <vtdic/results.h>
#include <vtdic/uid.h>

namespace {

bool Proposed(const _DICOMUID *entry) {
  return entry->type == VTDIC_UID_SOP_CLASS || entry->type == VTDIC_UID_META_SOP_CLASS;
}

} // namespace

int VDicomAssociate::Default() {
  Reset(m_request);
  unsigned int identifier = 1;
  for (_DICOMUID *entry = VDicomUID::GetFirst(); entry && identifier <= 255;
       entry = VDicomUID::GetNext(entry)) {
    if (!Proposed(entry))
      continue;
    const auto id = static_cast<uint8_t>(identifier);
    int result = AddPresentation(id, 0, entry->uid);
    if (result == VTDIC_ERR_ARGUMENT)
      continue; // a dictionary UID longer than a UID may be is not proposed
    for (_DICOMUID *syntax = VDicomUID::GetFirst(); syntax && result == VTDIC_OK;
         syntax = VDicomUID::GetNext(syntax))
      if (syntax->type == VTDIC_UID_UNCOMPRESSED_TRANSFER_SYNTAX)
        result = AddTransfer(id, syntax->uid);
    if (result != VTDIC_OK)
      return result;
    SetRoleSelect(id, 1, 1, 1);
    identifier += 2;
  }
  return VTDIC_OK;
}
