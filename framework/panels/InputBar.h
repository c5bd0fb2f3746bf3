// CInputBar: the object "InputBar" at the bottom of the side panels: the chat
// input line with its quick-phrase and send buttons, and the row of system
// buttons the container hands it. The bar sends no chat itself: Enter, the
// send button, the quick-phrase button and a chosen phrase each deliver a
// notice to the container "SubSystem". The silver menu and the safe-box
// dialogs of the safe-box button are the bar's other half (empty here).
#pragma once

#include <memory>
#include <vector>

#include "engine/controls/Control.h"
#include "platform/base/CString.h"

class Button;
class ContextMenu;
class TextInput;
class TextObject;

constexpr DWORD NM_INPUT_SEND = 80000075;
constexpr DWORD NM_INPUT_ENTER = 80000076;
constexpr DWORD NM_INPUT_PHRASES = 80000077;
constexpr DWORD NM_INPUT_PHRASE_PICK = 80000078;
constexpr int kInputBarButtonSlots = 20;

class CInputBar : public Control {
public:
    CInputBar();
    ~CInputBar() override;

    void OnCreate() override;
    DWORD OnMessage(MsgRecord* pRecord) override;

    virtual void Layout();
    // 1, or 0 when all 20 places are taken (the row is then left as it is).
    virtual int AddSystemButton(BaseObject* pButton);
    virtual void AppendText(const char* pszText);
    virtual void ClearText();
    virtual void SubmitInput();
    virtual void AddQuickPhrase(const char* pszText);
    virtual void TogglePhraseMenu();
    virtual void BuildSilverMenu(int /*nItemWidth*/, int /*nItemHeight*/) {}
    virtual void ShowSilverMenu(BOOL /*bShow*/) {}
    virtual void OpenSafeBox() {}
    virtual void OpenQuickAmountsDialog() {}
    virtual void ShowKeyPad() {}
    virtual void TopUpToAmount(int /*nAmount*/) {}
    virtual int GetKeyPadCode() { return 0; }
    virtual void LoadQuickAmounts() {}
    virtual void RefreshQuickAmountsMenu() {}
    virtual void SetSilverTo(int /*nAmount*/) {}
    // Characters and inline objects in the input line.
    int GetInputLength();

    TextInput* GetTextInput() const { return m_pTextInput; }
    Button* GetQuickChatButton() const { return m_pQuickChatButton; }
    Button* GetSendButton() const { return m_pSendButton; }
    ContextMenu* GetPhraseMenu() const { return m_pPhraseMenu; }
    TextObject* GetBodyCanvas() const { return m_pCanvas; }
    TextObject* GetInputBackground() const { return m_pInputBackground; }
    BaseObject* GetSystemButton(int nIndex) const {
        return nIndex >= 0 && nIndex < kInputBarButtonSlots ? m_apSystemButtons[nIndex] : nullptr;
    }
    size_t GetPhraseCount() const { return m_phrases.size(); }

protected:
    // The id of the container the notices go to (0 when there is none).
    DWORD ContainerId();

    // Each phrase has storage of its own that never moves: a phrase record
    // points at it while more phrases are added.
    std::vector<std::unique_ptr<CString>> m_phrases;
    BaseObject* m_apSystemButtons[kInputBarButtonSlots] = {};
    TextInput* m_pTextInput = nullptr;
    Button* m_pQuickChatButton = nullptr;
    Button* m_pSendButton = nullptr;
    ContextMenu* m_pPhraseMenu = nullptr;
    TextObject* m_pInputBackground = nullptr;
    TextObject* m_pCanvas = nullptr;
};
