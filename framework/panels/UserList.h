// CUserListBlock: the scrolling body of the side panels' user list, one row
// per person at the table or in its room. It keeps the rows the bar fills,
// the hover and selected rows, and the lookers-on the player allowed to see
// his hand. The cell texts of every column type are MJ_UserListCellText's.
#pragma once

#include <unordered_set>
#include <vector>

#include "engine/controls/Control.h"
#include "framework/app/PlayerRecord.h"
#include "platform/base/CString.h"

class TextObject;
class CPopupMenu;

class CGameFrameApp;

// Column types of the user list.
enum UserListColumnType {
    COL_NAME = 0,
    COL_SCORE = 1,
    COL_SILVER = 2,
    COL_LEVEL = 3,
    COL_WEALTH = 4,
    COL_WATCHING = 5,
    COL_EMPTY = 6,
    COL_SECOND_NAME = 7,
    COL_SEX = 8,
};

// The block's messages to itself.
enum UserListMessage : DWORD {
    UL_MSG_LEFT_PRESS = 1052,
    UL_MSG_RIGHT_PRESS = 1053,
    UL_MSG_COPY_NAME = 1054,
    UL_MSG_VIEW_DETAIL = 1056,
    UL_MSG_CALL_PLAYER = 1057,
    UL_MSG_MOUSE_LEAVE = 1059,
    UL_MSG_INFO_ROW = 1060,
    UL_MSG_MOUSE_MOVE = 1061,
    UL_MSG_TOGGLE_LOOKON = 1062,
};

// A column of the list: its type, width in pixels and header title. The bar
// owns them; the block reads them to draw its cells.
struct UserListColumn {
    int nType;
    int nWidth;
    CString strHeader;
};

struct UserListRow {
    PlayerRecord player;  // user id 0: an empty filler row
    int nStripe = 1;      // 1 or 2
    int bHover = 0;

    static constexpr DWORD kOffSex = PlayerRecord::kOffWord68;
    static constexpr DWORD kOffCharacter = PlayerRecord::kOffWord76;
    DWORD GetUserId() const { return player.GetUserId(); }
    int GetSex() const { return player.Int<kOffSex>(); }
    int GetCharacter() const { return player.Int<kOffCharacter>(); }
};

// The text of a cell of that column type (the name for COL_NAME; the level,
// wealth and watching cells cut to 10 bytes, the second name to 12, each
// ending in ".." when cut). pApp answers the watched seat's name.
CString MJ_UserListCellText(const UserListRow& row, int nType, CGameFrameApp* pApp);

// The rows of the list in their order: the taken seats by seat number (only
// the own seat for a player in a random-seat room), the room users by slot,
// then empty rows up to the chair count + 3; row n is striped n % 2 + 1.
std::vector<UserListRow> MJ_CollectUserListRows(CGameFrameApp* pApp);
// The rows the block is first made for: the people, at least chairs + 3.
int MJ_UserListRowCapacity(CGameFrameApp* pApp);
// The frame of "UserListBlock" a row's background uses: 0 under the pointer,
// else 2 for stripe 1 and 1 for stripe 2.
int MJ_UserListRowFrame(const UserListRow& row);

class CUserListBlock : public Control {
public:
    CUserListBlock() = default;
    ~CUserListBlock() override = default;

    DWORD OnMessage(MsgRecord* pRecord) override;
    // Sizes the block, makes its canvas the body and binds the pointer to the
    // block's own messages.
    virtual void Create(int nWidth, int nHeight);
    // The context menu, built once; the selection is cleared.
    virtual void BuildMenu();
    virtual void SelectRow(int nRow);
    // Hides the menu (bShow 0), or shows it at the point (one pixel right of
    // and below it, kept inside the side panels) with the selected row's
    // details; a negative point puts it at the block's right edge.
    virtual void ShowMenu(int bShow, int x, int y);

    virtual void ClearRows();
    virtual void SetColumns(const std::vector<UserListColumn>* pColumns) { m_pColumns = pColumns; }
    virtual int AddRow(const UserListRow& row);
    // Clears the canvas and draws every row (for this block, redrawing all is
    // its rows, not the object module's pass); one row (nothing outside the rows).
    void RedrawAll() override;
    virtual void DrawRow(int nRow);
    // The row under a view point: -1 outside the block or without a row
    // height; may equal the row count at the bottom edge.
    virtual int RowAt(double x, double y);
    // The block, its canvas buffer and its body take the size.
    void Resize(double w, double h) override;
    virtual CString GetRowName(int nRow);
    virtual int GetRowUserId(int nRow);
    virtual int GetRowCharacter(int nRow);
    virtual int GetRowSilver(int nRow);
    virtual int GetRowScore(int nRow);
    virtual CString GetRowLevel(int nRow);

    BOOL IsLookOnAllowed(DWORD dwUserId) const { return m_allowed.count(dwUserId) != 0; }
    void RemoveLookOnPermission(DWORD dwUserId) { m_allowed.erase(dwUserId); }
    void ClearLookOnPermissions() { m_allowed.clear(); }

    // Whether the menu's "呼叫玩家" and look-on rows are enabled for the row.
    BOOL CanCallRow(int nRow);
    BOOL CanToggleLookOnRow(int nRow);
    // The menu actions on the selected row: 1057 and 1062.
    void CallSelectedPlayer();
    void ToggleSelectedLookOn();
    // 1054: the selected row's name on the clipboard as text; nothing when
    // the clipboard cannot be opened.
    void CopySelectedName();
    // 1056: the game frame shows the selected person's details.
    void ShowSelectedDetails();

    int GetRowCount() const { return static_cast<int>(m_rows.size()); }
    const UserListRow* GetRow(int nRow) const;
    int GetSelectedRow() const { return m_nSelected; }
    void SetSelectedRow(int nRow) { m_nSelected = nRow; }
    int GetHoverRow() const { return m_nHover; }
    CPopupMenu* GetMenu() const { return m_pMenu; }

protected:
    static CGameFrameApp* App();
    int RowHeight();
    void OnPointerMove(double x, double y);
    void OnPointerLeave();
    void OnLeftPress(double x, double y);
    // The portrait's image name (the game frame's; empty without one).
    virtual CString PortraitImageName(int nCharacterId);
    // A row's background (its rectangle cleared first when asked) and
    // portrait or look-on mark; its cell texts.
    void DrawRowPictures(int nRow, bool bClear);
    void DrawRowTexts(int nRow);

    TextObject* m_pCanvas = nullptr;
    CPopupMenu* m_pMenu = nullptr;

    const std::vector<UserListColumn>* m_pColumns = nullptr;
    std::vector<UserListRow> m_rows;
    int m_nHover = -1;
    int m_nSelected = -1;
    std::unordered_set<DWORD> m_allowed;
};
