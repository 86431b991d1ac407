/*
 * Checks that modes 1 and 2 are accepted and return the mode they replace, while 3 and 0 return 0
 * and change nothing: after mode 1 is set, the refused 0 still leaves 1 to be returned.
 */
#include <gtest/gtest.h>

extern "C" int vtdic_c99_select_mode(int mode);

TEST(FlatCore, MemoryAllocationModes) {
  EXPECT_EQ(vtdic_c99_select_mode(3), 0);
  EXPECT_EQ(vtdic_c99_select_mode(2), 1);
  EXPECT_EQ(vtdic_c99_select_mode(1), 2);
  EXPECT_EQ(vtdic_c99_select_mode(0), 0);
  EXPECT_EQ(vtdic_c99_select_mode(1), 1);
}
