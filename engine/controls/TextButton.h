// TextButton: a caption drawn into a text canvas (the body) with a one-pixel
// border, in four looks (normal, hover, pressed, disabled); its click record
// is delivered at once on a release over the canvas. The popup menu's items
// are text buttons with a look of their own.
#pragma once

#include <string>

#include "engine/controls/Control.h"

class TextObject;

class TextButton : public Control {
public:
    TextButton();
    ~TextButton() override;

    DWORD OnMessage(MsgRecord* pRecord) override;

    // Register the button first. canvasColour is the canvas's background;
    // fontSize 0 fits the caption to the canvas. The canvas, or null.
    virtual TextObject* Create(const char* pszCaption, int nWidth, int nHeight, int nFontSize,
                               COLORREF canvasColour, COLORREF borderColour, const MsgRecord* pClick);
    virtual TextObject* GetTextObject() { return m_pText; }
    virtual void OnMouseEnter();
    virtual void OnMouseLeave();
    virtual void OnPress();
    virtual void OnClick();
    // 0 normal, 1 hover, 2 pressed, 3 disabled; other states only refresh.
    virtual void Draw(int nState);
    virtual void SetClickMessage(const MsgRecord* pRecord);
    virtual bool HitTestBody(LONG x, LONG y);
    virtual void SetTextColor(COLORREF color);
    virtual std::string GetCaption() { return m_caption; }
    virtual void SetCaption(const char* pszCaption);
    virtual DWORD GetHandCursor() { return m_dwHandCursor; }
    virtual void SetHandCursor(DWORD dwOn) { m_dwHandCursor = dwOn; }
    virtual void ShowHandCursor();
    virtual void ShowNormalCursor();

    const MsgRecord& GetClickMessage() const { return m_click; }
    int GetFontSize() const { return m_nFontSize; }

protected:
    void DrawCaption();

    TextObject* m_pText;
    MsgRecord m_click;
    COLORREF m_canvasColour;
    COLORREF m_borderColour;
    std::string m_caption;
    int m_nFontSize;
    DWORD m_dwHandCursor;
};

// 255 minus each of red, green and blue.
inline COLORREF MJ_ComplementColor(COLORREF c) {
    return (~c) & 0xffffffu;
}
