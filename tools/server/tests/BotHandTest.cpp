// The bots' measure of a hand against the rules' own win test: a hand the
// measure finds complete wins, one it finds incomplete does not, and a win
// with one tile changed is at most one tile from a win again.
#include "tools/server/BotHand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/base/Clock.h"
#include "rules/MyGameTable.h"
#include "testsupport/MJWalls.h"

namespace {

using mjtest::Tile;

// West wind indicator: north is wild, west the pizi; red dragons and west are never held.
constexpr int kWild = 34;
constexpr int kPizi = 33;
constexpr int kRed = 35;

bool Holdable(int k) {
    return MJ_IsValidKindIndex(k) && k % 10 != 0 && k <= 37 && k != kPizi && k != kRed && k != kWild;
}

CBotHand HandOf(const std::vector<int>& kinds) {
    CBotHand h;
    for (int k : kinds) (k == kWild ? h.nWild : h.counts[k]) += 1;
    for (int k = 1; k <= MJ_MAX_KIND; ++k) h.unseen[k] = 4 - h.counts[k];
    return h;
}

// Each case: 14 kinds (kWild a wild tile) and the tiles missing from a win.
TEST(BotHand, MissingTilesOfTheFiveWinningHands) {
    const struct {
        const char* pszName;
        std::vector<int> kinds;
        int nMissing;
    } kCases[] = {
        {"seven pairs", {1, 1, 5, 5, 9, 9, 12, 12, 17, 17, 22, 22, 31, 31}, 0},
        {"seven pairs, a kind four times", {1, 1, 1, 1, 9, 9, 12, 12, 17, 17, 22, 22, 31, 31}, 0},
        {"six pairs and two singles", {1, 1, 5, 5, 9, 9, 12, 12, 17, 17, 22, 22, 31, 36}, 1},
        {"six pairs, a single and a wild tile", {1, 1, 5, 5, 9, 9, 12, 12, 17, 17, 22, 22, 31, kWild}, 0},
        {"all triplets", {3, 3, 3, 14, 14, 14, 26, 26, 26, 32, 32, 32, 7, 7}, 0},
        {"all triplets, two wild tiles", {3, 3, 3, 14, 14, kWild, 26, 26, 26, 32, 32, kWild, 7, 7}, 0},
        {"one suit", {1, 2, 3, 4, 5, 6, 7, 8, 9, 2, 2, 2, 5, 5}, 0},
        {"one suit beside honours", {11, 12, 13, 15, 16, 17, 19, 19, 19, 31, 31, 31, 36, 36}, 0},
        {"one suit, a run with a wild tile", {1, 3, kWild, 4, 5, 6, 7, 8, 9, 2, 2, 2, 5, 5}, 0},
        {"two suits of runs", {1, 2, 3, 4, 5, 6, 11, 12, 13, 17, 18, 19, 5, 5}, 6},
        {"all 2-5-8, no sets", {2, 5, 8, 12, 15, 18, 22, 25, 28, 2, 15, 28, 8, 12}, 0},
        {"all honours, no sets", {31, 31, 32, 36, 36, 37, 37, 31, 32, 36, 37, 32, 31, 36}, 0},
        {"scattered", {1, 4, 7, 11, 14, 17, 21, 24, 27, 31, 32, 36, 37, 9}, 7},
    };
    for (const auto& c : kCases) {
        ASSERT_EQ(c.kinds.size(), 14u) << c.pszName;
        EXPECT_EQ(SrvBotReach(HandOf(c.kinds)).nMissing, c.nMissing) << c.pszName;
    }
    // Laid sets take their share of the fourteen and bar the hands they break.
    CBotHand h = HandOf({1, 1, 5, 5, 9, 9, 12, 12, 17, 17, 22});
    h.nMelds = 1;
    h.dwMeldClasses = 1;
    EXPECT_EQ(SrvBotReach(h).nMissing, 3) << "no seven pairs beside a set";
    h = HandOf({2, 3, 4, 6, 6, 6, 7, 8, 9, 5, 5});
    h.nMelds = 1;
    h.bChi = TRUE;
    h.dwMeldClasses = 1;
    EXPECT_EQ(SrvBotReach(h).nMissing, 0) << "one suit beside a chi of it";
    h.dwMeldClasses = 2;
    EXPECT_GT(SrvBotReach(h).nMissing, 0) << "a chi of another suit";
}

// A table whose seat 0 holds the hand, the last tile as its draw.
class CWinProbe {
public:
    bool Wins(const std::vector<int>& kinds) {
        t.Reset(FALSE);
        mjtest::IdentityWall(t);
        t.m_nFarEnd = Tile(kPizi, 3);
        t.m_nWildTile = MJ_MyNextTile(Tile(kPizi, 3));
        t.m_nPiziTile = Tile(kPizi, 3);
        int last = -1;
        for (int k : kinds) {
            last = mjtest::FreeCopy(t, k);
            if (last < 0) return false;
            mjtest::GiveTile(t, 0, last);
        }
        huDetails hu;
        return (t.TestWin(0, last, &hu, 2) & MJ_CLAIM_HU) != 0;
    }
    mjtest::DefaultRulesGuard rules;
    CMyGameTable t;
};

// Random winning hands of each shape (with wild tiles standing in), and the
// same with one tile changed: the measure and the rules agree on every one.
TEST(BotHand, AgreesWithTheRulesWinTest) {
    CScopedFakeClock clock;
    CWinProbe probe;
    std::mt19937 random(20240301);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    std::vector<int> holdable;
    for (int k = 1; k <= 37; ++k)
        if (Holdable(k)) holdable.push_back(k);
    auto someKind = [&] { return holdable[static_cast<size_t>(pick(static_cast<int>(holdable.size())))]; };
    int nWins = 0, nOthers = 0;
    for (int n = 0; n < 3000; ++n) {
        std::vector<int> hand;
        const int shape = pick(5);
        if (shape == 0) {  // seven pairs
            for (int i = 0; i < 7; ++i) {
                const int k = someKind();
                hand.insert(hand.end(), {k, k});
            }
        } else if (shape == 1 || shape == 2) {  // triplets; one suit with runs
            const int suit = pick(3);
            for (int i = 0; i < 4; ++i) {
                const int k = shape == 1 ? someKind() : suit * 10 + 1 + pick(9);
                if (shape == 2 && pick(2) == 0 && k % 10 <= 7)
                    hand.insert(hand.end(), {k, k + 1, k + 2});
                else
                    hand.insert(hand.end(), {k, k, k});
            }
            const int p = shape == 1 || pick(3) == 0 ? someKind() : suit * 10 + 1 + pick(9);
            hand.insert(hand.end(), {p, p});
        } else {  // all 2-5-8 or all honours, any tiles of them
            for (int i = 0; i < 14; ++i) {
                int k = someKind();
                while (shape == 3 ? !MJ_IsKind258(k) : k < 31) k = someKind();
                hand.push_back(k);
            }
        }
        for (int w = pick(3); w > 0; --w) hand[static_cast<size_t>(pick(14))] = kWild;
        std::shuffle(hand.begin(), hand.end(), random);
        auto tooMany = [](const std::vector<int>& h) {
            for (int k : h)
                if (std::count(h.begin(), h.end(), k) > 4) return true;
            return false;
        };
        if (tooMany(hand)) continue;
        // A win with one tile changed is at most one tile from a win.
        const bool bWon = probe.Wins(hand);
        const bool bChanged = pick(2) == 0;
        if (bChanged) hand[static_cast<size_t>(pick(14))] = someKind();
        if (tooMany(hand)) continue;
        const bool bWins = !bChanged ? bWon : probe.Wins(hand);
        const CBotReach r = SrvBotReach(HandOf(hand));
        std::string text;
        for (int k : hand) text += std::to_string(k) + " ";
        EXPECT_EQ(r.nMissing == 0, bWins) << text;
        if (bChanged && bWon) {
            EXPECT_LE(r.nMissing, 1) << text;
        }
        (bWins ? nWins : nOthers) += 1;
    }
    EXPECT_GT(nWins, 1000);
    EXPECT_GT(nOthers, 300);
}

}  // namespace
