// CPopupMenu: the side panels' own context menu, a framed column of text rows
// that the owner fills once, shows at a point and hides again. Each row is a
// text button that delivers the record its owner gave it. The menu hides
// itself when the keyboard focus leaves it and its rows.
#pragma once

#include "engine/controls/TextButton.h"
#include "engine/graphics/PictureData.h"

class CPopupMenuItem : public TextButton {
public:
    CPopupMenuItem();
    ~CPopupMenuItem() override;

    DWORD OnMessage(MsgRecord* pRecord) override;
    // The engine's state drawing, replaced by the row's own look.
    void Draw(int nState) override { DrawState(nState); }
    // Keeps the colour for the caption and redraws the normal state.
    void SetTextColor(COLORREF color) override;

    // 0 normal, 1 hover, 2 pressed (inverted without a pressed colour), 3 disabled.
    virtual void DrawState(int nState);
    virtual void SetIcon(ImageInfo icon);
    virtual void SetSeparator(int bOn);
    // A value above 0 replaces the indent; the indent in force.
    virtual int SetTextIndent(int nPixels);
    // These four only store: the caller redraws.
    virtual void SetBold(int bOn);
    virtual void SetBackColors(COLORREF normal, COLORREF hover, COLORREF pressed);
    virtual void SetSeparatorColors(COLORREF dark, COLORREF light);
    virtual void SetSeparatorInset(int nPixels);
    // The icon's height when it lies in 1..23, else 24.
    virtual int GetIconSize();

    CPopupMenuItem* GetNext() const { return m_pNext; }
    int GetTextIndent() const { return m_nTextIndent; }

private:
    friend class CPopupMenu;
    CPopupMenuItem* m_pNext;
    int m_bSeparator;
    ImageInfo m_icon;
    int m_nTextIndent;
    int m_bBold;
    int m_nSeparatorInset;
    COLORREF m_textColor;
    COLORREF m_normalBack;
    COLORREF m_hoverBack;
    COLORREF m_pressedBack;
    COLORREF m_separatorDark;
    COLORREF m_separatorLight;
};

class CPopupMenu : public Control {
public:
    CPopupMenu();
    ~CPopupMenu() override;

    DWORD OnMessage(MsgRecord* pRecord) override;

    // Register the menu first. Nothing is shown: the owner shows the menu.
    virtual void Create(int nItemWidth, int nItemHeight, int nFontSize, COLORREF background);
    // Appended below the others; the menu is laid out again (its frame black).
    virtual CPopupMenuItem* AddItem(const char* pszCaption, const MsgRecord* pClick, COLORREF textColor,
                                    int bBold);
    // Marks the last row; 0 when there is none.
    virtual int AddSeparator();
    // Every row whose click record goes to that target with that message.
    virtual void EnableItem(DWORD targetId, DWORD messageId, int bEnable);
    // Sizes and frames the body and stacks the rows; hides a menu without rows.
    virtual void Layout();
    virtual CPopupMenuItem* GetItem(int nIndex);
    // Byte for byte, case-sensitive.
    virtual CPopupMenuItem* FindItem(const char* pszCaption);
    virtual void SetItemBackColors(COLORREF normal, COLORREF hover, COLORREF pressed);
    virtual void SetBorderColor(COLORREF color);
    virtual void SetItemSeparatorColors(COLORREF dark, COLORREF light);
    virtual void SetItemSeparatorInset(int nPixels);
    virtual void CenterCaptions();

    TextObject* GetCanvas() const { return m_pCanvas; }

private:
    int m_nItemWidth;
    int m_nItemHeight;
    int m_nFontSize;
    int m_nMargin;
    CPopupMenuItem* m_pFirst;
    TextObject* m_pCanvas;
};
