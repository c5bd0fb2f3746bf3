/*
 * Builds a vertical menu whose items sit on one shared canvas. Create must come first, as AddItem
 * gives null without the canvas. AddItem makes an item, attaches it to the canvas and appends it
 * to a linked list kept in the order of adding; Layout then sizes the canvas to the list and
 * places the items down it. The menu hides itself when the focus goes to something outside it.
 */
#include "engine/controls/ContextMenu.h"

#include <cmath>

#include "engine/controls/PlainText.h"
#include "engine/core/InputState.h"
#include "engine/graphics/TextObject.h"

namespace {
// Refreshed, depth, moved, shown and hidden with the menu.
constexpr DWORD kMenuItemLink = 0x198020;
constexpr COLORREF kHoverTint = 0xff0000;
constexpr COLORREF kHoverBorder = 0xbb5b6c;
}  // namespace

// States 0, 1 and 3 clear the canvas and draw the caption plain, bold with tint and border, or
// faint. State 2 inverts the pixels already there, so its look depends on the state drawn before
// it. Other values only refresh.
void ContextMenuItem::Draw(int nState) {
    TextObject* t = m_pText;
    if (!t) return;
    const std::string caption = MJ_PlainCanvasText(m_caption.c_str());
    const int cx = t->GetFrameWidth() / 2, cy = t->GetFrameHeight() / 2;
    switch (nState) {
        case 0:
            t->Clear();
            t->SetOpacity(1.0);
            t->SetTextFont(m_nFontSize, 400, "宋体");
            t->DrawTextCentred(cx, cy, caption.c_str());
            break;
        case 1:
            t->SetTextFont(m_nFontSize, 700, "宋体");
            t->Clear();
            t->SetOpacity(1.0);
            t->DrawTextCentred(cx, cy, caption.c_str());
            t->Tint(kHoverTint, 0.2);
            t->DrawBorder(kHoverBorder, 1);
            break;
        case 2:
            t->SetOpacity(1.0);
            t->InvertRect(0, 0, t->GetFrameWidth() - 1, t->GetFrameHeight() - 1);
            break;
        case 3:
            t->Clear();
            t->SetTextFont(m_nFontSize, 400, "宋体");
            t->SetOpacity(0.3);
            t->DrawTextCentred(cx, cy, caption.c_str());
            break;
        default:
            break;
    }
    t->Refresh();
}

ContextMenu::ContextMenu()
    : m_nItemWidth(0),
      m_nItemHeight(0),
      m_nFontSize(12),
      m_nMargin(2),
      m_pFirst(nullptr),
      m_pCanvas(nullptr) {}

ContextMenu::~ContextMenu() = default;

void ContextMenu::Create(int nItemWidth, int nItemHeight, int nFontSize, COLORREF canvasColour) {
    m_nItemWidth = nItemWidth;
    m_nItemHeight = nItemHeight;
    m_nFontSize = nFontSize;
    // Starts at the size of one item; Layout enlarges it as items are added.
    m_pCanvas = CreateTextObject(nItemWidth, nItemHeight, canvasColour);
    if (!m_pCanvas) return;
    SetBody(m_pCanvas, LINK_FOLLOW_ALL);
    SetFocusable(true);
    // The focus moving from the menu to one of its own items is no leaving:
    // the kill-focus notice is looked at before the menu hides.
    BindEventToSelf(EM_KILL_FOCUS);
    m_pCanvas->SetTopmost();
}

ContextMenuItem* ContextMenu::AddItem(const char* pszCaption, const MsgRecord* pClick, COLORREF textColour) {
    if (!m_pCanvas) return nullptr;
    ContextMenuItem* item = new ContextMenuItem();
    AddObject(item);
    // A failed item is destroyed before it is linked, so the list holds only items that were
    // created.
    if (!item->Create(pszCaption, m_nItemWidth, m_nItemHeight, m_nFontSize, 0xffffff, 0, pClick)) {
        DestroyObject(item, FALSE);
        return nullptr;
    }
    item->SetZ(GetZ() + 0.01);
    item->SetTextColor(textColour);
    m_pCanvas->AttachChild(item, kMenuItemLink);
    if (IsVisible()) item->Show();
    // Must precede Layout, which counts and places only what is in the list.
    AppendItem(item);
    Layout();
    return item;
}

void ContextMenu::AppendItem(ContextMenuItem* pItem) {
    if (!pItem) return;
    // Walks the links themselves, so an empty list needs no special case: the tail is then
    // m_pFirst. The item's own m_pNext is not changed and must be null on entry.
    ContextMenuItem** tail = &m_pFirst;
    while (*tail) tail = &(*tail)->m_pNext;
    *tail = pItem;
}

int ContextMenu::GetItemCount() const {
    int n = 0;
    for (ContextMenuItem* it = m_pFirst; it; it = it->m_pNext) ++n;
    return n;
}

void ContextMenu::Layout() {
    const int n = GetItemCount();
    if (n == 0 || !m_pCanvas) {
        Hide();
        Refresh();
        return;
    }
    // Three items of 80 x 20 with a margin of 2 give 84 x 64.
    const int w = m_nItemWidth + 2 * m_nMargin, h = m_nItemHeight * n + 2 * m_nMargin;
    m_pCanvas->ResizeBuffer(w, h);
    m_pCanvas->BaseObject::Resize(w, h);
    m_pCanvas->Clear();
    m_pCanvas->DrawBorder(0, 1);
    // Read after the resize, so the corner belongs to the new size.
    const int left = static_cast<int>(std::floor(m_pCanvas->GetLeft()));
    const int top = static_cast<int>(std::floor(m_pCanvas->GetTop()));
    // Positions are item centres, with odd sizes rounded up. For 80 x 20 items and margin 2, x is
    // left + 42 and y is top + 12, then 32, then 52.
    const int x = left + (m_nItemWidth + 1) / 2 + m_nMargin;
    int y = top + (m_nItemHeight + 1) / 2 + m_nMargin;
    for (ContextMenuItem* it = m_pFirst; it; it = it->m_pNext, y += m_nItemHeight) {
        it->SetPos(x, y);
        it->Refresh();
    }
    m_pCanvas->Refresh();
}

// Changes the list only: the item is not destroyed and the others are not laid out again. Clearing
// m_pNext lets the item be appended again.
bool ContextMenu::UnlinkItem(ContextMenuItem* pItem) {
    for (ContextMenuItem** link = &m_pFirst; *link; link = &(*link)->m_pNext) {
        if (*link != pItem) continue;
        *link = pItem->m_pNext;
        pItem->m_pNext = nullptr;
        return true;
    }
    return false;
}

ContextMenuItem* ContextMenu::GetItem(int nIndex) {
    if (nIndex < 0) return nullptr;
    ContextMenuItem* it = m_pFirst;
    // An index past the end runs out of items and gives null.
    for (int i = 0; it && i < nIndex; ++i) it = it->m_pNext;
    return it;
}

// Compares with the caption as stored and returns the first match among duplicates.
ContextMenuItem* ContextMenu::FindItem(const char* pszCaption) {
    if (!pszCaption) return nullptr;
    for (ContextMenuItem* it = m_pFirst; it; it = it->m_pNext) {
        if (it->GetCaption() == pszCaption) return it;
    }
    return nullptr;
}

// Changes every item whose click record has this target and message, not just the first.
void ContextMenu::EnableItemsFor(DWORD targetId, DWORD messageId, bool bEnable) {
    for (ContextMenuItem* it = m_pFirst; it; it = it->m_pNext) {
        const MsgRecord& click = it->GetClickMessage();
        if (click.target == targetId && click.message == messageId) it->SetEnabled(bEnable);
    }
}

DWORD ContextMenu::OnMessage(MsgRecord* pRecord) {
    if (pRecord && pRecord->message == EM_KILL_FOCUS) {
        InputState st;
        GetInputState(&st);
        // Focus on the menu or on something it contains keeps it open; no focus at all closes it.
        if (st.focus == 0 || !IsOrContains(st.focus)) {
            Hide();
            Refresh();
        }
        return 1;
    }
    return Control::OnMessage(pRecord);
}
