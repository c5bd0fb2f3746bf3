// Window-system events in, Win32 messages out.
#include "platform/base/Clock.h"
#include "platform/win/tests/WinTestSupport.h"

namespace {

// One step of a scripted input sequence. Most values are pushed as window-system events, while
// Advance, Capture, Release and FocusChild act directly on the fake clock or call the Win32
// function between two events.
enum class Do {
    Motion,
    Down,
    Up,
    Wheel,
    KeyDown,
    KeyRepeat,
    KeyUp,
    Text,
    WinEvent,
    Advance,
    Capture,
    Release,
    FocusChild
};

// One flat record for all kinds of step, so that a row can be written as a braced list. The short
// builders below fill the fields a kind uses and set the rest to zero or null; the switch in the
// first test reads only the fields that belong to the kind.
struct Ev {
    Do what;
    int x, y;  // pointer position, frame window coordinates
    int code;  // SDL button, scancode, window event, milliseconds or wheel steps
    int sym;   // keycode
    const char* text;
};

Ev M(int x, int y) {
    return Ev{Do::Motion, x, y, 0, 0, nullptr};
}
Ev D(int x, int y, int button = SDL_BUTTON_LEFT) {
    return Ev{Do::Down, x, y, button, 0, nullptr};
}
Ev U(int x, int y, int button = SDL_BUTTON_LEFT) {
    return Ev{Do::Up, x, y, button, 0, nullptr};
}
Ev Wh(int x, int y, int steps) {
    return Ev{Do::Wheel, x, y, steps, 0, nullptr};
}
Ev KD(SDL_Scancode sc, SDL_Keycode sym) {
    return Ev{Do::KeyDown, 0, 0, sc, sym, nullptr};
}
Ev KR(SDL_Scancode sc, SDL_Keycode sym) {
    return Ev{Do::KeyRepeat, 0, 0, sc, sym, nullptr};
}
Ev KU(SDL_Scancode sc, SDL_Keycode sym) {
    return Ev{Do::KeyUp, 0, 0, sc, sym, nullptr};
}
Ev T(const char* utf8) {
    return Ev{Do::Text, 0, 0, 0, 0, utf8};
}
Ev W(int event) {
    return Ev{Do::WinEvent, 0, 0, event, 0, nullptr};
}
Ev Wait(int ms) {
    return Ev{Do::Advance, 0, 0, ms, 0, nullptr};
}
Ev Cap() {
    return Ev{Do::Capture, 0, 0, 0, 0, nullptr};
}
Ev Rel() {
    return Ev{Do::Release, 0, 0, 0, 0, nullptr};
}
Ev FocusChild() {
    return Ev{Do::FocusChild, 0, 0, 0, 0, nullptr};
}

enum Who { kFrame, kChild };
// Stand-ins for handles in wParam, filled in when the windows exist.
constexpr WPARAM kChildHandle = 0xC41D;
// These two values are replaced wherever they occur as an expected wParam, so no row may use them
// as an ordinary number.
constexpr WPARAM kFrameHandle = 0xF4A3;

struct Want {
    Who who;
    UINT msg;
    WPARAM w;
    LPARAM l;
};

// One scenario. Each row gets a new frame and child, and childClass decides whether the child's
// class has the double-click style. The list in want must be complete: an additional watched
// message fails the row just as a missing one does.
struct Row {
    const char* name;
    const char* childClass;
    std::vector<Ev> events;
    std::vector<Want> want;
};

// Both halves are cut to 16 bits, which is how a negative client coordinate is carried: XY(-70,
// -45) has the low word 0xFFBA and the high word 0xFFD3.
LPARAM XY(int x, int y) {
    return MAKELPARAM(x, y);
}
// The value comes in as an unsigned DWORD, so key data with the top bit set is not sign-extended
// where LPARAM is 64 bits wide: 0xC01E0001 keeps an upper half of zero.
LPARAM Bits(DWORD v) {
    return static_cast<LPARAM>(v);
}

}  // namespace

// A frame at screen (100, 50), 400 x 300, with a child at (50, 40), 100 x 80.
TEST_F(WinTest, InjectedEventsBecomeTheWin32Sequence) {
    // Events are given in frame coordinates, so the child's client position is that minus (50,
    // 40): (60, 50) gives (10, 10), and the captured (-20, -5) gives (-70, -45). Wheel positions
    // add the frame's origin instead: (60, 50) gives (160, 100). In key data the low word is the
    // repeat count, bits 16 to 23 the scan code, bit 24 the extended flag, bit 30 the previous
    // state and bit 31 the release. The double-click rows fix the limits: 300 ms and two pixels
    // still count, 500 ms or three pixels do not.
    const Row rows[] = {
        {"press and release on the child, in its client coordinates",
         kDblClass,
         {M(60, 50), D(60, 50), U(60, 50)},
         {{kChild, WM_MOUSEMOVE, 0, XY(10, 10)},
          {kChild, WM_LBUTTONDOWN, MK_LBUTTON, XY(10, 10)},
          {kChild, WM_LBUTTONUP, 0, XY(10, 10)}}},
        {"press on the frame beside the child",
         kDblClass,
         {D(10, 20), U(10, 20)},
         {{kFrame, WM_LBUTTONDOWN, MK_LBUTTON, XY(10, 20)}, {kFrame, WM_LBUTTONUP, 0, XY(10, 20)}}},
        {"the capture holder gets moves and the release outside it, even off the window",
         kDblClass,
         {D(60, 50), Cap(), M(300, 250), M(-20, -5), U(390, 290), Rel()},
         {{kChild, WM_LBUTTONDOWN, MK_LBUTTON, XY(10, 10)},
          {kChild, WM_MOUSEMOVE, MK_LBUTTON, XY(250, 210)},
          {kChild, WM_MOUSEMOVE, MK_LBUTTON, XY(-70, -45)},
          {kChild, WM_LBUTTONUP, 0, XY(340, 250)},
          {kChild, WM_CAPTURECHANGED, 0, 0}}},
        {"double click within the time and the rectangle; a third press starts again",
         kDblClass,
         {D(60, 50), U(60, 50), Wait(300), D(62, 48), U(62, 48), Wait(100), D(62, 48)},
         {{kChild, WM_LBUTTONDOWN, MK_LBUTTON, XY(10, 10)},
          {kChild, WM_LBUTTONUP, 0, XY(10, 10)},
          {kChild, WM_LBUTTONDBLCLK, MK_LBUTTON, XY(12, 8)},
          {kChild, WM_LBUTTONUP, 0, XY(12, 8)},
          {kChild, WM_LBUTTONDOWN, MK_LBUTTON, XY(12, 8)}}},
        {"a second press at the double-click time is a press",
         kDblClass,
         {D(60, 50), U(60, 50), Wait(500), D(60, 50)},
         {{kChild, WM_LBUTTONDOWN, MK_LBUTTON, XY(10, 10)},
          {kChild, WM_LBUTTONUP, 0, XY(10, 10)},
          {kChild, WM_LBUTTONDOWN, MK_LBUTTON, XY(10, 10)}}},
        {"a second press three pixels away is a press",
         kDblClass,
         {D(60, 50), U(60, 50), Wait(10), D(63, 50)},
         {{kChild, WM_LBUTTONDOWN, MK_LBUTTON, XY(10, 10)},
          {kChild, WM_LBUTTONUP, 0, XY(10, 10)},
          {kChild, WM_LBUTTONDOWN, MK_LBUTTON, XY(13, 10)}}},
        {"a second press on another window is a press",
         kDblClass,
         {D(49, 40), U(49, 40), D(50, 40)},
         {{kFrame, WM_LBUTTONDOWN, MK_LBUTTON, XY(49, 40)},
          {kFrame, WM_LBUTTONUP, 0, XY(49, 40)},
          {kChild, WM_LBUTTONDOWN, MK_LBUTTON, XY(0, 0)}}},
        {"a class without the double-click style gets two presses",
         kPlainClass,
         {D(60, 50), U(60, 50), Wait(10), D(60, 50)},
         {{kChild, WM_LBUTTONDOWN, MK_LBUTTON, XY(10, 10)},
          {kChild, WM_LBUTTONUP, 0, XY(10, 10)},
          {kChild, WM_LBUTTONDOWN, MK_LBUTTON, XY(10, 10)}}},
        {"right double click; another button in between is no double click",
         kDblClass,
         {D(60, 50, SDL_BUTTON_RIGHT), U(60, 50, SDL_BUTTON_RIGHT), D(60, 50, SDL_BUTTON_RIGHT),
          U(60, 50, SDL_BUTTON_RIGHT), D(60, 50), D(60, 50, SDL_BUTTON_RIGHT), U(60, 50),
          U(60, 50, SDL_BUTTON_RIGHT)},
         {{kChild, WM_RBUTTONDOWN, MK_RBUTTON, XY(10, 10)},
          {kChild, WM_RBUTTONUP, 0, XY(10, 10)},
          {kChild, WM_RBUTTONDBLCLK, MK_RBUTTON, XY(10, 10)},
          {kChild, WM_RBUTTONUP, 0, XY(10, 10)},
          {kChild, WM_LBUTTONDOWN, MK_LBUTTON, XY(10, 10)},
          {kChild, WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, XY(10, 10)},
          {kChild, WM_LBUTTONUP, MK_RBUTTON, XY(10, 10)},
          {kChild, WM_RBUTTONUP, 0, XY(10, 10)}}},
        {"wheel: screen coordinates, multiples of 120, handed on to the parent",
         kDblClass,
         {Wh(60, 50, 1), Wh(10, 10, -2)},
         {{kChild, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), XY(160, 100)},
          {kFrame, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), XY(160, 100)},
          {kFrame, WM_MOUSEWHEEL, MAKEWPARAM(0, -240), XY(110, 60)}}},
        {"keys: scan code, repeat and previous state, transition, extended keys",
         kDblClass,
         {KD(SDL_SCANCODE_A, SDLK_a), KR(SDL_SCANCODE_A, SDLK_a), KU(SDL_SCANCODE_A, SDLK_a),
          KD(SDL_SCANCODE_RCTRL, SDLK_RCTRL), KD(SDL_SCANCODE_LEFT, SDLK_LEFT), KD(SDL_SCANCODE_F5, SDLK_F5),
          KU(SDL_SCANCODE_RCTRL, SDLK_RCTRL), KU(SDL_SCANCODE_LEFT, SDLK_LEFT), KU(SDL_SCANCODE_F5, SDLK_F5)},
         {{kFrame, WM_KEYDOWN, 'A', Bits(0x001E0001)},
          {kFrame, WM_KEYDOWN, 'A', Bits(0x401E0001)},
          {kFrame, WM_KEYUP, 'A', Bits(0xC01E0001)},
          {kFrame, WM_KEYDOWN, VK_CONTROL, Bits(0x011D0001)},
          {kFrame, WM_KEYDOWN, VK_LEFT, Bits(0x014B0001)},
          {kFrame, WM_KEYDOWN, VK_F1 + 4, Bits(0x003F0001)},
          {kFrame, WM_KEYUP, VK_CONTROL, Bits(0xC11D0001)},
          {kFrame, WM_KEYUP, VK_LEFT, Bits(0xC14B0001)},
          {kFrame, WM_KEYUP, VK_F1 + 4, Bits(0xC03F0001)}}},
        {"shift and control held show in the mouse key flags",
         kDblClass,
         {KD(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT), KD(SDL_SCANCODE_LCTRL, SDLK_LCTRL), D(10, 10),
          KU(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT), KU(SDL_SCANCODE_LCTRL, SDLK_LCTRL)},
         {{kFrame, WM_KEYDOWN, VK_SHIFT, Bits(0x002A0001)},
          {kFrame, WM_KEYDOWN, VK_CONTROL, Bits(0x001D0001)},
          {kFrame, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT | MK_CONTROL, XY(10, 10)},
          {kFrame, WM_KEYUP, VK_SHIFT, Bits(0xC02A0001)},
          {kFrame, WM_KEYUP, VK_CONTROL, Bits(0xC01D0001)}}},
        {"keys and text go to the focus window",
         kDblClass,
         {FocusChild(), KD(SDL_SCANCODE_B, SDLK_b), T("b"), KU(SDL_SCANCODE_B, SDLK_b)},
         {{kFrame, WM_KILLFOCUS, kChildHandle, 0},
          {kChild, WM_SETFOCUS, kFrameHandle, 0},
          {kChild, WM_KEYDOWN, 'B', Bits(0x00300001)},
          {kChild, WM_CHAR, 'b', 1},
          {kChild, WM_KEYUP, 'B', Bits(0xC0300001)}}},
        {"a two-byte GBK character is two WM_CHAR, lead byte first",
         kDblClass,
         {T("\xe4\xbd\xa0" /* U+4F60 */), T("a\xe5\xa5\xbd" /* a, U+597D */)},
         {{kFrame, WM_CHAR, 0xC4, 1},
          {kFrame, WM_CHAR, 0xE3, 1},
          {kFrame, WM_CHAR, 'a', 1},
          {kFrame, WM_CHAR, 0xBA, 1},
          {kFrame, WM_CHAR, 0xC3, 1}}},
        {"a character GBK cannot hold is '?', never a lone lead byte",
         kDblClass,
         {T("\xf0\x9f\x98\x80" /* U+1F600 */), T("\xe2\x82\xac" /* euro: one byte in the code page */),
          T("\xff" /* not UTF-8 */)},
         {{kFrame, WM_CHAR, '?', 1}, {kFrame, WM_CHAR, '?', 1}, {kFrame, WM_CHAR, '?', 1}}},
        {"the window loses and regains the focus",
         kDblClass,
         {W(SDL_WINDOWEVENT_FOCUS_LOST), W(SDL_WINDOWEVENT_FOCUS_GAINED)},
         {{kFrame, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0},
          {kFrame, WM_KILLFOCUS, 0, 0},
          {kFrame, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), 0},
          {kFrame, WM_SETFOCUS, 0, 0}}},
        {"minimised (once) and restored by the window system",
         kDblClass,
         {W(SDL_WINDOWEVENT_MINIMIZED), W(SDL_WINDOWEVENT_MINIMIZED), W(SDL_WINDOWEVENT_RESTORED)},
         {{kFrame, WM_SIZE, SIZE_MINIMIZED, 0}, {kFrame, WM_SIZE, SIZE_RESTORED, XY(400, 300)}}},
    };
    // Only these kinds are compared, so painting, cursor and creation traffic cannot disturb a
    // row. A row that expects a message of another kind needs it added here, or it will never show
    // up in got.
    const std::vector<UINT> watched = {WM_MOUSEMOVE,   WM_LBUTTONDOWN, WM_LBUTTONUP,     WM_LBUTTONDBLCLK,
                                       WM_RBUTTONDOWN, WM_RBUTTONUP,   WM_RBUTTONDBLCLK, WM_MOUSEWHEEL,
                                       WM_KEYDOWN,     WM_KEYUP,       WM_CHAR,          WM_SETFOCUS,
                                       WM_KILLFOCUS,   WM_ACTIVATE,    WM_SIZE,          WM_CAPTURECHANGED};
    // One fake clock serves all rows and is not reset between them, so time changes only by the
    // Wait steps and the jump at the start of each row.
    CScopedFakeClock clock;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Both recorders write into this one list, which keeps the order between frame and child
        // messages, for example the frame's WM_KILLFOCUS before the child's WM_SETFOCUS.
        std::vector<RecMsg> got;
        // The windows hold pointers to these recorders, so the frame and its child are destroyed
        // at the end of the loop body, before the recorders go out of scope.
        CRecorder frameRec, childRec;
        frameRec.only = childRec.only = watched;
        HWND frame = Make(&frameRec, WS_POPUP | WS_VISIBLE, 100, 50, 400, 300);
        HWND child = Make(&childRec, WS_CHILD | WS_VISIBLE, 50, 40, 100, 80, frame, row.childClass);
        // A failure here leaves the whole test, not just this row, because the steps below cannot
        // work without both windows.
        ASSERT_TRUE(frame && child);
        // Creation and activation messages are taken out now, while no sink is set, so they do not
        // appear in front of the row's own messages.
        Pump();
        // Rows with keys or text but no FocusChild step expect the frame as receiver, so they
        // depend on this starting state.
        ASSERT_EQ(GetFocus(), frame);  // shown, so activated, so focused
        frameRec.sink = childRec.sink = &got;
        clock->AdvanceMs(10000);  // no double click with the previous row
        for (const Ev& e : row.events) {
            switch (e.what) {
                case Do::Motion:
                    // Pointer events are always pushed at the frame, as the window system knows
                    // only the top-level window. Finding the child or the capture holder is left
                    // to the layer under test.
                    PushMotion(frame, e.x, e.y);
                    break;
                case Do::Down:
                case Do::Up:
                    // Down and Up share this call and differ only in the pressed flag.
                    PushButton(frame, static_cast<Uint8>(e.code), e.what == Do::Down, e.x, e.y);
                    break;
                case Do::Wheel:
                    PushWheel(frame, e.code, e.x, e.y);
                    break;
                case Do::KeyDown:
                case Do::KeyRepeat:
                case Do::KeyUp:
                    // A repeat is pushed as a key that is down with the repeat flag set, so only
                    // KeyUp gives false for the pressed argument.
                    PushKey(frame, static_cast<SDL_Scancode>(e.code), e.sym, e.what != Do::KeyUp,
                            e.what == Do::KeyRepeat);
                    break;
                case Do::Text:
                    PushText(frame, e.text);
                    break;
                case Do::WinEvent:
                    PushWindowEvent(frame, static_cast<Uint8>(e.code));
                    break;
                case Do::Advance:
                    // The cast to an unsigned type means that Wait must not be given a negative
                    // number; it would turn into a huge step forward.
                    clock->AdvanceMs(static_cast<uint64_t>(e.code));
                    break;
                case Do::Capture:
                    // Capture is set by a direct call, as a window procedure would do it. In the
                    // capture row the press has already been delivered by then, so only the later
                    // moves and the release depend on it.
                    SetCapture(child);
                    break;
                case Do::Release:
                    ReleaseCapture();
                    break;
                case Do::FocusChild:
                    // Expected to send WM_KILLFOCUS to the frame and WM_SETFOCUS to the child,
                    // each naming the other window in wParam. That is why the expected lists need
                    // placeholder handles.
                    SetFocus(child);
                    break;
            }
            // The queue is emptied after every step, so a change of clock, capture or focus
            // affects only the events that follow it and not one still waiting.
            Pump();
        }
        // The expected list can be built only now, since it needs the real handles of this row's
        // windows.
        std::vector<RecMsg> want;
        for (const Want& w : row.want) {
            // Works on a copy because the rows are constant. Values other than the two
            // placeholders, such as 'A' or MK_LBUTTON, pass through unchanged.
            WPARAM wp = w.w;
            if (wp == kChildHandle) wp = reinterpret_cast<WPARAM>(child);
            if (wp == kFrameHandle) wp = reinterpret_cast<WPARAM>(frame);
            want.push_back(RecMsg{w.who == kFrame ? frame : child, w.msg, wp, w.l});
        }
        // A non-fatal check, so that after a mismatch the cleanup below still runs and the
        // remaining rows are tested too.
        EXPECT_EQ(got, want);
        // The row is judged, so the button releases and the destruction below no longer go into
        // got.
        frameRec.sink = childRec.sink = nullptr;
        // Leave no button held for the next row.
        for (int b : {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT})
            PushButton(frame, static_cast<Uint8>(b), false, 0, 0);
        // The releases must be processed while the frame they were pushed at still exists. Several
        // rows end with a press, for example the one with the third press.
        Pump();
        // Takes the child with it, so the child needs no call of its own.
        DestroyWindow(frame);
        Pump();
    }
}

// Windows asks for the cursor before each pointer message that is not captured.
TEST_F(WinTest, SetCursorPrecedesPointerMessagesWithoutCapture) {
    std::vector<RecMsg> got;
    CRecorder frameRec, childRec;
    // WM_CAPTURECHANGED and the button release are left out on purpose; the test is about what
    // comes directly before a move and a press.
    frameRec.only = childRec.only = {WM_SETCURSOR, WM_MOUSEMOVE, WM_LBUTTONDOWN};
    // The sink is attached before the windows exist, so the exact comparison at the end also
    // demands that creation and the first Pump bring none of these three kinds.
    frameRec.sink = childRec.sink = &got;
    HWND frame = Make(&frameRec, WS_POPUP | WS_VISIBLE, 100, 50, 400, 300);
    HWND child = Make(&childRec, WS_CHILD | WS_VISIBLE, 50, 40, 100, 80, frame);
    Pump();
    // Lies on the child at client (10, 10) with no capture set, so the cursor question must come
    // first.
    PushMotion(frame, 60, 50);
    Pump();
    // From here on the press must arrive alone, without a WM_SETCURSOR in front of it.
    SetCapture(child);
    PushButton(frame, SDL_BUTTON_LEFT, true, 70, 50);
    Pump();
    // Detached before the capture is given up and the button released, which are cleanup and not
    // part of the expected list.
    frameRec.sink = childRec.sink = nullptr;
    ReleaseCapture();
    PushButton(frame, SDL_BUTTON_LEFT, false, 70, 50);
    Pump();
    // The wParam names the window under the pointer. It is the child in both WM_SETCURSOR
    // messages, also in the one the frame receives.
    WPARAM c = reinterpret_cast<WPARAM>(child);
    // The lParam of WM_SETCURSOR holds the hit-test result in the low word and the message that
    // caused it in the high word.
    std::vector<RecMsg> want = {
        {child, WM_SETCURSOR, c, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)},
        {frame, WM_SETCURSOR, c, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)},  // the child asks its parent first
        {child, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10)},
        {child, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 10)},
    };
    EXPECT_EQ(got, want);
}

TEST_F(WinTest, KeyStateFollowsTheRetrievedMessages) {
    CRecorder rec;
    HWND frame = Make(&rec, WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    Pump();
    // The toggle state may already be on when the test starts, so later checks compare with this
    // value and do not assume that it is off.
    SHORT before = GetKeyState(VK_CAPITAL);
    PushKey(frame, SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, true);
    PushKey(frame, SDL_SCANCODE_X, SDLK_x, true);
    // GetKeyState reports a held key in the sign bit of a SHORT: negative means down, zero or more
    // means up.
    EXPECT_GE(GetKeyState('X'), 0);  // not yet retrieved
    MSG m;
    // PeekMessage is used in place of Pump to take exactly one key message, so the state between
    // the two can be looked at. The filter leaves other messages waiting, and Caps Lock comes
    // first because it was pushed first.
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
    EXPECT_LT(GetKeyState(VK_CAPITAL), 0);
    // The low bit is the toggle state; it must flip with the press.
    EXPECT_NE(GetKeyState(VK_CAPITAL) & 1, before & 1);  // toggled
    // The press of X is still in the queue, so taking out the Caps Lock message must not change
    // it.
    EXPECT_GE(GetKeyState('X'), 0);
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
    EXPECT_LT(GetKeyState('X'), 0);
    // Both keys are released so that neither counts as held in a later test.
    PushKey(frame, SDL_SCANCODE_X, SDLK_x, false);
    PushKey(frame, SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, false);
    Pump();
    EXPECT_GE(GetKeyState('X'), 0);
    EXPECT_GE(GetKeyState(VK_CAPITAL), 0);
    EXPECT_NE(GetKeyState(VK_CAPITAL) & 1, before & 1);  // stays toggled after the release
}

TEST_F(WinTest, TranslateMessageAddsControlCharactersOnly) {
    CRecorder rec;
    // The key messages themselves are filtered out, so the log holds only characters.
    rec.only = {WM_CHAR};
    HWND frame = Make(&rec, WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    Pump();
    PushKey(frame, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, true);
    PushKey(frame, SDL_SCANCODE_RETURN, SDLK_RETURN, true);
    PushKey(frame, SDL_SCANCODE_Q, SDLK_q, true);  // letters come from text input
    // Releases the three keys again. The count below is taken after these are pumped, so it also
    // shows that a release adds no character.
    for (auto [sc, sym] : {std::pair{SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE},
                           std::pair{SDL_SCANCODE_RETURN, SDLK_RETURN}, std::pair{SDL_SCANCODE_Q, SDLK_q}})
        PushKey(frame, sc, sym, false);
    Pump();
    // Fatal, since the next lines index the log. Three presses went in; Q must have added nothing.
    ASSERT_EQ(rec.log.size(), 2u);
    // Backspace gives character 8 and Return gives 13, in the order pressed.
    EXPECT_EQ(rec.log[0].wParam, 8u);
    EXPECT_EQ(rec.log[1].wParam, 13u);
}

TEST_F(WinTest, PointerPositionAndImePoint) {
    CRecorder frameRec, childRec;
    HWND frame = Make(&frameRec, WS_POPUP | WS_VISIBLE, 100, 50, 400, 300);
    HWND child = Make(&childRec, WS_CHILD | WS_VISIBLE, 50, 40, 100, 80, frame);
    Pump();
    // The frame's origin is (100, 50), so the screen position must become (100 + 7, 50 + 9) =
    // (107, 59).
    PushMotion(frame, 7, 9);
    Pump();
    POINT p;
    ASSERT_TRUE(GetCursorPos(&p));
    EXPECT_EQ(p.x, 107);
    EXPECT_EQ(p.y, 59);

    HIMC imc = ImmGetContext(child);
    ASSERT_NE(imc, nullptr);
    // The point is in the child's client coordinates and must be read back as it was set, not
    // moved to frame or screen coordinates.
    COMPOSITIONFORM form{CFS_POINT, {5, 7}, {}};
    EXPECT_TRUE(ImmSetCompositionWindow(imc, &form));
    // Starts zeroed, so the checks below can pass only if the call really fills it in.
    COMPOSITIONFORM back{};
    EXPECT_TRUE(ImmGetCompositionWindow(imc, &back));
    EXPECT_EQ(back.dwStyle, CFS_POINT);
    EXPECT_EQ(back.ptCurrentPos.x, 5);
    EXPECT_EQ(back.ptCurrentPos.y, 7);
    ImmReleaseContext(child, imc);
    // A handle that belongs to no window gives no context.
    EXPECT_EQ(ImmGetContext(UlongToHandle(0x7FFFFFF0)), nullptr);
}

TEST_F(WinTest, ClipboardTextIsGbkHereAndUtf8Outside) {
    CRecorder rec;
    HWND frame = Make(&rec, WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    Pump();
    // The size includes the terminating zero: four bytes of GBK, three of " ok" and one for the
    // end make 8.
    const char gbk[] = "\xc4\xe3\xba\xc3 ok";  // U+4F60 U+597D " ok" in GBK
    ASSERT_TRUE(OpenClipboard(frame));
    ASSERT_TRUE(EmptyClipboard());
    // GHND asks for a movable block, so its address has to come from GlobalLock.
    HGLOBAL h = GlobalAlloc(GHND, sizeof(gbk));
    memcpy(GlobalLock(h), gbk, sizeof(gbk));
    GlobalUnlock(h);
    // After success the block belongs to the clipboard, so it is not freed here.
    EXPECT_TRUE(SetClipboardData(CF_TEXT, h));
    EXPECT_TRUE(CloseClipboard());
    // SDL returns an allocated copy that the caller must give back with SDL_free.
    char* sys = SDL_GetClipboardText();
    EXPECT_EQ(std::string(sys), U8(u8"你好 ok"));
    SDL_free(sys);

    // Simulates text from another program. The four UTF-8 bytes of the first character have no GBK
    // form and must become one '?', as with typed text.
    SDL_SetClipboardText("\xf0\x9f\x98\x80x");  // U+1F600, then x
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    // The block stays the clipboard's property: it is read while the clipboard is open and never
    // freed by the reader.
    HGLOBAL got = GetClipboardData(CF_TEXT);
    ASSERT_NE(got, nullptr);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(got)), "?x");
    EXPECT_EQ(GetClipboardData(2), nullptr);  // only text
    CloseClipboard();
    EXPECT_EQ(GlobalSize(got), 0u);  // the clipboard freed it on closing
    EXPECT_FALSE(CloseClipboard());  // not open
    // The clipboard is closed at this point, so handing over a block must fail.
    HGLOBAL refused = GlobalAlloc(GPTR, 4);
    EXPECT_EQ(SetClipboardData(CF_TEXT, refused), nullptr);  // the caller keeps the block
    // GlobalFree returns null on success, which proves that the refused call did not take or free
    // the block.
    EXPECT_EQ(GlobalFree(refused), nullptr);
}
