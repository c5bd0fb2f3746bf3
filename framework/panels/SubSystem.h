// CSubSystem: the side panels' container, the scene object "SubSystem" right
// of the game view. It creates the bars, stacks them, and turns the
// framework notices that concern the panels into calls of its own operations
// or the bars'. The mahjong layer and the game derive from it. It keeps no
// pointers to its bars: each is found by name when needed, and a missing bar
// means the step is skipped.
#pragma once

#include <cstdint>

#include "engine/objects/Scene.h"
#include "framework/app/NoticeIds.h"
#include "platform/base/CString.h"

class TextObject;
class CGameFrameApp;
class CInputBar;
class CUserListBar;

// The system buttons' click ids are the engine's (EM_SYSBAR_); the emoticon
// panel's picks are NM_FACE_PICK and NM_FACE_PICK_TO_INPUT (NoticeIds.h).

// Names of the side panels' objects.
inline constexpr const char* kSubSystemName = "SubSystem";
inline constexpr const char* kChatBoxName = "ChatBox";
inline constexpr const char* kInputBarName = "InputBar";
inline constexpr const char* kUserListBarName = "UserListBar";
inline constexpr const char* kMatchListBarName = "MatchListBar";
inline constexpr const char* kOperateBarName = "OpereateBar";
inline constexpr const char* kFaceButtonName = "系统栏表情按钮";
inline constexpr const char* kSilverButtonName = "系统栏划银按钮";
// A quick-phrase list outside the panels that notice 80000078 may hide.
inline constexpr const char* kQuickPhraseListName = "QuickPhraseList";

class CSubSystem : public Scene {
public:
    CSubSystem() = default;
    ~CSubSystem() override = default;

    void OnCreate() override;
    DWORD OnMessage(MsgRecord* pRecord) override;
    // The scene's layout hook and game-ready hook.
    void OnLayout() override { OnResize(); }
    void OnSceneReady() override { OnGameReady(); }
    virtual void OnResize();
    virtual void OnGameReady();

    virtual void OnTableState() {}
    virtual void OnMatchTableState();
    virtual void ClearChat();
    virtual void SaveScreenshot();
    virtual void OpenComplaintPage();
    virtual void ToggleFacePanel();
    virtual void PutChatText(uintptr_t p1, uintptr_t p2, int nToInput);
    virtual void SendOwnChat(const char* pszText);
    virtual void ShowUserChat(const BYTE* pBody);
    virtual void ShowChatRecord(const BYTE* pBody);
    virtual void ShowNotifyText(const char* pszText);
    virtual void OnMatchEnteredNotice() {}
    virtual void CreateAdvertBar();
    virtual void CreateOperateBar();
    virtual void CreateUserListBar();
    virtual void CreateMatchListBar();
    virtual void CreateChatBox();
    virtual void CreateInputBar();
    virtual int GetAdvertBarHeight();
    virtual int GetOperateBarHeight();
    virtual int GetMatchListBarHeight();
    virtual int GetUserListBarHeight();
    virtual int GetUserRowHeight();
    virtual int GetChatBoxHeight();
    virtual int GetInputBarHeight();
    virtual void AddQuickPhrases();
    virtual void OnSafeBoxButton();
    virtual void InitSilverMenu();
    virtual void ShowAmuletNotice(const BYTE* pBody);
    virtual void OnSeatNamesNotice(uintptr_t /*p1*/) {}
    virtual void OnUserEnter(uintptr_t p1);
    virtual void OnUserLeave(uintptr_t p1);
    virtual void OnLookOnEnter(uintptr_t p1);
    virtual void OnLookOnLeave(uintptr_t p1);
    virtual void OnRandomTable();
    virtual void OnTableChanged();
    // 80000021: a seat's silver changed; p1 the notice's 24-byte record
    // (SetSeatSilver), whose lines ShowSilverNotice writes.
    virtual void OnSilverNotice(uintptr_t p1);
    // The safe-box, welfare and reward record (user, kind, amount, held, base silver).
    virtual void ShowSilverNotice(const BYTE* pRecord);
    virtual void OnRechargeNotice(uintptr_t p1);
    virtual void OnLotteryStatus(uintptr_t p1);
    virtual void OnLotteryStatusEx(uintptr_t p1);
    virtual void OnLotteryResult(uintptr_t p1);
    virtual void OnLotteryBroadcast(uintptr_t p1);
    virtual void OnSystemMessage(uintptr_t p1);
    virtual void OnTaskRewardFailed(uintptr_t p1);

    TextObject* GetSystemBarCanvas() const { return m_pSystemBarCanvas; }
    DWORD GetLastOwnChatTime() const { return m_dwLastOwnChatTime; }

protected:
    // The chat's welcome line, written when the game is ready.
    virtual void WriteWelcomeLine();
    // A system line through the application (it comes back as 80000057).
    void WriteSystemLine(const char* pszText);
    // The room's columns added to a registered list bar, then the bar built.
    void SetUpUserListBar(CUserListBar* pBar);
    // The system buttons handed to a registered input bar (the safe-box
    // button and the silver menu only where silver may move), then the
    // quick phrases.
    void SetUpInputBar(CInputBar* pBar);
    // Appends to the chat view without the chat box's style reset and scroll.
    virtual void AppendChatViewText(const char* pszText);
    // The base the game context last named to the player (0 without one):
    // a silver notice names its base when it is another.
    virtual int GetCurrentBaseSilver();
    // Text another player chose, made safe for the chat's markup; "#" and an
    // emoticon code whose "vtf" picture exists stays an emoticon.
    CString EscapePeerText(const char* pszText);
    // The application's score history cleared and the advert bar's table redrawn.
    void ResetScores();
    void RefreshAdvertScores();
    // Starts the main window's notify-text download; a seam for tests.
    virtual void StartNotifyDownload();
    // Whether the player may move silver here: a player, not a looker-on, in a
    // silver room whose type flags allow transfers.
    virtual BOOL CanTransferSilver();
    // The frame height of frame 0 of the image (0 when it is missing).
    int ImageHeight(const char* pszName);
    static CGameFrameApp* App();

    DWORD m_dwLastOwnChatTime = 0;
    TextObject* m_pSystemBarCanvas = nullptr;
};
