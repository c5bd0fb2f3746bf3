/*
 * Keeps a window's picture in three view-sized 32-bit buffers, background, compose and output, and
 * moves pixels from one to the next. Resize builds them together or not at all, so a non-null
 * background stands for the whole set. DrawFrame takes a job through restoring, blitting, copying,
 * Present and invalidation, and Paint later shows the output through the memory context. The row
 * range and row pointer members are how DrawFrame confines BlitItem to one band. Background
 * drawing touches the background alone and shows once a later job restores from it.
 */
#include "engine/graphics/GdiPaintModule.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "engine/core/EngineUtil.h"
#include "engine/core/GameCore.h"
#include "engine/core/ObjectModule.h"
#include "engine/graphics/Blitter.h"

namespace {

// Cuts toward zero, so 410.9 gives 410 and -0.5 gives 0. The range is tested first because casting
// an out-of-range double to int is undefined, and the test is negated so that NaN also ends as 0.
int Trunc(double d) {
    if (!(d > -2147483648.0 && d < 2147483648.0)) return 0;  // nothing sensible to place
    return static_cast<int>(d);
}

size_t PixelCount(int w, int h) {
    return static_cast<size_t>(w) * static_cast<size_t>(h);
}

// Rows a pass composes at a time: a band of a wide view (360 KiB at 1920
// pixels) stays in a core's cache while its items are drawn.
constexpr int kBandRows = 48;

// Copies n pixels past the cache: the output is written once per frame and
// read only by the window's paint, so the stores need not fetch its lines.
void StreamPixels(DWORD* pTarget, const DWORD* pSource, size_t n) {
#if defined(__SSE2__)
    size_t i = 0;
    // The streaming store needs a target on a 16-byte boundary and a band may start at any pixel,
    // so pixels go singly until one is reached: two of them from an address ending in 8. The
    // source is read with unaligned loads.
    for (; i < n && (reinterpret_cast<uintptr_t>(pTarget + i) & 15) != 0; ++i) pTarget[i] = pSource[i];
    // Eight pixels a round. These stores are weakly ordered, so the caller has to issue a fence
    // after its last band.
    for (; i + 8 <= n; i += 8) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pSource + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pSource + i + 4));
        _mm_stream_si128(reinterpret_cast<__m128i*>(pTarget + i), a);
        _mm_stream_si128(reinterpret_cast<__m128i*>(pTarget + i + 4), b);
    }
    for (; i < n; ++i) pTarget[i] = pSource[i];
#else
    std::memcpy(pTarget, pSource, n * 4);
#endif
}

}  // namespace

bool IsViewSizeAllowed(int nWidth, int nHeight) {
    // The side tests alone are not enough: 16384 x 4096 is exactly the 67108864 pixels allowed,
    // while 16384 x 16384 passes both sides and is refused by the product.
    return nWidth >= 1 && nHeight >= 1 && nWidth <= kMaxViewSide && nHeight <= kMaxViewSide &&
           static_cast<int64_t>(nWidth) * nHeight <= kMaxViewPixels;
}

void PackPixels24(const DWORD* pSource, BYTE* pTarget, int n) {
    for (int i = 0; i < n; ++i) {
        const DWORD p = pSource[i];
        pTarget[3 * i] = static_cast<BYTE>(p);
        pTarget[3 * i + 1] = static_cast<BYTE>(p >> 8);
        pTarget[3 * i + 2] = static_cast<BYTE>(p >> 16);
    }
}

void PackPixels16(const DWORD* pSource, BYTE* pTarget, int n) {
    for (int i = 0; i < n; ++i) {
        const DWORD p = pSource[i];
        const DWORD b = p & 0xff, g = (p >> 8) & 0xff, r = (p >> 16) & 0xff;
        // Blue keeps its top 5 bits, green its top 6 and red its top 5. For 0x00FF8040 the parts
        // are 0x0008, 0x0400 and 0xF800, together 0xFC08, stored as 08 then FC.
        const DWORD v = (b >> 3) | ((g & 0xfc) << 3) | ((r & 0xf8) << 8);
        pTarget[2 * i] = static_cast<BYTE>(v);
        pTarget[2 * i + 1] = static_cast<BYTE>(v >> 8);
    }
}

// With a null buffer it only clamps, which is how DrawFrame prepares a job's rectangles. One
// offset serves source and target, so both must have rows of nWidth pixels.
void CopyRegion(RECT* pRect, const DWORD* pSource, DWORD* pTarget, int nWidth, int nHeight) {
    RECT& r = *pRect;
    r.left = std::clamp<LONG>(r.left, 0, nWidth);
    r.top = std::clamp<LONG>(r.top, 0, nHeight);
    // Right and bottom use the clamped left and top as their lower bounds, so these lines must
    // follow the first pair. An inverted rectangle thereby becomes empty.
    r.right = std::clamp<LONG>(r.right, r.left, nWidth);
    r.bottom = std::clamp<LONG>(r.bottom, r.top, nHeight);
    if (!pSource || !pTarget) return;
    const size_t n = static_cast<size_t>(r.right - r.left);
    for (LONG y = r.top; y < r.bottom; ++y) {
        const size_t at = static_cast<size_t>(y) * static_cast<size_t>(nWidth) + static_cast<size_t>(r.left);
        std::memcpy(pTarget + at, pSource + at, n * 4);
    }
}

// The widest row range and a null row pointer mean that no band is in progress, so a blit is not
// held to certain rows.
GdiPaintModule::GdiPaintModule()
    : m_hBitmaps{nullptr, nullptr},
      m_pBits{nullptr, nullptr},
      m_hOldBitmap(nullptr),
      m_hMemDC(nullptr),
      m_dwDrawPasses(0),
      m_nRowFrom(INT_MIN),
      m_nRowTo(INT_MAX),
      m_pRows(nullptr) {}

GdiPaintModule::~GdiPaintModule() {
    FreeBuffers();
}

int GdiPaintModule::Initialize() {
    const int ok = PaintModule::Initialize();
    if (ok) WriteRunLog("GDI PaintModule Load!");
    if (GameCore* core = GetCore()) core->SetIntProperty(PROP_PAINT_LOADED, 1);
    return ok;
}

// The size is zeroed too because Resize returns early for an unchanged size; otherwise a later
// Resize to the same size would make no buffers.
int GdiPaintModule::Release() {
    FreeBuffers();
    m_nViewWidth = 0;
    m_nViewHeight = 0;
    return PaintModule::Release();
}

int GdiPaintModule::HandleMessage(DWORD code, uintptr_t p1, uintptr_t p2) {
    if (code == MM_PAINT_WINDOW) {
        Paint(reinterpret_cast<HDC>(p1));
        return 0;
    }
    return PaintModule::HandleMessage(code, p1, p2);
}

void GdiPaintModule::FreeBuffers() {
    m_pBackground.reset();
    m_pBand.reset();
    m_pConvert.reset();
    if (m_hMemDC) {
        // A bitmap cannot be deleted while it is selected into a context, so the original goes
        // back in and the context is deleted first.
        SelectObject(m_hMemDC, m_hOldBitmap);
        DeleteDC(m_hMemDC);
    }
    for (int i = 0; i < 2; ++i) {
        if (m_hBitmaps[i]) DeleteObject(m_hBitmaps[i]);
        m_hBitmaps[i] = nullptr;
        m_pBits[i] = nullptr;
    }
    m_hMemDC = nullptr;
    m_hOldBitmap = nullptr;
}

// Everything new is made in locals, and the members change only once all of it exists, so a failed
// allocation leaves the old buffers and size in use.
void GdiPaintModule::Resize(int nWidth, int nHeight) {
    if (nWidth == m_nViewWidth && nHeight == m_nViewHeight) return;
    if (!IsViewSizeAllowed(nWidth, nHeight)) return;
    const size_t n = PixelCount(nWidth, nHeight);
    std::unique_ptr<DWORD[]> background(new (std::nothrow) DWORD[n]());
    std::unique_ptr<DWORD[]> band(new (std::nothrow) DWORD[PixelCount(nWidth, std::min(nHeight, kBandRows))]);
    std::unique_ptr<BYTE[]> convert;
    const DWORD bytes = m_dwScreenBits / 8;
    // The convert buffer is sized for the screen depth at this moment, so the depth has to be set
    // before the size.
    if (bytes != 4) convert.reset(new (std::nothrow) BYTE[n * std::max<DWORD>(bytes, 1)]());
    if (!background || !band || (bytes != 4 && !convert)) return;

    HWND hWnd = GetCore() ? GetCore()->GetWindow() : nullptr;
    HDC hWndDC = GetDC(hWnd);
    HDC hMemDC = CreateCompatibleDC(hWndDC);
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = nWidth;
    bmi.bmiHeader.biHeight = -nHeight;  // rows top-down, as the buffers
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    HBITMAP hBitmaps[2] = {nullptr, nullptr};
    void* bits[2] = {nullptr, nullptr};
    for (int i = 0; i < 2; ++i)
        hBitmaps[i] = CreateDIBSection(hWndDC, &bmi, DIB_RGB_COLORS, &bits[i], nullptr, 0);
    if (hWndDC) ReleaseDC(hWnd, hWndDC);
    if (!hMemDC || !bits[0] || !bits[1]) {
        for (HBITMAP hb : hBitmaps)
            if (hb) DeleteObject(hb);
        if (hMemDC) DeleteDC(hMemDC);
        return;
    }
    FreeBuffers();
    m_nViewWidth = nWidth;
    m_nViewHeight = nHeight;
    m_pBackground = std::move(background);
    m_pBand = std::move(band);
    m_pConvert = std::move(convert);
    m_hMemDC = hMemDC;
    for (int i = 0; i < 2; ++i) {
        m_hBitmaps[i] = hBitmaps[i];
        m_pBits[i] = static_cast<DWORD*>(bits[i]);
    }
    SetGraphicsMode(m_hMemDC, GM_ADVANCED);
    m_hOldBitmap = SelectObject(m_hMemDC, m_hBitmaps[kOutput]);
    SetBkMode(m_hMemDC, TRANSPARENT);
}

void GdiPaintModule::DrawFrame(PaintJob* pJob) {
    if (!pJob) return;
    m_nViewCenterX = pJob->centerX;
    m_nViewCenterY = pJob->centerY;
    if (m_pBackground) {
        ++m_dwDrawPasses;
        const int w = m_nViewWidth, h = m_nViewHeight;
        DWORD* compose = m_pBits[kCompose];
        DWORD* output = m_pBits[kOutput];
        // Clamped once, here: every step below works on the part inside the view.
        bool whole = false;
        for (int i = 0; i < pJob->rectCount; ++i) {
            RECT& r = pJob->rects[i];
            CopyRegion(&r, nullptr, nullptr, w, h);
            // One rectangle must cover the view by itself; several that cover it only together
            // still go through the compose buffer.
            whole |= r.left == 0 && r.top == 0 && r.right == w && r.bottom == h;
        }
        // What each item draws is settled once (a stale frame is refreshed
        // once), with the rows its blit can reach.
        m_entries.clear();
        for (PaintItem* item = pJob->first; item; item = item->next) {
            PictureFrame* frame = DrawableFrame(item->frame);
            if (!frame) continue;
            BlitGeometry g;
            MakeItemGeometry(item->geometry, &g);
            DrawEntry e{item, frame, 0, 0};
            BlitReachRows(g, &e.top, &e.bottom);
            if (e.top < h && e.bottom > 0 && e.top < e.bottom) m_entries.push_back(e);
        }
        // Band by band: the dirty rectangles' rows restored from the
        // background, the items drawn over them in list order, the rows
        // copied to the output. Each pixel lies in one band and sees the same
        // steps in the same order as when the view is done in one go. A job
        // over the whole view composes each band in rows of its own that stay
        // in the cache and streams them to the output, which is all it shows
        // (compose keeps what it held: outside a job's rectangles it is never
        // shown, as each job restores its rectangles from the background first).
        DWORD* rows = whole ? m_pBand.get() : nullptr;
        for (int y0 = 0; y0 < h; y0 += kBandRows) {
            const int y1 = std::min(h, y0 + kBandRows);
            const size_t at = PixelCount(w, y0), count = PixelCount(w, y1 - y0);
            if (rows) {
                std::memcpy(rows, m_pBackground.get() + at, count * 4);
            } else {
                for (int i = 0; i < pJob->rectCount; ++i) {
                    RECT r = pJob->rects[i];
                    // A rectangle that misses the band comes out inverted, and CopyRegion makes it
                    // empty: rows 10 to 20 against the band 48 to 96 become top 48, bottom 20, and
                    // nothing is copied.
                    r.top = std::max<LONG>(r.top, y0);
                    r.bottom = std::min<LONG>(r.bottom, y1);
                    CopyRegion(&r, m_pBackground.get(), compose, w, h);
                }
            }
            m_nRowFrom = y0;
            m_nRowTo = y1;
            m_pRows = rows;
            // The ranges are half-open, so an item whose reach ends at row 48 is left out of the
            // band starting there. One that spans several bands is blitted once for each.
            for (const DrawEntry& e : m_entries)
                if (e.top < y1 && e.bottom > y0) BlitItem(e.item, e.frame);
            if (rows) {
                StreamPixels(output + at, rows, count);
                continue;
            }
            for (int i = 0; i < pJob->rectCount; ++i) {
                RECT r = pJob->rects[i];
                r.top = std::max<LONG>(r.top, y0);
                r.bottom = std::min<LONG>(r.bottom, y1);
                CopyRegion(&r, compose, output, w, h);
            }
        }
#if defined(__SSE2__)
        if (rows) _mm_sfence();  // the streamed rows reach memory before anything reads them
#endif
        // Back to no limit, so that a DrawItem call between passes does not draw into the last
        // band's rows.
        m_nRowFrom = INT_MIN;
        m_nRowTo = INT_MAX;
        m_pRows = nullptr;
        Present(pJob->rects, pJob->rectCount);
        HWND hWnd = GetCore() ? GetCore()->GetWindow() : nullptr;
        for (int i = 0; i < pJob->rectCount && hWnd; ++i) {
            // FALSE leaves the window's background unerased: Paint covers the area anyway, and
            // erasing it first could flicker.
            if (!IsRectEmpty(&pJob->rects[i])) InvalidateRect(hWnd, &pJob->rects[i], FALSE);
        }
    }
    // The job is freed even when there are no buffers to draw into.
    FreePaintJob(pJob);
}

// The cast gives null for a null frame as well as for one of another type. An invalid frame gets
// one refresh attempt, and a non-zero Reserved() keeps a frame from being drawn.
PictureFrame* GdiPaintModule::DrawableFrame(PictureFrameBase* pFrame) {
    auto* frame = dynamic_cast<PictureFrame*>(pFrame);
    if (!frame) return nullptr;
    if (!frame->IsValid() && !RefreshFrame(frame)) return nullptr;
    return frame->Reserved() == 0 ? frame : nullptr;
}

// The picture comes from pFrame, not from the item's own frame; the item supplies the geometry and
// opacity.
void GdiPaintModule::DrawItem(PaintItem* pItem, PictureFrameBase* pFrame) {
    if (!pItem || !pFrame) return;
    if (PictureFrame* frame = DrawableFrame(pFrame)) BlitItem(pItem, frame);
}

void GdiPaintModule::MakeItemGeometry(const ObjectGeometry& geo, BlitGeometry* pOut) const {
    BlitGeometry& g = *pOut;
    g.dAngle = geo.angle;
    // The view centre lands in the middle of the view: with a view 800 wide centred on 1000, an
    // object at x 1010 gets 1010 - 1000 + 400 = 410. nX and nY keep the unshifted position.
    g.nCenterX = Trunc(geo.x - m_nViewCenterX + m_nViewWidth / 2);
    g.nCenterY = Trunc(geo.y - m_nViewCenterY + m_nViewHeight / 2);
    g.nX = Trunc(geo.x);
    g.nY = Trunc(geo.y);
    g.nWidth = Trunc(geo.width);
    g.nHeight = Trunc(geo.height);
    g.nRadius = BlitRadius(g.nWidth, g.nHeight);  // 0 unless both sides are above 0
    g.dwFlags = geo.flags;
    g.rcClip = geo.clip;
}

void GdiPaintModule::BlitItem(PaintItem* pItem, PictureFrame* pFrame) {
    PictureData* pic = pFrame->GetPictureData();
    // Resize sets the background and the bitmaps together, so this test also covers the compose
    // pointer used below.
    if (!pic || !m_pBackground) return;
    ImageInfo info;
    pFrame->GetImageInfo(&info);
    BlitTarget target;
    target.pPixels = reinterpret_cast<BYTE*>(m_pBits[kCompose]);
    target.nWidth = m_nViewWidth;
    target.nHeight = m_nViewHeight;
    target.nBytesPerPixel = 4;  // the buffers are 32-bit whatever the screen
    target.dwColorKey = kEngineColorKey;
    const ObjectGeometry& geo = pItem->geometry;
    BlitGeometry g;
    MakeItemGeometry(geo, &g);
    // Frames lie below one another, wHeight rows apart: frame 3 with wHeight 64 and nSrcY 10
    // starts at row 202. The sum is made in 64 bits and tested, because the blitter takes an int.
    const int64_t srcY = static_cast<int64_t>(info.nSrcY) + static_cast<int64_t>(info.nFrame) * pic->wHeight;
    if (srcY < INT32_MIN || srcY > INT32_MAX) return;
    BlitPictureRows(target, g, *pic, info.nSrcX, static_cast<int>(srcY), info.nWidth, info.nHeight,
                    geo.opacity, info.dwBlendColor, m_nRowFrom, m_nRowTo, reinterpret_cast<BYTE*>(m_pRows));
}

// The position is taken as view pixels: unlike for items, no view centre is subtracted. Halves are
// cut, so x 10 with width 5 gives centre 12.
BlitGeometry GdiPaintModule::BackgroundGeometry(int x, int y, int nWidth, int nHeight, double dAngle) {
    BlitGeometry g;
    g.nCenterX = x + nWidth / 2;
    g.nCenterY = y + nHeight / 2;
    g.nWidth = nWidth;
    g.nHeight = nHeight;
    g.dAngle = dAngle;
    return g;
}

void GdiPaintModule::DrawToBackground(const ImageInfo& info, int x, int y, int nWidth, int nHeight,
                                      double dAngle) {
    PictureData* pic = info.pPicture;
    if (!pic || !m_pBackground) return;
    BlitTarget target;
    target.pPixels = reinterpret_cast<BYTE*>(m_pBackground.get());
    target.nWidth = m_nViewWidth;
    target.nHeight = m_nViewHeight;
    target.nBytesPerPixel = 4;  // the buffers are 32-bit whatever the screen
    target.dwColorKey = kEngineColorKey;
    BlitGeometry g = BackgroundGeometry(x, y, nWidth, nHeight, dAngle);
    const int64_t srcY = static_cast<int64_t>(info.nSrcY) + static_cast<int64_t>(info.nFrame) * pic->wHeight;
    if (srcY < INT32_MIN || srcY > INT32_MAX) return;
    BlitPicture(target, g, *pic, info.nSrcX, static_cast<int>(srcY), info.nWidth, info.nHeight, 1.0,
                info.dwBlendColor);
}

// True lets DrawBackgroundList skip the old background and copy plain rows for the first draw, so
// any doubt must answer false. That includes sizes below 1, which the drawing loop replaces by the
// view's size.
bool GdiPaintModule::CoversView(const BackgroundDraw& d, int W, int H) const {
    const PictureData* pic = d.info.pPicture;
    if (!pic || !d.bTile || d.nWidth < 1 || d.nHeight < 1) return false;
    const int64_t srcY =
        static_cast<int64_t>(d.info.nSrcY) + static_cast<int64_t>(d.info.nFrame) * pic->wHeight;
    // Stricter than the drawing path, which lets a negative source row through to the blitter:
    // FillTiled uses this value as an index into the picture.
    if (srcY < 0 || srcY > INT32_MAX) return false;
    const BlitGeometry g = BackgroundGeometry(d.x, d.y, d.nWidth, d.nHeight, d.dAngle);
    if (!BlitCoversOpaquely(g, *pic, d.info.nSrcX, static_cast<int>(srcY), d.info.nWidth, d.info.nHeight, 1.0,
                            d.info.dwBlendColor))
        return false;
    // Where the first and the last placement of a row or column put their
    // pixels (an odd size is placed half a pixel to the left and up).
    auto spans = [](int64_t from, int64_t limit, int64_t size, int64_t view) {
        if (from >= limit) return false;
        // The start of the last placement before the limit. With from 0, limit 10 and size 5 it is
        // 5; the odd size shifts by 2 - 3 = -1, so the tiles fill -1 to 8 and a view of 10 is not
        // covered.
        const int64_t last = from + (limit - 1 - from) / size * size;
        const int64_t shift = size / 2 - (size + 1) / 2;
        return from + shift <= 0 && last + shift + size >= view;
    };
    return spans(d.x, d.nTileRight, d.nWidth, W) && spans(d.y, d.nTileBottom, d.nHeight, H);
}

void GdiPaintModule::FillTiled(const BackgroundDraw& d, int y0, int y1, DWORD* pRows) const {
    // Each pixel of a covering tiling is its picture's own pixel (see
    // BlitCoversOpaquely): the rows are the picture's rows, repeated from where
    // DrawToBackground puts the first placement.
    const PictureData& pic = *d.info.pPicture;
    const int w = d.nWidth, h = d.nHeight, W = m_nViewWidth;
    const int64_t left = static_cast<int64_t>(d.x) + w / 2 - (w + 1) / 2;
    const int64_t top = static_cast<int64_t>(d.y) + h / 2 - (h + 1) / 2;
    const int64_t srcY =
        static_cast<int64_t>(d.info.nSrcY) + static_cast<int64_t>(d.info.nFrame) * pic.wHeight;
    // CoversView has established that left and top are at most 0, which keeps the remainders here
    // and below non-negative. With x -300 and width 256, skip is 44: a row opens with the tile's
    // columns 44 to 255, then repeats it from column 0.
    const int64_t skip = -left % w;  // columns of the first placement left of the view
    for (int y = y0; y < y1; ++y) {
        const int64_t sy = srcY + (y - top) % h;
        const DWORD* src = reinterpret_cast<const DWORD*>(pic.pPixels) +
                           static_cast<size_t>(sy) * pic.wWidth + static_cast<size_t>(d.info.nSrcX);
        DWORD* row = pRows + PixelCount(W, y - y0);
        int64_t x = std::min<int64_t>(w - skip, W);
        std::memcpy(row, src + skip, static_cast<size_t>(x) * 4);
        while (x < W) {
            const int64_t n = std::min<int64_t>(w, W - x);
            std::memcpy(row + x, src, static_cast<size_t>(n) * 4);
            x += n;
        }
    }
}

void GdiPaintModule::DrawBackgroundList(const BackgroundDraw* pDraws, int nCount) {
    if (!pDraws || nCount <= 0 || !m_pBackground) return;
    if (!m_pBand) {
        PaintModule::DrawBackgroundList(pDraws, nCount);
        return;
    }
    const int W = m_nViewWidth, H = m_nViewHeight;
    BlitTarget target;
    target.pPixels = reinterpret_cast<BYTE*>(m_pBackground.get());
    target.nWidth = W;
    target.nHeight = H;
    target.nBytesPerPixel = 4;
    target.dwColorKey = kEngineColorKey;
    // One placement's rows of the band [y0, y1), drawn into the band's rows.
    auto place = [&](const BackgroundDraw& d, int x, int y, int w, int h, int y0, int y1, DWORD* rows) {
        const PictureData* pic = d.info.pPicture;
        BlitGeometry g = BackgroundGeometry(x, y, w, h, d.dAngle);
        const int64_t srcY =
            static_cast<int64_t>(d.info.nSrcY) + static_cast<int64_t>(d.info.nFrame) * pic->wHeight;
        if (srcY < INT32_MIN || srcY > INT32_MAX) return;
        BlitPictureRows(target, g, *pic, d.info.nSrcX, static_cast<int>(srcY), d.info.nWidth, d.info.nHeight,
                        1.0, d.info.dwBlendColor, y0, y1, reinterpret_cast<BYTE*>(rows));
    };
    // The rows any draw may reach: the others are left alone.
    int64_t reachTop = INT64_MAX, reachBottom = INT64_MIN;
    for (int i = 0; i < nCount; ++i) {
        const BackgroundDraw& d = pDraws[i];
        if (!d.info.pPicture) continue;
        // A size below 1 stands for the view's own. The drawing loop below has to apply the same
        // rule, or its rows would not match the reach found here.
        const int w = d.nWidth < 1 ? W : d.nWidth, h = d.nHeight < 1 ? H : d.nHeight;
        int top = 0, bottom = 0;
        BlitReachRows(BackgroundGeometry(d.x, d.y, w, h, d.dAngle), &top, &bottom);
        if (top >= bottom) continue;
        int64_t last = bottom;
        if (d.bTile) {
            if (d.x >= d.nTileRight || d.y >= d.nTileBottom) continue;
            // Adds the distance from the first placement to the last one that starts above the
            // tile bottom: with y 0, nTileBottom 1000 and h 300 it is 999 / 300 * 300 = 900.
            last += (static_cast<int64_t>(d.nTileBottom) - 1 - d.y) / h * h;
        }
        reachTop = std::min<int64_t>(reachTop, top);
        reachBottom = std::max(reachBottom, last);
    }
    const int from = static_cast<int>(std::max<int64_t>(0, reachTop));
    const int to = static_cast<int>(std::min<int64_t>(H, reachBottom));
    const bool covered = CoversView(pDraws[0], W, H);
    DWORD* rows = m_pBand.get();
    for (int y0 = from; y0 < to; y0 += kBandRows) {
        const int y1 = std::min(to, y0 + kBandRows);
        const size_t at = PixelCount(W, y0), count = PixelCount(W, y1 - y0);
        if (covered)
            FillTiled(pDraws[0], y0, y1, rows);
        else
            std::memcpy(rows, m_pBackground.get() + at, count * 4);
        // A covering first draw is already in the band through FillTiled. The others must keep
        // their order, as later draws lie over earlier ones.
        for (int i = covered ? 1 : 0; i < nCount; ++i) {
            const BackgroundDraw& d = pDraws[i];
            if (!d.info.pPicture) continue;
            const int w = d.nWidth < 1 ? W : d.nWidth, h = d.nHeight < 1 ? H : d.nHeight;
            if (!d.bTile) {
                place(d, d.x, d.y, w, h, y0, y1, rows);
                continue;
            }
            if (w < 1 || h < 1) continue;
            for (int64_t y = d.y; y < d.nTileBottom; y += h) {
                int top = 0, bottom = 0;
                BlitReachRows(BackgroundGeometry(0, static_cast<int>(y), w, h, d.dAngle), &top, &bottom);
                // Placements only move down from step to step, so those above the band are passed
                // over and the first one below it ends the search.
                if (bottom <= y0) continue;
                if (top >= y1) break;
                for (int64_t x = d.x; x < d.nTileRight; x += w)
                    place(d, static_cast<int>(x), static_cast<int>(y), w, h, y0, y1, rows);
            }
        }
        StreamPixels(m_pBackground.get() + at, rows, count);
    }
#if defined(__SSE2__)
    _mm_sfence();  // the streamed rows reach memory before anything reads them
#endif
}

void GdiPaintModule::FillBackground(COLORREF color) {
    if (!m_pBackground) return;
    // A COLORREF has red in its low byte where the buffers have blue, so the two swap: 0x000000FF
    // becomes 0xFFFF0000. The colour's own top byte is dropped for full alpha.
    const DWORD pixel = 0xff000000u | (color & 0xffu) << 16 | (color & 0xff00u) | ((color >> 16) & 0xffu);
    std::fill_n(m_pBackground.get(), PixelCount(m_nViewWidth, m_nViewHeight), pixel);
}

void GdiPaintModule::GetBackground(BlitTarget* pOut) {
    if (!pOut) return;
    pOut->pPixels = reinterpret_cast<BYTE*>(m_pBackground.get());
    pOut->nWidth = m_nViewWidth;
    pOut->nHeight = m_nViewHeight;
    pOut->nBytesPerPixel = static_cast<int>(m_dwScreenBits);
    pOut->dwColorKey = kEngineColorKey;
}

void GdiPaintModule::Present(const RECT* pRects, int nCount) {
    const DWORD* output = m_pBits[kOutput];
    if (!output) return;
    const size_t w = static_cast<size_t>(m_nViewWidth);
    switch (m_dwScreenBits) {
        case 32:
            return;  // the output is the bitmap's own memory: nothing left to copy
        case 24:
        case 16: {
            const size_t bytes = m_dwScreenBits / 8;
            for (int i = 0; i < nCount; ++i) {
                const RECT& r = pRects[i];
                const int n = static_cast<int>(r.right - r.left);
                for (LONG y = r.top; y < r.bottom; ++y) {
                    // The convert buffer has no row padding, so the same pixel index serves it: at
                    // width 800, row 2 and left 5 give pixel 1605, at 16 bits byte 3210.
                    const size_t at = static_cast<size_t>(y) * w + static_cast<size_t>(r.left);
                    BYTE* target = m_pConvert.get() + at * bytes;
                    if (bytes == 3) {
                        PackPixels24(output + at, target, n);
                    } else {
                        PackPixels16(output + at, target, n);
                    }
                }
            }
            return;
        }
        default:
            SendMessage(MID_ERROR, MM_REPORT_PAINT_DEPTH, 0, 0);
            return;
    }
}

void GdiPaintModule::Paint(HDC hDC) {
    if (!m_hMemDC) return;
    if (hDC) {
        BitBlt(hDC, 0, 0, m_nViewWidth, m_nViewHeight, m_hMemDC, 0, 0, SRCCOPY);
        return;
    }
    HWND hWnd = GetCore() ? GetCore()->GetWindow() : nullptr;
    if (!hWnd) return;
    // A context from GetDC is not limited to the invalidated area, so this path copies the whole
    // view. Unlike a context passed in, it is released here.
    HDC hWndDC = GetDC(hWnd);
    if (!hWndDC) return;
    BitBlt(hWndDC, 0, 0, m_nViewWidth, m_nViewHeight, m_hMemDC, 0, 0, SRCCOPY);
    ReleaseDC(hWnd, hWndDC);
}
