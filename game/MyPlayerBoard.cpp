#include "game/MyPlayerBoard.h"

#include "engine/controls/ImageFontLabel.h"
#include "engine/graphics/PictureObject.h"
#include "engine/graphics/TextObject.h"
#include "framework/app/GameFrameApp.h"
#include "framework/gameframe/GameFrame.h"
#include "mjclient/MJMainGame.h"

namespace {

// The side boards stand this much above the middle of the table.
constexpr int kSideLift = 35;

}  // namespace

void CMyPlayerBoard::CreateBoard(int nPosition) {
    CMJPlayerBoard::CreateBoard(nPosition);
    // This game's mark and counter stand elsewhere; the base's stay attached, unused.
    if (PictureObject* pMark = MakeStateMark(22.0)) m_pStateMark = pMark;
    if (ImageNumberLabel* pCounter = MakeFlowerCounter(-25.0)) m_pFlowerCounter = pCounter;
}

void CMyPlayerBoard::ShowAutoPlay(BOOL bOn) {
    ShowPulsingMark(bOn, "animation_AutoPlay", kMarkPulses);
}

void CMyPlayerBoard::ShowOffline(BOOL bOn) {
    m_bOffline = bOn;
    ShowPulsingMark(bOn, "animation_Offline", kMarkPulses);
}

void CMyPlayerBoard::DrawFlowerMark() {
    // The count is the seat's multiplier: 1 is the plain case and shows nothing.
    if (m_nFlowerCount > 1) {
        if (m_pBoardCanvas != nullptr) {
            ImageInfo flag;
            GetImageInfo(&flag, "flag_hua", 0);
            m_pBoardCanvas->DrawImage(&flag, 200, 1, flag.nWidth, flag.nHeight, 0.0, 1.0);
        }
        if (m_pFlowerCounter == nullptr) return;
        m_pFlowerCounter->SetValue(m_nFlowerCount);
        m_pFlowerCounter->Show();
        m_pFlowerCounter->Refresh();
        return;
    }
    if (m_pFlowerCounter == nullptr) return;
    m_pFlowerCounter->Hide();
    m_pFlowerCounter->Refresh();
}

void CMyPlayerBoard::ClearFlowers() {
    CMJPlayerBoard::ClearFlowers();
    HideReady();
}

void CMyPlayerBoard::Layout() {
    RECT rc;
    CGameFrame::GetMainGameRect(&rc);
    const int L = rc.left;
    const int T = rc.top;
    const int W = rc.right - rc.left;
    const int H = rc.bottom - rc.top;
    ImageInfo board;
    GetImageInfo(&board, "PlayerBoardSmall", 0);
    const int h = board.nHeight;
    switch (m_nPosition) {
        case 3:
            SetPos(L + W / 2, T + H - h / 2 - 1);
            break;
        case 1:
            SetPos(L + W / 2, T + h / 2 + 1);
            break;
        case 2:
            SetPos(L + W - h / 2 - 1, T + H / 2 - kSideLift);
            SetAngle(90.0);
            break;
        case 0:
            SetPos(L + h / 2 + 1, T + H / 2 - kSideLift);
            SetAngle(270.0);
            break;
        default:
            break;
    }
    Refresh();
    PlaceStateAnimation();
    PlaceBubble();
}

void CMyPlayerBoard::PlaceStateAnimation() {
    if (m_pStateAnimation == nullptr || m_nPosition < 0 || m_nPosition > 3) return;
    RECT rc;
    CGameFrame::GetMainGameRect(&rc);
    const int L = rc.left;
    const int T = rc.top;
    const int W = rc.right - rc.left;
    const int H = rc.bottom - rc.top;
    CGameFrameApp* pApp = CGameFrameApp::GetApp();
    auto* pView = pApp != nullptr ? dynamic_cast<CMJMainGame*>(pApp->GetMainGame()) : nullptr;
    auto M = [pView](int k) { return pView != nullptr ? pView->GetTileMetric(k) : 0; };
    const int S1 = M(12) + 2 * M(6) + M(11) + M(5);
    const int S2 = M(5) + 2 * M(6) + M(1);
    const double w = m_pStateAnimation->GetWidth();
    const double h = m_pStateAnimation->GetHeight();
    const double dMidX = L + W / 2;
    const double dMidY = T + H / 2 - kSideLift;
    const double xy[4][2] = {
        {L + M(8) + M(2) + 56 + w / 2, dMidY},
        {dMidX, T + S1 + 55 + h / 2},
        {L + W - M(14) - M(4) - 66 - w / 2, dMidY},
        {dMidX, T + H - S2 - 95 - h / 2},
    };
    m_pStateAnimation->SetPos(xy[m_nPosition][0], xy[m_nPosition][1]);
    m_pStateAnimation->Refresh();
}
