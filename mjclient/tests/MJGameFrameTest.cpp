// The mahjong frame in a real engine window on the fake display: its
// properties, layout, window states, decoration, title bar, corner notices,
// notices, detail card, pages and pop-ups.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/controls/Button.h"
#include "engine/core/InputState.h"
#include "engine/graphics/Blitter.h"
#include "engine/graphics/GdiPaintModule.h"
#include "engine/graphics/PictureObject.h"
#include "engine/graphics/TextObject.h"
#include "framework/app/GameQuitWords.h"
#include "framework/app/NoticeIds.h"
#include "framework/app/PlayerRecord.h"
#include "framework/app/RoomInfo.h"
#include "framework/app/SplitterBar.h"
#include "framework/app/SysMsgBox.h"
#include "mjclient/MJGameFrame.h"
#include "platform/base/Profile.h"
#include "platform/base/WebLauncher.h"
#include "platform/win/Window.h"
#include "testsupport/BoxTestSupport.h"

// The engine's shared font parses the system's fontconfig setup, which keeps
// a few blocks until the process ends.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer matches this pattern against the modules in a leak's stack, so leaks whose
    // stacks do not touch fontconfig are still reported.
    return "leak:libfontconfig.so\n";
}

namespace {

using frametest::FixtureImage;

// 501 is 0x1F5 and does not fit in one byte, so a reader that took just the low byte of the user
// id would get 0xF5 and miss the match.
constexpr DWORD kMe = 501;
constexpr DWORD kOther = 502;
// These must stay equal to the sizes of the card and board pictures registered in AllImages,
// because the expected card positions are computed from them.
constexpr int kCardW = 300, kCardH = 320, kBoardH = 40;
// The strip between the table view and the side panels. With the table's right edge at 765 the
// panels start at 765 + 8 = 773, and the bar's centre lies at 765 + 4 = 769.
constexpr int kSplitterW = 8;  // "左右分隔条_bg"

// The frame with a game view and side panels, as the game's frame makes them.
class CMJTestFrame : public CMJGameFrame {
public:
    void CreateChildren() override {
        pPanels = new frametest::CRectPanels();
        SetSubSystem(pPanels);
        pGame = new frametest::CRectGame();
        SetMainGame(pGame);
    }
    // Asks the scene at each call. A rectangle taken before a splitter press or a resize is out of
    // date and has to be read again.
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
    frametest::CRectGame* pGame = nullptr;
    frametest::CRectPanels* pPanels = nullptr;
};

// Hands out the application's seat and room-user records by reference, so a test can write scores,
// names and ids straight into the data the frame reads. The index is not checked.
class CMJTestApp : public boxtest::CBoxApp {
public:
    PlayerRecord& Seat(int i) { return m_aSeat[i]; }
    PlayerRecord& RoomUser(int i) { return m_aRoomUser[i]; }
};

// Joins the frame's common pictures, the ones below and those of the message boxes into the one
// list StartMJ loads. Many expected numbers in the tests come from the sizes given here.
std::vector<FixtureImage> AllImages() {
    std::vector<FixtureImage> all = frametest::FrameImages();
    // The sizes return in the expectations: the scroller heights 14 and 9 are the two values of
    // property 50011, the clear-score button's 40 gives its half width of 20, the recharge
    // button's 44 gives 22, and the small board's height is the card's margin. Change one and the
    // matching test has to change too.
    const std::vector<FixtureImage> extra = {
        {"ScrollBar_HorzBack", 40, 14, 1},
        {"OtherScroller", 40, 9, 1},
        {"bit_playerdetail", kCardW, kCardH, 1},
        {"btn_redcrossEx", 20, 20, 4},
        {"btn_clearzero", 40, 24, 4, 30},
        {"btn_recharge", 44, 24, 4, 60},
        {"btn_buycharacter", 60, 24, 4, 90},
        {"PlayerBoardSmall", 120, kBoardH, 1},
        {"bit_Duan", 30, 30, 12},
    };
    all.insert(all.end(), extra.begin(), extra.end());
    const auto& boxes = boxtest::BoxImages();
    all.insert(all.end(), boxes.begin(), boxes.end());
    return all;
}

// Uses EXPECT for each edge, so one run reports all the edges that are off, and the label tells
// which rectangle was meant.
void ExpectRect(const RECT& got, const RECT& want, const char* what) {
    EXPECT_EQ(got.left, want.left) << what;
    EXPECT_EQ(got.top, want.top) << what;
    EXPECT_EQ(got.right, want.right) << what;
    EXPECT_EQ(got.bottom, want.bottom) << what;
}

// The 201212 notification: the user at byte 0, the reason from byte 20.
std::vector<BYTE> ExitRequestBody(DWORD dwUserId, const std::string& reason) {
    // 84 bytes are the 20 before the reason plus 64 for the reason itself. At most 63 of those are
    // filled, so the last byte stays zero and ends the string.
    std::vector<BYTE> body(84, 0);
    // Writes the id lowest byte first whatever the host's byte order is: 600 = 0x258 becomes 58 02
    // 00 00.
    for (int i = 0; i < 4; ++i) body[static_cast<size_t>(i)] = static_cast<BYTE>(dwUserId >> (8 * i));
    std::memcpy(body.data() + 20, reason.data(), std::min<size_t>(reason.size(), 63));
    return body;
}

// Tests that loop over cases call TearDown and SetUp at the end of each pass, so StartMJ meets a
// fresh fixture each time and no window state leaks from one case into the next.
class MJGameFrameTest : public boxtest::BoxTest {
protected:
    // The application, a window filling a w x h work area and the mahjong frame.
    CMJTestFrame* StartMJ(int w = 1024, int h = 768, const std::vector<std::string>& skip = {}) {
        // The work area has to be set before the frame exists, because a frame created on one
        // narrower than 1024 starts with its panels folded.
        SetWorkArea(w, h);
        auto app = std::make_unique<CMJTestApp>();
        // The plain pointers are taken before the move; afterwards the unique_ptr is empty and
        // m_app owns the application.
        m_pMJApp = app.get();
        m_pApp = app.get();
        m_app = std::move(app);
        // The name has to be in place before the engine starts, since the title is drawn a single
        // time and later name changes do not reach it.
        m_app->SetGameName("测试麻将");
        auto wnd = std::make_unique<boxtest::CCloseCountingWnd>();
        m_pWnd = wnd.get();
        m_wnd = std::move(wnd);
        const RECT rc{0, 0, w, h};
        // Null tells the caller that no window could be made. The tests wrap StartMJ in
        // ASSERT_TRUE, so they stop here instead of using unset pointers.
        if (!m_wnd->Create("frame", WS_POPUP | WS_VISIBLE, 0, rc, nullptr)) return nullptr;
        SetAppMainWindow(m_wnd->GetSafeHwnd());
        auto* frame = new CMJTestFrame();
        // Set before InitEngine, so anything that looks for the frame through the application
        // during start-up already finds it.
        m_app->pFrame = frame;
        // Pictures named in skip are left out of the resources; that is how the top bar test gets
        // a frame without a help button.
        m_wnd->InitEngine(frame, Resources(AllImages(), skip));
        Run(20);
        m_pFrame = frame;
        m_pMJ = frame;
        m_pSink = new boxtest::CSink();
        frame->AddObject(m_pSink);
        return frame;
    }

    // Calls the handler directly instead of posting, so the effect and the return value are there
    // when this returns. Pointers travel as integers in p1 and p2, and what they point to must be
    // alive during the call.
    DWORD Notice(DWORD dwNotice, uintptr_t p1 = 0, uintptr_t p2 = 0) {
        MsgRecord rec{m_pMJ->GetId(), dwNotice, p1, p2};
        return m_pMJ->OnMessage(&rec);
    }

    // Seat 0 is the own player, seat 1 another; both with the given scores.
    void SeatPlayers(int nMyScore = 10) {
        // Needs StartMJ first. The own user is bound to seat 0 here, and the frame compares the
        // shown player with it when it decides on the clear-score button.
        m_pMJApp->PutMyUser(kMe, 0);
        m_pMJApp->PutSeat(0, kMe, "我");
        // The name carries a markup tag on purpose: the card test checks that it comes out as
        // plain text.
        m_pMJApp->PutSeat(1, kOther, "Bob<c=255>");
        m_pMJApp->Seat(0).SetInt<PlayerRecord::kOffScore>(nMyScore);
        // Fixed and negative whatever the caller passes, so a card of seat 1 shows whether the
        // clear-score button looks at the owner as well as at the score.
        m_pMJApp->Seat(1).SetInt<PlayerRecord::kOffScore>(-7);
    }

    // Hands over the record's raw bytes in full size. The card's texts are made in this call, so a
    // test that changes the record has to call it again.
    void ShowCardOf(int nSeat) {
        const PlayerRecord& r = m_pMJApp->Seat(nSeat);
        m_pMJ->ShowPlayerDetail(r.Data(), PlayerRecord::kSize);
    }

    // Sends the splitter its own press message, which toggles the panels. The layout is done by
    // the time this returns: callers read the new rectangles without a Run in between.
    void PressSplitter() {
        MsgRecord press{m_pMJ->GetSplitter()->GetId(), NM_SPLITTER_PRESS, 0, 0};
        m_pMJ->GetSplitter()->OnMessage(&press);
    }

    // The same objects as m_pApp and m_pFrame under their derived types. They are not owned here,
    // and each StartMJ points them at new ones.
    CMJTestApp* m_pMJApp = nullptr;
    CMJTestFrame* m_pMJ = nullptr;
};

// ---------------------------------------------------------------- properties

TEST_F(MJGameFrameTest, ThePropertiesSizeTheSideBarsAndLeaveTheColoursToTheView) {
    ASSERT_TRUE(StartMJ());
    // An expected -1 is the answer for a property nobody has set. 50012 starts at 1 and counts the
    // corner notices; the corner notice and exit request tests build on that start value.
    const struct {
        int key, value;
    } props[] = {{50007, 25},
                 {50008, 22},
                 {50009, 26},
                 {50010, 70},
                 {50011, 14},
                 {50012, 1},
                 // Never set here: the table view sets the colours.
                 {50013, -1},
                 {50014, -1},
                 {50015, -1}};
    for (const auto& p : props) EXPECT_EQ(m_pMJ->GetIntProperty(p.key), p.value) << p.key;
    // The scroller height follows whichever picture property 27 names.
    m_pMJ->SetStringProperty(27, "OtherScroller");
    // The height is taken from the picture when the properties are initialised, so the new name is
    // followed by a second call; 50011 then changes from 14 to 9.
    m_pMJ->InitProperties();
    EXPECT_EQ(m_pMJ->GetIntProperty(50011), 9);
}

// ---------------------------------------------------------------- layout

TEST_F(MJGameFrameTest, TheLayoutPlacesPanelsTableAndSplitterExpandedAndCollapsed) {
    // With window width W and panel width P the open table ends at W - P - 1 - 8 and the folded
    // one at W - 1 - 8. For 1024 and P = 250 that is 765 and 1015; for 1600 and P = 282 it is 1309
    // and 1591. Folded panels keep their width and start at W, just outside the window.
    struct Case {
        int w, h;
        bool startsCollapsed;
        RECT gameExpanded, panelsExpanded, gameCollapsed, panelsCollapsed;
    } cases[] = {
        // Narrower than 1024: folded at creation; the table view reaches W - 1 - splitter.
        {1023, 768, true, {1, 25, 764, 764}, {772, 25, 1022, 764}, {1, 25, 1014, 764}, {1023, 25, 1273, 764}},
        {1024,
         768,
         false,
         {1, 25, 765, 764},
         {773, 25, 1023, 764},
         {1, 25, 1015, 764},
         {1024, 25, 1274, 764}},
        {1600,
         900,
         false,
         {1, 25, 1309, 896},
         {1317, 25, 1599, 896},
         {1, 25, 1591, 896},
         {1600, 25, 1882, 896}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        ASSERT_TRUE(StartMJ(c.w, c.h));
        CSplitterBar* bar = m_pMJ->GetSplitter();
        ASSERT_TRUE(bar);
        EXPECT_EQ(bar->IsCollapsed(), c.startsCollapsed ? TRUE : FALSE);
        // Folding sets the subsystem width to 0 while GetPanelWidth keeps the width to open with
        // again.
        EXPECT_EQ(m_pMJ->GetSubSystemWidth(), c.startsCollapsed ? 0 : m_pMJ->GetPanelWidth());
        // Round one checks the state the frame starts in, round two the state after one press. The
        // state is read from the bar, so the 1023 case runs the same checks in the opposite order.
        for (int round = 0; round < 2; ++round) {
            const bool collapsed = bar->IsCollapsed() != FALSE;
            const RECT game = m_pMJ->Game();
            ExpectRect(game, collapsed ? c.gameCollapsed : c.gameExpanded, "table view");
            ExpectRect(m_pMJ->Panels(), collapsed ? c.panelsCollapsed : c.panelsExpanded, "side panels");
            // GetX is the bar's centre, hence half its width from the table's edge.
            EXPECT_EQ(bar->GetX(), game.right + kSplitterW / 2);
            EXPECT_EQ(bar->GetHeight(), game.bottom - game.top);
            PressSplitter();
        }
        // The restart is needed because the next case wants another work area and a frame newly
        // created on it.
        TearDown();
        SetUp();
    }
}

TEST_F(MJGameFrameTest, ALayoutWithoutACanvasKeepsEverything) {
    ASSERT_TRUE(StartMJ());
    const RECT before = m_pMJ->Game();
    const int layouts = m_pMJ->pGame->layouts;
    // Minimised: the window has no client area.
    m_pMJ->MinimizeWindow();
    Run(20);
    EXPECT_EQ(m_pMJ->pGame->layouts, layouts);
    // No canvas at all: the layout returns at once.
    m_pMJ->SetSubSystemWidth(0);
    m_wnd->GetGameCore()->UnloadModule(MID_PAINT);
    // Called directly, as nothing else would trigger a layout at this point.
    m_pMJ->OnLayout();
    EXPECT_EQ(m_pMJ->pGame->layouts, layouts);
    ExpectRect(m_pMJ->Game(), before, "table view");
}

// ---------------------------------------------------------------- window states

TEST_F(MJGameFrameTest, RestoringGivesTheRestoredSizeAndFoldsThePanelsOnlyAt800) {
    // The pair 1279 and 1280 pins the limit: below 1280 the restored window is 800 x 600 with
    // folded panels, from 1280 on it is 1050 x 600 with the panels open.
    const struct {
        int workW, workH;
        RECT restored;
        bool collapsed;
    } cases[] = {
        {1024, 768, {100, 100, 900, 700}, true},
        {1279, 900, {100, 100, 900, 700}, true},
        {1280, 1024, {100, 100, 1150, 700}, false},
        {1600, 900, {100, 100, 1150, 700}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.workW);
        ASSERT_TRUE(StartMJ(c.workW, c.workH));
        // All cases start open, so panels found folded after the notice were folded by the
        // restoring.
        ASSERT_FALSE(m_pMJ->GetSplitter()->IsCollapsed());
        // The button's width tells which picture it carries: 24 while the window fills the work
        // area, 26 while it is restored.
        EXPECT_EQ(m_pMJ->GetFitButton()->GetWidth(), 24.0);  // "btnFrameFit"
        // The same notice switches both ways: the first one restores the window, the next one
        // fills the work area again.
        EXPECT_EQ(Notice(NM_FRAME_FIT), 1u);
        Run(20);
        ExpectRect(WindowRect(), c.restored, "restored window");
        EXPECT_EQ(m_pMJ->IsFitWindow(), 0);
        // The restored window uses 250 even on a 1600 work area, where the panels were 282 wide
        // before, and it keeps that number while they are folded.
        EXPECT_EQ(m_pMJ->GetPanelWidth(), 250);
        EXPECT_EQ(m_pMJ->GetSubSystemWidth(), c.collapsed ? 0 : 250);
        EXPECT_EQ(m_pMJ->GetSplitter()->IsCollapsed(), c.collapsed ? TRUE : FALSE);
        EXPECT_EQ(m_pMJ->GetFitButton()->GetWidth(), 26.0);  // "btnFrameMax"

        // Back to the work area; folded panels stay folded (only the splitter opens them).
        Notice(NM_FRAME_FIT);
        Run(20);
        ExpectRect(WindowRect(), RECT{0, 0, c.workW, c.workH}, "maximised window");
        EXPECT_EQ(m_pMJ->IsFitWindow(), 1);
        // Leaving the restored size brings the default width back, also when the panels stay
        // folded and it has no visible effect yet.
        EXPECT_EQ(m_pMJ->GetPanelWidth(), m_pMJ->GetDefaultPanelWidth());
        EXPECT_EQ(m_pMJ->GetSplitter()->IsCollapsed(), c.collapsed ? TRUE : FALSE);
        EXPECT_EQ(m_pMJ->GetFitButton()->GetWidth(), 24.0);
        TearDown();
        SetUp();
    }
}

// Starts on a wide screen and shrinks the work area while the window is restored, so the fold must
// come from maximising and not from the frame's creation.
TEST_F(MJGameFrameTest, MaximisingOnAWorkAreaNarrowerThan1024FoldsThePanels) {
    const struct {
        int workW;
        bool collapsed;
    } cases[] = {{1023, true}, {1024, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.workW);
        ASSERT_TRUE(StartMJ(1280, 1024));
        Notice(NM_FRAME_FIT);  // restored 1050 x 600, panels shown
        Run(20);
        ASSERT_FALSE(m_pMJ->GetSplitter()->IsCollapsed());
        // Changed between the two notices: the second one then fills an area the frame was not
        // created on.
        SetWorkArea(c.workW, 768);
        Notice(NM_FRAME_FIT);
        Run(20);
        ExpectRect(WindowRect(), RECT{0, 0, c.workW, 768}, "maximised window");
        EXPECT_EQ(m_pMJ->GetSplitter()->IsCollapsed(), c.collapsed ? TRUE : FALSE);
        EXPECT_EQ(m_pMJ->GetSubSystemWidth(), c.collapsed ? 0 : 250);
        const RECT game = m_pMJ->Game();
        // Folded on 1023 this is 1023 - 1 - 8 = 1014; open on 1024 it is 1024 - 250 - 1 - 8 = 765.
        EXPECT_EQ(game.right, c.collapsed ? c.workW - 1 - kSplitterW : c.workW - 250 - 1 - kSplitterW);
        TearDown();
        SetUp();
    }
}

// ---------------------------------------------------------------- decoration

namespace {

// As the paint module draws a picture into its background.
void BlitBackground(std::vector<DWORD>& px, int W, int H, const ImageInfo& info, int x, int y, int w, int h) {
    // The target points into px without copying it, so px has to hold at least W * H pixels and
    // must not be resized during the blit.
    BlitTarget t;
    t.pPixels = reinterpret_cast<BYTE*>(px.data());
    t.nWidth = W;
    t.nHeight = H;
    BlitGeometry g;
    // The blitter wants the centre while callers pass the top left corner. For a 20 x 20 corner at
    // x = 14 the centre is 14 + 10 = 24.
    g.nCenterX = x + w / 2;
    g.nCenterY = y + h / 2;
    g.nWidth = w;
    g.nHeight = h;
    // The frames of a picture lie below each other, so frame n starts n picture heights further
    // down in the source.
    BlitPicture(t, g, *info.pPicture, info.nSrcX, info.nSrcY + info.nFrame * info.pPicture->wHeight,
                info.nWidth, info.nHeight, 1.0, info.dwBlendColor);
}

}  // namespace

// Rebuilds the expected background by blitting the same pictures directly, then compares it pixel
// by pixel with the one the paint module holds.
TEST_F(MJGameFrameTest, TheDecorationIsTheFeltTiledTheHaloAndTheCornersThirteenInside) {
    constexpr int W = 1024, H = 768;
    ASSERT_TRUE(StartMJ(W, H));
    // Gives the frame time to draw its background before the pixels are read.
    Run(40);
    // A lambda that returns a value cannot use ASSERT, so a missing picture is recorded here by
    // name and the test goes on.
    auto image = [&](const char* name) {
        ImageInfo info;
        m_pMJ->GetImageInfo(&info, name, 0);
        EXPECT_TRUE(info.pPicture) << name;
        return info;
    };
    std::vector<DWORD> want(static_cast<size_t>(W) * H, 0);
    const ImageInfo felt = image("TablePatten");
    // 1024 / 64 and 768 / 48 are both 16, so 256 whole tiles cover the window with nothing cut at
    // the edges. The felt goes first because the halo and the corners are laid over it.
    for (int x = 0; x < W; x += 64)
        for (int y = 0; y < H; y += 48) BlitBackground(want, W, H, felt, x, y, 64, 48);
    const RECT g = m_pMJ->Game();
    // The halo is a square on the table's shorter side: the table is 764 x 739 here, so s is 739.
    const int gw = g.right - g.left, gh = g.bottom - g.top, s = std::min(gw, gh);
    // s is odd, yet nothing shifts: the half subtracted here is the same rounded half that
    // BlitBackground adds again. The centre ends at x = 1 + 382 = 383 and y = 25 + 369 = 394.
    BlitBackground(want, W, H, image("TableHalo"), g.left + gw / 2 - s / 2, g.top + gh / 2 - s / 2, s, s);
    BlitBackground(want, W, H, image("TableCornerLT"), g.left + 13, g.top + 13, 20, 20);
    // On the right and bottom the picture's own 20 come off as well: 765 - 20 - 13 = 732.
    BlitBackground(want, W, H, image("TableCornerRT"), g.right - 20 - 13, g.top + 13, 20, 20);
    BlitBackground(want, W, H, image("TableCornerLB"), g.left + 13, g.bottom - 20 - 13, 20, 20);
    BlitBackground(want, W, H, image("TableCornerRB"), g.right - 20 - 13, g.bottom - 20 - 13, 20, 20);

    auto* paint = dynamic_cast<GdiPaintModule*>(m_wnd->GetGameCore()->GetModule(MID_PAINT));
    ASSERT_TRUE(paint);
    const DWORD* back = paint->GetBackgroundPixels();
    ASSERT_TRUE(back);
    size_t differ = 0;
    // The top byte is masked out, so only the colours count. Summing up the differences gives one
    // readable failure instead of up to 786432 of them.
    for (size_t i = 0; i < want.size(); ++i) differ += (back[i] & 0xFFFFFFu) != (want[i] & 0xFFFFFFu);
    EXPECT_EQ(differ, 0u) << "background pixels that differ from the direct blits";
    // Probe: the corner's first pixel lies 13 inside, the felt shows at 12.
    const ImageInfo lt = image("TableCornerLT");
    // Index of the corner's first pixel in its source picture: full rows above it times the
    // picture width, plus its column.
    const DWORD cornerPixel =
        reinterpret_cast<const DWORD*>(lt.pPicture->pPixels)[lt.nSrcY * lt.pPicture->wWidth + lt.nSrcX];
    // With the table at (1, 25) this is row 38, column 14, so index 38 * 1024 + 14 = 38926.
    const size_t at = static_cast<size_t>(g.top + 13) * W + static_cast<size_t>(g.left + 13);
    EXPECT_EQ(back[at] & 0xFFFFFFu, cornerPixel & 0xFFFFFFu);
    EXPECT_NE(back[at - 1] & 0xFFFFFFu, cornerPixel & 0xFFFFFFu);

    // The left border: its middle on x = 1.
    EXPECT_EQ(m_pMJ->GetLeftStrip()->GetX(), 1.0);
    // The strip spans the full height of the window, not just that of the table.
    EXPECT_EQ(m_pMJ->GetLeftStrip()->GetHeight(), H);
}

TEST_F(MJGameFrameTest, TopBarButtonsStandRightToLeftWithTheirGaps) {
    // Close, fit and minimise are 24 wide, settings, help and shop 30; the bar 28 high (yC 14).
    const struct {
        bool withHelp;
        double help, settings, shop;
    } cases[] = {
        // r = 1024 - 72 - 4 = 948: help 948 - 15 - 12, then r 918: settings 918 - 15 - 15, r 888: shop 888 -
        // 15 - 18.
        {true, 921, 888, 855},
        // Without help the settings button takes its place, 15 (not 12) left.
        {false, 0, 918, 885},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.withHelp);
        // Without the picture "btnHelp2" no help button is made, and GetHelpButton then returns
        // null.
        ASSERT_TRUE(StartMJ(1024, 768,
                            c.withHelp ? std::vector<std::string>{} : std::vector<std::string>{"btnHelp2"}));
        // GetX is the centre, so a 24 wide button that ends 4 before the window's edge stands at
        // 1024 - 12 - 4 = 1008; the next two follow at 984 and 960 without a gap.
        EXPECT_EQ(m_pMJ->GetCloseButton()->GetX(), 1024 - 12 - 4);
        EXPECT_EQ(m_pMJ->GetFitButton()->GetX(), 1024 - 24 - 12 - 4);
        EXPECT_EQ(m_pMJ->GetMinButton()->GetX(), 1024 - 48 - 12 - 4);
        for (Button* b : {m_pMJ->GetCloseButton(), m_pMJ->GetFitButton(), m_pMJ->GetMinButton()})
            EXPECT_EQ(b->GetY(), 14.0);
        if (c.withHelp) {
            ASSERT_TRUE(m_pMJ->GetHelpButton());
            EXPECT_EQ(m_pMJ->GetHelpButton()->GetX(), c.help);
            // The help button sits one pixel lower than the window buttons on its right.
            EXPECT_EQ(m_pMJ->GetHelpButton()->GetY(), 15.0);
        } else {
            EXPECT_FALSE(m_pMJ->GetHelpButton());
        }
        EXPECT_EQ(m_pMJ->GetSettingsButton()->GetX(), c.settings);
        EXPECT_EQ(m_pMJ->GetShopButton()->GetX(), c.shop);
        // Higher than the corner notices, which start at 90020, and the detail card at 70000, so
        // the bar stays above both.
        EXPECT_EQ(m_pMJ->GetTopBar()->GetZ(), 100100.0);
        TearDown();
        SetUp();
    }
}

// Changes the game name and forces a new layout. If the title were drawn again, its pixels would
// show the other name.
TEST_F(MJGameFrameTest, TheTitleIsDrawnOnceAndLaterOnlyMoved) {
    ASSERT_TRUE(StartMJ());
    TextObject* title = m_pMJ->GetTitle();
    ASSERT_TRUE(title);
    EXPECT_EQ(title->GetFrameWidth(), 200);
    const auto* px = reinterpret_cast<const DWORD*>(title->GetPixels());
    // A copy, not a pointer, since a redraw could reuse the same buffer and the comparison would
    // then hold the new pixels against themselves. 200 x 28 is the whole title.
    const std::vector<DWORD> first(px, px + 200 * 28);
    m_pMJApp->SetGameName("别的名字");
    Notice(NM_FRAME_FIT);  // restored: 800 x 600, laid out again
    Run(20);
    ASSERT_EQ(m_pMJ->GetTopBar()->GetWidth(), 800.0);
    EXPECT_EQ(m_pMJ->GetTitle(), title);
    // Fetched again, as the old address need not hold after the layout.
    px = reinterpret_cast<const DWORD*>(title->GetPixels());
    EXPECT_TRUE(std::equal(first.begin(), first.end(), px));
    // Half the title's width of 200 from the bar's left edge, so the title begins exactly where
    // the bar does.
    EXPECT_EQ(title->GetX(), m_pMJ->GetTopBar()->GetLeft() + 100);
}

// ---------------------------------------------------------------- corner notices

TEST_F(MJGameFrameTest, CornerNoticesStackAndRiseUntilTheirBottomLiesOnTheWindowsBottom) {
    ASSERT_TRUE(StartMJ());
    // One even and one odd height: 150 halves to exactly 75, while 101 does not halve evenly,
    // which is why the edges below are compared with a tolerance of one pixel.
    TextObject* first = m_pMJ->CreateTextObject(300, 150, 0xFF00FF);
    TextObject* second = m_pMJ->CreateTextObject(200, 101, 0xFF00FF);
    m_pMJ->SlideInBox(nullptr);  // nothing, and not counted
    m_pMJ->SlideInBox(first);
    m_pMJ->SlideInBox(second);
    // The counter starts at 1, and two boxes make it 3; the null call left it alone.
    EXPECT_EQ(m_pMJ->GetIntProperty(50012), 3);
    // The depth is 90000 plus ten times the counter after the box was added: 2 gives 90020, 3
    // gives 90030. Later boxes therefore lie over earlier ones.
    EXPECT_EQ(first->GetZ(), 90020.0);
    EXPECT_EQ(second->GetZ(), 90030.0);
    // Fully below the window at the start.
    EXPECT_EQ(first->GetTop(), 768.0);
    EXPECT_EQ(second->GetTop(), 768.0);
    Run(3000);
    // Both boxes end in the same corner rather than one above the other, so the depth alone
    // decides which one is seen.
    for (TextObject* box : {first, second}) {
        EXPECT_NEAR(box->GetRight(), 1024 - 4, 1.0);
        EXPECT_NEAR(box->GetBottom(), 768, 1.0);
        EXPECT_TRUE(box->IsVisible());
    }
    EXPECT_EQ(first->GetY(), 768 - 75);
}

// ---------------------------------------------------------------- notices

TEST_F(MJGameFrameTest, TheFramesOwnNoticesAndThoseItPassesOn) {
    ASSERT_TRUE(StartMJ());
    // A negative own score is needed further down, where the own card has to show its clear-score
    // button.
    SeatPlayers(-3);
    CWebSettings web;
    web.SetShopHost("shop.example.com");
    m_pMJApp->SetWebSettings(web);
    // The pay address comes from the application's ini file and the shop host from the web
    // settings, so the two pages need separate preparation.
    WritePrivateProfileString("ADVERT", "Pay", "pay.example.com", m_pMJApp->GetAppIniPath());

    // A return of 1 means the notice was handled.
    EXPECT_EQ(Notice(NM_PROPS_SHOP), 1u);
    EXPECT_EQ(Notice(NM_PAY_PAGE), 1u);
    EXPECT_EQ(m_pMJApp->hall,
              (std::vector<std::string>{"1 https://shop.example.com/props", "1 https://pay.example.com"}));

    // Through to the framework: the match continue request, help (nothing), the force-quit reason.
    EXPECT_EQ(Notice(NM_MATCH_CONTINUE), 1u);
    EXPECT_EQ(Notice(NM_FRAME_HELP), 1u);
    IGameQuitWords* words = m_pMJApp->GetGameData();
    ASSERT_TRUE(words);
    const int count = words->GetForceQuitCount();
    // Allocated with malloc because the notice hands the memory over and the frame frees it. The
    // test must not read or free it after the call.
    auto* reason = static_cast<char*>(std::malloc(8));
    std::strcpy(reason, "有事");
    EXPECT_EQ(Notice(NM_FORCE_QUIT_SEND, reinterpret_cast<uintptr_t>(reason)), 1u);
    EXPECT_EQ(Notice(NM_FORCE_QUIT_SEND, 0), 1u);  // a null reason is not freed
    // Both requests count, including the one without a reason.
    EXPECT_EQ(words->GetForceQuitCount(), count + 2);
    // One code for the continue request and one for each of the two force-quit notices; help puts
    // nothing on the link.
    EXPECT_EQ(m_pMJApp->link.Codes(), (std::vector<DWORD>{201221, 201212, 201212}));
    // An id of no table gets the scene's answer.
    MsgRecord other{m_pMJ->GetId(), 80000023, 0, 0};
    // The qualified call goes past the frame's override, so both sides answer the same record and
    // any special treatment by the frame would show.
    EXPECT_EQ(m_pMJ->OnMessage(&other), m_pMJ->Scene::OnMessage(&other));

    // The card: close hides it and its clear-score button and unholds it.
    ShowCardOf(0);
    // Docking is what marks the card as held; closing has to take that mark away again.
    m_pMJ->PlaceDetailBesideUserList(kMe);
    ASSERT_TRUE(m_pMJ->GetClearScoreButton());
    EXPECT_TRUE(m_pMJ->GetClearScoreButton()->IsVisible());
    EXPECT_EQ(m_pMJ->IsDetailHeld(), 1);
    EXPECT_EQ(Notice(NM_DETAIL_CLOSE), 1u);
    EXPECT_FALSE(m_pMJ->GetDetailPanel()->IsVisible());
    EXPECT_FALSE(m_pMJ->GetClearScoreButton()->IsVisible());
    EXPECT_EQ(m_pMJ->IsDetailHeld(), 0);
}

TEST_F(MJGameFrameTest, LeavingABoardForTheCardKeepsTheCard) {
    ASSERT_TRUE(StartMJ());
    SeatPlayers();
    ShowCardOf(1);
    m_pMJ->PlaceDetailNearPoint(kOther, 300, 300);
    TextObject* card = m_pMJ->GetDetailPanel();
    // Position and hovered id both name the card, which is the state of a mouse that left the
    // player's board straight onto it.
    InputState onCard{};
    onCard.x = static_cast<LONG>(card->GetX());
    onCard.y = static_cast<LONG>(card->GetY());
    onCard.hovered = card->GetId();
    InputState elsewhere{};
    elsewhere.x = 5;
    elsewhere.y = 700;
    elsewhere.hovered = 1;
    Notice(NM_PLAYER_UNHOVER, kOther, reinterpret_cast<uintptr_t>(&onCard));
    // Long enough for a fade to show: the opacity must still be exactly 1 afterwards.
    Run(500);
    EXPECT_TRUE(card->IsVisible());
    EXPECT_EQ(card->GetOpacity(), 1.0);
    // Now the mouse is neither on the board nor on the card, and the same notice makes the card go
    // away.
    Notice(NM_PLAYER_UNHOVER, kOther, reinterpret_cast<uintptr_t>(&elsewhere));
    Run(1000);
    EXPECT_FALSE(card->IsVisible());
}

// ---------------------------------------------------------------- detail card

TEST_F(MJGameFrameTest, TheCardsLinesFollowTheRoomAndNamesAreNotMarkup) {
    // A silver room swaps the first and third line, and each button moves with its line: recharge
    // stands by the silver, clear-score by the score. The first line lies 90 below the card's top,
    // the third 131.
    const struct {
        bool silver;
        const char* first;
        const char* third;
        double rechargeY, clearY;  // from the card's top
    } cases[] = {
        {true, "   银 子 ： 1200 两", "   积 分 ： -7", 90, 131},
        {false, "   积 分 ： -7", "   银 子 ： 1200 两", 131, 90},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.silver);
        ASSERT_TRUE(StartMJ());
        // The room has to be set before the card is drawn, because the order of the lines is
        // chosen then.
        m_pMJApp->PutRoom(c.silver ? RoomInfo::kOptSilverRoom : 0, 0);
        SeatPlayers();
        m_pMJApp->Seat(1).SetInt<PlayerRecord::kOffSilver>(1200);
        ShowCardOf(1);
        TextObject* card = m_pMJ->GetDetailPanel();
        ASSERT_TRUE(card);
        EXPECT_EQ(card->GetZ(), 70000.0);
        EXPECT_EQ(card->GetFrameWidth(), kCardW);
        const auto& t = m_pMJ->GetDetailTexts();
        ASSERT_EQ(t.size(), 13u);  // name, eleven lines, portrait
        // The opening bracket is replaced by its full-width form, which is enough to stop the tag
        // from being read as markup; the rest of the name stays as typed.
        EXPECT_STREQ(t[0], "Bob＜c=255>");
        EXPECT_STREQ(t[1], c.first);
        EXPECT_STREQ(t[3], c.third);
        EXPECT_STREQ(t[5], "   经 验 ： 0");
        EXPECT_STREQ(t[11], "   胜 率 ： 100%");
        // rfind with position 0 looks at the start of the string alone, so this is a test for the
        // prefix.
        EXPECT_EQ(std::string(t[12]).rfind("portrait ", 0), 0u);

        // The buttons: close in the top right corner, recharge and clear-score
        // beside their lines, buy at the bottom.
        m_pMJ->PlaceDetailNearPoint(kOther, 200, 200);
        // Read after the placing, since the buttons are checked relative to where the card is now.
        const double top = card->GetTop(), right = card->GetRight();
        Button* clear = m_pMJ->GetClearScoreButton();
        ASSERT_TRUE(clear);
        EXPECT_EQ(clear->GetY(), top + c.clearY);
        EXPECT_EQ(clear->GetX(), right - 20 - 14);
        std::vector<Button*> buttons;
        // Collects the buttons by trying each id below kIdScan; ids that are free or belong to
        // other kinds of objects fail the cast and drop out.
        for (DWORD id = 1; id < kIdScan; ++id)
            if (auto* b = dynamic_cast<Button*>(m_pMJ->FindObjectById(id))) buttons.push_back(b);
        // Tells the buttons apart by the notice they send when clicked, and gives null if there is
        // none, which the ASSERT below catches.
        auto byNotice = [&](DWORD n) -> Button* {
            for (Button* b : buttons)
                if (b->GetClickMessage().message == n) return b;
            return nullptr;
        };
        Button* recharge = byNotice(NM_PAY_PAGE);
        Button* close = byNotice(NM_DETAIL_CLOSE);
        Button* buy = byNotice(NM_CLOTHES_SHOP);
        ASSERT_TRUE(recharge && close && buy);
        EXPECT_EQ(recharge->GetY(), top + c.rechargeY);
        // 22 is half the button's width of 44, so its right edge lies 14 inside the card.
        EXPECT_EQ(recharge->GetX(), right - 22 - 14);
        EXPECT_EQ(close->GetX(), right - 10 - 17);
        EXPECT_EQ(close->GetY(), top + 10 + 17);
        EXPECT_EQ(buy->GetX(), card->GetX());
        EXPECT_EQ(buy->GetY(), card->GetBottom() - 22 - 12);
        EXPECT_GT(buy->GetZ(), card->GetZ());  // drawn over the card
        TearDown();
        SetUp();
    }
}

// Both rates divide by wins plus losses plus draws. With 2, 5 and 1 that is 8 games: 3 disconnects
// give 37.50% and 2 wins 25.00%. Disconnects do not add to the games. Without any game the
// disconnect rate is 0.00% and the win rate 100%, so nothing is divided by zero.
TEST_F(MJGameFrameTest, RatesFollowTheGamesPlayed) {
    ASSERT_TRUE(StartMJ());
    SeatPlayers();
    const struct {
        int disconnects, wins, losses, draws;
        const char* disconnect;
        const char* win;
    } cases[] = {
        {0, 0, 0, 0, "断 线 率 ： 0.00%", "   胜 率 ： 100%"},
        {3, 2, 5, 1, "断 线 率 ： 37.50%", "   胜 率 ： 25.00%"},
        {0, 1, 2, 0, "断 线 率 ： 0.00%", "   胜 率 ： 33.33%"},
    };
    for (const auto& c : cases) {
        PlayerRecord& r = m_pMJApp->Seat(1);
        r.SetInt<PlayerRecord::kOffDisconnects>(c.disconnects);
        r.SetInt<PlayerRecord::kOffWins>(c.wins);
        r.SetInt<PlayerRecord::kOffLosses>(c.losses);
        r.SetInt<PlayerRecord::kOffDraws>(c.draws);
        // The card already exists from the second case on, and showing it again must renew its
        // texts.
        ShowCardOf(1);
        const auto& t = m_pMJ->GetDetailTexts();
        ASSERT_EQ(t.size(), 13u);
        EXPECT_STREQ(t[6], c.disconnect);
        EXPECT_STREQ(t[11], c.win);
    }
}

TEST_F(MJGameFrameTest, TheClearScoreButtonShowsOnlyForTheOwnNegativeScoreWhilePlaying) {
    // Each row after the first breaks a single condition: the score is not below zero, the user is
    // looking on, or the card is someone else's.
    const struct {
        const char* what;
        int myScore;
        BOOL lookOn;
        int seat;  // whose card
        bool shown;
    } cases[] = {
        {"own, -1", -1, FALSE, 0, true},
        {"own, 0", 0, FALSE, 0, false},
        {"own, -1, looking on", -1, TRUE, 0, false},
        {"another's negative score", 5, FALSE, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(StartMJ());
        SeatPlayers(c.myScore);
        m_pMJApp->PutLookOn(c.lookOn);
        ShowCardOf(c.seat);
        ASSERT_TRUE(m_pMJ->GetClearScoreButton());
        // Checked after drawing and after both ways of placing, because placing makes the card
        // visible and must not bring a hidden button along with it.
        EXPECT_EQ(m_pMJ->GetClearScoreButton()->IsVisible(), c.shown) << "drawn";
        const DWORD user = c.seat == 0 ? kMe : kOther;
        m_pMJ->PlaceDetailNearPoint(user, 400, 400);
        EXPECT_EQ(m_pMJ->GetClearScoreButton()->IsVisible(), c.shown) << "placed";
        m_pMJ->PlaceDetailBesideUserList(user);
        EXPECT_EQ(m_pMJ->GetClearScoreButton()->IsVisible(), c.shown) << "docked";
        TearDown();
        SetUp();
    }
}

TEST_F(MJGameFrameTest, AnUnknownUsersCardHasNoClearScoreButtonEvenWhenTheOwnSeatIsUnknown) {
    ASSERT_TRUE(StartMJ());
    // The own user has no seat, and the stranger below sits nowhere either. Two unknown seats must
    // not count as the same player, or the score of -50 would bring up the button.
    m_pMJApp->PutMyUser(kMe, -1);
    PlayerRecord stranger;
    stranger.SetWord<PlayerRecord::kOffUserId>(777);
    stranger.SetInt<PlayerRecord::kOffScore>(-50);
    m_pMJ->ShowPlayerDetail(stranger.Data(), PlayerRecord::kSize);
    ASSERT_TRUE(m_pMJ->GetClearScoreButton());
    EXPECT_FALSE(m_pMJ->GetClearScoreButton()->IsVisible());
    EXPECT_EQ(m_pMJ->GetShownUser(), 777);
}

TEST_F(MJGameFrameTest, TheCardOpensTowardsTheTablesMiddleAndKeepsTheBoardMargin) {
    ASSERT_TRUE(StartMJ());
    SeatPlayers();
    ShowCardOf(1);
    TextObject* card = m_pMJ->GetDetailPanel();
    const RECT g = m_pMJ->Game();  // {1, 25, 765, 764}
    // The table's middle is at x = 1 + 382 = 383. The point 600 lies right of it, so the card's
    // centre is 600 - 150 = 450; the point 10 would give 160 and is pushed to 1 + 150 + 40 = 191.
    // At y = 740 the centre is raised to 764 - 160 - 40 = 564.
    const struct {
        int x, y;
        LONG wantX, wantY;
    } cases[] = {
        // The right half: the card opens to the left of the point, below it.
        {600, 200, 600 - kCardW / 2, 200 + kCardH / 2},
        // Near the left edge: pushed right until it is the margin inside.
        {10, 200, g.left + kCardW / 2 + kBoardH, 200 + kCardH / 2},
        // Near the bottom: raised to the margin.
        {300, 740, 300 + kCardW / 2, g.bottom - kCardH / 2 - kBoardH},
        // Far right: no right bound.
        {2000, 300, 2000 - kCardW / 2, 300 + kCardH / 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        m_pMJ->PlaceDetailNearPoint(kOther, c.x, c.y);
        EXPECT_EQ(card->GetX(), c.wantX);
        EXPECT_EQ(card->GetY(), c.wantY);
        EXPECT_TRUE(card->IsVisible());
        EXPECT_EQ(card->GetOpacity(), 1.0);
    }
}

TEST_F(MJGameFrameTest, TheDockedCardLiesOnTheTablesRightEdgeBesideTheUserList) {
    ASSERT_TRUE(StartMJ());
    SeatPlayers();
    ShowCardOf(1);
    TextObject* card = m_pMJ->GetDetailPanel();
    const RECT g = m_pMJ->Game();
    m_pMJ->PlaceDetailBesideUserList(kOther);
    EXPECT_EQ(card->GetRight(), g.right);
    // Without a user list the card's centre sits a third down the table: 25 + 739 / 3 = 271 in
    // whole numbers.
    EXPECT_EQ(card->GetY(), g.top + (g.bottom - g.top) / 3);
    EXPECT_EQ(m_pMJ->IsDetailHeld(), 1);

    TextObject* list = m_pMJ->CreateTextObject(200, 100, 0xFF00FF);
    // The frame finds the list by this name, so it has to be set before the card is placed.
    list->SetName("UserListBar");
    // The list is 100 high. Centred at 200 its top is 150, and the card's centre goes to 150 + 160
    // = 310. Centred at 700 that would be 810, so the table's bottom limits it to 764 - 160 = 604.
    for (const auto& at : {std::pair<double, double>{900, 200}, std::pair<double, double>{900, 700}}) {
        list->SetPos(at.first, at.second);
        m_pMJ->PlaceDetailBesideUserList(kOther);
        const double want = std::min(list->GetTop() + kCardH / 2, g.bottom - kCardH / 2.0);
        EXPECT_EQ(card->GetY(), static_cast<int>(want)) << at.second;
    }
}

TEST_F(MJGameFrameTest, ACardTheMatchFormMadeFirstGetsNoButtonsHere) {
    ASSERT_TRUE(StartMJ());
    SeatPlayers(-5);
    // A match record with the user id in its first bytes, lowest first (501 gives F5 01), and the
    // name from byte 20.
    std::vector<BYTE> match(160, 0);
    match[0] = static_cast<BYTE>(kMe & 0xFF);
    match[1] = static_cast<BYTE>(kMe >> 8);
    std::memcpy(match.data() + 20, "我", std::strlen("我"));
    m_pMJ->ShowMatchPlayerDetail(match.data(), static_cast<DWORD>(match.size()));
    TextObject* card = m_pMJ->GetDetailPanel();
    ASSERT_TRUE(card);
    // The card exists already, so it is reused and its texts are drawn again, but the buttons that
    // come with a newly made card are left out.
    ShowCardOf(0);
    EXPECT_EQ(m_pMJ->GetDetailPanel(), card);
    EXPECT_FALSE(m_pMJ->GetClearScoreButton());
    EXPECT_EQ(m_pMJ->GetDetailTexts().size(), 13u);
    m_pMJ->PlaceDetailNearPoint(kMe, 300, 300);  // no button to show: nothing breaks
    // Goes through the ids to make sure that no shop or pay button was made out of reach of the
    // getters.
    for (DWORD id = 1; id < kIdScan; ++id)
        if (auto* b = dynamic_cast<Button*>(m_pMJ->FindObjectById(id))) {
            EXPECT_NE(b->GetClickMessage().message, static_cast<DWORD>(NM_PROPS_SHOP));
            EXPECT_NE(b->GetClickMessage().message, static_cast<DWORD>(NM_PAY_PAGE));
        }
}

// ---------------------------------------------------------------- pages

// Offline a page opens on a short-lived thread of its own.
class MJGameFramePages : public MJGameFrameTest {};

TEST_F(MJGameFramePages, PagesGoToTheHallOnlineAndToTheLauncherOffline) {
    ASSERT_TRUE(StartMJ());
    CWebSettings web;
    web.SetShopHost("shop.example.com");
    m_pMJApp->SetWebSettings(web);
    // Shared by the test and the opener threads, so urls may be touched only with the lock held.
    struct Opened {
        std::mutex lock;
        std::vector<std::string> urls;
    };
    auto opened = std::make_shared<Opened>();
    // The launcher holds its own share of the record, so a late opener thread still writes to live
    // memory. The launcher that was set before is kept and put back at the end.
    const PlatWebLauncher previous = PlatSetWebLauncher([opened](const std::vector<std::string>& argv) {
        std::lock_guard<std::mutex> hold(opened->lock);
        // Expects the program and the address. Any other count is stored as text, so the
        // comparison of the addresses fails and shows what arrived.
        opened->urls.push_back(argv.size() == 2 ? argv[1] : "(argv of " + std::to_string(argv.size()) + ")");
        return true;
    });
    // The opener runs on a thread of its own: polled for up to 20 s of real time.
    auto waitOpened = [&](size_t n) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < until) {
            {
                // Held just for the look at the size and released before the pause, otherwise the
                // opener could not add its entry.
                std::lock_guard<std::mutex> hold(opened->lock);
                if (opened->urls.size() >= n) return;
            }
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    };
    // An address without a scheme gets https in front, one that has a scheme is passed on as it
    // is.
    const struct {
        const char* pay;  // the [ADVERT] Pay setting
        const char* payUrl;
    } cases[] = {
        {"pay.example.com", "https://pay.example.com"},
        {"https://pay.example.com/charge", "https://pay.example.com/charge"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pay);
        WritePrivateProfileString("ADVERT", "Pay", c.pay, m_pMJApp->GetAppIniPath());
        m_pMJApp->hall.clear();
        m_pMJApp->SetOffline(FALSE);
        m_pMJ->OpenPayPage();
        m_pMJ->OpenPropsShopPage();
        m_pMJ->OpenClothesShop(7);
        EXPECT_EQ(m_pMJApp->hall,
                  (std::vector<std::string>{"1 " + std::string(c.payUrl), "1 https://shop.example.com/props",
                                            "1 https://shop.example.com/?clothesid=7"}));

        m_pMJApp->hall.clear();
        m_pMJApp->SetOffline(TRUE);
        {
            std::lock_guard<std::mutex> hold(opened->lock);
            opened->urls.clear();
        }
        // One at a time: each page opens on a thread of its own.
        m_pMJ->OpenPayPage();
        // Waiting after each page keeps the order fixed; threads running side by side could add
        // their entries in any order.
        waitOpened(1);
        m_pMJ->OpenPropsShopPage();
        waitOpened(2);
        m_pMJ->OpenClothesShop(7);
        waitOpened(3);
        EXPECT_TRUE(m_pMJApp->hall.empty());
        std::lock_guard<std::mutex> hold(opened->lock);
        EXPECT_EQ(opened->urls, (std::vector<std::string>{c.payUrl, "https://shop.example.com/props",
                                                          "https://shop.example.com/?clothesid=7"}));
    }
    // Without a host nothing opens.
    m_pMJApp->SetOffline(FALSE);
    m_pMJApp->hall.clear();
    // An empty Pay entry and default web settings take the address from both pages.
    WritePrivateProfileString("ADVERT", "Pay", "", m_pMJApp->GetAppIniPath());
    m_pMJApp->SetWebSettings(CWebSettings());
    m_pMJ->OpenPayPage();
    m_pMJ->OpenPropsShopPage();
    EXPECT_TRUE(m_pMJApp->hall.empty());
    // Leaves time for anything still on its way before the launcher is put back.
    Run(50);
    PlatSetWebLauncher(previous);
}

// ---------------------------------------------------------------- pop-ups

TEST_F(MJGameFrameTest, TheAutoPlayPictureStands35AboveTheTablesMiddleAndLoopsWhileShown) {
    ASSERT_TRUE(StartMJ());
    // The first call makes the picture even when it asks for hiding, so the object can be checked
    // before it is ever shown.
    m_pMJ->ShowAutoPlay(FALSE);
    BaseObject* anim = m_pMJ->GetAutoPlay();
    ASSERT_TRUE(anim);
    EXPECT_FALSE(anim->IsVisible());
    EXPECT_EQ(anim->GetZ(), 52000.0);
    RECT g = m_pMJ->Game();
    EXPECT_EQ(anim->GetX(), g.left + (g.right - g.left) / 2);
    // With the table from 25 to 764 this is 25 + 369 - 35 = 359.
    EXPECT_EQ(anim->GetY(), g.top + (g.bottom - g.top) / 2 - 35);
    m_pMJ->ShowAutoPlay(TRUE);
    // Showing reuses the object made by the first call.
    EXPECT_EQ(m_pMJ->GetAutoPlay(), anim);
    EXPECT_TRUE(anim->IsVisible());
    auto* picture = dynamic_cast<PictureObject*>(anim);
    ASSERT_TRUE(picture);
    Run(1000);
    // The animation has run for a while here, so a different frame 150 later means that it is
    // still going on.
    const DWORD frame = picture->GetFrame();
    Run(150);
    EXPECT_NE(picture->GetFrame(), frame);
    m_pMJ->ShowAutoPlay(FALSE);
    EXPECT_FALSE(anim->IsVisible());
    // Hiding has to stop the animation too, not merely make it invisible: the frame number must
    // not move any more.
    const DWORD stopped = picture->GetFrame();
    Run(500);
    EXPECT_EQ(picture->GetFrame(), stopped);
    // A layout keeps it above the middle of the new table.
    PressSplitter();
    g = m_pMJ->Game();
    EXPECT_EQ(anim->GetX(), g.left + (g.right - g.left) / 2);
    EXPECT_EQ(anim->GetY(), g.top + (g.bottom - g.top) / 2 - 35);
}

TEST_F(MJGameFrameTest, AnExitRequestSlidesOneBoxPerUserIntoTheCorner) {
    ASSERT_TRUE(StartMJ());
    SeatPlayers();
    // User 600 is in the room but in no seat, so the name for the request has to be found among
    // the room's users.
    m_pMJApp->RoomUser(0).SetWord<PlayerRecord::kOffUserId>(600);
    m_pMJApp->RoomUser(0).SetText<PlayerRecord::kOffName, PlayerRecord::kNameSize>("<b>旁观");

    auto unknown = ExitRequestBody(999, "走了");
    // An id that is neither seated nor in the room gives no box, and the notice counter stays at
    // its start value of 1.
    m_pMJ->ShowExitRequest(unknown.data(), static_cast<DWORD>(unknown.size()));
    EXPECT_TRUE(Boxes<CExitRequestBox>().empty());
    EXPECT_EQ(m_pMJ->GetIntProperty(50012), 1);

    auto first = ExitRequestBody(kOther, "有急事");
    m_pMJ->ShowExitRequest(first.data(), static_cast<DWORD>(first.size()));
    auto boxes = Boxes<CExitRequestBox>();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->GetSeconds(), 30);
    EXPECT_EQ(boxes[0]->GetZ(), 90020.0);
    Run(3000);
    EXPECT_NEAR(boxes[0]->GetRight(), 1024 - 4, 1.0);
    EXPECT_NEAR(boxes[0]->GetBottom(), 768, 1.0);

    // The same user again: still one box, with the new reason; a room user gets a box of his own.
    auto again = ExitRequestBody(kOther, "真的有急事");
    m_pMJ->ShowExitRequest(again.data(), static_cast<DWORD>(again.size()));
    auto watcher = ExitRequestBody(600, "<c=255>看完了");
    m_pMJ->ShowExitRequest(watcher.data(), static_cast<DWORD>(watcher.size()));
    Run(100);
    // Fetched again because the repeated request changed the set of boxes; pointers from the
    // earlier list should not be used.
    boxes = Boxes<CExitRequestBox>();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0]->GetReason(), CString("真的有急事"));
    // The repeated request takes a new depth as well: the counter goes from 2 to 3 for it and to 4
    // for the watcher, hence 90030 and 90040.
    EXPECT_EQ(boxes[0]->GetZ(), 90030.0);
    EXPECT_EQ(boxes[1]->GetZ(), 90040.0);
    // Names are not markup in the request line.
    EXPECT_EQ(std::string(boxes[1]->GetRequestLine()).find("<b>"), std::string::npos);
}

}  // namespace
