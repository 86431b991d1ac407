// Rules of the object types: which geometry each keeps and what it accepts.
#include "ann_object.h"

#include <algorithm>

namespace vtann {

// Holds the per-type rules that the entry points and the page reader share: which types exist,
// which keep a rectangle or a text, and how many points each takes. Point input goes through
// StorePoints, which keeps it as given or, for a callout, reduces it to a box in rect and a tip in
// points. VisiblePoints rebuilds the full list from that stored form, so the two must change
// together.
bool IsKnownType(uint32_t type) {
  switch (type) {
  case VTANN_TYPE_CONTAINER:
  case VTANN_TYPE_ARROW:
  case VTANN_TYPE_ELLIPSE:
  case VTANN_TYPE_FREEHAND:
  case VTANN_TYPE_LINE:
  case VTANN_TYPE_POLYGON:
  case VTANN_TYPE_POLYLINE:
  case VTANN_TYPE_RECTANGLE:
  case VTANN_TYPE_TEXT:
  case VTANN_TYPE_POINT:
  case VTANN_TYPE_PATH:
  case VTANN_TYPE_CURVE:
  case VTANN_TYPE_CLOSED_CURVE:
  case VTANN_TYPE_CALLOUT:
    return true;
  default:
    return false;
  }
}

bool HasRectangle(uint32_t type) {
  return type == VTANN_TYPE_ELLIPSE || type == VTANN_TYPE_RECTANGLE || type == VTANN_TYPE_TEXT ||
         type == VTANN_TYPE_CALLOUT;
}

bool HasText(uint32_t type) { return type == VTANN_TYPE_TEXT || type == VTANN_TYPE_CALLOUT; }

bool AcceptsPointCount(uint32_t type, uint32_t count) {
  switch (type) {
  case VTANN_TYPE_POINT:
    return count == 1;
  case VTANN_TYPE_ARROW:
  case VTANN_TYPE_LINE:
    return count == 2;
  case VTANN_TYPE_CALLOUT:
    return count == 3 || count == 5;
  case VTANN_TYPE_CONTAINER:
  case VTANN_TYPE_ELLIPSE:
  case VTANN_TYPE_RECTANGLE:
  case VTANN_TYPE_TEXT:
    return false;
  // The free-form types land here, but so would a value that is no type at all, so callers
  // establish IsKnownType first.
  default:
    return count >= 1;
  }
}

bool IsFillMode(uint32_t mode) { return mode == VTANN_FILL_NONE || mode == VTANN_FILL_SOLID; }

namespace {

// The first point seeds all four edges, so bounds that lie wholly below or above zero are not
// stretched to include the origin.
_ANNRECT BoundsOf(const _ANNPOINT *points, uint32_t count) {
  if (count == 0)
    return {};
  _ANNRECT bounds = {points[0].x, points[0].y, points[0].x, points[0].y};
  for (uint32_t i = 1; i < count; ++i) {
    bounds.left = std::min(bounds.left, points[i].x);
    bounds.top = std::min(bounds.top, points[i].y);
    bounds.right = std::max(bounds.right, points[i].x);
    bounds.bottom = std::max(bounds.bottom, points[i].y);
  }
  return bounds;
}

} // namespace

bool StorePoints(VtAnnObject &object, const _ANNPOINT *points, uint32_t count) {
  if (!points || !AcceptsPointCount(object.type, count))
    return false;
  if (object.type == VTANN_TYPE_CALLOUT) {
    // Three points: two opposite corners of the box; five: its four corners. The tip is last.
    object.rect = BoundsOf(points, count - 1);
    // For example (10,40), (30,20), (50,60) leave rect as {10,20,30,40} and only (50,60) in
    // points.
    object.points.assign(points + count - 1, points + count);
    return true;
  }
  object.points.assign(points, points + count);
  return true;
}

std::vector<_ANNPOINT> VisiblePoints(const VtAnnObject &object) {
  if (object.type != VTANN_TYPE_CALLOUT)
    return object.points;
  const _ANNRECT &r = object.rect;
  std::vector<_ANNPOINT> corners = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom},
                                    {r.left, r.bottom}};
  // A callout that has had no points set has no tip yet and yields its four corners alone.
  if (!object.points.empty())
    corners.push_back(object.points.back());
  return corners;
}

_ANNRECT BoundingRect(const VtAnnObject &object) {
  if (HasRectangle(object.type))
    return object.rect;
  return BoundsOf(object.points.data(), static_cast<uint32_t>(object.points.size()));
}

} // namespace vtann
