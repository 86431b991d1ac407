// The flat functions of the network, through the shared library.
#include <gtest/gtest.h>

#include <vtdic/flat.h>

// Both return 0 on success, else the number of the failed step.
extern "C" int vtdic_c99_association(void);
extern "C" int vtdic_c99_loopback(void);

TEST(FlatNet, AssociationFromC) { EXPECT_EQ(vtdic_c99_association(), 0); }

TEST(FlatNet, LoopbackConnectionFromC) { EXPECT_EQ(vtdic_c99_loopback(), 0); }

// Pumping is refused after the shut-down. The final start-up leaves the library started for
// whatever runs next in this process.
TEST(FlatNet, NullHandlesAreIgnoredOnRelease) {
  V_DicomFreeAssociate(nullptr);
  V_DicomFreeNet(nullptr);
  V_DicomShutDown();
  EXPECT_EQ(V_DicomPumpEvents(0), VTDIC_ERR_NOT_STARTED);
  EXPECT_EQ(V_DicomStartUp(), VTDIC_OK);
}
