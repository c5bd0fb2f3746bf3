// A replay recorded from what the stand-in server sent one seat over
// loopback during whole hands against bots (at least 1,000 notifications),
// written, opened again and played through the framework's notification
// handlers from the first event to the last.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/EngineUtil.h"
#include "framework/app/GameClientApp.h"
#include "framework/app/GameReplay.h"
#include "framework/app/ServerNotifyHandler.h"
#include "platform/base/Profile.h"
#include "platform/base/SystemFolder.h"
#include "testsupport/TempFolder.h"
#include "tools/server/ServerCodes.h"
#include "tools/server/tests/ServerRig.h"
#include "tools/server/tests/TestClient.h"

namespace {

using namespace servertest;

// Collects a real stream of notifications by playing hands against the server, records it with
// CGameReplay, then loads the file and plays it into the framework's handlers. CCountingHandler
// sits in front of the normal dispatch and notes each code before passing it on, so the codes
// played can be compared one by one with those received, and a result of 0 counts as refused.
// CReplayClientApp supplies that handler and the same user, table and seat the live player had.
class CCountingHandler : public CServerNotifyHandler {
public:
    int DispatchNotify(DWORD dwCode, const BYTE* pBody, DWORD nLength) override {
        codes.push_back(dwCode);
        const int n = CServerNotifyHandler::DispatchNotify(dwCode, pBody, nLength);
        if (n == 0) ++refused;
        return n;
    }
    std::vector<DWORD> codes;
    int refused = 0;
};

class CReplayClientApp : public CGameClientApp {
public:
    CReplayClientApp() : CGameClientApp("pavu", 21670, 2, 1) {
        handler.SetApp(this);
        m_dwMyUserId = 5001;
        m_nMySeat = 2;
        m_nTableNo = 0;
    }
    int GetSeatCount() override { return 4; }
    CGameFrame* GetGameFrame() override { return nullptr; }
    CServerNotifyHandler* GetNotifyHandler() override { return &handler; }
    CCountingHandler handler;
};

TEST(ServerReplay, HandsOfTheStandInServerPlayBackThroughTheHandlers) {
    // Rich enough never to be refused for want of silver.
    CServerRig rig(std::string("Scenario=") + SRV_SCENARIO_DIR + "/fixtures/rich_player.ini\n");
    CTestClient client(rig.Key(), kGreeting);
    CPlayerModel model(5001, 1, 0, 2);
    CRemotePlayer player{&client, &model, {}, {}};
    ASSERT_TRUE(client.Connect(rig.Port()));
    ASSERT_EQ(client.Request(SRV_GR_CHECK_VERSION, {}, TRUE).dwCode, SRV_RC_OK);
    ASSERT_EQ(client.Request(SRV_GR_ENTER_GAME, Login(5001, 0, 2), TRUE).dwCode, SRV_RC_ENTERED);
    // The count is looked at between hands, so the stream always ends with a finished hand. The
    // limit of 40 keeps a run with too few notices from going on forever.
    for (int hand = 1; hand <= 40 && client.Received().size() < 1000; ++hand) {
        player.outbox.push_back(model.Ready());
        ASSERT_TRUE(PlayUntil({&player}, [&] { return model.HandsEnded() == hand; })) << "hand " << hand;
    }
    std::vector<CTestNotice> got;
    for (const CTestNotice& n : client.Received())
        if (!n.bLibrary) got.push_back(n);
    ASSERT_GE(got.size(), 1000u);

    // The client records what it received, as it arrived.
    mjtest::CTempFolder sys, hall;
    // Both settings go to temporary folders and must be in place before the recorder starts.
    SetSystemFolderForTests(sys.Path().c_str());
    ASSERT_TRUE(WritePrivateProfileString("SYSTEM", "ExePath", hall.Win("hall.exe").c_str(),
                                          sys.Win("qorb.ini").c_str()));
    // Neither replay object is handed the app, yet playback reaches its handler, so it has to
    // exist before them.
    CReplayClientApp app;
    CString path;
    {
        CGameReplay recorder;
        recorder.RecordHeader();
        recorder.RecordTable();
        for (const CTestNotice& n : got) {
            // Spaces the events 40 ms apart on the fake clock, so 1,000 of them span 40 seconds.
            rig.Clock().AdvanceMs(40);
            recorder.RecordEvent(static_cast<int>(n.dwCode), n.body.data(), static_cast<int>(n.body.size()));
        }
        path = recorder.FinishRecord(1);
    }
    ASSERT_FALSE(path.IsEmpty());

    CGameReplay playback;
    DWORD dwSize = 0;
    BYTE* pFile = ReadWholeFile(path, &dwSize);
    ASSERT_NE(pFile, nullptr);
    const int nLoaded = playback.LoadReplay(pFile, static_cast<int>(dwSize));
    // Freed before the first event plays, so playback must not depend on the buffer.
    delete[] pFile;
    ASSERT_EQ(nLoaded, 1);
    // A negative result marks the end of the events.
    while (playback.PlayNextEvent() >= 0) {
    }
    EXPECT_EQ(playback.GetEventIndex(), static_cast<int>(got.size()));
    ASSERT_EQ(app.handler.codes.size(), got.size());
    for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(app.handler.codes[i], got[i].dwCode) << i;
    EXPECT_EQ(app.handler.refused, 0);
    // A step back replays all but the last, muted.
    app.handler.codes.clear();
    // The codes were cleared just before, so the count is that of this step alone: 1,000 events
    // give 999, where keeping them would give 1,999.
    playback.StepBack();
    EXPECT_EQ(app.handler.codes.size(), got.size() - 1);
    // The folder setting outlives the test object, so it is undone before the temporary folder
    // goes away.
    SetSystemFolderForTests(nullptr);
}

}  // namespace
