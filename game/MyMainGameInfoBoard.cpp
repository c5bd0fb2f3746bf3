// This game's information board: the generic board with the riff reference
// tile's face under the wild-tile label, and this game's places of the
// wild-tile label (small form) and of the base-silver label and text (big
// form).
#include "game/MyMainGame.h"

#include "engine/graphics/TextObject.h"
#include "mjclient/GameContext.h"
#include "util/YskUtil.h"

namespace {

constexpr MJInfoBoardForm kSmallForm = {
    "gameinfo_bk_small",
    "info_deposite_small",
    "info_joker_small",
    "digit_basesdeposit_small",
    "deposit_liang_small",
    {1, 3},
    {3, 25},
    {60, 10},
    {1, 15},
    {60, 21},
    {75, 10},
};
constexpr MJInfoBoardForm kBigForm = {
    "gameinfo_bk_big",
    "info_deposite_big",
    "info_joker_big",
    "digit_basesdeposit_big",
    "deposit_liang_big",
    {7, 7},
    {5, 50},
    {76, 15},
    {5, 28},
    {75, 37},
    {95, 20},
};

}  // namespace

void CMyMainGame::LayoutInfoBoard() {
    auto* pContext = dynamic_cast<CGameContext*>(GetGameContext());
    const int nRiff = pContext != nullptr ? pContext->GetRiffTile() : -1;
    LayoutInfoBoardAs(kSmallForm, kBigForm, nRiff);
    if (m_pInfoBoard == nullptr) return;
    // The board's form and size: a tool outside finds the board and its tile from them.
    const bool bTile = pContext != nullptr && pContext->HasIndicatorTile();
    WriteLog("info board: form=%s size=%d,%d riff=%d shown=%d", GetViewHeight() <= 600 ? "small" : "big",
             static_cast<int>(m_pInfoBoard->GetWidth()), static_cast<int>(m_pInfoBoard->GetHeight()),
             bTile ? nRiff : -1, m_pInfoBoard->IsVisible() ? 1 : 0);
}
