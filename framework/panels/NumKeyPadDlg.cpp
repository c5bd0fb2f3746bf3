/*
 * Runs a numeric keypad on which a password is entered by clicking keys whose digits are
 * reshuffled at each Show. Keys report their position, and m_anDigits maps that position to the
 * digit drawn there, so captions and map must change together. Typed digits collect in
 * m_szPassword while the display receives only asterisks. OnOk turns the digits into m_nCode,
 * wipes them and notifies the dialog chosen by m_nMode; hiding or destroying the pad wipes them
 * too.
 */
#include "framework/panels/NumKeyPadDlg.h"

#include <cstdio>
#include <cstring>

#include "engine/controls/Button.h"
#include "engine/graphics/PictureData.h"
#include "engine/graphics/PictureObject.h"
#include "engine/graphics/TextObject.h"
#include "framework/panels/InputBox.h"
#include "util/YskUtil.h"

namespace {

constexpr COLORREF kKeyTextColor = 0x2D22;
constexpr double kPadPartDepth = 0.02;
// Keyboard input, bold text and the third mode bit are taken away from the display.
constexpr int kDisplayModeOff = 0x1 | 0x2 | 0x4;
constexpr DWORD kDisplayFollow = 0x1980A2;

}  // namespace

// Starts with key i standing for digit i, which gives the shuffle a complete set of ten digits to
// rearrange.
CNumKeyPadDlg::CNumKeyPadDlg() {
    for (int i = 0; i < 10; ++i) m_anDigits[i] = i;
}

CNumKeyPadDlg::~CNumKeyPadDlg() {
    WipePassword();
}

void CNumKeyPadDlg::WipePassword() {
    // Unlike a plain memset, explicit_bzero is not optimised away when the buffer is not read
    // again, as in the destructor.
    explicit_bzero(m_szPassword, sizeof(m_szPassword));
}

// The string's length is the only record of how much was typed, so every edit must keep the zero
// byte in place.
int CNumKeyPadDlg::GetTypedCount() const {
    return static_cast<int>(strnlen(m_szPassword, sizeof(m_szPassword)));
}

void CNumKeyPadDlg::Create(int nKeyWord) {
    SetName(kNumKeyPadDlgName);
    // Kept until OnOk, where it goes into the code together with the digits.
    m_nKeyWord = nKeyWord;
    BuildBoard("请输入保护密码", 190, 180);
    CreateDisplay();
    CreateKeys();
}

void CNumKeyPadDlg::CreateDisplay() {
    TextObject* pCanvas = GetClientCanvas();
    if (pCanvas == nullptr) return;
    m_pDisplay = new CInputBox();
    AddObject(m_pDisplay);
    m_pDisplay->SetMode(m_pDisplay->GetMode() & ~kDisplayModeOff);
    m_pDisplay->SetZ(GetZ() + kPadPartDepth);
    m_pDisplay->SetMaxLength(kKeyPadMaxDigits);
    m_pDisplay->SetSize(166, 32);
    m_pDisplay->FocusEdit();
    // SetPos takes the centre, so half the size plus a margin of 12 puts the display 12 pixels
    // from the canvas's left and top edges.
    m_pDisplay->SetPos(pCanvas->GetLeft() + 166 / 2 + 12, pCanvas->GetTop() + 32 / 2 + 12);
    m_pDisplay->Show();
    m_pDisplay->Refresh();
    AttachChild(m_pDisplay, kDisplayFollow);
}

void CNumKeyPadDlg::CreateKeys() {
    CreateCloseButton(NM_KEYPAD_CLOSE);
    TextObject* pCanvas = GetClientCanvas();
    if (pCanvas == nullptr) return;
    for (int k = 0; k < kKeyPadKeys; ++k) {
        auto* pKey = new Button();
        AddObject(pKey);
        ImageInfo info{};
        GetImageInfo(&info, "系统通知框_按钮", 0);
        // Keys 0 to 9 send their index, not a digit, so a reshuffle needs no new bindings. Key 10
        // is backspace and key 11 is OK.
        const DWORD dwNotice = k < 10 ? NM_KEYPAD_DIGIT : (k == 10 ? NM_KEYPAD_BACK : NM_KEYPAD_OK);
        const MsgRecord click{GetId(), dwNotice, k < 10 ? static_cast<uintptr_t>(k) : 0, 0};
        pKey->Create(&info, &click, 0, 4);
        pKey->SetSound(kSoundEnter, "SndTouchButton");
        pKey->SetSound(kSoundPress, "SndHitButton");
        // Four keys a row, placed by their centres. Key 11 is in column 3 and row 2, giving 44 * 3
        // + 29 = 161 across and 41 * 2 + 71 = 153 down.
        pKey->SetPos(pCanvas->GetLeft() + 44 * (k % 4) + 29, pCanvas->GetTop() + 41 * (k / 4) + 71);
        // The key's size goes to its picture, which takes the pointer's presses.
        if (PictureObject* pPicture = pKey->GetPicture())
            pPicture->Resize(34, 30);
        else
            pKey->Resize(34, 30);
        if (TextObject* pCaption = pKey->GetCaptionCanvas()) {
            pCaption->SetTextFont(18, 400, "宋体");
            pCaption->SetTextColor(kKeyTextColor, 1.0);
        }
        pKey->SetZ(GetZ() + kPadPartDepth);
        pKey->Refresh();
        AttachChild(pKey, kSafeBoxPartFollow);
        m_apKeys[k] = pKey;
    }
    // These two captions are drawn once here, since the reshuffle redraws only the ten digit keys.
    if (TextObject* pBack = m_apKeys[10]->GetCaptionCanvas()) {
        pBack->Clear();
        pBack->DrawTextCentred(pBack->GetFrameWidth() / 2, pBack->GetFrameHeight() / 2, "←");
        pBack->Refresh();
    }
    if (TextObject* pOk = m_apKeys[11]->GetCaptionCanvas()) {
        pOk->SetTextFont(14, 400, "宋体");
        pOk->Clear();
        pOk->DrawTextCentred(pOk->GetFrameWidth() / 2, pOk->GetFrameHeight() / 2, "确定");
        pOk->Refresh();
    }
}

// Does nothing until all the keys exist. If the shuffle fails, that is logged and the captions are
// still drawn from m_anDigits, so what a key shows remains what it types.
void CNumKeyPadDlg::ReshuffleKeys() {
    for (Button* pKey : m_apKeys)
        if (pKey == nullptr) return;
    if (!MJ_ShuffleKeys(m_anDigits, 10))
        WriteLog("keypad: the system random source failed; keys not shuffled");
    DrawKeyDigits(m_anDigits, 10);
}

void CNumKeyPadDlg::DrawKeyDigits(const int* pnDigits, int n) {
    for (int i = 0; i < n && i < kKeyPadKeys; ++i) {
        TextObject* pCaption = m_apKeys[i] != nullptr ? m_apKeys[i]->GetCaptionCanvas() : nullptr;
        if (pCaption == nullptr) continue;
        char text[16];
        std::snprintf(text, sizeof(text), "%d", pnDigits[i]);
        pCaption->Clear();
        pCaption->DrawTextCentred(pCaption->GetFrameWidth() / 2, pCaption->GetFrameHeight() / 2, text);
        pCaption->Refresh();
    }
}

void CNumKeyPadDlg::Show() {
    // Shuffled before the base class shows the pad, so the new captions are ready when it appears.
    ReshuffleKeys();
    CSafeBoxFrame::Show();
}

void CNumKeyPadDlg::Hide() {
    // Any way of hiding the pad discards the digits, so an entry cannot be continued later.
    WipePassword();
    if (m_pDisplay != nullptr) m_pDisplay->ClearText();
    CSafeBoxFrame::Hide();
}

void CNumKeyPadDlg::SetPos(double x, double y) {
    GetBody()->SetPos(x, y);
}

// Appends the digit shown on the key: if m_anDigits[3] is 7, key 3 adds '7'. An index outside 0 to
// 9 is ignored, and once the maximum is reached further digits are dropped.
void CNumKeyPadDlg::OnDigitKey(int nIndex) {
    if (nIndex < 0 || nIndex >= 10 || m_pDisplay == nullptr) return;
    const int n = GetTypedCount();
    if (n < kKeyPadMaxDigits) {
        m_szPassword[n] = static_cast<char>('0' + m_anDigits[nIndex]);
        m_szPassword[n + 1] = '\0';
    }
    RefreshDisplay();
}

void CNumKeyPadDlg::OnBackspace() {
    if (m_pDisplay == nullptr) return;
    const int n = GetTypedCount();
    if (n < 1 || n > kKeyPadMaxDigits) return;
    m_szPassword[n - 1] = '\0';
    RefreshDisplay();
}

// Rebuilds the display from the typed count, one asterisk per digit, after each change to the
// password.
void CNumKeyPadDlg::RefreshDisplay() {
    if (m_pDisplay == nullptr) return;
    m_pDisplay->ClearText();
    const int n = GetTypedCount();
    if (n > kKeyPadMaxDigits || n == 0) return;
    char stars[kKeyPadMaxDigits + 1] = {};
    std::memset(stars, '*', static_cast<size_t>(n));
    m_pDisplay->AppendText(stars);
}

void CNumKeyPadDlg::ClearPassword() {
    WipePassword();
    if (m_pDisplay != nullptr) m_pDisplay->ClearText();
}

// A wrong length shows a message and keeps the digits, so the user can go on typing or correct
// them.
void CNumKeyPadDlg::OnOk() {
    const int n = GetTypedCount();
    if (n < kKeyPadMinDigits || n > kKeyPadMaxDigits) {
        char text[128];
        std::snprintf(text, sizeof(text), "保护密码至少要有%d位,不能超过%d位。", kKeyPadMinDigits,
                      kKeyPadMaxDigits);
        ShowBox(text, nullptr);
        return;
    }
    // The code must be computed before ClearPassword wipes its input, and stored before a notice
    // goes out. Modes other than 0 and 1 notify nobody, but the pad still closes.
    m_nCode = MJ_KeyPadCode(m_szPassword, static_cast<size_t>(n), m_nKeyWord);
    // The digits are not needed any more.
    ClearPassword();
    if (m_nMode == 0)
        SendToNamed(kTakeDepositDlgName, NM_TAKE_TRANSFER);
    else if (m_nMode == 1)
        SendToNamed("InputBar", NM_KEYPAD_CONFIRMED);
    Close();
}

void CNumKeyPadDlg::Close() {
    Hide();
    Refresh();
}

DWORD CNumKeyPadDlg::OnMessage(MsgRecord* pRecord) {
    if (pRecord != nullptr) {
        switch (pRecord->message) {
            case NM_KEYPAD_OK:
                OnOk();
                break;
            case NM_KEYPAD_CLOSE:
                Close();
                break;
            case NM_KEYPAD_DIGIT:
                // The range is tested before the cast, because narrowing a large parameter could
                // yield a valid index. OnDigitKey rejects the -1.
                OnDigitKey(pRecord->param1 < 10 ? static_cast<int>(pRecord->param1) : -1);
                break;
            case NM_KEYPAD_BACK:
                OnBackspace();
                break;
            default:
                break;
        }
    }
    // Handled records also go on to the base class, whose result is returned.
    return CSafeBoxFrame::OnMessage(pRecord);
}
