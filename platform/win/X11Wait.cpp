// The user-interface thread's sleep under X11: one poll on the X connection
// and a wake-up descriptor, so an idle loop costs one system call per wake
// and not SDL's own wait (which reads the X connection around each sleep).
#include <SDL_syswm.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "platform/win/WinImpl.h"

namespace winimpl {

namespace {

int g_wakeFd = -1;  // made once on the SDL thread, then only read and written
int g_xFd = -1;
Display* g_display = nullptr;
std::atomic<bool> g_requests{false};  // SDL was asked to do something since the last sleep

// The X server is gone (killed, or the connection broke). Nothing drawn can
// reach the player any more, so the program ends at once: Xlib's own handler
// calls exit(), whose destructors and exit handlers run while the other
// threads still hold the locks they wait on, and the process could hang
// there instead of ending.
int OnXConnectionLost(Display*) {
    static const char kLine[] = "window layer: the connection to the X server is lost; the program ends\n";
    ssize_t n = write(STDERR_FILENO, kLine, sizeof kLine - 1);
    (void)n;
    _exit(1);
}

}  // namespace

bool X11WaitReady() {
    if (g_xFd >= 0) return true;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || strcmp(driver, "x11") != 0) return false;
    SDL_Window* any = nullptr;
    {
        std::lock_guard<std::mutex> lock(S().mu);
        for (DWORD id : S().topLevel) {
            auto w = FindLocked(id);
            if (w && w->sdl) {
                any = w->sdl;
                break;
            }
        }
    }
    if (!any) return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(any, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    int wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wake < 0) return false;
    {
        std::lock_guard<std::mutex> lock(S().mu);
        g_wakeFd = wake;
    }
    g_display = info.info.x11.display;
    g_xFd = XConnectionNumber(g_display);
    XSetIOErrorHandler(OnXConnectionLost);
    return true;
}

void X11Wake() {
    if (g_wakeFd < 0) return;
    uint64_t one = 1;
    ssize_t n = write(g_wakeFd, &one, sizeof(one));
    (void)n;  // a full counter is already a wake
}

void NoteXRequests() {
    g_requests.store(true);
}

bool X11WakeInUse() {
    return g_wakeFd >= 0;
}

void X11Wait(int timeoutMs) {
    // Events Xlib has read already (a present waits for the server's reply
    // and reads what comes before it) go to SDL first, without a system call;
    // requests still in Xlib's buffer go to the server when there may be any
    // (flushing reads the connection too, so an idle loop does not).
    if (XEventsQueued(g_display, QueuedAlready) > 0) SDL_PumpEvents();
    if (g_requests.exchange(false)) XFlush(g_display);
    NoteSdlWaited();
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return;
    pollfd fds[2] = {{g_xFd, POLLIN, 0}, {g_wakeFd, POLLIN, 0}};
    if (poll(fds, 2, timeoutMs) <= 0) return;
    if (fds[1].revents & POLLIN) {
        uint64_t count;
        ssize_t n = read(g_wakeFd, &count, sizeof(count));
        (void)n;
    }
    if (fds[0].revents) SDL_PumpEvents();
}

}  // namespace winimpl
