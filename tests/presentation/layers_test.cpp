// Graphic layers and the annotation items on them.
#include <gtest/gtest.h>

#include <string>

#include "presentation_fixtures.h"

namespace {

using pstest::Sized;

tagDICOMGRAPHICLAYER Layer(const char *name, int32_t order) {
  tagDICOMGRAPHICLAYER layer = Sized<tagDICOMGRAPHICLAYER>(VTDIC_GRAPHICLAYER_SIZE);
  layer.layerName = const_cast<char *>(name);
  layer.layerOrder = order;
  return layer;
}

class Layers : public ::testing::Test {
protected:
  unsigned int Create(const char *name, int32_t order = 1) {
    tagDICOMGRAPHICLAYER layer = Layer(name, order);
    unsigned int index = 99;
    EXPECT_EQ(ds.CreateLayer(&layer, &index), VTDIC_OK) << name;
    return index;
  }
  unsigned int Count() {
    unsigned int count = 0;
    EXPECT_EQ(ds.GetLayerCount(&count), VTDIC_OK);
    return count;
  }
  std::vector<std::string> AnnotationLayers() {
    std::vector<std::string> names;
    for (_DICOMELEMENT *item = ds.FindFirstGraphicAnnSQItem(); item;
         item = ds.FindNextGraphicAnnSQItem(item))
      names.push_back(ds.GetLayerName(item) ? ds.GetLayerName(item) : "");
    return names;
  }
  VDicomDS ds;
};

TEST_F(Layers, CreateAndReadBack) {
  int16_t gray = 4000;
  int16_t rgb[3] = {255, 128, 0};
  tagDICOMGRAPHICLAYER layer = Layer("FIRST", 3);
  layer.recommendedGrayscale = &gray;
  layer.recommendedRGB = rgb;
  layer.description = const_cast<char *>("the first layer");
  unsigned int index = 99;
  ASSERT_EQ(ds.CreateLayer(&layer, &index), VTDIC_OK);
  EXPECT_EQ(index, 0u);
  EXPECT_EQ(Create("SECOND", 1), 1u);

  tagDICOMGRAPHICLAYER read;
  ASSERT_EQ(ds.GetLayerInfo(0, &read, sizeof read), VTDIC_OK);
  EXPECT_STREQ(read.layerName, "FIRST");
  EXPECT_EQ(read.layerOrder, 3);
  ASSERT_NE(read.recommendedGrayscale, nullptr);
  EXPECT_EQ(*read.recommendedGrayscale, 4000);
  ASSERT_NE(read.recommendedRGB, nullptr);
  EXPECT_EQ(read.recommendedRGB[1], 128);
  EXPECT_STREQ(read.description, "the first layer");
  ASSERT_EQ(ds.GetLayerInfo(1, &read, sizeof read), VTDIC_OK);
  EXPECT_EQ(read.recommendedGrayscale, nullptr);
  EXPECT_EQ(read.recommendedRGB, nullptr);
  EXPECT_EQ(read.description, nullptr);

  int found = 0;
  EXPECT_EQ(ds.GetLayerIndex("SECOND", &found), VTDIC_OK);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(ds.GetLayerIndex("THIRD", &found), VTDIC_OK);
  EXPECT_EQ(found, -1);
  EXPECT_EQ(ds.GetLayerElementByName("SECOND"), ds.GetLayerElementByIndex(1));
  EXPECT_EQ(ds.GetLayerElementByIndex(2), nullptr);
}

TEST_F(Layers, Refusals) {
  tagDICOMGRAPHICLAYER layer = Layer("ONLY", 1);
  unsigned int index = 0;
  struct Case {
    const char *name;
    uint16_t result;
  } cases[] = {
      {"null record", ds.CreateLayer(nullptr, &index)},
      {"null index", ds.CreateLayer(&layer, nullptr)},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.result, VTDIC_ERR_ARGUMENT) << c.name;
  tagDICOMGRAPHICLAYER small = Layer("ONLY", 1);
  small.size = 24;
  EXPECT_EQ(ds.CreateLayer(&small, &index), VTDIC_ERR_RECORD_SIZE_WRITE);
  EXPECT_EQ(ds.GetFirstElement(nullptr, 1, 1), nullptr);
  ASSERT_EQ(ds.CreateLayer(&layer, &index), VTDIC_OK);
  EXPECT_EQ(ds.CreateLayer(&layer, &index), VTDIC_ERR_ARGUMENT); // the name is taken
  EXPECT_EQ(Count(), 1u);

  tagDICOMGRAPHICLAYER read;
  EXPECT_EQ(ds.GetLayerInfo(1, &read, sizeof read), VTDIC_ERR_READ);
  EXPECT_EQ(ds.GetLayerInfo(0, &read, 24), VTDIC_ERR_RECORD_SIZE);
  EXPECT_EQ(ds.GetLayerInfo(0, nullptr, sizeof read), VTDIC_ERR_NULL_RECORD);
  EXPECT_EQ(ds.SetLayerInfo(1, &layer), VTDIC_ERR_READ);
  EXPECT_EQ(ds.SetLayerInfo(0, &small), VTDIC_ERR_RECORD_SIZE_WRITE);
  EXPECT_EQ(ds.RemoveLayerByName("NONE", 0), VTDIC_ERR_READ);
  EXPECT_EQ(ds.RemoveLayerByName(nullptr, 0), VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(ds.RemoveLayerByIndex(4, 0), VTDIC_ERR_READ);
}

TEST_F(Layers, ValuesWithTooFewNumbersGiveNoPointer) {
  Create("ONE");
  _DICOMELEMENT *item = ds.GetLayerElementByIndex(0);
  const int16_t two[2] = {1, 2};
  ds.SetShortValue(ds.InsertElement(item, 1, 0x00700067, 0, 0, 0), two, 2);
  tagDICOMGRAPHICLAYER read;
  ASSERT_EQ(ds.GetLayerInfo(0, &read, sizeof read), VTDIC_OK);
  EXPECT_EQ(read.recommendedRGB, nullptr);
}

TEST_F(Layers, SetChangesTheNamedValues) {
  Create("OLD", 1);
  Create("OTHER", 2);
  tagDICOMGRAPHICLAYER layer = Layer("NEW", 5);
  layer.description = const_cast<char *>("renamed");
  ASSERT_EQ(ds.SetLayerInfo(0, &layer), VTDIC_OK);
  tagDICOMGRAPHICLAYER read;
  ASSERT_EQ(ds.GetLayerInfo(0, &read, sizeof read), VTDIC_OK);
  EXPECT_STREQ(read.layerName, "NEW");
  EXPECT_EQ(read.layerOrder, 5);
  EXPECT_STREQ(read.description, "renamed");
  tagDICOMGRAPHICLAYER clash = Layer("OTHER", 1);
  EXPECT_EQ(ds.SetLayerInfo(0, &clash), VTDIC_ERR_ARGUMENT);
}

TEST_F(Layers, RemovalWithAndWithoutAnnotations) {
  Create("A");
  Create("B");
  Create("C");
  for (const char *name : {"A", "B", "A", "C"})
    ASSERT_EQ(ds.CreateGraphicAnnSQItem(VTDIC_APPEND, name), VTDIC_OK);
  EXPECT_EQ(ds.RemoveLayerByName("B", 0), VTDIC_OK);
  EXPECT_EQ(Count(), 2u);
  EXPECT_EQ(AnnotationLayers(), (std::vector<std::string>{"A", "B", "A", "C"}));
  EXPECT_EQ(ds.RemoveLayerByIndex(0, 1), VTDIC_OK); // A, with its annotations
  EXPECT_EQ(AnnotationLayers(), (std::vector<std::string>{"B", "C"}));
  tagDICOMGRAPHICLAYER read;
  ASSERT_EQ(ds.GetLayerInfo(0, &read, sizeof read), VTDIC_OK);
  EXPECT_STREQ(read.layerName, "C");

  Create("B");
  EXPECT_EQ(ds.RemoveAllLayers(1), VTDIC_OK);
  EXPECT_EQ(Count(), 0u);
  EXPECT_EQ(pstest::Child(ds, nullptr, 0x00700060), nullptr);
  EXPECT_TRUE(AnnotationLayers().empty());
}

TEST_F(Layers, AnnotationItemsInOrder) {
  ASSERT_EQ(ds.CreateGraphicAnnSQItem(0, "SECOND"), VTDIC_OK);
  ASSERT_EQ(ds.CreateGraphicAnnSQItem(0, "FIRST"), VTDIC_OK);
  ASSERT_EQ(ds.CreateGraphicAnnSQItem(50, "LAST"), VTDIC_OK); // past the end: appended
  ASSERT_EQ(ds.CreateGraphicAnnSQItem(VTDIC_APPEND, nullptr), VTDIC_OK);
  EXPECT_EQ(AnnotationLayers(), (std::vector<std::string>{"FIRST", "SECOND", "LAST", ""}));
  _DICOMELEMENT *item = ds.FindFirstGraphicAnnSQItem();
  EXPECT_EQ(pstest::Tags(ds, item), std::vector<uint32_t>{0x00700002}); // no empty sequences
  EXPECT_EQ(ds.SetLayerName(item, "RENAMED"), VTDIC_OK);
  EXPECT_STREQ(ds.GetLayerName(item), "RENAMED");
  EXPECT_EQ(ds.SetLayerName(nullptr, "X"), VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(ds.SetLayerName(item, nullptr), VTDIC_ERR_ARGUMENT);
}

TEST_F(Layers, ImageReferencesOfAnItem) {
  VDicomDS image;
  pstest::MakeImage(image, "1.9.1.1", "1.9.1", "1.9");
  const int32_t frames[] = {2, 4, 6};
  ASSERT_EQ(ds.AddPresStateImageRefByDS(&image, frames, 3), VTDIC_OK);
  VDicomDS other;
  pstest::MakeImage(other, "1.9.1.2", "1.9.1", "1.9");
  ASSERT_EQ(ds.AddPresStateImageRefByDS(&other, nullptr, 0), VTDIC_OK);
  ASSERT_EQ(ds.CreateGraphicAnnSQItem(VTDIC_APPEND, "L"), VTDIC_OK);
  ASSERT_EQ(ds.CreateGraphicAnnSQItem(VTDIC_APPEND, "L"), VTDIC_OK);
  _DICOMELEMENT *item = ds.FindFirstGraphicAnnSQItem();
  _DICOMELEMENT *second = ds.FindNextGraphicAnnSQItem(item);

  EXPECT_EQ(ds.AddLayerImageRef(item, "1.9.1.1"), VTDIC_OK);
  EXPECT_EQ(ds.AddLayerImageRef(item, "1.9.1.2"), VTDIC_OK);
  EXPECT_EQ(ds.AddLayerImageRef(second, "1.9.1.2"), VTDIC_OK);
  EXPECT_EQ(ds.AddLayerImageRef(item, "1.9.9"), VTDIC_ERR_PRESENTATION); // not referenced
  EXPECT_EQ(ds.AddLayerImageRef(nullptr, "1.9.1.1"), VTDIC_ERR_ARGUMENT);
  unsigned int count = 0;
  ASSERT_EQ(ds.GetLayerImageRefCount(item, &count), VTDIC_OK);
  EXPECT_EQ(count, 2u);
  EXPECT_STREQ(ds.GetLayerImageRefSOPInstance(item, 1), "1.9.1.2");
  _DICOMELEMENT *copied = ds.GetLayerImageRefElement(item, "1.9.1.1");
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(pstest::StringOf(ds, copied, 0x00081150), "1.2.840.10008.5.1.4.1.1.7");
  _DICOMELEMENT *numbers = pstest::Child(ds, copied, 0x00081160);
  ASSERT_NE(numbers, nullptr);
  ASSERT_EQ(ds.GetCountValue(numbers), 3u);
  EXPECT_EQ(ds.GetLongValue(numbers, 2, 1)[0], 6);
  EXPECT_EQ(pstest::Child(ds, ds.GetLayerImageRefElement(item, "1.9.1.2"), 0x00081160), nullptr);

  EXPECT_EQ(ds.RemoveImageRefFromLayer(item, "1.9.1.1"), VTDIC_OK);
  ASSERT_EQ(ds.GetLayerImageRefCount(item, &count), VTDIC_OK);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(ds.RemoveAllImageRefFromAllLayers(), VTDIC_OK);
  for (_DICOMELEMENT *each : {item, second}) {
    ASSERT_EQ(ds.GetLayerImageRefCount(each, &count), VTDIC_OK);
    EXPECT_EQ(count, 0u);
  }
  EXPECT_NE(ds.GetPresStateImageRefBySOPInstance("1.9.1.1"), nullptr); // the state's own stay
  EXPECT_EQ(ds.GetLayerImageRefCount(item, nullptr), VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(ds.RemoveAllImageRefsFromLayer(nullptr), VTDIC_ERR_ARGUMENT);
}

} // namespace
