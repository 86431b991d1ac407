/*
 * Looks up Pixel Data elements by tag: the root-level one is found on its own and listed first,
 * then a walk over the whole data set adds the others.
 */
#include "imaging/pixel_elements.h"

#include "imaging/image_info.h"

namespace vtdic::imaging {

_DICOMELEMENT *RootPixelData(VDicomDS &ds) {
  _DICOMELEMENT *first = ds.GetFirstElement(nullptr, 1, 1);
  return first ? ds.FindFirstElement(first, kTagPixelData, 1) : nullptr;
}

std::vector<_DICOMELEMENT *> PixelDataElements(VDicomDS &ds) {
  std::vector<_DICOMELEMENT *> elements;
  _DICOMELEMENT *root = RootPixelData(ds);
  if (root)
    elements.push_back(root);
  // The walk can meet the root element again; the pointer test keeps it from being listed twice.
  for (_DICOMELEMENT *walk = ds.FindFirstElement(nullptr, kTagPixelData, 0); walk;
       walk = ds.FindNextElement(walk, 0))
    if (walk != root)
      elements.push_back(walk);
  return elements;
}

} // namespace vtdic::imaging
