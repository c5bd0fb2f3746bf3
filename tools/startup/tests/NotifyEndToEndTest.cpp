// End to end: the stand-in server's push port sends notifications to a real
// client (its link, its communication thread, its frame window), whose
// records, chat lines and notices follow.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/app/GameCommThread.h"
#include "framework/app/GameFrameWnd.h"
#include "framework/app/ServerNotifyHandler.h"
#include "net/ServerConnection.h"
#include "platform/base/MessageBox.h"
#include "platform/win/AppRunner.h"
#include "platform/win/Window.h"
#include "testsupport/FrameworkRecorders.h"
#include "testsupport/LogCapture.h"
#include "testsupport/PushClient.h"
#include "tools/startup/tests/StandIn.h"

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

class CLinkedApp : public mjtest::CTestFrameApp {
public:
    CLinkedApp() { handler.SetApp(this); }
    // What the hall's start data would have given: the room.
    void PutRoomId(DWORD dwRoomId) { m_Room.SetWord<RoomInfo::kOffRoomId>(dwRoomId); }
    CServerConnection* GetServerLink() override { return &link; }
    CServerNotifyHandler* GetNotifyHandler() override { return &handler; }
    CServerConnection link{nullptr, 0, 0, 0};
    CServerNotifyHandler handler;
};

std::string Hex(std::initializer_list<DWORD> words, size_t nBytes = 0) {
    std::vector<BYTE> b;
    for (DWORD w : words)
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<BYTE>(w >> (8 * i)));
    if (b.size() < nBytes) b.resize(nBytes, 0);
    static const char* kDigits = "0123456789abcdef";
    std::string s;
    for (BYTE x : b) {
        s += kDigits[x >> 4];
        s += kDigits[x & 15];
    }
    return s;
}

// Runs the user-interface thread until the condition holds (at most 10 s).
bool PumpUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 1000 && !done(); ++i) {
        PlatMsgWaitForEvents(nullptr, 0, 10);
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    }
    return done();
}

TEST(NotifyEndToEnd, PushedNotificationsReachTheRecordsAndTheNotices) {
    mjtest::CSocketLogCapture log;
    log.Folder().Write("netlink.ini", mjtest::ReadWholeFile(STARTUP_LINK_INI));
    SetMessageBoxHook([](const char*, const char*, UINT) { return IDNO; });
    startuptest::CStandIn server("PushPort=any\n");
    PlatSetCommandLineText(
        ("31|127.0.0.1|200|0|5|1001|3|3|0|0|Pavu|" + std::to_string(server.Port())).c_str());
    {
        CLinkedApp app;
        ASSERT_TRUE(app.InitInstance());
        app.PutSeat(3, 1001, "甲");
        app.PutRoomId(200);
        ASSERT_TRUE(app.CreateMainWindow());
        ASSERT_TRUE(app.EnterRoom());
        ASSERT_NE(app.GetMainFrameWnd(), nullptr);

        mjtest::CPushClient push(server.PushPort());
        // A chat line, a player taking seat 1, an amulet notice.
        EXPECT_EQ(push.Line("push 1001 211210 " + Hex({0, 0, 3})), "ok");
        std::string entry = Hex({1, 0, 0, 0, 1}) + Hex({1003, 0, 0, 0, 1}, 136);
        EXPECT_EQ(push.Line("push 1001 211011 " + entry), "ok");
        EXPECT_EQ(push.Line("push 1001 211900 " + Hex({1}, 68)), "ok");
        auto seen = [&app] {
            std::vector<DWORD> ids;
            for (const auto& n : app.mainGame.notices) ids.push_back(n.dwMessage);
            return ids;
        };
        ASSERT_TRUE(PumpUntil([&seen] { return seen().size() >= 2; }));
        ASSERT_EQ(app.Sub().chatLines.size(), 1u);
        EXPECT_EQ(
            app.Sub().chatLines[0],
            " <z=kr系统通知><c=255,s=240> 出局人数已满，本局结束后将等待其他桌结束确定前3名晋级者。\r\n");
        EXPECT_EQ(app.Seat(1).GetUserId(), 1003u);
        // The seat through the frame to the view, then the amulet notice.
        EXPECT_EQ(seen(), (std::vector<DWORD>{80000014u, 80000061u}));
        // A body a word short changes nothing and is noted.
        EXPECT_EQ(push.Line("push 1001 211010 " + Hex({1003, 1, 0, 0, 0, 0, 0, 3})), "ok");
        DWORD last[4] = {};
        ASSERT_TRUE(PumpUntil([&app, &last] {
            app.GetLastNotify(last);
            return last[0] == 211010;
        }));
        EXPECT_EQ(last[2], 32u);
        EXPECT_EQ(app.Seat(1).GetUserId(), 1003u);

        DestroyWindow(app.GetMainFrameWnd()->GetSafeHwnd());
        app.ExitInstance();
    }
    SetMessageBoxHook({});
    PlatSetCommandLineText("");
}

}  // namespace
