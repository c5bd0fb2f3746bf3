/*
 * Checks the dated log files by writing through the logging functions and reading the resulting
 * file back as raw bytes. The fixture fixes the local time, which makes the stamp at the start of
 * a line and the date in the file name predictable. Lines are appended, so a test that loops over
 * cases deletes the file before each one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/Paths.h"
#include "testsupport/LogCapture.h"
#include "util/YskUtil.h"

namespace fs = std::filesystem;

namespace {

// Tests that do not call InitLog still expect file output ending in CRLF, so they depend on those
// options being in force once the fixture is built.
class LogTest : public ::testing::Test {
protected:
    std::string Day(const char* ymd) { return m_log.Read(std::string("Game") + ymd + ".log"); }

    mjtest::CSocketLogCapture m_log{"Game", 2024, 1, 31, 9, 5, 7};
    // Must stay below m_log: members are initialised in declaration order, and this one reads the
    // folder from it.
    const fs::path m_dir = m_log.Folder().Path();
};

TEST_F(LogTest, LineFormatFollowsOptions) {
    struct Case {
        const char* name;
        DWORD options;
        const char* expected;  // contents of Game20240131.log, nullptr: no file
    };
    // The option word 0xA001D has to act like CRLF and file together, while 0x1 alone produces no
    // file.
    const Case cases[] = {
        {"crlf and file", LOG_OPT_CRLF | LOG_OPT_FILE, "2024/01/31  09:05:07  hello 42\r\n"},
        {"framework start-up word", 0xA001D, "2024/01/31  09:05:07  hello 42\r\n"},
        {"file without crlf", LOG_OPT_FILE, "2024/01/31  09:05:07  hello 42"},
        {"no file bit", LOG_OPT_CRLF, nullptr},
        {"no effective bit", 0x1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(m_dir / "Game20240131.log");
        InitLog(nullptr, c.options);
        WriteLog("hello %d", 42);
        if (c.expected == nullptr) {
            EXPECT_FALSE(fs::exists(m_dir / "Game20240131.log"));
        } else {
            EXPECT_EQ(Day("20240131"), c.expected);
        }
    }
}

TEST_F(LogTest, LinesBeforeAndAfterMidnightGoToTheirOwnDays) {
    m_log->SetLocalTime(2024, 1, 31, 23, 59, 59);
    WriteLog("before");
    // One second crosses both the day and the month, so the file must be picked from the time of
    // each write, not once at start-up.
    m_log->AdvanceSeconds(1);
    WriteLog("after");
    EXPECT_EQ(Day("20240131"), "2024/01/31  23:59:59  before\r\n");
    EXPECT_EQ(Day("20240201"), "2024/02/01  00:00:00  after\r\n");
}

TEST_F(LogTest, LinesAreAppendedToExistingFile) {
    {
        // Binary mode keeps "\r\n" as written. The inner block closes the stream, so its text is
        // on disk before the logger appends.
        std::ofstream out(m_dir / "Game20240131.log", std::ios::binary);
        out << "older\r\n";
    }
    WriteLogLine("one");
    WriteLogLine("two");
    EXPECT_EQ(Day("20240131"), "older\r\n2024/01/31  09:05:07  one\r\n2024/01/31  09:05:07  two\r\n");
}

TEST_F(LogTest, LongMessageIsCutWithoutSplittingACharacter) {
    const std::string prefix = "2024/01/31  09:05:07  ";
    struct Case {
        const char* name;
        std::string message;
        std::string kept;
    };
    const std::string gbkChar = "\xd6\xd0";
    std::string gbk;
    for (int i = 0; i < 2100; ++i) gbk += gbkChar;  // 4200 bytes
    std::string odd = "a";
    for (int i = 0; i < 2100; ++i) odd += gbkChar;  // 3999th byte is a trail byte
    // At most 3999 message bytes are kept, not counting stamp and CRLF. In gbk, byte 3999 is the
    // first half of a character, so the cut falls back to 3998. In odd, the leading 'a' shifts the
    // pairs by one, byte 3999 completes a character and all 3999 stay.
    const Case cases[] = {
        {"exact limit", std::string(3999, 'a'), std::string(3999, 'a')},
        {"ascii", std::string(5000, 'b'), std::string(3999, 'b')},
        {"lead byte at the limit", gbk, gbk.substr(0, 3998)},
        {"trail byte at the limit", odd, odd.substr(0, 3999)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(m_dir / "Game20240131.log");
        WriteLog("%s", c.message.c_str());
        EXPECT_EQ(Day("20240131"), prefix + c.kept + "\r\n");
    }
}

TEST_F(LogTest, WriteLogLineCutsTextThatWouldOverflowTheLine) {
    std::string text(10000, 'z');
    WriteLogLine(text.c_str());
    std::string got = Day("20240131");
    ASSERT_GE(got.size(), 2u);
    // Only an upper bound is checked here, but the line end must survive the cut, so room for it
    // has to be kept when the text is shortened.
    EXPECT_LE(got.size(), 4095u);
    EXPECT_EQ(got.substr(got.size() - 2), "\r\n");
}

TEST_F(LogTest, UnwritableFolderLosesTheLineQuietly) {
    // Two folder levels are absent, and the logger must not create them.
    SetModuleFolderForTests((m_dir / "missing" / "deeper").c_str());
    WriteLog("lost");
    EXPECT_FALSE(fs::exists(m_dir / "missing"));
}

TEST_F(LogTest, ConcurrentWritersNeverInterleave) {
    constexpr int kLines = 400;
    auto writer = [](char tag) {
        std::string body(300, tag);
        for (int i = 0; i < kLines; ++i) WriteLog("%s %d", body.c_str(), i);
    };
    std::thread a(writer, 'a');
    std::thread b(writer, 'b');
    a.join();
    // Both writers must be finished before the file is read and counted.
    b.join();

    std::string all = Day("20240131");
    int counts[2] = {0, 0};
    size_t pos = 0;
    while (pos < all.size()) {
        size_t end = all.find("\r\n", pos);
        ASSERT_NE(end, std::string::npos);
        std::string line = all.substr(pos, end - pos);
        pos = end + 2;
        // The stamp takes 22 bytes: 10 for the date, 8 for the time and two double spaces. The tag
        // therefore sits at index 22, and the 300 equal letters after it show that no other line
        // broke in.
        ASSERT_EQ(line.compare(0, 22, "2024/01/31  09:05:07  "), 0) << line;
        char tag = line[22];
        // This must stop the test on a foreign letter, since tag - 'a' indexes a two-element array
        // below.
        ASSERT_TRUE(tag == 'a' || tag == 'b') << line;
        ASSERT_EQ(line.compare(22, 300, std::string(300, tag)), 0) << line;
        ++counts[tag - 'a'];
    }
    EXPECT_EQ(counts[0], kLines);
    EXPECT_EQ(counts[1], kLines);
}

}  // namespace
