// The generic game table: users, seats, teams and status.
//
// Sections: construction and resets; users and seats; teams, seats, status;
// small operations (the owner's flags and options asked, seat names, the
// kick time); the lock. Round start, turn timing and settlement are in
// GameTableRound.cpp.
#include "rules/GameTableBase.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/base/Clock.h"
#include "platform/base/Gbk.h"
#include "platform/base/Paths.h"
#include "platform/base/Profile.h"
#include "util/YskUtil.h"

namespace {

// 32-bit arithmetic as the records carry it: wraps instead of overflowing.
int32_t Wrap32(int64_t v) {
    // Going through unsigned keeps the value modulo 2^32, so 2147483648 comes back as -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

}  // namespace

int32_t CTableUser::GetWord(int i) const {
    switch (i) {
        case 1:
            return m_nUserId;
        case 2:
            return static_cast<int32_t>(m_dwFlags);
        case 3:
            return m_nSeat;
        case 4:
            return m_bLookOn;
        case 5:
            return m_bSittingOut;
        case 6:
            return m_nScore;
        case 7:
            return m_nSilver;
        case 8:
            return m_nLevel;
        case 9:
            return m_nTimeTotal;
        case 10:
            return m_nRounds;
        case 11:
            return m_nSpareWord;
        case 12:
            return m_nSeedOnes;
        case 13:
            return m_nSeedTens;
        default:
            return 0;
    }
}

// ---- construction and resets ----

CGameTableBase::CGameTableBase(int tableNo, int roomParam, int levelScale, int seatCount, DWORD ruleOptions,
                               int spare6, int)
    : m_nTableNo(tableNo),
      m_nRoomParam(roomParam),
      m_nLevelScale(levelScale),
      // Every per-seat array holds 8 seats.
      m_nSeatCount(seatCount < 0           ? 0
                   : seatCount > MAX_SEATS ? MAX_SEATS
                                           : seatCount),
      m_dwRuleOptions(ruleOptions),
      m_nSpareArg(spare6),
      m_mapUsers(10) {
    m_mapUsers.InitHashTable(17);
    std::memset(m_pSeatPlayer, 0, sizeof m_pSeatPlayer);
    std::memset(m_dwUserRights, 0, sizeof m_dwUserRights);
    std::memset(m_dwUserFlags, 0, sizeof m_dwUserFlags);
    std::memset(m_dwUserOptions, 0, sizeof m_dwUserOptions);
    std::memset(m_nOwnerWords, 0, sizeof m_nOwnerWords);
    std::memset(m_nRoundParam, 0, sizeof m_nRoundParam);
    std::memset(m_nAmuletBack, 0, sizeof m_nAmuletBack);
    std::memset(m_nSpareWords, 0, sizeof m_nSpareWords);
    std::memset(m_szRoundSerial, 0, sizeof m_szRoundSerial);
    m_bNoRoomScale = m_bSilverTable = m_bAllReported = FALSE;
    m_nRoundValue = m_nRoundNo = m_nBanker = m_nPrepareValue = 0;
    m_dwStatus = m_dwStatusTick = 0;
    m_nActiveSeat = -1;
    m_dwActiveTick = m_dwTurnTick = m_dwRoundStartTick = 0;
    m_nScoreBase = m_nSilverBase = 0;
    m_dwRoundOutcome = m_dwTurnTimeoutMs = 0;
    m_dwResetTick = 0;
    m_dwCountdownStart = 0;
    m_nCountdownSeconds = 0;
    m_nStoredWinner = -1;
    m_nStoredWord = 0;
    m_tRoundStart = 0;
    m_nLockedValue = 0;
    m_nKeyUser = 0;
    m_bKeyUser = FALSE;
    // Both tables get their size before Reset runs, because the fills in Reset zero the elements
    // already there and do not add any. Four seats give 16 pair records and 4 name records.
    m_PairTable.assign(static_cast<size_t>(m_nSeatCount * m_nSeatCount * PAIR_BYTES), 0);
    m_NameTable.assign(static_cast<size_t>(m_nSeatCount) * NAME_BYTES, 0);
    CGameTableBase::Reset(TRUE);
    CGameTableBase::ClearTableInfo();
    std::memset(m_Stakes, 0, sizeof m_Stakes);
}

// The table owns the users in its map, so the full reset deletes those still present. The derived
// part is already gone in a destructor, hence the qualified call.
CGameTableBase::~CGameTableBase() {
    CGameTableBase::Reset(TRUE);
    m_mapUserItems.clear();
}

// Frees the objects through m_mapUsers, which owns them; the looker maps hold further pointers to
// them and are just emptied. m_pSeatPlayer still points at the deleted users afterwards, so the
// caller must hold the lock and clear the seats straight away, as Reset does.
void CGameTableBase::DeleteAllUsers() {
    CSerialMap::POSITION pos = m_mapUsers.GetStartPosition();
    while (pos != nullptr) {
        DWORD key = 0;
        CTableUser* user = nullptr;
        m_mapUsers.GetNextAssocPtr(pos, key, user);
        delete user;
    }
    m_mapUsers.RemoveAll();
    for (auto& lookers : m_mapLookers) lookers.RemoveAll();
}

// With bFull it first drops the users, seats, teams, flags, banker and round number; otherwise
// those stay and the play state is cleared. m_dwSeatState goes in both cases, so players who keep
// their seats must be marked ready again before IsReadyTable holds.
void CGameTableBase::Reset(BOOL bFull) {
    CCsGuard lock(m_csTable);
    if (bFull) {
        DeleteAllUsers();
        std::memset(m_pSeatPlayer, 0, sizeof m_pSeatPlayer);
        std::memset(m_dwUserRights, 0, sizeof m_dwUserRights);
        std::memset(m_dwUserFlags, 0, sizeof m_dwUserFlags);
        std::memset(m_dwUserOptions, 0, sizeof m_dwUserOptions);
        m_nKeyUser = 0;
        m_bKeyUser = FALSE;
        m_bNoRoomScale = m_bSilverTable = m_bAllReported = FALSE;
        std::memset(m_nOwnerWords, 0, sizeof m_nOwnerWords);
        m_nScoreBase = m_nSilverBase = 0;
        std::memset(m_nRoundParam, 0, sizeof m_nRoundParam);
        m_nRoundValue = m_nRoundNo = m_nBanker = 0;
        // No team is -1, since 0 is a real team number: MakeSoloTeams gives it to seat 0.
        for (int& t : m_nTeam) t = -1;
        m_nPrepareValue = 0;
        std::memset(m_dwSitDownTick, 0, sizeof m_dwSitDownTick);
        std::memset(m_nNotReadyRounds, 0, sizeof m_nNotReadyRounds);
        m_dwResetTick = GetTickCount();
        std::fill(m_PairTable.begin(), m_PairTable.end(), 0);
        std::fill(m_NameTable.begin(), m_NameTable.end(), 0);
    }
    std::memset(m_szRoundSerial, 0, sizeof m_szRoundSerial);
    m_dwStatus = 0;
    m_dwStatusTick = GetTickCount();
    m_nActiveSeat = -1;
    m_dwActiveTick = m_dwTurnTick = m_dwRoundStartTick = 0;
    m_dwTurnTimeoutMs = 0;
    std::memset(m_nSpareWork, 0, sizeof m_nSpareWork);
    std::memset(m_dwThinkTime, 0, sizeof m_dwThinkTime);
    std::memset(m_bAgreed, 0, sizeof m_bAgreed);
    std::memset(m_nSeatCounter, 0, sizeof m_nSeatCounter);
    std::memset(m_nSeatCounterSpare, 0, sizeof m_nSeatCounterSpare);
    std::memset(m_dwSeatState, 0, sizeof m_dwSeatState);
    std::memset(m_nSpareWords, 0, sizeof m_nSpareWords);
    std::memset(m_bPair, 0, sizeof m_bPair);
    std::memset(m_dwTurnStartTick, 0, sizeof m_dwTurnStartTick);
    m_dwRoundOutcome = 0;
    FreeStoredResult();
    CGameTableBase::StopCountdown();
    std::memset(m_nRoundWords, 0, sizeof m_nRoundWords);
    std::memset(m_Stakes, 0, sizeof m_Stakes);
    std::memset(m_nAmuletBack, 0, sizeof m_nAmuletBack);
    // Takes m_csTable a second time while this method holds it, so the lock must let its owning
    // thread enter again.
    SetLockedValue(0);
    m_tRoundStart = 0;
}

void CGameTableBase::FreeStoredResult() {
    m_StoredResult.clear();
    m_nStoredWinner = -1;
    m_nStoredWord = 0;
}

// Stands between the two forms of Reset: users, seats and teams stay, but the round number, banker
// and bases are zeroed too. m_dwSeatState and m_tRoundStart are not touched. The lock is taken
// just for the locked value, so a caller that needs the whole step to be atomic must hold it.
void CGameTableBase::ResetRound() {
    m_bNoRoomScale = m_bSilverTable = m_bAllReported = FALSE;
    std::memset(m_nOwnerWords, 0, sizeof m_nOwnerWords);
    m_nScoreBase = m_nSilverBase = 0;
    std::memset(m_nRoundParam, 0, sizeof m_nRoundParam);
    m_nRoundValue = m_nRoundNo = m_nBanker = m_nPrepareValue = 0;
    m_dwStatus = 0;
    m_dwStatusTick = GetTickCount();
    m_nActiveSeat = -1;
    m_dwActiveTick = m_dwTurnTick = m_dwRoundStartTick = 0;
    m_dwTurnTimeoutMs = 0;
    m_dwRoundOutcome = 0;
    FreeStoredResult();
    m_dwResetTick = GetTickCount();
    std::memset(m_nRoundWords, 0, sizeof m_nRoundWords);
    std::memset(m_nSpareWork, 0, sizeof m_nSpareWork);
    std::memset(m_dwThinkTime, 0, sizeof m_dwThinkTime);
    std::memset(m_bAgreed, 0, sizeof m_bAgreed);
    std::memset(m_nSeatCounter, 0, sizeof m_nSeatCounter);
    std::memset(m_nSeatCounterSpare, 0, sizeof m_nSeatCounterSpare);
    std::memset(m_nSpareWords, 0, sizeof m_nSpareWords);
    std::memset(m_bPair, 0, sizeof m_bPair);
    std::memset(m_dwTurnStartTick, 0, sizeof m_dwTurnStartTick);
    std::memset(m_Stakes, 0, sizeof m_Stakes);
    std::fill(m_PairTable.begin(), m_PairTable.end(), 0);
    std::fill(m_NameTable.begin(), m_NameTable.end(), 0);
    SetLockedValue(0);
}

void CGameTableBase::ResetAll() {
    Reset(TRUE);
}

// nWords counts 32-bit words, not bytes. A null or short block is refused before anything changes,
// and surplus words are ignored.
BOOL CGameTableBase::SetTableInfo(const int32_t* info, int nWords) {
    if (info == nullptr || nWords < TABLE_INFO_WORDS) return FALSE;
    std::memcpy(m_TableInfo, info, sizeof m_TableInfo);
    m_nRoundNo = m_TableInfo[30];
    const DWORD now = GetTickCount();
    m_dwActiveTick = now;
    m_dwStatusTick = now;
    // Replaces the whole status word, so playing and paused bits from before are gone.
    SetStatus(STATUS_WAITING);
    return TRUE;
}

void CGameTableBase::ClearTableInfo() {
    std::memset(m_TableInfo, 0, sizeof m_TableInfo);
}
BOOL CGameTableBase::HasTableInfo() {
    return m_TableInfo[1] != 0;
}
int CGameTableBase::GetTableInfoMark() {
    return m_TableInfo[1];
}

// ---- users and seats ----

CTableUser* CGameTableBase::LookupUser(DWORD userId) {
    CTableUser* user = nullptr;
    m_mapUsers.LookupPtr(userId, user);
    return user;
}

// Call it before the user is deleted, so that no seat or looker map keeps a dangling pointer. It
// compares addresses and does not read the object.
void CGameTableBase::ForgetSeatPointersTo(const CTableUser* user) {
    if (user == nullptr) return;
    for (CTableUser*& p : m_pSeatPlayer)
        if (p == user) p = nullptr;
    for (CSerialMap& lookers : m_mapLookers) {
        // Keys are collected first and removed after the walk, because removing an entry during it
        // could upset pos.
        std::vector<DWORD> stale;
        CSerialMap::POSITION pos = lookers.GetStartPosition();
        while (pos != nullptr) {
            DWORD key = 0;
            CTableUser* v = nullptr;
            lookers.GetNextAssocPtr(pos, key, v);
            if (v == user) stale.push_back(key);
        }
        for (DWORD key : stale) lookers.RemoveKey(key);
    }
}

// Takes the first user in the map's own order, player or looker alike; an empty map leaves 0 and
// FALSE. When the key user leaves, its map entry must be gone before this call, or the same id
// could be chosen again.
void CGameTableBase::ChooseKeyUser() {
    m_nKeyUser = 0;
    m_bKeyUser = FALSE;
    CSerialMap::POSITION pos = m_mapUsers.GetStartPosition();
    while (pos != nullptr) {
        DWORD key = 0;
        CTableUser* user = nullptr;
        m_mapUsers.GetNextAssocPtr(pos, key, user);
        if (user != nullptr) {
            m_nKeyUser = static_cast<int>(key);
            m_bKeyUser = TRUE;
            return;
        }
    }
}

// Uses the seat already stored in the object and returns the number of taken seats. On -1 nothing
// has changed and the caller still owns the object; on success the table owns it.
int CGameTableBase::AddPlayer(CTableUser* player) {
    if (player == nullptr) return -1;
    CCsGuard lock(m_csTable);
    const int seat = player->m_nSeat;
    if (!IsValidSeat(seat)) return -1;
    // A taken seat is refused even when its occupant has the same id. The replacement below is for
    // an old object at another seat or among the lookers.
    if (GetUserCount() >= Seats() || m_pSeatPlayer[seat] != nullptr) return -1;
    const DWORD id = static_cast<DWORD>(player->m_nUserId);
    CTableUser* old = LookupUser(id);
    if (old != nullptr && old != player) {
        // The new object replaces the old one everywhere.
        ForgetSeatPointersTo(old);
        delete old;
    }
    m_pSeatPlayer[seat] = player;
    // The seat may still carry a ready bit from before, and a newcomer has to be marked ready
    // anew.
    m_dwSeatState[seat] &= ~static_cast<DWORD>(SEAT_STATE_READY);
    m_mapUsers.SetPtr(id, player);
    if (m_nKeyUser == 0) ChooseKeyUser();
    return GetUserCount();
}

// Returns the user's stored seat, or -1 for an unknown id. With bDelete FALSE the object lives on
// and belongs to the caller.
int CGameTableBase::RemovePlayer(DWORD userId, BOOL bDelete) {
    CCsGuard lock(m_csTable);
    CTableUser* user = LookupUser(userId);
    if (user == nullptr) return -1;
    const int seat = user->m_nSeat;
    ForgetSeatPointersTo(user);
    m_mapUsers.RemoveKey(userId);
    m_mapUserItems.erase(static_cast<int32_t>(userId));
    if (static_cast<DWORD>(m_nKeyUser) == userId) ChooseKeyUser();
    if (bDelete) delete user;
    // Also empties the seat's looker map; the lookers themselves stay in m_mapUsers.
    if (IsValidSeat(seat)) ClearSeat(seat);
    return seat;
}

// An unknown id deletes nothing: ForgetSeatPointersTo returns at once for null, and deleting null
// has no effect.
void CGameTableBase::RemoveLooker(DWORD userId, int seat) {
    CCsGuard lock(m_csTable);
    CTableUser* user = LookupUser(userId);
    m_mapUsers.RemoveKey(userId);
    m_mapUserItems.erase(static_cast<int32_t>(userId));
    ForgetSeatPointersTo(user);
    delete user;
    if (static_cast<DWORD>(m_nKeyUser) == userId) ChooseKeyUser();
    if (IsValidSeat(seat)) m_mapLookers[seat].RemoveKey(userId);
}

// With bDelete FALSE the user stays in m_mapUsers and on the seat, and just the looker entries go.
// With TRUE the object is deleted, but unlike in RemovePlayer the seat's flags, team and state are
// kept, as ClearSeat is not called.
void CGameTableBase::RemoveUser(DWORD userId, BOOL bDelete) {
    CCsGuard lock(m_csTable);
    CTableUser* user = LookupUser(userId);
    if (bDelete && user != nullptr) {
        m_mapUsers.RemoveKey(userId);
        m_mapUserItems.erase(static_cast<int32_t>(userId));
        ForgetSeatPointersTo(user);
        delete user;
        if (static_cast<DWORD>(m_nKeyUser) == userId) ChooseKeyUser();
    }
    for (CSerialMap& lookers : m_mapLookers) lookers.RemoveKey(userId);
}

void CGameTableBase::ClearSeat(int seat) {
    if (!IsValidSeat(seat)) return;
    CCsGuard lock(m_csTable);
    m_pSeatPlayer[seat] = nullptr;
    m_mapLookers[seat].RemoveAll();
    m_dwUserRights[seat] = m_dwUserFlags[seat] = m_dwUserOptions[seat] = 0;
    m_nTeam[seat] = -1;
    m_dwSitDownTick[seat] = 0;
    m_nSpareWork[seat] = 0;
    m_dwThinkTime[seat] = 0;
    m_bAgreed[seat] = 0;
    m_nSeatCounter[seat] = m_nSeatCounterSpare[seat] = 0;
    m_dwSeatState[seat] = 0;
    m_dwTurnStartTick[seat] = 0;
    m_nNotReadyRounds[seat] = 0;
}

BOOL CGameTableBase::IsPlayer(DWORD userId) {
    CTableUser* u = LookupUser(userId);
    return u != nullptr && u->m_bLookOn == 0;
}
BOOL CGameTableBase::IsLooker(DWORD userId) {
    CTableUser* u = LookupUser(userId);
    return u != nullptr && u->m_bLookOn != 0;
}
CTableUser* CGameTableBase::GetPlayer(DWORD userId) {
    return IsPlayer(userId) ? LookupUser(userId) : nullptr;
}
CTableUser* CGameTableBase::GetLooker(DWORD userId) {
    return IsLooker(userId) ? LookupUser(userId) : nullptr;
}

int CGameTableBase::GetUserCount() {
    int n = 0;
    for (int s = 0; s < Seats(); ++s) n += m_pSeatPlayer[s] != nullptr;
    return n;
}
BOOL CGameTableBase::IsFull() {
    return GetUserCount() >= Seats();
}
// Goes by the map, so a table with lookers alone is not empty although GetUserCount, which counts
// taken seats, gives 0.
BOOL CGameTableBase::IsEmpty() {
    return m_mapUsers.GetCount() == 0;
}
BOOL CGameTableBase::HasUsers() {
    return m_mapUsers.GetCount() > 0;
}
// The MAX_SEATS bound keeps an accepted number inside the per-seat arrays whatever Seats()
// returns.
BOOL CGameTableBase::IsValidSeat(int seat) {
    return seat >= 0 && seat < Seats() && seat < MAX_SEATS;
}

BOOL CGameTableBase::IsReadyTable() {
    for (int s = 0; s < Seats(); ++s)
        if (m_pSeatPlayer[s] == nullptr || !(m_dwSeatState[s] & SEAT_STATE_READY)) return FALSE;
    // Without seats the loop checks nothing, and this keeps such a table from counting as ready.
    return Seats() > 0;
}

int CGameTableBase::CountPlayersWithId() {
    int n = 0;
    for (int s = 0; s < Seats(); ++s) n += m_pSeatPlayer[s] != nullptr && m_pSeatPlayer[s]->m_nUserId > 0;
    return n;
}

int CGameTableBase::GetPlayerSeedTens(DWORD userId) {
    CTableUser* u = LookupUser(userId);
    return (u != nullptr && static_cast<DWORD>(u->m_nUserId) == userId) ? u->m_nSeedTens : 0;
}

// ---- teams, seats, status ----

int CGameTableBase::CountTeams() {
    int n = 0;
    for (int s = 0; s < Seats(); ++s) {
        if (m_nTeam[s] == -1) continue;
        // A team counts at the first seat that has it. Teams 0, 1, 0, -1 give 2: seat 2 finds its
        // team at seat 0, and seat 3 has none.
        bool seen = false;
        for (int t = 0; t < s; ++t) seen = seen || m_nTeam[t] == m_nTeam[s];
        n += !seen;
    }
    return n;
}

int CGameTableBase::CountTeamMembers(int team) {
    int n = 0;
    for (int s = 0; s < Seats(); ++s) n += m_nTeam[s] == team;
    return n;
}

// Seats without a team belong to no side: with teams 0, 1, 0, -1 and team 0 the result is 1.
int CGameTableBase::CountOtherTeamMembers(int team) {
    int n = 0;
    for (int s = 0; s < Seats(); ++s) n += m_nTeam[s] != -1 && m_nTeam[s] != team;
    return n;
}

// Looks in play order from the seat after this one and does not test seat itself: with 4 seats and
// seat 1 it visits 0, 3, 2. The seat check is needed for the loop to end, as a number outside the
// ring would not come up again.
int CGameTableBase::FindNextTeamMate(int seat, int team) {
    if (!IsValidSeat(seat)) return -1;
    for (int s = NextSeat(seat); s != seat; s = NextSeat(s))
        if (m_nTeam[s] == team) return s;
    return -1;
}

// A seat without a team counts as a non-member here, unlike in CountOtherTeamMembers.
int CGameTableBase::FindNextNonTeamMate(int seat, int team) {
    if (!IsValidSeat(seat)) return -1;
    for (int s = NextSeat(seat); s != seat; s = NextSeat(s))
        if (m_nTeam[s] != team) return s;
    return -1;
}

int CGameTableBase::MakeSoloTeams() {
    for (int s = 0; s < Seats(); ++s) m_nTeam[s] = s;
    return Seats();
}

BOOL CGameTableBase::IsSameSeat(int a, int b) {
    return a == b;
}
// Equal numbers give -value before the seats are checked, so this holds for invalid seats too.
// With value 3, the same seat gives -3, seats of different teams 1, and two seats of one team 0.
int CGameTableBase::CompareTeams(int a, int b, int value) {
    if (a == b) return -value;
    if (!IsValidSeat(a) || !IsValidSeat(b)) return 0;
    return m_nTeam[a] != m_nTeam[b] ? 1 : 0;
}

// Decides from m_dwRoundOutcome and the banker's team; the first two arguments are not used. The
// banker bit is tested first, and an outcome with none of the three bits gives 0 for both sides.
int CGameTableBase::IsWinnerSide(const int32_t*, int, int seat) {
    if (!IsValidSeat(seat) || !IsValidSeat(m_nBanker)) return 0;
    if (m_dwRoundOutcome & OUTCOME_BANKER_TEAM) return m_nTeam[seat] == m_nTeam[m_nBanker] ? 1 : 0;
    if (m_dwRoundOutcome & (OUTCOME_OTHER_TEAM | OUTCOME_OTHER_TEAM_FLAGGED))
        return m_nTeam[seat] != m_nTeam[m_nBanker] ? 1 : 0;
    return 0;
}

void CGameTableBase::SetTeamOutcome(int, int flag) {
    m_dwRoundOutcome = flag ? OUTCOME_OTHER_TEAM_FLAGGED : OUTCOME_OTHER_TEAM;
}
void CGameTableBase::SetDrawOutcome() {
    m_dwRoundOutcome = OUTCOME_DRAWN;
}

// Play order runs downwards.
int CGameTableBase::NextSeat(int seat) {
    // Adding Seats() - 1 instead of subtracting 1 keeps the remainder from going negative: with 4
    // seats, seat 0 gives 3 % 4 = 3. The check avoids a division by zero.
    return Seats() ? (seat + Seats() - 1) % Seats() : 0;
}
int CGameTableBase::PrevSeat(int seat) {
    return Seats() ? (seat + 1) % Seats() : 0;
}

// Adding STATUS_PLAYING drops STATUS_WAITING, but removing it later does not bring waiting back.
// The tick is renewed even when bits is 0, which TouchStatus relies on.
void CGameTableBase::AddStatus(DWORD bits) {
    m_dwStatusTick = GetTickCount();
    m_dwStatus |= bits;
    if (bits & STATUS_PLAYING) m_dwStatus &= ~static_cast<DWORD>(STATUS_WAITING);
}
void CGameTableBase::RemoveStatus(DWORD bits) {
    m_dwStatusTick = GetTickCount();
    m_dwStatus &= ~bits;
}
void CGameTableBase::SetStatus(DWORD value) {
    m_dwStatusTick = GetTickCount();
    m_dwStatus = value;
}
void CGameTableBase::BeginPlay() {
    AddStatus(STATUS_PLAYING);
}
void CGameTableBase::TouchStatus() {
    AddStatus(0);
}
// The playing bit is left as it was, so IsPlaying stays true for a game that is paused.
void CGameTableBase::SetPaused() {
    AddStatus(STATUS_PAUSED);
}
void CGameTableBase::ClearPaused() {
    RemoveStatus(STATUS_PAUSED);
}
BOOL CGameTableBase::IsPlaying() {
    return (m_dwStatus & STATUS_PLAYING) != 0;
}
// Idle is not the same as waiting: after Reset the status is 0, so the table is idle while
// IsWaiting is false.
BOOL CGameTableBase::IsIdle() {
    return !(m_dwStatus & STATUS_PLAYING);
}
BOOL CGameTableBase::IsWaiting() {
    return (m_dwStatus & STATUS_WAITING) != 0;
}

int CGameTableBase::GetFirstWord(const int32_t* words) {
    return words ? words[0] : 0;
}
int CGameTableBase::GetSecondWord(const int32_t* words) {
    return words ? words[1] : 0;
}
// Unsigned arithmetic wraps, so the lowest int comes back unchanged where a plain minus would
// overflow.
int CGameTableBase::Negate(int v) {
    return static_cast<int>(0u - static_cast<uint32_t>(v));
}
int CGameTableBase::GetRoundValue() {
    return m_nRoundValue;
}
int CGameTableBase::AccumulateRoundValue(const int32_t*, int) {
    return m_nRoundValue;
}
int CGameTableBase::GetActiveSeat() {
    return m_nActiveSeat;
}
int CGameTableBase::PickBanker() {
    return m_nBanker;
}
int CGameTableBase::PickBankerAfter(const int32_t*, int) {
    return m_nBanker;
}
// Stores what PickBanker returns; with the PickBanker above that is the present banker, so the
// seat does not move.
int CGameTableBase::ChooseBanker() {
    m_nBanker = PickBanker();
    return 1;
}
void CGameTableBase::ActivateBanker() {
    SetActiveSeat(m_nBanker);
}
int CGameTableBase::SettleWin(int32_t*, int, int32_t*) {
    return 0;
}
void CGameTableBase::ScaleByBases(int32_t*, int, int32_t*, int64_t*) {}

// ---- small operations ----

int CGameTableBase::AnyOption(DWORD bit) {
    // Covers the first Seats() words, free seats included. ClearSeat zeroes a seat's word, so the
    // options of a player who left through RemovePlayer no longer count.
    return AnyHasFlags(reinterpret_cast<const int*>(m_dwUserOptions), Seats(), bit);
}
int CGameTableBase::AnyFlag(DWORD bit) {
    return AnyHasFlags(reinterpret_cast<const int*>(m_dwUserFlags), Seats(), bit);
}
BOOL CGameTableBase::AnyUserFlagA() {
    return AnyFlag(USER_FLAG_A);
}
BOOL CGameTableBase::AnyUserFlagB() {
    return AnyFlag(USER_FLAG_B);
}
BOOL CGameTableBase::AnyUserFlagC() {
    return AnyFlag(USER_FLAG_C);
}
BOOL CGameTableBase::AnyNoLevelNames() {
    return AnyOption(USER_OPTION_NO_LEVEL_NAMES);
}
BOOL CGameTableBase::HasNoLevelNames() {
    return AnyOption(USER_OPTION_NO_LEVEL_NAMES) ? TRUE : FALSE;
}
BOOL CGameTableBase::AnyUserOptionA() {
    return AnyOption(USER_OPTION_A);
}
BOOL CGameTableBase::AnyFullTable() {
    return AnyOption(USER_OPTION_FULL_TABLE);
}
BOOL CGameTableBase::AnyReadySeats() {
    return AnyOption(USER_OPTION_READY_SEATS);
}
BOOL CGameTableBase::IsMatchTable() {
    return (m_dwRuleOptions & MJ_RULE_MATCH) || AnyFlag(USER_FLAG_MATCH);
}
// Worked out from the seats' flags; m_bSilverTable is not consulted.
BOOL CGameTableBase::IsNotSilverTable() {
    return !AllHaveFlags(reinterpret_cast<const int*>(m_dwUserFlags), Seats(), USER_FLAG_SILVER);
}

BOOL CGameTableBase::IsSeatAway(int seat) {
    return IsValidSeat(seat) && (m_dwSeatState[seat] & SEAT_STATE_ABSENT);
}
BOOL CGameTableBase::IsSeatStateA(int seat) {
    return IsValidSeat(seat) && (m_dwSeatState[seat] & SEAT_STATE_A);
}
int CGameTableBase::BumpSeatCounter(int seat) {
    return IsValidSeat(seat) ? ++m_nSeatCounter[seat] : 0;
}
BOOL CGameTableBase::IsFirstRound() {
    return m_nRoundNo <= 1;
}
void CGameTableBase::MarkSeatReady(int seat) {
    if (IsValidSeat(seat)) m_dwSeatState[seat] |= SEAT_STATE_READY;
}

// Free seats have no say, so a player alone gets TRUE. With -1 as seat, all seated players must
// have agreed.
BOOL CGameTableBase::AllOthersAgreed(int seat) {
    for (int s = 0; s < Seats(); ++s)
        if (s != seat && m_pSeatPlayer[s] != nullptr && !m_bAgreed[s]) return FALSE;
    return TRUE;
}

int CGameTableBase::ZeroThree(int, int* out1, int* out2, int* out3) {
    *out1 = *out2 = *out3 = 0;
    return 0;
}

int CGameTableBase::ZeroIfNotPositive(int* a, int* b) {
    // The sum is formed in 64 bits so that two large values cannot overflow. A sum of 0 or less
    // leaves both numbers and returns 1; a positive one zeroes both and returns 0. So 5 and -5
    // stay, while 5 and -4 become 0 and 0.
    if (static_cast<int64_t>(*a) + *b < 1) return 1;
    *a = *b = 0;
    return 0;
}

// Raises value until it covers a negative delta. With value 100 and delta -150 the sum is -50, so
// value becomes 150, which the delta takes to exactly 0, and the result is 0. With delta -80 value
// stays 100 and the result is 1.
int CGameTableBase::ClampToHolding(int delta, int* value) {
    if (static_cast<int64_t>(*value) + delta >= 0) return 1;
    *value = Negate(delta);
    return 0;
}

// values must hold an entry for each of the Seats() seats. The sum is kept in 64 bits and cut to
// 32 at the end.
int CGameTableBase::SumSeats(const int32_t* values) {
    int64_t sum = 0;
    for (int s = 0; s < Seats(); ++s) sum += values[s];
    return Wrap32(sum);
}

CString CGameTableBase::GetSeatName(int seat) {
    static const char* const kSigns[MAX_SEATS] = {"【甲】", "【乙】", "【丙】", "【丁】",
                                                  "【戊】", "【己】", "【庚】", "【辛】"};
    CString name("游戏玩家");
    // Checked against MAX_SEATS, not Seats(), so a number beyond this table's seats still gets a
    // sign; other numbers give the bare name.
    if (seat >= 0 && seat < MAX_SEATS) name += kSigns[seat];
    return name;
}

// Reads the setting from a file beside the executable on each call. 120 applies both when the
// module path cannot be had and when the key is missing.
int CGameTableBase::GetKickTime() {
    char path[MAX_PATH] = {};
    if (GetModuleFileName(nullptr, path, MAX_PATH) == 0) return 120;
    CString folder, name;
    SplitPath(path, SPLIT_DRIVE | SPLIT_DIR, folder);
    SplitPath(path, SPLIT_FNAME, name);
    // A GBK character can take two bytes, so a plain cut at 4 could split one. A program called
    // gameserver.exe reads gamesvr.ini.
    const size_t cut = GbkSafeCut(name, static_cast<size_t>(name.GetLength()), 4);
    const std::string ini = std::string(static_cast<const char*>(folder)) +
                            std::string(static_cast<const char*>(name), cut) + "svr.ini";
    return static_cast<int>(GetPrivateProfileInt("SoloAlone", "KickTime", 120, ini.c_str()));
}

// ---- the lock ----

void CGameTableBase::SetLockedValue(int v) {
    CCsGuard lock(m_csTable);
    m_nLockedValue = v;
}

int CGameTableBase::GetLockedValue() {
    CCsGuard lock(m_csTable);
    return m_nLockedValue;
}

// The lock is held for the whole loop, since RemovePlayer deletes users under it and a pointer
// read here could otherwise be freed before IsOnline runs. Players sitting out do not count even
// when online.
int CGameTableBase::CountOnline() {
    CCsGuard lock(m_csTable);
    int n = 0;
    for (int s = 0; s < Seats(); ++s) {
        const CTableUser* p = m_pSeatPlayer[s];
        n += p != nullptr && !p->m_bSittingOut && p->IsOnline();
    }
    return n;
}

int CGameTableBase::IsSeatOnline(int seat) {
    if (!IsValidSeat(seat)) return 0;
    CCsGuard lock(m_csTable);
    const CTableUser* p = m_pSeatPlayer[seat];
    return (p != nullptr && !p->m_bSittingOut && p->IsOnline()) ? 1 : 0;
}
