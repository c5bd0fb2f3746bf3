/*
 * Tests the system message box and the look-card, force-quit and exit-request boxes inside a test
 * frame: the sizes and places of their parts, what they draw, and the single record that an answer
 * sends. A case makes a box with NewBox, sets it up with records aimed at the fixture's sink,
 * answers it by a call, a click or a countdown, and reads what reached m_pSink->seen. Sizes are
 * pixels derived from the font size. Countdowns advance through Run, so the frame has to run
 * before their effect can be seen.
 */
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/controls/Button.h"
#include "engine/controls/PlainText.h"
#include "engine/controls/richtext/TextInput.h"
#include "engine/core/EngineProps.h"
#include "engine/graphics/PictureObject.h"
#include "engine/graphics/TextObject.h"
#include "testsupport/BoxTestSupport.h"

using namespace boxtest;

// The engine's shared font parses the system's fontconfig setup, which keeps
// a few blocks until the process ends.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

// The frame takes the box with AddObject and drops it after an answer, so the returned pointer
// must not be used once the frame has run on past that point.
template <class T>
T* NewBox(CGameFrame* frame) {
    auto* box = new T();
    frame->AddObject(box);
    return box;
}

// Records what the launcher was asked to open, for the test's life.
class CLauncherRecorder {
public:
    CLauncherRecorder() {
        // The lambda holds this, so the recorder has to stay in place while it is installed, and
        // the destructor must put the earlier launcher back before opened goes away.
        m_previous = PlatSetWebLauncher([this](const std::vector<std::string>& argv) {
            opened.push_back(argv.size() > 1 ? argv[1] : "");
            return true;
        });
    }
    ~CLauncherRecorder() { PlatSetWebLauncher(m_previous); }
    std::vector<std::string> opened;

private:
    PlatWebLauncher m_previous;
};

}  // namespace

TEST_F(BoxTest, MessageAreasAndBoardsFollowTheFontTheTextAndThePicture) {
    ASSERT_TRUE(StartBoxes());
    const std::string longText(400, 'x');
    // The sizes follow the font: the area is 17 by 4 font sizes, 238 x 56 at 14 and 272 x 64 at
    // 16, with one and a half sizes, 21 or 24, on either side. The picture row adds up
    // differently: 238 + 10 + 40 + 21 = 309.
    struct Case {
        const char* what;
        int nFontSize;
        std::string text;
        int nStyle;
        int clientW, clientH;  // clientH 0: more than four lines
        int boardW;
    } cases[] = {
        {"short text", 14, "确定要退出吗？", 0, 238, 56, 238 + 21 + 21},
        {"long text wraps below four lines", 14, longText, 0, 238, 0, 280},
        {"picture: half a line on its left", 14, "有图片", 0x10, 238, 56, 238 + 10 + 40 + 21},
        {"font 16", 16, "确定", 0, 272, 64, 272 + 24 + 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_pFrame->SetIntProperty(PROP_FONT_SIZE, c.nFontSize);
        auto* box = NewBox<CSysMsgBox>(m_pFrame);
        box->Setup(c.text.c_str(), nullptr, nullptr, 0, c.nStyle, "vtf疑问", nullptr, nullptr);
        EXPECT_EQ(box->GetClientWidth(), c.clientW);
        if (c.clientH != 0)
            EXPECT_EQ(box->GetClientHeight(), c.clientH);
        else
            EXPECT_GT(box->GetClientHeight(), 4 * c.nFontSize);
        // No skin: the board is its client area.
        EXPECT_EQ(box->GetWidth(), c.boardW);
        EXPECT_EQ(box->GetHeight(), 24 + 3 * c.nFontSize + box->GetClientHeight());
        EXPECT_EQ(box->GetMessageText()->GetWidth(), c.clientW);
        box->OnCancel();
    }
    // The last case left the font at 16; the numbers below are for 14.
    m_pFrame->SetIntProperty(PROP_FONT_SIZE, 14);

    auto* look = NewBox<CLookCardBox>(m_pFrame);
    look->ShowRequest("abcd", "vtf疑问", nullptr, nullptr);
    EXPECT_EQ(look->GetClientWidth(), 168);
    EXPECT_EQ(look->GetClientHeight(), 28);
    EXPECT_EQ(look->GetCloseButton(), nullptr);
    EXPECT_EQ(look->GetCountdownText(), nullptr);
    // A long name widens the area by half its bytes.
    auto* longName = NewBox<CLookCardBox>(m_pFrame);
    longName->ShowRequest("名字很长很长很长的玩家", nullptr, nullptr, nullptr);
    // 11 characters of two bytes make 22, so the width is 16 * 14 = 224. The same sum for the four
    // bytes of "abcd" gives 7 * 14 = 98, yet that box is 168 wide: 12 font sizes are the least.
    EXPECT_EQ(longName->GetClientWidth(), (22 + 10) / 2 * 14);

    auto* quit = NewBox<CForceQuitBox>(m_pFrame);
    quit->Show("强退?", nullptr, nullptr, 3);
    EXPECT_EQ(quit->GetClientWidth(), 238);
    EXPECT_EQ(quit->GetClientHeight(), 56 + 3 * 14 + 6);
    TextInput* input = quit->GetReasonInput();
    ASSERT_TRUE(input);
    EXPECT_EQ(input->GetViewWidth(), 238);
    EXPECT_EQ(input->GetViewHeight(), 3 * 14);
    // Its bottom on the message canvas's bottom, centred on it.
    EXPECT_EQ(input->GetBottom(), quit->GetMessageText()->GetBottom());
    EXPECT_EQ(input->GetX(), quit->GetMessageText()->GetX());
}

TEST_F(BoxTest, PartsStandWhereTheBoardPutsThem) {
    ASSERT_TRUE(StartBoxes());
    auto* box = NewBox<CSysMsgBox>(m_pFrame);
    // Style 0x11 is the two-button bit 0x1 with the picture bit 0x10; the 10 seconds are needed
    // for the countdown text checked at the end.
    box->Setup("两个按钮", nullptr, nullptr, 10, 0x11, "vtf疑问", nullptr, nullptr);
    box->SetPos(500, 400);
    const double left = box->GetLeft(), top = box->GetTop(), right = box->GetRight();
    // Message: right of the picture and a line; a font size down.
    EXPECT_EQ(box->GetMessageText()->GetLeft(), left + 40 + 21);
    EXPECT_EQ(box->GetMessageText()->GetTop(), top + 14);
    EXPECT_EQ(box->GetPicture()->GetLeft(), left + 10);
    EXPECT_EQ(box->GetPicture()->GetTop(), top + 14);
    // The buttons 20 apart around the centre, two font sizes below the message.
    const double buttonsY = top + 56 + 28 + 12;
    EXPECT_EQ(box->GetOkButton()->GetRight(), box->GetX() - 10);
    EXPECT_EQ(box->GetCancelButton()->GetLeft(), box->GetX() + 10);
    EXPECT_EQ(box->GetOkButton()->GetY(), buttonsY);
    EXPECT_EQ(box->GetCancelButton()->GetY(), buttonsY);
    // Close button 7 in from the right, 1 down; over the board.
    EXPECT_EQ(box->GetCloseButton()->GetRight(), right - 7);
    EXPECT_EQ(box->GetCloseButton()->GetTop(), top + 1);
    EXPECT_GT(box->GetOkButton()->GetZ(), box->GetZ());
    // The countdown's number right under the message's right end.
    ASSERT_TRUE(box->GetCountdownText());
    EXPECT_EQ(box->GetCountdownText()->GetX(), box->GetMessageText()->GetRight() - 14);
    EXPECT_EQ(box->GetCountdownText()->GetY(), box->GetMessageText()->GetBottom() + 14 + 12);
}

TEST_F(BoxTest, AOneButtonCountdownOfTenAnswersOkAfterElevenTicksShowingNineToMinusOne) {
    ASSERT_TRUE(StartBoxes());
    auto* box = NewBox<CSysMsgBox>(m_pFrame);
    const MsgRecord ok = ToSink(111), cancel = ToSink(222);
    box->Setup("十秒后关闭", &ok, &cancel, 10, 0, nullptr, nullptr, nullptr);
    const DWORD id = box->GetId();
    // Every number the box shows while it exists, and when the record came.
    std::vector<int> shown;
    DWORD answeredAt = 0;
    for (DWORD ms = 1; ms <= 16000; ++ms) {
        Run(1);
        // The lookup by id comes first: after the answer the frame drops the box, and the short
        // circuit then keeps box from being read.
        if (m_pFrame->FindObjectById(id) == box && (shown.empty() || shown.back() != box->GetSeconds()))
            shown.push_back(box->GetSeconds());
        if (answeredAt == 0 && !m_pSink->seen.empty()) answeredAt = ms;
    }
    EXPECT_EQ(shown, (std::vector<int>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, -1}));
    // From 10 down to -1 are eleven steps of about a second, so the record comes at 11000 ms or
    // shortly after, not at 10000.
    EXPECT_GE(answeredAt, 11000u);
    EXPECT_LT(answeredAt, 11100u);
    ASSERT_EQ(m_pSink->seen.size(), 1u);
    EXPECT_EQ(m_pSink->seen[0].message, 111u);
    EXPECT_EQ(m_pFrame->FindObjectById(id), nullptr);
}

TEST_F(BoxTest, EachWayOfAnsweringDeliversExactlyItsOneRecord) {
    // How: 0 the countdown runs out, 1 OK, 2 Cancel, 3 the close button;
    // clicks come through the engine's input, 3 s into a 10 s countdown.
    const struct {
        const char* what;
        // Bit 0x1 gives a second button. Bit 0x4, here in 0x5, makes the countdown end in Cancel,
        // where style 0 ends in OK.
        int nStyle;
        int how;
        // With one button the close button counts as OK, 111; with two it counts as Cancel, 222.
        DWORD want;
    } cases[] = {
        {"countdown, one button", 0x0, 0, 111},
        {"countdown, style 4", 0x5, 0, 222},
        {"OK of two", 0x1, 1, 111},
        {"Cancel of two", 0x1, 2, 222},
        {"close of two", 0x1, 3, 222},
        {"close of one", 0x0, 3, 111},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(StartBoxes());
        auto* box = NewBox<CSysMsgBox>(m_pFrame);
        const MsgRecord ok = ToSink(111), cancel = ToSink(222);
        box->Setup("回答", &ok, &cancel, 10, c.nStyle, nullptr, nullptr, nullptr);
        box->Show();
        box->SetPos(512, 384);
        box->SetZ(90002);
        box->Refresh();
        Run(3000);
        Button* pressed = c.how == 1   ? box->GetOkButton()
                          : c.how == 2 ? box->GetCancelButton()
                          : c.how == 3 ? box->GetCloseButton()
                                       : nullptr;
        if (pressed != nullptr) ClickAt(pressed->GetX(), pressed->GetY());
        // Longer than the eleven seconds of the whole countdown, so a timer still alive after a
        // click would send a second record and fail the count.
        Run(16000);
        ASSERT_EQ(m_pSink->seen.size(), 1u);
        EXPECT_EQ(m_pSink->seen[0].message, c.want);
        // The next case needs an empty sink and a new frame. SetUp comes last in the round, so the
        // framework's own TearDown after the test finds a fixture that is set up.
        TearDown();
        SetUp();
    }
}

TEST_F(BoxTest, ABoxWithoutItsPicturesStillAnswersByItsButtonsAreas) {
    ASSERT_TRUE(StartBoxes({"系统信息框_确定", "系统信息框_取消", "系统信息框_关闭"}));
    auto* box = NewBox<CSysMsgBox>(m_pFrame);
    const MsgRecord ok = ToSink(111), cancel = ToSink(222);
    box->Setup("没有图片", &ok, &cancel, 0, 0x1, nullptr, nullptr, nullptr);
    box->Show();
    box->SetPos(512, 384);
    box->SetZ(90002);
    box->Refresh();
    // The button has an area even without its picture; with a width of 0 there would be nothing to
    // click, so the test stops here.
    ASSERT_GT(box->GetCancelButton()->GetWidth(), 0.0);
    ClickAt(box->GetCancelButton()->GetX(), box->GetCancelButton()->GetY());
    ASSERT_EQ(m_pSink->seen.size(), 1u);
    EXPECT_EQ(m_pSink->seen[0].message, 222u);
}

TEST_F(BoxTest, ARecordWithoutTargetOrMessageIsNotDelivered) {
    ASSERT_TRUE(StartBoxes());
    const MsgRecord records[] = {{0, 111, 0, 0}, {m_pSink->GetId(), 0, 0, 0}};
    for (const MsgRecord& rec : records) {
        auto* box = NewBox<CSysMsgBox>(m_pFrame);
        box->Setup("空", &rec, nullptr, 0, 0, nullptr, nullptr, nullptr);
        box->OnOk();
        EXPECT_TRUE(box->IsAnswered());
    }
    // Gives a wrongly sent record time to reach the sink before the sink is checked.
    Run(100);
    EXPECT_TRUE(m_pSink->seen.empty());
}

TEST_F(BoxTest, TheLinkOpensOnlyWebAddressesAndTheOkRecordGoesEitherWay) {
    const struct {
        const char* url;
        bool opens;
    } cases[] = {
        {"https://example.com/score?id=7", true}, {"http://example.com/", true},
        {"javascript:alert(1)", false},           {"file:///etc/passwd", false},
        {"iexplore https://example.com", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        ASSERT_TRUE(StartBoxes());
        CLauncherRecorder launcher;
        auto* box = NewBox<CSysMsgBox>(m_pFrame);
        const MsgRecord ok = ToSink(111);
        box->Setup("查看成绩", &ok, nullptr, 0, 0, nullptr, nullptr, nullptr);
        box->SetLink(c.url, FALSE);
        box->OnOk();
        if (c.opens)
            EXPECT_EQ(launcher.opened, std::vector<std::string>{c.url});
        else
            EXPECT_TRUE(launcher.opened.empty());
        ASSERT_EQ(m_pSink->seen.size(), 1u);
        EXPECT_EQ(m_pSink->seen[0].message, 111u);
        TearDown();
        SetUp();
    }
}

TEST_F(BoxTest, TheForceQuitBoxHandsOverACopyOfTheReasonCutAtItsLimit) {
    ASSERT_TRUE(StartBoxes());
    const struct {
        const char* typed;
        const char* want;
    } cases[] = {
        {"", ""},
        {"家里有事，抱歉", "家里有事，抱歉"},
        // 31 Chinese characters: the 31st does not fit into 60 bytes.
        {"一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十多",
         "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十"},
        {"ok 好的", "ok 好的"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        m_pSink->seen.clear();
        auto* box = NewBox<CForceQuitBox>(m_pFrame);
        const MsgRecord ok = ToSink(NM_FORCE_QUIT_SEND), cancel = ToSink(NM_FORCE_QUIT_CANCEL);
        box->Show("强退", &ok, &cancel, 3);
        box->SetMaxLength(60);
        box->GetReasonInput()->AppendText(c.typed);
        box->OnOk();
        // The box is answered already, so the second call must send neither another record nor
        // another copy of the reason.
        box->OnOk();
        ASSERT_EQ(m_pSink->seen.size(), 1u);
        // param1 carries a heap copy that passes to whoever gets the record, so the test frees it.
        char* reason = reinterpret_cast<char*>(m_pSink->seen[0].param1);
        ASSERT_TRUE(reason);
        EXPECT_STREQ(reason, c.want);
        std::free(reason);
    }
}

TEST_F(BoxTest, RequestBoxesDrawTheAskersNameAndReasonLiterally) {
    ASSERT_TRUE(StartBoxes());
    auto* box = NewBox<CExitRequestBox>(m_pFrame);
    const char* reason = "<c=255>红<b>";
    box->ShowRequest("<c=0>x", reason, nullptr, nullptr, nullptr, 30);
    // The first bracket of the name becomes the full-width ＜, which leaves no tag to obey, while
    // the rest of the name stays as it was.
    EXPECT_STREQ(box->GetRequestLine(), "<c=255>＜c=0>x<c=0> 请求退出!");
    // Counted on the name as given, which has 6 bytes; the converted one has 7, because ＜ takes
    // two.
    EXPECT_EQ(box->GetNameLength(), 6);

    // The reason's rows are what the escaped text draws, not what the tags would.
    TextObject* canvas = box->GetMessageText();
    const int w = canvas->GetFrameWidth(), h = canvas->GetFrameHeight();
    // Draws a text with the same size, font and spacing on a canvas of its own and returns the
    // pixels from row 28 down. That is two font sizes, so the request line above is left out of
    // the comparison.
    auto drawn = [&](const std::string& text) {
        TextObject* ref = m_pFrame->CreateTextObject(w, h, 0xFF00FF);
        ref->SetTextColor(0, 1.0);
        ref->SetTextFont(14, 400, "宋体");
        ref->SetSpacing(0, 14 / 3);
        ref->Clear();
        ref->DrawText(0, 28, text.c_str());
        std::vector<COLORREF> px;
        for (int y = 28; y < h; ++y)
            for (int x = 0; x < w; ++x) px.push_back(ref->GetPixelColor(x, y));
        return px;
    };
    std::vector<COLORREF> got;
    for (int y = 28; y < h; ++y)
        for (int x = 0; x < w; ++x) got.push_back(canvas->GetPixelColor(x, y));
    EXPECT_EQ(got, drawn(MJ_PlainCanvasText(reason)));
    // Shows that the comparison can tell the two apart: if the tags in the reason were obeyed, the
    // pixels would differ.
    EXPECT_NE(got, drawn(reason));
}
