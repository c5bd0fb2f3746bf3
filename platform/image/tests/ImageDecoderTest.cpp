#include "platform/image/ImageDecoder.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "testsupport/ImageFixtures.h"

using fixtures::Bytes;

namespace {

// 3 x 2 picture whose top row differs from its bottom row, so a flipped
// decode shows.
const Bytes kIdx = {1, 2, 3, 4, 5, 6};

uint32_t Rgb(const PlatImage& img, size_t pixel) {
    if (img.bIndexed) {
        const size_t i = img.pixels[pixel];
        return img.palette[i * 3] | img.palette[i * 3 + 1] << 8 | img.palette[i * 3 + 2] << 16;
    }
    const uint8_t* p = &img.pixels[pixel * 4];
    return p[2] | p[1] << 8 | static_cast<uint32_t>(p[0]) << 16;
}

uint32_t RampRgb(uint32_t i) {
    return (i * 7 & 0xFF) | (255 - i) << 8 | i << 16;
}

Bytes Bgr24() {
    Bytes bgr;
    for (uint8_t i : kIdx)
        bgr.insert(bgr.end(), {static_cast<uint8_t>(i * 30), static_cast<uint8_t>(i * 20),
                               static_cast<uint8_t>(i * 10)});
    return bgr;
}
Bytes Rgb24() {
    Bytes rgb;
    for (uint8_t i : kIdx)
        rgb.insert(rgb.end(), {static_cast<uint8_t>(i * 10), static_cast<uint8_t>(i * 20),
                               static_cast<uint8_t>(i * 30)});
    return rgb;
}
Bytes Bgra32() {
    Bytes bgra;
    for (uint8_t i : kIdx)
        bgra.insert(bgra.end(), {static_cast<uint8_t>(i * 30), static_cast<uint8_t>(i * 20),
                                 static_cast<uint8_t>(i * 10), static_cast<uint8_t>(i * 40)});
    return bgra;
}
Bytes Rgba32() {
    Bytes rgba;
    for (uint8_t i : kIdx)
        rgba.insert(rgba.end(), {static_cast<uint8_t>(i * 10), static_cast<uint8_t>(i * 20),
                                 static_cast<uint8_t>(i * 30), static_cast<uint8_t>(i * 40)});
    return rgba;
}
uint32_t TrueRgb(uint8_t i) {
    return static_cast<uint32_t>(i * 10) | static_cast<uint32_t>(i * 20) << 8 |
           static_cast<uint32_t>(i * 30) << 16;
}

struct FormatCase {
    std::string name;
    PlatImageFormat format;
    std::function<Bytes()> make;
    bool bIndexed;
    bool bTransparent;
    int nTransIndex;        // indexed
    uint32_t dwTransColor;  // true colour
    bool bAlpha;
    Bytes alpha = {};  // expected alpha bytes of a picture with alpha
};

class FormatTable : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatTable, DecodesKindTransparencyAndRowOrder) {
    const FormatCase& c = GetParam();
    const Bytes bytes = c.make();
    PlatImage img;
    ASSERT_TRUE(PlatDecodeImage(bytes.data(), bytes.size(), c.format, &img)) << IMG_GetError();
    EXPECT_EQ(img.nWidth, 3);
    EXPECT_EQ(img.nHeight, 2);
    EXPECT_EQ(img.nFrames, 1);
    EXPECT_EQ(img.bIndexed, c.bIndexed);
    EXPECT_EQ(img.bTransparent, c.bTransparent);
    EXPECT_EQ(img.bAlpha, c.bAlpha);
    EXPECT_TRUE(img.delays.empty());
    ASSERT_EQ(img.pixels.size(), 6 * img.PixelSize());
    if (c.bIndexed) {
        if (c.bTransparent) {
            EXPECT_EQ(img.nTransIndex, c.nTransIndex);
        }
        EXPECT_EQ(img.alpha, c.alpha);
        for (size_t i = 0; i < 6; ++i) {
            EXPECT_EQ(img.pixels[i], kIdx[i]) << "pixel " << i;
            EXPECT_EQ(Rgb(img, i), RampRgb(kIdx[i])) << "pixel " << i;
        }
    } else {
        if (c.bTransparent) {
            EXPECT_EQ(img.dwTransColor, c.dwTransColor);
        }
        for (size_t i = 0; i < 6; ++i) {
            EXPECT_EQ(Rgb(img, i), TrueRgb(kIdx[i])) << "pixel " << i;
            if (c.bAlpha) {
                EXPECT_EQ(img.pixels[i * 4 + 3], c.alpha[i]) << "pixel " << i;
            }
        }
    }
}

const Bytes kAlpha40 = {40, 80, 120, 160, 200, 240};

// An icon's transparency is its AND mask (the masked pixel also has alpha 0
// in its colour data, as icon makers write it); the library keeps no partial
// alpha of a 32-bit icon.
Bytes IcoMasked() {
    Bytes bgra = Bgra32();
    bgra[3] = 0;
    return fixtures::MakeIco32(3, 2, bgra, true);
}

Bytes PngPalette() {
    Bytes pal = fixtures::RampPalette();
    Bytes trns(6, 255);
    trns[5] = 0;
    return fixtures::MakePng(3, 2, 3, kIdx, pal, trns);
}
// Entries with alpha: 0 for entry 1, part way for 2, 3 and 5; entry 6 is
// past the alpha list and opaque.
Bytes PngPaletteAlpha() {
    return fixtures::MakePng(3, 2, 3, kIdx, fixtures::RampPalette(), {255, 0, 128, 64, 255, 200});
}
Bytes GifSingle() {
    fixtures::GifFrame f;
    f.w = 3;
    f.h = 2;
    f.idx = kIdx;
    f.trans = 4;
    return fixtures::MakeGif(3, 2, fixtures::RampPalette(), 0, {f});
}

INSTANTIATE_TEST_SUITE_P(
    Formats, FormatTable,
    ::testing::Values(
        FormatCase{"bmp8",
                   PlatImageFormat::Bmp,
                   [] { return fixtures::MakeBmp8(3, 2, fixtures::RampPalette(), kIdx); },
                   true,
                   false,
                   -1,
                   0,
                   false,
                   {}},
        FormatCase{"bmp24", PlatImageFormat::Bmp, [] { return fixtures::MakeBmp24(3, 2, Bgr24()); }, false,
                   false, -1, 0, false},
        FormatCase{"png_palette_trns", PlatImageFormat::Png, PngPalette, true, true, 5, 0, false, {}},
        FormatCase{"png_palette_alpha",
                   PlatImageFormat::Png,
                   PngPaletteAlpha,
                   true,
                   false,
                   -1,
                   0,
                   true,
                   {0, 128, 64, 255, 200, 255}},
        FormatCase{"png_rgb_trns",
                   PlatImageFormat::Png,
                   [] {
                       return fixtures::MakePng(3, 2, 2, Rgb24(), {}, {0, 30, 0, 60, 0, 90});
                   },
                   false,
                   true,
                   -1,
                   TrueRgb(3),
                   false,
                   {}},
        FormatCase{"png_rgba", PlatImageFormat::Png, [] { return fixtures::MakePng(3, 2, 6, Rgba32()); },
                   false, false, -1, 0, true, kAlpha40},
        FormatCase{"gif_single", PlatImageFormat::Gif, GifSingle, true, true, 4, 0, false, {}},
        FormatCase{"tga_indexed",
                   PlatImageFormat::Tga,
                   [] { return fixtures::MakeTga(3, 2, 1, kIdx, fixtures::RampPalette()); },
                   true,
                   false,
                   -1,
                   0,
                   false,
                   {}},
        FormatCase{"tga_32", PlatImageFormat::Tga, [] { return fixtures::MakeTga(3, 2, 2, Bgra32()); }, false,
                   false, -1, 0, true, kAlpha40},
        FormatCase{"pcx8",
                   PlatImageFormat::Pcx,
                   [] { return fixtures::MakePcx8(3, 2, kIdx, fixtures::RampPalette()); },
                   true,
                   false,
                   -1,
                   0,
                   false,
                   {}},
        FormatCase{"ico_two_images",
                   PlatImageFormat::Ico,
                   IcoMasked,
                   false,
                   false,
                   -1,
                   0,
                   true,
                   {0, 255, 255, 255, 255, 255}},
        FormatCase{"tiff_rgb", PlatImageFormat::Tiff, [] { return fixtures::MakeTiffRgb(3, 2, Rgb24()); },
                   false, false, -1, 0, true, Bytes(6, 255)}),
    [](const ::testing::TestParamInfo<FormatCase>& i) { return i.param.name; });

TEST(ImageDecoder, WbmpIsABlackAndWhitePaletteInRowOrder) {
    const Bytes bits = {1, 0, 0, 0, 0, 1, 1, 1, 1};  // 9 x 1 crosses a byte
    const Bytes file = fixtures::MakeWbmp(9, 1, bits);
    PlatImage img;
    ASSERT_TRUE(PlatDecodeImage(file.data(), file.size(), PlatImageFormat::Wbmp, &img));
    EXPECT_TRUE(img.bIndexed);
    EXPECT_EQ(img.palette, (Bytes{0, 0, 0, 255, 255, 255}));
    EXPECT_EQ(img.pixels, bits);
    const Bytes twoRows = fixtures::MakeWbmp(2, 2, {1, 0, 0, 1});
    ASSERT_TRUE(PlatDecodeImage(twoRows.data(), twoRows.size(), PlatImageFormat::Wbmp, &img));
    EXPECT_EQ(img.pixels, (Bytes{1, 0, 0, 1}));
}

TEST(ImageDecoder, JpegIsTrueColourWithoutAlpha) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 16, 8, 24, SDL_PIXELFORMAT_RGB24);
    ASSERT_NE(s, nullptr);
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 200, 100, 50));
    Bytes out(1 << 16);
    SDL_RWops* rw = SDL_RWFromMem(out.data(), static_cast<int>(out.size()));
    ASSERT_EQ(IMG_SaveJPG_RW(s, rw, 0, 95), 0);
    const size_t n = static_cast<size_t>(SDL_RWtell(rw));
    SDL_RWclose(rw);
    SDL_FreeSurface(s);
    PlatImage img;
    ASSERT_TRUE(PlatDecodeImage(out.data(), n, PlatImageFormat::Jpeg, &img));
    EXPECT_EQ(img.nWidth, 16);
    EXPECT_EQ(img.nHeight, 8);
    EXPECT_FALSE(img.bIndexed);
    EXPECT_FALSE(img.bAlpha);
    EXPECT_NEAR(img.pixels[2], 200, 4);
    EXPECT_NEAR(img.pixels[1], 100, 4);
    EXPECT_NEAR(img.pixels[0], 50, 4);
}

// Canvas 4 x 2, background index 1. Frame 0 fills it (index 5 transparent at
// (1,1)); frame 1 paints (1,0) and leaves (2,0) transparent, then is disposed
// by the case's rule; frame 2 paints (0,1).
PlatImage DecodeThreeFrames(int disposal) {
    std::vector<fixtures::GifFrame> fr(3);
    fr[0] = {0, 0, 4, 2, {2, 2, 2, 2, 2, 5, 2, 2}, 1, 0, 5};
    fr[1] = {1, 0, 2, 1, {3, 5}, disposal, 7, 5};
    fr[2] = {0, 1, 1, 1, {4}, 0, 3, -1};
    const Bytes gif = fixtures::MakeGif(4, 2, fixtures::RampPalette(), 1, fr);
    PlatImage img;
    EXPECT_TRUE(PlatDecodeImage(gif.data(), gif.size(), PlatImageFormat::Gif, &img));
    return img;
}

// 0 for a transparent pixel, else the ramp index its colour came from (2..4).
int Painted(const PlatImage& img, int frame, int x, int y) {
    const size_t i = static_cast<size_t>((frame * img.nHeight + y) * img.nWidth + x);
    if (img.pixels[i * 4 + 3] == 0) return 0;
    for (uint32_t k = 0; k < 256; ++k)
        if (Rgb(img, i) == RampRgb(k)) return static_cast<int>(k);
    return -1;
}

TEST(ImageDecoder, GifFramesAreComposedByTheirDisposal) {
    // Expected frame 2 row 0 after frame 1's disposal: keep (0, 1) leaves its
    // pixel; background (2) clears its rectangle to transparent; previous (3)
    // restores frame 0's pixels.
    struct Case {
        int disposal;
        int row0[4];
    };
    const Case cases[] = {{0, {2, 3, 2, 2}}, {1, {2, 3, 2, 2}}, {2, {2, 0, 0, 2}}, {3, {2, 2, 2, 2}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.disposal);
        const PlatImage img = DecodeThreeFrames(c.disposal);
        ASSERT_EQ(img.nFrames, 3);
        EXPECT_FALSE(img.bIndexed);
        EXPECT_TRUE(img.bAlpha);
        EXPECT_EQ(img.delays, (std::vector<uint32_t>{0, 7, 3}));
        ASSERT_EQ(img.pixels.size(), 3u * 8 * 4);
        // Frame 0: the transparent index stays transparent; frame 1 paints over it.
        EXPECT_EQ(Painted(img, 0, 1, 1), 0);
        EXPECT_EQ(Painted(img, 0, 1, 0), 2);
        EXPECT_EQ(Painted(img, 1, 1, 0), 3);
        EXPECT_EQ(Painted(img, 1, 2, 0), 2);  // frame 1's transparent pixel shows frame 0
        for (int x = 0; x < 4; ++x) EXPECT_EQ(Painted(img, 2, x, 0), c.row0[x]) << "x " << x;
        EXPECT_EQ(Painted(img, 2, 0, 1), 4);
        EXPECT_EQ(Painted(img, 2, 1, 1), 0);
    }
}

// Indexes of a w x h picture below 1 << bits with little repetition, so a
// dictionary coder fills its table.
Bytes Noise(int w, int h, int bits) {
    Bytes idx(static_cast<size_t>(w) * static_cast<size_t>(h));
    uint32_t seed = 12345;
    for (uint8_t& v : idx) {
        seed = seed * 1103515245u + 12345u;
        v = static_cast<uint8_t>((seed >> 16) & ((1u << bits) - 1));
    }
    return idx;
}

TEST(ImageDecoder, GifCodeStreamsDecodeToTheirRows) {
    using F = fixtures::GifFrame;
    // Rows that differ from each other show a misplaced interlaced row.
    Bytes rows(5 * 11);
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<uint8_t>(i / 5 * 7 + i % 5);
    struct Case {
        const char* name;
        int w, h;
        Bytes idx;
        F::Coding coding;
        int minCode;
        bool interlaced;
    } cases[] = {
        // 12288 noise pixels fill the table several times: widths 9..12, clear codes.
        {"table cleared when full", 128, 96, Noise(128, 96, 8), F::kClearWhenFull, 8, false},
        {"full table kept", 128, 96, Noise(128, 96, 8), F::kDeferredClear, 8, false},
        {"two-bit codes grow", 64, 64, Noise(64, 64, 2), F::kClearWhenFull, 2, false},
        {"interlaced rows", 5, 11, rows, F::kLiteral, 8, false},
        {"interlaced rows", 5, 11, rows, F::kLiteral, 8, true},
        {"interlaced, compressed", 128, 96, Noise(128, 96, 3), F::kDeferredClear, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        F f;
        f.w = c.w;
        f.h = c.h;
        f.idx = c.idx;
        f.coding = c.coding;
        f.minCode = c.minCode;
        f.interlaced = c.interlaced;
        const Bytes gif = fixtures::MakeGif(c.w, c.h, fixtures::RampPalette(), 0, {f});
        PlatImage img;
        ASSERT_TRUE(PlatDecodeImage(gif.data(), gif.size(), PlatImageFormat::Gif, &img));
        ASSERT_TRUE(img.bIndexed);
        EXPECT_EQ(img.pixels, c.idx);
    }
}

// A single frame cut short or holding an invalid code keeps what it decoded;
// the rest of the canvas is the transparent index.
TEST(ImageDecoder, GifCodeStreamThatStopsEarlyKeepsItsStart) {
    fixtures::GifFrame f;
    f.w = 8;
    f.h = 8;
    f.trans = 0;
    for (int i = 0; i < 64; ++i) f.idx.push_back(static_cast<uint8_t>(i + 1));
    const Bytes whole = fixtures::MakeGif(8, 8, fixtures::RampPalette(), 1, {f});
    // Trailer, terminator and the last 19 code bytes gone: 49 whole 9-bit
    // codes remain, the clear and 48 pixels.
    const Bytes cut(whole.begin(), whole.end() - 21);
    // Literal codes are 9 bits after a clear: code 4 (bits 36..44) made 500,
    // more than the next free entry.
    Bytes invalid = whole;
    const size_t data = whole.size() - 1 - 1 - (66 * 9 + 7) / 8;  // first code byte
    uint32_t bits = invalid[data + 4] | invalid[data + 5] << 8;
    bits = (bits & ~(0x1FFu << 4)) | 500u << 4;
    invalid[data + 4] = static_cast<uint8_t>(bits);
    invalid[data + 5] = static_cast<uint8_t>(bits >> 8);
    struct Case {
        const char* name;
        const Bytes* bytes;
        size_t kept;
    } cases[] = {{"whole", &whole, 64}, {"cut", &cut, 48}, {"invalid code", &invalid, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlatImage img;
        ASSERT_TRUE(PlatDecodeImage(c.bytes->data(), c.bytes->size(), PlatImageFormat::Gif, &img));
        ASSERT_EQ(img.pixels.size(), 64u);
        EXPECT_EQ(img.nTransIndex, 0);
        for (size_t i = 0; i < 64; ++i) EXPECT_EQ(img.pixels[i], i < c.kept ? i + 1 : 0) << "pixel " << i;
    }
}

// Canvas 4 x 3 filled by frame 0; frame 1 reaches past the right and bottom
// edges and is restored to frame 0 afterwards; frame 2 lies wholly outside.
TEST(ImageDecoder, GifFrameOutsideTheCanvasIsClippedAndRestored) {
    std::vector<fixtures::GifFrame> fr(4);
    fr[0] = {0, 0, 4, 3, Bytes(12, 2), 1, 0, -1};
    fr[1] = {2, 1, 4, 4, Bytes(16, 3), 3, 0, -1};
    fr[2] = {9, 9, 2, 2, Bytes(4, 4), 0, 0, -1};
    fr[3] = {0, 0, 1, 1, {5}, 0, 0, -1};
    const Bytes gif = fixtures::MakeGif(4, 3, fixtures::RampPalette(), 0, fr);
    PlatImage img;
    ASSERT_TRUE(PlatDecodeImage(gif.data(), gif.size(), PlatImageFormat::Gif, &img));
    ASSERT_EQ(img.nWidth, 4);
    ASSERT_EQ(img.nHeight, 3);
    ASSERT_EQ(img.nFrames, 4);
    const int expect[4][3][4] = {
        {{2, 2, 2, 2}, {2, 2, 2, 2}, {2, 2, 2, 2}},
        {{2, 2, 2, 2}, {2, 2, 3, 3}, {2, 2, 3, 3}},
        {{2, 2, 2, 2}, {2, 2, 2, 2}, {2, 2, 2, 2}},
        {{5, 2, 2, 2}, {2, 2, 2, 2}, {2, 2, 2, 2}},
    };
    for (int f = 0; f < 4; ++f)
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(Painted(img, f, x, y), expect[f][y][x]) << f << " " << x << "," << y;
}

// Inputs that once made the system loader free memory it did not own, and a
// header-only file; each is refused or decodes to a consistent picture.
TEST(ImageDecoder, GifHostileInputsStaySound) {
    const Bytes freed = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x25, 0xfd,
                         0x02, 0xe4, 0x03, 0x03, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x0e, 0xf8, 0x07,
                         0x4c, 0x1b, 0xb2, 0x4d, 0x22, 0x9a, 0x65, 0xca, 0x99, 0x26, 0xd1, 0x60, 0x9d, 0x60,
                         0x5f, 0xa0, 0x67, 0x5e, 0xa1, 0x6e, 0x5d, 0xa2, 0x5b, 0x7c, 0x75, 0x5c, 0xb4, 0x05,
                         0x00, 0x04, 0x00, 0x2c, 0x01, 0x00, 0x41, 0x00, 0x00, 0x02, 0x00, 0x01, 0x00, 0x00,
                         0x08, 0x3a, 0x00, 0x07, 0xe6, 0xf7, 0xf7, 0xff, 0x3b};
    const Bytes header = {'G', 'I', 'F', '8', '9', 'a', 3, 0, 2, 0, 0, 0, 0};
    fixtures::GifFrame f{0, 0, 1, 1, {1}, 0, 0, -1};
    f.minCode = 9;  // beyond the format
    f.coding = fixtures::GifFrame::kClearWhenFull;
    const Bytes wideCodes = fixtures::MakeGif(1, 1, fixtures::RampPalette(), 0, {f});
    // One pixel far off a 1 x 1 screen: the canvas that would hold it is over the cap.
    const Bytes farFrame = fixtures::MakeGif(1, 1, fixtures::RampPalette(), 0,
                                             {fixtures::GifFrame{60000, 60000, 1, 1, {1}, 0, 0, -1}});
    const Bytes hugeScreen = fixtures::MakeGif(60000, 60000, fixtures::RampPalette(), 0,
                                               {fixtures::GifFrame{0, 0, 1, 1, {1}, 0, 0, -1}});
    struct Case {
        const char* name;
        const Bytes* bytes;
        bool ok;
    } cases[] = {{"freed", &freed, false},
                 {"no image", &header, false},
                 {"code size 9", &wideCodes, false},
                 {"far frame", &farFrame, false},
                 {"huge screen", &hugeScreen, false}};
    for (const Case& c : cases) {
        PlatImage img;
        EXPECT_EQ(PlatDecodeImage(c.bytes->data(), c.bytes->size(), PlatImageFormat::Gif, &img), c.ok)
            << c.name;
        EXPECT_EQ(img.pixels.size(),
                  static_cast<size_t>(img.nWidth) * img.nHeight * img.nFrames * img.PixelSize())
            << c.name;
    }
}

TEST(ImageDecoder, RefusesWhatIsNotAPictureOfTheFormat) {
    const Bytes png = fixtures::MakePng(3, 2, 6, Rgba32());
    const Bytes bmp = fixtures::MakeBmp24(3, 2, Bgr24());
    Bytes cut = bmp;
    cut.resize(60);
    // A BMP header claiming 60000 x 60000 pixels: refused, not allocated.
    Bytes huge = bmp;
    huge[18] = 0x60, huge[19] = 0xEA, huge[22] = 0x60, huge[23] = 0xEA;
    // A two-frame GIF whose canvas times frames exceeds the cap.
    std::vector<fixtures::GifFrame> fr(2, fixtures::GifFrame{0, 0, 1, 1, {1}, 0, 0, -1});
    const Bytes bigGif = fixtures::MakeGif(30000, 30000, fixtures::RampPalette(), 0, fr);
    struct Case {
        const char* name;
        const Bytes* bytes;
        PlatImageFormat format;
    } cases[] = {
        {"png as bmp", &png, PlatImageFormat::Bmp},  {"truncated bmp", &cut, PlatImageFormat::Bmp},
        {"huge bmp", &huge, PlatImageFormat::Bmp},   {"huge gif canvas", &bigGif, PlatImageFormat::Gif},
        {"mng", &png, PlatImageFormat::Mng},         {"wmf", &png, PlatImageFormat::Wmf},
        {"unknown", &png, PlatImageFormat::Unknown}, {"png as wbmp", &png, PlatImageFormat::Wbmp},
    };
    for (const Case& c : cases) {
        PlatImage img;
        img.nFrames = 9;
        EXPECT_FALSE(PlatDecodeImage(c.bytes->data(), c.bytes->size(), c.format, &img)) << c.name;
        EXPECT_EQ(img.nFrames, 0) << c.name;
        EXPECT_TRUE(img.pixels.empty()) << c.name;
    }
    PlatImage img;
    EXPECT_FALSE(PlatDecodeImage(nullptr, 10, PlatImageFormat::Png, &img));
    EXPECT_FALSE(PlatDecodeImage(png.data(), 0, PlatImageFormat::Png, &img));
}

// A loader that ignores a short read must not parse its last chunk again and
// again: every cut of a good file ends, refused.
TEST(ImageDecoder, TruncatedFilesEndRefused) {
    const Bytes png = fixtures::MakePng(3, 2, 6, Rgba32());
    const Bytes bmp = fixtures::MakeBmp24(3, 2, Bgr24());
    // After the header chunk, a text chunk that claims 4096 bytes where 3 follow.
    const char tail[] = {0, 0, 0x10, 0, 't', 'E', 'X', 't', 'a', 'b', 'c'};
    Bytes longText(33 + sizeof tail);
    for (size_t i = 0; i < longText.size(); ++i)
        longText[i] = i < 33 ? png[i] : static_cast<uint8_t>(tail[i - 33]);
    struct Case {
        const char* name;
        const Bytes* bytes;
        PlatImageFormat format;
        size_t optionalTail;  // a PNG's pictures are whole before its end chunk
    } cases[] = {{"png", &png, PlatImageFormat::Png, 12},
                 {"bmp", &bmp, PlatImageFormat::Bmp, 0},
                 {"png with a chunk past its end", &longText, PlatImageFormat::Png, 0}};
    for (const Case& c : cases) {
        for (size_t cut = 8; cut < c.bytes->size() - c.optionalTail; cut += 3) {
            PlatImage img;
            EXPECT_FALSE(PlatDecodeImage(c.bytes->data(), cut, c.format, &img))
                << c.name << " cut at " << cut;
        }
    }
}

}  // namespace
