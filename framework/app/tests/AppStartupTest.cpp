// The application's start-up and shut-down against real peers on loopback:
// the hall's command line, the connection and version check with their
// failure texts and pauses, the exit notice on the hall's channel, the
// relaunch line, and the communication thread's stop.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <future>
#include <mutex>
#include <thread>

#include <unistd.h>

#include "framework/app/GameCommThread.h"
#include "framework/app/GameFrameApp.h"
#include "framework/app/HallRecords.h"
#include "net/PacketCodec.h"
#include "net/ServerConnection.h"
#include "platform/base/MessageBox.h"
#include "platform/base/SystemFolder.h"
#include "platform/win/AppRunner.h"
#include "platform/win/HallChannel.h"
#include "platform/win/Window.h"
#include "testsupport/FakeServerLink.h"
#include "testsupport/LinkPeer.h"
#include "testsupport/LogCapture.h"
#include "util/YskUtil.h"

using nettest::CRawPeer;
using nettest::PeerMessage;

namespace {

using Bytes = std::vector<BYTE>;

// Lowest byte first, so 78 56 34 12 (hex) reads as 0x12345678. Each byte is widened before the
// shift, since a plain int could not hold a top byte of 0x80 or more shifted by 24. The caller
// makes sure that four bytes exist from this offset on.
DWORD GetWord(const Bytes& b, size_t at) {
    return static_cast<DWORD>(b[at]) | static_cast<DWORD>(b[at + 1]) << 8 |
           static_cast<DWORD>(b[at + 2]) << 16 | static_cast<DWORD>(b[at + 3]) << 24;
}
// The reverse of GetWord with the same byte order. The buffer must already be long enough, as
// nothing is appended.
void PutWord(Bytes& b, size_t at, DWORD v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<BYTE>(v >> (8 * i));
}

// The hall's end of the channel: keeps every datagram and acknowledges sends.
class CTestHall {
public:
    CTestHall() {
        // Both ends must exist before the reader starts, because Run uses m_fd at once.
        PlatMakeHallPair(&m_fd, &m_client);
        m_reader = std::thread([this] { Run(); });
    }
    ~CTestHall() {
        // The reader is stopped and joined before anything is closed, as it keeps using m_fd until
        // it next looks at m_stop. The log callback goes last, so that it cannot outlive the log
        // capture of the test.
        m_stop = true;
        m_reader.join();
        PlatCloseHallChannel();
        PlatCloseHallEnd(m_fd);
        PlatSetHallLog(nullptr);
    }
    // This number goes into the fourth field of the command line, which is how the application
    // finds its end of the channel.
    int ClientEnd() const { return m_client; }
    // One raw datagram to the client.
    bool Send(const Bytes& dg) const { return PlatHallSendRaw(m_fd, dg.data(), dg.size()) != FALSE; }
    // The three words are those at 0, 4 and 8 of the 24-byte head. The field bytes holds only what
    // follows the head, so offsets into it start at 0 again.
    struct Dg {
        DWORD kind, code, w;
        Bytes bytes;
    };
    // Returns a copy made under the lock, so a test can go through it while the reader thread adds
    // more.
    std::vector<Dg> Got() {
        std::lock_guard<std::mutex> lock(m_mu);
        return m_got;
    }

private:
    void Run() {
        Bytes buf(70000);
        while (!m_stop) {
            int n = PlatHallRecvRaw(m_fd, buf.data(), buf.size(), 20);
            // This covers a wait that ended with nothing, an error and a datagram shorter than its
            // head. The loop then checks m_stop again.
            if (n < 24) continue;
            Bytes b(buf.begin(), buf.begin() + n);
            Dg d{GetWord(b, 0), GetWord(b, 4), GetWord(b, 8), Bytes(b.begin() + 24, b.end())};
            // Acknowledgements from the client are not kept, so the counts in the tests are of
            // real messages only.
            if (d.kind == HALL_DG_ACK) continue;
            {
                // The datagram is stored before its acknowledgement goes out. A sender that waited
                // for the answer is therefore sure to find its message in Got. The lock ends with
                // this block and is not held while sending.
                std::lock_guard<std::mutex> lock(m_mu);
                m_got.push_back(d);
            }
            if (d.kind == HALL_DG_COPYDATA) {
                Bytes ack(24, 0);
                PutWord(ack, 0, HALL_DG_ACK);
                PutWord(ack, 8, 1);
                // The word at 16 is sent back as it came, so that the answer belongs to this one
                // send.
                PutWord(ack, 16, GetWord(b, 16));
                PlatHallSendRaw(m_fd, ack.data(), ack.size());
            }
        }
    }
    int m_fd = -1;
    int m_client = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_reader;
    std::mutex m_mu;
    std::vector<Dg> m_got;
};

// The application as the game derives it, with its pauses, spawns and
// closing of the main window written down instead of done.
class CTestApp : public CGameFrameApp {
public:
    // 21670 is the port expected from lines that give none. The last two numbers are the version
    // that the check compares: a server answering 2 and 1 lets the start go on, one answering 2
    // and 5 asks for an update.
    CTestApp() : CGameFrameApp("pavu", 21670, 2, 1) {}
    int GetSeatCount() override { return 4; }
    CServerConnection* GetServerLink() override { return &m_link; }
    // The pause on the fake clock: time moves, nothing waits.
    void PauseUiThread(DWORD dwMs) override {
        pauses.push_back(dwMs);
        // Without a clock the pause is only written down. With one, the tick count moves by
        // exactly the pause, which the failure tests measure.
        if (pClock != nullptr) pClock->AdvanceMs(dwMs);
    }
    CFakeClock* pClock = nullptr;
    BOOL SpawnProgram(const std::vector<std::string>& argv) override {
        spawns.push_back(argv);
        // Reports success, so the callers go on as if the program had really started.
        return TRUE;
    }
    void CloseMainWindow() override { ++nCloses; }
    // Texts as no command line can give them (its fields never hold '|').
    void PutTexts(const char* pszHost, const char* pszName) {
        m_strServerHost = pszHost;
        m_strGameName = pszName;
    }
    // The own entry the enter request carries; the hall's start data are not part of these tests.
    using CGameFrameApp::FindUserRecord;
    // The using line above keeps the base's other overloads of this name visible, which an
    // override alone would hide. The same holds for PlayerRecordToEntry below.
    BOOL FindUserRecord(DWORD, DWORD* pdwWord0, DWORD* pdwWord1) override {
        *pdwWord0 = 0;
        *pdwWord1 = 0;
        return TRUE;
    }
    using CGameFrameApp::PlayerRecordToEntry;
    BOOL PlayerRecordToEntry(DWORD, BYTE* pEntry) override {
        // The caller's buffer must hold a full PLAYER_ENTRY_SIZE, as all of it is cleared.
        memset(pEntry, 0, PLAYER_ENTRY_SIZE);
        return TRUE;
    }
    std::vector<DWORD> pauses;
    std::vector<std::vector<std::string>> spawns;
    int nCloses = 0;
    CServerConnection m_link{nullptr, 0, 0, 0};
};

// The two texts are borrowed pointers: in the table they point to literals or to strings of the
// test, from ParseLine to its static strings.
struct Parsed {
    int nGameId;
    const char* host;
    DWORD dwUser;
    int nTable, nSeat, nLookOn, nRelaunch;
    const char* name;
    int nPort;
    DWORD dwOptions, dwTypes, dwFlags3;
};

// Runs one line through a fresh application. The result is good only until the next call, which
// overwrites the static strings that host and name point to.
Parsed ParseLine(const char* pszLine, BOOL* pbOk) {
    PlatSetCommandLineText(pszLine);
    CTestApp app;
    *pbOk = app.CheckStartedFromHall();
    // Static, because the application and its texts are gone when the function returns while the
    // result still points to these copies.
    static std::string s_host;
    static std::string s_name;
    s_host = app.GetServerHost().GetString();
    s_name = app.GetGameName().GetString();
    return Parsed{app.GetGameId() == 0 ? 0 : static_cast<int>(app.GetGameId()),
                  s_host.c_str(),
                  app.GetMyUserId(),
                  app.GetTableNo(),
                  app.GetMySeat(),
                  app.IsLookOn(),
                  app.IsRelaunchStart(),
                  s_name.c_str(),
                  app.GetServerPort(),
                  app.GetRoomOptions(),
                  app.GetRoomTypeFlags(),
                  app.GetRoomFlags3()};
}

class AppStartup : public ::testing::Test {
protected:
    void SetUp() override {
        // No box appears in these tests: its text and type are kept and the preset answer is
        // returned at once. The hook holds this fixture's address, so TearDown must take it away
        // before the fixture goes.
        SetMessageBoxHook([this](const char* text, const char*, UINT type) {
            boxes.emplace_back(text);
            boxTypes.push_back(type);
            return answer;
        });
    }
    void TearDown() override {
        SetMessageBoxHook({});
        // The command line belongs to the whole process, so a line left here would be seen by the
        // next test.
        PlatSetCommandLineText("");
    }
    std::vector<std::string> boxes;
    std::vector<UINT> boxTypes;
    int answer = IDNO;
};

TEST_F(AppStartup, CommandLineFields) {
    mjtest::CLogCapture log;
    std::string s_name63;
    for (int i = 0; i < 63; ++i) s_name63 += "名";
    const std::string s_longLine =
        "1|aaaaaaaaaabbbbbbbbbbccccccccccdddddddddd|0|0|0|0|0|0|0|0|" + s_name63 + "名名名名名名名";
    // By position the fields are 1 game, 2 host, 6 user, 7 table, 8 seat, 9 look-on, 10 relaunch,
    // 11 name, 12 port and 13 to 15 the room's words. Nine fields are enough; what is left out, or
    // a port that is no number, takes its default, and fields after the fifteenth are ignored.
    struct Case {
        const char* line;
        Parsed want;
    } cases[] = {
        {"31|10.0.0.7|200|0|5|1001|3|2|0", {31, "10.0.0.7", 1001, 3, 2, 0, 0, "", 21670, 0, 0, 0}},
        {"31|h|200|0|5|1001|3|2|1|0|Pavu|0", {31, "h", 1001, 3, 2, 1, 0, "Pavu", 21670, 0, 0, 0}},
        {"\"31|h|200|0|5|1001|3|2|0|1|Pavu|9000|7|8|9\"", {31, "h", 1001, 3, 2, 0, 1, "Pavu", 9000, 7, 8, 9}},
        {"31|h|200|0|5|1001|3|2|0|1|Pavu|9000|7|8|9|extra|more",
         {31, "h", 1001, 3, 2, 0, 1, "Pavu", 9000, 7, 8, 9}},
        // Quotes only around the whole line are removed.
        {"31|\"h\"|200|0|5|1001|3|2|0", {31, "\"h\"", 1001, 3, 2, 0, 0, "", 21670, 0, 0, 0}},
        // Numbers as atoi reads them; an empty field is an empty text.
        {"x|h|2a|0|5|12ab|-1|q|0|||abc", {0, "h", 12, -1, 0, 0, 0, "", 21670, 0, 0, 0}},
        // A host of 40 bytes keeps 31; a name of 70 double-byte characters keeps 63 (126 bytes).
        {s_longLine.c_str(),
         {1, "aaaaaaaaaabbbbbbbbbbccccccccccd", 0, 0, 0, 0, 0, s_name63.c_str(), 21670, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        BOOL bOk = FALSE;
        Parsed p = ParseLine(c.line, &bOk);
        ASSERT_TRUE(bOk);
        EXPECT_EQ(p.nGameId, c.want.nGameId);
        EXPECT_STREQ(p.host, c.want.host);
        EXPECT_EQ(p.dwUser, c.want.dwUser);
        EXPECT_EQ(p.nTable, c.want.nTable);
        EXPECT_EQ(p.nSeat, c.want.nSeat);
        EXPECT_EQ(p.nLookOn, c.want.nLookOn);
        EXPECT_EQ(p.nRelaunch, c.want.nRelaunch);
        EXPECT_STREQ(p.name, c.want.name);
        EXPECT_EQ(p.nPort, c.want.nPort);
        EXPECT_EQ(p.dwOptions, c.want.dwOptions);
        EXPECT_EQ(p.dwTypes, c.want.dwTypes);
        EXPECT_EQ(p.dwFlags3, c.want.dwFlags3);
    }
    // None of these lines, however odd its numbers, may lead to the question about the hall.
    EXPECT_TRUE(boxes.empty());
}

TEST_F(AppStartup, WithoutTheHallTheQuestionIsAskedAndTheHallStartedOnYes) {
    mjtest::CLogCapture log;
    // The hall's program as qorb.ini names it.
    log.Folder().Write("ZiraZeva.exe", "#!/bin/sh\n");
    log.Folder().Write("qorb.ini", "[SYSTEM]\r\nExePath=" + log.Folder().Win("ZiraZeva.exe") + "\r\n");
    // Makes this folder the one in which qorb.ini is looked up. The setting is shared by the
    // process and is taken back at the end of the test.
    SetSystemFolderForTests(log.Folder().WinPath().c_str());
    for (int nAnswer : {IDNO, IDYES}) {
        answer = nAnswer;
        boxes.clear();
        PlatSetCommandLineText("31|h|200|0|5|1001|3|2");  // eight fields
        CTestApp app;
        EXPECT_FALSE(app.CheckStartedFromHall());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], "该程序必须从游戏大厅中启动,是否启动游戏大厅？\r\n\r\n(dazoz2.0)");
        EXPECT_EQ(boxTypes[0], MB_YESNO | MB_ICONINFORMATION);
        if (nAnswer == IDYES) {
            ASSERT_EQ(app.spawns.size(), 1u);
            // The ini file holds the path in Windows form, but the spawn must get the path on
            // disk, and no further arguments.
            EXPECT_EQ(app.spawns[0], std::vector<std::string>{log.Folder().Disk("ZiraZeva.exe")});
        } else {
            EXPECT_TRUE(app.spawns.empty());
        }
    }
    // A hall path that is a folder, or nothing, starts nothing.
    log.Folder().Write("qorb.ini", "[SYSTEM]\r\nExePath=" + log.Folder().WinPath() + "\r\n");
    {
        // StartHall is called directly here, so that only its own check of the path decides and no
        // question comes first.
        CTestApp app;
        app.StartHall();
        EXPECT_TRUE(app.spawns.empty());
    }
    SetSystemFolderForTests(nullptr);
}

TEST_F(AppStartup, RelaunchLineParsesBackToTheSameFields) {
    mjtest::CLogCapture log;
    PlatSetCommandLineText("\"31|10.0.0.7|200|9|5|1001|3|2|1|0|Pavu 麻将|9000|7|8|9\"");
    CTestApp app;
    ASSERT_TRUE(app.CheckStartedFromHall());
    app.RelaunchGame();
    ASSERT_EQ(app.spawns.size(), 1u);
    ASSERT_EQ(app.spawns[0].size(), 2u);
    // The program's own path on disk, as the system starts it.
    EXPECT_EQ(app.spawns[0][0].find('\\'), std::string::npos) << app.spawns[0][0];
    EXPECT_EQ(app.spawns[0][0].front(), '/') << app.spawns[0][0];
    // Two fields differ from the first line: look-on goes from 1 to 0 and relaunch from 0 to 1.
    // The rest, with the blank in the name, must come through unchanged.
    EXPECT_EQ(app.spawns[0][1], "\"31|10.0.0.7|200|9|5|1001|3|2|0|1|Pavu 麻将|9000|7|8|9\"");
    BOOL bOk = FALSE;
    Parsed p = ParseLine(app.spawns[0][1].c_str(), &bOk);
    ASSERT_TRUE(bOk);
    EXPECT_EQ(p.nLookOn, 0);
    EXPECT_EQ(p.nRelaunch, 1);
    EXPECT_STREQ(p.name, "Pavu 麻将");
    EXPECT_EQ(p.nPort, 9000);
    EXPECT_EQ(p.dwFlags3, 9u);

    // A quote in a text field would change the line's fields: no relaunch.
    PlatSetCommandLineText("31|h\"x|200|9|5|1001|3|2|1|0|Pavu|9000");
    CTestApp quoted;
    // Reading such a line still works, because only quotes around the whole line have a meaning.
    // The refusal comes when the new line is built.
    ASSERT_TRUE(quoted.CheckStartedFromHall());
    quoted.RelaunchGame();
    EXPECT_TRUE(quoted.spawns.empty());
    // Nor a separator or a quote in either text, however it got there.
    for (const char* bad : {"a|b", "a\"b"}) {
        SCOPED_TRACE(bad);
        // Each bad text is tried once as the host and once as the name, with a harmless text in
        // the other place.
        for (bool bHost : {true, false}) {
            CTestApp odd;
            ASSERT_TRUE(odd.CheckStartedFromHall());
            odd.PutTexts(bHost ? bad : "h", bHost ? "Pavu" : bad);
            EXPECT_STREQ(odd.BuildRelaunchLine(), "");
            odd.RelaunchGame();
            EXPECT_TRUE(odd.spawns.empty());
        }
    }

    app.StartSelfWithArgs("--replay a.rep");
    ASSERT_EQ(app.spawns.size(), 2u);
    // The arguments arrive as one string and are not split at the blank, and the program path is
    // the same as for the relaunch.
    EXPECT_EQ(app.spawns[1], (std::vector<std::string>{app.spawns[0][0], "--replay a.rep"}));
}

TEST_F(AppStartup, TheRelaunchFlagStartsTheProgramAgainAtExitOnce) {
    mjtest::CLogCapture log;
    PlatSetCommandLineText("\"31|10.0.0.7|200|9|5|1001|3|2|1|0|Pavu|9000|7|8|9\"");
    {
        CTestApp app;
        ASSERT_TRUE(app.CheckStartedFromHall());
        // The flag only notes the wish. The start happens in ExitInstance, and the second call
        // below shows that it is used up there.
        app.SetRelaunchOnExit(TRUE);
        EXPECT_TRUE(app.spawns.empty()) << "nothing starts before the end";
        app.ExitInstance();
        ASSERT_EQ(app.spawns.size(), 1u);
        EXPECT_EQ(app.spawns[0][1], "\"31|10.0.0.7|200|9|5|1001|3|2|0|1|Pavu|9000|7|8|9\"");
        app.ExitInstance();
        EXPECT_EQ(app.spawns.size(), 1u) << "a second end starts nothing more";
    }
    // Without the flag the end starts nothing.
    CTestApp plain;
    ASSERT_TRUE(plain.CheckStartedFromHall());
    plain.ExitInstance();
    EXPECT_TRUE(plain.spawns.empty());
}

// The hall channel's own lines land in the program's log: a descriptor it
// refuses while the command line is read, and a bad datagram its reader
// thread drops later.
TEST_F(AppStartup, TheHallChannelWritesToTheProgramLog) {
    auto lineLike = [](const mjtest::CSocketLogCapture& log, const std::string& needle) {
        for (const std::string& line : log.Messages())
            if (line.find(needle) != std::string::npos) return true;
        return false;
    };
    {
        mjtest::CSocketLogCapture log;
        // A pipe end is an open descriptor but no socket, so the channel has to refuse it by its
        // kind and not because the number is invalid.
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        const std::string line = "31|h|200|" + std::to_string(pipeFds[0]) + "|5|1001|3|2|0";
        PlatSetCommandLineText(line.c_str());
        {
            CTestApp app;
            // A refused descriptor does not stop the start: the line still counts as coming from
            // the hall.
            EXPECT_TRUE(app.CheckStartedFromHall());
        }
        close(pipeFds[0]);
        close(pipeFds[1]);
        EXPECT_TRUE(lineLike(
            log, "hall channel: descriptor " + std::to_string(pipeFds[0]) + " is no sequenced-packet socket"))
            << log.Text();
        // This block has no CTestHall whose destructor would do it, and the capture ends with the
        // block, so the callback must go here.
        PlatSetHallLog(nullptr);
    }
    {
        mjtest::CSocketLogCapture log;
        // Declared after the log, so it is destroyed first and takes the log callback away while
        // the capture still exists.
        CTestHall hall;
        const std::string line = "31|h|200|" + std::to_string(hall.ClientEnd()) + "|5|1001|3|2|0";
        PlatSetCommandLineText(line.c_str());
        CTestApp app;
        ASSERT_TRUE(app.CheckStartedFromHall());
        ASSERT_NE(PlatGetHallWindow(), nullptr);
        // A bare head of 24 bytes with nothing behind it, so the unknown kind is the only thing to
        // object to.
        Bytes dg(24, 0);
        PutWord(dg, 0, 77);  // no kind the channel knows
        PutWord(dg, 4, 1);
        ASSERT_TRUE(hall.Send(dg));
        bool logged = false;
        // The line is written by the channel's reader thread at a time of its own, so the test
        // asks again every 20 ms, for ten seconds at most.
        for (int i = 0; i < 500 && !logged; ++i) {
            logged = lineLike(log, "hall channel: a datagram of unknown kind 77 (code 1) dropped");
            if (!logged) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_TRUE(logged) << log.Text();
    }
}

TEST_F(AppStartup, OfflineNeedsNoHallAndNoServer) {
    mjtest::CSocketLogCapture log;
    PlatSetCommandLineText("");
    CTestApp app;
    // Must be set before InitInstance: with an empty command line the start would otherwise end in
    // the question about the hall.
    app.SetOffline(TRUE);
    EXPECT_TRUE(app.InitInstance());
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(app.m_link.IsConnected());
    EXPECT_TRUE(app.EnterRoom());
    // The communication thread runs even without a server. It is there from InitInstance until
    // ExitInstance, after which the getter gives null again.
    EXPECT_NE(MJ_GetCommThread(), nullptr);
    app.ExitInstance();
    EXPECT_EQ(MJ_GetCommThread(), nullptr);
}

TEST_F(AppStartup, SocketStartFailureEndsWithItsBox) {
    mjtest::CSocketLogCapture log;
    CTestApp app;
    // Offline, so that neither the hall nor a server can be the reason for the failure and the
    // socket start alone decides.
    app.SetOffline(TRUE);
    PlatFailSocketInitForTest(TRUE);
    EXPECT_FALSE(app.InitInstance());
    // Switched back straight after the call, as the setting holds for the whole process and would
    // fail later tests too.
    PlatFailSocketInitForTest(FALSE);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Windows通信端口初始化失败。");
    EXPECT_EQ(boxTypes[0], MB_ICONHAND);
    app.ExitInstance();
}

// ---------------------------------------------------------------- failure table

constexpr char kGreeting[] = "MJ-TEST-GREETING-v1";

// Two digits for each byte, the high half first, so a byte 0x1f gives "1f".
std::string HexKey() {
    static const char d[] = "0123456789abcdef";
    std::string s;
    for (BYTE b : nettest::kTestKey) {
        s += d[b >> 4];
        s += d[b & 15];
    }
    return s;
}

class StartupFailures : public AppStartup {
protected:
    void SetUp() override {
        AppStartup::SetUp();
        m_log = std::make_unique<mjtest::CSocketLogCapture>();
        // The application reads its greeting and key from here. They must be those of the test
        // peer, or the peer could not read the messages sent to it.
        m_log->Folder().Write("netlink.ini", std::string("[LINK]\r\nGreeting=") + nettest::kTestGreeting +
                                                 "\r\nKey2=" + HexKey() + "\r\n");
        m_log->Folder().Write("ZiraZeva.exe", "");
        m_log->Folder().Write("qorb.ini",
                              "[SYSTEM]\r\nExePath=" + m_log->Folder().Win("ZiraZeva.exe") + "\r\n");
        SetSystemFolderForTests(m_log->Folder().WinPath().c_str());
    }
    void TearDown() override {
        // The folder belongs to the log capture, so the system folder is reset before the capture
        // is destroyed. The base's TearDown comes last, mirroring SetUp.
        SetSystemFolderForTests(nullptr);
        m_log.reset();
        AppStartup::TearDown();
    }
    // Twelve fields: the hall's descriptor is the fourth and the port the last, so the room's
    // words keep their defaults.
    void SetLine(int nHallFd, WORD wPort) {
        PlatSetCommandLineText(
            ("31|127.0.0.1|200|" + std::to_string(nHallFd) + "|5|1001|3|2|0|0|Pavu|" + std::to_string(wPort))
                .c_str());
    }
    // The box's text once the communication thread has taken it.
    static std::string BoxText(CGameCommThread* pThread, const char* pszWant) {
        // The thread takes the text over in its own time, so it is asked for up to 500 times. The
        // event is never set and only serves as a pause of 10 ms between two looks.
        for (int i = 0; i < 500; ++i) {
            std::string s = pThread->GetDialog()->GetText().GetString();
            if (s == pszWant) return s;
            CEvent never;
            never.Wait(10);
        }
        // After the last try the text found is returned as it is, so a failing comparison shows
        // what the box really said.
        return pThread->GetDialog()->GetText().GetString();
    }
    std::unique_ptr<mjtest::CSocketLogCapture> m_log;
};

TEST_F(StartupFailures, EachFailureShowsItsTextPausesAndTellsTheHall) {
    const char* kNoServer = "无法连接游戏服务器，请稍后再试。";
    const char* kUpdate = "您的游戏程序需要更新。";
    const char* kBusy = "服务器繁忙，请稍候再试。";
    WORD wClosedPort = 0;
    {
        // The peer is opened only to get a port number from the system and closed again at the end
        // of the block, so a connect to that port finds no listener.
        CRawPeer gone;
        wClosedPort = gone.Port();
    }
    struct Case {
        const char* name;
        bool bPeer;      // a server listens
        bool bProxy;     // the hall's settings name a proxy that is not there
        DWORD dwResult;  // the version answer
        Bytes body;
        const char* text;  // "" : the proxy text
        DWORD dwPause;
        DWORD dwNewMinor;
        // Only the case of no kind gives another value, 0. Its proxy is still asked for, so the
        // start must fail and must not go round the proxy.
        int nSock = 3;  // the proxy's kind
    } cases[] = {
        {"no server listening", false, false, 0, {}, kNoServer, 2000, 0},
        {"a proxy that refuses", false, true, 0, {}, "", 2000, 0},
        // Asked for, but of no kind: never a direct link to the server.
        {"a proxy of no kind", true, true, 0, {}, "", 2000, 0, 0},
        {"server minor newer", true, false, 10, nettest::Words({2, 5}), kUpdate, 3000, 5},
        {"no body", true, false, 10, {}, kBusy, 3000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new hall for each case, so that exactly one datagram can be expected further down.
        CTestHall hall;
        std::unique_ptr<CRawPeer> peer;
        if (c.bPeer) peer = std::make_unique<CRawPeer>();
        SetLine(hall.ClientEnd(), peer ? peer->Port() : wClosedPort);
        m_log->Folder().Write("ZiraZeva.ini",
                              c.bProxy
                                  ? "[PROXY]\r\nNeed=1\r\nSock=" + std::to_string(c.nSock) +
                                        "\r\nHost=127.0.0.1\r\nPort=" + std::to_string(wClosedPort) + "\r\n"
                                  : "[OTHER]\r\nx=1\r\n");
        std::future<void> server;
        // With a proxy set nobody may reach the server, so no thread waits for a connection there.
        // The peer then only listens, and its backlog is looked at afterwards.
        if (peer && !c.bProxy) {
            // The peer needs its own thread, because InitInstance keeps this one busy until the
            // answer comes. The lambda holds references, and the future declared after the peer
            // waits for it in its destructor, so the peer lives long enough even if an assertion
            // leaves early.
            server = std::async(std::launch::async, [&] {
                std::string greeting;
                PeerMessage m;
                // Each step runs only if the one before it worked, and the answer repeats the
                // sequence number of the request it belongs to.
                if (peer->Accept() && peer->ReadGreeting(&greeting) && peer->ReadMessage(&m))
                    peer->SendMessage(YSK_PIECE_REPLY, m.dwSeq, c.dwResult, c.body, YSK_STEP_CIPHER);
            });
        }
        CTestApp app;
        app.pClock = &m_log->Clock();
        const DWORD dwStart = GetTickCount();
        EXPECT_FALSE(app.InitInstance());
        // The tick count comes from the fake clock, which moves only through PauseUiThread, so the
        // difference is the pause to the millisecond and no real time is spent.
        EXPECT_EQ(GetTickCount() - dwStart, c.dwPause);
        if (server.valid()) server.get();
        // The thread outlives the failed start, since it shows the box. It ends with ExitInstance
        // at the bottom of the loop.
        ASSERT_NE(MJ_GetCommThread(), nullptr);
        std::string want = c.text;
        if (want.empty()) want = "无法连接代理服务器【127.0.0.1】，请检查设置是否正确。";
        EXPECT_EQ(BoxText(MJ_GetCommThread(), want.c_str()), want);
        EXPECT_TRUE(MJ_GetCommThread()->GetDialog()->IsShown());
        EXPECT_EQ(app.pauses, std::vector<DWORD>{c.dwPause});
        // A connect that had been made would be waiting in the backlog already.
        if (peer && c.bProxy) {
            EXPECT_FALSE(peer->Accept(100));
        }
        // The exit notice reached the hall, for window 0.
        std::vector<CTestHall::Dg> got = hall.Got();
        // No waiting is needed: the hall stores a message before it acknowledges it, so the notice
        // is in the list once its send has returned.
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].kind, HALL_DG_COPYDATA);
        EXPECT_EQ(got[0].code, HC_GAME_EXIT);
        EXPECT_EQ(got[0].w, 0u);
        ASSERT_GE(got[0].bytes.size(), HALL_EXIT_NOTICE_SIZE);
        EXPECT_EQ(GetWord(got[0].bytes, 0), 0u);     // main window
        EXPECT_EQ(GetWord(got[0].bytes, 4), 1001u);  // own user
        // The newer minor number goes to the hall: 5 where the server answered 2 and 5, and 0
        // where there was no answer or one without a body.
        EXPECT_EQ(GetWord(got[0].bytes, 32), c.dwNewMinor);
        app.ExitInstance();
    }
    // The proxy's host, user and password stay out of the log.
    EXPECT_EQ(m_log->Text().find("127.0.0.1"), std::string::npos);
}

TEST_F(StartupFailures, EnterRefusedShowsTheTextPausesAndClosesTheWindow) {
    CTestHall hall;
    CRawPeer peer;
    SetLine(hall.ClientEnd(), peer.Port());
    m_log->Folder().Write("ZiraZeva.ini", "[OTHER]\r\nx=1\r\n");
    const char* kRefusal = "房间已满。";
    auto server = std::async(std::launch::async, [&] {
        std::string greeting;
        PeerMessage m;
        if (!peer.Accept() || !peer.ReadGreeting(&greeting) || !peer.ReadMessage(&m)) return;
        // The same result code as in the update case, but with the version the application was
        // built with, so the check passes and the start goes on.
        peer.SendMessage(YSK_PIECE_REPLY, m.dwSeq, 10, nettest::Words({2, 1}), YSK_STEP_CIPHER);
        // The second message is the request to enter, sent by EnterRoom below.
        if (!peer.ReadMessage(&m)) return;
        // The terminating zero is sent along, as the body carries the text as a C string. The text
        // in the box must be the server's own, not one of the fixed ones.
        Bytes text(kRefusal, kRefusal + strlen(kRefusal) + 1);
        peer.SendMessage(YSK_PIECE_REPLY, m.dwSeq, 60031, text, YSK_STEP_CIPHER);
    });
    CTestApp app;
    app.pClock = &m_log->Clock();
    ASSERT_TRUE(app.InitInstance());
    // No pause up to here, so the single one of 2000 found later comes from the refused entry.
    EXPECT_TRUE(app.pauses.empty());
    EXPECT_FALSE(app.EnterRoom());
    server.get();
    EXPECT_EQ(BoxText(MJ_GetCommThread(), kRefusal), kRefusal);
    EXPECT_EQ(app.pauses, std::vector<DWORD>{2000});
    // The window is asked to close exactly once, while the communication thread still runs to show
    // the box.
    EXPECT_EQ(app.nCloses, 1);
    app.ExitInstance();
}

}  // namespace
