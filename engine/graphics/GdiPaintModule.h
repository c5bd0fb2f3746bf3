// The paint module the engine window loads: the drawing half of PaintModule.
// Each paint job restores its dirty rectangles from the background, draws its
// items whole into the compose buffer with the blitter, copies the dirty
// rectangles into the output, and invalidates them; WM_PAINT then copies the
// output to the window, clipped to what was invalidated. The output is the
// memory of the window's bitmap (a DIB section), so on a 32-bit screen the
// finished rectangles need no further copy. Nothing is done for a frame
// without a job, so an idle engine composes, copies and allocates nothing.
// A job is composed in bands of rows, each restored, drawn and copied while it
// is in the cache (a job over the whole view in rows of its own, streamed to
// the output); every pixel is the one that restoring, drawing and copying the
// whole view in one go would give.
//
// Buffers are 32-bit pixels (blue, green, red, alpha; rows top-down, no
// padding), view width x view height, made by Resize.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/graphics/PaintModule.h"
#include "platform/win/Gdi.h"

// Largest view the module takes: as wide and high as a bitmap may be, and no
// more pixels than a 256 MiB buffer holds.
constexpr int kMaxViewSide = 16384;
constexpr int64_t kMaxViewPixels = int64_t{64} << 20;
bool IsViewSizeAllowed(int nWidth, int nHeight);

// The packers of a screen of 24 or 16 bits: n pixels of the output into
// blue, green, red bytes, or into 5-6-5 words (little-endian).
void PackPixels24(const DWORD* pSource, BYTE* pTarget, int n);
void PackPixels16(const DWORD* pSource, BYTE* pTarget, int n);

// Clamps the rectangle in place to 0..width, 0..height with left <= right and
// top <= bottom; then copies its rows from one view buffer to another.
void CopyRegion(RECT* pRect, const DWORD* pSource, DWORD* pTarget, int nWidth, int nHeight);

class GdiPaintModule : public PaintModule {
public:
    GdiPaintModule();
    ~GdiPaintModule() override;

    // PaintModule's, then "GDI PaintModule Load!" in the run log on success;
    // property 18 becomes 1 in every case.
    int Initialize() override;
    int Release() override;
    // 1034: Paint with p1 as the device context (or null); the rest is PaintModule's.
    int HandleMessage(DWORD code, uintptr_t p1, uintptr_t p2) override;

    // New buffers of that size, zeroed. Nothing for the current size, for a
    // size below 1 or beyond the limits, or when the memory is not there (the
    // old buffers then stay).
    void Resize(int nWidth, int nHeight) override;
    // The draw pass; frees the job.
    void DrawFrame(PaintJob* pJob) override;
    void DrawItem(PaintItem* pItem, PictureFrameBase* pFrame) override;
    void DrawToBackground(const ImageInfo& info, int x, int y, int nWidth, int nHeight,
                          double dAngle) override;
    // Band by band: each band of rows is taken into rows of its own (not read
    // when the first draw, tiled, covers the view with opaque pixels), every
    // draw's part of it blitted there in order, and the band streamed back, so
    // the background is written once past the cache. Every pixel is the one
    // that the draws one after another give.
    void DrawBackgroundList(const BackgroundDraw* pDraws, int nCount) override;
    // Every background pixel becomes the colour (a COLORREF), opaque.
    void FillBackground(COLORREF color) override;
    // {background, view width, view height, screen bits (not bytes), 0xff00ff}.
    void GetBackground(BlitTarget* pOut) override;

    // Blits an item into compose (only the rows of the band being drawn
    // during a pass).
    virtual void BlitItem(PaintItem* pItem, PictureFrame* pFrame);
    // Copies the bitmap to the context (the window's, taken and released here,
    // when null); the context's clip decides what reaches the window.
    virtual void Paint(HDC hDC);
    // Brings the rectangles (clamped already) of the output to the bitmap: on
    // a 32-bit screen the output is the bitmap; 24 and 16 bits are packed
    // into the convert buffer; any other depth is reported.
    virtual void Present(const RECT* pRects, int nCount);

    // The finished frame (the bitmap's memory), for screenshots; null before
    // the first Resize.
    const DWORD* GetOutputPixels() const { return m_pBits[kOutput]; }
    const DWORD* GetComposePixels() const { return m_pBits[kCompose]; }
    const DWORD* GetBackgroundPixels() const { return m_pBackground.get(); }
    const BYTE* GetConvertBuffer() const { return m_pConvert.get(); }
    HDC GetMemoryDC() const { return m_hMemDC; }
    // Paint jobs composed so far.
    DWORD GetDrawPassCount() const { return m_dwDrawPasses; }

protected:
    // The depth the module draws for (32 from Initialize); 24 and 16 pack.
    void SetScreenBits(DWORD dwBits) { m_dwScreenBits = dwBits; }

private:
    // An item of the pass that has a picture to draw, and the compose rows
    // its blit may reach.
    struct DrawEntry {
        PaintItem* item;
        PictureFrame* frame;
        int top;
        int bottom;
    };

    void FreeBuffers();
    // The frame that DrawItem would blit, or null (refreshed when stale).
    PictureFrame* DrawableFrame(PictureFrameBase* pFrame);
    void MakeItemGeometry(const ObjectGeometry& geo, BlitGeometry* pOut) const;
    // The geometry DrawToBackground gives a picture placed at x, y.
    static BlitGeometry BackgroundGeometry(int x, int y, int nWidth, int nHeight, double dAngle);
    // True when the draw is a tiling whose opaque pixels cover the whole view.
    bool CoversView(const BackgroundDraw& draw, int nWidth, int nHeight) const;
    // Rows [y0, y1) of the view as that covering tiling draws them, into pRows.
    void FillTiled(const BackgroundDraw& draw, int y0, int y1, DWORD* pRows) const;

    std::unique_ptr<DWORD[]> m_pBackground;
    std::unique_ptr<BYTE[]> m_pConvert;  // only for a screen of 24 or 16 bits
    // Output and compose: two DIB sections (rows top-down); the output is the
    // one selected into the memory context, the window's bitmap.
    static constexpr int kOutput = 0;
    static constexpr int kCompose = 1;
    HBITMAP m_hBitmaps[2];
    DWORD* m_pBits[2];
    HGDIOBJ m_hOldBitmap;
    HDC m_hMemDC;
    DWORD m_dwDrawPasses;
    std::vector<DrawEntry> m_entries;  // kept between passes: a steady frame allocates nothing
    int m_nRowFrom;                    // compose rows BlitItem draws
    int m_nRowTo;
    DWORD* m_pRows;                    // where those rows live, when not in compose
    std::unique_ptr<DWORD[]> m_pBand;  // the rows of a band of a whole-view job
};
