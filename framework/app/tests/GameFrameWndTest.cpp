// The frame window: notifications into the engine under its lock and the
// failure report, packets of other connections, the quit rules of a close
// against a scripted server link, the timers on the fake clock, and the
// notify-text download against the web stand-in.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "framework/app/FrameReport.h"
#include "framework/app/GameFrameWnd.h"
#include "framework/app/HallRecords.h"
#include "framework/app/ScreenJpeg.h"
#include "framework/app/tests/NotifyFixture.h"
#include "net/ServerConnection.h"
#include "net/YskFrame.h"
#include "net/YskSocket.h"
#include "platform/base/Clock.h"
#include "platform/win/Window.h"
#include "testsupport/TempFolder.h"
#include "testsupport/WebStandIn.h"

using notifytest::Words;

// fontconfig keeps a few blocks from parsing the system configuration (the
// engine's fonts load it) and never frees them.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer looks this hook up by its exact C name at run time. Each line of the string is
    // one rule: "leak:" and a pattern matched against the module, function or file names in an
    // allocation's stack.
    return "leak:libfontconfig.so\n";
}

namespace {

// The server link's side of the frame window: what it was asked, what it answers.
class CFakeLink : public CServerConnection {
public:
    CFakeLink() : CServerConnection(nullptr, 128, 0, 0) {}
    // Packets carrying tag 77 count as this link's own; the packet test sends 78 to stand for
    // another connection.
    DWORD GetTag() const override { return 77; }
    // Notes the code and the length, not the body or the error text, so a test can count the
    // reports and match them as pairs.
    BOOL ReportNotifyFailure(CString&, DWORD dwCode, const BYTE*, DWORD nLength) override {
        reports.push_back({dwCode, nLength});
        return TRUE;
    }
    // With FALSE here a close asks nothing of the player and goes straight on to LeaveGame.
    BOOL Request201130(CString&) override {
        ++n201130;
        return bGameRuns;
    }
    // The result reads backwards: FALSE means the leave went through, TRUE means it was refused
    // and strError holds the text to show. An empty refusal therefore lets the window close.
    BOOL LeaveGame(CString& strError, DWORD, DWORD) override {
        ++nLeave;
        if (refusal.empty()) return FALSE;
        strError = refusal.c_str();
        return TRUE;
    }
    BOOL SendPulse(CString&) override {
        ++nPulses;
        return TRUE;
    }
    // Counts the call without passing it on to the base class.
    void Disconnect() override { ++nDisconnects; }

    std::vector<std::pair<DWORD, DWORD>> reports;
    BOOL bGameRuns = TRUE;
    std::string refusal;
    int n201130 = 0, nLeave = 0, nPulses = 0, nDisconnects = 0;
};

class CThrowingHandler : public CServerNotifyHandler {
public:
    int OnNotify211230(const BYTE*, DWORD) override { throw std::runtime_error("handler fault"); }
};

class CFrameApp : public notifytest::CNotifyApp {
public:
    // Offline switches off the hall watch. Without it, any test that moves the fake clock on by a
    // second would get a WM_QUIT, because no hall is running here.
    CFrameApp() { SetOffline(TRUE); }
    CServerConnection* GetServerLink() override { return &link; }
    // Points at the fixture's own handler until a test puts another one in. A replacement has to
    // outlive the window that dispatches to it.
    CServerNotifyHandler* GetNotifyHandler() override { return pHandler; }
    void PutMainWnd(CGameFrameWnd* p) { m_pMainWnd = p; }
    void PutMatch(int nState) {
        bMatch = TRUE;
        SetMatchState(nState);
    }
    void PutNotifyHost(const std::string& host) {
        m_Room.SetText<RoomInfo::kOffNotifyHost, RoomInfo::kNotifyHostSize>(host.c_str());
    }
    CFakeLink link;
    CServerNotifyHandler* pHandler = &handler;
};

// The frame's quit boxes, added to the trace frame.
class CQuitFrame : public notifytest::CTraceFrame {
public:
    using CTraceFrame::CTraceFrame;
    void ShowForceQuitBox() override { Add("ShowForceQuitBox"); }
    void ShowQuitMatchBoard() override { Add("ShowQuitMatchBoard"); }
};

// The frame is a member of the derived class, so it is built after the trace, view and panels it
// refers to and destroyed before them.
class CQuitApp : public CFrameApp {
public:
    CQuitApp() : quitFrame(trace) {
        quitFrame.SetMainGame(&view);
        quitFrame.SetSubSystem(&panels);
    }
    CGameFrame* GetGameFrame() override { return &quitFrame; }
    CQuitFrame quitFrame;
};

// Empties this thread's queue without blocking. A WM_QUIT is swallowed here, so a test that wants
// to see one has to run its own loop.
void Pump() {
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
}

// A window of the frame's class, the application's main window while it lives.
struct Window {
    // Creation is checked with EXPECT because the ASSERT macros return from the function, which a
    // constructor does not allow. The application learns of its main window after Create has
    // returned.
    explicit Window(CFrameApp& app) : m_app(app) {
        RECT rc{0, 0, 800, 600};
        EXPECT_TRUE(wnd.Create("frame", 0, 0, rc, nullptr));
        app.PutMainWnd(&wnd);
    }
    // The close tests may have destroyed the window already, hence the check. The application's
    // pointer is cleared before the last pump so that nothing dispatched there finds a dying main
    // window, and the pump keeps leftover messages out of the next test.
    ~Window() {
        if (IsWindow(wnd.GetSafeHwnd())) DestroyWindow(wnd.GetSafeHwnd());
        m_app.PutMainWnd(nullptr);
        Pump();
    }
    bool Alive() { return IsWindow(wnd.GetSafeHwnd()) != FALSE; }
    CGameFrameWnd wnd;
    CFrameApp& m_app;
};

// A debug report that writes down what the window hands it; installed for
// its lifetime only.
class CTraceReport : public IFrameReport {
public:
    // There is one installed report at a time and the previous one is not restored: the destructor
    // sets null, so two of these must not overlap.
    CTraceReport() { SetFrameReport(this); }
    ~CTraceReport() override { SetFrameReport(nullptr); }
    void OnWindowCreated(CGameFrameWnd*) override { lines.push_back("created"); }
    void OnReportTimer(CGameFrameWnd*) override { lines.push_back("timer"); }
    void OnWindowReady() override { lines.push_back("ready"); }
    void AfterPacket(CGameFrameWnd*) override { lines.push_back("packet"); }
    void OnBoxAsked(const char* pszText) override { lines.push_back(std::string("box ") + pszText); }
    // Gives lines such as "before 211210/12", the code and then the body length in bytes.
    void BeforeNotify(DWORD dwCode, const BYTE*, DWORD nLength) override {
        lines.push_back("before " + std::to_string(dwCode) + "/" + std::to_string(nLength));
    }
    void AfterNotify(DWORD dwCode, const BYTE*, DWORD nLength) override {
        lines.push_back("after " + std::to_string(dwCode) + "/" + std::to_string(nLength));
    }
    std::vector<std::string> lines;
};

// Each notification is handed to the report before and after its dispatch,
// also one whose handler throws (else the report would take the next one
// for the one still pending).
TEST(FrameWndNotify, AnInstalledReportSeesEachNotificationAroundItsDispatch) {
    CFrameApp app;
    CThrowingHandler thrower;
    thrower.SetApp(&app);
    app.pHandler = &thrower;
    Window w(app);
    w.wnd.InitEngine(new Scene(), nullptr);
    // Installed after the window and the engine are up, so the lines for creation and readiness
    // stay out of the list. It also goes before the window does.
    CTraceReport report;
    EXPECT_EQ(w.wnd.DeliverNotify(211230, nullptr, 0), 0);
    // Three words of four bytes each make the 12 that is passed as the length and expected in the
    // trace.
    auto body = Words({0, 0, 3});
    EXPECT_EQ(w.wnd.DeliverNotify(211210, body.data(), 12), 1);
    EXPECT_EQ(report.lines, (std::vector<std::string>{"before 211230/0", "after 211230/0", "before 211210/12",
                                                      "after 211210/12"}));
}

TEST(FrameWndNotify, AThrowingHandlerReportsOnceAndLeavesTheEngineRunning) {
    CFrameApp app;
    CThrowingHandler thrower;
    thrower.SetApp(&app);
    app.pHandler = &thrower;
    Window w(app);
    w.wnd.InitEngine(new Scene(), nullptr);
    GameCore* pCore = w.wnd.GetGameCore();

    // A throwing handler gives 0, like a refused body; a handled notification gives 1.
    EXPECT_EQ(w.wnd.DeliverNotify(211230, nullptr, 0), 0);
    ASSERT_EQ(app.link.reports.size(), 1u);
    EXPECT_EQ(app.link.reports[0].first, 211230u);
    // The lock is free: another thread takes it at once.
    auto other = std::async(std::launch::async, [pCore] {
        // Tried from a second thread, since a lock that lets its owner in again would look free
        // from this one even while still held.
        pCore->Lock();
        pCore->Unlock();
        return true;
    });
    ASSERT_EQ(other.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // One engine step after the fault shows that the loop itself can still take the lock and run.
    pCore->RunStep();
    // The next notification goes through normally.
    auto body = Words({0, 0, 3});
    EXPECT_EQ(w.wnd.DeliverNotify(211210, body.data(), 12), 1);
    // Still the one report from the throw: the good notification added a trace line and no
    // failure.
    EXPECT_EQ(app.link.reports.size(), 1u);
    EXPECT_EQ(app.trace.lines.size(), 1u);
}

TEST(FrameWnd, ScreenshotsComeFromTheWindowsBackBufferWhileItLives) {
    mjtest::CTempFolder tmp;
    CFrameApp app;
    {
        // The inner block ends the window's life before the second screenshot, which then has no
        // back buffer to read and must fail.
        Window w(app);
        w.wnd.InitEngine(new Scene(), nullptr);
        ASSERT_TRUE(SaveScreenToJpeg(tmp.Disk("shot.jpg").c_str(), 75));
        const std::string jpeg = tmp.Read("shot.jpg");
        ASSERT_GT(jpeg.size(), 4u);
        // FF D8 is the start-of-image marker of a JPEG file. The cast matters where char is
        // signed, since 0xFF would otherwise compare as -1.
        EXPECT_EQ(static_cast<unsigned char>(jpeg[0]), 0xFF);
        EXPECT_EQ(static_cast<unsigned char>(jpeg[1]), 0xD8);
    }
    EXPECT_FALSE(SaveScreenToJpeg(tmp.Disk("gone.jpg").c_str(), 75));
}

class CCopyDataScene : public Scene {
public:
    void OnCopyData(const COPYDATASTRUCT* p) override { codes.push_back(static_cast<DWORD>(p->dwData)); }
    std::vector<DWORD> codes;
};

TEST(FrameWnd, HallRecordsReachTheEngineHookAndBadOnesChangeNothing) {
    CFrameApp app;
    Window w(app);
    // The test keeps this pointer to read the codes later, so it is valid only as long as the
    // engine keeps the scene.
    auto* pScene = new CCopyDataScene();
    w.wnd.InitEngine(pScene, nullptr);
    const std::string before = app.Snapshot();
    BYTE junk[16] = {1, 2, 3};
    for (DWORD dwCode : {99u, HC_PLAYER_LEFT, HC_ROOM_USER}) {
        COPYDATASTRUCT cds{dwCode, sizeof junk, junk};
        // SendMessage returns after the window procedure has run, so the record and its bytes can
        // live on the stack and the hook's list is complete right after the loop.
        SendMessage(w.wnd.GetSafeHwnd(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
    }
    // Not from the hall and not deciphered: nothing taken, the hook sees each.
    EXPECT_EQ(pScene->codes, (std::vector<DWORD>{99u, HC_PLAYER_LEFT, HC_ROOM_USER}));
    EXPECT_TRUE(app.Snapshot() == before);
    // A good HC_PLAYER_LEFT record would start the three-second close timer, so a junk one must
    // leave it stopped.
    EXPECT_EQ(w.wnd.GetTimerRunning(kCloseTimer), 0u);
}

TEST(FrameWnd, ARefusedStartTellsThePlayerAndCloses) {
    // The same junk start data is refused in a normal game and in a match; the two differ in the
    // text shown.
    for (BOOL bMatch : {FALSE, TRUE}) {
        CFrameApp app;
        app.bMatch = bMatch;
        const int nNone = 0;
        notifytest::CWaitTextRecorder waits(nNone);
        Window w(app);
        BYTE junk[16] = {1, 2, 3};
        COPYDATASTRUCT cds{HC_START_DATA, sizeof junk, junk};
        SendMessage(w.wnd.GetSafeHwnd(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
        EXPECT_EQ(waits.texts,
                  std::vector<std::string>{bMatch ? "0 比赛程序初始化失败!" : "0 游戏程序初始化失败!"});
        MSG m;
        // The close is posted, not sent, so it is still in the queue here. Taking it out
        // undispatched leaves the window alive for the Window destructor.
        EXPECT_TRUE(PeekMessage(&m, w.wnd.GetSafeHwnd(), WM_CLOSE, WM_CLOSE, PM_REMOVE));
        // A refused start must not also announce the game as ready, nor start the notify timer
        // checked below.
        EXPECT_FALSE(PeekMessage(&m, w.wnd.GetSafeHwnd(), FM_GAME_READY, FM_GAME_READY, PM_REMOVE));
        EXPECT_EQ(w.wnd.GetTimerRunning(kNotifyTimer), 0u);
    }
}

TEST(FrameWndNotify, ARefusedBodyIsReportedOnceAndNoted) {
    CScopedFakeClock clock;
    // Moves the tick to a recognisable value. The fake clock then stands still, so the noted time
    // can be compared exactly with GetTickCount().
    clock->AdvanceMs(5000);
    CFrameApp app;
    Window w(app);
    auto body = Words({1002, 1, 0, 0, 0, 0, 0, 5});  // a word short
    EXPECT_EQ(w.wnd.DeliverNotify(211010, body.data(), static_cast<DWORD>(body.size())), 0);
    ASSERT_EQ(app.link.reports.size(), 1u);
    // Eight words of four bytes are 32 bytes: the report carries the length as received, not the
    // length the code calls for.
    EXPECT_EQ(app.link.reports[0], std::make_pair(211010u, 32u));
    DWORD last[4];
    // Slot 0 holds the code, slot 2 the body length and slot 3 the tick of the last notification.
    // A refused one is noted as well.
    app.GetLastNotify(last);
    EXPECT_EQ(last[0], 211010u);
    EXPECT_EQ(last[2], 32u);
    EXPECT_EQ(last[3], GetTickCount());
    EXPECT_EQ(app.Seat(1).GetUserId(), 1002u);
}

// A heap message as the socket library posts it.
std::pair<WPARAM, LPARAM> Packet(DWORD dwTag, DWORD dwCode, const std::vector<BYTE>& body) {
    // Both blocks and the body go to the window with the message. The tests free none of them, so
    // the receiver has to.
    auto* pInfo = new YskConnInfo{};
    pInfo->dwTag = dwTag;
    auto* pMsg = new YskMessage{};
    pMsg->header.dwCode = dwCode;
    pMsg->nBodyLength = static_cast<LONG>(body.size());
    // An empty body gets no buffer: pBody is set only when there are bytes to copy, as with the
    // link notices.
    if (!body.empty()) {
        pMsg->pBody = new BYTE[body.size()];
        std::copy(body.begin(), body.end(), pMsg->pBody);
    }
    return {reinterpret_cast<WPARAM>(pInfo), reinterpret_cast<LPARAM>(pMsg)};
}

TEST(FrameWndNotify, PacketsOfOtherConnectionsAreDroppedAndLostLinksTold) {
    CFrameApp app;
    Window w(app);
    auto chat = Words({0, 0, 3});
    // The same chat body is sent twice with different tags. With 78 it must leave neither a trace
    // nor a failure report; with 77 it is dispatched.
    auto [w1, l1] = Packet(78, 211210, chat);
    SendMessage(w.wnd.GetSafeHwnd(), WM_SOCKET_MESSAGE, w1, l1);
    EXPECT_TRUE(app.trace.lines.empty());
    EXPECT_TRUE(app.link.reports.empty());

    auto [w2, l2] = Packet(77, 211210, chat);
    SendMessage(w.wnd.GetSafeHwnd(), WM_SOCKET_MESSAGE, w2, l2);
    EXPECT_EQ(app.trace.lines.size(), 1u);

    for (DWORD dwNotice : {YSK_NOTICE_CLOSED, YSK_NOTICE_ERROR}) {
        app.trace.lines.clear();
        // A lost link arrives as an ordinary packet whose header code is the notice and whose body
        // is empty.
        auto [w3, l3] = Packet(77, dwNotice, {});
        SendMessage(w.wnd.GetSafeHwnd(), WM_SOCKET_MESSAGE, w3, l3);
        EXPECT_EQ(app.trace.lines, std::vector<std::string>{"confirm 30,49,vtf大哭: 与服务器连接断开。"});
    }
    // One disconnect for each of the two notices. The window stays open, as the player is asked
    // first.
    EXPECT_EQ(app.link.nDisconnects, 2);
    EXPECT_TRUE(w.Alive());
}

// One row of the quit rules: setup runs on a fresh application before its window exists, then one
// WM_CLOSE is sent. The rest is what must follow: the trace lines, whether the window is gone, and
// how many leaves the link was asked for.
struct CloseCase {
    const char* name;
    std::function<void(CQuitApp&)> setup;
    std::vector<std::string> trace;
    bool bClosed;
    int nLeave;
};

TEST(FrameWndClose, TheQuitRules) {
    const CloseCase cases[] = {
        {"looking on leaves at once", [](CQuitApp& a) { a.PutLookOn(TRUE); }, {}, true, 1},
        {"no game runs", [](CQuitApp& a) { a.link.bGameRuns = FALSE; }, {}, true, 1},
        {"a request 10 s old",
         [](CQuitApp& a) {
             a.SetRoundRunning();
             // The tick is set 10 s back, from 100000 to 90000. The wait for the other players is
             // 30 s, so the chat line names the 20 s that remain.
             a.GetGameData()->SetForceQuitTick(GetTickCount() - 10000);
         },
         {"chat  <c=2906200>已经请求退出，请耐心等候其他玩家回应(20秒)。\r\n"},
         false,
         0},
        {"a request 31 s old asks again",
         [](CQuitApp& a) {
             a.SetRoundRunning();
             // At 31 s the 30 s wait is over, so the box comes up again instead of the chat line.
             a.GetGameData()->SetForceQuitTick(GetTickCount() - 31000);
         },
         {"frame ShowForceQuitBox"},
         false,
         0},
        {"force quit allowed", [](CQuitApp&) {}, {"frame ShowForceQuitBox"}, false, 0},
        {"option 0x4000",
         [](CQuitApp& a) {
             // A count of 2 rules out the force-quit box, which is what a plain close shows. With
             // option 0x4000 the player is then told to play on; without it, as in the next case,
             // he is asked to confirm.
             a.GetGameData()->SetForceQuitCount(2);
             a.PutRoom(0x4000, 0);
         },
         {"message 5,49,vtf打牌,-: "
          "生命不息，战斗不止，请继续游戏。\r\n(如果游戏中有玩家长时间不活动，请您等待2分钟后再退出)"},
         false,
         0},
        {"confirmation",
         [](CQuitApp& a) { a.GetGameData()->SetForceQuitCount(2); },
         {"message 5,53,vtf疑问,80000090: 游戏还没有结束，现在退出要扣你分，还要扣你银子。确定退出吗？"},
         false,
         0},
        {"refusal text keeps the window",
         [](CQuitApp& a) {
             // Looking on passes the quit rules at once, so the close gets as far as the link. The
             // leave is asked once, refused, and the window stays with the link's text in a box.
             a.PutLookOn(TRUE);
             a.link.refusal = "现在不能离开";
         },
         {"message 5,0,,0: 现在不能离开"},
         false,
         1},
        {"match running",
         [](CQuitApp& a) { a.PutMatch(MatchStatus::kStarted); },
         {"frame ShowQuitMatchBoard"},
         false,
         0},
        {"match ended", [](CQuitApp& a) { a.PutMatch(MatchStatus::kEnded); }, {}, true, 1},
        {"match running, the quit board confirmed",
         [](CQuitApp& a) {
             // The same running match as two cases earlier, but with the board already confirmed:
             // the close no longer asks and sends its one leave.
             a.PutMatch(MatchStatus::kStarted);
             a.quitFrame.SetQuitConfirmed(TRUE);
         },
         {},
         true,
         1},
    };
    CScopedFakeClock clock;
    // Gives the ticks room: the setups subtract up to 31000 from GetTickCount(), which is unsigned
    // and would wrap near zero. They run inside the loop, so they read this fake clock.
    clock->AdvanceMs(100000);
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.name);
        CQuitApp app;
        c.setup(app);
        Window w(app);
        // The close handler has run when SendMessage returns; the pump then delivers whatever it
        // posted.
        SendMessage(w.wnd.GetSafeHwnd(), WM_CLOSE, 0, 0);
        Pump();
        EXPECT_EQ(app.trace.lines, c.trace);
        EXPECT_EQ(w.Alive(), !c.bClosed);
        EXPECT_EQ(app.link.nLeave, c.nLeave);
    }
}

TEST(FrameWndClose, AfterALeaveDoneElsewhereTheCloseSkipsTheRules) {
    CQuitApp app;
    Window w(app);
    // The leave is taken as already done, so the link must see neither the 201130 request nor a
    // second leave.
    w.wnd.CloseAfterLeave();
    Pump();
    EXPECT_FALSE(w.Alive());
    EXPECT_EQ(app.link.n201130, 0);
    EXPECT_EQ(app.link.nLeave, 0);
}

TEST(FrameWndClose, TheConfirmedLeaveSendsOneLeaveAndClosesWithoutAskingAgain) {
    CQuitApp app;
    // Steers the first close to the confirmation box, so that nothing has been left or closed
    // before the box is answered.
    app.GetGameData()->SetForceQuitCount(2);
    Window w(app);
    SendMessage(w.wnd.GetSafeHwnd(), WM_CLOSE, 0, 0);
    Pump();
    ASSERT_TRUE(w.Alive());
    // Taken after the first close, which may have asked. The close that follows the OK must add no
    // request to it.
    const int n201130 = app.link.n201130;
    app.quitFrame.LeaveAndClose();  // the confirmation box's OK
    Pump();
    EXPECT_FALSE(w.Alive());
    EXPECT_EQ(app.link.nLeave, 1);
    EXPECT_EQ(app.link.n201130, n201130);
}

TEST(FrameWndTimers, HallWatchPulseAndDelayedClose) {
    CScopedFakeClock clock;
    {
        // The hall gone: the program ends within about a second, unless offline.
        for (BOOL bOffline : {FALSE, TRUE}) {
            CFrameApp app;
            app.SetOffline(bOffline);
            Window w(app);
            clock->AdvanceMs(1000);
            MSG m;
            bool bQuit = false;
            // Pump() would drop the WM_QUIT unseen, so the loop is written out here. It runs on
            // after the quit message to leave the queue empty for the next round.
            while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
                if (m.message == WM_QUIT) bQuit = true;
                DispatchMessage(&m);
            }
            EXPECT_EQ(bQuit, !bOffline) << "offline " << bOffline;
        }
    }
    {
        CFrameApp app;
        Window w(app);
        w.wnd.StartPulseTimer();
        // One millisecond short of the minute, so no pulse yet; the next step reaches 60000
        // exactly. The further minute after that shows that the timer repeats.
        clock->AdvanceMs(59999);
        Pump();
        EXPECT_EQ(app.link.nPulses, 0);
        clock->AdvanceMs(1);
        Pump();
        EXPECT_EQ(app.link.nPulses, 1);
        clock->AdvanceMs(60000);
        Pump();
        EXPECT_EQ(app.link.nPulses, 2);
    }
    {
        // A player left: closed 3 s later (looking on, so the close leaves at once).
        CFrameApp app;
        app.PutLookOn(TRUE);
        Window w(app);
        HallPlayerLeft left;
        left.nSeat = 1;
        w.wnd.OnHallPlayerLeft(left);
        // The same edge for the close timer: alive at 2999 ms, gone at 3000.
        clock->AdvanceMs(2999);
        Pump();
        EXPECT_TRUE(w.Alive());
        clock->AdvanceMs(1);
        Pump();
        EXPECT_FALSE(w.Alive());
    }
    {
        // The leaver's name is plain text on the wait box, for 3 seconds.
        CFrameApp app;
        const int nNone = 0;
        notifytest::CWaitTextRecorder waits(nNone);
        Window w(app);
        HallPlayerLeft left;
        left.nSeat = 1;
        w.wnd.OnHallPlayerLeft(left);
        EXPECT_EQ(waits.texts, std::vector<std::string>{"0 乙<b>已经退出,游戏结束。 3"});
    }
    {
        // After the game abort the close timer closes nothing.
        CFrameApp app;
        app.PutLookOn(TRUE);
        Window w(app);
        // The abort comes first and is handled. The player's leaving still follows, but after the
        // full 3000 ms the window must be there, although looking on would let a close through.
        ASSERT_EQ(w.wnd.DeliverNotify(211000, nullptr, 0), 1);
        HallPlayerLeft left;
        w.wnd.OnHallPlayerLeft(left);
        clock->AdvanceMs(3000);
        Pump();
        EXPECT_TRUE(w.Alive());
    }
}

// ---------------------------------------------------------------- notify texts

struct NotifyCase {
    const char* name;
    std::string page;  // "-" for none (404)
    bool bDone;
    std::string local;  // the local file afterwards
};

TEST(FrameWndNotifyNet, DownloadsFromTheWebStandIn) {
    mjtest::CWebStandIn web;
    ASSERT_TRUE(web.Start());
    mjtest::CTempFolder tmp;
    // The 8 characters of the marker and 102400 more, well over the cap. Being cut is not a
    // failure: the job is done and the file holds the first kNotifyTextMax bytes.
    const std::string big = "<notify>" + std::string(100 * 1024, 'x');
    // Longer than the 11 bytes of the new text in the first case, so a file overwritten without
    // being cut would show its old tail.
    const std::string before = "<notify>an older, longer text that was here before";
    const NotifyCase cases[] = {
        {"valid and shorter", "<NOTIFY>new", true, "<NOTIFY>new"},
        {"no marker", "hello", false, before},
        {"missing", "-", false, before},
        {"capped at 64 KiB", big, true, big.substr(0, kNotifyTextMax)},
    };
    for (const NotifyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one page, so the missing one has to delete what the case before it put
        // there.
        if (c.page != "-")
            web.Put("notify/game/31.txt", c.page);
        else
            std::filesystem::remove(web.Folder().Disk("pages/notify/game/31.txt"));
        // Written afresh for each case, because a successful download replaces it.
        tmp.Write("1_31.txt", before);
        NotifyJob job;
        job.strUrl = web.Url("/notify/game/31.txt").c_str();
        job.strFile = tmp.Disk("1_31.txt");
        // Runs the job on this thread without a window, so the result can be read as soon as the
        // call returns.
        CGameFrameWnd::RunNotifyJob(&job);
        EXPECT_EQ(job.bDone, c.bDone) << job.strError.GetString();
        EXPECT_EQ(tmp.Read("1_31.txt"), c.local);
        // The temporary file must be gone after success and failure alike.
        EXPECT_FALSE(tmp.Exists("1_31.txt.part"));
    }
}

TEST(FrameWndNotifyNet, ATimeOutOrAResetLeavesTheFile) {
    mjtest::CTempFolder tmp;
    // A listener that never answers, and one that resets.
    for (bool bReset : {false, true}) {
        SCOPED_TRACE(bReset ? "reset" : "slow");
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port is left at 0, so the system picks a free one and getsockname() below reads it
        // back for the URL.
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        // The system completes connections from the backlog without an accept(). In the slow case
        // the client therefore connects and then waits for an answer that does not come.
        listen(fd, 4);
        socklen_t n = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
        std::thread peer;
        if (bReset)
            peer = std::thread([fd] {
                const int c = accept(fd, nullptr, nullptr);
                // Lingering on with a time of zero makes close() drop the connection with a reset
                // instead of an orderly end.
                linger l{1, 0};
                setsockopt(c, SOL_SOCKET, SO_LINGER, &l, sizeof l);
                close(c);
            });
        tmp.Write("1_31.txt", "<notify>kept");
        NotifyJob job;
        job.strUrl.Format("http://127.0.0.1:%d/notify/game/31.txt", ntohs(a.sin_port));
        job.strFile = tmp.Disk("1_31.txt");
        // Limits the whole download to 300 ms, which is what ends the slow case.
        job.dwTotalMs = 300;
        CGameFrameWnd::RunNotifyJob(&job);
        // Joined before the listener is closed, as the peer thread still uses it for its accept().
        if (peer.joinable()) peer.join();
        close(fd);
        EXPECT_FALSE(job.bDone);
        EXPECT_EQ(tmp.Read("1_31.txt"), "<notify>kept");
    }
}

TEST(FrameWndNotifyNet, TheWindowShowsTheTextOnceAndFreesTheJob) {
    mjtest::CWebStandIn web;
    ASSERT_TRUE(web.Start());
    mjtest::CTempProgramFolder prog;
    web.Put("notify/game/31.txt", "<notify>今日公告");
    CFrameApp app;
    CWebSettings settings;
    // The host field carries just host and port; the scheme of the URL comes from these settings.
    settings.SetScheme("http");
    app.SetWebSettings(settings);
    app.PutNotifyHost(web.Host());
    Window w(app);
    w.wnd.StartNotifyDownload();
    EXPECT_TRUE(w.wnd.IsNotifyDownloadRunning());
    w.wnd.StartNotifyDownload();  // skipped while one runs
    // At most 200 waits of 100 ms, about 20 s. The pump is needed because the result reaches the
    // window as a message on this thread.
    for (int i = 0; i < 200 && w.wnd.IsNotifyDownloadRunning(); ++i) {
        PlatMsgWaitForEvents(nullptr, 0, 100);
        Pump();
    }
    ASSERT_FALSE(w.wnd.IsNotifyDownloadRunning());
    // A single line also proves that the second start did not run a download of its own.
    EXPECT_EQ(app.trace.lines, std::vector<std::string>{"panels 80000072: <notify>今日公告"});
}

// The threads of this process now.
size_t ThreadCount() {
    // On Linux /proc/self/task has one entry per thread. The error_code forms do not throw, and on
    // an error the count so far is returned.
    std::error_code ec;
    size_t n = 0;
    for (std::filesystem::directory_iterator it("/proc/self/task", ec), end; !ec && it != end;
         it.increment(ec))
        ++n;
    return n;
}

TEST(FrameWndNotifyNet, ADownloadRunningWhenTheWindowGoesIsCancelled) {
    // Counted before the peer thread starts. The peer is joined before the count is compared, so a
    // higher number then means the download's thread.
    const size_t nThreadsBefore = ThreadCount();
    // A server that takes the request and never answers; it sees the
    // connection close once the cancelled download gives up.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    listen(fd, 4);
    socklen_t n = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    // Both promises are declared before the thread that refers to them, and the join comes before
    // they go out of scope.
    std::promise<void> accepted;
    std::promise<bool> closed;
    std::thread peer([fd, &accepted, &closed] {
        const int c = accept(fd, nullptr, nullptr);
        accepted.set_value();
        char buf[512];
        // Bounds each read to 20 s, so the peer ends even if the connection stays open. The read
        // then gives -1 and the promise false.
        timeval tv{20, 0};
        setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        ssize_t r;
        while ((r = read(c, buf, sizeof buf)) > 0) {
        }
        // A read of 0 is the orderly end of the connection by the client; a time-out or a reset
        // gives -1.
        closed.set_value(r == 0);
        close(c);
    });
    mjtest::CTempProgramFolder prog;
    CFrameApp app;
    CWebSettings settings;
    settings.SetScheme("http");
    app.SetWebSettings(settings);
    app.PutNotifyHost("127.0.0.1:" + std::to_string(ntohs(a.sin_port)));
    {
        Window w(app);
        w.wnd.StartNotifyDownload();
        ASSERT_TRUE(w.wnd.IsNotifyDownloadRunning());
        // Waits until the connection is taken, so that the window goes while the download is
        // really under way and not before it began.
        ASSERT_EQ(accepted.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    }
    auto f = closed.get_future();
    // 15 s is less than both the peer's 20 s read limit and the download's own 30 s, so neither of
    // them can pass for the cancel.
    ASSERT_EQ(f.wait_for(std::chrono::seconds(15)), std::future_status::ready);
    EXPECT_TRUE(f.get()) << "the download ended by its cancel, not by a time-out of 30 s";
    peer.join();
    close(fd);
    // A cancelled download must not show its text or an error on the panels.
    EXPECT_TRUE(app.trace.lines.empty());
    // The cancelled download's thread runs on for a moment after it closed
    // the connection; the process must not end (and destroy what that thread
    // still signals) before it is gone.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The deadline uses the real steady clock and stops the wait after 10 s, so a stuck thread
    // cannot hang the test here.
    while (ThreadCount() > nThreadsBefore && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

TEST(FrameWndNotifyNet, TheStandInServesANotifyTextForTheScenarioGame) {
    const std::string page =
        mjtest::ReadWholeFile(mjtest::CWebStandIn::PagesFolder() + "/notify/game/31.txt");
    // Searching backwards from position 0 can match only at the very start, so this tests that the
    // page begins with the marker.
    EXPECT_EQ(page.rfind("<notify>", 0), 0u);
}

}  // namespace
