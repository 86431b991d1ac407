// The flat functions of the secure channels from C (flat_secure_c99.c) through the shared
// library.
#include <gtest/gtest.h>

#include <vtdic/flat.h>

extern "C" int vtdic_c99_secure(void);

TEST(FlatSecure, CCallerSetsUpTlsAndIscl) {
  ASSERT_EQ(V_DicomStartUp(), VTDIC_OK);
  EXPECT_EQ(vtdic_c99_secure(), 0);
}
