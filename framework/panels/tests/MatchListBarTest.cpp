/*
 * Checks the match ranking bar and the row list inside it against a small in-process app, server
 * link and notify handler. A test packs rows into a ranking body, the app stores it, and
 * RebuildRanking turns the stored data into rows, rank labels and the rank display. Time moves
 * through the engine's Step calls, so clock and counting checks depend on how many steps ran and
 * how long they were. List tests hand messages straight to the view; player calls and their
 * notifications come back through one shared string list, which keeps their order.
 */
#include "framework/panels/MatchListBar.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "engine/controls/ImageFontLabel.h"
#include "engine/core/EngineMsg.h"
#include "engine/graphics/TextObject.h"
#include "framework/app/ServerNotifyHandler.h"
#include "framework/panels/MatchListView.h"
#include "framework/panels/tests/PanelsTestSupport.h"
#include "framework/panels/tests/SidePanelsTestSupport.h"

using paneltest::CPanelApp;
using paneltest::Engine;

namespace {

constexpr DWORD kMatchMe = 11;
// Width of both the bar picture and the bar itself. The font heights expected in the title test
// rest on it.
constexpr int kBarWidth = 250;

// One ranking row in readable form. The tests fill it by position in braces, so the field order
// must stay as it is.
struct RankRow {
    DWORD user;
    int number;
    int rank;
    int state;
    int out;
    std::string name;
};

// Packs a 24-byte header and 64 bytes per row: two rows make 152 bytes, the second starting at 88.
// The buffer starts zeroed, so words not written here read as 0.
std::vector<BYTE> RankingBody(const std::vector<RankRow>& rows, int advancing, int flag, int stillIn) {
    std::vector<BYTE> b(24 + 64 * rows.size());
    auto put = [&](size_t at, DWORD v) {
        // Lowest byte first. Negative values arrive here as unsigned words, so a state of -4
        // becomes FC FF FF FF.
        for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<BYTE>(v >> (8 * i));
    };
    put(4, static_cast<DWORD>(rows.size()));
    put(8, static_cast<DWORD>(advancing));
    put(12, static_cast<DWORD>(stillIn));
    put(20, static_cast<DWORD>(flag));
    for (size_t i = 0; i < rows.size(); ++i) {
        const size_t r = 24 + 64 * i;
        put(r, rows[i].user);
        put(r + 4, static_cast<DWORD>(rows[i].number));
        put(r + 12, static_cast<DWORD>(rows[i].rank));
        put(r + 16, static_cast<DWORD>(rows[i].state));
        put(r + 20, static_cast<DWORD>(rows[i].out));
        // At most 32 bytes of the name are copied. Up to 31 bytes leave a zero behind the name
        // from the cleared buffer; a name of 32 would fill the field with no terminator.
        std::memcpy(&b[r + 32], rows[i].name.data(), std::min<size_t>(rows[i].name.size(), 32));
    }
    return b;
}

// Points at the running fixture's list and is null outside it, so the link and the handler test it
// before recording.
std::vector<std::string>* g_matchOut = nullptr;

class CMatchBarLink : public paneltest::CRecordingLink {
public:
    BOOL CallPlayer(CString&, DWORD u) override {
        if (g_matchOut) g_matchOut->push_back("call " + std::to_string(u));
        return TRUE;
    }
};

// Records the size of each 201200 notification in the same list as the link's calls, so a test can
// check that the call comes first and the notification second.
class CBarHandler : public CServerNotifyHandler {
public:
    int OnNotify201200(const BYTE*, DWORD n) override {
        if (g_matchOut) g_matchOut->push_back("201200 " + std::to_string(n));
        return 1;
    }
};

class CMatchBarApp : public CPanelApp {
public:
    // Seats two users: the own one at seat 0 and user 12 at seat 1. Rows for other user ids count
    // as players without a seat, which the call tests depend on.
    CMatchBarApp() {
        SetMatch(TRUE);
        m_dwMyUserId = kMatchMe;
        m_nMySeat = 0;
        m_aSeat[0].SetWord<PlayerRecord::kOffUserId>(kMatchMe);
        m_aSeat[1].SetWord<PlayerRecord::kOffUserId>(12);
        m_aSeat[1].SetInt<PlayerRecord::kOffSeat>(1);
    }
    CServerConnection* GetServerLink() override { return &barLink; }
    CServerNotifyHandler* GetNotifyHandler() override { return &handler; }
    // A negative word stands for a running match, its size being the seconds already played: -100
    // resumes at 100.
    void SetElapsed(int n) { m_MatchStatus.SetInt<MatchStatus::kOffElapsed>(n); }
    void SetTitle(const char* psz) {
        m_MatchText.SetText<MatchTextBlock::kOffTitle, MatchTextBlock::kTitleSize>(psz);
    }
    // Clears the record first, so with bOn false no own record is left from an earlier case and
    // the clock line must do without the hand number.
    void SetOwnMatchRecord(bool bOn, int nRounds) {
        m_aMatchPlayer[0].Clear();
        if (!bOn) return;
        m_aMatchPlayer[0].SetWord<MatchPlayerRecord::kOffUserId>(kMatchMe);
        m_aMatchPlayer[0].SetInt<MatchPlayerRecord::kOffRounds>(nRounds);
    }
    CMatchBarLink barLink;
    CBarHandler handler;
};

class MatchListBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The pictures have to be registered before MakeBar; with none of them the bar has no list
        // and no title, as the bare test shows.
        e.AddImage("SystemMatchListBar", kBarWidth, 400);
        e.AddImage("digitUserRank", 10, 14, 10);
        e.AddImage("digitUserRest", 8, 10, 10);
        e.AddImage("bitDivision", 6, 14);
        e.AddImage("MatchListBlock", 40, 20, 5);
        g_matchOut = &out;
    }
    // The list is a member of the fixture and dies with it, so the global must not outlive the
    // test.
    void TearDown() override { g_matchOut = nullptr; }

    CMatchListBar* MakeBar() {
        auto* bar = new CMatchListBar();
        e.Add(bar);
        bar->SetPos(600, 300);
        bar->Resize(kBarWidth, 400);
        bar->Layout();
        return bar;
    }
    // Only stores the ranking in the app; the bar shows it after RebuildRanking. The assertion
    // sits in a helper, so a failure ends the helper and not the calling test.
    void Rank(const std::vector<RankRow>& rows, int advancing = 0, int flag = 0, int stillIn = 0) {
        const std::vector<BYTE> body = RankingBody(rows, advancing, flag, stillIn);
        ASSERT_TRUE(app.StoreMatchRanking(body.data(), static_cast<DWORD>(body.size())));
    }
    std::vector<CMatchListBlock*> Rows(CMatchListBar* bar) { return bar->GetListView()->GetBlocks(); }

    Engine e;
    CMatchBarApp app;
    std::vector<std::string> out;
};

TEST_F(MatchListBarTest, ClockLinesCountFromTheElapsedWordWithAndWithoutTheOwnRecord) {
    const std::string kRun = "<rgb=115,226,149>比赛进行:<rgb=198,255,10>";
    struct Case {
        int elapsedWord;  // before the tick
        bool record;
        std::string line;
        int rounds;  // the own record's hand counter
    };
    // Each case gets one tick after resuming: -59 resumes at 59 and shows 00:01:00, -3599 shows
    // 01:00:00. The hand shown is the counter plus one, padded to two digits, so 7 gives 08.
    // INT_MAX must give 2147483648, which a signed 32-bit sum cannot hold.
    const Case cases[] = {
        {-58, false, "           " + kRun + "00小时00分59秒", 7},
        {-59, false, "           " + kRun + "00小时01分00秒", 7},
        {-3599, false, "           " + kRun + "01小时00分00秒", 7},
        {-59, true,
         " <rgb=115,226,149>总第<rgb=198,255,10> 08 <rgb=115,226,149>局   "
         "比赛进行:<rgb=198,255,10>00小时01分00秒",
         7},
        // The server's hand counter at its largest: the next hand is still counted up.
        {-59, true,
         " <rgb=115,226,149>总第<rgb=198,255,10> 2147483648 <rgb=115,226,149>局   "
         "比赛进行:<rgb=198,255,10>00小时01分00秒",
         INT_MAX},
    };
    CMatchListBar* bar = MakeBar();
    for (const Case& c : cases) {
        app.SetOwnMatchRecord(c.record, c.rounds);
        app.SetElapsed(c.elapsedWord);
        bar->ResumeMatchClock();
        e.Step();  // the action is taken on
        e.Step(1000);
        EXPECT_EQ(std::string(bar->GetClockLine()), c.line) << c.elapsedWord;
        bar->StopMatchClock();
    }
    // A word of zero or more is before the start: nothing resumes.
    app.SetElapsed(5);
    bar->ResumeMatchClock();
    EXPECT_EQ(bar->GetClockAction(), 0u);
}

TEST_F(MatchListBarTest, RepeatedResumesRunOneClockAndStopEndsIt) {
    CMatchListBar* bar = MakeBar();
    app.SetElapsed(-100);
    // Three resumes must leave one clock: two seconds on from 100 make 102, where three clocks
    // running side by side would reach 106.
    for (int i = 0; i < 3; ++i) bar->ResumeMatchClock();
    e.Step();
    e.Step(1000);
    e.Step(1000);
    EXPECT_EQ(bar->GetElapsedSeconds(), 102);
    bar->StopMatchClock();
    e.Step(1000);
    EXPECT_EQ(bar->GetElapsedSeconds(), 102);
    // Start counts from zero.
    bar->StartMatchClock();
    e.Step();
    e.Step(1000);
    EXPECT_EQ(bar->GetElapsedSeconds(), 1);
}

TEST_F(MatchListBarTest, SignUpCountsShowOnlyBeforeTheStart) {
    CMatchListBar* bar = MakeBar();
    bar->ShowSignUpCount(37);
    EXPECT_EQ(std::string(bar->GetClockLine()),
              "    <rgb=115,226,149>本场比赛当前<rgb=255,255,255> 37 <rgb=115,226,149>人报名。");
    app.SetMatchState(MatchStatus::kStarted);
    // Once the match has started the new count is ignored, so the line still holds the 37 from
    // before.
    bar->ShowSignUpCount(40);
    EXPECT_NE(std::string(bar->GetClockLine()).find(" 37 "), std::string::npos);
}

TEST_F(MatchListBarTest, TheTitleShrinksToFitTheCanvasAndAnEmptyOneKeepsSixteen) {
    CMatchListBar* bar = MakeBar();
    struct Case {
        std::string title;
        int height;
    };
    // The canvas is 250 wide: 220 pixels for the text.
    const Case cases[] = {{"", 32},
                          {"1234567890", 32},
                          {std::string(13, 'a'), 32},
                          {std::string(20, 'a'), 22},
                          {std::string(63, 'a'), 6}};
    // The expected heights agree with twice the smaller of 16 and 220 / bytes in whole numbers:
    // 220 / 13 = 16 gives 32, 220 / 20 = 11 gives 22, 220 / 63 = 3 gives 6. The empty title has no
    // length to divide by and stays at 32.
    for (const Case& c : cases) {
        app.SetTitle(c.title.c_str());
        bar->DrawTitle();
        EXPECT_EQ(bar->GetTitleFontHeight(), c.height) << c.title.size();
    }
}

TEST_F(MatchListBarTest, RowsTakeTheirKindsAndTheRankLabelsCountInFifths) {
    CMatchListBar* bar = MakeBar();
    std::vector<RankRow> rows;
    // None of these ids is the own user, so the 23 that the rank label counts to comes from the
    // first row.
    for (int i = 0; i < 6; ++i) rows.push_back({static_cast<DWORD>(20 + i), 100 - i, 23 + i, 0, 0, "p"});
    Rank(rows, 3, 1, 40);
    bar->RebuildRanking();
    std::vector<int> kinds;
    for (CMatchListBlock* r : Rows(bar)) kinds.push_back(r->GetRowKind());
    // The first row has kind 5 whatever the flag says. With three advancing, rows two and three
    // take 2 and 1, and the rest alternate 4 and 3.
    EXPECT_EQ(kinds, (std::vector<int>{5, 2, 1, 4, 3, 4}));
    // Without the advancing flag the rows after the first alternate 4 and 3.
    Rank(rows, 3, 0, 40);
    bar->RebuildRanking();
    kinds.clear();
    for (CMatchListBlock* r : Rows(bar)) kinds.push_back(r->GetRowKind());
    EXPECT_EQ(kinds, (std::vector<int>{5, 4, 3, 4, 3, 4}));

    // From 0 the rank label steps by 23 / 5 = 4, the rest label by 40 / 5 = 8.
    std::vector<int> ranks, rests;
    for (int i = 0; i < 7; ++i) {
        e.Step(31);
        ranks.push_back(bar->GetRankLabel()->GetValue());
        rests.push_back(bar->GetRestLabel()->GetValue());
    }
    // The last step is cut short at the target: 20 + 4 would pass 23, so the label stops there.
    EXPECT_EQ(ranks, (std::vector<int>{4, 8, 12, 16, 20, 23, 23}));
    EXPECT_EQ(rests, (std::vector<int>{8, 16, 24, 32, 40, 40, 40}));
    // A small change still moves by one a step.
    rows[0].rank = 21;
    Rank(rows, 3, 0, 40);
    bar->RebuildRanking();
    // The distance from 23 to 21 gives 2 / 5 = 0 in whole numbers, which would never arrive; the
    // step is therefore at least one.
    e.Step(31);
    EXPECT_EQ(bar->GetRankLabel()->GetValue(), 22);
    e.Step(31);
    EXPECT_EQ(bar->GetRankLabel()->GetValue(), 21);
}

TEST_F(MatchListBarTest, TheFirstRowsStatusDecidesTheRankDisplay) {
    CMatchListBar* bar = MakeBar();
    const double left = static_cast<int>(bar->GetLeft());
    const double top = bar->GetTop();
    struct Case {
        int state;
        bool restShown;
    };
    // The rank label stands 10 further right and 10 lower when it stands alone.
    const Case cases[] = {{-1, false}, {-2, false}, {-4, false}, {0, true}, {-3, true}};
    // Each case overwrites its group's pair, so the offsets compared after the loop come from the
    // last case of each kind, -4 and -3.
    double aloneX = 0, pairedX = 0, aloneY = 0, pairedY = 0;
    for (const Case& c : cases) {
        // The 9 still in matters: with 0 the whole rank display is hidden, whatever the state.
        Rank({{kMatchMe, 1, 5, c.state, 0, "me"}}, 0, 0, 9);
        bar->RebuildRanking();
        EXPECT_TRUE(bar->GetRankLabel()->IsVisible()) << c.state;
        EXPECT_EQ(bar->GetRestLabel()->IsVisible() != 0, c.restShown) << c.state;
        EXPECT_EQ(bar->GetDivision()->IsVisible() != 0, c.restShown) << c.state;
        (c.restShown ? pairedX : aloneX) = bar->GetRankLabel()->GetX();
        (c.restShown ? pairedY : aloneY) = bar->GetRankLabel()->GetY();
        if (c.restShown) {
            EXPECT_DOUBLE_EQ(bar->GetDivision()->GetX(), left + 178);
            EXPECT_DOUBLE_EQ(bar->GetDivision()->GetY(), top + 125.0);
        }
    }
    EXPECT_DOUBLE_EQ(aloneX - pairedX, 10.0);
    EXPECT_DOUBLE_EQ(aloneY - pairedY, 10.0);
    // Nobody still in: the rank display hides; the list is still filled.
    Rank({{kMatchMe, 1, 5, 0, 0, "me"}}, 0, 0, 0);
    bar->RebuildRanking();
    EXPECT_FALSE(bar->GetRankLabel()->IsVisible());
    EXPECT_FALSE(bar->GetRestLabel()->IsVisible());
    EXPECT_EQ(Rows(bar).size(), 1u);
}

TEST_F(MatchListBarTest, RebuildsDestroyTheRowsOfThePreviousRanking) {
    CMatchListBar* bar = MakeBar();
    std::vector<RankRow> rows;
    for (int i = 0; i < 30; ++i) rows.push_back({static_cast<DWORD>(100 + i), i, i + 1, 0, 0, "x"});
    Rank(rows, 0, 0, 30);
    e.Step();
    bar->RebuildRanking();
    e.Steps(3, 11);  // deferred destruction takes two steps
    // Taken once the first 30 rows stand and the deferred work is done. Each later rebuild
    // replaces as many rows, so a rebuild that kept the old ones would raise the count by at least
    // 30 each time.
    const int before = e.om->GetObjectCount();
    for (int i = 0; i < 100; ++i) {
        bar->RebuildRanking();
        e.Steps(3, 11);
    }
    EXPECT_EQ(e.om->GetObjectCount(), before);
    EXPECT_EQ(Rows(bar).size(), 30u);
}

TEST_F(MatchListBarTest, ThePortraitAsksTheContainerForTheOwnDetails) {
    auto* sub = new GameObject();
    e.Add(sub);
    // Named before the bar is made, because the portrait's bindings must carry this object's id as
    // their target.
    sub->SetName("SubSystem");
    CMatchListBar* bar = MakeBar();
    TextObject* portrait = bar->GetPortrait();
    ASSERT_NE(portrait, nullptr);
    for (DWORD trigger : {EM_LBUTTON_DOWN, EM_RBUTTON_DOWN, EM_MOUSE_HOVER}) {
        const MsgRecord* rec = portrait->FindBinding(trigger);
        ASSERT_NE(rec, nullptr) << trigger;
        EXPECT_EQ(rec->target, sub->GetId());
        EXPECT_EQ(rec->message, 19840401u);
        EXPECT_EQ(rec->param1, kMatchMe);
    }
    EXPECT_DOUBLE_EQ(portrait->GetX(), bar->GetLeft() + 36.0);
    EXPECT_DOUBLE_EQ(portrait->GetY(), bar->GetTop() + 120.0);
}

TEST(MatchListBarBare, AMissingBarPictureLeavesTheBarEmpty) {
    CMatchBarApp app;
    Engine bare;
    auto* bar = new CMatchListBar();
    bare.Add(bar);
    EXPECT_EQ(bar->GetListView(), nullptr);
    EXPECT_EQ(bar->GetTitle(), nullptr);
    // With no picture to build on, GetBody still gives an object: the bar itself.
    EXPECT_EQ(bar->GetBody(), bar);
}

// ---------------------------------------------------------------- the list

class MatchListViewTest : public MatchListBarTest {
protected:
    // Builds four rows: the own user, the seated user 12, an unseated player marked out with state
    // -4, and one plainly out. The row pointers hold until the next RebuildRanking, which destroys
    // the rows, so a test that rebuilds has to fetch them again.
    void SetUp() override {
        MatchListBarTest::SetUp();
        bar = MakeBar();
        Rank({{kMatchMe, 10, 1, 0, 0, "我"},
              {12, 20, 2, 0, 0, "Seated<b>"},
              {77, 30, 3, -4, 1, std::string(31, 'n')},
              {78, 40, 4, 0, 1, "out"}},
             0, 0, 4);
        bar->RebuildRanking();
        view = bar->GetListView();
        rows = Rows(bar);
        ASSERT_EQ(rows.size(), 4u);
    }
    // Passes the row's address in param1 and calls the handler directly, so the effect can be
    // checked without an engine step.
    void Send(DWORD message, CMatchListBlock* row) {
        MsgRecord rec{view->GetId(), message, reinterpret_cast<uintptr_t>(row), 0};
        view->OnMessage(&rec);
    }
    // Also false when the item is not found, so it is the check for true that proves the menu has
    // it.
    bool CallEnabled() {
        auto* item = dynamic_cast<Control*>(view->FindObjectByName(kMatchListCallItemName));
        return item && item->IsInputEnabled();
    }
    CMatchListBar* bar = nullptr;
    CMatchListView* view = nullptr;
    std::vector<CMatchListBlock*> rows;
};

TEST_F(MatchListViewTest, ALeftPressSelectsClosesTheMenuAndAsksForDetails) {
    Send(ML_MSG_RIGHT_PRESS, rows[1]);
    ASSERT_TRUE(view->GetMenu()->IsVisible());
    Send(ML_MSG_LEFT_PRESS, rows[3]);
    EXPECT_EQ(view->GetSelectedBlock(), rows[3]);
    EXPECT_TRUE(rows[3]->IsHighlighted());
    EXPECT_FALSE(rows[1]->IsHighlighted());
    EXPECT_FALSE(view->GetMenu()->IsVisible());
    EXPECT_EQ(app.barLink.values201230, (std::vector<DWORD>{78}));
    // Carries no row, so the view falls back on the selected one and asks for 78 a second time.
    Send(ML_MSG_VIEW_DETAIL, nullptr);
    EXPECT_EQ(app.barLink.values201230, (std::vector<DWORD>{78, 78}));
}

TEST_F(MatchListViewTest, TheCallRowIsEnabledOnlyForASeatedPlayerAndCallsOnlyThem) {
    Send(ML_MSG_RIGHT_PRESS, rows[2]);  // no seat
    EXPECT_TRUE(view->GetMenu()->IsVisible());
    EXPECT_FALSE(CallEnabled());
    // Sent past the disabled menu item: the handler itself must refuse a player without a seat.
    Send(ML_MSG_CALL_PLAYER, nullptr);
    EXPECT_TRUE(out.empty());
    Send(ML_MSG_RIGHT_PRESS, rows[1]);
    EXPECT_TRUE(CallEnabled());
    EXPECT_DOUBLE_EQ(view->GetMenu()->GetX(), view->GetRight() - 51.0 - 20.0);
    EXPECT_DOUBLE_EQ(view->GetMenu()->GetY(), rows[1]->GetY());
    Send(ML_MSG_CALL_PLAYER, nullptr);
    EXPECT_EQ(out, (std::vector<std::string>{"call 12", "201200 40"}));
    EXPECT_FALSE(view->GetMenu()->IsVisible());
    // Emptied so that the last check sees only what the message in the random-table room causes.
    out.clear();
    app.SetRoom(0, 0x8);  // random tables: no call
    Send(ML_MSG_CALL_PLAYER, nullptr);
    EXPECT_TRUE(out.empty());
}

TEST_F(MatchListViewTest, CopyingAThirtyOneByteNamePutsThirtyTwoBytes) {
    Send(ML_MSG_LEFT_PRESS, rows[2]);
    Send(ML_MSG_COPY_NAME, nullptr);
    ASSERT_TRUE(OpenClipboard(nullptr));
    // The handle belongs to the clipboard and is not freed here; the text is compared before
    // CloseClipboard. The 32 bytes are the 31 of the name and its terminating zero.
    HGLOBAL h = GetClipboardData(CF_TEXT);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalSize(h), 32u);
    EXPECT_EQ(std::string(static_cast<const char*>(GlobalLock(h))), std::string(31, 'n'));
    CloseClipboard();
}

TEST_F(MatchListViewTest, TheThirdColumnAndTheRowsRedrawAtANewWidth) {
    EXPECT_EQ(std::string(rows[0]->GetThirdColumn()), "10");
    EXPECT_EQ(std::string(rows[2]->GetThirdColumn()), "30");  // out, but status -4
    EXPECT_EQ(std::string(rows[3]->GetThirdColumn()), "出局");
    EXPECT_EQ(std::string(rows[1]->GetName()), "Seated<b>");
    // The new width travels in param1; both the row and its canvas must follow it.
    MsgRecord rec{rows[1]->GetId(), kInlineViewSize, 150, 0};
    rows[1]->OnMessage(&rec);
    EXPECT_EQ(static_cast<int>(rows[1]->GetCanvas()->GetWidth()), 150);
    EXPECT_EQ(static_cast<int>(rows[1]->GetWidth()), 150);
    // Pointer enter and leave highlight and clear.
    Send(ML_MSG_MOUSE_ENTER, rows[0]);
    EXPECT_TRUE(rows[0]->IsHighlighted());
    Send(ML_MSG_MOUSE_LEAVE, rows[0]);
    EXPECT_FALSE(rows[0]->IsHighlighted());
    // A null row has no expectation to meet beyond the handler returning normally.
    Send(ML_MSG_MOUSE_ENTER, nullptr);
}

}  // namespace
