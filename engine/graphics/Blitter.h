// Software blitter: draws a rectangle of a decoded picture into a 32-bit
// target (blue, green, red, alpha; rows top-down, no padding) with placement by
// centre, scaling, rotation, clipping, colour key, alpha, opacity and a blend
// colour. Integer and fixed-point arithmetic only per pixel.
//
// The scalar routines are the reference; the faster paths (SSE2 rows,
// incremental mappings, cached resampling tables) give the same bytes, and
// SetBlitReferenceOnly switches them off so tests can compare the two.
#pragma once

#include <cstdint>

#include "engine/core/ObjectFlags.h"
#include "engine/graphics/BlitRoutine.h"
#include "engine/graphics/PictureData.h"
#include "platform/base/WinTypes.h"

struct BlitTarget {
    BYTE* pPixels = nullptr;
    int nWidth = 0;
    int nHeight = 0;
    int nBytesPerPixel = 4;
    DWORD dwColorKey = kEngineColorKey;  // set by callers, not read here
};

// The placement of one draw (16 words).
// Words 4 and 7 (the two pads) carry nothing; callers leave them 0.
struct BlitGeometry {
    double dAngle = 0.0;  // degrees, counter-clockwise on screen
    int nCenterX = 0;     // target column of the picture's centre
    int nCenterY = 0;
    int nCenterPad = 0;
    int nX = 0;  // the object's x and y, truncated: the clip rectangle is in these coordinates
    int nY = 0;
    int nPositionPad = 0;
    int nWidth = 0;  // drawn size
    int nHeight = 0;
    int nRadius = 0;    // half diagonal; computed and stored when below 1
    DWORD dwFlags = 0;  // object flags: OF_CLIP, OF_OPAQUE_ONLY, OF_SMOOTH_ROTATE, OF_INVERT, OF_SMOOTH_SCALE
    RECT rcClip = {0, 0, 0, 0};
};
static_assert(sizeof(BlitGeometry) == 64, "BlitGeometry is 16 words");

// Blend colour meaning "combine with the target".
constexpr DWORD kBlendWithTarget = kEngineColorKey;

// Draws the source rectangle (frame f of a multi-frame picture starts at row
// f * height) at the geometry. opacity 1.0 is fully opaque.
void BlitPicture(BlitTarget& target, BlitGeometry& geometry, const PictureData& pic, int nSrcX, int nSrcY,
                 int nSrcWidth, int nSrcHeight, double dOpacity, DWORD dwBlendColor);

// The same draw limited to the target rows [nRowFrom, nRowTo): each pixel it
// draws is the one the whole draw gives, so a frame can be drawn band by band
// while each band is in the cache. With pRows those rows live there instead
// (row nRowFrom first, rows of the target's width, none of them outside the
// target) and the target's own pixels are not touched. (When no row is left
// the geometry's radius is not stored.)
void BlitPictureRows(BlitTarget& target, BlitGeometry& geometry, const PictureData& pic, int nSrcX, int nSrcY,
                     int nSrcWidth, int nSrcHeight, double dOpacity, DWORD dwBlendColor, int nRowFrom,
                     int nRowTo, BYTE* pRows = nullptr);

// True when the draw stores at every pixel of its rectangle a value that does
// not depend on what lay there (an unrotated, unscaled draw of opaque pixels
// without a blend colour), so that the rectangle need not hold anything
// before it. Conservative: false is always safe.
bool BlitCoversOpaquely(const BlitGeometry& geometry, const PictureData& pic, int nSrcX, int nSrcY,
                        int nSrcWidth, int nSrcHeight, double dOpacity, DWORD dwBlendColor);

// Target rows [*pTop, *pBottom) that a draw at this geometry may change, a
// few more at times but never fewer; empty when it draws nothing.
void BlitReachRows(const BlitGeometry& geometry, int* pTop, int* pBottom);

// The routine that draws a picture with these flags at this angle and
// opacity (rotated means an angle that is not 0, or that does not truncate to
// 0 for a picture without alpha).
BlitRoutine ChooseBlitRoutine(DWORD dwPicFlags, DWORD dwGeoFlags, double dAngle, double dOpacity);

// Nearest resampling of a rectangle of a 32-bit buffer (stride in pixels) to
// W x H, in a new[] buffer the caller delete[]s; null when W or H is 0 or the
// rectangle lies outside the buffer.
BYTE* ScalePixels32(const BYTE* pSource, int nStride, int nRows, int nSrcX, int nSrcY, int w, int h, int W,
                    int H);

// Fixed-point helpers, exposed for the text canvas and for tests.
// Half diagonal: truncate(sqrt((w/2)^2 + (h/2)^2)), 0 unless both are positive.
int BlitRadius(int w, int h);
// Cosine and sine scaled by q, exact at 0, 90, 180 and 270 degrees.
void BlitSinCos(double dAngle, int q, int64_t* pCos, int64_t* pSin);
// Bilinear sample at 16.16 position (x, y) of a 32-bit image; (x>>16)+1 and
// (y>>16)+1 must lie inside it.
DWORD SampleBilinear(const BYTE* pImage, int nStride, int64_t x, int64_t y);
// Pixel at (x, y) clamped into the image; its alpha cleared when clamped.
DWORD FetchClamped(const BYTE* pImage, int nWidth, int nRows, int64_t x, int64_t y);

// Off by default: the faster paths are used.
void SetBlitReferenceOnly(bool bOn);
bool IsBlitReferenceOnly();
