/*
 * Handles the requests that concern the room and not the play of a hand: chat, calls, votes to
 * quit, silver moved to and from a safe box, welfare grants and match rooms. OnRequest finds the
 * handler by code, checks the body's size and runs it; handlers reply through Answer() and push
 * notices through the host, which also gives access to links and tables. The room itself keeps a
 * state for each user, one open vote per table and the position in the match timeline, which
 * Tick() plays. The scenario may be null, and some methods rely on an earlier check for that.
 */
#include "tools/server/ServerRoom.h"

#include <algorithm>
#include <climits>

#include "platform/base/Clock.h"
#include "tools/server/ServerCodes.h"
#include "util/YskUtil.h"

namespace {

// Amounts are summed in 64 bits but sent and seated as 32-bit words; this holds them at the limit
// instead of letting them wrap, so 3000000000 becomes 2147483647.
int32_t Clamp32(int64_t v) {
    return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v));
}

// Tested against the room's dwOptions, like the next one: a seated user may not leave while a hand
// runs.
constexpr DWORD kRoomOptionNoLeave = 0x4000;
// Needed together with kTypeTransfers before silver can be moved either way.
constexpr DWORD kRoomOptionSilver = 0x4;
// Tested against the room's dwTypeFlags, like the next one: turns on the minimum stay in
// CheckLeave, if the scenario sets a wait above 0.
constexpr DWORD kTypeRandomSeats = 0x8;
constexpr DWORD kTypeTransfers = 0x1000000;

}  // namespace

// Adds up the password in groups of four digits and then the two parts of the key word, split at
// its last four digits. For the password 123456 and the key word 12345678 that is 1234 + 56 + 1234
// + 5678 = 8202. The password is expected to hold digits only. The sums are unsigned, so an
// overflow wraps in a defined way.
int32_t SrvProtectionCode(const std::string& strPassword, int32_t nKeyWord) {
    uint32_t sum = 0;
    for (size_t i = 0; i < strPassword.size(); i += 4) {
        uint32_t group = 0;
        // A last group of fewer than four digits counts as the number it spells, without padding:
        // 56 adds 56 and not 5600.
        for (size_t k = i; k < i + 4 && k < strPassword.size(); ++k)
            group = group * 10 + static_cast<uint32_t>(strPassword[k] - '0');
        sum += group;
    }
    sum += static_cast<uint32_t>(nKeyWord / 10000);
    sum += static_cast<uint32_t>(nKeyWord % 10000);
    return static_cast<int32_t>(sum);
}

// Each request with the bytes of the words it reads; a shorter body is
// malformed before anything of it is looked at.
const CServerRoom::CEntry CServerRoom::s_entries[] = {
    {SRV_GR_CHAT, SrvChatRequest::TEXT_AT, &CServerRoom::OnChat},
    {SRV_GR_CALL_PLAYER, 4 * (SrvCall::W_CALLED_SEAT + 1), &CServerRoom::OnCall},
    {SRV_GR_FORCE_QUIT, SrvHead::SIZE, &CServerRoom::OnForceQuit},
    {SRV_GR_EXIT_ANSWER, 4 * (SrvExitAnswer::W_AGREE + 1), &CServerRoom::OnExitAnswer},
    {SRV_GR_OPEN_SAFE_BOX, SrvSafeBoxRequest::MACHINE_AT, &CServerRoom::OnOpenSafeBox},
    {SRV_GR_QUERY_PROTECTION, SrvSafeBoxRequest::MACHINE_AT, &CServerRoom::OnQueryProtection},
    {SRV_GR_SILVER_IN, 4 * (SrvTransfer::W_CODE + 1), &CServerRoom::OnSilverIn},
    {SRV_GR_SILVER_OUT, 4 * (SrvTransfer::W_AMOUNT + 1), &CServerRoom::OnSilverOut},
    {SRV_GR_WELFARE_CLAIM, SrvHead::SIZE, &CServerRoom::OnWelfareClaim},  // shorter bodies are refused
    {SRV_GR_ENTER_MATCH, 4 * (SrvMatchLogin::W_SEAT + 1), &CServerRoom::OnEnterMatch},
    {SRV_GR_SIGN_UP, 4 * (SrvMatchRoomRequest::W_ROOM + 1), &CServerRoom::OnSignUp},
    {SRV_GR_WITHDRAW, 4 * (SrvMatchRoomRequest::W_ROOM + 1), &CServerRoom::OnSignUp},
    {SRV_GR_MATCH_BEGUN, 4 * (SrvMatchBegun::W_ROOM + 1), &CServerRoom::OnMatchBegun},
    {SRV_GR_TABLE_REQUEST, SrvHead::SIZE, &CServerRoom::OnTableRequest},
    {SRV_GR_PLAYER_DETAIL, 4 * (SrvDetailRequest::W_ASKED + 1), &CServerRoom::OnPlayerDetail},
};

CServerRoom::CServerRoom(const CRoomScenario* pScenario, int nRoomId, IRoomHost& host, int64_t tNow)
    : m_pScenario(pScenario), m_nRoomId(nRoomId), m_host(host) {
    // The clock has to be set before the start time is taken, because the welfare activity is
    // built from that time. A negative tNow leaves the platform's clock as it is.
    if (tNow >= 0) SetClock(tNow);
    m_tStart = Now();
    if (pScenario != nullptr) m_welfare = SrvWelfareFromScenario(pScenario->welfare, m_tStart);
}

int64_t CServerRoom::Now() const {
    return PlatTime() + m_nClockOffset;
}

void CServerRoom::SetClock(int64_t tNow) {
    // Only the difference is kept, so time goes on running from the value set: set to 5000 when
    // the platform says 1000, the offset is 4000, and ten seconds later Now() gives 5010.
    // Lockouts, leave waits and the timeline use GetTickCount() and are not moved by this.
    m_nClockOffset = tNow - PlatTime();
    WriteLog("room: the clock is set to %lld (day %d)", static_cast<long long>(tNow), SrvLocalDate(tNow));
}

BOOL CServerRoom::SetWelfareKey(const std::string& keyValue, std::string* pError) {
    // The base time passed is the room's start, as in the constructor, and not the moment of this
    // call.
    if (!SrvSetWelfareKey(keyValue, m_tStart, &m_welfare, pError)) return FALSE;
    WriteLog("room: welfare activity %d set %s", m_welfare.nId, keyValue.c_str());
    return TRUE;
}

DWORD CServerRoom::WelfareQuery(int32_t nActivity, std::vector<BYTE>* pBody) const {
    // A scripted failure applies only to the activity the room holds. The test for an id above 0
    // keeps a query for activity 0 from matching a room that has none.
    if (m_welfare.nId > 0 && nActivity == m_welfare.nId && m_welfare.dwQueryFail != 0) {
        *pBody = SrvMakeText(m_welfare.strQueryFailText);
        return m_welfare.dwQueryFail;
    }
    // An activity the server does not hold (or none, 0): a record that grants
    // nothing, made now, so the client asks again in an hour.
    *pBody = m_welfare.nId > 0 && nActivity == m_welfare.nId ? SrvMakeWelfareRecord(m_welfare, Now())
                                                             : SrvMakeWelfareConfig(nActivity, Now());
    return SRV_RC_OK;
}

void CServerRoom::BotSays(DWORD dwUser, const std::string& text) {
    WriteLog("room: bot %lu says %lu bytes", UL(dwUser), UL(static_cast<DWORD>(text.size())));
    const std::vector<BYTE> line = SrvMakeChatLine(dwUser, text);
    // Goes to all links of the room and not just to the bot's table, the same reach as a player's
    // line in OnChat.
    for (const CRoomLink& l : m_host.RoomLinks()) m_host.SendNotify(l.dwLink, SRV_GN_CHAT_LINE, line);
}

// Searches the list OnRequest dispatches from, so a code given a row there is routed here with no
// second list to keep in step.
BOOL CServerRoom::IsRoomCode(DWORD dwCode) {
    for (const CEntry& e : s_entries)
        if (e.dwCode == dwCode) return TRUE;
    return FALSE;
}

// TRUE also means that m_pScenario is not null; the match handlers use the scenario without a
// further test once this has passed.
BOOL CServerRoom::IsMatchRoom() const {
    return m_pScenario != nullptr && m_pScenario->room.bMatch ? TRUE : FALSE;
}

// The verdict decides what happens to a request left unanswered by its handler: ROOM_DONE is
// answered with OK, a refused value with SRV_RC_BAD_PARAMETER, and ROOM_MALFORMED with nothing,
// leaving the caller to act on the verdict and the reason in pWhy. A code without a row counts as
// malformed too.
CServerRoom::Verdict CServerRoom::OnRequest(const CRoomLink& from, DWORD dwCode, const CWireBody& body,
                                            const CReplyTo& to, std::string* pWhy) {
    for (const CEntry& e : s_entries) {
        if (e.dwCode != dwCode) continue;
        CCall c{dwCode, from, body, to, pWhy};
        Verdict v = ROOM_MALFORMED;
        // Checked ahead of the handler, so handlers may read the words up to their row's size
        // without testing for them. A handler that reads further must check the size itself, as
        // OnWelfareClaim does.
        if (body.Size() < e.nMinSize)
            v = Refuse(c, ROOM_MALFORMED, "a request body too short for its code");
        else
            v = (this->*e.pfn)(c);
        // Every request that waits is answered once, whatever became of it.
        if (v != ROOM_MALFORMED && to.bWaits && !c.bAnswered)
            Answer(c, v == ROOM_DONE ? SRV_RC_OK : SRV_RC_BAD_PARAMETER);
        return v;
    }
    *pWhy = "not a room request";
    return ROOM_MALFORMED;
}

// Sends nothing itself; it records the reason and hands the verdict back, so a handler can refuse
// in one return statement and OnRequest settles the reply.
CServerRoom::Verdict CServerRoom::Refuse(CCall& c, Verdict v, const char* pszWhy) {
    *c.pWhy = pszWhy;
    return v;
}

void CServerRoom::Answer(CCall& c, DWORD dwResult, const std::vector<BYTE>& body) {
    // Only the first answer of a call goes out. That is what lets OnRequest add its default
    // afterwards, and a handler answer early and carry on with its notices.
    if (c.bAnswered || !c.to.bWaits) return;
    c.bAnswered = TRUE;
    m_host.SendReply(c.to, dwResult, body);
}

// Compares the user, room, table and seat a body claims with what the server knows of the link, so
// a client cannot act for another seat: a link at seat 1 that writes seat 3 fails. User 0 is
// excluded because a link without a user would otherwise match a head of zeros. A link passes with
// a table seat or a place in the match.
BOOL CServerRoom::HeadIsCaller(const CCall& c) const {
    const CRoomLink& f = c.from;
    const CWireBody& b = c.body;
    return f.dwUser != 0 && (f.bSeated || f.nMatch != MATCH_NONE) && b.HasWords(4) &&
                   static_cast<DWORD>(b.Word(SrvHead::W_USER)) == f.dwUser &&
                   b.Word(SrvHead::W_ROOM) == m_nRoomId && b.Word(SrvHead::W_TABLE) == f.nTable &&
                   b.Word(SrvHead::W_SEAT) == f.nSeat
               ? TRUE
               : FALSE;
}

// Creates the user's state on first use and seeds it from the scenario; from then on the state
// counts and the scenario's starting values are not read into it again. The entries are held by
// pointer, so a reference returned here stays good when other users are added.
CServerRoom::CUserState& CServerRoom::User(DWORD dwUser) {
    std::unique_ptr<CUserState>& p = m_users[dwUser];
    if (!p) {
        p = std::make_unique<CUserState>();
        const CScenarioUser* s = m_pScenario != nullptr ? m_pScenario->FindUser(dwUser) : nullptr;
        // Stays null for a user the scenario does not name; handlers must test it before using a
        // password or a grant rule.
        p->pScenario = s;
        if (s != nullptr) {
            p->nSafeBox = s->nSafeBox;
            p->nMovedToday = s->nMovedToday;
            p->nMovedThisMonth = s->nMovedThisMonth;
            p->nRounds = s->nRounds;
            p->bSignedUp = s->bSignedUp;
        }
    }
    return *p;
}

// Looks without creating, unlike User(), so the const readers can ask about a user who has done
// nothing yet.
const CServerRoom::CUserState* CServerRoom::FindUser(DWORD dwUser) const {
    auto it = m_users.find(dwUser);
    return it != m_users.end() ? it->second.get() : nullptr;
}

// Returns copies, so a caller can keep using the list while its own calls to the host change
// links. Links that only have a place in the match are left out.
std::vector<CRoomLink> CServerRoom::LinksAt(int nTable) const {
    std::vector<CRoomLink> out;
    for (const CRoomLink& l : m_host.RoomLinks())
        if (l.bSeated && l.nTable == nTable) out.push_back(l);
    return out;
}

int64_t CServerRoom::GetSafeBox(DWORD dwUser) const {
    const CUserState* p = FindUser(dwUser);
    // The live state wins over the scenario's starting value: a box that began with 5000 and gave
    // out 2000 must read 3000. Without either the answer is 0.
    if (p != nullptr) return p->nSafeBox;
    const CScenarioUser* s = m_pScenario != nullptr ? m_pScenario->FindUser(dwUser) : nullptr;
    return s != nullptr ? s->nSafeBox : 0;
}

int64_t CServerRoom::GetMovedToday(DWORD dwUser) const {
    const CUserState* p = FindUser(dwUser);
    // The same order as in GetSafeBox: live state, then scenario, then 0.
    if (p != nullptr) return p->nMovedToday;
    const CScenarioUser* s = m_pScenario != nullptr ? m_pScenario->FindUser(dwUser) : nullptr;
    return s != nullptr ? s->nMovedToday : 0;
}

// ---------------------------------------------------------------- the tables ask

void CServerRoom::SeatStart(int, int, DWORD dwUser, int32_t* pnScore, int32_t* pnSilver) {
    // A user known from the scenario brings its money to any table, and takes
    // up what it had when it sits down again.
    const CUserState* u = FindUser(dwUser);
    // Having a state is not enough: it may exist only because the user entered. bMoney says that
    // KeepMoney has stored real values; without it the zeros of a new state would be handed out as
    // silver.
    if (u != nullptr && u->bMoney) {
        *pnScore = u->nScore;
        *pnSilver = u->nSilver;
        return;
    }
    const CScenarioUser* s = m_pScenario != nullptr ? m_pScenario->FindUser(dwUser) : nullptr;
    // For a user nobody knows the two values stay as the caller set them.
    if (s == nullptr) return;
    *pnScore = s->nScore;
    *pnSilver = s->nSilver;
}

// Copies the seat's silver and score into the user's state, from where SeatStart returns them at
// the next sitting. It must run after the table holds the new amounts, or the old ones are kept.
void CServerRoom::KeepMoney(const CServerTable& table, int nSeat) {
    const CServerTable::CSeat& seat = table.GetSeat(nSeat);
    if (seat.kind != CServerTable::SEAT_PLAYER) return;
    CUserState& u = User(seat.dwUser);
    u.bMoney = TRUE;
    u.nSilver = table.GetSeatSilver(nSeat);
    u.nScore = table.GetSeatScore(nSeat);
}

DWORD CServerRoom::BotUser(int nTable, int nSeat) const {
    // The scenario seats its users at one table only; bots at other tables get 0, meaning no user
    // from the scenario.
    if (m_pScenario == nullptr || nTable != m_pScenario->room.nTable) return 0;
    const CScenarioUser* s = m_pScenario->SeatedUser(nSeat);
    return s != nullptr && s->bBot ? s->dwId : 0;
}

void CServerRoom::OnEntered(DWORD dwUser) {
    // Starts two clocks at once: the minimum stay in CheckLeave and the minutes OnSilverOut
    // demands before granted silver may be put away. Entering again restarts both.
    User(dwUser).dwEnteredTick = GetTickCount();
}

void CServerRoom::OnHandEnd(const CServerTable& table) {
    for (int s = 0; s < CServerTable::SEATS; ++s) {
        const CServerTable::CSeat& seat = table.GetSeat(s);
        if (seat.kind != CServerTable::SEAT_PLAYER) continue;
        // Counted for away players as well, since only the seat's kind is tested; OnSilverOut
        // compares the count with the rounds a grant requires.
        ++User(seat.dwUser).nRounds;
        KeepMoney(table, s);
    }
    // A vote only makes sense while a hand runs, and OnForceQuit opens none otherwise. erase()
    // gives the number removed, so the line is logged only if a vote was open.
    if (m_votes.erase(table.GetTableNo()) != 0)
        WriteLog("room: the force-quit request at table %d ends with the hand", table.GetTableNo());
}

// SRV_RC_OK means that the user may go. The body is filled only for SRV_RC_LEAVE_WAIT, where it
// holds the seconds still to wait.
DWORD CServerRoom::CheckLeave(const CRoomLink& from, std::vector<BYTE>* pBody) {
    pBody->clear();
    if (m_pScenario == nullptr || !from.bSeated) return SRV_RC_OK;
    CServerTable* pTable = m_host.GetTable(from.nTable);
    if ((m_pScenario->room.dwOptions & kRoomOptionNoLeave) && pTable != nullptr && pTable->IsHandRunning())
        return SRV_RC_WAIT_RESULT;
    if ((m_pScenario->room.dwTypeFlags & kTypeRandomSeats) && m_pScenario->limits.nLeaveWaitSeconds > 0) {
        // The unsigned difference stays right when the tick counter wraps. Part seconds are cut
        // off: after 12.9 seconds of a 30-second wait this gives 12, and the client is told 18.
        const DWORD dwStayed = (GetTickCount() - User(from.dwUser).dwEnteredTick) / 1000;
        const DWORD dwWait = static_cast<DWORD>(m_pScenario->limits.nLeaveWaitSeconds);
        if (dwStayed < dwWait) {
            *pBody = SrvMakeWords({static_cast<int32_t>(dwWait - dwStayed)});
            return SRV_RC_LEAVE_WAIT;
        }
    }
    return SRV_RC_OK;
}

// ---------------------------------------------------------------- chat, calls, quitting

CServerRoom::Verdict CServerRoom::OnChat(CCall& c) {
    if (!HeadIsCaller(c)) return Refuse(c, ROOM_MALFORMED, "a chat line for a seat the link does not hold");
    // The text runs to its NUL or the body's end; a client may send more than 128 bytes.
    const std::string text = c.body.Text(SrvChatRequest::TEXT_AT, SrvChatRequest::MAX_TEXT);
    // Not treated as malformed: nothing is sent on, and a sender that waits still gets OK.
    if (text.empty()) {
        WriteLog("room: user %lu sent an empty chat line", UL(c.from.dwUser));
        return ROOM_DONE;
    }
    const std::vector<BYTE> line = SrvMakeChatLine(c.from.dwUser, text);
    // The sender too: its client shows its own line only from the echo.
    for (const CRoomLink& l : m_host.RoomLinks()) m_host.SendNotify(l.dwLink, SRV_GN_CHAT_LINE, line);
    return ROOM_DONE;
}

CServerRoom::Verdict CServerRoom::OnCall(CCall& c) {
    if (!HeadIsCaller(c)) return Refuse(c, ROOM_MALFORMED, "a call from a seat the link does not hold");
    const DWORD dwCalled = static_cast<DWORD>(c.body.Word(SrvCall::W_CALLED));
    const int nCalledSeat = c.body.Word(SrvCall::W_CALLED_SEAT);
    // A value out of range is answered as a bad parameter, while a wrong caller is malformed; the
    // two verdicts lead to different ends in OnRequest.
    if (nCalledSeat < 0 || nCalledSeat > 3) return Refuse(c, ROOM_BAD_VALUE, "a call to a seat outside 0-3");
    DWORD dwCalledLink = 0;
    for (const CRoomLink& l : m_host.RoomLinks())
        if (l.dwUser == dwCalled) dwCalledLink = l.dwLink;
    // There are three ways to be known: a link in the room, a name in the scenario, or a seat at
    // the caller's own table. The last one covers a bot that has neither of the others.
    BOOL bKnown = dwCalledLink != 0 || (m_pScenario != nullptr && m_pScenario->FindUser(dwCalled) != nullptr);
    if (CServerTable* pTable = m_host.GetTable(c.from.nTable); pTable != nullptr && c.from.bSeated)
        for (int s = 0; s < CServerTable::SEATS; ++s)
            bKnown = bKnown || (pTable->GetSeat(s).kind != CServerTable::SEAT_EMPTY &&
                                pTable->GetSeat(s).dwUser == dwCalled);
    if (dwCalled == 0 || !bKnown) {
        WriteLog("room: user %lu calls user %lu, who is not in the room", UL(c.from.dwUser), UL(dwCalled));
        return ROOM_DONE;
    }
    const std::vector<BYTE> echo =
        SrvMakeCall(c.from.dwUser, m_nRoomId, c.from.nTable, c.from.nSeat, dwCalled, nCalledSeat);
    // Without the second test, a user who calls itself would get the notice twice. A called bot
    // has no link, so then only the caller sees the echo.
    if (dwCalledLink != 0 && dwCalledLink != c.from.dwLink)
        m_host.SendNotify(dwCalledLink, SRV_GN_PLAYER_CALL, echo);
    m_host.SendNotify(c.from.dwLink, SRV_GN_PLAYER_CALL, echo);
    return ROOM_DONE;
}

CServerRoom::Verdict CServerRoom::OnForceQuit(CCall& c) {
    if (!HeadIsCaller(c) || !c.from.bSeated)
        return Refuse(c, ROOM_MALFORMED, "a force-quit request for a seat the link does not hold");
    CServerTable* pTable = m_host.GetTable(c.from.nTable);
    if (pTable == nullptr || !pTable->IsHandRunning()) {
        WriteLog("room: user %lu asks to quit table %d, where no hand runs", UL(c.from.dwUser),
                 c.from.nTable);
        return ROOM_DONE;
    }
    const std::string reason = c.body.Text(SrvForceQuit::REASON_AT, SrvForceQuit::REASON_SIZE - 1);
    // There is one vote per table. A new request overwrites an open one together with the
    // agreements already given, whoever had asked.
    CQuitVote& vote = m_votes[c.from.nTable];
    vote = CQuitVote();
    vote.dwAsker = c.from.dwUser;
    vote.dwAskerLink = c.from.dwLink;
    vote.nSeat = c.from.nSeat;
    WriteLog("room: user %lu asks the others at table %d to let it quit", UL(c.from.dwUser), c.from.nTable);
    const std::vector<BYTE> echo =
        SrvMakeForceQuit(c.from.dwUser, m_nRoomId, c.from.nTable, c.from.nSeat, reason);
    // The others hear of the request before any agreement is sent, so that no client gets an
    // answer to a request it has not seen.
    const std::vector<CRoomLink> links = LinksAt(c.from.nTable);
    for (const CRoomLink& l : links)
        if (l.dwLink != c.from.dwLink) m_host.SendNotify(l.dwLink, SRV_GN_FORCE_QUIT, echo);
    // The seats the server plays (bots, players gone) agree at once.
    for (int s = 0; s < CServerTable::SEATS; ++s) {
        const CServerTable::CSeat& seat = pTable->GetSeat(s);
        // A player who is away or has no link could not answer, and waiting for one would keep the
        // vote open until the hand ends.
        const BOOL bServerPlays =
            seat.kind == CServerTable::SEAT_BOT ||
            (seat.kind == CServerTable::SEAT_PLAYER && (seat.bAway || seat.dwLink == 0));
        if (s == c.from.nSeat || !bServerPlays) continue;
        // The agreement is both recorded and sent out as an ordinary answer, so clients that count
        // answers reach the same total as the server.
        vote.agreed.insert(s);
        const std::vector<BYTE> answer =
            SrvMakeExitAnswer(seat.dwUser, m_nRoomId, c.from.nTable, s, vote.dwAsker, TRUE);
        for (const CRoomLink& l : links) m_host.SendNotify(l.dwLink, SRV_GN_EXIT_ANSWER, answer);
    }
    // Needed here because the vote may be complete already: with bots on the other three seats no
    // exit answer will ever arrive to finish it.
    FinishVote(c.from.nTable);
    return ROOM_DONE;
}

CServerRoom::Verdict CServerRoom::OnExitAnswer(CCall& c) {
    if (!HeadIsCaller(c) || !c.from.bSeated)
        return Refuse(c, ROOM_MALFORMED, "an exit answer for a seat the link does not hold");
    const DWORD dwAsker = static_cast<DWORD>(c.body.Word(SrvExitAnswer::W_ASKER));
    const int nAgree = c.body.Word(SrvExitAnswer::W_AGREE);
    if (nAgree != 0 && nAgree != 1) return Refuse(c, ROOM_BAD_VALUE, "an exit answer neither 1 nor 0");
    auto it = m_votes.find(c.from.nTable);
    // The asker's own seat is turned away here, so it cannot vote on its own request. An answer
    // that names another asker belongs to a vote that has been replaced.
    if (it == m_votes.end() || it->second.dwAsker != dwAsker || c.from.nSeat == it->second.nSeat) {
        // The request may have ended with its hand while the answer was on its way.
        WriteLog("room: user %lu answers a force-quit request of user %lu that is not open",
                 UL(c.from.dwUser), UL(dwAsker));
        return ROOM_DONE;
    }
    const std::vector<BYTE> echo =
        SrvMakeExitAnswer(c.from.dwUser, m_nRoomId, c.from.nTable, c.from.nSeat, dwAsker, nAgree != 0);
    // Sent before the vote is closed or finished, so the table sees the deciding answer ahead of
    // the notice that the player left.
    for (const CRoomLink& l : LinksAt(c.from.nTable)) m_host.SendNotify(l.dwLink, SRV_GN_EXIT_ANSWER, echo);
    if (nAgree == 0) {
        WriteLog("room: user %lu refuses to let user %lu quit", UL(c.from.dwUser), UL(dwAsker));
        // One refusal ends the whole vote; answers that come later find nothing open and are only
        // logged.
        m_votes.erase(it);
        return ROOM_DONE;
    }
    // A set of seats, so an answer sent twice counts once.
    it->second.agreed.insert(c.from.nSeat);
    FinishVote(c.from.nTable);
    return ROOM_DONE;
}

// Does nothing until each occupied seat other than the asker's has agreed. If seat 0 asks, seat 2
// is empty and seat 1 has agreed, it still waits for seat 3. Callers may therefore call it after
// any agreement.
void CServerRoom::FinishVote(int nTable) {
    auto it = m_votes.find(nTable);
    CServerTable* pTable = m_host.GetTable(nTable);
    if (it == m_votes.end() || pTable == nullptr) return;
    // A copy, because the entry is erased below while its user, seat and link are still needed.
    const CQuitVote vote = it->second;
    for (int s = 0; s < CServerTable::SEATS; ++s)
        if (s != vote.nSeat && pTable->GetSeat(s).kind != CServerTable::SEAT_EMPTY &&
            vote.agreed.count(s) == 0)
            return;
    // Erased before the asker is taken off the table, so whatever that sets off in the room finds
    // no open vote.
    m_votes.erase(it);
    WriteLog("room: the others let user %lu quit table %d", UL(vote.dwAsker), nTable);
    const std::vector<BYTE> left = SrvMakePlayerLeft(vote.dwAsker, vote.nSeat, nTable, TRUE);
    // Sent before LeaveTable, while the asker's link still counts as seated, so the asker gets the
    // notice as well.
    for (const CRoomLink& l : LinksAt(nTable)) m_host.SendNotify(l.dwLink, SRV_GN_PLAYER_LEFT, left);
    m_host.LeaveTable(vote.dwAskerLink);
}

// ---------------------------------------------------------------- the safe box

CServerRoom::Verdict CServerRoom::OnOpenSafeBox(CCall& c) {
    const DWORD dwUser = static_cast<DWORD>(c.body.Word(SrvSafeBoxRequest::W_USER));
    // No seat is needed to look into the box: the user named in the body only has to be the link's
    // own.
    if (c.from.dwUser == 0 || dwUser != c.from.dwUser)
        return Refuse(c, ROOM_MALFORMED, "a safe box asked for by another user");
    const std::string machine =
        c.body.Text(SrvSafeBoxRequest::MACHINE_AT, SrvSafeBoxRequest::MACHINE_SIZE - 1);
    const CUserState& u = User(dwUser);
    WriteLog("room: user %lu opens the safe box from machine \"%s\"", UL(dwUser), machine.c_str());
    // The box is kept in 64 bits but answered in one word, so a larger balance is shown as the
    // highest 32-bit value while the state keeps the true one.
    Answer(c, SRV_RC_OK,
           SrvMakeSafeBoxAnswer(Clamp32(u.nSafeBox), u.pScenario != nullptr ? u.pScenario->nOpenValue : 0));
    return ROOM_DONE;
}

CServerRoom::Verdict CServerRoom::OnQueryProtection(CCall& c) {
    const DWORD dwUser = static_cast<DWORD>(c.body.Word(SrvSafeBoxRequest::W_USER));
    if (c.from.dwUser == 0 || dwUser != c.from.dwUser)
        return Refuse(c, ROOM_MALFORMED, "a protection query for another user");
    const CUserState& u = User(dwUser);
    // The same condition under which OnSilverIn asks for no code. Otherwise the answer carries the
    // key word that SrvProtectionCode mixes with the password, so client and server work from the
    // same number.
    if (u.pScenario == nullptr || u.pScenario->strPassword.empty())
        Answer(c, SRV_RC_NO_PASSWORD);
    else
        Answer(c, SRV_RC_OK, SrvMakeProtectionAnswer(u.pScenario->nKeyWord));
    return ROOM_DONE;
}

// Returns 0 and the table when silver may be moved, or else the code to answer with and a null
// table. Passing also proves that there is a scenario, since without one both flag words are 0;
// OnSilverIn and OnSilverOut use its limits on the strength of that.
DWORD CServerRoom::TransferRefusal(const CCall& c, CServerTable** ppTable) const {
    *ppTable = nullptr;
    const DWORD dwFlags = m_pScenario != nullptr ? m_pScenario->room.dwTypeFlags : 0;
    const DWORD dwOptions = m_pScenario != nullptr ? m_pScenario->room.dwOptions : 0;
    CServerTable* pTable = c.from.bSeated ? m_host.GetTable(c.from.nTable) : nullptr;
    if (!(dwFlags & kTypeTransfers) || !(dwOptions & kRoomOptionSilver) || pTable == nullptr)
        return SRV_RC_NO_TRANSFERS;
    // Silver moves only between hands, and only while the seat has not yet said it is ready for
    // the next one.
    if (pTable->IsHandRunning()) return SRV_RC_ROUND_RUNNING;
    if (pTable->IsSeatReady(c.from.nSeat)) return SRV_RC_SEAT_READY;
    *ppTable = pTable;
    return 0;
}

void CServerRoom::SilverNotice(CServerTable& table, int nSeat, int nKind, int32_t nAmount) {
    // The seat's silver must be set before this method is called: both the state kept here and the
    // notice below read it from the table.
    KeepMoney(table, nSeat);
    // The base word tells the clients the stakes the silver now held makes:
    // a grant or a take between hands changes the next hand's base.
    const std::vector<BYTE> notice = table.MakeSilverNotice(nSeat, nKind, nAmount);
    for (const CRoomLink& l : LinksAt(table.GetTableNo()))
        m_host.SendNotify(l.dwLink, SRV_GN_SEAT_SILVER, notice);
}

CServerRoom::Verdict CServerRoom::OnSilverIn(CCall& c) {
    using T = SrvTransfer;
    const CWireBody& b = c.body;
    // The same comparison as in HeadIsCaller, but a transfer has its own word positions, and a
    // place in the match is not enough: the silver lies on a table seat.
    if (!c.from.bSeated || static_cast<DWORD>(b.Word(T::W_USER)) != c.from.dwUser ||
        b.Word(T::W_ROOM) != m_nRoomId || b.Word(T::W_TABLE) != c.from.nTable ||
        b.Word(T::W_SEAT) != c.from.nSeat)
        return Refuse(c, ROOM_MALFORMED, "a transfer for a seat the link does not hold");
    const int32_t nAmount = b.Word(T::W_AMOUNT);
    // A negative amount would turn the transfer round: taking out -500 would add 500 to the box
    // and lower the day's count.
    if (nAmount < 1) return Refuse(c, ROOM_BAD_VALUE, "a transfer of less than 1");
    CServerTable* pTable = nullptr;
    if (const DWORD r = TransferRefusal(c, &pTable)) {
        Answer(c, r);
        return ROOM_DONE;
    }
    CUserState& u = User(c.from.dwUser);
    const DWORD now = GetTickCount();
    // A lock has no timer of its own; it is lifted by the first request after it has run out, and
    // the count of wrong codes starts again from 0.
    if (u.bLocked && SrvTickReached(now, u.dwLockedUntil)) {
        u.bLocked = FALSE;
        u.nWrongCodes = 0;
    }
    if (u.bLocked) {
        Answer(c, SRV_RC_CODES_LOCKED);
        return ROOM_DONE;
    }
    // The code is checked before anything else of the silver: the keypad's
    // guess is what a wrong password shows.
    if (u.pScenario != nullptr && !u.pScenario->strPassword.empty()) {
        const int32_t nWant = SrvProtectionCode(u.pScenario->strPassword, u.pScenario->nKeyWord);
        if (b.Word(T::W_CODE) != nWant) {
            const int nLimit = m_pScenario->limits.nWrongCodes;
            // With a limit of 3 the first two wrong codes are answered as a bad parameter, and the
            // third already gets the answer of a locked box.
            if (++u.nWrongCodes >= nLimit) {
                u.bLocked = TRUE;
                // Minutes to milliseconds: 10 minutes are 600000. The sum may wrap with the tick
                // counter, which is why it is compared through SrvTickReached and not with a plain
                // less-than.
                u.dwLockedUntil = now + static_cast<DWORD>(m_pScenario->limits.nLockMinutes) * 60000u;
                WriteLog("room: user %lu gave %d wrong protection codes; withdrawals locked",
                         UL(c.from.dwUser), u.nWrongCodes);
                Answer(c, SRV_RC_CODES_LOCKED);
            } else {
                WriteLog("room: user %lu gave a wrong protection code", UL(c.from.dwUser));
                Answer(c, SRV_RC_BAD_PARAMETER);
            }
            return ROOM_DONE;
        }
        // Only wrong codes in a row count; a right one clears them even if the transfer then fails
        // on a limit.
        u.nWrongCodes = 0;
    }
    const CScenarioLimits& lim = m_pScenario->limits;
    const int32_t nSilver = pTable->GetSeatSilver(c.from.nSeat);
    // The first test that fails decides the answer. A daily or monthly limit of 0 means none. With
    // a daily limit of 1000 and 800 moved, an amount of 300 would make 1100 and is refused with
    // 800 and 1000 in the body. The last test adds in 64 bits, so a sum beyond the 32-bit range is
    // refused and does not wrap.
    if (nAmount > u.nSafeBox) {
        Answer(c, SRV_RC_NOT_ENOUGH);
    } else if (lim.nDailyLimit > 0 && u.nMovedToday + nAmount > lim.nDailyLimit) {
        Answer(c, SRV_RC_DAILY_LIMIT, SrvMakeWords({Clamp32(u.nMovedToday), lim.nDailyLimit}));
    } else if (lim.nMonthlyLimit > 0 && u.nMovedThisMonth + nAmount > lim.nMonthlyLimit) {
        Answer(c, SRV_RC_MONTHLY_LIMIT, SrvMakeLongPair(u.nMovedThisMonth, lim.nMonthlyLimit));
    } else if (static_cast<int64_t>(nSilver) + nAmount > (lim.nMaxSilver > 0 ? lim.nMaxSilver : INT32_MAX)) {
        Answer(c, SRV_RC_ABOVE_MAXIMUM, SrvMakeWords({lim.nMaxSilver > 0 ? lim.nMaxSilver : INT32_MAX}));
    } else {
        // Nothing is changed until all tests have passed, so a refusal leaves box, counters and
        // seat as they were. The counters rise only here; putting silver back does not lower them.
        u.nSafeBox -= nAmount;
        u.nMovedToday += nAmount;
        u.nMovedThisMonth += nAmount;
        pTable->SetSeatSilver(c.from.nSeat, nSilver + nAmount);
        WriteLog("room: user %lu takes %ld from the safe box (%lld left)", UL(c.from.dwUser),
                 static_cast<long>(nAmount), static_cast<long long>(u.nSafeBox));
        // The reply goes ahead of the notice, so the client that asked learns the outcome before
        // it sees its silver change.
        Answer(c, SRV_RC_OK);
        SilverNotice(*pTable, c.from.nSeat, SrvSeatSilver::KIND_FROM_BOX, nAmount);
    }
    return ROOM_DONE;
}

CServerRoom::Verdict CServerRoom::OnSilverOut(CCall& c) {
    using T = SrvTransfer;
    const CWireBody& b = c.body;
    if (!c.from.bSeated || static_cast<DWORD>(b.Word(T::W_USER)) != c.from.dwUser ||
        b.Word(T::W_ROOM) != m_nRoomId || b.Word(T::W_TABLE) != c.from.nTable ||
        b.Word(T::W_SEAT) != c.from.nSeat)
        return Refuse(c, ROOM_MALFORMED, "a transfer for a seat the link does not hold");
    // The opposite direction from OnSilverIn. It asks for no protection code and touches neither
    // the daily nor the monthly count.
    const int32_t nAmount = b.Word(T::W_AMOUNT);
    if (nAmount < 1) return Refuse(c, ROOM_BAD_VALUE, "a transfer of less than 1");
    CServerTable* pTable = nullptr;
    if (const DWORD r = TransferRefusal(c, &pTable)) {
        Answer(c, r);
        return ROOM_DONE;
    }
    CUserState& u = User(c.from.dwUser);
    const int32_t nSilver = pTable->GetSeatSilver(c.from.nSeat);
    const CScenarioUser* s = u.pScenario;
    // Full minutes since the user entered; a started minute does not count.
    const DWORD dwMinutes = (GetTickCount() - u.dwEnteredTick) / 60000u;
    // The grant rules apply only to users the scenario names, the minimum silver to everyone. With
    // 5000 in hand and 2000 to keep, 3000 can be put away, but 3500 would leave 1500 and is
    // refused. The first test ensures that the later differences are not negative.
    if (nAmount > nSilver) {
        Answer(c, SRV_RC_NOT_ENOUGH);
    } else if (s != nullptr && u.nRounds < s->nGrantRounds) {
        Answer(c, SRV_RC_GRANT_ROUNDS, SrvMakeWords({s->nGrantRounds}));
    } else if (s != nullptr && dwMinutes < static_cast<DWORD>(s->nGrantMinutes)) {
        Answer(c, SRV_RC_GRANT_MINUTES, SrvMakeWords({s->nGrantMinutes}));
    } else if (s != nullptr && nSilver - nAmount < s->nGrantKeep) {
        Answer(c, SRV_RC_GRANT_KEEP, SrvMakeWords({nSilver, s->nGrantKeep}));
    } else if (nSilver - nAmount < m_pScenario->limits.nMinSilver) {
        Answer(c, SRV_RC_BELOW_MINIMUM, SrvMakeWords({m_pScenario->limits.nMinSilver}));
    } else {
        u.nSafeBox += nAmount;
        pTable->SetSeatSilver(c.from.nSeat, nSilver - nAmount);
        WriteLog("room: user %lu puts %ld into the safe box (%lld there)", UL(c.from.dwUser),
                 static_cast<long>(nAmount), static_cast<long long>(u.nSafeBox));
        Answer(c, SRV_RC_OK);
        SilverNotice(*pTable, c.from.nSeat, SrvSeatSilver::KIND_INTO_BOX, nAmount);
    }
    return ROOM_DONE;
}

CServerRoom::Verdict CServerRoom::OnWelfareClaim(CCall& c) {
    // The claim's user is the link's own: a claim for another user is not taken.
    if (!HeadIsCaller(c) || !c.from.bSeated)
        return Refuse(c, ROOM_MALFORMED, "a welfare claim for a seat the link does not hold");
    // The row in s_entries asks only for the head, so that a claim that is too short is refused
    // with an answer here instead of ending as malformed.
    if (c.body.Size() < 4 * (SrvWelfareClaim::W_MODE + 1))
        return Refuse(c, ROOM_BAD_VALUE, "a welfare claim shorter than its fields");
    // The mode is checked and logged but does not change the decision.
    const int nMode = c.body.Word(SrvWelfareClaim::W_MODE);
    if (nMode != 0 && nMode != 1)
        return Refuse(c, ROOM_BAD_VALUE, "a welfare claim of a mode neither 0 nor 1");
    // The fixed grant is used only when the room holds no activity at all; the claim's activity
    // number is then not looked at.
    if (m_welfare.nId == 0 && m_pScenario != nullptr && m_pScenario->welfare.nGrant > 0) return FixedGrant(c);
    const int32_t nActivity = c.body.Word(SrvWelfareClaim::W_ACTIVITY);
    if (nActivity <= 0) return Refuse(c, ROOM_BAD_VALUE, "a welfare claim for activity 0 or below");
    CServerTable* pTable = m_host.GetTable(c.from.nTable);
    if (pTable == nullptr) return Refuse(c, ROOM_MALFORMED, "a welfare claim from no table");
    // The server decides by what it knows, whatever the client concluded.
    CUserState& u = User(c.from.dwUser);
    const int64_t tNow = Now();
    const int nToday = SrvLocalDate(tNow);
    // The count belongs to one local day of the room's clock and is cleared by the first claim on
    // another date, also when the clock was set back.
    if (u.nWelfareDate != nToday) {
        u.nWelfareDate = nToday;
        u.nWelfareToday = 0;
    }
    const int32_t nSilver = pTable->GetSeatSilver(c.from.nSeat);
    // The decision counts the silver at the seat and in the safe box together, so moving silver
    // into the box does not make a user look poorer.
    const CClaimVerdict v = SrvDecideClaim(m_welfare, nActivity, tNow,
                                           static_cast<int64_t>(nSilver) + u.nSafeBox, u.nWelfareToday);
    WriteLog("room: user %lu claims welfare activity %ld (mode %d) on day %d: %s", UL(c.from.dwUser),
             static_cast<long>(nActivity), nMode, nToday, v.strReason.c_str());
    // A refusal is a regular outcome for the client: it gets a text to show, and the day's count
    // stays as it was.
    if (!v.bGranted) {
        Answer(c, SRV_RC_SERVER_TEXT, SrvMakeText(v.pszText));
        return ROOM_DONE;
    }
    ++u.nWelfareToday;
    // The seat may end at the 32-bit limit, while the reply and the notice name the amount
    // granted.
    pTable->SetSeatSilver(c.from.nSeat, Clamp32(static_cast<int64_t>(nSilver) + v.nAmount));
    Answer(c, SRV_RC_OK, SrvMakeWords({v.nAmount}));
    SilverNotice(*pTable, c.from.nSeat, SrvSeatSilver::KIND_WELFARE, v.nAmount);
    return ROOM_DONE;
}

// A room without an activity grants the scenario's fixed amount, a number of times per user.
CServerRoom::Verdict CServerRoom::FixedGrant(CCall& c) {
    // OnWelfareClaim has already checked the caller and that a scenario exists. nWelfareClaims
    // runs for the life of the room and, unlike nWelfareToday, is not cleared when the day
    // changes.
    CUserState& u = User(c.from.dwUser);
    CServerTable* pTable = m_host.GetTable(c.from.nTable);
    const CScenarioWelfare& w = m_pScenario->welfare;
    if (u.nWelfareClaims >= w.nMaxClaims || pTable == nullptr) {
        // The scenario's own wording comes first; the built-in text is used when it gives none.
        const std::string text = !w.strRefusal.empty() ? w.strRefusal : std::string(SRV_WELFARE_LIMIT_TEXT);
        WriteLog("room: user %lu's welfare claim is refused", UL(c.from.dwUser));
        Answer(c, SRV_RC_SERVER_TEXT, SrvMakeText(text));
        return ROOM_DONE;
    }
    ++u.nWelfareClaims;
    const int32_t nSilver = pTable->GetSeatSilver(c.from.nSeat);
    pTable->SetSeatSilver(c.from.nSeat, Clamp32(static_cast<int64_t>(nSilver) + w.nGrant));
    WriteLog("room: user %lu is granted %ld", UL(c.from.dwUser), static_cast<long>(w.nGrant));
    Answer(c, SRV_RC_OK, SrvMakeWords({w.nGrant}));
    SilverNotice(*pTable, c.from.nSeat, SrvSeatSilver::KIND_WELFARE, w.nGrant);
    return ROOM_DONE;
}

// ---------------------------------------------------------------- match rooms

CMatchPlayerFields CServerRoom::MatchPlayer(DWORD dwUser) const {
    CMatchPlayerFields p;
    p.dwUser = dwUser;
    const CScenarioUser* s = m_pScenario != nullptr ? m_pScenario->FindUser(dwUser) : nullptr;
    // A user the scenario does not name gets a record with the number alone, the other fields at
    // their defaults.
    if (s == nullptr) return p;
    p.dwFlags = s->dwFlags;
    p.nSex = s->nSex;
    p.nCharacter = s->nCharacter;
    p.strName = s->strName;
    p.strSecondName = s->strSecondName;
    p.nRankLevel = s->nRankLevel;
    p.nRankPoints = s->nRankPoints;
    // A rank value of 0 counts as not set, and the match's own figure stands in for it.
    p.nRankValue = s->nRankValue != 0 ? s->nRankValue : m_pScenario->match.nNextRankPoints;
    p.nWins = s->nWins;
    p.nLosses = s->nLosses;
    p.nDraws = s->nDraws;
    p.nScore = s->nMatchScore;
    p.nSilver = s->nSilver;
    p.nMatchWins = s->nMatchWins;
    p.nMatchLosses = s->nMatchLosses;
    p.nMatchDraws = s->nMatchDraws;
    p.nRounds = s->nMatchRounds;
    p.nDisconnects = s->nDisconnects;
    p.nRawTime = s->nExperience * 60;
    return p;
}

CServerRoom::Verdict CServerRoom::OnEnterMatch(CCall& c) {
    using L = SrvMatchLogin;
    const DWORD dwUser = static_cast<DWORD>(c.body.Word(L::W_USER));
    // A link may come here before it has a user, so 0 is allowed for the link but not for the
    // body. HeadIsCaller cannot be used, as the link has no place yet.
    if (dwUser == 0 || (c.from.dwUser != 0 && c.from.dwUser != dwUser))
        return Refuse(c, ROOM_MALFORMED, "a match entry for another user");
    if (c.from.bSeated) {
        WriteLog("room: user %lu asks to enter the match from a table seat", UL(dwUser));
        Answer(c, SRV_RC_OBJECT_EXISTS);
        return ROOM_DONE;
    }
    if (!IsMatchRoom() || c.body.Word(L::W_ROOM) != m_nRoomId) {
        WriteLog("room: user %lu asks to enter match room %ld, which is not here", UL(dwUser),
                 static_cast<long>(c.body.Word(L::W_ROOM)));
        Answer(c, SRV_RC_NO_OBJECT);
        return ROOM_DONE;
    }
    // One user may hold one link in the room; a second one is turned away and the first stays
    // untouched.
    for (const CRoomLink& l : m_host.RoomLinks())
        if (l.dwUser == dwUser && l.dwLink != c.from.dwLink) {
            WriteLog("room: user %lu enters the match on a second link", UL(dwUser));
            Answer(c, SRV_RC_OBJECT_EXISTS);
            return ROOM_DONE;
        }
    CUserState& u = User(dwUser);
    const CScenarioMatch& m = m_pScenario->match;
    const int nTable = c.body.Word(L::W_TABLE);
    const int nSeat = c.body.Word(L::W_SEAT) < 0 ? 0 : c.body.Word(L::W_SEAT);
    DWORD dwReply = m.dwReply;
    // A scenario reply of 0 or "entered" leaves the decision to the sign-up state; any other code
    // is sent whatever that state is. A user who withdrew gets a different code from one who never
    // signed up.
    if (dwReply == 0 || dwReply == SRV_RC_MATCH_ENTERED)
        dwReply = u.bSignedUp ? SRV_RC_MATCH_ENTERED
                              : (u.bWithdrawn ? SRV_RC_MATCH_SELF_CANCELLED : SRV_RC_MATCH_NOT_SIGNED_UP);
    WriteLog("room: user %lu enters the match: %lu", UL(dwUser), UL(dwReply));
    const BOOL bEntered = dwReply == SRV_RC_MATCH_ENTERED;
    // A user who is refused still gets a place, MATCH_IN_ROOM: without it OnSignUp would reject
    // the link, and the user could not sign up and try again.
    m_host.SetMatchPlace(c.from.dwLink, dwUser, bEntered ? MATCH_ENTERED : MATCH_IN_ROOM, nTable, nSeat);
    if (bEntered) {
        Answer(c, dwReply,
               SrvMakeMatchEntry(MatchPlayer(dwUser), m.nState, m.nCountdown, m.nNextRankPoints, m.nWord11));
        // The first user to enter starts the timeline for the whole room. Those who enter later
        // join it where it stands and do not restart it.
        if (!m_bTimeline) {
            m_bTimeline = TRUE;
            m_dwTimelineStart = GetTickCount();
            m_nNextEvent = 0;
        }
    } else {
        Answer(c, dwReply, dwReply == SRV_RC_MATCH_TEXT ? SrvMakeText(m.strReplyText) : std::vector<BYTE>());
    }
    return ROOM_DONE;
}

CServerRoom::Verdict CServerRoom::OnSignUp(CCall& c) {
    using R = SrvMatchRoomRequest;
    // One handler serves both codes. The outcome travels as a notification, and a client that
    // waits on the request gets the default OK from OnRequest even when the sign-up fails.
    const BOOL bSignUp = c.dwCode == SRV_GR_SIGN_UP;
    if (c.from.nMatch == MATCH_NONE || !IsMatchRoom() ||
        static_cast<DWORD>(c.body.Word(R::W_USER)) != c.from.dwUser || c.body.Word(R::W_ROOM) != m_nRoomId)
        return Refuse(c, ROOM_MALFORMED, "a match sign-up for another user");
    CUserState& u = User(c.from.dwUser);
    const CScenarioMatch& m = m_pScenario->match;
    if (bSignUp ? m.bSignUpFails : m.bWithdrawFails) {
        WriteLog("room: user %lu's %s is refused", UL(c.from.dwUser), bSignUp ? "sign-up" : "withdrawal");
        m_host.SendNotify(c.from.dwLink, bSignUp ? SRV_GN_SIGN_UP_FAILED : SRV_GN_WITHDRAW_FAILED,
                          SrvMakeMatchText(bSignUp ? m.strSignUpText : m.strWithdrawText));
        return ROOM_DONE;
    }
    u.bSignedUp = bSignUp;
    // Kept apart from bSignedUp so that OnEnterMatch can tell a withdrawal from a user who never
    // signed up. Neither flag changes the link's present place in the match.
    u.bWithdrawn = !bSignUp;
    WriteLog("room: user %lu %s", UL(c.from.dwUser), bSignUp ? "signs up" : "withdraws");
    m_host.SendNotify(c.from.dwLink, bSignUp ? SRV_GN_SIGNED_UP : SRV_GN_WITHDRAWN, {});
    return ROOM_DONE;
}

CServerRoom::Verdict CServerRoom::OnMatchBegun(CCall& c) {
    if (c.from.nMatch == MATCH_NONE ||
        static_cast<DWORD>(c.body.Word(SrvMatchBegun::W_USER)) != c.from.dwUser ||
        c.body.Word(SrvMatchBegun::W_ROOM) != m_nRoomId)
        return Refuse(c, ROOM_MALFORMED, "a match notice for another user");
    // Only logged; the timeline does not wait for this notice.
    WriteLog("room: user %lu has seen the match begin", UL(c.from.dwUser));
    return ROOM_DONE;
}

CServerRoom::Verdict CServerRoom::OnTableRequest(CCall& c) {
    if (!HeadIsCaller(c))
        return Refuse(c, ROOM_MALFORMED, "a table request for a seat the link does not hold");
    // Only logged: the table record is sent by the timeline's table step, not in answer to this
    // request.
    WriteLog("room: user %lu asks for its match table %d", UL(c.from.dwUser), c.from.nTable);
    return ROOM_DONE;
}

CServerRoom::Verdict CServerRoom::OnPlayerDetail(CCall& c) {
    using D = SrvDetailRequest;
    if (c.from.dwUser == 0 || static_cast<DWORD>(c.body.Word(D::W_USER)) != c.from.dwUser ||
        c.body.Word(D::W_ROOM) != m_nRoomId)
        return Refuse(c, ROOM_MALFORMED, "a detail request for another user");
    const DWORD dwAsked = static_cast<DWORD>(c.body.Word(D::W_ASKED));
    if (!IsMatchRoom() || c.from.nMatch == MATCH_NONE) return ROOM_DONE;  // only match rooms answer it
    if (m_pScenario->FindUser(dwAsked) == nullptr) {
        WriteLog("room: user %lu asks about user %lu, who is not in the match", UL(c.from.dwUser),
                 UL(dwAsked));
        return ROOM_DONE;
    }
    // The details go out as a notification; the request itself is left to the default reply.
    m_host.SendNotify(c.from.dwLink, SRV_GN_MATCH_PLAYER, SrvMakeMatchDetail(MatchPlayer(dwAsked)));
    return ROOM_DONE;
}

void CServerRoom::Tick() {
    if (!m_bTimeline || m_pScenario == nullptr) return;
    const std::vector<CTimelineEvent>& tl = m_pScenario->match.timeline;
    // Due steps are fired in list order until one lies ahead, so a late call catches up: with
    // steps at 1000 and 5000 ms and 5200 elapsed, both fire in one call. A step listed behind a
    // later one waits for it. The index moves on before the step runs.
    const DWORD dwElapsed = GetTickCount() - m_dwTimelineStart;
    while (m_nNextEvent < tl.size() && tl[m_nNextEvent].dwAtMs <= dwElapsed) FireEvent(tl[m_nNextEvent++]);
}

void CServerRoom::FireEvent(const CTimelineEvent& ev) {
    const CScenarioMatch& m = m_pScenario->match;
    std::vector<CRoomLink> entered, inRoom;
    // The receivers are fixed once at the start of the step. Everyone entered is also in the room,
    // so sign-up counts reach both groups and the other steps only those entered.
    for (const CRoomLink& l : m_host.RoomLinks()) {
        if (l.nMatch != MATCH_NONE) inRoom.push_back(l);
        if (l.nMatch == MATCH_ENTERED) entered.push_back(l);
    }
    const auto toAll = [&](const std::vector<CRoomLink>& links, DWORD dwCode, const std::vector<BYTE>& body) {
        for (const CRoomLink& l : links) m_host.SendNotify(l.dwLink, dwCode, body);
    };
    switch (ev.nKind) {
        case SCN_EV_SIGNUPS:
            toAll(inRoom, SRV_GN_SIGN_UP_COUNT, SrvMakeWordsOfSize(16, {{2, ev.a[0]}}));
            break;
        case SCN_EV_BEGIN:
            toAll(entered, SRV_GN_MATCH_BEGIN, SrvMakeWordsOfSize(16, {{0, m_nRoomId}, {1, m.nMatchWord}}));
            break;
        case SCN_EV_TABLE: {
            std::vector<CMatchPlayerFields> players;
            // Seats are walked in order, so with all four filled the i-th player of the record
            // sits at seat i.
            for (int s = 0; s < 4; ++s)
                if (const CScenarioUser* u = m_pScenario->SeatedUser(s))
                    players.push_back(MatchPlayer(u->dwId));
            const int nTable = m_pScenario->room.nTable;
            const std::vector<BYTE> body =
                SrvMakeMatchTable(m_nRoomId, m.nMatchWord, nTable, m.nRound, players);
            for (const CRoomLink& l : entered)
                for (size_t i = 0; i < players.size(); ++i)
                    if (players[i].dwUser == l.dwUser) {
                        // The client takes its table and seat from the record; so does its link.
                        m_host.SetMatchPlace(l.dwLink, l.dwUser, MATCH_ENTERED, nTable, static_cast<int>(i));
                        // The link's place is set before the record is sent, so a request the
                        // client makes on receiving it already passes HeadIsCaller.
                        m_host.SendNotify(l.dwLink, SRV_GN_MATCH_TABLE, body);
                    }
            break;
        }
        case SCN_EV_RANKING: {
            std::vector<CRankingRow> rows;
            for (const CScenarioUser& u : m_pScenario->users) {
                const CUserState* st = FindUser(u.dwId);
                // The live sign-up state decides where there is one, and the scenario's starting
                // flag where the user has done nothing yet.
                if (st != nullptr ? !st->bSignedUp : !u.bSignedUp) continue;
                rows.push_back(CRankingRow{u.dwId, u.nMatchScore, 0, 0, u.strName});
            }
            // Highest score first; a stable sort keeps equal scores in the scenario's order.
            // Scores of 50, 80 and 50 give ranks 2, 1 and 3, so equal scores do not share a rank.
            std::stable_sort(rows.begin(), rows.end(), [](const CRankingRow& a, const CRankingRow& b) {
                return a.nNumber > b.nNumber;
            });
            for (size_t i = 0; i < rows.size(); ++i) rows[i].nRank = static_cast<int32_t>(i + 1);
            // Only a negative number means "count the rows"; a scripted 0 is sent as 0.
            const int32_t nLeft = m.nPlayersLeft >= 0 ? m.nPlayersLeft : static_cast<int32_t>(rows.size());
            toAll(entered, SRV_GN_MATCH_RANKING, SrvMakeRanking(rows, m.nAdvancing, nLeft));
            break;
        }
        case SCN_EV_REST:
        case SCN_EV_REST_IMAGE:
            toAll(entered, SRV_GN_REST_TABLES,
                  SrvMakeRestTables(ev.nKind == SCN_EV_REST_IMAGE, ev.a[0], ev.a[1], ev.strText));
            break;
        case SCN_EV_END:
            toAll(entered, SRV_GN_MATCH_END, SrvMakeWordsOfSize(40, {{0, m_nRoomId}, {1, m.nMatchWord}}));
            break;
        case SCN_EV_RESULT: {
            const CMatchPlayerFields p = MatchPlayer(ev.dwUser);
            CMatchResultFields r;
            r.dwUser = ev.dwUser;
            r.nState = ev.a[0];
            r.nRank = ev.a[1];
            r.nPoints = ev.a[2];
            r.nTickets = ev.a[3];
            r.nSilver = ev.a[4];
            r.nAward = ev.a[5];
            r.strAward = ev.strText;
            r.nRankLevel = p.nRankLevel;
            // The points won are added for the message only. The scenario's own figure is not
            // changed, so a second result step starts from the same rank points again.
            r.nRankPoints = Clamp32(static_cast<int64_t>(p.nRankPoints) + ev.a[2]);
            r.nRankValue = p.nRankValue;
            const std::vector<BYTE> body = SrvMakeMatchResult(r);
            // The result goes only to the user it is about, and only if that user has entered.
            for (const CRoomLink& l : entered)
                if (l.dwUser == ev.dwUser) m_host.SendNotify(l.dwLink, SRV_GN_MATCH_RESULT, body);
            break;
        }
        default:
            break;
    }
    WriteLog("room: match timeline step at %lu ms (kind %d)", UL(ev.dwAtMs), ev.nKind);
}
