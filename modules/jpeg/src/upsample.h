// Components coded at a fraction of the picture's size brought to its full size after decoding,
// as the IJG decoders do by default: twice as wide (and twice as high) by the triangle filter
// ("fancy upsampling"), any other factor by repeating each sample.
#ifndef VTJPEG_UPSAMPLE_H
#define VTJPEG_UPSAMPLE_H

#include "markers.h"
#include "pixel_layout.h"

namespace vtjpeg {

// Replaces every plane of the decoded image by one of exactly width x height samples.
void toFullSize(const FrameHeader &frame, SampleImage &image);

} // namespace vtjpeg
#endif
