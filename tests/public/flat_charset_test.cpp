/*
 * Runs the C99 text round trip and passes when no step fails.
 */
#include <gtest/gtest.h>

extern "C" int vtdic_c99_charset_round_trip(void);

TEST(FlatCharset, RoundTripFromC) { EXPECT_EQ(vtdic_c99_charset_round_trip(), 0); }
