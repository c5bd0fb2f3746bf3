// The server's welfare decision at its edges, the run-time configuration's
// keys, and the server's day on the platform's local time.
#include "tools/server/ServerWelfare.h"

#include <gtest/gtest.h>

#include "platform/base/Clock.h"

namespace {

// Baseline for the decision cases: a claim on activity 7 at 1500 passes while less than 200 is
// held and fewer than two grants were made today. The cases replace only the status and the send
// line.
CWelfareActivity Activity() {
    CWelfareActivity a;
    a.nId = 7;
    a.tBegin = 1000;
    a.tEnd = 2000;
    a.nStatus = 1;
    a.nDailyNum = 2;
    a.nWelfareLine = 200;
    a.nSendLine = 1000;
    return a;
}

TEST(ServerWelfare, ClaimsAreDecidedAtTheirEdges) {
    // A granted amount tops the holder up to the send line: 1000 - 150 = 850, and 1000 - 199 =
    // 801. With a send line of 100 and 150 held the claim is still granted, but the amount stops
    // at 0 instead of going to -50.
    const struct {
        const char* pszName;
        int32_t nActivity;
        int64_t tNow;
        int64_t nTotal;
        int nToday;
        int nStatus;
        int32_t nSendLine;
        const char* pszText;  // null: granted
        int32_t nAmount;
    } kCases[] = {
        {"at the window's start", 7, 1000, 150, 0, 1, 1000, nullptr, 850},
        {"at the window's end", 7, 2000, 199, 1, 1, 1000, nullptr, 801},
        {"a second before it", 7, 999, 150, 0, 1, 1000, SRV_WELFARE_OUTSIDE_TEXT, 0},
        {"a second after it", 7, 2001, 150, 0, 1, 1000, SRV_WELFARE_OUTSIDE_TEXT, 0},
        {"silver at the line", 7, 1500, 200, 0, 1, 1000, SRV_WELFARE_NOT_ELIGIBLE_TEXT, 0},
        {"the day's grants used", 7, 1500, 0, 2, 1, 1000, SRV_WELFARE_LIMIT_TEXT, 0},
        {"used up and rich: the count speaks first", 7, 1500, 5000, 2, 1, 1000, SRV_WELFARE_LIMIT_TEXT, 0},
        {"a status that does not grant", 7, 1500, 0, 0, 2, 1000, SRV_WELFARE_OUTSIDE_TEXT, 0},
        {"another activity", 8, 1500, 0, 0, 1, 1000, SRV_WELFARE_UNKNOWN_TEXT, 0},
        {"a send line below the total grants nothing", 7, 1500, 150, 0, 1, 100, nullptr, 0},
        {"nothing held", 7, 1500, 0, 0, 1, 1000, nullptr, 1000},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszName);
        // A fresh copy per case keeps one row's status and send line from leaking into the next.
        CWelfareActivity a = Activity();
        a.nStatus = c.nStatus;
        a.nSendLine = c.nSendLine;
        const CClaimVerdict v = SrvDecideClaim(a, c.nActivity, c.tNow, c.nTotal, c.nToday);
        EXPECT_EQ(v.bGranted, c.pszText == nullptr ? TRUE : FALSE) << v.strReason;
        if (c.pszText != nullptr) {
            EXPECT_STREQ(v.pszText, c.pszText);
        }
        // Checked for refusals too, whose rows expect 0.
        EXPECT_EQ(v.nAmount, c.nAmount);
    }
    // No activity at all: every id is unknown.
    EXPECT_STREQ(SrvDecideClaim(CWelfareActivity(), 0, 1500, 0, 0).pszText, SRV_WELFARE_UNKNOWN_TEXT);
}

TEST(ServerWelfare, RunTimeKeysChangeOneValueOrNothing) {
    CWelfareActivity a = Activity();
    std::string why;
    // A signed time counts from the now passed in, so +60 at 5000 gives 5060 and -60 gives 4940;
    // without a sign the number is taken as it stands.
    ASSERT_TRUE(SrvSetWelfareKey("end=+60", 5000, &a, &why)) << why;
    EXPECT_EQ(a.tEnd, 5060);
    ASSERT_TRUE(SrvSetWelfareKey("begin=-60", 5000, &a, &why));
    EXPECT_EQ(a.tBegin, 4940);
    ASSERT_TRUE(SrvSetWelfareKey("begin=1700000000", 5000, &a, &why));
    EXPECT_EQ(a.tBegin, 1700000000);
    // Zero is a valid id, while the -1 in the list below is refused.
    ASSERT_TRUE(SrvSetWelfareKey("id=0", 5000, &a, &why));
    EXPECT_EQ(a.nId, 0);
    // Taken after the good keys, so the bad ones are measured against the values those left
    // behind.
    const CWelfareActivity before = a;
    for (const char* pszBad :
         {"colour=3", "status=", "status=x", "daily_num=4294967296", "=5", "status", "id=-1", "end=+1e3"}) {
        SCOPED_TRACE(pszBad);
        EXPECT_FALSE(SrvSetWelfareKey(pszBad, 5000, &a, &why));
        EXPECT_FALSE(why.empty());
        // Comparing whole records shows a change to whichever recorded field a refused key might
        // have touched, not just the one it names.
        EXPECT_EQ(SrvMakeWelfareRecord(a, 0), SrvMakeWelfareRecord(before, 0));
    }
}

// The day turns at the server's local midnight, not at UTC's.
TEST(ServerWelfare, TheDayIsTheServersLocalOne) {
    CScopedFakeClock clock;
    // At UTC+8 the local 23:59:59 is 15:59:59 UTC, so one second later the UTC date is still 1
    // March and only a local reckoning gives the 2nd.
    clock->SetUtcOffsetSeconds(8 * 3600);
    clock->SetLocalTime(2024, 3, 1, 23, 59, 59);
    const int64_t t = PlatTime();
    EXPECT_EQ(SrvLocalDate(t), 20240301);
    EXPECT_EQ(SrvLocalDate(t + 1), 20240302);
    // 2024 is a leap year, so a day before 1 March is 29 February.
    EXPECT_EQ(SrvLocalDate(t - 86400), 20240229);
}

}  // namespace
