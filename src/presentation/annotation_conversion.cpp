// Conversion between annotation module objects and the graphic and text objects of a
// presentation state, both ways.
#include <vtdic/dataset.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "presentation/annotation_link.h"
#include "presentation/element_access.h"
#include "presentation/tags.h"

using namespace vtdic::presentation;

namespace {

constexpr char kDefaultLayerName[] = "Layer 1";

// A module object's geometry as the conversion reads it.
struct ModuleObject {
  // Borrowed, like the object: a ModuleObject must not outlive the function table it refers to.
  const tagANNMODULE &module;
  VtAnnObject *object;

  // Asks for the count, sizes the vector to it and then fetches the points. The vector may hold
  // more than least, so a caller that needs exactly two must take the first two itself.
  bool Points(std::vector<_ANNPOINT> *points, uint32_t least) const {
    uint32_t count = 0;
    if (module.getPointCount(object, &count) != VTANN_SUCCESS || count < least)
      return false;
    points->resize(count);
    return count == 0 || module.getPoints(object, points->data(), count) == VTANN_SUCCESS;
  }
  // Only VTANN_FILL_SOLID counts as filled; any other mode comes out as not filled.
  bool Filled(bool *filled) const {
    uint32_t mode = 0;
    if (module.getFillMode(object, &mode) != VTANN_SUCCESS)
      return false;
    *filled = mode == VTANN_FILL_SOLID;
    return true;
  }
  bool Rect(_ANNRECT *rect) const { return module.getRect(object, rect) == VTANN_SUCCESS; }
  // 0 and the text, 70 for a failed query, 9 for an empty text.
  uint16_t Text(std::string *text) const {
    uint32_t length = 0;
    if (module.getTextLen(object, &length) != VTANN_SUCCESS)
      return VTDIC_ERR_PRESENTATION;
    // The largest value is refused because length + 1 below is a 32-bit sum that would wrap to 0.
    if (length == 0 || length == std::numeric_limits<uint32_t>::max())
      return VTDIC_ERR_ARGUMENT;
    // One byte more than the text for its terminator: a length of 5 gives a buffer of 6, and
    // getText is told 6.
    std::vector<char> buffer(size_t{length} + 1);
    if (module.getText(object, buffer.data(), length + 1) != VTANN_SUCCESS)
      return VTDIC_ERR_PRESENTATION;
    buffer.back() = '\0'; // whatever the module wrote, the text ends in the buffer
    // Copies up to the first zero byte, so the text may turn out shorter than the length the
    // module reported.
    text->assign(buffer.data());
    return VTDIC_OK;
  }
};

// The graphic or the text object a module object becomes, with the storage it points to.
struct Converted {
  // graphic and textObject hold pointers into the vector, string and arrays beside them. Once
  // filled, the struct must stay where it is and its storage unchanged: a copy would still point
  // into the original.
  bool isText = false;
  std::vector<tagDICOMANNPOINT> points;
  tagDICOMGRAPHICOBJECT graphic = {};
  std::string text;
  float corners[4] = {};
  float anchor[2] = {};
  tagDICOMTEXTOBJECT textObject = {};
};

tagDICOMANNPOINT Narrow(double x, double y) {
  return {static_cast<float>(x), static_cast<float>(y)};
}

// count must not exceed the size of from; the callers make sure of that through the least they
// pass to Points.
void ConvertVANTROtoDICOMPoints(const std::vector<_ANNPOINT> &from, size_t count,
                                std::vector<tagDICOMANNPOINT> *to) {
  to->clear();
  for (size_t i = 0; i < count; ++i)
    to->push_back(Narrow(from[i].x, from[i].y));
}

// The circle through the rectangle's sides, or the ellipse in it, major axis first.
void ConvertEllipseObject(const _ANNRECT &r, Converted *out) {
  const double a = std::fabs(r.right - r.left) / 2, b = std::fabs(r.bottom - r.top) / 2;
  const double cx = r.left + a, cy = r.top + b;
  // An exact comparison: the slightest difference between the half width a and the half height b
  // makes an ellipse. The rectangle 10,20 to 50,60 has a = b = 20 and becomes the center (30,40)
  // and the point (10,40) on the circle.
  if (a == b) {
    out->graphic.type = VTDIC_GRAPHIC_CIRCLE;
    out->points = {Narrow(cx, cy), Narrow(r.left, cy)};
  } else if (b > a) {
    out->graphic.type = VTDIC_GRAPHIC_ELLIPSE;
    out->points = {Narrow(cx, r.top), Narrow(cx, r.bottom), Narrow(r.left, cy),
                   Narrow(r.right, cy)};
  } else {
    // The wider case: 10,20 to 50,40 gives a = 20 and b = 10, so the major axis is (10,30) to
    // (50,30) and the minor one (30,20) to (30,40).
    out->graphic.type = VTDIC_GRAPHIC_ELLIPSE;
    out->points = {Narrow(r.left, cy), Narrow(r.right, cy), Narrow(cx, r.top),
                   Narrow(cx, r.bottom)};
  }
}

// Repeating the first corner closes the outline: 10,20 to 50,40 becomes (10,20), (50,20), (50,40),
// (10,40), (10,20).
void ConvertRectangleObject(const _ANNRECT &r, Converted *out) {
  out->graphic.type = VTDIC_GRAPHIC_POLYLINE;
  out->points = {Narrow(r.left, r.top), Narrow(r.right, r.top), Narrow(r.right, r.bottom),
                 Narrow(r.left, r.bottom), Narrow(r.left, r.top)};
}

// How each module graphic type becomes a graphic object.
enum class Geometry {
  kTwoPoints,    // the object's first two points
  kOnePoint,     // its first point
  kAllPoints,    // every point
  kClosed,       // every point, then the first again
  kEllipse,      // a circle or an ellipse in the rectangle
  kRectangle     // the rectangle's corners, closed
};

struct GraphicRule {
  uint32_t moduleType;
  uint32_t graphicType; // for kEllipse: chosen by the rectangle
  Geometry geometry;
  bool fillCounts; // the module's fill mode gives Graphic Filled
};

// ConvertGraphic looks the module type up here and refuses one without a row. Text and callout
// need none, as they go to ConvertText. Where fillCounts is false the module is not asked for a
// fill mode and the graphic is unfilled.
constexpr GraphicRule kGraphicRules[] = {
    {VTANN_TYPE_ARROW, VTDIC_GRAPHIC_POLYLINE, Geometry::kTwoPoints, false},
    {VTANN_TYPE_LINE, VTDIC_GRAPHIC_POLYLINE, Geometry::kTwoPoints, false},
    {VTANN_TYPE_ELLIPSE, 0, Geometry::kEllipse, true},
    {VTANN_TYPE_FREEHAND, VTDIC_GRAPHIC_POLYLINE, Geometry::kAllPoints, true},
    {VTANN_TYPE_PATH, VTDIC_GRAPHIC_POLYLINE, Geometry::kAllPoints, true},
    {VTANN_TYPE_POLYGON, VTDIC_GRAPHIC_POLYLINE, Geometry::kClosed, true},
    {VTANN_TYPE_POLYLINE, VTDIC_GRAPHIC_POLYLINE, Geometry::kAllPoints, false},
    {VTANN_TYPE_RECTANGLE, VTDIC_GRAPHIC_POLYLINE, Geometry::kRectangle, true},
    {VTANN_TYPE_POINT, VTDIC_GRAPHIC_POINT, Geometry::kOnePoint, false},
    {VTANN_TYPE_CURVE, VTDIC_GRAPHIC_INTERPOLATED, Geometry::kAllPoints, false},
    {VTANN_TYPE_CLOSED_CURVE, VTDIC_GRAPHIC_INTERPOLATED, Geometry::kClosed, true},
};

// Reads the geometry the rule names; false for a failed query or too few points.
bool ReadGeometry(const ModuleObject &source, const GraphicRule &rule, Converted *out) {
  // For kEllipse this is the table's 0, which ConvertEllipseObject replaces with circle or
  // ellipse.
  out->graphic.type = rule.graphicType;
  std::vector<_ANNPOINT> points;
  _ANNRECT rect;
  switch (rule.geometry) {
  case Geometry::kTwoPoints:
    if (!source.Points(&points, 2))
      return false;
    // Points beyond the second are dropped. An arrow ends up as the same two-point polyline as a
    // line, with nothing to mark its head.
    ConvertVANTROtoDICOMPoints(points, 2, &out->points);
    return true;
  case Geometry::kOnePoint:
    if (!source.Points(&points, 1))
      return false;
    ConvertVANTROtoDICOMPoints(points, 1, &out->points);
    return true;
  case Geometry::kAllPoints:
  case Geometry::kClosed:
    if (!source.Points(&points, 1))
      return false;
    ConvertVANTROtoDICOMPoints(points, points.size(), &out->points);
    // Points has made sure of at least one, so front exists. A triangle of three points becomes
    // four.
    if (rule.geometry == Geometry::kClosed)
      out->points.push_back(out->points.front());
    return true;
  case Geometry::kEllipse:
    if (!source.Rect(&rect))
      return false;
    ConvertEllipseObject(rect, out);
    return true;
  case Geometry::kRectangle:
    if (!source.Rect(&rect))
      return false;
    ConvertRectangleObject(rect, out);
    return true;
  }
  return false;
}

uint16_t ConvertGraphic(const ModuleObject &source, uint32_t type, Converted *out) {
  const GraphicRule *rule = nullptr;
  for (const GraphicRule &each : kGraphicRules)
    if (each.moduleType == type)
      rule = &each;
  if (!rule)
    return VTDIC_ERR_ANN_TYPE;
  bool filled = false;
  // pointCount is a signed 16-bit number, and the limit applies after closing: a polygon of 32767
  // points is refused because the repeated first point makes 32768.
  if (!ReadGeometry(source, *rule, out) || (rule->fillCounts && !source.Filled(&filled)) ||
      out->points.size() > static_cast<size_t>(INT16_MAX))
    return VTDIC_ERR_PRESENTATION;
  out->graphic.size = VTDIC_GRAPHICOBJECT_SIZE;
  out->graphic.units = VTDIC_UNITS_PIXEL;
  out->graphic.filled = filled ? 1 : 0;
  out->graphic.pointCount = static_cast<int16_t>(out->points.size());
  // Taken once the vector has its final size, since growing it could move the points elsewhere.
  out->graphic.points = out->points.data();
  return VTDIC_OK;
}

// Text objects: a text in its rectangle, or a callout whose box corners and tip are its points.
uint16_t ConvertText(const ModuleObject &source, uint32_t type, Converted *out) {
  // Read before any geometry, so an empty text ends the conversion here with VTDIC_ERR_ARGUMENT.
  if (uint16_t result = source.Text(&out->text))
    return result;
  tagDICOMTEXTOBJECT &text = out->textObject;
  if (type == VTANN_TYPE_TEXT) {
    // No anchor is set for a plain text: anchorPoint stays null and anchorPointVisible 0 from the
    // zeroed start.
    _ANNRECT r;
    if (!source.Rect(&r))
      return VTDIC_ERR_PRESENTATION;
    out->corners[0] = static_cast<float>(r.left), out->corners[1] = static_cast<float>(r.top);
    out->corners[2] = static_cast<float>(r.right), out->corners[3] = static_cast<float>(r.bottom);
  } else {
    std::vector<_ANNPOINT> points;
    if (!source.Points(&points, 5))
      return VTDIC_ERR_PRESENTATION;
    // The box is the upright rectangle around the first four points, so their order does not
    // matter: (50,30), (10,10), (50,10), (10,30) give left 10, top 10, right 50, bottom 30. The
    // fifth point is the tip and does not widen the box.
    double left = points[0].x, top = points[0].y, right = left, bottom = top;
    for (int i = 1; i < 4; ++i) {
      left = std::min(left, points[i].x), right = std::max(right, points[i].x);
      top = std::min(top, points[i].y), bottom = std::max(bottom, points[i].y);
    }
    out->corners[0] = static_cast<float>(left), out->corners[1] = static_cast<float>(top);
    out->corners[2] = static_cast<float>(right), out->corners[3] = static_cast<float>(bottom);
    out->anchor[0] = static_cast<float>(points[4].x);
    out->anchor[1] = static_cast<float>(points[4].y);
    text.anchorPoint = out->anchor;
    text.anchorPointUnits = VTDIC_UNITS_PIXEL;
    text.anchorPointVisible = 1;
  }
  out->isText = true;
  text.size = VTDIC_TEXTOBJECT_SIZE;
  text.text = out->text.data();
  text.topLeft = out->corners;
  // corners holds left, top, right, bottom, so the second pair starts at index 2.
  text.bottomRight = out->corners + 2;
  text.boundingBoxUnits = VTDIC_UNITS_PIXEL;
  text.justification = VTDIC_JUSTIFY_LEFT;
  return VTDIC_OK;
}

// The layer of an object converted without an annotation item: the first item's, which gets
// the default name when it has none; null without annotation items.
char *GetFirstAnnSequenceLayerName(VDicomDS &ds) {
  _DICOMELEMENT *sequence = RootElement(ds, kGraphicAnnotationSequence);
  if (!sequence)
    return nullptr;
  _DICOMELEMENT *item = FirstItem(ds, sequence);
  // A sequence without items gets its first one here, so converting without an item can still
  // change the data set.
  if (!item)
    item = ds.InsertElement(sequence, 1, kItemTag, 0, 1, VTDIC_APPEND);
  if (!item)
    return nullptr;
  if (char *name = ds.GetLayerName(item))
    return name;
  return ds.SetLayerName(item, kDefaultLayerName) == VTDIC_OK ? ds.GetLayerName(item) : nullptr;
}

} // namespace

// Reads the module object into a local Converted, shows the result to
// OnConvertVANTROAnnObjToDicomAnnObj and, when an item is given, creates the object in it. Without
// an item the callback is the only one to receive the result. The pointers it gets lead into that
// local storage, so it must copy whatever it wants to keep.
uint16_t VDicomDS::ConvertVANTROAnnObjToDicomAnnObjs(VtAnnObject *object, _DICOMELEMENT *item,
                                                     unsigned int) {
  const tagANNMODULE &module = AnnotationModule(*this);
  // All seven functions are required whatever the object's type, so the code below can call
  // through the table without testing each one.
  if (!module.getPoints || !module.getPointCount || !module.getFillMode || !module.getTextLen ||
      !module.getText || !module.getRect || !module.getType)
    return VTDIC_ERR_ANN_MODULE;
  if (!object || IsForeign(item))
    return VTDIC_ERR_ARGUMENT;
  uint32_t type = 0;
  if (module.getType(object, &type) != VTANN_SUCCESS)
    return VTDIC_ERR_PRESENTATION;
  const ModuleObject source{module, object};
  Converted converted;
  const bool isText = type == VTANN_TYPE_TEXT || type == VTANN_TYPE_CALLOUT;
  if (uint16_t result = isText ? ConvertText(source, type, &converted)
                               : ConvertGraphic(source, type, &converted))
    return result;
  // Looked up only after the conversion has succeeded, because the search may add an item or a
  // layer name, and a failed conversion should leave neither behind.
  char *layer = item ? GetLayerName(item) : GetFirstAnnSequenceLayerName(*this);
  converted.graphic.layerName = layer;
  converted.textObject.layerName = layer;
  tagDICOMGRAPHICOBJECT *graphic = isText ? nullptr : &converted.graphic;
  tagDICOMTEXTOBJECT *text = isText ? &converted.textObject : nullptr;
  // Exactly one of the two pointers is non-null. A nonzero answer is returned as it is, before
  // anything is created in the item.
  if (uint16_t answer = OnConvertVANTROAnnObjToDicomAnnObj(graphic, text))
    return answer;
  if (!item)
    return VTDIC_OK;
  return isText ? CreateTextObject(item, text, 0) : CreateGraphicObject(item, graphic, 0);
}
