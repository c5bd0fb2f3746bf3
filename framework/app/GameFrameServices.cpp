// The GameFrame's services to the rest of the client: the auto-play
// animation, the stacked pop-up boxes, other players' exit requests sliding
// into the corner, and the forwarders that pass the server's and the hall's
// table events on to the game view and the side panels.
#include <algorithm>

#include "engine/controls/Button.h"
#include "engine/graphics/PaintModule.h"
#include "engine/graphics/PictureData.h"
#include "engine/graphics/PictureObject.h"
#include "framework/app/ExitRequest.h"
#include "framework/app/FrameReport.h"
#include "framework/app/GameFrame.h"
#include "framework/app/GameFrameApp.h"
#include "framework/app/MainGame.h"
#include "framework/app/NoticeIds.h"
#include "framework/app/PlayerRecord.h"
#include "framework/app/SysMsgBox.h"
#include "platform/base/Paths.h"
#include "platform/win/Window.h"

namespace {

// The box stacking counter.
constexpr int kBoxCountProperty = 50012;
// Base depth of the pop-up boxes, well above the auto-play picture's 52000; each box adds a
// multiple of its stack number to it.
constexpr double kBoxDepth = 90000.0;
constexpr double kAutoPlayDepth = 52000.0;
constexpr int kCornerGap = 4;
constexpr int kExitRequestSeconds = 30;

// Whether the picture exists, asked of the paint module itself: the object's
// look-up writes a missing picture into the run log.
bool HasImage(GameObject* pObject, const char* pszName) {
    PaintModule* pPaint = pObject->GetPaintModule();
    if (pPaint == nullptr) return false;
    ImageInfo info;
    pPaint->GetImageInfo(&info, pszName, 0);
    return info.pPicture != nullptr;
}

}  // namespace

// ---------------------------------------------------------------- auto-play

void CGameFrame::ShowAutoPlay(BOOL bOn) {
    // The picture is made at the first call, even one that turns auto-play off, and then reused.
    // Its place is set just once here; PlaceMatchObjects centres it again after a resize.
    if (m_pAutoPlay == nullptr) {
        ImageInfo info{};
        GetImageInfo(&info, "animation_autoplaying", 0);
        m_pAutoPlay = CreatePictureObject(&info);
        if (m_pAutoPlay == nullptr) return;
        RECT rc{};
        OwnMainGameRect(&rc);
        m_pAutoPlay->SetZ(kAutoPlayDepth);
        m_pAutoPlay->SetPos(rc.left + (rc.right - rc.left) / 2, rc.top + (rc.bottom - rc.top) / 2);
        m_pAutoPlay->Refresh();
    }
    if (bOn) {
        PlayFrames(m_pAutoPlay, 0, -1, 0, 0, nullptr);
        m_pAutoPlay->Show();
    } else {
        // Ends the actions registered under the picture's id as well as hiding it, so the next
        // turn-on starts the frames afresh.
        StopActionsOf(m_pAutoPlay->GetId());
        m_pAutoPlay->Hide();
    }
    m_pAutoPlay->Refresh();
}

// ---------------------------------------------------------------- pop-up boxes

namespace {

// Counts the box in and answers its place in the stack.
int NextBoxNumber(GameObject* pFrame) {
    // The counter lives in a property of the frame. This function only counts up, so closing a box
    // gives no number back and the next box still gets a higher one.
    const int n = pFrame->GetIntProperty(kBoxCountProperty) + 1;
    pFrame->SetIntProperty(kBoxCountProperty, n);
    return n;
}

// Shows a set-up box centred in the window, above every earlier one.
void PresentBox(CGameFrame* pFrame, CSysMsgBox* pBox, int n) {
    pBox->Show();
    pBox->SetDraggable(true);
    pBox->SetPos(pFrame->GetViewWidth() / 2, pFrame->GetViewHeight() / 2);
    // The third box, for example, lies at 90000 + 2 * 3 = 90006, two above the second.
    pBox->SetZ(kBoxDepth + 2 * n);
    pBox->Refresh();
    MJ_LogBoxButtons("system box", pBox);
    pFrame->PlaySound("Snd_msg", 1, nullptr);
}

// The debug report, when one is installed, lists every box asked for.
void NoteBoxAsked(const char* pszText) {
    if (IFrameReport* pReport = GetFrameReport()) pReport->OnBoxAsked(pszText != nullptr ? pszText : "");
}

}  // namespace

// The makers here share one order: take a number, add the box to the frame, set it up, and leave
// showing, centring and sound to PresentBox. The caller chooses the notices the buttons send.
void CGameFrame::ShowMessageBox(const char* pszText, const MsgRecord* pOk, const MsgRecord* pSecond,
                                int nSeconds, int nStyle, const char* pszPicture) {
    NoteBoxAsked(pszText);
    const int n = NextBoxNumber(this);
    auto* pBox = new CSysMsgBox();
    AddObject(pBox);
    pBox->Setup(pszText, pOk, pSecond, nSeconds, nStyle, pszPicture, nullptr, nullptr);
    PresentBox(this, pBox, n);
}

// Differs from ShowMessageBox in supplying the records itself. Its cancel sends NM_CONFIRM_CLOSE
// with parameter 0, whereas the quit board's OK sends the same notice with kQuitBoardConfirmed, so
// the receiver can tell them apart.
void CGameFrame::ShowConfirmBox(const char* pszText, int nSeconds, int nStyle, const char* pszPicture) {
    NoteBoxAsked(pszText);
    const int n = NextBoxNumber(this);
    auto* pBox = new CSysMsgBox();
    AddObject(pBox);
    // Both records are locals that end with this call, so Setup has to take what it needs from
    // them before it returns.
    const MsgRecord ok{GetId(), NM_CONFIRM_LEAVE, 0, 0};
    const MsgRecord cancel{GetId(), NM_CONFIRM_CLOSE, 0, 0};
    pBox->Setup(pszText, &ok, &cancel, nSeconds, nStyle, pszPicture, nullptr, nullptr);
    PresentBox(this, pBox, n);
}

// A null caption passes no button picture name to Setup and sets no text, so each of the two
// buttons can be captioned or left as the style gives it.
void CGameFrame::ShowMessageBoxEx(const char* pszText, const char* pszUrl, BOOL bSign, int nSeconds,
                                  int nStyle, const char* pszPicture, const char* pszOk,
                                  const char* pszCancel) {
    NoteBoxAsked(pszText);
    const int n = NextBoxNumber(this);
    auto* pBox = new CSysMsgBox();
    AddObject(pBox);
    const MsgRecord ok{GetId(), NM_CONFIRM_LEAVE, 0, 0};
    const MsgRecord cancel{GetId(), NM_CONFIRM_CLOSE, 0, 0};
    // Captions make the buttons captioned ones, as the request boxes' makers do.
    const char* pszButton = "系统通知框_按钮";
    pBox->Setup(pszText, &ok, &cancel, nSeconds, nStyle, pszPicture, pszOk != nullptr ? pszButton : nullptr,
                pszCancel != nullptr ? pszButton : nullptr);
    // Captions wait until after Setup, which receives the button names. A box that ends up without
    // the button is skipped.
    if (pszOk != nullptr && pBox->GetOkButton() != nullptr)
        pBox->GetOkButton()->SetCaption(pszOk, 0, pBox->GetFontSize());
    if (pszCancel != nullptr && pBox->GetCancelButton() != nullptr)
        pBox->GetCancelButton()->SetCaption(pszCancel, 0, pBox->GetFontSize());
    pBox->SetLink(pszUrl, bSign);
    PresentBox(this, pBox, n);
}

// The map holds object ids, not pointers, because a box can vanish without telling the map. Stale
// or answered entries are erased here, when somebody next asks for that user.
BaseObject* CGameFrame::GetExitRequestBox(DWORD dwUserId) {
    auto it = m_exitBoxes.find(dwUserId);
    if (it == m_exitBoxes.end()) return nullptr;
    auto* pBox = dynamic_cast<CExitRequestBox*>(FindObjectById(it->second));
    if (pBox == nullptr || pBox->IsAnswered()) {
        m_exitBoxes.erase(it);
        return nullptr;
    }
    return pBox;
}

// An unreadable body, a missing app or a user without a record drops the request before any box is
// made, so an open box of the same user stays as it was.
void CGameFrame::ShowExitRequest(const BYTE* pBody, DWORD nLength) {
    ExitRequest request;
    if (!MJ_ReadExitRequest(pBody, nLength, &request)) return;
    CGameFrameApp* pApp = App();
    if (pApp == nullptr) return;
    const DWORD dwUserId = request.dwUserId;
    const CString& reason = request.strReason;
    PlayerRecord* pRecord = pApp->FindUserRecord(dwUserId);
    if (pRecord == nullptr) return;
    const CString picture = BuildCharacterImageName(pRecord->Int<PlayerRecord::kOffWord76>(), 1);

    // One box per requesting user: a new request replaces the open one.
    if (auto* pOld = dynamic_cast<CSysMsgBox*>(GetExitRequestBox(dwUserId))) pOld->Dismiss();

    auto* pBox = new CExitRequestBox();
    AddObject(pBox);
    // Both answers carry the requester's id, so one handler can serve several open boxes; the last
    // value tells agree (1) from refuse (0).
    const MsgRecord agree{GetId(), NM_EXIT_REQUEST_ANSWER, dwUserId, 1};
    const MsgRecord refuse{GetId(), NM_EXIT_REQUEST_ANSWER, dwUserId, 0};
    pBox->ShowRequest(pRecord->GetName(), reason, picture, &agree, &refuse, kExitRequestSeconds);
    pBox->SetDraggable(true);
    // Only a first value: SlideInBox below replaces it with a depth from the box's stack number.
    pBox->SetZ(kBoxDepth);
    pBox->Refresh();
    PlaySound("SndHi", 1, nullptr);
    SlideInBox(pBox);
    // Overwrites the entry of a replaced box. It is the new id that GetExitRequestBox looks up
    // when this user asks again.
    m_exitBoxes[dwUserId] = pBox->GetId();
}

// The box starts just below the view and rises to the bottom right corner; x does not change.
// Positions are centres: with a view height of 600 and a box height of 100, y runs from 650 to 600
// - 50 - 4 = 546.
void CGameFrame::SlideInBox(BaseObject* pBox) {
    if (pBox == nullptr) return;
    const int n = NextBoxNumber(this);
    pBox->SetZ(kBoxDepth + 10 * n);
    const double W = GetViewWidth(), H = GetViewHeight();
    const double w = pBox->GetWidth(), h = pBox->GetHeight();
    pBox->SetPos(W - w / 2 - kCornerGap, H + h / 2);
    pBox->Show();
    pBox->Refresh();
    MoveTo(pBox, static_cast<int>(W - w / 2 - kCornerGap), static_cast<int>(H - h / 2 - kCornerGap), 15.0,
           0.0, 15.0, nullptr);
    // Flashes only while another window is in front, since the player would otherwise see the box
    // anyway.
    const HWND hMain = MainWindow();
    if (hMain != nullptr && GetForegroundWindow() != hMain) FlashWindow(hMain, TRUE);
}

// Tries the registered picture, then the character's file, then the same two steps for character
// 0, and answers an empty string if all fail. Character 7 with type 2 asks for "Character7Type2",
// then for 48x48.png in that character's folder.
CString CGameFrame::BuildCharacterImageName(int nCharacterId, int nType) {
    CGameFrameApp* pApp = App();
    if (pApp == nullptr) return CString();
    // A negative id names no folder: it takes character 0.
    if (nCharacterId < 0) nCharacterId = 0;
    CString name;
    name.Format("Character%dType%d", nCharacterId, nType);
    // Asked quietly: a picture not loaded yet is no missing picture.
    if (HasImage(this, name)) return name;
    // A type other than 1 or 2 takes the large picture.
    const char* pszFile = nType == 1 ? "32x32.png" : nType == 2 ? "48x48.png" : "135x270.png";
    CString path = pApp->GetCharacterDir(nCharacterId);
    path += pszFile;
    // Registered under the bare name (the file's extension gives its class),
    // which is the name the pictures are asked for by.
    if (PlatFileExists(path) && AddResourceFile(path, name) != 0 && HasImage(this, name)) return name;
    // The retry cannot loop: it passes 0, and a call with 0 ends in the empty string.
    return nCharacterId != 0 ? BuildCharacterImageName(0, nType) : CString();
}

// For callers that hold no frame; the answer is empty until both the app and its frame exist.
CString CGameFrame::GetCharacterImageName(int nCharacterId, int nType) {
    CGameFrameApp* pApp = CGameFrameApp::GetApp();
    CGameFrame* pFrame = pApp ? pApp->GetGameFrame() : nullptr;
    return pFrame ? pFrame->BuildCharacterImageName(nCharacterId, nType) : CString();
}

// ---------------------------------------------------------------- forwarders

void CGameFrame::DeliverNotice(BaseObject* pReceiver, DWORD dwNotice, uintptr_t p1) {
    if (pReceiver == nullptr) return;
    MsgRecord rec{0, dwNotice, p1, 0};
    pReceiver->OnMessage(&rec);
}

namespace {

// The user-list notices end with 80000019 to the side panels.
void ForwardToBoth(CGameFrame* pFrame, DWORD dwNotice, uintptr_t p1, bool bListChanged) {
    // The game view comes first. The list-changed notice goes out last, so the side panels have
    // handled the change itself before they hear that the list is different.
    CGameFrame::DeliverNotice(pFrame->GetMainGame(), dwNotice, p1);
    CGameFrame::DeliverNotice(pFrame->GetSubSystem(), dwNotice, p1);
    if (bListChanged) CGameFrame::DeliverNotice(pFrame->GetSubSystem(), NM_USER_LIST_CHANGED, 0);
}

}  // namespace

void CGameFrame::OnEnterReply200() {
    // Loaded before the notice goes out, so the value is in place when the game view handles the
    // reply.
    if (m_pMainGame != nullptr) m_pMainGame->LoadIdleKickTime();
    ForwardToBoth(this, NM_ENTER_REPLY_200, 0, false);
}

void CGameFrame::OnEnterReply210() {
    ForwardToBoth(this, NM_ENTER_REPLY_210, 0, false);
}

void CGameFrame::OnEnterReply220() {
    ForwardToBoth(this, NM_ENTER_REPLY_220, 0, false);
}

// The parameter is dropped and 0 passed on, as in ForwardNotice20; the other list notices hand
// theirs through.
void CGameFrame::ForwardNotice18(uintptr_t) {
    ForwardToBoth(this, NM_RANDOM_TABLE, 0, true);
}

void CGameFrame::ForwardNotice14(uintptr_t p1) {
    ForwardToBoth(this, NM_USER_ENTER, p1, true);
}

void CGameFrame::ForwardNotice16(uintptr_t p1) {
    ForwardToBoth(this, NM_USER_LEAVE, p1, true);
}

void CGameFrame::ForwardNotice15(uintptr_t p1) {
    ForwardToBoth(this, NM_LOOKON_ENTER, p1, true);
}

void CGameFrame::ForwardNotice17(uintptr_t p1) {
    ForwardToBoth(this, NM_LOOKON_LEAVE, p1, true);
}

void CGameFrame::ForwardNotice20(uintptr_t) {
    ForwardToBoth(this, NM_TABLE_CHANGED, 0, true);
}

void CGameFrame::ForwardNotice21(uintptr_t p1) {
    ForwardToBoth(this, NM_SILVER_NOTICE, p1, false);
}

void CGameFrame::ForwardNotice104(uintptr_t p1) {
    DeliverNotice(m_pSubSystem, NM_RECHARGE_NOTICE, p1);
}

// Takes both views from the app instead of this frame's members, and serves the side panels before
// the game view.
void CGameFrame::ForwardNotice62(uintptr_t p1) {
    CGameFrameApp* pApp = App();
    if (pApp == nullptr) return;
    DeliverNotice(pApp->GetSubSystem(), NM_SEAT_NAMES, p1);
    DeliverNotice(pApp->GetMainGame(), NM_SEAT_NAMES, p1);
}

void CGameFrame::ForwardNotice3(uintptr_t) {
    DeliverNotice(m_pMainGame, NM_REPLAY_NOTICE, 0);
}
