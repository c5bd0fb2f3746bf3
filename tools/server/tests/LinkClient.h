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

// A line client of the server's push port.
class CPushClient {
public:
    explicit CPushClient(WORD wPort) {
        m_s = MJ_CreateTcpSocket();
        DWORD dwAddr = 0;
        MJ_ResolveAddress("127.0.0.1", &dwAddr);
        MJ_Connect(m_s, dwAddr, wPort);
        EXPECT_NE(MJ_WaitSocket(m_s, FD_WRITE, 5000) & FD_WRITE, 0u);
    }
    ~CPushClient() { MJ_CloseSocket(m_s); }
    void Send(const std::string& lines) {
        size_t sent = 0;
        while (sent < lines.size()) {
            const int n = MJ_Send(m_s, lines.data() + sent, static_cast<int>(lines.size() - sent));
            if (n > 0)
                sent += static_cast<size_t>(n);
            else if (MJ_WaitSocket(m_s, FD_WRITE, 5000) == 0)
                return;
        }
    }
    // The next answer line, "" when none comes within 5 s.
    std::string Answer() {
        for (;;) {
            const size_t nl = m_buffer.find('\n');
            if (nl != std::string::npos) {
                const std::string line = m_buffer.substr(0, nl);
                m_buffer.erase(0, nl + 1);
                return line;
            }
            if (!(MJ_WaitSocket(m_s, FD_READ, 5000) & FD_READ)) return "";
            char buf[4096];
            const int n = MJ_Recv(m_s, buf, sizeof(buf));
            if (n <= 0) return "";
            m_buffer.append(buf, static_cast<size_t>(n));
        }
    }
    std::string Line(const std::string& line) {
        Send(line + "\n");
        return Answer();
    }

private:
    SOCKET m_s = INVALID_SOCKET;
    std::string m_buffer;
};

}  // namespace servertest
