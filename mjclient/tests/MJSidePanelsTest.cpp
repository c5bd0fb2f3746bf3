// The mahjong side panels: the container per mode and its stacking, the
// score grid, the player list's header, the chat backdrop and the input bar
// with its phrase and silver menus.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/controls/Button.h"
#include "engine/controls/ContextMenu.h"
#include "engine/controls/richtext/TextInput.h"
#include "engine/core/InputState.h"
#include "engine/graphics/GdiFont.h"
#include "engine/graphics/GdiObjectModule.h"
#include "engine/graphics/TextObject.h"
#include "framework/app/GameFrameApp.h"
#include "framework/app/PlayerRecord.h"
#include "framework/app/RoomInfo.h"
#include "framework/panels/ChatView.h"
#include "framework/panels/ListScroller.h"
#include "framework/panels/PopupMenu.h"
#include "mjclient/MJAdvertBar.h"
#include "mjclient/MJChatBox.h"
#include "mjclient/MJInputBar.h"
#include "mjclient/MJSubSystem.h"
#include "mjclient/MJUserListBar.h"
#include "platform/font/BoxGlyphSource.h"
#include "testsupport/FakeServerLink.h"
#include "testsupport/FrameworkRecorders.h"
#include "testsupport/HeadlessEngine.h"
#include "testsupport/TempFolder.h"

namespace {

// Frame f of a plain skin picture is all FrameColor(f) (COLORREF).
COLORREF FrameColor(int nFrame) {
    // Four distinct colours cover pictures of up to four frames; a fifth frame would repeat the
    // first colour and could not be told from it.
    static const COLORREF colors[] = {0x2040C0, 0x30A050, 0xB03070, 0x40B0B0};
    return colors[static_cast<size_t>(nFrame) % 4];
}

// The lambda given to AddPicture captures nothing, so the colour function reaches it through this
// global. It has to be used up within AddPicture, because the next AddPainted overwrites it.
COLORREF (*g_painter)(int x, int y) = nullptr;

class Engine : public mjtest::CHeadlessEngineOf<mjtest::CMessageRecorder> {
public:
    void AddImage(const char* pszName, int w, int h, int frames = 1) {
        AddPicture(pszName, w, h, frames, [](int, int, int f, BYTE* p) { Put(FrameColor(f), p); });
    }
    // Pixel (x, y) of frame 0 is the colour the function gives.
    void AddPainted(const char* pszName, int w, int h, COLORREF (*color)(int x, int y)) {
        g_painter = color;
        AddPicture(pszName, w, h, 1, [](int x, int y, int, BYTE* p) { Put(g_painter(x, y), p); });
    }

private:
    // A COLORREF keeps red in its low byte while the picture wants blue first. 0x2040C0 is stored
    // as 20, 40, C0 and an alpha of FF, so each pixel is opaque.
    static void Put(COLORREF c, BYTE* p) {
        p[0] = static_cast<BYTE>(c >> 16);
        p[1] = static_cast<BYTE>(c >> 8);
        p[2] = static_cast<BYTE>(c);
        p[3] = 255;
    }
};

// A missing canvas reads as black, so a test fails on the colour instead of crashing on the null
// pointer.
COLORREF Pixel(TextObject* t, int x, int y) {
    return t ? t->GetPixelColor(x, y) : 0;
}

// Each channel within 2: a picture blitted through the engine may lose a step.
::testing::AssertionResult Near(COLORREF actual, COLORREF expected) {
    // Compares the three colour channels one by one and ignores the top byte. The limit is
    // inclusive: 0xF0 against 0xEE passes, 0xF0 against 0xED fails.
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = static_cast<int>((actual >> shift) & 0xFF),
                  b = static_cast<int>((expected >> shift) & 0xFF);
        if (a - b > 2 || b - a > 2)
            return ::testing::AssertionFailure()
                   << std::hex << "0x" << actual << " is not near 0x" << expected;
    }
    return ::testing::AssertionSuccess();
}

// The colours of the painted parts differ from one another by far more than the tolerance of Near
// in at least one channel, so a matching pixel names the part it came from.
constexpr COLORREF kAdvBk = 0xF0F0E0;
constexpr COLORREF kAdvGrid = 0x203040;
constexpr COLORREF kTitle = 0x3070B0;
constexpr COLORREF kJfLine = 0x10C020;
constexpr COLORREF kDivide = 0x0050F0;
constexpr COLORREF kChatTop = 0x00A0A0;
constexpr COLORREF kChatMiddle = 0xA000A0;
constexpr COLORREF kChatMark = 0x0000F0;
constexpr COLORREF kChatBottom = 0xA0A000;

COLORREF TitleColor(int, int) {
    return kTitle;
}
COLORREF JfLineColor(int, int) {
    return kJfLine;
}
COLORREF DivideColor(int, int) {
    return kDivide;
}
COLORREF ChatTopColor(int, int) {
    return kChatTop;
}
// The middle picture's top row is marked, so each tile's start shows.
COLORREF ChatMiddleColor(int, int y) {
    // Row 0 of the picture is the mark, so a tile drawn from row 40 shows the mark at 40 and the
    // plain colour from 41 on.
    return y == 0 ? kChatMark : kChatMiddle;
}
COLORREF ChatBottomColor(int, int) {
    return kChatBottom;
}
// The image column in the low byte: a canvas pixel tells which column it came from.
COLORREF ByColumn(int x, int) {
    // The column must stay below 256, or it would spill into the green byte and Column() would
    // return the wrong number. The pictures painted with it are 120 and 60 wide.
    return static_cast<COLORREF>(0x804000 | x);
}
// Reverses ByColumn: column 59 is painted as 0x80403B, and the low byte 0x3B is 59 again.
int Column(COLORREF c) {
    return static_cast<int>(c & 0xFF);
}

// A silver room where the player (seat 2, 1000 silver) may move silver; the
// test turns match mode, the room and looking on as it needs. The frame keeps
// the boxes shown, the link the requests sent.
class CPanelsApp : public CGameFrameApp {
public:
    CPanelsApp() : CGameFrameApp("mjsp", 21670, 1, 0), link(nullptr) {
        link.SetApp(this);
        // Must agree with PutSeat, which gives seat s the user id 500 + s: seat 2 is the player's
        // own, so the id is 502.
        m_dwMyUserId = 502;
        m_nMySeat = 2;
        SetRoom(true, true);
        m_aColor[SKIN_ADV_BK] = kAdvBk;
        m_aColor[SKIN_ADV_GRID] = kAdvGrid;
        m_aColor[SKIN_ADV_HEADER] = 0x000080;
        m_aColor[SKIN_ADV_TEXT] = 0x000000;
        m_aColor[SKIN_PLAYER_VIEW_HEADER] = 0xFFFFFF;
    }
    int GetSeatCount() override { return 4; }
    CServerConnection* GetServerLink() override { return &link; }
    CGameFrame* GetGameFrame() override { return &frame; }

    void SetMatch(BOOL b) { m_bMatch = b; }
    void SetLookOn(BOOL b) { m_bLookOn = b; }
    // Writes both option words whole, which clears any option set before. The silver room and the
    // right to move silver are separate flags, so a case can have the first without the second.
    void SetRoom(bool bSilver, bool bTransfers) {
        m_Room.SetWord<RoomInfo::kOffOptions>(bSilver ? RoomInfo::kOptSilverRoom : 0);
        m_Room.SetWord<RoomInfo::kOffTypeFlags>(bTransfers ? RoomInfo::kTypeMoveSilver : 0);
    }
    // Hands over the recorded texts and empties the record, so a second call returns just the
    // boxes shown since the first.
    std::vector<std::string> TakeBoxTexts() {
        std::vector<std::string> texts;
        for (const mjtest::ShownBox& b : frame.boxes) texts.push_back(b.text);
        frame.boxes.clear();
        return texts;
    }
    nettest::CScriptedConnection link;
    mjtest::CRecordingGameFrame frame;

    void PutSeat(int s, const char* pszName) {
        m_aSeat[s].SetWord<PlayerRecord::kOffUserId>(static_cast<DWORD>(500 + s));
        m_aSeat[s].SetInt<PlayerRecord::kOffSeat>(s);
        m_aSeat[s].SetText<PlayerRecord::kOffName, PlayerRecord::kNameSize>(pszName);
        // This amount is also the caption of one of the silver menu's entries, which the last test
        // uses to choose what the player already carries.
        m_aSeat[s].SetWord<PlayerRecord::kOffSilver>(1000);
    }
    // A user id of 0 marks the seat as empty; the name and the silver stay in the record, so
    // readers have to go by the id.
    void FreeSeat(int s) { m_aSeat[s].SetWord<PlayerRecord::kOffUserId>(0); }
};

// The game's own container records its own chat lines instead of sending them.
class CTestPanels : public CMJSubSystem {
public:
    // Keeps the line for the test to compare, with null stored as an empty string, and passes
    // nothing on to the link.
    void SendOwnChat(const char* psz) override { sent.emplace_back(psz ? psz : ""); }
    // Emptied together with StartNotifyDownload, so that building the container adds no chat line
    // and starts no download during a test.
    void WriteWelcomeLine() override {}
    void StartNotifyDownload() override {}
    std::vector<std::string> sent;
};

// A box-glyph source that notes the weight each character was drawn in.
class CWeightGlyphs : public CBoxGlyphSource {
public:
    explicit CWeightGlyphs(std::map<std::string, std::set<int>>* pWeights) : m_pWeights(pWeights) {}
    void SelectFont(const PlatFontSpec& spec) override {
        // RenderGlyph is not told the weight, so it is remembered from the last SelectFont and
        // used for the characters drawn after it.
        m_nWeight = spec.nWeight;
        CBoxGlyphSource::SelectFont(spec);
    }
    const BYTE* RenderGlyph(const char* pChar, int nBytes, int nWidth, int nHeight) override {
        (*m_pWeights)[std::string(pChar, static_cast<size_t>(nBytes))].insert(m_nWeight);
        return CBoxGlyphSource::RenderGlyph(pChar, nBytes, nWidth, nHeight);
    }

private:
    std::map<std::string, std::set<int>>* m_pWeights;
    int m_nWeight = 400;
};

// Fills in the numbers and pictures the panels lay themselves out from. The expected sizes in the
// tests are sums of these, for example 25 + 22 + 4 x 26 + 16 + 1 = 168 for the score board, so a
// change here shifts many of them.
void AddSkin(Engine& e) {
    e.root->SetIntProperty(50007, 25);
    e.root->SetIntProperty(50008, 22);
    e.root->SetIntProperty(50009, 26);
    e.root->SetIntProperty(50010, 70);
    e.root->SetIntProperty(50011, 16);
    const char* scroller[] = {"scrBack", "scrThumb", "scrGrip", "scrLeft", "scrRight"};
    // The five scroller pictures are found through consecutive string properties, from 27 for
    // scrBack up to 31 for scrRight, so the order of the array matters.
    for (int i = 0; i < 5; ++i) e.root->SetStringProperty(27 + i, scroller[i]);
    e.AddImage("scrBack", 40, 16);
    e.AddImage("scrThumb", 30, 16, 3);
    e.AddImage("scrGrip", 6, 10);
    e.AddImage("scrLeft", 16, 16, 4);
    e.AddImage("scrRight", 16, 16, 4);
    e.AddImage("btnAdvertTab", 60, 20, 4);
    e.AddImage("btnScoreTab", 50, 20, 4);
    e.AddImage("btnDepositTab", 56, 20, 4);
    e.AddPainted("bitHistoryTitle", 20, 22, TitleColor);
    e.AddPainted("jf_line", 2, 12, JfLineColor);
    // The picture heights decide the list heights: 30 here, 16 for the scroller and five rows of
    // 20 give 146, and the match list takes the 100 of its own picture.
    e.AddImage("SystemUserListBar", 40, 30);
    e.AddPainted("SystemDivide", 2, 14, DivideColor);
    e.AddImage("UserListBlock", 40, 20, 3);
    e.AddImage("SystemMatchListBar", 40, 100);
    e.AddImage("bit_SystemBar", 40, 10, 3);
    // Painted by column because the input bar and its text frame are drawn wider or narrower than
    // their pictures; the tests read back which source column landed where.
    e.AddPainted("SystemInputBar", 120, 60, ByColumn);
    e.AddPainted("InputBarBoxBK", 60, 22, ByColumn);
    e.AddImage("btnQuickChat", 16, 16, 4);
    e.AddImage("btnSendChat", 40, 20, 4);
    for (const char* name : {"btnFace", "kr清屏按钮", "kr截屏按钮", "kr投诉按钮", "kr保险箱按钮"})
        e.AddImage(name, 20, 18, 4);
    e.AddImage("快速设银图标", 16, 16);
    e.AddImage("保险箱图标", 16, 16);
    e.AddPainted("SystemChatBox1", 50, 40, ChatTopColor);
    e.AddPainted("SystemChatBox2", 50, 50, ChatMiddleColor);
    e.AddPainted("SystemChatBox3", 50, 30, ChatBottomColor);
}

class MJSidePanelsTest : public ::testing::Test {
protected:
    // The skin goes in before any panel is created, as the panels take their sizes and pictures
    // from it. The seats become p0 to p3, all occupied.
    MJSidePanelsTest() {
        AddSkin(e);
        for (int s = 0; s < 4; ++s) app.PutSeat(s, ("p" + std::to_string(s)).c_str());
    }
    // The panels right of a 700-wide view, 201 x 700, on a screen of the height given.
    CTestPanels* Make(RECT rc = RECT{700, 25, 901, 725}, int nScreenHeight = 768) {
        e.om->SetViewCenter(512, 384);
        e.om->SetViewSize(1024, 768);
        // The height of the paint target is what the gap above the chat box depends on. The view
        // stays at 768, so a test can vary the screen height on its own.
        e.paint->Resize(1024, nScreenHeight);
        sub = new CTestPanels();
        sub->SetName(kSubSystemName);
        e.Add(sub);
        // The rectangle comes after the container has been added, when its bars exist and can be
        // placed by it.
        sub->SetSceneRect(&rc);
        e.Step();
        return sub;
    }
    template <class T>
    T* Find(const char* name) {
        // Gives null both when no object has the name and when the object is of another type, so a
        // successful find also proves the class.
        return dynamic_cast<T*>(e.root->FindObjectByName(name));
    }
    CMJInputBar* Input() { return Find<CMJInputBar>(kInputBarName); }

    // Members are built from the top down and destroyed in reverse, so the folder object exists
    // before the engine and the app and outlives both.
    mjtest::CTempProgramFolder dir;
    Engine e;
    CPanelsApp app;
    CTestPanels* sub = nullptr;
};

// ---------------------------------------------------------------- container

TEST_F(MJSidePanelsTest, EachModeBuildsTheMahjongBarsAndOnlyTransfersGetTheSafeBox) {
    struct Case {
        const char* what;
        BOOL match;
        bool silver;
        bool transfer;
        BOOL lookOn;
        int buttons;
    };
    // The fifth button is the safe box. It needs a silver room, the right to move silver and a
    // player who is not looking on; a match does not take it away.
    const Case cases[] = {
        {"match", TRUE, true, true, FALSE, 5},
        {"plain room", FALSE, false, false, FALSE, 4},
        {"silver room with transfers", FALSE, true, true, FALSE, 5},
        {"silver room, looking on", FALSE, true, true, TRUE, 4},
        {"silver room without transfers", FALSE, true, false, FALSE, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Objects are looked up by name from the root, so each case needs its own engine;
        // otherwise the bars of the case before could be found.
        Engine fresh;
        AddSkin(fresh);
        // The mode has to be set before the container is added, because the set of bars is chosen
        // while it is being built.
        app.SetMatch(c.match);
        app.SetRoom(c.silver, c.transfer);
        app.SetLookOn(c.lookOn);
        auto* panels = new CTestPanels();
        panels->SetName(kSubSystemName);
        fresh.Add(panels);
        auto find = [&](const char* name) { return fresh.root->FindObjectByName(name); };
        const bool bars = !c.match;
        // EXPECT_NE on two flags: the match list must exist exactly when the bars of a room do
        // not.
        EXPECT_NE(find(kMatchListBarName) != nullptr, bars);
        EXPECT_EQ(dynamic_cast<CMJAdvertBar*>(find(kAdvertBarName)) != nullptr, bars);
        EXPECT_EQ(dynamic_cast<CMJUserListBar*>(find(kUserListBarName)) != nullptr, bars);
        EXPECT_EQ(panels->GetSystemBarCanvas() != nullptr, bars);
        EXPECT_EQ(panels->GetDividerStrip() != nullptr, bars);
        EXPECT_NE(dynamic_cast<CMJChatBox*>(find(kChatBoxName)), nullptr);
        auto* input = dynamic_cast<CMJInputBar*>(find(kInputBarName));
        ASSERT_NE(input, nullptr);

        // Counts until the first null, which marks the end of the buttons.
        int buttons = 0;
        while (input->GetSystemButton(buttons) != nullptr) ++buttons;
        EXPECT_EQ(buttons, c.buttons);
        EXPECT_STREQ(input->GetSystemButton(0)->GetName(), "系统栏表情按钮");
        EXPECT_EQ(input->GetSilverMenu() != nullptr, c.buttons == 5);
        if (c.buttons == 5) {
            auto* safe = dynamic_cast<Button*>(input->GetSystemButton(4));
            ASSERT_NE(safe, nullptr);
            EXPECT_STREQ(safe->GetName(), "系统栏划银按钮");
            EXPECT_EQ(safe->GetClickMessage().message, static_cast<DWORD>(EM_SYSBAR_SAFEBOX));
            // The click is addressed to the container and not to the input bar, so it is the
            // container that opens the silver menu.
            EXPECT_EQ(safe->GetClickMessage().target, panels->GetId());
        }
        // Ten phrases are there from the start in each mode; phrases added later follow them from
        // index 10.
        EXPECT_EQ(input->GetPhraseCount(), 10u);
    }
}

TEST_F(MJSidePanelsTest, ThePlayerListTakesTheColumnsOfItsRoom) {
    struct Case {
        bool silver;
        std::vector<std::string> captions;
        std::vector<int> widths;
    };
    // A silver room moves the silver column in front of the score and adds the wealth column,
    // which makes six columns instead of five.
    const Case cases[] = {
        {false, {"用户名", "积分", "级别", "银子", "旁观对象"}, {138, 60, 74, 66, 80}},
        {true, {"用户名", "银子", "积分", "财富等级", "级别", "旁观对象"}, {132, 66, 60, 80, 80, 80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.silver);
        Engine fresh;
        AddSkin(fresh);
        app.SetRoom(c.silver, false);
        auto* panels = new CTestPanels();
        panels->SetName(kSubSystemName);
        fresh.Add(panels);
        auto* list = dynamic_cast<CMJUserListBar*>(fresh.root->FindObjectByName(kUserListBarName));
        ASSERT_NE(list, nullptr);
        std::vector<std::string> captions;
        std::vector<int> widths;
        for (const UserListColumn& col : list->GetColumns()) {
            captions.emplace_back(col.strHeader.GetString());
            widths.push_back(col.nWidth);
        }
        EXPECT_EQ(captions, c.captions);
        EXPECT_EQ(widths, c.widths);
        EXPECT_NE(list->GetHeader(), nullptr) << "the list is built after its columns";
    }
}

// Score board 25 + 22 + 4 x 26 + 16 + 1 = 168 high, player list 30 + 16 + 5 x 20 = 146,
// input bar 60; W = 201, so the bars are 193 wide around x = 700 + 100.
TEST_F(MJSidePanelsTest, TheBarsStackNarrowerOverTheBackgroundWithTheStripUnderTheScoreBoard) {
    Make();
    auto* adv = Find<CMJAdvertBar>(kAdvertBarName);
    auto* list = Find<CMJUserListBar>(kUserListBarName);
    auto* input = Input();
    ASSERT_TRUE(adv && list && input);
    // The panels are 201 wide and the bars leave 8 of it free: 193. The centre is 700 + 201 / 2 =
    // 800 in integers.
    EXPECT_EQ(adv->GetWidth(), 193);
    EXPECT_EQ(adv->GetHeight(), 168);
    EXPECT_EQ(adv->GetX(), 800);
    EXPECT_EQ(adv->GetY(), 25 + 84);
    EXPECT_EQ(list->GetWidth(), 193);
    EXPECT_EQ(list->GetHeight(), 146);
    // The list starts 2 below the score board. The board ends at 25 + 168 = 193, so the list runs
    // from 195 to 341 and its centre is 195 + 73 = 268.
    EXPECT_EQ(list->GetY(), 25 + 168 + 73 + 2);

    TextObject* back = sub->GetSystemBarCanvas();
    EXPECT_TRUE(back->IsVisible());
    EXPECT_EQ(back->GetWidth(), 201);
    // The background is 320 high and starts at 25, so it ends at 345, 4 below the list's lower
    // edge at 341.
    EXPECT_EQ(back->GetHeight(), 146 + 168 + 6);
    EXPECT_EQ(back->GetX(), 800);
    EXPECT_EQ(back->GetY(), 25 + 160);
    // The three frames of the picture top to bottom.
    EXPECT_TRUE(Near(Pixel(back, 100, 2), FrameColor(0)));
    EXPECT_TRUE(Near(Pixel(back, 100, 160), FrameColor(1)));
    EXPECT_TRUE(Near(Pixel(back, 100, 317), FrameColor(2)));

    TextObject* strip = sub->GetDividerStrip();
    EXPECT_TRUE(strip->IsVisible());
    EXPECT_EQ(strip->GetWidth(), 201);
    EXPECT_EQ(strip->GetHeight(), 10);
    // The strip is 10 high around y = 191, from 186 to 196, and so covers the seam between the
    // score board's end at 193 and the list's start at 195.
    EXPECT_EQ(strip->GetY(), 25 + 168 - 2);
    EXPECT_TRUE(Near(Pixel(strip, 0, 0), FrameColor(2)));
    EXPECT_TRUE(Near(Pixel(strip, 200, 9), FrameColor(2)));

    EXPECT_EQ(input->GetWidth(), 193);
    EXPECT_EQ(input->GetHeight(), 60);
    EXPECT_EQ(input->GetX(), 800);
    // The bar is 60 high and sits flush with the lower edge of the panels at 725.
    EXPECT_EQ(input->GetY(), 725 - 30);
}

TEST_F(MJSidePanelsTest, TheChatBoxTakesWhatIsLeftLessAGapByScreenHeight) {
    struct Case {
        int screen;
        int height;  // of the panels
        int chat;    // 0: hidden
    };
    // 700 - 168 - 146 - 60 = 326 less the gap.
    const Case cases[] = {
        {600, 700, 320}, {601, 700, 323}, {768, 700, 323}, {600, 380, 0},
        {600, 381, 1},   {601, 377, 0},   {601, 378, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.screen) + " " + std::to_string(c.height));
        Engine fresh;
        AddSkin(fresh);
        // Set before the rectangle is given, since the layout that follows reads the screen height
        // to choose the gap.
        fresh.paint->Resize(1024, c.screen);
        auto* panels = new CTestPanels();
        panels->SetName(kSubSystemName);
        fresh.Add(panels);
        const RECT rc{700, 25, 901, 25 + c.height};
        panels->SetSceneRect(&rc);
        auto* chat = dynamic_cast<CMJChatBox*>(fresh.root->FindObjectByName(kChatBoxName));
        ASSERT_NE(chat, nullptr);
        EXPECT_EQ(panels->GetChatBoxHeight(), c.chat);
        EXPECT_EQ(chat->IsVisible(), c.chat > 0);
        if (c.chat > 0) {
            EXPECT_EQ(chat->GetHeight(), c.chat);
            EXPECT_EQ(chat->GetWidth(), 193);
            // One to the right of the other bars: the chat box rounds half of 201 up to 101, they
            // round it down to 100.
            EXPECT_EQ(chat->GetX(), 700 + 101);
            // Half the height is cut to an integer: 323 / 2 = 161, so in the 700 high panels the
            // centre is 725 - 60 - 161 = 504.
            EXPECT_EQ(chat->GetY(), 25 + c.height - 60 - c.chat / 2);
        }
    }
}

TEST_F(MJSidePanelsTest, InAMatchTheListIsPlacedFromItsFormerHeightAndTheChatHasNoGap) {
    app.SetMatch(TRUE);
    Make(RECT{700, 25, 901, 725}, 600);
    auto* match = Find<CMatchListBar>(kMatchListBarName);
    ASSERT_NE(match, nullptr);
    // The screen is 600 high, which would cost 6 in a room. In a match the whole rest of 540 goes
    // to the chat box.
    EXPECT_EQ(sub->GetChatBoxHeight(), 700 - 100 - 60);
    EXPECT_EQ(match->GetHeight(), 100);
    // The pass computes the centre from the current height and restores the picture's height
    // afterwards. From 40 it gives 25 + 20 = 45, and only the second pass, starting from 100,
    // reaches 25 + 50 = 75.
    match->Resize(193, 40);
    sub->OnResize();
    EXPECT_EQ(match->GetY(), 25 + 20) << "centred from the height before the pass";
    EXPECT_EQ(match->GetHeight(), 100);
    sub->OnResize();
    EXPECT_EQ(match->GetY(), 25 + 50);
    EXPECT_EQ(Find<CChatBox>(kChatBoxName)->GetHeight(), 540);
}

// ---------------------------------------------------------------- score grid

class MJScoreGridTest : public MJSidePanelsTest {
protected:
    // A bar 200 wide at (800, 300); the grid 4 x 26 + 22 = 126 high under the 25 of the tabs.
    CMJAdvertBar* MakeBar(int nWidth = 200) {
        // Each call adds another bar and points the member at the newest one. Score rounds and
        // skin properties have to be set before the call, because the grid is built in it.
        bar = e.Add(new CMJAdvertBar());
        bar->Resize(nWidth, 25 + 126 + 16);
        bar->SetPos(800, 300);
        bar->Show();
        bar->Layout();
        return bar;
    }
    void Rounds(int n, int nFirst = 1) {
        for (int r = nFirst; r < nFirst + n; ++r) {
            // Seat 0 gets a score that names its round, 311 in round 31, so a cell read from the
            // wrong place of the ring shows up. The four values past the seats stay 0.
            int d[8] = {r * 10 + 1, -r, 0, 7};
            app.AddScoreHistory(d);
        }
    }
    std::vector<std::string> Texts(bool header) {
        std::vector<std::string> out;
        // Keeps the order of the layout, which the tests rely on: captions from left to right, and
        // the cells row by row from seat 0.
        for (const auto& cell : bar->MakeScoreLayout().cells)
            if (cell.bHeader == header) out.emplace_back(cell.strText.GetString());
        return out;
    }
    // How far the grid has been scrolled to the left: 0 when its left edge meets the bar's,
    // positive after a scroll forward.
    double CanvasOffset() { return bar->GetLeft() - bar->GetScoreCanvas()->GetLeft(); }

    CMJAdvertBar* bar = nullptr;
};

TEST_F(MJScoreGridTest, TheGridShowsTheTotalsAndTheNewestThirtyRoundsFromTheRing) {
    struct Case {
        int rounds;
        int columns;
        std::string first;  // the caption next to the totals, "" for none
        std::string last;
    };
    // The columns are the totals plus the rounds, with at least one round column even when none
    // was played and at most 30. After 45 rounds the oldest one shown is 45 - 29 = 16.
    const Case cases[] = {
        {0, 2, "", ""},
        {1, 2, "第1局", "第1局"},
        {31, 31, "第31局", "第2局"},
        {45, 31, "第45局", "第16局"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rounds);
        // The app lives through all cases, so the rounds of the case before would otherwise be
        // added to.
        app.ClearScoreHistory();
        Rounds(c.rounds);
        MakeBar();
        // 110 for the names and 70 for each column: 2 columns give 250, 31 give 2280. Both are
        // wider than the bar's 200, so the canvas takes the grid's width.
        const int width = c.columns * 70 + 110;
        EXPECT_EQ(bar->GetScoreCanvas()->GetWidth(), width);
        const std::vector<std::string> header = Texts(true);
        ASSERT_EQ(header.size(), 2u + std::min(c.rounds, 30));
        EXPECT_EQ(header[0], "用户名");
        EXPECT_EQ(header[1], "总银子") << "a silver room";
        if (c.rounds > 0) {
            EXPECT_EQ(header[2], c.first);
            EXPECT_EQ(header.back(), c.last);
        }
        // Seat 0's row: name, total, then the newest round first, each read from its ring place.
        const std::vector<std::string> body = Texts(false);
        EXPECT_EQ(body[0], "p0");
        int total = 0;
        // The total runs over all rounds and not just the 30 shown. After 31 rounds it is 10 x 496
        // + 31 = 4991, though round 1 has left the grid.
        for (int r = 1; r <= c.rounds; ++r) total += r * 10 + 1;
        EXPECT_EQ(body[1], std::to_string(total));
        for (int i = 0; i < std::min(c.rounds, 30); ++i)
            ASSERT_EQ(body[2 + static_cast<size_t>(i)], std::to_string((c.rounds - i) * 10 + 1)) << i;
        // The left edge of each column is ruled below the caption row.
        for (int k = 0; k < c.columns; ++k)
            EXPECT_TRUE(Near(Pixel(bar->GetScoreCanvas(), 110 + k * 70, 60), kAdvGrid)) << k;
    }
}

TEST_F(MJScoreGridTest, TheCaptionRowHasItsBandAndSeparatorsAndTheLastColumnStaysOpen) {
    Rounds(1);
    MakeBar(600);  // wider than the grid's 250
    TextObject* t = bar->GetScoreCanvas();
    EXPECT_EQ(t->GetWidth(), 600);
    // The band over the whole width, the separators at the column edges, no grid line in the band.
    EXPECT_TRUE(Near(Pixel(t, 599, 1), kTitle));
    // The separator is 12 high and centred in the caption row of 22, so it starts at row 5 and row
    // 6 lies within it. At row 1 the same column still shows the band.
    EXPECT_TRUE(Near(Pixel(t, 110, (22 - 12) / 2 + 1), kJfLine));
    EXPECT_TRUE(Near(Pixel(t, 180, (22 - 12) / 2 + 1), kJfLine));
    EXPECT_TRUE(Near(Pixel(t, 110, 1), kTitle));
    // Rows ruled over the whole width; the right edge of the last column is not.
    // (The fourth row's line would fall on the canvas's own bottom edge, outside it.)
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(Near(Pixel(t, 590, 22 + 26 * k), kAdvGrid)) << k;
    // 250 = 110 + 2 x 70 is the right edge of the last column and 320 would be the edge of one
    // more. Both show the plain background, so no line closes the grid.
    EXPECT_TRUE(Near(Pixel(t, 250, 60), kAdvBk));
    EXPECT_TRUE(Near(Pixel(t, 320, 60), kAdvBk));
}

TEST_F(MJScoreGridTest, EmptySeatsLeaveNoRowAndNamesBringNoMarkup) {
    app.PutSeat(0, "<c=255>ann");
    // With seats 1 and 3 free, seat 2 moves up into the second row; rows are counted over the
    // occupied seats.
    app.FreeSeat(1);
    app.FreeSeat(3);
    Rounds(2);
    MakeBar();
    std::vector<const CAdvertBar::ScoreCell*> names;
    const CAdvertBar::ScoreLayout layout = bar->MakeScoreLayout();
    // Names are the body cells that are not centred, which tells them apart from the numbers.
    for (const auto& cell : layout.cells)
        if (!cell.bHeader && !cell.bCentred) names.push_back(&cell);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_STREQ(names[0]->strText.GetString(), "＜c=255>ann");
    // A name starts 7 below the top of its row, and the first row starts under the caption row of
    // 22. The next row is 26 further down, at 55.
    EXPECT_EQ(names[0]->y, 22 + 7);
    EXPECT_STREQ(names[1]->strText.GetString(), "p2");
    EXPECT_EQ(names[1]->y, 22 + 7 + 26);
    // Seat 2's cells in the second row.
    std::vector<int> rows;
    // 110 + 35 is the middle of the totals column. Centred cells give their middle, so the rows
    // are at 22 + 13 = 35 and 35 + 26 = 61.
    for (const auto& cell : layout.cells)
        if (!cell.bHeader && cell.bCentred && cell.x == 110 + 35) rows.push_back(cell.y);
    EXPECT_EQ(rows, (std::vector<int>{22 + 13, 22 + 13 + 26}));
}

TEST_F(MJScoreGridTest, CaptionsAreHeavierThanTheCells) {
    std::map<std::string, std::set<int>> weights;
    // The glyph source has to be exchanged before the bar is made, because the grid's text is
    // drawn in MakeBar.
    e.om->GetDefaultFont()->InitializeWith(std::make_unique<CWeightGlyphs>(&weights));
    Rounds(1);
    MakeBar();
    // The first two characters occur in captions alone, and the p in the seat names alone, so each
    // set holds a single weight.
    EXPECT_EQ(weights["用"], std::set<int>{600});
    EXPECT_EQ(weights["局"], std::set<int>{600});
    EXPECT_EQ(weights["p"], std::set<int>{400});
    EXPECT_EQ(weights["1"], (std::set<int>{400, 600})) << "the round's number in its caption and its cell";
}

TEST_F(MJScoreGridTest, TabsStartOneInsideAndTheGridReopensAtItsLeftEnd) {
    struct Case {
        int header;  // an odd grid height lowers the tabs by one
        int odd;
    };
    // The grid is 4 x 26 + 22 = 126 high, an even number, or 127 with a caption row of 23. Half of
    // it is 63 in both cases, and the lost half pixel shows as the tabs standing one lower.
    for (const Case& c : {Case{22, 0}, Case{23, 1}}) {
        SCOPED_TRACE(c.header);
        e.root->SetIntProperty(50008, c.header);
        MakeBar();
        Button* adv = bar->GetAdvertTab();
        Button* score = bar->GetScoreTab();
        ASSERT_TRUE(adv && score);
        EXPECT_EQ(adv->GetLeft(), bar->GetLeft() + 1);
        EXPECT_EQ(adv->GetBottom(), bar->GetTop() + 25 + c.odd);
        // The bar's left edge is 800 - 100 = 700, the first tab is 60 wide and the start is one
        // inside.
        EXPECT_EQ(score->GetLeft(), 700 + 60 + 1);
        EXPECT_EQ(score->GetBottom(), bar->GetTop() + 25 + c.odd);
        const int tableH = 4 * 26 + c.header;
        EXPECT_EQ(bar->GetScoreCanvas()->GetY(), bar->GetTop() + tableH / 2 + 25);
        // Takes the bar of this case out of view before the next one is made at the same place.
        bar->Hide();
    }
    e.root->SetIntProperty(50008, 22);
    app.ClearScoreHistory();
    // Six rounds make the grid 7 x 70 + 110 = 600 wide in a bar of 200, so there is something to
    // scroll.
    Rounds(6);
    MakeBar();
    MsgRecord forward{bar->GetId(), EM_SCROLL_FORWARD, 0, 0};
    bar->OnMessage(&forward);
    ASSERT_GT(CanvasOffset(), 0);
    // Building the table again has to reset both the canvas and the scroller; if one kept its
    // place, the thumb and the grid would disagree.
    bar->BuildScoreTable();
    EXPECT_DOUBLE_EQ(CanvasOffset(), 0);
    EXPECT_EQ(bar->GetScroller()->GetPosition(), 0);
}

// ---------------------------------------------------------------- player list header

TEST_F(MJSidePanelsTest, TheHeaderDividesEveryColumnButTheFirstInHeavierType) {
    struct Case {
        std::vector<int> widths;
        std::vector<int> dividers;
    };
    // A divider stands at the left edge of each column after the first, at the running sum of the
    // widths: 138, 138 + 60 = 198 and so on up to 418. The end of the last column at 498 gets
    // none.
    const Case cases[] = {
        {{300}, {}},
        {{138, 60, 60, 80, 80, 80}, {138, 198, 258, 338, 418}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.widths.size());
        std::map<std::string, std::set<int>> weights;
        Engine fresh;
        AddSkin(fresh);
        fresh.om->GetDefaultFont()->InitializeWith(std::make_unique<CWeightGlyphs>(&weights));
        auto* list = fresh.Add(new CMJUserListBar());
        // A caption no menu of the list uses.
        for (int w : c.widths) list->AddColumn(0, w, "鹤");
        // Create comes after the columns, because the header is built from those that exist by
        // then.
        list->Create();
        // 520 is wider than the 498 of the six columns, so no divider is cut off.
        list->Resize(520, 200);
        list->SetPos(300, 200);
        list->Layout();
        TextObject* header = list->GetHeader();
        ASSERT_NE(header, nullptr);
        std::vector<int> found;
        // Scans one row of the whole header, so a divider too many is found as well as a missing
        // one. The divider picture is 2 wide, which is why each edge yields x and x + 1.
        for (int x = 0; x < static_cast<int>(header->GetWidth()); ++x)
            if (Near(Pixel(header, x, 2 + 13), kDivide)) found.push_back(x);
        std::vector<int> want;
        for (int x : c.dividers) want.insert(want.end(), {x, x + 1});
        EXPECT_EQ(found, want);
        EXPECT_EQ(weights["鹤"], std::set<int>{600});
    }
}

// The counterpart of the test above: the same caption in the base list is drawn at 400, so the
// heavier type comes from the mahjong list's own header and not from the shared one.
TEST_F(MJSidePanelsTest, TheFrameworksHeaderKeepsItsRegularType) {
    std::map<std::string, std::set<int>> weights;
    e.om->GetDefaultFont()->InitializeWith(std::make_unique<CWeightGlyphs>(&weights));
    auto* list = e.Add(new CUserListBar());
    list->AddColumn(0, 138, "鹤");
    list->Create();
    list->Resize(300, 200);
    list->SetPos(300, 200);
    list->Layout();
    EXPECT_EQ(weights["鹤"], std::set<int>{400});
}

// ---------------------------------------------------------------- chat backdrop

class MJChatBoxTest : public MJSidePanelsTest {
protected:
    // The position is the centre, so a box of height 300 reaches from 150 to 450. The tests count
    // rows from the top of the view's canvas instead.
    CMJChatBox* MakeBox(int h) {
        box = e.Add(new CMJChatBox());
        box->SetPos(400, 300);
        box->Resize(200, h);
        box->Show();
        box->Layout();
        return box;
    }
    COLORREF At(int y) { return Pixel(box->GetView()->GetTextObject(), 100, y); }

    CMJChatBox* box = nullptr;
};

TEST_F(MJChatBoxTest, TheBackdropIsTheTopTheMiddleTiledAndTheBottomLast) {
    MakeBox(300);
    // The top fills rows 0 to 39 and the tiles start at 40, 90, 140, 190 and 240. The tile from
    // 240 would reach 289, but the bottom is drawn last and covers it from 270.
    const std::pair<int, COLORREF> expect[] = {
        {0, kChatTop},    {39, kChatTop},     {40, kChatMark},    {41, kChatMiddle},  {90, kChatMark},
        {240, kChatMark}, {269, kChatMiddle}, {270, kChatBottom}, {299, kChatBottom},
    };
    for (const auto& [y, color] : expect) EXPECT_EQ(At(y), color) << y;
    EXPECT_EQ(box->GetView()->GetPageWidth(), 200 - 12);
}

TEST_F(MJChatBoxTest, ABoxNoTallerThanTopAndBottomHasNoMiddleAndTheBottomCoversTheTop) {
    // 60 is less than the 40 of the top and the 30 of the bottom together. The bottom keeps its
    // place at the lower edge, from row 30, and hides the last ten rows of the top.
    MakeBox(60);
    for (int y = 0; y < 60; ++y) {
        EXPECT_NE(At(y), kChatMiddle) << y;
        EXPECT_NE(At(y), kChatMark) << y;
    }
    EXPECT_EQ(At(29), kChatTop);
    EXPECT_EQ(At(30), kChatBottom);
    EXPECT_EQ(At(59), kChatBottom);
}

TEST(MJChatBoxMissingTest, WithoutTheMiddlePictureOnlyTheEndsAreDrawn) {
    // An engine without the full skin: just the two end pictures are registered, so looking up the
    // middle one finds nothing.
    Engine e;
    CPanelsApp app;
    e.AddPainted("SystemChatBox1", 50, 40, ChatTopColor);
    e.AddPainted("SystemChatBox3", 50, 30, ChatBottomColor);
    auto* box = e.Add(new CMJChatBox());
    box->SetPos(400, 300);
    box->Resize(200, 300);
    box->Show();
    box->Layout();  // would never return if a missing middle were repeated
    TextObject* page = box->GetView()->GetTextObject();
    EXPECT_EQ(Pixel(page, 100, 39), kChatTop);
    // Row 100 lies between the ends and must show neither colour; the space is left without a
    // picture instead of being filled by stretching an end.
    EXPECT_NE(Pixel(page, 100, 100), kChatTop);
    EXPECT_NE(Pixel(page, 100, 100), kChatBottom);
    EXPECT_EQ(Pixel(page, 100, 299), kChatBottom);
}

// ---------------------------------------------------------------- input bar

// The bar 193 x 60 with its left-top corner at (703.5, 665); the frame
// 193 - 40 - 20 = 133 wide.
TEST_F(MJSidePanelsTest, TheInputBarPlacesItsRowFrameLineAndButtons) {
    Make();
    CMJInputBar* bar = Input();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->GetLeft(), 703.5);
    ASSERT_EQ(bar->GetTop(), 665);
    for (int i = 0; i < 5; ++i) {
        // Centres 30 apart, starting 20 inside the bar: 723.5 for the first button and 843.5 for
        // the fifth.
        EXPECT_EQ(bar->GetSystemButton(i)->GetX(), 703.5 + 20 + 30 * i) << i;
        EXPECT_EQ(bar->GetSystemButton(i)->GetY(), 665 + 9 + 2) << i;
    }
    TextObject* frame = bar->GetInputBackground();
    EXPECT_EQ(frame->GetWidth(), 133);
    EXPECT_EQ(frame->GetHeight(), 22);
    // Half of 133 is cut to 66, so the centre is 703.5 + 66 + 25 = 794.5 and the frame reaches
    // from 728 to 861.
    EXPECT_EQ(frame->GetX(), 703.5 + 66 + 25);
    EXPECT_EQ(frame->GetY(), 665 + 16 + 31);
    TextInput* line = bar->GetTextInput();
    // The line is narrower than its frame by the 16 of the quick chat button and 15 more, 102 in
    // all. It is moved left by half the button's width, so the button fits at the frame's right
    // end.
    EXPECT_EQ(line->GetWidth(), 133 - 16 - 15);
    EXPECT_EQ(line->GetHeight(), 20);
    EXPECT_EQ(line->GetX(), frame->GetX() - 8 + 3);
    EXPECT_EQ(line->GetY(), frame->GetY());
    EXPECT_EQ(bar->GetQuickChatButton()->GetRight(), frame->GetRight() - 5);
    EXPECT_EQ(bar->GetQuickChatButton()->GetY(), line->GetY());
    EXPECT_EQ(bar->GetSendButton()->GetRight(), bar->GetRight());
    EXPECT_EQ(bar->GetSendButton()->GetY(), line->GetY());
}

TEST_F(MJSidePanelsTest, BodyAndFrameKeepTheirEndsWhenWiderAndMeetInTheMiddleWhenNot) {
    struct Case {
        const char* what;
        int panelWidth;
        bool body;                                 // else the frame
        std::vector<std::pair<int, int>> columns;  // canvas column, image column (-1: the middle pair)
    };
    // A wider canvas copies each half of the picture unscaled to its end and fills the space
    // between from the middle columns. The body is 193 wide, so the right half starts at 193 - 60
    // = 133 and shows picture column 60 there.
    const Case cases[] = {
        {"wide body", 201, true, {{0, 0}, {59, 59}, {60, -1}, {132, -1}, {133, 60}, {192, 119}}},
        {"wide frame", 201, false, {{0, 0}, {29, 29}, {30, -1}, {102, -1}, {103, 30}, {132, 59}}},
        // 119 - 40 - 20 = 59: 30 columns from the left end, 29 from the right end.
        {"narrow frame", 127, false, {{0, 0}, {29, 29}, {30, 31}, {58, 59}}},
        {"narrow body", 100, true, {{0, 0}, {91, 119}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine fresh;
        AddSkin(fresh);
        auto* panels = new CTestPanels();
        panels->SetName(kSubSystemName);
        fresh.Add(panels);
        const RECT rc{700, 25, 700 + c.panelWidth, 725};
        panels->SetSceneRect(&rc);
        auto* bar = dynamic_cast<CMJInputBar*>(fresh.root->FindObjectByName(kInputBarName));
        ASSERT_NE(bar, nullptr);
        TextObject* t = c.body ? bar->GetBodyCanvas() : bar->GetInputBackground();
        const int half = c.body ? 60 : 30;
        for (const auto& [x, want] : c.columns) {
            const int got = Column(Pixel(t, x, 5));
            // The filled space is taken from the middle of the picture, so either of the two
            // columns named here is accepted.
            if (want < 0)
                EXPECT_TRUE(got == half || got == half + 1) << x << " got " << got;
            else
                EXPECT_NEAR(got, want, c.panelWidth == 100 ? 2 : 0) << x;
        }
    }
}

TEST_F(MJSidePanelsTest, AFrameOrBodyWithoutWidthKeepsItsSize) {
    Make();
    CMJInputBar* bar = Input();
    // The bar is 8 narrower than the panels and the frame 60 narrower than the bar, so the frame's
    // width would be 0, -8 and -60. A width that is not positive is skipped and the 133 from Make
    // stays.
    for (int width : {68, 60, 8}) {
        SCOPED_TRACE(width);
        const RECT rc{700, 25, 700 + width, 725};
        sub->SetSceneRect(&rc);
        EXPECT_EQ(bar->GetInputBackground()->GetWidth(), 133);
        // The body follows the bar's size; its picture keeps the last one drawn.
        EXPECT_EQ(bar->GetBodyCanvas()->GetFrameWidth(), width == 8 ? 52 : width - 8);
    }
}

TEST_F(MJSidePanelsTest, ThePhraseMenuIsWiderOpensEightAboveTheButtonAndSendsItsPhrase) {
    Make();
    CMJInputBar* bar = Input();
    // Together with the ten built-in phrases this makes 40 entries, and the first added one stands
    // at index 10.
    for (int i = 0; i < 30; ++i) bar->AddQuickPhrase(("extra " + std::to_string(i)).c_str());
    ContextMenu* menu = bar->GetPhraseMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetItemCount(), 40);
    EXPECT_EQ(menu->GetItem(0)->GetWidth(), 208);
    Button* quick = bar->GetQuickChatButton();
    // The record goes on press: the menu is open before the button comes up.
    e.Press(static_cast<LONG>(quick->GetX()), static_cast<LONG>(quick->GetY()));
    ASSERT_TRUE(menu->IsVisible());
    e.Release(static_cast<LONG>(quick->GetX()), static_cast<LONG>(quick->GetY()));
    EXPECT_DOUBLE_EQ(menu->GetRight(), quick->GetRight());
    // The menu grows upwards from its lower edge, 8 above the button and aligned with the button's
    // right side, so it stays clear of the button however many entries it has.
    EXPECT_DOUBLE_EQ(menu->GetBottom(), quick->GetTop() - 8);
    ContextMenuItem* item = menu->GetItem(10);
    e.ClickAt(static_cast<LONG>(item->GetX()), static_cast<LONG>(item->GetY()));
    // Exactly one line is recorded, so the press that opened the menu and the release after it
    // sent nothing.
    EXPECT_EQ(sub->sent, std::vector<std::string>{"extra 0"});
    EXPECT_FALSE(menu->IsVisible());
}

TEST_F(MJSidePanelsTest, TheSilverMenuHasTheTablesColoursSeparatorsAndIcons) {
    Make();
    CPopupMenu* menu = Input()->GetSilverMenu();
    ASSERT_NE(menu, nullptr);
    const char* captions[] = {"100 两",   "200 两",   "500 两",   "1000 两",
                              "10000 两", "30000 两", "快速设银", "保 险 箱"};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        CPopupMenuItem* item = menu->GetItem(i);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetCaption(), captions[i]);
        TextObject* t = item->GetTextObject();
        const int w = static_cast<int>(t->GetWidth()), h = static_cast<int>(t->GetHeight());
        // Near the upper right corner an entry shows its plain background, clear of the caption,
        // the icon and the separator.
        EXPECT_TRUE(Near(Pixel(t, w - 3, 1), 0xE6EDD4));
        if (i < 7) {
            // A separator is two rows, a darker one above a lighter one, at the lower edge of the
            // entry. The eighth entry is the last and ends in plain background.
            EXPECT_TRUE(Near(Pixel(t, w / 2, h - 2), 0xDAE3D0));
            EXPECT_TRUE(Near(Pixel(t, w / 2, h - 1), 0xE9EFDD));
            EXPECT_FALSE(Near(Pixel(t, 0, h - 1), 0xE9EFDD)) << "the separator is inset by one";
        } else {
            EXPECT_TRUE(Near(Pixel(t, w / 2, h - 1), 0xE6EDD4));
        }
        const int s = item->GetIconSize();
        // The icon is centred in the space left of the text, so this is the middle of its place.
        // For an entry without an icon the same pixel shows the background.
        const COLORREF iconPlace = Pixel(t, (item->GetTextIndent() - s) / 2 + s / 2, h / 2);
        EXPECT_EQ(Near(iconPlace, FrameColor(0)), i >= 6);
    }
    EXPECT_EQ(menu->GetItem(8), nullptr);
}

TEST_F(MJSidePanelsTest, LeavingTheMenuOnTheSafeBoxButtonKeepsItDownAndTheCarriedAmountChangesNothing) {
    Make();
    CMJInputBar* bar = Input();
    CPopupMenu* menu = bar->GetSilverMenu();
    auto* button = dynamic_cast<Button*>(bar->GetSystemButton(4));
    ASSERT_TRUE(menu && button);
    // Called directly, without a click, so the menu is opened while no pointer is over the button.
    sub->OnSafeBoxButton();
    ASSERT_TRUE(menu->IsVisible());
    EXPECT_TRUE(button->IsDown());
    InputState onButton{};
    onButton.x = static_cast<LONG>(button->GetX());
    onButton.y = static_cast<LONG>(button->GetY());
    // The message that reports the closing carries the pointer state as an address in its second
    // parameter. The state is a local, which is enough because OnMessage is called directly while
    // it is alive.
    MsgRecord lost{bar->GetId(), NM_SILVER_MENU_CLOSED, 0, reinterpret_cast<uintptr_t>(&onButton)};
    bar->OnMessage(&lost);
    // The pointer is still on the button, so the button must stay down; the message alone is not
    // enough to release it.
    EXPECT_TRUE(button->IsDown());

    // 1000 is the fourth amount and what the player carries.
    CPopupMenuItem* item = menu->GetItem(3);
    e.ClickAt(static_cast<LONG>(item->GetX()), static_cast<LONG>(item->GetY()));
    EXPECT_EQ(app.TakeBoxTexts(), std::vector<std::string>{"当前银子等于设定值。"});
    // Choosing the amount already carried shows the notice and stops there: no request goes over
    // the link, yet the menu closes as it does for any choice.
    EXPECT_TRUE(app.link.sent.empty());
    EXPECT_FALSE(menu->IsVisible());
}

}  // namespace
