// What a data set keeps for the annotation operations: the annotation module it loaded (on
// first need, until the data set goes away), the conversion hook and the text measure.
#ifndef VTDIC_PRESENTATION_ANNOTATION_LINK_H
#define VTDIC_PRESENTATION_ANNOTATION_LINK_H

#include <string>

#include <vtdic/dataset.h>

namespace vtdic {

struct AnnotationLink {
  bool loaded = false;
  void *library = nullptr; // the module loaded by name, when no table was registered
  tagANNMODULE entries = {};
  DICOMANNCONVERSIONCALLBACK conversion = nullptr;
  void *conversionUserData = nullptr;
  DICOMTEXTEXTENTCALLBACK textExtent = nullptr;
  void *textExtentUserData = nullptr;
};

namespace presentation {

// The data set's link, made on first use.
AnnotationLink &LinkOf(VDicomDS &ds);
// The module's entry points, loading it on the first call: the registered table, else
// libVTRAN14N.so from the module folder. Entries of a missing module are null.
const tagANNMODULE &AnnotationModule(VDicomDS &ds);
// The width and height of a text as drawn: the data set's hook, else a cell of 8 by 16 pixels
// per character (UTF-8 code points), the same on every machine.
bool MeasureText(VDicomDS &ds, const char *text, double *width, double *height);
// Where data sets look for libVTRAN14N.so: the library's folder unless the tests choose
// another (an empty string restores it).
void SetAnnotationModuleFolder(const std::string &folder);

} // namespace presentation
} // namespace vtdic

#endif
