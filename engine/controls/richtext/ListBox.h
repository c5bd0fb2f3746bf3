// ListBox: a scrolling list of selectable rows. The rows are ListRowItem
// inline objects laid out one under the other in a rich-text box; one row at
// a time is selected, shows its detail under it and is kept in view.
#pragma once

#include <cstddef>

#include "engine/controls/richtext/RichTextBox.h"

class ListRowItem;

class ListBox : public RichTextBox {
public:
    ListBox();
    ~ListBox() override;

    DWORD OnMessage(MsgRecord* pRecord) override;
    void CreateScrollBars() override;
    void Clear() override;

    // Creates the row for this list (no wider than the view), gives it its
    // data and index and appends it.
    virtual ListRowItem* AddRow(ListRowItem* pRow, const void* pData, size_t nLength, const ImageInfo* pImage,
                                int nWidth, int nHeight);
    // A second selection of the selected row deselects it; null deselects.
    virtual void SelectRow(ListRowItem* pRow);

    int GetRowCount() const { return GetElementCount(); }
    void RemoveRow(int nIndex);
    // Element heights from the rows, then the selected row into view.
    void Relayout();

    ListRowItem* GetSelectedRow() const { return m_pSelected; }
    ListRowItem* GetRow(int nIndex);

protected:
    ListRowItem* RowOf(const RichTextElement* e);
    // However the selected row leaves (line limit, removal, clear), the
    // selection ends with it.
    void OnObjectElementGone(DWORD id) override;

    ListRowItem* m_pSelected;
};
