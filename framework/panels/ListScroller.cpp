/*
 * Runs a scroll bar whose thumb maps a position in content units to pixels along a track. Create
 * must come first, since it makes the track and thumb and binds their mouse events to OnMessage.
 * SetScroll is the centre: it stores position, visible and total, then sizes and places the thumb
 * and the end buttons, and the button setters and Resize rerun it with the stored values. Drags
 * and track presses do the reverse, turning pixels into a position, then call SetScroll and
 * Notify. A direct SetScroll call sends the owner nothing.
 */
#include "framework/panels/ListScroller.h"

#include <cmath>

#include "engine/controls/Button.h"
#include "engine/core/InputState.h"
#include "engine/graphics/PictureObject.h"
#include "engine/graphics/TextObject.h"

namespace {
// The thumb and the buttons follow the track everywhere but in size: the
// scroller sizes the thumb itself.
constexpr DWORD kScrollerPartLink =
    LF_DESTROY | LF_OPACITY | LF_REFRESH | LF_CLIP | LF_DEPTH | LF_MOVE | LF_FORWARD | LF_SHOW | LF_HIDE;
// Unlike the link above, this one has LF_SIZE, so the pattern follows the thumb's size as well.
constexpr DWORD kPatternLink = LF_MOVE | LF_SHOW | LF_HIDE | LF_VISIBILITY | LF_SIZE | LF_REFRESH | LF_DEPTH;
// Both colours serve until SetBackImage or SetThumbImage switches that canvas's background to the
// colour key.
constexpr COLORREF kTrackColor = 0x808040;
constexpr COLORREF kThumbColor = 0x808080;

}  // namespace

// The total starts at 0, so SetScroll leaves the thumb alone until real content values arrive.
CListScroller::CListScroller()
    : m_nOrientation(1),
      m_dwOwner(0),
      m_dPosition(0),
      m_dVisible(0),
      m_dTotal(0),
      m_dMinThumb(15.0),
      m_pBackButton(nullptr),
      m_pForwardButton(nullptr),
      m_thumbImage{},
      m_backImage{},
      m_pTrack(nullptr),
      m_pThumb(nullptr),
      m_pPattern(nullptr),
      m_nThumbState(0) {}

CListScroller::~CListScroller() = default;

void CListScroller::Create(DWORD ownerId, int nWidth, int nHeight, int nOrientation) {
    m_dwOwner = ownerId;
    m_nOrientation = nOrientation;
    m_pThumb = CreateTextObject(nWidth, nHeight, kThumbColor);
    m_pTrack = CreateTextObject(nWidth, nHeight, kTrackColor);
    if (!m_pThumb || !m_pTrack) return;
    // The events below are addressed to this id and come back through OnMessage, so the scroller
    // needs its id before this point.
    const DWORD id = GetId();
    m_pThumb->SetInputEnabled(true);
    m_pThumb->BindEvent(EM_MOUSE_ENTER, id, SCROLL_THUMB_ENTER, 0, 0);
    m_pThumb->BindEvent(EM_MOUSE_LEAVE, id, SCROLL_THUMB_LEAVE, 0, 0);
    m_pThumb->BindEvent(EM_LBUTTON_DOWN, id, SCROLL_THUMB_PRESS, 0, 0);
    m_pThumb->BindEvent(EM_LBUTTON_CLICK, id, SCROLL_THUMB_CLICK, 0, 0);
    m_pThumb->BindEvent(EM_LBUTTON_DRAG, id, SCROLL_THUMB_DRAG, 0, 0);
    m_pTrack->SetInputEnabled(true);
    m_pTrack->BindEvent(EM_LBUTTON_DOWN, id, SCROLL_TRACK_PRESS, 0, 0);
    SetBody(m_pTrack, LINK_FOLLOW_ALL);
    m_pThumb->SetZ(m_pTrack->GetZ() + 0.1);
    // The thumb hangs on the track rather than on the scroller, so moving or hiding the track
    // takes it along.
    m_pTrack->AttachChild(m_pThumb, kScrollerPartLink);
    Redraw();
}

void CListScroller::SetPatternImage(ImageInfo image) {
    if (!m_pThumb) return;
    // A second call only swaps the image in the existing pattern, which keeps its place and its
    // link to the thumb.
    if (PictureObject* pic = dynamic_cast<PictureObject*>(m_pPattern)) {
        pic->SetImage(&image, true);
        return;
    }
    m_pPattern = CreatePictureObject(&image);
    if (!m_pPattern) return;
    m_pPattern->SetPos(m_pThumb->GetX(), m_pThumb->GetY());
    m_pPattern->SetZ(m_pThumb->GetZ() + 0.5);
    if (m_pThumb->IsVisible())
        m_pPattern->Show();
    else
        m_pPattern->Hide();
    m_pThumb->AttachChild(m_pPattern, kPatternLink);
    m_pPattern->Refresh();
}

Button* CListScroller::MakeButton(ImageInfo image, DWORD message) {
    if (!m_pTrack) return nullptr;
    Button* b = new Button();
    AddObject(b);
    // The click record goes straight to the owner, so an arrow press does not move the thumb by
    // itself; the owner has to answer with SetScroll.
    const MsgRecord click{m_dwOwner, message, 0, 0};
    if (!b->Create(&image, &click, 0, OF_PIXEL_HIT)) {
        // The button was already added to this control, so a failed one is removed through
        // DestroyObject. The caller's member then stays null and a later call can try again.
        DestroyObject(b, FALSE);
        return nullptr;
    }
    b->SetZ(m_pTrack->GetZ() + 0.1);
    m_pTrack->AttachChild(b, kScrollerPartLink);
    if (m_pTrack->IsVisible()) b->Show();
    return b;
}

// Up and left share m_pBackButton, down and right share m_pForwardButton. The first successful
// call wins and later ones are ignored. SetScroll then places the button, which needs a nonzero
// total; the track is not shortened until Resize runs.
void CListScroller::SetUpButton(ImageInfo image) {
    if (!IsVertical() || m_pBackButton) return;
    m_pBackButton = MakeButton(image, EM_SCROLL_UP);
    SetScroll(m_dPosition, m_dVisible, m_dTotal);
}

void CListScroller::SetDownButton(ImageInfo image) {
    if (!IsVertical() || m_pForwardButton) return;
    m_pForwardButton = MakeButton(image, EM_SCROLL_DOWN);
    SetScroll(m_dPosition, m_dVisible, m_dTotal);
}

void CListScroller::SetLeftButton(ImageInfo image) {
    if (IsVertical() || m_pBackButton) return;
    m_pBackButton = MakeButton(image, EM_SCROLL_BACK);
    SetScroll(m_dPosition, m_dVisible, m_dTotal);
}

void CListScroller::SetRightButton(ImageInfo image) {
    if (IsVertical() || m_pForwardButton) return;
    m_pForwardButton = MakeButton(image, EM_SCROLL_FORWARD);
    SetScroll(m_dPosition, m_dVisible, m_dTotal);
}

void CListScroller::SetBackImage(ImageInfo image) {
    if (!m_pTrack) return;
    m_pTrack->SetBackground(kTextObjectKey);
    m_backImage = image;
    Redraw();
}

void CListScroller::SetThumbImage(ImageInfo image) {
    if (!m_pThumb) return;
    // On a vertical bar the image sets only the thickness, and the length chosen by SetScroll is
    // kept.
    const int h = static_cast<int>(m_pThumb->GetHeight());
    m_pThumb->ResizeBuffer(image.nWidth, h);
    m_pThumb->BaseObject::Resize(image.nWidth, h);
    m_pThumb->SetBackground(kTextObjectKey);
    m_thumbImage = image;
    Redraw();
}

// Adds the buttons because they sit outside the track: a track of 100 with two buttons of 16 gives
// 132. Fractions are dropped after each step.
int CListScroller::GetTotalLength() {
    if (!m_pTrack) return 0;
    int n = static_cast<int>(Length(m_pTrack));
    if (m_pBackButton) n = static_cast<int>(n + Length(m_pBackButton));
    if (m_pForwardButton) n = static_cast<int>(n + Length(m_pForwardButton));
    return n;
}

int CListScroller::GetThumbLength() {
    return m_pThumb ? static_cast<int>(Length(m_pThumb)) : 0;
}

void CListScroller::SetScroll(double dPosition, double dVisible, double dTotal) {
    m_dPosition = dPosition;
    m_dVisible = dVisible;
    m_dTotal = dTotal;
    if (dTotal == 0 || !m_pTrack || !m_pThumb) return;
    const double trackLen = Length(m_pTrack);
    // The thumb takes the visible share of the track: 200 pixels with 10 of 40 visible gives 50.
    // With 10 of 400 the result is 5, which the minimum of 15 replaces.
    double len = trackLen * dVisible / dTotal;
    if (len < m_dMinThumb) len = m_dMinThumb;
    const int nLen = static_cast<int>(len);
    if (IsVertical()) {
        const int w = static_cast<int>(m_pThumb->GetWidth());
        m_pThumb->ResizeBuffer(w, nLen);
        m_pThumb->BaseObject::Resize(w, nLen);
    } else {
        const int h = static_cast<int>(m_pThumb->GetHeight());
        m_pThumb->ResizeBuffer(nLen, h);
        m_pThumb->BaseObject::Resize(nLen, h);
    }
    Redraw();

    // The thumb is measured again because its length was cut to whole pixels and placement must
    // use the real one.
    const double thumbLen = Length(m_pThumb), start = Start(m_pTrack), end = End(m_pTrack);
    const double range = dTotal - dVisible;
    double centre = start + thumbLen / 2;
    // The thumb can travel only trackLen - thumbLen. With start 0, track 200, thumb 50, visible
    // 10, total 40 and position 15, the centre is 25 + 150 * 15 / 30 = 100. A range of 0 or less
    // leaves the thumb at the start.
    if (range > 0) centre += (trackLen - thumbLen) * dPosition / range;
    if (centre - thumbLen / 2 < start + 1) centre = start + thumbLen / 2 + 1;
    // This limit runs last, so the end wins over the one-pixel gap at the start: a thumb of 200 in
    // a track of 200 goes from centre 100 to 101 and back to 100.
    if (centre + thumbLen / 2 > end) centre = end - thumbLen / 2;
    if (IsVertical())
        m_pThumb->SetPos(m_pTrack->GetX(), centre);
    else
        m_pThumb->SetPos(centre, m_pTrack->GetY());
    m_pThumb->Refresh();

    if (m_pBackButton) {
        // Buttons touch the track from outside: start 20 and a length of 16 put the centre at 12,
        // covering 4 to 20.
        const double c = start - Length(m_pBackButton) / 2;
        if (IsVertical())
            m_pBackButton->SetPos(m_pTrack->GetX(), c);
        else
            m_pBackButton->SetPos(c, m_pTrack->GetY());
        m_pBackButton->Refresh();
    }
    if (m_pForwardButton) {
        const double c = end + Length(m_pForwardButton) / 2;
        if (IsVertical())
            m_pForwardButton->SetPos(m_pTrack->GetX(), c);
        else
            m_pForwardButton->SetPos(c, m_pTrack->GetY());
        m_pForwardButton->Refresh();
    }
}

void CListScroller::Notify() {
    // The owner gets a copy, so it may call SetScroll while handling the record without changing
    // the values it is reading.
    double values[3] = {m_dPosition, m_dVisible, m_dTotal};
    const MsgRecord rec{m_dwOwner, EM_SCROLL_POSITION, reinterpret_cast<uintptr_t>(values),
                        static_cast<uintptr_t>(m_nOrientation)};
    SendEvent(&rec);
}

void CListScroller::DrawPart(TextObject* pCanvas, const ImageInfo& image, int nFrame) {
    pCanvas->Clear();
    if (image.pPicture) {
        // The frame is chosen on a copy, which leaves the stored skin image unchanged.
        ImageInfo frame = image;
        frame.nFrame = nFrame;
        if (IsVertical())
            pCanvas->DrawSlicedVertical(frame);
        else
            pCanvas->DrawSlicedHorizontal(frame);
    } else {
        pCanvas->DrawBorder(0, 1);
    }
    pCanvas->Refresh();
}

void CListScroller::Redraw() {
    if (m_pTrack) DrawPart(m_pTrack, m_backImage, m_backImage.nFrame);
    if (m_pThumb) DrawPart(m_pThumb, m_thumbImage, m_nThumbState);
}

// Takes effect at the next SetScroll; the present thumb is not resized here.
void CListScroller::SetMinThumbLength(double dLength) {
    m_dMinThumb = dLength;
}

// Negative when the visible part exceeds the total: visible 40 of 10 gives -30.
int CListScroller::GetMaxPosition() {
    return static_cast<int>(m_dTotal - m_dVisible);
}

int CListScroller::GetPosition() {
    return static_cast<int>(m_dPosition);
}

void CListScroller::Resize(double w, double h) {
    if (!m_pTrack) return;
    double buttons = 0;
    if (m_pBackButton) buttons += Length(m_pBackButton);
    if (m_pForwardButton) buttons += Length(m_pForwardButton);
    // Only the track is resized, so the buttons' share comes off first: a height of 200 with two
    // buttons of 16 leaves 168.
    const double along = (IsVertical() ? h : w) - buttons;
    if (along <= 0) return;
    const int nw = static_cast<int>(IsVertical() ? w : along),
              nh = static_cast<int>(IsVertical() ? along : h);
    if (nw < 1 || nh < 1) return;
    m_pTrack->ResizeBuffer(nw, nh);
    m_pTrack->BaseObject::Resize(nw, nh);
    // SetScroll returns before drawing when the total is 0, so the resized track has to be painted
    // here.
    Redraw();
    m_pTrack->Refresh();
    SetScroll(m_dPosition, m_dVisible, m_dTotal);
}

// Content no longer than the window (track length - thumb length <= 0)
// maps every drag to position 0 rather than dividing by zero.
void CListScroller::OnThumbDrag(const MsgRecord* pRecord) {
    const InputState* st = StateOf(pRecord);
    if (!st || !m_pTrack || !m_pThumb) return;
    const double p = IsVertical() ? st->y : st->x, delta = IsVertical() ? st->dy : st->dx;
    const double start = Start(m_pTrack);
    // A pointer beyond either end of the track is ignored, and the thumb stays where it was.
    if (p < start || p > End(m_pTrack)) return;
    const double range = m_dTotal - m_dVisible, free = Length(m_pTrack) - Length(m_pThumb);
    // Inverse of the placement in SetScroll: a thumb at 75 moved by 10, with start 0, range 30 and
    // 150 pixels free, gives 85 * 30 / 150 = 17. Fractions are kept, so slow drags are not lost to
    // rounding.
    double pos = free > 0 ? (Start(m_pThumb) + delta - start) * range / free : 0;
    if (pos > range) pos = range;
    // Testing for below 0 last matters when range is negative, since the line above may have set
    // pos to that negative range.
    if (pos < 0 || range < 0) pos = 0;
    SetScroll(pos, m_dVisible, m_dTotal);
    Notify();
}

// The pressed point becomes the start of the visible window. A track of no
// length ignores the press.
void CListScroller::OnTrackPress(const MsgRecord* pRecord) {
    const InputState* st = StateOf(pRecord);
    if (!st || !m_pTrack) return;
    const double trackLen = Length(m_pTrack);
    if (trackLen <= 0) return;
    const double p = IsVertical() ? st->y : st->x;
    const double range = m_dTotal - m_dVisible;
    // Scaled by the total, not the range: pressing at 100 on a track of 200 with total 40 gives
    // 20. Pressing at 180 gives 36, which is cut to 30 when 10 are visible.
    double pos = std::trunc((p - Start(m_pTrack)) * m_dTotal / trackLen);
    if (pos > range) pos = std::trunc(range);
    if (pos < 0 || range < 0) pos = 0;
    SetScroll(pos, m_dVisible, m_dTotal);
    Notify();
}

DWORD CListScroller::OnMessage(MsgRecord* pRecord) {
    if (!pRecord) return 1;
    switch (pRecord->message) {
        case SCROLL_THUMB_ENTER:
        // A completed click returns the thumb from pressed to the pointer-over frame, not to
        // normal.
        case SCROLL_THUMB_CLICK:
            m_nThumbState = 1;
            Redraw();
            return 1;
        case SCROLL_THUMB_LEAVE:
            m_nThumbState = 0;
            Redraw();
            return 1;
        case SCROLL_THUMB_PRESS:
            m_nThumbState = 2;
            Redraw();
            return 1;
        case SCROLL_THUMB_DRAG:
            OnThumbDrag(pRecord);
            return 1;
        case SCROLL_TRACK_PRESS:
            OnTrackPress(pRecord);
            return 1;
        default:
            return Control::OnMessage(pRecord);
    }
}
