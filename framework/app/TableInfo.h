// TableInfo (176 bytes): the table part of the start data; the client reads
// three words and keeps the rest as it came.
#pragma once

#include "framework/app/AppRecord.h"

class TableInfo : public CAppRecord<176> {
public:
    static constexpr DWORD kOffTableNo = 0;
    static constexpr DWORD kOffPlayerCount = 8;
    static constexpr DWORD kOffRoomUserCount = 12;

    int GetTableNo() const { return Int<kOffTableNo>(); }
    int GetPlayerCount() const { return Int<kOffPlayerCount>(); }
    int GetRoomUserCount() const { return Int<kOffRoomUserCount>(); }
};
static_assert(TableInfo::kSize == 176);
