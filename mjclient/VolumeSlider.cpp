/*
 * Draws a slider from a track, a thumb and a fill, and turns pointer notices into a value from 0
 * to 100. Create copies the images, lets the base build track and thumb, then adds the fill.
 * Pointer changes go through ChangeTo, which clamps the value, sets it and notifies. Redraw
 * derives the thumb's place and the fill's height from the value, so the picture follows the value
 * and not the pointer.
 */
#include "mjclient/VolumeSlider.h"

#include "engine/core/InputState.h"
#include "engine/graphics/TextObject.h"

namespace {

constexpr double kDisabledTint = 0.2;
constexpr double kHoverAmount = 0.3;

}  // namespace

void CVolumeSlider::Create(const ImageInfo* pTrack, const ImageInfo* pThumb, int nOrientation,
                           const MsgRecord* pChange, int nValue, int bEnabled) {
    // The copies first: the base's create ends with a redraw.
    m_TrackImage = pTrack != nullptr ? *pTrack : ImageInfo{};
    m_ThumbImage = pThumb != nullptr ? *pThumb : ImageInfo{};
    // Set before the base's create as well, because Redraw asks IsVertical where to put the thumb.
    m_nSlideAxis = nOrientation;
    // Track, thumb, the six bindings, the record, value and switch; the
    // base's value label stays hidden (only the pointer on the thumb shows it,
    // and this slider handles those notices itself).
    CSlider::Create(pTrack, pThumb, nOrientation, pChange, nValue, bEnabled);
    TextObject* pTrackObject = GetTrack();
    if (pTrackObject == nullptr) return;
    GetImageInfo(&m_FillImage, "slider_fill", 0);
    m_pFill = CreateTextObject(m_FillImage.nWidth, m_FillImage.nHeight, kTextObjectKey);
    if (m_pFill != nullptr) {
        // Just above the track in depth, and linked to it so that the fill goes where the track
        // goes.
        m_pFill->SetZ(pTrackObject->GetZ() + 0.05);
        pTrackObject->AttachChild(m_pFill, LINK_FOLLOW_ALL);
    }
    // The redraw inside the base's create ran while m_pFill was still null and stopped before the
    // fill; this one draws it.
    Redraw();
}

// Needs an existing thumb, which both callers check, and leaves the Refresh to them. The disabled
// tint wins over the hover tint.
void CVolumeSlider::DrawThumb() {
    TextObject* pThumb = GetThumb();
    pThumb->Clear();
    if (m_TrackImage.pPicture != nullptr) pThumb->DrawImage(&m_ThumbImage, 0, 0, 0, 0, 0.0, 1.0);
    if (!IsSliderEnabled())
        pThumb->Tint(0, kDisabledTint);
    else if (m_bHoverOn)
        pThumb->Tint(kHoverTint, kHoverAmount);
}

void CVolumeSlider::Redraw() {
    TextObject* pTrack = GetTrack();
    TextObject* pThumb = GetThumb();
    if (pTrack == nullptr || pThumb == nullptr) return;
    pTrack->Clear();
    if (m_TrackImage.pPicture != nullptr) pTrack->DrawImage(&m_TrackImage, 0, 0, 0, 0, 0.0, 1.0);
    if (!IsSliderEnabled()) pTrack->Tint(0, kDisabledTint);
    pTrack->Refresh();
    DrawThumb();
    // Without a track picture there is no length to place the thumb along, so thumb position and
    // fill stay as they are.
    if (m_TrackImage.pPicture == nullptr) {
        pThumb->Refresh();
        return;
    }
    // On a vertical track 200 high, a value of 30 puts the thumb's centre 60 pixels above the
    // bottom edge.
    const double dShare = GetValue() * 0.01;
    if (IsVertical())
        pThumb->SetPos(GetX(), GetBottom() - dShare * m_TrackImage.nHeight);
    else
        pThumb->SetPos(GetLeft() + dShare * m_TrackImage.nWidth, GetY());
    pThumb->Refresh();
    if (m_pFill == nullptr) return;
    // Only the lowest h rows of the fill, never more rows than it has.
    int h = static_cast<int>(dShare * m_TrackImage.nHeight);
    if (h > m_FillImage.nHeight) h = m_FillImage.nHeight;
    ImageInfo fill = m_FillImage;
    // Skips the upper rows of the source. With a fill 200 high and h = 60, drawing starts 140 rows
    // down and takes the last 60.
    fill.nSrcY = m_FillImage.nSrcY + (m_FillImage.nHeight - h);
    fill.nHeight = h;
    // The buffer is resized only for at least one row, so it is never asked to take a height of 0.
    if (h >= 1) {
        m_pFill->ResizeBuffer(m_FillImage.nWidth, h);
        m_pFill->BaseObject::Resize(m_FillImage.nWidth, h);
        m_pFill->Clear();
        m_pFill->DrawImage(&fill, 0, 0, 0, 0, 0.0, 1.0);
    } else {
        m_pFill->Clear();  // nothing of the fill shows at 0
    }
    // Whole-pixel centre: the blitter puts an odd height's extra row above it.
    m_pFill->SetPos(GetX(), GetBottom() - h / 2);
    m_pFill->Refresh();
}

void CVolumeSlider::ChangeTo(int nValue) {
    if (nValue < 0) nValue = 0;
    if (nValue > 100) nValue = 100;
    // Compared after clamping, so dragging on past an end sends no further notices.
    if (nValue == GetValue()) return;
    SetValue(nValue);
    NotifyChange();
}

DWORD CVolumeSlider::OnMessage(MsgRecord* pRecord) {
    if (pRecord == nullptr) return 1;
    TextObject* pThumb = GetThumb();
    if (pThumb == nullptr) return CSlider::OnMessage(pRecord);
    switch (pRecord->message) {
        case kThumbEnter:
            if (!IsSliderEnabled()) return 1;
            m_bHoverOn = TRUE;
            DrawThumb();
            pThumb->Refresh();
            return 1;
        case kThumbLeave:
            if (!IsSliderEnabled()) return 1;
            m_bHoverOn = FALSE;
            DrawThumb();
            pThumb->Refresh();
            return 1;
        // Taken here and kept from the base, whose handling would bring up the value label.
        case kThumbPress:
        case kThumbClick:
            return 1;
        case kThumbDrag: {
            const InputState* st = StateOf(pRecord);
            if (!IsSliderEnabled() || st == nullptr) return 1;
            if (IsVertical()) {
                const double cy = pThumb->GetY();
                const int h = static_cast<int>(GetHeight());
                // The test is on the thumb's centre, not on the pointer; h <= 0 is refused because
                // h is the divisor below.
                if (cy < GetTop() || cy > GetBottom() || h <= 0) return 1;
                // Screen y grows downwards, so the distance is taken from the bottom: 50 pixels
                // above it at a height of 200 gives 25. A pointer beyond the track gives a value
                // outside 0..100, which ChangeTo clamps.
                ChangeTo(static_cast<int>((GetBottom() - st->y) * 100.0 / h));
            } else {
                const double cx = pThumb->GetX();
                const int w = static_cast<int>(GetWidth());
                if (cx < GetLeft() || cx > GetRight() || w <= 0) return 1;
                ChangeTo(static_cast<int>((st->x - GetLeft()) * 100.0 / w));
            }
            return 1;
        }
        case kTrackPress: {
            const InputState* st = StateOf(pRecord);
            if (!IsSliderEnabled() || st == nullptr) return 1;
            // Moves one kPressStep towards the pointer, not straight to it. A press level with the
            // thumb leaves v as it was, and ChangeTo then does nothing.
            int v = GetValue();
            if (IsVertical()) {
                if (st->y > pThumb->GetBottom())
                    v -= kPressStep;
                else if (st->y < pThumb->GetTop())
                    v += kPressStep;
            } else {
                if (st->x < pThumb->GetLeft())
                    v -= kPressStep;
                else if (st->x > pThumb->GetRight())
                    v += kPressStep;
            }
            ChangeTo(v);
            return 1;
        }
        default:
            // The enable switch and everything else.
            return CSlider::OnMessage(pRecord);
    }
}
