/*
 * An editable text field on top of RichTextBox, with a hint, a length limit, a history and
 * submission to a target object. Key-down records go through HandleKey, and keys it does not take
 * are passed to the box. Characters arrive separately as EM_CHAR and go through AppendText, which
 * drops broken characters and enforces the limit. Submit sends a heap copy of the text to the
 * target and hands over its ownership. Much of the behaviour hangs on the bits of m_dwStyle, and a
 * null caret means the end of the text.
 */
#include "engine/controls/richtext/TextInput.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/InputState.h"
#include "platform/win/Window.h"

namespace {
constexpr DWORD kUserWord = 512;
constexpr DWORD kInputObjectFlag = 0x100;
constexpr DWORD kKeyBack = 8;
constexpr DWORD kKeyTab = 9;
constexpr DWORD kKeyEnter = 13;
constexpr DWORD kKeyEscape = 27;
constexpr DWORD kKeyEnd = 35;
constexpr DWORD kKeyHome = 36;
constexpr DWORD kKeyLeft = 37;
constexpr DWORD kKeyUp = 38;
constexpr DWORD kKeyRight = 39;
constexpr DWORD kKeyDown = 40;
constexpr DWORD kKeyDelete = 46;
constexpr DWORD kKeyV = 86;
// Stands for an object in the result of GetText. GetTextLength counts its bytes, so the two have
// to agree on it.
const char kObjectText[] = "[控件]";
constexpr int kObjectTextLength = sizeof kObjectText - 1;

// The trail bytes of a GBK pair. The terminator is not among them, so a lead byte at the very end
// does not lead a reader past the text.
bool IsTrail(unsigned char c) {
    return c >= 0x40 && c <= 0xFE && c != 0x7F;
}
}  // namespace

CString TextInputKeepWholeChars(const char* pszText) {
    // Copies single bytes below 0x81 and complete pairs, and drops what cannot be shown as a
    // character. Null gives an empty string.
    std::string out;
    if (!pszText) return CString();
    for (const char* p = pszText; *p;) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c < 0x81) {
            out += *p++;
        } else if (c <= 0xFE && IsTrail(static_cast<unsigned char>(p[1]))) {
            out.append(p, 2);
            p += 2;
        } else {
            ++p;  // a lead byte without its trail byte, or 0xFF
        }
    }
    return CString(out);
}

TextInput::TextInput()
    : m_bHintShown(0),
      m_bHideOnEnter(0),
      m_dwNextInput(0),
      m_dwSubmitTarget(0),
      m_dwSubmitMessage(0),
      m_nHistoryIndex(0),
      m_nMaxLength(-1) {}

TextInput::~TextInput() = default;

void TextInput::Create(int nWidth, int nHeight, DWORD style) {
    RichTextBox::Create(nWidth, nHeight, style | kTextInputStyle, kUserWord);
    // The font follows the height of the box: a height of 20 gives size 18.
    SetFontSize(nHeight - 2);
    AddFlags(kInputObjectFlag);
    BindEventToSelf(EM_CHAR);
    RelayoutAll();
}

DWORD TextInput::OnMessage(MsgRecord* pRecord) {
    switch (pRecord->message) {
        case EM_KEY_DOWN:
            // A record without a state is used up as well, but changes nothing.
            if (StateOf(pRecord)) OnKeyRecord(StateOf(pRecord));
            return 1;
        case EM_CHAR:
            if (StateOf(pRecord)) AppendRecordText(StateOf(pRecord));
            return 1;
        default:
            return RichTextBox::OnMessage(pRecord);
    }
}

// ---------------------------------------------------------------- text

void TextInput::AppendText(const char* pszText) {
    // A limit of 0 or below means none. At the limit nothing is inserted, not even in place of a
    // selection.
    if (m_nMaxLength > 0 && GetTextLength() >= m_nMaxLength) {
        OnTextFull();
        return;
    }
    RichTextBox::AppendText(TextInputKeepWholeChars(pszText));
    // Cut back what was just inserted (it ends at the caret), never the
    // text after it; one whole character or object at a time.
    bool bRemoved = false;
    // The length is measured on the elements, so the text is inserted first and trimmed
    // afterwards. With a limit of 5, "abcd" and an added "xyz" make 7, and two rounds leave
    // "abcdx".
    while (m_nMaxLength > 0 && GetTextLength() > m_nMaxLength) {
        RichTextElement* caret = m_pCaret;
        RichTextElement* last = caret ? Previous(caret) : m_pTail;
        if (!last) break;
        RemoveRange(last, caret);
        // The range ends before the caret's element, so that element is still there and the caret
        // can be set back to it for the next round.
        m_pCaret = caret;
        bRemoved = true;
    }
    if (bRemoved) {
        RecountLines();
        RequestRedraw();
    }
}

// The result comes from malloc and the caller has to free it; it is null when memory runs out.
// Colours, links and other styles are not part of it.
char* TextInput::GetText() {
    std::string out;
    for (const RichTextElement* e = m_pHead; e; e = e->next) {
        if (e->flags & RTE_OBJECT)
            out += kObjectText;
        else
            out.append(e->content.text, (e->flags & RTE_DOUBLE) ? 2 : 1);
    }
    char* text = static_cast<char*>(std::malloc(out.size() + 1));
    if (!text) return nullptr;
    std::memcpy(text, out.c_str(), out.size() + 1);
    return text;
}

// Counts the bytes GetText would return, terminator excluded, without building the text.
int TextInput::GetTextLength() {
    int n = 0;
    for (const RichTextElement* e = m_pHead; e; e = e->next) {
        if (e->flags & RTE_OBJECT)
            n += kObjectTextLength;
        else
            n += (e->flags & RTE_DOUBLE) ? 2 : 1;
    }
    return n;
}

// The hint is ordinary content with a mark, so GetText returns it until it is cleared. The
// previous colour is restored afterwards so that typed text does not take the hint's.
void TextInput::SetHintText(const char* pszText, COLORREF color) {
    Clear();
    const COLORREF kept = GetCurrentColor();
    SetTextColor(color);
    AppendText(pszText);
    m_bHintShown = 1;
    SetTextColor(kept);
}

// Changes a style bit only; the elements keep the real characters and GetText still returns them.
void TextInput::SetPasswordMode(int bOn) {
    if (bOn)
        m_dwStyle |= RTS_PASSWORD;
    else
        m_dwStyle &= ~RTS_PASSWORD;
    RequestRedraw();
}

// ---------------------------------------------------------------- input

void TextInput::AppendRecordText(const InputState* pState) {
    if (!pState) return;
    // The second byte counts only after a lead byte, so a leftover in chars[1] is not typed along
    // with a single-byte character.
    const char bytes[3] = {static_cast<char>(pState->chars[0]),
                           pState->chars[0] >= 0x81 ? static_cast<char>(pState->chars[1]) : '\0', '\0'};
    AppendText(bytes);
    if (m_dwStyle & TIS_SUBMIT_ON_CHANGE) Submit();
}

void TextInput::OnKeyRecord(const InputState* pState) {
    if (!pState) return;
    // The hint goes before the key takes effect, so Backspace or an arrow does not work on the
    // hint's text.
    if (m_bHintShown) {
        Clear();
        m_bHintShown = 0;
    }
    if (!HandleKey(pState->keyDown, pState->keyFlags))
        RichTextBox::OnKeyDown(pState->keyDown, pState->keyFlags);
}

bool TextInput::IsControlDown() {
    // The high bit of GetKeyState says the key is down; the low bit is the toggle state.
    return (GetKeyState(VK_CONTROL) & 0x8000) != 0;
}

// Returns 1 for a key dealt with here and 0 for one the box should handle.
int TextInput::HandleKey(DWORD key, DWORD) {
    switch (key) {
        case kKeyBack:
            DeleteBackward();
            if (m_dwStyle & TIS_SUBMIT_ON_CHANGE) Submit();
            return 1;
        case kKeyTab:
            OnTab();
            return 1;
        case kKeyEnter:
            OnEnter();
            return 1;
        case kKeyEscape:
            OnEscape();
            return 1;
        case kKeyHome:
            CaretHome();
            return 1;
        case kKeyEnd:
            CaretEnd();
            return 1;
        case kKeyLeft:
            CaretLeft();
            return 1;
        case kKeyUp:
            // The test for an empty history matters: RecallHistory divides by its size.
            if ((m_dwStyle & TIS_SINGLE_LINE) && (m_dwStyle & TIS_HISTORY) && !m_history.empty())
                RecallHistory(true);
            else
                CaretUp();
            return 1;
        case kKeyRight:
            CaretRight();
            return 1;
        case kKeyDown:
            if ((m_dwStyle & TIS_SINGLE_LINE) && (m_dwStyle & TIS_HISTORY) && !m_history.empty())
                RecallHistory(false);
            else
                CaretDown();
            return 1;
        case kKeyDelete:
            DeleteForward();
            if (m_dwStyle & TIS_SUBMIT_ON_CHANGE) Submit();
            return 1;
        case kKeyV:
            // Without Control the key is left to the box, and the letter itself comes as EM_CHAR.
            if (!IsControlDown()) return 0;
            Paste();
            return 1;
        default:
            return 0;
    }
}

void TextInput::CaretHome() {
    if (!m_bCaretVisible || !m_pHead) return;
    if (m_pSelFirst) ClearSelection();
    // The first element of the caret's line (the caret at the end: the last line's).
    const RichTextElement* on = m_pCaret ? m_pCaret : m_pTail;
    // At the end of the text after a break the caret stands on an empty last line and is already
    // at its start.
    if (!m_pCaret && (m_pTail->flags & RTE_BREAK) && !(m_dwStyle & TIS_SINGLE_LINE)) return;
    // Moves on at each change of lineTop until the caret's element is reached. With tops 0, 0, 20,
    // 20 and the caret on the fourth element, it ends on the third.
    RichTextElement* first = m_pHead;
    for (RichTextElement* e = m_pHead; e && e != on; e = e->next)
        if (e->next && e->next->lineTop != e->lineTop) first = e->next;
    if (m_dwStyle & TIS_SINGLE_LINE) {
        first = m_pHead;
        m_nScrollX = 0;
        RequestRedraw();
    }
    PlaceCaret(first);
}

void TextInput::CaretEnd() {
    if (!m_bCaretVisible || !m_pHead) return;
    if (m_pSelFirst) ClearSelection();
    // With a null caret the caret is at the end already, so this just scrolls there.
    if ((m_dwStyle & TIS_SINGLE_LINE) || !m_pCaret) {
        ScrollToEnd();
        PlaceCaret(nullptr);
        return;
    }
    // Before the line's break, or after its last element.
    RichTextElement* e = m_pCaret;
    while (e->next && e->next->lineTop == e->lineTop && !(e->flags & RTE_BREAK)) e = e->next;
    PlaceCaret((e->flags & RTE_BREAK) ? e : e->next);
}

void TextInput::RecallHistory(bool bBackwards) {
    Clear();
    const uint32_t count = static_cast<uint32_t>(m_history.size());
    const uint32_t index = static_cast<uint32_t>(m_nHistoryIndex);
    // Steps through the history in a circle; adding count keeps the unsigned step back from
    // wrapping. With three entries, back from 0 gives 2, and forward from 2 gives (2 + 1 + 3) % 3
    // = 0. The history must not be empty.
    m_nHistoryIndex = static_cast<int>((bBackwards ? index - 1 + count : index + 1 + count) % count);
    AppendText(m_history[static_cast<size_t>(m_nHistoryIndex)]);
    SelectAll();
}

void TextInput::OnLButtonDown(int x, int y) {
    RichTextBox::OnLButtonDown(x, y);
    // The mark stays: the next key-down clears again.
    if (m_bHintShown) Clear();
}

void TextInput::Paste() {
    PasteFromClipboard();
    if (m_dwStyle & TIS_SUBMIT_ON_CHANGE) Submit();
}

// ---------------------------------------------------------------- submit and history

void TextInput::SetSubmitTarget(DWORD target, DWORD message, int bHideOnEnter) {
    // If target or message is 0, Enter inserts a line break instead of submitting.
    m_dwSubmitTarget = target;
    m_dwSubmitMessage = message;
    m_bHideOnEnter = bHideOnEnter;
}

void TextInput::OnEnter() {
    if ((m_dwStyle & TIS_SINGLE_LINE) && m_dwSubmitTarget && m_dwSubmitMessage) {
        Submit();
        if (m_bHideOnEnter) {
            Hide();
            Refresh();
        }
        return;
    }
    // The scan drops the carriage return, so this adds one break element.
    AppendText("\r\n");
}

void TextInput::Submit() {
    char* text = GetText();
    if (!text) return;
    if (m_dwStyle & TIS_HISTORY) {
        // The history keeps its own copy, because the buffer is given away or freed below. The
        // entry is made even when nobody receives the text.
        m_history.emplace_back(text);
        m_nHistoryIndex = static_cast<int>(m_history.size()) - 1;
    }
    // Delivered at once; the receiver frees the text. Nobody to receive it: it is freed here.
    if (!m_dwSubmitTarget || !m_dwSubmitMessage || !FindObjectById(m_dwSubmitTarget)) {
        std::free(text);
        return;
    }
    // The last field carries this input, so the receiver can tell who sent the text. After
    // SendEvent the text belongs to the receiver and must not be touched here.
    const MsgRecord rec{m_dwSubmitTarget, m_dwSubmitMessage, reinterpret_cast<uintptr_t>(text),
                        reinterpret_cast<uintptr_t>(this)};
    SendEvent(&rec);
}

void TextInput::AddHistory(const char* pszText) {
    if (!(m_dwStyle & TIS_HISTORY)) return;
    m_history.emplace_back(pszText ? pszText : "");
    m_nHistoryIndex = static_cast<int>(m_history.size()) - 1;
}

// ---------------------------------------------------------------- focus and editing

void TextInput::SetNextInput(TextInput* pNext) {
    // Kept as an id and looked up on each use, so an input destroyed in the meantime is simply not
    // found.
    m_dwNextInput = pNext ? pNext->GetId() : 0;
}

TextInput* TextInput::GetNextInput() {
    return m_dwNextInput ? dynamic_cast<TextInput*>(FindObjectById(m_dwNextInput)) : nullptr;
}

void TextInput::Focus() {
    BringToFront();
    SetKeyboardFocus(GetId());
    PlaceCaret(m_pCaret);
    // Here the mark is cleared together with the hint, unlike after a click.
    if (m_bHintShown) {
        Clear();
        m_bHintShown = 0;
    }
}

void TextInput::OnTab() {
    if (TextInput* next = GetNextInput()) next->Focus();
}

void TextInput::OnEscape() {
    SetKeyboardFocus(0);
}

void TextInput::DisableEditing() {
    // Stops selecting and typing; the text stays and can still be changed through calls such as
    // AppendText.
    m_dwStyle &= ~RTS_SELECTABLE;
    UnbindEvent(EM_CHAR);
    UnbindEvent(EM_KEY_DOWN);
}

void TextInput::EnableEditing() {
    m_dwStyle |= RTS_SELECTABLE;
    // Unbinding first keeps a repeated call from binding an event twice, which could enter each
    // character twice.
    UnbindEvent(EM_CHAR);
    UnbindEvent(EM_KEY_DOWN);
    BindEventToSelf(EM_CHAR);
    BindEventToSelf(EM_KEY_DOWN);
}
