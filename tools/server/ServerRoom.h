// The room of the stand-in server beyond its tables: who is in it (from the
// room scenario, when the settings name one), and the framework requests a
// client makes besides playing: chat, calls, force-quit requests and their
// answers, the leave rules, the safe box, the welfare grant, and the match
// room with its timeline on the platform clock.
//
// No sockets: it answers and notifies through its host, so tests and the
// fuzz target drive it directly. Every body is untrusted: each handler
// checks the body's length and that the body names the caller's own user,
// room, table and seat before it reads anything else. Used from the server
// thread only.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tools/scenario/RoomScenario.h"
#include "tools/server/ServerTable.h"
#include "tools/server/ServerWelfare.h"
#include "tools/server/ServerWire.h"

// Where a link stands in a match room.
enum RoomMatchPlace : int { MATCH_NONE = 0, MATCH_IN_ROOM, MATCH_ENTERED };

// A link as the room sees it.
struct CRoomLink {
    DWORD dwLink = 0;
    DWORD dwUser = 0;  // 0: the link has not said who it is
    int nTable = -1;   // the table and seat it plays at, or its place in the match
    int nSeat = -1;
    BOOL bSeated = FALSE;  // at one of the server's tables
    int nMatch = MATCH_NONE;
};

class IRoomHost {
public:
    virtual ~IRoomHost() = default;
    virtual void SendReply(const CReplyTo& to, DWORD dwResult, const std::vector<BYTE>& body) = 0;
    virtual void SendNotify(DWORD dwLink, DWORD dwCode, const std::vector<BYTE>& body) = 0;
    // Every link that entered a table or the match room.
    virtual std::vector<CRoomLink> RoomLinks() = 0;
    virtual CServerTable* GetTable(int nTable) = 0;
    // A link's place in the match room changed.
    virtual void SetMatchPlace(DWORD dwLink, DWORD dwUser, int nMatch, int nTable, int nSeat) = 0;
    // The other players let a player go: its link leaves the table.
    virtual void LeaveTable(DWORD dwLink) = 0;
};

// The code the keypad makes of a password and a key word: the sum of the
// password's 4-digit groups (from the left, the last one shorter) plus the
// key word's quotient and remainder by 10000, in wrapping 32-bit arithmetic.
int32_t SrvProtectionCode(const std::string& strPassword, int32_t nKeyWord);

class CServerRoom {
public:
    enum Verdict {
        ROOM_DONE,       // handled (answered when it waits)
        ROOM_BAD_VALUE,  // refused for a value the client should not send (answered 1011 when it waits)
        ROOM_MALFORMED,  // too short, or naming a user, room, table or seat not the caller's: drop the link
    };

    // pScenario may be null (and must outlive the room). The server's clock
    // starts at tNow (seconds since 1970), or with the platform's when it is -1.
    CServerRoom(const CRoomScenario* pScenario, int nRoomId, IRoomHost& host, int64_t tNow = -1);
    CServerRoom(const CServerRoom&) = delete;
    CServerRoom& operator=(const CServerRoom&) = delete;

    static BOOL IsRoomCode(DWORD dwCode);
    // One request of a code IsRoomCode names. *pWhy says why a request was refused.
    Verdict OnRequest(const CRoomLink& from, DWORD dwCode, const CWireBody& body, const CReplyTo& to,
                      std::string* pWhy);
    // The match timeline.
    void Tick();

    // ---- the tables and the links ask
    int GetRoomId() const { return m_nRoomId; }
    BOOL IsMatchRoom() const;
    // The scenario's values for a user who sits down, and the user a bot seat takes.
    void SeatStart(int nTable, int nSeat, DWORD dwUser, int32_t* pnScore, int32_t* pnSilver);
    DWORD BotUser(int nTable, int nSeat) const;
    // A user took a seat (the leave wait and the grant minutes count from here).
    void OnEntered(DWORD dwUser);
    // A hand ended: rounds are counted, a force-quit request ends with it.
    void OnHandEnd(const CServerTable& table);
    // The leave request's answer: 10 to let the player go, else the refusal
    // with its body (210087 while a hand runs in a room that forbids it,
    // 210085 with the seconds left in a random-seat room).
    DWORD CheckLeave(const CRoomLink& from, std::vector<BYTE>* pBody);

    // ---- the server's clock and the welfare activity
    // Seconds since 1970 as the server counts them (moves with the platform's clock).
    int64_t Now() const;
    void SetClock(int64_t tNow);
    const CWelfareActivity& GetWelfare() const { return m_welfare; }
    // "key=value" of the push port; FALSE with the reason.
    BOOL SetWelfareKey(const std::string& keyValue, std::string* pError);
    // The answer to a configuration query for an activity: its result and body.
    DWORD WelfareQuery(int32_t nActivity, std::vector<BYTE>* pBody) const;

    // A bot's chat line, relayed as a player's is.
    void BotSays(DWORD dwUser, const std::string& text);

    // Tests: what the room holds of a user.
    int64_t GetSafeBox(DWORD dwUser) const;
    int64_t GetMovedToday(DWORD dwUser) const;

private:
    struct CUserState {
        const CScenarioUser* pScenario = nullptr;
        int64_t nSafeBox = 0;
        int64_t nMovedToday = 0;
        int64_t nMovedThisMonth = 0;
        int nWrongCodes = 0;
        BOOL bLocked = FALSE;
        DWORD dwLockedUntil = 0;
        int nWelfareClaims = 0;
        int nWelfareDate = 0;  // the server's day of nWelfareToday
        int nWelfareToday = 0;
        int nRounds = 0;
        // What the user carried when it last sat or its silver last moved: a
        // player who sits down again takes it up.
        BOOL bMoney = FALSE;
        int32_t nSilver = 0, nScore = 0;
        DWORD dwEnteredTick = 0;
        BOOL bSignedUp = FALSE;
        BOOL bWithdrawn = FALSE;
    };
    struct CQuitVote {
        DWORD dwAsker = 0;
        DWORD dwAskerLink = 0;
        int nSeat = -1;
        std::set<int> agreed;  // seats
    };
    // One request being handled.
    struct CCall {
        DWORD dwCode;
        const CRoomLink& from;
        const CWireBody& body;
        const CReplyTo& to;
        std::string* pWhy;
        BOOL bAnswered = FALSE;
    };
    typedef Verdict (CServerRoom::*Handler)(CCall& c);
    struct CEntry {
        DWORD dwCode;
        DWORD nMinSize;  // the bytes of every word the handler reads
        Handler pfn;
    };
    static const CEntry s_entries[];

    Verdict Refuse(CCall& c, Verdict v, const char* pszWhy);
    void Answer(CCall& c, DWORD dwResult, const std::vector<BYTE>& body = {});
    // The body's first four words name the caller's own user, room, table and seat.
    BOOL HeadIsCaller(const CCall& c) const;
    CUserState& User(DWORD dwUser);
    const CUserState* FindUser(DWORD dwUser) const;
    std::vector<CRoomLink> LinksAt(int nTable) const;
    CMatchPlayerFields MatchPlayer(DWORD dwUser) const;

    Verdict OnChat(CCall& c);
    Verdict OnCall(CCall& c);
    Verdict OnForceQuit(CCall& c);
    Verdict OnExitAnswer(CCall& c);
    Verdict OnOpenSafeBox(CCall& c);
    Verdict OnQueryProtection(CCall& c);
    Verdict OnSilverIn(CCall& c);
    Verdict OnSilverOut(CCall& c);
    Verdict OnWelfareClaim(CCall& c);
    Verdict FixedGrant(CCall& c);
    Verdict OnEnterMatch(CCall& c);
    Verdict OnSignUp(CCall& c);
    Verdict OnMatchBegun(CCall& c);
    Verdict OnTableRequest(CCall& c);
    Verdict OnPlayerDetail(CCall& c);

    // Safe-box checks shared by both directions; 0 when the transfer may go on.
    DWORD TransferRefusal(const CCall& c, CServerTable** ppTable) const;
    // 211600 to the table's links, naming the table's base silver now.
    void SilverNotice(CServerTable& table, int nSeat, int nKind, int32_t nAmount);
    void KeepMoney(const CServerTable& table, int nSeat);
    void FinishVote(int nTable);
    void FireEvent(const CTimelineEvent& ev);

    const CRoomScenario* m_pScenario;
    int m_nRoomId;
    IRoomHost& m_host;
    std::map<DWORD, std::unique_ptr<CUserState>> m_users;
    std::map<int, CQuitVote> m_votes;  // by table
    BOOL m_bTimeline = FALSE;
    DWORD m_dwTimelineStart = 0;
    size_t m_nNextEvent = 0;
    int64_t m_nClockOffset = 0;  // the server's seconds minus the platform's
    int64_t m_tStart = 0;        // the server's start, for relative activity times
    CWelfareActivity m_welfare;
};
