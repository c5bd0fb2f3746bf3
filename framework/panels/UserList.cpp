#include "framework/panels/UserList.h"

#include <algorithm>
#include <cstring>

#include "engine/core/EngineUtil.h"
#include "engine/core/GameCore.h"
#include "framework/app/GameFrameApp.h"
#include "framework/app/PeerText.h"
#include "framework/app/PlatformUtil.h"
#include "framework/app/ServerNotifyHandler.h"
#include "net/ServerConnection.h"

namespace {

constexpr int kLookOnLineColor = 2906200;

CString Ellipsis(const CString& text, int n) {
    char sz[64] = {};
    CopyTextEllipsis(text, sz, n);
    return CString(sz);
}

void PutWord(BYTE* p, size_t nWord, DWORD dw) {
    for (size_t i = 0; i < 4; ++i) p[4 * nWord + i] = static_cast<BYTE>(dw >> (8 * i));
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
            char sz[WEALTH_TITLE_SIZE + 1] = {};
            GetWealthTitle(p.GetSilver(), sz, static_cast<int>(sizeof(sz)));
            return Ellipsis(sz, 10);
        }
        case COL_WATCHING:
            if (p.GetLookOn() == 0 || pApp == nullptr || p.GetSeat() < 0 || p.GetSeat() > 7) return CString();
            return Ellipsis(pApp->GetSeatName(p.GetSeat()), 10);
        case COL_SECOND_NAME:
            return Ellipsis(p.GetSecondName(), 12);
        case COL_SEX:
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
        row.nStripe = static_cast<int>(rows.size() % 2) + 1;
        rows.push_back(row);
    };
    const bool bOwnOnly = pApp->IsRandomSeatRoom() && !pApp->IsLookOn();
    for (int nSeat = 0; nSeat < kSeatRecords; ++nSeat) {
        if (!pApp->IsSeatTaken(nSeat)) continue;
        const PlayerRecord* p = pApp->GetSeatRecord(nSeat);
        if (p == nullptr || (bOwnOnly && p->GetUserId() != pApp->GetMyUserId())) continue;
        add(p);
    }
    for (int n = 0; n < kRoomUserRecords; ++n) {
        const PlayerRecord* p = pApp->GetRoomUserRecord(n);
        if (p && p->GetUserId() != 0) add(p);
    }
    const size_t nMin = static_cast<size_t>(std::max(pApp->GetSeatCount(), 0)) + 3;
    while (rows.size() < nMin) add(nullptr);
    return rows;
}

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

void CUserListBlock::ClearRows() {
    m_rows.clear();
    m_nSelected = -1;
}

int CUserListBlock::AddRow(const UserListRow& row) {
    m_rows.push_back(row);
    return GetRowCount();
}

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
    const UserListRow* r = GetRow(m_nSelected);
    if (pApp == nullptr || r == nullptr) return;
    const DWORD u = r->GetUserId();
    const int nSeat = pApp->GetUserSeat(u);
    if (u == 0 || nSeat == -1 || pApp->IsRandomSeatRoom()) return;
    PlaySound("SndFa", 1, nullptr);
    if (CServerConnection* pLink = pApp->GetServerLink()) {
        CString strError;
        pLink->CallPlayer(strError, u);
    }
    // The caller sees the call line as the called player does.
    if (CServerNotifyHandler* pHandler = pApp->GetNotifyHandler()) {
        BYTE body[40] = {};
        PutWord(body, 0, pApp->GetMyUserId());
        PutWord(body, 1, pApp->GetRoomId());
        PutWord(body, 2, static_cast<DWORD>(pApp->GetTableNo()));
        PutWord(body, 3, static_cast<DWORD>(pApp->GetMySeat()));
        PutWord(body, 4, u);
        PutWord(body, 5, static_cast<DWORD>(nSeat));
        pHandler->OnNotify201200(body, sizeof(body));
    }
}

void CUserListBlock::ToggleSelectedLookOn() {
    CGameFrameApp* pApp = App();
    const UserListRow* r = GetRow(m_nSelected);
    if (pApp == nullptr || r == nullptr) return;
    const DWORD u = r->GetUserId();
    if (u == 0 || !pApp->IsRoomOnlyUser(u)) return;
    const BOOL bAllow = IsLookOnAllowed(u) ? FALSE : TRUE;
    CServerConnection* pLink = pApp->GetServerLink();
    CString strError;
    if (pLink == nullptr || !pLink->AnswerViewHand(strError, u, static_cast<DWORD>(bAllow))) return;
    if (bAllow)
        m_allowed.insert(u);
    else
        m_allowed.erase(u);
    CString line;
    line.Format(" <c=%d>%s%s%s看牌 \r\n", kLookOnLineColor,
                MJ_EscapeRichText(pApp->GetUserName(pApp->GetMyUserId())).GetString(),
                bAllow ? "允许" : "禁止", MJ_EscapeRichText(pApp->GetUserName(u)).GetString());
    pApp->AddChatSystemText(line);
}

void CUserListBlock::CopySelectedName() {
    const UserListRow* r = GetRow(m_nSelected);
    if (r == nullptr) return;
    const CString name = r->player.GetName();
    const size_t n = static_cast<size_t>(name.GetLength()) + 1;
    HGLOBAL block = GlobalAlloc(GPTR, n);
    if (!block) return;
    std::memcpy(GlobalLock(block), name.GetString(), n);
    GlobalUnlock(block);
    GameCore* core = GetGameCore();
    if (!OpenClipboard(core ? core->GetWindow() : nullptr)) {
        GlobalFree(block);
        return;
    }
    EmptyClipboard();
    if (!SetClipboardData(CF_TEXT, block)) GlobalFree(block);
    CloseClipboard();
}
