// MatchPlayerRecord (288 bytes): a player of a match table. The first 260
// bytes are also the own part of the match log-in reply.
#pragma once

#include "framework/app/AppRecord.h"

class MatchPlayerRecord : public CAppRecord<288> {
public:
    static constexpr DWORD kOffUserId = 0;
    static constexpr DWORD kOffFlags = 4;
    static constexpr DWORD kOffWord8 = 8;
    static constexpr DWORD kOffWord12 = 12;
    static constexpr DWORD kOffWord16 = 16;
    static constexpr DWORD kOffName = 20;
    static constexpr DWORD kNameSize = 32;
    static constexpr DWORD kOffSecondName = 52;
    static constexpr DWORD kSecondNameSize = 16;
    static constexpr DWORD kOffSeatFlag = 88;   // word 22
    static constexpr DWORD kOffSeatValue = 96;  // word 24
    static constexpr DWORD kOffScore = 188;     // word 47
    static constexpr DWORD kOffSilver = 192;    // word 48
    static constexpr DWORD kOffWins = 196;
    static constexpr DWORD kOffLosses = 200;
    static constexpr DWORD kOffDraws = 204;
    static constexpr DWORD kOffRounds = 208;  // the match bar's hand counter
    static constexpr DWORD kOffDisconnects = 212;
    static constexpr DWORD kOffRawTime = 216;
    static constexpr DWORD kOffStatusWord9 = 264;  // word 9 of the match status, kept here
    static constexpr DWORD kLoginPart = 260;       // bytes of the log-in reply that fill it

    DWORD GetUserId() const { return Word<kOffUserId>(); }
    CString GetName() const { return Text<kOffName, kNameSize>(); }
};
static_assert(MatchPlayerRecord::kOffName + MatchPlayerRecord::kNameSize ==
              MatchPlayerRecord::kOffSecondName);
static_assert(MatchPlayerRecord::kOffScore == 47 * 4 && MatchPlayerRecord::kOffSilver == 48 * 4);
static_assert(MatchPlayerRecord::kSize == 288);
