/*
 * Has a C routine make an annotation object, then destroys it with V_AnnDestroy as looked up in
 * the shared library; the library is closed only after the object is gone.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

#include <vtdic/annotation.h>

extern "C" int vtdic_c99_presentation(VtAnnObject **made);

TEST(FlatPresentation, PresentationStateFromC) {
  VtAnnObject *made = nullptr;
  EXPECT_EQ(vtdic_c99_presentation(&made), 0);
  // The module object belongs to the caller: released through the module itself.
  void *module = dlopen((std::string(VTDIC_TEST_OUT_DIR) + "/libVTRAN14N.so").c_str(), RTLD_NOW);
  ASSERT_NE(module, nullptr);
  auto destroy = reinterpret_cast<VtAnnDestroyFn *>(dlsym(module, "V_AnnDestroy"));
  ASSERT_NE(destroy, nullptr);
  if (made) {
    EXPECT_EQ(destroy(made), VTANN_SUCCESS);
  }
  dlclose(module);
}
