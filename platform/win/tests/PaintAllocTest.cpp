// The engine's frame through this layer (its 5 ms timer, which steps every
// 10 ms, invalidated rectangles, WM_PAINT, a copy of the back buffer to the
// window) allocates nothing once warm. This file replaces operator new for the whole binary to
// count (include the counter in exactly one file).
#include "platform/base/Clock.h"
#include "platform/win/WaitBoxHost.h"
#include "platform/win/WinImpl.h"
#include "platform/win/tests/WinTestSupport.h"
#include "testsupport/AllocCounter.h"

namespace {

class CFrameWindow : public IWindowHandler {
public:
    CFrameWindow(int w, int h) : m_w(w), m_h(h) {
        BITMAPINFO bmi{};
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = w;
        bmi.bmiHeader.biHeight = -h;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        m_bitmap = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
        m_dc = CreateCompatibleDC(nullptr);
        m_old = SelectObject(m_dc, m_bitmap);
    }
    ~CFrameWindow() override {
        SelectObject(m_dc, m_old);
        DeleteDC(m_dc);
        DeleteObject(m_bitmap);
    }
    LRESULT WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override {
        if (uMsg == WM_TIMER) {
            // Three dirty rectangles a step, moving about.
            for (int i = 0; i < 3; ++i) {
                int x = static_cast<int>((ticks * 7 + static_cast<unsigned>(i) * 53) % 150);
                RECT r{x, i * 40, x + 30, i * 40 + 25};
                InvalidateRect(hWnd, &r, FALSE);
            }
            ++ticks;
            return 0;
        }
        if (uMsg == WM_PAINT) {
            PAINTSTRUCT ps;
            BeginPaint(hWnd, &ps);
            BitBlt(ps.hdc, 0, 0, m_w, m_h, m_dc, 0, 0, SRCCOPY);
            EndPaint(hWnd, &ps);
            ++paints;
            return 0;
        }
        return DefWindowProc(hWnd, uMsg, wParam, lParam);
    }
    unsigned ticks = 0;
    unsigned paints = 0;

private:
    int m_w, m_h;
    HBITMAP m_bitmap;
    HDC m_dc;
    HGDIOBJ m_old;
};

}  // namespace

TEST_F(WinTest, AnEngineFrameAllocatesNothingOnceWarm) {
    CScopedFakeClock clock;
    CFrameWindow frame(200, 150);
    HWND h = CreateWindowEx(0, kDblClass, "", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 200, 150,
                            nullptr, &frame);
    m_made.push_back(h);
    CRecorder childRec;
    childRec.only = {WM_NULL};  // records nothing
    Make(&childRec, WS_CHILD | WS_VISIBLE, 60, 50, 40, 30, h);
    SetTimer(h, 19840323, 5, nullptr);
    for (int i = 0; i < 50; ++i) {
        clock->AdvanceMs(5);
        Pump();
    }
    long before = g_allocs.load();
    unsigned ticksBefore = frame.ticks;
    unsigned paintsBefore = frame.paints;
    for (int i = 0; i < 200; ++i) {
        clock->AdvanceMs(5);
        Pump();
    }
    long allocs = g_allocs.load() - before;
    EXPECT_EQ(allocs, 0);
    // A second of 5 ms wake-ups: a step and its paint every 10 ms.
    EXPECT_EQ(frame.ticks - ticksBefore, 100u);
    EXPECT_EQ(frame.paints - paintsBefore, 100u);
    KillTimer(h, 19840323);
}

namespace {

// A box that changes colour on every tick, as the turning bar does.
class CTickingBox : public IWaitBoxSource {
public:
    BOOL RenderWaitBox(uint32_t* p, int w, int h) override {
        std::fill(p, p + w * h, 0x203040u + nTick);
        return TRUE;
    }
    uint32_t nTick = 0;
};

}  // namespace

TEST_F(WinTest, TheWaitBoxOverAFrameAllocatesNothingOnceWarm) {
    CScopedFakeClock clock;
    CFrameWindow frame(400, 300);
    HWND h = CreateWindowEx(0, kDblClass, "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, &frame);
    m_made.push_back(h);
    SetAppMainWindow(h);
    winimpl::SyncSdlWindows();
    CTickingBox box;
    PlatSetWaitBoxSource(&box, GetCurrentThreadId());
    SetTimer(h, 19840324, 5, nullptr);
    // Both the window's frames and the box's own changes go through the overlay.
    auto step = [&] {
        clock->AdvanceMs(5);
        ++box.nTick;
        PlatWaitBoxChanged();
        PlatPresentWaitBox();
        Pump();
    };
    for (int i = 0; i < 50; ++i) step();
    ASSERT_EQ(PlatGetWaitBoxPlace(nullptr, nullptr), WAITBOX_OVER_MAIN);
    const uint64_t drawnBefore = PlatWaitBoxPresentCount();
    long before = g_allocs.load();
    for (int i = 0; i < 200; ++i) step();
    long allocs = g_allocs.load() - before;
    EXPECT_EQ(allocs, 0);
    EXPECT_GE(PlatWaitBoxPresentCount() - drawnBefore, 200u);
    KillTimer(h, 19840324);
    PlatSetWaitBoxSource(nullptr, 0);
    PlatPresentWaitBox();
    SetAppMainWindow(nullptr);
}
