// CMyGameApp: this game's application object: four seats, its own frame,
// notification handler, server link and game data, and the player's
// [GAMESET] options.
#pragma once

#include "framework/app/GameClientApp.h"
#include "game/MyGameConnect.h"
#include "game/MyGameData.h"
#include "game/MyGameNotify.h"

class CMyGameApp : public CGameClientApp {
public:
    CMyGameApp();
    ~CMyGameApp() override = default;

    // Settings, the framework's start, the main window.
    BOOL InitInstance() override;
    // Saves the settings on every path, then the framework's end.
    int ExitInstance() override;
    // This game's frame scene; the engine owns it.
    Scene* CreateGameFrame() override;
    int GetSeatCount() override { return 4; }
    CServerNotifyHandler* GetNotifyHandler() override { return &m_Notify; }
    CServerConnection* GetServerLink() override { return &m_Connect; }
    DWORD GetLoginExtra() override { return m_nQuickCatch != 0 ? 1 : 0; }
    BYTE* GetGameBlock(DWORD* pnSize) override { return m_Data.GetTableBaseRecord(pnSize); }
    BYTE* GetTableBlock(DWORD* pnSize) override { return m_Data.GetTableState(pnSize); }
    IGameQuitWords* GetGameData() override { return &m_Data; }
    BOOL IsSilent() override { return m_nKeepSilence; }
    BOOL HandleChatCommand(const char* pszText) override;
    BOOL IgnoreViewHandRequests() override { return m_nRejectKanPaiAsk; }
    IGameQuitWords* GetGameData2() override { return &m_Data; }
    BOOL IsReplayRoom() override { return FALSE; }
    virtual BOOL IsSoundEffect() { return m_nSoundEffect; }

    // [GAMESET] of the game ini, read once at start and written at each end
    // and whenever the settings panel applies a change.
    void LoadGameSettings();
    void SaveGameSettings();

    // The score history and the number of hands played, taken whole from a
    // table state's copy (ScoreHistory::SIZE bytes: the entries seat by seat,
    // then the totals; a negative number counts 0). FALSE, and nothing
    // changed, for a shorter copy.
    BOOL SetScoreHistory(const BYTE* pHistory, DWORD nLength, int nRounds);

    CMyGameData& Data() { return m_Data; }
    CMyGameNotify& Notify() { return m_Notify; }
    CMyGameConnect& Connect() { return m_Connect; }

    // The options, read and written directly by the settings panel and the
    // view's volume sliders; kept as read (volumes clamped where applied).
    int m_nQuickCatch = 0;
    int m_nBKMusic = 0;
    int m_nSoundEffect = 0;
    int m_nBKVolume = 0;
    int m_nSoundVolume = 0;
    int m_nKeepSilence = 0;
    int m_nRejectKanPaiAsk = 0;

protected:
    // The main window is this game's frame.
    CGameFrameWnd* NewFrameWindow() override;

private:
    // Built in this order, destroyed in the reverse.
    CMyGameConnect m_Connect;
    CMyGameNotify m_Notify;
    CMyGameData m_Data;
};

// The program: the two rules tables built around the application object, so
// the second one's tile rules are the installed ones, then the run.
int MJ_RunGame(int argc, char** argv);
