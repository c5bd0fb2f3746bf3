/*
 * Shows a small wait box with text over a skin bitmap and a six-colour bar that moves on a timer.
 * CCommDlg owns two windows, the box and its bar, and one handler brings the messages of both to
 * OnMessage. What is to be drawn lives in m_view under m_mu; RenderWaitBox copies it under the
 * lock and draws from the copy, so slow drawing does not hold up the other methods. Create must
 * come first, as it makes the windows and sends the message that loads the skin. Changes are
 * announced through Changed after the lock is released.
 */
#include "framework/app/CommDlg.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "framework/app/PlatformUtil.h"
#include "platform/base/Paths.h"
#include "platform/base/Profile.h"
#include "platform/font/PlatFont.h"
#include "platform/image/ImageDecoder.h"
#include "platform/win/Window.h"
#include "util/YskUtil.h"

namespace {

constexpr char kBoxClass[] = "MJCommDlg";
constexpr int kFontHeight = 12;  // 9 points
// Only whole lines count: a rectangle 40 pixels high would give three lines of 12 and leave 4
// pixels unused.
constexpr int kTextLines = (kWaitTextRect.bottom - kWaitTextRect.top) / kFontHeight;

// A COLORREF keeps red in its low byte and blue in the third, the reverse of the pixel layout that
// Pixel produces.
int Red(COLORREF c) {
    return static_cast<int>(c & 0xFF);
}
int Green(COLORREF c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
int Blue(COLORREF c) {
    return static_cast<int>((c >> 16) & 0xFF);
}
COLORREF Rgb(int r, int g, int b) {
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
// Swaps red and blue: the COLORREF 0x0000FF, pure red, becomes the pixel 0xFF0000.
uint32_t Pixel(COLORREF c) {
    return (static_cast<uint32_t>(Red(c)) << 16) | (static_cast<uint32_t>(Green(c)) << 8) |
           static_cast<uint32_t>(Blue(c));
}

// One step toward the background, never past it.
int StepChannel(int value, int step, int back) {
    // A positive step lowers the value toward back and a negative one raises it. With step 33 and
    // back 100, 120 would become 87 and is held at 100. A zero step changes nothing.
    int v = value - step;
    if (step > 0 && v < back) v = back;
    if (step < 0 && v > back) v = back;
    return v;
}

COLORREF StepColor(COLORREF c, const int steps[3], COLORREF back) {
    return Rgb(StepChannel(Red(c), steps[0], Red(back)), StepChannel(Green(c), steps[1], Green(back)),
               StepChannel(Blue(c), steps[2], Blue(back)));
}

// nStride counts pixels, not bytes, and the right and bottom edges are exclusive. The rectangle is
// clipped to the surface before the rows are filled.
void FillRect32(uint32_t* p, int nStride, int nWidth, int nHeight, RECT r, uint32_t v) {
    r.left = std::max<LONG>(0, r.left);
    r.top = std::max<LONG>(0, r.top);
    r.right = std::min<LONG>(nWidth, r.right);
    r.bottom = std::min<LONG>(nHeight, r.bottom);
    for (LONG y = r.top; y < r.bottom; ++y)
        std::fill(p + static_cast<ptrdiff_t>(y) * nStride + r.left,
                  p + static_cast<ptrdiff_t>(y) * nStride + r.right, v);
}

bool IsLead(unsigned char c) {
    return c >= 0x81;
}

// The text split into the lines the rectangle shows, each cut between characters.
std::vector<std::string> FitLines(const char* pszText) {
    // There is one line from the start, so null or empty text gives a single empty line and
    // lines.back() is valid throughout.
    std::vector<std::string> lines(1);
    const int nMax = kWaitTextRect.right - kWaitTextRect.left;
    int x = 0;
    const size_t n = pszText == nullptr ? 0 : strnlen(pszText, COMMDLG_TEXT_CAP);
    for (size_t i = 0; i < n;) {
        unsigned char c = static_cast<unsigned char>(pszText[i]);
        // Dropped without a break, so "\r\n" starts one new line, not two.
        if (c == '\r') {
            ++i;
            continue;
        }
        if (c == '\n') {
            if (static_cast<int>(lines.size()) == kTextLines) break;
            lines.emplace_back();
            x = 0;
            ++i;
            continue;
        }
        // A lead byte at the very end has no partner and is taken as a single byte, which keeps
        // the append within the n bytes.
        size_t len = IsLead(c) && i + 1 < n ? 2 : 1;
        // Double-byte characters are 12 pixels wide and single bytes 6, so a line of 240 pixels
        // would hold 20 of the former or 40 of the latter.
        int w = len == 2 ? kFontHeight : (kFontHeight + 1) / 2;
        // A character that does not fit moves to a new line whole. On the last line the text ends
        // here instead, and the rest is not shown.
        if (x + w > nMax) {
            if (static_cast<int>(lines.size()) == kTextLines) break;
            lines.emplace_back();
            x = 0;
        }
        lines.back().append(pszText + i, len);
        x += w;
        i += len;
    }
    return lines;
}

}  // namespace

// ---------------------------------------------------------------- CWaitBar

void CWaitBar::SetColors(COLORREF crFore, COLORREF crBack) {
    m_crFore = crFore;
    m_crBack = crBack;
    BuildGradient();
}

// Slot 3 gets the foreground, and the colours fade from it to both sides in thirds of the
// distance. With red 200 over 100 the step is 33 and the six slots hold 101, 134, 167, 200, 167,
// 134. A channel that differs by less than 3 has step 0 and keeps the foreground's value.
void CWaitBar::BuildGradient() {
    const int steps[3] = {(Red(m_crFore) - Red(m_crBack)) / 3, (Green(m_crFore) - Green(m_crBack)) / 3,
                          (Blue(m_crFore) - Blue(m_crBack)) / 3};
    m_aColor[3] = m_crFore;
    for (int i = 2; i >= 0; --i) m_aColor[i] = StepColor(m_aColor[i + 1], steps, m_crBack);
    for (int i = 4; i < 6; ++i) m_aColor[i] = StepColor(m_aColor[i - 1], steps, m_crBack);
    m_nForePos = 3;
}

// Adding 5 modulo 6 moves one slot back without a negative index. The colours go through a second
// array, as moving them in place would overwrite slots not yet read, and m_nForePos makes the same
// move to stay on the foreground colour.
void CWaitBar::Rotate() {
    COLORREF a[6];
    for (int i = 0; i < 6; ++i) {
        int to = m_nDirection == 1 ? (i + 1) % 6 : (i + 5) % 6;
        a[to] = m_aColor[i];
    }
    std::copy(a, a + 6, m_aColor);
    m_nForePos = m_nDirection == 1 ? (m_nForePos + 1) % 6 : (m_nForePos + 5) % 6;
}

void CWaitBar::Paint(uint32_t* pPixels, int nStride, const RECT& rc) const {
    const int nHeight = static_cast<int>(rc.bottom);
    FillRect32(pPixels, nStride, nStride, nHeight, rc, Pixel(m_crBack));
    const int cx = static_cast<int>(rc.right - rc.left);
    const int cy = static_cast<int>(rc.bottom - rc.top);
    for (int i = 0; i < 6; ++i) {
        RECT seg = rc;
        if (m_nOrientation == 1) {
            seg.left = rc.left + i * (cx / 6);
            // The last segment takes the remainder of the division: at a width of 100 five
            // segments are 16 wide and the sixth is 20.
            seg.right = i == 5 ? rc.right : seg.left + cx / 6;
        } else {
            seg.top = rc.top + i * (cy / 6);
            seg.bottom = i == 5 ? rc.bottom : seg.top + cy / 6;
        }
        FillRect32(pPixels, nStride, nStride, nHeight, seg, Pixel(m_aColor[i]));
    }
}

// SetTimer replaces a timer with the same window and id, so starting twice does not make the bar
// run at double speed.
void CWaitBar::StartTimer(UINT nMs) {
    if (m_hWnd != nullptr) SetTimer(m_hWnd, WAITBAR_TIMER, nMs, nullptr);
    m_bTimer = TRUE;
}

void CWaitBar::StopTimer() {
    if (m_hWnd != nullptr) KillTimer(m_hWnd, WAITBAR_TIMER);
    m_bTimer = FALSE;
}

// ---------------------------------------------------------------- drawing

CString MJ_FitWaitText(const char* pszText) {
    // Returns the text as the box will show it, cut and wrapped by the same FitLines that
    // MJ_DrawCommBox uses, with '\n' between lines and none at the end.
    std::vector<std::string> lines = FitLines(pszText);
    std::string all;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) all += '\n';
        all += lines[i];
    }
    return CString(all.c_str());
}

void MJ_DrawCommBox(const CommBoxView& view, IGlyphSource* pGlyphs, uint32_t* pPixels, int nWidth,
                    int nHeight) {
    if (pPixels == nullptr || nWidth <= 0 || nHeight <= 0) return;
    if (view.pBitmap && view.nBitmapWidth > 0 && view.nBitmapHeight > 0) {
        const std::vector<uint32_t>& src = *view.pBitmap;
        for (int y = 0; y < nHeight; ++y) {
            // Nearest-pixel scaling; the 64-bit product cannot overflow. From 40 bitmap rows to
            // 100 box rows, row 50 reads row 20 and row 99 reads row 39, still inside the bitmap.
            const int sy = static_cast<int>(static_cast<int64_t>(y) * view.nBitmapHeight / nHeight);
            for (int x = 0; x < nWidth; ++x) {
                const int sx = static_cast<int>(static_cast<int64_t>(x) * view.nBitmapWidth / nWidth);
                pPixels[static_cast<size_t>(y) * static_cast<size_t>(nWidth) + static_cast<size_t>(x)] =
                    src[static_cast<size_t>(sy) * static_cast<size_t>(view.nBitmapWidth) +
                        static_cast<size_t>(sx)];
            }
        }
    } else {
        FillRect32(pPixels, nWidth, nWidth, nHeight, RECT{0, 0, nWidth, nHeight}, Pixel(COMMDLG_FACE_COLOR));
    }
    if (pGlyphs != nullptr && !view.strText.IsEmpty()) {
        // White on black into a scratch, then the coverage darkens the box (black text).
        const int tw = static_cast<int>(kWaitTextRect.right - kWaitTextRect.left);
        const int th = static_cast<int>(kWaitTextRect.bottom - kWaitTextRect.top);
        std::vector<uint32_t> cover(static_cast<size_t>(tw) * static_cast<size_t>(th), 0);
        PlatFontSpec font;
        strcpy(font.szFace, "宋体");
        font.nHeight = kFontHeight;
        std::vector<std::string> lines = FitLines(view.strText.GetString());
        for (size_t i = 0; i < lines.size(); ++i)
            PlatTextOut(*pGlyphs, font, reinterpret_cast<BYTE*>(cover.data()), tw, th, 0,
                        static_cast<int>(i) * kFontHeight, lines[i].c_str(),
                        static_cast<int>(lines[i].size()), 0xFFFFFF, 0);
        for (int y = 0; y < th && y + kWaitTextRect.top < nHeight; ++y) {
            for (int x = 0; x < tw && x + kWaitTextRect.left < nWidth; ++x) {
                // White text makes the three channels alike, so one of them is enough as the
                // coverage, from 0 for untouched to 255 for solid.
                const uint32_t k =
                    cover[static_cast<size_t>(y) * static_cast<size_t>(tw) + static_cast<size_t>(x)] >> 16 &
                    0xFF;
                if (k == 0) continue;
                uint32_t& d =
                    pPixels[static_cast<size_t>(y + kWaitTextRect.top) * static_cast<size_t>(nWidth) +
                            static_cast<size_t>(x + kWaitTextRect.left)];
                // Full coverage gives black; a coverage of 128 over a channel of 200 leaves 200 *
                // 127 / 255 = 99, which smooths the edges of the letters into the bitmap.
                uint32_t r = (d >> 16 & 0xFF) * (255 - k) / 255;
                uint32_t g = (d >> 8 & 0xFF) * (255 - k) / 255;
                uint32_t b = (d & 0xFF) * (255 - k) / 255;
                d = r << 16 | g << 8 | b;
            }
        }
    }
    view.bar.Paint(pPixels, nWidth, kWaitBarRect);
}

// ---------------------------------------------------------------- CCommDlg

class CCommDlg::CHandler : public IWindowHandler {
public:
    // The dialog owns this handler through m_pHandler, so the plain pointer back to it stays valid
    // as long as the handler exists.
    explicit CHandler(CCommDlg* pDlg) : m_pDlg(pDlg) {}
    LRESULT WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override {
        return m_pDlg->OnMessage(hWnd, uMsg, wParam, lParam);
    }

private:
    CCommDlg* m_pDlg;
};

CCommDlg::CCommDlg() : m_pHandler(std::make_unique<CHandler>(this)) {}

CCommDlg::~CCommDlg() {
    Destroy();
}

BOOL CCommDlg::Create(HWND hParent, const char* pszSkinIni) {
    // The window class is registered once per process, however many boxes are created and from
    // whichever thread.
    static std::once_flag s_once;
    std::call_once(s_once, [] {
        WNDCLASS wc{};
        wc.lpszClassName = kBoxClass;
        RegisterClass(&wc);
    });
    m_hWnd = CreateWindowEx(0, kBoxClass, "", WS_POPUP, 0, 0, WAITBOX_WIDTH, WAITBOX_HEIGHT, hParent,
                            m_pHandler.get());
    if (m_hWnd == nullptr) return FALSE;
    m_hBar = CreateWindowEx(0, kBoxClass, "", WS_CHILD, kWaitBarRect.left, kWaitBarRect.top,
                            kWaitBarRect.right - kWaitBarRect.left, kWaitBarRect.bottom - kWaitBarRect.top,
                            m_hWnd, m_pHandler.get());
    {
        // Locked because another thread may already ask for the box's state. The bar's timer runs
        // from here on, but its ticks cause no redraw until the box is shown.
        std::lock_guard<std::mutex> lock(m_mu);
        m_view.bar.Attach(m_hBar);
        m_view.bar.StartTimer(WAITBAR_PERIOD_MS);
    }
    // The skin path travels as a 260-byte heap copy, as the dialog's set-up sends it.
    char* pCopy = new char[260]();
    // At most 259 bytes go into the zeroed 260, so the copy stays terminated. OnMessage takes it
    // over and deletes it; SendMessage returns only after that, so the skin has been loaded when
    // Create ends.
    if (pszSkinIni != nullptr) strncpy(pCopy, pszSkinIni, 259);
    SendMessage(m_hWnd, WM_COMMDLG_SET_SKIN, reinterpret_cast<WPARAM>(pCopy), 0);
    return TRUE;
}

// Timers and view are cleared under the lock, the windows destroyed after it. Destroying the box
// takes its child, the bar, with it, so m_hBar only needs clearing. Without a window the call does
// nothing, which lets the destructor call it again.
void CCommDlg::Destroy() {
    if (m_hWnd == nullptr) return;
    {
        std::lock_guard<std::mutex> lock(m_mu);
        if (m_nDisplayTimer != 0) KillTimer(m_hWnd, COMMDLG_DISPLAY_TIMER);
        m_nDisplayTimer = 0;
        m_view.bar.StopTimer();
        m_view.bar.Attach(nullptr);
        m_view.bShown = FALSE;
        m_view.pBitmap.reset();
    }
    DestroyWindow(m_hWnd);
    m_hWnd = nullptr;
    m_hBar = nullptr;
    Changed();
}

void CCommDlg::Changed() {
    PlatWaitBoxChanged();
}

// The caller must hold m_mu. A repeated request changes nothing, so a new text on a box already
// shown does not restart the bar.
void CCommDlg::ShowLocked(BOOL bShow) {
    if (bShow == m_view.bShown) return;
    m_view.bShown = bShow;
    if (bShow)
        m_view.bar.StartTimer(WAITBAR_PERIOD_MS);
    else
        m_view.bar.StopTimer();
}

void CCommDlg::ShowWaitText(const char* pszText, int nSeconds) {
    {
        std::lock_guard<std::mutex> lock(m_mu);
        const size_t n = pszText == nullptr ? 0 : strnlen(pszText, COMMDLG_TEXT_CAP - 1);
        std::string text(pszText == nullptr ? "" : pszText, n);
        // Never end inside a double-byte character.
        size_t keep = 0;
        // Unlike FitLines, this drops a lead byte left without its partner: "AB" followed by half
        // a character is cut back to "AB".
        for (size_t i = 0; i < text.size();) {
            size_t len = IsLead(static_cast<unsigned char>(text[i])) ? 2 : 1;
            if (i + len > text.size()) break;
            i += len;
            keep = i;
        }
        text.resize(keep);
        m_view.strText = text.c_str();
        ShowLocked(TRUE);
        // A positive time hides the box by itself, 3 giving 3000 ms; with 0 or less no new timer
        // is set.
        if (nSeconds > 0 && m_hWnd != nullptr) {
            m_nDisplayTimer =
                SetTimer(m_hWnd, COMMDLG_DISPLAY_TIMER, static_cast<UINT>(nSeconds) * 1000u, nullptr);
        }
    }
    Changed();
}

void CCommDlg::Hide() {
    {
        std::lock_guard<std::mutex> lock(m_mu);
        ShowLocked(FALSE);
    }
    Changed();
}

BOOL CCommDlg::IsShown() {
    std::lock_guard<std::mutex> lock(m_mu);
    return m_view.bShown;
}

CString CCommDlg::GetText() {
    std::lock_guard<std::mutex> lock(m_mu);
    return m_view.strText;
}

CWaitBar CCommDlg::GetBarCopy() {
    std::lock_guard<std::mutex> lock(m_mu);
    return m_view.bar;
}

BOOL CCommDlg::HasBitmap() {
    std::lock_guard<std::mutex> lock(m_mu);
    return m_view.pBitmap ? TRUE : FALSE;
}

// The path is copied under the lock, the file is read and decoded without it, and the result is
// stored under it again, so the box can still be drawn during a slow load.
void CCommDlg::LoadSkin() {
    CString ini;
    {
        std::lock_guard<std::mutex> lock(m_mu);
        ini = m_strSkinIni;
    }
    char szName[258] = {};
    GetPrivateProfileString("BitmapResource", "CommDlgBK", "", szName, sizeof(szName), ini);
    CString dir;
    SplitPath(ini, SPLIT_DRIVE | SPLIT_DIR, dir);
    CString file;
    file.Format("%s%s", dir.GetString(), szName);

    // Stays null when the name is missing, the file cannot be read in full or is too large, or the
    // decoding fails; the box is then drawn in its plain face colour.
    std::shared_ptr<std::vector<uint32_t>> pBitmap;
    int cx = 0;
    int cy = 0;
    if (szName[0] != 0) {
        std::ifstream in(MapPathToDisk(file), std::ios::binary);
        std::vector<uint8_t> bytes;
        if (in) {
            in.seekg(0, std::ios::end);
            std::streamoff size = in.tellg();
            in.seekg(0);
            if (size > 0 && static_cast<uint64_t>(size) <= COMMDLG_BITMAP_FILE_CAP) {
                bytes.resize(static_cast<size_t>(size));
                in.read(reinterpret_cast<char*>(bytes.data()), size);
                if (!in) bytes.clear();
            }
        }
        PlatImage img;
        if (!bytes.empty() && PlatDecodeImage(bytes.data(), bytes.size(), PlatImageFormat::Bmp, &img)) {
            cx = img.nWidth;
            cy = img.nHeight;
            pBitmap =
                std::make_shared<std::vector<uint32_t>>(static_cast<size_t>(cx) * static_cast<size_t>(cy));
            for (size_t i = 0; i < pBitmap->size(); ++i) {
                uint32_t r = 0, g = 0, b = 0;
                if (img.bIndexed) {
                    // Palette entries are three bytes in the order red, green, blue, so index 5
                    // reads bytes 15 to 17. An index beyond the palette leaves the pixel black.
                    size_t k = static_cast<size_t>(img.pixels[i]) * 3;
                    if (k + 2 < img.palette.size()) {
                        r = img.palette[k];
                        g = img.palette[k + 1];
                        b = img.palette[k + 2];
                    }
                } else {
                    // Without a palette a pixel is four bytes with blue first; the fourth is not
                    // used.
                    b = img.pixels[i * 4];
                    g = img.pixels[i * 4 + 1];
                    r = img.pixels[i * 4 + 2];
                }
                (*pBitmap)[i] = r << 16 | g << 8 | b;
            }
        }
    }
    char sz[259];
    GetPrivateProfileString("CommColors", "WaitBarfg", "", sz, sizeof(sz), ini);
    COLORREF fg = ParseColorText(sz, WAITBAR_DEFAULT_FG);
    GetPrivateProfileString("CommColors", "WaitBarbg", "", sz, sizeof(sz), ini);
    COLORREF bg = ParseColorText(sz, WAITBAR_DEFAULT_BG);
    {
        std::lock_guard<std::mutex> lock(m_mu);
        // A new bitmap replaces the pointer and the old pixels are not written to, so a view
        // copied earlier by RenderWaitBox keeps its bitmap alive until its drawing ends.
        m_view.pBitmap = pBitmap;
        m_view.nBitmapWidth = cx;
        m_view.nBitmapHeight = cy;
        m_view.bar.SetColors(fg, bg);
    }
    Changed();
}

LRESULT CCommDlg::OnMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    switch (uMsg) {
        case WM_COMMDLG_SET_SKIN: {
            char* pCopy = reinterpret_cast<char*>(wParam);
            {
                std::lock_guard<std::mutex> lock(m_mu);
                m_strSkinIni = pCopy != nullptr ? pCopy : "";
            }
            // The message hands over ownership, so the buffer is freed here once its text has been
            // copied.
            delete[] pCopy;
            LoadSkin();
            return 0;
        }
        case WM_TIMER:
            if (hWnd == m_hBar && wParam == WAITBAR_TIMER) {
                bool bShown;
                {
                    std::lock_guard<std::mutex> lock(m_mu);
                    m_view.bar.Rotate();
                    bShown = m_view.bShown != FALSE;
                }
                // The flag was read under the lock, but the notice goes out after it: a redraw
                // that came straight back for m_mu would otherwise block.
                if (bShown) Changed();
                return 0;
            }
            if (hWnd == m_hWnd && wParam == COMMDLG_DISPLAY_TIMER) {
                // Windows timers repeat, so this one is killed on its first tick to hide the box
                // just once.
                KillTimer(m_hWnd, COMMDLG_DISPLAY_TIMER);
                {
                    std::lock_guard<std::mutex> lock(m_mu);
                    m_nDisplayTimer = 0;
                }
                Hide();
                return 0;
            }
            break;
        case WM_COPYDATA: {
            const COPYDATASTRUCT* pCds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
            // Taken only when sent to the box itself. It counts as handled, with 1, even if no
            // answer procedure is set, and the procedure is called without holding m_mu.
            if (hWnd == m_hWnd && pCds != nullptr && pCds->dwData == 14) {
                if (m_signAnswer) m_signAnswer(reinterpret_cast<HWND>(wParam), pCds);
                return 1;
            }
            break;
        }
        default:
            break;
    }
    return DefWindowProc(hWnd, uMsg, wParam, lParam);
}

// FALSE means the box is hidden and pPixels was not touched. Copying the view is cheap, since the
// bitmap is shared and not duplicated.
BOOL CCommDlg::RenderWaitBox(uint32_t* pPixels, int nWidth, int nHeight) {
    CommBoxView view;
    {
        std::lock_guard<std::mutex> lock(m_mu);
        if (!m_view.bShown) return FALSE;
        view = m_view;
    }
    if (!m_bGlyphsTried) {
        // Set before the attempt, so a source that cannot be created is not tried again at each
        // redraw; MJ_DrawCommBox then leaves out the text.
        m_bGlyphsTried = true;
        m_pGlyphs = CreateFreeTypeGlyphSource();
    }
    MJ_DrawCommBox(view, m_pGlyphs.get(), pPixels, nWidth, nHeight);
    return TRUE;
}
