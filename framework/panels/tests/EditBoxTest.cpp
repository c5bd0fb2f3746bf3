// The edit box: the digit-key filter (on the key, not the character) through
// the whole input path and through the input module, the maximum length,
// the bold markup, display-only modes and the focus.
#include "framework/panels/EditBox.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/core/InputModule.h"
#include "engine/core/ObjectModule.h"
#include "engine/objects/Scene.h"
#include "engine/objects/VantorelWnd.h"
#include "framework/panels/tests/PanelsTestSupport.h"
#include "platform/win/WinImpl.h"
#include "platform/win/Window.h"
#include "testsupport/EngineWindowTest.h"

using paneltest::Engine;

namespace {

// The caller owns the buffer from GetText, so it is freed once copied; null reads as empty text.
std::string TextOf(TextInput* in) {
    char* t = in->GetText();
    std::string s(t ? t : "");
    std::free(t);
    return s;
}

// ---------------------------------------------------------------- the whole path

// An engine window under SDL's offscreen driver on the fake clock; keys and
// text are pushed into SDL's own queue as the window system delivers them.
class EditBoxPathTest : public mjtest::CEngineWindowTest {
protected:
    // The base fixture is set up first, since the window is made through it. The box takes the
    // focus and the engine runs once more before a test pushes keys, because typed input goes to
    // the focused object.
    void SetUp() override {
        CEngineWindowTest::SetUp();
        m_wnd = MakeWindow(240, 120);
        ASSERT_TRUE(m_wnd);
        Start(m_wnd, new Scene());
        auto* objects = dynamic_cast<ObjectModule*>(m_wnd->GetGameCore()->GetModule(MID_OBJECT));
        ASSERT_TRUE(objects);
        m_edit = new CEditBox();
        objects->AddObject(m_edit, nullptr);
        m_edit->Create(160, 20, 0x42000);
        m_edit->SetPos(120, 60);
        m_edit->Show();
        m_edit->Focus();
        Run(50);
    }
    // FindLocked is called with the window table's mutex held, and the id is copied out before it
    // is released. The mutex is not recursive, so the caller must not hold it. A window that is
    // not found gives 0.
    Uint32 SdlId() {
        std::lock_guard<std::mutex> lock(winimpl::S().mu);
        auto w = winimpl::FindLocked(m_wnd->GetSafeHwnd());
        return w ? w->sdlId : 0;
    }
    // The event is zeroed first so that unset fields hold no rubbish. SDL_PushEvent gives 1 only
    // when the event was queued; 0 means it was filtered out and a negative value is an error. A
    // failed assertion here ends this helper but not the test that called it.
    void Key(bool bDown, SDL_Scancode sc, SDL_Keycode sym, Uint16 mod) {
        SDL_Event ev{};
        ev.type = bDown ? SDL_KEYDOWN : SDL_KEYUP;
        ev.key.windowID = SdlId();
        ev.key.state = bDown ? SDL_PRESSED : SDL_RELEASED;
        ev.key.keysym.scancode = sc;
        ev.key.keysym.sym = sym;
        ev.key.keysym.mod = mod;
        ASSERT_EQ(SDL_PushEvent(&ev), 1) << SDL_GetError();
    }
    // Key-down, the character, key-up: the order the window system keeps.
    void Press(SDL_Scancode sc, SDL_Keycode sym, Uint16 mod, const char* text) {
        Key(true, sc, sym, mod);
        SDL_Event ev{};
        ev.type = SDL_TEXTINPUT;
        ev.text.windowID = SdlId();
        // The text goes into SDL's fixed array inside the event, so it is bounded by that array's
        // size and always terminated.
        std::snprintf(ev.text.text, sizeof ev.text.text, "%s", text);
        ASSERT_EQ(SDL_PushEvent(&ev), 1) << SDL_GetError();
        Key(false, sc, sym, mod);
        // Nothing is pumped between the three events, so all of them are queued in order before
        // the engine handles the first.
        Pump();
        Run(30);
    }

    CVantorelWnd* m_wnd = nullptr;
    CEditBox* m_edit = nullptr;
};

// All cases type into one field, so each expected text builds on the one before and the order of
// the rows matters. The key decides: '!' is taken because it comes from the key 1, while the
// numeric-pad minus is refused although it lies among the pad's digits.
TEST_F(EditBoxPathTest, OnlyCharactersOfDigitKeysAreTaken) {
    struct Case {
        const char* what;
        SDL_Scancode sc;
        SDL_Keycode sym;
        Uint16 mod;
        const char* text;
        const char* after;  // the field's text after the key
    } cases[] = {
        {"a letter", SDL_SCANCODE_A, SDLK_a, 0, "a", ""},
        {"a symbol key", SDL_SCANCODE_MINUS, SDLK_MINUS, 0, "-", ""},
        {"main-row 1", SDL_SCANCODE_1, SDLK_1, 0, "1", "1"},
        {"main-row 0", SDL_SCANCODE_0, SDLK_0, 0, "0", "10"},
        {"Shift+1 gives '!' from the key 1", SDL_SCANCODE_1, SDLK_1, KMOD_LSHIFT, "!", "10!"},
        {"Shift+letter", SDL_SCANCODE_Q, SDLK_q, KMOD_LSHIFT, "Q", "10!"},
        {"numeric-pad 5", SDL_SCANCODE_KP_5, SDLK_KP_5, KMOD_NUM, "5", "10!5"},
        {"numeric-pad 0", SDL_SCANCODE_KP_0, SDLK_KP_0, KMOD_NUM, "0", "10!50"},
        {"numeric-pad 9", SDL_SCANCODE_KP_9, SDLK_KP_9, KMOD_NUM, "9", "10!509"},
        {"numeric-pad minus", SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, 0, "-", "10!509"},
        {"space", SDL_SCANCODE_SPACE, SDLK_SPACE, 0, " ", "10!509"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Press(c.sc, c.sym, c.mod, c.text);
        EXPECT_EQ(TextOf(m_edit), c.after);
    }
}

// ---------------------------------------------------------------- through the input module

class EditBoxTest : public ::testing::Test {
protected:
    // A maximum of 0 means no limit. Each new box takes the focus from the one made before, and
    // all of them stand at the same place.
    CEditBox* Make(int nMaxLength = 0) {
        CEditBox* in = e.Add(new CEditBox());
        in->Create(160, 20, 0x42000);
        in->SetMaxLength(nMaxLength);
        in->SetPos(300, 200);
        in->Show();
        in->Focus();
        e.Step();
        return in;
    }
    // Bold on every element, or on none; false when mixed or empty.
    static bool AllBold(CEditBox* in, bool bBold) {
        const RichTextElement* el = in->GetHead();
        if (!el) return false;
        for (; el; el = el->next)
            if (((el->flags & RTE_BOLD) != 0) != bBold) return false;
        return true;
    }
    Engine e;
};

// A double-byte character counts as two. With "123" in the field it needs 3 + 2 = 5, so a maximum
// of 4 drops it whole instead of keeping half of it, and a maximum of 5 takes it.
TEST_F(EditBoxTest, TheMaximumLengthCutsWholeCharacters) {
    struct Case {
        const char* what;
        int max;
        const char* first;
        const char* second;
        const char* want;
    } cases[] = {
        {"nine digits into eight", 8, "123456789", nullptr, "12345678"},
        {"a full field takes nothing", 8, "12345678", "9", "12345678"},
        {"a double-byte character that would split is dropped whole", 4, "123", "中", "123"},
        {"a double-byte character that fits", 5, "123", "中", "123中"},
        {"no limit", 0, "123456789", "0", "1234567890"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CEditBox* in = Make(c.max);
        in->AppendText(c.first);
        // A null second text means that the case makes only one write.
        if (c.second) in->AppendText(c.second);
        EXPECT_EQ(TextOf(in), c.want);
        EXPECT_TRUE(AllBold(in, true)) << "the default mode shows bold";
    }
}

// The text must come back character for character, and no part of it may switch the bold flag of
// an element.
TEST_F(EditBoxTest, MarkupCharactersShowAsTyped) {
    CEditBox* in = Make();
    in->AppendText("#1<e=i>2>");
    EXPECT_EQ(TextOf(in), "#1<e=i>2>");
    EXPECT_TRUE(AllBold(in, true));
}

// The digit filter and the keyboard bit concern keys only, so AppendText still writes "**", which
// no digit key would give. Mode 0x4 also lacks the bold bit.
TEST_F(EditBoxTest, WithoutTheKeyboardBitOnlyTheProgramWrites) {
    CEditBox* in = Make();
    in->SetMode(0x4);
    EXPECT_EQ(in->GetMode(), 0x4);
    e.Type('1', "1");
    EXPECT_EQ(TextOf(in), "");
    in->AppendText("**");
    EXPECT_EQ(TextOf(in), "**");
    EXPECT_TRUE(AllBold(in, false)) << "without the bold bit the text is plain";
    e.Type(8, "");  // backspace: ignored too
    EXPECT_EQ(TextOf(in), "**");

    // With the default mode back, the same field takes keys again: backspace leaves one of the two
    // stars, and the pad's 2 follows it.
    in->SetMode(kEditDefaultMode);
    e.Type(8, "");
    e.Type(0x62, "2");  // numeric-pad 2
    EXPECT_EQ(TextOf(in), "*2");
}

TEST_F(EditBoxTest, FocusTakesTheKeyboardWithoutComingToTheFront) {
    CEditBox* a = Make();
    CEditBox* b = Make();
    a->SetZ(5.0);
    b->SetZ(3.0);
    // The depth is read back after SetZ and serves as the value that Focus must leave alone.
    const double z = b->GetZ();
    b->Focus();
    e.Step();
    InputState st{};
    e.input->GetInputState(&st);
    EXPECT_EQ(st.focus, b->GetId());
    EXPECT_DOUBLE_EQ(b->GetZ(), z);
    EXPECT_LT(b->GetZ(), a->GetZ());
    // Both boxes cover the same spot and a lies in front, yet the character reaches b, because
    // typing follows the focus and not the depth.
    e.Type('7', "7");
    EXPECT_EQ(TextOf(b), "7");
    EXPECT_EQ(TextOf(a), "");
}

}  // namespace
