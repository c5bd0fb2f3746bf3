/*
 * Checks the random, time, level, name and array functions of util/FrameUtil.h, and how
 * CDWordArray grows and shrinks. Tests that depend on time install a CScopedFakeClock and set its
 * seconds or ticks before calling, so that seeds and elapsed times are known. Most of the others
 * walk a table of cases whose expected values were worked out beforehand, often with a trace
 * naming the row that failed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "platform/base/Clock.h"
#include "util/FrameUtil.h"

namespace {

// Covers the arguments that are answered without a draw, then checks the bounds over 50 different
// seeds.
TEST(RandomTest, ArgumentEdges) {
    CScopedFakeClock clock;
    clock->SetUnixSeconds(1700000000);
    EXPECT_EQ(RandomBelow(0), 0);
    EXPECT_EQ(RandomBelow(-3), 0);
    EXPECT_EQ(RandomBelow(1), 0);
    EXPECT_EQ(RandomInRange(5, 5), 5);
    EXPECT_EQ(RandomInRange(9, 2), 9);
    // The lo > hi exit comes before any arithmetic, so even the extreme ends in reverse order
    // simply give lo.
    EXPECT_EQ(RandomInRange(INT_MAX, INT_MIN), INT_MAX);
    for (int s = 0; s < 50; ++s) {
        clock->SetUnixSeconds(1700000000 + s);
        int r = RandomBelow(7);
        EXPECT_GE(r, 0);
        EXPECT_LT(r, 7);
        int x = RandomInRange(-3, 3);
        EXPECT_GE(x, -3);
        EXPECT_LE(x, 3);
        // Every int is a valid result here, so there is nothing to compare; the call only has to
        // complete with a span of 2^32.
        [[maybe_unused]] int wide = RandomInRange(INT_MIN, INT_MAX);  // the span does not fit an int
    }
}

// With the clock standing still, each call reseeds to the same value and repeats its first draws.
TEST(RandomTest, SameSecondGivesSameDraws) {
    CScopedFakeClock clock;
    clock->SetUnixSeconds(1700000123);
    int a1 = 0, b1 = 0, a2 = 0, b2 = 0;
    EXPECT_EQ(RollTwoDice(&a1, &b1, 3), 1);
    EXPECT_EQ(RollTwoDice(&a2, &b2, 3), 1);
    EXPECT_EQ(a1, a2);
    EXPECT_EQ(b1, b2);
    // The two calls may run in either order, since each one reseeds for itself.
    EXPECT_EQ(RandomBelow(1000), RandomBelow(1000));

    // k shifts the seed by k * 1000 seconds.
    int a3 = 0, b3 = 0;
    // Both rolls get the seed 1700001123: once as 1700000123 + 1 * 1000, once from the later clock
    // with k = 0.
    RollTwoDice(&a1, &b1, 1);
    clock->SetUnixSeconds(1700000123 + 1000);
    RollTwoDice(&a3, &b3, 0);
    EXPECT_EQ(a1, a3);
    EXPECT_EQ(b1, b3);
}

TEST(RandomTest, DiceStayOnTheFaces) {
    CScopedFakeClock clock;
    // Seven places let a face serve as its own index; place 0 stays unused.
    bool seen[7] = {};
    for (int s = 0; s < 200; ++s) {
        clock->SetUnixSeconds(1600000000 + s);
        int a = 0, b = 0;
        RollTwoDice(&a, &b, s % 3);
        // These must be ASSERTs: a face outside 1..6 has to end the test before it is used as an
        // index into seen.
        ASSERT_GE(a, 1);
        ASSERT_LE(a, 6);
        ASSERT_GE(b, 1);
        ASSERT_LE(b, 6);
        seen[a] = seen[b] = true;
    }
    // 400 dice in all, so a face that never turns up points to a broken range rather than to
    // chance.
    for (int f = 1; f <= 6; ++f) EXPECT_TRUE(seen[f]) << f;
}

// Puts two marker entries into the array first, to show that the drawn numbers go in front of them
// and overwrite nothing.
TEST(RandomTest, PermutationIsAPermutationInsertedInFront) {
    CScopedFakeClock clock;
    clock->SetUnixSeconds(1700000000);
    for (int n : {1, 2, 4, 136, 144}) {
        SCOPED_TRACE(n);
        CDWordArray ary;
        ary.Add(0xDEAD);
        ary.Add(0xBEEF);
        ASSERT_EQ(RandomPermutation(ary, n, 7), 1);
        // Stops the test on a wrong size, before the pointer range and the indexes below rely on
        // it.
        ASSERT_EQ(ary.GetSize(), n + 2);
        std::vector<DWORD> drawn(ary.GetData(), ary.GetData() + n);
        // Once sorted, the draws must read 0, 1, 2 and so on up to n - 1, which rules out gaps and
        // repeats together.
        std::sort(drawn.begin(), drawn.end());
        for (int i = 0; i < n; ++i) EXPECT_EQ(drawn[i], static_cast<DWORD>(i));
        EXPECT_EQ(ary[n], 0xDEADu);
        EXPECT_EQ(ary[n + 1], 0xBEEFu);
    }

    // With n = 1 the only possible draw is 0.
    CDWordArray one;
    RandomPermutation(one, 1, 0);
    ASSERT_EQ(one.GetSize(), 1);
    EXPECT_EQ(one[0], 0u);

    // Same second and same k, so both arrays must come out in the same order.
    CDWordArray a, b;
    RandomPermutation(a, 136, 5);
    RandomPermutation(b, 136, 5);
    EXPECT_TRUE(std::equal(a.GetData(), a.GetData() + 136, b.GetData()));

    // A count of 0 or less must answer 0 and leave the existing entry alone.
    CDWordArray untouched;
    untouched.Add(9);
    EXPECT_EQ(RandomPermutation(untouched, 0, 0), 0);
    EXPECT_EQ(RandomPermutation(untouched, -4, 0), 0);
    ASSERT_EQ(untouched.GetSize(), 1);
    EXPECT_EQ(untouched[0], 9u);
}

TEST(TimeTest, ElapsedTime) {
    struct Case {
        const char* name;
        DWORD start;
        DWORD now;
        int max;
        int result;
        int seconds;
        int minutes;
    };
    // 125999 ms is cut to 125 s, which is 2 whole minutes. A time equal to the maximum is kept,
    // one second more becomes 0 while the result stays 1. In the wrap row 0x1000 - 0xFFFFF000 is
    // 0x2000, or 8192 ms, hence 8 s.
    const Case cases[] = {
        {"not started", 0, 500000, 9999, 0, 0, 0},
        {"two minutes", 1000, 1000 + 125999, 9999, 1, 125, 2},
        {"at the maximum", 1000, 1000 + 100000, 100, 1, 100, 1},
        {"above the maximum", 1000, 1000 + 101000, 100, 1, 0, 0},
        {"across the tick wrap", 0xFFFFF000u, 0x00001000u, 9999, 1, 8, 0},
    };
    CScopedFakeClock clock;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clock->SetTick(c.now);
        // Start values that no case expects, so a pass proves both outputs were written, even
        // where the answer is 0.
        int seconds = -7, minutes = -7;
        EXPECT_EQ(GetElapsedTime(c.start, &seconds, &minutes, c.max), c.result);
        EXPECT_EQ(seconds, c.seconds);
        EXPECT_EQ(minutes, c.minutes);
    }
}

TEST(LevelTest, LevelIndex) {
    struct Case {
        int value;
        int scale;
        int index;
    };
    // Rows sit on both sides of a threshold. Scale 2 doubles them, so 20 reaches index 1 and 19
    // does not; scale 0 makes them all 0, so 5 reaches the top. In the last row 20640 * 100000
    // still lies below INT_MAX but 35640 * 100000 does not, and a 32-bit product would wrap
    // negative and count as reached.
    const Case cases[] = {
        {0, 1, 0},
        {-5, 1, 0},
        {1, 1, 0},
        {9, 1, 0},
        {10, 1, 1},
        {29, 1, 1},
        {30, 1, 2},
        {2139, 1, 9},
        {2140, 1, 10},
        {86639, 1, 18},
        {86640, 1, 19},
        {INT_MAX, 1, 19},
        {20, 2, 1},
        {19, 2, 0},
        {173280, 2, 19},
        {5, 0, 19},
        {INT_MAX, 100000, 15},  // threshold x scale beyond 32 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.value << " scale " << c.scale);
        EXPECT_EQ(GetLevelIndex(c.value, c.scale), c.index);
    }
}

// Runs one array through both functions, as each starts from the smallest entry.
TEST(LevelTest, MinLevelFactorAndPowerOfTwoBase) {
    struct Case {
        std::vector<int> values;
        int n;
        int factorScale1;  // GetMinLevelFactor(values, ., n, 1)
        int v;
        int powerBase;  // CalcPowerOfTwoBase(values, v, n)
    };
    // In the first row 350 lies between the thresholds 200 and 400, which gives factor 10. For the
    // base, 350 / 100 = 3 rounds down to 2, and 25 / 10 + 1 = 3 makes it 6.
    const Case cases[] = {
        {{350}, 1, 10, 25, 6},
        {{50}, 1, 3, 0, 1},
        {{100, 20, 400}, 3, 2, 9, 1},      // smallest is 20
        {{400, 850, 1700}, 3, 12, 10, 8},  // q = 4
        {{1700, 850, 400}, 0, 18, 0, 16},  // n < 2: the first entry alone
        {{1700, 850, 400}, 1, 18, 0, 16},
        {{101, 5000}, 2, 5, 35, 4},   // 101 / 100 = 1 -> 1 x 4
        {{-40, 900}, 2, 1, -25, -1},  // v / 10 truncates toward zero
        {{86640}, 1, 190, 0, 512},    // q = 866 -> 512
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "first " << c.values[0] << " n " << c.n);
        // 12345 fills the parameter that is not read, so it must not affect the result.
        EXPECT_EQ(GetMinLevelFactor(c.values.data(), 12345, c.n, 1), c.factorScale1);
        EXPECT_EQ(CalcPowerOfTwoBase(c.values.data(), c.v, c.n), c.powerBase);
    }
}

TEST(LevelTest, LookupRecordName) {
    CNameRecordMap names;
    NameRecord rec{3, {}};
    strcpy(rec.szName, "\xb8\xdf\xca\xd6");  // two GBK characters
    names[3] = rec;
    NameRecord full{4, {}};
    // Without a NUL the copy has to stop at the field's size by itself.
    memset(full.szName, 'n', sizeof(full.szName));  // all 32 bytes, no NUL
    names[4] = full;
    NameRecord gbk{5, {}};
    // A 16-byte buffer leaves 15 bytes for text, which would split the character at offsets 14 and
    // 15, so 14 bytes remain. With 17 bytes the whole name fits.
    strcpy(gbk.szName, "abcdefghijklmn\xb8\xdf");  // lead byte at offset 14
    names[5] = gbk;

    struct Case {
        int key;
        int outSize;
        int result;
        const char* expected;
    };
    const Case cases[] = {
        {3, 33, 1, "\xb8\xdf\xca\xd6"},       {4, 33, 1, "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn"},
        {4, 16, 1, "nnnnnnnnnnnnnnn"},  // the result's 16-byte name slot
        {5, 16, 1, "abcdefghijklmn"},   // never half a character
        {5, 17, 1, "abcdefghijklmn\xb8\xdf"}, {9, 33, 0, "unchanged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.key << " size " << c.outSize);
        char out[40];
        // The 'Z' fill marks bytes that were not written, and the text on top shows whether a
        // missing key left the buffer alone.
        memset(out, 'Z', sizeof(out));
        strcpy(out, "unchanged");
        EXPECT_EQ(LookupRecordName(names, c.key, out, c.outSize), c.result);
        EXPECT_STREQ(out, c.expected);
        // Looks at the byte just behind the stated size; for a missing key it is compared with
        // itself, as the text check above covers that case.
        EXPECT_EQ(out[c.outSize], c.result ? 'Z' : out[c.outSize]) << "wrote past the buffer";
    }
}

TEST(ArrayTest, FlagFunctions) {
    struct Case {
        std::vector<int> values;
        DWORD mask;
        int all;
        int any;
    };
    // In the second row the 2 lacks bit 4 of mask 6, so "all" fails while "any" still holds. For
    // an empty array "all" is 1 and "any" is 0.
    const Case cases[] = {
        {{6, 7, 0x4006}, 0x6, 1, 1},
        {{6, 2, 7}, 0x6, 0, 1},
        {{1, 8}, 0x6, 0, 0},
        {{-1}, 0x4000, 1, 1},  // -1 has every bit
        {{}, 0x6, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mask " << c.mask << " n " << c.values.size());
        int n = static_cast<int>(c.values.size());
        EXPECT_EQ(AllHaveFlags(c.values.data(), n, c.mask), c.all);
        EXPECT_EQ(AnyHasFlags(c.values.data(), n, c.mask), c.any);
    }
    // The third entry lacks 0x4000, so that check fails over three entries and passes over the
    // first two.
    const int v[] = {0x4006, 0x4006, 0x6};
    EXPECT_EQ(AllHaveFlag2(v, 3), 1);
    EXPECT_EQ(AllHaveFlag4(v, 3), 1);
    EXPECT_EQ(AllHaveFlag4000(v, 3), 0);
    EXPECT_EQ(AllHaveFlag4000(v, 2), 1);
    // A negative count behaves like an empty array.
    EXPECT_EQ(AllHaveFlags(v, -2, 0x1), 1);
    EXPECT_EQ(AnyHasFlags(v, -2, 0x2), 0);
}

TEST(ArrayTest, FillCountSum) {
    int a[6] = {5, 5, 5, 5, 5, 5};
    // Neither call may write; the check of a[0] would show it.
    FillMinusOne(a, 0);
    FillMinusOne(a, -3);
    EXPECT_EQ(a[0], 5);
    // Fills four of six places, so the two remaining fives prove that the loop stops at n.
    FillMinusOne(a, 4);
    EXPECT_EQ(std::vector<int>(a, a + 6), (std::vector<int>{-1, -1, -1, -1, 5, 5}));

    struct Case {
        std::vector<int> values;
        int valid;
        int sum;
    };
    // In the first row 0, 3 and 7 count as valid, while the sum also takes in the negative
    // entries: 0 - 1 + 3 - 2 + 7 = 7.
    const Case cases[] = {
        {{0, -1, 3, -2, 7}, 3, 7},
        {{}, 0, 0},
        {{-1, -1}, 0, -2},
        {{INT_MAX, 1, -1}, 2, INT_MAX},  // the running sum passes INT_MAX and comes back
    };
    for (const Case& c : cases) {
        int n = static_cast<int>(c.values.size());
        EXPECT_EQ(CountValidEntries(c.values.data(), n), c.valid);
        EXPECT_EQ(SumArray(c.values.data(), n), c.sum);
    }
    // Entries scattered among zeros must add up to 3 + 4 + 2 = 9.
    int hand[64] = {};
    hand[3] = 3;
    hand[11] = 4;
    hand[40] = 2;
    EXPECT_EQ(SumArray(hand, 64), 9);
    EXPECT_EQ(SumArray(hand, -64), 0);
}

TEST(ArrayTest, SetFunctions) {
    struct DistinctCase {
        std::vector<int> values;
        int expected;
    };
    // The last row repeats its first entry only at the far end, so every pair has to be compared,
    // not just neighbours.
    const DistinctCase distinct[] = {
        {{3, -1, -1, 5}, 1}, {{3, 5, 3}, 0}, {{}, 1}, {{-1, -1}, 1}, {{-2, -2}, 0}, {{0, 1, 2, 0}, 0},
    };
    for (const DistinctCase& c : distinct)
        EXPECT_EQ(AllDistinct(c.values.data(), static_cast<int>(c.values.size())), c.expected);

    const int a[] = {4, -1, 9, 0};
    EXPECT_EQ(ContainsValue(a, 4, 9), 1);
    EXPECT_EQ(ContainsValue(a, 4, 0), 1);
    EXPECT_EQ(ContainsValue(a, 4, -1), 0);  // empty places never match
    // The 9 sits at index 2, outside the two entries searched.
    EXPECT_EQ(ContainsValue(a, 2, 9), 0);

    struct SetCase {
        std::vector<int> a;
        std::vector<int> b;
        int containsAll;  // ContainsAll(a, b)
        int sameSet;
    };
    // Equal lengths are not enough: {1, 1} lies within {1, 2}, yet the sets differ. Lengths
    // include the -1 places, and order does not matter. A -2 in b is never found, unlike -1, which
    // is skipped.
    const SetCase sets[] = {
        {{1, 2}, {2, 1}, 1, 1},         {{1, 2}, {1, 1}, 1, 0}, {{1, 2, 3}, {3, -1}, 1, 0},
        {{1, 2}, {1, 2, 3}, 0, 0},      {{1, 2}, {}, 1, 0},     {{}, {}, 1, 1},
        {{5, -1, 7}, {7, 5, -1}, 1, 1}, {{1, 2}, {-2}, 0, 0},
    };
    for (const SetCase& c : sets) {
        int na = static_cast<int>(c.a.size());
        int nb = static_cast<int>(c.b.size());
        EXPECT_EQ(ContainsAll(c.a.data(), na, c.b.data(), nb), c.containsAll);
        EXPECT_EQ(SameSet(c.a.data(), na, c.b.data(), nb), c.sameSet);
    }
}

// Each step works on the array the previous one left behind, so the order of the calls matters.
TEST(DWordArrayTest, InsertGrowsLikeMfc) {
    CDWordArray ary;
    ary.InsertAt(3, 7, 2);  // beyond the end: grows with 0 first
    EXPECT_EQ(std::vector<DWORD>(ary.GetData(), ary.GetData() + ary.GetSize()),
              (std::vector<DWORD>{0, 0, 0, 7, 7}));
    // The array becomes 0, 9, 0, 0, 7, 7, which moves the first 7 from index 3 to index 4.
    ary.InsertAt(1, 9);
    EXPECT_EQ(ary.GetSize(), 6);
    EXPECT_EQ(ary[1], 9u);
    EXPECT_EQ(ary[4], 7u);
    ary.RemoveAt(0, 2);
    EXPECT_EQ(ary.GetSize(), 4);
    // Only one entry remains from index 3 on, so the count of 100 is expected to be cut to 1.
    ary.RemoveAt(3, 100);
    EXPECT_EQ(ary.GetSize(), 3);
    EXPECT_EQ(ary.GetAt(99), 0u);
    // Writing beyond the end with SetAt must not change the size, whereas SetAtGrow below extends
    // the array to reach index 5.
    ary.SetAt(99, 1);
    EXPECT_EQ(ary.GetSize(), 3);
    ary.SetAtGrow(5, 4);
    EXPECT_EQ(ary.GetSize(), 6);
    EXPECT_EQ(ary.GetAt(5), 4u);
}

}  // namespace
