/*
 * Builds a match side panel once in OnCreate; afterwards its parts are only moved, filled or
 * redrawn. Ranking, title and portrait data are read from the app object at each redraw, while the
 * panel itself holds the clock's state: the elapsed seconds, the handle of the running action and
 * the last line drawn. The clock is a loop: StartClockAction schedules a repeating record
 * addressed to this panel, OnMessage hands it to TickMatchClock, and that adds a second and draws
 * through DrawClockLine, which the sign-up count shares. OnCreate can stop early, so later methods
 * test the part pointers before using them.
 */
#include "framework/panels/MatchListBar.h"

#include <climits>
#include <cstdlib>

#include "engine/controls/ImageFontLabel.h"
#include "engine/core/EngineMsg.h"
#include "engine/core/EngineUtil.h"
#include "engine/core/GameCore.h"
#include "engine/graphics/PictureData.h"
#include "engine/graphics/TextObject.h"
#include "framework/app/GameFrame.h"
#include "framework/app/GameFrameApp.h"
#include "framework/app/PlayerRecord.h"
#include "framework/panels/MatchListView.h"

namespace {

constexpr const char* kFontFace = "宋体";
// The container answers this record with a request for the player's details.
constexpr DWORD NM_PORTRAIT_DETAIL = 19840401;
constexpr DWORD kClockLink = 0x1980A2;
constexpr COLORREF kTitleColor = 0x95E273;
constexpr COLORREF kClockColor = 0x00FFFF;

}  // namespace

// Without the background picture the panel reports an error and stays empty: the part pointers are
// still null at that return. The picture also sets the width of the title canvas further down.
void CMatchListBar::OnCreate() {
    SetName("MatchListBar");
    ImageInfo image;
    GetImageInfo(&image, "SystemMatchListBar", 0);
    if (!image.pPicture) {
        if (GameCore* pCore = GetGameCore()) pCore->SendMessage(MID_ERROR, MM_REPORT_ERROR, GetId(), 0);
        return;
    }
    BaseObject* pBody = CreatePictureObject(&image);
    if (!pBody) return;
    SetBody(pBody, LINK_FOLLOW_ALL);
    BaseObject* pSubSystem = FindObjectByName("SubSystem");

    m_pRankLabel = new ImageNumberLabel();
    AddObject(m_pRankLabel);
    m_pRankLabel->CreateDigits("digitUserRank", 4);
    m_pRestLabel = new ImageNumberLabel();
    AddObject(m_pRestLabel);
    m_pRestLabel->CreateDigits("digitUserRest", 1);
    ImageInfo division;
    GetImageInfo(&division, "bitDivision", 0);
    m_pDivision = CreatePictureObject(&division);

    m_pPortrait = CreateTextObject(48, 48, kEngineColorKey);
    if (m_pPortrait) {
        m_pPortrait->SetInputEnabled(true);
        // The user id is read once and stored in the bound events, so the portrait keeps reporting
        // the id known at creation. The three triggers send the same record to the object named
        // SubSystem.
        const DWORD target = pSubSystem ? pSubSystem->GetId() : 0;
        const DWORD me = App() ? App()->GetMyUserId() : 0;
        for (DWORD trigger : {EM_LBUTTON_DOWN, EM_RBUTTON_DOWN, EM_MOUSE_HOVER})
            m_pPortrait->BindEvent(trigger, target, NM_PORTRAIT_DETAIL, me, 0);
    }

    m_pListView = new CMatchListView();
    AddObject(m_pListView);
    m_pListView->Create(100, 50, 0x409, 0x200);
    m_pListView->CreateMenu();
    m_pListView->SetBackgroundColor(kEngineColorKey);
    m_pListView->Show();
    m_pListView->SetMaxFontSize(30);
    m_pListView->SetFontSize(12);
    m_pListView->SetTextColor(0);

    m_pTitle = CreateTextObject(static_cast<int>(image.nWidth), 40, kEngineColorKey);
    if (m_pTitle) m_pTitle->Show();

    m_pClockText = CreateTextObject(230, 20, kEngineColorKey);
    if (m_pClockText) {
        m_pClockText->SetTextFont(12, 400, kFontFace);
        m_pClockText->SetTextColor(kClockColor, 1.0);
        // The tiny depth step keeps the clock line just in front of the title it is attached to.
        if (m_pTitle) m_pClockText->SetZ(m_pTitle->GetZ() + 0.0001);
        m_pClockText->Show();
        m_pClockText->Refresh();
        if (m_pTitle) m_pTitle->AttachChild(m_pClockText, kClockLink);
    }
    // Placement comes last because Layout skips parts that do not exist yet.
    Layout();
}

DWORD CMatchListBar::OnMessage(MsgRecord* pRecord) {
    if (pRecord->message == NM_MATCH_CLOCK_TICK) {
        TickMatchClock();
        return 1;
    }
    return BaseObject::OnMessage(pRecord);
}

void CMatchListBar::Layout() {
    const double x0 = GetX();
    const double top = GetTop();
    if (m_pTitle) {
        m_pTitle->SetPos(x0, top + 30.0);
        m_pTitle->Refresh();
    }
    if (m_pClockText) {
        m_pClockText->SetPos(x0, top + 67.0);
        m_pClockText->Refresh();
    }
    if (m_pPortrait) {
        m_pPortrait->Show();
        // SetPos places an object's centre, so the 48-pixel portrait covers 12 to 60 from the
        // panel's left edge.
        m_pPortrait->SetPos(GetLeft() + 36.0, top + 120.0);
        m_pPortrait->Refresh();
    }
    LayoutRank();
    // Six pixels stay free on each side: a panel 200 wide gives a list 188 wide. The 84 is half
    // the list's height of 168, so its lower edge ends 6 above the panel's. A panel narrower than
    // 12 leaves the list as it was.
    const int w = static_cast<int>(GetWidth() - 12.0);
    if (w >= 0 && m_pListView) {
        m_pListView->SetPos(x0, GetBottom() - 6.0 - 84.0);
        m_pListView->SetViewSize(w, 168);
        m_pListView->SetZ(GetZ() + 10.0);
        m_pListView->SetLineSpacing(0);
        m_pListView->Refresh();
    }
}

// Replaces all rows with the app's current ranking. If the app or the list is missing it returns
// before the clear, so nothing is half rebuilt.
void CMatchListBar::RebuildRanking() {
    CGameFrameApp* pApp = App();
    if (pApp == nullptr || m_pListView == nullptr) return;
    // The list's clear destroys the rows of the previous ranking.
    m_pListView->Clear();
    ImageInfo block;
    GetImageInfo(&block, "MatchListBlock", 0);
    const MatchRanking& ranking = pApp->GetMatchRanking();
    // Counting stops first so that the distance is taken from a value at rest. The subtraction is
    // done in 64 bits because two distant ints could overflow; going from 100 to 40 passes 60 / 5
    // = 12 as the second argument, and a distance below 5 passes 0.
    auto countTo = [](ImageNumberLabel* pLabel, int nTarget) {
        if (pLabel == nullptr) return;
        pLabel->StopCounting();
        const long long diff = std::llabs(static_cast<long long>(nTarget) - pLabel->GetValue());
        pLabel->CountTo(nTarget, static_cast<int>(diff / 5 > INT_MAX ? INT_MAX : diff / 5), 0, nullptr);
    };
    if (ranking.nStillIn > 0) {
        countTo(m_pRankLabel, ranking.rows.empty() ? 0 : ranking.rows[0].GetRank());
        countTo(m_pRestLabel, ranking.nStillIn);
        LayoutRank();
    } else {
        for (BaseObject* p :
             {static_cast<BaseObject*>(m_pRankLabel), static_cast<BaseObject*>(m_pRestLabel), m_pDivision})
            if (p) p->Hide();
    }
    const int nWidth = m_pListView->GetPageWidth();
    const int nHeight = static_cast<int>(block.nHeight);
    const int nRows = static_cast<int>(ranking.rows.size());
    // The kind picks the row's look: 5 for the first row, 1 and 2 alternating for advancing rows,
    // 3 and 4 for the rest. With nFlag set, nAdvancing 3 and five rows the kinds are 5, 2, 1, 4,
    // 3; with nFlag 0 they are 5, 4, 3, 4, 3.
    for (int k = 0; k < nRows; ++k) {
        int nKind;
        if (k == 0)
            nKind = 5;
        else if (ranking.nFlag != 0 && k < ranking.nAdvancing)
            nKind = k % 2 + 1;
        else
            nKind = k % 2 + 3;
        auto* pRow = new CMatchListBlock();
        AddObject(pRow);
        // Init copies the ranking row, so the list does not depend on this vector staying
        // unchanged.
        pRow->Init(m_pListView->GetId(), nWidth, nHeight, &ranking.rows[static_cast<size_t>(k)], nKind);
        m_pListView->AppendObject(pRow);
    }
    m_pListView->ScrollToTop();
    m_pListView->UpdateScrollBar();
    if (TextObject* pOverlay = m_pListView->GetOverlayObject()) {
        pOverlay->DrawBorder(0, 5);
        pOverlay->Refresh();
    }
}

// Arranges the rank, the divider and the number still in as a slanted fraction. The first ranking
// row decides the form: states -1, -2 and -4 show the rank alone, and an empty ranking hides all
// three. Nothing happens unless all three objects exist.
void CMatchListBar::LayoutRank() {
    CGameFrameApp* pApp = App();
    if (pApp == nullptr || !m_pRankLabel || !m_pRestLabel || !m_pDivision) return;
    const MatchRanking& ranking = pApp->GetMatchRanking();
    const int left = static_cast<int>(GetLeft());
    const double top = GetTop();
    if (ranking.rows.empty()) {
        m_pRankLabel->Hide();
        m_pDivision->Hide();
        m_pRestLabel->Hide();
    } else {
        const int nState = ranking.rows[0].GetState();
        if (nState == -1 || nState == -2 || nState == -4) {
            m_pRankLabel->SetPos(left + 180, top + 125.0);
            m_pRankLabel->Show();
            m_pDivision->Hide();
            m_pRestLabel->Hide();
        } else {
            m_pRankLabel->SetPos(left + 170, top + 125.0 - 10.0);
            m_pDivision->SetPos(left + 178, top + 125.0);
            m_pRestLabel->SetPos(left + 185, top + 127.0);
            m_pRankLabel->Show();
            m_pDivision->Show();
            m_pRestLabel->Show();
        }
    }
    m_pRankLabel->Refresh();
    m_pDivision->Refresh();
    m_pRestLabel->Refresh();
}

// Fits the title to the canvas by shrinking the font. Here s is the width allowed per char of the
// string, and the font height is twice that. On a canvas 330 wide the room is 300: 25 chars would
// need 400 at size 16, so s becomes 12 and the height 24.
void CMatchListBar::DrawTitle() {
    CGameFrameApp* pApp = App();
    if (m_pTitle == nullptr || pApp == nullptr) return;
    m_pTitle->Clear();
    m_pTitle->SetTextColor(kTitleColor, 1.0);
    const CString title = pApp->GetTitleText();
    const int n = title.GetLength();
    const double room = m_pTitle->GetWidth() - 30.0;
    int s = 16;
    // An empty title keeps size 16 (no division by its length).
    if (n > 0 && room < n * 16.0) s = static_cast<int>(room / n);
    m_nTitleFontHeight = 2 * s;
    m_pTitle->SetTextFont(2 * s, 700, kFontFace);
    m_pTitle->DrawTextCentred(static_cast<int>(m_pTitle->GetWidth() * 0.5), 15, title);
    m_pTitle->Refresh();
}

void CMatchListBar::DrawPortrait() {
    CGameFrameApp* pApp = App();
    if (m_pPortrait == nullptr || pApp == nullptr) return;
    // With no record for the player's seat, character 0 is used.
    int nCharacter = 0;
    if (const PlayerRecord* pMe = pApp->GetSeatRecord(pApp->GetMySeat()))
        nCharacter = pMe->Int<PlayerRecord::kOffWord76>();
    const CString name = CGameFrame::GetCharacterImageName(nCharacter, 2);
    m_pPortrait->Clear();
    ImageInfo image;
    // GetImageInfo runs only for a non-empty name; if no picture is found the portrait is left
    // cleared.
    if (!name.IsEmpty() && GetImageInfo(&image, name, 0)->pPicture)
        m_pPortrait->DrawImage(&image, 0, 0, 48, 48, 0.0, 1.0);
    m_pPortrait->Refresh();
}

void CMatchListBar::StartClockAction() {
    // A running clock stops first: two actions would count every second twice.
    if (m_nClockAction) StopAction(m_nClockAction);
    MsgRecord tick;
    MakeMsgRecord(&tick, GetId(), NM_MATCH_CLOCK_TICK, 0, 0);
    // The record is addressed to this panel's own id, which is how each tick returns to OnMessage.
    // The handle is kept because StopAction needs it.
    m_nClockAction = RepeatEvent(1000, -1, &tick);
}

void CMatchListBar::StartMatchClock() {
    m_nElapsedSeconds = 0;
    StartClockAction();
}

// Zeroing the handle makes a second stop harmless. The elapsed seconds are kept.
void CMatchListBar::StopMatchClock() {
    if (m_nClockAction) StopAction(m_nClockAction);
    m_nClockAction = 0;
}

// Picks up a match already under way. The status word holds the elapsed time negated: -90 resumes
// at 90, and the first tick shows 91 seconds. Zero or a positive word changes nothing. INT_MIN has
// no positive counterpart, so it becomes INT_MAX.
void CMatchListBar::ResumeMatchClock() {
    CGameFrameApp* pApp = App();
    if (pApp == nullptr) return;
    const int nWord = pApp->GetMatchStatus().Int<MatchStatus::kOffElapsed>();
    if (nWord >= 0) return;
    m_nElapsedSeconds = nWord == INT_MIN ? INT_MAX : -nWord;
    StartClockAction();
}

void CMatchListBar::DrawClockLine(const char* pszLine, bool bSeparators) {
    // Stored before the null test, so GetClockLine is current even without a text object.
    m_strClockLine = pszLine;
    if (m_pClockText == nullptr) return;
    m_pClockText->Clear();
    m_pClockText->DrawText(0, 4, pszLine);
    if (bSeparators) {
        m_pClockText->SetTextColor(0x426E11, 1.0);
        m_pClockText->DrawLine(74, 0, 74, 20);
        m_pClockText->SetTextColor(0x2C4D09, 1.0);
        m_pClockText->DrawLine(75, 0, 75, 20);
        // The text colour persists between calls and DrawText above relies on it, so the separator
        // colours must be undone here.
        m_pClockText->SetTextColor(kClockColor, 1.0);
    }
    m_pClockText->Refresh();
}

void CMatchListBar::TickMatchClock() {
    CGameFrameApp* pApp = App();
    if (pApp == nullptr) return;
    // The count stops at INT_MAX instead of overflowing.
    if (m_nElapsedSeconds < INT_MAX) ++m_nElapsedSeconds;
    const int s = m_nElapsedSeconds;
    // For example 3725 seconds give 1 hour, 125 / 60 = 2 minutes and 5 seconds.
    const int h = s / 3600, m = s % 3600 / 60, sec = s % 60;
    CString line;
    // The stored rounds value is shown plus one, so 4 prints as 05; it is widened before the
    // addition so the sum cannot overflow an int. Without a match record the round part is left
    // out.
    if (const MatchPlayerRecord* pMe = pApp->FindMatchPlayer(pApp->GetMyUserId()))
        line.Format(
            " <rgb=115,226,149>总第<rgb=198,255,10> %02lld <rgb=115,226,149>局   比赛进行:"
            "<rgb=198,255,10>%02d小时%02d分%02d秒",
            static_cast<long long>(pMe->Int<MatchPlayerRecord::kOffRounds>()) + 1, h, m, sec);
    else
        line.Format("           <rgb=115,226,149>比赛进行:<rgb=198,255,10>%02d小时%02d分%02d秒", h, m, sec);
    DrawClockLine(line, true);
}

// Shares the clock's text object, so it does nothing once the match has started; otherwise it
// would overwrite the running time.
void CMatchListBar::ShowSignUpCount(int nCount) {
    CGameFrameApp* pApp = App();
    if (pApp == nullptr || pApp->IsMatchStarted()) return;
    CString line;
    line.Format("    <rgb=115,226,149>本场比赛当前<rgb=255,255,255> %d <rgb=115,226,149>人报名。", nCount);
    DrawClockLine(line, false);
}
