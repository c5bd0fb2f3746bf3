// InlineObject: a control that stands in a rich-text page as if it were one
// character (an image, an animation or a picture button), with a text
// equivalent for copying. ListRowItem: an inline object used as one row of a
// list, with a picture background by state, a text canvas, a private copy of
// the row's data and an optional detail shown under a selected row.
#pragma once

#include <vector>

#include "engine/controls/Control.h"
#include "engine/graphics/PictureData.h"
#include "platform/base/CString.h"

class PictureObject;
class TextObject;

constexpr DWORD NM_INLINE_CLICK = 80000007;
constexpr DWORD NM_LIST_ROW_PRESS = 80000101;
// Delivered to inline objects when the view of their box changes size.
constexpr DWORD kInlineViewSize = 1050;

class InlineObject : public Control {
public:
    InlineObject();
    ~InlineObject() override;

    DWORD OnMessage(MsgRecord* pRecord) override;

    // A width or height of 0 takes the image's frame size.
    virtual DWORD CreateImage(ImageInfo info, int nWidth, int nHeight);
    virtual DWORD CreateAnimation(const char* pszImage, int nWidth, int nHeight);
    virtual DWORD CreateButton(const char* pszImage, DWORD target, int nWidth, int nHeight);
    virtual void OnViewSize(int, int) {}
    virtual void SetValue(const char* pszValue) { m_strValue = pszValue; }
    virtual void ShowInline(int);
    virtual void HideInline();
    virtual void SetInlineClip(RECT rc);
    virtual void SetText(const char* pszText) { m_strText = pszText; }
    virtual CString GetText() { return m_strText; }
    virtual DWORD GetBodyId();
    virtual int GetPixelWidth() { return static_cast<int>(GetWidth()); }
    virtual int GetPixelHeight() { return static_cast<int>(GetHeight()); }

    // The frame of the body picture (wrapping by its frame count).
    void SetBodyFrame(DWORD frame);
    const CString& GetValue() const { return m_strValue; }
    DWORD GetTarget() const { return m_target; }

protected:
    PictureObject* MakePictureBody(const ImageInfo& info, int nWidth, int nHeight);

    CString m_strText;
    CString m_strValue;
    DWORD m_target;
    PictureObject* m_pPicture;
};

class ListRowItem : public InlineObject {
public:
    ListRowItem();
    ~ListRowItem() override;

    void SetPos(double x, double y) override;
    DWORD OnMessage(MsgRecord* pRecord) override;
    void OnViewSize(int nWidth, int nHeight) override;
    void ShowInline(int n) override;
    int GetPixelHeight() override;

    virtual void Create(DWORD list, const ImageInfo* pImage, int nWidth, int nHeight);
    virtual void SetData(const void* pData, size_t nLength);
    virtual void OnRowEnter();
    virtual void OnRowLeave();
    virtual void OnRowClick();
    virtual void SetIndex(int nIndex);
    // Centred on the canvas; size 0 takes the engine's row text size,
    // colour 0xff00ff keeps the canvas's colour.
    virtual void SetRowText(const char* pszText, COLORREF color, int nSize);
    virtual void SetSelected(int bSelected);
    virtual BaseObject* GetDetail() { return m_pDetail; }
    virtual int GetIndex() { return m_nIndex; }
    // A derived row makes its detail object here and stores it in m_pDetail.
    virtual BaseObject* CreateDetail() { return nullptr; }
    virtual void OnRowLayout() {}

    const std::vector<BYTE>& GetData() const { return m_data; }
    int IsSelected() const { return m_bSelected; }
    TextObject* GetCanvas() const { return m_pCanvas; }
    PictureObject* GetRowPicture() const { return m_pPicture; }

protected:
    std::vector<BYTE> m_data;
    TextObject* m_pCanvas;
    BaseObject* m_pDetail;
    int m_nIndex;
    int m_bSelected;
    DWORD m_list;
};
