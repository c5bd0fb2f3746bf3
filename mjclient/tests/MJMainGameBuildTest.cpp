// Building the table view in the headless table host.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/controls/Button.h"
#include "engine/core/EngineUtil.h"
#include "engine/graphics/PictureObject.h"
#include "engine/graphics/TextObject.h"
#include "mjclient/DigitCounter.h"
#include "mjclient/MJPlayerBoard.h"
#include "mjclient/MJTileSprite.h"
#include "mjclient/VolumeSlider.h"
#include "testsupport/LogCapture.h"
#include "testsupport/MJTableHost.h"

namespace {

using mjtest::CTableHost;

// The view with its fields in reach and the two reset steps logged.
class CTestView : public CMJMainGame {
public:
    using CMJMainGame::m_apBoard;
    using CMJMainGame::m_apDice;
    using CMJMainGame::m_apTilePool;
    using CMJMainGame::m_hMusicChannel;
    using CMJMainGame::m_nPlayerCount;
    using CMJMainGame::m_pBtnAskCardView;
    using CMJMainGame::m_pBtnAutoPlay;
    using CMJMainGame::m_pBtnChi;
    using CMJMainGame::m_pBtnEffects;
    using CMJMainGame::m_pBtnGang;
    using CMJMainGame::m_pBtnHideSkill;
    using CMJMainGame::m_pBtnHu;
    using CMJMainGame::m_pBtnMusic;
    using CMJMainGame::m_pBtnPass;
    using CMJMainGame::m_pBtnPeng;
    using CMJMainGame::m_pBtnShowSkill;
    using CMJMainGame::m_pBtnSort;
    using CMJMainGame::m_pBtnStartGame;
    using CMJMainGame::m_pBtnVolume;
    using CMJMainGame::m_pClock;
    using CMJMainGame::m_pClockHand;
    using CMJMainGame::m_pEffectSlider;
    using CMJMainGame::m_pMusicSlider;
    using CMJMainGame::m_pSkillPanel;
    using CMJMainGame::m_pSlogan;
    using CMJMainGame::m_pSortHand;
    using CMJMainGame::m_pVolumePanel;

    // Only the step's name is recorded and the base is not called, so the seat rows stay
    // untouched. The test compares the order of the names instead.
    void ClearSeatRows() override { steps.push_back("ClearSeatRows"); }
    void BuildAndShowWall() override { steps.push_back("BuildAndShowWall"); }
    // Unlike the two reset steps this one also runs the base, because the tests check the play
    // call it makes and the channel it leaves in m_hMusicChannel.
    void StartBackgroundMusic() override {
        steps.push_back("StartBackgroundMusic");
        CMJMainGame::StartBackgroundMusic();
    }
    // The message number is noted before the base handles the record, so a notice counts as
    // arrived whatever the view does with it. A null record is passed on without being noted.
    DWORD OnMessage(MsgRecord* pRecord) override {
        if (pRecord != nullptr) notices.push_back(pRecord->message);
        return CMJMainGame::OnMessage(pRecord);
    }

    std::vector<std::string> steps;
    std::vector<DWORD> notices;
};

// Brings up a host with one view. The pictures and bPlaying must be in place before AddView, since
// the view looks up its pictures and decides about the table reset while it is being built;
// setting them afterwards would not change the result.
struct Built {
    explicit Built(int nOwnChair = 2, BOOL bPlaying = FALSE, bool bPictures = true) : host(nOwnChair) {
        if (bPictures) host.LoadTablePictures();
        host.app.context.bPlaying = bPlaying;
        view = host.AddView(new CTestView());
    }
    CTableHost host;
    CTestView* view = nullptr;
};

// Compares the picture pointer and the frame number, not pixels. An object that is no
// PictureObject, or one without a picture, gives false, so two missing pictures never pass as the
// same image.
bool SameImage(BaseObject* pObject, const ImageInfo& expected) {
    auto* pPicture = dynamic_cast<PictureObject*>(pObject);
    if (pPicture == nullptr) return false;
    ImageInfo info;
    pPicture->GetImageInfo(&info);
    return info.pPicture != nullptr && info.pPicture == expected.pPicture && info.nFrame == expected.nFrame;
}

TEST(TableViewBuild, ThePoolHolds168FreeHiddenSpritesHandedOutInOrder) {
    Built b;
    // A sorted copy puts equal pointers side by side, which is what std::unique needs to find a
    // duplicate. The view's own array keeps its order, and the loop further down depends on that
    // order.
    std::vector<CMJTileSprite*> pool(std::begin(b.view->m_apTilePool), std::end(b.view->m_apTilePool));
    std::sort(pool.begin(), pool.end());
    ASSERT_EQ(std::unique(pool.begin(), pool.end()), pool.end()) << "one sprite twice in the pool";
    for (CMJTileSprite* pSprite : b.view->m_apTilePool) {
        ASSERT_NE(pSprite, nullptr);
        EXPECT_EQ(pSprite->m_nPlace, TP_FREE);
        EXPECT_FALSE(pSprite->IsVisible());
    }
    // Taking a sprite means placing it before the next is asked for.
    for (int i = 0; i < MJ_TILE_POOL; ++i) {
        // The call only finds a sprite and does not reserve it. Without the change of m_nPlace
        // below, the next round would get the same sprite again.
        CMJTileSprite* pFree = b.view->GetFreeTileSprite();
        ASSERT_EQ(pFree, b.view->m_apTilePool[i]) << i;
        pFree->m_nPlace = TP_WALL;
    }
    // With the whole pool placed the answer is a null pointer, so callers have to be ready for it.
    EXPECT_EQ(b.view->GetFreeTileSprite(), nullptr);
    // A sprite given back is the next one out when it is the lowest free.
    b.view->m_apTilePool[57]->m_nPlace = TP_FREE;
    // Place 12 is given back after 57 and still comes out first: the search goes by place in the
    // pool, not by the order in which sprites were returned.
    b.view->m_apTilePool[12]->m_nPlace = TP_FREE;
    EXPECT_EQ(b.view->GetFreeTileSprite(), b.view->m_apTilePool[12]);
}

TEST(TableViewBuild, BoardsStandByScreenPositionAroundTheOwnChair) {
    // chair at positions 0..3; -1: no board there.
    const struct {
        int nOwn;
        // With a known own chair, position p holds chair (nOwn + 1 + p) % 4. For own chair 2,
        // position 0 gets chair 3, position 1 chair 0, position 2 chair 1, and position 3 the own
        // chair. So the own chair stands at position 3 in the first three cases.
        int anChairAt[4];
    } kCases[] = {
        {2, {3, 0, 1, 2}},
        {0, {1, 2, 3, 0}},
        {3, {0, 1, 2, 3}},
        // The own seat not known yet: chair 3 has no position and no board.
        {-1, {0, 1, 2, -1}},
    };
    for (const auto& c : kCases) {
        Built b(c.nOwn);
        EXPECT_EQ(b.view->m_nPlayerCount, 4);
        // Boards are made in chair order, so the n-th made is chair n's.
        std::vector<DWORD> ids;
        // A board does not tell its chair here, so the chair is worked out from the object ids.
        // This relies on ids growing with each object made: after sorting, the index of an id is
        // the order in which its board was made.
        for (CMJPlayerBoard* pBoard : b.view->m_apBoard)
            if (pBoard != nullptr) ids.push_back(pBoard->GetId());
        std::sort(ids.begin(), ids.end());
        for (int p = 0; p < 4; ++p) {
            CMJPlayerBoard* pBoard = b.view->m_apBoard[p];
            if (c.anChairAt[p] < 0) {
                EXPECT_EQ(pBoard, nullptr) << "own " << c.nOwn << " position " << p;
                continue;
            }
            ASSERT_NE(pBoard, nullptr) << "own " << c.nOwn << " position " << p;
            EXPECT_EQ(pBoard->GetPosition(), p);
            // For own chair 2 the board at position 0 was made last of the four, so its id has
            // index 3, which is chair 3.
            const auto nMade = std::find(ids.begin(), ids.end(), pBoard->GetId()) - ids.begin();
            EXPECT_EQ(nMade, c.anChairAt[p]) << "own " << c.nOwn << " position " << p;
        }
    }
}

TEST(TableViewBuild, EveryButtonHasItsPictureNoticeDepthAndSounds) {
    Built b;
    CTestView* v = b.view;
    const struct {
        Button* pButton;
        const char* pszImage;
        DWORD dwNotice;
    } kButtons[] = {
        {v->m_pBtnStartGame, "btn_StartGame", 80001129}, {v->m_pBtnAskCardView, "btn_AskCardView", 80001130},
        {v->m_pBtnChi, "btn_Chi_big", 80001131},         {v->m_pBtnPeng, "btn_Peng_big", 80001132},
        {v->m_pBtnGang, "btn_Gang_big", 80001133},       {v->m_pBtnHu, "btn_Hu_big", 80001134},
        {v->m_pBtnPass, "btn_Guo_big", 80001135},        {v->m_pBtnVolume, "btn_Volume", 80001136},
        {v->m_pBtnMusic, "btn_VolumeOn", 80001137},      {v->m_pBtnEffects, "btn_VolumeOn", 80001138},
        {v->m_pBtnSort, "btn_Sort", 80001140},           {v->m_pBtnAutoPlay, "btn_AutoPlay", 80001141},
        {v->m_pBtnHideSkill, "btn_HideSkill", 80001142}, {v->m_pBtnShowSkill, "btn_ShowSkill", 80001143},
    };
    for (const auto& k : kButtons) {
        SCOPED_TRACE(k.pszImage);
        ASSERT_NE(k.pButton, nullptr);
        EXPECT_TRUE(SameImage(k.pButton->GetPicture(), b.host.engine.Image(k.pszImage)));
        // A click is delivered as a notice to the view, so both halves matter: a right number sent
        // to another object's id would never reach the view's handler.
        EXPECT_EQ(k.pButton->GetClickMessage().target, v->GetId());
        EXPECT_EQ(k.pButton->GetClickMessage().message, k.dwNotice);
        // The button's own depth; its picture is raised above it.
        EXPECT_EQ(k.pButton->BaseObject::GetZ(), 10000.0);
        // The pointer entering sounds the touch, a press the hit.
        b.host.music->calls.clear();
        mjtest::CHeadlessEngine::Send(k.pButton, EM_MOUSE_ENTER, 0, 0);
        mjtest::CHeadlessEngine::Send(k.pButton, EM_LBUTTON_DOWN, 0, 0);
        ASSERT_EQ(b.host.music->calls.size(), 2u);
        EXPECT_EQ(b.host.music->calls[0].name, "SndTouchButton");
        EXPECT_EQ(b.host.music->calls[1].name, "SndHitButton");
        mjtest::CHeadlessEngine::Send(k.pButton, EM_MOUSE_LEAVE, 0, 0);
    }
}

TEST(TableViewBuild, TheTableIsResetOnlyWhenNoHandIsInProgressAndTheMusicStartsOnce) {
    for (const BOOL bPlaying : {FALSE, TRUE}) {
        Built b(2, bPlaying);
        // With a hand in progress the rows and the wall must be left as they are, so only the
        // music step may appear. Otherwise the rows are cleared before the wall is built, and the
        // music comes last.
        const std::vector<std::string> expected =
            bPlaying ? std::vector<std::string>{"StartBackgroundMusic"}
                     : std::vector<std::string>{"ClearSeatRows", "BuildAndShowWall", "StartBackgroundMusic"};
        EXPECT_EQ(b.view->steps, expected) << "playing " << bPlaying;
        ASSERT_EQ(b.host.music->CountOf("play", "SndBKMusic"), 1);
        // Taking the last entry works because the play of the music is the last call the music
        // module gets while the view is built.
        const mjtest::MusicCall& play = b.host.music->calls.back();
        EXPECT_EQ(play.nArg, 10000);
        EXPECT_EQ(b.view->m_hMusicChannel, play.dwChannel);
        // The comparison above would also hold if both channels were 0, which is what a muted play
        // answers, so a real channel is asked for separately.
        EXPECT_NE(play.dwChannel, 0u);
    }
}

TEST(TableViewBuild, ClockDiceSloganAndSortPicture) {
    Built b;
    CTestView* v = b.view;
    ASSERT_NE(v->m_pClock, nullptr);
    EXPECT_EQ(v->m_pClock->GetGlyphCount(), 10u);
    EXPECT_TRUE(v->m_pClock->IsZeroPad());
    // The clock's depth lies above the 10000 that the buttons and the slogan have.
    EXPECT_EQ(v->m_pClock->BaseObject::GetZ(), 10500.0);
    EXPECT_TRUE(SameImage(v->m_pClockHand, b.host.engine.Image("clock_hand_big")));
    for (PictureObject* pDice : v->m_apDice) {
        EXPECT_TRUE(SameImage(pDice, b.host.engine.Image("dice1_00")));
        EXPECT_EQ(pDice->GetZ(), 5000.0);
    }
    ASSERT_NE(v->m_pSlogan, nullptr);
    EXPECT_EQ(v->m_pSlogan->GetWidth(), 300.0);
    EXPECT_EQ(v->m_pSlogan->GetHeight(), 40.0);
    EXPECT_EQ(v->m_pSlogan->GetZ(), 10000.0);
    // The two colour formats hold red and blue in opposite order, so the outer bytes are swapped
    // below and green stays in place. A pack colour of 0x112233 becomes the COLORREF 0x332211.
    const DWORD slogan = mjtest::CTableHost::FrameColor(mjtest::TableViewImages(), "bit_slogan", 0);
    // 0x00RRGGBB of the pack against the canvas's COLORREF.
    const COLORREF sloganRef = (slogan & 0xFF) << 16 | (slogan & 0xFF00) | (slogan >> 16 & 0xFF);
    // The point (150, 20) is the middle of the 300 by 40 slogan, so this also shows that the
    // picture was really drawn onto the canvas and not only that the canvas has its size.
    EXPECT_EQ(v->m_pSlogan->GetPixelColor(150, 20), sloganRef);
    EXPECT_TRUE(SameImage(v->m_pSortHand, b.host.engine.Image("bit_SortHand")));
}

TEST(TableViewBuild, BothSwitchesStartOnAndBothSlidersAtFifty) {
    Built b;
    EXPECT_TRUE(SameImage(b.view->m_pBtnMusic->GetPicture(), b.host.engine.Image("btn_VolumeOn")));
    EXPECT_TRUE(SameImage(b.view->m_pBtnEffects->GetPicture(), b.host.engine.Image("btn_VolumeOn")));
    ASSERT_NE(b.view->m_pMusicSlider, nullptr);
    ASSERT_NE(b.view->m_pEffectSlider, nullptr);
    EXPECT_EQ(b.view->m_pMusicSlider->GetValue(), 50);
    EXPECT_EQ(b.view->m_pEffectSlider->GetValue(), 50);
    // Each slider stands where the panel's picture leaves room for it.
    TextObject* pPanel = b.view->m_pVolumePanel;
    // The expected places are counted from the panel's left and top edges, not from GetX and GetY
    // of the panel. The two sliders stand 160 - 56 = 104 apart.
    EXPECT_EQ(b.view->m_pMusicSlider->GetX(), pPanel->GetLeft() + 56.0);
    EXPECT_EQ(b.view->m_pEffectSlider->GetX(), pPanel->GetLeft() + 160.0);
    EXPECT_EQ(b.view->m_pMusicSlider->GetY(), pPanel->GetTop() + 151.0);
}

TEST(TableViewBuild, PanelChildrenFollowTheirPanel) {
    Built b;
    CTestView* v = b.view;
    struct Child {
        TextObject* pPanel;
        BaseObject* pChild;
    };
    // The volume button belongs to the skill panel although it carries the volume picture; the
    // volume panel holds the two switches and the two sliders.
    const Child kChildren[] = {
        {v->m_pSkillPanel, v->m_pBtnAutoPlay},   {v->m_pSkillPanel, v->m_pBtnVolume},
        {v->m_pSkillPanel, v->m_pBtnSort},       {v->m_pSkillPanel, v->m_pBtnHideSkill},
        {v->m_pSkillPanel, v->m_pBtnShowSkill},  {v->m_pVolumePanel, v->m_pBtnMusic},
        {v->m_pVolumePanel, v->m_pBtnEffects},   {v->m_pVolumePanel, v->m_pMusicSlider},
        {v->m_pVolumePanel, v->m_pEffectSlider},
    };
    std::vector<std::pair<double, double>> before;
    for (const Child& c : kChildren) before.emplace_back(c.pChild->GetX(), c.pChild->GetY());
    // The two panels move by different amounts in both directions. A child tied to the wrong panel
    // would move by 5 instead of 37, or by 23 instead of -11, and fail below.
    v->m_pSkillPanel->SetPos(v->m_pSkillPanel->GetX() + 37.0, v->m_pSkillPanel->GetY() - 11.0);
    v->m_pVolumePanel->SetPos(v->m_pVolumePanel->GetX() + 5.0, v->m_pVolumePanel->GetY() + 23.0);
    for (size_t i = 0; i < std::size(kChildren); ++i) {
        const bool bSkill = kChildren[i].pPanel == v->m_pSkillPanel;
        EXPECT_EQ(kChildren[i].pChild->GetX(), before[i].first + (bSkill ? 37.0 : 5.0)) << i;
        EXPECT_EQ(kChildren[i].pChild->GetY(), before[i].second + (bSkill ? -11.0 : 23.0)) << i;
    }
}

TEST(TableViewBuild, EitherButtonPressedAnywhereReachesTheView) {
    Built b;
    b.host.engine.Press(500, 400);
    b.host.engine.Release(500, 400);
    b.host.engine.input->OnRButtonDown(20, 30, 2);
    b.host.Tick();
    // One notice comes from the left press and one from the right press. The release between them
    // must not add a third, and neither point was chosen to lie on a particular control.
    EXPECT_EQ(std::count(b.view->notices.begin(), b.view->notices.end(), NM_MJ_INPUT_HOOK), 2);
}

TEST(TableViewBuild, MissingPicturesAreLoggedAndTheViewCarriesOn) {
    std::string strRunLog;
    {
        // The engine's run log in a scratch program folder of this test's.
        mjtest::CLogCapture log;
        ResetProgramFolderForTests();
        Built b(2, FALSE, false);
        for (CMJTileSprite* pSprite : b.view->m_apTilePool) ASSERT_NE(pSprite, nullptr);
        for (Button* pButton : {b.view->m_pBtnStartGame, b.view->m_pBtnChi, b.view->m_pBtnVolume})
            EXPECT_NE(pButton, nullptr);
        for (CMJPlayerBoard* pBoard : b.view->m_apBoard) EXPECT_NE(pBoard, nullptr);
        EXPECT_EQ(b.host.music->CountOf("play", "SndBKMusic"), 1);
        b.host.Tick(3);
        // The log is read while its folder is still held by the capture, and kept in a string
        // declared outside the block, because the view and the capture are both gone when the
        // messages are checked.
        strRunLog = log.Read("GameRun.log");
    }
    ResetProgramFolderForTests();
    for (const char* pszImage : {"btn_StartGame", "bit_volumebk", "slider_fill", "digit_Clock_big"})
        EXPECT_NE(strRunLog.find(std::string("res \"") + pszImage + "\" does not exists!"), std::string::npos)
            << pszImage;
}

}  // namespace

namespace {

TEST(TableHost, TheFrameStandInTheScreenAndTheMusicModuleAnswerAsTheHostSays) {
    CTableHost host(1, 1024, 768);
    host.LoadTablePictures();
    auto* pView = host.AddView(new CTestView());
    RECT rc{};
    CGameFrame::GetMainGameRect(&rc);
    EXPECT_EQ(rc.right - rc.left, 1024);
    EXPECT_EQ(rc.bottom - rc.top, 768);
    EXPECT_EQ(host.frame->FindObjectByName("MainGame"), pView);
    // Whole-number arithmetic, multiplied before it is divided: 1024 * 14 = 14336, and 14336 / 18
    // gives 796 with the remainder dropped. Dividing first would give a different width.
    EXPECT_EQ(host.app.context.GetScreenWidthPart(), 1024 * 14 / 18);
    // Muted, a play answers no channel and is still kept.
    host.music->SetMuted(TRUE);
    // The log keeps what was asked for, not what was heard. A test that counts plays therefore
    // gets the same count with the sound muted, and has to look at the channel to tell the
    // difference.
    EXPECT_EQ(pView->PlaySound("SndHitButton", 1, nullptr), 0u);
    EXPECT_EQ(host.music->CountOf("play", "SndHitButton"), 1);
    EXPECT_EQ(host.music->CountOf("mute"), 1);
    // A channel attribute set through the engine's module (2 is the volume) is kept as asked.
    MusicModule* pModule = host.music;
    EXPECT_TRUE(pModule->SetChannelAttribute(7, 2, 0.25f));
    ASSERT_EQ(host.music->CountOf("attr"), 1);
    EXPECT_EQ(host.music->calls.back().dwChannel, 7u);
    EXPECT_EQ(host.music->calls.back().nArg, 2);
    EXPECT_FLOAT_EQ(host.music->calls.back().fValue, 0.25f);
}

}  // namespace
