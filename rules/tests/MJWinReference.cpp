// The pre-optimisation implementation of the win tests and the hand
// decomposition, kept as the slow reference for the differential tests of the
// fast code. Frozen: change nothing here except to make it compile, or to
// mend a fault the library is mended of (seven honours tells an empty wild
// pool by its count).
//
// Sections: hand decomposition (wild pools, unit writers, decomposition,
// special shapes, queries on a finished record); win tests (basic win,
// helpers, drawn-wild helpers, the six wait testers, special shapes).
#include "rules/tests/MJWinReference.h"

#include <cstring>
#include <initializer_list>

namespace ref {

// ---- hand decomposition ----

HuUnit MJ_GetHuUnit(const huDetails* record, int n) {
    // Units are numbered from 1, as NextUnit hands them out. Word 0 of a unit is its type, words 1
    // to 4 are its tiles and words 5 and 6 are spare. The result is filled word by word, so
    // changing it leaves the record alone.
    HuUnit u;
    u.nType = record->UnitWord(n, 0);
    for (int i = 0; i < 4; ++i) u.aryIndexes[i] = record->UnitWord(n, 1 + i);
    u.nSpare[0] = record->UnitWord(n, 5);
    u.nSpare[1] = record->UnitWord(n, 6);
    return u;
}

// ---- wild pools ----

int MJ_TotalWilds(int wc1, int wc2) {
    // A negative count in either pool makes the total 0, even when the other pool holds tiles:
    // (-1, 3) gives 0, (1, 3) gives 4.
    return (wc1 >= 0 && wc2 >= 0) ? wc1 + wc2 : 0;
}

// Draws from the smaller pool that still has tiles, and from the first on a tie. With counts 2 and
// 1 the first draw returns k2, the next two return k1. The unit writers repeat this rule on the
// used amounts, so a change here also changes the order of wild tiles in the records.
int MJ_TakeOneWild(int* wc1, int* wc2, int k1, int k2) {
    const bool has1 = *wc1 > 0, has2 = *wc2 > 0;
    if (has1 && (!has2 || *wc1 <= *wc2)) {
        --*wc1;
        return k1;
    }
    if (has2) {
        --*wc2;
        return k2;
    }
    // Both pools are empty and neither count was touched.
    return 0;
}

// The old counts are saved before anything is drawn, so the caller can hand them to
// MJ_RestoreWilds. When fewer than n tiles are there, those present are still taken and the
// smaller number is returned; undoing that is up to the caller.
int MJ_TakeWilds(int* saved1, int* saved2, int* wc1, int* wc2, int n, int k1, int k2) {
    *saved1 = *wc1;
    *saved2 = *wc2;
    int taken = 0;
    // With pools of 1 and 2 and n = 2, the first draw empties pool one (1 <= 2) and the second
    // comes from pool two, which leaves 0 and 1.
    while (taken < n && (*wc1 > 0 || *wc2 > 0)) {
        MJ_TakeOneWild(wc1, wc2, k1, k2);
        ++taken;
    }
    return taken;
}

// Sets the counts outright instead of adding to them, so it undoes a take whichever pools the
// tiles came from.
void MJ_RestoreWilds(int saved1, int saved2, int* wc1, int* wc2) {
    *wc1 = saved1;
    *wc2 = saved2;
}

// ---- unit writers ----

namespace {

// Index of the next unit, or 0 when the record has no room for it.
int NextUnit(huDetails* record) {
    // The count is raised before the caller writes a word, so a caller that gets a number must
    // fill that unit. A count of 0 hands out unit 1, which leaves 0 free to mean a full record.
    const int n = record->GetUnitsCount();
    if (n < 0 || n >= huDetails::MAX_UNITS) return 0;
    record->SetUnitsCount(n + 1);
    return n + 1;
}

// Writes the tiles of one unit from word 1 onwards; word 0, the type, is set separately. The order
// of the Put calls is the order of the tiles in the unit.
struct UnitWriter {
    huDetails* rec;
    int unit;
    int next = 1;
    void Put(int v) { rec->SetUnitWord(unit, next++, v); }
};

}  // namespace

// Writes one unit from its type, its base kind and the number of wild tiles drawn from each pool.
// Real tiles go in as positive kinds, wild tiles as negated kinds, and the queries further down
// rely on that sign. The result is the new unit's number, or the unchanged count when the record
// is full.
int MJ_AddMeldRecord(huDetails* record, int type, int kind, int used1, int used2, int k1, int k2, int wildPos,
                     int honorGap) {
    const int unit = NextUnit(record);
    if (!unit) return record->GetUnitsCount();
    record->SetUnitWord(unit, 0, type);
    UnitWriter w{record, unit};
    const int n = used1 + used2;
    // used1 and used2 are this call's own copies, so drawing them down here leaves the caller's
    // pools alone. With used1 = 1, used2 = 1 the first call gives -k1 and the second -k2.
    auto wild = [&]() { return -MJ_TakeOneWild(&used1, &used2, k1, k2); };
    const int k = kind;
    switch (type) {
        case MJ_UNIT_FOUR:
            if (n == 0) {
                w.Put(k), w.Put(k), w.Put(k), w.Put(k);
            } else if (n == 1) {
                w.Put(k), w.Put(k), w.Put(k), w.Put(wild());
            } else {
                w.Put(k), w.Put(k), w.Put(k);
            }
            break;
        case MJ_UNIT_TRIPLET:
            if (n == 0) {
                w.Put(k), w.Put(k), w.Put(k);
            } else if (n == 1) {
                w.Put(k), w.Put(k), w.Put(wild());
            } else if (n == 2) {
                w.Put(k);
                w.Put(wild());
                w.Put(wild());
            } else {
                w.Put(k);
            }
            break;
        case MJ_UNIT_PAIR:
            if (n == 0) {
                w.Put(k), w.Put(k);
            } else if (n == 1) {
                w.Put(k), w.Put(wild());
            } else if (n == 2) {
                // Both tiles are wild, so kind does not appear in the unit.
                w.Put(wild());
                w.Put(wild());
            }
            break;
        case MJ_UNIT_RUN:
            if (n == 0) {
                // honorGap tells which kind an honour run skips. From 31, gap 0 writes 31, 32, 33,
                // gap 1 writes 31, 33, 34 and gap 2 writes 31, 32, 34.
                if (honorGap == 0)
                    w.Put(k), w.Put(k + 1), w.Put(k + 2);
                else if (honorGap == 1)
                    w.Put(k), w.Put(k + 2), w.Put(k + 3);
                else if (honorGap == 2)
                    w.Put(k), w.Put(k + 1), w.Put(k + 3);
            } else if (n == 1) {
                // wildPos is the place of the wild tile in the run, counted from 0. For places 1
                // and 2 kind is the first tile of the run; for place 0 it is the first real tile,
                // which is the second word.
                if (wildPos == 2 && honorGap == 0) {
                    w.Put(k), w.Put(k + 1), w.Put(wild());
                } else if ((wildPos == 2 && honorGap == 1) || (wildPos == 1 && honorGap == 2)) {
                    // Two ways to describe the same unit: from 31, both give 31, the wild tile,
                    // 34.
                    w.Put(k), w.Put(wild()), w.Put(k + 3);
                } else if (wildPos == 1 && honorGap == 0) {
                    w.Put(k), w.Put(wild()), w.Put(k + 2);
                } else if (wildPos == 0) {
                    w.Put(wild()), w.Put(k), w.Put(k + 1);
                }
            }
            break;
        default:
            break;
    }
    return unit;
}

// Writes a unit made of wild tiles alone. The used amounts must add up to the places of the type,
// two for a pair and three for a triplet; for another type just the type word is written.
int MJ_AddWildUnit(huDetails* record, int type, int used1, int used2, int k1, int k2) {
    const int unit = NextUnit(record);
    if (!unit) return record->GetUnitsCount();
    record->SetUnitWord(unit, 0, type);
    UnitWriter w{record, unit};
    const int places = type == MJ_UNIT_PAIR ? 2 : type == MJ_UNIT_TRIPLET ? 3 : 0;
    for (int i = 0; i < places; ++i) w.Put(-MJ_TakeOneWild(&used1, &used2, k1, k2));
    return unit;
}

// The words are stored as given, so a caller that wants a wild tile marked must negate its kind
// itself. Unlike the two writers above, the result is a success flag and not a unit number.
int MJ_AddRawUnit(huDetails* record, int type, int word1, int word2, int word3, int word4) {
    const int unit = NextUnit(record);
    if (!unit) return 0;  // full: nothing written
    record->SetUnitWord(unit, 0, type);
    record->SetUnitWord(unit, 1, word1);
    record->SetUnitWord(unit, 2, word2);
    record->SetUnitWord(unit, 3, word3);
    record->SetUnitWord(unit, 4, word4);
    return 1;
}

// ---- decomposition ----

namespace {

// One row of the honour run search. a, b and c say what leaves the counts; kind, wildPos and gap
// say how MJ_AddMeldRecord writes the unit.
struct HonorRun {
    int a, b, c;  // kinds taken (c = 0: one wild tile instead)
    // For the row 31, 34, 0 these are 31, 2, 1, which is written as 31, the wild tile, 34.
    int kind, wildPos, gap;
};

// The rows are tried from the top and the first one that completes the hand wins, so the five runs
// of real tiles come before the nine that spend a wild tile. No row mixes 31 to 34 with 35 to 37.
const HonorRun kHonorRuns[] = {
    {31, 32, 33, 31, 0, 0}, {31, 32, 34, 31, 0, 2}, {32, 33, 34, 32, 0, 0}, {31, 33, 34, 31, 0, 1},
    {35, 36, 37, 35, 0, 0}, {31, 32, 0, 31, 2, 0},  {31, 33, 0, 31, 1, 0},  {31, 34, 0, 31, 2, 1},
    {32, 33, 0, 32, 2, 0},  {32, 34, 0, 32, 1, 0},  {33, 34, 0, 33, 0, 0},  {35, 36, 0, 35, 2, 0},
    {35, 37, 0, 35, 1, 0},  {36, 37, 0, 36, 0, 0},
};

// Backtracking search over a hand. Counts and pools are changed in place through the pointers and
// put back when a branch fails; on success they stay used up. Units are written while the
// recursion returns, so the group found last stands first in the record and a failed branch leaves
// no unit behind.
struct Search {
    int* counts;
    int* wc1;
    int* wc2;
    int k1, k2;
    DWORD rule;
    huDetails* record;
    int sum;  // real tiles left over kinds 1..63

    // Counts must change through here, because Run trusts sum to tell it when no real tile is
    // left.
    void Move(int kind, int n) {
        counts[kind] += n;
        sum += n;
    }

    // One branch: n tiles of kind a, one of b and of c (when non-zero) and
    // `wilds` wild tiles are taken; the unit is written only when the rest of
    // the hand succeeds, else everything goes back.
    bool Branch(int from, int nextPt, int a, int na, int b, int c, int wilds, int type, int kind, int wildPos,
                int gap) {
        Move(a, -na);
        if (b) Move(b, -1);
        if (c) Move(c, -1);
        // Starting from the current counts makes both used amounts 0 for a branch without wild
        // tiles, and makes the restore below harmless in that case.
        int s1 = *wc1, s2 = *wc2;
        if (wilds) MJ_TakeWilds(&s1, &s2, wc1, wc2, wilds, k1, k2);
        // The used amounts have to be worked out before Run, since a successful search below draws
        // further tiles from the same pools.
        const int u1 = s1 - *wc1, u2 = s2 - *wc2;
        // The search goes on from the same kind, not the next, because tiles of it may be left:
        // four of a kind can be a triplet plus one tile of a run.
        const bool ok = Run(from, nextPt);
        if (ok) {
            MJ_AddMeldRecord(record, type, kind, u1, u2, k1, k2, wildPos, gap);
        } else {
            MJ_RestoreWilds(s1, s2, wc1, wc2);
            if (c) Move(c, 1);
            if (b) Move(b, 1);
            Move(a, na);
        }
        return ok;
    }

    // The caller checks that n wild tiles are there. No real kind is involved, so from is passed
    // on unchanged.
    bool WildOnly(int from, int pt, int n, int nextPt, int type) {
        int s1, s2;
        MJ_TakeWilds(&s1, &s2, wc1, wc2, n, k1, k2);
        const int u1 = s1 - *wc1, u2 = s2 - *wc2;
        if (Run(from, nextPt)) {
            MJ_AddWildUnit(record, type, u1, u2, k1, k2);
            return true;
        }
        MJ_RestoreWilds(s1, s2, wc1, wc2);
        (void)pt;
        return false;
    }

    bool Held(int kind) const { return counts[kind] > 0; }

    bool Run(int from, int pt);
};

// Finds a group for the lowest kind still held and recurses on the rest. pt is non-zero once the
// pair has been taken. The first split that works is kept, so the order of the attempts decides
// which reading of an ambiguous hand is recorded.
bool Search::Run(int from, int pt) {
    const int w = MJ_TotalWilds(*wc1, *wc2);
    if (sum == 0) {
        // A hand with nothing left succeeds whether or not a pair was taken. The wait testers
        // depend on this: they take the pair out themselves and then ask whether the remaining
        // sets stand alone.
        if (w == 0) return true;
        // Left-over wild tiles must divide into triplets and at most one pair. Without a pair so
        // far, 5 work as a triplet and a pair, while 4 fail: a triplet leaves 1, and a pair leaves
        // 2 with no second pair allowed.
        if (w >= 3 && WildOnly(from, pt, 3, pt, MJ_UNIT_TRIPLET)) return true;
        if (!pt && w >= 2 && WildOnly(from, pt, 2, 1, MJ_UNIT_PAIR)) return true;
        return false;
    }
    int i = from;
    while (i <= MJ_MAX_KIND && counts[i] == 0) ++i;
    if (i > MJ_MAX_KIND) return false;  // only when the counts were negative somewhere
    const int c = counts[i];

    // The attempts run from four alike through triplets to the pair and then runs. Groups of real
    // tiles are tried before the same group with a wild tile in it, so a hand that needs no wild
    // there is recorded without one.
    if (c == 4 && Branch(i, pt, i, 4, 0, 0, 0, MJ_UNIT_FOUR, i, 0, 0)) return true;
    if (c >= 3 && Branch(i, pt, i, 3, 0, 0, 0, MJ_UNIT_TRIPLET, i, 0, 0)) return true;
    if (c >= 2 && w >= 1 && Branch(i, pt, i, 2, 0, 0, 1, MJ_UNIT_TRIPLET, i, 0, 0)) return true;
    if (c >= 1 && w >= 2 && Branch(i, pt, i, 1, 0, 0, 2, MJ_UNIT_TRIPLET, i, 0, 0)) return true;
    // Both branches pass 1 as the next pt, which keeps a second pair out of the hand.
    if (!pt) {
        if (c >= 2 && Branch(i, 1, i, 2, 0, 0, 0, MJ_UNIT_PAIR, i, 0, 0)) return true;
        if (c >= 1 && w >= 1 && Branch(i, 1, i, 1, 0, 0, 1, MJ_UNIT_PAIR, i, 0, 0)) return true;
    }
    // i is the lowest kind left, so a run of real tiles has to start at it, and that needs a value
    // of 7 or less. Values come from the last digit: kind 17 is value 7, and its run is 17, 18,
    // 19.
    if (i < 30) {
        const int v = i % 10;
        if (v >= 1 && v <= 7 && Held(i + 1) && Held(i + 2) &&
            Branch(i, pt, i, 1, i + 1, i + 2, 0, MJ_UNIT_RUN, i, 0, 0))
            return true;
        // Two neighbours and a wild tile. Value 8 is allowed here, with the wild tile standing for
        // the 7; it is still written last, as 8, 9, wild.
        if (v != 9 && Held(i + 1) && w >= 1 && Branch(i, pt, i, 1, i + 1, 0, 1, MJ_UNIT_RUN, i, 2, 0))
            return true;
        if (v >= 1 && v <= 7 && Held(i + 2) && w >= 1 &&
            Branch(i, pt, i, 1, i + 2, 0, 1, MJ_UNIT_RUN, i, 1, 0))
            return true;
        return false;
    }
    // Above the suits, kinds form runs only under this rule; otherwise a kind that fitted no
    // triplet or pair ends this branch.
    if (!(rule & MJ_RULE_HONOR_RUNS)) return false;
    // A row need not contain kind i. Passing i and not r.a as the start keeps the tiles of i in
    // view: with 31, 32, 33 and 34 held, the row 32, 33, 34 leaves the 31 for a later group.
    for (const HonorRun& r : kHonorRuns) {
        if (!Held(r.a) || !Held(r.b)) continue;
        // A row with c = 0 needs one wild tile in place of the third kind.
        if (r.c ? !Held(r.c) : w < 1) continue;
        if (Branch(i, pt, r.a, 1, r.b, r.c, r.c ? 0 : 1, MJ_UNIT_RUN, r.kind, r.wildPos, r.gap)) return true;
    }
    return false;
}

// Slot 0 is left out, in line with Run, which starts at kind 1.
int SumKinds(const int* counts) {
    int s = 0;
    for (int k = 1; k <= MJ_MAX_KIND; ++k) s += counts[k];
    return s;
}

}  // namespace

// Works directly on the caller's counts and pools: a win uses them up, a failure leaves them as
// they were. A caller that needs its counts afterwards must pass a copy. The record is added to,
// not cleared, and a non-zero pairTaken means the pair is already out of the hand.
int MJ_DecomposeHand(int* counts, int* wc1, int* wc2, int k1, int k2, int, DWORD rule, DWORD,
                     huDetails* record, int pairTaken) {
    Search s{counts, wc1, wc2, k1, k2, rule, record, SumKinds(counts)};
    return s.Run(1, pairTaken ? 1 : 0) ? MJ_CLAIM_HU : 0;
}

// ---- special shapes ----

namespace {

// What the whole-hand shapes read of a hand, gathered in one pass over the
// 63 kinds so that each shape only visits the kinds held.
struct HandView {
    // The first nHeld entries are the kinds with a non-zero count, in rising order; entries after
    // them mean nothing.
    int held[MJ_MAX_KIND];
    int nHeld = 0;
    int sum = 0;
    int odd = 0;  // kinds held once or three times
    int maxCount = 0;

    explicit HandView(const int* counts) {
        for (int k = 1; k <= MJ_MAX_KIND; ++k) {
            const int c = counts[k];
            // The kind is written first and nHeld moves on only for a non-zero count, so the next
            // kind overwrites one that is not held. Before kind k at most k - 1 entries are kept,
            // so the index stays inside the array.
            held[nHeld] = k;
            nHeld += c != 0;
            sum += c;
            odd += (c == 1) | (c == 3);
            maxCount = c > maxCount ? c : maxCount;
        }
    }
};

// The honour callback of the whole-hand shapes is given the wild kinds'
// first tiles; they are looked up only when a callback is actually made.
struct WildTilesOfKinds {
    // Built with the two kinds and the rule; the other fields keep their defaults until the first
    // call of Honor.
    int k1, k2;
    DWORD rule;
    bool ready = false;
    int t1 = -1, t2 = -1;
    int Honor(int kind) {
        // Both lookups are done once per object, so a shape that asks about many kinds pays for
        // them a single time.
        if (!ready) {
            t1 = MJ_FindTileOfKind(k1, rule);
            t2 = MJ_FindTileOfKind(k2, rule);
            ready = true;
        }
        return MJ_CallHonorKind(kind, t1, t2, rule);
    }
};

// Pairs up the held kinds, one wild tile completing each kind held once or three times. The pools
// come in by value, so drawing from them does not reach the caller. Four alike are written as one
// unit of four, not as two pairs.
int SevenPairs(const int* counts, const HandView& v, int wc1, int wc2, int k1, int k2, DWORD huMask,
               huDetails* record) {
    if (!(huMask & MJ_HU_SEVEN_PAIRS)) return 0;
    const int total = v.sum + wc1 + wc2;
    if (total != 14 && total != 12) return 0;
    // Each odd kind needs a wild tile of its own. Because the total is even, the wild tiles beyond
    // that are even in number and pair among themselves: 11 real tiles with one odd kind and 3
    // wild tiles use 1 and leave 2. No unit is written for those.
    if (wc1 + wc2 < v.odd) return 0;
    for (int i = 0; i < v.nHeld; ++i) {
        const int k = v.held[i];
        const int c = counts[k];
        int s1, s2;
        if (c == 1 || c == 3) {
            // Enough tiles are sure to be there after the check above. The difference between
            // saved and current counts tells the writer which pool the tile came from.
            MJ_TakeWilds(&s1, &s2, &wc1, &wc2, 1, k1, k2);
            MJ_AddMeldRecord(record, c == 1 ? MJ_UNIT_PAIR : MJ_UNIT_FOUR, k, s1 - wc1, s2 - wc2, k1, k2, 0,
                             0);
        } else if (c == 2) {
            MJ_AddMeldRecord(record, MJ_UNIT_PAIR, k, 0, 0, k1, k2, 0, 0);
        } else if (c == 4) {
            MJ_AddMeldRecord(record, MJ_UNIT_FOUR, k, 0, 0, k1, k2, 0, 0);
        }
    }
    return MJ_CLAIM_HU;
}

// Fourteen tiles without a repeated kind, where tiles of one suit lie at least three apart. Wild
// tiles count towards the fourteen and are not checked against neighbours.
int ThirteenApart(const int* counts, const HandView& v, int wc1, int wc2, int k1, int k2, DWORD rule,
                  DWORD huMask, huDetails* record) {
    if (!(huMask & MJ_HU_THIRTEEN_APART)) return 0;
    if (v.sum + wc1 + wc2 != 14 || v.maxCount >= 2) return 0;
    WildTilesOfKinds wild{k1, k2, rule};
    for (int i = 0; i < v.nHeld; ++i) {
        const int k = v.held[i];
        // A 9 has no higher tile in its suit; looking on from kind 9 would meet kind 11, which is
        // the 1 of the next suit.
        if (counts[k] <= 0 || k % 10 == 9) continue;
        // Looking upwards is enough, since a close pair is met from its lower tile: 1, 4, 7 pass,
        // while 1 and 3 stop at kind 1. Kinds the callback calls honours may stand side by side.
        if (MJ_CountAt(counts, k + 1) == 0 && MJ_CountAt(counts, k + 2) == 0) continue;
        if (!wild.Honor(k)) return 0;
    }
    MJ_AddMeldRecord(record, MJ_UNIT_THIRTEEN_APART, 0, 0, 0, k1, k2, 0, 0);
    return MJ_CLAIM_HU;
}

// Walks kinds 31 to 37 and pays one wild tile for each that is not held. With 31 to 36 and one
// wild tile it succeeds; with two kinds missing and one wild tile the second finds the pools
// empty. The unit written carries the type and no tiles.
int SevenHonors(const int* counts, const HandView&, int wc1, int wc2, int k1, int k2, DWORD rule,
                DWORD huMask, huDetails* record) {
    if (!(huMask & MJ_HU_SEVEN_HONORS)) return 0;
    for (int k = 31; k <= 37; ++k) {
        if (counts[k] > 0) continue;
        // Under this rule the seven kinds must be real, so the first gap ends the test.
        if (rule & MJ_RULE_NO_WILD_IN_SEVEN_HONORS) return 0;
        // An empty pool is told by its count: a pool's kind word may be 0.
        if (wc1 <= 0 && wc2 <= 0) return 0;
        MJ_TakeOneWild(&wc1, &wc2, k1, k2);
    }
    MJ_AddMeldRecord(record, MJ_UNIT_SEVEN_HONORS, 0, 0, 0, k1, k2, 0, 0);
    return MJ_CLAIM_HU;
}

// Wild tiles fit by definition, so just the real kinds are put to the callback and a hand of wild
// tiles alone succeeds.
int AllHonors(const int* counts, const HandView& v, int wc1, int wc2, int k1, int k2, DWORD rule,
              DWORD huMask, huDetails* record) {
    if (!(huMask & MJ_HU_ALL_HONORS)) return 0;
    // Without this an empty hand would pass, as the loop would find nothing to object to.
    if (v.sum + wc1 + wc2 <= 0) return 0;
    WildTilesOfKinds wild{k1, k2, rule};
    for (int i = 0; i < v.nHeld; ++i)
        if (counts[v.held[i]] > 0 && !wild.Honor(v.held[i])) return 0;
    MJ_AddMeldRecord(record, MJ_UNIT_ALL_HONORS, 0, 0, 0, k1, k2, 0, 0);
    return MJ_CLAIM_HU;
}

int All258(const int* counts, const HandView& v, int wc1, int wc2, int k1, int k2, DWORD rule, DWORD huMask,
           huDetails* record) {
    if (!(huMask & MJ_HU_ALL_258)) return 0;
    if (v.sum + wc1 + wc2 <= 0) return 0;
    WildTilesOfKinds wild{k1, k2, rule};
    for (int i = 0; i < v.nHeld; ++i) {
        const int k = v.held[i];
        if (counts[k] <= 0) continue;
        // Two conditions: the kind must pass the 2-5-8 test, and the callback must not call it an
        // honour.
        if (!MJ_IsKind258(k) || wild.Honor(k)) return 0;
    }
    MJ_AddMeldRecord(record, MJ_UNIT_ALL_258, 0, 0, 0, k1, k2, 0, 0);
    return MJ_CLAIM_HU;
}

// One signature for the whole-hand shapes, so that TryWithSubstitute can run whichever it is
// given.
typedef int (*ShapeFn)(const int*, const HandView&, int, int, int, int, DWORD, DWORD, huDetails*);

// A shape that failed gets one more try with a lone substitute tile, which
// the preparation had moved to the first wild kind, back at its own kind.
int TryWithSubstitute(ShapeFn shape, const int* counts, const HandView& v, int wc1, int wc2, int k1, int k2,
                      DWORD rule, DWORD huMask, huDetails* record) {
    // The shapes take the pools by value and write to the record only on success, so the second
    // try below starts from the same state as this one.
    if (shape(counts, v, wc1, wc2, k1, k2, rule, huMask, record)) return MJ_CLAIM_HU;
    // Exactly one tile at the first wild kind is required; with none or several there is no lone
    // substitute to move back.
    if (!(rule & MJ_RULE_SUBSTITUTE) || !MJ_IsValidKindIndex(k1) || counts[k1] != 1) return 0;
    const int s = MJ_GetTileRuleCallbacks().pfnSubstituteKind(k1, k2, rule);
    // A substitute kind equal to k1 would repeat the try that has just failed.
    if (!MJ_IsValidKindIndex(s) || s == k1) return 0;
    int copy[MJ_KIND_SLOTS];
    std::memcpy(copy, counts, sizeof copy);
    copy[k1] = 0;
    copy[s] += 1;
    // The copy needs a view of its own, because v still lists k1 as held and does not know s. With
    // k1 = 5 and s = 35, the copy has 0 at kind 5 and one more at kind 35.
    return shape(copy, HandView(copy), wc1, wc2, k1, k2, rule, huMask, record);
}

int SevenPairsFn(const int* c, const HandView& v, int wc1, int wc2, int k1, int k2, DWORD, DWORD huMask,
                 huDetails* record) {
    return SevenPairs(c, v, wc1, wc2, k1, k2, huMask, record);
}

}  // namespace

// This and the four functions after it run one shape on prepared counts. They build the view
// themselves, do not clear the record and do not retry with a substitute.
int MJ_DecomposeSevenPairs(const int* counts, int wc1, int wc2, int k1, int k2, int, DWORD, DWORD huMask,
                           huDetails* record) {
    return SevenPairs(counts, HandView(counts), wc1, wc2, k1, k2, huMask, record);
}

int MJ_DecomposeThirteenApart(const int* counts, int wc1, int wc2, int k1, int k2, int, DWORD rule,
                              DWORD huMask, huDetails* record) {
    return ThirteenApart(counts, HandView(counts), wc1, wc2, k1, k2, rule, huMask, record);
}

int MJ_DecomposeSevenHonors(const int* counts, int wc1, int wc2, int k1, int k2, int, DWORD rule,
                            DWORD huMask, huDetails* record) {
    return SevenHonors(counts, HandView(counts), wc1, wc2, k1, k2, rule, huMask, record);
}

int MJ_DecomposeAllHonors(const int* counts, int wc1, int wc2, int k1, int k2, int, DWORD rule, DWORD huMask,
                          huDetails* record) {
    return AllHonors(counts, HandView(counts), wc1, wc2, k1, k2, rule, huMask, record);
}

int MJ_DecomposeAll258(const int* counts, int wc1, int wc2, int k1, int k2, int, DWORD rule, DWORD huMask,
                       huDetails* record) {
    return All258(counts, HandView(counts), wc1, wc2, k1, k2, rule, huMask, record);
}

// The three Try functions differ from the plain ones above by the second attempt that
// TryWithSubstitute makes.
int MJ_TryThirteenApart(const int* counts, int wc1, int wc2, int k1, int k2, int, DWORD rule, DWORD huMask,
                        huDetails* record) {
    return TryWithSubstitute(&ThirteenApart, counts, HandView(counts), wc1, wc2, k1, k2, rule, huMask,
                             record);
}

int MJ_TrySevenHonors(const int* counts, int wc1, int wc2, int k1, int k2, int, DWORD rule, DWORD huMask,
                      huDetails* record) {
    return TryWithSubstitute(&SevenHonors, counts, HandView(counts), wc1, wc2, k1, k2, rule, huMask, record);
}

int MJ_TryAllHonors(const int* counts, int wc1, int wc2, int k1, int k2, int, DWORD rule, DWORD huMask,
                    huDetails* record) {
    return TryWithSubstitute(&AllHonors, counts, HandView(counts), wc1, wc2, k1, k2, rule, huMask, record);
}

// Judges prepared counts and pools. A flower refuses the hand, then the record is cleared, and
// then either the one shape forced by flags or the whole-hand shapes followed by the normal split
// are tried. counts is not changed.
int MJ_CheckHandShape(const int* counts, int wc1, int wc2, int w1, int w2, int tileKind, DWORD rule,
                      DWORD huMask, huDetails* record, DWORD flags) {
    const HandView v(counts);
    // A hand that holds a flower never wins.
    int flowers = 0;
    // The flower test comes before the clear, so a hand refused here leaves the record as the
    // caller passed it.
    for (int i = 0; i < v.nHeld; ++i)
        if (MJ_CallFlowerKind(v.held[i], w1, w2, rule)) flowers += counts[v.held[i]];
    if (flowers != 0) return 0;
    int k1 = 0, k2 = 0;
    MJ_GetWildKinds(w1, w2, rule, &k1, &k2);
    // Each judged hand starts with a fresh record. Callers therefore add their own unit, wait bits
    // and shape bits after this function has returned, not before.
    record->Clear();
    // Shape bits in flags narrow the test to one shape, and the normal split is then not tried. If
    // several are set, the first in the order below counts. huMask must still allow the shape.
    const DWORD forced = flags & (MJ_HU_SEVEN_PAIRS | MJ_HU_THIRTEEN_APART | MJ_HU_SEVEN_HONORS |
                                  MJ_HU_ALL_HONORS | MJ_HU_ALL_258);
    if (forced) {
        if (flags & MJ_HU_SEVEN_PAIRS) return SevenPairs(counts, v, wc1, wc2, k1, k2, huMask, record);
        if (flags & MJ_HU_THIRTEEN_APART)
            return TryWithSubstitute(&ThirteenApart, counts, v, wc1, wc2, k1, k2, rule, huMask, record);
        if (flags & MJ_HU_SEVEN_HONORS)
            return TryWithSubstitute(&SevenHonors, counts, v, wc1, wc2, k1, k2, rule, huMask, record);
        if (flags & MJ_HU_ALL_HONORS)
            return TryWithSubstitute(&AllHonors, counts, v, wc1, wc2, k1, k2, rule, huMask, record);
        return All258(counts, v, wc1, wc2, k1, k2, rule, huMask, record);
    }
    // The whole-hand shapes go before the normal split, so a hand that fits both, such as seven
    // pairs that also form runs, is recorded as the whole-hand shape when huMask allows it.
    if (SevenPairsFn(counts, v, wc1, wc2, k1, k2, rule, huMask, record) ||
        TryWithSubstitute(&ThirteenApart, counts, v, wc1, wc2, k1, k2, rule, huMask, record) ||
        TryWithSubstitute(&SevenHonors, counts, v, wc1, wc2, k1, k2, rule, huMask, record) ||
        TryWithSubstitute(&AllHonors, counts, v, wc1, wc2, k1, k2, rule, huMask, record) ||
        All258(counts, v, wc1, wc2, k1, k2, rule, huMask, record))
        return MJ_CLAIM_HU;
    // MJ_DecomposeHand uses up the counts it is given, and the caller's array is const. The pools
    // are this function's own parameters, so their addresses can be passed as they are.
    int copy[MJ_KIND_SLOTS];
    std::memcpy(copy, counts, sizeof copy);
    return MJ_DecomposeHand(copy, &wc1, &wc2, k1, k2, tileKind, rule, huMask, record, 0);
}

// ---- queries on a finished record ----

namespace {
// Holds the stored count within 0 and MAX_UNITS, which keeps the loops below inside the units of
// the record.
int UnitsInRecord(const huDetails* record) {
    const int n = record->GetUnitsCount();
    return n < 0 ? 0 : n > huDetails::MAX_UNITS ? huDetails::MAX_UNITS : n;
}
}  // namespace

int MJ_CountFourUnits(const huDetails* record) {
    int fours = 0;
    for (int u = 1; u <= UnitsInRecord(record); ++u)
        if (record->UnitWord(u, 0) == MJ_UNIT_FOUR) ++fours;
    return fours;
}

// The writers negate the kinds of wild tiles, so counting the negative tile words counts the wild
// tiles named in the units.
int MJ_CountWildsInUnits(const huDetails* record) {
    int wilds = 0;
    for (int u = 1; u <= UnitsInRecord(record); ++u)
        for (int w = 1; w <= 4; ++w)
            if (record->UnitWord(u, w) < 0) ++wilds;
    return wilds;
}

// Asks whether a unit would still hold if its wild tiles counted as the kinds printed on them. A
// triplet 5, 5, -5 passes; 5, 5, -12 does not. The whole-hand unit types end in the default and
// give 0.
int MJ_IsUnitValidOwnFace(const HuUnit& unit, int w1, int w2, DWORD rule) {
    int k[4];
    for (int i = 0; i < 4; ++i) {
        const int32_t v = unit.aryIndexes[i];
        // The sign is removed in unsigned arithmetic, since negating the smallest int32_t directly
        // would overflow.
        k[i] = v < 0 ? static_cast<int>(0u - static_cast<uint32_t>(v)) : v;
    }
    switch (unit.nType) {
        case MJ_UNIT_RUN: {
            // A small hand of just these three tiles, so MJ_CanFormRun judges the unit by itself
            // and not together with the rest of the hand.
            int counts[MJ_KIND_SLOTS] = {};
            for (int i = 0; i < 3; ++i)
                if (MJ_IsValidKindIndex(k[i])) counts[k[i]] += 1;
            return MJ_CanFormRun(counts, k[0], w1, w2, rule) ? 1 : 0;
        }
        case MJ_UNIT_PAIR:
            return k[0] == k[1] ? 1 : 0;
        case MJ_UNIT_TRIPLET:
            return (k[0] == k[1] && k[1] == k[2]) ? 1 : 0;
        case MJ_UNIT_FOUR:
            return (k[0] == k[1] && k[1] == k[2] && k[2] == k[3]) ? 1 : 0;
        default:
            return 0;
    }
}

// Returns how many units contain a wild tile, provided all of those hold on their own faces. The
// result 0 has two meanings: such a unit failed, or no unit contained a wild tile.
int MJ_CheckUnitsOwnFace(const huDetails* record, int w1, int w2, DWORD rule) {
    int withWild = 0;
    for (int u = 1; u <= UnitsInRecord(record); ++u) {
        const HuUnit unit = MJ_GetHuUnit(record, u);
        bool wild = false;
        for (int i = 0; i < 4; ++i) wild = wild || unit.aryIndexes[i] < 0;
        if (!wild) continue;
        if (!MJ_IsUnitValidOwnFace(unit, w1, w2, rule)) return 0;
        ++withWild;
    }
    return withWild;
}

// The first four header words are bit sets and are joined with OR, so a bit set in both stays a
// single bit. Words 4 to 67 are amounts and are added, in unsigned arithmetic so that a large sum
// wraps without undefined behaviour.
void MJ_MergeHuHeader(huDetails* target, const huDetails* source) {
    for (int i = 0; i < 4; ++i) target->SetWord(i, target->Word(i) | source->Word(i));
    for (int i = 4; i < 68; ++i)
        target->SetWord(i, static_cast<int32_t>(static_cast<uint32_t>(target->Word(i)) +
                                                static_cast<uint32_t>(source->Word(i))));
}

// ---- win tests ----

namespace {

const DWORD kFromOtherSeat = MJ_WIN_DISCARD | MJ_WIN_ROB_GANG;

// The working state of one wait tester: its copy of the hand (without the
// winning tile), the wild pools once prepared, and the record.
struct Wait {
    // Points at the caller's array, which must outlive this object. Changes go to copy, so the
    // original hand is there for a later attempt.
    const int* counts;
    int tile, w1, w2;
    DWORD rule, mask;
    huDetails* rec;
    DWORD flags;
    int copy[MJ_KIND_SLOTS];
    // Both pools stay 0 until Prepare fills them, so Shape before Prepare would judge the hand as
    // if it had no wild tiles.
    int wc1 = 0, wc2 = 0, k1 = 0, k2 = 0;
    // Kind, value and suit of the winning tile; SubstituteStep may replace the three together.
    int tk = 0, v = 0, suit = 0;

    Wait(const int* c, int t, int a, int b, DWORD r, DWORD m, huDetails* h, DWORD f)
        : counts(c), tile(t), w1(a), w2(b), rule(r), mask(m), rec(h), flags(f) {
        Reset();
        MJ_GetWildKinds(w1, w2, rule, &k1, &k2);
        tk = MJ_GetTileKind(tile, rule);
        v = MJ_TileValue(tile, rule);
        suit = MJ_TileSuit(tile, rule);
    }
    void Reset() {
        std::memcpy(copy, counts, sizeof copy);
        wc1 = wc2 = 0;
    }
    bool WildOn() const { return rule & MJ_RULE_WILD; }
    bool TileWild() const { return MJ_IsWildTile(tile, w1, w2, rule) != 0; }
    bool SelfDrawn() const { return flags & MJ_WIN_SELF_DRAWN; }
    bool Honor(int kind) const { return MJ_CallHonorKind(kind, w1, w2, rule) != 0; }
    bool Flower(int kind) const { return MJ_CallFlowerKind(kind, w1, w2, rule) != 0; }
    int Count(int kind) const { return MJ_CountAt(copy, kind); }
    bool Held(int kind) const { return Count(kind) > 0; }
    // Take and Put ignore an index outside the valid kinds, which lets the testers work with
    // neighbours such as tk - 2 directly.
    void Take(int kind, int n = 1) {
        if (MJ_IsValidKindIndex(kind)) copy[kind] -= n;
    }
    void Put(int kind, int n = 1) {
        if (MJ_IsValidKindIndex(kind)) copy[kind] += n;
    }
    // The tile argument is -1 because copy is the hand without its winning tile; the testers
    // account for that tile in the unit they add themselves. Call it before Shape and TakeWild,
    // and not before BasicOwnFace, which prepares the counts itself.
    void Prepare() {
        int kind = 0;
        wc1 = MJ_PrepareWinCounts(copy, -1, w1, w2, &kind, rule, 0, &wc2);
    }
    // Substitute tiles under MJ_RULE_SUBSTITUTE stand for the first wild kind's face.
    void SubstituteStep() {
        // Has to run before the neighbours of tk are looked up, since it can move the tile to
        // another suit and value.
        if ((rule & MJ_RULE_SUBSTITUTE) && MJ_IsSubstituteTile(tile, w1, w2, rule)) {
            suit = MJ_TileSuit(w1, rule);
            v = MJ_TileValue(w1, rule);
            tk = MJ_MakeKind(suit, v);
        }
    }
    // Takes n wild tiles; false (pools untouched) when fewer are there.
    bool TakeWild(int n, int* used1, int* used2) {
        int s1, s2;
        if (MJ_TakeWilds(&s1, &s2, &wc1, &wc2, n, k1, k2) < n) {
            // A short take has already emptied the pools, so they go back to the saved counts
            // before failure is reported.
            MJ_RestoreWilds(s1, s2, &wc1, &wc2);
            return false;
        }
        *used1 = s1 - wc1;
        *used2 = s2 - wc2;
        return true;
    }
    // Judges what is left of copy with what is left of the pools. They go by value, so a failed
    // test leaves the pools as they were.
    int Shape() { return MJ_CheckHandShape(copy, wc1, wc2, w1, w2, 0, rule, mask, rec, flags); }
    // Empty pools and -1 for both wild tiles: every tile counts as its own kind.
    int PlainShape() { return MJ_CheckHandShape(copy, 0, 0, -1, -1, 0, rule, mask, rec, flags); }
    // Runs the full basic test on what is left of copy, which must be unprepared. Wild tiles still
    // in the hand may then serve as wild or as their own face, whichever the rule permits.
    int BasicOwnFace() { return MJ_CheckBasicWin(copy, -1, w1, w2, rule, mask, rec, flags); }
    // Adds the group that holds the winning tile. It must follow a successful test, because the
    // test clears the record.
    void Meld(int type, int kind, int used1 = 0, int used2 = 0, int wildPos = 0, int gap = 0) {
        MJ_AddMeldRecord(rec, type, kind, used1, used2, k1, k2, wildPos, gap);
    }

    // Takes kinds a and b (one each, b optional), tests, and puts them back
    // on failure. test: 0 plain shape, 1 shape on the pools, 2 basic win.
    bool TryTake(int a, int b, int test) {
        // On success the tiles stay out of copy, as the caller is about to record them as a unit.
        // On failure copy is as before, so another pair can be tried.
        Take(a);
        if (b) Take(b);
        const int r = test == 0 ? PlainShape() : test == 1 ? Shape() : BasicOwnFace();
        if (r) return true;
        if (b) Put(b);
        Put(a);
        return false;
    }
};

// Marks the kind of wait once the last test has run; an earlier mark would be lost when the record
// is cleared.
int Finish(huDetails* rec, DWORD waitBit) {
    rec->OrWaitBits(waitBit);
    return MJ_CLAIM_HU;
}

}  // namespace

// ---- basic win ----

int MJ_CheckShapeWithWilds(const int* counts, int tile, int w1, int w2, int* wc1, int* wc2, int* tileKind,
                           DWORD rule, DWORD huMask, huDetails* record, DWORD flags) {
    // Adds the winning tile and sorts out the wild tiles in a copy. The two pools and the tile's
    // kind also go back to the caller through the pointers.
    int copy[MJ_KIND_SLOTS];
    std::memcpy(copy, counts, sizeof copy);
    *wc1 = MJ_PrepareWinCounts(copy, tile, w1, w2, tileKind, rule, 0, wc2);
    return MJ_CheckHandShape(copy, *wc1, *wc2, w1, w2, *tileKind, rule, huMask, record, flags);
}

// Reads wild tiles as ordinary tiles: the preparation is told so by the 1 it gets, and the hand is
// judged with empty pools and no wild tiles.
int MJ_CheckShapeOwnFace(const int* counts, int tile, int w1, int w2, int*, int* wc2, int* tileKind,
                         DWORD rule, DWORD huMask, huDetails* record, DWORD flags) {
    int copy[MJ_KIND_SLOTS];
    std::memcpy(copy, counts, sizeof copy);
    MJ_PrepareWinCounts(copy, tile, w1, w2, tileKind, rule, 1, wc2);
    return MJ_CheckHandShape(copy, 0, 0, -1, -1, *tileKind, rule, huMask, record, flags);
}

// The test each wait tester starts with. Rules that forbid winning on a discard or a robbed gang
// refuse first, before the record is touched. Where wild tiles may count as their own face, that
// reading is tried before the one that uses them as wild, so it is the one recorded when both
// succeed.
int MJ_CheckBasicWin(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD huMask, huDetails* record,
                     DWORD flags) {
    if ((rule & MJ_RULE_NO_DISCARD_WIN) && (flags & MJ_WIN_DISCARD)) return 0;
    if ((rule & MJ_RULE_NO_ROB_GANG_WIN) && (flags & MJ_WIN_ROB_GANG)) return 0;
    int wc1 = 0, wc2 = 0, tk = 0;
    if (!(rule & MJ_RULE_WILD)) {
        int copy[MJ_KIND_SLOTS];
        std::memcpy(copy, counts, sizeof copy);
        MJ_PrepareWinCounts(copy, tile, w1, w2, &tk, rule, 0, &wc2);
        return MJ_CheckHandShape(copy, 0, 0, -1, -1, tk, rule, huMask, record, flags);
    }
    if (!MJ_IsWildTile(tile, w1, w2, rule)) {
        int extra = 0;
        if ((rule & MJ_RULE_WILD_OWN_FACE) && MJ_CountWildTiles(counts, w1, w2, rule, &extra) + extra >= 1 &&
            MJ_CheckShapeOwnFace(counts, tile, w1, w2, &wc1, &wc2, &tk, rule, huMask, record, flags))
            return MJ_CLAIM_HU;
        return MJ_CheckShapeWithWilds(counts, tile, w1, w2, &wc1, &wc2, &tk, rule, huMask, record, flags);
    }
    // The winning tile is itself a wild kind. Counted as its own face it may come from another
    // seat, which is why this reading stands before the seat check.
    if ((rule & MJ_RULE_WILD_OWN_FACE) &&
        MJ_CheckShapeOwnFace(counts, tile, w1, w2, &wc1, &wc2, &tk, rule, huMask, record, flags))
        return MJ_CLAIM_HU;
    // A wild tile taken from another seat cannot complete a hand.
    if (flags & kFromOtherSeat) return 0;
    return MJ_CheckShapeWithWilds(counts, tile, w1, w2, &wc1, &wc2, &tk, rule, huMask, record, flags);
}

// ---- helpers ----

int MJ_IsAboveWildFace(int suit, int value, int w1, int w2, DWORD rule) {
    // True for a tile three above a wild face in the same suit. With 4 wild, a 7 completing 5 and
    // 6 counts as an edge wait, because the 4 at the other end is a wild tile. The substitute rule
    // switches this off.
    if (!(rule & MJ_RULE_WILD) || (rule & MJ_RULE_SUBSTITUTE)) return 0;
    for (int w : {w1, w2})
        if (w >= 0 && MJ_TileSuit(w, rule) == suit && MJ_TileValue(w, rule) == value - 3) return 1;
    return 0;
}

// The mirror case: with 4 wild, a 1 completing 2 and 3 counts as an edge wait.
int MJ_IsBelowWildFace(int suit, int value, int w1, int w2, DWORD rule) {
    if (!(rule & MJ_RULE_WILD) || (rule & MJ_RULE_SUBSTITUTE)) return 0;
    for (int w : {w1, w2})
        if (w >= 0 && MJ_TileSuit(w, rule) == suit && MJ_TileValue(w, rule) == value + 3) return 1;
    return 0;
}

// Marks the held kinds that could join kind in an honour run and reports whether two partners can
// be found, with extra counting as partners already at hand. Marks are set but not cleared, so the
// caller passes a zeroed array. Without the honour run rule, marks, first and last are left
// untouched.
int MJ_MarkHonorRunPartners(const int* counts, int kind, int extra, DWORD rule, int* marks, int* first,
                            int* last) {
    if (!(rule & MJ_RULE_HONOR_RUNS)) return 0;
    if (MJ_IsWindKind(kind)) {
        *first = 31, *last = 34;
    } else {
        *first = 35, *last = 37;
    }
    // Counts kinds, not tiles: for kind 31 with 32 held twice and 34 once, n is 2.
    int n = 0;
    for (int c = *first; c <= *last; ++c) {
        if (c == kind || counts[c] == 0) continue;
        marks[c] = 1;
        ++n;
    }
    return n + extra >= 2 ? 1 : 0;
}

// ---- drawn wild helpers: the self-drawn wild tile stands for the missing tile ----

int MJ_CheckPairWaitDrawnWild(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD huMask,
                              huDetails* record, DWORD flags) {
    // counts does not include the drawn wild tile. For each real kind held, one tile is taken as
    // the mate of the drawn one, and the rest has to stand without a further pair or with one.
    Wait t(counts, tile, w1, w2, rule, huMask, record, flags);
    t.Prepare();
    bool anyReal = false;
    for (int i = 1; i <= MJ_MAX_KIND; ++i) {
        if (!t.Held(i)) continue;
        anyReal = true;
        if (t.TryTake(i, 0, 1)) {
            // The unit is written as two tiles of kind i, without marking the drawn tile as wild.
            t.Meld(MJ_UNIT_PAIR, i);
            return MJ_CLAIM_HU;
        }
    }
    int u1, u2;
    // The hand is down to a single wild tile, which pairs with the drawn one, so there is nothing
    // left to test.
    if (!anyReal && MJ_TotalWilds(t.wc1, t.wc2) == 1 && t.TakeWild(1, &u1, &u2)) {
        t.Meld(MJ_UNIT_PAIR, 0, u1, u2);
        return MJ_CLAIM_HU;
    }
    return 0;
}

int MJ_CheckTripletWaitDrawnWild(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD huMask,
                                 huDetails* record, DWORD flags) {
    // The drawn wild tile is the third tile of a triplet. Two real tiles are looked for first;
    // after that, one real tile with a wild tile from the hand.
    Wait t(counts, tile, w1, w2, rule, huMask, record, flags);
    t.Prepare();
    for (int i = 1; i <= MJ_MAX_KIND; ++i) {
        if (t.Count(i) < 2) continue;
        t.Take(i, 2);
        if (t.Shape()) {
            t.Meld(MJ_UNIT_TRIPLET, i);
            return MJ_CLAIM_HU;
        }
        t.Put(i, 2);
    }
    // The second pass needs a wild tile from the hand besides the drawn one.
    if (MJ_TotalWilds(t.wc1, t.wc2) == 0) return 0;
    for (int i = 1; i <= MJ_MAX_KIND; ++i) {
        if (!t.Held(i)) continue;
        int u1, u2;
        if (!t.TakeWild(1, &u1, &u2)) return 0;
        if (t.TryTake(i, 0, 1)) {
            t.Meld(MJ_UNIT_TRIPLET, i, u1, u2);
            return MJ_CLAIM_HU;
        }
        // The test did not change the pools, so adding the used amounts back restores them for the
        // next kind.
        t.wc1 += u1;
        t.wc2 += u2;
    }
    return 0;
}

int MJ_CheckClosedWaitDrawnWild(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD huMask,
                                huDetails* record, DWORD flags) {
    // The drawn wild tile fills the middle of a run. Values stop at 7 so that k + 2 stays in the
    // suit: 17 and 19 are the highest pair looked at in the second suit.
    Wait t(counts, tile, w1, w2, rule, huMask, record, flags);
    t.Prepare();
    for (int s = 0; s <= 2; ++s)
        for (int v = 1; v <= 7; ++v) {
            const int k = s * 10 + v;
            if (t.Held(k) && t.Held(k + 2) && t.TryTake(k, k + 2, 1)) {
                t.Meld(MJ_UNIT_RUN, k);
                return MJ_CLAIM_HU;
            }
        }
    return 0;
}

int MJ_CheckEdgeWaitDrawnWild(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD huMask,
                              huDetails* record, DWORD flags) {
    // The drawn wild tile stands for the 3 beside 1 and 2, or for the 7 beside 8 and 9.
    Wait t(counts, tile, w1, w2, rule, huMask, record, flags);
    t.Prepare();
    for (int s = 0; s <= 2; ++s) {
        const int b = s * 10;
        if (t.Held(b + 1) && t.Held(b + 2)) {
            if (t.TryTake(b + 1, b + 2, 1)) {
                t.Meld(MJ_UNIT_RUN, b + 1);
                return MJ_CLAIM_HU;
            }
        } else if (t.Held(b + 8) && t.Held(b + 9) && t.TryTake(b + 8, b + 9, 1)) {
            // The run is written from its missing lowest tile: holding 18 and 19 gives 17, 18, 19.
            t.Meld(MJ_UNIT_RUN, b + 7);
            return MJ_CLAIM_HU;
        }
    }
    return 0;
}

namespace {
// The pairs of different kinds that a third honour can complete to a run: six from 31 to 34 and
// three from 35 to 37.
const int kHonorPairs[9][2] = {{31, 32}, {31, 33}, {31, 34}, {32, 33}, {32, 34},
                               {33, 34}, {35, 36}, {35, 37}, {36, 37}};
}

int MJ_CheckOpenWaitDrawnWild(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD huMask,
                              huDetails* record, DWORD flags) {
    // Looks at neighbours from 2-3 up to 7-8. The pairs 1-2 and 8-9 belong to the edge wait. The
    // run is written with the drawn tile at its upper end, which is at most 9.
    Wait t(counts, tile, w1, w2, rule, huMask, record, flags);
    t.Prepare();
    for (int s = 0; s <= 2; ++s)
        for (int v = 2; v <= 7; ++v) {
            const int i = s * 10 + v;
            if (t.Held(i) && t.Held(i + 1) && t.TryTake(i, i + 1, 1)) {
                t.Meld(MJ_UNIT_RUN, i);
                return MJ_CLAIM_HU;
            }
        }
    if (!(rule & MJ_RULE_HONOR_RUNS)) return 0;
    for (const auto& p : kHonorPairs) {
        if (t.Held(p[0]) && t.Held(p[1]) && t.TryTake(p[0], p[1], 1)) {
            // The third word is the drawn tile's own kind, unnegated, so counting negative words
            // does not count it as wild.
            MJ_AddRawUnit(record, MJ_UNIT_RUN, p[0], p[1], t.tk, 0);
            return MJ_CLAIM_HU;
        }
    }
    return 0;
}

// ---- the six wait testers ----

int MJ_CheckPairWait(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD huMask, huDetails* record,
                     DWORD flags) {
    // The hand has to win at all before its wait is looked at. The later tests clear and rewrite
    // the record, so what this one wrote does not remain after a successful wait.
    if (!MJ_CheckBasicWin(counts, tile, w1, w2, rule, huMask, record, flags)) return 0;
    Wait t(counts, tile, w1, w2, rule, huMask, record, flags);
    const int tk = t.tk;
    if (!t.WildOn()) {
        // counts lacks the winning tile, so one held tile of its kind is enough to make the pair.
        if (!t.Held(tk)) return 0;
        t.Take(tk);
        if (!t.PlainShape()) return 0;
        t.Meld(MJ_UNIT_PAIR, tk);
        return Finish(record, MJ_WAIT_PAIR);
    }
    if (!t.TileWild()) {
        if (t.Held(tk)) {
            t.Take(tk);
            if (!t.BasicOwnFace()) return 0;
            t.Meld(MJ_UNIT_PAIR, tk);
            return Finish(record, MJ_WAIT_PAIR);
        }
        // With no real mate the pair needs a wild tile, and these two rules limit when that
        // counts: one to a self-drawn tile, the other to a tile not taken by robbing a gang.
        if ((rule & MJ_RULE_WILD_PAIR_SELF_DRAWN) && !t.SelfDrawn()) return 0;
        if ((rule & MJ_RULE_WILD_PAIR_NOT_ON_ROB) && (flags & MJ_WIN_ROB_GANG)) return 0;
        t.Prepare();
        int u1, u2;
        // One wild tile is the mate; the remaining tiles and wild tiles must win without the
        // winning tile.
        if (!t.TakeWild(1, &u1, &u2) || !t.Shape()) return 0;
        t.Meld(MJ_UNIT_PAIR, tk, u1, u2);
        return Finish(record, MJ_WAIT_PAIR);
    }
    // The winning tile is wild but is read as its own face here. On failure the tile goes back,
    // and the drawn-wild reading below starts again from counts.
    if ((rule & MJ_RULE_WILD_OWN_FACE) && t.Held(tk) && t.TryTake(tk, 0, 2)) {
        t.Meld(MJ_UNIT_PAIR, tk);
        return Finish(record, MJ_WAIT_PAIR);
    }
    if (!t.SelfDrawn()) return 0;
    if (!MJ_CheckPairWaitDrawnWild(counts, tile, w1, w2, rule, huMask, record, flags)) return 0;
    return Finish(record, MJ_WAIT_PAIR);
}

// A stricter form of the pair wait. One wild tile from the hand pairs with the winning tile and
// the rest must be complete by itself, so the hand would have accepted any tile. Tiles from
// another seat are refused.
int MJ_CheckWildEyeWin(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD huMask,
                       huDetails* record, DWORD flags) {
    if (!MJ_CheckPairWait(counts, tile, w1, w2, rule, huMask, record, flags)) return 0;
    if (!(rule & MJ_RULE_WILD) || (flags & kFromOtherSeat)) return 0;
    Wait t(counts, tile, w1, w2, rule, huMask, record, flags);
    t.Prepare();
    int u1, u2;
    if (!t.TakeWild(1, &u1, &u2) || !t.Shape()) return 0;
    t.Meld(MJ_UNIT_PAIR, t.tk, u1, u2);
    return Finish(record, MJ_WAIT_WILD_EYE);
}

// Tests whether the winning tile completes three alike. counts excludes that tile, so two more are
// needed, real ones first and wild ones for what is missing.
int MJ_CheckTripletWait(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD huMask,
                        huDetails* record, DWORD flags) {
    if (!MJ_CheckBasicWin(counts, tile, w1, w2, rule, huMask, record, flags)) return 0;
    Wait t(counts, tile, w1, w2, rule, huMask, record, flags);
    const int tk = t.tk;
    if (!t.WildOn()) {
        if (t.Count(tk) < 2) return 0;
        t.Take(tk, 2);
        if (!t.PlainShape()) return 0;
        t.Meld(MJ_UNIT_TRIPLET, tk);
        return Finish(record, MJ_WAIT_TRIPLET);
    }
    if (!t.TileWild()) {
        const int held = t.Count(tk);
        int u1 = 0, u2 = 0;
        if (held >= 2) {
            t.Take(tk, 2);
            if (!t.BasicOwnFace()) return 0;
        } else if (held == 1) {
            // One real and one wild tile join the winning tile. The real tile is taken before the
            // preparation, the wild tile after it, because the pools are empty until then.
            t.Take(tk);
            t.Prepare();
            if (!t.TakeWild(1, &u1, &u2) || !t.Shape()) return 0;
        } else {
            // Two wild tiles would make up the triplet, which this rule accepts for a self-drawn
            // tile alone.
            if ((rule & MJ_RULE_WILD_TRIPLET_SELF_DRAWN) && !t.SelfDrawn()) return 0;
            t.Prepare();
            if (!t.TakeWild(2, &u1, &u2) || !t.Shape()) return 0;
        }
        t.Meld(MJ_UNIT_TRIPLET, tk, u1, u2);
        return Finish(record, MJ_WAIT_TRIPLET);
    }
    // The two tiles are not put back on failure; that is harmless, as nothing below uses this copy
    // and the drawn-wild test builds its own from counts.
    if ((rule & MJ_RULE_WILD_OWN_FACE) && t.Count(tk) >= 2) {
        t.Take(tk, 2);
        if (t.BasicOwnFace()) {
            t.Meld(MJ_UNIT_TRIPLET, tk);
            return Finish(record, MJ_WAIT_TRIPLET);
        }
    }
    if (!t.SelfDrawn()) return 0;
    if (!MJ_CheckTripletWaitDrawnWild(counts, tile, w1, w2, rule, huMask, record, flags)) return 0;
    return Finish(record, MJ_WAIT_TRIPLET);
}

int MJ_CheckClosedWait(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD huMask,
                       huDetails* record, DWORD flags) {
    if (!MJ_CheckBasicWin(counts, tile, w1, w2, rule, huMask, record, flags)) return 0;
    Wait t(counts, tile, w1, w2, rule, huMask, record, flags);
    // A 1 or a 9 cannot be the middle of a run, and honours and flowers are not part of a suited
    // one. Value and kind are read when the check is called, so it sees the change made by
    // SubstituteStep.
    auto excluded = [&]() { return t.v == 1 || t.v == 9 || t.Honor(t.tk) || t.Flower(t.tk); };
    if (!t.WildOn()) {
        if (excluded() || !t.Held(t.tk - 1) || !t.Held(t.tk + 1)) return 0;
        if (!t.TryTake(t.tk - 1, t.tk + 1, 0)) return 0;
        t.Meld(MJ_UNIT_RUN, t.tk - 1);
        return Finish(record, MJ_WAIT_CLOSED);
    }
    if (!t.TileWild()) {
        // The order matters: the substitute's new face decides both the exclusion and the
        // neighbours, and the neighbours are read from prepared counts.
        t.SubstituteStep();
        if (excluded()) return 0;
        t.Prepare();
        const int tk = t.tk;
        const bool lo = t.Held(tk - 1), hi = t.Held(tk + 1);
        if (lo && hi) {
            if (!t.TryTake(tk - 1, tk + 1, 1)) return 0;
            t.Meld(MJ_UNIT_RUN, tk - 1);
            return Finish(record, MJ_WAIT_CLOSED);
        }
        // At least one real neighbour is needed; two wild tiles around the winning tile do not
        // count as a closed wait.
        if (!lo && !hi) return 0;
        if ((rule & MJ_RULE_WILD_CLOSED_SELF_DRAWN) && !t.SelfDrawn()) return 0;
        int u1, u2;
        if (!t.TakeWild(1, &u1, &u2)) return 0;
        // With tile 5 and just the 6 held, the unit is wild, 5, 6. With just the 4 held it is 4,
        // 5, wild.
        if (!lo) {
            if (!t.TryTake(tk + 1, 0, 1)) return 0;
            t.Meld(MJ_UNIT_RUN, tk, u1, u2, 0);
        } else {
            if (!t.TryTake(tk - 1, 0, 1)) return 0;
            t.Meld(MJ_UNIT_RUN, tk - 1, u1, u2, 2);
        }
        return Finish(record, MJ_WAIT_CLOSED);
    }
    if ((rule & MJ_RULE_WILD_OWN_FACE) && !excluded() && t.Held(t.tk - 1) && t.Held(t.tk + 1) &&
        t.TryTake(t.tk - 1, t.tk + 1, 2)) {
        t.Meld(MJ_UNIT_RUN, t.tk - 1);
        return Finish(record, MJ_WAIT_CLOSED);
    }
    if (!t.SelfDrawn()) return 0;
    if (!MJ_CheckClosedWaitDrawnWild(counts, tile, w1, w2, rule, huMask, record, flags)) return 0;
    return Finish(record, MJ_WAIT_CLOSED);
}

int MJ_CheckEdgeWait(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD huMask, huDetails* record,
                     DWORD flags) {
    if (!MJ_CheckBasicWin(counts, tile, w1, w2, rule, huMask, record, flags)) return 0;
    Wait t(counts, tile, w1, w2, rule, huMask, record, flags);
    // Unlike the closed wait, values need no check here, because the low and high conditions below
    // select them.
    auto excluded = [&]() { return t.Honor(t.tk) || t.Flower(t.tk); };
    // Low edge: the run tk-2..tk; high edge: tk..tk+2. test as in TryTake.
    auto tryEdges = [&](bool low, bool high, int test) {
        const int tk = t.tk;
        // For a winning 3 this takes 1 and 2 and writes the run from 1. The high edge takes 8 and
        // 9 for a 7 and writes the run from 7.
        if (low && t.Held(tk - 2) && t.Held(tk - 1) && t.TryTake(tk - 2, tk - 1, test)) {
            t.Meld(MJ_UNIT_RUN, tk - 2);
            return true;
        }
        if (high && t.Held(tk + 1) && t.Held(tk + 2) && t.TryTake(tk + 1, tk + 2, test)) {
            t.Meld(MJ_UNIT_RUN, tk);
            return true;
        }
        return false;
    };
    if (!t.WildOn()) {
        if (excluded() || !tryEdges(t.v == 3, t.v == 7, 0)) return 0;
        return Finish(record, MJ_WAIT_EDGE);
    }
    if (!t.TileWild()) {
        t.SubstituteStep();
        if (excluded()) return 0;
        t.Prepare();
        // A wild face next to the run closes one end, so 5 and 6 waiting for 7 count as an edge
        // when 4 is wild. Both partners still have to be real tiles.
        const bool low = t.v == 3 || MJ_IsAboveWildFace(t.suit, t.v, w1, w2, rule);
        const bool high = t.v == 7 || MJ_IsBelowWildFace(t.suit, t.v, w1, w2, rule);
        if (!tryEdges(low, high, 1)) return 0;
        return Finish(record, MJ_WAIT_EDGE);
    }
    if ((rule & MJ_RULE_WILD_OWN_FACE) && !excluded() && tryEdges(t.v == 3, t.v == 7, 2))
        return Finish(record, MJ_WAIT_EDGE);
    if (!t.SelfDrawn()) return 0;
    if (!MJ_CheckEdgeWaitDrawnWild(counts, tile, w1, w2, rule, huMask, record, flags)) return 0;
    return Finish(record, MJ_WAIT_EDGE);
}

namespace {

// The two plain attempts of the open wait on a suited tile.
bool OpenSuited(Wait& t, int test) {
    // The limits on the value keep edge waits out: a 3 completing 1 and 2 and a 7 completing 8 and
    // 9 are not open. A winning 5 tries 3 and 4 first, then 6 and 7.
    const int tk = t.tk;
    if (t.v > 3 && t.Held(tk - 2) && t.Held(tk - 1) && t.TryTake(tk - 2, tk - 1, test)) {
        t.Meld(MJ_UNIT_RUN, tk - 2);
        return true;
    }
    if (t.v < 7 && t.Held(tk + 1) && t.Held(tk + 2) && t.TryTake(tk + 1, tk + 2, test)) {
        t.Meld(MJ_UNIT_RUN, tk);
        return true;
    }
    return false;
}

// Honour runs through the tile with two marked partners.
bool OpenHonorPairs(Wait& t, const int* marks, int first, int last, int test) {
    // Marks are set just for held kinds, so the tiles taken here exist. The unit keeps the order
    // partner, partner, winning tile: 31 and 33 with a winning 32 are written 31, 33, 32.
    for (int a = first; a <= last; ++a) {
        if (!marks[a]) continue;
        for (int b = a + 1; b <= last; ++b) {
            if (!marks[b] || !t.TryTake(a, b, test)) continue;
            MJ_AddRawUnit(t.rec, MJ_UNIT_RUN, a, b, t.tk, 0);
            return true;
        }
    }
    return false;
}

int CountMarks(const int* marks, int first, int last) {
    int n = 0;
    for (int c = first; c <= last; ++c) n += marks[c] ? 1 : 0;
    return n;
}

}  // namespace

// Tests whether the winning tile completes two tiles that were open at both ends, or an honour
// run. A natural tile is judged in the large block and ends there; a wild one may go on to the
// drawn-wild helper.
int MJ_CheckOpenWait(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD huMask, huDetails* record,
                     DWORD flags) {
    if (!MJ_CheckBasicWin(counts, tile, w1, w2, rule, huMask, record, flags)) return 0;
    Wait t(counts, tile, w1, w2, rule, huMask, record, flags);
    const bool wildOn = t.WildOn();
    const bool tileWild = wildOn && t.TileWild();
    if (wildOn && !tileWild) t.SubstituteStep();
    if (!tileWild || (rule & MJ_RULE_WILD_OWN_FACE)) {
        // Picks the TryTake test: 0 without wild tiles in the rules, 1 for a natural tile on
        // prepared pools, 2 for a wild tile read as its own face. Case 2 skips Prepare, as its
        // test works on unprepared counts.
        const int test = !wildOn ? 0 : tileWild ? 2 : 1;
        if (!t.Flower(t.tk)) {
            if (test == 1) t.Prepare();
            if (!t.Honor(t.tk)) {
                if (OpenSuited(t, test)) return Finish(record, MJ_WAIT_OPEN);
                if (test == 1) {
                    int u1, u2;
                    // One wild tile is taken for all the attempts below. A failed attempt puts
                    // back its real tile but not the wild one, which the next attempt uses in
                    // turn.
                    if (!t.TakeWild(1, &u1, &u2)) return 0;
                    const int tk = t.tk;
                    auto attempt = [&](int take, int kind, int pos) {
                        if (!t.TryTake(take, 0, 1)) return false;
                        t.Meld(MJ_UNIT_RUN, kind, u1, u2, pos);
                        return true;
                    };
                    // With a winning 5: holding 4 gives wild, 4, 5; holding 3 gives 3, wild, 5.
                    // The upper side gives 5, wild, 7 and 5, 6, wild.
                    if (t.v > 3) {
                        if (!t.Held(tk - 2) && t.Held(tk - 1) && attempt(tk - 1, tk - 1, 0))
                            return Finish(record, MJ_WAIT_OPEN);
                        if (t.Held(tk - 2) && attempt(tk - 2, tk - 2, 1)) return Finish(record, MJ_WAIT_OPEN);
                    }
                    if (t.v < 7) {
                        if (!t.Held(tk + 1) && t.Held(tk + 2) && attempt(tk + 2, tk, 1))
                            return Finish(record, MJ_WAIT_OPEN);
                        if (t.Held(tk + 1) && attempt(tk + 1, tk, 2)) return Finish(record, MJ_WAIT_OPEN);
                    }
                }
            } else if (rule & MJ_RULE_HONOR_RUNS) {
                // Zeroed here because the marking function sets entries without clearing them.
                int marks[MJ_KIND_SLOTS] = {};
                int first = 0, last = 0;
                MJ_MarkHonorRunPartners(t.copy, t.tk, 0, rule, marks, &first, &last);
                // With two or more partner kinds, runs of real tiles are tried and the wild tile
                // is not. With fewer, the second marking call counts one wild tile as a partner.
                if (CountMarks(marks, first, last) >= 2) {
                    if (OpenHonorPairs(t, marks, first, last, test)) return Finish(record, MJ_WAIT_OPEN);
                } else if (test == 1 &&
                           MJ_MarkHonorRunPartners(t.copy, t.tk, 1, rule, marks, &first, &last) &&
                           MJ_TotalWilds(t.wc1, t.wc2) > 0) {
                    for (int c = first; c <= last; ++c) {
                        if (!marks[c]) continue;
                        // The pools are saved for each partner, so a failed attempt returns its
                        // wild tile before the next.
                        int s1 = t.wc1, s2 = t.wc2;
                        const int wk = MJ_TakeOneWild(&t.wc1, &t.wc2, t.k1, t.k2);
                        if (t.TryTake(c, 0, 1)) {
                            MJ_AddRawUnit(record, MJ_UNIT_RUN, c, -wk, t.tk, 0);
                            return Finish(record, MJ_WAIT_OPEN);
                        }
                        MJ_RestoreWilds(s1, s2, &t.wc1, &t.wc2);
                    }
                }
            }
        }
        // A natural tile has no further reading. A wild one that failed as its own face falls
        // through to the self-drawn case.
        if (!tileWild) return 0;
    }
    if (!t.SelfDrawn()) return 0;
    if (!MJ_CheckOpenWaitDrawnWild(counts, tile, w1, w2, rule, huMask, record, flags)) return 0;
    return Finish(record, MJ_WAIT_OPEN);
}

// ---- special shapes ----

namespace {
int SpecialShape(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD huMask, huDetails* record,
                 DWORD flags, DWORD bit) {
    // The added bit makes MJ_CheckHandShape try that shape instead of the normal split. The bit
    // goes into the record afterwards, since the test clears it first.
    if (!MJ_CheckBasicWin(counts, tile, w1, w2, rule, huMask, record, flags | bit)) return 0;
    record->OrHuBits(bit);
    return MJ_CLAIM_HU;
}
}  // namespace

int MJ_CheckSevenPairs(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD huMask,
                       huDetails* record, DWORD flags) {
    return SpecialShape(counts, tile, w1, w2, rule, huMask, record, flags, MJ_HU_SEVEN_PAIRS);
}

int MJ_CheckThirteenApart(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD huMask,
                          huDetails* record, DWORD flags) {
    return SpecialShape(counts, tile, w1, w2, rule, huMask, record, flags, MJ_HU_THIRTEEN_APART);
}

int MJ_CheckSevenHonors(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD huMask,
                        huDetails* record, DWORD flags) {
    return SpecialShape(counts, tile, w1, w2, rule, huMask, record, flags, MJ_HU_SEVEN_HONORS);
}

int MJ_CheckAllHonors(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD huMask,
                      huDetails* record, DWORD flags, DWORD meldClass) {
    // meldClass describes melds outside counts: 0 sets no condition, and another value must
    // contain the all-honours bit, or the hand fails whatever it holds. The 2-5-8 test below does
    // the same with its own bit.
    if (meldClass != 0 && !(meldClass & MJ_MELDS_ALL_HONORS)) return 0;
    return SpecialShape(counts, tile, w1, w2, rule, huMask, record, flags, MJ_HU_ALL_HONORS);
}

int MJ_CheckAll258(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD huMask, huDetails* record,
                   DWORD flags, DWORD meldClass) {
    if (meldClass != 0 && !(meldClass & MJ_MELDS_ALL_258)) return 0;
    return SpecialShape(counts, tile, w1, w2, rule, huMask, record, flags, MJ_HU_ALL_258);
}

int MJ_CheckWinPatterns(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD huMask,
                        huDetails* record, DWORD flags, DWORD meldClass) {
    typedef int (*Tester)(const int*, int, int, int, DWORD, DWORD, huDetails*, DWORD);
    // The order is the priority, as the first success ends the search. The wild eye stands before
    // the pair wait because it includes that test; the other way round it would not be reached.
    static const Tester kTesters[] = {
        &MJ_CheckWildEyeWin, &MJ_CheckPairWait,      &MJ_CheckTripletWait,
        &MJ_CheckClosedWait, &MJ_CheckEdgeWait,      &MJ_CheckOpenWait,
        &MJ_CheckSevenPairs, &MJ_CheckThirteenApart, &MJ_CheckSevenHonors,
    };
    // Every tester starts with the basic win test, with these flags or with
    // one shape forced; a hand that fails it fails them all, and leaves the
    // record as each of them would.
    const DWORD forced =
        MJ_HU_SEVEN_PAIRS | MJ_HU_THIRTEEN_APART | MJ_HU_SEVEN_HONORS | MJ_HU_ALL_HONORS | MJ_HU_ALL_258;
    if (!(flags & forced) && !MJ_CheckBasicWin(counts, tile, w1, w2, rule, huMask, record, flags)) return 0;
    for (Tester test : kTesters)
        if (test(counts, tile, w1, w2, rule, huMask, record, flags)) return MJ_CLAIM_HU;
    // These two take meldClass as an extra argument, so they do not fit the table and are called
    // after it.
    if (MJ_CheckAllHonors(counts, tile, w1, w2, rule, huMask, record, flags, meldClass)) return MJ_CLAIM_HU;
    if (MJ_CheckAll258(counts, tile, w1, w2, rule, huMask, record, flags, meldClass)) return MJ_CLAIM_HU;
    return 0;
}

}  // namespace ref
