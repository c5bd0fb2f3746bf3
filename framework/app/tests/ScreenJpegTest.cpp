#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "framework/app/ScreenJpeg.h"
#include "framework/app/tests/FrameworkTestSupport.h"
#include "platform/base/MessageBox.h"

namespace {

struct Rgb {
    int r, g, b;
};

// The known picture: four 32 x 32 quadrants (red, green, blue, and a grey
// texture with fine detail that lower qualities lose), so a flipped, mirrored
// or channel-swapped picture is far off.
Rgb Pixel(int x, int y) {
    if (y < 32) return x < 32 ? Rgb{230, 20, 20} : Rgb{20, 230, 20};
    if (x < 32) return Rgb{20, 20, 230};
    const int v = 40 + ((x * 37 + y * 91) % 61) * 3;
    return Rgb{v, v, v};
}
constexpr int kSide = 64;

// The picture as the paint module keeps its back buffer: 32 bits per pixel,
// blue, green, red, alpha, rows top-down, unpadded.
std::vector<BYTE> BackBuffer() {
    std::vector<BYTE> bits(kSide * kSide * 4);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            BYTE* p = &bits[static_cast<size_t>((y * kSide + x) * 4)];
            const Rgb c = Pixel(x, y);
            p[0] = static_cast<BYTE>(c.b);
            p[1] = static_cast<BYTE>(c.g);
            p[2] = static_cast<BYTE>(c.r);
            p[3] = 0x5A;  // alpha is not part of the picture
        }
    return bits;
}

// Bytes red, green, blue, the bottom row first: what JpegFile takes.
std::vector<BYTE> BottomUpRgb() {
    std::vector<BYTE> rgb;
    for (int y = kSide - 1; y >= 0; --y)
        for (int x = 0; x < kSide; ++x) {
            const Rgb c = Pixel(x, y);
            rgb.push_back(static_cast<BYTE>(c.r));
            rgb.push_back(static_cast<BYTE>(c.g));
            rgb.push_back(static_cast<BYTE>(c.b));
        }
    return rgb;
}

struct Decoded {
    int width = 0;
    int height = 0;
    int components = 0;
    std::vector<BYTE> rgb;  // top row first
};

// libjpeg's own reader, the other side of the file.
bool DecodeJpeg(const std::string& path, Decoded* out) {
    FILE* f = fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, f);
    jpeg_read_header(&cinfo, TRUE);
    // Plain replication of the colour samples: the quadrant edges lie on
    // sample boundaries, so only the encoding's own error is measured.
    cinfo.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&cinfo);
    out->width = static_cast<int>(cinfo.output_width);
    out->height = static_cast<int>(cinfo.output_height);
    out->components = cinfo.output_components;
    const size_t stride = cinfo.output_width * static_cast<size_t>(cinfo.output_components);
    out->rgb.resize(stride * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out->rgb.data() + cinfo.output_scanline * stride;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    fclose(f);
    return true;
}

struct Error {
    double mean = 0;
    int max = 0;
};

Error CompareWithPicture(const Decoded& d) {
    Error e;
    long sum = 0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const BYTE* p = &d.rgb[static_cast<size_t>((y * kSide + x) * 3)];
            const Rgb c = Pixel(x, y);
            const int diffs[3] = {abs(p[0] - c.r), abs(p[1] - c.g), abs(p[2] - c.b)};
            for (int v : diffs) {
                sum += v;
                if (v > e.max) e.max = v;
            }
        }
    e.mean = static_cast<double>(sum) / (kSide * kSide * 3);
    return e;
}

// Decodes the file and checks it is the known picture, upright, within the error bounds.
void ExpectPicture(const std::string& path, double maxMean, int maxError) {
    Decoded d;
    ASSERT_TRUE(DecodeJpeg(path, &d));
    ASSERT_EQ(d.width, kSide);
    ASSERT_EQ(d.height, kSide);
    ASSERT_EQ(d.components, 3);
    const Error e = CompareWithPicture(d);
    EXPECT_LE(e.mean, maxMean);
    EXPECT_LE(e.max, maxError);
}

TEST(ScreenJpegTest, FiveBitFieldsExpandByTheTable) {
    const int want[32] = {0,   16,  24,  32,  40,  48,  56,  64,  72,  80,  88,  96,  104, 112, 120, 128,
                          136, 144, 152, 160, 168, 176, 184, 192, 200, 208, 216, 224, 232, 240, 248, 255};
    for (int v = 0; v < 32; ++v) EXPECT_EQ(Expand5To8(v), want[v]) << v;
}

TEST(ScreenJpegTest, ConvertsToRgbWithTheBottomRowFirst) {
    // 2 x 2, 32 bits: top row (1,2,3) (4,5,6), bottom row (7,8,9) (10,11,12) as red, green, blue.
    const BYTE topDown[16] = {3, 2, 1, 0xFF, 6, 5, 4, 0xFF, 9, 8, 7, 0xFF, 12, 11, 10, 0xFF};
    const BYTE bottomUp[16] = {9, 8, 7, 0, 12, 11, 10, 0, 3, 2, 1, 0, 6, 5, 4, 0};
    const std::vector<BYTE> want = {7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6};
    std::vector<BYTE> rgb;
    ASSERT_TRUE(ConvertScreenBits({topDown, 2, 2, 32, 8, TRUE}, &rgb));
    EXPECT_EQ(rgb, want);
    ASSERT_TRUE(ConvertScreenBits({bottomUp, 2, 2, 32, 8, FALSE}, &rgb));
    EXPECT_EQ(rgb, want);
}

TEST(ScreenJpegTest, SixteenBitRowsAreReadAtTheirPaddedStart) {
    // 3 pixels of 5-5-5 per row take 6 bytes, padded to 8. Bottom-up DIB.
    const BYTE bits[16] = {
        0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0xEE, 0xEE,  // bottom: red, green, blue, padding
        0x21, 0x04, 0xFF, 0x7F, 0x00, 0x00, 0xEE, 0xEE,  // top: (1,1,1), white, black, padding
    };
    const std::vector<BYTE> want = {255, 0, 0, 0, 255, 0, 0, 0, 255, 16, 16, 16, 255, 255, 255, 0, 0, 0};
    std::vector<BYTE> rgb;
    ASSERT_TRUE(ConvertScreenBits({bits, 3, 2, 16, 8, FALSE}, &rgb));
    EXPECT_EQ(rgb, want);
}

TEST(ScreenJpegTest, RefusesWhatItCannotConvert) {
    const std::vector<BYTE> bits(4096, 0);
    struct Case {
        const char* name;
        ScreenBits sb;
    };
    const Case cases[] = {
        {"24 bits", {bits.data(), 4, 4, 24, 12, TRUE}},
        {"8 bits", {bits.data(), 4, 4, 8, 4, TRUE}},
        {"no bits", {nullptr, 4, 4, 32, 16, TRUE}},
        {"zero width", {bits.data(), 0, 4, 32, 16, TRUE}},
        {"negative height", {bits.data(), 4, -1, 32, 16, TRUE}},
        {"rows shorter than pixels", {bits.data(), 4, 4, 32, 15, TRUE}},
        {"wider than the limit", {bits.data(), SCREEN_MAX_SIDE + 1, 1, 16, 4, TRUE}},
    };
    for (const Case& c : cases) {
        std::vector<BYTE> rgb = {1, 2, 3};
        EXPECT_FALSE(ConvertScreenBits(c.sb, &rgb)) << c.name;
        EXPECT_EQ(rgb.size(), 3u) << c.name;
    }
}

TEST(ScreenJpegTest, EncodesAKnownPictureWithinTheQualitysError) {
    mjtest::CTempFolder tmp;
    const std::vector<BYTE> rgb = BottomUpRgb();
    struct Case {
        int quality;
        double maxMean;
        int maxError;
    };
    // Bounds a little above what libjpeg gives at each quality, so a quality
    // that is not passed on shows; an upside-down, mirrored or channel-swapped
    // picture is off by far more.
    const Case cases[] = {{50, 5.0, 90}, {75, 2.5, 55}, {95, 0.8, 10}, {100, 0.4, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quality);
        const std::string name = "q" + std::to_string(c.quality) + ".jpg";
        ASSERT_TRUE(JpegFile(tmp.Win(name).c_str(), rgb.data(), kSide, kSide, c.quality));
        ExpectPicture(tmp.Disk(name), c.maxMean, c.maxError);
    }
}

TEST(ScreenJpegTest, ScreenshotOfTheBackBuffer) {
    mjtest::CTempFolder tmp;
    const std::vector<BYTE> back = BackBuffer();
    SetScreenCaptureSource([&](ScreenBits* pBits) {
        *pBits = {back.data(), kSide, kSide, 32, kSide * 4, TRUE};
        return TRUE;
    });
    EXPECT_TRUE(SaveScreenToJpeg(tmp.Win("shot.jpg").c_str(), 75));
    ExpectPicture(tmp.Disk("shot.jpg"), 2.5, 55);

    SetScreenCaptureSource([](ScreenBits*) { return FALSE; });
    EXPECT_FALSE(SaveScreenToJpeg(tmp.Win("none.jpg").c_str(), 75));
    SetScreenCaptureSource(nullptr);
    EXPECT_FALSE(SaveScreenToJpeg(tmp.Win("none.jpg").c_str(), 75));
    EXPECT_FALSE(std::filesystem::exists(tmp.Disk("none.jpg")));
}

TEST(ScreenJpegTest, FileThatCannotBeOpenedIsReported) {
    mjtest::CTempFolder tmp;
    std::string shown;
    SetMessageBoxHook([&](const char* text, const char*, UINT) {
        shown = text;
        return IDOK;
    });
    const std::vector<BYTE> rgb = BottomUpRgb();
    const std::string path = tmp.Win("missing\\shot.jpg");
    EXPECT_FALSE(JpegFile(path.c_str(), rgb.data(), kSide, kSide, 75));
    SetMessageBoxHook(nullptr);
    EXPECT_EQ(shown, "JpegFile :\nCan't open " + path + "\n");
}

TEST(ScreenJpegTest, FailedWriteKeepsTheOldFile) {
    mjtest::CTempFolder tmp;
    const std::vector<BYTE> old = {'o', 'l', 'd'};
    ASSERT_TRUE(WriteBytes(tmp.Disk("shot.jpg"), old));
    const std::vector<BYTE> rgb = BottomUpRgb();
    // A file size limit makes libjpeg's writes fail part way: its error exit
    // must come back here instead of ending the program.
    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto prevSignal = signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 200;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const BOOL ok = JpegFile(tmp.Win("shot.jpg").c_str(), rgb.data(), kSide, kSide, 100);
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, prevSignal);
    EXPECT_FALSE(ok);
    EXPECT_EQ(ReadBytes(tmp.Disk("shot.jpg")), old);
    EXPECT_FALSE(std::filesystem::exists(tmp.Disk("shot.jpg.part")));

    // Without the limit the same call replaces the old file.
    EXPECT_TRUE(JpegFile(tmp.Win("shot.jpg").c_str(), rgb.data(), kSide, kSide, 100));
    ExpectPicture(tmp.Disk("shot.jpg"), 0.4, 3);
}

}  // namespace
