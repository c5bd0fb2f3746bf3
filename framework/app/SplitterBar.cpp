/*
 * Draws the bar between the game view and the side panels on two canvases: a background that
 * serves as the body, and an arrow above it. Mouse events on the arrow come back to the bar as its
 * own notices, which OnMessage answers. A press flips m_bCollapsed, hands the frame a new panel
 * width and runs its layout. DrawArrow picks its picture from that flag, so the flag has to change
 * before the arrow is drawn.
 */
#include "framework/app/SplitterBar.h"

#include "engine/graphics/PictureData.h"
#include "engine/graphics/TextObject.h"
#include "framework/app/GameFrame.h"
#include "framework/app/GameFrameApp.h"

void CSplitterBar::OnCreate() {
    SetName("SplitterBar");
    ImageInfo arrow;
    GetImageInfo(&arrow, kSplitterArrowRight, 0);
    // A width or height of 0 falls back to 6 by 85, so the arrow keeps an area that can be
    // pressed.
    const int w = arrow.nWidth > 0 ? static_cast<int>(arrow.nWidth) : kSplitterDefaultWidth;
    const int h = arrow.nHeight > 0 ? static_cast<int>(arrow.nHeight) : kSplitterDefaultHeight;

    // The height of 10 is only a start; Layout fits the canvas to the bar's real size.
    if (TextObject* pBody = CreateTextObject(w, 10, kTextObjectKey)) {
        SetBody(pBody, LINK_FOLLOW_ALL);
        pBody->Show();
        pBody->Refresh();
    }
    m_pArrow = CreateTextObject(w, h, kTextObjectKey);
    if (m_pArrow != nullptr) {
        const DWORD id = GetId();
        m_pArrow->BindEvent(EM_LBUTTON_DOWN, id, NM_SPLITTER_PRESS, 0, 0);
        m_pArrow->BindEvent(EM_MOUSE_ENTER, id, NM_SPLITTER_ENTER, 0, 0);
        m_pArrow->BindEvent(EM_MOUSE_LEAVE, id, NM_SPLITTER_LEAVE, 0, 0);
        m_pArrow->Show();
        m_pArrow->Refresh();
    }
}

void CSplitterBar::Layout() {
    const int w = static_cast<int>(GetWidth());
    const int h = static_cast<int>(GetHeight());
    BaseObject* pBody = GetBody();
    // The cast below holds only for a text canvas, so any other body, the bar itself included, is
    // left alone.
    if (pBody != this && pBody->GetKind() == kTextObjectKind) {
        TextObject* pCanvas = static_cast<TextObject*>(pBody);
        // The buffer is made again only for a new size; Redraw clears it.
        if (pCanvas->GetFrameWidth() != w || pCanvas->GetFrameHeight() != h) pCanvas->ResizeBuffer(w, h);
        pCanvas->Resize(w, h);
        pCanvas->SetPos(GetX(), GetY());
        pCanvas->Refresh();
    }
    if (m_pArrow != nullptr) {
        // Slightly above the bar, so that the background does not cover the arrow.
        m_pArrow->SetZ(GetZ() + 0.001);
        m_pArrow->SetPos(GetX(), GetY());
        m_pArrow->Refresh();
    }
    Redraw();
}

void CSplitterBar::Redraw() {
    BaseObject* pBody = GetBody();
    if (pBody != this && pBody->GetKind() == kTextObjectKind) {
        TextObject* pCanvas = static_cast<TextObject*>(pBody);
        pCanvas->Clear();
        ImageInfo back;
        GetImageInfo(&back, kSplitterBackImage, 0);
        pCanvas->DrawImage(&back, 0, 0, 0, 0, 0.0, 1.0);
        pCanvas->Refresh();
    }
    DrawArrow(0);
}

void CSplitterBar::DrawArrow(int nFrame) {
    if (m_pArrow == nullptr) return;
    m_pArrow->Clear();
    ImageInfo info;
    GetImageInfo(&info, m_bCollapsed ? kSplitterArrowLeft : kSplitterArrowRight, nFrame);
    m_pArrow->DrawImage(&info, 0, 0, 0, 0, 0.0, 1.0);
    m_pArrow->Refresh();
}

DWORD CSplitterBar::OnMessage(MsgRecord* pRecord) {
    if (pRecord == nullptr) return 0;
    switch (pRecord->message) {
        case NM_SPLITTER_ENTER:
            if (m_pArrow == nullptr) return 1;
            DrawArrow(1);
            PlaySound("SndTouchButton", 1, nullptr);
            return 1;
        case NM_SPLITTER_LEAVE:
            if (m_pArrow == nullptr) return 1;
            DrawArrow(0);
            return 1;
        case NM_SPLITTER_PRESS: {
            if (m_pArrow == nullptr) return 1;
            PlaySound("SndHitButton", 1, nullptr);
            CGameFrame* pFrame = AppFrame();
            m_bCollapsed = m_bCollapsed ? FALSE : TRUE;
            // The flag is already flipped here: collapsing asks for width 0, expanding for the
            // default width. Without a frame only the flag and the arrow change.
            if (pFrame != nullptr) {
                // Showing again always takes the default width, not an older one.
                pFrame->SetSubSystemWidth(m_bCollapsed ? 0 : pFrame->GetDefaultPanelWidth());
                pFrame->OnLayout();
            }
            DrawArrow(0);
            return 1;
        }
        default:
            return Control::OnMessage(pRecord);
    }
}
