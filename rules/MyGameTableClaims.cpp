// The variant's claims: options after a discard, priorities, validation,
// waiting claims and the seats that win on one discard.
#include <cstring>

#include "platform/base/Clock.h"
#include "rules/MyGameTable.h"
#include "util/FrameUtil.h"

namespace {
// Claim record words.
enum { W_SEAT = 3, W_FROM = 4, W_TILE = 5, W_OWN = 6, W_WAYS = 6, W_GANG_KIND = 9 };

// A claim record read from a peer: words 3 to 8 present, seats on the table.
bool ReadClaim(const int32_t* rec, int words, int need, int* c, int* d, int* t) {
    // The three outputs are filled before the seats are checked, so they mean something only when
    // this answers true. The tile id is not checked here; the validators compare its owner and
    // state later.
    if (rec == nullptr || words < need) return false;
    *c = rec[W_SEAT];
    *d = rec[W_FROM];
    *t = rec[W_TILE];
    return *c >= 0 && *c < CMJTable::MJ_SEATS && *d >= 0 && *d < CMJTable::MJ_SEATS;
}
}  // namespace

// The kind of claim sets a band of 100, 200, 300 or 400, and the seat adjustment of at most 4 only
// orders claims inside a band. The tests run from hu down to chi, so a seat with several options
// is rated by its strongest one.
int CMyGameTable::ClaimPriority(int seat, int discarder, int tile, int options) {
    // C++ keeps the sign of a remainder, hence the added 4: seat 0 after discarder 3 gives -3,
    // then 1. Distances 1, 2 and 3 adjust by -4, -3 and -2; distance 0, a seat claiming on its own
    // tile, adjusts by -1.
    const int d = ((seat - discarder) % 4 + 4) % 4;
    static const int kAdj[4] = {-1, -4, -3, -2};
    const int adj = kAdj[d];
    // With several winners allowed, each hu rates a flat 400, so no winner outranks another.
    if (options & MJ_CLAIM_HU) return (m_dwRuleOptions & MJ_RULE_MULTI_WIN) ? 400 : 400 + adj;
    if (options & MJ_CLAIM_GANG) return 300 + adj;
    if (options & MJ_CLAIM_PENG) {
        const int k = GetKind(tile);
        // A peng from two real tiles rates 200 and so beats one that needs a wild tile, which gets
        // 196 to 198 when another seat discarded.
        if (IsSeat(seat) && MJ_CountAt(m_nKindCount[seat], k) >= 2) return 200;
        return 200 + adj;
    }
    if (options & MJ_CLAIM_CHI) return 100 + adj;
    return 0;
}

// The mask selects which tests run, and the answer is the union of their claim bits; an empty mask
// answers 0. Position at the table is not considered here, so the caller must leave the chi bit
// out for seats that may not chi.
int CMyGameTable::GetClaimOptions(int seat, int tile, huDetails* hu, int mask) {
    if (!IsSeat(seat)) return 0;
    int r = 0;
    if (mask & MJ_CLAIM_PENG) r = CanPeng(seat, tile);
    if (mask & MJ_CLAIM_PENG_WILD) r |= CanPengWithWild(seat, tile);
    if (mask & MJ_CLAIM_GANG) r |= CanGang(seat, tile, 1);
    if ((mask & MJ_CLAIM_CHI) && !(m_dwRuleOptions & MJ_RULE_NO_CHI)) r |= CanChi(seat, tile);
    // A hu on a discard needs at least four tiles left in the wall. A caller that passes no
    // details still gets the test, scored into a scratch record.
    if ((mask & MJ_CLAIM_HU) && !(m_dwRuleOptions & MJ_RULE_NO_DISCARD_WIN) && CountWallLeft() >= 4) {
        huDetails scratch;
        r |= TestWin(seat, tile, hu ? hu : &scratch, MJ_WIN_DISCARD);
    }
    return r;
}

int CMyGameTable::Discard(int seat, const int* tiles, int n) {
    if (!IsSeat(seat) || tiles == nullptr || n < 1) return 0;
    // The first entry that is not negative is the tile the other seats may claim; entries of -1
    // are empty places.
    int t = -1;
    for (int i = 0; i < n && t < 0; ++i) t = tiles[i];
    if (t < 0) return 0;
    // Every listed tile must be the seat's own, and listed once, or another
    // seat's hand and the wall registry would fall out of step.
    if (!AllDistinct(tiles, n)) return 0;
    for (int i = 0; i < n; ++i)
        if (tiles[i] != -1 && !SeatHoldsTile(seat, tiles[i])) return 0;

    // Everything above only checks, so a refused discard leaves the table untouched. State changes
    // begin here.
    ClearPendingGang();
    bool flower = false;
    const int k = GetKind(t);
    // The exponent is a power of two in the win score, so a wild tile multiplies it by 4 and a red
    // dragon or pizi by 2. Wild is tested first: a red dragon that is also the wild tile adds 2,
    // not 3.
    if (IsWildTile(t)) {
        m_nFlowerExp[seat] += 2;
        flower = true;
    } else if (k == RED_DRAGON_KIND || (m_nPiziTile >= 0 && k == PiziKind())) {
        m_nFlowerExp[seat] += 1;
        flower = true;
    }
    // Only the leading tile enters the discard list, while the loop below marks each listed tile
    // as discarded and takes it out of the seat's counts.
    m_arrDiscards[seat].push_back(t);
    if (IsWildTile(t))
        OnWildDiscard(seat, t);
    else
        OnPlainDiscard(seat, t);
    m_nReplacementStreak = 0;
    for (int i = 0; i < n; ++i) {
        if (tiles[i] == -1) continue;
        const int idx = FindWallIndex(tiles[i]);
        if (idx < 0) continue;
        m_arrWall[static_cast<size_t>(idx)].nState = TS_DISCARDED;
        UncountIndex(seat, idx);
    }
    // The claim window starts here: RegisterClaim measures the time of waiting claims from this
    // tick.
    m_dwDiscardTick = GetTickCount();
    std::memset(m_bAnswered, 0, sizeof m_bAnswered);
    // With exactly four tiles left, hu is the one claim still possible; with three or fewer,
    // GetClaimOptions refuses that too.
    const bool endOfWall = CountWallLeft() <= 4;
    for (int s = 0; s < MJ_SEATS; ++s) {
        if (s == seat) continue;
        const int melds = MJ_CLAIM_PENG_WILD | MJ_CLAIM_PENG | MJ_CLAIM_GANG;
        int mask = MJ_CLAIM_HU | melds | (s == NextSeat(seat) ? MJ_CLAIM_CHI : 0);
        if (endOfWall) mask &= ~(melds | MJ_CLAIM_CHI);  // hu only
        // A flower discard cannot be claimed: the empty mask yields no options, so each other seat
        // counts as answered at once.
        if (flower) mask = 0;
        huDetails scratch;
        m_dwClaimOptions[s] = static_cast<DWORD>(GetClaimOptions(s, t, &scratch, mask));
        if (m_dwClaimOptions[s] == 0) m_bAnswered[s] = 1;
        // An away seat must not hold up the table, so its options are dropped and it counts as
        // answered.
        if (IsSeatAway(s)) {
            m_dwClaimOptions[s] = 0;
            m_bAnswered[s] = 1;
        }
    }
    // The gang chain survives only if some seat's options are hu and nothing else. A seat that
    // could hu or peng does not keep it.
    bool huOnly = false;
    for (int s = 0; s < MJ_SEATS; ++s) huOnly = huOnly || m_dwClaimOptions[s] == MJ_CLAIM_HU;
    if (!huOnly) m_nGangChain = 0;
    for (int s = 0; s < MJ_SEATS; ++s)
        if (IsOnlyClaimant(s, seat)) m_dwClaimFlags[s] |= MJ_CLAIM_FLAG_ONLY;
    // The discarder has nothing to answer; left open, it would keep PassClaim from reporting that
    // all seats are done.
    m_bAnswered[seat] = 1;
    // Priorities left from an earlier discard would make the validators refuse claims on this one.
    std::memset(m_nClaimPriority, 0, sizeof m_nClaimPriority);
    return 1;
}

// Looks at this seat alone, not at rival claimants, so several seats can get the flag for one
// discard.
int CMyGameTable::IsOnlyClaimant(int seat, int discarder) {
    if (!IsSeat(seat) || IsSeatAway(seat) || seat == discarder) return 0;
    return m_dwClaimOptions[seat] != 0 ? 1 : 0;
}

int CMyGameTable::PengWildRule(int tile) {
    // With wild tiles in play a wild tile is claimed only under MJ_RULE_WILD_OWN_FACE.
    return (m_dwRuleOptions & MJ_RULE_WILD) && !(m_dwRuleOptions & MJ_RULE_WILD_OWN_FACE) && IsWildTile(tile)
               ? 0
               : 1;
}

int CMyGameTable::CanPeng(int seat, int tile) {
    if (!IsSeat(seat)) return 0;
    return MJ_CanPeng(m_nKindCount[seat], tile, m_nWildTile, m_nWildTile2, m_dwRuleOptions);
}

int CMyGameTable::CanPengWithWild(int seat, int tile) {
    // This form of peng takes one real tile of the kind and one of m_nWildTile; the second wild
    // tile is not considered.
    if (!IsSeat(seat) || !PengWildRule(tile) || m_nWildTile == -1) return 0;
    const int* c = m_nKindCount[seat];
    return MJ_CountAt(c, GetKind(tile)) >= 1 && MJ_CountAt(c, GetKind(m_nWildTile)) >= 1 ? MJ_CLAIM_PENG_WILD
                                                                                         : 0;
}

int CMyGameTable::MyCanChiCounts(const int* counts, int tile, int w1, int w2, DWORD rule) {
    // The generic gate decides whether a chi is looked for at all.
    if (rule & MJ_RULE_NO_CHI) return 0;
    if ((rule & MJ_RULE_WILD) && !(rule & MJ_RULE_WILD_OWN_FACE) && MJ_IsWildTile(tile, w1, w2, rule))
        return 0;
    if (!(rule & MJ_RULE_WILD) && (rule & (MJ_RULE_SUBSTITUTE | MJ_RULE_WILD_OWN_FACE))) return 0;
    if ((rule & MJ_RULE_HONOR_RUNS) && (rule & MJ_RULE_SUBSTITUTE)) return 0;
    // The preparation step below changes the counts it is given, so it works on a copy and the
    // seat's live counts stay intact.
    int copy[MJ_KIND_SLOTS];
    std::memcpy(copy, counts, sizeof copy);
    int tk = 0, second = 0;
    const int taken = MJ_PrepareWinCounts(copy, tile, w1, w2, &tk, rule, 1, &second);
    // A claimed substitute tile is read as the face of wild tile 1, so runs are looked for around
    // that face.
    if ((rule & MJ_RULE_SUBSTITUTE) && tk == MJ_GetSubstituteKind(w1, w2, rule))
        tk = MJ_MakeKind(MJ_TileSuit(w1, rule), MJ_TileValue(w1, rule));
    if (!MJ_IsValidKindIndex(tk)) return 0;
    // Honors have no numbered runs; they chi only when the rules allow honor runs and the counts
    // can form one.
    if (MJ_CallHonorKind(tk, w1, w2, rule))
        return (rule & MJ_RULE_HONOR_RUNS) && MJ_CanFormHonorRun(copy, tk) ? MJ_CLAIM_CHI : 0;
    const int pizi = PiziKind();
    // The pizi kind never takes part in a chi, neither as the claimed tile nor as a held one; 0
    // means there is no pizi.
    auto usable = [&](int kind) { return MJ_CountAt(copy, kind) > 0 && (pizi == 0 || kind != pizi); };
    // A kind is ten times its suit plus the value. Kind 14 gives value 4 and base 10, so runs
    // start at 12, 13 or 14; value 1 leaves only the start 1, and value 8 the starts 6 and 7.
    const int v = tk % 10, base = tk - v;
    if (v < 1 || v > 9) return 0;
    const int lo = v - 2 < 1 ? 1 : v - 2, hi = v > 7 ? 7 : v;
    for (int a = lo; a <= hi; ++a)
        if (usable(base + a) && usable(base + a + 1) && usable(base + a + 2)) return MJ_CLAIM_CHI;
    // From here a wild tile is needed from either pool, and the claimed kind must itself be
    // usable.
    if (taken + second < 1 || !usable(tk)) return 0;
    // One wild tile stands for the third kind of a run.
    for (int a = lo; a <= hi; ++a) {
        // Counts the run's two other kinds. Claiming a 4 with a 5 and a wild tile works through
        // 3-4-5; two wild tiles with no neighbour held do not.
        int held = 0;
        for (int x = base + a; x <= base + a + 2; ++x)
            if (x != tk && usable(x)) ++held;
        if (held >= 1) return MJ_CLAIM_CHI;
    }
    return 0;
}

// Whether the seat sits next to the discarder is not tested here; Discard and ValidateChi each
// enforce it.
int CMyGameTable::CanChi(int seat, int tile) {
    if (!IsSeat(seat)) return 0;
    return MyCanChiCounts(m_nKindCount[seat], tile, m_nWildTile, m_nWildTile2, m_dwRuleOptions);
}

// The answer is for the whole list, while out receives the pairs that make a chi on their own.
// ValidateChi passes exactly two tiles, so there the answer judges just that pair.
int CMyGameTable::FindChiPairs(const int* tiles, int n, int tile, int w1, int w2, DWORD rule, int* out) {
    if (tiles == nullptr || out == nullptr || n < 1) return 0;
    FillMinusOne(out, n);
    int counts[MJ_KIND_SLOTS] = {};
    MJ_CountTileKinds(tiles, n, counts, rule);
    const int r = MyCanChiCounts(counts, tile, w1, w2, rule);
    int k = 0;
    for (int i = 0; i < n; ++i) {
        if (tiles[i] < 0) continue;
        for (int j = i + 1; j < n; ++j) {
            if (tiles[j] < 0) continue;
            // Pair k fills entries 2k and 2k+1, so at most n/2 pairs fit. With n = 3 the search
            // stops after one pair, and unused entries stay -1.
            if (2 * k + 1 >= n) return r;  // no room for another pair
            int pair[MJ_KIND_SLOTS] = {};
            const int two[2] = {tiles[i], tiles[j]};
            MJ_CountTileKinds(two, 2, pair, rule);
            if (!MyCanChiCounts(pair, tile, w1, w2, rule)) continue;
            out[2 * k] = tiles[i];
            out[2 * k + 1] = tiles[j];
            ++k;
        }
    }
    return r;
}

int CMyGameTable::CanFlower(int seat, int tile) {
    if (!IsSeat(seat) || tile < 0) return 0;
    const int k = GetKind(tile);
    // These are the same three kinds that Discard scores as flowers; the two tests must change
    // together.
    const bool flower = IsWildTile(tile) || k == RED_DRAGON_KIND || (m_nPiziTile >= 0 && k == PiziKind());
    return flower && MJ_CountAt(m_nKindCount[seat], k) > 0 ? MJ_CLAIM_FLOWER : 0;
}

// ---- validation ----

int CMyGameTable::ValidatePeng(const int32_t* rec, int words) {
    int c, d, t;
    if (!ReadClaim(rec, words, W_OWN + 2, &c, &d, &t)) return 0;
    // A waiting claim of higher priority blocks this one. The seat's own registered peng has an
    // equal priority, and the strict comparison lets it through.
    const int p = ClaimPriority(c, d, t, MJ_CLAIM_PENG);
    for (int s = 0; s < MJ_SEATS; ++s)
        if (m_nClaimPriority[s] > p) return 0;
    if (IsOver() || !(m_dwStatus & STATUS_CLAIMS) || c == d) return 0;
    const int own[2] = {rec[W_OWN], rec[W_OWN + 1]};
    if (!HoldsAll(c, own, 2)) return 0;
    // The claimed tile must still be the discarder's and lie as its last discard, so a late or
    // repeated record for a tile already taken or covered is refused.
    if (GetTileOwner(t) != d || GetTileState(t) != TS_DISCARDED) return 0;
    if (!IsLastDiscard(d, t)) return 0;
    // While a run of wild discards is open under this rule, no peng is accepted; gang and chi have
    // the same bar.
    if ((m_dwRuleOptions & MJ_RULE_WILD_RUNS) && m_nWildRunSeat != -1 && m_nWildRunLength != 0) return 0;
    if (!CanPeng(c, t) && !CanPengWithWild(c, t)) return 0;
    // The two tiles named must make the peng on their own.
    int counts[MJ_KIND_SLOTS] = {};
    MJ_CountTileKinds(own, 2, counts, m_dwRuleOptions);
    if (MJ_CanPeng(counts, t, m_nWildTile, m_nWildTile2, m_dwRuleOptions)) return 1;
    return PengWildRule(t) && m_nWildTile != -1 && MJ_CountAt(counts, GetKind(t)) >= 1 &&
                   MJ_CountAt(counts, GetKind(m_nWildTile)) >= 1
               ? 1
               : 0;
}

int CMyGameTable::ValidateExposedGang(const int32_t* rec, int words) {
    int c, d, t;
    if (!ReadClaim(rec, words, W_OWN + 3, &c, &d, &t)) return 0;
    const int p = ClaimPriority(c, d, t, MJ_CLAIM_GANG);
    for (int s = 0; s < MJ_SEATS; ++s)
        if (m_nClaimPriority[s] > p) return 0;
    if (IsOver() || !(m_dwStatus & STATUS_CLAIMS) || c == d) return 0;
    const int own[3] = {rec[W_OWN], rec[W_OWN + 1], rec[W_OWN + 2]};
    if (!HoldsAll(c, own, 3)) return 0;
    if (GetTileOwner(t) != d || GetTileState(t) != TS_DISCARDED) return 0;
    if (!IsLastDiscard(d, t)) return 0;
    if ((m_dwRuleOptions & MJ_RULE_WILD_RUNS) && m_nWildRunSeat != -1 && m_nWildRunLength != 0) return 0;
    // CanGang judges the whole hand; the finder then has to succeed with only the three tiles
    // named in the record.
    if (!CanGang(c, t, 1)) return 0;
    int out[3];
    return MJ_FindExposedGangTiles(own, 3, t, m_nWildTile, m_nWildTile2, m_dwRuleOptions, out) ? 1 : 0;
}

int CMyGameTable::ValidateAddedGang(const int32_t* rec, int words) {
    int c, d, t;
    if (!ReadClaim(rec, words, W_OWN + 3, &c, &d, &t)) return 0;
    const int p = ClaimPriority(c, d, t, MJ_CLAIM_GANG);
    for (int s = 0; s < MJ_SEATS; ++s)
        if (m_nClaimPriority[s] > p) return 0;
    // The priority check is this variant's addition; the remaining conditions come from the
    // generic table.
    return CMJTable::ValidateAddedGang(rec, words);
}

int CMyGameTable::ValidateChi(const int32_t* rec, int words) {
    int c, d, t;
    if (!ReadClaim(rec, words, W_OWN + 2, &c, &d, &t)) return 0;
    // Unlike peng and gang, chi compares no priorities: it requires the claimer to be both the
    // active seat and the one after the discarder.
    if (c != m_nActiveSeat || IsOver() || !(m_dwStatus & STATUS_CLAIMS) || c == d || c != NextSeat(d))
        return 0;
    const int own[2] = {rec[W_OWN], rec[W_OWN + 1]};
    if (!HoldsAll(c, own, 2)) return 0;
    if (GetTileOwner(t) != d || GetTileState(t) != TS_DISCARDED) return 0;
    if (!IsLastDiscard(d, t)) return 0;
    if ((m_dwRuleOptions & MJ_RULE_WILD_RUNS) && m_nWildRunSeat != -1 && m_nWildRunLength != 0) return 0;
    if (!CanChi(c, t)) return 0;
    int out[2];
    return FindChiPairs(own, 2, t, m_nWildTile, m_nWildTile2, m_dwRuleOptions, out) ? 1 : 0;
}

// ---- claims that wait ----

int CMyGameTable::RegisterClaim(int seat, int priority, DWORD since) {
    // Recorded before the time check, so the seat counts as answered either way; only the priority
    // is taken back when it is too late.
    m_nClaimPriority[seat] = priority;
    m_bAnswered[seat] = 1;
    // Unsigned subtraction stays right when the tick counter wraps around.
    const DWORD elapsed = GetTickCount() - since;
    // A 10 second window stops accepting waits at 9000 ms. The signed 64-bit comparison matters
    // for a window of 0 seconds: the limit is -1000, and the claim goes ahead at once.
    if (static_cast<int64_t>(elapsed) >= static_cast<int64_t>(m_nClaimSeconds) * 1000 - 1000) {
        m_nClaimPriority[seat] = 0;  // too late to wait: go ahead
        return 0;
    }
    return 1;
}

int CMyGameTable::MustWaitForWin(const int32_t* rec, int words) {
    int c, d, t;
    if (!ReadClaim(rec, words, W_TILE + 1, &c, &d, &t)) return 0;
    // The claimer is rated as a peng, and any stronger option of a third seat makes it wait, be it
    // a hu, a gang or a better peng. Seats that passed have no options left and rate 0.
    const int p = ClaimPriority(c, d, t, MJ_CLAIM_PENG);
    bool higher = false;
    for (int s = 0; s < MJ_SEATS; ++s)
        if (s != c && s != d && ClaimPriority(s, d, t, static_cast<int>(m_dwClaimOptions[s])) > p)
            higher = true;
    return higher ? RegisterClaim(c, p, m_dwDiscardTick) : 0;
}

int CMyGameTable::MustWaitForRobbers(const int32_t* rec, int words) {
    int c, d, t;
    if (!ReadClaim(rec, words, W_TILE + 1, &c, &d, &t)) return 0;
    // Same wait as for peng, but rated as a gang, so only a hu or a better placed gang of a third
    // seat holds it back.
    const int p = ClaimPriority(c, d, t, MJ_CLAIM_GANG);
    bool higher = false;
    for (int s = 0; s < MJ_SEATS; ++s)
        if (s != c && s != d && ClaimPriority(s, d, t, static_cast<int>(m_dwClaimOptions[s])) > p)
            higher = true;
    return higher ? RegisterClaim(c, p, m_dwDiscardTick) : 0;
}

int CMyGameTable::MustWaitForOtherWins(const int32_t* rec, int words) {
    int c, d, t;
    if (!ReadClaim(rec, words, W_WAYS + 1, &c, &d, &t)) return 0;
    // In a win record word 6 holds the win ways, where meld records hold the first own tile.
    // Waiting makes sense only for a discard that several seats may win.
    if (IsOver() || MJ_HasWay(rec[W_WAYS], MJ_WIN_SELF_DRAWN) || !(m_dwRuleOptions & MJ_RULE_MULTI_WIN))
        return 0;
    bool open = false;
    // Only hu options not yet answered keep the claimer waiting; once those seats claim or pass,
    // the win goes through.
    for (int s = 0; s < MJ_SEATS; ++s)
        if (s != c && s != d && (m_dwClaimOptions[s] & MJ_CLAIM_HU) && !m_bAnswered[s]) open = true;
    if (!open) return 0;
    return RegisterClaim(c, ClaimPriority(c, d, t, MJ_CLAIM_HU), m_dwDiscardTick);
}

int CMyGameTable::MustWaitForGangRobbers(const int32_t* rec, int words) {
    int c, d, t;
    if (!ReadClaim(rec, words, W_TILE + 1, &c, &d, &t)) return 0;
    if (!(m_dwRuleOptions & MJ_RULE_ROB_ADDED)) return 0;
    bool robber = false;
    for (int s = 0; s < MJ_SEATS && !robber; ++s) {
        if (s == c || s == d) continue;
        huDetails scratch;
        // The robbers' hands are tested directly on the gang tile, because the stored options
        // belong to a discard. The wait is likewise timed from the gang tick.
        robber = (TestWinPatterns(s, t, &scratch, MJ_WIN_ROB_GANG) & MJ_CLAIM_HU) != 0;
    }
    return robber ? RegisterClaim(c, ClaimPriority(c, d, t, MJ_CLAIM_GANG), m_dwGangTick) : 0;
}

int CMyGameTable::ListWinClaims(const int32_t* rec, int words, int32_t* out, int outWords) {
    if (rec == nullptr || out == nullptr || words <= W_GANG_KIND || outWords < 4 + MJ_SEATS) return 0;
    // These four words are copied even when the answer is 0.
    out[0] = rec[W_SEAT];
    out[1] = rec[W_FROM];
    out[2] = rec[W_TILE];
    out[3] = rec[W_GANG_KIND];
    const int c = rec[W_SEAT], d = rec[W_FROM], t = rec[W_TILE];
    // Different seats mean a gang on another's discard, equal seats a gang on the seat's own tile;
    // each has its own rule bit, and a laid flower rules out robbing the second sort.
    if (c != d && !(m_dwRuleOptions & MJ_RULE_ROB_EXPOSED)) return 0;
    if (c == d && (!(m_dwRuleOptions & MJ_RULE_ROB_ADDED) || m_bFlowerLaid)) return 0;
    int n = 0;
    for (int s = 0; s < MJ_SEATS; ++s) {
        if (s == c || s == d) continue;
        huDetails scratch;
        const int r = TestWinPatterns(s, t, &scratch, MJ_WIN_ROB_GANG);
        if (!(r & MJ_CLAIM_HU)) continue;
        // Entries of seats that cannot rob are left as the caller passed them. A robber's answer
        // is reopened so that it can claim or pass.
        out[4 + s] = r;
        m_bAnswered[s] = 0;
        ++n;
    }
    return n;
}

// Answers 1 when play can move on: either the strongest option left belongs to a seat that has
// already answered, or no seat is still open. If seat 1 passes a hu while seat 2 waits with a
// peng, the answer is 1.
int CMyGameTable::PassClaim(int seat, int) {
    if (!IsSeat(seat) || m_bAnswered[seat]) return 0;
    m_dwClaimOptions[seat] = 0;
    m_bAnswered[seat] = 1;
    static const DWORD kOrder[4] = {MJ_CLAIM_HU, MJ_CLAIM_GANG, MJ_CLAIM_PENG, MJ_CLAIM_CHI};
    for (DWORD option : kOrder)
        for (int s = 0; s < MJ_SEATS; ++s)
            if (m_dwClaimOptions[s] & option) return m_bAnswered[s];
    for (int s = 0; s < MJ_SEATS; ++s)
        if (!m_bAnswered[s]) return 0;
    return 1;
}

// ---- several winners on one discard ----

int CMyGameTable::CheckDiscardWins(int claimer, int discarder, int tile) {
    // The generic check scores every other seat with ScoreWin, whose search
    // also reads hands that are no win here (a plain standard hand): such a
    // seat would displace the claimant. Only seats TestWin accepts are scored.
    if (!IsSeat(discarder)) return 0;
    int count = 0;
    for (int s = 0; s < MJ_SEATS; ++s) {
        // Each score is cleared first, so after the call a positive score marks exactly the
        // winners of this discard.
        m_nWinScore[s] = 0;
        if (s == discarder) continue;
        huDetails scratch;
        if (!(TestWin(s, tile, &scratch, MJ_WIN_DISCARD) & MJ_CLAIM_HU)) continue;
        m_nWinScore[s] = ScoreWin(s, tile, &m_HuDetails[s], MJ_WIN_DISCARD);
        if (m_nWinScore[s] > 0) ++count;
    }
    // When only one win is allowed, the first winner met going round from the seat after the
    // discarder keeps its score and the rest are zeroed.
    if (count > 1 && !(m_dwRuleOptions & MJ_RULE_MULTI_WIN)) {
        int keep = -1;
        for (int s = NextSeat(discarder), i = 0; i < MJ_SEATS && keep < 0; s = NextSeat(s), ++i)
            if (IsSeat(s) && m_nWinScore[s] > 0) keep = s;
        for (int s = 0; s < MJ_SEATS; ++s)
            if (s != keep && m_nWinScore[s] > 0) m_nWinScore[s] = 0;
        count = 1;
    }
    (void)claimer;
    // Without a winner the win tile, its source and the winner count keep their old values.
    if (count < 1) return 0;
    m_nWinTile = tile;
    m_nWinFrom = discarder;
    m_nWinnerCount = count;
    for (int s = 0; s < MJ_SEATS; ++s)
        if (m_nWinScore[s] > 0) {
            // This is the lowest numbered winning seat, not the first in turn order.
            m_nFirstWinner = s;
            break;
        }
    return count;
}
