// What the server link asks of the application object: the values its
// request bodies carry and the operations its replies reach. The framework's
// application implements it; the link knows nothing else of the framework.
//
// Every call comes from the thread that makes the requests (the
// user-interface thread). Reply bytes handed over are the link's and stay
// valid only for the call: an implementation copies what it keeps.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

class IServerLinkApp {
public:
    virtual ~IServerLinkApp() = default;

    // Around every blocking connect and request.
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;

    virtual int GetVersionMajor() = 0;
    virtual int GetVersionMinor() = 0;

    // The own place: the four common words of most bodies.
    virtual DWORD GetMyUserId() = 0;
    virtual DWORD GetRoomId() = 0;
    virtual int GetTableNo() = 0;
    virtual int GetMySeat() = 0;

    virtual DWORD GetGameId() = 0;
    virtual CString GetGameName() = 0;
    virtual BOOL IsLookOn() = 0;
    // The hall's machine id text.
    virtual CString GetHallUniqueID() = 0;
    // The value the game puts into word 18 of the log-in record.
    virtual DWORD GetLoginExtra() = 0;
    virtual DWORD GetRoomField74() = 0;
    virtual DWORD GetRoomField76() = 0;
    virtual DWORD GetMatchHeaderWord1() = 0;
    virtual BOOL HasRoomType2() = 0;
    virtual BOOL HasRoomType40() = 0;
    virtual BOOL HasRoomType80() = 0;
    virtual BOOL IsRandomSeatRoom() = 0;
    // Silver may move between the game and the safe box.
    virtual BOOL CanMoveSilver() = 0;

    // Player records. FindUserRecord answers words 0 and 1 of the user's
    // record, FALSE when the user is unknown; GetSeatSilver the silver of a
    // seat's record (0 when empty); PlayerRecordToEntry fills the 136-byte
    // entry the server uses for a player, FALSE when the user is unknown.
    virtual BOOL FindUserRecord(DWORD dwUserId, DWORD* pdwWord0, DWORD* pdwWord1) = 0;
    virtual int GetUserSeat(DWORD dwUserId) = 0;
    virtual CString GetUserName(DWORD dwUserId) = 0;
    virtual DWORD GetSeatSilver(int nSeat) = 0;
    virtual BOOL PlayerRecordToEntry(DWORD dwUserId, BYTE* pEntry) = 0;

    // The notification handler's record of the last notification:
    // {code, 0, body length, tick}.
    virtual void GetLastNotify(DWORD adwRecord[4]) = 0;

    // The game's blocks that enter replies are copied into; null when the
    // game has none. *pnSize receives the block's size.
    virtual BYTE* GetGameBlock(DWORD* pnSize) = 0;
    virtual BYTE* GetTableBlock(DWORD* pnSize) = 0;

    virtual void SetPlaying(BOOL bPlaying) = 0;
    virtual void SetRoomOptions(DWORD dwOptions) = 0;
    // A random-seat room's re-enter reply: the other seats' entries (count
    // at word 2, entries from byte 60) ahead of the table data.
    virtual void ApplyOtherSeats(const BYTE* pReply, DWORD nLength) = 0;

    // Results of the enter request.
    virtual void OnEnterReply200() = 0;
    virtual void OnEnterReply210() = 0;
    virtual void OnEnterReply220() = 0;

    // Results of the match log-in request, each with the reply.
    virtual void OnMatchEntered(const BYTE* pReply, DWORD nLength) = 0;
    virtual void OnMatchNotSignedUp(const BYTE* pReply, DWORD nLength) = 0;
    virtual void OnMatchWashedOut(const BYTE* pReply, DWORD nLength) = 0;
    virtual void OnMatchEnded(const BYTE* pReply, DWORD nLength) = 0;
    virtual void OnMatchLate(const BYTE* pReply, DWORD nLength) = 0;
    virtual void OnMatchStarted(const BYTE* pReply, DWORD nLength) = 0;
    virtual void OnMatchSystemCancelled(const BYTE* pReply, DWORD nLength) = 0;
    virtual void OnMatchSelfCancelled(const BYTE* pReply, DWORD nLength) = 0;
    virtual void OnMatchWaitSignUpCheck(const BYTE* pReply, DWORD nLength) = 0;
    virtual void OnMatchSystemRejected(const BYTE* pReply, DWORD nLength) = 0;
    // The server's closing text (already cut at its end or NUL).
    virtual void ShowFinalText(const CString& text) = 0;

    // The silver offers: the reply holds at least 16 bytes (word 2 the
    // silver carried, word 3 the room's limit; missing words read 0).
    virtual void OnSilverBelowMinimum(const BYTE* pReply, DWORD nLength, const DWORD adwH4[4]) = 0;
    virtual void OnSilverAboveMaximum(const BYTE* pReply, DWORD nLength, const DWORD adwH4[4]) = 0;
    // The MainGame view's idle-kick timer.
    virtual void StopIdleKickTimer() = 0;
    // A system line in the chat box (markup).
    virtual void AddChatSystemText(const char* pszText) = 0;
};
