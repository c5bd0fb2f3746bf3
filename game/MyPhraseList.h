// CMyPhraseList: the list of ready-made chat phrases inside the table view's
// voice box. A popup menu that does not close itself when it loses the
// keyboard focus (its owner shows and hides it); its rows are CMyPhraseItem.
#pragma once

#include "engine/controls/ContextMenu.h"

class CMyPhraseItem;

class CMyPhraseList : public ContextMenu {
public:
    CMyPhraseList() = default;
    ~CMyPhraseList() override = default;

    // Register the list first. The body is one row's size in the colour key.
    void Create(int nItemWidth, int nItemHeight, int nFontSize, COLORREF colorKey) override;
    // A new row at the end: the caption, its click record (sent unchanged
    // on a click) and the caption's colour. Null before Create.
    ContextMenuItem* AddItem(const char* pszCaption, const MsgRecord* pClick, COLORREF textColour) override;
    // Hidden without rows; else the body fits the rows and each row is placed.
    void Layout() override;
};
