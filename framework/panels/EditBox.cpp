/*
 * Puts a mode word between callers and the engine's text input. Typed characters and editing keys
 * pass to TextInput when the keyboard bit allows them, while AppendText works in any mode.
 */
#include "framework/panels/EditBox.h"

#include <string>

#include "engine/core/InputState.h"

namespace {
constexpr DWORD kKey0 = 0x30, kKey9 = 0x39;
constexpr DWORD kNumPad0 = 0x60, kNumPad9 = 0x69;
}  // namespace

CEditBox::CEditBox() : m_nMode(kEditDefaultMode) {}

CEditBox::~CEditBox() = default;

bool CEditBox::IsDigitKey(DWORD vk) {
    return (vk >= kKey0 && vk <= kKey9) || (vk >= kNumPad0 && vk <= kNumPad9);
}

void CEditBox::AppendText(const char* pszText) {
    if (!pszText) return;
    // A typed '#', '<' or '>' would otherwise be read as markup and break the wrapping.
    const CString escaped = RichTextEscape(pszText);
    if (m_nMode & kEditBold) {
        // The tags are added after escaping, so they still act as markup: "12" is sent on as
        // "<e=b>12<>".
        const std::string wrapped = std::string("<e=b>") + escaped.GetString() + "<>";
        TextInput::AppendText(wrapped.c_str());
    } else {
        TextInput::AppendText(escaped);
    }
}

void CEditBox::AppendRecordText(const InputState* pState) {
    if (!pState || !(m_nMode & kEditKeyboard) || !IsDigitKey(pState->keyDown)) return;
    TextInput::AppendRecordText(pState);
}

void CEditBox::OnKeyRecord(const InputState* pState) {
    if (!(m_nMode & kEditKeyboard)) return;
    TextInput::OnKeyRecord(pState);
}

void CEditBox::Focus() {
    SetKeyboardFocus(GetId());
    PlaceCaret(m_pCaret);
    // The hint is removed on the first focus; with the flag down, later focus calls keep the
    // user's text.
    if (m_bHintShown) {
        Clear();
        m_bHintShown = 0;
    }
}
