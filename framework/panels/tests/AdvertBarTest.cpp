#include "framework/panels/AdvertBar.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/controls/Button.h"
#include "engine/graphics/TextObject.h"
#include "framework/app/NoticeIds.h"
#include "framework/panels/ListScroller.h"
#include "framework/panels/tests/PanelsTestSupport.h"
#include "net/PacketCodec.h"
#include "platform/win/Window.h"
#include "testsupport/FrameworkRecorders.h"
#include "testsupport/TempFolder.h"

using paneltest::Engine;

namespace {

const BYTE kTestKey[16] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE,
                           0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};

std::string Record(const std::string& host) {
    BYTE plain[64] = {};
    std::memcpy(plain, host.data(), host.size());
    BYTE out[64] = {};
    CAesCipher aes;
    EXPECT_TRUE(aes.SetKey(kTestKey, 128));
    for (int b = 0; b < 4; ++b) EXPECT_TRUE(aes.EncryptBlock(plain + 16 * b, out + 16 * b));
    return std::string(reinterpret_cast<const char*>(out), 64);
}

// A bar 200 wide in the side panels of a four-seat table, its web view a child
// of a top-level window that stands for the main window.
class AdvertBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        e.root->SetIntProperty(50007, 25);
        e.root->SetIntProperty(50008, 22);
        e.root->SetIntProperty(50009, 26);
        e.root->SetIntProperty(50010, 70);
        e.root->SetIntProperty(50011, 16);
        const char* scroller[] = {"scrBack", "scrThumb", "scrGrip", "scrLeft", "scrRight"};
        for (int i = 0; i < 5; ++i) e.root->SetStringProperty(27 + i, scroller[i]);
        e.AddImage("scrBack", 40, 16);
        e.AddImage("scrThumb", 30, 16, 3);
        e.AddImage("scrGrip", 6, 10);
        e.AddImage("scrLeft", 16, 16, 4);
        e.AddImage("scrRight", 16, 16, 4);
        e.AddImage("btnAdvertTab", 60, 20, 4);
        e.AddImage("btnScoreTab", 50, 20, 4);
        e.AddImage("btnDepositTab", 56, 20, 4);
        e.AddImage("bitHistoryTitle", 20, 22);
        e.AddImage("jf_line", 2, 12);
        for (int s = 0; s < 4; ++s)
            app.PutSeat(s, 100 + static_cast<DWORD>(s), ("p" + std::to_string(s)).c_str());
        app.PutMyUser(100, 0);
        WNDCLASS wc{};
        wc.lpszClassName = "MJAdvertTestMain";
        RegisterClass(&wc);  // FALSE after the first test: registered already
        m_hMain = CreateWindowEx(0, "MJAdvertTestMain", "", WS_POPUP, 0, 0, 1000, 760, nullptr);
        m_hOldMain = GetAppMainWindow();
        SetAppMainWindow(m_hMain);
        MJ_SetHostListKey(kTestKey);
        folder.Write("domain.dat", Record("allowed.example"));
    }
    void TearDown() override {
        MJ_SetHostListKey(nullptr);
        SetAppMainWindow(m_hOldMain);
        DestroyWindow(m_hMain);
    }
    void Settings(const std::string& gameset) { folder.Write("mjtest.ini", "[GAMESET]\r\n" + gameset); }
    // The bar at (800, 300), laid out; a table of 4 x 26 + 22 = 126, the area 142 high under the tabs.
    CAdvertBar* MakeBar(int nWidth = 200) {
        bar = e.Add(new CAdvertBar());
        bar->Resize(nWidth, 25 + 126 + 16);
        bar->SetPos(800, 300);
        bar->Show();
        bar->Layout();
        return bar;
    }
    void Post(DWORD message, uintptr_t p1 = 0) {
        MsgRecord rec{bar->GetId(), message, p1, 0};
        bar->OnMessage(&rec);
    }
    // The view's own shown state (the stand-in main window itself stays hidden).
    bool WebShown() { return (GetWindowStyle(bar->GetWebView().GetHwnd()) & WS_VISIBLE) != 0; }
    // Whole seconds on the engine clock, a step every 100 ms.
    void Seconds(int n) { e.Steps(n * 10, 100); }
    double CanvasOffset() { return bar->GetLeft() - bar->GetScoreCanvas()->GetLeft(); }

    mjtest::CTempProgramFolder folder;
    Engine e;
    mjtest::CTestFrameApp app;
    CAdvertBar* bar = nullptr;
    HWND m_hMain = nullptr;
    HWND m_hOldMain = nullptr;
};

TEST_F(AdvertBarTest, EachRoomGetsItsTabs) {
    struct Case {
        const char* what;
        DWORD options;
        DWORD typeFlags;
        BOOL lookOn;
        int scoreTabWidth;  // 0: no score tab
    } cases[] = {
        {"plain room", 0, 0, FALSE, 50},
        {"silver room", RoomInfo::kOptSilverRoom, 0, FALSE, 56},
        {"random seats, playing", 0, 0x8, FALSE, 0},
        {"random seats, looking on", 0, 0x8, TRUE, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app.PutRoom(c.options, c.typeFlags);
        app.PutLookOn(c.lookOn);
        MakeBar();
        ASSERT_NE(bar->GetAdvertTab(), nullptr);
        ASSERT_NE(bar->GetWebView().GetHwnd(), nullptr);
        EXPECT_EQ(GetParent(bar->GetWebView().GetHwnd()), m_hMain);
        EXPECT_TRUE(bar->GetWebView().IsFilterEnabled());
        if (c.scoreTabWidth == 0) {
            EXPECT_EQ(bar->GetScoreTab(), nullptr);
            EXPECT_EQ(bar->GetScoreCanvas(), nullptr);
            EXPECT_EQ(bar->GetScroller(), nullptr);
            // The advert page is current; the frame's first layout shows it.
            EXPECT_EQ(bar->GetCurrentTab(), 0);
            EXPECT_TRUE(bar->IsAdvertShown());
            EXPECT_FALSE(WebShown());
            bar->RestoreWebView();
            EXPECT_TRUE(WebShown());
            // The tabs do nothing here.
            Post(EM_SCORE_TAB);
            EXPECT_EQ(bar->GetCurrentTab(), 0);
        } else {
            ASSERT_NE(bar->GetScoreTab(), nullptr);
            EXPECT_EQ(bar->GetScoreTab()->GetWidth(), c.scoreTabWidth);
            // Opens on the scores: score tab held down, the page hidden.
            EXPECT_EQ(bar->GetCurrentTab(), 1);
            EXPECT_TRUE(bar->GetScoreTab()->IsDown());
            EXPECT_FALSE(bar->GetAdvertTab()->IsDown());
            EXPECT_TRUE(bar->GetScoreCanvas()->IsVisible());
            EXPECT_FALSE(bar->IsAdvertShown());
            EXPECT_FALSE(WebShown());
            Post(EM_ADVERT_TAB);
            EXPECT_EQ(bar->GetCurrentTab(), 0);
            EXPECT_TRUE(bar->GetAdvertTab()->IsDown());
            EXPECT_FALSE(bar->GetScoreTab()->IsDown());
            EXPECT_FALSE(bar->GetScoreCanvas()->IsVisible());
            EXPECT_TRUE(WebShown());
        }
        e.root->DestroyObject(bar, FALSE);
    }
}

TEST_F(AdvertBarTest, LayoutPlacesTabsViewTableAndScroller) {
    MakeBar();
    Button* adv = bar->GetAdvertTab();
    Button* score = bar->GetScoreTab();
    // Tabs from the left edge, bottoms on the strip's line (plus 1: the table height 126 is even, so none).
    EXPECT_DOUBLE_EQ(adv->GetLeft(), 700);
    EXPECT_DOUBLE_EQ(adv->GetBottom(), bar->GetTop() + 25);
    EXPECT_DOUBLE_EQ(score->GetLeft(), 761);
    RECT rc{};
    GetWindowRect(bar->GetWebView().GetHwnd(), &rc);
    POINT origin{0, 0};
    ClientToScreen(m_hMain, &origin);
    EXPECT_EQ(rc.left - origin.x, 700);
    EXPECT_EQ(rc.top - origin.y, static_cast<LONG>(bar->GetTop()) + 25);
    EXPECT_EQ(rc.right - rc.left, 200);
    EXPECT_EQ(rc.bottom - rc.top, 126 + 16);
    TextObject* canvas = bar->GetScoreCanvas();
    EXPECT_DOUBLE_EQ(canvas->GetLeft(), 700);
    EXPECT_DOUBLE_EQ(canvas->GetTop(), bar->GetTop() + 25);
    EXPECT_DOUBLE_EQ(canvas->GetHeight(), 126);
    CListScroller* scroller = bar->GetScroller();
    EXPECT_DOUBLE_EQ(scroller->GetWidth(), 200 - 2 * 16);  // the track: the bar less the two arrows
    EXPECT_DOUBLE_EQ(scroller->GetTop(), canvas->GetBottom());
    EXPECT_DOUBLE_EQ(scroller->GetX(), bar->GetX());
}

TEST_F(AdvertBarTest, RotationSwitchesToTheAdvertALimitedNumberOfTimes) {
    Settings("AdvertACSencond=5\r\nAdvertACMaxCount=2\r\n");
    MakeBar();
    e.MoveTo(10, 10);  // the pointer away from the bar
    EXPECT_EQ(bar->GetRotateSeconds(), 5);
    EXPECT_EQ(bar->GetRotationsLeft(), 1);  // one used by the opening switch
    Seconds(4);
    EXPECT_EQ(bar->GetCurrentTab(), 1);
    Seconds(2);
    EXPECT_EQ(bar->GetCurrentTab(), 0);
    EXPECT_TRUE(WebShown());
    // The player picks the scores: the last rotation.
    Post(EM_SCORE_TAB);
    Seconds(6);
    EXPECT_EQ(bar->GetCurrentTab(), 0);
    Post(EM_SCORE_TAB);
    Seconds(30);
    EXPECT_EQ(bar->GetCurrentTab(), 1);
}

TEST_F(AdvertBarTest, NoRotationsKeepTheScores) {
    Settings("AdvertACMaxCount=0\r\n");
    MakeBar();
    e.MoveTo(10, 10);
    Seconds(60);
    EXPECT_EQ(bar->GetCurrentTab(), 1);
    Post(EM_ADVERT_TAB);
    EXPECT_EQ(bar->GetCurrentTab(), 0);
}

TEST_F(AdvertBarTest, ThePointerOverTheBarPostponesTheSwitchIntervalByInterval) {
    Settings("AdvertACSencond=5\r\nAdvertACMaxCount=3\r\n");
    MakeBar();
    e.MoveTo(800, 300);
    Seconds(16);
    EXPECT_EQ(bar->GetCurrentTab(), 1);
    EXPECT_EQ(bar->GetRotationsLeft(), 2);  // waiting used none
    e.MoveTo(10, 10);
    Seconds(3);
    EXPECT_EQ(bar->GetCurrentTab(), 1);  // the next interval ends at 20 s
    Seconds(2);
    EXPECT_EQ(bar->GetCurrentTab(), 0);
}

TEST_F(AdvertBarTest, APressOnTheTableStopsNewSwitchesButNotAScheduledOne) {
    Settings("AdvertACSencond=5\r\nAdvertACMaxCount=3\r\n");
    MakeBar();
    e.MoveTo(10, 10);
    Post(EM_SCORE_PRESS);
    EXPECT_EQ(bar->GetRotationsLeft(), 0);
    Seconds(6);
    EXPECT_EQ(bar->GetCurrentTab(), 0);  // the scheduled one came due
    Post(EM_SCORE_TAB);
    Seconds(30);
    EXPECT_EQ(bar->GetCurrentTab(), 1);

    // A press through the engine reaches the bar the same way.
    AdvertBarTest::TearDown();
    AdvertBarTest::SetUp();
    Settings("AdvertACSencond=5\r\nAdvertACMaxCount=3\r\n");
    MakeBar();
    TextObject* canvas = bar->GetScoreCanvas();
    e.Press(static_cast<LONG>(canvas->GetLeft() + 50), static_cast<LONG>(canvas->GetTop() + 40));
    e.Release(static_cast<LONG>(canvas->GetLeft() + 50), static_cast<LONG>(canvas->GetTop() + 40));
    EXPECT_EQ(bar->GetRotationsLeft(), 0);
}

TEST_F(AdvertBarTest, HideAndRestoreFollowTheCurrentView) {
    MakeBar();
    bar->RestoreWebView();
    EXPECT_FALSE(WebShown());  // the scores are current
    Post(EM_ADVERT_TAB);
    EXPECT_TRUE(bar->IsAdvertShown());
    bar->HideWebView();
    EXPECT_FALSE(WebShown());
    bar->RestoreWebView();
    EXPECT_TRUE(WebShown());
}

TEST_F(AdvertBarTest, PagesGoThroughTheHostFilter) {
    MakeBar();
    CAdvertHtmlCtrl& view = bar->GetWebView();
    // Until the hall root's list is read, nothing opens.
    bar->NavigateTo("https://allowed.example/ad");
    EXPECT_EQ(view.GetPage(), "");
    view.SetHostListFile(folder.Win("domain.dat").c_str());
    bar->NavigateTo("https://evil.example/ad");
    EXPECT_EQ(view.GetPage(), "");
    bar->NavigateTo("https://www.allowed.example/ad");
    EXPECT_EQ(view.GetPage(), "https://www.allowed.example/ad");
    EXPECT_TRUE(view.m_bLoaded);

    // The advert page: the configured address, the offline page on the shop host, or nothing when too long.
    folder.Write("mjtest.ini", "[ADVERT]\r\nWWW3=https://allowed.example/window\r\n");
    bar->LoadAdvert();
    EXPECT_EQ(view.GetPage(), "https://allowed.example/window");
    folder.Write("mjtest.ini", "[ADVERT]\r\nWWW3=https://allowed.example/" + std::string(240, 'w') + "\r\n");
    bar->LoadAdvert();
    EXPECT_EQ(view.GetPage(), "https://allowed.example/window");
    const int refused = view.GetRefusedCount();
    CWebSettings web;
    web.SetShopHost("shop.allowed.example");
    app.SetWebSettings(web);
    app.SetOffline(TRUE);
    bar->LoadAdvert();
    EXPECT_EQ(view.GetPage().rfind("https://shop.allowed.example/", 0), 0u);
    EXPECT_EQ(view.GetRefusedCount(), refused);

    // The page text and refresh have no page to act on: recorded.
    bar->ClickPageText("刷新排名");
    bar->RefreshPage();
    ASSERT_EQ(view.m_clickedTexts.size(), 1u);
    EXPECT_EQ(view.GetRefreshCount(), 1);
}

TEST_F(AdvertBarTest, TheListKeyComesFromTheLinkSettings) {
    MJ_SetHostListKey(nullptr);
    folder.Write("netlink.ini", "[ADVERT]\r\nDomainKey=1032547698BADCFE0123456789ABCDEF\r\n");
    MakeBar();
    ASSERT_TRUE(MJ_HasHostListKey());
    bar->GetWebView().SetHostListFile(folder.Win("domain.dat").c_str());
    bar->NavigateTo("https://allowed.example/");
    EXPECT_TRUE(bar->GetWebView().m_bLoaded);
}

std::vector<std::string> Texts(const CAdvertBar::ScoreLayout& layout, bool header) {
    std::vector<std::string> out;
    for (const auto& cell : layout.cells)
        if (cell.bHeader == header) out.emplace_back(cell.strText.GetString());
    return out;
}

TEST_F(AdvertBarTest, ScoreTableAfterNoneOneAndThirtyOneRounds) {
    MakeBar();
    // Before the first round: names, totals and one empty round column.
    CAdvertBar::ScoreLayout none = bar->MakeScoreLayout();
    EXPECT_EQ(none.nColumns, 2);
    EXPECT_EQ(none.nWidth, 250);
    EXPECT_EQ(none.nHeight, 126);
    EXPECT_EQ(Texts(none, true), (std::vector<std::string>{"用户名", "总积分"}));
    EXPECT_EQ(Texts(none, false), (std::vector<std::string>{"p0", "0", "p1", "0", "p2", "0", "p3", "0"}));

    int deltas[8] = {5, -5, 0, 0};
    app.AddScoreHistory(deltas);
    CAdvertBar::ScoreLayout one = bar->MakeScoreLayout();
    EXPECT_EQ(one.nColumns, 2);
    EXPECT_EQ(Texts(one, true), (std::vector<std::string>{"用户名", "总积分", "第1局"}));
    // Titles and numbers centred on their columns: 110 + 35 and 110 + 70 + 35.
    EXPECT_EQ(one.cells[1].x, 145);
    EXPECT_EQ(one.cells[2].x, 215);
    EXPECT_EQ(one.cells[2].y, 12);
    EXPECT_EQ(Texts(one, false)[0], "p0");
    EXPECT_EQ(Texts(one, false)[1], "5");
    EXPECT_EQ(Texts(one, false)[2], "5");
    EXPECT_EQ(Texts(one, false)[4], "-5");

    for (int r = 2; r <= 31; ++r) {
        int d[8] = {r, 0, 0, 0};
        app.AddScoreHistory(d);
    }
    CAdvertBar::ScoreLayout many = bar->MakeScoreLayout();
    EXPECT_EQ(many.nColumns, 31);
    EXPECT_EQ(many.nWidth, 31 * 70 + 110);
    std::vector<std::string> titles = Texts(many, true);
    ASSERT_EQ(titles.size(), 32u);
    EXPECT_EQ(titles[2], "第31局");
    EXPECT_EQ(titles[31], "第2局");
    // Seat 0's row: total, then rounds 31 down to 2.
    std::vector<std::string> body = Texts(many, false);
    EXPECT_EQ(body[1], std::to_string(5 + (2 + 31) * 30 / 2));
    EXPECT_EQ(body[2], "31");
    EXPECT_EQ(body[31], "2");

    // The canvas follows: as wide as the table, the view back at the start.
    bar->RefreshScores();
    EXPECT_DOUBLE_EQ(bar->GetScoreCanvas()->GetWidth(), 31 * 70 + 110);
    EXPECT_DOUBLE_EQ(CanvasOffset(), 0);
}

TEST_F(AdvertBarTest, AnEmptySeatMovesThePlayersBelowItUp) {
    app.PutSeat(1, 0, "");
    MakeBar();
    CAdvertBar::ScoreLayout layout = bar->MakeScoreLayout();
    EXPECT_EQ(layout.nHeight, 126);  // the grid keeps four rows
    std::vector<const CAdvertBar::ScoreCell*> names;
    for (const auto& cell : layout.cells)
        if (!cell.bHeader && !cell.bCentred) names.push_back(&cell);
    ASSERT_EQ(names.size(), 3u);
    EXPECT_STREQ(names[1]->strText.GetString(), "p2");
    EXPECT_EQ(names[1]->y, 22 + 7 + 26);
    EXPECT_STREQ(names[2]->strText.GetString(), "p3");
    EXPECT_EQ(names[2]->y, 22 + 7 + 52);
}

TEST_F(AdvertBarTest, APlayersNameBringsNoMarkupIntoTheTable) {
    app.PutSeat(1, 101, "<c=255>x<");
    MakeBar();
    const std::vector<std::string> body = Texts(bar->MakeScoreLayout(), false);
    ASSERT_GE(body.size(), 3u);
    EXPECT_EQ(body[2], "＜c=255>x＜");
}

TEST_F(AdvertBarTest, ScrollStepsSnapAndClamp) {
    MakeBar();
    for (int r = 1; r <= 5; ++r) {
        int d[8] = {r, 0, 0, 0};
        app.AddScoreHistory(d);
    }
    Post(NM_ADVERT_REFRESH);
    // Six columns: 6 x 70 + 110 = 530 wide, so 330 beyond the bar.
    ASSERT_DOUBLE_EQ(bar->GetScoreCanvas()->GetWidth(), 530);
    const struct {
        DWORD step;
        double offset;
    } steps[] = {
        {EM_SCROLL_FORWARD, 100},  // 70 would be inside the first 100 pixels
        {EM_SCROLL_FORWARD, 170}, {EM_SCROLL_FORWARD, 240}, {EM_SCROLL_FORWARD, 310},
        {EM_SCROLL_FORWARD, 330},  // never past the table's end
        {EM_SCROLL_FORWARD, 330}, {EM_SCROLL_BACK, 260},    {EM_SCROLL_BACK, 190},
        {EM_SCROLL_BACK, 120},    {EM_SCROLL_BACK, 0},  // 50 would stop within the first 100
        {EM_SCROLL_BACK, 0},
    };
    for (const auto& s : steps) {
        Post(s.step);
        EXPECT_DOUBLE_EQ(CanvasOffset(), s.offset);
        EXPECT_EQ(bar->GetScroller()->GetPosition(), static_cast<int>(s.offset));
    }
    // A table narrower than the bar is widened to it and does not scroll.
    CAdvertBar* wide = MakeBar(600);
    EXPECT_DOUBLE_EQ(wide->GetScoreCanvas()->GetWidth(), 600);
    Post(EM_SCROLL_FORWARD);
    EXPECT_DOUBLE_EQ(CanvasOffset(), 0);
}

TEST_F(AdvertBarTest, TheTableIsDrawnInTheSkinColours) {
    MakeBar();
    TextObject* canvas = bar->GetScoreCanvas();
    // The grid's name column line and a body row line, the header strip's picture.
    EXPECT_TRUE(paneltest::Near(paneltest::Pixel(canvas, 110, 60), app.GetColorAdvGrid()));
    EXPECT_TRUE(paneltest::Near(paneltest::Pixel(canvas, 50, 22 + 26), app.GetColorAdvGrid()));
    EXPECT_TRUE(paneltest::Near(paneltest::Pixel(canvas, 60, 2), paneltest::FrameColor(0)));
    EXPECT_TRUE(paneltest::Near(paneltest::Pixel(canvas, 100, 22 + 20), app.GetColorAdvBk()));
}

}  // namespace
