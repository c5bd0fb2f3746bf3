/*
 * Manages the memory of picture records and reads pixels, frames and delays out of them. A
 * record's flags decide which blocks it owns and how its pixels are read, so flags and pointers
 * must agree before a record is freed or copied. PixelAddress turns a frame and coordinates into a
 * byte address for the hit test and for the colour and alpha queries. A PictureFrame stores just
 * an ImageInfo and works on the shared record, so a change mark set through one frame is seen by
 * others showing the same picture.
 */
#include "engine/graphics/PictureData.h"

#include <algorithm>
#include <cstring>

namespace {

// Non-negative remainder: frame indexes may arrive negative from image infos.
int WrapIndex(int64_t i, int n) {
    // The remainder of a negative number is negative in C++: -1 % 4 is -1, and adding 4 gives
    // frame 3. n must not be 0, which callers check first.
    int64_t r = i % n;
    return static_cast<int>(r < 0 ? r + n : r);
}

bool HasDelayTable(const PictureData& pic) {
    return (pic.dwFlags & PIC_DELAYS) && pic.pDelays;
}

// Address of pixel (x, y) of frame f and its size in bytes; null when the
// pixel block does not hold it (a damaged picture or a stale frame index).
const BYTE* PixelAddress(const PictureData& pic, int f, int x, int y, int* pBytes) {
    if (!pic.pPixels) return nullptr;
    const int64_t w = pic.wWidth;
    const int64_t h = pic.wHeight;
    const int64_t n = pic.nFramesPerRow;
    int64_t index;
    int bytes;
    if (n > 1) {
        // In a grid, one pixel row spans all n frames. With n = 4 and frames of 10 by 8, pixel (2,
        // 3) of frame 6 is at (3 + 1 * 8) * 40 + 2 * 10 + 2 = 462. Grids are read as 4 bytes a
        // pixel.
        index = (y + (f / n) * h) * (w * n) + (f % n) * w + x;
        bytes = 4;
    } else {
        // Frames lie one under the other here: pixel (2, 3) of frame 2 at 10 by 8 is 2 + 30 + 160
        // = 192.
        index = x + y * w + f * h * w;
        // No palette means 4 bytes a pixel. With one, a pixel is an index and its alpha, or the
        // index alone.
        bytes = !pic.pPalette ? 4 : (pic.dwFlags & PIC_ALPHA) ? 2 : 1;
    }
    // The whole pixel has to fit, hence index + 1. The 64-bit arithmetic keeps large frame indexes
    // from wrapping into range.
    if (index < 0 || (index + 1) * bytes > static_cast<int64_t>(pic.dwPixelBytes)) return nullptr;
    *pBytes = bytes;
    return pic.pPixels + index * bytes;
}

BYTE* CopyBlock(const void* pSource, size_t n) {
    BYTE* p = new BYTE[n ? n : 1];
    if (n) std::memcpy(p, pSource, n);
    return p;
}

}  // namespace

int UsablePaletteEntries(const PictureData& pic) {
    if (!pic.pPalette) return 0;
    // The block's entries are read whatever the count; only past the block is black.
    if (pic.dwFlags & PIC_BLOCK) return kPicBlockBytes / 3;
    return pic.wPaletteCount;
}

void FreePictureData(PictureData* pPic) {
    if (!pPic) return;
    // Ownership follows the flags: a delay table or palette without its flag is not released. A
    // flag must therefore not be cleared before this call.
    if (pPic->dwFlags & PIC_DELAYS) delete[] pPic->pDelays;
    // The PIC_BLOCK block is released with the record too: every holder has its own copy.
    if (pPic->dwFlags & (PIC_PALETTE | PIC_BLOCK)) delete[] pPic->pPalette;
    delete[] pPic->pPixels;
    *pPic = PictureData();
}

void CopyPictureData(const PictureData* pSource, PictureData* pTarget, BOOL bWithPixels) {
    if (!pSource || !pTarget) return;
    // Built aside first, so a record copied onto itself still reads its own blocks.
    PictureData copy = *pSource;
    copy.pDelays = nullptr;
    copy.pPalette = nullptr;
    copy.pPixels = nullptr;
    if ((pSource->dwFlags & PIC_DELAYS) && pSource->pDelays) {
        // A picture with a frame count of 0 still gets one zeroed entry, so the flag and the
        // pointer keep agreeing.
        copy.pDelays = new DWORD[pSource->wFrameCount ? pSource->wFrameCount : 1]();
        std::copy_n(pSource->pDelays, pSource->wFrameCount, copy.pDelays);
    }
    if (pSource->pPalette) {
        // A palette with neither flag is left out of the copy, since FreePictureData would not
        // release it.
        if (pSource->dwFlags & PIC_BLOCK)
            copy.pPalette = CopyBlock(pSource->pPalette, kPicBlockBytes);
        else if (pSource->dwFlags & PIC_PALETTE)
            copy.pPalette = CopyBlock(pSource->pPalette, static_cast<size_t>(pSource->wPaletteCount) * 3);
    }
    if (bWithPixels && pSource->pPixels) {
        copy.pPixels = CopyBlock(pSource->pPixels, pSource->dwPixelBytes);
    } else {
        // The size must drop to 0 with the pixels, because it is the limit that readers check
        // against.
        copy.dwPixelBytes = 0;
    }
    copy.nFramesPerRow = 1;
    copy.dwLoadTime = 0;
    FreePictureData(pTarget);
    *pTarget = copy;
}

PictureData ExtractPictureFrame(const PictureData& source, int nFrame) {
    PictureData out;
    const int64_t n = std::max(source.nFramesPerRow, 1);
    if (IsIndexedPicture(source) || !source.pPixels || nFrame < 0) return out;
    const int64_t w = source.wWidth;
    const int64_t h = source.wHeight;
    const int64_t rowBytes = w * n * 4;
    // With n = 4 and frames of 10 by 8, a row has 160 bytes and frame 6 starts at 1 * 8 * 160 + 2
    // * 40 = 1360. Its last row ends at 1360 + 7 * 160 + 40 = 2520, which has to lie within the
    // block.
    const int64_t start = (nFrame / n) * h * rowBytes + (nFrame % n) * w * 4;
    // The last row of the frame must lie inside the block.
    if (h > 0 && start + (h - 1) * rowBytes + w * 4 > static_cast<int64_t>(source.dwPixelBytes)) return out;
    const size_t frameBytes = static_cast<size_t>(w * h * 4);
    out.pPixels = new BYTE[frameBytes ? frameBytes : 1]();
    for (int64_t y = 0; y < h; ++y)
        std::memcpy(out.pPixels + y * w * 4, source.pPixels + start + y * rowBytes,
                    static_cast<size_t>(w * 4));
    out.wWidth = source.wWidth;
    out.wHeight = source.wHeight;
    out.dwPixelBytes = static_cast<DWORD>(frameBytes);
    out.dwTransparent = source.dwTransparent;
    out.sSliceX = source.sSliceX;
    out.sSliceY = source.sSliceY;
    out.wFrameCount = 1;
    // The delay table is not carried over, so its flag must go as well.
    out.dwFlags = source.dwFlags & ~static_cast<DWORD>(PIC_DELAYS);
    out.nFramesPerRow = 1;
    return out;
}

// ---- PictureFrame ----

int PictureFrame::IsValid() {
    if (!m_info.pPicture) return FALSE;
    // The key saved with the reference is compared with the record's present one, so a record that
    // has been given another key no longer matches.
    return m_info.dwPictureKey == m_info.pPicture->dwPictureKey;
}

int PictureFrame::HitTest(int x, int y) {
    const PictureData* pic = m_info.pPicture;
    if (!pic || x < 0 || x >= m_info.nWidth || y < 0 || y >= m_info.nHeight) return FALSE;
    int bytes = 0;
    // x and y count from the frame's shown rectangle, so its source offset is added to reach the
    // pixel in the picture.
    const BYTE* p = PixelAddress(*pic, m_info.nFrame, x + m_info.nSrcX, y + m_info.nSrcY, &bytes);
    if (!p) return FALSE;
    switch (bytes) {
        case 4:
            return p[3] != 0;
        case 2:
            // Both have to hold: an index that is not the transparent one, and an alpha above 0.
            return p[0] != pic->dwTransparent && p[1] != 0;
        default:
            return p[0] != pic->dwTransparent;
    }
}

void PictureFrame::MarkChanged() {
    if (m_info.pPicture) m_info.pPicture->dwFlags |= PIC_CHANGED;
}

void PictureFrame::ClearChanged() {
    if (m_info.pPicture) m_info.pPicture->dwFlags &= ~static_cast<DWORD>(PIC_CHANGED);
}

DWORD PictureFrame::GetPictureColorKey() const {
    // For a palette picture this is an index, or 256 for none, rather than a colour.
    return m_info.pPicture ? m_info.pPicture->dwTransparent : kEngineColorKey;
}

DWORD PictureFrame::GetFrameDelay(int i) const {
    const PictureData* pic = m_info.pPicture;
    if (!pic || !HasDelayTable(*pic) || pic->wFrameCount == 0) return 0;
    return pic->pDelays[WrapIndex(i, pic->wFrameCount)];
}

DWORD PictureFrame::GetTotalDuration() const {
    const PictureData* pic = m_info.pPicture;
    if (!pic || !HasDelayTable(*pic)) return 0;
    DWORD total = 0;
    for (int k = 0; k < pic->wFrameCount; ++k) total += pic->pDelays[k];
    return total;
}

int PictureFrame::GetSliceX() const {
    return m_info.pPicture ? m_info.pPicture->sSliceX : 0;
}

int PictureFrame::GetSliceY() const {
    return m_info.pPicture ? m_info.pPicture->sSliceY : 0;
}

COLORREF PictureFrame::GetPixelColor(int x, int y) const {
    const PictureData* pic = m_info.pPicture;
    if (!pic) return 0;
    int bytes = 0;
    const BYTE* p = PixelAddress(*pic, m_info.nFrame, x, y, &bytes);
    if (!p) return 0;
    // The pixel bytes are blue, green, red, while palette entries are stored red first.
    if (bytes == 4) return RGB(p[2], p[1], p[0]);
    // An index past the readable entries gives black, for example 10 or more with the 32-byte
    // block.
    if (p[0] >= UsablePaletteEntries(*pic)) return 0;
    const BYTE* e = pic->pPalette + p[0] * 3;
    return RGB(e[0], e[1], e[2]);
}

int PictureFrame::GetPixelAlpha(int x, int y) const {
    const PictureData* pic = m_info.pPicture;
    if (!pic) return 0;
    int bytes = 0;
    const BYTE* p = PixelAddress(*pic, m_info.nFrame, x, y, &bytes);
    if (!p) return 0;
    switch (bytes) {
        case 4:
            return p[3];
        case 2:
            return p[1];
        default:
            return p[0] == pic->dwTransparent ? 0 : 255;
    }
}

int PictureFrame::GetFrameCount() const {
    return m_info.pPicture ? m_info.pPicture->wFrameCount : 0;
}

// Wraps the index, so -1 selects the last frame, and answers that frame's delay. The change mark
// goes on the picture only when the frame really differs. Pictures with fewer than two frames are
// left as they are and give 0.
DWORD PictureFrame::SetFrame(int i) {
    PictureData* pic = m_info.pPicture;
    if (!pic || pic->wFrameCount < 2) return 0;
    const int next = WrapIndex(i, pic->wFrameCount);
    if (next != m_info.nFrame) pic->dwFlags |= PIC_CHANGED;
    m_info.nFrame = next;
    return GetFrameDelay(next);
}

DWORD PictureFrame::NextFrame() {
    PictureData* pic = m_info.pPicture;
    if (!pic || pic->wFrameCount < 2) return 0;
    // Widened before adding 1, so the largest int does not overflow.
    m_info.nFrame = WrapIndex(static_cast<int64_t>(m_info.nFrame) + 1, pic->wFrameCount);
    return GetFrameDelay(m_info.nFrame);
}

void PictureFrame::SetFrameByTime(DWORD dwElapsed, int nStart) {
    const PictureData* pic = m_info.pPicture;
    if (!pic || pic->wFrameCount < 2 || !HasDelayTable(*pic)) return;
    const int n = pic->wFrameCount;
    const DWORD total = GetTotalDuration();
    // Playback loops by the remainder. With delays 100, 200 and 50 the total is 350, and 480
    // elapsed becomes 130.
    const DWORD t = total > 0 ? dwElapsed % total : dwElapsed;
    DWORD acc = 0;
    for (int k = 0; k < n; ++k) {
        const int j = WrapIndex(static_cast<int64_t>(k) + nStart, n);
        acc += pic->pDelays[j];
        // The first frame whose running end lies beyond t is shown. For t = 130 and nStart 0 the
        // ends are 100 and 300, so frame 1; with nStart 2 they are 50 and 150, so frame 0. If all
        // delays are 0, no end exceeds t and the frame stays.
        if (t < acc) {
            if (j != m_info.nFrame) SetFrame(j);
            return;
        }
    }
}
