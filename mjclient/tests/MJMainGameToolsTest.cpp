// The tool panel of the table view: the auto-play button and its lock, the
// sort button with its animation and particles, the volume panel, the music
// and effect switches and sliders, the panel's slide. Headless table host on
// the fake clock; the platform's random bytes fixed.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/controls/Button.h"
#include "engine/core/ObjectModule.h"
#include "engine/graphics/PictureObject.h"
#include "engine/graphics/TextObject.h"
#include "mjclient/MJTileSprite.h"
#include "mjclient/ParticleEffect.h"
#include "mjclient/VolumeSlider.h"
#include "platform/base/Random.h"
#include "testsupport/MJTableHost.h"

namespace {

using mjtest::CTableHost;

struct Sent {
    DWORD dwKind;
    std::vector<BYTE> data;
};

class CToolView : public CMJMainGame {
public:
    using CMJMainGame::m_apHand;
    using CMJMainGame::m_apTilePool;
    using CMJMainGame::m_aTileMetrics;
    using CMJMainGame::m_bAutoPlay;
    using CMJMainGame::m_bEffectsOn;
    using CMJMainGame::m_bMusicOn;
    using CMJMainGame::m_bSorting;
    using CMJMainGame::m_fEffectVolume;
    using CMJMainGame::m_fMusicVolume;
    using CMJMainGame::m_hMusicChannel;
    using CMJMainGame::m_pBtnEffects;
    using CMJMainGame::m_pBtnHideSkill;
    using CMJMainGame::m_pBtnMusic;
    using CMJMainGame::m_pBtnShowSkill;
    using CMJMainGame::m_pBtnVolume;
    using CMJMainGame::m_pEffectSlider;
    using CMJMainGame::m_pMusicSlider;
    using CMJMainGame::m_pSkillPanel;
    using CMJMainGame::m_pSortHand;
    using CMJMainGame::m_pVolumePanel;

    // The view's own timed notices reach their handler as the dispatcher sends them.
    DWORD OnMessage(MsgRecord* pRecord) override {
        if (pRecord != nullptr && pRecord->message >= 80001155 && pRecord->message <= 80001166)
            return OnAnimationNotice(pRecord);
        return CMJMainGame::OnMessage(pRecord);
    }
    DWORD PostTableMessage(DWORD dwKind, DWORD nLength, const BYTE* pData, BOOL) override {
        sent.push_back({dwKind, std::vector<BYTE>(pData, pData + nLength)});
        return 1;
    }
    // The own row: 14 standing tiles, entry 0 free unless a tile was drawn.
    int LastStandingIndex(int p) override { return p == 3 ? nLast : -1; }
    BOOL HasDrawnTile(int p) override { return p == 3 ? bDrawn : FALSE; }
    int GetClickMode() override { return nClickMode; }
    BOOL HasDisabledTile() override { return bDisabled; }
    void SortTiles(CMJTileSprite**, int nFrom, int nTo) override {
        sorts.push_back(std::to_string(nFrom) + ".." + std::to_string(nTo));
    }
    void RedrawHand(int p) override { sorts.push_back("redraw " + std::to_string(p)); }

    std::vector<Sent> sent;
    std::vector<std::string> sorts;
    int nLast = 13;
    BOOL bDrawn = FALSE;
    int nClickMode = 0;
    BOOL bDisabled = FALSE;
};

// Random bytes from a counter: the same particles in every run.
class CFixedRandom {
public:
    CFixedRandom() {
        SetRandomBytesHook([this](void* p, size_t n) {
            auto* b = static_cast<BYTE*>(p);
            for (size_t i = 0; i < n; ++i) b[i] = static_cast<BYTE>(m_n++ * 37 + 11);
            return true;
        });
    }
    ~CFixedRandom() { SetRandomBytesHook({}); }

private:
    unsigned m_n = 0;
};

// Own chair 2.
struct ToolsTable {
    ToolsTable() : host(2) {
        host.LoadTablePictures();
        // The frame owns the side panels it is given; they take the chat lines.
        sub = new mjtest::CRecordingSubSystem();
        host.frame->SetSubSystem(sub);
        view = host.AddView(new CToolView());
        view->m_aTileMetrics[0] = 54;
        view->m_aTileMetrics[1] = 78;
        host.Tick(2);
        Playing(true);
        // The own row: 14 sprites side by side along the bottom.
        for (int i = 0; i < 14; ++i) {
            CMJTileSprite* s = view->m_apTilePool[i];
            s->SetSize(54, 78);
            s->SetPos(200 + 54 * i, 700);
            s->Show();
            view->m_apHand[3][i] = s;
        }
    }
    void Playing(bool b) { host.app.context.bPlaying = b ? TRUE : FALSE; }
    void Run(int ms) { host.Tick(ms / 10, 10); }
    std::vector<std::string>& Chat() { return sub->chatLines; }
    int Objects() { return host.engine.om->GetObjectCount(); }
    // Runs until the sort is over (the particles ended), at most 20 s.
    void RunSort() {
        for (int i = 0; i < 200 && view->m_bSorting; ++i) Run(100);
    }
    CFixedRandom random;
    CTableHost host;
    mjtest::CRecordingSubSystem* sub = nullptr;
    CToolView* view = nullptr;
};

std::vector<BYTE> ChairBytes(int n) {
    std::vector<BYTE> v(4);
    const auto u = static_cast<uint32_t>(n);
    std::memcpy(v.data(), &u, 4);
    return v;
}

// ---------------------------------------------------------------- auto-play button

TEST(ToolPanelAutoPlay, LockAfterAStopCountsDownThenAsks) {
    const struct {
        DWORD dwAfter;
        const char* pszLine;  // null: the request goes out
    } kCases[] = {
        {0, " <z=kr系统通知> #b您还需要6秒才能再次开启托管功能!\r\n"},
        {999, " <z=kr系统通知> #b您还需要5秒才能再次开启托管功能!\r\n"},
        {4999, " <z=kr系统通知> #b您还需要1秒才能再次开启托管功能!\r\n"},
        {5000, nullptr},
    };
    for (const auto& c : kCases) {
        ToolsTable t;
        t.Run(500);
        t.view->OnAutoPlayStarted(2);
        t.view->OnAutoPlayStopped(2);
        t.Chat().clear();
        if (c.dwAfter > 0) t.host.Tick(1, c.dwAfter);
        t.view->OnAutoPlayButton();
        if (c.pszLine != nullptr) {
            EXPECT_EQ(t.Chat(), std::vector<std::string>{c.pszLine}) << c.dwAfter;
            EXPECT_TRUE(t.view->sent.empty()) << c.dwAfter;
        } else {
            EXPECT_TRUE(t.Chat().empty());
            ASSERT_EQ(t.view->sent.size(), 1u);
            EXPECT_EQ(t.view->sent[0].dwKind, 19840329u);
            EXPECT_EQ(t.view->sent[0].data, ChairBytes(2));
        }
        // Pressing changes nothing locally: the relayed message does.
        EXPECT_FALSE(t.view->m_bAutoPlay);
    }
}

TEST(ToolPanelAutoPlay, OffWhileOnNothingWithoutAHand) {
    ToolsTable t;
    t.Playing(false);
    t.view->OnAutoPlayButton();
    EXPECT_TRUE(t.view->sent.empty());
    EXPECT_TRUE(t.Chat().empty());

    t.Playing(true);
    t.view->OnAutoPlayStarted(2);
    t.view->OnAutoPlayButton();
    ASSERT_EQ(t.view->sent.size(), 1u);
    EXPECT_EQ(t.view->sent[0].dwKind, 19840330u);
    EXPECT_EQ(t.view->sent[0].data, ChairBytes(2));
    // The other tools ask for the end first.
    t.view->OnVolumeButton();
    t.view->SlideSkillPanel(TRUE);
    EXPECT_EQ(t.view->sent.size(), 3u);
}

// ---------------------------------------------------------------- sort

TEST(ToolPanelSort, GuardsLeaveEverythingAsItWas) {
    const struct {
        const char* pszCase;
        bool bPlaying;
        int bSorting;
        int nClickMode;
        BOOL bDisabled;
        int nLast;
        bool bHideLast;
    } kCases[] = {
        {"no hand", false, 0, 0, FALSE, 13, false},         {"sorting", true, 1, 0, FALSE, 13, false},
        {"choice mode", true, 0, 2, FALSE, 13, false},      {"disabled tile", true, 0, 0, TRUE, 13, false},
        {"no standing tile", true, 0, 0, FALSE, -1, false}, {"last tile hidden", true, 0, 0, FALSE, 13, true},
    };
    for (const auto& c : kCases) {
        ToolsTable t;
        t.Playing(c.bPlaying);
        t.view->m_bSorting = c.bSorting;
        t.view->nClickMode = c.nClickMode;
        t.view->bDisabled = c.bDisabled;
        t.view->nLast = c.nLast;
        if (c.bHideLast) t.view->m_apHand[3][13]->Hide();
        const double x = t.view->m_pSortHand->GetX();
        const double z = t.view->m_pSortHand->GetZ();
        const int nObjects = t.Objects();
        t.view->OnSortButton();
        t.Run(500);
        EXPECT_EQ(t.host.music->CountOf("play", "SndSort"), 0) << c.pszCase;
        EXPECT_EQ(t.view->m_pSortHand->GetX(), x) << c.pszCase;
        EXPECT_EQ(t.view->m_pSortHand->GetZ(), z) << c.pszCase;
        EXPECT_EQ(t.Objects(), nObjects) << c.pszCase;
        EXPECT_TRUE(t.view->sorts.empty()) << c.pszCase;
        EXPECT_EQ(t.view->m_bSorting, c.bSorting) << c.pszCase;
    }
}

// The sort orders the places it found at its start: a tile drawn while the
// picture travels (the own draw at the deal's end) stays at the drawn place,
// and a drawn tile thrown meanwhile is not looked for.
TEST(ToolPanelSort, ATileDrawnOrThrownWhileThePictureTravelsChangesWhatIsSorted) {
    const struct {
        const char* what;
        BOOL bDrawnAtStart;
        BOOL bDrawnAtArrival;
        const char* sorted;
    } cases[] = {
        {"drawn meanwhile", FALSE, TRUE, "1..13"},
        {"thrown meanwhile", TRUE, FALSE, "1..13"},
        {"drawn throughout", TRUE, TRUE, "0..13"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ToolsTable t;
        t.view->bDrawn = c.bDrawnAtStart;
        t.view->OnSortButton();
        t.view->bDrawn = c.bDrawnAtArrival;
        for (int i = 0; i < 300 && t.view->sorts.empty(); ++i) t.Run(10);
        EXPECT_EQ(t.view->sorts, (std::vector<std::string>{c.sorted, "redraw 3"}));
    }
}

TEST(ToolPanelSort, PictureMovesSortsFadesAndTheParticlesEnd) {
    ToolsTable t;
    const int nObjects = t.Objects();
    PictureObject* pic = t.view->m_pSortHand;
    t.view->OnSortButton();
    EXPECT_EQ(t.host.music->CountOf("play", "SndSort"), 1);
    EXPECT_EQ(t.view->m_bSorting, 1);
    EXPECT_TRUE(pic->IsVisible());
    EXPECT_EQ(pic->GetWidth(), 3 * 54);
    EXPECT_EQ(pic->GetHeight(), 78);
    // Onto the last standing tile (left 200 + 54 * 13 - 27, top 661).
    EXPECT_EQ(pic->GetX(), 200 + 54 * 13 - 27 + 54);
    EXPECT_EQ(pic->GetY(), 661 + 78 / 4);

    // It travels to entry 1 (no drawn tile), then the row is sorted and redrawn.
    bool bSawParticles = false;
    for (int i = 0; i < 300 && t.view->sorts.empty(); ++i) {
        t.Run(10);
        bSawParticles = bSawParticles || t.Objects() > nObjects;
    }
    EXPECT_TRUE(bSawParticles);
    EXPECT_EQ(pic->GetX(), static_cast<int>(200 + 54 - 27));
    EXPECT_EQ(pic->GetY(), static_cast<int>(661 + 78 / 4));
    EXPECT_EQ(t.view->sorts, (std::vector<std::string>{"1..13", "redraw 3"}));
    EXPECT_EQ(t.view->m_bSorting, 1);

    // The fade takes it below 0.9: the particles end and the sort is over.
    t.RunSort();
    EXPECT_EQ(t.view->m_bSorting, 0);
    EXPECT_LT(pic->GetOpacity(), 0.9);
    t.Run(100);
    EXPECT_EQ(t.Objects(), nObjects);
}

TEST(ToolPanelSort, DrawnTileSortsFromEntryZero) {
    ToolsTable t;
    t.view->bDrawn = TRUE;
    t.view->OnSortButton();
    for (int i = 0; i < 300 && t.view->sorts.empty(); ++i) t.Run(10);
    EXPECT_EQ(t.view->m_pSortHand->GetX(), static_cast<int>(200 - 27));
    ASSERT_FALSE(t.view->sorts.empty());
    EXPECT_EQ(t.view->sorts[0], "0..13");
}

TEST(ToolPanelSort, HundredSortsKeepTheDepthAtTheCap) {
    ToolsTable t;
    // Each sort raises the picture by 10000 from where the build left it.
    const int nToCap = static_cast<int>((kDepthMax - t.view->m_pSortHand->GetZ()) / 10000.0) + 1;
    for (int i = 0; i < nToCap + 100; ++i) {
        t.view->OnSortButton();
        t.RunSort();
        ASSERT_EQ(t.view->m_bSorting, 0) << i;
        ASSERT_LE(t.view->m_pSortHand->GetZ(), kDepthMax) << i;
    }
    EXPECT_EQ(t.view->m_pSortHand->GetZ(), kDepthMax);
}

// ---------------------------------------------------------------- particles

struct ParticleRun {
    explicit ParticleRun(ToolsTable& table) : t(table) {
        anchor = t.view->m_pSortHand;
        anchor->SetOpacity(1.0);
        anchor->Show();
        t.view->GetImageInfo(&image, "bit_particular", 0);
    }
    ToolsTable& t;
    PictureObject* anchor = nullptr;
    ImageInfo image{};
    CParticleBlock block;
};

TEST(SortParticles, FirstStepAfterAnHourMakesOneStepsWorth) {
    ToolsTable t;
    t.host.Tick(60, 60 * 1000);  // an hour of engine time
    ParticleRun r(t);
    const int nObjects = t.Objects();
    ASSERT_TRUE(StartParticleEffect(t.view, &r.block, r.anchor->GetId(), &r.image,
                                    CParticleEffect::Instance(), nullptr));
    t.host.Tick(1, 10);
    t.host.Tick(1, 10);
    EXPECT_LE(t.Objects() - nObjects, kMaxParticlesPerStep);
    EXPECT_LE(r.block.particles.size(), static_cast<size_t>(kMaxParticlesPerStep));
    // A stalled engine catches up by no more than one step either.
    const size_t nBefore = r.block.particles.size();
    t.host.Tick(1, 10 * 1000);
    EXPECT_LE(r.block.particles.size(), nBefore + kMaxParticlesPerStep);

    // Below 0.9 the effect ends: every particle goes, the block is finished.
    r.anchor->SetOpacity(0.5);
    t.Run(200);
    EXPECT_TRUE(r.block.bFinished);
    EXPECT_TRUE(r.block.particles.empty());
    t.Run(100);
    EXPECT_EQ(t.Objects(), nObjects);
}

TEST(SortParticles, ParticlesRiseFadeAndFollowTheAnchorOpacity) {
    ToolsTable t;
    ParticleRun r(t);
    r.anchor->SetPos(500, 400);
    r.block.pOwner = t.view;
    r.block.dwAnchorId = r.anchor->GetId();
    r.block.image = r.image;
    r.block.dwLastSpawn = 1000;
    CParticleEffect* e = CParticleEffect::Instance();
    e->Spawn(1030, &r.block);
    ASSERT_EQ(r.block.particles.size(), 6u);
    int nKey = 0;
    for (const auto& [key, p] : r.block.particles) {
        EXPECT_EQ(key, ++nKey);  // keys in order of creation
        EXPECT_GE(p->x, 475.0);
        EXPECT_LT(p->x, 525.0);
        EXPECT_GE(p->y, 375.0);
        EXPECT_LT(p->y, 425.0);
        EXPECT_LE(p->dSpeedY, -0.1);
        EXPECT_GT(p->dSpeedY, -0.15);
        EXPECT_LT(p->dwLife, 1000u);
        EXPECT_EQ(p->pPicture->GetZ(), kDepthMax);
    }
    // Half their life on: risen by age x speed, at most half opaque.
    r.anchor->SetOpacity(0.95);
    for (const auto& [key, p] : r.block.particles) {
        p->dwLife = 400;
        static_cast<void>(key);
    }
    e->Update(1230, &r.block);
    for (const auto& [key, p] : r.block.particles) {
        EXPECT_DOUBLE_EQ(p->pPicture->GetY(), p->y + 200 * p->dSpeedY) << key;
        EXPECT_DOUBLE_EQ(p->pPicture->GetOpacity(), 0.5) << key;
    }
    EXPECT_FALSE(r.block.bEnded);
    // Past their life: gone at the next reap.
    e->Reap(1431, &r.block);
    EXPECT_TRUE(r.block.particles.empty());
}

// ---------------------------------------------------------------- volume panel and switches

TEST(ToolPanelVolume, PanelOpensAndClosesByButtonAndByAClickElsewhere) {
    ToolsTable t;
    Button* button = t.view->m_pBtnVolume;
    TextObject* panel = t.view->m_pVolumePanel;
    button->SetPos(100, 700);
    button->Show();
    t.view->OnVolumeButton();
    EXPECT_TRUE(button->IsDown());
    EXPECT_TRUE(panel->IsVisible());
    // A click on the button itself is left to the button.
    t.view->OnVolumePanelClick(100, 700);
    EXPECT_TRUE(panel->IsVisible());
    t.view->OnVolumeButton();
    EXPECT_FALSE(button->IsDown());
    EXPECT_FALSE(panel->IsVisible());

    t.view->OnVolumeButton();
    t.view->OnVolumePanelClick(600, 300);
    EXPECT_FALSE(button->IsDown());
    EXPECT_FALSE(panel->IsVisible());
}

TEST(ToolPanelVolume, SliderSwitchesTheMusicOnAtTheNewVolume) {
    ToolsTable t;
    t.view->m_hMusicChannel = 9;
    t.view->ToggleMusic();
    EXPECT_FALSE(t.view->m_bMusicOn);
    ASSERT_FALSE(t.host.music->calls.empty());
    EXPECT_EQ(t.host.music->calls.back().op, "attr");
    EXPECT_EQ(t.host.music->calls.back().fValue, 0.0f);

    t.view->m_pMusicSlider->SetValue(80);
    t.view->OnMusicSlider();
    EXPECT_TRUE(t.view->m_bMusicOn);
    EXPECT_FLOAT_EQ(t.view->m_fMusicVolume, 0.8f);
    const mjtest::MusicCall& last = t.host.music->calls.back();
    EXPECT_EQ(last.op, "attr");
    EXPECT_EQ(last.dwChannel, 9u);
    EXPECT_EQ(last.nArg, 2);
    EXPECT_FLOAT_EQ(last.fValue, 0.8f);
    ImageInfo on;
    t.view->GetImageInfo(&on, "btn_VolumeOn", 0);
    EXPECT_EQ(t.view->m_pBtnMusic->GetWidth(), on.nWidth);
}

TEST(ToolPanelVolume, EffectsOnAgainTakeTheSlidersValue) {
    ToolsTable t;
    t.view->ToggleEffects();
    EXPECT_FALSE(t.view->m_bEffectsOn);
    EXPECT_EQ(t.view->m_fEffectVolume, 0.0f);
    t.view->m_pEffectSlider->SetValue(30);
    t.view->ToggleEffects();
    EXPECT_TRUE(t.view->m_bEffectsOn);
    EXPECT_FLOAT_EQ(t.view->m_fEffectVolume, 0.3f);

    // A slider move while off switches the effects on at its value.
    t.view->ToggleEffects();
    t.view->m_pEffectSlider->SetValue(70);
    t.view->OnEffectSlider();
    EXPECT_TRUE(t.view->m_bEffectsOn);
    EXPECT_FLOAT_EQ(t.view->m_fEffectVolume, 0.7f);
}

// ---------------------------------------------------------------- the panel's slide

TEST(ToolPanelSlide, SlidesOutAndInThenSwapsTheSlideButtons) {
    const struct {
        BOOL bShow;
        int x;
        bool bShowSkillVisible;
    } kCases[] = {{TRUE, 95, false}, {FALSE, -55, true}};
    for (const auto& c : kCases) {
        ToolsTable t;
        TextObject* panel = t.view->m_pSkillPanel;
        // Where the layout put it: out for a slide in, in for a slide out.
        panel->SetPos(c.bShow ? -55 : 95, 745);
        t.view->SlideSkillPanel(c.bShow);
        for (int i = 0; i < 300; ++i) t.Run(10);
        // Panel 190 x 50 in a 1024 x 768 scene.
        EXPECT_EQ(panel->GetX(), c.x) << c.bShow;
        EXPECT_EQ(panel->GetY(), static_cast<int>(768 - 25 + 2.0)) << c.bShow;
        EXPECT_EQ(t.view->m_pBtnShowSkill->IsVisible() != 0, c.bShowSkillVisible) << c.bShow;
        EXPECT_EQ(t.view->m_pBtnHideSkill->IsVisible() != 0, !c.bShowSkillVisible) << c.bShow;
    }
}

}  // namespace
