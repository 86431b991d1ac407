// Graphic and text objects of annotation items.
#include <gtest/gtest.h>

#include <vector>

#include "presentation_fixtures.h"

namespace {

using pstest::Sized;

constexpr uint32_t kGraphicObjects = 0x00700009;
constexpr uint32_t kTextObjects = 0x00700008;

tagDICOMGRAPHICOBJECT Graphic(uint32_t type, std::vector<tagDICOMANNPOINT> &points,
                              uint32_t filled = 0, uint32_t units = VTDIC_UNITS_PIXEL) {
  tagDICOMGRAPHICOBJECT object = Sized<tagDICOMGRAPHICOBJECT>(VTDIC_GRAPHICOBJECT_SIZE);
  object.layerName = const_cast<char *>("L");
  object.type = type;
  object.units = units;
  object.filled = filled;
  object.pointCount = static_cast<int16_t>(points.size());
  object.points = points.data();
  return object;
}

class Objects : public ::testing::Test {
protected:
  void SetUp() override {
    tagDICOMGRAPHICLAYER layer = Sized<tagDICOMGRAPHICLAYER>(VTDIC_GRAPHICLAYER_SIZE);
    layer.layerName = const_cast<char *>("L");
    unsigned int index;
    ASSERT_EQ(ds.CreateLayer(&layer, &index), VTDIC_OK);
    ASSERT_EQ(ds.CreateGraphicAnnSQItem(VTDIC_APPEND, "L"), VTDIC_OK);
    item = ds.FindFirstGraphicAnnSQItem();
  }
  // Reads object index with room for capacity points.
  tagDICOMGRAPHICOBJECT Read(unsigned int index, std::vector<tagDICOMANNPOINT> &room) {
    tagDICOMGRAPHICOBJECT object = {};
    object.pointCount = static_cast<int16_t>(room.size());
    object.points = room.data();
    EXPECT_EQ(ds.GetGraphicObjectInfo(item, index, &object, VTDIC_GRAPHICOBJECT_SIZE), VTDIC_OK);
    return object;
  }
  VDicomDS ds;
  _DICOMELEMENT *item = nullptr;
};

TEST_F(Objects, EveryGraphicTypeRoundTrips) {
  struct Case {
    uint32_t type;
    const char *text;
    std::vector<tagDICOMANNPOINT> points;
    uint32_t filled;
    uint32_t units;
  } cases[] = {
      {VTDIC_GRAPHIC_POINT, "POINT", {{5, 6}}, 0, VTDIC_UNITS_PIXEL},
      {VTDIC_GRAPHIC_POLYLINE, "POLYLINE", {{0, 0}, {10, 0}, {10, 10}, {0, 0}}, 1,
       VTDIC_UNITS_DISPLAY},
      {VTDIC_GRAPHIC_INTERPOLATED, "INTERPOLATED", {{1, 1}, {2, 4}, {3, 9}}, 0, VTDIC_UNITS_PIXEL},
      {VTDIC_GRAPHIC_CIRCLE, "CIRCLE", {{50, 50}, {60, 50}}, 1, VTDIC_UNITS_PIXEL},
      {VTDIC_GRAPHIC_ELLIPSE, "ELLIPSE", {{0, 5}, {20, 5}, {10, 0}, {10, 10}}, 0,
       VTDIC_UNITS_PIXEL},
  };
  unsigned int index = 0;
  for (Case &c : cases) {
    tagDICOMGRAPHICOBJECT object = Graphic(c.type, c.points, c.filled, c.units);
    ASSERT_EQ(ds.CreateGraphicObject(item, &object, 1), VTDIC_OK) << c.text;
    _DICOMELEMENT *objectItem = ds.GetGraphicObjElement(item, index);
    EXPECT_EQ(pstest::StringOf(ds, objectItem, 0x00700023), c.text);
    EXPECT_EQ(pstest::StringOf(ds, objectItem, 0x00700005),
              c.units == VTDIC_UNITS_DISPLAY ? "DISPLAY" : "PIXEL");
    std::vector<tagDICOMANNPOINT> room(8);
    tagDICOMGRAPHICOBJECT read = Read(index, room);
    EXPECT_EQ(read.size, VTDIC_GRAPHICOBJECT_SIZE);
    EXPECT_EQ(read.type, c.type) << c.text;
    EXPECT_EQ(read.units, c.units) << c.text;
    EXPECT_EQ(read.filled, c.filled) << c.text;
    EXPECT_STREQ(read.layerName, "L");
    ASSERT_EQ(read.pointCount, static_cast<int16_t>(c.points.size())) << c.text;
    for (size_t i = 0; i < c.points.size(); ++i) {
      EXPECT_EQ(room[i].x, c.points[i].x) << c.text << " point " << i;
      EXPECT_EQ(room[i].y, c.points[i].y) << c.text << " point " << i;
    }
    ++index;
  }
  unsigned int count = 0;
  ASSERT_EQ(ds.GetGraphicObjectCount(item, &count), VTDIC_OK);
  EXPECT_EQ(count, 5u);
}

TEST_F(Objects, CapacityAndStoredDataBoundThePointsCopied) {
  std::vector<tagDICOMANNPOINT> five = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}};
  tagDICOMGRAPHICOBJECT object = Graphic(VTDIC_GRAPHIC_POLYLINE, five);
  ASSERT_EQ(ds.CreateGraphicObject(item, &object, 0), VTDIC_OK);
  std::vector<tagDICOMANNPOINT> three(3);
  tagDICOMGRAPHICOBJECT read = Read(0, three);
  EXPECT_EQ(read.pointCount, 3);
  EXPECT_EQ(three[2].x, 3);
  unsigned int count = 0;
  ASSERT_EQ(ds.GetGraphicObjPointCount(item, 0, &count), VTDIC_OK);
  EXPECT_EQ(count, 5u);

  // A file whose Number of Graphic Points claims more than its Graphic Data holds.
  _DICOMELEMENT *number = pstest::Child(ds, ds.GetGraphicObjElement(item, 0), 0x00700021);
  const int16_t claimed = 400;
  ASSERT_TRUE(ds.SetShortValue(number, &claimed, 1));
  ds.FreeValue(number);
  std::vector<tagDICOMANNPOINT> room(500, {-1, -1});
  read = Read(0, room);
  EXPECT_EQ(read.pointCount, 5);
  EXPECT_EQ(room[5].x, -1); // nothing past the data
}

TEST_F(Objects, RefusedGraphicObjectsWriteNothing) {
  std::vector<tagDICOMANNPOINT> points = {{1, 1}};
  struct Case {
    const char *name;
    uint32_t type;
    uint32_t units;
    const char *layer;
    unsigned int check;
    uint16_t expected;
  } cases[] = {
      {"type 0", 0, VTDIC_UNITS_PIXEL, "L", 0, VTDIC_ERR_PRESENTATION},
      {"type 6", 6, VTDIC_UNITS_PIXEL, "L", 0, VTDIC_ERR_PRESENTATION},
      {"units 3", VTDIC_GRAPHIC_POINT, 3, "L", 0, VTDIC_ERR_PRESENTATION},
      {"unknown layer checked", VTDIC_GRAPHIC_POINT, VTDIC_UNITS_PIXEL, "M", 1,
       VTDIC_ERR_PRESENTATION},
  };
  for (const Case &c : cases) {
    tagDICOMGRAPHICOBJECT object = Graphic(c.type, points, 0, c.units);
    object.layerName = const_cast<char *>(c.layer);
    EXPECT_EQ(ds.CreateGraphicObject(item, &object, c.check), c.expected) << c.name;
  }
  tagDICOMGRAPHICOBJECT unchecked = Graphic(VTDIC_GRAPHIC_POINT, points);
  unchecked.layerName = const_cast<char *>("M");
  EXPECT_EQ(ds.CreateGraphicObject(item, &unchecked, 2), VTDIC_OK); // only 1 checks
  tagDICOMGRAPHICOBJECT object = Graphic(VTDIC_GRAPHIC_POINT, points);
  EXPECT_EQ(ds.CreateGraphicObject(nullptr, &object, 0), VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(ds.CreateGraphicObject(item, nullptr, 0), VTDIC_ERR_NULL_RECORD);
  object.size = 28;
  EXPECT_EQ(ds.CreateGraphicObject(item, &object, 0), VTDIC_ERR_RECORD_SIZE_WRITE);
  unsigned int count = 0;
  ASSERT_EQ(ds.GetGraphicObjectCount(item, &count), VTDIC_OK);
  EXPECT_EQ(count, 1u);
}

TEST_F(Objects, ItemWithoutObjectSequencesGetsThem) {
  ASSERT_EQ(pstest::Child(ds, item, kGraphicObjects), nullptr);
  ASSERT_EQ(pstest::Child(ds, item, kTextObjects), nullptr);
  std::vector<tagDICOMANNPOINT> points = {{1, 2}};
  tagDICOMGRAPHICOBJECT object = Graphic(VTDIC_GRAPHIC_POINT, points);
  ASSERT_EQ(ds.CreateGraphicObject(item, &object, 0), VTDIC_OK);
  tagDICOMTEXTOBJECT text = Sized<tagDICOMTEXTOBJECT>(VTDIC_TEXTOBJECT_SIZE);
  float anchor[2] = {3, 4};
  text.text = const_cast<char *>("note");
  text.anchorPoint = anchor;
  text.anchorPointUnits = VTDIC_UNITS_PIXEL;
  ASSERT_EQ(ds.CreateTextObject(item, &text, 0), VTDIC_OK);
  unsigned int graphics = 0, texts = 0;
  ds.GetGraphicObjectCount(item, &graphics);
  ds.GetTextObjectCount(item, &texts);
  EXPECT_EQ(graphics, 1u);
  EXPECT_EQ(texts, 1u);
}

TEST_F(Objects, SetKeepsEveryPointAndRemovalShifts) {
  std::vector<tagDICOMANNPOINT> two = {{1, 1}, {2, 2}};
  tagDICOMGRAPHICOBJECT object = Graphic(VTDIC_GRAPHIC_POLYLINE, two);
  ASSERT_EQ(ds.CreateGraphicObject(item, &object, 0), VTDIC_OK);
  std::vector<tagDICOMANNPOINT> marker = {{9, 9}};
  tagDICOMGRAPHICOBJECT point = Graphic(VTDIC_GRAPHIC_POINT, marker);
  ASSERT_EQ(ds.CreateGraphicObject(item, &point, 0), VTDIC_OK);

  std::vector<tagDICOMANNPOINT> many;
  for (int i = 0; i < 1000; ++i)
    many.push_back({static_cast<float>(i), static_cast<float>(-i)});
  tagDICOMGRAPHICOBJECT changed = Graphic(VTDIC_GRAPHIC_INTERPOLATED, many, 1);
  ASSERT_EQ(ds.SetGraphicObjectInfo(item, 0, &changed), VTDIC_OK);
  std::vector<tagDICOMANNPOINT> room(1000);
  tagDICOMGRAPHICOBJECT read = Read(0, room);
  EXPECT_EQ(read.type, static_cast<uint32_t>(VTDIC_GRAPHIC_INTERPOLATED));
  EXPECT_EQ(read.filled, 1u);
  ASSERT_EQ(read.pointCount, 1000);
  EXPECT_EQ(room[999].x, 999);
  EXPECT_EQ(room[999].y, -999);
  EXPECT_EQ(ds.SetGraphicObjectInfo(item, 5, &changed), VTDIC_OK); // no such object: nothing
  changed.type = 9;
  EXPECT_EQ(ds.SetGraphicObjectInfo(item, 0, &changed), VTDIC_ERR_PRESENTATION);

  // A stored type text that is not one of the five reads as a point.
  ASSERT_TRUE(ds.SetStringValue(pstest::Child(ds, ds.GetGraphicObjElement(item, 1), 0x00700023),
                                "SQUIGGLE", 1));
  ds.FreeValue(pstest::Child(ds, ds.GetGraphicObjElement(item, 1), 0x00700023));
  read = Read(1, room);
  EXPECT_EQ(read.type, static_cast<uint32_t>(VTDIC_GRAPHIC_POINT));

  EXPECT_EQ(ds.RemoveGraphicObject(item, 0), VTDIC_OK);
  read = Read(0, room);
  EXPECT_EQ(read.pointCount, 1); // the point object moved up
  EXPECT_EQ(room[0].x, 9);
  EXPECT_EQ(ds.RemoveAllGraphicObjects(item), VTDIC_OK);
  unsigned int count = 9;
  ASSERT_EQ(ds.GetGraphicObjectCount(item, &count), VTDIC_OK);
  EXPECT_EQ(count, 0u);
  EXPECT_NE(pstest::Child(ds, item, kGraphicObjects), nullptr);
  EXPECT_EQ(ds.RemoveGraphicObject(nullptr, 0), VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(ds.RemoveAllGraphicObjects(nullptr), VTDIC_ERR_ARGUMENT);
}

// A refused change must not write the parts that come before the refused one: the units are
// written first, so a new unit with a bad type would otherwise stay behind.
TEST_F(Objects, RefusedChangesLeaveTheObjectAsItWas) {
  std::vector<tagDICOMANNPOINT> points = {{1, 2}};
  tagDICOMGRAPHICOBJECT object = Graphic(VTDIC_GRAPHIC_POINT, points);
  ASSERT_EQ(ds.CreateGraphicObject(item, &object, 0), VTDIC_OK);
  std::vector<tagDICOMANNPOINT> moved = {{7, 8}, {9, 10}};
  struct Case {
    const char *name;
    uint32_t type;
    uint32_t units;
  } cases[] = {
      {"display units, type 9", 9, VTDIC_UNITS_DISPLAY},
      {"display units, type 0", 0, VTDIC_UNITS_DISPLAY},
      {"units 3, polyline", VTDIC_GRAPHIC_POLYLINE, 3},
  };
  for (const Case &c : cases) {
    tagDICOMGRAPHICOBJECT change = Graphic(c.type, moved, 1, c.units);
    EXPECT_EQ(ds.SetGraphicObjectInfo(item, 0, &change), VTDIC_ERR_PRESENTATION) << c.name;
    std::vector<tagDICOMANNPOINT> room(4);
    tagDICOMGRAPHICOBJECT read = Read(0, room);
    EXPECT_EQ(read.units, static_cast<uint32_t>(VTDIC_UNITS_PIXEL)) << c.name;
    EXPECT_EQ(read.type, static_cast<uint32_t>(VTDIC_GRAPHIC_POINT)) << c.name;
    EXPECT_EQ(read.filled, 0u) << c.name;
    ASSERT_EQ(read.pointCount, 1) << c.name;
    EXPECT_EQ(room[0].x, 1) << c.name;
  }
}

tagDICOMTEXTOBJECT Text(const char *text, float *topLeft, float *bottomRight, float *anchor) {
  tagDICOMTEXTOBJECT object = Sized<tagDICOMTEXTOBJECT>(VTDIC_TEXTOBJECT_SIZE);
  object.layerName = const_cast<char *>("L");
  object.text = const_cast<char *>(text);
  object.topLeft = topLeft;
  object.bottomRight = bottomRight;
  object.boundingBoxUnits = VTDIC_UNITS_PIXEL;
  object.anchorPoint = anchor;
  object.anchorPointUnits = VTDIC_UNITS_DISPLAY;
  object.anchorPointVisible = 1;
  return object;
}

TEST_F(Objects, TextObjectsWriteOnlyThePartsGiven) {
  float tl[2] = {1, 2}, br[2] = {30, 40}, anchor[2] = {0.5f, 0.25f};
  struct Case {
    const char *name;
    float *topLeft, *bottomRight, *anchor;
    uint32_t justification;
    std::vector<uint32_t> tags;
    uint32_t readJustification;
  } cases[] = {
      {"box", tl, br, nullptr, 1,
       {0x00700003, 0x00700006, 0x00700010, 0x00700011, 0x00700012}, 1},
      {"anchor", nullptr, nullptr, anchor, 1, {0x00700004, 0x00700006, 0x00700014, 0x00700015},
       0},
      {"both, justification 7", tl, br, anchor, 7,
       {0x00700003, 0x00700004, 0x00700006, 0x00700010, 0x00700011, 0x00700012, 0x00700014,
        0x00700015},
       0},
  };
  unsigned int index = 0;
  for (Case &c : cases) {
    tagDICOMTEXTOBJECT object = Text("hello", c.topLeft, c.bottomRight, c.anchor);
    object.justification = c.justification;
    ASSERT_EQ(ds.CreateTextObject(item, &object, 1), VTDIC_OK) << c.name;
    EXPECT_EQ(pstest::Tags(ds, ds.GetTextObjElement(item, index)), c.tags) << c.name;
    tagDICOMTEXTOBJECT read = {};
    ASSERT_EQ(ds.GetTextObjectInfo(item, index, &read, sizeof read), VTDIC_OK);
    EXPECT_STREQ(read.text, "hello "); // ST values read back with their pad space
    EXPECT_STREQ(read.layerName, "L");
    EXPECT_EQ(read.justification, c.readJustification) << c.name;
    EXPECT_EQ(read.topLeft != nullptr, c.topLeft != nullptr) << c.name;
    EXPECT_EQ(read.anchorPoint != nullptr, c.anchor != nullptr) << c.name;
    if (read.bottomRight) {
      EXPECT_EQ(read.bottomRight[1], 40);
      EXPECT_EQ(read.boundingBoxUnits, static_cast<uint32_t>(VTDIC_UNITS_PIXEL));
    }
    if (read.anchorPoint) {
      EXPECT_EQ(read.anchorPoint[0], 0.5f);
      EXPECT_EQ(read.anchorPointUnits, static_cast<uint32_t>(VTDIC_UNITS_DISPLAY));
      EXPECT_EQ(read.anchorPointVisible, 1u);
    }
    ++index;
  }
}

TEST_F(Objects, RefusedTextObjects) {
  float corner[2] = {1, 1}, anchor[2] = {2, 2};
  tagDICOMTEXTOBJECT lone = Text("x", corner, nullptr, nullptr);
  tagDICOMTEXTOBJECT nowhere = Text("x", nullptr, nullptr, nullptr);
  tagDICOMTEXTOBJECT badUnits = Text("x", nullptr, nullptr, anchor);
  badUnits.anchorPointUnits = 0;
  tagDICOMTEXTOBJECT unknownLayer = Text("x", nullptr, nullptr, anchor);
  unknownLayer.layerName = const_cast<char *>("M");
  tagDICOMTEXTOBJECT wrongSize = Text("x", nullptr, nullptr, anchor);
  wrongSize.size = 40;
  struct Case {
    const char *name;
    _DICOMELEMENT *item;
    tagDICOMTEXTOBJECT *object;
    uint16_t expected;
  } cases[] = {
      {"one corner", item, &lone, VTDIC_ERR_ARGUMENT},
      {"neither box nor anchor", item, &nowhere, VTDIC_ERR_ARGUMENT},
      {"anchor units 0", item, &badUnits, VTDIC_ERR_PRESENTATION},
      {"layer not a layer", item, &unknownLayer, VTDIC_ERR_PRESENTATION},
      {"record size", item, &wrongSize, VTDIC_ERR_RECORD_SIZE_WRITE},
      {"null item", nullptr, &badUnits, VTDIC_ERR_ARGUMENT},
      {"null record", item, nullptr, VTDIC_ERR_NULL_RECORD},
  };
  for (const Case &c : cases)
    EXPECT_EQ(ds.CreateTextObject(c.item, c.object, 1), c.expected) << c.name;
  unsigned int count = 9;
  ASSERT_EQ(ds.GetTextObjectCount(item, &count), VTDIC_OK);
  EXPECT_EQ(count, 0u);
}

TEST_F(Objects, TextChangesAndRemovals) {
  float anchor[2] = {2, 2}, tl[2] = {0, 0}, br[2] = {4, 4}, moved[2] = {8, 8};
  tagDICOMTEXTOBJECT object = Text("first", nullptr, nullptr, anchor);
  ASSERT_EQ(ds.CreateTextObject(item, &object, 0), VTDIC_OK);
  tagDICOMTEXTOBJECT change = Text("second", tl, br, moved);
  change.justification = VTDIC_JUSTIFY_CENTER;
  ASSERT_EQ(ds.SetTextObjectInfo(item, 0, &change), VTDIC_OK);
  tagDICOMTEXTOBJECT read = {};
  ASSERT_EQ(ds.GetTextObjectInfo(item, 0, &read, sizeof read), VTDIC_OK);
  EXPECT_STREQ(read.text, "second");
  ASSERT_NE(read.anchorPoint, nullptr);
  EXPECT_EQ(read.anchorPoint[1], 8);
  ASSERT_NE(read.topLeft, nullptr);
  EXPECT_EQ(read.justification, static_cast<uint32_t>(VTDIC_JUSTIFY_CENTER));

  // A corner stored with one value gives no pointer.
  _DICOMELEMENT *corner = pstest::Child(ds, ds.GetTextObjElement(item, 0), 0x00700010);
  const float one = 1;
  ASSERT_TRUE(ds.SetFloatValue(corner, &one, 1));
  ds.FreeValue(corner);
  ASSERT_EQ(ds.GetTextObjectInfo(item, 0, &read, sizeof read), VTDIC_OK);
  EXPECT_EQ(read.topLeft, nullptr);

  // An anchor element that holds items cannot take the point: the text written before it is
  // put back.
  _DICOMELEMENT *objectItem = ds.GetTextObjElement(item, 0);
  ds.DeleteElement(pstest::Child(ds, objectItem, 0x00700014));
  ASSERT_NE(ds.InsertElement(objectItem, 1, 0x00700014, VTDIC_VR_CODE('S', 'Q'), 1, 0), nullptr);
  tagDICOMTEXTOBJECT refused = Text("third", nullptr, nullptr, anchor);
  EXPECT_EQ(ds.SetTextObjectInfo(item, 0, &refused), VTDIC_ERR_PRESENTATION);
  ASSERT_EQ(ds.GetTextObjectInfo(item, 0, &read, sizeof read), VTDIC_OK);
  EXPECT_STREQ(read.text, "second");

  EXPECT_EQ(ds.GetTextObjectInfo(item, 0, &read, 40), VTDIC_ERR_RECORD_SIZE);
  EXPECT_EQ(ds.GetTextObjectInfo(item, 0, nullptr, sizeof read), VTDIC_ERR_NULL_RECORD);
  EXPECT_EQ(ds.SetTextObjectInfo(item, 3, &change), VTDIC_OK); // no such object
  ASSERT_EQ(ds.CreateTextObject(item, &object, 0), VTDIC_OK);
  EXPECT_EQ(ds.RemoveTextObject(item, 0), VTDIC_OK);
  ASSERT_EQ(ds.GetTextObjectInfo(item, 0, &read, sizeof read), VTDIC_OK);
  EXPECT_STREQ(read.text, "first ");
  EXPECT_EQ(ds.RemoveLayerTextObjects(item), VTDIC_OK);
  unsigned int count = 9;
  ASSERT_EQ(ds.GetLayerTextObjectCount(item, &count), VTDIC_OK);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(ds.RemoveLayerTextObjects(nullptr), VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(ds.GetTextObjectCount(item, nullptr), VTDIC_ERR_ARGUMENT);
}

// A file can hold any VR under these tags; writing into a value that is not a sequence fails
// and leaves the item as it was.
TEST_F(Objects, SequencesThatAreValuesRefuseObjectsCleanly) {
  VDicomDS image;
  pstest::MakeImage(image, "1.9.1.1", "1.9.1", "");
  ASSERT_EQ(ds.AddPresStateImageRefByDS(&image, nullptr, 0), VTDIC_OK);
  for (uint32_t tag : {kGraphicObjects, kTextObjects, 0x00081140u}) {
    _DICOMELEMENT *valued = ds.InsertElement(item, 1, tag, VTDIC_VR_CODE('L', 'O'), 0, 0);
    ASSERT_TRUE(ds.SetStringValue(valued, "value", 1));
  }
  const std::vector<uint32_t> before = pstest::Tags(ds, item);
  std::vector<tagDICOMANNPOINT> points = {{1, 1}};
  tagDICOMGRAPHICOBJECT graphic = Graphic(VTDIC_GRAPHIC_POINT, points);
  EXPECT_EQ(ds.CreateGraphicObject(item, &graphic, 0), VTDIC_ERR_PRESENTATION);
  float anchor[2] = {1, 1};
  tagDICOMTEXTOBJECT text = Sized<tagDICOMTEXTOBJECT>(VTDIC_TEXTOBJECT_SIZE);
  text.anchorPoint = anchor;
  text.anchorPointUnits = VTDIC_UNITS_PIXEL;
  EXPECT_EQ(ds.CreateTextObject(item, &text, 0), VTDIC_ERR_PRESENTATION);
  EXPECT_EQ(ds.AddLayerImageRef(item, "1.9.1.1"), VTDIC_ERR_PRESENTATION);
  EXPECT_EQ(pstest::Tags(ds, item), before);
  for (_DICOMELEMENT *e = ds.GetChildElement(item, 1); e; e = ds.GetNextElement(e, 1, 1))
    EXPECT_EQ(ds.GetChildElement(e, 1), nullptr) << std::hex << e->tag;
}

} // namespace
