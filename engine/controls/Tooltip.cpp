/*
 * Shows one framed canvas of text beside whichever attached object the pointer enters. Attach
 * draws the text and adds bindings to the target, which send the pointer's events back to this
 * control as EM_SHOW and EM_HIDE records. OnMessage turns a show record into a live target, then
 * places the canvas and fades it in; a hide record stops the fade at once. All targets share the
 * one canvas, so the text of the latest SetText or Attach shows over each of them. The control has
 * to be registered before Attach, because the canvas is made in OnCreate and the records carry its
 * id.
 */
#include "engine/controls/Tooltip.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/controls/PlainText.h"
#include "engine/graphics/TextObject.h"

namespace {
constexpr COLORREF kTooltipFrame = 0xe7bfc8;
constexpr int kTooltipMargin = 3;
}  // namespace

Tooltip::Tooltip() : m_pCanvas(nullptr) {}

Tooltip::~Tooltip() = default;

void Tooltip::OnCreate() {
    m_pCanvas = CreateTextObject(10, 10, 0xffffff);
    if (!m_pCanvas) return;
    m_pCanvas->SetTopmost();
    m_pCanvas->SetTextFont(12, 400, "宋体");
    m_pCanvas->SetTextColor(0, 1.0);
    m_pCanvas->Refresh();
    SetBody(m_pCanvas, LINK_FOLLOW_ALL);
}

int Tooltip::Measure(const char* pszText, int nMaxWidth) {
    if (!m_pCanvas || !pszText) return 0;
    FontDesc desc;
    m_pCanvas->GetFontDesc(&desc);
    // Half the font height is reckoned per byte: 10 bytes at height 12 give 60 pixels, or
    // nMaxWidth if that is smaller. The product is 64-bit so that a long text cannot overflow
    // before the minimum is taken.
    const long long estimate =
        static_cast<long long>(std::strlen(pszText)) * static_cast<long long>(desc.nHeight) / 2;
    const int width = static_cast<int>(std::min<long long>(nMaxWidth, estimate));
    const int height = m_pCanvas->MeasureTextHeight(pszText, width) + 2 * kTooltipMargin;
    // Drawing buffer and object get the same size, margin on both sides: a text width of 60 makes
    // both 66 wide.
    m_pCanvas->ResizeBuffer(width + 2 * kTooltipMargin, height);
    m_pCanvas->BaseObject::Resize(width + 2 * kTooltipMargin, height);
    m_pCanvas->SetMargins(kTooltipMargin, kTooltipMargin);
    return kTooltipMargin;
}

void Tooltip::DrawFrame() {
    if (!m_pCanvas) return;
    m_pCanvas->Clear();
    m_pCanvas->DrawBorder(kTooltipFrame, 1);
}

void Tooltip::SetText(const char* pszText, int nMaxWidth) {
    if (!pszText) return;
    const std::string plain = MJ_PlainCanvasText(pszText);
    // The order matters: Measure sizes the canvas, DrawFrame clears it, and only then can the text
    // be drawn without being wiped.
    const int m = Measure(plain.c_str(), nMaxWidth);
    DrawFrame();
    if (!m_pCanvas) return;
    m_pCanvas->DrawText(m, m, plain.c_str());
    m_pCanvas->Refresh();
}

void Tooltip::Attach(BaseObject* pTarget, const char* pszText, int nMaxWidth) {
    if (!pTarget) return;
    SetText(pszText, nMaxWidth);
    // The target's address travels in param1, where OnMessage hands it to FindTarget.
    const MsgRecord show{GetId(), EM_SHOW, reinterpret_cast<uintptr_t>(pTarget), 0};
    const MsgRecord hide{GetId(), EM_HIDE, 0, 0};
    pTarget->AddBinding(EM_MOUSE_ENTER, &show);
    pTarget->AddBinding(EM_MOUSE_LEAVE, &hide);
    // A press acts on the target: the hint has done its work, and would
    // otherwise cover what the press opens (a menu, a panel) just above it.
    pTarget->AddBinding(EM_LBUTTON_DOWN, &hide);
    // Each id is kept once, however often the same target is attached.
    if (std::find(m_targets.begin(), m_targets.end(), pTarget->GetId()) == m_targets.end())
        m_targets.push_back(pTarget->GetId());
}

BaseObject* Tooltip::FindTarget(uintptr_t address) {
    // The address travels in a posted record: a target destroyed before the
    // record arrives is not followed.
    for (DWORD id : m_targets) {
        BaseObject* obj = FindObjectById(id);
        // The address is only compared, not followed; the pointer used afterwards is the one
        // looked up by id.
        if (obj && reinterpret_cast<uintptr_t>(obj) == address) return obj;
    }
    return nullptr;
}

void Tooltip::PlaceNear(BaseObject* pTarget) {
    if (!pTarget) return;
    const double hw = GetWidth() / 2, hh = GetHeight() / 2;
    // Positions are centres: a target at x 100 and a tooltip 60 wide give x 130, so the left edge
    // lies at 100.
    double x = static_cast<int>(pTarget->GetX() + hw);
    double y = static_cast<int>(pTarget->GetTop() - hh);
    const double view = GetViewWidth();
    // The right edge is corrected before the left, so a tooltip wider than the view keeps its
    // beginning visible.
    if (x + hw > view) x = view - hw;
    if (x - hw < 0) x = hw;
    if (y - hh < 0) y = hh;
    BringToFront();
    SetPos(x, y);
    Refresh();
}

void Tooltip::FadeIn(double dStep, bool bHideAfter) {
    // Fades or delayed hides still pending from an earlier call must not act on the new showing.
    // Opacity restarts at 0 only from hidden; a visible tooltip fades on from where it is.
    StopActionsOf(GetId());
    if (!IsVisible()) {
        SetOpacity(0.0);
        Show();
    }
    BeginActionGroup();
    FadeTo(this, dStep, 1.0, static_cast<DWORD>(GetMinActionInterval()), nullptr);
    if (bHideAfter) {
        NextActionGroup();
        ShowLater(this, FALSE, nullptr);
    }
    EndActionGroup();
}

void Tooltip::HideNow() {
    StopActionsOf(GetId());
    Hide();
    Refresh();
}

DWORD Tooltip::OnMessage(MsgRecord* pRecord) {
    if (!pRecord) return 1;
    switch (pRecord->message) {
        case EM_SHOW:
            if (BaseObject* target = FindTarget(pRecord->param1)) {
                PlaceNear(target);
                FadeIn(0.2, false);
            }
            return 1;
        case EM_HIDE:
            HideNow();
            return 1;
        default:
            return Control::OnMessage(pRecord);
    }
}
