#include "framework/panels/SubSystem.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/controls/Button.h"
#include "engine/controls/richtext/RichTextBox.h"
#include "engine/graphics/TextObject.h"
#include "framework/panels/ChatBox.h"
#include "framework/panels/ChatView.h"
#include "framework/panels/InputBar.h"
#include "framework/panels/SideBars.h"
#include "framework/panels/UserList.h"
#include "framework/panels/UserListBar.h"
#include "framework/panels/tests/PanelsTestSupport.h"
#include "framework/panels/tests/SidePanelsTestSupport.h"

using paneltest::CPanelApp;
using paneltest::CRecordingSubSystem;
using paneltest::Engine;

namespace {

// The recording bars have no link to the fixture, so they write through this pointer. SetUp aims
// it at the fixture's log; a test may aim it at the container's calls instead, to get one sequence
// for bars and container.
std::vector<std::string>* g_log = nullptr;
void Log(const std::string& s) {
    if (g_log) g_log->push_back(s);
}

// The overrides log without calling the base, so no page is opened and no table is built. The
// address is logged as text and must not be null.
class RecAdvertBar : public CAdvertBar {
public:
    void NavigateTo(const char* psz) override { Log(std::string("NavigateTo ") + psz); }
    void BuildScoreTable() override { Log("BuildScoreTable"); }
};

class RecUserListBar : public CUserListBar {
public:
    void RebuildRows() override { Log("RebuildRows"); }
};

// None of these runs the base, so the clock operations leave a line and start no real clock.
class RecMatchListBar : public CMatchListBar {
public:
    void RebuildRanking() override { Log("RebuildRanking"); }
    void DrawPortrait() override { Log("DrawPortrait"); }
    void DrawTitle() override { Log("DrawTitle"); }
    void StartMatchClock() override { Log("StartMatchClock"); }
    void StopMatchClock() override { Log("StopMatchClock"); }
    void ResumeMatchClock() override { Log("ResumeMatchClock"); }
    void ShowSignUpCount(int n) override { Log("ShowSignUpCount " + std::to_string(n)); }
};

class RecInputBar : public CInputBar {
public:
    void SubmitInput() override { Log("SubmitInput"); }
    void TogglePhraseMenu() override { Log("TogglePhraseMenu"); }
};

class RecChatBox : public CChatBox {
public:
    void AddText(const char* psz) override { Log(std::string("AddText ") + psz); }
    void Clear() override { Log("ChatBoxClear"); }
};

// A container whose bars record what reaches them (the game layers create their own bars the same way).
class RecBarsSubSystem : public CRecordingSubSystem {
public:
    // These overrides are reached because the bars are made after the container is constructed; a
    // virtual call from the base constructor would not get here and would create the plain bars.
    void CreateAdvertBar() override { AddObject(new RecAdvertBar()); }
    void CreateUserListBar() override { AddObject(new RecUserListBar()); }
    void CreateMatchListBar() override { AddObject(new RecMatchListBar()); }
    void CreateChatBox() override { AddObject(new RecChatBox()); }
    void CreateInputBar() override { AddObject(new RecInputBar()); }
};

// People in the seats and the room, for the user list's rows.
class CSeatedApp : public CPanelApp {
public:
    // The record is cleared first, so nothing from an earlier use of the slot survives. The level
    // text is longer than its field on purpose, so the rows are drawn from a cut text.
    void Put(PlayerRecord* p, DWORD id, int seat, int lookOn, int silver, int score) {
        p->Clear();
        p->SetWord<PlayerRecord::kOffUserId>(id);
        p->SetText<PlayerRecord::kOffName, PlayerRecord::kNameSize>("p");
        // Longer than the level cell's 10 bytes.
        p->SetText<PlayerRecord::kOffLevelText, PlayerRecord::kLevelTextSize>("大师级高手们");
        p->SetInt<PlayerRecord::kOffSeat>(seat);
        p->SetInt<PlayerRecord::kOffLookOn>(lookOn);
        p->SetInt<PlayerRecord::kOffSilver>(silver);
        p->SetInt<PlayerRecord::kOffScore>(score);
    }
    // The number is both the slot in the seat array and the seat itself.
    void Seat(int n, DWORD id, int silver, int score) { Put(&m_aSeat[n], id, n, 0, silver, score); }
    // Here n is the slot among the room's users, and seat is the one being watched, so the two may
    // differ.
    void LookOn(int n, DWORD id, int seat, int silver, int score) {
        Put(&m_aRoomUser[n], id, seat, 1, silver, score);
    }
    void SetMe(DWORD id) { m_dwMyUserId = id; }
};

class SubSystemTest : public ::testing::Test {
protected:
    // The four numbers are terms of the advert bar's height: with 4 seats, 25 + 22 + 4 * 26 + 16 +
    // 1 = 168. The image heights give the other bars theirs, such as 60 for the input bar and 30
    // plus 20 a row for the user list, so changing an image here moves the expected layouts.
    void SetUp() override {
        e.root->SetIntProperty(50007, 25);
        e.root->SetIntProperty(50008, 22);
        e.root->SetIntProperty(50009, 26);
        e.root->SetIntProperty(50011, 16);
        e.AddImage("SystemInputBar", 120, 60);
        e.AddImage("SystemUserListBar", 40, 30);
        e.AddImage("UserListBlock", 40, 20);
        e.AddImage("SystemMatchListBar", 40, 100);
        e.AddImage("bit_SystemBar", 40, 10, 3);
        for (const char* name : {"btnFace", "kr清屏按钮", "kr截屏按钮", "kr投诉按钮", "kr保险箱按钮"})
            e.AddImage(name, 20, 18, 4);
        e.AddImage("btnQuickChat", 16, 16, 4);
        e.AddImage("btnSendChat", 40, 20, 4);
        e.AddImage("InputBoxBkg", 60, 22);
        g_log = &log;
    }
    // Members are destroyed in reverse order, so log goes before the engine and its objects.
    // Clearing the pointer first keeps a bar that is still alive then from writing to a dead
    // vector.
    void TearDown() override { g_log = nullptr; }

    // The mode and room flags must be set on app before this call, because the bars are chosen
    // when the container is created and added. The default rectangle is 201 wide, an odd width,
    // and 700 high; tests that want even halves pass their own.
    template <class T = CRecordingSubSystem>
    T* Make(RECT rc = RECT{700, 25, 901, 725}) {
        T* sub = new T();
        sub->SetName(kSubSystemName);
        e.Add(sub);
        sub->SetSceneRect(&rc);
        return sub;
    }
    BaseObject* Find(const char* name) { return e.root->FindObjectByName(name); }

    Engine e;
    CSeatedApp app;
    std::vector<std::string> log;
};

// The safe box button needs three things at once: the silver room option, the 0x1000000 type flag
// and a user who is not looking on. The last two cases each take away one of them.
TEST_F(SubSystemTest, EachModeCreatesItsBarsAndOnlyTransfersGetTheSafeBoxButton) {
    struct Case {
        const char* what;
        BOOL match;
        DWORD options;
        DWORD typeFlags;
        BOOL lookOn;
        bool silverButton;
    };
    const Case cases[] = {
        {"match", TRUE, 0, 0, FALSE, false},
        {"plain room", FALSE, 0, 0, FALSE, false},
        {"silver room with transfers", FALSE, RoomInfo::kOptSilverRoom, 0x1000000, FALSE, true},
        {"silver room, looking on", FALSE, RoomInfo::kOptSilverRoom, 0x1000000, TRUE, false},
        {"silver room without transfers", FALSE, RoomInfo::kOptSilverRoom, 0, FALSE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own engine, so a bar found by name can't be one left from the case
        // before.
        Engine fresh;
        fresh.AddImage("btnFace", 20, 18, 4);
        fresh.AddImage("kr保险箱按钮", 20, 18, 4);
        app.SetMatch(c.match);
        app.SetRoom(c.options, c.typeFlags);
        app.SetLookOn(c.lookOn);
        auto* sub = new CRecordingSubSystem();
        sub->SetName(kSubSystemName);
        fresh.Add(sub);
        auto has = [&](const char* name) { return fresh.root->FindObjectByName(name) != nullptr; };
        EXPECT_EQ(has(kMatchListBarName), c.match);
        EXPECT_EQ(has(kAdvertBarName), !c.match);
        EXPECT_EQ(has(kUserListBarName), !c.match);
        EXPECT_EQ(sub->GetSystemBarCanvas() != nullptr, !c.match);
        EXPECT_TRUE(has(kChatBoxName));
        EXPECT_FALSE(has(kOperateBarName));
        auto* bar = dynamic_cast<CInputBar*>(fresh.root->FindObjectByName(kInputBarName));
        ASSERT_NE(bar, nullptr);
        // GetSystemButton gives null past the last button, which ends the count: four buttons in
        // any of these rooms, and a fifth for the safe box.
        int buttons = 0;
        while (bar->GetSystemButton(buttons)) ++buttons;
        EXPECT_EQ(buttons, c.silverButton ? 5 : 4);
        EXPECT_EQ(has(kSilverButtonName), c.silverButton);
        EXPECT_EQ(bar->GetSystemButton(0), fresh.root->FindObjectByName(kFaceButtonName));
        // The silver menu must be set up exactly when its button exists, so the call is looked for
        // in the log and compared with the same flag.
        const bool silverMenu =
            std::find(sub->calls.begin(), sub->calls.end(), "InitSilverMenu") != sub->calls.end();
        EXPECT_EQ(silverMenu, c.silverButton);
        // Each button's click goes to the container.
        auto* face = dynamic_cast<Button*>(bar->GetSystemButton(0));
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->GetClickMessage().target, sub->GetId());
        EXPECT_EQ(face->GetClickMessage().message, static_cast<DWORD>(EM_SYSBAR_FACE));
    }
}

TEST_F(SubSystemTest, TheUserListTakesTheColumnOrderOfItsRoom) {
    using Cols = std::vector<std::pair<int, std::string>>;
    // The number in each pair is the column's type, not its place: type 2, the silver, stands
    // fourth in a plain room and second in a silver room. In the plain room the level before it
    // shrinks from 80 to 74, in the silver room the name shrinks from 138 to 132, and the silver
    // is 66 wide in both.
    struct Case {
        DWORD options;
        Cols columns;
        std::vector<int> widths;
    };
    // The silver column takes 6 pixels from the column before it; the columns
    // after it keep their places.
    const Case cases[] = {
        {0, {{0, "用户名"}, {1, "积分"}, {3, "级别"}, {2, "银子"}, {5, "旁观对象"}}, {138, 60, 74, 66, 80}},
        {RoomInfo::kOptSilverRoom,
         {{0, "用户名"}, {2, "银子"}, {1, "积分"}, {4, "财富等级"}, {3, "级别"}, {5, "旁观对象"}},
         {132, 66, 60, 80, 80, 80}},
    };
    for (const Case& c : cases) {
        Engine fresh;
        app.SetRoom(c.options, 0);
        auto* sub = new CSubSystem();
        sub->SetName(kSubSystemName);
        fresh.Add(sub);
        auto* list = dynamic_cast<CUserListBar*>(fresh.root->FindObjectByName(kUserListBarName));
        ASSERT_NE(list, nullptr);
        Cols got;
        std::vector<int> widths;
        for (const auto& col : list->GetColumns()) {
            got.emplace_back(col.nType, std::string(col.strHeader.GetString()));
            widths.push_back(col.nWidth);
        }
        EXPECT_EQ(got, c.columns);
        EXPECT_EQ(widths, c.widths);
    }
}

// Silver at the 32-bit cap has ten digits. In a silver room the score comes
// after it, in any other room the watched player's name (a looker-on's row)
// and before it the level, cut to its 10 bytes.
// The test font draws each character as a solid box of its 6-pixel cell, so
// the text's ink ends exactly where the text ends.
TEST_F(SubSystemTest, ATenDigitSilverReadsWholeAndApartFromTheNextColumn) {
    // The own row is picked by this id, so it must match the one given to seat 0. INT32_MAX is
    // 2147483647 and 2013265272 has ten digits too, so all three rows have silver of the same
    // length.
    app.SetMe(11);
    app.Seat(0, 11, INT32_MAX, 288);  // the own row, in bold
    app.Seat(1, 12, 2013265272, -32);
    app.LookOn(0, 13, 0, INT32_MAX, -1024);
    const COLORREF ink = app.GetColorPlayerViewText();
    for (const DWORD options : {static_cast<DWORD>(RoomInfo::kOptSilverRoom), DWORD{0}}) {
        SCOPED_TRACE(options != 0 ? "silver room" : "other room");
        Engine fresh;
        fresh.AddImage("SystemUserListBar", 40, 30);
        fresh.AddImage("UserListBlock", 40, 20);
        app.SetRoom(options, 0);
        auto* sub = new CSubSystem();
        sub->SetName(kSubSystemName);
        fresh.Add(sub);
        auto* list = dynamic_cast<CUserListBar*>(fresh.root->FindObjectByName(kUserListBarName));
        ASSERT_NE(list, nullptr);
        list->RebuildRows();
        auto* rows = dynamic_cast<TextObject*>(list->GetBlock()->GetBody());
        ASSERT_NE(rows, nullptr);
        // The left edge is the sum of the widths ahead of the silver: 132 in a silver room, 138 +
        // 60 + 74 = 272 in any other.
        int silverLeft = 0;
        for (const UserListColumn& col : list->GetColumns()) {
            if (col.nType == COL_SILVER) break;
            silverLeft += col.nWidth;
        }
        for (int r = 0; r < 3; ++r) {
            SCOPED_TRACE(testing::Message() << "row " << r);
            // The text band of row r: 12 pixels from 12 below its top.
            auto inked = [&](int x) {
                // Rows are 20 pixels high, so row 1 is scanned from y 32 to 43. One pixel of the
                // ink colour is enough to count the pixel column as inked.
                for (int y = 20 * r + 12; y < 20 * r + 24; ++y)
                    if (paneltest::Pixel(rows, x, y) == ink) return true;
                return false;
            };
            // Text starts 4 pixels inside its column. Ten digits take 60 pixels and end at 64 of
            // the column's 66; with the same inset in the next column its text starts at 70, which
            // leaves the 6 pixels asked for below.
            const int x0 = silverLeft + 4;
            // The walk goes left from just before the silver. If it finds no ink it stops at -1,
            // and the gap then counts as the whole width up to x0.
            int before = x0 - 1;
            while (before >= 0 && !inked(before)) --before;
            EXPECT_GE(x0 - 1 - before, 6) << "a character's width between the text before and the silver";
            int end = x0;
            while (end < rows->GetFrameWidth() && inked(end)) ++end;
            // The digits are solid boxes that touch, so the run of ink is one piece. A cut digit
            // would make it shorter than 60, and a neighbour running into it would make it longer.
            EXPECT_EQ(end - x0, 10 * 6) << "the silver's ten digits, and only they";
            int next = end;
            while (next < rows->GetFrameWidth() && !inked(next)) ++next;
            EXPECT_GE(next - end, 6) << "a character's width between the silver and the next text";
        }
    }
}

// The advert bar counts at least 4 seats, so 3 and 4 seats both give 168 and 8 give 25 + 22 + 208
// + 16 + 1 = 272. The user list has one row more than there are seats, but two rows when type flag
// 0x8 is set and the user is not looking on.
TEST_F(SubSystemTest, HeightsFollowSeatCountRoomAndLookOn) {
    struct Case {
        int seats;
        DWORD typeFlags;
        BOOL lookOn;
        int advert;
        int userList;
    };
    // hAdv = 25 + 22 + max(n, 4) * 26 + 16 + 1; hUser = 30 + 16 + rows * 20.
    const Case cases[] = {
        {3, 0, FALSE, 168, 46 + 4 * 20},  {4, 0, FALSE, 168, 46 + 5 * 20},
        {8, 0, FALSE, 272, 46 + 9 * 20},  {4, 0x8, FALSE, 168, 46 + 2 * 20},
        {4, 0x8, TRUE, 168, 46 + 5 * 20}, {8, 0x8, FALSE, 272, 46 + 2 * 20},
    };
    CSubSystem* sub = Make();
    // One container serves all cases without a new layout in between: the heights are worked out
    // from the application's present state at each call.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.seats << " seats, flags " << c.typeFlags << ", look-on " << c.lookOn);
        app.seats = c.seats;
        app.SetRoom(0, c.typeFlags);
        app.SetLookOn(c.lookOn);
        EXPECT_EQ(sub->GetAdvertBarHeight(), c.advert);
        EXPECT_EQ(sub->GetUserListBarHeight(), c.userList);
        EXPECT_EQ(sub->GetInputBarHeight(), 60);
        EXPECT_EQ(sub->GetOperateBarHeight(), 0);
        // The chat gets what the other bars leave, less one pixel: with 8 seats and no flag, 700 -
        // 272 - 226 - 60 - 1 = 141.
        EXPECT_EQ(sub->GetChatBoxHeight(), 700 - c.advert - c.userList - 60 - 1);
    }
}

TEST_F(SubSystemTest, AnOddWidthPlacesTheChatOnePixelRightAndTheInputBarOneWider) {
    Make();
    // W = 201, H = 700; hAdv = 168, hUser = 146, hIn = 60, hChat = 700 - 168 - 146 - 60 - 1 = 325.
    BaseObject* advert = Find(kAdvertBarName);
    BaseObject* users = Find(kUserListBarName);
    BaseObject* chat = Find(kChatBoxName);
    BaseObject* input = Find(kInputBarName);
    struct Expect {
        BaseObject* bar;
        double x, y, w, h;
    };
    // Positions are centres, so y is a bar's top plus half its height. The middle of 201 is cut to
    // 100, giving x 800, and 325 / 2 is cut to 162, giving the chat y 503. Writing these halves as
    // floating point would shift the expected values by half a pixel.
    const Expect rows[] = {
        {advert, 800, 25 + 84, 199, 168},
        {users, 800, 25 + 168 + 73, 199, 146},
        {chat, 801, 25 + 700 - 325 / 2 - 60, 201, 325},
        {input, 800, 725 - 30, 202, 60},
    };
    for (const Expect& r : rows) {
        ASSERT_NE(r.bar, nullptr);
        EXPECT_EQ(r.bar->GetX(), r.x);
        EXPECT_EQ(r.bar->GetY(), r.y);
        EXPECT_EQ(r.bar->GetWidth(), r.w);
        EXPECT_EQ(r.bar->GetHeight(), r.h);
    }
    // The strip spans the advert bar, the user list and two pixels more.
    auto* strip = dynamic_cast<CSubSystem*>(Find(kSubSystemName))->GetSystemBarCanvas();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->GetWidth(), 201);
    EXPECT_EQ(strip->GetHeight(), 168 + 146 + 2);
    EXPECT_EQ(strip->GetY(), 25 + (168 + 146 + 2) / 2);
    EXPECT_TRUE(strip->IsVisible());
    // Its caps are frames 0 and 2 of "bit_SystemBar", the middle frame 1.
    EXPECT_EQ(paneltest::Pixel(strip, 100, 0), paneltest::FrameColor(0));
    // The strip is 316 high, so rows 0 and 315 are its first and last, and 150 is well inside the
    // middle part.
    EXPECT_EQ(paneltest::Pixel(strip, 100, 150), paneltest::FrameColor(1));
    EXPECT_EQ(paneltest::Pixel(strip, 100, 315), paneltest::FrameColor(2));
}

TEST_F(SubSystemTest, MatchModeStacksTheRankingChatAndInputAndASmallWindowHidesTheChat) {
    // The flag has to be set before Make, which is when the ranking bar is created in place of the
    // advert bar and the user list.
    app.SetMatch(TRUE);
    CSubSystem* sub = Make(RECT{700, 25, 900, 725});
    EXPECT_EQ(sub->GetMatchListBarHeight(), 100);
    // Match mode takes no extra pixel off, unlike the other mode: 700 - 100 - 60 = 540.
    EXPECT_EQ(sub->GetChatBoxHeight(), 700 - 100 - 60);
    BaseObject* match = Find(kMatchListBarName);
    ASSERT_NE(match, nullptr);
    EXPECT_EQ(match->GetWidth(), 200);
    EXPECT_EQ(match->GetHeight(), 100);
    EXPECT_TRUE(Find(kChatBoxName)->IsVisible());

    // The height is 185 - 25 = 160, which the ranking (100) and the input bar (60) use up. The
    // chat is then hidden at height 0, and the input bar still sits on the bottom edge.
    const RECT small{700, 25, 900, 185};  // H = 160 = hMatch + hIn: no room for the chat
    sub->SetSceneRect(&small);
    EXPECT_EQ(sub->GetChatBoxHeight(), 0);
    EXPECT_FALSE(Find(kChatBoxName)->IsVisible());
    EXPECT_EQ(Find(kInputBarName)->GetY(), 185 - 30);
}

TEST_F(SubSystemTest, TheDispatchTableReachesItsOperationAndBars) {
    auto* sub = Make<RecBarsSubSystem>();
    sub->AddObject(new RecMatchListBar());  // both kinds of bar, to reach every row
    // Creating the container and its bars may already have logged something, so both logs are
    // emptied before the bars are pointed at the container's list.
    sub->calls.clear();
    log.clear();
    g_log = &sub->calls;
    const BYTE body[4] = {};
    // The body's address is used just as a number to recognise: the recorders log it and never
    // read the bytes.
    const uintptr_t pBody = reinterpret_cast<uintptr_t>(body);
    const std::string sBody = std::to_string(pBody);
    static const char kCode[] = "#微笑";
    struct Case {
        DWORD id;
        uintptr_t p1;
        std::string expected;  // empty: nothing happens
    };
    const Case cases[] = {
        {EM_SYSBAR_CLEAR_CHAT, 0, "ClearChat"},
        {EM_SYSBAR_FACE, 0, "ToggleFacePanel"},
        {EM_SYSBAR_SCREENSHOT, 0, "SaveScreenshot"},
        {EM_SYSBAR_COMPLAIN, 0, "OpenComplaintPage"},
        {EM_SYSBAR_SAFEBOX, 0, "OnSafeBoxButton"},
        {19840400, 0, ""},
        {80000014, 7, "OnUserEnter 7"},
        {80000015, 8, "OnLookOnEnter 8"},
        {80000016, 9, "OnUserLeave 9"},
        {80000017, 10, "OnLookOnLeave 10"},
        {80000018, 0, "OnRandomTable"},
        {80000019, 0, "RebuildRows"},
        {80000020, 0, "OnTableChanged"},
        {80000021, 3, "OnSilverNotice 3"},
        {80000022, 0, "RebuildRanking"},
        {80000025, 0, "StartMatchClock"},
        {80000026, 0, "StopMatchClock"},
        {80000028, 12, "ShowSignUpCount 12"},
        {80000030, 0, ""},
        {80000057, reinterpret_cast<uintptr_t>("sys"), "AddText sys"},
        {80000058, pBody, "ShowUserChat " + sBody},
        {80000059, pBody, "ShowChatRecord " + sBody},
        {80000061, pBody, "ShowAmuletNotice " + sBody},
        {80000062, 5, "Empty80000062 5"},
        {80000066, 1, "OnLotteryStatus 1"},
        {80000067, 2, "OnLotteryStatusEx 2"},
        {80000068, 3, "OnLotteryResult 3"},
        {80000069, 4, "OnLotteryBroadcast 4"},
        {80000070, 5, "OnSystemMessage 5"},
        {80000071, 6, "OnTaskRewardFailed 6"},
        {80000072, reinterpret_cast<uintptr_t>("notify"), "ShowNotifyText notify"},
        {80000073, reinterpret_cast<uintptr_t>(kCode), std::string("PutChatText ") + kCode + " 0"},
        {80000074, reinterpret_cast<uintptr_t>(kCode), std::string("PutChatText ") + kCode + " 1"},
        {80000075, 0, "SubmitInput"},
        {80000077, 0, "TogglePhraseMenu"},
        {80000083, 0, "ChatBoxClear"},
        {80000104, 11, "OnRechargeNotice 11"},
        {80000999, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        sub->calls.clear();
        MsgRecord rec{sub->GetId(), c.id, c.p1, 0};
        // The result is 1 for each row, the ones that do nothing and the last id included, so the
        // return value does not tell whether a message was handled. The log does, and comparing
        // the whole list also catches a second operation being reached.
        EXPECT_EQ(sub->OnMessage(&rec), 1u);
        if (c.expected.empty())
            EXPECT_TRUE(sub->calls.empty());
        else
            EXPECT_EQ(sub->calls, std::vector<std::string>{c.expected});
    }

    // This message ends at the server link and not in the log, so it is checked apart from the
    // table: its first parameter must arrive as the request's value.
    MsgRecord portrait{sub->GetId(), EM_SYSBAR_MATCH_RANK, 4321, 0};
    EXPECT_EQ(sub->OnMessage(&portrait), 1u);
    EXPECT_EQ(app.link.values201230, std::vector<DWORD>{4321});
}

TEST_F(SubSystemTest, HeapBlocksAreFreedAndThePhraseTextIsNot) {
    auto* sub = Make<RecBarsSubSystem>();
    g_log = &sub->calls;
    sub->calls.clear();
    // Blocks of 80000060 and 80000076 are the container's to free (a leak fails under ASan).
    char* url = static_cast<char*>(std::malloc(32));
    std::strcpy(url, "https://example.com/a");
    MsgRecord advert{sub->GetId(), 80000060, reinterpret_cast<uintptr_t>(url), 0};
    sub->OnMessage(&advert);
    char* line = static_cast<char*>(std::malloc(8));
    std::strcpy(line, "hello");
    MsgRecord enter{sub->GetId(), 80000076, reinterpret_cast<uintptr_t>(line), 0};
    sub->OnMessage(&enter);
    // Null stands for an empty line: there is nothing to free, and the null is passed on to
    // SendOwnChat.
    MsgRecord emptyEnter{sub->GetId(), 80000076, 0, 0};
    sub->OnMessage(&emptyEnter);
    // The phrase text stays the input bar's: freeing this array would fail under ASan.
    static char phrase[] = "快点吧";
    MsgRecord pick{sub->GetId(), 80000078, reinterpret_cast<uintptr_t>(phrase), 0};
    sub->OnMessage(&pick);
    // The log holds copies of the texts, so they can still be compared after the blocks are gone.
    EXPECT_EQ(sub->calls,
              (std::vector<std::string>{"NavigateTo https://example.com/a", "SendOwnChat hello",
                                        "SendOwnChat (null)", std::string("SendOwnChat ") + phrase}));
}

// The match bar is added by hand next to the plain ones, so one run shows the order across both
// kinds. The whole sequence is compared: the bars are drawn first, and the welcome line and the
// notify text come after them.
TEST_F(SubSystemTest, GameReadyDrawsTheBarsThenWelcomesAndStartsTheNotifyText) {
    auto* sub = Make<RecBarsSubSystem>();
    sub->AddObject(new RecMatchListBar());
    g_log = &sub->calls;
    sub->calls.clear();
    sub->OnSceneReady();
    EXPECT_EQ(sub->calls,
              (std::vector<std::string>{"DrawPortrait", "RebuildRows", "DrawTitle", "BuildScoreTable",
                                        "WelcomeLine", "StartNotifyDownload"}));
    sub->calls.clear();
    sub->OnMatchTableState();
    EXPECT_EQ(sub->calls, std::vector<std::string>{"ResumeMatchClock"});
}

TEST_F(SubSystemTest, TheOperateBarSpacesItsThreeButtonsEvenly) {
    e.AddImage("SystemOperateBar", 200, 40);
    CSubSystem* sub = Make(RECT{700, 25, 900, 725});
    // The container does not create this bar by itself. Its image has to be in the engine by now,
    // because the bar's height of 40 comes from it.
    sub->CreateOperateBar();
    auto* bar = dynamic_cast<COperateBar*>(Find(kOperateBarName));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(sub->GetOperateBarHeight(), 40);
    Button* buttons[3];
    for (Button*& b : buttons) {
        b = e.Add(new Button());
        const ImageInfo image = e.Image("btnFace");
        const MsgRecord click{0, 1, 0, 0};
        b->Create(&image, &click, 0, 4);
    }
    for (int i = 0; i < 3; ++i) bar->SetButton(i, buttons[i]);
    const RECT rc{700, 25, 900, 725};
    // The bar and its buttons came after the layout that Make did, so the same rectangle is set
    // again to place them and to move the bars below.
    sub->SetSceneRect(&rc);
    // Bar 200 wide at the top edge; g = trunc((200 - 60) / 4) = 35.
    EXPECT_EQ(bar->GetY(), 45);
    const double left = bar->GetLeft();
    EXPECT_EQ(left, 700);
    // Each button's centre is the gaps and the buttons before it plus half its own 20 pixels: 700
    // + 35 + 10 = 745, then 800 and 855, which leaves 35 free at both ends and between neighbours.
    EXPECT_EQ(buttons[0]->GetX(), left + 35 + 10);
    EXPECT_EQ(buttons[1]->GetX(), left + 70 + 30);
    EXPECT_EQ(buttons[2]->GetX(), left + 105 + 50);
    EXPECT_EQ(buttons[0]->GetY(), 43);
    // The operate bar pushes the user list down by its height.
    EXPECT_EQ(Find(kUserListBarName)->GetY(), static_cast<int>(25 + 168 + 40 + 146 * 0.5));
}

}  // namespace
