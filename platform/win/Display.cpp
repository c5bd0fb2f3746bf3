#include "platform/win/Display.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/win/WinImpl.h"

namespace winimpl {

namespace {

bool g_fake = false;  // guarded by S().mu
PlatDisplay g_fakeFirst{};
std::atomic<int> g_forcePlace{-1};

}  // namespace

void ReadDisplayLocked() {
    if (g_fake) {
        S().screen = g_fakeFirst.rcBounds;
        S().work = g_fakeFirst.rcWork;
        return;
    }
    SDL_Rect b;
    if (SDL_GetDisplayBounds(0, &b) == 0)
        S().screen = PlatClampDisplayRect(RECT{b.x, b.y, b.x + b.w, b.y + b.h});
    if (SDL_GetDisplayUsableBounds(0, &b) == 0)
        S().work = PlatClampDisplayRect(RECT{b.x, b.y, b.x + b.w, b.y + b.h});
}

}  // namespace winimpl

using namespace winimpl;

RECT PlatClampDisplayRect(const RECT& rc) {
    const LONG w = std::clamp<LONG>(rc.right - rc.left, 0, kPlatMaxWindowSide);
    const LONG h = std::clamp<LONG>(rc.bottom - rc.top, 0, kPlatMaxWindowSide);
    return RECT{rc.left, rc.top, rc.left + w, rc.top + h};
}

void PlatSetFakeDisplays(const PlatDisplay* pDisplays, int nCount) {
    const bool video = VideoRunning();
    std::lock_guard<std::mutex> lock(S().mu);
    if (pDisplays != nullptr && nCount > 0) {
        g_fake = true;
        g_fakeFirst = PlatDisplay{PlatClampDisplayRect(pDisplays[0].rcBounds),
                                  PlatClampDisplayRect(pDisplays[0].rcWork)};
        ReadDisplayLocked();
        return;
    }
    g_fake = false;
    if (video) {
        ReadDisplayLocked();
    } else {
        S().screen = RECT{0, 0, 1024, 768};
        S().work = RECT{0, 0, 1024, 768};
    }
}

BOOL PlatCanPlaceWindows() {
    const int forced = g_forcePlace.load();
    if (forced >= 0) return forced != 0 ? TRUE : FALSE;
    if (!EnsureVideo()) return TRUE;
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && std::strcmp(driver, "wayland") == 0 ? FALSE : TRUE;
}

void PlatForceCanPlaceWindows(int nAnswer) {
    g_forcePlace.store(nAnswer < 0 ? -1 : (nAnswer != 0 ? 1 : 0));
}
