// RichTextBox: the engine's scrollable view of marked-up text (chat lines,
// system notices, result texts; lists and edit fields derive from it). The
// document (elements, markup, layout) is RichTextDocument; the box adds the
// engine objects: a page with the background, an overlay the characters are
// drawn into, the selection layer and caret, scroll bars, inline objects and
// link items, the coalesced redraw with its pixel cache, and the input.
//
// Sections of RichTextBox.cpp: creation and style / appending / view and
// scroll bars / scrolling / redraw / hooks of the document. RichTextBoxInput.cpp:
// messages, pointer, selection, caret, keys, clipboard, links.
#pragma once

#include <vector>

#include "engine/controls/Control.h"
#include "engine/controls/richtext/RichTextDocument.h"
#include "platform/base/CString.h"

class InlineObject;
class LinkItem;
class ScrollBar;
class TextObject;
struct ImageInfo;

// Messages the box takes besides the engine's. NM_INLINE_CLICK, 80000008 and
// EM_FREE_PARAM carry a malloc'ed text in parameter 1 that the box frees.
constexpr DWORD kRichRedrawMessage = 80000002;
constexpr DWORD kRichCopyMessage = 80000003;
constexpr DWORD kRichHookMessage = 80000004;
constexpr DWORD kRichClearMessage = 80000005;
constexpr DWORD kRichOpenRunMessage = 80000006;
constexpr DWORD kRichAppendMessage = 80000008;
// The delay that gathers changes into one redraw, in ms.
constexpr DWORD kRichRedrawDelay = 5;
constexpr COLORREF kRichSelectionColor = 0x7CA781;

class RichTextBox : public Control, public RichTextDocument {
public:
    RichTextBox();
    ~RichTextBox() override;

    void SetPos(double x, double y) override;
    void MoveBy(double dx, double dy) override;
    void Scale(double sx, double sy) override;
    void SetDraggable(bool on) override;
    DWORD OnMessage(MsgRecord* pRecord) override;

    virtual void Create(int nWidth, int nHeight, DWORD style, DWORD userWord);
    // Appends and keeps the end in view, unless the reader scrolled up from it.
    void AppendText(const char* pszText) override;
    virtual void Style8Hook() {}
    virtual void CreateScrollBars();
    virtual void RedrawBackground();
    virtual void SetViewSize(int nWidth, int nHeight);
    virtual void Update() { RequestRedraw(); }
    virtual void ResizePage(int nWidth, int nHeight);
    virtual void SetBackgroundColor(COLORREF color);
    virtual void SetBackgroundImage(const char* pszName);
    virtual void DrawPageImage(const ImageInfo* pInfo, int x, int y, int nWidth, int nHeight);
    int GetViewWidth() override { return m_nViewWidth; }
    int GetViewHeight() override { return m_nViewHeight; }
    virtual double GetInlineZ();
    virtual void AppendHeapText(char* pszText);
    virtual void AppendObject(InlineObject* pObject);
    void KeepInView() override;
    void RequestRedraw() override;
    virtual void DeleteBackward();
    virtual void DeleteForward();
    virtual void Clear();
    virtual void UpdateScrollBars();
    // Opens an http or https address in the browser; anything else is refused with a log line.
    virtual void OpenUrl(const char* pszAddress);
    virtual void OnWheelUp();
    virtual void OnWheelDown();
    virtual void OnHookMessage(const DWORD*) {}
    virtual void OnMouseMove(int x, int y);
    virtual void OnLButtonDown(int x, int y);
    virtual void OnLButtonUp(int x, int y);
    virtual void OnLButtonDrag(int x, int y);
    virtual void OnLButtonDblClk(int x, int y);
    virtual void OnKeyDown(DWORD key, DWORD word);
    virtual void OnKillFocus();
    virtual void Redraw(BOOL bUseCache);
    virtual POINT ScreenToText(POINT pt);

    // ---- style and setters
    void SetStyle(DWORD style);
    DWORD GetStyle() const { return m_dwStyle; }
    void EnableLinks(BOOL bOn);
    void SetTextColor(COLORREF color);
    void SetPageOffset(int x, int y);
    DWORD GetUserWord() const { return m_dwUserWord; }

    // ---- scrolling
    void ScrollTo(int nPosition);
    void ScrollToTop();
    void ScrollToEnd();
    void ScrollUpStep();
    void ScrollDownStep();
    void UpdateClipRect();
    using GameObject::GetViewRect;
    RECT GetViewRect();
    void NotifyInlineObjects();
    void DrawElement(const RichTextElement* e, bool bUseCache);
    void ClearOverlay();

    // ---- selection, caret, clipboard, links
    void PlaceCaret(RichTextElement* e);
    void CreateCaret();
    void HideCaret();
    void ShowHandCursor();
    void ShowNormalCursor();
    void SetSelectable(BOOL bOn);
    void SetSelectionRange(RichTextElement* pFirst, RichTextElement* pEnd);
    void ClearSelection() override;
    void SelectAll();
    void SelectWordAt(int x, int y);
    void UpdateSelection();
    void CopyToClipboard();
    void PasteFromClipboard();
    void CaretLeft();
    void CaretRight();
    void CaretUp();
    void CaretDown();
    void SetCaretColor(COLORREF color);
    LinkItem* LinkAt(const RichTextElement* e);
    void OpenAddressRun(const RichTextElement* e);

    // ---- what derived boxes and panels read
    TextObject* GetTextObject() const { return m_pPage; }
    TextObject* GetOverlayObject() const { return m_pOverlay; }
    TextObject* GetSelectionLayer() const { return m_pSelLayer; }
    TextObject* GetCaretObject() const { return m_pCaretObj; }
    ScrollBar* GetVScrollBar() const { return m_pVBar; }
    ScrollBar* GetHScrollBar() const { return m_pHBar; }
    // The width text is laid out in: the view less a shown scroll bar.
    int GetPageWidth() const { return m_nViewWidth; }
    bool IsCaretVisible() const { return m_bCaretVisible; }
    bool IsRedrawPending() const { return m_bRedrawPending; }
    int GetRedrawCount() const { return m_nRedrawCount; }
    int GetCharsDrawn() const { return m_nCharsDrawn; }
    const std::vector<DWORD>& GetDrawnObjects() const { return m_drawnObjects; }
    DWORD GetHoveredLink() const { return m_hoveredLink; }
    // Element operations the chat view's own markup uses.
    void AppendElement(RichTextElement* e) { AddToRun(e); }
    RichTextElement* MakeObjectElement(InlineObject* pObject);
    void RemoveElements(RichTextElement* pFirst, RichTextElement* pLast) {
        if (pLast) RemoveRange(pFirst, pLast->next);
    }
    void Relayout() { RelayoutAll(); }
    void UpdateScrollBar() { UpdateScrollBars(); }
    void SetPageSize(int nWidth, int nHeight);
    using RichTextDocument::AppendChar;
    using RichTextDocument::FlushLine;

protected:
    using GameObject::DestroyObject;
    void OnLayoutReset() override;
    void DrawElement(const RichTextElement* e, bool bUseCache, POINT lastDrawn);
    DWORD MakeLink(const char* pszAddress, const char* pszImage) override;
    void DestroyLink(DWORD id) override;
    RichObjectMade MakeImageObject(const char* pszName, int nFrame, int nWidth, int nHeight) override;
    RichObjectMade MakeAnimationObject(const char* pszName, int nWidth, int nHeight) override;
    RichObjectMade MakeButtonObject(const char* pszAddress, const char* pszImage, int nWidth,
                                    int nHeight) override;
    void DestroyObject(DWORD id) override;
    void HideObject(DWORD id) override;
    CString ObjectText(DWORD id) override;
    RichObjectMade FinishObject(InlineObject* pObject);
    void LeaveHoveredLink();
    void DestroyBar(ScrollBar*& pBar);
    int LineHeightAt(const RichTextElement* e) const;

    TextObject* m_pPage;
    TextObject* m_pOverlay;
    TextObject* m_pSelLayer;
    TextObject* m_pCaretObj;
    DWORD m_dwUserWord;
    bool m_bRedrawPending;
    DWORD m_dwLastRedraw;
    int m_nBoxWidth;
    int m_nBoxHeight;
    CString m_strBackImage;
    int m_nPageOffsetX;
    int m_nPageOffsetY;
    int m_nCacheTop;
    std::vector<BYTE> m_cache;
    std::vector<DWORD> m_drawnObjects;
    DWORD m_hoveredLink;
    POINT m_ptAnchor;
    POINT m_ptCurrent;
    bool m_bSelecting;
    bool m_bCaretVisible;
    ScrollBar* m_pVBar;
    ScrollBar* m_pHBar;
    BaseObject* m_pStyle8;
    bool m_bVBarShown;
    bool m_bHBarShown;
    COLORREF m_caretColor;
    int m_nRedrawCount;
    int m_nCharsDrawn;
    bool m_bHoldScroll;
    int m_nViewDepth;  // SetViewSize and the bars call each other; bounded
};
