// The font, its description and the drawing of one character.
#include "engine/graphics/GdiFont.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/core/EngineUtil.h"
#include "platform/base/Gbk.h"

// Keeps the current font description and draws one character at a time into a 32-bit pixel buffer.
// Glyph shapes come from a replaceable glyph source: SetFont records the description and selects
// it there, and DrawGlyph then asks for coverage and blends it in the text colour. A source has to
// be installed through Initialize before anything is drawn; without one, DrawGlyph still advances
// the pen and grows the line height. Face names are cut to 31 bytes and zero-filled, so they can
// be compared as strings.
void CopyFace(char (&out)[32], const char* pszFace) {
    const char* face = pszFace ? pszFace : "";
    const size_t n = GbkSafeCut(face, std::strlen(face), sizeof(out) - 1);
    std::memcpy(out, face, n);
    std::memset(out + n, 0, sizeof(out) - n);
}

GdiFont::GdiFont()
    : m_nHalfAdvance(0),
      m_desc(),
      m_savedDesc(),
      m_bHasFont(false),
      m_colorBytes(),
      m_pTarget(nullptr),
      m_nTargetWidth(0),
      m_nTargetHeight(0),
      m_pText(nullptr),
      m_nLength(0),
      m_nPenX(0),
      m_nLineTop(0),
      m_nLineHeight(0),
      m_nLineBottom(0),
      m_nIndex(0),
      m_nLineStartIndex(0),
      m_nLineStartX(0),
      m_bDrawPass(false),
      m_bMeasureOnly(false),
      m_nStopIndex(SIZE_MAX),
      m_bEmptyDrawnLine(false),
      m_nMaxX(0),
      m_nBottom(0),
      m_lineStartDesc(),
      m_lock(1, 1) {}

GdiFont::~GdiFont() = default;

int GdiFont::Initialize() {
    return InitializeWith(CreateFreeTypeGlyphSource());
}

// Takes ownership of the source. A null source is logged and shown to the user, yet the result is
// still 0, so the return value does not tell the two cases apart.
int GdiFont::InitializeWith(std::unique_ptr<IGlyphSource> pSource) {
    m_desc = FontDesc();
    m_pSource = std::move(pSource);
    // Clearing this makes the next SetFont select into the new source even when the description is
    // unchanged.
    m_bHasFont = false;
    if (!m_pSource) {
        WriteDailyLog("字体创建错误，m_hBitmap==NULL||m_data==NULL");
        ShowLastErrorBox("字体创建");
    }
    SetTextColor(kFontInitialColor);
    m_desc.nPitch = 0;
    m_desc.nRowSpace = 0;
    m_lineStartDesc = FontDesc();
    return 0;
}

int GdiFont::Release() {
    const int had = m_pSource ? 1 : 0;
    m_pSource.reset();
    m_bHasFont = false;
    return had;
}

void GdiFont::SelectIntoSource() {
    if (!m_pSource) return;
    PlatFontSpec spec;
    std::memcpy(spec.szFace, m_desc.szFace, sizeof(spec.szFace));
    spec.szFace[sizeof(spec.szFace) - 1] = '\0';
    spec.nHeight = m_desc.nHeight;
    spec.nWeight = m_desc.nWeight;
    spec.bItalic = m_desc.nItalic;
    spec.bUnderline = m_desc.nUnderline;
    spec.dwCharSet = PLAT_GB2312_CHARSET;
    m_pSource->SelectFont(spec);
}

int GdiFont::SetFont(int nHeight, int nWeight, const char* pszFace, int nItalic, int nUnderline) {
    char face[32];
    CopyFace(face, pszFace);
    // The return value is 0 when nothing changes, otherwise the new half advance.
    if (m_bHasFont && m_desc.nHeight == nHeight && m_desc.nWeight == nWeight && m_desc.nItalic == nItalic &&
        m_desc.nUnderline == nUnderline && std::strcmp(m_desc.szFace, face) == 0) {
        return 0;
    }
    nHeight = std::min(kFontDibHeight, nHeight);
    m_desc.nHeight = nHeight;
    m_desc.nAdvance = nHeight;
    m_desc.nWeight = nWeight;
    m_desc.nItalic = nItalic;
    m_desc.nUnderline = nUnderline;
    std::memcpy(m_desc.szFace, face, sizeof(face));
    SelectIntoSource();
    m_bHasFont = true;
    // Advance of a one-byte character, rounded up: 15 gives 8, and 16 also gives 8.
    m_nHalfAdvance = (m_desc.nAdvance + 1) / 2;
    return m_nHalfAdvance;
}

void GdiFont::SetFontHeight(int nHeight) {
    // Italic and underline are switched off here; weight and face are kept.
    SetFont(nHeight, m_desc.nWeight, m_desc.szFace, 0, 0);
}

void GdiFont::SetTextColor(COLORREF color) {
    m_desc.dwColor = color;
    // Stored blue first to match the target's byte order: 0x00112233 becomes 11, 22, 33, 00.
    m_colorBytes[0] = static_cast<BYTE>(color >> 16);
    m_colorBytes[1] = static_cast<BYTE>(color >> 8);
    m_colorBytes[2] = static_cast<BYTE>(color);
    m_colorBytes[3] = static_cast<BYTE>(color >> 24);
}

void GdiFont::SetFontDesc(const FontDesc* pDesc) {
    if (!pDesc) return;
    FontDesc desc = *pDesc;
    desc.szFace[sizeof(desc.szFace) - 1] = '\0';
    SetFont(desc.nHeight, desc.nWeight, desc.szFace, desc.nItalic, desc.nUnderline);
    SetTextColor(desc.dwColor);
    // Whole assignment last, because SetFont and SetTextColor do not carry over fields such as
    // nOpacity, nPitch and nRowSpace. It also restores the unclamped height, so DrawGlyph limits
    // the rows again.
    m_desc = desc;
}

void GdiFont::GetFontDesc(FontDesc* pOut) const {
    if (pOut) *pOut = m_desc;
}

void GdiFont::Lock() {
    // The methods defined here do not take the lock themselves; a caller sharing the font holds it
    // around its whole sequence of calls.
    m_lock.Wait(INFINITE);
}

void GdiFont::Unlock() {
    m_lock.Release();
}

void GdiFont::DrawGlyph(BYTE* pTarget, int nWidth, int nHeight, int64_t* pPenX, int64_t y, const char* pChar,
                        int nBytes) {
    const int advance = nBytes == 1 ? m_nHalfAdvance : m_desc.nAdvance;
    // Runs when only measuring too, and for spaces, so both passes get the same line height. It
    // only grows here.
    if (m_desc.nHeight > m_nLineHeight) {
        m_nLineHeight = m_desc.nHeight;
        m_nLineBottom = m_nLineTop + m_nLineHeight;
    }
    // An underlined space goes on to be rendered, since its line must show.
    if (nBytes == 1 && pChar[0] == ' ' && !m_desc.nUnderline) {
        *pPenX += advance;
        return;
    }
    if (m_bDrawPass && pTarget && m_pSource) {
        // The glyph DIB is 300 x 300: nothing of a character reaches beyond it.
        const int rows = std::min(m_desc.nHeight, kFontDibHeight);
        const int cols = std::min(advance, 2 * kFontDibHalfWidth);
        // Only the part of the cell inside the target is read.
        const int64_t penX = *pPenX;
        // With y = -5 and 20 rows, drawing starts at glyph row 5, so y + r is never negative
        // below.
        const int64_t r0 = std::max<int64_t>(0, -y), r1 = std::min<int64_t>(rows, nHeight - y);
        const int64_t k0 = std::max<int64_t>(0, -penX), k1 = std::min<int64_t>(cols, nWidth - penX);
        const BYTE* pCoverage =
            r0 < r1 && k0 < k1 ? m_pSource->RenderGlyph(pChar, nBytes, cols, rows) : nullptr;
        if (pCoverage) {
            const int opacity = m_desc.nOpacity;
            for (int64_t r = r0; r < r1; ++r) {
                const BYTE* src = pCoverage + r * cols;
                BYTE* row = pTarget + static_cast<size_t>(y + r) * static_cast<size_t>(nWidth) * 4;
                for (int64_t k = k0; k < k1; ++k) {
                    if (src[k] == 0) continue;
                    int64_t a = src[k];
                    // Coverage 200 at opacity 128 gives 100. Opacity 255 skips this because the
                    // shift would turn 255 into 254.
                    if (opacity != 255) a = a * opacity >> 8;
                    BYTE* p = row + (penX + k) * 4;
                    if (p[3] != 0) {
                        for (int i = 0; i < 3; ++i) {
                            // The weights sum to 255 but the shift divides by 256, so colour 200
                            // at full coverage over 0 gives 199.
                            p[i] = static_cast<BYTE>((m_colorBytes[i] * a + p[i] * (255 - a)) >> 8);
                        }
                        p[3] = static_cast<BYTE>(std::max<int64_t>(p[3], a));
                    } else {
                        // A pixel with zero alpha has no colour worth mixing, so the text colour
                        // is stored whole and coverage becomes its alpha.
                        p[0] = m_colorBytes[0];
                        p[1] = m_colorBytes[1];
                        p[2] = m_colorBytes[2];
                        p[3] = static_cast<BYTE>(a);
                    }
                }
            }
        }
    }
    *pPenX += advance;
}

int GdiFont::GetMaxX() const {
    // The extent is kept in 64 bits; values beyond int saturate instead of wrapping.
    return static_cast<int>(std::clamp<int64_t>(m_nMaxX, INT32_MIN, INT32_MAX));
}

int GdiFont::GetBottom() const {
    return static_cast<int>(std::clamp<int64_t>(m_nBottom, INT32_MIN, INT32_MAX));
}
