// Conversion between annotation module objects and graphic and text objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "annotation_module_fixture.h"
#include "presentation/annotation_link.h"
#include "presentation_fixtures.h"
#include "temp_folder.h"

namespace {

using pstest::Sized;

// Converts annotation module objects to DICOM graphic and text records and back, and compares
// points, types, fill and error codes. The Conversion fixture holds a dataset with one annotation
// item on layer L; converted objects are appended to it and read back by index, so a test's index
// must advance with each successful store. Objects the library creates are handed to Own so that
// they are destroyed before the module is unloaded. The last tests replace the module itself, a
// setting that outlives any one dataset, and put it back before they end.
struct Point {
  float x, y;
  // Exact comparison works because the expected coordinates, such as 7.5 and 8.25, have exact
  // float values.
  bool operator==(const Point &other) const { return x == other.x && y == other.y; }
};
// Lets gtest print the coordinates when a comparison fails.
std::ostream &operator<<(std::ostream &out, const Point &p) {
  return out << "(" << p.x << ", " << p.y << ")";
}

class Conversion : public AnnotationModuleTest {
protected:
  // The base SetUp binds the module functions that Make and Own depend on, so it has to run first.
  void SetUp() override {
    AnnotationModuleTest::SetUp();
    ASSERT_EQ(ds.CreateGraphicAnnSQItem(VTDIC_APPEND, "L"), VTDIC_OK);
    item = ds.FindFirstGraphicAnnSQItem();
  }
  // The points of the index-th graphic object of the item.
  std::vector<Point> GraphicPoints(unsigned int index, tagDICOMGRAPHICOBJECT *read) {
    std::vector<tagDICOMANNPOINT> room(64);
    *read = {};
    // On the way in this is the room in the array; on the way out it is the number of points read.
    // A test object may therefore have at most 64 points.
    read->pointCount = 64;
    read->points = room.data();
    EXPECT_EQ(ds.GetGraphicObjectInfo(item, index, read, VTDIC_GRAPHICOBJECT_SIZE), VTDIC_OK);
    std::vector<Point> points;
    for (int i = 0; i < read->pointCount; ++i)
      points.push_back({room[i].x, room[i].y});
    // The array dies with this call while the caller goes on to read the other fields, so the
    // record must not keep a pointer to it.
    read->points = nullptr;
    return points;
  }
  VDicomDS ds;
  _DICOMELEMENT *item = nullptr;
};

TEST_F(Conversion, ModuleGraphicsBecomeGraphicObjects) {
  struct Case {
    const char *name;
    // Make and MakeRect register these objects for release, so the table does not own them.
    VtAnnObject *object;
    // An ellipse is a circle only when its box is square. Otherwise the ends of the longer axis
    // come first: the 20 by 10 box gives (0,5) and (20,5), then (10,0) and (10,10), while the 10
    // by 20 box starts with its vertical axis.
    uint32_t type;
    // A solid fill is not always carried over: the line and the open curve are made with one and
    // still read 0, while the freehand reads 1.
    uint32_t filled;
    // Closed shapes repeat their first point, so a polygon of three points reads as four and a
    // rectangle as five. A circle is its centre and a point on its edge: the box 10,20,20,30 gives
    // (15,25) and (10,25).
    std::vector<Point> points;
  } cases[] = {
      {"arrow", Make(VTANN_TYPE_ARROW, {{1, 2}, {3, 4}}), VTDIC_GRAPHIC_POLYLINE, 0,
       {{1, 2}, {3, 4}}},
      {"line", Make(VTANN_TYPE_LINE, {{5, 5}, {6, 7}}, VTANN_FILL_SOLID), VTDIC_GRAPHIC_POLYLINE, 0,
       {{5, 5}, {6, 7}}},
      {"square ellipse", MakeRect(VTANN_TYPE_ELLIPSE, {10, 20, 20, 30}), VTDIC_GRAPHIC_CIRCLE, 0,
       {{15, 25}, {10, 25}}},
      {"wide ellipse", MakeRect(VTANN_TYPE_ELLIPSE, {0, 0, 20, 10}, VTANN_FILL_SOLID),
       VTDIC_GRAPHIC_ELLIPSE, 1, {{0, 5}, {20, 5}, {10, 0}, {10, 10}}},
      {"tall ellipse", MakeRect(VTANN_TYPE_ELLIPSE, {0, 0, 10, 20}), VTDIC_GRAPHIC_ELLIPSE, 0,
       {{5, 0}, {5, 20}, {0, 10}, {10, 10}}},
      {"freehand", Make(VTANN_TYPE_FREEHAND, {{0, 0}, {1, 1}, {2, 0}}, VTANN_FILL_SOLID),
       VTDIC_GRAPHIC_POLYLINE, 1, {{0, 0}, {1, 1}, {2, 0}}},
      {"path", Make(VTANN_TYPE_PATH, {{0, 0}, {4, 4}}), VTDIC_GRAPHIC_POLYLINE, 0,
       {{0, 0}, {4, 4}}},
      {"polygon", Make(VTANN_TYPE_POLYGON, {{0, 0}, {8, 0}, {8, 8}}, VTANN_FILL_SOLID),
       VTDIC_GRAPHIC_POLYLINE, 1, {{0, 0}, {8, 0}, {8, 8}, {0, 0}}},
      {"polyline", Make(VTANN_TYPE_POLYLINE, {{1, 1}, {2, 3}}), VTDIC_GRAPHIC_POLYLINE, 0,
       {{1, 1}, {2, 3}}},
      {"rectangle", MakeRect(VTANN_TYPE_RECTANGLE, {1, 2, 5, 6}, VTANN_FILL_SOLID),
       VTDIC_GRAPHIC_POLYLINE, 1, {{1, 2}, {5, 2}, {5, 6}, {1, 6}, {1, 2}}},
      {"point", Make(VTANN_TYPE_POINT, {{7.5, 8.25}}), VTDIC_GRAPHIC_POINT, 0, {{7.5, 8.25}}},
      {"curve", Make(VTANN_TYPE_CURVE, {{0, 0}, {1, 3}, {2, 0}}, VTANN_FILL_SOLID),
       VTDIC_GRAPHIC_INTERPOLATED, 0, {{0, 0}, {1, 3}, {2, 0}}},
      {"closed curve", Make(VTANN_TYPE_CLOSED_CURVE, {{0, 0}, {1, 3}, {2, 0}}, VTANN_FILL_SOLID),
       VTDIC_GRAPHIC_INTERPOLATED, 1, {{0, 0}, {1, 3}, {2, 0}, {0, 0}}},
  };
  unsigned int index = 0;
  for (const Case &c : cases) {
    // Stops the test on failure, because a store that did not happen would shift the index of
    // every later case.
    ASSERT_EQ(ds.ConvertVANTROAnnObjToDicomAnnObjs(c.object, item, 0), VTDIC_OK) << c.name;
    tagDICOMGRAPHICOBJECT read;
    EXPECT_EQ(GraphicPoints(index, &read), c.points) << c.name;
    EXPECT_EQ(read.type, c.type) << c.name;
    EXPECT_EQ(read.filled, c.filled) << c.name;
    EXPECT_EQ(read.units, static_cast<uint32_t>(VTDIC_UNITS_PIXEL)) << c.name;
    ++index;
  }
}

TEST_F(Conversion, ModuleTextsBecomeTextObjects) {
  VtAnnObject *text = MakeRect(VTANN_TYPE_TEXT, {1, 2, 30, 12}, 0, "boxed");
  ASSERT_EQ(ds.ConvertVANTROAnnObjToDicomAnnObjs(text, item, 0), VTDIC_OK);
  // The first two points are opposite corners in no fixed order and the third is the tip. From
  // (40,10) and (10,30) the box becomes (10,10) to (40,30), and (0,50) becomes the anchor.
  VtAnnObject *callout = Make(VTANN_TYPE_CALLOUT, {{40, 10}, {10, 30}, {0, 50}});
  ASSERT_EQ(setText(callout, "tip"), VTANN_SUCCESS);
  ASSERT_EQ(ds.ConvertVANTROAnnObjToDicomAnnObjs(callout, item, 0), VTDIC_OK);

  tagDICOMTEXTOBJECT read = {};
  ASSERT_EQ(ds.GetTextObjectInfo(item, 0, &read, sizeof read), VTDIC_OK);
  // DICOM text values have even length, so the five characters gain a pad space, as do the three
  // of the callout below.
  EXPECT_STREQ(read.text, "boxed ");
  ASSERT_NE(read.topLeft, nullptr);
  EXPECT_EQ(read.topLeft[1], 2);
  EXPECT_EQ(read.bottomRight[0], 30);
  // A plain text has a box but no tip, so no anchor is reported.
  EXPECT_EQ(read.anchorPoint, nullptr);
  ASSERT_EQ(ds.GetTextObjectInfo(item, 1, &read, sizeof read), VTDIC_OK);
  EXPECT_STREQ(read.text, "tip ");
  ASSERT_NE(read.topLeft, nullptr);
  EXPECT_EQ((Point{read.topLeft[0], read.topLeft[1]}), (Point{10, 10}));
  EXPECT_EQ((Point{read.bottomRight[0], read.bottomRight[1]}), (Point{40, 30}));
  ASSERT_NE(read.anchorPoint, nullptr);
  EXPECT_EQ((Point{read.anchorPoint[0], read.anchorPoint[1]}), (Point{0, 50}));
  EXPECT_EQ(read.anchorPointVisible, 1u);

  // Back to the module, the read value's pad space is not part of the text.
  ASSERT_EQ(ds.GetTextObjectInfo(item, 0, &read, sizeof read), VTDIC_OK);
  VtAnnObject *back = nullptr;
  ASSERT_EQ(ds.ConvertDicomAnnObjToVANTROAnnObj(&back, nullptr, &read), VTDIC_OK);
  Own(back);
  char words[16];
  ASSERT_EQ(getText(back, words, sizeof words), VTANN_SUCCESS);
  EXPECT_STREQ(words, "boxed");
}

// Each refusal has its own cause: a container has no graphic or text form, a callout made from a
// rectangle has no tip, a point object has no points, and a text object has no text. The codes
// tell an unsupported type from missing geometry and from a missing text or object.
TEST_F(Conversion, ObjectsTheTableDoesNotTakeOrCannotFill) {
  VtAnnObject *container = Make(VTANN_TYPE_CONTAINER);
  EXPECT_EQ(ds.ConvertVANTROAnnObjToDicomAnnObjs(container, item, 0), VTDIC_ERR_ANN_TYPE);
  VtAnnObject *untipped = MakeRect(VTANN_TYPE_CALLOUT, {0, 0, 4, 4}, 0, "no tip");
  EXPECT_EQ(ds.ConvertVANTROAnnObjToDicomAnnObjs(untipped, item, 0), VTDIC_ERR_PRESENTATION);
  VtAnnObject *pointless = Make(VTANN_TYPE_POINT);
  EXPECT_EQ(ds.ConvertVANTROAnnObjToDicomAnnObjs(pointless, item, 0), VTDIC_ERR_PRESENTATION);
  VtAnnObject *silent = MakeRect(VTANN_TYPE_TEXT, {0, 0, 4, 4});
  EXPECT_EQ(ds.ConvertVANTROAnnObjToDicomAnnObjs(silent, item, 0), VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(ds.ConvertVANTROAnnObjToDicomAnnObjs(nullptr, item, 0), VTDIC_ERR_ARGUMENT);
  // Starting at 9 makes a count call that writes nothing fail the check. Both counts must be 0,
  // since a refused conversion may not leave a partial object in the item.
  unsigned int graphics = 9, texts = 9;
  ds.GetGraphicObjectCount(item, &graphics);
  ds.GetTextObjectCount(item, &texts);
  EXPECT_EQ(graphics + texts, 0u);
}

// A hook is given either a graphic or a text record. This one notes the layer name for a graphic
// alone, and its nonzero answer is what the conversion should return.
uint16_t AnswerFive(tagDICOMGRAPHICOBJECT *graphic, tagDICOMTEXTOBJECT *text, void *seen) {
  *static_cast<std::string *>(seen) = graphic && !text ? graphic->layerName : "?";
  return 5;
}

// The hook runs after the record is built and before it is stored, so a nonzero answer leaves the
// item empty. With the hook removed the same object is stored.
TEST_F(Conversion, HookAnswerStopsTheStore) {
  std::string seen;
  ds.SetAnnConversionCallback(AnswerFive, &seen);
  VtAnnObject *point = Make(VTANN_TYPE_POINT, {{1, 1}});
  EXPECT_EQ(ds.ConvertVANTROAnnObjToDicomAnnObjs(point, item, 0), 5);
  EXPECT_EQ(seen, "L");
  unsigned int graphics = 9;
  ds.GetGraphicObjectCount(item, &graphics);
  EXPECT_EQ(graphics, 0u);
  ds.SetAnnConversionCallback(nullptr, nullptr);
  EXPECT_EQ(ds.ConvertVANTROAnnObjToDicomAnnObjs(point, item, 0), VTDIC_OK);
}

// Answers 0 so the conversion carries on, and copes with a record that has no layer name.
uint16_t RecordLayer(tagDICOMGRAPHICOBJECT *graphic, tagDICOMTEXTOBJECT *, void *seen) {
  *static_cast<std::string *>(seen) = graphic->layerName ? graphic->layerName : "(null)";
  return 0;
}

TEST_F(Conversion, WithoutAnItemTheFirstItemNamesTheLayer) {
  std::string seen;
  VtAnnObject *point = Make(VTANN_TYPE_POINT, {{1, 1}});
  VDicomDS fresh;
  fresh.SetAnnConversionCallback(RecordLayer, &seen);
  EXPECT_EQ(fresh.ConvertVANTROAnnObjToDicomAnnObjs(point, nullptr, 0), VTDIC_OK);
  EXPECT_EQ(seen, "(null)"); // no annotation sequence: no name, nothing inserted
  // Looking up a layer name must not add anything to an empty dataset.
  EXPECT_EQ(fresh.GetFirstElement(nullptr, 1, 1), nullptr);

  // A graphic annotation sequence without a named layer is enough: after the conversion the first
  // item carries the name Layer 1, and the hook has seen it.
  ASSERT_NE(fresh.InsertElement(nullptr, 0, 0x00700001, 0, 0, 0), nullptr);
  EXPECT_EQ(fresh.ConvertVANTROAnnObjToDicomAnnObjs(point, nullptr, 0), VTDIC_OK);
  EXPECT_EQ(seen, "Layer 1");
  EXPECT_STREQ(fresh.GetLayerName(fresh.FindFirstGraphicAnnSQItem()), "Layer 1");
  unsigned int graphics = 9;
  fresh.GetGraphicObjectCount(fresh.FindFirstGraphicAnnSQItem(), &graphics);
  EXPECT_EQ(graphics, 0u); // converted, not stored
}

TEST_F(Conversion, DicomObjectsBecomeModuleObjectsAndBack) {
  struct Case {
    const char *name;
    uint32_t type;
    uint32_t filled;
    // The circle has its centre at (10,10) and an edge point 3 across and 4 down, so its radius is
    // 5. As a module ellipse it keeps only the box from 5 to 15, and converting back gives the
    // leftmost point (5,10) in place of (13,14).
    std::vector<tagDICOMANNPOINT> points;
    // A polyline whose last point repeats its first becomes a polygon; an open one stays a
    // polyline.
    uint32_t moduleType;
    std::vector<Point> back; // as the item reads it after converting back
  } cases[] = {
      {"point", VTDIC_GRAPHIC_POINT, 0, {{3, 4}}, VTANN_TYPE_POINT, {{3, 4}}},
      {"open polyline", VTDIC_GRAPHIC_POLYLINE, 0, {{0, 0}, {5, 0}, {5, 5}},
       VTANN_TYPE_POLYLINE, {{0, 0}, {5, 0}, {5, 5}}},
      {"closed polyline", VTDIC_GRAPHIC_POLYLINE, 1, {{0, 0}, {5, 0}, {5, 5}, {0, 0}},
       VTANN_TYPE_POLYGON, {{0, 0}, {5, 0}, {5, 5}, {0, 0}}},
      {"interpolated", VTDIC_GRAPHIC_INTERPOLATED, 0, {{0, 0}, {2, 2}, {4, 0}}, VTANN_TYPE_CURVE,
       {{0, 0}, {2, 2}, {4, 0}}},
      {"circle", VTDIC_GRAPHIC_CIRCLE, 1, {{10, 10}, {13, 14}}, VTANN_TYPE_ELLIPSE,
       {{10, 10}, {5, 10}}},
      {"ellipse", VTDIC_GRAPHIC_ELLIPSE, 0, {{0, 5}, {20, 5}, {10, 0}, {10, 10}},
       VTANN_TYPE_ELLIPSE, {{0, 5}, {20, 5}, {10, 0}, {10, 10}}},
  };
  unsigned int index = 0;
  // The cases are not const because the record takes a writable pointer to their points.
  for (Case &c : cases) {
    tagDICOMGRAPHICOBJECT record = Sized<tagDICOMGRAPHICOBJECT>(VTDIC_GRAPHICOBJECT_SIZE);
    record.type = c.type;
    record.filled = c.filled;
    record.units = VTDIC_UNITS_PIXEL;
    record.pointCount = static_cast<int16_t>(c.points.size());
    record.points = c.points.data();
    VtAnnObject *object = nullptr;
    ASSERT_EQ(ds.ConvertDicomAnnObjToVANTROAnnObj(&object, &record, nullptr), VTDIC_OK) << c.name;
    // The conversion hands over a new object that the caller must release.
    Own(object);
    EXPECT_EQ(TypeOf(object), c.moduleType) << c.name;
    ASSERT_EQ(ds.ConvertVANTROAnnObjToDicomAnnObjs(object, item, 0), VTDIC_OK) << c.name;
    tagDICOMGRAPHICOBJECT read;
    EXPECT_EQ(GraphicPoints(index, &read), c.back) << c.name;
    EXPECT_EQ(read.filled, c.filled) << c.name;
    ++index;
  }
}

TEST_F(Conversion, ClosedPolylineIsStableOverRoundTrips) {
  std::vector<tagDICOMANNPOINT> square = {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}};
  tagDICOMGRAPHICOBJECT record = Sized<tagDICOMGRAPHICOBJECT>(VTDIC_GRAPHICOBJECT_SIZE);
  record.type = VTDIC_GRAPHIC_POLYLINE;
  record.units = VTDIC_UNITS_PIXEL;
  record.pointCount = 5;
  record.points = square.data();
  // Each trip starts from the same record and appends one more object, so the trip number is also
  // the index to read.
  for (unsigned int trip = 0; trip < 3; ++trip) {
    VtAnnObject *object = nullptr;
    ASSERT_EQ(ds.ConvertDicomAnnObjToVANTROAnnObj(&object, &record, nullptr), VTDIC_OK);
    Own(object);
    // The module polygon closes itself, so the repeated fifth point is dropped here and added
    // again on the way back. Keeping it would make the shape a point longer after the conversion
    // below.
    EXPECT_EQ(PointsOf(object).size(), 4u);
    ASSERT_EQ(ds.ConvertVANTROAnnObjToDicomAnnObjs(object, item, 0), VTDIC_OK);
    tagDICOMGRAPHICOBJECT read;
    EXPECT_EQ(GraphicPoints(trip, &read).size(), 5u) << "trip " << trip;
  }
}

TEST_F(Conversion, TextPointerRoundTripsThroughFiveModulePoints) {
  // The record only points at these arrays, so they must live until the conversion is done.
  float anchor[2] = {100, 200}, tl[2] = {10, 20}, br[2] = {60, 40};
  tagDICOMTEXTOBJECT record = Sized<tagDICOMTEXTOBJECT>(VTDIC_TEXTOBJECT_SIZE);
  record.text = const_cast<char *>("pointer");
  record.topLeft = tl;
  record.bottomRight = br;
  record.anchorPoint = anchor;
  VtAnnObject *object = nullptr;
  ASSERT_EQ(ds.ConvertDicomAnnObjToVANTROAnnObj(&object, nullptr, &record), VTDIC_OK);
  Own(object);
  EXPECT_EQ(TypeOf(object), static_cast<uint32_t>(VTANN_TYPE_CALLOUT));
  std::vector<_ANNPOINT> points = PointsOf(object);
  ASSERT_EQ(points.size(), 5u); // three in, four corners and the tip out
  // The corners run round the box from the top left, so index 2 is the opposite corner (60,40) and
  // index 4 the tip (100,200).
  EXPECT_EQ(points[2].x, 60);
  EXPECT_EQ(points[4].y, 200);
  ASSERT_EQ(ds.ConvertVANTROAnnObjToDicomAnnObjs(object, item, 0), VTDIC_OK);
  tagDICOMTEXTOBJECT read = {};
  ASSERT_EQ(ds.GetTextObjectInfo(item, 0, &read, sizeof read), VTDIC_OK);
  EXPECT_EQ((Point{read.topLeft[0], read.topLeft[1]}), (Point{10, 20}));
  EXPECT_EQ((Point{read.bottomRight[0], read.bottomRight[1]}), (Point{60, 40}));
  EXPECT_EQ((Point{read.anchorPoint[0], read.anchorPoint[1]}), (Point{100, 200}));
}

// Measures 10 units for each byte and a fixed height of 20, so the six bytes of the test string
// come out 60 wide.
unsigned int WideCells(const char *text, double *width, double *height, void *) {
  *width = 10.0 * std::string(text).size();
  *height = 20;
  return 1;
}

TEST_F(Conversion, AnchorWithoutBoxIsPlacedByTheTextExtent) {
  float anchor[2] = {100, 200};
  tagDICOMTEXTOBJECT record = Sized<tagDICOMTEXTOBJECT>(VTDIC_TEXTOBJECT_SIZE);
  // The accented letters take two bytes each, which shows whether the default measure counts
  // characters or bytes: four cells of 8 end at 180, while six would end at 196.
  record.text = const_cast<char *>("d\xc3\xa9j\xc3\xa0"); // four characters, six bytes
  record.anchorPoint = anchor;
  struct Case {
    const char *name;
    DICOMTEXTEXTENTCALLBACK measure;
    // By the formula below, the default height of 16 puts the box at 100 + 48 = 148 and 200 - 72 =
    // 128. The hook's height of 20 moves it to 160 and 110, and its width of 60 puts the right
    // edge at 220.
    std::vector<_ANNPOINT> corners; // top left, bottom right
  } cases[] = {
      // Default cells of 8 x 16: left = x + 3h, top = y - 4.5h, right = left + w, bottom = y - 3h.
      {"default cells", nullptr, {{148, 128}, {180, 152}}},
      {"hook", WideCells, {{160, 110}, {220, 140}}},
  };
  for (const Case &c : cases) {
    // A null callback brings back the default cells.
    ds.SetAnnTextExtentCallback(c.measure, nullptr);
    VtAnnObject *object = nullptr;
    ASSERT_EQ(ds.ConvertDicomAnnObjToVANTROAnnObj(&object, nullptr, &record), VTDIC_OK) << c.name;
    Own(object);
    std::vector<_ANNPOINT> points = PointsOf(object);
    ASSERT_EQ(points.size(), 5u) << c.name;
    EXPECT_EQ(points[0].x, c.corners[0].x) << c.name;
    EXPECT_EQ(points[0].y, c.corners[0].y) << c.name;
    EXPECT_EQ(points[2].x, c.corners[1].x) << c.name;
    EXPECT_EQ(points[2].y, c.corners[1].y) << c.name;
  }
}

TEST_F(Conversion, DicomRecordsThatCannotBeConverted) {
  std::vector<tagDICOMANNPOINT> one = {{1, 1}};
  tagDICOMGRAPHICOBJECT circle = Sized<tagDICOMGRAPHICOBJECT>(VTDIC_GRAPHICOBJECT_SIZE);
  circle.type = VTDIC_GRAPHIC_CIRCLE;
  circle.pointCount = 1;
  circle.points = one.data();
  // The variants are copied from the circle record, then changed in the field under test.
  tagDICOMGRAPHICOBJECT unknown = circle;
  unknown.type = 6;
  tagDICOMGRAPHICOBJECT noPoints = circle;
  // One point is enough for this type, so the null array is the only thing wrong with the record.
  noPoints.type = VTDIC_GRAPHIC_POINT;
  noPoints.points = nullptr;
  tagDICOMGRAPHICOBJECT wrongSize = circle;
  // The record still has too few points for a circle, so getting the size code shows that the size
  // is checked first.
  wrongSize.size = 28;
  float corner[2] = {0, 0};
  tagDICOMTEXTOBJECT lone = Sized<tagDICOMTEXTOBJECT>(VTDIC_TEXTOBJECT_SIZE);
  lone.topLeft = corner;
  VtAnnObject *object = nullptr;
  struct Case {
    const char *name;
    VtAnnObject **out;
    const tagDICOMGRAPHICOBJECT *graphic;
    const tagDICOMTEXTOBJECT *text;
    uint16_t expected;
  } cases[] = {
      {"circle of one point", &object, &circle, nullptr, VTDIC_ERR_ARGUMENT},
      {"graphic type 6", &object, &unknown, nullptr, VTDIC_ERR_ANN_TYPE},
      {"no points array", &object, &noPoints, nullptr, VTDIC_ERR_ARGUMENT},
      {"record size", &object, &wrongSize, nullptr, VTDIC_ERR_RECORD_SIZE_WRITE},
      {"text with one corner", &object, nullptr, &lone, VTDIC_ERR_ARGUMENT},
      {"both records", &object, &circle, &lone, VTDIC_ERR_ARGUMENT},
      {"no record", &object, nullptr, nullptr, VTDIC_ERR_ARGUMENT},
      {"null out", nullptr, &circle, nullptr, VTDIC_ERR_ARGUMENT},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(ds.ConvertDicomAnnObjToVANTROAnnObj(c.out, c.graphic, c.text), c.expected) << c.name;
    // A failed conversion must leave the output untouched, and since the cases share it, a stray
    // object would show here.
    EXPECT_EQ(object, nullptr) << c.name;
  }
}

TEST(AnnotationModuleMissing, AFolderWithoutTheModuleGivesItsCode) {
  TempFolder empty;
  // An empty folder makes loading fail without touching the installed module.
  vtdic::presentation::SetAnnotationModuleFolder(empty.Path());
  VDicomDS ds;
  VtAnnObject *object = nullptr;
  int present[256];
  std::vector<tagDICOMANNPOINT> one = {{1, 1}};
  tagDICOMGRAPHICOBJECT point = Sized<tagDICOMGRAPHICOBJECT>(VTDIC_GRAPHICOBJECT_SIZE);
  point.type = VTDIC_GRAPHIC_POINT;
  point.units = VTDIC_UNITS_PIXEL;
  point.pointCount = 1;
  point.points = one.data();
  EXPECT_EQ(ds.ConvertDicomAnnObjToVANTROAnnObj(&object, &point, nullptr), VTDIC_ERR_ANN_MODULE);
  // The object is still null, which gives an argument error when the module is present. Here the
  // missing module is reported first.
  EXPECT_EQ(ds.ConvertVANTROAnnObjToDicomAnnObjs(object, nullptr, 0), VTDIC_ERR_ANN_MODULE);
  // The record merely serves as a non-null pointer; the call is expected to stop at the missing
  // module before using it.
  EXPECT_EQ(ds.AnnSave(reinterpret_cast<VtAnnObject *>(&point), VTANN_FORMAT_NATIVE, 0, nullptr,
                       0, nullptr),
            VTDIC_ERR_ANN_MODULE);
  EXPECT_EQ(ds.AnnLoad(&object, 0, nullptr), VTDIC_ERR_ANN_MODULE);
  EXPECT_EQ(ds.AnnCount(present, nullptr), VTDIC_ERR_ANN_MODULE);
  EXPECT_EQ(ds.AnnDelete(-1, -1), VTDIC_ERR_ANN_MODULE);
  // Everything else still works.
  EXPECT_EQ(ds.CreateGraphicAnnSQItem(VTDIC_APPEND, "L"), VTDIC_OK);
  // Storing a DICOM record directly involves no module object, so it works without the module.
  EXPECT_EQ(ds.CreateGraphicObject(ds.FindFirstGraphicAnnSQItem(), &point, 0), VTDIC_OK);
  // The folder is not tied to a dataset, so it has to be reset for the tests that follow.
  vtdic::presentation::SetAnnotationModuleFolder("");
}

// A registered table stands in for the module; its missing entries are missing functions.
int32_t CountsNothing(VtAnnObject *, uint32_t *count) {
  *count = 0;
  return VTANN_SUCCESS;
}

TEST(AnnotationModuleRegistration, ATableReplacesTheModule) {
  tagANNMODULE partial = {};
  partial.size = VTANN_MODULE_SIZE;
  partial.getPointCount = CountsNothing;
  tagANNMODULE wrong = partial;
  // Only the size differs from the accepted table, so the refusal can have no other cause.
  wrong.size = 8;
  EXPECT_EQ(VDicomDS::RegisterAnnModule(&wrong), VTDIC_ERR_RECORD_SIZE_WRITE);
  ASSERT_EQ(VDicomDS::RegisterAnnModule(&partial), VTDIC_OK);
  {
    // The dataset is scoped so that it is gone before the table is withdrawn.
    VDicomDS ds;
    int present[256];
    EXPECT_EQ(ds.AnnCount(present, nullptr), VTDIC_ERR_ANN_MODULE); // no load entry
    // The null object is not the reason for this code: the table lacks the functions the
    // conversion needs.
    EXPECT_EQ(ds.ConvertVANTROAnnObjToDicomAnnObjs(nullptr, nullptr, 0), VTDIC_ERR_ANN_MODULE);
  }
  ASSERT_EQ(VDicomDS::RegisterAnnModule(nullptr), VTDIC_OK);
  VDicomDS byName;
  int present[256];
  // Not found, in place of the module error, shows that a working module answered and had no
  // annotations to count.
  EXPECT_EQ(byName.AnnCount(present, nullptr), VTDIC_ERR_ANN_NOT_FOUND); // module back
}

} // namespace
