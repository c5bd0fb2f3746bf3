#include "testsupport/ProbeWindow.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/graphics/GdiPaintModule.h"
#include "engine/objects/Scene.h"
#include "platform/win/Window.h"

// Under LeakSanitizer a probe keeps checking its own memory, but not the
// blocks fontconfig (the engine's shared font) and the session-bus library
// SDL loads for X11 keep until exit.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}

namespace mjtest {

namespace {

// Steps after the last draw pass before the frame counts as shown (the X
// server has the window mapped and exposed by then), and steps before giving up.
constexpr int kQuietSteps = 60;
constexpr int kMaxSteps = 6000;

}  // namespace

void UseProbeDisplay(const char* pszDisplay) {
    setenv("DISPLAY", pszDisplay, 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

bool CProbeWnd::Open(const char* pszTitle, const RECT& rc) {
    if (!Create(pszTitle, WS_POPUP | WS_VISIBLE, 0, rc, nullptr)) return false;
    SetAppMainWindow(GetSafeHwnd());
    return true;
}

void CProbeWnd::OnEngineTimer() {
    if (!frozen) CVantorelWnd::OnEngineTimer();
    ++steps;
}

int RunProbeWindow(CProbeWnd& wnd, const std::function<size_t()>& pixelCount, const char* pszFrameFile,
                   const char* pszReadyFile, const std::function<std::string()>& readyText) {
    auto* paint = dynamic_cast<GdiPaintModule*>(wnd.GetGameCore()->GetModule(MID_PAINT));
    if (!paint) return 4;
    DWORD passes = paint->GetDrawPassCount();
    int quietSince = 0;
    bool ready = false;
    MSG m;
    while (wnd.steps < kMaxSteps && GetMessage(&m, nullptr, 0, 0) > 0) {
        DispatchMessage(&m);
        if (paint->GetDrawPassCount() != passes) {
            passes = paint->GetDrawPassCount();
            quietSince = wnd.steps;
        }
        RECT pending;
        const bool painted = !GetUpdateRect(wnd.GetSafeHwnd(), &pending, FALSE);
        if (!ready && painted && wnd.steps - quietSince >= kQuietSteps) {
            FILE* f = fopen(pszFrameFile, "wb");
            if (!f) return 5;
            const size_t n = pixelCount();
            const bool ok = fwrite(paint->GetOutputPixels(), 4, n, f) == n;
            fclose(f);
            if (!ok) return 5;
            // Written aside and renamed, so that the test never reads it half written.
            const std::string text = readyText ? readyText() : std::string();
            const std::string part = std::string(pszReadyFile) + ".part";
            FILE* r = fopen(part.c_str(), "wb");
            if (!r) return 6;
            const bool written = fwrite(text.data(), 1, text.size(), r) == text.size();
            if (fclose(r) != 0 || !written || std::rename(part.c_str(), pszReadyFile) != 0) return 6;
            ready = true;
            wnd.frozen = true;
        }
        if (ready && access(pszReadyFile, F_OK) != 0) {
            DestroyWindow(wnd.GetSafeHwnd());
            return 0;
        }
    }
    return 7;
}

int RunProbeWindow(CProbeWnd& wnd, const char* pszFrameFile, const char* pszReadyFile,
                   const std::function<std::string()>& readyText) {
    Scene* scene = wnd.GetScene();
    if (!scene) return 4;
    return RunProbeWindow(
        wnd,
        [scene] {
            return static_cast<size_t>(scene->GetViewWidth()) * static_cast<size_t>(scene->GetViewHeight());
        },
        pszFrameFile, pszReadyFile, readyText);
}

}  // namespace mjtest
