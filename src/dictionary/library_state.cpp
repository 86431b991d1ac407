// The five process-wide dictionary trees and the object that fills them when the library is
// loaded and empties them when it is unloaded. Both live in this one translation unit so the
// trees are constructed before, and destroyed after, the object that uses them.
#include "dictionary/library_state.h"

#include <vtdic/context_group.h>
#include <vtdic/iod.h>
#include <vtdic/tag.h>
#include <vtdic/uid.h>
#include <vtdic/vr.h>

VDicomTreeEx VDicomVR::m_InfoVR;
VDicomTreeEx VDicomTag::m_InfoTag;
VDicomTreeEx VDicomUID::m_InfoUID;
VDicomTreeEx VDicomIOD::m_InfoIOD;
VDicomTreeEx VDicomContextGroup::m_ContextGroupsTable;

namespace vtdic {

unsigned int LoadDictionaries() {
  unsigned int loaded = VDicomVR::Default();
  loaded &= VDicomUID::Default();
  loaded &= VDicomTag::Default();
  // Built on first use; it takes its element names from the tag dictionary then.
  DeferBuiltinIod();
  return loaded;
}

void UnloadDictionaries() {
  VDicomContextGroup::Reset();
  VDicomIOD::Reset();
  VDicomTag::Reset();
  VDicomUID::Reset();
  VDicomVR::Reset();
}

namespace {

struct LibraryState {
  LibraryState() { LoadDictionaries(); }
  ~LibraryState() { UnloadDictionaries(); }
  LibraryState(const LibraryState &) = delete;
  LibraryState &operator=(const LibraryState &) = delete;
};

LibraryState g_libraryState;

} // namespace
} // namespace vtdic
