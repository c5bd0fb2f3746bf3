// RoomInfo (444 bytes): the room as the hall describes it in the start data.
// The client reads only the fields named here; the others travel untouched.
#pragma once

#include "framework/app/AppRecord.h"

// Gives named read access to a fixed 444-byte block: each getter hands a byte offset, and for text
// also a field size, to the base record's Word or Text reader as template arguments. The getters
// share only the record's bytes and call nothing of one another, so they may run in any order. The
// asserts after the class tie the offsets together, so a field resized on its own stops the build.
class RoomInfo : public CAppRecord<444> {
public:
    static constexpr DWORD kOffRoomId = 0;
    static constexpr DWORD kOffWord3 = 12;  // names the downloaded notify file
    static constexpr DWORD kOffOptions = 16;
    static constexpr DWORD kOffGroupName = 20;
    static constexpr DWORD kGroupNameSize = 64;
    static constexpr DWORD kOffAdvertHost = 84;
    static constexpr DWORD kAdvertHostSize = 64;
    static constexpr DWORD kOffNotifyHost = 148;
    static constexpr DWORD kNotifyHostSize = 64;
    static constexpr DWORD kOffRoomName = 212;
    // Not 64 like the other texts: 212 + 76 = 288, where the period word begins.
    static constexpr DWORD kRoomNameSize = 76;  // up to the notify period
    static constexpr DWORD kOffNotifyPeriod = 288;
    static constexpr DWORD kOffTypeFlags = 292;
    // The number in the name is a 4-byte word index: 74 * 4 = 296.
    static constexpr DWORD kOffField74 = 296;
    static constexpr DWORD kOffField76 = 304;
    static constexpr DWORD kOffFlags3 = 308;
    static constexpr DWORD kOffHasTextBlock = 320;
    static constexpr DWORD kOffLevelCount = 328;

    // Room options and flags the client tests.
    static constexpr DWORD kOptSilverRoom = 0x4;
    // Single-bit masks: test with &, since other bits may be set in the same word.
    static constexpr DWORD kOptNoLeaveInRound = 0x4000;
    static constexpr DWORD kTypeMoveSilver = 0x1000000;
    static constexpr DWORD kFlags3Replay = 0x20000;
    static constexpr DWORD kFlags3Bit40000 = 0x40000;

    DWORD GetRoomId() const { return Word<kOffRoomId>(); }
    DWORD GetOptions() const { return Word<kOffOptions>(); }
    DWORD GetTypeFlags() const { return Word<kOffTypeFlags>(); }
    DWORD GetFlags3() const { return Word<kOffFlags3>(); }
    CString GetGroupName() const { return Text<kOffGroupName, kGroupNameSize>(); }
    CString GetAdvertHost() const { return Text<kOffAdvertHost, kAdvertHostSize>(); }
    CString GetNotifyHost() const { return Text<kOffNotifyHost, kNotifyHostSize>(); }
    CString GetRoomName() const { return Text<kOffRoomName, kRoomNameSize>(); }
};
// The text fields lie back to back: 20 + 64 = 84, 84 + 64 = 148, 148 + 64 = 212.
static_assert(RoomInfo::kOffGroupName + RoomInfo::kGroupNameSize == RoomInfo::kOffAdvertHost);
static_assert(RoomInfo::kOffAdvertHost + RoomInfo::kAdvertHostSize == RoomInfo::kOffNotifyHost);
static_assert(RoomInfo::kOffNotifyHost + RoomInfo::kNotifyHostSize == RoomInfo::kOffRoomName);
static_assert(RoomInfo::kOffRoomName + RoomInfo::kRoomNameSize == RoomInfo::kOffNotifyPeriod);
static_assert(RoomInfo::kOffField74 == 74 * 4 && RoomInfo::kOffField76 == 76 * 4);
static_assert(RoomInfo::kSize == 444);
