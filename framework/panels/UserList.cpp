/*
 * Gathers the players of the table and its room into rows, draws them on a canvas and answers the
 * pointer and a context menu. Rows are copies of the player records, so the block shows the state
 * of its last filling until it is filled again. Pointer events on the canvas come back to the
 * block as its own messages; OnMessage turns a point into a row index and hands it to the hover,
 * press or menu code. A right press selects the row first and then shows the menu, because the
 * menu texts and the later menu actions read the selected index. Drawing goes by row index times
 * row height, the same arithmetic that RowAt reverses.
 */
#include "framework/panels/UserList.h"

#include <algorithm>
#include <cstring>

#include "engine/core/EngineUtil.h"
#include "engine/core/GameCore.h"
#include "engine/core/InputState.h"
#include "engine/graphics/PictureData.h"
#include "engine/graphics/TextObject.h"
#include "framework/app/GameFrame.h"
#include "framework/app/GameFrameApp.h"
#include "framework/app/PeerText.h"
#include "framework/app/PlatformUtil.h"
#include "framework/app/ServerNotifyHandler.h"
#include "framework/panels/InputBar.h"
#include "framework/panels/PopupMenu.h"
#include "framework/panels/SubSystem.h"
#include "net/ServerConnection.h"

namespace {

constexpr int kLookOnLineColor = 2906200;

// Cuts through a zeroed local buffer of 64 bytes; the callers pass limits of 10 and 12, so a
// larger limit has to stay within that buffer.
CString Ellipsis(const CString& text, int n) {
    char sz[64] = {};
    CopyTextEllipsis(text, sz, n);
    return CString(sz);
}

}  // namespace

CString MJ_UserListCellText(const UserListRow& row, int nType, CGameFrameApp* pApp) {
    const PlayerRecord& p = row.player;
    CString s;
    switch (nType) {
        case COL_NAME:
            return p.GetName();
        case COL_SCORE:
            s.Format("%d", p.GetScore());
            return s;
        case COL_SILVER:
            s.Format("%d", p.GetSilver());
            return s;
        case COL_LEVEL:
            return Ellipsis(p.GetLevelText(), 10);
        case COL_WEALTH: {
            // The title comes from the silver amount, not from a stored field; the buffer has one
            // byte more than WEALTH_TITLE_SIZE and its full size is passed on.
            char sz[WEALTH_TITLE_SIZE + 1] = {};
            GetWealthTitle(p.GetSilver(), sz, static_cast<int>(sizeof(sz)));
            return Ellipsis(sz, 10);
        }
        case COL_WATCHING:
            // The cell stays empty for someone who is not looking on, without an application
            // object, and for a seat outside 0 to 7, so GetSeatName is asked for those eight
            // numbers alone.
            if (p.GetLookOn() == 0 || pApp == nullptr || p.GetSeat() < 0 || p.GetSeat() > 7) return CString();
            return Ellipsis(pApp->GetSeatName(p.GetSeat()), 10);
        case COL_SECOND_NAME:
            return Ellipsis(p.GetSecondName(), 12);
        case COL_SEX:
            // 1 and 0 have a text each; another value gives an empty cell rather than a guess.
            return row.GetSex() == 1 ? CString("美女") : row.GetSex() == 0 ? CString("帅哥") : CString();
        default:
            return CString();
    }
}

std::vector<UserListRow> MJ_CollectUserListRows(CGameFrameApp* pApp) {
    std::vector<UserListRow> rows;
    if (pApp == nullptr) return rows;
    auto add = [&rows](const PlayerRecord* pRecord) {
        UserListRow row;
        if (pRecord) row.player = *pRecord;
        // The stripe is taken from the size before the push, so the first row (size 0) gets 1, the
        // second 2, the third 1 again. Filler rows go through the same lambda and carry the
        // pattern on.
        row.nStripe = static_cast<int>(rows.size() % 2) + 1;
        rows.push_back(row);
    };
    // A looker-on in a random-seat room still sees the taken seats; the restriction to the own
    // record holds for someone playing there. It touches the seat loop alone, and room users are
    // listed either way.
    const bool bOwnOnly = pApp->IsRandomSeatRoom() && !pApp->IsLookOn();
    for (int nSeat = 0; nSeat < kSeatRecords; ++nSeat) {
        if (!pApp->IsSeatTaken(nSeat)) continue;
        const PlayerRecord* p = pApp->GetSeatRecord(nSeat);
        if (p == nullptr || (bOwnOnly && p->GetUserId() != pApp->GetMyUserId())) continue;
        add(p);
    }
    for (int n = 0; n < kRoomUserRecords; ++n) {
        // An unused room slot is a null record or one with user id 0; both are passed over, since
        // id 0 marks a filler row in the list.
        const PlayerRecord* p = pApp->GetRoomUserRecord(n);
        if (p && p->GetUserId() != 0) add(p);
    }
    // With 4 chairs the minimum is 7, so 5 people are followed by 2 empty rows and 9 people by
    // none. The clamp to 0 comes before the cast because a count such as -5 would turn into a huge
    // unsigned number and the filling loop would not end in practice.
    const size_t nMin = static_cast<size_t>(std::max(pApp->GetSeatCount(), 0)) + 3;
    while (rows.size() < nMin) add(nullptr);
    return rows;
}

// Counts the taken seats without the random-seat restriction of MJ_CollectUserListRows, so the
// result can exceed the rows really listed. It serves as a first size; the bar resizes the block
// to the real count when it fills it.
int MJ_UserListRowCapacity(CGameFrameApp* pApp) {
    if (pApp == nullptr) return 0;
    int n = 0;
    for (int nSeat = 0; nSeat < kSeatRecords; ++nSeat)
        if (pApp->IsSeatTaken(nSeat)) ++n;
    for (int i = 0; i < kRoomUserRecords; ++i) {
        const PlayerRecord* p = pApp->GetRoomUserRecord(i);
        if (p && p->GetUserId() != 0) ++n;
    }
    return std::max(n, pApp->GetSeatCount() + 3);
}

int MJ_UserListRowFrame(const UserListRow& row) {
    if (row.bHover) return 0;
    return row.nStripe == 1 ? 2 : 1;
}

CGameFrameApp* CUserListBlock::App() {
    return CGameFrameApp::GetApp();
}

// The selection is an index, and after a refill the same index may be another person, so it is
// dropped with the rows. m_nHover keeps its value, which is why the pointer code checks it against
// the row count before indexing.
void CUserListBlock::ClearRows() {
    m_rows.clear();
    m_nSelected = -1;
}

// Returns the new row count, not the index of the added row; the bar multiplies the last result by
// the row height to size the block.
int CUserListBlock::AddRow(const UserListRow& row) {
    m_rows.push_back(row);
    return GetRowCount();
}

// The one range check for row indexes: -1 for no selection and the count itself from RowAt's
// bottom edge both give nullptr. The pointer leads into m_rows, so it must not be kept across
// AddRow or ClearRows.
const UserListRow* CUserListBlock::GetRow(int nRow) const {
    return nRow >= 0 && nRow < GetRowCount() ? &m_rows[static_cast<size_t>(nRow)] : nullptr;
}

CString CUserListBlock::GetRowName(int nRow) {
    const UserListRow* r = GetRow(nRow);
    return r ? r->player.GetName() : CString();
}

int CUserListBlock::GetRowUserId(int nRow) {
    const UserListRow* r = GetRow(nRow);
    return r ? static_cast<int>(r->GetUserId()) : 0;
}

int CUserListBlock::GetRowCharacter(int nRow) {
    const UserListRow* r = GetRow(nRow);
    return r ? r->GetCharacter() : 0;
}

int CUserListBlock::GetRowSilver(int nRow) {
    const UserListRow* r = GetRow(nRow);
    return r ? r->player.GetSilver() : 0;
}

int CUserListBlock::GetRowScore(int nRow) {
    const UserListRow* r = GetRow(nRow);
    return r ? r->player.GetScore() : 0;
}

CString CUserListBlock::GetRowLevel(int nRow) {
    const UserListRow* r = GetRow(nRow);
    return r ? r->player.GetLevelText() : CString();
}

// Enabled for a known person with a seat, unless the viewer is looking on or the row is the player
// himself. A person who shares the player's seat number but is in the room only can still be
// called.
BOOL CUserListBlock::CanCallRow(int nRow) {
    CGameFrameApp* pApp = App();
    const UserListRow* r = GetRow(nRow);
    if (pApp == nullptr || r == nullptr || pApp->IsLookOn()) return FALSE;
    const DWORD u = r->GetUserId();
    if (u == 0 || pApp->GetUserSeat(u) == -1) return FALSE;
    // Someone in the own seat who is not only in the room is the player himself.
    const bool bSelf = pApp->GetUserSeat(u) == pApp->GetMySeat() && !pApp->IsRoomOnlyUser(u);
    return bSelf ? FALSE : TRUE;
}

// The person must be a room-only user with the same seat number as the player, a round must be
// running, and the player must not be looking on himself. The menu uses the answer both to enable
// the row and to choose its caption.
BOOL CUserListBlock::CanToggleLookOnRow(int nRow) {
    CGameFrameApp* pApp = App();
    const UserListRow* r = GetRow(nRow);
    if (pApp == nullptr || r == nullptr) return FALSE;
    const DWORD u = r->GetUserId();
    return u != 0 && pApp->IsRoundRunning() && pApp->IsRoomOnlyUser(u) && !pApp->IsLookOn() &&
                   pApp->GetUserSeat(u) == pApp->GetMySeat()
               ? TRUE
               : FALSE;
}

void CUserListBlock::CallSelectedPlayer() {
    CGameFrameApp* pApp = App();
    // The selection is looked up again at the moment of the click. If the list was refilled while
    // the menu was open, the index is -1 and nothing is called.
    const UserListRow* r = GetRow(m_nSelected);
    if (pApp == nullptr || r == nullptr) return;
    const DWORD u = r->GetUserId();
    const int nSeat = pApp->GetUserSeat(u);
    // The random-seat test is made here and not in CanCallRow, so in such a room the action ends
    // without sound or call.
    if (u == 0 || nSeat == -1 || pApp->IsRandomSeatRoom()) return;
    PlaySound("SndFa", 1, nullptr);
    pApp->CallSeatedPlayer(u, nSeat);
}

void CUserListBlock::ToggleSelectedLookOn() {
    CGameFrameApp* pApp = App();
    const UserListRow* r = GetRow(m_nSelected);
    if (pApp == nullptr || r == nullptr) return;
    const DWORD u = r->GetUserId();
    if (u == 0 || !pApp->IsRoomOnlyUser(u)) return;
    // The new state is the opposite of the remembered one: an id missing from m_allowed gives TRUE
    // and is inserted below, an id already there gives FALSE and is erased.
    const BOOL bAllow = IsLookOnAllowed(u) ? FALSE : TRUE;
    CServerConnection* pLink = pApp->GetServerLink();
    CString strError;
    // The request goes out before m_allowed changes. When there is no link or the call fails, the
    // set keeps its old state, so the menu caption does not show a permission that was not passed
    // on.
    if (pLink == nullptr || !pLink->AnswerViewHand(strError, u, static_cast<DWORD>(bAllow))) return;
    if (bAllow)
        m_allowed.insert(u);
    else
        m_allowed.erase(u);
    CString line;
    // Both names are escaped because the line itself carries markup, and a name with markup
    // characters would otherwise be read as part of it. The escaped strings are temporaries that
    // live until the Format call ends, so their GetString pointers hold long enough.
    line.Format(" <c=%d>%s%s%s看牌 \r\n", kLookOnLineColor,
                MJ_EscapeRichText(pApp->GetUserName(pApp->GetMyUserId())).GetString(),
                bAllow ? "允许" : "禁止", MJ_EscapeRichText(pApp->GetUserName(u)).GetString());
    pApp->AddChatSystemText(line);
}

void CUserListBlock::CopySelectedName() {
    const UserListRow* r = GetRow(m_nSelected);
    if (r == nullptr) return;
    CopyTextToClipboard(GetGameCore(), r->player.GetName().GetString());
}

void CUserListBlock::ShowSelectedDetails() {
    const UserListRow* r = GetRow(m_nSelected);
    CGameFrameApp* pApp = App();
    CGameFrame* pFrame = pApp ? pApp->GetGameFrame() : nullptr;
    // m_fnShowUserInfo is a callback that may be unset; it is tested together with the row and the
    // frame before it is called.
    if (r == nullptr || pFrame == nullptr || !pFrame->m_fnShowUserInfo) return;
    pFrame->m_fnShowUserInfo(r->GetUserId(), 1);
}

// ---------------------------------------------------------------- drawing and the pointer

void CUserListBlock::Create(int nWidth, int nHeight) {
    // Calls the base class directly and so passes by this class's own Resize, whose work is on the
    // canvas that is made on the next line.
    BaseObject::Resize(nWidth, nHeight);
    m_pCanvas = CreateTextObject(nWidth, nHeight, kEngineColorKey);
    if (m_pCanvas == nullptr) return;
    m_pCanvas->SetTextColor(RGB(0, 0, 0), 1.0);
    // RowAt measures points against GetBody(), so the canvas has to be the body for presses and
    // hovering to find a row.
    SetBody(m_pCanvas, LINK_FOLLOW_ALL);
    m_pCanvas->SetInputEnabled(true);
    const DWORD id = GetId();
    // Canvas events are addressed to the block's id under its own message numbers and arrive in
    // OnMessage.
    m_pCanvas->BindEvent(EM_LBUTTON_DOWN, id, UL_MSG_LEFT_PRESS, 0, 0);
    m_pCanvas->BindEvent(EM_RBUTTON_DOWN, id, UL_MSG_RIGHT_PRESS, 0, 0);
    m_pCanvas->BindEvent(EM_MOUSE_MOVE, id, UL_MSG_MOUSE_MOVE, 0, 0);
    m_pCanvas->BindEvent(EM_MOUSE_LEAVE, id, UL_MSG_MOUSE_LEAVE, 0, 0);
    SetFocusable(true);
}

void CUserListBlock::BuildMenu() {
    // A second call keeps the existing menu and its items, and just the selection is reset at the
    // end.
    if (m_pMenu == nullptr) {
        m_pMenu = new CPopupMenu();
        AddObject(m_pMenu);
        m_pMenu->Create(162, 30, 12, 0xF0F0F0);
        m_pMenu->SetFocusable(true);
        m_pMenu->SetZ(GetZ() + 100);
        struct Row {
            const char* caption;
            int bold;
            DWORD message;
            bool separator;
        };
        // ShowMenu addresses these rows by position: 0 is portrait and name, 2 to 4 are silver,
        // score and level, 5 is the look-on caption and 7 is redrawn last. Moving or inserting a
        // row means changing those numbers too. Separators are added apart from the items and do
        // not count.
        static const Row kRows[] = {
            {"", 0, UL_MSG_INFO_ROW, true},
            {"查看详细", 1, UL_MSG_VIEW_DETAIL, true},
            {"", 0, UL_MSG_INFO_ROW, false},
            {"", 0, UL_MSG_INFO_ROW, false},
            {"", 0, UL_MSG_INFO_ROW, true},
            {"允许旁观看牌", 1, UL_MSG_TOGGLE_LOOKON, false},
            {"呼叫玩家", 1, UL_MSG_CALL_PLAYER, false},
            {"复制玩家名", 1, UL_MSG_COPY_NAME, false},
        };
        for (const Row& row : kRows) {
            MsgRecord click;
            // Each item sends its message back to this block, so a click ends in OnMessage. The
            // empty and information rows share UL_MSG_INFO_ROW, which merely closes the menu.
            MakeMsgRecord(&click, GetId(), row.message, 0, 0);
            m_pMenu->AddItem(row.caption, &click, RGB(0, 0, 0), row.bold);
            if (row.separator) m_pMenu->AddSeparator();
        }
    }
    m_nSelected = -1;
}

void CUserListBlock::ShowMenu(int bShow, int x, int y) {
    if (m_pMenu == nullptr) return;
    // Hiding leaves m_nSelected alone, so a menu action can close the menu first and still find
    // its row.
    if (!bShow) {
        m_pMenu->Hide();
        m_pMenu->Refresh();
        return;
    }
    SetKeyboardFocus(m_pMenu->GetId());
    const double w = m_pMenu->GetWidth();
    const double h = m_pMenu->GetHeight();
    double cx = 0;
    double cy = 0;
    if (x >= 0 && y >= 0) {
        // SetPos takes the centre, so half the menu's size is added to the point. With a width of
        // 162 and x = 100 this is 81.5 + 1 + 100 = 182.5, cut to 182, which puts the left edge at
        // 101.
        cx = static_cast<int>((w + 1) * 0.5 + 1 + x);
        cy = static_cast<int>((h + 1) * 0.5 + 1 + y);
        CGameFrameApp* pApp = App();
        Scene* pSub = pApp ? pApp->GetSubSystem() : nullptr;
        if (pSub) {
            RECT rc{};
            pSub->GetSceneRect(&rc);
            // The centre may come no nearer to the right edge than half the width: with an edge at
            // 200 and a width of 162 the limit is 119, and a wanted 182 becomes 119. The bottom
            // edge works alike; an empty scene rectangle is ignored.
            if (rc.right > 0 && rc.right - w * 0.5 < cx) cx = static_cast<int>(rc.right - w * 0.5);
            if (rc.bottom > 0 && rc.bottom - h * 0.5 < cy) cy = static_cast<int>(rc.bottom - h * 0.5);
        }
    } else {
        // Without a point the menu's centre lies 10 pixels left of the block's right edge, and its
        // top is level with the block's top.
        cx = GetRight() - 10;
        cy = GetTop() + h * 0.5;
    }
    m_pMenu->SetPos(cx, cy);
    m_pMenu->Show();
    m_pMenu->Refresh();

    // The menu is already on screen here; without a selected row it keeps the texts it had.
    const UserListRow* r = GetRow(m_nSelected);
    if (r == nullptr) return;
    // A new caption is followed by DrawState so that the item is drawn again with it; an index
    // without an item is skipped.
    auto caption = [this](int n, const char* psz) {
        if (CPopupMenuItem* item = m_pMenu->GetItem(n)) {
            item->SetCaption(psz);
            item->DrawState(0);
        }
    };
    if (CPopupMenuItem* item = m_pMenu->GetItem(0)) {
        ImageInfo icon;
        const CString portrait = PortraitImageName(r->GetCharacter());
        if (!portrait.IsEmpty()) GetImageInfo(&icon, portrait, 0);
        if (icon.pPicture) {
            // Takes 30 picture rows starting at row 1, to fit the menu's row.
            icon.nSrcY = 1;
            icon.nHeight = 30;
            item->SetIcon(icon);
        }
        // Item captions are read as text script, so names and level texts, which come from player
        // data, are escaped; the silver and score lines hold numbers and need no escaping.
        item->SetCaption(MJ_EscapeTextScript(r->player.GetName()));
        item->DrawState(0);
    }
    CString text;
    text.Format("银子：%d两", r->player.GetSilver());
    caption(2, text);
    text.Format("积分：%d分", r->player.GetScore());
    caption(3, text);
    text.Format("级别：%s", MJ_EscapeTextScript(r->player.GetLevelText()).GetString());
    caption(4, text);
    // EnableItem finds the row by the block's id and the message, not by position, so these two
    // calls do not depend on the order in kRows.
    m_pMenu->EnableItem(GetId(), UL_MSG_CALL_PLAYER, CanCallRow(m_nSelected));
    const BOOL bToggle = CanToggleLookOnRow(m_nSelected);
    m_pMenu->EnableItem(GetId(), UL_MSG_TOGGLE_LOOKON, bToggle);
    // The caption names what a click would do: it offers to forbid when the toggle is possible and
    // the person is already allowed, and to allow otherwise.
    caption(5, bToggle && IsLookOnAllowed(r->GetUserId()) ? "禁止旁观看牌" : "允许旁观看牌");
    if (CPopupMenuItem* item = m_pMenu->GetItem(7)) item->DrawState(0);
}

// Stores the index unchecked; later reads go through GetRow. Nothing is redrawn, as the row
// drawing does not show the selection.
void CUserListBlock::SelectRow(int nRow) {
    m_nSelected = nRow;
    PlaySound("SndSelectBlock", 1, nullptr);
}

// The picture's height is the row height, so a different picture changes the layout and the hit
// test together. Without the picture it is 0 and RowAt finds no row.
int CUserListBlock::RowHeight() {
    ImageInfo info;
    GetImageInfo(&info, "UserListBlock", 0);
    return info.pPicture ? static_cast<int>(info.nHeight) : 0;
}

CString CUserListBlock::PortraitImageName(int nCharacterId) {
    CGameFrameApp* pApp = App();
    CGameFrame* pFrame = pApp ? pApp->GetGameFrame() : nullptr;
    return pFrame ? pFrame->BuildCharacterImageName(nCharacterId, 1) : CString();
}

// Every picture of the rows goes down before any text: a picture drawn after
// text makes the canvas convert its key colour whole, once per picture. The
// cleared canvas needs no row cleared again.
void CUserListBlock::RedrawAll() {
    if (m_pCanvas == nullptr) return;
    m_pCanvas->Clear();
    for (int i = 0; i < GetRowCount(); ++i) DrawRowPictures(i, false);
    for (int i = 0; i < GetRowCount(); ++i) DrawRowTexts(i);
    m_pCanvas->Refresh();
}

void CUserListBlock::DrawRow(int nRow) {
    if (GetRow(nRow) == nullptr || m_pCanvas == nullptr) return;
    // A single row is cleared first because its old text and picture are still on the canvas.
    DrawRowPictures(nRow, true);
    DrawRowTexts(nRow);
    m_pCanvas->Refresh();
}

void CUserListBlock::DrawRowPictures(int nRow, bool bClear) {
    const UserListRow* r = GetRow(nRow);
    if (r == nullptr || m_pCanvas == nullptr) return;
    const int h = RowHeight();
    const int w = static_cast<int>(m_pCanvas->GetWidth());
    // With a row height of 32, row 3 covers 96 up to 128; RowAt divides by the same height.
    const int top = h * nRow;
    if (bClear) m_pCanvas->FillRect(0, top, w, top + h);
    ImageInfo back;
    GetImageInfo(&back, "UserListBlock", MJ_UserListRowFrame(*r));
    if (back.pPicture) m_pCanvas->DrawImage(&back, 0, top, w, h, 0.0, 1.0);
    // Filler rows end here with their striped background and get no picture or text.
    if (r->GetUserId() == 0) return;
    int x = 0;
    const size_t nColumns = m_pColumns ? m_pColumns->size() : 0;
    for (size_t c = 0; c < nColumns; ++c) {
        const UserListColumn& col = (*m_pColumns)[c];
        if (col.nType == COL_NAME) {
            if (r->player.GetLookOn()) {
                ImageInfo mark;
                GetImageInfo(&mark, "bit_LookOn", 0);
                // Centres the mark in a box of 32 by 30 that starts at x + 1, top + 3. A mark of
                // 20 by 16 gets offsets of 6 and 7 and lands at x + 7, top + 10.
                if (mark.pPicture)
                    m_pCanvas->DrawImage(&mark, x + 1 + (32 - static_cast<int>(mark.nWidth)) / 2,
                                         top + 3 + (30 - static_cast<int>(mark.nHeight)) / 2,
                                         static_cast<int>(mark.nWidth), static_cast<int>(mark.nHeight), 0.0,
                                         1.0);
            } else {
                ImageInfo portrait;
                const CString name = PortraitImageName(r->GetCharacter());
                if (!name.IsEmpty()) GetImageInfo(&portrait, name, 0);
                if (portrait.pPicture) {
                    // Only the top 30 rows of the portrait.
                    portrait.nHeight = std::min<LONG>(portrait.nHeight, 30);
                    m_pCanvas->DrawImage(&portrait, x + 1, top + 1, 32, 30, 0.0, 1.0);
                }
            }
        }
        // The column's left edge is the sum of the widths before it; the text pass and the bar's
        // header add up the same widths, which keeps titles, pictures and texts in line.
        x += col.nWidth;
    }
}

void CUserListBlock::DrawRowTexts(int nRow) {
    const UserListRow* r = GetRow(nRow);
    CGameFrameApp* pApp = App();
    if (r == nullptr || m_pCanvas == nullptr || r->GetUserId() == 0) return;
    const int top = RowHeight() * nRow;
    if (pApp) m_pCanvas->SetTextColor(pApp->GetColorPlayerViewText(), 1.0);
    const bool bOwn = pApp && r->GetUserId() == pApp->GetMyUserId();
    // The player's own row is drawn bold, found by user id.
    m_pCanvas->SetTextFont(12, bOwn ? 700 : 400, "宋体");
    int x = 0;
    const size_t nColumns = m_pColumns ? m_pColumns->size() : 0;
    for (size_t c = 0; c < nColumns; ++c) {
        // The name starts at 34, just past the 32-pixel picture box that begins at x + 1; other
        // cells start at 4, where the later header titles start too.
        const UserListColumn& col = (*m_pColumns)[c];
        // Names are drawn as text, never as markup.
        if (col.nType == COL_NAME)
            m_pCanvas->DrawText(x + 34, top + 12, MJ_EscapeTextScript(r->player.GetName()));
        else
            m_pCanvas->DrawText(x + 4, top + 12,
                                MJ_EscapeTextScript(MJ_UserListCellText(*r, col.nType, pApp)));
        x += col.nWidth;
    }
}

// Changes sizes without drawing the rows; the bar calls RedrawAll once it has finished placing the
// block.
void CUserListBlock::Resize(double w, double h) {
    Control::Resize(w, h);
    if (m_pCanvas == nullptr) return;
    m_pCanvas->ResizeBuffer(static_cast<int>(w), static_cast<int>(h));
    m_pCanvas->Resize(w, h);
    m_pCanvas->Refresh();
    Refresh();
}

int CUserListBlock::RowAt(double x, double y) {
    // The point is tested against the block and then against its body, because the division needs
    // coordinates relative to the canvas.
    if (x < GetLeft() || x > GetRight() || y < GetTop() || y > GetBottom()) return -1;
    BaseObject* pBody = GetBody();
    if (pBody == nullptr) return -1;
    const int lx = static_cast<int>(x - pBody->GetLeft());
    const int ly = static_cast<int>(y - pBody->GetTop());
    if (lx < 0 || lx > pBody->GetWidth() || ly < 0 || ly > pBody->GetHeight()) return -1;
    const int h = RowHeight();
    // With a height of 32, ly = 70 gives row 2. In a list of 3 rows, ly = 96 still passes the test
    // above and gives 3, which GetRow turns into nullptr.
    return h > 0 ? ly / h : -1;
}

void CUserListBlock::OnPointerMove(double x, double y) {
    const int n = RowAt(x, y);
    const UserListRow* r = GetRow(n);
    // Moves within the hovered row end here, so the canvas is not redrawn for each one. Over a
    // filler row or outside the rows the earlier highlight stays until another person's row or a
    // leave message.
    if (r == nullptr || n == m_nHover || r->GetUserId() == 0) return;
    // The old index may lie past the end if the list became shorter since the last move, hence the
    // range check. bHover is reset before DrawRow because the background frame depends on it.
    if (UserListRow* old =
            m_nHover >= 0 && m_nHover < GetRowCount() ? &m_rows[static_cast<size_t>(m_nHover)] : nullptr) {
        old->bHover = 0;
        DrawRow(m_nHover);
    }
    m_nHover = n;
    m_rows[static_cast<size_t>(n)].bHover = 1;
    DrawRow(n);
}

void CUserListBlock::OnPointerLeave() {
    if (m_nHover >= 0 && m_nHover < GetRowCount()) {
        m_rows[static_cast<size_t>(m_nHover)].bHover = 0;
        DrawRow(m_nHover);
    }
    m_nHover = -1;
}

// Selects the row and appends the name with a full-width comma to the input bar, as a form of
// address. If the bar is not found by name or has another type, the selection still stands.
void CUserListBlock::OnLeftPress(double x, double y) {
    const int n = RowAt(x, y);
    const UserListRow* r = GetRow(n);
    if (r == nullptr || r->GetUserId() == 0) return;
    SelectRow(n);
    CGameFrameApp* pApp = App();
    Scene* pSub = pApp ? pApp->GetSubSystem() : nullptr;
    auto* pBar = pSub ? dynamic_cast<CInputBar*>(pSub->FindObjectByName(kInputBarName)) : nullptr;
    if (pBar) pBar->AppendText(r->player.GetName() + "，");
}

DWORD CUserListBlock::OnMessage(MsgRecord* pRecord) {
    if (pRecord == nullptr) return Control::OnMessage(pRecord);
    // Pointer messages carry an InputState address in param2. The other messages may hold
    // something else there, so pState is read in the pointer cases alone.
    const auto* pState = reinterpret_cast<const InputState*>(pRecord->param2);
    switch (pRecord->message) {
        case UL_MSG_MOUSE_MOVE:
            if (pState) OnPointerMove(pState->x, pState->y);
            return 1;
        case UL_MSG_MOUSE_LEAVE:
            OnPointerLeave();
            return 1;
        case UL_MSG_LEFT_PRESS:
            if (pState) OnLeftPress(pState->x, pState->y);
            return 1;
        case UL_MSG_RIGHT_PRESS:
            if (pState) {
                const int n = RowAt(pState->x, pState->y);
                const UserListRow* r = GetRow(n);
                if (r && r->GetUserId() != 0) {
                    // The selection must come before ShowMenu, which takes the row's details from
                    // m_nSelected.
                    SelectRow(n);
                    ShowMenu(1, static_cast<int>(pState->x), static_cast<int>(pState->y));
                }
            }
            return 1;
        case UL_MSG_INFO_ROW:
            if (m_pMenu && m_pMenu->IsVisible()) ShowMenu(0, -1, -1);
            return 1;
        case UL_MSG_VIEW_DETAIL:
            // The menu is hidden before the action runs, here and in the three cases below; the
            // selection survives the hiding.
            ShowMenu(0, -1, -1);
            ShowSelectedDetails();
            return 1;
        case UL_MSG_COPY_NAME:
            ShowMenu(0, -1, -1);
            CopySelectedName();
            return 1;
        case UL_MSG_CALL_PLAYER:
            ShowMenu(0, -1, -1);
            CallSelectedPlayer();
            return 1;
        case UL_MSG_TOGGLE_LOOKON:
            ShowMenu(0, -1, -1);
            ToggleSelectedLookOn();
            return 1;
        default:
            return Control::OnMessage(pRecord);
    }
}
