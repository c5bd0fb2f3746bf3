// The safe-box dialogs: the shared frame (board from the message-box
// template, small title, content canvas, OK/Cancel and close buttons,
// closing by hiding), the quick-amounts dialog "SetDepositDlg", the safe box
// "SafeBoxDlg" and its two transfer dialogs "SaveDepositDlg" and
// "TakeDepositDlg". Every move blocks behind a wait text and ends in a
// message box with the server's answer; the notices between the dialogs are
// direct calls, so the balance is current before the success box shows.
#pragma once

#include <list>

#include "engine/controls/DialogBoard.h"
#include "framework/panels/SafeBoxAmounts.h"
#include "platform/base/CString.h"

class Button;
class CComboInputBox;
class CGameFrameApp;
class CInputBox;
class TextObject;

constexpr DWORD NM_SAFEBOX_TAKE = 80000002;
constexpr DWORD NM_SAFEBOX_SAVE = 80000003;
constexpr DWORD NM_SAFEBOX_CLOSE = 80000004;
constexpr DWORD NM_SAFEBOX_REFRESH = 80000005;
constexpr DWORD NM_TRANSFER_DONE = 80000006;
constexpr DWORD NM_SAVE_OK = 80000007;
constexpr DWORD NM_SAVE_CANCEL = 80000008;
constexpr DWORD NM_SAVE_CONFIRMED = 80000009;
constexpr DWORD NM_TAKE_OK = 80000010;
constexpr DWORD NM_TAKE_CANCEL = 80000011;
constexpr DWORD NM_TAKE_TRANSFER = 80000012;
constexpr DWORD NM_FIXDEPOSIT_OK = 80000019;
constexpr DWORD NM_FIXDEPOSIT_CANCEL = 80000020;

inline constexpr const char* kSafeBoxDlgName = "SafeBoxDlg";
inline constexpr const char* kSetDepositDlgName = "SetDepositDlg";
inline constexpr const char* kSaveDepositDlgName = "SaveDepositDlg";
inline constexpr const char* kTakeDepositDlgName = "TakeDepositDlg";
inline constexpr const char* kNumKeyPadDlgName = "NumKeyPadDlg";

// How the dialogs' parts follow what they are attached to.
constexpr DWORD kSafeBoxPartFollow = 0x1BC0EB;
constexpr int kSafeBoxBoxSeconds = 10;
constexpr int kSafeBoxBoxStyle = 0x30;
constexpr int kSafeBoxQuestionStyle = 0x35;

// The frame the five safe-box dialogs share.
class CSafeBoxFrame : public DialogBoard {
public:
    CSafeBoxFrame();
    ~CSafeBoxFrame() override;

    void SetTitle(const char* pszText) override;
    // The title at (5, 6) in size 12 instead of the board's own.
    void DrawTitle() override;
    // Hidden and refreshed; nothing is destroyed.
    virtual void Close();

    const CString& GetTitleText() const { return m_strTitle; }
    TextObject* GetContentCanvas() const { return m_pContent; }
    Button* GetOkButton() const { return m_pOk; }
    Button* GetCancelButton() const { return m_pCancel; }
    Button* GetCloseButton() const { return m_pClose; }

    // The framework's message box with the dialogs' values; a null record
    // is no confirmation.
    static void ShowBox(const char* pszText, const MsgRecord* pOk, int nStyle = kSafeBoxBoxStyle);
    // Centred in the engine view with integer halves.
    void CentreInView();
    // {0, id, 0, 0} to the named object's handler at once; 0 when there is none.
    DWORD SendToNamed(const char* pszName, DWORD dwId);

protected:
    // The board from the template with the client size and the title.
    void BuildBoard(const char* pszTitle, int nClientWidth, int nClientHeight);
    // The client area less 15 pixels on every side becomes the client canvas.
    void CreateFramedCanvas();
    // A button on frame 0 of the image that sends {dialog id, notice, 0, 0}.
    Button* MakeButton(const char* pszImage, DWORD dwNotice);
    // Depth above the dialog, refreshed, attached with the part flags.
    void PlacePart(BaseObject* pPart, BaseObject* pAttachTo, double x, double y);
    // The caption in 宋体 12/400, colour 0x2E23, centred.
    static void DrawButtonCaption(Button* pButton, const char* pszCaption);
    // OK and Cancel at y = board top + client top + CH * num / den + offset.
    void CreateOkCancel(DWORD dwOk, DWORD dwCancel, int nNum, int nDen, int nOffset);
    // The close button at the board's top right corner.
    void CreateCloseButton(DWORD dwNotice);
    // The text font of the dialogs: 宋体 12/400, colour 0, spacing 0 and 4.
    static void UsePlainFont(TextObject* pCanvas);
    double BoardLeft();
    double BoardTop();

    CString m_strTitle;
    TextObject* m_pContent = nullptr;
    Button* m_pOk = nullptr;
    Button* m_pCancel = nullptr;
    Button* m_pClose = nullptr;
};

// "快速设银": the six quick amounts.
class CSetDepositDlg : public CSafeBoxFrame {
public:
    CSetDepositDlg();
    ~CSetDepositDlg() override;

    DWORD OnMessage(MsgRecord* pRecord) override;
    // The per-user file the amounts go to (the application's by default).
    void SetUserFile(const char* pszPath) { m_strUserFile = pszPath; }

    using CSafeBoxFrame::Create;  // the board's own, beside this dialog's
    virtual void Create();
    virtual void CreateContentCanvas();
    virtual void DrawContent();
    virtual void CreateAmountRows();
    virtual void CreateButtons();
    virtual void SaveAmounts();
    void SetAmounts(const int (&anAmounts)[kQuickAmountCount]);

    int GetAmount(int i) const { return i >= 0 && i < kQuickAmountCount ? m_anAmounts[i] : 0; }
    CInputBox* GetAmountBox(int i) const { return i >= 0 && i < kQuickAmountCount ? m_apBoxes[i] : nullptr; }

private:
    CString UserFile();

    int m_anAmounts[kQuickAmountCount] = {};
    CInputBox* m_apBoxes[kQuickAmountCount] = {};
    CString m_strUserFile;
};

// What the two transfer dialogs share: the amount field with its drop list
// of recent amounts, the game name, the list's ini key.
class CTransferDlgBase : public CSafeBoxFrame {
public:
    ~CTransferDlgBase() override;

    void SetGameName(const char* pszName) { m_strGameName = pszName != nullptr ? pszName : ""; }
    const CString& GetGameName() const { return m_strGameName; }
    void FocusAmount();
    // The ini of the recent amounts (the application's game ini by default).
    void SetIniPath(const char* pszPath) { m_strIni = pszPath; }

    void LoadRecentAmounts();
    void FillRecentAmounts();
    // The current amount into the list, the drop list and the ini.
    void AddRecentAmount();

    int GetAmount() const { return m_nAmount; }
    CComboInputBox* GetAmountBox() const { return m_pAmountBox; }
    const std::list<int>& GetRecentAmounts() const { return m_recent; }

protected:
    CTransferDlgBase(const char* pszRecentKey) : m_pszRecentKey(pszRecentKey) {}
    // Builds the board, content, amount box and buttons.
    void Build(const char* pszName, const char* pszTitle, const char* pszGameName, DWORD dwOk,
               DWORD dwCancel);
    virtual void DrawContent() = 0;
    virtual void CreateAmountBox() = 0;
    void MakeAmountBox(double x, double y);
    // The box's text as a number; FALSE (and the box message) when it is not above 0.
    BOOL ReadAmount();
    CString IniPath();
    static void UseNameFont(TextObject* pCanvas);
    // The content's closing rule, in plain type, then the redraw.
    void DrawRuleAndRefresh();

    const char* m_pszRecentKey;
    int m_nAmount = 0;
    CString m_strGameName;
    CComboInputBox* m_pAmountBox = nullptr;
    std::list<int> m_recent;
    CString m_strIni;
};

// "存入保险箱": silver carried in this game into the safe box.
class CSaveDepositDlg : public CTransferDlgBase {
public:
    CSaveDepositDlg() : CTransferDlgBase("Save") {}
    DWORD OnMessage(MsgRecord* pRecord) override;
    using CTransferDlgBase::Create;  // the board's own, beside this dialog's
    virtual void Create(const char* pszGameName);
    void DrawContent() override;
    void CreateAmountBox() override;
    virtual void OnOk();
    virtual void Send();
};

// "划拨到游戏": silver from the safe box into this game, after the
// protection keypad when a password is set.
class CTakeDepositDlg : public CTransferDlgBase {
public:
    CTakeDepositDlg() : CTransferDlgBase("Take") {}
    DWORD OnMessage(MsgRecord* pRecord) override;
    using CTransferDlgBase::Create;  // the board's own, beside this dialog's
    virtual void Create(const char* pszGameName);
    void DrawContent() override;
    void CreateAmountBox() override;
    virtual void OnOk();
    virtual void Transfer();
    void SetOpenValue(int n) { m_nOpenValue = n; }
    int GetOpenValue() const { return m_nOpenValue; }

private:
    int m_nOpenValue = 0;
};

// "保险箱": the balance, the advert, and the two transfers.
class CSafeBoxDlg : public CSafeBoxFrame {
public:
    CSafeBoxDlg();
    ~CSafeBoxDlg() override;

    DWORD OnMessage(MsgRecord* pRecord) override;
    using CSafeBoxFrame::Create;  // the board's own, beside this dialog's
    virtual void Create(int nBalance, int nOpenValue);
    virtual void CreateContentCanvas();
    virtual void DrawContent();
    virtual void CreateButtons();
    virtual void OpenSaveDialog();
    virtual void OpenTakeDialog();
    // Stored only when 0 or more; no redraw.
    void SetBalance(int n) {
        if (n >= 0) m_nBalance = n;
    }
    int GetBalance() const { return m_nBalance; }
    void SetOpenValue(int n) { m_nOpenValue = n; }
    int GetOpenValue() const { return m_nOpenValue; }
    // Taken only when both numbers are positive; the board is made with it.
    void SetBoxClientSize(int nWidth, int nHeight);
    void RefreshBalance();
    void LayoutPanels();

    int GetDrawCount() const { return m_nDrawCount; }
    Button* GetTakeButton() const { return m_pTake; }
    Button* GetSaveButton() const { return m_pSave; }
    Button* GetShutButton() const { return m_pShut; }
    TextObject* GetAdvertCanvas() const { return m_pAdvert; }
    CSaveDepositDlg* GetSaveDialog() const { return m_pSaveDialog; }
    CTakeDepositDlg* GetTakeDialog() const { return m_pTakeDialog; }

private:
    int m_nBalance = 0;
    int m_nOpenValue = 0;
    int m_nClientWidth = 366;
    int m_nClientHeight = 235;
    int m_nDrawCount = 0;
    TextObject* m_pAdvert = nullptr;
    TextObject* m_pExplain = nullptr;
    Button* m_pTake = nullptr;
    Button* m_pSave = nullptr;
    Button* m_pShut = nullptr;
    CSaveDepositDlg* m_pSaveDialog = nullptr;
    CTakeDepositDlg* m_pTakeDialog = nullptr;
};
