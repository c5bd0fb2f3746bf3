// This game's information board: the generic board with the riff reference
// tile's face under the wild-tile label, and this game's places of the
// wild-tile label (small form) and of the base-silver label and text (big
// form).
#include "game/MyMainGame.h"
#include "mjclient/GameContext.h"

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
    LayoutInfoBoardAs(kSmallForm, kBigForm, pContext != nullptr ? pContext->GetRiffTile() : -1);
}
