// The rich-text box towards the user and other objects: its messages, the
// pointer over links and address runs, selection, the caret and the IME
// point, caret moves and deletion for editing boxes, the clipboard, links.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/controls/Button.h"
#include "engine/controls/richtext/InlineObject.h"
#include "engine/controls/richtext/LinkItem.h"
#include "engine/controls/richtext/RichTextBox.h"
#include "engine/core/EngineUtil.h"
#include "engine/core/GameCore.h"
#include "engine/core/InputState.h"
#include "engine/graphics/TextObject.h"
#include "platform/base/WebLauncher.h"
#include "platform/win/Window.h"

namespace {
// Passed to AttachChild when CreateCaret hangs the caret on the selection layer.
constexpr DWORD kCaretLink = 0x1C0A3;
constexpr DWORD kCaretBlink = 500;
// The virtual-key code of a letter equals its uppercase ASCII code, and Windows defines no VK_
// name for letters.
constexpr DWORD kKeyC = 0x43;
// A pasted text is cut to this many bytes (on a character boundary).
constexpr size_t kPasteMax = 64 * 1024;

}  // namespace

// ---------------------------------------------------------------- messages

DWORD RichTextBox::OnMessage(MsgRecord* pRecord) {
    // The record may come without an input state. Coordinates, key and key flags then fall back to
    // 0 instead of being read through a null pointer.
    const InputState* in = StateOf(pRecord);
    const int x = in ? static_cast<int>(in->x) : 0;
    const int y = in ? static_cast<int>(in->y) : 0;
    switch (pRecord->message) {
        case EM_MOUSE_MOVE:
            OnMouseMove(x, y);
            return 1;
        case EM_LBUTTON_DOWN:
            OnLButtonDown(x, y);
            return 1;
        case EM_LBUTTON_UP:
            OnLButtonUp(x, y);
            return 1;
        case EM_LBUTTON_DRAG:
            if (m_dwStyle & RTS_SELECTABLE) OnLButtonDrag(x, y);
            return 1;
        case EM_LBUTTON_DBLCLK:
            OnLButtonDblClk(x, y);
            return 1;
        case EM_WHEEL_UP:
        case EM_SCROLL_UP:
            OnWheelUp();
            return 1;
        case EM_WHEEL_DOWN:
        case EM_SCROLL_DOWN:
            OnWheelDown();
            return 1;
        case EM_KEY_DOWN:
            OnKeyDown(in ? in->keyDown : 0, in ? in->keyFlags : 0);
            return 1;
        case EM_KILL_FOCUS:
            OnKillFocus();
            return 1;
        case EM_SCROLL_POSITION:
            if (pRecord->param1) {
                // The parameter points to a double that counts from 0, while vertical text
                // coordinates start at m_nTop, which grows as old lines are dropped. With m_nTop
                // at 60, a position of 40.7 scrolls to 100.
                const double pos = reinterpret_cast<const double*>(pRecord->param1)[0];
                ScrollTo(static_cast<int>(pos) + ((m_dwStyle & RTS_HORIZONTAL) ? 0 : m_nTop));
            }
            return 0;
        case EM_FREE_PARAM:
        case kRichAppendMessage:
            AppendHeapText(reinterpret_cast<char*>(pRecord->param1));
            return 1;
        case kRichRedrawMessage:
            Redraw(TRUE);
            return 1;
        case kRichCopyMessage:
            CopyToClipboard();
            return 1;
        case kRichHookMessage:
            OnHookMessage(reinterpret_cast<const DWORD*>(pRecord->param2));
            return 1;
        case kRichClearMessage:
            Clear();
            return 1;
        case kRichOpenRunMessage:
            // Only an element of this document: the parameter is someone else's word.
            if (IndexOf(reinterpret_cast<const RichTextElement*>(pRecord->param1)) >= 0)
                OpenAddressRun(reinterpret_cast<const RichTextElement*>(pRecord->param1));
            return 0;
        case NM_INLINE_CLICK: {
            char* address = reinterpret_cast<char*>(pRecord->param1);
            if (address) OpenUrl(address);
            // std::free accepts null, so only the opening is guarded. The text is released after
            // OpenUrl has returned, because OpenUrl reads it.
            std::free(address);
            return 0;
        }
        default:
            return Control::OnMessage(pRecord);
    }
}

// Turns a screen point into document coordinates, the ones element positions are kept in. With the
// overlay at (100, 50) and the view scrolled down by 200, the point (130, 70) becomes (30, 220).
// Without an overlay the point comes back unchanged.
POINT RichTextBox::ScreenToText(POINT pt) {
    if (!m_pOverlay) return pt;
    return POINT{static_cast<LONG>(pt.x - m_pOverlay->GetLeft() + m_nScrollX),
                 static_cast<LONG>(pt.y - m_pOverlay->GetTop() + m_nScrollY)};
}

// ---------------------------------------------------------------- pointer

void RichTextBox::ShowHandCursor() {
    MJ_ShowControlCursor(this, true);
}

void RichTextBox::ShowNormalCursor() {
    MJ_ShowControlCursor(this, false);
}

// The link map knows only the first element of a link, so any other element is traced back to it
// first. The result is null when the element belongs to no complete link or the object is not a
// LinkItem.
LinkItem* RichTextBox::LinkAt(const RichTextElement* e) {
    const RichTextElement* start = LinkStartOf(e);
    const DWORD id = start ? LinkIdOf(start) : 0;
    return id ? dynamic_cast<LinkItem*>(FindObjectById(id)) : nullptr;
}

// The hovered link is remembered by id and looked up again here, so no pointer to a link object is
// held between mouse moves. The id is reset even when the lookup finds nothing.
void RichTextBox::LeaveHoveredLink() {
    if (!m_hoveredLink) return;
    if (LinkItem* link = dynamic_cast<LinkItem*>(FindObjectById(m_hoveredLink))) link->OnLeave(0, 0, 0);
    m_hoveredLink = 0;
}

// Address runs have no LinkItem, so the box sets the hand cursor for them itself. Link text leaves
// the cursor to its LinkItem, and everything else gets the normal cursor and ends the hover.
void RichTextBox::OnMouseMove(int x, int y) {
    const POINT pt = ScreenToText(POINT{x, y});
    const RichTextElement* e = ElementAtPoint(pt.x, pt.y);
    if (e && (e->flags & RTE_ADDRESS)) {
        ShowHandCursor();
        LeaveHoveredLink();
        return;
    }
    if (e && (e->flags & RTE_LINK_TEXT)) {
        LinkItem* link = LinkAt(e);
        if (!link) return;
        // Enter and leave are sent only when the link changes, the old link being left before the
        // new one is entered. Moves within one link only refresh the cursor.
        if (link->GetId() != m_hoveredLink) {
            LeaveHoveredLink();
            link->OnEnter(x, y, 0);
        }
        link->ShowHandCursor(x, y, 0);
        m_hoveredLink = link->GetId();
        return;
    }
    ShowNormalCursor();
    LeaveHoveredLink();
}

void RichTextBox::OnLButtonDown(int x, int y) {
    SetKeyboardFocus(GetId());
    const POINT pt = ScreenToText(POINT{x, y});
    // This hit test yields the element the caret would stand before: the right half of a character
    // gives the next element, and null stands for the end of the document.
    RichTextElement* e = ElementAtOrAfter(pt.x, pt.y);
    if (e && (e->flags & RTE_ADDRESS)) OpenAddressRun(e);
    if (e && (e->flags & RTE_LINK_TEXT)) {
        if (LinkItem* link = LinkAt(e)) link->Click(x, y, 0);
    }
    if (m_dwStyle & RTS_SELECTABLE) {
        // ClearSelection also resets m_bSelecting, so it has to run before the flag is set below,
        // or the drag would never start.
        if (m_pSelFirst) ClearSelection();
        PlaceCaret(e);
        m_bSelecting = true;
        m_ptAnchor = m_ptCurrent = pt;
    }
}

// Ends the drag but keeps the selected range. Copying and the caret keys do nothing while
// m_bSelecting is set, so they work again from here on.
void RichTextBox::OnLButtonUp(int, int) {
    m_bSelecting = false;
}

void RichTextBox::OnLButtonDrag(int x, int y) {
    if (!(m_dwStyle & RTS_SELECTABLE) || !m_bSelecting) return;
    // Above the view the pointer counts as the top left corner, below it as the bottom right one,
    // so whole lines are taken in. In a view from (10, 20) to (210, 120), a drag to y 130 is
    // treated as (209, 119).
    const RECT rc = GetViewRect();
    if (y < rc.top) {
        x = rc.left;
        y = rc.top;
    } else if (y >= rc.bottom) {
        x = rc.right - 1;
        y = rc.bottom - 1;
    }
    x = std::clamp(x, static_cast<int>(rc.left), static_cast<int>(rc.right) - 1);
    POINT pt = ScreenToText(POINT{x, y});
    // A pointer on the edge row scrolls one step for each drag message. pt.y is set after the step
    // because the step may change m_nScrollY, and the point has to lie on the new edge.
    if (pt.y <= m_nScrollY) {
        ScrollUpStep();
        pt.y = m_nScrollY;
    } else if (pt.y >= m_nScrollY + m_nViewHeight - 1) {
        ScrollDownStep();
        pt.y = m_nScrollY + m_nViewHeight - 1;
    }
    // Sideways scrolling moves by half a font size and stops at the content's edges. With font
    // size 14, content 300 and view 200, a scroll of 96 goes to 100, not 103.
    const int halfFont = GetFontSize() / 2;
    if (pt.x <= m_nScrollX && m_nScrollX > 0) {
        m_nScrollX = std::max(0, m_nScrollX - halfFont);
        RequestRedraw();
    } else if (pt.x >= m_nScrollX + m_nViewWidth - 1 && m_nContentWidth > m_nScrollX + m_nViewWidth) {
        m_nScrollX = std::min(m_nContentWidth - m_nViewWidth, m_nScrollX + halfFont);
        RequestRedraw();
    }
    // Kept in document coordinates like the anchor, so both ends of the selection stay on their
    // text while the view scrolls under them.
    m_ptCurrent = pt;
    UpdateSelection();
}

void RichTextBox::OnLButtonDblClk(int x, int y) {
    if (!(m_dwStyle & RTS_SELECTABLE)) return;
    const POINT pt = ScreenToText(POINT{x, y});
    if (m_pSelFirst) ClearSelection();
    RichTextElement* e = ElementAtPoint(pt.x, pt.y);
    if (!e) return;
    // UpdateSelection returns at once unless this flag is set, so it is raised for the duration of
    // the double click and lowered again at the end.
    m_bSelecting = true;
    // A two-byte character is selected by itself. In its left half the anchor resolves to the
    // character and the current point is moved to its successor. In its right half the anchor
    // already resolves to the successor and the current point goes to the character.
    // UpdateSelection orders the two, so both halves give the same range.
    if (e->flags & RTE_DOUBLE) {
        m_ptAnchor = pt;
        RichTextElement* p = ElementAtOrAfter(m_ptAnchor.x, m_ptAnchor.y);
        if (e == p) e = e->next;
        if (e)
            m_ptCurrent = POINT{e->x, e->y};
        else if (p)
            m_ptCurrent = POINT{p->x + p->width + p->gap, p->y};
        UpdateSelection();
    } else {
        SelectWordAt(pt.x, pt.y);
    }
    m_bSelecting = false;
}

void RichTextBox::SelectWordAt(int x, int y) {
    RichTextElement* hit = ElementAtPoint(x, y);
    if (!hit) return;
    // The word starts after the last blank or break before the hit. Objects are excluded from the
    // blank test because their content is an id, not a character. In "ab cd", a hit on d moves the
    // start to c.
    RichTextElement* start = m_pHead;
    for (RichTextElement* e = m_pHead; e && e != hit; e = e->next)
        if ((e->flags & RTE_BREAK) || (e->content.text[0] == ' ' && !(e->flags & RTE_OBJECT)))
            start = e->next;
    // The search for the end starts at the hit itself, so a hit on the blank in "ab cd" stops
    // there at once and selects "ab". A null end runs to the end of the document.
    RichTextElement* end = hit;
    while (end && !(end->flags & RTE_BREAK) && !(end->content.text[0] == ' ' && !(end->flags & RTE_OBJECT)))
        end = end->next;
    if (!start) return;
    m_ptAnchor = POINT{start->x, start->y};
    if (RichTextElement* before = end ? Previous(end) : m_pTail)
        m_ptCurrent = POINT{before->x + before->width + before->gap, before->y};
    SetSelectionRange(start, end);
}

// ---------------------------------------------------------------- selection

void RichTextBox::SetSelectable(BOOL bOn) {
    const DWORD id = GetId();
    if (bOn) {
        // Binding brings the pointer messages to the box, and the style bit makes the handlers act
        // on them. Both are needed: without the bit, drags and double clicks are ignored even when
        // they arrive.
        for (DWORD trigger : {EM_LBUTTON_DOWN, EM_LBUTTON_UP, EM_LBUTTON_DRAG, EM_LBUTTON_DBLCLK})
            BindEvent(trigger, id, trigger, 0, 0);
        BindEventToSelf(EM_KEY_DOWN);
        m_dwStyle |= RTS_SELECTABLE;
    } else {
        for (DWORD trigger : {EM_LBUTTON_DOWN, EM_LBUTTON_DRAG, EM_LBUTTON_DBLCLK, EM_KEY_DOWN})
            UnbindEvent(trigger);
        m_dwStyle &= ~RTS_SELECTABLE;
    }
}

void RichTextBox::UpdateSelection() {
    if (!m_bSelecting) return;
    // The two ends use different hit tests, which matters to the right of a line's last element:
    // there the current point resolves to the start of the next line, so a drag past the end takes
    // in the whole line.
    RichTextElement* a = ElementAtOrAfter(m_ptAnchor.x, m_ptAnchor.y);
    RichTextElement* b = ElementAtOrBefore(m_ptCurrent.x, m_ptCurrent.y);
    // Null stands for the end of the document, after every element.
    const int ia = a ? IndexOf(a) : m_nElementCount;
    const int ib = b ? IndexOf(b) : m_nElementCount;
    // The range includes its first element and excludes its end, so the ends are put in document
    // order. Dragging back from element 5 to element 2 selects 2, 3 and 4.
    if (ia <= ib)
        SetSelectionRange(a, b);
    else
        SetSelectionRange(b, a);
}

// Stores the half-open range and paints it. A null first element leaves the present selection
// alone; a null end means through the last element. The caret is hidden because a box shows either
// a caret or a selection.
void RichTextBox::SetSelectionRange(RichTextElement* pFirst, RichTextElement* pEnd) {
    if (!pFirst) return;
    HideCaret();
    m_pSelFirst = pFirst;
    m_pSelEnd = pEnd;
    // The range is already stored at this point, so copying and deleting work even without a layer
    // to paint on.
    if (!m_pSelLayer) return;
    m_pSelLayer->Show();
    m_pSelLayer->Clear();
    for (const RichTextElement* e = pFirst; e && e != pEnd; e = e->next) {
        if (e->IsCollapsed()) continue;
        // The rectangles are relative to the view, so they fit only the scroll position they were
        // painted for.
        const int left = e->x - m_nScrollX;
        const int top = e->lineTop - m_nScrollY;
        const int right = left + e->width + e->gap;
        // The spacing below the line is included, so the marks of neighbouring lines meet without
        // a stripe between them.
        const int bottom = e->Bottom() + SpacingBelow(e) - m_nScrollY;
        // The last column and row are passed, not the ones after them: x 10 with width 8 and no
        // gap is drawn from 10 to 17.
        if (right > left && bottom > top) m_pSelLayer->DrawRect(left, top, right - 1, bottom - 1, TRUE);
    }
    m_pSelLayer->Refresh();
}

// The document calls this override too, when it has freed an element at either end of the
// selection, so m_pSelFirst and m_pSelEnd do not outlive their elements. It also ends a drag in
// progress.
void RichTextBox::ClearSelection() {
    if (m_pSelLayer) {
        m_pSelLayer->Hide();
        m_pSelLayer->Clear();
        m_pSelLayer->Refresh();
    }
    m_pSelFirst = m_pSelEnd = nullptr;
    m_bSelecting = false;
}

void RichTextBox::SelectAll() {
    if (m_pHead) SetSelectionRange(m_pHead, nullptr);
}

// ---------------------------------------------------------------- caret

void RichTextBox::CreateCaret() {
    // The caret hangs on the selection layer, so that layer must exist first. Calling again once
    // there is a caret changes nothing.
    if (m_pCaretObj || !m_pSelLayer) return;
    m_pCaretObj = CreateTextObject(1, 10, 0);
    if (!m_pCaretObj) return;
    m_pCaretObj->SetZ(m_pSelLayer->GetZ() + 0.01);
    // Clipped to the view, so a caret on a partly scrolled line is not drawn beyond the box.
    m_pCaretObj->SetClipRect(GetViewRect());
    m_pSelLayer->AttachChild(m_pCaretObj, kCaretLink);
    SetCaretColor(m_caretColor);
}

void RichTextBox::SetCaretColor(COLORREF color) {
    // Stored before the check, so a colour set while there is no caret is applied later by
    // CreateCaret.
    m_caretColor = color;
    if (!m_pCaretObj) return;
    m_pCaretObj->SetBackground(color);
    m_pCaretObj->Clear();
    m_pCaretObj->Refresh();
}

// The caret stands before e, and null puts it after the last element. m_pCaret is stored even when
// there is no caret object, because it also decides where FlushLine inserts new text.
void RichTextBox::PlaceCaret(RichTextElement* e) {
    m_pCaret = e;
    if (!m_pCaretObj || !m_pOverlay) return;
    const int L = static_cast<int>(m_pOverlay->GetLeft());
    const int T = static_cast<int>(m_pOverlay->GetTop());
    int x;
    int top;
    int height;
    if (e) {
        x = L + e->x - m_nScrollX;
        top = T + e->lineTop - m_nScrollY;
        // Reaches from the line's top to the element's bottom, so a small character on a tall line
        // still gets a full-height caret: lineTop 100, y 106 and height 14 give 20.
        height = e->y - e->lineTop + e->height;
    } else if (!m_pTail) {
        x = L + 1;
        top = T;
        height = (m_dwStyle & RTS_HORIZONTAL) ? m_nViewHeight : GetFontSize();
    } else if ((m_pTail->flags & RTE_BREAK) && !(m_dwStyle & RTS_HORIZONTAL)) {
        // After a closing break the caret belongs on the empty line below, for which no element
        // exists yet, so its place is derived from the break.
        x = L + 1;
        top = T + m_pTail->height + m_pTail->lineTop - m_nScrollY;
        height = m_pTail->y - m_pTail->lineTop + m_pTail->height;
    } else {
        x = L + m_pTail->x + m_pTail->width - m_nScrollX;
        top = T + m_pTail->lineTop - m_nScrollY;
        height = m_pTail->y - m_pTail->lineTop + m_pTail->height;
    }
    height = std::max(1, height);
    m_pCaretObj->ResizeBuffer(1, height);
    m_pCaretObj->SetSize(1, height);
    m_pCaretObj->Clear();
    m_pCaretObj->Show();
    // The y passed is the middle of the caret: top 40 with height 20 gives 50.
    m_pCaretObj->SetPos(x + 1, top + height - height / 2.0);
    m_pCaretObj->Refresh();
    // The earlier blinking is stopped before a new one starts; otherwise each caret move would add
    // another pulse to the same object.
    StopActionsOf(m_pCaretObj->GetId());
    PulseOpacity(m_pCaretObj, 1.0, -1, kCaretBlink, 1.0, 0.0, nullptr);
    m_bCaretVisible = true;
    // The IME composition window follows the caret.
    GameCore* core = GetGameCore();
    const HWND hWnd = core ? core->GetWindow() : nullptr;
    // Each context obtained has to be given back with ImmReleaseContext. CFS_POINT takes the
    // position in client coordinates of the window.
    if (HIMC imc = ImmGetContext(hWnd)) {
        COMPOSITIONFORM form{};
        form.dwStyle = CFS_POINT;
        form.ptCurrentPos = POINT{x, top};
        ImmSetCompositionWindow(imc, &form);
        ImmReleaseContext(hWnd, imc);
    }
}

void RichTextBox::HideCaret() {
    // Cleared even without a caret object, since caret moves and deletion test this flag. m_pCaret
    // keeps its place.
    m_bCaretVisible = false;
    if (!m_pCaretObj) return;
    StopActionsOf(m_pCaretObj->GetId());
    m_pCaretObj->Hide();
    m_pCaretObj->Refresh();
}

void RichTextBox::OnKillFocus() {
    // With no caret element, FlushLine appends at the end again instead of inserting in the middle
    // of the text.
    m_pCaret = nullptr;
    HideCaret();
    if (m_dwStyle & RTS_HIDE_ON_BLUR) {
        Hide();
        Refresh();
    }
}

void RichTextBox::CaretLeft() {
    if (m_bSelecting) return;
    // A selection collapses to its start without a further move. The element is saved first
    // because ClearSelection resets m_pSelFirst.
    if (m_pSelFirst) {
        RichTextElement* first = m_pSelFirst;
        ClearSelection();
        PlaceCaret(first);
        return;
    }
    if (!m_bCaretVisible || m_pCaret == m_pHead) return;
    // A null caret stands behind the last element, so the step left from there leads to the tail.
    RichTextElement* e = m_pCaret ? Previous(m_pCaret) : m_pTail;
    if (!e) return;
    // Stored before the branches, since the two that scroll do not call PlaceCaret here.
    m_pCaret = e;
    if (e->x < m_nScrollX) {
        m_nScrollX = e->x;
        RequestRedraw();
    } else if (e->lineTop < m_nScrollY) {
        ScrollUpStep();
    } else {
        PlaceCaret(e);
    }
}

void RichTextBox::CaretRight() {
    if (m_bSelecting) return;
    if (m_pSelFirst) {
        // Collapses to the end of the selection, the element after the last selected one, or null
        // for the end of the document.
        RichTextElement* end = m_pSelEnd;
        ClearSelection();
        PlaceCaret(end);
        return;
    }
    if (!m_bCaretVisible || !m_pCaret) return;
    RichTextElement* e = m_pCaret->next;
    if (!e) {
        ScrollToEnd();
        PlaceCaret(nullptr);
        return;
    }
    m_pCaret = e;
    if (m_dwStyle & RTS_HORIZONTAL) {
        if (e->Right() + 2 > m_nScrollX + m_nViewWidth) {
            m_nScrollX = e->x - 1 + e->width - m_nViewWidth;
            RequestRedraw();
        } else {
            PlaceCaret(e);
        }
    } else if (e->Bottom() > m_nScrollY + m_nViewHeight) {
        ScrollDownStep();
    } else {
        PlaceCaret(e);
    }
}

void RichTextBox::CaretUp() {
    if (m_bSelecting || !m_pHead) return;
    if (m_pSelFirst) {
        RichTextElement* first = m_pSelFirst;
        ClearSelection();
        m_pCaret = first;
    }
    if (!m_bCaretVisible) return;
    int x;
    int y;
    if (!m_pCaret) {
        // If the text ends in a break, the caret stands on the empty line below it, and going up
        // leads to the start of the line the break closes.
        x = (m_pTail->flags & RTE_BREAK) ? 0 : m_pTail->x + m_pTail->width;
        y = m_pTail->lineTop;
    } else {
        if (m_pCaret->lineTop == m_nTop) return;
        x = m_pCaret->x;
        // Goes up pixel by pixel until another line answers. With lines at 0 and 16, each 14 high,
        // y 15 and 14 still lie in the spacing and give the lower line; 13 is the first to give
        // the upper one.
        y = m_pCaret->lineTop;
        while (y > m_nTop && ElementAtY(y) == ElementAtY(m_pCaret->lineTop)) --y;
    }
    RichTextElement* target = ElementAtOrAfter(x, y);
    // The line above may be shorter than x; its last element is taken then.
    if (!target) target = LastOfLine(ElementAtY(y));
    // One step may not be enough to bring the line into view. The caret moves only if the line's
    // top is visible afterwards.
    if (target && target->lineTop < m_nScrollY) ScrollUpStep();
    if (target && target->lineTop >= m_nScrollY) PlaceCaret(target);
}

void RichTextBox::CaretDown() {
    if (m_bSelecting || !m_pHead) return;
    if (m_pSelFirst) {
        RichTextElement* end = m_pSelEnd;
        ClearSelection();
        m_pCaret = end;
    }
    if (!m_bCaretVisible || !m_pCaret) return;
    RichTextElement* next = m_pCaret->next;
    while (next && next->lineTop == m_pCaret->lineTop) next = next->next;
    // Stays null on the last line, and PlaceCaret then puts the caret at the end of the document.
    RichTextElement* target = nullptr;
    if (next) {
        target = ElementAtOrAfter(m_pCaret->x, next->lineTop);
        if (!target) target = LastOfLine(next);
    } else {
        ScrollToEnd();
    }
    if (target && target->Bottom() >= m_nScrollY + m_nViewHeight) ScrollDownStep();
    PlaceCaret(target);
}

// ---------------------------------------------------------------- deletion

void RichTextBox::DeleteForward() {
    if (!m_pHead) return;
    if (m_pSelFirst) {
        // RemoveRange leaves m_pCaret on the element after the removed range. PlaceCaret shows the
        // caret there again, as it was hidden while the selection stood.
        RemoveRange(m_pSelFirst, m_pSelEnd);
        ClearSelection();
        PlaceCaret(m_pCaret);
    } else if (m_bCaretVisible && m_pCaret) {
        RemoveRange(m_pCaret, m_pCaret->next);
    } else {
        return;
    }
    RecountLines();
    RequestRedraw();
}

void RichTextBox::DeleteBackward() {
    if (!m_pHead) return;
    if (m_pSelFirst) {
        RemoveRange(m_pSelFirst, m_pSelEnd);
        ClearSelection();
        PlaceCaret(m_pCaret);
    } else if (m_bCaretVisible && m_pCaret != m_pHead) {
        RichTextElement* p = m_pCaret ? Previous(m_pCaret) : m_pTail;
        if (!p) return;
        // Scrolls back by the width of the removed element, so the caret keeps its place on the
        // screen: a scroll of 30 and a width of 8 give 22.
        if (m_nScrollX > 0) m_nScrollX = std::max(0, m_nScrollX - p->width);
        RichTextElement* caret = m_pCaret;
        RemoveRange(p, p->next);
        m_pCaret = caret;
    } else {
        return;
    }
    RecountLines();
    RequestRedraw();
}

// ---------------------------------------------------------------- keys and clipboard

void RichTextBox::OnKeyDown(DWORD key, DWORD) {
    // The high bit of GetKeyState says that the key is down; the low bit is only its toggle state.
    if (key == kKeyC && (GetKeyState(VK_CONTROL) & 0x8000) && !m_bSelecting) CopyToClipboard();
}

void RichTextBox::CopyToClipboard() {
    // A password box never gives out its text, and a range still being dragged is not copied.
    if ((m_dwStyle & RTS_PASSWORD) || m_bSelecting || !m_pSelFirst) return;
    const CString text = TextOfRange(m_pSelFirst, m_pSelEnd);
    // An empty result leaves the clipboard's present content in place.
    if (text.IsEmpty()) return;
    CopyTextToClipboard(GetGameCore(), text.GetString());
}

void RichTextBox::PasteFromClipboard() {
    if (!OpenClipboard(nullptr)) return;
    // The block stays the property of the clipboard, so it is locked and unlocked here but never
    // freed.
    if (HGLOBAL block = GetClipboardData(CF_TEXT)) {
        const char* p = static_cast<const char*>(GlobalLock(block));
        if (p) {
            // GlobalSize gives the size of the block, which may be larger than the text. The loop
            // below therefore also stops at the first zero byte.
            const size_t size = std::min(GlobalSize(block), kPasteMax);
            size_t n = 0;
            while (n < size && p[n])
                n += (static_cast<unsigned char>(p[n]) >= 0x81 && n + 1 < size && p[n + 1]) ? 2 : 1;
            if (n > size) n -= 2;
            // Pasted text is text: it never becomes tags, links or pictures.
            AppendText(RichTextEscape(CString(p, static_cast<int>(n))));
        }
        GlobalUnlock(block);
    }
    // While the clipboard is open here, other programs cannot open it, so a successful
    // OpenClipboard has to end in this call.
    CloseClipboard();
}

// ---------------------------------------------------------------- links

void RichTextBox::OpenUrl(const char* pszAddress) {
    if (!pszAddress) return;
    std::string why;
    if (PlatOpenWebUrl(pszAddress, &why)) return;
    // The address is outside text: only a bounded, printable part goes to the log.
    std::string shown(pszAddress, std::min<size_t>(std::strlen(pszAddress), 120));
    // Control characters become question marks, so a line feed in the address does not start a new
    // line in the log.
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20) c = '?';
    WriteDailyLog("RichTextBox: link not opened: %s (%s)", shown.c_str(), why.c_str());
}

// Opens the whole address around e, whichever of its characters was hit. The list links only
// forward, so the start is found by walking from the head. An e outside the document opens
// nothing, but its flags are read first, which is why OnMessage checks membership beforehand.
void RichTextBox::OpenAddressRun(const RichTextElement* e) {
    if (!e || !(e->flags & RTE_ADDRESS)) return;
    const RichTextElement* runStart = nullptr;
    for (const RichTextElement* p = m_pHead; p; p = p->next) {
        if (!(p->flags & RTE_ADDRESS)) {
            // An element outside any address ends the run, so the start kept at e is that of its
            // own run and not of an earlier one.
            runStart = nullptr;
            continue;
        }
        if (!runStart) runStart = p;
        if (p != e) continue;
        const RichTextElement* end = e;
        while (end && (end->flags & RTE_ADDRESS)) end = end->next;
        OpenUrl(TextOfRange(runStart, end));
        return;
    }
}
