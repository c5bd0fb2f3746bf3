/*
 * Runs the safe box window, its two transfer dialogs and the dialog that edits the quick amounts.
 * Each is built in the same order: board, content canvas, drawing, then the parts, which are
 * placed from the canvas and attached to it. Buttons send a notice to their own dialog, whose
 * OnMessage acts on it and then hands the record to the base class. A transfer dialog keeps the
 * checked amount in m_nAmount across boxes and closing. After a successful server call it records
 * the amount, has the safe box found by name refresh its balance, and shows a box whose OK closes
 * the safe box.
 */
#include "framework/panels/SafeBoxDialogs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/controls/Button.h"
#include "engine/graphics/PictureData.h"
#include "engine/graphics/TextObject.h"
#include "framework/app/GameFrameApp.h"
#include "framework/panels/ComboInputBox.h"
#include "framework/panels/InputBar.h"
#include "framework/panels/InputBox.h"
#include "net/ServerConnection.h"
#include "platform/base/Profile.h"
#include "util/YskUtil.h"

namespace {

constexpr COLORREF kKey = 0xFF00FF;
constexpr const char* kTemplate = "系统信息框模板";
constexpr const char* kButtonImage = "系统通知框_按钮";
constexpr const char* kCloseImage = "系统信息框_关闭";
constexpr const char* kBoxPicture = "vtf打牌";
constexpr COLORREF kCaptionColor = 0x2E23;
constexpr COLORREF kRuleColor = 0x64A08C;
constexpr COLORREF kSafeBoxRuleColor = 0x96AFA5;
constexpr double kPartDepth = 0.02;
constexpr const char* kOpenFailed = "保险箱打开失败。";
constexpr const char* kNoAmount = "请输入银子数额。";

ImageInfo Image(GameObject* pOwner, const char* pszName, int nFrame = 0) {
    ImageInfo info{};
    pOwner->GetImageInfo(&info, pszName, nFrame);
    return info;
}

// A record without a picture measures 0, so the layout sums go on as if that picture took no room.
int Width(const ImageInfo& info) {
    return info.pPicture != nullptr ? static_cast<int>(info.nWidth) : 0;
}
int Height(const ImageInfo& info) {
    return info.pPicture != nullptr ? static_cast<int>(info.nHeight) : 0;
}

// Without an application object the answer is no, which leaves the two transfer buttons disabled.
BOOL CanMoveSilver() {
    CGameFrameApp* pApp = CGameFrameApp::GetApp();
    return pApp != nullptr && pApp->CanMoveSilver();
}

}  // namespace

// ---------------------------------------------------------------- frame

CSafeBoxFrame::CSafeBoxFrame() = default;
CSafeBoxFrame::~CSafeBoxFrame() = default;

void CSafeBoxFrame::SetTitle(const char* pszText) {
    // Stored before the base call, so that any DrawTitle it leads to already finds the new text. A
    // null title is kept as an empty one.
    m_strTitle = pszText != nullptr ? pszText : "";
    DialogBoard::SetTitle(pszText);
}

void CSafeBoxFrame::DrawTitle() {
    TextObject* pTitle = GetTitleCanvas();
    if (pTitle == nullptr) return;
    pTitle->Clear();
    pTitle->SetTextFont(12, 400, "宋体");
    pTitle->DrawText(5, 6, m_strTitle);
    pTitle->Refresh();
}

// Closing only hides. The dialog object lives on, so the pointers its owner keeps stay usable and
// it can be shown again with its contents.
void CSafeBoxFrame::Close() {
    Hide();
    Refresh();
}

// pOk is the record the box delivers on OK; callers pass null for a plain notice. Without an
// application object nothing is shown, so a step waiting for that OK does not run.
void CSafeBoxFrame::ShowBox(const char* pszText, const MsgRecord* pOk, int nStyle) {
    CGameFrameApp* pApp = CGameFrameApp::GetApp();
    if (pApp != nullptr) pApp->ShowMessageBox(pszText, pOk, nullptr, kSafeBoxBoxSeconds, nStyle, kBoxPicture);
}

// Calls the target's OnMessage directly, so its work is finished when this returns. A name that is
// not found answers 0, the same as a target that answers 0.
DWORD CSafeBoxFrame::SendToNamed(const char* pszName, DWORD dwId) {
    BaseObject* pTarget = FindObjectByName(pszName);
    if (pTarget == nullptr) return 0;
    MsgRecord rec{0, dwId, 0, 0};
    return pTarget->OnMessage(&rec);
}

double CSafeBoxFrame::BoardLeft() {
    return GetBoard() != nullptr ? GetBoard()->GetLeft() : 0.0;
}

double CSafeBoxFrame::BoardTop() {
    return GetBoard() != nullptr ? GetBoard()->GetTop() : 0.0;
}

void CSafeBoxFrame::BuildBoard(const char* pszTitle, int nClientWidth, int nClientHeight) {
    // Frame 0 of the template is the board's skin and frame 1 its centre.
    const ImageInfo skin = Image(this, kTemplate, 0);
    const ImageInfo centre = Image(this, kTemplate, 1);
    CreateWithPicture(&skin, &centre, nClientWidth, nClientHeight);
    // The title follows the board because DrawTitle does nothing while there is no title canvas.
    SetTitle(pszTitle);
}

// Makes a canvas that leaves 15 pixels free on each side of the client area: a client of 260 x 270
// gives 230 x 240. SetPos takes the centre, hence the halves added to the margin.
void CSafeBoxFrame::CreateFramedCanvas() {
    RECT rc{};
    GetClientRect(&rc);
    const int w = rc.right - rc.left - 30;
    const int h = rc.bottom - rc.top - 30;
    m_pContent = CreateTextObject(w, h, kKey);
    if (m_pContent == nullptr) return;
    m_pContent->SetTextColor(0, 1.0);
    m_pContent->SetPos(BoardLeft() + rc.left + 15 + w / 2, BoardTop() + rc.top + 15 + h / 2);
    SetClientCanvas(m_pContent);
}

Button* CSafeBoxFrame::MakeButton(const char* pszImage, DWORD dwNotice) {
    auto* pButton = new Button();
    AddObject(pButton);
    const ImageInfo info = Image(this, pszImage);
    // The click record takes the dialog's id at this moment, so the dialog must be registered
    // before its buttons are made.
    const MsgRecord click{GetId(), dwNotice, 0, 0};
    pButton->Create(&info, &click, 0, 4);
    pButton->SetSound(kSoundEnter, "SndTouchButton");
    pButton->SetSound(kSoundPress, "SndHitButton");
    return pButton;
}

// x and y are the centre of the part. It is put in place before it is attached, and a null
// pAttachTo leaves it unattached.
void CSafeBoxFrame::PlacePart(BaseObject* pPart, BaseObject* pAttachTo, double x, double y) {
    if (pPart == nullptr) return;
    pPart->SetPos(x, y);
    pPart->SetZ(GetZ() + kPartDepth);
    pPart->Refresh();
    if (pAttachTo != nullptr) pAttachTo->AttachChild(pPart, kSafeBoxPartFollow);
}

void CSafeBoxFrame::DrawButtonCaption(Button* pButton, const char* pszCaption) {
    TextObject* pCaption = pButton != nullptr ? pButton->GetCaptionCanvas() : nullptr;
    if (pCaption == nullptr) return;
    pCaption->SetTextFont(12, 400, "宋体");
    pCaption->SetTextColor(kCaptionColor, 1.0);
    pCaption->Clear();
    pCaption->DrawTextCentred(pCaption->GetFrameWidth() / 2, pCaption->GetFrameHeight() / 2, pszCaption);
    pCaption->Refresh();
}

// Places the pair at nNum/nDen of the client height plus nOffset. A height of 270 with 9, 10 and 2
// gives 243 + 2 = 245 below the client's top; 190 with 7, 8 and -2 gives 166 - 2 = 164.
// Multiplying before dividing matters, since 9 / 10 alone would be 0 in integers.
void CSafeBoxFrame::CreateOkCancel(DWORD dwOk, DWORD dwCancel, int nNum, int nDen, int nOffset) {
    if (m_pContent == nullptr) return;
    RECT rc{};
    GetClientRect(&rc);
    const int ch = rc.bottom - rc.top;
    const double y = static_cast<int>(BoardTop() + rc.top + ch * nNum / nDen + nOffset);
    m_pOk = MakeButton(kButtonImage, dwOk);
    m_pCancel = MakeButton(kButtonImage, dwCancel);
    const double cx = m_pContent->GetX();
    // Each button's inner edge lies 12 pixels from the canvas centre. With buttons 60 wide and a
    // centre at 200 the two positions are 158 and 242, with a gap of 24 between them.
    PlacePart(m_pOk, m_pContent, static_cast<int>(cx - 12 - m_pOk->GetWidth() / 2), y);
    PlacePart(m_pCancel, m_pContent, static_cast<int>(cx + m_pCancel->GetWidth() / 2 + 12), y);
    DrawButtonCaption(m_pOk, "确定");
    DrawButtonCaption(m_pCancel, "取消");
}

void CSafeBoxFrame::CreateCloseButton(DWORD dwNotice) {
    if (GetBoard() == nullptr) return;
    m_pClose = MakeButton(kCloseImage, dwNotice);
    // Attached to the dialog itself, not to the content canvas. The half sizes turn the wanted
    // edges into a centre: the right edge 7 pixels inside the board, the top edge 1 pixel below
    // its top.
    PlacePart(m_pClose, this, GetBoard()->GetRight() - 7 - m_pClose->GetWidth() / 2,
              BoardTop() + m_pClose->GetHeight() / 2 + 1);
}

void CSafeBoxFrame::UsePlainFont(TextObject* pCanvas) {
    pCanvas->SetTextFont(12, 400, "宋体");
    pCanvas->SetTextColor(0, 1.0);
    pCanvas->SetSpacing(0, 4);
}

// Half the view's size is the dialog's centre, as SetPos takes centres.
void CSafeBoxFrame::CentreInView() {
    RECT view{};
    GetViewRect(&view);
    SetPos((view.right - view.left) / 2, (view.bottom - view.top) / 2);
}

// ---------------------------------------------------------------- quick amounts

CSetDepositDlg::CSetDepositDlg() = default;
CSetDepositDlg::~CSetDepositDlg() = default;

// DrawContent clears the canvas, so it must run before CreateAmountRows, which writes the row
// numbers and units onto the same canvas. A later DrawContent alone would wipe them.
void CSetDepositDlg::Create() {
    SetName(kSetDepositDlgName);
    BuildBoard("快速设银", 260, 270);
    CreateContentCanvas();
    DrawContent();
    CreateAmountRows();
    CreateButtons();
}

void CSetDepositDlg::CreateContentCanvas() {
    CreateFramedCanvas();
}

void CSetDepositDlg::DrawContent() {
    if (m_pContent == nullptr) return;
    m_pContent->Clear();
    UsePlainFont(m_pContent);
    m_pContent->DrawText(0, 0, "你可以直接把游戏当前银子设置为下面六个设定值中的一个。");
    m_pContent->SetTextColor(kRuleColor, 1.0);
    const int w = m_pContent->GetFrameWidth();
    // On a canvas 240 high the rule lies at 205, below the last row's text at 165.
    const int y = m_pContent->GetFrameHeight() * 5 / 6 + 5;
    m_pContent->DrawLine(0, y, w, y);
    m_pContent->SetTextColor(0, 1.0);
    m_pContent->Refresh();
}

void CSetDepositDlg::CreateAmountRows() {
    if (m_pContent == nullptr) return;
    for (int i = 1; i <= kQuickAmountCount; ++i) {
        // Rows start at 40 and are 25 apart, so the sixth lies at 165.
        const int y = 40 + 25 * (i - 1);
        char number[16];
        std::snprintf(number, sizeof(number), "%d.", i);
        m_pContent->DrawText(40, y, number);
        m_pContent->DrawText(165, y, "两");
        auto* pBox = new CInputBox();
        AddObject(pBox);
        m_pContent->AttachChild(pBox, kSafeBoxPartFollow);
        pBox->SetZ(GetZ() + kPartDepth);
        // Eight digits reach at most 99999999, which fits an int.
        pBox->SetMaxLength(8);
        pBox->SetWidth(90);
        // The box is 90 wide and centred at 110, so it covers 65 to 155, between the number at 40
        // and the unit at 165. The 7 brings its centre to the middle of the text line.
        pBox->SetPos(m_pContent->GetLeft() + 110, m_pContent->GetTop() + y + 7);
        pBox->Show();
        pBox->Refresh();
        m_apBoxes[i - 1] = pBox;
    }
    m_pContent->Refresh();
}

void CSetDepositDlg::CreateButtons() {
    CreateOkCancel(NM_FIXDEPOSIT_OK, NM_FIXDEPOSIT_CANCEL, 9, 10, 2);
    CreateCloseButton(NM_FIXDEPOSIT_CANCEL);
}

// The amounts are stored even where a box has not been made yet; such a row is only skipped for
// display.
void CSetDepositDlg::SetAmounts(const int (&anAmounts)[kQuickAmountCount]) {
    for (int i = 0; i < kQuickAmountCount; ++i) {
        m_anAmounts[i] = anAmounts[i];
        if (m_apBoxes[i] == nullptr) continue;
        char text[16];
        std::snprintf(text, sizeof(text), "%d", anAmounts[i]);
        // AppendText adds to what is there, so the old number has to go first.
        m_apBoxes[i]->ClearText();
        m_apBoxes[i]->AppendText(text);
    }
}

// A path set on the dialog wins over the application's file. With neither the answer is an empty
// path.
CString CSetDepositDlg::UserFile() {
    if (!m_strUserFile.IsEmpty()) return m_strUserFile;
    CGameFrameApp* pApp = CGameFrameApp::GetApp();
    return pApp != nullptr ? pApp->GetUserDataFile() : CString();
}

void CSetDepositDlg::SaveAmounts() {
    for (int i = 0; i < kQuickAmountCount; ++i) {
        if (m_apBoxes[i] == nullptr) continue;
        // The text GetText hands out belongs to the caller and is released with free. A null text
        // is read as 0, and so is an entry without digits.
        std::unique_ptr<char, decltype(&std::free)> text(m_apBoxes[i]->GetText(), &std::free);
        m_anAmounts[i] = MJ_ReadDecimal(text.get());
    }
    const CString path = UserFile();
    // What the player sees does not change; the failure is only logged.
    if (!MJ_SaveQuickAmounts(path, m_anAmounts)) WriteLog("quick amounts not written: %s", path.GetString());
    // The dialog closes whether or not the file could be written; m_anAmounts holds the new values
    // either way.
    Close();
}

DWORD CSetDepositDlg::OnMessage(MsgRecord* pRecord) {
    if (pRecord != nullptr) {
        if (pRecord->message == NM_FIXDEPOSIT_OK)
            SaveAmounts();
        else if (pRecord->message == NM_FIXDEPOSIT_CANCEL)
            Close();
    }
    // The base class sees the record as well, including the two notices handled above and a null
    // record.
    return CSafeBoxFrame::OnMessage(pRecord);
}

// ---------------------------------------------------------------- transfer dialogs

CTransferDlgBase::~CTransferDlgBase() = default;

// Shared construction of both transfer dialogs; DrawContent and CreateAmountBox are the steps each
// supplies itself. The game name is set first because DrawContent writes it on the canvas.
void CTransferDlgBase::Build(const char* pszName, const char* pszTitle, const char* pszGameName, DWORD dwOk,
                             DWORD dwCancel) {
    SetGameName(pszGameName);
    SetName(pszName);
    BuildBoard(pszTitle, 260, 190);
    CreateFramedCanvas();
    DrawContent();
    CreateAmountBox();
    CreateOkCancel(dwOk, dwCancel, 7, 8, -2);
    CreateCloseButton(dwCancel);
}

void CTransferDlgBase::UseNameFont(TextObject* pCanvas) {
    pCanvas->SetTextFont(20, 800, "宋体");
    pCanvas->SetSpacing(1, 4);
}

// Meant to run once for a dialog: loading appends to m_recent and filling appends to the
// drop-down, so a second run would double the entries. The box must exist before it is filled.
void CTransferDlgBase::MakeAmountBox(double x, double y) {
    if (m_pContent == nullptr) return;
    m_pAmountBox = new CComboInputBox();
    AddObject(m_pAmountBox);
    m_pContent->AttachChild(m_pAmountBox, kSafeBoxPartFollow);
    m_pAmountBox->SetWidth(100);
    m_pAmountBox->SetZ(GetZ() + kPartDepth);
    m_pAmountBox->SetMaxLength(8);
    m_pAmountBox->SetPos(x, y);
    m_pAmountBox->Refresh();
    LoadRecentAmounts();
    FillRecentAmounts();
}

void CTransferDlgBase::FocusAmount() {
    if (m_pAmountBox != nullptr) m_pAmountBox->FocusEdit();
}

// A path set on the dialog replaces the application's ini, for reading the recent list as well as
// for writing it.
CString CTransferDlgBase::IniPath() {
    if (!m_strIni.IsEmpty()) return m_strIni;
    CGameFrameApp* pApp = CGameFrameApp::GetApp();
    return pApp != nullptr ? pApp->GetAppIniPath() : CString();
}

void CTransferDlgBase::LoadRecentAmounts() {
    MJ_LoadRecentAmounts(IniPath(), m_pszRecentKey, m_recent);
}

// Offers the amounts in list order, which is oldest first.
void CTransferDlgBase::FillRecentAmounts() {
    if (m_pAmountBox == nullptr) return;
    for (int n : m_recent) {
        char text[16];
        std::snprintf(text, sizeof(text), "%d", n);
        m_pAmountBox->AddItem(text);
    }
}

// Called after a successful transfer. An amount already in the list changes neither the drop-down
// nor the file; a new one is offered at once, and the whole list is written back under the
// dialog's own key.
void CTransferDlgBase::AddRecentAmount() {
    if (!MJ_AddRecentAmount(m_recent, m_nAmount)) return;
    char text[16];
    std::snprintf(text, sizeof(text), "%d", m_nAmount);
    if (m_pAmountBox != nullptr) m_pAmountBox->AddItem(text);
    const CString path = IniPath();
    if (!WritePrivateProfileString("DEPOSIT", m_pszRecentKey, MJ_FormatRecentAmounts(m_recent), path))
        WriteLog("recent amounts not written: %s", path.GetString());
}

// Leaves the number in m_nAmount, which the later steps use without reading the entry again.
// Empty, non-numeric, zero and negative entries all fail here, with a box asking for an amount.
BOOL CTransferDlgBase::ReadAmount() {
    if (m_pAmountBox == nullptr) return FALSE;
    std::unique_ptr<char, decltype(&std::free)> text(m_pAmountBox->GetText(), &std::free);
    m_nAmount = MJ_ReadDecimal(text.get());
    if (m_nAmount > 0) return TRUE;
    ShowBox(kNoAmount, nullptr);
    return FALSE;
}

void CSaveDepositDlg::Create(const char* pszGameName) {
    Build(kSaveDepositDlgName, "存入保险箱", pszGameName, NM_SAVE_OK, NM_SAVE_CANCEL);
}

// Both transfer dialogs end their content with the rule under the text.
void CTransferDlgBase::DrawRuleAndRefresh() {
    // The canvas is not tested here: both DrawContent methods return early without one, before
    // they call this.
    const int w = m_pContent->GetFrameWidth();
    const int h = m_pContent->GetFrameHeight();
    // The callers have just written the game name in the large font; this returns the canvas to
    // the plain one.
    UsePlainFont(m_pContent);
    m_pContent->SetTextColor(kRuleColor, 1.0);
    // On a canvas 160 high the rule lies at 106 + 15 = 121.
    const int y = h * 2 / 3 + 15;
    m_pContent->DrawLine(0, y, w, y);
    m_pContent->SetTextColor(0, 1.0);
    m_pContent->Refresh();
}

void CSaveDepositDlg::DrawContent() {
    if (m_pContent == nullptr) return;
    const int h = m_pContent->GetFrameHeight();
    m_pContent->Clear();
    UsePlainFont(m_pContent);
    m_pContent->DrawText(0, h / 7, "从");
    m_pContent->DrawText(0, static_cast<int>(h * 0.4 + 5), "划出");
    m_pContent->DrawText(135, static_cast<int>(h * 0.4 + 5), "两存入保险箱");
    UseNameFont(m_pContent);
    // The name's font is 20 high against 12 for the text beside it. Starting 6 higher, at 16
    // instead of 22 on a canvas 160 high, puts both on one line.
    m_pContent->DrawText(25, h / 7 - 6, m_strGameName);
    DrawRuleAndRefresh();
}

void CSaveDepositDlg::CreateAmountBox() {
    if (m_pContent == nullptr) return;
    // The vertical offset is taken from the canvas's width: 230 / 3 - 3 = 73, close to the middle
    // of the text line at 69. Being 100 wide, the box covers 30 to 130, between the words at 0 and
    // 135.
    MakeAmountBox(m_pContent->GetLeft() + 80, m_pContent->GetTop() + m_pContent->GetFrameWidth() / 3 - 3);
}

// Saving takes two steps. The dialog closes while the question is still open, and its OK comes
// back as NM_SAVE_CONFIRMED, which runs Send with the amount kept in m_nAmount. A very long game
// name is cut by the buffer, not written past it.
void CSaveDepositDlg::OnOk() {
    if (!ReadAmount()) return;
    char text[256];
    std::snprintf(text, sizeof(text), "确定要从【%s】划出【%d两】银子到保险箱?", m_strGameName.GetString(),
                  m_nAmount);
    const MsgRecord confirm{GetId(), NM_SAVE_CONFIRMED, 0, 0};
    ShowBox(text, &confirm, kSafeBoxQuestionStyle);
    Close();
}

// Performs the confirmed move into the safe box. Only success touches the recent list and the
// balance; a failure shows the message the call left in error.
void CSaveDepositDlg::Send() {
    CServerConnection* pLink = AppLink();
    if (pLink == nullptr) return;
    CString error;
    DWORD dwResult = 0;
    BOOL bDone = FALSE;
    {
        // The inner block ends the wait text before a result box is shown.
        CWaitTextScope wait("正在存银子，请您稍候......");
        // The amount goes by address, so the call can change it; the code for result 60092 below
        // relies on that.
        bDone = pLink->TransferSilverOut(error, &m_nAmount, &dwResult);
    }
    if (bDone) {
        // The balance is fetched again before the success box appears, so the figure behind it is
        // already renewed.
        SendToNamed(kSafeBoxDlgName, NM_SAFEBOX_REFRESH);
        AddRecentAmount();
        const MsgRecord done{GetId(), NM_TRANSFER_DONE, 0, 0};
        ShowBox("银子已经存入保险箱！", &done);
        return;
    }
    ShowBox(error, nullptr);
    // For this result the amount left by the call replaces the typed one in the entry. OnOk has
    // closed the dialog, so the player meets it at the next showing.
    if (dwResult == 60092 && m_pAmountBox != nullptr) {
        char text[16];
        std::snprintf(text, sizeof(text), "%d", m_nAmount);
        m_pAmountBox->ClearText();
        m_pAmountBox->AppendText(text);
    }
}

DWORD CSaveDepositDlg::OnMessage(MsgRecord* pRecord) {
    if (pRecord != nullptr) {
        switch (pRecord->message) {
            // Arrives when the success box is confirmed and closes the safe box window itself, not
            // just this dialog.
            case NM_TRANSFER_DONE:
                SendToNamed(kSafeBoxDlgName, NM_SAFEBOX_CLOSE);
                break;
            case NM_SAVE_OK:
                OnOk();
                break;
            case NM_SAVE_CANCEL:
                Close();
                break;
            case NM_SAVE_CONFIRMED:
                Send();
                break;
            default:
                break;
        }
    }
    return CSafeBoxFrame::OnMessage(pRecord);
}

void CTakeDepositDlg::Create(const char* pszGameName) {
    Build(kTakeDepositDlgName, "划拨到游戏", pszGameName, NM_TAKE_OK, NM_TAKE_CANCEL);
}

void CTakeDepositDlg::DrawContent() {
    if (m_pContent == nullptr) return;
    const int w = m_pContent->GetFrameWidth();
    const int h = m_pContent->GetFrameHeight();
    m_pContent->Clear();
    UsePlainFont(m_pContent);
    m_pContent->DrawText(0, h / 7, "从保险箱中取出");
    // On a canvas 230 wide the unit starts at 204, right of the amount box.
    m_pContent->DrawText(w - 26, h / 7, "两");
    m_pContent->DrawText(0, static_cast<int>(h * 0.4 + 5), "到");
    UseNameFont(m_pContent);
    // Starts 6 above the word beside it, at 63 against 69 on a canvas 160 high, to level the
    // larger font with the plain one.
    m_pContent->DrawText(30, static_cast<int>(h * 0.4 - 1), m_strGameName);
    DrawRuleAndRefresh();
}

void CTakeDepositDlg::CreateAmountBox() {
    if (m_pContent == nullptr) return;
    // The box covers 95 to 195 of the canvas, between the seven characters that end at 84 and the
    // unit at 204. Its vertical offset again comes from the width: 230 / 7 - 5 = 27.
    MakeAmountBox(m_pContent->GetLeft() + 145, m_pContent->GetTop() + m_pContent->GetFrameWidth() / 7 - 5);
}

// Taking silver out first asks the server about the protection password. When one is set the
// keypad is opened and the move waits for NM_TAKE_TRANSFER; result 60000 moves the silver at once.
// For other results the error is shown and the dialog stays open, so the player can try again.
void CTakeDepositDlg::OnOk() {
    if (!ReadAmount()) return;
    CServerConnection* pLink = AppLink();
    if (pLink == nullptr) return;
    CString error;
    // The size constant counts bytes, the array DWORDs.
    DWORD adwAnswer[PROTECTION_ANSWER_SIZE / 4] = {};
    DWORD dwResult = 0;
    BOOL bSet = FALSE;
    {
        CWaitTextScope wait("正在查询保护密码，请稍等......");
        bSet = pLink->Request200043(error, adwAnswer, &dwResult);
    }
    if (bSet) {
        if (auto* pBar = dynamic_cast<CInputBar*>(FindObjectByName("InputBar")))
            pBar->ShowKeyPad(1, static_cast<int>(adwAnswer[1]), 0);
        Close();
    } else if (dwResult == 60000) {
        // No protection password is set: the move goes on with code 0.
        Transfer();
        Close();
    } else {
        ShowBox(error, nullptr);
    }
}

// Reached straight from OnOk when there is no password, or through NM_TAKE_TRANSFER. The amount is
// the one OnOk checked, whatever the entry holds by now.
void CTakeDepositDlg::Transfer() {
    CServerConnection* pLink = AppLink();
    if (pLink == nullptr) return;
    CString error;
    BOOL bDone = FALSE;
    {
        CWaitTextScope wait("正在取银子，请您稍等......");
        auto* pBar = dynamic_cast<CInputBar*>(FindObjectByName("InputBar"));
        // The code serves one transfer only.
        const int nCode = pBar != nullptr ? pBar->GetKeyPadCode() : 0;
        bDone = pLink->TransferSilverIn(error, m_nAmount, nCode);
    }
    if (bDone) {
        AddRecentAmount();
        SendToNamed(kSafeBoxDlgName, NM_SAFEBOX_REFRESH);
        char text[256];
        std::snprintf(text, sizeof(text), "银子已经成功划入 %s", m_strGameName.GetString());
        const MsgRecord done{GetId(), NM_TRANSFER_DONE, 0, 0};
        ShowBox(text, &done);
        return;
    }
    ShowBox(error, nullptr);
}

DWORD CTakeDepositDlg::OnMessage(MsgRecord* pRecord) {
    if (pRecord != nullptr) {
        switch (pRecord->message) {
            case NM_TRANSFER_DONE:
                SendToNamed(kSafeBoxDlgName, NM_SAFEBOX_CLOSE);
                break;
            case NM_TAKE_OK:
                OnOk();
                break;
            case NM_TAKE_CANCEL:
                Close();
                break;
            case NM_TAKE_TRANSFER:
                Transfer();
                break;
            default:
                break;
        }
    }
    return CSafeBoxFrame::OnMessage(pRecord);
}

// ---------------------------------------------------------------- safe box

CSafeBoxDlg::CSafeBoxDlg() = default;
CSafeBoxDlg::~CSafeBoxDlg() = default;

// A size that is not positive in both directions is ignored as a whole, and the earlier one stays.
void CSafeBoxDlg::SetBoxClientSize(int nWidth, int nHeight) {
    if (nWidth <= 0 || nHeight <= 0) return;
    m_nClientWidth = nWidth;
    m_nClientHeight = nHeight;
}

// Balance and client size must be set before the board and the content are made, because both are
// read there.
void CSafeBoxDlg::Create(int nBalance, int nOpenValue) {
    SetName(kSafeBoxDlgName);
    m_nOpenValue = nOpenValue;
    SetBalance(nBalance);
    SetBoxClientSize(366, 235);
    BuildBoard("保险箱", m_nClientWidth, m_nClientHeight);
    CreateContentCanvas();
    DrawContent();
    CreateButtons();
}

// Unlike the transfer dialogs' canvas this one has no margin: it covers the client area and is one
// pixel wider, room for the right-hand line.
void CSafeBoxDlg::CreateContentCanvas() {
    RECT rc{};
    GetClientRect(&rc);
    m_pContent = CreateTextObject(m_nClientWidth + 1, m_nClientHeight, kKey);
    if (m_pContent == nullptr) return;
    m_pContent->SetPos(BoardLeft() + rc.left + m_nClientWidth / 2, BoardTop() + rc.top + m_nClientHeight / 2);
    SetClientCanvas(m_pContent);
}

// Draws the balance page and runs again whenever RefreshBalance finds a new figure. Lines, frame
// and numbers are redrawn on the canvas; the advert and the explanation are separate child
// objects, tested for null so that redraws do not pile up copies.
void CSafeBoxDlg::DrawContent() {
    if (m_pContent == nullptr) return;
    ++m_nDrawCount;
    const int W = m_pContent->GetFrameWidth();
    const int H = m_pContent->GetFrameHeight();
    m_pContent->Clear();

    // The advert and its click; made once, kept over redraws.
    const ImageInfo ad = Image(this, "保险箱广告");
    const int adW = Width(ad);
    const int adH = Height(ad);
    if (m_pAdvert == nullptr && adW > 0 && adH > 0) {
        m_pAdvert = CreateTextObject(adW, adH, kKey);
        if (m_pAdvert != nullptr) {
            m_pAdvert->DrawImage(&ad, 0, 0, adW, adH, 0.0, 1.0);
            m_pAdvert->SetPos(m_pContent->GetX(), m_pContent->GetTop() + adH / 2 + 1);
            m_pAdvert->SetZ(GetZ() + kPartDepth);
            // The advert's click is sent to this dialog, where OnMessage opens the payment page.
            m_pAdvert->BindEvent(EM_LBUTTON_CLICK, GetId(), EM_LBUTTON_CLICK, 0, 0);
            m_pAdvert->Refresh();
            m_pContent->AttachChild(m_pAdvert, kSafeBoxPartFollow);
        }
    }

    m_pContent->SetTextColor(kSafeBoxRuleColor, 1.0);
    m_pContent->DrawLine(0, 0, W, 0);
    m_pContent->DrawLine(0, adH + 1, W, adH + 1);
    m_pContent->DrawLine(0, 0, 0, H);
    m_pContent->DrawLine(W - 1, 0, W - 1, H);

    // Everything below hangs from the advert's height: 60 pixels put the text at 75, and without
    // an advert it moves up to 15.
    const int y0 = adH + 15;
    const ImageInfo frame = Image(this, "保险箱框线");
    const int frH = Height(frame);
    if (frame.pPicture != nullptr) m_pContent->DrawImage(&frame, 5, y0 + 5, Width(frame), frH, 0.0, 1.0);
    UsePlainFont(m_pContent);
    m_pContent->DrawText(13, y0, "您在保险箱存有现银：");

    char balance[32];
    const int n = std::snprintf(balance, sizeof(balance), "%d 两", m_nBalance);
    m_pContent->SetTextFont(25, 1200, "宋体");
    m_pContent->SetSpacing(1, 4);
    // Centres the figure by counting 13 pixels a byte, about half the font size; the two-byte unit
    // character counts double. "12345 两" has 8 bytes, so on a canvas 367 wide it starts at (367 -
    // 104) / 2 = 131.
    m_pContent->DrawText((W - 13 * n) / 2, y0 + 18, balance);
    UsePlainFont(m_pContent);

    if (m_pExplain == nullptr) {
        m_pExplain = CreateTextObject(W - 40, 30, kKey);
        if (m_pExplain != nullptr) {
            UsePlainFont(m_pExplain);
            m_pExplain->DrawText(
                0, 0,
                "您可以在游戏开始之前取出银子划拨到某个游戏，或者从游戏中划出银子存入到保险箱中，确保安全。");
            m_pExplain->SetPos(m_pContent->GetX(), m_pContent->GetTop() + y0 + frH + 30);
            m_pExplain->SetZ(GetZ() + kPartDepth);
            m_pExplain->Refresh();
            m_pContent->AttachChild(m_pExplain, kSafeBoxPartFollow);
        }
    }
    m_pContent->Refresh();
}

// Puts the three buttons in one centred row with gaps of 24, in the middle of the space left under
// the text. The pictures are measured first because the positions depend on their sizes.
void CSafeBoxDlg::CreateButtons() {
    if (m_pContent == nullptr) return;
    const int sw = Width(Image(this, "保险箱按钮"));
    const int bw = Width(Image(this, kButtonImage));
    const int adH = Height(Image(this, "保险箱广告"));
    const int frH = Height(Image(this, "保险箱框线"));
    RECT rc{};
    GetClientRect(&rc);
    const int CW = rc.right - rc.left;
    const int CH = rc.bottom - rc.top;
    // The three widths and both gaps. With 90 for the two wide buttons and 60 for the last it is
    // 288; in a client 366 wide the centres are then 84, 198 and 297, so the row runs from 39 to
    // 327.
    const int total = 2 * sw + bw + 48;
    // The height taken by advert, frame and text. With 60 and 50 it is 170; in a client 235 high
    // the row's centre comes to 170 + 32 = 202.
    const int T = adH + frH + 60;
    const double y = BoardTop() + rc.top + T + (CH - T) / 2;
    const int x1 = static_cast<int>(BoardLeft() + rc.left + CW / 2 - total / 2 + sw / 2);
    const int x2 = x1 + sw + 24;
    const int x3 = x2 + sw / 2 + 24 + bw / 2;
    m_pTake = MakeButton("保险箱按钮", NM_SAFEBOX_TAKE);
    m_pSave = MakeButton("保险箱按钮", NM_SAFEBOX_SAVE);
    m_pShut = MakeButton(kButtonImage, NM_SAFEBOX_CLOSE);
    PlacePart(m_pTake, m_pContent, x1, y);
    PlacePart(m_pSave, m_pContent, x2, y);
    PlacePart(m_pShut, m_pContent, x3, y);
    DrawButtonCaption(m_pTake, "划拨到游戏");
    DrawButtonCaption(m_pSave, "存入保险箱");
    DrawButtonCaption(m_pShut, "关闭");
    CreateCloseButton(NM_SAFEBOX_CLOSE);
    // Tested once, as the buttons are made. The closing buttons stay enabled whatever the answer.
    if (!CanMoveSilver()) {
        m_pTake->SetEnabled(false);
        m_pSave->SetEnabled(false);
    }
}

// Asks the server for the balance again and redraws only when it differs. On failure the old
// figure stays on the page, and the player sees the fixed message instead of the text left in
// error.
void CSafeBoxDlg::RefreshBalance() {
    CServerConnection* pLink = AppLink();
    if (pLink == nullptr) return;
    CString error;
    DWORD adwAnswer[SAFE_BOX_ANSWER_SIZE / 4] = {};
    if (!pLink->OpenSafeBox(error, adwAnswer)) {
        ShowBox(kOpenFailed, nullptr);
        return;
    }
    const int nBalance = static_cast<int>(adwAnswer[1]);
    if (nBalance != m_nBalance) {
        m_nBalance = nBalance;
        DrawContent();
    }
}

void CSafeBoxDlg::LayoutPanels() {
    for (CSafeBoxFrame* pDialog :
         {static_cast<CSafeBoxFrame*>(m_pSaveDialog), static_cast<CSafeBoxFrame*>(m_pTakeDialog)}) {
        if (pDialog == nullptr || !pDialog->IsVisible()) continue;
        pDialog->CentreInView();
        pDialog->Refresh();
    }
}

// The dialog is made at the first opening and reused afterwards, so its recent list is read from
// the ini once and then kept up to date in memory. The game name is likewise the one from the
// first opening.
void CSafeBoxDlg::OpenSaveDialog() {
    CGameFrameApp* pApp = CGameFrameApp::GetApp();
    if (m_pSaveDialog == nullptr) {
        m_pSaveDialog = new CSaveDepositDlg();
        // Registered before Create, since the buttons made there copy the dialog's id into their
        // click records.
        AddObject(m_pSaveDialog);
        m_pSaveDialog->Create(pApp != nullptr ? pApp->GetGameName() : CString());
        // Ten above the depth of the taking dialog, so this one lies on top when both are open.
        m_pSaveDialog->SetZ(89970);
        m_pSaveDialog->SetDraggable(true);
    }
    m_pSaveDialog->CentreInView();
    m_pSaveDialog->Show();
    m_pSaveDialog->FocusAmount();
    m_pSaveDialog->Refresh();
}

void CSafeBoxDlg::OpenTakeDialog() {
    CGameFrameApp* pApp = CGameFrameApp::GetApp();
    if (m_pTakeDialog == nullptr) {
        m_pTakeDialog = new CTakeDepositDlg();
        AddObject(m_pTakeDialog);
        m_pTakeDialog->Create(pApp != nullptr ? pApp->GetGameName() : CString());
        m_pTakeDialog->SetZ(89960);
        m_pTakeDialog->SetDraggable(true);
    }
    // Handed over at each opening, not only at creation, because the dialog is kept between
    // openings.
    m_pTakeDialog->SetOpenValue(m_nOpenValue);
    m_pTakeDialog->CentreInView();
    m_pTakeDialog->Show();
    m_pTakeDialog->FocusAmount();
    m_pTakeDialog->Refresh();
}

DWORD CSafeBoxDlg::OnMessage(MsgRecord* pRecord) {
    if (pRecord != nullptr) {
        switch (pRecord->message) {
            case NM_SAFEBOX_TAKE:
                OpenTakeDialog();
                break;
            case NM_SAFEBOX_SAVE:
                OpenSaveDialog();
                break;
            case NM_SAFEBOX_CLOSE:
                Close();
                break;
            case NM_SAFEBOX_REFRESH:
                RefreshBalance();
                break;
            // The click bound to the advert. Without an application object or a payment address it
            // does nothing here.
            case EM_LBUTTON_CLICK:
                if (CGameFrameApp* pApp = CGameFrameApp::GetApp()) {
                    const CString url = pApp->GetPayUrl();
                    if (!url.IsEmpty()) pApp->SendHallCommand(url, 1);
                }
                break;
            default:
                break;
        }
    }
    return CSafeBoxFrame::OnMessage(pRecord);
}
