// PlayerRecord (320 bytes): one player as the hall and the application keep
// it; eight by seat and 64 room users. User id 0 marks a free slot.
#pragma once

#include "framework/app/AppRecord.h"

// Names the byte offsets of a stored player and gives typed getters for the fields that are read
// often. The getters fix offset and size at compile time through the base class templates, so
// moving a field means changing its constant here and nothing in the getters. The order differs
// from PlayerEntry: the score is at 104 here and at 92 there.
class PlayerRecord : public CAppRecord<320> {
public:
    static constexpr DWORD kOffUserId = 0;
    static constexpr DWORD kOffFlags = 4;
    static constexpr DWORD kOffStatus = 8;
    static constexpr DWORD kOffName = 20;
    static constexpr DWORD kNameSize = 32;
    static constexpr DWORD kOffSecondName = 52;
    static constexpr DWORD kSecondNameSize = 16;
    static constexpr DWORD kOffWord68 = 68;
    static constexpr DWORD kOffWord72 = 72;
    // Counted in four-byte words from the start of the record: 19 * 4 = 76.
    static constexpr DWORD kOffWord76 = 76;  // "word 19", set by SetUserWord19
    static constexpr DWORD kOffSilver = 80;
    static constexpr DWORD kOffLevelIndex = 84;
    static constexpr DWORD kOffLevelText = 88;
    static constexpr DWORD kLevelTextSize = 16;
    static constexpr DWORD kOffScore = 104;
    static constexpr DWORD kOffExperience = 108;  // the raw value at 136 / 60
    static constexpr DWORD kOffDisconnects = 112;
    static constexpr DWORD kOffNetSpeed = 116;
    static constexpr DWORD kOffWins = 120;
    static constexpr DWORD kOffLosses = 124;
    static constexpr DWORD kOffDraws = 128;
    static constexpr DWORD kOffRounds = 132;
    static constexpr DWORD kOffRawTime = 136;
    static constexpr DWORD kOffTableNo = 140;
    static constexpr DWORD kOffSeat = 144;
    static constexpr DWORD kOffLookOn = 148;
    // The name carries the offset in hexadecimal: 0xA4 = 164.
    static constexpr DWORD kOffValueA4 = 164;

    // Single bits of the word at kOffFlags, to be tested with a mask, since several may be set at
    // once.
    static constexpr DWORD kFlagBlueDiamond = 0x1;
    static constexpr DWORD kFlagSpecial = 0x1000;

    DWORD GetUserId() const { return Word<kOffUserId>(); }
    DWORD GetFlags() const { return Word<kOffFlags>(); }
    int GetSeat() const { return Int<kOffSeat>(); }
    int GetTableNo() const { return Int<kOffTableNo>(); }
    int GetLookOn() const { return Int<kOffLookOn>(); }
    int GetSilver() const { return Int<kOffSilver>(); }
    int GetScore() const { return Int<kOffScore>(); }
    CString GetName() const { return Text<kOffName, kNameSize>(); }
    CString GetSecondName() const { return Text<kOffSecondName, kSecondNameSize>(); }
    CString GetLevelText() const { return Text<kOffLevelText, kLevelTextSize>(); }
};
// These stop a resized text field from running into its neighbour: 20 + 32 = 52, 52 + 16 = 68, 88
// + 16 = 104.
static_assert(PlayerRecord::kOffName + PlayerRecord::kNameSize == PlayerRecord::kOffSecondName);
static_assert(PlayerRecord::kOffSecondName + PlayerRecord::kSecondNameSize == PlayerRecord::kOffWord68);
static_assert(PlayerRecord::kOffLevelText + PlayerRecord::kLevelTextSize == PlayerRecord::kOffScore);
static_assert(PlayerRecord::kSize == 320);
