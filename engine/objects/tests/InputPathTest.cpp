// Input through the whole path: window-system events injected into SDL's own
// queue become the window layer's messages, the engine window hands them to
// the input module, and the objects' bindings deliver the engine events in a
// later run step. The orders are those of the input module's rules; this test
// shows they survive the path (the module's own tests cover each rule).
#include <SDL.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/InputModule.h"
#include "engine/core/ObjectModule.h"
#include "engine/objects/tests/WindowTestSupport.h"
#include "platform/win/WinImpl.h"

using wndtest::EngineWindowTest;
using wndtest::RecordingScene;

namespace {

// Gives an event the short name used in the expected lists. An event that is not in the table
// becomes "?", so an unforeseen one still appears in the log and fails the comparison instead of
// vanishing.
const char* Name(DWORD id) {
    static const std::map<DWORD, const char*> names = {
        {EM_MOUSE_ENTER, "ENTER"},
        {EM_MOUSE_LEAVE, "LEAVE"},
        {EM_MOUSE_MOVE, "MOVE"},
        {EM_LBUTTON_DOWN, "LDOWN"},
        {EM_LBUTTON_UP, "LUP"},
        {EM_LBUTTON_CLICK, "CLICK"},
        {EM_LBUTTON_DRAG, "LDRAG"},
        {EM_BUTTON_RELEASE, "RELEASE"},
        {EM_LBUTTON_DBLCLK, "DBLCLK"},
        {EM_MOUSE_HOVER, "HOVER"},
        {EM_HOVER_MOVE, "HOVERMOVE"},
        {EM_WHEEL_UP, "WHEELUP"},
        {EM_WHEEL_DOWN, "WHEELDOWN"},
        {EM_KEY_DOWN, "KEYDOWN"},
        {EM_KEY_UP, "KEYUP"},
        {EM_CHAR, "CHAR"},
        {EM_WINDOW_ACTIVATE, "ACTIVATE"},
        {EM_WINDOW_DEACTIVATE, "DEACTIVATE"},
        {EM_WINDOW_MOUSE_ENTER, "WENTER"},
        {EM_WINDOW_MOUSE_LEAVE, "WLEAVE"},
        {EM_SET_FOCUS, "SETFOCUS"},
        {EM_KILL_FOCUS, "KILLFOCUS"},
    };
    auto it = names.find(id);
    return it == names.end() ? "?" : it->second;
}

// Binds every input event to itself and logs what arrives ("A:LDOWN"); a
// character is logged with its two bytes.
class Probe : public BaseObject {
public:
    // Keeps a pointer to the fixture's log and does not own it. Because the probes share one
    // vector, the order of events between different objects is recorded too.
    Probe(const char* name, std::vector<std::string>* log) : m_name(name), m_log(log) {}
    DWORD OnMessage(MsgRecord* rec) override {
        std::string s = m_name + ":" + Name(rec->message);
        // For a character event param2 carries the address of an input state, so it is read only
        // when it is not zero.
        if (rec->message == EM_CHAR && rec->param2) {
            const auto* st = reinterpret_cast<const InputState*>(rec->param2);
            char hex[16];
            // Both bytes are printed even for a one-byte character: "a" gives "61 00".
            snprintf(hex, sizeof hex, " %02X %02X", st->chars[0], st->chars[1]);
            s += hex;
        }
        m_log->push_back(s);
        return 1;
    }

private:
    std::string m_name;
    std::vector<std::string>* m_log;
};

// Sets up a window with three probes and offers helpers that inject one SDL event each. A helper
// only gets the event as far as the engine; the probes hear of it when Take runs the engine and
// collects the log.
class InputPathTest : public EngineWindowTest {
protected:
    void SetUp() override {
        EngineWindowTest::SetUp();
        m_wnd = MakeWindow(240, 160);
        ASSERT_TRUE(m_wnd);
        m_scene = new RecordingScene();
        Start(m_wnd, m_scene);
        // Only A can take the keyboard focus, which is why SETFOCUS and the wheel events appear
        // for A and not for B.
        A = Add("A", 60, 60, true);
        B = Add("B", 160, 60, false);
        C = Add("C", -500, -500, false);  // the capture object, never under the pointer
        // The capture object hears input before the object it is meant for, so the expected lists
        // name C ahead of A or B.
        Input()->SetCaptureObject(C->GetId());
        // Lets the setup settle, then drops what it logged, so that each test starts from an empty
        // log.
        Run(200);
        log.clear();
    }

    Probe* Add(const char* name, double x, double y, bool focusable) {
        auto* p = new Probe(name, &log);
        Objects()->AddObject(p, nullptr);
        p->SetSize(40, 40);
        p->SetPos(x, y);
        p->SetInputEnabled(true);
        if (focusable) p->SetFocusable(true);
        p->Show();
        // Binds the whole range, both ends included, so events a test does not expect are logged
        // as well.
        for (DWORD id = EM_INPUT_FIRST; id <= EM_INPUT_LAST; ++id) p->BindEventToSelf(id);
        p->Refresh();
        return p;
    }

    ObjectModule* Objects() {
        return dynamic_cast<ObjectModule*>(m_wnd->GetGameCore()->GetModule(MID_OBJECT));
    }
    InputModule* Input() { return dynamic_cast<InputModule*>(m_wnd->GetGameCore()->GetModule(MID_INPUT)); }

    // Finds SDL's number for the engine window, which SDL events must carry to reach it. The
    // lookup needs the window layer's mutex held, and the answer is 0 if the window is not found.
    Uint32 SdlId() {
        std::lock_guard<std::mutex> lock(winimpl::S().mu);
        auto w = winimpl::FindLocked(m_wnd->GetSafeHwnd());
        return w ? w->sdlId : 0;
    }
    // SDL answers 1 only if the event was queued; 0 means an event filter dropped it and a
    // negative value is an error.
    void Push(SDL_Event ev) { ASSERT_EQ(SDL_PushEvent(&ev), 1) << SDL_GetError(); }
    void Motion(int x, int y) {
        SDL_Event ev{};
        ev.type = SDL_MOUSEMOTION;
        ev.motion.windowID = SdlId();
        ev.motion.x = x;
        ev.motion.y = y;
        Push(ev);
        Pump();
    }
    void Button(bool down, int x, int y) {
        SDL_Event ev{};
        ev.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        ev.button.windowID = SdlId();
        ev.button.button = SDL_BUTTON_LEFT;
        ev.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        // The click count stays 1 for a second press too, so SDL never announces a double click
        // here and the engine has to find it by its own timing.
        ev.button.clicks = 1;
        ev.button.x = x;
        ev.button.y = y;
        Push(ev);
        Pump();
    }
    // Positive steps turn the wheel up and negative ones down.
    void Wheel(int steps, int x, int y) {
        SDL_Event ev{};
        ev.type = SDL_MOUSEWHEEL;
        ev.wheel.windowID = SdlId();
        ev.wheel.y = steps;
        ev.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        ev.wheel.mouseX = x;
        ev.wheel.mouseY = y;
        Push(ev);
        Pump();
    }
    void Text(const char* utf8) {
        SDL_Event ev{};
        ev.type = SDL_TEXTINPUT;
        ev.text.windowID = SdlId();
        // SDL keeps the text in a fixed array inside the event, so longer text would be cut to
        // fit.
        snprintf(ev.text.text, sizeof ev.text.text, "%s", utf8);
        Push(ev);
        Pump();
    }
    void FocusLost() {
        SDL_Event ev{};
        ev.type = SDL_WINDOWEVENT;
        ev.window.windowID = SdlId();
        ev.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
        Push(ev);
        Pump();
    }
    // Lets the object module deliver what was posted; hands the log over.
    std::vector<std::string> Take(DWORD ms = 20) {
        Run(ms);
        std::vector<std::string> out;
        // The swap leaves the log empty, so the next Take returns only what came after this one.
        out.swap(log);
        return out;
    }

    CVantorelWnd* m_wnd = nullptr;
    RecordingScene* m_scene = nullptr;
    Probe *A = nullptr, *B = nullptr, *C = nullptr;
    std::vector<std::string> log;
};

using V = std::vector<std::string>;

}  // namespace

TEST_F(InputPathTest, PressAndReleaseOverAnObject) {
    Motion(60, 60);
    EXPECT_EQ(Take(), (V{"C:MOVE", "A:ENTER", "A:MOVE"}));
    Button(true, 60, 60);
    // The first press also activates the window, and this is announced before the press itself.
    // The focus moves to A after its LDOWN.
    EXPECT_EQ(Take(), (V{"C:ACTIVATE", "A:ACTIVATE", "C:LDOWN", "A:LDOWN", "A:SETFOCUS"}));
    Button(false, 60, 60);
    // CLICK comes between LUP and RELEASE because the button went up over the object it went down
    // on.
    EXPECT_EQ(Take(), (V{"C:LUP", "C:RELEASE", "A:LUP", "A:CLICK", "A:RELEASE", "A:MOVE"}));
}

// The module times presses by its own clock, the time of its last run: at the
// engine's step of 10 ms it runs every 110 ms, so presses are 440 or 550 ms
// apart, not 500.
TEST_F(InputPathTest, ASecondPressIsADoubleClickOnlyWithinTheTimeAtTheSamePoint) {
    struct Case {
        const char* what;
        int runs;  // module runs between the presses
        int dx;
        const char* second;
    } cases[] = {
        {"440 ms, same point", 4, 0, "A:DBLCLK"},
        {"550 ms, same point", 5, 0, "A:LDOWN"},
        {"440 ms, one pixel off", 4, 1, "A:LDOWN"},
    };
    // Runs the engine in small steps until the input module's run time has changed n times, so it
    // returns right after a module run.
    auto runs = [&](int n) {
        for (int i = 0; i < n; ++i) {
            const DWORD at = Input()->GetLastRunTime();
            while (Input()->GetLastRunTime() == at) Run(1);
        }
    };
    Motion(60, 60);
    // Longer than the 550 ms that already count as too late, so a press from one case cannot pair
    // with the first press of the next.
    Take(600);
    for (const Case& c : cases) {
        runs(1);
        const DWORD first = Input()->GetLastRunTime();
        Button(true, 60, 60);
        Button(false, 60, 60);
        runs(c.runs);
        // Confirms the spacing the case is about: 4 runs are 440 ms and 5 runs are 550 ms.
        EXPECT_EQ(Input()->GetLastRunTime() - first, static_cast<DWORD>(c.runs) * 110u) << c.what;
        Button(true, 60 + c.dx, 60);
        Button(false, 60 + c.dx, 60);
        V mine;
        // Keeps only A's presses; the releases, clicks and events for C do not matter here.
        for (const std::string& e : Take())
            if (e == "A:LDOWN" || e == "A:DBLCLK") mine.push_back(e);
        EXPECT_EQ(mine, (V{"A:LDOWN", c.second})) << c.what;
        Take(600);
    }
}

TEST_F(InputPathTest, ADragOffTheObjectEndsWithoutAClickAndTheOtherObjectIsHovered) {
    Motion(60, 60);
    Button(true, 60, 60);
    Take();
    Motion(160, 60);  // onto B with the button held
    // While the button is held the movement goes to A as a drag, and B hears nothing although the
    // pointer is over it.
    EXPECT_EQ(Take(), (V{"C:LDRAG", "A:LDRAG"}));
    Button(false, 160, 60);
    // The release still goes to A, but without a CLICK, and only then does the hover pass from A
    // to B.
    EXPECT_EQ(Take(), (V{"C:LUP", "C:RELEASE", "A:LUP", "A:LEAVE", "B:ENTER", "B:MOVE"}));
}

TEST_F(InputPathTest, ARestingPointerIsHoveredOnceAfterHalfASecond) {
    Motion(60, 60);
    Take();
    // 700 ms is well past the half second, so the hover has been reported by the time the log is
    // taken.
    V got = Take(700);
    EXPECT_EQ(got, (V{"C:HOVER", "A:HOVER"}));
    Motion(61, 60);
    // Once the hover was reported, the next movement brings HOVERMOVE ahead of the usual MOVE.
    EXPECT_EQ(Take(), (V{"C:HOVERMOVE", "A:HOVERMOVE", "C:MOVE", "A:MOVE"}));
}

TEST_F(InputPathTest, TheWheelGoesToTheCaptureObjectThenTheFocusNotTheHovered) {
    Motion(60, 60);
    Button(true, 60, 60);  // A takes the focus
    Button(false, 60, 60);
    Motion(160, 60);  // B is hovered
    Take();
    Wheel(1, 160, 60);
    Wheel(-1, 160, 60);
    V got = Take();
    V wheel;
    // Both turns are delivered in one Take, so the filtered list also shows that they stay in
    // order.
    for (const std::string& s : got)
        if (s.find("WHEEL") != std::string::npos) wheel.push_back(s);
    EXPECT_EQ(wheel, (V{"C:WHEELUP", "A:WHEELUP", "C:WHEELDOWN", "A:WHEELDOWN"}));
}

TEST_F(InputPathTest, TypedTextArrivesAsOneCharacterEventPerCharacter) {
    Motion(60, 60);
    Button(true, 60, 60);
    Button(false, 60, 60);
    Take();
    Text(reinterpret_cast<const char*>(u8"a你"));  // GBK 61, then C4 E3 as two character messages
    EXPECT_EQ(Take(), (V{"C:CHAR 61 00", "A:CHAR 61 00", "C:CHAR C4 E3", "A:CHAR C4 E3"}));
}

TEST_F(InputPathTest, LosingTheWindowFocusDuringADragEndsIt) {
    Motion(60, 60);
    Button(true, 60, 60);
    Take();
    FocusLost();
    // A gets a LUP although no button event was injected, and no CLICK follows it. The focus is
    // taken away last.
    EXPECT_EQ(Take(), (V{"C:DEACTIVATE", "A:DEACTIVATE", "A:LUP", "A:LEAVE", "A:LEAVE", "A:KILLFOCUS"}));
    // The next press announces the window's activation first.
    Motion(60, 60);
    Button(true, 60, 60);
    V got = Take();
    ASSERT_GE(got.size(), 2u);
    V press(got.end() - 5, got.end());
    EXPECT_EQ(press, (V{"C:ACTIVATE", "A:ACTIVATE", "C:LDOWN", "A:LDOWN", "A:SETFOCUS"}));
}

TEST_F(InputPathTest, AModalObjectKeepsOthersFromTheHoverUntilItIsHidden) {
    Input()->SetModalObject(A->GetId());
    Motion(160, 60);  // over B, outside the modal object
    // B gets neither ENTER nor MOVE while A is modal, but the capture object still hears the
    // movement.
    EXPECT_EQ(Take(), (V{"C:MOVE"}));
    A->Hide();
    A->Refresh();
    // A different point, so that a fresh movement reaches the module after A was hidden.
    Motion(161, 60);
    EXPECT_EQ(Take(), (V{"C:MOVE", "B:ENTER", "B:MOVE"}));
    // The test never resets the modal object itself, so the 0 shows that the input module let go
    // of the hidden one.
    EXPECT_EQ(Input()->GetModalObject(), 0u);
}
