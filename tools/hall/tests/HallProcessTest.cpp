// mjhall and a probe client built on the client's hall code, as two
// processes on the real channel: every record both ways, the faults the hall
// makes on request, and the client seeing the hall's window go. With
// stand-in clients: the hall logs the end of a client started again on its
// channel and ends with that one's status.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "testsupport/ChildProcess.h"
#include "testsupport/TempFolder.h"

namespace {

class HallProcess : public ::testing::Test {
protected:
    void SetUp() override {
        FILE* f = fopen(m_dir.Disk("netlink.ini").c_str(), "w");
        fputs("[HALL]\nStartDataKey=c269f72d52a4f9f18a1dcac8897a3f2a\n", f);
        fclose(f);
        setenv("MJ_HALL_PROBE_SETTINGS", m_dir.Disk("netlink.ini").c_str(), 1);
        setenv("MJ_SYSTEM_DIR", m_dir.Disk("system").c_str(), 1);
    }
    // Runs the hall with the probe (or another client) to their end; answers
    // the hall's status.
    int Run(const std::string& fault, const std::string& client = HALL_PROBE,
            const std::string& scenario = HALL_SCENARIO_DIR "/fixtures/hall_exchange.ini") {
        std::vector<std::string> argv = {HALL_PROGRAM,
                                         "--scenario",
                                         scenario,
                                         "--client",
                                         client,
                                         "--settings",
                                         m_dir.Disk("netlink.ini"),
                                         "--root",
                                         m_dir.Disk("root"),
                                         "--log",
                                         m_dir.Disk("hall.jsonl")};
        if (!fault.empty()) {
            argv.push_back("--fault");
            argv.push_back(fault);
        }
        CChildProcess hall;
        EXPECT_TRUE(hall.Start(argv, m_dir.Disk("output.txt").c_str()));
        EXPECT_FALSE(hall.IsRunning(30000)) << "the hall ends with its client";
        const int status = hall.ExitStatus();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string HallLog() { return m_dir.Read("hall.jsonl"); }
    // The statuses of the hall's "client ended" lines, in order.
    std::vector<int> ClientEnds() {
        std::vector<int> ends;
        const std::string log = HallLog(), mark = "{\"event\":\"client ended\",\"status\":";
        for (size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1))
            ends.push_back(atoi(log.c_str() + at + mark.size()));
        return ends;
    }
    std::string Output() { return m_dir.Read("output.txt"); }
    static bool Has(const std::string& text, const std::string& line) {
        return text.find(line + "\n") != std::string::npos;
    }

    mjtest::CTempFolder m_dir;
};

TEST_F(HallProcess, EveryRecordBothWaysThenTheHallCloses) {
    EXPECT_EQ(Run(""), 0) << Output();
    const std::string out = Output(), log = HallLog();
    // The client's side.
    EXPECT_TRUE(Has(out, "{\"start\":1,\"seats\":3,\"texts\":2,\"levels\":3}")) << out;
    EXPECT_NE(out.find("{\"roomuser\":3001,"), std::string::npos) << out;
    EXPECT_TRUE(Has(out, "{\"leave\":1002,\"seat\":3}")) << out;
    EXPECT_TRUE(Has(out, "{\"left\":1002}")) << out;
    EXPECT_TRUE(Has(out, "{\"show\":1000}")) << out;
    EXPECT_TRUE(Has(out, "{\"code\":13,\"handled\":1}")) << out;
    EXPECT_TRUE(Has(out, "{\"sign\":\"sign-abc123\"}")) << out;
    EXPECT_TRUE(Has(out, "{\"moved\":1}")) << out;
    EXPECT_TRUE(Has(out, "{\"exit\":1}")) << out;
    EXPECT_TRUE(Has(out, "{\"hall\":\"gone\"}")) << out;
    // The hall's side.
    EXPECT_NE(log.find("{\"post\":37125,"), std::string::npos) << log;  // window ready
    EXPECT_NE(log.find(",\"l\":5}"), std::string::npos) << "table number with it: " << log;
    EXPECT_NE(log.find("{\"post\":37132,"), std::string::npos) << log;  // sign query
    EXPECT_NE(log.find("{\"code\":11,"), std::string::npos) << log;
    EXPECT_NE(
        log.find("\"user\":1001,\"game\":31,\"room\":200,\"cmd\":1,\"text\":\"https://pay.example/page\"}"),
        std::string::npos)
        << log;
    EXPECT_NE(log.find("\"len\":176,\"mode\":2,\"user\":1001,\"game\":31,\"room\":200,\"table\":5,\"seat\":2,"
                       "\"target\":100}"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("\"len\":188,"), std::string::npos) << log;
    EXPECT_NE(log.find("\"user\":1001,\"table\":5,\"seat\":2,\"major\":0,\"lookon\":0,\"lost\":0,\"game\":31,"
                       "\"minor\":0,\"room\":200}"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("error"), std::string::npos) << log;
}

TEST_F(HallProcess, FaultsTheClientSurvives) {
    struct Case {
        const char* fault;
        int status;        // the probe's
        const char* seen;  // a line of the probe's output
    } cases[] = {
        {"undecipherable", 4, "{\"start\":0,\"seats\":0,\"texts\":0,\"levels\":0}"},
        {"short", 4, "{\"start\":0,\"seats\":0,\"texts\":0,\"levels\":0}"},
        {"wrong_user_sign", 0, "{\"sign\":\"\"}"},
        {"close", 0, "{\"hall\":\"gone\"}"},
    };
    for (const Case& c : cases) {
        remove(m_dir.Disk("output.txt").c_str());
        remove(m_dir.Disk("hall.jsonl").c_str());
        EXPECT_EQ(Run(c.fault), c.status) << c.fault << "\n" << Output();
        EXPECT_TRUE(Has(Output(), c.seen)) << c.fault << "\n" << Output();
        if (c.status == 4) {
            EXPECT_NE(HallLog().find("{\"code\":2,"), std::string::npos)
                << c.fault << ": the client still says it left";
        }
    }
}

TEST_F(HallProcess, LogsEachClientsEndAndEndsWithTheLast) {
    // Shell stand-ins of the client; what a first process starts ends once
    // the first has gone.
    const char* const kWaitForParent =
        "while kill -0 \"$MJ_STAND_IN_AGAIN\" 2>/dev/null; do sleep 0.05; done";
    struct Case {
        const char* name;
        std::string script;
        int status;             // the hall's
        std::vector<int> ends;  // the client ends it logs
    } cases[] = {
        {"started itself again on the channel",
         std::string("if [ -z \"$MJ_STAND_IN_AGAIN\" ]; then\n"
                     "  MJ_STAND_IN_AGAIN=$$ \"$0\" \"$@\" &\n"
                     "  exit 0\n"
                     "fi\n") +
             kWaitForParent + "\nexit 3\n",
         3,
         {0, 3}},
        {"left another program running",
         "sh -c 'while kill -0 \"$1\" 2>/dev/null; do sleep 0.05; done; exit 9' helper $$ &\nexit 4\n",
         4,
         {4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        remove(m_dir.Disk("hall.jsonl").c_str());
        m_dir.Write("client", "#!/bin/sh\n" + c.script);
        chmod(m_dir.Disk("client").c_str(), 0700);
        EXPECT_EQ(Run("", m_dir.Disk("client")), c.status) << Output();
        EXPECT_EQ(ClientEnds(), c.ends) << HallLog();
    }
}

TEST_F(HallProcess, APageTheClientOpenedNeitherDelaysTheEndNorIsEnded) {
    // A client that opens a page the way the game does (a program of 30 s
    // that outlives it, holding none of its descriptors but the standard
    // three) and exits 5. Here the hall would wait ten minutes for a client
    // started again: ending within the run's bound, with the page still
    // open, shows that it waited neither for the page nor until the cap.
    m_dir.Write("scenario.ini", mjtest::ReadWholeFile(HALL_SCENARIO_DIR "/fixtures/hall_exchange.ini") +
                                    "LastEndMs=600000\n");
    const std::string pidFile = m_dir.Disk("page.pid");
    m_dir.Write("client",
                "#!/bin/bash\n"
                "fd=$(cut -d'|' -f4 <<< \"$1\")\n"
                "( eval \"exec $fd>&-\"; exec sleep 30 ) </dev/null >/dev/null 2>&1 &\n"
                "echo $! > '" +
                    pidFile + "'\nexit 5\n");
    chmod(m_dir.Disk("client").c_str(), 0700);
    EXPECT_EQ(Run("", m_dir.Disk("client"), m_dir.Disk("scenario.ini")), 5) << Output();
    EXPECT_EQ(ClientEnds(), std::vector<int>{5}) << HallLog();
    const pid_t page = atoi(m_dir.Read("page.pid").c_str());
    ASSERT_GT(page, 0);
    const bool open = mjtest::ReadWholeFile("/proc/" + std::to_string(page) + "/comm") == "sleep\n";
    EXPECT_TRUE(open) << "the page is still open";
    if (open) kill(page, SIGKILL);
}

TEST_F(HallProcess, WaitsForAClientStartedAgainWithoutSpinning) {
    // The client starts itself again with the channel closed and exits; once
    // the hall has seen it end, the one started again notes the hall's CPU
    // time over the 2 s it lives on. CPU time, not the time on the clock: a
    // loaded machine makes the wait no dearer. A wait that looked for it
    // every few milliseconds cost about half a second.
    m_dir.Write(
        "client",
        "#!/bin/bash\n"
        "if [ -z \"$MJ_HALL\" ]; then\n"
        "  fd=$(cut -d'|' -f4 <<< \"$1\")\n"
        "  ( eval \"exec $fd>&-\"; MJ_HALL=$PPID MJ_FIRST=$$ exec \"$0\" \"$@\" ) </dev/null >/dev/null "
        "2>&1 &\n"
        "  exit 0\n"
        "fi\n"
        "while kill -0 \"$MJ_FIRST\" 2>/dev/null; do sleep 0.05; done\n"
        "cpu() { local s; read -ra s < /proc/$MJ_HALL/stat; echo $((s[13] + s[14])); }\n"
        "a=$(cpu); sleep 2; b=$(cpu)\n"
        "echo $((b - a)) > '" +
            m_dir.Disk("ticks") + "'\nexit 3\n");
    chmod(m_dir.Disk("client").c_str(), 0700);
    EXPECT_EQ(Run("", m_dir.Disk("client")), 3) << Output();
    EXPECT_EQ(ClientEnds(), (std::vector<int>{0, 3})) << HallLog();
    const std::string ticks = m_dir.Read("ticks");
    ASSERT_FALSE(ticks.empty());
    const double cpu = atof(ticks.c_str()) / static_cast<double>(sysconf(_SC_CLK_TCK));
    EXPECT_LT(cpu, 0.15) << "the hall's CPU time over a 2 s wait: " << cpu << " s";
}

}  // namespace
