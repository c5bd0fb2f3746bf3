// CSplitterBar: the narrow bar between the game view and the side panels,
// with an arrow in its middle. A press on the arrow hides the side panels (the
// game view then reaches the window's right edge) or shows them again; the bar
// moves nothing itself: it tells the game frame the new visible width of the
// panels and runs the frame's layout. The frame creates it, may collapse it on
// small screens, and sizes and places it on every table drawing.
#pragma once

#include "engine/controls/Control.h"

class TextObject;

// The bar's notices to itself, bound to the arrow canvas.
constexpr DWORD NM_SPLITTER_ENTER = 80000002;
constexpr DWORD NM_SPLITTER_LEAVE = 80000003;
constexpr DWORD NM_SPLITTER_PRESS = 80000004;

// The images of the bar.
inline constexpr const char* kSplitterBackImage = "左右分隔条_bg";
inline constexpr const char* kSplitterArrowRight = "箭头右";
inline constexpr const char* kSplitterArrowLeft = "箭头左";
// The arrow's size when "箭头右" is missing.
constexpr int kSplitterDefaultWidth = 6;
constexpr int kSplitterDefaultHeight = 85;

class CSplitterBar : public Control {
public:
    CSplitterBar() = default;
    ~CSplitterBar() override = default;

    // Names the bar "SplitterBar" and builds its two canvases.
    void OnCreate() override;
    DWORD OnMessage(MsgRecord* pRecord) override;

    // Fits the canvases to the bar's current size and place, then Redraw.
    virtual void Layout();
    virtual void Redraw();
    // Stores the flag only; the next layout draws the arrow.
    virtual void SetCollapsed(BOOL bCollapsed) { m_bCollapsed = bCollapsed ? TRUE : FALSE; }
    virtual BOOL IsCollapsed() { return m_bCollapsed; }
    // 1 while the side panels are shown.
    virtual BOOL IsExpanded() { return m_bCollapsed ? FALSE : TRUE; }

    TextObject* GetArrow() const { return m_pArrow; }

protected:
    // The arrow cleared and drawn with the frame of the current state's image.
    void DrawArrow(int nFrame);

    BOOL m_bCollapsed = FALSE;
    TextObject* m_pArrow = nullptr;
};
