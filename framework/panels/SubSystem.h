// CSubSystem: the side panels' container, the scene object "SubSystem" right
// of the game view. It creates the bars, stacks them, and turns the
// framework notices that concern the panels into calls of its own operations
// or the bars'. The mahjong layer and the game derive from it. The bodies
// arrive with the panel work; this header fixes the operations.
#pragma once

#include <cstdint>

#include "engine/objects/Scene.h"

class TextObject;

class CSubSystem : public Scene {
public:
    CSubSystem() = default;
    ~CSubSystem() override = default;

    void OnCreate() override {}
    DWORD OnMessage(MsgRecord* /*pRecord*/) override { return 1; }
    // The scene's layout hook and game-ready hook.
    void OnLayout() override { OnResize(); }
    void OnSceneReady() override { OnGameReady(); }
    virtual void OnResize() {}
    virtual void OnGameReady() {}

    virtual void OnTableState() {}
    virtual void OnMatchTableState() {}
    virtual void ClearChat() {}
    virtual void SaveScreenshot() {}
    virtual void OpenComplaintPage() {}
    virtual void ToggleFacePanel() {}
    virtual void PutChatText(uintptr_t /*p1*/, uintptr_t /*p2*/, int /*nAlt*/) {}
    virtual void SendOwnChat(const char* /*pszText*/) {}
    virtual void ShowUserChat(const BYTE* /*pBody*/) {}
    virtual void ShowChatRecord(const BYTE* /*pBody*/) {}
    virtual void ShowNotifyText(const char* /*pszText*/) {}
    virtual void OnMatchEnteredNotice() {}
    virtual void CreateAdvertBar() {}
    virtual void CreateOperateBar() {}
    virtual void CreateUserListBar() {}
    virtual void CreateMatchListBar() {}
    virtual void CreateChatBox() {}
    virtual void CreateInputBar() {}
    virtual int GetAdvertBarHeight() { return 0; }
    virtual int GetOperateBarHeight() { return 0; }
    virtual int GetMatchListBarHeight() { return 0; }
    virtual int GetUserListBarHeight() { return 0; }
    virtual int GetUserRowHeight() { return 0; }
    virtual int GetChatBoxHeight() { return 0; }
    virtual int GetInputBarHeight() { return 0; }
    virtual void AddQuickPhrases() {}
    virtual void OnSafeBoxButton() {}
    virtual void InitSilverMenu() {}
    virtual void ShowAmuletNotice(const BYTE* /*pBody*/) {}
    virtual void OnSeatNamesNotice(uintptr_t /*p1*/) {}
    virtual void OnUserEnter(uintptr_t /*p1*/) {}
    virtual void OnUserLeave(uintptr_t /*p1*/) {}
    virtual void OnLookOnEnter(uintptr_t /*p1*/) {}
    virtual void OnLookOnLeave(uintptr_t /*p1*/) {}
    virtual void OnRandomTable() {}
    virtual void OnTableChanged() {}
    virtual void OnSilverNotice(uintptr_t /*p1*/) {}
    virtual void OnRechargeNotice(uintptr_t /*p1*/) {}
    virtual void OnLotteryStatus(uintptr_t /*p1*/) {}
    virtual void OnLotteryStatusEx(uintptr_t /*p1*/) {}
    virtual void OnLotteryResult(uintptr_t /*p1*/) {}
    virtual void OnLotteryBroadcast(uintptr_t /*p1*/) {}
    virtual void OnSystemMessage(uintptr_t /*p1*/) {}
    virtual void OnTaskRewardFailed(uintptr_t /*p1*/) {}

protected:
    DWORD m_dwLastOwnChatTime = 0;
    TextObject* m_pSystemBarCanvas = nullptr;
};
