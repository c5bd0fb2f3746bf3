#include "game/MyResultList.h"

#include "game/MyResultItem.h"

DWORD CMyResultList::OnMessage(MsgRecord* pRecord) {
    if (pRecord == nullptr || pRecord->message != NM_LIST_ROW_PRESS) return RichTextBox::OnMessage(pRecord);
    // Only a row of this list: the parameter is the sender's word.
    CMyResultItem* pRow = nullptr;
    for (const RichTextElement* e = m_pHead; e != nullptr; e = e->next) {
        ListRowItem* pListed = RowOf(e);
        if (pListed != nullptr && reinterpret_cast<uintptr_t>(pListed) == pRecord->param1) {
            pRow = dynamic_cast<CMyResultItem*>(pListed);
            break;
        }
    }
    if (pRow == nullptr) return 1;
    // A click selects; a second click on the selected row keeps it selected.
    if (pRow != m_pSelected) SelectRow(pRow);
    if (pRow->GetRowKind() == CMyResultItem::kPlayerRow) {
        if (BaseObject* pPanel = FindObjectByName(kResultPanelName)) {
            MsgRecord rec{pPanel->GetId(), NM_RESULT_SHOW_SEAT, static_cast<uintptr_t>(pRow->GetSeat()), 0};
            pPanel->OnMessage(&rec);
        }
    }
    return 1;
}

CMyResultItem* CMyResultList::GetResultRow(int nIndex) {
    return dynamic_cast<CMyResultItem*>(GetRow(nIndex));
}
