// The application's record updates: enter and match results, seat lists,
// the match table, round results, the score history, the ranking and the
// updates the server sends for single seats. Each checks its body first and
// changes nothing when it is refused.
#include <cstring>

#include "framework/app/GameFrame.h"
#include "framework/app/GameFrameApp.h"
#include "framework/app/MainGame.h"
#include "framework/app/NoticeIds.h"
#include "framework/app/PlayerConvert.h"

namespace {

// Turns server message bodies into the client's player, table, match and ranking records, then
// tells the main frame, the user lists or the scenes what to redraw. Bodies are read as 32-bit
// words by index, and the helpers here check counts, seats and lengths before a handler indexes an
// array with them. Seated players live in m_aSeat and match players in m_aMatchPlayer; several
// updates pick one or the other by IsMatch(). The enter replies and seat lists settle m_nMySeat
// and m_nTableNo, which later updates read. Where a main frame is notified, the record change
// comes first and happens even if no frame exists.
BOOL ValidRecordSeat(int nSeat) {
    return nSeat >= 0 && nSeat < kSeatRecords;
}

// The count word of a seat list when it lies in 0..8 and the body holds that
// many entries from nFirst; else -1.
int SeatListCount(const BYTE* pBody, DWORD nLength, DWORD nCountWord, DWORD nFirst) {
    if (pBody == nullptr || nLength < nFirst) return -1;
    // Reading the count as signed lets the next line refuse huge words: 0xFFFFFFFF arrives as -1.
    int n = static_cast<int>(MJ_BodyWord(pBody, nLength, nCountWord));
    if (n < 0 || n > kSeatRecords) return -1;
    // The first test has shown nLength >= nFirst, so this unsigned subtraction cannot wrap.
    // Dividing gives the number of whole entries; a partial entry at the end is not counted.
    if ((nLength - nFirst) / PlayerEntry::kSize < static_cast<DWORD>(n)) return -1;
    return n;
}

// Does no checking of its own. Callers pass an i below the count SeatListCount returned for the
// same nFirst, which keeps the read inside the body.
PlayerEntry EntryAt(const BYTE* pBody, DWORD nFirst, int i) {
    PlayerEntry e;
    e.Read(pBody + nFirst + PlayerEntry::kSize * static_cast<DWORD>(i), PlayerEntry::kSize);
    return e;
}

int BodyInt(const BYTE* pBody, DWORD nLength, size_t nWord) {
    return static_cast<int>(MJ_BodyWord(pBody, nLength, nWord));
}

// Server values add as 32-bit words do: a sum past the int range wraps
// instead of being undefined.
int WrapAdd(int a, int b) {
    // Unsigned addition is defined on overflow where signed addition is not: 2147483647 + 1 gives
    // 0x80000000, which comes back as -2147483648.
    return static_cast<int>(static_cast<DWORD>(a) + static_cast<DWORD>(b));
}

// The silver a result leaves: as the table settles it, never below 0, and
// never past the largest a word holds.
int SilverAfter(int nBefore, int nChange) {
    // The sum is taken in 64 bits so that the limits are tested on the true value. 100 with a
    // change of -250 gives -150 and so 0; 2147483000 with 1000 gives 2147484000 and so 2147483647.
    const int64_t v = static_cast<int64_t>(nBefore) + nChange;
    return v < 0 ? 0 : (v > INT32_MAX ? INT32_MAX : static_cast<int>(v));
}

// The seat-silver notice's record as 80000021 hands it on.
constexpr DWORD kSilverNoticeRecord = 24;

BOOL Holds(const BYTE* pBody, DWORD nLength, DWORD nBytes) {
    return pBody != nullptr && nLength >= nBytes;
}

}  // namespace

// ---------------------------------------------------------------- enter and match results

void CGameFrameApp::OnEnterReply200() {
    // -1 means no seat has been set yet. Such a player gets seat 0, while a seat already known is
    // kept. The other enter replies do the same, but 210 and 220 also mark the round as running
    // before the frame is told.
    if (m_nMySeat == -1) m_nMySeat = 0;
    if (CGameFrame* p = GetGameFrame()) p->OnEnterReply200();
}

void CGameFrameApp::OnEnterReply210() {
    if (m_nMySeat == -1) m_nMySeat = 0;
    SetRoundRunning();
    if (CGameFrame* p = GetGameFrame()) p->OnEnterReply210();
}

void CGameFrameApp::OnEnterReply220() {
    if (m_nMySeat == -1) m_nMySeat = 0;
    SetRoundRunning();
    if (CGameFrame* p = GetGameFrame()) p->OnEnterReply220();
}

// Splits one reply at kLoginPart: the bytes before it fill match player 0, the bytes after it fill
// the match status. A null reply leaves both records blank and still goes on to the conversion and
// the frame call.
void CGameFrameApp::OnMatchEntered(const BYTE* pReply, DWORD nLength) {
    if (m_nMySeat == -1) m_nMySeat = 0;
    // Only what the reply holds is copied; the rest of both records is 0.
    DWORD nOwn = nLength < MatchPlayerRecord::kLoginPart ? nLength : MatchPlayerRecord::kLoginPart;
    m_aMatchPlayer[0].ReadPrefix(pReply, pReply == nullptr ? 0 : nOwn);
    if (pReply != nullptr && nLength > MatchPlayerRecord::kLoginPart)
        m_MatchStatus.ReadPrefix(pReply + MatchPlayerRecord::kLoginPart,
                                 nLength - MatchPlayerRecord::kLoginPart);
    else
        m_MatchStatus.Clear();
    // Has to follow the branches above, because it takes word 9 from the status they have just
    // filled or cleared.
    m_aMatchPlayer[0].SetWord<MatchPlayerRecord::kOffStatusWord9>(
        m_MatchStatus.Word<MatchStatus::kOffWord9>());
    // Match player 0 is mirrored into seat 0 with the table number already held. If the record
    // carries the player's own user id, this call also sets m_nMySeat to 0.
    ConvertMatchPlayer(&m_aSeat[0], m_aMatchPlayer[0], 0, m_nTableNo);
    if (CGameFrame* p = GetGameFrame()) p->OnMatchEntered();
}

// This and the match handlers after it, down to OnMatchSystemRejected, ignore the body and change
// no record. They pass the event to the main frame and do nothing when there is none.
void CGameFrameApp::OnMatchNotSignedUp(const BYTE*, DWORD) {
    if (CGameFrame* p = GetGameFrame()) p->ShowNotSignedUp();
}
void CGameFrameApp::OnMatchWashedOut(const BYTE*, DWORD) {
    if (CGameFrame* p = GetGameFrame()) p->ShowWashedOut();
}
void CGameFrameApp::OnMatchEnded(const BYTE*, DWORD) {
    if (CGameFrame* p = GetGameFrame()) p->ShowMatchEnded();
}
void CGameFrameApp::OnMatchLate(const BYTE*, DWORD) {
    if (CGameFrame* p = GetGameFrame()) p->ShowMatchLate();
}
void CGameFrameApp::OnMatchStarted(const BYTE*, DWORD) {
    if (CGameFrame* p = GetGameFrame()) p->ShowMatchStarted();
}
void CGameFrameApp::OnMatchSystemCancelled(const BYTE*, DWORD) {
    if (CGameFrame* p = GetGameFrame()) p->ShowSystemCancelled();
}
void CGameFrameApp::OnMatchSelfCancelled(const BYTE*, DWORD) {
    if (CGameFrame* p = GetGameFrame()) p->ShowSelfCancelled();
}
void CGameFrameApp::OnMatchWaitSignUpCheck(const BYTE*, DWORD) {
    if (CGameFrame* p = GetGameFrame()) p->ShowWaitSignUpCheck();
}
void CGameFrameApp::OnMatchSystemRejected(const BYTE*, DWORD) {
    if (CGameFrame* p = GetGameFrame()) p->ShowSystemRejected();
}

// The order matters: the text goes up, the pause leaves it readable, and it is withdrawn before
// the main window closes. The caller is held up for the whole pause.
void CGameFrameApp::ShowFinalText(const CString& text) {
    PostWaitText(text, TRUE);
    PauseUiThread(5000);
    PostWaitText(nullptr, FALSE);
    CloseMainWindow();
}

// ---------------------------------------------------------------- conversions

void CGameFrameApp::PlayerRecordToEntry(const PlayerRecord& record, PlayerEntry* pEntry) {
    MJ_PlayerRecordToEntry(record, pEntry);
}

// The entry carries only a level index, so the level's text is looked up through GetHallText first
// and handed to the conversion.
void CGameFrameApp::EntryToPlayerRecord(const PlayerEntry& entry, PlayerRecord* pRecord) {
    CString level = GetHallText(entry.Int<PlayerEntry::kOffLevelIndex>());
    MJ_EntryToPlayerRecord(entry, level, pRecord);
}

BOOL CGameFrameApp::CopyPlayerFields(PlayerRecord* pRecord, const BYTE* pBlock, DWORD nLength) {
    return pRecord != nullptr && MJ_CopyPlayerFields(pRecord, pBlock, nLength);
}

void CGameFrameApp::ConvertMatchPlayer(PlayerRecord* pRecord, const MatchPlayerRecord& match, int nSeat,
                                       int nTableNo) {
    MJ_ConvertMatchPlayer(pRecord, match, nSeat, nTableNo);
    // An own id of 0 is no identity. Without the second test a blank match record, whose id is 0,
    // would match it and move the player's own seat and table.
    if (match.GetUserId() == m_dwMyUserId && m_dwMyUserId != 0) {
        m_nMySeat = nSeat;
        m_nTableNo = nTableNo;
    }
}

// ---------------------------------------------------------------- seat lists

BOOL CGameFrameApp::ApplySeatList(const BYTE* pBody, DWORD nLength) {
    constexpr DWORD kFirst = 64;
    int n = SeatListCount(pBody, nLength, 2, kFirst);
    if (n < 0) return FALSE;
    // With at most 8 players this reads words 3 to 10, which end at byte 44, well before the
    // entries. If the own id is not among them, m_nMySeat keeps its former value.
    for (int i = 0; i < n; ++i)
        if (MJ_BodyWord(pBody, nLength, 3 + static_cast<size_t>(i)) == m_dwMyUserId && m_dwMyUserId != 0) {
            m_nMySeat = i;
            break;
        }
    m_nTableNo = BodyInt(pBody, nLength, 1);
    m_Table.SetInt<TableInfo::kOffTableNo>(m_nTableNo);
    m_Table.SetInt<TableInfo::kOffPlayerCount>(n);
    // Clearing comes first so that nobody from the previous table remains in seats the new list
    // does not fill.
    for (PlayerRecord& r : m_aSeat) r.Clear();
    for (int i = 0; i < n; ++i) {
        PlayerEntry e = EntryAt(pBody, kFirst, i);
        if (!ValidRecordSeat(e.GetSeat())) continue;  // an entry for no seat is skipped
        EntryToPlayerRecord(e, &m_aSeat[i]);
    }
    return TRUE;
}

// Updates the other players only. Unlike ApplySeatList it clears nothing and leaves the table
// number, the player count and m_nMySeat alone, so records it does not write keep their contents.
BOOL CGameFrameApp::ApplyOtherSeatList(const BYTE* pBody, DWORD nLength) {
    constexpr DWORD kFirst = 60;
    int n = SeatListCount(pBody, nLength, 2, kFirst);
    if (n < 0) return FALSE;
    for (int i = 0; i < n; ++i) {
        PlayerEntry e = EntryAt(pBody, kFirst, i);
        if (!ValidRecordSeat(e.GetSeat()) || e.GetSeat() == m_nMySeat) continue;
        EntryToPlayerRecord(e, &m_aSeat[i]);
    }
    return TRUE;
}

// The body names the own seat in word 3, and each entry is stored under the seat it carries rather
// than its place in the list.
BOOL CGameFrameApp::ApplyTableEntered(const BYTE* pBody, DWORD nLength) {
    constexpr DWORD kFirst = 68;
    int n = SeatListCount(pBody, nLength, 4, kFirst);
    int nOwnSeat = BodyInt(pBody, nLength, 3);
    // Both values are checked before the first member is written, so a bad own seat cannot leave
    // the table half updated.
    if (n < 0 || !ValidRecordSeat(nOwnSeat)) return FALSE;
    m_nMySeat = nOwnSeat;
    m_nTableNo = BodyInt(pBody, nLength, 2);
    m_Table.SetInt<TableInfo::kOffTableNo>(m_nTableNo);
    m_Table.SetInt<TableInfo::kOffPlayerCount>(n);
    for (PlayerRecord& r : m_aSeat) r.Clear();
    for (int i = 0; i < n; ++i) {
        PlayerEntry e = EntryAt(pBody, kFirst, i);
        if (!ValidRecordSeat(e.GetSeat())) continue;
        // The list may come in any order: if entry 0 says seat 3, it lands in m_aSeat[3]. When two
        // entries name the same seat, the later one wins.
        EntryToPlayerRecord(e, &m_aSeat[e.GetSeat()]);
    }
    return TRUE;
}

// ---------------------------------------------------------------- match table and ranking

BOOL CGameFrameApp::CopyMatchTable(const BYTE* pBody, DWORD nLength) {
    // Read into a local, so m_MatchHeader keeps the former match until the header, the count and
    // the length have all been accepted.
    MatchTableHeader header;
    if (!header.Read(pBody, nLength)) return FALSE;
    int n = header.GetPlayerCount();
    if (n < 0 || n > MatchTableHeader::kMaxPlayers) return FALSE;
    // The count is compared with the number of whole player records behind the header, so the loop
    // below never reads past the body.
    if ((nLength - MatchTableHeader::kSize) / MatchPlayerRecord::kSize < static_cast<DWORD>(n)) return FALSE;
    m_MatchHeader = header;
    m_Room.SetWord<RoomInfo::kOffRoomId>(header.GetRoomId());
    m_dwMatchHeaderWord1 = header.GetMatchWord();
    m_nTableNo = header.GetTableNo();
    m_Table.SetInt<TableInfo::kOffTableNo>(m_nTableNo);
    m_Table.SetInt<TableInfo::kOffPlayerCount>(n);
    for (PlayerRecord& r : m_aSeat) r.Clear();
    // Runs over all match slots, not just the n sent, so records of an earlier, fuller table are
    // cleared. With n = 3, slots 0 to 2 are filled and the rest are emptied.
    for (int i = 0; i < kMatchPlayers; ++i) {
        if (i >= n) {
            m_aMatchPlayer[i].Clear();
            continue;
        }
        m_aMatchPlayer[i].Read(
            pBody + MatchTableHeader::kSize + MatchPlayerRecord::kSize * static_cast<DWORD>(i),
            MatchPlayerRecord::kSize);
        // Keeps m_aSeat in step with m_aMatchPlayer, and sets the own seat and table number when
        // it meets the player's own record.
        ConvertMatchPlayer(&m_aSeat[i], m_aMatchPlayer[i], i, header.GetTableNo());
    }
    m_bHasMatchTable = TRUE;
    return TRUE;
}

BOOL CGameFrameApp::StoreMatchRanking(const BYTE* pBody, DWORD nLength) {
    if (!m_Ranking.Read(pBody, nLength)) return FALSE;
    // Rows are matched to players by user id, not by position, and a row for someone not at this
    // table is passed over. Words 1 to 3, at bytes 4, 8 and 12, have the same offsets in both
    // records; word 0 is not copied.
    for (const MatchRankRow& row : m_Ranking.rows)
        if (MatchPlayerRecord* p = FindMatchPlayer(row.GetUserId()))
            for (DWORD w = 1; w <= 3; ++w) p->SetWordAt(4 * w, row.WordAt(4 * w));
    return TRUE;
}

void CGameFrameApp::SetMatchResult(int nState, int nRank) {
    m_nMatchResultState = nState;
    m_nMatchResultRank = nRank;
    // The state and rank are kept in their own members even with no ranking. Otherwise they also
    // go into row 0, whoever is there at that moment, with the rank in the score field.
    // SortMatchRanking is what pulls the player's own row towards the front.
    if (m_Ranking.rows.empty()) return;
    m_Ranking.rows[0].SetInt<MatchRankRow::kOffState>(nState);
    m_Ranking.rows[0].SetInt<MatchRankRow::kOffScore>(nRank);
}

// Sorts ascending by a key made from the score, with large offsets that put the player's own row
// first and the advancing rows next, as long as scores stay small beside the offsets. An own score
// of 5 gives -9999995, an advancing row with 3 gives -999997, and another row with 1 stays 1, so
// they come out in that order.
void CGameFrameApp::SortMatchRanking() {
    std::vector<MatchRankRow>& rows = m_Ranking.rows;
    if (rows.empty()) return;
    const size_t n = rows.size();
    std::vector<long long> keys(n);
    std::vector<uint32_t> order(n);
    for (size_t i = 0; i < n; ++i) {
        long long key = rows[i].GetScore();
        if (rows[i].GetUserId() == m_dwMyUserId)
            key -= 10000000;
        else if (m_Ranking.nFlag != 0 && static_cast<long long>(i) < m_Ranking.nAdvancing)
            key -= 1000000;
        keys[i] = key;
        order[i] = static_cast<uint32_t>(i);
    }
    // Pairwise exchange: only a strictly smaller later key moves up. The keys
    // and row numbers move; the rows are placed once at the end.
    for (size_t i = 0; i < n; ++i) {
        long long ki = keys[i];
        uint32_t oi = order[i];
        // Rows with equal keys may swap places: keys 2, 2, 1 end as 1, 2, 2 with the two 2s
        // reversed, because the first one is exchanged to the end. Another sort routine could
        // therefore give a different order for ties.
        for (size_t j = i + 1; j < n; ++j)
            if (keys[j] < ki) {
                std::swap(ki, keys[j]);
                std::swap(oi, order[j]);
            }
        keys[i] = ki;
        order[i] = oi;
    }
    std::vector<MatchRankRow> sorted;
    sorted.reserve(n);
    // order[i] holds the old index of the row that belongs at i. Building a second vector avoids
    // overwriting rows that are still to be copied.
    for (uint32_t k : order) sorted.push_back(rows[k]);
    rows.swap(sorted);
    MsgRecord rec;
    if (Scene* pSub = GetSubSystem()) {
        MakeMsgRecord(&rec, 0, NM_MATCH_RANKING, 0, 0);
        pSub->OnMessage(&rec);
    }
    if (CMainGame* pMain = GetMainGame()) {
        // The record is filled again because the first receiver was given a pointer to it and
        // could have changed it.
        MakeMsgRecord(&rec, 0, NM_MATCH_RANKING, 0, 0);
        pMain->OnMessage(&rec);
    }
}

// ---------------------------------------------------------------- round results and score history

BOOL CGameFrameApp::ApplyRoundResult(const BYTE* pBlock, DWORD nLength) {
    RoundResult result;
    if (!result.Read(pBlock, nLength)) return FALSE;
    m_LastRound = result;
    const BOOL bSilverRoom = IsSilverRoom();
    if (IsMatch()) {
        int n = result.Int<RoundResult::kOffPlayerCount>();
        // Limits the count to the slots that exist. A negative count needs no test, since the loop
        // then does not run.
        if (n > kMatchPlayers) n = kMatchPlayers;
        for (int i = 0; i < n; ++i) {
            m_aMatchPlayer[i].SetInt<MatchPlayerRecord::kOffScore>(
                WrapAdd(result.ScoreBefore(i), result.ScoreChange(i)));
            // Silver is held between 0 and the largest int, while the score above may go negative
            // and wraps.
            m_aMatchPlayer[i].SetInt<MatchPlayerRecord::kOffSilver>(
                SilverAfter(result.SilverBefore(i), result.SilverChange(i)));
        }
    } else {
        const DWORD dwSkip = result.Word<RoundResult::kOffSkipMask>();
        const int nSeats = std::min(GetSeatCount(), kSeatRecords);
        for (int i = 0; i < nSeats; ++i) {
            // Bit i of the mask leaves seat i out: a mask of 5 skips seats 0 and 2. Empty seats
            // are skipped as well, so their records do not gather round counts.
            if (!IsSeatTaken(i) || (dwSkip & (1u << i)) != 0) continue;
            PlayerRecord& r = m_aSeat[i];
            r.SetInt<PlayerRecord::kOffLevelIndex>(result.LevelIndex(i));
            r.SetText<PlayerRecord::kOffLevelText, PlayerRecord::kLevelTextSize>(result.LevelText(i));
            r.SetInt<PlayerRecord::kOffScore>(WrapAdd(result.ScoreBefore(i), result.ScoreChange(i)));
            r.SetInt<PlayerRecord::kOffSilver>(SilverAfter(result.SilverBefore(i), result.SilverChange(i)));
            r.SetInt<PlayerRecord::kOffRounds>(WrapAdd(r.Int<PlayerRecord::kOffRounds>(), 1));
            // Win, loss or draw is decided by what the room plays for: silver in a silver room,
            // score elsewhere. A silver change of -50 with a score change of 10 is a loss in the
            // first and a win in the second.
            int nChange = bSilverRoom ? result.SilverChange(i) : result.ScoreChange(i);
            DWORD nTally = nChange > 0 ? PlayerRecord::kOffWins
                                       : (nChange < 0 ? PlayerRecord::kOffLosses : PlayerRecord::kOffDraws);
            r.SetIntAt(nTally, WrapAdd(r.IntAt(nTally), 1));
        }
    }
    int anDeltas[RoundResult::kSeats];
    // The history takes the raw change for every seat in the result, including seats the mask left
    // out above.
    for (int i = 0; i < RoundResult::kSeats; ++i)
        anDeltas[i] = bSilverRoom ? result.SilverChange(i) : result.ScoreChange(i);
    AddScoreHistory(anDeltas);
    RefreshAdvertBar();
    RefreshUserList();
    RefreshUserListAll();
    if (CGameFrame* p = GetGameFrame()) p->RefreshShownUser();
    return TRUE;
}

void CGameFrameApp::ClearScoreHistory() {
    m_ScoreHistory.Clear();
    m_nScoreRounds = 0;
}

// Keeps the latest ROUNDS rounds as a ring, plus a running total per seat. A non-null pnDeltas
// must hold a value for each seat the loop visits; a null one still counts the round but records
// nothing.
void CGameFrameApp::AddScoreHistory(const int* pnDeltas) {
    // Once ROUNDS rounds are stored, the next one returns to column 0 and replaces the oldest.
    const int nRound = m_nScoreRounds % ScoreHistory::ROUNDS;
    const int nSeats = std::min(GetSeatCount(), static_cast<int>(ScoreHistory::SEATS));
    for (int s = 0; pnDeltas != nullptr && s < nSeats; ++s) {
        m_ScoreHistory.nEntry[s][nRound] = pnDeltas[s];
        // Totals keep the rounds whose entries have been overwritten, so after the ring wraps a
        // total can differ from the sum of the entries. They restart only in ClearScoreHistory.
        m_ScoreHistory.nTotal[s] = WrapAdd(m_ScoreHistory.nTotal[s], pnDeltas[s]);
    }
    ++m_nScoreRounds;
}

// ---------------------------------------------------------------- single-seat updates

void CGameFrameApp::NoticeRecordChanged() {
    RefreshUserList();
    if (CGameFrame* p = GetGameFrame()) p->RefreshShownUser();
}

BOOL CGameFrameApp::ApplyRoomUpdate(const BYTE* pBody, DWORD nLength) {
    // Word 16 is the last one read and ends at byte 68.
    if (!Holds(pBody, nLength, 68)) return FALSE;
    m_Room.SetWord<RoomInfo::kOffRoomId>(MJ_BodyWord(pBody, nLength, 0));
    m_nTableNo = BodyInt(pBody, nLength, 1);
    m_Table.SetInt<TableInfo::kOffTableNo>(m_nTableNo);
    m_Table.SetInt<TableInfo::kOffPlayerCount>(BodyInt(pBody, nLength, 2));
    m_Room.SetWord<RoomInfo::kOffOptions>(MJ_BodyWord(pBody, nLength, 4));
    m_Room.SetWord<RoomInfo::kOffTypeFlags>(MJ_BodyWord(pBody, nLength, 16));
    RefreshUserList();
    return TRUE;
}

BOOL CGameFrameApp::ApplyEscapeResult(const BYTE* pBody, DWORD nLength) {
    constexpr DWORD kLevelAt = 48;
    // The level text starts at byte 48, directly after the level index in word 11. This one test
    // covers the text and all the words read below, since they lie before it.
    if (!Holds(pBody, nLength, kLevelAt + PlayerRecord::kLevelTextSize)) return FALSE;
    int nSeat = BodyInt(pBody, nLength, 1);
    if (!ValidRecordSeat(nSeat)) return FALSE;
    PlayerRecord& r = m_aSeat[nSeat];
    // The extra zero byte ends the text even when the field in the body is completely filled.
    char szLevel[PlayerRecord::kLevelTextSize + 1] = {};
    std::memcpy(szLevel, pBody + kLevelAt, PlayerRecord::kLevelTextSize);
    r.SetInt<PlayerRecord::kOffLevelIndex>(BodyInt(pBody, nLength, 11));
    r.SetText<PlayerRecord::kOffLevelText, PlayerRecord::kLevelTextSize>(szLevel);
    r.SetInt<PlayerRecord::kOffScore>(WrapAdd(BodyInt(pBody, nLength, 8), BodyInt(pBody, nLength, 6)));
    r.SetInt<PlayerRecord::kOffSilver>(WrapAdd(BodyInt(pBody, nLength, 9), BodyInt(pBody, nLength, 7)));
    // An escape counts as one round played and one loss, whatever the score and silver changes
    // are.
    r.SetInt<PlayerRecord::kOffRounds>(WrapAdd(r.Int<PlayerRecord::kOffRounds>(), 1));
    r.SetInt<PlayerRecord::kOffLosses>(WrapAdd(r.Int<PlayerRecord::kOffLosses>(), 1));
    NoticeRecordChanged();
    return TRUE;
}

BOOL CGameFrameApp::SetSeatSilver(const BYTE* pBody, DWORD nLength) {
    if (!Holds(pBody, nLength, 20)) return FALSE;
    int nSeat = BodyInt(pBody, nLength, 1);
    if (!ValidRecordSeat(nSeat)) return FALSE;
    int nValue = BodyInt(pBody, nLength, 4);
    // A zero in word 2 or an empty seat leaves the silver alone, yet the refresh and the notice
    // below still go out and the call returns TRUE.
    if (MJ_BodyWord(pBody, nLength, 2) != 0 && IsSeatTaken(nSeat)) {
        if (IsMatch())
            m_aMatchPlayer[nSeat].SetInt<MatchPlayerRecord::kOffSilver>(nValue);
        else
            m_aSeat[nSeat].SetInt<PlayerRecord::kOffSilver>(nValue);
    }
    NoticeRecordChanged();
    // The receivers read the notice's record (user, kind, amount, silver
    // held, base silver); a body without the base word reads it as 0.
    BYTE abRecord[kSilverNoticeRecord] = {};
    // The body may be as short as 20 bytes while receivers get 24. The zero-filled copy lets them
    // read the full record, and its address is valid only until this method returns.
    std::memcpy(abRecord, pBody, nLength < sizeof abRecord ? nLength : sizeof abRecord);
    if (CGameFrame* p = GetGameFrame()) p->ForwardNotice21(reinterpret_cast<uintptr_t>(abRecord));
    return TRUE;
}

BOOL CGameFrameApp::SetSeatScore(const BYTE* pBody, DWORD nLength) {
    if (!Holds(pBody, nLength, 20)) return FALSE;
    int nSeat = BodyInt(pBody, nLength, 1);
    if (!ValidRecordSeat(nSeat)) return FALSE;
    // The test on word 2 is signed and lets 0 through, unlike SetSeatSilver, which needs a nonzero
    // word. When it fails, the displays are still refreshed.
    if (BodyInt(pBody, nLength, 2) >= 0 && IsSeatTaken(nSeat)) {
        int nValue = BodyInt(pBody, nLength, 4);
        if (IsMatch())
            m_aMatchPlayer[nSeat].SetInt<MatchPlayerRecord::kOffScore>(nValue);
        else
            m_aSeat[nSeat].SetInt<PlayerRecord::kOffScore>(nValue);
    }
    NoticeRecordChanged();
    return TRUE;
}

// Shared by two message layouts that differ in where the seat stands. nSeatWord must be at least
// 6, because the length test covers the words only up to the seat and the value is in word 6.
BOOL CGameFrameApp::ApplySilverOrScoreAt(const BYTE* pBody, DWORD nLength, size_t nSeatWord) {
    if (!Holds(pBody, nLength, static_cast<DWORD>(4 * (nSeatWord + 1)))) return FALSE;
    DWORD dwUser = MJ_BodyWord(pBody, nLength, 0);
    int nSeat = BodyInt(pBody, nLength, nSeatWord);
    // The message has to be of kind 2, be for this game, and name the user who now sits in that
    // seat. This stops a late message from changing whoever took the seat afterwards.
    if (MJ_BodyWord(pBody, nLength, 1) != 2 || MJ_BodyWord(pBody, nLength, 3) != GetGameId() ||
        !ValidRecordSeat(nSeat) || dwUser == 0 || GetSeatUserId(nSeat) != dwUser)
        return FALSE;
    int nValue = BodyInt(pBody, nLength, 6);
    DWORD dwWhich = MJ_BodyWord(pBody, nLength, 2);
    // 0 sets the silver and 1 the score, as new values rather than changes. Any other selector
    // writes nothing but still refreshes and returns TRUE.
    if (dwWhich == 0) {
        if (IsMatch())
            m_aMatchPlayer[nSeat].SetInt<MatchPlayerRecord::kOffSilver>(nValue);
        else
            m_aSeat[nSeat].SetInt<PlayerRecord::kOffSilver>(nValue);
    } else if (dwWhich == 1) {
        if (IsMatch())
            m_aMatchPlayer[nSeat].SetInt<MatchPlayerRecord::kOffScore>(nValue);
        else
            m_aSeat[nSeat].SetInt<PlayerRecord::kOffScore>(nValue);
    }
    NoticeRecordChanged();
    return TRUE;
}

BOOL CGameFrameApp::ApplySilverOrScore(const BYTE* pBody, DWORD nLength) {
    // With the seat in word 28 the body must hold at least 4 * 29 = 116 bytes. The notice is
    // forwarded only after the update was accepted.
    if (!ApplySilverOrScoreAt(pBody, nLength, 28)) return FALSE;
    if (CGameFrame* p = GetGameFrame()) p->ForwardNotice104(reinterpret_cast<uintptr_t>(pBody));
    return TRUE;
}

BOOL CGameFrameApp::ApplySilverOrScoreEx(const BYTE* pBody, DWORD nLength) {
    // The longer layout has the seat in word 38, so at least 156 bytes are needed.
    if (!ApplySilverOrScoreAt(pBody, nLength, 38)) return FALSE;
    AfterSilverOrScoreEx();
    return TRUE;
}

BOOL CGameFrameApp::SetSeatNames(const BYTE* pBody, DWORD nLength) {
    // Entry i (52 bytes) for seat i: user id, name (32), second name (16).
    constexpr DWORD kEntry = 52;
    constexpr DWORD kNameAt = 4;
    const int nSeats = std::min(GetSeatCount(), kSeatRecords);
    // There must be an entry for every seat of the table, empty ones included: four seats need 4 *
    // 52 = 208 bytes.
    if (pBody == nullptr || nSeats < 0 || nLength / kEntry < static_cast<DWORD>(nSeats)) return FALSE;
    for (int i = 0; i < nSeats; ++i) {
        if (!IsSeatTaken(i)) continue;
        char szName[PlayerRecord::kNameSize + 1] = {};
        // Empty seats still take up their 52 bytes, so the offset depends on the seat number
        // alone: the name for seat 2 starts at 2 * 52 + 4 = 108. Only the first name is stored
        // here; the forwarded body still carries the second.
        std::memcpy(szName, pBody + kEntry * static_cast<DWORD>(i) + kNameAt, PlayerRecord::kNameSize);
        m_aSeat[i].SetText<PlayerRecord::kOffName, PlayerRecord::kNameSize>(szName);
    }
    RefreshUserList();
    if (CGameFrame* p = GetGameFrame()) p->ForwardNotice62(reinterpret_cast<uintptr_t>(pBody));
    return TRUE;
}

// Word 19 is the field at byte 19 * 4 = 76. FALSE means that nothing changed, which includes the
// case where the value was already set.
BOOL CGameFrameApp::SetUserWord19(DWORD dwUserId, int nSeat, int nValue) {
    if (!ValidRecordSeat(nSeat) || dwUserId == 0) return FALSE;
    PlayerRecord* p = FindUserRecord(dwUserId);
    if (p == nullptr || p->GetSeat() != nSeat || p->Int<PlayerRecord::kOffWord76>() == nValue) return FALSE;
    // In a random-seat room a seated player's client accepts this only for its own user; someone
    // looking on accepts it for anyone.
    if (IsRandomSeatRoom() && !IsLookOn() && dwUserId != m_dwMyUserId) return FALSE;
    p->SetInt<PlayerRecord::kOffWord76>(nValue);
    RefreshUserList();
    if (CGameFrame* pFrame = GetGameFrame()) pFrame->RefreshShownUser();
    return TRUE;
}

BOOL CGameFrameApp::SetUserFlagBit0(DWORD dwUserId, int nSeat, BOOL bOn) {
    if (!ValidRecordSeat(nSeat) || dwUserId == 0) return FALSE;
    PlayerRecord* p = FindUserRecord(dwUserId);
    // The seat must agree with the record found by user id, so a message about a seat the user has
    // since left is refused.
    if (p == nullptr || p->GetSeat() != nSeat) return FALSE;
    DWORD dwOld = p->GetFlags();
    DWORD dwNew = bOn ? (dwOld | PlayerRecord::kFlagBlueDiamond) : (dwOld & ~PlayerRecord::kFlagBlueDiamond);
    // Returns FALSE without a redraw when the flag already has the wanted state; the other flag
    // bits are kept either way.
    if (dwNew == dwOld) return FALSE;
    p->SetWord<PlayerRecord::kOffFlags>(dwNew);
    RefreshUserList();
    return TRUE;
}
