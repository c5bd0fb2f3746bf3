// One table of the stand-in game server: its four seats (players on links,
// bots), the hand as the rules library runs it, the claim round after each
// discard, the time-outs and the records each seat is sent. No sockets:
// everything a table sends goes through its host, so tests drive a table
// directly. A table is used from one thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rules/MyGameTable.h"
#include "rules/SeatState.h"
#include "rules/TableStatus.h"
#include "tools/server/BotHand.h"
#include "tools/server/ServerWire.h"
#include "tools/server/TableScript.h"

// Where an answer goes: the link, the number of the message it answers, that
// message's code, and a fault a test asked for on this answer.
struct CReplyTo {
    DWORD dwLink = 0;
    DWORD dwSeq = 0;
    DWORD dwCode = 0;
    BOOL bWaits = FALSE;
    int nFault = 0;
    DWORD dwFaultArg = 0;
};

class CServerTable;

class ITableHost {
public:
    virtual ~ITableHost() = default;
    // Answers a request that waits; a table never calls it for one that does not.
    virtual void SendReply(const CReplyTo& to, DWORD dwResult, const std::vector<BYTE>& body) = 0;
    virtual void SendNotify(DWORD dwLink, DWORD dwCode, const std::vector<BYTE>& body) = 0;
    // After every step that moved tiles.
    virtual void OnTableStep(const CServerTable&) {}
    // When a hand has ended, with the result record every seat was sent.
    virtual void OnHandEnd(const CServerTable&, const std::vector<BYTE>&) {}
    // The score and silver a user sits down with (the table's defaults come in).
    virtual void SeatStart(const CServerTable&, int /*nSeat*/, DWORD /*dwUser*/, int32_t* /*pnScore*/,
                           int32_t* /*pnSilver*/) {}
    // The user id of the bot a seat takes; 0 for the table's own numbering.
    virtual DWORD BotUser(const CServerTable&, int /*nSeat*/) { return 0; }
    // A hand was dealt.
    virtual void OnHandStart(const CServerTable&) {}
    // The table would not deal: the round-start code and the seat that stopped it.
    virtual void OnHandRefused(const CServerTable&, int /*nCode*/, int /*nSeat*/) {}
    // A script step drops a seat's client (as the server drops a misbehaving one).
    virtual void DropLink(const CServerTable&, DWORD /*dwLink*/) {}
    // The table's script failed: the table stopped.
    virtual void OnScriptError(const CServerTable&, const std::string& /*why*/) {}
    // A bot of the table says a chat line (GBK), as a player's chat request would.
    virtual void BotSays(const CServerTable&, int /*nSeat*/, DWORD /*dwUser*/, const std::string& /*text*/) {}
};

struct CTableConfig {
    int nRoomId = 1;
    int nBots = 3;           // bots a table takes; they fill the empty seats once 4 - nBots players sit
    DWORD dwBotDelayMs = 0;  // how long a bot takes to act; 0: at once
    int nTurnSeconds = 15;   // the client's clock for a turn; the server acts for a silent player 3 s later
    int nClaimSeconds = 4;   // the claim window, which closes 500 ms before its end
    uint32_t nSeed = 0;      // 0: the rules' own shuffle, dice and first banker
    std::vector<int> fixedWall;    // the wall order of every hand (136 ids), or empty
    int nFixedDice[2] = {0, 0};    // 1-6 each, or 0
    int nFixedBanker = -1;         // the first hand's banker, or -1
    DWORD dwBotUserBase = 900000;  // a bot's user id: base + 4 x table + seat
    int nStartScore = 0;
    int nStartSilver = 100000;
    int nWildSeconds = 5;     // the clients' clock for a wild-tile decision
    int nEscapeUnits = 16;    // silver units (and score) a player loses for leaving a running hand
    int nMinSilver = 1;       // the least silver a seat must hold to be dealt in
    BOOL bRobAdded = FALSE;   // an added gang may be robbed (off in the game's own rule options)
    BOOL bAwayWaits = FALSE;  // an away seat's turn waits for its turn clock (a client may come back)
    // Bot decisions, pushes, hand count and expected ends; null for none.
    std::shared_ptr<const CTableScript> pScript;
};

// Takes a script's wall or seed, banker, dice and clocks into a table's configuration.
void SrvApplyScript(const std::shared_ptr<const CTableScript>& pScript, CTableConfig* pCfg);

class CServerTable {
public:
    enum : int { SEATS = 4 };
    enum SeatKind { SEAT_EMPTY, SEAT_PLAYER, SEAT_BOT };
    struct CSeat {
        SeatKind kind = SEAT_EMPTY;
        DWORD dwUser = 0;
        DWORD dwLink = 0;          // 0: no link (a bot, or a player whose link is gone)
        BOOL bAway = FALSE;        // a player the server plays for until the hand ends
        int nStuck = 0;            // "my clock stays at 0" messages in a row
        int32_t nStartSilver = 0;  // the silver it sat down with
    };
    struct CLooker {
        DWORD dwUser = 0;
        DWORD dwLink = 0;
        int nSeat = 0;
        BOOL bAsked = FALSE;  // a view-hand question waits for its answer
    };
    // PHASE_ROB: an added gang waits while the seats that may rob it decide.
    enum Phase { PHASE_IDLE, PHASE_TURN, PHASE_CLAIMS, PHASE_ROB };

    CServerTable(int nTableNo, const CTableConfig& cfg, ITableHost& host);
    ~CServerTable();
    CServerTable(const CServerTable&) = delete;
    CServerTable& operator=(const CServerTable&) = delete;

    // ---- seats ----
    // Seats a player who entered on a link. Answers SRV_RC_ENTERED, or the
    // code of the refusal: the seat is taken, or a hand runs.
    DWORD Enter(DWORD dwUser, int nSeat, DWORD dwLink);
    // After the enter reply went out: bots take the empty seats and show they are ready.
    void AfterEnter();
    // The player leaves (or its link is gone): between hands the seat is
    // freed; in a hand the server plays it to the end (and frees it then).
    void Leave(int nSeat, BOOL bLinkLost);
    void Ready(int nSeat);
    // A player whose link was lost comes back to its seat of a running hand:
    // answers SRV_RC_REENTERED and the seat's table state in *pState, or a
    // refusal (0 when this is no return).
    DWORD Return(DWORD dwUser, int nSeat, DWORD dwLink, std::vector<BYTE>* pState);
    // A looker-on at a seat: while a hand runs SRV_RC_LOOKING_ON and the
    // hidden table state in *pState; at a table between hands SRV_RC_ENTERED
    // and the table's base record, as a player entering gets (the client
    // takes 210220 for a running hand); or a refusal.
    DWORD LookOn(DWORD dwUser, int nSeat, DWORD dwLink, std::vector<BYTE>* pState);
    // After the reply of Return or LookOn went out: the table state follows
    // while a hand runs (between hands there is none to send).
    void AfterReturn(DWORD dwLink);
    void StopLooking(DWORD dwLink);
    // A looker-on's view-hand question (229550) and its link.
    void AskViewHand(DWORD dwLink, const CWireBody& body);
    // Bots in every seat for nHands hands, started at once (tests, benchmark).
    void PlayBotHands(int nHands);

    // ---- play ----
    enum RequestResult { REQUEST_DONE, REQUEST_MALFORMED, REQUEST_UNKNOWN };
    // A game request (or table message) from the player at nSeat. Every
    // request that waits is answered (now, or when the claims are over),
    // except a malformed one: its caller drops the link.
    RequestResult OnGameRequest(int nSeat, DWORD dwCode, const CWireBody& body, const CReplyTo& to);
    static BOOL IsRequestCode(DWORD dwCode);
    // A script step from outside (the push port); "" or why it was refused.
    std::string InjectStep(const CScriptStep& step);
    // The seat's table state (211160) now; FALSE without such a player.
    BOOL PushState(int nSeat);
    // Why the script stopped the table; empty while it runs.
    const std::string& GetScriptError() const { return m_strScriptError; }
    int GetStepCount() const { return m_nStepCount; }
    // The table state record of a seat (a looker-on's is hidden).
    std::vector<BYTE> MakeTableState(int nSeat, BOOL bHide);
    // The tiles a seat holds (hand order of the rules).
    std::vector<int> SeatHand(int nSeat);
    // Bots and time-outs by the platform clock; call it now and then.
    void Tick();

    // ---- state ----
    int GetTableNo() const { return m_nTableNo; }
    int GetRoomId() const { return m_cfg.nRoomId; }
    const CSeat& GetSeat(int nSeat) const { return m_seats[nSeat]; }
    const std::vector<CLooker>& GetLookers() const { return m_lookers; }
    // A wild tile announced and not yet carried out: its seat (-1 none).
    int GetWildSeat() const { return m_wild.nSeat; }
    Phase GetPhase() const { return m_phase; }
    BOOL IsHandRunning() const { return m_phase != PHASE_IDLE ? TRUE : FALSE; }
    int GetHandsPlayed() const { return m_nHandsPlayed; }
    int GetBotHandsLeft() const { return m_nBotHandsLeft; }
    int CountPlayers() const;
    BOOL IsSeatReady(int nSeat) const;
    // The silver a seat's user carries (0 for an empty seat); setting it
    // changes what the next hand settles with.
    int32_t GetSeatSilver(int nSeat) const;
    void SetSeatSilver(int nSeat, int32_t nSilver);
    int32_t GetSeatScore(int nSeat) const;
    // The base silver a notice of a seat's silver names (211600 word 5): the
    // running hand's, else the one the next hand plays for at the seats'
    // silver now (what the last result named, unless silver came or went);
    // 0 while a seat is empty.
    int32_t GetNamedBase();
    // A seat's silver notice (211600) of the table's links, naming that base;
    // between hands the table keeps it as the base it last named.
    std::vector<BYTE> MakeSilverNotice(int nSeat, int nKind, int32_t nAmount);
    // The enter reply's record (TableBaseRecord, 1096 bytes).
    std::vector<BYTE> MakeBaseRecord();
    CMyGameTable& Rules();
    const CMyGameTable& Rules() const;

private:
    class CRules;
    enum ClaimKind { CLAIM_NONE, CLAIM_PENG, CLAIM_CHI, CLAIM_GANG, CLAIM_HU };
    enum ClaimState { CS_NONE, CS_OPEN, CS_CLAIMED, CS_RETAKE };
    struct CClaimRound {
        int nDiscarder = -1;
        int nTile = -1;
        int nState[SEATS] = {};
        int nKind[SEATS] = {};
        int nPriority[SEATS] = {};
        int32_t rec[SEATS][CMJTable::CR_WORDS] = {};
        DWORD dwRetakeDue = 0;
    };

    // Seats.
    BOOL IsAuto(int nSeat) const;
    void SeatUser(int nSeat, SeatKind kind, DWORD dwUser, DWORD dwLink);
    void FreeSeat(int nSeat);
    void FillBots();
    // Between hands, once seats changed hands: a base other than the one last
    // named goes to the table's links (a 211600 of kind 0, which moves no
    // silver), so that the next hand plays for the base its players read.
    void NameChangedBase();
    void MarkReady(int nSeat);
    DWORD BotUserId(int nSeat) const;

    // Sending.
    void Reply(const CReplyTo& to, DWORD dwResult, const std::vector<BYTE>& body = {});
    void NotifySeat(int nSeat, DWORD dwCode, const std::vector<BYTE>& body);
    void NotifyAll(DWORD dwCode, const std::vector<BYTE>& body);
    // Every player but nActor; with bEchoActor the actor too (the server acted for it).
    void NotifyOthers(int nActor, BOOL bEchoActor, DWORD dwCode, const std::vector<BYTE>& body);
    std::vector<BYTE> Head(int nSeat, DWORD nSize) const;
    CClaimFields ClaimFields(int nSeat, int nOther, int nTile) const;
    void Step();

    // The hand.
    void Pump();
    BOOL Advance();
    void StartHand();
    void DrawnHand();
    void BeginTurn(int nSeat, BOOL bNeedDraw);
    BOOL CanAct(int nSeat);

    // Actions; each answers TRUE when it changed the table. A null reply
    // means the server acted (for a bot, or for a silent player).
    BOOL DoDraw(int nSeat, const CReplyTo* pTo, BOOL bEcho);
    BOOL DoDiscard(int nSeat, int nTile, const CReplyTo* pTo, BOOL bEcho);
    BOOL DoFlower(int nSeat, int nTile, const CReplyTo* pTo);
    // The clock-out rule: the seat's drawn tile is discarded (drawn first when due).
    void ClockOut(int nSeat);
    // A bot announces a wild tile and decides it at once.
    BOOL BotWild(int nSeat, int nTile, BOOL bLay);
    void EndHand(BOOL bAborted);
    // The base the next hand plays for at the seats' silver now.
    int32_t NextSilverBase();
    // Refills bots short of silver; the caller tells the seats (211600 bodies).
    std::vector<std::vector<BYTE>> TopUpBots();
    void RefuseHand(int nCode, int nSeat, const RoundStartArgs& a);
    void AbortHand(int nLeaver);
    void OnViewHandAnswer(int nSeat, const CWireBody& body);
    void NotifyLookers(int nExceptSeat, DWORD dwCode, const std::vector<BYTE>& body);
    int SeatOfLink(DWORD dwLink, BOOL* pbLooker) const;
    // Script.
    void ArmSteps();
    void RunStep(const CScriptStep& step);
    void ScriptFail(int nLine, const std::string& why);
    // The armed decision of a bot for this moment (claims or its turn), or null.
    const CScriptStep* ArmedFor(int nSeat, BOOL bTurn);
    void Consume(const CScriptStep* pStep);
    BOOL ScriptClaim(int nSeat, const CScriptStep& step);
    BOOL ScriptTurn(int nSeat, const CScriptStep& step);
    void CheckHandEnd(const std::vector<BYTE>& result);
    // Why a wild-tile table message of the seat is refused, or null.
    const char* WildMessageRefusal(int nSeat, DWORD dwKind, const CWireBody& data);
    BOOL DoConcealedGang(int nSeat, int nTile, const int* pOwn, const CReplyTo* pTo);
    BOOL DoAddedGang(int nSeat, int nTile, const int* pOwn, const CReplyTo* pTo);
    // Robbing an added gang: the round opens when a seat may rob it (TRUE), a
    // robber's win (way 4), a pass, and the gang carried out when none robbed.
    BOOL OpenRobRound(int nSeat, int nTile, const int* pOwn, const CReplyTo* pTo);
    BOOL RobGang(int nSeat, const CReplyTo* pTo);
    void PassRob(int nSeat);
    BOOL AdvanceRob(DWORD dwNow);
    void LayAddedGang(int nSeat, int nTile, const int* pOwn, const CReplyTo* pTo, BOOL bAnnounced);
    // The kind of the indicator (the wall's tile at the far end), whose three tiles make a gang; -1 none.
    int RiffKind();
    BOOL DoSelfGang(int nSeat, int nTile, int nA, int nB, const CReplyTo* pTo);
    BOOL DoSelfDrawnWin(int nSeat, int nTile, const CReplyTo* pTo);
    // The draw answer's flags: 8 when the tile just taken wins.
    int WinFlags(int nSeat, int nTile);
    // A replacement from the far end after a gang; answers its tile, or -1 when the hand ended.
    int DrawReplacement(int nSeat, const CReplyTo* pTo, int* pWallIndex);

    // The claim round.
    void OpenClaims(int nDiscarder, int nTile);
    void Claim(int nSeat, int nKind, const int32_t* pRec, const CReplyTo* pTo);
    void Pass(int nSeat);
    void Resolve();
    void EndClaims();
    BOOL ValidateClaim(int nKind, const int32_t* pRec);
    void ExecuteClaim(int nSeat, const CReplyTo* pTo);
    void ExpireClaims();
    int Potential(int nSeat);
    BOOL IsBlocked(int nSeat);
    void RefuseHeldDraw();

    // Bots. A bot wins when it may, lays aside what can never win, and
    // otherwise keeps its hand as close to a win as it can (BotHand.h).
    BOOL BotTurn(int nSeat);
    void BotClaims();
    std::vector<int> HeldOfKind(int nSeat, int nKind);
    // A bot a script makes plain: the rules' own choices, no aim (the hu is taken before).
    BOOL PlainBotTurn(int nSeat);
    void PlainBotClaim(int nSeat);
    BOOL IsBotJunk(int nKind);
    BOOL IsBotWild(int nKind);
    CBotHand BotView(int nSeat);
    void TakeFromBotHand(CBotHand* pHand, int nTile);
    void AddBotMeld(CBotHand* pHand, int nKind, BOOL bChi);
    // The tile the bot lets go (-1 when it holds only wild tiles) and the reach it leaves.
    int BotDiscardChoice(int nSeat, const CBotHand& hand, CBotReach* pReach);
    // The reach once the own tiles went into a set of nKind, and (bDiscards)
    // the seat has let its best tile go.
    CBotReach BotReachAfterMeld(int nSeat, const CBotHand& hand, const std::vector<int>& own, int nKind,
                                BOOL bChi, BOOL bDiscards);

    // Requests of a player.
    BOOL OnDiscardRequest(int nSeat, const CWireBody& body, const CReplyTo& to);
    BOOL OnDrawRequest(int nSeat, const CWireBody& body, const CReplyTo& to);
    BOOL OnClaimRequest(int nSeat, DWORD dwCode, const CWireBody& body, const CReplyTo& to);
    BOOL OnGangRequest(int nSeat, DWORD dwCode, const CWireBody& body, const CReplyTo& to);
    BOOL OnFlowerRequest(int nSeat, const CWireBody& body, const CReplyTo& to);
    BOOL OnHuRequest(int nSeat, const CWireBody& body, const CReplyTo& to);
    BOOL OnPassRequest(int nSeat, const CWireBody& body, const CReplyTo& to);
    BOOL OnTableMessage(int nSeat, const CWireBody& body, const CReplyTo& to);

    int m_nTableNo;
    CTableConfig m_cfg;
    ITableHost& m_host;
    std::unique_ptr<CRules> m_pRules;
    CSeat m_seats[SEATS];

    Phase m_phase = PHASE_IDLE;
    DWORD m_dwPhaseTick = 0;  // when the current actor got its turn (bots wait their delay from here)
    int m_nTurnSeat = -1;
    BOOL m_bNeedDraw = FALSE;
    int m_nLastTaken[SEATS] = {-1, -1, -1, -1};  // the tile each seat took last (-1 after a claim)
    CClaimRound m_claims;
    CReplyTo m_heldDraw;  // a draw asked for while the claims were still open
    BOOL m_bHeldDraw = FALSE;
    int m_nHandsPlayed = 0;
    // The base the table's links last read: the hand's at its deal, then the
    // result's, then each silver notice's; 0 before the first deal.
    int32_t m_nNamedBase = 0;
    int m_nBotHandsLeft = 0;
    BOOL m_bPumping = FALSE;
    std::vector<CLooker> m_lookers;
    // A wild tile announced (19840340) and then decided (19840341).
    struct CWildTile {
        int nSeat = -1;
        int nTile = -1;
        int nRow = 0;
        BOOL bDecided = FALSE;
        DWORD dwDue = 0;  // the server decides when the seat has not by then
    };
    CWildTile m_wild;
    struct CRobRound {
        int nGangSeat = -1;
        int nTile = -1;
        int nOwn[3] = {-1, -1, -1};
        BOOL bOpen[SEATS] = {};  // may still rob
        BOOL bRetake = FALSE;    // nobody robbed: the gang seat's client takes again
        DWORD dwRetakeDue = 0;
    };
    CRobRound m_rob;
    // Script.
    std::vector<CScriptStep> m_pending;  // not armed yet, in order
    std::vector<CScriptStep> m_armed;
    std::vector<BOOL> m_consumed;  // parallel to m_armed
    BOOL m_bPassAll[SEATS] = {};
    BOOL m_bPlain[SEATS] = {};  // the bot plays the rules' own choices (a script's "plain")
    int m_nStepCount = 0;
    std::string m_strScriptError;
    BOOL m_bStopped = FALSE;

    // The game requests, by code.
    struct CRequestEntry {
        DWORD dwCode;
        DWORD nMinSize;
        BOOL (CServerTable::*pHandler)(int nSeat, DWORD dwCode, const CWireBody& body, const CReplyTo& to);
    };
    static const CRequestEntry s_requests[];
    BOOL DispatchDiscard(int s, DWORD, const CWireBody& b, const CReplyTo& t) {
        return OnDiscardRequest(s, b, t);
    }
    BOOL DispatchDraw(int s, DWORD, const CWireBody& b, const CReplyTo& t) { return OnDrawRequest(s, b, t); }
    BOOL DispatchFlower(int s, DWORD, const CWireBody& b, const CReplyTo& t) {
        return OnFlowerRequest(s, b, t);
    }
    BOOL DispatchHu(int s, DWORD, const CWireBody& b, const CReplyTo& t) { return OnHuRequest(s, b, t); }
    BOOL DispatchPass(int s, DWORD, const CWireBody& b, const CReplyTo& t) { return OnPassRequest(s, b, t); }
    BOOL DispatchTableMessage(int s, DWORD, const CWireBody& b, const CReplyTo& t) {
        return OnTableMessage(s, b, t);
    }
    BOOL DispatchIgnored(int, DWORD, const CWireBody&, const CReplyTo&) { return TRUE; }
    BOOL DispatchViewHand(int s, DWORD dwCode, const CWireBody& b, const CReplyTo&);
};

// Turns of the platform tick count into the wrapping difference the tables use.
inline BOOL SrvTickReached(DWORD dwNow, DWORD dwDue) {
    return static_cast<int32_t>(dwNow - dwDue) >= 0 ? TRUE : FALSE;
}
