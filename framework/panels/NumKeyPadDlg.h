// CNumKeyPadDlg "NumKeyPadDlg": the protection-password keypad. Twelve
// on-screen keys (ten digits shuffled at every showing, "←" and "确定"); the
// keyboard cannot type into it. The typed digits never leave the client:
// OK folds them with the key word into the code the withdrawal carries, and
// they are wiped on OK, close, hide and destruction.
#pragma once

#include "framework/panels/SafeBoxDialogs.h"

constexpr DWORD NM_KEYPAD_OK = 80000015;
constexpr DWORD NM_KEYPAD_CLOSE = 80000016;
constexpr DWORD NM_KEYPAD_DIGIT = 80000017;
constexpr DWORD NM_KEYPAD_BACK = 80000018;
constexpr DWORD NM_KEYPAD_CONFIRMED = 80000021;
constexpr int kKeyPadKeys = 12;

class CNumKeyPadDlg : public CSafeBoxFrame {
public:
    CNumKeyPadDlg();
    ~CNumKeyPadDlg() override;

    void SetPos(double x, double y) override;
    // Reshuffles the digit keys, then shows.
    void Show() override;
    void Hide() override;
    DWORD OnMessage(MsgRecord* pRecord) override;

    using CSafeBoxFrame::Create;  // the board's own, beside the keypad's
    virtual void Create(int nKeyWord);
    virtual void CreateDisplay();
    virtual void CreateKeys();
    virtual void OnOk();
    void Close() override;
    virtual void OnDigitKey(int nIndex);
    virtual void OnBackspace();
    // Empties all of the password buffer and the display.
    virtual void ClearPassword();
    virtual void ReshuffleKeys();

    int GetCode() const { return m_nCode; }
    // The code for one transfer: answered once, then 0.
    int TakeCode() {
        const int n = m_nCode;
        m_nCode = 0;
        return n;
    }
    void SetMode(int nMode) { m_nMode = nMode; }
    int GetMode() const { return m_nMode; }
    void SetKeyWord(int nKeyWord) { m_nKeyWord = nKeyWord; }
    int GetKeyWord() const { return m_nKeyWord; }
    void DrawKeyDigits(const int* pnDigits, int n);
    void RefreshDisplay();

    int GetTypedCount() const;
    int GetKeyDigit(int nIndex) const { return nIndex >= 0 && nIndex < 10 ? m_anDigits[nIndex] : -1; }
    Button* GetKey(int nIndex) const {
        return nIndex >= 0 && nIndex < kKeyPadKeys ? m_apKeys[nIndex] : nullptr;
    }
    CInputBox* GetDisplay() const { return m_pDisplay; }
    // The raw buffer, for the tests that check it is wiped.
    const char* PasswordBuffer() const { return m_szPassword; }
    static constexpr size_t kPasswordBufferSize = 20;

private:
    void WipePassword();

    int m_nMode = 0;
    int m_nKeyWord = 0;
    int m_nCode = 0;
    int m_anDigits[10];
    char m_szPassword[kPasswordBufferSize] = {};
    Button* m_apKeys[kKeyPadKeys] = {};
    CInputBox* m_pDisplay = nullptr;
};
