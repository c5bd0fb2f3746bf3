/*
 * Builds a track with a thumb on it and converts between scroll positions and thumb places in both
 * directions. SetScrollInfo turns position, page and total into the thumb's length and place and
 * sets the end buttons against the track. Mouse input on the parts comes back to OnMessage, where
 * a drag or track press is turned into a position, passed through SetScrollInfo and then reported
 * to the owner. Create has to come first, since the other methods work on the parts it makes.
 * Coordinates run along the axis chosen by m_nVertical.
 */
#include "engine/controls/richtext/ScrollBar.h"

#include <cmath>

#include "engine/controls/Button.h"
#include "engine/core/InputState.h"
#include "engine/graphics/PictureObject.h"
#include "engine/graphics/TextObject.h"

namespace {
constexpr COLORREF kThumbColor = 0x808080;
constexpr COLORREF kTrackColor = 0x808040;
constexpr DWORD kThumbLink = 0x1bc0ab;
constexpr DWORD kGripLink = 0x1980a2;
// The thumb's link without size and scale: the track's new length must not stretch the buttons.
constexpr DWORD kButtonLink = kThumbLink & ~0xc0u;

// A part without a picture is drawn as a plain border instead.
bool HasImage(const ImageInfo& info) {
    return info.pPicture != nullptr;
}
}  // namespace

// The parts stay null until Create, which is why the public methods test for them. The shortest
// thumb is 15 long unless SetMinThumbLength changes it.
ScrollBar::ScrollBar()
    : m_owner(0),
      m_nVertical(1),
      m_nUserWord(0),
      m_dPosition(0),
      m_dPage(0),
      m_dTotal(0),
      m_dMinThumb(15.0),
      m_dStep(0),
      m_pFirst(nullptr),
      m_pSecond(nullptr),
      m_pThumb(nullptr),
      m_pTrack(nullptr),
      m_pGrip(nullptr) {}

ScrollBar::~ScrollBar() = default;

// This and the next two read m_pTrack without a test, so callers have to check it first.
double ScrollBar::TrackStart() {
    return m_nVertical ? m_pTrack->GetTop() : m_pTrack->GetLeft();
}
double ScrollBar::TrackEnd() {
    return m_nVertical ? m_pTrack->GetBottom() : m_pTrack->GetRight();
}
double ScrollBar::TrackLength() {
    return m_nVertical ? m_pTrack->GetHeight() : m_pTrack->GetWidth();
}

void ScrollBar::Create(DWORD owner, int nWidth, int nHeight, int bVertical, int nUserWord) {
    m_owner = owner;
    m_nVertical = bVertical;
    m_nUserWord = nUserWord;
    const DWORD id = GetId();
    m_pThumb = CreateTextObject(nWidth, nHeight, kEngineColorKey);
    m_pTrack = CreateTextObject(nWidth, nHeight, kEngineColorKey);
    // If either object could not be made the bar gets no body and no bindings.
    if (!m_pThumb || !m_pTrack) return;
    m_pThumb->SetBackground(kThumbColor);
    static constexpr struct {
        DWORD trigger;
        DWORD message;
    } kThumbBindings[] = {{EM_MOUSE_ENTER, kScrollThumbEnter},
                          {EM_MOUSE_LEAVE, kScrollThumbLeave},
                          {EM_LBUTTON_DOWN, kScrollThumbPress},
                          {EM_LBUTTON_CLICK, kScrollThumbClick},
                          {EM_LBUTTON_DRAG, kScrollThumbDrag}};
    // The parts report to the bar's own id, so their input arrives in OnMessage and not at the
    // owner.
    for (const auto& b : kThumbBindings) m_pThumb->BindEvent(b.trigger, id, b.message, 0, 0);
    m_pTrack->SetBackground(kTrackColor);
    m_pTrack->BindEvent(EM_LBUTTON_DOWN, id, kScrollTrackPress, 0, 0);
    SetBody(m_pTrack, LINK_FOLLOW_ALL);
    // Slightly above the track, so the thumb is not hidden behind it.
    m_pThumb->SetZ(m_pTrack->GetZ() + 0.1);
    m_pTrack->AttachChild(m_pThumb, kThumbLink);
    Redraw();
}

// Clears and repaints both parts at their present size, so it has to follow each change of a
// buffer, picture or frame.
void ScrollBar::Redraw() {
    if (!m_pTrack || !m_pThumb) return;
    m_pTrack->Clear();
    if (!HasImage(m_backImage))
        m_pTrack->DrawBorder(0, 1);
    else if (m_nVertical)
        m_pTrack->DrawSlicedVertical(m_backImage);
    else
        m_pTrack->DrawSlicedHorizontal(m_backImage);
    m_pThumb->Clear();
    if (!HasImage(m_thumbImage))
        m_pThumb->DrawBorder(0, 1);
    else if (m_nVertical)
        m_pThumb->DrawSlicedVertical(m_thumbImage);
    else
        m_pThumb->DrawSlicedHorizontal(m_thumbImage);
    m_pTrack->Refresh();
    m_pThumb->Refresh();
}

// Zero or less is ignored; callers inside the bar pass -1.0 to SetScrollInfo to keep the step they
// have.
void ScrollBar::SetStep(double d) {
    if (d > 0.0) m_dStep = d;
}

void ScrollBar::SetScrollInfo(double dPosition, double dPage, double dTotal, double dStep) {
    m_dPosition = dPosition;
    m_dPage = dPage;
    m_dTotal = dTotal;
    // The values are stored before this test, so a later Resize can still use them. With a total
    // of 0 the thumb stays as it was, and the divisions below are avoided.
    if (dTotal == 0.0 || !m_pTrack) return;
    SetStep(dStep);
    const double trackLength = TrackLength();
    // The thumb takes the page's share of the track: length 200, page 50 and total 400 give 25.
    // With a total of 4000 it would be 2.5, which is raised to the minimum.
    double thumb = trackLength * dPage / dTotal;
    if (thumb < m_dMinThumb) thumb = m_dMinThumb;
    const double breadth = m_nVertical ? m_pThumb->GetWidth() : m_pThumb->GetHeight();
    if (m_nVertical) {
        m_pThumb->ResizeBuffer(static_cast<int>(breadth), static_cast<int>(thumb));
        m_pThumb->SetSize(breadth, thumb);
    } else {
        m_pThumb->ResizeBuffer(static_cast<int>(thumb), static_cast<int>(breadth));
        m_pThumb->SetSize(thumb, breadth);
    }
    Redraw();
    const double start = TrackStart();
    const double end = TrackEnd();
    double centre;
    // Everything fits on one page: the formula below would divide by zero, so the thumb is set
    // against the far end.
    if (dTotal == dPage) {
        centre = end - thumb / 2;
    } else {
        // Spreads the scrollable range over the room the thumb leaves free. For a track of 200
        // starting at 10, a thumb of 25, page 50, total 400 and position 175: 175 * 175 / 350 + 10
        // + 12.5 = 110, the middle of the track.
        centre = (trackLength - thumb) * dPosition / (dTotal - dPage) + start + thumb / 2;
        // One pixel clear of the first end; the thumb may touch the second.
        if (centre - thumb / 2 < start + 1) centre = start + 1 + thumb / 2;
        // Tested second, so the far end wins when the thumb fills the track and both limits cannot
        // hold.
        if (centre + thumb / 2 > end) centre = end - thumb / 2;
    }
    if (m_nVertical)
        m_pThumb->SetPos(m_pTrack->GetX(), centre);
    else
        m_pThumb->SetPos(centre, m_pTrack->GetY());
    m_pThumb->Refresh();
    // SetPos takes a centre, so half a button's length beyond the track's end makes the two edges
    // meet.
    if (m_pFirst) {
        if (m_nVertical)
            m_pFirst->SetPos(m_pTrack->GetX(), start - m_pFirst->GetHeight() / 2);
        else
            m_pFirst->SetPos(start - m_pFirst->GetWidth() / 2, m_pTrack->GetY());
        m_pFirst->Refresh();
    }
    if (m_pSecond) {
        if (m_nVertical)
            m_pSecond->SetPos(m_pTrack->GetX(), end + m_pSecond->GetHeight() / 2);
        else
            m_pSecond->SetPos(end + m_pSecond->GetWidth() / 2, m_pTrack->GetY());
        m_pSecond->Refresh();
    }
}

void ScrollBar::NotifyOwner() {
    // The record carries the address of this local array, which is gone once the function returns.
    // A receiver has to copy the three values while it handles the message.
    double values[3] = {m_dPosition, m_dPage, m_dTotal};
    MsgRecord rec{m_owner, EM_SCROLL_POSITION, reinterpret_cast<uintptr_t>(values), 0};
    SendEvent(&rec);
}

// Picks the frame of the thumb's picture: 0 at rest, 1 under the pointer, 2 pressed. Without a
// picture the look stays the same.
void ScrollBar::SetThumbState(int n) {
    m_thumbImage.nFrame = n;
    Redraw();
}

void ScrollBar::DragStep(const MsgRecord* pRecord) {
    const InputState* in = reinterpret_cast<const InputState*>(pRecord->param2);
    if (!in || !m_pTrack || m_dTotal == 0.0) return;
    const double along = Along(in->x, in->y);
    // Movement beyond the track's ends is ignored, so the thumb waits until the pointer is back.
    if (along < TrackStart() || along > TrackEnd()) return;
    const double thumbStart = m_nVertical ? m_pThumb->GetTop() : m_pThumb->GetLeft();
    const double thumb = m_nVertical ? m_pThumb->GetHeight() : m_pThumb->GetWidth();
    const double room = TrackLength() - thumb;
    // A thumb that fills the track has nowhere to go, and the division below would fail.
    if (room <= 0) return;
    // The reverse of the formula in SetScrollInfo. With track start 10, room 175, page 50 and
    // total 400, a thumb at 97.5 moved by 17.5 gives 350 * 105 / 175 = 210.
    double pos = (m_dTotal - m_dPage) * (thumbStart + Along(in->dx, in->dy) - TrackStart()) / room;
    if (pos < 0) pos = 0;
    if (pos > m_dTotal - m_dPage) pos = m_dTotal - m_dPage;
    SetScrollInfo(pos, m_dPage, m_dTotal, -1.0);
    NotifyOwner();
}

void ScrollBar::TrackPress(const MsgRecord* pRecord) {
    const InputState* in = reinterpret_cast<const InputState*>(pRecord->param2);
    if (!in || !m_pTrack || TrackLength() <= 0) return;
    // The point pressed is taken as a share of the whole total and cut to a whole number: 100
    // along a track of 200 with total 400 gives 200. The limit below then leaves a full page after
    // the position.
    double pos = std::trunc((Along(in->x, in->y) - TrackStart()) * m_dTotal / TrackLength());
    if (pos < 0) pos = 0;
    if (pos > m_dTotal - m_dPage) pos = std::trunc(m_dTotal - m_dPage);
    SetScrollInfo(pos, m_dPage, m_dTotal, -1.0);
    NotifyOwner();
}

DWORD ScrollBar::OnMessage(MsgRecord* pRecord) {
    switch (pRecord->message) {
        case kScrollThumbEnter:
            SetThumbState(1);
            return 1;
        case kScrollThumbLeave:
            SetThumbState(0);
            return 1;
        case kScrollThumbPress:
            SetThumbState(2);
            return 1;
        case kScrollThumbClick:
            SetThumbState(1);
            return 1;
        case kScrollThumbDrag:
            DragStep(pRecord);
            return 1;
        case kScrollTrackPress:
            TrackPress(pRecord);
            return 1;
        default:
            return Control::OnMessage(pRecord);
    }
}

void ScrollBar::SetBackImage(ImageInfo info) {
    if (m_pTrack) m_pTrack->SetBackground(kEngineColorKey);
    m_backImage = info;
    Redraw();
}

void ScrollBar::SetThumbImage(ImageInfo info) {
    if (!m_pThumb) return;
    // The length along the axis is kept. The new breadth lasts, because SetScrollInfo reads it
    // back from the thumb.
    const double along = m_nVertical ? m_pThumb->GetHeight() : m_pThumb->GetWidth();
    // The frame width is the thumb's breadth for both orientations.
    if (m_nVertical) {
        m_pThumb->ResizeBuffer(info.nWidth, static_cast<int>(along));
        m_pThumb->SetSize(info.nWidth, along);
    } else {
        m_pThumb->ResizeBuffer(static_cast<int>(along), info.nWidth);
        m_pThumb->SetSize(along, info.nWidth);
    }
    m_pThumb->SetBackground(kEngineColorKey);
    m_thumbImage = info;
    Redraw();
}

void ScrollBar::SetPatternImage(ImageInfo info) {
    if (!m_pThumb) return;
    // A later call changes the picture of the existing grip, so there is one grip at most.
    if (m_pGrip) {
        m_pGrip->SetImage(&info, true);
        return;
    }
    m_pGrip = dynamic_cast<PictureObject*>(CreatePictureObject(&info));
    if (!m_pGrip) return;
    m_pGrip->SetPos(m_pThumb->GetX(), m_pThumb->GetY());
    m_pGrip->SetZ(m_pThumb->GetZ() + 0.5);
    if (m_pThumb->IsVisible()) m_pGrip->Show();
    m_pGrip->Refresh();
    m_pThumb->AttachChild(m_pGrip, kGripLink);
}

Button* ScrollBar::MakeButton(const ImageInfo& info, DWORD message) {
    if (!m_pTrack) return nullptr;
    Button* button = new Button();
    AddObject(button);
    // Addressed to the owner, so a button's click does not pass through this bar's OnMessage.
    const MsgRecord click{m_owner, message, 0, 0};
    button->Create(&info, &click, 0, 4);
    button->SetZ(m_pTrack->GetZ() + 0.1);
    m_pTrack->AttachChild(button, kButtonLink);
    SetScrollInfo(m_dPosition, m_dPage, m_dTotal, -1.0);
    return button;
}

void ScrollBar::SetUpButton(ImageInfo info) {
    // The four setters share two slots, the first at the track's start and the second at its end.
    // A setter for the other orientation does nothing.
    if (m_nVertical) m_pFirst = MakeButton(info, EM_SCROLL_UP);
}
void ScrollBar::SetDownButton(ImageInfo info) {
    if (m_nVertical) m_pSecond = MakeButton(info, EM_SCROLL_DOWN);
}
void ScrollBar::SetLeftButton(ImageInfo info) {
    if (!m_nVertical) m_pFirst = MakeButton(info, EM_SCROLL_LEFT);
}
void ScrollBar::SetRightButton(ImageInfo info) {
    if (!m_nVertical) m_pSecond = MakeButton(info, EM_SCROLL_RIGHT);
}

void ScrollBar::Resize(double w, double h) {
    if (!m_pTrack) return;
    // The size given covers the buttons too, and the track gets the rest: height 200 with two
    // buttons of 16 leaves 168. If nothing is left, the old size stays.
    int length = static_cast<int>(m_nVertical ? h : w);
    for (Button* b : {m_pFirst, m_pSecond})
        if (b) length -= static_cast<int>(m_nVertical ? b->GetHeight() : b->GetWidth());
    if (length <= 0) return;
    if (m_nVertical) {
        m_pTrack->ResizeBuffer(static_cast<int>(w), length);
        m_pTrack->SetSize(w, length);
    } else {
        m_pTrack->ResizeBuffer(length, static_cast<int>(h));
        m_pTrack->SetSize(length, h);
    }
    m_pTrack->Refresh();
    Redraw();
    // The stored values are applied again to fit thumb and buttons to the new track length.
    SetScrollInfo(m_dPosition, m_dPage, m_dTotal, -1.0);
}

// The counterpart of Resize: the track's 168 plus two buttons of 16 gives 200 again.
int ScrollBar::GetTotalLength() {
    if (!m_pTrack) return 0;
    int n = static_cast<int>(TrackLength());
    for (Button* b : {m_pFirst, m_pSecond})
        if (b) n = static_cast<int>(n + (m_nVertical ? b->GetHeight() : b->GetWidth()));
    return n;
}

int ScrollBar::GetThumbLength() {
    if (!m_pThumb) return 0;
    return static_cast<int>(m_nVertical ? m_pThumb->GetHeight() : m_pThumb->GetWidth());
}
