// The stand-in server on its own thread for the loopback tests: its program
// folder and log in a temporary folder, a fake clock, and every message it
// sends checked against its table at that moment and kept per user.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/LogCapture.h"
#include "tools/server/GameServer.h"
#include "tools/server/ServerCodes.h"
#include "tools/server/tests/TableChecks.h"
#include "tools/server/tests/TestClient.h"

namespace servertest {

inline const char kGreeting[] = "TEST-GREETING-SRV-01";  // test value
inline const char kKeyHex[] = "00112233445566778899aabbccddeeff";

// A server on its own thread, with its program folder and log in a
// temporary folder, a fake clock, and every message it sends checked
// against its table at that moment.
class CServerRig {
public:
    // Called on the server thread, under the rig's lock, for every message to
    // a seated user or looker-on, with its table and seat at that moment.
    using SendHook = std::function<void(CServerTable&, int nSeat, BOOL bReply, DWORD dwCode,
                                        const std::vector<BYTE>& body)>;
    explicit CServerRig(const std::string& extra = "", SendHook hook = nullptr)
        : m_log("ServerTest"), m_hook(std::move(hook)) {
        const std::string ini = m_log.Folder().Disk("server.ini");
        // The client's link settings beside it, with the same test values.
        std::ofstream(m_log.Folder().Disk("netlink.ini"))
            << "[LINK]\nGreeting=" << kGreeting << "\nKey2=" << kKeyHex << "\n";
        std::ofstream(ini) << "[LINK]\nGreeting=" << kGreeting << "\nKey2=" << kKeyHex
                           << "\n[SERVER]\nPort=0\nTables=4\nRoomId=1\nBots=3\nBotDelayMs=0\nSeed=11\n"
                           << (extra.find("GreetingWaitMs=") == std::string::npos ? "GreetingWaitMs=2000\n"
                                                                                  : "")
                           << extra;
        std::string error;
        m_bLoaded = settings.Load(ini.c_str(), &error);
        EXPECT_TRUE(m_bLoaded) << error;
        server = std::make_unique<CGameServer>(settings);
        server->SetSendObserver(
            [this](DWORD dwLink, BOOL bReply, DWORD dwCode, const std::vector<BYTE>& body) {
                Observe(dwLink, bReply, dwCode, body);
            });
        EXPECT_TRUE(server->Open());
        m_thread = std::thread([this] { server->Run(); });
        EXPECT_TRUE(server->WaitRunning(5000));
    }
    ~CServerRig() {
        server->Stop();
        m_thread.join();
        server.reset();
    }
    WORD Port() const { return server->GetPort(); }
    // A file of the rig's own folder, on disk.
    std::string DiskPath(const std::string& name) const { return m_log.Folder().Disk(name); }
    CFakeClock& Clock() { return m_log.Clock(); }
    const BYTE* Key() const { return settings.link.GetKeyRow(2); }

    std::string Log() const { return m_log.Text(); }
    std::vector<std::string> Failures() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_failures;
    }
    // The notifications that went to a user's link, in order.
    std::vector<CTestNotice> SentTo(DWORD dwUser) {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_sent[dwUser];
    }
    int Replies() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_nReplies;
    }
    // The replies counted once the server thread has sent nCount, or after dwMs.
    int WaitReplies(int nCount, DWORD dwMs) {
        std::unique_lock<std::mutex> lock(m_lock);
        m_replied.wait_for(lock, std::chrono::milliseconds(dwMs), [&] { return m_nReplies >= nCount; });
        return m_nReplies;
    }

    CServerSettings settings;
    std::unique_ptr<CGameServer> server;

private:
    void Observe(DWORD dwLink, BOOL bReply, DWORD dwCode, const std::vector<BYTE>& body) {
        int nTable = -1, nSeat = -1;
        std::lock_guard<std::mutex> lock(m_lock);
        if (bReply) {
            ++m_nReplies;
            m_replied.notify_all();
        }
        if (!server->GetLinkPlace(dwLink, &nTable, &nSeat)) return;
        CServerTable* pTable = server->GetTable(nTable);
        const DWORD dwUser = pTable->GetSeat(nSeat).dwUser;
        if (m_hook) m_hook(*pTable, nSeat, bReply, dwCode, body);
        ::testing::AssertionResult r =
            bReply ? ::testing::AssertionSuccess() : CheckNoSecrets(pTable->Rules(), nSeat, dwCode, body);
        if (bReply && dwCode == SRV_RC_OK && body.size() == SrvDrawReply::SIZE)
            r = CheckNoSecrets(pTable->Rules(), nSeat, 229160, body);
        if (!r) m_failures.push_back(r.message());
        if (!bReply) m_sent[dwUser].push_back(CTestNotice{dwCode, body, FALSE});
    }

    mjtest::CSocketLogCapture m_log;
    SendHook m_hook;
    bool m_bLoaded = false;
    std::thread m_thread;
    std::mutex m_lock;
    std::vector<std::string> m_failures;
    std::map<DWORD, std::vector<CTestNotice>> m_sent;
    int m_nReplies = 0;
    std::condition_variable m_replied;
};

inline std::vector<BYTE> Words(std::initializer_list<int32_t> words, size_t nSize) {
    std::vector<BYTE> b(nSize, 0);
    size_t off = 0;
    for (int32_t w : words) {
        for (size_t i = 0; i < 4; ++i) b[off + i] = static_cast<BYTE>(static_cast<uint32_t>(w) >> (8 * i));
        off += 4;
    }
    return b;
}

inline std::vector<BYTE> Login(DWORD dwUser, int nTable, int nSeat) {
    std::vector<BYTE> b = Words({static_cast<int32_t>(dwUser), 0, 1, 1, nTable, nSeat}, SrvLoginRecord::SIZE);
    return b;
}

}  // namespace servertest
