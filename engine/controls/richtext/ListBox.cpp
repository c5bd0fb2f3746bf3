/*
 * Keeps a list of selectable rows on top of the rich-text layout, where each row is an object
 * element found through its id. A press arrives as a message, is matched against the list's own
 * rows and goes to SelectRow(), which changes the selection and calls Relayout(). That copies the
 * row heights into the elements, lays them out again and scrolls to the selected row. m_pSelected
 * is a plain pointer, so paths that drop a row have to clear it.
 */
#include "engine/controls/richtext/ListBox.h"

#include <algorithm>

#include "engine/controls/richtext/InlineObject.h"
#include "engine/controls/richtext/ScrollBar.h"
#include "engine/graphics/TextObject.h"

ListBox::ListBox() : m_pSelected(nullptr) {}

ListBox::~ListBox() = default;

DWORD ListBox::OnMessage(MsgRecord* pRecord) {
    if (pRecord->message == NM_LIST_ROW_PRESS) {
        // Only a row of this list: the parameter is the sender's word.
        ListRowItem* row = reinterpret_cast<ListRowItem*>(pRecord->param1);
        // The pointer from the message is compared by address and not dereferenced until a row
        // matches. A press that matches nothing is still answered with 1.
        for (const RichTextElement* e = m_pHead; e; e = e->next) {
            if (row && RowOf(e) == row) {
                SelectRow(row);
                break;
            }
        }
        return 1;
    }
    return RichTextBox::OnMessage(pRecord);
}

void ListBox::CreateScrollBars() {
    if (!m_pPage) return;
    ImageInfo thumb;
    GetImageInfo(&thumb, "ScrollBar_VertBtn", 0);
    const int breadth = thumb.nWidth;
    const bool bHorizontal = (m_dwStyle & RTS_HORIZONTAL) != 0;
    if (bHorizontal && !m_pHBar) {
        ScrollBar* bar = new ScrollBar();
        AddObject(bar);
        bar->Create(GetId(), 100, breadth, 0, 0);
        m_pPage->AttachChild(bar, kViewPlacedBarLink);
        bar->Hide();
        m_pHBar = bar;
        m_bHBarShown = false;
    } else if (!m_pVBar) {
        ScrollBar* bar = new ScrollBar();
        AddObject(bar);
        bar->Create(GetId(), breadth, 100, 1, 0);
        m_pPage->AttachChild(bar, kViewPlacedBarLink);
        bar->Hide();
        m_pVBar = bar;
        m_bVBarShown = false;
    }
    if (!m_pVBar) return;
    ImageInfo info;
    m_pVBar->SetBackImage(*GetImageInfo(&info, "ScrollBar_VertBack", 0));
    m_pVBar->SetThumbImage(thumb);
    m_pVBar->SetPatternImage(*GetImageInfo(&info, "ScrollBar_VertPattern", 0));
    m_pVBar->SetUpButton(*GetImageInfo(&info, "ScrollBar_VertUpBtn", 0));
    m_pVBar->SetDownButton(*GetImageInfo(&info, "ScrollBar_VertDownBtn", 0));
}

void ListBox::Clear() {
    m_pSelected = nullptr;
    RichTextBox::Clear();
}

ListRowItem* ListBox::AddRow(ListRowItem* pRow, const void* pData, size_t nLength, const ImageInfo* pImage,
                             int nWidth, int nHeight) {
    if (!pRow) return nullptr;
    // The count is taken before the append, so it is the new row's zero-based index: the fourth
    // row gets 3.
    const int index = GetRowCount();
    pRow->Create(GetId(), pImage, std::min(nWidth, GetViewWidth()), nHeight);
    pRow->SetData(pData, nLength);
    pRow->SetIndex(index);
    AppendObject(pRow);
    return pRow;
}

void ListBox::SelectRow(ListRowItem* pRow) {
    if (pRow && pRow == m_pSelected) {
        pRow->SetSelected(0);
        m_pSelected = nullptr;
    } else {
        if (m_pSelected) m_pSelected->SetSelected(0);
        m_pSelected = pRow;
        if (pRow) pRow->SetSelected(1);
    }
    Relayout();
}

void ListBox::OnObjectElementGone(DWORD id) {
    // The selected row is dereferenced here, so this must run while that row object still exists.
    if (m_pSelected && m_pSelected->GetId() == id) m_pSelected = nullptr;
}

ListRowItem* ListBox::RowOf(const RichTextElement* e) {
    if (!e || !(e->flags & RTE_OBJECT)) return nullptr;
    return dynamic_cast<ListRowItem*>(FindObjectById(e->content.objectId));
}

ListRowItem* ListBox::GetRow(int nIndex) {
    return RowOf(GetElement(nIndex));
}

void ListBox::Relayout() {
    RichTextElement* selected = nullptr;
    for (RichTextElement* e = m_pHead; e; e = e->next) {
        ListRowItem* row = RowOf(e);
        if (!row) continue;
        // Heights must be in the elements before RelayoutAll() places them. The clamp keeps a
        // large height from wrapping in the 16-bit field.
        e->height = static_cast<uint16_t>(std::clamp(row->GetPixelHeight(), 0, 0xFFFF));
        if (row->IsSelected()) selected = e;
    }
    RelayoutAll();
    if (selected) {
        // With a view of 200 at scroll 0, a row at 180 that is 60 high ends at 240, so the list
        // scrolls to 40.
        const int top = selected->y;
        const int bottom = top + selected->height;
        if (static_cast<unsigned>(bottom) > static_cast<unsigned>(m_nScrollY + m_nViewHeight))
            ScrollTo(bottom - m_nViewHeight);
        else if (top < m_nScrollY)
            ScrollTo(top);
    }
    RequestRedraw();
}

void ListBox::RemoveRow(int nIndex) {
    // The selection is dropped while the row still carries its old index; the loop below renumbers
    // the remaining rows from 0.
    if (m_pSelected && m_pSelected->GetIndex() == nIndex) m_pSelected = nullptr;
    RemoveElementAt(nIndex);
    int index = 0;
    for (RichTextElement* e = m_pHead; e; e = e->next)
        if (ListRowItem* row = RowOf(e)) row->SetIndex(index++);
    RequestRedraw();
}
