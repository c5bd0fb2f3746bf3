// The welfare offer dialog and the configuration record.
#include "game/MyWelfareDlg.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/controls/Button.h"
#include "engine/core/EngineProps.h"
#include "engine/core/ObjectFlags.h"
#include "engine/graphics/PictureData.h"
#include "engine/graphics/TextObject.h"
#include "framework/app/MainGame.h"
#include "game/MyMainGameWords.h"
#include "net/ByteBuffer.h"

namespace {

constexpr const char* kSkinName = "系统信息框模板";
constexpr COLORREF kCanvasKey = 0xff00ff;
constexpr int kFallbackFontSize = 14;
constexpr int kTextWeight = 400;
constexpr int kRowSpacing = 6;
constexpr DWORD kPartFollow = 0x1BC0EB;
// The text's canvas is this much narrower than the dialog; the text is
// wrapped at the canvas's width so that the canvas holds every row.
constexpr int kCanvasMargin = 42;
// The height the buttons and the title take from the dialog.
constexpr int kButtonsBand = 90;
// The buttons' centres lie this fraction of the dialog's height below its centre.
constexpr double kButtonsDown = 1.0 / 3;
// How far the canvas is moved up from the dialog's centre for a text th high.
double CanvasUp(int nHeight, int th) {
    return std::trunc((nHeight - kButtonsBand) * 0.5 - th / 2.0);
}

}  // namespace

WelfareConfig WelfareConfig::FromBytes(const unsigned char* pBytes, size_t nLength) {
    WelfareConfig cfg;
    if (pBytes == nullptr) return cfg;
    // Byte for byte, as the server link takes a reply: a word cut short keeps
    // the bytes that came, the rest 0.
    unsigned char abRecord[kBytes] = {};
    std::memcpy(abRecord, pBytes, std::min(nLength, kBytes));
    for (int i = 0; i < kWords; ++i) cfg.anWords[i] = static_cast<int>(MJ_ReadU32(abRecord + 4 * i));
    return cfg;
}

CMyWelfareDlg::~CMyWelfareDlg() = default;

void CMyWelfareDlg::Create(CMainGame* pView, int nActivityId, int nWord, int nClientWidth,
                           int nClientHeight) {
    m_pView = pView;
    m_nActivityId = nActivityId;
    m_nWord = nWord;
    if (!IsRegistered() || GetBoard() != nullptr) return;

    ImageInfo skin{};
    ImageInfo centre{};
    GetImageInfo(&skin, kSkinName, 0);
    GetImageInfo(&centre, kSkinName, 1);
    CreateWithPicture(&skin, &centre, nClientWidth, nClientHeight);

    TextObject* pCanvas = CreateTextObject(10, 10, kCanvasKey);
    if (pCanvas != nullptr) {
        const int nFont = GetIntProperty(PROP_FONT_SIZE);
        pCanvas->SetTextColor(0, 1.0);
        pCanvas->SetTextFont(nFont > 0 ? nFont : kFallbackFontSize, kTextWeight, "宋体");
        pCanvas->SetSpacing(1, kRowSpacing);
        pCanvas->SetPos(GetX(), GetY());
        SetClientCanvas(pCanvas);
    }
    SetTitle("低保");

    const double x = GetX();
    const double y = GetY();
    const double w = GetWidth();
    const double h = GetHeight();
    m_pBtnClaim = MakeButton("btn_我要领取", kWelfareClaimNotice, kWelfareClaimButtonName, x + 0.2 * w,
                             y + h * kButtonsDown);
    m_pBtnRefuse = MakeButton("btn_暂不领取", kWelfareRefuseNotice, kWelfareRefuseButtonName, x - 0.2 * w,
                              y + h * kButtonsDown);
}

Button* CMyWelfareDlg::MakeButton(const char* pszImage, DWORD dwNotice, const char* pszName, double x,
                                  double y) {
    auto* pButton = new Button();
    AddObject(pButton);
    ImageInfo info{};
    GetImageInfo(&info, pszImage, 0);
    MsgRecord click;
    MakeMsgRecord(&click, GetId(), dwNotice, 0, 0);
    pButton->Create(&info, &click, 0, kButtonBodyFlags);
    pButton->SetName(pszName);
    pButton->SetSound(kSoundEnter, "SndTouchButton");
    pButton->SetSound(kSoundPress, "SndHitButton");
    pButton->SetPos(x, y);
    pButton->SetZ(GetZAbove());
    AttachChild(pButton, kPartFollow);
    pButton->Refresh();
    return pButton;
}

void CMyWelfareDlg::SetText(const char* pszText) {
    TextObject* pCanvas = GetClientCanvas();
    if (pCanvas == nullptr || pszText == nullptr) return;
    m_strText = pszText;
    const int nWidth = static_cast<int>(GetWidth());
    const int nCanvasWidth = std::max(1, nWidth - kCanvasMargin);
    const int th = pCanvas->MeasureTextHeight(pszText, nCanvasWidth);
    const int nCanvasHeight = std::max(1, th);
    GrowToHold(th);
    // Growing the board places and sizes the canvas over the client area:
    // size and place it for the text afterwards.
    pCanvas->ResizeBuffer(nCanvasWidth, nCanvasHeight);
    pCanvas->Resize(nCanvasWidth, nCanvasHeight);
    pCanvas->Clear();
    pCanvas->DrawText(0, 0, pszText);
    pCanvas->SetPos(GetX(), GetY() - CanvasUp(static_cast<int>(GetHeight()), th));
    pCanvas->Refresh();
}

void CMyWelfareDlg::GrowToHold(int th) {
    // The canvas's bottom row must end above the buttons' tops; the canvas
    // keeps its place under the title, so only the height grows.
    struct Held {
        Button* pButton;
        double dSide;
        double dHeight = 0;
    } held[] = {{m_pBtnClaim, 0.2}, {m_pBtnRefuse, -0.2}};
    double dButtons = 0;
    for (Held& b : held) {
        if (b.pButton == nullptr) continue;
        b.dHeight = b.pButton->GetHeight();
        dButtons = std::max(dButtons, b.dHeight);
    }
    const int nHeight = static_cast<int>(GetHeight());
    auto fits = [&](int h) { return th / 2.0 - CanvasUp(h, th) <= h * kButtonsDown - dButtons / 2; };
    int h = nHeight;
    while (!fits(h)) ++h;
    if (h == nHeight) return;
    RECT client{};
    GetClientRect(&client);
    ResizeClient(client.right - client.left, client.bottom - client.top + (h - nHeight));
    // The board scales its children with it: the buttons' scale is undone
    // (they keep their size) and they take their place by the formula.
    const double dUndo = static_cast<double>(nHeight) / GetHeight();
    for (const Held& b : held) {
        if (b.pButton == nullptr) continue;
        b.pButton->Scale(1.0, dUndo);
        b.pButton->SetPos(GetX() + b.dSide * GetWidth(), GetY() + GetHeight() * kButtonsDown);
        b.pButton->Refresh();
    }
}

void CMyWelfareDlg::DisableClaimButton() {
    // Its own button: while an older dialog is still being destroyed a search
    // by name could find that one's.
    if (m_pBtnClaim == nullptr) return;
    m_pBtnClaim->SetEnabled(false);
    m_pBtnClaim->Refresh();
}

void CMyWelfareDlg::Close() {
    if (m_bClosing) return;
    m_bClosing = true;
    DestroyObject(this, TRUE);
}

DWORD CMyWelfareDlg::OnMessage(MsgRecord* pRecord) {
    if (pRecord != nullptr && pRecord->message == kWelfareClaimNotice) {
        // A press that comes in while the dialog is already closing sends nothing.
        if (!m_bClosing && m_pView != nullptr) m_pView->ClaimWelfare(m_nActivityId, 0);
        Close();
        return 1;
    }
    if (pRecord != nullptr && pRecord->message == kWelfareRefuseNotice) {
        Close();
        return 1;
    }
    return DialogBoard::OnMessage(pRecord);
}
