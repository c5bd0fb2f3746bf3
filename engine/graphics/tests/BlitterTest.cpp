// Blitter tests. Sections, in order:
//   fixtures        a guarded canvas, pictures that own their blocks, both paths
//   placement       placement, clipping, frames by source row
//   pixel rules     32-bit, invert and palette pictures, cut source rectangles
//   routine choice  the routine for each picture, angle and opacity
//   rotation        fixed-point trigonometry, quarter turns, smooth and alpha rotation
//   sampling        bilinear weights, resampling steps
//   differential    the fast paths against the scalar reference
#include "engine/graphics/Blitter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A guard shows a stray write only when the write changes it. Storing this very value there would
// go unnoticed, which is why fills and fixed test colours use other values.
constexpr DWORD kGuard = 0xA5C3E10Fu;
// Counted in pixels, so 148 bytes lie on each side. Rows follow one another without a gap, so a
// write past the right end of an inner row lands in the next row, not in a guard. Only the pixel
// comparison can catch that one.
constexpr int kGuardPixels = 37;

// A target with guard pixels before and after its block: any write outside
// the target shows up as a changed guard.
struct Canvas {
    int w, h;
    std::vector<DWORD> mem;
    // Points into mem, so mem must keep its storage for as long as the target is drawn to.
    BlitTarget t;
    Canvas(int width, int height, DWORD fill = 0)
        : w(width), h(height), mem(static_cast<size_t>(width * height + 2 * kGuardPixels)) {
        // The whole block gets the guard value first, then the middle is overwritten with the
        // fill. In the other order the guard fill would wipe out the target.
        std::fill(mem.begin(), mem.end(), kGuard);
        std::fill(mem.begin() + kGuardPixels, mem.end() - kGuardPixels, fill);
        t.pPixels = reinterpret_cast<BYTE*>(mem.data() + kGuardPixels);
        t.nWidth = width;
        t.nHeight = height;
    }
    // There is no range check: x equal to w reads the first pixel of the next row, and y equal to
    // h reads a guard. It returns a reference, so tests also use it to prepare single pixels
    // before a draw.
    DWORD& At(int x, int y) { return mem[static_cast<size_t>(kGuardPixels + y * w + x)]; }
    // A copy without the guards, row by row from the top, so a result can be compared after its
    // canvas is gone.
    std::vector<DWORD> Pixels() const { return {mem.begin() + kGuardPixels, mem.end() - kGuardPixels}; }
    bool GuardsIntact() const {
        // Walks inward from both ends at once: entry i from the front and entry i from the back,
        // 37 each.
        for (int i = 0; i < kGuardPixels; ++i)
            if (mem[static_cast<size_t>(i)] != kGuard ||
                mem[mem.size() - 1 - static_cast<size_t>(i)] != kGuard)
                return false;
        return true;
    }
};

// A picture owning its blocks.
struct Pic {
    // Both blocks come from new BYTE[], and the destructor hands them to FreePictureData.
    PictureData d;
    // px must hold the pixels of every frame, stacked one below another. Nothing checks its length
    // against the sizes: a 2 x 20 picture with 3 frames needs 2 * 20 * 3 = 120 entries, which
    // gives 480 pixel bytes.
    Pic(int w, int h, DWORD flags, const std::vector<DWORD>& px, int frames = 1) {
        d.wWidth = static_cast<WORD>(w);
        d.wHeight = static_cast<WORD>(h);
        d.wFrameCount = static_cast<WORD>(frames);
        d.dwFlags = flags;
        d.dwPixelBytes = static_cast<DWORD>(px.size() * 4);
        d.pPixels = new BYTE[d.dwPixelBytes];
        std::memcpy(d.pPixels, px.data(), d.dwPixelBytes);
        // One frame per row of frames means that frame f begins at source row f * height. Draw and
        // the frame tests count on this when they choose source rows.
        d.nFramesPerRow = 1;
    }
    // Palette picture: bytes are indexes, or (index, alpha) pairs with PIC_ALPHA.
    // With PIC_BLOCK the palette is the 32-byte block: rgb at its start, then
    // the bytes' own offsets (byte i holds i), and a count of one entry.
    Pic(int w, int h, DWORD flags, const std::vector<BYTE>& bytes, const std::vector<BYTE>& rgb,
        DWORD transparent) {
        d.wWidth = static_cast<WORD>(w);
        d.wHeight = static_cast<WORD>(h);
        d.wFrameCount = 1;
        // Callers pass only the extra flags, since PIC_PALETTE is added here. The block form keeps
        // its flags as given, so it has to be recognised as a palette picture by PIC_BLOCK alone.
        d.dwFlags = (flags & PIC_BLOCK) ? flags : flags | PIC_PALETTE;
        d.dwPixelBytes = static_cast<DWORD>(bytes.size());
        d.pPixels = new BYTE[bytes.size()];
        std::memcpy(d.pPixels, bytes.data(), bytes.size());
        if (flags & PIC_BLOCK) {
            d.wPaletteCount = 1;
            d.pPalette = new BYTE[kPicBlockBytes];
            // An entry is three bytes, so past the given colours entry n reads 3n, 3n + 1, 3n + 2.
            // Entry 9 is red 27, green 28, blue 29. Entry 10 would need bytes 30 to 32, and byte
            // 32 is already outside the block.
            for (DWORD i = 0; i < kPicBlockBytes; ++i)
                d.pPalette[i] = i < rgb.size() ? rgb[i] : static_cast<BYTE>(i);
        } else {
            // Three bytes make one entry, so 9 bytes give a count of 3. Bytes left over after the
            // last full entry are not counted.
            d.wPaletteCount = static_cast<WORD>(rgb.size() / 3);
            d.pPalette = new BYTE[rgb.size()];
            std::memcpy(d.pPalette, rgb.data(), rgb.size());
        }
        // Pixel indexes are single bytes, so the 256 that many tests pass here can match no pixel
        // and stands for "no transparent index".
        d.dwTransparent = transparent;
    }
    ~Pic() { FreePictureData(&d); }
};

// Angles are in degrees. rcClip and nRadius are left at their defaults, so a test that draws with
// OF_CLIP has to set rcClip on the result first.
BlitGeometry Geo(int cx, int cy, int w, int h, double angle = 0.0, DWORD flags = 0) {
    BlitGeometry g;
    g.nCenterX = cx;
    g.nCenterY = cy;
    g.nX = cx;
    g.nY = cy;
    g.nWidth = w;
    g.nHeight = h;
    g.dAngle = angle;
    g.dwFlags = flags;
    return g;
}

// g comes by value, so the caller's geometry stays as it was whatever the draw does to it. The
// source rectangle spans the full height of every frame, so a test that wants one frame calls
// BlitPicture itself. A frame count of 0 is taken as 1.
void Draw(Canvas& c, BlitGeometry g, const Pic& p, double opacity = 1.0, DWORD blend = kBlendWithTarget) {
    BlitPicture(c.t, g, p.d, 0, 0, p.d.wWidth, p.d.wHeight * std::max<int>(1, p.d.wFrameCount), opacity,
                blend);
}

// Blue is the lowest byte and alpha the highest. Palette bytes run the other way, red first, and
// so do blend colours, whose lowest byte is red. Arguments are not masked, so a value above 255
// would spill into the next channel.
DWORD Px(DWORD b, DWORD g, DWORD r, DWORD a) {
    return b | g << 8 | r << 16 | a << 24;
}

// Every test runs on both the reference routines and the fast paths.
class BlitBoth : public ::testing::TestWithParam<bool> {
protected:
    // The parameter is true for the reference routines and false for the fast paths.
    void SetUp() override { SetBlitReferenceOnly(GetParam()); }
    // The switch outlives the test object. Left on, it would make later plain TEST cases compare
    // the reference with itself.
    void TearDown() override { SetBlitReferenceOnly(false); }
};

// GoogleTest appends this to the test name, so a failure shows at once which path it came from.
// The names must be unique and may hold only letters, digits and underscores.
std::string PathName(const ::testing::TestParamInfo<bool>& info) {
    return info.param ? "reference" : "fast";
}

// Gives every pixel its own colour, so a shift by one pixel or row shows up. Blue starts at 1, so
// no pixel equals an empty target. Red is 3i + 1 and stays within its byte up to i = 84; the
// longest list used here has 24 entries, with 70 as its highest red.
std::vector<DWORD> Numbered(int n, DWORD alpha = 0xff) {
    std::vector<DWORD> v;
    for (int i = 0; i < n; ++i)
        v.push_back(Px(static_cast<DWORD>(i + 1), static_cast<DWORD>(2 * i + 1),
                       static_cast<DWORD>(3 * i + 1), alpha));
    return v;
}

// The expected picture is worked out for each target pixel from its coordinates alone, so the test
// shares no clipping code with the blitter.
TEST_P(BlitBoth, PlacementAndClippingAtEveryEdge) {
    struct Case {
        const char* name;
        int cx, cy;
        DWORD flags;
        RECT clip;
    };
    // A 4x3 picture: left = cx - 2, top = cy - 2.
    const Case cases[] = {
        {"inside", 5, 4, 0, {}},
        {"cut at left", 1, 4, 0, {}},
        {"cut at right", 9, 4, 0, {}},
        {"cut at top", 5, 0, 0, {}},
        {"cut at bottom", 5, 7, 0, {}},
        {"top-left corner", 0, 0, 0, {}},
        {"bottom-right corner", 10, 8, 0, {}},
        {"wholly outside left", -3, 4, 0, {}},
        {"wholly outside below", 5, 11, 0, {}},
        {"clip rectangle", 5, 4, OF_CLIP, {4, 3, 6, 5}},
        {"clip rectangle missing the target", 5, 4, OF_CLIP, {40, 40, 50, 50}},
    };
    Pic p(4, 3, 0, Numbered(12));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(10, 8, Px(9, 9, 9, 9));
        BlitGeometry g = Geo(c.cx, c.cy, 4, 3, 0.0, c.flags);
        // Set in every case, but it counts only with OF_CLIP. The other cases carry an empty
        // rectangle here and must still draw.
        g.rcClip = c.clip;
        Draw(canvas, g, p);
        const int left = c.cx - 2;
        const int top = c.cy - 2;
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 10; ++x) {
                const int sx = x - left;
                const int sy = y - top;
                // The source coordinates are tested before they are used as an index; outside the
                // picture the target must keep its fill.
                bool in = sx >= 0 && sx < 4 && sy >= 0 && sy < 3;
                if (c.flags & OF_CLIP)
                    in = in && x >= c.clip.left && x < c.clip.right && y >= c.clip.top && y < c.clip.bottom;
                const DWORD want = in ? Numbered(12)[static_cast<size_t>(sy * 4 + sx)] : Px(9, 9, 9, 9);
                EXPECT_EQ(canvas.At(x, y), want) << x << "," << y;
            }
        }
        EXPECT_TRUE(canvas.GuardsIntact());
    }
}

// Left is 50 - (11 + 1) / 2 = 44, so the eleven pixels fill columns 44 to 54. Halving the width
// without the added one would start at 45. The columns just outside, 43 and 55, must stay empty.
TEST_P(BlitBoth, OddWidthStartsHalfARoundedWidthLeftOfCentre) {
    Pic p(11, 1, 0, Numbered(11));
    Canvas canvas(60, 1);
    Draw(canvas, Geo(50, 1, 11, 1), p);  // top = 1 - (1 + 1) / 2 = 0
    EXPECT_EQ(canvas.At(43, 0), 0u);
    EXPECT_EQ(canvas.At(44, 0), Numbered(11)[0]);
    EXPECT_EQ(canvas.At(54, 0), Numbered(11)[10]);
    EXPECT_EQ(canvas.At(55, 0), 0u);
}

TEST_P(BlitBoth, ThirdFrameBySourceRow) {
    // Each frame is one flat colour whose blue is the frame number plus one, so a pixel tells
    // which frame it came from.
    std::vector<DWORD> px;
    for (int f = 0; f < 3; ++f)
        for (int i = 0; i < 2 * 20; ++i) px.push_back(Px(static_cast<DWORD>(f + 1), 0, 0, 255));
    Pic p(2, 20, 0, px, 3);
    Canvas canvas(4, 22);
    BlitGeometry g = Geo(2, 11, 2, 20);
    // Source row 40 is 2 * 20, the start of the third frame. The drawn rectangle starts at column
    // 2 - (2 + 1) / 2 = 1 and row 11 - (20 + 1) / 2 = 1, so (1, 1) and (2, 20) are its opposite
    // corners.
    BlitPicture(canvas.t, g, p.d, 0, 40, 2, 20, 1.0, kBlendWithTarget);
    EXPECT_EQ(canvas.At(1, 1), Px(3, 0, 0, 255));
    EXPECT_EQ(canvas.At(2, 20), Px(3, 0, 0, 255));
}

// One pixel over one target pixel, through the routine the picture selects.
struct PixelCase {
    const char* name;
    DWORD picFlags;
    DWORD flags;  // geometry flags
    DWORD src, dst;
    double opacity;
    // kBlendWithTarget mixes with the pixel already there. Any other value is a colour to mix
    // toward, with red in the lowest byte and an alpha threshold in the highest.
    DWORD blend;
    DWORD want;
};

TEST_P(BlitBoth, PixelRules32) {
    const DWORD white = Px(255, 255, 255, 255);
    const DWORD black = Px(0, 0, 0, 255);
    // Results are cut, not rounded. Opacity 0.5 becomes weight 127, so white over black is (255 *
    // 127) >> 8 = 126. In "alpha mix" the weights are 128 and 127: blue is 25600 >> 8 = 100, green
    // 25500 >> 8 = 99, and the result alpha is the larger of 128 and 100. At opacity 0.5 a source
    // alpha of 255 shrinks to 126 before the mix. For 32-bit pictures the source alpha must exceed
    // the blend threshold, so 0x80 against 0x80 draws nothing.
    const PixelCase cases[] = {
        {"opacity 0.5 white over black gives 126", 0, 0, white, black, 0.5, kBlendWithTarget,
         Px(126, 126, 126, 255)},
        {"opacity 1 copies alpha byte too", 0, 0, Px(1, 2, 3, 7), black, 1.0, kBlendWithTarget,
         Px(1, 2, 3, 7)},
        {"colour key: alpha 0 not drawn", PIC_TRANSPARENT, 0, Px(255, 0, 255, 0), black, 1.0,
         kBlendWithTarget, black},
        {"colour key: other pixels copied", PIC_TRANSPARENT, 0, Px(1, 2, 3, 255), black, 1.0,
         kBlendWithTarget, Px(1, 2, 3, 255)},
        {"opacity 0 draws nothing", 0, 0, white, black, 0.0, kBlendWithTarget, black},
        {"blend red, opacity 0.5, black source", 0, 0, Px(0, 0, 0, 255), Px(9, 9, 9, 9), 0.5, 0x000000ff,
         Px(0, 0, 127, 255)},
        {"blend threshold above source alpha", PIC_TRANSPARENT, 0, Px(0, 0, 0, 0x80), black, 0.5, 0x800000ff,
         black},
        {"alpha onto empty target copies", PIC_ALPHA, 0, Px(10, 20, 30, 40), Px(5, 5, 5, 0), 1.0,
         kBlendWithTarget, Px(10, 20, 30, 40)},
        {"alpha mix, alpha max", PIC_ALPHA, 0, Px(200, 100, 0, 128), Px(0, 100, 200, 100), 1.0,
         kBlendWithTarget, Px((200 * 128) >> 8, (100 * 128 + 100 * 127) >> 8, (200 * 127) >> 8, 128)},
        {"alpha 255 over an opaque target is the source itself", PIC_ALPHA, 0, Px(200, 100, 3, 255),
         Px(9, 9, 9, 255), 1.0, kBlendWithTarget, Px(200, 100, 3, 255)},
        {"alpha 255 with a blend colour is the source itself", PIC_ALPHA, 0, Px(200, 100, 3, 255),
         Px(9, 9, 9, 255), 1.0, 0x0000ff00, Px(200, 100, 3, 255)},
        {"opaque-only: alpha 255 is the source itself", PIC_ALPHA, OF_OPAQUE_ONLY, Px(200, 100, 3, 255),
         Px(9, 9, 9, 255), 1.0, kBlendWithTarget, Px(200, 100, 3, 255)},
        {"alpha 0 leaves the target", PIC_ALPHA, 0, Px(200, 100, 0, 0), Px(1, 2, 3, 4), 1.0, kBlendWithTarget,
         Px(1, 2, 3, 4)},
        {"alpha at 0.5 onto empty target", PIC_ALPHA, 0, Px(10, 20, 30, 200), Px(5, 5, 5, 0), 0.5,
         kBlendWithTarget, Px(10, 20, 30, (200 * 127) >> 8)},
        {"alpha at 0.5 mix", PIC_ALPHA, 0, Px(255, 0, 0, 255), Px(0, 0, 0, 255), 0.5, kBlendWithTarget,
         Px((255 * 126) >> 8, 0, 0, 255)},
        {"alpha with blend colour", PIC_ALPHA, 0, Px(0, 0, 0, 200), Px(9, 9, 9, 0), 1.0, 0x0000ff00,
         Px(0, (255 * 55) >> 8, 0, 255)},
        {"alpha at opacity 0 draws nothing", PIC_ALPHA, 0, Px(1, 1, 1, 255), Px(7, 7, 7, 7), 0.0,
         kBlendWithTarget, Px(7, 7, 7, 7)},
        {"alpha with blend colour at opacity 0 mixes by the source alpha", PIC_ALPHA, 0, Px(0, 0, 0, 200),
         Px(9, 9, 9, 0), 0.0, 0x0000ff00, Px(0, (255 * 55) >> 8, 0, 255)},
        {"opaque-only with blend colour at opacity 0", PIC_ALPHA, OF_OPAQUE_ONLY, Px(0, 0, 0, 200),
         Px(9, 9, 9, 255), 0.0, 0x0000ff00, Px(0, (255 * 55) >> 8, 0, 255)},
        {"opaque-only: transparent target untouched", PIC_ALPHA, OF_OPAQUE_ONLY, Px(10, 20, 30, 40),
         Px(5, 5, 5, 0), 1.0, kBlendWithTarget, Px(5, 5, 5, 0)},
        {"opaque-only: opaque target mixed, alpha kept", PIC_ALPHA, OF_OPAQUE_ONLY, Px(255, 255, 255, 128),
         Px(0, 0, 0, 255), 1.0, kBlendWithTarget, Px(127, 127, 127, 255)},
        {"opaque-only: half-opaque target untouched", PIC_ALPHA, OF_OPAQUE_ONLY, Px(255, 255, 255, 128),
         Px(0, 0, 0, 200), 1.0, kBlendWithTarget, Px(0, 0, 0, 200)},
    };
    for (const PixelCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Five pixels in a row so the vector rows see a full group and a tail.
        Pic p(5, 1, c.picFlags, std::vector<DWORD>(5, c.src));
        Canvas canvas(5, 1, c.dst);
        // Left is 3 - (5 + 1) / 2 = 0 and top is 0, so the row fills the canvas exactly. The
        // guards lie directly on both sides, and a vector write past the tail changes one.
        Draw(canvas, Geo(3, 1, 5, 1, 0.0, c.flags), p, c.opacity, c.blend);
        for (int x = 0; x < 5; ++x) EXPECT_EQ(canvas.At(x, 0), c.want) << x;
        EXPECT_TRUE(canvas.GuardsIntact());
    }
}

// Invert goes through the rotation mapping also at angle 0; a 4 x 2 picture
// fills its 4 x 4 square, so every pixel is reached.
TEST_P(BlitBoth, InvertUnderKeyedPictures) {
    std::vector<DWORD> px(8, Px(1, 1, 1, 255));
    px[1] = Px(1, 1, 1, 0);  // key pixel: not inverted
    Pic p(4, 2, PIC_TRANSPARENT, px);
    const DWORD bg = Px(10, 20, 30, 0);
    // The target's colours are inverted, 255 - 10 = 245 and so on, and its alpha becomes 255. The
    // picture only decides where this happens; its own colour does not appear.
    const DWORD inv = Px(245, 235, 225, 255);
    for (double angle : {0.0, 180.0}) {
        SCOPED_TRACE(angle);
        Canvas canvas(6, 4, bg);
        Draw(canvas, Geo(3, 2, 4, 2, angle, OF_INVERT), p);
        int inverted = 0;
        for (DWORD v : canvas.Pixels()) inverted += v == inv;
        // At angle 0 all 8 pixels are reached and the key pixel drops out, leaving 7. At 180
        // degrees the source column is 4 - j for j from 0 to 3, so column 0 is not reached. That
        // leaves 3 x 2 pixels, less the key pixel, which makes 5.
        EXPECT_EQ(inverted, angle == 0.0 ? 7 : 5);
        if (angle == 0.0) {
            // The square starts at (1, 0) and the picture's first row falls on target row 1. The
            // key pixel, source (1, 0), is therefore at (2, 1), and the last source pixel at (4,
            // 2).
            EXPECT_EQ(canvas.At(1, 1), inv);
            EXPECT_EQ(canvas.At(2, 1), bg);
            EXPECT_EQ(canvas.At(4, 2), inv);
            EXPECT_EQ(canvas.At(5, 2), bg);
        }
        EXPECT_TRUE(canvas.GuardsIntact());
    }
    // Opacity 0 turns off the 32-bit invert; a picture without the key flag draws normally.
    Canvas off(6, 4, bg);
    Draw(off, Geo(3, 2, 4, 2, 0.0, OF_INVERT), p, 0.0);
    EXPECT_EQ(off.Pixels(), std::vector<DWORD>(24, bg));
    Pic plain(4, 2, 0, px);
    Canvas normal(6, 4, bg);
    // Without PIC_TRANSPARENT the invert flag has no effect, and the plain copy brings over the
    // pixel with alpha 0 as it is.
    Draw(normal, Geo(3, 2, 4, 2, 0.0, OF_INVERT), plain);
    EXPECT_EQ(normal.At(2, 1), Px(1, 1, 1, 0));

    // A palette pixel is drawn when its index is not the transparent one,
    // whatever its alpha: (index, alpha) pairs, transparent index 5.
    Pic pal(2, 2, PIC_TRANSPARENT | PIC_ALPHA, std::vector<BYTE>{0, 0, 0, 255, 5, 255, 1, 0},
            {9, 9, 9, 8, 8, 8}, 5);
    // Unlike the 32-bit invert above, the palette invert also works at opacity 0. Only the pair
    // with index 5 is left out, at target (1, 2). The pairs with alpha 0 still invert.
    for (double opacity : {1.0, 0.0}) {
        SCOPED_TRACE(opacity);
        Canvas canvas(4, 4, bg);
        Draw(canvas, Geo(2, 2, 2, 2, 0.0, OF_INVERT), pal, opacity);
        EXPECT_EQ(canvas.At(1, 1), inv);
        EXPECT_EQ(canvas.At(2, 1), inv);
        EXPECT_EQ(canvas.At(1, 2), bg);
        EXPECT_EQ(canvas.At(2, 2), inv);
        EXPECT_EQ(canvas.At(0, 0), bg);
        EXPECT_EQ(canvas.At(3, 3), bg);
        EXPECT_TRUE(canvas.GuardsIntact());
    }
}

TEST_P(BlitBoth, PalettePictures) {
    const std::vector<BYTE> rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255};  // red, green, blue
    struct Case {
        const char* name;
        DWORD flags;
        // One byte for each pixel, or two with PIC_ALPHA: the index, then its alpha.
        std::vector<BYTE> bytes;  // 3 pixels
        DWORD transparent;
        double opacity;
        DWORD blend;
        std::vector<DWORD> want;
    };
    const DWORD bg = Px(100, 100, 100, 255);
    // "Faded" uses weight 127 against 128: red is (255 * 127 + 100 * 128) >> 8 = 176 and the
    // others are 12800 >> 8 = 50. In the block case index 9 lies past the count of one but inside
    // the block, giving 27, 28, 29, while index 10 runs over the end and reads black. With index
    // and alpha, a threshold of 0x80 lets alpha 128 through and stops 127. A 32-bit picture with
    // the same alpha and threshold would not be drawn.
    const Case cases[] = {
        {"copy with transparent index",
         0,
         {0, 1, 2},
         1,
         1.0,
         kBlendWithTarget,
         {Px(0, 0, 255, 255), bg, Px(255, 0, 0, 255)}},
        {"no transparent index (256)",
         0,
         {0, 1, 2},
         256,
         1.0,
         kBlendWithTarget,
         {Px(0, 0, 255, 255), Px(0, 255, 0, 255), Px(255, 0, 0, 255)}},
        {"faded",
         0,
         {0, 0, 0},
         256,
         0.5,
         kBlendWithTarget,
         std::vector<DWORD>(3, Px(50, 50, (255 * 127 + 100 * 128) >> 8, 255))},
        {"faded toward blend colour, no threshold for palettes",
         0,
         {2, 2, 2},
         256,
         0.5,
         0xff000000,
         std::vector<DWORD>(3, Px(126, 0, 0, 255))},
        {"index past the palette reads black",
         0,
         {7, 7, 7},
         256,
         1.0,
         kBlendWithTarget,
         std::vector<DWORD>(3, Px(0, 0, 0, 255))},
        {"block form reads every entry inside the block, past its count too",
         PIC_BLOCK,
         {1, 9, 10},
         256,
         1.0,
         kBlendWithTarget,
         {Px(0, 255, 0, 255), Px(29, 28, 27, 255), Px(0, 0, 0, 255)}},
        {"index and alpha",
         PIC_ALPHA,
         {0, 128, 1, 0, 2, 255},
         256,
         1.0,
         kBlendWithTarget,
         {Px(49, 49, (255 * 128 + 100 * 127) >> 8, 255), bg,
          Px(255, 0, 0, 255)}},  // alpha 255: the colour itself
        {"index and alpha, threshold is >= for palettes",
         PIC_ALPHA,
         {0, 127, 0, 128, 0, 129},
         256,
         1.0,
         0x80000000,
         {bg, Px(0, 0, (255 * 128) >> 8, 255), Px(0, 0, (255 * 129) >> 8, 255)}},
        {"index and alpha with blend colour at opacity 0",
         PIC_ALPHA,
         {0, 127, 0, 128, 0, 129},
         256,
         0.0,
         0x80000000,
         {bg, Px(0, 0, (255 * 128) >> 8, 255), Px(0, 0, (255 * 129) >> 8, 255)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pic p(3, 1, c.flags, c.bytes, rgb, c.transparent);
        Canvas canvas(3, 1, bg);
        // Left is 2 - (3 + 1) / 2 = 0, so the three pixels cover the whole canvas and can be
        // compared as one list.
        Draw(canvas, Geo(2, 1, 3, 1), p, c.opacity, c.blend);
        EXPECT_EQ(canvas.Pixels(), c.want);
        EXPECT_TRUE(canvas.GuardsIntact());
    }
}

TEST_P(BlitBoth, PaletteWithoutPaletteDrawsNothing) {
    Pic p(3, 1, 0, std::vector<BYTE>{0, 1, 2}, {1, 2, 3}, 256);
    delete[] p.d.pPalette;
    // Cleared along with the count, so the blitter sees a picture that is marked as a palette
    // picture but has no palette, and the destructor does not meet the freed address.
    p.d.pPalette = nullptr;
    p.d.wPaletteCount = 0;
    Canvas canvas(3, 1, 5);
    Draw(canvas, Geo(2, 1, 3, 1), p);
    EXPECT_EQ(canvas.Pixels(), std::vector<DWORD>(3, 5));
}

TEST_P(BlitBoth, SourceRectangleOutsideThePictureDrawsNothing) {
    Pic p(4, 4, 0, Numbered(16));
    struct Case {
        int sx, sy, sw, sh;
    };
    // Each rectangle starts outside the picture, before 0 or past the size of 4, and the whole
    // draw is dropped, not just the part outside. Rectangles that run over the right or bottom
    // edge come up in the random comparison below, which shifts them by up to two pixels.
    const Case cases[] = {{-1, 0, 4, 4}, {0, -2, 4, 4}, {5, 0, 4, 4}, {0, 5, 4, 4}};
    for (const Case& c : cases) {
        Canvas canvas(8, 8, 3);
        // The drawn size equals the source size, so no resampling gets in the way of the check.
        BlitGeometry g = Geo(4, 4, c.sw, c.sh);
        BlitPicture(canvas.t, g, p.d, c.sx, c.sy, c.sw, c.sh, 1.0, kBlendWithTarget);
        EXPECT_EQ(canvas.Pixels(), std::vector<DWORD>(64, 3)) << c.sx << "," << c.sy;
        EXPECT_TRUE(canvas.GuardsIntact());
    }
}

// Calls the chooser without drawing, so it needs no path switch and runs once.
TEST(BlitChoice, RoutineByPictureFlagsAngleAndOpacity) {
    using R = BlitRoutine;
    struct Case {
        const char* name;
        DWORD picFlags, geoFlags;
        double angle, opacity;
        R want;
    };
    const DWORD key = PIC_TRANSPARENT, pal = PIC_PALETTE, alpha = PIC_ALPHA;
    // The rows also fix the order of the decisions. Invert with the key flag wins over angle and
    // opacity. Without alpha the angle counts in whole degrees, so 0.5 is unrotated; with alpha
    // 0.5 already rotates. OF_OPAQUE_ONLY matters only for an unrotated alpha picture, as the 90
    // degree case shows. PIC_BLOCK counts as a palette.
    const Case cases[] = {
        {"invert of a keyed picture", key, OF_INVERT, 0.0, 1.0, R::InvertRotated32},
        {"invert of a keyed palette picture", key | pal, OF_INVERT, 30.0, 0.0, R::InvertRotatedPal},
        {"invert without the key draws normally", 0, OF_INVERT, 0.0, 1.0, R::RowCopy},
        {"plain picture at full opacity", 0, 0, 0.0, 1.0, R::RowCopy},
        {"keyed picture at full opacity", key, 0, 0.0, 1.0, R::DrawFaded32},
        {"plain picture faded", 0, 0, 0.0, 0.5, R::DrawFaded32},
        {"palette picture", pal, 0, 0.0, 1.0, R::DrawFadedPal},
        {"palette in the 32-byte block", PIC_BLOCK, 0, 0.0, 1.0, R::DrawFadedPal},
        {"no alpha, angle truncating to 0", 0, OF_SMOOTH_ROTATE, 0.5, 1.0, R::RowCopy},
        {"no alpha, rotated", key, 0, 30.0, 1.0, R::DrawRotated32},
        {"no alpha, rotated, palette", pal, 0, -1.0, 1.0, R::DrawRotatedPal},
        {"no alpha, rotated smoothly", 0, OF_SMOOTH_ROTATE, 30.0, 1.0, R::DrawRotatedSmooth32},
        {"no alpha, rotated smoothly, palette", pal, OF_SMOOTH_ROTATE, 30.0, 1.0, R::DrawRotatedSmoothPal},
        {"alpha at angle 0.5", alpha, 0, 0.5, 1.0, R::DrawRotatedAlpha32},
        {"alpha rotated, palette", alpha | pal, OF_OPAQUE_ONLY, 90.0, 1.0, R::DrawRotatedAlphaPal},
        {"alpha rotated smoothly", alpha, OF_SMOOTH_ROTATE, 0.5, 1.0, R::DrawRotatedSmooth32},
        {"alpha rotated smoothly, palette", alpha | pal, OF_SMOOTH_ROTATE, 0.5, 1.0,
         R::DrawRotatedSmoothAlphaPal},
        {"alpha unrotated", alpha, 0, 0.0, 0.0, R::DrawAlpha32},
        {"alpha unrotated, palette", alpha | pal, 0, 0.0, 1.0, R::DrawAlphaPal},
        {"alpha onto opaque pixels only", alpha, OF_OPAQUE_ONLY, 0.0, 1.0, R::DrawAlphaMasked32},
        {"alpha onto opaque pixels only, palette", alpha | pal, OF_OPAQUE_ONLY, 0.0, 1.0,
         R::DrawAlphaMaskedPal},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseBlitRoutine(c.picFlags, c.geoFlags, c.angle, c.opacity), c.want) << c.name;
}

TEST(BlitTrig, FixedPointSineAndCosine) {
    struct Case {
        double angle;
        int64_t c, s;
    };
    // Results are scaled by 1024 and cut toward zero: 45 degrees gives 724.08, so 724. The full
    // 1024 appears for 0, 90, 180 and 270 exactly. The equivalent angles 360 and -90 come out one
    // step short, so swapping an angle for its equivalent can change the pixels drawn.
    const Case cases[] = {
        {0.0, 1024, 0},    {-0.0, 1024, 0},  {90.0, 0, 1024},      {180.0, -1024, 0}, {270.0, 0, -1024},
        {-90.0, 0, -1023}, {360.0, 1023, 0}, {90.000001, 0, 1023}, {45.0, 724, 724},
    };
    for (const Case& c : cases) {
        int64_t cs, sn;
        BlitSinCos(c.angle, 1024, &cs, &sn);
        EXPECT_EQ(cs, c.c) << c.angle;
        EXPECT_EQ(sn, c.s) << c.angle;
    }
    // The values agree with half the diagonal, cut down: 10 x 10 gives 14.14 / 2, so 7, and 21 x
    // 10 gives 23.26 / 2, so 11. A side of zero or less gives radius 0.
    EXPECT_EQ(BlitRadius(10, 10), 7);
    EXPECT_EQ(BlitRadius(21, 10), 11);
    EXPECT_EQ(BlitRadius(0, 10), 0);
    EXPECT_EQ(BlitRadius(5, -1), 0);
}

// Rotations by quarter turns map pixels exactly: closed forms of the mapping.
TEST_P(BlitBoth, QuarterTurnsAreExact) {
    const int w = 5, h = 3;
    // The drawn square is 2 * 2 = 4 pixels wide and the picture is 5, so some source pixels fall
    // outside it even at exact quarter turns.
    const int r = BlitRadius(w, h);  // 2
    const int cx = (w + 1) / 2, cy = (h + 1) / 2;
    const std::vector<DWORD> px = Numbered(w * h);
    Pic p(w, h, 0, px);
    for (double angle : {90.0, 180.0, 270.0}) {
        SCOPED_TRACE(angle);
        Canvas canvas(12, 12, 0);
        const int tcx = 6, tcy = 6;
        Draw(canvas, Geo(tcx, tcy, w, h, angle), p);
        for (int ty = 0; ty < 12; ++ty) {
            for (int tx = 0; tx < 12; ++tx) {
                // Column j and row i inside the square around the centre. The mapping runs from
                // target to source, so each target pixel is asked which source pixel it takes.
                const int j = tx - (tcx - r), i = ty - (tcy - r);
                // Stays at -1 outside the square, which the test below treats as outside the
                // picture.
                int sx = -1, sy = -1;
                if (i >= 0 && i < 2 * r && j >= 0 && j < 2 * r) {
                    // With cx = 3, cy = 2 and r = 2 this gives sx = 5 - i and sy = j. Row i = 0
                    // asks for column 5, which does not exist, so the top row of the square stays
                    // empty.
                    if (angle == 90.0) sx = cx + r - i, sy = cy + j - r;
                    if (angle == 180.0) sx = cx + r - j, sy = cy + r - i;
                    if (angle == 270.0) sx = cx - r + i, sy = cy + r - j;
                }
                const bool in = sx >= 0 && sx < w && sy >= 0 && sy < h;
                EXPECT_EQ(canvas.At(tx, ty), in ? px[static_cast<size_t>(sy * w + sx)] : 0u)
                    << tx << "," << ty;
            }
        }
        EXPECT_TRUE(canvas.GuardsIntact());
    }
    // Counter-clockwise: at 90 degrees the top-right pixel becomes the turned picture's top-left.
    Canvas canvas(12, 12, 0);
    Draw(canvas, Geo(6, 6, w, h, 90.0), p);
    // The 90 degree formulas solved for the target: source (4, 0) gives j = 0 and i = 3 + 2 - 4 =
    // 1, so target (4, 5). Row 4 above it is the empty one.
    EXPECT_EQ(canvas.At(6 - r + (0 - cy + r), 6 - r + (cx + r - (w - 1))), px[static_cast<size_t>(w - 1)]);
}

TEST_P(BlitBoth, RotatedSquareAndSmallAngles) {
    Pic p(10, 10, 0, std::vector<DWORD>(100, Px(1, 2, 3, 255)));
    // 45 degrees: radius 7, everything inside the 14 x 14 square about the centre.
    Canvas canvas(100, 100, 0);
    Draw(canvas, Geo(50, 50, 10, 10, 45.0), p);
    int drawn = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            if (canvas.At(x, y)) {
                ++drawn;
                EXPECT_TRUE(x >= 43 && x < 57 && y >= 43 && y < 57) << x << "," << y;
            }
    // The turned square has an area of 100 pixels. The limit leaves room for those lost to
    // rounding and to the edge of the 14 x 14 square.
    EXPECT_GT(drawn, 90);
    // This corner of the square is more than 9 pixels from the centre, while the picture's own
    // corners reach about 7.07.
    EXPECT_EQ(canvas.At(43, 43), 0u);
    EXPECT_NE(canvas.At(50, 50), 0u);

    // 0.5 degrees without alpha: unrotated, top-left at the square's corner (43, 43).
    Canvas small(100, 100, 0);
    // The same picture at exactly 0 degrees would start at 50 - (10 + 1) / 2 = 45. An angle that
    // only truncates to 0 keeps the placement of the rotation square, 50 - 7 = 43, so the two
    // differ by two pixels.
    Draw(small, Geo(50, 50, 10, 10, 0.5, OF_SMOOTH_ROTATE), p);
    EXPECT_EQ(small.At(42, 43), 0u);
    EXPECT_EQ(small.At(43, 43), Px(1, 2, 3, 255));
    EXPECT_EQ(small.At(52, 52), Px(1, 2, 3, 255));
    EXPECT_EQ(small.At(53, 53), 0u);
}

TEST_P(BlitBoth, SmoothRotationOfAlphaPictureAtHalfDegree) {
    // With alpha the smooth routine runs even at 0.5 degrees; at opacity 0 it
    // copies the colour with alpha 0 onto a transparent target.
    Pic p(6, 6, PIC_ALPHA, std::vector<DWORD>(36, Px(40, 50, 60, 255)));
    // Alpha 0 in the target makes the alpha rule copy the colour and store the weight as the new
    // alpha, so the weight can be read straight from the result.
    Canvas canvas(20, 20, Px(1, 1, 1, 0));
    Draw(canvas, Geo(10, 10, 6, 6, 0.5, OF_SMOOTH_ROTATE), p, 0.0);
    // The centre pixel has picture on all sides and the picture is one flat colour, so blending
    // neighbours changes nothing.
    EXPECT_EQ(canvas.At(10, 10), Px(40, 50, 60, 0));
    Canvas opaque(20, 20, Px(1, 1, 1, 0));
    Draw(opaque, Geo(10, 10, 6, 6, 0.5, OF_SMOOTH_ROTATE), p, 1.0);
    EXPECT_EQ(opaque.At(10, 10), Px(40, 50, 60, 254));  // weight (255 * 255) >> 8
    EXPECT_TRUE(opaque.GuardsIntact());
}

// Rotated alpha drawing takes the partial rule at opacity 0, with weight 0:
// colours land on empty target pixels (alpha 0) and opaque ones darken by one step.
TEST_P(BlitBoth, RotatedAlphaAtOpacityZeroUsesWeightZero) {
    Pic p(4, 4, PIC_ALPHA, std::vector<DWORD>(16, Px(10, 20, 30, 200)));
    Canvas canvas(8, 8, Px(100, 100, 100, 255));
    // The left half gets alpha 0 and the right half stays opaque, so a single draw meets both
    // target rules.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 4; ++x) canvas.At(x, y) = Px(100, 100, 100, 0);
    Draw(canvas, Geo(4, 4, 4, 4, 90.0), p, 0.0);
    int onEmpty = 0, onOpaque = 0;
    for (DWORD v : canvas.Pixels()) {
        onEmpty += v == Px(10, 20, 30, 0);
        onOpaque += v == Px(99, 99, 99, 255);
    }
    // The 4 x 4 square starts at (2, 2). At 90 degrees its first row asks for source column 4 and
    // stays empty, leaving 4 x 3 = 12 pixels, of which 6 lie on each half. Over an opaque pixel
    // weight 0 leaves (100 * 255) >> 8 = 99.
    EXPECT_EQ(onEmpty, 6);
    EXPECT_EQ(onOpaque, 6);
    EXPECT_TRUE(canvas.GuardsIntact());
}

// Smooth palette rotation does not test the transparent index.
TEST_P(BlitBoth, SmoothPaletteRotationDrawsEveryIndex) {
    // Every pixel has index 1, which is also the transparent index, so whatever appears was drawn
    // in spite of it.
    Pic p(4, 4, 0, std::vector<BYTE>(16, 1), {0, 0, 0, 40, 50, 60}, 1);
    Canvas canvas(8, 8, Px(0, 0, 0, 0));
    Draw(canvas, Geo(4, 4, 4, 4, 90.0, OF_SMOOTH_ROTATE), p);
    // Entry 1 is red 40, green 50, blue 60. The alpha is the weight at full opacity, (255 * 255)
    // >> 8 = 254.
    EXPECT_EQ(canvas.At(4, 4), Px(60, 50, 40, 254));
    Canvas nearest(8, 8, Px(0, 0, 0, 0));
    Draw(nearest, Geo(4, 4, 4, 4, 90.0), p);
    // The same picture without OF_SMOOTH_ROTATE goes through the nearest routine, which does test
    // the index and leaves the canvas empty.
    EXPECT_EQ(nearest.Pixels(), std::vector<DWORD>(64, Px(0, 0, 0, 0)));
}

TEST(BlitSampling, BilinearWeights) {
    struct Case {
        DWORD p00, p10, p01, p11;
        int fx, fy;  // 0..255
        DWORD want;
    };
    // The second case takes half of 255, 127.5, cut to 0x7f. In the third the fourth pixel weighs
    // 128 * 128 / 65536, a quarter, and 63.75 becomes 0x3f. The all-white case must stay 255, so
    // the four weights have to add up to the full amount.
    const Case cases[] = {
        {0x000000ff, 0, 0, 0, 0, 0, 0x000000ff},
        {0, 0x000000ff, 0, 0, 128, 0, 0x0000007f},
        {0, 0, 0, 0xff000000, 128, 128, 0x3f000000},
        {0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff, 200, 100, 0xffffffff},
        {0x00ff0000, 0x00000000, 0x00000000, 0x00000000, 255, 255, 0x00000000},
    };
    for (const Case& c : cases) {
        const DWORD img[4] = {c.p00, c.p10, c.p01, c.p11};
        // Coordinates have 16 fractional bits and the weight is the upper eight of them, hence the
        // shift: 128 << 8 is 32768, half a pixel.
        const DWORD got = SampleBilinear(reinterpret_cast<const BYTE*>(img), 2,
                                         static_cast<int64_t>(c.fx) << 8, static_cast<int64_t>(c.fy) << 8);
        EXPECT_EQ(got, c.want) << std::hex << c.p00 << " " << c.fx << "," << c.fy;
    }
    const DWORD img[4] = {0x11223344, 0x55667788, 0x99aabbcc, 0xddeeff00};
    const BYTE* b = reinterpret_cast<const BYTE*>(img);
    // A coordinate inside the picture returns the pixel with its alpha. One outside takes the
    // nearest edge pixel with alpha 0: (5, 0) becomes (1, 0), and 0x55667788 comes back as
    // 0x00667788.
    EXPECT_EQ(FetchClamped(b, 2, 2, 1, 1), 0xddeeff00u);
    EXPECT_EQ(FetchClamped(b, 2, 2, 5, 0), 0x00667788u);  // clamped: alpha cleared
    EXPECT_EQ(FetchClamped(b, 2, 2, -1, -1), 0x00223344u);
}

TEST_P(BlitBoth, ResamplingStepTables) {
    // Nearest, 32-bit: 2 pixels to 5 take sources 0, 0, 1, 1, 1.
    const DWORD two[2] = {10, 20};
    // The arguments are the picture and its size, the source rectangle, then the new size. The
    // returned block belongs to the caller and is released with delete[].
    BYTE* out = ScalePixels32(reinterpret_cast<const BYTE*>(two), 2, 1, 0, 0, 2, 1, 5, 1);
    ASSERT_NE(out, nullptr);
    std::vector<DWORD> got(5);
    std::memcpy(got.data(), out, 20);
    delete[] out;
    // Output pixel 2 lies at 2 * 2 / 5 = 0.8 and takes source 1. Cutting off the fraction would
    // give source 0 there, so this list pins the rounding.
    EXPECT_EQ(got, (std::vector<DWORD>{10, 10, 20, 20, 20}));
    // A new width of 0 gives null, so there is no block to release.
    EXPECT_EQ(ScalePixels32(reinterpret_cast<const BYTE*>(two), 2, 1, 0, 0, 2, 1, 0, 1), nullptr);

    // Equal sizes copy the rectangle itself.
    const DWORD grid[6] = {1, 2, 3, 4, 5, 6};
    out = ScalePixels32(reinterpret_cast<const BYTE*>(grid), 3, 2, 1, 0, 2, 2, 2, 2);
    std::vector<DWORD> rect(4);
    std::memcpy(rect.data(), out, 16);
    delete[] out;
    // The rectangle starts at column 1 of a grid three wide, so the copy has to skip one pixel
    // between its rows: 2, 3 and then 5, 6.
    EXPECT_EQ(rect, (std::vector<DWORD>{2, 3, 5, 6}));

    // Palette, 4 pixels to 2: step 2048, sources 0 and 2.
    const std::vector<BYTE> rgb = {1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0};
    Pic pal(4, 1, 0, std::vector<BYTE>{0, 1, 2, 3}, rgb, 256);
    Canvas canvas(2, 1);
    BlitGeometry g = Geo(1, 1, 2, 1);
    BlitPicture(canvas.t, g, pal.d, 0, 0, 4, 1, 1.0, kBlendWithTarget);
    // Red holds the entry number plus one, so 1 and 3 stand for source pixels 0 and 2.
    EXPECT_EQ(canvas.Pixels(), (std::vector<DWORD>{Px(0, 0, 1, 255), Px(0, 0, 3, 255)}));

    // Geometry larger than the source: nearest through BlitPicture.
    Pic row(2, 1, 0, std::vector<DWORD>{Px(1, 0, 0, 255), Px(2, 0, 0, 255)});
    Canvas wide(5, 1);
    BlitGeometry wideGeo = Geo(3, 1, 5, 1);
    BlitPicture(wide.t, wideGeo, row.d, 0, 0, 2, 1, 1.0, kBlendWithTarget);
    EXPECT_EQ(wide.Pixels(), (std::vector<DWORD>{Px(1, 0, 0, 255), Px(1, 0, 0, 255), Px(2, 0, 0, 255),
                                                 Px(2, 0, 0, 255), Px(2, 0, 0, 255)}));
    EXPECT_TRUE(wide.GuardsIntact());

    // Smooth: 3 pixels to 5, step 32768: 0, 0.5 (bilinear? no: border), 1, 1.5, 2.
    Pic ramp(3, 3, 0,
             std::vector<DWORD>{0, 0, 0, Px(0, 0, 0, 255), Px(100, 0, 0, 255), Px(200, 0, 0, 255), 0, 0, 0});
    Canvas smooth(5, 5);
    // The first and last pixels map onto each other: the step is (3 - 1) * 65536 / (5 - 1) =
    // 32768, so target column 4 lands exactly on source column 2.
    BlitGeometry gs = Geo(3, 3, 5, 5, 0.0, OF_SMOOTH_SCALE);
    BlitPicture(smooth.t, gs, ramp.d, 0, 0, 3, 3, 1.0, kBlendWithTarget);
    // Row 2 of the target is source row 1 exactly (iy = 1 is inner); column 1
    // has ix = 0 (border, fetched), column 3 ix = 1 (inner, half way to 200).
    EXPECT_EQ(smooth.At(2, 2), Px(100, 0, 0, 255));
    // Column 3 is at 3 * 0.5 = 1.5, half way between 100 and 200.
    EXPECT_EQ(smooth.At(3, 2), Px(150, 0, 0, 255));
    // Column 1 is at 0.5, where blending would give 50. In the border the pixel of column 0 is
    // taken unmixed.
    EXPECT_EQ(smooth.At(1, 2), Px(0, 0, 0, 255));
    EXPECT_TRUE(smooth.GuardsIntact());
}

// Random pictures and placements: the fast paths give the reference bytes.
TEST(BlitDifferential, FastPathsMatchTheReference) {
    // A fixed start makes every run draw the same sequence, so a reported iteration can be
    // repeated. It must not be 0, since the shifts and exclusive-ors would then return 0 for ever.
    uint32_t seed = 12345;
    auto next = [&]() {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return seed;
    };
    // The moduli below repeat the lengths of these lists (9, 7, 7 and 4), so an added entry is not
    // picked until its modulus changes too. Angle 0 and opacity 1 are listed twice to come up more
    // often; 0.4 truncates to 0, and -1.0 and 2.0 lie outside the normal opacity range.
    const double angles[] = {0.0, 0.0, 90.0, 180.0, 270.0, 33.3, -17.0, 0.4, 359.0};
    const double opacities[] = {1.0, 1.0, 0.5, 0.0, -1.0, 0.73, 2.0};
    const DWORD flagSets[] = {0,
                              OF_CLIP,
                              OF_SMOOTH_ROTATE,
                              OF_OPAQUE_ONLY,
                              OF_INVERT,
                              OF_SMOOTH_SCALE,
                              OF_SMOOTH_ROTATE | OF_SMOOTH_SCALE | OF_CLIP};
    const DWORD picFlagSets[] = {0, PIC_TRANSPARENT, PIC_ALPHA, PIC_ALPHA | PIC_TRANSPARENT};
    for (int iter = 0; iter < 600; ++iter) {
        const int w = 1 + static_cast<int>(next() % 23);
        const int h = 1 + static_cast<int>(next() % 19);
        const bool palette = next() % 4 == 0;
        const DWORD picFlags = picFlagSets[next() % 4];
        std::vector<DWORD> px(static_cast<size_t>(w * h));
        for (DWORD& v : px) {
            v = next();
            // Fully transparent and fully opaque pixels take their own branches in the blitter,
            // but random alphas would seldom hit them. About a third are cleared first, then about
            // a third are set.
            if (next() % 3 == 0) v &= 0x00ffffff;
            if (next() % 3 == 0) v |= 0xff000000;
        }
        std::vector<BYTE> bytes(static_cast<size_t>(w * h) * ((picFlags & PIC_ALPHA) ? 2 : 1));
        // The palette has 30 / 3 = 10 entries, so indexes 10 and 11 reach past its end on purpose.
        // With PIC_ALPHA the same range also feeds the alpha bytes.
        for (BYTE& b : bytes) b = static_cast<BYTE>(next() % 12);
        std::vector<BYTE> rgb(30);
        for (BYTE& b : rgb) b = static_cast<BYTE>(next());
        Pic p32(w, h, picFlags, px);
        Pic pal(w, h, picFlags, bytes, rgb, next() % 2 ? 3 : 256);
        const Pic& p = palette ? pal : p32;

        BlitGeometry g = Geo(static_cast<int>(next() % 40) - 5, static_cast<int>(next() % 30) - 5, w, h,
                             angles[next() % 9], flagSets[next() % 7]);
        // In about a third of the cases the drawn size differs from the source size, which brings
        // in the scaling.
        if (next() % 3 == 0) {
            g.nWidth = 1 + static_cast<int>(next() % 40);
            g.nHeight = 1 + static_cast<int>(next() % 30);
        }
        // The right or bottom edge may come out at or before the left or top one, so empty
        // rectangles are covered as well.
        g.rcClip = {static_cast<LONG>(next() % 20) - 3, static_cast<LONG>(next() % 20) - 3,
                    static_cast<LONG>(next() % 40), static_cast<LONG>(next() % 30)};
        const double opacity = opacities[next() % 7];
        const DWORD blend = next() % 3 == 0 ? (next() & 0xffffffffu) : kBlendWithTarget;
        // The rectangle keeps the full picture size while its start moves by up to two, so it
        // often runs past the right or bottom edge.
        const int sx = static_cast<int>(next() % 3), sy = static_cast<int>(next() % 3);

        std::vector<DWORD> bg(static_cast<size_t>(32 * 24));
        for (DWORD& v : bg) {
            v = next();
            if (next() % 4 == 0) v &= 0x00ffffff;
            if (next() % 4 == 0) v |= 0xff000000;
        }
        std::vector<DWORD> results[2];
        for (int ref = 0; ref < 2; ++ref) {
            SetBlitReferenceOnly(ref == 1);
            Canvas canvas(32, 24);
            std::copy(bg.begin(), bg.end(), canvas.mem.begin() + kGuardPixels);
            // Each path gets its own copy of the geometry, so nothing the first call changes in it
            // can reach the second.
            BlitGeometry gg = g;
            BlitPicture(canvas.t, gg, p.d, sx, sy, w, h, opacity, blend);
            EXPECT_TRUE(canvas.GuardsIntact()) << iter;
            results[ref] = canvas.Pixels();
        }
        // Must come before the assertion, which leaves the test on failure and would otherwise
        // keep the reference switched on for the tests that follow.
        SetBlitReferenceOnly(false);
        ASSERT_EQ(results[0], results[1])
            << "iteration " << iter << " angle " << g.dAngle << " flags " << g.dwFlags << " pic " << picFlags
            << " palette " << palette << " opacity " << opacity;
    }
}

// Vector rows take shortcuts for groups of transparent or opaque source pixels;
// pictures made of such groups, over targets with and without alpha, must
// still give the reference bytes.
TEST(BlitDifferential, GroupedAlphaRowsMatchTheReference) {
    uint32_t seed = 777;
    auto next = [&]() {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return seed;
    };
    // 67 is 8 * 8 + 3, so groups of eight or four leave a tail of three pixels in each row.
    const int w = 67, h = 5;
    for (int layout = 0; layout < 40; ++layout) {
        std::vector<DWORD> px(static_cast<size_t>(w * h));
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // Odd layouts use groups of 4 pixels and even ones groups of 8. Adding the row and
                // the layout moves the pattern by one group each time, so every kind meets every
                // position.
                const int group = ((x / (layout % 2 ? 4 : 8) + y + layout) % 4);
                DWORD v = next() & 0x00ffffff;
                if (group == 0) v |= 0xff000000u;                         // opaque
                if (group == 2) v |= (next() & 0xff) << 24;               // mixed
                if (group == 3) v |= (next() % 2 ? 0xffu : 0x80u) << 24;  // nearly opaque
                px[static_cast<size_t>(y * w + x)] = v;                   // group 1: transparent
            }
        }
        Pic p(w, h, PIC_ALPHA, px);
        std::vector<DWORD> bg(static_cast<size_t>(80 * 8));
        // About a third of the target has alpha 0. The added bit gives the rest an alpha of at
        // least 1, so none of them turns empty by chance.
        for (DWORD& v : bg) v = (next() % 3 == 0) ? (next() & 0x00ffffff) : (next() | 0x01000000u);
        std::vector<DWORD> results[2];
        for (int ref = 0; ref < 2; ++ref) {
            SetBlitReferenceOnly(ref == 1);
            Canvas canvas(80, 8);
            std::copy(bg.begin(), bg.end(), canvas.mem.begin() + kGuardPixels);
            // Left is 40 - 34 = 6, 7 or 8, so rows start at different offsets. The last column is
            // at most 74 of 80 and nothing is clipped.
            Draw(canvas, Geo(40 + layout % 3, 4, w, h), p);
            EXPECT_TRUE(canvas.GuardsIntact());
            results[ref] = canvas.Pixels();
        }
        SetBlitReferenceOnly(false);
        ASSERT_EQ(results[0], results[1]) << "layout " << layout;
    }
}

// Rotation sweep: the fast path skips the parts of each row that miss the
// source; every angle and size must still give the reference bytes.
TEST(BlitDifferential, RotationSweepMatchesTheReference) {
    uint32_t seed = 4242;
    auto next = [&]() {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return seed;
    };
    int cases = 0;
    // Goes a degree past a full turn in both directions, in 114 steps. The uneven step keeps
    // nearly all angles off whole degrees.
    for (double angle = -361.0; angle <= 361.0; angle += 6.37) {
        const int w = 1 + static_cast<int>(next() % 17), h = 1 + static_cast<int>(next() % 13);
        std::vector<DWORD> px(static_cast<size_t>(w * h));
        for (DWORD& v : px) v = next() | ((next() % 4) ? 0xff000000u : 0);
        const DWORD picFlags =
            (next() % 2) ? static_cast<DWORD>(PIC_ALPHA) : static_cast<DWORD>(PIC_TRANSPARENT);
        Pic p(w, h, picFlags, px);
        const DWORD flags = (next() % 2) ? static_cast<DWORD>(OF_SMOOTH_ROTATE) : 0u;
        // Centres run over the whole canvas up to its edges, so many of the squares are cut.
        const BlitGeometry g =
            Geo(static_cast<int>(next() % 30), static_cast<int>(next() % 26), w, h, angle, flags);
        std::vector<DWORD> results[2];
        for (int ref = 0; ref < 2; ++ref) {
            SetBlitReferenceOnly(ref == 1);
            Canvas canvas(30, 26, Px(3, 4, 5, 255));
            Draw(canvas, g, p);
            EXPECT_TRUE(canvas.GuardsIntact());
            results[ref] = canvas.Pixels();
        }
        SetBlitReferenceOnly(false);
        ASSERT_EQ(results[0], results[1])
            << "angle " << angle << " size " << w << "x" << h << " flags " << flags;
        ++cases;
    }
    // Catches a change to the loop that would quietly leave most of the sweep undone.
    EXPECT_GT(cases, 100);
}

// Every source channel value at every alpha over targets at the ends and the
// middle of the range: the vector rows (their opaque and transparent shortcuts
// and the mix) give the reference bytes for each pair.
TEST(BlitDifferential, AlphaMixOfEveryValueAndAlphaMatchesTheReference) {
    std::vector<DWORD> px(static_cast<size_t>(256 * 256));
    // Row a of the picture holds alpha a and column v the value v. Blue counts up, green counts
    // down and red is v with some bits flipped, so each channel meets all 256 values once in every
    // row.
    for (DWORD a = 0; a < 256; ++a)
        for (DWORD v = 0; v < 256; ++v) px[a * 256 + v] = Px(v, 255 - v, v ^ 0x5a, a);
    Pic p(256, 256, PIC_ALPHA, px);
    // Black, white and mixed colours under full alpha, then one target with alpha 40 for the case
    // where the result alpha is the larger of the two.
    for (DWORD d : {Px(0, 0, 0, 255), Px(255, 255, 255, 255), Px(1, 254, 128, 255), Px(77, 3, 250, 40)}) {
        std::vector<DWORD> results[2];
        for (int ref = 0; ref < 2; ++ref) {
            SetBlitReferenceOnly(ref == 1);
            Canvas canvas(256, 256, d);
            // The picture starts at 128 - (256 + 1) / 2 = 0 in both directions, so it covers the
            // canvas and each pair is compared once.
            Draw(canvas, Geo(128, 128, 256, 256), p);
            results[ref] = canvas.Pixels();
        }
        SetBlitReferenceOnly(false);
        ASSERT_EQ(results[0], results[1]) << std::hex << d;
    }
}

// Rotated alpha pictures are gathered run by run into rows of at most 128
// pixels and blended by the alpha rows: runs longer than that, over a target
// with transparent, partial and opaque pixels, give the reference bytes.
TEST(BlitDifferential, LongRotatedAlphaRunsMatchTheReference) {
    uint32_t seed = 31337;
    auto next = [&]() {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return seed;
    };
    std::vector<DWORD> px(static_cast<size_t>(190 * 150));
    for (DWORD& v : px) {
        v = next();
        if (next() % 3 == 0) v |= 0xff000000u;
        if (next() % 4 == 0) v &= 0x00ffffffu;
    }
    Pic p(190, 150, PIC_ALPHA, px);
    std::vector<DWORD> bg(static_cast<size_t>(300 * 280));
    for (DWORD& v : bg) v = next() % 3 == 0 ? (next() & 0x00ffffffu) : next();
    // All three angles give rows longer than 128 pixels: a line across the picture is about 190 /
    // cos(12.5) = 194 long, 202 at 200 degrees and 150 / sin(71) = 158 at -71. The radius is 121,
    // so around (140, 150) nothing is cut by the canvas and the runs keep their length.
    for (double angle : {12.5, 200.0, -71.0}) {
        // 2.0 lies above full strength and must still agree between the two paths.
        for (double opacity : {1.0, 2.0}) {
            std::vector<DWORD> results[2];
            for (int ref = 0; ref < 2; ++ref) {
                SetBlitReferenceOnly(ref == 1);
                Canvas canvas(300, 280);
                std::copy(bg.begin(), bg.end(), canvas.mem.begin() + kGuardPixels);
                Draw(canvas, Geo(140, 150, 190, 150, angle), p, opacity);
                EXPECT_TRUE(canvas.GuardsIntact());
                results[ref] = canvas.Pixels();
            }
            SetBlitReferenceOnly(false);
            ASSERT_EQ(results[0], results[1]) << "angle " << angle << " opacity " << opacity;
        }
    }
}

// Smooth scaling samples its inner run 8, 4 and 1 at a time; sizes that leave
// every kind of remainder must give the reference bytes.
TEST(BlitDifferential, SmoothScalingMatchesTheReference) {
    uint32_t seed = 99;
    auto next = [&]() {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return seed;
    };
    // Source width and height, then drawn width and height. The last entry shrinks the picture and
    // the others enlarge it. All of them fit on the 80 x 32 canvas, so no clipping shortens a run.
    const int sizes[][4] = {
        {40, 9, 77, 23}, {13, 13, 61, 30}, {64, 4, 70, 7}, {5, 30, 37, 31}, {33, 17, 19, 9}};
    for (const auto& z : sizes) {
        std::vector<DWORD> px(static_cast<size_t>(z[0] * z[1]));
        for (DWORD& v : px) v = next();
        Pic p(z[0], z[1], PIC_ALPHA, px);
        std::vector<DWORD> results[2];
        for (int ref = 0; ref < 2; ++ref) {
            SetBlitReferenceOnly(ref == 1);
            Canvas canvas(80, 32, Px(9, 8, 7, 255));
            BlitGeometry g = Geo(40, 16, z[2], z[3], 0.0, OF_SMOOTH_SCALE);
            BlitPicture(canvas.t, g, p.d, 0, 0, z[0], z[1], 1.0, kBlendWithTarget);
            EXPECT_TRUE(canvas.GuardsIntact());
            results[ref] = canvas.Pixels();
        }
        SetBlitReferenceOnly(false);
        ASSERT_EQ(results[0], results[1]) << z[0] << "x" << z[1] << " to " << z[2] << "x" << z[3];
    }
}

// Scaling at angle 0 is resampled and drawn in bands of rows, only the rows
// the clip leaves; smooth enlargements take the shuffle form, nearest ones copy
// repeated rows (also across the bands' seams). Every cut of the rows and
// columns, every strength and both directions give the reference bytes.
TEST(BlitDifferential, BandedScalingMatchesTheReference) {
    uint32_t seed = 7;
    auto next = [&]() {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return seed;
    };
    struct Case {
        const char* what;
        int w, h, W, H;  // picture and drawn size
        int cx, cy;      // centre on a 120 x 90 canvas
        DWORD picFlags, geoFlags;
        RECT clip;
        double opacity;
        DWORD blend;
    } cases[] = {
        {"enlarged, inside", 40, 30, 100, 75, 60, 45, PIC_ALPHA, 0, {}, 1.0, kBlendWithTarget},
        {"enlarged past the top and left", 40, 30, 100, 75, 20, 10, PIC_ALPHA, 0, {}, 1.0, kBlendWithTarget},
        {"enlarged past the bottom and right",
         37,
         23,
         91,
         70,
         100,
         80,
         PIC_ALPHA,
         0,
         {},
         1.0,
         kBlendWithTarget},
        {"rows cut by the clip rectangle",
         40,
         30,
         100,
         75,
         60,
         45,
         PIC_ALPHA,
         OF_CLIP,
         {-20, -7, 30, 19},
         1.0,
         kBlendWithTarget},
        {"reduced", 97, 83, 41, 33, 60, 45, PIC_ALPHA, 0, {}, 1.0, kBlendWithTarget},
        {"slightly reduced (eight samples over nine columns)",
         97,
         40,
         85,
         35,
         60,
         45,
         PIC_ALPHA,
         0,
         {},
         1.0,
         kBlendWithTarget},
        {"half strength", 40, 30, 100, 75, 60, 45, PIC_ALPHA, 0, {}, 0.5, kBlendWithTarget},
        {"toward a blend colour", 40, 30, 100, 75, 60, 45, PIC_ALPHA, 0, {}, 1.0, 0x80204060u},
        {"opaque picture", 40, 30, 100, 75, 60, 45, 0, 0, {}, 1.0, kBlendWithTarget},
        {"colour-keyed picture", 40, 30, 100, 75, 60, 45, PIC_TRANSPARENT, 0, {}, 0.7, kBlendWithTarget},
        {"one row high", 40, 1, 100, 3, 60, 45, PIC_ALPHA, 0, {}, 1.0, kBlendWithTarget},
        {"wholly above the canvas", 40, 30, 100, 75, 60, -80, PIC_ALPHA, 0, {}, 1.0, kBlendWithTarget},
    };
    for (const Case& c : cases) {
        std::vector<DWORD> px(static_cast<size_t>(c.w * c.h));
        for (DWORD& v : px) {
            v = next();
            if (next() % 3 == 0) v |= 0xff000000;
            if (next() % 5 == 0) v &= 0x00ffffff;
        }
        Pic p(c.w, c.h, c.picFlags, px);
        // Each case runs with smooth and with nearest resampling, since they take different fast
        // forms.
        for (const DWORD scale : {static_cast<DWORD>(OF_SMOOTH_SCALE), 0u}) {
            std::vector<DWORD> results[2];
            for (int ref = 0; ref < 2; ++ref) {
                SetBlitReferenceOnly(ref == 1);
                Canvas canvas(120, 90, Px(9, 8, 7, 200));
                BlitGeometry g = Geo(c.cx, c.cy, c.W, c.H, 0.0, scale | c.geoFlags);
                g.rcClip = c.clip;
                BlitPicture(canvas.t, g, p.d, 0, 0, c.w, c.h, c.opacity, c.blend);
                EXPECT_TRUE(canvas.GuardsIntact()) << c.what;
                results[ref] = canvas.Pixels();
            }
            SetBlitReferenceOnly(false);
            // An expectation, not an assertion, so one failing case does not hide those after it.
            // The switch is already back by then.
            EXPECT_EQ(results[0], results[1]) << c.what << (scale ? ", smooth" : ", nearest");
        }
    }
}

// A frame is drawn in bands of rows: a draw cut into bands gives the whole
// draw's bytes, also when the bands' rows live apart from the target, and the
// rows it is said to reach hold every pixel it changes.
// Random pictures and placements, every routine, cut at odd band heights.
TEST(BlitBands, RowBandsGiveTheWholeDrawAndStayInTheReachRows) {
    uint32_t seed = 2024;
    auto next = [&]() {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return seed;
    };
    const double angles[] = {0.0, 0.0, 90.0, 180.0, 33.3, -17.0, 0.4, 0.9, 359.0};
    const DWORD flagSets[] = {0,
                              OF_CLIP,
                              OF_SMOOTH_ROTATE,
                              OF_OPAQUE_ONLY,
                              OF_INVERT,
                              OF_SMOOTH_SCALE,
                              OF_SMOOTH_ROTATE | OF_SMOOTH_SCALE | OF_CLIP};
    const DWORD picFlagSets[] = {0, PIC_TRANSPARENT, PIC_ALPHA, PIC_ALPHA | PIC_TRANSPARENT};
    constexpr int kCW = 40, kCH = 36;
    for (int iter = 0; iter < 800; ++iter) {
        // Every fourth iteration cuts the reference routines into bands, the others the fast
        // paths.
        const bool reference = iter % 4 == 3;
        const int w = 1 + static_cast<int>(next() % 23);
        const int h = 1 + static_cast<int>(next() % 21);
        const bool palette = next() % 4 == 0;
        const DWORD picFlags = picFlagSets[next() % 4];
        std::vector<DWORD> px(static_cast<size_t>(w * h));
        for (DWORD& v : px) {
            v = next();
            if (next() % 3 == 0) v &= 0x00ffffff;
            if (next() % 3 == 0) v |= 0xff000000;
        }
        std::vector<BYTE> bytes(static_cast<size_t>(w * h) * ((picFlags & PIC_ALPHA) ? 2 : 1));
        for (BYTE& b : bytes) b = static_cast<BYTE>(next() % 12);
        std::vector<BYTE> rgb(30);
        for (BYTE& b : rgb) b = static_cast<BYTE>(next());
        Pic p32(w, h, picFlags, px);
        Pic pal(w, h, picFlags, bytes, rgb, next() % 2 ? 3 : 256);
        const Pic& p = palette ? pal : p32;

        BlitGeometry g = Geo(static_cast<int>(next() % 50) - 5, static_cast<int>(next() % 46) - 5, w, h,
                             angles[next() % 9], flagSets[next() % 7]);
        if (next() % 3 == 0) {
            g.nWidth = 1 + static_cast<int>(next() % 40);
            g.nHeight = 1 + static_cast<int>(next() % 34);
        }
        // Otherwise nRadius keeps its default. A radius that does not fit the picture changes the
        // rows a rotation can touch, and BlitReachRows has to follow it.
        if (next() % 5 == 0) g.nRadius = 1 + static_cast<int>(next() % 30);  // a caller's own radius
        g.rcClip = {static_cast<LONG>(next() % 20) - 3, static_cast<LONG>(next() % 20) - 3,
                    static_cast<LONG>(next() % 40), static_cast<LONG>(next() % 36)};
        const double opacity = next() % 3 == 0 ? 0.6 : 1.0;
        const DWORD blend = next() % 4 == 0 ? (next() & 0xffffffffu) : kBlendWithTarget;
        const int band = 1 + static_cast<int>(next() % 9);

        std::vector<DWORD> bg(static_cast<size_t>(kCW * kCH));
        for (DWORD& v : bg) {
            v = next();
            if (next() % 4 == 0) v &= 0x00ffffff;
            if (next() % 4 == 0) v |= 0xff000000;
        }
        SetBlitReferenceOnly(reference);
        Canvas whole(kCW, kCH), banded(kCW, kCH);
        std::copy(bg.begin(), bg.end(), whole.mem.begin() + kGuardPixels);
        std::copy(bg.begin(), bg.end(), banded.mem.begin() + kGuardPixels);
        int top = 0, bottom = 0;
        // Asked before any draw and with the untouched geometry. The rows run from top up to, but
        // not including, bottom.
        BlitReachRows(g, &top, &bottom);
        BlitGeometry gw = g;
        BlitPicture(whole.t, gw, p.d, 0, 0, w, h, opacity, blend);
        // Starts one band above the target and runs on past its last row, so bands wholly or
        // partly outside it must be harmless. With a band of 5 the calls go from -5..0 to 40..45
        // on 36 rows.
        for (int y0 = -band; y0 < kCH + band; y0 += band) {
            // A fresh copy for every band, so that no band works with a geometry an earlier call
            // has changed.
            BlitGeometry gb = g;
            BlitPictureRows(banded.t, gb, p.d, 0, 0, w, h, opacity, blend, y0, y0 + band);
        }
        // The same bands drawn into rows of their own, the target untouched.
        Canvas untouched(kCW, kCH);
        std::copy(bg.begin(), bg.end(), untouched.mem.begin() + kGuardPixels);
        std::vector<DWORD> apart(bg);
        for (int y0 = 0; y0 < kCH; y0 += band) {
            // The separate rows hold real target rows only, so the last band is shortened: with a
            // band of 7 it is row 35 alone.
            const int y1 = std::min(kCH, y0 + band);
            // The rows start out as the background, since blending reads what is already there.
            // Empty rows would give other colours.
            std::vector<DWORD> rows(bg.begin() + y0 * kCW, bg.begin() + y1 * kCW);
            BlitGeometry gb = g;
            // The last argument points at the memory for row y0, not for row 0 of the target.
            BlitPictureRows(untouched.t, gb, p.d, 0, 0, w, h, opacity, blend, y0, y1,
                            reinterpret_cast<BYTE*>(rows.data()));
            std::copy(rows.begin(), rows.end(), apart.begin() + y0 * kCW);
        }
        SetBlitReferenceOnly(false);
        const std::string what = "iteration " + std::to_string(iter) + " angle " + std::to_string(g.dAngle) +
                                 " flags " + std::to_string(g.dwFlags) + " band " + std::to_string(band);
        EXPECT_TRUE(banded.GuardsIntact()) << what;
        ASSERT_EQ(banded.Pixels(), whole.Pixels()) << what;
        ASSERT_EQ(apart, whole.Pixels()) << what << " (rows apart)";
        ASSERT_EQ(untouched.Pixels(), bg) << what << " (rows apart)";
        EXPECT_TRUE(untouched.GuardsIntact()) << what;
        for (int y = 0; y < kCH; ++y) {
            for (int x = 0; x < kCW; ++x) {
                // Only changed pixels are held against the reach. The reach may be larger than the
                // draw, and a pixel rewritten with its old value goes unnoticed.
                if (whole.At(x, y) == bg[static_cast<size_t>(y * kCW + x)]) continue;
                ASSERT_TRUE(y >= top && y < bottom)
                    << what << ": row " << y << " outside " << top << ".." << bottom;
            }
        }
    }
}

// Rows outside the band are never touched, even by a draw over the whole target.
TEST(BlitBands, OnlyTheBandsRowsChange) {
    Pic p(20, 20, 0, std::vector<DWORD>(400, Px(1, 2, 3, 255)));
    for (double angle : {0.0, 45.0}) {
        Canvas c(24, 24, Px(9, 9, 9, 255));
        BlitGeometry g = Geo(12, 12, 20, 20, angle);
        // Column 12 runs through the picture's centre and is covered around these rows at both
        // angles, so rows 10, 11 and 12 must change and the picture's other rows must not.
        BlitPictureRows(c.t, g, p.d, 0, 0, 20, 20, 1.0, kBlendWithTarget, 10, 13);
        for (int y = 0; y < 24; ++y)
            EXPECT_EQ(c.At(12, y), y >= 10 && y < 13 ? Px(1, 2, 3, 255) : Px(9, 9, 9, 255))
                << "angle " << angle << " row " << y;
        BlitGeometry none = g;
        // An upper row equal to the lower one is an empty band, not a draw without limits. Row 14
        // lies inside the picture and would show the difference.
        BlitPictureRows(c.t, none, p.d, 0, 0, 20, 20, 1.0, kBlendWithTarget, 13, 13);  // no rows
        EXPECT_EQ(c.At(12, 14), Px(9, 9, 9, 255));
        EXPECT_TRUE(c.GuardsIntact());
    }
}

// A draw said to cover its rectangle gives the same pixels there over any
// target; one with a pixel that depends on the target is never said to.
TEST(BlitCover, OnlyDrawsThatIgnoreTheTargetCoverTheirRectangle) {
    const std::vector<DWORD> opaque = Numbered(12);
    std::vector<DWORD> oneSeeThrough = opaque, oneKeyed = opaque;
    // Pixel 7 is column 3 of row 1. Alpha 254 is one step below opaque, the closest value that
    // must still count as depending on the target.
    oneSeeThrough[7] = (oneSeeThrough[7] & 0xffffff) | 0xfe000000u;
    // Alpha 0 is what the colour key leaves out, so this one pixel lets the target through.
    oneKeyed[5] &= 0xffffff;
    const Pic plain(4, 3, 0, opaque), keyed(4, 3, PIC_TRANSPARENT, opaque),
        keyedHole(4, 3, PIC_TRANSPARENT, oneKeyed), alpha(4, 3, PIC_ALPHA, opaque),
        alphaSoft(4, 3, PIC_ALPHA, oneSeeThrough), twoFrames(4, 3, PIC_ALPHA, Numbered(24), 2);
    const Pic palette(2, 1, PIC_PALETTE, std::vector<BYTE>{0, 1}, {1, 2, 3, 4, 5, 6}, kPicNoTransparent);
    struct Case {
        const char* what;
        const Pic& pic;
        BlitGeometry g;
        int sx, sy, sw, sh;
        double opacity;
        DWORD blend;
        // The answer expected from BlitCoversOpaquely. It looks at the source rectangle, not the
        // whole picture: the first three pixels of alphaSoft are opaque, so that part covers
        // although pixel 7 does not. Row 3 of twoFrames starts its second frame and is allowed,
        // while a start at row 4 needs 4 + 3 = 7 rows of 6.
        bool covers;
    } cases[] = {
        {"plain", plain, Geo(5, 5, 4, 3), 0, 0, 4, 3, 1.0, kBlendWithTarget, true},
        {"keyed, no key-coloured pixel", keyed, Geo(5, 5, 4, 3), 0, 0, 4, 3, 1.0, kBlendWithTarget, true},
        {"keyed with a transparent pixel", keyedHole, Geo(5, 5, 4, 3), 0, 0, 4, 3, 1.0, kBlendWithTarget,
         false},
        {"alpha, all opaque", alpha, Geo(5, 5, 4, 3), 0, 0, 4, 3, 1.0, kBlendWithTarget, true},
        {"alpha, one pixel at 254", alphaSoft, Geo(5, 5, 4, 3), 0, 0, 4, 3, 1.0, kBlendWithTarget, false},
        {"alpha, the opaque part of it", alphaSoft, Geo(5, 5, 3, 1), 0, 0, 3, 1, 1.0, kBlendWithTarget, true},
        {"second frame", twoFrames, Geo(5, 5, 4, 3), 0, 3, 4, 3, 1.0, kBlendWithTarget, true},
        {"faded", plain, Geo(5, 5, 4, 3), 0, 0, 4, 3, 0.99, kBlendWithTarget, false},
        {"blend colour", alpha, Geo(5, 5, 4, 3), 0, 0, 4, 3, 1.0, 0x00112233u, false},
        {"enlarged", plain, Geo(5, 5, 8, 6), 0, 0, 4, 3, 1.0, kBlendWithTarget, false},
        {"rotated", plain, Geo(5, 5, 4, 3, 30.0), 0, 0, 4, 3, 1.0, kBlendWithTarget, false},
        {"clipped", plain, Geo(5, 5, 4, 3, 0.0, OF_CLIP), 0, 0, 4, 3, 1.0, kBlendWithTarget, false},
        {"rectangle past the picture", plain, Geo(5, 5, 4, 3), 1, 0, 4, 3, 1.0, kBlendWithTarget, false},
        {"rectangle below the frames", twoFrames, Geo(5, 5, 4, 3), 0, 4, 4, 3, 1.0, kBlendWithTarget, false},
        {"palette", palette, Geo(5, 5, 2, 1), 0, 0, 2, 1, 1.0, kBlendWithTarget, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BlitCoversOpaquely(c.g, c.pic.d, c.sx, c.sy, c.sw, c.sh, c.opacity, c.blend), c.covers)
            << c.what;
        // The clipped case is checked for its answer only, since its geometry has no clip
        // rectangle set.
        if (c.g.dwFlags != 0) continue;
        // Over a black and over a patterned target: the same rectangle when covered.
        Canvas black(10, 10, Px(0, 0, 0, 0)), patterned(10, 10);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) {
                const DWORD v = static_cast<DWORD>(y * 10 + x);
                // Colour changes with every pixel and alpha switches between 0 and 255, so a
                // result that reads the target's colour or its alpha differs from the one over the
                // empty canvas.
                patterned.At(x, y) = Px(v, 255 - v, 7, v % 3 ? 255 : 0);
            }
        for (Canvas* t : {&black, &patterned}) {
            BlitGeometry g = c.g;
            BlitPicture(t->t, g, c.pic.d, c.sx, c.sy, c.sw, c.sh, c.opacity, c.blend);
        }
        // The same placement rule as for any unrotated draw: 4 x 3 around (5, 5) starts at (3, 3).
        // Even the 8 x 6 case stays inside the canvas, so At is not asked for pixels beyond it.
        const int left = c.g.nCenterX - (c.g.nWidth + 1) / 2, top = c.g.nCenterY - (c.g.nHeight + 1) / 2;
        bool same = true;
        for (int y = top; y < top + c.g.nHeight; ++y)
            for (int x = left; x < left + c.g.nWidth; ++x) same &= black.At(x, y) == patterned.At(x, y);
        // Checked in one direction only. A draw reported as not covering may still give equal
        // pixels, as the enlarged plain picture can; that answer is merely cautious, while a wrong
        // "covers" would lose what lies beneath.
        if (c.covers) {
            EXPECT_TRUE(same) << c.what;
        }
    }
}

// Without this the TEST_P bodies would not run. Each runs twice, first with the reference routines
// and then with the fast paths.
INSTANTIATE_TEST_SUITE_P(Paths, BlitBoth, ::testing::Values(true, false), PathName);

}  // namespace
