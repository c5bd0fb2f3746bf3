// A room scenario: the room, its table and users, the safe boxes and their
// limits, the welfare grant, the match and its timeline, and what only the
// stand-in hall uses (the text block, the room levels, the match texts, the
// sign answer). The stand-in server and the stand-in hall read the same file
// with this reader, so the records the hall hands the client and the state
// the server keeps agree. tools/scenarios/README.md describes the format.
//
// Texts are held as GBK (the files are UTF-8), each checked against the
// field it fills on the wire.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/WinTypes.h"
#include "tools/scenario/ScenarioIni.h"

// Where a user stands in the room.
enum ScenarioPlace : int { SCN_SEATED, SCN_LOOKING_ON, SCN_ROOM_USER };

struct CScenarioUser {
    ScenarioPlace nPlace = SCN_ROOM_USER;
    BOOL bBot = FALSE;  // a seated user the server plays
    DWORD dwId = 0;
    std::string strName;        // at most 31 bytes
    std::string strSecondName;  // at most 15 bytes
    DWORD dwFlags = 0;          // 0x1 blue diamond, 0x1000 special user
    int32_t nStatus = 0;
    int32_t nSex = 0;  // 0 male, 1 female
    int32_t nCharacter = 0;
    int32_t nSilver = 100000;
    int32_t nScore = 0;
    int32_t nLevel = 0;
    std::string strLevelText;  // at most 15 bytes
    int32_t nWins = 0, nLosses = 0, nDraws = 0, nRounds = 0;
    int32_t nDisconnects = 0, nNetSpeed = 0, nExperience = 0, nValueA4 = 0;
    int32_t nTable = -1;  // the table and seat a room user or looker-on is at (-1 none)
    int32_t nSeat = -1;
    // The safe box. A password is 8-16 digits, or empty when none is set.
    int64_t nSafeBox = 0;
    int32_t nOpenValue = 0;
    std::string strPassword;
    int32_t nKeyWord = 0;
    int64_t nMovedToday = 0;
    int64_t nMovedThisMonth = 0;
    // A grant on first entry binds silver: rounds and minutes to play, silver to keep.
    int32_t nGrantRounds = 0, nGrantMinutes = 0, nGrantKeep = 0;
    // The match.
    BOOL bSignedUp = TRUE;
    int32_t nRankLevel = 0, nRankPoints = 0, nRankValue = 0;
    int32_t nMatchScore = 0, nMatchWins = 0, nMatchLosses = 0, nMatchDraws = 0, nMatchRounds = 0;
};

struct CScenarioRoom {
    int32_t nId = 1;
    std::string strName;                       // at most 75 bytes
    std::string strGroupName;                  // at most 63 bytes
    std::string strAdvertHost, strNotifyHost;  // at most 63 bytes each
    int32_t nWord3 = 0;
    DWORD dwOptions = 0;    // 0x4 silver room, 0x4000 no leaving a running round
    DWORD dwTypeFlags = 0;  // 0x8 random seats, 0x1000000 safe-box transfers
    int32_t nWord74 = 0, nWord76 = 0;
    DWORD dwFlags3 = 0;
    int32_t nNotifyPeriod = 0;
    BOOL bMatch = FALSE;
    int32_t nGameId = 0;  // 0: any
    std::string
        strGameName;     // the game's name on the hall's command line, at most 127 bytes; "": the hall's own
    int32_t nTable = 0;  // the table of the seated users
    BOOL bSeatKinds = FALSE;  // [TABLE] Seats named which seats are players and bots
    BOOL bBotSeat[4] = {FALSE, FALSE, FALSE, FALSE};
    std::string strScript;  // [TABLE] Script: the table script (a .table file beside this one), or ""
};

struct CScenarioLimits {
    int32_t nMinSilver = 0;     // 0: none
    int32_t nMaxSilver = 0;     // 0: none
    int32_t nDailyLimit = 0;    // silver moved into the game per day; 0: none
    int64_t nMonthlyLimit = 0;  // 0: none
    int32_t nWrongCodes = 3;    // wrong protection codes in a row that lock withdrawals
    int32_t nLockMinutes = 30;
    int32_t nLeaveWaitSeconds = 0;  // random-seat rooms: how long a player must stay
};

struct CScenarioWelfare {
    // Without an activity: a fixed grant per claim (0 grants nothing).
    int32_t nGrant = 0;      // silver per claim; 0 grants nothing
    int32_t nMaxClaims = 1;  // claims per user
    std::string strRefusal;  // at most 255 bytes
    // An activity (id 0: none). Begin and end are seconds since 1970, or,
    // when marked relative (written with a sign), seconds from the server's start.
    int32_t nActivity = 0;
    int64_t nBegin = 0, nEnd = 0;
    BOOL bBeginRelative = FALSE, bEndRelative = FALSE;
    int32_t nStatus = 1;  // 1 grants
    int32_t nDailyNum = 1;
    int32_t nWelfareLine = 0;  // total silver (table and safe box) must be below it
    int32_t nSendLine = 0;     // a grant tops the total up to it
    int32_t nDailyMax = 0;
    // A scripted failure of the configuration query: its result code and text (0: none).
    DWORD dwQueryFail = 0;
    std::string strQueryFailText;  // at most 255 bytes
};

// The share texts the server sends at each hand's end (19840343): raw GBK
// bytes, each at most 128 (128 fills its field with no NUL).
struct CScenarioShare {
    BOOL bSet = FALSE;  // the section exists
    std::string strLink;
    std::string strPicture;
};

// One step of the match timeline, at nAtMs after the first player entered the match.
enum ScenarioEventKind : int {
    SCN_EV_SIGNUPS,  // a[0] the sign-up count
    SCN_EV_BEGIN,
    SCN_EV_TABLE,
    SCN_EV_RANKING,
    SCN_EV_REST,        // a[0] tables still playing, a[1] places that go through, text
    SCN_EV_REST_IMAGE,  // the same with an image name for text
    SCN_EV_END,
    SCN_EV_RESULT,  // user, a[0] state, a[1] rank, a[2] points, a[3] tickets, a[4] silver, a[5] award id,
                    // text
};
struct CTimelineEvent {
    DWORD dwAtMs = 0;
    int nKind = SCN_EV_BEGIN;
    DWORD dwUser = 0;
    int32_t a[6] = {};
    std::string strText;
};

struct CScenarioMatch {
    DWORD dwReply = 0;         // a fixed answer to every match entry, or 0 (by the user's sign-up)
    std::string strReplyText;  // 210530's text, at most 255 bytes
    int32_t nMatchWord = 0;
    int32_t nState = 0, nCountdown = 0, nNextRankPoints = 0, nWord11 = 0;
    int32_t nRound = 0;         // MatchTableHeader word 56
    int32_t nAdvancing = 0;     // ranking rows that go through (0: no advancing flag)
    int32_t nPlayersLeft = -1;  // ranking header word 3; -1: the row count
    BOOL bSignUpFails = FALSE, bWithdrawFails = FALSE;
    std::string strSignUpText, strWithdrawText;  // at most 63 bytes
    // The hall's part.
    std::string strTitle;     // at most 127 bytes
    std::string strAwardUrl;  // at most 255 bytes
    int32_t nFeeKind = 0, nFee = 0;
    std::vector<CTimelineEvent> timeline;
};

struct CRoomLevel {
    int32_t nRoom = 0, nSilverBound = 0, nScoreBound = 0, nLowerScore = 0, nUpperScore = 0;
};

struct CRoomScenario {
    CScenarioRoom room;
    std::vector<CScenarioUser> users;  // seated (seat order), lookers-on, room users
    CScenarioLimits limits;
    CScenarioWelfare welfare;
    CScenarioShare share;
    CScenarioMatch match;
    std::vector<std::string> texts;  // the hall's text block
    int32_t nLevelMode = 0;
    std::vector<CRoomLevel> levels;
    std::string strSignText;  // the hall's sign answer, at most 255 bytes
    CScenarioIni ini;         // the whole file, for sections a reader adds itself

    const CScenarioUser* FindUser(DWORD dwId) const;
    // The user seated at a seat of the scenario's table, or null.
    const CScenarioUser* SeatedUser(int nSeat) const;
};

// Reads a scenario file (a disk path); FALSE with the reason, *pOut unchanged.
BOOL ScnLoadRoomScenario(const char* pszPath, CRoomScenario* pOut, std::string* pError);
// The same over the file's text.
BOOL ScnParseRoomScenario(const char* pData, size_t nLength, CRoomScenario* pOut, std::string* pError);
