// A game request over a real link to a peer that holds its reply: the
// request asks for 5 seconds, ends as timed out and leaves one log line.
#include <gtest/gtest.h>

#include <string>

#include "mjclient/GameRequestClient.h"
#include "testsupport/FakeServerLink.h"
#include "testsupport/LinkPeer.h"
#include "testsupport/LogCapture.h"

namespace {

// Keeps the time-out each request asked for and waits a short while instead.
class CShortWaitGameClient : public CGameRequestClient {
public:
    // Holds the time-outs as the caller gave them, before SendRequest below shortens them.
    std::vector<DWORD> asked;
    BOOL SendRequest(const YskConnInfo& info, const YskMessage& msg, YskMessage* pReply, BOOL* pbTimedOut,
                     DWORD dwTimeoutMs, DWORD dwCipher, DWORD dwZlib, DWORD dwCrc, const char* pszHost,
                     WORD wPort) override {
        // Messages that need no reply are passed on but not recorded, so the list holds waited
        // requests alone.
        if (info.dwNeedReply != 0) asked.push_back(dwTimeoutMs);
        // A positive time-out becomes 150 ms, so the test need not sit through the real wait; 0
        // stays 0 and keeps its own meaning.
        return CGameRequestClient::SendRequest(info, msg, pReply, pbTimedOut, dwTimeoutMs > 0 ? 150 : 0,
                                               dwCipher, dwZlib, dwCrc, pszHost, wPort);
    }
};

// Writes two lowercase digits per byte, high half first: 0x3A becomes "3a".
std::string Hex(const BYTE* p, size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

}  // namespace

TEST(GameRequestLink, APeerHoldingItsReplyTimesOutTheGameRequest) {
    mjtest::CSocketLogCapture log;
    // Greeting and key are written before the client selects its key and connects, so both ends
    // can work from the same test values.
    log.Folder().Write("netlink.ini", std::string("[LINK]\r\nGreeting=") + nettest::kTestGreeting +
                                          "\r\nKey2=" + Hex(nettest::kTestKey, sizeof nettest::kTestKey) +
                                          "\r\n");
    nettest::CRawPeer peer;
    nettest::CFakeLinkApp app;
    CShortWaitGameClient client;
    client.SetApp(&app);
    YskEnsureQueue();
    client.SetNotifyThread(YskGetCurrentThreadId());
    ASSERT_TRUE(client.SelectDefaultKey());
    ASSERT_TRUE(client.ConnectServer("", "127.0.0.1", peer.Port(), nullptr));
    ASSERT_TRUE(peer.Accept());
    std::string greeting;
    ASSERT_TRUE(peer.ReadGreeting(&greeting));

    HuBody body;
    MJ_BuildHuBody(body, &app, 2, 99, HU_SELF_DRAWN, 0);
    CString strError;
    EXPECT_EQ(client.SendHu(strError, body), RC_SEND_FAILED);
    nettest::PeerMessage seen;
    ASSERT_TRUE(peer.ReadMessage(&seen));  // it went out all the same
    EXPECT_EQ(seen.dwCode, GR_HU);
    EXPECT_EQ(seen.dwNeedReply, 1u);
    EXPECT_EQ(seen.body, std::vector<BYTE>(body.Data(), body.Data() + body.kSize));
    // The wait really lasted 150 ms; 5000 is what the client asked for before the override
    // replaced it.
    EXPECT_EQ(client.asked, std::vector<DWORD>{5000});
    std::vector<std::string> lines;
    for (const std::string& s : log.Messages())
        if (s.find("ProcoessRequest") != std::string::npos) lines.push_back(s);
    // Comparing the whole vector checks the count as well as the text, so a second matching line
    // would also fail.
    EXPECT_EQ(lines, std::vector<std::string>{"ProcoessRequest Faild,ReQuestid:229080,nResponse:1030"});
    // Disconnecting comes before draining, so notices that closing the link may raise are drained
    // too.
    client.Disconnect();
    nettest::DrainNotices();
}
