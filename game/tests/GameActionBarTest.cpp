// This game's claim bar of six: its row by chi and screen height, showing,
// enabling with the peng-with-wild button, and a bar without that button.
// Headless table host on the fake clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/controls/Button.h"
#include "game/MyMainGame.h"
#include "testsupport/FlashRecorder.h"
#include "testsupport/MJTableHost.h"

namespace {

using mjtest::CTableHost;

// Every claim button is 60 x 43 in the fixture pack.
constexpr int kW = 60;
// The sixth button's click notice.
constexpr DWORD kSuoNotice = 80001176;

// Widens the view's inherited button pointers and tile metrics to public, so the tests can read
// positions and states directly, and lets a test leave the sixth button out.
class CBarView : public CMyMainGame {
public:
    using CMJMainGame::m_aTileMetrics;
    using CMJMainGame::m_pBtnChi;
    using CMJMainGame::m_pBtnGang;
    using CMJMainGame::m_pBtnHu;
    using CMJMainGame::m_pBtnPass;
    using CMJMainGame::m_pBtnPeng;
    using CMyMainGame::m_pBtnSuo;

    // The generic buttons and the sixth, as the game's button setup makes them.
    void CreateActionButtons() override {
        CMJMainGame::CreateActionButtons();
        // Stopping here leaves m_pBtnSuo null while the five generic buttons exist, which is the
        // bar the last test runs on.
        if (!bWithSuo) return;
        MsgRecord rec;
        MakeMsgRecord(&rec, GetId(), kSuoNotice, 0, 0);
        m_pBtnSuo = CreateButton("Btn_Suo", &rec, nullptr, 1, 0, 0);
    }
    // Collected anew on each call, and not in screen order. The last entry is null when bWithSuo
    // is false, so that case has to list its five buttons itself.
    std::vector<Button*> Six() const {
        return {m_pBtnPeng, m_pBtnGang, m_pBtnChi, m_pBtnHu, m_pBtnPass, m_pBtnSuo};
    }
    bool bWithSuo = true;
};

// One table with its host and view, built afresh for each case so that no button state carries
// over. view is a plain pointer obtained from host and is not deleted here.
struct Table {
    explicit Table(int nScreenHeight = 768, RECT rc = RECT{30, 20, 1030, 720}, bool bWithSuo = true)
        : host(2, 1024, nScreenHeight), rect(rc) {
        host.LoadTablePictures();
        host.LoadPictures(mjtest::VariantViewImages());
        auto* pView = new CBarView();
        // Set before the view is handed to the host, because CreateActionButtons reads the flag
        // and a later change would not remove a button already made.
        pView->bWithSuo = bWithSuo;
        view = host.AddView(pView);
        ctx().table.assign(4 * 41, 0);
        view->SetSceneRect(&rect);
        view->m_aTileMetrics[1] = 78;
    }
    mjtest::CHostContext& ctx() { return host.app.context; }
    void AllowChi(bool b) {
        // Row 28 of the four-int rows, ints 112 to 115 of the 164: the first int carries the
        // permission, the other three are cleared.
        for (int i = 0; i < 4; ++i) ctx().table[static_cast<size_t>(4 * 28 + i)] = i == 0 && b ? 1 : 0;
    }
    CTableHost host;
    RECT rect;
    CBarView* view = nullptr;
};

void ExpectAt(BaseObject* p, double x, double y, const std::string& what) {
    // A failed ASSERT leaves only this helper, so the null pointer is not read, but the calling
    // test goes on to its next check.
    ASSERT_NE(p, nullptr) << what;
    EXPECT_DOUBLE_EQ(p->GetX(), x) << what;
    EXPECT_DOUBLE_EQ(p->GetY(), y) << what;
}

// Leaving chi out moves x0 right by 30, half a button: 635 becomes 665. Going from height 601 to
// 600 moves the row 10 left and 10 down. At 601 the row lies 149 above the rect's bottom (720 -
// 571, 700 - 551). In the narrow case the middle is 201 and the offset from it is -44.5, cut to
// -44, hence 157; rounding down would give 156.
TEST(GameActionBar, RowOfSixByChiAndScreenHeight) {
    // Own tiles 78 high; x0 and y worked out by hand for each case.
    const struct {
        int nScreenHeight;
        RECT rc;
        bool bChi;
        int x0, y;
    } kCases[] = {
        {601, {30, 20, 1030, 720}, true, 635, 571},
        {601, {30, 20, 1030, 720}, false, 665, 571},
        {600, {30, 20, 1030, 720}, true, 625, 581},
        {600, {30, 20, 1030, 720}, false, 655, 581},
        // Too narrow for the row: the negative half truncates toward zero.
        {601, {0, 0, 402, 700}, true, 157, 551},
    };
    for (const auto& c : kCases) {
        Table t(c.nScreenHeight, c.rc);
        t.AllowChi(c.bChi);
        // A place the layout would not produce, so that an untouched chi button can be told from
        // one that was moved.
        t.view->m_pBtnChi->SetPos(-5, -6);
        t.view->LayoutActionButtons();
        const std::string what = std::to_string(c.nScreenHeight) + (c.bChi ? " chi " : " no chi ");
        ExpectAt(t.view->m_pBtnPass, c.x0 - 10, c.y, what + "pass");
        // Pass sits 10 further left than the 60-wide step asks for: with x0 635 the row runs 625,
        // 695, 755, 815, 875, 935.
        ExpectAt(t.view->m_pBtnHu, c.x0 + kW, c.y, what + "hu");
        ExpectAt(t.view->m_pBtnGang, c.x0 + 2 * kW, c.y, what + "gang");
        // Without chi its place stays empty; peng and the sixth keep theirs.
        if (c.bChi)
            ExpectAt(t.view->m_pBtnChi, c.x0 + 3 * kW, c.y, what + "chi");
        else
            ExpectAt(t.view->m_pBtnChi, -5, -6, what + "chi keeps its place");
        ExpectAt(t.view->m_pBtnPeng, c.x0 + 4 * kW, c.y, what + "peng");
        ExpectAt(t.view->m_pBtnSuo, c.x0 + 5 * kW, c.y, what + "suo");
    }
}

TEST(GameActionBar, SixShownToAPlayerChiOnlyWhereAllowedNoneToALookerOn) {
    const struct {
        BOOL bLookOn;
        BOOL bShow;
        bool bChi;
        bool bFiveShown, bChiShown;
    } kCases[] = {
        {FALSE, TRUE, true, true, true},
        {FALSE, TRUE, false, true, false},
        {FALSE, FALSE, true, false, false},
        {TRUE, TRUE, true, false, false},
    };
    for (const auto& c : kCases) {
        Table t;
        t.AllowChi(c.bChi);
        // All six start visible, so a case that expects a hidden button passes only if the steps
        // below hide it.
        for (Button* p : t.view->Six()) p->Show();
        t.host.app.PutLookOn(c.bLookOn);
        t.view->ShowActionButtons(c.bShow);
        for (Button* p : {t.view->m_pBtnPass, t.view->m_pBtnHu, t.view->m_pBtnGang, t.view->m_pBtnPeng,
                          t.view->m_pBtnSuo})
            EXPECT_EQ(p->IsVisible() != 0, c.bFiveShown) << c.bLookOn << c.bShow << c.bChi;
        EXPECT_EQ(t.view->m_pBtnChi->IsVisible() != 0, c.bChiShown) << c.bLookOn << c.bShow << c.bChi;
    }
}

TEST(GameActionBar, AllSixEnabledAndDisabledTogetherAndCodeSixAlone) {
    Table t;
    mjtest::CFlashRecorder flash;
    t.view->EnableAllActionButtons(TRUE);
    for (Button* p : t.view->Six()) EXPECT_TRUE(p->IsInputEnabled());
    EXPECT_EQ(flash.Count(), 6);
    // Disabling adds no flash: the count stays at the six that enabling gave.
    t.view->EnableAllActionButtons(FALSE);
    for (Button* p : t.view->Six()) EXPECT_FALSE(p->IsInputEnabled());
    EXPECT_EQ(flash.Count(), 6);

    // Code 6 is the sixth button's alone, and is offered like any other.
    t.view->ShowActionButton(6, TRUE);
    EXPECT_EQ(flash.Count(), 7);
    EXPECT_TRUE(t.view->m_pBtnSuo->IsInputEnabled());
    for (Button* p :
         {t.view->m_pBtnPeng, t.view->m_pBtnGang, t.view->m_pBtnChi, t.view->m_pBtnHu, t.view->m_pBtnPass})
        EXPECT_FALSE(p->IsInputEnabled());
    t.view->ShowActionButton(6, FALSE);
    EXPECT_FALSE(t.view->m_pBtnSuo->IsInputEnabled());
}

TEST(GameActionBar, ALookerOnChangesNoButton) {
    Table t;
    t.view->EnableAllActionButtons(TRUE);
    // The order matters: the buttons are enabled while still a player, so the disabling call below
    // would show if it were obeyed.
    t.host.app.PutLookOn(TRUE);
    // Created after the enabling, so those six flashes stay out of its count and zero means that
    // code 6 was ignored too.
    mjtest::CFlashRecorder flash;
    t.view->EnableAllActionButtons(FALSE);
    t.view->ShowActionButton(6, TRUE);
    for (Button* p : t.view->Six()) EXPECT_TRUE(p->IsInputEnabled());
    EXPECT_EQ(flash.Count(), 0);
}

TEST(GameActionBar, WithoutTheSixthButtonTheOthersStillWork) {
    // The first two arguments repeat the defaults to reach the third. Height 768 falls on the 601
    // side, so peng is expected at 635 + 240 = 875.
    Table t(768, RECT{30, 20, 1030, 720}, false);
    ASSERT_EQ(t.view->m_pBtnSuo, nullptr);
    t.AllowChi(true);
    t.view->LayoutActionButtons();
    t.view->ShowActionButtons(TRUE);
    t.view->EnableAllActionButtons(TRUE);
    // Addresses the absent button on purpose: the call must get by with a null m_pBtnSuo and leave
    // the other five enabled.
    t.view->ShowActionButton(6, FALSE);
    ExpectAt(t.view->m_pBtnPeng, 635 + 4 * kW, 571, "peng");
    for (Button* p :
         {t.view->m_pBtnPeng, t.view->m_pBtnGang, t.view->m_pBtnChi, t.view->m_pBtnHu, t.view->m_pBtnPass}) {
        EXPECT_TRUE(p->IsVisible());
        EXPECT_TRUE(p->IsInputEnabled());
    }
}

}  // namespace
