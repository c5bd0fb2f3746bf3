// The engine window: timer ids, its size rules, the modules it loads and in
// what order, the scene's hooks, what its messages do to the engine, and a
// scene drawn through the whole path (objects, redraw, paint module, window)
// against the same pictures blitted directly.
#include "engine/objects/VantorelWnd.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/InputModule.h"
#include "engine/core/ObjectModule.h"
#include "engine/core/ResourceModule.h"
#include "engine/graphics/Blitter.h"
#include "engine/graphics/GdiPaintModule.h"
#include "engine/graphics/PictureObject.h"
#include "engine/graphics/PpsFormat.h"
#include "engine/graphics/PpsMethods.h"
#include "engine/graphics/TextObject.h"
#include "engine/objects/tests/WindowTestSupport.h"
#include "testsupport/ImageFixtures.h"

using wndtest::EngineWindowTest;
using wndtest::RecordingScene;

// fontconfig keeps a few blocks from parsing the system configuration and
// never frees them (the engine's shared font loads it); sanitized runs are
// told so. Its frames carry no frame pointers, so the library is named.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer calls this hook itself and reads one rule per line: "leak:" followed by a
    // pattern. A leak is dropped when the function, source file or module of a frame in its
    // allocation stack matches the pattern.
    return "leak:libfontconfig.so\n";
}

namespace {

// The module is looked up again on each call, so the result follows loads and unloads. It is null
// once the module is gone or is of another class, and the tests that use it directly rely on Start
// having loaded it.
GdiPaintModule* Paint(CVantorelWnd* wnd) {
    return dynamic_cast<GdiPaintModule*>(wnd->GetGameCore()->GetModule(MID_PAINT));
}
ObjectModule* Objects(CVantorelWnd* wnd) {
    return dynamic_cast<ObjectModule*>(wnd->GetGameCore()->GetModule(MID_OBJECT));
}

// Records the window's calls with the focus and capture it finds at that moment.
class RecordingInput : public InputModule {
public:
    // The handle is kept only to be compared with GetFocus and GetCapture in Note, so the window
    // must exist before the recorder is made.
    explicit RecordingInput(HWND hWnd) : m_hWnd(hWnd) {}
    // None of these overrides calls the base class, so a recorded message goes no further than the
    // calls list. The key state argument is left out of the record.
    void OnLButtonDown(LONG x, LONG y, UINT) override { Note("ldown", x, y); }
    void OnLButtonUp(LONG x, LONG y, UINT) override { Note("lup", x, y); }
    void OnLButtonDblClk(LONG x, LONG y, UINT) override { Note("ldbl", x, y); }
    void OnRButtonDown(LONG x, LONG y, UINT) override { Note("rdown", x, y); }
    void OnRButtonUp(LONG x, LONG y, UINT) override { Note("rup", x, y); }
    void OnMButtonDown(LONG x, LONG y, UINT) override { Note("mdown", x, y); }
    void OnMButtonUp(LONG x, LONG y, UINT) override { Note("mup", x, y); }
    void OnMouseMove(LONG x, LONG y, UINT) override { Note("move", x, y); }
    // The wheel delta is joined to the name without a space: -120 at (300, 400) is recorded as
    // "wheel-120 300,400".
    void OnMouseWheel(LONG x, LONG y, short delta, UINT) override {
        Note("wheel" + std::to_string(delta), x, y);
    }
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override { Key("keydown", key, repeat, flags); }
    void OnKeyUp(UINT key, UINT repeat, UINT flags) override { Key("keyup", key, repeat, flags); }
    void OnChar(UINT ch, UINT repeat, UINT flags) override { Key("char", ch, repeat, flags); }
    int OnKillFocus() override {
        calls.push_back("killfocus");
        return 0;
    }
    void OnSetCursor() override { calls.push_back("setcursor"); }

    std::vector<std::string> calls;

private:
    // Focus and capture are asked for while the window is still inside its message handler, so the
    // suffixes show what it had done before calling the module. The order is fixed, focus before
    // capture: a left press at (10, 20) gives "ldown 10,20 focus capture".
    void Note(const std::string& what, LONG x, LONG y) {
        std::string s = what + " " + std::to_string(x) + "," + std::to_string(y);
        if (GetFocus() == m_hWnd) s += " focus";
        if (GetCapture() == m_hWnd) s += " capture";
        calls.push_back(s);
    }
    // The numbers are written in decimal, so expected strings must be too: key 0x41 with repeat 1
    // and flags 0x1E becomes "keydown 65 1 30".
    void Key(const std::string& what, UINT key, UINT repeat, UINT flags) {
        calls.push_back(what + " " + std::to_string(key) + " " + std::to_string(repeat) + " " +
                        std::to_string(flags));
    }
    HWND m_hWnd;
};

// Notes the core's time at each step of its engine timer.
class CountingWnd : public CVantorelWnd {
public:
    // The time is noted before the base class runs the step. The timer test then expects a module
    // that runs in this step to carry the same time as its last run time.
    void OnEngineTimer() override {
        steps.push_back(GetGameCore()->GetTime());
        CVantorelWnd::OnEngineTimer();
    }
    std::vector<DWORD> steps;
};

// Call this after Start: it needs both the window handle and the engine's own input module to
// replace. That module is unloaded first because the recorder inherits its module id and has to be
// the one found under MID_INPUT.
RecordingInput* SwapInInputRecorder(CVantorelWnd* wnd) {
    GameCore* core = wnd->GetGameCore();
    core->UnloadModule(MID_INPUT);
    auto* rec = new RecordingInput(wnd->GetSafeHwnd());
    // Tests assert on the null result, so a recorder that was refused ends the test before a
    // message is sent.
    if (core->LoadModule(rec, TRUE, TRUE) != CORE_OK) return nullptr;
    return rec;
}

}  // namespace

// Kept first: in a run of the whole binary the first engine is this one.
TEST_F(EngineWindowTest, EachEngineTakesTheNextTimerIdFrom19840323) {
    // Read before either engine starts, because ids go on counting across the tests of one
    // process. With 0 engines started before, a gets 19840323 and b 19840324; with 5 started
    // before, a gets 19840328.
    const int before = EnginesStarted();
    CVantorelWnd* a = MakeWindow(64, 48);
    CVantorelWnd* b = MakeWindow(64, 48);
    ASSERT_TRUE(a && b);
    // Making the window alone takes no id; it stays 0 until Start.
    EXPECT_EQ(a->GetTimerId(), 0u);
    Start(a, new RecordingScene());
    Start(b, new RecordingScene());
    // The literal number can be checked only when no earlier test has started an engine. The two
    // checks after it hold in whatever order the tests run.
    if (before == 0) {
        EXPECT_EQ(a->GetTimerId(), 19840323u);
    }
    EXPECT_EQ(b->GetTimerId(), a->GetTimerId() + 1);
    EXPECT_EQ(a->GetTimerId(), kFirstEngineTimerId + static_cast<UINT_PTR>(before));

    // Each window's timer runs its own core's step.
    const DWORD aRan = Paint(a)->GetLastRunTime();
    // 20 ms covers two timer steps, and the modules run at one of any two neighbouring steps, so
    // a's paint module must have run again.
    Run(20);
    EXPECT_NE(Paint(a)->GetLastRunTime(), aRan);
    EXPECT_NE(Paint(b)->GetLastRunTime(), 0u);
}

// The engine asks for 5 ms and, as from a Win32 timer, gets a step every
// 10 ms. A module runs once more than its 10 ms interval has passed since its
// last run, so the object and paint modules run at every second step, every
// 20 ms; the step between takes the lock, moves posted records, handles the
// core's own and runs no module.
TEST_F(EngineWindowTest, TheEngineTimerStepsEvery10MsAndTheModulesRunAtEverySecondStep) {
    auto* wnd = MakeWindow<CountingWnd>(64, 48);
    ASSERT_TRUE(wnd);
    Start(wnd, new RecordingScene());
    // At least one step has to be recorded before the loop, because its first round reads steps[n
    // - 1].
    Run(40);
    ASSERT_FALSE(wnd->steps.empty());
    std::vector<DWORD> gaps;
    std::vector<int> ran;
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        const size_t n = wnd->steps.size();
        // Taken before the clock moves, so that a changed value afterwards means the object module
        // ran in exactly the step being looked at.
        const DWORD dwObjects = Objects(wnd)->GetLastRunTime();
        // The clock goes on 1 ms at a time and stops at the first new step, so each round examines
        // a single one. The limit of 40 ms lets a timer that has stopped fail the assertion below
        // instead of looping for ever.
        for (int ms = 0; ms < 40 && wnd->steps.size() == n; ++ms) Run(1);
        ASSERT_EQ(wnd->steps.size(), n + 1);
        gaps.push_back(wnd->steps[n] - wnd->steps[n - 1]);
        ran.push_back(Objects(wnd)->GetLastRunTime() != dwObjects ? 1 : 0);
        if (ran.back()) {
            // If the module last ran at time 100, the step at 110 finds 10 ms passed, which is not
            // more than 10, and passes it over. The step at 120 finds 20 ms and runs it, hence a
            // distance of 20.
            EXPECT_EQ(Objects(wnd)->GetLastRunTime() - dwObjects, 20u);
            EXPECT_EQ(Objects(wnd)->GetLastRunTime(), wnd->steps[n]);
        }
        EXPECT_EQ(Paint(wnd)->GetLastRunTime(), Objects(wnd)->GetLastRunTime());
    }
    EXPECT_EQ(gaps, std::vector<DWORD>(12, 10u));
    // Each step is compared with the one before it, since the loop may begin on either a running
    // or an idle step; only the alternation is fixed.
    for (size_t i = 1; i < ran.size(); ++i) EXPECT_NE(ran[i], ran[i - 1]) << "step " << i;
}

TEST_F(EngineWindowTest, InitEngineLoadsTheFiveModulesInOrderWithTheirFlagsAndSetsTheSceneUp) {
    CVantorelWnd* wnd = MakeWindow(320, 200);
    ASSERT_TRUE(wnd);
    auto* scene = new RecordingScene();
    Start(wnd, scene);
    GameCore* core = wnd->GetGameCore();
    // The position of a row is the load order, and the same index serves GetModuleAt and
    // GetLoadResult below. A module added or moved in the engine needs its row here at the same
    // place.
    struct Row {
        DWORD id;
        const char* name;
        bool guarded;
    } rows[] = {{MID_RESOURCE, "ResourceModule", true},
                {MID_OBJECT, "ObjectModule", false},
                {MID_PAINT, "PaintModule", true},
                {MID_MUSIC, "MusicModule", false},
                {MID_INPUT, "InputModule", true}};
    // Asserted rather than expected, so that the loop does not ask for a module past the end of
    // the list.
    ASSERT_EQ(core->GetModuleCount(), 5);
    for (int i = 0; i < 5; ++i) {
        BaseModule* m = core->GetModuleAt(i);
        ASSERT_TRUE(m);
        EXPECT_EQ(static_cast<DWORD>(m->GetModuleId()), rows[i].id) << i;
        EXPECT_STREQ(m->GetModuleName(), rows[i].name);
        EXPECT_TRUE(m->IsEnabled()) << rows[i].name;
        EXPECT_EQ(m->IsGuarded(), rows[i].guarded) << rows[i].name;
        EXPECT_EQ(wnd->GetLoadResult(i), CORE_OK) << rows[i].name;
    }
    EXPECT_TRUE(dynamic_cast<GdiPaintModule*>(core->GetModule(MID_PAINT)));
    EXPECT_EQ(core->GetIntProperty(PROP_PAINT_LOADED), 1);
    EXPECT_EQ(core->GetWindow(), wnd->GetSafeHwnd());

    // The scene is the first object, the view is the client area with its
    // centre in the middle, the scene was laid out once and drawn.
    EXPECT_EQ(wnd->GetScene(), scene);
    EXPECT_EQ(scene->GetId(), 1u);
    EXPECT_EQ(scene->layouts, 1);
    RECT view;
    Objects(wnd)->GetViewRect(&view);
    EXPECT_EQ(view.left, 0);
    EXPECT_EQ(view.top, 0);
    EXPECT_EQ(view.right, 320);
    EXPECT_EQ(view.bottom, 200);
    EXPECT_EQ(Paint(wnd)->GetViewWidth(), 320);
    EXPECT_EQ(Paint(wnd)->GetViewHeight(), 200);
    // The test has not advanced the clock itself, so this one pass belongs to the start of the
    // engine.
    EXPECT_EQ(Paint(wnd)->GetDrawPassCount(), 1u);

    const std::vector<std::string> log = m_log.Lines("GameRun.log");
    // The lines read below go up to index 3, so a shorter log must end the test here.
    ASSERT_GE(log.size(), 4u);
    EXPECT_NE(log[0].find("GameCore Start"), std::string::npos);
    EXPECT_NE(log[3].find("GDI PaintModule Load!"), std::string::npos);
}

TEST_F(EngineWindowTest, AModuleThatCannotLoadIsLeftOutAndTheRestRun) {
    // This has to be set before Start, which is where the music module tries to initialise.
    m_audio->bInitResult = FALSE;  // no sound device: the music module does not initialise
    CVantorelWnd* wnd = MakeWindow(64, 48);
    ASSERT_TRUE(wnd);
    Start(wnd, new RecordingScene());
    // Load results keep the place of the attempt, while the module list closes the gap. After
    // music fails in slot 3, input still has its result in slot 4 but is found at module index 3.
    const int want[5] = {CORE_OK, CORE_OK, CORE_OK, CORE_INIT_FAILED, CORE_OK};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(wnd->GetLoadResult(i), want[i]) << i;
    GameCore* core = wnd->GetGameCore();
    EXPECT_EQ(core->GetModuleCount(), 4);
    EXPECT_EQ(core->GetModule(MID_MUSIC), nullptr);
    EXPECT_EQ(static_cast<DWORD>(core->GetModuleAt(3)->GetModuleId()), MID_INPUT);
    Run(150);  // the input module runs every 100 ms
    EXPECT_NE(core->GetModule(MID_INPUT)->GetLastRunTime(), 0u);
}

TEST_F(EngineWindowTest, TheMusicModulePlaysTheResourceModulesSounds) {
    CVantorelWnd* wnd = MakeWindow(64, 48);
    ASSERT_TRUE(wnd);
    auto* res = new ResourceModule();
    NameKey key;
    const char wave[] = "RIFF-not-decoded-by-the-fake";
    // sizeof counts the closing NUL, so 29 bytes are stored for the 28 characters. The comparison
    // below uses the same length and would fail with a plain strlen.
    res->AddMemory(&key, "ding.wav", wave, sizeof wave);
    Start(wnd, new RecordingScene(), res);
    auto* music = dynamic_cast<MusicModule*>(wnd->GetGameCore()->GetModule(MID_MUSIC));
    ASSERT_TRUE(music);
    // A sound that was started answers with a non-zero value; an unknown name, tried at the end of
    // the test, answers 0.
    EXPECT_NE(music->PlaySound("ding.wav", 1, nullptr), 0u);
    ASSERT_EQ(m_audio->channels.size(), 1u);
    const auto& bytes = m_audio->channels.begin()->second.bytes;
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), std::string(wave, sizeof wave));
    EXPECT_EQ(music->PlaySound("missing.wav", 1, nullptr), 0u);
}

TEST_F(EngineWindowTest, SizeMessagesReachTheEngineOnlyWhenTheSizeIsNewAndUsable) {
    CVantorelWnd* wnd = MakeWindow(200, 100);
    ASSERT_TRUE(wnd);
    auto* scene = new RecordingScene();
    Start(wnd, scene);
    HWND h = wnd->GetSafeHwnd();
    struct Case {
        const char* what;
        int cx, cy;
        int wantW, wantH;
        int layouts;  // OnLayout calls it causes
    } cases[] = {
        {"a new size", 300, 150, 300, 150, 1},
        {"the kept size again", 300, 150, 300, 150, 0},
        {"zero width", 0, 150, 300, 150, 0},
        {"zero height", 300, 0, 300, 150, 0},
        {"wider than a bitmap may be", kMaxViewSide + 1, 10, 300, 150, 0},
        {"more pixels than a buffer may hold", 16000, 16000, 300, 150, 0},
        {"only the height changes", 300, 151, 300, 151, 1},
    };
    // The rows build on each other, because one window goes through them in order. After the first
    // row the kept size is 300 x 150, and each refused size must leave just that in place until
    // the last row changes the height to 151.
    for (const Case& c : cases) {
        const int before = scene->layouts;
        // WM_SIZE carries the width in the low word of lParam and the height in the high word: 300
        // x 150 is 0x0096012C. Masking each side to 16 bits keeps a large width from spilling into
        // the height.
        SendMessage(
            h, WM_SIZE, SIZE_RESTORED,
            static_cast<LPARAM>(static_cast<DWORD>(c.cx & 0xFFFF) | static_cast<DWORD>(c.cy & 0xFFFF) << 16));
        // The size is held in three places, the window, the paint module and the object module's
        // view, and a refused size must leave the three of them in agreement.
        EXPECT_EQ(wnd->GetViewWidth(), c.wantW) << c.what;
        EXPECT_EQ(wnd->GetViewHeight(), c.wantH) << c.what;
        EXPECT_EQ(Paint(wnd)->GetViewWidth(), c.wantW) << c.what;
        EXPECT_EQ(Paint(wnd)->GetViewHeight(), c.wantH) << c.what;
        RECT view;
        Objects(wnd)->GetViewRect(&view);
        EXPECT_EQ(view.right - view.left, c.wantW) << c.what;
        EXPECT_EQ(view.bottom - view.top, c.wantH) << c.what;
        // Counted as a difference, since the scene was already laid out when the engine started
        // and by earlier rows.
        EXPECT_EQ(scene->layouts - before, c.layouts) << c.what;
    }
}

TEST_F(EngineWindowTest, ASizeBeforeTheEngineIsKeptForItsStart) {
    CVantorelWnd* wnd = MakeWindow(120, 80);
    ASSERT_TRUE(wnd);
    // Sized while no module is loaded: only kept.
    SendMessage(wnd->GetSafeHwnd(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(90, 60));
    EXPECT_EQ(wnd->GetViewWidth(), 90);
    Start(wnd, new RecordingScene());
    // The window was made 120 x 80, so finding 90 x 60 here shows that the engine starts from the
    // size last kept and not from the one at creation.
    EXPECT_EQ(Paint(wnd)->GetViewWidth(), 90);
    EXPECT_EQ(Paint(wnd)->GetViewHeight(), 60);
}

TEST_F(EngineWindowTest, ALeftPressTakesFocusAndCaptureBeforeTheInputModuleSeesIt) {
    CVantorelWnd* wnd = MakeWindow(100, 100);
    ASSERT_TRUE(wnd);
    Start(wnd, new RecordingScene());
    HWND h = wnd->GetSafeHwnd();
    // Start may leave the window with focus, so both are given up first. The suffixes in the
    // record can then come only from the messages sent below.
    SetFocus(nullptr);
    ReleaseCapture();
    RecordingInput* input = SwapInInputRecorder(wnd);
    ASSERT_TRUE(input);
    SendMessage(h, WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(5, 6));
    SendMessage(h, WM_MBUTTONUP, 0, MAKELPARAM(5, 6));
    SendMessage(h, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(7, 8));
    SendMessage(h, WM_RBUTTONUP, 0, MAKELPARAM(7, 8));
    SendMessage(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 20));
    SendMessage(h, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(11, 22));
    SendMessage(h, WM_LBUTTONUP, 0, MAKELPARAM(12, 24));
    SendMessage(h, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(12, 24));
    const std::vector<std::string> want = {
        "mdown 5,6",  // the middle button takes neither
        "mup 5,6",
        "rdown 7,8 capture",  // the right button only the capture
        "rup 7,8",            // given back before the release is seen
        "ldown 10,20 focus capture",
        "move 11,22 focus capture",
        "lup 12,24 focus",
        "ldbl 12,24 focus",
    };
    // Comparing the whole list also checks the order and that no message was reported twice.
    EXPECT_EQ(input->calls, want);
}

TEST_F(EngineWindowTest, WheelAndKeysReachTheInputModuleWithTheirParts) {
    CVantorelWnd* wnd = MakeWindow(100, 100);
    ASSERT_TRUE(wnd);
    Start(wnd, new RecordingScene());
    HWND h = wnd->GetSafeHwnd();
    SetFocus(nullptr);
    RecordingInput* input = SwapInInputRecorder(wnd);
    ASSERT_TRUE(input);
    // The delta travels in the high word of wParam and has to come back signed, as -120 and not
    // 65416.
    SendMessage(h, WM_MOUSEWHEEL, MAKEWPARAM(0, -120), MAKELPARAM(300, 400));
    // The low word of lParam is the repeat count, here 1, and the high word goes on as the flags:
    // 0x001E is 30. In the key release below the high word is 0xC01E, which is 49182.
    SendMessage(h, WM_KEYDOWN, 0x41, 0x001E0001);
    SendMessage(h, WM_CHAR, 0xC4, 0x001E0001);
    SendMessage(h, WM_KEYUP, 0x41, static_cast<LPARAM>(0xC01E0001u));
    SendMessage(h, WM_SETCURSOR, reinterpret_cast<WPARAM>(h), MAKELPARAM(HTCLIENT, 0));
    SendMessage(h, WM_KILLFOCUS, 0, 0);
    const std::vector<std::string> want = {
        "wheel-120 300,400", "keydown 65 1 30", "char 196 1 30", "keyup 65 1 49182", "setcursor", "killfocus",
    };
    EXPECT_EQ(input->calls, want);
}

TEST_F(EngineWindowTest, WithoutAnInputModuleTheInputMessagesArePassedOver) {
    CVantorelWnd* wnd = MakeWindow(100, 100);
    ASSERT_TRUE(wnd);
    Start(wnd, new RecordingScene());
    ASSERT_EQ(wnd->GetGameCore()->UnloadModule(MID_INPUT), CORE_OK);
    HWND h = wnd->GetSafeHwnd();
    SetFocus(nullptr);
    ReleaseCapture();
    SendMessage(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 20));
    SendMessage(h, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(10, 20));
    // Neither press may take focus or capture when there is no input module to receive it, so both
    // stay as they were cleared above.
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(SendMessage(h, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0), 0);
}

TEST_F(EngineWindowTest, CopyDataGoesToTheSceneWhenThereIsOne) {
    CVantorelWnd* wnd = MakeWindow(100, 100);
    ASSERT_TRUE(wnd);
    HWND h = wnd->GetSafeHwnd();
    const char text[] = "hello";
    // The length includes the NUL, 6 bytes for "hello", and the scene copies by that length.
    // SendMessage returns only after the window has handled the message, so the structure and text
    // can be locals.
    COPYDATASTRUCT cds{7, sizeof text, const_cast<char*>(text)};
    // No scene yet: nothing to call.
    SendMessage(h, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
    auto* scene = new RecordingScene();
    Start(wnd, scene);
    SendMessage(h, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
    // Exactly one copy: the message sent before the scene existed was dropped and not kept for
    // later delivery.
    ASSERT_EQ(scene->copies.size(), 1u);
    EXPECT_EQ(scene->copies[0], std::string(text, sizeof text));
    EXPECT_EQ(scene->copyCodes[0], 7u);
}

TEST_F(EngineWindowTest, DestroyUnloadsTheEngineForgetsTheSceneAndStopsTheTimer) {
    CVantorelWnd* wnd = MakeWindow(100, 100);
    ASSERT_TRUE(wnd);
    Start(wnd, new RecordingScene());
    ASSERT_TRUE(wnd->GetScene());
    DestroyWindow(wnd->GetSafeHwnd());
    EXPECT_EQ(wnd->GetScene(), nullptr);
    // The window object and its core can still be asked after the Win32 window is gone; only the
    // modules have been unloaded.
    EXPECT_EQ(wnd->GetGameCore()->GetModuleCount(), 0);
    EXPECT_EQ(wnd->GetSafeHwnd(), nullptr);
    Run(20);  // no timer left to run a step on the empty core
}

TEST_F(EngineWindowTest, AWindowWithoutAPaintModuleIsStillValidatedOnPaint) {
    CVantorelWnd* wnd = MakeWindow(100, 100);
    ASSERT_TRUE(wnd);
    Start(wnd, new RecordingScene());
    wnd->GetGameCore()->UnloadModule(MID_PAINT);
    HWND h = wnd->GetSafeHwnd();
    InvalidateRect(h, nullptr, FALSE);
    Pump();
    RECT r;
    // Windows goes on producing WM_PAINT while a window has an update region. Without validation
    // the message would come back endlessly, so the region must be empty after one round of
    // messages.
    EXPECT_FALSE(GetUpdateRect(h, &r, FALSE));
}

// ---------------------------------------------------------------- the whole path

namespace {

// The window, the direct blit target and the pixel indices share this size. Row y, column x is at
// y * kW + x in each of the buffers compared.
constexpr int kW = 256;
constexpr int kH = 192;

fixtures::Bytes Bmp24() {  // 48 x 36, opaque gradient
    fixtures::Bytes bgr;
    // The largest values are 47 * 5 = 235 and 35 * 7 = 245, and the third channel runs from 200
    // down to 118, so no byte wraps and the gradient stays smooth.
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 48; ++x)
            bgr.insert(bgr.end(), {static_cast<uint8_t>(x * 5), static_cast<uint8_t>(y * 7),
                                   static_cast<uint8_t>(200 - x - y)});
    return fixtures::MakeBmp24(48, 36, bgr);
}

std::vector<BYTE> BallPps() {  // 40 x 40, a disc with a soft rim
    std::vector<DWORD> px(40 * 40);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            const double d = std::hypot(x - 19.5, y - 19.5);
            // Full alpha inside radius 14, none beyond 20, and a straight fall between: at
            // distance 17 it is 255 * 3 / 6, cut to 127. The centre 19.5 is the middle of columns
            // 0 to 39, which makes the disc symmetric.
            const int a = d < 14 ? 255 : d > 20 ? 0 : static_cast<int>(255 * (20 - d) / 6);
            // Alpha sits in the top byte with three colour bytes below it. The colour is kept even
            // where alpha is 0, and 39 * 6 = 234 still fits its byte.
            px[static_cast<size_t>(y) * 40 + x] = static_cast<DWORD>(a) << 24 |
                                                  static_cast<DWORD>(x * 6) << 16 |
                                                  static_cast<DWORD>(y * 6) << 8 | 0x40;
        }
    }
    PictureData pic;
    pic.wWidth = 40;
    pic.wHeight = 40;
    pic.wFrameCount = 1;
    pic.dwFlags = PIC_ALPHA;
    // The picture only borrows the vector's memory, so px must live until EncodePps has returned
    // and the pixels must not be freed through pic.
    pic.pPixels = reinterpret_cast<BYTE*>(px.data());
    pic.dwPixelBytes = static_cast<DWORD>(px.size() * 4);
    DWORD size = 0;
    // The encoder hands back an array that belongs to the caller; it is copied into the vector and
    // released with delete[].
    BYTE* file = EncodePps(pic, nullptr, PPS_METHOD_BEST, &size);
    std::vector<BYTE> out(file, file + size);
    delete[] file;
    return out;
}

fixtures::Bytes KeyedGif() {  // 30 x 20, index 0 transparent
    fixtures::GifFrame f;
    f.w = 30;
    f.h = 20;
    // A checkerboard of 5 x 5 squares: the one at (0, 0) is index 0 and transparent, while the
    // next, at x = 5, starts with index 45. Visible indices run from 45 to 69 in that row and
    // never reach 0, so they can't be taken for the transparent one.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            f.idx.push_back(static_cast<uint8_t>(((x / 5 + y / 5) % 2) ? 40 + x : 0));
    f.trans = 0;
    return fixtures::MakeGif(30, 20, fixtures::RampPalette(), 0, {f});
}

// One drawn object with the values given to it, kept so that BlitDirect can repeat the drawing.
// The picture pointer inside info is borrowed, so an entry is usable only while the engine still
// holds that picture.
struct Placed {
    BaseObject* obj;
    ImageInfo info;  // what is drawn: the picture and its rectangle
    int x, y, w, h;
    double angle, opacity;
    DWORD flags;
};

// Draws one entry over what the target already holds, so entries must be passed in the order the
// scene draws them. The target needs kW * kH pixels.
void BlitDirect(std::vector<DWORD>& target, const Placed& p) {
    BlitTarget t;
    t.pPixels = reinterpret_cast<BYTE*>(target.data());
    t.nWidth = kW;
    t.nHeight = kH;
    BlitGeometry g;
    g.dAngle = p.angle;
    // The object's position serves both as the place to draw and as the centre of rotation.
    g.nCenterX = g.nX = p.x;
    g.nCenterY = g.nY = p.y;
    g.nWidth = p.w;
    g.nHeight = p.h;
    g.dwFlags = p.flags;
    BlitPicture(t, g, *p.info.pPicture, p.info.nSrcX, p.info.nSrcY, p.info.nWidth, p.info.nHeight, p.opacity,
                p.info.dwBlendColor);
}

}  // namespace

TEST_F(EngineWindowTest, ASceneDrawnThroughTheWholePathEqualsTheSameBlitsCalledDirectly) {
    CVantorelWnd* wnd = MakeWindow(kW, kH);
    ASSERT_TRUE(wnd);
    auto* res = new ResourceModule();
    NameKey key;
    const fixtures::Bytes bmp = Bmp24(), gif = KeyedGif();
    const std::vector<BYTE> pps = BallPps();
    res->AddMemory(&key, "panel.bmp", bmp.data(), static_cast<DWORD>(bmp.size()));
    res->AddMemory(&key, "ball.pps", pps.data(), static_cast<DWORD>(pps.size()));
    res->AddMemory(&key, "tile.gif", gif.data(), static_cast<DWORD>(gif.size()));
    auto* scene = new RecordingScene();
    Start(wnd, scene, res);
    Run(20);

    std::vector<Placed> placed;
    // A failed ASSERT in here leaves only the lambda. The test is marked as failed but goes on,
    // with that picture missing from placed.
    auto picture = [&](const char* name, int x, int y, int w, int h, double angle, double opacity,
                       DWORD flags) {
        ImageInfo info;
        // Pictures are asked for without their extension: "panel" finds the resource added as
        // "panel.bmp".
        scene->GetImageInfo(&info, name, 0);
        ASSERT_TRUE(info.pPicture) << name;
        BaseObject* obj = scene->CreatePictureObject(&info);
        ASSERT_TRUE(obj) << name;
        obj->SetPos(x, y);
        obj->Resize(w, h);
        obj->SetAngle(angle);
        obj->SetOpacity(opacity);
        obj->AddFlags(flags);
        obj->Show();
        obj->Refresh();
        // The entry repeats exactly the values set on the object. A setting changed on one side
        // only would show up as differing pixels.
        placed.push_back(Placed{obj, info, x, y, w, h, angle, opacity, flags});
    };
    picture("panel", 40, 30, 48, 36, 0.0, 1.0, 0);                 // opaque, as it is
    picture("ball", 100, 60, 40, 40, 30.0, 1.0, 0);                // alpha, rotated
    picture("ball", 150, 100, 60, 50, 0.0, 0.5, OF_SMOOTH_SCALE);  // alpha, smooth scale, half opacity
    picture("tile", 60, 130, 45, 30, 45.0, 1.0, 0);                // colour key, palette, rotated and scaled
    picture("panel", 230, 10, 48, 36, 0.0, 1.0, 0);                // reaching out of the view
    // This ball overlaps the larger one around (150, 100), so the comparison also depends on
    // objects being drawn in the order they were made.
    picture("ball", 120, 120, 40, 40, -60.0, 1.0, OF_SMOOTH_ROTATE);
    TextObject* text = scene->CreateTextObject(120, 32, kTextObjectKey);
    ASSERT_TRUE(text);
    text->SetTextColor(0x00FFFF, 1.0);
    text->SetTextFont(16, 700, nullptr);
    text->DrawText(4, 4, "Hand 你好");
    text->SetPos(180, 160);
    text->Show();
    text->Refresh();
    ImageInfo textInfo;
    // Fetched after the text has been drawn, so the direct blit uses the text object's own
    // finished picture and glyph drawing is not part of the comparison.
    text->GetImageInfo(&textInfo);
    placed.push_back(Placed{text, textInfo, 180, 160, 120, 32, 0.0, 1.0, 0});
    // Longer than the 20 ms between module runs, so the objects shown above are drawn before the
    // output is read.
    Run(30);

    // Starts at 0, which is also what the output must hold where no object lies.
    std::vector<DWORD> want(static_cast<size_t>(kW) * kH, 0);
    for (const Placed& p : placed) BlitDirect(want, p);
    const DWORD* out = Paint(wnd)->GetOutputPixels();
    ASSERT_TRUE(out);
    size_t differ = 0;
    // Each differing pixel adds 1, and the top byte counts here as well.
    for (size_t i = 0; i < want.size(); ++i) differ += out[i] != want[i];
    EXPECT_EQ(differ, 0u) << "output pixels that differ from the direct blits";

    std::vector<DWORD> shown = WindowPixels(wnd->GetSafeHwnd(), kW, kH);
    size_t shownDiffer = 0;
    // Pixels read back from the window have no top byte, so it is masked off the wanted value:
    // 0xFF123456 is compared as 0x123456.
    for (size_t i = 0; i < want.size(); ++i) shownDiffer += shown[i] != (want[i] & 0xFFFFFFu);
    EXPECT_EQ(shownDiffer, 0u) << "window pixels that differ from the direct blits";

    // Something of every kind reached the screen.
    auto at = [&](int x, int y) { return shown[static_cast<size_t>(y) * kW + static_cast<size_t>(x)]; };
    // Two empty images would also be equal. These points, the centres of the first panel and the
    // first ball and a corner with no object, make sure that something was really drawn.
    EXPECT_NE(at(40, 30), 0u);
    EXPECT_NE(at(100, 60), 0u);
    EXPECT_EQ(at(5, 185), 0u);
}

TEST_F(EngineWindowTest, OnlyTheChangedRectanglesReachTheWindow) {
    CVantorelWnd* wnd = MakeWindow(kW, kH);
    ASSERT_TRUE(wnd);
    auto* res = new ResourceModule();
    NameKey key;
    const fixtures::Bytes bmp = Bmp24();
    res->AddMemory(&key, "panel.bmp", bmp.data(), static_cast<DWORD>(bmp.size()));
    auto* scene = new RecordingScene();
    Start(wnd, scene, res);
    ImageInfo info;
    scene->GetImageInfo(&info, "panel", 0);
    BaseObject* obj = scene->CreatePictureObject(&info);
    ASSERT_TRUE(obj);
    obj->SetPos(50, 50);
    obj->Show();
    obj->Refresh();
    Run(30);
    // Taken once the object has been drawn, as the base for the counts below.
    const DWORD passes = Paint(wnd)->GetDrawPassCount();

    // A mark painted straight onto the window, far from the object.
    HWND h = wnd->GetSafeHwnd();
    wndtest::Dib mark(10, 10);
    std::fill(mark.bits, mark.bits + 100, 0xFF123456u);
    HDC dc = GetDC(h);
    // The mark covers columns 200 to 209 and rows 150 to 159. It exists only in the window, not in
    // the paint module's output, so a repaint of that area would wipe it out.
    BitBlt(dc, 200, 150, 10, 10, mark.dc, 0, 0, SRCCOPY);
    ReleaseDC(h, dc);

    // An idle engine composes and paints nothing: the mark stays.
    Run(50);
    EXPECT_EQ(Paint(wnd)->GetDrawPassCount(), passes);
    EXPECT_EQ(WindowPixels(h, kW, kH)[150 * kW + 200], 0x123456u);

    // A move repaints the object's old and new places only: still the mark.
    obj->SetPos(60, 50);
    obj->Refresh();
    Run(30);
    // One pass deals with both the old and the new place.
    EXPECT_EQ(Paint(wnd)->GetDrawPassCount(), passes + 1);
    std::vector<DWORD> shown = WindowPixels(h, kW, kH);
    EXPECT_EQ(shown[150 * kW + 200], 0x123456u);
    EXPECT_EQ(shown[50 * kW + 60], Paint(wnd)->GetOutputPixels()[50 * kW + 60] & 0xFFFFFFu);
    // The panel is 48 wide around its position: at 50 it starts at column 26, at 60 only at column
    // 36. Column 30 was therefore covered before the move and is not covered after it.
    EXPECT_EQ(shown[50 * kW + 30], 0u);  // the old place, cleared

    // A full redraw covers it.
    Objects(wnd)->RedrawAll();
    Pump();
    EXPECT_EQ(WindowPixels(h, kW, kH)[150 * kW + 200], 0u);
}
