// Graphic and text objects of a presentation state made into annotation module objects.
#include <vtdic/dataset.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "presentation/annotation_link.h"

using namespace vtdic::presentation;

namespace {

// Builds one module object; the creation and each setting must succeed.
class ObjectBuilder {
public:
  // The table is held by reference and its entries are called without null checks, so the caller
  // must have checked them and keep the table alive. Create has to succeed before any setting is
  // made.
  ObjectBuilder(const tagANNMODULE &module, VtAnnObject **out) : module_(module), out_(out) {}
  bool Create(uint32_t type) {
    VtAnnObject *object = nullptr;
    if (module_.create(type, &object) != VTANN_SUCCESS || !object)
      return false;
    *out_ = object_ = object;
    return true;
  }
  bool Points(const std::vector<_ANNPOINT> &points) {
    return module_.setPoints(object_, points.data(), static_cast<uint32_t>(points.size())) ==
           VTANN_SUCCESS;
  }
  bool Rect(const _ANNRECT &rect) { return module_.setRect(object_, &rect) == VTANN_SUCCESS; }
  bool Fill(bool filled) {
    return module_.setFillMode(object_, filled ? VTANN_FILL_SOLID : VTANN_FILL_NONE) ==
           VTANN_SUCCESS;
  }
  bool Text(const char *text) { return module_.setText(object_, text) == VTANN_SUCCESS; }

private:
  const tagANNMODULE &module_;
  VtAnnObject **out_;
  VtAnnObject *object_ = nullptr;
};

// Points a graphic type needs at least.
int MinimumPoints(uint32_t type) {
  // A circle needs its centre and one point on its edge, an ellipse the ends of both axes. The
  // default of 1 also keeps the list from being empty, which points.front() and points[0] rely on.
  switch (type) {
  case VTDIC_GRAPHIC_CIRCLE:
    return 2;
  case VTDIC_GRAPHIC_ELLIPSE:
    return 4;
  default:
    return 1;
  }
}

// Starts from the first point, so the list must not be empty. The end points (0,5), (10,5), (5,2)
// and (5,8) give left 0, top 2, right 10 and bottom 8.
_ANNRECT BoundsOf(const std::vector<_ANNPOINT> &points) {
  _ANNRECT r = {points[0].x, points[0].y, points[0].x, points[0].y};
  for (const _ANNPOINT &p : points) {
    r.left = std::min(r.left, p.x), r.right = std::max(r.right, p.x);
    r.top = std::min(r.top, p.y), r.bottom = std::max(r.bottom, p.y);
  }
  return r;
}

// The distance from the centre, the first point, to the second: (10,20) and (13,24) give 5, and
// the circle's rectangle becomes 5, 15, 15, 25.
double GetCircleRadius(const std::vector<_ANNPOINT> &points) {
  return std::hypot(points[1].x - points[0].x, points[1].y - points[0].y);
}

uint16_t ConvertGraphic(ObjectBuilder &build, const tagDICOMGRAPHICOBJECT &object) {
  if (object.type < VTDIC_GRAPHIC_POINT || object.type > VTDIC_GRAPHIC_ELLIPSE)
    return VTDIC_ERR_ANN_TYPE;
  // The count is signed, and since the minimum is at least 1 a negative one is refused here too.
  if (!object.points || object.pointCount < MinimumPoints(object.type))
    return VTDIC_ERR_ARGUMENT;
  std::vector<_ANNPOINT> points;
  for (int16_t i = 0; i < object.pointCount; ++i)
    points.push_back({object.points[i].x, object.points[i].y});
  const bool filled = object.filled != 0;
  bool built = false;
  switch (object.type) {
  case VTDIC_GRAPHIC_POINT:
    // Extra points are dropped, and the fill flag is not used for a point.
    points.resize(1);
    built = build.Create(VTANN_TYPE_POINT) && build.Points(points);
    break;
  case VTDIC_GRAPHIC_POLYLINE: {
    // A closed polyline is a polygon, which closes itself: its repeated first point goes, or
    // every round trip would add one.
    const bool closed = points.size() > 1 && points.front().x == points.back().x &&
                        points.front().y == points.back().y;
    if (closed)
      points.pop_back();
    built = build.Create(closed ? VTANN_TYPE_POLYGON : VTANN_TYPE_POLYLINE) &&
            build.Points(points) && build.Fill(closed && filled);
    break;
  }
  case VTDIC_GRAPHIC_INTERPOLATED:
    built = build.Create(VTANN_TYPE_CURVE) && build.Points(points) && build.Fill(filled);
    break;
  case VTDIC_GRAPHIC_CIRCLE: {
    const double r = GetCircleRadius(points), x = points[0].x, y = points[0].y;
    built = build.Create(VTANN_TYPE_ELLIPSE) && build.Rect({x - r, y - r, x + r, y + r}) &&
            build.Fill(filled);
    break;
  }
  default: // ellipse: the rectangle around its four axis end points
    // Points beyond the fourth must not widen the rectangle.
    points.resize(4);
    built = build.Create(VTANN_TYPE_ELLIPSE) && build.Rect(BoundsOf(points)) && build.Fill(filled);
    break;
  }
  return built ? VTDIC_OK : VTDIC_ERR_PRESENTATION;
}

} // namespace

uint16_t VDicomDS::ConvertDicomAnnObjToVANTROAnnObj(VtAnnObject **object,
                                                    const tagDICOMGRAPHICOBJECT *graphic,
                                                    const tagDICOMTEXTOBJECT *text) {
  // The two negations are equal when both records are given or both are missing, so exactly one of
  // them must be present.
  if (!object || !graphic == !text)
    return VTDIC_ERR_ARGUMENT;
  const tagANNMODULE &module = AnnotationModule(*this);
  // The entries are checked together before anything is created, so a partly resolved module is
  // refused before the caller's pointer is set.
  if (!module.create || !module.setPoints || !module.define || !module.setRect ||
      !module.setFillMode || !module.setText)
    return VTDIC_ERR_ANN_MODULE;
  if ((graphic && graphic->size != VTDIC_GRAPHICOBJECT_SIZE) ||
      (text && text->size != VTDIC_TEXTOBJECT_SIZE))
    return VTDIC_ERR_RECORD_SIZE_WRITE;
  ObjectBuilder build(module, object);
  if (graphic)
    return ConvertGraphic(build, *graphic);

  // A box needs both corners; one alone counts as no box, and then an anchor is required to place
  // the text.
  const bool box = text->topLeft && text->bottomRight;
  if (!box && !text->anchorPoint)
    return VTDIC_ERR_ARGUMENT;
  // Trailing spaces of a DICOM text are padding, not text.
  std::string owned = text->text ? text->text : "";
  // For "AB  " the last other character is at 1, so erasing starts at 2. For a text of spaces
  // only, the search gives npos, which wraps to 0 when 1 is added, and the whole string goes.
  owned.erase(owned.find_last_not_of(' ') + 1);
  const char *words = owned.c_str();
  // Without an anchor there is nothing to point at, so the result is a plain text object in its
  // box; with one it is a callout.
  if (!text->anchorPoint) {
    const _ANNRECT rect = {text->topLeft[0], text->topLeft[1], text->bottomRight[0],
                           text->bottomRight[1]};
    return build.Create(VTANN_TYPE_TEXT) && build.Text(words) && build.Rect(rect)
               ? VTDIC_OK
               : VTDIC_ERR_PRESENTATION;
  }
  const double ax = text->anchorPoint[0], ay = text->anchorPoint[1];
  _ANNRECT rect;
  if (box) {
    rect = {text->topLeft[0], text->topLeft[1], text->bottomRight[0], text->bottomRight[1]};
  } else {
    // Beside the anchor, as far as the text's extent on the screen says.
    double width = 0, height = 0;
    if (!MeasureText(*this, words, &width, &height))
      return VTDIC_ERR_PRESENTATION;
    // With the anchor at (100,100) and a text 40 wide and 16 high, left is 148, top 28, right 188
    // and bottom 52. The box is 1.5 text heights tall and lies right of and above the anchor, as y
    // grows downwards.
    rect = {ax + 3 * height, ay - 4.5 * height, ax + 3 * height + width, ay - 3 * height};
  }
  // The order carries the meaning: two opposite corners of the text box, then the anchor.
  const std::vector<_ANNPOINT> points = {{rect.left, rect.top}, {rect.right, rect.bottom}, {ax, ay}};
  return build.Create(VTANN_TYPE_CALLOUT) && build.Text(words) && build.Points(points) &&
                 build.Fill(false)
             ? VTDIC_OK
             : VTDIC_ERR_PRESENTATION;
}
