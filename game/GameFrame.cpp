/*
 * Loads the game's resource packs in list order and creates the frame's two children, first the
 * side panel and then the main game view.
 */
#include "engine/core/EngineUtil.h"
#include "game/MyGameFrame.h"
#include "game/MyMainGame.h"
#include "game/MySystemPanel.h"

namespace {

constexpr const char* kPacks[] = {
    "skins\\frame.vtr",
    "skins\\common.vtr",
    "skins\\gameresult.vtr",
    "skins\\聊天框资源包.vtr",
    "skins\\vtface_pipo.vtr",
    "skins\\vtfaces_pipo.vtr",
    "skins\\female_sound_auto.vtr",
    "skins\\male_sound_auto.vtr",
    "skins\\female_sound_chat.vtr",
    "skins\\male_sound_chat.vtr",
};

}  // namespace

void CMyGameFrame::LoadResourcePacks() {
    for (const char* pszPack : kPacks) LoadResourcePack(GetExePath(pszPack));
}

void CMyGameFrame::CreateChildren() {
    SetSubSystem(new CMySystemPanel());
    // One default width goes to both the frame's panel area and the panel itself, so the two
    // agree.
    const int nWidth = GetDefaultPanelWidth();
    SetPanelWidth(nWidth);
    SetSubSystemWidth(nWidth);
    SetMainGame(new CMyMainGame());
}
