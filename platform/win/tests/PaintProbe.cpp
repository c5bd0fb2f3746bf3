// Opens a frame window with a child under the real window system, paints a
// known pattern into both through DIB sections and BitBlt, checks that other
// threads wake its loop, prints "ready" and stays until its standard input
// closes.
//
// Frame: 320 x 240 at screen (40, 30), rows in bands of 20 pixels alternating
// kBandA and kBandB. Child: 120 x 80 at (60, 50) in the frame, a checker of
// 10-pixel squares of kCheckA (top-left) and kCheckB.
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/win/Gdi.h"
#include "platform/win/Window.h"
#include "platform/win/tests/PaintProbe.h"

namespace {

class CPainter : public IWindowHandler {
public:
    CPainter(int w, int h, bool checker) {
        BITMAPINFO bmi{};
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = w;
        bmi.bmiHeader.biHeight = -h;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        m_bitmap = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
        auto* px = static_cast<uint32_t*>(bits);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                px[y * w + x] = checker ? (((x / 10) + (y / 10)) % 2 ? kCheckB : kCheckA)
                                        : ((y / 20) % 2 ? kBandB : kBandA);
        m_dc = CreateCompatibleDC(nullptr);
        m_old = SelectObject(m_dc, m_bitmap);
        m_w = w;
        m_h = h;
    }
    ~CPainter() override {
        SelectObject(m_dc, m_old);
        DeleteDC(m_dc);
        DeleteObject(m_bitmap);
    }
    LRESULT WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override {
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
    int paints = 0;

private:
    HBITMAP m_bitmap;
    HDC m_dc;
    HGDIOBJ m_old;
    int m_w, m_h;
};

}  // namespace

int main() {
    WNDCLASS cls{0, nullptr, nullptr, nullptr, nullptr, "PaintProbe"};
    if (!RegisterClass(&cls)) return 2;
    CPainter framePainter(kFrameW, kFrameH, false), childPainter(kChildW, kChildH, true);
    HWND frame = CreateWindowEx(0, "PaintProbe", "probe", WS_POPUP | WS_CLIPCHILDREN, kFrameX, kFrameY,
                                kFrameW, kFrameH, nullptr, &framePainter);
    HWND child = CreateWindowEx(0, "PaintProbe", "", WS_CHILD | WS_VISIBLE, kChildX, kChildY, kChildW,
                                kChildH, frame, &childPainter);
    if (!frame || !child) return 3;
    ShowWindow(frame, SW_SHOW);
    MSG m;
    // Both painted and the queue idle: what was drawn has been presented.
    while (framePainter.paints == 0 || childPainter.paints == 0 ||
           PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE)) {
        if (GetMessage(&m, nullptr, 0, 0) <= 0) return 4;
        DispatchMessage(&m);
    }
    // Under X11 the loop sleeps on the X connection: another thread's post and
    // an event it sets must still wake it.
    std::thread poster([frame] { PostMessage(frame, WM_USER + 1, 0, 0); });
    while (GetMessage(&m, nullptr, 0, 0) > 0 && m.message != WM_USER + 1) DispatchMessage(&m);
    poster.join();
    CEvent done(FALSE, TRUE);
    CEvent* events[] = {&done};
    std::thread setter([&done] { done.SetEvent(); });
    DWORD waited = PlatWaitForEvents(events, 1, INFINITE);
    setter.join();
    if (waited != WAIT_OBJECT_0) return 5;
    printf("ready\n");
    fflush(stdout);
    char buf[64];
    while (fread(buf, 1, sizeof(buf), stdin) > 0) {
    }
    DestroyWindow(frame);
    return 0;
}
