// The window's paint module without a window: buffers and their sizes, the
// draw pass over dirty rectangles, the copies into the bitmap, the packers of
// other screen depths and the copy to a device context.
#include "engine/graphics/GdiPaintModule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/GameCore.h"
#include "engine/core/ObjectModule.h"
#include "engine/core/ResourceModule.h"
#include "engine/graphics/TextObject.h"
#include "testsupport/TempFolder.h"

namespace {

constexpr int kW = 16;
constexpr int kH = 12;

class DepthPaintModule : public GdiPaintModule {
public:
    explicit DepthPaintModule(DWORD bits = 32) : m_bits(bits) {}
    int Initialize() override {
        const int ok = GdiPaintModule::Initialize();
        SetScreenBits(m_bits);
        return ok;
    }

private:
    DWORD m_bits;
};

// Takes what is sent to MID_ERROR.
class ErrorSink : public BaseModule {
public:
    int Initialize() override { return 1; }
    int Release() override { return 1; }
    int Process() override { return 1; }
    int GetModuleId() override { return MID_ERROR; }
    const char* GetModuleName() override { return "ErrorSink"; }
    int HandleMessage(DWORD code, uintptr_t, uintptr_t) override {
        codes.push_back(code);
        return MODULE_HANDLED;
    }
    std::vector<DWORD> codes;
};

class GdiPaintTest : public ::testing::Test {
protected:
    void SetUp() override { Load(32); }

    void Load(DWORD bits) {
        m_core.UnloadAll();
        m_core.LoadModule(new ResourceModule(), TRUE, TRUE);
        m_paint = new DepthPaintModule(bits);
        ASSERT_EQ(m_core.LoadModule(m_paint, TRUE, TRUE), CORE_OK);
        m_paint->Resize(kW, kH);
    }

    // A solid opaque picture of its own (key 1, which the frame carries too),
    // copied as it is.
    PictureData* Solid(int w, int h, DWORD pixel) {
        auto pic = std::make_unique<PictureData>();
        m_pixels.emplace_back(static_cast<size_t>(w) * static_cast<size_t>(h), pixel);
        pic->dwPictureKey = 1;
        pic->wWidth = static_cast<WORD>(w);
        pic->wHeight = static_cast<WORD>(h);
        pic->wFrameCount = 1;
        pic->pPixels = reinterpret_cast<BYTE*>(m_pixels.back().data());
        pic->dwPixelBytes = static_cast<DWORD>(m_pixels.back().size() * 4);
        m_pictures.push_back(std::move(pic));
        return m_pictures.back().get();
    }

    PictureFrame* Frame(PictureData* pic) {
        ImageInfo info;
        info.dwPictureKey = pic->dwPictureKey;
        info.pPicture = pic;
        info.nWidth = pic->wWidth;
        info.nHeight = pic->wHeight;
        info.dwBlendColor = kEngineColorKey;
        m_frames.push_back(std::make_unique<PictureFrame>());
        m_frames.back()->SetImageInfo(info);
        return m_frames.back().get();
    }

    // A job of the rectangles with one item per (frame, centre x, centre y).
    struct ItemPlace {
        PictureFrame* frame;
        double x, y;
    };
    PaintJob* Job(std::vector<RECT> rects, const std::vector<ItemPlace>& items) {
        auto* job = new PaintJob();
        job->centerX = kW / 2;  // the view centred on the window, as the engine window keeps it
        job->centerY = kH / 2;
        job->pool = &m_items;
        job->owner = nullptr;
        job->store = std::move(rects);
        job->rects = job->store.data();
        job->rectCount = static_cast<int>(job->store.size());
        PaintItem* last = nullptr;
        for (const ItemPlace& s : items) {
            auto* item = static_cast<PaintItem*>(m_items.Alloc(sizeof(PaintItem)));
            item->geometry = ObjectGeometry();
            item->geometry.x = s.x;
            item->geometry.y = s.y;
            item->geometry.width = s.frame->GetWidth();
            item->geometry.height = s.frame->GetHeight();
            item->geometry.opacity = 1.0;
            item->geometry.visible = 1;
            item->frame = s.frame;
            item->next = nullptr;
            (last ? last->next : job->first) = item;
            last = item;
        }
        return job;
    }

    DWORD Out(int x, int y) const { return m_paint->GetOutputPixels()[y * kW + x]; }

    mjtest::CTempProgramFolder m_folder;  // the run log lands here
    GameCore m_core;
    DepthPaintModule* m_paint = nullptr;
    BlockPool m_items{sizeof(PaintItem), 16};
    std::vector<std::vector<DWORD>> m_pixels;
    std::vector<std::unique_ptr<PictureData>> m_pictures;
    std::vector<std::unique_ptr<PictureFrame>> m_frames;
};

}  // namespace

TEST(GdiPaintPack, SixteenAndTwentyFourBitPixels) {
    struct Case {
        DWORD pixel;
        BYTE b16[2];
        BYTE b24[3];
    } cases[] = {
        {0xFFFFFFFFu, {0xFF, 0xFF}, {0xFF, 0xFF, 0xFF}}, {0x00000000u, {0x00, 0x00}, {0x00, 0x00, 0x00}},
        {0x00FF0000u, {0x00, 0xF8}, {0x00, 0x00, 0xFF}},  // red: the top five bits
        {0x0000FF00u, {0xE0, 0x07}, {0x00, 0xFF, 0x00}},  // green: six bits in the middle
        {0x000000FFu, {0x1F, 0x00}, {0xFF, 0x00, 0x00}},  // blue: the low five bits
        {0x80070307u, {0x00, 0x00}, {0x07, 0x03, 0x07}},  // bits below the fields vanish; alpha never counts
    };
    for (const Case& c : cases) {
        BYTE p16[2] = {0xAA, 0xAA}, p24[3] = {0xAA, 0xAA, 0xAA};
        PackPixels16(&c.pixel, p16, 1);
        PackPixels24(&c.pixel, p24, 1);
        EXPECT_EQ(0, std::memcmp(p16, c.b16, 2)) << std::hex << c.pixel;
        EXPECT_EQ(0, std::memcmp(p24, c.b24, 3)) << std::hex << c.pixel;
    }
}

TEST(GdiPaintRegion, RectanglesAreClampedToTheViewBeforeTheCopy) {
    constexpr int w = 4, h = 3;
    struct Case {
        const char* what;
        RECT in;
        RECT clamped;
    } cases[] = {
        {"inside", {1, 1, 3, 2}, {1, 1, 3, 2}},
        {"beyond every edge", {-5, -2, 9, 7}, {0, 0, 4, 3}},
        {"left above right", {3, 0, 1, 3}, {3, 0, 3, 3}},
        {"wholly outside", {10, 10, 20, 20}, {4, 3, 4, 3}},
    };
    for (const Case& c : cases) {
        std::vector<DWORD> src(w * h), dst(w * h, 0);
        for (int i = 0; i < w * h; ++i) src[static_cast<size_t>(i)] = 100u + static_cast<DWORD>(i);
        RECT r = c.in;
        CopyRegion(&r, src.data(), dst.data(), w, h);
        EXPECT_EQ(r.left, c.clamped.left) << c.what;
        EXPECT_EQ(r.top, c.clamped.top) << c.what;
        EXPECT_EQ(r.right, c.clamped.right) << c.what;
        EXPECT_EQ(r.bottom, c.clamped.bottom) << c.what;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
                EXPECT_EQ(dst[static_cast<size_t>(y * w + x)],
                          inside ? src[static_cast<size_t>(y * w + x)] : 0u)
                    << c.what << " at " << x << "," << y;
            }
    }
}

TEST_F(GdiPaintTest, LoadingLogsAndSetsTheProperty) {
    EXPECT_EQ(m_core.GetIntProperty(PROP_PAINT_LOADED), 1);
    EXPECT_NE(m_folder.Read("GameRun.log").find("GDI PaintModule Load!"), std::string::npos);
}

TEST_F(GdiPaintTest, FillBackgroundStoresTheColourOpaqueInPixelOrder) {
    m_paint->FillBackground(0x000000FF);  // pure red
    const BYTE* p = reinterpret_cast<const BYTE*>(m_paint->GetBackgroundPixels());
    const BYTE want[4] = {0x00, 0x00, 0xFF, 0xFF};
    EXPECT_EQ(0, std::memcmp(p, want, 4));
    EXPECT_EQ(0, std::memcmp(p + (kW * kH - 1) * 4, want, 4));
    BlitTarget bg;
    m_paint->GetBackground(&bg);
    EXPECT_EQ(bg.pPixels, p);
    EXPECT_EQ(bg.nWidth, kW);
    EXPECT_EQ(bg.nHeight, kH);
    EXPECT_EQ(bg.nBytesPerPixel, 32);  // the screen's bits, not bytes
}

TEST_F(GdiPaintTest, ResizeKeepsTheBuffersForTheSameSizeAndRefusesWhatItCannotMake) {
    const DWORD* before = m_paint->GetOutputPixels();
    m_paint->Resize(kW, kH);
    EXPECT_EQ(m_paint->GetOutputPixels(), before);
    for (auto [w, h] : {std::pair{0, 5}, {5, 0}, {-3, 5}, {kMaxViewSide + 1, 1}, {16000, 16000}}) {
        m_paint->Resize(w, h);
        EXPECT_EQ(m_paint->GetViewWidth(), kW) << w << "x" << h;
        EXPECT_EQ(m_paint->GetOutputPixels(), before) << w << "x" << h;
    }
    m_paint->FillBackground(0x123456);
    m_paint->Resize(5, 7);
    EXPECT_EQ(m_paint->GetViewWidth(), 5);
    EXPECT_EQ(m_paint->GetViewHeight(), 7);
    for (int i = 0; i < 35; ++i) EXPECT_EQ(m_paint->GetBackgroundPixels()[i], 0u);
}

TEST_F(GdiPaintTest, ItemsAreDrawnWholeButOnlyTheDirtyRectanglesReachTheOutput) {
    m_paint->FillBackground(0x0000FF00);  // green
    const DWORD green = 0xFF00FF00u, red = 0xFFFF0000u;
    PictureFrame* frame = Frame(Solid(8, 6, red));
    // The item covers columns 2..9 and rows 2..7; only 4..6 x 3..4 is dirty.
    m_paint->DrawFrame(Job({RECT{4, 3, 7, 5}}, {{frame, 6, 5}}));
    EXPECT_EQ(m_paint->GetComposePixels()[2 * kW + 2], red);  // drawn whole
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const bool dirty = x >= 4 && x < 7 && y >= 3 && y < 5;
            EXPECT_EQ(Out(x, y), dirty ? red : 0u) << x << "," << y;
        }
    // A second job with nothing on it restores its rectangle from the background.
    m_paint->DrawFrame(Job({RECT{0, 0, 5, 4}}, {}));
    EXPECT_EQ(Out(4, 3), green);
    EXPECT_EQ(Out(5, 4), red);
    EXPECT_EQ(m_items.GetFreeBytes(), m_items.GetTotalBytes()) << "items go back to their pool";
    EXPECT_EQ(m_paint->GetDrawPassCount(), 2u);
}

TEST_F(GdiPaintTest, AJobWithoutRectanglesChangesNothingShownAndFreesItsItems) {
    PictureFrame* frame = Frame(Solid(4, 4, 0xFFFFFFFFu));
    m_paint->DrawFrame(Job({}, {{frame, 8, 6}, {frame, 2, 2}}));
    EXPECT_EQ(Out(8, 6), 0u);
    EXPECT_EQ(m_items.GetFreeBytes(), m_items.GetTotalBytes());
}

TEST_F(GdiPaintTest, AFrameWhosePictureWentAwayIsNotDrawn) {
    PictureData* pic = Solid(4, 4, 0xFFFFFFFFu);
    PictureFrame* frame = Frame(pic);
    pic->dwPictureKey = 7;  // the record was reused: the frame's key no longer matches
    m_paint->DrawFrame(Job({RECT{0, 0, kW, kH}}, {{frame, 8, 6}}));
    EXPECT_EQ(Out(8, 6), 0u);
}

TEST_F(GdiPaintTest, OtherDepthsPackTheDirtyRectanglesAndAnUnknownDepthIsReported) {
    for (DWORD bits : {16u, 24u}) {
        Load(bits);
        PictureFrame* frame = Frame(Solid(kW, kH, 0xFFFFFFFFu));
        m_paint->DrawFrame(Job({RECT{2, 1, 4, 2}}, {{frame, kW / 2, kH / 2}}));
        const BYTE* conv = m_paint->GetConvertBuffer();
        ASSERT_TRUE(conv) << bits;
        const size_t bytes = bits / 8;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const bool dirty = x >= 2 && x < 4 && y == 1;
                const BYTE* p = conv + (static_cast<size_t>(y) * kW + static_cast<size_t>(x)) * bytes;
                for (size_t i = 0; i < bytes; ++i)
                    EXPECT_EQ(p[i], dirty ? 0xFF : 0x00) << bits << " " << x << "," << y;
            }
    }
    Load(8);
    auto* sink = new ErrorSink();
    ASSERT_EQ(m_core.LoadModule(sink, TRUE, FALSE), CORE_OK);
    m_paint->DrawFrame(Job({RECT{0, 0, 2, 2}}, {}));
    EXPECT_EQ(sink->codes, std::vector<DWORD>{MM_REPORT_PAINT_DEPTH});
}

TEST_F(GdiPaintTest, PaintCopiesTheBitmapThroughTheContextItIsGiven) {
    PictureFrame* frame = Frame(Solid(kW, kH, 0xFF3366CCu));
    m_paint->DrawFrame(Job({RECT{0, 0, kW, kH}}, {{frame, kW / 2, kH / 2}}));
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = kW;
    bmi.bmiHeader.biHeight = -kH;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bm = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bm);
    m_core.SendMessage(MID_PAINT, MM_PAINT_WINDOW, reinterpret_cast<uintptr_t>(dc), 0);
    EXPECT_EQ(static_cast<DWORD*>(bits)[5 * kW + 7] & 0xFFFFFFu, 0x3366CCu);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bm);
}

// The paint module answers 0 to the free message too: a text object must not
// take that for "not handed over" and free its record a second time.
TEST_F(GdiPaintTest, ATextObjectsPictureIsFreedOnceByThePaintModule) {
    ASSERT_EQ(m_core.LoadModule(new ObjectModule(), TRUE, FALSE), CORE_OK);
    auto* objects = dynamic_cast<ObjectModule*>(m_core.GetModule(MID_OBJECT));
    auto* text = new TextObject();
    objects->AddObject(text, nullptr);
    text->Create(8, 8, kTextObjectKey, nullptr);
    text->Create(4, 4, kTextObjectKey, nullptr);  // the first record goes
    objects->DestroyObject(text->GetId());        // and the second
    SUCCEED();  // a second free is caught by the allocator (and by the sanitizer build)
}

// A job over the whole view hands the composed frame over as the output; the
// jobs after it still show it outside their own rectangles.
TEST_F(GdiPaintTest, AWholeViewFrameStaysShownAroundTheRectanglesOfLaterJobs) {
    m_paint->FillBackground(0x0000FF00);  // green
    const DWORD green = 0xFF00FF00u, red = 0xFFFF0000u;
    PictureFrame* frame = Frame(Solid(8, 6, red));  // columns 4..11, rows 3..8
    m_paint->DrawFrame(Job({RECT{0, 0, kW, kH}}, {{frame, kW / 2, kH / 2}}));
    EXPECT_EQ(Out(0, 0), green);
    EXPECT_EQ(Out(8, 6), red);
    m_paint->DrawFrame(Job({RECT{0, 0, 3, 3}}, {}));
    m_paint->DrawFrame(Job({RECT{8, 0, kW, kH}}, {}));  // the right half of the picture goes
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const bool red_ = x >= 4 && x < 8 && y >= 3 && y < 9;
            EXPECT_EQ(Out(x, y), red_ ? red : green) << x << "," << y;
        }
}

// A tall view is composed in bands of rows. Items that cross the seams
// (rotated, enlarged smoothly, blended over a patterned background) and
// dirty rectangles that cross them too give what restoring every rectangle,
// drawing every item whole and copying the rectangles out gives (compose
// holds the items whole); a job over the whole view gives the same, composed
// apart and streamed to the output.
TEST_F(GdiPaintTest, ATallViewGivesWhatOneRestoreDrawAndCopyOfTheWholeViewGives) {
    constexpr int w = 40, h = 150;
    m_paint->Resize(w, h);
    BlitTarget bg;
    m_paint->GetBackground(&bg);
    DWORD* back = reinterpret_cast<DWORD*>(bg.pPixels);
    for (int i = 0; i < w * h; ++i) back[i] = 0xFF000000u | static_cast<DWORD>(i * 2654435761u >> 8);

    // A soft disc: its rim blends with what lies beneath.
    PictureData* disc = Solid(30, 30, 0);
    disc->dwFlags = PIC_ALPHA;
    DWORD* px = reinterpret_cast<DWORD*>(disc->pPixels);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            const int d2 = (x - 15) * (x - 15) + (y - 15) * (y - 15);
            const DWORD a = d2 < 100 ? 255u : d2 > 225 ? 0u : static_cast<DWORD>(255 - (d2 - 100) * 2);
            px[y * 30 + x] = a << 24 | static_cast<DWORD>(x * 8) << 16 | static_cast<DWORD>(y * 8);
        }
    PictureFrame* soft = Frame(disc);
    PictureFrame* block = Frame(Solid(12, 50, 0xFF3366CCu));
    struct Placement {
        PictureFrame* frame;
        double x, y, width, height, angle;
        DWORD flags;
    } placements[] = {
        {soft, 20, 40, 30, 30, 0.0, 0},                // across the first seam
        {soft, 14, 64, 30, 30, 37.0, 0},               // rotated, across the second
        {soft, 22, 95, 36, 70, 0.0, OF_SMOOTH_SCALE},  // enlarged over three bands
        {block, 30, 120, 12, 50, 0.0, 0},              // past the bottom
        {soft, 8, 2, 30, 30, 0.0, 0},                  // past the top
    };
    const std::vector<RECT> partial = {{2, 20, 18, 52}, {0, 60, 40, 70}, {-5, 85, 30, 400}, {33, 0, 36, 150}};
    const std::vector<RECT> whole = {{5, 5, 9, 9}, {0, 0, w, h}};
    std::vector<DWORD> shown(static_cast<size_t>(w) * h, 0);  // the output before each job
    for (const std::vector<RECT>* rects : {&partial, &whole, &partial}) {
        const bool isWhole = rects == &whole;
        std::vector<ItemPlace> items;
        for (const Placement& s : placements) items.push_back({s.frame, s.x, s.y});
        PaintJob* job = Job(*rects, items);
        job->centerX = w / 2;
        job->centerY = h / 2;
        int i = 0;
        for (PaintItem* item = job->first; item; item = item->next, ++i) {
            item->geometry.width = placements[i].width;
            item->geometry.height = placements[i].height;
            item->geometry.angle = placements[i].angle;
            item->geometry.flags = placements[i].flags;
        }

        // The same frame made in one go with the blitter.
        std::vector<DWORD> compose(m_paint->GetComposePixels(), m_paint->GetComposePixels() + w * h),
            want(shown);
        for (RECT r : *rects) CopyRegion(&r, back, compose.data(), w, h);
        BlitTarget t;
        t.pPixels = reinterpret_cast<BYTE*>(compose.data());
        t.nWidth = w;
        t.nHeight = h;
        for (const Placement& s : placements) {
            BlitGeometry g;
            g.dAngle = s.angle;
            g.nCenterX = g.nX = static_cast<int>(s.x);
            g.nCenterY = g.nY = static_cast<int>(s.y);
            g.nWidth = static_cast<int>(s.width);
            g.nHeight = static_cast<int>(s.height);
            g.dwFlags = s.flags;
            BlitPicture(t, g, *s.frame->GetPictureData(), 0, 0, s.frame->GetWidth(), s.frame->GetHeight(),
                        1.0, kEngineColorKey);
        }
        for (RECT r : *rects) CopyRegion(&r, compose.data(), want.data(), w, h);

        m_paint->DrawFrame(job);
        const DWORD* out = m_paint->GetOutputPixels();
        const DWORD* composed = m_paint->GetComposePixels();
        size_t outDiffer = 0, composeDiffer = 0;
        for (size_t k = 0; k < want.size(); ++k) {
            outDiffer += out[k] != want[k];
            composeDiffer += composed[k] != compose[k];
        }
        EXPECT_EQ(outDiffer, 0u) << (isWhole ? "whole view" : "rectangles");
        if (!isWhole) {
            EXPECT_EQ(composeDiffer, 0u) << "rectangles";
        }
        EXPECT_NE(out[40 * w + 20], back[40 * w + 20]) << "the first item is on the output";
        EXPECT_EQ(m_items.GetFreeBytes(), m_items.GetTotalBytes());
        shown.assign(out, out + w * h);
    }
}

// A list of background draws composed band by band gives what the same draws
// one after another give through the reference blitter: felts that cover the
// view (so their bands are never read) and felts that leave a column, a row or
// a keyed pixel of the old background showing, pictures enlarged across the
// seams of the bands, corners half off the view and a draw below it. The
// covering felts are laid as rows of their picture repeated; the
// list's fallback, one DrawToBackground per placement, gives the same.
TEST_F(GdiPaintTest, ABackgroundListGivesWhatItsDrawsOneAfterAnotherGive) {
    constexpr int w = 70, h = 130;  // rows of 280 bytes: the streamed rows start at every alignment
    auto pattern = [](int n, DWORD seed, DWORD alphaOf) {
        std::vector<DWORD> v(static_cast<size_t>(n));
        for (size_t i = 0; i < v.size(); ++i) {
            const DWORD a = alphaOf == 256 ? static_cast<DWORD>(i * 37 % 256) : alphaOf;
            v[i] = a << 24 | ((static_cast<DWORD>(i) + seed) * 2654435761u >> 8 & 0xffffff);
        }
        return v;
    };
    auto picture = [&](int pw, int ph, DWORD flags, std::vector<DWORD> px) {
        PictureData* pic = Solid(pw, ph, 0);
        pic->dwFlags = flags;
        std::copy(px.begin(), px.end(), reinterpret_cast<DWORD*>(pic->pPixels));
        return pic;
    };
    PictureData* feltEven = picture(8, 6, PIC_ALPHA, pattern(48, 1, 255));
    PictureData* feltOdd = picture(7, 5, 0, pattern(35, 2, 255));
    std::vector<DWORD> holed = pattern(48, 3, 255);
    holed[13] &= 0xffffff;
    PictureData* feltKeyed = picture(8, 6, PIC_TRANSPARENT, holed);
    PictureData* halo = picture(30, 30, PIC_ALPHA, pattern(900, 4, 256));
    PictureData* corner = picture(9, 9, PIC_ALPHA, pattern(81, 5, 256));
    auto info = [](PictureData* pic) {
        ImageInfo i;
        i.pPicture = pic;
        i.nWidth = pic->wWidth;
        i.nHeight = pic->wHeight;
        i.dwBlendColor = kEngineColorKey;
        return i;
    };
    auto tiled = [&](PictureData* pic, int x, int y) {
        BackgroundDraw d;
        d.info = info(pic);
        d.x = x;
        d.y = y;
        d.nWidth = pic->wWidth;
        d.nHeight = pic->wHeight;
        d.bTile = true;
        d.nTileRight = w;
        d.nTileBottom = h;
        return d;
    };
    auto once = [&](PictureData* pic, int x, int y, int dw, int dh) {
        BackgroundDraw d;
        d.info = info(pic);
        d.x = x;
        d.y = y;
        d.nWidth = dw;
        d.nHeight = dh;
        return d;
    };
    BackgroundDraw part = tiled(feltEven, -1, 0);
    part.info.nSrcX = 2;
    part.info.nSrcY = 1;
    part.info.nWidth = part.nWidth = 5;
    part.info.nHeight = part.nHeight = 4;
    const BackgroundDraw table[] = {once(halo, 4, 20, 61, 95), once(corner, -4, 120, 9, 9),
                                    once(corner, 65, 40, 9, 9), once(corner, 10, 200, 9, 9)};
    struct Case {
        const char* what;
        BackgroundDraw felt;
    } cases[] = {
        {"an even felt covering the view", tiled(feltEven, 0, 0)},
        {"a felt starting off the view", tiled(feltEven, -3, -2)},
        {"an odd felt leaving the last column and row", tiled(feltOdd, 0, 0)},
        {"a felt with a keyed pixel", tiled(feltKeyed, 0, 0)},
        {"a felt starting inside the view", tiled(feltEven, 5, 50)},
        {"an odd felt starting off the view", tiled(feltOdd, -4, -3)},
        {"part of a felt's picture", part},
    };
    m_paint->Resize(w, h);
    BlitTarget bg;
    m_paint->GetBackground(&bg);
    DWORD* back = reinterpret_cast<DWORD*>(bg.pPixels);
    for (const Case& c : cases) {
        for (bool viaFallback : {false, true}) {
            const std::vector<DWORD> old = pattern(w * h, 6, 255);
            std::copy(old.begin(), old.end(), back);
            std::vector<BackgroundDraw> list{c.felt};
            list.insert(list.end(), std::begin(table), std::end(table));

            // One draw after another, as DrawToBackground places them, on the reference routines.
            std::vector<DWORD> want = old;
            BlitTarget t;
            t.pPixels = reinterpret_cast<BYTE*>(want.data());
            t.nWidth = w;
            t.nHeight = h;
            SetBlitReferenceOnly(true);
            for (const BackgroundDraw& d : list) {
                const int stepX = d.bTile ? d.nWidth : INT_MAX, stepY = d.bTile ? d.nHeight : INT_MAX;
                for (int64_t x = d.x; x < (d.bTile ? d.nTileRight : d.x + 1); x += stepX)
                    for (int64_t y = d.y; y < (d.bTile ? d.nTileBottom : d.y + 1); y += stepY) {
                        BlitGeometry g;
                        g.nCenterX = static_cast<int>(x) + d.nWidth / 2;
                        g.nCenterY = static_cast<int>(y) + d.nHeight / 2;
                        g.nWidth = d.nWidth;
                        g.nHeight = d.nHeight;
                        BlitPicture(t, g, *d.info.pPicture, d.info.nSrcX, d.info.nSrcY, d.info.nWidth,
                                    d.info.nHeight, 1.0, kEngineColorKey);
                    }
            }
            SetBlitReferenceOnly(false);

            if (viaFallback)
                m_paint->PaintModule::DrawBackgroundList(list.data(), static_cast<int>(list.size()));
            else
                m_paint->DrawBackgroundList(list.data(), static_cast<int>(list.size()));
            size_t differ = 0;
            for (size_t i = 0; i < want.size(); ++i) differ += back[i] != want[i];
            EXPECT_EQ(differ, 0u) << c.what << (viaFallback ? " (one by one)" : " (banded)");
            EXPECT_NE(back[static_cast<size_t>(w * 60 + 30)], old[static_cast<size_t>(w * 60 + 30)])
                << c.what;
        }
    }
}
