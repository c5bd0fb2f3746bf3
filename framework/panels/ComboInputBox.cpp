/*
 * Builds an input field from separate engine objects: a stretched frame canvas, an edit box, a
 * drop button and a list that is made with the first item. OnCreate makes the parts and Layout
 * sizes and places them from m_nWidth, each part relative to the one before. The button and the
 * list entries send their clicks to the combo's own id, so OnMessage is where the list is toggled
 * and a pick is written into the field. m_items mirrors the texts in the list, oldest first, to
 * know which one to drop when it is full.
 */
#include "framework/panels/ComboInputBox.h"

#include <algorithm>
#include <cmath>

#include "engine/controls/Button.h"
#include "engine/graphics/PictureData.h"
#include "engine/graphics/TextObject.h"
#include "framework/panels/EditBox.h"
#include "framework/panels/InputBox.h"

namespace {
constexpr const char* kComboFrameImage = "InputBoxBkg";
constexpr const char* kDropImage = "btnQuickChat";
constexpr DWORD kComboPartLink = 0x1980A2;
constexpr DWORD kComboEditStyle = 0x42000;
constexpr int kListItemHeight = 20;
constexpr int kListFontSize = 12;
constexpr COLORREF kListCanvasColor = 0x2E7412;
constexpr COLORREF kListTextColor = 0xA40755;
constexpr double kListDepth = 95000.0;

// Columns sx .. sx + sw - 1 of the image over the canvas columns dx .. dx + dw - 1, full height.
void DrawColumns(TextObject* pCanvas, const ImageInfo& image, int sx, int sw, int dx, int dw) {
    // Empty pieces are skipped: a box 1 pixel wide has a right part of 0 columns.
    if (sw <= 0 || dw <= 0 || image.nHeight <= 0) return;
    ImageInfo part = image;
    // The offset is added to the image's own nSrcX, so a picture that starts inside a larger one
    // is still cut correctly.
    part.nSrcX = image.nSrcX + sx;
    part.nWidth = sw;
    pCanvas->DrawImage(&part, dx, 0, dw, static_cast<int>(image.nHeight), 0.0, 1.0);
}
}  // namespace

void CDropList::RemoveItem(const char* pszText) {
    ContextMenuItem* item = FindItem(pszText);
    if (item && UnlinkItem(item)) {
        // Destruction comes last, since detaching needs the entry's id and hiding needs the entry
        // itself.
        DetachChild(item->GetId());
        item->Hide();
        DestroyObject(item, FALSE);
    }
    Layout();
}

CComboInputBox::CComboInputBox()
    : m_nWidth(0), m_pEdit(nullptr), m_pDropButton(nullptr), m_pDropList(nullptr), m_pBackground(nullptr) {}

CComboInputBox::~CComboInputBox() = default;

void CComboInputBox::OnCreate() {
    ImageInfo drop, frame;
    GetImageInfo(&drop, kDropImage, 0);
    GetImageInfo(&frame, kComboFrameImage, 0);
    const int fw = static_cast<int>(frame.nWidth), fh = static_cast<int>(frame.nHeight);

    TextObject* body = CreateTextObject(fw, fh, kTextObjectKey);
    // Leaving early keeps the later part pointers null, which the other methods accept.
    if (!body) return;
    body->Show();
    body->Refresh();
    SetBody(body, LINK_FOLLOW_ALL);

    m_pBackground = CreateTextObject(fw, fh, kTextObjectKey);
    if (!m_pBackground) return;
    m_pBackground->DrawImage(&frame, 0, 0, 0, 0, 0.0, 1.0);
    m_pBackground->SetZ(GetZ() + 0.1);
    m_pBackground->Refresh();
    AttachChild(m_pBackground, kComboPartLink);

    m_pEdit = new CEditBox();
    AddObject(m_pEdit);
    // A missing frame image still gives a usable field.
    m_pEdit->Create(std::max(fw - 20, 1), std::max(fh - 4, 1), kComboEditStyle);
    m_pEdit->SetBackgroundColor(kInputBoxFieldColor);
    m_pEdit->SetTextColor(0);
    m_pEdit->SetZ(GetZ() + 0.2);
    m_pEdit->Focus();
    m_pEdit->Refresh();
    AttachChild(m_pEdit, kComboPartLink);

    m_pDropButton = new Button();
    AddObject(m_pDropButton);
    // Addressed to the combo itself: a press comes back through OnMessage and toggles the list.
    const MsgRecord click{GetId(), NM_COMBO_DROP, 0, 0};
    if (m_pDropButton->Create(&drop, &click, 0, 4)) {
        m_pDropButton->SetSound(kSoundEnter, "SndTouchButton");
        m_pDropButton->SetSound(kSoundPress, "SndHitButton");
        m_pDropButton->SetActOnPress();
        m_pDropButton->SetZ(GetZ() + 0.2);
        m_pDropButton->Refresh();
        AttachChild(m_pDropButton, kComboPartLink);
    } else {
        // Without its picture there is no button to press.
        DestroyObject(m_pDropButton, FALSE);
        // Layout then counts the button as 0 wide and stops before placing it.
        m_pDropButton = nullptr;
    }
    Layout();
}

void CComboInputBox::SetWidth(int nWidth) {
    m_nWidth = nWidth;
    Layout();
}

void CComboInputBox::Layout() {
    ImageInfo frame, drop;
    GetImageInfo(&frame, kComboFrameImage, 0);
    GetImageInfo(&drop, kDropImage, 0);
    const int fw = static_cast<int>(frame.nWidth), fh = static_cast<int>(frame.nHeight);
    // Written back, so GetBoxWidth and the list's width in AddItem see the real width and not 0.
    if (m_nWidth <= 0) m_nWidth = fw;
    const int w = m_nWidth;

    if (auto* body = dynamic_cast<TextObject*>(m_pBody)) {
        // The pixel buffer and the object's extent are separate and must change together. The
        // qualified call runs BaseObject's Resize and bypasses any override.
        body->ResizeBuffer(w, fh);
        body->BaseObject::Resize(w, fh);
        body->Refresh();
    }
    // The order from here on matters: the field is placed from the background's centre, and the
    // button from the background's right edge and the field's height.
    if (!m_pBackground) return;
    m_pBackground->ResizeBuffer(w, fh);
    m_pBackground->BaseObject::Resize(w, fh);
    m_pBackground->Clear();
    if (frame.pPicture) {
        if (w > fw) {
            // Caps of half the image each, the 2-pixel strip after the left cap stretched between.
            const int h = fw / 2;
            DrawColumns(m_pBackground, frame, 0, h, 0, h);
            DrawColumns(m_pBackground, frame, h, 2, h, w - 2 * h);
            DrawColumns(m_pBackground, frame, fw - h, h, w - h, h);
        } else {
            // Narrower than the image: nothing is stretched, the middle is left out. With fw = 100
            // and w = 75, l is 38 and r is 37, so source columns 63 to 99 land on 38 to 74.
            const int l = (w + 1) / 2, r = w - l;
            DrawColumns(m_pBackground, frame, 0, l, 0, l);
            DrawColumns(m_pBackground, frame, fw - r, r, l, r);
        }
    }
    // floor, not a plain cast, so negative positions round the same way as positive ones: -0.5
    // becomes -1.
    const int left = static_cast<int>(std::floor(GetLeft())), top = static_cast<int>(std::floor(GetTop()));
    m_pBackground->SetPos(left + w / 2, top + fh / 2);
    m_pBackground->Show();
    m_pBackground->Refresh();

    if (!m_pEdit) return;
    // At least 1, so a box narrower than the button's picture still gives the field a valid width.
    // The height is kept as it was.
    const int ew = std::max(w - static_cast<int>(drop.nWidth), 1);
    const int eh = m_pEdit->GetViewHeight();
    m_pEdit->ResizePage(ew, eh);
    m_pEdit->SetViewSize(ew, eh);
    const double buttonWidth = m_pDropButton ? m_pDropButton->GetWidth() : 0.0;
    // SetPos takes the centre. With the background at 100 and a button 20 wide, the field's centre
    // goes to 100 - 10 + 3 = 93.
    m_pEdit->SetPos(m_pBackground->GetX() - std::floor(buttonWidth / 2) + 3, top + fh / 2);
    m_pEdit->Show();
    m_pEdit->Refresh();

    if (!m_pDropButton) return;
    // With the frame's right edge at 175 and a button 20 wide, the centre is 166, so the button
    // reaches 1 pixel past the frame.
    m_pDropButton->SetPos(m_pBackground->GetRight() - std::floor(buttonWidth / 2) + 1, m_pEdit->GetY());
    m_pDropButton->Show();
    m_pDropButton->Refresh();
}

void CComboInputBox::AppendText(const char* pszText) {
    if (!m_pEdit) return;
    m_pEdit->AppendText(pszText);
    m_pEdit->Focus();
}

void CComboInputBox::ClearText() {
    if (m_pEdit) m_pEdit->Clear();
}

void CComboInputBox::FocusEdit() {
    if (m_pEdit) m_pEdit->Focus();
}

char* CComboInputBox::GetText() {
    return m_pEdit ? m_pEdit->GetText() : nullptr;
}

void CComboInputBox::SetMaxLength(int nLength) {
    if (m_pEdit) m_pEdit->SetMaxLength(nLength);
}

void CComboInputBox::AddItem(const char* pszText) {
    if (!pszText) return;
    if (!m_pDropList) {
        m_pDropList = new CDropList();
        AddObject(m_pDropList);
        // The list takes the width the box has now. Layout does not touch the list, so a later
        // SetWidth leaves it as it is.
        m_pDropList->Create(m_nWidth - 2, kListItemHeight, kListFontSize, kListCanvasColor);
        m_pDropList->SetTopmost();
        m_pDropList->SetFocusable(true);
        m_pDropList->SetZ(kListDepth);
    }
    if (m_items.size() >= kMaxItems) {
        // The list entry goes first, because the text handed over lives in m_items until the
        // erase.
        m_pDropList->RemoveItem(m_items.front());
        m_items.erase(m_items.begin());
    }
    m_items.emplace_back(pszText);
    // Carries 0 for the entry, whose id exists only after AddItem returns; the record below
    // replaces it.
    const MsgRecord pick{GetId(), NM_COMBO_PICK, 0, reinterpret_cast<uintptr_t>(m_pDropList)};
    ContextMenuItem* item = m_pDropList->AddItem(pszText, &pick, kListTextColor);
    if (!item) return;
    // The entry names itself: the pick reads its caption, which lives as long as the entry.
    const MsgRecord own{GetId(), NM_COMBO_PICK, item->GetId(), reinterpret_cast<uintptr_t>(m_pDropList)};
    item->SetClickMessage(&own);
}

void CComboInputBox::ToggleDropList() {
    if (!m_pDropList) return;
    if (m_pDropList->IsVisible()) {
        m_pDropList->Hide();
        m_pDropList->Refresh();
        return;
    }
    m_pDropList->SetKeyboardFocus(m_pDropList->GetId());
    if (m_pDropButton) {
        // Centres again: the list's right edge meets the button's right edge and its top meets the
        // button's bottom. With the button's right at 176 and a list 150 wide, the centre is 101.
        m_pDropList->SetPos(m_pDropButton->GetRight() - m_pDropList->GetWidth() / 2,
                            m_pDropButton->GetBottom() + m_pDropList->GetHeight() / 2);
    }
    m_pDropList->Show();
    m_pDropList->Refresh();
}

DWORD CComboInputBox::OnMessage(MsgRecord* pRecord) {
    if (pRecord && pRecord->target == GetId()) {
        if (pRecord->message == NM_COMBO_DROP) {
            ToggleDropList();
        } else if (pRecord->message == NM_COMBO_PICK) {
            // Looked up by id, so a pick whose entry has since been removed finds nothing and is
            // ignored. The list pointer in param2 must match as well.
            auto* item = dynamic_cast<ContextMenuItem*>(FindObjectById(static_cast<DWORD>(pRecord->param1)));
            if (item && m_pDropList && pRecord->param2 == reinterpret_cast<uintptr_t>(m_pDropList)) {
                // Copied first: the caption belongs to the entry.
                const std::string text = item->GetCaption();
                ClearText();
                AppendText(text.c_str());
                m_pDropList->Hide();
                m_pDropList->Refresh();
            }
        }
    }
    // Reached for handled records too, so the base class sees every record, null included.
    return Control::OnMessage(pRecord);
}
