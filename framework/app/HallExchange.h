// The client's side of the hall exchange: the records' cipher, the start
// data taken into the application's hall state, the records and messages
// sent to the hall, the signed-link query and the handlers of the hall's
// later records. What needs the application (its windows, the server link,
// the game frame) comes through IHallHost, which the application implements.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "framework/app/HallRecords.h"
#include "framework/app/MatchTextBlock.h"
#include "framework/app/PlayerRecord.h"
#include "framework/app/RoomInfo.h"
#include "framework/app/TableInfo.h"
#include "platform/base/CString.h"
#include "platform/base/Sync.h"
#include "platform/win/WinDefs.h"

// ---- the cipher of the records ------------------------------------------------------

constexpr DWORD HALL_KEY_BLOCK_SIZE = 128;
constexpr DWORD HALL_CIPHER_ENCODE = 0x101;
constexpr DWORD HALL_CIPHER_DECODE = 0x102;

// Reads [HALL] StartDataKey (16 bytes in hex) of the link settings file into
// the 128-byte key block. FALSE (no key, a log line naming the key, never its
// value) when it is missing or malformed.
BOOL MJ_LoadHallKey(const char* pszIniPath);
void MJ_ClearHallKey();
BOOL MJ_HasHallKey();

// The cipher step with the start-data key, 128 bits: AES-128-ECB. Encoding
// gives the next multiple of 16 above nLength; decoding needs a multiple of
// 16. FALSE (output untouched) without a key or on a bad length.
BOOL EncodeHallData(DWORD nLength, const BYTE* pIn, std::vector<BYTE>* pOut);
BOOL DecodeHallData(DWORD nLength, std::vector<BYTE>* pOut, const BYTE* pIn);

// ---- the application's hall state ---------------------------------------------------

// The command-line fields the exchange uses.
struct HallStartFields {
    int nGameId = 0;      // field 1
    int nRoom = 0;        // field 3
    DWORD dwHallWnd = 0;  // field 4
    DWORD dwUserId = 0;   // field 6
    int nTable = -1;      // field 7
    int nSeat = -1;       // field 8
    int nLookOn = 0;      // field 9
};

struct CHallState {
    RoomInfo room;
    TableInfo table;
    PlayerRecord seats[HALL_SEATS];
    int nSeatCount = 0;
    PlayerRecord users[HALL_ROOM_USERS];
    std::map<int, CString> texts;
    int nLevelMode = 0;
    std::vector<RoomLevelEntry> levels;
    MatchTextBlock matchText;

    // The own record: seat table first, then the room users; null when missing.
    const PlayerRecord* FindUser(DWORD dwUserId) const;
};

// Code 1, game path: the six steps on a copy, kept only when the own record
// passes (found by the own id, look-on equal to field 9, seat equal to field
// 8). FALSE, with the state unchanged and the reason, otherwise.
BOOL MJ_StartGameFromHall(CHallState* pState, const HallStartFields& fields, const BYTE* pData,
                          size_t nLength, std::string* pWhy);
// Code 1, match path: at least 2548 bytes; the own record goes to seat 0.
BOOL MJ_StartMatchFromHall(CHallState* pState, const BYTE* pData, size_t nLength, std::string* pWhy);
// Code 4: the record into the first free room-user slot and the count of the
// table record raised; FALSE when it is short or all 64 slots are taken.
BOOL MJ_AddRoomUser(CHallState* pState, const BYTE* pData, size_t nLength, int* pSlot, std::string* pWhy);

// ---- the host: what the application gives the exchange --------------------------------

class IHallHost {
public:
    virtual ~IHallHost() = default;
    virtual HWND GetMainWnd() = 0;
    virtual BOOL IsOffline() = 0;
    virtual BOOL IsMatch() = 0;
    virtual BOOL IsRelaunchSet() = 0;
    virtual BOOL IsLostWhilePlaying() = 0;
    virtual BOOL IsRoundRunning() = 0;
    virtual void GetNewerVersion(DWORD* pdwMajor, DWORD* pdwMinor) = 0;
    // Posts WM_COMM_SET_TARGET (WM_USER+33101) to the communication thread.
    virtual void SetCommTarget(HWND hWnd) = 0;
    // The window of the communication thread's wait dialog (the sign answer's receiver).
    virtual HWND GetSignReceiver() = 0;
    virtual void SetWaitCursor(BOOL bOn) = 0;
    // The server link's hall-leave report.
    virtual void ReportHallLeave(DWORD dwUserId, int nSeat) = 0;
    // The frame window's player-left handling flag and its OnPlayerLeft.
    virtual BOOL IsPlayerLeftHandled() = 0;
    virtual void OnPlayerLeft(const HallPlayerLeft& left) = 0;
    // The GameFrame: a new room user (ForwardNotice15), a player to show.
    virtual void ForwardRoomUser(const PlayerRecord& record) = 0;
    virtual void ShowPlayerDetail(const BYTE* pRecord, size_t nLength) = 0;
    virtual BOOL IsDetailShownFor(DWORD dwUserId) = 0;
    virtual void PlaceDetailNearPoint(DWORD dwUserId, int x, int y) = 0;
    // TRUE when a link to this address may carry the sign (allowed https hosts).
    virtual BOOL MaySignUrl(const char* pszUrl) = 0;
};

// ---- the exchange -----------------------------------------------------------------------------

class CHallExchange {
public:
    CHallExchange(IHallHost* pHost, CHallState* pState, HallStartFields* pFields);
    ~CHallExchange();
    CHallExchange(const CHallExchange&) = delete;
    CHallExchange& operator=(const CHallExchange&) = delete;

    HWND GetHallWnd() const { return UlongToHandle(m_pFields->dwHallWnd); }

    // WM_COMM_SET_TARGET, then (unless offline, and only while the hall is a
    // window) the game or match window-ready message.
    void NotifyHallWindowReady(HWND hWnd);
    // Code 2, or 5 after a lost connection, with every field; nothing when the
    // relaunch or offline flag is set or the hall is gone. TRUE when sent.
    BOOL NotifyHallExit(HWND hWnd);
    // Code 11 with the text (at most 255 bytes); 1 when it went out.
    int SendHallCommand(const char* pszText, int nCode);
    // The window of class "ZiraZevaFrame"; FALSE when there is none.
    BOOL PostToHall(UINT uMsg, WPARAM wParam, LPARAM lParam);
    // The signed-link query; an empty text when the hall is gone or does not
    // answer within 6000 ms (platform clock).
    CString QuerySign();
    CString BuildSignedUrl(const char* pszUrl, BOOL bSign);
    // 1 when a room-move request went out (the main window is then closed).
    int MoveToHigherRoom() { return MoveRoom(-1); }
    int MoveToLowerRoom() { return MoveRoom(+1); }

    // The frame window's WM_COPYDATA for codes 4, 6, 7 and 13 (code 1 goes
    // through StartFromHall). Records are taken only from the hall's window
    // and only when they decipher; a record that fails is dropped with a log
    // line and changes nothing. TRUE when a handler ran.
    BOOL OnCopyData(HWND hSender, const COPYDATASTRUCT* pCds);
    // Code 1: decipher, then the game or match start. FALSE on any failure
    // (the caller shows the start-up failure text).
    BOOL StartFromHall(HWND hSender, const COPYDATASTRUCT* pCds);
    // The wait dialog's WM_COPYDATA code 14 (communication thread).
    BOOL OnSignAnswer(HWND hSender, const COPYDATASTRUCT* pCds);

private:
    struct SignQuery {
        DWORD dwUserId = 0;
        CEvent ev{FALSE, TRUE};
        char szSign[HALL_SIGN_TEXT_SIZE] = {};
    };
    BOOL HallIsWindow() const;
    BOOL Decode(HWND hSender, const COPYDATASTRUCT* pCds, std::vector<BYTE>* pOut);
    BOOL SendEnciphered(DWORD dwCode, WPARAM wParam, const BYTE* pRecord, DWORD nLength);
    int MoveRoom(int nStep);

    IHallHost* m_pHost;
    CHallState* m_pState;
    HallStartFields* m_pFields;
    std::mutex m_signMutex;
    DWORD m_dwNextQuery = 0;
    std::map<DWORD, std::shared_ptr<SignQuery>> m_queries;
};

// The URL, then the parameters after '?' (or '&' when the URL has a '?').
CString JoinUrlParams(const char* pszUrl, const char* pszParams);

// "uid=%d&sign=%s" joined with '?' when the URL has none yet, else '&'.
CString MJ_JoinSignParams(const char* pszUrl, DWORD dwUserId, const char* pszSign);
