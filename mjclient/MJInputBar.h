// CMJInputBar: the mahjong layer of the chat input bar (quick phrases and
// the silver menu).
#pragma once

#include "framework/panels/SideBars.h"

class CMJInputBar : public CInputBar {
public:
    CMJInputBar() = default;
    ~CMJInputBar() override = default;

    void OnCreate() override { CInputBar::OnCreate(); }
    void Layout() override {}
    void AddQuickPhrase(const char* /*pszText*/) override {}
    void TogglePhraseMenu() override {}
    void BuildSilverMenu(int /*nItemWidth*/, int /*nItemHeight*/) override {}
};
