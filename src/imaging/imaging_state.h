// What the imaging operations keep with a data set: the frame index of its pixel data
// elements, the image-processing and codec modules and the rescale adjustment of the last frame load.
#ifndef VTDIC_IMAGING_IMAGING_STATE_H
#define VTDIC_IMAGING_IMAGING_STATE_H

#include <cstdint>
#include <string>
#include <unordered_map>

#include <vtdic/dataset.h>

#include "imaging/decode/codec_modules.h"
#include "imaging/frame_index.h"
#include "imaging/image_processing.h"

namespace vtdic::imaging {

struct RescaleAdjustment {
  bool applied = false; // an automatic rescale changed the slope and intercept
  double slope = 1;
  double intercept = 0;
};

struct ImagingState {
  ImagingState() { VtJ2kDefaultOptions(&j2kOptions); }
  FrameIndexCache frames;
  ImageProcessing processing;
  CodecModules codecs;
  RescaleAdjustment rescale;
  _tagFILEJ2KOPTIONS j2kOptions; // what insertions hand to the JPEG 2000 module
};

ImagingState &StateOf(VDicomDS &ds);
// Counts every change of the data set's tree and values: what is derived from them stays valid
// while it stays the same.
uint64_t ChangesOf(VDicomDS &ds);

} // namespace vtdic::imaging

#endif
