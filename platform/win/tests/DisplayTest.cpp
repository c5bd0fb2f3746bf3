/*
 * Checks that screen metrics, the work area and window placement follow a table of made-up
 * displays, whatever screen the machine has. Tests install a one-entry table through the fixture
 * and read it back through the ordinary window calls. The table and the forced placement answer
 * are global, so the fixture resets both after each test.
 */
#include "platform/win/Display.h"
#include "platform/win/tests/WinTestSupport.h"

namespace {

// Puts the table in place for one test and the real display back after it.
class DisplayTest : public WinTest {
protected:
    void SetDisplay(RECT bounds, RECT work) {
        PlatDisplay d{bounds, work};
        PlatSetFakeDisplays(&d, 1);
    }
    void TearDown() override {
        WinTest::TearDown();
        PlatSetFakeDisplays(nullptr, 0);
        // -1 gives the answer back to the video driver; 0 forces it to no.
        PlatForceCanPlaceWindows(-1);
    }
};

RECT WorkArea() {
    RECT r{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &r, 0);
    return r;
}

}  // namespace

TEST_F(DisplayTest, TheFakeDisplayTableIsWhatMetricsAndTheWorkAreaReport) {
    SetDisplay(RECT{0, 0, 1600, 900}, RECT{0, 0, 1600, 860});
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1600);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 900);
    RECT work = WorkArea();
    EXPECT_EQ(work.right, 1600);
    EXPECT_EQ(work.bottom, 860);

    PlatSetFakeDisplays(nullptr, 0);
    SDL_Rect b;
    // Without a table the work area comes from SDL's usable bounds again.
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &b), 0);
    EXPECT_EQ(WorkArea().right - WorkArea().left, b.w);
}

TEST_F(DisplayTest, AHugeDisplayIsTakenAsLargeAsAWindowCanBe) {
    // Left and top are kept and the far edges move: from -50 to 40000 is 40050 wide, so right
    // becomes -50 plus the limit. An inverted rectangle collapses to an empty one at its corner.
    struct Case {
        RECT in;
        RECT out;
    } cases[] = {
        {{0, 0, 1024, 768}, {0, 0, 1024, 768}},
        {{0, 0, 100000, 70000}, {0, 0, kPlatMaxWindowSide, kPlatMaxWindowSide}},
        {{-50, 20, 40000, 600}, {-50, 20, -50 + kPlatMaxWindowSide, 600}},
        {{10, 10, 5, 5}, {10, 10, 10, 10}},
    };
    for (const Case& c : cases) {
        SetDisplay(c.in, c.in);
        RECT work = WorkArea();
        EXPECT_EQ(work.left, c.out.left);
        EXPECT_EQ(work.top, c.out.top);
        EXPECT_EQ(work.right, c.out.right);
        EXPECT_EQ(work.bottom, c.out.bottom);
    }
}

TEST_F(DisplayTest, AWindowMadeMaximisedCoversTheWorkAreaAndItsMaximumHoldsEveryResize) {
    SetDisplay(RECT{0, 0, 1280, 1024}, RECT{0, 30, 1280, 1000});
    CRecorder rec;
    int asked = 0;
    POINT maxTrack{0x7FFF, 0x7FFF};
    // maxTrack is captured by reference, so changing it later changes the answer to the next
    // resize.
    rec.answer = [&](HWND, UINT m, WPARAM, LPARAM l, LRESULT*) {
        if (m == WM_GETMINMAXINFO) {
            ++asked;
            reinterpret_cast<MINMAXINFO*>(l)->ptMaxTrackSize = maxTrack;
        }
        return false;
    };
    // The game window's style: borderless popup, made maximised.
    HWND h = Make(&rec, 0x830a0000, 0, 0, 10, 10);
    ASSERT_TRUE(h);
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 30);
    EXPECT_EQ(r.right, 1280);
    EXPECT_EQ(r.bottom, 1000);
    EXPECT_TRUE(IsZoomed(h));
    EXPECT_EQ(asked, 1);

    maxTrack = POINT{900, 650};
    // Width 1050 is cut to 900, while height 600 is under 650 and stays.
    SetWindowPos(h, HWND_NOTOPMOST, 100, 100, 1050, 600, 0);
    EXPECT_EQ(asked, 2);
    GetWindowRect(h, &r);
    EXPECT_EQ(r.right - r.left, 900);
    EXPECT_EQ(r.bottom - r.top, 600);
    MoveWindow(h, 120, 90, 1000, 1000, TRUE);
    EXPECT_EQ(asked, 3);
    GetWindowRect(h, &r);
    EXPECT_EQ(r.left, 120);
    EXPECT_EQ(r.top, 90);
    EXPECT_EQ(r.right - r.left, 900);
    EXPECT_EQ(r.bottom - r.top, 650);

    // Logs WM_SIZE alone, so the count below proves that minimising sends exactly one.
    rec.only = {WM_SIZE};
    rec.log.clear();
    ShowWindow(h, SW_SHOWMINIMIZED);
    EXPECT_TRUE(IsIconic(h));
    ASSERT_EQ(rec.log.size(), 1u);
    EXPECT_EQ(rec.log[0].wParam, static_cast<WPARAM>(SIZE_MINIMIZED));
}

TEST_F(DisplayTest, PlacingWindowsCanBeForcedOffAsUnderWayland) {
    EXPECT_TRUE(PlatCanPlaceWindows());  // the offscreen driver places them
    PlatForceCanPlaceWindows(0);
    EXPECT_FALSE(PlatCanPlaceWindows());
    PlatForceCanPlaceWindows(-1);
    EXPECT_TRUE(PlatCanPlaceWindows());
}
