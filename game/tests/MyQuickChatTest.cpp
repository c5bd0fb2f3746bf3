// This game's quick chat: the phrase and emoticon tables, the phrase list's
// rows and their looks, the voice box opened above the voice button, the row
// click that the side panel sends as the player's chat line, and the chat
// line spoken when it equals a phrase. Headless table host on the fake clock
// with a recording music module.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/controls/Button.h"
#include "engine/controls/richtext/FormPanel.h"
#include "engine/core/EngineMsg.h"
#include "engine/core/InputState.h"
#include "engine/graphics/TextObject.h"
#include "framework/app/PlayerRecord.h"
#include "framework/panels/SubSystem.h"
#include "game/MyMainGame.h"
#include "game/MyPhraseItem.h"
#include "game/MyPhraseList.h"
#include "game/MyPlayerBoard.h"
#include "game/MyQuickChat.h"
#include "game/MySystemPanel.h"
#include "testsupport/MJTableHost.h"

namespace {

using mjtest::CTableHost;

TEST(QuickChatTables, NinePhrasesAndSeventySevenDistinctCodes) {
    const auto& phrases = QuickChatPhrases();
    // Lengths are in bytes, two for each Chinese character or full-width mark: the phrase at index
    // 3 has eight characters and 16 bytes.
    const int lengths[kQuickChatPhraseCount] = {18, 30, 30, 16, 36, 24, 34, 36, 28};
    for (int i = 0; i < kQuickChatPhraseCount; ++i)
        EXPECT_EQ(phrases[static_cast<size_t>(i)].GetLength(), lengths[i]) << i;
    // Full-width punctuation: no half-width comma, question or exclamation mark.
    for (const CString& phrase : phrases) EXPECT_EQ(phrase.FindOneOf(",?!"), -1) << phrase.GetString();
    EXPECT_STREQ(phrases[3].GetString(), "铁树开花头一胡啊");

    const auto& codes = EmoticonCodes();
    // A set drops duplicates, so its size equals the number of codes only if no two are alike.
    std::set<std::string> distinct;
    for (const CString& code : codes) {
        EXPECT_EQ(code.GetLength(), kEmoticonCodeLength) << code.GetString();
        EXPECT_EQ(code[0], '#');
        distinct.insert(code.GetString());
    }
    EXPECT_EQ(distinct.size(), static_cast<size_t>(kEmoticonCodeCount));
    EXPECT_STREQ(codes[0].GetString(), "#嗯哈");
    EXPECT_STREQ(codes[20].GetString(), "#微笑");
    EXPECT_STREQ(codes[76].GetString(), "#猪头");
}

TEST(QuickChatTables, LookupsCompareWholeBytes) {
    const CString& phrase = QuickChatPhrases()[5];
    // A match needs the same length and the same bytes. Two bytes less cuts off one whole
    // character, and one blank more is no match either.
    EXPECT_EQ(FindQuickChatPhrase(phrase.GetString(), phrase.GetLength()), 5);
    EXPECT_EQ(FindQuickChatPhrase(phrase.GetString(), phrase.GetLength() - 2), -1) << "a prefix is no phrase";
    const std::string longer = std::string(phrase.GetString()) + " ";
    EXPECT_EQ(FindQuickChatPhrase(longer.c_str(), static_cast<int>(longer.size())), -1);
    // Here only the start of the text counts: what follows the code is ignored, but '#' has to be
    // the first byte. "#ab  " has the length of a code without being in the table.
    EXPECT_EQ(FindEmoticonCode("#微笑abc"), 20);
    EXPECT_EQ(FindEmoticonCode("#ab  "), -1);
    EXPECT_EQ(FindEmoticonCode("微笑#"), -1);
}

// ---------------------------------------------------------------- the view

// The own chat lines, kept instead of sent.
class CTestPanel : public CMySystemPanel {
public:
    void SendOwnChat(const char* pszText) override { sent.emplace_back(pszText); }
    std::vector<std::string> sent;
};

class CChatView : public CMyMainGame {
public:
    using CMJMainGame::m_apBoard;
    // The voice button, made here as the view's buttons will make it.
    void CreateActionButtons() override {
        // The base class makes its buttons first; the voice button then goes into the member by
        // which the voice box is placed.
        CMJMainGame::CreateActionButtons();
        m_pBtnVoice = CreateButton("语音", nullptr, nullptr, 1, 0, 0);
    }
    Button* VoiceButton() const { return m_pBtnVoice; }
};

constexpr DWORD kWoman = 5001;
constexpr DWORD kMan = 5002;
constexpr DWORD kLookerOn = 5003;
constexpr DWORD kStranger = 5004;

// Own chair 2 at position 3 on a 1024 x 768 table. Chair 0 is a woman,
// chair 1 a man; a looker-on sits at chair 3; a room user has no chair.
struct Table {
    explicit Table(bool bWithPanel = true) : host(2) {
        host.LoadTablePictures();
        host.LoadPictures(mjtest::VariantViewImages());
        host.LoadPictures(mjtest::PlayerBoardImages());
        host.LoadPictures({{"聊天泡泡背景", 187, 140, 5, 90}});
        if (bWithPanel) {
            // The panel is named and added before the view is made further down, because the
            // phrase rows carry its id as the target of their click. Without a panel the list has
            // no rows.
            panel = new CTestPanel();
            panel->SetName(kSubSystemName);
            host.engine.Add(panel);
        }
        // The 1 in this field is what makes the voice file female_chat_; chair 1 keeps its default
        // and gets male_chat_.
        host.app.PutSeat(0, kWoman, "she").SetInt<PlayerRecord::kOffWord68>(1);
        host.app.PutSeat(1, kMan, "he");
        host.app.PutSeat(2, 5000, "me");
        host.app.PutSeat(3, kLookerOn, "looker").SetInt<PlayerRecord::kOffLookOn>(1);
        PlayerRecord& stranger = host.app.RoomUser(0);
        stranger.SetWord<PlayerRecord::kOffUserId>(kStranger);
        stranger.SetInt<PlayerRecord::kOffSeat>(-1);
        view = host.AddView(new CChatView());
        view->OnResize();
        host.Tick(2);
    }
    // A chat record as the notification handler hands it over.
    void Chat(DWORD dwSender, DWORD dwKind, const std::string& text) {
        // The record has a 36-byte head, then the text and a NUL. The head holds the sender at
        // offset 0 and the kind at offset 8; the rest stays zero.
        std::vector<BYTE> body(36 + text.size() + 1, 0);
        const DWORD words[3] = {dwSender, 0, dwKind};
        std::memcpy(body.data(), words, sizeof words);
        std::memcpy(body.data() + 36, text.data(), text.size());
        view->OnChatLine(body.data(), static_cast<DWORD>(body.size()));
    }
    std::vector<std::string> Plays() const {
        std::vector<std::string> names;
        // Only plays are kept, as the name and the call's number argument, so other calls to the
        // music module do not disturb a comparison.
        for (const auto& c : host.music->calls)
            if (c.op == "play") names.push_back(c.name + " x" + std::to_string(c.nArg));
        return names;
    }
    CMyPlayerBoard* Board(int p) { return dynamic_cast<CMyPlayerBoard*>(view->m_apBoard[p]); }
    // A press and release of the left button over the row.
    void Click(CMyPhraseItem* pRow) {
        // The messages go straight to the row, with the pointer at its centre, in the order of a
        // real click: enter, press, click. st is passed by address and has to live until the loop
        // ends.
        InputState st{};
        st.x = static_cast<LONG>(pRow->GetX());
        st.y = static_cast<LONG>(pRow->GetY());
        for (DWORD m : {EM_MOUSE_ENTER, EM_LBUTTON_DOWN, EM_LBUTTON_CLICK}) {
            MsgRecord rec{pRow->GetId(), m, 0, reinterpret_cast<uintptr_t>(&st)};
            pRow->OnMessage(&rec);
        }
        host.Tick(2);
    }

    CTableHost host;
    CTestPanel* panel = nullptr;
    CChatView* view = nullptr;
};

TEST(QuickChatBox, OpensAboveTheVoiceButtonAndCloses) {
    Table t;
    FormPanel* pBox = t.view->GetVoiceBox();
    ASSERT_NE(pBox, nullptr);
    CMyPhraseList* pList = t.view->GetPhraseList();
    ASSERT_NE(pList, nullptr);
    EXPECT_FALSE(pBox->IsVisible()) << "closed until asked for";
    EXPECT_DOUBLE_EQ(pBox->GetWidth(), 200.0);
    EXPECT_DOUBLE_EQ(pBox->GetHeight(), 250.0);
    EXPECT_GE(pBox->GetZ(), 50000.0);

    t.view->ToggleVoiceBox();
    Button* pVoice = t.view->VoiceButton();
    ASSERT_TRUE(pBox->IsVisible());
    // The 50 x 30 voice button stands at (987, 748).
    EXPECT_DOUBLE_EQ(pBox->GetX(), pVoice->GetRight() - 100 + 10);
    // The button's right edge is 1012 and its top 733, so the box centre comes out at (922, 608).
    // The box spans x 822 to 1022, still on the 1024-wide table, and its bottom edge lies on the
    // button's top.
    EXPECT_DOUBLE_EQ(pBox->GetY(), pVoice->GetTop() - 125);
    EXPECT_DOUBLE_EQ(pList->GetX(), pBox->GetX());
    EXPECT_DOUBLE_EQ(pList->GetY(), pBox->GetY() + 16);
    EXPECT_TRUE(pList->IsVisible());
    InputState st{};
    t.view->GetInputState(&st);
    EXPECT_TRUE(pBox->IsOrContains(st.focus)) << "the box has the keyboard focus";

    t.view->ToggleVoiceBox();
    EXPECT_FALSE(pBox->IsVisible()) << "a second opening closes";
    t.view->ToggleVoiceBox();
    t.view->CloseVoiceBox();
    EXPECT_FALSE(pBox->IsVisible());
    EXPECT_FALSE(pList->IsVisible()) << "the list goes with the box";
}

TEST(QuickChatBox, TheCloseButtonStandsAtTheBoxCornerAndNamesTheCloseNotice) {
    Table t;
    FormPanel* pBox = t.view->GetVoiceBox();
    t.view->ToggleVoiceBox();
    Button* pClose = nullptr;
    // The close button is the only "X" button of the view.
    for (DWORD id = 1; id < 100000 && pClose == nullptr; ++id) {
        auto* pButton = dynamic_cast<Button*>(t.view->FindObjectById(id));
        if (pButton != nullptr && pButton->GetClickMessage().message == 80001177) pClose = pButton;
    }
    ASSERT_NE(pClose, nullptr);
    EXPECT_DOUBLE_EQ(pClose->GetX(), pBox->GetRight() - 20);
    EXPECT_DOUBLE_EQ(pClose->GetY(), pBox->GetTop() + 23);
    EXPECT_EQ(pClose->GetClickMessage().target, t.view->GetId());
    EXPECT_TRUE(pClose->IsVisible());
}

TEST(QuickChatBox, ARowClickSendsThePhraseAndHidesOnlyTheList) {
    Table t;
    FormPanel* pBox = t.view->GetVoiceBox();
    CMyPhraseList* pList = t.view->GetPhraseList();
    ASSERT_EQ(pList->GetItemCount(), kQuickChatPhraseCount);
    t.view->ToggleVoiceBox();
    auto* pRow = dynamic_cast<CMyPhraseItem*>(pList->GetItem(4));
    ASSERT_NE(pRow, nullptr);
    // Captions count from 1, so item 4 shows as "5."; the number belongs to the caption and is not
    // part of the text sent.
    EXPECT_EQ(pRow->GetCaption(), std::string("5.") + QuickChatPhrases()[4].GetString());
    t.Click(pRow);
    EXPECT_EQ(t.panel->sent, std::vector<std::string>{QuickChatPhrases()[4].GetString()}) << "sent once";
    EXPECT_FALSE(pList->IsVisible());
    EXPECT_TRUE(pBox->IsVisible());
    // The box is still open after the row click, so the first call closes it and the second opens
    // it again.
    t.view->ToggleVoiceBox();
    t.view->ToggleVoiceBox();
    EXPECT_TRUE(pList->IsVisible()) << "the next opening shows the list again";
}

TEST(QuickChatBox, WithoutTheSidePanelTheListHasNoRows) {
    Table t(false);
    ASSERT_NE(t.view->GetPhraseList(), nullptr);
    EXPECT_EQ(t.view->GetPhraseList()->GetItemCount(), 0);
    EXPECT_FALSE(t.view->GetPhraseList()->IsVisible());
}

TEST(QuickChatBox, TheVoiceButtonIsAPlayersOnly) {
    const struct {
        const char* pszWhat;
        BOOL bLookOn;
        int bShow;
        bool bVisible;
    } cases[] = {
        {"a player, shown", FALSE, 1, true},
        {"a player, hidden", FALSE, 0, false},
        {"a looker-on", TRUE, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        Table t;
        // The flag changes after the table is built, so ShowVoiceButton has to go by its current
        // value, not by one taken when the view was made.
        t.host.app.PutLookOn(c.bLookOn);
        t.view->ShowVoiceButton(c.bShow);
        EXPECT_EQ(t.view->VoiceButton()->IsVisible() != 0, c.bVisible);
    }
}

// ---------------------------------------------------------------- phrase list

TEST(QuickChatPhraseList, BodyFitsTheRowsAndEachRowIsPlaced) {
    Table t;
    CMyPhraseList* pList = t.view->GetPhraseList();
    pList->SetPos(300, 300);
    pList->Layout();
    // Nine rows of 22 plus a margin of 2 above and below give 202; a row 170 wide plus the side
    // margins gives 174.
    EXPECT_DOUBLE_EQ(pList->GetWidth(), 174.0);
    EXPECT_DOUBLE_EQ(pList->GetHeight(), 202.0);
    for (int k = 0; k < kQuickChatPhraseCount; ++k) {
        ContextMenuItem* pRow = pList->GetItem(k);
        // Half of 174 back from the centre, then the margin and half a row, gives 300 again, so
        // the rows are centred. The first row's centre is at y 212 and the last one's at 212 + 8 *
        // 22 = 388.
        EXPECT_DOUBLE_EQ(pRow->GetX(), 300 - 87 + 85 + 2) << k;
        EXPECT_DOUBLE_EQ(pRow->GetY(), 300 - 101 + 11 + 2 + 22 * k) << k;
        EXPECT_GE(pRow->GetZ(), pList->GetZ()) << "rows not below the list";
        EXPECT_EQ(pRow->GetClickMessage().message, 80000078u);
        EXPECT_EQ(pRow->GetClickMessage().target, t.panel->GetId());
        // The pointer itself is compared, not the text: the click carries the address of the entry
        // in the phrase table, so QuickChatPhrases() has to return the same storage at each call.
        EXPECT_EQ(pRow->GetClickMessage().param1,
                  reinterpret_cast<uintptr_t>(QuickChatPhrases()[static_cast<size_t>(k)].GetString()));
    }
}

TEST(QuickChatPhraseList, AFreshListIsHiddenAndStaysOpenWhenTheFocusLeaves) {
    Table t;
    auto* pList = new CMyPhraseList();
    t.view->AddObject(pList);
    pList->Create(100, 20, 12, 0xffffff);
    pList->Layout();
    EXPECT_FALSE(pList->IsVisible()) << "no rows: hidden";
    MsgRecord click{1, 2, 0, 0};
    // No Layout call follows, so AddItem has to fit the body itself: one row of 20 plus 2 above
    // and below is 24.
    pList->AddItem("one", &click, 0);
    EXPECT_DOUBLE_EQ(pList->GetHeight(), 24.0) << "one row high plus the margins";
    pList->Show();
    // The focus goes to the list first and then to the voice box, so the list really loses it
    // before the check.
    t.view->SetKeyboardFocus(pList->GetId());
    t.view->SetKeyboardFocus(t.view->GetVoiceBox()->GetId());
    t.host.Tick(2);
    EXPECT_TRUE(pList->IsVisible());
}

// What the row draws into its canvas, recorded.
class CRecordingCanvas : public TextObject {
public:
    void Clear() override { calls.push_back("clear"); }
    // The number is cut to its first three characters, so 0.800000 is recorded as 0.8.
    void SetOpacity(double a) override { calls.push_back("opacity " + std::to_string(a).substr(0, 3)); }
    void SetTextFont(int nHeight, int nWeight, const char*) override {
        calls.push_back("font " + std::to_string(nHeight) + " " + std::to_string(nWeight));
    }
    // Only the position is recorded, not the caption drawn.
    void DrawText(int x, int y, const char*) override {
        calls.push_back("text " + std::to_string(x) + "," + std::to_string(y));
    }
    void DrawTextCentred(int cx, int cy, const char*) override {
        calls.push_back("centred " + std::to_string(cx) + "," + std::to_string(cy));
    }
    void Tint(COLORREF c, double a) override {
        calls.push_back("tint " + std::to_string(c) + " " + std::to_string(a).substr(0, 3));
    }
    void DrawBorder(COLORREF c, int n) override {
        calls.push_back("border " + std::to_string(c) + " " + std::to_string(n));
    }
    void InvertRect(int x1, int y1, int x2, int y2) override {
        calls.push_back("invert " + std::to_string(x1) + "," + std::to_string(y1) + "," + std::to_string(x2) +
                        "," + std::to_string(y2));
    }
    // A canvas of 170 x 22 gives the expected centre 85,11 and the inverted rectangle 0,0,170,22.
    int GetFrameWidth() override { return 170; }
    int GetFrameHeight() override { return 22; }
    void Refresh() override { calls.push_back("refresh"); }
    std::vector<std::string> calls;
};

class CRowProbe : public CMyPhraseItem {
public:
    explicit CRowProbe(TextObject* pCanvas) {
        m_pText = pCanvas;
        m_nFontSize = 13;
        m_caption = "1.abc";
    }
    // The canvas belongs to the test and lives on its stack. Clearing the pointer before the base
    // destructor runs keeps the row from dealing with an object it does not own.
    ~CRowProbe() override { m_pText = nullptr; }
};

TEST(QuickChatPhraseList, TheFourLooksOfARow) {
    using V = std::vector<std::string>;
    const struct {
        int nState;
        V calls;
    } cases[] = {
        {0, V{"clear", "opacity 0.8", "font 13 500", "text 2,4", "refresh"}},
        {1, V{"font 13 700", "clear", "opacity 1.0", "text 2,4", "tint 16711680 0.2", "border 12278636 1",
              "refresh"}},
        {2, V{"opacity 1.0", "invert 0,0,170,22", "refresh"}},
        {3, V{"clear", "font 13 400", "opacity 0.3", "centred 85,11", "refresh"}},
        {7, V{"refresh"}},
    };
    // State 2 does not clear: it inverts what is already on the canvas, so its look depends on the
    // state drawn before. State 7, outside the four looks, only refreshes. The tint 16711680 is
    // 0xFF0000, blue in a COLORREF.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nState);
        CRecordingCanvas canvas;
        CRowProbe row(&canvas);
        row.Draw(c.nState);
        EXPECT_EQ(canvas.calls, c.calls);
    }
}

TEST(QuickChatPhraseList, APressReleasedOverTheRowEndsHoveredAndSendsOnce) {
    Table t;
    CMyPhraseList* pList = t.view->GetPhraseList();
    t.view->ToggleVoiceBox();
    auto* pRow = dynamic_cast<CMyPhraseItem*>(pList->GetItem(0));
    t.Click(pRow);
    EXPECT_EQ(t.panel->sent.size(), 1u);
    // Hovered: the opaque, tinted look.
    EXPECT_DOUBLE_EQ(pRow->GetTextObject()->GetOpacity(), 1.0);
}

// ---------------------------------------------------------------- spoken phrases

TEST(QuickChatLine, APhraseIsSpokenInTheSpeakersGenderAndShown) {
    const std::string phrase3 = QuickChatPhrases()[3].GetString();
    const struct {
        const char* pszWhat;
        DWORD dwSender;
        DWORD dwKind;
        std::string text;
        std::vector<std::string> plays;
        int nBubblePosition;  // -1: none (chair 0 sits at position 1, chair 1 at 2)
    } cases[] = {
        {"a woman's phrase",
         kWoman,
         8,
         "<c=255>" + phrase3 + "\r\n",
         {"female_chat_" + phrase3 + ".ogg x1"},
         1},
        {"a man's phrase", kMan, 8, "<c=255>" + phrase3 + "\r\n", {"male_chat_" + phrase3 + ".ogg x1"}, 2},
        {"no '>': the whole text", kMan, 8, phrase3 + "\r\n", {"male_chat_" + phrase3 + ".ogg x1"}, 2},
        {"an extra blank: no voice", kWoman, 8, "<c=255>" + phrase3 + " \r\n", {}, 1},
        {"a half-width comma", kWoman, 8, "<c=255>这不吃那不碰的,抹么斯牌\r\n", {}, 1},
        {"a system line", kWoman, 2, "<c=255>" + phrase3 + "\r\n", {}, -1},
        {"a looker-on", kLookerOn, 8, "<c=255>" + phrase3 + "\r\n", {}, -1},
        {"no chair", kStranger, 8, "<c=255>" + phrase3 + "\r\n", {}, -1},
        {"an unknown user", 777, 8, "<c=255>" + phrase3 + "\r\n", {}, -1},
        {"one byte: the text becomes empty", kWoman, 8, "x", {}, 1},
    };
    // The spoken text is what follows '>' less the last two bytes, the CR LF. A blank before the
    // CR LF therefore stays and spoils the match, though the bubble still appears. A one-byte text
    // is shorter than that cut and ends up empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        // Each case gets a new table, since plays are collected and a bubble stays up for five
        // seconds.
        Table t;
        t.Chat(c.dwSender, c.dwKind, c.text);
        EXPECT_EQ(t.Plays(), c.plays);
        // All four boards are checked, so a bubble beside the wrong seat fails too; -1 matches no
        // position and demands that none is shown.
        for (int p = 0; p < 4; ++p)
            EXPECT_EQ(t.Board(p)->GetBubbleBackground()->IsVisible() != 0, p == c.nBubblePosition) << p;
    }
}

TEST(QuickChatLine, TheTextStaysInsideTheRecord) {
    Table t;
    // No NUL anywhere: the text ends with the record.
    const std::string phrase0 = QuickChatPhrases()[0].GetString();
    std::vector<BYTE> body(36, 0);
    // The sender id is written low byte first: 5001 is 0x1389, so the bytes are 0x89 and 0x13.
    // Offset 8 takes the kind.
    body[0] = kWoman & 0xff;
    body[1] = kWoman >> 8 & 0xff;
    body[8] = 8;
    const std::string text = ">" + phrase0 + "\r\n";
    // The body ends right after the CR LF: 36 + 1 + 18 + 2 = 57 bytes. The length passed is the
    // only sign of where the text stops; a reader going by a NUL would run past the buffer.
    body.insert(body.end(), text.begin(), text.end());
    t.view->OnChatLine(body.data(), static_cast<DWORD>(body.size()));
    EXPECT_EQ(t.Plays(), std::vector<std::string>{"female_chat_" + phrase0 + ".ogg x1"});
}

}  // namespace
