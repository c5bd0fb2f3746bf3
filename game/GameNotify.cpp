/*
 * Receives the server's notices, checks them and passes them to the application, the data store
 * and the view. DispatchNotify picks a handler by code; codes it does not take go to the base
 * class. The handlers here return 0 for a record that fails its check and 1 once it is dealt with,
 * even if there is no view to show it. Accepted records are stored before the view is told, so the
 * view can read the new state from the data object.
 */
#include "framework/app/GameClientApp.h"
#include "framework/app/GameFrameWnd.h"
#include "framework/app/PeerText.h"
#include "framework/panels/SubSystem.h"
#include "game/GameRecordChecks.h"
#include "game/MyGameCodes.h"
#include "game/MyGameData.h"
#include "game/MyGameNotify.h"
#include "game/MyMainGame.h"
#include "game/MyMainGameWords.h"
#include "net/ByteBuffer.h"
#include "platform/win/Window.h"
#include "util/YskUtil.h"

namespace {

constexpr DWORD kRelayHead = 20;
constexpr DWORD kWildData = 32;

}  // namespace

CMyMainGame* CMyGameNotify::GetMyView() {
    // Null when there is no view or it is of another class, so callers test the result.
    return dynamic_cast<CMyMainGame*>(GetView());
}

CMyGameData* CMyGameNotify::GetData() {
    CGameClientApp* pApp = GetApp();
    return pApp != nullptr ? dynamic_cast<CMyGameData*>(pApp->GetGameData2()) : nullptr;
}

int CMyGameNotify::DispatchNotify(DWORD dwCode, const BYTE* pBody, DWORD nLength) {
    // With length 0 a missing body fails the length checks below instead of being read.
    if (pBody == nullptr) nLength = 0;
    switch (dwCode) {
        case GN_ROUND_START:
            return OnRoundStart(pBody, nLength);
        case GN_ROUND_RESULT:
            return OnRoundResult(pBody, nLength);
        case GN_TABLE_STATE:
            return OnTableState(pBody, nLength);
        case GN_GANG_KIND4:
            // The record check covers the length and the tile in word 5; the chair in word 3 is
            // tested here.
            if (!MJ_IsValidGangKind4(pBody, nLength) || !IsSeatedChair(Word(pBody, 3))) return 0;
            if (CMyMainGame* pView = GetMyView()) pView->OnGangKind4Notify(pBody, nLength);
            return 1;
        case GN_WELFARE_CONFIG:
            // Word 4 is the fifth word, so 20 bytes are needed to read it.
            if (nLength < 20) return 0;
            if (CMyMainGame* pView = GetMyView()) pView->OnWelfareActivity(Word(pBody, 4));
            return 1;
        case GN_WILD_PENDING:
        case GN_WILD_DECISION:
        case GN_HU_OFFER:
        case GN_SHARE_TEXTS:
            return OnVariantMessage(dwCode, pBody, nLength);
        case GN_TABLE_MESSAGE: {
            const int nResult = OnRelayedVariant(pBody, nLength);
            // 0 and 1 are final answers; -1 means the relay carries some other message, which the
            // base class then handles.
            if (nResult >= 0) return nResult;
            break;
        }
        default:
            break;
    }
    return CGameNotifyHandler::DispatchNotify(dwCode, pBody, nLength);
}

// Unwraps a variant message that another player sent through the table. The 20-byte head holds the
// sender in word 1, the kind in word 2 and the data length in word 4.
int CMyGameNotify::OnRelayedVariant(const BYTE* pBody, DWORD nLength) {
    if (nLength < kRelayHead) return -1;
    const DWORD dwKind = MJ_ReadU32(pBody + 8);
    if (dwKind != GN_WILD_PENDING && dwKind != GN_WILD_DECISION && dwKind != GN_HU_OFFER &&
        dwKind != GN_SHARE_TEXTS)
        return -1;
    // These two kinds are accepted directly from the server, so a relayed copy is dropped whoever
    // sent it. Returning 1 also keeps it from the base class.
    if (dwKind == GN_HU_OFFER || dwKind == GN_SHARE_TEXTS) {
        WriteLog("table message %lu dropped: the server's own, never relayed",
                 static_cast<unsigned long>(dwKind));
        return 1;
    }
    const DWORD nData = MJ_ReadU32(pBody + 16);
    // The head's length was checked above, so the subtraction cannot wrap. A 52-byte message
    // leaves exactly the 32 bytes needed; 51 bytes are refused.
    if (nData != kWildData || nLength - kRelayHead < nData) return 0;
    const BYTE* pData = pBody + kRelayHead;
    // Only the player seated at the chair the data names may send it.
    const int nChair = Word(pData, 0);
    CGameClientApp* pApp = GetApp();
    const DWORD dwSender = MJ_ReadU32(pBody + 4);
    // The chair is checked before it is used to look up a user. A zero sender is refused on its
    // own, or it would match a chair whose user id is zero.
    if (!IsSeatedChair(nChair) || pApp == nullptr || dwSender == 0 ||
        pApp->GetSeatUserId(nChair) != dwSender) {
        WriteLog("table message %lu dropped: sender %lu is not at chair %d",
                 static_cast<unsigned long>(dwKind), static_cast<unsigned long>(dwSender), nChair);
        return 1;
    }
    return OnVariantMessage(dwKind, pData, nData);
}

// Serves both direct notices and unwrapped relays, so the content checks are the same for both.
// The wild tile kinds must be exactly 32 bytes long; the other two have a minimum length.
int CMyGameNotify::OnVariantMessage(DWORD dwKind, const BYTE* pData, DWORD nLength) {
    switch (dwKind) {
        case GN_WILD_PENDING:
        case GN_WILD_DECISION:
            // Chair, tile and row place of a wild tile.
            if (nLength != kWildData || !IsSeatedChair(Word(pData, 0)) || !IsTile(Word(pData, 1)) ||
                Word(pData, 2) < 0 || Word(pData, 2) >= 32)
                return 0;
            if (CMyMainGame* pView = GetMyView()) {
                if (dwKind == GN_WILD_PENDING)
                    pView->OnWildTilePending(pData, nLength);
                else
                    pView->OnWildTileDecision(pData, nLength);
            }
            return 1;
        case GN_HU_OFFER:
            // A flag per chair, the tile, the giving chair.
            if (nLength < 24) return 0;
            for (DWORD c = 0; c < 4; ++c)
                if (Word(pData, c) != 0 && Word(pData, c) != 1) return 0;
            if (!IsTile(Word(pData, 4)) || !IsSeatedChair(Word(pData, 5))) return 0;
            if (CMyMainGame* pView = GetMyView()) pView->OnHuOffer(pData, nLength);
            return 1;
        case GN_SHARE_TEXTS:
            if (nLength < 260) return 0;
            if (CMyMainGame* pView = GetMyView()) pView->SetShareTexts(pData, nLength);
            return 1;
        default:
            return 1;
    }
}

// The running flag and the stored hand come before the view's call, which may draw from them. The
// view is given the record's fixed size, so surplus bytes at the end of a longer message are not
// counted.
int CMyGameNotify::OnRoundStart(const BYTE* pBody, DWORD nLength) {
    if (!MJ_IsValidSeatView(pBody, nLength)) return 0;
    if (CGameClientApp* pApp = GetApp()) pApp->SetRoundRunning();
    if (CMyGameData* pData = GetData()) pData->StoreSeatView(pBody, nLength);
    if (CMyMainGame* pView = GetMyView()) pView->OnRoundStart(pBody, MySeatView::SIZE);
    return 1;
}

// The round is marked as over first, then the result is stored, applied by the application and
// shown by the view, in that order.
int CMyGameNotify::OnRoundResult(const BYTE* pBody, DWORD nLength) {
    if (!MJ_IsValidRoundResult(pBody, nLength)) return 0;
    CGameClientApp* pApp = GetApp();
    if (pApp != nullptr) pApp->ClearRoundRunning();
    if (CMyGameData* pData = GetData()) pData->StoreRoundResult(pBody, nLength);
    if (pApp != nullptr) pApp->ApplyRoundResult(pBody, MyRoundResult::SIZE);
    if (CMyMainGame* pView = GetMyView()) pView->OnRoundResult(pBody, MyRoundResult::SIZE);
    return 1;
}

// Replaces the whole table, for which the order matters: the seat rows are cleared while the old
// state is still stored, the new state goes in, and the boards and table are then rebuilt from it.
int CMyGameNotify::OnTableState(const BYTE* pBody, DWORD nLength) {
    if (!MJ_IsValidTableState(pBody, nLength)) return 0;
    CGameClientApp* pApp = GetApp();
    CMyMainGame* pView = GetMyView();
    if (pView != nullptr) pView->ClearSeatRows();
    if (CMyGameData* pData = GetData()) pData->SetTableState(pBody, nLength);
    // In a match the side panels are told as well, after the new state is in place.
    if (pApp != nullptr && pApp->IsMatch()) {
        if (CSubSystem* pPanels = dynamic_cast<CSubSystem*>(pApp->GetSubSystem()))
            pPanels->OnMatchTableState();
    }
    if (pView != nullptr) {
        // Each taken chair's board, whatever the round's phase.
        pView->RefreshSeatBoards();
        // Every rebuild starts from a cleared table.
        pView->ClearRound();
        pView->RebuildTable();
    }
    return 1;
}

int CMyGameNotify::OnNotify211200(const BYTE* pBody, DWORD nLength) {
    // Checked before the view reads the record; the base class gets the same record afterwards and
    // its answer is returned.
    if (nLength < 36) return 0;
    if (CMyMainGame* pView = GetMyView()) pView->OnChatLine(pBody, nLength);
    return CGameNotifyHandler::OnNotify211200(pBody, nLength);
}

// Builds the message for a player who left, with the deducted silver and score if the exit was
// forced. Words 1, 2, 5 and 6 are read, hence the 28 bytes.
CString CMyGameNotify::AbortText(const BYTE* pBody, DWORD nLength) {
    CString text;
    if (nLength < 28) return text;
    const int nChair = Word(pBody, 1);
    const bool bForced = Word(pBody, 2) != 0;
    // Negated as unsigned arithmetic, so the lowest value cannot overflow.
    const int nScore = static_cast<int>(0u - MJ_ReadU32(pBody + 20));
    // The record holds a loss as a negative number: -500 becomes 500 in the text.
    const int nSilver = static_cast<int>(0u - MJ_ReadU32(pBody + 24));
    CGameClientApp* pApp = GetApp();
    CString name;
    // The chair comes from the message, so its range is tested before the name is looked up. The
    // name is escaped before it goes into the text.
    if (pApp != nullptr && nChair >= 0 && nChair < pApp->GetSeatCount() &&
        !pApp->GetSeatName(nChair).IsEmpty())
        name = MJ_EscapeTextScript(pApp->GetSeatDisplayName(nChair));
    // Covers a missing application, a chair out of range and a seat without a name: the text then
    // names nobody.
    if (name.IsEmpty()) {
        if (bForced)
            text.Format("已经强行退出，游戏结束。(扣除%d两,%d分)", nSilver, nScore);
        else
            text = "已经离开，游戏结束。";
    } else if (bForced) {
        text.Format("%s 已经强行退出，游戏结束。(扣除%d两,%d分)", name.GetString(), nSilver, nScore);
    } else {
        text.Format("%s 已经离开，游戏结束。", name.GetString());
    }
    return text;
}

int CMyGameNotify::OnGameAbort(const BYTE* pBody, DWORD nLength) {
    if (nLength < 28) return 0;
    // The base class's answer is not used; from here on the notice counts as handled.
    CGameNotifyHandler::OnGameAbort(pBody, nLength);
    CGameClientApp* pApp = GetApp();
    if (pApp == nullptr) return 1;
    // The window is brought to the front before the box opens.
    if (CGameFrameWnd* pWnd = pApp->GetMainFrameWnd()) SetForegroundWindow(pWnd->GetSafeHwnd());
    pApp->ShowConfirmBox(AbortText(pBody, nLength), 10, 48, "vtf抱歉");
    return 1;
}
