/*
 * Shows a laid-out document through a scrolling view built from stacked objects: a page for the
 * background, an overlay for the text and, when selectable, a layer for the selection. Content
 * changes and scrolling lead to RequestRedraw(), which either draws at once or queues one delayed
 * message. Redraw() then walks the elements inside the view, reuses pixels of the previous frame
 * where it can and places inline objects over the overlay. SetViewSize() ties the parts together:
 * it makes room for a scroll bar, resizes the buffers, reflows the text and redraws. Links and
 * inline objects are held by id and looked up at each use.
 */
#include "engine/controls/richtext/RichTextBox.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/controls/richtext/InlineObject.h"
#include "engine/controls/richtext/LinkItem.h"
#include "engine/controls/richtext/ScrollBar.h"
#include "engine/core/EngineProps.h"
#include "engine/graphics/TextObject.h"

namespace {
constexpr COLORREF kPageColor = 0xFFFFFF;
constexpr DWORD kOverlayLink = 0x1980A3;
constexpr DWORD kSelectionLink = 0x19C0A2;
// Inline objects keep their own size: the overlay's size is the view's.
constexpr DWORD kInlineLink = 0x198023;
constexpr DWORD kObjectTopmost = 0x40;
constexpr DWORD kBoxObjectFlag = 0x100;
constexpr DWORD kSelectionObjectFlag = 0x800;
// Marks the cache as holding no usable frame. It lies so far from ordinary scroll positions that
// the distance test in Redraw() fails: at scroll 300 the difference is still over 251 million, far
// more than a view height. It also leaves room for the subtraction without overflowing an int.
constexpr int kNoCacheFrame = 0x0F000000;
// A bar without its track image still gets a usable thickness.
constexpr int kDefaultBarThickness = 16;
}  // namespace

// ---------------------------------------------------------------- creation and style

RichTextBox::RichTextBox()
    : m_pPage(nullptr),
      m_pOverlay(nullptr),
      m_pSelLayer(nullptr),
      m_pCaretObj(nullptr),
      m_dwUserWord(0),
      m_bRedrawPending(false),
      m_dwLastRedraw(0),
      m_nBoxWidth(0),
      m_nBoxHeight(0),
      m_nPageOffsetX(0),
      m_nPageOffsetY(0),
      m_nCacheTop(0),
      m_hoveredLink(0),
      m_ptAnchor{0, 0},
      m_ptCurrent{0, 0},
      m_bSelecting(false),
      m_bCaretVisible(false),
      m_pVBar(nullptr),
      m_pHBar(nullptr),
      m_pStyle8(nullptr),
      m_bVBarShown(false),
      m_bHBarShown(false),
      m_caretColor(kRichDefaultColor),
      m_nRedrawCount(0),
      m_nCharsDrawn(0),
      m_bHoldScroll(false),
      m_nViewDepth(0) {}

RichTextBox::~RichTextBox() = default;

void RichTextBox::Create(int nWidth, int nHeight, DWORD style, DWORD userWord) {
    m_nBoxWidth = nWidth;
    m_nBoxHeight = nHeight;
    SetSize(nWidth, nHeight);
    m_pPage = CreateTextObject(nWidth, nHeight, kPageColor);
    m_pOverlay = CreateTextObject(nWidth, nHeight, kEngineColorKey);
    // If either object can't be made, the box stays without its setup. The methods that draw or
    // measure test m_pOverlay or m_pPage for this reason.
    if (!m_pPage || !m_pOverlay) return;
    m_pPage->SetSize(nWidth, nHeight);
    m_pOverlay->SetZ(m_pPage->GetZ() + 0.01);
    SetBody(m_pPage, LINK_FOLLOW_ALL);
    m_pPage->AttachChild(m_pOverlay, kOverlayLink);
    m_dwUserWord = userWord;
    // The style comes before the view size because SetStyle() creates the selection layer and the
    // scroll bars, which SetViewSize() then sizes and places.
    SetStyle(style);
    SetViewSize(nWidth, nHeight);
    AddFace("宋体");
    AddFace("黑体");
    AddFace("幼圆");
    SetFontSize(GetIntProperty(PROP_FONT_SIZE));
    Clear();
}

void RichTextBox::SetStyle(DWORD style) {
    m_dwStyle = style;
    AddFlags(kBoxObjectFlag);
    const DWORD id = GetId();
    for (DWORD trigger : {EM_MOUSE_MOVE, EM_KILL_FOCUS, EM_WHEEL_UP, EM_WHEEL_DOWN})
        BindEvent(trigger, id, trigger, 0, 0);
    // The caret is created inside this branch, so RTS_EDIT has that effect only together with
    // RTS_SELECTABLE. The selection layer is made once and kept when the style is set again.
    if (style & RTS_SELECTABLE) {
        SetSelectable(TRUE);
        if (!m_pSelLayer && m_pOverlay) {
            m_pSelLayer = CreateTextObject(10, 10, kEngineColorKey);
            if (m_pSelLayer) {
                m_pSelLayer->SetZ(m_pOverlay->GetZ() + 0.01);
                m_pSelLayer->SetTextColor(kRichSelectionColor, 1.0);
                m_pSelLayer->AddFlags(kSelectionObjectFlag);
                m_pOverlay->AttachChild(m_pSelLayer, kSelectionLink);
                m_pSelLayer->SetPos(m_pOverlay->GetX(), m_pOverlay->GetY());
                m_pSelLayer->Show();
            }
        }
        if (style & RTS_EDIT) CreateCaret();
    }
    if (style & RTS_SCROLLBARS) {
        CreateScrollBars();
        UpdateScrollBars();
    } else {
        DestroyBar(m_pVBar);
        DestroyBar(m_pHBar);
        m_bVBarShown = m_bHBarShown = false;
    }
    if (style & RTS_STYLE8) {
        Style8Hook();
    } else if (m_pStyle8) {
        GameObject::DestroyObject(m_pStyle8, TRUE);
        m_pStyle8 = nullptr;
    }
}

// Takes the pointer by reference so that the member itself becomes null. SetViewSize() and
// UpdateScrollBars() test that member before they touch a bar.
void RichTextBox::DestroyBar(ScrollBar*& pBar) {
    if (!pBar) return;
    GameObject::DestroyObject(pBar, TRUE);
    pBar = nullptr;
}

void RichTextBox::EnableLinks(BOOL bOn) {
    if (bOn)
        m_dwStyle |= RTS_LINKS;
    else
        m_dwStyle &= ~RTS_LINKS;
}

void RichTextBox::SetTextColor(COLORREF color) {
    SetCurrentColor(color);
    SetCaretColor(color);
}

void RichTextBox::SetPageOffset(int x, int y) {
    m_nPageOffsetX = x;
    m_nPageOffsetY = y;
    // Passes the box size, not the view size, because SetViewSize() takes the bar's thickness off
    // again by itself. The offset takes effect there, when the overlay is placed.
    SetViewSize(m_nBoxWidth, m_nBoxHeight);
}

void RichTextBox::SetPos(double x, double y) {
    Control::SetPos(x, y);
    // Clip rectangles are absolute and derived from the overlay's position, so they have to be
    // worked out again after each move. MoveBy() does the same.
    UpdateClipRect();
}

void RichTextBox::MoveBy(double dx, double dy) {
    Control::MoveBy(dx, dy);
    UpdateClipRect();
}

void RichTextBox::Scale(double sx, double sy) {
    Control::Scale(sx, sy);
    SetViewSize(static_cast<int>(GetWidth()), static_cast<int>(GetHeight()));
}

void RichTextBox::SetDraggable(bool) {
    if (m_pPage) m_pPage->BindEvent(EM_LBUTTON_DRAG, GetId(), EM_DRAG_MOVE, 0, 0);
}

double RichTextBox::GetInlineZ() {
    return m_pOverlay ? m_pOverlay->GetZ() + 0.01 : GetZ();
}

// ---------------------------------------------------------------- appending

void RichTextBox::AppendText(const char* pszText) {
    // A reader who scrolled up keeps his place while lines arrive.
    const bool bAtEnd = m_nScrollY + m_nViewHeight >= m_nTop + m_nContentHeight;
    // The position is judged before the append, since new lines raise the content height. With top
    // 0, scroll 100, view 200 and content 500, the view ends at 300, short of 500, so KeepInView()
    // won't jump to the end. An edit box is not held, and the flag lasts for this one append.
    m_bHoldScroll = !bAtEnd && !(m_dwStyle & RTS_EDIT);
    RichTextDocument::AppendText(pszText);
    m_bHoldScroll = false;
}

// Takes ownership of the text, which must come from malloc(). The caller may not use the pointer
// afterwards.
void RichTextBox::AppendHeapText(char* pszText) {
    AppendText(pszText);
    std::free(pszText);
}

void RichTextBox::AppendObject(InlineObject* pObject) {
    if (!pObject) return;
    // An object larger than the view is told the view's size first, so that it can adapt before
    // FinishObject() measures it for the layout.
    if (pObject->GetPixelWidth() > m_nViewWidth || pObject->GetPixelHeight() > m_nViewHeight) {
        MsgRecord rec{0, kInlineViewSize, static_cast<uintptr_t>(m_nViewWidth),
                      static_cast<uintptr_t>(m_nViewHeight)};
        pObject->OnMessage(&rec);
    }
    // In an edit box a selection is removed first, so the object replaces it. Otherwise the caret
    // is dropped, and a null caret makes KeepInView() follow the end of the content instead of a
    // caret line.
    if (!m_pSelFirst) {
        if (!(m_dwStyle & RTS_EDIT)) m_pCaret = nullptr;
    } else if (m_dwStyle & RTS_EDIT) {
        RemoveRange(m_pSelFirst, m_pSelEnd);
        ClearSelection();
    } else {
        m_pCaret = nullptr;
    }
    const RichObjectMade made = FinishObject(pObject);
    AppendObjectElement(made.id, made.nWidth, made.nHeight);
    KeepInView();
    RequestRedraw();
}

// Builds an element for the object but doesn't link it into the list; that is left to the caller.
// Sizes are clamped to the 16-bit fields, so a width of 70000 becomes 65535 rather than wrapping
// to 4464.
RichTextElement* RichTextBox::MakeObjectElement(InlineObject* pObject) {
    const RichObjectMade made = FinishObject(pObject);
    RichTextElement* e = NewElement();
    e->flags = RTE_OBJECT;
    e->width = static_cast<uint16_t>(std::clamp(made.nWidth, 0, 0xFFFF));
    e->height = static_cast<uint16_t>(std::clamp(made.nHeight, 0, 0xFFFF));
    e->content.objectId = made.id;
    e->gap = 2 * m_nCharGap;
    e->color = m_style.color;
    return e;
}

RichObjectMade RichTextBox::FinishObject(InlineObject* pObject) {
    if (GetFlags() & kObjectTopmost) pObject->SetTopmost();
    pObject->SetInlineClip(GetViewRect());
    pObject->SetZ(GetInlineZ());
    // Refresh() comes before the size is read, and the size returned here is the one the layout
    // will reserve.
    pObject->Refresh();
    return {true, pObject->GetId(), pObject->GetPixelWidth(), pObject->GetPixelHeight()};
}

void RichTextBox::Clear() {
    // The overlay is emptied before the document, so that drawn objects are hidden and detached
    // while their ids can still be looked up.
    ClearOverlay();
    ClearSelection();
    ClearDocument();
    m_hoveredLink = 0;
    m_nCacheTop = kNoCacheFrame;
    if (m_pOverlay) {
        m_pOverlay->Clear();
        m_pOverlay->Refresh();
    }
    UpdateScrollBars();
    if (m_bCaretVisible) PlaceCaret(nullptr);
}

void RichTextBox::SetPageSize(int nWidth, int nHeight) {
    m_nBoxWidth = nWidth;
    m_nBoxHeight = nHeight;
    // The page is resized first, with the overlay held at its old view size; SetViewSize() then
    // gives the overlay its new size and reflows the text.
    ResizePage(nWidth, nHeight);
    SetViewSize(nWidth, nHeight);
}

// ---------------------------------------------------------------- view and scroll bars

RECT RichTextBox::GetViewRect() {
    RECT rc{0, 0, 0, 0};
    if (!m_pOverlay) return rc;
    // Object positions are centres, so half the size is taken off, rounded up for odd sizes. An
    // overlay at x 300 with a view 201 wide gives left 199 and right 400. Right and bottom come
    // from left and top, which keeps the exact view size.
    rc.left = static_cast<LONG>(m_pOverlay->GetX()) - (m_nViewWidth + 1) / 2;
    rc.top = static_cast<LONG>(m_pOverlay->GetY()) - (m_nViewHeight + 1) / 2;
    rc.right = rc.left + m_nViewWidth;
    rc.bottom = rc.top + m_nViewHeight;
    return rc;
}

void RichTextBox::UpdateClipRect() {
    if (!m_pOverlay) return;
    const RECT rc = GetViewRect();
    m_pOverlay->SetClipRect(rc);
    // Only objects now on screen are updated here. The others receive the current rectangle from
    // DrawElement() when they scroll into view.
    for (DWORD id : m_drawnObjects)
        if (InlineObject* obj = dynamic_cast<InlineObject*>(FindObjectById(id))) obj->SetInlineClip(rc);
}

void RichTextBox::NotifyInlineObjects() {
    for (RichTextElement* e = m_pHead; e; e = e->next) {
        if (!(e->flags & RTE_OBJECT)) continue;
        InlineObject* obj = dynamic_cast<InlineObject*>(FindObjectById(e->content.objectId));
        if (!obj) continue;
        MsgRecord rec{obj->GetId(), kInlineViewSize, static_cast<uintptr_t>(m_nViewWidth),
                      static_cast<uintptr_t>(m_nViewHeight)};
        obj->OnMessage(&rec);
        // The size is read back after the message because the object may have changed it in
        // response. This has to happen before ReflowForView(), which would otherwise place
        // elements by their old sizes.
        e->width = static_cast<uint16_t>(std::clamp(obj->GetPixelWidth(), 0, 0xFFFF));
        e->height = static_cast<uint16_t>(std::clamp(obj->GetPixelHeight(), 0, 0xFFFF));
    }
}

void RichTextBox::SetViewSize(int nWidth, int nHeight) {
    // Redraw() ends in UpdateScrollBars(), which can call this method again when a bar appears or
    // goes. The depth test stops a bar that keeps toggling from recursing without end: three
    // nested levels may run, and a fourth returns at once.
    if (!m_pOverlay || nWidth <= 0 || nHeight <= 0 || m_nViewDepth > 2) return;
    ++m_nViewDepth;
    const double cx = GetX() + m_nPageOffsetX;
    const double cy = GetY() + m_nPageOffsetY;
    int vw = nWidth;
    int vh = nHeight;
    if ((m_dwStyle & RTS_SCROLLBARS) && m_pVBar && m_bVBarShown) {
        const double bw = m_pVBar->GetWidth();
        // The width passed in includes the bar. For 300 and a bar of 16 the view becomes 284, the
        // overlay's centre moves 8 to the left, and the bar's centre lands 142 right of the box's
        // centre, so its outer edge is at 150, flush with the box. The max() keeps the view at
        // least one pixel wide.
        vw = std::max(1, static_cast<int>(nWidth - bw));
        m_pOverlay->SetPos(cx - bw / 2, cy);
        m_pVBar->SetPos(m_pOverlay->GetX() + vw / 2.0 + bw / 2, m_pOverlay->GetY());
        m_pVBar->Resize(bw, nHeight);
        m_pVBar->Refresh();
    } else if ((m_dwStyle & RTS_SCROLLBARS) && m_pHBar && m_bHBarShown) {
        const double bh = m_pHBar->GetHeight();
        vh = std::max(1, static_cast<int>(nHeight - bh));
        m_pOverlay->SetPos(GetX(), GetY() - bh / 2);
        m_pHBar->SetPos(m_pOverlay->GetX(), m_pOverlay->GetY() + bh / 2 + vh / 2.0);
        m_pHBar->Resize(nWidth, bh);
        m_pHBar->Refresh();
    } else {
        m_pOverlay->SetPos(cx, cy);
    }
    m_pOverlay->ResizeBuffer(vw, vh);
    m_pOverlay->SetSize(vw, vh);
    m_pOverlay->Clear();
    if (m_pSelLayer) {
        m_pSelLayer->ResizeBuffer(vw, vh);
        m_pSelLayer->SetSize(vw, vh);
        m_pSelLayer->SetPos(m_pOverlay->GetX(), m_pOverlay->GetY());
        m_pSelLayer->Clear();
    }
    m_nViewWidth = vw;
    m_nViewHeight = vh;
    NotifyInlineObjects();
    UpdateClipRect();
    // The cache holds one view frame at four bytes a pixel, and Redraw() refuses it unless its
    // size matches exactly. Edit boxes don't draw from the cache, so theirs stays empty.
    if (m_dwStyle & RTS_EDIT)
        m_cache.clear();
    else
        m_cache.assign(static_cast<size_t>(vw) * static_cast<size_t>(vh) * 4, 0);
    m_nCacheTop = kNoCacheFrame;
    ReflowForView(vw, vh);
    UpdateClipRect();
    // The overlay was cleared and resized above, so there is no earlier frame to reuse.
    Redraw(FALSE);
    --m_nViewDepth;
}

void RichTextBox::CreateScrollBars() {
    const bool bHorizontal = (m_dwStyle & RTS_HORIZONTAL) != 0;
    if ((bHorizontal ? m_pHBar : m_pVBar) || !m_pPage) return;
    const int first = bHorizontal ? PROP_SCROLL_HORZ_BACK : PROP_SCROLL_VERT_BACK;
    ImageInfo images[5];
    // Relies on the five image properties having consecutive ids, in the order track, thumb,
    // pattern, then the two end buttons. Changing that order would put the images on the wrong
    // parts.
    for (int i = 0; i < 5; ++i) GetImageInfo(&images[i], GetStringProperty(first + i), 0);
    int thickness = bHorizontal ? images[0].nHeight : images[0].nWidth;
    if (thickness <= 0) thickness = kDefaultBarThickness;
    // The length of 100 is provisional, since SetViewSize() stretches the bar to the box once it
    // is shown. The bar starts hidden and with its shown flag off; UpdateScrollBars() turns both
    // on when the content outgrows the view.
    ScrollBar* bar = new ScrollBar();
    AddObject(bar);
    if (bHorizontal)
        bar->Create(GetId(), 100, thickness, 0, 0);
    else
        bar->Create(GetId(), thickness, 100, 1, 0);
    m_pPage->AttachChild(bar, kViewPlacedBarLink);
    bar->SetBackImage(images[0]);
    bar->SetThumbImage(images[1]);
    if (images[2].pPicture) bar->SetPatternImage(images[2]);
    if (bHorizontal) {
        if (images[3].pPicture) bar->SetLeftButton(images[3]);
        if (images[4].pPicture) bar->SetRightButton(images[4]);
        m_pHBar = bar;
        m_bHBarShown = false;
    } else {
        if (images[3].pPicture) bar->SetUpButton(images[3]);
        if (images[4].pPicture) bar->SetDownButton(images[4]);
        m_pVBar = bar;
        m_bVBarShown = false;
    }
    bar->Hide();
}

void RichTextBox::UpdateScrollBars() {
    if (!(m_dwStyle & RTS_SCROLLBARS)) return;
    const double step = GetFontSize();
    if (m_pVBar) {
        const bool bTaller = m_nContentHeight > m_nViewHeight;
        if (bTaller && !m_bVBarShown) {
            m_pVBar->SetZ(m_pPage->GetZ() + 0.2);
            m_pVBar->Show();
            // The flag has to be set before SetViewSize(), which reads it to decide whether to
            // take the bar's width off. The nested UpdateScrollBars() also sees the bar as shown
            // and doesn't show it again.
            m_bVBarShown = true;
            SetViewSize(m_nViewWidth, m_nViewHeight);
        } else if (!bTaller && m_bVBarShown) {
            m_pVBar->Hide();
            m_bVBarShown = false;
            // Gives back the width the bar had taken: a view of 284 with a bar of 16 returns to
            // 300. The flag is already off, so SetViewSize() doesn't subtract it again.
            SetViewSize(m_nViewWidth + static_cast<int>(m_pVBar->GetWidth()), m_nViewHeight);
        }
        // The bar counts from zero while m_nScrollY counts from m_nTop, hence the difference. When
        // everything fits, the visible part is reported as the whole content.
        m_pVBar->SetScrollInfo(m_nScrollY - m_nTop, bTaller ? m_nViewHeight : m_nContentHeight,
                               m_nContentHeight, step);
    }
    if (m_pHBar) {
        const bool bWider = m_nContentWidth > m_nViewWidth;
        if (bWider && !m_bHBarShown) {
            m_pHBar->SetZ(m_pPage->GetZ() + 0.2);
            m_pHBar->Show();
            m_bHBarShown = true;
            SetViewSize(m_nViewWidth, m_nViewHeight);
        } else if (!bWider && m_bHBarShown) {
            m_pHBar->Hide();
            m_bHBarShown = false;
            SetViewSize(m_nViewWidth, m_nViewHeight + static_cast<int>(m_pHBar->GetHeight()));
        }
        m_pHBar->SetScrollInfo(m_nScrollX, bWider ? m_nViewWidth : m_nContentWidth, m_nContentWidth, step);
    }
}

void RichTextBox::KeepInView() {
    // A growing box takes the height of its content as long as there is room: on a canvas of 768
    // with a box height of 200, content below 568 qualifies. The top edge is read before the view
    // changes, and the new centre is worked out from it.
    if (m_dwStyle & RTS_GROW) {
        const int canvas = GameObject::GetViewHeight();
        if (canvas - m_nBoxHeight > m_nContentHeight && m_nContentHeight != m_nViewHeight &&
            m_nContentHeight > 0) {
            const double top = Control::GetTop();
            SetViewSize(m_nViewWidth, m_nContentHeight);
            SetPos(GetX(), top + GetHeight() / 2);
            Refresh();
            return;
        }
    }
    if (!(m_dwStyle & RTS_KEEP_END)) return;
    if (!(m_dwStyle & RTS_HORIZONTAL)) {
        // Without a caret the view follows the end, unless AppendText() is holding the reader's
        // place. With one, it scrolls only when the caret's line lies above the view or reaches
        // its bottom edge.
        if (!m_pCaret) {
            if (!m_bHoldScroll) ScrollToEnd();
        } else if (m_nScrollY + m_nViewHeight <= m_pCaret->lineTop + m_pCaret->height ||
                   m_pCaret->lineTop < m_nScrollY) {
            ScrollTo(m_pCaret->lineTop);
        }
        return;
    }
    const int right = m_pCaret ? m_pCaret->x + m_pCaret->width : m_nContentWidth;
    // Scrolls just far enough to show the right edge with two pixels to spare: a view of 200 and a
    // right edge at 250 give an offset of 52. The offset is set directly, so drawing it is left to
    // the caller.
    if (m_nViewWidth <= right - m_nScrollX) m_nScrollX = right - m_nViewWidth + 2;
}

void RichTextBox::ResizePage(int nWidth, int nHeight) {
    if (!m_pPage) return;
    m_pPage->ResizeBuffer(nWidth, nHeight);
    m_pPage->SetSize(nWidth, nHeight);
    // The overlay is linked to follow the page's size; the view keeps its own.
    if (m_pOverlay) m_pOverlay->SetSize(m_nViewWidth, m_nViewHeight);
    RedrawBackground();
}

void RichTextBox::RedrawBackground() {
    if (!m_pPage) return;
    m_pPage->Clear();
    if (m_dwStyle & RTS_BACK_IMAGE) {
        ImageInfo info;
        GetImageInfo(&info, m_strBackImage, 0);
        m_pPage->DrawImage(&info, 0, 0, -1, -1, 0, 1.0);
    }
    m_pPage->Refresh();
}

void RichTextBox::SetBackgroundColor(COLORREF color) {
    // The colour and image flags exclude each other, as RedrawBackground() draws the stored image
    // whenever RTS_BACK_IMAGE is set.
    m_dwStyle = (m_dwStyle & ~RTS_BACK_IMAGE) | RTS_BACK_COLOR;
    if (m_pPage) m_pPage->SetBackground(color);
    RedrawBackground();
}

void RichTextBox::SetBackgroundImage(const char* pszName) {
    if (m_pPage) m_pPage->SetBackground(kEngineColorKey);
    m_dwStyle = (m_dwStyle & ~RTS_BACK_COLOR) | RTS_BACK_IMAGE;
    m_strBackImage = pszName ? pszName : "";
    RedrawBackground();
}

void RichTextBox::DrawPageImage(const ImageInfo* pInfo, int x, int y, int nWidth, int nHeight) {
    if (!m_pPage || !pInfo) return;
    // The image goes straight onto the page and isn't recorded, so the next RedrawBackground(),
    // for instance after a resize, wipes it. A width or height of zero is passed on as -1, the
    // value RedrawBackground() uses as well.
    m_pPage->DrawImage(pInfo, x, y, nWidth ? nWidth : -1, nHeight ? nHeight : -1, 0, 1.0);
    m_pPage->Refresh();
}

// ---------------------------------------------------------------- scrolling

int RichTextBox::LineHeightAt(const RichTextElement* e) const {
    // Measures from the top of the line to the bottom of the element, so an element set lower in
    // its line counts in full: line top 100, y 104 and height 16 give 20. A null element counts as
    // one font height.
    return e ? e->y - e->lineTop + e->height : GetFontSize();
}

// Clamps the position so that the view doesn't run past either end. With top 0, content 500 and
// view 200, a request for 400 becomes 300, and content shorter than the view is pinned to its
// start. Vertical positions begin at m_nTop, horizontal ones at 0.
void RichTextBox::ScrollTo(int nPosition) {
    if (!(m_dwStyle & RTS_HORIZONTAL)) {
        int y = std::max(nPosition, m_nTop);
        if (m_nContentHeight < m_nViewHeight)
            y = m_nTop;
        else if (y + m_nViewHeight >= m_nTop + m_nContentHeight)
            y = m_nTop + m_nContentHeight - m_nViewHeight;
        m_nScrollY = y;
    } else {
        int x = std::max(nPosition, 0);
        if (m_nContentWidth < m_nViewWidth)
            x = 0;
        else
            x = std::min(x, m_nContentWidth - m_nViewWidth);
        m_nScrollX = x;
    }
    RequestRedraw();
    if (m_pSelFirst) SetSelectionRange(m_pSelFirst, m_pSelEnd);
}

void RichTextBox::OnWheelUp() {
    if (m_dwStyle & RTS_HORIZONTAL) {
        // A horizontal box moves by a whole view, a vertical one by three times the height of the
        // line at its top. The result may be negative here, as ScrollTo() raises it to 0.
        if (m_nScrollX > 0) ScrollTo(m_nScrollX - m_nViewWidth);
        return;
    }
    if (m_nScrollY > m_nTop)
        ScrollTo(std::max(m_nTop, m_nScrollY - 3 * LineHeightAt(ElementAtY(m_nScrollY))));
}

void RichTextBox::OnWheelDown() {
    if (m_dwStyle & RTS_HORIZONTAL) {
        if (m_nContentWidth >= m_nViewWidth) ScrollTo(m_nScrollX + m_nViewWidth);
        return;
    }
    if (m_nContentHeight >= m_nViewHeight)
        ScrollTo(std::min(m_nTop + m_nContentHeight - m_nViewHeight,
                          m_nScrollY + 3 * LineHeightAt(ElementAtY(m_nScrollY))));
}

void RichTextBox::ScrollUpStep() {
    OnWheelUp();
}

void RichTextBox::ScrollDownStep() {
    OnWheelDown();
}

void RichTextBox::ScrollToTop() {
    if (m_nScrollY == m_nTop) return;
    m_nScrollY = m_nTop;
    RequestRedraw();
}

void RichTextBox::ScrollToEnd() {
    if (m_dwStyle & RTS_HORIZONTAL) {
        if (m_nContentWidth < m_nViewWidth) return;
        m_nScrollX = m_nContentWidth - m_nViewWidth;
    } else {
        // Content shorter than the view leaves the offset as it is, whereas ScrollTo() would reset
        // it to the start.
        if (m_nContentHeight < m_nViewHeight) return;
        m_nScrollY = m_nTop + m_nContentHeight - m_nViewHeight;
    }
    RequestRedraw();
}

// ---------------------------------------------------------------- redraw

void RichTextBox::RequestRedraw() {
    // Further requests are dropped until Redraw() clears the flag, so a burst of appended lines
    // costs one drawing. With RTS_REDRAW_NOW the drawing happens inside this call instead, and
    // callers must have their state ready by then.
    if (m_bRedrawPending) return;
    if (m_dwStyle & RTS_REDRAW_NOW) {
        Redraw(TRUE);
        return;
    }
    m_bRedrawPending = true;
    const MsgRecord rec{GetId(), kRichRedrawMessage, 0, 0};
    AddDelayedEvent(kRichRedrawDelay, &rec);
}

void RichTextBox::OnLayoutReset() {
    // Elements moved: what the cache holds no longer matches their places.
    m_nCacheTop = kNoCacheFrame;
}

void RichTextBox::ClearOverlay() {
    for (DWORD id : m_drawnObjects) {
        // An object may have been destroyed since it was drawn. The lookup by id then gives null
        // and the entry is skipped.
        if (InlineObject* obj = dynamic_cast<InlineObject*>(FindObjectById(id))) {
            obj->HideInline();
            if (m_pOverlay) m_pOverlay->DetachChild(id);
        }
    }
    m_drawnObjects.clear();
    if (m_pOverlay) {
        m_pOverlay->Clear();
        m_pOverlay->Refresh();
    }
}

void RichTextBox::Redraw(BOOL bUseCache) {
    m_bRedrawPending = false;
    if (!m_pOverlay) return;
    if (m_dwStyle & RTS_EDIT) bUseCache = FALSE;
    m_dwLastRedraw = GetTime();
    ++m_nRedrawCount;
    if (m_bCaretVisible) PlaceCaret(m_pCaret);
    // The old frame can be reused when it has the view's exact size, the box isn't scrolled
    // sideways and the two positions overlap. Going from scroll 100 to 160 in a view of 200 leaves
    // rows 160 to 299 in common, while a jump of 200 or more leaves none.
    const size_t frameBytes = static_cast<size_t>(m_nViewWidth) * static_cast<size_t>(m_nViewHeight) * 4;
    const bool bCache = bUseCache && m_nScrollX == 0 && m_cache.size() == frameBytes &&
                        m_pOverlay->GetFrameWidth() == m_nViewWidth &&
                        m_pOverlay->GetFrameHeight() == m_nViewHeight &&
                        std::abs(m_nScrollY - m_nCacheTop) < m_nViewHeight;
    // Must come before ClearOverlay(), which wipes the very pixels being saved.
    if (bCache) std::memcpy(m_cache.data(), m_pOverlay->GetPixels(), frameBytes);
    // Keeps the place of the last element of the previous frame. The loop finds a new one, but
    // DrawElement() has to compare with the old one to tell which elements the cache can contain.
    const POINT lastDrawn = m_ptLastDrawn;
    ClearOverlay();
    POINT last = lastDrawn;
    for (const RichTextElement* e = ElementAtY(m_nScrollY); e && e->y < m_nScrollY + m_nViewHeight;
         e = e->next) {
        if (e->Right() >= m_nScrollX && e->x < m_nScrollX + m_nViewWidth) DrawElement(e, bCache, lastDrawn);
        last = POINT{e->x, e->y};
    }
    m_ptLastDrawn = last;
    m_pOverlay->Refresh();
    Refresh();
    // Records which scroll position the overlay now shows, for the next Redraw() to copy from.
    // OnLayoutReset() cancels it when elements move.
    m_nCacheTop = m_nScrollY;
    if (m_pSelFirst) UpdateSelection();
    // Comes last because it may show or hide a bar and so resize the view and draw once more from
    // within.
    UpdateScrollBars();
}

void RichTextBox::DrawElement(const RichTextElement* e, bool bUseCache) {
    DrawElement(e, bUseCache, m_ptLastDrawn);
}

void RichTextBox::DrawElement(const RichTextElement* e, bool bUseCache, POINT lastDrawn) {
    if (!e || (e->flags & (RTE_HIDDEN | RTE_COLLAPSED)) || !m_pOverlay) return;
    const int vx = e->x - m_nScrollX;
    const int vy = e->y - m_nScrollY;
    if (e->flags & RTE_OBJECT) {
        InlineObject* obj = dynamic_cast<InlineObject*>(FindObjectById(e->content.objectId));
        if (!obj) return;
        const RECT rc = GetViewRect();
        obj->SetInlineClip(rc);
        if (IsVisible()) obj->ShowInline(0);
        obj->SetZ(m_pOverlay->GetZ() + 0.001);
        // Turns the element's top left corner into the centre that SetPos() expects: a view
        // starting at 100, an element 20 into it and a width of 30 give x 135.
        obj->SetPos(rc.left + vx + e->width / 2.0, rc.top + vy + e->height / 2.0);
        obj->Refresh();
        m_pOverlay->AttachChild(obj, kInlineLink);
        // The id is noted so that ClearOverlay() can hide and detach the object before the next
        // frame and UpdateClipRect() can reach it when the box moves.
        m_drawnObjects.push_back(obj->GetId());
        return;
    }
    const int h = e->height;
    // Copies pixels only if the element lies whole inside both the old frame and the new one, and
    // neither right of nor below the last element drawn then. Anything else is drawn afresh. The
    // whole-height test also lets the row loop below run without clipping.
    if (bUseCache && e->x <= lastDrawn.x && e->y <= lastDrawn.y && m_nCacheTop <= e->y &&
        e->y + h < m_nCacheTop + m_nViewHeight && m_nScrollY <= e->y &&
        e->y + h < m_nScrollY + m_nViewHeight) {
        const int x0 = std::max(0, vx);
        // A positive gap after the character is copied too, and the span is cut at the edges of
        // the view.
        const int x1 = std::min(m_nViewWidth, vx + e->width + std::max(0, e->gap));
        if (x1 <= x0) return;
        BYTE* pixels = m_pOverlay->GetPixels();
        const size_t rowBytes = static_cast<size_t>(m_nViewWidth) * 4;
        for (int row = 0; row < h; ++row) {
            // The same row has a different index in each frame: with the cache at 100 and the view
            // at 160, an element at 180 is read from row 80 and written to row 20.
            const size_t from =
                static_cast<size_t>(e->y - m_nCacheTop + row) * rowBytes + static_cast<size_t>(x0) * 4;
            const size_t to = static_cast<size_t>(vy + row) * rowBytes + static_cast<size_t>(x0) * 4;
            std::memcpy(pixels + to, m_cache.data() + from, static_cast<size_t>(x1 - x0) * 4);
        }
        return;
    }
    m_pOverlay->SetItalic((e->flags & RTE_ITALIC) ? TRUE : FALSE);
    m_pOverlay->SetUnderline((e->flags & RTE_UNDERLINE) ? TRUE : FALSE);
    m_pOverlay->SetTextFont(h, (e->flags & RTE_BOLD) ? 700 : 400, e->face ? e->face : "");
    m_pOverlay->SetTextColor(e->color, 1.0);
    // Room for a two-byte character and its terminator. In password mode such a character becomes
    // two asterisks, one for each byte.
    char text[3] = {};
    if (m_dwStyle & RTS_PASSWORD) {
        text[0] = '*';
        if (e->flags & RTE_DOUBLE) text[1] = '*';
    } else {
        text[0] = e->content.text[0];
        if (e->flags & RTE_DOUBLE) text[1] = e->content.text[1];
    }
    // A line break is an element of its own in the list but leaves nothing to draw.
    if (text[0] == '\n') return;
    m_pOverlay->DrawText(vx, vy, text);
    ++m_nCharsDrawn;
}

// ---------------------------------------------------------------- hooks of the document

DWORD RichTextBox::MakeLink(const char* pszAddress, const char* pszImage) {
    LinkItem* link = new LinkItem();
    AddObject(link);
    // The link receives this box's id as its owner, so its click message comes back here. The
    // document keeps the returned id, not the pointer.
    link->Create(pszAddress, pszImage, GetId());
    return link->GetId();
}

void RichTextBox::DestroyLink(DWORD id) {
    // The hovered link is forgotten first, so that the box doesn't keep the id of an object that
    // is gone.
    if (m_hoveredLink == id) m_hoveredLink = 0;
    if (BaseObject* link = FindObjectById(id)) GameObject::DestroyObject(link, TRUE);
}

RichObjectMade RichTextBox::MakeImageObject(const char* pszName, int nFrame, int nWidth, int nHeight) {
    ImageInfo info;
    GetImageInfo(&info, pszName, nFrame);
    // Tested before anything is allocated, so a missing picture returns an empty result and leaves
    // no object behind. The animation and button variants do the same.
    if (!info.pPicture) return {};
    InlineObject* obj = new InlineObject();
    AddObject(obj);
    obj->CreateImage(info, nWidth, nHeight);
    obj->SetText("[图片]");
    return FinishObject(obj);
}

RichObjectMade RichTextBox::MakeAnimationObject(const char* pszName, int nWidth, int nHeight) {
    ImageInfo info;
    GetImageInfo(&info, pszName, 0);
    if (!info.pPicture) return {};
    InlineObject* obj = new InlineObject();
    AddObject(obj);
    obj->CreateAnimation(pszName, nWidth, nHeight);
    obj->SetText("[图片]");
    return FinishObject(obj);
}

RichObjectMade RichTextBox::MakeButtonObject(const char* pszAddress, const char* pszImage, int nWidth,
                                             int nHeight) {
    ImageInfo info;
    GetImageInfo(&info, pszImage, 0);
    if (!info.pPicture) return {};
    InlineObject* obj = new InlineObject();
    AddObject(obj);
    obj->CreateButton(pszImage, GetId(), nWidth, nHeight);
    // The address is stored twice: as the button's value, and as the text that ObjectText()
    // returns for it.
    obj->SetValue(pszAddress);
    obj->SetText(pszAddress);
    obj->SetInlineClip(GetViewRect());
    obj->SetZ(GetInlineZ());
    return {true, obj->GetId(), static_cast<int>(obj->GetWidth()), static_cast<int>(obj->GetHeight())};
}

void RichTextBox::DestroyObject(DWORD id) {
    // The id leaves the drawn list and the overlay before the object is destroyed, so later passes
    // over either don't meet it. The calls that destroy by pointer name GameObject explicitly,
    // because this method has the same name.
    m_drawnObjects.erase(std::remove(m_drawnObjects.begin(), m_drawnObjects.end(), id), m_drawnObjects.end());
    if (BaseObject* obj = FindObjectById(id)) {
        if (m_pOverlay) m_pOverlay->DetachChild(id);
        GameObject::DestroyObject(obj, TRUE);
    }
}

void RichTextBox::HideObject(DWORD id) {
    if (InlineObject* obj = dynamic_cast<InlineObject*>(FindObjectById(id))) obj->HideInline();
}

CString RichTextBox::ObjectText(DWORD id) {
    InlineObject* obj = dynamic_cast<InlineObject*>(FindObjectById(id));
    // An unknown id, or one that belongs to another kind of object, gives an empty string.
    return obj ? obj->GetText() : CString();
}
