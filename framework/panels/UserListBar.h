// CUserListBar: the side panels' table of the people at the table and in its
// room. A header of column titles, the rows (CUserListBlock) inside a clipped
// window, a horizontal scroller along the bottom, a vertical one along the
// right side and a corner piece between them. The container adds the columns,
// then creates, sizes and lays out the bar; every layout and refresh notice
// rebuilds the rows.
#pragma once

#include <vector>

#include "engine/controls/Control.h"
#include "framework/panels/UserList.h"

class CListScroller;
class TextObject;

class CUserListBar : public Control {
public:
    using Column = UserListColumn;

    CUserListBar() = default;
    ~CUserListBar() override = default;

    void OnCreate() override;
    DWORD OnMessage(MsgRecord* pRecord) override;

    // Builds the block, header, scrollers, header piece and corner; with no
    // "SystemUserListBar" image it reports failure 1002 and builds nothing.
    virtual void Create();
    // Places every part after a size change; nothing for a negative width.
    virtual void Layout();
    // Columns come before Create; each answers the new number of columns.
    virtual int AddColumn(const UserListColumn& column);
    virtual int AddColumn(int nType, int nWidth, const char* pszHeader);
    // Seats, then room users, then fillers to chairs + 3; the scrollers keep
    // their positions.
    virtual void RebuildRows();
    virtual void DrawHeader();
    // The header with its captions in the weight given (the bar's own: 400).
    void DrawHeaderWithWeight(int nWeight);
    virtual CUserListBlock* GetBlock() { return m_pBlock; }
    virtual int RowCapacity();
    // 10 pixels sideways; one row up or down.
    virtual void ScrollLeft();
    virtual void ScrollRight();
    virtual void ScrollRowUp();
    virtual void ScrollRowDown();
    // The record is a scroller's {position, visible, total}; orientation 0
    // moves the block and the header sideways, 1 moves the block up or down.
    virtual void OnScroll(const double* pRecord, int nOrientation);

    const std::vector<UserListColumn>& GetColumns() const { return m_columns; }
    int GetTotalWidth() const { return m_nTotalWidth; }
    TextObject* GetHeader() const { return m_pHeader; }
    TextObject* GetHeaderPiece() const { return m_pHeaderPiece; }
    TextObject* GetCorner() const { return m_pCorner; }
    CListScroller* GetHorzScroller() const { return m_pHorz; }
    CListScroller* GetVertScroller() const { return m_pVert; }

protected:
    int HeaderHeight();
    int RowHeight();
    int VertWidth();
    int HorzHeight();
    // Step 2 of the layout: the block clipped below the header and left of
    // the vertical scroller, its top-left corner under the header's.
    void PlaceBlock();

    TextObject* m_pHeader = nullptr;
    TextObject* m_pHeaderPiece = nullptr;
    TextObject* m_pCorner = nullptr;
    CListScroller* m_pHorz = nullptr;
    CListScroller* m_pVert = nullptr;
    CUserListBlock* m_pBlock = nullptr;
    std::vector<UserListColumn> m_columns;
    int m_nTotalWidth = 0;
};
