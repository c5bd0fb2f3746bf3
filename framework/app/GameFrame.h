// CGameFrame: the root scene of the game window ("GameFrame"): the window's
// own frame, the table background, the game view (MainGame) and the side
// panels (SubSystem) with the splitter between them, the match screens, the
// player details and the pop-up boxes. The mahjong frame and the game's frame
// derive from it. Most bodies arrive with the GameFrame work; this header
// fixes the operations every layer calls.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "engine/objects/Scene.h"
#include "platform/base/CString.h"

class Button;
class CMainGame;
class CSplitterBar;
class ImageFontLabel;
class MessageQueueControl;
class PictureObject;
class PlayerRecord;
class TextObject;

// The frame's fixed measures: the title-bar band both children start below,
// the margin left, right and below them, and the frame images' defaults.
constexpr int kFrameTitleBand = 25;
constexpr int kFrameMargin = 4;
constexpr int kFrameDefaultTop = 25;
constexpr int kFrameDefaultSide = 3;
constexpr int kFrameDefaultBottom = 3;
// A frame strip's colour where its image is missing; 0xFF00FF (clear) otherwise.
constexpr COLORREF kFrameMissingKey = 0x4CB122;
constexpr COLORREF kFrameImageKey = 0xFF00FF;
// Depths of the strips and the title bar.
constexpr double kFrameStripDepth = 100000.0;
constexpr double kFrameBottomDepth = 100001.0;
constexpr double kFrameTopDepth = 100100.0;
// Panel widths: restored, and on a work area of 1280 or more.
constexpr int kPanelWidthRestored = 250;
constexpr int kPanelWidthWide = 282;
// The sign-up and withdraw buttons come back after this long.
constexpr DWORD kMatchButtonPauseMs = 5000;

class CGameFrame : public Scene {
public:
    CGameFrame();
    ~CGameFrame() override = default;

    void OnCreate() override;
    // The frame's notices (80000006-80000100: boxes, quit flow, match queue,
    // detail panel, title bar and buttons) answer 1; any other id goes on to Scene.
    DWORD OnMessage(MsgRecord* pRecord) override;
    void OnLayout() override;
    // The scene's game-ready hook is the frame's game-ready step.
    void OnSceneReady() override { OnGameReady(); }
    // The game view's and the side panels' game-ready steps, then the application enters the room.
    virtual void OnGameReady();

    virtual void InitProperties();
    virtual void LoadResourcePacks() {}
    virtual void DrawTableAndFrame();
    virtual void DrawTopFrame();
    virtual void DrawLeftFrame();
    virtual void DrawRightFrame();
    virtual void DrawBottomFrame();
    virtual void LayoutSplitterBar();
    virtual void CreateFrameObjects();
    virtual void CreateChildren() {}
    // Keep the child, name it "MainGame" / "SubSystem" and add it to the frame.
    virtual void SetMainGame(CMainGame* pMainGame);
    virtual void SetSubSystem(Scene* pSubSystem);
    // 250 while restored; filling the work area, 282 on one of 1280 or more,
    // else 2/9 of its width but at least 250.
    virtual int GetDefaultPanelWidth();

    // Replies to entering the game or the match.
    // Notices 80000011-80000013 to the game view, then the side panels (200 loads the idle kick first).
    virtual void OnEnterReply200();
    virtual void OnEnterReply210();
    virtual void OnEnterReply220();
    // Countdown, notices, the withdraw button before the start, the welcome line.
    virtual void OnMatchEntered();
    // The sign-up screens (button and fee) and the final screens (the window closes after the close delay).
    virtual void ShowNotSignedUp();
    virtual void ShowWashedOut();
    virtual void ShowMatchEnded();
    virtual void ShowMatchLate();
    virtual void ShowSystemCancelled();
    virtual void ShowSelfCancelled();
    virtual void ShowWaitSignUpCheck();
    virtual void ShowSystemRejected();
    virtual void ShowMatchStarted();
    // The board says so and the match entry request goes again.
    virtual void OnSignUpSucceeded();
    virtual void OnWithdrawn();

    // The quit rules of a close: TRUE when the leave ran at once (looker-on, no game).
    virtual BOOL OnCloseRequest();
    // The leave request; refused, its text shows and the window stays;
    // otherwise the hall is told, the communication thread stops and WM_CLOSE goes out.
    virtual void LeaveAndClose();
    // At most one open box; the reason comes back with notice 80000008.
    virtual void ShowForceQuitBox();
    // The running match's quit board (made once, shown again by each call).
    virtual void ShowQuitMatchBoard();
    // Nothing for a negative id; offline the page opens here, else the hall opens it.
    virtual void OpenClothesShop(int nClothesId);
    virtual void OnDetailUserAction(int /*nUserId*/) {}
    // Request 201231 / 201232 without waiting; the button rests 5000 ms.
    virtual void OnSignUpClicked();
    virtual void OnGiveUpClicked();
    // A board's press: nothing for another player at a random table; a match
    // player's card (hidden without a record); else ShowUserInfo.
    virtual void ShowPlayerDetailFor(DWORD dwUserId, uintptr_t pInputState);
    // Fades the card out when it shows that user.
    virtual void FadeOutPlayerDetail(DWORD dwUserId);
    // Fill the work area, or restore when the window fills it.
    virtual void ToggleFitWindow();
    virtual void MinimizeWindow();
    // The drag step; the record's input state is not needed (the cursor is read).
    virtual void DragMoveWindow(uintptr_t pInputState);
    // From the title bar's press: the InputState's client position.
    virtual void BeginWindowDrag(uintptr_t pInputState);
    virtual void EndWindowDrag();
    // Notice 80000084 to the game view at once.
    virtual void OpenSettings();
    virtual void OpenHelp() {}
    // The shop host to the hall as a command.
    virtual void OpenShop();
    // 800 on a work area narrower than 1280, else 1050; 600 high.
    virtual int GetRestoredWidth();
    virtual int GetRestoredHeight();
    // Opens the card towards the middle of the table, kept a PlayerBoardSmall
    // height inside the table's top, bottom and left.
    virtual void PlaceDetailNearPoint(DWORD dwUserId, int x, int y);
    // Docks the card at the table's right edge beside the user list and holds it.
    virtual void PlaceDetailBesideUserList(DWORD dwUserId);
    // The auto-play animation over the table (made on first use).
    virtual void ShowAutoPlay(BOOL bOn);

    // System message boxes (never blocking: the answer is the record given).
    // Style and picture as the boxes define them; nSeconds 0 waits for ever.
    virtual void ShowMessageBox(const char* pszText, const MsgRecord* pOk, const MsgRecord* pSecond,
                                int nSeconds, int nStyle, const char* pszPicture);
    // OK sends 80000090 to the frame, Cancel 80000091.
    virtual void ShowConfirmBox(const char* pszText, int nSeconds, int nStyle, const char* pszPicture);
    // (text, address, sign flag, seconds, style, picture, OK caption, Cancel caption);
    // with captions the buttons are captioned ones.
    virtual void ShowMessageBoxEx(const char* pszText, const char* pszUrl, BOOL bSign, int nSeconds,
                                  int nStyle, const char* pszPicture, const char* pszOk,
                                  const char* pszCancel);

    // The 224-byte result (shorter: nothing): the result dialog with rank, awards and buttons.
    virtual void ShowMatchResult(const BYTE* pBody, DWORD nLength);
    virtual void ShowMatchEnd(const BYTE* pBody, DWORD nLength);
    virtual void HideMatchResult();
    // Request 201230 for the user the shown detail card shows.
    virtual void RequestDetailIfShown();
    // The card drawn from a 160-byte MatchPlayerDetail (shorter: nothing).
    virtual void ShowMatchPlayerDetail(const BYTE* pRecord, DWORD nLength);
    // The card drawn from a 320-byte PlayerRecord (shorter: nothing); not placed.
    virtual void ShowPlayerDetail(const BYTE* pRecord, DWORD nLength);
    // Draws the detail panel again for the user it shows.
    virtual void RefreshShownUser();
    virtual void ShowMatchWelcome();
    // The match screens' board; the engine's own board stays reachable.
    using GameObject::ShowSystemBoard;
    // Server texts are markup; the board is made on first use and reused.
    virtual void ShowSystemBoard(const char* pszText, COLORREF color, int nFontHeight);
    virtual void OnMatchTable();
    virtual void OnMatchBegin(const BYTE* pBody, DWORD nLength);
    // Body of 211220 (at least 28 bytes): an image, a chat line, the tables still playing.
    virtual void ShowRestTables(const BYTE* pBody, DWORD nLength);
    virtual void ShowMatchPlayerDetailHeld(const BYTE* pBody, DWORD nLength);
    virtual void QueueMatchEnd(const BYTE* pBody, DWORD nLength);
    virtual void QueueMatchResult(const BYTE* pBody, DWORD nLength);
    // Request 201161 while a round runs (notice 80000024).
    virtual void SendTableRequest();
    // The match countdown's second (notice 80000045); the match screens fill it.
    virtual void TickMatchCountdown();
    void StartMatchCountdown();
    void StopMatchCountdown();
    // Hides the sign-up and withdraw buttons, the state picture, the board and
    // the fee and rest-tables labels, then stops the countdown.
    void HideMatchPanels();
    // The text a match label was last given ("" before any).
    CString GetLabelText(const ImageFontLabel* pLabel) const;
    TextObject* GetMatchSystemBoard() const { return m_pSystemBoard; }
    const CString& GetSystemBoardText() const { return m_strSystemBoardText; }
    const CString& GetResultRankText() const { return m_strResultRankText; }
    const CString& GetAwardMarkup() const { return m_strAwardText; }
    BaseObject* GetMatchResultDialog() const { return m_pMatchResultDialog; }
    BaseObject* GetShade() const { return m_pShade; }
    class RichTextBox* GetAwardText() const {
        return m_pAwardText;
    }
    // The result dialog's buttons of the current result (close, then award or exchange).
    std::vector<Button*> GetResultButtons();
    uint64_t GetCountdownAction() const { return m_nCountdownAction; }
    struct ActionGroup* GetBeginGroup() const {
        return m_pBeginGroup;
    }

    // Notices passed on to MainGame and SubSystem (the record's body lives
    // for the call). 18, 20 and 3 pass 0 whatever they are given.
    virtual void ForwardNotice18(uintptr_t p1);
    virtual void ForwardNotice14(uintptr_t p1);
    virtual void ForwardNotice16(uintptr_t p1);
    virtual void ForwardNotice15(uintptr_t p1);
    virtual void ForwardNotice17(uintptr_t p1);
    // Notification 201212: user id at byte 0, the reason in the 64 bytes from
    // byte 20; one box per requesting user.
    virtual void ShowExitRequest(const BYTE* pBody, DWORD nLength);
    virtual void ForwardNotice20(uintptr_t p1);
    virtual void ForwardNotice21(uintptr_t p1);
    virtual void ForwardNotice104(uintptr_t p1);
    virtual void ForwardNotice62(uintptr_t p1);
    virtual void ForwardNotice3(uintptr_t p1);
    // The engine image name of a character picture (type 1 the 32x32 head,
    // 2 the 48x48 head, else the figure), loaded on demand; falls back to
    // character 0, then to an empty name.
    virtual CString BuildCharacterImageName(int nCharacterId, int nType);
    // The same through the frame of the application's main window; empty without one.
    static CString GetCharacterImageName(int nCharacterId, int nType);
    // Without a hall the card near the pointer; with one the hall shows the
    // player (message 0x9108), and a hide flag hides the card first.
    void ShowUserInfo(DWORD dwUserId, int bHidePanel);
    TextObject* GetDetailPanel() const { return m_pDetailPanel; }
    int GetShownUser() const { return m_nShownUser; }
    int GetShownClothes() const { return m_nShownClothes; }
    int IsDetailHeld() const { return m_bDetailHeld; }
    // The texts of the card's last drawing, in order (names as drawn).
    const std::vector<CString>& GetDetailTexts() const { return m_detailTexts; }
    // The card's eleven lines of a player record, silver first in a silver
    // room, the score first elsewhere; the level text escaped for the canvas.
    static std::vector<CString> DetailLines(const PlayerRecord& record, BOOL bSilverRoom);
    // Shows a person's details (user id, hide flag); set by the detail
    // panel's work, nothing is shown while it is empty.
    std::function<void(DWORD, int)> m_fnShowUserInfo;

    // Kind 1, 3 or 4 loops that state's picture; any kind first stops it.
    void SetWaitAnimation(int nKind);
    void ShowMatchPicture(const char* pszImage);
    void StopMatchPicture();
    void CloseMatchPanels();
    // The award pages go to the hall as a command (code 1); nothing opens here.
    void OpenAwardClaimPage();
    void OpenAwardDjPage();

    // The drag start at a client position of the title bar.
    void BeginWindowDragAt(int x, int y);
    // Sets the fills-work-area flag from the main window against the work area.
    int CheckFillsWorkArea();
    void SetPanelWidth(int nWidth) { m_nPanelWidth = nWidth; }
    void SetSubSystemWidth(int nWidth) { m_nSubSystemWidth = nWidth; }
    // The scene rectangle of the main window's frame's MainGame (SubSystem),
    // or the frame's own without that child; empty without a frame.
    static void GetMainGameRect(RECT* pOut);
    static void GetSubSystemRect(RECT* pOut);
    // {0, notice, p1, 0} straight to the receiver's OnMessage, when it exists.
    static void DeliverNotice(BaseObject* pReceiver, DWORD dwNotice, uintptr_t p1);
    // Stacks a pop-up box and slides it into the lower right corner.
    virtual void SlideInBox(BaseObject* pBox);
    // The match quit board's OK: the next close leaves instead of asking again.
    BOOL IsQuitConfirmed() const { return m_bQuitConfirmed; }
    void SetQuitConfirmed(BOOL bOn) { m_bQuitConfirmed = bOn; }
    // The open force-quit box and a user's open exit-request box, or null.
    BaseObject* GetForceQuitBox();
    BaseObject* GetExitRequestBox(DWORD dwUserId);
    TextObject* GetQuitBoard() const { return m_pQuitBoard; }
    BaseObject* GetAutoPlay() const { return m_pAutoPlay; }

    CMainGame* GetMainGame() const { return m_pMainGame; }
    Scene* GetSubSystem() const { return m_pSubSystem; }
    MessageQueueControl* GetMessageQueue() const { return m_pMessageQueue; }
    CSplitterBar* GetSplitter() const { return m_pSplitter; }
    TextObject* GetTopBar() const { return m_pTopBar; }
    TextObject* GetLeftStrip() const { return m_pLeftStrip; }
    TextObject* GetRightStrip() const { return m_pRightStrip; }
    TextObject* GetBottomStrip() const { return m_pBottomStrip; }
    TextObject* GetTitle() const { return m_pTitle; }
    Button* GetCloseButton() const { return m_pBtnClose; }
    Button* GetFitButton() const { return m_pBtnFit; }
    Button* GetMinButton() const { return m_pBtnMin; }
    Button* GetSettingsButton() const { return m_pBtnSettings; }
    Button* GetHelpButton() const { return m_pBtnHelp; }
    Button* GetShopButton() const { return m_pBtnShop; }
    PictureObject* GetStatePicture() const { return m_pStatePicture; }
    PictureObject* GetMatchPicture() const { return m_pMatchPicture; }
    Button* GetSignUpButton() const { return m_pBtnSignUp; }
    Button* GetGiveUpButton() const { return m_pBtnGiveUp; }
    ImageFontLabel* GetCountdownLabel() const { return m_pCountdownLabel; }
    ImageFontLabel* GetFeeLabel() const { return m_pFeeLabel; }
    ImageFontLabel* GetRoundLabel() const { return m_pRoundLabel; }
    ImageFontLabel* GetRestTablesLabel() const { return m_pRestTablesLabel; }
    int IsFitWindow() const { return m_bFitWindow; }
    int IsFillingWorkArea() const { return m_bFillsWorkArea; }
    int GetPanelWidth() const { return m_nPanelWidth; }
    int GetSubSystemWidth() const { return m_nSubSystemWidth; }
    int GetRestoredX() const { return m_nRestoredX; }
    int GetRestoredY() const { return m_nRestoredY; }
    POINT GetDragAnchor() const { return POINT{m_nDragX, m_nDragY}; }
    // Keeps the first 172 bytes of a match result (the rest stays 0); its
    // award id (byte 36) is what the claim page sends.
    void StoreLastResult(const BYTE* pBody, DWORD nLength);
    int GetLastAwardId() const { return static_cast<int>(m_adwLastResult[9]); }

protected:
    // This frame's children's rectangles (GetMainGameRect answers the main window's frame's).
    void OwnMainGameRect(RECT* pOut);
    void OwnSubSystemRect(RECT* pOut);
    RECT WorkArea();
    HWND MainWindow();
    Button* MakeFrameButton(const char* pszImage, DWORD dwNotice);
    // Places a title-bar button with its right edge at *pRight; the new left edge goes back there.
    void PlaceBarButton(Button* pButton, double* pRight, int nY, bool bTruncate);
    // Request, then the button disabled until EM_CONTROL_ENABLED comes back.
    void PauseMatchButton(Button* pButton, BOOL bSignUp);
    ImageFontLabel* MakeMatchLabel(const char* pszCharset, const char* pszGlyphs);
    void SendAwardCommand(const char* pszFormat);
    void PlaceMatchObjects();

    MessageQueueControl* m_pMessageQueue = nullptr;
    int m_bFitWindow = 1;
    int m_nRestoredX = 100;
    int m_nRestoredY = 100;
    int m_nDragX = -1;
    int m_nDragY = -1;
    int m_nPanelWidth = kPanelWidthRestored;
    int m_nSubSystemWidth = kPanelWidthRestored;
    CMainGame* m_pMainGame = nullptr;
    Scene* m_pSubSystem = nullptr;
    TextObject* m_pTopBar = nullptr;
    TextObject* m_pLeftStrip = nullptr;
    TextObject* m_pRightStrip = nullptr;
    TextObject* m_pBottomStrip = nullptr;
    TextObject* m_pTitle = nullptr;
    int m_nDefaultTopHeight = kFrameDefaultTop;
    int m_nDefaultSideWidth = kFrameDefaultSide;
    int m_nDefaultBottomHeight = kFrameDefaultBottom;
    // How far the table's corner pictures sit inside the game view.
    int m_nTableCornerInset = 0;
    Button* m_pBtnClose = nullptr;
    Button* m_pBtnFit = nullptr;
    Button* m_pBtnMin = nullptr;
    Button* m_pBtnSettings = nullptr;
    Button* m_pBtnHelp = nullptr;
    Button* m_pBtnShop = nullptr;
    CSplitterBar* m_pSplitter = nullptr;
    PictureObject* m_pMatchPicture = nullptr;
    PictureObject* m_pStatePicture = nullptr;
    TextObject* m_pQuitBoard = nullptr;
    Button* m_pBtnSignUp = nullptr;
    Button* m_pBtnGiveUp = nullptr;
    int m_nCloseDelay = 15;
    ImageFontLabel* m_pFeeLabel = nullptr;
    ImageFontLabel* m_pCountdownLabel = nullptr;
    ImageFontLabel* m_pRoundLabel = nullptr;
    ImageFontLabel* m_pRestTablesLabel = nullptr;
    DWORD m_adwLastResult[43] = {};
    uint64_t m_nCountdownAction = 0;
    bool m_bGiveUpTimedOut = false;  // the countdown hid the withdraw button
    struct ActionGroup* m_pBeginGroup = nullptr;
    TextObject* m_pSystemBoard = nullptr;
    class ImageNumberLabel* m_pResultRank = nullptr;
    class RichTextBox* m_pAwardText = nullptr;
    BaseObject* m_pShade = nullptr;
    std::vector<DWORD> m_resultButtons;
    std::map<const ImageFontLabel*, CString> m_labelTexts;
    CString m_strSystemBoardText;
    CString m_strResultRankText;
    CString m_strAwardText;
    void SetLabelText(ImageFontLabel* pLabel, const char* pszText);
    // The state picture shows the image, loops it and the window closes after the close delay.
    void ShowFinalScreen(const char* pszImage, bool bStopCountdown);
    void ShowSignUpScreen(const char* pszImage, bool bStopCountdown);
    TextObject* m_pDetailPanel = nullptr;
    std::vector<CString> m_detailTexts;
    int m_nShownUser = -1;
    int m_nShownClothes = -1;
    int m_bDetailHeld = 0;
    BaseObject* m_pForceQuitBox = nullptr;
    // The match result dialog and the auto-play picture, placed by the layout once made.
    BaseObject* m_pMatchResultDialog = nullptr;
    BaseObject* m_pAutoPlay = nullptr;
    int m_bFillsWorkArea = 1;
    // Boxes are found again by id: they destroy themselves when answered.
    DWORD m_dwForceQuitBoxId = 0;
    std::map<DWORD, DWORD> m_exitBoxes;  // requesting user -> box id
    BOOL m_bQuitConfirmed = FALSE;

    // The card made once (the match form also binds the pointer), cleared with its background.
    void PrepareDetailPanel(bool bMatchForm);
    void DrawDetailText(int x, int y, const char* pszText, bool bCentred);
    void DrawDetailPortrait(int nCharacterId, int x = 10, int y = 10);
    // A card button: frame notice, body flags 4, the frame's button sounds, just above the card.
    Button* MakeDetailButton(const char* pszImage, DWORD dwNotice);
    // A message to the hall window (the show-user message).
    virtual BOOL PostToHall(UINT uMsg, WPARAM wParam, LPARAM lParam);
    // Posts WM_CLOSE to the main window.
    void PostCloseToMainWindow();
    // Notice 80000008 (the reason is ours to free) and 80000009.
    void OnForceQuitSent(char* pszReason);
    void OnForceQuitCancelled();
};
