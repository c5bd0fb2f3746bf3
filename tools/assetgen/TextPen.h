// Text for the generator's pictures, drawn by the engine's own font (GdiFont
// over the CJK faces) into coverage masks. The cells follow the engine's
// layout: a single-byte character is (height + 1) / 2 wide, a double-byte one
// height wide.
#pragma once

#include <string>

#include "engine/graphics/GdiFont.h"
#include "tools/assetgen/Raster.h"

// GBK face names.
extern const char* const kFaceHei;   // 黑体: the sans face, for captions and tile glyphs
extern const char* const kFaceSong;  // 宋体

class CTextPen {
public:
    CTextPen();
    CTextPen(const CTextPen&) = delete;
    CTextPen& operator=(const CTextPen&) = delete;

    // Width of the text's cells at a height.
    static int Advance(const std::string& gbk, int nHeight);
    // The text's cells, one line, as coverage (Advance x height).
    CMask Render(const std::string& gbk, int nHeight, int nWeight, const char* pszFace);
    // The same cropped to its ink; an empty mask for a blank text.
    CMask RenderInk(const std::string& gbk, int nHeight, int nWeight, const char* pszFace);
    // The largest height (up to nMaxHeight) whose cells fit nWidth.
    static int FitHeight(const std::string& gbk, int nWidth, int nMaxHeight);

private:
    GdiFont m_font;
};

// Characters of a GBK text, each one or two bytes.
std::vector<std::string> SplitGbkChars(const std::string& gbk);
