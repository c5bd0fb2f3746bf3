// CMyGameConnect: this game's server link: the game requests without the
// table layer's failure log line, the welfare configuration query and the
// waited 64-byte request of the variant's fourth gang.
#pragma once

#include "mjclient/GameRequestClient.h"

class CMyGameConnect : public CGameRequestClient {
public:
    CMyGameConnect() = default;
    ~CMyGameConnect() override = default;

    // Platform ids pass through; a game id answers the link's own outcome
    // (also without a wait: a request that was not sent answers FALSE).
    BOOL Request(CString& strError, DWORD dwCode, DWORD nLength, const void* pBody, DWORD* pdwResult,
                 std::vector<BYTE>* pReply, BOOL bWait) override;
    // 400001 with room, table, chair, user and 0; not waited.
    BOOL RequestWelfareConfig();
    // Waited, 64 bytes of pBody; TRUE only for RC_GAME_OK. *pdwResult is
    // 10100 when the request was not made.
    BOOL SendWaitedRequest(CString& strError, DWORD dwCode, const BYTE* pBody, DWORD* pdwResult);
};
