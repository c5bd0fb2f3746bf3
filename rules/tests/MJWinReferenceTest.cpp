// The win tests and the hand decomposition against their pre-optimisation
// implementation (namespace ref): on many random hands, rule words, hu masks,
// win flags, meld classes and tile rules, every operation must answer the
// same and leave the same record bytes, starting from the same stale record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "rules/tests/MJWinReference.h"
#include "testsupport/MJHands.h"

namespace {

using mjtest::Tile;

// ---- tile rules to run under ----

int FlowerRedOrSecondWild(int kind, int, int w2, DWORD rule) {
    // The conditional binds last, so the whole chain of || decides between 1 and 0. Kinds from 40
    // up count along with 35, and the second wild kind counts only when w2 is set; a w2 of -1 is
    // not looked up.
    return kind == 35 || kind / 10 >= 4 || (w2 >= 0 && kind == MJ_GetTileKind(w2, rule)) ? 1 : 0;
}
int HonorOrFirstWild(int kind, int w1, int, DWORD rule) {
    // Makes the first wild kind an honour even when it is a suited tile, so honour checks meet a
    // wild tile that is also in a suit.
    return (kind >= 31 && kind <= 37) || (w1 >= 0 && kind == MJ_GetTileKind(w1, rule)) ? 1 : 0;
}
int SubstituteGreen(int, int, DWORD) {
    // Ignores both wild tiles and the rule word, so the substitute is kind 36 in every case run
    // under this set.
    return 36;
}

// The name goes into the failure message, since the tile rules are not part of what Case::Describe
// prints.
struct RuleSet {
    const char* name;
    MJ_TileRuleCallbacks cb;
};

std::vector<RuleSet> RuleSets() {
    const MJ_TileRuleCallbacks def = MJ_DefaultTileRuleCallbacks();
    // Each set starts as a copy of the defaults and replaces only the callbacks it is about, so
    // the others keep their default behaviour.
    MJ_TileRuleCallbacks red = def;
    red.pfnFlowerKind = &mjtest::RedDragonFlower;
    MJ_TileRuleCallbacks odd = def;
    odd.pfnFlowerKind = &FlowerRedOrSecondWild;
    odd.pfnHonorKind = &HonorOrFirstWild;
    odd.pfnSubstituteKind = &SubstituteGreen;
    return {{"default", def}, {"red dragon flower", red}, {"wild honours, green substitute", odd}};
}

// ---- random cases ----

const DWORD kRuleBits[] = {MJ_RULE_WILD_NEXT,
                           MJ_RULE_SUBSTITUTE,
                           MJ_RULE_WILD_OWN_FACE,
                           MJ_RULE_HONOR_RUNS,
                           MJ_RULE_NO_CHI,
                           MJ_RULE_NO_DISCARD_WIN,
                           MJ_RULE_NO_ROB_GANG_WIN,
                           MJ_RULE_WILD_PAIR_NOT_ON_ROB,
                           MJ_RULE_NO_WILD_IN_SEVEN_HONORS,
                           MJ_RULE_WILD_PAIR_SELF_DRAWN,
                           MJ_RULE_WILD_TRIPLET_SELF_DRAWN,
                           MJ_RULE_WILD_CLOSED_SELF_DRAWN};
// CaseMaker::Next draws an index into this table with Below(5), so a new entry needs that number
// raised as well. The same holds for kMeldClasses below.
const DWORD kShapeBits[] = {MJ_HU_SEVEN_PAIRS, MJ_HU_THIRTEEN_APART, MJ_HU_SEVEN_HONORS, MJ_HU_ALL_HONORS,
                            MJ_HU_ALL_258};
const DWORD kMeldClasses[] = {0, MJ_MELDS_ALL_HONORS, MJ_MELDS_ALL_258,
                              MJ_MELDS_ALL_HONORS | MJ_MELDS_ALL_258, MJ_MELDS_MIXED};

// One input for all testers. hand holds the counts per kind without the winning tile, while tile,
// w1 and w2 are tile ids with -1 for none.
struct Case {
    int hand[MJ_KIND_SLOTS] = {};
    int tile = -1, w1 = -1, w2 = -1;
    DWORD rule = 0, mask = 0, flags = 0, meldClass = 0;

    // Gives enough to rebuild a failing case by hand. The ids are printed in decimal before
    // std::hex switches the stream for the bit words. A negative count, which the shape test can
    // set, prints as no tile at all.
    std::string Describe() const {
        std::ostringstream s;
        s << "hand {";
        for (int k = 1; k <= MJ_MAX_KIND; ++k)
            for (int i = 0; i < hand[k]; ++i) s << ' ' << k;
        s << " } tile " << tile << " w1 " << w1 << " w2 " << w2 << std::hex << " rule 0x" << rule
          << " mask 0x" << mask << " flags 0x" << flags << " meldClass 0x" << meldClass;
        return s.str();
    }
};

int KindOfId(int id) {
    return MJ_GetTileKind(id, 0);
}
// Suited kinds are 1 to 9, 11 to 19 and 21 to 29; 10 and 20 are holes in the numbering and must
// not be dealt.
bool Suited(int k) {
    return k >= 1 && k <= 29 && k % 10 != 0;
}
bool Honor(int k) {
    return k >= 31 && k <= 37;
}

// The fixed seed makes a run repeatable, and each test builds its own maker, so each starts from
// the same point. Case n depends on every draw before it: adding or removing one Below call
// changes all later cases. std::shuffle may differ between standard libraries, so a case number
// from one platform need not give the same hand on another.
struct CaseMaker {
    std::mt19937 rng{0x5eed2026u};
    // Needs n above zero, as the remainder by zero is undefined. The slight bias of the remainder
    // does not matter for picking cases.
    int Below(int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); }
    // A place in a vector of n entries.
    size_t Slot(int n) { return static_cast<size_t>(Below(n)); }
    bool OneIn(int n) { return Below(n) == 0; }
    // Draws from 1 to 37 and tries again on 10, 20 and 30, so the 34 real kinds are equally
    // likely.
    int AnyKind() {
        int k;
        do k = Below(37) + 1;
        while (!Suited(k) && !Honor(k));
        return k;
    }

    // Kinds of a hand of `size` tiles in one of several styles.
    std::vector<int> Kinds(int style, int size) {
        std::vector<int> kinds;
        // Keeps a dealt kind at four tiles or fewer. It is not updated when a tile is replaced
        // later, so a spoiled hand or one with wild tiles swapped in can hold more than four of a
        // kind.
        int used[MJ_KIND_SLOTS] = {};
        // A fifth tile of a kind is refused and the hand does not grow. The loops below therefore
        // run on the size reached and not on the number of calls.
        auto add = [&](int k) {
            if (used[k] >= 4) return false;
            ++used[k];
            kinds.push_back(k);
            return true;
        };
        // Limits the attempts in the styles that may reject a draw many times in a row; after 200
        // tries the plain loop behind them fills the rest.
        int guard = 0;
        switch (style) {
            case 0:  // dealt at random
                while (static_cast<int>(kinds.size()) < size) add(AnyKind());
                break;
            case 1:  // units and a pair
            case 2:  // the same, spoiled by one tile
                while (static_cast<int>(kinds.size()) < size && ++guard < 200) {
                    const int k = AnyKind();
                    std::vector<int> unit;
                    // The hand sizes are all a multiple of three plus two, so units of three pass
                    // exactly through size - 2. For 14 that is after four units, at 12 tiles; for
                    // 2 the pair is the first thing dealt.
                    if (static_cast<int>(kinds.size()) == size - 2)
                        unit = {k, k};
                    else if (Below(2) && Suited(k) && k % 10 <= 7)
                        unit = {k, k + 1, k + 2};
                    else if (Below(4) == 0 && Honor(k) && k <= 32)
                        unit = {k, k + 1, k + 2 + Below(2)};
                    else
                        unit = {k, k, k};
                    bool ok = true;
                    int need[MJ_KIND_SLOTS] = {};
                    // Checks the unit as a whole before dealing any of it. With two tiles of a
                    // kind used, a triplet gives 3, 4, 5 and is refused. Dealing only a part of it
                    // would break the steps of three that lead to the pair.
                    for (int u : unit) ok = ok && used[u] + ++need[u] <= 4;
                    if (!ok) continue;
                    for (int u : unit) add(u);
                }
                while (static_cast<int>(kinds.size()) < size) add(AnyKind());
                // The new tile may happen to be the same kind, so a few of these hands stay
                // complete.
                if (style == 2) kinds[Slot(size)] = AnyKind();
                break;
            case 3:  // pairs
                while (static_cast<int>(kinds.size()) < size) {
                    const int k = AnyKind();
                    // The limit of two leaves room for both tiles. A kind drawn twice becomes four
                    // equal tiles, which tests how four of a kind count as two pairs.
                    if (used[k] <= 2) add(k), add(k);
                }
                // Pairs overshoot an odd size by one: for 11 the loop ends at 12 tiles, and the
                // last one is cut off.
                kinds.resize(static_cast<size_t>(size));
                break;
            case 4:  // honours and far-apart suited tiles
                while (static_cast<int>(kinds.size()) < size && ++guard < 200) {
                    // Half the draws are honours; the others have value 1, 4 or 7, so suited tiles
                    // lie at least three apart. That makes 16 different kinds, enough for 14 tiles
                    // without a repeat.
                    const int k = Below(2) ? 31 + Below(7) : Below(3) * 10 + 1 + 3 * Below(3);
                    if (style == 4 && used[k] == 0) add(k);
                }
                while (static_cast<int>(kinds.size()) < size) add(31 + Below(7));
                break;
            // Nine kinds of four tiles each are available here, so the loop ends for every size
            // used.
            default:  // 2-5-8 tiles
                while (static_cast<int>(kinds.size()) < size) add(Below(3) * 10 + 2 + 3 * Below(3));
                break;
        }
        // The last entry becomes the winning tile. Without the shuffle it would be the tile dealt
        // last, which in the unit style is half of the pair.
        std::shuffle(kinds.begin(), kinds.end(), rng);
        return kinds;
    }

    Case Next() {
        Case c;
        // Sizes include the winning tile. Half the hands are full; each smaller size is three
        // tiles less, as if one more meld had been laid down.
        static const int sizes[] = {14, 14, 14, 14, 11, 8, 5, 2};
        const int size = sizes[Below(8)];
        std::vector<int> kinds = Kinds(Below(6), size);
        // Wild tiles: a kind of the wall, one to four of its tiles put in.
        const int wildKind = AnyKind();
        c.w1 = Tile(wildKind, Below(4));
        // No tile of the second wild kind is added to the hand on purpose, so it is held only by
        // chance.
        if (OneIn(5)) c.w2 = Tile(AnyKind(), Below(4));
        // The tiles of wildKind are still put in below, and without w1 they are ordinary tiles.
        if (OneIn(25)) c.w1 = -1;
        const int nWild = std::min(Below(5), size);
        // Places are drawn independently, so two swaps can hit the same one and put in fewer tiles
        // than nWild.
        for (int i = 0; i < nWild; ++i) kinds[Slot(size)] = wildKind;
        if (OneIn(30)) kinds[Slot(size)] = 41 + Below(8);  // a bonus tile
        const size_t n = static_cast<size_t>(size);
        // Leaves out the last entry, which is the winning tile. A bonus kind above MJ_MAX_KIND is
        // not counted either and leaves the hand one tile short.
        for (size_t i = 0; i + 1 < n; ++i)
            if (kinds[i] >= 1 && kinds[i] <= MJ_MAX_KIND) c.hand[kinds[i]] += 1;
        const int last = kinds[n - 1];
        // Bonus ids follow the 136 ordinary tiles: kind 41 becomes id 136 and kind 48 becomes id
        // 143.
        c.tile = last > 40 ? 135 + (last - 40) : Tile(last, Below(4));
        // Makes the winning tile the first wild tile itself, with the very same id, to reach the
        // drawn-wild paths often. The tile it replaces is dropped, not returned to the hand.
        if (OneIn(8)) c.tile = c.w1 >= 0 ? c.w1 : Tile(wildKind);
        if (OneIn(60)) c.tile = -1;

        // One case in five keeps wild ids but runs without MJ_RULE_WILD, where both sides must
        // agree on how they treat those ids.
        c.rule = Below(5) ? static_cast<DWORD>(MJ_RULE_WILD) : 0u;
        for (DWORD bit : kRuleBits)
            if (OneIn(4)) c.rule |= bit;
        if (OneIn(3)) {
            c.mask = MJ_HU_SEVEN_PAIRS | MJ_HU_THIRTEEN_APART | MJ_HU_SEVEN_HONORS | MJ_HU_ALL_HONORS |
                     MJ_HU_ALL_258;
        } else {
            for (DWORD bit : kShapeBits)
                if (Below(2)) c.mask |= bit;
        }
        // Self-drawn stands twice to double its share. No flag at all and two ways at once are
        // there too, as both implementations must treat them alike.
        static const DWORD ways[] = {MJ_WIN_DISCARD,
                                     MJ_WIN_SELF_DRAWN,
                                     MJ_WIN_SELF_DRAWN,
                                     MJ_WIN_ROB_GANG,
                                     0,
                                     MJ_WIN_DISCARD | MJ_WIN_SELF_DRAWN};
        c.flags = ways[Below(6)];
        // Mixes a shape bit into the win flags, a combination that checks how bits other than the
        // win way are handled.
        if (OneIn(12)) c.flags |= kShapeBits[Below(5)];
        // Reads as (size == 14 && Below(2)) ? 0 : table entry. Half of the full hands get class 0,
        // as no meld is laid down; all others take any class, fitting or not.
        c.meldClass = size == 14 && Below(2) ? 0 : kMeldClasses[Below(5)];
        return c;
    }
};

// ---- comparing ----

struct Records {
    // Both records start from the same fill byte. A byte that one side writes and the other leaves
    // alone then shows up, unless the value written equals the fill, which is why the callers vary
    // it.
    huDetails fast;
    ref::huDetails slow;
    explicit Records(uint8_t fill) {
        std::memset(fast.bytes, fill, sizeof fast.bytes);
        std::memset(slow.bytes, fill, sizeof slow.bytes);
    }
    bool Same() const { return std::memcmp(fast.bytes, slow.bytes, sizeof fast.bytes) == 0; }
};

// Locates the difference by word, the unit in which the record is laid out. It reports equal
// records when the case failed on the return value or an out value alone.
std::string FirstDifference(const Records& r) {
    for (int i = 0; i < huDetails::WORDS; ++i)
        if (r.fast.Word(i) != r.slow.Word(i)) {
            std::ostringstream s;
            s << "first different word " << i << ": fast " << r.fast.Word(i) << ", reference "
              << r.slow.Word(i);
            return s.str();
        }
    return "records equal";
}

// Two families of types are needed because ref::huDetails* is a different parameter type, and
// function pointers do not convert between the two.
typedef int (*Tester)(const int*, int, int, int, DWORD, DWORD, huDetails*, DWORD);
typedef int (*RefTester)(const int*, int, int, int, DWORD, DWORD, ref::huDetails*, DWORD);
typedef int (*ClassTester)(const int*, int, int, int, DWORD, DWORD, huDetails*, DWORD, DWORD);
typedef int (*RefClassTester)(const int*, int, int, int, DWORD, DWORD, ref::huDetails*, DWORD, DWORD);

struct Pair {
    const char* name;
    Tester fast;
    RefTester slow;
};

// A row added here is compared and counted without further changes, as the number of win slots
// comes from the table size.
const Pair kPairs[] = {
    {"MJ_CheckBasicWin", &MJ_CheckBasicWin, &ref::MJ_CheckBasicWin},
    {"MJ_CheckWildEyeWin", &MJ_CheckWildEyeWin, &ref::MJ_CheckWildEyeWin},
    {"MJ_CheckPairWait", &MJ_CheckPairWait, &ref::MJ_CheckPairWait},
    {"MJ_CheckTripletWait", &MJ_CheckTripletWait, &ref::MJ_CheckTripletWait},
    {"MJ_CheckClosedWait", &MJ_CheckClosedWait, &ref::MJ_CheckClosedWait},
    {"MJ_CheckEdgeWait", &MJ_CheckEdgeWait, &ref::MJ_CheckEdgeWait},
    {"MJ_CheckOpenWait", &MJ_CheckOpenWait, &ref::MJ_CheckOpenWait},
    {"MJ_CheckSevenPairs", &MJ_CheckSevenPairs, &ref::MJ_CheckSevenPairs},
    {"MJ_CheckThirteenApart", &MJ_CheckThirteenApart, &ref::MJ_CheckThirteenApart},
    {"MJ_CheckSevenHonors", &MJ_CheckSevenHonors, &ref::MJ_CheckSevenHonors},
    {"MJ_CheckPairWaitDrawnWild", &MJ_CheckPairWaitDrawnWild, &ref::MJ_CheckPairWaitDrawnWild},
    {"MJ_CheckTripletWaitDrawnWild", &MJ_CheckTripletWaitDrawnWild, &ref::MJ_CheckTripletWaitDrawnWild},
    {"MJ_CheckClosedWaitDrawnWild", &MJ_CheckClosedWaitDrawnWild, &ref::MJ_CheckClosedWaitDrawnWild},
    {"MJ_CheckEdgeWaitDrawnWild", &MJ_CheckEdgeWaitDrawnWild, &ref::MJ_CheckEdgeWaitDrawnWild},
    {"MJ_CheckOpenWaitDrawnWild", &MJ_CheckOpenWaitDrawnWild, &ref::MJ_CheckOpenWaitDrawnWild},
};

struct ClassPair {
    const char* name;
    ClassTester fast;
    RefClassTester slow;
};

const ClassPair kClassPairs[] = {
    {"MJ_CheckWinPatterns", &MJ_CheckWinPatterns, &ref::MJ_CheckWinPatterns},
    {"MJ_CheckAllHonors", &MJ_CheckAllHonors, &ref::MJ_CheckAllHonors},
    {"MJ_CheckAll258", &MJ_CheckAll258, &ref::MJ_CheckAll258},
};

// Runs every tester of both implementations on one case; adds the wins.
::testing::AssertionResult SameOnCase(const Case& c, uint8_t fill, std::vector<long>& wins) {
    // Slots run through kClassPairs, then kPairs, then the two shape entries. The test that checks
    // the win counts walks the same order, so both must change together.
    size_t slot = 0;
    for (const ClassPair& p : kClassPairs) {
        // A new pair of records for each tester keeps the result of one from becoming the stale
        // content of the next.
        Records r(fill);
        const int a = p.fast(c.hand, c.tile, c.w1, c.w2, c.rule, c.mask, &r.fast, c.flags, c.meldClass);
        const int b = p.slow(c.hand, c.tile, c.w1, c.w2, c.rule, c.mask, &r.slow, c.flags, c.meldClass);
        if (a != b || !r.Same())
            return ::testing::AssertionFailure() << p.name << ": fast " << a << ", reference " << b << "; "
                                                 << FirstDifference(r) << "; " << c.Describe();
        // Reached only when both sides agree, so one count stands for both.
        wins[slot++] += a != 0;
    }
    for (const Pair& p : kPairs) {
        Records r(fill);
        const int a = p.fast(c.hand, c.tile, c.w1, c.w2, c.rule, c.mask, &r.fast, c.flags);
        const int b = p.slow(c.hand, c.tile, c.w1, c.w2, c.rule, c.mask, &r.slow, c.flags);
        if (a != b || !r.Same())
            return ::testing::AssertionFailure() << p.name << ": fast " << a << ", reference " << b << "; "
                                                 << FirstDifference(r) << "; " << c.Describe();
        wins[slot++] += a != 0;
    }
    // The two shape entries with their out values.
    for (int own = 0; own < 2; ++own) {
        Records r(fill);
        // The start value -7 shows an out value that only one side wrote. If both leave it alone,
        // it compares equal and passes.
        int fa[3] = {-7, -7, -7}, sa[3] = {-7, -7, -7};
        const int a = own ? MJ_CheckShapeOwnFace(c.hand, c.tile, c.w1, c.w2, &fa[0], &fa[1], &fa[2], c.rule,
                                                 c.mask, &r.fast, c.flags)
                          : MJ_CheckShapeWithWilds(c.hand, c.tile, c.w1, c.w2, &fa[0], &fa[1], &fa[2], c.rule,
                                                   c.mask, &r.fast, c.flags);
        const int b = own ? ref::MJ_CheckShapeOwnFace(c.hand, c.tile, c.w1, c.w2, &sa[0], &sa[1], &sa[2],
                                                      c.rule, c.mask, &r.slow, c.flags)
                          : ref::MJ_CheckShapeWithWilds(c.hand, c.tile, c.w1, c.w2, &sa[0], &sa[1], &sa[2],
                                                        c.rule, c.mask, &r.slow, c.flags);
        if (a != b || !r.Same() || std::memcmp(fa, sa, sizeof fa) != 0)
            return ::testing::AssertionFailure()
                   << (own ? "MJ_CheckShapeOwnFace" : "MJ_CheckShapeWithWilds") << ": fast " << a
                   << ", reference " << b << "; " << FirstDifference(r) << "; " << c.Describe();
        wins[slot++] += a != 0;
    }
    return ::testing::AssertionSuccess();
}

// The shape check and the search alone, on the hand with the tile added and
// the wild tiles taken out into pools of any size.
::testing::AssertionResult SameShapeOnCase(const Case& c, int wc1, int wc2, uint8_t fill) {
    // Works on a copy because MJ_PrepareWinCounts changes the counts it is given, while c.hand is
    // needed unchanged for the failure message.
    int counts[MJ_KIND_SLOTS];
    std::memcpy(counts, c.hand, sizeof counts);
    int tk = 0, second = 0;
    // Only the prepared counts and tk are used further. The pools passed in take the place of its
    // return value and of second, so they need not match the wild tiles in the hand.
    const int first = MJ_PrepareWinCounts(counts, c.tile, c.w1, c.w2, &tk, c.rule, 0, &second);
    (void)first;
    {
        Records r(fill);
        const int a = MJ_CheckHandShape(counts, wc1, wc2, c.w1, c.w2, tk, c.rule, c.mask, &r.fast, c.flags);
        const int b =
            ref::MJ_CheckHandShape(counts, wc1, wc2, c.w1, c.w2, tk, c.rule, c.mask, &r.slow, c.flags);
        if (a != b || !r.Same())
            return ::testing::AssertionFailure()
                   << "MJ_CheckHandShape wc " << wc1 << "/" << wc2 << ": fast " << a << ", reference " << b
                   << "; " << FirstDifference(r) << "; " << c.Describe();
    }
    // MJ_DecomposeHand takes wild kinds where MJ_CheckHandShape takes tile ids, so the ids are
    // converted here.
    int k1 = 0, k2 = 0;
    MJ_GetWildKinds(c.w1, c.w2, c.rule, &k1, &k2);
    for (int pairTaken = 0; pairTaken < 2; ++pairTaken) {
        Records r(fill);
        // Each side searches in its own copies, because a search changes counts and pools, and the
        // second would otherwise start from what the first left.
        int fc[MJ_KIND_SLOTS], sc[MJ_KIND_SLOTS];
        std::memcpy(fc, counts, sizeof fc);
        std::memcpy(sc, counts, sizeof sc);
        int f1 = wc1, f2 = wc2, s1 = wc1, s2 = wc2;
        const int a = MJ_DecomposeHand(fc, &f1, &f2, k1, k2, tk, c.rule, c.mask, &r.fast, pairTaken);
        const int b = ref::MJ_DecomposeHand(sc, &s1, &s2, k1, k2, tk, c.rule, c.mask, &r.slow, pairTaken);
        // Compares the remaining counts and pools whatever the answer was, so a failed search must
        // also leave the same state behind.
        if (a != b || !r.Same() || f1 != s1 || f2 != s2 || std::memcmp(fc, sc, sizeof fc) != 0)
            return ::testing::AssertionFailure()
                   << "MJ_DecomposeHand pair taken " << pairTaken << " wc " << wc1 << "/" << wc2 << ": fast "
                   << a << ", reference " << b << "; " << FirstDifference(r) << "; " << c.Describe();
    }
    return ::testing::AssertionSuccess();
}

TEST(MJWinReference, EveryTesterMatchesThePreOptimisationCode) {
    mjtest::DefaultRulesGuard guard;
    const std::vector<RuleSet> sets = RuleSets();
    CaseMaker maker;
    const size_t slots = std::size(kClassPairs) + std::size(kPairs) + 2;
    std::vector<long> wins(slots, 0);
    const int kCases = 200000;
    for (int n = 0; n < kCases; ++n) {
        // Takes the sets in turn by case number, so each gets a third of the cases and the number
        // tells which one applied.
        const RuleSet& set = sets[static_cast<size_t>(n) % sets.size()];
        MJ_SetTileRuleCallbacks(set.cb);
        const Case c = maker.Next();
        // Odd cases start from a cleared record, even ones from a repeated digit: case 0 gives
        // 0x11, case 2 gives 0x33 and case 14 gives 0xff. As 15 is odd, the even cases reach all
        // fifteen patterns.
        const uint8_t fill = (n & 1) ? 0x00 : static_cast<uint8_t>(0x11 * (n % 15 + 1));
        ASSERT_TRUE(SameOnCase(c, fill, wins)) << "case " << n << ", tile rules " << set.name;
    }
    // Every operation must have won often enough for the comparison to mean
    // something.
    size_t slot = 0;
    for (const ClassPair& p : kClassPairs) EXPECT_GT(wins[slot++], 100) << p.name;
    for (const Pair& p : kPairs) EXPECT_GT(wins[slot++], 100) << p.name;
    EXPECT_GT(wins[slot++], 100) << "MJ_CheckShapeWithWilds";
    EXPECT_GT(wins[slot++], 100) << "MJ_CheckShapeOwnFace";
}

TEST(MJWinReference, ShapeAndSearchMatchThePreOptimisationCode) {
    mjtest::DefaultRulesGuard guard;
    const std::vector<RuleSet> sets = RuleSets();
    CaseMaker maker;
    for (int n = 0; n < 100000; ++n) {
        const RuleSet& set = sets[static_cast<size_t>(n) % sets.size()];
        MJ_SetTileRuleCallbacks(set.cb);
        Case c = maker.Next();
        // Now and then a count no dealt hand has (negative, above four) or a
        // kind no tile has, and pools beyond four wild tiles or below zero.
        if (maker.OneIn(8)) c.hand[1 + maker.Below(MJ_MAX_KIND)] = maker.Below(10) - 2;
        // One pool in forty is -1 and the rest hold 0 to 8. The second pool is 0 in at least three
        // of four cases, as most rules have one wild kind.
        const int wc1 = maker.OneIn(40) ? -1 : maker.Below(9);
        const int wc2 = maker.OneIn(4) ? maker.Below(4) : 0;
        ASSERT_TRUE(SameShapeOnCase(c, wc1, wc2, static_cast<uint8_t>(n & 0xff)))
            << "case " << n << ", " << set.name;
    }
}

// The hands the benchmark times: this variant's rule word with one wild kind
// and the tile self-drawn, dealt with exactly four wild tiles.
TEST(MJWinReference, BenchmarkHandsWithFourWildTiles) {
    mjtest::DefaultRulesGuard guard;
    CaseMaker maker;
    std::vector<int> wall;
    for (int id = 0; id < 136; ++id)
        if (KindOfId(id) != 5) wall.push_back(id);
    long wins = 0;
    for (int n = 0; n < 20000; ++n) {
        Case c;
        c.w1 = 4;
        c.rule = MJ_RULE_WILD | MJ_RULE_WILD_NEXT;
        c.mask =
            MJ_HU_SEVEN_PAIRS | MJ_HU_THIRTEEN_APART | MJ_HU_SEVEN_HONORS | MJ_HU_ALL_HONORS | MJ_HU_ALL_258;
        c.flags = MJ_WIN_SELF_DRAWN;
        // Even cases are built from units and a pair, so with wild tiles added many of them win;
        // odd ones are dealt at random.
        std::vector<int> kinds = maker.Kinds(n % 2 ? 0 : 1, 14);
        for (int i = 0; i < 4; ++i) kinds[maker.Slot(14)] = 5;
        for (size_t i = 0; i < 13; ++i) c.hand[kinds[i]] += 1;
        c.tile = MJ_FindTileOfKind(kinds[13], 0);
        Records r(0x5a);
        const int a = MJ_CheckWinPatterns(c.hand, c.tile, c.w1, c.w2, c.rule, c.mask, &r.fast, c.flags, 0);
        const int b =
            ref::MJ_CheckWinPatterns(c.hand, c.tile, c.w1, c.w2, c.rule, c.mask, &r.slow, c.flags, 0);
        ASSERT_EQ(a, b) << "case " << n << ": " << c.Describe();
        ASSERT_TRUE(r.Same()) << "case " << n << ": " << FirstDifference(r) << "; " << c.Describe();
        wins += a != 0;
    }
    // Asks for wins in more than a tenth of the hands, so that agreement does not rest on both
    // sides answering 0.
    EXPECT_GT(wins, 2000);
}

}  // namespace
