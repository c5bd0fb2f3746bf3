/*
 * Runs the match frame in a test window and checks its screens by their labels, pictures and
 * buttons, by the requests on the link and by how often the window was closed. Every test begins
 * with Start, which builds app, window and frame for a given match state and countdown. Fee,
 * round, ranking and player words are then put into the app before the frame call that reads them.
 * Run moves time on in milliseconds, and timers are pinned down by one look just before they are
 * due and one just after.
 */
#include <gtest/gtest.h>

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

constexpr DWORD kScreensMe = 601;

std::vector<FixtureImage> MatchScreenImages() {
    std::vector<FixtureImage> images = frametest::MatchImages();
    const std::vector<FixtureImage> more = {
        {"bit_Washout", 100, 50, 2, 10},
        {"bit_MatchEnd", 100, 50, 2, 20},
        {"bit_MatchLate", 100, 50, 2, 30},
        {"bit_SystemCancel", 100, 50, 2, 40},
        {"bit_WaitSignUpCheck", 100, 50, 2, 50},
        {"bit_SystemRejected", 100, 50, 2, 60},
        {"bit_MatchStarted", 100, 50, 2, 70},
        {"animation_NoSignUp", 100, 50, 3, 80},
        {"bit_SelfCancel", 100, 50, 1, 90},
        {"bit_systemboard", 270, 200, 1, 100},
        {"btn_gameset_ok", 60, 24, 4, 110},
        {"MatchResultDlg", 280, 240, 1, 120},
        {"digit_MatchRank", 16, 24, 10, 130},
        {"char_第", 24, 24, 1, 140},
        {"char_名", 24, 24, 1, 150},
        {"btn_redcrossEx", 20, 20, 4, 160},
        {"btn_Award", 80, 30, 4, 170},
        {"btn_ExChange", 80, 30, 4, 180},
        {"animation_MatchBegin", 200, 80, 2, 190},
        {"animation_MatchEnd", 200, 80, 2, 200},
        {"bit_playerdetail", 300, 320, 1, 210},
    };
    images.insert(images.end(), more.begin(), more.end());
    return images;
}

class CMatchApp : public boxtest::CBoxApp {
public:
    // Counts the attempts, so a test can see that the frame asked to enter again after a sign-up
    // or a withdrawal.
    BOOL EnterMatch() override {
        ++entries;
        return TRUE;
    }
    void PutFee(int kind, int amount) {
        m_MatchText.SetInt<MatchTextBlock::kOffFeeKind>(kind);
        m_MatchText.SetInt<MatchTextBlock::kOffFeeAmount>(amount);
    }
    void PutRound(int n) { m_MatchHeader.SetInt<224>(n); }
    void PutRanking(int rows) {
        // A ranking body is a 24-byte head and 64 bytes per row, so 2 rows make 152 bytes. It goes
        // in through StoreMatchRanking, which gets the size along with the data.
        std::vector<BYTE> b(24 + 64 * static_cast<size_t>(rows));
        // Only the low byte of the row count is written, so this helper serves up to 255 rows.
        b[4] = static_cast<BYTE>(rows);
        StoreMatchRanking(b.data(), static_cast<DWORD>(b.size()));
    }
    void PutMatchPlayer(DWORD id) {
        m_aMatchPlayer[0].SetWord<MatchPlayerRecord::kOffUserId>(id);
        // The 2 and 30 are start values that differ from the 5 and 77 in Result, so the dialog
        // test can tell that the record was overwritten.
        m_aMatchPlayer[0].SetInt<96>(2);
        m_aMatchPlayer[0].SetInt<100>(30);
    }
    const MatchPlayerRecord& Player0() const { return m_aMatchPlayer[0]; }
    int entries = 0;
};

class MatchScreensTest : public BoxTest {
protected:
    // Returns null if the window can't be created, so callers assert on it before using m_pFrame.
    // Match state, countdown and user are set before InitEngine starts the frame.
    CGameFrame* Start(int nState = 0, int nCountdown = 0) {
        SetWorkArea(1024, 768);
        auto app = std::make_unique<CMatchApp>();
        m_pMatchApp = app.get();
        m_pApp = app.get();
        m_app = std::move(app);
        m_app->SetMatch(TRUE);
        m_app->SetMatchState(nState);
        m_app->SetMatchCountdownSeconds(nCountdown);
        m_pMatchApp->PutMyUser(kScreensMe, 0);
        auto wnd = std::make_unique<boxtest::CCloseCountingWnd>();
        m_pWnd = wnd.get();
        m_wnd = std::move(wnd);
        const RECT rc{0, 0, 1024, 768};
        if (!m_wnd->Create("frame", WS_POPUP | WS_VISIBLE, 0, rc, nullptr)) return nullptr;
        SetAppMainWindow(m_wnd->GetSafeHwnd());
        auto* frame = new boxtest::CBoxFrame();
        m_app->pFrame = frame;
        m_wnd->InitEngine(frame, Resources(MatchScreenImages()));
        Run(20);
        m_pFrame = frame;
        return frame;
    }
    std::string Countdown() { return std::string(m_pFrame->GetLabelText(m_pFrame->GetCountdownLabel())); }
    bool Visible(BaseObject* p) { return p != nullptr && p->IsVisible(); }
    // Builds a full 224-byte result for the user. The award text lies at bytes 44 to 179, so it
    // may have at most 136 characters; a shorter one is ended by the zeros the vector starts with.
    std::vector<BYTE> Result(int rank, int points, int tickets, int silver, int awardId, const char* award) {
        std::vector<BYTE> b(224);
        auto put = [&](size_t at, int v) { std::memcpy(&b[at], &v, 4); };
        put(12, static_cast<int>(kScreensMe));
        // The state -2 at byte 16 is expected to turn up later in the first ranking row, together
        // with the rank from byte 20.
        put(16, -2);
        put(20, rank);
        put(24, points);
        put(28, tickets);
        put(32, silver);
        put(36, awardId);
        std::memcpy(&b[44], award, std::strlen(award));
        // These three words end up in the player's record: byte 180 at 96, byte 184 at 100 and
        // byte 188 at 264.
        put(180, 5);
        put(184, 77);
        put(188, 9);
        return b;
    }
    CMatchApp* m_pMatchApp = nullptr;
};

TEST_F(MatchScreensTest, TheCountdownTicksDownAndHidesTheWithdrawButtonFromSixtySeconds) {
    struct Case {
        int seconds;
        std::vector<std::string> texts;  // at once, then after each further second
        std::vector<bool> giveUpShown;
    };
    // The first text is already one second down: 62 shows 61, as 1 minute 1 second, and 3661 shows
    // 3660, as 1 hour 1 minute. The button is hidden once the shown time is 60 or less, so 61
    // hides it at once and 62 after one more second. The repeated 0 in the first row shows the
    // text never drops below zero. A start at 0 is no countdown and leaves the button visible.
    const Case cases[] = {
        {3,
         {"比赛倒计时:2秒", "比赛倒计时:1秒", "比赛倒计时:0秒", "比赛倒计时:0秒"},
         {false, false, false, false}},
        {62, {"比赛倒计时:1分1秒", "比赛倒计时:1分0秒"}, {true, false}},
        {61, {"比赛倒计时:1分0秒"}, {false}},
        {3661, {"比赛倒计时:1小时1分0秒"}, {true}},
        {86401, {"比赛倒计时:1天0小时0分0秒"}, {true}},
        {0, {"比赛倒计时:0时0分0秒", "比赛倒计时:0时0分0秒"}, {true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        ASSERT_NE(Start(0, c.seconds), nullptr);
        m_pFrame->OnMatchEntered();
        Run(20);  // the repeating tick is taken on
        for (size_t i = 0; i < c.texts.size(); ++i) {
            // Index 0 is the text right after entering, so time moves on only from the second
            // text.
            if (i > 0) Run(1000);
            EXPECT_EQ(Countdown(), c.texts[i]) << i;
            EXPECT_EQ(Visible(m_pFrame->GetGiveUpButton()), c.giveUpShown[i]) << i;
        }
        // Only the start at 0 has no tick running. The 3 second case still has one here, although
        // its text already stands at 0.
        EXPECT_EQ(m_pFrame->GetCountdownAction() == 0, c.seconds == 0);
        TearDown();
    }
}

TEST_F(MatchScreensTest, OneSecondLeftShowsZeroAtOnceThenStopsAndHides) {
    ASSERT_NE(Start(0, 1), nullptr);
    m_pFrame->OnMatchEntered();
    // 1 less the second taken off at once is 0, and 0 is below the button's limit of 60. The label
    // itself stays until the next tick, which the 1100 ms run passes.
    EXPECT_EQ(Countdown(), "比赛倒计时:0秒");
    EXPECT_FALSE(Visible(m_pFrame->GetGiveUpButton()));
    EXPECT_TRUE(Visible(m_pFrame->GetCountdownLabel()));
    Run(1100);
    EXPECT_FALSE(Visible(m_pFrame->GetCountdownLabel()));
    EXPECT_EQ(m_pFrame->GetCountdownAction(), 0u);
}

TEST_F(MatchScreensTest, EachFinalScreenShowsItsPictureAndClosesTheWindowFifteenSecondsLater) {
    ASSERT_NE(Start(), nullptr);
    struct Case {
        void (CGameFrame::*show)();
        const char* image;
    };
    const Case cases[] = {
        {&CGameFrame::ShowWashedOut, "bit_Washout"},
        {&CGameFrame::ShowMatchEnded, "bit_MatchEnd"},
        {&CGameFrame::ShowMatchLate, "bit_MatchLate"},
        {&CGameFrame::ShowSystemCancelled, "bit_SystemCancel"},
        {&CGameFrame::ShowWaitSignUpCheck, "bit_WaitSignUpCheck"},
        {&CGameFrame::ShowSystemRejected, "bit_SystemRejected"},
        {&CGameFrame::ShowMatchStarted, "bit_MatchStarted"},
    };
    // All screens run on one frame and one window, so each has to replace the picture of the one
    // before and start a close wait of its own.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        (m_pFrame->*c.show)();
        PictureObject* pic = m_pFrame->GetStatePicture();
        ASSERT_NE(pic, nullptr);
        EXPECT_TRUE(pic->IsVisible());
        ImageInfo want;
        m_pFrame->GetImageInfo(&want, c.image, 0);
        EXPECT_EQ(static_cast<LONG>(pic->GetWidth()), want.nWidth);
        // 14900 is just short of 15 s and the further 200 make 15100. Taking the closes also
        // resets their count, which is why each screen expects exactly 1.
        Run(14900);
        EXPECT_EQ(TakeCloses(), 0);
        Run(200);
        EXPECT_EQ(TakeCloses(), 1);
    }
}

TEST_F(MatchScreensTest, TheSignUpScreenShowsTheFeeByItsKind) {
    ASSERT_NE(Start(), nullptr);
    struct Case {
        int kind, amount;
        const char* text;
    };
    // Kind 1 and kind 2 differ in the unit behind the amount, and another kind clears the label.
    // The order matters: the last row expects an empty text only because the row for kind 3 left
    // it empty.
    const Case cases[] = {
        {1, 500, "报名费500两\r\n"},
        {2, 30, "报名费30通宝\r\n"},
        {3, 30, ""},
        {1, 0, ""},  // amount 0: the label keeps what it had
    };
    for (const Case& c : cases) {
        m_pMatchApp->PutFee(c.kind, c.amount);
        m_pFrame->ShowNotSignedUp();
        EXPECT_EQ(std::string(m_pFrame->GetLabelText(m_pFrame->GetFeeLabel())), c.text) << c.kind;
        EXPECT_TRUE(Visible(m_pFrame->GetSignUpButton()));
        EXPECT_TRUE(m_pFrame->GetSignUpButton()->IsInputEnabled());
    }
    // A sign-up accepted hides the screen, says so and asks again.
    m_pFrame->OnSignUpSucceeded();
    EXPECT_FALSE(Visible(m_pFrame->GetSignUpButton()));
    EXPECT_FALSE(Visible(m_pFrame->GetStatePicture()));
    EXPECT_TRUE(Visible(m_pFrame->GetMatchSystemBoard()));
    EXPECT_EQ(std::string(m_pFrame->GetSystemBoardText()), "恭喜您，报名成功！");
    // Accepting the sign-up leads to one new entry attempt, and the withdrawal below to a second,
    // so the count runs on from 1 to 2.
    EXPECT_EQ(m_pMatchApp->entries, 1);
    m_pFrame->OnWithdrawn();
    EXPECT_EQ(std::string(m_pFrame->GetSystemBoardText()), "您已退赛！");
    EXPECT_EQ(m_pMatchApp->entries, 2);
}

TEST_F(MatchScreensTest, TheBeginAnimationFadesAndThenAsksToGoOn) {
    ASSERT_NE(Start(500), nullptr);
    m_pFrame->OnMatchBegin(nullptr, 0);
    ASSERT_NE(m_pFrame->GetBeginGroup(), nullptr);
    Run(100);
    EXPECT_TRUE(Visible(m_pFrame->GetMatchPicture()));
    EXPECT_EQ(std::count(m_pMatchApp->link.Codes().begin(), m_pMatchApp->link.Codes().end(), 201221u), 0);
    // Long enough for the animation to finish. The request 201221 must then have gone out exactly
    // once, with a state picture shown in its place.
    Run(3000);
    const std::vector<DWORD> codes = m_pMatchApp->link.Codes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 201221u), 1);
    EXPECT_TRUE(Visible(m_pFrame->GetStatePicture()));
}

TEST_F(MatchScreensTest, ANewTableShowsTheRoundForTwoSecondsAndAsksForTheTableAfterFifteen) {
    ASSERT_NE(Start(500), nullptr);
    // The round number and the running flag are set first because OnMatchTable makes its label
    // text from them.
    m_pMatchApp->PutRound(3);
    m_pMatchApp->SetRoundRunning();
    m_pFrame->OnMatchTable();
    EXPECT_EQ(std::string(m_pFrame->GetLabelText(m_pFrame->GetRoundLabel())), "定局淘汰第3轮");
    EXPECT_TRUE(Visible(m_pFrame->GetRoundLabel()));
    // 100 ms past the two seconds the round label stays up.
    Run(2100);
    EXPECT_FALSE(Visible(m_pFrame->GetRoundLabel()));
    // Reads the sent codes anew at each call, so the same check serves before and after the wait.
    auto requests = [&] {
        const std::vector<DWORD> codes = m_pMatchApp->link.Codes();
        return std::count(codes.begin(), codes.end(), 201161u);
    };
    // Together with the 2100 already run this makes 14900 ms, just short of 15 s; the next 300
    // take it to 15200 and past the request.
    Run(12800);
    EXPECT_EQ(requests(), 0);
    Run(300);
    EXPECT_EQ(requests(), 1);
}

TEST_F(MatchScreensTest, RestTablesAsImageAsTextAndEmpty) {
    ASSERT_NE(Start(500), nullptr);
    // Builds the body as the frame reads it: an image flag at byte 16, the tables still playing at
    // 20, the places that go on at 24, and from byte 28 a text that is a picture name or a chat
    // line depending on the flag.
    auto body = [](int isImage, int tables, int places, const char* text) {
        std::vector<BYTE> b(28 + std::strlen(text) + 1);
        std::memcpy(&b[16], &isImage, 4);
        std::memcpy(&b[20], &tables, 4);
        std::memcpy(&b[24], &places, 4);
        std::memcpy(&b[28], text, std::strlen(text));
        return b;
    };
    std::vector<BYTE> b = body(1, 3, 8, "bit_MatchEnd");
    m_pFrame->ShowRestTables(b.data(), static_cast<DWORD>(b.size()));
    RECT t{};
    CGameFrame::GetMainGameRect(&t);
    EXPECT_TRUE(Visible(m_pFrame->GetStatePicture()));
    // A picture's x is its centre, so the middle of the game area means it is centred there.
    EXPECT_DOUBLE_EQ(m_pFrame->GetStatePicture()->GetX(), t.left + (t.right - t.left) / 2);
    // With 8 places the label gets a second part about who goes on; the next body has 0 places and
    // its label ends after the tables.
    EXPECT_EQ(std::string(m_pFrame->GetLabelText(m_pFrame->GetRestTablesLabel())),
              " 还有3桌游戏中，前8名晋级");
    EXPECT_TRUE(m_pMatchApp->chat.empty());

    b = body(0, 2, 0, "<c=255>请稍候");
    m_pFrame->ShowRestTables(b.data(), static_cast<DWORD>(b.size()));
    // With the flag at 0 the text goes to the chat behind a system notice prefix, where the
    // picture case above wrote nothing.
    EXPECT_EQ(m_pMatchApp->chat, std::vector<std::string>{" <z=kr系统通知><c=255> <c=255>请稍候"});
    EXPECT_EQ(std::string(m_pFrame->GetLabelText(m_pFrame->GetRestTablesLabel())), "还有2桌游戏中");

    b = body(0, 0, 0, "");
    m_pFrame->ShowRestTables(b.data(), static_cast<DWORD>(b.size()));
    // Still the one line from before, so an empty text adds nothing to the chat.
    EXPECT_EQ(m_pMatchApp->chat.size(), 1u);
    // Without a terminator the text ends with the body; a name the skin lacks gives an empty picture.
    b = body(1, 0, 0, "no_such_picture");
    // Takes off the final zero, leaving 28 + 15 = 43 bytes, so the name has to be ended by the
    // body's size.
    b.pop_back();
    m_pFrame->ShowRestTables(b.data(), static_cast<DWORD>(b.size()));
    EXPECT_EQ(m_pFrame->GetStatePicture()->GetWidth(), 0.0);
}

TEST_F(MatchScreensTest, TheResultDialogShowsRankAwardsAndTheButtonsOfThisResult) {
    ASSERT_NE(Start(600), nullptr);
    // The player's record and the ranking must exist before the result arrives, because the result
    // writes into both.
    m_pMatchApp->PutMatchPlayer(kScreensMe);
    m_pMatchApp->PutRanking(2);
    struct Case {
        int points, tickets, silver, awardId;
        const char* award;
        std::string markup;
        const char* button;
    };
    // In the first row everything is zero or empty, so the markup has no award lines, just the
    // blank ones. In the second each value gets its own line with a plus sign set before the
    // number whatever its sign, so -5 reads +-5. The second button differs as well between the row
    // with award id 0 and the row with 4.
    const Case cases[] = {
        {0, 0, 0, 0, "", "\r\n\r\n", "btn_ExChange"},
        {12, 3, -5, 4, "<c=1>奖品",
         "\r\n  <c=65535><c=1>奖品\r\n  银两   +-5\r\n  奖券   +3\r\n\r\n  <c=16776960>段位分   +12",
         "btn_Award"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Takes the dialog of the previous case away, since a result that comes while one is shown
        // is not displayed on its own.
        m_pFrame->HideMatchResult();
        const std::vector<BYTE> r = Result(3, c.points, c.tickets, c.silver, c.awardId, c.award);
        m_pFrame->ShowMatchResult(r.data(), static_cast<DWORD>(r.size()));
        EXPECT_TRUE(Visible(m_pFrame->GetMatchResultDialog()));
        EXPECT_TRUE(Visible(m_pFrame->GetShade()));
        EXPECT_EQ(std::string(m_pFrame->GetResultRankText()), "第3名");
        EXPECT_EQ(std::string(m_pFrame->GetAwardMarkup()), c.markup);
        const std::vector<Button*> buttons = m_pFrame->GetResultButtons();
        ASSERT_EQ(buttons.size(), 2u);
        ImageInfo want;
        m_pFrame->GetImageInfo(&want, c.button, 0);
        EXPECT_EQ(static_cast<LONG>(buttons[1]->GetWidth()), want.nWidth);
        EXPECT_EQ(m_pFrame->GetLastAwardId(), c.awardId);
    }
    // The result's words reach the player's record and the ranking's first row.
    EXPECT_EQ(m_pMatchApp->Player0().Int<96>(), 5);
    EXPECT_EQ(m_pMatchApp->Player0().Int<100>(), 77);
    EXPECT_EQ(m_pMatchApp->Player0().Int<264>(), 9);
    EXPECT_EQ(m_pMatchApp->GetMatchRanking().rows[0].GetState(), -2);
    // The rows were stored as zeros, so the -2 above and this 3 can only have come from the
    // result.
    EXPECT_EQ(m_pMatchApp->GetMatchRanking().rows[0].GetRank(), 3);
    // Its close button closes the window.
    MsgRecord close{m_pFrame->GetId(), 80000091, 0, 0};
    // Hands the close button's message straight to the frame, and the window closes at once
    // without any Run.
    m_pFrame->OnMessage(&close);
    EXPECT_EQ(TakeCloses(), 1);
}

TEST_F(MatchScreensTest, TheAwardTextIsReadWithinItsFieldAndASecondResultWaitsItsTurn) {
    ASSERT_NE(Start(600), nullptr);
    std::vector<BYTE> first = Result(1, 0, 0, 0, 2, "");
    // 136 letters fill bytes 44 to 179 completely. Byte 180 holds a 5, so a read that looked for a
    // terminator would run on into the next words.
    std::memset(&first[44], 'a', 136);  // no terminator inside the field
    std::vector<BYTE> second = Result(9, 0, 0, 0, 0, "");
    m_pFrame->QueueMatchResult(first.data(), static_cast<DWORD>(first.size()));
    m_pFrame->QueueMatchResult(second.data(), static_cast<DWORD>(second.size()));
    // 223 is one byte less than a whole result.
    m_pFrame->QueueMatchResult(second.data(), 223);  // short: dropped
    Run(200);
    // The first is shown; the second, taken after it, only replaces the last result.
    EXPECT_EQ(std::string(m_pFrame->GetResultRankText()), "第1名");
    // Exactly 136 letters come through, no more and no fewer, and the dialog is still that of the
    // first result.
    EXPECT_EQ(std::string(m_pFrame->GetAwardMarkup()),
              "\r\n  <c=65535>" + std::string(136, 'a') + "\r\n\r\n");
    // The first result carried award id 2 and the second 0. Finding 0 shows the second was taken
    // from the queue, though the rank on screen is still the first one's.
    EXPECT_EQ(m_pFrame->GetLastAwardId(), 0);
}

}  // namespace
