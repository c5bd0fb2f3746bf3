/*
 * Checks how PaintModule turns image bytes into PictureData and how it caches the results, using 3
 * x 2 pictures small enough to verify by hand. The decode tests call Decode directly on a module
 * that no core has loaded, and release each filled PictureData with FreePictureData before using
 * it again. The cache tests load a resource module and then the paint module into a GameCore, so a
 * lookup by name runs from stored bytes through Decode into the cache. A subclass with stubbed
 * drawing counts the Decode calls, which shows whether a lookup was answered from the cache. Time
 * comes from a fake clock that moves only when a test advances it.
 */
#include "engine/graphics/PaintModule.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/GameCore.h"
#include "engine/core/ResourceModule.h"
#include "engine/graphics/PpsFormat.h"
#include "platform/base/Clock.h"
#include "testsupport/ImageFixtures.h"

using fixtures::Bytes;

namespace {

// The drawing half is not under test here.
class TestPaintModule : public PaintModule {
public:
    void Resize(int w, int h) override {
        m_nViewWidth = w;
        m_nViewHeight = h;
    }
    // The job belongs to whoever draws it, so even this stub has to free it.
    void DrawFrame(PaintJob* pJob) override { FreePaintJob(pJob); }
    void DrawItem(PaintItem*, PictureFrameBase*) override {}
    void DrawToBackground(const ImageInfo&, int, int, int, int, double) override {}
    void FillBackground(COLORREF) override {}
    void GetBackground(BlitTarget* pOut) override { *pOut = BlitTarget(); }
    // Counts the call, then runs the real decoder. The count goes up before the result is known,
    // so failed decodes are included.
    int Decode(const BYTE* pData, DWORD dwSize, DWORD dwExtKey, PictureData* pOut) override {
        ++decodes;
        return PaintModule::Decode(pData, dwSize, dwExtKey, pOut);
    }
    int decodes = 0;
};

const Bytes kIdx = {1, 2, 3, 4, 5, 6};  // 3 x 2, top row first

// Red sits in the lowest byte: (20, 40, 60) gives 20 | 40 << 8 | 60 << 16, which is 0x3c2814.
constexpr DWORD Colorref(DWORD r, DWORD g, DWORD b) {
    return r | g << 8 | b << 16;
}

// Gives each index its own colour, so index 2 becomes (20, 40, 60). Indices must stay at 8 or
// below, because 9 * 30 no longer fits a byte.
Bytes Rgb24(const Bytes& idx) {
    Bytes rgb;
    for (uint8_t i : idx)
        rgb.insert(rgb.end(), {static_cast<uint8_t>(i * 10), static_cast<uint8_t>(i * 20),
                               static_cast<uint8_t>(i * 30)});
    return rgb;
}

// One input file and the PictureData fields expected from it; ext picks the decoder and name
// labels a failure.
struct DecodeCase {
    const char* name;
    const char* ext;
    Bytes bytes;
    DWORD flags;
    // For palette pictures this is an index, with 256, which no byte can hold, where no single
    // index is transparent. For rgb pictures it is a colour as Colorref packs it.
    DWORD transparent;
    WORD paletteCount;
    // Covers all frames. Six pixels take 6 bytes as plain indices, 12 as index and alpha pairs and
    // 24 at four bytes each; two such four-byte frames take 48.
    DWORD pixelBytes;
    WORD frames;
};

// Every frame covers the full 3 x 2 picture. The delay is in hundredths of a second, the unit GIF
// stores.
fixtures::GifFrame Frame(const Bytes& idx, int trans, int delay = 0) {
    fixtures::GifFrame f;
    f.w = 3;
    f.h = 2;
    f.idx = idx;
    f.trans = trans;
    f.delay = delay;
    return f;
}

// A palette PNG whose entries carry alpha: entry 1 clear, 2 and 3 part
// way, 5 nearly opaque; entries past the alpha list (6 on) are opaque.
Bytes PaletteAlphaPng() {
    return fixtures::MakePng(3, 2, 3, kIdx, fixtures::RampPalette(), {255, 0, 128, 64, 255, 200});
}

// The transparent index or colour is reported even when no pixel uses it, but PIC_TRANSPARENT is
// set only when one does. The last two rows yield no pixels, yet still report one frame.
std::vector<DecodeCase> DecodeCases() {
    const Bytes pal = fixtures::RampPalette();
    return {
        {"palette bmp", ".bmp", fixtures::MakeBmp8(3, 2, pal, kIdx), PIC_PALETTE, 256, 256, 6, 1},
        {"gif with its transparent index", ".gif", fixtures::MakeGif(3, 2, pal, 0, {Frame(kIdx, 4)}),
         PIC_PALETTE | PIC_TRANSPARENT, 4, 256, 6, 1},
        {"gif whose transparent index no pixel has", ".gif",
         fixtures::MakeGif(3, 2, pal, 0, {Frame(kIdx, 9)}), PIC_PALETTE, 9, 256, 6, 1},
        {"rgb png with its transparent colour", ".png",
         fixtures::MakePng(3, 2, 2, Rgb24(kIdx), {}, {0, 20, 0, 40, 0, 60}), PIC_TRANSPARENT,
         Colorref(20, 40, 60), 0, 24, 1},
        {"rgb png whose transparent colour no pixel has", ".png",
         fixtures::MakePng(3, 2, 2, Rgb24(kIdx), {}, {0, 1, 0, 1, 0, 1}), 0, Colorref(1, 1, 1), 0, 24, 1},
        {"rgba png", ".png", fixtures::MakePng(3, 2, 6, Bytes(24, 200)), PIC_ALPHA, 0, 0, 24, 1},
        {"palette png with alpha", ".png", PaletteAlphaPng(), PIC_PALETTE | PIC_ALPHA, 256, 256, 12, 1},
        {"two-frame gif", ".gif", fixtures::MakeGif(3, 2, pal, 0, {Frame(kIdx, -1, 0), Frame(kIdx, -1, 7)}),
         PIC_ALPHA | PIC_DELAYS, 0, 0, 48, 2},
        {"icon of two images", ".ico", fixtures::MakeIco32(3, 2, Bytes(24, 0)), PIC_ALPHA, 0, 0, 24, 1},
        {"wbmp", ".wbmp", fixtures::MakeWbmp(3, 2, {1, 0, 1, 0, 1, 0}), PIC_PALETTE, 256, 2, 6, 1},
        {"bytes that are no png", ".png", Bytes(40, 7), 0, 0, 0, 0, 1},
        {"mng", ".mng", Bytes(40, 7), 0, 0, 0, 0, 1},
    };
}

TEST(PaintDecode, PictureKindTransparencyFramesAndDelays) {
    TestPaintModule paint;
    for (const DecodeCase& c : DecodeCases()) {
        SCOPED_TRACE(c.name);
        PictureData pic;
        // The result is 1 even for the rows that yield no picture, so callers have to look at the
        // pixel fields to tell whether there is anything to draw.
        ASSERT_EQ(paint.Decode(c.bytes.data(), static_cast<DWORD>(c.bytes.size()), NameHash(c.ext), &pic), 1);
        EXPECT_EQ(pic.dwFlags, c.flags);
        EXPECT_EQ(pic.dwTransparent, c.transparent);
        EXPECT_EQ(pic.wPaletteCount, c.paletteCount);
        EXPECT_EQ(pic.dwPixelBytes, c.pixelBytes);
        EXPECT_EQ(pic.wFrameCount, c.frames);
        // Rows without pixels leave the size unchecked.
        if (c.pixelBytes) {
            EXPECT_EQ(pic.wWidth, 3);
            EXPECT_EQ(pic.wHeight, 2);
        }
        FreePictureData(&pic);
    }
}

TEST(PaintDecode, PixelsRowsAndAlphaFollowTheTransparencyRules) {
    TestPaintModule paint;
    // Pixel 2 (top row, right) has the transparent colour: alpha 0; the rest 255.
    const Bytes png = fixtures::MakePng(3, 2, 2, Rgb24(kIdx), {}, {0, 30, 0, 60, 0, 90});
    PictureData pic;
    ASSERT_EQ(paint.Decode(png.data(), static_cast<DWORD>(png.size()), NameHash(".png"), &pic), 1);
    for (size_t i = 0; i < 6; ++i) {
        // Four-byte pixels are stored blue, green, red, alpha, so red is at offset 2.
        EXPECT_EQ(pic.pPixels[i * 4 + 2], kIdx[i] * 10) << i;  // red, rows top-down
        EXPECT_EQ(pic.pPixels[i * 4], kIdx[i] * 30) << i;      // blue
        EXPECT_EQ(pic.pPixels[i * 4 + 3], i == 2 ? 0 : 255) << i;
    }
    FreePictureData(&pic);

    const Bytes bmp = fixtures::MakeBmp8(3, 2, fixtures::RampPalette(), kIdx);
    ASSERT_EQ(paint.Decode(bmp.data(), static_cast<DWORD>(bmp.size()), NameHash(".bmp"), &pic), 1);
    EXPECT_EQ(Bytes(pic.pPixels, pic.pPixels + 6), kIdx);
    // Palette entries take three bytes with red first, so entry 5 starts at byte 15.
    EXPECT_EQ(pic.pPalette[3 * 5], 5 * 7);  // red of entry 5
    FreePictureData(&pic);

    // A palette picture with alpha: the index, then its alpha, per pixel.
    const Bytes alphaPng = PaletteAlphaPng();
    ASSERT_EQ(paint.Decode(alphaPng.data(), static_cast<DWORD>(alphaPng.size()), NameHash(".png"), &pic), 1);
    // Has to stop the test on a mismatch, as the next check reads 12 bytes.
    ASSERT_EQ(pic.dwPixelBytes, 12u);
    EXPECT_EQ(Bytes(pic.pPixels, pic.pPixels + 12), (Bytes{1, 0, 2, 128, 3, 64, 4, 255, 5, 200, 6, 255}));
    EXPECT_EQ(pic.pPalette[3 * 5], 5 * 7);
    FreePictureData(&pic);

    // Delays: the file's 0 plays as 40 ms, 7 hundredths as 70 ms.
    const Bytes gif =
        fixtures::MakeGif(3, 2, fixtures::RampPalette(), 0, {Frame(kIdx, -1, 0), Frame(kIdx, -1, 7)});
    ASSERT_EQ(paint.Decode(gif.data(), static_cast<DWORD>(gif.size()), NameHash(".gif"), &pic), 1);
    ASSERT_NE(pic.pDelays, nullptr);
    EXPECT_EQ(pic.pDelays[0], 40u);
    EXPECT_EQ(pic.pDelays[1], 70u);
    FreePictureData(&pic);

    // These bytes decoded well as .png above; the unknown extension alone makes the result 0.
    EXPECT_EQ(paint.Decode(png.data(), static_cast<DWORD>(png.size()), NameHash(".txt"), &pic), 0);
}

TEST(PaintDecode, PpsGoesToItsOwnReaderAndBlockPicturesAreRefused) {
    TestPaintModule paint;
    PictureData src;
    src.wWidth = 2;
    src.wHeight = 1;
    src.wFrameCount = 1;
    src.dwFlags = PIC_ALPHA;
    src.dwPixelBytes = 8;
    // Two pixels of four bytes each. They are on the heap because FreePictureData releases them at
    // the end.
    src.pPixels = new BYTE[8]{1, 2, 3, 4, 5, 6, 7, 8};
    DWORD size = 0;
    // The encoded file is the caller's to release with delete[].
    BYTE* file = EncodePps(src, nullptr, 1, &size);
    ASSERT_NE(file, nullptr);
    PictureData pic;
    ASSERT_EQ(paint.Decode(file, size, NameHash(".pps"), &pic), 1);
    EXPECT_EQ(Bytes(pic.pPixels, pic.pPixels + 8), Bytes({1, 2, 3, 4, 5, 6, 7, 8}));
    FreePictureData(&pic);
    // One missing byte makes the whole file fail with 0, whereas a .png that can't be read still
    // returns 1.
    EXPECT_EQ(paint.Decode(file, size - 1, NameHash(".pps"), &pic), 0);  // cut short
    EXPECT_EQ(paint.Decode(nullptr, size, NameHash(".pps"), &pic), 0);
    delete[] file;
    FreePictureData(&src);
}

class PaintCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The tick is set before the modules load, so they start from a known time.
        clock->SetTick(0);
        res = new ResourceModule();
        paint = new TestPaintModule();
        // The resource module goes first, since the paint module fails to initialise without one.
        ASSERT_EQ(core.LoadModule(res, TRUE, FALSE), CORE_OK);
        ASSERT_EQ(core.LoadModule(paint, TRUE, FALSE), CORE_OK);
    }
    void AddImage(const char* name, const Bytes& bytes) {
        NameKey key;
        res->AddMemory(&key, name, bytes.data(), static_cast<DWORD>(bytes.size()));
    }
    // Time moves before the core runs, so the modules see the new time within this step.
    void Step(uint64_t ms) {
        clock->AdvanceMs(ms);
        core.RunStep();
    }
    static Bytes ThreeFrameGif() {
        return fixtures::MakeGif(3, 2, fixtures::RampPalette(), 0,
                                 {Frame(kIdx, -1, 1), Frame(kIdx, -1, 2), Frame(kIdx, -1, 3)});
    }

    // Declared before core, so it is destroyed after it and the fake time is still in place while
    // the core shuts down.
    CScopedFakeClock clock;
    GameCore core;
    ResourceModule* res = nullptr;
    TestPaintModule* paint = nullptr;
};

// Frame 5 is past the end of a three-frame picture and comes back as 2, the last frame, while -1
// is kept as it is. The stored key uses the .imge ending in place of the file's own.
TEST_F(PaintCacheTest, EachImageIsDecodedOnceAndItsBytesReleased) {
    AddImage("btn.gif", ThreeFrameGif());
    ImageInfo a, b;
    paint->GetImageInfo(&a, "btn", 5);
    paint->GetImageInfo(&b, "btn", -1);
    EXPECT_EQ(paint->decodes, 1);
    ASSERT_NE(a.pPicture, nullptr);
    EXPECT_EQ(a.pPicture, b.pPicture);
    EXPECT_EQ(a.dwPictureKey, 2u);  // the first picture the cache hands out
    EXPECT_EQ(a.dwPictureKey, b.dwPictureKey);
    EXPECT_EQ(a.nFrame, 2);
    EXPECT_EQ(b.nFrame, -1);
    EXPECT_EQ(a.nWidth, 3);
    EXPECT_EQ(a.nHeight, 2);
    EXPECT_EQ(a.dwBlendColor, 0xff00ffu);
    EXPECT_EQ(a.key, NameKey("btn.imge"));
    EXPECT_EQ(a.pPicture->nFramesPerRow, 1);
    // The memory block was the only copy: it is gone once decoded.
    EXPECT_EQ(res->GetData(NameKey("btn.imge")), nullptr);

    ImageInfo none;
    // A leftover value, to show that a failed lookup clears the whole record.
    none.nWidth = 9;
    paint->GetImageInfo(&none, "missing", 0);
    EXPECT_EQ(none.pPicture, nullptr);
    EXPECT_EQ(none.nWidth, 0);
    EXPECT_EQ(none.key, NameKey());
}

TEST_F(PaintCacheTest, UnloadedPictureIsFoundAgainAtMostOnceASecond) {
    // A loose file can be decoded again after its bytes were released.
    const std::string path = std::string(::testing::TempDir()) + "paint_refresh.bmp";
    const Bytes bmp = fixtures::MakeBmp8(3, 2, fixtures::RampPalette(), kIdx);
    fixtures::Bytes copy = bmp;
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(copy.data(), 1, copy.size(), f);
        // The file has to be closed before the lookup, so that all its bytes are on disk when it
        // is read.
        std::fclose(f);
    }
    NameKey key;
    res->AddFile(&key, path.c_str(), nullptr);
    ImageInfo info;
    paint->GetImageInfo(&info, "paint_refresh", 0);
    ASSERT_NE(info.pPicture, nullptr);
    PictureFrame frame;
    frame.SetImageInfo(info);
    EXPECT_EQ(frame.IsValid(), 1);

    // More than a second passes first, so the limit on repeated tries can't hold back the refresh
    // below.
    Step(1500);
    paint->UnloadImage("paint_refresh");
    // Reading through the old pointer relies on the record staying allocated after an unload; the
    // frame turns invalid once the record's key is gone.
    EXPECT_EQ(info.pPicture->dwPictureKey, 0u);  // the freed record is zeroed
    EXPECT_EQ(frame.IsValid(), 0);
    EXPECT_EQ(paint->RefreshFrame(&frame), 1);  // decoded again by its name key
    EXPECT_EQ(paint->decodes, 2);
    EXPECT_EQ(frame.IsValid(), 1);
    EXPECT_EQ(frame.GetPictureData()->wWidth, 3);

    paint->UnloadImage("paint_refresh");
    // 999 ms after the last try is still too soon; the further 11 ms bring it to 1010.
    Step(999);
    EXPECT_EQ(paint->RefreshFrame(&frame), 0);  // tried less than a second ago
    EXPECT_EQ(paint->decodes, 2);
    Step(11);  // the module clock moves when the module runs (every 10 ms)
    EXPECT_EQ(paint->RefreshFrame(&frame), 1);
    EXPECT_EQ(paint->decodes, 3);

    // A picture still cached is attached without decoding.
    ImageInfo stale = info;
    // A key that was never handed out makes the frame stale, although the picture's name key still
    // leads to a cached entry.
    stale.dwPictureKey = 77;
    frame.SetImageInfo(stale);
    Step(1000);
    EXPECT_EQ(paint->RefreshFrame(&frame), 1);
    EXPECT_EQ(paint->decodes, 3);
    EXPECT_EQ(frame.IsValid(), 1);
    // Key 0 and 1 are never looked up.
    ImageInfo own = info;
    own.dwPictureKey = 1;
    frame.SetImageInfo(own);
    // With a full second gone, the 0 below comes from the reserved key and not from the time
    // limit.
    Step(1000);
    EXPECT_EQ(paint->RefreshFrame(&frame), 0);
    std::remove(path.c_str());
}

TEST_F(PaintCacheTest, PicturesAddedAndFreedByHandKeepTheCacheWhole) {
    AddImage("a.gif", ThreeFrameGif());
    ImageInfo info;
    paint->GetImageInfo(&info, "a", 0);
    ASSERT_NE(info.pPicture, nullptr);
    paint->AddImageFromInfo(info, "copy");
    ImageInfo copy;
    paint->GetImageInfo(&copy, "copy", 1);
    ASSERT_NE(copy.pPicture, nullptr);
    // The copy has a record of its own and takes the next key, 3. Its delays come along too: 3
    // hundredths in the third frame read as 30 ms.
    EXPECT_NE(copy.pPicture, info.pPicture);
    EXPECT_EQ(copy.dwPictureKey, 3u);
    EXPECT_EQ(copy.pPicture->pDelays[2], 30u);
    // A second picture under a held key leaves the first (and frees its blocks).
    paint->AddImageFromInfo(copy, "a");
    ImageInfo again;
    paint->GetImageInfo(&again, "a", 0);
    EXPECT_EQ(again.pPicture, info.pPicture);
    // Only "a" and "copy" are held; the refused duplicate adds no entry.
    EXPECT_EQ(paint->GetCachedCount(), 2u);

    auto* owned = new PictureData();
    // A full copy with its own blocks, so giving it up through the message leaves the cached
    // picture intact. The test doesn't touch it after that.
    CopyPictureData(info.pPicture, owned, TRUE);
    EXPECT_EQ(paint->HandleMessage(MM_PAINT_FREE_PICTURE, reinterpret_cast<uintptr_t>(owned), 0), 0);
    PictureData* cached = info.pPicture;
    // A cached picture loses its blocks and has its fields zeroed, but the record stays readable,
    // as the checks below depend on.
    paint->FreePicture(cached);
    EXPECT_EQ(cached->dwPictureKey, 0u);
    EXPECT_EQ(cached->pPixels, nullptr);
    EXPECT_EQ(cached->pDelays, nullptr);
    EXPECT_EQ(cached->dwFlags, 0u);
    EXPECT_EQ(cached->wFrameCount, 0);
}

TEST_F(PaintCacheTest, FrameRateFollowsTheRunInterval) {
    // 150 steps of 20 ms make three seconds, and 1000 / 20 gives 50 frames a second.
    for (int i = 0; i < 150; ++i) Step(20);
    EXPECT_NEAR(paint->GetFrameRate(), 50.0, 0.5);
    EXPECT_EQ(paint->GetScreenBits(), 32u);
}

// Shows why the cache fixture loads its resource module first: on its own, the paint module makes
// LoadModule report CORE_INIT_FAILED.
TEST(PaintModule, CannotLoadWithoutAResourceModule) {
    GameCore core;
    EXPECT_EQ(core.LoadModule(new TestPaintModule(), TRUE, FALSE), CORE_INIT_FAILED);
}

}  // namespace
