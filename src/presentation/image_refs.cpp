// The images a presentation state applies to: the Referenced Series Sequence, one series item
// with one image item per added image.
#include <vtdic/dataset.h>

#include <string>

#include "presentation/element_access.h"
#include "presentation/tags.h"

using namespace vtdic::presentation;

namespace {

// What an image reference copies from the image; empty strings for absent values.
struct ImageUids {
  // These are copies, not pointers into the image's parsed values, so they stay valid after the
  // image's data set is gone.
  std::string sopClass;
  std::string sopInstance;
  // Goes into the series item, while the other two go into the image item below it.
  std::string series;
};

std::string RootText(VDicomDS &ds, uint32_t tag) {
  // An absent element and an empty one both end up as an empty string, which the callers treat as
  // not given.
  const char *text = FirstString(ds, RootElement(ds, tag));
  return text ? text : "";
}

// An image belongs to the presentation state unless both name a study and the studies differ.
// Both elements live at the root level of their data sets.
bool ValidImage(VDicomDS &state, VDicomDS &image) {
  // For example, a state without a Study Instance UID accepts images of any study, while "1.2"
  // against "1.3" is refused.
  std::string own = RootText(state, kStudyInstanceUid);
  std::string other = RootText(image, kStudyInstanceUid);
  return own.empty() || other.empty() || own == other;
}

ImageUids GetNewImageInfo(VDicomDS &image) {
  // The initializers fill the struct by position, so their order must follow the order of its
  // members.
  return {RootText(image, kSopClassUid), RootText(image, kSopInstanceUid),
          RootText(image, kSeriesInstanceUid)};
}

// Builds the reference from the outside in: the root sequence, a new series item, its UID and
// image sequence, then the image item. One guard covers all of it, so a failure at any depth
// removes everything added.
uint16_t AddImageRef(VDicomDS &ds, const ImageUids &uids, const int32_t *frames,
                     unsigned int frameCount) {
  InsertionGuard guard(ds);
  // The null parent means the root level. A sequence that already exists is reused and gains
  // another series item at its end.
  _DICOMELEMENT *sequence = guard.FindOrInsert(nullptr, kReferencedSeriesSequence);
  _DICOMELEMENT *series = sequence ? guard.InsertItem(sequence, VTDIC_APPEND) : nullptr;
  _DICOMELEMENT *seriesUid = series ? guard.Insert(series, kSeriesInstanceUid) : nullptr;
  _DICOMELEMENT *images = series ? guard.Insert(series, kReferencedImageSequence) : nullptr;
  if (!seriesUid || !images)
    return VTDIC_ERR_MEMORY;
  // Without a series UID the element stays in place with no value, and the reference is still
  // added.
  if (!uids.series.empty() && !Write(ds, seriesUid, uids.series.c_str()))
    return VTDIC_ERR_PRESENTATION;
  // Any nonzero result is a failure and is handed on unchanged; returning before Commit lets the
  // guard take back the series item as well.
  if (uint16_t result = AppendImageItem(ds, guard, images, uids.sopClass, uids.sopInstance,
                                        frames, frameCount))
    return result;
  guard.Commit();
  return VTDIC_OK;
}

} // namespace

uint16_t VDicomDS::AddPresStateImageRefByFileName(const char *fileName, const int32_t *frames,
                                                  unsigned int frameCount) {
  if (!fileName)
    return VTDIC_ERR_ARGUMENT;
  // One load serves both the check and the UIDs; values stay in the file, which only lives
  // for this call.
  VDicomDS image;
  // The study check only runs once the file has loaded, and both failures give the same result.
  if (image.LoadDS(fileName, 0) != VTDIC_OK || !ValidImage(*this, image))
    return VTDIC_ERR_PRESENTATION;
  // The UIDs are copied out before the state is changed, so nothing in it refers to the local
  // image once that is destroyed.
  return AddImageRef(*this, GetNewImageInfo(image), frames, frameCount);
}

uint16_t VDicomDS::AddPresStateImageRefByDS(VDicomDS *image, const int32_t *frames,
                                            unsigned int frameCount) {
  if (!image)
    return VTDIC_ERR_ARGUMENT;
  if (!ValidImage(*this, *image))
    return VTDIC_ERR_PRESENTATION;
  return AddImageRef(*this, GetNewImageInfo(*image), frames, frameCount);
}

// Removes the first reference with this UID, if there is one; an unknown UID leaves the data set
// unchanged and is reported as VTDIC_OK.
uint16_t VDicomDS::RemovePresStateImageRefBySOPInstance(const char *uid) {
  if (!uid)
    return VTDIC_ERR_ARGUMENT;
  _DICOMELEMENT *image = GetPresStateImageRefBySOPInstance(uid);
  if (!image)
    return VTDIC_OK;
  // The path upwards is image item, image sequence, series item. Both parents must be fetched
  // before the deletion, since the image pointer is of no use afterwards.
  _DICOMELEMENT *images = GetParentElement(image);
  _DICOMELEMENT *series = GetParentElement(images);
  DeleteElement(image);
  // A series item without images would refer to nothing, so it goes together with its last image.
  // With two images, removing one keeps the series.
  if (!FirstItem(*this, images))
    DeleteElement(series);
  return VTDIC_OK;
}

uint16_t VDicomDS::RemoveAllPresStateImageRefs() {
  // Only the series items are deleted, each with the image references inside it; the root-level
  // sequence element remains, empty.
  if (_DICOMELEMENT *sequence = RootElement(*this, kReferencedSeriesSequence))
    DeleteItems(*this, sequence);
  return VTDIC_OK;
}

_DICOMELEMENT *VDicomDS::FindFirstPresStateRefSeriesItem() {
  // A missing sequence passes through as null, so callers can start their loop without a separate
  // check.
  return FirstItem(*this, RootElement(*this, kReferencedSeriesSequence));
}

_DICOMELEMENT *VDicomDS::FindNextPresStateRefSeriesItem(_DICOMELEMENT *seriesItem) {
  return seriesItem && !IsForeign(seriesItem) ? NextItem(*this, seriesItem) : nullptr;
}

uint16_t VDicomDS::GetPresStateImageRefCount(_DICOMELEMENT *seriesItem, unsigned int *count) {
  // Refuses bad arguments before count is written. A series item without an image sequence is
  // valid and counts 0.
  if (!count || !seriesItem || IsForeign(seriesItem))
    return VTDIC_ERR_ARGUMENT;
  *count = ItemCount(*this, ChildWithTag(*this, seriesItem, kReferencedImageSequence));
  return VTDIC_OK;
}

_DICOMELEMENT *VDicomDS::GetPresStateImageRefBySOPInstance(const char *uid) {
  if (!uid)
    return nullptr;
  // Series are visited in order and the first matching image wins, so a UID referenced twice
  // yields the earlier item.
  for (_DICOMELEMENT *series = FindFirstPresStateRefSeriesItem(); series;
       series = NextItem(*this, series)) {
    _DICOMELEMENT *images = ChildWithTag(*this, series, kReferencedImageSequence);
    // A series without an image sequence gives a null first item and is skipped.
    for (_DICOMELEMENT *image = FirstItem(*this, images); image; image = NextItem(*this, image))
      if (Equals(ChildString(*this, image, kReferencedSopInstanceUid), uid))
        return image;
  }
  return nullptr;
}

char *VDicomDS::GetPresStateImageRefSOPInstance(_DICOMELEMENT *seriesItem, unsigned int index) {
  if (!seriesItem || IsForeign(seriesItem))
    return nullptr;
  _DICOMELEMENT *image = ChildItem(*this, seriesItem, kReferencedImageSequence, index);
  // An index past the last image gives a null item, which ChildString turns into a null result.
  return ChildString(*this, image, kReferencedSopInstanceUid);
}

char *VDicomDS::GetLayerImageRefSOPInstance(_DICOMELEMENT *item, unsigned int index) {
  // The lookup only needs an item with a Referenced Image Sequence as its child, so the same code
  // serves an item that is not a series item.
  return GetPresStateImageRefSOPInstance(item, index);
}
