// Tooltip: a small framed text shown over a target while the pointer is on
// it. It shows at once when the pointer enters the target and fades in over
// five action ticks; it goes at once when the pointer leaves or presses the
// target, and shows again on the next entry.
#pragma once

#include <vector>

#include "engine/controls/Control.h"

class TextObject;

class Tooltip : public Control {
public:
    Tooltip();
    ~Tooltip() override;

    // Makes the canvas (the body) when registered.
    void OnCreate() override;
    DWORD OnMessage(MsgRecord* pRecord) override;

    // The text is drawn as it stands, never as markup (hints show players'
    // names). Nothing for a null text.
    virtual void SetText(const char* pszText, int nMaxWidth);
    // Shown while the pointer rests over the target (which takes input from
    // then on), until it leaves or presses it.
    virtual void Attach(BaseObject* pTarget, const char* pszText, int nMaxWidth);
    virtual void FadeIn(double dStep, bool bHideAfter);
    virtual void HideNow();
    virtual void DrawFrame();
    // Its left edge on the target's centre line, its bottom on the target's
    // top, kept inside the view.
    virtual void PlaceNear(BaseObject* pTarget);
    // Sizes the canvas for the text; the margin (3), or 0 without a canvas.
    virtual int Measure(const char* pszText, int nMaxWidth);
    virtual TextObject* GetCanvas() { return m_pCanvas; }

private:
    // The attached target with that address, still registered; else null.
    BaseObject* FindTarget(uintptr_t address);

    TextObject* m_pCanvas;
    std::vector<DWORD> m_targets;
};
