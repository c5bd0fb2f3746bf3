/*
 * Shows a ranking as rows inside a rich text box and turns mouse events on them into actions. Each
 * CMatchListBlock draws itself on its own canvas and binds the canvas's mouse events to the view,
 * passing its own address; CMatchListView::OnMessage turns that back into a row to highlight or
 * select. Menu clicks carry no row, so the detail, call and copy actions work on m_pSelectedBlock,
 * which a press must have set first. That pointer does not own the row and has to be dropped
 * whenever the rows are destroyed.
 */
#include "framework/panels/MatchListView.h"

#include <cstring>

#include "engine/controls/ContextMenu.h"
#include "engine/core/EngineUtil.h"
#include "engine/core/GameCore.h"
#include "engine/graphics/PictureData.h"
#include "engine/graphics/TextObject.h"
#include "framework/app/GameFrameApp.h"
#include "framework/app/PeerText.h"
#include "framework/app/PlatformUtil.h"
#include "framework/app/ServerNotifyHandler.h"
#include "net/ServerConnection.h"

namespace {

constexpr COLORREF kMenuBackground = 0xFFFFFF;
constexpr COLORREF kMenuFrame = 0xE7BFC8;
constexpr int kMenuWidth = 102;
constexpr int kMenuHeight = 92;
constexpr int kMenuRowHeight = 30;
constexpr COLORREF kRowText = 0x415928;
constexpr COLORREF kRowTextHighlighted = 0x407382;
constexpr const char* kViewFontFace = "宋体";

// Valid only for the press, enter and leave messages, whose first parameter CMatchListBlock::Init
// fills with the row's address. Menu messages carry 0 there.
CMatchListBlock* RowOf(const MsgRecord* pRecord) {
    return reinterpret_cast<CMatchListBlock*>(pRecord->param1);
}

}  // namespace

// ---------------------------------------------------------------- the view

void CMatchListView::Clear() {
    RichTextBox::Clear();
    // The box has just destroyed its rows; a kept pointer would make the next SelectBlock call
    // SetHighlight on a dead object.
    m_pSelectedBlock = nullptr;
}

// Rows are stored in the text as object ids, so each one is looked up by id; the cast drops
// embedded objects that are not ranking rows.
std::vector<CMatchListBlock*> CMatchListView::GetBlocks() {
    std::vector<CMatchListBlock*> v;
    for (RichTextElement* e = GetHead(); e; e = e->next)
        if ((e->flags & RTE_OBJECT) && e->content.objectId)
            if (auto* p = dynamic_cast<CMatchListBlock*>(FindObjectById(e->content.objectId))) v.push_back(p);
    return v;
}

// Builds the menu on the first call only; once it exists, a further call just drops the selection.
void CMatchListView::CreateMenu() {
    if (m_pMenu == nullptr) {
        m_pMenu = CreateTextObject(kMenuWidth, kMenuHeight, kEngineColorKey);
        if (m_pMenu == nullptr) return;
        m_pMenu->SetBackground(kMenuBackground);
        m_pMenu->Clear();
        m_pMenu->DrawBorder(kMenuFrame, 1);
        m_pMenu->SetZ(GetZ() + 100.0);
        m_pMenu->Hide();
        const int x0 = static_cast<int>(m_pMenu->GetX());
        // Item positions are centres. Rows 30 high at 16, 46 and 76 below the top cover 1 to 91 of
        // the menu's 92 pixels, leaving the one-pixel frame visible.
        const int y0 = static_cast<int>(m_pMenu->GetTop() + 16.0);
        struct Row {
            const char* caption;
            DWORD message;
            const char* name;
        };
        static const Row kRows[] = {
            {"查看详细", ML_MSG_VIEW_DETAIL, nullptr},
            {"呼叫玩家", ML_MSG_CALL_PLAYER, kMatchListCallItemName},
            {"复制玩家名", ML_MSG_COPY_NAME, nullptr},
        };
        int n = 0;
        for (const Row& row : kRows) {
            auto* pItem = new ContextMenuItem();
            AddObject(pItem);
            MsgRecord click;
            MakeMsgRecord(&click, GetId(), row.message, 0, 0);
            pItem->Create(row.caption, 100, kMenuRowHeight, 12, kMenuBackground, 0, &click);
            // Only the call item is named, because ShowMenu has to find it again to enable or
            // disable it.
            if (row.name) pItem->SetName(row.name);
            pItem->SetPos(x0, y0 + n * kMenuRowHeight);
            pItem->SetZ(m_pMenu->GetZ() + 0.001);
            m_pMenu->AttachChild(pItem, LINK_FOLLOW_ALL);
            pItem->Hide();
            ++n;
        }
    }
    m_pSelectedBlock = nullptr;
}

void CMatchListView::ResetTextStyle() {
    SetTextColor(0);
    m_style.nSize = 12;
    m_style.flags &= ~(RTE_BOLD | RTE_ITALIC | RTE_UNDERLINE);
    std::strncpy(m_style.szFace, kViewFontFace, kRichFaceNameMax);
    // strncpy writes no terminator when the name fills the whole limit, so the last byte is set by
    // hand.
    m_style.szFace[kRichFaceNameMax] = 0;
}

// Moves the highlight from the old row to the new one; null just deselects. Choosing the selected
// row again returns early, so its sound is not repeated.
void CMatchListView::SelectBlock(CMatchListBlock* pBlock) {
    if (pBlock == m_pSelectedBlock) return;
    if (m_pSelectedBlock) m_pSelectedBlock->SetHighlight(0);
    m_pSelectedBlock = pBlock;
    if (pBlock) pBlock->SetHighlight(1);
    PlaySound("SndSelectBlock", 1, nullptr);
}

// Callers select the row first, since the menu takes its height on screen and the state of the
// call item from the selection.
void CMatchListView::ShowMenu(int bShow) {
    if (m_pMenu == nullptr) return;
    if (!bShow) {
        m_pMenu->Hide();
        m_pMenu->Refresh();
        return;
    }
    const double y = m_pSelectedBlock ? m_pSelectedBlock->GetY() : m_pMenu->GetY();
    // The centre is set so that the menu ends 20 pixels inside the view: with a right edge at 300
    // and a width of 102 it covers 178 to 280.
    m_pMenu->SetPos(GetRight() - m_pMenu->GetWidth() * 0.5 - 20.0, y);
    m_pMenu->Show();
    m_pMenu->Refresh();
    if (auto* pCall = dynamic_cast<Control*>(FindObjectByName(kMatchListCallItemName))) {
        CGameFrameApp* pApp = CGameFrameApp::GetApp();
        // A seat of -1 means the player is not seated here, so there is nobody to call.
        const bool bSeated =
            pApp && m_pSelectedBlock && pApp->GetUserSeat(m_pSelectedBlock->GetUserId()) != -1;
        pCall->SetEnabled(bSeated);
    }
}

// Does nothing without a selected row, an app or a server link.
void CMatchListView::RequestDetails() {
    if (m_pSelectedBlock == nullptr) return;
    CGameFrameApp* pApp = CGameFrameApp::GetApp();
    CServerConnection* pLink = pApp ? pApp->GetServerLink() : nullptr;
    if (pLink == nullptr) return;
    CString strError;
    pLink->Request201230(strError, m_pSelectedBlock->GetUserId());
}

void CMatchListView::CallSelectedPlayer() {
    CGameFrameApp* pApp = CGameFrameApp::GetApp();
    if (pApp == nullptr || m_pSelectedBlock == nullptr) return;
    const DWORD u = m_pSelectedBlock->GetUserId();
    const int nSeat = pApp->GetUserSeat(u);
    // The seat is looked up again because the player may have left since the menu was opened.
    // Rooms with random seats refuse the call as well.
    if (nSeat == -1 || pApp->IsRandomSeatRoom()) return;
    pApp->CallSeatedPlayer(u, nSeat);
}

void CMatchListView::CopySelectedName() {
    if (m_pSelectedBlock == nullptr) return;
    // Copies the name as the row holds it, without the escaping used for drawing.
    CopyTextToClipboard(GetGameCore(), m_pSelectedBlock->GetName());
}

DWORD CMatchListView::OnMessage(MsgRecord* pRecord) {
    switch (pRecord->message) {
        case ML_MSG_MOUSE_ENTER:
            if (CMatchListBlock* p = RowOf(pRecord)) p->SetHighlight(1);
            return 1;
        case ML_MSG_MOUSE_LEAVE:
            if (CMatchListBlock* p = RowOf(pRecord)) p->SetHighlight(0);
            return 1;
        case ML_MSG_LEFT_PRESS:
            // Selection comes before RequestDetails, which reads the user id from the selected
            // row.
            SelectBlock(RowOf(pRecord));
            ShowMenu(0);
            RequestDetails();
            return 1;
        case ML_MSG_RIGHT_PRESS:
            SelectBlock(RowOf(pRecord));
            ShowMenu(1);
            return 1;
        case ML_MSG_VIEW_DETAIL:
            ShowMenu(0);
            RequestDetails();
            return 1;
        case ML_MSG_CALL_PLAYER:
            // Hiding the menu leaves the selection in place, so the call still knows its player.
            ShowMenu(0);
            CallSelectedPlayer();
            return 1;
        case ML_MSG_COPY_NAME:
            CopySelectedName();
            ShowMenu(0);
            return 1;
        case ML_MSG_HIDE_MENU:
            ShowMenu(0);
            return 1;
        default:
            return RichTextBox::OnMessage(pRecord);
    }
}

// ---------------------------------------------------------------- a row

void CMatchListBlock::Init(DWORD dwViewId, int nWidth, int nHeight, const MatchRankRow* pRow, int nKind) {
    // The canvas and its event bindings are made once. A later Init replaces the data and redraws,
    // but keeps the first size and view id.
    if (m_pCanvas == nullptr) {
        m_pCanvas = CreateTextObject(nWidth, nHeight, kEngineColorKey);
        if (m_pCanvas == nullptr) return;
        m_pCanvas->SetTextColor(0, 1.0);
        SetBody(m_pCanvas, LINK_FOLLOW_ALL);
        m_pCanvas->SetInputEnabled(true);
        // The events carry a raw pointer, so the row must still exist when the view handles them.
        const auto self = reinterpret_cast<uintptr_t>(this);
        m_pCanvas->BindEvent(EM_LBUTTON_DOWN, dwViewId, ML_MSG_LEFT_PRESS, self, 0);
        m_pCanvas->BindEvent(EM_RBUTTON_DOWN, dwViewId, ML_MSG_RIGHT_PRESS, self, 0);
        m_pCanvas->BindEvent(EM_MOUSE_ENTER, dwViewId, ML_MSG_MOUSE_ENTER, self, 0);
        m_pCanvas->BindEvent(EM_MOUSE_LEAVE, dwViewId, ML_MSG_MOUSE_LEAVE, self, 0);
    }
    // The row is copied whole, so it stays valid after the app's ranking changes. A null pointer
    // keeps the earlier data.
    if (pRow) m_Row = *pRow;
    // The name is read within the row and always ends in a zero byte.
    std::memset(m_szName, 0, sizeof(m_szName));
    std::memcpy(m_szName, m_Row.Data() + MatchRankRow::kOffName, MatchRankRow::kNameSize);
    m_nKind = nKind;
    Draw();
}

CString CMatchListBlock::GetThirdColumn() const {
    if (m_Row.GetOut() != 0 && m_Row.GetState() != -4) return "出局";
    CString s;
    s.Format("%d", m_Row.GetNumber());
    return s;
}

void CMatchListBlock::Draw() {
    if (m_pCanvas == nullptr) return;
    // The columns are centred at one eighth, one half and seven eighths of the width: 25, 100 and
    // 175 on a canvas 200 wide.
    const int W = static_cast<int>(m_pCanvas->GetWidth());
    const int Y = static_cast<int>(m_pCanvas->GetHeight() * 0.5);
    m_pCanvas->Clear();
    // Frame 0 is the highlighted look and kinds 1 to 4 use the frame of their own number. Kind 5
    // borrows frame 1 and stands out by its bold text instead.
    const int nFrame = m_bHighlighted ? 0 : (m_nKind == 5 ? 1 : m_nKind);
    ImageInfo image;
    GetImageInfo(&image, "MatchListBlock", nFrame);
    if (image.pPicture)
        m_pCanvas->DrawImage(&image, 0, 0, W, static_cast<int>(m_pCanvas->GetHeight()), 0, 1.0);
    m_pCanvas->SetTextColor(m_bHighlighted ? kRowTextHighlighted : kRowText, 1.0);
    m_pCanvas->SetTextFont(12, m_nKind == 5 ? 700 : 400, kViewFontFace);
    CString rank;
    rank.Format("%d", m_Row.GetRank());
    m_pCanvas->DrawTextCentred(W / 8, Y, rank);
    // Names are the players' own: never markup on the canvas.
    m_pCanvas->DrawTextCentred(W / 2, Y, MJ_EscapeTextScript(m_szName));
    m_pCanvas->DrawTextCentred(7 * W / 8, Y, GetThirdColumn());
    m_pCanvas->Refresh();
}

// Redraws the whole row, because the highlight changes both the background frame and the text
// colour.
void CMatchListBlock::SetHighlight(int bOn) {
    m_bHighlighted = bOn;
    Draw();
}

const char* CMatchListBlock::GetName() {
    return m_szName;
}

DWORD CMatchListBlock::GetUserId() {
    return m_Row.GetUserId();
}

DWORD CMatchListBlock::OnMessage(MsgRecord* pRecord) {
    // Only the width follows the view; the height stays. Draw must come after the resize, since it
    // derives the column positions from the canvas width.
    if (pRecord->message == kInlineViewSize && m_pCanvas) {
        const int w = static_cast<int>(pRecord->param1);
        const int h = static_cast<int>(m_pCanvas->GetHeight());
        m_pCanvas->ResizeBuffer(w, h);
        Resize(w, h);
        Draw();
        return 1;
    }
    return InlineObject::OnMessage(pRecord);
}
