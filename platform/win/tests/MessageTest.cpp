// Queues on one thread: posting, sending, retrieval, dispatch, destruction.
#include "platform/win/tests/WinTestSupport.h"

namespace {

// Counts payloads given back through CountRelease. It is global because the callback has no
// context argument, so the test that uses it sets it to zero first.
int g_released = 0;
// Takes ownership of the string in wParam, so it may be passed only with a message whose wParam
// came from new std::string.
void CountRelease(UINT, WPARAM wParam, LPARAM) {
    ++g_released;
    delete reinterpret_cast<std::string*>(wParam);
}

}  // namespace

TEST_F(WinTest, CreationSendsMinMaxCreateAndSizeThenShowPaints) {
    CRecorder rec;
    // The log then holds just the sequence under test, with WM_SIZE as its third entry, which is
    // read by index below.
    rec.only = {WM_GETMINMAXINFO, WM_CREATE, WM_SIZE, WM_SHOWWINDOW, WM_ACTIVATE, WM_SETFOCUS, WM_PAINT};
    HWND h = Make(&rec, WS_POPUP | WS_VISIBLE, 10, 20, 200, 100);
    ASSERT_TRUE(h);
    Pump();
    std::vector<UINT> want = {WM_GETMINMAXINFO, WM_CREATE,   WM_SIZE, WM_SHOWWINDOW,
                              WM_ACTIVATE,      WM_SETFOCUS, WM_PAINT};
    EXPECT_EQ(rec.Messages(), want);
    EXPECT_EQ(rec.log[2].lParam, MAKELPARAM(200, 100));

    CRecorder refuse;
    // The return value says whether the message was answered. The -1 therefore counts for
    // WM_CREATE alone, where it cancels the creation.
    refuse.answer = [](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
        *r = -1;
        return m == WM_CREATE;
    };
    EXPECT_EQ(Make(&refuse, WS_POPUP, 0, 0, 10, 10), nullptr);
    // A window refused in WM_CREATE still gets its last message, so a handler that cleans up there
    // does so in this case too.
    EXPECT_EQ(refuse.Count(WM_NCDESTROY), 1u);
    EXPECT_EQ(Make(&rec, WS_POPUP, 0, 0, 10, 10, nullptr, "NoSuchClass"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
}

TEST_F(WinTest, PostedMessagesComeInOrderAndFilterByRangeAndWindow) {
    CRecorder a, b;
    HWND ha = Make(&a, WS_POPUP, 0, 0, 10, 10);
    HWND hb = Make(&b, WS_POPUP, 0, 0, 10, 10);
    Pump();
    // The posts alternate between the windows, so the final order shows one common queue and not
    // one queue per window.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(PostMessage(ha, WM_USER + 1, static_cast<WPARAM>(i), 0));
        ASSERT_TRUE(PostMessage(hb, WM_USER + 2, static_cast<WPARAM>(i), 0));
    }
    ASSERT_TRUE(PostThreadMessage(GetCurrentThreadId(), WM_USER + 3, 7, 0));
    MSG m;
    // Finds the first message for hb although one for ha is ahead of it, and leaves it in place;
    // {hb, 0} must still turn up in the final list.
    ASSERT_TRUE(PeekMessage(&m, hb, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.hwnd, hb);
    // The range picks the thread message out from behind six earlier posts. It belongs to no
    // window, so hwnd is null.
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_USER + 3, WM_USER + 3, PM_REMOVE));
    EXPECT_EQ(m.hwnd, nullptr);
    EXPECT_EQ(m.wParam, 7u);
    std::vector<std::pair<HWND, WPARAM>> seen;
    while (PeekMessage(&m, nullptr, WM_USER, WM_USER + 10, PM_REMOVE)) seen.emplace_back(m.hwnd, m.wParam);
    std::vector<std::pair<HWND, WPARAM>> want = {{ha, 0}, {hb, 0}, {ha, 1}, {hb, 1}, {ha, 2}, {hb, 2}};
    EXPECT_EQ(seen, want);
}

TEST_F(WinTest, QuitEndsGetMessageWithItsCodeAfterPostedMessages) {
    CRecorder rec;
    HWND h = Make(&rec, WS_POPUP, 0, 0, 10, 10);
    // Quit is requested before the post and must still come after it, since WM_QUIT is handed out
    // only when no posted message is left.
    PostQuitMessage(42);
    PostMessage(h, WM_USER, 0, 0);
    MSG m;
    ASSERT_EQ(GetMessage(&m, nullptr, 0, 0), TRUE);
    EXPECT_EQ(m.message, static_cast<UINT>(WM_USER));
    while (GetMessage(&m, nullptr, 0, 0)) DispatchMessage(&m);  // WM_CREATE-time paint etc.
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 42u);
    EXPECT_FALSE(PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));  // taken once
    // An invalid window gives -1, not 0, so a loop that tests GetMessage only for nonzero would go
    // on after this error.
    EXPECT_EQ(GetMessage(&m, UlongToHandle(0x7FFFFFF0), 0, 0), -1);
}

TEST_F(WinTest, SendOnTheSameThreadIsADirectCall) {
    CRecorder rec;
    rec.answer = [](HWND, UINT m, WPARAM w, LPARAM l, LRESULT* r) {
        if (m != WM_USER + 5) return false;
        *r = static_cast<LRESULT>(w) + l;
        return true;
    };
    HWND h = Make(&rec, WS_POPUP, 0, 0, 10, 10);
    // No message loop runs here; the answer 40 + 2 comes straight back from the handler.
    EXPECT_EQ(SendMessage(h, WM_USER + 5, 40, 2), 42);
    DWORD_PTR result = 0;
    // The return value only reports success, and the handler's answer, 1 + 2 = 3, comes through
    // the pointer.
    EXPECT_EQ(SendMessageTimeout(h, WM_USER + 5, 1, 2, SMTO_NORMAL, 10, &result), 1);
    EXPECT_EQ(result, 3u);
    char data[] = "hello";
    // The size of 6 counts the terminating zero, which the handler compares too.
    COPYDATASTRUCT cds{14, sizeof(data), data};
    rec.answer = [&](HWND, UINT m, WPARAM, LPARAM l, LRESULT* r) {
        if (m != WM_COPYDATA) return false;
        const auto* got = reinterpret_cast<const COPYDATASTRUCT*>(l);
        *r = got->dwData == 14 && got->cbData == sizeof(data) && !memcmp(got->lpData, "hello", 6);
        return true;
    };
    EXPECT_EQ(SendMessage(h, WM_COPYDATA, reinterpret_cast<WPARAM>(h), reinterpret_cast<LPARAM>(&cds)), 1);
}

TEST_F(WinTest, AMessageToADestroyedWindowFailsCleanly) {
    g_released = 0;
    CRecorder rec;
    HWND h = Make(&rec, WS_POPUP, 0, 0, 10, 10);
    Pump();
    // Queued before the window goes: released, never dispatched.
    ASSERT_TRUE(
        PostMessage(h, WM_USER, reinterpret_cast<WPARAM>(new std::string("queued")), 0, CountRelease));
    // Taken out of the queue, then the window goes before dispatch.
    ASSERT_TRUE(PostMessage(h, WM_USER, reinterpret_cast<WPARAM>(new std::string("taken")), 0, CountRelease));
    // Once removed from the queue, the payload travels with this MSG, and dispatching it is what
    // releases it.
    MSG taken;
    ASSERT_TRUE(PeekMessage(&taken, h, WM_USER, WM_USER, PM_REMOVE));
    rec.log.clear();
    ASSERT_TRUE(DestroyWindow(h));
    // Only the message still in the queue was released by the destruction; the one already taken
    // is untouched.
    EXPECT_EQ(g_released, 1);
    // The window is gone, so no handler runs, but the payload is still released and the count goes
    // to 2.
    EXPECT_EQ(DispatchMessage(&taken), 0);
    EXPECT_EQ(g_released, 2);
    EXPECT_EQ(rec.Count(WM_USER), 0u);

    auto* payload = new std::string("refused");
    EXPECT_FALSE(PostMessage(h, WM_USER, reinterpret_cast<WPARAM>(payload), 0, CountRelease));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    delete payload;  // the poster keeps what a refused post carried
    EXPECT_EQ(g_released, 2);
    EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 0);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(DestroyWindow(h));
    EXPECT_FALSE(PostThreadMessage(0xFFFFFFF0u, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_THREAD_ID);
}

TEST_F(WinTest, DestroyTellsParentThenChildrenAndDropsFocusAndCapture) {
    std::vector<RecMsg> got;
    CRecorder p, c;
    p.only = c.only = {WM_DESTROY, WM_NCDESTROY, WM_KILLFOCUS, WM_CAPTURECHANGED};
    p.sink = c.sink = &got;
    HWND hp = Make(&p, WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HWND hc = Make(&c, WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, hp);
    Pump();
    SetFocus(hc);
    SetCapture(hc);
    // Drops what setting the focus and capture may have recorded, so only the destruction is
    // compared.
    got.clear();
    ASSERT_TRUE(DestroyWindow(hp));
    // Focus and capture go first, while both windows still exist. WM_DESTROY then runs from parent
    // to child and WM_NCDESTROY from child to parent, so a parent's last message comes after its
    // child's.
    std::vector<RecMsg> want = {{hc, WM_KILLFOCUS, 0, 0}, {hc, WM_CAPTURECHANGED, 0, 0},
                                {hp, WM_DESTROY, 0, 0},   {hc, WM_DESTROY, 0, 0},
                                {hc, WM_NCDESTROY, 0, 0}, {hp, WM_NCDESTROY, 0, 0}};
    EXPECT_EQ(got, want);
    EXPECT_FALSE(IsWindow(hc));
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(WinTest, CloseDestroysByDefault) {
    CRecorder rec;
    HWND h = Make(&rec, WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    Pump();
    // The event becomes WM_CLOSE. The recorder does not answer it, so the default handling
    // destroys the window.
    PushWindowEvent(h, SDL_WINDOWEVENT_CLOSE);
    Pump();
    EXPECT_EQ(rec.Count(WM_CLOSE), 1u);
    EXPECT_FALSE(IsWindow(h));
}

TEST_F(WinTest, WindowProcOfTheClassServesWindowsWithoutHandler) {
    struct Local {
        static LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
            if (m == WM_USER + 9) return 99;
            return DefWindowProc(h, m, w, l);
        }
    };
    WNDCLASS cls{0, &Local::Proc, nullptr, nullptr, nullptr, "WinTestProcClass"};
    // A class stays registered after the test, so a repeated run in the same process finds it
    // already there.
    ASSERT_TRUE(RegisterClass(&cls) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS);
    EXPECT_FALSE(RegisterClass(&cls));
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
    // The lower-case name must find the class, as class names ignore case.
    HWND h = CreateWindowEx(0, "wintestprocclass", "", 0, 0, 0, 0, 0, HWND_MESSAGE);
    ASSERT_TRUE(h);
    // Created without Make, so it is entered in the fixture's list by hand.
    m_made.push_back(h);
    EXPECT_EQ(SendMessage(h, WM_USER + 9, 0, 0), 99);
    CRecorder rec;
    // Returns the handler set before, which is null for a window served by its class procedure.
    EXPECT_EQ(SetWindowHandler(h, &rec), nullptr);
    EXPECT_EQ(SendMessage(h, WM_USER + 9, 0, 0), 0);  // the handler object comes first
    // Also detaches rec before it goes out of scope, because the window is still alive at that
    // point.
    EXPECT_EQ(SetWindowHandler(h, nullptr), &rec);
    EXPECT_EQ(FindWindow("WinTestProcClass", nullptr), nullptr);  // message-only windows are not found
}
