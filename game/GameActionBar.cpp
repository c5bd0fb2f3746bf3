// This game's claim bar: the generic five buttons and a sixth, the peng
// made with a wild tile (action code 6), in a row of its own above the own
// hand. Without chi the chi button's place stays empty.
#include "engine/controls/Button.h"
#include "framework/app/GameFrameApp.h"
#include "game/MyMainGame.h"
#include "mjclient/GameContext.h"
#include "mjclient/MJMainGameWords.h"
#include "util/YskUtil.h"

namespace {

constexpr int kDefaultButtonSize = 43;
constexpr int kSuoAction = 6;

}  // namespace

void CMyMainGame::LayoutActionButtons() {
    RECT rc{};
    GetSceneRect(&rc);
    const int width = rc.right - rc.left;
    int w = kDefaultButtonSize;
    int h = kDefaultButtonSize;
    if (m_pBtnPass != nullptr) {
        w = static_cast<int>(m_pBtnPass->GetWidth());
        h = static_cast<int>(m_pBtnPass->GetHeight());
    }
    int shift = 10;
    int margin = 15;
    if (GetViewHeight() <= 600) {
        shift = 0;
        margin = 5;
    }
    auto* pContext = dynamic_cast<CGameContext*>(GetGameContext());
    const bool bChi = pContext != nullptr && pContext->IsChiAllowed();
    const int n = bChi ? 6 : 5;
    const int x0 = rc.left + shift + w / 2 + width / 2 + (width / 2 - n * w - 10) / 2;
    const int y = rc.bottom - 35 - margin - m_aTileMetrics[1] - h / 2;
    const struct {
        Button* pButton;
        int x;
    } kPlaces[] = {
        {m_pBtnPass, x0 - 10},
        {m_pBtnHu, x0 + w},
        {m_pBtnGang, x0 + 2 * w},
        // Without chi this place stays empty and the others keep theirs.
        {bChi ? m_pBtnChi : nullptr, x0 + 3 * w},
        {m_pBtnPeng, x0 + 4 * w},
        {m_pBtnSuo, x0 + 5 * w},
    };
    for (const auto& p : kPlaces) {
        if (p.pButton == nullptr) continue;
        p.pButton->SetPos(p.x, y);
        p.pButton->Refresh();
    }
    // The row moves without a resize when the table's chi rule arrives.
    if (!m_bInResize) WriteLog("%s", FormatLayoutLine().c_str());
}

void CMyMainGame::ShowActionButtons(BOOL bShow) {
    const bool bOn = bShow && !LooksOn(GetApplication());
    auto* pContext = dynamic_cast<CGameContext*>(GetGameContext());
    const bool bChi = pContext != nullptr && pContext->IsChiAllowed();
    const struct {
        Button* pButton;
        bool bShown;
    } kButtons[] = {
        {m_pBtnPass, bOn}, {m_pBtnHu, bOn},  {m_pBtnGang, bOn},
        {m_pBtnPeng, bOn}, {m_pBtnSuo, bOn}, {m_pBtnChi, bOn && bChi},
    };
    for (const auto& b : kButtons) {
        if (b.pButton == nullptr) continue;
        if (b.bShown)
            b.pButton->Show();
        else
            b.pButton->Hide();
        b.pButton->Refresh();
    }
}

void CMyMainGame::ShowActionButton(int nAction, BOOL bEnable) {
    if (LooksOn(GetApplication())) return;
    CMJMainGame::ShowActionButton(nAction, bEnable);
    if (nAction == kSuoAction && m_pBtnSuo != nullptr) m_pBtnSuo->SetEnabled(bEnable != 0);
}

void CMyMainGame::EnableAllActionButtons(BOOL bEnable) {
    for (int nAction = 1; nAction <= kSuoAction; ++nAction) ShowActionButton(nAction, bEnable);
}
