// TextObject: the canvas (buffer, picture record, pixel and image operations)
// and its text operations (style, drawing, line breaking, fitting).
#include "engine/graphics/TextObject.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "engine/core/GameCore.h"
#include "engine/graphics/Blitter.h"
#include "engine/graphics/TextScript.h"
#include "platform/base/Gbk.h"

namespace {

// Keeps a 32-bit blue-green-red-alpha buffer inside a picture record and draws shapes, images and
// text into it. Create makes buffer and record together; m_pPixels and the record's pPixels name
// the same block, so both change in one step. Shapes reach the buffer through SetPixel, images
// through DrawImage and BlitPicture, text through the shared font. A pixel in the key colour has
// alpha 0, and m_bKeyClean records that this holds for the whole buffer, which lets DrawImage
// recheck just the rectangle it drew. FitText works out size, spacing and position before
// DrawTextFitted draws.
constexpr int kMaxSide = 0xFFFF;  // the picture record's sides are 16-bit
constexpr size_t kFittedTextMax = 255;

// Turns an opacity of 0 to 1 into a byte, cutting the fraction: 0.5 gives 127.5 and so 127. The
// negated test sends NaN to 0 along with negative values, and values above 1 end at 255.
BYTE TextOpacity(double d) {
    const double v = std::trunc(d * 255.0);
    if (!(v > 0.0)) return 0;
    return v >= 255.0 ? BYTE{255} : static_cast<BYTE>(v);
}

// Callers add in 64 bits and saturate here, so a position far outside the buffer stays far outside
// instead of wrapping back into it.
int ClampInt(int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// The sides must already fit 16 bits, which Create checks. On a null return the pixels have not
// been taken over, and the caller still has to delete them.
PictureData* NewRecord(BYTE* pPixels, int w, int h) {
    PictureData* pic = new (std::nothrow) PictureData();
    if (!pic) return nullptr;
    pic->dwPictureKey = 1;
    pic->wWidth = static_cast<WORD>(w);
    pic->wHeight = static_cast<WORD>(h);
    pic->pPixels = pPixels;
    pic->dwPixelBytes = static_cast<DWORD>(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    pic->dwTransparent = kTextObjectKey;
    pic->wFrameCount = 1;
    pic->dwFlags = PIC_TRANSPARENT | PIC_ALPHA;
    pic->nFramesPerRow = 1;
    return pic;
}

}  // namespace

TextObject::TextObject()
    : m_pPicture(nullptr), m_pPixels(nullptr), m_desc(), m_pFont(nullptr), m_dwBackground(kTextObjectKey) {}

TextObject::~TextObject() {
    ReleasePicture();
}

// The members and m_frame let go of the record before it is handed over or freed, so nothing
// reached from here can find a dead picture through this object.
void TextObject::ReleasePicture() {
    PictureData* pic = m_pPicture;
    m_pPicture = nullptr;
    m_pPixels = nullptr;
    m_frame.SetPictureData(nullptr);
    if (!pic) return;
    // The paint module takes the record whatever it answers (its handler
    // answers 0 for every code): only without one is it freed here.
    if (m_pCore && m_pCore->GetModule(MID_PAINT)) {
        m_pCore->SendMessage(MID_PAINT, MM_PAINT_FREE_PICTURE, reinterpret_cast<uintptr_t>(pic), 0);
        // Ownership has gone with the message; falling through to the code below would free the
        // record twice.
        return;
    }
    FreePictureData(pic);
    // FreePictureData releases what a record holds and not the record itself: DrawImage calls it
    // on a record on the stack. The record from NewRecord therefore needs its own delete.
    delete pic;
}

// ------------------------------------------------------------------ canvas

void TextObject::Create(int nWidth, int nHeight, COLORREF background, GdiFont* pFont) {
    // The background is stored first because Clear, at the end of this method, fills the new
    // buffer with it.
    m_dwBackground = background;
    m_pFont = pFont;
    m_desc = FontDesc();
    // The starting text height is half the requested object height, so a height of 40 gives 20.
    // SetTextFont or SetFontDesc replaces it.
    m_desc.nHeight = nHeight / 2;
    m_desc.nWeight = 400;
    m_desc.dwColor = 0;
    m_desc.nWrap = 1;
    m_desc.nOpacity = 255;
    ReleasePicture();
    int w = nWidth, h = nHeight;
    // A size out of range does not fail: the object gets a 0 by 0 record without pixels, and the
    // pixel methods then find nothing to draw on.
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) w = h = 0;
    BYTE* pixels = nullptr;
    if (w > 0) {
        pixels = new (std::nothrow) BYTE[static_cast<size_t>(w) * static_cast<size_t>(h) * 4]();
        if (!pixels) w = h = 0;
    }
    m_pPicture = NewRecord(pixels, w, h);
    if (!m_pPicture) {
        // Without a record nobody else owns the pixels, so they are deleted here and the size
        // falls back to 0.
        delete[] pixels;
        pixels = nullptr;
        w = h = 0;
    }
    m_pPixels = pixels;
    ImageInfo info;
    info.dwPictureKey = 1;
    info.pPicture = m_pPicture;
    info.nWidth = w;
    info.nHeight = h;
    info.dwBlendColor = kTextObjectKey;
    m_frame.SetImageInfo(info);
    m_geo.width = w;
    m_geo.height = h;
    Clear();
    Refresh();
}

// Swaps red and blue, since a COLORREF has red in its low byte and the buffer has blue first.
// 0x00112233 becomes 0xFF332211. The key colour gets alpha 0 and other colours 255, which is why
// SetPixel and FillRect can leave m_bKeyClean alone.
DWORD TextObject::ToPixel(COLORREF color, COLORREF key) {
    const DWORD rgb = (color & 0xFFu) << 16 | (color & 0xFF00u) | (color >> 16 & 0xFFu);
    return color == key ? rgb : rgb | 0xFF000000u;
}

// Null for a point outside the buffer or when there is no buffer. The shape methods lean on this
// check for their clipping. The offset is computed in size_t because 65535 * 65535 pixels would
// overflow an int.
BYTE* TextObject::PixelAt(int x, int y) {
    if (!m_pPixels || x < 0 || y < 0 || x >= BufferWidth() || y >= BufferHeight()) return nullptr;
    return m_pPixels +
           (static_cast<size_t>(y) * static_cast<size_t>(BufferWidth()) + static_cast<size_t>(x)) * 4;
}

void TextObject::PutPixel(BYTE* p, DWORD pixel) {
    p[0] = static_cast<BYTE>(pixel);
    p[1] = static_cast<BYTE>(pixel >> 8);
    p[2] = static_cast<BYTE>(pixel >> 16);
    p[3] = static_cast<BYTE>(pixel >> 24);
}

// Fills with the background colour, not the text colour. x2 and y2 are excluded, unlike in
// DrawRect: 2 to 5 covers columns 2, 3 and 4. The range is clipped beforehand because PutPixel
// writes through its pointer unchecked.
void TextObject::FillRect(int x1, int y1, int x2, int y2) {
    const DWORD pixel = ToPixel(m_dwBackground, GetPictureColorKey());
    const int left = std::max(x1, 0), right = std::min(x2, BufferWidth());
    const int top = std::max(y1, 0), bottom = std::min(y2, BufferHeight());
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) PutPixel(PixelAt(x, y), pixel);
    }
    MarkChanged();
}

void TextObject::Clear() {
    const DWORD key = GetPictureColorKey();
    const size_t count = static_cast<size_t>(BufferWidth()) * static_cast<size_t>(BufferHeight());
    if (m_pPixels) {
        // A background equal to the key becomes zero bytes, that is transparent black and not the
        // key's own colour with alpha 0. Another background is written opaque. Either way no pixel
        // holds the key with alpha, so the flag can be set below.
        if (m_dwBackground == key) {
            std::memset(m_pPixels, 0, count * 4);
        } else {
            const DWORD pixel = ToPixel(m_dwBackground, key);
            for (size_t i = 0; i < count; ++i) PutPixel(m_pPixels + i * 4, pixel);
        }
    }
    m_bKeyClean = true;
    MarkChanged();
}

// Does not call MarkChanged, so that a shape made of many points reports once at its end. Code
// that calls this directly has to account for that.
void TextObject::SetPixel(int x, int y, COLORREF color) {
    if (BYTE* p = PixelAt(x, y)) PutPixel(p, ToPixel(color, GetPictureColorKey()));
}

// Changes the alpha and keeps the colour. A transparent pixel in the key colour can become visible
// this way, so the next DrawImage has to scan the whole buffer.
void TextObject::SetPixelAlpha(int x, int y, double dOpacity) {
    if (BYTE* p = PixelAt(x, y)) {
        p[3] = TextOpacity(dOpacity);
        m_bKeyClean = false;
    }
}

void TextObject::DrawBorder(COLORREF color, int nThickness) {
    const int W = BufferWidth(), H = BufferHeight();
    // Ring i lies i pixels inside the edge. Rings past the longer side would fall outside the
    // buffer, so the cap just saves work for a huge thickness; a negative one draws nothing.
    const int t = std::min(nThickness, std::max(W, H));
    for (int i = 0; i < t; ++i) {
        for (int x = 0; x < W; ++x) {
            SetPixel(x, i, color);
            SetPixel(x, H - 1 - i, color);
        }
        for (int y = 0; y < H; ++y) {
            SetPixel(i, y, color);
            SetPixel(W - 1 - i, y, color);
        }
    }
    MarkChanged();
}

void TextObject::DrawDottedBorder(COLORREF color) {
    const int W = BufferWidth(), H = BufferHeight();
    for (int x = 0; x < W; x += 2) {
        SetPixel(x, 0, color);
        SetPixel(x, H - 1, color);
    }
    for (int y = 0; y < H; y += 2) {
        SetPixel(0, y, color);
        SetPixel(W - 1, y, color);
    }
    MarkChanged();
}

// Draws in the text colour. Horizontal and vertical lines include both ends, while a sloping line
// leaves out its last point along the longer axis.
void TextObject::DrawLine(int x1, int y1, int x2, int y2) {
    const COLORREF color = m_desc.dwColor;
    if (x1 == x2) {
        // The counter is 64-bit so that a line ending at the largest int can still step past its
        // end and finish.
        for (int64_t y = std::min(y1, y2); y <= std::max(y1, y2); ++y)
            SetPixel(x1, static_cast<int>(y), color);
        Refresh();
        return;
    }
    if (y1 == y2) {
        for (int64_t x = std::min(x1, x2); x <= std::max(x1, x2); ++x)
            SetPixel(static_cast<int>(x), y1, color);
        Refresh();
        return;
    }
    const int64_t dx = static_cast<int64_t>(x2) - x1, dy = static_cast<int64_t>(y2) - y1;
    // Stepping along the longer axis gives one point per row or column and leaves no gaps. Both
    // differences are nonzero here, so the slope never divides by zero. From (0,0) to (2,4) the
    // slope is 0.5, and rows 0 to 3 get x = 0, 0, 1, 1.
    if (std::llabs(dx) <= std::llabs(dy)) {
        // Steep: one point per row, the end point left out.
        const int64_t ya = std::min(y1, y2), yb = std::max(y1, y2);
        const int64_t xa = y1 < y2 ? x1 : x2, xb = y1 < y2 ? x2 : x1;
        const double slope = static_cast<double>(xb - xa) / static_cast<double>(yb - ya);
        for (int64_t i = 0; i < yb - ya; ++i) {
            const double x = std::trunc(static_cast<double>(i) * slope + static_cast<double>(xa));
            SetPixel(static_cast<int>(x), static_cast<int>(ya + i), color);
        }
    } else {
        const int64_t xa = std::min(x1, x2), xb = std::max(x1, x2);
        // The ends are ordered by x and each y stays with its own x, so the same points come out
        // whichever end was passed first.
        const int64_t ya = x1 < x2 ? y1 : y2, yb = x1 < x2 ? y2 : y1;
        const double slope = static_cast<double>(yb - ya) / static_cast<double>(xb - xa);
        for (int64_t i = 0; i < xb - xa; ++i) {
            const double y = std::trunc(static_cast<double>(ya) + static_cast<double>(i) * slope);
            SetPixel(static_cast<int>(xa + i), static_cast<int>(y), color);
        }
    }
    MarkChanged();
    Refresh();
}

namespace {

// Normalised and clamped inclusive rectangle.
struct Span {
    int left, top, right, bottom;
};

// Corners may come in any order. Left and top are limited from below, right and bottom from above,
// so a rectangle wholly outside is not pulled in: 120 to 150 in a width of 100 becomes 120 to 99,
// and a loop from left to right runs no times.
Span Clamp(int x1, int y1, int x2, int y2, int W, int H) {
    Span s{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    if (s.left < 0) s.left = 0;
    if (s.right >= W) s.right = W - 1;
    if (s.top < 0) s.top = 0;
    if (s.bottom >= H) s.bottom = H - 1;
    return s;
}

}  // namespace

void TextObject::DrawRect(int x1, int y1, int x2, int y2, BOOL bFilled) {
    const Span s = Clamp(x1, y1, x2, y2, BufferWidth(), BufferHeight());
    const COLORREF color = m_desc.dwColor;
    // Both corners belong to the rectangle: (2,2) to (5,4) filled covers 4 by 3 pixels. One that
    // is a single pixel wide or high after clamping draws nothing.
    if (s.left != s.right && s.top != s.bottom) {
        if (bFilled) {
            for (int y = s.top; y <= s.bottom; ++y) {
                for (int x = s.left; x <= s.right; ++x) SetPixel(x, y, color);
            }
        } else {
            for (int x = s.left; x <= s.right; ++x) {
                SetPixel(x, s.top, color);
                SetPixel(x, s.bottom, color);
            }
            for (int y = s.top; y <= s.bottom; ++y) {
                SetPixel(s.left, y, color);
                SetPixel(s.right, y, color);
            }
        }
    }
    MarkChanged();
    Refresh();
}

void TextObject::DrawDottedRect(int x1, int y1, int x2, int y2) {
    const Span s = Clamp(x1, y1, x2, y2, BufferWidth(), BufferHeight());
    const COLORREF color = m_desc.dwColor;
    if (s.left != s.right && s.top != s.bottom) {
        for (int x = s.left; x <= s.right; x += 2) {
            SetPixel(x, s.top, color);
            SetPixel(x, s.bottom, color);
        }
        for (int y = s.top; y <= s.bottom; y += 2) {
            SetPixel(s.left, y, color);
            SetPixel(s.right, y, color);
        }
    }
    MarkChanged();
    Refresh();
}

void TextObject::InvertRect(int x1, int y1, int x2, int y2) {
    const Span s = Clamp(x1, y1, x2, y2, BufferWidth(), BufferHeight());
    for (int y = s.top; y <= s.bottom; ++y) {
        for (int x = s.left; x <= s.right; ++x) {
            BYTE* p = PixelAt(x, y);
            // Transparent pixels keep their colour bytes.
            if (!p || p[3] == 0) continue;
            for (int i = 0; i < 3; ++i) p[i] = static_cast<BYTE>(255 - p[i]);
        }
    }
    // An inverted colour can equal the key, so the whole buffer is checked again.
    ColorKeyToAlpha();
}

void TextObject::DrawImage(const ImageInfo* pInfo, int x, int y, int nWidth, int nHeight, double dAngle,
                           double dOpacity) {
    if (!pInfo || !pInfo->pPicture) return;
    const ImageInfo& info = *pInfo;
    const PictureData& pic = *info.pPicture;
    // A size of 0 stands for the whole buffer side, a negative one for the image's own size, and a
    // positive one is used as it is. The slicing methods pass 0 to stretch a part across the
    // object.
    int w = nWidth == 0 ? BufferWidth() : nWidth < 0 ? info.nWidth : nWidth;
    int h = nHeight == 0 ? BufferHeight() : nHeight < 0 ? info.nHeight : nHeight;
    BlitTarget target;
    target.pPixels = m_pPixels;
    target.nWidth = BufferWidth();
    target.nHeight = BufferHeight();
    target.nBytesPerPixel = 4;
    target.dwColorKey = GetPictureColorKey();
    BlitGeometry g;
    g.dAngle = dAngle;
    // The blitter takes a centre, so the top left corner is moved by half the size, rounded up: x
    // = 10 with a width of 5 gives 13.
    g.nCenterX = ClampInt(static_cast<int64_t>(x) + (static_cast<int64_t>(w) + 1) / 2);
    g.nCenterY = ClampInt(static_cast<int64_t>(y) + (static_cast<int64_t>(h) + 1) / 2);
    g.nWidth = w;
    g.nHeight = h;
    g.nRadius = BlitRadius(w, h);
    if (m_pPixels) {
        // With one frame per row the frames lie below each other, and a row offset reaches the
        // wanted one: frame 2 of a picture 32 high starts 64 rows down. Otherwise the frame is
        // first copied out into a temporary record, which is freed after the draw.
        if (pic.nFramesPerRow <= 1) {
            const int srcY = ClampInt(static_cast<int64_t>(info.nSrcY) +
                                      static_cast<int64_t>(info.nFrame) * static_cast<int64_t>(pic.wHeight));
            BlitPicture(target, g, pic, info.nSrcX, srcY, info.nWidth, info.nHeight, dOpacity,
                        info.dwBlendColor);
        } else {
            PictureData frame = ExtractPictureFrame(pic, info.nFrame);
            if (frame.pPixels) {
                BlitPicture(target, g, frame, info.nSrcX, info.nSrcY, info.nWidth, info.nHeight, dOpacity,
                            info.dwBlendColor);
            }
            FreePictureData(&frame);
        }
    }
    // Two conditions allow the short check: the rest of the buffer was already free of visible key
    // pixels, and there is no rotation, which could put pixels outside the plain rectangle.
    if (m_bKeyClean && dAngle == 0.0) {
        // Nothing outside the drawn rectangle can hold the key with alpha.
        KeyToAlphaIn(x, y, static_cast<int64_t>(x) + w, static_cast<int64_t>(y) + h);
        MarkChanged();
        Refresh();
    } else {
        ColorKeyToAlpha();
    }
}

// Top and bottom keep their own heights and the middle is stretched between them. With a height of
// 100 and ends of 20 and 30, the middle covers 50 rows from row 20. When the ends leave no room,
// the middle is dropped and each end is squeezed into half the height. A null end counts as height
// 0.
void TextObject::DrawThreeImages(const ImageInfo* pTop, const ImageInfo* pMiddle, const ImageInfo* pBottom) {
    const int h1 = pTop ? pTop->nHeight : 0;
    const int h3 = pBottom ? pBottom->nHeight : 0;
    const int H = static_cast<int>(m_geo.height);
    if (static_cast<int64_t>(h1) + h3 < H) {
        DrawImage(pTop, 0, 0, 0, h1, 0.0, 1.0);
        DrawImage(pMiddle, 0, h1, 0, H - h1 - h3, 0.0, 1.0);
        DrawImage(pBottom, 0, H - h3, 0, h3, 0.0, 1.0);
    } else {
        const int half = H / 2;
        DrawImage(pTop, 0, 0, 0, half, 0.0, 1.0);
        DrawImage(pBottom, 0, H - half, 0, half, 0.0, 1.0);
    }
}

void TextObject::DrawSlicedVertical(ImageInfo info) {
    DrawSliced(info, true);
}

void TextObject::DrawSlicedHorizontal(ImageInfo info) {
    DrawSliced(info, false);
}

// Down (vertical) or across: caps of e = slice offset + half the image,
// the middle stretched over the rest; when the caps alone fill the object,
// each half of it shows one end of the image.
void TextObject::DrawSliced(const ImageInfo& info, bool bVertical) {
    if (!info.pPicture) return;
    const PictureData& pic = *info.pPicture;
    const int size = bVertical ? info.nHeight : info.nWidth;
    const int picSize = bVertical ? pic.wHeight : pic.wWidth;
    const int e = (bVertical ? pic.sSliceY : pic.sSliceX) + (size + 1) / 2;
    const int S = static_cast<int>(bVertical ? m_geo.height : m_geo.width);
    // One slice: source offset and length inside the image, drawn at pos over len.
    auto slice = [&](int offset, int length, int pos, int len) {
        // Each slice works on its own copy, so the offsets of one call do not add up in the next.
        ImageInfo part = info;
        if (bVertical) {
            part.nSrcY = info.nSrcY + offset;
            part.nHeight = length;
            DrawImage(&part, 0, pos, 0, len, 0.0, 1.0);
        } else {
            part.nSrcX = info.nSrcX + offset;
            part.nWidth = length;
            DrawImage(&part, pos, 0, len, 0, 0.0, 1.0);
        }
    };
    // With image and picture 9 long and a slice offset of -3, e is 5 - 3 = 2. An object 30 long
    // gets caps of 2 at both ends, and source rows 2 to 6 stretched over the 26 between.
    if (2 * static_cast<int64_t>(e) < S) {
        slice(0, e, 0, e);
        slice(e, picSize - 2 * e, e, S - 2 * e);
        slice(size - e, e, S - e, e);
    } else {
        // The first end gets the odd pixel: an object 3 long shows the image's first 2 rows and
        // its last one, unscaled.
        const int half = (S + 1) / 2;
        slice(0, half, 0, half);
        slice(size - (S - half), S - half, S - half, S - half);
    }
}

// Scales the present content to the new size. A refused size or a failed allocation returns before
// anything is changed, so the old buffer stays in use.
void TextObject::ResizeBuffer(int nWidth, int nHeight) {
    if (nWidth < 1 || nHeight <= 0 || nWidth > kMaxSide || nHeight > kMaxSide || !m_pPicture) return;
    const int oldW = BufferWidth(), oldH = BufferHeight();
    // At its own size the scaled copy is the buffer itself: it is kept (a
    // layout resizes every strip of the frame to the size it has).
    const bool same = m_pPixels && oldW == nWidth && oldH == nHeight;
    BYTE* pixels = same ? m_pPixels
                   : m_pPixels && oldW > 0 && oldH > 0
                       ? ScalePixels32(m_pPixels, oldW, oldH, 0, 0, oldW, oldH, nWidth, nHeight)
                       : nullptr;
    // Reached when there was nothing to scale or scaling gave no buffer; the object then continues
    // with a blank, transparent one.
    if (!pixels)
        pixels = new (std::nothrow) BYTE[static_cast<size_t>(nWidth) * static_cast<size_t>(nHeight) * 4]();
    if (!pixels) return;
    BYTE* old = m_pPixels;
    // The record is refilled in place and not replaced, so the pointer to it held by m_frame stays
    // good.
    PictureData& pic = *m_pPicture;
    pic.dwPictureKey = 1;
    pic.wWidth = static_cast<WORD>(nWidth);
    pic.wHeight = static_cast<WORD>(nHeight);
    pic.pPixels = pixels;
    pic.dwPixelBytes = static_cast<DWORD>(static_cast<size_t>(nWidth) * static_cast<size_t>(nHeight) * 4);
    // The record's key goes back to the default even when the size is unchanged, so a key given to
    // SetPictureColorKey has to be set again after a resize.
    pic.dwTransparent = kTextObjectKey;
    pic.wFrameCount = 1;
    pic.dwFlags = PIC_TRANSPARENT | PIC_ALPHA;
    pic.pPalette = nullptr;
    pic.wPaletteCount = 0;
    pic.pDelays = nullptr;
    pic.sSliceX = 0;
    pic.sSliceY = 0;
    pic.nFramesPerRow = 1;
    pic.dwLoadTime = 0;
    m_pPixels = pixels;
    m_frame.SetSize(nWidth, nHeight);
    MarkChanged();
    // Deleted after the record and m_pPixels have moved to the new block, and kept when that block
    // is the old one.
    if (old != pixels) delete[] old;
    Refresh();
}

// The full scan is what restores m_bKeyClean after text, tinting or a direct alpha change has
// cleared it.
void TextObject::ColorKeyToAlpha() {
    KeyToAlphaIn(0, 0, BufferWidth(), BufferHeight());
    m_bKeyClean = true;
    MarkChanged();
    Refresh();
}

// The far edges are excluded, and the coordinates are 64-bit because DrawImage passes position
// plus size unclamped. A pixel matches on its three colour bytes whatever its alpha, and just the
// alpha is cleared.
void TextObject::KeyToAlphaIn(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    if (!m_pPixels) return;
    const int64_t W = BufferWidth(), H = BufferHeight();
    const int64_t left = std::max<int64_t>(x1, 0), right = std::min(x2, W);
    const int64_t top = std::max<int64_t>(y1, 0), bottom = std::min(y2, H);
    const DWORD key = GetPictureColorKey();
    // The key is brought into the buffer's byte order, with the same swap as in ToPixel but no
    // alpha.
    const DWORD keyPixel = (key & 0xFFu) << 16 | (key & 0xFF00u) | (key >> 16 & 0xFFu);
    for (int64_t y = top; y < bottom; ++y) {
        BYTE* row = m_pPixels + static_cast<size_t>(y * W) * 4;
        for (int64_t x = left; x < right; ++x) {
            BYTE* p = row + static_cast<size_t>(x) * 4;
            DWORD v;
            std::memcpy(&v, p, 4);
            if ((v & 0xFFFFFFu) == keyPixel) p[3] = 0;
        }
    }
}

void TextObject::Tint(COLORREF color, double dAmount) {
    const int a = TextOpacity(dAmount);
    const int c[3] = {static_cast<int>(color >> 16 & 0xFF), static_cast<int>(color >> 8 & 0xFF),
                      static_cast<int>(color & 0xFF)};
    const size_t count = static_cast<size_t>(BufferWidth()) * static_cast<size_t>(BufferHeight());
    for (size_t i = 0; m_pPixels && i < count; ++i) {
        BYTE* p = m_pPixels + i * 4;
        if (p[3] == 0) continue;
        // Mixes each channel by a/255, with c held in blue, green, red order like the pixel. The
        // shift divides by 256, so results land slightly low: 200 tinted towards 100 with a = 127
        // gives (25600 + 12700) >> 8 = 149.
        for (int k = 0; k < 3; ++k) p[k] = static_cast<BYTE>((p[k] * (255 - a) + c[k] * a) >> 8);
    }
    // A mixed colour may equal the key while still visible; such a pixel stays so until the next
    // full key pass.
    m_bKeyClean = false;
    MarkChanged();
}

void TextObject::MaskWithFrame(const ImageInfo* pInfo) {
    if (!pInfo || !pInfo->pPicture || !m_pPixels) return;
    const PictureData& P = *pInfo->pPicture;
    // The mask is applied pixel for pixel without scaling, so picture, frame and buffer must agree
    // in size; otherwise nothing happens.
    if (P.wWidth != GetFrameWidth() || P.wHeight != GetFrameHeight() || P.wWidth != BufferWidth() ||
        P.wHeight != BufferHeight()) {
        return;
    }
    const int f = pInfo->nFrame;
    if (f < 0 || f >= P.wFrameCount || !P.pPixels) return;
    size_t bpp = 4, alpha = 3;
    // A palette picture stores index and alpha in two bytes per pixel. Without its alpha flag it
    // has nothing to mask with.
    if (P.pPalette) {
        if (!(P.dwFlags & PIC_ALPHA)) return;
        bpp = 2;
        alpha = 1;
    }
    const size_t count = static_cast<size_t>(P.wWidth) * P.wHeight;
    // The chosen frame must end inside the pixel block: frame 1 of a 10 by 10 picture at 4 bytes
    // needs 800 bytes.
    if ((static_cast<size_t>(f) + 1) * count * bpp > P.dwPixelBytes) return;
    const BYTE* src = P.pPixels + static_cast<size_t>(f) * count * bpp;
    for (size_t i = 0; i < count; ++i) {
        BYTE& a = m_pPixels[i * 4 + 3];
        // The mask is yes or no: zero alpha in the picture clears the pixel, and a partial alpha
        // leaves the buffer's value as it is. Alpha can just fall here, so m_bKeyClean needs no
        // change.
        if (a == 0 || src[i * bpp + alpha] == 0) a = 0;
    }
    MarkChanged();
}

void TextObject::Darken() {
    const size_t count = static_cast<size_t>(BufferWidth()) * static_cast<size_t>(BufferHeight());
    for (size_t i = 0; m_pPixels && i < count; ++i) {
        BYTE* p = m_pPixels + i * 4;
        if (p[3] == 0) continue;
        for (int k = 0; k < 3; ++k) p[k] = static_cast<BYTE>(p[k] >> 1);
    }
    m_bKeyClean = false;
    MarkChanged();
}

void TextObject::SetPictureColorKey(COLORREF color) {
    // Pixels already made transparent under the former key do not get their alpha back; the pass
    // that follows adds those matching the new one.
    if (m_pPicture) m_pPicture->dwTransparent = color;
    ColorKeyToAlpha();
}

COLORREF TextObject::GetPixelColor(int x, int y) {
    const BYTE* p = PixelAt(x, y);
    // A point outside reads as 0, the same as black. GetPixelAlpha also gives 0 there, so neither
    // tells outside from inside.
    if (!p) return 0;
    return static_cast<COLORREF>(p[2]) | static_cast<COLORREF>(p[1]) << 8 | static_cast<COLORREF>(p[0]) << 16;
}

int TextObject::GetPixelAlpha(int x, int y) {
    const BYTE* p = PixelAt(x, y);
    return p ? p[3] : 0;
}

ImageInfo* TextObject::GetImageInfo(ImageInfo* pOut) {
    if (pOut) m_frame.GetImageInfo(pOut);
    return pOut;
}

// ------------------------------------------------------------------ text style

void TextObject::SetTextColor(COLORREF color, double dOpacity) {
    m_desc.dwColor = color;
    m_desc.nOpacity = TextOpacity(dOpacity);
}

void TextObject::SetTextFont(int nHeight, int nWeight, const char* pszFace) {
    m_desc.nHeight = nHeight;
    m_desc.nWeight = nWeight;
    CopyFace(m_desc.szFace, pszFace);
}

void TextObject::SetSpacing(int nPitch, int nRowSpace) {
    // A negative value leaves that spacing as it was, so one of the two can be set alone.
    if (nPitch >= 0) m_desc.nPitch = nPitch;
    if (nRowSpace >= 0) m_desc.nRowSpace = nRowSpace;
}

void TextObject::SetMargins(int nLeft, int nRight) {
    m_desc.nLeftMargin = nLeft;
    m_desc.nRightMargin = nRight;
}

void TextObject::SetFontDesc(const FontDesc* pDesc) {
    if (!pDesc) return;
    m_desc = *pDesc;
    // The copied face name may fill its array, so the last byte is forced to end it.
    m_desc.szFace[sizeof(m_desc.szFace) - 1] = '\0';
}

void TextObject::GetFontDesc(FontDesc* pOut) {
    if (pOut) *pOut = m_desc;
}

// ------------------------------------------------------------------ text drawing

void TextObject::DrawText(int x, int y, const char* pszText) {
    if (!m_pFont) return;
    // The font is shared, so its style is saved, replaced by this object's, and put back before
    // the lock is released. Restoring after Unlock would let another user draw with the wrong
    // style.
    m_pFont->Lock();
    FontDesc saved;
    m_pFont->GetFontDesc(&saved);
    m_pFont->SetFontDesc(&m_desc);
    m_pFont->DrawText(m_pPixels, BufferWidth(), BufferHeight(), x, y, pszText);
    m_pFont->SetFontDesc(&saved);
    m_pFont->Unlock();
    m_bKeyClean = false;  // glyph edges may land on the key's colour
    MarkChanged();
}

void TextObject::DrawTextCentred(int cx, int cy, const char* pszText) {
    if (!pszText) return;
    const int64_t h = m_desc.nHeight, p = m_desc.nPitch;
    const size_t len = std::strlen(pszText);
    int64_t width = 0;
    for (size_t i = 0; i < len;) {
        const int n = TextCharBytes(pszText + i, len - i);
        // A two-byte character is one text height wide with pitch on both halves; a one-byte
        // character takes half the height, rounded up, and one pitch. At height 16 and pitch 1
        // they take 18 and 9, so a pair of them centred on x = 50 starts at 50 - 27 / 2 = 37.
        width += n == 2 ? h + 2 * p : (h + 1) / 2 + p;
        i += static_cast<size_t>(n);
    }
    DrawText(ClampInt(cx - width / 2), ClampInt(cy - h / 2), pszText);
}

int TextObject::MeasureTextHeight(const char* pszText, int nWidth) {
    if (!m_pFont) return 0;
    FontDesc saved;
    m_pFont->GetFontDesc(&saved);
    m_pFont->SetFontDesc(&m_desc);
    const int h = m_pFont->MeasureHeight(nWidth, pszText);
    m_pFont->SetFontDesc(&saved);
    return h;
}

// The height is measured with the current style, so font, spacing and margins have to be set
// before this call.
void TextObject::SetSizeForText(const char* pszText, int nWidth) {
    const int h = MeasureTextHeight(pszText, nWidth);
    Resize(nWidth, h);
    ResizeBuffer(nWidth, h);
}

// Lines are broken by the style's metrics alone; tags are recognised by the
// font's own parser (their bytes go with the line, only the '<' counts as
// width). A character that cannot fit even on an empty line ends the text.
void TextObject::DrawTextLines(const char* pszText, int y) {
    if (!pszText) return;
    const size_t len = std::strlen(pszText);
    const int64_t h = m_desc.nHeight, p = m_desc.nPitch, r = m_desc.nRowSpace;
    const int64_t L = m_desc.nLeftMargin, R = m_desc.nRightMargin;
    const int64_t W = BufferWidth(), H = BufferHeight();
    const int cx = static_cast<int>(W / 2);
    // Tags applied while breaking change the shared font; it gets its style back.
    FontDesc fontSaved;
    if (m_pFont) m_pFont->GetFontDesc(&fontSaved);
    // lineStart and lineBytes mark the line being gathered, and lastDouble is the offset within it
    // of its latest two-byte character. pos runs through the whole text.
    size_t lineStart = 0, lineBytes = 0, lastDouble = 0, pos = 0;
    int64_t pen = L, limit = W - R, centreY = static_cast<int64_t>(y) + h / 2;
    bool bStopped = false;
    while (pos < len) {
        const int n = TextCharBytes(pszText + pos, len - pos);
        pen += n == 2 ? h + 2 * p : (h + 1) / 2 + p;
        if (pen > limit) {
            // Without this stop, a character wider than the line would start a new empty line
            // again and again.
            if (lineBytes == 0) {
                bStopped = true;  // not even an empty line holds it
                break;
            }
            std::string line(pszText + lineStart, lineBytes);
            // True when the row after this one would end below the buffer. With H = 40, h = 16 and
            // r = 2, that is a line whose top is below 6.
            if (H - 2 * h - r < centreY - h / 2 && lineBytes > 2) {
                // The next line would not fit and the text goes on: end in dots.
                if (lastDouble == lineBytes - 2 || lastDouble + 4 == lineBytes) {
                    line.replace(lineBytes - 2, 2, "..");
                } else {
                    line.replace(lineBytes - 3, 3, "...");
                }
            }
            DrawTextCentred(cx, ClampInt(centreY), line.c_str());
            pen = L;
            limit = W - R;
            lineStart = pos;
            lineBytes = 0;
            lastDouble = 0;
            centreY += r + h;
            if (H - h < centreY - h / 2) {
                bStopped = true;
                break;
            }
            // pos has not moved: the character that did not fit is measured again as the first of
            // the new line.
            continue;
        }
        const size_t d = pszText[pos] == '<' ? FindTagEnd(pszText, len, pos, 255) : 0;
        // d reaches from '<' to the closing bracket, so the tag's text is d - 1 bytes and the
        // whole tag d + 1. If the font does not accept it, the '<' goes on as an ordinary
        // character.
        if (d > 0 && m_pFont && m_pFont->ApplyTag(pszText + pos + 1, static_cast<int>(d - 1))) {
            lineBytes += d + 1;
            pos += d + 1;
            continue;
        }
        if (n == 2) lastDouble = lineBytes;
        lineBytes += static_cast<size_t>(n);
        pos += static_cast<size_t>(n);
    }
    // The last line never meets the width limit and is drawn here. After a stop the remaining text
    // is dropped.
    if (!bStopped && lineBytes > 0) {
        const std::string line(pszText + lineStart, lineBytes);
        DrawTextCentred(cx, ClampInt(centreY), line.c_str());
    }
    if (m_pFont) m_pFont->SetFontDesc(&fontSaved);
}

void TextObject::DrawTextFitted(const char* pszText, int nSize, int nMarginX, int nMarginY) {
    if (!pszText) return;
    char work[kFittedTextMax + 1];
    // FitText shortens the text in place, so it works on a copy, cut to what the buffer holds.
    const size_t n = GbkSafeCut(pszText, std::strlen(pszText), kFittedTextMax);
    std::memcpy(work, pszText, n);
    work[n] = '\0';
    FontDesc desc = m_desc;
    const POINT at = FitText(BufferWidth(), BufferHeight(), work, &desc, nMarginX, nMarginY, nSize);
    // The fitted size, pitch, row space and left margin stay in the object's style after the call,
    // and later text is drawn with them.
    m_desc = desc;
    DrawText(at.x, at.y, work);
}

// ------------------------------------------------------------------ fitting

namespace {

// The fitting arithmetic is 32-bit, some of it unsigned; these keep its
// results without overflowing.
int32_t Wrap32(int64_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(v));
}

// Both sides are taken as unsigned, so a negative numerator turns into a large positive result: -2
// / 2 gives 2147483647. A zero divisor gives 0.
int32_t UDiv(int64_t a, int64_t b) {
    const auto ub = static_cast<uint32_t>(b);
    return ub == 0 ? 0 : static_cast<int32_t>(static_cast<uint32_t>(a) / ub);
}

int32_t SDiv(int64_t a, int64_t b) {
    // The division is done in 64 bits because the smallest int divided by -1 does not fit in 32.
    return b == 0 ? 0 : Wrap32(Wrap32(a) / static_cast<int64_t>(Wrap32(b)));
}

// The text ends in "..", cut after whole characters: its last four bytes go,
// or its last three when the fourth from the end is a trail byte.
void Shorten(char* text, size_t n) {
    bool bBoundary = false;
    for (size_t i = 0; i <= n - 4; i += static_cast<size_t>(TextCharBytes(text + i, n - i))) {
        if (i == n - 4) bBoundary = true;
    }
    const size_t keep = bBoundary ? n - 4 : n - 3;
    text[keep] = '.';
    text[keep + 1] = '.';
    text[keep + 2] = '\0';
}

}  // namespace

// Finds the largest text size that fits W by H, writes size and spacing to pDesc and returns the
// top left corner. It may shorten pszText in place. A margin of 0 is worked out from the size, and
// a nonzero nFixed sets the size and shortens the text instead.
POINT FitText(int W, int H, char* pszText, FontDesc* pDesc, int mx, int my, int nFixed) {
    int32_t px = 0, py = 0, x = 0, y = 0;
    bool bShortened = false;
    for (;;) {
        size_t n = std::strlen(pszText);
        if (n == 0) return POINT{x, y};
        if (mx) px = mx;
        if (my) py = my;
        const int64_t ni = static_cast<int64_t>(n);
        // A byte counts as half the text size in width. With no margin given, two more bytes are
        // reserved for the sides: W = 200 and 6 bytes give 400 / 8 = 50. With a margin of 10 it is
        // 180 * 2 / 6 = 60.
        int32_t s = mx ? UDiv(Wrap32((W - 2 * static_cast<int64_t>(px)) * 2), ni)
                       : UDiv(Wrap32(2 * static_cast<int64_t>(W)), ni + 2);
        const int32_t t = my ? Wrap32(H - 2 * static_cast<int64_t>(py)) : static_cast<int32_t>(H / 1.5);
        s = std::min(s, t);
        if (!mx) px = s / 2;
        if (!my) py = s / 4;
        int32_t h = nFixed ? nFixed : s;
        // Rounded down to an even size, so that half of it, the width of one byte, is whole: 41
        // becomes 40.
        h = Wrap32(static_cast<int64_t>(h / 2) * 2);
        pDesc->nHeight = h;
        const int32_t minSize = std::max(12, H < W ? H / 5 : W / 5);
        const auto half = [&](int64_t count) { return UDiv(Wrap32(static_cast<int64_t>(h) * count), 2); };
        int64_t free = Wrap32((W - 2 * static_cast<int64_t>(px)) - half(ni));
        // Just a fixed size is cut to width here. Texts of 3 or 4 bytes shrink to their first
        // character, and shorter ones become empty, so the loop ends.
        while (free < 0 && nFixed) {
            if (n < 3) {
                pszText[0] = '\0';
                return POINT{x, y};
            }
            if (n < 5) {
                pszText[TextCharBytes(pszText, n)] = '\0';
            } else {
                Shorten(pszText, n);
                bShortened = true;
            }
            n = std::strlen(pszText);
            free = Wrap32((W - 2 * static_cast<int64_t>(px)) - half(static_cast<int64_t>(n)));
        }
        const int64_t nn = static_cast<int64_t>(n);
        // Characters as the fitting counts them: a byte of 0x80 or above with its next.
        int64_t S = 0, D = 0;
        bool bAnySingle = false;
        for (size_t i = 0; i < n;) {
            if (static_cast<unsigned char>(pszText[i]) >= 0x80) {
                ++D;
                i += 2;
            } else {
                ++S;
                bAnySingle = true;
                ++i;
            }
        }
        // The first character is taken off, leaving the gaps that pitch can widen; a two-byte
        // character counts as two.
        if (static_cast<unsigned char>(pszText[0]) >= 0x80) {
            --D;
        } else {
            --S;
        }
        // Spare width is shared among the gaps and both sides, but the side gets at least px. For
        // W = 203, H = 60 and 6 one-byte characters, size is 40, px 20, and spare 83 / 7 = 11, so
        // x is 20.
        x = std::max(px, UDiv(Wrap32(W - static_cast<int64_t>(half(nn))), S + 2 + 2 * D));
        y = SDiv(H - static_cast<int64_t>(h), 2);
        int32_t pitch = 0;
        if (n > 2 || (n > 1 && bAnySingle)) {
            pitch = UDiv(Wrap32((W - 2 * static_cast<int64_t>(x)) - half(nn)), S + 2 * D);
        }
        int32_t rowSpace = 0;
        // Recentres by what the pitch division left over. In the same example pitch is 43 / 5 = 8,
        // and x becomes (203 - 40 - 120) / 2 = 21.
        x = static_cast<int32_t>(
            static_cast<uint32_t>(Wrap32(W - static_cast<int64_t>(pitch) * (S + 2 * D) - half(nn))) >> 1);
        int32_t left = x;
        // Splitting needs two-byte characters throughout and an even number of them, so that both
        // lines hold the same count of whole characters.
        if (n % 4 == 0 && n > 3 && !bAnySingle && !bShortened && !nFixed) {
            // Two lines of half the characters each.
            int32_t s2 = mx ? UDiv(Wrap32((W - 2 * static_cast<int64_t>(px)) * 4), nn)
                            : UDiv(Wrap32(2 * static_cast<int64_t>(W)), nn / 2 + 2);
            const int32_t t2 = my ? SDiv(H - 2 * static_cast<int64_t>(py), 2) : H / 3;
            s2 = std::min(s2, t2);
            if (!mx) px = s2 / 2;
            if (!my) py = s2 / 2;
            // Two lines are used when they allow a size at least as large. With W = H = 100 and 8
            // bytes, one line gives 20 and two give 33, rounded to 32. Each line is then 64 wide,
            // with x = 16, y = 12, pitch 2 and row space 12.
            if (h <= s2) {
                h = Wrap32(static_cast<int64_t>(s2 / 2) * 2);
                pDesc->nHeight = h;
                S = 2 * D - 2;
                const int32_t quarter = UDiv(Wrap32(static_cast<int64_t>(h) * nn), 4);
                x = std::max(px, UDiv(Wrap32(W - static_cast<int64_t>(quarter)), S / 2 + 2));
                y = std::max(my, SDiv(H - 2 * static_cast<int64_t>(h), 3));
                pitch = n < 5 ? 0 : UDiv(Wrap32((W - 2 * static_cast<int64_t>(x)) - quarter), S / 2);
                rowSpace = Wrap32(H - 2 * static_cast<int64_t>(y) - 2 * static_cast<int64_t>(h));
                x = static_cast<int32_t>(
                    static_cast<uint32_t>(Wrap32(W - static_cast<int64_t>(pitch) * (S / 2) - quarter)) >> 1);
                left = x;
            }
        }
        pDesc->nPitch = pitch;
        pDesc->nRowSpace = rowSpace;
        pDesc->nLeftMargin = left;
        bool bCut = false;
        // Below a fifth of the shorter side, or below 12, the text is cut and the fit starts over;
        // fewer bytes allow a larger size.
        if (h < minSize && n > 4 && !nFixed) {
            Shorten(pszText, n);
            bShortened = true;
            bCut = true;
        }
        // Another pass only for a text this one shortened: a fixed size below
        // the minimum would otherwise run the same pass for ever.
        if (h >= minSize || n < 5 || !bCut) return POINT{x, y};
    }
}
