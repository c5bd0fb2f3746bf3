/*
 * Keeps one value from 0.0 to 1.0 and draws the fill and the thumb from it. SetValue, glide ticks,
 * thumb drags and bar presses change m_dValue and then call Draw, which clamps it and places the
 * pieces. Pointer events and timer ticks arrive in OnMessage as the slider's private records, and
 * the listener is told from there. Create comes first, then SetThumb, then SetMouseControl, as the
 * later two return early without the pieces made before them.
 */
#include "engine/controls/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/EngineProps.h"
#include "engine/core/InputState.h"
#include "engine/graphics/PictureObject.h"
#include "engine/graphics/TextObject.h"

Slider::Slider()
    : m_fillImage{},
      m_pCaption(nullptr),
      m_pFill(nullptr),
      m_pThumb(nullptr),
      m_endMessage{},
      m_generation(0),
      m_dwListener(0),
      m_dwDragging(0),
      m_dValue(0.0),
      m_dTarget(0.0),
      m_dStep(0.01),
      m_nInterval(100) {}

Slider::~Slider() = default;

void Slider::Create(ImageInfo trackImage, ImageInfo fillImage, double dValue) {
    BaseObject* track = CreatePictureObject(&trackImage);
    if (!track) return;
    SetBody(track, LINK_FOLLOW_ALL);
    m_fillImage = fillImage;
    // The canvas gets the full size of the fill image whatever the value is; only the picture
    // drawn into it is cut. Its width can therefore serve as the scale for drags and presses.
    m_pFill = CreateTextObject(static_cast<int>(fillImage.nWidth), static_cast<int>(fillImage.nHeight),
                               kTextObjectKey);
    if (m_pFill) {
        m_pFill->SetPos(track->GetX(), track->GetY());
        m_pFill->SetZ(track->GetZAbove());
        track->AttachChild(m_pFill, LINK_FOLLOW_ALL);
    }
    SetValue(dValue);
}

void Slider::SetThumb(ImageInfo thumbImage, DWORD listener) {
    if (!m_pBody || !m_pFill) return;
    if (!m_pThumb) {
        m_pThumb = dynamic_cast<PictureObject*>(CreatePictureObject(&thumbImage));
        if (!m_pThumb) return;
    } else {
        // A later call swaps the picture of the existing thumb and goes on to take the new
        // listener.
        m_pThumb->SetImage(&thumbImage, true);
    }
    m_pThumb->SetZ(m_pFill->GetZ() + 0.01);
    // A thumb added while the slider is already on screen has missed Show, so its frames are
    // started here.
    if (IsVisible()) {
        m_pThumb->Show();
        PlayFrames(m_pThumb, 0, -1, static_cast<int>(m_pThumb->GetFrame()), 0, nullptr);
    }
    m_pThumb->Refresh();
    m_pBody->AttachChild(m_pThumb, LINK_FOLLOW_ALL);
    m_dwListener = listener;
    Draw();
}

void Slider::SetValue(double v) {
    // While the user holds the thumb, an update from the program would pull it away from the
    // pointer.
    if (m_dwDragging) return;
    // Only the upper end is cut here; Draw's clamp takes care of values below 0.0.
    m_dValue = v > 1.0 ? 1.0 : v;
    Draw();
    m_endMessage = MsgRecord{};
}

// The tick carries the current generation, by which OnMessage tells it from a tick of an earlier
// glide. A negative interval becomes 0, since the cast to DWORD would turn it into a very long
// wait.
void Slider::ScheduleTick() {
    const MsgRecord tick{GetId(), kGlideTick, static_cast<uintptr_t>(m_generation), 0};
    AddTimedEvent(static_cast<DWORD>(m_nInterval > 0 ? m_nInterval : 0), &tick);
}

void Slider::GlideTo(double dTarget, double dStep, int nInterval, const MsgRecord* pEnd) {
    m_endMessage = pEnd ? *pEnd : MsgRecord{};
    m_dStep = std::fabs(dStep);
    // A step of 0 would never bring the value nearer, and the ticks would go on without end.
    if (m_dStep == 0.0) m_dStep = 0.01;
    m_dTarget = dTarget;
    m_nInterval = nInterval;
    // Outdates the tick still pending from a running glide: if that one carries 103, the
    // generation becomes 203 and the old tick no longer matches.
    m_generation += 100;
    ScheduleTick();
}

void Slider::Draw() {
    m_dValue = std::clamp(m_dValue, 0.0, 1.0);
    if (!m_pFill) return;
    m_pFill->Clear();
    // The fraction is dropped: 0.25 of a fill 150 wide is 37.5 and draws 37. The thumb is placed
    // by the same w, so it stays on the edge of the fill.
    const int w = static_cast<int>(m_dValue * m_fillImage.nWidth);
    if (w > 0) {
        ImageInfo cut = m_fillImage;
        cut.nWidth = w;  // the left part of the frame, not stretched
        m_pFill->DrawImage(&cut, 0, 0, w, 0, 0.0, 1.0);
    }
    m_pFill->Refresh();
    if (m_pThumb) {
        m_pThumb->SetPos(m_pFill->GetLeft() + w, m_pFill->GetY());
        m_pThumb->Refresh();
    }
}

// Makes the caption on first use and hands out the same one afterwards; null before Create has
// made the fill.
TextObject* Slider::MakeCaption() {
    if (m_pCaption || !m_pFill) return m_pCaption;
    const int w = m_pFill->GetFrameWidth(), h = m_pFill->GetFrameHeight();
    m_pCaption = CreateTextObject(w, h, kTextObjectKey);
    if (!m_pCaption) return nullptr;
    m_pCaption->SetZ(m_pFill->GetZAbove());
    m_pCaption->SetPos(GetX(), GetY());
    // At most two thirds of the bar's height, so a bar 30 high takes a font of 20 even if the
    // property asks for more.
    const int size = std::min(GetIntProperty(PROP_FONT_SIZE), h * 2 / 3);
    m_pCaption->SetTextFont(size, 400, "宋体");
    if (m_pFill->IsVisible()) m_pCaption->Show();
    m_pFill->AttachChild(m_pCaption, LINK_FOLLOW_ALL);
    m_pCaption->Refresh();
    return m_pCaption;
}

TextObject* Slider::GetCaption() {
    return MakeCaption();
}

void Slider::SetCaptionText(const char* pszText, COLORREF colour, int nSize) {
    TextObject* caption = MakeCaption();
    if (!caption) return;
    FontDesc desc;
    caption->GetFontDesc(&desc);
    // The size is put back after drawing, so nSize holds for this text only.
    const int kept = desc.nHeight;
    if (nSize != 0) caption->SetTextFont(nSize, 400, "宋体");
    caption->SetTextColor(colour, 1.0);
    caption->Clear();
    caption->DrawTextCentred(caption->GetFrameWidth() / 2, caption->GetFrameHeight() / 2,
                             pszText ? pszText : "");
    caption->SetTextFont(kept, 400, "宋体");
    caption->Refresh();
}

void Slider::SetMouseControl(bool bEnable) {
    if (!m_pThumb || !m_pFill || !m_pBody) return;
    const DWORD id = GetId();
    if (bEnable) {
        m_pThumb->BindEvent(EM_LBUTTON_DRAG, id, kThumbDragged, 0, 0);
        // The release ends the drag wherever the pointer is: a click needs
        // it over the thumb, which a drag past either end leaves behind.
        m_pThumb->BindEvent(EM_LBUTTON_UP, id, kThumbReleased, 0, 0);
        m_pFill->BindEvent(EM_LBUTTON_DOWN, id, kBarPressed, 0, 0);
        m_pBody->BindEvent(EM_LBUTTON_DOWN, id, kBarPressed, 0, 0);
    } else {
        m_pThumb->UnbindEvent(EM_LBUTTON_DRAG);
        m_pThumb->UnbindEvent(EM_LBUTTON_UP);
        m_pFill->UnbindEvent(EM_LBUTTON_DOWN);
        m_pBody->UnbindEvent(EM_LBUTTON_DOWN);
    }
}

void Slider::Show() {
    Control::Show();
    if (m_pThumb) PlayFrames(m_pThumb, 0, -1, static_cast<int>(m_pThumb->GetFrame()), 0, nullptr);
}

void Slider::Hide() {
    Control::Hide();
    if (m_pThumb) StopActionsOf(m_pThumb->GetId());
}

// The callers check m_pFill first. An x beyond either end gives 0.0 or 1.0, and a fill without
// width gives 0.0 instead of a division by zero.
double Slider::ValueAt(double x) {
    const double left = m_pFill->GetLeft(), width = m_pFill->GetWidth();
    if (width <= 0) return 0.0;
    return (std::clamp(x, left, m_pFill->GetRight()) - left) / width;
}

DWORD Slider::OnMessage(MsgRecord* pRecord) {
    if (!pRecord) return 1;
    const InputState* st = reinterpret_cast<const InputState*>(pRecord->param2);
    switch (pRecord->message) {
        case kThumbDragged: {
            if (!st || !m_pThumb || !m_pFill) return 1;
            m_dwDragging = 1;
            const double left = m_pFill->GetLeft(), width = m_pFill->GetWidth();
            // With the fill from 100 to 300, a thumb at 150 dragged by 25 comes to 175: the value
            // is 0.375 and the listener gets 75, 0 and 200.
            const double x = std::clamp(m_pThumb->GetX() + st->dx, left, m_pFill->GetRight());
            m_dValue = width > 0 ? (x - left) / width : 0.0;
            Draw();
            // A local array, so the listener must read it during the delivery and not keep the
            // pointer.
            double position[3] = {x - left, 0.0, width};
            const MsgRecord rec{m_dwListener, EM_SCROLL_POSITION, reinterpret_cast<uintptr_t>(position), 0};
            SendEvent(&rec);
            return 1;
        }
        case kGlideTick: {
            if (pRecord->param1 != static_cast<uintptr_t>(m_generation & 0xffffffffu) ||
                (m_generation >> 32) != 0)
                return 1;
            // From 0.0 to 0.6 in steps of 0.25 the ticks give 0.25 and 0.5; the remaining 0.1 is
            // less than a step, so the third tick lands on the target itself and sends the end
            // record.
            if (std::fabs(m_dTarget - m_dValue) >= m_dStep) {
                m_dValue += m_dTarget > m_dValue ? m_dStep : -m_dStep;
                Draw();
                ++m_generation;
                ScheduleTick();
            } else {
                m_dValue = m_dTarget;
                Draw();
                // Copied and cleared before the send, so that a glide started by the receiver
                // meanwhile keeps its own end record.
                const MsgRecord end = m_endMessage;
                m_endMessage = MsgRecord{};
                SendEvent(&end);
            }
            return 1;
        }
        case kThumbReleased: {
            m_dwDragging = 0;
            const MsgRecord rec{m_dwListener, EM_SLIDER_VALUE, reinterpret_cast<uintptr_t>(&m_dValue), 0};
            SendEvent(&rec);
            return 1;
        }
        case kBarPressed: {
            if (!st || !m_pFill) return 1;
            m_dValue = ValueAt(st->x);
            Draw();
            const MsgRecord rec{m_dwListener, EM_SLIDER_VALUE, reinterpret_cast<uintptr_t>(&m_dValue), 0};
            SendEvent(&rec);
            return 1;
        }
        default:
            Control::OnMessage(pRecord);
            return 1;
    }
}
