/*
 * Checks that PlatRandomBytes gives differing bytes, and that a hook answers in its place until it
 * is cleared.
 */
#include "platform/base/Random.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(Random, SystemBytesVary) {
    unsigned char a[32] = {}, b[32] = {};
    ASSERT_TRUE(PlatRandomBytes(a, sizeof a));
    ASSERT_TRUE(PlatRandomBytes(b, sizeof b));
    // Two equal draws of 32 random bytes are too unlikely to matter.
    EXPECT_NE(std::memcmp(a, b, sizeof a), 0);
    // A null buffer is accepted for zero bytes alone.
    EXPECT_TRUE(PlatRandomBytes(nullptr, 0));
    EXPECT_FALSE(PlatRandomBytes(nullptr, 4));
}

TEST(Random, HookReplacesAndRestores) {
    SetRandomBytesHook([](void* p, size_t n) {
        std::memset(p, 0xAB, n);
        return true;
    });
    unsigned char buf[5] = {};
    ASSERT_TRUE(PlatRandomBytes(buf, sizeof buf));
    for (unsigned char c : buf) EXPECT_EQ(c, 0xAB);
    SetRandomBytesHook(nullptr);
    unsigned char x[16] = {}, y[16] = {};
    PlatRandomBytes(x, sizeof x);
    PlatRandomBytes(y, sizeof y);
    EXPECT_NE(std::memcmp(x, y, sizeof x), 0);
}

}  // namespace
