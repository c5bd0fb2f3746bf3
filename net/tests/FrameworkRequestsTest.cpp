// The framework's requests over a scripted transport: the bytes of every
// body, the time-out each code gets, what each reply turns into, and the
// result texts.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "net/ServerConnection.h"
#include "testsupport/FakeServerLink.h"
#include "testsupport/LogCapture.h"

namespace {

using namespace nettest;

// A request's expected body: its size and the fields that are not 0.
struct Field {
    DWORD nOffset;
    std::vector<BYTE> bytes;
};
Field W(DWORD nOffset, DWORD dwValue) {
    return {nOffset, Words({dwValue})};
}
// A text with its NUL.
Field T(DWORD nOffset, const std::string& text) {
    std::vector<BYTE> v(text.begin(), text.end());
    v.push_back(0);
    return {nOffset, v};
}
Field B(DWORD nOffset, std::vector<BYTE> bytes) {
    return {nOffset, std::move(bytes)};
}
std::vector<BYTE> Body(DWORD nSize, const std::vector<Field>& fields) {
    // Every byte that no field names is expected to be 0, so comparing a whole body also catches a
    // value written to the wrong place. A field that does not fit in nSize makes at() throw
    // instead of silently growing the body.
    std::vector<BYTE> v(nSize, 0);
    for (const Field& f : fields) {
        for (size_t i = 0; i < f.bytes.size(); ++i) v.at(f.nOffset + i) = f.bytes[i];
    }
    return v;
}

// The fake application's values (FakeServerLink.h).
const std::string kMachine = "0123456789abcdef0123456789abcd";
const std::string kName = "玩家甲";
std::vector<Field> H4(std::vector<Field> more = {}) {
    // These four words open many of the requests; the first is the own user's id. Additional
    // fields are appended after them, and since Body writes in order, a later field would win
    // where two overlap.
    std::vector<Field> f = {W(0, 70001), W(4, 52), W(8, 9), W(12, 2)};
    f.insert(f.end(), more.begin(), more.end());
    return f;
}
std::vector<BYTE> OwnEntry() {
    std::vector<BYTE> v(PLAYER_ENTRY_SIZE);
    // The bytes run from A0 to BF and start again every 32, so an entry that is cut short or
    // shifted by a few bytes does not compare equal.
    for (DWORD i = 0; i < PLAYER_ENTRY_SIZE; ++i) v[i] = static_cast<BYTE>(0xA0 + i % 32);
    return v;
}
std::vector<Field> LoginFields() {
    // The machine id with its NUL takes 31 bytes, 24 to 54; the bytes from there to the next field
    // at 72 have to be 0.
    return {W(0, 70001), W(4, 0x0F0F),    W(8, 357),     W(12, 52),    W(16, 9),
            W(20, 2),    T(24, kMachine), W(72, 0x1818), W(88, 0x7676)};
}

// The members are built in this order because the connection takes the application's address; on
// destruction the connection goes first, while the application and the clock it points to still
// exist.
struct Fixture {
    CScopedFakeClock clock;
    CFakeLinkApp app;
    CScriptedConnection conn{&app};
    CString error;
    // Time read by the connection then comes from the fake clock, which lets a case fix a tick
    // that ends up in a body.
    Fixture() { conn.pClock = &clock.Clock(); }
};

// One request with everything that is compared about it: setup changes the fake application or
// clock before call runs, and the rest is what the scripted connection should have recorded.
struct GoldenCase {
    const char* name;
    std::function<void(Fixture&)> setup;
    std::function<BOOL(Fixture&)> call;
    DWORD dwCode;
    BOOL bWait;
    DWORD dwTimeoutMs;  // for waited requests
    std::vector<BYTE> body;
};

void None(Fixture&) {}

// Runs each request once and compares the code, the waiting mode, the time-out and the full body
// with the table. What the calls return is ignored here, because no reply is scripted and only the
// sending side is under test; the reply tests below cover the results.
TEST(FrameworkRequests, GoldenBodiesAndTimeouts) {
    DWORD adwSafe[8];
    DWORD adwProtection[6];
    DWORD adwWelfare[31];
    int nAmount = 3000;
    DWORD dwResult = 0;
    DWORD dwWord = 0;
    int nMajor = 0;
    int nMinor = 0;
    // The notification that failed. Of its content only the length is expected in the request, 40
    // at byte 28; none of the 0x33 bytes are sent along.
    const std::vector<BYTE> notifyBody(40, 0x33);
    std::vector<Field> login40 = LoginFields();
    // The own entry directly follows the log-in record: 108 bytes of record and 136 of entry make
    // the 244 bytes of the longer body.
    login40.push_back(B(LOGIN_RECORD_SIZE, OwnEntry()));
    // Some pairs of cases differ in little. Looking on adds a 1 at byte 60 of the match request.
    // Silver out and silver in share a layout and are told apart by 1 or 2 at byte 84, while byte
    // 24 carries the caller's second value only for silver in. Both leave requests have 96 bytes,
    // with a 1 at byte 16 only for the one that reports another user.
    const GoldenCase cases[] = {
        {"201130", None, [](Fixture& f) { return f.conn.Request201130(f.error); }, 201130, TRUE, 5000,
         Body(32, H4())},
        {"201140", None, [](Fixture& f) { return f.conn.Request201140(f.error); }, 201140, TRUE, 10000,
         Body(32, H4())},
        {"version",
         None,
         [&](Fixture& f) { return f.conn.CheckVersion(f.error, &nMajor, &nMinor); },
         201001,
         TRUE,
         15000,
         {}},
        {"enter match", None, [](Fixture& f) { return f.conn.EnterMatch(f.error); }, 201220, TRUE, 30000,
         Body(176, {W(0, 70001), W(4, 0x0F0F), W(8, 357), W(12, 0x4D31), W(16, 52), W(20, 9), W(24, 2),
                    T(28, kMachine), W(64, 0x7474), W(68, 0x7676)})},
        {"enter match looking on", [](Fixture& f) { f.app.bLookOn = TRUE; },
         [](Fixture& f) { return f.conn.EnterMatch(f.error); }, 201220, TRUE, 30000,
         Body(176, {W(0, 70001), W(4, 0x0F0F), W(8, 357), W(12, 0x4D31), W(16, 52), W(20, 9), W(24, 2),
                    T(28, kMachine), W(60, 1), W(64, 0x7474), W(68, 0x7676)})},
        {"enter: log-in record alone", None, [](Fixture& f) { return f.conn.EnterGame(f.error); }, 200110,
         TRUE, 30000, Body(108, LoginFields())},
        {"enter: log-in record and own entry with type flag 0x40",
         [](Fixture& f) { f.app.bRoomType40 = TRUE; }, [](Fixture& f) { return f.conn.EnterGame(f.error); },
         200110, TRUE, 30000, Body(244, login40)},
        {"201165", None, [](Fixture& f) { return f.conn.Request201165(f.error); }, 201165, TRUE, 10000,
         Body(32, H4())},
        {"201303", None, [](Fixture& f) { return f.conn.Request201303(f.error, 500); }, 201303, TRUE, 10000,
         Body(192, {W(0, 70001), W(4, 357), W(8, 52), W(12, 9), W(16, 2), W(20, 500), T(24, kMachine)})},
        {"start", None, [](Fixture& f) { return f.conn.SendStart(f.error); }, 201160, FALSE, 0,
         Body(32, H4())},
        {"table request", None, [](Fixture& f) { return f.conn.SendTableRequest(f.error); }, 201161, FALSE, 0,
         Body(32, H4())},
        {"hall leave of another user", None,
         [](Fixture& f) { return f.conn.ReportHallLeave(f.error, 80002, 7); }, 201120, FALSE, 0,
         Body(96, {W(0, 80002), W(4, 52), W(8, 9), W(12, 7), W(16, 1), W(20, 9), W(24, 2), W(28, 70001),
                   T(32, kMachine)})},
        {"leave of the own user", None, [](Fixture& f) { return f.conn.LeaveGame(f.error, 70001, 2); },
         201125, TRUE, 10000,
         Body(96,
              {W(0, 70001), W(4, 52), W(8, 9), W(12, 2), W(20, 9), W(24, 2), W(28, 70001), T(32, kMachine)})},
        {"201210", None, [](Fixture& f) { return f.conn.Request201210(f.error, "hi"); }, 201210, FALSE, 0,
         Body(128, H4({T(16, kMachine), T(48, "hi")}))},
        {"chat", None, [](Fixture& f) { return f.conn.SendChat(f.error, "你好"); }, 201211, FALSE, 0,
         Body(128, H4({T(16, kMachine), T(48, "你好")}))},
        {"call a player", None, [](Fixture& f) { return f.conn.CallPlayer(f.error, 80003); }, 201200, FALSE,
         0, Body(40, H4({W(16, 80003), W(20, 3)}))},
        {"201180", None, [](Fixture& f) { return f.conn.Request201180(f.error, 0x1180); }, 201180, FALSE, 0,
         Body(36, H4({W(16, 0x1180)}))},
        {"pulse", None, [](Fixture& f) { return f.conn.SendPulse(f.error); }, 201020, FALSE, 0,
         Body(16, {W(0, 70001)})},
        {"201221", None, [](Fixture& f) { return f.conn.Request201221(f.error); }, 201221, FALSE, 0,
         Body(32, {W(0, 70001), W(4, 0x4D31), W(8, 52), W(12, 0x7676)})},
        {"notify failure", [](Fixture& f) { f.clock->SetTick(424242); },
         [&](Fixture& f) { return f.conn.ReportNotifyFailure(f.error, 211600, notifyBody.data(), 40); },
         201162, FALSE, 0,
         Body(128, H4({W(20, 211600), W(28, 40), W(32, 424242), W(36, 211200), W(44, 77), W(48, 5555)}))},
        {"201230", None, [](Fixture& f) { return f.conn.Request201230(f.error, 80004); }, 201230, FALSE, 0,
         Body(32, {W(0, 52), W(4, 70001), W(8, 80004)})},
        {"201231", None, [](Fixture& f) { return f.conn.Request201231(f.error); }, 201231, FALSE, 0,
         Body(56, {W(0, 70001), W(4, 357), W(8, 52)})},
        {"201232", None, [](Fixture& f) { return f.conn.Request201232(f.error); }, 201232, FALSE, 0,
         Body(56, {W(0, 70001), W(4, 357), W(8, 52)})},
        {"force quit: the reason from byte 20", None,
         [](Fixture& f) { return f.conn.Request201212(f.error, "让我走吧"); }, 201212, FALSE, 0,
         Body(84, H4({T(20, "让我走吧")}))},
        {"201213", None, [](Fixture& f) { return f.conn.Request201213(f.error, 80005, 1); }, 201213, FALSE, 0,
         Body(40, H4({W(16, 80005), W(20, 1)}))},
        {"view hand answer", None, [](Fixture& f) { return f.conn.AnswerViewHand(f.error, 80006, 0); },
         229560, FALSE, 0, Body(40, H4({W(16, 80006)}))},
        {"214102", None, [](Fixture& f) { return f.conn.Request214102(f.error); }, 214102, FALSE, 0,
         Body(428, H4({T(28, kName), T(60, kMachine)}))},
        {"214104", None, [](Fixture& f) { return f.conn.Request214104(f.error); }, 214104, FALSE, 0,
         Body(428, H4({T(28, kName), T(60, kMachine)}))},
        {"214110", None, [](Fixture& f) { return f.conn.Request214110(f.error); }, 214110, FALSE, 0,
         Body(380, H4({T(16, kName)}))},
        {"change table", None, [](Fixture& f) { return f.conn.ChangeTable(f.error); }, 201300, TRUE, 10000,
         Body(32, H4())},
        {"201302", [](Fixture& f) { f.app.bRoomType2 = f.app.bRoomType80 = TRUE; },
         [](Fixture& f) { return f.conn.Request201302(f.error); }, 201302, TRUE, 10000, Body(32, H4())},
        {"open the safe box: machine id from byte 8", None,
         [&](Fixture& f) { return f.conn.OpenSafeBox(f.error, adwSafe); }, 200040, TRUE, 10000,
         Body(76, {W(0, 70001), W(4, 357), T(8, kMachine)})},
        {"silver out", None,
         [&](Fixture& f) { return f.conn.TransferSilverOut(f.error, &nAmount, &dwResult); }, 200042, TRUE,
         10000,
         Body(112, {W(0, 70001), W(4, 357), W(8, 52), W(12, 9), W(16, 2), W(20, 3000), T(48, kMachine),
                    W(80, 123456), W(84, 1)})},
        {"silver in", None, [](Fixture& f) { return f.conn.TransferSilverIn(f.error, 4000, 0x5151); }, 200041,
         TRUE, 10000,
         Body(112, {W(0, 70001), W(4, 357), W(8, 52), W(12, 9), W(16, 2), W(20, 4000), W(24, 0x5151),
                    T(48, kMachine), W(80, 123456), W(84, 2)})},
        {"protection query", None, [&](Fixture& f) { return f.conn.Request200043(f.error, adwProtection); },
         200043, TRUE, 10000, Body(76, {W(0, 70001), W(4, 357), T(8, kMachine)})},
        {"welfare configuration: the value at byte 20", None,
         [&](Fixture& f) { return f.conn.Request214010(f.error, 0x2140, adwWelfare); }, 214010, TRUE, 30000,
         Body(320, H4({W(20, 0x2140)}))},
        {"welfare claim", None, [&](Fixture& f) { return f.conn.Request214000(f.error, 0x5200, 1, &dwWord); },
         214000, TRUE, 30000, Body(104, H4({T(16, kName), W(52, 0x5200), W(56, 1)}))},
        {"welfare claim with the machine id", None,
         [&](Fixture& f) { return f.conn.Request214001(f.error, 0x5200, 0, &dwWord); }, 214001, TRUE, 30000,
         Body(136, H4({T(16, kName), W(52, 0x5200), T(72, kMachine)}))},
    };
    for (const GoldenCase& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        c.setup(f);
        c.call(f);
        ASSERT_EQ(f.conn.sent.size(), 1u);
        const SentRequest& s = f.conn.sent[0];
        EXPECT_EQ(s.dwCode, c.dwCode);
        EXPECT_EQ(s.bWait, c.bWait);
        // A request that is not waited for has no time-out to compare; the table holds 0 for it.
        if (c.bWait) {
            EXPECT_EQ(s.dwTimeoutMs, c.dwTimeoutMs);
        }
        EXPECT_EQ(s.body, c.body);
        EXPECT_EQ(f.app.nCursorDepth, 0);
    }
}

// The limits leave room for the NUL. A chat text may take 61 bytes from byte 48, so its NUL is at
// byte 109 at the latest; a reason may take 60 from byte 20, with its NUL at byte 80. With 60
// letters before a Chinese character only one byte would be left for it, so the whole character is
// dropped instead of being split.
TEST(FrameworkRequests, TextsAreCutBetweenCharactersWithTheirNul) {
    struct Case {
        const char* name;
        std::function<BOOL(CServerConnection&, const char*)> call;
        std::string text;
        DWORD nAt;
        std::string sent;
    } cases[] = {
        {"chat: 61 bytes",
         [](CServerConnection& c, const char* p) {
             CString e;
             return c.SendChat(e, p);
         },
         std::string(70, 'c'), 48, std::string(61, 'c')},
        {"chat: a character that would pass byte 61 stays out",
         [](CServerConnection& c, const char* p) {
             CString e;
             return c.SendChat(e, p);
         },
         std::string(60, 'c') + "好", 48, std::string(60, 'c')},
        {"reason: 60 bytes",
         [](CServerConnection& c, const char* p) {
             CString e;
             return c.Request201212(e, p);
         },
         std::string(64, 'r'), 20, std::string(60, 'r')},
        {"reason: cut before a character",
         [](CServerConnection& c, const char* p) {
             CString e;
             return c.Request201212(e, p);
         },
         std::string(59, 'r') + "走走", 20, std::string(59, 'r')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFakeLinkApp app;
        CScriptedConnection conn(&app);
        c.call(conn, c.text.c_str());
        ASSERT_EQ(conn.sent.size(), 1u);
        const std::vector<BYTE>& body = conn.sent[0].body;
        // Reads up to the first NUL, so a text sent without one, or one byte too long, shows up as
        // a longer string.
        std::string got(reinterpret_cast<const char*>(&body[c.nAt]));
        EXPECT_EQ(got, c.sent);
        // From the NUL to the end of the body the bytes have to be 0, which also shows that no
        // part of the cut text was left behind.
        for (size_t i = c.nAt + got.size(); i < body.size(); ++i) EXPECT_EQ(body[i], 0) << i;
    }
}

// Conditions under which an operation sends nothing and answers 0.
TEST(FrameworkRequests, NothingSentWhenNotAllowed) {
    DWORD adwSafe[8];
    // Not 0 at the start, or the check after the loop could not tell a cleared word from an
    // untouched one.
    DWORD dwWord = 77;
    int nAmount = 100;
    struct Case {
        const char* name;
        std::function<void(CFakeLinkApp&)> setup;
        std::function<BOOL(CServerConnection&, CString&)> call;
        // For most cases this is the text put in beforehand, which means the refusal is silent;
        // only an unknown own user gives a message.
        const char* text;  // what the error text holds afterwards
    } cases[] = {
        {"safe box while looking on", [](CFakeLinkApp& a) { a.bLookOn = TRUE; },
         [&](CServerConnection& c, CString& e) { return c.OpenSafeBox(e, adwSafe); }, "before"},
        {"change table while looking on", [](CFakeLinkApp& a) { a.bLookOn = TRUE; },
         [](CServerConnection& c, CString& e) { return c.ChangeTable(e); }, "before"},
        {"201302 without type flag 0x80", [](CFakeLinkApp& a) { a.bRoomType2 = TRUE; },
         [](CServerConnection& c, CString& e) { return c.Request201302(e); }, "before"},
        {"201302 looking on",
         [](CFakeLinkApp& a) {
             // Both type flags are set here, so looking on is the one reason left for the refusal.
             a.bRoomType2 = a.bRoomType80 = TRUE;
             a.bLookOn = TRUE;
         },
         [](CServerConnection& c, CString& e) { return c.Request201302(e); }, "before"},
        {"silver in where transfers are off", [](CFakeLinkApp& a) { a.bCanMoveSilver = FALSE; },
         [](CServerConnection& c, CString& e) { return c.TransferSilverIn(e, 1, 2); }, "before"},
        {"silver out where transfers are off", [](CFakeLinkApp& a) { a.bCanMoveSilver = FALSE; },
         [&](CServerConnection& c, CString& e) { return c.TransferSilverOut(e, &nAmount, nullptr); },
         "before"},
        {"negative reward", [](CFakeLinkApp&) {},
         [](CServerConnection& c, CString& e) { return c.Request201303(e, -1); }, "before"},
        {"welfare claim in mode 2", [](CFakeLinkApp&) {},
         [&](CServerConnection& c, CString& e) { return c.Request214000(e, 1, 2, &dwWord); }, "before"},
        {"welfare claim looking on", [](CFakeLinkApp& a) { a.bLookOn = TRUE; },
         [&](CServerConnection& c, CString& e) { return c.Request214001(e, 1, 0, &dwWord); }, "before"},
        {"enter with the own user unknown", [](CFakeLinkApp& a) { a.bOwnUserKnown = FALSE; },
         [](CServerConnection& c, CString& e) { return c.EnterGame(e); }, "对象不存在。"},
        {"enter a match with the own user unknown", [](CFakeLinkApp& a) { a.bOwnUserKnown = FALSE; },
         [](CServerConnection& c, CString& e) { return c.EnterMatch(e); }, "对象不存在。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFakeLinkApp app;
        c.setup(app);
        CScriptedConnection conn(&app);
        CString error = "before";
        EXPECT_FALSE(c.call(conn, error));
        EXPECT_TRUE(conn.sent.empty());
        EXPECT_STREQ(error, c.text);
    }
    EXPECT_EQ(dwWord, 0u);  // the welfare word is cleared first
}

// ---------------------------------------------------------------- replies

TEST(FrameworkRequests, EnterResults) {
    // The two blocks start out filled with 9, so the table shows which of them a reply reached.
    // Result 210200 writes the game block, 210210 and 210220 write the table block. A block keeps
    // its four bytes: a longer reply is cut, {4, 5, 6, 7, 8} to {4, 5, 6, 7}, and a shorter one is
    // filled up with 0, {1, 2, 3} to {1, 2, 3, 0}. An empty reply leaves the 9s in place.
    struct Case {
        const char* name;
        // Makes a difference for 210210: SetPlaying gets 1 when re-entering as a player and 0 when
        // looking on.
        BOOL bLookOn;
        ScriptedReply reply;
        BOOL bOk;
        // Compared in order: SetPlaying has to come before the handler of the reply. A failed
        // entry calls neither.
        std::vector<std::string> calls;
        // Empty both on success and for a result without a text, so an unknown code can be told
        // from success only by the return value.
        const char* text;
        std::vector<BYTE> gameBlock;
        std::vector<BYTE> tableBlock;
    } cases[] = {
        {"new seat: the reply into the game block",
         FALSE,
         Answer(210200, {1, 2, 3}),
         TRUE,
         {"SetPlaying(0)", "OnEnterReply200"},
         "",
         {1, 2, 3, 0},
         {9, 9, 9, 9}},
        {"re-entering a running game",
         FALSE,
         Answer(210210, {4, 5, 6, 7, 8}),
         TRUE,
         {"SetPlaying(1)", "OnEnterReply210"},
         "",
         {9, 9, 9, 9},
         {4, 5, 6, 7}},
        {"re-entering while looking on",
         TRUE,
         Answer(210210, {4}),
         TRUE,
         {"SetPlaying(0)", "OnEnterReply210"},
         "",
         {9, 9, 9, 9},
         {4, 0, 0, 0}},
        {"looking on",
         FALSE,
         Answer(210220, {6}),
         TRUE,
         {"SetPlaying(0)", "OnEnterReply220"},
         "",
         {9, 9, 9, 9},
         {6, 0, 0, 0}},
        {"an empty reply copies nothing",
         FALSE,
         Answer(210200),
         TRUE,
         {"SetPlaying(0)", "OnEnterReply200"},
         "",
         {9, 9, 9, 9},
         {9, 9, 9, 9}},
        {"refused until the round's result is in",
         FALSE,
         Answer(210087),
         FALSE,
         {},
         "进入游戏失败，请等待本局结果提交。",
         {9, 9, 9, 9},
         {9, 9, 9, 9}},
        {"enter failed",
         FALSE,
         Answer(210535),
         FALSE,
         {},
         "进入游戏失败，请重新开始。",
         {9, 9, 9, 9},
         {9, 9, 9, 9}},
        {"an unknown result leaves the text", FALSE, Answer(4242), FALSE, {}, "", {9, 9, 9, 9}, {9, 9, 9, 9}},
        {"no answer",
         FALSE,
         ScriptedReply{ScriptedReply::TIMEOUT, 0, {}, 0},
         FALSE,
         {},
         "服务器未回应登入请求!",
         {9, 9, 9, 9},
         {9, 9, 9, 9}},
        {"the server's own text is kept",
         FALSE,
         Answer(60031, {'f', 'u', 'l', 'l'}),
         FALSE,
         {},
         "full",
         {9, 9, 9, 9},
         {9, 9, 9, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFakeLinkApp app;
        app.bLookOn = c.bLookOn;
        app.gameBlock.assign(4, 9);
        app.tableBlock.assign(4, 9);
        CScriptedConnection conn(&app);
        // Replies are used up in the order they were pushed, so the script has to be filled before
        // the call.
        conn.script.push_back(c.reply);
        CString error;
        EXPECT_EQ(conn.EnterGame(error), c.bOk);
        EXPECT_EQ(app.calls, c.calls);
        EXPECT_STREQ(error, c.text);
        EXPECT_EQ(app.gameBlock, c.gameBlock);
        EXPECT_EQ(app.tableBlock, c.tableBlock);
    }
}

// In a random-seat room the re-enter reply starts with the other seats'
// entries; only what follows them is table data. The count comes from the
// server and is checked against the reply.
TEST(FrameworkRequests, RandomSeatReplyIsCheckedAgainstItsLength) {
    // Builds a reply with the stated count in the DWORD at byte 8 and nEntries real entries. The
    // entries begin at byte 60 and take 136 bytes each, so with one entry the table data starts at
    // 60 + 136 = 196. Passing a count larger than nEntries gives replies that have to be refused.
    auto reply = [](DWORD dwCount, size_t nEntries, std::vector<BYTE> tail) {
        std::vector<BYTE> v = Words({0, 0, dwCount});
        v.resize(60 + 136 * nEntries, 0x5E);
        v.insert(v.end(), tail.begin(), tail.end());
        return v;
    };
    // Count 2 needs 60 + 2 * 136 = 332 bytes, and the reply with one entry has only 199. Count
    // 0xFFFFFFFF needs far more than 32 bits can hold, so its size must not be worked out in a way
    // that wraps. The eight-byte reply ends just before the count word and must not be read for
    // it.
    struct Case {
        const char* name;
        std::vector<BYTE> body;
        bool bApplied;
        std::vector<BYTE> tableBlock;
    } cases[] = {
        {"one entry, then the table data", reply(1, 1, {1, 2, 3}), true, {1, 2, 3, 0}},
        {"entries fill the reply", reply(2, 2, {}), true, {9, 9, 9, 9}},
        {"a count past the reply", reply(2, 1, {1, 2, 3}), false, {9, 9, 9, 9}},
        {"a count that wraps", reply(0xFFFFFFFF, 1, {1}), false, {9, 9, 9, 9}},
        {"shorter than the count word", {1, 2, 3, 4, 5, 6, 7, 8}, false, {9, 9, 9, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mjtest::CSocketLogCapture log;
        CFakeLinkApp app;
        app.bRandomSeat = TRUE;
        app.tableBlock.assign(4, 9);
        CScriptedConnection conn(&app);
        conn.script.push_back(Answer(210210, c.body));
        CString error;
        // Entering succeeds even when the seat data is dropped; what shows the drop is the log
        // line and the missing call.
        EXPECT_TRUE(conn.EnterGame(error));
        const bool bApplied =
            std::find(app.calls.begin(), app.calls.end(), "ApplyOtherSeats") != app.calls.end();
        EXPECT_EQ(bApplied, c.bApplied);
        if (bApplied) {
            // The application is handed the whole reply, header and table data included, not just
            // the entries.
            EXPECT_EQ(app.handed, c.body);
        }
        EXPECT_EQ(app.tableBlock, c.tableBlock);
        EXPECT_EQ(log.Text().find("enter reply dropped") != std::string::npos, !c.bApplied);
    }
}

// Each of these results is a reply the application handles itself, so EnterMatch answers TRUE for
// it, even for refusals such as 210521 or 210540. TRUE therefore means that the result found a
// handler, not that the player is in the match.
TEST(FrameworkRequests, MatchResultsReachTheirHandlers) {
    const std::pair<DWORD, const char*> results[] = {
        {210500, "OnMatchEntered"},        {210521, "OnMatchNotSignedUp"},
        {210531, "OnMatchWashedOut"},      {210533, "OnMatchStarted"},
        {210534, "OnMatchEnded"},          {210536, "OnMatchSystemCancelled"},
        {210537, "OnMatchSelfCancelled"},  {210538, "OnMatchWaitSignUpCheck"},
        {210539, "OnMatchSystemRejected"}, {210540, "OnMatchLate"},
    };
    for (const auto& r : results) {
        SCOPED_TRACE(r.second);
        CFakeLinkApp app;
        CScriptedConnection conn(&app);
        conn.script.push_back(Answer(r.first, {7, 7, 7}));
        CString error;
        EXPECT_TRUE(conn.EnterMatch(error));
        EXPECT_EQ(app.calls, std::vector<std::string>{r.second});
        EXPECT_EQ(app.handed, (std::vector<BYTE>{7, 7, 7}));
    }
    // The final text: the bytes up to the body's end, no NUL needed.
    CFakeLinkApp app;
    CScriptedConnection conn(&app);
    conn.script.push_back(Answer(210530, {'b', 'y', 'e'}));
    conn.script.push_back(Answer(4242, {1}));
    CString error;
    EXPECT_TRUE(conn.EnterMatch(error));
    EXPECT_EQ(app.finalText, "bye");
    EXPECT_FALSE(conn.EnterMatch(error));
    // Still the one call from the first reply: the unknown result reached no handler.
    EXPECT_EQ(app.calls, std::vector<std::string>{"ShowFinalText"});
}

// Two requests share these replies. A refusal hands the application four words, 16 bytes; the
// 12-byte reply {0, 0, 900} therefore arrives as {0, 0, 900, 0}. A done reply stops the idle timer
// and its body is not passed on.
TEST(FrameworkRequests, SilverOfferReplies) {
    struct Case {
        const char* name;
        BOOL bRoom2And80;  // 201302 instead of 201165
        ScriptedReply reply;
        BOOL bOk;
        std::vector<std::string> calls;
        std::vector<BYTE> handed;
    } cases[] = {
        {"below the minimum",
         FALSE,
         Answer(210541, Words({0, 0, 300, 1000})),
         FALSE,
         {"OnSilverBelowMinimum"},
         Words({0, 0, 300, 1000})},
        {"above the maximum, short reply read as 0",
         TRUE,
         Answer(210542, Words({0, 0, 900})),
         FALSE,
         {"OnSilverAboveMaximum"},
         Words({0, 0, 900, 0})},
        {"done", FALSE, Answer(10, {1, 2}), TRUE, {"StopIdleKickTimer"}, {}},
        {"anything else", TRUE, Answer(11), FALSE, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFakeLinkApp app;
        // Set for every case because 201302 is refused in a room without them; 201165 is sent
        // either way.
        app.bRoomType2 = app.bRoomType80 = TRUE;
        CScriptedConnection conn(&app);
        conn.script.push_back(c.reply);
        CString error;
        EXPECT_EQ(c.bRoom2And80 ? conn.Request201302(error) : conn.Request201165(error), c.bOk);
        EXPECT_EQ(app.calls, c.calls);
        EXPECT_EQ(app.handed, c.handed);
        if (!c.handed.empty()) {
            EXPECT_EQ(app.adwHandedH4[0], 70001u);
            EXPECT_EQ(app.adwHandedH4[3], 2u);
        }
    }
}

// The answer depends on the result code alone, 210030 for a running game, and the options word on
// the body alone: if one came, it replaces the word even when no game runs. A request without an
// answer counts as no game and changes nothing.
TEST(FrameworkRequests, GameRunningCheck) {
    struct Case {
        const char* name;
        ScriptedReply reply;
        BOOL bRunning;
        DWORD dwOptions;
    } cases[] = {
        {"a game runs; the options word is replaced", Answer(210030, Words({0x4004})), TRUE, 0x4004},
        {"no game runs; a body still sets the options", Answer(10, Words({0x4})), FALSE, 0x4},
        {"no body leaves the options", Answer(210030), TRUE, 0x77},
        {"no answer", ScriptedReply{ScriptedReply::TIMEOUT, 0, {}, 0}, FALSE, 0x77},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFakeLinkApp app;
        // A starting value that none of the replies carries, so an untouched word can be
        // recognised.
        app.dwRoomOptions = 0x77;
        CScriptedConnection conn(&app);
        conn.script.push_back(c.reply);
        CString error;
        EXPECT_EQ(conn.Request201130(error), c.bRunning);
        EXPECT_EQ(app.dwRoomOptions, c.dwOptions);
    }
}

// Fixed-size answers take the reply's first bytes and keep 0 where it is short.
TEST(FrameworkRequests, FixedAnswersFromShortAndLongReplies) {
    CFakeLinkApp app;
    CScriptedConnection conn(&app);
    CString error;
    DWORD adwSafe[8];
    // A word the call did not write would still show EEEEEEEE; the five words after the reply's
    // three have to be 0 instead.
    std::fill(std::begin(adwSafe), std::end(adwSafe), 0xEEEEEEEE);
    DWORD nReceived = 99;
    conn.script.push_back(Answer(10, Words({1, 2, 3})));
    EXPECT_TRUE(conn.OpenSafeBox(error, adwSafe, &nReceived));
    EXPECT_EQ(std::vector<DWORD>(std::begin(adwSafe), std::end(adwSafe)),
              (std::vector<DWORD>{1, 2, 3, 0, 0, 0, 0, 0}));
    EXPECT_EQ(nReceived, 12u) << "the caller learns how much of the answer came";
    conn.script.push_back(Answer(60001));
    EXPECT_FALSE(conn.OpenSafeBox(error, adwSafe, &nReceived));
    EXPECT_EQ(nReceived, 0u);

    DWORD adwWelfare[31];
    std::vector<DWORD> longReply;
    // The words are 100 to 139, and only the first 31, up to 130, fit the caller's array; the nine
    // after them must be left out.
    for (DWORD i = 0; i < 40; ++i) longReply.push_back(i + 100);
    std::vector<BYTE> bytes;
    for (DWORD w : longReply) {
        std::vector<BYTE> one = Words({w});
        bytes.insert(bytes.end(), one.begin(), one.end());
    }
    conn.script.push_back(Answer(10, bytes));
    EXPECT_TRUE(conn.Request214010(error, 1, adwWelfare));
    EXPECT_EQ(std::vector<DWORD>(std::begin(adwWelfare), std::end(adwWelfare)),
              std::vector<DWORD>(longReply.begin(), longReply.begin() + 31));

    DWORD adwProtection[6] = {};
    DWORD dwResult = 0;
    // The result code is passed on even though the call answers FALSE, so the caller can tell this
    // refusal from others that share the same general text.
    conn.script.push_back(Answer(60000));
    EXPECT_FALSE(conn.Request200043(error, adwProtection, &dwResult));
    EXPECT_EQ(dwResult, 60000u);  // no password set: the caller goes on without the keypad
    EXPECT_STREQ(error, "操作失败！");

    DWORD dwWord = 5;
    // Two bytes where a DWORD is expected: the low byte comes first and the missing upper half is
    // read as 0.
    conn.script.push_back(Answer(10, {0x34, 0x12}));
    EXPECT_TRUE(conn.Request214000(error, 1, 0, &dwWord));
    EXPECT_EQ(dwWord, 0x1234u);
    // A claim reported as done but without a body counts as failed, and the word from the claim
    // before is cleared.
    conn.script.push_back(Answer(10));
    EXPECT_FALSE(conn.Request214001(error, 1, 0, &dwWord));
    EXPECT_EQ(dwWord, 0u);
}

// ---------------------------------------------------------------- result texts

TEST(FrameworkRequests, SafeBoxAndResultTexts) {
    // The two functions end differently for a code they do not know: the safe box text falls back
    // to a general failure message, while ResultText leaves the caller's text as it was, so a
    // caller that wants one has to set it beforehand. The codes from 1000 to 1020 in this table
    // have a text of their own only in ResultText. For 60023 both have one, but not the same.
    struct Case {
        DWORD dwResult;
        const char* safeBox;
        const char* general;  // nullptr: left unchanged
    } cases[] = {
        {60017, "该功能暂不支持。", "该功能暂不支持。"},
        {60019, "非常抱歉，系统正在维护中，请稍候再操作。", "非常抱歉，系统正在维护中，请稍候再操作。"},
        {60023, "请求失败，请您重新登录大厅进行身份验证。", "与服务器连接已经断开。"},
        {60027, "请求失败，请您重新登录大厅进行身份验证。", "请求失败，请您重新登录大厅进行身份验证。"},
        {60038, "密码位数不正确。", "密码位数不正确。"},
        {60039, "请先登录游戏大厅。", "请先登录游戏大厅。"},
        {60040, "对不起，此房间已关闭，请到别的房间。", "对不起，此房间已关闭，请到别的房间。"},
        {60050, "该房间暂时关闭，请换一个房间。", "该房间暂时关闭，请换一个房间。"},
        {60078, "房间未开放。", "房间未开放。"},
        {60087, "服务器繁忙！", "服务器繁忙！"},
        {60101, "帐户已被禁用，请与管理员联系。", "帐户已被禁用，请与管理员联系。"},
        {1000, "操作失败！", "对象不存在。"},
        {1001, "操作失败！", "对象已存在。"},
        {1010, "操作失败！", "请求处理失败。"},
        {1011, "操作失败！", "无效的参数。"},
        {1020, "操作失败！", "密码错误。"},
        {10000, "操作失败！", "不支持的请求。"},
        {60021, "操作失败！", "密码太简单，容易被盗号，请换一个密码。"},
        {60035, "操作失败！", "没有许可！"},
        {60043, "操作失败！", "用户名位数不正确。"},
        {60060, "操作失败！", "身份证号码无效，请准确输入您本人的身份证号码。"},
        {60061, "操作失败！", "真实姓名无效，请准确输入您本人的真实姓名。"},
        {12345, "操作失败！", nullptr},
    };
    CFakeLinkApp app;
    CScriptedConnection conn(&app);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dwResult);
        // Set again before each of the two calls, or a text left from the first would hide that
        // the second wrote nothing.
        CString text = "unchanged";
        conn.SafeBoxResultText(text, c.dwResult);
        EXPECT_STREQ(text, c.safeBox);
        text = "unchanged";
        conn.ResultText(text, c.dwResult);
        EXPECT_STREQ(text, c.general != nullptr ? c.general : "unchanged");
    }
}

struct OutcomeCase {
    ScriptedReply reply;
    BOOL bOk;
    const char* text;
};

// Several texts are worked out from the reply's words. For the daily limit the words are used and
// allowed: {3000, 5000} leaves 2000, and {5000, 5000} leaves nothing and gets the other sentence.
// The monthly limit has two 64-bit numbers, low word first: {1000, 0, 0, 1} is 1000 of 1 * 2^32 =
// 4294967296, so 4294966296 are left. A missing word is read as 0, as in the 229604 case without a
// body.
TEST(FrameworkRequests, SilverInResults) {
    const OutcomeCase cases[] = {
        {Answer(10), TRUE, "银子已经成功划入您指定的游戏。"},
        {Answer(60042), FALSE, "系统禁止在【测试麻将】里存放银子。"},
        {Answer(60005), FALSE, "您的保险箱里的银子不够。"},
        {Answer(1011), FALSE, "保护密码计算结果错误。"},
        {Answer(229601), FALSE, "正在玩的游戏不能划帐。"},
        {Answer(229600), FALSE, "已经准备的游戏不能划帐。"},
        {Answer(229604, Words({80000})), FALSE, "高于房间最高银子限制【80000两】。"},
        {Answer(229604), FALSE, "高于房间最高银子限制【0两】。"},
        {Answer(60029), FALSE, "由于您连续的保护密码计算结果错误,系统禁止您在这段时间内取银子。"},
        {Answer(60086, Words({5000, 5000})), FALSE,
         "系统限定每日划入【测试麻将】不能超过5000两，\r\n今天您已经超限，到明天才能划银。"},
        {Answer(60086, Words({3000, 5000})), FALSE,
         "系统限定每日划入【测试麻将】不能超过5000两，\r\n今天您最多还可以划入2000两。"},
        {Answer(60095, Words({0, 1, 0, 1})), FALSE,
         "系统限定每月划入游戏不能超过4294967296两，\r\n本月您已经超限，到下个月才能划银。"},
        {Answer(60095, Words({1000, 0, 0, 1})), FALSE,
         "系统限定每月划入游戏总额不能超过4294967296两，\r\n本月您最多还可以划入4294966296两。"},
        {Answer(60050), FALSE, "该房间暂时关闭，请换一个房间。"},
        {Answer(99), FALSE, "操作失败！"},
        {ScriptedReply{ScriptedReply::TIMEOUT, 0, {}, 0}, FALSE, "请求处理超时。"},
        {Answer(60031, {'n', 'o'}), FALSE, "no"},
    };
    for (const OutcomeCase& c : cases) {
        SCOPED_TRACE(c.reply.dwResult);
        CFakeLinkApp app;
        CScriptedConnection conn(&app);
        conn.script.push_back(c.reply);
        CString error;
        EXPECT_EQ(conn.TransferSilverIn(error, 100, 0), c.bOk);
        EXPECT_STREQ(error, c.text);
    }
}

// Result 60092 is the one refusal here that changes the amount: of 2500 at least 1000 must stay,
// so 2500 - 1000 = 1500 is written back through the pointer and the call still answers FALSE. The
// other refusals leave the requested 3000. Result 60005 has a different text than for silver in,
// as here it is the silver at hand that falls short, not the safe box's.
TEST(FrameworkRequests, SilverOutResults) {
    struct Case {
        ScriptedReply reply;
        BOOL bOk;
        const char* text;
        int nAmount;  // after the call; 3000 went out
    } cases[] = {
        {Answer(10), TRUE, "", 3000},
        {Answer(60042), FALSE, "系统禁止在【测试麻将】里存放银子。", 3000},
        {Answer(60005), FALSE, "您的划帐数额超过现在拥有的金额。", 3000},
        {Answer(229601), FALSE, "正在玩的游戏不能划帐。", 3000},
        {Answer(229600), FALSE, "已经准备的游戏不能划帐。", 3000},
        {Answer(229603, Words({500})), FALSE, "低于房间最低银子限制【500两】。", 3000},
        {Answer(60070, Words({8})), FALSE,
         "很抱歉，由于您在初次进入游戏房间时获赠了银两，\r\n请您至少玩 8 局才能转出。", 3000},
        {Answer(60071, Words({30})), FALSE,
         "很抱歉，由于您在初次进入游戏房间时获赠了银两，\r\n请您至少玩 30 分钟才能转出。", 3000},
        {Answer(60092, Words({2500, 1000})), FALSE,
         "很抱歉，由于您在初次进入游戏房间时获赠了银两,系统只允许你转出1500两。(至少保留1000两)", 1500},
        {Answer(60087), FALSE, "服务器繁忙！", 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply.dwResult);
        CFakeLinkApp app;
        CScriptedConnection conn(&app);
        conn.script.push_back(c.reply);
        CString error;
        int nAmount = 3000;
        DWORD dwResult = 0;
        EXPECT_EQ(conn.TransferSilverOut(error, &nAmount, &dwResult), c.bOk);
        // The raw result is handed out on success and failure alike.
        EXPECT_EQ(dwResult, c.reply.dwResult);
        // Unlike a transfer in, a successful one leaves the text empty.
        EXPECT_STREQ(error, c.text);
        EXPECT_EQ(nAmount, c.nAmount);
    }
}

// Mind the sense of LeaveGame's answer: in these cases TRUE means the server refused and the
// player must stay, with the reason in the text, and FALSE means that leaving is allowed. The
// other requests here answer TRUE for success. Result 210085 carries the seconds left to wait, 45
// in this table.
TEST(FrameworkRequests, LeaveRewardAndTableChangeResults) {
    struct Case {
        const char* name;
        std::function<BOOL(CServerConnection&, CString&)> call;
        ScriptedReply reply;
        BOOL bOk;
        const char* text;
    } cases[] = {
        {"leave refused: keep playing",
         [](CServerConnection& c, CString& e) { return c.LeaveGame(e, 70001, 2); }, Answer(210086), TRUE,
         "生命不息，战斗不止，请继续游戏。\r\n(如果游戏中有玩家长时间不活动，请您等待2分钟后再退出)"},
        {"leave refused: random seat",
         [](CServerConnection& c, CString& e) { return c.LeaveGame(e, 70001, 2); },
         Answer(210085, Words({45})), TRUE, "系统已经为您分配了随机桌位，\r\n\r\n必须再等 45 秒钟才能离开。"},
        {"leave refused: result pending",
         [](CServerConnection& c, CString& e) { return c.LeaveGame(e, 70001, 2); }, Answer(210087), TRUE,
         "离开游戏失败，请等待本局结果提交。"},
        {"leave allowed", [](CServerConnection& c, CString& e) { return c.LeaveGame(e, 70001, 2); },
         Answer(10), FALSE, ""},
        {"reward done", [](CServerConnection& c, CString& e) { return c.Request201303(e, 5); }, Answer(10),
         TRUE, ""},
        {"reward failed", [](CServerConnection& c, CString& e) { return c.Request201303(e, 5); },
         Answer(10100), FALSE, "请求处理失败。"},
        {"reward above the room's limit",
         [](CServerConnection& c, CString& e) { return c.Request201303(e, 5); },
         Answer(229604, Words({9000})), FALSE, "高于房间最高银子限制【9000两】。"},
        {"reward: no silver here", [](CServerConnection& c, CString& e) { return c.Request201303(e, 5); },
         Answer(60042), FALSE, "系统禁止在【测试麻将】里存放银子。"},
        {"reward: a general result text",
         [](CServerConnection& c, CString& e) { return c.Request201303(e, 5); }, Answer(1020), FALSE,
         "密码错误。"},
        {"table changed", [](CServerConnection& c, CString& e) { return c.ChangeTable(e); }, Answer(10), TRUE,
         ""},
        {"table change too frequent", [](CServerConnection& c, CString& e) { return c.ChangeTable(e); },
         Answer(210550), FALSE, "您的换桌操作过于频繁，请稍等片刻!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFakeLinkApp app;
        CScriptedConnection conn(&app);
        conn.script.push_back(c.reply);
        CString error;
        EXPECT_EQ(c.call(conn, error), c.bOk);
        EXPECT_STREQ(error, c.text);
        // Only the refusal for changing tables too often is also written to the chat, with markup
        // in front of the same text and a line end after it.
        EXPECT_EQ(app.chatText, c.reply.dwResult == 210550
                                    ? " <z=kr系统通知> <c=255>您的换桌操作过于频繁，请稍等片刻!\r\n"
                                    : "");
    }
}

}  // namespace
