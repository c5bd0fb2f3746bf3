/*
 * Builds the chat bar's canvas, input frame, text line and buttons once, then fits them to the
 * bar's current size. OnCreate runs BuildParts and then Layout; Layout measures the pictures
 * again, redraws the stretched ones and derives each position from the bar's edges. The parts may
 * be null when a canvas or picture is unavailable, so the methods check before use. The buttons,
 * the text line and the phrase items carry message records addressed to the container's id, while
 * incoming messages go through the silver half before the base control.
 */
#include "framework/panels/InputBar.h"

#include <algorithm>

#include "engine/controls/Button.h"
#include "engine/controls/ContextMenu.h"
#include "engine/controls/richtext/TextInput.h"
#include "engine/graphics/PictureData.h"
#include "engine/graphics/TextObject.h"
#include "framework/panels/SubSystem.h"

namespace {

constexpr const char* kBarImage = "SystemInputBar";
constexpr const char* kQuickImage = "btnQuickChat";
constexpr const char* kSendImage = "btnSendChat";
// Layout measures and redraws the input frame from this picture, whichever frame name BuildParts
// was given.
constexpr const char* kBackImage = "InputBoxBkg";
constexpr DWORD kBarBodyFollow = 0x1BC0EB;
constexpr DWORD kBarPartLink = 0x180A2;
constexpr DWORD kLineStyle = 0x42000;
// Only the starting width; Layout replaces it as soon as the computed width is positive.
constexpr int kLineWidth = 168;
constexpr COLORREF kLineTextColor = 0x414A28;
constexpr COLORREF kMenuColor = 0x2E7412;
constexpr COLORREF kPhraseColor = 0xA40755;
constexpr double kMenuDepth = 10000.0;

}  // namespace

// Works on a copy of the image record, so the caller's stays intact. The source offset is added to
// nSrcX, which keeps it right for an image that itself starts inside a larger picture. Empty spans
// return early, so callers can pass computed widths unchecked.
void MJ_DrawImageColumns(TextObject* pCanvas, const ImageInfo& image, int sx, int sw, int dx, int dw, int h) {
    if (!pCanvas || sw <= 0 || dw <= 0 || h <= 0) return;
    ImageInfo part = image;
    part.nSrcX = image.nSrcX + sx;
    part.nWidth = sw;
    pCanvas->DrawImage(&part, dx, 0, dw, h, 0.0, 1.0);
}

// With a 100-wide image and w = 300, half is 50: source columns 0-49 go to 0-49, columns 50-51
// stretch over the 200 columns from 50 to 249, and columns 50-99 go to 250-299. Callers use it
// only when w exceeds the image width; otherwise the two ends could overlap.
void MJ_DrawImageThreeSlice(TextObject* pCanvas, const ImageInfo& image, int w, int h) {
    const int iw = static_cast<int>(image.nWidth);
    const int half = iw / 2;
    MJ_DrawImageColumns(pCanvas, image, 0, half, 0, half, h);
    MJ_DrawImageColumns(pCanvas, image, half, 2, half, w - 2 * half, h);
    MJ_DrawImageColumns(pCanvas, image, iw - half, half, w - half, half, h);
}

// With w = 75 and a 100-wide image, l is 38 and r is 37: source columns 0-37 land on 0-37 and
// 63-99 on 38-74, so the middle is cut out and nothing is scaled horizontally. When w equals the
// image width the two parts join into the whole picture.
void MJ_DrawImageEnds(TextObject* pCanvas, const ImageInfo& image, int w, int h) {
    const int l = (w + 1) / 2;
    const int r = w - l;
    MJ_DrawImageColumns(pCanvas, image, 0, l, 0, l, h);
    MJ_DrawImageColumns(pCanvas, image, static_cast<int>(image.nWidth) - r, r, l, r, h);
}

CInputBar::CInputBar() = default;
CInputBar::~CInputBar() = default;

// The container is looked up by name on each call, but the records built from the result keep the
// id they were given. It must therefore exist before BuildParts runs, or those notices are
// addressed to id 0.
DWORD CInputBar::ContainerId() {
    BaseObject* pContainer = FindObjectByName(kSubSystemName);
    return pContainer ? pContainer->GetId() : 0;
}

void CInputBar::OnCreate() {
    BuildParts(kBackImage, 0);
    Layout();
}

void CInputBar::BuildParts(const char* pszFrameImage, int nLineHeight) {
    SetName(kInputBarName);
    ImageInfo bar, quick, send, back;
    GetImageInfo(&bar, kBarImage, 0);
    GetImageInfo(&quick, kQuickImage, 0);
    GetImageInfo(&send, kSendImage, 0);
    GetImageInfo(&back, pszFrameImage, 0);
    const DWORD container = ContainerId();

    // The minimum of 1 keeps the canvas from being requested with a zero size when the picture has
    // no dimensions.
    m_pCanvas = CreateTextObject(std::max<int>(1, static_cast<int>(bar.nWidth)),
                                 std::max<int>(1, static_cast<int>(bar.nHeight)), kEngineColorKey);
    // Without a body the remaining parts stay null, and Layout stops after placing the system
    // buttons.
    if (!m_pCanvas) return;
    m_pCanvas->DrawImage(&bar, 0, 0, 0, 0, 0.0, 1.0);
    m_pCanvas->Show();
    m_pCanvas->Refresh();
    SetBody(m_pCanvas, kBarBodyFollow);

    m_pInputBackground = CreateTextObject(std::max<int>(1, static_cast<int>(back.nWidth)),
                                          std::max<int>(1, static_cast<int>(back.nHeight)), kEngineColorKey);
    if (m_pInputBackground) {
        m_pInputBackground->DrawImage(&back, 0, 0, 0, 0, 0.0, 1.0);
        m_pInputBackground->Show();
        // The frame, the text line and the quick-chat button get rising depths because they
        // overlap: Layout puts the line and the button inside the frame.
        m_pInputBackground->SetZ(GetZ() + 0.1);
        m_pInputBackground->Refresh();
        AttachChild(m_pInputBackground, kBarPartLink);
    }

    m_pTextInput = new TextInput();
    AddObject(m_pTextInput);
    const int lineHeight = nLineHeight > 0 ? nLineHeight : static_cast<int>(back.nHeight) - 4;
    m_pTextInput->Create(kLineWidth, std::max(1, lineHeight), kLineStyle);
    m_pTextInput->SetBackgroundColor(kEngineColorKey);
    m_pTextInput->SetTextColor(kLineTextColor);
    m_pTextInput->SetZ(GetZ() + 0.2);
    m_pTextInput->Show();
    m_pTextInput->Refresh();
    m_pTextInput->SetSubmitTarget(container, NM_INPUT_ENTER, 0);
    AttachChild(m_pTextInput, kBarPartLink);

    // A button is made only when its picture was found; Layout counts a missing quick-chat button
    // as zero wide.
    if (quick.pPicture) {
        m_pQuickChatButton = new Button();
        AddObject(m_pQuickChatButton);
        const MsgRecord click{container, NM_INPUT_PHRASES, 0, 0};
        m_pQuickChatButton->Create(&quick, &click, 0, 4);
        m_pQuickChatButton->SetSound(kSoundEnter, "SndTouchButton");
        m_pQuickChatButton->SetSound(kSoundPress, "SndHitButton");
        m_pQuickChatButton->SetActOnPress();
        m_pQuickChatButton->SetZ(GetZ() + 0.3);
        m_pQuickChatButton->Show();
        AttachChild(m_pQuickChatButton, kBarPartLink);
    }
    if (send.pPicture) {
        m_pSendButton = new Button();
        AddObject(m_pSendButton);
        const MsgRecord click{container, NM_INPUT_SEND, 0, 0};
        m_pSendButton->Create(&send, &click, 0, 4);
        m_pSendButton->SetSound(kSoundEnter, "SndTouchButton");
        m_pSendButton->SetSound(kSoundPress, "SndHitButton");
        m_pSendButton->Show();
        AttachChild(m_pSendButton, kBarPartLink);
    }
}

// The silver half answers through the flag rather than the result, since a handled message could
// also return 0. What it handles does not reach Control::OnMessage.
DWORD CInputBar::OnMessage(MsgRecord* pRecord) {
    bool bHandled = false;
    const DWORD dwResult = OnSilverMessage(pRecord, &bHandled);
    return bHandled ? dwResult : Control::OnMessage(pRecord);
}

void CInputBar::Layout() {
    const double left = GetLeft();
    const double top = GetTop();
    // x is the centre of the next button, relative to the bar's left edge. A button 40 wide at 20
    // puts the next one at 70; the cast drops any fraction so later buttons start from whole
    // pixels. Unused slots take no space.
    double x = 20;
    for (BaseObject* pButton : m_apSystemButtons) {
        if (!pButton) continue;
        pButton->SetPos(left + x, top + pButton->GetHeight() / 2 + 6);
        pButton->Refresh();
        x = static_cast<double>(static_cast<long long>(x + pButton->GetWidth() + 10));
    }
    if (!m_pCanvas) return;

    ImageInfo quick, send, back;
    GetImageInfo(&quick, kQuickImage, 0);
    GetImageInfo(&send, kSendImage, 0);
    GetImageInfo(&back, kBackImage, 0);
    const int W = static_cast<int>(GetWidth());
    DrawBody();

    // The 28 is a 10-pixel margin at each side plus an 8-pixel gap. For W = 400 and a send picture
    // 60 wide, ib is 312: the frame covers 10 to 322 and the send button 330 to 390.
    const int ib = W - static_cast<int>(send.nWidth) - 28;
    const int bh = static_cast<int>(back.nHeight);
    // Puts the frame's top 32 pixels below the bar's top, leaving room for the system buttons
    // above it.
    const double lineY = top + bh / 2 + 32;
    // The same right edge the frame would have, so the quick-chat button still has a place when
    // there is no frame.
    double backRight = left + 10 + ib;
    if (m_pInputBackground && ib > 0 && bh > 0) {
        m_pInputBackground->ResizeBuffer(ib, bh);
        m_pInputBackground->Resize(ib, bh);
        m_pInputBackground->Clear();
        if (ib > back.nWidth)
            MJ_DrawImageThreeSlice(m_pInputBackground, back, ib, bh);
        else
            MJ_DrawImageEnds(m_pInputBackground, back, ib, bh);
        m_pInputBackground->SetPos(left + ib / 2 + 10, lineY);
        m_pInputBackground->Refresh();
        backRight = m_pInputBackground->GetRight();
    }
    const double quickWidth = m_pQuickChatButton ? m_pQuickChatButton->GetWidth() : 0.0;
    if (m_pTextInput) {
        // Continuing with ib = 312 and a quick-chat button and picture both 30 wide, lw is 274.
        // The line is centred at 154 and covers 17 to 291, while the button covers 293 to 323, one
        // pixel past the frame's end.
        const int lw = ib - static_cast<int>(quick.nWidth) - 8;
        const int lh = static_cast<int>(m_pTextInput->GetHeight());
        // On a bar too narrow for the line, its last size is kept rather than a zero or negative
        // one being set.
        if (lw > 0 && lh > 0) {
            m_pTextInput->Resize(lw, lh);
            m_pTextInput->SetPageSize(lw, lh);
        }
        const double backX = m_pInputBackground ? m_pInputBackground->GetX() : left + ib / 2 + 10;
        m_pTextInput->SetPos(backX - quickWidth / 2 + 3, lineY);
        m_pTextInput->Refresh();
    }
    if (m_pQuickChatButton) {
        m_pQuickChatButton->SetPos(backRight - quickWidth / 2 + 1, lineY);
        m_pQuickChatButton->Refresh();
    }
    if (m_pSendButton) {
        m_pSendButton->SetPos(GetRight() - send.nWidth / 2.0 - 10, lineY);
        m_pSendButton->Refresh();
    }
    LayoutSilverDialogs();
}

void CInputBar::DrawBody() {
    if (!m_pCanvas) return;
    ImageInfo bar;
    GetImageInfo(&bar, kBarImage, 0);
    const int W = static_cast<int>(GetWidth());
    const int H = static_cast<int>(GetHeight());
    if (W <= 0 || H <= 0) return;
    // Resize, not SetSize: the parts linked to the body keep their own sizes.
    m_pCanvas->ResizeBuffer(W, H);
    m_pCanvas->Resize(W, H);
    m_pCanvas->Clear();
    // A wider bar keeps the picture's ends unscaled, while a narrower one squeezes the whole
    // picture, unlike the input frame, which then loses its middle.
    if (W > bar.nWidth)
        MJ_DrawImageThreeSlice(m_pCanvas, bar, W, H);
    else
        m_pCanvas->DrawImage(&bar, 0, 0, W, H, 0.0, 1.0);
    m_pCanvas->Refresh();
}

// The bar only stores the pointer and does not add or attach the object. Layout runs at once, so
// the new button is placed before the call returns.
int CInputBar::AddSystemButton(BaseObject* pButton) {
    for (BaseObject*& slot : m_apSystemButtons) {
        if (slot) continue;
        slot = pButton;
        Layout();
        return 1;
    }
    return 0;
}

void CInputBar::AppendText(const char* pszText) {
    if (!m_pTextInput) return;
    m_pTextInput->AppendText(pszText);
    m_pTextInput->Focus();
}

void CInputBar::ClearText() {
    if (m_pTextInput) m_pTextInput->Clear();
}

void CInputBar::SubmitInput() {
    if (m_pTextInput) m_pTextInput->Submit();
}

int CInputBar::GetInputLength() {
    return m_pTextInput ? m_pTextInput->GetElementCount() : 0;
}

void CInputBar::AddQuickPhrase(const char* pszText) {
    AddPhraseToMenu(pszText, 200);
}

void CInputBar::AddPhraseToMenu(const char* pszText, int nMenuWidth) {
    // The width counts only for the phrase that creates the menu; later calls reuse the menu as it
    // is.
    if (!m_pPhraseMenu) {
        m_pPhraseMenu = new ContextMenu();
        AddObject(m_pPhraseMenu);
        m_pPhraseMenu->Create(nMenuWidth, 20, 12, kMenuColor);
        m_pPhraseMenu->SetTopmost();
        m_pPhraseMenu->SetFocusable(true);
        m_pPhraseMenu->SetZ(kMenuDepth);
    }
    m_phrases.push_back(std::make_unique<CString>(pszText ? pszText : ""));
    const CString& stored = *m_phrases.back();
    // The record carries raw pointers: the stored phrase's text in param1 and the menu in param2.
    // The phrase must not be changed or removed while its item can still be picked. The cast to
    // BaseObject comes first so that the receiver can turn the integer back into a BaseObject
    // pointer.
    const MsgRecord click{ContainerId(), NM_INPUT_PHRASE_PICK,
                          reinterpret_cast<uintptr_t>(stored.GetString()),
                          reinterpret_cast<uintptr_t>(static_cast<BaseObject*>(m_pPhraseMenu))};
    m_pPhraseMenu->AddItem(stored, &click, kPhraseColor);
}

void CInputBar::TogglePhraseMenu() {
    TogglePhraseMenuAbove(0);
}

void CInputBar::TogglePhraseMenuAbove(int nGap) {
    if (!m_pPhraseMenu) return;
    if (m_pPhraseMenu->IsVisible()) {
        m_pPhraseMenu->Hide();
        m_pPhraseMenu->Refresh();
        return;
    }
    m_pPhraseMenu->SetKeyboardFocus(m_pPhraseMenu->GetId());
    if (m_pQuickChatButton) {
        // SetPos takes the centre. For a button with right edge 300 and top 500, a 200 x 120 menu
        // and no gap, the centre is (200, 440), so the menu covers 100 to 300 across and 380 to
        // 500 down.
        m_pPhraseMenu->SetPos(m_pQuickChatButton->GetRight() - m_pPhraseMenu->GetWidth() / 2,
                              m_pQuickChatButton->GetTop() - m_pPhraseMenu->GetHeight() / 2 - nGap);
    }
    m_pPhraseMenu->Show();
    m_pPhraseMenu->Refresh();
}
