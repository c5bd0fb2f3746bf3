// CMatchListBar: the side panel that replaces the user list in a match: the
// match title, the clock (or sign-up) line, the player's portrait, the rank
// out of the players still in, and the ranking list. The container creates
// it in match mode and forwards the match notices to it.
#pragma once

#include <cstdint>

#include "engine/controls/Control.h"
#include "platform/base/CString.h"

class CMatchListView;
class ImageNumberLabel;
class TextObject;

// The clock's own tick.
constexpr DWORD NM_MATCH_CLOCK_TICK = 80000001;

class CMatchListBar : public Control {
public:
    CMatchListBar() = default;
    ~CMatchListBar() override = default;

    void OnCreate() override;
    DWORD OnMessage(MsgRecord* pRecord) override;
    virtual void Layout();
    virtual void RebuildRanking();
    virtual void LayoutRank();
    virtual void DrawTitle();
    virtual void DrawPortrait();
    virtual void StartMatchClock();
    virtual void StopMatchClock();
    virtual void ResumeMatchClock();
    virtual void TickMatchClock();
    virtual void ShowSignUpCount(int nCount);

    CMatchListView* GetListView() const { return m_pListView; }
    ImageNumberLabel* GetRankLabel() const { return m_pRankLabel; }
    ImageNumberLabel* GetRestLabel() const { return m_pRestLabel; }
    BaseObject* GetDivision() const { return m_pDivision; }
    TextObject* GetPortrait() const { return m_pPortrait; }
    TextObject* GetTitle() const { return m_pTitle; }
    TextObject* GetClockText() const { return m_pClockText; }
    uint64_t GetClockAction() const { return m_nClockAction; }
    int GetElapsedSeconds() const { return m_nElapsedSeconds; }
    // The last line the clock or the sign-up count drew (for the tests and the probes).
    const CString& GetClockLine() const { return m_strClockLine; }
    // The title's font height of the last DrawTitle.
    int GetTitleFontHeight() const { return m_nTitleFontHeight; }

protected:
    void StartClockAction();
    void DrawClockLine(const char* pszLine, bool bSeparators);

    CMatchListView* m_pListView = nullptr;
    ImageNumberLabel* m_pRankLabel = nullptr;
    ImageNumberLabel* m_pRestLabel = nullptr;
    BaseObject* m_pDivision = nullptr;
    TextObject* m_pPortrait = nullptr;
    TextObject* m_pTitle = nullptr;
    TextObject* m_pClockText = nullptr;
    uint64_t m_nClockAction = 0;
    int m_nElapsedSeconds = 0;
    CString m_strClockLine;
    int m_nTitleFontHeight = 0;
};
