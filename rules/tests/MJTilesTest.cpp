/*
 * Checks the free functions that turn tile ids into suits, values and kinds, and those built on
 * them: wild tiles, counts per kind, claims and the order of drawing from the far end of the wall.
 * Ids become kinds through a set of installed callbacks, and hands are mostly passed as counts
 * indexed by kind, so a changed callback alters the result of counting and claiming alike. That
 * set is shared state: most tests begin with a DefaultRulesGuard and expect the default rules from
 * there, and a test that installs callbacks does so before the calls it checks.
 */
#include "rules/MJTiles.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "testsupport/MJHands.h"

using mjtest::Counts;
using mjtest::DefaultRulesGuard;
using mjtest::Tile;

namespace {

// A kind is suit times 10 plus value. Each of the first three suits has 36 ids with the nine
// values repeated, so 0 and 9 are both kind 1. The honours repeat every seven ids from 108, and
// the flowers 136 to 151 occur once. A non-tile has suit -1 and value 0, which gives kind -10.
TEST(MJTileCodes, SuitValueAndKindOfIds) {
    DefaultRulesGuard guard;
    struct Case {
        int id, suit, value, kind;
    } cases[] = {
        {0, 0, 1, 1},     {8, 0, 9, 9},     {9, 0, 1, 1},      {35, 0, 9, 9},      {36, 1, 1, 11},
        {71, 1, 9, 19},   {72, 2, 1, 21},   {107, 2, 9, 29},   {108, 3, 1, 31},    {112, 3, 5, 35},
        {114, 3, 7, 37},  {115, 3, 1, 31},  {135, 3, 7, 37},   {136, 4, 1, 41},    {145, 4, 10, 50},
        {151, 4, 16, 56}, {-1, -1, 0, -10}, {152, -1, 0, -10}, {1000, -1, 0, -10}, {-7, -1, 0, -10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(MJ_GetTileSuit(c.id, 0), c.suit);
        EXPECT_EQ(MJ_GetTileValue(c.id, 0), c.value);
        EXPECT_EQ(MJ_GetTileKind(c.id, 0), c.kind);
    }
}

TEST(MJTileCodes, FindTileOfKind) {
    DefaultRulesGuard guard;
    // The answer is the lowest id of the kind: 108 for 31, not 115. Kind -10 is what non-tiles
    // have, so it finds 152, the first id past the flowers. Kinds that no id has, such as 10
    // between two suits, give -1.
    struct Case {
        int kind, id;
    } cases[] = {{1, 0},    {9, 8},    {11, 36},   {29, 80}, {31, 108}, {35, 112}, {37, 114},
                 {41, 136}, {56, 151}, {-10, 152}, {0, -1},  {10, -1},  {38, -1},  {57, -1}};
    for (const Case& c : cases) EXPECT_EQ(MJ_FindTileOfKind(c.kind, 0), c.id) << c.kind;
}

TEST(MJTileCodes, KindClasses) {
    struct Case {
        // The wind and dragon tests answer with the kind itself, the other three with 1, so the
        // first two must not be compared with 1.
        int kind, wind, dragon, honor, k258, bonus;
    } cases[] = {
        {2, 0, 0, 0, 1, 0},   {3, 0, 0, 0, 0, 0},   {15, 0, 0, 0, 1, 0},  {28, 0, 0, 0, 1, 0},
        {31, 31, 0, 1, 0, 0}, {34, 34, 0, 1, 0, 0}, {35, 0, 35, 1, 0, 0}, {37, 0, 37, 1, 0, 0},
        {38, 0, 0, 0, 0, 0},  {32, 32, 0, 1, 0, 0}, {41, 0, 0, 0, 0, 1},  {56, 0, 0, 0, 0, 1},
        {-10, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(MJ_IsWindKind(c.kind), c.wind);
        EXPECT_EQ(MJ_IsDragonKind(c.kind), c.dragon);
        EXPECT_EQ(MJ_IsHonorKind(c.kind, -1, -1, 0), c.honor);
        EXPECT_EQ(MJ_IsKind258(c.kind), c.k258);
        EXPECT_EQ(MJ_IsBonusKind(c.kind, -1, -1, 0), c.bonus);
    }
    EXPECT_EQ(MJ_MakeKind(3, 5), 35);
    // A suit or value out of range gives 0 here, unlike the -10 that a non-tile id gets.
    EXPECT_EQ(MJ_MakeKind(-1, 5), 0);
    EXPECT_EQ(MJ_MakeKind(2, 0), 0);
    // Ids 0 and 9 are two copies of kind 1, while 0 and 1 are neighbours in value.
    EXPECT_EQ(MJ_IsSameKind(0, 9, 0), 1);
    EXPECT_EQ(MJ_IsSameKind(0, 1, 0), 0);
}

TEST(MJWildTiles, WildKindNeedsRuleAndFirstWildTile) {
    DefaultRulesGuard guard;
    // The wild tiles are passed as tile ids, but the question is about kinds: naming one copy of 5
    // makes the whole kind wild.
    const int w5 = Tile(5), wRed = Tile(35);
    struct Case {
        int kind, w1, w2;
        DWORD rule;
        int wild;
    } cases[] = {
        {5, w5, -1, 0, 0},  // rule word 0: nothing is wild
        {5, -1, w5, 1, 0},  // no first wild tile: nothing is wild
        {5, w5, -1, 1, 1}, {35, w5, wRed, 1, 1}, {15, w5, wRed, 1, 0}, {0, w5, -1, 1, 0}, {-10, w5, -1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(MJ_IsWildKind(c.kind, c.w1, c.w2, c.rule), c.wild);
    }
    // Copy 3 is wild although the wild tile named is another copy.
    EXPECT_EQ(MJ_IsWildTile(Tile(5, 3), w5, -1, MJ_RULE_WILD), 1);
    EXPECT_EQ(MJ_IsWildTile(-1, w5, -1, MJ_RULE_WILD), 0);
}

TEST(MJWildTiles, WildKindsSubstituteAndCounts) {
    DefaultRulesGuard guard;
    // Start values that no call would write, so an output left alone can be told from one set to
    // 0.
    int k1 = -5, k2 = -5;
    EXPECT_EQ(MJ_GetWildKinds(Tile(5), -1, MJ_RULE_WILD, &k1, &k2), 1);
    EXPECT_EQ(k1, 5);
    EXPECT_EQ(k2, -5);  // untouched for a -1 tile
    // The substitute is kind 37 whatever the wild kind is; here the wild is a 5.
    EXPECT_EQ(MJ_GetSubstituteKind(Tile(5), -1, MJ_RULE_WILD), 37);
    EXPECT_EQ(MJ_IsSubstituteTile(Tile(37, 2), Tile(5), -1, MJ_RULE_WILD), 37);
    EXPECT_EQ(MJ_IsSubstituteTile(Tile(36), Tile(5), -1, MJ_RULE_WILD), 0);

    Counts hand{5, 5, 15, 15, 15, 2};
    int extra = 100;
    // The return value counts the first wild kind only, the two 5s. The three 15s are added to
    // extra, not stored in it: 100 becomes 103.
    EXPECT_EQ(MJ_CountWildTiles(hand, Tile(5), Tile(15), MJ_RULE_WILD, &extra), 2);
    EXPECT_EQ(extra, 103);
    extra = 0;
    EXPECT_EQ(MJ_CountWildTiles(hand, Tile(5), Tile(15), 0, &extra), 0);
    // Without a first wild tile the second counts for nothing, and extra is left as it was.
    EXPECT_EQ(MJ_CountWildTiles(hand, -1, Tile(15), MJ_RULE_WILD, &extra), 0);
    EXPECT_EQ(extra, 0);
    EXPECT_EQ(MJ_CountWildTiles(hand, 152, -1, MJ_RULE_WILD, &extra), 0);  // a non-tile is no wild kind
}

TEST(MJWildTiles, PrepareWinCountsTakesWildsAndMovesSubstitutes) {
    DefaultRulesGuard guard;
    const int w1 = Tile(5), w2 = Tile(15);
    // The columns from taken on are results: the return value, the count of the second wild kind,
    // the kind of the winning tile, and what is left in four slots of the hand.
    struct Case {
        const char* name;
        int tile;
        DWORD rule;
        int keep;
        int taken, second, tileKind, at5, at15, at37, at2;
    } cases[] = {
        {"no wild rule", Tile(2), 0, 0, 0, 0, 2, 2, 1, 1, 2},
        {"pools", Tile(2), MJ_RULE_WILD, 0, 2, 1, 2, 0, 0, 1, 2},
        {"own face kept", Tile(2), MJ_RULE_WILD | MJ_RULE_WILD_OWN_FACE, 1, 0, 0, 2, 2, 1, 1, 2},
        {"own face not asked", Tile(2), MJ_RULE_WILD | MJ_RULE_WILD_OWN_FACE, 0, 2, 1, 2, 0, 0, 1, 2},
        {"substitute", Tile(2), MJ_RULE_WILD | MJ_RULE_SUBSTITUTE, 0, 2, 1, 2, 1, 0, 0, 2},
        {"non-tile", 152, MJ_RULE_WILD, 0, 2, 1, 0, 0, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The call changes the counts, so each row needs its own hand. In the pools row both 5s
        // and the 15 leave the hand, giving 2 and 1, and the winning 2 is added to the one held.
        // With the substitute rule the 37 then moves into the emptied slot 5.
        Counts hand{5, 5, 15, 37, 2};
        int tileKind = -1, second = -1;
        // Keeping wilds at their own face needs both the rule bit and the keep argument; the row
        // with the bit alone still takes them out.
        EXPECT_EQ(MJ_PrepareWinCounts(hand, c.tile, w1, w2, &tileKind, c.rule, c.keep, &second), c.taken);
        EXPECT_EQ(second, c.second);
        EXPECT_EQ(tileKind, c.tileKind);
        EXPECT_EQ(hand.c[5], c.at5);
        EXPECT_EQ(hand.c[15], c.at15);
        EXPECT_EQ(hand.c[37], c.at37);
        EXPECT_EQ(hand.c[2], c.at2);
        // The non-tile row has winning kind 0, and that must not be counted into slot 0.
        EXPECT_EQ(hand.c[0], 0);
    }
}

// The callbacks decide for every operation; the last installed set wins.
int SuitAllCharacters(int tile, DWORD) {
    // Suited tiles and honours all read as suit 0; flowers and ids outside the tiles read as
    // non-tiles.
    return tile >= 0 && tile < 136 ? 0 : -1;
}
int HonorNone(int, int, int, DWORD) {
    return 0;
}
// Ignores the wild tiles passed in, so kind 9 is wild even when the caller names none.
int WildIsNine(int kind, int, int, DWORD) {
    return kind == 9 ? 1 : 0;
}
int SubstituteIsSix(int, int, DWORD) {
    return 36;
}

int ValuePlusOne(int tile, DWORD rule) {
    return MJ_GetTileValue(tile, rule) + 1;
}

TEST(MJTileRuleCallbacks, TileLookupsFollowNewCallbacks) {
    DefaultRulesGuard guard;
    // The lookup is cached per thread; new callbacks must not see old answers.
    EXPECT_EQ(MJ_FindTileOfKind(5, 0), 4);
    // The call above has filled the cache with the default answer, so what follows fails if
    // installing callbacks does not drop it.
    MJ_TileRuleCallbacks cb = MJ_DefaultTileRuleCallbacks();
    cb.pfnValue = &ValuePlusOne;
    MJ_SetTileRuleCallbacks(cb);
    // Id 3 has the default value 4, which the new callback raises to 5. A stale lookup would still
    // give 4.
    EXPECT_EQ(MJ_FindTileOfKind(5, 0), 3);
    EXPECT_EQ(MJ_FindTileOfKind(5, MJ_RULE_WILD), 3);
    MJ_SetTileRuleCallbacks(MJ_DefaultTileRuleCallbacks());
    EXPECT_EQ(MJ_FindTileOfKind(5, 0), 4);
}

TEST(MJTileRuleCallbacks, InstalledCallbacksDecideAndLastOneWins) {
    DefaultRulesGuard guard;
    MJ_TileRuleCallbacks first = MJ_DefaultTileRuleCallbacks();
    first.pfnFlowerKind = &mjtest::RedDragonFlower;
    MJ_SetTileRuleCallbacks(first);
    EXPECT_EQ(MJ_IsFlowerTile(Tile(35), -1, -1, 0), 1);
    // Id 136 is a flower by its default suit, but only the callback is asked, and it does not name
    // that kind.
    EXPECT_EQ(MJ_IsFlowerTile(136, -1, -1, 0), 0);
    EXPECT_EQ(MJ_CanFlower(Counts{35}, Tile(35), -1, -1, 0), MJ_CLAIM_FLOWER);
    // A flower can be claimed only when the hand holds it: the same tile is refused with empty
    // counts.
    EXPECT_EQ(MJ_CanFlower(Counts{}, Tile(35), -1, -1, 0), 0);
    EXPECT_EQ(MJ_CountFlowerTiles(Counts{35, 35, 41}, -1, -1, 0), 2);

    MJ_TileRuleCallbacks second = {};  // nulls: the defaults
    second.pfnSuit = &SuitAllCharacters;
    second.pfnHonorKind = &HonorNone;
    second.pfnWildKind = &WildIsNine;
    second.pfnSubstituteKind = &SubstituteIsSix;
    MJ_SetTileRuleCallbacks(second);
    // The flower callback went back to the default with the second set.
    EXPECT_EQ(MJ_IsFlowerTile(Tile(35), -1, -1, 0), 0);
    EXPECT_EQ(MJ_GetTileKind(Tile(15), 0), 5);  // bamboo 5 reads as characters 5
    EXPECT_EQ(MJ_IsWildTile(Tile(9), -1, -1, MJ_RULE_WILD), 1);
    // The callback is asked even without a wild tile, so the substitute is 36 and not the default
    // 37.
    EXPECT_EQ(MJ_GetSubstituteKind(-1, -1, 0), 36);
    // Winds are no longer honours: kind 1 with 2 and 3 forms a suited run.
    EXPECT_EQ(MJ_CanChi(Counts{2, 3}, Tile(31), -1, -1, 0), MJ_CLAIM_CHI);
    const MJ_TileRuleCallbacks now = MJ_GetTileRuleCallbacks();
    EXPECT_EQ(now.pfnSuit, &SuitAllCharacters);
    // Reading the set back gives the default function in place of the null that was installed, so
    // the members can be called directly.
    EXPECT_EQ(now.pfnValue, &MJ_GetTileValue);
}

// A callback answering kinds outside 1..63 (and the non-tile kind -10) must
// not reach outside the 64 counts.
int SuitFar(int tile, DWORD) {
    // Suit 9 turns Tile(3) into kind 93, well past the last count.
    return tile >= 0 ? 9 : -1;
}

TEST(MJKindBounds, OutOfRangeKindsAreIgnoredByCountersAndReaders) {
    DefaultRulesGuard guard;
    // Twenty marked entries lie on either side of the counts. A write at kind -10 would land in
    // the front part and change a 7777 there.
    std::vector<int> buffer(MJ_KIND_SLOTS + 40, 7777);
    int* counts = buffer.data() + 20;
    for (int k = 0; k < MJ_KIND_SLOTS; ++k) counts[k] = 0;
    const int list[] = {152, -1, 1000, Tile(3), 167};
    // Only Tile(3) has a kind that can be counted; the other four entries are skipped and not
    // reported.
    EXPECT_EQ(MJ_CountTileKinds(list, 5, counts, 0), 1);
    EXPECT_EQ(counts[3], 1);
    int tileKind = -1, second = 0;
    MJ_PrepareWinCounts(counts, 152, -1, -1, &tileKind, MJ_RULE_WILD, 0, &second);
    EXPECT_EQ(tileKind, 0);

    MJ_TileRuleCallbacks far = MJ_DefaultTileRuleCallbacks();
    far.pfnSuit = &SuitFar;
    MJ_SetTileRuleCallbacks(far);
    // The same list under the far suit: now even Tile(3) has no slot, so nothing is counted and
    // its count from before stays.
    EXPECT_EQ(MJ_CountTileKinds(list, 5, counts, 0), 0);
    EXPECT_EQ(MJ_CanPeng(counts, Tile(3), -1, -1, 0), 0);
    EXPECT_EQ(MJ_CanExposedGang(counts, Tile(3), -1, -1, 0), 0);
    EXPECT_EQ(MJ_CanChi(counts, Tile(3), -1, -1, 0), 0);
    EXPECT_EQ(MJ_CanFlower(counts, Tile(3), -1, -1, 0), 0);
    int extra = 0;
    EXPECT_EQ(MJ_CountWildTiles(counts, Tile(3), Tile(4), MJ_RULE_WILD, &extra), 0);
    // Winning tile, both wild kinds and the substitute move are in play at once here, with the far
    // suit answering for the tiles.
    MJ_PrepareWinCounts(counts, Tile(3), Tile(3), Tile(4), &tileKind, MJ_RULE_WILD | MJ_RULE_SUBSTITUTE, 0,
                        &second);
    EXPECT_EQ(tileKind, 0);

    for (size_t i = 0; i < 20; ++i) EXPECT_EQ(buffer[i], 7777) << i;
    for (size_t i = 20 + MJ_KIND_SLOTS; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], 7777) << i;
    // Kinds out of range are dropped, not collected in slot 0.
    EXPECT_EQ(counts[0], 0);
}

// Suit 1 for every tile under rule word 0x80, the default suit otherwise.
int SuitByRule(int tile, DWORD rule) {
    // Under the rule bit id 0 becomes kind 11, and id 40, which is kind 15 anyway, stays there.
    // Flowers and non-tiles fall through to the default suit.
    return (rule & 0x80) != 0 && tile >= 0 && tile < 136 ? 1 : MJ_GetTileSuit(tile, rule);
}

TEST(MJKindCounts, CountKindsAddsEveryEntryUnderItsKind) {
    DefaultRulesGuard guard;
    struct Case {
        const char* what;
        std::vector<int> list;
        int n;
        DWORD rule;
        int nCounted;
        std::vector<std::pair<int, int>> want;  // kind, count after (from 2 at kind 1)
    } cases[] = {
        {"nothing to count", {}, 0, 0, 0, {{1, 2}}},
        {"empty places skipped, the first kind added to",
         {0, -1, 9, 36, -1, 112},
         6,
         0,
         4,
         {{1, 4}, {11, 1}, {35, 1}}},
        {"only the first n entries", {0, 36, 72}, 2, 0, 2, {{1, 3}, {11, 1}, {21, 0}}},
        {"flower ids have kinds, ids past them none",
         {136, 151, 152, 1000, -7},
         5,
         0,
         2,
         {{41, 1}, {56, 1}, {1, 2}}},
        {"a negative count counts nothing", {0}, -3, 0, 0, {{1, 2}}},
        {"the rule word reaches the tile rules", {0, 40}, 2, 0x80, 2, {{11, 1}, {15, 1}, {1, 2}}},
    };
    MJ_TileRuleCallbacks cb = MJ_DefaultTileRuleCallbacks();
    // Installed for all rows, but it differs from the default only where the rule word has 0x80,
    // so one row shows that the word is passed on.
    cb.pfnSuit = &SuitByRule;
    MJ_SetTileRuleCallbacks(cb);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> counts(MJ_KIND_SLOTS, 0);
        // Starting at 2 shows that counts are added to and not overwritten. In the second row ids
        // 0 and 9 are both kind 1 and take it to 4.
        counts[1] = 2;
        std::vector<int> list = c.list;
        // Padding with -1 gives the empty list real storage, so that row tests a count of 0 and
        // not a null list. The padding has no kind and can never be counted.
        list.resize(8, -1);
        EXPECT_EQ(MJ_CountKinds(list.data(), c.n, counts.data(), c.rule), c.nCounted);
        int total = 0;
        for (const auto& [kind, count] : c.want) {
            EXPECT_EQ(counts[static_cast<size_t>(kind)], count) << "kind " << kind;
            total += count;
        }
        int all = 0;
        for (int k : counts) all += k;
        // Each row lists kind 1 with its starting 2, so equal sums mean that no other slot was
        // touched.
        EXPECT_EQ(all, total) << "nothing counted elsewhere";
    }
    int counts[MJ_KIND_SLOTS] = {};
    const int one[1] = {0};
    EXPECT_EQ(MJ_CountKinds(nullptr, 4, counts, 0), 0);
    EXPECT_EQ(MJ_CountKinds(one, 1, nullptr, 0), 0);
}

TEST(MJClaims, PengAndGangRefuseAWildClaimUnlessOwnFace) {
    DefaultRulesGuard guard;
    const int w = Tile(5);
    struct Case {
        DWORD rule;
        int peng, gang;
    } cases[] = {{0, MJ_CLAIM_PENG, MJ_CLAIM_GANG},
                 {MJ_RULE_WILD, 0, 0},
                 {MJ_RULE_WILD | MJ_RULE_WILD_OWN_FACE, MJ_CLAIM_PENG, MJ_CLAIM_GANG}};
    // The hand holds three 5s and the fourth is claimed, enough for either claim. What refuses it
    // in the second row is only that 5 is wild and may not stand for itself.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(MJ_CanPeng(Counts{5, 5, 5}, Tile(5, 3), w, -1, c.rule), c.peng);
        EXPECT_EQ(MJ_CanExposedGang(Counts{5, 5, 5}, Tile(5, 3), w, -1, c.rule), c.gang);
    }
    // A peng needs two tiles in the hand and an exposed gang three; each of these hands is one
    // short.
    EXPECT_EQ(MJ_CanPeng(Counts{6}, Tile(6), w, -1, MJ_RULE_WILD), 0);
    EXPECT_EQ(MJ_CanExposedGang(Counts{6, 6}, Tile(6), w, -1, MJ_RULE_WILD), 0);
}

// The search looks for a count of exactly 4 and takes the lowest kind that fits, so when wilds
// keep their own face kind 5 comes before 7. On failure the kind is set to 0 and not left at -1.
TEST(MJClaims, ConcealedGangKind) {
    DefaultRulesGuard guard;
    const int w = Tile(5);
    struct Case {
        const char* name;
        Counts hand;
        DWORD rule;
        int result, kind;
    } cases[] = {
        {"five held is no four", Counts().Add(3, 5).Add(7, 4), MJ_RULE_WILD, MJ_CLAIM_GANG, 7},
        {"wild four skipped", Counts().Add(5, 4).Add(7, 4), MJ_RULE_WILD, MJ_CLAIM_GANG, 7},
        {"wild four alone", Counts().Add(5, 4), MJ_RULE_WILD, 0, 0},
        {"wild four at own face", Counts().Add(5, 4).Add(7, 4), MJ_RULE_WILD | MJ_RULE_WILD_OWN_FACE,
         MJ_CLAIM_GANG, 5},
        {"wild rule off", Counts().Add(5, 4), 0, MJ_CLAIM_GANG, 5},
        {"honour four", Counts().Add(36, 4), MJ_RULE_WILD, MJ_CLAIM_GANG, 36},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int kind = -1;
        EXPECT_EQ(MJ_FindConcealedGangKind(c.hand, -1, w, -1, c.rule, &kind), c.result);
        EXPECT_EQ(kind, c.kind);
    }
}

TEST(MJClaims, Chi) {
    DefaultRulesGuard guard;
    const int w = Tile(5);
    struct Case {
        const char* name;
        // The hand without the claimed tile, so two partners must be found here. Slot 10 between
        // the suits stays empty, which is why 8 and 9 cannot run on into 11.
        Counts hand;
        int tile;
        // With honour runs any three different winds form a run, as 31, 33 and 34 do, and so do
        // the three dragons, but the groups do not mix. Adding the substitute rule to wilds and
        // honour runs refuses chi altogether, even for plain 1-2-3.
        DWORD rule;
        int result;
    } cases[] = {
        {"3 on 1 2", Counts{1, 2}, Tile(3), 0, MJ_CLAIM_CHI},
        {"9 on 7 8", Counts{7, 8}, Tile(9), 0, MJ_CLAIM_CHI},
        {"1 on 2 3", Counts{2, 3}, Tile(1), 0, MJ_CLAIM_CHI},
        {"2 on 1 3", Counts{1, 3}, Tile(2), 0, MJ_CLAIM_CHI},
        {"8 on 7 9", Counts{7, 9}, Tile(8), 0, MJ_CLAIM_CHI},
        {"9 on 1 2 of next suit", Counts{11, 12}, Tile(9), 0, 0},
        {"1 on bamboo 8 9", Counts{18, 19}, Tile(1), 0, 0},
        {"suits do not wrap", Counts{8, 9}, Tile(11), 0, 0},
        {"wind without honour runs", Counts{32, 33}, Tile(31), 0, 0},
        {"wind with honour runs", Counts{32, 33}, Tile(31), MJ_RULE_HONOR_RUNS, MJ_CLAIM_CHI},
        {"wind 34 with 31 33", Counts{31, 33}, Tile(34), MJ_RULE_HONOR_RUNS, MJ_CLAIM_CHI},
        {"wind with one partner", Counts{32, 32}, Tile(31), MJ_RULE_HONOR_RUNS, 0},
        {"dragons", Counts{35, 37}, Tile(36), MJ_RULE_HONOR_RUNS, MJ_CLAIM_CHI},
        {"wind with a dragon", Counts{32, 35}, Tile(31), MJ_RULE_HONOR_RUNS, 0},
        {"substitute with honour runs", Counts{1, 2}, Tile(3),
         MJ_RULE_WILD | MJ_RULE_SUBSTITUTE | MJ_RULE_HONOR_RUNS, 0},
        {"wind: substitute with honour runs", Counts{32, 33}, Tile(31),
         MJ_RULE_WILD | MJ_RULE_SUBSTITUTE | MJ_RULE_HONOR_RUNS, 0},
        {"no chi rule", Counts{1, 2}, Tile(3), MJ_RULE_NO_CHI, 0},
        {"substitute without wild", Counts{1, 2}, Tile(3), MJ_RULE_SUBSTITUTE, 0},
        {"own face without wild", Counts{1, 2}, Tile(3), MJ_RULE_WILD_OWN_FACE, 0},
        {"wild claimed", Counts{3, 4}, Tile(5, 1), MJ_RULE_WILD, 0},
        {"wild claimed at own face", Counts{3, 4}, Tile(5, 1), MJ_RULE_WILD | MJ_RULE_WILD_OWN_FACE,
         MJ_CLAIM_CHI},
        {"wild in hand is not a neighbour", Counts{4, 5}, Tile(6), MJ_RULE_WILD, 0},
        {"wild kept at own face", Counts{4, 5}, Tile(6), MJ_RULE_WILD | MJ_RULE_WILD_OWN_FACE, MJ_CLAIM_CHI},
        {"substitute takes the wild face", Counts{4, 37}, Tile(6), MJ_RULE_WILD | MJ_RULE_SUBSTITUTE,
         MJ_CLAIM_CHI},
        {"claimed substitute acts as the wild face", Counts{4, 6}, Tile(37),
         MJ_RULE_WILD | MJ_RULE_SUBSTITUTE, MJ_CLAIM_CHI},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The wild tile is passed for each row but matters only with the wild bit. With
        // substitutes a 37 acts as the wild 5: 4 and 37 take a 6, and a claimed 37 fits between 4
        // and 6.
        EXPECT_EQ(MJ_CanChi(c.hand, c.tile, w, -1, c.rule), c.result);
    }
}

TEST(MJClaimFinders, ListTheFirstMatchingTiles) {
    DefaultRulesGuard guard;
    // The copies of kind 3 are out of order and there is a gap at -1, so the results show that
    // tiles are taken in list order and gaps are passed over.
    const int list[] = {Tile(3, 0), -1, Tile(4), Tile(3, 2), Tile(3, 1), Tile(9), Tile(3, 3)};
    int out[7];
    // The claimed tile is in the list itself and is returned like any other copy. Two tiles are
    // written and the rest of the seven entries are set to -1, so out must be as long as the list.
    EXPECT_EQ(MJ_FindPengTiles(list, 7, Tile(3, 0), -1, -1, 0, out), MJ_CLAIM_PENG);
    EXPECT_EQ(std::vector<int>(out, out + 7), (std::vector<int>{Tile(3, 0), Tile(3, 2), -1, -1, -1, -1, -1}));
    EXPECT_EQ(MJ_FindExposedGangTiles(list, 7, Tile(3, 0), -1, -1, 0, out), MJ_CLAIM_GANG);
    EXPECT_EQ(std::vector<int>(out, out + 3), (std::vector<int>{Tile(3, 0), Tile(3, 2), Tile(3, 1)}));
    EXPECT_EQ(out[3], -1);
    EXPECT_EQ(MJ_FindAnyConcealedGang(list, 7, -1, -1, 0, out), MJ_CLAIM_GANG);
    EXPECT_EQ(std::vector<int>(out, out + 7),
              (std::vector<int>{Tile(3, 0), Tile(3, 2), Tile(3, 1), Tile(3, 3), -1, -1, -1}));
    // A failed test leaves the list at -1.
    EXPECT_EQ(MJ_FindPengTiles(list, 7, Tile(9), -1, -1, 0, out), 0);
    EXPECT_EQ(std::vector<int>(out, out + 7), std::vector<int>(7, -1));

    int some[3];
    // Four tiles match but there is room for three, so the listing stops there and returns the
    // number written.
    EXPECT_EQ(MJ_ListTilesOfKind(list, 7, 3, some, 3, 0), 3);
    EXPECT_EQ(some[2], Tile(3, 1));
    EXPECT_EQ(MJ_ListTilesLikeTile(list, 7, Tile(4), some, 3, 0), 1);
    int meld[4] = {1, 2, 3, 4};
    MJ_ClearMeldTiles(meld);
    EXPECT_EQ(std::vector<int>(meld, meld + 4), std::vector<int>(4, -1));
}

TEST(MJClaimFinders, ChiPairsFillAtMostTheirNEntries) {
    DefaultRulesGuard guard;
    const int list[8] = {Tile(2), Tile(3, 0), Tile(3, 1), Tile(5), -1, -1, -1, -1};
    struct Case {
        // Used both as the length of the list and as the room in the output.
        int n;
        // On a 4 the full list gives four pairs, 2 with each 3 and each 3 with the 5. With room
        // for five only two whole pairs fit, and the odd entry becomes -1 instead of half a pair.
        std::vector<int> pairs;  // entries written before the sentinel
    } cases[] = {
        {8, {Tile(2), Tile(3, 0), Tile(2), Tile(3, 1), Tile(3, 0), Tile(5), Tile(3, 1), Tile(5)}},
        {4, {Tile(2), Tile(3, 0), Tile(2), Tile(3, 1)}},
        {5, {Tile(2), Tile(3, 0), Tile(2), Tile(3, 1), -1}},
        {3, {Tile(2), Tile(3, 0), -1}},
        {1, {-1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        std::vector<int> out(static_cast<size_t>(c.n) + 4, 5555);
        // The result is 4 for three entries as well as for eight, so it says that a chi was found
        // and is not the number of pairs.
        EXPECT_EQ(MJ_FindChiPairs(list, c.n, Tile(4), -1, -1, 0, out.data()), c.n >= 2 ? 4 : 0);
        EXPECT_EQ(std::vector<int>(out.begin(), out.begin() + c.n), c.pairs);
        for (size_t i = static_cast<size_t>(c.n); i < out.size(); ++i)
            EXPECT_EQ(out[i], 5555) << "written past n at " << i;
    }
}

TEST(MJTailWall, FarEndIndexes) {
    // Tiles come off in stacks of two, going back from the start: counters 0 to 3 at start 20 give
    // 18, 19, 16, 17. Below 0 the index wraps, so start 0 begins at 134. A skipped place moves the
    // index one forward and the counter by two: 18 becomes 19 and the counter goes from 0 to 2.
    struct Case {
        int start, skip, size, counter, index, counterAfter, skipped;
    } cases[] = {
        {20, -1, 136, 0, 18, 1, 0}, {20, -1, 136, 1, 19, 2, 0}, {20, -1, 136, 2, 16, 3, 0},
        {20, -1, 136, 3, 17, 4, 0}, {0, -1, 136, 0, 134, 1, 0}, {0, -1, 136, 1, 135, 2, 0},
        {1, -1, 136, 3, 134, 4, 0}, {20, 18, 136, 0, 19, 2, 1},  // the indicator's place is skipped
        {0, 135, 136, 1, 0, 3, 1},                               // skipping past the last place wraps to 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << "/" << c.counter);
        // The counter is read and advanced by the call, so each row needs its own copy. Starting
        // skipped at -1 shows that a 0 was really written.
        int counter = c.counter, skipped = -1;
        EXPECT_EQ(MJ_NextTailWallIndex(c.start, c.skip, c.size, &counter, &skipped), c.index);
        EXPECT_EQ(counter, c.counterAfter);
        EXPECT_EQ(skipped, c.skipped);
    }
}

}  // namespace
