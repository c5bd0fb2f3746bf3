// CEditBox: the one-line text input of the side panels and safe-box dialogs,
// with a mode word. In the default mode it takes only characters typed with a
// digit key (main row or numeric pad; the key decides, so Shift+1 gives '!')
// and shows its text bold. Without the keyboard bit it is a display field
// that only the program writes.
#pragma once

#include "engine/controls/richtext/TextInput.h"

// Mode bits of CEditBox.
constexpr int kEditKeyboard = 0x1;  // typed digits and editing keys accepted
constexpr int kEditBold = 0x2;      // appended text shown bold
constexpr int kEditDefaultMode = 7;

class CEditBox : public TextInput {
public:
    CEditBox();
    ~CEditBox() override;

    // Appends within the maximum length, wrapped bold in bold mode. The text
    // is shown as written: markup characters in it are escaped.
    void AppendText(const char* pszText) override;
    // Takes the character only in keyboard mode and only from a digit key.
    void AppendRecordText(const InputState* pState) override;
    // Editing keys only in keyboard mode.
    void OnKeyRecord(const InputState* pState) override;
    // The keyboard focus and the caret, without bringing the field to the front.
    void Focus() override;

    void SetMode(int nMode) { m_nMode = nMode; }
    int GetMode() const { return m_nMode; }

    // Whether a virtual-key code is a digit key of the main row or the numeric pad.
    static bool IsDigitKey(DWORD vk);

private:
    int m_nMode;
};
