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
    Bytes alpha = {};  // expected alpha bytes of a true-colour picture with alpha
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

TEST(GifLayout, ReadsDelaysPerImageAndRefusesBrokenBlocks) {
    std::vector<fixtures::GifFrame> fr(2, fixtures::GifFrame{0, 0, 1, 1, {1}, 0, 0, -1});
    fr[0].delay = 12;
    fr[1].delay = 0;
    const Bytes gif = fixtures::MakeGif(5, 4, fixtures::RampPalette(), 0, fr);
    GifLayout layout;
    ASSERT_TRUE(ScanGifLayout(gif.data(), gif.size(), &layout));
    EXPECT_EQ(layout.nWidth, 5);
    EXPECT_EQ(layout.nHeight, 4);
    EXPECT_EQ(layout.delays, (std::vector<uint32_t>{12, 0}));
    // Cut inside a block, a wrong signature, and an unknown block kind.
    Bytes cut(gif.begin(), gif.end() - 6);
    Bytes sig = gif;
    sig[0] = 'X';
    Bytes kind = gif;
    kind[13 + 768] = 0x55;
    for (const Bytes* b : {&cut, &sig, &kind}) {
        EXPECT_FALSE(ScanGifLayout(b->data(), b->size(), &layout));
        EXPECT_TRUE(layout.delays.empty());
    }
}

}  // namespace
