/*
 * Walks the marker segments of one JPEG stream in order, up to the end-of-image marker or the
 * first failure. Table segments update a shared state, the frame header sets up the planes, and
 * each scan is decoded with the tables in force at that moment. Sequential and lossless scans
 * write straight into the image, while a progressive frame gathers coefficients over its scans and
 * yields samples at the end marker.
 */
#include "stream_decoder.h"

#include <vtmodules/jpeg.h>

#include <cstring>
#include <memory>

#include "markers.h"
#include "progressive_decoder.h"
#include "scan_decoders.h"
#include "scan_geometry.h"

namespace vtjpeg {

namespace {

struct StreamState {
  CodingTables tables;
  FrameHeader frame;
  bool haveFrame = false;
  // Indexed by position in the frame header, not by component id; progressive frames leave it
  // untouched.
  bool coded[kMaxComponents] = {};
  std::unique_ptr<ProgressiveCoefficients> progressive; // for a progressive frame
  bool jfif = false;                                    // what the stream says of its colours
  // -1 until an Adobe segment is seen, because 0 is a value that segment can carry.
  int adobeTransform = -1;
};

int32_t startFrame(StreamState &state, int marker, const SegmentReader &segments,
                   SampleImage &image) {
  if (state.haveFrame) {
    return VTJPEG_FAILED_CORRUPT; // one frame per stream outside the hierarchical process
  }
  int32_t result =
      parseFrameHeader(marker, segments.payload(), segments.payloadSize(), state.frame);
  if (result != VTJPEG_SUCCESS) {
    return result;
  }
  if (marker != kSof0 && marker != kSof1 && marker != kSof2 && marker != kSof3) {
    return VTJPEG_FAILED_UNSUPPORTED;
  }
  state.haveFrame = true;
  // A lossless data unit is one sample, a DCT one a block of 8 x 8.
  image = framePlanes(state.frame, marker == kSof3 ? 1 : 8);
  if (marker == kSof2) {
    state.progressive = std::make_unique<ProgressiveCoefficients>(state.frame, image);
  }
  return VTJPEG_SUCCESS;
}

int32_t decodeScan(StreamState &state, SegmentReader &segments, SampleImage &image) {
  if (!state.haveFrame) {
    return VTJPEG_FAILED_CORRUPT;
  }
  ScanHeader scan;
  int32_t result = parseScanHeader(segments.payload(), segments.payloadSize(), state.frame, scan);
  if (result != VTJPEG_SUCCESS) {
    return result;
  }
  BitReader reader(segments.data(), segments.size(), segments.position());
  if (state.progressive) { // components come back in scan after scan
    result = state.progressive->decodeScan(reader, state.frame, scan, state.tables);
    // Done even after a failed scan; on success the next marker search resumes behind the coded
    // data.
    segments.seek(reader.position());
    return result;
  }
  for (int i = 0; i < scan.componentCount; ++i) {
    // Marked before decoding, so a repeat within one scan header is caught too: frame indexes 0,
    // 1, 1 fail at the third.
    bool &coded = state.coded[scan.components[i].frameIndex];
    if (coded) {
      return VTJPEG_FAILED_CORRUPT; // a sequential component is coded in exactly one scan
    }
    coded = true;
  }
  result = state.frame.marker == kSof3
               ? decodeLosslessScan(reader, state.frame, scan, state.tables, image)
               : decodeSequentialScan(reader, state.frame, scan, state.tables, image);
  segments.seek(reader.position());
  return result;
}

} // namespace

int32_t decodeStream(const uint8_t *data, size_t size, SampleImage &image) {
  SegmentReader segments(data, size);
  int32_t result = segments.start();
  auto state = std::make_unique<StreamState>();
  while (result == VTJPEG_SUCCESS) {
    int marker = 0;
    result = segments.next(marker);
    if (result != VTJPEG_SUCCESS) {
      break;
    }
    const uint8_t *payload = segments.payload();
    size_t length = segments.payloadSize();
    if (isStartOfFrame(marker)) {
      result = startFrame(*state, marker, segments, image);
      continue;
    }
    switch (marker) {
    case kDht:
      result = parseHuffmanTables(payload, length, state->tables);
      break;
    case kDqt:
      result = parseQuantTables(payload, length, state->tables);
      break;
    case kDri:
      result = parseRestartInterval(payload, length, state->tables);
      break;
    case kSos:
      result = decodeScan(*state, segments, image);
      break;
    case kEoi: {
      if (!state->haveFrame) {
        return VTJPEG_FAILED_CORRUPT;
      }
      // Copied only now because startFrame replaces the whole image, and these segments may come
      // before the frame header.
      image.jfif = state->jfif;
      image.adobeTransform = state->adobeTransform;
      if (state->progressive) {
        return state->progressive->complete()
                   ? state->progressive->finish(state->frame, state->tables, image)
                   : VTJPEG_FAILED_CORRUPT;
      }
      for (int i = 0; i < state->frame.componentCount; ++i) {
        if (!state->coded[i]) {
          return VTJPEG_FAILED_CORRUPT; // the stream ends before every component is decoded
        }
      }
      return VTJPEG_SUCCESS;
    }
    case kSoi:
      result = VTJPEG_FAILED_CORRUPT;
      break;
    case kDnl:
      result = VTJPEG_FAILED_UNSUPPORTED;
      break;
    case kApp0:
      // Five bytes take in the zero that ends the name; once set, the flag stays set.
      state->jfif = state->jfif || (length >= 5 && std::memcmp(payload, "JFIF", 5) == 0);
      break;
    case kApp14:
      // The transform is the twelfth byte, after 5 of name, 2 of version and 4 of flags, hence the
      // minimum length.
      if (length >= 12 && std::memcmp(payload, "Adobe", 5) == 0) {
        state->adobeTransform = payload[11];
      }
      break;
    default:
      break; // application data, comments, stray restart markers
    }
  }
  // Reached only with a failure code, since success leaves through the end marker.
  return result;
}

} // namespace vtjpeg
