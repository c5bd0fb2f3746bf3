/*
 * Sends the game's own requests over the base connection. Request is the common path: the welfare
 * query uses it without waiting, and SendWaitedRequest waits and reduces the outcome to one result
 * code.
 */
#include "framework/app/GameFrameApp.h"
#include "game/MyGameCodes.h"
#include "game/MyGameConnect.h"
#include "net/ByteBuffer.h"

BOOL CMyGameConnect::Request(CString& strError, DWORD dwCode, DWORD nLength, const void* pBody,
                             DWORD* pdwResult, std::vector<BYTE>* pReply, BOOL bWait) {
    if (RefusedForGivenUpSeat(dwCode, pdwResult, pReply)) return FALSE;
    const BOOL bOk = CServerConnection::Request(strError, dwCode, nLength, pBody, pdwResult, pReply, bWait);
    // A waited game request that fails must not leave reply bytes for the caller to take as an
    // answer.
    if (dwCode > GAME_REQUEST_FIRST && bWait && !bOk && pReply != nullptr) pReply->clear();
    return bOk;
}

BOOL CMyGameConnect::RequestWelfareConfig() {
    IServerLinkApp* pApp = GetApp();
    if (pApp == nullptr) return FALSE;
    // Four words are filled below; the last four bytes stay zero.
    BYTE body[20] = {};
    MJ_WriteU32(body + 0, pApp->GetRoomId());
    MJ_WriteU32(body + 4, static_cast<DWORD>(pApp->GetTableNo()));
    MJ_WriteU32(body + 8, static_cast<DWORD>(pApp->GetMySeat()));
    MJ_WriteU32(body + 12, pApp->GetMyUserId());
    CString strError;
    DWORD dwResult = 0;
    Request(strError, GR_WELFARE_CONFIG, sizeof(body), body, &dwResult, nullptr, FALSE);
    // TRUE says the request was handed on, not that it succeeded.
    return TRUE;
}

BOOL CMyGameConnect::SendWaitedRequest(CString& strError, DWORD dwCode, const BYTE* pBody, DWORD* pdwResult) {
    strError = CString();
    DWORD dwResult = 0;
    std::vector<BYTE> reply;
    // The length is fixed, so pBody must point to at least 64 bytes.
    const BOOL bOk = pBody != nullptr && Request(strError, dwCode, 64, pBody, &dwResult, &reply, TRUE);
    if (!bOk) {
        if (pdwResult != nullptr) *pdwResult = RC_NOT_MADE;
        return FALSE;
    }
    if (pdwResult != nullptr) *pdwResult = dwResult;
    return dwResult == RC_GAME_OK ? TRUE : FALSE;
}
