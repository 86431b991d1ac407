// The real annotation module, loaded the way the library loads it, for tests that build and
// inspect module objects.
#ifndef VTDIC_TESTS_PRESENTATION_ANNOTATION_MODULE_FIXTURE_H
#define VTDIC_TESTS_PRESENTATION_ANNOTATION_MODULE_FIXTURE_H

#include <gtest/gtest.h>

#include <vector>

#include <vtmodules/annotation.h>

#include "platform/module.h"

// Loads the annotation module and binds its entry points to member pointers, so that tests call
// create, setPoints and the others directly. Objects from Make, MakeRect or Own are destroyed in
// TearDown before the module is unloaded, because destroy is itself code in that module. A derived
// SetUp must call this one before it makes objects.
class AnnotationModuleTest : public ::testing::Test {
protected:
  void SetUp() override {
    library_ = vtdic::platform::LoadModule(VTANN_MODULE_NAME);
    ASSERT_NE(library_, nullptr);
// The same entry lists also declare the members below, so an entry added to a list is both
// declared and resolved.
#define VTANN_TEST_RESOLVE(field, name, type)                                                      \
  field = vtdic::platform::FindEntry<type *>(library_, #name);                                     \
  ASSERT_NE(field, nullptr);
    VTANN_ENTRY_POINTS(VTANN_TEST_RESOLVE)
    VTANN_EXTRA_ENTRY_POINTS(VTANN_TEST_RESOLVE)
#undef VTANN_TEST_RESOLVE
  }
  void TearDown() override {
    for (VtAnnObject *object : owned_)
      destroy(object);
    vtdic::platform::UnloadModule(library_);
  }
  // An object released after the test.
  VtAnnObject *Own(VtAnnObject *object) {
    if (object)
      owned_.push_back(object);
    return object;
  }
  VtAnnObject *Make(uint32_t type, std::vector<_ANNPOINT> points = {}, uint32_t fill = 0) {
    VtAnnObject *object = nullptr;
    EXPECT_EQ(create(type, &object), VTANN_SUCCESS);
    if (!points.empty()) {
      EXPECT_EQ(setPoints(object, points.data(), static_cast<uint32_t>(points.size())),
                VTANN_SUCCESS);
    }
    // Containers are left without a fill mode.
    if (type != VTANN_TYPE_CONTAINER) {
      EXPECT_EQ(setFillMode(object, fill), VTANN_SUCCESS);
    }
    return Own(object);
  }
  VtAnnObject *MakeRect(uint32_t type, _ANNRECT rect, uint32_t fill = 0, const char *text = nullptr) {
    VtAnnObject *object = Make(type, {}, fill);
    EXPECT_EQ(setRect(object, &rect), VTANN_SUCCESS);
    if (text) {
      EXPECT_EQ(setText(object, text), VTANN_SUCCESS);
    }
    return object;
  }
  std::vector<_ANNPOINT> PointsOf(VtAnnObject *object) {
    uint32_t count = 0;
    EXPECT_EQ(getPointCount(object, &count), VTANN_SUCCESS);
    std::vector<_ANNPOINT> points(count);
    // An object without points gives an empty vector and no read call.
    if (count) {
      EXPECT_EQ(getPoints(object, points.data(), count), VTANN_SUCCESS);
    }
    return points;
  }
  uint32_t TypeOf(VtAnnObject *object) {
    // Starts at a value that shows up in a comparison if getType writes nothing.
    uint32_t type = 0xFFFF;
    EXPECT_EQ(getType(object, &type), VTANN_SUCCESS);
    return type;
  }

#define VTANN_TEST_MEMBER(field, name, type) type *field = nullptr;
  VTANN_ENTRY_POINTS(VTANN_TEST_MEMBER)
  VTANN_EXTRA_ENTRY_POINTS(VTANN_TEST_MEMBER)
#undef VTANN_TEST_MEMBER

private:
  void *library_ = nullptr;
  std::vector<VtAnnObject *> owned_;
};

#endif
