// Elements, layout in lines, the line limit, removal and hit tests of the
// rich-text document. The markup scan is in RichTextMarkup.cpp.
//
// Sections: construction and style / layout / line limit / removal and
// clearing / lookups and hit tests.
#include "engine/controls/richtext/RichTextDocument.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kPoolChunk = 1024;

// Keeps a pixel sum in int range whatever spacing factor a caller set.
int ToPixels(double d) {
    // Converting a double outside the int range is undefined in C++. Stopping at half the range
    // also leaves room for callers to add heights to the result. Fractions are cut off: 16.8
    // becomes 16.
    if (d >= static_cast<double>(INT_MAX / 2)) return INT_MAX / 2;
    if (d <= static_cast<double>(INT_MIN / 2)) return INT_MIN / 2;
    return static_cast<int>(d);
}

}  // namespace

// ---------------------------------------------------------------- construction and style

RichTextDocument::RichTextDocument()
    : m_dwStyle(0x202),
      m_nMaxLines(kRichDefaultMaxLines),
      m_nLineCount(0),
      m_nElementCount(0),
      m_nMaxFontSize(kRichDefaultMaxFontSize),
      m_nBottomMargin(0),
      m_dLineSpacing(0.2),
      m_nCharGap(0),
      m_pRunFirst(nullptr),
      m_pRunLast(nullptr),
      m_nRunCount(0),
      m_pScanEnd(nullptr),
      m_nViewWidth(0),
      m_nViewHeight(0),
      m_nTop(0),
      m_nScrollX(0),
      m_nScrollY(0),
      m_nContentHeight(0),
      m_nContentWidth(0),
      m_pool(sizeof(RichTextElement), kPoolChunk),
      m_pen{0, 0},
      m_nCarriedHeight(0),
      m_pLineStart(nullptr),
      m_pHead(nullptr),
      m_pTail(nullptr),
      m_pCaret(nullptr),
      m_pSelFirst(nullptr),
      m_pSelEnd(nullptr),
      m_ptLastDrawn{-1, -1},
      m_faces{},
      m_nFaceCount(0) {
    // Until the box takes the engine's default size, so a bare document lays
    // out visible elements.
    m_style.nSize = 14;
}

// While this destructor runs, virtual calls reach only this class's own empty hooks. Objects and
// links made by a derived class therefore have to be destroyed before this point.
RichTextDocument::~RichTextDocument() = default;

void RichTextDocument::SetFontSize(int nSize) {
    // 0 or below would make elements without size; the current size stays.
    if (nSize <= 0) return;
    m_style.nSize = std::min(nSize, 0xFFFF);
}

void RichTextDocument::SetLineSpacing(int nPixels) {
    // The sign selects the meaning: below zero it is a fixed number of pixels, otherwise a factor
    // of the line height. SetLineSpacing(3) stores -3, and SetLineSpacing(-3) does the same.
    m_dLineSpacing = -std::abs(static_cast<double>(nPixels));
}

int RichTextDocument::AddFace(const char* pszName) {
    if (m_nFaceCount < kRichFaceMax) {
        // std::strncpy writes no terminator when the name fills the limit, so the next line sets
        // one.
        std::strncpy(m_faces[m_nFaceCount], pszName ? pszName : "", kRichFaceNameMax);
        m_faces[m_nFaceCount][kRichFaceNameMax] = 0;
        ++m_nFaceCount;
    }
    // Returns the number of faces, not an index. With a full table the name is not stored and the
    // count stays as it was.
    return m_nFaceCount;
}

// Adds an unknown name, so the result is null only when the table is full. The pointer leads into
// the table; ClearDocument keeps just the first two entries, and later names reuse the rest.
const char* RichTextDocument::FindFace(const char* pszName) {
    if (!pszName) pszName = "";
    // Compares only as many characters as are stored, so an overlong name finds its own shortened
    // entry.
    for (int i = 0; i < m_nFaceCount; ++i)
        if (std::strncmp(m_faces[i], pszName, kRichFaceNameMax) == 0) return m_faces[i];
    if (m_nFaceCount >= kRichFaceMax) return nullptr;
    AddFace(pszName);
    return m_faces[m_nFaceCount - 1];
}

void RichTextDocument::SetLayoutSize(int nWidth, int nHeight) {
    // Only stores the size. Elements already laid out keep their places until ReflowForView or
    // RelayoutAll runs.
    m_nViewWidth = nWidth;
    m_nViewHeight = nHeight;
}

// ---------------------------------------------------------------- layout

int RichTextDocument::NextLineTop(int lineTop, int lineHeight) const {
    const double h = lineHeight;
    // For a line at 100 with height 20, the factor 0.2 gives 124, and a fixed spacing of 3 pixels
    // gives 123.
    if (m_dLineSpacing >= 0) return ToPixels(lineTop + h + h * m_dLineSpacing);
    return ToPixels(lineTop + h - m_dLineSpacing);
}

int RichTextDocument::SpacingBelow(const RichTextElement* e) const {
    // The line's height is recovered from one element. PlaceLine aligns the bottoms, so y plus
    // height minus lineTop is the same for each visible element of a line.
    if (m_dLineSpacing >= 0) return ToPixels((e->y + e->height - e->lineTop) * m_dLineSpacing);
    return ToPixels(-m_dLineSpacing);
}

// Sets the vertical places of one line once its height is known; x has been set by LayoutRun.
// Bottoms are aligned: in a line at 100 with height 20, an element 14 high gets y 106.
void RichTextDocument::PlaceLine(RichTextElement* pFrom, RichTextElement* pEnd, int lineTop, int lineHeight,
                                 bool bEarlier) {
    const RichTextElement* prev = nullptr;
    for (RichTextElement* e = pFrom; e && e != pEnd; e = e->next) {
        if (e->IsCollapsed()) {
            // A collapsed element takes the place of the visible one before it, or the line's
            // start, so it never holds a stale position.
            e->x = prev ? prev->x : 0;
            e->y = prev ? prev->y : lineTop;
            e->lineTop = lineTop;
            continue;
        }
        e->y = lineTop + lineHeight - e->height;
        e->lineTop = lineTop;
        prev = e;
    }
    // Characters drawn before this line grew must not come from the pixel cache.
    if (bEarlier) m_ptLastDrawn = POINT{0, lineTop - 1};
}

// Lays nCount elements out from the pen and returns the new pen. The last line stays open:
// m_pLineStart and m_nCarriedHeight let the next call continue it, so text arriving in pieces
// flows as if it had come at once.
POINT RichTextDocument::LayoutRun(int penX, int penY, RichTextElement* pFirst, int nCount) {
    if (!pFirst || nCount <= 0) return POINT{penX, penY};
    RichTextElement* e = pFirst;
    // The horizontal style has a single line that never wraps. Elements stand one pixel above the
    // view's bottom: in a view 20 high, an element 14 high starts 5 below the pen. One too tall
    // for that starts at the pen.
    if (m_dwStyle & RTS_HORIZONTAL) {
        int x = penX;
        const RichTextElement* prev = nullptr;
        for (int i = 0; i < nCount && e; ++i, e = e->next) {
            if (e->IsCollapsed()) {
                e->x = prev ? prev->x : x;
                e->y = prev ? prev->y : penY;
                e->lineTop = penY;
                continue;
            }
            e->x = x;
            x += e->width + e->gap;
            e->y = penY + std::max(0, m_nViewHeight - e->height - 1);
            e->lineTop = penY;
            prev = e;
        }
        m_nContentWidth = std::max(m_nContentWidth, x);
        return POINT{x, penY};
    }

    const bool bContinues = m_pLineStart != nullptr;
    // A continued line is placed again from its first element, not from the new run, because a
    // taller newcomer moves the earlier ones down. If 14 was carried and an element of 20 arrives,
    // the old ones move by 6.
    RichTextElement* lineStart = bContinues ? m_pLineStart : pFirst;
    bool bEarlier = bContinues;
    int x = bContinues ? penX : 0;
    int lineTop = penY;
    int lineHeight = bContinues ? m_nCarriedHeight : 0;
    int carried = lineHeight;
    for (int i = 0; i < nCount && e; ++i, e = e->next) {
        // Takes no width and cannot cause a wrap. PlaceLine gives it its position later.
        if (e->IsCollapsed()) continue;
        // An element wider than the view is never split: it starts a line of its own.
        if (x > 0 && x + e->width + e->gap > m_nViewWidth) {
            // e did not fit and opens the next line, so it is the exclusive end of this one.
            PlaceLine(lineStart, e, lineTop, lineHeight, bEarlier && lineHeight > carried);
            // Counts a line when it is finished; the open last line is not included.
            ++m_nLineCount;
            m_nContentWidth = std::max(m_nContentWidth, x);
            lineTop = NextLineTop(lineTop, lineHeight);
            x = 0;
            lineHeight = carried = 0;
            lineStart = e;
            bEarlier = false;
        }
        if (!lineStart) lineStart = e;
        e->x = x;
        x += e->width + e->gap;
        lineHeight = std::max(lineHeight, static_cast<int>(e->height));
        // The break belongs to the line it ends and adds to its height, so an empty line is as
        // tall as its break.
        if (e->flags & RTE_BREAK) {
            PlaceLine(lineStart, e->next, lineTop, lineHeight, bEarlier && lineHeight > carried);
            ++m_nLineCount;
            m_nContentWidth = std::max(m_nContentWidth, x);
            lineTop = NextLineTop(lineTop, lineHeight);
            x = 0;
            lineHeight = carried = 0;
            lineStart = e->next;
            bEarlier = false;
        }
    }
    // After a closing break lineStart equals e, and no line is open. The next run then starts a
    // new line instead of continuing this one.
    if (lineStart && lineStart != e) {
        PlaceLine(lineStart, e, lineTop, lineHeight, bEarlier && lineHeight > carried);
        m_pLineStart = lineStart;
    } else {
        m_pLineStart = nullptr;
    }
    m_nContentWidth = std::max(m_nContentWidth, x);
    m_nCarriedHeight = lineHeight;
    return POINT{x, lineTop};
}

// Moves the pending run into the document: at the end when there is no caret element, otherwise in
// front of the caret.
void RichTextDocument::FlushLine() {
    if (!m_pRunFirst) return;
    RichTextElement* first = m_pRunFirst;
    RichTextElement* last = m_pRunLast;
    const int n = m_nRunCount;
    // The run is taken off the members before layout, so a nested call through a hook finds
    // nothing to insert a second time.
    m_pRunFirst = m_pRunLast = nullptr;
    m_nRunCount = 0;
    if (!m_pCaret || !m_pHead) {
        if (m_pTail)
            m_pTail->next = first;
        else
            m_pHead = first;
        m_pen = LayoutRun(m_pen.x, m_pen.y, first, n);
        m_pTail = last;
        m_nElementCount += n;
        m_nContentHeight = m_pTail->Bottom() - m_nTop;
        LimitLines();
        return;
    }
    // Insertion at the caret: the rest of the document is laid out again after the run.
    RichTextElement* rest = m_pCaret;
    // With A B C, the caret on C and a run X, C is cut off, X is appended and C follows it, giving
    // A B X C. m_pCaret still points to C, so the next run lands behind X.
    DetachFrom(rest);
    AppendChain(first);
    AppendChain(rest);
}

// Cuts off the chain from e to the end and sets the pen where e stood. Nothing is freed: the
// caller has to append the chain again or free it. Null is returned for the head as well as for an
// element not in the document.
RichTextElement* RichTextDocument::DetachFrom(RichTextElement* e) {
    RichTextElement* pred = e == m_pHead ? nullptr : Previous(e);
    if (!pred && e != m_pHead) return nullptr;  // not in the document
    OnLayoutReset();
    int n = 0;
    for (RichTextElement* p = e; p; p = p->next) ++n;
    m_nElementCount -= n;
    if (!pred) {
        m_pHead = m_pTail = nullptr;
        // The text starts at m_nTop, which is above 0 once lines have been dropped.
        m_pen = POINT{0, m_nTop};
        m_nCarriedHeight = 0;
        m_pLineStart = nullptr;
        return nullptr;
    }
    pred->next = nullptr;
    m_pTail = pred;
    // The kept part of e's line: where it starts, how tall and wide it is.
    RichTextElement* lineStart = nullptr;
    int right = 0;
    int height = 0;
    for (RichTextElement* p = m_pHead; p; p = p->next) {
        // e is detached but still holds its old lineTop, which identifies the kept elements of its
        // line. If those end at x 40 and the tallest is 14, the pen goes to 40 with a carried
        // height of 14.
        if (p->lineTop != e->lineTop) {
            lineStart = nullptr;
            continue;
        }
        if (!lineStart) lineStart = p;
        if (p->IsCollapsed()) continue;
        right = p->x + p->width + p->gap;
        height = std::max(height, static_cast<int>(p->height));
    }
    if (!lineStart || height == 0) {
        // e began its line: the next line starts afresh at its top.
        m_pen = POINT{0, e->lineTop};
        m_nCarriedHeight = 0;
        m_pLineStart = nullptr;
    } else {
        m_pen = POINT{right, e->lineTop};
        m_nCarriedHeight = height;
        m_pLineStart = lineStart;
    }
    return pred;
}

// Appends a whole chain, up to its null link, behind the tail. FlushLine, RemoveRange and
// RelayoutAll use it to put back what DetachFrom cut off.
void RichTextDocument::AppendChain(RichTextElement* pFirst) {
    if (!pFirst) return;
    int n = 0;
    RichTextElement* last = pFirst;
    for (RichTextElement* p = pFirst; p; p = p->next) {
        ++n;
        last = p;
    }
    if (m_pTail)
        m_pTail->next = pFirst;
    else
        m_pHead = pFirst;
    m_pen = LayoutRun(m_pen.x, m_pen.y, pFirst, n);
    m_pTail = last;
    m_nElementCount += n;
    // DetachFrom does not take its lines off m_nLineCount, so LayoutRun has counted them a second
    // time. The recount puts that right.
    RecountLines();
}

void RichTextDocument::RelayoutAll() {
    // Kept in a local variable because DetachFrom resets m_pHead when the cut is at the head.
    RichTextElement* head = m_pHead;
    if (!head) return;
    DetachFrom(head);
    AppendChain(head);
}

// Derives the counts and the content size from the elements, for changes in the middle of the text
// where running totals no longer hold.
void RichTextDocument::RecountLines() {
    int lines = 0;
    int width = 0;
    int count = 0;
    const RichTextElement* prev = nullptr;
    for (const RichTextElement* e = m_pHead; e; e = e->next) {
        ++count;
        if (e->IsCollapsed()) continue;
        // Counts the changes from one line to the next, so three lines give 2; the last line is
        // left out.
        if (prev && prev->lineTop != e->lineTop) ++lines;
        width = std::max(width, e->x + e->width + e->gap);
        prev = e;
    }
    m_nLineCount = lines;
    m_nContentWidth = width;
    m_nElementCount = count;
    m_nContentHeight = m_pTail ? m_pTail->Bottom() - m_nTop : 0;
}

void RichTextDocument::ReflowForView(int nWidth, int nHeight) {
    m_nViewWidth = nWidth;
    m_nViewHeight = nHeight;
    if (!m_pHead) {
        m_nContentWidth = m_nContentHeight = 0;
        m_nScrollY = m_nTop;
        return;
    }
    // Found with the old positions, before the layout changes them, so the view stays on the same
    // text although its lines wrap differently.
    const RichTextElement* firstVisible = ElementAtY(m_nScrollY);
    OnLayoutReset();
    m_pen = POINT{0, m_nTop};
    m_nCarriedHeight = 0;
    m_pLineStart = nullptr;
    m_nLineCount = 0;
    m_nContentWidth = 0;
    m_pen = LayoutRun(0, m_nTop, m_pHead, m_nElementCount);
    // Its line's top, so the whole line shows.
    m_nScrollY = firstVisible ? firstVisible->lineTop : m_nTop;
    m_nContentHeight = m_pTail->Bottom() - m_nTop;
    if (m_dwStyle & RTS_HORIZONTAL)
        m_nContentWidth = std::max(m_nContentWidth, m_pTail->Right());
    else
        m_nContentWidth = m_nViewWidth;
    // May free lines at the top, firstVisible among them, so that pointer must not be used after
    // this call.
    LimitLines();
    KeepInView();
}

// ---------------------------------------------------------------- line limit

void RichTextDocument::SetMaxLines(int n) {
    m_nMaxLines = n;
    LimitLines();
}

// Frees the topmost line without moving the others. Their coordinates stay, and m_nTop advances
// instead, which saves a new layout for each dropped line.
void RichTextDocument::DropFirstLine() {
    RichTextElement* head = m_pHead;
    if (!head) return;
    const int lineTop = head->lineTop;
    // Never the line the pen is on: its elements are still being laid out.
    bool bOther = false;
    for (const RichTextElement* e = head; e; e = e->next)
        if (e->lineTop != lineTop) {
            bOther = true;
            break;
        }
    if (!bOther || (m_pLineStart && m_pLineStart->lineTop == lineTop)) {
        // Zero also ends the loop in LimitLines, which would otherwise call again for a line that
        // cannot go.
        m_nLineCount = 0;
        return;
    }
    int bottom = head->Bottom();
    bool bSelectionGone = false;
    while (m_pHead && m_pHead->lineTop == lineTop) {
        RichTextElement* e = m_pHead;
        m_pHead = e->next;
        bottom = std::max(bottom, e->Bottom());
        // The caret passes on to the following element and so never points to a freed one.
        if (e == m_pCaret) m_pCaret = m_pHead;
        if (e == m_pSelFirst || e == m_pSelEnd) bSelectionGone = true;
        FreeElement(e);
        --m_nElementCount;
    }
    if (!m_pHead) m_pTail = nullptr;
    // With m_nTop 0, content height 100 and a dropped line ending at 14, the height becomes 86 and
    // m_nTop 14.
    m_nContentHeight -= bottom - m_nTop;
    m_nTop = bottom;
    if (m_nScrollY < m_nTop) m_nScrollY = m_nTop;
    --m_nLineCount;
    // Called after the loop, when the list is consistent again, because the box overrides it with
    // its own drawing.
    if (bSelectionGone) ClearSelection();
}

// Drops lines above the limit and then sets the content height. Text that fits the view is
// scrolled back to its top.
void RichTextDocument::LimitLines() {
    while (m_nLineCount > m_nMaxLines && m_nLineCount >= 2) DropFirstLine();
    if (!m_pTail) return;
    const int raw = m_pTail->Bottom() - m_nTop;
    if (raw > m_nViewHeight) {
        int extra = m_nBottomMargin;
        if (m_dwStyle & RTS_EDIT) {
            const int lineHeight = m_pTail->Bottom() - m_pTail->lineTop;
            // An edit box leaves room for one more line, so a caret below the text can be scrolled
            // into view. A last line of 14 with factor 0.2 gives 16, which wins over a smaller
            // bottom margin.
            extra = std::max(extra, NextLineTop(0, lineHeight));
        }
        m_nContentHeight = raw + extra;
    } else {
        m_nContentHeight = raw;
        m_nScrollY = m_nTop;
    }
}

// ---------------------------------------------------------------- removal and clearing

void RichTextDocument::FreeElement(RichTextElement* e) {
    if (!e) return;
    // An id of 0 means the object was handed over or never made, and nothing is destroyed then.
    if ((e->flags & RTE_OBJECT) && e->content.objectId) {
        OnObjectElementGone(e->content.objectId);
        DestroyObject(e->content.objectId);
    }
    // The map is keyed by the element's address. An entry left behind could later match a new
    // element the pool places there.
    auto it = m_linkMap.find(e);
    if (it != m_linkMap.end()) {
        const DWORD id = it->second;
        m_linkMap.erase(it);
        DestroyLink(id);
    }
    m_pool.Free(e);
}

// Removes pFirst up to, but not including, pEnd, and lays the rest out again. Equal arguments
// remove that one element.
void RichTextDocument::RemoveRange(RichTextElement* pFirst, RichTextElement* pEnd) {
    if (!pFirst) return;
    if (pFirst == pEnd) pEnd = pFirst->next;
    if (pFirst != m_pHead && !Previous(pFirst)) return;  // not in this document
    // An end that does not follow the first removes to the document's end.
    bool bEndFollows = false;
    for (const RichTextElement* p = pFirst; p; p = p->next)
        if (p == pEnd) {
            bEndFollows = true;
            break;
        }
    if (!bEndFollows) pEnd = nullptr;
    DetachFrom(pFirst);
    bool bSelectionGone = false;
    for (RichTextElement* e = pFirst; e && e != pEnd;) {
        // Read before the element returns to the pool, since its link is not valid afterwards.
        RichTextElement* next = e->next;
        if (e == m_pSelFirst || e == m_pSelEnd) bSelectionGone = true;
        FreeElement(e);
        e = next;
    }
    if (pEnd)
        AppendChain(pEnd);
    else
        RecountLines();
    // The caret moves to what followed the range, or to the end for null. DeleteForward and
    // DeleteBackward rely on this to place it.
    m_pCaret = pEnd;
    if (bSelectionGone) ClearSelection();
}

void RichTextDocument::RemoveElement(RichTextElement* e) {
    if (e) RemoveRange(e, e->next);
}

void RichTextDocument::RemoveElementAt(int nIndex) {
    RemoveElement(GetElement(nIndex));
}

void RichTextDocument::RemoveObjectElement(DWORD id, BOOL bDestroy) {
    for (RichTextElement* e = m_pHead; e; e = e->next) {
        if (!(e->flags & RTE_OBJECT) || e->content.objectId != id) continue;
        // Without bDestroy the object outlives its element. The id is set to 0 and the link entry
        // erased so that FreeElement destroys neither; the hook is called here because FreeElement
        // then skips it too.
        if (!bDestroy) {
            OnObjectElementGone(id);
            e->content.objectId = 0;
            m_linkMap.erase(e);
        }
        RemoveRange(e, e->next);
        return;
    }
}

void RichTextDocument::CollapseElementAt(int nIndex) {
    RichTextElement* e = GetElement(nIndex);
    if (!e) return;
    // The flag alone moves nothing. The following elements close up at the next layout.
    e->flags |= RTE_COLLAPSED;
    if ((e->flags & RTE_OBJECT) && e->content.objectId) HideObject(e->content.objectId);
}

void RichTextDocument::ExpandElementAt(int nIndex) {
    if (RichTextElement* e = GetElement(nIndex)) e->flags &= ~RTE_COLLAPSED;
}

void RichTextDocument::ExpandAllElements() {
    for (RichTextElement* e = m_pHead; e; e = e->next) e->flags &= ~RTE_COLLAPSED;
}

void RichTextDocument::ClearDocument() {
    // The pool is emptied as a whole below, without FreeElement, so objects and links have to be
    // destroyed one by one first.
    for (RichTextElement* e = m_pHead; e; e = e->next) {
        if (!(e->flags & RTE_OBJECT) || !e->content.objectId) continue;
        OnObjectElementGone(e->content.objectId);
        DestroyObject(e->content.objectId);
    }
    for (const auto& link : m_linkMap) DestroyLink(link.second);
    m_linkMap.clear();
    // A scan in progress (a hook that clears) loses its run with the pool.
    m_pRunFirst = m_pRunLast = nullptr;
    m_nRunCount = 0;
    m_pen = POINT{0, 0};
    // Nothing drawn yet: the first element must not come from the pixel cache.
    m_ptLastDrawn = POINT{-1, -1};
    m_nTop = m_nScrollX = m_nScrollY = 0;
    m_nContentWidth = m_nContentHeight = 0;
    m_nCarriedHeight = 0;
    m_nLineCount = m_nElementCount = 0;
    m_pCaret = m_pHead = m_pTail = m_pLineStart = nullptr;
    m_pSelFirst = m_pSelEnd = nullptr;
    if (m_nFaceCount > 2) m_nFaceCount = 2;
    // Comes after the pointers into the pool have been reset, and before the hook, which therefore
    // finds an empty document.
    m_pool.Reset();
    OnLayoutReset();
}

// ---------------------------------------------------------------- lookups and hit tests

RichTextElement* RichTextDocument::GetElement(int nIndex) const {
    if (nIndex < 0 || nIndex >= m_nElementCount) return nullptr;
    RichTextElement* e = m_pHead;
    for (int i = 0; e && i < nIndex; ++i) e = e->next;
    return e;
}

// Compares addresses and never reads through e, so it can also test a pointer of unknown origin;
// OnMessage uses it that way. The result is -1 for anything not in the document.
int RichTextDocument::IndexOf(const RichTextElement* e) const {
    int i = 0;
    for (const RichTextElement* p = m_pHead; p; p = p->next, ++i)
        if (p == e) return i;
    return -1;
}

// Walks from the head, as elements link only forward. Null means the head or a foreign element, so
// callers compare with m_pHead to tell them apart.
RichTextElement* RichTextDocument::Previous(const RichTextElement* e) const {
    for (RichTextElement* p = m_pHead; p; p = p->next)
        if (p->next == e) return p;
    return nullptr;
}

// A y in the spacing between two lines gives the lower line: with a line ending at 14 and the next
// at 16, y 15 finds the first visible element of the second.
RichTextElement* RichTextDocument::ElementAtY(int y) const {
    for (RichTextElement* e = m_pHead; e; e = e->next)
        if (!e->IsCollapsed() && e->Bottom() > y) return e;
    return nullptr;
}

RichTextElement* RichTextDocument::ElementAtPoint(int x, int y) const {
    for (RichTextElement* e = m_pHead; e; e = e->next) {
        if (e->IsCollapsed()) continue;
        // The gap beside the element and the spacing below its line count as part of it, so the
        // pointer finds no holes within the text.
        if (x >= e->x && x < e->x + e->width + e->gap && y >= e->lineTop && y < e->Bottom() + SpacingBelow(e))
            return e;
    }
    return nullptr;
}

RichTextElement* RichTextDocument::ElementAtOrAfter(int x, int y) const {
    const bool bVertical = (m_dwStyle & RTS_HORIZONTAL) == 0;
    for (RichTextElement* e = m_pHead; e; e = e->next) {
        if (e->IsCollapsed()) continue;
        if (y < e->lineTop || y >= e->Bottom() + SpacingBelow(e)) continue;
        // The middle decides the side: an element at x 10 with width 8 answers for 10 to 13, and
        // from 14 on the next one does.
        const int half = e->x + e->width / 2;
        if (x >= e->x && x < half) return e;
        if (x >= half && x < e->x + e->width + e->gap) return e->next;
        // A point to the right of a line's break gives the break itself, so a click past the
        // line's end keeps the caret on that line.
        if (bVertical && (e->flags & RTE_BREAK) && x >= e->x && y < e->Bottom()) return e;
    }
    return nullptr;
}

RichTextElement* RichTextDocument::ElementAtOrBefore(int x, int y) const {
    for (RichTextElement* e = m_pHead; e; e = e->next) {
        if (e->IsCollapsed()) continue;
        // No element of the line at y matched, so the first one of a later line is the end. A
        // selection drawn past a line's end thus includes its break.
        if (e->lineTop > y) return e;
        if (y >= e->Bottom() + SpacingBelow(e)) continue;
        const int half = e->x + e->width / 2;
        if (x >= e->x && x < half) return e;
        if (x >= half && x < e->x + e->width + e->gap) return e->next;
    }
    return nullptr;
}

RichTextElement* RichTextDocument::LastOfLine(RichTextElement* e) const {
    if (!e) return nullptr;
    while (e->next && e->next->lineTop == e->lineTop) e = e->next;
    return e;
}

// Answers only for the first element of a link; LinkStartOf finds that one. 0 means no link.
DWORD RichTextDocument::LinkIdOf(const RichTextElement* pFirst) const {
    auto it = m_linkMap.find(pFirst);
    return it == m_linkMap.end() ? 0 : it->second;
}

RichTextElement* RichTextDocument::LinkStartOf(const RichTextElement* e) const {
    RichTextElement* start = nullptr;
    RichTextElement* p = m_pHead;
    for (; p; p = p->next) {
        if (p->flags & RTE_LINK_FIRST) start = p;
        if (p == e) break;
    }
    if (!p || !start) return nullptr;
    // The last start before e may belong to a link that is already closed. Only if a link end
    // comes before another start does e lie inside it, so text between two links gives null, and
    // so does a link without an end.
    for (const RichTextElement* q = p; q; q = q->next) {
        if (q != p && (q->flags & RTE_LINK_FIRST)) return nullptr;
        if (q->flags & RTE_LINK_LAST) return start;
    }
    return nullptr;
}

// Without an override, objects add nothing to copied text.
CString RichTextDocument::ObjectText(DWORD) {
    return CString();
}

CString RichTextDocument::TextOfRange(const RichTextElement* pFirst, const RichTextElement* pEnd) {
    std::string out;
    for (const RichTextElement* e = pFirst; e && e != pEnd; e = e->next) {
        if (e->flags & RTE_OBJECT)
            out += ObjectText(e->content.objectId).Str();
        else
            out.append(e->content.text, (e->flags & RTE_DOUBLE) ? 2 : 1);
    }
    return CString(out);
}

// ---------------------------------------------------------------- hooks without an engine

DWORD RichTextDocument::MakeLink(const char*, const char*) {
    // LinkIdOf also uses 0 for an element without a link, so a bare document simply has none.
    return 0;
}
void RichTextDocument::DestroyLink(DWORD) {}
RichObjectMade RichTextDocument::MakeImageObject(const char*, int, int, int) {
    return {};
}
RichObjectMade RichTextDocument::MakeAnimationObject(const char*, int, int) {
    return {};
}
RichObjectMade RichTextDocument::MakeButtonObject(const char*, const char*, int, int) {
    return {};
}
void RichTextDocument::DestroyObject(DWORD) {}
void RichTextDocument::HideObject(DWORD) {}
void RichTextDocument::ClearSelection() {
    // Resets only the range; the box's override also clears the painted layer and ends a drag.
    m_pSelFirst = m_pSelEnd = nullptr;
}
