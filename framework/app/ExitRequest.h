// Notification 201212: another player asks to leave the running game. The
// body holds the requesting user at byte 0 and the reason, zero-terminated,
// in the 64 bytes from byte 20.
#pragma once

#include <cstddef>

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

constexpr size_t kExitRequestReasonOffset = 20;
constexpr size_t kExitRequestReasonBytes = 64;

struct ExitRequest {
    DWORD dwUserId = 0;
    CString strReason;  // at most 64 bytes, ending at its zero or the body's end
};

// False, and *pOut unchanged, for a body shorter than 20 bytes.
bool MJ_ReadExitRequest(const BYTE* pData, size_t nLength, ExitRequest* pOut);
