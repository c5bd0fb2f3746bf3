/*
 * Build check: one test that tile 0 has kind 1.
 */
#include <gtest/gtest.h>
#include "rules/MJWinTests.h"
TEST(Placeholder, Builds) { EXPECT_EQ(MJ_GetTileKind(0, 0), 1); }
