/*
 * Checks MJ_ShareInProportion, which splits a whole total over a list of weights. One test uses a
 * table of cases worked by hand, the other compares random input with a slower reference in
 * 128-bit arithmetic. Shares are compared entry by entry, so it matters which entry gets a
 * leftover unit.
 */
#include "rules/MJArithmetic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

constexpr int64_t kMax = INT64_MAX;

TEST(MJArithmetic, ShareInProportionFloorsThenLargestRemainders) {
    const struct {
        const char* name;
        int64_t total;
        std::vector<int64_t> weight, share;
    } cases[] = {
        // 10 x 1/7, 2/7, 4/7: floors 1, 2, 5; remainders 3, 6, 5 sevenths.
        {"floors, then the largest remainders", 10, {1, 2, 4}, {1, 3, 6}},
        {"a tie goes to the earlier entry", 10, {1, 1, 1}, {4, 3, 3}},
        {"weights of 0 or less get nothing", 7, {0, -5, 3, 4}, {0, 0, 3, 4}},
        {"no positive weight: nothing is shared", 5, {0, -1}, {0, 0}},
        // The weights add up past 64 bits, and so do the remainders of the
        // two large entries: each still takes its unit.
        {"weights adding up past 64 bits", 4872, {kMax, 3199, kMax}, {2436, 0, 2436}},
        // 14 / 8 each: floors of 1, six units left to the first six.
        {"eight of the largest weights",
         14,
         {kMax, kMax, kMax, kMax, kMax, kMax, kMax, kMax},
         {2, 2, 2, 2, 2, 2, 1, 1}},
    };
    for (const auto& c : cases) {
        // The -7 exposes entries left unwritten: a weight of 0 must get an explicit 0.
        std::vector<int64_t> share(c.weight.size(), -7);
        MJ_ShareInProportion(c.total, c.weight.data(), static_cast<int>(c.weight.size()), share.data());
        EXPECT_EQ(share, c.share) << c.name;
    }
}

// Largest remainders the slow way: the exact fractions' floors, then the
// entries in order of their remainders (earlier first on a tie), a unit each.
std::vector<int64_t> ReferenceShares(int64_t total, const std::vector<int64_t>& weight) {
    __int128 sum = 0;
    for (int64_t w : weight) sum += w > 0 ? w : 0;
    std::vector<int64_t> share(weight.size(), 0);
    if (sum == 0) return share;
    std::vector<__int128> rest(weight.size(), 0);
    __int128 left = total;
    for (size_t i = 0; i < weight.size(); ++i) {
        if (weight[i] <= 0) continue;
        // Totals below 2^34 times weights below 2^63 stay under 2^97, which needs the 128-bit
        // type.
        const __int128 whole = static_cast<__int128>(total) * weight[i];
        share[i] = static_cast<int64_t>(whole / sum);
        // For total 10 and weights 1, 2, 4 the second entry has whole = 20, share 2 and rest 20 -
        // 2 x 7 = 6. The rests share one divisor, so they compare directly.
        rest[i] = whole - share[i] * sum;
        left -= share[i];
    }
    std::vector<size_t> order;
    for (size_t i = 0; i < weight.size(); ++i)
        if (weight[i] > 0) order.push_back(i);
    // A plain std::sort could put a later entry with an equal remainder first.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return rest[a] > rest[b]; });
    // Each floor drops less than one unit, so left is smaller than the number of positive weights
    // and one pass is enough.
    for (size_t k = 0; k < order.size() && left > 0; ++k, --left) share[order[k]] += 1;
    return share;
}

TEST(MJArithmetic, ShareInProportionMatchesTheSlowWay) {
    // The fixed seed repeats the same runs, so the run number in a failure message can be
    // reproduced.
    std::mt19937_64 rng(20261218);
    const auto weightOf = [&]() -> int64_t {
        switch (rng() % 5) {
            case 0:
                return kMax - static_cast<int64_t>(rng() % 100000);
            case 1:
                return static_cast<int64_t>(rng() >> 1);
            case 2:
                return static_cast<int64_t>(rng() % 5000);
            case 3:
                return 0;
            default:
                return -static_cast<int64_t>(rng() % 100);
        }
    };
    const uint64_t totals[] = {10, 1000000, uint64_t{1} << 34};
    for (int run = 0; run < 6000; ++run) {
        const int64_t total = static_cast<int64_t>(rng() % totals[run % 3]);
        std::vector<int64_t> weight(1 + rng() % 8);
        for (int64_t& w : weight) w = weightOf();
        std::vector<int64_t> share(weight.size(), 0);
        MJ_ShareInProportion(total, weight.data(), static_cast<int>(weight.size()), share.data());
        ASSERT_EQ(share, ReferenceShares(total, weight)) << "run " << run << ", total " << total;
    }
}

}  // namespace
