// The variant's win tests: the five winning hands, the best reading of a
// hand, and the depth-first search over kind counts with wild tiles.
#include <cstring>

#include "rules/MyGameTable.h"
#include "util/FrameUtil.h"
#include "util/YskUtil.h"

namespace {
void ClearTypeWords(huDetails* hu) {
    for (int w = 4; w <= 22; ++w) hu->SetWord(w, 0);
}

// What the whole-hand shapes need of a hand. A shape the summary rules out
// would be refused by its tester, which leaves the cleared record as it was;
// the tester is then not run at all.
struct ShapeFilter {
    bool honors = true, all258 = true, sevenPairs = true;
};

ShapeFilter Summarise(const int* counts, int tile, int w1, int w2, DWORD rule) {
    ShapeFilter f;
    if (rule & MJ_RULE_SUBSTITUTE) return f;  // substitutes move between kinds
    int copy[MJ_KIND_SLOTS];
    std::memcpy(copy, counts, sizeof copy);
    int tk = 0, second = 0;
    const int wilds = MJ_PrepareWinCounts(copy, tile, w1, w2, &tk, rule, 0, &second) + second;
    int total = wilds, odd = 0;
    for (int k = 1; k <= MJ_MAX_KIND; ++k) {
        const int c = copy[k];
        if (c <= 0) continue;
        total += c;
        odd += c & 1;
        if (!MJ_CallHonorKind(k, w1, w2, rule)) f.honors = false;
        if (!MJ_IsKind258(k) || MJ_CallHonorKind(k, w1, w2, rule)) f.all258 = false;
    }
    // Wild tiles at their own face (MJ_RULE_WILD_OWN_FACE) change the pairs; then only the size counts.
    f.sevenPairs = (total == 14 || total == 12) && ((rule & MJ_RULE_WILD_OWN_FACE) || odd <= wilds);
    return f;
}
// The fewest wild tiles a reading needs for the kinds that cannot be in a
// run (honours without honour runs, suit kinds with no neighbour within two):
// their tiles go into triplets and the pair, a missing place taking one wild
// tile (a run through such a tile would take two). A hand needing more wild
// tiles than it holds has no reading at all.
int WildsNeeded(const int* counts, int maxKind, int pairFound, DWORD rule) {
    static const int kTriplets[5] = {0, 2, 1, 0, 2};
    int need = 0;
    bool pairSaves = false;
    for (int k = 1; k <= maxKind; ++k) {
        const int c = counts[k];
        if (c <= 0) continue;
        bool alone;
        if (k >= 30)
            alone = !(rule & MJ_RULE_HONOR_RUNS);
        else
            alone = MJ_CountAt(counts, k - 2) == 0 && MJ_CountAt(counts, k - 1) == 0 &&
                    MJ_CountAt(counts, k + 1) == 0 && MJ_CountAt(counts, k + 2) == 0;
        if (!alone) continue;
        if (c > 4) return 0;  // not a hand of this game: no bound
        need += kTriplets[c];
        pairSaves = pairSaves || c != 3;
    }
    return pairFound || !pairSaves ? need : need - 1;
}
}  // namespace

// Many orders of the same tries (a wild tile at its own face now or later)
// reach the same hand state. A state whose subtree held no complete reading
// is remembered and not searched again: the readings found, their order and
// every effect of scoring them stay exactly those of the full search.
struct CMyGameTable::SearchMemo {
    enum { SLOTS = 512, PROBES = 8 };
    uint64_t keyA[SLOTS], keyB[SLOTS];
    bool used[SLOTS];
    long long leaves = 0;
    int maxKind = MJ_MAX_KIND;  // no kind above it is ever held in this search

    SearchMemo() { std::memset(used, 0, sizeof used); }

    // A state packed exactly: 3 bits of count for each kind up to 40, the
    // two pools and the pair flag.
    enum { KEY_KINDS = 40 };
    bool Key(const int* counts, int p1, int p2, int pair, uint64_t* a, uint64_t* b) const {
        uint64_t k[2] = {0, 0};
        unsigned bad = static_cast<unsigned>(p1) | static_cast<unsigned>(p2);
        for (int kind = 1; kind <= maxKind && kind <= 20; ++kind) {
            bad |= static_cast<unsigned>(counts[kind]);
            k[0] |= static_cast<uint64_t>(counts[kind] & 7) << (3 * (kind - 1));
        }
        for (int kind = 21; kind <= maxKind; ++kind) {
            bad |= static_cast<unsigned>(counts[kind]);
            k[1] |= static_cast<uint64_t>(counts[kind] & 7) << (3 * (kind - 21));
        }
        if (bad > 7) return false;  // a count or pool outside 0-7
        k[0] |= static_cast<uint64_t>(p1) << 60;
        k[1] |= (static_cast<uint64_t>(p2) << 60) | (static_cast<uint64_t>(pair ? 1 : 0) << 63);
        *a = k[0];
        *b = k[1];
        return true;
    }
    static int Slot(uint64_t a, uint64_t b) {
        uint64_t h = a * 0x9E3779B97F4A7C15ull ^ (b + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full;
        h ^= h >> 29;
        return static_cast<int>(h & (SLOTS - 1));
    }
    bool Dead(uint64_t a, uint64_t b) const {
        for (int i = 0, s = Slot(a, b); i < PROBES && used[s]; ++i, s = (s + 1) & (SLOTS - 1))
            if (keyA[s] == a && keyB[s] == b) return true;
        return false;
    }
    void MarkDead(uint64_t a, uint64_t b) {
        for (int i = 0, s = Slot(a, b); i < PROBES; ++i, s = (s + 1) & (SLOTS - 1))
            if (!used[s]) {
                used[s] = true;
                keyA[s] = a;
                keyB[s] = b;
                return;
            }
    }
};

void CMyGameTable::CopyCountsForWin(int seat, int tile, int ways, int* out) {
    std::memcpy(out, m_nKindCount[seat], sizeof(int) * MJ_KIND_SLOTS);
    if (MJ_HasWay(ways, MJ_WIN_SELF_DRAWN)) {
        const int k = GetKind(tile);
        if (MJ_IsValidKindIndex(k) && out[k] > 0) out[k] -= 1;
    }
}

int CMyGameTable::GetGangWeight(int seat) {
    if (!IsSeat(seat)) return 0;
    return 2 * static_cast<int>(m_arrConcealedGang[seat].size()) +
           static_cast<int>(m_arrExposedGang[seat].size()) + static_cast<int>(m_arrAddedGang[seat].size());
}

int CMyGameTable::CountWallLeft() {
    int n = 0;
    for (const MJWallRecord& r : m_arrWall) n += r.nState == TS_WALL;
    return n;
}

int CMyGameTable::IsFlowerHeld(int seat) {
    if (!IsSeat(seat)) return 0;
    if (MJ_CountAt(m_nKindCount[seat], GetKind(RED_DRAGON_TILE)) > 0) return 1;
    return m_nPiziTile >= 0 && MJ_CountAt(m_nKindCount[seat], PiziKind()) > 0 ? 1 : 0;
}

int CMyGameTable::CountQuadKindsInHand(const int* counts, int tile, int hard) {
    int copy[MJ_KIND_SLOTS];
    std::memcpy(copy, counts, sizeof copy);
    const int tk = tile >= 0 ? GetKind(tile) : 0;
    if (MJ_IsValidKindIndex(tk)) copy[tk] += 1;
    const int wild = m_nWildTile >= 0 ? GetKind(m_nWildTile) : 0;
    int n = 0;
    for (int k = 1; k <= MJ_MAX_KIND; ++k)
        if (copy[k] == 4 && (hard || k != wild)) ++n;
    m_nQuadKinds = n;
    return n;
}

int CMyGameTable::CountHandSuits(int seat, int, const huDetails* hu, int) {
    if (!IsSeat(seat) || hu == nullptr || IsSpecialShape(hu)) return 0;
    int c[5] = {};
    const int units = hu->GetUnitsCount() < 0 ? 0 : hu->GetUnitsCount() > 8 ? 8 : hu->GetUnitsCount();
    for (int u = 1; u <= units; ++u)
        for (int w = 1; w <= 4; ++w) {
            const int k = hu->UnitWord(u, w);
            if (k <= 0 || MJ_CallWildKind(k, m_nWildTile, m_nWildTile2, m_dwRuleOptions)) continue;
            const int cls = GetSuitIndex(k, 1);
            if (cls >= 0 && cls < 5) c[cls] += 1;
        }
    CountSuitsInMelds(seat, 1, c);
    return (c[0] != 0) + (c[1] != 0) + (c[2] != 0);
}

int CMyGameTable::TestSevenPairsWild(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD huMask,
                                     huDetails* hu, int ways) {
    if (!MJ_CheckBasicWin(counts, tile, w1, w2, rule, huMask, hu,
                          static_cast<DWORD>(ways) | MJ_HU_SEVEN_PAIRS))
        return 0;
    hu->OrHuBits(MJ_HU_SEVEN_PAIRS);
    return MJ_CLAIM_HU;
}

int CMyGameTable::TestWin(int seat, int tile, huDetails* hu, int ways) {
    return TestWinPatterns(seat, tile, hu, ways);
}

int CMyGameTable::TestWinPatterns(int seat, int tile, huDetails* hu, int ways) {
    if (!IsSeat(seat) || hu == nullptr) return 0;
    int counts[MJ_KIND_SLOTS];
    CopyCountsForWin(seat, tile, ways, counts);
    const DWORD meld = GetMeldFlags(seat);
    const int w1 = m_nWildTile, w2 = m_nWildTile2;
    const DWORD rule = m_dwRuleOptions, mask = m_dwScoreMask;
    bool scored = false;
    auto accepted = [&]() {
        scored = true;
        ScoreItems(seat, tile, hu, ways);
        return WinScore(seat, hu) >= m_nMinWinScore;
    };
    const ShapeFilter f = Summarise(counts, tile, w1, w2, rule);
    hu->Clear();
    if (f.honors && MJ_CheckAllHonors(counts, tile, w1, w2, rule, mask, hu, static_cast<DWORD>(ways), meld) &&
        accepted())
        return MJ_CLAIM_HU;
    hu->Clear();
    if (f.sevenPairs && TestSevenPairsWild(counts, tile, w1, w2, rule, mask, hu, ways)) {
        const int hard = IsHardWin(seat, tile, hu, ways) ? 1 : 0;
        m_nQuadKinds = CountQuadKindsInHand(counts, tile, hard);
        if (accepted()) return MJ_CLAIM_HU;
    }
    if (hu->GetUnitsCount() > 7 || hu->GetUnitsCount() < 0) WriteLog("huDetails.nUnitsCount");
    hu->Clear();
    if (f.all258 && MJ_CheckAll258(counts, tile, w1, w2, rule, mask, hu, static_cast<DWORD>(ways), meld) &&
        accepted())
        return MJ_CLAIM_HU;
    hu->Clear();
    scored = false;
    const int shapes = TestWinShapes(counts, tile, w1, w2, rule, mask, hu, ways, seat);
    const huDetails found = *hu;
    if (shapes && IsAllTriplets(seat, tile, hu, ways) && accepted()) return MJ_CLAIM_HU;
    // The second search would read the hand exactly as the first, with the
    // same effects on the table, unless a score was taken in between.
    int shapes2 = shapes;
    if (scored) {
        hu->Clear();
        shapes2 = TestWinShapes(counts, tile, w1, w2, rule, mask, hu, ways, seat);
    } else {
        *hu = found;
    }
    if (shapes2 && CountHandSuits(seat, tile, hu, ways) == 1 && accepted()) return MJ_CLAIM_HU;
    return 0;
}

int CMyGameTable::FindBestWin(int seat, int tile, huDetails* hu, int ways) {
    if (!IsSeat(seat) || hu == nullptr) return 0;
    int counts[MJ_KIND_SLOTS];
    CopyCountsForWin(seat, tile, ways, counts);
    const DWORD meld = GetMeldFlags(seat);
    const int w1 = m_nWildTile, w2 = m_nWildTile2;
    const DWORD rule = m_dwRuleOptions, mask = m_dwScoreMask;
    hu->SetWord(0, static_cast<int32_t>(static_cast<DWORD>(ways) & MJ_WIN_WAYS));
    int best = 0, hard = 0;
    huDetails scratch, bestRec;
    bool found = false;
    auto consider = [&](bool firstTry) {
        MJ_MergeHuHeader(&scratch, hu);
        const int v = ComputeHuValue(seat, tile, &scratch, ways);
        if (firstTry ? v > 0 : v > best) {
            best = v;
            bestRec = scratch;
            found = true;
        }
    };
    const ShapeFilter f = Summarise(counts, tile, w1, w2, rule);
    scratch.Clear();
    if (f.honors &&
        MJ_CheckAllHonors(counts, tile, w1, w2, rule, mask, &scratch, static_cast<DWORD>(ways), meld))
        consider(true);
    scratch.Clear();
    if (f.sevenPairs &&
        MJ_CheckSevenPairs(counts, tile, w1, w2, rule, mask, &scratch, static_cast<DWORD>(ways))) {
        hard = IsHardWin(seat, tile, &scratch, ways) ? 1 : 0;
        CountQuadKindsInHand(counts, tile, hard);
        consider(false);
    }
    scratch.Clear();
    if (f.all258 &&
        MJ_CheckAll258(counts, tile, w1, w2, rule, mask, &scratch, static_cast<DWORD>(ways), meld))
        consider(false);
    scratch.Clear();
    if (TestWinShapes(counts, tile, w1, w2, rule, mask, &scratch, ways, seat)) consider(false);
    if (!found) return 0;
    CountQuadKindsInHand(counts, tile, hard);
    *hu = bestRec;
    ComputeHuValue(seat, tile, hu, ways);
    return best;
}

int CMyGameTable::TestWinShapes(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD, huDetails* hu,
                                int ways, int seat) {
    if ((rule & MJ_RULE_NO_DISCARD_WIN) && MJ_HasWay(ways, MJ_WIN_DISCARD)) return 0;
    if ((rule & MJ_RULE_NO_ROB_GANG_WIN) && MJ_HasWay(ways, MJ_WIN_ROB_GANG)) return 0;
    if (!IsSeat(seat) || hu == nullptr) return 0;
    int copy[MJ_KIND_SLOTS];
    std::memcpy(copy, counts, sizeof copy);
    int k1 = 0, k2 = 0;
    MJ_GetWildKinds(w1, w2, rule, &k1, &k2);
    // The pools are counted with the winning tile in the hand: a drawn wild
    // tile is one more wild tile, not a tile that disappears.
    int tk = 0, pool2 = 0;
    const int pool1 = MJ_PrepareWinCounts(copy, tile, w1, w2, &tk, rule, 0, &pool2);
    if (IsFlowerHeld(seat)) return 0;
    int sum = 0;
    for (int k = 1; k <= MJ_MAX_KIND; ++k) sum += copy[k];
    // Every reading is triplets and runs around one pair: with any other
    // number of tiles the search would find nothing, and end the same way.
    if ((sum + pool1 + pool2) % 3 != 2) {
        ClearTypeWords(hu);
        return 0;
    }
    int k1max = k1 > k2 ? k1 : k2;
    for (int k = 1; k <= MJ_MAX_KIND; ++k)
        if (copy[k] != 0 && k > k1max) k1max = k;
    if (WildsNeeded(copy, k1max, 0, rule) > pool1 + pool2) {
        ClearTypeWords(hu);
        return 0;
    }
    SearchMemo memo;
    memo.maxKind = k1max;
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
    // Kinds above 40 do not fit the packed states: then nothing is remembered.
    if (memo.maxKind <= SearchMemo::KEY_KINDS) {
        search.memo = &memo;
        search.lastKind = memo.maxKind;
    }
    huDetails scratch;
    scratch.Clear();
    return SearchWin(search, pool1, pool2, 0, &scratch);
}

// One unit of a search try: tiles of one kind (and of up to two more, for a
// run), and wild tiles from the pools.
struct CMyGameTable::UnitTake {
    int type, kind;  // recorded as (a run by its lowest kind)
    int first, firstCount;
    int second, third;  // kinds taken once more (0: none)
    int wilds, wildPos, gap;
    bool makesPair;
};

namespace {
// The tries from the lowest kind held, in the order the search makes them.
struct UnitTry {
    int type;
    int sameKind;     // tiles of the lowest kind
    bool next, skip;  // a run also takes the kind above it, or the one above that
    int wilds;
    int wildPos;                    // where a run's wild tile stands
    bool makesPair;                 // only while no pair is found
    int lowestValue, highestValue;  // runs: the values the lowest kind may have
};
const UnitTry kUnitTries[] = {
    {MJ_UNIT_TRIPLET, 3, false, false, 0, 0, false, 0, 0},
    {MJ_UNIT_TRIPLET, 2, false, false, 1, 0, false, 0, 0},
    {MJ_UNIT_TRIPLET, 1, false, false, 2, 0, false, 0, 0},
    {MJ_UNIT_PAIR, 2, false, false, 0, 0, true, 0, 0},
    {MJ_UNIT_PAIR, 1, false, false, 1, 0, true, 0, 0},
    {MJ_UNIT_RUN, 1, true, true, 0, 0, false, 1, 7},
    {MJ_UNIT_RUN, 1, true, false, 1, 2, false, 0, 8},  // the wild tile last
    {MJ_UNIT_RUN, 1, false, true, 1, 1, false, 1, 7},  // the wild tile in the middle
};
}  // namespace

// Each try adds its unit to the record the calls below see, and takes it off
// again afterwards: the record a call sees is the one a copy per try would
// give it.
int CMyGameTable::SearchUnit(SearchState& search, const UnitTake& u, int pool1, int pool2, int pairFound,
                             huDetails* rec) {
    int* counts = search.counts;
    counts[u.first] -= u.firstCount;
    if (u.second) counts[u.second] -= 1;
    if (u.third) counts[u.third] -= 1;
    int p1 = pool1, p2 = pool2, s1 = pool1, s2 = pool2;
    if (u.wilds) MJ_TakeWilds(&s1, &s2, &p1, &p2, u.wilds, search.k1, search.k2);
    const int before = rec->GetUnitsCount();
    MJ_AddMeldRecord(rec, u.type, u.kind, s1 - p1, s2 - p2, search.k1, search.k2, u.wildPos, u.gap);
    const int r = SearchWin(search, p1, p2, u.makesPair ? 1 : pairFound, rec);
    const int after = rec->GetUnitsCount();
    if (after != before) {
        for (int w = 0; w < huDetails::UNIT_WORDS; ++w) rec->SetUnitWord(after, w, 0);
        rec->SetUnitsCount(before);
    }
    if (u.third) counts[u.third] += 1;
    if (u.second) counts[u.second] += 1;
    counts[u.first] += u.firstCount;
    return r;
}

int CMyGameTable::SearchWin(SearchState& search, int pool1, int pool2, int pairFound, huDetails* rec) {
    if (search.depth > SEARCH_DEPTH_LIMIT) return 0;
    search.depth += 1;
    int* counts = search.counts;
    // Only states with wild tiles left are reached along several paths.
    SearchMemo* memo = pool1 + pool2 > 0 ? search.memo : nullptr;
    uint64_t keyA = 0, keyB = 0;
    if (memo && !memo->Key(counts, pool1, pool2, pairFound, &keyA, &keyB)) memo = nullptr;
    const long long leavesBefore = memo ? memo->leaves : 0;
    auto fail = [&]() {
        if (memo && memo->leaves == leavesBefore) memo->MarkDead(keyA, keyB);
        if (search.depth == 1) {
            ClearTypeWords(search.best);
            return search.bestScore;
        }
        search.depth -= 1;
        return 0;
    };
    if (memo && memo->Dead(keyA, keyB)) {
        memo = nullptr;  // already known
        return fail();
    }
    int k = 0;
    for (int i = 1; i <= search.lastKind && k == 0; ++i)
        if (counts[i] > 0) k = i;
    auto takeBack = [&](int before) {
        const int after = rec->GetUnitsCount();
        if (after == before) return;
        for (int w = 0; w < huDetails::UNIT_WORDS; ++w) rec->SetUnitWord(after, w, 0);
        rec->SetUnitsCount(before);
    };
    const int wilds = pool1 + pool2;
    if (k == 0) {
        if (wilds > 0 || !pairFound) {
            // Only wild tiles are left: a triplet of them, or the pair.
            if (wilds >= 3) {
                int p1 = pool1, p2 = pool2, s1, s2;
                MJ_TakeWilds(&s1, &s2, &p1, &p2, 3, search.k1, search.k2);
                const int before = rec->GetUnitsCount();
                MJ_AddWildUnit(rec, MJ_UNIT_TRIPLET, s1 - p1, s2 - p2, search.k1, search.k2);
                const int r = SearchWin(search, p1, p2, pairFound, rec);
                takeBack(before);
                if (r == MJ_CLAIM_HU) return MJ_CLAIM_HU;
            }
            if (!pairFound && wilds >= 2) {
                int p1 = pool1, p2 = pool2, s1, s2;
                MJ_TakeWilds(&s1, &s2, &p1, &p2, 2, search.k1, search.k2);
                const int before = rec->GetUnitsCount();
                MJ_AddWildUnit(rec, MJ_UNIT_PAIR, s1 - p1, s2 - p2, search.k1, search.k2);
                const int r = SearchWin(search, p1, p2, 1, rec);
                takeBack(before);
                if (r == MJ_CLAIM_HU) return MJ_CLAIM_HU;
            }
            return fail();
        }
        // A complete reading, scored on a copy of its own.
        if (search.memo) search.memo->leaves += 1;
        huDetails reading = *rec;
        ScoreItems(search.seat, search.tile, &reading, search.ways);
        const int s = WinScore(search.seat, &reading);
        if (s > search.bestScore) {
            search.bestScore = s;
            *search.best = reading;
        }
        if (s >= search.stopScore) return MJ_CLAIM_HU;
        return fail();
    }

    // A wild tile at its own face.
    if (pool1 > 0 && MJ_IsValidKindIndex(search.k1)) {
        counts[search.k1] += 1;
        const int r = SearchWin(search, pool1 - 1, pool2, pairFound, rec);
        counts[search.k1] -= 1;
        if (r == MJ_CLAIM_HU) return MJ_CLAIM_HU;
    }
    if (pool2 > 0 && MJ_IsValidKindIndex(search.k2)) {
        counts[search.k2] += 1;
        const int r = SearchWin(search, pool1, pool2 - 1, pairFound, rec);
        counts[search.k2] -= 1;
        if (r == MJ_CLAIM_HU) return MJ_CLAIM_HU;
    }
    // Units from the lowest kind held.
    auto held = [&](int kind) { return MJ_IsValidKindIndex(kind) && counts[kind] > 0; };
    const int v = k % 10;
    for (const UnitTry& t : kUnitTries) {
        if (counts[k] < t.sameKind || wilds < t.wilds || (t.makesPair && pairFound)) continue;
        if (t.type == MJ_UNIT_RUN && (k >= 30 || v < t.lowestValue || v > t.highestValue ||
                                      (t.next && !held(k + 1)) || (t.skip && !held(k + 2))))
            continue;
        const UnitTake u{t.type,  k,         k, t.sameKind, t.next ? k + 1 : 0, t.skip ? k + 2 : 0,
                         t.wilds, t.wildPos, 0, t.makesPair};
        if (SearchUnit(search, u, pool1, pool2, pairFound, rec) == MJ_CLAIM_HU) return MJ_CLAIM_HU;
    }
    if (k >= 30 && (search.rule & MJ_RULE_HONOR_RUNS)) {
        for (const MJHonorRun& g : g_MJHonorRuns) {
            if (!held(g.a) || !held(g.b)) continue;
            if (g.c ? !held(g.c) : wilds < 1) continue;
            const UnitTake u{MJ_UNIT_RUN, g.kind, g.a, 1, g.b, g.c, g.c ? 0 : 1, g.wildPos, g.gap, false};
            if (SearchUnit(search, u, pool1, pool2, pairFound, rec) == MJ_CLAIM_HU) return MJ_CLAIM_HU;
        }
    }
    return fail();
}
