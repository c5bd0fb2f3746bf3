/*
 * Builds small pictures by hand, wraps them in PictureFrame through an ImageInfo, and checks pixel
 * lookup, hit testing, frame stepping, copying and frame extraction. Most tests fill a
 * PictureData, describe it with InfoFor, hand that to SetImageInfo and then query the frame. The
 * frame works on the caller's picture through a pointer, so flag changes show up in the local
 * record and the picture must outlive the queries. Pixel values are computed from their position,
 * so a wrong offset gives a wrong colour. Pixel, palette and delay arrays come from new[] and
 * belong to the record until FreePictureData.
 */
#include "engine/graphics/PictureData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// 32-bit picture of w x h per frame; pixel value encodes (frame, x, y).
PictureData Make32(int w, int h, int frames, int perRow = 1) {
    // InfoFor copies this key into the ImageInfo, and the frame counts as valid only while both
    // agree.
    PictureData p;
    p.dwPictureKey = 5;
    p.wWidth = static_cast<WORD>(w);
    p.wHeight = static_cast<WORD>(h);
    p.wFrameCount = static_cast<WORD>(frames);
    p.nFramesPerRow = perRow;
    p.dwFlags = PIC_ALPHA;
    // A perRow of 0 or less is laid out as a single column of frames.
    const int cols = perRow > 1 ? perRow : 1;
    // Rounds up so that a partly filled last row still gets space: 5 frames in 2 columns need (5 +
    // 1) / 2 = 3 rows.
    const int gridRows = (frames + cols - 1) / cols;
    const int rowPixels = w * cols;
    p.dwPixelBytes = static_cast<DWORD>(rowPixels * h * gridRows * 4);
    // The trailing () zeroes the block, so grid cells without a frame read as 0 and not as
    // leftover memory.
    p.pPixels = new BYTE[p.dwPixelBytes]();
    for (int f = 0; f < frames; ++f) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // With 2 columns of 3 x 2 frames, frame 3 sits in column 1, row 1, so its pixel
                // (0, 0) lands at grid position (3, 2).
                const int gx = (f % cols) * w + x;
                const int gy = (f / cols) * h + y;
                BYTE* px = p.pPixels + (static_cast<size_t>(gy) * rowPixels + gx) * 4;
                px[0] = static_cast<BYTE>(x);       // blue
                px[1] = static_cast<BYTE>(y);       // green
                px[2] = static_cast<BYTE>(f + 10);  // red
                // Alpha forms a checkerboard: 200 where x + y is even, 0 where it is odd, so
                // neighbouring pixels differ in hit tests.
                px[3] = static_cast<BYTE>((x + y) % 2 ? 0 : 200);
            }
        }
    }
    return p;
}

// Gives the picture its own copy of the delays, one per frame. The old pointer is overwritten, so
// the picture must not have a delay table yet.
void AddDelays(PictureData& p, std::vector<DWORD> delays) {
    p.dwFlags |= PIC_DELAYS;
    p.pDelays = new DWORD[delays.size()];
    std::memcpy(p.pDelays, delays.data(), delays.size() * 4);
}

// The key is copied at the time of the call, so a later change of the picture's key makes the
// frame invalid. nFrame keeps its default; tests that need another frame set it before
// SetImageInfo.
ImageInfo InfoFor(PictureData* p, int w, int h, int sx = 0, int sy = 0) {
    ImageInfo info;
    info.dwPictureKey = p->dwPictureKey;
    info.pPicture = p;
    info.nSrcX = sx;
    info.nSrcY = sy;
    info.nWidth = w;
    info.nHeight = h;
    info.dwBlendColor = 0xff00ff;
    return info;
}

// Without a picture each query must give a neutral answer and not follow the null pointer; the
// colour key falls back to 0xff00ff.
TEST(PictureFrame, EmptyFrameAnswersZero) {
    PictureFrame f;
    EXPECT_FALSE(f.IsValid());
    EXPECT_FALSE(f.HitTest(0, 0));
    EXPECT_EQ(f.GetPictureColorKey(), 0xff00ffu);
    EXPECT_EQ(f.GetPixelColor(0, 0), 0u);
    EXPECT_EQ(f.GetPixelAlpha(0, 0), 0);
    EXPECT_EQ(f.GetFrameCount(), 0);
    EXPECT_EQ(f.SetFrame(3), 0u);
    EXPECT_EQ(f.NextFrame(), 0u);
    EXPECT_EQ(f.GetTotalDuration(), 0u);
    EXPECT_EQ(f.GetSliceX(), 0);
    EXPECT_EQ(f.Reserved(), 0);
    ImageInfo info;
    f.GetImageInfo(&info);
    EXPECT_EQ(info.pPicture, nullptr);
    EXPECT_EQ(f.m_dwLastRefresh, 0u);
}

TEST(PictureFrame, ValidOnlyWhileThePictureKeyMatches) {
    PictureData p = Make32(2, 2, 1);
    PictureFrame f;
    // From here the frame holds key 5, so changing the picture's own key is enough to invalidate
    // it.
    f.SetImageInfo(InfoFor(&p, 2, 2));
    EXPECT_TRUE(f.IsValid());
    p.dwPictureKey = 0;  // freed or reused by the cache
    EXPECT_FALSE(f.IsValid());
    FreePictureData(&p);
}

TEST(PictureFrame, SetFrameNextFrameAndChangedMark) {
    PictureData p = Make32(2, 2, 3);
    AddDelays(p, {100, 150, 200});
    PictureFrame f;
    f.SetImageInfo(InfoFor(&p, 2, 2));
    // The index wraps by the frame count, 7 % 3 = 1, and the result is the delay of the frame
    // reached.
    EXPECT_EQ(f.SetFrame(7), 150u);
    EXPECT_EQ(f.GetFrame(), 1);
    EXPECT_TRUE(p.dwFlags & PIC_CHANGED);
    f.ClearChanged();
    EXPECT_FALSE(p.dwFlags & PIC_CHANGED);
    // 4 % 3 is 1 again, so the current frame does not change.
    EXPECT_EQ(f.SetFrame(4), 150u);  // same frame: no mark
    EXPECT_FALSE(p.dwFlags & PIC_CHANGED);
    // NextFrame goes from 1 to 2 and then wraps to 0, returning the new frame's delay. Unlike
    // SetFrame it leaves PIC_CHANGED alone, as checked below.
    EXPECT_EQ(f.NextFrame(), 200u);
    EXPECT_EQ(f.NextFrame(), 100u);
    EXPECT_EQ(f.GetFrame(), 0);
    EXPECT_FALSE(p.dwFlags & PIC_CHANGED);
    EXPECT_EQ(f.GetTotalDuration(), 450u);
    EXPECT_EQ(f.GetFrameDelay(5), 200u);
    f.MarkChanged();
    EXPECT_TRUE(p.dwFlags & PIC_CHANGED);
    FreePictureData(&p);

    PictureData one = Make32(2, 2, 1);
    PictureFrame g;
    g.SetImageInfo(InfoFor(&one, 2, 2));
    // With a single frame each index wraps to 0, and without a delay table the returned delay is
    // 0.
    EXPECT_EQ(g.SetFrame(7), 0u);
    EXPECT_EQ(g.GetFrame(), 0);
    EXPECT_EQ(g.GetFrameDelay(0), 0u);  // no delay table
    FreePictureData(&one);
}

TEST(PictureFrame, SetFrameByTime) {
    struct Case {
        DWORD elapsed;
        int start;
        int from;
        int want;
    };
    // Time runs from the start frame and wraps at the total of 300. Exactly 100 already belongs to
    // the next frame; 150 from frame 2 uses up its 100 and ends in frame 0; 1050 leaves 150 after
    // three rounds and ends in frame 1.
    const Case cases[] = {
        {250, 0, 0, 2}, {300, 0, 0, 0}, {99, 0, 1, 0},   {100, 0, 0, 1},
        {50, 2, 0, 2},  {150, 2, 0, 0}, {1050, 0, 0, 1},
    };
    for (const Case& c : cases) {
        PictureData p = Make32(1, 1, 3);
        AddDelays(p, {100, 100, 100});
        PictureFrame f;
        ImageInfo info = InfoFor(&p, 1, 1);
        // The current frame is set through the info and not with SetFrame, which could set
        // PIC_CHANGED before the call under test.
        info.nFrame = c.from;
        f.SetImageInfo(info);
        f.SetFrameByTime(c.elapsed, c.start);
        EXPECT_EQ(f.GetFrame(), c.want) << c.elapsed << " from " << c.start;
        // Only a change of frame marks the picture.
        EXPECT_EQ((p.dwFlags & PIC_CHANGED) != 0, c.want != c.from);
        FreePictureData(&p);
    }
}

// HitTest takes coordinates relative to the source rectangle, while GetPixelColor and
// GetPixelAlpha take picture coordinates.
TEST(PictureFrame, HitTestUsesSourceOffsetAndFrame) {
    PictureData p = Make32(8, 6, 2);
    PictureFrame f;
    ImageInfo info = InfoFor(&p, 3, 3, 5, 3);
    info.nFrame = 1;
    f.SetImageInfo(info);
    // Picture pixel (5, 3): alpha 200 ((5 + 3) even); (6, 3): alpha 0.
    EXPECT_TRUE(f.HitTest(0, 0));
    EXPECT_FALSE(f.HitTest(1, 0));
    EXPECT_FALSE(f.HitTest(3, 0));  // x = width
    EXPECT_FALSE(f.HitTest(-1, 0));
    EXPECT_FALSE(f.HitTest(0, 3));
    EXPECT_EQ(f.GetPixelColor(5, 3), RGB(11, 3, 5));  // frame 1: red 11, green y, blue x
    EXPECT_EQ(f.GetPixelAlpha(5, 3), 200);
    EXPECT_EQ(f.GetPixelAlpha(6, 3), 0);
    // A frame index the block does not hold reads as transparent, not past the block.
    info.nFrame = 9;
    f.SetImageInfo(info);
    // SetImageInfo does not wrap the index as SetFrame does: 9 % 2 would select frame 1, whose
    // pixel (5, 3) is a hit.
    EXPECT_FALSE(f.HitTest(0, 0));
    EXPECT_EQ(f.GetPixelColor(0, 0), 0u);
    info.nFrame = -1;
    f.SetImageInfo(info);
    EXPECT_FALSE(f.HitTest(0, 0));
    FreePictureData(&p);
}

TEST(PictureFrame, GridLayoutAddressing) {
    PictureData p = Make32(3, 2, 5, 2);  // 2 frames per row, 3 grid rows
    PictureFrame f;
    ImageInfo info = InfoFor(&p, 3, 2);
    info.nFrame = 3;
    f.SetImageInfo(info);
    // Frame 3 lies in column 1, row 1, so its pixel (2, 1) is read at grid position (5, 3).
    EXPECT_EQ(f.GetPixelColor(2, 1), RGB(13, 1, 2));
    info.nFrame = 4;
    f.SetImageInfo(info);
    EXPECT_EQ(f.GetPixelColor(0, 0), RGB(14, 0, 0));

    // The extracted frame gets a tightly packed block of its own, 24 bytes, and has to be freed
    // separately.
    PictureData one = ExtractPictureFrame(p, 3);
    ASSERT_NE(one.pPixels, nullptr);
    EXPECT_EQ(one.wFrameCount, 1);
    EXPECT_EQ(one.dwPixelBytes, 3u * 2 * 4);
    EXPECT_EQ(one.nFramesPerRow, 1);
    PictureFrame g;
    g.SetImageInfo(InfoFor(&one, 3, 2));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(g.GetPixelColor(x, y), RGB(13, y, x));
    FreePictureData(&one);
    // Frame 6 is beyond the grid's block: empty record.
    PictureData none = ExtractPictureFrame(p, 6);
    // Frame 6 would start at pixel row 6, while the block ends at row 5. Frame 5 would still fall
    // into the unused sixth cell.
    EXPECT_EQ(none.pPixels, nullptr);
    FreePictureData(&p);
}

TEST(PictureFrame, IndexedPixels) {
    const BYTE palette[] = {10, 20, 30, 40, 50, 60};
    struct Case {
        const char* name;
        DWORD flags;
        // The palette index, followed by an alpha byte when PIC_ALPHA is set.
        std::vector<BYTE> pixels;  // one pixel
        BOOL hit;
        int alpha;
        COLORREF color;
    };
    // A pixel is hit only if its index is not the transparent one and its alpha is not 0. In block
    // form entry 9 uses bytes 27 to 29 and still fits, while entry 10 would need bytes 30 to 32 of
    // a 32-byte block.
    const Case cases[] = {
        {"1-byte transparent index", 0, {1}, FALSE, 0, RGB(40, 50, 60)},
        {"1-byte other index", 0, {0}, TRUE, 255, RGB(10, 20, 30)},
        {"1-byte index past the palette", 0, {9}, TRUE, 255, 0},
        {"2-byte transparent index", PIC_ALPHA, {1, 255}, FALSE, 255, RGB(40, 50, 60)},
        {"2-byte alpha 0", PIC_ALPHA, {0, 0}, FALSE, 0, RGB(10, 20, 30)},
        {"2-byte opaque", PIC_ALPHA, {0, 7}, TRUE, 7, RGB(10, 20, 30)},
        // The 32-byte block holds the palette, then byte i = i: entries inside it
        // are read whatever the count; an entry past it reads black.
        {"block form: entry inside the block past the count", PIC_BLOCK, {9}, TRUE, 255, RGB(27, 28, 29)},
        {"block form: entry past the block", PIC_BLOCK, {10}, TRUE, 255, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PictureData p;
        p.dwPictureKey = 2;
        p.wWidth = 1;
        p.wHeight = 1;
        p.wFrameCount = 1;
        p.dwFlags = (c.flags & PIC_BLOCK) ? c.flags : PIC_PALETTE | c.flags;
        p.dwTransparent = 1;
        p.dwPixelBytes = static_cast<DWORD>(c.pixels.size());
        p.pPixels = new BYTE[c.pixels.size()];
        std::memcpy(p.pPixels, c.pixels.data(), c.pixels.size());
        p.wPaletteCount = 2;
        // The full block is allocated for the plain palette cases too, so index 9 reading black
        // there shows that the count is the limit and not the memory.
        p.pPalette = new BYTE[kPicBlockBytes];
        for (DWORD i = 0; i < kPicBlockBytes; ++i) p.pPalette[i] = i < 6 ? palette[i] : static_cast<BYTE>(i);
        PictureFrame f;
        f.SetImageInfo(InfoFor(&p, 1, 1));
        EXPECT_EQ(f.HitTest(0, 0), c.hit);
        EXPECT_EQ(f.GetPixelAlpha(0, 0), c.alpha);
        EXPECT_EQ(f.GetPixelColor(0, 0), c.color);
        // For indexed pictures the colour key is the transparent index, not a colour.
        EXPECT_EQ(f.GetPictureColorKey(), 1u);
        FreePictureData(&p);
    }
}

TEST(PictureDataCopy, CopyWithAndWithoutPixels) {
    PictureData src;
    src.dwPictureKey = 9;
    src.wWidth = 2;
    src.wHeight = 1;
    src.wFrameCount = 2;
    src.dwFlags = PIC_PALETTE | PIC_DELAYS | PIC_SLICE;
    src.dwPixelBytes = 4;
    src.pPixels = new BYTE[4]{1, 2, 3, 4};
    src.wPaletteCount = 2;
    src.pPalette = new BYTE[6]{1, 2, 3, 4, 5, 6};
    src.pDelays = new DWORD[2]{30, 40};
    src.sSliceX = -2;
    // A value of 0 is turned into 1 by the copy, as checked below.
    src.nFramesPerRow = 0;
    src.dwLoadTime = 77;

    PictureData dst;
    dst.pPixels = new BYTE[3];  // released by the copy
    CopyPictureData(&src, &dst, FALSE);
    EXPECT_EQ(dst.pPixels, nullptr);
    EXPECT_EQ(dst.dwPixelBytes, 0u);
    ASSERT_NE(dst.pPalette, nullptr);
    // The arrays must be separate, because both records are freed at the end.
    EXPECT_NE(dst.pPalette, src.pPalette);
    EXPECT_EQ(0, std::memcmp(dst.pPalette, src.pPalette, 6));
    ASSERT_NE(dst.pDelays, nullptr);
    EXPECT_NE(dst.pDelays, src.pDelays);
    EXPECT_EQ(dst.pDelays[1], 40u);
    EXPECT_EQ(dst.nFramesPerRow, 1);
    EXPECT_EQ(dst.dwLoadTime, 0u);
    EXPECT_EQ(dst.sSliceX, -2);
    EXPECT_EQ(dst.dwPictureKey, 9u);

    // The target still owns the arrays from the first copy, so this also covers copying into a
    // filled record.
    CopyPictureData(&src, &dst, TRUE);
    ASSERT_NE(dst.pPixels, nullptr);
    EXPECT_EQ(dst.dwPixelBytes, 4u);
    EXPECT_EQ(dst.pPixels[3], 4);

    // Onto itself: keeps its own contents.
    CopyPictureData(&dst, &dst, TRUE);
    // A copy that released the target first would lose the source here, since both are the same
    // record.
    ASSERT_NE(dst.pPixels, nullptr);
    EXPECT_EQ(dst.pPixels[2], 3);
    EXPECT_EQ(dst.pPalette[5], 6);

    FreePictureData(&dst);
    EXPECT_EQ(dst.pPixels, nullptr);
    EXPECT_EQ(dst.dwFlags, 0u);
    EXPECT_EQ(dst.wWidth, 0);
    FreePictureData(&src);
    // A null record is accepted and nothing happens.
    FreePictureData(nullptr);
}

}  // namespace
