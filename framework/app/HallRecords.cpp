/*
 * Converts between raw byte records and plain structs, with two word helpers that build values
 * byte by byte, so neither alignment nor host byte order matters. Readers test the length and the
 * counts first and touch the caller's output only when no check is left to fail; a refusal goes
 * through one helper that stores the reason. Writers have no failure path: they zero the whole
 * buffer, then place words at fixed offsets, so gaps and padding go out as zeros.
 */
#include "framework/app/HallRecords.h"

#include <cstring>

DWORD MJ_HallGet32(const BYTE* p) {
    return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 | static_cast<DWORD>(p[2]) << 16 |
           static_cast<DWORD>(p[3]) << 24;
}

void MJ_HallPut32(BYTE* p, DWORD v) {
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
    p[2] = static_cast<BYTE>(v >> 16);
    p[3] = static_cast<BYTE>(v >> 24);
}

namespace {

// Returns FALSE so that a check can record its reason and refuse in one statement; a caller that
// wants no reason passes null.
BOOL Fail(std::string* pWhy, const std::string& why) {
    if (pWhy) *pWhy = why;
    return FALSE;
}

}  // namespace

BOOL MJ_ReadHallGameDataLayout(const BYTE* pData, size_t nLength, HallGameDataLayout* pOut,
                               std::string* pWhy) {
    if (!pData || nLength < HALL_GAME_DATA_MIN)
        return Fail(pWhy, "start data of " + std::to_string(nLength) + " bytes, fewer than 620");
    HallGameDataLayout l;
    const BYTE* table = pData + HALL_ROOM_INFO_SIZE;
    const int32_t nPlayers = MJ_HallGetInt(table + hallofs::TABLE_PLAYERS);
    const int32_t nUsers = MJ_HallGetInt(table + hallofs::TABLE_ROOM_USERS);
    const int32_t nLevels = MJ_HallGetInt(pData + hallofs::ROOM_LEVEL_COUNT);
    // Counts are read as signed, so a word of 0xFFFFFFFF arrives as -1 and is refused here.
    // Bounding them before the multiplications below keeps the offsets small enough not to
    // overflow.
    if (nPlayers < 0 || nPlayers > HALL_SEATS) return Fail(pWhy, "player count " + std::to_string(nPlayers));
    if (nUsers < 0 || nUsers > HALL_ROOM_USERS)
        return Fail(pWhy, "room-user count " + std::to_string(nUsers));
    // Only the upper bound refuses; a negative level count is taken as zero further down.
    if (nLevels > HALL_MAX_LEVELS) return Fail(pWhy, "room-level count " + std::to_string(nLevels));
    l.nPlayers = nPlayers;
    l.nRoomUsers = nUsers;
    l.nLevels = nLevels > 0 ? nLevels : 0;
    l.bTextBlock = MJ_HallGet32(pData + hallofs::ROOM_TEXT_FLAG) != 0 ? TRUE : FALSE;
    l.nRoomUsersAt = l.nPlayersAt + static_cast<size_t>(nPlayers) * HALL_PLAYER_SIZE;
    // With 2 players, 3 room users, no text flag and 1 level: room users start at 620 + 2 * 320 =
    // 1260, the text place at 1260 + 3 * 320 = 2220, the levels at 2220 + 360 = 2580, and 2580 +
    // (1 + 2) * 64 = 2772 bytes are required.
    size_t at = l.nRoomUsersAt + static_cast<size_t>(nUsers) * HALL_PLAYER_SIZE;
    // The text block's place is kept whenever the room levels follow it.
    if (l.bTextBlock || l.nLevels > 0) {
        l.nTextAt = at;
        at += HALL_TEXT_BLOCK_SIZE;
    }
    if (l.nLevels > 0) {
        l.nLevelsAt = at;
        at += static_cast<size_t>(l.nLevels + 2) * HALL_LEVEL_ROW_SIZE;
    }
    l.nRequired = at;
    // Has to come before the seat loop, which reads inside the player records that this check
    // proves present.
    if (nLength < at)
        return Fail(pWhy, "start data of " + std::to_string(nLength) + " bytes, their counts need " +
                              std::to_string(at));
    for (int i = 0; i < nPlayers; ++i) {
        const int32_t seat = MJ_HallGetInt(pData + l.nPlayersAt + static_cast<size_t>(i) * HALL_PLAYER_SIZE +
                                           hallofs::PLAYER_SEAT);
        if (seat < 0 || seat >= HALL_SEATS)
            return Fail(pWhy, "seated player " + std::to_string(i) + " at seat " + std::to_string(seat));
    }
    // The offset was needed only to place the levels; zero again tells callers that there is no
    // text.
    if (!l.bTextBlock) l.nTextAt = 0;
    *pOut = l;
    return TRUE;
}

// Reads 20 bytes without a length check, so the caller must have established that they exist.
RoomLevelEntry MJ_ReadRoomLevelEntry(const BYTE* p) {
    RoomLevelEntry e;
    e.nRoom = MJ_HallGetInt(p);
    e.nSilverBound = MJ_HallGetInt(p + 4);
    e.nScoreBound = MJ_HallGetInt(p + 8);
    e.nLowerScore = MJ_HallGetInt(p + 12);
    e.nUpperScore = MJ_HallGetInt(p + 16);
    return e;
}

BOOL MJ_RoomLevelAdmits(int nMode, const RoomLevelEntry& entry, int32_t nSilver, int32_t nScore) {
    // The lower bound is exclusive and the upper inclusive: with bounds 100 and 200, a score of
    // 100 is refused while 101 and 200 are admitted.
    if (nMode == 0) return entry.nLowerScore < nScore && nScore <= entry.nUpperScore ? TRUE : FALSE;
    if (nMode == 1) return nSilver > entry.nSilverBound && nScore <= entry.nScoreBound ? TRUE : FALSE;
    return TRUE;
}

BOOL MJ_ReadHallPlayerLeft(const BYTE* pData, size_t nLength, HallPlayerLeft* pOut, std::string* pWhy) {
    if (!pData || nLength < HALL_PLAYER_LEFT_SIZE)
        return Fail(pWhy, "player-left record of " + std::to_string(nLength) + " bytes, fewer than 16");
    pOut->dwHallWnd = MJ_HallGet32(pData);
    pOut->dwUserId = MJ_HallGet32(pData + 4);
    pOut->nTable = MJ_HallGetInt(pData + 8);
    pOut->nSeat = MJ_HallGetInt(pData + 12);
    return TRUE;
}

BOOL MJ_ReadHallSignAnswer(const BYTE* pData, size_t nLength, HallSignAnswer* pOut, std::string* pWhy) {
    if (!pData || nLength < HALL_SIGN_ANSWER_MIN)
        return Fail(pWhy, "sign answer of " + std::to_string(nLength) + " bytes, fewer than 272");
    const BYTE* text = pData + 8;
    const void* nul = memchr(text, 0, HALL_SIGN_TEXT_SIZE);
    if (!nul) return Fail(pWhy, "sign answer whose text has no end within 256 bytes");
    HallSignAnswer a;
    a.dwUserId = MJ_HallGet32(pData);
    // The NUL itself is not copied; the zero-initialised array supplies it, since the text is at
    // most 255 bytes long.
    memcpy(a.szSign, text, static_cast<size_t>(static_cast<const BYTE*>(nul) - text));
    a.dwQuery = MJ_HallGet32(pData + 268);
    *pOut = a;
    return TRUE;
}

void MJ_WriteHallExitNotice(const HallExitNotice& n, BYTE (&out)[HALL_EXIT_NOTICE_SIZE]) {
    memset(out, 0, sizeof out);
    MJ_HallPut32(out + 0, n.dwMainWnd);
    MJ_HallPut32(out + 4, n.dwUserId);
    MJ_HallPut32(out + 8, static_cast<DWORD>(n.nTable));
    MJ_HallPut32(out + 12, static_cast<DWORD>(n.nSeat));
    MJ_HallPut32(out + 16, n.dwNewMajor);
    MJ_HallPut32(out + 20, static_cast<DWORD>(n.nLookOn));
    MJ_HallPut32(out + 24, n.dwLost);
    MJ_HallPut32(out + 28, static_cast<DWORD>(n.nGameId));
    MJ_HallPut32(out + 32, n.dwNewMinor);
    MJ_HallPut32(out + 36, static_cast<DWORD>(n.nRoomId));
}

// A byte from 0x81 up takes the following byte with it as one character; as the last byte of the
// text it counts alone. With 254 ASCII bytes, then a two-byte character and a limit of 255, the
// result is 254.
size_t MJ_HallCutText(const char* psz, size_t nLength, size_t nMax) {
    size_t i = 0;
    while (i < nLength) {
        const size_t step = static_cast<unsigned char>(psz[i]) >= 0x81 && i + 1 < nLength ? 2 : 1;
        if (i + step > nMax) break;
        i += step;
    }
    return i;
}

void MJ_WriteHallCommand(const HallCommand& c, BYTE (&out)[HALL_COMMAND_PADDED]) {
    memset(out, 0, sizeof out);
    MJ_HallPut32(out + 0, c.dwMainWnd);
    MJ_HallPut32(out + 4, c.dwUserId);
    MJ_HallPut32(out + 8, static_cast<DWORD>(c.nGameId));
    MJ_HallPut32(out + 12, static_cast<DWORD>(c.nRoom));
    MJ_HallPut32(out + 16, static_cast<DWORD>(c.nCode));
    // Stops at an embedded NUL, so nothing behind it is sent.
    const size_t textLen = strnlen(c.strText.c_str(), c.strText.size());
    const size_t n = MJ_HallCutText(c.strText.c_str(), textLen, HALL_COMMAND_TEXT_MAX);
    // At most 255 bytes from offset 20 end at 274, so the zeroed buffer always leaves a NUL after
    // the text.
    memcpy(out + 20, c.strText.data(), n);
}

void MJ_WriteRoomMoveRequest(const RoomMoveRequest& r, BYTE (&out)[ROOM_MOVE_PADDED]) {
    memset(out, 0, sizeof out);
    MJ_HallPut32(out + 0, static_cast<DWORD>(r.nMode));
    MJ_HallPut32(out + 4, r.dwUserId);
    MJ_HallPut32(out + 8, static_cast<DWORD>(r.nGameId));
    MJ_HallPut32(out + 12, static_cast<DWORD>(r.nRoom));
    MJ_HallPut32(out + 16, static_cast<DWORD>(r.nTable));
    MJ_HallPut32(out + 20, static_cast<DWORD>(r.nSeat));
    MJ_HallPut32(out + 24, static_cast<DWORD>(r.nTarget));
}
