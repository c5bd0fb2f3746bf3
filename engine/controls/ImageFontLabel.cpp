/*
 * Draws text with pictures as glyphs, and numbers that can count up or down over time. SetFont and
 * AddGlyph fill m_glyphs, keyed by character code; SetText then measures the text, sizes the
 * canvas to it, draws the glyphs and aligns the canvas to the label's position. The number label
 * turns its value into a string and goes through the same SetText. CountTo posts an action whose
 * update, CountUpdate, changes the value step by step. Create or CreateDigits must come first, as
 * SetText does nothing without a canvas.
 */
#include "engine/controls/ImageFontLabel.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/core/GameCore.h"
#include "engine/core/ObjectModule.h"
#include "engine/graphics/TextObject.h"

namespace {

// The next character of a GBK text: its code and byte count; a lead byte
// with nothing after it is a one-byte character.
int NextChar(const unsigned char* p, DWORD* pCode) {
    // The bytes B0 A1 give 0xB0A1, or 45217. Testing p[1] keeps the caller from stepping over the
    // terminating zero.
    if (p[0] >= 0x81 && p[1]) {
        *pCode = static_cast<DWORD>(p[0]) * 256u + p[1];
        return 2;
    }
    *pCode = p[0];
    return 1;
}

}  // namespace

ImageFontLabel::ImageFontLabel()
    : m_pText(nullptr), m_dwStyle(0), m_nCellWidth(0), m_nCellHeight(0), m_nSpacing(0) {}

ImageFontLabel::~ImageFontLabel() = default;

void ImageFontLabel::Create(int nCellWidth, int nCellHeight, DWORD style) {
    m_nCellWidth = nCellWidth;
    m_nCellHeight = nCellHeight;
    // SetFont reads the style to decide on halving glyphs, so Create has to run before it.
    m_dwStyle = style;
    m_pText = CreateTextObject(nCellWidth, nCellHeight, kTextObjectKey);
    if (m_pText) SetBody(m_pText, LINK_FOLLOW_ALL);
}

void ImageFontLabel::AddGlyph(const char* pszCharacter, const ImageInfo* pImage) {
    if (!pszCharacter || !pImage || !*pszCharacter) return;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(pszCharacter);
    // The key must equal what NextChar yields for the same character. Pass one character only:
    // "AB" would be stored as 0x4142, a code NextChar never produces. A repeated character
    // replaces its earlier glyph.
    const DWORD code = std::strlen(pszCharacter) < 2 ? p[0] : static_cast<DWORD>(p[0]) * 256u + p[1];
    m_glyphs[code] = *pImage;
}

const ImageInfo* ImageFontLabel::FindGlyph(DWORD code) const {
    auto it = m_glyphs.find(code);
    return it == m_glyphs.end() ? nullptr : &it->second;
}

void ImageFontLabel::SetFont(const char* pszCharset, const char* pszImageName) {
    if (!pszCharset || !pszImageName) return;
    ImageInfo first;
    GetImageInfo(&first, pszImageName, 0);
    if (!first.pPicture) return;
    const int frames = first.pPicture->wFrameCount;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(pszCharset);
    // Frames are matched to characters, not bytes, so f grows by one while p moves by one or two.
    // Characters beyond the last frame get no glyph.
    for (int f = 0; *p && f < frames; ++f) {
        DWORD code = 0;
        const int n = NextChar(p, &code);
        ImageInfo glyph;
        GetImageInfo(&glyph, pszImageName, f);
        // A single-byte glyph is the left half of its frame unless proportional.
        if (n == 1 && !(m_dwStyle & kLabelProportional)) glyph.nWidth /= 2;
        m_glyphs[code] = glyph;
        p += n;
    }
}

// Spacing is counted only between characters. In fixed cells of 16 with a spacing of 2, a one-byte
// character followed by a two-byte one measures 8 + 1 + 16 = 25. The sum is kept in 64 bits and
// capped at INT_MAX.
int ImageFontLabel::MeasureText(const char* pszText) const {
    if (!pszText) return 0;
    long long width = 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(pszText);
    while (*p) {
        DWORD code = 0;
        const int n = NextChar(p, &code);
        p += n;
        const bool more = *p != 0;
        if (m_dwStyle & kLabelProportional) {
            const ImageInfo* g = FindGlyph(code);
            width += g ? g->nWidth : (n == 1 ? m_nCellWidth / 2 : m_nCellWidth);
            if (more) width += m_nSpacing;
        } else if (n == 1) {
            width += m_nCellWidth / 2 + (more ? m_nSpacing / 2 : 0);
        } else {
            width += m_nCellWidth + (more ? m_nSpacing : 0);
        }
        if (width > INT_MAX) return INT_MAX;
    }
    return static_cast<int>(width);
}

void ImageFontLabel::SetText(const char* pszText) {
    if (!m_pText) return;
    const int width = MeasureText(pszText);
    // Null or empty text measures 0: the canvas keeps its last size and is only cleared, so the
    // old text disappears.
    if (width >= 1) {
        m_pText->ResizeBuffer(width, m_nCellHeight);
        m_pText->BaseObject::Resize(width, m_nCellHeight);
    }
    m_pText->Clear();
    // The canvas is as wide as the text, so drawing starts at its left edge without a shift.
    if (width >= 1) DrawGlyphs(m_pText, 0.0, 0.0, pszText, kGlyphsFromLeft);
    Align();
}

void ImageFontLabel::DrawGlyphs(TextObject* pTarget, double x, double y, const char* pszText, DWORD flags) {
    if (!pTarget || !pszText) return;
    const long long n = static_cast<long long>(std::strlen(pszText));
    // Here n counts bytes, and a one-byte character takes half a cell. With cells of 16 and no
    // spacing, "1234" is 32 wide: the quarter shift is 4 * 16 / 4 = 16, which centres it on x,
    // while the other shift is 32, so the text ends at x. Glyph widths of the proportional style
    // are not considered.
    if (!(flags & kGlyphsFromLeft)) {
        const long long cell = m_nCellWidth + m_nSpacing;
        x -= static_cast<double>((flags & kGlyphsQuarterShift) ? n * cell / 4 : n * cell / 2);
    }
    const int iy = static_cast<int>(y);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(pszText);
    while (*p) {
        DWORD code = 0;
        const int bytes = NextChar(p, &code);
        p += bytes;
        // A character without a glyph draws nothing but still moves the pen, leaving a gap.
        const ImageInfo* g = FindGlyph(code);
        const int ix = static_cast<int>(x);
        if (m_dwStyle & kLabelProportional) {
            if (g) {
                pTarget->DrawImage(g, ix, iy, static_cast<int>(g->nWidth), static_cast<int>(g->nHeight), 0.0,
                                   1.0);
                x += static_cast<double>(g->nWidth + m_nSpacing);
            } else if (bytes == 1) {
                x += m_nCellWidth / 2 + m_nSpacing / 2;
            } else {
                x += m_nCellWidth + m_nSpacing;
            }
        } else if (bytes == 1) {
            // In the fixed style the image is stretched to its cell, whatever its own size.
            if (g) pTarget->DrawImage(g, ix, iy, m_nCellWidth / 2, m_nCellHeight, 0.0, 1.0);
            x += m_nCellWidth / 2 + m_nSpacing / 2;
        } else {
            if (g) pTarget->DrawImage(g, ix, iy, m_nCellWidth, m_nCellHeight, 0.0, 1.0);
            x += m_nCellWidth + m_nSpacing;
        }
    }
    pTarget->Refresh();
}

void ImageFontLabel::Align() {
    if (!m_pText) return;
    // The label's own position is the anchor. Control::GetX could answer with the body's shifted
    // position, and each further call would then shift it again.
    const double x = BaseObject::GetX(), y = BaseObject::GetY();
    const double half = m_pText->GetWidth() / 2;
    // SetPos takes the centre: with x 100 and a width of 60, the left-end style puts the body at
    // 130 so that its left edge stays at 100, and the right-end style puts it at 70. Left wins if
    // both bits are set.
    if (m_dwStyle & kLabelLeftEnd) {
        m_pText->SetPos(x + half, y);
    } else if (m_dwStyle & kLabelRightEnd) {
        m_pText->SetPos(x - half, y);
    } else {
        m_pText->SetPos(x, y);
    }
    m_pText->Refresh();
}

void ImageFontLabel::MoveBy(double dx, double dy) {
    Control::MoveBy(dx, dy);
    // Align sets the body's place from the anchor instead of adding to it, so the move is not
    // applied twice.
    Align();
}

// ---------------------------------------------------------------- numbers

namespace {

// Written into the action record by CountTo; step is always at least 1, and the direction is
// chosen in CountUpdate.
struct CountParams {
    int target;
    int step;
};

// One step of the count; finished (the end record goes out) on the target.
int CountUpdate(BaseObject* pTarget, void* pParams, GameCore*, DWORD) {
    ImageNumberLabel* label = dynamic_cast<ImageNumberLabel*>(pTarget);
    if (!label) return 1;
    const CountParams* cp = static_cast<const CountParams*>(pParams);
    // The value is read anew each time, so a SetValue during the count simply continues from
    // there. The 64-bit type keeps the distance from overflowing.
    const long long value = label->GetValue();
    const long long distance = value > cp->target ? value - cp->target : cp->target - value;
    // The last step is shortened to land exactly on the target: from 0 to 25 by 10 the label shows
    // 10, 20, 25.
    if (distance > cp->step) {
        label->AddValue(value < cp->target ? cp->step : -cp->step);
        return 0;
    }
    label->SetValue(cp->target);
    return 1;
}

}  // namespace

ImageNumberLabel::ImageNumberLabel() : m_nValue(0) {}

ImageNumberLabel::~ImageNumberLabel() = default;

void ImageNumberLabel::CreateDigits(const char* pszImageName, DWORD style) {
    if (!pszImageName) return;
    ImageInfo first;
    GetImageInfo(&first, pszImageName, 0);
    if (!first.pPicture) return;
    // The cell is twice the frame width because one-byte characters are drawn in half a cell:
    // digits 12 wide need a cell of 24.
    Create(static_cast<int>(2 * first.nWidth), static_cast<int>(first.nHeight), style);
    const int frames = first.pPicture->wFrameCount;
    // Only digits get glyphs here; a minus sign or suffix shows up only if AddGlyph supplies its
    // characters.
    for (int d = 0; d <= 9 && d < frames; ++d) {
        ImageInfo digit;
        GetImageInfo(&digit, pszImageName, d);
        const char text[2] = {static_cast<char>('0' + d), 0};
        AddGlyph(text, &digit);
    }
}

void ImageNumberLabel::SetValue(int v) {
    m_nValue = v;
    Redraw();
}

void ImageNumberLabel::AddValue(int d) {
    // Added in 64 bits and clamped, so INT_MAX plus 1 stays INT_MAX instead of wrapping.
    long long v = static_cast<long long>(m_nValue) + d;
    if (v > INT_MAX) v = INT_MAX;
    if (v < INT_MIN) v = INT_MIN;
    SetValue(static_cast<int>(v));
}

void ImageNumberLabel::SetSuffix(const char* pszText) {
    m_suffix = pszText ? pszText : "";
    // Seen from the next redraw on, for example at SetValue. Create overwrites the whole style, so
    // the suffix has to be set after CreateDigits.
    m_dwStyle |= kLabelSuffix;
}

void ImageNumberLabel::ClearSuffix() {
    // Only the style bit goes; m_suffix keeps its text.
    m_dwStyle &= ~kLabelSuffix;
    Redraw();
}

void ImageNumberLabel::Redraw() {
    std::string text = std::to_string(m_nValue);
    if (m_dwStyle & kLabelSuffix) text += m_suffix;
    SetText(text.c_str());
}

uint64_t ImageNumberLabel::CountTo(int nTarget, int nStep, DWORD dwInterval, const MsgRecord* pEnd) {
    ObjectModule* om = GetObjectModule();
    ActionRecord* rec = om ? om->NewActionRecord() : nullptr;
    if (!rec) return 0;
    // The sign of the step is dropped, and 0 becomes 1 so that the count can end. Negating in 64
    // bits matters for INT_MIN, whose positive value does not fit an int and is cut to INT_MAX
    // below.
    long long step = nStep < 0 ? -static_cast<long long>(nStep) : nStep;
    if (step == 0) step = 1;
    if (step > INT_MAX) step = INT_MAX;
    rec->target = this;
    rec->targetId = GetId();
    // An interval of 0 means the shortest one the engine allows.
    rec->interval = dwInterval ? dwInterval : static_cast<DWORD>(GetMinActionInterval());
    rec->update = CountUpdate;
    if (pEnd) rec->message = *pEnd;
    // Built in place inside the record's parameter storage, where CountUpdate reads it back, so
    // CountParams must stay small and need no destructor.
    new (rec->params) CountParams{nTarget, static_cast<int>(step)};
    GetGameCore()->PostMessage(MID_OBJECT, MM_OBJ_ADD_ACTION, reinterpret_cast<uintptr_t>(rec), 0);
    return rec->id;
}

void ImageNumberLabel::StopCounting() {
    // Goes by the label's object id, not by the action id CountTo returned.
    StopActionsOf(GetId());
}
