/*
 * Checks how the frame window divides its area between game view, splitter and side panels, how it
 * is restored, filled and dragged, how its border and buttons are drawn, and how match mode, award
 * pages and the advert bar behave. A test usually starts a CChildFrame with chosen pictures, sends
 * notices straight to the frame or input to its window, and compares rectangles, sizes or sent
 * codes. A special work area has to be set before the frame is made, because the starting widths
 * are taken from it. Tests that need several frames call TearDown and SetUp between them.
 */
#include <cstring>

#include "engine/controls/Button.h"
#include "engine/controls/ImageFontLabel.h"
#include "engine/controls/MessageQueueControl.h"
#include "engine/graphics/PictureObject.h"
#include "engine/graphics/TextObject.h"
#include "framework/app/AdvertView.h"
#include "framework/app/MatchStatus.h"
#include "framework/app/NoticeIds.h"
#include "framework/app/SplitterBar.h"
#include "testsupport/GameFrameTestSupport.h"

using namespace frametest;

// The engine's shared font parses the system's fontconfig setup, which keeps
// a few blocks until the process ends.
extern "C" const char* __lsan_default_suppressions() {
    // The leak checker finds this hook by its exact C name and reads one suppression per line from
    // it.
    return "leak:libfontconfig.so\n";
}

namespace {

// A frame whose children are made in its start-up step, as the game's frame does.
class CChildFrame : public CGameFrame {
public:
    // Both pointers are kept only for the tests to look at; the frame is handed the objects, and
    // nothing here deletes them. Game() and Panels() need this step to have run, as they use the
    // pointers unchecked.
    void CreateChildren() override {
        pPanels = new CRectPanels();
        SetSubSystem(pPanels);
        pGame = new CRectGame();
        SetMainGame(pGame);
    }
    RECT Game() {
        RECT r{};
        pGame->GetSceneRect(&r);
        return r;
    }
    RECT Panels() {
        RECT r{};
        pPanels->GetSceneRect(&r);
        return r;
    }
    CRectGame* pGame = nullptr;
    CRectPanels* pPanels = nullptr;
};

// Calls the frame's handler directly, with the frame as target, so the notice has been handled
// when this returns and no input or queue is involved. param1 is always 0.
void Notice(CGameFrame* frame, DWORD dwNotice, uintptr_t p2 = 0) {
    MsgRecord rec{frame->GetId(), dwNotice, 0, p2};
    frame->OnMessage(&rec);
}

// Uses EXPECT, so a wrong rectangle reports every side that differs, not just the first.
void ExpectRect(const RECT& got, const RECT& want, const char* what) {
    EXPECT_EQ(got.left, want.left) << what;
    EXPECT_EQ(got.top, want.top) << what;
    EXPECT_EQ(got.right, want.right) << what;
    EXPECT_EQ(got.bottom, want.bottom) << what;
}

}  // namespace

// ---------------------------------------------------------------- layout

TEST_F(GameFrameTest, TheLayoutDividesTheWindowByWorkAreaWithTheSplitterExpandedAndCollapsed) {
    // The splitter's picture is 8 wide; the window fills the work area.
    struct Case {
        int w, h;
        bool startsCollapsed;
        // At 1024 wide and expanded, the panels end at 1024 - 4 = 1020 and start 250 before that,
        // at 770; the game view ends 8 earlier, at 762. Collapsed, the view reaches 1024 - 4 - 8 =
        // 1012, and the panels keep their width but start at 1024, outside the window. From 1280
        // on the panels are 282 wide.
        RECT gameExpanded, panelsExpanded, gameCollapsed, panelsCollapsed;
    } cases[] = {
        {800, 600, true, {4, 25, 538, 596}, {546, 25, 796, 596}, {4, 25, 788, 596}, {800, 25, 1050, 596}},
        {1024,
         768,
         false,
         {4, 25, 762, 764},
         {770, 25, 1020, 764},
         {4, 25, 1012, 764},
         {1024, 25, 1274, 764}},
        {1280,
         1024,
         false,
         {4, 25, 986, 1020},
         {994, 25, 1276, 1020},
         {4, 25, 1268, 1020},
         {1280, 25, 1562, 1020}},
        {1600,
         900,
         false,
         {4, 25, 1306, 896},
         {1314, 25, 1596, 896},
         {4, 25, 1588, 896},
         {1600, 25, 1882, 896}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        // Comes before Start, since the new frame reads the work area to choose its panel width
        // and whether it begins collapsed.
        SetWorkArea(c.w, c.h);
        auto* frame = Start<CChildFrame>(Resources(FrameImages()));
        ASSERT_TRUE(frame);
        CSplitterBar* bar = frame->GetSplitter();
        ASSERT_TRUE(bar);
        EXPECT_EQ(bar->IsCollapsed(), c.startsCollapsed ? TRUE : FALSE);
        // Collapsing sets the current width to 0, while the default width remains for expanding
        // again.
        EXPECT_EQ(frame->GetSubSystemWidth(), c.startsCollapsed ? 0 : frame->GetDefaultPanelWidth());
        // The same record is sent each round; every press flips the splitter.
        MsgRecord press{bar->GetId(), NM_SPLITTER_PRESS, 0, 0};
        // Two rounds see both states, whichever one the frame starts in. The second press puts the
        // starting state back.
        for (int round = 0; round < 2; ++round) {
            const bool collapsed = bar->IsCollapsed() != FALSE;
            const RECT game = frame->Game();
            ExpectRect(game, collapsed ? c.gameCollapsed : c.gameExpanded, "game view");
            ExpectRect(frame->Panels(), collapsed ? c.panelsCollapsed : c.panelsExpanded, "side panels");
            // The splitter stands right of the game view, over its height.
            EXPECT_EQ(bar->GetWidth(), 8.0);
            EXPECT_EQ(bar->GetHeight(), game.bottom - game.top);
            // X is a centre: with a width of 8 the bar covers game.right to game.right + 8,
            // exactly the gap before the panels.
            EXPECT_EQ(bar->GetX(), game.right + 4);
            // The added 1 rounds an odd height up in integer division: a view from 25 to 764 is
            // 739 high, so the centre is 25 + 370 = 395.
            EXPECT_EQ(bar->GetY(), game.top + (game.bottom - game.top + 1) / 2);
            bar->OnMessage(&press);
        }
        // Each case needs a fresh application and window. The closing SetUp also leaves the
        // fixture in the state that the framework's own TearDown expects after the test.
        TearDown();
        SetUp();
    }
}

TEST_F(GameFrameTest, TheDefaultPanelWidthFollowsTheWorkAreaWhileFillingIt) {
    // Between the ends the values match two ninths of the width, rounded down: 1130 gives 251,
    // 1152 gives 256, 1279 gives 284. They don't go below 250, and from 1280 on the width is a
    // fixed 282, so it drops by 2 there.
    const struct {
        int w, want;
    } cases[] = {{800, 250}, {1024, 250}, {1130, 251}, {1152, 256}, {1279, 284}, {1280, 282}, {1920, 282}};
    for (const auto& c : cases) {
        SetWorkArea(c.w, 700);
        // No window or engine exists here, so all three widths must already be set by the
        // constructor.
        CGameFrame frame;
        EXPECT_EQ(frame.GetDefaultPanelWidth(), c.want) << c.w;
        EXPECT_EQ(frame.GetPanelWidth(), c.want) << c.w;
        EXPECT_EQ(frame.GetSubSystemWidth(), c.want) << c.w;
    }
}

TEST_F(GameFrameTest, RestoreAndFillRoundTripSetsTheWindowTheWidthsAndTheFitButton) {
    auto* frame = Start<CChildFrame>(Resources(FrameImages()));
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->GetFitButton()->GetWidth(), 24.0);  // "btnFrameFit"

    // The first notice restores and the second fills again, so the same notice has to be read
    // against the current state.
    Notice(frame, NM_FRAME_FIT);
    // The window is 1050 wide: 800 as with collapsed panels, plus 250 for the panels. That is why
    // the game view below ends at 788, just as in the collapsed 800 x 600 layout.
    ExpectRect(WindowRect(), RECT{100, 100, 1150, 700}, "restored window");
    EXPECT_EQ(frame->IsFitWindow(), 0);
    EXPECT_EQ(frame->IsFillingWorkArea(), 0);
    EXPECT_EQ(frame->GetDefaultPanelWidth(), 250);
    EXPECT_EQ(frame->GetPanelWidth(), 250);
    // The two button pictures differ in width, so 26 against 24 shows which one is in use.
    EXPECT_EQ(frame->GetFitButton()->GetWidth(), 26.0);  // "btnFrameMax"
    EXPECT_EQ(frame->GetSplitter()->IsExpanded(), TRUE);
    ExpectRect(frame->Game(), RECT{4, 25, 788, 596}, "restored game view");
    ExpectRect(frame->Panels(), RECT{796, 25, 1046, 596}, "restored side panels");

    Notice(frame, NM_FRAME_FIT);
    ExpectRect(WindowRect(), RECT{0, 0, 1280, 1024}, "filled window");
    EXPECT_EQ(frame->IsFitWindow(), 1);
    EXPECT_EQ(frame->IsFillingWorkArea(), 1);
    // The panel width goes back from 250 to 282 as well; keeping the restored width would leave
    // the game view 32 too wide.
    EXPECT_EQ(frame->GetPanelWidth(), 282);
    EXPECT_EQ(frame->GetSubSystemWidth(), 282);
    EXPECT_EQ(frame->GetFitButton()->GetWidth(), 24.0);
    ExpectRect(frame->Game(), RECT{4, 25, 986, 1020}, "filled game view");
}

TEST_F(GameFrameTest, RestoringOnASmallWorkAreaCollapsesTheSidePanels) {
    SetWorkArea(1024, 768);
    auto* frame = Start<CChildFrame>(Resources(FrameImages()));
    ASSERT_TRUE(frame);
    ASSERT_EQ(frame->GetSplitter()->IsExpanded(), TRUE);
    frame->ToggleFitWindow();
    // At 1050 wide the window would reach from 100 to 1150, past this work area of 1024. It is
    // restored 800 wide instead, without room for the panels.
    ExpectRect(WindowRect(), RECT{100, 100, 900, 700}, "restored window");
    EXPECT_EQ(frame->GetSplitter()->IsCollapsed(), TRUE);
    EXPECT_EQ(frame->GetSubSystemWidth(), 0);
    // The game view reaches W - 4 - the splitter's width.
    ExpectRect(frame->Game(), RECT{4, 25, 788, 596}, "game view");
}

TEST_F(GameFrameTest, TheTitleBarsBindingsReachTheFrameAndADoubleClickTogglesLikeTheFitButton) {
    auto* frame = Start<CChildFrame>(Resources(FrameImages()));
    ASSERT_TRUE(frame);
    TextObject* bar = frame->GetTopBar();
    ASSERT_TRUE(bar);
    // Losing the focus is bound to the same notice as letting the button go, so a drag can't stay
    // active when the release never arrives.
    const struct {
        DWORD trigger, notice;
    } bindings[] = {{EM_LBUTTON_DBLCLK, NM_FRAME_FIT},
                    {EM_LBUTTON_DRAG, NM_TITLE_DRAG},
                    {EM_LBUTTON_DOWN, NM_TITLE_PRESS},
                    {EM_LBUTTON_UP, NM_TITLE_RELEASE},
                    {EM_KILL_FOCUS, NM_TITLE_RELEASE}};
    for (const auto& b : bindings) {
        const MsgRecord* rec = bar->FindBinding(b.trigger);
        ASSERT_TRUE(rec) << b.trigger;
        EXPECT_EQ(rec->target, frame->GetId());
        EXPECT_EQ(rec->message, b.notice);
        EXPECT_EQ(rec->param1, 0u);
        EXPECT_EQ(rec->param2, 0u);
    }
    // A double click on the bar, through the engine's input.
    HWND h = m_wnd->GetSafeHwnd();
    const LPARAM at = MAKELPARAM(400, 10);
    // A double click comes as down, up, double click, up. The single press and release in front of
    // it also reach the bar and must not move the window.
    SendMessage(h, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessage(h, WM_LBUTTONUP, 0, at);
    SendMessage(h, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    SendMessage(h, WM_LBUTTONUP, 0, at);
    Run(30);
    ExpectRect(WindowRect(), RECT{100, 100, 1150, 700}, "restored by the double click");
}

TEST_F(GameFrameTest, DraggingAFilledWindowRestoresItUnderTheCursorThenMovesIt) {
    SetWorkArea(1600, 900);
    auto* frame = Start<CChildFrame>(Resources(FrameImages()));
    ASSERT_TRUE(frame);
    CFakeCursorHost host;
    SetWindowHost(&host);

    // The host gives the cursor in screen coordinates, while BeginWindowDragAt takes a point
    // inside the window. They are equal here only because the filled window starts at 0, 0.
    host.cursor = POINT{800, 10};
    frame->BeginWindowDragAt(800, 10);
    EXPECT_EQ(frame->GetDragAnchor().x, 800);
    Notice(frame, NM_TITLE_DRAG);
    // The cursor keeps its relative place: it was at half of 1600, and 275 + 1050 / 2 is 800
    // again.
    EXPECT_EQ(frame->GetRestoredX(), 275);  // (1600 - 1050) * 800 / 1600
    EXPECT_EQ(frame->GetRestoredY(), 0);    // the client area covered the whole window
    ExpectRect(WindowRect(), RECT{275, 0, 1325, 600}, "restored under the cursor");
    EXPECT_EQ(frame->GetDragAnchor().x, 800);  // kept for the next steps

    host.cursor = POINT{850, 40};
    Notice(frame, NM_TITLE_DRAG);
    // The cursor went 50 right and 30 down from the anchor, so 275, 0 becomes 325, 30. The anchor
    // then follows the cursor, so that each step adds only its own distance.
    ExpectRect(WindowRect(), RECT{325, 30, 1375, 630}, "moved by the cursor");
    EXPECT_EQ(frame->GetDragAnchor().x, 850);

    Notice(frame, NM_TITLE_RELEASE);
    // An x of -1 means that no drag is active; the next drag notice is then ignored although the
    // cursor has moved.
    EXPECT_EQ(frame->GetDragAnchor().x, -1);
    host.cursor = POINT{900, 90};
    Notice(frame, NM_TITLE_DRAG);
    ExpectRect(WindowRect(), RECT{325, 30, 1375, 630}, "no drag after the release");
}

TEST_F(GameFrameTest, WhereWindowsCannotBePlacedTheTitleBarMovesNothingButFitAndMinimiseWork) {
    auto* frame = Start<CChildFrame>(Resources(FrameImages()));
    ASSERT_TRUE(frame);
    CFakeCursorHost host;
    SetWindowHost(&host);
    PlatForceCanPlaceWindows(0);
    frame->ToggleFitWindow();
    ExpectRect(WindowRect(), RECT{100, 100, 1150, 700}, "restored");
    host.cursor = POINT{300, 110};
    // The restored window stands at 100, 100, so the point 200, 10 inside it is the screen point
    // 300, 110 set above. The drag is properly begun, and only the missing ability to place
    // windows keeps it from moving.
    frame->BeginWindowDragAt(200, 10);
    host.cursor = POINT{500, 300};
    Notice(frame, NM_TITLE_DRAG);
    ExpectRect(WindowRect(), RECT{100, 100, 1150, 700}, "not moved");

    Notice(frame, NM_FRAME_MINIMIZE);
    EXPECT_TRUE(IsIconic(m_wnd->GetSafeHwnd()));
}

TEST_F(GameFrameTest, ALayoutWithoutACanvasChangesNothing) {
    auto* frame = Start<CChildFrame>(Resources(FrameImages()));
    ASSERT_TRUE(frame);
    const RECT game = frame->Game();
    // The count shows whether a layout reached the game view at all, even one that would give it
    // the same rectangle.
    const int layouts = frame->pGame->layouts;
    // Minimised: the window has no client area and the engine keeps its size.
    frame->MinimizeWindow();
    Run(20);
    EXPECT_EQ(frame->pGame->layouts, layouts);
    // Without a canvas at all (no paint module) the layout returns at once.
    frame->SetSubSystemWidth(0);
    m_wnd->GetGameCore()->UnloadModule(MID_PAINT);
    frame->OnLayout();
    EXPECT_EQ(frame->pGame->layouts, layouts);
    ExpectRect(frame->Game(), game, "game view");
}

// ---------------------------------------------------------------- frame drawing

TEST_F(GameFrameTest, WithoutFrameTopTheBarIs25HighInItsOwnColourWithPatternsAndButtons) {
    // The second list names the pictures to leave out, so just the top bar loses its image and the
    // patterns and buttons keep theirs.
    auto* frame = Start<CChildFrame>(Resources(FrameImages(), {"Frame_Top"}));
    ASSERT_TRUE(frame);
    TextObject* bar = frame->GetTopBar();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->GetHeight(), 25.0);
    EXPECT_EQ(bar->GetWidth(), 1280.0);
    EXPECT_EQ(bar->GetBackground(), kFrameMissingKey);
    EXPECT_EQ(bar->GetPixelColor(300, 5), kFrameMissingKey);  // between the patterns
    // FramePatternLeft at the corner, FramePatternRight at the right edge.
    EXPECT_NE(bar->GetPixelColor(0, 0), kFrameMissingKey);
    EXPECT_NE(bar->GetPixelColor(1279, 0), kFrameMissingKey);
    // The centre of a bar 25 high, rounded up to a whole pixel.
    EXPECT_EQ(bar->GetY(), 13.0);
    // Buttons from the right, touching: close 24, fit 24, min 24, help 30, settings 30, shop 30.
    const struct {
        // X is each button's centre. The close button ends 4 before the edge: 1280 - 4 - 12 =
        // 1264. Neighbours lie half of both widths apart, so fit is 24 further left at 1240, and
        // help is 12 + 15 = 27 left of min at 1189.
        Button* b;
        double x;
    } buttons[] = {{frame->GetCloseButton(), 1264},    {frame->GetFitButton(), 1240},
                   {frame->GetMinButton(), 1216},      {frame->GetHelpButton(), 1189},
                   {frame->GetSettingsButton(), 1159}, {frame->GetShopButton(), 1129}};
    for (const auto& b : buttons) {
        ASSERT_TRUE(b.b);
        EXPECT_EQ(b.b->GetX(), b.x);
        EXPECT_EQ(b.b->GetY(), 13.0);
        EXPECT_TRUE(b.b->IsVisible());
    }
    ASSERT_TRUE(frame->GetTitle());
    EXPECT_EQ(frame->GetTitle()->GetHeight(), 25.0);
}

TEST_F(GameFrameTest, FrameImagesAndTheirDefaults) {
    // With the pictures: the bar as high as Frame_Top, keyed clear; strips as their pictures.
    auto* frame = Start<CChildFrame>(Resources(FrameImages()));
    ASSERT_TRUE(frame);
    // The bar takes its picture's height of 28, yet the game view still starts at 25 in the
    // layouts above, so the layout doesn't follow the picture.
    EXPECT_EQ(frame->GetTopBar()->GetHeight(), 28.0);
    EXPECT_EQ(frame->GetTopBar()->GetBackground(), kFrameImageKey);
    EXPECT_EQ(frame->GetTopBar()->GetZ(), kFrameTopDepth);
    EXPECT_EQ(frame->GetLeftStrip()->GetWidth(), 4.0);
    EXPECT_EQ(frame->GetRightStrip()->GetWidth(), 5.0);
    // Half of the strip's width of 5, cut down to 2, is taken from the right edge.
    EXPECT_EQ(frame->GetRightStrip()->GetX(), 1280 - 2);
    EXPECT_EQ(frame->GetBottomStrip()->GetHeight(), 4.0);
    EXPECT_EQ(frame->GetBottomStrip()->GetY(), 1024 - 2);
    EXPECT_EQ(frame->GetBottomStrip()->GetZ(), kFrameBottomDepth);
    TearDown();
    SetUp();

    // Without any picture: 25 / 3 / 3, all in the missing colour, the optional
    // buttons left out and a splitter of width 0 that is still laid out.
    auto* bare = Start<CChildFrame>(new ResourceModule());
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->GetTopBar()->GetHeight(), 25.0);
    EXPECT_EQ(bare->GetLeftStrip()->GetWidth(), 3.0);
    EXPECT_EQ(bare->GetRightStrip()->GetWidth(), 3.0);
    EXPECT_EQ(bare->GetBottomStrip()->GetHeight(), 3.0);
    for (TextObject* strip :
         {bare->GetTopBar(), bare->GetLeftStrip(), bare->GetRightStrip(), bare->GetBottomStrip()})
        EXPECT_EQ(strip->GetBackground(), kFrameMissingKey);
    EXPECT_TRUE(bare->GetCloseButton());
    EXPECT_TRUE(bare->GetFitButton());
    EXPECT_TRUE(bare->GetMinButton());
    EXPECT_FALSE(bare->GetHelpButton());
    EXPECT_FALSE(bare->GetSettingsButton());
    EXPECT_FALSE(bare->GetShopButton());
    EXPECT_EQ(bare->GetSplitter()->GetWidth(), 0.0);
    // The height is that of the game view, 25 to 1020, even though nothing of the bar can be seen.
    EXPECT_EQ(bare->GetSplitter()->GetHeight(), 1020.0 - 25.0);
    ASSERT_TRUE(bare->GetSplitter()->GetArrow());
    EXPECT_EQ(bare->GetSplitter()->GetArrow()->GetWidth(), 6.0);
    EXPECT_EQ(bare->GetSplitter()->GetArrow()->GetHeight(), 85.0);
    // With no splitter width in between, the view runs right up to the panels at 1280 - 4 - 282 =
    // 994.
    ExpectRect(bare->Game(), RECT{4, 25, 994, 1020}, "game view");
}

TEST_F(GameFrameTest, TheTitleIsDrawnOnceAndOnlyReCentredAfterwards) {
    auto* frame = Start<CChildFrame>(Resources(FrameImages()));
    ASSERT_TRUE(frame);
    TextObject* title = frame->GetTitle();
    ASSERT_TRUE(title);
    EXPECT_EQ(title->GetX(), 100.0);
    EXPECT_EQ(title->GetY(), frame->GetTopBar()->GetY());
    EXPECT_GT(title->GetZ(), frame->GetTopBar()->GetZ());
    // Four bytes per pixel, over the whole picture.
    const size_t bytes =
        static_cast<size_t>(title->GetFrameWidth()) * static_cast<size_t>(title->GetFrameHeight()) * 4;
    // A copy, since the title's own buffer would show any later drawing in both comparisons.
    const std::vector<BYTE> before(title->GetPixels(), title->GetPixels() + bytes);
    // Something was drawn: the icon and the name.
    EXPECT_NE(std::count(before.begin(), before.end(), 0), static_cast<long>(bytes));

    // Name and colour change before the redraw, so a title that was drawn again would differ in
    // its pixels.
    m_app->SetGameName("另一个名字");
    m_app->SetTitleColor(0x00FF00);
    frame->ToggleFitWindow();  // a new size: the frame is drawn again
    EXPECT_EQ(frame->GetTitle(), title);
    const std::vector<BYTE> after(title->GetPixels(), title->GetPixels() + bytes);
    EXPECT_EQ(after, before);
    EXPECT_EQ(title->GetX(), 100.0);
    EXPECT_EQ(title->GetY(), frame->GetTopBar()->GetY());
}

TEST_F(GameFrameTest, PropertiesForTheSidePanels) {
    auto* frame = Start<CChildFrame>(Resources(FrameImages()));
    ASSERT_TRUE(frame);
    const struct {
        int key, value;
    } props[] = {
        {50007, 28},       {50008, 22},       {50009, 26}, {50010, 70}, {50012, 1},
        {50013, 0x147800}, {50014, 0xE6641E}, {50011, 0}};  // no "ScrollBar_HorzBack" among the fixtures
    for (const auto& p : props) EXPECT_EQ(frame->GetIntProperty(p.key), p.value) << p.key;
    EXPECT_STREQ(frame->GetName(), "GameFrame");
    EXPECT_STREQ(frame->pGame->GetName(), "MainGame");
    EXPECT_STREQ(frame->pPanels->GetName(), "SubSystem");
    EXPECT_EQ(frame->FindObjectByName("SplitterBar"), frame->GetSplitter());
}

// ---------------------------------------------------------------- match mode

TEST_F(GameFrameTest, MatchModeMakesItsObjectsAndLeavesOutTheCountdownOnceStarted) {
    std::vector<FixtureImage> images = FrameImages();
    // Begin and end come from two separate calls, so MatchImages has to return the same container
    // each time, not a new copy.
    images.insert(images.end(), MatchImages().begin(), MatchImages().end());
    for (int state : {0, MatchStatus::kStarted}) {
        SCOPED_TRACE(state);
        auto* frame = Start<CChildFrame>(Resources(images), 0, 0, true, state);
        ASSERT_TRUE(frame);
        EXPECT_TRUE(frame->GetStatePicture());
        EXPECT_TRUE(frame->GetMessageQueue());
        EXPECT_TRUE(frame->GetSignUpButton());
        EXPECT_TRUE(frame->GetGiveUpButton());
        EXPECT_TRUE(frame->GetRoundLabel());
        EXPECT_TRUE(frame->GetRestTablesLabel());
        const bool started = state == MatchStatus::kStarted;
        EXPECT_EQ(frame->GetCountdownLabel() != nullptr, !started);
        EXPECT_EQ(frame->GetFeeLabel() != nullptr, !started);
        if (!started) {
            // The fee label rides on the sign-up button.
            Button* signUp = frame->GetSignUpButton();
            EXPECT_TRUE(signUp->GetBody()->HasChild(frame->GetFeeLabel()->GetId()));
        }
        // Placed on the game view by the layout (1280 x 1024: view 4..986 x 25..1020).
        const RECT g = frame->Game();
        // Here l = 4, t = 25, w = 982 and h = 995, so the picture's centre is at 495, 522. The
        // sign-up button's Y needs the multiplication first: 2 * 995 / 3 = 663 gives 688, while 2
        // * (995 / 3) would be one less.
        const int l = g.left, t = g.top, w = g.right - g.left, h = g.bottom - g.top;
        EXPECT_EQ(frame->GetStatePicture()->GetX(), l + w / 2);
        EXPECT_EQ(frame->GetStatePicture()->GetY(), t + h / 2);
        EXPECT_EQ(frame->GetSignUpButton()->GetY(), t + 2 * h / 3);
        EXPECT_EQ(frame->GetGiveUpButton()->GetX(), l + 45);
        EXPECT_EQ(frame->GetGiveUpButton()->GetY(), t + h - 18);
        EXPECT_EQ(frame->GetRestTablesLabel()->GetX(), frame->GetStatePicture()->GetX());
        TearDown();
        SetUp();
    }
    // Outside match mode none of them exists.
    auto* plain = Start<CChildFrame>(Resources(images));
    EXPECT_FALSE(plain->GetStatePicture());
    EXPECT_FALSE(plain->GetMessageQueue());
    EXPECT_FALSE(plain->GetSignUpButton());
}

TEST_F(GameFrameTest, WaitAnimationKindsPlayTheirPictureAndOtherKindsOnlyStop) {
    std::vector<FixtureImage> images = FrameImages();
    images.insert(images.end(), MatchImages().begin(), MatchImages().end());
    auto* frame = Start<CChildFrame>(Resources(images), 0, 0, true);
    ASSERT_TRUE(frame);
    PictureObject* state = frame->GetStatePicture();
    ASSERT_TRUE(state);

    frame->SetWaitAnimation(3);
    Run(20);
    EXPECT_EQ(state->GetWidth(), 100.0);
    EXPECT_TRUE(state->IsVisible());
    const DWORD first = state->GetFrame();
    Run(150);
    EXPECT_NE(state->GetFrame(), first);  // looping

    frame->SetWaitAnimation(2);
    Run(20);
    // Taken after the stop has had time to work; the same frame 400 ms later means that the loop
    // has really ended, as 150 ms were enough to change it before.
    const DWORD stopped = state->GetFrame();
    Run(400);
    EXPECT_EQ(state->GetFrame(), stopped);
    EXPECT_EQ(state->GetWidth(), 100.0);  // the picture stays
    EXPECT_TRUE(state->IsVisible());

    frame->SetWaitAnimation(4);
    Run(20);
    EXPECT_EQ(state->GetWidth(), 110.0);

    // Closing hides the objects but doesn't delete them, so the pointers and getters stay usable.
    frame->CloseMatchPanels();
    EXPECT_FALSE(state->IsVisible());
    EXPECT_FALSE(frame->GetSignUpButton()->IsVisible());
    EXPECT_FALSE(frame->GetRestTablesLabel()->IsVisible());
}

TEST_F(GameFrameTest, MatchPictureShowsOnceOverTheGameViewAndStops) {
    std::vector<FixtureImage> images = FrameImages();
    images.insert(images.end(), MatchImages().begin(), MatchImages().end());
    auto* frame = Start<CChildFrame>(Resources(images), 0, 0, true);
    ASSERT_TRUE(frame);
    frame->ShowMatchPicture("animation_WaitFinal");
    PictureObject* pic = frame->GetMatchPicture();
    ASSERT_TRUE(pic);
    const RECT g = frame->Game();
    EXPECT_EQ(pic->GetX(), g.left + (g.right - g.left) / 2);
    // A third of the way down the view, not the middle: 25 + 995 / 3 = 356, with the division
    // rounding down.
    EXPECT_EQ(pic->GetY(), g.top + (g.bottom - g.top) / 3);
    EXPECT_EQ(pic->GetZ(), 52000.0);
    EXPECT_TRUE(pic->IsVisible());
    frame->ShowMatchPicture("animation_WaitCaclRank");
    // A second picture goes into the existing object, so pointers to it remain good.
    EXPECT_EQ(frame->GetMatchPicture(), pic);
    EXPECT_EQ(pic->GetWidth(), 100.0);
    frame->StopMatchPicture();
    EXPECT_FALSE(pic->IsVisible());
    EXPECT_EQ(pic->GetOpacity(), 1.0);
}

TEST_F(GameFrameTest, SignUpAndWithdrawSendWithoutWaitingAndComeBackAfter5000Ms) {
    std::vector<FixtureImage> images = FrameImages();
    images.insert(images.end(), MatchImages().begin(), MatchImages().end());
    auto* frame = Start<CChildFrame>(Resources(images), 0, 0, true);
    ASSERT_TRUE(frame);
    const struct {
        DWORD notice, request;
        Button* button;
    } cases[] = {{NM_MATCH_SIGNUP, 201231, frame->GetSignUpButton()},
                 {NM_MATCH_GIVEUP, 201232, frame->GetGiveUpButton()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        // Cleared for each case, so the lists compared below hold this notice's request alone.
        m_app->m_link.codes.clear();
        m_app->m_link.waits.clear();
        ASSERT_TRUE(c.button->IsInputEnabled());
        Notice(frame, c.notice);
        ASSERT_EQ(m_app->m_link.codes, std::vector<DWORD>{c.request});
        EXPECT_EQ(m_app->m_link.waits, std::vector<BOOL>{FALSE});
        EXPECT_FALSE(c.button->IsInputEnabled());
        // The two checks, at 4900 and 5100 ms, enclose the 5000 ms lock.
        Run(4900);
        EXPECT_FALSE(c.button->IsInputEnabled());
        Run(200);
        EXPECT_TRUE(c.button->IsInputEnabled());
    }
}

TEST_F(GameFrameTest, AwardPagesGoToTheHallAsACommand) {
    auto* frame = Start<CChildFrame>(Resources(FrameImages()));
    ASSERT_TRUE(frame);
    m_app->SetAwardBase("https://award.example.test/claim?uid=7");
    BYTE result[200] = {};
    // The id is read lowest byte first from byte 36: 77 + 1 * 256 = 333. A reader that took one
    // byte would give 77.
    result[36] = 77;  // the award id
    result[37] = 1;
    result[190] = 0xEE;  // beyond the 172 kept bytes
    frame->StoreLastResult(result, sizeof(result));
    EXPECT_EQ(frame->GetLastAwardId(), 333);
    Notice(frame, NM_AWARD_CLAIM);
    Notice(frame, NM_AWARD_DJ);
    // The base address already has a query, so the action is joined with "&". Only the first page
    // carries the award id.
    const std::vector<std::string> want = {"1 https://award.example.test/claim?uid=7&act=lj&awardid=333",
                                           "1 https://award.example.test/claim?uid=7&act=dj"};
    EXPECT_EQ(m_app->hall, want);
}

// ---------------------------------------------------------------- services

namespace {

// The side panels' advert bar as the frame sees it.
class CFakeAdvert : public GameObject, public IAdvertView {
public:
    BOOL IsAdvertShown() override { return shown; }
    void HideWebView() override { calls.push_back("hide"); }
    void RestoreWebView() override { calls.push_back("restore"); }
    void LoadAdvert() override {}
    BOOL shown = TRUE;
    // One list for both calls, so that their order can be checked as well as their number.
    std::vector<std::string> calls;
};

}  // namespace

TEST_F(GameFrameTest, TheAdvertWebViewIsHiddenAroundALayoutOnlyWhileTheAdvertShows) {
    auto* frame = Start<CChildFrame>(Resources(FrameImages()));
    ASSERT_TRUE(frame);
    auto* advert = new CFakeAdvert();
    frame->AddObject(advert);
    // The name is what ties the object to the frame's layout; nothing else here tells the frame
    // that this child is the advert bar.
    advert->SetName(kAdvertBarName);
    frame->OnLayout();
    EXPECT_EQ(advert->calls, (std::vector<std::string>{"hide", "restore"}));
    advert->calls.clear();
    // With the advert hidden neither call may come, as a restore would bring back a web view that
    // shouldn't be showing.
    advert->shown = FALSE;
    frame->OnLayout();
    EXPECT_TRUE(advert->calls.empty());
}

TEST_F(GameFrameTest, TheTableAndPanelRectanglesAreTheMainWindowsFramesChildren) {
    auto* frame = Start<CChildFrame>(Resources(FrameImages()));
    ASSERT_TRUE(frame);
    RECT game{}, panels{};
    CGameFrame::GetMainGameRect(&game);
    CGameFrame::GetSubSystemRect(&panels);
    ExpectRect(game, frame->Game(), "game view");
    ExpectRect(panels, frame->Panels(), "side panels");
    // The rectangle still holds the earlier values, so the zeros show that the call clears its
    // output rather than leaving it alone.
    m_app->pFrame = nullptr;  // no frame: empty rectangles
    CGameFrame::GetMainGameRect(&game);
    ExpectRect(game, RECT{0, 0, 0, 0}, "without a frame");
}
