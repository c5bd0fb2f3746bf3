// ContextMenu: a popup list of text items stacked in a framed canvas; each
// item delivers its own click record. Its owner shows it and gives it the
// keyboard focus; the menu hides itself when the focus leaves it (a press
// anywhere outside, or the focus given to another object), and in no other way.
#pragma once

#include <string>

#include "engine/controls/TextButton.h"

class ContextMenuItem : public TextButton {
public:
    void Draw(int nState) override;
    ContextMenuItem* GetNext() const { return m_pNext; }

private:
    friend class ContextMenu;
    ContextMenuItem* m_pNext = nullptr;
};

class ContextMenu : public Control {
public:
    ContextMenu();
    ~ContextMenu() override;

    DWORD OnMessage(MsgRecord* pRecord) override;

    // Register the menu first. canvasColour is the frame canvas's background.
    virtual void Create(int nItemWidth, int nItemHeight, int nFontSize, COLORREF canvasColour);
    // Appended below the others; the menu is laid out again.
    virtual ContextMenuItem* AddItem(const char* pszCaption, const MsgRecord* pClick, COLORREF textColour);
    // Enables or disables the items whose click record goes to that target with that message.
    virtual void EnableItemsFor(DWORD targetId, DWORD messageId, bool bEnable);
    // Sizes and frames the canvas and stacks the items; hides a menu without items.
    virtual void Layout();
    virtual ContextMenuItem* GetItem(int nIndex);
    virtual ContextMenuItem* FindItem(const char* pszCaption);

    int GetItemCount() const;

protected:
    // Takes the item out of the chain (it stays attached and alive: the
    // caller detaches and destroys it). False when it is not in this menu.
    bool UnlinkItem(ContextMenuItem* pItem);
    // Appends the item to the end of the chain (no layout).
    void AppendItem(ContextMenuItem* pItem);

    int m_nItemWidth;
    int m_nItemHeight;
    int m_nFontSize;
    int m_nMargin;
    ContextMenuItem* m_pFirst;
    TextObject* m_pCanvas;
};
