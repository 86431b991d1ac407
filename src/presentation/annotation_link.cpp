// Loading the annotation module for a data set, and the hooks a data set keeps beside it.
#include "presentation/annotation_link.h"

#include <optional>

#include <vtmodules/annotation.h>

#include "platform/module.h"

namespace vtdic {

namespace {

// Process-wide, like the dictionaries: changed only while no other thread uses data sets.
std::optional<tagANNMODULE> &RegisteredModule() {
  // A function-local static is made on its first use, so registering does not depend on the order
  // in which static objects of different files are initialized.
  static std::optional<tagANNMODULE> module;
  return module;
}

constexpr double kCellWidth = 8;
constexpr double kCellHeight = 16;

std::string &ModuleFolder() {
  static std::string folder;
  return folder;
}

// When the library cannot be loaded, the entries keep the nulls they were initialized with.
// Callers therefore test the entry they need instead of a load result.
void LoadByName(AnnotationLink &link) {
  const std::string &folder =
      ModuleFolder().empty() ? platform::LibraryFolder() : ModuleFolder();
  link.library = platform::LoadModuleFrom(folder, VTANN_MODULE_NAME);
  if (!link.library)
    return;
// Expands once for each entry of the VTANN_ENTRY_POINTS list: the symbol is looked up by its
// exported name and stored in the field of its own function type.
#define VTANN_RESOLVE(field, name, type)                                                           \
  link.entries.field = platform::FindEntry<type *>(link.library, #name);
  VTANN_ENTRY_POINTS(VTANN_RESOLVE)
#undef VTANN_RESOLVE
}

} // namespace

// The library handle is kept in the link, so it has to be unloaded before the link is deleted. The
// entries resolved from it must not be called after this.
void AnnotationLinkRelease::operator()(AnnotationLink *link) const {
  if (link)
    platform::UnloadModule(link->library);
  delete link;
}

namespace presentation {

void SetAnnotationModuleFolder(const std::string &folder) { ModuleFolder() = folder; }

} // namespace presentation
} // namespace vtdic

// The data set's private link member, reached from the presentation code.
struct VDicomDSPresentation {
  // Setting a callback also creates the link, so its existence does not mean that the module was
  // loaded; the loaded flag records that separately.
  static vtdic::AnnotationLink &Link(VDicomDS &ds) {
    if (!ds.m_pAnnotation)
      ds.m_pAnnotation.reset(new vtdic::AnnotationLink);
    return *ds.m_pAnnotation;
  }
};

namespace vtdic::presentation {

AnnotationLink &LinkOf(VDicomDS &ds) { return VDicomDSPresentation::Link(ds); }

bool MeasureText(VDicomDS &ds, const char *text, double *width, double *height) {
  AnnotationLink &link = LinkOf(ds);
  if (link.textExtent)
    return link.textExtent(text, width, height, link.textExtentUserData) != 0;
  // The two top bits of a continuation byte are 10. In "né" the bytes of é are C3, which counts,
  // and A9, which does not: 2 characters, so 16 wide and 16 high. A line break counts as one more
  // character, not as a new row.
  double characters = 0;
  for (const char *c = text; *c; ++c) // bytes that do not continue a UTF-8 sequence
    characters += (static_cast<unsigned char>(*c) & 0xC0) != 0x80;
  *width = kCellWidth * characters;
  *height = kCellHeight;
  return true;
}

const tagANNMODULE &AnnotationModule(VDicomDS &ds) {
  AnnotationLink &link = LinkOf(ds);
  if (!link.loaded) {
    // Set before the attempt, so a module that was not found is not searched for again by this
    // data set. The table is copied into the link, and registering another one later does not
    // reach data sets that already passed here.
    link.loaded = true;
    if (RegisteredModule())
      link.entries = *RegisteredModule();
    else
      LoadByName(link);
  }
  return link.entries;
}

} // namespace vtdic::presentation

// A null module withdraws the registration, and data sets that have not loaded yet go back to
// loading by name. The size is checked first, so a table of another layout does not replace the
// current one.
uint16_t VDicomDS::RegisterAnnModule(const tagANNMODULE *module) {
  if (module && module->size != VTANN_MODULE_SIZE)
    return VTDIC_ERR_RECORD_SIZE_WRITE;
  if (module)
    vtdic::RegisteredModule() = *module;
  else
    vtdic::RegisteredModule().reset();
  return VTDIC_OK;
}

void VDicomDS::SetAnnConversionCallback(DICOMANNCONVERSIONCALLBACK callback, void *userData) {
  vtdic::AnnotationLink &link = vtdic::presentation::LinkOf(*this);
  link.conversion = callback;
  link.conversionUserData = userData;
}

void VDicomDS::SetAnnTextExtentCallback(DICOMTEXTEXTENTCALLBACK callback, void *userData) {
  vtdic::AnnotationLink &link = vtdic::presentation::LinkOf(*this);
  link.textExtent = callback;
  link.textExtentUserData = userData;
}

// Without a hook the result is 0, and neither record is touched.
uint16_t VDicomDS::OnConvertVANTROAnnObjToDicomAnnObj(tagDICOMGRAPHICOBJECT *graphic,
                                                      tagDICOMTEXTOBJECT *text) {
  vtdic::AnnotationLink &link = vtdic::presentation::LinkOf(*this);
  return link.conversion ? link.conversion(graphic, text, link.conversionUserData) : 0;
}
