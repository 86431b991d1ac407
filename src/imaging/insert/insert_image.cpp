// Inserting and replacing frames from bitmaps: the frame is fitted, converted to stored
// samples and coded first; only then do the attributes, the transfer syntax and the pixel data
// change, and a failure on the way puts everything back.
#include <algorithm>
#include <cstring>

#include <vtr/convert.h>
#include <vtr/lists.h>

#include "dataset/tree/codes.h"
#include "imaging/bit_frames.h"
#include "imaging/frame_index.h"
#include "imaging/image_description.h"
#include "imaging/imaging_state.h"
#include "imaging/insert/attribute_snapshot.h"
#include "imaging/insert/fitted_bitmap.h"
#include "imaging/insert/frame_coding.h"
#include "imaging/insert/frame_slot.h"
#include "imaging/insert/gray_window.h"
#include "imaging/insert/stored_frame.h"
#include "imaging/overlays.h"
#include "imaging/pixel_elements.h"
#include "imaging/set_info_image.h"

using namespace vtdic::imaging;

namespace {

constexpr uint32_t kTagTransferSyntax = 0x00020010;
constexpr uint32_t kTagFrameIncrementPointer = 0x00280009;
constexpr uint32_t kTagPageNumberVector = 0x00182001;
constexpr uint32_t kMultiFrameSingleBitClass = 95; // Secondary Capture, multi-frame single bit

struct Request {
  int32_t compression;
  int32_t photometric;
  int32_t bits;
  int32_t quality;
  unsigned int flags;
  RowHook hook;
};

// Everything the data set receives, made before it changes.
struct PreparedFrame {
  _DICOMELEMENT *pixelData = nullptr; // null: made at the root level
  bool first = true;                  // the element holds no frames yet
  uint32_t frames = 0;
  uint32_t frame = 0;   // where the new frame goes, at most `frames`
  ItemPlace place;      // its place among the items of encapsulated data
  uint64_t indexStamp = 0; // the change count the frame index was read at
  _IMAGEINFO info;
  CodedFrame coded;
  uint64_t nativeSize = 0;
  std::vector<uint8_t> native; // kept for the gray window
  int32_t grayKind = 0;        // VTR_GRAY_... of the fitted bitmap
  OwnedBitmap fitted;          // the bitmap the frame was made from
};

bool Codable(int32_t compression) {
  return compression == 0 || compression == 1 || compression == 2 || compression == 3 ||
         compression == 6 || compression == 7;
}

uint16_t CheckBitmap(const struct_VANTRO_Bitmap *bitmap) {
  if (!bitmap)
    return VTDIC_ERR_NULL_RECORD;
  if (bitmap->size != VTR_BITMAP_RECORD_SIZE)
    return VTDIC_ERR_RECORD_SIZE_WRITE;
  if (!bitmap->pixels || bitmap->width < 1 || bitmap->height < 1)
    return VTDIC_ERR_BITMAP;
  return VTDIC_OK;
}

// An encapsulated element whose only item is shorter than an offset table entry holds no
// frame: that item is its offset table.
bool OnlyEmptyTable(VDicomDS &ds, _DICOMELEMENT *pixelData) {
  if (pixelData->length != VTDIC_UNDEFINED_LENGTH)
    return false;
  _DICOMELEMENT *table = ds.GetChildElement(pixelData, 1);
  return !table || (table->length < 4 && !ds.GetNextElement(table, 1, 1));
}

// The compression of a first frame: the one asked for, unless the data set's encoding cannot
// carry encapsulated data or the element is nested (icons are native).
int32_t FirstFrameCompression(VDicomDS &ds, _DICOMELEMENT *pixelData, int32_t asked) {
  if (pixelData && pixelData != RootPixelData(ds))
    return 0;
  uint16_t encoding = 0;
  if (!ds.GetTS(&encoding, nullptr)) {
    uint32_t classCode = 0;
    ds.GetInfoDS(&classCode, &encoding);
  }
  const bool explicitLittle = (encoding & VTDIC_DS_EXPLICIT_VR) && !(encoding & VTDIC_DS_BIG_ENDIAN);
  return explicitLittle ? asked : 0;
}

uint16_t Locate(VDicomDS &ds, PreparedFrame &prepared) {
  _DICOMELEMENT *pixelData = prepared.pixelData;
  if (!pixelData || OnlyEmptyTable(ds, pixelData) || pixelData->length == 0)
    return VTDIC_OK;
  if (uint16_t result = Describe(ds, pixelData, prepared.info, true))
    return result;
  // Colour frames coded with a colour transform decode to RGB, and are coded from RGB again.
  _IMAGEINFO &info = prepared.info;
  const int32_t code = info.photometricCode;
  if (info.compression != 0 && info.samplesPerPixel == 3 &&
      (code == VTDIC_PHOTOMETRIC_YBR_FULL_422 || code == VTDIC_PHOTOMETRIC_YBR_RCT ||
       code == VTDIC_PHOTOMETRIC_YBR_ICT))
    info.photometricCode = VTDIC_PHOTOMETRIC_RGB;
  prepared.frames = static_cast<uint32_t>(prepared.info.frameCount);
  prepared.first = prepared.frames == 0;
  prepared.frame = std::min(prepared.frame, prepared.frames);
  if (pixelData->length == VTDIC_UNDEFINED_LENGTH) {
    FrameIndexCache &cache = StateOf(ds).frames;
    const FrameIndex &index = cache.Encapsulated(ds, pixelData, prepared.info.compression);
    if (index.result)
      return index.result;
    prepared.indexStamp = cache.Stamp();
    ItemPlace &place = prepared.place;
    if (!index.starts.empty())
      place.lastStart = index.starts.back();
    if (prepared.frame < index.starts.size()) { // before another frame: the table is rewritten
      place.before = index.starts[prepared.frame];
      place.starts = index.starts;
    }
  }
  return VTDIC_OK;
}

uint16_t Prepare(VDicomDS &ds, const struct_VANTRO_Bitmap &bitmap, const Request &request,
                 bool replace, PreparedFrame &prepared) {
  if (!Codable(request.compression))
    return VTDIC_ERR_COMPRESSION;
  if (!replace)
    if (uint16_t result = Locate(ds, prepared))
      return result;
  OwnedBitmap &fitted = prepared.fitted;
  if (prepared.first) {
    const int32_t compression = FirstFrameCompression(ds, prepared.pixelData, request.compression);
    if (uint16_t result = FitFirstFrame(ds, bitmap, compression, request.photometric,
                                        request.bits, fitted, prepared.info))
      return result;
  } else if (uint16_t result = FitLaterFrame(bitmap, prepared.info, fitted)) {
    return result;
  }
  VtrClassifyGray(&fitted.Get(), &prepared.grayKind);
  if (uint16_t result =
          StoredFrameFromBitmap(prepared.info, fitted.Get(), request.hook, prepared.native))
    return result;
  prepared.nativeSize = prepared.native.size();
  const bool lossy = prepared.info.compression == 3 || prepared.info.compression == 7;
  const int32_t quality = lossy ? std::clamp(request.quality, 2, 255) : 0;
  return CodeInsertedFrame(ds, prepared.info, prepared.native, quality,
                           (request.flags & VTDIC_INSERT_JPEG_OPTION) != 0, prepared.coded);
}

bool SetText(VDicomDS &ds, _DICOMELEMENT *context, uint32_t tag, const std::string &text) {
  return ds.FindSetValue(context, tag, text.c_str(), static_cast<uint32_t>(text.size()),
                         VTDIC_VALUE_CHAR) != nullptr;
}

uint16_t WriteTransferSyntax(VDicomDS &ds, const PreparedFrame &prepared) {
  int32_t current = 0;
  const bool known = ds.GetTS(nullptr, &current) != 0;
  const int32_t compression = prepared.info.compression;
  if (!prepared.coded.transferSyntax.empty()) {
    _DICOMELEMENT *element = ds.FindFirstElement(nullptr, kTagTransferSyntax, 1);
    if (!element)
      element = ds.InsertElement(nullptr, 0, kTagTransferSyntax, vtdic::kVrUI, 0, 0);
    const std::string &uid = prepared.coded.transferSyntax;
    return element && ds.SetBinaryValue(element, uid.data(), static_cast<uint32_t>(uid.size()))
               ? VTDIC_OK
               : VTDIC_ERR_WRITE;
  }
  if (compression == 0 && (!known || current == 0))
    return VTDIC_OK; // the encoding the data set has stays
  return ds.SetTS(VTDIC_DS_LITTLE_ENDIAN | VTDIC_DS_EXPLICIT_VR, compression) ? VTDIC_OK
                                                                              : VTDIC_ERR_WRITE;
}

uint16_t WriteLossy(VDicomDS &ds, _DICOMELEMENT *context, const PreparedFrame &prepared) {
  const CodedFrame &coded = prepared.coded;
  if (!coded.attributes.lossy)
    return VTDIC_OK;
  if (!SetText(ds, context, kTagLossyCompression, "01") ||
      !SetText(ds, context, kTagLossyRatio,
               CompressionRatioText(prepared.nativeSize, coded.bytes.size())) ||
      !SetText(ds, context, kTagLossyMethod,
               coded.attributes.lossyMethod ? coded.attributes.lossyMethod : ""))
    return VTDIC_ERR_WRITE;
  return VTDIC_OK;
}

// Multi-frame single bit Secondary Capture images number their frames as pages.
uint16_t WritePageNumbers(VDicomDS &ds, _DICOMELEMENT *context, int32_t frames) {
  uint32_t classCode = 0;
  if (!ds.GetClass(&classCode) || classCode != kMultiFrameSingleBitClass)
    return VTDIC_OK;
  const int32_t pointer = static_cast<int32_t>(kTagPageNumberVector);
  std::vector<int32_t> pages(static_cast<size_t>(frames));
  for (int32_t i = 0; i < frames; ++i)
    pages[static_cast<size_t>(i)] = i + 1;
  if (!ds.FindSetValue(context, kTagFrameIncrementPointer, &pointer, 1, VTDIC_VALUE_LONG) ||
      !ds.FindSetValue(context, kTagPageNumberVector, pages.data(), static_cast<uint32_t>(frames),
                       VTDIC_VALUE_LONG))
    return VTDIC_ERR_MEMORY;
  return VTDIC_OK;
}

// The attributes, transfer syntax and frame, in that order; the caller undoes them on failure.
uint16_t Apply(VDicomDS &ds, PreparedFrame &prepared, const Request &request,
               struct_VANTRO_Bitmap *bitmap, FrameSlot &slot) {
  _IMAGEINFO &info = prepared.info;
  const bool gray = info.samplesPerPixel == 1 && info.photometricCode != VTDIC_PHOTOMETRIC_PALETTE_COLOR;
  const bool window = gray && (request.flags & VTDIC_INSERT_GRAY_WINDOW);
  if (prepared.first) {
    if (prepared.pixelData == nullptr || prepared.pixelData == RootPixelData(ds))
      if (uint16_t result = WriteTransferSyntax(ds, prepared))
        return result;
    // Gray images get their value range and window only when asked for.
    const uint32_t infoFlags = gray && !window ? kInfoLayoutOnly : 0;
    _IMAGEINFO written;
    if (uint16_t result = SetInfoImage(ds, prepared.pixelData, &written, &prepared.fitted.Get(),
                                       info.photometricCode, true, infoFlags))
      return result;
  }
  if (uint16_t result = slot.Insert(prepared.coded.bytes, prepared.frame))
    return result;
  _DICOMELEMENT *context = slot.Element();
  const int32_t frames = static_cast<int32_t>(prepared.frames + 1);
  if (!ds.FindSetValue(context, kTagNumberOfFrames, &frames, 1, VTDIC_VALUE_LONG))
    return VTDIC_ERR_WRITE;
  if (uint16_t result = WritePageNumbers(ds, context, frames))
    return result;
  // The value range written with the first frame need not hold for this one.
  if (!prepared.first)
    for (uint32_t tag : {kTagSmallestImagePixel, kTagLargestImagePixel})
      ds.DeleteElement(ds.FindFirstElement(context, tag, 1));
  // The coding may change the interpretation (RGB coded with a colour transform).
  const int32_t coded = prepared.coded.attributes.photometricCode;
  if (prepared.first && coded != info.photometricCode &&
      !SetText(ds, context, kTagPhotometric, PhotometricText(coded)))
    return VTDIC_ERR_WRITE;
  if (uint16_t result = WriteLossy(ds, context, prepared))
    return result;
  if (window)
    if (uint16_t result = WriteGrayWindow(ds, info, prepared.native, prepared.fitted.Get(),
                                          prepared.grayKind))
      return result;
  if (request.flags & VTDIC_INSERT_OVERLAYS)
    if (uint16_t result = SaveOverlaysFromBitmap(ds, bitmap))
      return result;
  return VTDIC_OK;
}

// Empties the element a replacement codes its frame into: the root-level one goes (the slot
// makes it again in the encoding of the new frame), a nested one loses its value.
_DICOMELEMENT *ClearFrames(VDicomDS &ds, _DICOMELEMENT *pixelData) {
  if (!pixelData)
    return nullptr;
  if (pixelData == RootPixelData(ds)) {
    ds.DeleteElement(pixelData);
    return nullptr;
  }
  while (_DICOMELEMENT *item = ds.GetChildElement(pixelData, 1))
    ds.DeleteElement(item);
  if (pixelData->length != VTDIC_UNDEFINED_LENGTH)
    ds.SetBinaryValue(pixelData, nullptr, 0);
  return pixelData;
}

// One bitmap as frame `frame`, or, with `replace`, as the only frame.
uint16_t InsertOne(VDicomDS &ds, _DICOMELEMENT *element, struct_VANTRO_Bitmap *bitmap,
                   uint32_t frame, const Request &request, bool replace) {
  if (uint16_t result = CheckBitmap(bitmap))
    return result;
  if (element && element->tag != kTagPixelData)
    return VTDIC_ERR_FRAME;
  PreparedFrame prepared;
  prepared.pixelData = element ? element : RootPixelData(ds);
  prepared.frame = replace ? 0 : frame;
  if (uint16_t result = Prepare(ds, *bitmap, request, replace, prepared))
    return result;
  _DICOMELEMENT *level = prepared.pixelData ? ds.GetParentElement(prepared.pixelData) : nullptr;
  AttributeSnapshot snapshot(ds, level);
  if (!snapshot.Kept())
    return VTDIC_ERR_READ;
  if (replace)
    prepared.pixelData = ClearFrames(ds, prepared.pixelData);
  const bool encapsulated = prepared.info.compression != 0;
  FrameSlot slot(ds, prepared.pixelData, encapsulated,
                 prepared.info.bitsAllocated > 8 ? kVrOW : kVrOB, prepared.frames,
                 std::move(prepared.place),
                 !encapsulated && FramesShareBytes(prepared.info) ? FrameBitsOf(prepared.info) : 0);
  const uint16_t result = Apply(ds, prepared, request, bitmap, slot);
  if (result) {
    slot.Undo();
    snapshot.Restore();
  } else if (encapsulated && slot.Item()) {
    StateOf(ds).frames.Inserted(ds, slot.Element(), prepared.frame, slot.Item(),
                                prepared.indexStamp);
  }
  return result;
}

// The offset table of encapsulated pixel data, kept while a list is inserted.
struct KeptTable {
  bool kept = false;
  std::vector<uint8_t> bytes;
};

KeptTable KeepTable(VDicomDS &ds, _DICOMELEMENT *pixelData) {
  KeptTable kept;
  _DICOMELEMENT *table =
      pixelData && pixelData->length == VTDIC_UNDEFINED_LENGTH ? ds.GetChildElement(pixelData, 1)
                                                               : nullptr;
  if (!table)
    return kept;
  kept.bytes.resize(table->length);
  kept.kept = table->length == 0 || ds.GetBinaryValue(table, kept.bytes.data(), table->length);
  return kept;
}

// The bitmaps of a kernel list one after the other from frame `frame`. A failure takes out the
// frames inserted before it and puts the attributes and the offset table back (after a
// replacement the old frames stay gone).
uint16_t InsertList(VDicomDS &ds, _DICOMELEMENT *element, void *list, uint32_t frame,
                    const Request &request, bool replace) {
  uint32_t count = 0;
  if (!list || VtrListCount(static_cast<VtrBitmapList *>(list), &count) != VTR_OK)
    return VTDIC_ERR_ARGUMENT;
  if (element == RootPixelData(ds))
    element = nullptr; // a replacement makes the root-level element again
  _DICOMELEMENT *pixelData = element ? element : RootPixelData(ds);
  const uint32_t before = replace ? 0 : ds.GetCountImage(pixelData);
  const uint32_t start = replace ? 0 : std::min(frame, before);
  AttributeSnapshot snapshot(ds, pixelData ? ds.GetParentElement(pixelData) : nullptr);
  const KeptTable table = KeepTable(ds, pixelData);
  for (uint32_t i = 0; i < count; ++i) {
    OwnedBitmap item;
    uint16_t result = VTDIC_ERR_FRAME;
    if (VtrListGetItem(static_cast<VtrBitmapList *>(list), i, &item.Get()) == VTR_OK)
      result = InsertOne(ds, element, &item.Get(), start + i, request, replace && i == 0);
    if (result == VTDIC_OK)
      continue;
    if (i > 0) {
      _DICOMELEMENT *now = element ? element : RootPixelData(ds);
      ds.DeleteImage(now, start, i);
      snapshot.Restore();
      now = element ? element : RootPixelData(ds);
      if (table.kept && now && ds.GetChildElement(now, 1))
        ds.SetBinaryValue(ds.GetChildElement(now, 1), table.bytes.data(),
                          static_cast<uint32_t>(table.bytes.size()));
    }
    return result;
  }
  return VTDIC_OK;
}

Request MakeRequest(int32_t compression, int32_t photometric, int32_t bits, int32_t quality,
                    unsigned int flags, VTDIC_INSERT_CALLBACK *callback, void *user) {
  return {compression, photometric, bits, quality, flags, {callback, user}};
}

} // namespace

uint16_t VDicomDS::InsertImage(_DICOMELEMENT *element, struct_VANTRO_Bitmap *bitmap,
                               uint32_t frame, int32_t compression, int32_t photometric,
                               int32_t bitsPerPixel, int32_t quality, unsigned int flags,
                               VTDIC_INSERT_CALLBACK *callback, void *user) {
  if (IsForeign(element))
    return VTDIC_ERR_ARGUMENT;
  return InsertOne(*this, element, bitmap, frame,
                   MakeRequest(compression, photometric, bitsPerPixel, quality, flags, callback,
                               user),
                   false);
}

uint16_t VDicomDS::InsertImageList(_DICOMELEMENT *element, void *list, uint32_t frame,
                                   int32_t compression, int32_t photometric, int32_t bitsPerPixel,
                                   int32_t quality, unsigned int flags) {
  if (IsForeign(element))
    return VTDIC_ERR_ARGUMENT;
  return InsertList(*this, element, list, frame,
                    MakeRequest(compression, photometric, bitsPerPixel, quality, flags, nullptr,
                                nullptr),
                    false);
}

uint16_t VDicomDS::SetImage(_DICOMELEMENT *element, struct_VANTRO_Bitmap *bitmap,
                            int32_t compression, int32_t photometric, int32_t bitsPerPixel,
                            int32_t quality, unsigned int flags, VTDIC_INSERT_CALLBACK *callback,
                            void *user) {
  if (IsForeign(element))
    return VTDIC_ERR_ARGUMENT;
  return InsertOne(*this, element, bitmap, 0,
                   MakeRequest(compression, photometric, bitsPerPixel, quality, flags, callback,
                               user),
                   true);
}

uint16_t VDicomDS::SetImageList(_DICOMELEMENT *element, void *list, int32_t compression,
                                int32_t photometric, int32_t bitsPerPixel, int32_t quality,
                                unsigned int flags) {
  if (IsForeign(element))
    return VTDIC_ERR_ARGUMENT;
  return InsertList(*this, element, list, 0,
                    MakeRequest(compression, photometric, bitsPerPixel, quality, flags, nullptr,
                                nullptr),
                    true);
}
