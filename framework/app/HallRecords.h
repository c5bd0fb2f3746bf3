// The records the hall and the client exchange, read and written by offset
// (little-endian words, NUL-terminated GBK texts in fixed fields). Readers
// take (data, length), check every count against the length before anything
// is copied, and answer FALSE with the reason, leaving their output alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/base/WinTypes.h"

// WM_COPYDATA codes.
constexpr DWORD HC_START_DATA = 1;
constexpr DWORD HC_GAME_EXIT = 2;
constexpr DWORD HC_ROOM_USER = 4;
constexpr DWORD HC_GAME_EXIT_LOST = 5;
constexpr DWORD HC_PLAYER_LEFT = 6;
constexpr DWORD HC_SHOW_PLAYER = 7;
constexpr DWORD HC_COMMAND = 11;
constexpr DWORD HC_IGNORED = 13;
constexpr DWORD HC_SIGN_ANSWER = 14;
constexpr DWORD HC_ROOM_MOVE = 15;

// Messages posted to the hall.
constexpr UINT HM_GAME_WINDOW_READY = 0x9105;
constexpr UINT HM_SHOW_USER_INFO = 0x9108;
constexpr UINT HM_SIGN_QUERY = 0x910c;
constexpr UINT HM_MATCH_WINDOW_READY = 0x9118;
constexpr UINT HM_CHANGE_CLOTHING = 0x86ef;
constexpr UINT HM_BECOME_MEMBER = 0x86f0;

constexpr size_t HALL_ROOM_INFO_SIZE = 444;
constexpr size_t HALL_TABLE_INFO_SIZE = 176;
constexpr size_t HALL_PLAYER_SIZE = 320;
constexpr int HALL_SEATS = 8;
constexpr int HALL_ROOM_USERS = 64;
constexpr int HALL_MAX_LEVELS = 32;
constexpr int HALL_MAX_TEXTS = 60;
constexpr size_t HALL_TEXT_BLOCK_SIZE = 360;
constexpr size_t HALL_LEVEL_ROW_SIZE = 64;
constexpr size_t HALL_GAME_DATA_MIN = HALL_ROOM_INFO_SIZE + HALL_TABLE_INFO_SIZE;  // 620
constexpr size_t HALL_MATCH_ROOM_PART = 572;
constexpr size_t HALL_MATCH_TEXT_SIZE = 1480;
constexpr size_t HALL_MATCH_DATA_SIZE = 2548;
constexpr size_t HALL_PLAYER_LEFT_SIZE = 16;
constexpr size_t HALL_SHOW_PLAYER_MIN = 4;
constexpr size_t HALL_SIGN_ANSWER_MIN = 272;
constexpr size_t HALL_SIGN_TEXT_SIZE = 256;  // 255 bytes and the NUL
constexpr size_t HALL_EXIT_NOTICE_SIZE = 188;
constexpr size_t HALL_COMMAND_SIZE = 532;
constexpr size_t HALL_COMMAND_PADDED = 544;
constexpr size_t HALL_COMMAND_TEXT_MAX = 255;
constexpr size_t ROOM_MOVE_SIZE = 156;
constexpr size_t ROOM_MOVE_PADDED = 160;
static_assert(HALL_MATCH_ROOM_PART + HALL_TABLE_INFO_SIZE + HALL_PLAYER_SIZE + HALL_MATCH_TEXT_SIZE ==
                  HALL_MATCH_DATA_SIZE,
              "the match start data are their four parts");
static_assert(HALL_GAME_DATA_MIN == 620, "room and table part of the start data");

// Offsets the exchange reads in the room, table and player records.
namespace hallofs {
constexpr size_t ROOM_ID = 0, ROOM_TEXT_FLAG = 320, ROOM_LEVEL_COUNT = 328, ROOM_TYPE_FLAGS = 292;
constexpr size_t TABLE_NUMBER = 0, TABLE_PLAYERS = 8, TABLE_ROOM_USERS = 12;
constexpr size_t PLAYER_ID = 0, PLAYER_STATUS = 8, PLAYER_SILVER = 80, PLAYER_SCORE = 104, PLAYER_TABLE = 140,
                 PLAYER_SEAT = 144, PLAYER_LOOK_ON = 148;
constexpr size_t MATCH_TITLE = 72, MATCH_TITLE_SIZE = 128;  // in the match text block
}  // namespace hallofs

DWORD MJ_HallGet32(const BYTE* p);
void MJ_HallPut32(BYTE* p, DWORD v);
inline int32_t MJ_HallGetInt(const BYTE* p) {
    return static_cast<int32_t>(MJ_HallGet32(p));
}

// Where the parts of a HallGameData record lie, from its counts.
struct HallGameDataLayout {
    int nPlayers = 0;
    int nRoomUsers = 0;
    BOOL bTextBlock = FALSE;
    int nLevels = 0;
    size_t nPlayersAt = HALL_GAME_DATA_MIN;
    size_t nRoomUsersAt = 0;
    size_t nTextAt = 0;    // 0: no text block
    size_t nLevelsAt = 0;  // 0: no room-level block
    size_t nRequired = 0;
};
// At least 620 bytes; at most 8 seated players with seats 0-7, 64 room users
// and 32 room levels; every part inside the record.
BOOL MJ_ReadHallGameDataLayout(const BYTE* pData, size_t nLength, HallGameDataLayout* pOut,
                               std::string* pWhy);

struct RoomLevelEntry {
    int32_t nRoom = 0;
    int32_t nSilverBound = 0;
    int32_t nScoreBound = 0;
    int32_t nLowerScore = 0;
    int32_t nUpperScore = 0;
};
RoomLevelEntry MJ_ReadRoomLevelEntry(const BYTE* p);
// Mode 0: lower < score <= upper; mode 1: silver > silver bound and score <=
// score bound; other modes admit everyone.
BOOL MJ_RoomLevelAdmits(int nMode, const RoomLevelEntry& entry, int32_t nSilver, int32_t nScore);

struct HallPlayerLeft {
    DWORD dwHallWnd = 0;
    DWORD dwUserId = 0;
    int32_t nTable = 0;
    int32_t nSeat = 0;
};
BOOL MJ_ReadHallPlayerLeft(const BYTE* pData, size_t nLength, HallPlayerLeft* pOut, std::string* pWhy);

struct HallSignAnswer {
    DWORD dwUserId = 0;
    char szSign[HALL_SIGN_TEXT_SIZE] = {};
    DWORD dwQuery = 0;
};
// At least 272 bytes; the text at 8 ends with a NUL within 256 bytes.
BOOL MJ_ReadHallSignAnswer(const BYTE* pData, size_t nLength, HallSignAnswer* pOut, std::string* pWhy);

struct HallExitNotice {
    DWORD dwMainWnd = 0;
    DWORD dwUserId = 0;
    int32_t nTable = 0;
    int32_t nSeat = 0;
    DWORD dwNewMajor = 0;
    int32_t nLookOn = 0;
    DWORD dwLost = 0;
    int32_t nGameId = 0;
    DWORD dwNewMinor = 0;
    int32_t nRoomId = 0;
};
void MJ_WriteHallExitNotice(const HallExitNotice& notice, BYTE (&out)[HALL_EXIT_NOTICE_SIZE]);

struct HallCommand {
    DWORD dwMainWnd = 0;
    DWORD dwUserId = 0;
    int32_t nGameId = 0;
    int32_t nRoom = 0;
    int32_t nCode = 0;
    std::string strText;  // cut to 255 bytes on a character boundary
};
// The record zero-padded to 544 bytes, as it is enciphered.
void MJ_WriteHallCommand(const HallCommand& command, BYTE (&out)[HALL_COMMAND_PADDED]);

struct RoomMoveRequest {
    int32_t nMode = 0;
    DWORD dwUserId = 0;
    int32_t nGameId = 0;
    int32_t nRoom = 0;
    int32_t nTable = 0;
    int32_t nSeat = 0;
    int32_t nTarget = 0;
};
// The record zero-padded to 160 bytes, as it is enciphered.
void MJ_WriteRoomMoveRequest(const RoomMoveRequest& request, BYTE (&out)[ROOM_MOVE_PADDED]);

// Length of a GBK text cut to at most nMax bytes without splitting a character.
size_t MJ_HallCutText(const char* psz, size_t nLength, size_t nMax);
