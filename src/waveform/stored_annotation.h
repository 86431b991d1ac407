// An annotation a channel keeps: its item in the channel's data set and the record read from it.
#ifndef VTDIC_WAVEFORM_STORED_ANNOTATION_H
#define VTDIC_WAVEFORM_STORED_ANNOTATION_H

#include "waveform/annotation_elements.h"

namespace vtdic::waveform {

struct StoredAnnotation {
  AnnotationView view;
};

} // namespace vtdic::waveform

#endif
