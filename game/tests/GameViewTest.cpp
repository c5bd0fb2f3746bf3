// This game's table view as a whole: its construction, the objects it
// builds, its layout, the settings panel, the background music under the
// player's settings and the volume panel bound to them. Headless table host
// on the fake clock with a recording music module.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/controls/Button.h"
#include "engine/core/InputState.h"
#include "engine/graphics/PictureObject.h"
#include "engine/objects/CursorObject.h"
#include "game/MyCardSprite.h"
#include "game/MyGameApp.h"
#include "game/MyGameSetPanel.h"
#include "game/MyMainGame.h"
#include "game/MyPlayerBoard.h"
#include "game/MyResultPanel.h"
#include "mjclient/VolumeSlider.h"
#include "testsupport/GameLinkFake.h"
#include "testsupport/MJTableHost.h"
#include "testsupport/TempFolder.h"

namespace {

using mjtest::CTableHost;

// Notices the tests send to the view: this one shows or hides the settings panel, the next makes
// the view apply the changed settings to the background music.
constexpr DWORD kOpenSettings = 80000084;
constexpr DWORD kSettingsChanged = 80000085;

// The real view with its inner state opened to the tests: the using declarations make inherited
// members public, and the overrides replace the button setup, the settings source and the sending
// of table messages.
class CTestView : public CMyMainGame {
public:
    using CMJMainGame::m_apBoard;
    using CMJMainGame::m_apDice;
    using CMJMainGame::m_apTilePool;
    using CMJMainGame::m_bAutoPlay;
    using CMJMainGame::m_bMusicOn;
    using CMJMainGame::m_fEffectVolume;
    using CMJMainGame::m_fMusicVolume;
    using CMJMainGame::m_hMusicChannel;
    using CMJMainGame::m_nChairCount;
    using CMJMainGame::m_nPlayerCount;
    using CMJMainGame::m_pBtnStartGame;
    using CMJMainGame::m_pBtnVolume;
    using CMJMainGame::m_pEffectSlider;
    using CMJMainGame::m_pMusicSlider;
    using CMJMainGame::m_pSlogan;
    using CMyMainGame::m_pBtnNoWildGang;
    using CMyMainGame::m_pBtnVoice;
    using CMyMainGame::m_pBtnWelfare;
    using CMyMainGame::m_pBtnWildGang;

    // The buttons the layout places, made here as their own setup makes them.
    void CreateActionButtons() override {
        // The generic buttons are made first, then the four that belong to this game; the layout
        // test reads all four pointers, so they must not stay null.
        CMJMainGame::CreateActionButtons();
        m_pBtnVoice = CreateButton("语音", nullptr, nullptr, 1, 0, 0);
        m_pBtnWelfare = CreateButton("低保", nullptr, nullptr, 1, 0, 0);
        m_pBtnWildGang = CreateButton("杠牌", nullptr, nullptr, 1, 0, 0);
        m_pBtnNoWildGang = CreateButton("不杠", nullptr, nullptr, 1, 0, 0);
    }
    // Makes the view read and store its settings in the application the test holds, so a test can
    // change a member there and send a notice.
    CMyGameApp* GetMyApp() override { return pSettings; }
    // The own auto-play's table messages, kept instead of sent.
    DWORD PostTableMessage(DWORD dwKind, DWORD /*nLength*/, const BYTE* /*pData*/,
                           BOOL /*bWantReply*/) override {
        // Only the kind is kept, in order of arrival; the return value of 1 is fixed, whatever was
        // posted.
        posted.push_back(dwKind);
        return 1;
    }
    CMyGameApp* pSettings = nullptr;
    std::vector<DWORD> posted;
};

// This game's application with a scripted server link and a settable
// look-on flag.
class CLinkedSettings : public CMyGameApp {
public:
    CServerConnection* GetServerLink() override { return &link; }
    void SetLookOn(BOOL bLookOn) { m_bLookOn = bLookOn; }
    // Declared ahead of the link because the link is constructed with its address, and members are
    // built in the order of declaration.
    nettest::CFakeLinkApp linkApp;
    mjtest::CScriptedGameClientOf<CMyGameConnect> link{&linkApp};
};

// The settings' application comes first so that the host's stays the current one.
struct View {
    // Brings up a complete view in a fixed order: the ini file is written before the settings are
    // loaded, the host and its pictures are ready before the view is added, and the view knows its
    // settings before AddView, since the stored values are applied while it is being set up.
    explicit View(const char* pszIni = "[GAMESET]\r\nBKMusic=1\r\nBKVolume=50\r\nSoundVolume=80\r\n",
                  RECT rc = RECT{0, 0, 1024, 768}) {
        folder.Write("pavu.ini", pszIni);
        settings.LoadGameSettings();
        // The host sits in an optional so that its construction can wait until the settings'
        // application exists and has been loaded.
        host.emplace(2, 1024, 768);
        host->LoadTablePictures();
        host->LoadPictures(mjtest::VariantViewImages());
        auto* pView = new CTestView();
        pView->pSettings = &settings;
        view = host->AddView(pView);
        view->SetSceneRect(&rc);
    }
    mjtest::CRecordingMusic& music() { return *host->music; }
    // Delivers a notice under the view's own id, directly and synchronously, so its effects can be
    // checked as soon as this returns. The second parameter carries a pointer for notices that
    // need one.
    DWORD Send(DWORD dwNotice, uintptr_t p2 = 0) {
        MsgRecord rec{view->GetId(), dwNotice, 0, p2};
        return view->OnMessage(&rec);
    }

    // Members are destroyed in reverse order, so the host goes before the settings that the view
    // points to, and the folder goes last.
    mjtest::CTempProgramFolder folder;
    CLinkedSettings settings;
    std::optional<CTableHost> host;
    CTestView* view = nullptr;
};

// A failed ASSERT in here leaves only this helper, not the calling test, so a null object is
// reported by name and the remaining positions are still checked.
void ExpectViewAt(BaseObject* p, double x, double y, const std::string& what) {
    ASSERT_NE(p, nullptr) << what;
    EXPECT_DOUBLE_EQ(p->GetX(), x) << what;
    EXPECT_DOUBLE_EQ(p->GetY(), y) << what;
}

TEST(GameView, ConstructionAndTheObjectsOfThisGame) {
    // Constructed without a host, to show the values the constructor alone sets; -1 stands for no
    // riff tile, as 0 could be mistaken for a tile.
    CTestView fresh;
    EXPECT_EQ(fresh.m_nPlayerCount, 4);
    EXPECT_EQ(fresh.m_nChairCount, 4);
    EXPECT_EQ(fresh.GetRiffTileNow(), -1);

    View v;
    // The casts prove that the view's own factories were used for the boards and for the whole
    // tile pool, not those of the generic view.
    for (int p = 0; p < 4; ++p) EXPECT_NE(dynamic_cast<CMyPlayerBoard*>(v.view->m_apBoard[p]), nullptr) << p;
    for (CMJTileSprite* pSprite : v.view->m_apTilePool)
        ASSERT_NE(dynamic_cast<CMyCardSprite*>(pSprite), nullptr);
    CursorObject* pCursor = v.view->GetCursorObject();
    ASSERT_NE(pCursor, nullptr);
    // The cursor object must hold the input capture, and it must start out with the cursor
    // registered under 0.
    EXPECT_EQ(v.host->engine.input->GetCaptureObject(), pCursor->GetId());
    EXPECT_EQ(pCursor->GetCurrentCursor(), pCursor->FindCursor(0));
    ASSERT_NE(v.view->GetGameSetPanel(), nullptr);
    ASSERT_NE(v.view->GetResultPanel(), nullptr);
    EXPECT_FALSE(v.view->GetGameSetPanel()->IsVisible());
    ASSERT_NE(v.view->GetNotHuRiffPicture(), nullptr);
    EXPECT_DOUBLE_EQ(v.view->GetNotHuRiffPicture()->GetWidth(), 300.0);
    EXPECT_FALSE(v.view->GetNotHuRiffPicture()->IsVisible());
}

TEST(GameView, APressEndsAutoPlayOnlyInsideTheViewOnNothingElse) {
    View v;
    v.host->app.context.bPlaying = TRUE;
    const struct {
        const char* pszWhat;
        int x, y;
        // Id of the object under the pointer; 0 means none, and 77 is merely some id other than 0.
        int hovered;
        int bEnds;
    } cases[] = {
        {"an empty part of the view", 300, 300, 0, 1},
        {"on a tile (an object under the pointer)", 300, 300, 77, 0},
        {"outside the view", 1500, 300, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        // Auto-play is switched on again and the record emptied for each case, because the view is
        // shared and the first case ends auto-play.
        v.view->m_bAutoPlay = 1;
        v.view->posted.clear();
        InputState state{};
        state.x = c.x;
        state.y = c.y;
        state.hovered = static_cast<DWORD>(c.hovered);
        v.Send(NM_MJ_INPUT_HOOK, reinterpret_cast<uintptr_t>(&state));
        EXPECT_EQ(v.view->posted,
                  c.bEnds ? std::vector<DWORD>{MJ_TABLE_AUTO_PLAY_OFF} : std::vector<DWORD>{});
    }
}

TEST(GameView, LayoutOfTheViewRectangle) {
    // The expected centre is the edge plus half the size, cut to a whole number: for the second
    // rectangle 30 + 1001 / 2 = 530 and 20 + 701 / 2 = 370. The dice stand 33 to either side of
    // it. Voice and welfare hang on the right and bottom edges instead: voice at 1024 - 37 = 987
    // and 768 - 20 = 748, or 1031 - 37 = 994 and 721 - 20 = 701.
    const struct {
        RECT rc;
        double diceLeft, diceRight, diceY;
        double voiceX, voiceY, welfareX, welfareY;
        double centreX, centreY;
    } cases[] = {
        {{0, 0, 1024, 768}, 479, 545, 299, 987, 748, 999, 723, 512, 384},
        // Offset and odd: every position follows the left and top edges.
        {{30, 20, 1031, 721}, 497, 563, 286, 994, 701, 1006, 676, 530, 370},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rc.left);
        View v("[GAMESET]\r\n", c.rc);
        v.view->OnResize();
        // Dice with an even index share the left position and those with an odd index the right
        // one, all at the same height.
        for (int i = 0; i < 4; ++i)
            ExpectViewAt(v.view->m_apDice[i], i % 2 == 0 ? c.diceLeft : c.diceRight, c.diceY, "dice");
        // Voice and welfare buttons are 50 x 30; the wild-gang buttons 80 x 36.
        ExpectViewAt(v.view->m_pBtnVoice, c.voiceX, c.voiceY, "voice");
        ExpectViewAt(v.view->m_pBtnWelfare, c.welfareX, c.welfareY, "welfare");
        ExpectViewAt(v.view->GetGameSetPanel(), c.centreX, c.centreY, "settings panel");
        ExpectViewAt(v.view->GetResultPanel(), c.centreX, c.centreY, "result panel");
        ExpectViewAt(v.view->GetNotHuRiffPicture(), c.centreX, c.centreY + 80, "NotHuHaveRiff");
        // The two wild-gang buttons are not symmetrical about the centre: with the first rectangle
        // they stand at x 562 and 407, both at y 581.
        ExpectViewAt(v.view->m_pBtnWildGang, c.centreX + 50, c.centreY + 197, "wild gang");
        ExpectViewAt(v.view->m_pBtnNoWildGang, c.centreX - 105, c.centreY + 197, "no wild gang");
    }
}

TEST(GameView, TheSettingsNoticeTogglesThePanelOnTop) {
    View v;
    BaseObject* pPanel = v.view->GetGameSetPanel();
    v.Send(kOpenSettings);
    EXPECT_TRUE(pPanel->IsVisible());
    // The height puts the panel above the table's other objects, so it is checked together with
    // the visibility.
    EXPECT_DOUBLE_EQ(pPanel->GetZ(), 80000.0);
    v.Send(kOpenSettings);
    EXPECT_FALSE(pPanel->IsVisible());
}

TEST(GameView, OfflineTheReadyViewShowsEveryBoardAndTheStart) {
    for (const BOOL bOffline : {FALSE, TRUE}) {
        SCOPED_TRACE(bOffline);
        View v;
        v.host->app.SetOffline(bOffline);
        // Hidden beforehand, so that a visible button afterwards can only come from OnGameReady.
        v.view->m_pBtnStartGame->Hide();
        v.view->OnGameReady();
        int nShown = 0;
        for (int nChair = 0; nChair < 4; ++nChair) {
            CMJPlayerBoard* pBoard = v.view->BoardOfChair(nChair);
            ASSERT_NE(pBoard, nullptr);
            // A board counts only if it reports the very chair it was looked up by, which tells a
            // board that has taken its player from one that merely exists.
            nShown += pBoard->GetChair() == nChair ? 1 : 0;
        }
        // Online only the own board (chair 2) takes its player.
        EXPECT_EQ(nShown, bOffline ? 4 : 1);
        EXPECT_EQ(v.view->m_pBtnStartGame->IsVisible(), bOffline != FALSE);
    }
}

TEST(GameView, ATableRefreshAsksForTheWelfareSettingsOnlyForAPlayer) {
    for (const BOOL bLookOn : {FALSE, TRUE}) {
        SCOPED_TRACE(bLookOn);
        View v;
        // The flag has to be set before the refresh, which decides by it whether to ask.
        v.settings.SetLookOn(bLookOn);
        v.view->RefreshTableState();
        int nAsked = 0;
        for (const nettest::SentRequest& sent : v.settings.link.sent) {
            // Other requests may be in the record and are passed over. The record is not emptied
            // after the view is built, so the expected single request also rules out a second one
            // sent during construction.
            if (sent.dwCode != 400001u) continue;
            ++nAsked;
            // The request must not wait for its answer, or the refresh would hold up the view.
            EXPECT_FALSE(sent.bWait);
        }
        EXPECT_EQ(nAsked, bLookOn ? 0 : 1);
    }
}

// The class that declares a member: the view's own or one of its bases.
template <class C, class R, class... A>
C DeclaringClass(R (C::*)(A...));
// Neither overload has a body, as they are used only inside decltype. The address of an inherited
// member has the type of a pointer into the class that declares it, so C is deduced as that class;
// this second form covers const members.
template <class C, class R, class... A>
C DeclaringClass(R (C::*)(A...) const);
// True if CMyMainGame declares the member itself, false if it only inherits it. The name must not
// be overloaded there, because the address would then be ambiguous and C could not be deduced.
#define ANSWERED_HERE(name) std::is_same_v<decltype(DeclaringClass(&CMyMainGame::name)), CMyMainGame>

TEST(GameView, EachViewOperationIsAnsweredByTheExpectedClass) {
    struct Row {
        const char* pszName;
        bool bHere;
        bool bExpectedHere;
    };
    // clang-format off
    // This game's view replaces these operations of the generic view ...
#define HERE(name) Row{#name, ANSWERED_HERE(name), true}
    // ... and keeps the generic behaviour of these.
#define BASE(name) Row{#name, ANSWERED_HERE(name), false}
    // The answers are fixed at compile time and compared at run time. Dropping an override listed
    // under HERE, or adding one for a name under BASE, makes that row fail, so a deliberate change
    // of either kind needs its row moved. A name that no longer exists stops the build.
    const Row rows[] = {
        HERE(OnMessage), HERE(OnResize), HERE(OnGameReady), HERE(ClearRound), HERE(RebuildTable),
        HERE(QueryWelfareConfig), HERE(ClaimWelfare), HERE(CreateTileSprites), HERE(CreatePlayerBoards),
        HERE(CreateActionButtons), HERE(CreateSloganPictures), HERE(CreateInputHook), HERE(LoadViewSettings),
        HERE(RefreshTableState), HERE(OnStartButton), HERE(OnAutoPlayButton), HERE(OnVolumeButton),
        HERE(OnMusicSlider), HERE(OnEffectSlider), HERE(StartBackgroundMusic), HERE(GetTileRuleMode),
        HERE(GetWallTileCount), HERE(GetMaxHandTiles), HERE(GetFullHandTiles), BASE(InitTileMetrics),
        HERE(SyncWallWithTable), HERE(RestoreMelds), HERE(MarkFlowerTiles), HERE(MarkConcealedGangTiles),
        HERE(RequestPeng), HERE(RequestPengTake), HERE(RequestGangKind2), HERE(RequestChiTake),
        HERE(OnRoundStart), HERE(OnDiscardNotify), HERE(OnPengTakenNotify), HERE(OnChiNotify),
        HERE(OnChiTakenNotify), HERE(OnGangKindNotify), HERE(OnFlowerNotify), HERE(OnRoundResult),
        HERE(TileKind), HERE(FindSameKindTiles), HERE(SortTiles), HERE(PlayTileVoice), HERE(PlayActionVoice),
        HERE(ShowHuEffect), HERE(ActionVoiceName), HERE(CanChi), HERE(LayAddedGang), HERE(InsertDrawnTileOf),
        HERE(RefreshOwnSide), HERE(LayoutActionButtons), HERE(ShowActionButtons),
        HERE(EnableAllActionButtons), HERE(ShowActionButton), HERE(LayoutInfoBoard), HERE(ToggleGameSetPanel),
        HERE(OnClockExpired), HERE(AutoPlayTick), HERE(OnResultContinue), HERE(OnContinueAndReady),
        HERE(DiscardTile), HERE(SendPengTake), HERE(SendFlower), HERE(SendGangKind1), HERE(SendGangKind2),
        HERE(SendGangKind3), HERE(UpdateGangButton), HERE(MarkSingleConcealedGang), HERE(OnGangButton),
        HERE(OnChiButton), HERE(OnHandTileNotice), HERE(OnHandTileDiscard), BASE(OnPassButton),
        BASE(OnHuButton),
    };
    // clang-format on
#undef HERE
#undef BASE
    // EXPECT rather than ASSERT, so one run names every row that differs.
    for (const Row& row : rows) EXPECT_EQ(row.bHere, row.bExpectedHere) << row.pszName;
}

TEST(GameView, BackgroundMusicUnderTheSettings) {
    // KeepSilence 1 with BKMusic 1: played once, lifted out of silence for
    // the start only; a second settings change does not start it twice.
    View v("[GAMESET]\r\nBKMusic=1\r\nBKVolume=50\r\nKeepSilence=1\r\n");
    // Building the view has already started the music, before any notice is sent; the mute checked
    // below must be back in force after that start.
    EXPECT_EQ(v.music().CountOf("play", "SndBKMusic"), 1);
    EXPECT_NE(v.view->m_hMusicChannel, 0u);
    EXPECT_TRUE(v.music().IsMuted());
    v.Send(kSettingsChanged);
    EXPECT_EQ(v.music().CountOf("play", "SndBKMusic"), 1);

    // Remembered now because stopping clears the member, and the stop call has to be compared with
    // the channel that was playing.
    const DWORD dwChannel = v.view->m_hMusicChannel;
    v.settings.m_nBKMusic = 0;
    v.Send(kSettingsChanged);
    ASSERT_EQ(v.music().CountOf("stop"), 1);
    // The order is part of the check: the stop comes second to last and the mute last, so the
    // silence setting is applied after the music has ended.
    EXPECT_EQ(v.music().calls.back().op, "mute");
    EXPECT_EQ(v.music().calls[v.music().calls.size() - 2].dwChannel, dwChannel);
    EXPECT_EQ(v.view->m_hMusicChannel, 0u);
    EXPECT_TRUE(v.music().IsMuted());

    // With silence lifted and the music wanted again, a second play is due and the mute must be
    // gone.
    v.settings.m_nKeepSilence = 0;
    v.settings.m_nBKMusic = 1;
    v.Send(kSettingsChanged);
    EXPECT_EQ(v.music().CountOf("play", "SndBKMusic"), 2);
    EXPECT_FALSE(v.music().IsMuted());
}

TEST(GameView, BackgroundMusicThatIsASongStopsToo) {
    // The engine plays a MIDI file on channel 0: the view starts it once and
    // stops it all the same when the music is switched off.
    View v("[GAMESET]\r\nBKMusic=0\r\n");
    ASSERT_EQ(v.music().CountOf("stop"), 0);
    // From here on the recording module treats this sound as a song and reports channel 0 for it.
    // The view was built with the music off, so the start under test is the one the next notice
    // causes.
    v.music().songs.insert("SndBKMusic");
    v.settings.m_nBKMusic = 1;
    v.Send(kSettingsChanged);
    ASSERT_EQ(v.music().CountOf("play", "SndBKMusic"), 1);
    EXPECT_EQ(v.view->m_hMusicChannel, 0u);
    // The channel member is 0 both for a playing song and for no music, so the view cannot tell
    // from it alone that the song is running; a restart here would raise the count to 2.
    v.Send(kSettingsChanged);
    EXPECT_EQ(v.music().CountOf("play", "SndBKMusic"), 1);

    v.settings.m_nBKMusic = 0;
    v.Send(kSettingsChanged);
    ASSERT_EQ(v.music().CountOf("stop"), 1);
    EXPECT_EQ(v.music().calls.back().dwChannel, 0u);
    EXPECT_EQ(v.music().IsChannelPlaying(0), 0);
    // Nothing plays any more: nothing to stop.
    v.Send(kSettingsChanged);
    EXPECT_EQ(v.music().CountOf("stop"), 1);
}

TEST(GameView, StoredVolumesPlayClampedAndLeaveTheSlidersWhereTheyWere) {
    // Stored percentages become factors: 30 gives 0.3, while -5 is held at 0.0 and 250 at 1.0. The
    // sliders take over 30 and 80, but for the two values outside the range they stay at 50.
    const struct {
        const char* pszIni;
        float fMusic, fEffect;
        int nMusicSlider, nEffectSlider;
    } cases[] = {
        {"[GAMESET]\r\nBKMusic=1\r\nBKVolume=30\r\nSoundVolume=80\r\n", 0.3f, 0.8f, 30, 80},
        {"[GAMESET]\r\nBKMusic=1\r\nBKVolume=-5\r\nSoundVolume=250\r\n", 0.0f, 1.0f, 50, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszIni);
        View v(c.pszIni);
        EXPECT_FLOAT_EQ(v.view->m_fMusicVolume, c.fMusic);
        EXPECT_FLOAT_EQ(v.view->m_fEffectVolume, c.fEffect);
        ASSERT_FALSE(v.music().calls.empty());
        // The last call made while the view was built must be the one that sets the volume, with
        // the limited value and not the raw one.
        EXPECT_EQ(v.music().calls.back().op, "attr");
        EXPECT_FLOAT_EQ(v.music().calls.back().fValue, c.fMusic);
        // Opening the volume panel is what hands the stored values to the sliders, so they are
        // read only after this.
        v.view->OnVolumeButton();
        ASSERT_TRUE(v.view->m_pBtnVolume->IsDown());
        EXPECT_EQ(v.view->m_pMusicSlider->GetValue(), c.nMusicSlider);
        EXPECT_EQ(v.view->m_pEffectSlider->GetValue(), c.nEffectSlider);
    }
    // The stored value itself stays as read.
    View v("[GAMESET]\r\nBKVolume=-5\r\n");
    // Opening the panel must not write the slider's position back over the stored number.
    v.view->OnVolumeButton();
    EXPECT_EQ(v.settings.m_nBKVolume, -5);
}

TEST(GameView, MovingASliderStoresItsValueAndSwitchesItsSoundOn) {
    View v;
    // The music is switched off first, so that the slider handler has to switch it on again.
    v.view->ToggleMusic();
    ASSERT_EQ(v.view->m_bMusicOn, 0);
    v.view->m_pMusicSlider->SetValue(70);
    // The handler is called by hand after SetValue; it reads the slider, stores 70 in the settings
    // and plays at 70 / 100 = 0.7.
    v.view->OnMusicSlider();
    EXPECT_EQ(v.view->m_bMusicOn, 1);
    EXPECT_EQ(v.settings.m_nBKVolume, 70);
    EXPECT_FLOAT_EQ(v.view->m_fMusicVolume, 0.7f);

    v.view->m_pEffectSlider->SetValue(20);
    v.view->OnEffectSlider();
    EXPECT_EQ(v.settings.m_nSoundVolume, 20);
    EXPECT_FLOAT_EQ(v.view->m_fEffectVolume, 0.2f);
}

}  // namespace
