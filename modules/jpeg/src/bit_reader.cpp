#include "bit_reader.h"

namespace vtjpeg {

int BitReader::finishSegment(bool consumeMarker) {
  int unread = count_ - padding_;
  if (unread < 0 || unread >= 8) {
    return -1; // bits were missing, or whole bytes of data are left before the marker
  }
  size_t at = position_;
  if (at >= size_ || data_[at] != 0xFF) {
    return -1;
  }
  while (at + 1 < size_ && data_[at + 1] == 0xFF) {
    ++at; // fill bytes
  }
  if (at + 1 >= size_ || data_[at + 1] == 0x00) {
    return -1; // no marker follows: truncated, or stuffed data left over
  }
  int marker = data_[at + 1];
  if (consumeMarker) {
    position_ = at + 2;
    accumulator_ = 0;
    count_ = 0;
    padding_ = 0;
    atMarker_ = false;
  } else {
    position_ = at;
  }
  return marker;
}

} // namespace vtjpeg
