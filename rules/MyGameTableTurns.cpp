// The variant's draws, time-outs, automatic discard and melds.
#include <cstring>
#include <vector>

#include "platform/base/Clock.h"
#include "rules/MyGameTable.h"
#include "util/FrameUtil.h"
#include "util/YskUtil.h"

namespace {
// Carries out turns on the shared table state: it decides when a turn or a claim has run out of
// time, takes tiles from the wall, picks an automatic discard and applies melds. Actions arrive as
// arrays of 32-bit words, and these indexes pick the words read from them. A drawn tile stays in
// its wall record, whose state and owner change while counts by kind are kept beside it. Draw sets
// the gang chain back to zero, as a peng does, while gangs and flowers raise it. ValidateSelfGang
// only tests a record; ExecSelfGang changes the table.
enum { W_TURN_SEAT = 3, W_TURN_FROM = 4, W_TURN_TILE = 5, W_TURN_OWN = 6 };
}  // namespace

int MJ_MyNextTailWallIndex(int start, int, int wallSize, int* counter, int* reached) {
    *reached = 0;
    const int c = *counter;
    // Places come in pairs that step back from the start, the lower place of each pair first: with
    // start 50, counters 0, 1, 2, 3 give 48, 49, 46, 47.
    int index = start - 2 + c % 2 - 2 * (c / 2);
    // The wall size is added once only, so a start of 0 with counter 0 gives wallSize - 2, but an
    // index further below zero than one wall would stay negative.
    if (index < 0) index += wallSize;
    *counter += 1;
    return index;
}

// ---- time-outs ----

BOOL CMyGameTable::IsTurnTimedOut() {
    // The unsigned subtraction still gives the right span when the tick counter wraps past zero.
    const DWORD since = GetTickCount() - m_dwStatusTick;
    // The turn state is tested before the claims state, so it decides when both bits are set. One
    // second of grace is added: a limit of 10 seconds ends at 11000 ms.
    if (m_dwStatus & STATUS_TURN)
        return static_cast<int64_t>(since) >= (static_cast<int64_t>(m_nDiscardSeconds) + 1) * 1000;
    if (!(m_dwStatus & STATUS_CLAIMS)) return TRUE;
    bool options = false;
    for (int s = 0; s < MJ_SEATS; ++s) options = options || m_dwClaimOptions[s] != 0;
    // With no claim option open on any seat there is nothing to wait for, so the time counts as up
    // at once.
    if (!options) return TRUE;
    return static_cast<int64_t>(since) >= (static_cast<int64_t>(m_nClaimSeconds) + 1) * 1000;
}

int CMyGameTable::ClaimWindowClosed(int seat) {
    if (IsOver()) return 0;
    const DWORD since = GetTickCount() - m_dwDiscardTick;
    // The window ends half a second early: 5 seconds give 4500 ms. Until then an open option of
    // any seat but this one and the one before it keeps the window open.
    if (static_cast<int64_t>(since) < static_cast<int64_t>(m_nClaimSeconds) * 1000 - 500) {
        const int prev = PrevSeat(seat);
        for (int s = 0; s < MJ_SEATS; ++s)
            if (s != seat && s != prev && m_dwClaimOptions[s] != 0) return 0;
    }
    // This test holds after the time is up as well: a claim priority still set on any seat keeps
    // the window from closing.
    for (int s = 0; s < MJ_SEATS; ++s)
        if (m_nClaimPriority[s] != 0) return 0;
    return 1;
}

int CMyGameTable::IsClaimTimedOut(int seat, DWORD* pElapsed) {
    if (seat != m_nActiveSeat || !(m_dwStatus & STATUS_CLAIMS)) return 0;
    const DWORD elapsed = GetTickCount() - m_dwTurnTick;
    // The elapsed time is written only once the seat and state tests have passed; on an early
    // return the caller's value is left as it was.
    if (pElapsed) *pElapsed = elapsed;
    if (static_cast<int64_t>(elapsed) > (static_cast<int64_t>(m_nClaimSeconds) + 2) * 1000) return 1;
    // Before the limit, the claim also counts as timed out when no other seat has an option left.
    for (int s = 0; s < MJ_SEATS; ++s)
        if (s != seat && m_dwClaimOptions[s] != 0) return 0;
    return 1;
}

// The grace here is three seconds, against one in IsTurnTimedOut, and the limit itself does not
// count: 10 seconds need more than 13000 ms. The seat argument is not used.
int CMyGameTable::IsDiscardTimedOut(int) {
    return static_cast<int64_t>(static_cast<DWORD>(GetTickCount() - m_dwTurnTick)) >
                   (static_cast<int64_t>(m_nDiscardSeconds) + 3) * 1000
               ? 1
               : 0;
}

int CMyGameTable::CopyHand(int seat, const int* hand, int count, int ignored, int* out) {
    if (count < 1) return 0;
    return CMJTable::CopyHand(seat, hand, count, ignored, out);
}

// ---- draws ----

int CMyGameTable::Draw(int seat) {
    // These resets come before the checks, so a draw that returns -1 has still ended the gang
    // chain and cleared the pending gang and the claims.
    m_nGangChain = 0;
    m_nReplacementStreak = 0;
    ClearPendingGang();
    ClearClaims();
    if (!IsSeat(seat) || IsWallExhausted()) return -1;
    const int size = static_cast<int>(m_arrWall.size());
    if (size < 1 || m_nWallSize < 1) return -1;
    int pos = ((m_nDrawCursor % size) + size) % size;
    // One taken place is stepped over, with a wrap at the wall's end; if the next one is taken
    // too, the draw fails below.
    if (m_arrWall[static_cast<size_t>(pos)].nState != TS_WALL) pos = (pos + 1) % size;
    MJWallRecord& r = m_arrWall[static_cast<size_t>(pos)];
    if (r.nTile < 0 || r.nState != TS_WALL) return -1;
    r.nState = TS_HAND;
    r.nOwner = seat;
    const int k = GetKind(r.nTile);
    if (MJ_IsValidKindIndex(k)) m_nKindCount[seat][k] += 1;
    m_nFrontDrawn += 1;
    m_nDrawCursor = (pos + 1) % size;
    m_nDraws[seat] += 1;
    // The result is a place in the wall, whereas DrawFromFarEnd returns the tile itself.
    return pos;
}

// Unlike Draw, this leaves the gang chain and the replacement streak alone, so a tile taken after
// a gang does not end the chain.
int CMyGameTable::DrawFromFarEnd(int seat) {
    if (!IsSeat(seat) || IsWallExhausted()) return -1;
    const int size = static_cast<int>(m_arrWall.size());
    if (size < 1) return -1;
    int reached = 0;
    int pos = MJ_MyNextTailWallIndex(m_nWallStart, m_nFarEnd, m_nWallSize, &m_nFarDrawn, &reached);
    // The place was worked out with m_nWallSize; this brings it into the range of the vector that
    // is really indexed.
    pos = ((pos % size) + size) % size;
    if (m_arrWall[static_cast<size_t>(pos)].nState != TS_WALL) pos = (pos + 1) % size;
    // The next place must still be in the wall: taking a tile that a hand
    // or a meld holds would count it twice.
    MJWallRecord& r = m_arrWall[static_cast<size_t>(pos)];
    if (r.nTile < 0 || r.nState != TS_WALL) return -1;
    CountIndex(seat, pos);
    r.nState = TS_HAND;
    r.nOwner = seat;
    m_nDraws[seat] += 1;
    return r.nTile;
}

int CMyGameTable::MakeAutoDiscard(int32_t* rec, int words) {
    // Words up to index 89 are written below, so a shorter record is refused before anything
    // changes.
    if (rec == nullptr || words < 90) return 0;
    for (int i = 26; i < 90; ++i) rec[i] = -1;
    rec[20] = 1;
    rec[25] = 1;
    const int seat = rec[W_TURN_SEAT];
    int pick = -1;
    // The search goes in wall order, not in the order of drawing, and takes the seat's first tile
    // that is not a flower.
    for (const MJWallRecord& r : m_arrWall)
        if (r.nState == TS_HAND && r.nOwner == seat &&
            !MJ_IsFlowerTile(r.nTile, m_nWildTile, m_nWildTile2, m_dwRuleOptions)) {
            pick = r.nTile;
            break;
        }
    // When the seat holds nothing but flowers, pick is still -1 and FirstSeatTile supplies the
    // tile instead.
    rec[26] = pick >= 0 ? pick : FirstSeatTile(seat);
    return 1;
}

// ---- melds ----

int CMyGameTable::ExecPeng(const int32_t* rec, int words) {
    m_nGangChain = 0;
    return CMJTable::ExecPeng(rec, words);
}

int CMyGameTable::ExecExposedGang(const int32_t* rec, int words) {
    m_nGangChain += 1;
    return CMJTable::ExecExposedGang(rec, words);
}

int CMyGameTable::ExecFlower(const int32_t* rec, int words) {
    if (rec == nullptr || words < CR_WORDS || !IsSeat(rec[W_TURN_SEAT])) return 0;
    // For a flower this word holds the tile; in a self gang the same word holds a seat.
    const int seat = rec[W_TURN_SEAT], tile = rec[W_TURN_FROM];
    m_nGangChain += 1;
    m_bFlowerLaid = 1;
    const int k = GetKind(tile);
    // The wild test comes first, so a wild tile that is also of one of the kinds below adds 2, not
    // 3.
    if (IsWildTile(tile))
        m_nFlowerExp[seat] += 2;
    else if (k == RED_DRAGON_KIND || (m_nPiziTile >= 0 && k == PiziKind()))
        m_nFlowerExp[seat] += 1;
    m_arrDiscards[seat].push_back(tile);
    return CMJTable::ExecFlower(rec, words);
}

int CMyGameTable::OnPeng(const int32_t* rec, int words) {
    // Two own tiles are read, from words 6 and 7, so the record must have at least 8 words.
    if (rec == nullptr || words <= W_TURN_OWN + 1 || !IsSeat(rec[W_TURN_SEAT])) return 0;
    // Each wild tile among the two is counted separately: two of them add 2 to m_nWildMelded and 4
    // to m_nFlowerExp.
    for (int i = 0; i < 2; ++i)
        if (rec[W_TURN_OWN + i] >= 0 && IsWildTile(rec[W_TURN_OWN + i])) {
            m_nWildMelded[rec[W_TURN_SEAT]] += 1;
            m_nFlowerExp[rec[W_TURN_SEAT]] += 2;
        }
    return 0;
}

int CMyGameTable::OnChi(const int32_t* rec, int words) {
    return OnPeng(rec, words);
}

// Tells whether the tiles match one of the seat's pengs, or one of its added gangs once the wild
// tile is filled in.
int CMyGameTable::HasPengOf(int seat, const int* tiles, int n) {
    if (!IsSeat(seat) || tiles == nullptr || n < 1) return 0;
    if (!AllDistinct(tiles, n)) return 0;
    std::vector<int> valid;
    for (int i = 0; i < n; ++i)
        if (tiles[i] != -1) valid.push_back(tiles[i]);
    for (const MJMeldRecord& m : m_arrPeng[seat])
        if (SameSet(valid.data(), static_cast<int>(valid.size()), m.nTiles, 3)) return 1;
    const int wild = m_nWildTile >= 0 ? GetKind(m_nWildTile) : 0;
    int k = 0;
    // The kind comes from the first tile that is not wild, since a wild tile says nothing about
    // which gang is meant. If there is none, k stays 0.
    for (int i = 0; i < n && i < 4 && k == 0; ++i)
        if (tiles[i] >= 0 && GetKind(tiles[i]) != wild) k = GetKind(tiles[i]);
    // The list's fourth place takes the meld's wild tile; a copy keeps the
    // caller's record as it was.
    std::vector<int> list(tiles, tiles + n);
    // At least four places are needed because index 3 is written below; three tiles give exactly
    // four, with -1 in the last.
    list.resize(static_cast<size_t>(n) + 1 < 4 ? 4 : static_cast<size_t>(n) + 1, -1);
    for (const MJMeldRecord& m : m_arrAddedGang[seat]) {
        if (m.nTiles[0] < 0 || GetKind(m.nTiles[0]) != k) continue;
        for (int i = 0; i < 4; ++i)
            if (m.nTiles[i] >= 0 && IsWildTile(m.nTiles[i])) list[3] = m.nTiles[i];
        if (SameSet(m.nTiles, 4, list.data(), n + 1)) return 1;
    }
    return 0;
}

// ---- the gang finder and the variant's self gang ----

namespace {
struct GangLists {
    int a[MJ_KIND_SLOTS] = {}, b[MJ_KIND_SLOTS] = {}, c[MJ_KIND_SLOTS] = {}, d[MJ_KIND_SLOTS] = {};
};

// Which of the finder's three tests a kind meets (0 none).
int GangCase(const GangLists& g, int k, int excludedKind, bool wild) {
    if (wild) return 0;
    // Only this test minds the red dragon and the excluded kind; a kind stopped here can still
    // meet one of the two tests below.
    if (g.a[k] == 4 && g.b[k] != 4 && k != CMyGameTable::RED_DRAGON_KIND && k != excludedKind) return 1;
    if (g.b[k] == 2 && g.c[k] == 1) return 2;
    if (g.d[k] == 3 && g.c[k] == 1) return 3;
    return 0;
}

// Wild kinds are barred from gangs only while the wild rule is on and wild tiles may not stand at
// their own face.
bool WildRefusedKind(int k, int w1, int w2, DWORD rule) {
    return (rule & MJ_RULE_WILD) && !(rule & MJ_RULE_WILD_OWN_FACE) && MJ_CallWildKind(k, w1, w2, rule);
}
}  // namespace

int MJ_MyFindAnyGang(const int* list1, const int* list2, const int* list3, const int* list4, int count,
                     int w1, int w2, DWORD rule, int* out, int excluded) {
    if (out == nullptr || count < 1) return 0;
    // Clearing comes before the null checks on the lists, so a caller that gets 0 here finds only
    // -1 in its output.
    FillMinusOne(out, count);
    if (list1 == nullptr || list2 == nullptr || list3 == nullptr || list4 == nullptr) return 0;
    GangLists g;
    MJ_CountTileKinds(list1, count, g.a, rule);
    MJ_CountTileKinds(list2, count, g.b, rule);
    MJ_CountTileKinds(list3, count, g.c, rule);
    MJ_CountTileKinds(list4, count, g.d, rule);
    // Kind 0 stands for no exclusion, as the loop below starts at 1.
    const int excludedKind = excluded >= 0 ? MJ_GetTileKind(excluded, rule) : 0;
    // The lowest kind that meets a test wins, and later kinds are not looked at.
    for (int k = 1; k <= MJ_MAX_KIND; ++k) {
        const int which = GangCase(g, k, excludedKind, WildRefusedKind(k, w1, w2, rule));
        if (!which) continue;
        const int max = count < 4 ? count : 4;
        int found = MJ_ListTilesOfKind(list1, count, k, out, max, rule);
        // Three tiles of the kind are filled up to four with one tile of the first wild kind, if
        // list1 has one.
        if (found == 3 && w1 >= 0 && max == 4) {
            const int wk = MJ_GetTileKind(w1, rule);
            for (int i = 0; i < count && found < 4; ++i)
                if (list1[i] >= 0 && MJ_GetTileKind(list1[i], rule) == wk) out[found++] = list1[i];
        }
        if (which == 1) WriteLog("杠");
        return MJ_CLAIM_GANG;
    }
    return 0;
}

int CMyGameTable::ValidateSelfGang(const int32_t* rec, int words) {
    if (rec == nullptr || words < W_TURN_OWN + 2) return 0;
    const int c = rec[W_TURN_SEAT], d = rec[W_TURN_FROM], t = rec[W_TURN_TILE];
    if (!IsSeat(c) || c != m_nActiveSeat || IsOver() || !(m_dwStatus & STATUS_TURN) || c != d) return 0;
    const int own[2] = {rec[W_TURN_OWN], rec[W_TURN_OWN + 1]};
    if (!HoldsAll(c, own, 2)) return 0;
    if (GetTileOwner(t) != c || GetTileState(t) != TS_HAND) return 0;
    const int three[3] = {own[0], own[1], t};
    const int k = GetKind(t);
    // The three tiles must be different tiles of one kind, so naming the same tile twice does not
    // pass.
    if (!AllDistinct(three, 3) || !MJ_IsValidKindIndex(k) || GetKind(own[0]) != k || GetKind(own[1]) != k)
        return 0;
    if (WildRefusedKind(k, m_nWildTile, m_nWildTile2, m_dwRuleOptions)) return 0;
    // Three tiles of the indicator's kind are a gang of their own.
    const int indicator = GetWallTile(m_nFarEnd);
    const int riffKind = indicator >= 0 ? GetKind(indicator) : 0;
    // The indicator's kind is accepted with the three named tiles alone; it does not go through
    // the count of four below.
    if (k == riffKind) return 1;
    // Any other kind is a concealed gang: the finder must see four of it in
    // the hand (its first test), counted with the seat's pengs and gangs as
    // the client view counts them.
    enum { N = 64 };
    int hand[N], pengs[N], gangs[N];
    ListSeatTiles(c, hand, N);
    FillMinusOne(pengs, N);
    FillMinusOne(gangs, N);
    int p = 0, g = 0;
    for (const MJMeldRecord& m : m_arrPeng[c])
        for (int i = 0; i < 4 && p < N; ++i)
            if (m.nTiles[i] >= 0) pengs[p++] = m.nTiles[i];
    for (const MJMeldRecord& m : m_arrConcealedGang[c])
        for (int i = 0; i < 4 && g < N; ++i)
            if (m.nTiles[i] >= 0) gangs[g++] = m.nTiles[i];
    GangLists lists;
    MJ_CountTileKinds(hand, N, lists.a, m_dwRuleOptions);
    MJ_CountTileKinds(pengs, N, lists.b, m_dwRuleOptions);
    MJ_CountTileKinds(hand, N, lists.c, m_dwRuleOptions);
    MJ_CountTileKinds(gangs, N, lists.d, m_dwRuleOptions);
    // Only the first test is accepted: a kind that meets just the second or third is refused. Wild
    // is passed as false because wild kinds were already turned away above.
    return GangCase(lists, k, riffKind, false) == 1 ? 1 : 0;
}

// Only the record's length and the seat are checked here, so the rules of the gang must have been
// tested by ValidateSelfGang beforehand. The result is 0 in either case.
int CMyGameTable::ExecSelfGang(const int32_t* rec, int words) {
    if (rec == nullptr || words < W_TURN_OWN + 2 || !IsSeat(rec[W_TURN_SEAT])) return 0;
    const int c = rec[W_TURN_SEAT], d = rec[W_TURN_FROM], t = rec[W_TURN_TILE];
    m_nReplacementStreak += 1;
    m_nGangChain += 1;
    ClearPendingGang();
    const int tiles[3] = {rec[W_TURN_OWN], rec[W_TURN_OWN + 1], t};
    for (int tl : tiles) SetTileState(tl, TS_GANG);
    // The meld keeps the three named tiles, and its fourth place stays -1, which readers of the
    // meld must skip.
    m_arrConcealedGang[c].push_back(MJMeldRecord{{tiles[0], tiles[1], t, -1}, d, {0, 0}});
    for (int tl : tiles) UncountTile(c, tl);
    AfterGang(c);
    ActivateAfterGang(c);
    OnConcealedGang(rec, words);
    return 0;
}
