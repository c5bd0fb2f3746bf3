// The GDI the paint module and the fonts use: window and memory device
// contexts, 32-bit bitmaps (compatible bitmaps and DIB sections with their
// bits), SelectObject, BitBlt and StretchBlt with SRCCOPY, GetDIBits, and the
// painting calls (InvalidateRect, BeginPaint, EndPaint, ValidateRect).
//
// Pixels are 32-bit words 0xAARRGGBB in memory order blue, green, red, alpha.
// A copy to a window's DC lands in its top-level window's SDL surface (the
// software path) and the changed rectangles alone are presented when the DC
// is released (EndPaint, ReleaseDC) or the loop goes idle.
//
// Other object kinds (fonts of platform/font) derive from PlatGdiObject with
// their own type; a DC keeps one selected object per type.
#pragma once

#include <vector>

#include "platform/win/WinDefs.h"

inline constexpr DWORD OBJ_PEN = 1;
inline constexpr DWORD OBJ_BRUSH = 2;
inline constexpr DWORD OBJ_DC = 3;
inline constexpr DWORD OBJ_FONT = 6;
inline constexpr DWORD OBJ_BITMAP = 7;
inline constexpr DWORD OBJ_MEMDC = 10;

// Base of every object a DC can select. Delete with DeleteObject.
struct PlatGdiObject {
    explicit PlatGdiObject(DWORD type) : dwType(type) {}
    virtual ~PlatGdiObject() = default;
    PlatGdiObject(const PlatGdiObject&) = delete;
    PlatGdiObject& operator=(const PlatGdiObject&) = delete;
    const DWORD dwType;
    PlatDC* pSelectedIn = nullptr;  // the DC it is selected into, if any
    bool bStock = false;            // stock objects are never deleted
};

// A 32-bit bitmap. DIB sections hand out their bits; the others are reached
// through SetBitmapBits and GetBitmapBits.
struct PlatBitmap : PlatGdiObject {
    PlatBitmap() : PlatGdiObject(OBJ_BITMAP) {}
    int nWidth = 0;
    int nHeight = 0;
    bool bDib = false;
    bool bBottomUp = false;       // rows in memory from the bottom up
    std::vector<uint32_t> store;  // the pixels, rows in memory order
};

// ---- records ----------------------------------------------------------------

inline constexpr DWORD BI_RGB = 0;
inline constexpr UINT DIB_RGB_COLORS = 0;

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;  // negative: rows top-down
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};

struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;  // DIB sections only
};

inline constexpr DWORD SRCCOPY = 0x00CC0020;

inline constexpr int HORZRES = 8;
inline constexpr int VERTRES = 10;
inline constexpr int BITSPIXEL = 12;
inline constexpr int PLANES = 14;
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;

inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;
inline constexpr int GM_COMPATIBLE = 1;
inline constexpr int GM_ADVANCED = 2;

// ---- device contexts --------------------------------------------------------

// A window DC draws into the window's client area (children excluded with
// WS_CLIPCHILDREN); GetDC(null) is the screen's, which draws nothing.
HDC GetDC(HWND hWnd);
int ReleaseDC(HWND hWnd, HDC hDC);
// A memory DC starts with a 1 x 1 stock bitmap selected.
HDC CreateCompatibleDC(HDC hDC);
// Deselects its objects (they stay alive) and frees the DC.
BOOL DeleteDC(HDC hDC);
// The previous object of that type, or null (a bitmap already selected
// elsewhere, a window DC given a bitmap, an unknown object).
HGDIOBJ SelectObject(HDC hDC, HGDIOBJ hObject);
HGDIOBJ GetCurrentObject(HDC hDC, UINT uType);
// FALSE for an object still selected into a DC; stock objects stay.
BOOL DeleteObject(HGDIOBJ hObject);
int GetDeviceCaps(HDC hDC, int nIndex);

COLORREF SetTextColor(HDC hDC, COLORREF color);
COLORREF GetTextColor(HDC hDC);
COLORREF SetBkColor(HDC hDC, COLORREF color);
COLORREF GetBkColor(HDC hDC);
int SetBkMode(HDC hDC, int mode);
int GetBkMode(HDC hDC);
int SetGraphicsMode(HDC hDC, int iMode);
int GetGraphicsMode(HDC hDC);

// ---- bitmaps ---------------------------------------------------------------------

// 32-bit, top-down, zeroed (whatever DC is given). At most 16384 pixels a side
// and 256 MiB.
HBITMAP CreateCompatibleBitmap(HDC hDC, int cx, int cy);
// 32 bits per pixel and BI_RGB only; a positive height gives rows bottom-up.
HBITMAP CreateDIBSection(HDC hDC, const BITMAPINFO* pbmi, UINT usage, void** ppvBits, HANDLE hSection,
                         DWORD offset);
LONG SetBitmapBits(HBITMAP hbm, DWORD cb, const void* pvBits);
LONG GetBitmapBits(HBITMAP hbm, LONG cb, LPVOID lpvBits);
// Bitmaps fill a BITMAP; answers the bytes written, 0 on failure.
int GetObject(HGDIOBJ h, int c, LPVOID pv);
// Rows of the bitmap into lpvBits in the 32-bit layout lpbmi asks for (its
// height's sign chooses the order); scan lines count from the bottom as in
// GDI. With lpvBits null fills in the header. Answers the lines copied.
int GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, BITMAPINFO* lpbmi, UINT usage);

// ---- copies ------------------------------------------------------------------------

// SRCCOPY only; clipped to both DCs. Either DC may be a window's.
BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop);
// Nearest-pixel scaling; positive sizes only.
BOOL StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc,
                int wSrc, int hSrc, DWORD rop);

// ---- painting ------------------------------------------------------------------------

// Adds the rectangle (client coordinates; null: the whole client area) to the
// window's update region; WM_PAINT follows when the thread's queue is idle.
BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase);
BOOL ValidateRect(HWND hWnd, const RECT* lpRect);
BOOL GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase);
// Takes the update region (sending WM_ERASEBKGND when asked), validates it and
// answers a DC clipped to it.
HDC BeginPaint(HWND hWnd, PAINTSTRUCT* lpPaint);
BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint);
// Handles a pending WM_PAINT of the window at once.
BOOL UpdateWindow(HWND hWnd);

// ---- rectangles --------------------------------------------------------------------------

BOOL SetRect(LPRECT lprc, int left, int top, int right, int bottom);
BOOL IsRectEmpty(const RECT* lprc);
BOOL IntersectRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2);
BOOL UnionRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2);
BOOL OffsetRect(LPRECT lprc, int dx, int dy);
BOOL PtInRect(const RECT* lprc, POINT pt);
