/*
 * Drives a game frame through close requests, quit boards and numbered notices, and checks what
 * each one sends, says, shows and closes. StartQuit builds the app, window and frame of a test.
 * The app's link, chat and hall then record what goes out, while the frame and game subclasses
 * below record the calls and messages that reach them. Tests prepare the link's replies and the
 * quit words before they act, because the frame's decision depends on both. Tests that walk a
 * table with fresh state call TearDown and SetUp after each row, so one row's boxes and requests
 * can't leak into the next.
 */
#include <cstring>
#include <string>
#include <vector>

#include "engine/controls/Button.h"
#include "engine/controls/MessageQueueControl.h"
#include "engine/controls/richtext/TextInput.h"
#include "engine/graphics/TextObject.h"
#include "framework/app/GameFrameQuit.h"
#include "framework/app/GameQuitWords.h"
#include "framework/app/WebSettings.h"
#include "platform/base/Clock.h"
#include "testsupport/BoxTestSupport.h"

using namespace boxtest;

namespace {

// Notes the number of each message that reaches the game and answers 1 without passing it to
// CMainGame, so the notice test sees exactly what the frame forwards.
class CQuitNoteGame : public CMainGame {
public:
    DWORD OnMessage(MsgRecord* p) override {
        seen.push_back(p->message);
        return 1;
    }
    std::vector<DWORD> seen;
};

// A frame whose panel operations and match screens record their calls.
class CQuitFrame : public CGameFrame {
public:
    // Only the main game is installed here; no subsystem is set, so these tests run without side
    // panels.
    void CreateChildren() override {
        pGame = new CQuitNoteGame();
        SetMainGame(pGame);
    }
    // Each override logs a verb and its argument as one string in a shared list, so a single
    // comparison checks which calls came, with what and in which order. None of them calls the
    // base class, so the real panels and screens stay out of the way.
    void FadeOutPlayerDetail(DWORD dwUserId) override { calls.push_back("fade " + std::to_string(dwUserId)); }
    void ShowPlayerDetailFor(DWORD dwUserId, uintptr_t) override {
        calls.push_back("detail " + std::to_string(dwUserId));
    }
    void OnDetailUserAction(int nUserId) override { calls.push_back("action " + std::to_string(nUserId)); }
    // The body is read as a C string, so it must hold a zero byte within its length. The length is
    // logged apart from the text: a 40-byte body starting with "end" gives "end end 40".
    void ShowMatchEnd(const BYTE* pBody, DWORD nLength) override {
        calls.push_back("end " + std::string(reinterpret_cast<const char*>(pBody)) + " " +
                        std::to_string(nLength));
    }
    void ShowMatchResult(const BYTE* pBody, DWORD nLength) override {
        calls.push_back("result " + std::string(reinterpret_cast<const char*>(pBody)) + " " +
                        std::to_string(nLength));
    }
    void TickMatchCountdown() override { calls.push_back("countdown"); }
    // Writes the frame's panel state directly, so a test can choose the shown user and the held
    // flag without going through the code that normally opens the panel.
    void PutDetailPanel(TextObject* pPanel, int nShownUser, BOOL bHeld) {
        m_pDetailPanel = pPanel;
        m_nShownUser = nShownUser;
        m_bDetailHeld = bHeld;
    }
    void PutMessageQueue(MessageQueueControl* pQueue) { m_pMessageQueue = pQueue; }
    CQuitNoteGame* pGame = nullptr;
    std::vector<std::string> calls;
};

// KeepPlaying and Confirm are both a CSysMsgBox; WhatShows tells them apart by the message behind
// the OK button.
enum class Shown { None, ForceQuit, KeepPlaying, Confirm };

class QuitTest : public BoxTest {
protected:
    // Returns null if the window can't be created, which is why callers assert the result before
    // using it. The frame comes back running, with its queue already turned for 20 ms, and with
    // user 700 in seat 2 as the own player; the leave test looks for these two numbers in the sent
    // body.
    CQuitFrame* StartQuit() {
        SetWorkArea(1024, 768);
        auto app = std::make_unique<CBoxApp>();
        // The raw pointer has to be taken before the move, since the local unique_ptr is null
        // afterwards. It gives the tests the derived type while the fixture keeps ownership; the
        // window below is handled the same way.
        m_pApp = app.get();
        m_app = std::move(app);
        auto wnd = std::make_unique<CCloseCountingWnd>();
        m_pWnd = wnd.get();
        m_wnd = std::move(wnd);
        if (!m_wnd->Create("frame", WS_POPUP | WS_VISIBLE, 0, RECT{0, 0, 1024, 768}, nullptr)) return nullptr;
        SetAppMainWindow(m_wnd->GetSafeHwnd());
        auto* frame = new CQuitFrame();
        m_app->pFrame = frame;
        m_wnd->InitEngine(frame, Resources(QuitImages()));
        Run(20);
        m_pFrame = frame;
        m_pSink = new CSink();
        frame->AddObject(m_pSink);
        m_pApp->PutMyUser(700, 2);
        // The quit words' ticks must be able to lie 30 s back.
        m_log->AdvanceMs(60000);
        return frame;
    }

    // The list is built once, on the first call, and returned by reference, so it stays valid for
    // every later frame. It adds the quit board's pictures to those the boxes already need.
    static const std::vector<FixtureImage>& QuitImages() {
        static std::vector<FixtureImage> images = [] {
            std::vector<FixtureImage> v = BoxImages();
            v.push_back({"bit_systemboard", 300, 200, 1});
            v.push_back({"bit_SureQuit", 100, 30, 1, 40});
            v.push_back({"btn_gameset_ok", 50, 24, 4, 80});
            v.push_back({"btn_gameset_cancel", 50, 24, 4, 130});
            return v;
        }();
        return images;
    }

    // A force-quit box is reported first, even if a message box is up as well. Otherwise the last
    // message box decides: an OK record carrying NM_CONFIRM_LEAVE means Confirm, and any other
    // message box counts as KeepPlaying. The tests therefore check the text too.
    Shown WhatShows() {
        if (!Boxes<CForceQuitBox>().empty()) return Shown::ForceQuit;
        const auto boxes = Boxes<CSysMsgBox>();
        if (boxes.empty()) return Shown::None;
        return boxes.back()->GetOkRecord().message == NM_CONFIRM_LEAVE ? Shown::Confirm : Shown::KeepPlaying;
    }

    // The frame's quit rules read the same game data, so a count or tick set through this pointer
    // decides the next close request.
    IGameQuitWords* Words() { return m_pApp->GetGameData(); }
};

}  // namespace

// The rows follow the order of the rules. Looking on leaves without asking 201130; a check that
// fails or doesn't answer 210030 leaves too. After that, two requests or room type 2 lead to a
// message box, whose kind depends on option 0x4000. What remains gets the force-quit box, unless a
// request less than 30 s old is pending in a running round, which only earns a chat line.
TEST_F(QuitTest, TheQuitRulesDecideInTheirOrder) {
    constexpr DWORD kRunning = 210030;
    // A marker for the table, not a reply: the loop turns it into a failing call instead of
    // storing it as a result.
    constexpr DWORD kFails = 1;
    const struct {
        const char* what;
        BOOL lookOn;
        DWORD check;  // 201130's result, or kFails
        BOOL round;
        int count;
        DWORD agoMs;  // 0: no request pending
        DWORD typeFlags, options;
        std::vector<DWORD> codes;
        int closes;
        const char* chat;
        Shown shown;
    } cases[] = {
        {"looking on", TRUE, kRunning, TRUE, 0, 0, 0, 0, {201125}, 1, nullptr, Shown::None},
        {"no game", FALSE, 0, TRUE, 0, 0, 0, 0, {201130, 201125}, 1, nullptr, Shown::None},
        {"the check fails", FALSE, kFails, TRUE, 0, 0, 0, 0, {201130, 201125}, 1, nullptr, Shown::None},
        {"a request 10 s old",
         FALSE,
         kRunning,
         TRUE,
         1,
         10000,
         0,
         0,
         {201130},
         0,
         " <c=2906200>已经请求退出，请耐心等候其他玩家回应(20秒)。\r\n",
         Shown::None},
        {"a request 10 s old between rounds",
         FALSE,
         kRunning,
         FALSE,
         1,
         10000,
         0,
         0,
         {201130},
         0,
         nullptr,
         Shown::ForceQuit},
        {"a request 30 s old", FALSE, kRunning, TRUE, 1, 30000, 0, 0, {201130}, 0, nullptr, Shown::ForceQuit},
        {"two requests made", FALSE, kRunning, TRUE, 2, 31000, 0, 0, {201130}, 0, nullptr, Shown::Confirm},
        {"two made in a no-leave room",
         FALSE,
         kRunning,
         TRUE,
         2,
         31000,
         0,
         0x4000,
         {201130},
         0,
         nullptr,
         Shown::KeepPlaying},
        {"room type 2", FALSE, kRunning, TRUE, 0, 0, 0x2, 0, {201130}, 0, nullptr, Shown::Confirm},
        {"room type 2, no-leave",
         FALSE,
         kRunning,
         TRUE,
         0,
         0,
         0x2,
         0x4000,
         {201130},
         0,
         nullptr,
         Shown::KeepPlaying},
    };
    // Each row gets its own app, window and frame, because a close request leaves boxes, sent
    // records and counts behind.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CQuitFrame* frame = StartQuit();
        ASSERT_TRUE(frame);
        m_pApp->PutLookOn(c.lookOn);
        // PutRoom takes the options first and the type flags second, the reverse of the table's
        // columns.
        m_pApp->PutRoom(c.options, c.typeFlags);
        if (c.check == kFails)
            m_pApp->link.failing[201130] = true;
        else
            m_pApp->link.results[201130] = c.check;
        if (c.round) m_pApp->SetRoundRunning();
        Words()->SetForceQuitCount(c.count);
        // Tick 0 stands for no pending request, so it can't be computed as "now minus 0". With
        // agoMs 10000 the tick lies 10 s back, and the chat line announces the remaining 20 s of
        // 30.
        Words()->SetForceQuitTick(c.agoMs != 0 ? GetTickCount() - c.agoMs : 0);

        const BOOL left = frame->OnCloseRequest();
        Run(20);
        // The return value must agree with what happened to the window: TRUE exactly when a close
        // was counted.
        EXPECT_EQ(left, c.closes ? TRUE : FALSE);
        EXPECT_EQ(m_pApp->link.Codes(), c.codes);
        EXPECT_EQ(TakeCloses(), c.closes);
        EXPECT_EQ(m_pApp->chat, c.chat ? std::vector<std::string>{c.chat} : std::vector<std::string>{});
        EXPECT_EQ(WhatShows(), c.shown);
        if (c.shown == Shown::KeepPlaying) {
            CSysMsgBox* box = Boxes<CSysMsgBox>().back();
            EXPECT_EQ(box->GetText(), CString(kQuitKeepPlayingText));
            EXPECT_EQ(box->GetStyle(), 0x31);
            // Message 0 is what separates this box from the confirm box, whose OK record carries
            // NM_CONFIRM_LEAVE to the frame.
            EXPECT_EQ(box->GetOkRecord().message, 0u);
        }
        if (c.shown == Shown::Confirm) {
            CSysMsgBox* box = Boxes<CSysMsgBox>().back();
            EXPECT_EQ(box->GetText(), CString(kQuitConfirmText));
            EXPECT_EQ(box->GetStyle(), 0x35);
            EXPECT_EQ(box->GetOkRecord().target, frame->GetId());
        }
        // The fixture is rebuilt by hand, and the order matters: the closing SetUp leaves a live
        // fixture for the TearDown that the test framework runs at the end. An assertion that
        // fails earlier in the row returns before this pair, so the fixture is still torn down
        // just once.
        TearDown();
        SetUp();
    }
}

// No round is running and no request is pending, so both closes reach the force-quit rule; the
// second must not stack another box. Option 0x4 changes only the unit named in the text.
TEST_F(QuitTest, TwoClosesLeaveOneForceQuitBoxCentredOnTheTable) {
    const struct {
        DWORD options;
        const char* unit;
    } rooms[] = {{0, "积分"}, {0x4, "银两"}};
    for (const auto& room : rooms) {
        SCOPED_TRACE(room.unit);
        CQuitFrame* frame = StartQuit();
        ASSERT_TRUE(frame);
        m_pApp->PutRoom(room.options, 0);
        m_pApp->link.results[201130] = 210030;
        frame->OnCloseRequest();
        frame->OnCloseRequest();
        const auto boxes = Boxes<CForceQuitBox>();
        ASSERT_EQ(boxes.size(), 1u);
        CForceQuitBox* box = boxes[0];
        CString text;
        text.Format(kForceQuitText, room.unit);
        EXPECT_EQ(box->GetText(), text);
        EXPECT_EQ(box->GetZ(), 90000.0);
        EXPECT_EQ(box->GetReasonInput()->GetMaxLength(), 60);
        EXPECT_EQ(box->GetInputLines(), 3);
        EXPECT_EQ(frame->GetForceQuitBox(), box);
        RECT game{};
        frame->GetMainGame()->GetSceneRect(&game);
        // The box's position is its centre, so it is compared with the middle of the game's
        // rectangle and not with a corner.
        EXPECT_EQ(box->GetX(), (game.left + game.right) / 2);
        EXPECT_EQ(box->GetY(), (game.top + game.bottom) / 2);
        TearDown();
        SetUp();
    }
}

TEST_F(QuitTest, SendingTheRequestCountsItAndTheNextCloseOnlyReportsIt) {
    CQuitFrame* frame = StartQuit();
    ASSERT_TRUE(frame);
    m_pApp->link.results[201130] = 210030;
    m_pApp->SetRoundRunning();
    frame->OnCloseRequest();
    auto boxes = Boxes<CForceQuitBox>();
    ASSERT_EQ(boxes.size(), 1u);
    boxes[0]->GetReasonInput()->AppendText("家里有事");
    boxes[0]->OnOk();
    Run(20);

    ASSERT_EQ(m_pApp->link.Codes(), (std::vector<DWORD>{201130, 201212}));
    const std::vector<BYTE>& body = m_pApp->link.sent[1].body;
    // The reason starts at byte 20, which leaves 64 of the 84 bytes for it. The string comparison
    // below also needs its terminating zero inside the body.
    ASSERT_EQ(body.size(), 84u);
    EXPECT_STREQ(reinterpret_cast<const char*>(body.data() + 20), "家里有事");
    EXPECT_EQ(Words()->GetForceQuitCount(), 1);
    // The tick is taken when OK is handled, before the 20 ms run above, hence the difference of
    // 20.
    EXPECT_EQ(Words()->GetForceQuitTick(), GetTickCount() - 20);
    EXPECT_EQ(frame->GetForceQuitBox(), nullptr);

    // 20 ms have already passed since the request, so 9980 more make it exactly 10 s old, and the
    // chat line must say 20 s.
    m_log->AdvanceMs(9980);
    frame->OnCloseRequest();
    EXPECT_EQ(m_pApp->chat,
              std::vector<std::string>{" <c=2906200>已经请求退出，请耐心等候其他玩家回应(20秒)。\r\n"});
    EXPECT_TRUE(Boxes<CForceQuitBox>().empty());
}

// Cancelling must clear the frame's pointer to the box and leave the request count at 0. The
// second close then starts over, including a new 201130 check.
TEST_F(QuitTest, CancellingForgetsTheBoxSoTheNextCloseOffersItAgain) {
    CQuitFrame* frame = StartQuit();
    ASSERT_TRUE(frame);
    m_pApp->link.results[201130] = 210030;
    frame->OnCloseRequest();
    Boxes<CForceQuitBox>().at(0)->OnCancel();
    Run(20);
    EXPECT_EQ(frame->GetForceQuitBox(), nullptr);
    frame->OnCloseRequest();
    EXPECT_EQ(Boxes<CForceQuitBox>().size(), 1u);
    EXPECT_EQ(Words()->GetForceQuitCount(), 0);
    EXPECT_EQ(m_pApp->link.Codes(), (std::vector<DWORD>{201130, 201130}));
}

// Only a reply that refuses the leave keeps the window open. A call that fails closes it just like
// an accepted one, so a dead link can't trap the player.
TEST_F(QuitTest, ARefusedLeaveKeepsTheWindowAndAFailedOneCloses) {
    const struct {
        const char* what;
        DWORD result;
        bool fails;
        const char* shown;  // null: the window closes
    } cases[] = {
        {"accepted", 0, false, nullptr},
        {"no reply", 0, true, nullptr},
        {"refused", 210087, false, "离开游戏失败，请等待本局结果提交。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CQuitFrame* frame = StartQuit();
        ASSERT_TRUE(frame);
        m_pApp->link.results[201125] = c.result;
        if (c.fails) m_pApp->link.failing[201125] = true;
        // Called directly and not through OnCloseRequest, so no 201130 check goes out and the
        // leave is the only record sent.
        frame->LeaveAndClose();
        EXPECT_EQ(TakeCloses(), c.shown ? 0 : 1);
        const auto boxes = Boxes<CSysMsgBox>();
        if (c.shown) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0]->GetText(), CString(c.shown));
            EXPECT_EQ(boxes[0]->GetOkRecord().message, 0u);
        } else {
            EXPECT_TRUE(boxes.empty());
        }
        // The leave names the own user and seat.
        ASSERT_EQ(m_pApp->link.sent.size(), 1u);
        // The fields are copied out because the body is a plain byte vector with no promise of
        // DWORD alignment. The user sits at offset 0 and the seat at offset 24.
        DWORD user = 0, seat = 0;
        std::memcpy(&user, m_pApp->link.sent[0].body.data(), 4);
        std::memcpy(&seat, m_pApp->link.sent[0].body.data() + 24, 4);
        EXPECT_EQ(user, 700u);
        EXPECT_EQ(seat, 2u);
        TearDown();
        SetUp();
    }
}

TEST_F(QuitTest, TheMatchQuitBoardsOkConfirmsTheQuitAndItsCancelHidesIt) {
    CQuitFrame* frame = StartQuit();
    ASSERT_TRUE(frame);
    frame->ShowQuitMatchBoard();
    TextObject* board = frame->GetQuitBoard();
    ASSERT_TRUE(board);
    // Showing the board twice must reuse the first one, not build a second on top of it.
    frame->ShowQuitMatchBoard();
    EXPECT_EQ(frame->GetQuitBoard(), board);
    RECT game{};
    frame->GetMainGame()->GetSceneRect(&game);
    EXPECT_EQ(board->GetX(), (game.left + game.right) / 2);
    EXPECT_EQ(board->GetWidth(), 300.0);
    Run(20);

    // Cancel hides the board; nothing else happens.
    ClickAt(board->GetLeft() + 200, board->GetTop() + 163);
    EXPECT_FALSE(board->IsVisible());
    EXPECT_EQ(TakeCloses(), 0);
    EXPECT_FALSE(frame->IsQuitConfirmed());

    // The hidden board is brought back, and the old pointer is still the one to click on.
    frame->ShowQuitMatchBoard();
    Run(20);
    ClickAt(board->GetLeft() + 145, board->GetTop() + 163);
    EXPECT_TRUE(frame->IsQuitConfirmed());
    EXPECT_EQ(TakeCloses(), 1);
    // OK on this board closes the window without a 201125 leave or any other record, unlike
    // LeaveAndClose.
    EXPECT_TRUE(m_pApp->link.sent.empty());
}

// One frame serves all rows, so the recorders are emptied before each notice. Every notice in the
// table is answered with 1, including those with no visible effect. Among the closing ones only
// 80000090 sends a leave first; 80000086 reaches the game as 80000084.
TEST_F(QuitTest, TheNoticeTable) {
    CQuitFrame* frame = StartQuit();
    ASSERT_TRUE(frame);
    CWebSettings web;
    web.SetShopHost("shop.example.com");
    m_pApp->SetWebSettings(web);
    m_pApp->SetRoundRunning();
    const struct {
        DWORD notice;
        uintptr_t p1, p2;
        std::vector<DWORD> codes;
        int closes;
        std::vector<std::string> calls;
        std::vector<std::string> hall;
        std::vector<DWORD> game;
    } cases[] = {
        {80000006, 0, 0, {201221}, 0, {}, {}, {}},
        {80000010, 501, 1, {201213}, 0, {}, {}, {}},
        {80000024, 0, 0, {201161}, 0, {}, {}, {}},
        {80000041, 0, 0, {}, 0, {}, {}, {}},
        {80000042, 0, 0, {}, 0, {"action -1"}, {}, {}},
        {80000045, 0, 0, {}, 0, {"countdown"}, {}, {}},
        {80000047, 501, 0, {}, 0, {"detail 501"}, {}, {}},
        {80000086, 0, 0, {}, 0, {}, {}, {80000084}},
        {80000087, 0, 0, {}, 0, {}, {}, {}},
        {80000088, 0, 0, {}, 0, {}, {"1 shop.example.com"}, {}},
        {80000089, 0, 0, {}, 1, {}, {}, {}},
        {80000090, 0, 0, {201125}, 1, {}, {}, {}},
        {80000091, 0, 0, {}, 1, {}, {}, {}},
        {80000092, 0, 0, {}, 0, {}, {}, {}},
        {80000093, 0, 0, {}, 0, {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.notice);
        m_pApp->link.sent.clear();
        m_pApp->hall.clear();
        frame->calls.clear();
        frame->pGame->seen.clear();
        MsgRecord rec{frame->GetId(), c.notice, c.p1, c.p2};
        EXPECT_EQ(frame->OnMessage(&rec), 1u);
        EXPECT_EQ(m_pApp->link.Codes(), c.codes);
        EXPECT_EQ(TakeCloses(), c.closes);
        EXPECT_EQ(frame->calls, c.calls);
        EXPECT_EQ(m_pApp->hall, c.hall);
        EXPECT_EQ(frame->pGame->seen, c.game);
        // The notice's two parameters travel in the body: the user from p1 at offset 16, the
        // answer from p2 at offset 20.
        if (c.notice == 80000010) {
            DWORD user = 0, answer = 0;
            std::memcpy(&user, m_pApp->link.sent.at(0).body.data() + 16, 4);
            std::memcpy(&answer, m_pApp->link.sent.at(0).body.data() + 20, 4);
            EXPECT_EQ(user, 501u);
            EXPECT_EQ(answer, 1u);
        }
    }
    // Ids outside the table get the scene's own answer.
    for (DWORD id : {80000005u, 80000007u, 80000101u, 80000102u}) {
        // The handler gets a pointer it may write through, so each of the two calls has its own
        // copy of the record.
        MsgRecord rec{frame->GetId(), id, 0, 0};
        MsgRecord same = rec;
        // The qualified call skips the frame's override and gives the plain scene's answer to
        // compare with.
        EXPECT_EQ(frame->OnMessage(&rec), frame->Scene::OnMessage(&same)) << id;
    }
    // This covers only the four ids above: the table's last row emptied the list and sent nothing
    // itself.
    EXPECT_TRUE(m_pApp->link.sent.empty());
}

TEST_F(QuitTest, TheClothesShopOpensOnlyForAShownItemAndThroughTheHall) {
    CQuitFrame* frame = StartQuit();
    ASSERT_TRUE(frame);
    CWebSettings web;
    web.SetShopHost("shop.example.com");
    m_pApp->SetWebSettings(web);
    // A negative id means no item is shown, so nothing may reach the hall; id 5 must appear in the
    // address handed over.
    frame->OpenClothesShop(-1);
    EXPECT_TRUE(m_pApp->hall.empty());
    frame->OpenClothesShop(5);
    EXPECT_EQ(m_pApp->hall, std::vector<std::string>{"1 https://shop.example.com/?clothesid=5"});
}

// A right press fades the panel for the user named in the notice (501), while leaving fades it for
// the user being shown (42). Neither happens while the cursor is still on the panel, and leaving
// is ignored as well when the panel is held.
TEST_F(QuitTest, DetailPanelNoticesFollowTheCursorAndTheHeldFlag) {
    CQuitFrame* frame = StartQuit();
    ASSERT_TRUE(frame);
    TextObject* panel = frame->CreateTextObject(100, 100, 0xFF00FF);
    panel->SetPos(300, 300);
    panel->Show();
    panel->Refresh();
    InputState onPanel{};
    onPanel.x = 300;
    onPanel.y = 300;
    // Position and hovered id both point at the panel here, and both point away from it in the
    // other state.
    onPanel.hovered = panel->GetId();
    InputState elsewhere{};
    elsewhere.x = 800;
    elsewhere.y = 600;
    elsewhere.hovered = 1;
    const struct {
        const char* what;
        BOOL held;
        DWORD notice;
        const InputState* state;
        std::vector<std::string> calls;
    } cases[] = {
        {"right press resting on the panel", FALSE, 80000048, &onPanel, {}},
        {"right press elsewhere", FALSE, 80000048, &elsewhere, {"fade 501"}},
        {"leaving the panel", FALSE, 80000050, &elsewhere, {"fade 42"}},
        {"leaving, still over it", FALSE, 80000050, &onPanel, {}},
        {"leaving while held", TRUE, 80000050, &elsewhere, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        frame->calls.clear();
        // Set again for every row, so that no row depends on what the previous notice did to the
        // panel state.
        frame->PutDetailPanel(panel, 42, c.held);
        MsgRecord rec{frame->GetId(), c.notice, 501, reinterpret_cast<uintptr_t>(c.state)};
        EXPECT_EQ(frame->OnMessage(&rec), 1u);
        EXPECT_EQ(frame->calls, c.calls);
    }
    // Entering while held changes nothing; closing releases and hides the panel.
    panel->SetOpacity(0.5);
    // The held flag is still TRUE from the table's last row, which is what keeps the opacity at
    // 0.5.
    MsgRecord enter{frame->GetId(), 80000049, 0, 0};
    frame->OnMessage(&enter);
    Run(200);
    EXPECT_EQ(panel->GetOpacity(), 0.5);
    MsgRecord close{frame->GetId(), 80000051, 0, 0};
    frame->OnMessage(&close);
    EXPECT_FALSE(panel->IsVisible());
    // The same notice that did nothing before now raises the opacity to 1.0, which shows that
    // closing cleared the held flag.
    frame->OnMessage(&enter);
    Run(200);
    EXPECT_EQ(panel->GetOpacity(), 1.0);
}

TEST_F(QuitTest, MatchNoticesShowTheirCopyFreeItAndLetTheQueueGoOn) {
    CQuitFrame* frame = StartQuit();
    ASSERT_TRUE(frame);
    auto* queue = new MessageQueueControl();
    frame->AddObject(queue);
    frame->PutMessageQueue(queue);
    // The initialiser fills the rest of the array with zeros, so the queued bytes contain the
    // terminator that the recording overrides rely on.
    BYTE end[40] = "end";
    BYTE result[224] = "result";
    queue->Push(frame->GetId(), 80000027, end, sizeof(end));
    queue->Push(frame->GetId(), 80000029, result, sizeof(result));
    // Two were pushed but only one is counted: the first is already on its way, and the second
    // waits for it to be finished.
    EXPECT_EQ(queue->GetQueuedCount(), 1u);
    // Each copy is shown with its length and freed by the handler (ASan
    // reports a leak or a double free); the result waits for the end's Dispatch.
    Run(1);
    EXPECT_EQ(frame->calls, std::vector<std::string>{"end end 40"});
    Run(30);
    EXPECT_EQ(frame->calls, (std::vector<std::string>{"end end 40", "result result 224"}));
    EXPECT_EQ(queue->GetQueuedCount(), 0u);
}
