// CGameFrame: the root scene of the game window ("GameFrame"): the window's
// own frame, the table background, the game view (MainGame) and the side
// panels (SubSystem) with the splitter between them, the match screens, the
// player details and the pop-up boxes. The mahjong frame and the game's frame
// derive from it. Most bodies arrive with the GameFrame work; this header
// fixes the operations every layer calls.
#pragma once

#include <cstdint>

#include "engine/objects/Scene.h"

class CMainGame;
class CSplitterBar;
class MessageQueueControl;
class PictureObject;
class TextObject;

class CGameFrame : public Scene {
public:
    CGameFrame() = default;
    ~CGameFrame() override = default;

    void OnCreate() override {}
    DWORD OnMessage(MsgRecord* pRecord) override { return Scene::OnMessage(pRecord); }
    void OnLayout() override {}
    // The scene's game-ready hook is the frame's game-ready step.
    void OnSceneReady() override { OnGameReady(); }
    virtual void OnGameReady() {}

    virtual void InitProperties() {}
    virtual void LoadResourcePacks() {}
    virtual void DrawTableAndFrame() {}
    virtual void DrawTopFrame() {}
    virtual void DrawLeftFrame() {}
    virtual void DrawRightFrame() {}
    virtual void DrawBottomFrame() {}
    virtual void LayoutSplitterBar() {}
    virtual void CreateFrameObjects() {}
    virtual void CreateChildren() {}
    virtual void SetMainGame(CMainGame* pMainGame) { m_pMainGame = pMainGame; }
    virtual void SetSubSystem(Scene* pSubSystem) { m_pSubSystem = pSubSystem; }
    virtual int GetDefaultPanelWidth() { return 250; }

    // Replies to entering the game or the match.
    virtual void OnEnterReply200() {}
    virtual void OnEnterReply210() {}
    virtual void OnEnterReply220() {}
    virtual void OnMatchEntered() {}
    virtual void ShowNotSignedUp() {}
    virtual void ShowWashedOut() {}
    virtual void ShowMatchEnded() {}
    virtual void ShowMatchLate() {}
    virtual void ShowSystemCancelled() {}
    virtual void ShowSelfCancelled() {}
    virtual void ShowWaitSignUpCheck() {}
    virtual void ShowSystemRejected() {}
    virtual void ShowMatchStarted() {}
    virtual void OnSignUpSucceeded() {}
    virtual void OnWithdrawn() {}

    virtual BOOL OnCloseRequest() { return TRUE; }
    virtual void LeaveAndClose() {}
    virtual void OpenClothesShop(int /*nClothesId*/) {}
    virtual void OnDetailUserAction(int /*nUserId*/) {}
    virtual void OnSignUpClicked() {}
    virtual void OnGiveUpClicked() {}
    virtual void ShowPlayerDetailFor(DWORD /*dwUserId*/, uintptr_t /*pInputState*/) {}
    virtual void FadeOutPlayerDetail(DWORD /*dwUserId*/) {}
    virtual void ToggleFitWindow() {}
    virtual void MinimizeWindow() {}
    virtual void DragMoveWindow(uintptr_t /*pInputState*/) {}
    virtual void BeginWindowDrag(uintptr_t /*pInputState*/) {}
    virtual void EndWindowDrag() {}
    virtual void OpenSettings() {}
    virtual void OpenHelp() {}
    virtual void OpenShop() {}
    virtual int GetRestoredWidth() { return 0; }
    virtual int GetRestoredHeight() { return 0; }
    virtual void PlaceDetailNearPoint(DWORD /*dwUserId*/, int /*x*/, int /*y*/) {}
    virtual void PlaceDetailBesideUserList(DWORD /*dwUserId*/) {}
    virtual void ShowAutoPlay(BOOL /*bOn*/) {}

    // System message boxes (never blocking: the answer is the record given).
    // Style and picture as the boxes define them; nSeconds 0 waits for ever.
    virtual void ShowMessageBox(const char* /*pszText*/, const MsgRecord* /*pOk*/,
                                const MsgRecord* /*pSecond*/, int /*nSeconds*/, int /*nStyle*/,
                                const char* /*pszPicture*/) {}
    // OK sends 80000090 to the frame, Cancel 80000091.
    virtual void ShowConfirmBox(const char* /*pszText*/, int /*nSeconds*/, int /*nStyle*/,
                                const char* /*pszPicture*/) {}
    // (text, address, sign flag, seconds, style, picture, OK caption, Cancel caption).
    virtual void ShowMessageBoxEx(const char* /*pszText*/, const char* /*pszUrl*/, BOOL /*bSign*/,
                                  int /*nSeconds*/, int /*nStyle*/, const char* /*pszPicture*/,
                                  const char* /*pszOk*/, const char* /*pszCancel*/) {}

    virtual void ShowMatchResult(const BYTE* /*pBody*/, DWORD /*nLength*/) {}
    virtual void ShowMatchEnd(const BYTE* /*pBody*/, DWORD /*nLength*/) {}
    virtual void HideMatchResult() {}
    virtual void RequestDetailIfShown() {}
    virtual void ShowMatchPlayerDetail(DWORD /*dwUserId*/) {}
    virtual void ShowPlayerDetail(const BYTE* /*pRecord*/, DWORD /*nLength*/) {}
    // Draws the detail panel again for the user it shows.
    virtual void RefreshShownUser() {}
    virtual void ShowMatchWelcome() {}
    virtual void ShowSystemBoard(const char* /*pszText*/, COLORREF /*color*/, int /*nValue*/) {}
    virtual void OnMatchTable() {}
    virtual void OnMatchBegin(const BYTE* /*pBody*/, DWORD /*nLength*/) {}
    virtual void ShowRestTables(const BYTE* /*pBody*/, DWORD /*nLength*/) {}
    virtual void ShowMatchPlayerDetailHeld(const BYTE* /*pBody*/, DWORD /*nLength*/) {}
    virtual void QueueMatchEnd(const BYTE* /*pBody*/, DWORD /*nLength*/) {}
    virtual void QueueMatchResult(const BYTE* /*pBody*/, DWORD /*nLength*/) {}

    // Notices passed on to MainGame and SubSystem (the record's body lives
    // for the call).
    virtual void ForwardNotice18(uintptr_t /*p1*/) {}
    virtual void ForwardNotice14(uintptr_t /*p1*/) {}
    virtual void ForwardNotice16(uintptr_t /*p1*/) {}
    virtual void ForwardNotice15(uintptr_t /*p1*/) {}
    virtual void ForwardNotice17(uintptr_t /*p1*/) {}
    virtual void ShowExitRequest(const BYTE* /*pBody*/, DWORD /*nLength*/) {}
    virtual void ForwardNotice20(uintptr_t /*p1*/) {}
    virtual void ForwardNotice21(uintptr_t /*p1*/) {}
    virtual void ForwardNotice104(uintptr_t /*p1*/) {}
    virtual void ForwardNotice62(uintptr_t /*p1*/) {}
    virtual void ForwardNotice3(uintptr_t /*p1*/) {}

    void SetWaitAnimation(int /*nKind*/) {}
    void ShowMatchPicture(const char* /*pszImage*/) {}
    void StopMatchPicture() {}
    void CloseMatchPanels() {}
    void OpenAwardClaimPage() {}
    void OpenAwardDjPage() {}

    CMainGame* GetMainGame() const { return m_pMainGame; }
    Scene* GetSubSystem() const { return m_pSubSystem; }
    MessageQueueControl* GetMessageQueue() const { return m_pMessageQueue; }

protected:
    MessageQueueControl* m_pMessageQueue = nullptr;
    CMainGame* m_pMainGame = nullptr;
    Scene* m_pSubSystem = nullptr;
    CSplitterBar* m_pSplitter = nullptr;
};
