// MatchTableHeader (244 bytes): the head of the match table (notification
// 211150), followed by its players as 288-byte MatchPlayerRecords.
#pragma once

#include "framework/app/AppRecord.h"

class MatchTableHeader : public CAppRecord<244> {
public:
    static constexpr DWORD kOffRoomId = 0;
    static constexpr DWORD kOffMatchWord = 4;  // sent after the game id in requests
    static constexpr DWORD kOffTableNo = 8;
    static constexpr DWORD kOffPlayerCount = 12;
    static constexpr DWORD kOffReplayWord = 140;  // the replay upload switch
    static constexpr int kMaxPlayers = 8;

    DWORD GetRoomId() const { return Word<kOffRoomId>(); }
    DWORD GetMatchWord() const { return Word<kOffMatchWord>(); }
    int GetTableNo() const { return Int<kOffTableNo>(); }
    int GetPlayerCount() const { return Int<kOffPlayerCount>(); }
};
static_assert(MatchTableHeader::kSize == 244);
