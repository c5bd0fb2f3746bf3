// What each kind of data line draws. A painter gets the line and the pen and
// fills every frame; nothing here reads a clock or an unseeded random source,
// so a line always gives the same pixels.
#pragma once

#include <string>
#include <vector>

#include "platform/base/WinTypes.h"
#include "tools/assetgen/AssetSpec.h"
#include "tools/assetgen/Raster.h"
#include "tools/assetgen/TextPen.h"

struct AssetPicture {
    int nWidth = 0;
    int nHeight = 0;
    std::vector<CRaster> frames;
    std::vector<DWORD> delays;  // empty: no delay table
    bool bSlice = false;
    int nSliceX = 0;
    int nSliceY = 0;
};

// Draws the line's picture. False, with the reason, for a value the kind does
// not know (an unknown icon, style or view).
bool PaintAsset(const AssetItem& item, CTextPen& pen, AssetPicture* pOut, std::string* pError);

// The kinds' painters (Painters.cpp, Icons.cpp, Tiles.cpp, Emoticons.cpp).
// Each fills pic.frames (already sized) and answers false with a reason.
struct PaintRequest {
    const AssetItem& item;
    CTextPen& pen;
    AssetPicture& pic;
    std::string& error;

    int W() const { return pic.nWidth; }
    int H() const { return pic.nHeight; }
    int Frames() const { return static_cast<int>(pic.frames.size()); }
    Rgb Color(const char* pszKey, Rgb fallback, int nIndex = 0) const;
    const std::string& Opt(const char* pszKey) const;
    bool Fail(const std::string& why) const;
};

bool PaintIconKind(const PaintRequest& job);
// Draws a named symbol into the box (x, y, w, h) in the colour; false when the
// name is unknown. Also used on buttons.
bool DrawSymbol(CRaster& r, const std::string& name, double x, double y, double w, double h, Rgb c);
bool PaintTiles(const PaintRequest& job);
bool PaintTileBack(const PaintRequest& job);
bool PaintEmoticon(const PaintRequest& job);
bool PaintFigure(const PaintRequest& job);  // Figures.cpp
bool PaintBitmap(const PaintRequest& job);

// Shared helpers.
// Text centred on (cx, cy) by its cells, with an outline of the given width
// (0: none) in the outline colour.
void DrawCaption(CRaster& r, CTextPen& pen, const std::string& gbk, double cx, double cy, int nHeight,
                 int nWeight, Rgb ink, Rgb outline, int nOutline, double opacity = 1.0);
// The mask's ink centred in the box (x, y, w, h).
void DrawMaskCentred(CRaster& r, const CMask& ink, double x, double y, double w, double h, Rgb c,
                     double opacity = 1.0);
// A deterministic value 0..1 for the integers (no random source).
double Hash01(uint32_t a, uint32_t b, uint32_t c = 0);
