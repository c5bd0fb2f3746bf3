// Checks of the three table records the server sends whole, before any of
// them is stored: the length, the header's chairs and wall places, every
// list count within its list and every tile id of a counted entry. Also the
// kind-4 gang notice's length and its gang tile.
#pragma once

#include "platform/base/WinTypes.h"

BOOL MJ_IsValidSeatView(const BYTE* pBody, DWORD nLength);
BOOL MJ_IsValidTableState(const BYTE* pBody, DWORD nLength);
BOOL MJ_IsValidRoundResult(const BYTE* pBody, DWORD nLength);
// Read up to its gang tile (word 5), which must be a real tile: never a
// hidden one (200) or an id past the set.
BOOL MJ_IsValidGangKind4(const BYTE* pBody, DWORD nLength);
