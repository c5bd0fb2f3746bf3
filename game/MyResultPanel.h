// CMyResultPanel: the result window of a hand ("GameResult"). One row per
// seat with its silver, score, gang points, multiplier and status; the
// portrait and winning items of one seat with their total; the base stake;
// the button that continues to the next hand. Everything it shows comes from
// its copy of the last round result.
#pragma once

#include "engine/controls/Control.h"
#include "rules/MyGameTable.h"

class Button;
class CMyResultList;
class CMyShareButton;
class ImageNumberLabel;
class TextObject;

// The view's notice of the continue button.
inline constexpr DWORD NM_RESULT_CONTINUE = 80001145;

class CMyResultPanel : public Control {
public:
    CMyResultPanel() = default;
    ~CMyResultPanel() override = default;

    void OnCreate() override;
    DWORD OnMessage(MsgRecord* pRecord) override;

    // Copies the round result and shows the winner (the own seat when nobody
    // won). FALSE, with nothing changed, for a short record or a winner or
    // discarder chair outside 0-3 and -1.
    virtual BOOL SetResult(const BYTE* pResult, DWORD nLength);
    virtual void FillPlayerRows();
    virtual void ShowSeatPortrait(int nSeat);
    virtual void ShowSeatItems(int nSeat);

    // The base stake named for the next hand (the result's, until silver
    // that came or went between hands changed it); a new one is drawn at once.
    int GetBaseStake() const;
    void SetBaseStake(int nBase);

    int GetShownSeat() const { return m_nShownSeat; }
    // The total ShowSeatItems drew last.
    int GetTotalShown() const { return m_nTotalShown; }
    const MyRoundResult& GetResult() const { return m_Result; }
    CMyResultList* GetPlayerList() const { return m_pPlayerList; }
    CMyResultList* GetItemList() const { return m_pItemList; }
    TextObject* GetBackground() const { return m_pBackground; }
    TextObject* GetPortraitCanvas() const { return m_pPortrait; }
    TextObject* GetItemsCanvas() const { return m_pItemsCanvas; }
    TextObject* GetStakeCanvas() const { return m_pStakeCanvas; }
    TextObject* GetPlayersHeader() const { return m_pPlayersHeader; }
    Button* GetContinueButton() const { return m_pContinue; }
    CMyShareButton* GetShareButton() const { return m_pShare; }

    // The multiplied total of a seat's items as the window shows it
    // (0-based seat 0-3; 0 outside).
    static int TotalOf(const MyRoundResult& result, int nSeat);

private:
    // A child that moves, shows, hides and goes with the window, just above it.
    void Adopt(BaseObject* pChild);
    void DrawBaseStake();
    int MySeat();

    int m_nShownSeat = 0;
    int m_nTotalShown = 0;
    ImageNumberLabel* m_pStakeCounter = nullptr;
    TextObject* m_pBackground = nullptr;
    TextObject* m_pPortrait = nullptr;
    TextObject* m_pItemsCanvas = nullptr;
    TextObject* m_pStakeCanvas = nullptr;
    TextObject* m_pPlayersHeader = nullptr;
    CMyResultList* m_pPlayerList = nullptr;
    CMyResultList* m_pItemList = nullptr;
    Button* m_pContinue = nullptr;
    CMyShareButton* m_pShare = nullptr;
    MyRoundResult m_Result{};
};
