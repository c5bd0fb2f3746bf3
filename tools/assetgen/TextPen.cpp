/*
 * Turns GBK text into coverage masks. The text is split into one- and two-byte characters, the
 * font draws them one by one at full opacity into a zeroed BGRA buffer, and the alpha bytes become
 * the mask. Measuring and drawing share one cell rule, so a height found by FitHeight gives a mask
 * of the width Advance reported. RenderInk then trims that mask.
 */
#include "tools/assetgen/TextPen.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/base/Gbk.h"

const char* const kFaceHei = "黑体";
const char* const kFaceSong = "宋体";

std::vector<std::string> SplitGbkChars(const std::string& gbk) {
    std::vector<std::string> out;
    for (size_t i = 0; i < gbk.size();) {
        // A lead byte that ends the text has no partner and stands alone, so the step never passes
        // the end.
        const size_t n = IsGbkLead(static_cast<unsigned char>(gbk[i])) && i + 1 < gbk.size() ? 2 : 1;
        out.push_back(gbk.substr(i, n));
        i += n;
    }
    return out;
}

CTextPen::CTextPen() {
    m_font.Initialize();
}

int CTextPen::Advance(const std::string& gbk, int nHeight) {
    int w = 0;
    // At height 15 a single-byte character takes 8 and a double-byte one 15.
    for (const std::string& c : SplitGbkChars(gbk)) w += c.size() == 2 ? nHeight : (nHeight + 1) / 2;
    return w;
}

// The search stops at 6, even if the text is still too wide.
int CTextPen::FitHeight(const std::string& gbk, int nWidth, int nMaxHeight) {
    int h = nMaxHeight;
    while (h > 6 && Advance(gbk, h) > nWidth) --h;
    return h;
}

CMask CTextPen::Render(const std::string& gbk, int nHeight, int nWeight, const char* pszFace) {
    const int w = Advance(gbk, nHeight);
    CMask mask(w, nHeight);
    if (w <= 0 || nHeight <= 0) return mask;
    FontDesc desc = {};
    const size_t faceLen = std::min(std::strlen(pszFace), sizeof(desc.szFace) - 1);
    std::memcpy(desc.szFace, pszFace, faceLen);
    desc.dwColor = 0xFFFFFF;
    desc.nHeight = nHeight;
    desc.nAdvance = nHeight;
    desc.nWeight = nWeight;
    desc.nWrap = 1;
    desc.nOpacity = 255;
    m_font.SetFontDesc(&desc);
    std::vector<BYTE> bgra(static_cast<size_t>(w) * static_cast<size_t>(nHeight) * 4, 0);
    // One character at a time: no markup is read from the text, and each cell
    // lands where Advance says.
    int x = 0;
    for (const std::string& c : SplitGbkChars(gbk)) {
        m_font.DrawTextBytes(bgra.data(), w, nHeight, x, 0, c.data(), c.size());
        x += c.size() == 2 ? nHeight : (nHeight + 1) / 2;
    }
    for (size_t i = 0; i < mask.a.size(); ++i) mask.a[i] = bgra[i * 4 + 3];
    return mask;
}

CMask CTextPen::RenderInk(const std::string& gbk, int nHeight, int nWeight, const char* pszFace) {
    const CMask m = Render(gbk, nHeight, nWeight, pszFace);
    int l = 0, t = 0, r = 0, b = 0;
    if (!m.InkBounds(&l, &t, &r, &b)) return CMask();
    return m.Crop(l, t, r - l, b - t);
}
