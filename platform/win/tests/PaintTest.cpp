// Update regions, WM_PAINT, GDI copies and what reaches the window surface.
#include "platform/win/tests/WinTestSupport.h"

namespace {

// For the 64 by 48 area used below, x * 4 stays at or under 252 and y * 5 at or under 235, so
// nothing wraps and red and green alone identify a pixel; a shifted, flipped or swapped copy can't
// match. Pixel (3, 2) gives 0xFF0C0A01.
uint32_t Pattern(int x, int y) {
    return 0xFF000000u | (static_cast<uint32_t>(x * 4 & 0xFF) << 16) |
           (static_cast<uint32_t>(y * 5 & 0xFF) << 8) | static_cast<uint32_t>((x ^ y) & 0xFF);
}

// A 32-bit DIB section (top-down unless bottomUp) selected into a memory DC.
struct Dib {
    Dib(int w, int h, bool bottomUp = false) : width(w), height(h) {
        BITMAPINFO bmi{};
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = w;
        // A negative height asks for top-down rows, which is what lets the tests address pixel (x,
        // y) as bits[y * width + x].
        bmi.bmiHeader.biHeight = bottomUp ? h : -h;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        void* p = nullptr;
        bitmap = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &p, nullptr, 0);
        // The pixels belong to the bitmap, so this pointer is good only until the destructor
        // deletes it.
        bits = static_cast<uint32_t*>(p);
        dc = CreateCompatibleDC(nullptr);
        old = SelectObject(dc, bitmap);
    }
    ~Dib() {
        // The order matters: a bitmap still selected into a DC can't be deleted, so the old one
        // goes back in first.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    // Rows of 32-bit pixels need no padding, so the whole image is one run of width * height
    // values.
    void Fill(uint32_t c) { std::fill(bits, bits + width * height, c); }
    int width, height;
    HBITMAP bitmap;
    uint32_t* bits;
    HDC dc;
    HGDIOBJ old;
};

// Takes the top-level window and coordinates within it; a child's pixels are read through its
// frame, at the child's offset.
uint32_t SurfacePixel(HWND top, int x, int y) {
    SDL_Surface* s = SDL_GetWindowSurface(WinTest::SdlWindow(top));
    // The pitch is in bytes and may exceed width * 4, hence the byte arithmetic. The mask drops
    // the top byte, so expected values must be given without alpha.
    return *reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4) &
           0xFFFFFFu;
}

// Paints the whole client area of the window from the DC when asked.
void PaintFrom(CRecorder& rec, HDC* src, int* count = nullptr) {
    // Captures the address of the caller's HDC, not its value, so a test can switch the source
    // between paints. That variable and the counter must outlive the last paint.
    rec.answer = [src, count](HWND h, UINT m, WPARAM, LPARAM, LRESULT* r) {
        if (m != WM_PAINT) return false;
        PAINTSTRUCT ps;
        // BeginPaint also validates the update region; without it the window would stay invalid
        // and WM_PAINT would keep coming.
        BeginPaint(h, &ps);
        // The size is deliberately larger than any window here; clipping cuts the copy down to the
        // bitmap and the paint DC.
        BitBlt(ps.hdc, 0, 0, 1000, 1000, *src, 0, 0, SRCCOPY);
        EndPaint(h, &ps);
        if (count) ++*count;
        *r = 0;
        return true;
    };
}

}  // namespace

TEST_F(WinTest, TwoInvalidationsBeforeAnIdleQueueGiveOnePaintOfTheirUnion) {
    std::vector<RecMsg> got;
    CRecorder rec;
    rec.sink = &got;
    rec.only = {WM_PAINT, WM_USER};
    std::vector<RECT> painted;
    rec.answer = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT* r) {
        if (m != WM_PAINT) return false;
        PAINTSTRUCT ps;
        BeginPaint(h, &ps);
        painted.push_back(ps.rcPaint);
        EndPaint(h, &ps);
        *r = 0;
        return true;
    };
    HWND h = Make(&rec, WS_POPUP | WS_VISIBLE, 0, 0, 200, 100);
    Pump();
    // Creating the visible window caused a paint of its own, which must not count below.
    got.clear();
    painted.clear();
    // The bounding box of the two is (10, 10) to (70, 90), which is what rcPaint must report
    // although it covers points in neither rectangle.
    RECT a{10, 10, 30, 20}, b{50, 40, 70, 90};
    InvalidateRect(h, &a, FALSE);
    PostMessage(h, WM_USER, 0, 0);
    InvalidateRect(h, &b, FALSE);
    RECT pending;
    EXPECT_TRUE(GetUpdateRect(h, &pending, FALSE));
    EXPECT_EQ(Pump(), 2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].msg, static_cast<UINT>(WM_USER));  // posted messages come first
    EXPECT_EQ(got[1].msg, WM_PAINT);
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_EQ(painted[0].left, 10);
    EXPECT_EQ(painted[0].top, 10);
    EXPECT_EQ(painted[0].right, 70);
    EXPECT_EQ(painted[0].bottom, 90);
    // BeginPaint emptied the region, so no second paint is due.
    EXPECT_EQ(Pump(), 0);
    EXPECT_FALSE(GetUpdateRect(h, &pending, FALSE));
}

TEST_F(WinTest, PaintWaitsForVisibilityAndDefaultHandlingValidates) {
    CRecorder rec;
    rec.only = {WM_PAINT};
    HWND h = Make(&rec, WS_POPUP, 0, 0, 50, 50);
    InvalidateRect(h, nullptr, TRUE);
    Pump();
    EXPECT_EQ(rec.log.size(), 0u);  // hidden
    ShowWindow(h, SW_SHOWNA);
    Pump();
    EXPECT_EQ(rec.log.size(), 1u);  // once: DefWindowProc validated it
    RECT part{0, 0, 10, 10};
    InvalidateRect(h, nullptr, FALSE);
    // Empties the region again, so the paint that follows can only come from the small rectangle.
    ValidateRect(h, nullptr);
    InvalidateRect(h, &part, FALSE);
    UpdateWindow(h);  // at once, not through the queue
    // Checked before the next Pump, which shows that UpdateWindow itself delivered the message.
    EXPECT_EQ(rec.log.size(), 2u);
    EXPECT_EQ(Pump(), 0);
}

TEST_F(WinTest, ADibCopiedToTheWindowReadsBackIdentically) {
    Dib dib(64, 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) dib.bits[y * 64 + x] = Pattern(x, y);
    CRecorder rec;
    PaintFrom(rec, &dib.dc);
    HWND h = Make(&rec, WS_POPUP | WS_VISIBLE, 30, 20, 64, 48);
    Pump();
    SDL_Surface* s = SDL_GetWindowSurface(SdlWindow(h));
    ASSERT_TRUE(s);
    ASSERT_EQ(s->w, 64);
    // Mismatches are counted so that a broken copy gives one failure, not up to 3072.
    int wrong = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) wrong += SurfacePixel(h, x, y) != (Pattern(x, y) & 0xFFFFFF);
    EXPECT_EQ(wrong, 0);

    // And back out through GDI, bottom-up as GetDIBits gives by default.
    HDC wdc = GetDC(h);
    Dib back(64, 48);
    EXPECT_TRUE(BitBlt(back.dc, 0, 0, 64, 48, wdc, 0, 0, SRCCOPY));
    ReleaseDC(h, wdc);
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    // With no buffer and a zero bit count, GetDIBits only fills in the header. The positive height
    // it reports means bottom-up, and the second call reuses that header to fetch the pixels.
    ASSERT_EQ(GetDIBits(back.dc, back.bitmap, 0, 0, nullptr, &bmi, DIB_RGB_COLORS), 48);
    EXPECT_EQ(bmi.bmiHeader.biHeight, 48);
    std::vector<uint32_t> rows(64 * 48);
    ASSERT_EQ(GetDIBits(back.dc, back.bitmap, 0, 48, rows.data(), &bmi, DIB_RGB_COLORS), 48);
    wrong = 0;
    // Row 0 of the buffer is the image's y = 47, so y is looked up at row 47 - y.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            wrong += (rows[(47 - y) * 64 + x] & 0xFFFFFF) != (Pattern(x, y) & 0xFFFFFF);
    EXPECT_EQ(wrong, 0);
}

TEST_F(WinTest, ChildDrawsOffsetAndClippedAndTheFrameClipsChildrenWhenAsked) {
    struct Case {
        DWORD frameStyle;
        bool childRepaintsWithFrame;
    } cases[] = {{WS_CLIPCHILDREN, false}, {0, true}};
    for (const Case& c : cases) {
        Dib red(100, 100), blue(100, 100), green(100, 100);
        red.Fill(0xFFFF0000);
        blue.Fill(0xFF0000FF);
        green.Fill(0xFF00FF00);
        HDC frameSrc = red.dc, childSrc = blue.dc;
        int childPaints = 0;
        CRecorder frameRec, childRec;
        PaintFrom(frameRec, &frameSrc);
        PaintFrom(childRec, &childSrc, &childPaints);
        HWND frame = Make(&frameRec, WS_POPUP | WS_VISIBLE | c.frameStyle, 0, 0, 100, 100);
        // Covers x 20 to 59 and y 30 to 49 of the frame, so (59, 49) is its last pixel and (60,
        // 35) and (25, 50) lie just outside.
        Make(&childRec, WS_CHILD | WS_VISIBLE, 20, 30, 40, 20, frame);
        Pump();
        EXPECT_EQ(SurfacePixel(frame, 10, 10), 0xFF0000u);
        EXPECT_EQ(SurfacePixel(frame, 25, 35), 0x0000FFu);  // child, at its offset
        EXPECT_EQ(SurfacePixel(frame, 59, 49), 0x0000FFu);  // its last pixel
        EXPECT_EQ(SurfacePixel(frame, 60, 35), 0xFF0000u);  // clipped to its client area
        EXPECT_EQ(SurfacePixel(frame, 25, 50), 0xFF0000u);
        // A new colour tells the outcomes apart: blue means the frame left the child's area alone,
        // green that the child painted again over the frame's red.
        childSrc = green.dc;
        childPaints = 0;
        InvalidateRect(frame, nullptr, FALSE);
        Pump();
        EXPECT_EQ(childPaints, c.childRepaintsWithFrame ? 1 : 0);
        EXPECT_EQ(SurfacePixel(frame, 25, 35), c.childRepaintsWithFrame ? 0x00FF00u : 0x0000FFu);
        // The handlers point at locals of this loop pass, so the windows must go before those do.
        DestroyWindow(frame);
    }
}

TEST_F(WinTest, OnlyTheRectanglesDrawnAreMarkedForPresenting) {
    CRecorder frameRec, childRec;
    HWND frame = Make(&frameRec, WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
    HWND child = Make(&childRec, WS_CHILD | WS_VISIBLE, 20, 30, 100, 100, frame);
    Pump();
    Dib src(50, 50);
    HDC dc = GetDC(child);
    // Marks are in frame coordinates: 20 + 5 = 25 and 30 + 6 = 36.
    BitBlt(dc, 5, 6, 10, 10, src.dc, 0, 0, SRCCOPY);
    // Columns -5 to -1 and rows 100 to 109 fall away, leaving 15 by 10 at child (0, 90), which is
    // frame (20, 120).
    BitBlt(dc, -5, 90, 20, 20, src.dc, 0, 0, SRCCOPY);  // clipped by the child's client area
    std::vector<SDL_Rect> marked;
    {
        std::lock_guard<std::mutex> lock(winimpl::S().mu);
        // Copied before ReleaseDC, which empties the list, and in a scope of its own so the mutex
        // is free again by then.
        marked = winimpl::FindLocked(frame)->present;
    }
    ReleaseDC(child, dc);
    ASSERT_EQ(marked.size(), 2u);
    EXPECT_EQ(marked[0].x, 25);
    EXPECT_EQ(marked[0].y, 36);
    EXPECT_EQ(marked[0].w, 10);
    EXPECT_EQ(marked[0].h, 10);
    EXPECT_EQ(marked[1].x, 20);
    EXPECT_EQ(marked[1].y, 120);
    EXPECT_EQ(marked[1].w, 15);
    EXPECT_EQ(marked[1].h, 10);
    std::lock_guard<std::mutex> lock(winimpl::S().mu);
    EXPECT_TRUE(winimpl::FindLocked(frame)->present.empty());  // presented on release
}

TEST_F(WinTest, GdiBitmapsAndCopies) {
    // DIB sections: 32 bits, uncompressed, a height, a sane size.
    struct Bad {
        const char* name;
        LONG w, h;
        WORD bits;
        DWORD compression;
    } bad[] = {{"24 bits", 4, 4, 24, BI_RGB},      {"compressed", 4, 4, 32, 3},
               {"no height", 4, 0, 32, BI_RGB},    {"no width", 0, 4, 32, BI_RGB},
               {"too wide", 20000, 1, 32, BI_RGB}, {"too many bytes", 16384, -16384, 32, BI_RGB}};
    for (const Bad& b : bad) {
        BITMAPINFO bmi{};
        bmi.bmiHeader =
            BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), b.w, b.h, 1, b.bits, b.compression, 0, 0, 0, 0, 0};
        // Starts as a non-null value so the check below proves that a refused call clears the
        // pointer.
        void* bits = reinterpret_cast<void*>(1);
        EXPECT_EQ(CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr) << b.name;
        EXPECT_EQ(bits, nullptr) << b.name;
    }

    // A bottom-up DIB keeps its bottom row first in memory.
    Dib up(3, 2, true);
    up.bits[0] = 0xFF000001;  // bottom-left
    up.bits[3] = 0xFF000002;  // top-left
    Dib down(3, 2);
    // Blits use top-left coordinates whatever the row order in memory, so copying between the two
    // layouts swaps the rows.
    ASSERT_TRUE(BitBlt(down.dc, 0, 0, 3, 2, up.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(down.bits[0], 0xFF000002u);
    EXPECT_EQ(down.bits[3], 0xFF000001u);
    BITMAP info;
    ASSERT_EQ(GetObject(up.bitmap, sizeof(info), &info), static_cast<int>(sizeof(BITMAP)));
    EXPECT_EQ(info.bmWidth, 3);
    EXPECT_EQ(info.bmBitsPixel, 32);
    EXPECT_EQ(info.bmBits, up.bits);

    // Copies are clipped to both bitmaps; a source off the edge copies what exists.
    Dib src(4, 4), dst(4, 4);
    for (int i = 0; i < 16; ++i) src.bits[i] = static_cast<uint32_t>(i + 1);
    dst.Fill(0);
    // Destination (x, y) reads source (x - 2, y - 1). Row 0 and columns 0 and 1 have no source and
    // keep the zero filled in above; (3, 3) reads (1, 2), index 9, value 10.
    EXPECT_TRUE(BitBlt(dst.dc, 0, 0, 4, 4, src.dc, -2, -1, SRCCOPY));
    EXPECT_EQ(dst.bits[0], 0u);
    EXPECT_EQ(dst.bits[1 * 4 + 2], 1u);                                  // source (0, 0) lands at (2, 1)
    EXPECT_EQ(dst.bits[3 * 4 + 3], 10u);                                 // source (1, 2)
    EXPECT_FALSE(BitBlt(dst.dc, 0, 0, 4, 4, src.dc, 0, 0, 0x00EE0086));  // only SRCCOPY

    // Nearest-pixel doubling.
    Dib big(8, 8);
    // Each destination pixel reads source (x / 2, y / 2), so the last one, (7, 7), gets source (3,
    // 3), value 16.
    EXPECT_TRUE(StretchBlt(big.dc, 0, 0, 8, 8, src.dc, 0, 0, 4, 4, SRCCOPY));
    EXPECT_EQ(big.bits[0], 1u);
    EXPECT_EQ(big.bits[1], 1u);
    EXPECT_EQ(big.bits[2], 2u);
    EXPECT_EQ(big.bits[8 * 7 + 7], 16u);
    EXPECT_FALSE(StretchBlt(big.dc, 0, 0, -8, 8, src.dc, 0, 0, 4, 4, SRCCOPY));

    // A compatible bitmap: 32 bits, top-down, its bits set and read in bulk.
    HBITMAP ddb = CreateCompatibleBitmap(nullptr, 2, 2);
    const uint32_t four[4] = {1, 2, 3, 4};
    EXPECT_EQ(SetBitmapBits(ddb, sizeof(four), four), 16);
    uint32_t out[4] = {};
    EXPECT_EQ(GetBitmapBits(ddb, sizeof(out), out), 16);
    EXPECT_EQ(out[3], 4u);
    EXPECT_EQ(GetDeviceCaps(nullptr, BITSPIXEL), 32);

    // A bitmap lives in one DC at a time and is not deleted while selected.
    HDC other = CreateCompatibleDC(nullptr);
    // Refused because src.bitmap is still selected into src.dc.
    EXPECT_EQ(SelectObject(other, src.bitmap), nullptr);
    HGDIOBJ stock = SelectObject(other, ddb);
    ASSERT_NE(stock, nullptr);
    EXPECT_FALSE(DeleteObject(ddb));
    // Putting the stock bitmap back releases ddb, and only then does the delete succeed.
    EXPECT_EQ(SelectObject(other, stock), ddb);
    EXPECT_TRUE(DeleteObject(ddb));
    EXPECT_TRUE(DeleteObject(stock));  // stock objects stay
    HDC wdc = GetDC(nullptr);
    EXPECT_EQ(SelectObject(wdc, src.bitmap), nullptr);  // not into a window's DC
    ReleaseDC(nullptr, wdc);
    DeleteDC(other);
}
