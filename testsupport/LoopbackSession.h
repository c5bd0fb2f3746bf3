// The stand-in game server on loopback playing one table script, and a
// client link of the test's that entered its table: the table tests that
// play a hand through a headless view share it. The test hands the
// notifications the link delivers to its view (Pump), lets the table play on
// while its fake clock moves (PlayUntil), and reads the server's seat log.
#pragma once

#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "net/YskSocket.h"
#include "net/YskWindow.h"
#include "rules/TableRecords.h"
#include "testsupport/FakeServerLink.h"
#include "testsupport/LogCapture.h"
#include "testsupport/PushClient.h"
#include "testsupport/ServerThread.h"
#include "tools/server/ServerCodes.h"

namespace looptest {

struct Table {
    std::string script;                        // the table script's text
    std::string seats = "bot,bot,player,bot";  // [TABLE] Seats
    int nOwnChair = 2;
    DWORD dwOwnUser = 1001;
    DWORD dwBotDelayMs = 30000;
    // A looker-on at the own chair instead of its player (the seat is a bot).
    bool bLookOn = false;
    DWORD dwLookerUser = 1002;
    // Scenario lines of the test's own: more keys of [ROOM] and of each
    // [SEATn], and sections of their own ("[WELFARE]\nActivity=1\n...").
    std::string roomKeys = {};
    std::string seatKeys[4] = {};
    std::string sections = {};
};

template <class TLink>
class CLoopbackSession {
public:
    using Feeder = std::function<void(DWORD, const std::vector<BYTE>&)>;

    // Its log capture fixes the date: make it before the host, whose fake
    // clock the server is to read.
    CLoopbackSession(const char* pszName, Table table) : log{pszName}, m_table(std::move(table)) {
        mjtest::WriteWholeFile(log.Folder().Disk("play.table"), m_table.script);
        std::ostringstream scenario;
        scenario << "[ROOM]\nId=0\n"
                 << m_table.roomKeys << "[TABLE]\nNumber=0\nSeats=" << m_table.seats
                 << "\nScript=play.table\n";
        for (int c = 0; c < 4; ++c)
            scenario << "[SEAT" << c << "]\nId="
                     << (c == m_table.nOwnChair && !m_table.bLookOn ? m_table.dwOwnUser
                                                                    : 9000 + static_cast<DWORD>(c))
                     << "\n"
                     << m_table.seatKeys[c];
        scenario << m_table.sections;
        if (m_table.bLookOn)
            scenario << "[LOOKON1]\nId=" << m_table.dwLookerUser << "\nSeat=" << m_table.nOwnChair << "\n";
        mjtest::WriteWholeFile(log.Folder().Disk("play.ini"), scenario.str());
        // The link's greeting and key (test values), for the server and for
        // the client's link settings in its program folder.
        const std::string keys =
            "[LINK]\nGreeting=TEST-GREETING-TBL-01\nKey2=00112233445566778899aabbccddeeff\n";
        mjtest::WriteWholeFile(log.Folder().Disk("netlink.ini"), keys);
        mjtest::WriteWholeFile(
            log.Folder().Disk("server.ini"),
            keys + "[SERVER]\nPort=0\nPushPort=any\nTables=1\nRoomId=0\nBots=3\nBotDelayMs=" +
                std::to_string(m_table.dwBotDelayMs) + "\nScenario=" + log.Folder().Disk("play.ini") +
                "\nSeatLog=" + log.Folder().Disk("seats.jsonl") + "\n");
    }
    ~CLoopbackSession() { Stop(); }
    CLoopbackSession(const CLoopbackSession&) = delete;
    CLoopbackSession& operator=(const CLoopbackSession&) = delete;

    // Starts the server (it reads the clock installed last: the test's host
    // is made first), then connects the link and enters the table as the
    // application's room, table and chair say. False when it was not let in.
    bool Start(DWORD dwRoomId, int nTableNo, Feeder feed) {
        m_feed = std::move(feed);
        server = std::make_unique<mjtest::CServerThread>(log.Folder().Disk("server.ini"));
        linkApp.dwMyUserId = m_table.bLookOn ? m_table.dwLookerUser : m_table.dwOwnUser;
        linkApp.bLookOn = m_table.bLookOn ? TRUE : FALSE;
        linkApp.dwRoomId = dwRoomId;
        linkApp.nTableNo = nTableNo;
        linkApp.nMySeat = m_table.nOwnChair;
        linkApp.tableBlock.assign(MyTableState::SIZE, 0);
        link.SetApp(&linkApp);
        YskEnsureQueue();
        link.SetNotifyThread(YskGetCurrentThreadId());
        if (!link.SelectDefaultKey()) return false;
        return Enter();
    }
    // Connects the link again and enters (after the server dropped it).
    bool Enter() {
        if (!link.ConnectServer("", "127.0.0.1", server->Port(), nullptr)) return false;
        bLinkLost = false;
        CString error;
        const bool bEntered = link.EnterGame(error) != FALSE;
        if (!bEntered) enterError = error.GetString();
        return bEntered;
    }
    // Disconnects and stops the server; before the host that holds the clock goes.
    void Stop() {
        if (bClosing) return;
        link.Disconnect();
        server.reset();
        // What the link still posted is freed, and no longer handed over.
        bClosing = true;
        Pump(0);
    }

    // Hands every notification the link has delivered to the feeder, in
    // order; waits up to dwWaitMs for the first. The number handed over.
    int Pump(DWORD dwWaitMs) {
        YskMsg msg;
        if (!YskPeekMessage(&msg)) {
            if (dwWaitMs == 0 || YskWaitForEvents(nullptr, 0, dwWaitMs, TRUE) != WAIT_OBJECT_0) return 0;
            if (!YskPeekMessage(&msg)) return 0;
        }
        std::deque<std::pair<DWORD, std::vector<BYTE>>> got;
        do {
            if (msg.message != WM_SOCKET_MESSAGE) continue;
            const auto* pInfo = reinterpret_cast<const YskConnInfo*>(msg.wParam);
            const auto* pMsg = reinterpret_cast<const YskMessage*>(msg.lParam);
            if (pInfo->dwMsgSeq == 0 &&
                (pMsg->header.dwCode == YSK_NOTICE_CLOSED || pMsg->header.dwCode == YSK_NOTICE_ERROR)) {
                bLinkLost = true;
            } else {
                std::vector<BYTE> body;
                if (pMsg->pBody != nullptr && pMsg->nBodyLength > 0)
                    body.assign(pMsg->pBody, pMsg->pBody + pMsg->nBodyLength);
                got.emplace_back(pMsg->header.dwCode, std::move(body));
            }
            FreeSocketMessage(msg.wParam, msg.lParam);
        } while (YskPeekMessage(&msg));
        if (!bClosing)
            for (auto& n : got) {
                codes.push_back(n.first);
                if (m_feed) m_feed(n.first, n.second);
            }
        return static_cast<int>(got.size());
    }

    // Lets the table play on until done() holds: the notifications handed
    // over as they come, and tick() (the test's fake clock: the bots'
    // delays, the view's clock and animations) called only once the link
    // has been quiet for kQuietMs. False when it does not hold in time.
    bool PlayUntil(const std::function<bool()>& done, const std::function<void()>& tick) {
        for (int i = 0; i < 1000; ++i) {
            if (done()) return true;
            if (Pump(0) > 0 || Pump(kQuietMs) > 0) continue;
            tick();
        }
        return done();
    }

    bool Got(DWORD dwCode, size_t nCount = 1) const {
        size_t n = 0;
        for (DWORD c : codes) n += c == dwCode ? 1 : 0;
        return n >= nCount;
    }

    // The requests of one seat's client in the seat log, each with its
    // answer ("229025>210050"; a request not waited for stands alone).
    std::vector<std::string> Requests(int nSeat, bool bLooker = false) const {
        std::vector<std::string> out;
        std::istringstream in(mjtest::ReadWholeFile(log.Folder().Disk("seats.jsonl")));
        const std::string who =
            "\"seat\":" + std::to_string(nSeat) + ",\"looker\":" + (bLooker ? "1" : "0") + ",";
        std::string line;
        while (std::getline(in, line)) {
            if (line.find(who) == std::string::npos) continue;
            // The clock's own pings while it stands at 0 come and go with
            // how long the test waits for the bots: not the player's.
            if (line.find("\"kind\":" + std::to_string(SRV_TM_STUCK) + ",") != std::string::npos) continue;
            if (line.find("\"dir\":\"in\"") != std::string::npos) {
                out.push_back(std::to_string(Field(line, "code")));
            } else if (line.find("\"dir\":\"reply\"") != std::string::npos) {
                const std::string request = std::to_string(Field(line, "request"));
                const std::string answer = request + ">" + std::to_string(Field(line, "code"));
                if (!out.empty() && out.back() == request)
                    out.back() = answer;
                else
                    out.push_back(answer);
            }
        }
        return out;
    }
    // One line to the server's push port ("state 1001"); its answer line.
    std::string Push(const std::string& line) const { return mjtest::PushLine(server->PushPort(), line); }
    std::string SeatLog() const { return mjtest::ReadWholeFile(log.Folder().Disk("seats.jsonl")); }

    static constexpr DWORD kQuietMs = 150;

    mjtest::CSocketLogCapture log;
    std::unique_ptr<mjtest::CServerThread> server;
    nettest::CFakeLinkApp linkApp;
    TLink link;
    std::vector<DWORD> codes;
    std::string enterError;
    bool bLinkLost = false;
    bool bClosing = false;

private:
    static long Field(const std::string& line, const char* pszKey) {
        const std::string key = std::string("\"") + pszKey + "\":";
        const size_t at = line.find(key);
        return at == std::string::npos ? -1 : std::strtol(line.c_str() + at + key.size(), nullptr, 10);
    }

    Table m_table;
    Feeder m_feed;
};

}  // namespace looptest
