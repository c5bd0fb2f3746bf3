// The headless table host the table-view tests share: the headless engine on
// the fake clock at 1024 x 768, fixture packs with the table's pictures (one
// solid colour per frame), a music module that records what it is asked, an
// application with a game context whose hand-in-progress flag and own seat
// the test sets, and a mahjong-frame stand-in that holds the view as
// "MainGame" with its scene rectangle.
#pragma once

#include <deque>
#include <set>
#include <string>
#include <vector>

#include "engine/core/MusicModule.h"
#include "mjclient/MJGameFrame.h"
#include "mjclient/MJMainGame.h"
#include "testsupport/HeadlessEngine.h"
#include "testsupport/MJTableImages.h"
#include "testsupport/TableRecorders.h"

namespace mjtest {

struct MusicCall {
    std::string op;    // "play", "stop", "pause", "resume", "stopall", "mute", "attr"
    std::string name;  // the sound of a play
    int nArg = 0;      // plays of a play; the mute flag; the attribute
    DWORD dwChannel = 0;
    float fValue = 0.0f;  // the attribute's value
};

// Plays nothing: every call is kept; a play answers a fresh channel (from 7
// on), or 0 while muted.
class CRecordingMusic : public MusicModule {
public:
    int Initialize() override { return 1; }
    int Release() override { return 1; }
    int Process() override { return 1; }
    void SetMuted(BOOL bMuted) override;
    DWORD PlaySound(const char* pszName, int nPlays, const MsgRecord* pEnd) override;
    void StopChannel(DWORD dwChannel) override;
    void PauseChannel(DWORD dwChannel) override;
    void ResumeChannel(DWORD dwChannel, BOOL bRestart) override;
    void StopAll() override;
    BOOL SetChannelAttribute(DWORD dwChannel, DWORD dwAttrib, float fValue) override;
    // 1 for a channel a play answered and nothing stopped since.
    int IsChannelPlaying(DWORD dwChannel) override;
    int CountOf(const std::string& op, const std::string& name = "") const;

    std::vector<MusicCall> calls;
    DWORD dwNextChannel = 7;
    // Sounds that play as songs: on channel 0, the song player's, as the
    // engine plays a MIDI file.
    std::set<std::string> songs;
    bool bSongPlaying = false;
};

// The game context of the host: records as the table tests hold them, and a
// hand-in-progress flag of the test's.
class CHostContext : public CRecordContext {
public:
    BOOL IsPlaying() override { return bPlaying; }
    // The melds-and-discards block, the own tiles and the seats' tile
    // counts as the test sets them (none by default).
    const BYTE* GetMeldsBlock(DWORD* pnLength) override {
        *pnLength = static_cast<DWORD>(melds.size());
        return melds.empty() ? nullptr : melds.data();
    }
    int GetMyHand(int anTiles[32]) override {
        int n = 0;
        for (int i = 0; i < 32; ++i) {
            anTiles[i] = i < static_cast<int>(myHand.size()) ? myHand[static_cast<size_t>(i)] : -1;
            n += anTiles[i] != -1 ? 1 : 0;
        }
        return n;
    }
    int GetSeatTileCount(int nChair) override { return nChair >= 0 && nChair < 4 ? seatTiles[nChair] : 0; }
    BOOL bPlaying = FALSE;
    std::vector<BYTE> melds;
    std::vector<int> myHand;
    int seatTiles[4] = {};
};

// The mahjong frame without its own objects: it holds the view as
// "MainGame" and answers its rectangle.
class CTableFrameStandIn : public CMJGameFrame {
public:
    void OnCreate() override {}
};

class CTableHostApp : public CTestFrameApp {
public:
    CTableHostApp() { context.SetApp(this); }
    CMainGame* GetMainGame() override { return pView; }
    CGameFrame* GetGameFrame() override { return pFrame; }
    // The host's records, or a game's own data where a test gives one.
    IGameQuitWords* GetGameData2() override { return pGameData != nullptr ? pGameData : &context; }
    IGameQuitWords* GetGameData() override { return GetGameData2(); }
    // The server link and notification handler a test gives (none by default).
    CServerConnection* GetServerLink() override { return pLink; }
    CServerNotifyHandler* GetNotifyHandler() override { return pNotify; }

    CHostContext context;
    IGameQuitWords* pGameData = nullptr;
    CServerConnection* pLink = nullptr;
    CServerNotifyHandler* pNotify = nullptr;
    CMainGame* pView = nullptr;
    CGameFrame* pFrame = nullptr;
};

class CTableHost {
    // The pack bytes outlive the engine that reads them.
    std::deque<std::string> m_packs;

public:
    // The own chair as the hall's command line gives it (-1: not known).
    // The screen (the fake display) is the view's size.
    explicit CTableHost(int nOwnChair = 2, int nWidth = 1024, int nHeight = 768);
    ~CTableHost();
    CTableHost(const CTableHost&) = delete;
    CTableHost& operator=(const CTableHost&) = delete;

    // A pack of the pictures, loaded into the engine (the host keeps its bytes).
    void LoadPictures(const std::vector<FixtureImage>& images);
    // The table view's own pictures (TableViewImages).
    void LoadTablePictures() { LoadPictures(TableViewImages()); }
    // The view gets the scene rectangle, becomes the frame's "MainGame" and
    // so is created; the engine owns it from then on.
    template <class TView>
    TView* AddView(TView* pView) {
        Attach(pView);
        return pView;
    }
    // The engine's timed actions, moved on by n steps of ms each.
    void Tick(int n = 1, uint64_t ms = 11) { engine.Steps(n, ms); }
    RECT Rect() const { return m_rect; }
    // Colour of frame f of the named picture of the list, as the pack makes it.
    static DWORD FrameColor(const std::vector<FixtureImage>& images, const std::string& strName, int nFrame);

    CTableHostApp app;
    CHeadlessEngineOf<CMessageRecorder> engine;
    CRecordingMusic* music = nullptr;
    CTableFrameStandIn* frame = nullptr;

private:
    void Attach(CMJMainGame* pView);

    RECT m_rect{};
};

}  // namespace mjtest
