/*
 * Runs the C99 steps for modules, directory keys and conformance.
 */
#include <gtest/gtest.h>

extern "C" int vtdic_c99_modules_and_keys(void);

TEST(FlatModules, ModulesKeysAndConformanceFromC) { EXPECT_EQ(vtdic_c99_modules_and_keys(), 0); }
