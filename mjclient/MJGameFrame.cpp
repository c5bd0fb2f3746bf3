// The mahjong frame: the side bars' engine properties, the frame's pieces
// and their places, the layout of the table view and the side panels,
// maximising and restoring, the corner notices, the auto-play picture and
// the frame's own notices. The player-detail card is in MJGameFrameDetail.cpp.
#include "mjclient/MJGameFrame.h"

#include "engine/controls/Button.h"
#include "engine/graphics/PictureData.h"
#include "engine/graphics/TextObject.h"
#include "framework/app/AdvertView.h"
#include "framework/app/MainGame.h"
#include "framework/app/NoticeIds.h"
#include "framework/app/SplitterBar.h"
#include "platform/win/Window.h"
#include "util/YskUtil.h"

namespace {

constexpr int kCornerNoticeCounter = 50012;
constexpr double kAutoPlayDepth = 52000.0;
constexpr int kTableCornerInset = 13;
constexpr int kRestoredNarrow = 800;
// The help, settings and shop buttons keep these gaps from the minimise button.
constexpr int kHelpGap = 12;
constexpr int kSettingsGap = 15;
constexpr int kShopGap = 18;

ImageInfo Image(GameObject* pOwner, const char* pszName) {
    ImageInfo info;
    pOwner->GetImageInfo(&info, pszName, 0);
    return info;
}

void PlaceShown(BaseObject* pObject, double x, double y) {
    pObject->SetPos(x, y);
    pObject->Show();
    pObject->Refresh();
}

}  // namespace

CMJGameFrame::CMJGameFrame() {
    m_nTableCornerInset = kTableCornerInset;
}

// ---------------------------------------------------------------- start-up

void CMJGameFrame::InitProperties() {
    // The side panels' bar heights; the colours are the table view's to set.
    SetIntProperty(50007, 25);
    SetIntProperty(50009, 26);
    SetIntProperty(50010, 70);
    SetIntProperty(50008, 22);
    const char* pszScroll = GetStringProperty(27);
    const ImageInfo scroll = Image(this, pszScroll != nullptr ? pszScroll : "ScrollBar_HorzBack");
    SetIntProperty(50011, static_cast<int>(scroll.nHeight));
    SetIntProperty(kCornerNoticeCounter, 1);
}

void CMJGameFrame::CreateFrameObjects() {
    CGameFrame::CreateFrameObjects();
    // A desktop narrower than the table's smallest comfortable width starts
    // with the side panels folded away.
    const RECT work = WorkArea();
    if (work.right - work.left < kMJNarrowWorkArea && m_pSplitter != nullptr && m_pSplitter->IsExpanded()) {
        m_pSplitter->SetCollapsed(TRUE);
        m_nSubSystemWidth = 0;
    }
}

// ---------------------------------------------------------------- drawing

void CMJGameFrame::DrawTopFrame() {
    CGameFrame::DrawTopFrame();
    if (m_pTopBar == nullptr) return;
    const ImageInfo top = Image(this, "Frame_Top");
    const int hT = top.nHeight > 0 ? static_cast<int>(top.nHeight) : m_nDefaultTopHeight;
    const int yC = (hT + 1) / 2;
    const double W = GetViewWidth();
    auto width = [](Button* p) { return p != nullptr ? p->GetWidth() : 0.0; };
    const double wClose = width(m_pBtnClose), wFit = width(m_pBtnFit), wMin = width(m_pBtnMin);
    if (m_pBtnClose != nullptr) PlaceShown(m_pBtnClose, W - wClose / 2 - 4, yC);
    if (m_pBtnFit != nullptr) PlaceShown(m_pBtnFit, W - wClose - wFit / 2 - 4, yC);
    if (m_pBtnMin != nullptr) PlaceShown(m_pBtnMin, W - wClose - wFit - wMin / 2 - 4, yC);
    // A missing button leaves no gap: the next one takes its place.
    double r = static_cast<int>(W - wClose - wFit - wMin - 4);
    if (m_pBtnHelp != nullptr) {
        const double w = m_pBtnHelp->GetWidth();
        PlaceShown(m_pBtnHelp, r - w / 2 - kHelpGap, yC + 1);
        r = static_cast<int>(r - w);
    }
    if (m_pBtnSettings != nullptr) {
        const double w = m_pBtnSettings->GetWidth();
        PlaceShown(m_pBtnSettings, r - w / 2 - kSettingsGap, yC);
        r = static_cast<int>(r - w);
    }
    if (m_pBtnShop != nullptr) PlaceShown(m_pBtnShop, r - m_pBtnShop->GetWidth() / 2 - kShopGap, yC);
}

void CMJGameFrame::DrawLeftFrame() {
    CGameFrame::DrawLeftFrame();
    if (m_pLeftStrip == nullptr) return;
    // Its middle on the table view's left edge.
    m_pLeftStrip->SetPos(1.0, GetViewHeight() / 2);
    m_pLeftStrip->Refresh();
}

// ---------------------------------------------------------------- layout

void CMJGameFrame::OnLayout() {
    const int W = GetViewWidth();
    const int H = GetViewHeight();
    // A minimised window has no canvas: keep everything as it was.
    if (W <= 0 || H <= 0) return;

    // The web view is a window of its own over the canvas; it stays out of the way meanwhile.
    auto* pAdvert = dynamic_cast<IAdvertView*>(FindObjectByName(kAdvertBarName));
    if (pAdvert != nullptr && pAdvert->IsAdvertShown()) pAdvert->HideWebView();

    // Without a splitter nothing can show the panels again: they stay outside.
    const bool bExpanded = m_pSplitter != nullptr && m_pSplitter->IsExpanded();
    const double splitter = m_pSplitter != nullptr ? m_pSplitter->GetWidth() : 0.0;
    const int xS = bExpanded ? W - m_nSubSystemWidth - kMJFrameEdge : W;
    const RECT rcSub{xS, kFrameTitleBand, xS + m_nPanelWidth, H - kFrameMargin};
    const int right =
        bExpanded ? static_cast<int>(xS - splitter) : static_cast<int>(W - kMJFrameEdge - splitter);
    const RECT rcGame{kMJFrameEdge, kFrameTitleBand, right, H - kFrameMargin};
    if (m_pSubSystem != nullptr) m_pSubSystem->SetSceneRect(&rcSub);
    if (m_pMainGame != nullptr) m_pMainGame->SetSceneRect(&rcGame);

    DrawTableAndFrame();
    PlaceMatchObjects();
    if (m_pAutoPlay != nullptr) {
        RECT rc;
        OwnMainGameRect(&rc);
        m_pAutoPlay->SetPos(rc.left + (rc.right - rc.left) / 2,
                            rc.top + (rc.bottom - rc.top) / 2 - kMJAutoPlayLift);
        m_pAutoPlay->Refresh();
    }

    if (pAdvert != nullptr && pAdvert->IsAdvertShown()) pAdvert->RestoreWebView();
}

// ---------------------------------------------------------------- window states

void CMJGameFrame::ToggleFitWindow() {
    const RECT work = WorkArea();
    const HWND hMain = MainWindow();
    const bool bExpanded = m_pSplitter != nullptr && m_pSplitter->IsExpanded();
    auto collapse = [this] {
        m_pSplitter->SetCollapsed(TRUE);
        m_nSubSystemWidth = 0;
    };
    auto fitImage = [this](const char* pszImage) {
        if (m_pBtnFit == nullptr) return;
        const ImageInfo info = Image(this, pszImage);
        m_pBtnFit->SetImage(&info, true);
    };
    // The panels are folded before the window changes size: the resize lays the scene out.
    if (CheckFillsWorkArea()) {
        m_bFillsWorkArea = 0;
        m_nPanelWidth = m_nSubSystemWidth = kPanelWidthRestored;
        const int w = GetRestoredWidth();
        if (w <= kRestoredNarrow && bExpanded) collapse();
        if (hMain != nullptr)
            SetWindowPos(hMain, HWND_NOTOPMOST, m_nRestoredX, m_nRestoredY, w, GetRestoredHeight(), 0);
        m_bFitWindow = 0;
        fitImage("btnFrameMax");
        return;
    }
    m_bFillsWorkArea = 1;
    m_nPanelWidth = m_nSubSystemWidth = GetDefaultPanelWidth();
    if (work.right - work.left < kMJNarrowWorkArea && bExpanded) collapse();
    // From the work area's own corner: (0, 0) unless a desktop panel lies above or left of it.
    if (hMain != nullptr)
        SetWindowPos(hMain, HWND_NOTOPMOST, work.left, work.top, work.right - work.left,
                     work.bottom - work.top, 0);
    m_bFitWindow = 1;
    fitImage("btnFrameFit");
}

// ---------------------------------------------------------------- pop-ups

void CMJGameFrame::SlideInBox(BaseObject* pBox) {
    if (pBox == nullptr) return;
    const int n = GetIntProperty(kCornerNoticeCounter) + 1;
    SetIntProperty(kCornerNoticeCounter, n);
    pBox->SetZ(kMJCornerNoticeDepth + 10 * n);
    const double W = GetViewWidth(), H = GetViewHeight();
    const double w = pBox->GetWidth(), h = pBox->GetHeight();
    pBox->SetPos(W - w / 2 - kMJCornerNoticeGap, H + h / 2);
    pBox->Show();
    pBox->Refresh();
    MoveTo(pBox, static_cast<int>(W - w / 2 - kMJCornerNoticeGap), static_cast<int>(H - h / 2), 15.0, 0.0,
           15.0, nullptr);
    WriteLog("corner box: to=%d,%d size=%d,%d", static_cast<int>(W - w / 2 - kMJCornerNoticeGap),
             static_cast<int>(H - h / 2), static_cast<int>(w), static_cast<int>(h));
    const HWND hMain = MainWindow();
    if (hMain != nullptr && GetForegroundWindow() != hMain) FlashWindow(hMain, TRUE);
}

void CMJGameFrame::ShowAutoPlay(BOOL bOn) {
    if (m_pAutoPlay == nullptr) {
        const ImageInfo info = Image(this, "animation_autoplaying");
        m_pAutoPlay = CreatePictureObject(&info);
        if (m_pAutoPlay == nullptr) return;
        RECT rc;
        OwnMainGameRect(&rc);
        m_pAutoPlay->SetZ(kAutoPlayDepth);
        m_pAutoPlay->SetPos(rc.left + (rc.right - rc.left) / 2,
                            rc.top + (rc.bottom - rc.top) / 2 - kMJAutoPlayLift);
        m_pAutoPlay->Refresh();
    }
    // Made: the framework's part loops or stops it.
    CGameFrame::ShowAutoPlay(bOn);
}

// ---------------------------------------------------------------- notices

DWORD CMJGameFrame::OnMessage(MsgRecord* pRecord) {
    if (pRecord == nullptr) return 0;
    switch (pRecord->message) {
        case NM_PROPS_SHOP:
            OpenPropsShopPage();
            return 1;
        case NM_PAY_PAGE:
            OpenPayPage();
            return 1;
        case NM_DETAIL_CLOSE:
            CGameFrame::OnMessage(pRecord);
            SetClearScoreVisible(false);
            return 1;
        default:
            return CGameFrame::OnMessage(pRecord);
    }
}
