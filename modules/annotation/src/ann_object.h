// The module's annotation objects: a type, its points or its rectangle, a fill mode and a text;
// a container holds objects of the other types and owns them.
#ifndef VTANN_ANN_OBJECT_H
#define VTANN_ANN_OBJECT_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <vtdic/annotation.h>

struct VtAnnObject {
  uint32_t type = VTANN_TYPE_CONTAINER;
  std::vector<_ANNPOINT> points; // a callout keeps only its tip here
  _ANNRECT rect = {};            // rectangle types and the callout's box
  uint32_t fillMode = VTANN_FILL_NONE;
  std::string text;
  std::vector<std::unique_ptr<VtAnnObject>> children; // containers only
  bool owned = false;                                 // held by a container
};

namespace vtann {

bool IsKnownType(uint32_t type);
// Types whose geometry is the rectangle (the callout's box included).
bool HasRectangle(uint32_t type);
bool HasText(uint32_t type);
// Whether count points are what the type takes from SetPoints: one for a point, two for a line
// or an arrow, at least one for the other point types; none for the rectangle types, except
// the callout's three (box corners and tip) or five (four corners and tip).
bool AcceptsPointCount(uint32_t type, uint32_t count);
bool IsFillMode(uint32_t mode);

// Stores points as the type keeps them (a callout's box and tip). False when the count is not
// one the type takes.
bool StorePoints(VtAnnObject &object, const _ANNPOINT *points, uint32_t count);
// The points as GetPoints gives them: a callout's four corners clockwise from the top left and
// its tip, the stored points otherwise.
std::vector<_ANNPOINT> VisiblePoints(const VtAnnObject &object);
// The rectangle of a rectangle type, the bounds of the points otherwise (zero without points).
_ANNRECT BoundingRect(const VtAnnObject &object);

} // namespace vtann

#endif
