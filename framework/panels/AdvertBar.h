// CAdvertBar: the top of the side panels. One area under a strip of tabs is
// shared by the platform's advert page (a web view laid over the engine
// window) and the score history of the table's players; the bar opens on the
// scores and switches to the advert page by itself a few times. The game
// layer derives from it for its own Layout and BuildScoreTable.
#pragma once

#include "engine/controls/Control.h"
#include "engine/core/EngineMsg.h"
#include "framework/app/AdvertView.h"
#include "framework/app/WebView.h"
#include "platform/base/CString.h"

#include <vector>

class Button;
class CListScroller;
class TextObject;

// Records the bar receives (the engine's message list names them too).
constexpr DWORD EM_SCORE_TAB = EM_ADVERT_OTHER_TAB;
constexpr DWORD EM_ADVERT_ROTATE = EM_ADVERT_TIMER;
constexpr DWORD EM_SCORE_PRESS = EM_ADVERT_PRESS;
static_assert(EM_ADVERT_TAB == 19840402 && EM_SCORE_TAB == 19840403 && EM_ADVERT_ROTATE == 19840404 &&
              EM_SCORE_PRESS == 19840405);

class CAdvertBar : public Control, public IAdvertView {
public:
    CAdvertBar() = default;
    ~CAdvertBar() override;

    void OnCreate() override;
    DWORD OnMessage(MsgRecord* pRecord) override;

    // The offline page on the shop host, else the advert window's address.
    void LoadAdvert() override;
    virtual void Layout();
    // Links of the page whose text equals the text (the page has none here: recorded).
    virtual void ClickPageText(const char* pszText);
    virtual void RefreshPage();
    // Through the view's host filter.
    virtual void NavigateTo(const char* pszUrl);

    // The score history table.
    virtual void BuildScoreTable();
    virtual void RefreshScores();
    // {position, visible, total}.
    virtual void OnScrollPosition(const double* pPosition);
    virtual void ScrollBack();
    virtual void ScrollForward();

    virtual void ShowAdvertTab();
    virtual void ShowScoreTab();
    virtual void OnRotateTimer();
    BOOL IsAdvertShown() override;
    void HideWebView() override;
    void RestoreWebView() override;

    CAdvertHtmlCtrl& GetWebView() { return m_webView; }
    Button* GetAdvertTab() const { return m_pAdvertTab; }
    Button* GetScoreTab() const { return m_pScoreTab; }
    TextObject* GetScoreCanvas() const { return m_pScoreCanvas; }
    CListScroller* GetScroller() const { return m_pScroller; }
    int GetCurrentTab() const { return m_nCurrentTab; }
    int GetRotationsLeft() const { return m_nRotationsLeft; }
    int GetRotateSeconds() const { return m_nRotateSeconds; }

    // One text of the score table: header (the header colour) or body, drawn
    // with its top-left at (x, y) or centred there.
    struct ScoreCell {
        int x;
        int y;
        bool bCentred;
        bool bHeader;
        CString strText;
    };
    // The table's size and texts from the application's score history.
    struct ScoreLayout {
        int nWidth = 0;
        int nHeight = 0;
        int nColumns = 0;  // after the name column
        std::vector<ScoreCell> cells;
    };
    ScoreLayout MakeScoreLayout();

    // The name column's width.
    static constexpr int kNameColumn = 110;
    // The most round columns shown (the ring of the score history).
    static constexpr int kMaxRoundColumns = 30;

protected:
    // Scroller range with position p over the bar's width and the canvas's.
    void SetScrollRange(double dPosition);
    void ScheduleRotation();
    void CreateScoreTable();
    int SeatRows();

    Button* m_pScoreTab = nullptr;
    Button* m_pAdvertTab = nullptr;
    int m_nRotateSeconds = 10;
    int m_nRotationsLeft = 3;
    int m_nCurrentTab = 0;
    // A random-seat player's bar: the advert tab and page only.
    bool m_bAdvertOnly = false;
    CAdvertHtmlCtrl m_webView;
    TextObject* m_pScoreCanvas = nullptr;
    CListScroller* m_pScroller = nullptr;
};
