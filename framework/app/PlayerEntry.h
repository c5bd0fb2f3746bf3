// PlayerEntry (136 bytes): a player as the server carries it, in the enter
// request's own entry and in the replies and notifications that list players.
// Bytes 120-135 are neither read nor written.
#pragma once

#include "framework/app/AppRecord.h"

// Maps names to byte offsets in a fixed-size player record, so fields are reached through the base
// class's offset accessors and not as C++ members. Apart from the two text fields and the unused
// tail, the offsets step by four bytes. PlayerRecord keeps many of the same fields at other
// offsets, so an entry has to be carried over field by field.
class PlayerEntry : public CAppRecord<136> {
public:
    static constexpr DWORD kOffUserId = 0;
    static constexpr DWORD kOffFlags = 4;
    static constexpr DWORD kOffStatus = 8;
    static constexpr DWORD kOffTableNo = 12;
    static constexpr DWORD kOffSeat = 16;
    static constexpr DWORD kOffWord20 = 20;
    static constexpr DWORD kOffWord24 = 24;
    static constexpr DWORD kOffNetSpeed = 28;
    static constexpr DWORD kOffWord32 = 32;
    static constexpr DWORD kOffName = 36;
    static constexpr DWORD kNameSize = 32;
    static constexpr DWORD kOffSecondName = 68;
    static constexpr DWORD kSecondNameSize = 16;
    static constexpr DWORD kOffSilver = 84;
    static constexpr DWORD kOffLevelIndex = 88;
    static constexpr DWORD kOffScore = 92;
    static constexpr DWORD kOffDisconnects = 96;
    static constexpr DWORD kOffWins = 100;
    static constexpr DWORD kOffLosses = 104;
    static constexpr DWORD kOffDraws = 108;
    static constexpr DWORD kOffRounds = 112;
    static constexpr DWORD kOffRawTime = 116;
    static constexpr DWORD kOffUnused = 120;

    DWORD GetUserId() const { return Word<kOffUserId>(); }
    int GetSeat() const { return Int<kOffSeat>(); }
};
// The checks tie the end of each text field to the next offset: 36 + 32 = 68, then 68 + 16 = 84.
static_assert(PlayerEntry::kOffName + PlayerEntry::kNameSize == PlayerEntry::kOffSecondName);
static_assert(PlayerEntry::kOffSecondName + PlayerEntry::kSecondNameSize == PlayerEntry::kOffSilver);
static_assert(PlayerEntry::kOffUnused + 16 == PlayerEntry::kSize && PlayerEntry::kSize == 136);
