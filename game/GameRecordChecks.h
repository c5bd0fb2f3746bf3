// Checks of the three table records the server sends whole, before any of
// them is stored: the length, the header's chairs and wall places, every
// list count within its list and every tile id of a counted entry.
#pragma once

#include "platform/base/WinTypes.h"

BOOL MJ_IsValidSeatView(const BYTE* pBody, DWORD nLength);
BOOL MJ_IsValidTableState(const BYTE* pBody, DWORD nLength);
BOOL MJ_IsValidRoundResult(const BYTE* pBody, DWORD nLength);
