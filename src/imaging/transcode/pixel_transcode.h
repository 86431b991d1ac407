// The pixel data of a data set changed for another transfer syntax: every frame decoded to its
// stored samples and written, natively or coded again, into a new Pixel Data element of a
// work data set, a batch of frames in memory at a time. The data set read from is not changed.
#ifndef VTDIC_IMAGING_TRANSCODE_PIXEL_TRANSCODE_H
#define VTDIC_IMAGING_TRANSCODE_PIXEL_TRANSCODE_H

#include <cstdint>
#include <string_view>

#include <vtdic/dataset.h>

#include "imaging/encode/frame_encoder.h"
#include "imaging/image_info.h"
#include "imaging/transcode/target_syntaxes.h"

namespace vtdic::imaging {

enum class PixelStep {
  kKeep,    // native stays native: only the encoding of the elements changes
  kRelabel, // the frames stay as they are under the new syntax
  kDecode,  // compressed frames become native
  kEncode,  // frames are coded for the target
};

struct PixelChange {
  PixelStep step = PixelStep::kKeep;
  FrameCodingRequest request;
};

// The description of the frames DecodeFrameToNative gives for a described element: native,
// and in the colours the decoders deliver (lossy JPEG YBR and JPEG 2000 YBR_RCT / YBR_ICT as
// RGB, other compressed YBR_FULL_422 as the full samples it decodes to).
_IMAGEINFO NativeDescription(const _IMAGEINFO &info);

// What changing the described pixel data from the syntax currentUid to target takes, with
// every refusal found before anything is built: 9 a depth the target cannot hold (12-bit JPEG
// other than 12 bits stored, a native result past the largest value), 208 lossy coding of
// palette colour, and the codes of CheckFrameCoding. Reads the frames when a relabelling
// depends on their streams.
uint16_t PlanPixelChange(VDicomDS &ds, _DICOMELEMENT *pixelData, const _IMAGEINFO &info,
                         std::string_view currentUid, const TargetSyntax &target,
                         const FrameCodingRequest &request, PixelChange &change);

// For kDecode and kEncode: decodes every frame of pixelData (described by info) and writes it
// into a new root-level Pixel Data of work, natively or coded, with the offset table of coded
// frames, and sets in work what the change alters: Photometric Interpretation, Planar
// Configuration, the lossy compression attributes; the extended offset table of the old
// frames goes. progress is called after each frame. Codes of DecodeFrameToNative and
// EncodeFrame; 2 or 5 an element or value of work not made.
uint16_t TranscodePixelData(VDicomDS &source, _DICOMELEMENT *pixelData, const _IMAGEINFO &info,
                            const PixelChange &change, VDicomDS &work,
                            VTDIC_FRAME_PROGRESS *progress, void *user);

} // namespace vtdic::imaging

#endif
