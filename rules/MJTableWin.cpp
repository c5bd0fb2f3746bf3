// Wins on the mahjong table: win tests on a seat's kind counts, the best
// reading of a winning hand, the scoring items the score mask enables, win
// claims, the round outcome and the hooks the settlement calls.
#include <cstring>

#include "rules/MJArithmetic.h"
#include "rules/MJTable.h"
#include "rules/MJWinTests.h"

namespace {

// Tests whether a seat can win with a tile, picks the highest-scoring reading of the hand, and
// turns win claims into round results. ExecWin routes a claim to a check for a robbed gang, a
// discard or a self-drawn tile; each check scores seats through ScoreWin and FindBestWin, which
// run the shape testers and pass each match to ScoreItems. Results travel in huDetails, whose bits
// the items both read and extend, and in the per-seat m_nWinScore and m_HuDetails. SetWinOutcome
// reads those records, so it belongs after a claim has won; SettleWin relies on the outcome and
// winner count.
typedef MJResultHeader R;

// The seat's counts, less the winning tile when it was drawn (never below 0).
void HandCounts(const int (&counts)[MJ_KIND_SLOTS], int kind, int ways, int* out) {
    // Copies the full table, so out must have room for MJ_KIND_SLOTS ints; the seat's own counts
    // stay unchanged.
    std::memcpy(out, counts, sizeof(int) * MJ_KIND_SLOTS);
    // A drawn tile is already in the seat's counts, while the testers receive the winning tile as
    // a separate argument. With three of a kind held including the draw, the copy holds two; on a
    // discard win the count stays as it is.
    if (MJ_HasWay(ways, MJ_WIN_SELF_DRAWN) && kind >= 0 && kind < MJ_KIND_SLOTS && out[kind] > 0)
        out[kind] -= 1;
}

// These shapes describe the entire hand in unit 1 instead of splitting it into sets, so the suit
// items skip them and the wild item checks them by another route.
bool IsWholeHandShape(const huDetails* hu) {
    if (hu->GetUnitsCount() < 1) return false;
    const int type = hu->UnitWord(1, 0);
    return type == MJ_UNIT_THIRTEEN_APART || type == MJ_UNIT_SEVEN_HONORS || type == MJ_UNIT_ALL_HONORS ||
           type == MJ_UNIT_ALL_258;
}

// Units are numbered from 1, and word 0 of a unit is its type. Clamping to 0..MAX_UNITS keeps
// loops over UnitWord within range even if the stored count is not.
int UnitsIn(const huDetails* hu) {
    const int n = hu->GetUnitsCount();
    return n < 0 ? 0 : (n > huDetails::MAX_UNITS ? huDetails::MAX_UNITS : n);
}

}  // namespace

// ---- win tests ----

int CMJTable::TestWin(int seat, int tile, huDetails* hu, int ways) {
    if (!IsMJSeat(seat)) return 0;
    huDetails scratch;
    // A caller that wants just the answer may pass null; the details then go to a local that is
    // dropped on return.
    if (hu == nullptr) {
        scratch.Clear();
        hu = &scratch;
    }
    int copy[MJ_KIND_SLOTS];
    HandCounts(m_nKindCount[seat], GetKind(tile), ways, copy);
    return MJ_CheckBasicWin(copy, tile, m_nWildTile, m_nWildTile2, m_dwRuleOptions, m_dwScoreMask, hu,
                            static_cast<DWORD>(ways));
}

// Works like TestWin, but also hands over the seat's meld flags, because some patterns depend on
// what the melds contain.
int CMJTable::TestWinPatterns(int seat, int tile, huDetails* hu, int ways) {
    if (!IsMJSeat(seat)) return 0;
    huDetails scratch;
    if (hu == nullptr) {
        scratch.Clear();
        hu = &scratch;
    }
    int copy[MJ_KIND_SLOTS];
    HandCounts(m_nKindCount[seat], GetKind(tile), ways, copy);
    return MJ_CheckWinPatterns(copy, tile, m_nWildTile, m_nWildTile2, m_dwRuleOptions, m_dwScoreMask, hu,
                               static_cast<DWORD>(ways), GetMeldFlags(seat));
}

// Asks as if the tile had been drawn, so HandCounts removes one copy of its kind when the seat
// holds any. A tile of -1 means no tile and cannot win.
int CMJTable::CanWinWith(int seat, int tile) {
    if (tile == -1) return 0;
    huDetails scratch;
    scratch.Clear();
    return TestWin(seat, tile, &scratch, MJ_WIN_SELF_DRAWN);
}

// Tries every tester on the same counts and keeps the reading with the highest score. Returns 0 if
// no reading scores above zero; hu then keeps its earlier content plus the win-way bits.
int CMJTable::FindBestWin(int seat, int tile, huDetails* hu, int ways) {
    if (!IsMJSeat(seat) || hu == nullptr) return 0;
    const DWORD meld = GetMeldFlags(seat);
    int copy[MJ_KIND_SLOTS];
    HandCounts(m_nKindCount[seat], GetKind(tile), ways, copy);
    // Must come before the testers run: consider merges this header into each reading, and items
    // such as ItemEarthlyHand look for the win way in the hu bits, not in the ways argument.
    hu->OrHuBits(static_cast<DWORD>(ways) & MJ_WIN_WAYS);

    typedef int (*Tester)(const int*, int, int, int, DWORD, DWORD, huDetails*, DWORD);
    // Testers that share one signature go in this table. The all-honors and all-258 testers also
    // need the meld flags, so they are called separately after the loop.
    static const Tester kTesters[] = {
        &MJ_CheckWildEyeWin, &MJ_CheckPairWait,      &MJ_CheckTripletWait,
        &MJ_CheckClosedWait, &MJ_CheckEdgeWait,      &MJ_CheckOpenWait,
        &MJ_CheckSevenPairs, &MJ_CheckThirteenApart, &MJ_CheckSevenHonors,
    };
    const int w1 = m_nWildTile, w2 = m_nWildTile2;
    const DWORD rule = m_dwRuleOptions, mask = m_dwScoreMask, flags = static_cast<DWORD>(ways);
    huDetails best, scratch;
    best.Clear();
    // Starting at 0 means a reading that matches but scores nothing is not kept. Scores of 4, 6
    // and 6 leave the second reading in best, since the third is not greater.
    int bestScore = 0;
    auto consider = [&](int found) {
        if (!found) return;
        MJ_MergeHuHeader(&scratch, hu);
        const int score = ScoreItems(seat, tile, &scratch, ways);
        // Ties keep the earlier reading.
        if (score > bestScore) {
            bestScore = score;
            best = scratch;
        }
    };
    for (Tester test : kTesters) {
        // Each tester needs an empty scratch, or units and item bits from the previous reading
        // would be scored with this one.
        scratch.Clear();
        consider(test(copy, tile, w1, w2, rule, mask, &scratch, flags));
    }
    scratch.Clear();
    consider(MJ_CheckAllHonors(copy, tile, w1, w2, rule, mask, &scratch, flags, meld));
    scratch.Clear();
    consider(MJ_CheckAll258(copy, tile, w1, w2, rule, mask, &scratch, flags, meld));
    if (bestScore > 0) *hu = best;
    return bestScore;
}

int CMJTable::ScoreWin(int seat, int tile, huDetails* hu, int ways) {
    return FindBestWin(seat, tile, hu, ways);
}

// Runs each item whose bit is set in the score mask; an item that applies records itself in hu.
// This body answers 0 whatever was marked, and FindBestWin keeps a reading only for a positive
// score.
int CMJTable::ScoreItems(int seat, int tile, huDetails* hu, int ways) {
    if (!IsMJSeat(seat) || hu == nullptr) return 0;
    typedef int (CMJTable::*Item)(int, int, huDetails*, int);
    static const struct {
        DWORD bit;
        Item item;
    } kItems[] = {
        {MJ_ITEM_HEAVENLY_HAND, &CMJTable::ItemHeavenlyHand},
        {MJ_ITEM_EARTHLY_HAND, &CMJTable::ItemEarthlyHand},
        {MJ_ITEM_BANKER, &CMJTable::ItemBanker},
        {MJ_ITEM_ALL_TRIPLETS, &CMJTable::ItemAllTriplets},
        {MJ_ITEM_ONE_SUIT, &CMJTable::ItemOneSuit},
        {MJ_ITEM_MIXED_ONE_SUIT, &CMJTable::ItemMixedOneSuit},
        {MJ_ITEM_ALL_HONOURS, &CMJTable::ItemAllHonours},
        {MJ_ITEM_NO_WILD, &CMJTable::ItemNoWild},
        {MJ_ITEM_WILD_AT_OWN_FACE, &CMJTable::ItemWildAtOwnFace},
        {MJ_ITEM_THREE_WILD, &CMJTable::ItemThreeWild},
        {MJ_ITEM_FOUR_WILD, &CMJTable::ItemFourWild},
        {MJ_ITEM_REPLACEMENT_WIN, &CMJTable::ItemReplacementWin},
        {MJ_ITEM_SINGLE_TILE_LEFT, &CMJTable::ItemSingleTileLeft},
        {MJ_ITEM_LAST_TILE, &CMJTable::ItemLastTile},
        {MJ_ITEM_CONCEALED_HAND, &CMJTable::ItemConcealedHand},
        {MJ_ITEM_SINGLE_MELDED_WAIT, &CMJTable::ItemSingleMeldedWait},
    };
    for (const auto& e : kItems)
        if (m_dwScoreMask & e.bit) (this->*e.item)(seat, tile, hu, ways);
    // Kept out of the table because it is enabled by the second mask, needs a wild-eye wait in the
    // reading, and marks the wait bits instead of the hu bits.
    if ((m_dwScoreMask2 & MJ_SCORE2_WILD_RUN) == MJ_SCORE2_WILD_RUN && (hu->GetWaitBits() & MJ_WAIT_WILD_EYE))
        ItemWildRun(seat, tile, hu, ways);
    return 0;
}

// ---- melds and suits ----

int CMJTable::HasMelds(int seat) {
    if (!IsMJSeat(seat)) return 0;
    return !m_arrPeng[seat].empty() || !m_arrChi[seat].empty() || !m_arrExposedGang[seat].empty() ||
                   !m_arrConcealedGang[seat].empty() || !m_arrAddedGang[seat].empty()
               ? 1
               : 0;
}

// Answers 0 for a seat without melds, so a 1 means there is at least one meld and all its tiles
// qualify. Slots holding -1 are empty and are skipped.
int CMJTable::AllMelds258(int seat) {
    if (!HasMelds(seat)) return 0;
    // Each member is an array of vectors indexed by seat, so the list holds pointers to the arrays
    // and the seat is applied inside the loop.
    const std::vector<MJMeldRecord>* lists[5] = {m_arrPeng, m_arrChi, m_arrExposedGang, m_arrConcealedGang,
                                                 m_arrAddedGang};
    for (const std::vector<MJMeldRecord>* list : lists)
        for (const MJMeldRecord& m : list[seat])
            for (int t : m.nTiles)
                if (t != -1 && !MJ_IsKind258(GetKind(t))) return 0;
    return 1;
}

// Sums up the melds for the testers. A seat with no melds gets 0, and one whose melds fit neither
// special case gets MJ_MELDS_MIXED, so the two situations stay distinct.
DWORD CMJTable::GetMeldFlags(int seat) {
    if (!HasMelds(seat)) return 0;
    const std::vector<MJMeldRecord>* lists[5] = {m_arrPeng, m_arrChi, m_arrExposedGang, m_arrConcealedGang,
                                                 m_arrAddedGang};
    int seen = -2;  // -2 none yet, -1 more than one
    for (const std::vector<MJMeldRecord>* list : lists)
        for (const MJMeldRecord& m : list[seat]) {
            // The first tile stands for the whole meld. Indexes 3, 3 leave seen at 3 and give the
            // all-honors flag; 3, 0 turn it to -1, and it stays there whatever follows.
            const int index = GetSuitIndex(GetKind(m.nTiles[0]), 0);
            if (seen == -2)
                seen = index;
            else if (seen != index)
                seen = -1;
        }
    DWORD flags = 0;
    if (seen == 3) flags |= MJ_MELDS_ALL_HONORS;
    if (AllMelds258(seat)) flags |= MJ_MELDS_ALL_258;
    return flags != 0 ? flags : static_cast<DWORD>(MJ_MELDS_MIXED);
}

// Each block of m_nKindBase kinds forms one class, with honors at index 3: if the base were 10,
// kind 25 would give 2. A base of zero or less answers -1, which also avoids dividing by zero.
int CMJTable::GetSuitIndex(int kind, int flag) {
    if (m_nKindBase <= 0) return -1;
    // With flag set, the tile standing in for the wild is classed by the wild tile's own kind, so
    // it counts in the suit it represents.
    if (flag && (m_dwRuleOptions & MJ_RULE_SUBSTITUTE) && m_nWildTile >= 0 &&
        kind == MJ_GetSubstituteKind(m_nWildTile, m_nWildTile2, m_dwRuleOptions))
        kind = GetKind(m_nWildTile);
    return kind / m_nKindBase;
}

// Counts the tiles of the reading per class and returns how many classes occur. It clears counts
// first, so it has to run before CountSuitsInMelds, which adds to the same array.
int CMJTable::CountSuitsInHu(int, int, const huDetails* hu, int, int flag, int* counts) {
    if (counts == nullptr) return 0;
    for (int i = 0; i < 5; ++i) counts[i] = 0;
    if (hu == nullptr) return 0;
    for (int n = 1; n <= UnitsIn(hu); ++n)
        for (int w = 1; w <= 4; ++w) {
            const int kind = hu->UnitWord(n, w);
            // Words without a positive kind carry no tile to count, as in units that use fewer
            // than four.
            if (kind <= 0) continue;
            const int index = GetSuitIndex(kind, flag);
            if (index >= 0 && index < 5) counts[index] += 1;
        }
    return CountClassesUsed(counts);
}

// Adds to counts without clearing them, so the caller must have initialised all five entries. Each
// meld adds one, not one per tile, which is enough because the items test only for zero or
// nonzero.
int CMJTable::CountSuitsInMelds(int seat, int flag, int* counts) {
    if (counts == nullptr || !IsMJSeat(seat)) return 0;
    const std::vector<MJMeldRecord>* lists[5] = {m_arrPeng, m_arrChi, m_arrExposedGang, m_arrConcealedGang,
                                                 m_arrAddedGang};
    for (const std::vector<MJMeldRecord>* list : lists)
        for (const MJMeldRecord& m : list[seat]) {
            if (m.nTiles[0] < 0) continue;
            const int kind = GetKind(m.nTiles[0]);
            if (kind <= 0) continue;
            const int index = GetSuitIndex(kind, flag);
            if (index >= 0 && index < 5) counts[index] += 1;
        }
    return CountClassesUsed(counts);
}

int CMJTable::CountClassesUsed(const int* counts) {
    if (counts == nullptr) return 0;
    int n = 0;
    for (int i = 0; i < 5; ++i)
        if (counts[i] != 0) ++n;
    return n;
}

// ---- scoring items ----

namespace {
// Returns the bit it sets, so an item can mark the hand and report success in one expression.
int Mark(huDetails* hu, int bit) {
    hu->OrHuBits(static_cast<DWORD>(bit));
    return bit;
}
}  // namespace

// Needs an untouched table: a meld or discard at any seat rules it out, and the winner must be the
// banker with no flowers.
int CMJTable::ItemHeavenlyHand(int seat, int, huDetails* hu, int) {
    for (int s = 0; s < MJSeats(); ++s)
        if (HasMelds(s) || !m_arrDiscards[s].empty()) return 0;
    if (seat != m_nBanker || !m_arrFlowers[seat].empty()) return 0;
    return Mark(hu, MJ_ITEM_HEAVENLY_HAND);
}

// The non-banker counterpart looks just at the winner's own melds, discards and flowers, so what
// other seats have done does not matter.
int CMJTable::ItemEarthlyHand(int seat, int, huDetails* hu, int) {
    if (seat == m_nBanker || HasMelds(seat) || !m_arrDiscards[seat].empty() || !m_arrFlowers[seat].empty())
        return 0;
    const DWORD way = hu->GetHuBits();
    // The draw count confirms this is the seat's first chance: no draws yet when winning on a
    // discard, exactly one when winning on its own draw.
    const bool onDiscard = m_nDraws[seat] == 0 && (way & MJ_WIN_DISCARD);
    const bool selfDrawn = m_nDraws[seat] == 1 && (way & MJ_WIN_SELF_DRAWN);
    return onDiscard || selfDrawn ? Mark(hu, MJ_ITEM_EARTHLY_HAND) : 0;
}

int CMJTable::ItemBanker(int seat, int, huDetails* hu, int) {
    return seat == m_nBanker ? Mark(hu, MJ_ITEM_BANKER) : 0;
}

int CMJTable::ItemAllTriplets(int seat, int, huDetails* hu, int) {
    // A reading without units must be refused here, because the loop below would find nothing
    // wrong with it.
    if (!m_arrChi[seat].empty() || UnitsIn(hu) < 1) return 0;
    int pairs = 0;
    for (int n = 1; n <= UnitsIn(hu); ++n) {
        const int type = hu->UnitWord(n, 0);
        if (type != MJ_UNIT_TRIPLET && type != MJ_UNIT_PAIR && type != MJ_UNIT_FOUR) return 0;
        if (type == MJ_UNIT_PAIR) ++pairs;
    }
    // Four triplets and one pair pass; seven pairs consist of allowed unit types but are stopped
    // by this limit.
    return pairs <= 1 ? Mark(hu, MJ_ITEM_ALL_TRIPLETS) : 0;
}

int CMJTable::ItemOneSuit(int seat, int tile, huDetails* hu, int ways) {
    if (IsWholeHandShape(hu)) return 0;
    int counts[5];
    // Passes flag 1, so a substitute tile counts in the wild's suit. The mixed-suit and
    // all-honours items pass 0 and class it by its printed kind.
    CountSuitsInHu(seat, tile, hu, ways, 1, counts);
    CountSuitsInMelds(seat, 1, counts);
    if (CountClassesUsed(counts) != 1) return 0;
    // A single class is not enough: it must be index 0, 1 or 2, so a hand of honors alone is
    // refused here and left to ItemAllHonours.
    return counts[0] || counts[1] || counts[2] ? Mark(hu, MJ_ITEM_ONE_SUIT) : 0;
}

int CMJTable::ItemMixedOneSuit(int seat, int tile, huDetails* hu, int ways) {
    if (IsWholeHandShape(hu)) return 0;
    int counts[5];
    CountSuitsInHu(seat, tile, hu, ways, 0, counts);
    CountSuitsInMelds(seat, 0, counts);
    // Requires exactly one suit plus honors. Counts of 9, 0, 0, 5, 0 qualify; 9, 5, 0, 0, 0 also
    // use two classes but have no honors.
    if (CountClassesUsed(counts) != 2 || counts[3] == 0 || counts[4] != 0) return 0;
    return Mark(hu, MJ_ITEM_MIXED_ONE_SUIT);
}

int CMJTable::ItemAllHonours(int seat, int tile, huDetails* hu, int ways) {
    if (IsWholeHandShape(hu)) return 0;
    int counts[5];
    CountSuitsInHu(seat, tile, hu, ways, 0, counts);
    CountSuitsInMelds(seat, 0, counts);
    return CountClassesUsed(counts) == 1 && counts[3] != 0 ? Mark(hu, MJ_ITEM_ALL_HONOURS) : 0;
}

// Checks the hand without the drawn tile, then the winning tile on its own, so a wild in either
// place refuses the item. Without the wild rule the item never applies.
int CMJTable::ItemNoWild(int seat, int tile, huDetails* hu, int ways) {
    if (!(m_dwRuleOptions & MJ_RULE_WILD)) return 0;
    int copy[MJ_KIND_SLOTS];
    HandCounts(m_nKindCount[seat], GetKind(tile), ways, copy);
    int extra = 0;
    if (MJ_CountWildTiles(copy, m_nWildTile, m_nWildTile2, m_dwRuleOptions, &extra) != 0 || extra != 0)
        return 0;
    return IsWildTile(tile) ? 0 : Mark(hu, MJ_ITEM_NO_WILD);
}

int CMJTable::ItemWildAtOwnFace(int seat, int tile, huDetails* hu, int ways) {
    // A hand with no wilds belongs to ItemNoWild, so the two items do not both count for the same
    // reading.
    if (!(m_dwRuleOptions & MJ_RULE_WILD) || ItemNoWild(seat, tile, hu, ways)) return 0;
    if (!IsWholeHandShape(hu)) {
        // Ordinary readings can be judged from their units: either none contains a wild, or the
        // wilds there stand for their own face.
        const bool ok = MJ_CountWildsInUnits(hu) == 0 ||
                        MJ_CheckUnitsOwnFace(hu, m_nWildTile, m_nWildTile2, m_dwRuleOptions) != 0;
        return ok ? Mark(hu, MJ_ITEM_WILD_AT_OWN_FACE) : 0;
    }
    DWORD shape = 0;
    switch (hu->UnitWord(1, 0)) {
        case MJ_UNIT_THIRTEEN_APART:
            shape = MJ_HU_THIRTEEN_APART;
            break;
        case MJ_UNIT_SEVEN_HONORS:
            shape = MJ_HU_SEVEN_HONORS;
            break;
        case MJ_UNIT_ALL_HONORS:
            shape = MJ_HU_ALL_HONORS;
            break;
        // IsWholeHandShape has already limited the type to four values, so all-258 is what
        // remains.
        default:
            shape = MJ_HU_ALL_258;
            break;
    }
    int copy[MJ_KIND_SLOTS];
    HandCounts(m_nKindCount[seat], GetKind(tile), ways, copy);
    // The shape is tested again from the counts, and the separate scratch keeps that test's output
    // out of the reading being scored.
    huDetails scratch;
    scratch.Clear();
    int ignored = 0, wc2 = 0, tileKind = 0;
    const int ok = MJ_CheckShapeOwnFace(copy, tile, m_nWildTile, m_nWildTile2, &ignored, &wc2, &tileKind,
                                        m_dwRuleOptions, shape, &scratch, static_cast<DWORD>(ways));
    return ok ? Mark(hu, MJ_ITEM_WILD_AT_OWN_FACE) : 0;
}

namespace {
// Adds both tallies from MJ_CountWildTiles, the returned number and the extra one, to get the
// total the wild-count items compare.
int WildsHeld(const int* counts, int w1, int w2, DWORD rule) {
    int extra = 0;
    const int n = MJ_CountWildTiles(counts, w1, w2, rule, &extra);
    return n + extra;
}
}  // namespace

int CMJTable::ItemThreeWild(int seat, int, huDetails* hu, int) {
    if (!(m_dwRuleOptions & MJ_RULE_WILD)) return 0;
    // Uses the seat's full counts, not HandCounts, so a wild that was just drawn is included. The
    // match is exact: a fourth wild moves the hand to ItemFourWild.
    return WildsHeld(m_nKindCount[seat], m_nWildTile, m_nWildTile2, m_dwRuleOptions) == 3
               ? Mark(hu, MJ_ITEM_THREE_WILD)
               : 0;
}

int CMJTable::ItemFourWild(int seat, int, huDetails* hu, int) {
    if (!(m_dwRuleOptions & MJ_RULE_WILD)) return 0;
    return WildsHeld(m_nKindCount[seat], m_nWildTile, m_nWildTile2, m_dwRuleOptions) == 4
               ? Mark(hu, MJ_ITEM_FOUR_WILD)
               : 0;
}

// Having flowers or a gang is not sufficient, since they may date from earlier turns; the
// replacement streak must still be running.
int CMJTable::ItemReplacementWin(int seat, int, huDetails* hu, int) {
    const bool replaced = !m_arrFlowers[seat].empty() || !m_arrExposedGang[seat].empty() ||
                          !m_arrConcealedGang[seat].empty() || !m_arrAddedGang[seat].empty();
    return replaced && m_nReplacementStreak != 0 ? Mark(hu, MJ_ITEM_REPLACEMENT_WIN) : 0;
}

int CMJTable::ItemSingleTileLeft(int seat, int, huDetails* hu, int ways) {
    // The drawn tile is taken off first: two tiles after a draw leave one, while on a discard win
    // the seat must hold just one already.
    const int left = CountSeatTiles(seat) - (MJ_HasWay(ways, MJ_WIN_SELF_DRAWN) ? 1 : 0);
    return left == 1 ? Mark(hu, MJ_ITEM_SINGLE_TILE_LEFT) : 0;
}

int CMJTable::ItemLastTile(int, int, huDetails* hu, int ways) {
    return MJ_HasWay(ways, MJ_WIN_SELF_DRAWN) && IsWallExhausted() ? Mark(hu, MJ_ITEM_LAST_TILE) : 0;
}

// The run is tracked for the whole table, so it counts only if it belongs to this seat and has a
// nonzero length.
int CMJTable::ItemWildRun(int seat, int, huDetails* hu, int) {
    if (!(m_dwRuleOptions & MJ_RULE_WILD_RUNS) || m_nWildRunSeat != seat || m_nWildRunLength == 0) return 0;
    hu->OrWaitBits(MJ_WAIT_WILD_RUN);
    return MJ_WAIT_WILD_RUN;
}

int CMJTable::ItemConcealedHand(int seat, int, huDetails* hu, int) {
    // A concealed gang is left out of the test, so it does not open the hand.
    const bool open = !m_arrPeng[seat].empty() || !m_arrChi[seat].empty() || !m_arrExposedGang[seat].empty();
    return open ? 0 : Mark(hu, MJ_ITEM_CONCEALED_HAND);
}

// Narrower than ItemSingleTileLeft: the win must be on a discard, and a concealed gang rules it
// out.
int CMJTable::ItemSingleMeldedWait(int seat, int, huDetails* hu, int) {
    if (!(hu->GetHuBits() & MJ_WIN_DISCARD) || CountSeatTiles(seat) != 1 || !m_arrConcealedGang[seat].empty())
        return 0;
    return Mark(hu, MJ_ITEM_SINGLE_MELDED_WAIT);
}

// ---- win claims ----

namespace {
// Without several winners on one discard only the first in play order from
// the seat after `from` keeps its win; answers the number of winners left.
int KeepFirstWinner(CMJTable& t, int* scores, int seats, int from, int count, bool many) {
    if (count <= 1 || many) return count;
    // With four seats in rising order, from at 1 and winners 0 and 3, the walk goes 2, 3, 0, 1:
    // seat 3 keeps its score and seat 0 is set to zero.
    int s = t.NextSeat(from);
    bool kept = false;
    for (int i = 0; i < seats; ++i, s = t.NextSeat(s)) {
        if (s < 0 || s >= seats || scores[s] <= 0) continue;
        if (kept) scores[s] = 0;
        kept = true;
    }
    return 1;
}
// Goes by seat number, not play order, so the two can differ when several winners are allowed.
int LowestWinner(const int* scores, int seats) {
    for (int s = 0; s < seats; ++s)
        if (scores[s] > 0) return s;
    return -1;
}
}  // namespace

// Scores every seat except the discarder and writes the shared win fields only if someone wins.
// The discarder's old score is not touched, so ExecWin zeroes all scores beforehand.
int CMJTable::CheckDiscardWins(int, int discarder, int tile) {
    if (!IsMJSeat(discarder)) return 0;
    int count = 0;
    for (int s = 0; s < MJSeats(); ++s) {
        if (s == discarder) continue;
        m_nWinScore[s] = ScoreWin(s, tile, &m_HuDetails[s], MJ_WIN_DISCARD);
        if (m_nWinScore[s] > 0) ++count;
    }
    // Must run before LowestWinner, which would otherwise pick a seat whose win is about to be
    // removed.
    count = KeepFirstWinner(*this, m_nWinScore, MJSeats(), discarder, count,
                            (m_dwRuleOptions & MJ_RULE_MULTI_WIN) != 0);
    if (count >= 1) {
        m_nWinTile = tile;
        m_nWinFrom = discarder;
        m_nWinnerCount = count;
        m_nFirstWinner = LowestWinner(m_nWinScore, MJSeats());
    }
    return count;
}

int CMJTable::CheckRobbingWins(int, int excluded, int tile) {
    if (!IsMJSeat(excluded)) return 0;
    int count = 0;
    for (int s = 0; s < MJSeats(); ++s) {
        // Neither the excluded seat nor the seat making the gang can rob the tile.
        if (s == excluded || s == m_nGangSeat) continue;
        // A derived table's best reading may score a hand its win test
        // refuses; such a seat must not take the win from the real robber.
        huDetails scratch;
        scratch.Clear();
        // A refused seat is skipped without writing its score, so this too depends on the scores
        // having been zeroed by the caller.
        if (!(TestWin(s, tile, &scratch, MJ_WIN_ROB_GANG) & MJ_CLAIM_HU)) continue;
        m_nWinScore[s] = ScoreWin(s, tile, &m_HuDetails[s], MJ_WIN_ROB_GANG);
        if (m_nWinScore[s] > 0) ++count;
    }
    count = KeepFirstWinner(*this, m_nWinScore, MJSeats(), excluded, count,
                            (m_dwRuleOptions & MJ_RULE_MULTI_WIN) != 0);
    if (count >= 1) {
        m_nWinTile = tile;
        // The win is recorded as coming from the seat whose gang was robbed.
        m_nWinFrom = m_nGangSeat;
        m_nWinnerCount = count;
        m_nFirstWinner = LowestWinner(m_nWinScore, MJSeats());
    }
    return count;
}

// Only the drawing seat is scored, so there is one winner at most and no play order to settle.
int CMJTable::CheckSelfDrawnWin(int seat, int, int tile) {
    if (!IsMJSeat(seat)) return 0;
    m_nWinScore[seat] = ScoreWin(seat, tile, &m_HuDetails[seat], MJ_WIN_SELF_DRAWN);
    if (m_nWinScore[seat] <= 0) return 0;
    m_nFirstWinner = seat;
    m_nWinnerCount = 1;
    m_nWinTile = tile;
    return 1;
}

// Carries out a win claim record and returns the number of winners, or 0 if the record is null,
// too short or does not win.
int CMJTable::ExecWin(const int32_t* record, int words) {
    if (record == nullptr || words < CR_WORDS) return 0;
    // The checks overwrite scores and details while they test, so both are saved for all seats
    // first. Zeroing the scores keeps winners of an earlier claim from being counted again.
    huDetails savedHu[MJ_SEATS];
    int savedScore[MJ_SEATS];
    for (int s = 0; s < MJ_SEATS; ++s) {
        savedHu[s] = m_HuDetails[s];
        savedScore[s] = m_nWinScore[s];
        m_nWinScore[s] = 0;
    }
    const int seat = record[CR_SEAT], other = record[CR_OTHER], tile = record[CR_TILE];
    const int way = record[CR_OWN], robbed = record[CR_ROBBED];
    int r = 0;
    // Robbing is tried first and also needs an exposed or added gang in the record; without one,
    // the claim falls through to the other ways.
    if (MJ_HasWay(way, MJ_WIN_ROB_GANG) && (robbed & (GANG_EXPOSED | GANG_ADDED)))
        r = CheckRobbingWins(seat, other, tile);
    else if (MJ_HasWay(way, MJ_WIN_DISCARD))
        r = CheckDiscardWins(seat, other, tile);
    else if (MJ_HasWay(way, MJ_WIN_SELF_DRAWN))
        r = CheckSelfDrawnWin(seat, other, tile);
    if (r > 0) {
        // Pending gang and claims are dropped only after a win, so a failed claim leaves them in
        // place. The robbing check reads m_nGangSeat, which is why this comes after it.
        ClearPendingGang();
        ClearClaims();
        return r;
    }
    // A claim that does not win leaves the last win's records as they were.
    for (int s = 0; s < MJ_SEATS; ++s) {
        m_HuDetails[s] = savedHu[s];
        m_nWinScore[s] = savedScore[s];
    }
    return 0;
}

// Rebuilds the outcome flags from the scores; with no positive score the outcome stays 0.
void CMJTable::SetWinOutcome() {
    m_dwRoundOutcome = 0;
    int last = -1, winners = 0;
    for (int s = 0; s < MJSeats(); ++s)
        if (m_nWinScore[s] > 0) {
            last = s;
            ++winners;
        }
    if (last < 0) return;
    // One winner's details are enough, because each check scores all its seats with the same way
    // of winning.
    const DWORD way = m_HuDetails[last].GetHuBits();
    if (way & MJ_WIN_DISCARD) m_dwRoundOutcome |= OUTCOME_ON_DISCARD;
    if (way & MJ_WIN_SELF_DRAWN) m_dwRoundOutcome |= OUTCOME_SELF_DRAWN;
    if (way & MJ_WIN_ROB_GANG) m_dwRoundOutcome |= OUTCOME_ROBBED_GANG;
    if (winners > 1) m_dwRoundOutcome |= OUTCOME_SEVERAL_WINNERS;
}

// NOT_A_WIN is a marker stored in the score field; any other score, or an invalid seat, gives the
// plain notice.
int CMJTable::GetWinNoticeCode(int seat) {
    return IsMJSeat(seat) && m_nWinScore[seat] == NOT_A_WIN ? WIN_NOTICE_NOT_A_WIN : WIN_NOTICE_PLAIN;
}

// ---- settlement hooks ----

int CMJTable::SettleWin(int32_t* result, int words, int32_t* units) {
    if (!(m_dwRoundOutcome & OUTCOME_DRAWN) && m_nWinnerCount > 0) {
        ComputeWinUnits(result, words, units);
        if (m_dwRuleOptions & MJ_RULE_LIABILITY) FindLiableSeat(result, words, units);
    }
    AfterWinUnits(result, words, units);
    return 0;
}

int CMJTable::ComputeWinUnits(int32_t*, int, int32_t*) {
    return 0;
}

int CMJTable::AfterWinUnits(int32_t*, int, int32_t*) {
    return 1;
}

// Converts each seat's win units into score and silver. Either output may be null, and
// silverDeltas is left unwritten when the silver base is 0, so the caller should set it
// beforehand.
void CMJTable::ScaleByBases(int32_t* result, int words, int32_t* scoreDeltas, int64_t* silverDeltas) {
    if (result == nullptr || words < R::W_WIN_UNITS + MAX_SEATS) return;
    for (int s = 0; s < MAX_SEATS; ++s) {
        const int32_t units = result[R::W_WIN_UNITS + s];
        // Multiplying in 64 bits keeps the product exact before it is reduced: 100000 units at a
        // base of 50000 make 5,000,000,000, more than 32 bits can hold.
        if (scoreDeltas != nullptr) scoreDeltas[s] = MJ_Sat32(static_cast<int64_t>(units) * m_nScoreBase);
        // Whole: two 32-bit factors always fit.
        if (silverDeltas != nullptr && m_nSilverBase != 0)
            silverDeltas[s] = static_cast<int64_t>(units) * m_nSilverBase;
    }
}

// Finds a seat that must pay for all losers and moves their losses onto it. Returns that seat, or
// -1 with the units unchanged when nobody is liable.
int CMJTable::FindLiableSeat(int32_t* result, int words, int32_t* units) {
    const int w = m_nFirstWinner;
    if (m_nWinnerCount <= 0 || !IsMJSeat(w) || units == nullptr) return -1;
    auto claims = [&](int from, int by) {
        return m_nPengFrom[from][by] + m_nChiFrom[from][by] + m_nGangFrom[from][by];
    };
    // Starts after the winner in play order and stops at the first match, so at most one seat
    // becomes liable.
    for (int s = NextSeat(w); s != w; s = NextSeat(s)) {
        if (!IsMJSeat(s)) return -1;
        // Three or more claims between the two seats make one liable, in either direction; peng,
        // chi and gang count together.
        if (claims(s, w) < 3 && claims(w, s) < 3) continue;
        // With units 30, -10, -10, -10, winner 0 and seat 2 liable, owed is -30 and the result is
        // 30, 0, -30, 0. The sum must be taken before the entries are cleared.
        int owed = 0;
        for (int i = 0; i < Seats() && i < MAX_SEATS; ++i)
            if (units[i] < 0) owed += units[i];
        for (int i = 0; i < Seats() && i < MAX_SEATS; ++i)
            if (i != w) units[i] = 0;
        units[s] = owed;
        if (result != nullptr && words > R::W_LIABLE_USER)
            result[R::W_LIABLE_USER] = m_pSeatPlayer[s] != nullptr ? m_pSeatPlayer[s]->m_nUserId : 0;
        return s;
    }
    return -1;
}
