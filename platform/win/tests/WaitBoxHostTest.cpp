// The wait box presented by the user-interface thread: in its own window
// before the main window exists, over the main window after it, from inside
// a blocking wait while another thread changes it; and the runner's paths.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/win/AppRunner.h"
#include "platform/win/WaitBoxHost.h"
#include "platform/win/WinImpl.h"
#include "platform/win/Window.h"

namespace {

// A box of one colour that another thread switches.
class CSolidBox : public IWaitBoxSource {
public:
    // Counts the call before looking at bShown, so nRenders also grows on calls that draw nothing.
    // A FALSE return leaves the pixel buffer untouched.
    BOOL RenderWaitBox(uint32_t* p, int w, int h) override {
        ++nRenders;
        if (!bShown.load()) return FALSE;
        std::fill(p, p + w * h, color.load());
        return TRUE;
    }
    // Atomic because a test's second thread sets these and polls nRenders while the user-interface
    // thread is rendering.
    std::atomic<bool> bShown{false};
    std::atomic<uint32_t> color{0x112233};
    std::atomic<int> nRenders{0};
};

// Reads one pixel back from the window's SDL surface as 0xRRGGBB. 0xDEADBEEF stands for any
// failure; its top byte is set, which a real result never has, so it cannot match an expected
// colour.
uint32_t WaitSurfacePixel(HWND hWnd, int x, int y) {
    SDL_Window* win = nullptr;
    {
        // The lookup needs the mutex; the block ends before the SDL call so that the lock is not
        // held across it.
        std::lock_guard<std::mutex> lock(winimpl::S().mu);
        auto w = winimpl::FindLocked(hWnd);
        if (w) win = w->sdl;
    }
    if (win == nullptr) return 0xDEADBEEF;
    SDL_Surface* s = SDL_GetWindowSurface(win);
    if (s == nullptr || s->format->BytesPerPixel != 4) return 0xDEADBEEF;
    // The pitch is in bytes, so it is divided by 4 to count pixels. With a pitch of 2560, the
    // point (2, 2) is index 2 * 2560 / 4 + 2 = 1282.
    uint32_t v = static_cast<uint32_t*>(s->pixels)[y * s->pitch / 4 + x];
    Uint8 r, g, b;
    SDL_GetRGB(v, s->format, &r, &g, &b);
    return static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | b;
}

class WaitBoxHost : public ::testing::Test {
protected:
    void TearDown() override {
        // The source goes first: the test's box was a local and is already destroyed here, so
        // draining the queue must not render from it.
        PlatSetWaitBoxSource(nullptr, 0);
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
        SetAppMainWindow(nullptr);
    }
};

TEST_F(WaitBoxHost, OwnWindowFirstThenOverTheMainWindowAndItsPixelsBack) {
    CSolidBox box;
    PlatSetWaitBoxSource(&box, GetCurrentThreadId());
    // Set before the change is announced, so that the present which follows finds the box shown.
    box.bShown = true;
    PlatWaitBoxChanged();
    PlatPresentWaitBox();
    RECT r{};
    HWND hBox = nullptr;
    ASSERT_EQ(PlatGetWaitBoxPlace(&r, &hBox), WAITBOX_OWN_WINDOW);
    EXPECT_EQ(r.right - r.left, WAITBOX_WIDTH);
    EXPECT_EQ(r.left, (GetSystemMetrics(SM_CXSCREEN) - WAITBOX_WIDTH) / 2);
    EXPECT_EQ(WaitSurfacePixel(hBox, 5, 5), 0x112233u);

    // The main window appears, painted grey: the box moves over it.
    WNDCLASS cls{};
    cls.lpszClassName = "WaitBoxMain";
    RegisterClass(&cls);
    HWND hMain = CreateWindowEx(0, "WaitBoxMain", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr);
    ASSERT_NE(hMain, nullptr);
    SetAppMainWindow(hMain);
    winimpl::SyncSdlWindows();
    HDC dc = GetDC(hMain);
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP bm = CreateCompatibleBitmap(dc, 640, 480);
    std::vector<uint32_t> grey(640 * 480, 0x808080);
    SetBitmapBits(bm, static_cast<DWORD>(grey.size() * 4), grey.data());
    SelectObject(mem, bm);
    BitBlt(dc, 0, 0, 640, 480, mem, 0, 0, SRCCOPY);
    ReleaseDC(hMain, dc);
    PlatPresentWaitBox();
    ASSERT_EQ(PlatGetWaitBoxPlace(&r, nullptr), WAITBOX_OVER_MAIN);
    // The window stands at 0,0 and has no frame, so r serves below both as a place on the screen
    // and as coordinates in the window's surface.
    EXPECT_EQ(r.left, (640 - WAITBOX_WIDTH) / 2);
    EXPECT_EQ(WaitSurfacePixel(hMain, r.left + 1, r.top + 1), 0x112233u);
    EXPECT_EQ(WaitSurfacePixel(hMain, 2, 2), 0x808080u);

    // The window draws again under the box: the box stays on top.
    dc = GetDC(hMain);
    // No PlatPresentWaitBox follows this draw, so the check below holds only if the drawing path
    // itself keeps the box on top.
    BitBlt(dc, 0, 0, 640, 480, mem, 0, 0, SRCCOPY);
    ReleaseDC(hMain, dc);
    EXPECT_EQ(WaitSurfacePixel(hMain, r.left + 1, r.top + 1), 0x112233u);

    // Hidden: the window's own pixels come back.
    box.bShown = false;
    PlatWaitBoxChanged();
    PlatPresentWaitBox();
    EXPECT_EQ(PlatGetWaitBoxPlace(nullptr, nullptr), WAITBOX_NONE);
    // r still holds the box's last place, since the call above was given no rectangle to fill.
    EXPECT_EQ(WaitSurfacePixel(hMain, r.left + 1, r.top + 1), 0x808080u);
    // The DC goes before the bitmap: under Win32 rules a bitmap still selected into a DC cannot be
    // deleted.
    DeleteDC(mem);
    DeleteObject(bm);
    DestroyWindow(hMain);
}

TEST_F(WaitBoxHost, ABlockingWaitPresentsChangesAndDispatchesNothing) {
    CSolidBox box;
    PlatSetWaitBoxSource(&box, GetCurrentThreadId());
    PlatPresentWaitBox();
    CEvent done(FALSE, TRUE);
    std::thread owner([&] {
        box.bShown = true;
        PlatWaitBoxChanged();
        // Wait until the user-interface thread has drawn it, then change again.
        for (int i = 0; i < 1000 && PlatGetWaitBoxPlace(nullptr, nullptr) != WAITBOX_OWN_WINDOW; ++i) {
            CEvent never;
            never.Wait(2);
        }
        // Read before the change is announced; read after it, the new render could already be
        // counted and the loop would wait for another.
        int before = box.nRenders.load();
        box.color = 0x445566;
        PlatWaitBoxChanged();
        for (int i = 0; i < 1000 && box.nRenders.load() == before; ++i) {
            CEvent never;
            never.Wait(2);
        }
        done.SetEvent();
    });
    CEvent* events[1] = {&done};
    // EXPECT and not ASSERT: returning here would destroy a thread that is still joinable, which
    // ends the process, so join must be reached.
    EXPECT_EQ(PlatWaitForEvents(events, 1, 10000), WAIT_OBJECT_0);
    owner.join();
    HWND hBox = nullptr;
    ASSERT_EQ(PlatGetWaitBoxPlace(nullptr, &hBox), WAITBOX_OWN_WINDOW);
    EXPECT_EQ(WaitSurfacePixel(hBox, 0, 0), 0x445566u);
    // The loop's wake-up is still queued: nothing was dispatched in the wait.
    MSG m;
    EXPECT_TRUE(PeekMessage(&m, nullptr, WM_PLAT_WAITBOX_CHANGED, WM_PLAT_WAITBOX_CHANGED, PM_REMOVE));
}

class CRunApp : public CPlatWinApp {
public:
    BOOL InitInstance() override {
        ++nInit;
        if (!bStart) return FALSE;
        // Posted before the message loop runs, so the loop ends without waiting and 7 becomes the
        // result of PlatRunApp.
        PostQuitMessage(7);
        return TRUE;
    }
    int ExitInstance() override {
        ++nExit;
        return CPlatWinApp::ExitInstance();
    }
    BOOL bStart = TRUE;
    int nInit = 0;
    int nExit = 0;
};

TEST(AppRunner, ExitInstanceOnEveryPathAndTheCommandLine) {
    char a0[] = "/bin/game";
    char a1[] = "\"31|h|200\"";
    char a2[] = "more";
    char* argv[] = {a0, a1, a2};
    {
        // The inner scope ends the app's life, so that AfxGetApp can be seen to return null before
        // the next app is made.
        CRunApp app;
        EXPECT_EQ(AfxGetApp(), &app);
        EXPECT_EQ(PlatRunApp(3, argv), 7);
        // The program name is left out, the others are joined by one space, and the quotes inside
        // the argument survive as they are.
        EXPECT_STREQ(GetCommandLine(), "\"31|h|200\" more");
        EXPECT_EQ(app.nExit, 1);
    }
    EXPECT_EQ(AfxGetApp(), nullptr);
    CRunApp failing;
    failing.bStart = FALSE;
    // A failed InitInstance gives 1, and ExitInstance still runs once. The array holds three
    // strings as before; the count of 1 is what makes the command line empty.
    EXPECT_EQ(PlatRunApp(1, argv), 1);
    EXPECT_STREQ(GetCommandLine(), "");
    EXPECT_EQ(failing.nExit, 1);
}

}  // namespace
