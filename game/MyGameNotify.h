// CMyGameNotify: this game's notification handler: the round start, the
// round result, the full table state and the variant's own notifications,
// then the generic game codes. Every record is checked whole before any of
// it is stored; a record that fails answers 0 (the frame reports it with
// 201162) and leaves the stored copies as they were.
#pragma once

#include "mjclient/GameNotifyHandler.h"

class CMyGameData;
class CMyMainGame;

class CMyGameNotify : public CGameNotifyHandler {
public:
    CMyGameNotify() = default;
    ~CMyGameNotify() override = default;

    int DispatchNotify(DWORD dwCode, const BYTE* pBody, DWORD nLength) override;
    int OnGameAbort(const BYTE* pBody, DWORD nLength) override;
    // 211200: the view's phrase voice and bubble, then the side panels.
    int OnNotify211200(const BYTE* pBody, DWORD nLength) override;
    virtual int OnRoundStart(const BYTE* pBody, DWORD nLength);
    virtual int OnRoundResult(const BYTE* pBody, DWORD nLength);
    virtual int OnTableState(const BYTE* pBody, DWORD nLength);

    // The abort box's text of a 211000 body (GBK); the name drawn safely.
    CString AbortText(const BYTE* pBody, DWORD nLength);

protected:
    CMyMainGame* GetMyView();
    CMyGameData* GetData();

private:
    // The variant's codes, bare or unwrapped from a 229500 relay.
    int OnVariantMessage(DWORD dwKind, const BYTE* pData, DWORD nLength);
    // A relayed 229500 of one of the variant's kinds; -1 for any other kind.
    int OnRelayedVariant(const BYTE* pBody, DWORD nLength);
};
