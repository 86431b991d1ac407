// The flat imaging functions from C (flat_imaging_c99.c).
#include <gtest/gtest.h>

extern "C" int vtdic_c99_imaging(void);

TEST(FlatImaging, FramesAndTablesFromC) { EXPECT_EQ(vtdic_c99_imaging(), 0); }
