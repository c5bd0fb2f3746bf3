/*
 * Checks the exact text the side panels' sub system writes to the chat, sends to the server and
 * passes to the hall. The fixture puts a CSubSystem with recording panels into a test engine, next
 * to an app with four known seats, and calls the sub system's handlers directly. Whatever a
 * recorder receives goes through Out into one list, so a test compares both the bytes and the
 * order of effects across panels, link and app. Run empties that list before an action and returns
 * what the action added. Notice bodies are built by hand at fixed byte offsets, so these tests
 * also pin the layout the handlers read.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/controls/ContextMenu.h"
#include "framework/app/GameQuitWords.h"
#include "framework/app/PlayerRecord.h"
#include "framework/app/ScreenJpeg.h"
#include "framework/panels/InputBar.h"
#include "framework/panels/SideBars.h"
#include "framework/panels/SubSystem.h"
#include "framework/panels/tests/PanelsTestSupport.h"
#include "framework/panels/tests/SidePanelsTestSupport.h"
#include "platform/base/Clock.h"
#include "testsupport/TempFolder.h"

using paneltest::CPanelApp;
using paneltest::Engine;

namespace {

// The first four ids are seated by CLineApp, one for each kind of player the lines tell apart.
// kUnknown sits in no seat, so handlers that look a sender up find nobody.
constexpr DWORD kChatMe = 101;
constexpr DWORD kBob = 102;      // ordinary player whose name holds markup
constexpr DWORD kSpecial = 103;  // special user
constexpr DWORD kBlue = 104;     // blue-diamond user
constexpr DWORD kUnknown = 999;

// Points at the running fixture's list, and is null outside SetUp and TearDown. Out drops a line
// while it is null, so panels may write during construction and destruction without harm.
std::vector<std::string>* g_chatOut = nullptr;
// Recorders put a tag word and one space before the text. A second space in an expected line
// therefore belongs to the text itself: "box  <c=111>" is a text that starts with a space, while
// "box <m=kr蓝钻>" is one that starts with the diamond mark.
void Out(const std::string& s) {
    if (g_chatOut) g_chatOut->push_back(s);
}

// Stands in for the server link: a chat line is recorded and reported as sent, whatever the first
// argument holds.
class CChatLink : public paneltest::CRecordingLink {
public:
    BOOL SendChat(CString&, const char* pszText) override {
        Out(std::string("send ") + pszText);
        return TRUE;
    }
};

// The table number is stored from zero and shown from one: m_nTableNo 4 gives "第5桌" in lines about
// the own table. The seat records hold table 6, so lines about another player say "第7桌", and a
// handler that took the number from the wrong place would fail.
class CLineApp : public CPanelApp {
public:
    CLineApp() {
        m_nGameId = 31;
        m_nTableNo = 4;
        m_dwMyUserId = kChatMe;
        m_Room.SetText<RoomInfo::kOffGroupName, RoomInfo::kGroupNameSize>("麻将");
        m_Room.SetText<RoomInfo::kOffRoomName, RoomInfo::kRoomNameSize>("新手房");
        Seat(0, kChatMe, "我自己", "", 0);
        Seat(1, kBob, "Bob<b>", "x#y", 0);
        Seat(2, kSpecial, "管理", "", PlayerRecord::kFlagSpecial);
        Seat(3, kBlue, "蓝钻", "", PlayerRecord::kFlagBlueDiamond);
    }
    // Fills a seat's record in place through its offset setters. Names with '<', '>' and '#' are
    // stored raw, because escaping is what the tests expect from the line writers.
    void Seat(int n, DWORD id, const char* name, const char* second, DWORD flags) {
        PlayerRecord& r = m_aSeat[n];
        r.SetWord<PlayerRecord::kOffUserId>(id);
        r.SetWord<PlayerRecord::kOffFlags>(flags);
        r.SetText<PlayerRecord::kOffName, PlayerRecord::kNameSize>(name);
        r.SetText<PlayerRecord::kOffSecondName, PlayerRecord::kSecondNameSize>(second);
        r.SetInt<PlayerRecord::kOffTableNo>(6);
        r.SetInt<PlayerRecord::kOffSeat>(n);
    }
    // Hands out the live record, not a copy, so a test can pass it as a notice's parameter and
    // afterwards see what the handler did to it.
    PlayerRecord* Record(int n) { return &m_aSeat[n]; }
    void SetMe(DWORD id) { m_dwMyUserId = id; }
    // A game context whose hand was played for the base silver it holds.
    struct CContext : IGameQuitWords {
        int GetForceQuitCount() override { return 0; }
        void SetForceQuitCount(int) override {}
        DWORD GetForceQuitTick() override { return 0; }
        void SetForceQuitTick(DWORD) override {}
        int GetBaseSilver() override { return nBaseSilver; }
        int nBaseSilver = 0;
    } context;
    IGameQuitWords* GetGameData() override { return &context; }
    // Sets the room's type flag 0x8 and clears the options. In such a room the expected lines
    // leave out the table number, except in the welcome line of a looker-on.
    void SetRandomSeat(bool b) { SetRoom(0, b ? 0x8 : 0); }
    void AddChatSystemText(const char* psz) override { Out(std::string("sys ") + psz); }
    // Takes a text starting with '/' as a command that was handled, which keeps it from being
    // sent. An empty text is not a command, since its first character is the terminator.
    BOOL HandleChatCommand(const char* psz) override { return psz[0] == '/'; }
    CServerConnection* GetServerLink() override { return &chat; }
    int SendHallCommand(const char* psz, int nCode) override {
        Out("hall " + std::to_string(nCode) + " " + psz);
        return 1;
    }
    void ClearScoreHistory() override { Out("ClearScoreHistory"); }
    CChatLink chat;
};

class RecLinesChatBox : public CChatBox {
public:
    void AddText(const char* psz) override { Out(std::string("box ") + psz); }
};

class RecLinesInputBar : public CInputBar {
public:
    // Records and then really clears, unlike the recorders that replace their base: tests read the
    // input's length afterwards and need its true state.
    void ClearText() override {
        Out("ClearText");
        CInputBar::ClearText();
    }
};

class RecLinesAdvertBar : public CAdvertBar {
public:
    // Replaces the redraw by a record, so the lines show when a handler refreshes the scores
    // without the table being laid out.
    void RefreshScores() override { Out("RefreshScores"); }
};

// The block a looker-on's leaving reaches: Bob, the special user and the
// blue-diamond user start allowed to see the hand.
class RecUserListBlock : public CUserListBlock {
public:
    RecUserListBlock() { m_allowed = {kBob, kSpecial, kBlue}; }
};

class RecLinesUserListBar : public CUserListBar {
public:
    CUserListBlock* GetBlock() override { return &block; }
    RecUserListBlock block;
};

// Builds the recording panels through the base class's creation hooks, so the handlers reach them
// by the usual paths. The hooks replace the base versions entirely, and steps those would take,
// such as adding the quick phrases, do not happen by themselves.
class CLineSubSystem : public CSubSystem {
public:
    void CreateAdvertBar() override { AddObject(new RecLinesAdvertBar()); }
    void CreateUserListBar() override { AddObject(new RecLinesUserListBar()); }
    void CreateChatBox() override { AddObject(new RecLinesChatBox()); }
    void CreateInputBar() override { AddObject(new RecLinesInputBar()); }
    void StartNotifyDownload() override {}
    void AppendChatViewText(const char* psz) override { Out(std::string("view ") + psz); }
    int GetCurrentBaseSilver() override {
        return bFromContext ? CSubSystem::GetCurrentBaseSilver() : nBaseSilver;
    }
    using CSubSystem::WriteWelcomeLine;
    // The base silver a notice is compared with. A notice naming 200 gets an extra line about the
    // new base, while the case naming 100 gets none.
    int nBaseSilver = 100;
    bool bFromContext = false;  // the framework's own answer: the game context's
};

// A zero-padded notice copy as the handler hands it over.
struct Body {
    // The buffer starts as zeros, which gives numbers left out the value 0 and ends the texts that
    // T copies without a terminator.
    std::vector<BYTE> b = std::vector<BYTE>(513, 0);
    // Writes a four-byte number at a byte offset in the machine's own order. Returning the body
    // lets calls be chained; the offset plus 4 must stay within the 513 bytes.
    Body& W(size_t off, int v) {
        std::memcpy(b.data() + off, &v, 4);
        return *this;
    }
    // The text has to end before the next field in use, for instance before 48 when a prize name
    // at 32 is followed by a code.
    Body& T(size_t off, const char* psz) {
        std::memcpy(b.data() + off, psz, std::strlen(psz));
        return *this;
    }
    // The address handlers receive as a message parameter. It points into this body's own buffer,
    // so the body has to live until the call is over.
    uintptr_t P() { return reinterpret_cast<uintptr_t>(b.data()); }
    const BYTE* B() { return b.data(); }
};

class ChatLinesTest : public ::testing::Test {
protected:
    // The three numbers turn up as colours in the expected markup: 111 for the own name and text,
    // 222 for other players' names, 333 for their text. Distinct values show at once which one a
    // line used. The output list is connected last, so anything written while the panels are set
    // up is not recorded.
    void SetUp() override {
        e.root->SetIntProperty(50013, 111);
        e.root->SetIntProperty(50014, 222);
        e.root->SetIntProperty(50015, 333);
        e.AddImage("SystemInputBar", 120, 60);
        e.AddImage("btnQuickChat", 16, 16, 4);
        e.AddImage("btnSendChat", 40, 20, 4);
        e.AddImage("InputBoxBkg", 60, 22);
        e.AddImage("vtf微笑", 8, 8);  // an emoticon whose picture exists
        sub = new CLineSubSystem();
        sub->SetName(kSubSystemName);
        e.Add(sub);
        RECT rc{700, 25, 901, 725};
        sub->SetSceneRect(&rc);
        g_chatOut = &out;
    }
    // Disconnects the list before the members are destroyed. Members go in reverse order, so the
    // list dies before the app and the engine, and a line written by a panel during its
    // destruction would otherwise reach a dead vector.
    void TearDown() override { g_chatOut = nullptr; }
    // Returns a copy of what the action alone recorded; lines from earlier actions are cleared
    // first, so cases may follow each other in one fixture.
    std::vector<std::string> Run(const std::function<void()>& f) {
        out.clear();
        f();
        return out;
    }
    CInputBar* Input() { return dynamic_cast<CInputBar*>(e.root->FindObjectByName(kInputBarName)); }

    Engine e;
    CLineApp app;
    CLineSubSystem* sub = nullptr;
    std::vector<std::string> out;
};

using Lines = std::vector<std::string>;

// One table of actions against a single fixture. Settings carry over from case to case: the
// random-seat flag stays as the last case set it, and the looking-on case has to switch itself off
// again. When adding or moving a case, set the room state it needs inside its own action.
TEST_F(ChatLinesTest, EverySystemLineHasItsExactBytes) {
    struct Case {
        const char* what;
        std::function<void()> act;
        Lines lines;
    };
    // The record of a seat, handed over as the notices carry it.
    auto rec = [&](int n) { return reinterpret_cast<uintptr_t>(app.Record(n)); };
    // A record in no seat, with an id and a table but no name. Its enter line is expected with an
    // empty name and still with a table: 2 is shown as "第3桌".
    PlayerRecord unknownUser;
    unknownUser.SetWord<PlayerRecord::kOffUserId>(kUnknown);
    unknownUser.SetInt<PlayerRecord::kOffTableNo>(2);
    // The kind at offset 8 chooses the sentence, 500 at 12 is the amount moved, 1500 at 16 the
    // silver held afterwards, and 20 the base silver. Base 0 means the notice names none.
    auto silver = [](DWORD user, int kind, int base) {
        Body b;
        return b.W(0, static_cast<int>(user)).W(8, kind).W(12, 500).W(16, 1500).W(20, base);
    };
    // Destination 0 is the safe box, 1 the back box and 2 a game, where the id at 12 decides
    // between this game (31) and another. The currency is 0 silver, 1 score or 2 通宝. The amount 50
    // is at 32 and the resulting balance 900 at 24, so swapping them would show in the line.
    auto recharge = [](DWORD user, int dest, int currency, int game, int flags) {
        Body b;
        return b.W(0, static_cast<int>(user))
            .W(4, dest)
            .W(8, currency)
            .W(12, game)
            .W(24, 900)
            .W(32, 50)
            .W(40, flags);
    };
    std::vector<Body> keep;  // bodies must outlive the calls
    // Copies the body into the list that lives to the end of the test and returns the copy's
    // address, so a temporary may be passed in.
    auto hold = [&](Body b) {
        keep.push_back(b);
        return keep.back().P();
    };
    // Room is reserved up front, so adding a body does not move those already held.
    keep.reserve(64);
    // The lottery fall-back lines use a different number for each field to expose a swapped
    // offset. The same words 2, 3, 4, 5 at offsets 4 to 16 mean left, played, rounds per draw and
    // maximum in the first form, but maximum, rounds per draw, left and played in the second. Its
    // ready text sits at 40 in the first form and at 24 in the second, and replaces the fall-back
    // line when present.
    const Case cases[] = {
        {"welcome",
         [&] { app.SetRandomSeat(false), sub->WriteWelcomeLine(); },
         {"sys  欢迎来到 <s=180,c=10715996,e=b>麻将\r\n<> 您的位置：新手房 第5桌\r\n"}},
        {"welcome, random seat",
         [&] { app.SetRandomSeat(true), sub->WriteWelcomeLine(); },
         {"sys  欢迎来到 <s=180,c=10715996,e=b>麻将\r\n<> 您的位置：新手房\r\n"}},
        {"welcome, random seat looking on",
         [&] { app.SetRandomSeat(true), app.SetLookOn(TRUE), sub->WriteWelcomeLine(), app.SetLookOn(FALSE); },
         {"sys  欢迎来到 <s=180,c=10715996,e=b>麻将\r\n<> 您的位置：新手房 第5桌\r\n"}},
        {"random table",
         [&] { app.SetRandomSeat(false), sub->OnRandomTable(); },
         {"sys  <c=255>您已经被随机分配到第5桌\r\n", "ClearScoreHistory", "RefreshScores"}},
        {"random table, random seat",
         [&] { app.SetRandomSeat(true), sub->OnRandomTable(); },
         {"sys  <c=255>随机分桌成功，游戏开始\r\n", "ClearScoreHistory", "RefreshScores"}},
        {"table changed",
         [&] { sub->OnTableChanged(); },
         {"sys  <c=255>您已经被换到第5桌\r\n", "ClearScoreHistory", "RefreshScores"}},
        {"enter, name escaped",
         [&] { app.SetRandomSeat(false), sub->OnUserEnter(rec(1)); },
         {"sys  <c=255>Bob#<b#>[x##y]进入第7桌 \r\n", "RefreshScores"}},
        {"enter, random seat",
         [&] { app.SetRandomSeat(true), sub->OnUserEnter(rec(1)); },
         {"sys  <c=255>Bob#<b#>[x##y]进入 \r\n", "RefreshScores"}},
        {"enter, unknown user",
         [&] { app.SetRandomSeat(false), sub->OnUserEnter(reinterpret_cast<uintptr_t>(&unknownUser)); },
         {"sys  <c=255>进入第3桌 \r\n", "RefreshScores"}},
        {"look-on enter",
         [&] { sub->OnLookOnEnter(rec(1)); },
         {"sys  <c=2906200>Bob#<b#>[x##y]进入旁观 \r\n"}},
        {"look-on enter, special user", [&] { sub->OnLookOnEnter(rec(2)); }, {}},
        {"look-on leave",
         [&] { sub->OnLookOnLeave(rec(1)); },
         {"sys  <c=2906200>Bob#<b#>[x##y]退出旁观 \r\n"}},
        {"look-on leave, special user", [&] { sub->OnLookOnLeave(rec(2)); }, {}},
        {"silver 1",
         [&] { sub->ShowSilverNotice(keep.emplace_back(silver(kBob, 1, 0)).B()); },
         {"sys  <z=kr系统通知> <c=255>Bob#<b#><>从保险箱中取出<c=255>500<>两银子, 现有<c=255>1500<>两银子 "
          "\r\n"}},
        {"silver 2",
         [&] { sub->ShowSilverNotice(keep.emplace_back(silver(kBob, 2, 100)).B()); },
         {"sys  <z=kr系统通知> <c=255>Bob#<b#><>存入<c=255>500<>两银子到保险箱, 现有<c=255>1500<>两银子 "
          "\r\n"}},
        {"silver 3 with a new base silver",
         [&] { sub->ShowSilverNotice(keep.emplace_back(silver(kChatMe, 3, 200)).B()); },
         {"sys  <z=kr系统通知> <c=255>我自己<>领取了低保到游戏, 共<c=255>500<>两银子 \r\n",
          "sys  <z=kr系统通知> 当前基础银为<c=255>200<>两 \r\n"}},
        {"silver 4, own",
         [&] { sub->ShowSilverNotice(keep.emplace_back(silver(kChatMe, 4, 0)).B()); },
         {"sys  <z=kr系统通知> 您领取了<c=255>500<>两银子奖励到游戏, 现有<c=255>1500<>两银子 \r\n"}},
        {"silver 4, another",
         [&] { sub->ShowSilverNotice(keep.emplace_back(silver(kBlue, 4, 0)).B()); },
         {"sys  <z=kr系统通知> <c=255>蓝钻<>领取了<c=255>500<>两银子奖励到游戏, 现有<c=255>1500<>两银子 "
          "\r\n"}},
        {"silver, unknown kind, new base only",
         [&] { sub->ShowSilverNotice(keep.emplace_back(silver(kChatMe, 9, 300)).B()); },
         {"sys  <z=kr系统通知> 当前基础银为<c=255>300<>两 \r\n"}},
        {"silver, unknown user",
         [&] { sub->ShowSilverNotice(keep.emplace_back(silver(kUnknown, 1, 0)).B()); },
         {"sys  <z=kr系统通知> <c=255><>从保险箱中取出<c=255>500<>两银子, 现有<c=255>1500<>两银子 \r\n"}},
        {"recharge, this game, own silver",
         [&] { sub->OnRechargeNotice(hold(recharge(kChatMe, 2, 0, 31, 1))); },
         {"sys  <z=kr系统通知> 您得到了<c=255>50<>两银子, 现有<c=255>900<>两银子 \r\n"}},
        {"recharge, this game, another's score",
         [&] { sub->OnRechargeNotice(hold(recharge(kBob, 2, 1, 31, 2))); },
         {"sys  <z=kr系统通知> 玩家【Bob#<b#>】得到了<c=255>50<>积分, 现有<c=255>900<>积分 \r\n"}},
        {"recharge, another game",
         [&] { sub->OnRechargeNotice(hold(recharge(kChatMe, 2, 2, 77, 0))); },
         {"sys  <z=kr系统通知> 您在其他游戏得到了<c=255>50<>通宝, 现有<c=255>900<>通宝 \r\n"}},
        {"recharge, safe box",
         [&] { sub->OnRechargeNotice(hold(recharge(kChatMe, 0, 0, 31, 1))); },
         {"sys  <z=kr系统通知> 您得到了银子<c=255>50<>两, 请到保险箱领取 \r\n"}},
        {"recharge, back box",
         [&] { sub->OnRechargeNotice(hold(recharge(kChatMe, 1, 2, 31, 1))); },
         {"sys  <z=kr系统通知> 您得到了通宝<c=255>50<>, 请到后备箱领取 \r\n"}},
        {"recharge, unknown destination, flag 1",
         [&] { sub->OnRechargeNotice(hold(recharge(kChatMe, 3, 1, 31, 1))); },
         {"sys 充值成功 "}},
        {"recharge, unknown destination, flag 2",
         [&] { sub->OnRechargeNotice(hold(recharge(kChatMe, 3, 1, 31, 2))); },
         {"sys 充值活动奖励成功 "}},
        {"recharge, unknown destination, no flag",
         [&] { sub->OnRechargeNotice(hold(recharge(kChatMe, 3, 1, 31, 0))); },
         {"sys "}},
        {"recharge, unknown currency",
         [&] { sub->OnRechargeNotice(hold(recharge(kChatMe, 2, 5, 31, 0))); },
         {"sys  <z=kr系统通知> 充值成功 \r\n"}},
        {"lottery status text",
         [&] { sub->OnLotteryStatus(hold(Body().W(0, 1).T(40, "<c=255>抽奖开始"))); },
         {"sys <c=255>抽奖开始"}},
        {"lottery status fall-back",
         [&] { sub->OnLotteryStatus(hold(Body().W(0, 1).W(4, 2).W(8, 3).W(12, 4).W(16, 5).W(20, 6))); },
         {"sys myID=101, ntfID=1, \r\n剩余：2, 已玩：3, 4局一抽, 最大：5, 已用：6\r\n"}},
        {"lottery status second form fall-back",
         [&] { sub->OnLotteryStatusEx(hold(Body().W(0, 1).W(4, 2).W(8, 3).W(12, 4).W(16, 5).W(20, 6))); },
         {"sys myID=101, ntfID=1, \r\n剩余：4, 已玩：5, 3局一抽, 最大：2, 已用：6\r\n"}},
        {"lottery status second form text",
         [&] { sub->OnLotteryStatusEx(hold(Body().T(24, "好运"))); },
         {"sys 好运"}},
        {"lottery result, nothing won",
         [&] { sub->OnLotteryResult(hold(Body().W(4, 0).W(8, 0).T(32, "谢谢参与"))); },
         {"sys  <z=kr系统通知> 谢谢参与\r\n"}},
        {"lottery result, negative",
         [&] { sub->OnLotteryResult(hold(Body().W(4, -1).W(8, 7).T(32, "出错"))); },
         {"sys  <z=kr系统通知> 出错\r\n"}},
        {"lottery result, amount",
         [&] {
             // With no code at 48 the prize is an amount: the name at 32 is followed by the 20
             // from offset 8. The counters are not in the order they are printed: used (4) is
             // stored before played (5), but shown last.
             sub->OnLotteryResult(
                 hold(Body().W(4, 1).W(8, 20).W(12, 3).W(16, 4).W(20, 5).W(24, 6).W(28, 7).T(32, "银子")));
         },
         {"sys 抽中银子20\r\n剩余：3, 已玩：5, 6局一抽, 最大：7, 已用：4\r\n"}},
        {"lottery result, code",
         [&] {
             // Same numbers with a code at 48. The code then takes the amount's place in the line,
             // and the 20 is not shown.
             sub->OnLotteryResult(hold(Body()
                                           .W(4, 1)
                                           .W(8, 20)
                                           .W(12, 3)
                                           .W(16, 4)
                                           .W(20, 5)
                                           .W(24, 6)
                                           .W(28, 7)
                                           .T(32, "手机")
                                           .T(48, "A1")));
         },
         {"sys 抽中手机, 代号A1\r\n剩余：3, 已玩：5, 6局一抽, 最大：7, 已用：4\r\n"}},
        {"broadcast kind 1",
         [&] { sub->OnLotteryBroadcast(hold(Body().W(16, 1).T(20, "张三").T(52, "中奖"))); },
         {"sys  <z=kr系统通知> 收到广播[抽奖]\r\n来自:张三, 信息:中奖\r\n"}},
        {"broadcast kind 2",
         [&] { sub->OnLotteryBroadcast(hold(Body().W(16, 2).T(20, "张三").T(52, "中奖"))); },
         {}},
        {"system message",
         [&] { sub->OnSystemMessage(hold(Body().T(16, "<c=255>维护%s%n"))); },
         {"sys  <z=kr系统通知> <c=255>维护%s%n\r\n"}},
        {"task failed",
         [&] { sub->OnTaskRewardFailed(hold(Body().T(8, "次数不足").W(32, 0))); },
         {"sys  <z=kr系统通知> 任务领奖失败：<c=255>次数不足<>\r\n"}},
        {"task not failed", [&] { sub->OnTaskRewardFailed(hold(Body().T(8, "次数不足").W(32, 1))); }, {}},
        {"amulets: blue diamond with points only",
         [&] {
             // User ids start at 4 and points at 36, four bytes a slot: slot 0 is the own user
             // with 9 points, slot 3 (4 + 12 = 16 and 36 + 12 = 48) the blue-diamond user with 12.
             // Just the second gets a line, because points alone do not earn one for a player
             // without the blue diamond.
             Body b;
             b.W(0, 1).W(4, static_cast<int>(kChatMe)).W(36, 9).W(16, static_cast<int>(kBlue)).W(48, 12);
             sub->ShowAmuletNotice(keep.emplace_back(b).B());
         },
         {"box  <m=kr蓝钻><c=222>蓝钻<>发动<c=222>会员积分护身符<>技能，补回<c=255>12<>分\r\n"}},
        {"amulets: blue diamond with 0 points",
         [&] { sub->ShowAmuletNotice(keep.emplace_back(Body().W(0, 1).W(16, static_cast<int>(kBlue))).B()); },
         {}},
        {"amulets: flag off",
         [&] {
             // Same user and points as the case that writes a line, but with 2 in the first word
             // instead of 1, so nothing may be written.
             sub->ShowAmuletNotice(
                 keep.emplace_back(Body().W(0, 2).W(16, static_cast<int>(kBlue)).W(48, 12)).B());
         },
         {}},
    };
    // Cases run in table order, and the label in the trace names the one that failed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Run(c.act), c.lines);
    }
    // The two lookers-on who left lost their permission; nobody else did.
    auto* bar = dynamic_cast<RecLinesUserListBar*>(sub->FindObjectByName(kUserListBarName));
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->block.IsLookOnAllowed(kBob));
    // The special user's leaving wrote no line, yet the permission is gone too: dropping it must
    // not depend on whether the line is shown.
    EXPECT_FALSE(bar->block.IsLookOnAllowed(kSpecial));
    EXPECT_TRUE(bar->block.IsLookOnAllowed(kBlue));
}

// The seat-silver notice as the frame hands it on (80000021, the notice's
// record): its line, and the base the record names when it is not the one
// the game context's hand was played for.
TEST_F(ChatLinesTest, ASilverNoticeNamesANewBaseAgainstTheGameContexts) {
    // Uses the real base silver lookup, which asks the app's game context, instead of the fixed
    // number of the other tests.
    sub->bFromContext = true;
    app.context.nBaseSilver = 1;
    // Goes through OnMessage rather than the line writer, so the message code and the passing of
    // the body pointer are covered as well. The body is a local, which is enough because the call
    // finishes before the lambda returns.
    auto notice = [&](int nBase) {
        Body b;
        b.W(0, static_cast<int>(kChatMe)).W(8, 3).W(12, 99800).W(16, 100000).W(20, nBase);
        MsgRecord m{0, 80000021, b.P(), 0};
        return Run([&] { sub->OnMessage(&m); });
    };
    const std::string grant =
        "sys  <z=kr系统通知> <c=255>我自己<>领取了低保到游戏, 共<c=255>99800<>两银子 \r\n";
    // The context holds 1, so 512 is a new base and is named. The next notice, naming 1, adds no
    // base line: the comparison is still with the context, not with the base last shown. Zero adds
    // none either, and 512 stops being new once the context itself holds it.
    EXPECT_EQ(notice(512), (Lines{grant, "sys  <z=kr系统通知> 当前基础银为<c=255>512<>两 \r\n"}));
    EXPECT_EQ(notice(1), (Lines{grant}));
    EXPECT_EQ(notice(0), (Lines{grant}));
    app.context.nBaseSilver = 512;
    EXPECT_EQ(notice(512), (Lines{grant}));
    // No record: nothing to write.
    MsgRecord none{0, 80000021, 0, 0};
    EXPECT_EQ(Run([&] { sub->OnMessage(&none); }), Lines{});
}

// The order matters because the line needs the name and table from the record: clearing the seat
// first would leave it without them.
TEST_F(ChatLinesTest, OnUserLeaveWritesItsLineThenFreesTheRecord) {
    app.SetRandomSeat(false);
    EXPECT_EQ(Run([&] { sub->OnUserLeave(reinterpret_cast<uintptr_t>(app.Record(1))); }),
              (Lines{"sys  <c=255>Bob#<b#>[x##y]离开第7桌 \r\n", "ClearScoreHistory", "RefreshScores"}));
    // The seat's own record is emptied in place, after which the id can no longer be resolved to a
    // name.
    EXPECT_EQ(app.Record(1)->GetUserId(), 0u);
    EXPECT_EQ(app.GetUserName(kBob), CString());
    app.SetRandomSeat(true);
    EXPECT_EQ(Run([&] { sub->OnUserLeave(reinterpret_cast<uintptr_t>(app.Record(3))); }),
              (Lines{"sys  <c=255>蓝钻离开 \r\n", "ClearScoreHistory", "RefreshScores"}));
}

// An ordinary player may send once every 2000 ms: a line at 10000 goes out, one at 11999 is
// refused, one at 12000 goes out. Lines are cut by bytes, to 60 for an ordinary player and 250 for
// a blue-diamond user.
TEST_F(ChatLinesTest, OwnChatKeepsItsSpacingCutAndCommandRules) {
    CScopedFakeClock clock;
    clock->SetTick(10000);
    CInputBar* input = Input();
    ASSERT_NE(input, nullptr);
    input->AppendText("typed");

    EXPECT_EQ(Run([&] { sub->SendOwnChat("first"); }), (Lines{"ClearText", "send first"}));
    clock->AdvanceMs(1999);
    input->AppendText("kept");
    // A refused line leaves the typed text alone, so the player can send it again; the four
    // characters of "kept" are still there.
    EXPECT_EQ(Run([&] { sub->SendOwnChat("second"); }), Lines{});
    EXPECT_EQ(input->GetInputLength(), 4);
    clock->AdvanceMs(1);
    EXPECT_EQ(Run([&] { sub->SendOwnChat("third"); }), (Lines{"ClearText", "send third"}));
    // The spacing is counted from the last line that was accepted; the refused attempt at 11999
    // did not push it back.
    EXPECT_EQ(sub->GetLastOwnChatTime(), 12000u);

    // A command is not sent, but the line is cleared and the spacing counts.
    clock->AdvanceMs(2000);
    EXPECT_EQ(Run([&] { sub->SendOwnChat("/roll"); }), Lines{"ClearText"});
    EXPECT_EQ(Run([&] { sub->SendOwnChat(""); }), Lines{});

    struct Cut {
        const char* what;
        DWORD me;
        std::string text;
        std::string sent;
    };
    const std::string a61(61, 'a');
    // Byte 59 is the last single byte; bytes 60-61 are one double-byte character.
    const std::string split = std::string(59, 'a') + "中b";
    const std::string long300(300, 'c');
    const Cut cuts[] = {
        {"61 bytes -> 60", kChatMe, a61, std::string(60, 'a')},
        {"a character across the limit is dropped whole", kChatMe, split, std::string(59, 'a')},
        {"blue diamond: 250", kBlue, long300, std::string(250, 'c')},
    };
    for (const Cut& c : cuts) {
        SCOPED_TRACE(c.what);
        app.SetMe(c.me);
        // Longer than the 2000 ms spacing, so a missing line here can come only from the cut and
        // not from sending too soon.
        clock->AdvanceMs(5000);
        EXPECT_EQ(Run([&] { sub->SendOwnChat(c.text.c_str()); }), (Lines{"ClearText", "send " + c.sent}));
    }
}

// Online, the link alone gets the line. Offline the sub system also writes an echo to the chat
// box, and it is the echo that is escaped: "hi<b>" is sent as typed and shown as "hi#<b#>".
TEST_F(ChatLinesTest, SpecialUsersAndOfflinePlayHaveNoSpacingAndOfflineEchoes) {
    CScopedFakeClock clock;
    clock->SetTick(50000);
    app.SetMe(kSpecial);
    EXPECT_EQ(Run([&] {
                  sub->SendOwnChat("a");
                  sub->SendOwnChat("b");
              }),
              (Lines{"ClearText", "send a", "ClearText", "send b"}));
    // Two lines went out at the same tick and the time of the last one is still 0: a special
    // user's lines do not start the spacing.
    EXPECT_EQ(sub->GetLastOwnChatTime(), 0u);

    app.SetOffline(TRUE);
    app.SetMe(kChatMe);
    // Both calls share one tick, which online would refuse the second for this ordinary player.
    // The emoticon stays "#微笑" in the echo, because a picture for it exists.
    EXPECT_EQ(Run([&] {
                  sub->SendOwnChat("hi<b>");
                  sub->SendOwnChat("#微笑");
              }),
              (Lines{"ClearText", "send hi<b>", "box  <c=111>我说: <c=111>hi#<b#><><>\r\n", "ClearText",
                     "send #微笑", "box  <c=111>我说: <c=111>#微笑<><>\r\n"}));
    app.SetMe(kBlue);
    EXPECT_EQ(Run([&] { sub->SendOwnChat("x"); }),
              (Lines{"ClearText", "send x", "box <m=kr蓝钻><c=111>我说: <c=111>x<><>\r\n"}));
    app.SetMe(kSpecial);
    // The special user's text gets its own style in place of the colour 111; the name before it
    // keeps 111.
    EXPECT_EQ(Run([&] { sub->SendOwnChat("y"); }),
              (Lines{"ClearText", "send y", "box  <c=111>我说: <c=255,e=b,s=240>y<><>\r\n"}));
}

// The last argument 1 asks for the text to be put into the input even when that is empty. With 0
// the input decides: empty sends at once, anything typed makes the pick join it.
TEST_F(ChatLinesTest, AnEmoticonPickGoesToANonEmptyInputOrIsSentAtOnce) {
    CScopedFakeClock clock;
    clock->SetTick(90000);
    CInputBar* input = Input();
    const char* face = "#微笑";
    EXPECT_EQ(Run([&] { sub->PutChatText(reinterpret_cast<uintptr_t>(face), 0, 0); }),
              (Lines{"ClearText", "send #微笑"}));
    EXPECT_EQ(Run([&] { sub->PutChatText(reinterpret_cast<uintptr_t>(face), 0, 1); }), Lines{});
    // One '#' and two Chinese characters count as 3, so the length here is not in bytes, unlike
    // the limit on sent lines.
    EXPECT_EQ(input->GetInputLength(), 3);  // characters
    EXPECT_EQ(Run([&] { sub->PutChatText(reinterpret_cast<uintptr_t>(face), 0, 0); }), Lines{});
    EXPECT_EQ(input->GetInputLength(), 6);
}

TEST_F(ChatLinesTest, PeerChatIsEscapedAndServerLinesStayMarkup) {
    struct Case {
        const char* what;
        std::function<void()> act;
        Lines lines;
    };
    std::vector<Body> keep;
    keep.reserve(16);
    // A chat notice has the sender at 0 and the text at 48; the chat record below has a kind at 8
    // and its text already at 36.
    auto chat = [&](DWORD user, const char* text) {
        return keep.emplace_back(Body().W(0, static_cast<int>(user)).T(48, text)).B();
    };
    auto record = [&](DWORD user, int kind, const char* text) {
        return keep.emplace_back(Body().W(0, static_cast<int>(user)).W(8, kind).T(36, text)).B();
    };
    // What a player typed must not act as markup: '<' and '>' get a '#' before them, and so does a
    // '#' that starts no known emoticon ("#哭哭" has no picture here). "%s" has to come out
    // unchanged, so the text may not be used as a format. A record of kind 2 is passed on as
    // markup, kind 8 is escaped like chat, and kind 3 is dropped. An unknown sender gives an empty
    // name in a chat notice but drops a kind 8 record. The case that changes the own user is
    // followed by one that restores it.
    const Case cases[] = {
        {"201210 plain",
         [&] { sub->ShowUserChat(chat(kBob, "<url=http://x>go<>#微笑#哭哭%s")); },
         {"view  <c=222>Bob#<b#>说: <c=333>#<url=http://x#>go#<#>#微笑##哭哭%s\n"}},
        // Pairs as the scanner reads them: 0xFF leads one, and a lead byte takes a '<' as its trail.
        {"201210 a 0xFF lead byte",
         [&] { sub->ShowUserChat(chat(kBob, "\xff\x88\x91<i=x>")); },
         {"view  <c=222>Bob#<b#>说: <c=333>\xff\x88\x91<i=x#>\n"}},
        {"201210 blue diamond",
         [&] { sub->ShowUserChat(chat(kBlue, "hi")); },
         {"view  <m=kr蓝钻><c=222>蓝钻说: <c=333>hi\n"}},
        {"201210 special",
         [&] { sub->ShowUserChat(chat(kSpecial, "hi")); },
         {"view  <c=222>管理说: <c=255,e=b,s=240>hi\n"}},
        {"201210 unknown sender",
         [&] { sub->ShowUserChat(chat(kUnknown, "hi")); },
         {"view  <c=222>说: <c=333>hi\n"}},
        {"211200 kind 2 stays markup",
         [&] { sub->ShowChatRecord(record(kBob, 2, "<c=255>系统<>")); },
         {"view <c=255>系统<>"}},
        {"211200 kind 8 another",
         [&] { sub->ShowChatRecord(record(kBob, 8, "<i=x>")); },
         {"view  <c=222>Bob#<b#>说: #<i=x#>"}},
        {"211200 kind 8 own, blue diamond",
         [&] { app.SetMe(kBlue), sub->ShowChatRecord(record(kBlue, 8, "ok")); },
         {"view  <m=kr蓝钻><c=111>我说: ok"}},
        {"211200 kind 8 special",
         [&] { app.SetMe(kChatMe), sub->ShowChatRecord(record(kSpecial, 8, "ok")); },
         {"view  <c=222>管理说: <c=255,e=b,s=240>ok"}},
        {"211200 kind 8 unknown sender dropped", [&] { sub->ShowChatRecord(record(kUnknown, 8, "ok")); }, {}},
        {"211200 other kind", [&] { sub->ShowChatRecord(record(kBob, 3, "ok")); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Run(c.act), c.lines);
    }
}

TEST_F(ChatLinesTest, ScreenshotNamesItsFileByTheClockAndReportsAFailure) {
    mjtest::CTempProgramFolder folder;
    CScopedFakeClock clock;
    std::vector<BYTE> pixels(4 * 4 * 4, 0x80);
    // Supplies a 4 x 4 picture of 32 bits a pixel, hence 16 bytes a row and 64 in all. The source
    // refers to the local pixels, so it has to be removed before the test returns.
    SetScreenCaptureSource([&](ScreenBits* p) {
        p->pBits = pixels.data();
        p->nWidth = 4;
        p->nHeight = 4;
        p->nBitsPerPixel = 32;
        p->nRowBytes = 16;
        p->bTopDown = TRUE;
        return TRUE;
    });
    const std::string winFolder = folder.Win("temp") + "\\";
    struct Case {
        int month, day, hour, minute, second;
        const char* file;
    };
    // The date is the year followed by month x 100 + day, the time hour x 10000 + minute x 100 +
    // second, neither padded: 5 March at 0:00:05 gives 2026305 and 5, and 0:09:00 gives 900. The
    // 101 before them is the own user id.
    const Case cases[] = {
        {3, 5, 0, 0, 5, "pnls_101_2026305_5.jpg"},
        {12, 31, 0, 9, 0, "pnls_101_20261231_900.jpg"},
        {1, 1, 23, 59, 59, "pnls_101_2026101_235959.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        clock->SetLocalTime(2026, c.month, c.day, c.hour, c.minute, c.second);
        EXPECT_EQ(Run([&] { sub->SaveScreenshot(); }),
                  Lines{"sys  <z=kr系统通知><c=255> 游戏截图已保存到<url_text=" + winFolder +
                        ",临时目录><c=255>\r\n"});
        // The line alone does not prove a saved picture, so the file is looked up on disk under
        // the expected name.
        EXPECT_TRUE(std::filesystem::is_regular_file(folder.Disk(std::string("temp/") + c.file)));
    }
    // Detaches the source from the local pixels and at the same time sets up the failure: with
    // nothing to capture, the other line is expected.
    SetScreenCaptureSource(nullptr);
    EXPECT_EQ(Run([&] { sub->SaveScreenshot(); }), Lines{"sys  <z=kr系统通知><c=255> 游戏截图保存失败\r\n"});
}

// The address is put together from the scheme, the service host and the game id, and goes to the
// hall with code 1. With default settings no command may be sent at all.
TEST_F(ChatLinesTest, TheComplaintPageGoesToTheHallAsACommand) {
    CWebSettings web;
    web.SetScheme("http");
    web.SetServiceHost("127.0.0.1:8080");
    app.SetWebSettings(web);
    EXPECT_EQ(Run([&] { sub->OpenComplaintPage(); }),
              Lines{"hall 1 http://127.0.0.1:8080/advice.aspx?gameid=31"});
    app.SetWebSettings(CWebSettings());
    EXPECT_EQ(Run([&] { sub->OpenComplaintPage(); }), Lines{});
}

}  // namespace

namespace {

TEST_F(ChatLinesTest, TheInputBarGetsTheTenPhrasesInOrder) {
    sub->AddQuickPhrases();  // the base CreateInputBar's step, which the fixture's bar replaces
    ContextMenu* menu = Input()->GetPhraseMenu();
    ASSERT_NE(menu, nullptr);
    // The count is exact, and the first, sixth and last captions pin the order, so a phrase added
    // or moved in the product needs a change here too.
    ASSERT_EQ(menu->GetItemCount(), 10);
    EXPECT_EQ(menu->GetItem(0)->GetCaption(), "快点吧，我等到花儿也谢了!");
    EXPECT_EQ(menu->GetItem(5)->GetCaption(), "555~~~你们都欺负我!");
    EXPECT_EQ(menu->GetItem(9)->GetCaption(), "下次再玩，我要走了。");
}

}  // namespace
