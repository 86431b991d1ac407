// Whether the frames of the image can be taken out of the data set.
#include "imaging/image_description.h"
#include "imaging/pixel_elements.h"

using namespace vtdic::imaging;

unsigned int VDicomDS::IsBadPixelData(uint32_t *badFrames, uint32_t *goodFrames) {
  uint32_t bad = 0;
  uint32_t good = 0;
  _DICOMELEMENT *pixelData = RootPixelData(*this);
  _IMAGEINFO info;
  if (pixelData && Describe(*this, pixelData, info, false) == VTDIC_OK) {
    for (uint32_t frame = 0; frame < static_cast<uint32_t>(info.frameCount); ++frame) {
      const bool held = LocateFrame(*this, pixelData, info, frame) == VTDIC_OK &&
                        info.frameElement->length != 0;
      ++(held ? good : bad);
    }
  }
  // Pixel data that cannot be described, or that holds no frame, has one bad frame.
  if (pixelData && good + bad == 0)
    bad = 1;
  if (badFrames)
    *badFrames = bad;
  if (goodFrames)
    *goodFrames = good;
  return !pixelData || bad ? 1 : 0;
}
