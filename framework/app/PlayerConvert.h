// Conversions between the server's and the hall's player records and the
// application's PlayerRecord, field by field. None of them reads a byte
// outside its records; texts are cut on a character boundary inside their
// fields and keep their NUL.
#pragma once

#include "framework/app/MatchPlayerRecord.h"
#include "framework/app/PlayerEntry.h"
#include "framework/app/PlayerRecord.h"

// Entry -> record. The level text is the hall's text for the entry's level
// index (the caller looks it up); the experience is the raw time / 60.
void MJ_EntryToPlayerRecord(const PlayerEntry& entry, const char* pszLevelText, PlayerRecord* pRecord);
// Record -> entry; the entry's bytes 120-135 are left as they are.
void MJ_PlayerRecordToEntry(const PlayerRecord& record, PlayerEntry* pEntry);

// The compact player block of the game's replays (the first 128 bytes are
// read); FALSE, and the record unchanged, when the block is shorter.
constexpr DWORD kCompactPlayerSize = 128;
BOOL MJ_CopyPlayerFields(PlayerRecord* pRecord, const BYTE* pBlock, size_t nLength);

// Match record -> record with the seat and table number given; record bytes
// 148-171 are cleared, the match score is not carried over.
void MJ_ConvertMatchPlayer(PlayerRecord* pRecord, const MatchPlayerRecord& match, int nSeat, int nTableNo);

// One copied field: source offset, width in bytes, target offset.
struct PlayerFieldMap {
    DWORD nFrom;
    DWORD nWidth;
    DWORD nTo;
};
