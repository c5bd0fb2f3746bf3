// CMyGameConnect: this game's server link, the game requests with the
// variant's own.
#pragma once

#include "mjclient/GameRequestClient.h"

class CMyGameConnect : public CGameRequestClient {
public:
    CMyGameConnect() = default;
    ~CMyGameConnect() override = default;

    BOOL Request(CString& strError, DWORD dwCode, DWORD nLength, const void* pBody, DWORD* pdwResult,
                 std::vector<BYTE>* pReply, BOOL bWait) override {
        return CGameRequestClient::Request(strError, dwCode, nLength, pBody, pdwResult, pReply, bWait);
    }
};
