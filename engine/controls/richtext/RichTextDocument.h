// The document behind a rich text box: a singly linked list of small
// elements (one per character, inline object or collapsed entry) taken from a
// pool, the markup scan that makes them, their layout in lines of the view's
// width, the line limit, removal and the hit tests. It knows nothing of the
// engine: making and destroying inline objects and links, keeping the end in
// view and redrawing are hooks that RichTextBox fills in, so the model can be
// driven (and fuzzed) on its own.
//
// Sections: elements and style / the document / markup (RichTextMarkup.cpp) /
// layout and removal (RichTextDocument.cpp).
#pragma once

#include <cstdint>
#include <map>

#include "engine/core/EngineTypes.h"
#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

// Element flags.
constexpr DWORD RTE_SINGLE = 0x1;
constexpr DWORD RTE_DOUBLE = 0x2;
constexpr DWORD RTE_OBJECT = 0x8;
constexpr DWORD RTE_ITALIC = 0x10;
constexpr DWORD RTE_UNDERLINE = 0x20;
constexpr DWORD RTE_BOLD = 0x80;
constexpr DWORD RTE_ADDRESS = 0x100;
constexpr DWORD RTE_ADDRESS_START = 0x200;  // with RTE_OBJECT: an inline button
constexpr DWORD RTE_LINK_FIRST = 0x400;
constexpr DWORD RTE_LINK_LAST = 0x800;
constexpr DWORD RTE_BREAK = 0x1000;
constexpr DWORD RTE_LINK_TEXT = 0x2000;
constexpr DWORD RTE_HIDDEN = 0x4000;
constexpr DWORD RTE_COLLAPSED = 0x8000;
// Style flags an element takes from the current style.
constexpr DWORD RTE_STYLE_MASK = RTE_ITALIC | RTE_UNDERLINE | RTE_BOLD | RTE_LINK_TEXT;

// Style word of a box.
constexpr DWORD RTS_SCROLLBARS = 0x1;
constexpr DWORD RTS_KEEP_END = 0x2;
constexpr DWORD RTS_SELECTABLE = 0x4;
constexpr DWORD RTS_STYLE8 = 0x8;
constexpr DWORD RTS_BACK_IMAGE = 0x100;
constexpr DWORD RTS_BACK_COLOR = 0x200;
constexpr DWORD RTS_LINKS = 0x400;
constexpr DWORD RTS_LOAD_LINKS = 0x800;
constexpr DWORD RTS_HORIZONTAL = 0x2000;
constexpr DWORD RTS_EDIT = 0x4000;
constexpr DWORD RTS_GROW = 0x8000;
constexpr DWORD RTS_PASSWORD = 0x10000;
constexpr DWORD RTS_REDRAW_NOW = 0x20000;
constexpr DWORD RTS_HIDE_ON_BLUR = 0x80000;

constexpr int kRichFaceMax = 20;
constexpr int kRichFaceNameMax = 31;
constexpr int kRichDefaultMaxLines = 1000;
constexpr int kRichDefaultMaxFontSize = 1000;
constexpr COLORREF kRichDefaultColor = 0x010101;
constexpr COLORREF kRichLinkColor = 0xFF0000;
// The largest inline object a tag may ask for, in pixels.
constexpr int kRichObjectSizeMax = 4096;

struct RichTextElement {
    int32_t x;
    int32_t y;  // elements are bottom-aligned in their line
    uint16_t width;
    uint16_t height;
    int32_t lineTop;
    int32_t gap;  // pixels after the element
    DWORD flags;
    union {
        char text[4];  // one or two bytes, then zeros
        DWORD objectId;
    } content;
    COLORREF color;
    const char* face;  // entry of the face table, or null
    RichTextElement* next;

    int Bottom() const { return y + height; }
    int Right() const { return x + width; }
    bool IsCollapsed() const { return (flags & RTE_COLLAPSED) != 0; }
};

struct RichTextStyle {
    int nSize = 0;
    char szFace[kRichFaceNameMax + 1] = {};
    COLORREF color = kRichDefaultColor;
    DWORD flags = 0;
};

// What a hook answers for an object tag: whether the picture exists and, if
// so, the new object's id and pixel size.
struct RichObjectMade {
    bool bExists = false;
    DWORD id = 0;
    int nWidth = 0;
    int nHeight = 0;
};

class RichTextDocument {
public:
    RichTextDocument();
    virtual ~RichTextDocument();
    RichTextDocument(const RichTextDocument&) = delete;
    RichTextDocument& operator=(const RichTextDocument&) = delete;

    // ---- appending
    // Empty text does nothing; otherwise the markup is scanned in, the end
    // kept in view and a redraw requested.
    virtual void AppendText(const char* pszText);
    virtual void AppendMarkupText(const char* pszText);
    // A tag's text (between the brackets, or '#' and a letter); non-zero when recognised.
    virtual int ParseMarkup(const CString& tag);
    virtual int ParseObjectTag(const CString& tag);
    // Scanning hooks for a derived view's own additions: the bytes taken by a
    // '#' that no escape or markup letter follows (0: the '#' is itself), and
    // where the scan goes on after a recognised markup tag that ends at p.
    virtual int ScanHashCode(const char* /*p*/, const char* /*end*/) { return 0; }
    virtual const char* AfterMarkupTag(const char* p, const char* /*end*/) { return p; }
    virtual int HandleLoadLink(const char* pszItem2, const char* pszItem1, int nFlag, const char* pszItem4);
    // Appends an object made by the caller as one element of the given size.
    void AppendObjectElement(DWORD id, int nWidth, int nHeight);

    // ---- style
    void SetFontSize(int nSize);
    int GetFontSize() const { return m_style.nSize; }
    void SetCurrentColor(COLORREF color) { m_style.color = color; }
    COLORREF GetCurrentColor() const { return m_style.color; }
    const RichTextStyle& GetCurrentStyle() const { return m_style; }
    void SetLineSpacing(int nPixels);
    void SetLineSpacingFactor(double d) { m_dLineSpacing = d; }
    double GetLineSpacing() const { return m_dLineSpacing; }
    void SetCharGap(int n) { m_nCharGap = n; }
    void SetMaxFontSize(int n) { m_nMaxFontSize = n; }
    void SetBottomMargin(int n) { m_nBottomMargin = n; }
    virtual int AddFace(const char* pszName);
    const char* FindFace(const char* pszName);
    int GetFaceCount() const { return m_nFaceCount; }
    DWORD GetDocStyle() const { return m_dwStyle; }

    // ---- layout
    void SetLayoutSize(int nWidth, int nHeight);
    // Lays the whole document out again for a new view size, keeping the
    // first visible element at the top.
    void ReflowForView(int nWidth, int nHeight);
    virtual POINT LayoutRun(int penX, int penY, RichTextElement* pFirst, int nCount);
    virtual void LimitLines();
    virtual void SetMaxLines(int n);
    int GetMaxLines() const { return m_nMaxLines; }
    void RelayoutAll();
    void RecountLines();
    int NextLineTop(int lineTop, int lineHeight) const;
    // The pixels below an element's line that still count as its line.
    int SpacingBelow(const RichTextElement* e) const;

    // ---- removal
    void RemoveRange(RichTextElement* pFirst, RichTextElement* pEnd);
    void RemoveElement(RichTextElement* e);
    void RemoveElementAt(int nIndex);
    void RemoveObjectElement(DWORD id, BOOL bDestroy);
    void CollapseElementAt(int nIndex);
    void ExpandElementAt(int nIndex);
    void ExpandAllElements();
    virtual void FreeElement(RichTextElement* e);
    // Empties the document (the face table keeps its first two entries).
    void ClearDocument();

    // ---- lookups and hit tests (document coordinates)
    RichTextElement* GetHead() const { return m_pHead; }
    RichTextElement* GetTail() const { return m_pTail; }
    RichTextElement* GetElement(int nIndex) const;
    RichTextElement* GetLastElement() const { return m_pTail; }
    int GetElementCount() const { return m_nElementCount; }
    int IndexOf(const RichTextElement* e) const;
    RichTextElement* Previous(const RichTextElement* e) const;
    RichTextElement* ElementAtY(int y) const;
    RichTextElement* ElementAtPoint(int x, int y) const;
    RichTextElement* ElementAtOrAfter(int x, int y) const;
    RichTextElement* ElementAtOrBefore(int x, int y) const;
    RichTextElement* LastOfLine(RichTextElement* e) const;
    // The link id registered for a link's first element; 0 when none.
    DWORD LinkIdOf(const RichTextElement* pFirst) const;
    // The first element of the link that holds e, when a link end follows.
    RichTextElement* LinkStartOf(const RichTextElement* e) const;
    // Bytes of [first, end) (end null: to the document's end), objects by
    // their text equivalents; a line break stays '\n'.
    CString TextOfRange(const RichTextElement* pFirst, const RichTextElement* pEnd);
    virtual CString ObjectText(DWORD id);

    int GetLineCount() const { return m_nLineCount; }
    int GetContentHeight() const { return m_nContentHeight; }
    int GetContentWidth() const { return m_nContentWidth; }
    int GetDocTop() const { return m_nTop; }
    int GetScrollX() const { return m_nScrollX; }
    int GetScrollY() const { return m_nScrollY; }
    int GetLayoutWidth() const { return m_nViewWidth; }
    int GetLayoutHeight() const { return m_nViewHeight; }
    POINT GetLastDrawn() const { return m_ptLastDrawn; }
    RichTextElement* GetCaretElement() const { return m_pCaret; }
    RichTextElement* GetSelectionFirst() const { return m_pSelFirst; }
    RichTextElement* GetSelectionEnd() const { return m_pSelEnd; }

protected:
    // ---- hooks for the box
    virtual void KeepInView() {}
    // Elements from some point on are about to be laid out again.
    virtual void OnLayoutReset() {}
    virtual void RequestRedraw() {}
    // A link's item; 0 when none could be made.
    virtual DWORD MakeLink(const char* pszAddress, const char* pszImage);
    virtual void DestroyLink(DWORD id);
    virtual RichObjectMade MakeImageObject(const char* pszName, int nFrame, int nWidth, int nHeight);
    virtual RichObjectMade MakeAnimationObject(const char* pszName, int nWidth, int nHeight);
    virtual RichObjectMade MakeButtonObject(const char* pszAddress, const char* pszImage, int nWidth,
                                            int nHeight);
    virtual void DestroyObject(DWORD id);
    virtual void HideObject(DWORD id);
    // Selection state changes the box draws.
    virtual void ClearSelection();
    // After an object tag made an object element (z= and m=), before it is appended.
    virtual void OnObjectElementMade(DWORD) {}
    // An object element is leaving the document (its object is still there):
    // by the line limit, a removal or a clear.
    virtual void OnObjectElementGone(DWORD) {}

    // ---- the scan and its elements
    int AppendChar(const char* p, const char* pEnd);
    RichTextElement* NewElement();
    void AddToRun(RichTextElement* e);
    void AppendLink(const char* pszAddress, const char* pszShown, const char* pszImage);
    void FlushLine();
    RichTextElement* DetachFrom(RichTextElement* e);
    void AppendChain(RichTextElement* pFirst);
    void PlaceLine(RichTextElement* pFrom, RichTextElement* pEnd, int lineTop, int lineHeight, bool bEarlier);
    void DropFirstLine();

    DWORD m_dwStyle;
    int m_nMaxLines;
    int m_nLineCount;
    int m_nElementCount;
    int m_nMaxFontSize;
    int m_nBottomMargin;
    double m_dLineSpacing;
    int m_nCharGap;
    std::map<const RichTextElement*, DWORD> m_linkMap;

    // pending run of the markup scan
    RichTextElement* m_pRunFirst;
    RichTextElement* m_pRunLast;
    int m_nRunCount;
    const char* m_pScanEnd;

    int m_nViewWidth;
    int m_nViewHeight;
    int m_nTop;
    int m_nScrollX;
    int m_nScrollY;
    int m_nContentHeight;
    int m_nContentWidth;
    BlockPool m_pool;
    RichTextStyle m_style;
    POINT m_pen;
    int m_nCarriedHeight;
    RichTextElement* m_pLineStart;  // first element of the open line (the one the pen is on)
    RichTextElement* m_pHead;
    RichTextElement* m_pTail;
    RichTextElement* m_pCaret;
    RichTextElement* m_pSelFirst;
    RichTextElement* m_pSelEnd;
    POINT m_ptLastDrawn;
    char m_faces[kRichFaceMax][kRichFaceNameMax + 1];
    int m_nFaceCount;
};

// Peer text made safe for the markup: '#', '<' and '>' get a '#' in front,
// so the text shows exactly as written and never turns into tags, links or
// pictures. Two-byte characters are copied whole (as the scan reads them);
// a '\r' is dropped by the scan either way.
CString RichTextEscape(const char* pszText);

// atoi's reading (blanks, a sign, digits) with the result held to [lo, hi]
// instead of overflowing.
int RichClampedAtoi(const char* psz, int lo, int hi);
