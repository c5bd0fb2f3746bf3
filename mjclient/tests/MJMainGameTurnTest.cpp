// The turn clock and the claim bar of the table view: places, showing and
// enabling, the window flash, the clock's one repeating event, the seat
// buttons. Headless table host on the fake clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/controls/Button.h"
#include "engine/graphics/PictureObject.h"
#include "engine/graphics/TextObject.h"
#include "mjclient/DigitCounter.h"
#include "mjclient/MJPlayerBoard.h"
#include "testsupport/FlashRecorder.h"
#include "testsupport/MJTableHost.h"

namespace {

using mjtest::CTableHost;

// Pass, hu, gang, peng and chi: 60 x 43 in the fixture pack.
constexpr int kButtonWidth = 60;

// Keeps each ShowAutoPlay argument in call order without calling the base method, so a test can
// tell a mark that was switched off from a board that was never touched: {FALSE} against an empty
// list.
class CMarkBoard : public CMJPlayerBoard {
public:
    void ShowAutoPlay(BOOL bOn) override { marks.push_back(bOn); }
    std::vector<BOOL> marks;
};

struct Tick {
    DWORD dwMessage;
    DWORD dwAt;
};

// The table view under test. The using lines make the listed members public, so tests can read
// them, replace them and form member pointers such as &CTurnView::m_pBtnGang. The overrides
// further down log their call instead of acting, which leaves only the clock and bar code to run
// for real and makes the order of its calls comparable through steps.
class CTurnView : public CMJMainGame {
public:
    using CMJMainGame::m_apBoard;
    using CMJMainGame::m_aTileMetrics;
    using CMJMainGame::m_bChiChoiceReset;
    using CMJMainGame::m_bGangChoiceReset;
    using CMJMainGame::m_nClockTimerId;
    using CMJMainGame::m_pBtnAskCardView;
    using CMJMainGame::m_pBtnChi;
    using CMJMainGame::m_pBtnGang;
    using CMJMainGame::m_pBtnHideSkill;
    using CMJMainGame::m_pBtnHu;
    using CMJMainGame::m_pBtnPass;
    using CMJMainGame::m_pBtnPeng;
    using CMJMainGame::m_pBtnShowSkill;
    using CMJMainGame::m_pClock;
    using CMJMainGame::m_pClockHand;
    using CMJMainGame::m_pSkillPanel;

    // Fills m_apBoard with recording boards, indexed by screen position and not by chair. A chair
    // that has no position (a negative result) gets no board, so its entry must not be taken for
    // granted.
    void CreatePlayerBoards(int nCount) override {
        m_nPlayerCount = nCount;
        for (int nChair = 0; nChair < nCount; ++nChair) {
            const int p = ChairToPosition(nChair);
            if (p < 0) continue;
            auto* pBoard = new CMarkBoard();
            m_apBoard[p] = pBoard;
            AddObject(pBoard);
        }
    }
    // Gives null both for an empty place and for a board that isn't a CMarkBoard, so tests assert
    // on the result before using it.
    CMarkBoard* Board(int p) { return dynamic_cast<CMarkBoard*>(m_apBoard[p]); }
    // Notes the view's time when a clock tick arrives, then passes every message on to the base
    // class, so listening doesn't change how the clock runs.
    DWORD OnMessage(MsgRecord* pRecord) override {
        if (pRecord != nullptr && pRecord->message == NM_MJ_CLOCK_TICK)
            ticks.push_back({pRecord->message, GetTime()});
        return CMJMainGame::OnMessage(pRecord);
    }
    // The operations of other parts of the view, logged.
    void SetAutoPlay(BOOL bOn) override { Log("SetAutoPlay(" + std::to_string(bOn) + ")"); }
    // Returns 0 whatever the hand holds; callers in these tests therefore see the same answer each
    // time and only the call itself is checked.
    int MarkFlowerTiles() override {
        Log("MarkFlowerTiles");
        return 0;
    }
    void UpdateGangButton() override { Log("UpdateGangButton"); }
    void UpdateHuButton(int nFlags) override { Log("UpdateHuButton(" + std::to_string(nFlags) + ")"); }
    void ClearHandMarks() override { Log("ClearHandMarks"); }
    void RedrawHand(int p) override { Log("RedrawHand(" + std::to_string(p) + ")"); }
    void SlideSkillPanel(BOOL bShow) override { Log("SlideSkillPanel(" + std::to_string(bShow) + ")"); }
    // The click mode is a plain field here and its calls are not logged. A test can set a pending
    // claim directly, and the expected step lists stay free of mode changes.
    int GetClickMode() override { return nClickMode; }
    void SetClickMode(int nMode) override { nClickMode = nMode; }

    void Log(const std::string& s) { steps.push_back(s); }
    int Count(const std::string& s) const {
        int n = 0;
        for (const std::string& t : steps) n += t == s ? 1 : 0;
        return n;
    }
    std::vector<std::string> steps;
    std::vector<Tick> ticks;
    int nClickMode = 0;
};

// Own chair 2 (position 3); chair 3 sits at position 0.
struct Table {
    // Builds a table of 41 zeroed four-byte fields with own tiles 78 high. The steps are cleared
    // last, so anything logged while the view was being set up doesn't count in a test's
    // expectations.
    explicit Table(int nScreenHeight = 768, RECT rc = RECT{30, 20, 1030, 720})
        : host(2, 1024, nScreenHeight) {
        host.LoadTablePictures();
        view = host.AddView(new CTurnView());
        ctx().table.assign(4 * 41, 0);
        view->SetSceneRect(&rc);
        view->m_aTileMetrics[1] = 78;
        view->steps.clear();
    }
    mjtest::CHostContext& ctx() { return host.app.context; }
    // Writes field k as four bytes, lowest byte first, at offset 4 * k; k must stay within 0 to
    // 40. Put(15, 40) sets bytes 60 to 63 to 40, 0, 0, 0. The cast to unsigned keeps the shifts
    // well defined for a negative value.
    void Put(int k, int v) {
        const auto u = static_cast<uint32_t>(v);
        for (int b = 0; b < 4; ++b)
            ctx().table[static_cast<size_t>(4 * k + b)] = static_cast<BYTE>(u >> (8 * b));
    }
    void AllowChi(bool b) { Put(28, b ? 1 : 0); }
    // Advances in steps of 11 ms and always a little past ms: Run(400) makes 37 steps, 407 ms, and
    // Run(3600) makes 328 steps, 3608 ms. Tests on tick counts need that small overshoot.
    void Run(int ms) { host.Tick(ms / 11 + 1, 11); }
    std::vector<Button*> Bar() const {
        return {view->m_pBtnPeng, view->m_pBtnGang, view->m_pBtnChi, view->m_pBtnHu, view->m_pBtnPass};
    }
    CTableHost host;
    CTurnView* view = nullptr;
};

// The null assertion leaves only this helper; the calling test is marked as failed but carries on
// with its next line.
void ExpectAt(BaseObject* p, double x, double y, const std::string& what) {
    ASSERT_NE(p, nullptr) << what;
    EXPECT_DOUBLE_EQ(p->GetX(), x) << what;
    EXPECT_DOUBLE_EQ(p->GetY(), y) << what;
}

TEST(TurnClock, PictureRightEdgeOnTheCentreLineAndTheCounterBesideIt) {
    Table t;
    t.view->CentreClock();
    // Scene (30, 20)-(1030, 720): centre line x 530, 35 above the middle 370.
    // The clock picture is 100 wide.
    ExpectAt(t.view->m_pClockHand, 480, 335, "clock");
    ExpectAt(t.view->m_pClock, 481, 335, "counter");
    // X is the picture's middle, not its left edge: 480 plus half of the 100 width gives the right
    // edge 530, on the scene's centre line.
    EXPECT_DOUBLE_EQ(t.view->m_pClockHand->GetRight(), 530);

    // Without the picture the counter stays where it is.
    t.view->m_pClock->SetPos(7, 9);
    t.view->m_pClockHand = nullptr;
    t.view->CentreClock();
    ExpectAt(t.view->m_pClock, 7, 9, "counter without a picture");
}

TEST(ActionBar, GenericLayoutByChiAndScreenHeight) {
    // Pass 60 x 43, own tiles 78 high.
    const struct {
        int nScreenHeight;
        RECT rc;
        bool bChi;
        int x0, y;
    } kCases[] = {
        {601, {30, 20, 1030, 720}, true, 665, 571},
        {601, {30, 20, 1030, 720}, false, 695, 571},
        {600, {30, 20, 1030, 720}, true, 655, 581},
        {600, {30, 20, 1030, 720}, false, 685, 581},
        // Too narrow for the bar: the negative half truncates toward zero.
        {601, {0, 0, 402, 700}, true, 187, 551},
    };
    // Leaving chi out moves the row right by 30, half a button: 665 becomes 695. At screen height
    // 600 the row stands 10 further left and 10 lower than at 601, so the two heights pin the
    // switch between layouts. In the narrow scene the centre line is 201 and the row starts 14
    // left of it, at 187; rounding the half downwards would give 186.
    for (const auto& c : kCases) {
        Table t(c.nScreenHeight, c.rc);
        t.AllowChi(c.bChi);
        // A place none of the layouts produces, so finding the button still there proves that it
        // wasn't moved.
        t.view->m_pBtnChi->SetPos(-5, -6);
        t.view->LayoutActionButtons();
        const std::string what = std::to_string(c.nScreenHeight) + (c.bChi ? " chi " : " no chi ");
        // From left to right the order is pass, hu, gang, peng, chi. Neighbours are one button
        // width apart, except that pass stands 10 further out.
        ExpectAt(t.view->m_pBtnPass, c.x0 - 10, c.y, what + "pass");
        ExpectAt(t.view->m_pBtnHu, c.x0 + kButtonWidth, c.y, what + "hu");
        ExpectAt(t.view->m_pBtnGang, c.x0 + 2 * kButtonWidth, c.y, what + "gang");
        ExpectAt(t.view->m_pBtnPeng, c.x0 + 3 * kButtonWidth, c.y, what + "peng");
        if (c.bChi)
            ExpectAt(t.view->m_pBtnChi, c.x0 + 4 * kButtonWidth, c.y, what + "chi");
        else
            ExpectAt(t.view->m_pBtnChi, -5, -6, what + "chi keeps its place");
    }
}

// The looker-on row also starts with a visible chi button and expects it hidden, so for a
// looker-on the call has to hide the bar and not merely return early.
TEST(ActionBar, ShownToAPlayerWithChiOnlyWhereAllowedAndNeverToALookerOn) {
    const struct {
        BOOL bLookOn;
        BOOL bShow;
        bool bChi;
        bool bFourShown, bChiShown;
    } kCases[] = {
        {FALSE, TRUE, true, true, true},
        {FALSE, TRUE, false, true, false},
        {FALSE, FALSE, true, false, false},
        {TRUE, TRUE, true, false, false},
    };
    for (const auto& c : kCases) {
        Table t;
        t.AllowChi(c.bChi);
        // The chi button shown by an earlier table stays hidden without chi.
        t.view->m_pBtnChi->Show();
        t.host.app.PutLookOn(c.bLookOn);
        t.view->ShowActionButtons(c.bShow);
        for (Button* p : {t.view->m_pBtnPass, t.view->m_pBtnHu, t.view->m_pBtnGang, t.view->m_pBtnPeng})
            EXPECT_EQ(p->IsVisible() != 0, c.bFourShown) << c.bLookOn << c.bShow << c.bChi;
        EXPECT_EQ(t.view->m_pBtnChi->IsVisible() != 0, c.bChiShown) << c.bLookOn << c.bShow << c.bChi;
    }
}

// The counts are running totals from the recorder's creation: 1 for the first enable, no more for
// the disables, 5 for enabling the whole bar, and 1 for the unknown code, which makes 7.
TEST(ActionBar, EnablingFlashesTheWindowAndDisablingDoesNot) {
    Table t;
    mjtest::CFlashRecorder flash;
    t.view->ShowActionButton(1, TRUE);
    EXPECT_EQ(flash.Count(), 1);
    EXPECT_EQ(flash.flashed[0], flash.hMain);
    t.view->ShowActionButton(1, FALSE);
    t.view->EnableAllActionButtons(FALSE);
    EXPECT_EQ(flash.Count(), 1);
    t.view->EnableAllActionButtons(TRUE);
    EXPECT_EQ(flash.Count(), 6);  // once per button
    // An unknown code changes no button but is still an offer.
    t.view->ShowActionButton(9, TRUE);
    EXPECT_EQ(flash.Count(), 7);
}

// Starting from a fully disabled bar, each code is switched on alone and compared with all five
// buttons, so a code wired to the wrong button fails twice: once for the button left off and once
// for the one turned on.
TEST(ActionBar, EachCodeEnablesItsOwnButtonAndTheAnswerFollows) {
    Table t;
    t.view->EnableAllActionButtons(FALSE);
    const struct {
        int nAction;
        Button* CTurnView::*pButton;
    } kCodes[] = {
        {1, &CTurnView::m_pBtnPeng}, {2, &CTurnView::m_pBtnGang}, {3, &CTurnView::m_pBtnChi},
        {4, &CTurnView::m_pBtnHu},   {5, &CTurnView::m_pBtnPass},
    };
    for (const auto& k : kCodes) {
        t.view->ShowActionButton(k.nAction, TRUE);
        for (const auto& other : kCodes) {
            const bool bOn = other.nAction == k.nAction;
            EXPECT_EQ((t.view->*other.pButton)->IsInputEnabled(), bOn) << k.nAction << " " << other.nAction;
            EXPECT_EQ(t.view->IsActionButtonEnabled(other.nAction), bOn ? TRUE : FALSE);
        }
        // Back to a disabled bar, otherwise the next code would find this button still on.
        t.view->ShowActionButton(k.nAction, FALSE);
    }
    // With every button enabled, a FALSE for 0, 6 or -1 can only come from the code being unknown.
    t.view->EnableAllActionButtons(TRUE);
    for (int nCode : {0, 6, -1}) EXPECT_EQ(t.view->IsActionButtonEnabled(nCode), FALSE) << nCode;
}

// The bar is enabled before the looker-on flag is set, because afterwards that call changes
// nothing. Codes 1 to 5 are thus answered FALSE although their buttons really are enabled.
TEST(ActionBar, ALookerOnChangesNothingAndIsAnsweredNoForEveryCode) {
    Table t;
    t.view->EnableAllActionButtons(TRUE);
    t.host.app.PutLookOn(TRUE);
    mjtest::CFlashRecorder flash;
    t.view->EnableAllActionButtons(FALSE);
    t.view->ShowActionButton(2, TRUE);
    EXPECT_EQ(flash.Count(), 0);
    for (Button* p : t.Bar()) EXPECT_TRUE(p->IsInputEnabled());
    for (int nCode = 0; nCode <= 6; ++nCode) EXPECT_EQ(t.view->IsActionButtonEnabled(nCode), FALSE) << nCode;
}

TEST(ActionBar, DisablingGangOrChiRestoresItsPictureAndResetFlagOthersOnlyTheirState) {
    const struct {
        int nAction;
        Button* CTurnView::*pButton;
        const char* pszOwn;
        int CTurnView::*pReset;  // null: the button has no choice
    } kCases[] = {
        {2, &CTurnView::m_pBtnGang, "btn_Gang_big", &CTurnView::m_bGangChoiceReset},
        {3, &CTurnView::m_pBtnChi, "btn_Chi_big", &CTurnView::m_bChiChoiceReset},
        {1, &CTurnView::m_pBtnPeng, nullptr, nullptr},
        {4, &CTurnView::m_pBtnHu, nullptr, nullptr},
        {5, &CTurnView::m_pBtnPass, nullptr, nullptr},
    };
    for (const auto& c : kCases) {
        Table t;
        CTurnView& v = *t.view;
        Button* pButton = v.*c.pButton;
        // A choice under way: the button shows the cancel picture, flags cleared.
        ImageInfo cancel = t.host.engine.Image("btn_Xiao_big");
        pButton->SetImage(&cancel, true);
        // Both flags start at 0, so a 1 seen later was set by the disabling call.
        v.m_bGangChoiceReset = 0;
        v.m_bChiChoiceReset = 0;
        v.ShowActionButton(c.nAction, TRUE);
        ImageInfo shown;
        pButton->GetPicture()->GetImageInfo(&shown);
        EXPECT_EQ(shown.pPicture, cancel.pPicture) << c.nAction << ": enabling keeps the picture";

        v.ShowActionButton(c.nAction, FALSE);
        EXPECT_FALSE(pButton->IsInputEnabled()) << c.nAction;
        pButton->GetPicture()->GetImageInfo(&shown);
        // Pictures are compared by pointer. Gang and chi must be back on their own picture, while
        // peng, hu and pass keep the cancel picture put on them above, as disabling doesn't touch
        // their image.
        const ImageInfo want = c.pszOwn != nullptr ? t.host.engine.Image(c.pszOwn) : cancel;
        EXPECT_EQ(shown.pPicture, want.pPicture) << c.nAction;
        // Both flags are checked in every case: disabling gang must leave the chi flag at 0, and
        // the other way round.
        EXPECT_EQ(v.m_bGangChoiceReset, c.nAction == 2 ? 1 : 0) << c.nAction;
        EXPECT_EQ(v.m_bChiChoiceReset, c.nAction == 3 ? 1 : 0) << c.nAction;
    }
}

// The 3 in nPending is a click mode, whereas the 3 in RedrawHand(3) is the own position; they are
// equal by chance. With nothing pending the hand isn't redrawn, yet the bar is still disabled. For
// a looker-on the mode, the hand and the buttons all stay as they were.
TEST(ActionBar, EndClaimChoiceGivesUpAPendingClaim) {
    const struct {
        BOOL bLookOn;
        int nPending;
        std::vector<std::string> steps;
    } kCases[] = {
        {FALSE, 3, {"ClearHandMarks", "RedrawHand(3)"}},
        {FALSE, 0, {}},
        {TRUE, 3, {}},
    };
    for (const auto& c : kCases) {
        Table t;
        t.view->EnableAllActionButtons(TRUE);
        t.host.app.PutLookOn(c.bLookOn);
        t.view->nClickMode = c.nPending;
        t.view->EndClaimChoice();
        EXPECT_EQ(t.view->steps, c.steps) << c.bLookOn << " " << c.nPending;
        EXPECT_EQ(t.view->nClickMode, c.bLookOn ? c.nPending : 0);
        for (Button* p : t.Bar()) EXPECT_EQ(p->IsInputEnabled(), c.bLookOn != 0);
    }
}

// Field 13 holds the chair whose turn it is and field 15 the flags, which must reach
// UpdateHuButton unchanged as 40. The step order is compared exactly. As the logged overrides
// enable nothing, the bar is found disabled even on the own turn.
TEST(ActionBar, ResetOnTheOwnTurnOffersGangAndHuWithTheTurnFlags) {
    const struct {
        BOOL bLookOn;
        int nCurrentChair;
        std::vector<std::string> steps;
    } kCases[] = {
        {FALSE, 2, {"MarkFlowerTiles", "UpdateGangButton", "UpdateHuButton(40)"}},
        {FALSE, 3, {}},
        {TRUE, 2, {}},
    };
    for (const auto& c : kCases) {
        Table t;
        t.AllowChi(true);
        t.Put(13, c.nCurrentChair);
        t.Put(15, 40);
        t.view->EnableAllActionButtons(TRUE);
        // Moved to 0 first, so a different X afterwards shows that the layout ran, for a looker-on
        // too.
        t.view->m_pBtnPass->SetPos(0, 0);
        t.host.app.PutLookOn(c.bLookOn);
        t.view->ResetActionBar();
        EXPECT_EQ(t.view->steps, c.steps) << c.bLookOn << " " << c.nCurrentChair;
        // Laid out, disabled (a looker-on's buttons are left alone) and shown to a player.
        EXPECT_NE(t.view->m_pBtnPass->GetX(), 0.0);
        for (Button* p : t.Bar()) {
            EXPECT_EQ(p->IsInputEnabled(), c.bLookOn != 0);
            EXPECT_EQ(p->IsVisible() != 0, !c.bLookOn);
        }
    }
}

// The restarts come about 400 ms after the first start. Had the first event survived, it would
// tick some 600 ms after tStart and so add to the three ticks expected.
TEST(TurnClock, TicksOnceASecondFromOneEventHoweverOftenStarted) {
    Table t;
    const DWORD t0 = t.view->GetTime();
    t.view->StartTurnClock();
    t.Run(400);
    t.view->StartTurnClock();
    t.view->StartTurnClock();
    EXPECT_TRUE(t.view->m_pClockHand->IsVisible());
    EXPECT_TRUE(t.view->m_pClock->IsVisible());
    const DWORD tStart = t.view->GetTime();
    t.Run(3600);
    ASSERT_EQ(t.view->ticks.size(), 3u) << "a restart must not leave a second clock ticking";
    for (size_t i = 0; i < 3; ++i) {
        const DWORD dwAfter = t.view->ticks[i].dwAt - tStart;
        // A tick may come at most 33 ms late, three steps of 11 ms, and lateness must not add up:
        // the third is due between 3000 and 3033 ms after the restart.
        EXPECT_GE(dwAfter, 1000 * (i + 1)) << i;
        EXPECT_LT(dwAfter, 1000 * (i + 1) + 34) << i;
    }
    EXPECT_GT(tStart, t0);

    t.view->StopTurnClock();
    EXPECT_FALSE(t.view->m_pClockHand->IsVisible());
    EXPECT_FALSE(t.view->m_pClock->IsVisible());
    t.Run(3000);
    EXPECT_EQ(t.view->ticks.size(), 3u) << "ticks after the stop";
    // Started again after a stop, it ticks again.
    t.view->StartTurnClock();
    t.Run(1100);
    EXPECT_EQ(t.view->ticks.size(), 4u);
}

// Chair 2 is the own seat, at position 3. The exact list {FALSE} demands one single mark call, and
// the empty lists show that positions 0 to 2 got none at all.
TEST(TurnClock, StartAndStopSwitchTheOwnAutoPlayOffAndClearOnlyTheOwnMark) {
    for (const bool bStart : {true, false}) {
        Table t;
        if (bStart)
            t.view->StartTurnClock();
        else
            t.view->StopTurnClock();
        EXPECT_EQ(t.view->Count("SetAutoPlay(0)"), 1) << bStart;
        ASSERT_NE(t.view->Board(3), nullptr);
        EXPECT_EQ(t.view->Board(3)->marks, std::vector<BOOL>{FALSE}) << bStart;
        for (int p = 0; p < 3; ++p) {
            ASSERT_NE(t.view->Board(p), nullptr);
            EXPECT_TRUE(t.view->Board(p)->marks.empty()) << bStart << " a neighbour's mark, position " << p;
        }
    }
}

// Everything starts opposite to the expected result. SlideSkillPanel only logs here, so the
// panel's visibility comes from ShowSeatButtons itself. The second call finds the panel open and
// must not slide it again, which leaves one logged step.
TEST(SeatButtons, APlayersToolPanelOpensOnce) {
    Table t;
    t.view->m_pSkillPanel->Hide();
    t.view->m_pBtnHideSkill->Show();
    t.view->ShowSeatButtons();
    EXPECT_TRUE(t.view->m_pSkillPanel->IsVisible());
    EXPECT_FALSE(t.view->m_pBtnHideSkill->IsVisible());
    EXPECT_TRUE(t.view->m_pBtnShowSkill->IsVisible());
    t.view->ShowSeatButtons();
    EXPECT_EQ(t.view->steps, std::vector<std::string>{"SlideSkillPanel(1)"});
    EXPECT_FALSE(t.view->m_pBtnAskCardView->IsVisible());
}

// The type flag 0x8 alone decides whether the button appears. In both rooms the tool panel stays
// hidden and no slide is started, since those belong to a player.
TEST(SeatButtons, ALookerOnGetsTheViewHandButtonOutsideRandomSeatRooms) {
    for (const DWORD dwTypeFlags : {0x0u, 0x8u}) {
        Table t;
        t.view->m_pSkillPanel->Hide();
        t.host.app.PutLookOn(TRUE);
        t.host.app.PutRoom(0, dwTypeFlags);
        t.view->ShowSeatButtons();
        EXPECT_EQ(t.view->m_pBtnAskCardView->IsVisible() != 0, dwTypeFlags == 0) << dwTypeFlags;
        EXPECT_FALSE(t.view->m_pSkillPanel->IsVisible());
        EXPECT_TRUE(t.view->steps.empty());
    }
}

}  // namespace
