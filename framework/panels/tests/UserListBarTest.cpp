/*
 * Builds a CUserListBar in an engine that holds small painted pictures and checks where its parts
 * land, what they draw and how they scroll. The rows come from the app's seat and room-user
 * records, so a test fills those before Make, or changes them later and sends the rebuild message
 * 80000055. Make creates and lays out the bar. After that, Send and Wheel drive it the way the
 * engine would, and the test reads back positions, pixels and the recorded scroll moves.
 */
#include "framework/panels/UserListBar.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/BaseModule.h"
#include "engine/graphics/TextObject.h"
#include "framework/panels/ListScroller.h"
#include "framework/panels/tests/PanelsTestSupport.h"
#include "framework/panels/tests/SidePanelsTestSupport.h"

using paneltest::FrameColor;
using paneltest::Near;
using paneltest::Pixel;

namespace {

// The three colours differ clearly, so one pixel tells which picture was drawn at that place.
constexpr COLORREF kStripColour = 0x506070;
constexpr COLORREF kDivide = 0x0000F0;
constexpr COLORREF kCorner = 0xF000F0;

class CBarLink : public paneltest::CRecordingLink {
public:
    // The block changes a look-on permission only after this answers TRUE, so agreeing here lets
    // ToggleSelectedLookOn succeed without a server.
    BOOL AnswerViewHand(CString&, DWORD, DWORD) override { return TRUE; }
};

class CBarApp : public paneltest::CPanelApp {
public:
    // Id 11 is also what SetUp gives chair 0, so the own user counts as seated there.
    CBarApp() { m_dwMyUserId = 11; }
    // Clears the chair first, so nothing of an earlier occupant remains; id 0 leaves it empty.
    void Seat(int n, DWORD id) {
        m_aSeat[n].Clear();
        if (id == 0) return;
        m_aSeat[n].SetWord<PlayerRecord::kOffUserId>(id);
        m_aSeat[n].SetText<PlayerRecord::kOffName, PlayerRecord::kNameSize>("p");
        m_aSeat[n].SetInt<PlayerRecord::kOffSeat>(n);
    }
    // Puts a looker-on of seat 0, the own seat, into room slot n. That is the kind of row whose
    // permission can be toggled.
    void Looker(int n, DWORD id) {
        m_aRoomUser[n].Clear();
        if (id == 0) return;
        m_aRoomUser[n].SetWord<PlayerRecord::kOffUserId>(id);
        m_aRoomUser[n].SetInt<PlayerRecord::kOffSeat>(0);
        m_aRoomUser[n].SetInt<PlayerRecord::kOffLookOn>(1);
    }
    CServerConnection* GetServerLink() override { return &answers; }
    void AddChatSystemText(const char*) override {}
    CBarLink answers;
};

// The failure receiver of the engine: keeps the codes reported to it.
class CFailureReceiver : public BaseModule {
public:
    int Initialize() override { return 1; }
    int Release() override { return 1; }
    int Process() override { return 1; }
    int GetModuleId() override { return MID_ERROR; }
    const char* GetModuleName() override { return "ErrorModule"; }
    int HandleMessage(DWORD code, uintptr_t, uintptr_t) override {
        codes.push_back(code);
        return 1;
    }
    std::vector<DWORD> codes;
};

// Keeps each move the scrollers report (orientation, position).
class RecBar : public CUserListBar {
public:
    // Records the move before passing it on; the base call is what really shifts rows and header,
    // so it must stay. n is 0 for the sideways scroller and 1 for the vertical one, and p[0] is
    // the new position, cut to an int.
    void OnScroll(const double* p, int n) override {
        if (p) moves.emplace_back(n, static_cast<int>(p[0]));
        CUserListBar::OnScroll(p, n);
    }
    std::vector<std::pair<int, int>> moves;
};

COLORREF StripColor(int, int) {
    return kStripColour;
}
COLORREF DivideColor(int, int) {
    return kDivide;
}
COLORREF CornerColor(int, int) {
    return kCorner;
}

class UserListBarTest : public ::testing::Test {
protected:
    // The sizes here feed the numbers in the tests: the strip is 20 high, the scrollers are 12
    // thick and a row is 20 high. In a 300 x 200 bar this leaves a window of 300 - 12 = 288 by 200
    // - 20 - 12 = 168.
    void SetUp() override {
        e.AddPainted("SystemUserListBar", 50, 20, StripColor);
        e.AddPainted("SystemDivide", 2, 14, DivideColor);
        e.AddPainted("滚动角", 6, 6, CornerColor);
        e.AddImage("UserListBlock", 40, 20, 3);
        e.AddImage("ScrollBar_HorzBack", 50, 12);
        e.AddImage("ScrollBar_HorzBtn", 20, 12, 3);
        e.AddImage("ScrollBar_HorzPattern", 4, 4);
        e.AddImage("ScrollBar_HorzLeftBtn", 12, 12, 4);
        e.AddImage("ScrollBar_HorzRightBtn", 12, 12, 4);
        e.AddImage("ScrollBar_VertBack", 12, 50);
        e.AddImage("ScrollBar_VertBtn", 12, 20, 3);
        e.AddImage("ScrollBar_VertPattern", 4, 4);
        for (int n = 0; n < 3; ++n) app.Seat(n, static_cast<DWORD>(11 + n));
    }
    // Columns 138 + 60 + 60; the bar's left-top corner at (10, 50).
    RecBar* Make(int w, int h) {
        auto* bar = e.Add(new RecBar());
        bar->AddColumn(COL_NAME, 138, "用户名");
        bar->AddColumn(COL_SILVER, 60, "银子");
        // EXPECT rather than ASSERT, because an ASSERT can only be used in a function returning
        // void.
        EXPECT_EQ(bar->AddColumn(UserListColumn{COL_SCORE, 60, "积分"}), 3);
        bar->Create();
        bar->Resize(w, h);
        // SetPos takes the centre: with w = 300, 10 + 150 = 160 puts the left edge at 10.
        bar->SetPos(10 + w / 2.0, 50 + h / 2.0);
        bar->Layout();
        // Drops whatever the set-up reported, so that moves holds just what the test itself
        // causes.
        bar->moves.clear();
        return bar;
    }
    static TextObject* Rows(CUserListBar* bar) {
        return dynamic_cast<TextObject*>(bar->GetBlock()->GetBody());
    }
    static DWORD Send(CUserListBar* bar, DWORD message) {
        MsgRecord rec{bar->GetId(), message, 0, 0};
        return bar->OnMessage(&rec);
    }
    // What the wheel over that object sends the bar.
    static void Wheel(BaseObject* over, DWORD wheel) {
        // Goes through the binding registered on the object, so this also proves that the wheel is
        // bound there and not just that the bar can scroll.
        MsgRecord* binding = over->FindBinding(wheel);
        ASSERT_NE(binding, nullptr);
        over->SendEvent(binding);
    }

    paneltest::Engine e;
    CBarApp app;
};

TEST_F(UserListBarTest, LayoutPlacesEveryPartAndWidensTheColumnsToTheBar) {
    RecBar* bar = Make(300, 200);
    // 300 less the header piece's 12 is wider than the 258 of the columns.
    EXPECT_EQ(bar->GetTotalWidth(), 288);
    TextObject* header = bar->GetHeader();
    EXPECT_EQ(header->GetWidth(), 288);
    EXPECT_EQ(header->GetLeft(), 10);
    EXPECT_EQ(header->GetTop(), 50);
    EXPECT_EQ(bar->GetHeaderPiece()->GetRight(), 310);
    EXPECT_EQ(bar->GetHeaderPiece()->GetTop(), 50);
    EXPECT_EQ(bar->GetCorner()->GetRight(), 310);
    EXPECT_EQ(bar->GetCorner()->GetBottom(), 250);
    CUserListBlock* block = bar->GetBlock();
    EXPECT_EQ(block->GetLeft(), 10);
    EXPECT_EQ(block->GetTop(), 70);
    EXPECT_EQ(block->GetWidth(), 288);
    ObjectGeometry geo;
    block->GetBody()->GetGeometry(&geo);
    EXPECT_EQ(geo.clip.left, 10);
    EXPECT_EQ(geo.clip.top, 70);
    // The clip is the window between header and scrollers: 10 + 288 = 298 on the right and 250 -
    // 12 = 238 at the bottom. It does not follow the rows, which are just 7 * 20 = 140 high.
    EXPECT_EQ(geo.clip.right, 298);
    EXPECT_EQ(geo.clip.bottom, 238);
    CListScroller* sh = bar->GetHorzScroller();
    CListScroller* sv = bar->GetVertScroller();
    EXPECT_EQ(sh->GetVisible(), 288);
    EXPECT_EQ(sh->GetBottom(), 250);
    EXPECT_EQ(sv->GetRight(), 310);
    EXPECT_EQ(sv->GetTop(), 70);
    EXPECT_EQ(sv->GetHeight(), 168);
    EXPECT_EQ(sv->GetVisible(), 168);

    // A narrower bar keeps the columns' width and lets them scroll sideways.
    RecBar* narrow = Make(200, 200);
    EXPECT_EQ(narrow->GetTotalWidth(), 258);
    // The window is 200 - 12 = 188 wide, so 258 - 188 = 70 pixels of the columns stay hidden.
    EXPECT_EQ(narrow->GetHorzScroller()->GetMaxPosition(), 70);

    // A negative width changes nothing.
    narrow->Resize(-5, 200);
    narrow->Layout();
    EXPECT_EQ(narrow->GetTotalWidth(), 258);
}

TEST_F(UserListBarTest, RowsAreSeatsThenFillersStripedFromTheTop) {
    RecBar* bar = Make(300, 200);
    CUserListBlock* block = bar->GetBlock();
    ASSERT_EQ(block->GetRowCount(), 7);  // 3 seated of 4 chairs, then fillers to 7
    EXPECT_EQ(block->GetHeight(), 140);
    TextObject* rows = Rows(bar);
    // Frame 2 is the first stripe and frame 1 the second; frame 0 is kept for the hovered row.
    const int frames[] = {2, 1, 2, 1, 2, 1, 2};
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        // x = 287 is the last pixel of the widened row, so the 40 pixel wide picture has to fill
        // the whole 288; y is the middle of row i.
        EXPECT_TRUE(Near(Pixel(rows, 287, i * 20 + 10), FrameColor(frames[i])));
    }
    EXPECT_EQ(block->GetRowUserId(2), 13);
    EXPECT_EQ(block->GetRowUserId(3), 0);

    // Two seated and a looker-on also give seven rows, the looker-on third.
    app.Seat(0, 0);
    app.Looker(5, 21);
    // Seat and Looker change only the app's records; the rows follow when this message makes the
    // bar collect them again.
    EXPECT_EQ(Send(bar, 80000055), 1u);
    ASSERT_EQ(block->GetRowCount(), 7);
    EXPECT_EQ(block->GetRowUserId(0), 12);
    EXPECT_EQ(block->GetRowUserId(2), 21);
}

TEST_F(UserListBarTest, HeaderHasTheStripTheDividersAndTheCorner) {
    RecBar* bar = Make(300, 200);
    TextObject* header = bar->GetHeader();
    struct Case {
        int x, y;
        COLORREF color;
    };
    // Dividers stand where the second and third columns begin, at 138 and 138 + 60 = 198, each 2
    // wide, so x = 140 is strip again. They are lower than the strip: y = 15 still hits one and y
    // = 17 does not. No divider follows the last column at 258.
    const Case cases[] = {
        {1, 1, kStripColour},   {137, 5, kStripColour},  {138, 5, kDivide},
        {139, 15, kDivide},     {138, 17, kStripColour}, {198, 5, kDivide},
        {140, 5, kStripColour}, {258, 5, kStripColour},  {287, 19, kStripColour},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_TRUE(Near(Pixel(header, c.x, c.y), c.color));
    }
    // No divider before the first title; the strip goes on above the scroller.
    EXPECT_FALSE(Near(Pixel(header, 0, 5), kDivide));
    EXPECT_TRUE(Near(Pixel(bar->GetHeaderPiece(), 6, 10), kStripColour));
    EXPECT_TRUE(Near(Pixel(bar->GetCorner(), 5, 5), kCorner));
    // Titles are drawn in the header colour.
    int inked = 0;
    // Scans the inside of the first title, clear of the divider at 138. The glyphs depend on the
    // font, so some differing pixel is enough.
    for (int x = 3; x < 130; ++x)
        for (int y = 3; y < 17; ++y)
            if (!Near(Pixel(header, x, y), kStripColour)) ++inked;
    EXPECT_GT(inked, 0);
}

TEST_F(UserListBarTest, RowStepsAndTheWheelStopAtBothEnds) {
    // Four seated and six lookers-on make ten people, more than the seven rows of the minimum, so
    // the list outgrows its window.
    app.Seat(3, 14);
    for (int n = 0; n < 6; ++n) app.Looker(n, static_cast<DWORD>(21 + n));
    RecBar* bar = Make(300, 200);
    CUserListBlock* block = bar->GetBlock();
    ASSERT_EQ(block->GetRowCount(), 10);  // 200 pixels of rows in a window of 168
    CListScroller* sv = bar->GetVertScroller();

    Wheel(bar->GetHeader(), EM_WHEEL_UP);  // at the top: nothing
    EXPECT_TRUE(bar->moves.empty());
    Wheel(block->GetBody(), EM_WHEEL_DOWN);
    // A step is one row, 20 pixels. The next would reach 40 but stops at 200 - 168 = 32.
    EXPECT_EQ(sv->GetPosition(), 20);
    EXPECT_EQ(block->GetTop(), 50);
    Wheel(bar->GetHeader(), EM_WHEEL_DOWN);
    EXPECT_EQ(sv->GetPosition(), 32);
    bar->moves.clear();
    Wheel(block->GetBody(), EM_WHEEL_DOWN);  // at the end: the same position, reported again
    EXPECT_EQ(sv->GetPosition(), 32);
    EXPECT_EQ(bar->moves, (std::vector<std::pair<int, int>>{{1, 32}}));
    EXPECT_EQ(block->GetTop(), 70 - 32);
    // The rebuild keeps the position.
    Send(bar, 80000055);
    EXPECT_EQ(block->GetTop(), 70 - 32);
    // From 32 the first step gives 12 and the second would give -8, so it stops at 0.
    bar->ScrollRowUp();
    bar->ScrollRowUp();
    EXPECT_EQ(sv->GetPosition(), 0);
    EXPECT_EQ(block->GetTop(), 70);

    // A list shorter than its window stays at the top.
    RecBar* tall = Make(300, 400);
    // The window is 400 - 20 - 12 = 368 high and the ten rows need 200, so there is nothing to
    // scroll.
    tall->ScrollRowDown();
    EXPECT_EQ(tall->GetVertScroller()->GetPosition(), 0);
    EXPECT_EQ(tall->GetBlock()->GetTop(), 70);
}

TEST_F(UserListBarTest, SidewaysStepsMoveRowsAndHeaderAndKeepTheVisibleLength) {
    RecBar* bar = Make(200, 200);
    CListScroller* sh = bar->GetHorzScroller();
    const double thumb = sh->GetThumb()->GetWidth();
    EXPECT_EQ(Send(bar, EM_SCROLL_BACK), 1u);  // at 0: nothing
    EXPECT_TRUE(bar->moves.empty());
    // A sideways step is 10 pixels: seven reach the end at 70 and the eighth stays there.
    for (int i = 0; i < 8; ++i) Send(bar, EM_SCROLL_FORWARD);
    EXPECT_EQ(sh->GetPosition(), 70);
    EXPECT_EQ(bar->moves.back(), std::make_pair(0, 70));
    EXPECT_EQ(bar->moves.size(), 8u);  // the last step at the end is reported too
    EXPECT_EQ(bar->GetBlock()->GetLeft(), 10 - 70);
    EXPECT_EQ(bar->GetHeader()->GetLeft(), 10 - 70);
    // The step's visible length is the layout's, so the thumb keeps its size.
    EXPECT_EQ(sh->GetVisible(), 188);
    EXPECT_EQ(sh->GetThumb()->GetWidth(), thumb);
    Send(bar, EM_SCROLL_BACK);
    EXPECT_EQ(sh->GetPosition(), 60);
    EXPECT_EQ(bar->GetBlock()->GetLeft(), 10 - 60);
}

TEST_F(UserListBarTest, TheLookOnResetForgetsEveryPermission) {
    app.Looker(0, 21);
    // The look-on toggle needs a running hand.
    app.SetRoundRunning();
    RecBar* bar = Make(300, 200);
    CUserListBlock* block = bar->GetBlock();
    // Rows 0 to 2 are the seated players, so the looker-on is row 3.
    block->SetSelectedRow(3);
    ASSERT_EQ(block->GetRowUserId(3), 21);
    block->ToggleSelectedLookOn();
    ASSERT_TRUE(block->IsLookOnAllowed(21));
    Send(bar, 80000055);  // a rebuild keeps the permissions
    EXPECT_TRUE(block->IsLookOnAllowed(21));
    EXPECT_EQ(Send(bar, 80000056), 1u);
    EXPECT_FALSE(block->IsLookOnAllowed(21));
}

TEST_F(UserListBarTest, WithoutTheHeaderImageNothingIsBuiltAndTheFailureIsReported) {
    // A second engine without pictures, since the fixture's own already holds the header image.
    paneltest::Engine bare;
    auto* receiver = new CFailureReceiver();
    // The receiver has to be loaded before Create, which is where the failure is reported.
    ASSERT_EQ(bare.core->LoadModule(receiver, TRUE, TRUE), CORE_OK);
    auto* bar = bare.Add(new RecBar());
    bar->AddColumn(COL_NAME, 138, "用户名");
    bar->Create();
    // Comparing the whole list also proves that the failure is reported once, not once per missing
    // part.
    EXPECT_EQ(receiver->codes, std::vector<DWORD>{MM_REPORT_ERROR});
    EXPECT_EQ(bar->GetBlock(), nullptr);
    EXPECT_EQ(bar->GetHeader(), nullptr);
    // Later operations find no parts and do nothing.
    bar->Resize(300, 200);
    bar->Layout();
    EXPECT_EQ(Send(bar, 80000055), 1u);
    EXPECT_EQ(Send(bar, EM_SCROLL_DOWN), 1u);
    EXPECT_EQ(Send(bar, EM_SCROLL_FORWARD), 1u);
    EXPECT_EQ(Send(bar, 80000056), 1u);
}

}  // namespace
