/*
 * Runs a slider made of three text objects hung on each other: the track is the control's body,
 * the thumb is attached to the track and the label to the thumb. Their pointer events come back to
 * OnMessage under the slider's own ids. A drag or a track press works out a new number and hands
 * it to ChangeTo, which stores it, redraws and then tells the owner; SetValue stores and redraws
 * without telling. Redraw derives the thumb's place from m_nValue. Before Create has made the
 * three objects, Redraw returns at once and OnMessage leaves records to Control.
 */
#include "framework/panels/Slider.h"

#include <cstdio>

#include "engine/core/InputState.h"
#include "engine/graphics/TextObject.h"

namespace {
constexpr COLORREF kLabelBack = 0xF7F2F1;
constexpr COLORREF kLabelText = 0x575757;
constexpr COLORREF kHoverTint = 0xFF;
constexpr double kTintAmount = 0.2;

}  // namespace

CSlider::CSlider()
    : m_pTrack(nullptr),
      m_pThumb(nullptr),
      m_bHover(0),
      m_bEnabled(1),
      m_nValue(0),
      m_trackImage{},
      m_thumbImage{},
      m_changeMsg{},
      m_pValueLabel(nullptr),
      m_nOrientation(1) {}

CSlider::~CSlider() = default;

void CSlider::Create(const ImageInfo* pTrack, const ImageInfo* pThumb, int nOrientation,
                     const MsgRecord* pChange, int nValue, int bEnabled) {
    const ImageInfo track = pTrack ? *pTrack : ImageInfo{};
    const ImageInfo thumb = pThumb ? *pThumb : ImageInfo{};
    m_pTrack = CreateTextObject(track.nWidth, track.nHeight, kTextObjectKey);
    m_pThumb = CreateTextObject(thumb.nWidth, thumb.nHeight, kTextObjectKey);
    m_pValueLabel = CreateTextObject(25, 20, kTextObjectKey);
    // On this early return the value, the pictures and the change record stay as they were. Redraw
    // and OnMessage repeat the same test, so a part-built slider neither draws nor handles its own
    // ids.
    if (!m_pTrack || !m_pThumb || !m_pValueLabel) return;
    // The bindings below address their events to this id, so it must already be the slider's final
    // one.
    const DWORD id = GetId();
    m_pThumb->SetInputEnabled(true);
    m_pThumb->BindEvent(EM_MOUSE_ENTER, id, kThumbEnter, 0, 0);
    m_pThumb->BindEvent(EM_MOUSE_LEAVE, id, kThumbLeave, 0, 0);
    m_pThumb->BindEvent(EM_LBUTTON_DOWN, id, kThumbPress, 0, 0);
    m_pThumb->BindEvent(EM_LBUTTON_CLICK, id, kThumbClick, 0, 0);
    m_pThumb->BindEvent(EM_LBUTTON_DRAG, id, kThumbDrag, 0, 0);
    m_pTrack->SetInputEnabled(true);
    m_pTrack->BindEvent(EM_LBUTTON_DOWN, id, kTrackPress, 0, 0);
    if (pChange) m_changeMsg = *pChange;
    m_nOrientation = nOrientation;
    m_bEnabled = bEnabled;
    m_trackImage = track;
    m_thumbImage = thumb;
    m_nValue = nValue;
    SetBody(m_pTrack, LINK_FOLLOW_ALL);

    m_pValueLabel->SetBackground(kLabelBack);
    m_pValueLabel->SetTextFont(12, 400, "宋体");
    m_pValueLabel->SetTextColor(kLabelText, 1.0);
    m_pValueLabel->SetZ(m_pTrack->GetZ() + 0.2);
    // The label is placed once, beside a standing thumb or above a lying one. Redraw moves only
    // the thumb, so from here on the label depends on its link to keep that offset.
    if (IsVertical())
        m_pValueLabel->SetPos(m_pThumb->GetLeft() - 18.0, m_pThumb->GetY());
    else
        m_pValueLabel->SetPos(m_pThumb->GetX(), m_pThumb->GetTop() - 20.0);
    m_pValueLabel->Hide();
    m_pValueLabel->Refresh();
    m_pThumb->SetZ(m_pTrack->GetZ() + 0.1);
    m_pThumb->AttachChild(m_pValueLabel, LINK_FOLLOW_ALL);
    m_pTrack->AttachChild(m_pThumb, LINK_FOLLOW_ALL);
    Redraw();
}

void CSlider::Show() {
    Control::Show();
    // Showing the slider reaches the label through its links; the label
    // belongs to the pointer, not to the owner.
    if (m_pValueLabel && !m_bHover) {
        m_pValueLabel->Hide();
        m_pValueLabel->Refresh();
    }
}

void CSlider::DrawThumb(bool bTint) {
    m_pThumb->Clear();
    if (m_trackImage.pPicture) m_pThumb->DrawImage(&m_thumbImage, 0, 0, 0, 0, 0.0, 1.0);
    if (!m_bEnabled)
        m_pThumb->Tint(0, kTintAmount);
    else if (bTint)
        m_pThumb->Tint(kHoverTint, kTintAmount);
}

void CSlider::DrawLabel() {
    m_pValueLabel->Clear();
    m_pValueLabel->DrawRect(1, 1, 23, 18, FALSE);
    char text[16];
    std::snprintf(text, sizeof text, "%d", m_nValue);
    m_pValueLabel->DrawTextCentred(12, 10, text);
}

void CSlider::Redraw() {
    if (!m_pTrack || !m_pThumb || !m_pValueLabel) return;
    m_pTrack->Clear();
    if (m_trackImage.pPicture) m_pTrack->DrawImage(&m_trackImage, 0, 0, 0, 0, 0.0, 1.0);
    if (!m_bEnabled) m_pTrack->Tint(0, kTintAmount);
    m_pTrack->Refresh();
    DrawThumb(m_bHover != 0);
    if (m_trackImage.pPicture) {
        // The thumb's centre is put m_nValue percent along the track picture. Standing, with the
        // bottom at 300 and a picture 200 high, 25 gives 300 - 25 * 0.01 * 200 = 250; 0 sits on
        // the bottom edge and 100 on the top one.
        if (IsVertical())
            m_pThumb->SetPos(GetX(), GetBottom() - m_nValue * 0.01 * m_trackImage.nHeight);
        else
            m_pThumb->SetPos(GetLeft() + m_nValue * 0.01 * m_trackImage.nWidth, GetY());
    }
    m_pThumb->Refresh();
    // Needed for a slider disabled under the pointer: kThumbLeave does nothing while disabled, so
    // the label would otherwise stay up.
    if (!m_bEnabled) {
        m_pValueLabel->Hide();
        m_pValueLabel->Refresh();
    }
    if (m_pValueLabel->IsVisible()) {
        DrawLabel();
        m_pValueLabel->Refresh();
    }
}

void CSlider::SetValue(int nValue) {
    if (nValue < 0 || nValue > 100) return;
    m_nValue = nValue;
    Redraw();
}

void CSlider::NotifyChange() {
    if (m_changeMsg.target == 0) return;
    // The receiver reads the live member through this address, so it must not keep the address
    // longer than the slider exists.
    m_changeMsg.param1 = reinterpret_cast<uintptr_t>(&m_nValue);
    SendEvent(&m_changeMsg);
}

void CSlider::ChangeTo(int nValue) {
    if (nValue < 0) nValue = 0;
    if (nValue > 100) nValue = 100;
    // Dragging on past an end, or by less than one step of the value, yields the same number again
    // and sends no second notice.
    if (nValue == m_nValue) return;
    m_nValue = nValue;
    Redraw();
    NotifyChange();
}

void CSlider::OnDrag(const MsgRecord* pRecord) {
    const InputState* st = StateOf(pRecord);
    if (!st) return;
    if (IsVertical()) {
        const double cy = m_pThumb->GetY();
        const int h = static_cast<int>(GetHeight());
        if (cy < GetTop() || cy > GetBottom() || h <= 0) return;
        // Reverse of the sum in Redraw: bottom 300, height 200 and the pointer at 250 give (300 -
        // 250) * 100 / 200 = 25. A pointer at 320 gives -10, which ChangeTo raises to 0.
        ChangeTo(static_cast<int>((GetBottom() - st->y) * 100.0 / h));
    } else {
        const double cx = m_pThumb->GetX();
        const int w = static_cast<int>(GetWidth());
        if (cx < GetLeft() || cx > GetRight() || w <= 0) return;
        ChangeTo(static_cast<int>((st->x - GetLeft()) * 100.0 / w));
    }
}

void CSlider::OnTrackPress(const MsgRecord* pRecord) {
    const InputState* st = StateOf(pRecord);
    if (!st) return;
    int v = m_nValue;
    if (IsVertical()) {
        // y grows downwards, so a press below the thumb lowers the value. A press level with the
        // thumb leaves v alone and ChangeTo then does nothing; from 90 a press above gives 110,
        // cut to 100.
        if (st->y > m_pThumb->GetBottom())
            v -= kPressStep;
        else if (st->y < m_pThumb->GetTop())
            v += kPressStep;
    } else {
        if (st->x < m_pThumb->GetLeft())
            v -= kPressStep;
        else if (st->x > m_pThumb->GetRight())
            v += kPressStep;
    }
    ChangeTo(v);
}

DWORD CSlider::OnMessage(MsgRecord* pRecord) {
    if (!pRecord) return 1;
    if (!m_pTrack || !m_pThumb || !m_pValueLabel) return Control::OnMessage(pRecord);
    switch (pRecord->message) {
        case kThumbEnter:
            if (!m_bEnabled) return 1;
            m_bHover = 1;
            DrawThumb(true);
            m_pThumb->Refresh();
            DrawLabel();
            m_pValueLabel->Show();
            m_pValueLabel->Refresh();
            return 1;
        case kThumbLeave:
            if (!m_bEnabled) return 1;
            m_bHover = 0;
            DrawThumb(false);
            m_pThumb->Refresh();
            m_pValueLabel->Hide();
            m_pValueLabel->Refresh();
            return 1;
        case kThumbPress:
            if (!m_bEnabled) return 1;
            m_pValueLabel->Show();
            m_pValueLabel->Refresh();
            return 1;
        case kThumbClick:
            m_pValueLabel->Hide();
            m_pValueLabel->Refresh();
            return 1;
        case kThumbDrag:
            if (m_bEnabled) OnDrag(pRecord);
            return 1;
        case kTrackPress:
            if (m_bEnabled) OnTrackPress(pRecord);
            return 1;
        case EM_CONTROL_ENABLED:
        case EM_CONTROL_DISABLED:
            // Control::SetEnabled reaches the slider's own switch.
            m_bEnabled = pRecord->message == EM_CONTROL_ENABLED;
            Redraw();
            return 1;
        default:
            return Control::OnMessage(pRecord);
    }
}
