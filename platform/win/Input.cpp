// Window-system events turned into Win32 messages: pointer and wheel, keys
// with their lParam bits, text as GBK WM_CHAR bytes, window events; the key
// state, the pointer position and the IME point.
#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "platform/base/Clock.h"
#include "platform/base/Gbk.h"
#include "platform/win/WinImpl.h"

namespace winimpl {

namespace {

// One row ties a physical key to its virtual key and the scan data for lParam. Scan codes repeat:
// Home and keypad 7 both have 0x47, and only ext tells them apart.
struct KeyInfo {
    SDL_Scancode sc;
    BYTE vk;
    BYTE scan;  // PC set-1 scan code
    bool ext;   // extended-key bit
};

// Letters and digits take their virtual key from the layout (keycode) below.
const KeyInfo kKeys[] = {
    {SDL_SCANCODE_A, 'A', 0x1E, false},
    {SDL_SCANCODE_B, 'B', 0x30, false},
    {SDL_SCANCODE_C, 'C', 0x2E, false},
    {SDL_SCANCODE_D, 'D', 0x20, false},
    {SDL_SCANCODE_E, 'E', 0x12, false},
    {SDL_SCANCODE_F, 'F', 0x21, false},
    {SDL_SCANCODE_G, 'G', 0x22, false},
    {SDL_SCANCODE_H, 'H', 0x23, false},
    {SDL_SCANCODE_I, 'I', 0x17, false},
    {SDL_SCANCODE_J, 'J', 0x24, false},
    {SDL_SCANCODE_K, 'K', 0x25, false},
    {SDL_SCANCODE_L, 'L', 0x26, false},
    {SDL_SCANCODE_M, 'M', 0x32, false},
    {SDL_SCANCODE_N, 'N', 0x31, false},
    {SDL_SCANCODE_O, 'O', 0x18, false},
    {SDL_SCANCODE_P, 'P', 0x19, false},
    {SDL_SCANCODE_Q, 'Q', 0x10, false},
    {SDL_SCANCODE_R, 'R', 0x13, false},
    {SDL_SCANCODE_S, 'S', 0x1F, false},
    {SDL_SCANCODE_T, 'T', 0x14, false},
    {SDL_SCANCODE_U, 'U', 0x16, false},
    {SDL_SCANCODE_V, 'V', 0x2F, false},
    {SDL_SCANCODE_W, 'W', 0x11, false},
    {SDL_SCANCODE_X, 'X', 0x2D, false},
    {SDL_SCANCODE_Y, 'Y', 0x15, false},
    {SDL_SCANCODE_Z, 'Z', 0x2C, false},
    {SDL_SCANCODE_1, '1', 0x02, false},
    {SDL_SCANCODE_2, '2', 0x03, false},
    {SDL_SCANCODE_3, '3', 0x04, false},
    {SDL_SCANCODE_4, '4', 0x05, false},
    {SDL_SCANCODE_5, '5', 0x06, false},
    {SDL_SCANCODE_6, '6', 0x07, false},
    {SDL_SCANCODE_7, '7', 0x08, false},
    {SDL_SCANCODE_8, '8', 0x09, false},
    {SDL_SCANCODE_9, '9', 0x0A, false},
    {SDL_SCANCODE_0, '0', 0x0B, false},
    {SDL_SCANCODE_RETURN, VK_RETURN, 0x1C, false},
    {SDL_SCANCODE_ESCAPE, VK_ESCAPE, 0x01, false},
    {SDL_SCANCODE_BACKSPACE, VK_BACK, 0x0E, false},
    {SDL_SCANCODE_TAB, VK_TAB, 0x0F, false},
    {SDL_SCANCODE_SPACE, VK_SPACE, 0x39, false},
    {SDL_SCANCODE_MINUS, VK_OEM_MINUS, 0x0C, false},
    {SDL_SCANCODE_EQUALS, VK_OEM_PLUS, 0x0D, false},
    {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4, 0x1A, false},
    {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6, 0x1B, false},
    {SDL_SCANCODE_BACKSLASH, VK_OEM_5, 0x2B, false},
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1, 0x27, false},
    {SDL_SCANCODE_APOSTROPHE, VK_OEM_7, 0x28, false},
    {SDL_SCANCODE_GRAVE, VK_OEM_3, 0x29, false},
    {SDL_SCANCODE_COMMA, VK_OEM_COMMA, 0x33, false},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD, 0x34, false},
    {SDL_SCANCODE_SLASH, VK_OEM_2, 0x35, false},
    {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL, 0x3A, false},
    {SDL_SCANCODE_F1, VK_F1, 0x3B, false},
    {SDL_SCANCODE_F2, VK_F1 + 1, 0x3C, false},
    {SDL_SCANCODE_F3, VK_F1 + 2, 0x3D, false},
    {SDL_SCANCODE_F4, VK_F1 + 3, 0x3E, false},
    {SDL_SCANCODE_F5, VK_F1 + 4, 0x3F, false},
    {SDL_SCANCODE_F6, VK_F1 + 5, 0x40, false},
    {SDL_SCANCODE_F7, VK_F1 + 6, 0x41, false},
    {SDL_SCANCODE_F8, VK_F1 + 7, 0x42, false},
    {SDL_SCANCODE_F9, VK_F1 + 8, 0x43, false},
    {SDL_SCANCODE_F10, VK_F1 + 9, 0x44, false},
    {SDL_SCANCODE_F11, VK_F1 + 10, 0x57, false},
    {SDL_SCANCODE_F12, VK_F1 + 11, 0x58, false},
    {SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT, 0x37, true},
    {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL, 0x46, false},
    {SDL_SCANCODE_PAUSE, VK_PAUSE, 0x45, false},
    {SDL_SCANCODE_INSERT, VK_INSERT, 0x52, true},
    {SDL_SCANCODE_HOME, VK_HOME, 0x47, true},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR, 0x49, true},
    {SDL_SCANCODE_DELETE, VK_DELETE, 0x53, true},
    {SDL_SCANCODE_END, VK_END, 0x4F, true},
    {SDL_SCANCODE_PAGEDOWN, VK_NEXT, 0x51, true},
    {SDL_SCANCODE_RIGHT, VK_RIGHT, 0x4D, true},
    {SDL_SCANCODE_LEFT, VK_LEFT, 0x4B, true},
    {SDL_SCANCODE_DOWN, VK_DOWN, 0x50, true},
    {SDL_SCANCODE_UP, VK_UP, 0x48, true},
    {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK, 0x45, true},
    {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE, 0x35, true},
    {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY, 0x37, false},
    {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT, 0x4A, false},
    {SDL_SCANCODE_KP_PLUS, VK_ADD, 0x4E, false},
    {SDL_SCANCODE_KP_ENTER, VK_RETURN, 0x1C, true},
    {SDL_SCANCODE_KP_1, VK_NUMPAD0 + 1, 0x4F, false},
    {SDL_SCANCODE_KP_2, VK_NUMPAD0 + 2, 0x50, false},
    {SDL_SCANCODE_KP_3, VK_NUMPAD0 + 3, 0x51, false},
    {SDL_SCANCODE_KP_4, VK_NUMPAD0 + 4, 0x4B, false},
    {SDL_SCANCODE_KP_5, VK_NUMPAD0 + 5, 0x4C, false},
    {SDL_SCANCODE_KP_6, VK_NUMPAD0 + 6, 0x4D, false},
    {SDL_SCANCODE_KP_7, VK_NUMPAD0 + 7, 0x47, false},
    {SDL_SCANCODE_KP_8, VK_NUMPAD0 + 8, 0x48, false},
    {SDL_SCANCODE_KP_9, VK_NUMPAD0 + 9, 0x49, false},
    {SDL_SCANCODE_KP_0, VK_NUMPAD0, 0x52, false},
    {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL, 0x53, false},
    {SDL_SCANCODE_APPLICATION, VK_APPS, 0x5D, true},
    {SDL_SCANCODE_LCTRL, VK_CONTROL, 0x1D, false},
    {SDL_SCANCODE_RCTRL, VK_CONTROL, 0x1D, true},
    {SDL_SCANCODE_LSHIFT, VK_SHIFT, 0x2A, false},
    {SDL_SCANCODE_RSHIFT, VK_SHIFT, 0x36, false},
    {SDL_SCANCODE_LALT, VK_MENU, 0x38, false},
    {SDL_SCANCODE_RALT, VK_MENU, 0x38, true},
    {SDL_SCANCODE_LGUI, VK_LWIN, 0x5B, true},
    {SDL_SCANCODE_RGUI, VK_RWIN, 0x5C, true},
};

// Null for a key outside the table; OnKey then drops the event.
const KeyInfo* FindKey(SDL_Scancode sc) {
    for (const KeyInfo& k : kKeys)
        if (k.sc == sc) return &k;
    return nullptr;
}

// SDL thread only.
BYTE g_keyState[256];  // as of the last input message retrieved (GetKeyState)
// Runs ahead of g_keyState while messages wait in a queue. In both arrays bit 0x80 means down and
// bit 1 is the toggle.
BYTE g_physical[256];  // as of the last event translated (for lParam and MK_ flags)
WPARAM g_buttons = 0;  // MK_LBUTTON, MK_RBUTTON, MK_MBUTTON as translated
// The press that a following one may complete to a double click. Button 0 matches no real button,
// so a reset value never pairs.
struct LastPress {
    int button = 0;
    DWORD hwnd = 0;
    DWORD time = 0;
    POINT pt{0, 0};
} g_last;
// Events taken from SDL during blocking waits, oldest first; NextEvent hands them out before
// anything newer.
std::deque<SDL_Event> g_stash;
size_t g_absorbed = 0;  // stash entries a blocking wait has looked at
// When the stash is full, further events are dropped, except pointer moves that can replace the
// last entry.
constexpr size_t kStashCap = 4096;

// Guarded by S().mu: the composition form per window.
std::unordered_map<DWORD, COMPOSITIONFORM> g_compForms;

// Uses the translated state, not g_keyState, so the flags fit the event being turned into a
// message now.
WPARAM MouseKeys() {
    WPARAM mk = g_buttons;
    if (g_physical[VK_SHIFT] & 0x80) mk |= MK_SHIFT;
    if (g_physical[VK_CONTROL] & 0x80) mk |= MK_CONTROL;
    return mk;
}

// Call with S().mu held. The message goes to the queue of the thread that owns the target, which
// is then woken.
void PushInputLocked(const std::shared_ptr<WindowRec>& target, const InputMsg& m) {
    target->owner->input.push_back(m);
    WakeLocked(*target->owner);
}

// The window an event of this SDL window goes to, and its client origin.
std::shared_ptr<WindowRec> TopOfEventLocked(Uint32 sdlId) {
    auto it = S().sdlWindows.find(sdlId);
    return it == S().sdlWindows.end() ? nullptr : FindLocked(it->second);
}

// Turns an event's window-relative point into a screen point, picks the target by capture or hit
// test, and queues one mouse message in the target's client coordinates.
void OnPointer(const SDL_Event& ev) {
    Uint32 sdlId;
    POINT local;
    if (ev.type == SDL_MOUSEMOTION) {
        sdlId = ev.motion.windowID;
        local = POINT{ev.motion.x, ev.motion.y};
    } else if (ev.type == SDL_MOUSEWHEEL) {
        sdlId = ev.wheel.windowID;
        local = POINT{ev.wheel.mouseX, ev.wheel.mouseY};
    } else {
        sdlId = ev.button.windowID;
        local = POINT{ev.button.x, ev.button.y};
    }
    int button = 0;
    bool down = ev.type == SDL_MOUSEBUTTONDOWN;
    if (ev.type == SDL_MOUSEBUTTONDOWN || ev.type == SDL_MOUSEBUTTONUP) {
        switch (ev.button.button) {
            case SDL_BUTTON_LEFT:
                button = 1;
                break;
            case SDL_BUTTON_RIGHT:
                button = 2;
                break;
            case SDL_BUTTON_MIDDLE:
                button = 3;
                break;
            default:
                // Other buttons leave before the button state or the cursor position is touched.
                return;
        }
    }
    std::lock_guard<std::mutex> lock(S().mu);
    auto top = TopOfEventLocked(sdlId);
    if (!top) return;
    // A window at (100, 50) with the pointer at (10, 20) inside it gives the screen point (110,
    // 70).
    POINT screen{top->rect.left + local.x, top->rect.top + local.y};
    S().cursorPos = screen;
    // Lets GetCursorPos answer from cursorPos without asking the window system.
    S().pointerInside = true;
    static const WPARAM kBit[4] = {0, MK_LBUTTON, MK_RBUTTON, MK_MBUTTON};
    // Updated before MouseKeys is read, so a press message includes its own button and a release
    // message no longer does. It also happens before a target is sought, so a press that hits no
    // window is still recorded.
    if (button) {
        if (down)
            g_buttons |= kBit[button];
        else
            g_buttons &= ~kBit[button];
    }
    DWORD capture = top->owner->capture;
    // A capture id whose window no longer exists is ignored and the hit test decides.
    bool captured = capture && FindLocked(capture);
    DWORD targetId = captured ? capture : HitTestLocked(top, local);
    auto target = FindLocked(targetId);
    if (!target) return;
    POINT origin = ScreenOriginLocked(target);
    // With capture the pointer may be outside the target, so these can be negative or larger than
    // the window.
    POINT client{screen.x - origin.x, screen.y - origin.y};
    InputMsg m;
    m.msg.hwnd = UlongToHandle(target->id);
    m.msg.time = GetTickCount();
    m.msg.pt = screen;
    if (ev.type == SDL_MOUSEWHEEL) {
        int steps = ev.wheel.y;
        if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
        // A purely horizontal scroll has y = 0 and makes no message.
        if (!steps) return;
        m.msg.message = WM_MOUSEWHEEL;
        // The high word holds the distance in units of WHEEL_DELTA (120): two notches up give 240,
        // one down gives -120.
        m.msg.wParam = MAKEWPARAM(static_cast<int>(MouseKeys()), steps * WHEEL_DELTA);
        // WM_MOUSEWHEEL carries screen coordinates, unlike the other mouse messages built below.
        m.msg.lParam = MAKELPARAM(screen.x, screen.y);
        PushInputLocked(target, m);
        return;
    }
    m.msg.wParam = MouseKeys();
    m.msg.lParam = MAKELPARAM(client.x, client.y);
    // As on Windows, a captured mouse brings no WM_SETCURSOR before its messages.
    m.setCursorFirst = !captured;
    if (!button) {
        m.msg.message = WM_MOUSEMOVE;
        PushInputLocked(target, m);
        return;
    }
    static const UINT kDown[4] = {0, WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    static const UINT kUp[4] = {0, WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
    static const UINT kDbl[4] = {0, WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK};
    static const int kVk[4] = {0, VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
    // vk and down travel with the message so that ApplyKeyState can update the button's state from
    // it.
    m.vk = kVk[button];
    m.down = down;
    if (!down) {
        m.msg.message = kUp[button];
        PushInputLocked(target, m);
        return;
    }
    // The second press of one button on one window, within the double-click
    // time and the double-click rectangle centred on the first press.
    DWORD now = m.msg.time;
    // After a first press at (100, 100), one at (102, 98) can pair and one at (103, 100) cannot.
    // The unsigned time difference stays right when the tick counter wraps.
    bool dbl = g_last.button == button && g_last.hwnd == target->id &&
               now - g_last.time < GetDoubleClickTime() && std::abs(screen.x - g_last.pt.x) <= 2 &&
               std::abs(screen.y - g_last.pt.y) <= 2;
    // A class without CS_DBLCLKS gets a second plain press instead, which is then remembered as a
    // new first press.
    if (dbl && (target->cls->style & CS_DBLCLKS)) {
        m.msg.message = kDbl[button];
        // Cleared so that a quick third press starts over as a plain press rather than making a
        // second double click.
        g_last = LastPress{};
    } else {
        m.msg.message = kDown[button];
        g_last = LastPress{button, target->id, now, screen};
    }
    PushInputLocked(target, m);
}

// Keys and characters go to the focus window of the window's thread, or to
// the top-level window itself when nothing there has the focus.
std::shared_ptr<WindowRec> KeyTargetLocked(Uint32 sdlId) {
    auto top = TopOfEventLocked(sdlId);
    if (!top) return nullptr;
    // A focus id that no longer names a window falls back to the top-level window in the same way.
    auto focus = FindLocked(top->owner->focus);
    return focus ? focus : top;
}

// Updates the physical key state first and then queues WM_KEYDOWN or WM_KEYUP for the focus
// window. The state changes even when no window takes the key, so Shift and Ctrl stay right for
// later mouse flags.
void OnKey(const SDL_Event& ev) {
    const KeyInfo* k = FindKey(ev.key.keysym.scancode);
    if (!k) return;
    int vk = k->vk;
    SDL_Keycode sym = ev.key.keysym.sym;
    // The layout's character decides the virtual key and the table keeps the scan code. On a
    // French keyboard the key at SDL_SCANCODE_Q types a, so it gives 'A' with scan 0x10. Keypad
    // digits have keycodes of their own and stay VK_NUMPAD0 and up.
    if (sym >= SDLK_a && sym <= SDLK_z) vk = 'A' + (sym - SDLK_a);
    if (sym >= SDLK_0 && sym <= SDLK_9) vk = '0' + (sym - SDLK_0);
    bool down = ev.type == SDL_KEYDOWN;
    // Must be read before the update below, as both the toggle and lParam's bit 30 need the
    // earlier state.
    bool wasDown = (g_physical[vk] & 0x80) != 0;
    if (down) {
        // The toggle flips on a fresh press only; a held key that repeats leaves it alone.
        if (!wasDown) g_physical[vk] ^= 1;
        g_physical[vk] |= 0x80;
    } else {
        g_physical[vk] &= static_cast<BYTE>(~0x80);
    }
    // Bits 0-15 are the repeat count, 16-23 the scan code and 24 the extended flag. Releasing the
    // right Ctrl key gives 1 + 0x1D0000 + 0x1000000 with bits 30 and 31 set, that is 0xC11D0001.
    DWORD bits = 1u | (static_cast<DWORD>(k->scan) << 16);
    if (k->ext) bits |= 1u << 24;
    if (!down || wasDown || ev.key.repeat) bits |= 1u << 30;  // previous state: down
    if (!down) bits |= 1u << 31;                              // transition: released
    std::lock_guard<std::mutex> lock(S().mu);
    auto target = KeyTargetLocked(ev.key.windowID);
    if (!target) return;
    InputMsg m;
    m.msg = MSG{UlongToHandle(target->id),
                down ? WM_KEYDOWN : WM_KEYUP,
                static_cast<WPARAM>(vk),
                static_cast<LPARAM>(bits),
                GetTickCount(),
                S().cursorPos,
                nullptr};
    m.vk = vk;
    m.down = down;
    PushInputLocked(target, m);
}

// UTF-8 text, one character at a time, as GBK bytes: a two-byte character is
// two WM_CHAR (lead, then trail); what GBK cannot hold, and a single byte
// above 0x7F, is '?', so a receiver never holds a lone lead byte.
void OnText(const SDL_Event& ev) {
    const char* p = ev.text.text;
    // Bounded by the array's size, so text that fills it without a terminating zero is not read
    // past its end.
    size_t len = strnlen(p, sizeof(ev.text.text));
    std::vector<BYTE> bytes;
    for (size_t i = 0; i < len;) {
        unsigned char c = static_cast<unsigned char>(p[i]);
        // The first byte tells the length: 0xE4 starts three bytes. A stray continuation byte
        // (0x80 to 0xBF) counts as one, so the loop always moves forward.
        size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        // A character cut off at the end of the text is limited to the bytes that are there.
        n = std::min(n, len - i);
        std::string gbk = Utf8ToGbk(std::string_view(p + i, n));
        i += n;
        // For example, the UTF-8 bytes E4 B8 AD become the GBK pair D6 D0 and so two messages.
        if (gbk.size() == 2 && IsGbkLead(static_cast<unsigned char>(gbk[0]))) {
            bytes.push_back(static_cast<BYTE>(gbk[0]));
            bytes.push_back(static_cast<BYTE>(gbk[1]));
        } else if (gbk.size() == 1 && static_cast<unsigned char>(gbk[0]) < 0x80) {
            // Control characters below 0x20 are left out without a '?'.
            if (static_cast<unsigned char>(gbk[0]) >= 0x20) bytes.push_back(static_cast<BYTE>(gbk[0]));
        } else {
            bytes.push_back('?');
        }
    }
    std::lock_guard<std::mutex> lock(S().mu);
    auto target = KeyTargetLocked(ev.text.windowID);
    if (!target) return;
    // The lock is held for the whole run, so nothing that is queued under it can come between a
    // lead byte and its trail byte.
    for (BYTE b : bytes) {
        InputMsg m;
        m.msg = MSG{UlongToHandle(target->id), WM_CHAR, b, 1, GetTickCount(), S().cursorPos, nullptr};
        PushInputLocked(target, m);
    }
}

// Works in two steps: the window record is brought up to date under S().mu, then the window
// procedure is called without it. Program code must not run under the lock, because it may call
// functions that take it.
void OnWindowEvent(const SDL_Event& ev) {
    DWORD id;
    UINT sizeMsgType = 0;
    bool sendSize = false;
    int cx = 0, cy = 0;
    {
        std::lock_guard<std::mutex> lock(S().mu);
        auto w = TopOfEventLocked(ev.window.windowID);
        if (!w || w->destroying) return;
        id = w->id;
        switch (ev.window.event) {
            case SDL_WINDOWEVENT_EXPOSED:
                InvalidateTreeLocked(w, true);
                return;
            case SDL_WINDOWEVENT_MOVED: {
                // The event gives the new position; both rectangles move by the same difference,
                // so their sizes and any distance between them stay.
                int dx = ev.window.data1 - w->rect.left, dy = ev.window.data2 - w->rect.top;
                OffsetRect(&w->rect, dx, dy);
                OffsetRect(&w->sdlRect, dx, dy);
                return;
            }
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESIZED:
                // SDL can report one resize with both events. The second finds the size already
                // recorded and stops here, so the program gets a single WM_SIZE.
                if (ev.window.data1 == w->Width() && ev.window.data2 == w->Height()) return;
                w->rect.right = w->rect.left + ev.window.data1;
                w->rect.bottom = w->rect.top + ev.window.data2;
                w->sdlRect = w->rect;
                InvalidateTreeLocked(w, true);
                // While minimized the new size is recorded but not announced; the restore event
                // sends it.
                sendSize = !w->iconic;
                sizeMsgType = w->zoomed ? SIZE_MAXIMIZED : SIZE_RESTORED;
                cx = w->Width();
                cy = w->Height();
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                w->sdlIconic = true;
                // Already marked minimized in the record, so WM_SIZE is not sent again.
                if (w->iconic) return;
                w->iconic = true;
                sendSize = true;
                sizeMsgType = SIZE_MINIMIZED;
                break;
            case SDL_WINDOWEVENT_MAXIMIZED:
                // Keeps the rectangle from before the change; a repeated event must not overwrite
                // it with the maximized one. WM_SIZE is left to the size events, which read
                // zoomed.
                if (!w->zoomed) w->restore = w->rect;
                w->zoomed = true;
                return;
            case SDL_WINDOWEVENT_RESTORED:
                w->sdlIconic = false;
                // Coming back from minimized leaves zoomed as it was, so a maximized window is
                // announced as SIZE_MAXIMIZED. Only a restore of a window that was not minimized
                // ends the maximized state.
                if (w->iconic) {
                    w->iconic = false;
                    InvalidateTreeLocked(w, true);
                    sendSize = true;
                    sizeMsgType = w->zoomed ? SIZE_MAXIMIZED : SIZE_RESTORED;
                    cx = w->Width();
                    cy = w->Height();
                } else {
                    w->zoomed = false;
                }
                break;
            case SDL_WINDOWEVENT_ENTER:
                S().pointerInside = true;
                return;
            case SDL_WINDOWEVENT_LEAVE:
                S().pointerInside = false;
                return;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
            case SDL_WINDOWEVENT_FOCUS_LOST:
            case SDL_WINDOWEVENT_CLOSE:
                break;
            default:
                return;
        }
    }
    // The size is 0 by 0 for a minimized window; otherwise cx and cy copied under the lock are
    // used.
    if (sendSize) CallProc(id, WM_SIZE, sizeMsgType, sizeMsgType == SIZE_MINIMIZED ? 0 : MAKELPARAM(cx, cy));
    switch (ev.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            ActivateTopLevel(id);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST: {
            bool active;
            {
                std::lock_guard<std::mutex> lock(S().mu);
                // If another of our windows has become the foreground one by now, the late loss of
                // this one must not deactivate it.
                active = S().foreground == id;
            }
            if (active) ActivateTopLevel(0);
            break;
        }
        case SDL_WINDOWEVENT_CLOSE:
            // Only asks: the window procedure decides whether the window really closes.
            SendMessage(UlongToHandle(id), WM_CLOSE, 0, 0);
            break;
        default:
            break;
    }
}

// Asking the window system costs a round of system calls. Its own wait asks
// before and after sleeping, so a loop that sleeps between messages need not
// ask again; one that stays busy asks every few retrievals.
int g_sincePump = 0;
constexpr int kPumpEvery = 3;

// Tries the stash, then SDL's own queue, and pumps the window system only when both are empty.
// False can therefore mean that it is not yet time to ask again, not that nothing has happened.
bool NextEvent(SDL_Event* ev) {
    if (!g_stash.empty()) {
        *ev = g_stash.front();
        g_stash.pop_front();
        // Removing the front moves the remaining entries down by one, so the count of examined
        // entries follows, never going below 0.
        if (g_absorbed) --g_absorbed;
        return true;
    }
    if (SDL_PeepEvents(ev, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) return true;
    // With kPumpEvery at 3, two empty tries return at once and the third pumps. Without a native
    // wait every empty try pumps.
    if (NativeWait() && ++g_sincePump < kPumpEvery) return false;
    g_sincePump = 0;
    SDL_PumpEvents();
    return SDL_PeepEvents(ev, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
}

}  // namespace

// The wait has just asked the window system, so the count of skipped pumps starts again.
void NoteSdlWaited() {
    g_sincePump = 0;
}

// Keeps an event for later translation. Wake events are left out, as they carry no input.
void StashEvent(const SDL_Event& ev) {
    if (ev.type == WakeEventType()) return;
    // A long wait keeps the pointer's last position, not its whole path.
    if (ev.type == SDL_MOUSEMOTION && g_stash.size() > g_absorbed && g_stash.back().type == SDL_MOUSEMOTION &&
        g_stash.back().motion.windowID == ev.motion.windowID) {
        g_stash.back() = ev;
        return;
    }
    if (g_stash.size() >= kStashCap) return;
    g_stash.push_back(ev);
}

// Takes at most one event and turns it into queued messages or direct calls. True means an event
// was consumed, even if it made no message, so a caller may try again; false means there was none
// to take.
bool TranslateOneEvent(const std::shared_ptr<ThreadQueue>& q) {
    SDL_Event ev;
    if (!NextEvent(&ev)) return false;
    if (ev.type == WakeEventType()) {
        // A wake that found the loop busy: the next one must be sent again.
        std::lock_guard<std::mutex> lock(S().mu);
        q->wakePending = false;
        return true;
    }
    switch (ev.type) {
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL:
            OnPointer(ev);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            OnKey(ev);
            break;
        case SDL_TEXTINPUT:
            OnText(ev);
            break;
        case SDL_WINDOWEVENT:
            OnWindowEvent(ev);
            break;
        case SDL_DISPLAYEVENT: {
            std::lock_guard<std::mutex> lock(S().mu);
            ReadDisplayLocked();
            break;
        }
        default:
            break;
    }
    return true;
}

// Empties SDL's queue during a blocking wait without translating, so no input message is made and
// no window procedure is called from here. Exposed windows are shown again at once through
// RepresentWindow; their events stay in the stash and invalidate the windows when translated
// later.
void AbsorbEvents(const std::shared_ptr<ThreadQueue>&) {
    SDL_PumpEvents();
    SDL_Event ev;
    while (SDL_PeepEvents(&ev, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) StashEvent(ev);
    // g_absorbed continues where the last call stopped, so each stashed event is examined once
    // however often the wait comes back here.
    for (; g_absorbed < g_stash.size(); ++g_absorbed) {
        const SDL_Event& e = g_stash[g_absorbed];
        if (e.type != SDL_WINDOWEVENT || e.window.event != SDL_WINDOWEVENT_EXPOSED) continue;
        DWORD id = 0;
        {
            std::lock_guard<std::mutex> lock(S().mu);
            if (auto w = TopOfEventLocked(e.window.windowID)) id = w->id;
        }
        // Called after the lock is released, with the id rather than the record.
        if (id) RepresentWindow(id);
    }
}

// Applies the same press and toggle rules as OnKey, but to the state GetKeyState reports, so it
// follows the messages and not the events. A message with vk 0 changes nothing.
void ApplyKeyState(const InputMsg& m) {
    if (!m.vk || m.vk > 255) return;
    BYTE& s = g_keyState[m.vk];
    if (m.down) {
        // Two presses of Caps Lock with a release between them take the low bit from 0 to 1 and
        // back to 0.
        if (!(s & 0x80)) s ^= 1;
        s |= 0x80;
    } else {
        s &= static_cast<BYTE>(~0x80);
    }
}

// Clears what is kept under this id, so that a window given the same id later would not inherit a
// composition form or half a double click.
void ForgetWindowInput(DWORD id) {
    std::lock_guard<std::mutex> lock(S().mu);
    g_compForms.erase(id);
    if (g_last.hwnd == id) g_last = LastPress{};
}

}  // namespace winimpl

using namespace winimpl;

SHORT GetKeyState(int nVirtKey) {
    if (nVirtKey < 0 || nVirtKey > 255) return 0;
    BYTE s = g_keyState[nVirtKey];
    // The down bit moves to bit 15, which makes the SHORT negative, and the toggle stays in bit 0:
    // a stored 0x81 returns 0x8001. An index outside 0 to 255 returns 0.
    return static_cast<SHORT>(((s & 0x80) ? 0x8000 : 0) | (s & 1));
}

BOOL GetCursorPos(LPPOINT lpPoint) {
    if (!lpPoint) return FALSE;
    bool ask;
    {
        std::lock_guard<std::mutex> lock(S().mu);
        // Decided under the lock, but SDL is asked after it is released. Other threads, which may
        // not ask SDL here, get the last recorded position.
        ask = !S().pointerInside && NativeWait() && OnSdlThread();
    }
    if (ask) {
        // Outside our windows only the window system knows.
        int x, y;
        SDL_GetGlobalMouseState(&x, &y);
        // This lock ends with its block; the next one takes the same mutex and would otherwise
        // deadlock.
        std::lock_guard<std::mutex> lock(S().mu);
        S().cursorPos = POINT{x, y};
    }
    std::lock_guard<std::mutex> lock(S().mu);
    *lpPoint = S().cursorPos;
    return TRUE;
}

HIMC ImmGetContext(HWND hWnd) {
    // The context is the window handle itself, so nothing is allocated and ImmReleaseContext has
    // nothing to free.
    return IsWindow(hWnd) ? reinterpret_cast<HIMC>(hWnd) : nullptr;
}

BOOL ImmReleaseContext(HWND, HIMC) {
    return TRUE;
}

BOOL ImmSetCompositionWindow(HIMC hIMC, const COMPOSITIONFORM* lpCompForm) {
    if (!hIMC || !lpCompForm) return FALSE;
    SDL_Rect rect{0, 0, 1, 1};
    bool apply;
    {
        std::lock_guard<std::mutex> lock(S().mu);
        auto w = FindLocked(reinterpret_cast<HWND>(hIMC));
        if (!w) return FALSE;
        // Stored whatever the style or calling thread, so ImmGetCompositionWindow returns it even
        // when SDL is not told.
        g_compForms[w->id] = *lpCompForm;
        POINT off;
        auto top = TopLevelLocked(w, &off);
        // SDL places the input rectangle relative to its own window, so a top-level window with an
        // SDL window is needed. CFS_DEFAULT is only stored.
        apply = top && top->sdl && lpCompForm->dwStyle != CFS_DEFAULT;
        if (lpCompForm->dwStyle & CFS_RECT) {
            const RECT& a = lpCompForm->rcArea;
            // The area is shifted by the window's offset within the top-level one, and an empty or
            // inverted area becomes one pixel wide or high.
            rect = SDL_Rect{off.x + a.left, off.y + a.top, std::max(1, static_cast<int>(a.right - a.left)),
                            std::max(1, static_cast<int>(a.bottom - a.top))};
        } else {
            // Offset (20, 30) and point (5, 6) give (25, 36), with the size left at 1 by 1.
            rect.x = off.x + lpCompForm->ptCurrentPos.x;
            rect.y = off.y + lpCompForm->ptCurrentPos.y;
        }
    }
    // Called outside the lock and only on the SDL thread; from another thread the form is stored
    // and the call still succeeds.
    if (apply && OnSdlThread()) {
        SDL_SetTextInputRect(&rect);
        NoteXRequests();
    }
    return TRUE;
}

BOOL ImmGetCompositionWindow(HIMC hIMC, COMPOSITIONFORM* lpCompForm) {
    if (!hIMC || !lpCompForm) return FALSE;
    std::lock_guard<std::mutex> lock(S().mu);
    // The context is the window handle, so its number is the key under which the form was stored.
    // FALSE when no form has been set for it.
    auto it = g_compForms.find(HandleToUlong(hIMC));
    if (it == g_compForms.end()) return FALSE;
    *lpCompForm = it->second;
    return TRUE;
}
