/*
 * Turns game notifications into calls on the table view once their bodies have been tested.
 * DispatchNotify picks the handler by code and leaves the rest to the framework's dispatcher. A
 * handler tests the length first, so that its || chain stops before reading a word past the end,
 * and then the chairs, tiles and wall places it needs. Answer 0 means refused; 1 means accepted or
 * deliberately ignored. The application, the view and the context are looked up again on each use,
 * and any of them may be missing.
 */
#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/app/GameClientApp.h"
#include "mjclient/GameCodes.h"
#include "mjclient/GameContext.h"
#include "mjclient/GameContextInterface.h"
#include "mjclient/GameNotifyHandler.h"
#include "mjclient/MJMainGame.h"
#include "mjclient/MJMainGameWords.h"
#include "net/ByteBuffer.h"
#include "platform/base/Clock.h"
#include "util/YskUtil.h"

namespace {

// Equal to TILE_ID_LAST + 1; valid places run from 0 to 135.
constexpr int kWallPlaces = 136;
constexpr DWORD kMaxShownTiles = 32;

BOOL IsTile(int n) {
    return n >= 0 && n <= TILE_ID_LAST ? TRUE : FALSE;
}

// A drawn tile: a real one, or a face this client may not see.
BOOL IsTileOrHidden(int n) {
    return IsTile(n) || n == TILE_HIDDEN ? TRUE : FALSE;
}

// A replacement tile and its wall place; none at all is -1 for both.
BOOL IsReplacement(int nTile, int nPlace) {
    // Without a tile the place may be -1 or a valid wall place; with a tile, hidden or real, a
    // valid place is required.
    if (nTile == TILE_NONE)
        return nPlace == TILE_NONE || (nPlace >= 0 && nPlace < kWallPlaces) ? TRUE : FALSE;
    return IsTileOrHidden(nTile) && nPlace >= 0 && nPlace < kWallPlaces ? TRUE : FALSE;
}

}  // namespace

CGameClientApp* CGameNotifyHandler::GetApp() {
    // The cast gives null when the process's application is of another class, so callers must test
    // the result.
    return m_pApp != nullptr ? m_pApp : dynamic_cast<CGameClientApp*>(CGameFrameApp::GetApp());
}

CMJMainGame* CGameNotifyHandler::GetView() {
    CGameClientApp* pApp = GetApp();
    // Null when there is no main game or it is not the mahjong table; handlers then skip the view
    // call.
    return pApp != nullptr ? dynamic_cast<CMJMainGame*>(pApp->GetMainGame()) : nullptr;
}

IGameContext* CGameNotifyHandler::GetContext() {
    CGameClientApp* pApp = GetApp();
    return pApp != nullptr ? dynamic_cast<IGameContext*>(pApp->GetGameData2()) : nullptr;
}

BOOL CGameNotifyHandler::IsSeatedChair(int nChair) {
    if (nChair < 0 || nChair > 3) return FALSE;
    // The context decides when there is one. CGameContext answers -1 for every chair while the own
    // seat is unknown, so bodies naming a chair are refused until then. Without a context only the
    // seat count is tested.
    if (IGameContext* pContext = GetContext()) return pContext->ChairToPosition(nChair) != -1 ? TRUE : FALSE;
    CGameClientApp* pApp = GetApp();
    return pApp != nullptr && nChair < pApp->GetSeatCount() ? TRUE : FALSE;
}

int CGameNotifyHandler::DispatchNotify(DWORD dwCode, const BYTE* pBody, DWORD nLength) {
    // A null body gets length 0, so the handlers' minimum lengths refuse it before any word is
    // read.
    if (pBody == nullptr) nLength = 0;
    switch (dwCode) {
        case GN_PLAYER_STARTED:
            return OnPlayerStarted(pBody, nLength);
        case GN_PLAYER_OFFLINE:
            return OnPlayerOffline(pBody, nLength);
        case GN_TABLE_WAIT:
            return OnTableWait();
        case GN_DISCARD:
            return OnDiscard(pBody, nLength);
        case GN_DRAW:
            return OnDraw(pBody, nLength);
        case GN_CLAIM_END:
            return OnClaimEnd(pBody, nLength);
        case GN_PENG:
            return OnPeng(pBody, nLength);
        case GN_CHI:
            return OnChi(pBody, nLength);
        case GN_GANG:
            return OnGang(pBody, nLength);
        case GN_PENG_TAKEN:
            return OnPengTaken(pBody, nLength);
        case GN_CHI_TAKEN:
            return OnChiTaken(pBody, nLength);
        // The three codes share a handler, which still needs the code because it decides whether a
        // hidden tile is acceptable.
        case GN_GANG_KIND1:
        case GN_GANG_KIND2:
        case GN_GANG_KIND3:
            return OnGangKind(dwCode, pBody, nLength);
        case GN_FLOWER:
            return OnFlower(pBody, nLength);
        case GN_TABLE_MESSAGE:
            return OnTableMessage(pBody, nLength);
        case GN_ASK_VIEW_HAND:
            return OnAskViewHand(pBody, nLength);
        case GN_VIEW_HAND_RESULT:
            return OnViewHandResult(pBody, nLength);
        case GN_SHOW_HANDS:
            return OnShowHands(pBody, nLength);
        default:
            return CServerNotifyHandler::DispatchNotify(dwCode, pBody, nLength);
    }
}

void CGameNotifyHandler::NoteLastNotify(DWORD dwCode, const BYTE* pBody, DWORD nLength) {
    m_adwLast[0] = dwCode;
    // Word 2 is read only from a table message of at least 12 bytes; other codes and shorter
    // bodies record 0.
    m_adwLast[1] =
        dwCode == GN_TABLE_MESSAGE && pBody != nullptr && nLength >= 12 ? MJ_ReadU32(pBody + 8) : 0;
    m_adwLast[2] = nLength;
    m_adwLast[3] = GetTickCount();
#ifdef MJ_TABLE_CHECK
    // The checking builds look at the table after every notification, taken
    // or refused: a fault is logged and the process stops where it happened.
    if (CMJMainGame* pView = GetView()) {
        std::string fault;
        if (!pView->CheckTable(&fault)) {
            WriteLog("table check failed after notification %lu: %s", static_cast<unsigned long>(dwCode),
                     fault.c_str());
            std::fprintf(stderr, "table check failed after notification %lu: %s\n",
                         static_cast<unsigned long>(dwCode), fault.c_str());
            std::abort();
        }
    }
#endif
}

int CGameNotifyHandler::OnUserInfoList(const BYTE* pBody, DWORD nLength) {
    return CServerNotifyHandler::OnUserInfoList(pBody, nLength);
}

int CGameNotifyHandler::OnPlayerStarted(const BYTE* pBody, DWORD nLength) {
    if (nLength < 16 || !IsSeatedChair(Word(pBody, 3))) return 0;
    // The seat is marked before the view is called, so the view runs with the context already
    // updated.
    if (IGameContext* pContext = GetContext()) pContext->MarkSeat(pBody, nLength);
    if (CMJMainGame* pView = GetView()) pView->OnPlayerStartedNotify(Word(pBody, 3));
    return 1;
}

int CGameNotifyHandler::OnPlayerOffline(const BYTE* pBody, DWORD nLength) {
    if (nLength < 4) return 0;
    // The word is passed on as it stands, without a chair test.
    if (CMJMainGame* pView = GetView()) pView->OnPlayerOfflineNotify(MJ_ReadU32(pBody));
    return 1;
}

int CGameNotifyHandler::OnTableWait() {
    CGameClientApp* pApp = GetApp();
    // While a round runs the notice is ignored but still answered 1, so it does not count as
    // failed.
    if (pApp != nullptr && pApp->IsRoundRunning()) return 1;
    if (CMJMainGame* pView = GetView()) pView->OnTableWaitNotify();
    return 1;
}

int CGameNotifyHandler::AfterStartRefused(int nResult) {
    CGameClientApp* pApp = GetApp();
    // A 0 from the framework's handler is passed back without touching the view, and a running
    // round must not get its start button back.
    if (nResult == 0 || (pApp != nullptr && pApp->IsRoundRunning())) return nResult;
    if (CMJMainGame* pView = GetView()) pView->OnStartRefused();
    return nResult;
}

int CGameNotifyHandler::OnNotify211110(const BYTE* pBody, DWORD nLength) {
    // The framework's handler runs first, as the argument, and its answer decides whether the view
    // is called. The five handlers below work the same way.
    return AfterStartRefused(CServerNotifyHandler::OnNotify211110(pBody, nLength));
}

int CGameNotifyHandler::OnNotify211120(const BYTE* pBody, DWORD nLength) {
    return AfterStartRefused(CServerNotifyHandler::OnNotify211120(pBody, nLength));
}

int CGameNotifyHandler::OnNotify211130(const BYTE* pBody, DWORD nLength) {
    return AfterStartRefused(CServerNotifyHandler::OnNotify211130(pBody, nLength));
}

int CGameNotifyHandler::OnNotify211132(const BYTE* pBody, DWORD nLength) {
    return AfterStartRefused(CServerNotifyHandler::OnNotify211132(pBody, nLength));
}

int CGameNotifyHandler::OnNotify211134(const BYTE* pBody, DWORD nLength) {
    return AfterStartRefused(CServerNotifyHandler::OnNotify211134(pBody, nLength));
}

int CGameNotifyHandler::OnNotify211136(const BYTE* pBody, DWORD nLength) {
    return AfterStartRefused(CServerNotifyHandler::OnNotify211136(pBody, nLength));
}

int CGameNotifyHandler::OnNotify211600(const BYTE* pBody, DWORD nLength) {
    const int nResult = CServerNotifyHandler::OnNotify211600(pBody, nLength);
    // The base word is the notice's sixth; a shorter body names none.
    if (nResult == 0 || nLength < 24) return nResult;
    const int nBase = Word(pBody, 5);
    // Zero or less names no usable base; a stored negative would also read as "none named" in
    // GetNamedBaseSilver.
    if (nBase <= 0) return nResult;
    // Between hands it is the next hand's base. The side panels have just
    // written it unless the player had read it last; now it is read last.
    auto* pContext = dynamic_cast<CGameContext*>(GetContext());
    // Noted only between hands: a note made during a hand would replace the table state's base as
    // soon as the playing bit cleared. The view is told in both cases.
    if (pContext != nullptr && !pContext->IsPlaying()) pContext->NoteNamedBase(nBase);
    if (CMJMainGame* pView = GetView()) pView->OnBaseSilverNotice(nBase);
    return nResult;
}

int CGameNotifyHandler::OnDiscard(const BYTE* pBody, DWORD nLength) {
    // 88 bytes are 22 words, so word 21, the discarded tile, is the last one covered. It must be a
    // real tile, as a discard is never hidden here.
    if (nLength < 88 || !IsSeatedChair(Word(pBody, 1)) || !IsTile(Word(pBody, 21))) return 0;
    if (CMJMainGame* pView = GetView()) pView->OnDiscardNotify(pBody, nLength);
    return 1;
}

int CGameNotifyHandler::OnDraw(const BYTE* pBody, DWORD nLength) {
    if (nLength < 12 || !IsSeatedChair(Word(pBody, 0)) || !IsTileOrHidden(Word(pBody, 1))) return 0;
    const int nPlace = Word(pBody, 2);
    // The place is limited to 0 to 135 before the view sees it; 136 is refused.
    if (nPlace < 0 || nPlace >= kWallPlaces) return 0;
    if (CMJMainGame* pView = GetView()) pView->OnDrawNotify(pBody, nLength);
    return 1;
}

int CGameNotifyHandler::OnClaimEnd(const BYTE* pBody, DWORD nLength) {
    // Nothing is tested here: the view can receive a null body with length 0 and has to check the
    // length itself.
    if (CMJMainGame* pView = GetView()) pView->OnClaimEndNotify(pBody, nLength);
    return 1;
}

int CGameNotifyHandler::OnPeng(const BYTE* pBody, DWORD nLength) {
    if (nLength < 16 || !IsSeatedChair(Word(pBody, 3))) return 0;
    if (CMJMainGame* pView = GetView()) pView->OnPengNotify(pBody, nLength);
    return 1;
}

int CGameNotifyHandler::OnChi(const BYTE* pBody, DWORD nLength) {
    if (nLength < 16 || !IsSeatedChair(Word(pBody, 3))) return 0;
    if (CMJMainGame* pView = GetView()) pView->OnChiNotify(pBody, nLength);
    return 1;
}

int CGameNotifyHandler::OnGang(const BYTE* pBody, DWORD nLength) {
    // Words 0 and 1 must both be seated chairs and word 2 a real tile. The 32 bytes cover eight
    // words, and the last five go to the view untested.
    if (nLength < 32 || !IsSeatedChair(Word(pBody, 0)) || !IsSeatedChair(Word(pBody, 1)) ||
        !IsTile(Word(pBody, 2)))
        return 0;
    if (CMJMainGame* pView = GetView()) pView->OnGangNotify(pBody, nLength);
    return 1;
}

int CGameNotifyHandler::OnPengTaken(const BYTE* pBody, DWORD nLength) {
    // Nine words are required, though only the chair in word 3 and the tile in word 5 are tested;
    // OnChiTaken has the same layout.
    if (nLength < 36 || !IsSeatedChair(Word(pBody, 3)) || !IsTile(Word(pBody, 5))) return 0;
    if (CMJMainGame* pView = GetView()) pView->OnPengTakenNotify(pBody, nLength);
    return 1;
}

int CGameNotifyHandler::OnChiTaken(const BYTE* pBody, DWORD nLength) {
    if (nLength < 36 || !IsSeatedChair(Word(pBody, 3)) || !IsTile(Word(pBody, 5))) return 0;
    if (CMJMainGame* pView = GetView()) pView->OnChiTakenNotify(pBody, nLength);
    return 1;
}

int CGameNotifyHandler::OnGangKind(DWORD dwCode, const BYTE* pBody, DWORD nLength) {
    // Twelve words; the last two are the replacement tile and its wall place, which may both be
    // -1.
    if (nLength < 48 || !IsSeatedChair(Word(pBody, 3)) || !IsReplacement(Word(pBody, 10), Word(pBody, 11)))
        return 0;
    // A concealed gang shows the other clients no face.
    const int nTile = Word(pBody, 5);
    // Only GN_GANG_KIND2 may carry 200 in word 5; the other two kinds need a real tile.
    if (dwCode == GN_GANG_KIND2 ? !IsTileOrHidden(nTile) : !IsTile(nTile)) return 0;
    if (CMJMainGame* pView = GetView()) pView->OnGangKindNotify(dwCode, pBody, nLength);
    return 1;
}

int CGameNotifyHandler::OnFlower(const BYTE* pBody, DWORD nLength) {
    // The flower itself must be a real tile, while its replacement in word 5 may be hidden or
    // absent.
    if (nLength < 28 || !IsSeatedChair(Word(pBody, 3)) || !IsTile(Word(pBody, 4)) ||
        !IsReplacement(Word(pBody, 5), Word(pBody, 6)))
        return 0;
    if (CMJMainGame* pView = GetView()) pView->OnFlowerNotify(pBody, nLength);
    return 1;
}

int CGameNotifyHandler::OnTableMessage(const BYTE* pBody, DWORD nLength) {
    // Word 4 counts the bytes after the head. Subtracting the head from nLength, once the first
    // test has shown it fits, avoids the overflow that adding a huge count to the head could
    // cause. The read at byte 16 needs a head of at least 20 bytes.
    if (nLength < kTableMessageHead || MJ_ReadU32(pBody + 16) > nLength - kTableMessageHead) return 0;
    if (CMJMainGame* pView = GetView()) pView->OnTableMessageNotify(pBody, nLength);
    return 1;
}

int CGameNotifyHandler::OnAskViewHand(const BYTE* pBody, DWORD nLength) {
    if (nLength < 16 || !IsSeatedChair(Word(pBody, 3))) return 0;
    CGameClientApp* pApp = GetApp();
    // A player who ignores such requests still answers 1; a malformed body was already refused
    // above.
    if (pApp == nullptr || pApp->IgnoreViewHandRequests()) return 1;
    // Only a user of the room may ask, and only one whose option word allows it.
    const DWORD dwAsker = MJ_ReadU32(pBody);
    if (pApp->FindUserRecord(dwAsker) == nullptr || pApp->GetUserValueA4(dwAsker) != 0) return 1;
    if (CMJMainGame* pView = GetView()) pView->OnAskViewHandNotify(pBody, nLength);
    return 1;
}

int CGameNotifyHandler::OnViewHandResult(const BYTE* pBody, DWORD nLength) {
    if (nLength < 24 || !IsSeatedChair(Word(pBody, 3))) return 0;
    if (CMJMainGame* pView = GetView()) pView->OnViewHandResultNotify(pBody, nLength);
    return 1;
}

int CGameNotifyHandler::OnShowHands(const BYTE* pBody, DWORD nLength) {
    if (nLength < 12 || !IsSeatedChair(Word(pBody, 1))) return 0;
    const DWORD n = MJ_ReadU32(pBody + 8);
    // The cap comes first so that 4 * n cannot wrap: a count of 0x40000000 would otherwise need
    // just 12 bytes. Two tiles need 20 bytes, and zero tiles pass with 12.
    if (n > kMaxShownTiles || nLength < 12 + 4 * n) return 0;
    // Tiles start at word 3. All are tested before the view is called, so one bad id refuses the
    // whole hand and nothing is shown in part.
    for (DWORD i = 0; i < n; ++i)
        if (!IsTile(Word(pBody, 3 + i))) return 0;
    if (CMJMainGame* pView = GetView()) pView->OnShowHandsNotify(pBody, nLength);
    return 1;
}
