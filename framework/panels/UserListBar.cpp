/*
 * Builds and lays out a user list with a fixed header, a row block and two scrollers, and moves
 * the content as the scrollers report. Columns come first, since Create takes the total width from
 * them; Create then makes the parts and ends in Layout, which places them, draws the header and
 * refills the rows. The step methods set a scroller's position and call its Notify, while OnScroll
 * does the actual moving of block and header. A refresh notice goes straight to RebuildRows.
 * Positions are centres throughout, so half a part's size is added or subtracted wherever an edge
 * is meant.
 */
#include "framework/panels/UserListBar.h"

#include <algorithm>

#include "engine/core/EngineProps.h"
#include "engine/core/EngineUtil.h"
#include "engine/core/GameCore.h"
#include "engine/core/LinkFlags.h"
#include "engine/graphics/PictureData.h"
#include "engine/graphics/TextObject.h"
#include "framework/app/GameFrameApp.h"
#include "framework/panels/ListScroller.h"
#include "framework/panels/SubSystem.h"

namespace {

// The application's notices to the bar (its refresh and its look-on reset).
constexpr DWORD NM_USERLIST_REFRESH = 80000055;
constexpr DWORD NM_USERLIST_RESET_LOOKON = 80000056;
// Block and header share this depth, while the header piece and the corner use the next one. The
// header can reach under its end piece when the columns are wider than the bar, so their stacking
// has to be settled by depth.
constexpr double kListPartDepth = 0.005;
constexpr double kPieceDepth = 0.001;
constexpr int kSideStep = 10;
// The scrollers go, show, hide and refresh with the block.
constexpr DWORD kScrollerLink = LF_DESTROY | LF_REFRESH | LF_SHOW | LF_HIDE;

int TruncToInt(double d) {
    return static_cast<int>(d);
}

}  // namespace

void CUserListBar::OnCreate() {
    SetName(kUserListBarName);
}

// m_nTotalWidth grows with the columns and gives Create the width of block and header, so columns
// belong before Create. Layout may raise it further to fill a wide bar. The result is the new
// column count.
int CUserListBar::AddColumn(const UserListColumn& column) {
    m_columns.push_back(column);
    m_nTotalWidth += column.nWidth;
    return static_cast<int>(m_columns.size());
}

int CUserListBar::AddColumn(int nType, int nWidth, const char* pszHeader) {
    return AddColumn(UserListColumn{nType, nWidth, pszHeader ? pszHeader : ""});
}

// Read from the strip picture on each call; a missing picture counts as height 0 instead of
// failing.
int CUserListBar::HeaderHeight() {
    ImageInfo info;
    GetImageInfo(&info, "SystemUserListBar", 0);
    return info.pPicture ? static_cast<int>(info.nHeight) : 0;
}

// Uses the same picture as the block's own RowHeight, so the block height set here matches the
// rows drawn there.
int CUserListBar::RowHeight() {
    ImageInfo info;
    GetImageInfo(&info, "UserListBlock", 0);
    return info.pPicture ? static_cast<int>(info.nHeight) : 0;
}

// Gives 0 until the scroller exists, so parts sized by it have to be made after the scroller.
int CUserListBar::VertWidth() {
    return m_pVert ? TruncToInt(m_pVert->GetWidth()) : 0;
}

int CUserListBar::HorzHeight() {
    return m_pHorz ? TruncToInt(m_pHorz->GetHeight()) : 0;
}

int CUserListBar::RowCapacity() {
    return MJ_UserListRowCapacity(CGameFrameApp::GetApp());
}

void CUserListBar::Create() {
    ImageInfo strip;
    GetImageInfo(&strip, "SystemUserListBar", 0);
    // Without the header strip an error is reported and no part is made. m_pBlock then keeps the
    // value it had, and the other methods test it before they work.
    if (strip.pPicture == nullptr) {
        if (GameCore* pCore = GetGameCore()) pCore->SendMessage(MID_ERROR, MM_REPORT_ERROR, GetId(), 0);
        return;
    }
    const DWORD id = GetId();
    const int hHeader = static_cast<int>(strip.nHeight);

    m_pBlock = new CUserListBlock();
    AddObject(m_pBlock);
    // A first size from the expected number of people; the Layout call at the end fills the rows
    // and sets the real height.
    m_pBlock->Create(m_nTotalWidth, RowHeight() * RowCapacity());
    // The block gets the address of m_columns, not a copy, so the bar's list must exist as long as
    // the block draws from it.
    m_pBlock->SetColumns(&m_columns);
    m_pBlock->BuildMenu();
    m_pBlock->SetZ(GetZ() + kListPartDepth);
    m_pBlock->Show();
    m_pBlock->Refresh();

    m_pHeader = CreateTextObject(m_nTotalWidth, hHeader, kEngineColorKey);
    if (m_pHeader) {
        m_pHeader->SetZ(GetZ() + kListPartDepth);
        m_pHeader->Show();
        m_pHeader->Refresh();
        m_pHeader->SetFocusable(true);
        // The wheel events go to the bar's id, so turning the wheel over the header scrolls the
        // rows.
        m_pHeader->BindEvent(EM_WHEEL_UP, id, EM_SCROLL_UP, 0, 0);
        m_pHeader->BindEvent(EM_WHEEL_DOWN, id, EM_SCROLL_DOWN, 0, 0);
    }

    // The scroll-bar images are the engine's, named by its text properties.
    auto image = [this](int nProperty) {
        ImageInfo info;
        const char* pszName = GetStringProperty(nProperty);
        GetImageInfo(&info, pszName ? pszName : "", 0);
        return info;
    };
    const ImageInfo horzBack = image(PROP_SCROLL_HORZ_BACK);
    m_pHorz = new CListScroller();
    AddObject(m_pHorz);
    // The length of 100 lasts until Layout sizes the scroller; the thickness comes from the
    // background picture. The last argument is 0 for the horizontal scroller and 1 for the
    // vertical one, matching the 0 that OnScroll tests for sideways movement.
    m_pHorz->Create(id, 100, static_cast<int>(horzBack.nHeight), 0);
    m_pHorz->SetBackImage(horzBack);
    m_pHorz->SetThumbImage(image(PROP_SCROLL_HORZ_BTN));
    m_pHorz->SetPatternImage(image(PROP_SCROLL_HORZ_PATTERN));
    m_pHorz->SetLeftButton(image(PROP_SCROLL_HORZ_LEFT_BTN));
    m_pHorz->SetRightButton(image(PROP_SCROLL_HORZ_RIGHT_BTN));

    const ImageInfo vertBack = image(PROP_SCROLL_VERT_BACK);
    m_pVert = new CListScroller();
    AddObject(m_pVert);
    m_pVert->Create(id, static_cast<int>(vertBack.nWidth), 100, 1);
    m_pVert->SetBackImage(vertBack);
    m_pVert->SetThumbImage(image(PROP_SCROLL_VERT_BTN));
    m_pVert->SetPatternImage(image(PROP_SCROLL_VERT_PATTERN));

    // The link has no flag for position: the block moves while scrolling, and the scrollers have
    // to stay at the bar's edges.
    m_pBlock->AttachChild(m_pHorz, kScrollerLink);
    m_pBlock->AttachChild(m_pVert, kScrollerLink);
    // Shown and refreshed again because the scrollers are linked only now, and the link passes
    // both on to them.
    m_pBlock->Show();
    m_pBlock->Refresh();

    // Both pieces take their width from the vertical scroller, and the corner its height from the
    // horizontal one, so they cannot be made earlier.
    m_pHeaderPiece = CreateTextObject(VertWidth(), static_cast<int>(vertBack.nHeight), kEngineColorKey);
    m_pCorner = CreateTextObject(VertWidth(), HorzHeight(), kEngineColorKey);
    for (TextObject* p : {m_pHeaderPiece, m_pCorner}) {
        if (p == nullptr) continue;
        p->SetZ(GetZ() + kPieceDepth);
        p->Show();
        p->Refresh();
    }

    // The rows' canvas covers the block and has its own events, so the wheel is bound there as
    // well as on the header.
    if (BaseObject* pRows = m_pBlock->GetBody()) {
        pRows->BindEvent(EM_WHEEL_UP, id, EM_SCROLL_UP, 0, 0);
        pRows->BindEvent(EM_WHEEL_DOWN, id, EM_SCROLL_DOWN, 0, 0);
    }
    Layout();
}

void CUserListBar::PlaceBlock() {
    if (m_pBlock == nullptr) return;
    const double L = GetLeft(), T = GetTop(), R = GetRight(), B = GetBottom();
    const int hHeader = HeaderHeight();
    // The block is usually larger than its window, so it is clipped to the area below the header,
    // left of the vertical scroller and above the horizontal one.
    m_pBlock->SetClipRect(RECT{static_cast<LONG>(L), static_cast<LONG>(T + hHeader),
                               static_cast<LONG>(R - VertWidth()), static_cast<LONG>(B - HorzHeight())});
    // Puts the block at its unscrolled place: with L = 100 and a width of 300 the centre is 250.
    // The scroll offset is not included; Layout and RebuildRows set the scrollers and call Notify
    // afterwards.
    m_pBlock->SetPos(L + m_pBlock->GetWidth() / 2, T + hHeader + m_pBlock->GetHeight() / 2);
}

void CUserListBar::Layout() {
    const double W = GetWidth(), H = GetHeight();
    if (W < 0 || m_pBlock == nullptr) return;
    const double L = GetLeft(), T = GetTop(), R = GetRight(), B = GetBottom();
    const int hHeader = HeaderHeight();
    const int wVert = VertWidth();
    const int hHorz = HorzHeight();

    if (m_pHeader) {
        const double wPiece = m_pHeaderPiece ? m_pHeaderPiece->GetWidth() : 0;
        // Widens the list when the bar has room to spare: columns of 300 in a bar of 400 with a
        // piece of 16 give 384. The width is not reduced again here, so a bar later narrowed to
        // 350 keeps 384 and scrolls sideways. Column widths stay as they are, and the extra space
        // lies right of the last column.
        if (W - wPiece > m_nTotalWidth) {
            m_nTotalWidth = TruncToInt(W - wPiece);
            const int h = TruncToInt(m_pHeader->GetHeight());
            m_pHeader->ResizeBuffer(m_nTotalWidth, h);
            m_pHeader->Resize(m_nTotalWidth, h);
        }
        // The header may be wider than the bar and is moved sideways by OnScroll, so it is clipped
        // to the bar's width and the header's height.
        m_pHeader->SetClipRect(RECT{static_cast<LONG>(L), static_cast<LONG>(T), static_cast<LONG>(R),
                                    static_cast<LONG>(T + hHeader)});
        m_pHeader->SetPos(L + m_pHeader->GetWidth() / 2, T + m_pHeader->GetHeight() / 2);
    }
    if (m_pHeaderPiece)
        m_pHeaderPiece->SetPos(R - m_pHeaderPiece->GetWidth() / 2, T + m_pHeaderPiece->GetHeight() / 2);

    PlaceBlock();

    if (m_pHorz) {
        const int w = TruncToInt(W - wVert);
        m_pHorz->Resize(w, hHorz);
        m_pHorz->SetPos(L + w / 2, B - hHorz / 2.0);
        // The arguments are the position, the visible length and the content length. The current
        // position is passed back in, so a new layout does not send the list to its start.
        m_pHorz->SetScroll(m_pHorz->GetPosition(), w, m_pBlock->GetWidth());
        m_pHorz->Notify();
    }
    if (m_pVert) {
        const int h = TruncToInt(H - hHeader - hHorz);
        m_pVert->Resize(wVert, h);
        m_pVert->SetPos(R - wVert / 2.0, T + hHeader + h / 2.0);
        m_pVert->SetScroll(m_pVert->GetPosition(), H - hHeader - hHorz, m_pBlock->GetHeight());
        m_pVert->Notify();
    }
    if (m_pCorner) m_pCorner->SetPos(R - m_pCorner->GetWidth() / 2, B - m_pCorner->GetHeight() / 2);

    DrawHeader();
    // Comes last because it gives the block the width settled above and then sets both scrollers
    // again for the new content size.
    RebuildRows();
}

void CUserListBar::RebuildRows() {
    if (m_pBlock == nullptr) return;
    // Clearing also drops the selection, so an open menu no longer acts on a row after a refresh.
    m_pBlock->ClearRows();
    int n = 0;
    // AddRow returns the count so far, so n ends as the number of rows; without an application
    // object the list is empty and n stays 0.
    for (const UserListRow& row : MJ_CollectUserListRows(CGameFrameApp::GetApp())) n = m_pBlock->AddRow(row);

    const double W = GetWidth(), H = GetHeight();
    // 7 rows of 32 pixels make a block 224 high. The scrollers below read the block's size, so
    // this has to come before them.
    m_pBlock->Resize(m_nTotalWidth, RowHeight() * n);
    PlaceBlock();
    const double hWindow = H - HeaderHeight() - HorzHeight();
    if (m_pVert) {
        m_pVert->SetScroll(m_pVert->GetPosition(), hWindow, m_pBlock->GetHeight());
        m_pVert->Notify();
    }
    if (m_pHorz) {
        m_pHorz->SetScroll(m_pHorz->GetPosition(), W - VertWidth(), m_pBlock->GetWidth());
        m_pHorz->Notify();
    }
    // Drawn after the resize, since the canvas needs its final size before the rows are painted.
    m_pBlock->RedrawAll();
}

void CUserListBar::DrawHeader() {
    DrawHeaderWithWeight(400);
}

void CUserListBar::DrawHeaderWithWeight(int nWeight) {
    ImageInfo strip;
    GetImageInfo(&strip, "SystemUserListBar", 0);
    if (m_pHeader) {
        m_pHeader->Clear();
        if (CGameFrameApp* pApp = CGameFrameApp::GetApp())
            m_pHeader->SetTextColor(pApp->GetColorPlayerViewHeader(), 1.0);
        m_pHeader->SetTextFont(12, nWeight, "宋体");
        if (strip.pPicture)
            m_pHeader->DrawImage(&strip, 0, 0, TruncToInt(m_pHeader->GetWidth()),
                                 TruncToInt(m_pHeader->GetHeight()), 0.0, 1.0);
        ImageInfo divide;
        GetImageInfo(&divide, "SystemDivide", 0);
        int x = 0;
        for (const UserListColumn& column : m_columns) {
            // The first title starts at 3 without a divider. Later ones get a divider at the
            // column's left edge and text 4 pixels on, level with the cell texts: widths of 100
            // and 50 put the second divider at 100 and its title at 104.
            if (x > 0) {
                if (divide.pPicture)
                    m_pHeader->DrawImage(&divide, x, 2, static_cast<int>(divide.nWidth),
                                         static_cast<int>(divide.nHeight), 0.0, 1.0);
                m_pHeader->DrawText(x + 4, 3, column.strHeader);
            } else {
                m_pHeader->DrawText(3, 3, column.strHeader);
            }
            x += column.nWidth;
        }
        m_pHeader->Refresh();
    }
    // The piece above the vertical scroller gets the same strip as the header, so the two look
    // like one band.
    if (m_pHeaderPiece) {
        m_pHeaderPiece->Clear();
        if (strip.pPicture)
            m_pHeaderPiece->DrawImage(&strip, 0, 0, TruncToInt(m_pHeaderPiece->GetWidth()),
                                      static_cast<int>(strip.nHeight), 0.0, 1.0);
        m_pHeaderPiece->Refresh();
    }
    ImageInfo corner;
    GetImageInfo(&corner, "滚动角", 0);
    // Without a corner picture the height is 0 and the corner is left undrawn.
    if (m_pCorner && corner.nHeight > 0) {
        m_pCorner->Clear();
        m_pCorner->DrawImage(&corner, 0, 0, TruncToInt(m_pCorner->GetWidth()),
                             TruncToInt(m_pCorner->GetHeight()), 0.0, 1.0);
        m_pCorner->Refresh();
    }
}

void CUserListBar::OnScroll(const double* pRecord, int nOrientation) {
    if (m_pBlock == nullptr || pRecord == nullptr) return;
    // The record is a row of doubles: the scroll position comes first and the total content length
    // third.
    const double position = pRecord[0];
    const double total = pRecord[2];
    if (nOrientation == 0) {
        // With a left edge of 100, a position of 50 and a total of 400 the centre is 250, so the
        // content begins at 50, that is 50 pixels left of the bar.
        const double cx = GetLeft() - position + total / 2;
        m_pBlock->SetPos(cx, m_pBlock->GetY());
        // The header takes the same centre as the block, which keeps the titles over their
        // columns; scrolling up and down leaves it in place.
        if (m_pHeader) {
            m_pHeader->SetPos(cx, m_pHeader->GetY());
            m_pHeader->Refresh();
        }
    } else {
        // As above, but counted from the lower edge of the header, where the rows begin.
        m_pBlock->SetPos(m_pBlock->GetX(), GetTop() + HeaderHeight() - position + total / 2);
    }
    m_pBlock->Refresh();
}

// The sideways steps take the same visible length as the layout (the bar
// less the vertical scroller), so the thumb keeps its size and place.
void CUserListBar::ScrollLeft() {
    if (m_pHorz == nullptr || m_pBlock == nullptr) return;
    const int position = m_pHorz->GetPosition();
    // The step is cut off at the start, so position 6 goes to 0; at 0 nothing changes and no
    // notice is sent.
    const int p = std::max(position - kSideStep, 0);
    if (p == position) return;
    m_pHorz->SetScroll(p, GetWidth() - VertWidth(), m_pBlock->GetWidth());
    m_pHorz->Notify();
}

void CUserListBar::ScrollRight() {
    if (m_pHorz == nullptr || m_pBlock == nullptr) return;
    // Position 95 with a maximum of 100 gives 100, not 105. The outer limit keeps the result at 0
    // should the maximum be negative.
    const int p = std::max(std::min(m_pHorz->GetPosition() + kSideStep, m_pHorz->GetMaxPosition()), 0);
    m_pHorz->SetScroll(p, GetWidth() - VertWidth(), m_pBlock->GetWidth());
    m_pHorz->Notify();
}

void CUserListBar::ScrollRowUp() {
    if (m_pVert == nullptr || m_pBlock == nullptr) return;
    const int position = m_pVert->GetPosition();
    // Steps by one whole row and stops at the top. A row height of 0 leaves the position
    // unchanged, and the method ends below.
    const int p = std::max(position - RowHeight(), 0);
    if (p == position) return;
    m_pVert->SetScroll(p, m_pVert->GetTotalLength(), m_pBlock->GetHeight());
    m_pVert->Notify();
}

void CUserListBar::ScrollRowDown() {
    if (m_pVert == nullptr || m_pBlock == nullptr) return;
    // The same two limits as in ScrollRight, with one row as the step.
    const int p = std::max(std::min(m_pVert->GetPosition() + RowHeight(), m_pVert->GetMaxPosition()), 0);
    m_pVert->SetScroll(p, m_pVert->GetTotalLength(), m_pBlock->GetHeight());
    m_pVert->Notify();
}

DWORD CUserListBar::OnMessage(MsgRecord* pRecord) {
    if (pRecord == nullptr) return Control::OnMessage(pRecord);
    switch (pRecord->message) {
        case NM_USERLIST_REFRESH:
            RebuildRows();
            return 1;
        case NM_USERLIST_RESET_LOOKON:
            // Forgets the permissions kept in the block without sending anything from here; the
            // message then still goes to the base class, whose answer is replaced by 1.
            if (m_pBlock) m_pBlock->ClearLookOnPermissions();
            Control::OnMessage(pRecord);
            return 1;
        case EM_SCROLL_POSITION:
            // param1 holds the address of the scroller's doubles and param2 the orientation;
            // OnScroll checks the address for null before reading.
            OnScroll(reinterpret_cast<const double*>(pRecord->param1), static_cast<int>(pRecord->param2));
            return 1;
        case EM_SCROLL_FORWARD:
            ScrollRight();
            return 1;
        case EM_SCROLL_BACK:
            ScrollLeft();
            return 1;
        // Sent by the wheel bindings that Create made on the header and on the rows' canvas.
        case EM_SCROLL_UP:
            ScrollRowUp();
            return 1;
        case EM_SCROLL_DOWN:
            ScrollRowDown();
            return 1;
        default:
            return Control::OnMessage(pRecord);
    }
}
