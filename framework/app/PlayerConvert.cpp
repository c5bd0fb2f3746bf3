/*
 * Moves player data between record layouts by walking tables of source offset, width and target
 * offset. One template runs all the tables, and the entry table serves both directions, so a field
 * added there travels both ways. Values that have no row, such as the experience or a seat passed
 * in, are set by the conversion functions after the copy. Each function writes into a record that
 * the caller owns, and fields with neither a row nor such a step keep what they held.
 */
#include "framework/app/PlayerConvert.h"

namespace {

// Entry offset -> record offset. Texts travel with their field widths.
constexpr PlayerFieldMap kEntryToRecord[] = {
    {PlayerEntry::kOffUserId, 4, PlayerRecord::kOffUserId},
    {PlayerEntry::kOffFlags, 4, PlayerRecord::kOffFlags},
    {PlayerEntry::kOffStatus, 4, PlayerRecord::kOffStatus},
    {PlayerEntry::kOffTableNo, 4, PlayerRecord::kOffTableNo},
    {PlayerEntry::kOffSeat, 4, PlayerRecord::kOffSeat},
    {PlayerEntry::kOffWord20, 4, PlayerRecord::kOffWord68},
    {PlayerEntry::kOffWord24, 4, PlayerRecord::kOffWord72},
    {PlayerEntry::kOffNetSpeed, 4, PlayerRecord::kOffNetSpeed},
    {PlayerEntry::kOffWord32, 4, PlayerRecord::kOffWord76},
    {PlayerEntry::kOffName, PlayerEntry::kNameSize, PlayerRecord::kOffName},
    {PlayerEntry::kOffSecondName, PlayerEntry::kSecondNameSize, PlayerRecord::kOffSecondName},
    {PlayerEntry::kOffSilver, 4, PlayerRecord::kOffSilver},
    {PlayerEntry::kOffLevelIndex, 4, PlayerRecord::kOffLevelIndex},
    {PlayerEntry::kOffScore, 4, PlayerRecord::kOffScore},
    {PlayerEntry::kOffDisconnects, 4, PlayerRecord::kOffDisconnects},
    {PlayerEntry::kOffWins, 4, PlayerRecord::kOffWins},
    {PlayerEntry::kOffLosses, 4, PlayerRecord::kOffLosses},
    {PlayerEntry::kOffDraws, 4, PlayerRecord::kOffDraws},
    {PlayerEntry::kOffRounds, 4, PlayerRecord::kOffRounds},
    {PlayerEntry::kOffRawTime, 4, PlayerRecord::kOffRawTime},
};

// Compact block offset -> record offset.
constexpr PlayerFieldMap kCompactToRecord[] = {
    {0, 4, PlayerRecord::kOffUserId},
    {4, 4, PlayerRecord::kOffFlags},
    {8, 4, PlayerRecord::kOffStatus},
    {12, 4, PlayerRecord::kOffSeat},
    {16, 4, PlayerRecord::kOffWord68},
    {20, 4, PlayerRecord::kOffWord72},
    {24, 4, PlayerRecord::kOffWord76},
    {28, PlayerRecord::kNameSize, PlayerRecord::kOffName},
    {60, PlayerRecord::kSecondNameSize, PlayerRecord::kOffSecondName},
    {76, 4, PlayerRecord::kOffSilver},
    {80, 4, PlayerRecord::kOffLevelIndex},
    {84, PlayerRecord::kLevelTextSize, PlayerRecord::kOffLevelText},
    {100, 4, PlayerRecord::kOffScore},
    {104, 4, PlayerRecord::kOffDisconnects},
    {108, 4, PlayerRecord::kOffWins},
    {112, 4, PlayerRecord::kOffLosses},
    {116, 4, PlayerRecord::kOffDraws},
    {120, 4, PlayerRecord::kOffRounds},
    {124, 4, PlayerRecord::kOffRawTime},
};
// The last row starts at 124 and is 4 bytes wide, so the table ends exactly at the block's 128
// bytes. A changed block size stops the build here until the table is looked at again.
static_assert(124 + 4 == kCompactPlayerSize);

// Match record offset -> record offset.
constexpr PlayerFieldMap kMatchToRecord[] = {
    {MatchPlayerRecord::kOffUserId, 4, PlayerRecord::kOffUserId},
    {MatchPlayerRecord::kOffFlags, 4, PlayerRecord::kOffFlags},
    {MatchPlayerRecord::kOffName, MatchPlayerRecord::kNameSize, PlayerRecord::kOffName},
    {MatchPlayerRecord::kOffSecondName, MatchPlayerRecord::kSecondNameSize, PlayerRecord::kOffSecondName},
    {MatchPlayerRecord::kOffWord8, 4, PlayerRecord::kOffWord68},
    {MatchPlayerRecord::kOffWord12, 4, PlayerRecord::kOffWord72},
    {MatchPlayerRecord::kOffWord16, 4, PlayerRecord::kOffWord76},
    {MatchPlayerRecord::kOffSilver, 4, PlayerRecord::kOffSilver},
    {MatchPlayerRecord::kOffDisconnects, 4, PlayerRecord::kOffDisconnects},
    {MatchPlayerRecord::kOffWins, 4, PlayerRecord::kOffWins},
    {MatchPlayerRecord::kOffLosses, 4, PlayerRecord::kOffLosses},
    {MatchPlayerRecord::kOffDraws, 4, PlayerRecord::kOffDraws},
    {MatchPlayerRecord::kOffRounds, 4, PlayerRecord::kOffRounds},
    {MatchPlayerRecord::kOffRawTime, 4, PlayerRecord::kOffRawTime},
};

// Copies every row; a text field is copied as a text (cut, terminated).
template <class To, class From, size_t K>
void CopyFields(To* pTo, const From& from, const PlayerFieldMap (&map)[K], BOOL bForward) {
    // Width 4 marks a word and any other width a text, so a text field of 4 bytes could not be
    // described by these tables. The one width serves for both reading and writing, so it must fit
    // the field on either side.
    for (const PlayerFieldMap& f : map) {
        // Going backwards only swaps the two offsets: a row {from, width, to} then reads at "to"
        // and writes at "from".
        DWORD src = bForward ? f.nFrom : f.nTo;
        DWORD dst = bForward ? f.nTo : f.nFrom;
        if (f.nWidth == 4)
            pTo->SetWordAt(dst, from.WordAt(src));
        else
            pTo->SetTextAt(dst, f.nWidth, from.TextAt(src, f.nWidth).GetString());
    }
}

// The compact block is outside bytes of a known length: a reader over them.
class CCompactBlock : public CAppRecord<kCompactPlayerSize> {};

}  // namespace

// The entry carries a level index but no level text, and a raw time but no experience, so both are
// filled in after the table copy. The division drops the remainder: a raw time of 119 gives 1, and
// 3600 gives 60.
void MJ_EntryToPlayerRecord(const PlayerEntry& entry, const char* pszLevelText, PlayerRecord* pRecord) {
    CopyFields(pRecord, entry, kEntryToRecord, TRUE);
    pRecord->SetText<PlayerRecord::kOffLevelText, PlayerRecord::kLevelTextSize>(pszLevelText);
    pRecord->SetInt<PlayerRecord::kOffExperience>(entry.Int<PlayerEntry::kOffRawTime>() / 60);
}

// The level text and the experience have no place in the table and are not carried back; the level
// index and the raw time, which they belong to, are.
void MJ_PlayerRecordToEntry(const PlayerRecord& record, PlayerEntry* pEntry) {
    CopyFields(pEntry, record, kEntryToRecord, FALSE);
}

// The block is read into a local copy first, so a failed length check leaves before the record is
// touched. The table has no rows for table number, net speed or experience: these keep the
// record's earlier values, and a caller with a fresh record must set them itself if it needs them.
BOOL MJ_CopyPlayerFields(PlayerRecord* pRecord, const BYTE* pBlock, size_t nLength) {
    CCompactBlock block;
    if (!block.Read(pBlock, nLength)) return FALSE;
    CopyFields(pRecord, block, kCompactToRecord, TRUE);
    return TRUE;
}

// The match table has no rows for seat and table number, so the parameters supply them. It has
// none for the status either, which stays as the record had it.
void MJ_ConvertMatchPlayer(PlayerRecord* pRecord, const MatchPlayerRecord& match, int nSeat, int nTableNo) {
    CopyFields(pRecord, match, kMatchToRecord, TRUE);
    pRecord->SetInt<PlayerRecord::kOffTableNo>(nTableNo);
    pRecord->SetInt<PlayerRecord::kOffSeat>(nSeat);
    // The end is exclusive: bytes 148 to 171 are cleared, 24 bytes or six words. Check this range
    // whenever the record's layout moves.
    pRecord->ClearRange(148, 172);
}
