// TextObject, the engine's object of kind 3: a scene object that shows a
// 32-bit picture it owns and draws into. Its pixels (blue, green, red, alpha;
// rows top-down) are described by a PictureData record that its frame shows,
// so the paint module draws it like any other picture. Text is drawn in the
// object's own style with the shared GdiFont; lines, rectangles, borders,
// images, tints and masks go straight into the pixels.
//
// Painting a colour uses the picture's transparent value (0xff00ff when made)
// as the key: painting with that colour makes pixels transparent.
#pragma once

#include "engine/core/BaseObject.h"
#include "engine/graphics/GdiFont.h"
#include "engine/graphics/PictureData.h"
#include "platform/base/WinTypes.h"

constexpr DWORD kTextObjectKind = 3;
// The transparent value and blend colour of a text object's picture.
constexpr COLORREF kTextObjectKey = 0xff00ff;

class TextObject : public BaseObject {
public:
    TextObject();
    // The picture record goes to the paint module, which frees it and its
    // pixels; without one loaded the object frees them itself.
    ~TextObject() override;

    DWORD GetKind() override { return kTextObjectKind; }
    PictureFrameBase* GetPictureFrame() override { return &m_frame; }

    // A zeroed buffer of width x height pixels with its picture record, the
    // object's size, and the style: height / 2, weight 400, black, wrap on,
    // opaque. Then cleared to the background. A size below 1 or above 65535
    // (or one that cannot be allocated) makes an empty canvas.
    virtual void Create(int nWidth, int nHeight, COLORREF background, GdiFont* pFont);
    // The colour in pixel order with alpha 0xFF, or 0 when it equals the key.
    virtual DWORD ToPixel(COLORREF color, COLORREF key);
    // Columns x1 .. x2 - 1 and rows y1 .. y2 - 1 in the background.
    virtual void FillRect(int x1, int y1, int x2, int y2);
    virtual void Clear();
    virtual void SetPixel(int x, int y, COLORREF color);
    // Alpha = opacity x 255 (opacity 0..1).
    virtual void SetPixelAlpha(int x, int y, double dOpacity);
    virtual void DrawBorder(COLORREF color, int nThickness);
    virtual void DrawDottedBorder(COLORREF color);
    // In the text colour; a slanted line leaves out its end point.
    virtual void DrawLine(int x1, int y1, int x2, int y2);
    // Inclusive corners, clipped; nothing when one side has no length.
    virtual void DrawRect(int x1, int y1, int x2, int y2, BOOL bFilled);
    virtual void DrawDottedRect(int x1, int y1, int x2, int y2);
    // Width or height 0: the buffer's; negative: the image's. Centred on the
    // rectangle at (x, y), rotated by the angle.
    virtual void DrawImage(const ImageInfo* pInfo, int x, int y, int nWidth, int nHeight, double dAngle,
                           double dOpacity);
    // Caps and a stretched middle, one under the other over the whole object.
    virtual void DrawThreeImages(const ImageInfo* pTop, const ImageInfo* pMiddle, const ImageInfo* pBottom);
    // One image in three slices (caps from the slice offset), down or across.
    virtual void DrawSlicedVertical(ImageInfo info);
    virtual void DrawSlicedHorizontal(ImageInfo info);
    // Inclusive corners, clipped; every pixel with alpha gets its colour inverted.
    virtual void InvertRect(int x1, int y1, int x2, int y2);
    virtual void SetSizeForText(const char* pszText, int nWidth);
    // The buffer scaled to the new size; nothing for a width below 1 or a height of 0 or less.
    virtual void ResizeBuffer(int nWidth, int nHeight);
    // Pixels of the transparent value get alpha 0.
    virtual void ColorKeyToAlpha();
    virtual void Tint(COLORREF color, double dAmount);
    // Keeps alpha only where the frame's picture (of this size) has alpha too.
    virtual void MaskWithFrame(const ImageInfo* pInfo);
    virtual void Darken();
    virtual void SetBackground(COLORREF color) { m_dwBackground = color; }
    virtual void SetBlendColor(COLORREF color) { m_frame.SetBlendColor(color); }
    virtual void SetPictureColorKey(COLORREF color);

    // Text style.
    virtual void SetTextColor(COLORREF color, double dOpacity);
    virtual void SetTextFont(int nHeight, int nWeight, const char* pszFace);
    // Values below 0 leave the style's as they are.
    virtual void SetSpacing(int nPitch, int nRowSpace);
    virtual void SetItalic(BOOL bOn) { m_desc.nItalic = bOn; }
    virtual void SetUnderline(BOOL bOn) { m_desc.nUnderline = bOn; }
    virtual void SetMargins(int nLeft, int nRight);
    virtual void SetFontDesc(const FontDesc* pDesc);

    // Text drawing (none of it refreshes: callers Refresh after drawing).
    virtual void DrawText(int x, int y, const char* pszText);
    // Centred on (cx, cy) by an estimate from the style's metrics.
    virtual void DrawTextCentred(int cx, int cy, const char* pszText);
    // Broken into centred lines from y down; the last line that fits ends in
    // dots when the text goes on.
    virtual void DrawTextLines(const char* pszText, int y);
    // A short text fitted into the whole object: its size (or the given one),
    // letter spacing and place; an even number of Chinese characters may take
    // two lines; a text that does not fit is shortened with "..".
    virtual void DrawTextFitted(const char* pszText, int nSize, int nMarginX, int nMarginY);
    virtual COLORREF GetTextColor() { return m_desc.dwColor; }
    virtual int MeasureTextHeight(const char* pszText, int nWidth);

    virtual DWORD GetPictureColorKey() { return m_frame.GetPictureColorKey(); }
    virtual COLORREF GetBackground() { return m_dwBackground; }
    virtual DWORD GetBlendColor() { return m_frame.GetBlendColor(); }
    // COLORREF of a pixel; 0 outside the buffer.
    virtual COLORREF GetPixelColor(int x, int y);
    virtual int GetPixelAlpha(int x, int y);
    // The frame's size (the object's own width and height are BaseObject's).
    virtual int GetFrameWidth() { return m_frame.GetWidth(); }
    virtual int GetFrameHeight() { return m_frame.GetHeight(); }
    virtual ImageInfo* GetImageInfo(ImageInfo* pOut);
    // The caller may write any pixel: the next image drawn converts the whole canvas again.
    virtual BYTE* GetPixels() {
        m_bKeyClean = false;
        return m_pPixels;
    }
    virtual void GetFontDesc(FontDesc* pOut);

    GdiFont* GetFont() const { return m_pFont; }
    const PictureData* GetPictureRecord() const { return m_pPicture; }

private:
    int BufferWidth() const { return m_pPicture ? m_pPicture->wWidth : 0; }
    int BufferHeight() const { return m_pPicture ? m_pPicture->wHeight : 0; }
    BYTE* PixelAt(int x, int y);
    void PutPixel(BYTE* p, DWORD pixel);
    void MarkChanged() { m_frame.MarkChanged(); }
    void DrawSliced(const ImageInfo& info, bool bVertical);
    // Pixels of the transparent value in the rectangle [x1, x2) x [y1, y2), clipped, get alpha 0.
    void KeyToAlphaIn(int64_t x1, int64_t y1, int64_t x2, int64_t y2);
    void ReleasePicture();

    PictureFrame m_frame;
    PictureData* m_pPicture;  // the record the frame shows (new, handed to the paint module at the end)
    BYTE* m_pPixels;
    FontDesc m_desc;
    GdiFont* m_pFont;
    COLORREF m_dwBackground;
    // No pixel holds the transparent value with alpha above 0: an image drawn
    // then only needs its own rectangle converted.
    bool m_bKeyClean = false;
};

// Fits a short text into a W x H box: sets the style's height, pitch, row
// space and left margin and answers where to draw it. mx and my are the
// margins (0: from the size), nFixed a fixed height (0: fitted). The text may
// be shortened in place, always after whole characters, to end in "..".
POINT FitText(int W, int H, char* pszText, FontDesc* pDesc, int mx, int my, int nFixed);
