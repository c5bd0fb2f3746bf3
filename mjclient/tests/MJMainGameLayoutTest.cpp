// The table view's fixed objects placed on resize. Headless table host.
#include <gtest/gtest.h>

#include "engine/controls/Button.h"
#include "engine/graphics/PictureObject.h"
#include "engine/graphics/TextObject.h"
#include "testsupport/MJTableHost.h"

namespace {

using mjtest::CTableHost;

class CLayoutView : public CMJMainGame {
public:
    using CMJMainGame::m_apDice;
    using CMJMainGame::m_pBtnAskCardView;
    using CMJMainGame::m_pBtnAutoPlay;
    using CMJMainGame::m_pBtnEffects;
    using CMJMainGame::m_pBtnHideSkill;
    using CMJMainGame::m_pBtnMusic;
    using CMJMainGame::m_pBtnShowSkill;
    using CMJMainGame::m_pBtnSort;
    using CMJMainGame::m_pBtnStartGame;
    using CMJMainGame::m_pBtnVolume;
    using CMJMainGame::m_pSkillPanel;
    using CMJMainGame::m_pSlogan;
    using CMJMainGame::m_pVolumePanel;
    using CMJMainGame::m_pWaitSolo;
    using CMJMainGame::m_pWinPicture;

    POINT GetSeatAnchor(int nPosition) override { return POINT{100 + nPosition, 200 + nPosition}; }
};

struct Laid {
    Laid(int nWidth, int nHeight, RECT rc) : host(2, nWidth, nHeight), rect(rc) {
        host.LoadTablePictures();
        view = host.AddView(new CLayoutView());
        // The wait animation and the win picture are the game's; stand-ins of
        // no size needed for the wait animation, the dice's size for the picture.
        ImageInfo image;
        view->GetImageInfo(&image, "dice1_00", 0);
        view->m_pWaitSolo = new GameObject();
        view->AddObject(view->m_pWaitSolo);
        view->m_pWinPicture = dynamic_cast<PictureObject*>(view->CreatePictureObject(&image));
    }
    void Resize() { view->SetSceneRect(&rect); }
    CTableHost host;
    RECT rect;
    CLayoutView* view = nullptr;
};

void ExpectAt(BaseObject* p, double x, double y, const char* what) {
    ASSERT_NE(p, nullptr) << what;
    EXPECT_DOUBLE_EQ(p->GetX(), x) << what;
    EXPECT_DOUBLE_EQ(p->GetY(), y) << what;
}

// View 1024 x 768 at (30, 20) on a surface of 1100 x 800: class 1024, own
// tile 78 high. Fixture sizes: start 110 x 40, slogan 300 x 40, view-hand
// 80 x 30, dice 40 x 40, tool panel 190 x 50, its buttons 40 wide, volume
// panel 220 x 290.
TEST(ViewLayout, FixedObjectsOfA1024By768View) {
    Laid t(1100, 800, RECT{30, 20, 1054, 788});
    t.Resize();
    CLayoutView& v = *t.view;
    // (788 - 78 - 35) - 20 + 10 = 665, at half the view's width.
    ExpectAt(v.m_pBtnStartGame, 512, 665, "start");
    ExpectAt(v.m_pSlogan, 517, 685 + 20 + 8, "slogan");
    ExpectAt(v.m_pWaitSolo, 512 + 30, 384 + 20 - 35, "wait");
    ExpectAt(v.m_pBtnAskCardView, 30 + 40, 788 - 15, "view hand");
    // y: (768 - 99) / 2 + 20 - 35.
    ExpectAt(v.m_apDice[0], 542 - 53, 319, "die 0");
    ExpectAt(v.m_apDice[1], 542 + 53, 319, "die 1");
    ExpectAt(v.m_apDice[2], 542 - 53, 319, "die 2");
    ExpectAt(v.m_apDice[3], 542 + 53, 319, "die 3");
    ExpectAt(v.m_pVolumePanel, 30 + 110, 788 - 13 - 145, "volume panel");
    ExpectAt(v.m_pBtnMusic, 30 + 57, 485 + 265, "music switch");
    ExpectAt(v.m_pBtnEffects, 30 + 161, 485 + 265, "effects switch");
}

TEST(ViewLayout, ToolPanelSlidInAndOut) {
    Laid t(1100, 800, RECT{30, 20, 1054, 788});
    t.Resize();
    CLayoutView& v = *t.view;
    // Objects start hidden: the hide button is not shown, so the panel is out
    // and only 40 pixels of it stay inside the view's left edge.
    ExpectAt(v.m_pSkillPanel, 30 - 95 + 40, 788 - 25 + 2, "panel out");
    EXPECT_DOUBLE_EQ(v.m_pSkillPanel->GetLeft() + v.m_pSkillPanel->GetWidth(), 30 + 40);
    ExpectAt(v.m_pBtnAutoPlay, -117 + 20, 768, "auto-play out");

    v.m_pBtnHideSkill->Show();
    t.Resize();
    ExpectAt(v.m_pSkillPanel, 30 + 95, 765, "panel in");
    // base = panel left + 3 = 33; buttons 40 wide.
    ExpectAt(v.m_pBtnAutoPlay, 33 + 20, 768, "auto-play");
    ExpectAt(v.m_pBtnVolume, 33 + 40 + 20 + 1, 768, "volume");
    ExpectAt(v.m_pBtnSort, 33 + 80 + 20 + 1, 768, "sort");
    ExpectAt(v.m_pBtnHideSkill, 33 + 120 + 22, 765, "hide");
    ExpectAt(v.m_pBtnShowSkill, 33 + 120 + 22, 765, "show");
}

TEST(ViewLayout, StartButtonSitsFifteenLowerOnASurfaceAtMost600High) {
    // The same view rectangle (class 1024 by the view) on two surfaces.
    double y[2] = {};
    const int heights[2] = {600, 601};
    for (int i = 0; i < 2; ++i) {
        Laid t(1024, heights[i], RECT{0, 0, 1024, 700});
        t.Resize();
        y[i] = t.view->m_pBtnStartGame->GetY();
    }
    EXPECT_DOUBLE_EQ(y[1], 577);  // (700 - 78 - 35) - 20 + 10
    EXPECT_DOUBLE_EQ(y[0], 577 + 15);
}

TEST(ViewLayout, WinPictureGoesToTheWinnersBoardPointOnlyWhileShown) {
    Laid t(1024, 768, RECT{0, 0, 1024, 768});
    // Round-result word 134: chair 1, position 2 for own chair 2.
    std::vector<BYTE>& result = t.host.app.context.result;
    result.assign(4 * 135, 0);
    result[4 * 134] = 1;
    t.view->m_pWinPicture->SetPos(5, 5);
    t.Resize();
    ExpectAt(t.view->m_pWinPicture, 5, 5, "hidden");
    t.view->m_pWinPicture->Show();
    t.Resize();
    ExpectAt(t.view->m_pWinPicture, 102, 202, "shown");
    // A chair without a position leaves it where it is.
    result[4 * 134] = 9;
    t.view->m_pWinPicture->SetPos(5, 5);
    t.Resize();
    ExpectAt(t.view->m_pWinPicture, 5, 5, "no position");
}

}  // namespace
