// CInputBar: the object "InputBar" at the bottom of the side panels: the chat
// input line with its quick-phrase and send buttons, and the row of system
// buttons the container hands it. The bar sends no chat itself: Enter, the
// send button, the quick-phrase button and a chosen phrase each deliver a
// notice to the container "SubSystem". The silver menu and the safe-box
// dialogs of the safe-box button are the bar's other half (InputBarSilver.cpp).
#pragma once

#include <memory>
#include <vector>

#include "engine/controls/Control.h"
#include "framework/app/NoticeIds.h"
#include "platform/base/CString.h"

class Button;
class CNumKeyPadDlg;
class CPopupMenu;
class CSafeBoxDlg;
class CSetDepositDlg;
class ContextMenu;
class TextInput;
class TextObject;
struct ImageInfo;

// NM_INPUT_SEND and NM_INPUT_ENTER are in NoticeIds.h.
constexpr DWORD NM_INPUT_PHRASES = 80000077;
constexpr DWORD NM_INPUT_PHRASE_PICK = 80000078;
constexpr int kInputBarButtonSlots = 20;
constexpr DWORD NM_SILVER_SAFEBOX = 80000079;
constexpr DWORD NM_SILVER_QUICK_SET = 80000080;
constexpr DWORD NM_SILVER_AMOUNT = 80000081;
constexpr DWORD NM_SILVER_SET_TO = 80000082;
constexpr DWORD NM_SILVER_MENU_CLOSED = 80010000;

// Columns sx .. sx + sw - 1 of the image drawn over the canvas columns
// dx .. dx + dw - 1, h high from the top; nothing for an empty span.
void MJ_DrawImageColumns(TextObject* pCanvas, const ImageInfo& image, int sx, int sw, int dx, int dw, int h);
// The image's halves kept at the canvas's ends and its two middle columns
// stretched between them, w x h.
void MJ_DrawImageThreeSlice(TextObject* pCanvas, const ImageInfo& image, int w, int h);
// A canvas not wider than the image: the image's left end over the left
// (w + 1) / 2 columns and its right end over the rest.
void MJ_DrawImageEnds(TextObject* pCanvas, const ImageInfo& image, int w, int h);

// The silver menu's colours.
struct SilverMenuLook {
    COLORREF back;
    COLORREF hover;
    COLORREF pressed;
    COLORREF border;
    COLORREF separatorDark;
    COLORREF separatorLight;
    // Captions centred on their rows, else each row only redrawn.
    bool bCentreCaptions;
};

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
    // The silver menu and the safe-box entries (InputBarSilver.cpp).
    virtual void BuildSilverMenu(int nItemWidth, int nItemHeight);
    virtual void ShowSilverMenu(BOOL bShow);
    virtual void OpenSafeBox();
    virtual void OpenQuickAmountsDialog();
    virtual void ShowKeyPad(int nShow, int nKeyWord, int nMode);
    virtual void TopUpToAmount(int nTarget, int nCode);
    // The keypad's code for one transfer (then 0); 0 without a keypad.
    virtual int GetKeyPadCode();
    virtual void LoadQuickAmounts();
    virtual void RefreshQuickAmountsMenu();
    virtual void SetSilverTo(int nAmount);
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
    CPopupMenu* GetSilverMenu() const { return m_pSilverMenu; }
    CSafeBoxDlg* GetSafeBoxDialog() const { return m_pSafeBoxDialog; }
    CSetDepositDlg* GetQuickAmountsDialog() const { return m_pQuickAmountsDialog; }
    CNumKeyPadDlg* GetKeyPad() const { return m_pKeyPad; }
    int GetQuickAmount(int i) const { return i >= 0 && i < 6 ? m_anQuickAmounts[i] : 0; }
    int GetPendingAmount() const { return m_nPendingAmount; }

protected:
    // The id of the container the notices go to (0 when there is none).
    DWORD ContainerId();
    // The body, the input frame of the image named, the input line (nLineHeight
    // high; 0: the frame's height less 4), the quick-chat and send buttons.
    void BuildParts(const char* pszFrameImage, int nLineHeight);
    // The body canvas the bar's size with the "SystemInputBar" picture drawn
    // over it; nothing for an empty bar.
    void DrawBody();
    // The phrase kept, and its item added to the menu (made nMenuWidth wide on
    // first use).
    void AddPhraseToMenu(const char* pszText, int nMenuWidth);
    // The phrase menu hidden when shown; else shown with its lower right
    // corner nGap pixels above the quick-chat button's upper right corner.
    void TogglePhraseMenuAbove(int nGap);
    void BuildSilverMenuWithLook(int nItemWidth, int nItemHeight, const SilverMenuLook& look);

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

    // The silver half.
    DWORD OnSilverMessage(MsgRecord* pRecord, bool* pbHandled);
    // The visible safe-box dialogs centred in the engine view again.
    void LayoutSilverDialogs();
    CPopupMenu* m_pSilverMenu = nullptr;
    CSafeBoxDlg* m_pSafeBoxDialog = nullptr;
    CSetDepositDlg* m_pQuickAmountsDialog = nullptr;
    CNumKeyPadDlg* m_pKeyPad = nullptr;
    int m_anQuickAmounts[6] = {};
    int m_nChosenIndex = 0;
    int m_nPendingAmount = 0;
};
