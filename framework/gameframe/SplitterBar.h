// CSplitterBar: the bar between the game view and the side panels, which the
// frame constructs. Its drawing and arrow button arrive with the frame work.
#pragma once

#include "engine/objects/GameObject.h"

class CSplitterBar : public GameObject {
public:
    CSplitterBar() = default;
    ~CSplitterBar() override = default;

    // Lays out the bar's body and arrow button over its current size and place.
    virtual void Layout() {}
    virtual void SetCollapsed(BOOL bCollapsed) { m_bCollapsed = bCollapsed; }
    // 1 while the side panels are shown.
    virtual BOOL IsExpanded() { return m_bCollapsed ? FALSE : TRUE; }

protected:
    BOOL m_bCollapsed = FALSE;
};
