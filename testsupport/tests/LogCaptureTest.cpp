/*
 * Checks the log captures from the outside: lines written through the real log call must turn up,
 * with the fixed clock's stamps, in files inside the capture's folder. The first test walks one
 * capture across midnight and then past its lifetime; the second checks the default clock and the
 * file helpers.
 */
#include "testsupport/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/base/Paths.h"
#include "util/YskUtil.h"

namespace {

TEST(LogCapture, SocketLogLinesOfTheFixedDay) {
    std::string folder;
    {
        mjtest::CSocketLogCapture log("Cap", 2023, 12, 31, 23, 59, 58);
        folder = log.Folder().Path();
        EXPECT_EQ(log.FileName(), "Cap20231231.log");
        WriteLog("one %d", 1);
        log->AdvanceSeconds(1);
        WriteLog("two");
        EXPECT_EQ(log.Text(), "2023/12/31  23:59:58  one 1\r\n2023/12/31  23:59:59  two\r\n");
        // Only lines of the fixed moment lose their stamp.
        EXPECT_EQ(log.Messages(), (std::vector<std::string>{"one 1", "2023/12/31  23:59:59  two"}));
        log.Reset();
        EXPECT_TRUE(log.Messages().empty());
        // One second after 23:59:59 on the last day of 2023, so day, month and year all roll over
        // and the line must go to a new file.
        log->AdvanceSeconds(1);
        WriteLog("next day");
        EXPECT_EQ(log.Lines("Cap20240101.log"), std::vector<std::string>{"2024/01/01  00:00:00  next day"});
    }
    EXPECT_FALSE(std::filesystem::exists(folder));
    // Afterwards the log writes no file.
    mjtest::CTempProgramFolder after;
    // The program folder is now a fresh empty one, so a log file written beside the program would
    // show up in it.
    WriteLog("nowhere");
    EXPECT_TRUE(std::filesystem::is_empty(after.Path()));
}

TEST(LogCapture, FixedMomentByDefault) {
    mjtest::CLogCapture log;
    SYSTEMTIME st;
    GetLocalTime(&st);
    EXPECT_EQ(st.wYear, 2024);
    EXPECT_EQ(st.wMonth, 3);
    EXPECT_EQ(st.wDay, 1);
    EXPECT_EQ(st.wHour, 12);
    EXPECT_EQ(st.wMinute, 0);
    EXPECT_EQ(st.wSecond, 0);
    // The 6 is the byte count of the text: two letters and two "\r\n" pairs.
    ASSERT_TRUE(PlatAppendToFile(log.Folder().Win("x.log").c_str(), "a\r\nb\r\n", 6));
    EXPECT_EQ(log.Lines("x.log"), (std::vector<std::string>{"a", "b"}));
    log.Remove("x.log");
    EXPECT_EQ(log.Read("x.log"), "");
}

}  // namespace
