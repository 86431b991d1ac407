/*
 * Turns the pixel data of one data set into that of another transfer syntax, in two stages.
 * PlanPixelChange picks the step and refuses what cannot be done before anything is built;
 * TranscodePixelData then carries out a decode or an encode, taking native frames from the source
 * and passing them in order to a FrameSink, which writes them to the work data set. Encoding
 * overlaps the coding of one batch with the reading of the next. The description comes last,
 * because the compression ratio needs the total of coded bytes.
 */
#include "imaging/transcode/pixel_transcode.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "imaging/decode/native_frame.h"
#include "imaging/imaging_state.h"
#include "imaging/lut_elements.h"
#include "imaging/transcode/jpeg_prediction.h"
#include "platform/parallel.h"

namespace vtdic::imaging {
namespace {

constexpr uint32_t kTagExtendedOffsetTable = 0x7FE00001;
constexpr uint32_t kTagExtendedOffsetLengths = 0x7FE00002;
// Tag and length, four bytes each, that stand before an item's value; frame offsets have to count
// them.
constexpr uint32_t kItemHeaderSize = 8;
constexpr uint32_t kLossyTextSize = 256; // the multi-valued ratio and method, read back whole
constexpr std::string_view kUidJpegLosslessAny = "1.2.840.10008.1.2.4.57";
constexpr std::string_view kUidJpegLosslessFirst = "1.2.840.10008.1.2.4.70";

bool IsYbr(int32_t code) {
  return code == VTDIC_PHOTOMETRIC_YBR_FULL || code == VTDIC_PHOTOMETRIC_YBR_FULL_422;
}

// Keeps code and text in step. Clearing the field and copying at most one byte less than its size
// leaves the text terminated whatever its length.
void SetPhotometric(_IMAGEINFO &info, int32_t code) {
  info.photometricCode = code;
  std::memset(info.photometricText, 0, sizeof info.photometricText);
  std::strncpy(info.photometricText, PhotometricText(code), sizeof info.photometricText - 1);
}

// The first call, with a null buffer, asks only for the size; the second fills a buffer of that
// size. The caller's vector is reused from frame to frame.
uint16_t ReadStream(VDicomDS &ds, _DICOMELEMENT *pixelData, uint32_t frame,
                    std::vector<uint8_t> &stream) {
  uint32_t size = 0;
  if (uint16_t result =
          ds.GetFrameBinaryData(pixelData, static_cast<int32_t>(frame), nullptr, &size))
    return result;
  stream.resize(size);
  return ds.GetFrameBinaryData(pixelData, static_cast<int32_t>(frame), stream.data(), &size);
}

// Whether the frames of the current syntax are frames of the target's as they stand.
bool StreamsFitTarget(VDicomDS &ds, _DICOMELEMENT *pixelData, const _IMAGEINFO &info,
                      std::string_view currentUid, const TargetSyntax &target) {
  // Compression code 2 stands for both JPEG lossless syntaxes, so only the UIDs can tell them
  // apart.
  if (info.compression == 2 && target.compression == 2) {
    if (currentUid == kUidJpegLosslessFirst) // first-order prediction is one of process 14's
      return true;
    if (currentUid != kUidJpegLosslessAny || target.uid != kUidJpegLosslessFirst)
      return false;
    // Left is the change from any prediction to first-order prediction, which depends on how each
    // stream was coded. One frame with another predictor, or one that cannot be read, makes the
    // answer false, and the plan goes on to encoding instead of failing here.
    std::vector<uint8_t> stream;
    for (uint32_t frame = 0; frame < static_cast<uint32_t>(info.frameCount); ++frame)
      if (ReadStream(ds, pixelData, frame, stream) != VTDIC_OK || !IsFirstOrderLossless(stream))
        return false;
    return true;
  }
  // A lossless JPEG 2000 stream is one the lossy syntax names too; the other way round it
  // could be anything.
  return info.compression == 6 && target.compression == 7;
}

// Multiplied in 64 bits: 10000 frames of 524288 bytes are 5242880000 bytes, which 32 bits would
// wrap to 947912704 and let through.
bool NativeFits(const _IMAGEINFO &info) {
  return uint64_t(static_cast<uint32_t>(info.frameCount)) * info.frameSize <= VTDIC_MAX_FILE_SIZE;
}

bool WriteValues(VDicomDS &ds, uint32_t tag, const std::string &text) {
  _DICOMELEMENT *element = RootElement(ds, tag);
  if (!element)
    element = ds.InsertElement(nullptr, 0, tag, 0, 0, 0);
  // A backslash separates values, so a text with one backslash counts 2 and a text without any
  // counts 1.
  uint32_t count = 1;
  for (char c : text)
    count += c == '\\';
  return element && ds.SetConvertValue(element, text.c_str(), count);
}

// Lossy Image Compression "01" with the ratio and method of this coding, after those of
// earlier lossy codings of the same samples.
bool WriteLossyAttributes(VDicomDS &ds, const CodedFrameAttributes &coded, uint64_t nativeBytes,
                          uint64_t codedBytes) {
  char before[kLossyTextSize];
  ReadElementText(ds, RootElement(ds, kTagLossyCompression), before, sizeof before);
  // Earlier ratios and methods are kept only when the image was already marked lossy; without the
  // mark, whatever stands there is replaced.
  const bool wasLossy = std::string_view(before) == "01";
  auto appended = [&](uint32_t tag, const std::string &value) {
    char text[kLossyTextSize];
    ReadElementText(ds, RootElement(ds, tag), text, sizeof text);
    return wasLossy && text[0] ? std::string(text) + "\\" + value : value;
  };
  // Both texts are put together before the writes below overwrite the elements they are read from.
  // The newest entry comes last: an old A and a new B give A\B.
  const std::string ratio = appended(kTagLossyRatio, CompressionRatioText(nativeBytes, codedBytes));
  const std::string method = appended(kTagLossyMethod, coded.lossyMethod);
  return WriteValues(ds, kTagLossyCompression, "01") && WriteValues(ds, kTagLossyRatio, ratio) &&
         WriteValues(ds, kTagLossyMethod, method);
}

// The description of the new frames in work.
bool WriteDescription(VDicomDS &work, const _IMAGEINFO &native, const PixelChange &change,
                      const CodedFrameAttributes &coded, uint64_t nativeBytes,
                      uint64_t codedBytes) {
  const bool encoded = change.step == PixelStep::kEncode;
  // The encoder may change the colour space or the sample order, so coded frames are described by
  // what it reported, decoded ones by the native description.
  const int32_t photometric = encoded ? coded.photometricCode : native.photometricCode;
  if (!WriteValues(work, kTagPhotometric, PhotometricText(photometric)))
    return false;
  // Planar Configuration has a meaning only with several samples a pixel, so it is not written for
  // others.
  if (native.samplesPerPixel > 1) {
    const int32_t planar = encoded ? coded.planarConfiguration : native.planarConfiguration;
    if (!WriteValues(work, kTagPlanarConfiguration, std::to_string(planar)))
      return false;
  }
  // These tables give positions and lengths of the old frames; left in place they would send a
  // reader to the wrong bytes.
  for (uint32_t tag : {kTagExtendedOffsetTable, kTagExtendedOffsetLengths})
    if (_DICOMELEMENT *element = RootElement(work, tag))
      work.DeleteElement(element);
  // A decode leaves the marks of an earlier lossy coding alone, since the loss stays in the
  // samples.
  return !encoded || !coded.lossy || WriteLossyAttributes(work, coded, nativeBytes, codedBytes);
}

// Frame k's item begins offsets[k] bytes after the first frame's item; kept when they fit.
bool WriteOffsetTable(VDicomDS &work, _DICOMELEMENT *table, const std::vector<uint64_t> &offsets,
                      uint64_t end) {
  // The end lies past every offset, so testing it covers them all; the second test is for the
  // table's own length of four bytes a frame.
  if (end > VTDIC_MAX_FILE_SIZE || offsets.size() > VTDIC_MAX_FILE_SIZE / 4)
    return true; // an empty table: readers find the frames by their items
  std::vector<uint8_t> bytes;
  bytes.reserve(offsets.size() * 4);
  // Four bytes an offset, lowest first: 108 is written as 6C 00 00 00.
  for (uint64_t offset : offsets)
    for (int shift = 0; shift < 32; shift += 8)
      bytes.push_back(static_cast<uint8_t>(offset >> shift));
  return work.SetBinaryValue(table, bytes.data(), static_cast<uint32_t>(bytes.size())) != 0;
}

// Where the new frames go in the work data set: the items of coded frames after their offset
// table, or the one value of native frames.
class FrameSink {
public:
  // The offset table must be the first item, so it is made here, ahead of any frame, and stays
  // empty until Finish knows the offsets.
  FrameSink(VDicomDS &work, bool encapsulated, int32_t bitsAllocated)
      : m_work(work), m_encapsulated(encapsulated) {
    // Encapsulated data is OB at any depth; native data is OW once a sample takes more than 8
    // bits.
    const uint16_t vr = encapsulated || bitsAllocated <= 8 ? kVrOB : kVrOW;
    m_element = work.InsertElement(nullptr, 0, kTagPixelData, vr, encapsulated ? 1 : 0, 0);
    if (m_element && encapsulated)
      m_table = work.InsertElement(m_element, 1, kTagItem, 0, 0, VTDIC_APPEND);
  }
  // To be asked before the first Add, which uses the elements without checking them; a constructor
  // has no result to return.
  bool Ready() const { return m_element && (!m_encapsulated || m_table); }

  // Native frames are joined to one value at its current end, while a coded frame becomes one item
  // of its own, a single fragment. Frames must therefore come in order.
  uint16_t Add(const std::vector<uint8_t> &bytes) {
    const auto length = static_cast<uint32_t>(bytes.size());
    if (!m_encapsulated) {
      if (!m_work.InsertBinaryValue(m_element, bytes.data(), static_cast<uint32_t>(m_position),
                                    length))
        return VTDIC_ERR_WRITE;
      m_position += length;
      return VTDIC_OK;
    }
    _DICOMELEMENT *fragment = m_work.InsertElement(m_element, 1, kTagItem, 0, 0, VTDIC_APPEND);
    if (!fragment)
      return VTDIC_ERR_MEMORY;
    if (!m_work.SetBinaryValue(fragment, bytes.data(), length))
      return VTDIC_ERR_WRITE;
    // Noted before the position moves on, so it is the start of this item's header. Frames of 100
    // and 60 bytes get offsets 0 and 108, and the end is 176.
    m_offsets.push_back(m_position);
    m_position += kItemHeaderSize + length;
    m_codedBytes += length;
    return VTDIC_OK;
  }
  // Each call replaces the last, so the description written in the end is that of the last frame
  // added.
  void Took(const CodedFrameAttributes &coded) { m_coded = coded; }

  // The offset table of coded frames; the pad byte of an odd native value.
  uint16_t Finish() {
    const uint8_t pad = 0;
    if (m_encapsulated)
      return WriteOffsetTable(m_work, m_table, m_offsets, m_position) ? VTDIC_OK : VTDIC_ERR_WRITE;
    // DICOM values have an even length: three frames of 5 bytes end at 15, and the pad byte makes
    // 16.
    if (m_position % 2 != 0 &&
        !m_work.InsertBinaryValue(m_element, &pad, static_cast<uint32_t>(m_position), 1))
      return VTDIC_ERR_WRITE;
    return VTDIC_OK;
  }
  const CodedFrameAttributes &Coded() const { return m_coded; }
  uint64_t CodedBytes() const { return m_codedBytes; }

private:
  VDicomDS &m_work;
  bool m_encapsulated;
  _DICOMELEMENT *m_element = nullptr;
  // Stays null for native frames, which Ready allows for.
  _DICOMELEMENT *m_table = nullptr;
  std::vector<uint64_t> m_offsets;
  // Length of the native value so far or, for coded frames, of their items with headers, the
  // offset table not counted.
  uint64_t m_position = 0;
  // Coded bytes without item headers, for the compression ratio; stays 0 for native frames.
  uint64_t m_codedBytes = 0;
  CodedFrameAttributes m_coded;
};

// Frames first .. first + count - 1 as native frames, into natives[0 .. count - 1].
uint16_t ReadFrames(VDicomDS &source, _DICOMELEMENT *pixelData, const _IMAGEINFO &info,
                    uint32_t first, uint32_t count, std::vector<std::vector<uint8_t>> &natives) {
  // Needs at least count entries in natives. Running out of memory becomes a result code like any
  // decoding failure; the frames read before it stay in their places.
  try {
    for (uint32_t i = 0; i < count; ++i)
      if (uint16_t result = DecodeFrameToNative(source, pixelData, info, first + i, natives[i]))
        return result;
  } catch (const std::bad_alloc &) {
    return VTDIC_ERR_MEMORY;
  }
  return VTDIC_OK;
}

// Codes every frame a batch at a time, one thread a frame, while the caller's thread (the only
// one that reads the source) reads the next batch: memory holds two batches, whatever the
// number of frames. report is called after each frame written.
template <class Report>
uint16_t EncodeFrames(VDicomDS &source, _DICOMELEMENT *pixelData, const _IMAGEINFO &info,
                      FrameCodingRequest request, FrameSink &sink, Report report) {
  // The encoder is given decoded frames, so it needs their description and not that of the
  // compressed source.
  const _IMAGEINFO native = NativeDescription(info);
  CodecModules &codecs = StateOf(source).codecs;
  const auto frames = static_cast<uint32_t>(info.frameCount);
  const uint32_t batch = platform::WorkerCount();
  if (batch > 1)
    request.j2kThreads = 1; // the frames are the parallel work
  // Two sets of buffers: while the frames of one are coded, the other is filled, and set ^ 1 is
  // always the other one.
  std::vector<std::vector<uint8_t>> natives[2] = {std::vector<std::vector<uint8_t>>(batch),
                                                  std::vector<std::vector<uint8_t>>(batch)};
  std::vector<std::vector<uint8_t>> items(batch);
  std::vector<uint16_t> results(batch);
  std::vector<CodedFrameAttributes> attributes(batch);
  // The first frame alone: it loads the codec module, which the threads then share.
  uint32_t count = std::min(frames, 1u);
  uint16_t read = ReadFrames(source, pixelData, info, 0, count, natives[0]);
  // With 10 frames and a batch of 4, the rounds start at frames 0, 1, 5 and 9 and code 1, 4, 4 and
  // 1 frames; the last one reads nothing ahead. With no frames the loop is not entered.
  for (uint32_t first = 0, set = 0; read == VTDIC_OK && first < frames; set ^= 1) {
    const uint32_t next = first + count;
    const uint32_t nextCount = std::min(batch, frames - next);
    // Job 0 reads ahead and job k codes frame k - 1 of the current set. Every coding job writes
    // only to its own slots and the reader only to the other set, so no lock is needed.
    platform::RunParallel(count + 1, [&](uint32_t job) {
      if (job == 0) // on the caller's thread
        read = ReadFrames(source, pixelData, info, next, nextCount, natives[set ^ 1]);
      else
        results[job - 1] = EncodeFrame(codecs, natives[set][job - 1], native, request,
                                       items[job - 1], attributes[job - 1]);
    });
    // Written one after another in frame order, as the sink needs. A failed read ahead does not
    // hold back this batch: it is written first, then the loop condition ends the work.
    for (uint32_t i = 0; i < count; ++i) {
      if (results[i] != VTDIC_OK)
        return results[i];
      if (uint16_t result = sink.Add(items[i]))
        return result;
      sink.Took(attributes[i]);
      report(first + i + 1);
    }
    first = next;
    count = nextCount;
  }
  // Either success or the failure of the read that ended the loop.
  return read;
}

} // namespace

_IMAGEINFO NativeDescription(const _IMAGEINFO &info) {
  _IMAGEINFO native = info;
  native.compression = 0;
  if (info.compression != 0 && info.samplesPerPixel == 3) {
    const int32_t code = info.photometricCode;
    // The order matters for YBR_FULL_422: under compression 3 it becomes RGB here, and only under
    // the other codes does it reach the branch below.
    if ((info.compression == 3 && IsYbr(code)) ||
        ((info.compression == 6 || info.compression == 7) &&
         (code == VTDIC_PHOTOMETRIC_YBR_RCT || code == VTDIC_PHOTOMETRIC_YBR_ICT)))
      SetPhotometric(native, VTDIC_PHOTOMETRIC_RGB);
    else if (code == VTDIC_PHOTOMETRIC_YBR_FULL_422)
      SetPhotometric(native, VTDIC_PHOTOMETRIC_YBR_FULL);
  }
  // Taken last, from the changed fields: with 8-bit samples, 4:2:2 averages two bytes a pixel and
  // full YBR takes three, so the old size need not fit.
  native.frameSize = FrameSizeOf(native);
  return native;
}

uint16_t PlanPixelChange(VDicomDS &ds, _DICOMELEMENT *pixelData, const _IMAGEINFO &info,
                         std::string_view currentUid, const TargetSyntax &target,
                         const FrameCodingRequest &request, PixelChange &change) {
  change = PixelChange{};
  if (!target.coding) {
    change.step = info.compression == 0 ? PixelStep::kKeep : PixelStep::kDecode;
    return change.step == PixelStep::kDecode && !NativeFits(info) ? VTDIC_ERR_ARGUMENT : VTDIC_OK;
  }
  change.request = request;
  change.request.coding = *target.coding;
  const bool lossy =
      target.value == kTsJpegBaseline || target.value == kTsJpegExtended || target.value == kTsJ2k;
  // Palette samples are indices, and a slightly wrong index can name a quite different colour. The
  // test stands before the relabelling, so it holds there too.
  if (lossy && info.photometricCode == VTDIC_PHOTOMETRIC_PALETTE_COLOR)
    return VTDIC_ERR_ANN_TYPE;
  if (target.value == kTsJpegExtended && info.bitsStored != 12)
    return VTDIC_ERR_ARGUMENT;
  // Asked before encoding, because a relabel keeps the streams byte for byte where an encode would
  // decode and code them again.
  if (info.compression != 0 && StreamsFitTarget(ds, pixelData, info, currentUid, target)) {
    change.step = PixelStep::kRelabel;
    return VTDIC_OK;
  }
  change.step = PixelStep::kEncode;
  return CheckFrameCoding(NativeDescription(info), change.request);
}

uint16_t TranscodePixelData(VDicomDS &source, _DICOMELEMENT *pixelData, const _IMAGEINFO &info,
                            const PixelChange &change, VDicomDS &work,
                            VTDIC_FRAME_PROGRESS *progress, void *user) {
  const bool encode = change.step == PixelStep::kEncode;
  const _IMAGEINFO native = NativeDescription(info);
  // The sink inserts the new element at once, so a failure after this leaves work half built;
  // ChangeTransferSyntax then drops it.
  FrameSink sink(work, encode, native.bitsAllocated);
  if (!sink.Ready())
    return VTDIC_ERR_MEMORY;
  const auto frames = static_cast<uint32_t>(info.frameCount);
  auto report = [&](uint32_t done) {
    if (progress)
      progress(done, frames, user);
  };
  std::vector<std::vector<uint8_t>> natives[2];
  if (!encode) { // decoded frames go into the new value as they come
    // One buffer serves all frames, so a decode holds a single native frame at a time.
    natives[0].resize(1);
    for (uint32_t f = 0; f < frames; ++f) {
      if (uint16_t result = ReadFrames(source, pixelData, info, f, 1, natives[0]))
        return result;
      if (uint16_t result = sink.Add(natives[0][0]))
        return result;
      report(f + 1);
    }
  } else if (uint16_t result =
                 EncodeFrames(source, pixelData, info, change.request, sink, report)) {
    return result;
  }
  if (uint16_t result = sink.Finish())
    return result;
  // Counted from the samples without a pad byte: 10 frames of 524288 bytes are 5242880, and coded
  // into 524288 bytes they give a ratio of 10.
  const uint64_t nativeBytes = uint64_t{frames} * native.frameSize;
  return WriteDescription(work, native, change, sink.Coded(), nativeBytes, sink.CodedBytes())
             ? VTDIC_OK
             : VTDIC_ERR_WRITE;
}

} // namespace vtdic::imaging
