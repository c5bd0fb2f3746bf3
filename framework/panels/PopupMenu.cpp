/*
 * Draws and lays out a context menu made of one canvas and a singly linked chain of text-button
 * rows. The canvas from Create is the precondition for the rest: without it no row can be added.
 * AddItem hangs a new row on the end of the chain and runs Layout, which sizes the frame to the
 * row count and stacks the rows in chain order. A row paints itself in DrawState. The menu-wide
 * setters walk the chain, store the new values and repaint, so they reach only rows that already
 * exist.
 */
#include "framework/panels/PopupMenu.h"

#include <cmath>
#include <cstring>
#include <string>

#include "engine/controls/PlainText.h"
#include "engine/core/InputState.h"
#include "engine/graphics/TextObject.h"

namespace {
// Rows follow the menu's depth, position, showing, hiding and refresh.
constexpr DWORD kRowLink = LF_DEPTH | LF_MOVE | LF_SHOW | LF_HIDE | LF_REFRESH;
constexpr const char* kRowFace = "宋体";
}  // namespace

// ---------------------------------------------------------------- row

CPopupMenuItem::CPopupMenuItem()
    : m_pNext(nullptr),
      m_bSeparator(0),
      m_icon{},
      m_nTextIndent(40),
      m_bBold(0),
      m_nSeparatorInset(4),
      m_textColor(0),
      m_normalBack(0xF0F0F0),
      m_hoverBack(0xCBDADC),
      m_pressedBack(0),
      m_separatorDark(0xA0A0A0),
      m_separatorLight(0xFFFFFF) {}

CPopupMenuItem::~CPopupMenuItem() = default;

DWORD CPopupMenuItem::OnMessage(MsgRecord* pRecord) {
    const DWORD result = TextButton::OnMessage(pRecord);
    // While disabled the row took no pointer, so it was not the hovered
    // object: the pointer is looked at again to give it the hover look.
    if (pRecord && pRecord->message == EM_CONTROL_ENABLED) RefreshHover();
    return result;
}

// The colour is stored before the canvas is tested, so one set on a row without a canvas is kept
// for its first painting.
void CPopupMenuItem::SetTextColor(COLORREF color) {
    m_textColor = color;
    if (!m_pText) return;
    m_pText->SetTextColor(color, 1.0);
    DrawState(0);
}

// Paints the whole row for one state, then the separator and the icon over it. Only states 0 and 3
// set font and spacing; 1 and 2 draw with what the last of those left, so a change of weight shows
// once state 0 has been drawn.
void CPopupMenuItem::DrawState(int nState) {
    TextObject* t = m_pText;
    if (!t) return;
    const int w = t->GetFrameWidth(), h = t->GetFrameHeight();
    // Captions may be players' names: drawn as text, never as markup.
    const std::string caption = MJ_PlainCanvasText(m_caption.c_str());
    // Centres the text by its font size: a row 23 high with font 12 gives 11.5 - 6, cut to 5.
    const int textY = static_cast<int>(h * 0.5 - m_nFontSize / 2);
    auto drawCaption = [&](COLORREF color) {
        t->SetTextColor(color, 1.0);
        t->DrawText(m_nTextIndent, textY, caption.c_str());
    };
    switch (nState) {
        case 0:
            t->SetBackground(m_normalBack);
            t->Clear();
            t->SetOpacity(1.0);
            t->SetTextFont(m_nFontSize, m_bBold ? 600 : 400, kRowFace);
            t->SetSpacing(m_bBold ? 1 : 0, -1);
            drawCaption(m_textColor);
            break;
        case 1:
            t->SetBackground(m_hoverBack);
            t->Clear();
            t->SetOpacity(1.0);
            drawCaption(m_textColor);
            break;
        case 2:
            t->SetOpacity(1.0);
            // A pressed colour of 0 means none is set, so black cannot be chosen as one. The
            // inversion works on the pixels already there, which is why that branch neither clears
            // nor draws the caption.
            if (m_pressedBack != 0) {
                t->SetBackground(m_pressedBack);
                t->Clear();
                drawCaption(0xFFFFFF);
            } else {
                t->InvertRect(0, 0, w - 1, h - 1);
            }
            break;
        case 3:
            t->Clear();
            t->SetOpacity(0.3);
            t->SetTextFont(m_nFontSize, 400, kRowFace);
            t->SetSpacing(0, -1);
            drawCaption(m_textColor);
            break;
        default:
            break;
    }
    // Two lines on the bottom pixel rows, dark above light: at a height of 22 they lie at 20 and
    // 21. Lines are drawn in the text colour, so it is borrowed and put back.
    if (m_bSeparator) {
        const COLORREF kept = t->GetTextColor();
        t->SetTextColor(m_separatorDark, 1.0);
        t->DrawLine(m_nSeparatorInset, h - 2, w - m_nSeparatorInset, h - 2);
        t->SetTextColor(m_separatorLight, 1.0);
        t->DrawLine(m_nSeparatorInset, h - 1, w - m_nSeparatorInset, h - 1);
        t->SetTextColor(kept, 1.0);
    }
    if (m_icon.nHeight > 0) {
        const int s = GetIconSize();
        // Centres the icon in the space left of the caption: indent 40 and size 24 give x = 8. The
        // same size serves for both sides, so the icon is drawn in a square.
        t->DrawImage(&m_icon, (m_nTextIndent - s) / 2, static_cast<int>((h - s) * 0.5), s, s, 0.0, 1.0);
    }
    t->Refresh();
}

// Only stores; the icon appears at the next DrawState.
void CPopupMenuItem::SetIcon(ImageInfo icon) {
    m_icon = icon;
}

void CPopupMenuItem::SetSeparator(int bOn) {
    m_bSeparator = bOn;
    DrawState(0);
}

int CPopupMenuItem::SetTextIndent(int nPixels) {
    if (nPixels > 0) m_nTextIndent = nPixels;
    return m_nTextIndent;
}

void CPopupMenuItem::SetBold(int bOn) {
    m_bBold = bOn;
}

void CPopupMenuItem::SetBackColors(COLORREF normal, COLORREF hover, COLORREF pressed) {
    m_normalBack = normal;
    m_hoverBack = hover;
    m_pressedBack = pressed;
}

void CPopupMenuItem::SetSeparatorColors(COLORREF dark, COLORREF light) {
    m_separatorDark = dark;
    m_separatorLight = light;
}

void CPopupMenuItem::SetSeparatorInset(int nPixels) {
    m_nSeparatorInset = nPixels;
}

int CPopupMenuItem::GetIconSize() {
    return m_icon.nHeight >= 1 && m_icon.nHeight <= 23 ? m_icon.nHeight : 24;
}

// ---------------------------------------------------------------- menu

CPopupMenu::CPopupMenu()
    : m_nItemWidth(0),
      m_nItemHeight(0),
      m_nFontSize(12),
      m_nMargin(2),
      m_pFirst(nullptr),
      m_pCanvas(nullptr) {}

CPopupMenu::~CPopupMenu() = default;

// The canvas starts at the size of one row and is resized by Layout. When it cannot be made the
// sizes stay stored, but AddItem answers nullptr from then on.
void CPopupMenu::Create(int nItemWidth, int nItemHeight, int nFontSize, COLORREF background) {
    m_nItemWidth = nItemWidth;
    m_nItemHeight = nItemHeight;
    m_nFontSize = nFontSize;
    m_pCanvas = CreateTextObject(nItemWidth, nItemHeight, background);
    if (!m_pCanvas) return;
    SetBody(m_pCanvas, LINK_FOLLOW_ALL);
    SetFocusable(true);
    // Looked at before hiding: the focus moving onto one of the rows is no leaving.
    BindEventToSelf(EM_KILL_FOCUS);
    SetTopmost();
}

CPopupMenuItem* CPopupMenu::AddItem(const char* pszCaption, const MsgRecord* pClick, COLORREF textColor,
                                    int bBold) {
    if (!m_pCanvas) return nullptr;
    CPopupMenuItem* item = new CPopupMenuItem();
    AddObject(item);
    if (!item->Create(pszCaption, m_nItemWidth, m_nItemHeight, m_nFontSize, 0xFFFFFF, 0, pClick)) {
        // The row is not in the chain yet, so destroying the object is all there is to undo.
        DestroyObject(item, FALSE);
        return nullptr;
    }
    // Slightly above the menu's own depth, so that the rows lie over the canvas.
    item->SetZ(GetZ() + 0.01);
    // The weight goes first because SetBold only stores; SetTextColor then redraws in state 0,
    // which applies both.
    item->SetBold(bBold);
    item->SetTextColor(textColor);
    AttachChild(item, kRowLink);
    // The show link passes on a later showing of the menu; a row added while the menu is already
    // visible has to be shown here.
    if (IsVisible()) item->Show();
    // Walks the links rather than the rows, so the first row of an empty menu needs no special
    // case.
    CPopupMenuItem** tail = &m_pFirst;
    while (*tail) tail = &(*tail)->m_pNext;
    *tail = item;
    Layout();
    return item;
}

// The separator belongs to the last row and takes no row of its own, so indexes and the menu's
// height do not change. A second call without a new row marks the same row again.
int CPopupMenu::AddSeparator() {
    CPopupMenuItem* last = m_pFirst;
    if (!last) return 0;
    while (last->m_pNext) last = last->m_pNext;
    last->SetSeparator(1);
    return 1;
}

void CPopupMenu::EnableItem(DWORD targetId, DWORD messageId, int bEnable) {
    for (CPopupMenuItem* it = m_pFirst; it; it = it->m_pNext) {
        const MsgRecord& click = it->GetClickMessage();
        if (click.target == targetId && click.message == messageId) it->SetEnabled(bEnable != 0);
    }
}

void CPopupMenu::Layout() {
    int n = 0;
    for (CPopupMenuItem* it = m_pFirst; it; it = it->m_pNext) ++n;
    if (n == 0 || !m_pCanvas) {
        Hide();
        Refresh();
        return;
    }
    // Three rows of 120 x 22 with margin 2 give a frame of 124 x 70.
    const int w = m_nItemWidth + 2 * m_nMargin, h = n * m_nItemHeight + 2 * m_nMargin;
    m_pCanvas->ResizeBuffer(w, h);
    m_pCanvas->BaseObject::Resize(w, h);
    m_pCanvas->Clear();
    m_pCanvas->DrawBorder(0, 1);
    const double left = m_pCanvas->GetLeft(), top = m_pCanvas->GetTop();
    // SetPos takes a row's centre, so the first one lies half a row plus the margin inside the
    // frame: with 22-high rows at top + 13, the next at top + 35.
    const double x = std::trunc(left + (m_nItemWidth + 1) / 2 + m_nMargin);
    double y = std::trunc(top + (m_nItemHeight + 1) / 2 + m_nMargin);
    for (CPopupMenuItem* it = m_pFirst; it; it = it->m_pNext, y += m_nItemHeight) {
        it->SetPos(x, y);
        it->Refresh();
    }
    m_pCanvas->Refresh();
}

CPopupMenuItem* CPopupMenu::GetItem(int nIndex) {
    if (nIndex < 0) return nullptr;
    CPopupMenuItem* it = m_pFirst;
    // Stops at the end of the chain, so an index past the last row answers nullptr.
    for (int i = 0; it && i < nIndex; ++i) it = it->m_pNext;
    return it;
}

CPopupMenuItem* CPopupMenu::FindItem(const char* pszCaption) {
    if (!pszCaption) return nullptr;
    for (CPopupMenuItem* it = m_pFirst; it; it = it->m_pNext) {
        if (it->GetCaption() == pszCaption) return it;
    }
    return nullptr;
}

void CPopupMenu::SetItemBackColors(COLORREF normal, COLORREF hover, COLORREF pressed) {
    for (CPopupMenuItem* it = m_pFirst; it; it = it->m_pNext) {
        it->SetBackColors(normal, hover, pressed);
        it->DrawState(0);
        it->Refresh();
    }
}

// Draws over the present frame and does not remember the colour: the next Layout, and so the next
// AddItem, makes it black again.
void CPopupMenu::SetBorderColor(COLORREF color) {
    if (!m_pCanvas) return;
    m_pCanvas->DrawBorder(color, 1);
    m_pCanvas->Refresh();
}

void CPopupMenu::SetItemSeparatorColors(COLORREF dark, COLORREF light) {
    for (CPopupMenuItem* it = m_pFirst; it; it = it->m_pNext) {
        it->SetSeparatorColors(dark, light);
        it->DrawState(0);
        it->Refresh();
    }
}

void CPopupMenu::SetItemSeparatorInset(int nPixels) {
    for (CPopupMenuItem* it = m_pFirst; it; it = it->m_pNext) {
        it->SetSeparatorInset(nPixels);
        it->DrawState(0);
        it->Refresh();
    }
}

void CPopupMenu::CenterCaptions() {
    for (CPopupMenuItem* it = m_pFirst; it; it = it->m_pNext) {
        // A GBK character counts two bytes and is one font size wide.
        const double len = static_cast<double>(it->GetCaption().size());
        // In a 120-wide row with font 12, two Chinese characters count 4 bytes and 24 pixels, so
        // the indent becomes 48. A caption as wide as the row or wider gives no positive indent
        // and keeps the old one. An icon moves too, since it is centred in the indent.
        const int indent = static_cast<int>((it->GetWidth() - m_nFontSize * len * 0.5) * 0.5);
        if (indent > 0) it->SetTextIndent(indent);
        it->DrawState(0);
        it->Refresh();
    }
}

DWORD CPopupMenu::OnMessage(MsgRecord* pRecord) {
    if (pRecord && pRecord->message == EM_KILL_FOCUS) {
        InputState st;
        GetInputState(&st);
        // No focus at all counts as leaving. The record is answered here and does not reach the
        // base class.
        if (st.focus == 0 || !IsOrContains(st.focus)) {
            Hide();
            Refresh();
        }
        return 1;
    }
    return Control::OnMessage(pRecord);
}
