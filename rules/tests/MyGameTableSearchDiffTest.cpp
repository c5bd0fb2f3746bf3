// The variant's win tests skip testers a hand summary rules out, search a
// hand once for two tries, and remember dead states of the search. Against
// the plain sequence of the rules (every tester run, every search run to
// its end) they must give the same answers, records and table state.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "rules/MyGameTable.h"
#include "testsupport/MJHands.h"

namespace {

using mjtest::Tile;

// Keeps the records scored, in order, per search run and outside the
// search: every complete reading of a search is scored, so the same lists
// mean the same readings in the same order.
template <class Base>
class Recording : public Base {
public:
    // One list for a call of TestWinShapes, added even when the search scores nothing, so a search
    // that finds no reading is compared as an empty list instead of going unnoticed.
    std::vector<std::vector<uint64_t>> runs;
    std::vector<uint64_t> outside;
    int inSearch = 0;
    // The record is hashed before the base class runs, so what is compared is the reading as the
    // search handed it over, without the marks ScoreItems adds. The bytes are folded in order, so
    // records that differ almost surely differ in hash as well.
    int ScoreItems(int seat, int tile, huDetails* hu, int ways) override {
        uint64_t h = 1469598103934665603ull;
        for (uint8_t b : hu->bytes) h = (h ^ b) * 1099511628211ull;
        (inSearch ? runs.back() : outside).push_back(h);
        return Base::ScoreItems(seat, tile, hu, ways);
    }
    // Both tables reach this override through the virtual call inside their own win tests, which
    // is how the readings of a search are kept apart from those scored outside it. The list is
    // added before inSearch rises, because ScoreItems then writes to runs.back().
    int TestWinShapes(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD mask, huDetails* hu,
                      int ways, int seat) override {
        runs.emplace_back();
        ++inSearch;
        const int r = Base::TestWinShapes(counts, tile, w1, w2, rule, mask, hu, ways, seat);
        --inSearch;
        return r;
    }
    void Forget() {
        runs.clear();
        outside.clear();
    }
};

// The rules' sequence, step by step, with nothing skipped.
class PlainTable : public CMyGameTable {
public:
    // Five tries in a fixed order, and the first one that reaches m_nMinWinScore ends the test:
    // all honours, seven pairs, all 2-5-8, then a shape search for all triplets and a second one
    // for a single suit. A failed try may leave marks in hu, so the record is cleared before the
    // next.
    int TestWinPatterns(int seat, int tile, huDetails* hu, int ways) override {
        int counts[MJ_KIND_SLOTS];
        CopyCountsForWin(seat, tile, ways, counts);
        const DWORD meld = GetMeldFlags(seat);
        const int w1 = m_nWildTile, w2 = m_nWildTile2;
        const DWORD rule = m_dwRuleOptions, mask = m_dwScoreMask;
        auto accepted = [&]() {
            ScoreItems(seat, tile, hu, ways);
            return WinScore(seat, hu) >= m_nMinWinScore;
        };
        hu->Clear();
        if (MJ_CheckAllHonors(counts, tile, w1, w2, rule, mask, hu, static_cast<DWORD>(ways), meld) &&
            accepted())
            return MJ_CLAIM_HU;
        hu->Clear();
        if (TestSevenPairsWild(counts, tile, w1, w2, rule, mask, hu, ways)) {
            // The number must be stored before accepted() runs, because ScoreItems reads
            // m_nQuadKinds when it values seven pairs.
            m_nQuadKinds = CountQuadKindsInHand(counts, tile, IsHardWin(seat, tile, hu, ways) ? 1 : 0);
            if (accepted()) return MJ_CLAIM_HU;
        }
        hu->Clear();
        if (MJ_CheckAll258(counts, tile, w1, w2, rule, mask, hu, static_cast<DWORD>(ways), meld) &&
            accepted())
            return MJ_CLAIM_HU;
        hu->Clear();
        if (TestWinShapes(counts, tile, w1, w2, rule, mask, hu, ways, seat) &&
            IsAllTriplets(seat, tile, hu, ways) && accepted())
            return MJ_CLAIM_HU;
        hu->Clear();
        // The same search again, with the same arguments, for another condition. The table under
        // test may search once for both, so this one can record two runs where the other has one.
        if (TestWinShapes(counts, tile, w1, w2, rule, mask, hu, ways, seat) &&
            CountHandSuits(seat, tile, hu, ways) == 1 && accepted())
            return MJ_CLAIM_HU;
        return 0;
    }
    // Four testers fill scratch in turn and the reading with the highest fan is kept; a tie stays
    // with the earlier one, since v must be above best. Unlike TestWinPatterns it does not look at
    // m_nMinWinScore.
    int FindBestWin(int seat, int tile, huDetails* hu, int ways) override {
        int counts[MJ_KIND_SLOTS];
        CopyCountsForWin(seat, tile, ways, counts);
        const DWORD meld = GetMeldFlags(seat);
        const int w1 = m_nWildTile, w2 = m_nWildTile2;
        const DWORD rule = m_dwRuleOptions, mask = m_dwScoreMask;
        hu->SetWord(0, static_cast<int32_t>(static_cast<DWORD>(ways) & MJ_WIN_WAYS));
        int best = 0, hard = 0;
        bool found = false;
        huDetails scratch, bestRec;
        auto consider = [&](bool first) {
            MJ_MergeHuHeader(&scratch, hu);
            const int v = ComputeHuValue(seat, tile, &scratch, ways);
            if (first ? v > 0 : v > best) {
                best = v;
                bestRec = scratch;
                found = true;
            }
        };
        scratch.Clear();
        if (MJ_CheckAllHonors(counts, tile, w1, w2, rule, mask, &scratch, static_cast<DWORD>(ways), meld))
            consider(true);
        scratch.Clear();
        if (MJ_CheckSevenPairs(counts, tile, w1, w2, rule, mask, &scratch, static_cast<DWORD>(ways))) {
            hard = IsHardWin(seat, tile, &scratch, ways) ? 1 : 0;
            CountQuadKindsInHand(counts, tile, hard);
            consider(false);
        }
        scratch.Clear();
        if (MJ_CheckAll258(counts, tile, w1, w2, rule, mask, &scratch, static_cast<DWORD>(ways), meld))
            consider(false);
        scratch.Clear();
        if (TestWinShapes(counts, tile, w1, w2, rule, mask, &scratch, ways, seat)) consider(false);
        if (!found) return 0;
        // The last reading tried need not be the best, and it has left its own values in the
        // table's row. Counting the four-of-a-kinds and scoring bestRec again leaves m_nHuValues
        // in line with the record returned.
        CountQuadKindsInHand(counts, tile, hard);
        *hu = bestRec;
        ComputeHuValue(seat, tile, hu, ways);
        return best;
    }
    int TestWinShapes(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD, huDetails* hu, int ways,
                      int seat) override {
        if ((rule & MJ_RULE_NO_DISCARD_WIN) && MJ_HasWay(ways, MJ_WIN_DISCARD)) return 0;
        if ((rule & MJ_RULE_NO_ROB_GANG_WIN) && MJ_HasWay(ways, MJ_WIN_ROB_GANG)) return 0;
        int copy[MJ_KIND_SLOTS];
        // MJ_PrepareWinCounts may change the counts it gets, while TestWinPatterns passes the same
        // array to several testers, so the search works on a copy.
        std::memcpy(copy, counts, sizeof copy);
        int k1 = 0, k2 = 0, tk = 0, pool2 = 0;
        MJ_GetWildKinds(w1, w2, rule, &k1, &k2);
        const int pool1 = MJ_PrepareWinCounts(copy, tile, w1, w2, &tk, rule, 0, &pool2);
        if (IsFlowerHeld(seat)) return 0;
        SearchState search;
        search.counts = copy;
        search.k1 = k1;
        search.k2 = k2;
        search.rule = rule;
        search.seat = seat;
        search.tile = tile;
        search.ways = ways;
        search.best = hu;
        search.stopScore = m_nSearchLimit;
        huDetails scratch;
        scratch.Clear();
        return SearchWin(search, pool1, pool2, 0, &scratch);
    }
};

struct Setting {
    std::vector<int> kinds;  // held, the drawn tile included for a self-drawn win
    int tile, ways, flowerExp, chain, wildMelded;
    bool peng;
};

void Apply(CMyGameTable& t, const Setting& s) {
    t.Reset(FALSE);
    std::vector<int> order(136);
    for (int i = 0; i < 136; ++i) order[static_cast<size_t>(i)] = i;
    t.BuildWall(order.data(), 136);
    // The tile of kind 33 at the far end is the pizi, and the next one is the wild tile. Settings
    // writes wild tiles as kind 34, so the two functions must agree on this choice.
    t.m_nFarEnd = Tile(33, 3);
    t.m_nWildTile = MJ_MyNextTile(Tile(33, 3));
    t.m_nPiziTile = Tile(33, 3);
    // Just the counts are set; no wall record is given to the seat. A win test that looked at tile
    // owners would not see these tiles.
    for (int k : s.kinds) t.m_nKindCount[0][k] += 1;
    t.m_nFlowerExp[0] = s.flowerExp;
    t.m_nGangChain = s.chain;
    t.m_nWildMelded[0] = s.wildMelded;
    if (s.peng) t.m_arrPeng[0].push_back(MJMeldRecord{{Tile(26), Tile(26, 1), Tile(26, 2), -1}, 1, {0, 0}});
}

std::vector<Setting> Settings() {
    std::mt19937 rng(20261214);
    // Kinds a hand may be drawn from: 33, 34 and 35 are left out as the pizi, wild and flower
    // kinds, and 26 because Apply may lay a peng of it, so that more of them could exceed four.
    std::vector<int> plain;
    for (int k = 1; k <= 37; ++k)
        if (k % 10 != 0 && k != 33 && k != 34 && k != 35 && k != 26) plain.push_back(k);
    std::vector<Setting> out;
    for (int n = 0; n < 3000; ++n) {
        Setting s;
        const int wilds = static_cast<int>(rng() % 5);
        const bool built = rng() % 2;
        const int size = rng() % 4 == 0 ? 11 : 14;  // a peng leaves 11
        s.peng = size == 11;
        int used[MJ_KIND_SLOTS] = {};
        std::vector<int> kinds;
        while (static_cast<int>(kinds.size()) < size) {
            const int k = plain[rng() % plain.size()];
            std::vector<int> unit = {k};
            if (built) {
                if (static_cast<int>(kinds.size()) + 2 == size)
                    unit = {k, k};
                else if (k < 30 && k % 10 <= 7 && rng() % 2 && k + 1 != 26 && k + 2 != 26)
                    unit = {k, k + 1, k + 2};
                else
                    unit = {k, k, k};
                if (static_cast<int>(kinds.size() + unit.size()) > size) continue;
            }
            bool ok = true;
            for (int u : unit) ok = ok && ++used[u] <= 4;
            if (!ok) {
                for (int u : unit) --used[u];
                continue;
            }
            kinds.insert(kinds.end(), unit.begin(), unit.end());
        }
        std::shuffle(kinds.begin(), kinds.end(), rng);
        // Up to four tiles turn wild, no more than there are of a kind. In a built hand a wild
        // tile stands where a fitting tile was, so the hand stays a winning shape; the shuffle
        // before picks random places and the one after picks a random winning tile.
        for (int i = 0; i < wilds; ++i) kinds[static_cast<size_t>(i)] = 34;
        std::shuffle(kinds.begin(), kinds.end(), rng);
        s.ways = rng() % 2 ? 2 : 1;
        // The winning tile: the last one; on a discard it leaves the hand.
        int last = kinds.back();
        if (s.ways == 1) {
            if (last == 34) std::swap(kinds.front(), kinds.back()), last = kinds.back();
            kinds.pop_back();
        }
        s.kinds = kinds;
        s.tile = Tile(last, 3);
        s.flowerExp = static_cast<int>(rng() % 3);
        s.chain = static_cast<int>(rng() % 2);
        s.wildMelded = static_cast<int>(rng() % 2);
        if (rng() % 50 == 0) s.flowerExp = 14;  // readings that reach the stop score
        out.push_back(s);
    }
    return out;
}

TEST(MyWinSearchDiff, SameAnswersRecordsAndStateAsThePlainSequence) {
    mjtest::DefaultRulesGuard guard;
    Recording<CMyGameTable> fast;
    Recording<PlainTable> plain;
    int wins = 0, best = 0;
    for (const Setting& s : Settings()) {
        for (int pass = 0; pass < 2; ++pass) {
            Apply(fast, s);
            Apply(plain, s);
            huDetails a, b;
            // Both records start with the same odd bytes, so a byte that one table clears and the
            // other leaves alone shows up in the comparison.
            std::memset(a.bytes, 0x3C, sizeof a.bytes);
            std::memcpy(b.bytes, a.bytes, sizeof b.bytes);
            int ra, rb;
            if (pass == 0) {
                ra = fast.TestWinPatterns(0, s.tile, &a, s.ways);
                rb = plain.TestWinPatterns(0, s.tile, &b, s.ways);
                wins += ra != 0;
            } else {
                a.Clear();
                b.Clear();
                ra = fast.FindBestWin(0, s.tile, &a, s.ways);
                rb = plain.FindBestWin(0, s.tile, &b, s.ways);
                best += ra != 0;
            }
            ASSERT_EQ(ra, rb) << "pass " << pass << " tile " << s.tile;
            ASSERT_EQ(0, std::memcmp(a.bytes, b.bytes, sizeof a.bytes))
                << "pass " << pass << " tile " << s.tile;
            ASSERT_EQ(0, std::memcmp(fast.m_nHuValues, plain.m_nHuValues, sizeof fast.m_nHuValues));
            ASSERT_EQ(fast.m_nQuadKinds, plain.m_nQuadKinds);
            // The fast test searches once where the plain one may search twice
            // the same way.
            ASSERT_EQ(fast.outside, plain.outside) << "pass " << pass << " tile " << s.tile;
            ASSERT_EQ(fast.runs.empty(), plain.runs.empty());
            for (const std::vector<uint64_t>& run : plain.runs)
                ASSERT_EQ(fast.runs.front(), run) << "pass " << pass << " tile " << s.tile;
            fast.Forget();
            plain.Forget();
        }
    }
    // Both kinds of hand were met.
    EXPECT_GT(wins, 100);
    // FindBestWin takes any reading with a fan, while TestWinPatterns also asks for the minimum
    // score and, after a shape search, for all triplets or one suit. It must therefore find wins
    // in more hands.
    EXPECT_GT(best, wins);
}

}  // namespace
