// CMyPhraseItem: one row of the quick-chat phrase list. A popup-menu item
// with a look of its own: slightly transparent, tinted when hovered, its
// caption left-aligned (centred only while disabled).
#pragma once

#include "engine/controls/ContextMenu.h"

class CMyPhraseItem : public ContextMenuItem {
public:
    // Caption's top-left corner in the row.
    static constexpr int kCaptionX = 2;
    static constexpr int kCaptionY = 4;

    CMyPhraseItem() = default;
    ~CMyPhraseItem() override = default;

    // 0 normal, 1 hovered, 2 pressed, 3 disabled; any other state only refreshes.
    void Draw(int nState) override;
};
