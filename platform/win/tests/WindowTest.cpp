// Window records: handles, geometry, visibility states, focus, titles,
// finding, metrics and the object model's host.
#include "platform/base/MessageBox.h"
#include "platform/win/WindowHost.h"
#include "platform/win/tests/WinTestSupport.h"

TEST_F(WinTest, HandlesAreThirtyTwoBitIds) {
    CRecorder rec;
    HWND h = Make(&rec, WS_POPUP, 0, 0, 10, 10);
    DWORD id = HandleToUlong(h);
    EXPECT_NE(id, 0u);
    // The handle is the id itself widened with zeros, not the address of a record.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(h), static_cast<uintptr_t>(id));
    EXPECT_EQ(UlongToHandle(id), h);
    EXPECT_TRUE(IsWindow(UlongToHandle(id)));
    for (HWND junk : {static_cast<HWND>(nullptr), HWND_TOPMOST, HWND_NOTOPMOST, HWND_MESSAGE, HWND_BOTTOM,
                      UlongToHandle(id + 1000)})
        EXPECT_FALSE(IsWindow(junk));
    // The low half equals a live id, so a lookup that merely cut the handle to 32 bits would
    // accept it.
    EXPECT_FALSE(IsWindow(reinterpret_cast<HWND>((uintptr_t{1} << 32) | id)));  // not a 32-bit id
}

TEST_F(WinTest, CoordinatesOfNestedChildren) {
    CRecorder a, b, c;
    HWND top = Make(&a, WS_POPUP | WS_VISIBLE, 100, 50, 400, 300);
    HWND mid = Make(&b, WS_CHILD | WS_VISIBLE, 10, 20, 200, 200, top);
    HWND leaf = Make(&c, WS_CHILD | WS_VISIBLE, 5, 6, 30, 40, mid);
    RECT r;
    ASSERT_TRUE(GetWindowRect(leaf, &r));
    // Each level adds its own offset: 100 + 10 + 5 = 115 across and 50 + 20 + 6 = 76 down.
    EXPECT_EQ(r.left, 115);
    EXPECT_EQ(r.top, 76);
    EXPECT_EQ(r.right, 145);
    EXPECT_EQ(r.bottom, 116);
    ASSERT_TRUE(GetClientRect(leaf, &r));
    EXPECT_EQ(r.right, 30);
    EXPECT_EQ(r.bottom, 40);
    POINT p{1, 2};
    ClientToScreen(leaf, &p);
    EXPECT_EQ(p.x, 116);
    EXPECT_EQ(p.y, 78);
    // The point is now on the screen at (116, 78) and mid's corner is at (110, 70), which leaves
    // (6, 8).
    ScreenToClient(mid, &p);
    EXPECT_EQ(p.x, 6);
    EXPECT_EQ(p.y, 8);
    EXPECT_EQ(GetParent(leaf), mid);
    EXPECT_EQ(GetParent(top), nullptr);

    c.only = {WM_SIZE};
    // The creation was recorded before the filter was set, so the log is emptied here.
    c.log.clear();
    MoveWindow(leaf, 0, 0, 30, 40, TRUE);  // moved only
    MoveWindow(leaf, 0, 0, 31, 40, TRUE);
    // The first call changes the position but keeps 30 by 40, which must send no WM_SIZE; only the
    // step to a width of 31 does.
    ASSERT_EQ(c.log.size(), 1u);
    EXPECT_EQ(c.log[0].lParam, MAKELPARAM(31, 40));
}

TEST_F(WinTest, MinMaxInfoBoundsTheSizeAndGivesTheMaximisedRectangle) {
    CRecorder rec;
    // Set before Make, since the limits are asked for during creation as well: the 100 wide window
    // below comes out 300 wide.
    rec.answer = [](HWND, UINT m, WPARAM, LPARAM l, LRESULT* r) {
        if (m != WM_GETMINMAXINFO) return false;
        auto* mmi = reinterpret_cast<MINMAXINFO*>(l);
        mmi->ptMaxSize = POINT{800, 600};
        mmi->ptMaxPosition = POINT{5, 6};
        mmi->ptMinTrackSize = POINT{300, 200};
        mmi->ptMaxTrackSize = POINT{1000, 700};
        *r = 0;
        return true;
    };
    HWND h = Make(&rec, WS_POPUP | WS_VISIBLE, 10, 10, 100, 100);
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_EQ(r.right - r.left, 300);  // held at creation too
    SetWindowPos(h, nullptr, 0, 0, 2000, 2000, SWP_NOMOVE | SWP_NOZORDER);
    GetWindowRect(h, &r);
    // The 2000 by 2000 asked for is cut to the largest tracking size, 1000 by 700.
    EXPECT_EQ(r.right - r.left, 1000);
    EXPECT_EQ(r.bottom - r.top, 700);
    // This lies within the limits and becomes the rectangle that SW_RESTORE must bring back, with
    // its right edge at 40 + 400 = 440.
    SetWindowPos(h, nullptr, 40, 50, 400, 300, SWP_NOZORDER);

    rec.only = {WM_SIZE};
    rec.log.clear();
    ShowWindow(h, SW_SHOWMAXIMIZED);
    EXPECT_TRUE(IsZoomed(h));
    GetWindowRect(h, &r);
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.top, 6);
    // The maximised rectangle is ptMaxPosition plus ptMaxSize: 5 + 800 = 805 and 6 + 600 = 606.
    EXPECT_EQ(r.right, 805);
    EXPECT_EQ(r.bottom, 606);
    ShowWindow(h, SW_RESTORE);
    EXPECT_FALSE(IsZoomed(h));
    GetWindowRect(h, &r);
    EXPECT_EQ(r.left, 40);
    EXPECT_EQ(r.right, 440);
    std::vector<RecMsg> want = {{h, WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(800, 600)},
                                {h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(400, 300)}};
    EXPECT_EQ(rec.log, want);
}

TEST_F(WinTest, MinimisedWindowHasNoClientAreaNoPaintAndTellsTheObjectModel) {
    CRecorder rec;
    rec.only = {WM_SIZE, WM_PAINT};
    HWND h = Make(&rec, WS_POPUP | WS_VISIBLE, 0, 0, 120, 80);
    // Gets the first paint out of the way, so that the single WM_PAINT expected at the end can
    // come only from the restore.
    Pump();
    SetAppMainWindow(h);
    EXPECT_EQ(GetAppMainWindow(), h);
    rec.log.clear();
    ShowWindow(h, SW_SHOWMINIMIZED);
    EXPECT_TRUE(IsIconic(h));
    EXPECT_TRUE(GetWindowHost()->IsMainWindowIconic());
    RECT r;
    GetClientRect(h, &r);
    EXPECT_TRUE(IsRectEmpty(&r));
    // Asks for a paint while minimised; the Pump after it must deliver none, or a WM_PAINT would
    // stand between the two WM_SIZE entries.
    InvalidateRect(h, nullptr, FALSE);
    Pump();
    ShowWindow(h, SW_RESTORE);
    EXPECT_FALSE(GetWindowHost()->IsMainWindowIconic());
    Pump();
    std::vector<UINT> want = {WM_SIZE, WM_SIZE, WM_PAINT};
    EXPECT_EQ(rec.Messages(), want);
    EXPECT_EQ(rec.log[0].wParam, SIZE_MINIMIZED);
    EXPECT_EQ(rec.log[1].lParam, MAKELPARAM(120, 80));
    DestroyWindow(h);
    // Destroying the main window also clears the stored handle, so it does not go on naming a dead
    // window.
    EXPECT_EQ(GetAppMainWindow(), nullptr);
}

TEST_F(WinTest, FocusMovesWithItsMessages) {
    std::vector<RecMsg> got;
    CRecorder a, b;
    a.only = b.only = {WM_SETFOCUS, WM_KILLFOCUS};
    // One log for both windows, because the order between them is part of what is checked.
    a.sink = b.sink = &got;
    HWND ha = Make(&a, WS_POPUP, 0, 0, 10, 10);
    HWND hb = Make(&b, WS_CHILD, 0, 0, 5, 5, ha);
    // SetFocus returns the window that had the focus before, here none.
    EXPECT_EQ(SetFocus(ha), nullptr);
    EXPECT_EQ(SetFocus(hb), ha);
    EXPECT_EQ(SetFocus(hb), hb);  // nothing sent
    EXPECT_EQ(GetFocus(), hb);
    SetFocus(nullptr);
    // The loser is told before the winner. WM_KILLFOCUS carries the window that gains the focus
    // and WM_SETFOCUS the one that lost it, with 0 for none.
    std::vector<RecMsg> want = {{ha, WM_SETFOCUS, 0, 0},
                                {ha, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hb), 0},
                                {hb, WM_SETFOCUS, reinterpret_cast<WPARAM>(ha), 0},
                                {hb, WM_KILLFOCUS, 0, 0}};
    EXPECT_EQ(got, want);
    EXPECT_EQ(SetFocus(UlongToHandle(0x7FFFFFF0)), nullptr);
}

TEST_F(WinTest, TitlesAreGbkAndReachTheWindowSystemAsUtf8) {
    CRecorder rec;
    HWND h = Make(&rec, WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    const char* title = "\xd3\xce\xcf\xb7 1";  // U+6E38 U+620F " 1" in GBK
    ASSERT_TRUE(SetWindowText(h, title));
    char buf[16];
    // Two characters of two bytes each, a space and a digit make 6 bytes; lengths count bytes, not
    // characters.
    EXPECT_EQ(GetWindowText(h, buf, sizeof(buf)), 6);
    EXPECT_STREQ(buf, title);
    // Room for 3 bytes and the terminator. The third byte would be the first half of the second
    // character, so only 2 are copied.
    EXPECT_EQ(GetWindowText(h, buf, 4), 2);  // never half a character
    EXPECT_STREQ(buf, "\xd3\xce");
    EXPECT_EQ(GetWindowTextLength(h), 6);
    EXPECT_EQ(std::string(SDL_GetWindowTitle(SdlWindow(h))), U8(u8"游戏 1"));
}

TEST_F(WinTest, FindWindowByClassAndTitle) {
    CRecorder a, b;
    // Made directly because Make gives every window an empty title; the handles are added to
    // m_made by hand so that TearDown destroys them.
    HWND ha = CreateWindowEx(0, kPlainClass, "alpha", WS_POPUP, 0, 0, 10, 10, nullptr, &a);
    HWND hb = CreateWindowEx(0, kPlainClass, "beta", WS_POPUP, 0, 0, 10, 10, nullptr, &b);
    m_made.push_back(ha);
    m_made.push_back(hb);
    EXPECT_EQ(FindWindow("wintestplain", nullptr), ha);  // any case, first made
    EXPECT_EQ(FindWindow(kPlainClass, "beta"), hb);
    EXPECT_EQ(FindWindow(nullptr, "beta"), hb);
    EXPECT_EQ(FindWindow(kPlainClass, "gamma"), nullptr);
    char cls[8];
    // The buffer of 8 takes 7 characters and the terminator, so the class name is cut and the
    // result is the length copied.
    EXPECT_EQ(GetClassName(hb, cls, sizeof(cls)), 7);
    EXPECT_STREQ(cls, "WinTest");
}

TEST_F(WinTest, StylesBecomeWindowSystemFlags) {
    CRecorder a, b;
    HWND popup = Make(&a, WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, kDblClass, WS_EX_TOPMOST);
    HWND framed = Make(&b, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 10, 10);
    Uint32 pf = SDL_GetWindowFlags(SdlWindow(popup));
    Uint32 ff = SDL_GetWindowFlags(SdlWindow(framed));
    EXPECT_TRUE(pf & SDL_WINDOW_BORDERLESS);
    EXPECT_TRUE(pf & SDL_WINDOW_ALWAYS_ON_TOP);
    EXPECT_FALSE(ff & SDL_WINDOW_BORDERLESS);
    EXPECT_TRUE(ff & SDL_WINDOW_RESIZABLE);
    // The zeros are ignored because of the two flags; only the topmost state changes.
    SetWindowPos(popup, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    {
        // The window's record is read directly, so the mutex must be held as in the fixture's own
        // lookups.
        std::lock_guard<std::mutex> lock(winimpl::S().mu);
        EXPECT_FALSE(winimpl::FindLocked(popup)->sdlTopmost);  // told to the window system
    }
    EXPECT_EQ(GetForegroundWindow(), framed);  // the last shown
    EXPECT_TRUE(SetForegroundWindow(popup));
    EXPECT_EQ(GetForegroundWindow(), popup);
    EXPECT_TRUE(FlashWindow(popup, TRUE));  // it was the foreground window
    EXPECT_FALSE(FlashWindow(framed, TRUE));
    ShowWindow(popup, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(popup));
    // Hiding keeps the SDL window, so its flags can still be read.
    EXPECT_FALSE(SDL_GetWindowFlags(SdlWindow(popup)) & SDL_WINDOW_SHOWN);
}

TEST_F(WinTest, AFlashHookTakesTheFlashesOfExistingWindowsUntilRemoved) {
    CRecorder a, b;
    HWND front = Make(&a, WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    HWND child = Make(&b, WS_CHILD | WS_VISIBLE, 0, 0, 5, 5, front);
    std::vector<HWND> flashed;
    // The hook refers to a local vector, so it has to be removed before the test returns.
    SetFlashWindowHook([&flashed](HWND h) { flashed.push_back(h); });
    // A child counts as foreground when its top-level window is, so the expected result is worked
    // out from front.
    EXPECT_EQ(FlashWindow(child, TRUE), GetForegroundWindow() == front ? TRUE : FALSE);
    EXPECT_FALSE(FlashWindow(UlongToHandle(0xFFFFFF0u), TRUE));  // no such window: nothing
    SetFlashWindowHook(nullptr);
    FlashWindow(front, TRUE);
    // Just one entry: the unknown handle never reached the hook, and the flash of front came after
    // its removal.
    EXPECT_EQ(flashed, std::vector<HWND>{child});
}

TEST_F(WinTest, ScreenWorkAreaAndFixedMetrics) {
    int width = GetSystemMetrics(SM_CXSCREEN);  // starts video when nothing did yet
    SDL_Rect b;
    // SDL can report display bounds only once video is running, so the metric above has to be
    // asked first.
    ASSERT_EQ(SDL_GetDisplayBounds(0, &b), 0);
    EXPECT_EQ(width, b.w);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), b.h);
    RECT work;
    ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &b), 0);
    EXPECT_EQ(work.right - work.left, b.w);
    // The caption height and the double-click time are fixed values, whatever display SDL reports.
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 19);
    EXPECT_EQ(GetDoubleClickTime(), 500u);
    EXPECT_FALSE(SystemParametersInfo(0x1234, 0, &work, 0));
}

TEST_F(WinTest, MessageBoxesNeverBlockATest) {
    std::string seen;
    // With a hook set, its return value is the answer to the box. It writes to a local string, so
    // it is removed before the test ends.
    SetMessageBoxHook([&](const char* text, const char*, UINT) {
        seen = text;
        return IDNO;
    });
    EXPECT_EQ(MessageBox(nullptr, "question", "caption", MB_YESNO), IDNO);
    EXPECT_EQ(seen, "question");
    SetMessageBoxHook(nullptr);
    // Offscreen: no box to show, the default button answers.
    EXPECT_EQ(MessageBox(nullptr, "text", "caption", MB_YESNO | MB_DEFBUTTON2), IDNO);
    // With no default button named the first one answers, so OK here, while MB_DEFBUTTON2 above
    // picked No, the second.
    EXPECT_EQ(MessageBox(nullptr, "text", "caption", MB_OKCANCEL), IDOK);
}

TEST_F(WinTest, TheObjectModelsHostIsThisLayerUnlessReplaced) {
    CRecorder rec;
    HWND h = Make(&rec, WS_POPUP | WS_VISIBLE, 100, 50, 40, 40);
    POINT p{1, 1};
    EXPECT_TRUE(GetWindowHost()->ClientToScreen(h, &p));
    // The window's left edge at 100 plus 1, the same sum the layer's own ClientToScreen makes.
    EXPECT_EQ(p.x, 101);
    RECT clip{110, 60, 130, 80};
    GetWindowHost()->ClipCursor(&clip);
    RECT back;
    GetWindowHost()->GetClipCursor(&back);
    EXPECT_EQ(back.left, 110);
    EXPECT_EQ(back.bottom, 80);
    GetWindowHost()->ClipCursor(nullptr);
}
