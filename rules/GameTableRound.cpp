// Round start, turn timing and settlement of the generic table.
//
// Sections: round start; bases and levels; turn timing; countdown;
// settlement (result record, loss caps, fees, SettleRound); server rows;
// loss amulet; anonymous tables; base records.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/Gbk.h"
#include "rules/GameTableBase.h"
#include "rules/MJArithmetic.h"
#include "util/YskUtil.h"

namespace {

// 32-bit arithmetic as the records carry it: wraps instead of overflowing.
int32_t WrapRound32(int64_t v) {
    // Going through unsigned keeps the low 32 bits: 2147483648 becomes -2147483648. Sums that must
    // stop at the range end instead use MJ_Sat32.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

// ceil(a * b / d) for a, b >= 0 and d > 0, exact.
int64_t CeilMulDiv(int64_t a, int64_t b, int64_t d) {
    // Adding d - 1 before the division rounds up: a rate of 30 on 1001 silver over 10000 is (30030
    // + 9999) / 10000 = 4. The product stays in 64 bits, so both factors must be of 32-bit size,
    // as the callers' are.
    return (a * b + d - 1) / d;
}

// ceil(a x b / d) of non-negative amounts up to 2^63, d > 0: the product is
// worked in 128 bits.
int64_t CeilMulDivWide(int64_t a, int64_t b, int64_t d) {
    // Two 64-bit amounts can multiply past 64 bits, which CapLosses may reach with its summed
    // wins, hence the wider product.
    const __int128 q = (static_cast<__int128>(a) * b + d - 1) / d;
    // A quotient too large for the return type stops at INT64_MAX instead of turning negative.
    return q > INT64_MAX ? INT64_MAX : static_cast<int64_t>(q);
}

// Copies a GBK text into a slot of bytes laid out in record words, cut to
// slotBytes - 1 bytes (never inside a character) and NUL-terminated.
void PutText(int32_t* words, int firstWord, int slotBytes, const char* text) {
    // The buffer bounds slotBytes at 64; the callers pass 16 and 32. Its zero fill supplies the
    // terminating NUL and clears what a longer, earlier text left in the slot's words.
    BYTE slot[64] = {};
    const size_t len = std::strlen(text);
    const size_t cut = GbkSafeCut(text, len, static_cast<size_t>(slotBytes) - 1);
    std::memcpy(slot, text, cut);
    MJ_LoadWords(slot, words + firstWord, slotBytes / 4);
}

typedef MJResultHeader R;

}  // namespace

// ---- round start ----

bool CGameTableBase::CountsReadiness() {
    // The full-table option overrides the ready-seats option. When this is false, StartRound
    // demands a player on every seat and MarkSittingOut lets every seated player take part.
    return AnyOption(USER_OPTION_READY_SEATS) && !AnyOption(USER_OPTION_FULL_TABLE);
}

// Starts a round or returns a negative code. *pSeat is set for failures that belong to one seat; a
// short ready count and the table's round limit leave it untouched, so the caller must go by the
// code first. The two not-ready returns come before any member is changed.
int CGameTableBase::StartRound(int* pSeat, const RoundStartArgs& a) {
    const bool counted = CountsReadiness();
    int countedSeats = 0;
    if (counted) {
        // A ready bit alone does not count: the seat must also hold a player, so a bit left on an
        // empty seat cannot start a round.
        for (int s = 0; s < Seats(); ++s)
            countedSeats += m_pSeatPlayer[s] != nullptr && (m_dwSeatState[s] & SEAT_STATE_READY);
        if (countedSeats < a.nMinReady) return TABLE_ERR_NOT_READY;
    } else {
        // Without ready counting one empty seat stops the start, and the lowest such seat is the
        // one reported.
        for (int s = 0; s < Seats(); ++s)
            if (m_pSeatPlayer[s] == nullptr) {
                if (pSeat) *pSeat = s;
                return TABLE_ERR_NOT_READY;
            }
        countedSeats = Seats();
    }

    // Raised before the limit checks, so that the comparison with nMaxTableRounds below already
    // includes the round being started.
    m_nRoundNo += 1;
    m_dwRoundStartTick = GetTickCount();
    m_nScoreBase = CalcScoreBase(a.nScoreBaseArg);
    m_tRoundStart = GetCurrentSeconds();

    int flags[MAX_SEATS];
    int n = 0;
    // A ready count equal to the seat count means that no seat is empty. On a shorter table the
    // flags of empty seats are left out, so that an unoccupied seat cannot decide the three
    // table-wide flags.
    if (countedSeats == Seats()) {
        for (int s = 0; s < Seats(); ++s) flags[n++] = static_cast<int>(m_dwUserFlags[s]);
    } else {
        for (int s = 0; s < Seats(); ++s)
            if (m_pSeatPlayer[s] != nullptr) flags[n++] = static_cast<int>(m_dwUserFlags[s]);
    }
    // This must come before CalcSilverBase, which reads m_bNoRoomScale, and before the silver
    // check, which reads m_bSilverTable.
    m_bNoRoomScale = AllHaveFlags(flags, n, USER_FLAG_NO_ROOM_SCALE);
    m_bSilverTable = AllHaveFlags(flags, n, USER_FLAG_SILVER);
    m_bAllReported = AllHaveFlags(flags, n, USER_FLAG_REPORTED);

    // The values stand in the order of the RP_ indexes, because they are copied as one block; a
    // new parameter needs the same position in both. The score base argument, the two round limits
    // and nMinReady are used during the start and not kept.
    const int params[RP_COUNT] = {a.nSilverUnit,    a.nMinSilver,   a.nWinFeeRate, a.nMaxLoss,
                                  a.nLossShare,     a.nDeltaCap,    a.nGameMode,   a.nFixedFee,
                                  a.nMaxSilverBase, a.nMaxDuration, a.nMinScore,   a.nMaxScore,
                                  a.nFeeRate,       a.nFeeThreshold};
    // CalcSilverBase reads the mode and the base cap from these parameters, so they have to be in
    // place before it is called below.
    std::memcpy(m_nRoundParam, params, sizeof m_nRoundParam);
    StopCountdown();
    // This sets the sitting-out marks that the participant test below and StoreStakes read. Run
    // later, they would judge the players by the marks of the round before.
    MarkSittingOut();

    // Players who sit this round out are exempt from the silver, score and round limits.
    auto participant = [&](int s) { return m_pSeatPlayer[s] != nullptr && !m_pSeatPlayer[s]->m_bSittingOut; };
    auto fail = [&](int s, int code) {
        if (pSeat) *pSeat = s;
        return code;
    };
    // With MJ_RULE_NO_SILVER_CHECKS neither the minimum is tested nor the base worked out, so
    // m_nSilverBase keeps the value it had. A base of 0 later makes FillResultWords pass over the
    // silver settlement.
    if (m_bSilverTable && !(m_dwRuleOptions & MJ_RULE_NO_SILVER_CHECKS)) {
        m_nSilverBase = CalcSilverBase(a.nSilverUnit);
        for (int s = 0; s < Seats(); ++s)
            if (participant(s) && m_pSeatPlayer[s]->m_nSilver < a.nMinSilver)
                return fail(s, TABLE_ERR_SILVER);
    }
    // Both score bounds are inclusive: a score equal to nMinScore or nMaxScore may play. The low
    // bound is tested for all seats before the high one, which decides the code when two seats
    // fail differently.
    for (int s = 0; s < Seats(); ++s)
        if (participant(s) && m_pSeatPlayer[s]->m_nScore < a.nMinScore) return fail(s, TABLE_ERR_SCORE_LOW);
    for (int s = 0; s < Seats(); ++s)
        if (participant(s) && m_pSeatPlayer[s]->m_nScore > a.nMaxScore) return fail(s, TABLE_ERR_SCORE_HIGH);
    for (int s = 0; s < Seats(); ++s) {
        if (m_pSeatPlayer[s] == nullptr) continue;
        // The count rises for every seated player this loop reaches, sitting out or not, while the
        // limit is applied to participants. With a limit of 3 the third round passes and the
        // fourth, counted as 4, is refused.
        m_pSeatPlayer[s]->m_nRounds += 1;
        if (participant(s) && m_pSeatPlayer[s]->m_nRounds > a.nMaxPlayerRounds)
            return fail(s, TABLE_ERR_PLAYER_ROUNDS);
    }
    // The counter includes this round: a limit of 10 allows the tenth round and refuses the
    // eleventh.
    if (m_nRoundNo > a.nMaxTableRounds) return TABLE_ERR_TABLE_ROUNDS;

    // The holdings are recorded once the checks have passed and before play begins. Settlement
    // reads these rows instead of the live players when the ready-seats option is on.
    StoreStakes(FALSE);
    // The calls below are virtual steps for derived tables and their order is part of the
    // contract: the dice are thrown before the banker is chosen, and the banker is chosen before
    // it is made active.
    BeforeRollDice();
    RollDice();
    ChooseBanker();
    AfterChooseBanker();
    BeginPlay();
    ActivateBanker();
    MakeSoloTeams();
    GetRoundValue();
    FillRandomIdIfEmpty(m_szRoundSerial);
    return TABLE_ROUND_STARTED;
}

// Decides for each seated player whether it takes part. Empty seats are skipped and keep their
// count of rounds missed.
void CGameTableBase::MarkSittingOut() {
    const bool counted = CountsReadiness();
    for (int s = 0; s < Seats(); ++s) {
        CTableUser* p = m_pSeatPlayer[s];
        if (p == nullptr) continue;
        if (counted && !(m_dwSeatState[s] & SEAT_STATE_READY)) {
            p->m_bSittingOut = 1;
            // Counts rounds missed in a row: taking part as a ready seat sets it back to 0. While
            // readiness is not counted the number is neither raised nor cleared.
            m_nNotReadyRounds[s] += 1;
        } else {
            p->m_bSittingOut = 0;
            if (counted) m_nNotReadyRounds[s] = 0;
        }
    }
}

// Carries the finished round over to the next one. The banker, the round value and the prepare
// value are worked out from the result first, and Reset(FALSE) comes last.
int CGameTableBase::PrepareRound(const BYTE* result, int size) {
    int32_t w[R::WORDS] = {};
    // A longer record is read up to R::WORDS, a negative size counts as empty, and words that are
    // not supplied stay 0. A null result therefore reaches the steps below as an all-zero record.
    const int words = size / 4 < R::WORDS ? (size < 0 ? 0 : size / 4) : R::WORDS;
    if (result != nullptr) MJ_LoadWords(result, w, words);
    m_nBanker = PickBankerAfter(w, words);
    PrepareRoundHook();
    AccumulateRoundValue(w, words);
    m_nPrepareValue = GetSecondWord(w);
    Reset(FALSE);
    return 1;
}

// A seat that is passed over keeps the row it had, since the clearing is done in StoreStake for
// the seat it stores.
void CGameTableBase::StoreStakes(BOOL bIncludeSittingOut) {
    for (int s = 0; s < Seats(); ++s) {
        const CTableUser* p = m_pSeatPlayer[s];
        if (p != nullptr && (bIncludeSittingOut || !p->m_bSittingOut)) StoreStake(TRUE, s);
    }
}

// Records one player's holdings as they are now. The flag is not used here and is there for
// overrides.
void CGameTableBase::StoreStake(BOOL, int seat) {
    if (!IsValidSeat(seat) || m_pSeatPlayer[seat] == nullptr) return;
    const CTableUser* p = m_pSeatPlayer[seat];
    std::memset(m_Stakes[seat], 0, sizeof m_Stakes[seat]);
    m_Stakes[seat][0] = p->m_nUserId;
    // Word i goes to index i - 1, the shift that Holding undoes: the score, word 6, is at index 5
    // and the silver, word 7, at index 6. Index 0 is the user id, and 0 there marks a row without
    // a player.
    for (int i = 2; i <= 10; ++i) m_Stakes[seat][i - 1] = p->GetWord(i);
}

// ---- bases and levels ----

int CGameTableBase::GetLevelIndex(int value) {
    // The scope operator is needed: the member hides the free function of the same name, which
    // takes the scale as a second argument.
    return ::GetLevelIndex(value, m_nLevelScale);
}

// Word 31 of the table info, when there is any, replaces the factor worked out from the seats'
// scores.
int CGameTableBase::GetLevelFactor(const int* scores, int roomParam) {
    if (HasTableInfo()) return m_TableInfo[31];
    return GetMinLevelFactor(scores, roomParam, Seats(), m_nLevelScale);
}

// A positive argument is the base itself; 0 or less asks for one derived from the scores, where an
// empty seat counts as score 0.
int CGameTableBase::CalcScoreBase(int a) {
    if (a > 0) return a;
    int scores[MAX_SEATS] = {};
    for (int s = 0; s < Seats(); ++s) scores[s] = m_pSeatPlayer[s] ? m_pSeatPlayer[s]->m_nScore : 0;
    return GetLevelFactor(scores, m_nRoomParam);
}

int CGameTableBase::CalcPowerBase(const int* silver, int v) {
    return CalcPowerOfTwoBase(silver, v, Seats());
}

// Works out the silver unit value from the players' present silver. It depends on m_bNoRoomScale
// and on the stored mode and cap, so a call before StartRound has set them uses the values of the
// round before.
int CGameTableBase::CalcSilverBase(int unit) {
    int silver[MAX_SEATS] = {};
    for (int s = 0; s < Seats(); ++s) silver[s] = m_pSeatPlayer[s] ? m_pSeatPlayer[s]->m_nSilver : 0;
    // The room parameter is replaced by 0 when the seats' flags switch room scaling off. The
    // product is formed in 64 bits and then wrapped to the record's 32.
    const int base =
        WrapRound32(static_cast<int64_t>(CalcPowerBase(silver, m_bNoRoomScale ? 0 : m_nRoomParam)) * unit);
    // A cap of 0 means no cap in the modes that look at it.
    const int cap = m_nRoundParam[RP_MAX_SILVER_BASE];
    switch (m_nRoundParam[RP_GAME_MODE]) {
        case 0:
        case 1:
            return (cap != 0 && base > cap) ? cap : base;
        case 7:
        case 8:
        case 9: {
            // In these modes the cap is chosen by the poorest seat's silver, not by the size of
            // the base. With a cap of 1000 and a base of 640, a smallest holding of 1500 gives
            // 1000 and one of 800 gives 640. Seats without silver are ignored, and 0 means that
            // none has been found yet.
            int smallest = 0;
            for (int s = 0; s < Seats(); ++s)
                if (silver[s] > 0 && (smallest == 0 || silver[s] < smallest)) smallest = silver[s];
            return (cap != 0 && smallest >= cap) ? cap : base;
        }
        default:
            return base;
    }
}

// The levels are those after the round, taken from score plus delta. The deltas must therefore be
// final, bonuses included, before this runs.
void CGameTableBase::CalcLevels(const int32_t* scores, const int32_t* deltas, int32_t* levels) {
    for (int s = 0; s < Seats(); ++s)
        levels[s] = GetLevelIndex(WrapRound32(static_cast<int64_t>(scores[s]) + deltas[s]));
}

// ---- turn timing ----

void CGameTableBase::SetActiveSeatTimed(int seat, int seconds) {
    // Starts a timed turn. Unlike SetActiveSeat it also acts when the seat is already active: the
    // clock starts again and a new time limit applies.
    const DWORD now = GetTickCount();
    // The time used is charged to the seat that was active until now, so this must precede the
    // assignment of the new seat. A turn tick of 0 means that no turn has been timed, and charging
    // from it would add the whole tick count.
    if (IsValidSeat(m_nActiveSeat) && m_dwTurnTick != 0) m_dwThinkTime[m_nActiveSeat] += now - m_dwTurnTick;
    m_nActiveSeat = seat;
    m_dwActiveTick = m_dwTurnTick = now;
    if (IsValidSeat(seat)) m_dwTurnStartTick[seat] = now;
    // This equals seconds x 1000 plus one extra second: 15 seconds give (75 + 5) x 200 = 16000 ms.
    m_dwTurnTimeoutMs = static_cast<DWORD>((seconds * 5 + 5) * 200);
}

// Passes the turn on without a new limit: m_dwTurnTimeoutMs and the seat's own start tick stay as
// the last timed activation left them. IsSeatTimedOut and the snapshot's turn time measure from
// that start tick.
void CGameTableBase::SetActiveSeat(int seat) {
    // Naming the active seat again must not restart its clock.
    if (seat == m_nActiveSeat) return;
    const DWORD now = GetTickCount();
    if (IsValidSeat(m_nActiveSeat) && m_dwTurnTick != 0) m_dwThinkTime[m_nActiveSeat] += now - m_dwTurnTick;
    m_nActiveSeat = seat;
    m_dwActiveTick = m_dwTurnTick = now;
}

// Postpones the takeover in ResolveActingSeat. The turn tick is left alone, so neither the turn
// limit nor the think time is extended.
void CGameTableBase::TouchActive() {
    m_dwActiveTick = GetTickCount();
}

BOOL CGameTableBase::IsTurnTimedOut() {
    // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 it
    // gives 32 ms. The other tick comparisons here rely on the same property.
    return GetTickCount() - m_dwTurnTick >= m_dwTurnTimeoutMs;
}

BOOL CGameTableBase::IsSeatTimedOut(int seat) {
    if (!IsValidSeat(seat)) return FALSE;
    // A seat marked away gets no waiting time at all. For the others the time runs from the seat's
    // own start tick, not from the table's turn tick.
    if (m_dwSeatState[seat] & SEAT_STATE_AWAY) return TRUE;
    return m_dwTurnTimeoutMs < GetTickCount() - m_dwTurnStartTick[seat];
}

BOOL CGameTableBase::IsTableStale() {
    const DWORD now = GetTickCount();
    // During play the table is stale after two full turn limits plus ten seconds, so 42 seconds
    // for a limit of 16000 ms. Outside play it is two minutes since the last status tick.
    if (IsPlaying()) return now - m_dwTurnTick >= 2 * m_dwTurnTimeoutMs + 10000;
    return now - m_dwStatusTick > 120000;
}

BOOL CGameTableBase::IsInfoStale() {
    return m_TableInfo[34] != 0 && GetTickCount() - m_dwStatusTick > 60000;
}

// The grace holds before the table's first round, on an idle table, with the owner's switch on. A
// sit-down tick of 0 means that none was recorded and gives no grace.
BOOL CGameTableBase::IsInSitDownGrace(int seat, int seconds) {
    if (!IsValidSeat(seat) || !IsIdle() || m_nRoundNo != 0 || m_nOwnerWords[OWNER_WORD_SIT_DOWN_GRACE] == 0 ||
        m_dwSitDownTick[seat] == 0)
        return FALSE;
    return GetTickCount() - m_dwSitDownTick[seat] < static_cast<DWORD>(seconds) * 1000u;
}

// Tells for which seat an action counts. Another seat's action is its own until the active seat
// has been silent for longer than the given seconds; after that the active seat is returned in its
// place.
int CGameTableBase::ResolveActingSeat(int seat, int seconds) {
    if (seat == m_nActiveSeat) return seat;
    return GetTickCount() - m_dwActiveTick > static_cast<DWORD>(seconds) * 1000u ? m_nActiveSeat : seat;
}

BOOL CGameTableBase::IsWithinSecondsOfStart(int seconds) {
    // Zero switches the test off, even within the same tick as the round start.
    if (seconds == 0) return FALSE;
    return GetTickCount() - m_dwRoundStartTick < static_cast<DWORD>(seconds) * 1000u;
}

int CGameTableBase::GetRoundDuration(int* seconds, int* minutes) {
    // A missing limit is replaced in the stored parameter itself, so later readers of
    // RP_MAX_DURATION also see 60000.
    if (m_nRoundParam[RP_MAX_DURATION] < 1) m_nRoundParam[RP_MAX_DURATION] = 60000;
    return GetElapsedTime(m_dwRoundStartTick, seconds, minutes, m_nRoundParam[RP_MAX_DURATION]);
}

// ---- countdown ----

BOOL CGameTableBase::IsCountdownRunning() {
    return CountdownEnabled() && m_dwCountdownStart != 0;
}

// The start argument acts as a switch: 0 stops the countdown and reports success, any other value
// asks for a start. The time counted from is the current tick, not the argument.
int CGameTableBase::StartCountdown(DWORD start, int seconds) {
    if (!CountdownEnabled()) return 0;
    if (start == 0) {
        StopCountdown();
        return 1;
    }
    // A running countdown is not restarted, so repeated requests cannot prolong it; the caller
    // sees 0.
    if (m_dwCountdownStart != 0 || seconds < 1) return 0;
    m_dwCountdownStart = GetTickCount();
    m_nCountdownSeconds = seconds;
    return 1;
}

int CGameTableBase::GetCountdownSeconds() {
    return m_nCountdownSeconds;
}

int CGameTableBase::GetCountdownRemaining(DWORD now) {
    if (!CountdownEnabled()) return 0;
    DWORD elapsed = (now - m_dwCountdownStart) / 1000;
    // The first second is counted as already gone, so a countdown of 10 shows 9 right after its
    // start. Once nothing is left the answer is 2, not 0 or a negative number.
    if (elapsed < 1) elapsed = 1;
    const int left = m_nCountdownSeconds - static_cast<int>(elapsed);
    return left > 0 ? left : 2;
}

void CGameTableBase::StopCountdown() {
    // A start of 0 is the mark for a stopped countdown that IsCountdownRunning and StartCountdown
    // test.
    m_dwCountdownStart = 0;
    m_nCountdownSeconds = 0;
}

// ---- settlement ----

int CGameTableBase::GetResultSize() {
    // Derived tables with a longer record override this. FillResult and SettleRound take their
    // size from it, and R::SIZE is the largest that FillResult accepts.
    return R::BASE_SIZE;
}

// Words are numbered from 1, as in GetWord, so the stakes row needs the shift by one. An empty
// seat has live holdings of 0, while its stakes row still answers for the player who began the
// round.
int CGameTableBase::Holding(int seat, bool fromStakes, int word) {
    if (fromStakes) return m_Stakes[seat][word - 1];
    return m_pSeatPlayer[seat] ? m_pSeatPlayer[seat]->GetWord(word) : 0;
}

// With the ready-seats option the record starts from the holdings stored at the round start, so a
// seat whose player has gone still has figures to settle. Otherwise the live players are read.
void CGameTableBase::CopyStakes(int32_t* w, int) {
    const bool stakes = AnyOption(USER_OPTION_READY_SEATS);
    for (int s = 0; s < Seats(); ++s) {
        w[R::W_SCORES + s] = Holding(s, stakes, 6);
        w[R::W_SILVER + s] = Holding(s, stakes, 7);
    }
}

// Limits each loss and takes the uncollectable part back from the winners. With limits 100, 500,
// 500 and deltas -300, +200, +100 the loser pays 100 and the excess is 200; the winners give back
// 134 and 67 and keep 66 and 33. The single unit lost to rounding is evened out by BalanceSilver.
void CGameTableBase::CapLosses(const int32_t* limits, int64_t* deltas) {
    // The original wins are kept because deltas changes as each loser is handled. Every loser's
    // excess is then shared in the same proportions, whichever seat comes first.
    int64_t incoming[MAX_SEATS] = {};
    int64_t total = 0;
    for (int s = 0; s < Seats(); ++s) {
        incoming[s] = deltas[s];
        if (deltas[s] > 0) total = MJ_SatAdd(total, deltas[s]);
    }
    // Without MJ_RULE_LOSS_CAP_PER_SEAT no seat loses more than the smallest positive holding at
    // the table, so the poorest seat with silver sets the limit for all.
    int64_t common = 0;
    for (int s = 0; s < Seats(); ++s)
        if (limits[s] > 0 && (common == 0 || limits[s] < common)) common = limits[s];
    for (int s = 0; s < Seats(); ++s) {
        // Nobody pays more than it holds, whatever the common limit: a seat
        // holding nothing is not among the positive limits.
        const int64_t holding = limits[s] > 0 ? limits[s] : 0;
        const int64_t limit =
            (m_dwRuleOptions & MJ_RULE_LOSS_CAP_PER_SEAT) ? holding : std::min(common, holding);
        // Gains and payable losses are left alone. The saturating sum keeps the test right for
        // amounts near the 64-bit limit.
        if (deltas[s] >= 0 || MJ_SatAdd(deltas[s], limit) >= 0) continue;
        const int64_t excess = -MJ_SatAdd(deltas[s], limit);  // > 0
        deltas[s] = -limit;
        if (total <= 0) continue;
        // Winners give back their share of what the loser cannot pay, rounded up.
        for (int j = 0; j < Seats(); ++j) {
            if (incoming[j] <= 0) continue;
            const int64_t d = deltas[j] - CeilMulDivWide(excess, incoming[j], total);
            // Several losers' shares, each rounded up, can together exceed a win. A winner is
            // brought down to 0 and not turned into a payer.
            deltas[j] = d < 0 ? 0 : d;
        }
    }
}

// Takes the fees due after the result is known, in modes 6 and 1; other modes take nothing here.
// The deltas are lowered in place, and the returned total is what CheckBalance needs to close the
// sum.
int CGameTableBase::TakeWinFees(int32_t* deltas, int32_t* fees) {
    int64_t total = 0;
    const int mode = m_nRoundParam[RP_GAME_MODE];
    if (mode == 6) {
        for (int s = 0; s < Seats(); ++s) {
            int fee = 0;
            TakeWinFee(deltas[s], &deltas[s], &fee);
            fees[s] += fee;
            total += fee;
        }
    } else if (mode == 1) {
        const bool stakes = AnyOption(USER_OPTION_READY_SEATS);
        const int fixed = m_nRoundParam[RP_FIXED_FEE];
        int64_t shortfall = 0;
        for (int s = 0; s < Seats(); ++s) {
            // An empty seat owes nothing. With stakes in use presence is judged by the stored user
            // id, so a player who left during the round still pays.
            if (stakes ? m_Stakes[s][0] == 0 : m_pSeatPlayer[s] == nullptr) continue;
            // This is what the seat holds after the round, win or loss included. With a fixed fee
            // of 50, a seat ending at 30 pays 30 and adds 20 to the shortfall.
            const int64_t have = static_cast<int64_t>(deltas[s]) + Holding(s, stakes, 7);
            if (have < fixed) shortfall += fixed - have;
            const int64_t pay = have < fixed ? have : fixed;
            deltas[s] = WrapRound32(deltas[s] - pay);
            fees[s] = WrapRound32(fees[s] + pay);
            total += pay;
        }
        // The shortfall is charged to winners in seat order, each down to a gain of 0, so early
        // seats carry it first. What the winners cannot cover is not collected and is not in the
        // total either.
        for (int s = 0; s < Seats() && shortfall > 0; ++s) {
            if (deltas[s] <= 0) continue;
            const int64_t take = deltas[s] < shortfall ? deltas[s] : shortfall;
            deltas[s] = WrapRound32(deltas[s] - take);
            fees[s] = WrapRound32(fees[s] + take);
            shortfall -= take;
            total += take;
        }
    }
    return WrapRound32(total);
}

// Fee on one win, in steps of whole hundreds. For 25000 at rate 2: 250 units give 500, the factor
// ceil(25000 / 20000) = 2 makes it 1000, and the cap of 5 x 250 = 1250 leaves it there. Losses and
// wins of up to 100 pay nothing.
int CGameTableBase::TakeWinFee(int amount, int* delta, int* fee) {
    *fee = 0;
    if (amount <= 0) return 0;
    const int64_t units = amount / 100;
    int64_t f = static_cast<int64_t>(m_nRoundParam[RP_WIN_FEE_RATE]) * units;
    // Between 101 and 10000 the plain rate applies. Above that the factor grows by one for every
    // started 20000, from 1 up to 5 at 100000, and stays at 5 for larger wins.
    if (amount < 101)
        f = 0;
    else if (amount > 10000 && amount < 100001)
        f = CeilMulDiv(amount, 1, 20000) * f;
    else if (amount >= 100001)
        f *= 5;
    // The cap counts the same whole hundreds as the fee. A derived table changes it through
    // GetFeeCapPerHundred.
    const int64_t cap = static_cast<int64_t>(GetFeeCapPerHundred()) * units;
    if (f > cap) f = cap;
    *delta = WrapRound32(static_cast<int64_t>(*delta) - f);
    *fee = WrapRound32(f);
    return *fee;
}

// The entry fee of a single seat, lowering *remaining by what is paid. Mode 7 has a fixed fee,
// mode 9 goes by the seat's own silver and mode 8 by the smallest stored stake; in other modes
// nothing is taken.
int CGameTableBase::TakeEntryFee(int silver, int* remaining, int, int* taken) {
    *taken = 0;
    const int mode = m_nRoundParam[RP_GAME_MODE];
    int64_t want = 0;
    if (mode == 7) {
        want = m_nRoundParam[RP_FIXED_FEE];
    } else if (mode == 9) {
        if (silver < m_nRoundParam[RP_FEE_THRESHOLD]) return 0;
        // The rate is in ten-thousandths and rounds up: 30 on 12345 silver is 37.035, so 38.
        want = CeilMulDiv(m_nRoundParam[RP_FEE_RATE], silver, 10000);
    } else if (mode == 8) {
        int smallest = 0;
        for (int s = 0; s < Seats(); ++s) {
            // Index 6 is word 7 of the stakes row, the silver at the round start, so the fee does
            // not move with what players win or lose meanwhile.
            const int v = m_Stakes[s][6];
            if (v > 0 && (smallest == 0 || v < smallest)) smallest = v;
        }
        if (smallest < m_nRoundParam[RP_FEE_THRESHOLD]) return 0;
        want = CeilMulDiv(m_nRoundParam[RP_FEE_RATE], smallest, 10000);
    } else {
        return 0;
    }
    // Nobody pays more than is there, and a negative remainder counts as nothing to pay from.
    const int64_t have = *remaining > 0 ? *remaining : 0;
    const int64_t pay = want < have ? want : have;
    *remaining = WrapRound32(*remaining - pay);
    *taken = WrapRound32(pay);
    return *taken;
}

// Takes the entry fees of all seats ahead of the loss cap. What is left goes to remaining, which
// FillResultWords then uses as the limits for CapLosses. The deltas argument is not touched: the
// caller subtracts the fees itself, and doing it here as well would charge them twice.
int CGameTableBase::TakeEntryFees(const int32_t* silver, int32_t* remaining, int32_t*, int32_t* taken) {
    for (int s = 0; s < Seats(); ++s) remaining[s] = silver[s];
    const int mode = m_nRoundParam[RP_GAME_MODE];
    int64_t want[MAX_SEATS] = {};
    if (mode == 7) {
        for (int s = 0; s < Seats(); ++s) want[s] = m_nRoundParam[RP_FIXED_FEE];
    } else if (mode == 9) {
        for (int s = 0; s < Seats(); ++s)
            if (silver[s] >= m_nRoundParam[RP_FEE_THRESHOLD])
                want[s] = CeilMulDiv(m_nRoundParam[RP_FEE_RATE], silver[s] > 0 ? silver[s] : 0, 10000);
    } else if (mode == 8) {
        int smallest = 0;
        for (int s = 0; s < Seats(); ++s)
            if (silver[s] > 0 && (smallest == 0 || silver[s] < smallest)) smallest = silver[s];
        if (smallest >= m_nRoundParam[RP_FEE_THRESHOLD]) {
            const bool stakes = AnyOption(USER_OPTION_READY_SEATS);
            // With stakes in use, a seat without a stored player or without silver at the start is
            // not charged. The fee is the same amount for every seat that is.
            for (int s = 0; s < Seats(); ++s)
                if (!stakes || (m_Stakes[s][0] >= 1 && m_Stakes[s][6] >= 1))
                    want[s] = CeilMulDiv(m_nRoundParam[RP_FEE_RATE], smallest, 10000);
        }
    } else {
        return 0;
    }
    int64_t total = 0;
    for (int s = 0; s < Seats(); ++s) {
        const int64_t have = remaining[s] > 0 ? remaining[s] : 0;
        const int64_t pay = want[s] < have ? want[s] : have;
        remaining[s] = WrapRound32(remaining[s] - pay);
        // The fee is added to what the slot already holds, so the caller has to hand in cleared
        // slots or fees meant to be summed.
        taken[s] = WrapRound32(taken[s] + pay);
        total += pay;
    }
    return WrapRound32(total);
}

// Gains, losses and fees must add up to 0: deltas of -100 and +90 with a fee total of 10 pass.
// Otherwise the deltas and fees of all seats are set to 0, and the round moves no silver.
int CGameTableBase::CheckBalance(int32_t* deltas, int32_t* fees, int total) {
    int64_t sum = total;
    for (int s = 0; s < Seats(); ++s) sum += deltas[s];
    if (sum == 0) return 1;
    // A settlement may neither create silver nor destroy what a loser gave.
    for (int s = 0; s < Seats(); ++s) deltas[s] = fees[s] = 0;
    return 0;
}

// Evens out what the loss cap's rounding and full silver words leave over, so that CheckBalance
// finds a sum of 0. It has to run after CapLosses and before the fees are subtracted from the
// deltas.
void CGameTableBase::BalanceSilver(const int32_t* silver, const int32_t* fees, int64_t* deltas) {
    // A winner's gain stops where its silver word is full (an entry fee
    // already taken leaves that much more room).
    int64_t gained = 0, paid = 0;
    for (int s = 0; s < Seats(); ++s) {
        if (deltas[s] > 0) {
            // A seat holding 2147483000 with no fee has room for 647, so a win of 1000 is cut to
            // 647. Without the cut the saturated silver in ApplyResult would swallow the
            // difference.
            const int64_t room = static_cast<int64_t>(INT32_MAX) - (silver[s] > 0 ? silver[s] : 0) + fees[s];
            if (deltas[s] > room) deltas[s] = room > 0 ? room : 0;
            gained += deltas[s];
        } else {
            paid -= deltas[s];
        }
    }
    // The losers pay only what is paid out, each in proportion to its loss:
    // floors first, the units left to the largest remainders (earlier seats
    // first). More paid out than paid in is for the balance check to void.
    if (paid <= gained) return;
    // Sharing 99 paid out over losses of 60 and 40 gives floors of 59 and 39. The unit left goes
    // to the second seat, whose remainder of 0.6 is larger than 0.4, so they pay 59 and 40.
    int64_t loss[MAX_SEATS] = {}, share[MAX_SEATS] = {};
    for (int s = 0; s < Seats(); ++s) loss[s] = deltas[s] < 0 ? -deltas[s] : 0;
    MJ_ShareInProportion(gained, loss, Seats(), share);
    for (int s = 0; s < Seats(); ++s)
        if (deltas[s] < 0) deltas[s] = -share[s];
}

// Bit s stands for seat s: seats 1 and 3 empty or sitting out give 2 + 8 = 10.
void CGameTableBase::MarkAbsentSeats(int32_t* w, int) {
    int mask = 0;
    for (int s = 0; s < Seats(); ++s)
        if (m_pSeatPlayer[s] == nullptr || m_pSeatPlayer[s]->m_bSittingOut) mask |= 1 << s;
    w[R::W_ABSENT_MASK] = mask;
}

// The bonus changes score deltas alone; silver is settled separately. It is off unless a derived
// table enables it.
void CGameTableBase::ApplyBonuses(int32_t* result, int words, int32_t* scoreDeltas) {
    if (BonusesEnabled()) ApplyAmulet(result, words, scoreDeltas);
}

// Builds the result in dependent steps: holdings, win units, deltas from units and bases, bonuses,
// silver caps and fees, then levels. It reads the table and writes the record; the players' own
// score and silver change later, in ApplyResult.
int CGameTableBase::FillResultWords(int32_t* w, int words) {
    w[R::W_OUTCOME] = static_cast<int32_t>(m_dwRoundOutcome);
    w[R::W_SEAT_COUNT] = Seats();
    w[R::W_ROUND_NO] = m_nRoundNo;
    w[R::W_BANKER] = m_nBanker;
    for (int s = 0; s < MAX_SEATS; ++s) w[R::W_TEAMS + s] = m_nTeam[s];
    w[R::W_SCORE_BASE] = m_nScoreBase;
    w[R::W_SILVER_BASE] = m_nSilverBase;
    CopyStakes(w, words);
    SettleWin(w, words, w + R::W_WIN_UNITS);
    w[R::W_BANKER_WON] = IsWinnerSide(w, words, m_nBanker);
    // Silver stays whole until the loss cap has run: a winner's amount cut
    // to 32 bits first would pay back more than it holds and lose the rest.
    int64_t silverWide[MAX_SEATS] = {};
    ScaleByBases(w, words, w + R::W_SCORE_DELTAS, silverWide);
    ApplyBonuses(w, words, w + R::W_SCORE_DELTAS);
    int32_t* silverDeltas = w + R::W_SILVER_DELTAS;
    // These values stand where no silver is settled. On a silver table with a base, both branches
    // below overwrite the slots of the table's seats from the wide amounts.
    for (int s = 0; s < MAX_SEATS; ++s) silverDeltas[s] = MJ_Sat32(silverWide[s]);
    if (m_bSilverTable && m_nSilverBase) {
        int32_t* fees = w + R::W_FEES;
        int total = 0;
        const int mode = m_nRoundParam[RP_GAME_MODE];
        if (mode == 7 || mode == 8 || mode == 9) {
            int32_t remaining[MAX_SEATS] = {};
            // The fee comes first and the loss is capped by what is left. A seat with 500 silver,
            // a fee of 20 and a loss of 600 has 480 left, loses 480 and is recorded with -500,
            // exactly its holding.
            total = TakeEntryFees(w + R::W_SILVER, remaining, silverDeltas, fees);
            CapLosses(remaining, silverWide);
            BalanceSilver(w + R::W_SILVER, fees, silverWide);
            // Fees are folded into the recorded delta, so the new silver is the holding plus this
            // one word. The total is added back when the balance is checked.
            for (int s = 0; s < Seats(); ++s) silverDeltas[s] = MJ_Sat32(silverWide[s] - fees[s]);
        } else {
            CapLosses(w + R::W_SILVER, silverWide);
            BalanceSilver(w + R::W_SILVER, fees, silverWide);
            for (int s = 0; s < Seats(); ++s) silverDeltas[s] = MJ_Sat32(silverWide[s]);
            // Here the fee depends on the win, so it has to wait until the cap and the balancing
            // have fixed the amounts.
            total = TakeWinFees(silverDeltas, fees);
        }
        CheckBalance(silverDeltas, fees, total);
    }
    // This needs the score deltas after the bonuses, since a softened loss may leave the player on
    // another level.
    CalcLevels(w + R::W_SCORES, w + R::W_SCORE_DELTAS, w + R::W_LEVELS);
    w[R::W_FLAGS] |= GetResultFlagA() | GetResultFlagB();
    MarkAbsentSeats(w, words);
    return 1;
}

int CGameTableBase::FillResult(BYTE* result, int size) {
    const int need = GetResultSize();
    // The words are built in a fixed array of the largest record, so a derived size beyond R::SIZE
    // is refused instead of written past its end.
    if (result == nullptr || size < need || need > R::SIZE) return 0;
    int32_t w[R::WORDS] = {};
    const int words = need / 4;
    FillResultWords(w, words);
    std::memset(result, 0, static_cast<size_t>(need));
    MJ_StoreWords(result, w, words);
    return 1;
}

// Writes the settlement into the players. The new values are the record's holdings plus the
// deltas, not the player's present values plus the deltas, so applying the same record twice does
// not count it twice. ApplyServerRows depends on this when it applies corrected rows after
// SettleRound.
void CGameTableBase::ApplyResult(int32_t* w, int) {
    const bool silver = m_bSilverTable && m_nSilverBase;
    for (int s = 0; s < Seats(); ++s) {
        CTableUser* p = m_pSeatPlayer[s];
        // A player who sat the round out keeps score, level and silver.
        if (p == nullptr || p->m_bSittingOut) continue;
        p->m_nScore = WrapRound32(static_cast<int64_t>(w[R::W_SCORES + s]) + w[R::W_SCORE_DELTAS + s]);
        p->m_nLevel = w[R::W_LEVELS + s];
        if (silver) {
            // The words come from a server's rows too: never below 0, and never
            // wrapped past the largest silver.
            const int64_t v = static_cast<int64_t>(w[R::W_SILVER + s]) + w[R::W_SILVER_DELTAS + s];
            p->m_nSilver = v < 0 ? 0 : MJ_Sat32(v);
        }
    }
}

// For a settlement that reports levels without moving anything: the deltas become 0 and the levels
// are the players' present ones, which are not recalculated.
void CGameTableBase::PrepareResultLevels(int32_t* w, int) {
    for (int s = 0; s < Seats(); ++s) {
        w[R::W_SCORE_DELTAS + s] = 0;
        w[R::W_SILVER_DELTAS + s] = 0;
        w[R::W_LEVELS + s] = m_pSeatPlayer[s] ? m_pSeatPlayer[s]->m_nLevel : 0;
    }
}

void CGameTableBase::FillLevelNames(int32_t* w, int, const CNameRecordMap* names) {
    if (names == nullptr || AnyOption(USER_OPTION_NO_LEVEL_NAMES)) return;
    for (int s = 0; s < Seats(); ++s) {
        char name[40] = {};
        if (!LookupRecordName(*names, w[R::W_LEVELS + s], name, sizeof name)) continue;
        // A level name has four words, 16 bytes, so at most 15 bytes of text remain. A level
        // without a name leaves its slot unchanged.
        PutText(w, R::W_LEVEL_NAMES + 4 * s, 16, name);
    }
}

void CGameTableBase::StoreSilverBase(int32_t* w, int) {
    // CalcSilverBase reads the players' live silver, so after ApplyResult this is the base that
    // the new holdings would give. m_nSilverBase, by which the round was settled, is not changed.
    w[R::W_UNIT_SILVER_BASE] = CalcSilverBase(m_nRoundParam[RP_SILVER_UNIT]);
}

// Settles the round and leaves the finished record both in the caller's buffer and in
// m_StoredResult. With bLevelsOnly the players are not changed. The levels have to be final before
// the names are looked up.
int CGameTableBase::SettleRound(BYTE* result, int size, int, BOOL bLevelsOnly, const CNameRecordMap* names) {
    // The table's own result record (a derived table's is larger), settled
    // through its own slots.
    const int need = GetResultSize();
    if (result == nullptr || need < R::BASE_SIZE || size < need) return 0;
    if (!FillResult(result, size)) return 0;
    const int words = need / 4;
    std::vector<int32_t> w(static_cast<size_t>(words), 0);
    MJ_LoadWords(result, w.data(), words);
    if (bLevelsOnly)
        PrepareResultLevels(w.data(), words);
    else
        ApplyResult(w.data(), words);
    FillLevelNames(w.data(), words, names);
    StoreSilverBase(w.data(), words);
    MJ_StoreWords(result, w.data(), words);
    // Stored after names and silver base are in the record, because ApplyServerRows starts from
    // this copy and returns 0 when there is none.
    StoreResult(result, need);
    return 1;
}

void CGameTableBase::StoreResult(const BYTE* result, int size) {
    // Unusable input leaves the earlier stored result in place.
    if (result == nullptr || size <= 0) return;
    m_StoredResult.assign(result, result + size);
}

BOOL CGameTableBase::AnyReachedCap(const int32_t* w, int) {
    // Both the rule bit and a cap other than 0 are needed; a gain equal to the cap counts as
    // reaching it.
    if (!(m_dwRuleOptions & MJ_RULE_DELTA_CAP) || m_nRoundParam[RP_DELTA_CAP] == 0) return FALSE;
    for (int s = 0; s < Seats(); ++s)
        if (w[R::W_SILVER_DELTAS + s] >= m_nRoundParam[RP_DELTA_CAP]) return TRUE;
    return FALSE;
}

// Units are negative for a loss. With base 100, units -8, a holding of 500, a maximum loss of 300
// and a share of 50 percent, -800 is limited to -500 and then to -300, and *share becomes -150.
int CGameTableBase::CalcSilverLoss(int seat, int units, int* share) {
    *share = 0;
    if (!IsValidSeat(seat) || m_pSeatPlayer[seat] == nullptr) return 0;
    int64_t loss = static_cast<int64_t>(m_nSilverBase) * units;
    if (loss < -static_cast<int64_t>(m_pSeatPlayer[seat]->m_nSilver))
        loss = -static_cast<int64_t>(m_pSeatPlayer[seat]->m_nSilver);
    // A maximum of 0 means no maximum; the holding limits the loss in either case.
    if (m_nRoundParam[RP_MAX_LOSS] != 0 && loss < -static_cast<int64_t>(m_nRoundParam[RP_MAX_LOSS]))
        loss = -static_cast<int64_t>(m_nRoundParam[RP_MAX_LOSS]);
    *share = WrapRound32(static_cast<int64_t>(m_nRoundParam[RP_LOSS_SHARE]) * loss / 100);
    return WrapRound32(loss);
}

// Divides an amount among the seats outside the team of b. The parts are added to shares, so the
// caller must have initialised it. Seats whose team is -1 get nothing.
int CGameTableBase::SplitTeamShare(int a, int b, int amount, int32_t* shares) {
    if (a == b || !IsValidSeat(b)) return 0;
    const int team = m_nTeam[b];
    const int n = CountOtherTeamMembers(team);
    if (n == 0) return 0;  // nobody to share with
    for (int s = 0; s < Seats(); ++s)
        if (m_nTeam[s] != -1 && m_nTeam[s] != team) shares[s] += amount / n;
    const int rest = FindNextNonTeamMate(b, team);
    // The undivided units go to one seat, so that nothing is lost: 10 over three seats gives 3
    // each and 1 more to this one. A negative amount works alike, as division and remainder both
    // round toward zero.
    if (rest >= 0) shares[rest] += amount % n;
    return n;
}

// ---- server rows ----

int CGameTableBase::FillPlayerResult(const int32_t* w, int, int seat, int32_t* row) {
    const CTableUser* p = IsValidSeat(seat) ? m_pSeatPlayer[seat] : nullptr;
    if (p == nullptr) return 0;
    std::memset(row, 0, sizeof(int32_t) * SETTLE_ROW_WORDS);
    int seconds = 0, minutes = 0;
    GetRoundDuration(&seconds, &minutes);
    const int delta = w[R::W_SCORE_DELTAS + seat];
    row[0] = p->m_nUserId;
    row[1] = m_nTableNo;
    row[2] = m_nRoomParam;
    row[3] = seat;
    row[5] = m_nScoreBase;
    row[6] = m_nSilverBase;
    row[7] = w[R::W_SCORES + seat];
    row[8] = w[R::W_SILVER + seat];
    row[9] = minutes;
    row[10] = seconds;
    row[11] = 1;
    // Exactly one of these three words is 1. The score delta decides it, after bonuses, and silver
    // has no part in it.
    row[13] = delta > 0;
    row[14] = delta < 0;
    row[15] = delta == 0;
    row[16] = delta;
    row[17] = w[R::W_SILVER_DELTAS + seat];
    row[18] = w[R::W_LEVELS + seat];
    for (int i = 0; i < 4; ++i) row[19 + i] = w[R::W_LEVEL_NAMES + 4 * seat + i];
    row[23] = w[R::W_FEES + seat];
    return 1;
}

int CGameTableBase::FillSingleResult(const int32_t* w, int words, int seat, int word, int32_t* row) {
    if (!FillPlayerResult(w, words, seat, row)) return 0;
    // FillPlayerResult leaves word 4 at 0, so a row sent on its own gets it here; the header
    // functions set it for their rows.
    row[4] = word;
    return 1;
}

// Rows are packed without gaps, so on a table with an empty seat the row number is not the seat
// number. Word 3 of the row holds the seat.
int CGameTableBase::FillResultRows(const int32_t* w, int words, int32_t* rows, int maxRows) {
    int n = 0;
    for (int s = 0; s < Seats() && n < maxRows; ++s)
        n += FillPlayerResult(w, words, s, rows + SETTLE_ROW_WORDS * n);
    return n;
}

int CGameTableBase::FillParticipantRows(const int32_t* w, int words, int32_t* rows, int maxRows) {
    int n = 0;
    for (int s = 0; s < Seats() && n < maxRows; ++s)
        if (m_pSeatPlayer[s] != nullptr && !m_pSeatPlayer[s]->m_bSittingOut)
            n += FillPlayerResult(w, words, s, rows + SETTLE_ROW_WORDS * n);
    return n;
}

int CGameTableBase::FillServerHeader(const int32_t* w, int words, int word, int32_t* header, int32_t* rows,
                                     int maxRows) {
    std::memset(header, 0, sizeof(int32_t) * SETTLE_HEADER_WORDS);
    // This is the table's seat count, while the function returns the number of rows written; the
    // two differ when a seat is empty.
    header[0] = Seats();
    header[1] = m_nTableNo;
    header[2] = word;
    header[6] = static_cast<int32_t>(m_dwResetTick);
    if (IsNotSilverTable()) header[4] |= SETTLE_SILVER_BIT;
    if (AnyReachedCap(w, words)) header[4] |= SETTLE_CAP_REACHED;
    const int n = FillResultRows(w, words, rows, maxRows);
    for (int i = 0; i < n; ++i) {
        rows[SETTLE_ROW_WORDS * i + 1] = m_nTableNo;
        rows[SETTLE_ROW_WORDS * i + 4] = word;
    }
    return n;
}

int CGameTableBase::FillParticipantHeader(const int32_t* w, int words, int word, int32_t* header,
                                          int32_t* rows, int maxRows) {
    std::memset(header, 0, sizeof(int32_t) * SETTLE_HEADER_WORDS);
    const int n = FillParticipantRows(w, words, rows, maxRows);
    // The flags are gathered from the present participants and not taken from m_bSilverTable,
    // which was fixed at the round start and covers seated players who sit out.
    int flags[MAX_SEATS];
    int k = 0;
    for (int s = 0; s < Seats(); ++s)
        if (m_pSeatPlayer[s] != nullptr && !m_pSeatPlayer[s]->m_bSittingOut)
            flags[k++] = static_cast<int>(m_dwUserFlags[s]);
    // Unlike the server header, this word is the number of rows that follow.
    header[0] = n;
    header[1] = m_nTableNo;
    header[2] = word;
    header[6] = static_cast<int32_t>(m_dwResetTick);
    if (AllHaveFlags(flags, k, USER_FLAG_SILVER)) header[4] |= SETTLE_SILVER_BIT;
    if (m_nRoundWords[0] != 0) header[4] |= SETTLE_MARKED;
    for (int i = 0; i < n; ++i) {
        rows[SETTLE_ROW_WORDS * i + 1] = m_nTableNo;
        rows[SETTLE_ROW_WORDS * i + 4] = word;
    }
    return n;
}

void CGameTableBase::AddRoundTime(const int32_t* row) {
    CTableUser* p = LookupUser(static_cast<DWORD>(row[0]));
    // Word 9 is the round's minutes from FillPlayerResult. A user no longer found at the table is
    // passed over.
    if (p != nullptr) p->m_nTimeTotal = WrapRound32(static_cast<int64_t>(p->m_nTimeTotal) + row[9]);
}

void CGameTableBase::AddRoundTimes(const int32_t* rows, int nRows) {
    for (int i = 0; i < nRows; ++i) AddRoundTime(rows + SETTLE_ROW_WORDS * i);
}

// Replaces the figures of the stored result with those of the server and applies them to the
// players. It needs an earlier StoreResult, and a return of 1 also covers a record for another
// seat count, which is ignored.
int CGameTableBase::ApplyServerRows(const BYTE* record, int size, const CNameRecordMap* names) {
    if (m_StoredResult.empty() || record == nullptr || size < 4) return 0;
    if (MJ_GetWord(record, 0) != Seats()) return 1;
    // The record must hold its header and a row for every seat.
    if (static_cast<int64_t>(size) < 4 * (9 + static_cast<int64_t>(SETTLE_ROW_WORDS) * Seats())) return 0;
    int32_t w[R::WORDS] = {};
    const int words = static_cast<int>(m_StoredResult.size()) / 4 < R::WORDS
                          ? static_cast<int>(m_StoredResult.size()) / 4
                          : R::WORDS;
    // The stored copy must reach past the absent mask, since the words written below and the later
    // steps expect the fixed part of the record.
    if (words <= R::W_ABSENT_MASK) return 0;
    MJ_LoadWords(m_StoredResult.data(), w, words);
    for (int s = 0; s < Seats(); ++s) {
        // Row s is read as seat s, starting nine words into the record; for seat 2 that is byte 4
        // x (9 + 58) = 268. The word numbers below match those FillPlayerResult writes.
        const size_t row = static_cast<size_t>(4 * (9 + SETTLE_ROW_WORDS * s));
        w[R::W_SCORES + s] = MJ_GetWord(record, row + 4 * 7);
        w[R::W_SILVER + s] = MJ_GetWord(record, row + 4 * 8);
        w[R::W_SCORE_DELTAS + s] = MJ_GetWord(record, row + 4 * 16);
        w[R::W_SILVER_DELTAS + s] = MJ_GetWord(record, row + 4 * 17);
        w[R::W_LEVELS + s] = MJ_GetWord(record, row + 4 * 18);
        w[R::W_FEES + s] = MJ_GetWord(record, row + 4 * 23);
    }
    // The players receive the level sent by the server. CalcLevels below rewrites the levels in
    // the stored record only, and the silver base has to follow this call because it reads the new
    // silver.
    ApplyResult(w, words);
    w[R::W_FLAGS] |= GetResultFlagA() | GetResultFlagB();
    StoreSilverBase(w, words);
    CalcLevels(w + R::W_SCORES, w + R::W_SCORE_DELTAS, w + R::W_LEVELS);
    FillLevelNames(w, words, names);
    MJ_StoreWords(m_StoredResult.data(), w, words);
    return 1;
}

int CGameTableBase::FillSeatList(int32_t* out, int words, const CNameRecordMap* names) {
    // Five leading words and 13 per seat: a table of four needs 57.
    if (words < 5 + SEAT_LIST_ENTRY_WORDS * Seats()) return 0;
    // The list is given out once every seat carries the listed mark. A single seat without it
    // gives 0 before anything is written.
    for (int s = 0; s < Seats(); ++s)
        if (!(m_dwSeatState[s] & SEAT_STATE_LISTED)) return 0;
    out[0] = Seats();
    for (int s = 0; s < Seats(); ++s) {
        const CTableUser* p = m_pSeatPlayer[s];
        if (p == nullptr) return 0;
        int32_t* e = out + 5 + SEAT_LIST_ENTRY_WORDS * s;
        e[0] = p->m_nUserId;
        e[1] = s;
        e[2] = p->m_nScore;
        e[3] = p->m_nSilver;
        e[4] = p->m_nLevel;
        char name[40] = {};
        // The eight name words are cleared even when no name is found, so old buffer contents do
        // not go out with the list. Of the five leading words only the first is written here.
        for (int i = 5; i < SEAT_LIST_ENTRY_WORDS; ++i) e[i] = 0;
        if (names != nullptr && LookupRecordName(*names, p->m_nLevel, name, sizeof name))
            PutText(e, 5, 32, name);
    }
    return 1;
}

// ---- loss amulet ----

const int* CGameTableBase::GetAmuletTable() {
    // Probability, four bands, four percentages.
    static const int kTable[9] = {55, 84, 12, 4, 0, 10, 50, 100, 0};
    return kTable;
}

// Softens a loss by chance; gains and zero pass through. Both random draws come from rand, which
// ApplyAmulet seeds beforehand.
int CGameTableBase::RollAmulet(int d) {
    if (d >= 0) return d;
    const int* t = GetAmuletTable();
    // With the table's 55, draws from 0 to 55 go on and higher ones leave the loss as it is.
    if (rand() % 100 > t[0]) return d;
    const int r = rand() % 100;
    int sum = 0, p = 0;
    for (int i = 0; i < 4; ++i) {
        // The bands add up to 84, 96 and 100. A draw below 84 returns 10 percent, 84 to 95 returns
        // 50 and 96 to 99 returns the whole loss.
        sum += t[1 + i];
        if (sum > r) {
            p = t[5 + i];
            break;
        }
    }
    const int64_t back = -static_cast<int64_t>(d) * p / 100;
    // At least one point comes back: 10 percent of a loss of 5 rounds down to 0, so -5 becomes -4.
    // With a loss of 35 the share is 3 and the result -32.
    return WrapRound32(static_cast<int64_t>(d) + (back > 1 ? back : 1));
}

void CGameTableBase::ApplyAmulet(int32_t*, int, int32_t* deltas) {
    srand(GetTickCount());
    // Cleared for every settlement, so that ListAmuletSeats does not report amounts from an
    // earlier round.
    std::memset(m_nAmuletBack, 0, sizeof m_nAmuletBack);
    for (int s = 0; s < Seats(); ++s) {
        const CTableUser* p = m_pSeatPlayer[s];
        if (p == nullptr || p->m_bSittingOut || !(p->m_dwFlags & USER_OWN_AMULET) || deltas[s] >= 0) continue;
        const int rolled = RollAmulet(deltas[s]);
        // The amount returned is kept apart because the record holds only the softened delta.
        m_nAmuletBack[s] = rolled - deltas[s];
        deltas[s] = rolled;
    }
}

// Fills the two arrays side by side and returns whether there is any entry, not how many. Both
// must have room for one entry per seat.
int CGameTableBase::ListAmuletSeats(int32_t* ids, int32_t* amounts) {
    int n = 0;
    for (int s = 0; s < Seats(); ++s) {
        const CTableUser* p = m_pSeatPlayer[s];
        if (p == nullptr || !(p->m_dwFlags & USER_OWN_AMULET) || m_nAmuletBack[s] <= 0) continue;
        ids[n] = p->m_nUserId;
        amounts[n] = m_nAmuletBack[s];
        ++n;
    }
    return n > 0 ? 1 : 0;
}

// ---- anonymous tables ----

namespace {
// Entries of a user list: {word 2 count, words 3.. present flags, 136-byte
// entries from byte 64}; only entries inside the list's bytes are used.
int ListEntries(int size, const BYTE* list, int seats) {
    if (list == nullptr || size < CGameTableBase::USER_LIST_ENTRIES_OFF) return 0;
    int n = MJ_GetWord(list, 8);
    if (n > 13) n = 13;  // present flags end where the entries begin
    if (n > seats) n = seats;
    // Only whole entries count: a list of 472 bytes has room for (472 - 64) / 136 = 3, whatever
    // its count word claims.
    const int fit = (size - CGameTableBase::USER_LIST_ENTRIES_OFF) / CGameTableBase::USER_ENTRY_SIZE;
    return n < 0 ? 0 : n < fit ? n : fit;
}
bool Present(const BYTE* list, int i) {
    return MJ_GetWord(list, 12 + 4 * static_cast<size_t>(i)) != 0;
}
BYTE* Entry(BYTE* list, int i) {
    return list + CGameTableBase::USER_LIST_ENTRIES_OFF +
           static_cast<size_t>(CGameTableBase::USER_ENTRY_SIZE * i);
}
const BYTE* Entry(const BYTE* list, int i) {
    return list + CGameTableBase::USER_LIST_ENTRIES_OFF +
           static_cast<size_t>(CGameTableBase::USER_ENTRY_SIZE * i);
}
}  // namespace

// Overwrites a user's display data with invented values, in place. The seat word is read first and
// kept, since the name and the seed depend on it.
void CGameTableBase::MakeAnonymousEntry(int, BYTE* entry) {
    typedef UserEntry E;
    const int seat = MJ_GetWord(entry, E::OFF_SEAT);
    const CTableUser* p = IsValidSeat(seat) ? m_pSeatPlayer[seat] : nullptr;
    // The player's own seed words are mixed in because several entries are made within the same
    // tick, and the tick alone would give them identical values.
    const int64_t seed = static_cast<int64_t>(GetTickCount()) +
                         (p ? static_cast<int64_t>(p->m_nSeedTens) * 10 + p->m_nSeedOnes : 0);
    srand(static_cast<unsigned>(seed));
    MJ_PutWord(entry, E::OFF_FLAGS, rand() % 10 == 0 ? 1 : 0);
    const int gender = rand() & 1;
    MJ_PutWord(entry, E::OFF_GENDER, gender);
    MJ_PutWord(entry, E::OFF_ATTRIBUTE, rand() % 107);
    MJ_PutWord(entry, E::OFF_NET_SPEED, rand() % 91 + 10);
    // Characters 0 and 1 are each tied to one gender, so a draw that does not fit is exchanged for
    // the other.
    int character = rand() % 187;
    if (gender == 0 && character == 1)
        character = 0;
    else if (gender == 1 && character == 0)
        character = 1;
    MJ_PutWord(entry, E::OFF_CHARACTER, character);
    std::memset(entry + E::OFF_SECOND_NAME, 0, E::SECOND_NAME_BYTES);
    MJ_PutWord(entry, E::OFF_SILVER, 1000);
    // The level is derived from the same score of 100 that is shown below, so the two agree.
    MJ_PutWord(entry, E::OFF_LEVEL, GetLevelIndex(100));
    MJ_PutWord(entry, E::OFF_SCORE, 100);
    std::memset(entry + E::OFF_TALLIES, 0, E::TALLIES_BYTES);
    const CString name = GetSeatName(seat);
    // The field is cleared to its full length first, so that nothing of the real name remains
    // behind a shorter one, and the cut leaves room for the NUL.
    std::memset(entry + E::OFF_NAME, 0, E::NAME_BYTES);
    std::memcpy(entry + E::OFF_NAME, static_cast<const char*>(name),
                GbkSafeCut(name, static_cast<size_t>(name.GetLength()), E::NAME_BYTES - 1));
}

// The pair table keeps, per seat and other seat, the other's gender,
// attribute and character as the seat was shown them.
void CGameTableBase::FillPairEntry(int seat, BYTE* entry) {
    // New random values are made first and then partly replaced by the stored ones, so a seat sees
    // the same gender, attribute and character for another seat each time. The remaining fields
    // vary from call to call.
    MakeAnonymousEntry(0, entry);
    const int other = MJ_GetWord(entry, UserEntry::OFF_SEAT);
    if (!IsValidSeat(seat) || !IsValidSeat(other)) return;
    // Rows are ordered by viewer, then by the seat viewed: with four seats, viewer 2 and other
    // seat 1 give row 9, at byte 288. StorePairTable uses the same formula, and the two must
    // change together.
    const BYTE* pair = m_PairTable.data() + static_cast<size_t>((seat * Seats() + other) * PAIR_BYTES);
    std::memcpy(entry + UserEntry::OFF_GENDER, pair, 8);  // gender and attribute
    std::memcpy(entry + UserEntry::OFF_CHARACTER, pair + 8, 4);
}

void CGameTableBase::StorePairTable(int seat, const BYTE* list, int size) {
    if (!IsValidSeat(seat)) return;
    const int n = ListEntries(size, list, Seats());
    for (int i = 0; i < n; ++i) {
        // The position in the list serves as the seat number here. The viewer's own entry is not
        // stored, as it is shown unchanged.
        if (i == seat || !Present(list, i)) continue;
        BYTE* pair = m_PairTable.data() + static_cast<size_t>((seat * Seats() + i) * PAIR_BYTES);
        // Eight bytes take gender and attribute together, which relies on their being neighbours
        // in the entry. With the character, 12 of the 32 bytes of a row are used.
        std::memcpy(pair, Entry(list, i) + UserEntry::OFF_GENDER, 8);
        std::memcpy(pair + 8, Entry(list, i) + UserEntry::OFF_CHARACTER, 4);
    }
}

// One name per list position for the whole table, unlike the pair table, which keeps a row for
// each viewer.
void CGameTableBase::StoreNameTable(const BYTE* list, int size) {
    const int n = ListEntries(size, list, Seats());
    for (int i = 0; i < n; ++i)
        if (Present(list, i))
            std::memcpy(m_NameTable.data() + static_cast<size_t>(i) * NAME_BYTES,
                        Entry(list, i) + UserEntry::OFF_NAME, NAME_BYTES);
}

void CGameTableBase::ShowOthersAnonymously(int seat, BYTE* list, int size) {
    const int n = ListEntries(size, list, Seats());
    for (int i = 0; i < n; ++i)
        if (i != seat && Present(list, i)) MakeAnonymousEntry(0, Entry(list, i));
    // This must follow the replacement: stored earlier, the pair table would hold the real values,
    // and FillPairEntry would later show them.
    StorePairTable(seat, list, size);
}

// ---- base records ----

int CGameTableBase::GetBaseRecordSize() {
    return TableBaseRecord::BASE_SIZE;
}

int CGameTableBase::FillBaseRecord(BYTE* record, int size) {
    const int need = GetBaseRecordSize();
    if (record == nullptr || size < need) return 0;
    // The clearing uses the virtual size, so the parts that a derived table adds start at zero as
    // well.
    std::memset(record, 0, static_cast<size_t>(need));
    MJ_PutWord(record, TableBaseRecord::OFF_TABLE_NO, m_nTableNo);
    MJ_PutWord(record, TableBaseRecord::OFF_ROOM_PARAM, m_nRoomParam);
    MJ_PutWord(record, TableBaseRecord::OFF_SEAT_COUNT, Seats());
    MJ_PutWord(record, TableBaseRecord::OFF_SCORE_BASE, m_nScoreBase);
    MJ_PutWord(record, TableBaseRecord::OFF_SILVER_BASE, m_nSilverBase);
    for (int s = 0; s < Seats(); ++s)
        MJ_PutWord(record, TableBaseRecord::OFF_SEAT_STATES + 4 * static_cast<size_t>(s),
                   static_cast<int32_t>(m_dwSeatState[s]));
    MJ_PutWord(record, TableBaseRecord::OFF_ROUND_NO, m_nRoundNo);
    MJ_PutWord(record, TableBaseRecord::OFF_KICK_TIME, GetKickTime());
    return 1;
}

int CGameTableBase::GetSnapshotSize() {
    // The size follows from the last word of the base layout. A word added behind it has to move
    // this end too.
    return 4 * (TableSnapshot::W_NO_LEVEL_NAMES + 1);
}

int CGameTableBase::FillSnapshotWords(int32_t* w, int) {
    typedef TableSnapshot S;
    w[0] = m_nRoomParam;
    w[1] = m_nLevelScale;
    w[2] = Seats();
    w[3] = static_cast<int32_t>(m_dwRuleOptions);
    // The seat blocks always have MAX_SEATS entries, so the offsets do not depend on the table's
    // size. The spare counters follow directly behind the seat counters, eight words on.
    for (int s = 0; s < MAX_SEATS; ++s) {
        w[S::W_USER_RIGHTS + s] = static_cast<int32_t>(m_dwUserRights[s]);
        w[S::W_USER_FLAGS + s] = static_cast<int32_t>(m_dwUserFlags[s]);
        w[S::W_TEAMS + s] = m_nTeam[s];
        w[S::W_THINK_TIME + s] = static_cast<int32_t>(m_dwThinkTime[s]);
        w[S::W_COUNTERS + s] = m_nSeatCounter[s];
        w[S::W_COUNTERS + 8 + s] = m_nSeatCounterSpare[s];
        w[S::W_SEAT_STATES + s] = static_cast<int32_t>(m_dwSeatState[s]);
    }
    w[S::W_ALL_FLAGS] = m_bNoRoomScale;
    w[S::W_ALL_FLAGS + 1] = m_bSilverTable;
    w[S::W_ALL_FLAGS + 2] = m_bAllReported;
    // Only the first five parameters go out, from the silver unit to the loss share, so the order
    // of the RP_ indexes also shapes this record.
    for (int i = 0; i < 5; ++i) w[S::W_ROUND_PARAMS + i] = m_nRoundParam[i];
    w[S::W_ROUND_VALUE] = m_nRoundValue;
    w[S::W_ROUND_VALUE + 1] = m_nRoundNo;
    w[S::W_ROUND_VALUE + 2] = m_nBanker;
    w[S::W_STATUS] = static_cast<int32_t>(m_dwStatus);
    w[S::W_ACTIVE_SEAT] = m_nActiveSeat;
    w[S::W_SCORE_BASE] = m_nScoreBase;
    w[S::W_SCORE_BASE + 1] = m_nSilverBase;
    w[S::W_SCORE_BASE + 2] = static_cast<int32_t>(m_dwRoundOutcome);
    // Time since the active seat's last timed activation. Without a valid active seat there is no
    // tick to read, and the word is 0.
    w[S::W_TURN_MS] = IsValidSeat(m_nActiveSeat)
                          ? static_cast<int32_t>(GetTickCount() - m_dwTurnStartTick[m_nActiveSeat])
                          : 0;
    w[S::W_PREPARE_VALUE] = m_nPrepareValue;
    w[S::W_NO_LEVEL_NAMES] = AnyOption(USER_OPTION_NO_LEVEL_NAMES);
    return 1;
}

// The base snapshot is the same for every receiver; the seat and the no-hand flag are there for
// overrides that add private parts. The words are sized by GetSnapshotSize, so a longer derived
// layout fits FillSnapshotWords.
int CGameTableBase::FillSnapshot(BYTE* record, int size, int, BOOL) {
    const int need = GetSnapshotSize();
    if (record == nullptr || size < need) return 0;
    std::vector<int32_t> w(static_cast<size_t>(need) / 4, 0);
    FillSnapshotWords(w.data(), need / 4);
    MJ_StoreWords(record, w.data(), need / 4);
    return 1;
}

int CGameTableBase::GetSeatHeaderSize() {
    return 0;
}

// The base table has no seat header of its own, so this clears whatever size the caller passes; a
// size of 0 succeeds and writes nothing.
int CGameTableBase::FillSeatHeader(BYTE* record, int size) {
    if (record == nullptr || size < 0) return 0;
    std::memset(record, 0, static_cast<size_t>(size));
    return 1;
}
