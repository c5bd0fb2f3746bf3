// Screenshots as JPEG files. The picture is the game window's own back
// buffer, never the desktop, which would show other programs' windows.
// The encoding is libjpeg's (the 6b interface).
#pragma once

#include <functional>
#include <vector>

#include "platform/base/WinTypes.h"

// A picture in device-independent bitmap form: 32 bits per pixel as blue,
// green, red, unused; or 16 bits per pixel as 5-5-5 words. Rows are
// nRowBytes apart, the top row first when bTopDown, else the bottom row first
// (as GetDIBits gives them).
struct ScreenBits {
    const BYTE* pBits = nullptr;
    int nWidth = 0;
    int nHeight = 0;
    int nBitsPerPixel = 0;
    int nRowBytes = 0;
    BOOL bTopDown = FALSE;
};

// Where the screenshot comes from: fills the description of the window's back
// buffer (valid until the caller returns) or answers FALSE when there is none.
typedef std::function<BOOL(ScreenBits* pBits)> ScreenCaptureSource;
// An empty function removes the source.
void SetScreenCaptureSource(ScreenCaptureSource source);

// The byte a 5-bit colour field stands for: 0 for 0, 255 for 31, 8 x (v + 1) between.
BYTE Expand5To8(int v);

// Largest side of a picture that is converted or encoded (pixels).
constexpr int SCREEN_MAX_SIDE = 16384;

// Converts to 3 bytes per pixel (red, green, blue) without row padding, the
// bottom row first, as JpegFile takes it. FALSE (and nothing written) for
// another depth, a size outside 1..SCREEN_MAX_SIDE or rows shorter than their pixels.
BOOL ConvertScreenBits(const ScreenBits& bits, std::vector<BYTE>* pRgb);

// Captures the back buffer through the source and writes it to pszPath as a
// JPEG of that quality (the callers pass 75). FALSE when there is no source,
// the depth is neither 16 nor 32 bits, or the file could not be written.
BOOL SaveScreenToJpeg(const char* pszPath, int nQuality);

// Writes width x height RGB pixels (3 bytes each, rows unpadded, the bottom
// row first) as a baseline JPEG of that quality, replacing any file of that
// name. A file that cannot be opened is reported in a message box; a write
// that fails leaves the old file as it was. FALSE on either, or for a null
// buffer or a size outside 1..SCREEN_MAX_SIDE.
BOOL JpegFile(const char* pszFileName, const BYTE* pRgb, int nWidth, int nHeight, int nQuality);
