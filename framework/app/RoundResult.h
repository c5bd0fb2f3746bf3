// The round result block (432 bytes) of the round-result notification, as
// far as the framework reads it: per seat i (0-7) the score and silver
// before the round and their changes, the new level and its text, and a mask
// of skipped seats.
#pragma once

#include "framework/app/AppRecord.h"

class RoundResult : public CAppRecord<432> {
public:
    static constexpr int kSeats = 8;
    static constexpr DWORD kOffPlayerCount = 8;     // word 2 (match mode)
    static constexpr DWORD kOffScoreBefore = 96;    // words 24+i
    static constexpr DWORD kOffSilverBefore = 128;  // words 32+i
    static constexpr DWORD kOffScoreChange = 160;   // words 40+i
    static constexpr DWORD kOffSilverChange = 192;  // words 48+i
    static constexpr DWORD kOffLevelIndex = 256;    // words 64+i
    static constexpr DWORD kOffLevelText = 288;     // 16 bytes per seat
    static constexpr DWORD kLevelTextSize = 16;
    static constexpr DWORD kOffSkipMask = 420;  // word 105, bit i skips seat i

    static DWORD SeatWord(DWORD nBase, int nSeat) { return nBase + 4 * static_cast<DWORD>(nSeat); }
    int ScoreBefore(int i) const { return IntAt(SeatWord(kOffScoreBefore, i)); }
    int SilverBefore(int i) const { return IntAt(SeatWord(kOffSilverBefore, i)); }
    int ScoreChange(int i) const { return IntAt(SeatWord(kOffScoreChange, i)); }
    int SilverChange(int i) const { return IntAt(SeatWord(kOffSilverChange, i)); }
    int LevelIndex(int i) const { return IntAt(SeatWord(kOffLevelIndex, i)); }
    CString LevelText(int i) const {
        return TextAt(kOffLevelText + kLevelTextSize * static_cast<DWORD>(i), kLevelTextSize);
    }
};
static_assert(RoundResult::kOffScoreBefore == 24 * 4 && RoundResult::kOffLevelIndex == 64 * 4);
static_assert(RoundResult::kOffLevelText + 8 * RoundResult::kLevelTextSize <= RoundResult::kOffSkipMask);
static_assert(RoundResult::kOffSkipMask == 105 * 4 && RoundResult::kSize == 432);
