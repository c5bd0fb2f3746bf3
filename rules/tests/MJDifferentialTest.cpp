// The win tests against a slow reference written from the rules themselves:
// a hand wins when it can be read as one of the whole-hand shapes, or split
// completely into units (fours, triplets, runs, at most one pair), a wild
// tile standing for any tile of a unit except in a four. The reference tries
// every unit that can hold the lowest tile left, so it reads the hand in
// every possible way; it shares no code with the library's search.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <random>
#include <vector>

#include "rules/MJWinTests.h"

namespace {

constexpr DWORD kEveryShape =
    MJ_HU_SEVEN_PAIRS | MJ_HU_THIRTEEN_APART | MJ_HU_SEVEN_HONORS | MJ_HU_ALL_HONORS | MJ_HU_ALL_258;

// Tile codes as the rules give them (ids 0-135).
int RefKind(int id) {
    if (id < 108) return (id / 36) * 10 + id % 9 + 1;
    return 30 + (id - 108) % 7 + 1;
}
bool RefHonor(int kind) {
    return kind >= 31 && kind <= 37;
}
bool RefSuited(int kind) {
    return kind >= 1 && kind <= 29 && kind % 10 != 0;
}

struct Unit {
    std::vector<int> kinds;  // real tiles of the unit
    int wilds;
    bool pair;
};

// Every unit with every choice of places taken by wild tiles.
void AddWithWilds(std::vector<Unit>& out, const std::vector<int>& tiles, bool pair, int maxWild) {
    const int n = static_cast<int>(tiles.size());
    for (int mask = 0; mask < (1 << n); ++mask) {
        const int w = std::popcount(static_cast<unsigned>(mask));
        if (w > maxWild || w == n) continue;  // wild-only units are counted at the end
        Unit u{{}, w, pair};
        for (int i = 0; i < n; ++i)
            if (!(mask & (1 << i))) u.kinds.push_back(tiles[static_cast<size_t>(i)]);
        out.push_back(u);
    }
}

std::vector<Unit> BuildUnits(bool honorRuns) {
    std::vector<Unit> units;
    std::vector<int> kinds;
    for (int k = 1; k <= 37; ++k)
        if (RefSuited(k) || RefHonor(k)) kinds.push_back(k);
    for (int k : kinds) {
        units.push_back(Unit{{k, k, k, k}, 0, false});  // a four takes no wild tile
        AddWithWilds(units, {k, k, k}, false, 3);
        AddWithWilds(units, {k, k}, true, 2);
    }
    for (int k : kinds)
        if (RefSuited(k) && k % 10 <= 7) AddWithWilds(units, {k, k + 1, k + 2}, false, 3);
    if (honorRuns) {
        for (int a = 31; a <= 34; ++a)
            for (int b = a + 1; b <= 34; ++b)
                for (int c = b + 1; c <= 34; ++c) AddWithWilds(units, {a, b, c}, false, 3);
        AddWithWilds(units, {35, 36, 37}, false, 3);
    }
    return units;
}

struct Reference {
    // Per rule set (without, with honour runs) and per kind: the units that
    // hold a tile of that kind.
    std::vector<Unit> byKind[2][64];
    Reference() {
        for (int h = 0; h < 2; ++h)
            for (const Unit& u : BuildUnits(h == 1))
                for (int k = 1; k < 64; ++k)
                    if (std::find(u.kinds.begin(), u.kinds.end(), k) != u.kinds.end())
                        byKind[h][k].push_back(u);
    }

    static bool Available(const int* c, const Unit& u) {
        for (int k : u.kinds)
            if (std::count(u.kinds.begin(), u.kinds.end(), k) > c[k]) return false;
        return true;
    }

    bool Read(int* c, int wilds, bool pairUsed, const std::vector<Unit>* lists) const {
        int i = 1;
        while (i < 64 && c[i] == 0) ++i;
        if (i == 64) return wilds % 3 == 0 || (!pairUsed && wilds % 3 == 2);
        for (const Unit& u : lists[i]) {
            if (u.wilds > wilds || (u.pair && pairUsed)) continue;
            if (!Available(c, u)) continue;
            for (int k : u.kinds) --c[k];
            const bool ok = Read(c, wilds - u.wilds, pairUsed || u.pair, lists);
            for (int k : u.kinds) ++c[k];
            if (ok) return true;
        }
        return false;
    }

    // The whole-hand test on real counts and a number of wild tiles.
    bool Shape(const int* counts, int wilds, DWORD rule, DWORD mask) const {
        int c[64];
        std::memcpy(c, counts, sizeof c);
        int total = wilds;
        std::vector<int> held;
        for (int k = 1; k < 64; ++k)
            if (c[k] > 0) total += c[k], held.push_back(k);
        if ((mask & MJ_HU_SEVEN_PAIRS) && (total == 14 || total == 12)) {
            int odd = 0;
            for (int k : held) odd += c[k] % 2;
            if (odd <= wilds) return true;
        }
        if ((mask & MJ_HU_THIRTEEN_APART) && total == 14) {
            bool ok = true;
            for (int a : held) {
                ok = ok && c[a] == 1;
                for (int b : held)
                    if (RefSuited(a) && RefSuited(b) && a < b && a / 10 == b / 10 && b - a < 3) ok = false;
            }
            if (ok) return true;
        }
        if (mask & MJ_HU_SEVEN_HONORS) {
            int missing = 0;
            for (int k = 31; k <= 37; ++k) missing += c[k] > 0 ? 0 : 1;
            if (missing == 0 || (!(rule & MJ_RULE_NO_WILD_IN_SEVEN_HONORS) && missing <= wilds)) return true;
        }
        if ((mask & MJ_HU_ALL_HONORS) && total > 0 &&
            std::all_of(held.begin(), held.end(), [](int k) { return RefHonor(k); }))
            return true;
        if ((mask & MJ_HU_ALL_258) && total > 0 && std::all_of(held.begin(), held.end(), [](int k) {
                return RefSuited(k) && (k % 10 == 2 || k % 10 == 5 || k % 10 == 8);
            }))
            return true;
        return Read(c, wilds, false, byKind[(rule & MJ_RULE_HONOR_RUNS) ? 1 : 0]);
    }

    // Can the hand (13 tiles' counts) and the tile win? Wild tiles are the
    // tiles of the kinds of w1 and w2 (w1 needed), counted as free tiles.
    bool BasicWin(const int* hand, int tile, int w1, int w2, DWORD rule, DWORD mask, DWORD flags) const {
        if ((rule & MJ_RULE_NO_DISCARD_WIN) && (flags & MJ_WIN_DISCARD)) return false;
        if ((rule & MJ_RULE_NO_ROB_GANG_WIN) && (flags & MJ_WIN_ROB_GANG)) return false;
        int c[64];
        std::memcpy(c, hand, sizeof c);
        c[RefKind(tile)] += 1;
        if (!(rule & MJ_RULE_WILD)) return Shape(c, 0, rule, mask);
        const int k1 = w1 >= 0 ? RefKind(w1) : 0, k2 = w2 >= 0 ? RefKind(w2) : 0;
        const bool tileWild = w1 >= 0 && (RefKind(tile) == k1 || RefKind(tile) == k2);
        const bool holdsWild = w1 >= 0 && ((k1 && hand[k1] > 0) || (k2 && hand[k2] > 0));
        const bool ownFace =
            (rule & MJ_RULE_WILD_OWN_FACE) && (tileWild || holdsWild) && Shape(c, 0, rule, mask);
        if (ownFace) return true;
        if (tileWild && (flags & (MJ_WIN_DISCARD | MJ_WIN_ROB_GANG))) return false;
        int wilds = 0;
        if (w1 >= 0) {
            wilds += c[k1];
            c[k1] = 0;
            if (k2) {
                wilds += c[k2];
                c[k2] = 0;
            }
        }
        return Shape(c, wilds, rule, mask);
    }
};

const Reference& Ref() {
    static const Reference ref;
    return ref;
}

// A record read back as a hand must be a reading of the hand it came from.
::testing::AssertionResult RecordReadsHand(const huDetails& r, const int* counts, int wilds, DWORD rule) {
    int seen[64] = {};
    int wildWords = 0;
    // Only pairs and fours: possibly seven pairs, which leaves spare wild
    // tiles (an even number) unrecorded.
    bool sevenPairs = true;
    for (int u = 1; u <= r.GetUnitsCount(); ++u) {
        const int type = r.UnitWord(u, 0);
        if (type > 8) return ::testing::AssertionSuccess();  // whole-hand shapes carry no tiles
        if (type != 4 && type != 8) sevenPairs = false;
        std::vector<int> real;
        int w = 0;
        const int places = type == 1 ? 3 : type == 2 ? 3 : type == 4 ? 2 : 4;
        for (int i = 1; i <= places; ++i) {
            const int v = r.UnitWord(u, i);
            if (v < 0) {
                ++w;
            } else if (v > 0 && v < 64) {
                real.push_back(v);
                ++seen[v];
            }
        }
        wildWords += w;
        std::sort(real.begin(), real.end());
        bool ok = static_cast<int>(real.size()) + w == places || (type == 8 && real.size() == 3);
        if (type != 1) {
            ok = ok && std::adjacent_find(real.begin(), real.end(), std::not_equal_to<int>()) == real.end();
        } else if (real.size() >= 2) {
            const int a = real[0], b = real[real.size() - 1];
            const bool suited = RefSuited(a) && a / 10 == b / 10 && b - a <= 2 && b > a;
            const bool winds = (rule & MJ_RULE_HONOR_RUNS) && a >= 31 && b <= 34 && b > a;
            const bool dragons = (rule & MJ_RULE_HONOR_RUNS) && a >= 35 && b <= 37 && b > a;
            ok = ok && (suited || winds || dragons);
            if (real.size() == 3) ok = ok && real[1] > a && real[1] < b;
            if (suited && real.size() == 3) ok = ok && b - a == 2;
        }
        if (!ok) return ::testing::AssertionFailure() << "unit " << u << " is no valid unit";
    }
    for (int k = 1; k < 64; ++k)
        if (seen[k] != counts[k])
            return ::testing::AssertionFailure()
                   << "kind " << k << ": " << seen[k] << " in units, " << counts[k] << " in hand";
    if (sevenPairs ? (wildWords > wilds || (wilds - wildWords) % 2) : wildWords != wilds)
        return ::testing::AssertionFailure() << wildWords << " wild words for " << wilds << " wilds";
    return ::testing::AssertionSuccess();
}

TEST(MJDifferential, EverySingleSuitHandUpTo14Tiles) {
    const DWORD masks[] = {0, kEveryShape};
    int c[64];
    long hands = 0, wins = 0;
    for (int code = 0; code < 1953125; ++code) {  // 5^9 count vectors of kinds 1-9
        std::memset(c, 0, sizeof c);
        int x = code, total = 0;
        for (int k = 1; k <= 9; ++k) {
            c[k] = x % 5;
            x /= 5;
            total += c[k];
        }
        if (total > 14 || total == 0) continue;
        for (DWORD mask : masks) {
            huDetails r;
            const int fast = MJ_CheckHandShape(c, 0, 0, -1, -1, 0, 0, mask, &r, 0);
            const bool ref = Ref().Shape(c, 0, 0, mask);
            ++hands;
            ASSERT_EQ(fast == 8, ref) << "hand code " << code << " mask " << mask;
            if (fast) {
                ++wins;
                ASSERT_TRUE(RecordReadsHand(r, c, 0, 0)) << "hand code " << code;
            }
        }
    }
    EXPECT_GT(wins, 10000);
    RecordProperty("hands", static_cast<int>(hands));
}

TEST(MJDifferential, SingleSuitHandsWithWildTiles) {
    // Up to 11 real tiles of one suit with one to three wild tiles.
    int c[64];
    long wins = 0;
    for (int code = 0; code < 1953125; ++code) {
        std::memset(c, 0, sizeof c);
        int x = code, total = 0;
        for (int k = 1; k <= 9; ++k) {
            c[k] = x % 5;
            x /= 5;
            total += c[k];
        }
        if (total > 11) continue;
        for (int wilds = 1; wilds <= 3; ++wilds) {
            if ((total + wilds) % 3 == 1) continue;  // no reading has that many tiles
            huDetails r;
            const int fast = MJ_CheckHandShape(c, wilds, 0, 80, -1, 0, MJ_RULE_WILD, 0, &r, 0);
            ASSERT_EQ(fast == 8, Ref().Shape(c, wilds, 1, 0)) << "code " << code << " wilds " << wilds;
            if (fast) {
                ++wins;
                ASSERT_TRUE(RecordReadsHand(r, c, wilds, 1)) << "code " << code << " wilds " << wilds;
            }
        }
    }
    EXPECT_GT(wins, 10000);
}

// Random full hands of 13 tiles and a winning tile, dealt from the 136-tile
// wall, with 0 to 4 wild tiles. A third are plain random, a third are built
// from units (then wild tiles put in), a third are built and then spoiled by
// one tile, so that wins and near-wins are well represented.
struct Dealer {
    std::mt19937 rng{20261214};
    int Below(int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); }

    // Ids of kinds with their copies drawn; false when a kind ran out.
    bool TakeKind(int kind, int* used, std::vector<int>& ids) {
        if (used[kind] >= 4) return false;
        const int copy = used[kind]++;
        ids.push_back(kind <= 29 ? (kind / 10) * 36 + 9 * copy + kind % 10 - 1 : 108 + 7 * copy + kind - 31);
        return true;
    }

    std::vector<int> Hand(int style, int wildKind, int nWild) {
        std::vector<int> ids;
        int used[64] = {};
        for (int i = 0; i < nWild; ++i) TakeKind(wildKind, used, ids);
        if (style == 0) {
            while (static_cast<int>(ids.size()) < 14) {
                const int id = Below(136);
                const int k = RefKind(id);
                if (k == wildKind) continue;
                TakeKind(k, used, ids);
            }
            return ids;
        }
        // Built: four units and a pair of random kinds, then nWild tiles of the
        // built hand dropped so that the wild tiles stand in for them.
        std::vector<int> built;
        int tries = 0;
        while (built.size() < 14 && ++tries < 1000) {
            std::vector<int> unit;
            int k = Below(37) + 1;
            if (!RefSuited(k) && !RefHonor(k)) continue;
            if (built.size() == 12) {
                unit = {k, k};
            } else if (Below(2) && RefSuited(k) && k % 10 <= 7) {
                unit = {k, k + 1, k + 2};
            } else {
                unit = {k, k, k};
            }
            int need[64] = {};
            bool ok = true;
            for (int u : unit) ok = ok && (used[u] + ++need[u] <= 4) && u != wildKind;
            if (!ok) continue;
            for (int u : unit) built.push_back(u), ++used[u];
        }
        if (built.size() < 14) return Hand(0, wildKind, nWild);
        for (int u : built) --used[u];
        std::shuffle(built.begin(), built.end(), rng);
        built.resize(static_cast<size_t>(14 - nWild));
        if (style == 2) {
            int k;
            do k = Below(37) + 1;
            while ((!RefSuited(k) && !RefHonor(k)) || k == wildKind || used[k] >= 4);
            built[static_cast<size_t>(Below(static_cast<int>(built.size())))] = k;
        }
        for (int k : built)
            if (!TakeKind(k, used, ids)) return Hand(0, wildKind, nWild);
        std::shuffle(ids.begin(), ids.end(), rng);
        return ids;
    }
};

TEST(MJDifferential, RandomFullHandsWithWildTiles) {
    Dealer d;
    const DWORD rules[] = {MJ_RULE_WILD, MJ_RULE_WILD | MJ_RULE_WILD_OWN_FACE,
                           MJ_RULE_WILD | MJ_RULE_HONOR_RUNS,
                           MJ_RULE_WILD | MJ_RULE_WILD_OWN_FACE | MJ_RULE_HONOR_RUNS};
    const DWORD plainRules[] = {0, MJ_RULE_HONOR_RUNS};
    long wins = 0, hands = 0;
    for (int n = 0; n < 120000; ++n) {
        const int nWild = n % 5;
        int wildKind = 0;
        do wildKind = d.Below(37) + 1;
        while (!RefSuited(wildKind) && !RefHonor(wildKind));
        const std::vector<int> ids = d.Hand(n % 3, wildKind, nWild);
        const int w1 = wildKind <= 29 ? (wildKind / 10) * 36 + wildKind % 10 - 1 : 108 + wildKind - 31;
        // Sometimes a second wild kind, which the hand may or may not hold.
        int w2 = -1;
        if (n % 7 == 3) {
            w2 = d.Below(136);
            if (RefKind(w2) == wildKind) w2 = -1;
        }
        const DWORD rule = nWild == 0 && n % 2 ? plainRules[n % 4 / 2] : rules[n % 4];
        const DWORD mask = (n / 5) % 2 ? kEveryShape : 0;
        const DWORD flags = (n / 10) % 2 ? MJ_WIN_SELF_DRAWN : MJ_WIN_DISCARD;
        int hand[64] = {};
        for (size_t i = 0; i < 13; ++i) hand[RefKind(ids[i])] += 1;
        const int tile = ids[13];
        huDetails r;
        const int fast = MJ_CheckBasicWin(hand, tile, w1, w2, rule, mask, &r, flags);
        const bool ref = Ref().BasicWin(hand, tile, w1, w2, rule, mask, flags);
        ++hands;
        ASSERT_EQ(fast == 8, ref) << "hand " << n << " rule " << rule << " mask " << mask;
        if (fast) ++wins;

        // The shape check alone, on the hand with its wild tiles taken out.
        int counts[64];
        std::memcpy(counts, hand, sizeof counts);
        counts[RefKind(tile)] += 1;
        int wilds = 0;
        if (rule & MJ_RULE_WILD) {
            wilds = counts[wildKind];
            counts[wildKind] = 0;
        }
        const int shape = MJ_CheckHandShape(counts, wilds, 0, (rule & 1) ? w1 : -1, -1, 0, rule, mask, &r, 0);
        ASSERT_EQ(shape == 8, Ref().Shape(counts, wilds, rule, mask)) << "hand " << n;
        if (shape) {
            ASSERT_TRUE(RecordReadsHand(r, counts, wilds, rule)) << "hand " << n;
        }
    }
    EXPECT_GT(wins, hands / 10);
    RecordProperty("wins", static_cast<int>(wins));
}

// The pattern run is the testers in their fixed order, first success wins;
// it takes a shortcut when the basic test fails. Results and the whole
// record must be what the testers alone give.
TEST(MJDifferential, WinPatternsIsTheTestersInOrder) {
    typedef int (*TesterFn)(const int*, int, int, int, DWORD, DWORD, huDetails*, DWORD);
    const TesterFn testers[] = {&MJ_CheckWildEyeWin, &MJ_CheckPairWait,      &MJ_CheckTripletWait,
                                &MJ_CheckClosedWait, &MJ_CheckEdgeWait,      &MJ_CheckOpenWait,
                                &MJ_CheckSevenPairs, &MJ_CheckThirteenApart, &MJ_CheckSevenHonors};
    const DWORD rules[] = {0,
                           MJ_RULE_WILD,
                           MJ_RULE_WILD | MJ_RULE_WILD_OWN_FACE,
                           MJ_RULE_WILD | MJ_RULE_HONOR_RUNS,
                           MJ_RULE_WILD | MJ_RULE_WILD_OWN_FACE | MJ_RULE_HONOR_RUNS,
                           MJ_RULE_WILD | MJ_RULE_NO_DISCARD_WIN,
                           MJ_RULE_WILD | MJ_RULE_SUBSTITUTE};
    Dealer d;
    for (int n = 0; n < 20000; ++n) {
        const int nWild = n % 5;
        int wildKind;
        do wildKind = d.Below(37) + 1;
        while (!RefSuited(wildKind) && !RefHonor(wildKind));
        const std::vector<int> ids = d.Hand(n % 3, wildKind, nWild);
        const int w1 = wildKind <= 29 ? (wildKind / 10) * 36 + wildKind % 10 - 1 : 108 + wildKind - 31;
        const DWORD rule = rules[n % 7];
        const DWORD mask = (n / 7) % 2 ? kEveryShape : MJ_HU_SEVEN_PAIRS;
        const DWORD flags = (n / 14) % 3 == 0   ? MJ_WIN_DISCARD
                            : (n / 14) % 3 == 1 ? MJ_WIN_SELF_DRAWN
                                                : MJ_WIN_ROB_GANG;
        static const DWORD kMeldClasses[] = {0, MJ_MELDS_ALL_HONORS, MJ_MELDS_MIXED};
        const DWORD meldClass = kMeldClasses[(n / 42) % 3];
        int hand[64] = {};
        for (size_t i = 0; i < 13; ++i) hand[RefKind(ids[i])] += 1;
        huDetails fast, slow;
        std::memset(fast.bytes, 0x33, sizeof fast.bytes);
        std::memset(slow.bytes, 0x33, sizeof slow.bytes);
        const int a = MJ_CheckWinPatterns(hand, ids[13], w1, -1, rule, mask, &fast, flags, meldClass);
        int b = 0;
        for (TesterFn t : testers)
            if ((b = t(hand, ids[13], w1, -1, rule, mask, &slow, flags))) break;
        if (!b) b = MJ_CheckAllHonors(hand, ids[13], w1, -1, rule, mask, &slow, flags, meldClass);
        if (!b) b = MJ_CheckAll258(hand, ids[13], w1, -1, rule, mask, &slow, flags, meldClass);
        ASSERT_EQ(a, b) << "hand " << n;
        ASSERT_EQ(0, std::memcmp(fast.bytes, slow.bytes, sizeof fast.bytes)) << "hand " << n;
    }
}

}  // namespace
