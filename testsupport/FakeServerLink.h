// Test doubles of the server link's neighbours: an application with fixed,
// distinct values that records what the link hands it, and a connection
// whose transport is a script (what it sent is kept, replies come from the
// script). Header only and free of the test framework, so the fuzz targets
// use it too.
#pragma once

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "net/ServerConnection.h"
#include "platform/base/Clock.h"

namespace nettest {

// Getters answer from the public fields at the moment of the call, so a test can change a value
// between two requests. Callbacks add an entry to calls in the order they arrive; the wait cursor
// pair is only counted.
class CFakeLinkApp : public IServerLinkApp {
public:
    // Values the bodies carry; every one distinct, so a misplaced field shows.
    int nVersionMajor = 2;
    int nVersionMinor = 1;
    DWORD dwMyUserId = 70001;
    DWORD dwRoomId = 52;
    int nTableNo = 9;
    int nMySeat = 2;
    DWORD dwGameId = 357;
    // Each of these characters takes more than one byte, so a length counted in characters differs
    // from one counted in bytes.
    CString gameName = "测试麻将";
    BOOL bLookOn = FALSE;
    CString machineId = "0123456789abcdef0123456789abcd";  // 30 characters, as the hall makes it
    DWORD dwLoginExtra = 0x1818;
    DWORD dwRoomField74 = 0x7474;
    DWORD dwRoomField76 = 0x7676;
    DWORD dwMatchHeaderWord1 = 0x4D31;
    BOOL bRoomType2 = FALSE;
    BOOL bRoomType40 = FALSE;
    BOOL bRoomType80 = FALSE;
    BOOL bRandomSeat = FALSE;
    BOOL bCanMoveSilver = TRUE;
    BOOL bOwnUserKnown = TRUE;
    DWORD dwOwnFlags = 0x0F0F;
    CString userName = "玩家甲";
    DWORD dwSeatSilver = 123456;
    // Returned for every user id, the own one included.
    int nCalledSeat = 3;
    DWORD adwLastNotify[4] = {211200, 0, 77, 5555};
    // The game's blocks; an empty one answers null.
    std::vector<BYTE> gameBlock;
    std::vector<BYTE> tableBlock;

    // What the link did.
    int nCursorDepth = 0;
    // Counts the begins only, so one balanced pair leaves nCursorDepth at 0 and this at 1.
    int nCursorCalls = 0;
    std::vector<std::string> calls;
    std::vector<BYTE> handed;  // the reply bytes of the last call that took some
    DWORD adwHandedH4[4] = {};
    DWORD dwRoomOptions = 0;
    // Neither TRUE nor FALSE until SetPlaying has been called.
    BOOL bPlaying = -1;
    std::string chatText;
    std::string finalText;

    void BeginWaitCursor() override {
        ++nCursorDepth;
        ++nCursorCalls;
    }
    void EndWaitCursor() override { --nCursorDepth; }
    int GetVersionMajor() override { return nVersionMajor; }
    int GetVersionMinor() override { return nVersionMinor; }
    DWORD GetMyUserId() override { return dwMyUserId; }
    DWORD GetRoomId() override { return dwRoomId; }
    int GetTableNo() override { return nTableNo; }
    int GetMySeat() override { return nMySeat; }
    DWORD GetGameId() override { return dwGameId; }
    CString GetGameName() override { return gameName; }
    BOOL IsLookOn() override { return bLookOn; }
    CString GetHallUniqueID() override { return machineId; }
    DWORD GetLoginExtra() override { return dwLoginExtra; }
    DWORD GetRoomField74() override { return dwRoomField74; }
    DWORD GetRoomField76() override { return dwRoomField76; }
    DWORD GetMatchHeaderWord1() override { return dwMatchHeaderWord1; }
    BOOL HasRoomType2() override { return bRoomType2; }
    BOOL HasRoomType40() override { return bRoomType40; }
    BOOL HasRoomType80() override { return bRoomType80; }
    BOOL IsRandomSeatRoom() override { return bRandomSeat; }
    BOOL CanMoveSilver() override { return bCanMoveSilver; }
    // Knows one user at most: dwMyUserId, and that one only while bOwnUserKnown is set. For
    // another id the two output words stay untouched.
    BOOL FindUserRecord(DWORD dwUserId, DWORD* pdwWord0, DWORD* pdwWord1) override {
        if (!bOwnUserKnown || dwUserId != dwMyUserId) return FALSE;
        *pdwWord0 = dwUserId;
        *pdwWord1 = dwOwnFlags;
        return TRUE;
    }
    int GetUserSeat(DWORD) override { return nCalledSeat; }
    CString GetUserName(DWORD dwUserId) override { return dwUserId == dwMyUserId ? userName : CString(); }
    DWORD GetSeatSilver(int nSeat) override { return nSeat == nMySeat ? dwSeatSilver : 0; }
    BOOL PlayerRecordToEntry(DWORD dwUserId, BYTE* pEntry) override {
        if (!bOwnUserKnown || dwUserId != dwMyUserId) return FALSE;
        // The pattern runs from 0xA0 to 0xBF and starts over every 32 bytes: index 31 gives 0xBF,
        // index 32 gives 0xA0 again. pEntry must have room for PLAYER_ENTRY_SIZE bytes.
        for (DWORD i = 0; i < PLAYER_ENTRY_SIZE; ++i) pEntry[i] = static_cast<BYTE>(0xA0 + i % 32);
        return TRUE;
    }
    void GetLastNotify(DWORD adwRecord[4]) override {
        for (int i = 0; i < 4; ++i) adwRecord[i] = adwLastNotify[i];
    }
    BYTE* GetGameBlock(DWORD* pnSize) override { return Block(gameBlock, pnSize); }
    BYTE* GetTableBlock(DWORD* pnSize) override { return Block(tableBlock, pnSize); }
    void SetPlaying(BOOL b) override {
        bPlaying = b;
        calls.push_back(b ? "SetPlaying(1)" : "SetPlaying(0)");
    }
    void SetRoomOptions(DWORD dw) override {
        dwRoomOptions = dw;
        calls.push_back("SetRoomOptions");
    }
    void ApplyOtherSeats(const BYTE* p, DWORD n) override { Take("ApplyOtherSeats", p, n); }
    void OnEnterReply200() override { calls.push_back("OnEnterReply200"); }
    void OnEnterReply210() override { calls.push_back("OnEnterReply210"); }
    void OnEnterReply220() override { calls.push_back("OnEnterReply220"); }
    void OnMatchEntered(const BYTE* p, DWORD n) override { Take("OnMatchEntered", p, n); }
    void OnMatchNotSignedUp(const BYTE* p, DWORD n) override { Take("OnMatchNotSignedUp", p, n); }
    void OnMatchWashedOut(const BYTE* p, DWORD n) override { Take("OnMatchWashedOut", p, n); }
    void OnMatchEnded(const BYTE* p, DWORD n) override { Take("OnMatchEnded", p, n); }
    void OnMatchLate(const BYTE* p, DWORD n) override { Take("OnMatchLate", p, n); }
    void OnMatchStarted(const BYTE* p, DWORD n) override { Take("OnMatchStarted", p, n); }
    void OnMatchSystemCancelled(const BYTE* p, DWORD n) override { Take("OnMatchSystemCancelled", p, n); }
    void OnMatchSelfCancelled(const BYTE* p, DWORD n) override { Take("OnMatchSelfCancelled", p, n); }
    void OnMatchWaitSignUpCheck(const BYTE* p, DWORD n) override { Take("OnMatchWaitSignUpCheck", p, n); }
    void OnMatchSystemRejected(const BYTE* p, DWORD n) override { Take("OnMatchSystemRejected", p, n); }
    void ShowFinalText(const CString& text) override {
        finalText = text.GetString();
        calls.push_back("ShowFinalText");
    }
    // The four extra words are kept apart from the reply bytes, so a test can check both after one
    // call.
    void OnSilverBelowMinimum(const BYTE* p, DWORD n, const DWORD adwH4[4]) override {
        Take("OnSilverBelowMinimum", p, n);
        for (int i = 0; i < 4; ++i) adwHandedH4[i] = adwH4[i];
    }
    void OnSilverAboveMaximum(const BYTE* p, DWORD n, const DWORD adwH4[4]) override {
        Take("OnSilverAboveMaximum", p, n);
        for (int i = 0; i < 4; ++i) adwHandedH4[i] = adwH4[i];
    }
    void StopIdleKickTimer() override { calls.push_back("StopIdleKickTimer"); }
    void AddChatSystemText(const char* psz) override {
        chatText = psz;
        calls.push_back("AddChatSystemText");
    }

private:
    // The pointer leads straight into the test's vector: writes through it change gameBlock or
    // tableBlock, and resizing that vector invalidates it. The size is written in both cases, with
    // 0 going along with the null pointer.
    static BYTE* Block(std::vector<BYTE>& block, DWORD* pnSize) {
        *pnSize = static_cast<DWORD>(block.size());
        return block.empty() ? nullptr : block.data();
    }
    void Take(const char* name, const BYTE* p, DWORD n) {
        calls.push_back(name);
        // Replaces the bytes of the call before. After several calls the list of names holds the
        // whole sequence, but handed only the last body; an n of 0 leaves it empty.
        handed.assign(p, p + n);  // every byte is read: a short buffer shows under ASan
    }
};

// One request as the transport saw it.
struct SentRequest {
    DWORD dwCode = 0;
    std::vector<BYTE> body;
    // Taken from dwNeedReply of the connection info. TRUE means that the request also used up a
    // script entry, if one was left.
    BOOL bWait = FALSE;
    // Kept as passed in, for requests without waiting too; the transport never really waits that
    // long.
    DWORD dwTimeoutMs = 0;
};

// What the transport does with the next waited request.
struct ScriptedReply {
    // TIMEOUT and SEND_FAIL both make SendRequest return FALSE, and only TIMEOUT sets the
    // timed-out flag as well. Neither uses dwResult or body.
    enum Kind { ANSWER, TIMEOUT, SEND_FAIL };
    Kind kind = ANSWER;
    DWORD dwResult = 10;
    std::vector<BYTE> body;
    DWORD dwElapsedMs = 0;  // the fake clock moves this much while "waiting"
};

// Leaves kind at ANSWER; to script a timeout or a failed send, set kind on a ScriptedReply
// directly.
inline ScriptedReply Answer(DWORD dwResult, std::vector<BYTE> body = {}, DWORD dwElapsedMs = 0) {
    ScriptedReply r;
    r.dwResult = dwResult;
    r.body = std::move(body);
    r.dwElapsedMs = dwElapsedMs;
    return r;
}

// Puts the lowest byte first whatever the host's byte order: Words({0x4D31, 2}) gives the bytes 31
// 4D 00 00 02 00 00 00.
inline std::vector<BYTE> Words(std::initializer_list<DWORD> words) {
    std::vector<BYTE> v;
    for (DWORD w : words)
        for (int i = 0; i < 4; ++i) v.push_back(static_cast<BYTE>(w >> (8 * i)));
    return v;
}

// A server connection whose transport is the script. Waited requests take
// the next scripted reply (result 10 without a body when the script is
// empty); requests without waiting are only recorded.
class CScriptedConnection : public CServerConnection {
public:
    explicit CScriptedConnection(CFakeLinkApp* pApp) : CServerConnection(nullptr, 128, 0, 0) { SetApp(pApp); }

    // Reported by IsConnected only. SendRequest does not look at it and still records and answers
    // a request while it is FALSE.
    BOOL bConnected = TRUE;
    // Changes the return value only: the request is in sent either way.
    BOOL bFailNoWait = FALSE;
    // Used up from the front, one entry for each waited request.
    std::deque<ScriptedReply> script;
    std::vector<SentRequest> sent;
    // When set, it moves by dwElapsedMs for each waited request, timeouts and failed sends
    // included. This class does not delete it.
    CFakeClock* pClock = nullptr;

    BOOL IsConnected() const override { return bConnected; }

    // Records the request, then acts out one script entry. Both outputs are reset before anything
    // else, so a return without a reply does not leave the caller with values from an earlier
    // request.
    BOOL SendRequest(const YskConnInfo& info, const YskMessage& msg, YskMessage* pReply, BOOL* pbTimedOut,
                     DWORD dwTimeoutMs, DWORD, DWORD, DWORD, const char*, WORD) override {
        if (pbTimedOut != nullptr) *pbTimedOut = FALSE;
        if (pReply != nullptr) *pReply = YskMessage{};
        SentRequest s;
        s.dwCode = msg.header.dwCode;
        if (msg.pBody != nullptr && msg.nBodyLength > 0)
            s.body.assign(msg.pBody, msg.pBody + msg.nBodyLength);
        s.bWait = info.dwNeedReply != 0 ? TRUE : FALSE;
        s.dwTimeoutMs = dwTimeoutMs;
        sent.push_back(s);
        // Returns before the script is touched, so replies stay in step with the waited requests
        // however many unwaited ones lie between them.
        if (!s.bWait) return bFailNoWait ? FALSE : TRUE;
        ScriptedReply r;
        if (!script.empty()) {
            r = script.front();
            script.pop_front();
        }
        // The time passes before the outcome is acted out, so a caller that measures across the
        // call sees the whole delay even when it times out.
        if (pClock != nullptr) pClock->AdvanceMs(r.dwElapsedMs);
        if (r.kind == ScriptedReply::TIMEOUT) {
            if (pbTimedOut != nullptr) *pbTimedOut = TRUE;
            return FALSE;
        }
        if (r.kind == ScriptedReply::SEND_FAIL) return FALSE;
        if (pReply != nullptr) {
            pReply->header.dwCode = r.dwResult;
            if (!r.body.empty()) {
                // A copy from new[], handed over through pReply, because r and its bytes are gone
                // once this returns. An empty body leaves pBody as the reset above set it.
                pReply->pBody = new BYTE[r.body.size()];
                std::memcpy(pReply->pBody, r.body.data(), r.body.size());
                pReply->nBodyLength = static_cast<LONG>(r.body.size());
            }
        }
        // TRUE means that a reply came, not that it was a favourable one: Answer(5) also ends
        // here, with 5 in dwCode.
        return TRUE;
    }
};

}  // namespace nettest
