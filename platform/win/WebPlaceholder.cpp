/*
 * Keeps one hidden-until-shown child window that paints a panel for a page and hands the page to
 * the launcher on a click. Create passes the inner Impl to the window as its handler, so paint and
 * click messages arrive in Impl::WindowProc, which offers them to OnWindowMessage first and then
 * calls back into the owner. Painting goes through PaintInto into a memory bitmap that is copied
 * to the window in one step. The page text lives in Impl, not in the window, so SetPage works
 * before Create and the text outlasts Destroy.
 */
#include "platform/win/WebPlaceholder.h"

#include <cstring>
#include <mutex>
#include <vector>

#include "platform/base/WebLauncher.h"
#include "platform/font/PlatFont.h"
#include "platform/win/Gdi.h"
#include "platform/win/Window.h"

namespace {

constexpr const char* kClassName = "MJWebPlaceholder";
constexpr const char* kCaption = "点击在浏览器中打开";
constexpr int kTextHeight = 12;

// One glyph source for every placeholder; painting runs on the window's thread.
IGlyphSource* GlyphSource() {
    static std::once_flag once;
    static std::unique_ptr<IGlyphSource> source;
    std::call_once(once, [] { source = CreateFreeTypeGlyphSource(); });
    return source.get();
}

// Width of a GBK text in the engine's cells.
int TextWidth(const std::string& text) {
    int w = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b >= 0x81 && i + 1 < text.size()) {
            w += kTextHeight;
            ++i;
        } else {
            w += (kTextHeight + 1) / 2;
        }
    }
    return w;
}

// No bounds check: the caller keeps x and y inside the buffer. COLORREF holds blue in its high
// colour byte, so 0x00F4EEE8 is stored as F4, EE, E8, 0.
void Put(BYTE* pBits, int nWidth, int x, int y, COLORREF c) {
    BYTE* p = pBits + (static_cast<size_t>(y) * static_cast<size_t>(nWidth) + static_cast<size_t>(x)) * 4;
    p[0] = GetBValue(c);
    p[1] = GetGValue(c);
    p[2] = GetRValue(c);
    p[3] = 0;
}

}  // namespace

struct PlatWebPlaceholder::Impl : IWindowHandler {
    PlatWebPlaceholder* pOwner = nullptr;
    HWND hWnd = nullptr;
    std::string strPage;

    LRESULT WindowProc(HWND h, UINT uMsg, WPARAM wParam, LPARAM lParam) override {
        LRESULT taken = 0;
        // A derived class sees each message first and can replace even the paint and the click.
        if (pOwner->OnWindowMessage(uMsg, wParam, lParam, &taken)) return taken;
        switch (uMsg) {
            case WM_PAINT: {
                PAINTSTRUCT ps{};
                HDC dc = BeginPaint(h, &ps);
                RECT rc{};
                GetClientRect(h, &rc);
                const int w = rc.right - rc.left, hh = rc.bottom - rc.top;
                if (dc != nullptr && w > 0 && hh > 0) {
                    BITMAPINFO bi{};
                    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
                    bi.bmiHeader.biWidth = w;
                    // The negative height makes row 0 the top one, the order PaintInto writes.
                    // Rows of 32-bit pixels need no padding, so the stride is exactly w * 4.
                    bi.bmiHeader.biHeight = -hh;
                    bi.bmiHeader.biPlanes = 1;
                    bi.bmiHeader.biBitCount = 32;
                    bi.bmiHeader.biCompression = BI_RGB;
                    void* pv = nullptr;
                    HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &pv, nullptr, 0);
                    HDC mem = CreateCompatibleDC(dc);
                    if (bmp != nullptr && mem != nullptr && pv != nullptr) {
                        pOwner->PaintInto(static_cast<BYTE*>(pv), w, hh);
                        HGDIOBJ old = SelectObject(mem, bmp);
                        BitBlt(dc, 0, 0, w, hh, mem, 0, 0, SRCCOPY);
                        // The bitmap has to leave the DC before it is deleted; GDI does not delete
                        // a selected one.
                        SelectObject(mem, old);
                    }
                    if (mem != nullptr) DeleteDC(mem);
                    if (bmp != nullptr) DeleteObject(bmp);
                }
                // Runs even when nothing could be drawn: it ends the BeginPaint above and leaves
                // the area validated, so WM_PAINT does not keep returning.
                EndPaint(h, &ps);
                return 0;
            }
            case WM_LBUTTONUP:
                pOwner->OpenPage();
                return 0;
            default:
                return DefWindowProc(h, uMsg, wParam, lParam);
        }
    }
};

PlatWebPlaceholder::PlatWebPlaceholder() : m_p(std::make_unique<Impl>()) {
    m_p->pOwner = this;
}

PlatWebPlaceholder::~PlatWebPlaceholder() {
    Destroy();
}

BOOL PlatWebPlaceholder::Create(HWND hParent, const char* pszName, DWORD dwStyle, const RECT& rc) {
    // A handle whose window has since been destroyed does not block a new Create.
    if (m_p->hWnd != nullptr && IsWindow(m_p->hWnd)) return FALSE;
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASS wc{};
        wc.lpszClassName = kClassName;
        RegisterClass(&wc);
    });
    m_p->hWnd =
        CreateWindowEx(0, kClassName, pszName != nullptr ? pszName : "", (dwStyle | WS_CHILD) & ~WS_VISIBLE,
                       rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, hParent, m_p.get());
    return m_p->hWnd != nullptr ? TRUE : FALSE;
}

void PlatWebPlaceholder::Destroy() {
    if (m_p->hWnd != nullptr && IsWindow(m_p->hWnd)) {
        // The handler is detached first, so messages sent during destruction no longer reach Impl
        // or the owner, whose derived part is already gone when the destructor calls this.
        SetWindowHandler(m_p->hWnd, nullptr);
        DestroyWindow(m_p->hWnd);
    }
    m_p->hWnd = nullptr;
}

HWND PlatWebPlaceholder::GetHwnd() const {
    return m_p->hWnd != nullptr && IsWindow(m_p->hWnd) ? m_p->hWnd : nullptr;
}

void PlatWebPlaceholder::SetPage(const std::string& strUrl) {
    m_p->strPage = strUrl;
    // No background erase is needed, since PaintInto fills every pixel.
    if (HWND h = GetHwnd()) InvalidateRect(h, nullptr, FALSE);
}

const std::string& PlatWebPlaceholder::GetPage() const {
    return m_p->strPage;
}

std::string PlatWebPlaceholder::GetShownHost() const {
    PlatWebUrl url;
    if (m_p->strPage.empty() || !PlatParseWebUrl(m_p->strPage, &url, nullptr)) return std::string();
    return url.strHost;
}

BOOL PlatWebPlaceholder::OpenPage() {
    if (m_p->strPage.empty()) return FALSE;
    std::string why;
    return PlatOpenWebUrl(m_p->strPage, &why) ? TRUE : FALSE;
}

// Border and panel are laid down first, text over them; without a glyph source the panel simply
// stays without text.
void PlatWebPlaceholder::PaintInto(BYTE* pBits, int nWidth, int nHeight) const {
    if (pBits == nullptr || nWidth <= 0 || nHeight <= 0) return;
    for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x) {
            const bool edge = x == 0 || y == 0 || x == nWidth - 1 || y == nHeight - 1;
            Put(pBits, nWidth, x, y, edge ? kBorderColor : kPanelColor);
        }
    IGlyphSource* pSource = GlyphSource();
    if (pSource == nullptr) return;
    PlatFontSpec face;
    std::strncpy(face.szFace, "宋体", sizeof(face.szFace) - 1);
    face.nHeight = kTextHeight;
    const std::string host = GetShownHost();
    const std::string caption = kCaption;
    // With a host, two lines stand around the middle: for a height of 100, the host starts at 50 -
    // 12 - 2 = 36 and the caption at 52. Without one, the caption alone is centred at 44.
    const int mid = nHeight / 2;
    if (!host.empty())
        PlatTextOut(*pSource, face, pBits, nWidth, nHeight, (nWidth - TextWidth(host)) / 2,
                    mid - kTextHeight - 2, host.c_str(), static_cast<int>(host.size()), kTextColor,
                    kPanelColor);
    PlatTextOut(*pSource, face, pBits, nWidth, nHeight, (nWidth - TextWidth(caption)) / 2,
                host.empty() ? mid - kTextHeight / 2 : mid + 2, caption.c_str(),
                static_cast<int>(caption.size()), kTextColor, kPanelColor);
}
