// The game window's message boxes: skinned boards drawn inside the engine
// window that never block the game. Each answers once, by delivering the
// record its creator gave, and then destroys itself.
//
// CSysMsgBox      the general box: title, message, optional picture, one or
//                 two buttons and a close button, an optional countdown and
//                 an optional link the OK button opens.
// CLookCardBox    another player asks to look at this player's hand.
// CExitRequestBox another player asks to leave the running game.
// CForceQuitBox   this player asks the others for leave, with a reason.
#pragma once

#include <cstdint>

#include "engine/controls/DialogBoard.h"
#include "platform/base/CString.h"

class Button;
class PictureObject;
class TextInput;
class TextObject;

// Notices a box sends to itself.
constexpr DWORD kBoxNoticeTick = 80000001;
constexpr DWORD kBoxNoticeOk = 80000002;
constexpr DWORD kBoxNoticeCancel = 80000003;

// Style bits.
enum : int {
    SMB_TWO_BUTTONS = 0x1,
    SMB_COUNTDOWN_CANCELS = 0x4,
    SMB_PICTURE = 0x10,
    SMB_PICTURE_LOOPS = 0x20,
};

// How the box's parts follow the board.
constexpr DWORD kBoxPartFollow = 0x1BC0EB;
constexpr int kBoxTextColumns = 17;
constexpr int kBoxTextRows = 4;
constexpr DWORD kBoxTickMs = 1000;

class CSysMsgBox : public DialogBoard {
public:
    CSysMsgBox() = default;
    ~CSysMsgBox() override;

    DWORD OnMessage(MsgRecord* pRecord) override;
    // The board takes the depth itself; its parts keep their places above it.
    void SetZ(double z) override;
    void SetTitle(const char* pszText) override;
    void DrawTitle() override;

    // The box must already be an object of the scene. Null records stay
    // zero (nothing is delivered); seconds 0 or less: no countdown; the
    // picture counts only with SMB_PICTURE; null image names: the standard ones.
    virtual void Setup(const char* pszText, const MsgRecord* pOk, const MsgRecord* pCancel, int nSeconds,
                       int nStyle, const char* pszPicture, const char* pszOkImage,
                       const char* pszCancelImage);
    virtual void CreateButtons(const MsgRecord* pOk, const MsgRecord* pCancel, const char* pszOkImage,
                               const char* pszCancelImage);
    virtual Button* CreateOkButton(const char* pszImage);
    virtual Button* CreateCancelButton(const char* pszImage);
    virtual void CreateCloseButton();
    virtual void StartCountdown(int nSeconds);
    virtual void CreatePicture(const char* pszImage);
    // 0: the standard size is used; 1: the box set its own client size.
    virtual int LayoutText(TextObject* pText, const char* pszText, int nFontSize);
    virtual void DrawMessageText(TextObject* pText, const char* pszText);
    virtual int GetButtonHeight();
    virtual int GetClientHeight() { return m_nClientHeight; }
    virtual int GetClientWidth() { return m_nClientWidth; }
    virtual int GetTextColumns() { return kBoxTextColumns; }
    virtual int GetTextRows() { return kBoxTextRows; }
    virtual int GetPictureWidth();
    virtual int Reserved16() { return 0; }
    virtual int GetFontSize();
    virtual int GetLineHeight();
    virtual int GetMargin() { return GetFontSize(); }
    virtual const char* GetTemplateName() { return "系统信息框模板"; }
    virtual CString GetTitle();
    virtual void OnCountdownTick();
    virtual void OnOk();
    virtual void OnCancel();
    // The OK button opens the address (signed when the flag is set and the host allows it).
    virtual void SetLink(const char* pszUrl, BOOL bSign);

    int GetSeconds() const { return m_nSeconds; }
    int GetStyle() const { return m_nStyle; }
    TextObject* GetCountdownText() const { return m_pCountdownText; }
    TextObject* GetMessageText() const { return m_pMessageText; }
    Button* GetOkButton() const { return m_pBtnOk; }
    Button* GetCancelButton() const { return m_pBtnCancel; }
    Button* GetCloseButton() const { return m_pBtnClose; }
    PictureObject* GetPicture() const { return m_pPicture; }
    const MsgRecord& GetOkRecord() const { return m_recOk; }
    const MsgRecord& GetCancelRecord() const { return m_recCancel; }
    const CString& GetLinkUrl() const { return m_strLinkUrl; }
    const CString& GetText() const { return m_strText; }
    bool IsAnswered() const { return m_bAnswered; }
    // Closes the box without delivering anything (a newer box takes its place).
    void Dismiss();

    // A button of the box on the image (frame 0) whose click is the notice to the box.
    Button* MakeButton(const char* pszImage, DWORD dwNotice);
    // Places a part over the board, above it, following it.
    void AttachPart(BaseObject* pPart, double x, double y);

protected:
    // Stops the countdown and marks the box answered; false when it already was.
    bool BeginAnswer();
    void DrawCountdownNumber();
    // Opens the link through the launcher; anything but http/https is refused with a log line.
    void OpenLink();
    // The board's own rectangle and its client rectangle, in scene pixels.
    double BoardLeft();
    double BoardTop();

    int m_nSeconds = 0;
    TextObject* m_pCountdownText = nullptr;
    Button* m_pBtnOk = nullptr;
    Button* m_pBtnCancel = nullptr;
    PictureObject* m_pPicture = nullptr;
    int m_nStyle = 0;
    int m_nClientWidth = 0;
    int m_nClientHeight = 0;
    MsgRecord m_recOk = {};
    MsgRecord m_recCancel = {};
    CString m_strLinkUrl;
    BOOL m_bLinkSign = FALSE;
    Button* m_pBtnClose = nullptr;
    TextObject* m_pMessageText = nullptr;
    CString m_strTitle;
    CString m_strText;
    bool m_bAnswered = false;
};

// The two request boxes share their look: no close button, no title, the
// asker's avatar on its background, the request line over two rules.
class CRequestBox : public CSysMsgBox {
public:
    void CreateCloseButton() override {}
    void CreatePicture(const char* pszImage) override;
    const char* GetTemplateName() override { return "系统通知框模板"; }
    CString GetTitle() override { return CString(); }
    void DrawMessageText(TextObject* pText, const char* pszText) override;

    // The button makers: "系统通知框_按钮" with the caption drawn.
    Button* CreateAcceptButton();
    Button* CreateRefuseButton();

    int GetNameLength() const { return m_nNameLength; }
    const char* GetRequestLine() const { return m_strRequestLine; }

protected:
    virtual const char* AcceptCaption() = 0;
    // The request line for the asker's name, which is shown literally.
    void SetRequestLine(const char* pszFormat, const char* pszName);
    int RequestWidth(int nFontSize);

    int m_nNameLength = 0;
    CString m_strRequestLine;
};

class CLookCardBox : public CRequestBox {
public:
    int LayoutText(TextObject* pText, const char* pszText, int nFontSize) override;
    virtual void ShowRequest(const char* pszName, const char* pszPicture, const MsgRecord* pOk,
                             const MsgRecord* pCancel);

protected:
    const char* AcceptCaption() override { return "接受"; }
};

class CExitRequestBox : public CRequestBox {
public:
    int LayoutText(TextObject* pText, const char* pszText, int nFontSize) override;
    void DrawMessageText(TextObject* pText, const char* pszText) override;
    // Counts without a number.
    void StartCountdown(int nSeconds) override;
    void OnCountdownTick() override;
    virtual void ShowRequest(const char* pszName, const char* pszReason, const char* pszPicture,
                             const MsgRecord* pOk, const MsgRecord* pCancel, int nSeconds);
    const CString& GetReason() const { return m_strReason; }

protected:
    const char* AcceptCaption() override { return "同意"; }

    CString m_strReason;
};

class CForceQuitBox : public CSysMsgBox {
public:
    int LayoutText(TextObject* pText, const char* pszText, int nFontSize) override;
    void DrawMessageText(TextObject* pText, const char* pszText) override;
    // Delivers the OK record with a heap copy of the typed reason in
    // parameter 1 (std::free); the receiver takes it over.
    void OnOk() override;
    using CSysMsgBox::Show;
    virtual void Show(const char* pszText, const MsgRecord* pOk, const MsgRecord* pCancel, int nInputLines);
    virtual void SetMaxLength(int nBytes);

    TextInput* GetReasonInput() const { return m_pInput; }
    int GetInputLines() const { return m_nInputLines; }

protected:
    TextInput* m_pInput = nullptr;
    int m_nInputLines = 3;
};

// A button on "系统通知框_按钮" with the caption drawn, clicking the notice to the box.
Button* MJ_MakeCaptionButton(CSysMsgBox* pBox, const char* pszCaption, DWORD dwNotice);

// "<what>: ok=x,y cancel=x,y" with the centres of the box's two buttons (-1,-1
// for one it has not), once it stands where it is shown: a tool outside the
// program clicks them from the log.
void MJ_LogBoxButtons(const char* pszWhat, CSysMsgBox* pBox);
