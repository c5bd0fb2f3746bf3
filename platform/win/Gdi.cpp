// Device contexts, 32-bit bitmaps, copies between them and to the windows'
// SDL surfaces, update regions and the present of the changed rectangles.
#include <algorithm>
#include <cstring>

#include "platform/win/WinImpl.h"

struct PlatDC {
    bool bMemory = false;
    DWORD hwnd = 0;           // window DCs; 0 with bMemory false is the screen's
    bool bPaint = false;      // from BeginPaint: clipped to the update region taken
    std::vector<RECT> paint;  // client coordinates
    PlatGdiObject* sel[16] = {};
    COLORREF text = 0;
    COLORREF bk = 0xFFFFFF;
    int bkMode = OPAQUE;
    int graphicsMode = GM_COMPATIBLE;
};

namespace winimpl {

namespace {

constexpr int kMaxSide = 16384;
constexpr size_t kMaxBitmapBytes = size_t{256} << 20;
constexpr size_t kMaxUpdateRects = 16;
constexpr size_t kMaxPresentRects = 64;

PlatBitmap& StockBitmap() {
    static PlatBitmap* s = [] {
        auto* b = new PlatBitmap();
        b->nWidth = b->nHeight = 1;
        b->store.assign(1, 0);
        b->bStock = true;
        return b;
    }();
    return *s;
}

PlatGdiObject* StockObject(DWORD type) {
    static PlatGdiObject* s_font = [] {
        auto* o = new PlatGdiObject(OBJ_FONT);
        o->bStock = true;
        return o;
    }();
    static PlatGdiObject* s_brush = [] {
        auto* o = new PlatGdiObject(OBJ_BRUSH);
        o->bStock = true;
        return o;
    }();
    static PlatGdiObject* s_pen = [] {
        auto* o = new PlatGdiObject(OBJ_PEN);
        o->bStock = true;
        return o;
    }();
    switch (type) {
        case OBJ_BITMAP:
            return &StockBitmap();
        case OBJ_FONT:
            return s_font;
        case OBJ_BRUSH:
            return s_brush;
        case OBJ_PEN:
            return s_pen;
        default:
            return nullptr;
    }
}

bool Empty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

RECT Intersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    return Empty(r) ? RECT{0, 0, 0, 0} : r;
}

// The rectangle lists below work in place or through a scratch list of the
// thread, so painting allocates nothing once the lists have grown.
void IntersectList(std::vector<RECT>* list, const RECT& with) {
    size_t n = 0;
    for (const RECT& r : *list) {
        RECT i = Intersect(r, with);
        if (!Empty(i)) (*list)[n++] = i;
    }
    list->resize(n);
}

// Each rectangle less 'hole', in up to four pieces.
void SubtractList(std::vector<RECT>* list, const RECT& hole) {
    static thread_local std::vector<RECT> t_out;
    std::vector<RECT>& out = t_out;
    out.clear();
    for (const RECT& r : *list) {
        RECT i = Intersect(r, hole);
        if (Empty(i)) {
            out.push_back(r);
            continue;
        }
        if (r.top < i.top) out.push_back(RECT{r.left, r.top, r.right, i.top});
        if (i.bottom < r.bottom) out.push_back(RECT{r.left, i.bottom, r.right, r.bottom});
        if (r.left < i.left) out.push_back(RECT{r.left, i.top, i.left, i.bottom});
        if (i.right < r.right) out.push_back(RECT{i.right, i.top, r.right, i.bottom});
    }
    list->swap(out);
}

RECT Bounds(const std::vector<RECT>& list) {
    RECT b{0, 0, 0, 0};
    for (const RECT& r : list) UnionRect(&b, &b, &r);
    return b;
}

// What a window DC may touch, client coordinates: its client area within its
// ancestors', less its children with WS_CLIPCHILDREN, within 'paint' if given.
void WindowClipLocked(const std::shared_ptr<WindowRec>& w, const std::vector<RECT>* paint,
                      std::vector<RECT>* out) {
    RECT client{0, 0, w->Width(), w->Height()};
    std::vector<RECT>& list = *out;
    list.clear();
    if (paint)
        list.assign(paint->begin(), paint->end());
    else
        list.push_back(client);
    IntersectList(&list, client);
    POINT acc{0, 0};
    for (std::shared_ptr<WindowRec> cur = w; cur && cur->parent;) {
        acc.x += cur->rect.left;
        acc.y += cur->rect.top;
        std::shared_ptr<WindowRec> p = FindLocked(cur->parent);
        if (!p) break;
        IntersectList(&list, RECT{-acc.x, -acc.y, -acc.x + p->Width(), -acc.y + p->Height()});
        cur = p;
    }
    if (w->style & WS_CLIPCHILDREN) {
        for (DWORD cid : w->children) {
            auto c = FindLocked(cid);
            if (c && c->visible) SubtractList(&list, c->rect);
        }
    }
}

// A DC opened for pixel access. Rows are reached through base + y * pitch
// (pitch is negative for bottom-up bitmaps); coordinates are the surface's.
struct View {
    bool ok = false;
    uint8_t* base = nullptr;
    int pitch = 0;
    int width = 0;
    int height = 0;
    Uint32 format = SDL_PIXELFORMAT_ARGB8888;
    int bpp = 4;
    POINT org{0, 0};          // the DC's (0, 0) in surface coordinates
    std::vector<RECT>& clip;  // surface coordinates: one of the thread's scratch lists
    SDL_Surface* locked = nullptr;
    std::shared_ptr<WindowRec> top;  // window views: where presents are recorded

    explicit View(std::vector<RECT>& scratch) : clip(scratch) { clip.clear(); }
    uint8_t* At(int x, int y) const { return base + static_cast<ptrdiff_t>(y) * pitch + x * bpp; }
    bool Is32() const { return format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888; }
};

PlatBitmap* SelectedBitmap(PlatDC* dc) {
    return static_cast<PlatBitmap*>(dc->sel[OBJ_BITMAP]);
}

void OpenBitmap(PlatBitmap* bm, View* v) {
    v->ok = bm && !bm->store.empty();
    if (!v->ok) return;
    v->width = bm->nWidth;
    v->height = bm->nHeight;
    v->pitch = bm->nWidth * 4;
    v->base = reinterpret_cast<uint8_t*>(bm->store.data());
    if (bm->bBottomUp) {
        v->base += static_cast<ptrdiff_t>(bm->nHeight - 1) * v->pitch;
        v->pitch = -v->pitch;
    }
    v->clip.push_back(RECT{0, 0, bm->nWidth, bm->nHeight});
}

// Window DCs reach the surface only on the SDL thread, and only while the
// window shows: elsewhere they draw nothing.
void Open(PlatDC* dc, View* v) {
    if (dc->bMemory) {
        OpenBitmap(SelectedBitmap(dc), v);
        return;
    }
    if (!dc->hwnd || !OnSdlThread()) return;
    std::lock_guard<std::mutex> lock(S().mu);
    auto w = FindLocked(dc->hwnd);
    if (!w || !VisibleLocked(w)) return;
    POINT off;
    auto top = TopLevelLocked(w, &off);
    if (!top || !top->sdl || top->iconic) return;
    SDL_Surface* surf = SDL_GetWindowSurface(top->sdl);
    if (!surf || !surf->pixels) return;
    if (SDL_MUSTLOCK(surf)) {
        if (SDL_LockSurface(surf) != 0) return;
        v->locked = surf;
    }
    v->ok = true;
    v->base = static_cast<uint8_t*>(surf->pixels);
    v->pitch = surf->pitch;
    v->width = surf->w;
    v->height = surf->h;
    v->format = surf->format->format;
    v->bpp = surf->format->BytesPerPixel;
    v->org = off;
    v->top = top;
    WindowClipLocked(w, dc->bPaint ? &dc->paint : nullptr, &v->clip);
    for (RECT& r : v->clip) OffsetRect(&r, off.x, off.y);
    IntersectList(&v->clip, RECT{0, 0, surf->w, surf->h});
}

void Close(View* v) {
    if (v->locked) SDL_UnlockSurface(v->locked);
    v->locked = nullptr;
}

void RecordPresent(const View& v, const RECT& r) {
    if (!v.top) return;
    std::lock_guard<std::mutex> lock(S().mu);
    auto& list = v.top->present;
    list.push_back(SDL_Rect{r.left, r.top, r.right - r.left, r.bottom - r.top});
    if (list.size() > kMaxPresentRects) {
        SDL_Rect b = list[0];
        for (const SDL_Rect& s : list) SDL_UnionRect(&b, &s, &b);
        list.assign(1, b);
    }
}

// One row of n pixels from src to dst, converting between the two formats.
void CopyRow(const View& d, uint8_t* dst, const View& s, const uint8_t* src, int n) {
    if (d.Is32() && s.Is32()) {
        memmove(dst, src, static_cast<size_t>(n) * 4);
        return;
    }
    SDL_ConvertPixels(n, 1, s.format, src, n * s.bpp, d.format, dst, n * d.bpp);
}

// Copies the source rectangle (surface coordinates of s) to the destination
// rectangle of the same size (surface coordinates of d), limited by d's clip
// and s's bounds.
void CopyRect(View& d, RECT dr, const View& s, POINT srcTopLeft) {
    POINT delta{srcTopLeft.x - dr.left, srcTopLeft.y - dr.top};
    RECT srcBounds{-delta.x, -delta.y, s.width - delta.x, s.height - delta.y};
    dr = Intersect(dr, srcBounds);
    if (Empty(dr)) return;
    bool overlap = d.base == s.base;
    std::vector<uint32_t> tmp;
    for (const RECT& c : d.clip) {
        RECT r = Intersect(dr, c);
        if (Empty(r)) continue;
        int n = r.right - r.left;
        if (overlap) tmp.resize(static_cast<size_t>(n) * static_cast<size_t>(r.bottom - r.top));
        if (overlap) {
            // Same surface: through a copy, so rows may overlap.
            uint8_t* t = reinterpret_cast<uint8_t*>(tmp.data());
            const size_t rowBytes = static_cast<size_t>(n) * static_cast<size_t>(s.bpp);
            for (int y = r.top; y < r.bottom; ++y)
                memcpy(t + static_cast<size_t>(y - r.top) * rowBytes, s.At(r.left + delta.x, y + delta.y),
                       rowBytes);
            for (int y = r.top; y < r.bottom; ++y)
                memcpy(d.At(r.left, y), t + static_cast<size_t>(y - r.top) * rowBytes, rowBytes);
        } else {
            for (int y = r.top; y < r.bottom; ++y)
                CopyRow(d, d.At(r.left, y), s, s.At(r.left + delta.x, y + delta.y), n);
        }
        RecordPresent(d, r);
    }
}

// Scratch lists of the calling thread: two views open at once, and a third
// for the scaled picture of StretchBlt.
std::vector<RECT>& Scratch(int i) {
    static thread_local std::vector<RECT> t_lists[3];
    return t_lists[i];
}

// Pooled DCs keep their lists' storage for the next GetDC or BeginPaint. The
// pool lives as long as the process (DCs may be released during its exit).
std::mutex g_dcMutex;
std::vector<PlatDC*>& g_freeDCs = *new std::vector<PlatDC*>();

PlatDC* NewDC() {
    PlatDC* dc = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_dcMutex);
        if (!g_freeDCs.empty()) {
            dc = g_freeDCs.back();
            g_freeDCs.pop_back();
        }
    }
    if (!dc) return new PlatDC();
    std::vector<RECT> keep;
    keep.swap(dc->paint);
    *dc = PlatDC();
    keep.clear();
    dc->paint.swap(keep);
    return dc;
}

void FreeDC(PlatDC* dc) {
    {
        std::lock_guard<std::mutex> lock(g_dcMutex);
        if (g_freeDCs.size() < 16) {
            g_freeDCs.push_back(dc);
            return;
        }
    }
    delete dc;
}

}  // namespace

void InvalidateLocked(const std::shared_ptr<WindowRec>& w, const RECT* pRect, bool bErase) {
    RECT client{0, 0, w->Width(), w->Height()};
    RECT r = pRect ? Intersect(*pRect, client) : client;
    if (Empty(r)) return;
    auto& up = w->update;
    bool covered = std::any_of(up.begin(), up.end(), [&](const RECT& u) {
        return u.left <= r.left && u.top <= r.top && u.right >= r.right && u.bottom >= r.bottom;
    });
    if (!covered) {
        std::erase_if(up, [&](const RECT& u) {
            return r.left <= u.left && r.top <= u.top && r.right >= u.right && r.bottom >= u.bottom;
        });
        up.push_back(r);
        if (up.size() > kMaxUpdateRects) up.assign(1, Bounds(up));
    }
    if (bErase) w->erase = true;
    // A parent that paints over its children has them paint again on top.
    if (!(w->style & WS_CLIPCHILDREN)) {
        for (DWORD cid : w->children) {
            auto c = FindLocked(cid);
            if (!c || !c->visible) continue;
            RECT inChild = r;
            OffsetRect(&inChild, -c->rect.left, -c->rect.top);
            InvalidateLocked(c, &inChild, bErase);
        }
    }
    if (w->owner) WakeLocked(*w->owner);
}

void InvalidateTreeLocked(const std::shared_ptr<WindowRec>& w, bool bErase) {
    InvalidateLocked(w, nullptr, bErase);
    for (DWORD cid : w->children) {
        auto c = FindLocked(cid);
        if (c && c->visible) InvalidateTreeLocked(c, bErase);
    }
}

DWORD FindPaintLocked(ThreadQueue& q, HWND hFilter) {
    for (DWORD id : q.windows) {
        auto w = FindLocked(id);
        if (!w || w->update.empty() || w->destroying || !VisibleLocked(w)) continue;
        auto top = TopLevelLocked(w, nullptr);
        if (!top || top->iconic) continue;
        if (hFilter && !IsDescendantLocked(id, HandleToUlong(hFilter))) continue;
        return id;
    }
    return 0;
}

void FlushPresents() {
    if (!OnSdlThread()) return;
    static thread_local std::vector<SDL_Rect> t_rects;
    struct Pending {
        DWORD id;
        SDL_Window* win;
        size_t n;  // rectangles
    };
    static thread_local std::vector<Pending> t_windows;
    t_rects.clear();
    t_windows.clear();
    {
        std::lock_guard<std::mutex> lock(S().mu);
        for (DWORD id : S().topLevel) {
            auto w = FindLocked(id);
            if (!w || !w->sdl || w->present.empty()) continue;
            t_windows.push_back(Pending{id, w->sdl, w->present.size()});
            t_rects.insert(t_rects.end(), w->present.begin(), w->present.end());
            w->present.clear();
        }
    }
    if (!t_windows.empty()) NoteXRequests();
    size_t at = 0;
    for (const Pending& p : t_windows) {
        SDL_Rect extra;
        if (WaitBoxOverlay(p.id, p.win, t_rects.data() + at, p.n, &extra)) {
            // The box is the top layer: drawn after the window's own pixels.
            // The list is kept between presents so that none allocates.
            static thread_local std::vector<SDL_Rect> t_with;
            t_with.assign(t_rects.begin() + static_cast<ptrdiff_t>(at),
                          t_rects.begin() + static_cast<ptrdiff_t>(at + p.n));
            t_with.push_back(extra);
            SDL_UpdateWindowSurfaceRects(p.win, t_with.data(), static_cast<int>(t_with.size()));
        } else {
            SDL_UpdateWindowSurfaceRects(p.win, t_rects.data() + at, static_cast<int>(p.n));
        }
        at += p.n;
    }
}

void RepresentWindow(DWORD id) {
    if (!OnSdlThread()) return;
    SDL_Window* win = nullptr;
    {
        std::lock_guard<std::mutex> lock(S().mu);
        auto w = FindLocked(id);
        if (w && !w->iconic) win = w->sdl;
    }
    if (!win) return;
    SDL_UpdateWindowSurface(win);
    NoteXRequests();  // fails harmlessly without a surface
}

}  // namespace winimpl

using namespace winimpl;

HDC GetDC(HWND hWnd) {
    PlatDC* dc = NewDC();
    if (hWnd) {
        std::lock_guard<std::mutex> lock(S().mu);
        auto w = FindLocked(hWnd);
        if (!w) {
            FreeDC(dc);
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        dc->hwnd = w->id;
    }
    for (DWORD t : {OBJ_FONT, OBJ_BRUSH, OBJ_PEN}) dc->sel[t] = StockObject(t);
    return dc;
}

int ReleaseDC(HWND, HDC hDC) {
    if (!hDC || hDC->bMemory) return 0;
    FreeDC(hDC);
    FlushPresents();
    return 1;
}

HDC CreateCompatibleDC(HDC) {
    PlatDC* dc = NewDC();
    dc->bMemory = true;
    for (DWORD t : {OBJ_BITMAP, OBJ_FONT, OBJ_BRUSH, OBJ_PEN}) dc->sel[t] = StockObject(t);
    return dc;
}

BOOL DeleteDC(HDC hDC) {
    if (!hDC) return FALSE;
    for (PlatGdiObject* o : hDC->sel)
        if (o && !o->bStock) o->pSelectedIn = nullptr;
    FreeDC(hDC);
    return TRUE;
}

HGDIOBJ SelectObject(HDC hDC, HGDIOBJ hObject) {
    if (!hDC || !hObject || hObject->dwType >= 16) return nullptr;
    DWORD type = hObject->dwType;
    if (type == OBJ_BITMAP && !hDC->bMemory) return nullptr;
    if (!hObject->bStock && hObject->pSelectedIn && hObject->pSelectedIn != hDC) return nullptr;
    PlatGdiObject* prev = hDC->sel[type];
    if (prev == hObject) return prev;
    if (prev && !prev->bStock) prev->pSelectedIn = nullptr;
    if (!hObject->bStock) hObject->pSelectedIn = hDC;
    hDC->sel[type] = hObject;
    return prev ? prev : StockObject(type);
}

HGDIOBJ GetCurrentObject(HDC hDC, UINT uType) {
    if (!hDC || uType >= 16) return nullptr;
    return hDC->sel[uType];
}

BOOL DeleteObject(HGDIOBJ hObject) {
    if (!hObject) return FALSE;
    if (hObject->bStock) return TRUE;
    if (hObject->pSelectedIn) return FALSE;
    delete hObject;
    return TRUE;
}

int GetDeviceCaps(HDC, int nIndex) {
    switch (nIndex) {
        case BITSPIXEL:
            return 32;
        case PLANES:
            return 1;
        case HORZRES:
            return GetSystemMetrics(SM_CXSCREEN);
        case VERTRES:
            return GetSystemMetrics(SM_CYSCREEN);
        case LOGPIXELSX:
        case LOGPIXELSY:
            return 96;
        default:
            return 0;
    }
}

COLORREF SetTextColor(HDC hDC, COLORREF color) {
    if (!hDC) return 0xFFFFFFFF;
    COLORREF old = hDC->text;
    hDC->text = color;
    return old;
}

COLORREF GetTextColor(HDC hDC) {
    return hDC ? hDC->text : 0;
}

COLORREF SetBkColor(HDC hDC, COLORREF color) {
    if (!hDC) return 0xFFFFFFFF;
    COLORREF old = hDC->bk;
    hDC->bk = color;
    return old;
}

COLORREF GetBkColor(HDC hDC) {
    return hDC ? hDC->bk : 0;
}

int SetBkMode(HDC hDC, int mode) {
    if (!hDC || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    int old = hDC->bkMode;
    hDC->bkMode = mode;
    return old;
}

int GetBkMode(HDC hDC) {
    return hDC ? hDC->bkMode : 0;
}

int SetGraphicsMode(HDC hDC, int iMode) {
    if (!hDC || (iMode != GM_COMPATIBLE && iMode != GM_ADVANCED)) return 0;
    int old = hDC->graphicsMode;
    hDC->graphicsMode = iMode;
    return old;
}

int GetGraphicsMode(HDC hDC) {
    return hDC ? hDC->graphicsMode : 0;
}

namespace {

PlatBitmap* NewBitmap(LONG cx, LONG cy) {
    if (cx <= 0 || cy <= 0 || cx > kMaxSide || cy > kMaxSide ||
        static_cast<size_t>(cx) * static_cast<size_t>(cy) * 4 > kMaxBitmapBytes) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* bm = new PlatBitmap();
    bm->nWidth = cx;
    bm->nHeight = cy;
    bm->store.assign(static_cast<size_t>(cx) * static_cast<size_t>(cy), 0);
    return bm;
}

}  // namespace

HBITMAP CreateCompatibleBitmap(HDC, int cx, int cy) {
    return NewBitmap(cx, cy);
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* pbmi, UINT usage, void** ppvBits, HANDLE hSection, DWORD) {
    if (ppvBits) *ppvBits = nullptr;
    if (!pbmi || usage != DIB_RGB_COLORS || hSection || pbmi->bmiHeader.biBitCount != 32 ||
        pbmi->bmiHeader.biCompression != BI_RGB || pbmi->bmiHeader.biHeight == 0 ||
        pbmi->bmiHeader.biHeight == INT32_MIN) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    LONG h = pbmi->bmiHeader.biHeight;
    PlatBitmap* bm = NewBitmap(pbmi->bmiHeader.biWidth, h < 0 ? -h : h);
    if (!bm) return nullptr;
    bm->bDib = true;
    bm->bBottomUp = h > 0;
    if (ppvBits) *ppvBits = bm->store.data();
    return bm;
}

LONG SetBitmapBits(HBITMAP hbm, DWORD cb, const void* pvBits) {
    if (!hbm || !pvBits || hbm->bStock) return 0;
    size_t n = std::min(static_cast<size_t>(cb), hbm->store.size() * 4);
    memcpy(hbm->store.data(), pvBits, n);
    return static_cast<LONG>(n);
}

LONG GetBitmapBits(HBITMAP hbm, LONG cb, LPVOID lpvBits) {
    if (!hbm || !lpvBits || cb <= 0) return 0;
    size_t n = std::min(static_cast<size_t>(cb), hbm->store.size() * 4);
    memcpy(lpvBits, hbm->store.data(), n);
    return static_cast<LONG>(n);
}

int GetObject(HGDIOBJ h, int c, LPVOID pv) {
    if (!h || h->dwType != OBJ_BITMAP) return 0;
    if (!pv) return sizeof(BITMAP);
    if (c < static_cast<int>(sizeof(BITMAP))) return 0;
    auto* bm = static_cast<PlatBitmap*>(h);
    BITMAP out{0, bm->nWidth, bm->nHeight, bm->nWidth * 4, 1, 32, nullptr};
    if (bm->bDib) out.bmBits = bm->store.data();
    memcpy(pv, &out, sizeof(out));
    return sizeof(BITMAP);
}

int GetDIBits(HDC, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, BITMAPINFO* lpbmi, UINT usage) {
    if (!hbm || !lpbmi || usage != DIB_RGB_COLORS) return 0;
    BITMAPINFOHEADER& h = lpbmi->bmiHeader;
    if (!lpvBits) {
        h.biSize = sizeof(BITMAPINFOHEADER);
        h.biWidth = hbm->nWidth;
        h.biHeight = hbm->nHeight;
        h.biPlanes = 1;
        h.biBitCount = 32;
        h.biCompression = BI_RGB;
        h.biSizeImage = static_cast<DWORD>(hbm->nWidth) * static_cast<DWORD>(hbm->nHeight) * 4;
        return hbm->nHeight;
    }
    if (h.biBitCount != 32 || h.biCompression != BI_RGB || h.biWidth != hbm->nWidth) return 0;
    const bool topDown = h.biHeight < 0;
    const int rows = hbm->nHeight;
    const size_t rowBytes = static_cast<size_t>(hbm->nWidth) * 4;
    View v(Scratch(0));
    OpenBitmap(hbm, &v);
    auto* out = static_cast<uint8_t*>(lpvBits);
    int copied = 0;
    for (UINT i = start; i < start + cLines && i < static_cast<UINT>(rows); ++i) {
        // Bottom-up output counts scan lines from the bottom, top-down from the top.
        int srcRow = topDown ? static_cast<int>(i) : rows - 1 - static_cast<int>(i);
        memcpy(out + static_cast<size_t>(i - start) * rowBytes, v.At(0, srcRow), rowBytes);
        ++copied;
    }
    return copied;
}

BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
    if (!hdc || !hdcSrc || rop != SRCCOPY) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (cx <= 0 || cy <= 0) return TRUE;
    View s(Scratch(0)), d(Scratch(1));
    Open(hdcSrc, &s);
    if (!s.ok) return hdcSrc->bMemory ? FALSE : TRUE;
    if (s.base == nullptr) return FALSE;
    Open(hdc, &d);
    if (d.ok) {
        RECT dr{x + d.org.x, y + d.org.y, x + d.org.x + cx, y + d.org.y + cy};
        CopyRect(d, dr, s, POINT{x1 + s.org.x, y1 + s.org.y});
    }
    Close(&d);
    Close(&s);
    return TRUE;
}

BOOL StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc,
                int wSrc, int hSrc, DWORD rop) {
    if (!hdcDest || !hdcSrc || rop != SRCCOPY || wDest < 0 || hDest < 0 || wSrc < 0 || hSrc < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!wDest || !hDest || !wSrc || !hSrc) return TRUE;
    if (wDest == wSrc && hDest == hSrc)
        return BitBlt(hdcDest, xDest, yDest, wDest, hDest, hdcSrc, xSrc, ySrc, rop);
    View s(Scratch(0)), d(Scratch(1));
    Open(hdcSrc, &s);
    if (!s.ok) return hdcSrc->bMemory ? FALSE : TRUE;
    Open(hdcDest, &d);
    if (d.ok) {
        // The scaled picture is made in 32 bits first, then copied like a BitBlt.
        View t(Scratch(2));
        std::vector<uint32_t> tmp(static_cast<size_t>(wDest) * static_cast<size_t>(hDest), 0);
        std::vector<uint8_t> mask(tmp.size(), 0);
        t.ok = true;
        t.base = reinterpret_cast<uint8_t*>(tmp.data());
        t.pitch = wDest * 4;
        t.width = wDest;
        t.height = hDest;
        std::vector<uint32_t> px(1);
        for (int ty = 0; ty < hDest; ++ty) {
            // Pixel centres map onto the nearest source pixel.
            int sy = ySrc +
                     static_cast<int>((static_cast<int64_t>(2 * ty + 1) * hSrc) /
                                      (2 * static_cast<int64_t>(hDest))) +
                     s.org.y;
            if (sy < 0 || sy >= s.height) continue;
            for (int tx = 0; tx < wDest; ++tx) {
                int sx = xSrc +
                         static_cast<int>((static_cast<int64_t>(2 * tx + 1) * wSrc) /
                                          (2 * static_cast<int64_t>(wDest))) +
                         s.org.x;
                if (sx < 0 || sx >= s.width) continue;
                uint32_t* dst = tmp.data() + static_cast<size_t>(ty) * static_cast<size_t>(wDest) +
                                static_cast<size_t>(tx);
                if (s.Is32())
                    memcpy(dst, s.At(sx, sy), 4);
                else
                    SDL_ConvertPixels(1, 1, s.format, s.At(sx, sy), s.bpp, SDL_PIXELFORMAT_ARGB8888, dst, 4);
                mask[static_cast<size_t>(ty) * static_cast<size_t>(wDest) + static_cast<size_t>(tx)] = 1;
            }
        }
        // Copy row runs of pixels that had a source, so the outside stays untouched.
        for (int ty = 0; ty < hDest; ++ty) {
            for (int tx = 0; tx < wDest;) {
                size_t base = static_cast<size_t>(ty) * static_cast<size_t>(wDest);
                if (!mask[base + static_cast<size_t>(tx)]) {
                    ++tx;
                    continue;
                }
                int end = tx;
                while (end < wDest && mask[base + static_cast<size_t>(end)]) ++end;
                RECT dr{xDest + d.org.x + tx, yDest + d.org.y + ty, xDest + d.org.x + end,
                        yDest + d.org.y + ty + 1};
                CopyRect(d, dr, t, POINT{tx, ty});
                tx = end;
            }
        }
    }
    Close(&d);
    Close(&s);
    return TRUE;
}

BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase) {
    std::lock_guard<std::mutex> lock(S().mu);
    auto w = FindLocked(hWnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    InvalidateLocked(w, lpRect, bErase != FALSE);
    return TRUE;
}

BOOL ValidateRect(HWND hWnd, const RECT* lpRect) {
    std::lock_guard<std::mutex> lock(S().mu);
    auto w = FindLocked(hWnd);
    if (!w) return FALSE;
    if (!lpRect) {
        w->update.clear();
        w->erase = false;
    } else {
        SubtractList(&w->update, *lpRect);
        if (w->update.size() > kMaxUpdateRects) w->update.assign(1, Bounds(w->update));
        if (w->update.empty()) w->erase = false;
    }
    return TRUE;
}

BOOL GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL) {
    std::lock_guard<std::mutex> lock(S().mu);
    auto w = FindLocked(hWnd);
    if (!w) return FALSE;
    RECT b = Bounds(w->update);
    if (lpRect) *lpRect = b;
    return Empty(b) ? FALSE : TRUE;
}

HDC BeginPaint(HWND hWnd, PAINTSTRUCT* lpPaint) {
    if (!lpPaint) return nullptr;
    PlatDC* dc = NewDC();
    bool erase;
    {
        std::lock_guard<std::mutex> lock(S().mu);
        auto w = FindLocked(hWnd);
        if (!w) {
            FreeDC(dc);
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        dc->hwnd = w->id;
        dc->bPaint = true;
        dc->paint.swap(w->update);
        erase = w->erase;
        w->erase = false;
    }
    for (DWORD t : {OBJ_FONT, OBJ_BRUSH, OBJ_PEN}) dc->sel[t] = StockObject(t);
    lpPaint->hdc = dc;
    lpPaint->rcPaint = Bounds(dc->paint);
    lpPaint->fErase = FALSE;
    if (erase)
        lpPaint->fErase = SendMessage(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
    return dc;
}

BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint) {
    if (!lpPaint || !lpPaint->hdc) return FALSE;
    ReleaseDC(hWnd, lpPaint->hdc);
    return TRUE;
}

BOOL UpdateWindow(HWND hWnd) {
    bool pending;
    {
        std::lock_guard<std::mutex> lock(S().mu);
        auto w = FindLocked(hWnd);
        if (!w) return FALSE;
        pending = !w->update.empty() && VisibleLocked(w);
    }
    if (pending) SendMessage(hWnd, WM_PAINT, 0, 0);
    return TRUE;
}

BOOL SetRect(LPRECT lprc, int left, int top, int right, int bottom) {
    if (!lprc) return FALSE;
    *lprc = RECT{left, top, right, bottom};
    return TRUE;
}

BOOL IsRectEmpty(const RECT* lprc) {
    return !lprc || Empty(*lprc) ? TRUE : FALSE;
}

BOOL IntersectRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2) {
    if (!lprcDst || !lprcSrc1 || !lprcSrc2) return FALSE;
    *lprcDst = Intersect(*lprcSrc1, *lprcSrc2);
    return Empty(*lprcDst) ? FALSE : TRUE;
}

BOOL UnionRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2) {
    if (!lprcDst || !lprcSrc1 || !lprcSrc2) return FALSE;
    RECT a = *lprcSrc1, b = *lprcSrc2;
    if (Empty(a)) {
        *lprcDst = Empty(b) ? RECT{0, 0, 0, 0} : b;
    } else if (Empty(b)) {
        *lprcDst = a;
    } else {
        *lprcDst = RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                        std::max(a.bottom, b.bottom)};
    }
    return Empty(*lprcDst) ? FALSE : TRUE;
}

BOOL OffsetRect(LPRECT lprc, int dx, int dy) {
    if (!lprc) return FALSE;
    lprc->left += dx;
    lprc->right += dx;
    lprc->top += dy;
    lprc->bottom += dy;
    return TRUE;
}

BOOL PtInRect(const RECT* lprc, POINT pt) {
    return lprc && pt.x >= lprc->left && pt.x < lprc->right && pt.y >= lprc->top && pt.y < lprc->bottom
               ? TRUE
               : FALSE;
}
