/*
 * Sends fake pointer and keyboard events over its own Xlib connection. Open must succeed first:
 * until then Click does nothing, and Key and Type answer false. Key and Type both end in Press,
 * which turns a keysym into a key code and adds Shift when needed.
 */
#include "testsupport/XInput.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace mjtest {

namespace {

Display* Dpy(void* p) {
    return static_cast<Display*>(p);
}

}  // namespace

bool CXInput::Open(const std::string& display, std::string* pWhy) {
    Close();
    Display* d = XOpenDisplay(display.c_str());
    if (d == nullptr) {
        if (pWhy) *pWhy = "cannot open display " + display;
        return false;
    }
    int nEvent = 0, nError = 0, nMajor = 0, nMinor = 0;
    // Checked before m_pDisplay is set, so a stored connection is one whose server has the
    // extension.
    if (!XTestQueryExtension(d, &nEvent, &nError, &nMajor, &nMinor)) {
        XCloseDisplay(d);
        if (pWhy) *pWhy = "the X server has no test extension";
        return false;
    }
    m_pDisplay = d;
    return true;
}

void CXInput::Close() {
    if (m_pDisplay != nullptr) XCloseDisplay(Dpy(m_pDisplay));
    m_pDisplay = nullptr;
}

void CXInput::Click(int x, int y) {
    if (m_pDisplay == nullptr) return;
    Display* d = Dpy(m_pDisplay);
    // Screen -1 means the screen the pointer is on. Each XSync waits until the server has handled
    // the request, so the press lands at the new position.
    XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    XSync(d, False);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XSync(d, False);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XSync(d, False);
}

// Needs an open display; Key and Type check that before calling.
bool CXInput::Press(unsigned long keysym) {
    Display* d = Dpy(m_pDisplay);
    const KeyCode code = XKeysymToKeycode(d, static_cast<KeySym>(keysym));
    if (code == 0) return false;
    // Shifted when the key's unshifted symbol is another one (capitals, most signs).
    const bool bShift = XkbKeycodeToKeysym(d, code, 0, 0) != static_cast<KeySym>(keysym);
    const KeyCode shift = XKeysymToKeycode(d, XK_Shift_L);
    // 'A' shares its key with 'a', whose symbol is the unshifted one, so Shift is held around the
    // stroke and released after it.
    if (bShift) XTestFakeKeyEvent(d, shift, True, CurrentTime);
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    if (bShift) XTestFakeKeyEvent(d, shift, False, CurrentTime);
    XSync(d, False);
    return true;
}

bool CXInput::Key(const char* pszName) {
    if (m_pDisplay == nullptr) return false;
    const KeySym sym = XStringToKeysym(pszName);
    return sym != NoSymbol && Press(sym);
}

bool CXInput::Type(const std::string& text) {
    if (m_pDisplay == nullptr) return false;
    for (const char c : text) {
        // Printable ASCII keysyms equal their character codes.
        if (c < 0x20 || c > 0x7E || !Press(static_cast<unsigned long>(static_cast<unsigned char>(c))))
            return false;
    }
    return true;
}

}  // namespace mjtest
