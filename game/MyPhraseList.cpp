/*
 * Draws a popup list of text rows and keeps its body as large as its rows need. Create makes the
 * single canvas that is the list's body; AddItem builds a row, hangs it on that canvas and has
 * Layout size the body and place the rows again. Each row paints its own text canvas from a state
 * number. Create must have succeeded first, because the body and the row sizes both come from it.
 */
#include <cmath>

#include "engine/controls/PlainText.h"
#include "engine/graphics/TextObject.h"
#include "game/MyPhraseItem.h"
#include "game/MyPhraseList.h"

namespace {

// The body follows the list in every respect.
constexpr DWORD kListBodyLink = 0x1bc0eb;
// Rows follow the list's refresh, depth, place, visibility and opacity.
constexpr DWORD kRowLink = 0x198028;
constexpr DWORD kListObjectFlag = 0x100;
constexpr COLORREF kRowBackground = 0xa8d7b6;
constexpr COLORREF kRowBorder = 0xff0000;
// A new row and the normal state share this value, so a row looks equally transparent before its
// first hover and after it.
constexpr double kRowOpacity = 0.8;
constexpr COLORREF kHoverTint = 0xff0000;
constexpr double kHoverTintAmount = 0.2;
constexpr COLORREF kHoverBorder = 0xbb5b6c;
constexpr const char* kRowFace = "宋体";

}  // namespace

void CMyPhraseItem::Draw(int nState) {
    TextObject* t = m_pText;
    if (t == nullptr) return;
    const std::string caption = MJ_PlainCanvasText(m_caption.c_str());
    switch (nState) {
        case 0:
            t->Clear();
            t->SetOpacity(kRowOpacity);
            t->SetTextFont(m_nFontSize, 500, kRowFace);
            t->DrawText(kCaptionX, kCaptionY, caption.c_str());
            break;
        case 1:
            t->SetTextFont(m_nFontSize, 700, kRowFace);
            t->Clear();
            t->SetOpacity(1.0);
            t->DrawText(kCaptionX, kCaptionY, caption.c_str());
            t->Tint(kHoverTint, kHoverTintAmount);
            t->DrawBorder(kHoverBorder, 1);
            break;
        case 2:
            t->SetOpacity(1.0);
            // Nothing is cleared or written here: the inversion works on the pixels that the
            // previous state left, caption included.
            t->InvertRect(0, 0, t->GetFrameWidth(), t->GetFrameHeight());
            break;
        case 3:
            t->Clear();
            t->SetTextFont(m_nFontSize, 400, kRowFace);
            t->SetOpacity(0.3);
            t->DrawTextCentred(t->GetFrameWidth() / 2, t->GetFrameHeight() / 2, caption.c_str());
            break;
        default:
            break;
    }
    t->Refresh();
}

void CMyPhraseList::Create(int nItemWidth, int nItemHeight, int nFontSize, COLORREF colorKey) {
    m_nItemWidth = nItemWidth;
    m_nItemHeight = nItemHeight;
    m_nFontSize = nFontSize;
    m_pCanvas = CreateTextObject(nItemWidth, nItemHeight, colorKey);
    if (m_pCanvas == nullptr) return;
    SetBody(m_pCanvas, kListBodyLink);
    AddFlags(kListObjectFlag);
    SetTopmost();
    // Unlike the engine's menu, losing the focus does not hide the list.
}

ContextMenuItem* CMyPhraseList::AddItem(const char* pszCaption, const MsgRecord* pClick,
                                        COLORREF textColour) {
    if (m_pCanvas == nullptr) return nullptr;
    auto* pItem = new CMyPhraseItem();
    AddObject(pItem);
    if (pItem->Create(pszCaption, m_nItemWidth, m_nItemHeight, m_nFontSize, kRowBackground, kRowBorder,
                      pClick) == nullptr) {
        // The row is already registered through AddObject, so it goes back through the engine and
        // is not simply deleted.
        DestroyObject(pItem, FALSE);
        return nullptr;
    }
    pItem->SetZ(GetZ());
    pItem->SetTextColor(textColour);
    pItem->SetOpacity(kRowOpacity);
    m_pCanvas->AttachChild(pItem, kRowLink);
    // A row added while the list is open has to appear at once; in a hidden list it stays hidden.
    if (IsVisible()) pItem->Show();
    AppendItem(pItem);
    // Comes after AppendItem, since Layout counts and walks the linked rows.
    Layout();
    return pItem;
}

void CMyPhraseList::Layout() {
    const int n = GetItemCount();
    if (n == 0 || m_pCanvas == nullptr) {
        Hide();
        Refresh();
        return;
    }
    const int w = m_nItemWidth + 2 * m_nMargin;
    const int h = m_nItemHeight * n + 2 * m_nMargin;
    m_pCanvas->ResizeBuffer(w, h);
    m_pCanvas->BaseObject::Resize(w, h);
    m_pCanvas->Clear();
    const int left = static_cast<int>(std::floor(m_pCanvas->GetLeft()));
    const int top = static_cast<int>(std::floor(m_pCanvas->GetTop()));
    // SetPos takes a row's centre, hence the half sizes, rounded up. With left = 50, a row width
    // of 101 and a margin of 2, x is 50 + 51 + 2 = 103.
    const int x = left + (m_nItemWidth + 1) / 2 + m_nMargin;
    int y = top + (m_nItemHeight + 1) / 2 + m_nMargin;
    for (ContextMenuItem* pItem = m_pFirst; pItem != nullptr; pItem = pItem->GetNext(), y += m_nItemHeight) {
        pItem->SetPos(x, y);
        pItem->Refresh();
    }
    m_pCanvas->Refresh();
}
