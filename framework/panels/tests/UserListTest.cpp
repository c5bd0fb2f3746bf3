/*
 * Checks the text of the list's cells, how its rows are collected from the app, and what
 * CUserListBlock does with a row: selecting, menu enablement, actions and pointer handling.
 * UserListTest calls the block's methods directly on rows added by hand, while UserListPointerTest
 * places the block in an engine and sends it mouse messages. The fake link, notify handler and app
 * all write what they receive through OutLine into the one list g_out points to, so a test sees
 * the order of effects across them.
 */
#include "framework/panels/UserList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/controls/richtext/TextInput.h"
#include "engine/core/InputState.h"
#include "framework/app/ServerNotifyHandler.h"
#include "framework/panels/InputBar.h"
#include "framework/panels/PopupMenu.h"
#include "framework/panels/tests/PanelsTestSupport.h"
#include "framework/panels/tests/SidePanelsTestSupport.h"

using paneltest::CPanelApp;

namespace {

constexpr DWORD kMe = 11;
constexpr DWORD kSeated = 12;
constexpr DWORD kLooker = 13;       // watches the own seat
constexpr DWORD kOtherLooker = 14;  // watches seat 1

// Points to a vector owned by the running test or fixture and has to be null again before that
// vector is gone. While it is null, lines are dropped.
std::vector<std::string>* g_out = nullptr;
void OutLine(const std::string& s) {
    if (g_out) g_out->push_back(s);
}

class CListLink : public paneltest::CRecordingLink {
public:
    // Logs the user and the allow flag even when it refuses, so a test can tell a refused request
    // from one that was never sent.
    BOOL AnswerViewHand(CString&, DWORD u, DWORD allow) override {
        OutLine("229560 " + std::to_string(u) + " " + std::to_string(allow));
        return answer;
    }
    BOOL CallPlayer(CString&, DWORD u) override {
        OutLine("call " + std::to_string(u));
        return TRUE;
    }
    // Set to FALSE to play a link that refuses; the block must then keep its permissions as they
    // were.
    BOOL answer = TRUE;
};

class CListHandler : public CServerNotifyHandler {
public:
    // Turns the body into numbers, four bytes each with the lowest first: 0C 00 00 00 becomes 12.
    // Fewer than four bytes left at the end are ignored.
    int OnNotify201200(const BYTE* p, DWORD n) override {
        std::string words;
        for (DWORD i = 0; i + 4 <= n; i += 4)
            words += " " + std::to_string(p[i] | p[i + 1] << 8 | p[i + 2] << 16 | p[i + 3] << 24);
        OutLine("201200" + words);
        return 1;
    }
};

class CListApp : public CPanelApp {
public:
    // The own user and Bob are seated; one room user watches the own seat and the other watches
    // Bob's. The menu treats these four differently.
    CListApp() {
        m_dwMyUserId = kMe;
        m_nMySeat = 0;
        m_nTableNo = 3;
        Put(m_aSeat[0], kMe, "我", 0, 0);
        Put(m_aSeat[1], kSeated, "Bob<b>", 1, 0);
        Put(m_aRoomUser[0], kLooker, "看客<x>", 0, 1);
        Put(m_aRoomUser[1], kOtherLooker, "路人", 1, 1);
    }
    // Writes just these four fields and leaves the rest of the record alone, which is why the two
    // setters below clear it first.
    static void Put(PlayerRecord& r, DWORD id, const char* name, int seat, int lookOn) {
        r.SetWord<PlayerRecord::kOffUserId>(id);
        r.SetText<PlayerRecord::kOffName, PlayerRecord::kNameSize>(name);
        r.SetInt<PlayerRecord::kOffSeat>(seat);
        r.SetInt<PlayerRecord::kOffLookOn>(lookOn);
    }
    void SetSeatUser(int n, DWORD id) {
        m_aSeat[n].Clear();
        if (id) Put(m_aSeat[n], id, "p", n, 0);
    }
    // The user put here watches seat 0; id 0 leaves the slot empty.
    void SetRoomUser(int n, DWORD id) {
        m_aRoomUser[n].Clear();
        if (id) Put(m_aRoomUser[n], id, "r", 0, 1);
    }
    Scene* GetSubSystem() override { return pSub; }
    // The scene in which a left press looks for the input bar and whose rectangle bounds the menu.
    // Null means no side panels.
    Scene* pSub = nullptr;
    CServerConnection* GetServerLink() override { return &list; }
    CServerNotifyHandler* GetNotifyHandler() override { return &handler; }
    void AddChatSystemText(const char* psz) override { OutLine(std::string("sys ") + psz); }
    // Finds seated players and room users alike, and hands out the app's own record so that a test
    // can change it.
    PlayerRecord* Record(DWORD id) { return FindUserRecord(id); }
    CListLink list;
    CListHandler handler;
};

// The row holds its own copy of the record, so a later change in the app reaches the block only
// when the row is built again.
UserListRow RowOf(const PlayerRecord& r) {
    UserListRow row;
    row.player = r;
    return row;
}

class UserListTest : public ::testing::Test {
protected:
    // The row numbers used by the tests follow from this order: 0 own user, 1 Bob, 2 looker-on of
    // the own seat, 3 looker-on of seat 1, 4 filler.
    void SetUp() override {
        g_out = &out;
        for (DWORD id : {kMe, kSeated, kLooker, kOtherLooker}) block.AddRow(RowOf(*app.Record(id)));
        block.AddRow(UserListRow());  // a filler
    }
    // The vector is a member of the fixture and goes with it, so the global pointer must not
    // outlive the test.
    void TearDown() override { g_out = nullptr; }
    // Runs one action on a row and returns what that action alone wrote. The row number may lie
    // outside the list, which is how the tests reach the range checks.
    std::vector<std::string> Select(int nRow, void (CUserListBlock::*act)()) {
        out.clear();
        block.SetSelectedRow(nRow);
        (block.*act)();
        return out;
    }

    CListApp app;
    CUserListBlock block;
    std::vector<std::string> out;
};

using Lines = std::vector<std::string>;

TEST(UserListCells, EachColumnTypeHasItsText) {
    CListApp app;
    PlayerRecord r;
    r.SetWord<PlayerRecord::kOffUserId>(5);
    r.SetText<PlayerRecord::kOffName, PlayerRecord::kNameSize>("一个很长很长很长的名字");
    r.SetText<PlayerRecord::kOffSecondName, PlayerRecord::kSecondNameSize>("第二个很长的名字");
    r.SetText<PlayerRecord::kOffLevelText, PlayerRecord::kLevelTextSize>("大师级高手们");
    r.SetInt<PlayerRecord::kOffScore>(-7);
    r.SetInt<PlayerRecord::kOffSilver>(123456);
    r.SetInt<PlayerRecord::kOffSeat>(1);
    r.SetInt<PlayerRecord::kOffLookOn>(1);
    r.SetInt<UserListRow::kOffSex>(1);
    // This looker-on watches seat 1, so the watching column has to show the name the app holds for
    // that seat, Bob's.
    UserListRow row = RowOf(r);
    struct Case {
        int type;
        const char* text;
    };
    const Case cases[] = {
        {COL_NAME, "一个很长很长很长的名字"},
        {COL_SCORE, "-7"},
        {COL_SILVER, "123456"},
        {COL_LEVEL, "大师级高."},  // 9 bytes: the next character does not fit before ".."
        {COL_WATCHING, "Bob<b>"},
        {COL_EMPTY, ""},
        {COL_SECOND_NAME, "第二个很长."},
        {COL_SEX, "美女"},
        {99, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(std::string(MJ_UserListCellText(row, c.type, &app)), c.text);
    }
    // 0 and 1 have a word each; another value, such as 2, gives an empty cell.
    row.player.SetInt<UserListRow::kOffSex>(0);
    EXPECT_EQ(std::string(MJ_UserListCellText(row, COL_SEX, &app)), "帅哥");
    row.player.SetInt<UserListRow::kOffSex>(2);
    EXPECT_EQ(std::string(MJ_UserListCellText(row, COL_SEX, &app)), "");
    // A seated player watches nobody; a seat outside 0-7 has no name.
    row.player.SetInt<PlayerRecord::kOffSeat>(9);
    // Look-on is still 1 here, so the seat number alone empties the cell. Below, the seat is valid
    // again and the cleared look-on flag does it.
    EXPECT_EQ(std::string(MJ_UserListCellText(row, COL_WATCHING, &app)), "");
    row.player.SetInt<PlayerRecord::kOffSeat>(1);
    row.player.SetInt<PlayerRecord::kOffLookOn>(0);
    EXPECT_EQ(std::string(MJ_UserListCellText(row, COL_WATCHING, &app)), "");
}

TEST_F(UserListTest, GettersAnswerTheRowOrNothingOutsideTheRows) {
    EXPECT_EQ(block.GetRowCount(), 5);
    EXPECT_EQ(block.GetRowName(1), CString("Bob<b>"));
    EXPECT_EQ(block.GetRowUserId(2), static_cast<int>(kLooker));
    // One below the first row, the row count itself, and far beyond.
    for (int bad : {-1, 5, 1000}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(block.GetRowName(bad), CString());
        EXPECT_EQ(block.GetRowUserId(bad), 0);
        EXPECT_EQ(block.GetRowSilver(bad), 0);
        EXPECT_EQ(block.GetRowLevel(bad), CString());
    }
    // Clearing the rows must drop the selection too, or a later action would point at a row that
    // is gone.
    block.SetSelectedRow(2);
    block.ClearRows();
    EXPECT_EQ(block.GetRowCount(), 0);
    EXPECT_EQ(block.GetSelectedRow(), -1);
}

TEST_F(UserListTest, MenuRowsAreEnabledByWhoTheRowIs) {
    struct Case {
        const char* what;
        int row;
        BOOL lookOn;
        BOOL round;
        BOOL call;
        BOOL toggle;
    };
    // A call needs another person in the row and a client that is not itself looking on. The
    // look-on toggle needs more: a looker-on of the own seat and a running hand.
    const Case cases[] = {
        {"own row", 0, FALSE, TRUE, FALSE, FALSE},
        {"a seated player", 1, FALSE, TRUE, TRUE, FALSE},
        {"a looker-on of the own seat", 2, FALSE, TRUE, TRUE, TRUE},
        {"the same, no hand running", 2, FALSE, FALSE, TRUE, FALSE},
        {"a looker-on of another seat", 3, FALSE, TRUE, TRUE, FALSE},
        {"this client only looks on", 1, TRUE, TRUE, FALSE, FALSE},
        {"random seats: enabled, does nothing when chosen", 1, FALSE, TRUE, TRUE, FALSE},
        {"a filler row", 4, FALSE, TRUE, FALSE, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case's text picks the room: one beginning with "random" gets flag 0x8, random seats.
        // Rewording that text would change what is tested.
        app.SetRoom(0, std::string(c.what).rfind("random", 0) == 0 ? 0x8 : 0);
        app.SetLookOn(c.lookOn);
        if (c.round)
            app.SetRoundRunning();
        else
            app.ClearRoundRunning();
        EXPECT_EQ(block.CanCallRow(c.row), c.call);
        EXPECT_EQ(block.CanToggleLookOnRow(c.row), c.toggle);
    }
}

TEST_F(UserListTest, TheLookOnToggleAnswersTheServerThenWritesTheEscapedLine) {
    // The request goes out before the chat line, and the line appears only when it was accepted.
    // The chat reads angle brackets as markup, so <x> in the name is written as #<x#>.
    EXPECT_EQ(Select(2, &CUserListBlock::ToggleSelectedLookOn),
              (Lines{"229560 13 1", "sys  <c=2906200>我允许看客#<x#>看牌 \r\n"}));
    EXPECT_TRUE(block.IsLookOnAllowed(kLooker));
    EXPECT_EQ(Select(2, &CUserListBlock::ToggleSelectedLookOn),
              (Lines{"229560 13 0", "sys  <c=2906200>我禁止看客#<x#>看牌 \r\n"}));
    EXPECT_FALSE(block.IsLookOnAllowed(kLooker));

    // A refusal changes nothing.
    app.list.answer = FALSE;
    EXPECT_EQ(Select(2, &CUserListBlock::ToggleSelectedLookOn), Lines{"229560 13 1"});
    EXPECT_FALSE(block.IsLookOnAllowed(kLooker));

    // Seated players, fillers and rows outside the list are no lookers-on.
    for (int row : {1, 4, 9}) EXPECT_EQ(Select(row, &CUserListBlock::ToggleSelectedLookOn), Lines{});

    // Two ways to forget a permission: for one user, then for all. The toggle between them grants
    // it again, so that the second has something to clear.
    app.list.answer = TRUE;
    Select(2, &CUserListBlock::ToggleSelectedLookOn);
    block.RemoveLookOnPermission(kLooker);
    EXPECT_FALSE(block.IsLookOnAllowed(kLooker));
    Select(2, &CUserListBlock::ToggleSelectedLookOn);
    block.ClearLookOnPermissions();
    EXPECT_FALSE(block.IsLookOnAllowed(kLooker));
}

// Returns the clipboard's text, empty when it holds none, or "(closed)" when it cannot be opened.
// The handle stays the clipboard's and is not freed.
std::string ClipboardText() {
    std::string out;
    if (!OpenClipboard(nullptr)) return "(closed)";
    if (HGLOBAL h = GetClipboardData(CF_TEXT)) out = static_cast<const char*>(GlobalLock(h));
    CloseClipboard();
    return out;
}

TEST_F(UserListTest, CopyNamePutsTheSelectedNameOnTheClipboard) {
    Select(2, &CUserListBlock::CopySelectedName);
    EXPECT_EQ(ClipboardText(), "看客<x>");
    // A filler's name is empty; a row outside the list copies nothing.
    Select(9, &CUserListBlock::CopySelectedName);
    // The old text being still there shows that the clipboard was not even emptied.
    EXPECT_EQ(ClipboardText(), "看客<x>");
    // While another holder has the clipboard open nothing is put.
    ASSERT_TRUE(OpenClipboard(nullptr));
    // The copy runs on another thread because this one is the holder of the open clipboard.
    // Joining before CloseClipboard keeps it held during the whole attempt.
    std::thread other([&] { Select(1, &CUserListBlock::CopySelectedName); });
    other.join();
    CloseClipboard();
    EXPECT_EQ(ClipboardText(), "看客<x>");
}

TEST_F(UserListTest, ACallSendsTheRequestAndRunsTheLocalCallLine) {
    // The local line is a body of ten ints, 40 bytes. In it the own id 11, the table number 3 and
    // the called player's id 12 can be recognised; the request to the server comes first.
    EXPECT_EQ(Select(1, &CUserListBlock::CallSelectedPlayer),
              (Lines{"call 12", "201200 11 0 3 0 12 1 0 0 0 0"}));
    EXPECT_EQ(Select(4, &CUserListBlock::CallSelectedPlayer), Lines{});
    app.SetRoom(0, 0x8);  // random seats: the row may be enabled but does nothing
    EXPECT_EQ(Select(1, &CUserListBlock::CallSelectedPlayer), Lines{});
}

TEST_F(UserListTest, DetailsGoThroughTheFramesShowUserHook) {
    std::vector<std::pair<DWORD, int>> shown;
    CGameFrame frame;
    // The block reaches the hook through the app's frame.
    app.pFrame = &frame;
    Select(2, &CUserListBlock::ShowSelectedDetails);  // no hook yet: nothing
    frame.m_fnShowUserInfo = [&](DWORD u, int hide) { shown.emplace_back(u, hide); };
    Select(2, &CUserListBlock::ShowSelectedDetails);
    Select(9, &CUserListBlock::ShowSelectedDetails);  // outside the rows
    MsgRecord rec{};
    // The menu's message must lead to the same hook as the direct call, here for the newly
    // selected row.
    rec.message = UL_MSG_VIEW_DETAIL;
    block.SetSelectedRow(1);
    EXPECT_EQ(block.OnMessage(&rec), 1u);
    // Two entries for four attempts: the one without a hook and the one outside the rows leave no
    // trace.
    EXPECT_EQ(shown, (std::vector<std::pair<DWORD, int>>{{kLooker, 1}, {kSeated, 1}}));
    // The frame is local to this test, while the app lives on in the fixture.
    app.pFrame = nullptr;
}

TEST(UserListRows, SeatsThenRoomUsersThenFillersStriped) {
    struct Case {
        const char* what;
        std::vector<DWORD> seats;  // user id per seat (0 free)
        std::vector<DWORD> roomUsers;
        bool randomSeat;
        BOOL lookOn;
        std::vector<DWORD> rows;
    };
    // A list has at least chairs + 3 = 7 rows, with id 0 for the fillers. With random seats a
    // player sees only the own seat among the seated, while room users are still listed.
    const Case cases[] = {
        {"three seated of four chairs", {11, 12, 0, 14}, {}, false, FALSE, {11, 12, 14, 0, 0, 0, 0}},
        {"two seated and a looker-on", {0, 12, 11}, {13}, false, FALSE, {12, 11, 13, 0, 0, 0, 0}},
        {"random seats, playing: own seat only", {11, 12, 15}, {13}, true, FALSE, {11, 13, 0, 0, 0, 0, 0}},
        {"random seats, looking on: every seat", {11, 12, 15}, {13}, true, TRUE, {11, 12, 15, 13, 0, 0, 0}},
        {"more people than chairs + 3",
         {11, 12, 15, 16},
         {21, 22, 23, 24},
         false,
         FALSE,
         {11, 12, 15, 16, 21, 22, 23, 24}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CListApp app;
        // Runs over all 8 seats and 64 room slots, so that the people from CListApp's constructor
        // are removed as well.
        for (int n = 0; n < 8; ++n)
            app.SetSeatUser(n, n < static_cast<int>(c.seats.size()) ? c.seats[static_cast<size_t>(n)] : 0);
        for (int n = 0; n < 64; ++n)
            app.SetRoomUser(
                n, n < static_cast<int>(c.roomUsers.size()) ? c.roomUsers[static_cast<size_t>(n)] : 0);
        app.SetRoom(0, c.randomSeat ? 0x8 : 0);
        app.SetLookOn(c.lookOn);
        const std::vector<UserListRow> rows = MJ_CollectUserListRows(&app);
        std::vector<DWORD> ids;
        std::vector<int> frames;
        for (const UserListRow& r : rows) {
            ids.push_back(r.GetUserId());
            frames.push_back(MJ_UserListRowFrame(r));
        }
        EXPECT_EQ(ids, c.rows);
        // The stripes alternate by position, first 2 and then 1, and the fillers continue the
        // pattern.
        std::vector<int> striped;
        for (size_t i = 0; i < rows.size(); ++i) striped.push_back(i % 2 == 0 ? 2 : 1);
        EXPECT_EQ(frames, striped);
        // Everyone is counted, even those whom a random-seat room hides. In the last case 4 + 4 =
        // 8 exceeds 7, so the capacity grows to 8.
        const auto people = std::count_if(c.seats.begin(), c.seats.end(), [](DWORD id) { return id != 0; }) +
                            static_cast<long>(c.roomUsers.size());
        EXPECT_EQ(MJ_UserListRowCapacity(&app), std::max(7, static_cast<int>(people)));
    }
    // Hovering wins over the stripe, whichever one the row has.
    UserListRow hovered;
    hovered.bHover = 1;
    EXPECT_EQ(MJ_UserListRowFrame(hovered), 0);
}

}  // namespace

namespace {

// Notes each row that is drawn, in order, and then really draws it. This shows that a pointer move
// repaints just the rows it affects.
class RecBlock : public CUserListBlock {
public:
    void DrawRow(int n) override {
        drawn.push_back(n);
        CUserListBlock::DrawRow(n);
    }
    std::vector<int> drawn;
};

class UserListPointerTest : public ::testing::Test {
protected:
    // Five rows of 20 fill the height of 100 exactly, so row n covers y from 100 + 20n to 119 +
    // 20n. Rows 3 and 4 are fillers.
    void SetUp() override {
        e.AddImage("UserListBlock", 40, 20, 3);
        block = e.Add(new RecBlock());
        block->Create(200, 100);
        block->SetPos(100, 150);  // left 0, top 100
        block->Show();
        for (DWORD id : {kMe, kSeated, kLooker}) block->AddRow(RowOf(*app.Record(id)));
        block->AddRow(UserListRow());
        block->AddRow(UserListRow());
    }
    // The pointer's position travels as the address of an InputState in param2. The local is
    // enough, because OnMessage is called directly and is done before it goes.
    int Send(DWORD msg, LONG x, LONG y) {
        InputState st{};
        st.x = x;
        st.y = y;
        MsgRecord rec{};
        rec.message = msg;
        rec.param2 = reinterpret_cast<uintptr_t>(&st);
        return static_cast<int>(block->OnMessage(&rec));
    }
    paneltest::Engine e;
    CListApp app;
    RecBlock* block = nullptr;
};

TEST_F(UserListPointerTest, RowsUnderThePointerAndItsEdges) {
    struct Case {
        double x, y;
        int row;
    };
    // The bottom edge still counts as inside: (200 - 100) / 20 = 5 is one past the last row.
    // Callers of RowAt therefore have to check the result against the row count as well as for -1.
    const Case cases[] = {
        {0, 100, 0},   {199, 119, 0}, {10, 120, 1},   {10, 199, 4},
        {10, 200, 5},  // bottom edge: the row count
        {-1, 110, -1}, {10, 99, -1},  {201, 110, -1}, {10, 201, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(block->RowAt(c.x, c.y), c.row);
    }
}

TEST_F(UserListPointerTest, HoverMovesBetweenPeopleAndIgnoresFillersAndTheEdge) {
    EXPECT_EQ(Send(UL_MSG_MOUSE_MOVE, 10, 125), 1);
    EXPECT_EQ(block->GetHoverRow(), 1);
    EXPECT_EQ(block->drawn, std::vector<int>{1});
    block->drawn.clear();
    Send(UL_MSG_MOUSE_MOVE, 10, 126);  // the same row: nothing
    Send(UL_MSG_MOUSE_MOVE, 10, 165);  // a filler: nothing
    Send(UL_MSG_MOUSE_MOVE, 10, 200);  // the bottom edge: nothing
    EXPECT_EQ(block->GetHoverRow(), 1);
    EXPECT_TRUE(block->drawn.empty());
    Send(UL_MSG_MOUSE_MOVE, 10, 145);
    EXPECT_EQ(block->GetHoverRow(), 2);
    // The row left behind is drawn first, to get its stripe back, and then the new one.
    EXPECT_EQ(block->drawn, (std::vector<int>{1, 2}));
    EXPECT_EQ(MJ_UserListRowFrame(*block->GetRow(2)), 0);
    // Row 1 shows frame 2 here, because rows added by hand all have the default stripe; the
    // alternation comes from MJ_CollectUserListRows.
    EXPECT_EQ(MJ_UserListRowFrame(*block->GetRow(1)), 2);  // its stripe again
    Send(UL_MSG_MOUSE_LEAVE, 0, 0);
    EXPECT_EQ(block->GetHoverRow(), -1);
    // Leaving the block also takes the hover mark off the row.
    EXPECT_EQ(MJ_UserListRowFrame(*block->GetRow(2)), 2);
}

TEST_F(UserListPointerTest, ALeftPressSelectsAPersonOnly) {
    Send(UL_MSG_LEFT_PRESS, 10, 165);  // a filler
    EXPECT_EQ(block->GetSelectedRow(), -1);
    Send(UL_MSG_LEFT_PRESS, 10, 200);  // the bottom edge
    EXPECT_EQ(block->GetSelectedRow(), -1);
    Send(UL_MSG_LEFT_PRESS, 10, 125);  // without an input bar: only selects
    EXPECT_EQ(block->GetSelectedRow(), 1);

    // With the chat's input bar the name and a full-width comma go into its line.
    e.AddImage("SystemInputBar", 120, 60);
    e.AddImage("btnQuickChat", 16, 16, 4);
    e.AddImage("btnSendChat", 40, 20, 4);
    e.AddImage("InputBoxBkg", 60, 22);
    // The block finds the input bar through the app's side panel scene, so the bar has to be added
    // to this scene.
    app.pSub = e.Add(new Scene());
    auto* input = new CInputBar();
    app.pSub->AddObject(input);
    Send(UL_MSG_LEFT_PRESS, 10, 145);
    EXPECT_EQ(block->GetSelectedRow(), 2);
    char* text = input->GetTextInput()->GetText();
    EXPECT_EQ(std::string(text), "看客<x>，");
    // GetText hands over a buffer that the caller has to free.
    std::free(text);
    app.pSub = nullptr;
}

}  // namespace

namespace {

TEST_F(UserListPointerTest, ARightPressOpensTheMenuWithTheRowsDetailsAndItsEnablement) {
    // Creates the menu that GetMenu returns; the messages below then only fill it and show it.
    block->BuildMenu();
    CPopupMenu* menu = block->GetMenu();
    ASSERT_NE(menu, nullptr);
    // Pins the last index first, since the checks below address the menu's items by number: 5 is
    // the look-on toggle and 6 the call.
    ASSERT_EQ(std::string(menu->GetItem(7)->GetCaption()), "复制玩家名");
    app.SetRoundRunning();
    app.Record(kLooker)->SetInt<PlayerRecord::kOffSilver>(250);
    app.Record(kLooker)->SetInt<PlayerRecord::kOffScore>(-3);
    app.Record(kLooker)->SetText<PlayerRecord::kOffLevelText, PlayerRecord::kLevelTextSize>("新手");
    // The rows hold copies made in SetUp, so they are built again to pick up the new silver, score
    // and level. No fillers are added this time.
    block->ClearRows();
    for (DWORD id : {kMe, kSeated, kLooker}) block->AddRow(RowOf(*app.Record(id)));

    struct Case {
        const char* what;
        LONG y;
        bool call;
        bool toggle;
    };
    const Case cases[] = {
        {"own row", 105, false, false},
        {"a seated player", 125, true, false},
        {"a looker-on of the own seat", 145, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Send(UL_MSG_RIGHT_PRESS, 20, c.y);
        EXPECT_TRUE(menu->IsVisible());
        EXPECT_EQ(menu->GetItem(6)->IsInputEnabled(), c.call);
        EXPECT_EQ(menu->GetItem(5)->IsInputEnabled(), c.toggle);
        // Choosing an information row only closes the menu, so each case starts with it hidden.
        Send(UL_MSG_INFO_ROW, 0, 0);
        EXPECT_FALSE(menu->IsVisible());
    }
    // The captions are those of the last case, the looker-on. The opening bracket is replaced by
    // its full-width form, so the menu does not read the name as a tag.
    EXPECT_EQ(std::string(menu->GetItem(0)->GetCaption()), "看客＜x>");
    EXPECT_EQ(std::string(menu->GetItem(2)->GetCaption()), "银子：250两");
    EXPECT_EQ(std::string(menu->GetItem(3)->GetCaption()), "积分：-3分");
    EXPECT_EQ(std::string(menu->GetItem(4)->GetCaption()), "级别：新手");
    EXPECT_EQ(std::string(menu->GetItem(5)->GetCaption()), "允许旁观看牌");

    // Allowed once, the row offers the refusal; choosing it sends allow 0.
    std::vector<std::string> out;
    g_out = &out;
    // Acts on the row selected by the last right press, row 2, and sends allow 1.
    Send(UL_MSG_TOGGLE_LOOKON, 0, 0);
    // The caption is renewed when the menu opens, so it has to be opened again to show the
    // refusal.
    Send(UL_MSG_RIGHT_PRESS, 20, 145);
    EXPECT_EQ(std::string(menu->GetItem(5)->GetCaption()), "禁止旁观看牌");
    Send(UL_MSG_TOGGLE_LOOKON, 0, 0);
    EXPECT_FALSE(menu->IsVisible());
    EXPECT_EQ(out, (std::vector<std::string>{"229560 13 1", "sys  <c=2906200>我允许看客#<x#>看牌 \r\n",
                                             "229560 13 0", "sys  <c=2906200>我禁止看客#<x#>看牌 \r\n"}));
    // out is local to this test, and the fixture has no TearDown that would reset the pointer.
    g_out = nullptr;

    // A filler or the bottom edge opens nothing.
    Send(UL_MSG_RIGHT_PRESS, 20, 160);
    EXPECT_FALSE(menu->IsVisible());
}

TEST_F(UserListPointerTest, TheMenuOpensBesideThePointerInsideTheSidePanels) {
    block->BuildMenu();
    CPopupMenu* menu = block->GetMenu();
    auto* panels = e.Add(new Scene());
    RECT rc{0, 0, 300, 400};
    // The menu must stay inside this rectangle, 300 wide and 400 high.
    panels->SetSceneRect(&rc);
    app.pSub = panels;
    block->SetSelectedRow(1);
    block->ShowMenu(1, 20, 110);
    const double w = menu->GetWidth(), h = menu->GetHeight();
    // The menu is placed by its centre, cut to a whole number, one pixel right of and below the
    // pointer. With a width of 100 the centre is int(50.5 + 21) = 71, so the left edge is 21.
    EXPECT_EQ(menu->GetLeft(), static_cast<int>((w + 1) * 0.5 + 21) - w * 0.5);
    EXPECT_EQ(menu->GetTop(), static_cast<int>((h + 1) * 0.5 + 111) - h * 0.5);
    block->ShowMenu(1, 290, 390);  // pushed back inside the right and bottom edges
    EXPECT_EQ(menu->GetRight(), 300);
    EXPECT_EQ(menu->GetBottom(), 400);
    // -1, -1 stands for no pointer position. The block's right edge is 200 and its top 100, so X
    // becomes 190 and the menu's top 100.
    block->ShowMenu(1, -1, -1);  // at the block's right edge
    EXPECT_EQ(menu->GetX(), block->GetRight() - 10);
    EXPECT_EQ(menu->GetTop(), block->GetTop());
    app.pSub = nullptr;
}

}  // namespace
