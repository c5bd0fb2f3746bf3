// The wait box's state on the thread that owns it (gradient, rotation,
// segments, display timer, skin), its drawing, and the communication
// thread's routing and stop.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include "framework/app/CommDlg.h"
#include "framework/app/GameCommThread.h"
#include "net/YskSocket.h"
#include "platform/base/Clock.h"
#include "platform/base/Sync.h"
#include "platform/font/PlatFont.h"
#include "platform/win/Window.h"
#include "testsupport/ImageFixtures.h"
#include "testsupport/LogCapture.h"

// fontconfig keeps a few blocks from parsing the system configuration and
// never frees them (the wait box's font loads it); sanitized runs are told
// so. Its frames carry no frame pointers, so the library is named.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

COLORREF Rgb(int r, int g, int b) {
    return static_cast<COLORREF>(r | g << 8 | b << 16);
}

void Pump() {
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
}

TEST(WaitBar, GradientFromForegroundToBackground) {
    struct Case {
        const char* name;
        COLORREF fg, bg;
        COLORREF want[6];
    } cases[] = {
        {"defaults",
         WAITBAR_DEFAULT_FG,
         WAITBAR_DEFAULT_BG,
         {Rgb(115, 148, 65), Rgb(92, 122, 52), Rgb(69, 96, 39), Rgb(46, 70, 26), Rgb(69, 96, 39),
          Rgb(92, 122, 52)}},
        {"foreground equal to background",
         Rgb(9, 8, 7),
         Rgb(9, 8, 7),
         {Rgb(9, 8, 7), Rgb(9, 8, 7), Rgb(9, 8, 7), Rgb(9, 8, 7), Rgb(9, 8, 7), Rgb(9, 8, 7)}},
        // Steps round toward zero on both sides of the background.
        {"lighter foreground, mixed channels",
         Rgb(200, 0, 10),
         Rgb(100, 10, 10),
         {Rgb(101, 9, 10), Rgb(134, 6, 10), Rgb(167, 3, 10), Rgb(200, 0, 10), Rgb(167, 3, 10),
          Rgb(134, 6, 10)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CWaitBar bar;
        bar.SetColors(c.fg, c.bg);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(bar.GetColor(i), c.want[i]) << i;
    }
}

TEST(WaitBar, SixSegmentsTheLastToTheEdge) {
    CWaitBar bar;
    bar.SetColors(Rgb(0, 0, 0), Rgb(255, 255, 255));
    std::vector<uint32_t> px(295 * 14, 0xABCDEF);
    bar.Paint(px.data(), 295, RECT{0, 0, 295, 14});
    auto at = [&](int x, int y) { return px[static_cast<size_t>(y) * 295 + static_cast<size_t>(x)]; };
    auto pix = [](COLORREF c) { return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF); };
    // 295 / 6 = 49: five segments of 49 and the last of 50.
    for (int i = 0; i < 6; ++i) {
        int left = i * 49;
        int right = i == 5 ? 295 : left + 49;
        EXPECT_EQ(at(left, 0), pix(bar.GetColor(i))) << i;
        EXPECT_EQ(at(right - 1, 13), pix(bar.GetColor(i))) << i;
    }
    // Vertical: by height, the last to the bottom.
    bar.m_nOrientation = 0;
    std::vector<uint32_t> col(10 * 20, 0);
    bar.Paint(col.data(), 10, RECT{0, 0, 10, 20});
    EXPECT_EQ(col[0], pix(bar.GetColor(0)));
    EXPECT_EQ(col[static_cast<size_t>(3 * 10)], pix(bar.GetColor(1)));
    EXPECT_EQ(col[static_cast<size_t>(19 * 10 + 9)], pix(bar.GetColor(5)));
}

class CommDlgFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_log.Folder().Write("skin.ini", m_skin);
        ASSERT_TRUE(m_dlg.Create(nullptr, m_log.Folder().Win("skin.ini").c_str()));
    }
    void TearDown() override {
        m_dlg.Destroy();
        Pump();
    }
    void Advance(DWORD ms) {
        m_log->AdvanceMs(ms);
        Pump();
    }
    std::string m_skin = "[BitmapResource]\r\nCommDlgBK=bk.bmp\r\n";
    mjtest::CLogCapture m_log;
    CCommDlg m_dlg;
};

TEST_F(CommDlgFixture, ShownTextHidesAfterItsSecondsAndTheBarTurnsOnlyWhileShown) {
    EXPECT_FALSE(m_dlg.IsShown());
    m_dlg.ShowWaitText("正在连接游戏服务器......", 3);
    EXPECT_TRUE(m_dlg.IsShown());
    EXPECT_EQ(m_dlg.GetBarCopy().GetForePosition(), 3);
    Advance(200);
    EXPECT_EQ(m_dlg.GetBarCopy().GetForePosition(), 4);
    for (int i = 0; i < 5; ++i) Advance(200);
    EXPECT_EQ(m_dlg.GetBarCopy().GetForePosition(), 3);  // round the six
    Advance(3000 - 1200 - 1);
    EXPECT_TRUE(m_dlg.IsShown());
    Advance(1);
    EXPECT_FALSE(m_dlg.IsShown());
    EXPECT_FALSE(m_dlg.GetBarCopy().IsTimerRunning());
    int nPos = m_dlg.GetBarCopy().GetForePosition();
    Advance(1000);
    EXPECT_EQ(m_dlg.GetBarCopy().GetForePosition(), nPos);

    // 0 seconds: until it is hidden.
    m_dlg.ShowWaitText("x", 0);
    Advance(60000);
    EXPECT_TRUE(m_dlg.IsShown());
    m_dlg.Hide();
    EXPECT_FALSE(m_dlg.IsShown());
}

TEST_F(CommDlgFixture, SkinWithoutColoursTakesTheDefaultsAndAMissingBitmapTheFace) {
    CWaitBar bar = m_dlg.GetBarCopy();
    EXPECT_EQ(bar.GetForeground(), Rgb(46, 70, 26));
    EXPECT_EQ(bar.GetBackground(), Rgb(115, 148, 66));
    EXPECT_FALSE(m_dlg.HasBitmap());
    m_dlg.ShowWaitText("", 0);
    std::vector<uint32_t> px(WAITBOX_WIDTH * WAITBOX_HEIGHT, 0);
    ASSERT_TRUE(m_dlg.RenderWaitBox(px.data(), WAITBOX_WIDTH, WAITBOX_HEIGHT));
    EXPECT_EQ(px[0], 0xF0F0F0u);
    // Bar segment 0 at (7, 52): the colour farthest from the foreground.
    EXPECT_EQ(px[static_cast<size_t>(60 * WAITBOX_WIDTH + 8)], 0x739441u);
}

TEST_F(CommDlgFixture, SkinBitmapBesideTheIniIsStretchedAndColoursRead) {
    // A 2 x 1 picture: red then blue, stretched over the box.
    m_log.Folder().Write("bk.bmp", [] {
        auto b = fixtures::MakeBmp24(2, 1, {0, 0, 255, 255, 0, 0});
        return std::string(b.begin(), b.end());
    }());
    m_log.Folder().Write("skin.ini", m_skin + "[CommColors]\r\nWaitBarfg=255 0 0\r\nWaitBarbg=0 0 255\r\n");
    m_dlg.LoadSkin();
    ASSERT_TRUE(m_dlg.HasBitmap());
    EXPECT_EQ(m_dlg.GetBarCopy().GetForeground(), Rgb(255, 0, 0));
    EXPECT_EQ(m_dlg.GetBarCopy().GetBackground(), Rgb(0, 0, 255));
    m_dlg.ShowWaitText("", 0);
    std::vector<uint32_t> px(WAITBOX_WIDTH * WAITBOX_HEIGHT, 0);
    ASSERT_TRUE(m_dlg.RenderWaitBox(px.data(), WAITBOX_WIDTH, WAITBOX_HEIGHT));
    EXPECT_EQ(px[0], 0xFF0000u);
    EXPECT_EQ(px[WAITBOX_WIDTH - 1], 0x0000FFu);
    // The bar's segment 3 is the foreground.
    EXPECT_EQ(px[static_cast<size_t>(58 * WAITBOX_WIDTH + 7 + 3 * 49)], 0xFF0000u);
}

TEST(CommBox, TextIsCutToWhatTheBoxShowsBetweenCharacters) {
    std::string longText(300, 'a');
    CString fit = MJ_FitWaitText(longText.c_str());
    // 261 pixels of 6-pixel characters: 43 a line, two lines.
    EXPECT_EQ(std::string(fit.GetString()), std::string(43, 'a') + "\n" + std::string(43, 'a'));
    std::string wide;
    for (int i = 0; i < 30; ++i) wide += "字";
    wide = "a" + wide;
    fit = MJ_FitWaitText(wide.c_str());
    std::string s = fit.GetString();
    // 1 + 20 double-byte characters fill 246 pixels; the 21st would pass 261.
    EXPECT_EQ(s.substr(0, s.find('\n')), "a" + wide.substr(1, 2 * 21));
    EXPECT_EQ(s.size(), 1 + 2 * 21 + 1 + 2 * 9u);
}

TEST(CommBox, DrawingShowsTheTextInItsRectangle) {
    CommBoxView view;
    view.bShown = TRUE;
    view.strText = "连接";
    view.bar.SetColors(WAITBAR_DEFAULT_FG, WAITBAR_DEFAULT_BG);
    std::unique_ptr<IGlyphSource> glyphs = CreateFreeTypeGlyphSource();
    ASSERT_NE(glyphs, nullptr);
    std::vector<uint32_t> px(WAITBOX_WIDTH * WAITBOX_HEIGHT, 0);
    MJ_DrawCommBox(view, glyphs.get(), px.data(), WAITBOX_WIDTH, WAITBOX_HEIGHT);
    int nInk = 0;
    int nOutside = 0;
    for (int y = 0; y < 52; ++y)
        for (int x = 0; x < WAITBOX_WIDTH; ++x) {
            bool ink = px[static_cast<size_t>(y * WAITBOX_WIDTH + x)] != 0xF0F0F0u;
            bool inside = x >= 25 && x < 25 + 24 && y >= 19 && y < 19 + 12;
            (inside ? nInk : nOutside) += ink ? 1 : 0;
        }
    EXPECT_GT(nInk, 20);
    EXPECT_EQ(nOutside, 0);
}

// ---------------------------------------------------------------- the thread

class CBusyThread : public CGameCommThread {
public:
    CEvent hold{FALSE, TRUE};
    CEvent entered{FALSE, TRUE};

protected:
    BOOL PreTranslateThreadMessage(const MSG& msg) override {
        if (msg.message != WM_USER + 7) return FALSE;
        entered.SetEvent();
        hold.Wait(INFINITE);
        return TRUE;
    }
};

YskMessage* NewMessage(DWORD dwCode) {
    YskMessage src{};
    src.header.dwCode = dwCode;
    BYTE body[3] = {1, 2, 3};
    src.nBodyLength = 3;
    src.pBody = body;
    auto* pMsg = new YskMessage{};
    CopyMessage(src, *pMsg);
    return pMsg;
}

TEST(CommThread, SocketMessagesBeforeTheTargetAreFreedAfterItForwarded) {
    mjtest::CSocketLogCapture log;
    MSG m;
    // An empty queue: a message left by an earlier test in this process would
    // end every wait below at once.
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
    WNDCLASS cls{};
    cls.lpszClassName = "CommThreadTarget";
    RegisterClass(&cls);
    HWND hTarget = CreateWindowEx(0, "CommThreadTarget", "", 0, 0, 0, 0, 0, HWND_MESSAGE);
    CGameCommThread thread;
    ASSERT_TRUE(thread.Start());
    ASSERT_NE(thread.GetWaitWindow(), nullptr);
    DWORD id = thread.GetThreadId();
    // Freed by the thread (ASan's leak check sees it otherwise).
    ASSERT_TRUE(PostThreadMessage(id, WM_SOCKET_MESSAGE, reinterpret_cast<WPARAM>(new YskConnInfo{}),
                                  reinterpret_cast<LPARAM>(NewMessage(111)), &ReleaseSocketMessage));
    thread.SetTarget(hTarget);
    ASSERT_TRUE(PostThreadMessage(id, WM_SOCKET_MESSAGE, reinterpret_cast<WPARAM>(new YskConnInfo{}),
                                  reinterpret_cast<LPARAM>(NewMessage(222)), &ReleaseSocketMessage));
    // The forwarded one reaches the target's queue; it is the only one.
    bool got = false;
    for (int i = 0; i < 500 && !got; ++i) {
        if (PeekMessage(&m, hTarget, WM_SOCKET_MESSAGE, WM_SOCKET_MESSAGE, PM_REMOVE)) {
            got = true;
            EXPECT_EQ(reinterpret_cast<YskMessage*>(m.lParam)->header.dwCode, 222u);
            FreeSocketMessage(m.wParam, m.lParam);
        } else {
            PlatMsgWaitForEvents(nullptr, 0, 10);
        }
    }
    EXPECT_TRUE(got);
    thread.Stop(COMM_THREAD_STOP_MS);
    EXPECT_EQ(thread.GetThreadId(), 0u);
    EXPECT_FALSE(PeekMessage(&m, hTarget, WM_SOCKET_MESSAGE, WM_SOCKET_MESSAGE, PM_REMOVE));
    DestroyWindow(hTarget);
    EXPECT_EQ(log.Text().find("not ended"), std::string::npos);
}

TEST(CommThread, ASlowThreadIsLoggedAndStillJoined) {
    mjtest::CSocketLogCapture log;
    CBusyThread thread;
    ASSERT_TRUE(thread.Start());
    // Text posted to a thread that ends before taking it is freed with it.
    thread.PostWaitText("never shown", 0);
    ASSERT_TRUE(PostThreadMessage(thread.GetThreadId(), WM_USER + 7, 0, 0));
    ASSERT_TRUE(thread.entered.Wait(5000));
    std::atomic<bool> bStopped{false};
    std::thread releaser([&] {
        // Let it go once the stop has given up waiting and said so.
        for (int i = 0; i < 3000 && log.Text().find("not ended") == std::string::npos; ++i) {
            CEvent never;
            never.Wait(5);
        }
        EXPECT_FALSE(bStopped.load());
        thread.hold.SetEvent();
    });
    thread.Stop(50);
    bStopped.store(true);
    releaser.join();
    EXPECT_NE(log.Text().find("communication thread: not ended 50 ms after the stop; waiting for it"),
              std::string::npos);
    EXPECT_EQ(thread.GetThreadId(), 0u);
}

}  // namespace
