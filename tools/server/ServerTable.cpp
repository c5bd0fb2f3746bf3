/*
 * Runs one table: who sits there, the hands it plays and what each client is told. Requests, clock
 * ticks and seat changes lead to Pump, which repeats Advance until nothing more is due. A hand
 * moves between a turn phase and a claim phase after a discard, with a rob phase while an added
 * gang waits; EndHand brings the table back to idle. CRules judges and carries out the moves,
 * while the table keeps phases, clocks, replies and notices. Players, bots, the script and the
 * clock-out rule share the same Do and Claim methods, where a null pTo means that nobody waits for
 * a reply.
 */
#include "tools/server/ServerTable.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <numeric>

#include "platform/base/Clock.h"
#include "rules/RoundOutcome.h"
#include "tools/server/BotHand.h"
#include "tools/server/ServerCodes.h"
#include "util/YskUtil.h"

namespace {

constexpr int kClaimWords = CMJTable::CR_WORDS;
constexpr int kActionWords = 90;  // MakeAutoDiscard's record

// A claim record: words 3 seat, 4 the other seat, 5 the tile, 6-8 own tiles, 9 the gang form.
void MakeRecord(int32_t* rec, int nSeat, int nOther, int nTile, int a, int b, int c, int nForm) {
    std::fill(rec, rec + kClaimWords, 0);
    rec[CMJTable::CR_SEAT] = nSeat;
    rec[CMJTable::CR_OTHER] = nOther;
    rec[CMJTable::CR_TILE] = nTile;
    // A win claim uses these words differently: the first holds the way of winning (1 on a
    // discard, 2 self-drawn, MJ_WIN_ROB_GANG for a robbed gang) and the second the kind of gang
    // robbed. Elsewhere -1 marks an own tile that does not exist.
    rec[CMJTable::CR_OWN] = a;
    rec[CMJTable::CR_OWN + 1] = b;
    rec[CMJTable::CR_OWN + 2] = c;
    rec[CMJTable::CR_GANG_KIND] = nForm;
}

// Tile numbers arrive in client messages, so this test stands before GetKind and the owner lookups
// in the conditions that take such a number; the order of those conditions matters.
bool IsTileId(int nTile) {
    return nTile >= 0 && nTile < 136;
}

// The data of a wild-tile message: chair, tile, row index, decision, padded to 32 bytes.
std::vector<BYTE> WildData(const BYTE* pData, DWORD nData) {
    std::vector<BYTE> out(pData, pData + std::min<DWORD>(nData, 32));
    out.resize(32, 0);
    return out;
}

std::vector<BYTE> WildRecord(int nSeat, int nTile, int nRow, int nDecision) {
    CWireRecord r(32);
    r.Put(0, nSeat);
    r.Put(1, nTile);
    r.Put(2, nRow);
    // A negative decision leaves the word unset: that is the announcement, which goes out before
    // anything is decided.
    if (nDecision >= 0) r.Put(3, nDecision);
    return r.Bytes();
}

}  // namespace

// Lays a script's values over the configuration. Seed 0, a negative banker and a first die of 0
// mean that the script names none, and the configured value stays. The constructor reads the
// clocks, the rob option and the steps once, so this has to run before the table is built.
void SrvApplyScript(const std::shared_ptr<const CTableScript>& pScript, CTableConfig* pCfg) {
    pCfg->pScript = pScript;
    if (!pScript) return;
    const CTableScript& sc = *pScript;
    // Taken even when empty: a script without a wall also clears a wall configured in the
    // settings.
    pCfg->fixedWall = sc.wall;
    if (sc.nSeed != 0) pCfg->nSeed = sc.nSeed;
    if (sc.nBanker >= 0) pCfg->nFixedBanker = sc.nBanker;
    if (sc.nDice[0] != 0) {
        pCfg->nFixedDice[0] = sc.nDice[0];
        pCfg->nFixedDice[1] = sc.nDice[1];
    }
    pCfg->nTurnSeconds = sc.nTurnSeconds;
    pCfg->nClaimSeconds = sc.nClaimSeconds;
    pCfg->nWildSeconds = sc.nWildSeconds;
    pCfg->bRobAdded = sc.bRobAdded;
    pCfg->bAwayWaits = sc.bAwayWaits;
}

// The rules table with the server's wall: a fixed order, or one from the
// configured seed, or (seed 0) the rules' own shuffle, dice and first banker.
class CServerTable::CRules : public CMyGameTable {
public:
    // The table number goes into the starting state, so tables that share a seed still play
    // different walls: with the same seed, table 0 adds 1000003 and table 1 adds 2000006.
    CRules(const CTableConfig& cfg, int nTableNo)
        : m_cfg(cfg),
          m_nState(static_cast<uint64_t>(cfg.nSeed) * 0x9E3779B97F4A7C15ull +
                   1000003ull * static_cast<uint64_t>(nTableNo + 1)) {}

    int ShuffleWall() override {
        const size_t n = m_nWallSize > 0 ? static_cast<size_t>(m_nWallSize) : 0;
        // A fixed wall counts only when its length is the rules' wall size; otherwise the seed or
        // the rules' own shuffle decides.
        if (n > 0 && m_cfg.fixedWall.size() == n) return BuildWall(m_cfg.fixedWall.data(), m_nWallSize);
        if (m_cfg.nSeed == 0) return CMyGameTable::ShuffleWall();
        std::vector<int> order(n);
        std::iota(order.begin(), order.end(), 0);
        // Fisher-Yates from the end: position i-1 swaps with one of the positions 0..i-1. The same
        // seed gives the same hands only while the wall, dice and banker draw from Next in the
        // same order, so an extra draw anywhere changes all that follows it.
        for (size_t i = n; i > 1; --i) std::swap(order[i - 1], order[static_cast<size_t>(Next() % i)]);
        return BuildWall(order.data(), m_nWallSize);
    }
    // Both fixed dice must be 1 to 6 to count; one out of range makes the roll fall back to the
    // seed, or with seed 0 to the rules.
    int RollDice() override {
        if (m_cfg.nFixedDice[0] >= 1 && m_cfg.nFixedDice[0] <= 6 && m_cfg.nFixedDice[1] >= 1 &&
            m_cfg.nFixedDice[1] <= 6) {
            m_nDice[0] = m_cfg.nFixedDice[0];
            m_nDice[1] = m_cfg.nFixedDice[1];
        } else if (m_cfg.nSeed != 0) {
            m_nDice[0] = static_cast<int>(1 + Next() % 6);
            m_nDice[1] = static_cast<int>(1 + Next() % 6);
        } else {
            return CMyGameTable::RollDice();
        }
        m_nDice[2] = m_nDice[3] = 0;
        return 1;
    }
    // Only the first round is decided here. From the second round on the rules choose the banker,
    // whatever the configuration says.
    int PickBanker() override {
        if (m_nRoundNo == 1) {
            if (m_cfg.nFixedBanker >= 0 && m_cfg.nFixedBanker < SEATS) return m_cfg.nFixedBanker;
            if (m_cfg.nSeed != 0) return static_cast<int>(Next() % SEATS);
        }
        return CMyGameTable::PickBanker();
    }

private:
    // splitmix64: a deterministic stream from the seed, never a secret.
    uint64_t Next() {
        uint64_t z = (m_nState += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Refers to the owning table's configuration, not to a copy, so it must be constructed before
    // this object and outlive it.
    const CTableConfig& m_cfg;
    uint64_t m_nState;
};

// OnGameRequest looks a code up here and compares the body with the row's smallest size before the
// handler runs. Handlers read their words without testing the length again, so a handler that
// starts to need another word needs a larger size in its row. Codes missing here are not table
// requests for IsRequestCode either.
const CServerTable::CRequestEntry CServerTable::s_requests[] = {
    {SRV_GR_DISCARD, SrvGameBody::DISCARD_SIZE, &CServerTable::DispatchDiscard},
    {SRV_GR_DRAW, SrvHead::SIZE, &CServerTable::DispatchDraw},
    {SRV_GR_PASS, 24, &CServerTable::DispatchPass},
    // The announcements before a take: the take is the claim.
    {SRV_GR_PENG, SrvHead::SIZE, &CServerTable::DispatchIgnored},
    {SRV_GR_CHI, SrvHead::SIZE, &CServerTable::DispatchIgnored},
    {SRV_GR_GANG, 40, &CServerTable::OnGangRequest},
    {SRV_GR_PENG_TAKE, 32, &CServerTable::OnClaimRequest},
    {SRV_GR_CHI_TAKE, 32, &CServerTable::OnClaimRequest},
    {SRV_GR_GANG_KIND1, 36, &CServerTable::OnClaimRequest},
    {SRV_GR_GANG_KIND2, 36, &CServerTable::OnGangRequest},
    {SRV_GR_GANG_KIND3, 36, &CServerTable::OnGangRequest},
    {SRV_GR_GANG_KIND4, 32, &CServerTable::OnGangRequest},
    {SRV_GR_FLOWER, 20, &CServerTable::DispatchFlower},
    {SRV_GR_HU, 28, &CServerTable::DispatchHu},
    {SRV_GR_TABLE_MESSAGE, SrvTableMessage::HEAD, &CServerTable::DispatchTableMessage},
    {SRV_GR_ASK_VIEW_HAND, SrvHead::SIZE, &CServerTable::DispatchViewHand},
    {SRV_GR_ANSWER_VIEW_HAND, 24, &CServerTable::DispatchViewHand},
};

CServerTable::CServerTable(int nTableNo, const CTableConfig& cfg, ITableHost& host)
    : m_nTableNo(nTableNo), m_cfg(cfg), m_host(host), m_pRules(std::make_unique<CRules>(m_cfg, nTableNo)) {
    m_pRules->m_nTableNo = nTableNo;
    // The seat header carries both clocks, so the clients count what the server counts.
    m_pRules->m_nDiscardSeconds = cfg.nTurnSeconds;
    m_pRules->m_nClaimSeconds = cfg.nClaimSeconds;
    if (cfg.bRobAdded) m_pRules->m_dwRuleOptions |= MJ_RULE_ROB_ADDED;
    if (cfg.pScript) {
        m_pending = cfg.pScript->steps;
        // The sort is stable, so steps set for the same count run in the order the script lists
        // them. ArmSteps looks at the front alone and depends on this order.
        std::stable_sort(m_pending.begin(), m_pending.end(),
                         [](const CScriptStep& a, const CScriptStep& b) { return a.nAtStep < b.nAtStep; });
    }
}

CServerTable::~CServerTable() = default;

CMyGameTable& CServerTable::Rules() {
    return *m_pRules;
}

const CMyGameTable& CServerTable::Rules() const {
    return *m_pRules;
}

BOOL CServerTable::IsRequestCode(DWORD dwCode) {
    for (const CRequestEntry& e : s_requests)
        if (e.dwCode == dwCode) return TRUE;
    return FALSE;
}

// ---------------------------------------------------------------- seats

int CServerTable::CountPlayers() const {
    // Counts seats held for players, linked or not: one that lost its link in a running hand still
    // counts until EndHand frees the seat.
    int n = 0;
    for (const CSeat& s : m_seats) n += s.kind == SEAT_PLAYER ? 1 : 0;
    return n;
}

// Only bots play by the bots' policy; a player's seat is played by the
// clock-out rule alone, also while its link is gone.
BOOL CServerTable::IsAuto(int nSeat) const {
    return m_seats[nSeat].kind == SEAT_BOT ? TRUE : FALSE;
}

DWORD CServerTable::BotUserId(int nSeat) const {
    // The host may name the user for a bot seat; 0 means it names none. The number made instead
    // differs for each table and seat: with four seats, seat 1 of table 2 gets the base plus 9.
    const DWORD dwNamed = m_host.BotUser(*this, nSeat);
    return dwNamed != 0 ? dwNamed : m_cfg.dwBotUserBase + static_cast<DWORD>(SEATS * m_nTableNo + nSeat);
}

BOOL CServerTable::IsSeatReady(int nSeat) const {
    if (nSeat < 0 || nSeat >= SEATS || m_seats[nSeat].kind == SEAT_EMPTY) return FALSE;
    return (Rules().m_dwSeatState[nSeat] & SEAT_STATE_READY) != 0 ? TRUE : FALSE;
}

// An empty seat, a seat out of range and a seat whose rules player is missing all read as 0, so 0
// does not prove that somebody there is broke.
int32_t CServerTable::GetSeatSilver(int nSeat) const {
    if (nSeat < 0 || nSeat >= SEATS || m_seats[nSeat].kind == SEAT_EMPTY) return 0;
    const CTableUser* p = Rules().m_pSeatPlayer[nSeat];
    return p != nullptr ? p->m_nSilver : 0;
}

int32_t CServerTable::GetSeatScore(int nSeat) const {
    if (nSeat < 0 || nSeat >= SEATS || m_seats[nSeat].kind == SEAT_EMPTY) return 0;
    const CTableUser* p = Rules().m_pSeatPlayer[nSeat];
    return p != nullptr ? p->m_nScore : 0;
}

// Changes the amount only. Whoever calls it also has to tell the table, as the top-up of bots does
// through the notices it returns.
void CServerTable::SetSeatSilver(int nSeat, int32_t nSilver) {
    if (nSeat < 0 || nSeat >= SEATS || m_seats[nSeat].kind == SEAT_EMPTY) return;
    if (CTableUser* p = Rules().m_pSeatPlayer[nSeat]) p->m_nSilver = nSilver;
}

void CServerTable::SeatUser(int nSeat, SeatKind kind, DWORD dwUser, DWORD dwLink) {
    CMyGameTable& t = Rules();
    auto* p = new CTableUser;  // the table's user map owns it from here
    p->m_nUserId = static_cast<int32_t>(dwUser);
    p->m_nSeat = nSeat;
    p->m_nScore = m_cfg.nStartScore;
    p->m_nSilver = m_cfg.nStartSilver;
    // The host may replace the configured score and silver. It is asked before the start silver is
    // noted, because TopUpBots later measures a bot's losses against that amount.
    m_host.SeatStart(*this, nSeat, dwUser, &p->m_nScore, &p->m_nSilver);
    m_seats[nSeat].nStartSilver = p->m_nSilver;
    // A negative result means the rules did not take the player, so it is still owned here and
    // deleted. The seat's kind is then left as it was, which is how Enter notices the failure.
    if (t.AddPlayer(p) < 0) {
        delete p;
        WriteLog("table %d: seat %d could not take user %lu", m_nTableNo, nSeat, UL(dwUser));
        return;
    }
    // Silver on every seat makes a silver table; the rights bit lets the next
    // client skip the claim wait after a discard nobody can claim.
    t.m_dwUserFlags[nSeat] = 4;
    t.m_dwUserRights[nSeat] = 1;
    m_seats[nSeat].kind = kind;
    m_seats[nSeat].dwUser = dwUser;
    m_seats[nSeat].dwLink = dwLink;
    m_seats[nSeat].bAway = FALSE;
}

// Clears the rules' side and the table's side of a seat together, and may be called on an empty
// seat. What the script set in m_bPassAll and m_bPlain lies outside CSeat and survives the change
// of user.
void CServerTable::FreeSeat(int nSeat) {
    CMyGameTable& t = Rules();
    if (m_seats[nSeat].kind != SEAT_EMPTY) t.RemovePlayer(m_seats[nSeat].dwUser, TRUE);
    t.m_dwUserFlags[nSeat] = 0;
    t.m_dwUserRights[nSeat] = 0;
    t.m_dwSeatState[nSeat] = 0;
    m_seats[nSeat] = CSeat();
}

void CServerTable::MarkReady(int nSeat) {
    CMyGameTable& t = Rules();
    // A seat that is ready already sends no second notice, so FillBots can be called repeatedly.
    if (m_seats[nSeat].kind == SEAT_EMPTY || (t.m_dwSeatState[nSeat] & SEAT_STATE_READY)) return;
    t.MarkSeatReady(nSeat);
    NotifyAll(SRV_GN_PLAYER_STARTED, Head(nSeat, 32));
}

void CServerTable::FillBots() {
    if (m_phase != PHASE_IDLE) return;
    const int nPlayers = CountPlayers();
    // Bots join only when they can fill the table: with four seats and nBots 3 one player is
    // enough, with nBots 1 three must sit. Hands asked for through PlayBotHands lift the condition
    // and need no player at all.
    if (m_nBotHandsLeft == 0 && (nPlayers == 0 || nPlayers < SEATS - m_cfg.nBots)) return;
    for (int s = 0; s < SEATS; ++s)
        if (m_seats[s].kind == SEAT_EMPTY) SeatUser(s, SEAT_BOT, BotUserId(s), 0);
    // Every way a seat changes hands between hands that leaves no seat empty
    // ends here: a player sat down, or bots took the seats left.
    NameChangedBase();
    for (int s = 0; s < SEATS; ++s)
        if (m_seats[s].kind == SEAT_BOT) MarkReady(s);
}

// Puts a user on a seat between hands and gives the result code for the reply. It does not start
// anything: AfterEnter fills the other seats and pumps, which can send notices and begin a hand.
DWORD CServerTable::Enter(DWORD dwUser, int nSeat, DWORD dwLink) {
    if (nSeat < 0 || nSeat >= SEATS || dwUser == 0) return SRV_RC_ENTER_FAILED;
    CSeat& s = m_seats[nSeat];
    // An empty seat or a bot's seat may be taken. A player's seat is refused unless it is this
    // user's own away seat, which then gets the wait answer below while its hand runs.
    if (s.kind == SEAT_PLAYER && !(s.bAway && s.dwUser == dwUser)) return SRV_RC_ENTER_FAILED;
    // A seat the server plays in a running hand is taken back after the hand.
    if (m_phase != PHASE_IDLE) return SRV_RC_WAIT_RESULT;
    // A user holds one seat at a table at most; the requested seat is left out of the search
    // because it is about to be freed.
    for (int i = 0; i < SEATS; ++i)
        if (m_seats[i].kind != SEAT_EMPTY && m_seats[i].dwUser == dwUser && i != nSeat)
            return SRV_RC_ENTER_FAILED;
    // This is where a bot gives way to the player.
    FreeSeat(nSeat);
    SeatUser(nSeat, SEAT_PLAYER, dwUser, dwLink);
    return m_seats[nSeat].kind == SEAT_PLAYER ? SRV_RC_ENTERED : SRV_RC_ENTER_FAILED;
}

void CServerTable::AfterEnter() {
    FillBots();
    Pump();
}

// Between hands the seat is simply freed. In a running hand a deliberate leave ends the hand,
// while a lost link keeps the seat as away until EndHand, so that the user can come back through
// Return. Seats of bots are not touched by this call.
void CServerTable::Leave(int nSeat, BOOL bLinkLost) {
    if (nSeat < 0 || nSeat >= SEATS || m_seats[nSeat].kind != SEAT_PLAYER) return;
    CSeat& s = m_seats[nSeat];
    const DWORD dwUser = s.dwUser;
    // Cleared before the notices go out, so nothing more is sent to the leaver.
    s.dwLink = 0;
    if (m_phase == PHASE_IDLE) {
        FreeSeat(nSeat);
        // With the last player gone and no bot hands left, the bots go too and the named base is
        // forgotten; the next company starts without a base to correct.
        if (CountPlayers() == 0 && m_nBotHandsLeft == 0) {
            for (int i = 0; i < SEATS; ++i) FreeSeat(i);
            m_nNamedBase = 0;
        } else {
            FillBots();
        }
        Pump();
        return;
    }
    if (!bLinkLost) {
        // Leaving a running hand ends it for everyone.
        AbortHand(nSeat);
        Pump();
        return;
    }
    // The rules give an away seat no claims; the clock-out rule plays its turns.
    s.bAway = TRUE;
    Rules().m_dwSeatState[nSeat] |= SEAT_STATE_AWAY;
    CWireRecord r(16);
    r.Put(0, static_cast<int32_t>(dwUser));
    NotifyAll(SRV_GN_PLAYER_OFFLINE, r.Bytes());
    Pump();
}

// Gives a lost link's seat back during the same hand. 0 means there is nothing to return to: no
// hand runs, the seat belongs to someone else, or it already has a link. Otherwise *pState
// receives the table as the seat sees it, for the reply.
DWORD CServerTable::Return(DWORD dwUser, int nSeat, DWORD dwLink, std::vector<BYTE>* pState) {
    if (nSeat < 0 || nSeat >= SEATS || m_phase == PHASE_IDLE) return 0;
    CSeat& s = m_seats[nSeat];
    if (s.kind != SEAT_PLAYER || s.dwUser != dwUser || s.dwLink != 0) return 0;
    // The seat stays away (played by the clock) until its client says it is back.
    s.dwLink = dwLink;
    // A new link starts a new count of stuck-clock messages. From here the seat has the full turn
    // clock again, since Advance hurries an away seat only while it has no link.
    s.nStuck = 0;
    *pState = MakeTableState(nSeat, FALSE);
    WriteLog("table %d: user %lu returns to seat %d", m_nTableNo, UL(dwUser), nSeat);
    return SRV_RC_REENTERED;
}

// Adds a looker-on behind a seat; someone who sits at this table is refused. Between hands *pState
// gets the base record, and in a hand the table state with bHide set, each with its own result
// code.
DWORD CServerTable::LookOn(DWORD dwUser, int nSeat, DWORD dwLink, std::vector<BYTE>* pState) {
    if (nSeat < 0 || nSeat >= SEATS || dwUser == 0) return SRV_RC_NO_LOOK_ON;
    for (const CSeat& s : m_seats)
        if (s.kind != SEAT_EMPTY && s.dwUser == dwUser) return SRV_RC_NO_LOOK_ON;
    CLooker l;
    l.dwUser = dwUser;
    l.dwLink = dwLink;
    l.nSeat = nSeat;
    m_lookers.push_back(l);
    if (m_phase == PHASE_IDLE) {
        *pState = MakeBaseRecord();
        return SRV_RC_ENTERED;
    }
    *pState = MakeTableState(nSeat, TRUE);
    return SRV_RC_LOOKING_ON;
}

void CServerTable::AfterReturn(DWORD dwLink) {
    if (m_phase == PHASE_IDLE) return;
    BOOL bLooker = FALSE;
    // The state is built at this moment, from the seat the link plays or watches, with bHide set
    // for a looker-on.
    const int nSeat = SeatOfLink(dwLink, &bLooker);
    if (nSeat < 0) return;
    m_host.SendNotify(dwLink, SRV_GN_TABLE_STATE, MakeTableState(nSeat, bLooker));
}

void CServerTable::StopLooking(DWORD dwLink) {
    for (size_t i = 0; i < m_lookers.size(); ++i)
        if (m_lookers[i].dwLink == dwLink) {
            // Returns straight after the erase, since the list has shifted and the loop's bounds
            // no longer fit it.
            m_lookers.erase(m_lookers.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

BOOL CServerTable::PushState(int nSeat) {
    if (nSeat < 0 || nSeat >= SEATS || m_seats[nSeat].kind != SEAT_PLAYER || m_seats[nSeat].dwLink == 0)
        return FALSE;
    NotifySeat(nSeat, SRV_GN_TABLE_STATE, MakeTableState(nSeat, FALSE));
    return TRUE;
}

std::vector<BYTE> CServerTable::MakeTableState(int nSeat, BOOL bHide) {
    std::vector<BYTE> rec(MyTableState::SIZE, 0);
    Rules().FillSnapshot(rec.data(), MyTableState::SIZE, nSeat, bHide);
    return rec;
}

std::vector<int> CServerTable::SeatHand(int nSeat) {
    // Room for 32 tiles, cut to the number the rules report; a negative count gives an empty hand.
    std::vector<int> hand(32, -1);
    const int n = Rules().ListSeatTiles(nSeat, hand.data(), 32);
    hand.resize(static_cast<size_t>(std::max(n, 0)));
    return hand;
}

int CServerTable::SeatOfLink(DWORD dwLink, BOOL* pbLooker) const {
    *pbLooker = FALSE;
    // Link 0 must be turned away first: seats without a client store 0 and would otherwise match
    // it.
    if (dwLink == 0) return -1;
    for (int s = 0; s < SEATS; ++s)
        if (m_seats[s].kind == SEAT_PLAYER && m_seats[s].dwLink == dwLink) return s;
    for (const CLooker& l : m_lookers)
        if (l.dwLink == dwLink) {
            *pbLooker = TRUE;
            return l.nSeat;
        }
    return -1;
}

// Ends a running hand because a player walks out: the leaver pays, the others share the payment,
// everyone still linked is told, and EndHand closes the hand without a result notice.
void CServerTable::AbortHand(int nLeaver) {
    CMyGameTable& t = Rules();
    CSeat& s = m_seats[nLeaver];
    // The leaver pays the escape: a loss in silver units, capped at what it
    // holds; the round's share (all of it) goes to the other seats.
    int nShare = 0;
    int nSilver = t.CalcSilverLoss(nLeaver, -m_cfg.nEscapeUnits, &nShare);
    const int nScore = -m_cfg.nEscapeUnits;
    int32_t shares[8] = {};  // one per seat the rules know
    t.SplitTeamShare(t.NextSeat(nLeaver), nLeaver, -nShare, shares);
    // A share stops where the seat's silver word is full; the leaver keeps
    // what nobody could take.
    for (int i = 0; i < SEATS; ++i) {
        const CTableUser* p = i != nLeaver ? t.m_pSeatPlayer[i] : nullptr;
        const int32_t nRoom = p != nullptr ? INT32_MAX - (p->m_nSilver > 0 ? p->m_nSilver : 0) : 0;
        // For a seat holding INT32_MAX - 100 with a share of 300, the room is 100: the seat gets
        // 100 and the other 200 go back into the leaver's amount. Negative silver counts as 0 so
        // the subtraction cannot overflow. The leaver's own entry has room 0, so a share there
        // returns to it as well.
        if (shares[i] <= nRoom) continue;
        nSilver += shares[i] - nRoom;
        shares[i] = nRoom;
    }
    if (CTableUser* p = t.m_pSeatPlayer[nLeaver]) {
        p->m_nSilver += nSilver;
        p->m_nScore += nScore;
    }
    for (int i = 0; i < SEATS; ++i)
        if (CTableUser* p = i != nLeaver ? t.m_pSeatPlayer[i] : nullptr) p->m_nSilver += shares[i];
    WriteLog(
        "table %d: user %lu leaves seat %d of a running hand: silver %d, score %d; the others get %d, %d, "
        "%d, %d",
        m_nTableNo, UL(s.dwUser), nLeaver, nSilver, nScore, shares[0], shares[1], shares[2], shares[3]);
    CWireRecord r(32);
    r.Put(0, static_cast<int32_t>(s.dwUser));
    r.Put(1, nLeaver);
    r.Put(2, 1);  // forced
    r.Put(5, nScore);
    r.Put(6, nSilver);
    // Done before the notice so that the leaver is not told, and before EndHand, which frees seats
    // that are away without a link.
    s.dwLink = 0;
    s.bAway = TRUE;
    NotifyAll(SRV_GN_GAME_ABORT, r.Bytes());
    // The rules need an outcome before the settlement: no winner, drawn and settled, in this order
    // before EndHand.
    t.m_nWinnerCount = 0;
    t.SetDrawOutcome();
    t.AddStatus(STATUS_SETTLED);
    EndHand(TRUE);
}

// Passes a looker-on's question to the player it watches, cut to 32 bytes. A bot or a seat without
// a client could not answer, so there the question ends in the log. A link that is not looking on
// here has no effect.
void CServerTable::AskViewHand(DWORD dwLink, const CWireBody& body) {
    for (CLooker& l : m_lookers) {
        if (l.dwLink != dwLink) continue;
        const CSeat& s = m_seats[l.nSeat];
        if (s.kind != SEAT_PLAYER || s.dwLink == 0) {
            WriteLog("table %d: looker-on %lu asks to see seat %d, which has no player", m_nTableNo,
                     UL(l.dwUser), l.nSeat);
            return;
        }
        // Remembers the open question; without this mark OnViewHandAnswer drops the player's
        // answer.
        l.bAsked = TRUE;
        m_host.SendNotify(s.dwLink, SRV_GN_ASK_VIEW_HAND,
                          std::vector<BYTE>(body.Data(), body.Data() + std::min<DWORD>(body.Size(), 32)));
        return;
    }
}

// Word 4 of the answer names the asker and word 5 says yes or no. It counts only for a looker-on
// behind this very seat whose question is open, so a player cannot show its hand to someone who
// did not ask.
void CServerTable::OnViewHandAnswer(int nSeat, const CWireBody& body) {
    const DWORD dwAsker = static_cast<DWORD>(body.Word(4));
    const BOOL bAllow = body.Word(5) != 0 ? TRUE : FALSE;
    for (CLooker& l : m_lookers) {
        if (l.dwUser != dwAsker || l.nSeat != nSeat || !l.bAsked) continue;
        // One question takes one answer: the mark goes before anything is sent.
        l.bAsked = FALSE;
        NotifyAll(SRV_GN_VIEW_HAND_RESULT,
                  std::vector<BYTE>(body.Data(), body.Data() + std::min<DWORD>(body.Size(), 40)));
        if (bAllow) {
            const std::vector<int> hand = SeatHand(nSeat);
            // Three head words and up to 32 tiles, the most SeatHand returns. It goes to the
            // asker's link alone, while the yes or no went to the whole table.
            CWireRecord r(12 + 4 * 32);
            r.Put(0, static_cast<int32_t>(m_seats[nSeat].dwUser));
            r.Put(1, nSeat);
            r.Put(2, static_cast<int32_t>(hand.size()));
            for (size_t i = 0; i < hand.size(); ++i) r.Put(3 + static_cast<DWORD>(i), hand[i]);
            m_host.SendNotify(l.dwLink, SRV_GN_SHOW_HANDS, r.Bytes());
        }
        return;
    }
    WriteLog("table %d: seat %d answers a view-hand question of user %lu that was not asked", m_nTableNo,
             nSeat, UL(dwAsker));
}

BOOL CServerTable::DispatchViewHand(int nSeat, DWORD dwCode, const CWireBody& body, const CReplyTo& to) {
    if (dwCode == SRV_GR_ASK_VIEW_HAND)
        WriteLog("table %d: seat %d, a player, asks to see a hand: refused", m_nTableNo, nSeat);
    else
        OnViewHandAnswer(nSeat, body);
    // Both codes are answered OK: a seated player's question is turned down in the log, not by the
    // result code.
    Reply(to, SRV_RC_OK);
    return TRUE;
}

void CServerTable::Ready(int nSeat) {
    if (nSeat < 0 || nSeat >= SEATS || m_seats[nSeat].kind != SEAT_PLAYER || m_phase != PHASE_IDLE) return;
    MarkReady(nSeat);
    Pump();
}

// Asks for a number of hands that go on without players. The count lets FillBots seat bots at an
// empty table and Advance start their hands; EndHand takes one off after each.
void CServerTable::PlayBotHands(int nHands) {
    if (m_phase != PHASE_IDLE || nHands <= 0) return;
    m_nBotHandsLeft = nHands;
    FillBots();
    Pump();
}

std::vector<BYTE> CServerTable::MakeBaseRecord() {
    std::vector<BYTE> rec(TableBaseRecord::SIZE, 0);
    Rules().FillBaseRecord(rec.data(), static_cast<int>(rec.size()));
    return rec;
}

// ---------------------------------------------------------------- sending

void CServerTable::Reply(const CReplyTo& to, DWORD dwResult, const std::vector<BYTE>& body) {
    // Requests that wait for no answer are dropped here, so callers can answer without asking
    // first.
    if (to.bWaits) m_host.SendReply(to, dwResult, body);
}

void CServerTable::NotifySeat(int nSeat, DWORD dwCode, const std::vector<BYTE>& body) {
    // Bots and seats without a client are passed over, which lets the callers loop over every
    // seat.
    if (m_seats[nSeat].kind == SEAT_PLAYER && m_seats[nSeat].dwLink != 0)
        m_host.SendNotify(m_seats[nSeat].dwLink, dwCode, body);
}

void CServerTable::NotifyLookers(int nExceptSeat, DWORD dwCode, const std::vector<BYTE>& body) {
    // A copy: a send may end in a dropped link, which leaves the list.
    const std::vector<CLooker> lookers = m_lookers;
    for (const CLooker& l : lookers)
        if (l.nSeat != nExceptSeat) m_host.SendNotify(l.dwLink, dwCode, body);
}

void CServerTable::NotifyAll(DWORD dwCode, const std::vector<BYTE>& body) {
    for (int s = 0; s < SEATS; ++s) NotifySeat(s, dwCode, body);
    NotifyLookers(-1, dwCode, body);
}

// Lookers-on lay out everything: they are told what the actor did too.
void CServerTable::NotifyOthers(int nActor, BOOL bEchoActor, DWORD dwCode, const std::vector<BYTE>& body) {
    // The actor is left out because its reply already told it the result. The echo is for moves
    // the server made in its place, where its client sent nothing and gets no reply.
    for (int s = 0; s < SEATS; ++s)
        if (s != nActor || bEchoActor) NotifySeat(s, dwCode, body);
    NotifyLookers(-1, dwCode, body);
}

std::vector<BYTE> CServerTable::Head(int nSeat, DWORD nSize) const {
    return SrvMakeHead(m_seats[nSeat].dwUser, m_cfg.nRoomId, m_nTableNo, nSeat, nSize);
}

CClaimFields CServerTable::ClaimFields(int nSeat, int nOther, int nTile) const {
    CClaimFields f;
    f.dwUser = m_seats[nSeat].dwUser;
    f.nRoom = m_cfg.nRoomId;
    f.nTable = m_nTableNo;
    f.nChair = nSeat;
    f.nOther = nOther;
    f.nTile = nTile;
    return f;
}

// Counts one finished move or start of a hand. Script steps are timed by this number, so adding or
// removing a call shifts each script that runs past that point. The host hears of the step before
// the steps due at it run.
void CServerTable::Step() {
    ++m_nStepCount;
    m_host.OnTableStep(*this);
    ArmSteps();
}

// ---------------------------------------------------------------- the hand

void CServerTable::Tick() {
    Pump();
}

void CServerTable::Pump() {
    if (m_bPumping) return;  // an action's own sends can come back here
    m_bPumping = TRUE;
    // A call made from inside an action returns at once, and this loop picks up what it changed on
    // the next round. It ends when Advance reports that nothing moved.
    while (Advance()) {
    }
    m_bPumping = FALSE;
}

// Does at most one thing that is due and returns TRUE only if it moved the table on. Pump relies
// on that: a branch returning TRUE without progress would keep it looping for good. A table
// stopped by its script no longer advances.
BOOL CServerTable::Advance() {
    const DWORD now = GetTickCount();
    if (m_bStopped) return FALSE;
    switch (m_phase) {
        case PHASE_IDLE: {
            if (CountPlayers() == 0 && m_nBotHandsLeft == 0) return FALSE;
            // A script with nHands above 0 ends the play after that many hands; 0 sets no limit.
            if (m_cfg.pScript && m_cfg.pScript->nHands > 0 && m_nHandsPlayed >= m_cfg.pScript->nHands)
                return FALSE;
            for (int s = 0; s < SEATS; ++s)
                if (m_seats[s].kind == SEAT_EMPTY || !(Rules().m_dwSeatState[s] & SEAT_STATE_READY))
                    return FALSE;
            StartHand();
            return TRUE;
        }
        case PHASE_TURN:
            if (IsAuto(m_nTurnSeat)) {
                // Bots wait dwBotDelayMs from the start of the phase. BeginTurn sets that tick
                // again after a draw, so a bot pauses before its draw and again before its
                // discard.
                if (!SrvTickReached(now, m_dwPhaseTick + m_cfg.dwBotDelayMs)) return FALSE;
                return BotTurn(m_nTurnSeat);
            }
            // Once the user is linked again, or when the script sets bAwayWaits, the seat gets the
            // ordinary turn clock further down.
            if (m_seats[m_nTurnSeat].bAway && m_seats[m_nTurnSeat].dwLink == 0 && !m_cfg.bAwayWaits) {
                // No client, so no clock to wait for: the clock-out rule acts at a bot's pace.
                if (!SrvTickReached(now, m_dwPhaseTick + m_cfg.dwBotDelayMs)) return FALSE;
                ClockOut(m_nTurnSeat);
                return TRUE;
            }
            if (m_wild.nSeat == m_nTurnSeat && !m_wild.bDecided) {
                // The turn clock waits for the decision; the server decides (lay out) when none came.
                if (!SrvTickReached(now, m_wild.dwDue)) return FALSE;
                WriteLog("table %d: seat %d did not decide its wild tile; it is laid out", m_nTableNo,
                         m_nTurnSeat);
                m_wild.bDecided = TRUE;
                // The turn clock starts again in full, so the time spent deciding is not taken
                // from the discard.
                Rules().SetActiveSeatTimed(m_nTurnSeat, m_cfg.nTurnSeconds);
                NotifyAll(SRV_TM_WILD_DECISION, WildRecord(m_wild.nSeat, m_wild.nTile, m_wild.nRow, 1));
                return TRUE;
            }
            if (Rules().IsDiscardTimedOut(m_nTurnSeat)) {
                ClockOut(m_nTurnSeat);
                return TRUE;
            }
            return FALSE;
        case PHASE_ROB:
            return AdvanceRob(now);
        case PHASE_CLAIMS: {
            for (int s = 0; s < SEATS; ++s)
                if (m_claims.nState[s] == CS_OPEN && IsAuto(s)) {
                    // Leaves the loop, not the function: the bots' delay is not over, but a
                    // player's claim window or retake time may be, and Resolve below checks them.
                    // When it is over, BotClaims answers for all bots in one go.
                    if (!SrvTickReached(now, m_dwPhaseTick + m_cfg.dwBotDelayMs)) break;
                    BotClaims();
                    return TRUE;
                }
            const int nHands = m_nHandsPlayed;
            int before[SEATS];
            // Resolve returns nothing, so progress is found by comparing the claim states, the
            // phase and the hand count with those from before. Without this the loop in Pump could
            // not tell waiting from moving.
            std::memcpy(before, m_claims.nState, sizeof before);
            Resolve();
            return m_phase != PHASE_CLAIMS || nHands != m_nHandsPlayed ||
                           std::memcmp(before, m_claims.nState, sizeof before) != 0
                       ? TRUE
                       : FALSE;
        }
    }
    return FALSE;
}

namespace {

// The silver unit every hand starts with: the base is the poorest seat's power of two.
constexpr int kSilverUnit = 1;

}  // namespace

int32_t CServerTable::NextSilverBase() {
    return Rules().CalcSilverBase(kSilverUnit);
}

// During a hand this is the base being played for; between hands it is the base the next hand
// would get from the seats' silver now, or 0 while a seat is empty.
int32_t CServerTable::GetNamedBase() {
    if (IsHandRunning()) return Rules().m_nSilverBase;
    // An empty seat deals no hand: there is no base to name yet.
    for (const CSeat& seat : m_seats)
        if (seat.kind == SEAT_EMPTY) return 0;
    return NextSilverBase();
}

std::vector<BYTE> CServerTable::MakeSilverNotice(int nSeat, int nKind, int32_t nAmount) {
    const int32_t nBase = GetNamedBase();
    // Whatever base a notice names is remembered, so that NameChangedBase can tell later whether
    // the clients hold an outdated one.
    if (!IsHandRunning() && nBase > 0) m_nNamedBase = nBase;
    return SrvMakeSeatSilver(m_seats[nSeat].dwUser, nSeat, nKind, nAmount, GetSeatSilver(nSeat), nBase);
}

void CServerTable::NameChangedBase() {
    // Before the table has named any base there is none to correct.
    if (IsHandRunning() || m_nNamedBase <= 0) return;
    // If the table last named 512 and the new company makes it 256, one notice with amount 0 goes
    // out; if it is still 512, nothing is sent. Making the notice stores the new base, so a second
    // call stays quiet.
    const int32_t nBase = GetNamedBase();
    if (nBase <= 0 || nBase == m_nNamedBase) return;
    // The poorest seat sets the base: the notice is about it.
    int nPoorest = 0;
    // On equal silver the lowest seat number is named.
    for (int s = 1; s < SEATS; ++s)
        if (GetSeatSilver(s) < GetSeatSilver(nPoorest)) nPoorest = s;
    WriteLog("table %d: seats changed hands; the next hand's base is %ld, not %ld", m_nTableNo,
             static_cast<long>(nBase), static_cast<long>(m_nNamedBase));
    NotifyAll(SRV_GN_SEAT_SILVER, MakeSilverNotice(nPoorest, SrvSeatSilver::KIND_BASE_ONLY, 0));
}

// Deals a hand once Advance has found all seats taken and ready. Bots are topped up first, then
// the rules start the round, then the table sets its own turn state and sends each client its
// view. A refusal goes to RefuseHand and leaves the table idle.
void CServerTable::StartHand() {
    CMyGameTable& t = Rules();
    RoundStartArgs a;
    a.nSilverUnit = kSilverUnit;
    a.nLossShare = 100;  // what a leaver pays goes to the others, all of it
    a.nScoreBaseArg = 1;
    // The score and round limits are set to extremes, which leaves the ready seats and the least
    // silver as the conditions this table sets in earnest.
    a.nMinScore = INT_MIN / 2;
    a.nMaxScore = INT_MAX / 2;
    a.nMaxPlayerRounds = INT_MAX;
    a.nMaxTableRounds = INT_MAX;
    a.nMinReady = SEATS;
    a.nMinSilver = m_cfg.nMinSilver;
    // A bot is always dealt in: one that sat down short takes silver from its
    // safe box first, and every seat hears of it before the hand starts.
    for (const std::vector<BYTE>& body : TopUpBots()) NotifyAll(SRV_GN_SEAT_SILVER, body);
    int nFailed = -1;
    const int r = t.StartRound(&nFailed, a);
    if (r != TABLE_ROUND_STARTED) {
        RefuseHand(r, nFailed, a);
        return;
    }
    m_nNamedBase = t.m_nSilverBase;
    // -1 means that a seat has taken no tile it could win with or throw when the clock runs out.
    for (int& v : m_nLastTaken) v = -1;
    // The banker's fourteenth tile counts as the tile it took.
    m_nLastTaken[t.m_nBanker] = t.FirstSeatTile(t.m_nBanker);
    m_phase = PHASE_TURN;
    m_nTurnSeat = t.m_nBanker;
    // The banker holds its extra tile already, so the first turn goes straight to the discard.
    m_bNeedDraw = FALSE;
    m_dwPhaseTick = GetTickCount();
    t.SetActiveSeatTimed(m_nTurnSeat, m_cfg.nTurnSeconds);
    m_bHeldDraw = FALSE;
    for (int s = 0; s < SEATS; ++s) {
        if (m_seats[s].kind != SEAT_PLAYER || m_seats[s].dwLink == 0) continue;
        // A view is made for each seat in turn because it holds that seat's own tiles; lookers-on
        // get the one of the seat they watch, made with bHide set.
        std::vector<BYTE> view(MySeatView::SIZE, 0);
        t.FillSeatHeader(view.data(), MySeatView::SIZE, s, FALSE);
        NotifySeat(s, SRV_GN_ROUND_START, view);
    }
    const std::vector<CLooker> lookers = m_lookers;
    for (const CLooker& l : lookers) {
        std::vector<BYTE> view(MySeatView::SIZE, 0);
        t.FillSeatHeader(view.data(), MySeatView::SIZE, l.nSeat, TRUE);
        m_host.SendNotify(l.dwLink, SRV_GN_ROUND_START, view);
    }
    m_wild = CWildTile();
    m_host.OnHandStart(*this);
    // Comes after the round-start views, so a script step due now reaches clients that already
    // know the hand.
    Step();
}

// Tells the table why the rules refused a hand and takes the ready marks back. The seat may be out
// of range when no single one is to blame; the notice then names user 0.
void CServerTable::RefuseHand(int nCode, int nSeat, const RoundStartArgs& a) {
    CMyGameTable& t = Rules();
    static const struct {
        int nCode;
        DWORD dwNotice;
    } kNotices[] = {
        {TABLE_ERR_SILVER, SRV_GN_SILVER_TOO_LOW},
        {TABLE_ERR_NOT_READY, SRV_GN_PLAYER_NOT_SEATED},
        {TABLE_ERR_SCORE_LOW, SRV_GN_SCORE_TOO_LOW},
        {TABLE_ERR_SCORE_HIGH, SRV_GN_SCORE_TOO_HIGH},
        {TABLE_ERR_PLAYER_ROUNDS, SRV_GN_PLAYER_ROUNDS_LIMIT},
        {TABLE_ERR_TABLE_ROUNDS, SRV_GN_TABLE_ROUNDS_LIMIT},
    };
    const BOOL bSeat = nSeat >= 0 && nSeat < SEATS;
    WriteLog("table %d: hand not started, code %d seat %d (silver %ld)", m_nTableNo, nCode, nSeat,
             static_cast<long>(bSeat ? GetSeatSilver(nSeat) : 0));
    // Everyone at the table is told who stopped the hand; each player starts
    // again when ready (after taking silver from the safe box, say).
    for (const auto& n : kNotices) {
        // A code without a row here sends no notice: the log and the host still get it.
        if (n.nCode != nCode) continue;
        CWireRecord body(32);
        body.Put(0, bSeat ? static_cast<int32_t>(m_seats[nSeat].dwUser) : 0);
        body.Put(1, nSeat);
        body.Put(2, a.nMaxTableRounds);
        body.Put(3, a.nMaxPlayerRounds);
        NotifyAll(n.dwNotice, body.Bytes());
    }
    m_host.OnHandRefused(*this, nCode, nSeat);
    // Without this Advance would find all seats ready again and ask for the same refused hand in
    // an endless loop. Bots get their mark back below, so the next try waits for the players.
    for (int s = 0; s < SEATS; ++s) t.m_dwSeatState[s] &= ~static_cast<DWORD>(SEAT_STATE_READY);
    // Bots alone would only be refused again at once.
    if (CountPlayers() == 0) {
        m_nBotHandsLeft = 0;
        return;
    }
    for (int s = 0; s < SEATS; ++s)
        if (m_seats[s].kind == SEAT_BOT) MarkReady(s);
}

// Closes a hand, finished or aborted, in a fixed order: settle, top up bots, send the result,
// clear the hand, free the seats of players who are gone, and fill up with bots. The caller has to
// set the outcome and the settled status beforehand.
void CServerTable::EndHand(BOOL bAborted) {
    CMyGameTable& t = Rules();
    // A draw still held for the next seat gets its answer now; its turn will not come in this
    // hand.
    RefuseHeldDraw();
    std::vector<BYTE> result(MyRoundResult::SIZE, 0);
    // The settlement moves the seats' score and silver, and names the next hand's base.
    if (!t.SettleRound(result.data(), MyRoundResult::SIZE, 0, FALSE, nullptr))
        WriteLog("table %d: the result record could not be filled", m_nTableNo);
    // A broke bot takes silver from its safe box before the next hand's base
    // is named, so the result names the base that hand plays for; the players
    // hear of it after the result, which sets every seat's silver first.
    const std::vector<std::vector<BYTE>> topUps = TopUpBots();
    if (!topUps.empty()) {
        std::vector<int32_t> w(result.size() / 4);
        MJ_LoadWords(result.data(), w.data(), static_cast<int>(w.size()));
        // The top-ups changed the silver the base depends on, so the base is written again into
        // the finished result, and the rules get the same corrected copy to keep.
        t.StoreSilverBase(w.data(), static_cast<int>(w.size()));
        MJ_StoreWords(result.data(), w.data(), static_cast<int>(w.size()));
        t.StoreResult(result.data(), static_cast<int>(result.size()));
    }
    // An aborted hand has no result: its clients were told the game ended.
    if (!bAborted) {
        NotifyAll(SRV_GN_ROUND_RESULT, result);
        m_nNamedBase = CWireBody(result.data(), static_cast<DWORD>(result.size()))
                           .Word(MJResultHeader::W_UNIT_SILVER_BASE);
    }
    for (const std::vector<BYTE>& body : topUps) NotifyAll(SRV_GN_SEAT_SILVER, body);
    m_host.OnHandEnd(*this, result);
    m_wild = CWildTile();
    m_rob = CRobRound();
    // Has to run before m_nHandsPlayed grows, because it takes that count plus one as the number
    // of the hand just ended.
    if (!bAborted) CheckHandEnd(result);
    t.PrepareRound(result.data(), MyRoundResult::SIZE);
    m_phase = PHASE_IDLE;
    m_nTurnSeat = -1;
    m_bNeedDraw = FALSE;
    m_claims = CClaimRound();
    m_nHandsPlayed += 1;
    if (m_nBotHandsLeft > 0) m_nBotHandsLeft -= 1;
    // Players who left or lost their link during the hand give up their seats
    // now; one that came back keeps its seat.
    for (int s = 0; s < SEATS; ++s) {
        CSeat& seat = m_seats[s];
        // A player who has a link again by now is welcomed back: the away mark goes and the seat
        // plays the next hand. One without a link loses the seat here, and FillBots may then give
        // it to a bot.
        if (seat.kind != SEAT_PLAYER || !seat.bAway) continue;
        if (seat.dwLink == 0) {
            FreeSeat(s);
        } else {
            seat.bAway = FALSE;
            t.m_dwSeatState[s] &= ~static_cast<DWORD>(SEAT_STATE_AWAY);
        }
    }
    if (CountPlayers() == 0 && m_nBotHandsLeft == 0) {
        for (int s = 0; s < SEATS; ++s) FreeSeat(s);
        m_nNamedBase = 0;
    } else {
        FillBots();
    }
    // The players' clients show the table waiting for them to start again.
    if (CountPlayers() > 0) NotifyAll(SRV_GN_TABLE_WAIT, {});
}

// Refills bots that ran low and returns the notices without sending them, so that the caller can
// place them before a start or after a result. A second call right after the first finds nobody
// below the line and returns none.
std::vector<std::vector<BYTE>> CServerTable::TopUpBots() {
    // A bot that lost most of what it sat down with takes it up again from its
    // safe box, as a player would: the stakes, which the poorest seat sets,
    // stay those of the table. Below the room's least silver it is never
    // left, whatever it sat down with: a bot is always dealt in.
    struct CTopUp {
        int nSeat;
        int32_t nAmount;
    };
    std::vector<CTopUp> topUps;
    for (int s = 0; s < SEATS; ++s) {
        const CSeat& seat = m_seats[s];
        const int32_t nSilver = GetSeatSilver(s);
        // A bot that sat down with 5000 in a room with a least silver of 1000 has its line at
        // 1000, the larger of 500 and 1000. At 900 it takes 4100 and is back at 5000; at exactly
        // 1000 it takes nothing.
        const int32_t nLine = std::max(seat.nStartSilver / 10, m_cfg.nMinSilver);
        if (seat.kind != SEAT_BOT || nSilver >= nLine) continue;
        const int32_t nTo = std::max(seat.nStartSilver, m_cfg.nMinSilver);
        SetSeatSilver(s, nTo);
        WriteLog("table %d: the bot at seat %d takes %ld silver from its safe box", m_nTableNo, s,
                 static_cast<long>(nTo - nSilver));
        topUps.push_back(CTopUp{s, nTo - nSilver});
    }
    // Each notice names the base of the next hand, every top-up made.
    std::vector<std::vector<BYTE>> notices;
    const int32_t nBase = topUps.empty() ? 0 : NextSilverBase();
    if (nBase > 0) m_nNamedBase = nBase;
    for (const CTopUp& u : topUps)
        notices.push_back(SrvMakeSeatSilver(m_seats[u.nSeat].dwUser, u.nSeat, SrvSeatSilver::KIND_FROM_BOX,
                                            u.nAmount, GetSeatSilver(u.nSeat), nBase));
    return notices;
}

// Ends the hand without a winner: on an empty wall, and as the last way out when a seat has no
// tile it can discard, so that the table does not hang on that turn.
void CServerTable::DrawnHand() {
    CMyGameTable& t = Rules();
    t.m_nWinnerCount = 0;
    t.SetDrawOutcome();
    t.AddStatus(STATUS_SETTLED);
    EndHand(FALSE);
}

// Starts or restarts a seat's turn. m_dwPhaseTick paces bots and away seats, while the rules' own
// clock times a player. Called again after a draw, it gives the discard a full clock of its own.
void CServerTable::BeginTurn(int nSeat, BOOL bNeedDraw) {
    m_phase = PHASE_TURN;
    m_nTurnSeat = nSeat;
    m_bNeedDraw = bNeedDraw;
    m_dwPhaseTick = GetTickCount();
    Rules().SetActiveSeatTimed(nSeat, m_cfg.nTurnSeconds);
}

// The common test for moves on a seat's own tiles: its turn, the draw done, the rules in their
// turn status and the hand not settled. The claim and rob phases fail it.
BOOL CServerTable::CanAct(int nSeat) {
    CMyGameTable& t = Rules();
    return m_phase == PHASE_TURN && nSeat == m_nTurnSeat && !m_bNeedDraw && (t.m_dwStatus & STATUS_TURN) &&
                   !(t.m_dwStatus & STATUS_SETTLED)
               ? TRUE
               : FALSE;
}

// ---------------------------------------------------------------- actions

int CServerTable::WinFlags(int nSeat, int nTile) {
    // Keeps just the win bit of the rules' answer; it travels in the draw reply to the seat that
    // drew. The 2 is the self-drawn way, as in DoSelfDrawnWin.
    huDetails hu;
    return (Rules().TestWin(nSeat, nTile, &hu, 2) & MJ_CLAIM_HU) ? MJ_CLAIM_HU : 0;
}

// TRUE means the table moved, which includes an empty wall ending the hand, so callers that go on
// afterwards have to look at the phase. FALSE means the draw was not due and nothing changed.
BOOL CServerTable::DoDraw(int nSeat, const CReplyTo* pTo, BOOL bEcho) {
    CMyGameTable& t = Rules();
    if (m_phase != PHASE_TURN || nSeat != m_nTurnSeat || !m_bNeedDraw) {
        if (pTo != nullptr) Reply(*pTo, SRV_RC_REQUEST_FAILED);
        return FALSE;
    }
    const int pos = t.Draw(nSeat);
    if (pos < 0) {
        // The reply goes out before DrawnHand, so the asker has its answer ahead of the result
        // notice.
        if (pTo != nullptr) Reply(*pTo, SRV_RC_NO_TILE);
        DrawnHand();
        return TRUE;
    }
    const int tile = t.GetWallTile(pos);
    BeginTurn(nSeat, FALSE);
    m_nLastTaken[nSeat] = tile;
    if (pTo != nullptr) Reply(*pTo, SRV_RC_OK, SrvMakeDrawReply(tile, pos, WinFlags(nSeat, tile)));
    // The others, lookers-on included, get the wall position with a hidden tile; the real tile
    // goes to the drawing seat alone, by its reply or, when the server drew for it, by the echo.
    NotifyOthers(nSeat, FALSE, SRV_GN_DRAW, SrvMakeDrawNotice(nSeat, SRV_HIDDEN_TILE, pos));
    if (bEcho) NotifySeat(nSeat, SRV_GN_DRAW, SrvMakeDrawNotice(nSeat, tile, pos));
    Step();
    return TRUE;
}

BOOL CServerTable::DoDiscard(int nSeat, int nTile, const CReplyTo* pTo, BOOL bEcho) {
    CMyGameTable& t = Rules();
    int tiles[64];
    std::fill(tiles, tiles + 64, -1);
    tiles[0] = nTile;
    // An announced wild tile waits for its decision first.
    const BOOL bWaitsForWild = m_wild.nSeat == nSeat && !m_wild.bDecided ? TRUE : FALSE;
    // Discard stands last because it changes the rules' table: it runs only when the turn, the
    // wild tile and the tile number have passed. The unused entries of the list are -1.
    if (!CanAct(nSeat) || bWaitsForWild || !IsTileId(nTile) || t.Discard(nSeat, tiles, 64) != 1) {
        if (pTo != nullptr) Reply(*pTo, SRV_RC_DISCARD_REFUSED);
        return FALSE;
    }
    m_wild = CWildTile();
    // The rules work out who may claim what in these calls, so the options are read only after
    // them.
    t.EnterClaimPhase();
    t.AdvanceTurn();
    // The tile the seat took may be the one just thrown, so it no longer counts for a win or a
    // clock-out.
    m_nLastTaken[nSeat] = -1;
    if (pTo != nullptr) Reply(*pTo, SRV_RC_OK);
    int bits[SEATS] = {};
    // The pass button needs 0x20 beside any other option.
    for (int s = 0; s < SEATS; ++s)
        if (s != nSeat && t.m_dwClaimOptions[s] != 0)
            bits[s] = static_cast<int>(t.m_dwClaimOptions[s] | 0x20);
    NotifyOthers(nSeat, bEcho, SRV_GN_DISCARD,
                 SrvMakeDiscardNotice(m_seats[nSeat].dwUser, nSeat, bits, nTile));
    // A step the discard arms (a scripted hu offer) names the discard already.
    m_claims.nDiscarder = nSeat;
    m_claims.nTile = nTile;
    Step();
    // Last, because it may settle the round at once and start the next seat's turn, and the
    // discard notice and its step have to come before that.
    OpenClaims(nSeat, nTile);
    return TRUE;
}

// Draws the tile that follows a flower or a gang, restarts the seat's turn and answers the
// request. It returns -1 when the far end gives no tile; the hand must end then, but the caller
// does that itself after its own notices and its step.
int CServerTable::DrawReplacement(int nSeat, const CReplyTo* pTo, int* pWallIndex) {
    CMyGameTable& t = Rules();
    const int tile = t.DrawFromFarEnd(nSeat);
    *pWallIndex = tile >= 0 ? t.FindWallIndex(tile) : -1;
    if (tile < 0) {
        // The move itself was valid, so the result is OK, with -1 for both the tile and the place.
        if (pTo != nullptr) Reply(*pTo, SRV_RC_OK, SrvMakeDrawReply(-1, -1, 0));
        return -1;
    }
    BeginTurn(nSeat, FALSE);
    m_nLastTaken[nSeat] = tile;
    if (pTo != nullptr) Reply(*pTo, SRV_RC_OK, SrvMakeDrawReply(tile, *pWallIndex, WinFlags(nSeat, tile)));
    return tile;
}

BOOL CServerTable::DoFlower(int nSeat, int nTile, const CReplyTo* pTo) {
    CMyGameTable& t = Rules();
    int32_t rec[kClaimWords];
    // A flower's record carries the tile in the word that other moves use for the other seat, and
    // the usual tile word is -1.
    MakeRecord(rec, nSeat, nTile, -1, -1, -1, -1, 0);
    const BOOL bWaitsForWild = m_wild.nSeat == nSeat && !m_wild.bDecided ? TRUE : FALSE;
    if (!CanAct(nSeat) || bWaitsForWild || !IsTileId(nTile) || !t.ValidateFlower(rec, kClaimWords)) {
        if (pTo != nullptr) Reply(*pTo, SRV_RC_NO_TILE);
        return FALSE;
    }
    // Laying the wild tile out settles the announcement, so the next one may be made.
    m_wild = CWildTile();
    t.ExecFlower(rec, kClaimWords);
    int nIndex = -1;
    const int repl = DrawReplacement(nSeat, pTo, &nIndex);
    NotifyOthers(nSeat, FALSE, SRV_GN_FLOWER,
                 SrvMakeFlowerNotice(m_seats[nSeat].dwUser, m_cfg.nRoomId, m_nTableNo, nSeat, nTile,
                                     repl >= 0 ? SRV_HIDDEN_TILE : -1, nIndex));
    Step();
    if (repl < 0) DrawnHand();
    return TRUE;
}

// nTile is the fourth tile and pOwn points to the other three; it must hold at least three
// numbers.
BOOL CServerTable::DoConcealedGang(int nSeat, int nTile, const int* pOwn, const CReplyTo* pTo) {
    CMyGameTable& t = Rules();
    int32_t rec[kClaimWords];
    MakeRecord(rec, nSeat, nSeat, nTile, pOwn[0], pOwn[1], pOwn[2], 0);
    // No gang on an empty wall: its replacement could not be drawn.
    if (!CanAct(nSeat) || t.IsWallExhausted() || !t.ValidateConcealedGang(rec, kClaimWords)) {
        if (pTo != nullptr) Reply(*pTo, SRV_RC_REQUEST_FAILED);
        return FALSE;
    }
    t.ExecConcealedGang(rec, kClaimWords);
    int nIndex = -1;
    const int repl = DrawReplacement(nSeat, pTo, &nIndex);
    // The others see backs, unless the table shows a concealed gang's fourth tile.
    const BOOL bShown = (t.m_dwRuleOptions & 0x20000000) ? TRUE : FALSE;
    CClaimFields f = ClaimFields(nSeat, nSeat, bShown ? nTile : SRV_HIDDEN_TILE);
    for (int& v : f.nOwn) v = SRV_HIDDEN_TILE;
    f.nReplacement = repl >= 0 ? SRV_HIDDEN_TILE : -1;
    f.nWallIndex = nIndex;
    NotifyOthers(nSeat, FALSE, SRV_GN_GANG_KIND2, SrvMakeClaimRecord(f));
    Step();
    if (repl < 0) DrawnHand();
    return TRUE;
}

// Reached twice for a gang that could be robbed: first on the player's request or a bot's turn,
// then, after the claim end, by the player's second take. A return of TRUE from the first pass can
// mean that the gang is still waiting.
BOOL CServerTable::DoAddedGang(int nSeat, int nTile, const int* pOwn, const CReplyTo* pTo) {
    CMyGameTable& t = Rules();
    if (m_phase == PHASE_ROB) {
        // Only the re-sent take of the gang that waited, once nobody robbed it.
        if (!m_rob.bRetake || nSeat != m_rob.nGangSeat || nTile != m_rob.nTile || pTo == nullptr) {
            if (pTo != nullptr) Reply(*pTo, SRV_RC_REQUEST_FAILED);
            return FALSE;
        }
        // Copied before the reset, because the gang is laid from the tiles checked when the round
        // opened, not from those sent the second time.
        const CRobRound rob = m_rob;
        m_rob = CRobRound();
        m_phase = PHASE_TURN;
        t.ClearPendingGang();
        LayAddedGang(nSeat, nTile, rob.nOwn, pTo, TRUE);
        return TRUE;
    }
    int32_t rec[kClaimWords];
    MakeRecord(rec, nSeat, nSeat, nTile, pOwn[0], pOwn[1], pOwn[2], 2);
    if (!CanAct(nSeat) || t.IsWallExhausted() || !t.ValidateAddedGang(rec, kClaimWords)) {
        if (pTo != nullptr) Reply(*pTo, SRV_RC_REQUEST_FAILED);
        return FALSE;
    }
    // TRUE means a seat could rob the gang: the reply to wait has gone out and nothing is laid
    // yet. Otherwise the gang is laid at once and announced there.
    if (OpenRobRound(nSeat, nTile, pOwn, pTo)) return TRUE;
    LayAddedGang(nSeat, nTile, pOwn, pTo, FALSE);
    return TRUE;
}

// Carries the gang out without checking it, so the tiles must have passed ValidateAddedGang in
// DoAddedGang before. The reply to the player is sent inside DrawReplacement.
void CServerTable::LayAddedGang(int nSeat, int nTile, const int* pOwn, const CReplyTo* pTo, BOOL bAnnounced) {
    CMyGameTable& t = Rules();
    int32_t rec[kClaimWords];
    MakeRecord(rec, nSeat, nSeat, nTile, pOwn[0], pOwn[1], pOwn[2], 2);
    t.ExecAddedGang(rec, kClaimWords);
    int nIndex = -1;
    const int repl = DrawReplacement(nSeat, pTo, &nIndex);
    // A gang that could be robbed was announced when the round opened.
    if (!bAnnounced) NotifyOthers(nSeat, FALSE, SRV_GN_GANG, SrvMakeGangNotice(nSeat, nSeat, nTile, 2));
    CClaimFields f = ClaimFields(nSeat, nSeat, nTile);
    for (int i = 0; i < 3; ++i) f.nOwn[i] = pOwn[i];
    f.nReplacement = repl >= 0 ? SRV_HIDDEN_TILE : -1;
    f.nWallIndex = nIndex;
    NotifyOthers(nSeat, FALSE, SRV_GN_GANG_KIND3, SrvMakeClaimRecord(f));
    Step();
    if (repl < 0) DrawnHand();
}

// Opens the rob phase when at least one seat can win on the added tile. FALSE leaves the gang to
// be laid straight away: the table does not allow robbing, the rules do not mark the gang, or
// nobody can use the tile.
BOOL CServerTable::OpenRobRound(int nSeat, int nTile, const int* pOwn, const CReplyTo* pTo) {
    CMyGameTable& t = Rules();
    if (!(t.m_dwRuleOptions & MJ_RULE_ROB_ADDED)) return FALSE;
    int32_t rec[kClaimWords];
    MakeRecord(rec, nSeat, nSeat, nTile, pOwn[0], pOwn[1], pOwn[2], 2);
    if (!t.MarkPendingGang(rec, kClaimWords)) return FALSE;
    CRobRound rob;
    BOOL bAny = FALSE;
    for (int s = 0; s < SEATS; ++s) {
        // A seat the clock plays makes no claims.
        if (s == nSeat || (m_seats[s].kind == SEAT_PLAYER && m_seats[s].bAway)) continue;
        rob.bOpen[s] = t.CanRobAddedGang(s, nSeat, nTile) ? TRUE : FALSE;
        bAny = bAny || rob.bOpen[s];
    }
    if (!bAny) {
        // The mark was needed to ask the seats; it is taken back so the ordinary gang finds the
        // rules as before.
        t.ClearPendingGang();
        return FALSE;
    }
    rob.nGangSeat = nSeat;
    rob.nTile = nTile;
    std::copy(pOwn, pOwn + 3, rob.nOwn);
    m_rob = rob;
    m_phase = PHASE_ROB;
    // Both the bots' delay and the players' window for robbing count from here.
    m_dwPhaseTick = GetTickCount();
    // The gang waits: its client dims the hand until the claim end says to take again.
    if (pTo != nullptr) Reply(*pTo, SRV_RC_WAIT_OTHERS);
    CWireRecord notice(SrvGangNotice::SIZE);
    notice.Put(SrvGangNotice::W_CHAIR, nSeat);
    notice.Put(SrvGangNotice::W_FROM, nSeat);
    notice.Put(SrvGangNotice::W_TILE, nTile);
    notice.Put(SrvGangNotice::W_KIND, CMJTable::GANG_ADDED);
    for (int s = 0; s < SEATS; ++s)
        if (rob.bOpen[s]) notice.Put(SrvGangNotice::W_BITS + static_cast<DWORD>(s), MJ_CLAIM_HU);
    NotifyOthers(nSeat, FALSE, SRV_GN_GANG, notice.Bytes());
    WriteLog("table %d: seat %d adds a gang of tile %d; it may be robbed", m_nTableNo, nSeat, nTile);
    return TRUE;
}

// Turns a waiting gang into a win for the seat that robs it. The first valid one ends the hand;
// other seats that could rob are not waited for.
BOOL CServerTable::RobGang(int nSeat, const CReplyTo* pTo) {
    CMyGameTable& t = Rules();
    int32_t rec[kClaimWords];
    MakeRecord(rec, nSeat, m_rob.nGangSeat, m_rob.nTile, MJ_WIN_ROB_GANG, CMJTable::GANG_ADDED, -1, 0);
    // ExecWin comes last in the test since it changes the rules' table. Once the gang's owner has
    // been told to take again, it is too late to rob.
    if (m_phase != PHASE_ROB || m_rob.bRetake || !m_rob.bOpen[nSeat] ||
        !t.ValidateWinClaim(rec, kClaimWords) || t.ExecWin(rec, kClaimWords) <= 0) {
        if (pTo != nullptr) Reply(*pTo, SRV_RC_REQUEST_FAILED);
        return FALSE;
    }
    m_rob = CRobRound();
    if (pTo != nullptr) Reply(*pTo, SRV_RC_OK);
    t.SetWinOutcome();
    t.AddStatus(STATUS_SETTLED);
    Step();
    EndHand(FALSE);
    return TRUE;
}

void CServerTable::PassRob(int nSeat) {
    // Just closes the seat's chance; AdvanceRob lays the gang once no seat is open.
    if (m_phase == PHASE_ROB) m_rob.bOpen[nSeat] = FALSE;
}

// Drives a waiting gang in two stages. While robbing is open it lets bots act and watches the
// window; after that, with bRetake set, it waits for the player to send the take again, and gives
// the turn back without a gang if that does not come.
BOOL CServerTable::AdvanceRob(DWORD dwNow) {
    if (m_rob.bRetake) {
        if (!SrvTickReached(dwNow, m_rob.dwRetakeDue)) return FALSE;
        // The client never took again: the gang is not made and the turn goes on.
        WriteLog("table %d: seat %d did not take its added gang again", m_nTableNo, m_rob.nGangSeat);
        m_rob = CRobRound();
        m_phase = PHASE_TURN;
        Rules().ClearPendingGang();
        return TRUE;
    }
    for (int s = 0; s < SEATS; ++s) {
        if (!m_rob.bOpen[s] || !IsAuto(s)) continue;
        // Stops looking at bots but goes on to the window test below, which has to run for the
        // players.
        if (!SrvTickReached(dwNow, m_dwPhaseTick + m_cfg.dwBotDelayMs)) break;
        // A bot wins when it may, unless it passes everything.
        if (m_bPassAll[s] || !RobGang(s, nullptr)) PassRob(s);
        return TRUE;
    }
    // The window closes half a second before the clients' claim clocks run out.
    const DWORD dwWindow = static_cast<DWORD>(m_cfg.nClaimSeconds > 0 ? m_cfg.nClaimSeconds * 1000 - 500 : 0);
    BOOL bOpen = FALSE;
    for (int s = 0; s < SEATS; ++s) bOpen = bOpen || m_rob.bOpen[s];
    // With nClaimSeconds 10 the window is 9500 ms from the opening. It ends sooner when the last
    // seat able to rob has passed.
    if (bOpen && !SrvTickReached(dwNow, m_dwPhaseTick + dwWindow)) return FALSE;
    // Nobody robbed: the claim end goes to all, and the gang is laid.
    const int g = m_rob.nGangSeat;
    NotifyAll(SRV_GN_CLAIM_END, {});
    // A bot has no client to send the take again, so its gang is laid here directly, marked as
    // already announced.
    if (IsAuto(g)) {
        const CRobRound rob = m_rob;
        m_rob = CRobRound();
        m_phase = PHASE_TURN;
        Rules().ClearPendingGang();
        LayAddedGang(g, rob.nTile, rob.nOwn, nullptr, TRUE);
        return TRUE;
    }
    for (BOOL& b : m_rob.bOpen) b = FALSE;
    m_rob.bRetake = TRUE;
    // The player has the claim time and two seconds more: 12000 ms with nClaimSeconds 10.
    m_rob.dwRetakeDue = dwNow + static_cast<DWORD>((m_cfg.nClaimSeconds + 2) * 1000);
    return TRUE;
}

// The kind of the tile at the wall's far end, or -1 when there is none. It is looked up at each
// call because m_nFarEnd belongs to the rules.
int CServerTable::RiffKind() {
    CMyGameTable& t = Rules();
    const int indicator = t.m_nFarEnd >= 0 ? t.GetWallTile(t.m_nFarEnd) : -1;
    return indicator >= 0 ? t.GetKind(indicator) : -1;
}

BOOL CServerTable::DoSelfGang(int nSeat, int nTile, int nA, int nB, const CReplyTo* pTo) {
    CMyGameTable& t = Rules();
    int32_t rec[kClaimWords];
    MakeRecord(rec, nSeat, nSeat, nTile, nA, nB, -1, 0);
    // Three tiles lie in this gang: only the indicator's kind makes one. Four
    // of another kind are a concealed gang, which has its own request.
    if (!CanAct(nSeat) || !IsTileId(nTile) || t.GetKind(nTile) != RiffKind() ||
        !t.ValidateSelfGang(rec, kClaimWords)) {
        if (pTo != nullptr) Reply(*pTo, SRV_RC_REQUEST_FAILED);
        return FALSE;
    }
    t.ExecSelfGang(rec, kClaimWords);
    // Three tiles make this gang: no replacement, the seat discards next.
    m_nLastTaken[nSeat] = -1;
    if (pTo != nullptr) Reply(*pTo, SRV_RC_OK);
    CClaimFields f = ClaimFields(nSeat, nSeat, nTile);  // the middle tile lies face up
    f.nOwn[0] = f.nOwn[1] = SRV_HIDDEN_TILE;
    f.nReplacement = f.nWallIndex = -1;
    NotifyOthers(nSeat, FALSE, SRV_GN_GANG_KIND4, SrvMakeClaimRecord(f));
    Step();
    return TRUE;
}

BOOL CServerTable::DoSelfDrawnWin(int nSeat, int nTile, const CReplyTo* pTo) {
    CMyGameTable& t = Rules();
    int32_t rec[kClaimWords];
    MakeRecord(rec, nSeat, nSeat, nTile, 2, 0, -1, 0);
    if (!CanAct(nSeat) || !IsTileId(nTile) || !t.ValidateWinClaim(rec, kClaimWords) ||
        t.ExecWin(rec, kClaimWords) <= 0) {
        if (pTo != nullptr) {
            // The rules' own reason is passed on when it is a positive code other than OK; a
            // refusal must not reach the client as a success, so otherwise the general failure
            // code goes out.
            const int code = t.GetWinNoticeCode(nSeat);
            Reply(*pTo, code > 0 && static_cast<DWORD>(code) != SRV_RC_OK ? static_cast<DWORD>(code)
                                                                          : SRV_RC_REQUEST_FAILED);
        }
        return FALSE;
    }
    if (pTo != nullptr) Reply(*pTo, SRV_RC_OK);
    // The outcome and the settled status have to stand before EndHand settles the hand. The step
    // comes between, so a script step due now runs while the finished hand is still on the table.
    t.SetWinOutcome();
    t.AddStatus(STATUS_SETTLED);
    Step();
    EndHand(FALSE);
    return TRUE;
}

// ---------------------------------------------------------------- claims

void CServerTable::OpenClaims(int nDiscarder, int nTile) {
    // Opens the round after a discard: seats with an option become open, the others have nothing
    // to say. Resolve runs at once, so a discard nobody can claim passes straight on to the next
    // seat's turn.
    CMyGameTable& t = Rules();
    m_claims = CClaimRound();
    m_claims.nDiscarder = nDiscarder;
    m_claims.nTile = nTile;
    for (int s = 0; s < SEATS; ++s)
        m_claims.nState[s] = s != nDiscarder && t.m_dwClaimOptions[s] != 0 ? CS_OPEN : CS_NONE;
    // A scripted claim on this discard needs an option to claim with.
    for (int s = 0; s < SEATS; ++s) {
        if (s == nDiscarder || !IsAuto(s) || m_claims.nState[s] == CS_OPEN) continue;
        // The script asked this bot to claim this discard, and it has nothing to claim with: the
        // play no longer follows the script, so the table stops instead of playing on.
        if (const CScriptStep* pStep = ArmedFor(s, FALSE)) {
            const CScriptStep step = *pStep;
            Consume(pStep);
            ScriptFail(step.nLine, "seat " + std::to_string(s) + " has no claim on the discard of seat " +
                                       std::to_string(nDiscarder));
        }
    }
    m_phase = PHASE_CLAIMS;
    m_dwPhaseTick = GetTickCount();
    m_bHeldDraw = FALSE;
    Resolve();
}

int CServerTable::Potential(int nSeat) {
    CMyGameTable& t = Rules();
    int opts = static_cast<int>(t.m_dwClaimOptions[nSeat]);
    // A peng with a wild tile ranks as a peng.
    if (opts & MJ_CLAIM_PENG_WILD) opts |= MJ_CLAIM_PENG;
    // The best rank the seat could still reach with the options it was offered, before it has said
    // which one it takes. IsBlocked uses it for seats that have not answered.
    return t.ClaimPriority(nSeat, m_claims.nDiscarder, m_claims.nTile, opts);
}

// Tells whether a claim has to wait for another seat. A claim of priority 2 waits for an open seat
// that could reach 3 and for a made claim of 3, but not for another 2: equal ranks do not block
// each other.
BOOL CServerTable::IsBlocked(int nSeat) {
    const int p = m_claims.nPriority[nSeat];
    for (int s = 0; s < SEATS; ++s) {
        if (s == nSeat) continue;
        const int st = m_claims.nState[s];
        if (st == CS_OPEN && Potential(s) > p) return TRUE;
        if ((st == CS_CLAIMED || st == CS_RETAKE) && m_claims.nPriority[s] > p) return TRUE;
    }
    return FALSE;
}

// Asks the rules without carrying anything out, so it can be repeated when a claim comes in and
// again when it is executed. A gang also needs a tile left in the wall for its replacement.
BOOL CServerTable::ValidateClaim(int nKind, const int32_t* pRec) {
    CMyGameTable& t = Rules();
    switch (nKind) {
        case CLAIM_HU:
            return t.ValidateWinClaim(pRec, kClaimWords) ? TRUE : FALSE;
        case CLAIM_PENG:
            return t.ValidatePeng(pRec, kClaimWords) ? TRUE : FALSE;
        case CLAIM_CHI:
            return t.ValidateChi(pRec, kClaimWords) ? TRUE : FALSE;
        case CLAIM_GANG:
            return !t.IsWallExhausted() && t.ValidateExposedGang(pRec, kClaimWords) ? TRUE : FALSE;
        default:
            return FALSE;
    }
}

// Applies both deadlines of a claim round. It runs at the start of Claim and Resolve, so a late
// claim is judged as late even if no tick came in between.
void CServerTable::ExpireClaims() {
    CMyGameTable& t = Rules();
    const DWORD now = GetTickCount();
    // The window closes half a second before the clients' claim clocks run out.
    const DWORD dwWindow = static_cast<DWORD>(m_cfg.nClaimSeconds > 0 ? m_cfg.nClaimSeconds * 1000 - 500 : 0);
    // Counted from the rules' discard tick: 9500 ms with nClaimSeconds 10. Only seats that have
    // not answered lose their chance; a claim already made stays in the round.
    if (SrvTickReached(now, t.m_dwDiscardTick + dwWindow)) {
        for (int& st : m_claims.nState)
            if (st == CS_OPEN) st = CS_NONE;
    }
    // A due time of 0 means that no retake is awaited, which is why Resolve avoids storing 0.
    if (m_claims.dwRetakeDue != 0 && SrvTickReached(now, m_claims.dwRetakeDue)) {
        for (int s = 0; s < SEATS; ++s)
            if (m_claims.nState[s] == CS_RETAKE) {
                WriteLog("table %d: seat %d did not take its claim again", m_nTableNo, s);
                m_claims.nState[s] = CS_NONE;
            }
        m_claims.dwRetakeDue = 0;
    }
}

// Takes one claim on the current discard, from a player, a bot or the script. It is carried out at
// once if no higher claim is possible, and otherwise kept until Resolve finds it due. A player's
// second take comes through here too, its state being CS_RETAKE.
void CServerTable::Claim(int nSeat, int nKind, const int32_t* pRec, const CReplyTo* pTo) {
    // A claim about another discard or from a seat with nothing open is refused without touching
    // the round, so a message that comes late cannot cost the seat its present chance.
    if (m_phase != PHASE_CLAIMS || nSeat == m_claims.nDiscarder ||
        pRec[CMJTable::CR_OTHER] != m_claims.nDiscarder || pRec[CMJTable::CR_TILE] != m_claims.nTile ||
        m_claims.nState[nSeat] == CS_NONE) {
        if (pTo != nullptr) Reply(*pTo, SRV_RC_REQUEST_FAILED);
        return;
    }
    ExpireClaims();
    // Here the claim is about the right discard but too late or against the rules. The seat is
    // closed as if it had passed, since the others would otherwise wait for it.
    if (m_claims.nState[nSeat] == CS_NONE || !ValidateClaim(nKind, pRec)) {
        if (pTo != nullptr) Reply(*pTo, SRV_RC_REQUEST_FAILED);
        m_claims.nState[nSeat] = CS_NONE;
        Resolve();
        return;
    }
    // Indexed by the CLAIM_ value, so the order must follow that enum. The rank is that of the
    // option actually claimed, unlike Potential, which looks at all of them.
    static const int kOption[] = {0, MJ_CLAIM_PENG, MJ_CLAIM_CHI, MJ_CLAIM_GANG, MJ_CLAIM_HU};
    m_claims.nState[nSeat] = CS_CLAIMED;
    m_claims.nKind[nSeat] = nKind;
    m_claims.nPriority[nSeat] =
        Rules().ClaimPriority(nSeat, m_claims.nDiscarder, m_claims.nTile, kOption[nKind]);
    std::copy(pRec, pRec + kClaimWords, m_claims.rec[nSeat]);
    if (!IsBlocked(nSeat)) {
        ExecuteClaim(nSeat, pTo);
        return;
    }
    // The client takes again when it is told the claims are over (or at its clock's end).
    if (pTo != nullptr) Reply(*pTo, SRV_RC_WAIT_OTHERS);
}

// Also takes back a claim that is still waiting. Resolve then looks whether the round can go on
// without this seat.
void CServerTable::Pass(int nSeat) {
    if (m_phase != PHASE_CLAIMS || m_claims.nState[nSeat] == CS_NONE) return;
    m_claims.nState[nSeat] = CS_NONE;
    Resolve();
}

// Finds out whether the claim round can move: it picks the best claim made, runs it if nothing
// stands above it, and ends the round when no claim was made and no seat is open. It is called
// again after each pass, refusal and tick.
void CServerTable::Resolve() {
    if (m_phase != PHASE_CLAIMS) return;
    ExpireClaims();
    int best = -1;
    for (int s = 0; s < SEATS; ++s) {
        const int st = m_claims.nState[s];
        if ((st == CS_CLAIMED || st == CS_RETAKE) &&
            (best < 0 || m_claims.nPriority[s] > m_claims.nPriority[best]))
            best = s;
    }
    if (best >= 0) {
        // Either a higher claim is still possible, or the player has been told to take again and
        // its answer is awaited until the retake time.
        if (IsBlocked(best) || m_claims.nState[best] == CS_RETAKE) return;
        if (IsAuto(best)) {
            ExecuteClaim(best, nullptr);
            return;
        }
        // A player's claim that had to wait goes now: the claim-end notice
        // makes its client send the take again, which then completes.
        m_claims.nState[best] = CS_RETAKE;
        // Two seconds beyond the claim time: 12000 ms from now with nClaimSeconds 10.
        m_claims.dwRetakeDue = GetTickCount() + static_cast<DWORD>((m_cfg.nClaimSeconds + 2) * 1000);
        if (m_claims.dwRetakeDue == 0) m_claims.dwRetakeDue = 1;
        NotifySeat(best, SRV_GN_CLAIM_END, {});
        return;
    }
    // No claim stands, but a seat may still make one, so the round stays open until it answers or
    // the window closes.
    for (int st : m_claims.nState)
        if (st == CS_OPEN) return;
    EndClaims();
}

// Nobody took the discard: the seat after the discarder is next and has to draw. That seat is
// worked out first, because the claim round that names the discarder is reset below.
void CServerTable::EndClaims() {
    CMyGameTable& t = Rules();
    const int next = t.NextSeat(m_claims.nDiscarder);
    t.ClearClaims();
    t.EnterTurnPhase();
    BeginTurn(next, TRUE);
    m_claims = CClaimRound();
    NotifyAll(SRV_GN_CLAIM_END, {});
    if (m_bHeldDraw) {
        // Copied and unmarked before the draw: on an empty wall the draw ends the hand, and
        // EndHand would otherwise answer the same request a second time.
        const CReplyTo to = m_heldDraw;
        m_bHeldDraw = FALSE;
        DoDraw(next, &to, FALSE);
    }
}

// Answers a kept draw request when the turn goes elsewhere, by a claim or by the end of the hand.
// Without it that client would wait for a reply that does not come.
void CServerTable::RefuseHeldDraw() {
    if (!m_bHeldDraw) return;
    m_bHeldDraw = FALSE;
    Reply(m_heldDraw, SRV_RC_REQUEST_FAILED);
}

// Carries out a claim that nothing blocks. The turn jumps to the claiming seat, so seats between
// it and the discarder are skipped.
void CServerTable::ExecuteClaim(int nSeat, const CReplyTo* pTo) {
    CMyGameTable& t = Rules();
    int32_t rec[kClaimWords];
    // A copy, since the claim round is cleared before the record has been used up.
    std::copy(m_claims.rec[nSeat], m_claims.rec[nSeat] + kClaimWords, rec);
    const int nKind = m_claims.nKind[nSeat];
    const int d = m_claims.nDiscarder, tile = m_claims.nTile;
    // Checked once more because the claim may have waited in the round. If it fails now, the seat
    // is closed and Resolve looks for the next best claim.
    if (!ValidateClaim(nKind, rec) || (nKind == CLAIM_HU && t.ExecWin(rec, kClaimWords) <= 0)) {
        if (pTo != nullptr) Reply(*pTo, SRV_RC_REQUEST_FAILED);
        m_claims.nState[nSeat] = CS_NONE;
        Resolve();
        return;
    }
    RefuseHeldDraw();
    if (nKind == CLAIM_HU) {
        if (pTo != nullptr) Reply(*pTo, SRV_RC_OK);
        t.SetWinOutcome();
        t.AddStatus(STATUS_SETTLED);
        Step();
        EndHand(FALSE);
        return;
    }
    m_claims = CClaimRound();
    if (nKind == CLAIM_PENG || nKind == CLAIM_CHI) {
        if (nKind == CLAIM_PENG)
            t.ExecPeng(rec, kClaimWords);
        else
            t.ExecChi(rec, kClaimWords);
        // No draw after a peng or chi: the claimed tile takes its place and the seat discards
        // next.
        BeginTurn(nSeat, FALSE);
        // A seat that took its tile from a discard has drawn nothing, so ClockOut uses the rules'
        // choice for it and a bot does not test for a self-drawn win.
        m_nLastTaken[nSeat] = -1;
        if (pTo != nullptr) Reply(*pTo, SRV_RC_OK);
        NotifyOthers(nSeat, FALSE, nKind == CLAIM_PENG ? SRV_GN_PENG : SRV_GN_CHI, Head(nSeat, 32));
        CClaimFields f = ClaimFields(nSeat, d, tile);
        f.nOwn[0] = rec[CMJTable::CR_OWN];
        f.nOwn[1] = rec[CMJTable::CR_OWN + 1];
        NotifyOthers(nSeat, FALSE, nKind == CLAIM_PENG ? SRV_GN_PENG_TAKEN : SRV_GN_CHI_TAKEN,
                     SrvMakeClaimRecord(f));
        Step();
        return;
    }
    // An exposed gang on the discard, with its replacement from the far end.
    t.ExecExposedGang(rec, kClaimWords);
    BeginTurn(nSeat, FALSE);
    int nIndex = -1;
    // The reply to the claiming player is sent in there, with the new tile in it, so no OK is sent
    // here.
    const int repl = DrawReplacement(nSeat, pTo, &nIndex);
    NotifyOthers(nSeat, FALSE, SRV_GN_GANG, SrvMakeGangNotice(nSeat, d, tile, 1));
    CClaimFields f = ClaimFields(nSeat, d, tile);
    for (int i = 0; i < 3; ++i) f.nOwn[i] = rec[CMJTable::CR_OWN + i];
    f.nReplacement = repl >= 0 ? SRV_HIDDEN_TILE : -1;
    f.nWallIndex = nIndex;
    NotifyOthers(nSeat, FALSE, SRV_GN_GANG_KIND1, SrvMakeClaimRecord(f));
    Step();
    if (repl < 0) DrawnHand();
}

// ---------------------------------------------------------------- bots

std::vector<int> CServerTable::HeldOfKind(int nSeat, int nKind) {
    // Lists the seat's tiles of one kind in wall order. A kind nobody asked for, or one that is
    // not held, gives an empty list.
    CMyGameTable& t = Rules();
    std::vector<int> out;
    for (const MJWallRecord& r : t.m_arrWall)
        if (r.nState == CMJTable::TS_HAND && r.nOwner == nSeat && t.GetKind(r.nTile) == nKind)
            out.push_back(r.nTile);
    return out;
}

// ---- what a bot sees of its hand

BOOL CServerTable::IsBotJunk(int nKind) {
    CMyGameTable& t = Rules();
    // Red dragons and the pizi kind are never part of a win: they are laid aside.
    return nKind == CMyGameTable::RED_DRAGON_KIND || (t.m_nPiziTile >= 0 && nKind == t.GetKind(t.m_nPiziTile))
               ? TRUE
               : FALSE;
}

BOOL CServerTable::IsBotWild(int nKind) {
    CMyGameTable& t = Rules();
    return (t.m_nWildTile >= 0 && nKind == t.GetKind(t.m_nWildTile)) ||
                   (t.m_nWildTile2 >= 0 && nKind == t.GetKind(t.m_nWildTile2))
               ? TRUE
               : FALSE;
}

void CServerTable::AddBotMeld(CBotHand* pHand, int nKind, BOOL bChi) {
    pHand->nMelds += 1;
    pHand->bChi = pHand->bChi || bChi;
    // Kinds below 31 set the bit of their tens digit and the rest share the value 8: kind 5 gives
    // 1, kind 25 gives 4 and kind 33 gives 8.
    pHand->dwMeldClasses |= nKind >= 31 ? 8u : 1u << (nKind / 10);
    // Stays set only while each laid set is no run and passes MJ_IsKind258; one other set clears
    // it for the rest of the hand.
    pHand->bMelds258 = pHand->bMelds258 && !bChi && MJ_IsKind258(nKind);
}

// Takes a tile out of a trial hand by the same sorting as BotView: wild tiles from their own
// count, junk from nowhere because it was not counted.
void CServerTable::TakeFromBotHand(CBotHand* pHand, int nTile) {
    const int k = Rules().GetKind(nTile);
    if (IsBotWild(k))
        pHand->nWild -= 1;
    else if (!IsBotJunk(k))
        pHand->counts[k] -= 1;
}

// Builds the picture a bot judges its hand by: counts per kind, wild tiles, the sets it has laid
// and, for each kind, how many copies it has not seen. Other seats' hands and concealed gangs are
// not read, so a bot knows no more than a player would.
CBotHand CServerTable::BotView(int nSeat) {
    CMyGameTable& t = Rules();
    CBotHand h;
    int seen[MJ_KIND_SLOTS] = {};
    // The number held tells how many sets are laid: 14 or 13 tiles give 0 sets, 11 or 10 give 1,
    // and 2 or 1 give 4.
    int nHeld = 0;
    for (int k = 1; k <= MJ_MAX_KIND; ++k) {
        const int n = t.m_nKindCount[nSeat][k];
        nHeld += n;
        seen[k] += n;
        if (IsBotWild(k))
            h.nWild += n;
        else if (!IsBotJunk(k))
            h.counts[k] = n;
    }
    // Thirteen or fourteen tiles less three for each set laid.
    h.nMelds = std::clamp(4 - nHeld / 3, 0, 4);
    // A set may hold a wild tile, so the first tile that is not wild names its kind; a set with
    // none gives 0.
    auto kindOfMeld = [&](const MJMeldRecord& m) {
        for (int tile : m.nTiles)
            if (tile >= 0 && !IsBotWild(t.GetKind(tile))) return t.GetKind(tile);
        return 0;
    };
    for (int s = 0; s < SEATS; ++s) {
        for (const std::vector<MJMeldRecord>* list :
             {&t.m_arrPeng[s], &t.m_arrChi[s], &t.m_arrExposedGang[s], &t.m_arrAddedGang[s]})
            for (const MJMeldRecord& m : *list)
                for (int tile : m.nTiles)
                    if (tile >= 0) seen[t.GetKind(tile)] += 1;
        for (int tile : t.m_arrDiscards[s]) seen[t.GetKind(tile)] += 1;
    }
    for (const MJMeldRecord& m : t.m_arrConcealedGang[nSeat])
        for (int tile : m.nTiles)
            if (tile >= 0) seen[t.GetKind(tile)] += 1;
    // The laid sets' classes (an added gang's peng stays in the peng list: same kind).
    for (const std::vector<MJMeldRecord>* list : {&t.m_arrPeng[nSeat], &t.m_arrExposedGang[nSeat],
                                                  &t.m_arrConcealedGang[nSeat], &t.m_arrAddedGang[nSeat]})
        for (const MJMeldRecord& m : *list) {
            const int k = kindOfMeld(m);
            h.dwMeldClasses |= k >= 31 ? 8u : 1u << (k / 10);
            h.bMelds258 = h.bMelds258 && MJ_IsKind258(k);
        }
    for (const MJMeldRecord& m : t.m_arrChi[nSeat]) {
        const int k = kindOfMeld(m);
        h.bChi = TRUE;
        h.dwMeldClasses |= 1u << (k / 10);
        h.bMelds258 = FALSE;
    }
    // Held at 0 because a tile may be counted twice: an added gang also stands in the peng list,
    // and 4 less 7 would be negative.
    for (int k = 1; k <= MJ_MAX_KIND; ++k) h.unseen[k] = std::max(0, 4 - seen[k]);
    return h;
}

// Tries each kind once by taking one tile out of a trial hand and asking how near the rest is to a
// win. It returns -1 when only wild tiles are held. If two discards leave equal hands, a kind with
// 1 unseen copy goes before one with 3.
int CServerTable::BotDiscardChoice(int nSeat, const CBotHand& hand, CBotReach* pReach) {
    CMyGameTable& t = Rules();
    int best = -1, bestUnseen = 0;
    CBotReach bestReach;
    int done[MJ_KIND_SLOTS] = {};
    for (const MJWallRecord& r : t.m_arrWall) {
        if (r.nState != CMJTable::TS_HAND || r.nOwner != nSeat) continue;
        const int k = t.GetKind(r.nTile);
        // Wild tiles stay: they stand in for any tile.
        if (IsBotWild(k) || done[k]++) continue;
        CBotHand h = hand;
        TakeFromBotHand(&h, r.nTile);
        const CBotReach reach = SrvBotReach(h);
        // Of equal hands, the tile with fewer copies to come goes.
        if (best < 0 || SrvBotCloser(reach, bestReach) ||
            (!SrvBotCloser(bestReach, reach) && hand.unseen[k] < bestUnseen)) {
            best = r.nTile;
            bestReach = reach;
            bestUnseen = hand.unseen[k];
        }
    }
    if (pReach != nullptr) *pReach = bestReach;
    return best;
}

// Makes one move for a bot, in order of preference: draw, script step, win, own gang of three,
// laid-aside tiles, other gangs, wild tile, discard. Each move that succeeds returns, and Advance
// calls again after the bot delay, so the seat may make several moves before its discard.
BOOL CServerTable::BotTurn(int nSeat) {
    CMyGameTable& t = Rules();
    if (m_bNeedDraw) return DoDraw(nSeat, nullptr, FALSE);
    if (const CScriptStep* pStep = ArmedFor(nSeat, TRUE)) {
        // A copy, because the action's own step can arm more script steps, which may move the
        // storage pStep points into.
        const CScriptStep step = *pStep;
        Consume(pStep);
        if (!ScriptTurn(nSeat, step))
            ScriptFail(step.nLine, std::string("seat ") + std::to_string(nSeat) + " cannot " +
                                       SrvScriptActionName(step.nAction) + " now");
        // TRUE in both cases: the step was used up, and if it failed the table has stopped.
        return TRUE;
    }
    const int last = m_nLastTaken[nSeat];
    // Nothing was taken after a peng or chi, and without a taken tile there is no self-drawn win
    // to test.
    if (last >= 0) {
        huDetails hu;
        if ((t.TestWin(nSeat, last, &hu, 2) & MJ_CLAIM_HU) && DoSelfDrawnWin(nSeat, last, nullptr))
            return TRUE;
    }
    if (m_bPlain[nSeat]) return PlainBotTurn(nSeat);
    // Three of the indicator's kind make a set of their own.
    const int riff = RiffKind();
    if (riff > 0) {
        const std::vector<int> h = HeldOfKind(nSeat, riff);
        if (h.size() >= 3 && DoSelfGang(nSeat, h[2], h[0], h[1], nullptr)) return TRUE;
    }
    // Red dragons and the pizi are laid aside: a hand that holds one never wins.
    const int pizi = t.m_nPiziTile >= 0 ? t.GetKind(t.m_nPiziTile) : 0;
    for (int kind : {static_cast<int>(CMyGameTable::RED_DRAGON_KIND), pizi}) {
        if (kind <= 0) continue;
        const std::vector<int> held = HeldOfKind(nSeat, kind);
        if (!held.empty() && DoFlower(nSeat, held[0], nullptr)) return TRUE;
    }
    // One view serves all the trials below. It stays correct because every move that changes the
    // hand leaves the function.
    const CBotHand hand = BotView(nSeat);
    CBotReach discardReach;
    const int discard = BotDiscardChoice(nSeat, hand, &discardReach);
    // A gang, or a wild tile laid out, draws a replacement at once: worth it
    // when the hand keeps as close to a win as the best discard leaves it.
    for (int k = 1; k < MJ_KIND_SLOTS && !t.IsWallExhausted(); ++k) {
        const int n = t.m_nKindCount[nSeat][k];
        // Four in hand may make a concealed gang, and one may be added to a laid peng; other
        // counts make neither.
        if ((n != 4 && n != 1) || IsBotWild(k) || IsBotJunk(k)) continue;
        const std::vector<int> h = HeldOfKind(nSeat, k);
        CBotHand after = hand;
        for (int tile : h) TakeFromBotHand(&after, tile);
        if (h.size() == 4) {
            AddBotMeld(&after, k, FALSE);
            // If the best discard leaves 2 missing, a gang that leaves 2 or fewer is made and one
            // that leaves 3 is not.
            if (SrvBotReach(after).nMissing <= discardReach.nMissing &&
                DoConcealedGang(nSeat, h[3], h.data(), nullptr))
                return TRUE;
            continue;
        }
        for (const MJMeldRecord& p : t.m_arrPeng[nSeat]) {
            // Two tiles of the peng are compared because one of them may be a wild tile, whose
            // kind says nothing about the set.
            if (t.GetKind(p.nTiles[0]) != k && t.GetKind(p.nTiles[1]) != k) continue;
            const int own[3] = {p.nTiles[0], p.nTiles[1], p.nTiles[2]};
            if (SrvBotReach(after).nMissing <= discardReach.nMissing &&
                DoAddedGang(nSeat, h[0], own, nullptr))
                return TRUE;
        }
    }
    // Laying a wild tile out is considered only with at least 5 tiles left in the wall, and under
    // the same condition as a gang: the hand without it must be no further from a win.
    if (t.m_nWildTile >= 0 && t.CountWallLeft() >= 5 && hand.nWild > 0) {
        const std::vector<int> wild = HeldOfKind(nSeat, t.GetKind(t.m_nWildTile));
        CBotHand after = hand;
        after.nWild -= 1;
        if (!wild.empty() && SrvBotReach(after).nMissing <= discardReach.nMissing &&
            BotWild(nSeat, wild.back(), TRUE))
            return TRUE;
    }
    int tile = discard;
    if (tile < 0) {
        // Nothing but wild tiles: the rules' own choice.
        int32_t rec[kActionWords] = {};
        rec[CMJTable::CR_SEAT] = nSeat;
        t.MakeAutoDiscard(rec, kActionWords);
        tile = rec[26];
    }
    // Should the rules refuse even this, the hand is ended as drawn, since a bot that cannot move
    // would hold the table up.
    if (DoDiscard(nSeat, tile, nullptr, FALSE)) return TRUE;
    WriteLog("table %d: bot at seat %d found nothing to discard", m_nTableNo, nSeat);
    DrawnHand();
    return TRUE;
}

// The simple policy a script can give a bot: it makes what it can in a fixed order, without asking
// whether its hand gets better. BotTurn has already dealt with the draw, script steps and a win.
BOOL CServerTable::PlainBotTurn(int nSeat) {
    CMyGameTable& t = Rules();
    const int pizi = t.m_nPiziTile >= 0 ? t.GetKind(t.m_nPiziTile) : 0;
    for (int kind : {static_cast<int>(CMyGameTable::RED_DRAGON_KIND), pizi}) {
        if (kind <= 0) continue;
        const std::vector<int> held = HeldOfKind(nSeat, kind);
        if (!held.empty() && DoFlower(nSeat, held[0], nullptr)) return TRUE;
    }
    if (t.m_nWildTile >= 0 && t.CountWallLeft() >= 5) {
        const std::vector<int> wild = HeldOfKind(nSeat, t.GetKind(t.m_nWildTile));
        // Needs two, so one wild tile stays in the hand.
        if (wild.size() >= 2 && BotWild(nSeat, wild[1], TRUE)) return TRUE;
    }
    const int riff = RiffKind();
    for (int k = 1; k < MJ_KIND_SLOTS; ++k) {
        const int n = t.m_nKindCount[nSeat][k];
        // Three of a kind matter only for the indicator's kind, which is tested further down.
        if (n != 4 && n != 3 && n != 1) continue;
        const std::vector<int> h = HeldOfKind(nSeat, k);
        if (h.size() == 4 && DoConcealedGang(nSeat, h[3], h.data(), nullptr)) return TRUE;
        if (h.size() == 1) {
            for (const MJMeldRecord& p : t.m_arrPeng[nSeat]) {
                if (t.GetKind(p.nTiles[0]) != k && t.GetKind(p.nTiles[1]) != k) continue;
                const int own[3] = {p.nTiles[0], p.nTiles[1], p.nTiles[2]};
                if (DoAddedGang(nSeat, h[0], own, nullptr)) return TRUE;
            }
        }
        if (h.size() == 3 && k == riff && DoSelfGang(nSeat, h[2], h[0], h[1], nullptr)) return TRUE;
    }
    int32_t rec[kActionWords] = {};
    rec[CMJTable::CR_SEAT] = nSeat;
    // The rules choose the discard and leave its tile in word 26 of the record.
    t.MakeAutoDiscard(rec, kActionWords);
    if (DoDiscard(nSeat, rec[26], nullptr, FALSE)) return TRUE;
    WriteLog("table %d: bot at seat %d found nothing to discard", m_nTableNo, nSeat);
    DrawnHand();
    return TRUE;
}

// Judges a claim without making it: the own tiles leave a trial hand and the set is added. After a
// peng or chi the seat must discard, so the best hand after a discard is returned; a gang draws a
// replacement instead and is judged as it stands.
CBotReach CServerTable::BotReachAfterMeld(int nSeat, const CBotHand& hand, const std::vector<int>& own,
                                          int nKind, BOOL bChi, BOOL bDiscards) {
    CBotHand after = hand;
    for (int tile : own) TakeFromBotHand(&after, tile);
    AddBotMeld(&after, nKind, bChi);
    if (!bDiscards) return SrvBotReach(after);
    // The seat discards next: its best discard decides, the own tiles already gone.
    CMyGameTable& t = Rules();
    CBotReach best;
    bool bAny = false;
    int done[MJ_KIND_SLOTS] = {};
    std::vector<int> left = own;
    for (const MJWallRecord& r : t.m_arrWall) {
        if (r.nState != CMJTable::TS_HAND || r.nOwner != nSeat) continue;
        // The wall records still show the claimed set's tiles in the hand, since nothing has been
        // carried out, so they are passed over as possible discards.
        if (std::find(left.begin(), left.end(), r.nTile) != left.end()) continue;
        const int k = t.GetKind(r.nTile);
        if (IsBotWild(k) || done[k]++) continue;
        CBotHand h = after;
        TakeFromBotHand(&h, r.nTile);
        const CBotReach reach = SrvBotReach(h);
        if (!bAny || SrvBotCloser(reach, best)) best = reach;
        bAny = true;
    }
    // With only wild tiles left to throw, the hand is judged before the discard.
    return bAny ? best : SrvBotReach(after);
}

void CServerTable::BotClaims() {
    CMyGameTable& t = Rules();
    const int d = m_claims.nDiscarder, tile = m_claims.nTile;
    // The phase is looked at before each seat because a claim can be carried out at once, or even
    // end the hand, and the remaining seats then have nothing to answer.
    for (int s = 0; s < SEATS && m_phase == PHASE_CLAIMS; ++s) {
        if (m_claims.nState[s] != CS_OPEN || !IsAuto(s)) continue;
        if (const CScriptStep* pStep = ArmedFor(s, FALSE)) {
            // Copied for the same reason as in BotTurn: carrying the claim out may arm new steps
            // and move the list.
            const CScriptStep step = *pStep;
            Consume(pStep);
            if (!ScriptClaim(s, step))
                ScriptFail(step.nLine, "seat " + std::to_string(s) + " cannot " +
                                           SrvScriptActionName(step.nAction) + " that discard");
            continue;
        }
        if (m_bPassAll[s]) {
            Pass(s);
            continue;
        }
        const DWORD opts = t.m_dwClaimOptions[s];
        // A win is always taken.
        if (opts & MJ_CLAIM_HU) {
            int32_t rec[kClaimWords];
            MakeRecord(rec, s, d, tile, 1, 0, -1, 0);
            Claim(s, CLAIM_HU, rec, nullptr);
            continue;
        }
        if (m_bPlain[s]) {
            PlainBotClaim(s);
            continue;
        }
        // A set is taken when it brings the hand closer to a win; a gang also
        // when it keeps the hand as close (its replacement comes at once).
        const int k = t.GetKind(tile);
        const std::vector<int> h = HeldOfKind(s, k);
        const std::vector<int> wild =
            t.m_nWildTile >= 0 ? HeldOfKind(s, t.GetKind(t.m_nWildTile)) : std::vector<int>();
        // A possible set: the kind of claim and the bot's own tiles for it. All are gathered first
        // and then compared, so a bot may prefer a chi to a peng.
        struct CCandidate {
            int nKind;
            std::vector<int> own;
        };
        std::vector<CCandidate> candidates;
        if ((opts & MJ_CLAIM_GANG) && h.size() >= 3) candidates.push_back({CLAIM_GANG, {h[0], h[1], h[2]}});
        if (opts & (static_cast<DWORD>(MJ_CLAIM_PENG) | static_cast<DWORD>(MJ_CLAIM_PENG_WILD))) {
            if (h.size() >= 2) candidates.push_back({CLAIM_PENG, {h[0], h[1]}});
            if (!h.empty() && !wild.empty()) candidates.push_back({CLAIM_PENG, {h[0], wild[0]}});
        }
        if ((opts & MJ_CLAIM_CHI) && k < 30) {
            // The runs through the tile of two held kinds (wild tiles stay out of them).
            const int v = k % 10;
            // The lowest tile of each run that contains the discard: for a 5 the runs start at 3,
            // 4 and 5, for a 2 at 1 and 2, and for a 9 only at 7.
            for (int lo = std::max(1, v - 2); lo <= std::min(7, v); ++lo) {
                std::vector<int> own;
                for (int x = lo; x < lo + 3; ++x) {
                    // The discard itself is not needed from the hand. A run with a wild or missing
                    // tile ends up with fewer than two own tiles and is dropped.
                    if (x == v || IsBotWild(k - v + x)) continue;
                    const std::vector<int> o = HeldOfKind(s, k - v + x);
                    if (!o.empty()) own.push_back(o[0]);
                }
                if (own.size() == 2) candidates.push_back({CLAIM_CHI, own});
            }
        }
        const CBotHand hand = BotView(s);
        const int now = SrvBotReach(hand).nMissing;
        int nKind = CLAIM_NONE;
        CBotReach best;
        int32_t chosen[kClaimWords] = {};
        for (const CCandidate& c : candidates) {
            const BOOL bGang = c.nKind == CLAIM_GANG ? TRUE : FALSE;
            const CBotReach r = BotReachAfterMeld(s, hand, c.own, k, c.nKind == CLAIM_CHI, !bGang);
            // If the hand now misses 2, a peng or chi must bring it to 1 or less, while a gang may
            // also leave it at 2.
            if (r.nMissing > now || (!bGang && r.nMissing == now)) continue;
            if (nKind != CLAIM_NONE && !SrvBotCloser(r, best)) continue;
            const int a = c.own[0], b = c.own[1], x = c.own.size() > 2 ? c.own[2] : -1;
            int32_t rec[kClaimWords];
            MakeRecord(rec, s, d, tile, a, b, x, bGang ? 1 : 0);
            // The rules have the last word: a set that looks good but is refused must not push out
            // one that is valid.
            if (!ValidateClaim(c.nKind, rec)) continue;
            nKind = c.nKind;
            best = r;
            std::copy(rec, rec + kClaimWords, chosen);
        }
        if (nKind == CLAIM_NONE) {
            Pass(s);
            continue;
        }
        Claim(s, nKind, chosen, nullptr);
    }
}

// Takes what is offered without weighing it: a gang first, then a peng from two tiles of the kind,
// then a peng with one tile and a wild one. It passes on a chi.
void CServerTable::PlainBotClaim(int nSeat) {
    CMyGameTable& t = Rules();
    const int d = m_claims.nDiscarder, tile = m_claims.nTile;
    const DWORD opts = t.m_dwClaimOptions[nSeat];
    const std::vector<int> h = HeldOfKind(nSeat, t.GetKind(tile));
    int32_t rec[kClaimWords];
    if ((opts & MJ_CLAIM_GANG) && h.size() >= 3) {
        MakeRecord(rec, nSeat, d, tile, h[0], h[1], h[2], 1);
        Claim(nSeat, CLAIM_GANG, rec, nullptr);
        return;
    }
    if (opts & (static_cast<DWORD>(MJ_CLAIM_PENG) | static_cast<DWORD>(MJ_CLAIM_PENG_WILD))) {
        const std::vector<int> wild =
            t.m_nWildTile >= 0 ? HeldOfKind(nSeat, t.GetKind(t.m_nWildTile)) : std::vector<int>();
        if (h.size() >= 2) {
            MakeRecord(rec, nSeat, d, tile, h[0], h[1], -1, 0);
            Claim(nSeat, CLAIM_PENG, rec, nullptr);
            return;
        }
        if (!h.empty() && !wild.empty()) {
            MakeRecord(rec, nSeat, d, tile, h[0], wild[0], -1, 0);
            Claim(nSeat, CLAIM_PENG, rec, nullptr);
            return;
        }
    }
    Pass(nSeat);
}

// Plays the turn of a seat that ran out of time or has no client. It is a forced draw and discard,
// even if the seat could win.
void CServerTable::ClockOut(int nSeat) {
    WriteLog("table %d: seat %d did not act in time, the server plays its turn", m_nTableNo, nSeat);
    m_seats[nSeat].nStuck = 0;
    // Its client did none of this: it is told of the draw and the discard as the others are.
    if (m_bNeedDraw && (!DoDraw(nSeat, nullptr, TRUE) || m_phase != PHASE_TURN)) return;
    // The drawn tile goes; only a seat that took none this turn (after a
    // claim) throws the rules' own choice. No flower, claim or gang.
    m_wild = CWildTile();
    const int drawn = m_nLastTaken[nSeat];
    // Refused when the drawn tile cannot be thrown; the rules' choice below is then tried before
    // the hand is given up as drawn.
    if (drawn >= 0 && DoDiscard(nSeat, drawn, nullptr, TRUE)) return;
    int32_t rec[kActionWords] = {};
    rec[CMJTable::CR_SEAT] = nSeat;
    Rules().MakeAutoDiscard(rec, kActionWords);
    if (!DoDiscard(nSeat, rec[26], nullptr, TRUE)) DrawnHand();
}

// ---------------------------------------------------------------- requests

CServerTable::RequestResult CServerTable::OnGameRequest(int nSeat, DWORD dwCode, const CWireBody& body,
                                                        const CReplyTo& to) {
    // Only a player's seat makes requests. REQUEST_UNKNOWN also covers codes that are not in the
    // table, while REQUEST_MALFORMED stands for a body that is too short or that the handler could
    // not read.
    if (nSeat < 0 || nSeat >= SEATS || m_seats[nSeat].kind != SEAT_PLAYER) return REQUEST_UNKNOWN;
    for (const CRequestEntry& e : s_requests) {
        if (e.dwCode != dwCode) continue;
        if (body.Size() < e.nMinSize) return REQUEST_MALFORMED;
        if (m_bStopped) {
            // A table whose script failed takes nothing more.
            Reply(to, SRV_RC_REQUEST_FAILED);
            return REQUEST_DONE;
        }
        // Only messages in a row count as a stuck clock.
        if (dwCode != SRV_GR_TABLE_MESSAGE ||
            static_cast<DWORD>(body.Word(SrvTableMessage::W_KIND)) != SRV_TM_STUCK)
            m_seats[nSeat].nStuck = 0;
        // The handler's FALSE concerns the form of the body, not the move: a refused move is
        // answered by its reply and still counts as done.
        const BOOL bOk = (this->*e.pHandler)(nSeat, dwCode, body, to);
        // The request may have completed something Advance waits for, such as the last pass, so
        // the table moves on now and not at the next tick.
        Pump();
        return bOk ? REQUEST_DONE : REQUEST_MALFORMED;
    }
    return REQUEST_UNKNOWN;
}

BOOL CServerTable::OnDiscardRequest(int nSeat, const CWireBody& body, const CReplyTo& to) {
    // The count must be at least 1; just the first tile is read, however many the body claims.
    if (body.Word(SrvGameBody::W_DISCARD_COUNT) < 1) {
        Reply(to, SRV_RC_DISCARD_REFUSED);
        return TRUE;
    }
    DoDiscard(nSeat, body.Word(SrvGameBody::W_DISCARD_TILE), &to, FALSE);
    return TRUE;
}

BOOL CServerTable::OnDrawRequest(int nSeat, const CWireBody&, const CReplyTo& to) {
    // Asked for before the claims are over (its clock ran out first): answered when they are.
    if (m_phase == PHASE_CLAIMS && nSeat == Rules().NextSeat(m_claims.nDiscarder) && !m_bHeldDraw) {
        // Kept unanswered. EndClaims draws for it if the discard goes unclaimed, and
        // RefuseHeldDraw turns it down if the turn goes elsewhere. A second draw request meanwhile
        // is refused by DoDraw, since no turn is running.
        m_heldDraw = to;
        m_bHeldDraw = TRUE;
        return TRUE;
    }
    DoDraw(nSeat, &to, FALSE);
    return TRUE;
}

// Turns a take into a claim record. The acting seat comes from the connection, not the body; the
// discarder and tile are the client's words, which Claim compares with the current discard.
BOOL CServerTable::OnClaimRequest(int nSeat, DWORD dwCode, const CWireBody& body, const CReplyTo& to) {
    using G = SrvGameBody;
    int32_t rec[kClaimWords];
    const int other = body.Word(G::W_OTHER), tile = body.Word(G::W_TILE);
    if (dwCode == SRV_GR_GANG_KIND1) {
        MakeRecord(rec, nSeat, other, tile, body.Word(G::W_OWN), body.Word(G::W_OWN + 1),
                   body.Word(G::W_OWN + 2), 1);
        Claim(nSeat, CLAIM_GANG, rec, &to);
    } else {
        MakeRecord(rec, nSeat, other, tile, body.Word(G::W_OWN), body.Word(G::W_OWN + 1), -1, 0);
        Claim(nSeat, dwCode == SRV_GR_PENG_TAKE ? CLAIM_PENG : CLAIM_CHI, rec, &to);
    }
    return TRUE;
}

BOOL CServerTable::OnGangRequest(int nSeat, DWORD dwCode, const CWireBody& body, const CReplyTo& to) {
    using G = SrvGameBody;
    const int other = body.Word(G::W_OTHER), tile = body.Word(G::W_TILE);
    const int own[3] = {body.Word(G::W_OWN), body.Word(G::W_OWN + 1), body.Word(G::W_OWN + 2)};
    if (dwCode != SRV_GR_GANG && other != nSeat) {
        // A gang on the seat's own tiles names the seat itself.
        Reply(to, SRV_RC_REQUEST_FAILED);
        return TRUE;
    }
    switch (dwCode) {
        case SRV_GR_GANG: {
            // The first step of a gang: checked, answered, nothing changes yet.
            CMyGameTable& t = Rules();
            int32_t rec[kClaimWords];
            const int form = body.Word(G::W_FORM);
            BOOL bValid = FALSE;
            // Form 1 is a gang on the discard and needs an open claim round; form 2 adds a tile to
            // a laid peng and needs the seat's own turn. Other forms stay invalid.
            if (form == 1) {
                MakeRecord(rec, nSeat, other, tile, own[0], own[1], own[2], 1);
                bValid = m_phase == PHASE_CLAIMS && other == m_claims.nDiscarder && tile == m_claims.nTile &&
                                 m_claims.nState[nSeat] != CS_NONE && ValidateClaim(CLAIM_GANG, rec)
                             ? TRUE
                             : FALSE;
            } else if (form == 2) {
                MakeRecord(rec, nSeat, nSeat, tile, own[0], own[1], own[2], 2);
                bValid = CanAct(nSeat) && !t.IsWallExhausted() && t.ValidateAddedGang(rec, kClaimWords)
                             ? TRUE
                             : FALSE;
            }
            if (!bValid) {
                Reply(to, SRV_RC_REQUEST_FAILED);
            } else {
                // 48 bytes that the client keeps but does not read: its own request's head.
                std::vector<BYTE> echo(body.Data(), body.Data() + std::min<DWORD>(body.Size(), 48));
                echo.resize(48, 0);
                Reply(to, SRV_RC_OK, echo);
            }
            return TRUE;
        }
        case SRV_GR_GANG_KIND2:
            DoConcealedGang(nSeat, tile, own, &to);
            return TRUE;
        case SRV_GR_GANG_KIND3:
            DoAddedGang(nSeat, tile, own, &to);
            return TRUE;
        default:
            DoSelfGang(nSeat, tile, own[0], own[1], &to);
            return TRUE;
    }
}

BOOL CServerTable::OnFlowerRequest(int nSeat, const CWireBody& body, const CReplyTo& to) {
    DoFlower(nSeat, body.Word(SrvGameBody::W_FLOWER_TILE), &to);
    return TRUE;
}

BOOL CServerTable::OnHuRequest(int nSeat, const CWireBody& body, const CReplyTo& to) {
    using G = SrvGameBody;
    const int from = body.Word(G::W_HU_FROM), tile = body.Word(G::W_HU_TILE), way = body.Word(G::W_HU_WAY);
    // Way 2 is a win on the seat's own tile and must name the seat itself; way 1 is a claim on a
    // discard, ranked against the other claims. Robbing must match the waiting gang's seat, tile
    // and kind.
    if (way == 2 && from == nSeat) {
        DoSelfDrawnWin(nSeat, tile, &to);
    } else if (way == 1) {
        int32_t rec[kClaimWords];
        MakeRecord(rec, nSeat, from, tile, 1, 0, -1, 0);
        Claim(nSeat, CLAIM_HU, rec, &to);
    } else if (way == MJ_WIN_ROB_GANG && m_phase == PHASE_ROB && from == m_rob.nGangSeat &&
               tile == m_rob.nTile && body.Word(G::W_HU_ROBBED) == CMJTable::GANG_ADDED) {
        RobGang(nSeat, &to);
    } else {
        // Robbing is offered only while an added gang waits (tables whose script allows it).
        Reply(to, SRV_RC_REQUEST_FAILED);
    }
    return TRUE;
}

// A pass names the tile and the seat it came from, so one that arrives late cannot give up the
// chance at a newer discard. No reply is sent, and a pass that matches nothing is ignored.
BOOL CServerTable::OnPassRequest(int nSeat, const CWireBody& body, const CReplyTo&) {
    if (m_phase == PHASE_ROB && body.Word(SrvGameBody::W_OTHER) == m_rob.nGangSeat &&
        body.Word(SrvGameBody::W_TILE) == m_rob.nTile)
        PassRob(nSeat);
    if (m_phase == PHASE_CLAIMS && body.Word(SrvGameBody::W_OTHER) == m_claims.nDiscarder &&
        body.Word(SrvGameBody::W_TILE) == m_claims.nTile)
        Pass(nSeat);
    return TRUE;
}

BOOL CServerTable::OnTableMessage(int nSeat, const CWireBody& body, const CReplyTo& to) {
    using M = SrvTableMessage;
    // The sign is tested first, since a negative length would turn into a huge number in the
    // casts. The data must also fit the body actually received; FALSE makes the whole request
    // malformed.
    const int32_t n = body.Word(M::W_LENGTH);
    if (n < 0 || static_cast<DWORD>(n) > M::MAX_DATA || M::HEAD + static_cast<DWORD>(n) > body.Size())
        return FALSE;
    const DWORD dwKind = static_cast<DWORD>(body.Word(M::W_KIND));
    const BYTE* pData = body.Data() + M::HEAD;
    const CWireBody data(pData, static_cast<DWORD>(n));
    const DWORD dwUser = m_seats[nSeat].dwUser;
    // A message about a chair is relayed only from the player in that chair.
    const BOOL bOwnChair = data.HasWords(1) && data.Word(0) == nSeat ? TRUE : FALSE;
    switch (dwKind) {
        case SRV_TM_PRESENT: {
            // Back: the clock no longer plays the seat.
            if (m_seats[nSeat].bAway && m_seats[nSeat].dwLink != 0) {
                m_seats[nSeat].bAway = FALSE;
                Rules().m_dwSeatState[nSeat] &= ~static_cast<DWORD>(SEAT_STATE_AWAY);
            }
            CWireRecord chair(4);
            chair.Put(0, nSeat);
            NotifyOthers(nSeat, FALSE, SRV_GN_TABLE_MESSAGE,
                         SrvMakeTableMessage(m_cfg.nRoomId, dwUser, SRV_TM_BACK, chair.Bytes().data(), 4));
            break;
        }
        case SRV_TM_STUCK:
            // Three in a row: the clock-out rule plays the seat's turn now.
            WriteLog("table %d: seat %d says its clock stays at 0 (%d in a row)", m_nTableNo, nSeat,
                     m_seats[nSeat].nStuck + 1);
            // The first two messages in a row are just logged. The third acts if it is this seat's
            // turn, and the count starts again.
            if (++m_seats[nSeat].nStuck >= 3 && m_phase == PHASE_TURN && m_nTurnSeat == nSeat) {
                m_seats[nSeat].nStuck = 0;
                ClockOut(nSeat);
            }
            break;
        case SRV_TM_GAME_WIN:
            WriteLog("table %d: seat %d sent the test command message; ignored", m_nTableNo, nSeat);
            break;
        case SRV_TM_SHARED:
            WriteLog("table %d: seat %d (user %lu) shares a screenshot", m_nTableNo, nSeat, UL(dwUser));
            break;
        case SRV_TM_AUTO_ON:
        case SRV_TM_AUTO_OFF:
            if (bOwnChair)
                NotifyAll(SRV_GN_TABLE_MESSAGE,
                          SrvMakeTableMessage(m_cfg.nRoomId, dwUser, dwKind, pData, static_cast<DWORD>(n)));
            else
                WriteLog("table %d: auto-play message from seat %d about another chair dropped", m_nTableNo,
                         nSeat);
            break;
        case SRV_TM_WILD_PENDING:
        case SRV_TM_WILD_DECISION: {
            // The server's own form: the code is the kind, the body the 32 data bytes.
            const char* pszWhy = WildMessageRefusal(nSeat, dwKind, data);
            if (pszWhy != nullptr) {
                WriteLog("table %d: wild-tile message %lu from seat %d dropped: %s", m_nTableNo, UL(dwKind),
                         nSeat, pszWhy);
                break;
            }
            if (dwKind == SRV_TM_WILD_PENDING) {
                // Starts the wait for the decision. Until it comes, DoDiscard and DoFlower refuse
                // this seat, and Advance decides for it at the due time: 13000 ms from now with
                // nWildSeconds 10.
                m_wild = CWildTile();
                m_wild.nSeat = nSeat;
                m_wild.nTile = data.Word(1);
                m_wild.nRow = data.Word(2);
                m_wild.dwDue = GetTickCount() + static_cast<DWORD>((m_cfg.nWildSeconds + 3) * 1000);
            } else {
                // Decided: the seat's turn clock starts again for the lay-out or the discard.
                m_wild.bDecided = TRUE;
                Rules().SetActiveSeatTimed(nSeat, m_cfg.nTurnSeconds);
            }
            // Goes to everyone, the sender included, because both sides of the decision are shown
            // on all clients.
            NotifyAll(dwKind, WildData(pData, static_cast<DWORD>(n)));
            break;
        }
        default:
            WriteLog("table %d: table message kind %lu from seat %d dropped", m_nTableNo, UL(dwKind), nSeat);
            break;
    }
    // Also reached for messages that were dropped: the client is told that the message arrived,
    // not that it had an effect.
    Reply(to, SRV_RC_OK);
    return TRUE;
}

// Returns null when the message may pass, otherwise the reason for the log. The checks build on
// each other: length before words, tile number before its owner, then the state of the turn.
const char* CServerTable::WildMessageRefusal(int nSeat, DWORD dwKind, const CWireBody& data) {
    CMyGameTable& t = Rules();
    if (!data.HasWords(dwKind == SRV_TM_WILD_PENDING ? 3 : 4)) return "too short";
    if (data.Word(0) != nSeat) return "about another chair";
    const int tile = data.Word(1);
    if (!IsTileId(tile) || t.GetTileOwner(tile) != nSeat || t.GetTileState(tile) != CMJTable::TS_HAND)
        return "the tile is not in the seat's hand";
    if (dwKind == SRV_TM_WILD_PENDING) {
        if (!CanAct(nSeat)) return "not the seat's turn";
        // One announcement at a time: a second would replace the tile the decision is about.
        if (m_wild.nSeat >= 0) return "a wild tile waits already";
        if (t.m_nWildTile < 0 || t.GetKind(tile) != t.GetKind(t.m_nWildTile)) return "not a wild tile";
        return nullptr;
    }
    const int decision = data.Word(3);
    // The decision must concern the tile that was announced and may be given once.
    if (m_wild.nSeat != nSeat || m_wild.bDecided || m_wild.nTile != tile) return "no such wild tile waits";
    if (decision != 0 && decision != 1) return "a decision is 0 or 1";
    return nullptr;
}

BOOL CServerTable::BotWild(int nSeat, int nTile, BOOL bLay) {
    if (!CanAct(nSeat) || m_wild.nSeat >= 0) return FALSE;
    // The table sees the bot announce the tile and decide it, as a client would.
    NotifyAll(SRV_TM_WILD_PENDING, WildRecord(nSeat, nTile, 0, -1));
    NotifyAll(SRV_TM_WILD_DECISION, WildRecord(nSeat, nTile, 0, bLay ? 1 : 0));
    // m_wild is not set for a bot: the decision follows at once, and with an open announcement
    // these two calls would refuse.
    return bLay ? DoFlower(nSeat, nTile, nullptr) : DoDiscard(nSeat, nTile, nullptr, FALSE);
}

// ---------------------------------------------------------------- script

void CServerTable::ArmSteps() {
    // Runs the steps whose count has been reached. Each is copied and removed before it runs, so a
    // step that leads to another call here is not run twice. A failed script leaves the rest in
    // the list.
    while (!m_pending.empty() && m_pending.front().nAtStep <= m_nStepCount && !m_bStopped) {
        const CScriptStep step = m_pending.front();
        m_pending.erase(m_pending.begin());
        RunStep(step);
    }
}

// Some steps act now, such as a pushed state, a chat line or a dropped link. Moves a bot has to
// make are put aside in m_armed until BotTurn or BotClaims can use them.
void CServerTable::RunStep(const CScriptStep& step) {
    const int s = step.nSeat;
    switch (step.nAction) {
        case SA_PASS:
            // Holds from now on, also for later hands: neither EndHand nor a change of seat resets
            // it.
            m_bPassAll[s] = TRUE;
            return;
        case SA_PLAIN:
            m_bPlain[s] = TRUE;
            return;
        case SA_PUSH_HU_OFFER: {
            CWireRecord r(24);
            // The first words have one entry per seat, with 1 for the seat that is offered the
            // win. The tile and discarder come from m_claims, which DoDiscard fills before its
            // step for this purpose.
            r.Put(static_cast<DWORD>(s), 1);
            r.Put(4, m_claims.nTile);
            r.Put(5, m_claims.nDiscarder);
            NotifyAll(SRV_TM_HU_OFFER, r.Bytes());
            return;
        }
        case SA_PUSH_STATE:
            if (!PushState(s))
                WriteLog("table %d: script line %d: seat %d has no client", m_nTableNo, step.nLine, s);
            return;
        case SA_SAY:
            if (m_seats[s].kind == SEAT_PLAYER) {
                ScriptFail(step.nLine, "seat " + std::to_string(s) + " is a player, not a bot");
                return;
            }
            if (m_seats[s].kind != SEAT_BOT) {
                WriteLog("table %d: script line %d: seat %d has no bot to speak", m_nTableNo, step.nLine, s);
                return;
            }
            m_host.BotSays(*this, s, m_seats[s].dwUser, step.strText);
            return;
        case SA_DROP:
            if (m_seats[s].kind == SEAT_PLAYER && m_seats[s].dwLink != 0)
                m_host.DropLink(*this, m_seats[s].dwLink);
            else
                WriteLog("table %d: script line %d: seat %d has no client to drop", m_nTableNo, step.nLine,
                         s);
            return;
        default:
            if (m_seats[s].kind == SEAT_PLAYER) {
                // A bot never plays for a seated human.
                ScriptFail(step.nLine, "seat " + std::to_string(s) + " is a player, not a bot");
                return;
            }
            // The two lists grow together: an armed step and its used mark share an index.
            m_armed.push_back(step);
            m_consumed.push_back(FALSE);
            return;
    }
}

// Adds a step while the table runs and returns the script error, or an empty text if there is
// none. A step for a later count is sorted in behind those of the same count; one already due runs
// before the table is pumped.
std::string CServerTable::InjectStep(const CScriptStep& step) {
    if (m_bStopped) return "the table stopped: " + m_strScriptError;
    CScriptStep now = step;
    if (now.nAtStep > m_nStepCount) {
        m_pending.push_back(now);
        std::stable_sort(m_pending.begin(), m_pending.end(),
                         [](const CScriptStep& a, const CScriptStep& b) { return a.nAtStep < b.nAtStep; });
    } else {
        RunStep(now);
    }
    Pump();
    return m_strScriptError;
}

// Stops the table for good at the first mistake; later ones do not replace its text. Advance and
// OnGameRequest both look at m_bStopped. A line number of 0 or less leaves the "line" prefix out.
void CServerTable::ScriptFail(int nLine, const std::string& why) {
    if (m_bStopped) return;
    m_strScriptError = (nLine > 0 ? "line " + std::to_string(nLine) + ": " : std::string()) + why;
    m_bStopped = TRUE;
    WriteLog("table %d: the script stops the table: %s", m_nTableNo, m_strScriptError.c_str());
    m_host.OnScriptError(*this, m_strScriptError);
}

// Finds the seat's first unused step of one sort: moves on its own turn when bTurn is TRUE, claims
// on a discard when it is FALSE. The pointer holds only until another step is armed.
const CScriptStep* CServerTable::ArmedFor(int nSeat, BOOL bTurn) {
    for (size_t i = 0; i < m_armed.size(); ++i) {
        if (m_consumed[i] || m_armed[i].nSeat != nSeat) continue;
        const int a = m_armed[i].nAction;
        const BOOL bClaim = a == SA_PENG || a == SA_GANG || a == SA_CHI || a == SA_HU ? TRUE : FALSE;
        if (bClaim != bTurn) return &m_armed[i];
    }
    return nullptr;
}

void CServerTable::Consume(const CScriptStep* pStep) {
    // Steps are marked and not erased, so the indexes of the two lists keep matching. The pointer
    // must be the one ArmedFor gave, not one to a copy.
    const size_t i = static_cast<size_t>(pStep - m_armed.data());
    if (i < m_consumed.size()) m_consumed[i] = TRUE;
}

// Tests the claim before making it, because Claim would take a wrong one as a pass and the
// script's mistake would go unnoticed. TRUE says that the claim was made; it may still wait behind
// a higher one.
BOOL CServerTable::ScriptClaim(int nSeat, const CScriptStep& step) {
    CMyGameTable& t = Rules();
    const int d = m_claims.nDiscarder, tile = m_claims.nTile;
    const std::vector<int> h = HeldOfKind(nSeat, t.GetKind(tile));
    int32_t rec[kClaimWords];
    switch (step.nAction) {
        case SA_HU:
            MakeRecord(rec, nSeat, d, tile, 1, 0, -1, 0);
            if (!ValidateClaim(CLAIM_HU, rec)) return FALSE;
            Claim(nSeat, CLAIM_HU, rec, nullptr);
            return TRUE;
        case SA_GANG:
            if (h.size() < 3) return FALSE;
            MakeRecord(rec, nSeat, d, tile, h[0], h[1], h[2], 1);
            if (!ValidateClaim(CLAIM_GANG, rec)) return FALSE;
            Claim(nSeat, CLAIM_GANG, rec, nullptr);
            return TRUE;
        case SA_PENG: {
            const std::vector<int> wild =
                t.m_nWildTile >= 0 ? HeldOfKind(nSeat, t.GetKind(t.m_nWildTile)) : std::vector<int>();
            if (h.size() >= 2)
                MakeRecord(rec, nSeat, d, tile, h[0], h[1], -1, 0);
            else if (!h.empty() && !wild.empty())
                MakeRecord(rec, nSeat, d, tile, h[0], wild[0], -1, 0);
            else
                return FALSE;
            if (!ValidateClaim(CLAIM_PENG, rec)) return FALSE;
            Claim(nSeat, CLAIM_PENG, rec, nullptr);
            return TRUE;
        }
        case SA_CHI: {
            // The first pair the rules accept.
            const std::vector<int> held = SeatHand(nSeat);
            for (size_t i = 0; i < held.size(); ++i)
                for (size_t j = i + 1; j < held.size(); ++j) {
                    MakeRecord(rec, nSeat, d, tile, held[i], held[j], -1, 0);
                    if (ValidateClaim(CLAIM_CHI, rec)) {
                        Claim(nSeat, CLAIM_CHI, rec, nullptr);
                        return TRUE;
                    }
                }
            return FALSE;
        }
        default:
            return FALSE;
    }
}

// Makes the scripted move through the same methods as a player's request. FALSE means the seat
// cannot make it now, and BotTurn then stops the table with the script's line.
BOOL CServerTable::ScriptTurn(int nSeat, const CScriptStep& step) {
    CMyGameTable& t = Rules();
    switch (step.nAction) {
        case SA_ZIMO:
            // After a peng or chi there is no taken tile, so a scripted self-drawn win fails
            // there.
            return m_nLastTaken[nSeat] >= 0 && DoSelfDrawnWin(nSeat, m_nLastTaken[nSeat], nullptr) ? TRUE
                                                                                                   : FALSE;
        case SA_DISCARD: {
            const std::vector<int> held =
                step.nKind >= 0 ? HeldOfKind(nSeat, step.nKind) : std::vector<int>();
            // The script names either a kind, of which the first held tile goes, or one tile by
            // its id. A kind that is not held becomes -1, which DoDiscard refuses.
            return DoDiscard(nSeat, step.nKind >= 0 ? (held.empty() ? -1 : held[0]) : step.nTile, nullptr,
                             FALSE);
        }
        case SA_FLOWER: {
            const int pizi = t.m_nPiziTile >= 0 ? t.GetKind(t.m_nPiziTile) : 0;
            for (int kind : {static_cast<int>(CMyGameTable::RED_DRAGON_KIND), pizi}) {
                const std::vector<int> held = kind > 0 ? HeldOfKind(nSeat, kind) : std::vector<int>();
                if (!held.empty()) return DoFlower(nSeat, held[0], nullptr);
            }
            return FALSE;
        }
        case SA_WILD_LAY:
        case SA_WILD_DISCARD: {
            const std::vector<int> wild =
                t.m_nWildTile >= 0 ? HeldOfKind(nSeat, t.GetKind(t.m_nWildTile)) : std::vector<int>();
            return !wild.empty() && BotWild(nSeat, wild[0], step.nAction == SA_WILD_LAY ? TRUE : FALSE)
                       ? TRUE
                       : FALSE;
        }
        case SA_GANG4:
        case SA_CONCEALED:
        case SA_ADDED:
            // Goes through the kinds from the lowest and makes the first gang the rules accept, so
            // a script cannot choose between two that are possible.
            for (int k = 1; k < MJ_KIND_SLOTS; ++k) {
                const std::vector<int> h = HeldOfKind(nSeat, k);
                if (step.nAction == SA_GANG4 && h.size() >= 3 && DoSelfGang(nSeat, h[2], h[0], h[1], nullptr))
                    return TRUE;
                if (step.nAction == SA_CONCEALED && h.size() == 4 &&
                    DoConcealedGang(nSeat, h[3], h.data(), nullptr))
                    return TRUE;
                if (step.nAction != SA_ADDED || h.size() != 1) continue;
                for (const MJMeldRecord& p : t.m_arrPeng[nSeat]) {
                    if (t.GetKind(p.nTiles[0]) != k && t.GetKind(p.nTiles[1]) != k) continue;
                    const int own[3] = {p.nTiles[0], p.nTiles[1], p.nTiles[2]};
                    if (DoAddedGang(nSeat, h[0], own, nullptr)) return TRUE;
                }
            }
            return FALSE;
        default:
            return FALSE;
    }
}

void CServerTable::CheckHandEnd(const std::vector<BYTE>& result) {
    if (!m_cfg.pScript) return;
    // The hand just played is not counted yet, so the first hand is 1 here while m_nHandsPlayed is
    // still 0.
    const int nHand = m_nHandsPlayed + 1;
    const CWireBody r(result.data(), static_cast<DWORD>(result.size()));
    const BOOL bDrawn = (static_cast<DWORD>(r.Word(0)) & OUTCOME_DRAWN) != 0 ? TRUE : FALSE;
    // A hand may have several expectations, for instance one for each of two winning seats. A
    // negative seat expects a drawn hand; otherwise the result must not be drawn and the seat's
    // word from 129 on must not be 0.
    for (const CHandEnd& e : m_cfg.pScript->ends) {
        if (e.nHand != nHand) continue;
        const BOOL bHeld =
            e.nSeat < 0 ? bDrawn : (!bDrawn && r.Word(129 + static_cast<DWORD>(e.nSeat)) != 0 ? TRUE : FALSE);
        if (!bHeld)
            ScriptFail(e.nLine, "hand " + std::to_string(nHand) + " did not end " +
                                    (e.nSeat < 0 ? std::string("drawn")
                                                 : "with seat " + std::to_string(e.nSeat) + " winning"));
        else
            WriteLog("table %d: hand %d ended as the script expects", m_nTableNo, nHand);
    }
}
