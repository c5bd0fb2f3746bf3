// CMyGameNotify: this game's notification handler: the round start, the
// round result, the full table state and the variant's own notifications,
// then the generic game codes.
#pragma once

#include "mjclient/GameNotifyHandler.h"

class CMyGameNotify : public CGameNotifyHandler {
public:
    CMyGameNotify() = default;
    ~CMyGameNotify() override = default;

    int DispatchNotify(DWORD dwCode, const BYTE* pBody, DWORD nLength) override {
        return CGameNotifyHandler::DispatchNotify(dwCode, pBody, nLength);
    }
    int OnPlayerStarted(const BYTE* pBody, DWORD nLength) override {
        return CGameNotifyHandler::OnPlayerStarted(pBody, nLength);
    }
};
