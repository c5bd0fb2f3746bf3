// The match frame's passing on and its order of events: the enter replies
// and the match entry reach the game view and the side panels, the welcome
// line counts with the server's words whatever they hold, the screens that
// stop the countdown, an end during the begin animation, and a result while
// the card is shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "engine/controls/Button.h"
#include "engine/controls/ImageFontLabel.h"
#include "engine/graphics/PictureObject.h"
#include "engine/graphics/TextObject.h"
#include "framework/app/MatchPlayerRecord.h"
#include "testsupport/BoxTestSupport.h"

namespace {

using boxtest::BoxTest;
using frametest::FixtureImage;

// The ids differ so that the detail request can be checked to name the other player and not the
// user.
constexpr DWORD kFrameMe = 701;
constexpr DWORD kFrameOther = 0x37;

// Adds the pictures these screens need to the common match set. The two numbers after the name are
// width and height, which the tests use to recognise a picture.
std::vector<FixtureImage> Images() {
    std::vector<FixtureImage> images = frametest::MatchImages();
    const std::vector<FixtureImage> more = {
        {"animation_NoSignUp", 100, 50, 3, 80},
        {"bit_SelfCancel", 100, 50, 1, 90},
        {"bit_SystemCancel", 100, 50, 2, 40},
        {"bit_Washout", 100, 50, 2, 10},
        {"bit_systemboard", 270, 200, 1, 100},
        {"btn_gameset_ok", 60, 24, 4, 110},
        {"MatchResultDlg", 280, 240, 1, 120},
        {"digit_MatchRank", 16, 24, 10, 130},
        {"btn_redcrossEx", 20, 20, 4, 160},
        {"btn_ExChange", 80, 30, 4, 180},
        // Begin and end differ in size, so the shown one is told by its width.
        {"animation_MatchBegin", 200, 80, 2, 190},
        {"animation_MatchEnd", 160, 60, 2, 200},
        {"bit_playerdetail", 300, 320, 1, 210},
    };
    images.insert(images.end(), more.begin(), more.end());
    return images;
}

// Points to the running test's log. The view and the panels are created by the frame and have no
// link to the fixture, so they write through this pointer; while it is null, Log drops the line.
std::vector<std::string>* g_log = nullptr;

void Log(const std::string& s) {
    if (g_log) g_log->push_back(s);
}

class CLoggingView : public CMainGame {
public:
    DWORD OnMessage(MsgRecord* p) override {
        // Lower message numbers are left out of the log, so ordinary engine traffic can't disturb
        // the expected lists. Logged or not, the message still goes on to the base class.
        if (p->message >= 80000000)
            Log("view " + std::to_string(p->message) + " " + std::to_string(p->param1));
        return CMainGame::OnMessage(p);
    }
    // Replaces the real loading with a log line, which makes its place before the view's message
    // visible.
    void LoadIdleKickTime() override { Log("view idle kick"); }
};

class CLoggingPanels : public Scene {
public:
    DWORD OnMessage(MsgRecord* p) override {
        if (p->message >= 80000000)
            Log("panels " + std::to_string(p->message) + " " + std::to_string(p->param1));
        return Scene::OnMessage(p);
    }
};

class CLoggingFrame : public CGameFrame {
public:
    // Puts the logging view and panels where the frame looks for its game view and side panels, so
    // what it passes on can be read in one common order.
    void CreateChildren() override {
        SetMainGame(new CLoggingView());
        SetSubSystem(new CLoggingPanels());
    }
};

class CEntryApp : public boxtest::CBoxApp {
public:
    // Reports success without sending anything, so an entry in these tests happens when they call
    // OnMatchEntered themselves.
    BOOL EnterMatch() override { return TRUE; }
    // The own match record and the status words the entry reply brings.
    void PutEntry(int nWord9, int nWord11, int nRankLevel, int nRankPoints) {
        // The id makes entry 0 the user's own record, without which the welcome isn't written.
        // Bytes 96 and 100 then hold the level and the points it counts with.
        m_aMatchPlayer[0].SetWord<MatchPlayerRecord::kOffUserId>(kFrameMe);
        m_aMatchPlayer[0].SetInt<96>(nRankLevel);
        m_aMatchPlayer[0].SetInt<100>(nRankPoints);
        m_MatchStatus.SetInt<MatchStatus::kOffWord9>(nWord9);
        m_MatchStatus.SetInt<44>(nWord11);
    }
};

class MatchFrameTest : public BoxTest {
protected:
    void SetUp() override {
        BoxTest::SetUp();
        g_log = &log;
    }
    void TearDown() override {
        // Cleared before the base teardown, so messages sent while the window and frame go away
        // are no longer logged.
        g_log = nullptr;
        BoxTest::TearDown();
    }
    // Builds app, window and frame in the state a test asks for. It returns null if the window
    // can't be created, so callers assert on the result before they use m_pFrame.
    CLoggingFrame* Start(int nState = 0, int nCountdown = 0) {
        SetWorkArea(1024, 768);
        auto app = std::make_unique<CEntryApp>();
        // The raw pointers are taken before the move because m_app holds the object afterwards;
        // they are valid only as long as m_app keeps it.
        m_pEntryApp = app.get();
        m_pApp = app.get();
        m_app = std::move(app);
        // The match flag, state, countdown and user are set before InitEngine, so the frame finds
        // them in place when it starts.
        m_app->SetMatch(TRUE);
        m_app->SetMatchState(nState);
        m_app->SetMatchCountdownSeconds(nCountdown);
        m_pEntryApp->PutMyUser(kFrameMe, 0);
        auto wnd = std::make_unique<boxtest::CCloseCountingWnd>();
        m_pWnd = wnd.get();
        m_wnd = std::move(wnd);
        const RECT rc{0, 0, 1024, 768};
        if (!m_wnd->Create("frame", WS_POPUP | WS_VISIBLE, 0, rc, nullptr)) return nullptr;
        SetAppMainWindow(m_wnd->GetSafeHwnd());
        auto* frame = new CLoggingFrame();
        m_app->pFrame = frame;
        m_wnd->InitEngine(frame, Resources(Images()));
        Run(20);
        m_pFrame = frame;
        // Drops what start-up logged, so a test sees only the messages it causes itself.
        log.clear();
        return frame;
    }
    size_t Sent(DWORD dwCode) const {
        const std::vector<DWORD> codes = m_pEntryApp->link.Codes();
        return static_cast<size_t>(std::count(codes.begin(), codes.end(), dwCode));
    }
    static bool Visible(BaseObject* p) { return p != nullptr && p->IsVisible(); }

    std::vector<std::string> log;
    CEntryApp* m_pEntryApp = nullptr;
};

TEST_F(MatchFrameTest, EnterRepliesReachTheViewThenThePanelsAndTwoHundredLoadsTheIdleKickFirst) {
    ASSERT_NE(Start(500), nullptr);
    const struct {
        void (CGameFrame::*reply)();
        std::vector<std::string> want;
    } cases[] = {
        {&CGameFrame::OnEnterReply200, {"view idle kick", "view 80000011 0", "panels 80000011 0"}},
        {&CGameFrame::OnEnterReply210, {"view 80000012 0", "panels 80000012 0"}},
        {&CGameFrame::OnEnterReply220, {"view 80000013 0", "panels 80000013 0"}},
    };
    for (const auto& c : cases) {
        // The three replies run on one frame, so the log is emptied before each to keep the cases
        // apart.
        log.clear();
        (m_pFrame->*c.reply)();
        EXPECT_EQ(log, c.want);
    }
}

TEST_F(MatchFrameTest, EnteringBeforeTheStartTellsBothShowsTheWithdrawButtonAndWelcomes) {
    ASSERT_NE(Start(0, 3600), nullptr);
    m_pEntryApp->PutEntry(200, 17, 2, 30);
    m_pFrame->OnMatchEntered();
    // The view gets both of its messages before the panels get theirs, and 80000083 goes to the
    // panels alone. The 17 is the status word at byte 44 that PutEntry stored.
    const std::vector<std::string> want = {"view 80000030 0", "view 80000028 17", "panels 80000030 0",
                                           "panels 80000028 17", "panels 80000083 0"};
    EXPECT_EQ(log, want);
    Button* giveUp = m_pFrame->GetGiveUpButton();
    ASSERT_TRUE(Visible(giveUp));
    EXPECT_TRUE(giveUp->IsInputEnabled());
    RECT t{};
    CGameFrame::GetMainGameRect(&t);
    // A button's position is its centre, so half its width and height from the left and bottom
    // edges puts it exactly into the lower left corner of the game area.
    EXPECT_DOUBLE_EQ(giveUp->GetX(), t.left + giveUp->GetWidth() / 2);
    EXPECT_DOUBLE_EQ(giveUp->GetY(), t.bottom - giveUp->GetHeight() / 2);
    ASSERT_EQ(m_pEntryApp->chat.size(), 1u);
    // 170 is the status word 200 less the 30 points, and the picture index 3 is the level 2 plus
    // one.
    EXPECT_NE(m_pEntryApp->chat[0].find("<c=16711680>170段位分<c=527845>升入<z=bit_Duan,3>"),
              std::string::npos)
        << m_pEntryApp->chat[0];
}

TEST_F(MatchFrameTest, TheWelcomeCountsWithTheServersWordsWhateverTheyHold) {
    // The second row gives 0 - 45 = -45 and -1 + 1 = 0. The third gives -2147483648 - 2147483647 =
    // -4294967295 and 2147483647 + 1 = 2147483648; neither fits 32 bits, so the sums must be made
    // in a wider type.
    const struct {
        int word9, level, points;
        const char* want;
    } cases[] = {
        {200, 2, 30, "<c=16711680>170段位分<c=527845>升入<z=bit_Duan,3>"},
        {0, -1, 45, "<c=16711680>-45段位分<c=527845>升入<z=bit_Duan,0>"},
        {INT_MIN, INT_MAX, INT_MAX, "<c=16711680>-4294967295段位分<c=527845>升入<z=bit_Duan,2147483648>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        ASSERT_NE(Start(500), nullptr);
        m_pEntryApp->PutEntry(c.word9, 0, c.level, c.points);
        m_pFrame->ShowMatchWelcome();
        ASSERT_EQ(m_pEntryApp->chat.size(), 1u);
        EXPECT_NE(m_pEntryApp->chat[0].find(c.want), std::string::npos) << m_pEntryApp->chat[0];
        // A fresh fixture for each row gives an empty chat, so the expected size of 1 holds every
        // time. SetUp also turns the log back on after TearDown switched it off.
        TearDown();
        SetUp();
    }
    // Without the own match record there is no welcome.
    ASSERT_NE(Start(500), nullptr);
    m_pFrame->ShowMatchWelcome();
    EXPECT_TRUE(m_pEntryApp->chat.empty());
}

TEST_F(MatchFrameTest, EnteringAfterTheStartLeavesTheWithdrawButtonHidden) {
    ASSERT_NE(Start(500), nullptr);
    m_pEntryApp->PutEntry(200, 3, 2, 30);
    m_pFrame->OnMatchEntered();
    EXPECT_FALSE(Visible(m_pFrame->GetGiveUpButton()));
    // In state 500 entering starts no tick either, so the countdown action stays 0.
    EXPECT_EQ(m_pFrame->GetCountdownAction(), 0u);
}

TEST_F(MatchFrameTest, OnlyTheCancelledScreensStopTheCountdown) {
    const struct {
        void (CGameFrame::*show)();
        const char* name;
        bool stops;
    } cases[] = {
        {&CGameFrame::ShowNotSignedUp, "not signed up", false},
        {&CGameFrame::ShowSelfCancelled, "self cancelled", true},
        {&CGameFrame::ShowSystemCancelled, "system cancelled", true},
        {&CGameFrame::ShowWashedOut, "washed out", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // 600 seconds can't run out during the test, so a countdown that stops was stopped by the
        // screen.
        ASSERT_NE(Start(0, 600), nullptr);
        m_pFrame->OnMatchEntered();
        Run(20);  // the repeating tick is taken on
        ASSERT_NE(m_pFrame->GetCountdownAction(), 0u);
        (m_pFrame->*c.show)();
        EXPECT_TRUE(Visible(m_pFrame->GetStatePicture()));
        EXPECT_EQ(m_pFrame->GetCountdownAction() == 0, c.stops);
        EXPECT_EQ(Visible(m_pFrame->GetCountdownLabel()), !c.stops);
        // The text is compared with itself one second later, which catches a tick that goes on
        // behind a hidden label.
        const std::string before(m_pFrame->GetLabelText(m_pFrame->GetCountdownLabel()));
        Run(1000);
        EXPECT_EQ(std::string(m_pFrame->GetLabelText(m_pFrame->GetCountdownLabel())) != before, !c.stops);
        TearDown();
        SetUp();
    }
}

TEST_F(MatchFrameTest, AnEndDuringTheBeginAnimationStopsItAndTheEndPictureShows) {
    ASSERT_NE(Start(500), nullptr);
    m_pFrame->OnMatchBegin(nullptr, 0);
    Run(100);
    ASSERT_NE(m_pFrame->GetBeginGroup(), nullptr);
    std::vector<BYTE> end(40);
    // 39 bytes is one less than the 40 an end needs.
    m_pFrame->QueueMatchEnd(end.data(), 39);  // short: dropped, the animation goes on
    EXPECT_NE(m_pFrame->GetBeginGroup(), nullptr);
    m_pFrame->QueueMatchEnd(end.data(), 40);
    // The group is gone as soon as the call returns, before any time has passed.
    EXPECT_EQ(m_pFrame->GetBeginGroup(), nullptr);
    Run(3000);
    // 201221 is the request that follows a begin animation which runs to its end. 3000 ms would be
    // long enough for that, so a count of 0 shows the animation was really cut off.
    EXPECT_EQ(Sent(201221), 0u);
    PictureObject* pic = m_pFrame->GetMatchPicture();
    ASSERT_TRUE(Visible(pic));
    // 160 is the width of the end picture; the begin picture would give 200.
    EXPECT_EQ(pic->GetWidth(), 160.0);
}

TEST_F(MatchFrameTest, AResultWhileTheCardIsShownAsksForThatPlayersDetails) {
    ASSERT_NE(Start(600), nullptr);
    std::vector<BYTE> detail(160);
    // The first four bytes of the detail body name the player the card is about.
    std::memcpy(&detail[0], &kFrameOther, 4);
    std::vector<BYTE> result(224);
    const int rank = 2;
    std::memcpy(&result[20], &rank, 4);

    // No card: no request.
    m_pFrame->ShowMatchResult(result.data(), static_cast<DWORD>(result.size()));
    EXPECT_EQ(Sent(201230), 0u);
    m_pFrame->HideMatchResult();

    m_pFrame->ShowMatchPlayerDetail(detail.data(), static_cast<DWORD>(detail.size()));
    // Placing needs the id of the player on the card, and the card must be visible before the
    // second result for the request to go out.
    m_pFrame->PlaceDetailNearPoint(kFrameOther, 200, 200);
    ASSERT_TRUE(Visible(m_pFrame->GetDetailPanel()));
    m_pFrame->ShowMatchResult(result.data(), static_cast<DWORD>(result.size()));
    ASSERT_EQ(Sent(201230), 1u);
    const std::vector<BYTE>& body = m_pEntryApp->link.sent.back().body;
    ASSERT_GE(body.size(), 12u);
    DWORD asked = 0;
    std::memcpy(&asked, &body[8], 4);
    // The id sits at bytes 8 to 11 of the request, hence the check for at least 12 bytes. It must
    // be the card's player, not the user.
    EXPECT_EQ(asked, kFrameOther);
}

}  // namespace
