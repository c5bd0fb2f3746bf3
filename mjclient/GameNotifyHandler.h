// CGameNotifyHandler: the game layer of the notification handler. Each game
// notification becomes one call on the table view; every other code goes
// to the framework's dispatcher. A body is checked against every word its
// handler reads before anything is called (length, chairs that have a
// position, tiles, wall places, counts); a body that fails answers 0, so the
// frame window reports the notification as failed, and reaches nothing.
// Without a table view a notification is dropped (answered 1).
#pragma once

#include "framework/app/ServerNotifyHandler.h"

class CGameClientApp;
class CMJMainGame;
class IGameContext;

class CGameNotifyHandler : public CServerNotifyHandler {
public:
    CGameNotifyHandler() = default;
    ~CGameNotifyHandler() override = default;

    // The application the handlers reach the view, the context and the
    // records through; the process's application unless one is set.
    void SetApp(CGameClientApp* pApp) { m_pApp = pApp; }
    CGameClientApp* GetApp();

    int DispatchNotify(DWORD dwCode, const BYTE* pBody, DWORD nLength) override;
    // {code, kind (word 2 of a table message), length, tick}. Built with
    // MJ_TABLE_CHECK, the view's CheckTable runs here after every
    // notification and a fault stops the process.
    void NoteLastNotify(DWORD dwCode, const BYTE* pBody, DWORD nLength) override;
    int OnUserInfoList(const BYTE* pBody, DWORD nLength) override;

    virtual int OnPlayerStarted(const BYTE* pBody, DWORD nLength);
    virtual int OnDiscard(const BYTE* pBody, DWORD nLength);
    virtual int OnDraw(const BYTE* pBody, DWORD nLength);
    virtual int OnClaimEnd(const BYTE* pBody, DWORD nLength);
    virtual int OnPeng(const BYTE* pBody, DWORD nLength);
    virtual int OnPengTaken(const BYTE* pBody, DWORD nLength);
    virtual int OnChi(const BYTE* pBody, DWORD nLength);
    virtual int OnChiTaken(const BYTE* pBody, DWORD nLength);
    virtual int OnGang(const BYTE* pBody, DWORD nLength);
    virtual int OnGangKind(DWORD dwCode, const BYTE* pBody, DWORD nLength);
    virtual int OnFlower(const BYTE* pBody, DWORD nLength);
    virtual int OnTableMessage(const BYTE* pBody, DWORD nLength);
    virtual int OnPlayerOffline(const BYTE* pBody, DWORD nLength);
    virtual int OnAskViewHand(const BYTE* pBody, DWORD nLength);
    virtual int OnViewHandResult(const BYTE* pBody, DWORD nLength);
    virtual int OnShowHands(const BYTE* pBody, DWORD nLength);
    virtual int OnTableWait();
    // The table refused to deal (a seat short of silver or score, rounds
    // used up): the framework's box, and the view's start button again.
    int OnNotify211110(const BYTE* pBody, DWORD nLength) override;
    int OnNotify211120(const BYTE* pBody, DWORD nLength) override;
    int OnNotify211130(const BYTE* pBody, DWORD nLength) override;
    int OnNotify211132(const BYTE* pBody, DWORD nLength) override;
    int OnNotify211134(const BYTE* pBody, DWORD nLength) override;
    int OnNotify211136(const BYTE* pBody, DWORD nLength) override;
    // A seat's silver changed (safe box, welfare): the framework's record
    // update, then the base the notice names (word 5) to the view.
    int OnNotify211600(const BYTE* pBody, DWORD nLength) override;

protected:
    CMJMainGame* GetView();
    IGameContext* GetContext();
    // A chair of the table that has a screen position.
    BOOL IsSeatedChair(int nChair);
    int AfterStartRefused(int nResult);

private:
    CGameClientApp* m_pApp = nullptr;
};
