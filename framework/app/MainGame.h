// CMainGame: the framework layer of the game view, the engine object
// "MainGame" beside the side panels. The table view derives from it and
// replaces its notice handler. The framework gives it the idle-kick timer,
// the welfare and silver-reward claims and the replay gate; the notice hooks
// stay empty here.
#pragma once

#include <cstdint>

#include "engine/objects/Scene.h"

class CGameFrame;
class CReplayPlayer;
class IGameQuitWords;
class MessageQueueControl;

class CMainGame : public Scene {
public:
    CMainGame() = default;
    ~CMainGame() override = default;

    DWORD OnMessage(MsgRecord* pRecord) override;

    virtual void OnMatchTableArrived() {}
    // Nothing outside a replay room or replay mode; otherwise the replay
    // object of CreateReplayObject.
    virtual void CreateReplay();
    // The replay object as a hidden recorder whatever the room says (the
    // debug report records a hand with it); the one there is, if any.
    CReplayPlayer* MakeRecorder();
    virtual void Reserved1() {}
    // Called after a network error: the table view clears its table, then
    // rebuilds it from the last table state.
    virtual void NetworkErrorHook1() {}
    virtual void NetworkErrorHook2() {}
    virtual void LoadIdleKickTime();
    virtual void StartIdleKickTimer();
    virtual void StopIdleKickTimer();
    virtual void SendRequest201302();
    virtual void QueryWelfareConfig(int nValue);
    virtual void ClaimWelfare(int a, int b);
    virtual void ClaimWelfareEx(int a, int b);
    // The two claims differ only in their request; bEx picks the extended one.
    void ClaimWelfareBy(int a, int b, BOOL bEx);
    virtual void ClaimSilverReward(int nValue);
    virtual void OnNotice63(const BYTE* /*pRecord*/) {}
    virtual void OnNotice64(uintptr_t /*p1*/) {}
    virtual void OnNotice66(uintptr_t /*p1*/) {}
    virtual void OnNotice67(uintptr_t /*p1*/) {}
    virtual void OnNotice68(uintptr_t /*p1*/) {}
    virtual void OnNotice69(uintptr_t /*p1*/) {}
    virtual void OnNotice70(uintptr_t /*p1*/) {}
    virtual void OnNotice71(uintptr_t /*p1*/) {}

    // Through the application.
    IGameQuitWords* GetAppGameData();
    CGameFrame* GetAppGameFrame();
    MessageQueueControl* GetMatchMessageQueue();

    int GetIdleKickSeconds() const { return m_nIdleKickSeconds; }
    uint64_t GetIdleKickEvent() const { return m_nIdleKickEvent; }
    CReplayPlayer* GetReplay() const { return m_pReplay; }

protected:
    // Makes the replay recorder (a match one when bMatch), adds it as a child
    // at depth 10000, on top, with steps of at most 5000 ms, shown when
    // bShow (framework/replay/ReplayCreate.cpp).
    virtual void CreateReplayObject(BOOL bMatch, BOOL bShow);

    CReplayPlayer* m_pReplay = nullptr;
    uint64_t m_nIdleKickEvent = 0;
    int m_nIdleKickSeconds = -1;
    int m_nReserved = 0;
};
