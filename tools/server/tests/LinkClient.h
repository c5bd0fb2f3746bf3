// The game client's own server link (net/ServerConnection) with a fake
// application, as the game runs it, for the loopback tests of the server.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "net/ServerConnection.h"
#include "platform/net/Socket.h"
#include "testsupport/FakeServerLink.h"
#include "testsupport/PushClient.h"
#include "tools/server/tests/ServerRig.h"
#include "tools/server/tests/TestClient.h"

namespace servertest {

class CLinkClient {
public:
    // bLookOn: a looker-on at nSeat. nBlock: the size of the application's
    // table block, which takes the table state a return or a look-on answers.
    CLinkClient(CServerRig& rig, DWORD dwUser, int nTable, int nSeat, DWORD dwRoom = 7, BOOL bLookOn = FALSE,
                size_t nBlock = 0) {
        app.dwMyUserId = dwUser;
        app.dwRoomId = dwRoom;
        app.nTableNo = nTable;
        app.nMySeat = nSeat;
        app.bLookOn = bLookOn;
        app.tableBlock.assign(nBlock, 0);
        conn.SetApp(&app);
        YskEnsureQueue();
        conn.SetNotifyThread(YskGetCurrentThreadId());
        EXPECT_TRUE(conn.SelectDefaultKey());
        EXPECT_TRUE(conn.ConnectServer("", "127.0.0.1", rig.Port(), nullptr));
        CTestClient::Listen(conn.GetTag(), &notices);
        CString error;
        bEntered = conn.EnterGame(error);
        EXPECT_TRUE(bEntered) << error.GetString();
    }
    ~CLinkClient() {
        CTestClient::Unlisten(conn.GetTag());
        conn.Disconnect();
    }
    CLinkClient(const CLinkClient&) = delete;
    CLinkClient& operator=(const CLinkClient&) = delete;

    // The notices of a code that came, waiting until nCount did (or 5 s).
    std::vector<std::vector<BYTE>> Of(DWORD dwCode, size_t nCount) {
        for (int i = 0; i < 100 && Count(dwCode) < nCount; ++i) CTestClient::Pump(50);
        std::vector<std::vector<BYTE>> out;
        for (const CTestNotice& n : notices)
            if (n.dwCode == dwCode) out.push_back(n.body);
        return out;
    }
    size_t Count(DWORD dwCode) const {
        size_t n = 0;
        for (const CTestNotice& x : notices) n += x.dwCode == dwCode ? 1 : 0;
        return n;
    }
    // A request with its head (user, room, table, seat) and words from word 4 on,
    // in a body of nSize bytes; the result code (0 when it failed or did not wait).
    DWORD Send(DWORD dwCode, std::initializer_list<int32_t> words, size_t nSize, BOOL bWait = TRUE,
               std::vector<BYTE>* pReply = nullptr) {
        std::vector<BYTE> body = Words({static_cast<int32_t>(app.dwMyUserId),
                                        static_cast<int32_t>(app.dwRoomId), app.nTableNo, app.nMySeat},
                                       nSize);
        DWORD i = 4;
        for (int32_t w : words) {
            for (DWORD b = 0; b < 4 && 4 * i + b < body.size(); ++b)
                body[4 * i + b] = static_cast<BYTE>(static_cast<uint32_t>(w) >> (8 * b));
            ++i;
        }
        CString error;
        DWORD dwResult = 0;
        conn.Request(error, dwCode, static_cast<DWORD>(body.size()), body.data(), &dwResult, pReply, bWait);
        return dwResult;
    }

    nettest::CFakeLinkApp app;
    CServerConnection conn{nullptr, 0, 0, 0};
    std::deque<CTestNotice> notices;
    bool bEntered = false;
};

// The push port's line client, shared with the client-side tests.
using mjtest::CPushClient;

}  // namespace servertest
