// TextScript: the tag readers, the tags and GdiFont's two-pass line layout.
//
// Every line is laid out twice: a measuring pass finds where it breaks and
// its height (the tallest character), then a draw pass renders the same
// characters with their bottoms on the line's bottom. Measuring operations
// run the first pass only, line after line.
//
// Where the layout stops (the text always ends):
//  - a character that does not fit with wrap 0, or a line that would pass the
//    bottom of the target while drawing, ends the text;
//  - a character that cannot fit even at the start of a line (left margin +
//    advance + pitch beyond the right edge less the right margin) ends it too,
//    instead of starting empty lines for ever;
//  - a leftmargin tag moves the start of the line it is on, so the draw pass
//    may begin right of where the line was measured and end it before its
//    first character; when the line after that ends the same way, the text
//    ends (the lines that follow would all be the same);
//  - when the text ends while a line is being measured, that line is drawn up
//    to where it stopped first: an over-long label without wrap shows what fits;
//  - a text that stops measures down to the line where it stopped.
//
// Closing punctuation (。，、） and the like) never starts a wrapped line: when
// a run of it would not fit after the character before it, that character
// goes down to the next line with it.
#include "engine/graphics/TextScript.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/EngineTypes.h"
#include "engine/core/EngineUtil.h"
#include "engine/graphics/GdiFont.h"

using namespace std::string_view_literals;

namespace {

constexpr size_t kTagBuffer = 256;

// Full-width marks that close what comes before them.
constexpr std::string_view kClosingMarks = "。，、；：？！）］｝」』】》〉”’．…〕〗"sv;

bool IsClosingMark(const char* p, size_t nLeft) {
    if (TextCharBytes(p, nLeft) != 2) return false;
    for (size_t i = 0; i + 1 < kClosingMarks.size(); i += 2)
        if (kClosingMarks[i] == p[0] && kClosingMarks[i + 1] == p[1]) return true;
    return false;
}

// Whether the closing marks that follow at pText[nNext] would not all fit on
// the line after a character whose pen ends at nPen: each as the layout tries
// it, an advance and twice the pitch before the right edge. The character
// before them then starts the next line, so that no mark does.
bool ClosingMarksOverflow(const char* pText, size_t nLength, size_t nNext, int64_t nPen, const FontDesc& d,
                          int64_t nRight) {
    const int64_t step = static_cast<int64_t>(d.nAdvance) + 2 * static_cast<int64_t>(d.nPitch);
    for (size_t i = nNext; i < nLength && IsClosingMark(pText + i, nLength - i); i += 2) {
        if (nPen + step > nRight) return true;
        nPen += step;
    }
    return false;
}

bool IsBlank(char c) {
    return c == ' ';
}

}  // namespace

size_t FindTagEnd(const char* pText, size_t nLength, size_t pos, size_t nMaxDistance) {
    for (size_t d = 1; d <= nMaxDistance && pos + d < nLength; ++d) {
        const char c = pText[pos + d];
        if (c == '\0') return 0;
        if (c == '>') return d;
    }
    return 0;
}

std::string_view ReadName(const char* p, size_t* pConsumed) {
    size_t i = 0;
    while (p[i] == ' ' || p[i] == ';') ++i;
    const size_t start = i;
    while (p[i] != '\0' && p[i] != '=' && p[i] != ';') ++i;
    *pConsumed = i;
    return std::string_view(p + start, i - start);
}

std::string_view ReadValue(const char* p, size_t* pConsumed) {
    size_t i = 0;
    while (p[i] == ' ' || p[i] == '=') ++i;
    const size_t start = i;
    while (p[i] != '\0' && p[i] != ';') ++i;
    *pConsumed = i;
    return std::string_view(p + start, i - start);
}

std::string_view ReadUntil(const char* p, size_t* pPos, char separator) {
    size_t i = *pPos;
    while (IsBlank(p[i])) ++i;
    const size_t start = i;
    while (p[i] != '\0' && p[i] != separator && p[i] != '>') ++i;
    *pPos = i;
    return std::string_view(p + start, i - start);
}

int ParseTagInt(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// ------------------------------------------------------------------ tags

int GdiFont::ApplyTag(const char* pTag, int nLength) {
    if (!pTag || nLength <= 0) return 0;
    char buf[kTagBuffer] = {};
    const size_t n = std::min(static_cast<size_t>(nLength), kTagBuffer - 1);
    std::memcpy(buf, pTag, n);
    ToLowerAscii(buf);
    size_t pos = 0;
    const std::string_view prefix = ReadUntil(buf, &pos, ':');
    // Script tags were kept in a list nothing read; they are only accepted now.
    if (prefix == "script"sv || prefix == "//"sv) return 1;
    pos = 0;
    int applied = 0;
    while (pos < n) {
        size_t used = 0;
        const std::string_view name = ReadName(buf + pos, &used);
        pos += used;
        std::string_view value;
        if (pos < n) {
            value = ReadValue(buf + pos, &used);
            pos += used;
        }
        if (!ApplyStyle(name, value)) return applied;
        applied = 1;
    }
    return applied;
}

int GdiFont::ApplyStyle(std::string_view name, std::string_view value) {
    FontDesc& d = m_desc;
    if (name == "color"sv || name == "c"sv) {
        m_savedDesc.dwColor = d.dwColor;
        SetTextColor(static_cast<COLORREF>(ParseTagInt(value)));
    } else if (name == "rgb"sv) {
        std::vector<CString> parts;
        if (SplitList(std::string(value).c_str(), parts) != 3) return 0;
        const auto part = [&](size_t i) {
            return static_cast<COLORREF>(ParseTagInt(parts[i].GetString()) & 255);
        };
        m_savedDesc.dwColor = d.dwColor;
        SetTextColor(part(0) | part(1) << 8 | part(2) << 16);
    } else if (name == "/color"sv) {
        SetTextColor(m_savedDesc.dwColor);
    } else if (name == "size"sv) {
        SetFontHeight(ParseTagInt(value));
    } else if (name == "/size"sv) {
        SetFontHeight(m_savedDesc.nHeight);
    } else if (name == "fontname"sv) {
        const CString face = ExtractQuoted(std::string(value).c_str());
        SetFont(d.nHeight, d.nWeight, face.GetString(), 0, 0);
    } else if (name == "/fontname"sv) {
        const FontDesc saved = m_savedDesc;
        SetFont(d.nHeight, d.nWeight, saved.szFace, 0, 0);
    } else if (name == "bold"sv) {
        SetFont(d.nHeight, value.empty() ? 700 : ParseTagInt(value), d.szFace, 0, 0);
    } else if (name == "/bold"sv) {
        SetFont(d.nHeight, m_savedDesc.nWeight, d.szFace, 0, 0);
    } else if (name == "underline"sv || name == "/underline"sv) {
        SetFont(d.nHeight, d.nWeight, d.szFace, d.nItalic, name == "underline"sv ? 1 : 0);
    } else if (name == "italic"sv || name == "/italic"sv) {
        SetFont(d.nHeight, d.nWeight, d.szFace, name == "italic"sv ? 1 : 0, d.nUnderline);
    } else if (name == "rowspace"sv) {
        d.nRowSpace = ParseTagInt(value);
    } else if (name == "/rowspace"sv) {
        d.nRowSpace = m_savedDesc.nRowSpace;
    } else if (name == "pitch"sv) {
        d.nPitch = ParseTagInt(value);
    } else if (name == "/pitch"sv) {
        d.nPitch = m_savedDesc.nPitch;
    } else if (name == "rightmargin"sv) {
        d.nRightMargin = ParseTagInt(value);
    } else if (name == "/rightmargin"sv) {
        d.nRightMargin = m_savedDesc.nRightMargin;
    } else if (name == "leftmargin"sv) {
        d.nLeftMargin = ParseTagInt(value);
        if (d.nLeftMargin > m_nLineStartX) m_nLineStartX = d.nLeftMargin;
    } else if (name == "/leftmargin"sv) {
        d.nLeftMargin = m_savedDesc.nLeftMargin;
    } else if (name == "break"sv) {
        m_nPenX = static_cast<int64_t>(m_nTargetWidth) - d.nRightMargin;
    } else {
        return 0;
    }
    return 1;
}

// ------------------------------------------------------------------ layout

void GdiFont::DrawText(BYTE* pTarget, int nWidth, int nHeight, int x, int y, const char* pszText) {
    Layout(pTarget, nWidth, nHeight, x, y, pszText, pszText ? std::strlen(pszText) : 0, false);
}

void GdiFont::DrawTextBytes(BYTE* pTarget, int nWidth, int nHeight, int x, int y, const char* pText,
                            size_t nLength) {
    Layout(pTarget, nWidth, nHeight, x, y, pText, pText ? strnlen(pText, nLength) : 0, false);
}

void GdiFont::MeasureText(int x, int y, const char* pszText, int* pWidth, int* pHeight) {
    Layout(nullptr, 9999999, 999999, x, y, pszText, pszText ? std::strlen(pszText) : 0, true);
    if (pWidth) *pWidth = GetMaxX();
    if (pHeight) *pHeight = GetBottom();
}

int GdiFont::MeasureHeight(int nWidth, const char* pszText) {
    Layout(nullptr, nWidth, 999999, 0, 0, pszText, pszText ? std::strlen(pszText) : 0, true);
    return GetBottom();
}

void GdiFont::Layout(BYTE* pTarget, int nWidth, int nHeight, int x, int y, const char* pText, size_t nLength,
                     bool bMeasureOnly) {
    m_pTarget = pTarget;
    m_nTargetWidth = nWidth;
    m_nTargetHeight = nHeight;
    m_bMeasureOnly = bMeasureOnly;
    m_pText = pText;
    m_nLength = nLength;
    // Reset before the early return, so measuring such a text answers 0, not
    // the size of the text before it.
    m_nMaxX = 0;
    m_nBottom = 0;
    if (m_desc.nHeight >= kFontDibHeight || !pText) return;
    m_nIndex = 0;
    m_nPenX = x;
    m_nLineTop = y;
    m_savedDesc = m_desc;
    m_desc.nAdvance = m_desc.nHeight;
    m_nHalfAdvance = (m_desc.nHeight + 1) / 2;
    if (m_desc.nLeftMargin >= 1 && m_nPenX < m_desc.nLeftMargin) m_nPenX = m_desc.nLeftMargin;
    m_nLineStartX = m_nPenX;
    m_nLineHeight = 1;
    m_nLineBottom = m_nLineTop + 1;
    m_nLineStartIndex = 0;
    m_bDrawPass = false;
    m_nStopIndex = SIZE_MAX;
    m_bEmptyDrawnLine = false;
    m_lineStartDesc = m_desc;
    // With wrap on, a character that fits but is followed by closing marks
    // that do not goes down with them, unless it starts its line or is a
    // closing mark itself.
    auto pushedDown = [&](size_t nBytes, int64_t nWidthWithPitch) {
        if (m_desc.nWrap == 0 || m_nPenX == m_nLineStartX ||
            IsClosingMark(pText + m_nIndex, nLength - m_nIndex))
            return false;
        return ClosingMarksOverflow(pText, nLength, m_nIndex + nBytes, m_nPenX + nWidthWithPitch, m_desc,
                                    static_cast<int64_t>(nWidth) - m_desc.nRightMargin);
    };
    for (;;) {
        if (m_nIndex >= nLength) {
            m_nBottom = m_nLineBottom;
            return;
        }
        if (m_bDrawPass && m_nIndex == m_nStopIndex) {
            m_nBottom = m_nLineBottom;
            break;
        }
        const char c = pText[m_nIndex];
        const int64_t right = static_cast<int64_t>(nWidth) - m_desc.nRightMargin;
        if (TextCharBytes(pText + m_nIndex, nLength - m_nIndex) == 1) {
            if (c == '\n') {
                ++m_nIndex;
                EndLine();
                continue;
            }
            if (c == '<') {
                const size_t d = FindTagEnd(pText, nLength, m_nIndex, kTagBuffer);
                if (d > 1 && ApplyTag(pText + m_nIndex + 1, static_cast<int>(d - 1))) {
                    m_nIndex += d + 1;
                    if (m_nPenX < static_cast<int64_t>(nWidth) - m_desc.nRightMargin) {
                        if (m_nIndex >= nLength && !m_bMeasureOnly && !m_bDrawPass) EndLine();
                        continue;
                    }
                    EndLine();
                    continue;
                }
            }
            const int64_t advance = m_nHalfAdvance, pitch = m_desc.nPitch;
            if (m_nPenX + advance + pitch > right || pushedDown(1, advance + pitch)) {
                if (CannotPlace(advance, advance + pitch)) break;
                continue;
            }
            if (m_nPenX != m_nLineStartX) m_nPenX += pitch;
            DrawGlyph(pTarget, nWidth, nHeight, &m_nPenX, m_nLineBottom - m_desc.nHeight, pText + m_nIndex,
                      1);
        } else {
            const int64_t advance = m_desc.nAdvance, pitch = 2 * static_cast<int64_t>(m_desc.nPitch);
            if (m_nPenX + advance + pitch > right || pushedDown(2, advance + pitch)) {
                if (CannotPlace(advance, advance + pitch)) break;
                continue;
            }
            if (m_nPenX != m_nLineStartX) m_nPenX += pitch;
            DrawGlyph(pTarget, nWidth, nHeight, &m_nPenX, m_nLineBottom - m_desc.nHeight, pText + m_nIndex,
                      2);
            ++m_nIndex;
        }
        ++m_nIndex;
        m_nMaxX = std::max(m_nMaxX, m_nPenX + m_desc.nRightMargin);
        if (m_nIndex == nLength && !m_bDrawPass && !m_bMeasureOnly) EndLine();
    }
    // Stopped: the style the text began with comes back.
    const FontDesc saved = m_savedDesc;
    SetFontDesc(&saved);
}

// The character at the index does not fit on this line. Answers true when the
// text ends here (the bottom is then that of the last line it reached), false
// when the same character is to be taken again.
bool GdiFont::CannotPlace(int64_t nAdvance, int64_t nAdvanceWithPitch) {
    const size_t index = m_nIndex;
    const bool bMeasuring = !m_bDrawPass && !m_bMeasureOnly;
    const int64_t right = static_cast<int64_t>(m_nTargetWidth) - m_desc.nRightMargin;
    const bool bStop =
        m_desc.nWrap == 0 ||
        (m_bDrawPass && m_nLineTop + m_desc.nHeight + m_nLineHeight + m_desc.nRowSpace > m_nTargetHeight) ||
        // No line could ever hold it.
        (index == m_nLineStartIndex && m_desc.nLeftMargin + nAdvanceWithPitch > right) ||
        // A second line in a row drawn without a character: the next would be the same again.
        (m_bDrawPass && index == m_nLineStartIndex && m_bEmptyDrawnLine);
    if (!bStop) {
        const int64_t bottom = m_nLineBottom;
        EndLine();
        if (m_nPenX + nAdvance <= m_nTargetWidth) return false;
        if (!bMeasuring) {
            m_nBottom = bottom;
            return true;
        }
        // The measured line was rewound for drawing: draw it, then stop.
        m_nStopIndex = index;
        return false;
    }
    if (!bMeasuring) {
        m_nBottom = m_nLineBottom;
        return true;
    }
    // Stopping while a line is measured: draw the line up to here first.
    m_nStopIndex = index;
    EndLine();
    return false;
}

void GdiFont::EndLine() {
    if (m_bMeasureOnly || m_bDrawPass) {
        if (m_bDrawPass) m_bEmptyDrawnLine = m_nIndex == m_nLineStartIndex;
        m_nLineTop += m_nLineHeight + m_desc.nRowSpace;
        m_nPenX = m_desc.nLeftMargin;
        m_nLineStartX = m_nPenX;
        if (m_bMeasureOnly) {
            m_nLineHeight = 1;
        } else {
            m_nLineHeight = m_desc.nHeight;
            m_nStopIndex = SIZE_MAX;
        }
        m_nLineBottom = m_nLineTop + m_nLineHeight;
        m_nLineStartIndex = m_nIndex;
        m_lineStartDesc = m_desc;
        m_bDrawPass = false;
        return;
    }
    // The line has been measured: draw it.
    m_bDrawPass = true;
    RewindLine();
}

void GdiFont::RewindLine() {
    m_nIndex = m_nLineStartIndex;
    m_nPenX = m_nLineStartX;
    const FontDesc lineStart = m_lineStartDesc;
    SetFontDesc(&lineStart);
}
