// The input module driven by the engine window's calls (the platform's
// pointer, key and focus messages) on the fake clock: which object gets which
// event, in which order, with which state.
#include "engine/core/InputModule.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/tests/ObjectTestSupport.h"
#include "platform/win/Cursor.h"

using namespace enginetest;

namespace {

// Ids without an entry are logged as plain numbers, so an unexpected message still shows up in a
// failed comparison.
const std::map<DWORD, const char*>& Names() {
    static const std::map<DWORD, const char*> names = {
        {EM_MOUSE_ENTER, "ENTER"},
        {EM_MOUSE_LEAVE, "LEAVE"},
        {EM_MOUSE_MOVE, "MOVE"},
        {EM_LBUTTON_DOWN, "LDOWN"},
        {EM_LBUTTON_UP, "LUP"},
        {EM_LBUTTON_CLICK, "CLICK"},
        {EM_LBUTTON_DRAG, "LDRAG"},
        {EM_RBUTTON_DOWN, "RDOWN"},
        {EM_RBUTTON_UP, "RUP"},
        {EM_RBUTTON_CLICK, "RCLICK"},
        {EM_RBUTTON_DRAG, "RDRAG"},
        {EM_BUTTON_RELEASE, "RELEASE"},
        {EM_LBUTTON_DBLCLK, "DBLCLK"},
        {EM_MOUSE_HOVER, "HOVER"},
        {EM_HOVER_MOVE, "HOVERMOVE"},
        {EM_MBUTTON, "MBUTTON"},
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
        {EM_CURSOR_UPDATE, "CURSORUPDATE"},
    };
    return names;
}

struct Delivery {
    std::string what;  // "<object>:<event>"
    InputState state;  // the snapshot it carried
};

// Binds every input event to itself and logs what arrives, with the snapshot.
class Probe : public BaseObject {
public:
    // The log is borrowed, and probes of one test share it, which is what makes the order between
    // different objects visible.
    Probe(const char* name, std::vector<Delivery>* log) : m_name(name), m_log(log) {}
    void BindAll() {
        for (DWORD id = EM_INPUT_FIRST; id <= EM_INPUT_LAST; ++id) BindEventToSelf(id);
    }
    DWORD OnMessage(MsgRecord* rec) override {
        InputState st{};
        // The snapshot is copied because the record behind param2 goes back to the input module
        // and is freed. Other messages may carry a plain number in param2, so only input triggers
        // are read as a pointer.
        if (IsInputTrigger(rec->message) && rec->param2)
            st = *reinterpret_cast<const InputState*>(rec->param2);
        auto it = Names().find(rec->message);
        m_log->push_back(
            {m_name + ":" + (it != Names().end() ? it->second : std::to_string(rec->message)), st});
        return 1;
    }

private:
    std::string m_name;
    std::vector<Delivery>* m_log;
};

// The window layer's pointer, window and cursor calls, recorded.
class InputHost : public FakeHost {
public:
    BOOL GetCursorPos(POINT* p) override {
        *p = cursorPos;
        return TRUE;
    }
    BOOL GetWindowRect(HWND, RECT* r) override {
        *r = windowRect;
        return TRUE;
    }
    // The client area starts right at the window's corner, with no border: screen (200, 150)
    // becomes (100, 100).
    BOOL ScreenToClient(HWND, POINT* p) override {
        p->x -= windowRect.left;
        p->y -= windowRect.top;
        return TRUE;
    }
    HCURSOR SetCursor(HCURSOR h) override {
        set.push_back(h);
        return nullptr;
    }
    // Works like the Windows display counter: each call moves it by one, and the cursor is visible
    // while the count is 0 or more.
    int ShowCursor(BOOL bShow) override {
        showCount += bShow ? 1 : -1;
        ++showCalls;
        return showCount;
    }
    // Starts outside windowRect, so module runs see no pointer entering, and no WENTER or WLEAVE
    // gets into tests that leave this alone.
    POINT cursorPos{-1, -1};
    RECT windowRect{100, 50, 900, 650};
    std::vector<HCURSOR> set;
    int showCount = 0;
    int showCalls = 0;
};

// Sets up the core with the input module and a capture object C. Since C receives its own copy of
// the events, most expected lists hold a C entry ahead of the entry for the object under the
// pointer.
class InputTest : public ::testing::Test, public ObjectFixture {
protected:
    InputTest() {
        core->Start(reinterpret_cast<HWND>(static_cast<uintptr_t>(0x77)));
        input = new InputModule();
        core->LoadModule(input, TRUE, TRUE);
        C = Add("C", -5000, -5000, 10, 10);  // the capture object, never under the pointer
        input->SetCaptureObject(C->GetId());
        Step(101);  // the input module has run: its clock is now
    }
    // Size, position and visibility are set before Refresh; tests that later move or hide an
    // object call Refresh again before relying on the change. Pass bBind as false to choose the
    // bindings by hand.
    Probe* Add(const char* name, double x, double y, double w, double h, bool bBind = true) {
        Probe* p = new Probe(name, &log);
        om->AddObject(p, nullptr);
        p->SetSize(w, h);
        p->SetPos(x, y);
        p->Show();
        if (bBind) p->BindAll();
        p->Refresh();
        return p;
    }
    // Delivers what was posted (the object module's next run) and hands the
    // log over, emptied.
    std::vector<std::string> Take() {
        // These 11 ms count toward the double-click and hover times, so tests that measure time
        // have to allow for each call.
        Step(11);
        std::vector<std::string> out;
        for (const Delivery& d : log) out.push_back(d.what);
        log.clear();
        return out;
    }
    // The button flags are 0 even in the middle of a drag. The drag tests still get LDRAG, so the
    // module knows about a held button from the earlier press and not from this argument.
    void Move(LONG x, LONG y) { input->OnMouseMove(x, y, 0); }
    void Down(LONG x, LONG y) { input->OnLButtonDown(x, y, MK_LBUTTON); }
    void Up(LONG x, LONG y) { input->OnLButtonUp(x, y, 0); }

    InputHost host;
    InputModule* input = nullptr;
    Probe* C = nullptr;
    std::vector<Delivery> log;
};

using V = std::vector<std::string>;

// ---------------------------------------------------------------- pointer events

TEST_F(InputTest, PressAndReleaseOverAnObjectDeliverInTheDocumentedOrder) {
    Probe* A = Add("A", 100, 100, 40, 40);
    A->SetFocusable(true);
    Move(100, 100);
    EXPECT_EQ(Take(), (V{"C:MOVE", "A:ENTER", "A:MOVE"}));
    Down(100, 100);
    Up(100, 100);
    // The first press announces the activation before the press itself, and the focus follows the
    // press. On release C gets its two events before A gets any, and C gets no CLICK.
    EXPECT_EQ(Take(), (V{"C:ACTIVATE", "A:ACTIVATE", "C:LDOWN", "A:LDOWN", "A:SETFOCUS", "C:LUP", "C:RELEASE",
                         "A:LUP", "A:CLICK", "A:RELEASE", "A:MOVE"}));
    EXPECT_TRUE(A->GetFlags() & OF_FOCUSED);
    Down(100, 100);  // the window is active now: no second announcement
    EXPECT_EQ(Take(), (V{"C:DBLCLK", "A:DBLCLK"}));
}

// The limit lies above 400 ms and 500 is already too late. The time between presses is the
// module's clock, which is read when the module runs, so presses between two runs count as 0 ms
// apart.
TEST_F(InputTest, DoubleClickNeedsTheSamePointOnOneObjectWithinTheTime) {
    struct Row {
        const char* name;
        int waitMs;  // module clock between the presses
        LONG dx;     // second press this far right
        bool bLeaveBetween;
        const char* secondPress;
    } rows[] = {
        {"400 ms, same point", 400, 0, false, "A:DBLCLK"},
        {"500 ms is too late", 500, 0, false, "A:LDOWN"},
        {"one pixel off", 400, 1, false, "A:LDOWN"},
        {"the pointer was on another object in between", 400, 0, true, "A:LDOWN"},
        {"within one run of the module: 0 ms apart", 0, 0, false, "A:DBLCLK"},
    };
    Probe* A = Add("A", 100, 100, 40, 40);
    Add("B", 300, 100, 40, 40);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Step(101);  // the module runs now: the first press is at its clock
        Move(100, 100);
        Down(100, 100);
        Up(100, 100);
        Take();  // 11 ms pass
        if (row.bLeaveBetween) {
            Move(300, 100);
            Move(100, 100);
        }
        // For 400 the Take above used 11 ms and this step adds 389. The next Take adds 11 more,
        // but the module does not run in it and its clock stays at 400.
        if (row.waitMs) Step(static_cast<uint64_t>(row.waitMs - 11));  // the module runs at +wait
        Take();
        Down(100 + row.dx, 100);
        std::vector<std::string> got = Take();
        // Only A's kind of press is compared, since the rest differs by row: the first one also
        // activates the window, and one row visits B.
        std::vector<std::string> aOnly;
        for (const std::string& s : got)
            if (s.rfind("A:", 0) == 0 && (s == "A:DBLCLK" || s == "A:LDOWN")) aOnly.push_back(s);
        EXPECT_EQ(aOnly, V{row.secondPress});
        Up(100 + row.dx, 100);
        Step(600);  // no pair across rows
        Take();
    }
    (void)A;
}

TEST_F(InputTest, AnObjectWithoutADoubleClickBindingGetsAPress) {
    Probe* A = Add("A", 100, 100, 40, 40, false);
    A->BindEventToSelf(EM_LBUTTON_DOWN);
    Move(100, 100);
    Down(100, 100);
    Up(100, 100);
    Take();
    Down(100, 100);
    // The choice is made for each receiver: C has a double-click binding and gets DBLCLK, while A
    // gets an ordinary press in its place and does not lose the click.
    EXPECT_EQ(Take(), (V{"C:DBLCLK", "A:LDOWN"}));
    // The window's own double-click message reaches both ids whatever the bindings.
    input->OnLButtonDblClk(100, 100, 0);
    // A's copy of the double-click has no binding and leaves no entry, but the press that follows
    // reaches both.
    EXPECT_EQ(Take(), (V{"C:DBLCLK", "C:LDOWN", "A:LDOWN"}));
}

TEST_F(InputTest, ADragOffTheObjectGetsNoClickAndTheNewObjectIsHoveredAfterTheRelease) {
    Add("A", 100, 100, 40, 40);
    Add("B", 300, 100, 40, 40);
    Move(100, 100);
    Down(100, 100);
    Take();
    Move(200, 100);
    Move(300, 100);
    Move(300, 100);  // no motion with the button held: nothing
    // While the button is held A remains the target, so B gets no ENTER even with the pointer over
    // it.
    EXPECT_EQ(Take(), (V{"C:LDRAG", "A:LDRAG", "C:LDRAG", "A:LDRAG"}));
    Up(300, 100);
    // Released away from A, the press ends with LUP but no CLICK, and RELEASE goes to C alone.
    // Only then does the hover pass from A to B.
    EXPECT_EQ(Take(), (V{"C:LUP", "C:RELEASE", "A:LUP", "A:LEAVE", "B:ENTER", "B:MOVE"}));
}

TEST_F(InputTest, ARestingPointerGetsOneHoverAfterHalfASecond) {
    Add("A", 100, 100, 40, 40);
    Move(100, 100);
    Take();
    // Counting the Take calls, the fourth run ends 415 ms after the move and the fifth 527 ms
    // after it, on either side of the half second.
    for (int run = 0; run < 4; ++run) Step(101);  // 404 ms: nothing yet
    EXPECT_EQ(Take(), V{});
    Step(101);
    EXPECT_EQ(Take(), (V{"C:HOVER", "A:HOVER"}));
    for (int run = 0; run < 10; ++run) Step(101);
    EXPECT_EQ(Take(), V{});  // once per rest
    Move(101, 100);
    // The first motion after a hover sends HOVERMOVE ahead of MOVE, which ends the rest.
    EXPECT_EQ(Take(), (V{"C:HOVERMOVE", "A:HOVERMOVE", "C:MOVE", "A:MOVE"}));
}

TEST_F(InputTest, TheWheelGoesToTheCaptureThenTheFocusNotTheHovered) {
    Probe* A = Add("A", 100, 100, 40, 40);
    Probe* F = Add("F", 300, 300, 40, 40);
    F->SetFocusable(true);
    input->SetFocusObject(F->GetId());
    Move(100, 100);
    Take();
    // The wheel takes screen coordinates, unlike the other pointer calls. The point lies on A, yet
    // F gets the events because it has the focus. A delta of 0 sends nothing.
    input->OnMouseWheel(200, 150, 120, 0);  // screen: (100, 100) in the window
    input->OnMouseWheel(200, 150, -120, 0);
    input->OnMouseWheel(200, 150, 0, 0);
    EXPECT_EQ(Take(), (V{"C:WHEELUP", "F:WHEELUP", "C:WHEELDOWN", "F:WHEELDOWN"}));
    (void)A;
}

TEST_F(InputTest, RightAndMiddleButtons) {
    Add("A", 100, 100, 40, 40);
    Move(100, 100);
    Take();
    input->OnRButtonDown(100, 100, 0);
    input->OnMouseMove(104, 100, 0);
    input->OnRButtonUp(104, 100, 0);
    input->OnMButtonDown(104, 100, 0);
    input->OnMButtonUp(104, 100, 0);
    // The move to 104 stays inside A, which spans 80 to 120, so the drag still ends in RCLICK. The
    // middle button sends the same event for press and release. Unlike a left press, none of these
    // announces an activation.
    EXPECT_EQ(Take(), (V{"C:RDOWN", "A:RDOWN", "C:RDRAG", "A:RDRAG", "C:RUP", "C:RELEASE", "A:RUP",
                         "A:RCLICK", "A:RELEASE", "C:MBUTTON", "A:MBUTTON", "C:MBUTTON", "A:MBUTTON"}));
    EXPECT_EQ(log.size(), 0u);
}

TEST_F(InputTest, ObjectsMovingUnderARestingPointerUpdateTheHoverWithinARun) {
    Probe* A = Add("A", 100, 100, 40, 40);
    Move(100, 100);
    Take();
    A->SetPos(400, 400);
    A->Refresh();
    // No pointer message is sent here: the module's own run tests the last known point again and
    // finds that A is gone.
    Step(101);
    EXPECT_EQ(Take(), (V{"C:MOVE", "A:LEAVE"}));
    A->SetPos(100, 100);
    A->Refresh();
    Step(101);
    EXPECT_EQ(Take(), (V{"C:MOVE", "A:ENTER", "A:MOVE"}));
}

TEST_F(InputTest, ThePointerEnteringAndLeavingTheWindow) {
    Add("A", 100, 100, 40, 40);
    Move(100, 100);
    Take();
    // This is a screen position the module reads during its run, separate from the Move calls.
    // (300, 300) lies inside the window; x = 50 further down lies left of its edge at 100.
    host.cursorPos = {300, 300};
    Step(101);
    EXPECT_EQ(Take(), V{"C:WENTER"});
    EXPECT_TRUE(input->IsPointerInWindow());
    EXPECT_FALSE(host.set.empty());  // the cursor is applied on the way in
    host.cursorPos = {50, 300};
    Step(101);
    // A is still the hovered object from the earlier Move, so the leave goes to it as well, while
    // the entry went to C alone.
    EXPECT_EQ(Take(), (V{"C:WLEAVE", "A:WLEAVE"}));
}

TEST_F(InputTest, EverySnapshotCarriesTheStateOfItsEventAndThePoolsEmptyAgain) {
    Probe* A = Add("A", 100, 100, 40, 40);
    // The window is 800 by 600, so the view starts at 410 - 400 = 10 and 305 - 300 = 5. The press
    // at (112, 105) becomes (102, 100), and dx is 2 from the move at 110.
    om->SetViewCenter(410, 305);  // view from (10, 5): window points become view points
    Move(110, 105);
    Down(112, 105);
    Step(11);
    ASSERT_GE(log.size(), 4u);
    // A is not focusable, so no SETFOCUS follows and its press is the last entry. The reference
    // points into the log and must not be used after the clear below.
    const Delivery& press = log.back();
    EXPECT_EQ(press.what, "A:LDOWN");
    EXPECT_EQ(press.state.x, 102);
    EXPECT_EQ(press.state.y, 100);
    EXPECT_EQ(press.state.dx, 2);
    EXPECT_EQ(press.state.hovered, A->GetId());
    EXPECT_TRUE(press.state.flags & INPUT_LBUTTON_HELD);
    log.clear();
    // A binding with its own parameter 2 keeps it.
    A->UnbindEvent(EM_LBUTTON_UP);
    // The release now reaches A as message 555 with 42 in parameter 2. That is no input trigger,
    // so Probe does not treat 42 as a pointer.
    A->BindEvent(EM_LBUTTON_UP, A->GetId(), 555, 1, 42);
    Up(112, 105);
    Step(11);
    ASSERT_FALSE(log.empty());
    Step(101);  // the records went back to the input module, which freed them
    // Zero bytes in use shows that each snapshot was handed back, including that of the release
    // whose binding replaced parameter 2.
    EXPECT_EQ(input->GetPoolBytesInUse(), 0u);
}

// ---------------------------------------------------------------- keys and characters

TEST_F(InputTest, CharactersAndKeys) {
    Probe* F = Add("F", 300, 300, 40, 40);
    F->SetFocusable(true);
    input->SetFocusObject(F->GetId());
    Take();
    struct Row {
        const char* name;
        std::vector<UINT> chars;
        std::vector<std::vector<BYTE>> want;  // the two character bytes of each EM_CHAR to F
    } rows[] = {
        {"the GBK pair C4 E3 is one character", {0xC4, 0xE3}, {{0xC4, 0xE3}}},
        {"a single byte", {'a'}, {{0x61, 0x00}}},
        {"127 is held as a lead byte and pairs with the next", {127, 'a'}, {{0x7F, 0x61}}},
        {"control characters send nothing", {8, 9, 13, 27}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A lead byte sends nothing until the next byte completes it, so C4 then E3 gives one
        // event with both bytes; a single byte has 0 as its second.
        for (UINT c : row.chars) input->OnChar(c, 1, 0);
        Step(11);
        std::vector<std::vector<BYTE>> got;
        for (const Delivery& d : log)
            if (d.what == "F:CHAR") got.push_back({d.state.chars[0], d.state.chars[1]});
        EXPECT_EQ(got, row.want);
        log.clear();
    }
    input->OnKeyDown('A', 1, 0x1E);
    input->OnKeyUp('A', 1, 0xC01E);
    EXPECT_EQ(Take(), (V{"C:KEYDOWN", "F:KEYDOWN", "C:KEYUP", "F:KEYUP"}));
    const InputState& st = input->GetState();
    // The release clears keyDown and leaves the key in keyUp; keyFlags holds the value of the
    // latest call.
    EXPECT_EQ(st.keyDown, 0u);
    EXPECT_EQ(st.keyUp, static_cast<DWORD>('A'));
    EXPECT_EQ(st.keyFlags, 0xC01Eu);
    EXPECT_FALSE(st.flags & INPUT_KEY_HELD);
}

// ---------------------------------------------------------------- focus, window focus, modal

TEST_F(InputTest, FocusMovesToTheNearestFocusableAncestorAndOnlyWhenItChanges) {
    Probe* panel = Add("P", 100, 100, 100, 100);
    panel->SetFocusable(true);
    Probe* child = Add("K", 100, 100, 20, 20);
    panel->AttachChild(child, 0);
    // The child is not focusable, so the request climbs to the panel. Asking for either one later
    // resolves to the panel again, and no event is sent.
    EXPECT_EQ(input->SetFocusObject(child->GetId()), 0u);
    EXPECT_EQ(input->GetState().focus, panel->GetId());
    EXPECT_EQ(Take(), V{"P:SETFOCUS"});
    EXPECT_EQ(input->SetFocusObject(panel->GetId()), 0u);  // already there: nothing
    EXPECT_EQ(input->SetFocusObject(child->GetId()), 0u);
    EXPECT_EQ(Take(), V{});
    // A press where nothing focusable is hit clears the focus.
    Move(600, 500);
    Down(600, 500);
    Up(600, 500);
    std::vector<std::string> got = Take();
    // The list also holds the activation and C's pointer events, so the test looks for this one
    // entry and not for an exact list.
    EXPECT_NE(std::find(got.begin(), got.end(), "P:KILLFOCUS"), got.end());
    EXPECT_EQ(input->GetState().focus, 0u);
    EXPECT_FALSE(panel->GetFlags() & OF_FOCUSED);
}

TEST_F(InputTest, LosingTheWindowFocusDuringADragEndsItAndTheNextPressActivates) {
    Probe* A = Add("A", 100, 100, 40, 40);
    A->SetFocusable(true);
    Move(100, 100);
    Down(100, 100);
    Move(120, 100);
    Take();
    EXPECT_EQ(input->OnKillFocus(), 0);
    // A gets a release so that its press is not left open, but no CLICK. LEAVE arrives twice, and
    // the focus is taken last.
    EXPECT_EQ(Take(), (V{"C:DEACTIVATE", "A:DEACTIVATE", "A:LUP", "A:LEAVE", "A:LEAVE", "A:KILLFOCUS"}));
    const InputState& st = input->GetState();
    // The module is back to no buttons, no hover and no pool, and the system cursor is not left
    // hidden. The capture object is kept.
    EXPECT_EQ(st.flags, 0u);
    EXPECT_EQ(st.hovered, 0u);
    EXPECT_EQ(st.pool, nullptr);
    EXPECT_GE(host.showCount, 0);
    EXPECT_EQ(input->GetCaptureObject(), C->GetId());
    // The hover was cleared, so A must be entered again before the press can activate it along
    // with C.
    Move(100, 100);
    Take();
    Down(100, 100);
    std::vector<std::string> got = Take();
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ((V{got[0], got[1]}), (V{"C:ACTIVATE", "A:ACTIVATE"}));
}

TEST_F(InputTest, AModalObjectKeepsThePointerInsideItUntilItIsHidden) {
    Add("T", 300, 300, 600, 600);  // the table behind
    Probe* dialog = Add("D", 300, 300, 100, 100);
    Probe* button = Add("Btn", 300, 300, 20, 20);
    dialog->AttachChild(button, 0);
    input->SetModalObject(dialog->GetId());
    // The table covers 0 to 600 both ways, the dialog 250 to 350 and the button 290 to 310, so
    // (100, 100) is on the table alone.
    Move(100, 100);  // over the table only
    Down(100, 100);
    Up(100, 100);
    std::vector<std::string> got = Take();
    for (const std::string& s : got) EXPECT_EQ(s.rfind("T:", 0), std::string::npos) << s;
    Move(300, 300);
    EXPECT_EQ(Take(), (V{"C:MOVE", "Btn:ENTER", "Btn:MOVE"}));
    // Back over the table: the button is left and nothing outside the dialog
    // stays hovered, so the press reaches only the capture object.
    Move(100, 100);
    Down(100, 100);
    Up(100, 100);
    // C gets LDOWN and not DBLCLK although the first press was at the same point moments ago: the
    // visit to the button in between broke the pair.
    EXPECT_EQ(Take(), (V{"C:MOVE", "Btn:LEAVE", "C:LDOWN", "C:LUP", "C:RELEASE"}));
    dialog->Hide();
    dialog->Refresh();
    Move(100, 100);
    EXPECT_EQ(Take(), (V{"C:MOVE", "T:ENTER", "T:MOVE"}));
    // Hiding the dialog is enough to end the modal state; nobody has to reset it by hand.
    EXPECT_EQ(input->GetModalObject(), 0u);
}

TEST_F(InputTest, DisabledInputChangesNothingButTheActivation) {
    Add("A", 100, 100, 40, 40);
    Move(100, 100);
    Take();
    core->PostMessage(MID_INPUT, MM_INPUT_DISABLE, 0, 0);
    // The switch is a posted message, so it takes effect only once the input module has run.
    Step(101);
    Take();
    ASSERT_FALSE(input->IsInputEnabled());
    // Must be a copy: GetState gives a reference to the live state, and comparing that with itself
    // would prove nothing.
    const InputState before = input->GetState();
    Move(300, 300);
    Down(300, 300);
    input->OnKeyDown('A', 1, 0);
    input->OnChar('a', 1, 0);
    // The press still activates the window, and the second copy goes to A because the ignored move
    // to (300, 300) left A hovered.
    EXPECT_EQ(Take(), (V{"C:ACTIVATE", "A:ACTIVATE"}));
    EXPECT_EQ(input->GetState().x, before.x);
    EXPECT_EQ(input->GetState().flags, before.flags);
    core->PostMessage(MID_INPUT, MM_INPUT_ENABLE, 0, 0);
    Step(101);
    EXPECT_TRUE(input->IsInputEnabled());
}

TEST_F(InputTest, CaptureBindingsAndEventsForMissingObjects) {
    const MsgRecord rec{C->GetId(), 9090, 0, 0};
    input->BindOnCapture(EM_KEY_DOWN, &rec);
    EXPECT_NE(C->FindBinding(EM_KEY_DOWN), nullptr);
    input->UnbindOnCapture(EM_KEY_DOWN);
    // Removing leaves no binding for this event at all, so the one made by BindAll is gone too.
    EXPECT_EQ(C->FindBinding(EM_KEY_DOWN), nullptr);
    // Neither id 0 nor an id without an object can be delivered to, and the result says so.
    EXPECT_FALSE(input->SendInputEvent(EM_LBUTTON_DOWN, 0));
    EXPECT_FALSE(input->SendInputEvent(EM_LBUTTON_DOWN, 4711));
    EXPECT_TRUE(input->SendInputEvent(EM_SHOW, C->GetId()));  // not an input event: sent as it is
    // The number is EM_SHOW itself, which Names does not list. The two failed sends left nothing
    // behind in the queue.
    EXPECT_EQ(Take(), V{"C:19840375"});
}

// ---------------------------------------------------------------- cursor

// The cursor object's stand-in: answers the update directly.
class CursorStandIn : public BaseObject {
public:
    DWORD OnMessage(MsgRecord* rec) override {
        got.push_back(rec->message);
        return 1;
    }
    std::vector<DWORD> got;
};

TEST_F(InputTest, TheCursorComesFromTheCursorObjectElseTheModulesHandleElseTheArrow) {
    HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
    HCURSOR hand = LoadCursor(nullptr, IDC_HAND);
    EXPECT_EQ(input->GetCursorHandle(), arrow);
    input->SetCursorHandle(hand);
    ASSERT_FALSE(host.set.empty());
    EXPECT_EQ(host.set.back(), hand);
    // A cursor that could not be loaded (a missing file) shows the arrow, not nothing.
    input->SetCursorHandle(nullptr);
    EXPECT_EQ(host.set.back(), arrow);
    EXPECT_EQ(input->GetCursorHandle(), arrow);

    CursorStandIn* cursor = new CursorStandIn();
    om->AddObject(cursor, nullptr);
    cursor->SetName(kCursorObjectName);
    const size_t sets = host.set.size();
    input->OnSetCursor();
    // No Step comes between the call and this check, so a posted update would not have arrived
    // yet.
    EXPECT_EQ(cursor->got, std::vector<DWORD>{EM_CURSOR_UPDATE});  // at once, not posted
    // With a cursor object present the module sets no handle of its own.
    EXPECT_EQ(host.set.size(), sets);

    input->SetCursorVisible(false);
    EXPECT_LT(host.showCount, 0);
    input->OnSetCursor();  // display off: nothing
    EXPECT_EQ(cursor->got.size(), 1u);
    // The display counter adds up, so a repeated hide that reached the system would need an extra
    // show later; the number of calls must stay the same.
    const int calls = host.showCalls;
    input->SetCursorVisible(false);  // unchanged setting: no call
    EXPECT_EQ(host.showCalls, calls);
    input->SetCursorVisible(true);
    EXPECT_GE(host.showCount, 0);
}

}  // namespace
