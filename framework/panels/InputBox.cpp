/*
 * Builds a text entry box from three stacked pieces: a body canvas, a canvas holding the stretched
 * frame image, and an edit control on top. OnCreate makes them at the frame image's size; later
 * the integer size setters store their values and call Layout, which resizes the canvases, redraws
 * the frame and places the field. The text, focus, length and mode methods forward to the edit
 * control and have no effect while it is null, so settings made before OnCreate are not
 * remembered.
 */
#include "framework/panels/InputBox.h"

#include <algorithm>

#include "engine/graphics/PictureData.h"
#include "engine/graphics/TextObject.h"
#include "framework/panels/EditBox.h"

namespace {
constexpr const char* kFrameImage = "InputBoxBkg";
// Refreshed, depth, moved, shown and hidden with the body.
constexpr DWORD kPartLink = 0x1980A2;
constexpr DWORD kEditStyle = 0x42000;
// The field fills the whole box (else one line of this height).
constexpr DWORD kEditFillsBox = 0x4;
constexpr int kOneLine = 14;
constexpr int kInset = 2;

// One piece: the source rectangle of the image stretched over the destination.
void DrawPiece(TextObject* pCanvas, const ImageInfo& image, int sx, int sy, int sw, int sh, int dx, int dy,
               int dw, int dh) {
    // The canvas reads a size of 0 as its own: an empty piece is skipped.
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
    // Offsets count from the image's own source corner, so the image may itself be part of a
    // larger picture. Working on a copy keeps the caller's rectangle intact for the next piece.
    ImageInfo part = image;
    part.nSrcX = image.nSrcX + sx;
    part.nSrcY = image.nSrcY + sy;
    part.nWidth = sw;
    part.nHeight = sh;
    pCanvas->DrawImage(&part, dx, dy, dw, dh, 0.0, 1.0);
}
}  // namespace

void MJ_DrawNinePatch(TextObject* pCanvas, const ImageInfo& image, int w, int h) {
    if (!pCanvas || !image.pPicture) return;
    const int iw = image.nWidth, ih = image.nHeight;
    // An image 30 wide over w = 100 gives cw = 10 and a middle column stretched from 10 to 80.
    // Over w = 12, cw is 4 and the middle is 4. With w or h below 3 a cell size is 0, so DrawPiece
    // skips all nine pieces.
    const int cw = std::min(w, iw) / 3, ch = std::min(h, ih) / 3;
    const int my = ih / 3;
    DrawPiece(pCanvas, image, 0, 0, cw, ch, 0, 0, cw, ch);
    DrawPiece(pCanvas, image, cw, 0, cw, ch, cw, 0, w - 2 * cw, ch);
    DrawPiece(pCanvas, image, iw - cw, 0, cw, ch, w - cw, 0, cw, ch);
    DrawPiece(pCanvas, image, 0, my, cw, ch, 0, ch, cw, h - 2 * ch);
    DrawPiece(pCanvas, image, cw, my, cw, ch, cw, ch, w - 2 * cw, h - 2 * ch);
    DrawPiece(pCanvas, image, iw - cw, my, cw, ch, w - cw, ch, cw, h - 2 * ch);
    DrawPiece(pCanvas, image, 0, ih - ch, cw, ch, 0, h - ch, cw, ch);
    DrawPiece(pCanvas, image, cw, ih - ch, cw, ch, cw, h - ch, w - 2 * cw, ch);
    DrawPiece(pCanvas, image, iw - cw, ih - ch, cw, ch, w - cw, h - ch, cw, ch);
}

// A size of 0 means "not set yet": the first Layout replaces it with the image's size.
CInputBox::CInputBox() : m_nWidth(0), m_nHeight(0), m_pEdit(nullptr), m_pBackground(nullptr) {}

CInputBox::~CInputBox() = default;

void CInputBox::OnCreate() {
    ImageInfo image;
    GetImageInfo(&image, kFrameImage, 0);
    const int iw = static_cast<int>(image.nWidth), ih = static_cast<int>(image.nHeight);

    TextObject* body = CreateTextObject(iw, ih, kTextObjectKey);
    // An early return here or below leaves the later members null, which is why the other methods
    // test them before use.
    if (!body) return;
    body->Show();
    body->Refresh();
    SetBody(body, LINK_FOLLOW_ALL);

    m_pBackground = CreateTextObject(iw, ih, kTextObjectKey);
    if (!m_pBackground) return;
    m_pBackground->DrawImage(&image, 0, 0, 0, 0, 0.0, 1.0);
    m_pBackground->SetZ(GetZ() + 0.1);
    m_pBackground->Refresh();
    AttachChild(m_pBackground, kPartLink);

    m_pEdit = new CEditBox();
    AddObject(m_pEdit);
    // A missing frame image still gives a usable field.
    m_pEdit->Create(std::max(iw - 2 * kInset, 1), std::max(ih - 2 * kInset, 1), kEditStyle);
    m_pEdit->SetBackgroundColor(kInputBoxFieldColor);
    m_pEdit->SetTextColor(0);
    m_pEdit->SetZ(GetZ() + 0.2);
    m_pEdit->Focus();
    m_pEdit->Refresh();
    AttachChild(m_pEdit, kPartLink);

    TextObject* page = m_pEdit->GetTextObject();
    // Paints the inside of the frame in the page's own background, so the margin around the field
    // matches it.
    FillRect(kInset, kInset, m_pBackground->GetFrameWidth() - kInset,
             m_pBackground->GetFrameHeight() - kInset, page ? page->GetBackground() : kInputBoxFieldColor);
}

void CInputBox::SetSize(int nWidth, int nHeight) {
    if (nWidth < 0 || nHeight < 0) return;
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    Layout();
}

// If no height has been set yet, Layout fills it in from the image, so setting the width alone is
// enough.
void CInputBox::SetWidth(int nWidth) {
    if (nWidth < 0) return;
    m_nWidth = nWidth;
    Layout();
}

void CInputBox::SetHeight(int nHeight) {
    if (nHeight < 0) return;
    m_nHeight = nHeight;
    Layout();
}

void CInputBox::Layout() {
    ImageInfo image;
    GetImageInfo(&image, kFrameImage, 0);
    // The replacement is stored, so a later SetWidth or SetHeight keeps the other dimension found
    // here.
    if (m_nWidth == 0) m_nWidth = static_cast<int>(image.nWidth);
    if (m_nHeight == 0) m_nHeight = static_cast<int>(image.nHeight);
    const int w = m_nWidth, h = m_nHeight;

    if (auto* body = dynamic_cast<TextObject*>(m_pBody)) {
        body->ResizeBuffer(w, h);
        // The qualified call runs BaseObject's version without virtual dispatch; the pixel buffer
        // was resized separately just above.
        body->BaseObject::Resize(w, h);
        body->Clear();
        body->Refresh();
    }
    if (!m_pBackground) return;
    m_pBackground->ResizeBuffer(w, h);
    m_pBackground->BaseObject::Resize(w, h);
    m_pBackground->Clear();
    MJ_DrawNinePatch(m_pBackground, image, w, h);
    // SetPos takes the centre, hence the half sizes: left 100 and w = 51 give x = 125.
    m_pBackground->SetPos(static_cast<int>(GetLeft()) + w / 2, static_cast<int>(GetTop()) + h / 2);
    m_pBackground->Show();
    m_pBackground->Refresh();

    if (!m_pEdit) return;
    const int ew = std::max(w - 2 * kInset, 1);
    // For h = 60 a filling field is 56 high; otherwise it is 14 whatever the box height.
    const int eh = (m_pEdit->GetFlags() & kEditFillsBox) ? std::max(h - 2 * kInset, 1) : kOneLine;
    m_pEdit->ResizePage(ew, eh);
    m_pEdit->SetViewSize(ew, eh);
    // Sharing the frame's centre keeps a one-line field vertically centred in a taller box.
    m_pEdit->SetPos(m_pBackground->GetX(), m_pBackground->GetY());
    m_pEdit->Show();
    m_pEdit->Refresh();

    TextObject* page = m_pEdit->GetTextObject();
    // The nine-patch has just repainted the inside of the frame, so the field colour must go on
    // again after it.
    FillRect(kInset, kInset, w - kInset, h - kInset, page ? page->GetBackground() : kInputBoxFieldColor);
}

void CInputBox::FocusEdit() {
    if (m_pEdit) m_pEdit->Focus();
}

void CInputBox::ClearText() {
    if (m_pEdit) m_pEdit->Clear();
}

void CInputBox::AppendText(const char* pszText) {
    if (!m_pEdit) return;
    m_pEdit->AppendText(pszText);
    m_pEdit->Focus();
}

char* CInputBox::GetText() {
    return m_pEdit ? m_pEdit->GetText() : nullptr;
}

void CInputBox::FillRect(int x1, int y1, int x2, int y2, COLORREF color) {
    if (!m_pBackground || color == kTextObjectKey) return;
    // The canvas fills with its current background, so that is swapped for the call and then put
    // back.
    const COLORREF kept = m_pBackground->GetBackground();
    m_pBackground->SetBackground(color);
    m_pBackground->FillRect(x1, y1, x2, y2);
    m_pBackground->SetBackground(kept);
    m_pBackground->Refresh();
}

void CInputBox::SetMaxLength(int nLength) {
    if (m_pEdit) m_pEdit->SetMaxLength(nLength);
}

void CInputBox::SetMode(int nMode) {
    if (m_pEdit) m_pEdit->SetMode(nMode);
}

int CInputBox::GetMode() const {
    return m_pEdit ? m_pEdit->GetMode() : 0;
}
