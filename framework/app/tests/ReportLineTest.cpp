#include <gtest/gtest.h>

#include <string>

#include "framework/app/ReportLine.h"
#include "testsupport/TempFolder.h"

namespace {

TEST(ReportLineTest, KeysStayInOrderWithTheirKinds) {
    CReportLine line;
    EXPECT_EQ(line.Line(), "{}");
    line.Int("pid", 42);
    line.Int("neg", -7);
    line.Text("chat", "a b");
    line.Texts("none", {});
    line.Texts("users", {"7001:x", "7002:y"});
    line.Rect("window", -3, 4, 800, 600);
    EXPECT_EQ(line.Line(),
              "{\"pid\":42,\"neg\":-7,\"chat\":\"a b\",\"none\":[],\"users\":[\"7001:x\",\"7002:y\"],"
              "\"window\":[-3,4,800,600]}");
}

// Every byte a reader could take for the line's own syntax or that is not
// plain ASCII (GBK's lead and trail bytes, controls, DEL) is escaped; the
// rest stays as it is.
TEST(ReportLineTest, EscapesWhatIsNotPlainAscii) {
    const struct {
        std::string text;
        std::string escaped;
    } kCases[] = {
        {"plain <url=x> 1%s", "plain <url=x> 1%s"},
        {"say \"hi\"", "say \\\"hi\\\""},
        {"a\\b", "a\\\\b"},
        {"line\r\nnext\t", "line\\u000d\\u000anext\\u0009"},
        {std::string("nul\0x", 5), "nul\\u0000x"},
        {"\x7f", "\\u007f"},
        {"\xb6\xab\xb7\xe7", "\\u00b6\\u00ab\\u00b7\\u00e7"},  // two GBK characters
        {"\xff", "\\u00ff"},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(CReportLine::Escape(c.text), c.escaped) << c.escaped;
        CReportLine line;
        line.Text("t", c.text);
        EXPECT_EQ(line.Line(), "{\"t\":\"" + c.escaped + "\"}");
        for (const char ch : line.Line()) EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << c.escaped;
    }
    CReportLine list;
    list.Texts("boxes", {"\"", "\xc4\xe3"});
    EXPECT_EQ(list.Line(), "{\"boxes\":[\"\\\"\",\"\\u00c4\\u00e3\"]}");
}

// The line replaces the file whole (a reader polling it sees the old line
// or the new one), and nothing is left beside it.
TEST(ReportLineTest, WriteReplacesTheFileWhole) {
    mjtest::CTempFolder dir;
    dir.Write("report.json", "{\"old\":1,\"longer\":\"than the new line\"}\n");
    CReportLine line;
    line.Int("n", 1);
    ASSERT_TRUE(line.WriteTo(dir.Disk("report.json")));
    EXPECT_EQ(dir.Read("report.json"), "{\"n\":1}\n");
    EXPECT_FALSE(dir.Exists("report.json.part"));
    CReportLine next;
    next.Int("n", 2);
    ASSERT_TRUE(next.WriteTo(dir.Disk("report.json")));
    EXPECT_EQ(dir.Read("report.json"), "{\"n\":2}\n");
}

TEST(ReportLineTest, WriteIntoAMissingFolderFailsAndLeavesNothing) {
    mjtest::CTempFolder dir;
    CReportLine line;
    line.Int("n", 1);
    EXPECT_FALSE(line.WriteTo(dir.Disk("gone/report.json")));
    EXPECT_FALSE(dir.Exists("gone"));
}

}  // namespace
