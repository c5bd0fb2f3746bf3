// Turns of the mahjong table: phase bits, the banker bid, discards and the
// claim options they open, time limits, claim validation and execution into
// melds, and the pending gang that other seats may rob.
//
// Sections: phases; banker bid; time limits; discards and claim options;
// validation; pending gang and claims; executions.
#include <algorithm>
#include <cstdint>

#include "platform/base/Clock.h"
#include "rules/MJTable.h"
#include "util/FrameUtil.h"

namespace {

// Milliseconds since a tick, signed so that limits below zero compare sanely.
int64_t Since(DWORD tick) {
    // The subtraction is done in DWORD and wraps, so a counter rollover between the two readings
    // does no harm: from 0xFFFFFFF0 to 0x10 gives 32.
    return static_cast<int64_t>(static_cast<DWORD>(GetTickCount() - tick));
}

}  // namespace

// ---- phases ----

void CMJTable::EnterClaimPhase() {
    // The waits for other seats' claims do not count from this stamp: ClaimWindowClosed and the
    // MustWait methods read m_dwDiscardTick or m_dwGangTick.
    m_dwStatusTick = GetTickCount();
    // The turn and claims bits are swapped, not stacked. Peng, chi and exposed gang validate only
    // under STATUS_CLAIMS; concealed and added gangs and flowers only under STATUS_TURN.
    RemoveStatus(STATUS_AFTER_MELD | STATUS_TURN);
    AddStatus(STATUS_CLAIMS);
}

void CMJTable::EnterTurnPhase() {
    RemoveStatus(STATUS_AFTER_MELD | STATUS_CLAIMS);
    AddStatus(STATUS_TURN);
}

// The claimer goes straight into a turn without drawing. STATUS_AFTER_PENG records that, and
// CanWinSelfDrawn refuses while it is set.
void CMJTable::AfterPeng(int) {
    RemoveStatus(STATUS_CLAIMS);
    AddStatus(STATUS_TURN | STATUS_AFTER_PENG);
}

// Works like AfterPeng, with a bit of its own; CanWinSelfDrawn tests both.
void CMJTable::AfterChi(int) {
    RemoveStatus(STATUS_CLAIMS);
    AddStatus(STATUS_TURN | STATUS_AFTER_CHI);
}

// A gang or flower is followed by a replacement tile, so the chi and peng marks must go: left set,
// they would make CanWinSelfDrawn refuse a win on that tile.
void CMJTable::AfterGang(int) {
    RemoveStatus(STATUS_AFTER_CHI | STATUS_AFTER_PENG | STATUS_CLAIMS);
    AddStatus(STATUS_TURN | STATUS_AFTER_GANG);
}

// Returns the stored seat rather than the argument, so the caller sees what SetActiveSeat really
// left in place.
int CMJTable::MakeActive(int seat) {
    SetActiveSeat(seat);
    return m_nActiveSeat;
}

int CMJTable::ActivateAfterGang(int seat) {
    SetActiveSeat(seat);
    return m_nActiveSeat;
}

int CMJTable::AdvanceTurn() {
    SetActiveSeat(NextSeat(m_nActiveSeat));
    return m_nActiveSeat;
}

int CMJTable::KeepTurn() {
    return m_nActiveSeat;
}

// The validators ask this first, so no claim is accepted once the round is settled.
int CMJTable::IsNotSettled() {
    return (m_dwStatus & STATUS_SETTLED) ? 0 : 1;
}

void CMJTable::ClearOutcome() {
    m_dwRoundOutcome = 0;
}

// ---- banker bid ----

int CMJTable::PlaceBid(const int32_t* record, int words, int* pDone) {
    // Cleared before the checks, so a refused bid can never leave a stale "done" with the caller.
    if (pDone != nullptr) *pDone = 0;
    // ClaimWord is given the length because the record has not been checked yet; the direct
    // indexing further down relies on the words test that follows.
    const int seat = ClaimWord(record, words, CR_SEAT);
    // A full ring takes no more bids: the records are never overwritten.
    if (words < CR_WORDS || !IsValidSeat(seat) || m_nBidCount >= BID_RECORDS) return 0;
    // A bid travels in a claim record: CR_OTHER holds the flag and CR_TILE the value. Only a bid
    // with flag 0 can become the banker's bid.
    const int flag = record[CR_OTHER], value = record[CR_TILE];
    int32_t* bid = m_BidRing[m_nBidCount];
    m_nBidCount += 1;
    std::fill(bid, bid + BID_WORDS, 0);
    bid[0] = seat;
    bid[1] = flag;
    bid[2] = value;

    const bool low = (m_dwRuleOptions & MJ_RULE_LOW_BID) != 0;
    bool done = false;
    // A bid that reaches the limit ends the bidding at once and skips the comparison with earlier
    // bids. With m_nBidHigh at 3, a bid of 3 closes it while a 2 lets it go on; under the low rule
    // the test is mirrored against m_nBidLow.
    if (flag == 0 && (low ? value <= m_nBidLow : value >= m_nBidHigh)) {
        m_nBid = value;
        m_nBanker = seat;
        done = true;
    } else if ((m_dwRuleOptions & MJ_RULE_BID_CLOSES) && m_nBidCount >= Seats()) {
        // Without a limit bid, bidding closes only under MJ_RULE_BID_CLOSES, once there are as
        // many records as seats. Passes count as records too.
        done = true;
        bool any = false;
        // Bids are replayed in the order they were placed, against the value m_nBid already has.
        // In a high game starting at 1, bids of 2, 3 and 3 from seats 0, 1 and 2 leave seat 2 as
        // banker with 3.
        for (int i = 0; i < Seats() && i < m_nBidCount; ++i) {
            const int32_t* b = m_BidRing[i];
            if (b[1] != 0) continue;
            any = true;
            // Of equal bids the later one wins.
            if (low ? b[2] <= m_nBid : b[2] >= m_nBid) {
                m_nBid = b[2];
                m_nBanker = b[0];
            }
        }
        // When every seat passed, the banker stays who it was and only the bid falls back to its
        // default.
        if (!any) m_nBid = m_nBidDefault;
    }
    if (done) {
        if (pDone != nullptr) *pDone = 1;
    } else {
        // The turn moves on only while bidding is open; after the closing bid the active seat is
        // left for FinishBidding to set.
        SetActiveSeat(NextSeat(m_nActiveSeat));
    }
    // The result says that the bid was recorded. Whether it closed the bidding is told only
    // through pDone.
    return 1;
}

// PlaceBid does not call this itself, so the caller has to once pDone reports 1. The teams are
// made last because the banker must be final by then.
int CMJTable::FinishBidding() {
    RemoveStatus(STATUS_BIDDING);
    SetActiveSeat(m_nBanker);
    MakeBankerTeams();
    return 1;
}

// ---- time limits ----

int CMJTable::IsClaimTimedOut(int, DWORD* pElapsed) {
    // The elapsed time is handed out whether or not the limit has passed, so a caller can also use
    // it to show the time left.
    const DWORD elapsed = GetTickCount() - m_dwTurnTick;
    if (pElapsed != nullptr) *pElapsed = elapsed;
    // Two seconds of grace are added and the comparison is strict: with m_nClaimSeconds at 10,
    // 12000 ms is still in time and 12001 ms is not. Widening to 64 bits keeps the product from
    // overflowing.
    return static_cast<int64_t>(m_nClaimSeconds + 2) * 1000 < static_cast<int64_t>(elapsed) ? 1 : 0;
}

// Has the same two seconds of grace as IsClaimTimedOut and reads the same m_dwTurnTick, but takes
// its limit from m_nDiscardSeconds.
int CMJTable::IsDiscardTimedOut(int) {
    return static_cast<int64_t>(m_nDiscardSeconds + 2) * 1000 < Since(m_dwTurnTick) ? 1 : 0;
}

int CMJTable::ClaimWindowClosed(int seat) {
    if (!IsNotSettled()) return 0;
    // The window closes half a second before the full limit, for example at 9500 ms with a limit
    // of 10 seconds, whatever options are still open.
    if (Since(m_dwDiscardTick) >= static_cast<int64_t>(m_nClaimSeconds) * 1000 - 500) return 1;
    // When seat is the next to play, the seat before it is the discarder. Neither of the two can
    // hold the window open; an option left with some other seat does.
    const int prev = PrevSeat(seat);
    for (int s = 0; s < MJSeats(); ++s)
        if (s != seat && s != prev && m_dwClaimOptions[s] != 0) return 0;
    return 1;
}

// Tells whether a lesser claim has to be held back because another seat may still win on the same
// tile. It reads the options Discard stored, so ClearClaims ends the wait.
int CMJTable::MustWaitForWin(const int32_t* record, int words) {
    const int claimer = ClaimWord(record, words, CR_SEAT);
    // Waiting stops one second before the limit, at 9000 ms for 10 seconds, so an idle seat cannot
    // block the claim for the whole window.
    if (Since(m_dwDiscardTick) >= static_cast<int64_t>(m_nClaimSeconds) * 1000 - 1000) return 0;
    for (int s = 0; s < MJSeats(); ++s)
        if (s != claimer && (m_dwClaimOptions[s] & MJ_CLAIM_HU)) return 1;
    return 0;
}

// Like MustWaitForWin, but another seat's peng or gang also holds the claim back. Chi is absent
// from the mask, so a chi option never delays another claim.
int CMJTable::MustWaitForClaims(const int32_t* record, int words) {
    const int claimer = ClaimWord(record, words, CR_SEAT);
    if (Since(m_dwDiscardTick) >= static_cast<int64_t>(m_nClaimSeconds) * 1000 - 1000) return 0;
    for (int s = 0; s < MJSeats(); ++s)
        if (s != claimer && (m_dwClaimOptions[s] & (MJ_CLAIM_PENG | MJ_CLAIM_GANG | MJ_CLAIM_HU))) return 1;
    return 0;
}

namespace {
// Some seat other than the two could rob the gang tile.
int AnyRobber(CMJTable& t, int a, int b, int tile, int seats) {
    // Stored claim options cannot answer this: Discard worked them out for a win on a discard,
    // while robbing is its own way of winning. Each seat is therefore tested afresh with cleared
    // scratch details.
    for (int s = 0; s < seats; ++s) {
        if (s == a || s == b) continue;
        huDetails scratch;
        scratch.Clear();
        if (t.TestWin(s, tile, &scratch, MJ_WIN_ROB_GANG) & MJ_CLAIM_HU) return 1;
    }
    return 0;
}
}  // namespace

int CMJTable::MustWaitForRobbers(const int32_t* record, int words) {
    if (words < CR_WORDS || record == nullptr) return 0;
    // Counts from the discard, unlike MustWaitForGangRobbers, which counts from the moment the
    // gang was marked as pending.
    if (Since(m_dwDiscardTick) >= static_cast<int64_t>(m_nClaimSeconds) * 1000 - 1000) return 0;
    return AnyRobber(*this, record[CR_SEAT], record[CR_OTHER], record[CR_TILE], MJSeats());
}

int CMJTable::MustWaitForGangRobbers(const int32_t* record, int words) {
    if (words < CR_WORDS || record == nullptr) return 0;
    // MarkPendingGang sets this tick and ClearPendingGang zeroes it. With no gang pending, Since
    // therefore returns the whole counter value, which is normally far past the limit.
    if (Since(m_dwGangTick) >= static_cast<int64_t>(m_nClaimSeconds) * 1000 - 1000) return 0;
    return AnyRobber(*this, record[CR_SEAT], record[CR_OTHER], record[CR_TILE], MJSeats());
}

// ---- discards and claim options ----

int CMJTable::Discard(int seat, const int* tiles, int n) {
    // Only tiles the seat holds: anything else would take a tile out of
    // another hand or the wall and leave the counts wrong.
    if (!IsMJSeat(seat) || tiles == nullptr || n < 1 || tiles[0] < 0 || !HoldsAll(seat, tiles, n)) return 0;
    // A discard ends the chain of replacement draws that gangs and flowers build up.
    m_nReplacementStreak = 0;
    // Must go before new claims open: with the rob bits left set, the earlier gang could still be
    // robbed after its seat had played on.
    ClearPendingGang();
    for (int i = 0; i < n; ++i) {
        // Negative entries are empty slots. For the others the state and the count change but the
        // owner does not, and the claim validators rely on that when they compare GetTileOwner
        // with the discarder named in the record.
        if (tiles[i] < 0) continue;
        SetTileState(tiles[i], TS_DISCARDED);
        UncountTile(seat, tiles[i]);
    }
    const int tile = tiles[0];
    m_dwDiscardTick = GetTickCount();
    // The newest discard has to be last in the row, since IsLastDiscard accepts only the back
    // element.
    m_arrDiscards[seat].push_back(tile);
    if (IsWildTile(tile))
        OnWildDiscard(seat, tile);
    else
        OnPlainDiscard(seat, tile);
    const int next = NextSeat(seat);
    for (int s = 0; s < MJSeats(); ++s) {
        huDetails scratch;
        scratch.Clear();
        // Only the seat after the discarder is asked for the full meld mask. The others are never
        // asked about chi, only about peng, gang and a win.
        const int ways = s == next ? MJ_CLAIM_MELDS : MJ_CLAIM_PENG | MJ_CLAIM_GANG;
        m_dwClaimOptions[s] = static_cast<DWORD>(GetClaimOptions(s, tile, &scratch, ways | MJ_CLAIM_HU));
    }
    // This needs a second pass: IsOnlyClaimant compares the options of all seats, so it can be
    // asked only after the first loop has filled them all in.
    for (int s = 0; s < MJSeats(); ++s)
        if (IsOnlyClaimant(s, seat)) m_dwClaimFlags[s] |= MJ_CLAIM_FLAG_ONLY;
    return 1;
}

int CMJTable::OnWildDiscard(int seat, int) {
    if (!IsMJSeat(seat)) return 0;
    m_nWildDiscards[seat] += 1;
    if (m_dwRuleOptions & MJ_RULE_WILD_RUNS) {
        // Only one run is tracked at a time. Another seat's wild discard neither extends nor ends
        // it: wilds from seats 0, 1 and 0 leave seat 0 with a run of 2. While the run is open,
        // peng, chi and exposed gang claims are refused.
        if (m_nWildRunSeat == -1 || m_nWildRunLength == 0) {
            m_nWildRunSeat = seat;
            m_nWildRunLength = 1;
        } else if (m_nWildRunSeat == seat) {
            m_nWildRunLength += 1;
        }
    }
    return m_nWildDiscards[seat];
}

int CMJTable::OnPlainDiscard(int seat, int) {
    // Only the seat that owns the run can end it, by discarding a plain tile; other seats' plain
    // discards leave it open.
    if (m_nWildRunSeat != seat) return 0;
    m_nWildRunSeat = -1;
    m_nWildRunLength = 0;
    return 1;
}

// Each helper's result is merged straight into the mask, so it has to be a claim bit and not a
// plain yes. The caller narrows the search through ways, and rule options can still switch off chi
// or the win.
int CMJTable::GetClaimOptions(int seat, int tile, huDetails* hu, int ways) {
    int options = 0;
    if (ways & MJ_CLAIM_PENG) options |= CanPeng(seat, tile);
    if (ways & MJ_CLAIM_GANG) options |= CanGang(seat, tile, GANG_EXPOSED);
    if ((ways & MJ_CLAIM_CHI) && !(m_dwRuleOptions & MJ_RULE_NO_CHI)) options |= CanChi(seat, tile);
    if ((ways & MJ_CLAIM_HU) && !(m_dwRuleOptions & MJ_RULE_NO_DISCARD_WIN))
        options |= TestWin(seat, tile, hu, MJ_WIN_DISCARD);
    return options;
}

int CMJTable::IsOnlyClaimant(int seat, int discarder) {
    // An empty option mask is refused here, so the flag can only go to a seat that has something
    // to claim.
    if (!IsMJSeat(seat) || seat == discarder || m_dwClaimOptions[seat] == 0) return 0;
    for (int s = 0; s < MJSeats(); ++s)
        if (s != seat && s != discarder && m_dwClaimOptions[s] != 0) return 0;
    // Chi belongs to the seat right after the discarder, so a mask with chi in any other place
    // does not qualify.
    if ((m_dwClaimOptions[seat] & MJ_CLAIM_CHI) && seat != NextSeat(discarder)) return 0;
    return 1;
}

// Works on the seat's kind counts, so it says only that some tiles in hand would do. The tiles a
// claim really names are checked in ValidatePeng.
int CMJTable::CanPeng(int seat, int tile) {
    if (!IsMJSeat(seat)) return 0;
    return MJ_CanPeng(m_nKindCount[seat], tile, m_nWildTile, m_nWildTile2, m_dwRuleOptions);
}

int CMJTable::CanChi(int seat, int tile) {
    if (!IsMJSeat(seat)) return 0;
    return MJ_CanChi(m_nKindCount[seat], tile, m_nWildTile, m_nWildTile2, m_dwRuleOptions);
}

int CMJTable::CanFlower(int seat, int tile) {
    if (!IsMJSeat(seat)) return 0;
    return MJ_CanFlower(m_nKindCount[seat], tile, m_nWildTile, m_nWildTile2, m_dwRuleOptions);
}

int CMJTable::CanGang(int seat, int tile, int mode) {
    if (!IsMJSeat(seat)) return 0;
    // Exposed and concealed gangs are judged from the kind counts, an added gang from the pengs
    // already laid down. An unknown mode allows nothing.
    switch (mode) {
        case GANG_EXPOSED:
            return MJ_CanExposedGang(m_nKindCount[seat], tile, m_nWildTile, m_nWildTile2, m_dwRuleOptions);
        case GANG_CONCEALED: {
            // The rule function reports which kind it found, but callers here need only its
            // result, so the kind is dropped.
            int kind = 0;
            return MJ_FindConcealedGangKind(m_nKindCount[seat], tile, m_nWildTile, m_nWildTile2,
                                            m_dwRuleOptions, &kind);
        }
        case GANG_ADDED:
            return CanAddGang(seat, tile);
        default:
            return 0;
    }
}

int CMJTable::CanAddGang(int seat, int tile) {
    if (!IsMJSeat(seat)) return 0;
    // ExecPeng stores the claimer's own tiles first and the claimed one third, so the kind of the
    // peng is judged by one of its own tiles.
    for (const MJMeldRecord& m : m_arrPeng[seat])
        if (SameKind(m.nTiles[0], tile)) return 2;
    return 0;
}

int CMJTable::SameKind(int a, int b) {
    // Negative ids never match, so two empty slots are not taken for a pair.
    return a >= 0 && b >= 0 && GetKind(a) == GetKind(b) ? 1 : 0;
}

int CMJTable::IndexOfTile(const int* tiles, int n, int tile) {
    if (tiles == nullptr) return -1;
    for (int i = 0; i < n; ++i)
        if (tiles[i] == tile) return i;
    return -1;
}

int CMJTable::HasPengOf(int seat, const int* tiles, int n) {
    if (!IsMJSeat(seat) || tiles == nullptr || !AllDistinct(tiles, n)) return 0;
    // The tiles may come in any order. Only the first three slots are compared because ExecPeng
    // fills the fourth with -1.
    for (const MJMeldRecord& m : m_arrPeng[seat])
        if (SameSet(m.nTiles, 3, tiles, n)) return 1;
    return 0;
}

int CMJTable::RemovePengOf(int seat, const int* tiles, int n) {
    if (!IsMJSeat(seat) || tiles == nullptr || !AllDistinct(tiles, n)) return 0;
    std::vector<MJMeldRecord>& list = m_arrPeng[seat];
    for (size_t i = 0; i < list.size(); ++i)
        if (SameSet(list[i].nTiles, 3, tiles, n)) {
            // Returning right after the erase matters: the later records have shifted down, and
            // one call removes one peng only.
            list.erase(list.begin() + static_cast<ptrdiff_t>(i));
            return 1;
        }
    return 0;
}

int CMJTable::HasAddedGangWith(int seat, const int* tiles, int n) {
    if (!IsMJSeat(seat) || tiles == nullptr) return 0;
    // ExecAddedGang itself does not take the peng out of m_arrPeng, so this search is how
    // ValidateAddedGang learns that a peng has already been extended.
    for (const MJMeldRecord& m : m_arrAddedGang[seat])
        if (ContainsAll(m.nTiles, 4, tiles, n)) return 1;
    return 0;
}

int CMJTable::CopyHand(int, const int* hand, int count, int, int* out) {
    if (!IsNotSettled() || out == nullptr) return 0;
    // out must have room for MJ_KIND_SLOTS entries whatever the count: slots past the hand are set
    // to -1, and a null hand gives nothing but -1.
    const int n = hand == nullptr ? 0 : std::clamp(count, 0, static_cast<int>(MJ_KIND_SLOTS));
    for (int i = 0; i < MJ_KIND_SLOTS; ++i) out[i] = i < n ? hand[i] : -1;
    return 1;
}

// ---- validation ----

namespace {
// A claim record unpacked by field. Peng and chi use the first two entries of own, gangs use all
// three.
struct Claim {
    int seat, other, tile, own[3], gangKind;
};
bool ReadClaim(const int32_t* record, int words, Claim& c) {
    // On failure c is left unset, so callers must stop at once. On success the values are copied
    // as they came, and seats still need IsMJSeat before they index an array.
    if (record == nullptr || words < CMJTable::CR_WORDS) return false;
    c.seat = record[CMJTable::CR_SEAT];
    c.other = record[CMJTable::CR_OTHER];
    c.tile = record[CMJTable::CR_TILE];
    for (int i = 0; i < 3; ++i) c.own[i] = record[CMJTable::CR_OWN + i];
    c.gangKind = record[CMJTable::CR_GANG_KIND];
    return true;
}
}  // namespace

// A claim on a discard takes the tile that was just discarded, never an
// older one still lying in the discarder's row.
bool CMJTable::IsLastDiscard(int seat, int tile) const {
    return IsMJSeat(seat) && !m_arrDiscards[seat].empty() && m_arrDiscards[seat].back() == tile;
}

int CMJTable::ValidatePeng(const int32_t* record, int words) {
    Claim c;
    if (!IsNotSettled() || !ReadClaim(record, words, c)) return 0;
    if (!(m_dwStatus & STATUS_CLAIMS) || !IsMJSeat(c.seat) || !IsMJSeat(c.other) || c.seat == c.other)
        return 0;
    // Also makes sure the two tiles differ, so one tile cannot be offered twice.
    if (!HoldsAll(c.seat, c.own, 2)) return 0;
    // A discard keeps its owner, so the owner must be the seat the record names as discarder. The
    // state shows that no earlier claim has turned the tile into part of a meld.
    if (GetTileOwner(c.tile) != c.other || GetTileState(c.tile) != TS_DISCARDED) return 0;
    if (!IsLastDiscard(c.other, c.tile)) return 0;
    if (m_nWildRunSeat != -1 && m_nWildRunLength != 0) return 0;
    // Two separate questions: CanPeng asks whether the whole hand allows a peng, and
    // MJ_FindPengTiles whether these two tiles make it.
    if (!CanPeng(c.seat, c.tile)) return 0;
    int out[2];
    return MJ_FindPengTiles(c.own, 2, c.tile, m_nWildTile, m_nWildTile2, m_dwRuleOptions, out) ? 1 : 0;
}

int CMJTable::ValidateChi(const int32_t* record, int words) {
    Claim c;
    if (!IsNotSettled() || !ReadClaim(record, words, c)) return 0;
    // Chi needs the claimer to be the active seat while claims are open, so the turn must already
    // have moved on from the discarder.
    if (c.seat != m_nActiveSeat || !(m_dwStatus & STATUS_CLAIMS)) return 0;
    if (!IsMJSeat(c.seat) || !IsMJSeat(c.other) || c.seat == c.other || c.seat != NextSeat(c.other)) return 0;
    if (!HoldsAll(c.seat, c.own, 2)) return 0;
    if (GetTileOwner(c.tile) != c.other || GetTileState(c.tile) != TS_DISCARDED) return 0;
    if (!IsLastDiscard(c.other, c.tile)) return 0;
    if (m_nWildRunSeat != -1 && m_nWildRunLength != 0) return 0;
    if (!CanChi(c.seat, c.tile)) return 0;
    int out[2];
    MJ_FindChiPairs(c.own, 2, c.tile, m_nWildTile, m_nWildTile2, m_dwRuleOptions, out);
    // The answer is read from the first slot of the output; a negative value there means that no
    // pair was found.
    return out[0] >= 0 ? 1 : 0;
}

int CMJTable::ValidateExposedGang(const int32_t* record, int words) {
    Claim c;
    if (!IsNotSettled() || !ReadClaim(record, words, c)) return 0;
    if (!(m_dwStatus & STATUS_CLAIMS) || !IsMJSeat(c.seat) || !IsMJSeat(c.other) || c.seat == c.other)
        return 0;
    if (!HoldsAll(c.seat, c.own, 3)) return 0;
    if (GetTileOwner(c.tile) != c.other || GetTileState(c.tile) != TS_DISCARDED) return 0;
    if (!IsLastDiscard(c.other, c.tile)) return 0;
    if (m_nWildRunSeat != -1 && m_nWildRunLength != 0) return 0;
    if (!CanGang(c.seat, c.tile, GANG_EXPOSED)) return 0;
    int out[3];
    return MJ_FindExposedGangTiles(c.own, 3, c.tile, m_nWildTile, m_nWildTile2, m_dwRuleOptions, out) ? 1 : 0;
}

int CMJTable::ValidateConcealedGang(const int32_t* record, int words) {
    Claim c;
    if (!IsNotSettled() || !ReadClaim(record, words, c)) return 0;
    // The record must name the claimer as its own source, since all four tiles come from that
    // seat's hand.
    if (c.seat != m_nActiveSeat || !(m_dwStatus & STATUS_TURN) || c.other != c.seat || !IsMJSeat(c.seat))
        return 0;
    if (!HoldsAll(c.seat, c.own, 3)) return 0;
    if (GetTileOwner(c.tile) != c.seat || GetTileState(c.tile) != TS_HAND) return 0;
    const int four[4] = {c.own[0], c.own[1], c.own[2], c.tile};
    // The tile named twice would make a gang of three tiles.
    if (!AllDistinct(four, 4)) return 0;
    if (!CanGang(c.seat, c.tile, GANG_CONCEALED)) return 0;
    int out[4];
    return MJ_FindConcealedGangTiles(four, 4, c.tile, m_nWildTile, m_nWildTile2, m_dwRuleOptions, out) ? 1
                                                                                                       : 0;
}

int CMJTable::ValidateAddedGang(const int32_t* record, int words) {
    Claim c;
    if (!IsNotSettled() || !ReadClaim(record, words, c)) return 0;
    if (c.seat != m_nActiveSeat || !(m_dwStatus & STATUS_TURN) || c.other != c.seat || !IsMJSeat(c.seat))
        return 0;
    // Here own names the three tiles of a peng on the table, which no longer count as held, so the
    // meld list is searched instead of calling HoldsAll.
    if (!HasPengOf(c.seat, c.own, 3)) return 0;
    // A peng takes one added gang: each tile lies in one place.
    if (HasAddedGangWith(c.seat, c.own, 3)) return 0;
    if (GetTileOwner(c.tile) != c.seat || GetTileState(c.tile) != TS_HAND) return 0;
    // The fourth tile must be of the peng's own kind, not of another peng's.
    if (!SameKind(c.tile, c.own[0])) return 0;
    return CanGang(c.seat, c.tile, GANG_ADDED) ? 1 : 0;
}

// Checks only the phase and where the tiles lie; matching kinds and rule options are left to the
// two full validators. A concealed gang gives 0, as it does in MarkPendingGang.
int CMJTable::ValidateGangTiles(const int32_t* record, int words) {
    Claim c;
    if (!IsNotSettled() || !ReadClaim(record, words, c)) return 0;
    if (c.gangKind == GANG_EXPOSED)
        return (m_dwStatus & STATUS_CLAIMS) && HoldsAll(c.seat, c.own, 3) &&
                       GetTileOwner(c.tile) == c.other && GetTileState(c.tile) == TS_DISCARDED &&
                       IsLastDiscard(c.other, c.tile)
                   ? 1
                   : 0;
    if (c.gangKind == GANG_ADDED)
        return (m_dwStatus & STATUS_TURN) && HasPengOf(c.seat, c.own, 3) &&
                       !HasAddedGangWith(c.seat, c.own, 3) && GetTileOwner(c.tile) == c.other &&
                       GetTileState(c.tile) == TS_HAND
                   ? 1
                   : 0;
    return 0;
}

int CMJTable::ValidateFlower(const int32_t* record, int words) {
    if (!IsNotSettled() || record == nullptr || words < CR_WORDS) return 0;
    // For a flower the tile travels in CR_OTHER, not in CR_TILE; ExecFlower and ReplaceFlower
    // follow the same layout.
    const int seat = record[CR_SEAT], tile = record[CR_OTHER];
    if (seat != m_nActiveSeat || !(m_dwStatus & STATUS_TURN) || !IsMJSeat(seat)) return 0;
    if (!SeatHoldsTile(seat, tile)) return 0;
    return CanFlower(seat, tile) ? 1 : 0;
}

int CMJTable::ValidateWinClaim(const int32_t* record, int words) {
    if (!IsNotSettled() || record == nullptr || words < CR_WORDS) return 0;
    const int seat = record[CR_SEAT], from = record[CR_OTHER], tile = record[CR_TILE];
    // A win record reuses the first own slot for the way of winning, while CR_ROBBED tells which
    // kind of gang is being robbed.
    const int way = record[CR_OWN], robbed = record[CR_ROBBED];
    // The ways are tried in a fixed order of robbing, discard and self-drawn, and the first that
    // matches decides the result.
    if (MJ_HasWay(way, MJ_WIN_ROB_GANG)) {
        if (robbed == GANG_EXPOSED) return CanRobExposedGang(seat, from, tile);
        if (robbed == GANG_ADDED) return CanRobAddedGang(seat, from, tile);
        return 0;
    }
    if (MJ_HasWay(way, MJ_WIN_DISCARD)) return CanWinOnDiscard(seat, from, tile);
    if (MJ_HasWay(way, MJ_WIN_SELF_DRAWN)) return CanWinSelfDrawn(seat, from, tile);
    return 0;
}

int CMJTable::CanWinOnDiscard(int seat, int from, int tile) {
    if (!IsNotSettled() || !(m_dwStatus & STATUS_CLAIMS) || !IsMJSeat(seat) || seat == from) return 0;
    if (GetTileOwner(tile) != from || GetTileState(tile) != TS_DISCARDED) return 0;
    if (!IsLastDiscard(from, tile)) return 0;
    huDetails scratch;
    scratch.Clear();
    return TestWin(seat, tile, &scratch, MJ_WIN_DISCARD) > 0 ? 1 : 0;
}

int CMJTable::CanWinSelfDrawn(int seat, int from, int tile) {
    if (!IsNotSettled() || seat != m_nActiveSeat || !IsMJSeat(seat) || seat != from) return 0;
    // After a chi or peng the seat has drawn nothing, so there is no self-drawn tile to win on.
    if (!(m_dwStatus & STATUS_TURN) || (m_dwStatus & (STATUS_AFTER_CHI | STATUS_AFTER_PENG))) return 0;
    if (GetTileOwner(tile) != from || GetTileState(tile) != TS_HAND) return 0;
    huDetails scratch;
    scratch.Clear();
    return TestWin(seat, tile, &scratch, MJ_WIN_SELF_DRAWN) > 0 ? 1 : 0;
}

int CMJTable::CanRobExposedGang(int robber, int from, int tile) {
    if (!IsNotSettled() || !(m_dwRuleOptions & MJ_RULE_ROB_EXPOSED) || !(m_dwStatus & STATUS_CLAIMS))
        return 0;
    if (!IsMJSeat(robber) || GetTileOwner(tile) != from || GetTileState(tile) != TS_DISCARDED) return 0;
    // The rob bit alone is not enough: tile and source must match the gang that MarkPendingGang
    // stored, or a late claim could hit a different gang.
    if (!(m_dwStatus & STATUS_ROB_EXPOSED) || m_nGangTile != tile || m_nGangFromSeat != from) return 0;
    if (robber == m_nGangSeat) return 0;
    huDetails scratch;
    scratch.Clear();
    return TestWin(robber, tile, &scratch, MJ_WIN_ROB_GANG) > 0 ? 1 : 0;
}

int CMJTable::CanRobAddedGang(int robber, int from, int tile) {
    if (!IsNotSettled() || !(m_dwRuleOptions & MJ_RULE_ROB_ADDED) || !(m_dwStatus & STATUS_TURN)) return 0;
    // The fourth tile still counts as in hand, because a gang is robbed between MarkPendingGang
    // and ExecAddedGang, which changes its state.
    if (!IsMJSeat(robber) || GetTileOwner(tile) != from || GetTileState(tile) != TS_HAND) return 0;
    if (!(m_dwStatus & STATUS_ROB_ADDED) || m_nGangTile != tile || m_nGangFromSeat != from) return 0;
    if (robber == m_nGangSeat) return 0;
    huDetails scratch;
    scratch.Clear();
    return TestWin(robber, tile, &scratch, MJ_WIN_ROB_GANG) > 0 ? 1 : 0;
}

// ---- pending gang and claims ----

int CMJTable::MarkPendingGang(const int32_t* record, int words) {
    if (record == nullptr || words < CR_WORDS) return 0;
    const int kind = record[CR_GANG_KIND];
    if (kind == GANG_EXPOSED) {
        m_dwStatus |= STATUS_ROB_EXPOSED;
        m_nGangTile = record[CR_TILE];
        m_nGangFromSeat = record[CR_OTHER];
        m_nGangSeat = record[CR_SEAT];
    } else if (kind == GANG_ADDED) {
        m_dwStatus |= STATUS_ROB_ADDED;
        m_nGangTile = record[CR_TILE];
        // An added gang takes its tile from the ganging seat itself, so both fields name that seat
        // and CanRobAddedGang expects it as the source.
        m_nGangFromSeat = m_nGangSeat = record[CR_SEAT];
    } else {
        return 0;
    }
    // Starts the window that MustWaitForGangRobbers measures.
    m_dwGangTick = GetTickCount();
    return 1;
}

void CMJTable::ClearPendingGang() {
    m_dwStatus &= ~static_cast<DWORD>(STATUS_ROB_EXPOSED | STATUS_ROB_ADDED | STATUS_ROB_SPARE);
    m_dwGangTick = 0;
    // -1 matches neither a tile nor a seat, so nothing can compare equal to a gang that is over.
    m_nGangTile = m_nGangSeat = m_nGangFromSeat = -1;
}

void CMJTable::ClearClaims() {
    for (int s = 0; s < MJ_SEATS; ++s) m_dwClaimOptions[s] = m_dwClaimFlags[s] = 0;
}

int CMJTable::ListWinClaims(const int32_t* record, int words, int32_t* out, int outWords) {
    if (record == nullptr || words < CR_WORDS || out == nullptr || outWords < 4 + MJ_SEATS) return 0;
    out[0] = record[CR_SEAT];
    out[1] = record[CR_OTHER];
    out[2] = record[CR_TILE];
    out[3] = record[CR_GANG_KIND];
    int n = 0;
    for (int s = 0; s < MJ_SEATS; ++s) {
        // Every seat slot is written, including those of seats not in play, so the caller never
        // reads leftovers.
        out[4 + s] = 0;
        if (s >= MJSeats() || s == record[CR_SEAT] || s == record[CR_OTHER]) continue;
        huDetails scratch;
        scratch.Clear();
        const int r = TestWin(s, record[CR_TILE], &scratch, MJ_WIN_ROB_GANG);
        if (r & MJ_CLAIM_HU) {
            // The full TestWin result is stored, not just a yes, and the return value counts the
            // seats that can rob.
            out[4 + s] = r;
            ++n;
        }
    }
    return n;
}

// ---- executions ----

namespace {
MJMeldRecord Meld(int a, int b, int c, int d, int other) {
    return MJMeldRecord{{a, b, c, d}, other, {0, 0}};
}
}  // namespace

int CMJTable::ExecPeng(const int32_t* record, int words) {
    Claim c;
    // Only the record's length and its seats are checked here. The rules are not tested again, so
    // ValidatePeng must have passed first.
    if (!ReadClaim(record, words, c) || !IsMJSeat(c.seat) || !IsMJSeat(c.other)) return 0;
    m_nReplacementStreak = 0;
    ClearPendingGang();
    // The discard is now used up, so the options it gave the other seats must go as well.
    ClearClaims();
    // Own and claimed tiles get different states so that ExecAddedGang can later keep them apart.
    for (int i = 0; i < 2; ++i) SetTileState(c.own[i], TS_PENG_OWN);
    SetTileState(c.tile, TS_PENG_CLAIMED);
    m_arrPeng[c.seat].push_back(Meld(c.own[0], c.own[1], c.tile, -1, c.other));
    std::vector<int>& rows = m_arrDiscards[c.other];
    const int at = IndexOfTile(rows.data(), static_cast<int>(rows.size()), c.tile);
    // Taking the tile out of the row also makes IsLastDiscard refuse any later claim on it.
    if (at >= 0) rows.erase(rows.begin() + at);
    // Only the two own tiles are uncounted. The claimed one left the discarder's count in Discard
    // and was never added here, so a hand of 13 drops to 11.
    for (int i = 0; i < 2; ++i) UncountTile(c.seat, c.own[i]);
    AfterPeng(c.seat);
    MakeActive(c.seat);
    // Indexed by the giving seat first and the taking seat second.
    m_nPengFrom[c.other][c.seat] += 1;
    // The hook runs last, when melds, counts, phase and active seat already show the finished
    // peng.
    OnPeng(record, words);
    return 0;
}

int CMJTable::ExecChi(const int32_t* record, int words) {
    Claim c;
    if (!ReadClaim(record, words, c) || !IsMJSeat(c.seat) || !IsMJSeat(c.other)) return 0;
    m_nReplacementStreak = 0;
    ClearPendingGang();
    ClearClaims();
    // Same steps as ExecPeng, but with chi states, so these tiles can never be mistaken for a peng
    // that could be extended.
    for (int i = 0; i < 2; ++i) SetTileState(c.own[i], TS_CHI_OWN);
    SetTileState(c.tile, TS_CHI_CLAIMED);
    m_arrChi[c.seat].push_back(Meld(c.own[0], c.own[1], c.tile, -1, c.other));
    std::vector<int>& rows = m_arrDiscards[c.other];
    const int at = IndexOfTile(rows.data(), static_cast<int>(rows.size()), c.tile);
    if (at >= 0) rows.erase(rows.begin() + at);
    for (int i = 0; i < 2; ++i) UncountTile(c.seat, c.own[i]);
    AfterChi(c.seat);
    MakeActive(c.seat);
    m_nChiFrom[c.other][c.seat] += 1;
    OnChi(record, words);
    return 0;
}

int CMJTable::ExecExposedGang(const int32_t* record, int words) {
    Claim c;
    if (!ReadClaim(record, words, c) || !IsMJSeat(c.seat) || !IsMJSeat(c.other)) return 0;
    // Unlike peng and chi, a gang lengthens the streak, because a replacement draw follows.
    m_nReplacementStreak += 1;
    ClearPendingGang();
    ClearClaims();
    for (int i = 0; i < 3; ++i) SetTileState(c.own[i], TS_GANG);
    SetTileState(c.tile, TS_GANG_CLAIMED);
    m_arrExposedGang[c.seat].push_back(Meld(c.own[0], c.own[1], c.own[2], c.tile, c.other));
    std::vector<int>& rows = m_arrDiscards[c.other];
    const int at = IndexOfTile(rows.data(), static_cast<int>(rows.size()), c.tile);
    if (at >= 0) rows.erase(rows.begin() + at);
    // Three tiles leave the count; the claimed fourth was never in it.
    for (int i = 0; i < 3; ++i) UncountTile(c.seat, c.own[i]);
    AfterGang(c.seat);
    ActivateAfterGang(c.seat);
    m_nGangFrom[c.other][c.seat] += 1;
    OnExposedGang(record, words);
    return 0;
}

int CMJTable::ExecConcealedGang(const int32_t* record, int words) {
    Claim c;
    if (!ReadClaim(record, words, c) || !IsMJSeat(c.seat)) return 0;
    m_nReplacementStreak += 1;
    ClearPendingGang();
    const int four[4] = {c.own[0], c.own[1], c.own[2], c.tile};
    for (int t : four) SetTileState(t, TS_GANG);
    m_arrConcealedGang[c.seat].push_back(Meld(c.own[0], c.own[1], c.own[2], c.tile, c.other));
    // All four tiles were in the hand, so all four are uncounted, in contrast to the exposed gang.
    for (int t : four) UncountTile(c.seat, t);
    AfterGang(c.seat);
    ActivateAfterGang(c.seat);
    OnConcealedGang(record, words);
    return 0;
}

int CMJTable::ExecAddedGang(const int32_t* record, int words) {
    Claim c;
    if (!ReadClaim(record, words, c) || !IsMJSeat(c.seat)) return 0;
    m_nReplacementStreak += 1;
    ClearPendingGang();
    // The peng's tiles change to the matching gang states, so it stays visible which of them was
    // claimed from another seat.
    for (int i = 0; i < 3; ++i) {
        const int state = GetTileState(c.own[i]);
        if (state == TS_PENG_OWN) SetTileState(c.own[i], TS_GANG);
        if (state == TS_PENG_CLAIMED) SetTileState(c.own[i], TS_GANG_CLAIMED);
    }
    SetTileState(c.tile, TS_GANG);
    m_arrAddedGang[c.seat].push_back(Meld(c.own[0], c.own[1], c.own[2], c.tile, c.other));
    // Only the fourth tile leaves the count here; the peng's own tiles were uncounted when
    // ExecPeng laid them down.
    UncountTile(c.seat, c.tile);
    AfterGang(c.seat);
    ActivateAfterGang(c.seat);
    OnAddedGang(record, words);
    return 0;
}

int CMJTable::ExecFlower(const int32_t* record, int words) {
    if (record == nullptr || words < CR_WORDS || !IsMJSeat(record[CR_SEAT])) return 0;
    const int seat = record[CR_SEAT], tile = record[CR_OTHER];
    m_nReplacementStreak += 1;
    ClearPendingGang();
    SetTileState(tile, TS_FLOWER);
    m_arrFlowers[seat].push_back(tile);
    UncountTile(seat, tile);
    // A flower borrows the gang transition because it too is followed by a replacement tile.
    AfterGang(seat);
    ActivateAfterGang(seat);
    OnFlower(record, words);
    return 0;
}
