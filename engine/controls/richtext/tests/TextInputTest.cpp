// The text input fed through the input module as the window layer feeds it:
// characters as GBK byte pairs, keys as virtual-key codes. Editing, the
// length limit, paste, password mask, hint, history, submit and focus.
#include "engine/controls/richtext/TextInput.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/controls/richtext/InlineObject.h"
#include "engine/controls/richtext/tests/RichTextEngine.h"
#include "engine/graphics/TextObject.h"
#include "platform/win/Window.h"

using rttest::Engine;

namespace {

constexpr DWORD kBack = 8, kTab = 9, kEnter = 13, kEscape = 27, kEnd = 35, kHome = 36, kLeft = 37, kUp = 38,
                kRight = 39, kDown = 40, kDelete = 46, kV = 86;
constexpr DWORD kSubmitMessage = 80000200;

// An input whose Ctrl key the test holds, and which counts full appends.
class TestInput : public TextInput {
public:
    bool IsControlDown() override { return ctrl; }
    void OnTextFull() override { ++full; }
    bool ctrl = false;
    int full = 0;
};

// Takes the submit notice as its receivers do: copies the text and frees it.
class Receiver : public GameObject {
public:
    DWORD OnMessage(MsgRecord* rec) override {
        if (rec->message != kSubmitMessage) return GameObject::OnMessage(rec);
        char* text = reinterpret_cast<char*>(rec->param1);
        texts.emplace_back(text);
        senders.push_back(rec->param2);
        std::free(text);
        return 1;
    }
    std::vector<std::string> texts;
    std::vector<uintptr_t> senders;
};

void SetClipboard(const char* text) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL h = GlobalAlloc(GPTR, std::strlen(text) + 1);
    std::memcpy(GlobalLock(h), text, std::strlen(text) + 1);
    SetClipboardData(CF_TEXT, h);
    CloseClipboard();
}

class TextInputTest : public ::testing::Test {
protected:
    TestInput* Make(DWORD style, int w = 200, int h = 20) {
        TestInput* in = engine.Add(new TestInput());
        in->Create(w, h, style);
        in->SetPos(300, 200);
        in->Show();
        in->Focus();
        engine.Step();
        return in;
    }
    // Every byte as the window layer hands WM_CHAR over; the module pairs them.
    void Type(const char* gbk) {
        for (const char* p = gbk; *p; ++p) engine.input->OnChar(static_cast<BYTE>(*p), 1, 0);
        engine.Step();
    }
    void Key(DWORD vk) {
        engine.input->OnKeyDown(vk, 1, 0);
        engine.input->OnKeyUp(vk, 1, 0);
        engine.Step();
    }
    static std::string Text(TextInput* in) {
        char* t = in->GetText();
        std::string s(t);
        std::free(t);
        return s;
    }
    DWORD FocusedId() {
        InputState st{};
        engine.input->GetInputState(&st);
        return st.focus;
    }

    Engine engine;
};

// A step is a key, or text typed when the key is 0.
struct Step {
    DWORD key;
    const char* text;
};

TEST_F(TextInputTest, EditingKeysWorkOnWholeCharacters) {
    struct Case {
        const char* name;
        const char* start;
        std::vector<Step> steps;
        const char* want;
    };
    const std::vector<Case> cases = {
        {"typed text", "", {{0, "ab中文"}}, "ab中文"},
        {"backspace takes a double-byte character whole", "ab中", {{kBack, nullptr}}, "ab"},
        {"delete takes the character after the caret", "中文", {{kHome, nullptr}, {kDelete, nullptr}}, "文"},
        {"left over a double-byte character, then insert", "中文", {{kLeft, nullptr}, {0, "x"}}, "中x文"},
        {"left twice and backspace", "a中b", {{kLeft, nullptr}, {kLeft, nullptr}, {kBack, nullptr}}, "中b"},
        {"home inserts at the start", "abc", {{kHome, nullptr}, {0, "中"}}, "中abc"},
        {"end goes back to the end", "abc", {{kHome, nullptr}, {kEnd, nullptr}, {0, "z"}}, "abcz"},
        {"right from home passes one character",
         "中文",
         {{kHome, nullptr}, {kRight, nullptr}, {0, "y"}},
         "中y文"},
        {"backspace at the start does nothing", "ab", {{kHome, nullptr}, {kBack, nullptr}}, "ab"},
        {"typed markup stays text", "", {{0, "<c=255>#r"}}, "<c=255>#r"},
        {"control characters are not text", "", {{0, "a\x01\x1b"}}, "a"},
    };
    for (const Case& c : cases) {
        TestInput* in = Make(TIS_SINGLE_LINE);
        Type(c.start);
        for (const Step& s : c.steps) {
            if (s.key)
                Key(s.key);
            else
                Type(s.text);
        }
        EXPECT_EQ(Text(in), c.want) << c.name;
        EXPECT_EQ(in->GetTextLength(), static_cast<int>(std::strlen(c.want))) << c.name;
    }
}

TEST_F(TextInputTest, BytesThatAreNoWholeCharacterNeverEnter) {
    const struct {
        const char* append;
        const char* want;
    } cases[] = {
        {"a\x81", "a"},            // lead byte at the end
        {"\x81<b", "<b"},          // lead byte before a byte that is no trail byte
        {"\xa1\xff!", "!"},        // 0xFF is neither a trail byte nor a lead byte
        {"中\xd6", "中"},          // half a character after a whole one
        {"\xd6\x7f", "\x7f"},      // 0x7F is no trail byte
        {"#<\xb0\xa1#>", "<啊>"},  // escapes keep the character whole
    };
    for (const auto& c : cases) {
        TestInput* in = Make(0);
        in->AppendText(c.append);
        EXPECT_EQ(Text(in), c.want) << c.append;
    }
}

TEST_F(TextInputTest, TheLimitCutsWholeCharactersFromWhatWasInserted) {
    TestInput* in = Make(TIS_SINGLE_LINE);
    in->SetMaxLength(10);
    Type("abcdefgh");
    in->AppendText("中文");  // 12 bytes: the last character goes
    EXPECT_EQ(Text(in), "abcdefgh中");
    Type("x");  // full: nothing, and the hook hears of it
    EXPECT_EQ(Text(in), "abcdefgh中");
    EXPECT_EQ(in->full, 1);

    // One byte short of a double-byte character: it is not split.
    TestInput* odd = Make(TIS_SINGLE_LINE);
    odd->SetMaxLength(9);
    odd->AppendText("abcdefgh中");
    EXPECT_EQ(Text(odd), "abcdefgh");

    // Inserting in the middle cuts the inserted text, not the text after the caret.
    TestInput* mid = Make(TIS_SINGLE_LINE);
    mid->SetMaxLength(8);
    Type("abcdef");
    Key(kLeft);
    Key(kLeft);
    Key(kLeft);
    mid->AppendText("中文字");
    EXPECT_EQ(Text(mid), "abc中def");

    for (int none : {0, -1}) {
        in->SetMaxLength(none);
        in->AppendText("更多");
        EXPECT_EQ(in->GetTextLength(), 14) << none;
        in->Clear();
        in->AppendText("abcdefgh中");
    }
}

TEST_F(TextInputTest, CtrlVPastesTextCutToTheLimitOnACharacterBoundary) {
    TestInput* in = Make(TIS_SINGLE_LINE);
    in->SetMaxLength(7);
    SetClipboard("中文ab中国");  // 12 bytes
    Key(kV);                     // without Ctrl: not a paste
    EXPECT_EQ(Text(in), "");
    in->ctrl = true;
    Key(kV);
    in->ctrl = false;
    EXPECT_EQ(Text(in), "中文ab");  // the next character would end past byte 7

    // Mixed scripts and markup characters arrive exactly as copied.
    TestInput* mixed = Make(TIS_SINGLE_LINE);
    const char* text = "Ab中αあБ<c=255>#r[x]";
    SetClipboard(text);
    mixed->ctrl = true;
    Key(kV);
    EXPECT_EQ(Text(mixed), text);
    for (RichTextElement* e = mixed->GetHead(); e; e = e->next) EXPECT_EQ(e->color, kRichDefaultColor);
}

TEST_F(TextInputTest, PasswordModeDrawsStarsAndKeepsTheText) {
    TestInput* secret = Make(TIS_SINGLE_LINE);
    secret->SetPasswordMode(1);
    Type("a中");
    TestInput* plain = Make(TIS_SINGLE_LINE);
    plain->SetPos(300, 200);
    Type("***");
    engine.Step();
    secret->Redraw(FALSE);
    plain->Redraw(FALSE);
    EXPECT_EQ(Text(secret), "a中");
    TextObject* a = secret->GetOverlayObject();
    TextObject* b = plain->GetOverlayObject();
    const size_t n = static_cast<size_t>(a->GetFrameWidth() * a->GetFrameHeight() * 4);
    ASSERT_EQ(a->GetFrameWidth(), b->GetFrameWidth());
    EXPECT_EQ(0, std::memcmp(a->GetPixels(), b->GetPixels(), n));
    secret->SetPasswordMode(0);
    EXPECT_FALSE(secret->GetStyle() & RTS_PASSWORD);
}

TEST_F(TextInputTest, TheHintGoesAtTheFirstKeyAndNeverReachesTheText) {
    TestInput* in = Make(TIS_SINGLE_LINE);
    in->SetTextColor(0x123456);
    in->SetHintText("请输入", 0xC0C0C0);
    EXPECT_TRUE(in->IsHintShown());
    EXPECT_EQ(in->GetHead()->color, 0xC0C0C0u);
    EXPECT_EQ(in->GetCurrentColor(), 0x123456u);
    // A key press: key-down first, then its character.
    engine.input->OnKeyDown('X', 1, 0);
    engine.input->OnChar('x', 1, 0);
    engine.Step();
    EXPECT_EQ(Text(in), "x");
    EXPECT_FALSE(in->IsHintShown());
    EXPECT_EQ(in->GetHead()->color, 0x123456u);

    // Focus removes it as well.
    in->SetHintText("hint", 0xC0C0C0);
    in->Focus();
    EXPECT_EQ(Text(in), "");
}

TEST_F(TextInputTest, SubmittedLinesAreRecalledRoundTheHistory) {
    Receiver* rx = engine.Add(new Receiver());
    TestInput* in = Make(TIS_SINGLE_LINE | TIS_HISTORY);
    in->SetSubmitTarget(rx->GetId(), kSubmitMessage, 0);
    for (const char* line : {"A", "B", "C"}) {
        in->Clear();
        Type(line);
        Key(kEnter);
    }
    ASSERT_EQ(rx->texts, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(rx->senders[0], reinterpret_cast<uintptr_t>(in));
    EXPECT_EQ(Text(in), "C");  // the text stays after a submit
    EXPECT_EQ(in->GetHistoryIndex(), 2);
    const char* want[] = {"B", "A", "C"};
    for (const char* w : want) {
        Key(kUp);
        EXPECT_EQ(Text(in), w);
        EXPECT_EQ(in->GetSelectionFirst(), in->GetHead());
    }
    Key(kDown);
    EXPECT_EQ(Text(in), "A");

    // Without the history style Up and Down move the caret.
    TestInput* plain = Make(TIS_SINGLE_LINE);
    plain->AddHistory("x");
    Type("ab");
    Key(kUp);
    EXPECT_EQ(Text(plain), "ab");
    EXPECT_TRUE(plain->GetHistory().empty());
}

TEST_F(TextInputTest, EnterSubmitsOnlyASingleLineInputWithATarget) {
    Receiver* rx = engine.Add(new Receiver());
    struct Case {
        DWORD style;
        DWORD target;
        DWORD message;
        const char* want;
        size_t notices;
    };
    const Case cases[] = {
        {TIS_SINGLE_LINE, 1, kSubmitMessage, "ab", 1},
        {TIS_SINGLE_LINE, 0, kSubmitMessage, "ab\n", 0},
        {TIS_SINGLE_LINE, 1, 0, "ab\n", 0},
        {0, 1, kSubmitMessage, "ab\n", 0},  // multi-line: always a line break
    };
    for (const Case& c : cases) {
        rx->texts.clear();
        TestInput* in = Make(c.style);
        in->SetSubmitTarget(c.target ? rx->GetId() : 0, c.message, 0);
        Type("ab");
        Key(kEnter);
        EXPECT_EQ(Text(in), c.want);
        EXPECT_EQ(rx->texts.size(), c.notices);
    }
    // Hide on enter; a target that is gone gets nothing and the text is freed here.
    TestInput* in = Make(TIS_SINGLE_LINE);
    in->SetSubmitTarget(rx->GetId(), kSubmitMessage, 1);
    Type("q");
    Key(kEnter);
    EXPECT_FALSE(in->IsVisible());
    in->SetSubmitTarget(987654, kSubmitMessage, 0);
    in->Submit();

    // Submit after every change.
    rx->texts.clear();
    TestInput* live = Make(TIS_SUBMIT_ON_CHANGE);
    live->SetSubmitTarget(rx->GetId(), kSubmitMessage, 0);
    Type("a中");
    Key(kBack);
    EXPECT_EQ(rx->texts, (std::vector<std::string>{"a", "a中", "a"}));
}

TEST_F(TextInputTest, TabFollowsTheChainAndEscapeDropsTheFocus) {
    TestInput* a = Make(TIS_SINGLE_LINE);
    TestInput* b = Make(TIS_SINGLE_LINE);
    a->SetNextInput(b);
    b->SetNextInput(a);
    a->Focus();
    engine.Step();
    Key(kTab);
    EXPECT_EQ(FocusedId(), b->GetId());
    Type("x");
    EXPECT_EQ(Text(b), "x");
    Key(kTab);
    EXPECT_EQ(FocusedId(), a->GetId());
    Key(kEscape);
    EXPECT_EQ(FocusedId(), 0u);

    // No next input, or one that was destroyed: Tab does nothing.
    TestInput* c = Make(TIS_SINGLE_LINE);
    TestInput* gone = Make(TIS_SINGLE_LINE);
    c->SetNextInput(gone);
    engine.root->DestroyObject(gone, FALSE);
    EXPECT_EQ(c->GetNextInput(), nullptr);
    c->Focus();
    engine.Step();
    Key(kTab);
    EXPECT_EQ(FocusedId(), c->GetId());
}

TEST_F(TextInputTest, DisabledEditingTakesNoKeysUntilEnabledAgain) {
    TestInput* in = Make(TIS_SINGLE_LINE);
    Type("a");
    in->DisableEditing();
    Type("b");
    Key(kBack);
    EXPECT_EQ(Text(in), "a");
    in->EnableEditing();
    in->EnableEditing();  // bound once, not twice
    Type("c");
    EXPECT_EQ(Text(in), "ac");
}

TEST_F(TextInputTest, InlineObjectsReadAsControlText) {
    engine.AddImage("pic", 12, 12);
    TestInput* in = Make(0);
    in->AppendText("ab<z=pic>");  // object tags make nothing in an input: the tag is text
    EXPECT_EQ(Text(in), "ab<z=pic>");
    in->Clear();
    in->AppendText("ab");
    InlineObject* obj = engine.Add(new InlineObject());
    obj->CreateImage(engine.Image("pic"), 0, 0);
    in->AppendObject(obj);
    EXPECT_EQ(Text(in), "ab[控件]");
    EXPECT_EQ(in->GetTextLength(), 8);
}

}  // namespace
