// The framework's notification handlers: what each code does to the records,
// the chat, the boxes, the frame and the notices; and that a body too short,
// a count beyond capacity or a seat outside 0-7 is refused with every record
// as it was.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/app/tests/NotifyFixture.h"

using notifytest::CNotifyApp;
using notifytest::Put;
using notifytest::Text;
using notifytest::Words;

namespace {

// Builds the PlayerEntry part of a body: the user id in word 0, the seat at kOffSeat, the name at
// kOffName. Only strlen bytes of the name are copied, without its terminator, so the zero after it
// must already be in the buffer that Words made, and the name must fit between kOffName and kSize.
std::vector<BYTE> Entry(DWORD dwUser, int nSeat, const char* pszName) {
    std::vector<BYTE> e =
        Put(Words({dwUser}, PlayerEntry::kSize), PlayerEntry::kOffSeat, static_cast<DWORD>(nSeat));
    std::memcpy(e.data() + PlayerEntry::kOffName, pszName, std::strlen(pszName));
    return e;
}

// Works on its own copy of a, so calls can be nested in a row. The order matters: b starts at byte
// a.size() of the result.
std::vector<BYTE> Cat(std::vector<BYTE> a, const std::vector<BYTE>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One notice and what it must do. EachCodeHasItsEffects runs setup, dispatches the body, compares
// trace and then runs check; the refusal tests use only name, dwCode, body and nMin, on an app
// without setup. They make their bad bodies out of these, so a body here has to be one the handler
// accepts.
struct Row {
    const char* name;
    DWORD dwCode;
    std::vector<BYTE> body;
    // The recorded effects in order, compared as a whole: an extra, missing or swapped line fails
    // the row. An empty list says that the notice is accepted but leaves no line; changes to the
    // records show up only in check.
    std::vector<std::string> trace;
    // 0 also stands in rows whose code is measured by a sibling: "exit answer agreed" has 0, while
    // "exit answer refused", with the same code 201213, has 24. The short-body test skips rows
    // with 0.
    size_t nMin = 0;  // the shortest body accepted (0: any)
    std::function<void(CNotifyApp&)> setup = nullptr;
    std::function<void(CNotifyApp&)> check = nullptr;
};

// A match table body with one player: the word at byte 12 is the number of records after the
// header. The record names user 2001, whom the fixture does not seat, so finding that id in seat 0
// shows that the record was taken over.
std::vector<BYTE> MatchTable() {
    std::vector<BYTE> b = Put(Put(Words({}, MatchTableHeader::kSize), 8, 3), 12, 1);
    return Cat(b, Words({2001}, MatchPlayerRecord::kSize));
}

// Makes the whole list anew for each caller. The rows lean on the fixture: user 1001 (甲) in seat
// 0, user 1002 (乙) in seat 1, table number 5, nobody else seated. That is why the leave notice
// with 5 in word 7 takes effect and the one with 6 leaves no trace. Row names are lookup keys for
// the capacity test.
std::vector<Row> Rows() {
    // The start of the line that ShowSystemBoard leaves; the rows for 211205, 211206 and 211243
    // add only the text. A body of just 16 bytes carries no text, so the default sentence is
    // expected; with 人满了 at byte 16 the body's own text is.
    const std::string kBoard = "frame ShowSystemBoard 16777215 16: ";
    // In the row with two periods the opening times start at byte 28 and the closing times at byte
    // 60, each a word holding hours times 100 plus minutes: 800 and 1130 give 8点00分 ~ 11点30分, 1400
    // and 2200 give 14点00分 ~ 22点00分. The length of 68 just covers the second closing time at byte
    // 64.
    std::vector<Row>
        rows =
            {
                {"system message",
                 60031,
                 Text({}, 16, "维护公告"),
                 {"view 80000070", "panels 80000070"},
                 16,
                 nullptr,
                 [](CNotifyApp& a) {
                     const auto& c = a.trace.copies[NM_SYSTEM_MESSAGE];
                     EXPECT_STREQ(reinterpret_cast<const char*>(c.data() + 16), "维护公告");
                 }},
                {"call: me called",
                 201200,
                 Words({1002, 0, 0, 0, 1001}),
                 {"chat  乙#<b#>呼叫 <c=32768>甲\n", "frame sound SndAhoo 1"},
                 20},
                {"call: another called",
                 201200,
                 Words({1001, 0, 0, 0, 1002}),
                 {"chat  甲呼叫 <c=32768>乙#<b#>\n"},
                 20},
                {"call: unknown caller", 201200, Words({4444, 0, 0, 0, 1001}), {}},
                {"chat line", 201210, Text(Words({1002}), 48, "你好"), {"panels 80000058"}, 48},
                {"exit request", 201212, Words({1002, 1}), {"frame ShowExitRequest 8"}, 4},
                {"exit answer refused",
                 201213,
                 Words({1001, 0, 0, 0, 1002, 0}),
                 {"chat  <c=2906200>甲拒绝乙#<b#>的退出请求 \r\n"},
                 24,
                 [](CNotifyApp& a) { a.GetGameData()->SetForceQuitTick(777); },
                 [](CNotifyApp& a) { EXPECT_EQ(a.GetGameData()->GetForceQuitTick(), 0u); }},
                {"exit answer agreed",
                 201213,
                 Words({1001, 0, 0, 0, 1002, 1}),
                 {"chat  <c=2906200>甲答应乙#<b#>的退出请求 \r\n"},
                 0,
                 [](CNotifyApp& a) { a.GetGameData()->SetForceQuitTick(777); },
                 [](CNotifyApp& a) { EXPECT_EQ(a.GetGameData()->GetForceQuitTick(), 777u); }},
                {"windows box without a main window", 210530, Text({}, 0, "x"), {}},
                {"game abort", 211000, {}, {}},
                {"player leaves",
                 211010,
                 Words({1002, 1, 0, 0, 0, 0, 0, 5, 0}),
                 {"frame ForwardNotice16 1002"},
                 36,
                 nullptr,
                 [](CNotifyApp& a) {
                     // The seat is freed in the record too: user 0 marks an empty seat, and of the
                     // two players seated by the fixture one is left.
                     EXPECT_EQ(a.Seat(1).GetUserId(), 0u);
                     EXPECT_EQ(a.GetSeatedCount(), 1);
                 }},
                {"player leaves: wrong table", 211010, Words({1002, 1, 0, 0, 0, 0, 0, 6, 0}), {}},
                {"own seat left while looking on",
                 211010,
                 Words({1001, 0, 0, 0, 0, 0, 0, 5, 0}),
                 {"confirm 10,48,vtf抱歉: 甲 已经离开，旁观结束。", "frame ForwardNotice16 1001"},
                 0,
                 [](CNotifyApp& a) { a.PutLookOn(TRUE); }},
                // The hand goes on without the player: a link that closes now
                // is no network failure, and nothing is asked for the seat.
                {"own seat, quit agreed",
                 211010,
                 Words({1001, 0, 0, 0, 0, 0, 0, 5, 1}),
                 {"confirm 10,48,vtf胜利: 其他玩家同意您退出游戏！", "frame ForwardNotice16 1001"},
                 0,
                 [](CNotifyApp& a) { a.SetRoundRunning(); },
                 [](CNotifyApp& a) {
                     // Word 8 is 1 here and the user is the player itself, so both flags turn: the
                     // round no longer counts as running, and the seat counts as given up.
                     EXPECT_FALSE(a.IsRoundRunning());
                     EXPECT_TRUE(a.HasGivenUpSeat());
                 }},
                {"own seat left while a looker-on watches it: the round still runs",
                 211010,
                 Words({1001, 0, 0, 0, 0, 0, 0, 5, 0}),
                 {"confirm 10,48,vtf抱歉: 甲 已经离开，旁观结束。", "frame ForwardNotice16 1001"},
                 0,
                 [](CNotifyApp& a) {
                     // With looking on set and word 8 at 0, user 1001 is the watched player: the
                     // box tells that the looking on ends, and the round flag stays.
                     a.PutLookOn(TRUE);
                     a.SetRoundRunning();
                 },
                 [](CNotifyApp& a) {
                     EXPECT_TRUE(a.IsRoundRunning());
                     EXPECT_FALSE(a.HasGivenUpSeat());
                 }},
                {"another seat left: the own round still runs",
                 211010,
                 Words({1002, 1, 0, 0, 0, 0, 0, 5, 1}),
                 {"frame ForwardNotice16 1002"},
                 0,
                 [](CNotifyApp& a) { a.SetRoundRunning(); },
                 [](CNotifyApp& a) {
                     EXPECT_TRUE(a.IsRoundRunning());
                     EXPECT_FALSE(a.HasGivenUpSeat());
                 }},
                {"player takes a seat",
                 211011,
                 Cat(Words({1, 0, 0, 0, 2}), Entry(1003, 2, "丙")),
                 {"frame ForwardNotice14 1003"},
                 156,
                 nullptr,
                 [](CNotifyApp& a) {
                     // Word 4 of the head, at byte 16, says seat 2. The fixture leaves that seat
                     // empty, so the count goes from 2 to 3.
                     EXPECT_EQ(a.Seat(2).GetUserId(), 1003u);
                     EXPECT_EQ(a.Seat(2).GetName(), "丙");
                     EXPECT_EQ(a.GetSeatedCount(), 3);
                 }},
                {"the player sits again at its own seat",
                 211011,
                 Cat(Words({1, 0, 0, 0, 0}), Entry(1001, 0, "甲")),
                 {"frame ForwardNotice14 1001"},
                 0,
                 [](CNotifyApp& a) { a.SetSeatGivenUp(TRUE); },
                 [](CNotifyApp& a) { EXPECT_FALSE(a.HasGivenUpSeat()); }},
                {"an entry naming another seat sits at word 4's",
                 211011,
                 Cat(Words({1, 0, 0, 0, 2}), Entry(1003, 6, "丙")),
                 {"frame ForwardNotice14 1003"},
                 0,
                 nullptr,
                 [](CNotifyApp& a) {
                     // The entry itself says 6 and the head says 2. The head's seat wins and is
                     // written into the record, so GetSeat agrees with the index under which the
                     // record is kept; seat 6 stays empty.
                     EXPECT_EQ(a.Seat(2).GetSeat(), 2);
                     EXPECT_EQ(a.Seat(6).GetUserId(), 0u);
                 }},
                {"seat taken in a match room without 0x1000",
                 211011,
                 Cat(Words({1, 0, 0, 0, 2}), Entry(1003, 2, "丙")),
                 {},
                 0,
                 [](CNotifyApp& a) { a.SetHasMatchTable(TRUE); }},
                {"user record to the frame", 211020, Words({1002}), {"frame ForwardNotice17 1002"}, 4},
                {"hall invitation without a hall", 211025, Words({7}), {}, 4},
                {"seat list",
                 211028,
                 Cat(Words({0, 5, 1, 1001}, 64), Entry(1001, 0, "甲")),
                 {"frame ForwardNotice18"},
                 200,
                 nullptr,
                 [](CNotifyApp& a) { EXPECT_EQ(a.GetTableNo(), 5); }},
                {"user info list",
                 211030,
                 Cat(Words({1, 0, 0, 0, 0}), notifytest::Str(Words({1002, 0, 77, 88, 3}, 52), 20, "高手")),
                 {},
                 72,
                 nullptr,
                 [](CNotifyApp& a) {
                     // The 52-byte record follows a head of 20 bytes, which makes the minimum of
                     // 72. Its word 0 is user 1002, who sits in seat 1, word 2 is the score, word
                     // 3 the silver, and the level text starts at its byte 20.
                     EXPECT_EQ(a.Seat(1).GetScore(), 77);
                     EXPECT_EQ(a.Seat(1).GetSilver(), 88);
                     EXPECT_EQ(a.Seat(1).GetLevelText(), "高手");
                 }},
                {"silver too low",
                 211110,
                 Words({1002}),
                 {"confirm 5,1,: 乙<b>的银子不够了，这一桌游戏结束。"},
                 4},
                {"player not seated", 211120, {}, {"confirm 5,1,: 有玩家未入座，游戏结束。"}},
                {"score too low",
                 211130,
                 Words({1002}),
                 {"confirm 5,1,: 乙<b>的积分不够了，这一桌游戏结束。"},
                 4},
                {"score too high",
                 211132,
                 Words({1002}),
                 {"confirm 5,1,: 乙<b>的积分超出限制，这一桌游戏结束。"},
                 4},
                {"player rounds",
                 211134,
                 Words({1002, 0, 0, 12}),
                 {"confirm 30,1,: 乙<b>的总局数超出限制(12局)，这一桌游戏结束。"},
                 16},
                {"table rounds",
                 211136,
                 Words({0, 0, 9}),
                 {"confirm 30,1,: 这一桌的局数超出限制(9局)，游戏结束。"},
                 12},
                {"out of hours, no periods",
                 211137,
                 Words({0, 0, 0}),
                 {"confirm 60,1,: 已超出限定时间，不能继续游戏。"},
                 12},
                {"out of hours, two periods",
                 211137,
                 Put(Put(Put(Put(Words({0, 0, 2}, 68), 28, 800), 32, 1400), 60, 1130), 64, 2200),
                 {"confirm 60,1,: 已超出限定时间，不能继续游戏。下列时间段开放：\r\n\r\n8点00分 ~ "
                  "11点30分\r\n14点00分 ~ "
                  "22点00分\r\n"},
                 68},
                {"server text box",
                 211138,
                 Text({}, 8, "<c=255>维护</c>"),
                 {"confirm 60,1,: <c=255>维护</c>"},
                 8},
                {"match table",
                 211150,
                 MatchTable(),
                 {"frame OnMatchTable"},
                 532,
                 nullptr,
                 [](CNotifyApp& a) {
                     EXPECT_TRUE(a.HasMatchTable());
                     EXPECT_EQ(a.Seat(0).GetUserId(), 2001u);
                 }},
                {"ranking",
                 211170,
                 Cat(Words({0, 1}, 24), Words({2001, 5, 6, 7}, 64)),
                 {"panels 80000022", "view 80000022"},
                 88,
                 nullptr,
                 [](CNotifyApp& a) { EXPECT_EQ(a.GetMatchRanking().rows.size(), 1u); }},
                {"match end",
                 211190,
                 Words({}, 40),
                 {"panels 80000026", "frame QueueMatchEnd 40"},
                 40,
                 nullptr,
                 [](CNotifyApp& a) { EXPECT_EQ(a.handler.GetMatchPhase(), 600); }},
                {"match result", 211191, Words({1, 2}), {"frame QueueMatchResult 8"}},
                {"match begins",
                 211199,
                 Words({1}),
                 {"frame OnMatchBegin 4"},
                 0,
                 nullptr,
                 [](CNotifyApp& a) { EXPECT_EQ(a.handler.GetMatchPhase(), 500); }},
                {"chat record", 211200, Text(Words({1002, 0, 8}), 36, "hi"), {"panels 80000059"}, 36},
                {"system cancelled", 211201, {}, {"frame ShowSystemCancelled"}},
                {"nothing", 211202, Words({1}), {}},
                {"signed up", 211203, {}, {"frame OnSignUpSucceeded"}},
                {"withdrawn", 211204, {}, {"frame OnWithdrawn"}},
                {"sign-up failed, empty text", 211205, Words({}, 16), {kBoard + "报名失败,请重试!"}, 16},
                {"sign-up failed, text", 211205, Text({}, 16, "人满了"), {kBoard + "人满了"}},
                {"withdraw failed", 211206, Words({}, 16), {kBoard + "退赛失败,请重试!"}, 16},
                {"out count full",
                 211210,
                 Words({0, 0, 3}),
                 {"chat  <z=kr系统通知><c=255,s=240> "
                  "出局人数已满，本局结束后将等待其他桌结束确定前3名晋级者。\r\n"},
                 12},
                {"rest tables", 211220, Words({1}), {"frame ShowRestTables 4"}},
                {"round time-out", 211230, {}, {"chat  <z=kr系统通知>#r 游戏超时，本局结束!\r\n"}},
                {"player detail held", 211241, Words({1, 2}), {"frame ShowMatchPlayerDetailHeld 8"}},
                {"sign-up count",
                 211242,
                 Words({0, 0, 17}),
                 {"view 80000028 p1=17", "panels 80000028 p1=17"},
                 12},
                {"system board", 211243, Text({}, 24, "第二轮"), {kBoard + "第二轮"}, 24},
                {"advert text",
                 211400,
                 Text({}, 32, "https://127.0.0.1/a"),
                 {"panels 80000060"},
                 32,
                 nullptr,
                 [](CNotifyApp& a) {
                     EXPECT_EQ(a.handler.GetAdvertText(), "https://127.0.0.1/a");
                     // The copy for this notice begins with the text itself, though the body has
                     // it at byte 32; the system message copy, by contrast, still has its text at
                     // byte 16.
                     EXPECT_STREQ(reinterpret_cast<const char*>(a.trace.copies[NM_ADVERT_NAVIGATE].data()),
                                  "https://127.0.0.1/a");
                 }},
                {"result box",
                 211410,
                 Text({}, 32, "比赛结束|https://127.0.0.1/r"),
                 {"ex https://127.0.0.1/r,1,60,1,,查看成绩,退出: 比赛结束"},
                 32},
                {"word 19",
                 211430,
                 Words({1002, 1, 9}),
                 {"view 80000064", "panels 80000064"},
                 12,
                 nullptr,
                 [](CNotifyApp& a) { EXPECT_EQ(a.Seat(1).Int<PlayerRecord::kOffWord76>(), 9); }},
                {"word 19 of another seat", 211430, Words({1002, 2, 9}), {}},
                {"flag bit 0", 211440, Words({1002, 1, 1}), {"view 80000065", "panels 80000065"}, 12},
                {"escape result",
                 211510,
                 Put(Words({1002, 1}, 64), 32, 40),
                 {},
                 64,
                 nullptr,
                 [](CNotifyApp& a) { EXPECT_EQ(a.Seat(1).Int<PlayerRecord::kOffRounds>(), 1); }},
                // Without the base word the record reads it as 0.
                {"seat silver",
                 211600,
                 Words({1002, 1, 1, 0, 555}),
                 {"frame ForwardNotice21 555 base 0"},
                 20,
                 nullptr,
                 [](CNotifyApp& a) { EXPECT_EQ(a.Seat(1).GetSilver(), 555); }},
                {"seat silver with the base it makes",
                 211600,
                 Words({1002, 1, 3, 99800, 100000, 512}),
                 {"frame ForwardNotice21 100000 base 512"},
                 20,
                 nullptr,
                 [](CNotifyApp& a) { EXPECT_EQ(a.Seat(1).GetSilver(), 100000); }},
                {"seat score",
                 211601,
                 Words({1002, 1, 0, 0, 66}),
                 {},
                 20,
                 nullptr,
                 [](CNotifyApp& a) { EXPECT_EQ(a.Seat(1).GetScore(), 66); }},
                {"table entered",
                 211700,
                 Cat(Words({0, 0, 7, 0, 1}, 68), Entry(1001, 0, "甲")),
                 {"frame ForwardNotice20"},
                 204,
                 nullptr,
                 [](CNotifyApp& a) { EXPECT_EQ(a.GetTableNo(), 7); }},
                {"idle rounds",
                 211800,
                 Words({1001, 0, 4}),
                 {"confirm 5,1,: 您已经连续4局未参与本桌游戏了，请您换张桌子！"},
                 12},
                {"idle rounds of another", 211800, Words({1002, 1, 4}), {}},
                {"amulet", 211900, Words({1}, 68), {"view 80000061", "panels 80000061"}, 68},
                {"seat names",
                 211910,
                 notifytest::Str(Words({}, 208), 56, "新名"),
                 {"frame ForwardNotice62"},
                 208,
                 nullptr,
                 [](CNotifyApp& a) { EXPECT_EQ(a.Seat(1).GetName(), "新名"); }},
                {"notice 63", 211920, Words({5}), {"view 80000063"}, 4},
                {"silver or score",
                 211930,
                 Put(Words({1002, 2, 0, 31, 0, 0, 999}, 116), 112, 1),
                 {"frame ForwardNotice104"},
                 116,
                 nullptr,
                 [](CNotifyApp& a) { EXPECT_EQ(a.Seat(1).GetSilver(), 999); }},
                {"silver or score of another game",
                 211930,
                 Put(Words({1002, 2, 0, 32, 0, 0, 999}, 116), 112, 1),
                 {}},
                {"silver or score ex",
                 211931,
                 Put(Words({1002, 2, 1, 31, 0, 0, 44}, 156), 152, 1),
                 {},
                 156,
                 nullptr,
                 [](CNotifyApp& a) { EXPECT_EQ(a.Seat(1).GetScore(), 44); }},
                {"lottery status", 214100, Words({}, 40), {"view 80000066", "panels 80000066"}, 40},
                {"lottery status ex", 214101, Words({}, 24), {"view 80000067", "panels 80000067"}, 24},
                {"lottery result", 214102, Words({}, 48), {"view 80000068", "panels 80000068"}, 48},
                {"lottery broadcast", 214103, Words({}, 52), {"view 80000069", "panels 80000069"}, 52},
                {"task reward failed", 214110, Words({}, 36), {"view 80000071", "panels 80000071"}, 36},
                {"code outside the table", 211999, Words({1, 2, 3}), {}},
            };
    return rows;
}

// Each row gets an app of its own, so no seat, flag or phase set by one notice can colour the
// next.
TEST(ServerNotifyHandler, EachCodeHasItsEffects) {
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.name);
        CNotifyApp app;
        if (row.setup) row.setup(app);
        // 1 means handled, also for a notice without effect, such as an unknown caller, the wrong
        // table or a code outside the table. 0 is kept for a refused body, which the two refusal
        // tests look for.
        EXPECT_EQ(
            app.handler.DispatchNotify(row.dwCode, row.body.data(), static_cast<DWORD>(row.body.size())), 1);
        EXPECT_EQ(app.trace.lines, row.trace);
        if (row.check) row.check(app);
    }
}

// What a refused body must leave: no effect, every record as it was.
void ExpectRefused(const char* pszWhat, DWORD dwCode, const std::vector<BYTE>& body) {
    SCOPED_TRACE(std::string(pszWhat) + " " + std::to_string(dwCode));
    CNotifyApp app;
    // Taken before the dispatch from the same app, so the later comparison catches a record that
    // was partly written before the refusal.
    const std::string before = app.Snapshot();
    // A copy of exactly the refused length, so ASan sees any read past it.
    std::vector<BYTE> exact(body);
    // An empty body goes in as a null pointer with length 0. That happens for rows with nMin 4,
    // where one word less leaves nothing, so the handler has to check the length before it reads a
    // word.
    EXPECT_EQ(app.handler.DispatchNotify(dwCode, exact.empty() ? nullptr : exact.data(),
                                         static_cast<DWORD>(exact.size())),
              0);
    EXPECT_EQ(app.trace.lines, std::vector<std::string>());
    EXPECT_TRUE(app.Snapshot() == before);
}

// Pins each minimum from below. EachCodeHasItsEffects pins it from above only where the row's body
// is exactly nMin long; the exit request, for one, has 8 bytes and a minimum of 4.
TEST(ServerNotifyHandler, ABodyShortByOneWordIsRefused) {
    for (const Row& row : Rows()) {
        if (row.nMin == 0) continue;
        ASSERT_LE(row.nMin, row.body.size()) << row.name;
        // With nMin 36, as for a leaving player, the body keeps 32 bytes and lacks the word at
        // byte 32. The assertion above keeps the end iterator inside row.body.
        std::vector<BYTE> body(row.body.begin(), row.body.begin() + static_cast<long>(row.nMin) - 4);
        ExpectRefused(row.name, row.dwCode, body);
    }
}

// Takes a body that the handler accepts and changes one word in it, so the refusal comes from that
// one change.
TEST(ServerNotifyHandler, CountsBeyondCapacityAndSeatsOutsideTheTableAreRefused) {
    std::vector<Row> rows = Rows();
    // Looks a body up by the row's name and returns a copy. A name that matches no row is reported
    // through ADD_FAILURE rather than passed over, so renaming a row means renaming it in the two
    // lists below.
    auto bodyOf = [&rows](const char* name) {
        for (const Row& r : rows)
            if (std::string(r.name) == name) return r.body;
        ADD_FAILURE() << name;
        return std::vector<BYTE>();
    };
    struct Bad {
        const char* row;
        DWORD dwCode;
        size_t nAt;  // byte offset of the count or seat
    } const kCounts[] = {
        {"player takes a seat", 211011, 0}, {"seat list", 211028, 8},
        {"user info list", 211030, 0},      {"out of hours, two periods", 211137, 8},
        {"match table", 211150, 12},        {"ranking", 211170, 4},
        {"table entered", 211700, 16},
    };
    // The place of the seat differs between bodies: word 1 in most of them, word 4 in 211011, word
    // 3 in 211700, byte 112 in 211930 and byte 152 in 211931. In the rows for the last two, word 1
    // holds 2 while seat 1 is the one that changes.
    const Bad kSeats[] = {
        {"player leaves", 211010, 4},
        {"player takes a seat", 211011, 16},
        {"word 19", 211430, 4},
        {"flag bit 0", 211440, 4},
        {"escape result", 211510, 4},
        {"seat silver", 211600, 4},
        {"seat score", 211601, 4},
        {"silver or score", 211930, 112},
        {"silver or score ex", 211931, 152},
        {"table entered", 211700, 12},
    };
    // 9 is one more than the eight seats, and 0x80000000 turns negative when read as a signed int,
    // where a check against the upper limit alone would let it through.
    for (const Bad& b : kCounts)
        for (DWORD v : {9u, 0x80000000u})
            ExpectRefused(("count " + std::to_string(v)).c_str(), b.dwCode, Put(bodyOf(b.row), b.nAt, v));
    // 8 is the first seat past 7, and 0xFFFFFFFF is -1 as a signed int; the cast makes the failure
    // text say "seat -1".
    for (const Bad& b : kSeats)
        for (DWORD v : {8u, 0xFFFFFFFFu})
            ExpectRefused(("seat " + std::to_string(static_cast<int>(v))).c_str(), b.dwCode,
                          Put(bodyOf(b.row), b.nAt, v));
}

TEST(ServerNotifyHandler, NoticeCopiesArePaddedAndTerminated) {
    // A body that ends inside its text: the receivers read a terminated text
    // and zeros after it, never past the copy (ASan).
    CNotifyApp app;
    std::vector<BYTE> body = Text(Words({1002}), 48, "没有结尾");
    ASSERT_EQ(app.handler.DispatchNotify(201210, body.data(), static_cast<DWORD>(body.size())), 1);
    const auto& c = app.trace.copies[NM_USER_CHAT];
    EXPECT_STREQ(reinterpret_cast<const char*>(c.data() + 48), "没有结尾");
    // The zero in the very last byte bounds a string read by a receiver, even if text filled the
    // space before it.
    EXPECT_EQ(c.back(), 0);
}

TEST(ServerNotifyHandler, ABarInsideADoubleByteCharacterDoesNotSplitTheText) {
    // 0x7C is a valid GBK trail byte: "\x81\x7C" is one character, not a bar.
    CNotifyApp app;
    // The first bar follows \x81 and is the second half of a character; the next one, after B, is
    // the separator. So the message keeps its bar and the address becomes the link. The hex escape
    // in the literal ends at the bar because that is no hex digit.
    std::vector<BYTE> body = Text({}, 32, "A\x81|B|https://127.0.0.1/r");
    ASSERT_EQ(app.handler.DispatchNotify(211410, body.data(), static_cast<DWORD>(body.size())), 1);
    ASSERT_EQ(app.trace.lines.size(), 1u);
    EXPECT_EQ(app.trace.lines[0], "ex https://127.0.0.1/r,1,60,1,,查看成绩,退出: A\x81|B");
}

}  // namespace
