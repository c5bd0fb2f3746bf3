// TextInput: the engine's editable text field, a rich-text box made
// editable. It adds the key table, a maximum length in bytes, a hint text,
// password mode, a history of submitted lines, Tab focus chaining and a
// submit notice. Characters arrive as GBK byte pairs from the input module;
// every element is one whole character, so editing never splits one.
#pragma once

#include <vector>

#include "engine/controls/richtext/RichTextBox.h"
#include "platform/base/CString.h"

struct InputState;

// Style bits the input reads besides the box's.
constexpr DWORD TIS_SINGLE_LINE = RTS_HORIZONTAL;
constexpr DWORD TIS_HISTORY = 0x40000;
constexpr DWORD TIS_SUBMIT_ON_CHANGE = 0x100000;
// Create always adds: keep the caret in view, selectable, editing at the caret, redraw at once.
constexpr DWORD kTextInputStyle = RTS_KEEP_END | RTS_SELECTABLE | RTS_EDIT | RTS_REDRAW_NOW;

class TextInput : public RichTextBox {
public:
    TextInput();
    ~TextInput() override;

    DWORD OnMessage(MsgRecord* pRecord) override;
    int ParseObjectTag(const CString&) override { return 0; }
    // Appends within the maximum length; a full input calls OnTextFull and
    // takes nothing. Bytes that do not form GBK characters are dropped.
    void AppendText(const char* pszText) override;
    void OnLButtonDown(int x, int y) override;

    using RichTextBox::Create;
    virtual void Create(int nWidth, int nHeight, DWORD style);
    // The notice {target, message, text, this input} goes out at once on a
    // submit; the receiver frees the text (std::free).
    virtual void SetSubmitTarget(DWORD target, DWORD message, int bHideOnEnter);
    // 1 handled, 0 not (the box then sees the key).
    virtual int HandleKey(DWORD key, DWORD flags);
    virtual void OnEnter();
    virtual void Submit();
    virtual void AddHistory(const char* pszText);
    virtual void AppendRecordText(const InputState* pState);
    virtual void OnKeyRecord(const InputState* pState);
    virtual void Paste();
    virtual void OnTab();
    virtual void OnEscape();
    virtual void OnTextFull() {}
    // A new zero-terminated GBK text the caller frees (std::free); inline
    // objects read as "[控件]".
    virtual char* GetText();
    // The length GetText's answer has.
    virtual int GetTextLength();
    virtual void SetPasswordMode(int bOn);
    virtual void SetNextInput(TextInput* pNext);
    virtual void Focus();
    virtual void DisableEditing();
    virtual void EnableEditing();
    virtual void SetHintText(const char* pszText, COLORREF color);

    // 0 or less: no limit.
    void SetMaxLength(int nBytes) { m_nMaxLength = nBytes; }
    int GetMaxLength() const { return m_nMaxLength; }
    int IsHintShown() const { return m_bHintShown; }
    // Null when none was set or it no longer exists.
    TextInput* GetNextInput();
    const std::vector<CString>& GetHistory() const { return m_history; }
    int GetHistoryIndex() const { return m_nHistoryIndex; }
    DWORD GetSubmitTarget() const { return m_dwSubmitTarget; }

protected:
    // Whether Ctrl is held (the window layer's key state).
    virtual bool IsControlDown();
    void RecallHistory(bool bBackwards);
    void CaretHome();
    void CaretEnd();

    int m_bHintShown;
    int m_bHideOnEnter;
    DWORD m_dwNextInput;  // by id: the next input may be destroyed first
    DWORD m_dwSubmitTarget;
    DWORD m_dwSubmitMessage;
    std::vector<CString> m_history;
    int m_nHistoryIndex;
    int m_nMaxLength;
};

// The text with every byte that does not belong to a whole GBK character
// removed: a lead byte (0x81-0xFE) stays only with a trail byte (0x40-0xFE
// but 0x7F) after it; 0xFF never stays.
CString TextInputKeepWholeChars(const char* pszText);
