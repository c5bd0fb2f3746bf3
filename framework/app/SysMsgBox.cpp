/*
 * Builds and answers modal-style message boxes: a text with one or two buttons, a close button,
 * and optionally a picture and a countdown. Setup measures first, makes the board from those
 * measures and then places the parts on it, so each step relies on the ones before. Clicks and
 * countdown ticks arrive in OnMessage as notices and end in OnOk or OnCancel, where BeginAnswer
 * lets a single answer through before the box destroys itself. The request and force-quit boxes
 * reuse this path and replace mainly the text layout, the drawing and the countdown. Their own
 * data must be stored before they call Setup, because the layout reads it.
 */
#include "framework/app/SysMsgBox.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/controls/Button.h"
#include "engine/controls/PlainText.h"
#include "engine/controls/richtext/TextInput.h"
#include "engine/core/EngineProps.h"
#include "engine/core/EngineUtil.h"
#include "engine/core/ObjectFlags.h"
#include "engine/graphics/PictureData.h"
#include "engine/graphics/PictureObject.h"
#include "engine/graphics/TextObject.h"
#include "framework/app/GameFrameApp.h"
#include "platform/base/WebLauncher.h"
#include "util/YskUtil.h"

namespace {

constexpr COLORREF kKey = 0xFF00FF;
constexpr int kDefaultFontSize = 14;
// A button whose picture is missing keeps an area of this size, so the box
// can still be answered.
constexpr int kMissingButtonWidth = 60;
constexpr int kMissingButtonHeight = 24;
constexpr int kMissingCloseSize = 16;
constexpr COLORREF kRuleDark = 0xBDD0B4;
constexpr COLORREF kRuleLight = 0xDEEED7;
constexpr COLORREF kInputBack = 0xEAF2F2;
constexpr COLORREF kInputFrame = 0x5A5151;
constexpr size_t kLoggedUrlMax = 120;

// The result starts zeroed, so a null name gives a null pPicture, which the callers here treat as
// a missing picture.
ImageInfo BoxImage(GameObject* pOwner, const char* pszName, int nFrame = 0) {
    ImageInfo info{};
    if (pszName != nullptr) pOwner->GetImageInfo(&info, pszName, nFrame);
    return info;
}

// Rounds down to whole pixels for the sizes used here: Half(21) is 10.
int Half(int n) {
    return n / 2;
}

}  // namespace

// Writes the button centres, cut to whole pixels, to the log. A button that does not exist is
// written as -1,-1.
void MJ_LogBoxButtons(const char* pszWhat, CSysMsgBox* pBox) {
    if (pBox == nullptr) return;
    auto centre = [](Button* p, int k) {
        return p == nullptr ? -1 : static_cast<int>(k == 0 ? p->GetX() : p->GetY());
    };
    WriteLog("%s: ok=%d,%d cancel=%d,%d", pszWhat, centre(pBox->GetOkButton(), 0),
             centre(pBox->GetOkButton(), 1), centre(pBox->GetCancelButton(), 0),
             centre(pBox->GetCancelButton(), 1));
}

CSysMsgBox::~CSysMsgBox() = default;

// ---------------------------------------------------------------- building

void CSysMsgBox::Setup(const char* pszText, const MsgRecord* pOk, const MsgRecord* pCancel, int nSeconds,
                       int nStyle, const char* pszPicture, const char* pszOkImage,
                       const char* pszCancelImage) {
    // A box is built once: it must be registered with the engine first, and a call after the board
    // exists changes nothing.
    if (!IsRegistered() || GetBoard() != nullptr) return;
    m_strText = pszText != nullptr ? pszText : "";
    const char* text = m_strText;

    // 1. Measures.
    m_nStyle = nStyle;
    const int f = GetFontSize();
    const int line = GetLineHeight();
    int pw = 0;
    // The picture's width is measured here because the board must be sized before CreatePicture
    // makes the object; GetPictureWidth would still give 0.
    if ((nStyle & SMB_PICTURE) && pszPicture != nullptr) {
        const ImageInfo pic = BoxImage(this, pszPicture);
        pw = pic.pPicture != nullptr ? static_cast<int>(pic.nWidth) : 0;
    }

    // 2. The message canvas.
    m_pMessageText = CreateTextObject(10, 10, kKey);
    if (m_pMessageText == nullptr) return;
    m_pMessageText->SetTextColor(0, 1.0);
    m_pMessageText->SetTextFont(f, 400, "宋体");
    m_pMessageText->SetSpacing(0, f / 3);

    // 3. The message area.
    if (LayoutText(m_pMessageText, text, f) == 0) {
        m_nClientWidth = GetTextColumns() * f;
        m_nClientHeight =
            std::max(m_pMessageText->MeasureTextHeight(text, m_nClientWidth), GetTextRows() * f);
    }
    m_pMessageText->ResizeBuffer(m_nClientWidth, m_nClientHeight);
    m_pMessageText->Resize(m_nClientWidth, m_nClientHeight);

    // 4. The board.
    const int e = (nStyle & SMB_PICTURE) ? line / 2 : line;
    const int nWidth = m_nClientWidth + e + pw + line;
    // The three font heights are the gaps above the text, between text and buttons, and below the
    // buttons. CreateButtons counts on the same split.
    const int nHeight = GetButtonHeight() + 3 * f + m_nClientHeight;
    const ImageInfo skin = BoxImage(this, GetTemplateName(), 0);
    const ImageInfo centre = BoxImage(this, GetTemplateName(), 1);
    CreateWithPicture(&skin, &centre, nWidth, nHeight);
    SetTitle(GetTitle());

    // 5. The message over the client area.
    RECT rc{};
    GetClientRect(&rc);
    // Positions are centres, so half the canvas is added to its wanted left and top edge. The
    // client rectangle counts from the board's corner.
    m_pMessageText->SetPos(BoardLeft() + rc.left + pw + line + Half(m_nClientWidth),
                           BoardTop() + rc.top + f + Half(m_nClientHeight));
    SetClientCanvas(m_pMessageText);

    // 6. The parts.
    DrawMessageText(m_pMessageText, text);
    CreatePicture(pszPicture);
    CreateButtons(pOk, pCancel, pszOkImage, pszCancelImage);
    // Last, because a tick may answer the box and needs the records that CreateButtons stored; the
    // number is also placed relative to the client canvas.
    StartCountdown(nSeconds);
}

double CSysMsgBox::BoardLeft() {
    return GetBoard() != nullptr ? GetBoard()->GetLeft() : 0.0;
}

double CSysMsgBox::BoardTop() {
    return GetBoard() != nullptr ? GetBoard()->GetTop() : 0.0;
}

// Places a part by its centre, a little above the board so that it is not covered, and ties it to
// the board. Does nothing for a null part or before the board exists.
void CSysMsgBox::AttachPart(BaseObject* pPart, double x, double y) {
    if (pPart == nullptr || GetBoard() == nullptr) return;
    pPart->SetPos(x, y);
    pPart->SetZ(GetBoard()->GetZ() + 0.02);
    pPart->Refresh();
    GetBoard()->AttachChild(pPart, kBoxPartFollow);
}

Button* CSysMsgBox::MakeButton(const char* pszImage, DWORD dwNotice) {
    auto* pButton = new Button();
    AddObject(pButton);
    const ImageInfo info = BoxImage(this, pszImage);
    const bool bMissing = info.pPicture == nullptr;
    // The click is addressed to the box itself, so a button carries only a notice; the caller's
    // records are sent later by OnOk or OnCancel.
    const MsgRecord click{GetId(), dwNotice, 0, 0};
    // Without its picture the button is hit by its rectangle.
    pButton->Create(&info, &click, 0, bMissing ? 0u : static_cast<DWORD>(OF_PIXEL_HIT));
    pButton->SetSound(kSoundEnter, "SndTouchButton");
    pButton->SetSound(kSoundPress, "SndHitButton");
    if (bMissing && pButton->GetPicture() != nullptr) {
        const bool bClose = dwNotice != kBoxNoticeOk && dwNotice != kBoxNoticeCancel;
        pButton->GetPicture()->Resize(bClose ? kMissingCloseSize : kMissingButtonWidth,
                                      bClose ? kMissingCloseSize : kMissingButtonHeight);
    }
    return pButton;
}

Button* CSysMsgBox::CreateOkButton(const char* pszImage) {
    return MakeButton(pszImage != nullptr ? pszImage : "系统信息框_确定", kBoxNoticeOk);
}

Button* CSysMsgBox::CreateCancelButton(const char* pszImage) {
    return MakeButton(pszImage != nullptr ? pszImage : "系统信息框_取消", kBoxNoticeCancel);
}

void CSysMsgBox::CreateButtons(const MsgRecord* pOk, const MsgRecord* pCancel, const char* pszOkImage,
                               const char* pszCancelImage) {
    if (GetBoard() == nullptr) return;
    const int f = GetFontSize();
    RECT rc{};
    GetClientRect(&rc);
    const double cx = GetBoard()->GetX();
    // Two font heights below the text's start height: one is the gap above the text, the other the
    // gap under it. Half a button then leads to the row's centre.
    const double cy = BoardTop() + rc.top + m_nClientHeight + 2 * f + Half(GetButtonHeight());

    m_pBtnOk = CreateOkButton(pszOkImage);
    if (m_nStyle & SMB_TWO_BUTTONS) {
        m_pBtnCancel = CreateCancelButton(pszCancelImage);
        // Half the width plus 10 puts the inner edges 10 pixels from the middle: a 60-pixel OK
        // button is centred at cx - 40 and ends at cx - 10, leaving 20 pixels between the two.
        AttachPart(m_pBtnOk, cx - m_pBtnOk->GetWidth() / 2 - 10, cy);
        AttachPart(m_pBtnCancel, cx + m_pBtnCancel->GetWidth() / 2 + 10, cy);
    } else {
        AttachPart(m_pBtnOk, cx, cy);
    }
    // The records are copied, so the caller's own need not outlive Setup. A null pointer leaves
    // the member as it was.
    if (pOk != nullptr) m_recOk = *pOk;
    if (pCancel != nullptr) m_recCancel = *pCancel;
    CreateCloseButton();
}

void CSysMsgBox::CreateCloseButton() {
    if (GetBoard() == nullptr) return;
    // Closing counts as cancelling when there is a cancel button, and as OK when OK is the only
    // choice.
    m_pBtnClose =
        MakeButton("系统信息框_关闭", (m_nStyle & SMB_TWO_BUTTONS) ? kBoxNoticeCancel : kBoxNoticeOk);
    AttachPart(m_pBtnClose, GetBoard()->GetRight() - 7 - m_pBtnClose->GetWidth() / 2,
               BoardTop() + 1 + m_pBtnClose->GetHeight() / 2);
}

void CSysMsgBox::CreatePicture(const char* pszImage) {
    // An empty name is no picture (a player without a character picture).
    if (!(m_nStyle & SMB_PICTURE) || pszImage == nullptr || *pszImage == '\0' || GetBoard() == nullptr)
        return;
    const ImageInfo info = BoxImage(this, pszImage);
    m_pPicture = dynamic_cast<PictureObject*>(CreatePictureObject(&info));
    if (m_pPicture == nullptr) return;
    const int f = GetFontSize();
    RECT rc{};
    GetClientRect(&rc);
    // Starts half a line from the client edge. Setup puts the text a full line plus the picture's
    // width from that edge, so the rest of the line separates the two.
    AttachPart(m_pPicture, BoardLeft() + rc.left + Half(GetLineHeight()) + m_pPicture->GetWidth() / 2,
               BoardTop() + rc.top + f + m_pPicture->GetHeight() / 2);
    if (m_nStyle & SMB_PICTURE_LOOPS) PlayFrames(m_pPicture, 0, -1, 0, 0, nullptr);
}

void CSysMsgBox::StartCountdown(int nSeconds) {
    m_nSeconds = nSeconds;
    // Zero or less means no countdown: no number is shown and no tick is started, so the box waits
    // for a click.
    if (nSeconds <= 0) return;
    const int f = GetFontSize();
    char text[16];
    std::snprintf(text, sizeof(text), "%d", nSeconds);
    // Half a font size per digit: "10" at size 14 gives a canvas 14 pixels wide. It is sized for
    // the starting number, and later numbers are centred in it.
    const int w = static_cast<int>(std::strlen(text)) * f / 2;
    m_pCountdownText = CreateTextObject(w, f, kKey);
    if (m_pCountdownText != nullptr) {
        m_pCountdownText->SetTextFont(f, 400, "宋体");
        m_pCountdownText->SetTextColor(0, 1.0);
        DrawCountdownNumber();
        TextObject* pCanvas = GetClientCanvas();
        if (pCanvas != nullptr && GetBoard() != nullptr) {
            m_pCountdownText->SetZ(pCanvas->GetZ() + 0.01);
            m_pCountdownText->SetPos(pCanvas->GetRight() - w,
                                     pCanvas->GetBottom() + f + Half(GetButtonHeight()));
            m_pCountdownText->Refresh();
            GetBoard()->AttachChild(m_pCountdownText, kBoxPartFollow);
        }
    }
    const MsgRecord tick{GetId(), kBoxNoticeTick, 0, 0};
    // The answer falls on tick nSeconds + 1, when the counter drops below 0. For 10 seconds that
    // is the 11th of 13 ticks, so the repeats do not run out first.
    RepeatEvent(kBoxTickMs, nSeconds + 3, &tick);
}

void CSysMsgBox::DrawCountdownNumber() {
    if (m_pCountdownText == nullptr) return;
    char text[16];
    std::snprintf(text, sizeof(text), "%d", m_nSeconds);
    m_pCountdownText->Clear();
    m_pCountdownText->DrawTextCentred(m_pCountdownText->GetFrameWidth() / 2,
                                      m_pCountdownText->GetFrameHeight() / 2, text);
    m_pCountdownText->Refresh();
}

// The standard box has no layout of its own; 0 tells Setup to measure the text.
int CSysMsgBox::LayoutText(TextObject*, const char*, int) {
    return 0;
}

void CSysMsgBox::DrawMessageText(TextObject* pText, const char* pszText) {
    if (pText == nullptr) return;
    const int h = pText->MeasureTextHeight(pszText, m_nClientWidth);
    pText->Clear();
    // A short text is centred in the area: 14 pixels of text in 56 start at 21. A text taller than
    // the area starts at the top instead of at a negative offset.
    pText->DrawText(0, std::max(0, (m_nClientHeight - h) / 2), pszText);
    pText->Refresh();
}

// ---------------------------------------------------------------- measures

int CSysMsgBox::GetButtonHeight() {
    const ImageInfo info = BoxImage(this, "系统信息框_确定");
    return info.pPicture != nullptr ? static_cast<int>(info.nHeight) : kMissingButtonHeight;
}

int CSysMsgBox::GetPictureWidth() {
    return m_pPicture != nullptr ? static_cast<int>(m_pPicture->GetWidth()) : 0;
}

// A property that is unset or not positive gives 14. Nearly all distances in the box are multiples
// of this size, so the layout scales with it.
int CSysMsgBox::GetFontSize() {
    const int n = GetIntProperty(PROP_FONT_SIZE);
    return n > 0 ? n : kDefaultFontSize;
}

// One and a half font sizes, cut to whole pixels: 14 gives 21 and 15 gives 22.
int CSysMsgBox::GetLineHeight() {
    return static_cast<int>(GetFontSize() * 1.5);
}

// The game's name is the title; without an application the title is empty.
CString CSysMsgBox::GetTitle() {
    CGameFrameApp* pApp = CGameFrameApp::GetApp();
    return pApp != nullptr ? pApp->GetGameName() : CString();
}

// The board is a separate object, so it is given the new depth as well.
void CSysMsgBox::SetZ(double z) {
    DialogBoard::SetZ(z);
    if (GetBoard() != nullptr) GetBoard()->SetZ(z);
}

void CSysMsgBox::SetTitle(const char* pszText) {
    // Kept as a copy because DrawTitle draws from this member and not from the caller's pointer.
    m_strTitle = pszText != nullptr ? pszText : "";
    DialogBoard::SetTitle(pszText);
}

void CSysMsgBox::DrawTitle() {
    TextObject* pTitle = GetTitleCanvas();
    if (pTitle == nullptr) return;
    pTitle->Clear();
    pTitle->SetTextFont(12, 400, "宋体");
    pTitle->DrawText(5, 6, MJ_PlainCanvasText(m_strTitle).c_str());
    pTitle->Refresh();
}

// ---------------------------------------------------------------- answering

DWORD CSysMsgBox::OnMessage(MsgRecord* pRecord) {
    if (pRecord == nullptr) return 0;
    switch (pRecord->message) {
        case kBoxNoticeTick:
            OnCountdownTick();
            break;
        case kBoxNoticeOk:
            OnOk();
            break;
        case kBoxNoticeCancel:
            OnCancel();
            break;
        default:
            break;
    }
    return DialogBoard::OnMessage(pRecord);
}

// Zero is still shown for a full tick; the box answers on the next one. The style decides whether
// running out counts as OK or as cancel.
void CSysMsgBox::OnCountdownTick() {
    if (m_bAnswered) return;
    --m_nSeconds;
    DrawCountdownNumber();
    if (m_nSeconds >= 0) return;
    if (m_nStyle & SMB_COUNTDOWN_CANCELS)
        OnCancel();
    else
        OnOk();
}

// The gate for every way of ending the box; callers must return at once on false. The flag is set
// before anything is sent, so an answer that leads back here during SendEvent is refused too.
bool CSysMsgBox::BeginAnswer() {
    // A tick queued behind a click must not answer a second time.
    if (m_bAnswered) return false;
    m_bAnswered = true;
    StopActionsOf(GetId());
    return true;
}

// The link opens only on OK. The record is a member, so it is sent before the box is destroyed.
void CSysMsgBox::OnOk() {
    if (!BeginAnswer()) return;
    OpenLink();
    SendEvent(&m_recOk);
    DestroyObject(this, TRUE);
}

void CSysMsgBox::OnCancel() {
    if (!BeginAnswer()) return;
    SendEvent(&m_recCancel);
    DestroyObject(this, TRUE);
}

// Ends the box without sending either record, so the receiver hears nothing.
void CSysMsgBox::Dismiss() {
    if (!BeginAnswer()) return;
    DestroyObject(this, TRUE);
}

void CSysMsgBox::SetLink(const char* pszUrl, BOOL bSign) {
    m_strLinkUrl = pszUrl != nullptr ? pszUrl : "";
    m_bLinkSign = bSign;
}

// No link means nothing to do. Without an application the address is opened as it was given,
// unsigned.
void CSysMsgBox::OpenLink() {
    if (m_strLinkUrl.IsEmpty()) return;
    CGameFrameApp* pApp = CGameFrameApp::GetApp();
    const CString url = pApp != nullptr ? pApp->BuildSignedUrl(m_strLinkUrl, m_bLinkSign) : m_strLinkUrl;
    std::string why;
    if (PlatOpenWebUrl(static_cast<const char*>(url), &why)) return;
    // The address came from outside: only a bounded, printable part is logged.
    const char* psz = m_strLinkUrl;
    std::string shown(psz, std::min(std::strlen(psz), kLoggedUrlMax));
    // Control characters become '?', so a line break cannot split the log entry. The cast keeps
    // bytes from 0x80 up, as in Chinese text, from counting as negative and being replaced.
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20) c = '?';
    WriteDailyLog("CSysMsgBox: link not opened: %s (%s)", shown.c_str(), why.c_str());
}

// ---------------------------------------------------------------- request boxes

Button* MJ_MakeCaptionButton(CSysMsgBox* pBox, const char* pszCaption, DWORD dwNotice) {
    Button* pButton = pBox->MakeButton("系统通知框_按钮", dwNotice);
    pButton->SetCaption(pszCaption, 0, pBox->GetFontSize());
    return pButton;
}

Button* CRequestBox::CreateAcceptButton() {
    return MJ_MakeCaptionButton(this, AcceptCaption(), kBoxNoticeOk);
}

Button* CRequestBox::CreateRefuseButton() {
    return MJ_MakeCaptionButton(this, "拒绝", kBoxNoticeCancel);
}

// The format must hold exactly one %s. Only the name goes through MJ_PlainCanvasText; the colour
// tags of the format itself stay in effect. The length is taken from the name as given and later
// sets the box's width.
void CRequestBox::SetRequestLine(const char* pszFormat, const char* pszName) {
    const char* name = pszName != nullptr ? pszName : "";
    m_nNameLength = static_cast<int>(std::strlen(name));
    m_strRequestLine.Format(pszFormat, MJ_PlainCanvasText(name).c_str());
}

// Half a font size per byte, with 10 bytes added for the fixed words, and never less than 12 font
// sizes. At size 14 an 8-byte name gives 12 * 14 = 168 and a 20-byte name 15 * 14 = 210.
int CRequestBox::RequestWidth(int nFontSize) {
    return std::max((m_nNameLength + 10) / 2, 12) * nFontSize;
}

void CRequestBox::CreatePicture(const char* pszImage) {
    CSysMsgBox::CreatePicture(pszImage);
    if (m_pPicture == nullptr) return;
    const ImageInfo back = BoxImage(this, "系统通知框_头像背景");
    // The background is centred on the picture and lies barely beneath it. It is attached to the
    // picture rather than to the board, so it follows the picture.
    BaseObject* pBack = CreatePictureObject(&back);
    if (pBack == nullptr) return;
    pBack->SetPos(m_pPicture->GetX(), m_pPicture->GetY());
    pBack->SetZ(m_pPicture->GetZ() - 0.0000001);
    pBack->Refresh();
    m_pPicture->AttachChild(pBack, kBoxPartFollow);
}

void CRequestBox::DrawMessageText(TextObject* pText, const char* pszText) {
    if (pText == nullptr) return;
    const int f = GetFontSize();
    pText->Clear();
    pText->SetTextColor(0, 1.0);
    pText->SetTextFont(f, 700, "宋体");
    pText->DrawText(0, 0, pszText);
    pText->SetTextColor(kRuleDark, 1.0);
    // A dark and a light line side by side form the rule under the bold request line. At size 14
    // they lie at 19 and 20, above the 28 where a reason text begins.
    pText->DrawLine(0, f + 5, m_nClientWidth, f + 5);
    pText->SetTextColor(kRuleLight, 1.0);
    pText->DrawLine(0, f + 6, m_nClientWidth, f + 6);
    pText->SetTextColor(0, 1.0);
    pText->Refresh();
}

// Two font heights hold the request line and the rule; this box has no further text.
int CLookCardBox::LayoutText(TextObject*, const char*, int nFontSize) {
    m_nClientWidth = RequestWidth(nFontSize);
    m_nClientHeight = 2 * nFontSize;
    return 1;
}

void CLookCardBox::ShowRequest(const char* pszName, const char* pszPicture, const MsgRecord* pOk,
                               const MsgRecord* pCancel) {
    // Must come before Setup, whose layout takes the width from the name length stored here.
    SetRequestLine("<c=255>%s<c=0> 请求看牌!", pszName);
    Setup(m_strRequestLine, pOk, pCancel, 0, 0x15, pszPicture, "同意", "拒绝");
}

int CExitRequestBox::LayoutText(TextObject* pText, const char*, int nFontSize) {
    m_nClientWidth = RequestWidth(nFontSize);
    const std::string reason = MJ_PlainCanvasText(m_strReason);
    // The reason is measured in the same plain form and normal weight in which it is drawn later,
    // so the height fits. The two font heights on top are for the request line and the rule.
    m_nClientHeight = pText->MeasureTextHeight(reason.c_str(), m_nClientWidth) + 2 * nFontSize;
    return 1;
}

void CExitRequestBox::DrawMessageText(TextObject* pText, const char* pszText) {
    CRequestBox::DrawMessageText(pText, pszText);
    if (pText == nullptr) return;
    // The base drawing leaves the bold weight set, so the normal one is chosen again for the
    // reason.
    pText->SetTextFont(GetFontSize(), 400, "宋体");
    pText->DrawText(0, 2 * GetFontSize(), MJ_PlainCanvasText(m_strReason).c_str());
    pText->Refresh();
}

// Counts like the standard box but makes no number canvas, so the time runs unseen.
void CExitRequestBox::StartCountdown(int nSeconds) {
    m_nSeconds = nSeconds;
    if (nSeconds <= 0) return;
    const MsgRecord tick{GetId(), kBoxNoticeTick, 0, 0};
    RepeatEvent(kBoxTickMs, nSeconds + 3, &tick);
}

void CExitRequestBox::OnCountdownTick() {
    if (m_bAnswered) return;
    --m_nSeconds;
    if (m_nSeconds >= 0) return;
    if (m_nStyle & SMB_COUNTDOWN_CANCELS)
        OnCancel();
    else
        OnOk();
}

void CExitRequestBox::ShowRequest(const char* pszName, const char* pszReason, const char* pszPicture,
                                  const MsgRecord* pOk, const MsgRecord* pCancel, int nSeconds) {
    // Stored before Setup, because LayoutText measures the reason and DrawMessageText draws it.
    m_strReason = pszReason != nullptr ? pszReason : "";
    SetRequestLine("<c=255>%s<c=0> 请求退出!", pszName);
    Setup(m_strRequestLine, pOk, pCancel, nSeconds, 0x15, pszPicture, "同意", "拒绝");
}

// ---------------------------------------------------------------- force-quit box

int CForceQuitBox::LayoutText(TextObject* pText, const char* pszText, int nFontSize) {
    m_nClientWidth = kBoxTextColumns * nFontSize;
    // Room for the message, at least the standard rows, and below it the input field with 6 pixels
    // for its frame. Three input lines at size 14 add 42 + 6 = 48.
    m_nClientHeight = std::max(pText->MeasureTextHeight(pszText, m_nClientWidth), kBoxTextRows * nFontSize) +
                      m_nInputLines * nFontSize + 6;
    return 1;
}

void CForceQuitBox::DrawMessageText(TextObject* pText, const char* pszText) {
    if (pText == nullptr) return;
    const int f = GetFontSize();
    pText->Clear();
    pText->DrawText(0, 0, pszText);
    pText->Refresh();
    // The field is made on the first drawing only, so drawing the message again keeps what the
    // player has typed.
    if (m_pInput != nullptr) return;

    m_pInput = new TextInput();
    AddObject(m_pInput);
    const int w = m_nClientWidth + 6;
    const int h = m_nInputLines * f + 6;
    m_pInput->Create(w, h, 0);
    m_pInput->SetViewSize(m_nClientWidth, m_nInputLines * f);
    m_pInput->SetBackgroundColor(kInputBack);
    m_pInput->SetFontSize(f);
    m_pInput->SetTextColor(0);
    if (TextObject* pPage = m_pInput->GetTextObject()) {
        pPage->DrawBorder(kInputFrame, 1);
        pPage->Refresh();
    }
    // The field is as high as the space LayoutText reserved, so with its centre half a height
    // above the bottom it fills that space exactly. It is 6 pixels wider than the text and reaches
    // 3 past it on each side.
    m_pInput->SetPos(pText->GetX(), pText->GetBottom() - Half(h));
    m_pInput->SetZ(pText->GetZ());
    m_pInput->Refresh();
    if (GetBoard() != nullptr) GetBoard()->AttachChild(m_pInput, kBoxPartFollow);
}

// Replaces the standard OK: the typed reason travels with the record, and no link is opened. The
// text is fetched before the box and its field are destroyed.
void CForceQuitBox::OnOk() {
    if (!BeginAnswer()) return;
    char* pszReason = m_pInput != nullptr ? m_pInput->GetText() : nullptr;
    // An empty string stands in for a missing text, so the receiver gets a block it can free like
    // any other, unless the allocation itself fails.
    if (pszReason == nullptr) {
        pszReason = static_cast<char*>(std::malloc(1));
        if (pszReason != nullptr) *pszReason = '\0';
    }
    // A copy is changed, not the stored record; any param1 the caller had set is replaced by the
    // reason.
    MsgRecord rec = m_recOk;
    rec.param1 = reinterpret_cast<uintptr_t>(pszReason);
    // The receiver takes the copy over; with no receiver it stays ours.
    if (rec.target != 0 && rec.message != 0 && FindObjectById(rec.target) != nullptr)
        SendEvent(&rec);
    else
        std::free(pszReason);
    DestroyObject(this, TRUE);
}

void CForceQuitBox::Show(const char* pszText, const MsgRecord* pOk, const MsgRecord* pCancel,
                         int nInputLines) {
    // Set before Setup, since both the layout and the field's size depend on it.
    m_nInputLines = nInputLines;
    Setup(pszText, pOk, pCancel, 0, 0x5, nullptr, nullptr, nullptr);
}

// Takes effect only after Show, because the field does not exist until the message has been drawn;
// an earlier call is ignored.
void CForceQuitBox::SetMaxLength(int nBytes) {
    if (m_pInput != nullptr) m_pInput->SetMaxLength(nBytes);
}
