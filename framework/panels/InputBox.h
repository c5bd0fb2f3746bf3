// CInputBox: an edit box on the "InputBoxBkg" frame, drawn as a nine-patch
// at any size. Register it as a child (which builds it), attach it, then set
// its width or size (the first layout), its maximum length and its mode.
#pragma once

#include "engine/controls/Control.h"

class CEditBox;
class TextObject;

// The colour of the edit field and of the inside of its frame.
constexpr COLORREF kInputBoxFieldColor = 0xDCF0E6;

class CInputBox : public Control {
public:
    CInputBox();
    ~CInputBox() override;

    void OnCreate() override;

    // Negative values change nothing and lay nothing out. The object's own
    // size in doubles stays reachable beside it.
    using Control::SetSize;
    virtual void SetSize(int nWidth, int nHeight);
    virtual void SetWidth(int nWidth);
    virtual void SetHeight(int nHeight);
    // A width or height of 0 becomes the image's.
    virtual void Layout();
    virtual void FocusEdit();
    virtual void ClearText();
    virtual void AppendText(const char* pszText);
    // A new zero-terminated text the caller frees (std::free); null before OnCreate.
    virtual char* GetText();
    // Pixels x1 <= x < x2, y1 <= y < y2 of the frame canvas; the colour key paints nothing.
    virtual void FillRect(int x1, int y1, int x2, int y2, COLORREF color);

    void SetMaxLength(int nLength);
    void SetMode(int nMode);
    int GetMode() const;

    int GetBoxWidth() const { return m_nWidth; }
    int GetBoxHeight() const { return m_nHeight; }
    CEditBox* GetEdit() const { return m_pEdit; }
    TextObject* GetBackgroundCanvas() const { return m_pBackground; }

private:
    int m_nWidth;
    int m_nHeight;
    CEditBox* m_pEdit;
    TextObject* m_pBackground;
};

// Draws the image into the canvas as a nine-patch over w x h: corner cells of
// min(w, iw) / 3 by min(h, ih) / 3 keep their size, the edges and the centre
// stretch. Shared by the boxes drawn on the input frame.
void MJ_DrawNinePatch(TextObject* pCanvas, const ImageInfo& image, int w, int h);
