// Annotation files kept in private elements under the annotation creator.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "annotation_module_fixture.h"
#include "presentation_fixtures.h"
#include "temp_folder.h"

namespace {

constexpr char kCreator[] = "VANTRO_ANNOTATION_0013";

class Storage : public AnnotationModuleTest {
protected:
  // A container with n point objects.
  VtAnnObject *Container(int n) {
    VtAnnObject *container = Make(VTANN_TYPE_CONTAINER);
    for (int i = 0; i < n; ++i) {
      VtAnnObject *point = nullptr;
      EXPECT_EQ(create(VTANN_TYPE_POINT, &point), VTANN_SUCCESS);
      _ANNPOINT at = {double(i), double(i)};
      EXPECT_EQ(setPoints(point, &at, 1), VTANN_SUCCESS);
      EXPECT_EQ(define(container, point), VTANN_SUCCESS);
    }
    return container;
  }
  uint16_t Save(int page, uint32_t *tag, int objects = 1, const _SAVEFILEOPTION *options = nullptr) {
    return ds.AnnSave(Container(objects), VTANN_FORMAT_NATIVE, 0, options, page, tag);
  }
  // Objects in page, inner page of the file.
  int Loaded(int page, uint32_t inner = 0) {
    _LOADFILEOPTION options = {VTANN_LOADFILEOPTION_SIZE, inner};
    VtAnnObject *container = nullptr;
    if (ds.AnnLoad(&container, page, &options) != VTDIC_OK)
      return -1;
    Own(container);
    uint32_t count = 0;
    EXPECT_EQ(getObjectCount(container, &count), VTANN_SUCCESS);
    return static_cast<int>(count);
  }
  VDicomDS ds;
};

TEST_F(Storage, FirstSaveMakesTheCreatorLaterSavesReuseIt) {
  uint32_t tag = 0;
  ASSERT_EQ(Save(3, &tag), VTDIC_OK);
  EXPECT_EQ(tag, 0x00510010u);
  EXPECT_EQ(pstest::StringOf(ds, nullptr, 0x00510010), kCreator);
  _DICOMELEMENT *page = pstest::Child(ds, nullptr, 0x00511003);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->vr, VTDIC_VR_CODE('U', 'N'));
  EXPECT_EQ(page->length % 2, 0u);
  tag = 0;
  ASSERT_EQ(Save(4, &tag, 2), VTDIC_OK);
  EXPECT_EQ(tag, 0x00510010u);
  EXPECT_EQ(pstest::Tags(ds, nullptr),
            (std::vector<uint32_t>{0x00510010, 0x00511003, 0x00511004}));
  EXPECT_EQ(Loaded(3), 1);
  EXPECT_EQ(Loaded(4), 2);
  EXPECT_EQ(Loaded(5), -1);
}

TEST_F(Storage, CreatorTagsAskedFor) {
  struct Case {
    const char *name;
    uint32_t tag;
    uint16_t expected;
    uint32_t used;
  } cases[] = {
      {"even group", 0x00520000, VTDIC_ERR_ARGUMENT, 0},
      {"group 0003 is not private", 0x00030000, VTDIC_ERR_ARGUMENT, 0},
      {"group FFFF is not private", 0xFFFF0000, VTDIC_ERR_ARGUMENT, 0},
      {"element 0005", 0x00550005, VTDIC_ERR_ARGUMENT, 0},
      {"element 0100", 0x00550100, VTDIC_ERR_ARGUMENT, 0},
      {"group alone", 0x00550000, VTDIC_OK, 0x00550010},
      {"group and element", 0x00570042, VTDIC_OK, 0x00570042},
  };
  for (const Case &c : cases) {
    VDicomDS fresh;
    uint32_t tag = c.tag;
    EXPECT_EQ(fresh.AnnSave(Container(1), VTANN_FORMAT_NATIVE, 0, nullptr, 0, &tag), c.expected)
        << c.name;
    if (c.expected == VTDIC_OK) {
      EXPECT_EQ(tag, c.used) << c.name;
      EXPECT_EQ(pstest::StringOf(fresh, nullptr, c.used), kCreator) << c.name;
    } else {
      EXPECT_EQ(fresh.GetFirstElement(nullptr, 1, 1), nullptr) << c.name;
    }
  }
  // With a creator in group 0051, another group or element is refused.
  uint32_t tag = 0;
  ASSERT_EQ(Save(0, &tag), VTDIC_OK);
  for (uint32_t other : {0x00530000u, 0x00510011u}) {
    tag = other;
    EXPECT_EQ(Save(1, &tag), VTDIC_ERR_ANN_CREATOR) << std::hex << other;
  }
  tag = 0x00510000;
  EXPECT_EQ(Save(1, &tag), VTDIC_OK);
  EXPECT_EQ(ds.AnnSave(Container(1), VTANN_FORMAT_NATIVE, 0, nullptr, 256, nullptr),
            VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(ds.AnnSave(nullptr, VTANN_FORMAT_NATIVE, 0, nullptr, 2, nullptr), VTDIC_ERR_ARGUMENT);
}

TEST_F(Storage, ASaveTheModuleRefusesLeavesNothing) {
  EXPECT_EQ(ds.AnnSave(Container(1), 2, 0, nullptr, 0, nullptr), VTDIC_ERR_ANN_TYPE);
  EXPECT_EQ(ds.AnnSave(Container(1), VTANN_FORMAT_NATIVE, 1, nullptr, 0, nullptr),
            VTDIC_ERR_MEMORY);
  EXPECT_EQ(ds.GetFirstElement(nullptr, 1, 1), nullptr);
  int present[256];
  EXPECT_EQ(ds.AnnCount(present, nullptr), VTDIC_ERR_ANN_NOT_FOUND);
}

TEST_F(Storage, CountListsThePages) {
  ASSERT_EQ(Save(0, nullptr), VTDIC_OK);
  ASSERT_EQ(Save(7, nullptr), VTDIC_OK);
  int present[256];
  std::memset(present, 0x7F, sizeof present);
  uint32_t tag = 0;
  ASSERT_EQ(ds.AnnCount(present, &tag), VTDIC_OK);
  EXPECT_EQ(tag, 0x00510010u);
  for (int page = 0; page < 256; ++page)
    EXPECT_EQ(present[page], page == 0 || page == 7 ? 1 : 0) << page;
  EXPECT_EQ(ds.AnnCount(nullptr, &tag), VTDIC_ERR_ARGUMENT);
}

TEST_F(Storage, InnerPagesAppendReplaceAndDelete) {
  _SAVEFILEOPTION append = {VTANN_SAVEFILEOPTION_SIZE, VTANN_PAGE_APPEND};
  ASSERT_EQ(Save(2, nullptr, 1, &append), VTDIC_OK); // a new file
  ASSERT_EQ(Save(2, nullptr, 2, &append), VTDIC_OK);
  ASSERT_EQ(Save(2, nullptr, 3, &append), VTDIC_OK);
  EXPECT_EQ(Loaded(2, 0), 1);
  EXPECT_EQ(Loaded(2, 2), 3);
  _SAVEFILEOPTION replace = {VTANN_SAVEFILEOPTION_SIZE, 1};
  ASSERT_EQ(Save(2, nullptr, 5, &replace), VTDIC_OK);
  EXPECT_EQ(Loaded(2, 1), 5);

  EXPECT_EQ(ds.AnnDelete(2, 0), VTDIC_OK);
  EXPECT_EQ(Loaded(2, 0), 5);
  EXPECT_EQ(Loaded(2, 1), 3);
  EXPECT_EQ(Loaded(2, 2), -1);

  // A page the module cannot delete leaves the element as it was.
  _DICOMELEMENT *page = pstest::Child(ds, nullptr, 0x00511002);
  const uint32_t length = page->length;
  EXPECT_EQ(ds.AnnDelete(2, 9), VTDIC_ERR_PRESENTATION);
  EXPECT_EQ(page->length, length);
  EXPECT_EQ(Loaded(2, 1), 3);
  EXPECT_EQ(ds.AnnDelete(3, 0), VTDIC_ERR_ANN_NOT_FOUND);
  EXPECT_EQ(ds.AnnDelete(3, -1), VTDIC_OK); // an absent page is no error
  EXPECT_EQ(ds.AnnDelete(2, -1), VTDIC_OK);
  EXPECT_EQ(pstest::Child(ds, nullptr, 0x00511002), nullptr);
  EXPECT_EQ(ds.AnnDelete(256, -1), VTDIC_ERR_ARGUMENT);
  EXPECT_EQ(ds.AnnDelete(-2, -1), VTDIC_ERR_ARGUMENT);
}

// A module that answers success with a file longer than the one it was given.
int32_t DeletesIntoMore(uint8_t *, uint32_t *size, uint32_t) {
  *size += 64;
  return VTANN_SUCCESS;
}

TEST_F(Storage, ADeletionThatGrowsTheFileIsRefused) {
  ASSERT_EQ(Save(4, nullptr, 2), VTDIC_OK);
  _DICOMELEMENT *saved = pstest::Child(ds, nullptr, 0x00511004);
  ASSERT_NE(saved, nullptr);
  std::vector<uint8_t> file(saved->length);
  ASSERT_TRUE(ds.GetBinaryValue(saved, file.data(), saved->length));

  // A data set bound to the misbehaving module, holding the same page.
  tagANNMODULE table = {};
  table.size = VTANN_MODULE_SIZE;
  table.deletePageMemory = DeletesIntoMore;
  ASSERT_EQ(VDicomDS::RegisterAnnModule(&table), VTDIC_OK);
  VDicomDS other;
  _DICOMELEMENT *creator =
      other.InsertElement(nullptr, 0, 0x00510010, VTDIC_VR_CODE('L', 'O'), 0, 0);
  ASSERT_TRUE(other.SetStringValue(creator, kCreator, 1));
  _DICOMELEMENT *page = other.InsertElement(nullptr, 0, 0x00511004, VTDIC_VR_CODE('U', 'N'), 0, 0);
  ASSERT_TRUE(other.SetBinaryValue(page, file.data(), static_cast<uint32_t>(file.size())));
  const uint16_t result = other.AnnDelete(4, 0);
  ASSERT_EQ(VDicomDS::RegisterAnnModule(nullptr), VTDIC_OK);
  EXPECT_EQ(result, VTDIC_ERR_PRESENTATION);
  ASSERT_EQ(page->length, file.size());
  std::vector<uint8_t> kept(page->length);
  ASSERT_TRUE(other.GetBinaryValue(page, kept.data(), page->length));
  EXPECT_EQ(kept, file);
}

TEST_F(Storage, DeleteEverythingThenNothingLoads) {
  ASSERT_EQ(Save(0, nullptr), VTDIC_OK);
  ASSERT_EQ(Save(255, nullptr), VTDIC_OK);
  EXPECT_EQ(ds.AnnDelete(-1, -1), VTDIC_OK);
  EXPECT_EQ(ds.GetFirstElement(nullptr, 1, 1), nullptr);
  VtAnnObject *container = nullptr;
  EXPECT_EQ(ds.AnnLoad(&container, 0, nullptr), VTDIC_ERR_ANN_NOT_FOUND);
  EXPECT_EQ(ds.AnnDelete(-1, -1), VTDIC_ERR_ANN_NOT_FOUND);
  EXPECT_EQ(ds.AnnLoad(nullptr, 0, nullptr), VTDIC_ERR_ARGUMENT);
}

TEST_F(Storage, PagesSurviveAFileAndDamageIsRefused) {
  ASSERT_EQ(Save(1, nullptr, 4), VTDIC_OK);
  TempFolder folder;
  const std::string file = folder.File("ps.dcm");
  ASSERT_EQ(ds.SaveDS(file.c_str(), 0), VTDIC_OK);
  VDicomDS read;
  ASSERT_EQ(read.LoadDS(file.c_str(), 0), VTDIC_OK);
  VtAnnObject *container = nullptr;
  ASSERT_EQ(read.AnnLoad(&container, 1, nullptr), VTDIC_OK);
  Own(container);
  uint32_t count = 0;
  ASSERT_EQ(getObjectCount(container, &count), VTANN_SUCCESS);
  EXPECT_EQ(count, 4u);

  // Bytes that are not an annotation file.
  _DICOMELEMENT *page = pstest::Child(read, nullptr, 0x00511001);
  ASSERT_TRUE(read.SetBinaryValue(page, "garbage!", 8));
  EXPECT_EQ(read.AnnLoad(&container, 1, nullptr), VTDIC_ERR_PRESENTATION);
}

TEST_F(Storage, OnlyRootLevelCreatorsCount) {
  // A creator inside a sequence item: pages at the root level would have no creator there.
  _DICOMELEMENT *sequence = ds.InsertElement(nullptr, 0, 0x00081250, 0, 0, 0);
  _DICOMELEMENT *item = ds.InsertElement(sequence, 1, 0xFFFEE000, 0, 1, VTDIC_APPEND);
  _DICOMELEMENT *nested = ds.InsertElement(item, 1, 0x00510010, VTDIC_VR_CODE('L', 'O'), 0, 0);
  ASSERT_TRUE(ds.SetStringValue(nested, kCreator, 1));
  EXPECT_EQ(ds.IsAnnPrivateCreatorElement(nested), 0u);
  EXPECT_EQ(ds.FindAnnPrivateCreatorElement(nullptr), nullptr);
  uint32_t tag = 0;
  ASSERT_EQ(Save(0, &tag), VTDIC_OK);
  EXPECT_EQ(tag, 0x00510010u);
  EXPECT_NE(pstest::Child(ds, nullptr, 0x00510010), nullptr);
}

TEST_F(Storage, CreatorElementTests) {
  struct Case {
    const char *name;
    uint32_t tag;
    const char *value;
    unsigned int expected;
  } cases[] = {
      {"the creator", 0x00610010, kCreator, 1},
      {"last creator element", 0x006100FF, kCreator, 1},
      {"element 0x0100", 0x00610100, kCreator, 0},
      {"element 0x000F", 0x0061000F, kCreator, 0},
      {"even group", 0x00620010, kCreator, 0},
      {"group 0007", 0x00070010, kCreator, 0},
      {"other creator", 0x00610010, "VANTRO_ANNOTATION_0014", 0},
      {"prefix only", 0x00610010, "VANTRO_ANNOTATION", 0},
  };
  for (const Case &c : cases) {
    VDicomDS fresh;
    _DICOMELEMENT *element = fresh.InsertElement(nullptr, 0, c.tag, VTDIC_VR_CODE('L', 'O'), 0, 0);
    ASSERT_NE(element, nullptr) << c.name;
    ASSERT_TRUE(fresh.SetStringValue(element, c.value, 1)) << c.name;
    EXPECT_EQ(fresh.IsAnnPrivateCreatorElement(element), c.expected) << c.name;
    EXPECT_EQ(fresh.FindAnnPrivateCreatorElement(nullptr) == element, c.expected == 1) << c.name;
  }
}

TEST_F(Storage, CreatorSlots) {
  _DICOMELEMENT made;
  EXPECT_EQ(ds.CreatePrivateCreatorElement(nullptr, 0), 0u);
  EXPECT_EQ(ds.GetFirstElement(nullptr, 1, 1), nullptr);
  ASSERT_NE(ds.InsertElement(nullptr, 0, 0x00510010, VTDIC_VR_CODE('L', 'O'), 0, 0), nullptr);
  ASSERT_EQ(ds.CreatePrivateCreatorElement(&made, 0), 1u);
  EXPECT_EQ(made.tag, 0x00530010u); // the next group
  EXPECT_EQ(ds.CreatePrivateCreatorElement(&made, 0x00510000), 0u); // taken
  EXPECT_EQ(ds.CreatePrivateCreatorElement(&made, 0x00510020), 1u);
  EXPECT_EQ(made.tag, 0x00510020u);
  EXPECT_EQ(ds.CreatePrivateCreatorElement(&made, 0x00500000), 0u);
  for (uint32_t group = 0x55; group <= 0xFF; group += 2)
    ASSERT_NE(ds.InsertElement(nullptr, 0, group << 16 | 0x10, VTDIC_VR_CODE('L', 'O'), 0, 0),
              nullptr);
  EXPECT_EQ(ds.CreatePrivateCreatorElement(&made, 0), 0u); // every slot taken
  // A save takes the first creator at the root level that carries the creator text.
  uint32_t tag = 0;
  EXPECT_EQ(ds.AnnSave(Container(1), VTANN_FORMAT_NATIVE, 0, nullptr, 0, &tag), VTDIC_OK);
  EXPECT_EQ(tag, 0x00510020u);
}

} // namespace
