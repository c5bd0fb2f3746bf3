// CMJInputBar: the mahjong layer of the chat input bar: its own input frame
// and offsets, a wider phrase menu opened a little higher, and the silver
// menu in the table's colours.
#pragma once

#include "framework/panels/SideBars.h"

class CMJInputBar : public CInputBar {
public:
    CMJInputBar() = default;
    ~CMJInputBar() override = default;

    void OnCreate() override;
    void Layout() override;
    void AddQuickPhrase(const char* pszText) override;
    void TogglePhraseMenu() override;
    void BuildSilverMenu(int nItemWidth, int nItemHeight) override;
};
