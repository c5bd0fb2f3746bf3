// The table view's tile metrics by screen class and the placement of its
// fixed objects whenever the scene rectangle is set.
#include "engine/controls/Button.h"
#include "engine/graphics/PictureObject.h"
#include "engine/graphics/TextObject.h"
#include "framework/app/GameFrame.h"
#include "mjclient/DigitCounter.h"
#include "mjclient/GameContext.h"
#include "mjclient/MJMainGame.h"
#include "mjclient/MJMainGameWords.h"

namespace {

// Picks the tile sizes for the current window and puts the table's fixed objects in their places.
// The enumerators are column numbers of the tile table, so their values must follow its column
// order. OnResize fills the metrics first, because the start button, the win picture's seat anchor
// and other placements read them, then moves the objects that exist and redraws at the end.
// Objects hung on another one are placed after it, from its new edges.
enum ScreenClass { kSmall = 0, k1024 = 1, k1366 = 2, k1600 = 3 };

// Columns: small, 1024, 1366, 1600.
constexpr int kTileMetrics[28][4] = {
    {50, 54, 58, 64}, {72, 78, 86, 94}, {36, 36, 36, 44}, {20, 20, 20, 24}, {26, 26, 26, 32},
    {28, 28, 28, 34}, {10, 10, 10, 12}, {20, 25, 25, 29}, {36, 44, 44, 50}, {10, 11, 11, 13},
    {26, 32, 32, 36}, {28, 35, 35, 41}, {10, 11, 11, 13}, {20, 25, 25, 29}, {36, 44, 44, 50},
    {10, 11, 11, 13}, {26, 32, 32, 36}, {28, 35, 35, 41}, {10, 11, 11, 13}, {14, 18, 20, 24},
    {27, 34, 39, 46}, {15, 18, 21, 24}, {26, 32, 36, 42}, {29, 36, 43, 49}, {9, 10, 11, 13},
    {14, 18, 20, 24}, {27, 34, 39, 46}, {15, 18, 21, 24},
};

// Columns: surface height up to 600, up to 900, above.
constexpr int kRowMetrics[17][3] = {
    {11, 13, 14}, {20, 23, 26}, {14, 16, 20}, {17, 18, 22}, {5, 6, 7},    {20, 20, 25},
    {36, 36, 44}, {10, 10, 11}, {26, 26, 32}, {28, 28, 35}, {10, 10, 11}, {20, 20, 25},
    {36, 36, 44}, {10, 10, 11}, {26, 26, 32}, {28, 28, 35}, {10, 10, 11},
};

constexpr int kChatOwnColour = 0x787800;
constexpr int kChatNameColour = 0xE6641E;
constexpr int kChatTextColour = 0x404040;

// The first size is the whole view's width, the other two are the main game rectangle's. A wide
// view with a low rectangle still counts as small: 1920 with a height of 600 gives kSmall. The
// widths are tested from the largest down, so 1599 lands in k1366.
ScreenClass ClassOf(int nWidth, int nViewWidth, int nViewHeight) {
    if (nWidth < 1024 || nViewWidth < 800 || nViewHeight <= 600) return kSmall;
    if (nWidth >= 1600) return k1600;
    if (nWidth >= 1366) return k1366;
    return k1024;
}

// The limits belong to the lower column: 600 gives 0, 601 and 900 give 1, 901 gives 2.
int RowColumnOf(int nHeight) {
    if (nHeight <= 600) return 0;
    return nHeight <= 900 ? 1 : 2;
}

}  // namespace

// Both arguments are ignored and the sizes are read afresh, so a caller can't force a class by
// passing other numbers. Any scaling done by ScaleTileMetrics is overwritten.
void CMJMainGame::InitTileMetrics(int /*nWidth*/, int /*nHeight*/) {
    // Written again on each call, so another value stored under these three ids lasts only until
    // the next resize or rescale.
    SetIntProperty(50013, kChatOwnColour);
    SetIntProperty(50014, kChatNameColour);
    SetIntProperty(50015, kChatTextColour);
    RECT rc{};
    CGameFrame::GetMainGameRect(&rc);
    const int nClass = ClassOf(GetViewWidth(), rc.right - rc.left, rc.bottom - rc.top);
    for (int k = 0; k < 28; ++k) m_aTileMetrics[k] = kTileMetrics[k][nClass];
    // Chosen by the view's height alone, independently of the tile class: a view of 1600 by 900
    // can pair the largest tiles with the middle row column.
    const int nColumn = RowColumnOf(GetViewHeight());
    for (int k = 0; k < 17; ++k) m_aRowMetrics[k] = kRowMetrics[k][nColumn];
}

void CMJMainGame::OnResize() {
    RECT rc{};
    GetSceneRect(&rc);
    const int L = rc.left;
    const int T = rc.top;
    const int R = rc.right;
    const int B = rc.bottom;
    const int VW = R - L;
    const int VH = B - T;

    InitTileMetrics(VW, VH);
    CentreClock();
    LayoutActionButtons();

    if (m_pBtnStartGame != nullptr) {
        // SetPos takes the centre, hence the half height. With B = 768, metric 78 and a button 60
        // high: 655 - 30 + 10 = 635, so its lower edge is at 665.
        int y = Whole((B - m_aTileMetrics[1] - 35) - m_pBtnStartGame->GetHeight() * 0.5 + 10.0);
        // Small windows keep the button clear of the own hand.
        if (GetViewHeight() <= 600) y += 15;
        m_pBtnStartGame->SetPos(VW / 2, y);
        m_pBtnStartGame->Refresh();
        if (m_pSlogan != nullptr) {
            // Reads the button's bottom after the move above; placed earlier, the slogan would
            // follow the old position.
            m_pSlogan->SetPos(VW / 2 + 5, m_pBtnStartGame->GetBottom() + m_pSlogan->GetHeight() * 0.5 + 8.0);
            m_pSlogan->Refresh();
        }
    }
    if (m_pWaitSolo != nullptr) {
        m_pWaitSolo->SetPos(VW / 2 + L, VH / 2 + T - 35);
        m_pWaitSolo->Refresh();
    }
    if (m_pBtnAskCardView != nullptr) {
        m_pBtnAskCardView->SetPos(L + m_pBtnAskCardView->GetWidth() * 0.5,
                                  B - m_pBtnAskCardView->GetHeight() * 0.5);
        m_pBtnAskCardView->Refresh();
    }
    const int nDiceY = (VH - 99) / 2 + T - 35;
    for (int i = 0; i < 4; ++i) {
        if (m_apDice[i] == nullptr) continue;
        // Dice 0 and 2 share the left place, 1 and 3 the right one, 106 pixels apart.
        m_apDice[i]->SetPos(VW / 2 + L + (i % 2 == 0 ? -53 : 53), nDiceY);
    }
    if (m_pInfoBoard != nullptr) LayoutInfoBoard();
    if (m_pWinPicture != nullptr && m_pWinPicture->IsVisible()) {
        auto* pContext = dynamic_cast<CGameContext*>(GetGameContext());
        const int nPosition = pContext != nullptr ? ChairToPosition(pContext->GetWinnerChair()) : -1;
        // Without a context or a valid winner the picture stays put; GetSeatAnchor would answer 0,
        // 0 for such a position.
        if (nPosition >= 0 && nPosition <= 3) {
            const POINT pt = GetSeatAnchor(nPosition);
            m_pWinPicture->SetPos(pt.x, pt.y);
        }
    }

    // The volume panel further down is skipped as well when there is no skill panel, so this exit
    // needs its own redraw.
    if (m_pSkillPanel == nullptr) {
        RedrawAll();
        return;
    }
    const double w = m_pSkillPanel->GetWidth();
    const double h = m_pSkillPanel->GetHeight();
    // The hide button's visibility serves as the record of whether the panel is slid in.
    const bool bSlidIn = m_pBtnHideSkill != nullptr && m_pBtnHideSkill->IsVisible();
    // Slid out, only 40 pixels of the panel stay inside the view.
    const double cx = bSlidIn ? L + w * 0.5 : L - w * 0.5 + 40.0;
    const double cy = B - h * 0.5 + 2.0;
    m_pSkillPanel->SetPos(cx, cy);
    m_pSkillPanel->Refresh();
    const int nBase = Whole(m_pSkillPanel->GetLeft() + 3.0);
    // The first button's width spaces the whole row. With nBase = 3 and bw = 40 the centres are
    // 23, 64, 104 and 145.
    const int bw = m_pBtnAutoPlay != nullptr ? Whole(m_pBtnAutoPlay->GetWidth()) : 0;
    const double y0 = cy + 3.0;
    struct Placed {
        Button* pButton;
        int x;
        double y;
    };
    // The hide and show buttons share one spot.
    const Placed tools[] = {
        {m_pBtnAutoPlay, nBase + bw / 2, y0},          {m_pBtnVolume, nBase + bw + bw / 2 + 1, y0},
        {m_pBtnSort, nBase + 2 * bw + bw / 2 + 1, y0}, {m_pBtnHideSkill, nBase + 3 * bw + 22, cy},
        {m_pBtnShowSkill, nBase + 3 * bw + 22, cy},
    };
    for (const Placed& p : tools) {
        if (p.pButton == nullptr) continue;
        p.pButton->SetPos(p.x, p.y);
        p.pButton->Refresh();
    }

    if (m_pVolumePanel != nullptr) {
        const double vw = m_pVolumePanel->GetWidth();
        const double vh = m_pVolumePanel->GetHeight();
        m_pVolumePanel->SetPos(L + vw * 0.5, B - 13 - vh * 0.5);
        m_pVolumePanel->Refresh();
        // Taken after SetPos, so both buttons keep their offsets from the panel's new corner.
        const double left = m_pVolumePanel->GetLeft();
        const double top = m_pVolumePanel->GetTop();
        if (m_pBtnMusic != nullptr) {
            m_pBtnMusic->SetPos(left + 57.0, top + 265.0);
            m_pBtnMusic->Refresh();
        }
        if (m_pBtnEffects != nullptr) {
            m_pBtnEffects->SetPos(left + 161.0, top + 265.0);
            m_pBtnEffects->Refresh();
        }
    }
    RedrawAll();
}
