/*
 * Puts pictures, animations, picture buttons and list rows into a text page as controls with a
 * picture for a body. The pointer events of a button's or row's picture are bound back to the
 * control, whose OnMessage answers them by switching the picture's frame. A button's click posts
 * its value to the target object, while a press on a row is sent straight to the list. A row adds
 * a text canvas over the picture and, once selected with data, a detail below it; its position and
 * height then cover both parts.
 */
#include "engine/controls/richtext/InlineObject.h"

#include <cstdlib>
#include <cstring>

#include "engine/controls/Button.h"
#include "engine/core/EngineProps.h"
#include "engine/graphics/PictureObject.h"
#include "engine/graphics/TextObject.h"

namespace {
constexpr DWORD kDetailLink = 0x11c0a3;

// A malloc'ed copy the receiver of NM_INLINE_CLICK frees: the sender may be gone by then.
uintptr_t HeapText(const CString& text) {
    // The extra byte holds the terminator, which is copied along. If memory runs out the result is
    // 0, so the receiver of the click must accept an empty param1.
    char* copy = static_cast<char*>(std::malloc(static_cast<size_t>(text.GetLength()) + 1));
    if (!copy) return 0;
    std::memcpy(copy, text.GetString(), static_cast<size_t>(text.GetLength()) + 1);
    return reinterpret_cast<uintptr_t>(copy);
}
}  // namespace

// ---------------------------------------------------------------- InlineObject

InlineObject::InlineObject() : m_strText("[未知物体]"), m_target(0), m_pPicture(nullptr) {}

InlineObject::~InlineObject() = default;

PictureObject* InlineObject::MakePictureBody(const ImageInfo& info, int nWidth, int nHeight) {
    if (nWidth == 0) nWidth = info.nWidth;
    if (nHeight == 0) nHeight = info.nHeight;
    m_pPicture = dynamic_cast<PictureObject*>(CreatePictureObject(&info));
    // m_pPicture is then null and SetBodyFrame does nothing, but the Create methods still set
    // their text equivalent and return the id.
    if (!m_pPicture) return nullptr;
    m_pPicture->SetSize(nWidth, nHeight);
    SetSize(nWidth, nHeight);
    m_pPicture->Refresh();
    SetBody(m_pPicture, LINK_FOLLOW_ALL);
    return m_pPicture;
}

DWORD InlineObject::CreateImage(ImageInfo info, int nWidth, int nHeight) {
    MakePictureBody(info, nWidth, nHeight);
    m_strText = "[图片]";
    return GetId();
}

DWORD InlineObject::CreateAnimation(const char* pszImage, int nWidth, int nHeight) {
    ImageInfo info;
    GetImageInfo(&info, pszImage, 0);
    if (PictureObject* pic = MakePictureBody(info, nWidth, nHeight)) PlayFrames(pic, 0, -1, 0, 0, nullptr);
    m_strText = "[动画]";
    return GetId();
}

DWORD InlineObject::CreateButton(const char* pszImage, DWORD target, int nWidth, int nHeight) {
    m_target = target;
    ImageInfo info;
    GetImageInfo(&info, pszImage, 0);
    if (PictureObject* pic = MakePictureBody(info, nWidth, nHeight)) {
        // The picture receives the pointer, so its events are passed to this object under the same
        // numbers for OnMessage.
        for (DWORD trigger : {EM_MOUSE_ENTER, EM_MOUSE_LEAVE, EM_LBUTTON_DOWN, EM_LBUTTON_CLICK})
            pic->BindEvent(trigger, GetId(), trigger, 0, 0);
    }
    m_strText = "[按钮]";
    return GetId();
}

void InlineObject::SetBodyFrame(DWORD frame) {
    if (!m_pPicture) return;
    const DWORD count = m_pPicture->GetFrameCount();
    // A button uses frame 0 idle, 1 hover, 2 pressed and 3 disabled. An image with fewer frames
    // wraps: frame 3 of a three-frame image shows frame 0. A count of 0 is caught before the
    // division.
    m_pPicture->SetFrame(static_cast<WORD>(count ? frame % count : 0));
    m_pPicture->Refresh();
}

void InlineObject::ShowInline(int) {
    Show();
    Refresh();
}

void InlineObject::HideInline() {
    Hide();
    Refresh();
}

void InlineObject::SetInlineClip(RECT rc) {
    SetClipRect(rc);
    Refresh();
}

DWORD InlineObject::GetBodyId() {
    // Without a body the object answers with its own id.
    return m_pBody ? m_pBody->GetId() : GetId();
}

DWORD InlineObject::OnMessage(MsgRecord* pRecord) {
    switch (pRecord->message) {
        case EM_MOUSE_ENTER:
            MJ_ShowControlCursor(this, true);
            SetBodyFrame(1);
            return 0;
        case EM_MOUSE_LEAVE:
            MJ_ShowControlCursor(this, false);
            SetBodyFrame(0);
            return 0;
        case EM_LBUTTON_DOWN:
            SetBodyFrame(2);
            return 0;
        case EM_LBUTTON_CLICK: {
            // The release happens over the button, so it goes back to the hover frame and not to
            // the idle one.
            SetBodyFrame(1);
            const MsgRecord click{m_target, NM_INLINE_CLICK, HeapText(m_strValue), 0};
            PostEvent(&click);
            return 0;
        }
        case EM_CONTROL_ENABLED:
            SetBodyFrame(1);
            // SetEnabled is called only when the input state differs from the one announced.
            if (!IsInputEnabled()) Control::SetEnabled(true);
            return 0;
        case EM_CONTROL_DISABLED:
            SetBodyFrame(3);
            if (IsInputEnabled()) Control::SetEnabled(false);
            return 0;
        case kInlineViewSize:
            OnViewSize(static_cast<int>(pRecord->param1), static_cast<int>(pRecord->param2));
            return 0;
        default:
            return Control::OnMessage(pRecord);
    }
}

// ---------------------------------------------------------------- ListRowItem

ListRowItem::ListRowItem() : m_pCanvas(nullptr), m_pDetail(nullptr), m_nIndex(0), m_bSelected(0), m_list(0) {}

ListRowItem::~ListRowItem() = default;

void ListRowItem::Create(DWORD list, const ImageInfo* pImage, int nWidth, int nHeight) {
    m_list = list;
    // A null image becomes a default ImageInfo, so the creation below has a valid structure to
    // read.
    ImageInfo info = pImage ? *pImage : ImageInfo();
    m_pPicture = dynamic_cast<PictureObject*>(CreatePictureObject(&info));
    if (!m_pPicture) return;
    m_pPicture->SetSize(nWidth, nHeight);
    SetSize(nWidth, nHeight);
    SetBody(m_pPicture, LINK_FOLLOW_ALL);
    m_pCanvas = CreateTextObject(nWidth, nHeight, kEngineColorKey);
    if (m_pCanvas) {
        m_pCanvas->SetZ(m_pPicture->GetZAbove());
        // The canvas hangs on the picture and not on the row, so it moves with the picture.
        m_pPicture->AttachChild(m_pCanvas, LINK_FOLLOW_ALL);
    }
    m_pPicture->BindEvent(EM_MOUSE_ENTER, GetId(), EM_MOUSE_ENTER, 0, 0);
    m_pPicture->BindEvent(EM_MOUSE_LEAVE, GetId(), EM_MOUSE_LEAVE, 0, 0);
    // Enter and leave go to the row, but a press goes to the list with the row's address in
    // param1, leaving the selection to the list. The row must still exist when the list handles
    // that record.
    m_pPicture->BindEvent(EM_LBUTTON_DOWN, list, NM_LIST_ROW_PRESS, reinterpret_cast<uintptr_t>(this), 0);
}

// The bytes are copied, so the caller may release its own. A null pointer empties the data
// whatever the length says.
void ListRowItem::SetData(const void* pData, size_t nLength) {
    const BYTE* p = static_cast<const BYTE*>(pData);
    if (p)
        m_data.assign(p, p + nLength);
    else
        m_data.clear();
}

void ListRowItem::OnRowEnter() {
    if (!m_bSelected) SetBodyFrame(3);
}

void ListRowItem::OnRowLeave() {
    // Setting the same index again restores the plain row frame after the hover.
    if (!m_bSelected) SetIndex(m_nIndex);
}

void ListRowItem::OnRowClick() {
    // Only the frame changes here; m_bSelected is left to SetSelected.
    SetBodyFrame(4);
}

void ListRowItem::SetIndex(int nIndex) {
    m_nIndex = nIndex;
    // Selected rows show frame 4, others alternate by index: row 5 shows frame 1, row 6 frame 0.
    // Hover uses frame 3.
    SetBodyFrame(m_bSelected ? 4u : static_cast<DWORD>(nIndex % 2 != 0 ? 1 : 0));
}

void ListRowItem::SetRowText(const char* pszText, COLORREF color, int nSize) {
    if (!m_pCanvas) return;
    if (nSize == 0) nSize = GetIntProperty(PROP_ROW_TEXT_SIZE);
    if (color != kEngineColorKey) m_pCanvas->SetTextColor(color, 1.0);
    m_pCanvas->SetTextFont(nSize, 400, "宋体");
    m_pCanvas->Clear();
    m_pCanvas->DrawTextCentred(m_pCanvas->GetFrameWidth() / 2, m_pCanvas->GetFrameHeight() / 2, pszText);
    m_pCanvas->Refresh();
}

void ListRowItem::SetSelected(int bSelected) {
    // The flag is stored first because SetIndex, SetPos and GetPixelHeight read it.
    m_bSelected = bSelected;
    if (!bSelected) {
        if (m_pDetail) {
            m_pDetail->Hide();
            m_pDetail->Refresh();
        }
        SetIndex(m_nIndex);
        return;
    }
    // A row without data stays as it is apart from the flag.
    if (m_data.empty()) return;
    // The detail is made on the first selection with data and then kept; deselecting only hides
    // it. The return value of CreateDetail is not used, so a derived row has to store the object
    // in m_pDetail itself.
    if (!m_pDetail) {
        CreateDetail();
        if (m_pDetail && m_pPicture) m_pPicture->AttachChild(m_pDetail, kDetailLink);
    }
    SetIndex(m_nIndex);
    OnRowLayout();
    if (m_pDetail) {
        m_pDetail->Show();
        m_pDetail->Refresh();
    }
}

void ListRowItem::SetPos(double x, double y) {
    if (!m_bSelected || !m_pDetail || !m_pPicture) {
        InlineObject::SetPos(x, y);
        return;
    }
    const double rowHeight = m_pPicture->GetHeight();
    const double detailHeight = m_pDetail->GetHeight();
    // For a selected row, y is the centre of row and detail together. With a row of 20, a detail
    // of 60 and y 100, half is 40: the row is centred at 100 - 40 + 10 = 70 and covers 60 to 80,
    // the detail at 100 + 40 - 30 = 110 and covers 80 to 140.
    const int half = static_cast<int>(rowHeight + detailHeight) / 2;
    InlineObject::SetPos(x, y - half + rowHeight / 2);
    m_pDetail->SetPos(x, y + half - detailHeight / 2);
    m_pDetail->SetZ(m_pPicture->GetZAbove());
    Refresh();
    m_pDetail->Refresh();
}

int ListRowItem::GetPixelHeight() {
    double h = GetHeight();
    // Must agree with SetPos: the same row and detail take 80 pixels when selected and 20 when
    // not.
    if (m_bSelected && m_pDetail) h += m_pDetail->GetHeight();
    return static_cast<int>(h);
}

void ListRowItem::OnViewSize(int nWidth, int) {
    if (!m_pPicture) return;
    const double h = m_pPicture->GetHeight();
    // Only the width follows the view; picture and canvas keep the row's height.
    m_pPicture->SetSize(nWidth, h);
    if (m_pCanvas) {
        m_pCanvas->ResizeBuffer(nWidth, static_cast<int>(h));
        m_pCanvas->SetSize(nWidth, h);
    }
    SetIndex(m_nIndex);
    OnRowLayout();
}

void ListRowItem::ShowInline(int n) {
    InlineObject::ShowInline(n);
    // The detail is an object of its own, so it needs its own Show, and only while the row is
    // selected.
    if (m_bSelected && m_pDetail) {
        m_pDetail->Show();
        m_pDetail->Refresh();
    }
}

DWORD ListRowItem::OnMessage(MsgRecord* pRecord) {
    switch (pRecord->message) {
        case EM_MOUSE_ENTER:
            OnRowEnter();
            return 1;
        case EM_MOUSE_LEAVE:
            OnRowLeave();
            return 1;
        case EM_LBUTTON_CLICK:
            // The click ends here and does not reach InlineObject, which would post
            // NM_INLINE_CLICK.
            OnRowClick();
            return 1;
        default:
            return InlineObject::OnMessage(pRecord);
    }
}
