// Helpers of the window layer's tests: a recording handler, a fixture that
// runs SDL's offscreen driver and cleans up its windows, and injection of
// window-system events through SDL's own queue.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/win/Cursor.h"
#include "platform/win/Gdi.h"
#include "platform/win/WinImpl.h"
#include "platform/win/Window.h"

// One received message. The parameters are kept as raw values, so a pointer carried in lParam may
// be dead by the time the log is read.
struct RecMsg {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const RecMsg& o) const {
        return hwnd == o.hwnd && msg == o.msg && wParam == o.wParam && lParam == o.lParam;
    }
};

// googletest finds this by argument-dependent lookup when a comparison fails. The handle is
// printed before the switch to hex, and the stream is set back to decimal for whatever is printed
// next.
inline void PrintTo(const RecMsg& m, std::ostream* os) {
    *os << "{hwnd " << HandleToUlong(m.hwnd) << ", msg 0x" << std::hex << m.msg << ", w 0x" << m.wParam
        << ", l 0x" << static_cast<uintptr_t>(m.lParam) << std::dec << "}";
}

// Records what it receives (all, or the messages of 'only'), then lets
// 'answer' reply or falls back to DefWindowProc.
class CRecorder : public IWindowHandler {
public:
    LRESULT WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override {
        // The filter limits only what is recorded; 'answer' below still sees every message.
        // Recording comes first, so messages sent from inside 'answer' are logged after the one
        // that caused them.
        if (only.empty() || std::find(only.begin(), only.end(), uMsg) != only.end())
            (sink ? *sink : log).push_back(RecMsg{hWnd, uMsg, wParam, lParam});
        if (answer) {
            LRESULT r = 0;
            // A true return makes r the reply. On false, r is dropped and the default procedure
            // replies.
            if (answer(hWnd, uMsg, wParam, lParam, &r)) return r;
        }
        return DefWindowProc(hWnd, uMsg, wParam, lParam);
    }
    // Looks at log alone, as Count does, so both find nothing new while a sink is set.
    std::vector<UINT> Messages() const {
        std::vector<UINT> out;
        for (const RecMsg& m : log) out.push_back(m.msg);
        return out;
    }
    size_t Count(UINT uMsg) const {
        return static_cast<size_t>(
            std::count_if(log.begin(), log.end(), [&](const RecMsg& m) { return m.msg == uMsg; }));
    }
    std::vector<RecMsg> log;
    // Not owned; it must outlive the messages sent to each window that writes to it.
    std::vector<RecMsg>* sink = nullptr;  // shared log of several windows, in arrival order
    std::vector<UINT> only;
    std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)> answer;
};

inline constexpr const char* kDblClass = "WinTestDbl";
inline constexpr const char* kPlainClass = "WinTestPlain";

class WinTest : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        // The final 0 keeps a driver already chosen in the environment. This must run before SDL's
        // video starts, because the variable is read then.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        WNDCLASS dbl{CS_DBLCLKS, nullptr, nullptr, nullptr, nullptr, kDblClass};
        RegisterClass(&dbl);
        WNDCLASS plain{0, nullptr, nullptr, nullptr, nullptr, kPlainClass};
        RegisterClass(&plain);
    }

protected:
    void TearDown() override {
        // The tests' recorders are gone by now: detach them first.
        for (HWND h : m_made)
            if (IsWindow(h)) SetWindowHandler(h, nullptr);
        // Newest first, so children go before the parents they were made under. The check skips
        // windows the test destroyed itself.
        for (auto it = m_made.rbegin(); it != m_made.rend(); ++it)
            if (IsWindow(*it)) DestroyWindow(*it);
        m_made.clear();
        Pump();
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
        // The clip does not belong to a window, so one left set would carry over into the next
        // test.
        ClipCursor(nullptr);
    }

    // The recorder is the handler from creation on, so an 'answer' that must shape the creation
    // has to be set before this call. The handle is remembered for TearDown; a failed creation
    // returns null and is not remembered.
    HWND Make(CRecorder* rec, DWORD style, int x, int y, int w, int h, HWND parent = nullptr,
              const char* cls = kDblClass, DWORD exStyle = 0) {
        HWND hWnd = CreateWindowEx(exStyle, cls, "", style, x, y, w, h, parent, rec);
        if (hWnd) m_made.push_back(hWnd);
        return hWnd;
    }

public:
    // Dispatches everything that is waiting, including paint and due timers.
    static int Pump() {
        int n = 0;
        MSG m;
        // Ends only when nothing is waiting, so a handler that posts a new message for each one it
        // gets would keep this running for ever.
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
            ++n;
        }
        return n;
    }

    // Returns 0 for an unknown window, an id SDL gives to no window.
    static Uint32 SdlId(HWND hWnd) {
        std::lock_guard<std::mutex> lock(winimpl::S().mu);
        auto w = winimpl::FindLocked(hWnd);
        return w ? w->sdlId : 0;
    }

    // The pointer is used after the lock is released, so it is good only until its SDL window is
    // destroyed.
    static SDL_Window* SdlWindow(HWND hWnd) {
        std::lock_guard<std::mutex> lock(winimpl::S().mu);
        auto w = winimpl::FindLocked(hWnd);
        return w ? w->sdl : nullptr;
    }

    // SDL_PushEvent returns 1 when the event is queued and 0 when a filter drops it. A failed
    // ASSERT leaves this helper only; the test goes on. The window sees nothing until the queue is
    // next read.
    static void Push(SDL_Event ev) { ASSERT_EQ(SDL_PushEvent(&ev), 1) << SDL_GetError(); }

    static void PushMotion(HWND top, int x, int y) {
        SDL_Event ev{};
        ev.type = SDL_MOUSEMOTION;
        ev.motion.windowID = SdlId(top);
        ev.motion.x = x;
        ev.motion.y = y;
        Push(ev);
    }
    // The event's click count stays 0, so a double click has to be recognised from the presses
    // themselves.
    static void PushButton(HWND top, Uint8 button, bool down, int x, int y) {
        SDL_Event ev{};
        ev.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        ev.button.windowID = SdlId(top);
        ev.button.button = button;
        ev.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        ev.button.x = x;
        ev.button.y = y;
        Push(ev);
    }
    static void PushWheel(HWND top, int steps, int x, int y) {
        SDL_Event ev{};
        ev.type = SDL_MOUSEWHEEL;
        ev.wheel.windowID = SdlId(top);
        ev.wheel.y = steps;
        ev.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        ev.wheel.mouseX = x;
        ev.wheel.mouseY = y;
        Push(ev);
    }
    // Pushing an event does not change SDL's own keyboard state, and the modifier field stays 0.
    static void PushKey(HWND top, SDL_Scancode sc, SDL_Keycode sym, bool down, bool repeat = false) {
        SDL_Event ev{};
        ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        ev.key.windowID = SdlId(top);
        ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        ev.key.repeat = repeat ? 1 : 0;
        ev.key.keysym.scancode = sc;
        ev.key.keysym.sym = sym;
        Push(ev);
    }
    static void PushText(HWND top, const char* utf8) {
        SDL_Event ev{};
        ev.type = SDL_TEXTINPUT;
        ev.text.windowID = SdlId(top);
        // The event was zeroed, so the last byte stays a terminator. Longer text is cut by bytes,
        // possibly inside a character.
        strncpy(ev.text.text, utf8, sizeof(ev.text.text) - 1);
        Push(ev);
    }
    // The meaning of d1 and d2 depends on the event: for SDL_WINDOWEVENT_SIZE_CHANGED they are the
    // new width and height.
    static void PushWindowEvent(HWND top, Uint8 event, int d1 = 0, int d2 = 0) {
        SDL_Event ev{};
        ev.type = SDL_WINDOWEVENT;
        ev.window.windowID = SdlId(top);
        ev.window.event = event;
        ev.window.data1 = d1;
        ev.window.data2 = d2;
        Push(ev);
    }

protected:
    // In order of creation; handles of windows already destroyed may remain, hence the IsWindow
    // checks in TearDown.
    std::vector<HWND> m_made;
};

// UTF-8 bytes of a u8 literal (narrow literals are GBK in this build).
inline std::string U8(const char8_t* s) {
    // char8_t is a type of its own in C++20, so the bytes need a cast, not a conversion.
    return std::string(reinterpret_cast<const char*>(s));
}
