// Cursors and icons, the cursor display counter and the pointer confinement.
#include "platform/win/Cursor.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include "platform/base/Paths.h"
#include "platform/win/WinImpl.h"

namespace {

constexpr size_t kMaxCursorFile = 1 << 20;

thread_local std::string t_lastError;

// Guards everything below; taken before S().mu when both are needed.
std::mutex g_cursorMutex;
HCURSOR g_current = nullptr;
bool g_currentSet = false;  // SetCursor was called at least once
int g_showCount = 0;
bool g_clipSet = false;
RECT g_clip{0, 0, 0, 0};
SDL_Window* g_clipWindow = nullptr;
// The executable's cursors and icons stay loaded until the process ends.
std::map<WORD, HICON>& g_resourceCursors = *new std::map<WORD, HICON>();
std::map<WORD, HICON>& g_resourceIcons = *new std::map<WORD, HICON>();

PlatIcon* SystemCursor(WORD id) {
    static PlatIcon s_arrow{32512, true, {}, nullptr, false};
    static PlatIcon s_wait{32514, true, {}, nullptr, false};
    static PlatIcon s_hand{32649, true, {}, nullptr, false};
    switch (id) {
        case 32512:
            return &s_arrow;
        case 32514:
            return &s_wait;
        case 32649:
            return &s_hand;
        default:
            return nullptr;
    }
}

HICON Failed(const std::string& reason, DWORD error) {
    t_lastError = reason;
    SetLastError(error);
    return nullptr;
}

HICON LoadImageFile(const std::string& winPath, int type, bool shared) {
    std::string path = MapPathToDisk(winPath.c_str());
    std::ifstream in(path, std::ios::binary);
    if (!in) return Failed(winPath + ": cannot be opened", ERROR_FILE_NOT_FOUND);
    std::vector<uint8_t> data(kMaxCursorFile + 1);
    in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()));
    size_t n = static_cast<size_t>(in.gcount());
    if (n > kMaxCursorFile) return Failed(winPath + ": file too large", ERROR_INVALID_DATA);
    auto* icon = new PlatIcon();
    std::string reason;
    if (!ReadCurFile(data.data(), n, type, &icon->image, &reason)) {
        delete icon;
        fprintf(stderr, "window layer: %s refused: %s\n", path.c_str(), reason.c_str());
        return Failed(winPath + ": " + reason, ERROR_INVALID_DATA);
    }
    icon->bShared = shared;
    t_lastError.clear();
    return icon;
}

// "<program folder>resources\<kind>\<id>.<ext>"
std::string ResourcePath(const char* kind, WORD id, const char* ext) {
    char exe[MAX_PATH];
    DWORD n = GetModuleFileName(nullptr, exe, sizeof(exe));
    std::string folder(exe, n);
    size_t slash = folder.find_last_of('\\');
    folder = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
    return folder + "resources\\" + kind + "\\" + std::to_string(id) + ext;
}

HICON LoadResource(std::map<WORD, HICON>& cache, const char* kind, const char* ext, int type, LPCSTR name) {
    if (!IS_INTRESOURCE(name)) return Failed("named resources are not supported", ERROR_RESOURCE_NOT_FOUND);
    WORD id = static_cast<WORD>(reinterpret_cast<uintptr_t>(name));
    std::lock_guard<std::mutex> lock(g_cursorMutex);
    auto it = cache.find(id);
    if (it != cache.end()) return it->second;
    HICON icon = LoadImageFile(ResourcePath(kind, id, ext), type, true);
    if (!icon) {
        SetLastError(ERROR_RESOURCE_NOT_FOUND);
        return nullptr;
    }
    cache[id] = icon;
    return icon;
}

// SDL thread, cursor lock held.
SDL_Cursor* SdlCursor(PlatIcon* c) {
    if (!c) return nullptr;
    if (!c->bSdlTried) {
        c->bSdlTried = true;
        if (c->nSystemId) {
            SDL_SystemCursor sys = c->nSystemId == 32649   ? SDL_SYSTEM_CURSOR_HAND
                                   : c->nSystemId == 32514 ? SDL_SYSTEM_CURSOR_WAIT
                                                           : SDL_SYSTEM_CURSOR_ARROW;
            c->pSdl = SDL_CreateSystemCursor(sys);
        } else if (!c->image.pixels.empty()) {
            SDL_Surface* s =
                SDL_CreateRGBSurfaceWithFormatFrom(c->image.pixels.data(), c->image.nWidth, c->image.nHeight,
                                                   32, c->image.nWidth * 4, SDL_PIXELFORMAT_ARGB8888);
            if (s) {
                c->pSdl = SDL_CreateColorCursor(s, c->image.nHotX, c->image.nHotY);
                SDL_FreeSurface(s);
            }
        }
    }
    return c->pSdl;
}

// SDL thread, cursor lock held: the shown cursor and the confinement follow
// the layer's state.
void ApplyLocked() {
    using namespace winimpl;
    NoteXRequests();
    bool visible = g_showCount >= 0 && (g_current || !g_currentSet);
    if (g_current) {
        if (SDL_Cursor* c = SdlCursor(g_current)) SDL_SetCursor(c);
    }
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
    SDL_Window* target = nullptr;
    SDL_Rect local{0, 0, 0, 0};
    bool confine = false;
    {
        std::lock_guard<std::mutex> lock(S().mu);
        auto w = FindLocked(S().foreground);
        if (!w || !w->sdl) w = FindLocked(S().mainWindow);
        if (w && w->sdl) {
            target = w->sdl;
            if (g_clipSet) {
                RECT r{std::max(g_clip.left - w->rect.left, LONG{0}),
                       std::max(g_clip.top - w->rect.top, LONG{0}),
                       std::min(g_clip.right - w->rect.left, static_cast<LONG>(w->Width())),
                       std::min(g_clip.bottom - w->rect.top, static_cast<LONG>(w->Height()))};
                if (r.right > r.left && r.bottom > r.top) {
                    local = SDL_Rect{r.left, r.top, r.right - r.left, r.bottom - r.top};
                    confine = true;
                }
            }
        }
    }
    if (g_clipWindow && g_clipWindow != target) SDL_SetWindowMouseRect(g_clipWindow, nullptr);
    g_clipWindow = nullptr;
    if (target) {
        SDL_SetWindowMouseRect(target, confine ? &local : nullptr);
        if (confine) g_clipWindow = target;
    }
}

void ApplyIfHere() {
    if (winimpl::OnSdlThread()) ApplyLocked();
}

}  // namespace

namespace winimpl {

void ApplyCursorState() {
    std::lock_guard<std::mutex> lock(g_cursorMutex);
    ApplyIfHere();
}

}  // namespace winimpl

HCURSOR LoadCursor(HINSTANCE hInstance, LPCSTR lpCursorName) {
    if (!hInstance) {
        if (IS_INTRESOURCE(lpCursorName)) {
            if (PlatIcon* c = SystemCursor(static_cast<WORD>(reinterpret_cast<uintptr_t>(lpCursorName))))
                return c;
        }
        return Failed("no such system cursor", ERROR_RESOURCE_NOT_FOUND);
    }
    return LoadResource(g_resourceCursors, "cursors", ".cur", kCurTypeCursor, lpCursorName);
}

HCURSOR LoadCursorFromFile(LPCSTR lpFileName) {
    if (!lpFileName || !*lpFileName) return Failed("no file name", ERROR_INVALID_PARAMETER);
    return LoadImageFile(lpFileName, kCurTypeCursor, false);
}

BOOL DestroyCursor(HCURSOR hCursor) {
    if (!hCursor) return FALSE;
    if (hCursor->bShared) return TRUE;
    std::lock_guard<std::mutex> lock(g_cursorMutex);
    if (g_current == hCursor) {
        g_current = nullptr;
        ApplyIfHere();
    }
    // SDL cursors are freed on the SDL thread only; elsewhere the small SDL
    // object stays (cursors are few and long-lived).
    if (hCursor->pSdl && winimpl::OnSdlThread()) SDL_FreeCursor(hCursor->pSdl);
    delete hCursor;
    return TRUE;
}

HICON LoadIcon(HINSTANCE hInstance, LPCSTR lpIconName) {
    if (!hInstance) return Failed("no system icons", ERROR_RESOURCE_NOT_FOUND);
    return LoadResource(g_resourceIcons, "icons", ".ico", kCurTypeIcon, lpIconName);
}

const char* GetLastCursorError() {
    return t_lastError.c_str();
}

HCURSOR SetCursor(HCURSOR hCursor) {
    std::lock_guard<std::mutex> lock(g_cursorMutex);
    HCURSOR prev = g_current;
    g_current = hCursor;
    g_currentSet = true;
    if (prev != hCursor) ApplyIfHere();
    return prev;
}

HCURSOR GetCursor() {
    std::lock_guard<std::mutex> lock(g_cursorMutex);
    return g_current;
}

int ShowCursor(BOOL bShow) {
    std::lock_guard<std::mutex> lock(g_cursorMutex);
    g_showCount += bShow ? 1 : -1;
    if (g_showCount == 0 || g_showCount == -1) ApplyIfHere();
    return g_showCount;
}

BOOL ClipCursor(const RECT* lpRect) {
    RECT screen;
    {
        std::lock_guard<std::mutex> lock(winimpl::S().mu);
        screen = winimpl::S().screen;
    }
    std::lock_guard<std::mutex> lock(g_cursorMutex);
    if (lpRect) {
        RECT r{std::max(lpRect->left, screen.left), std::max(lpRect->top, screen.top),
               std::min(lpRect->right, screen.right), std::min(lpRect->bottom, screen.bottom)};
        if (r.right < r.left) r.right = r.left;
        if (r.bottom < r.top) r.bottom = r.top;
        g_clip = r;
        g_clipSet = true;
    } else {
        g_clipSet = false;
    }
    ApplyIfHere();
    return TRUE;
}

BOOL GetClipCursor(LPRECT lpRect) {
    if (!lpRect) return FALSE;
    std::lock_guard<std::mutex> lock(g_cursorMutex);
    if (g_clipSet) {
        *lpRect = g_clip;
    } else {
        std::lock_guard<std::mutex> lock2(winimpl::S().mu);
        *lpRect = winimpl::S().screen;
    }
    return TRUE;
}
