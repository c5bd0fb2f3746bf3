// Tests of a real engine window: the window under SDL's offscreen driver on
// the fake clock and the fake audio device, with the program folder in a
// temporary folder; the message loop run a millisecond at a time; the window's
// pixels read back through the GDI.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/core/EngineUtil.h"
#include "engine/objects/Scene.h"
#include "engine/objects/VantorelWnd.h"
#include "platform/audio/FakeAudioDevice.h"
#include "platform/win/Gdi.h"
#include "platform/win/Window.h"
#include "testsupport/LogCapture.h"

namespace mjtest {

// A 32-bit DIB section (rows top-down) selected into a memory DC.
struct CWindowDib {
    CWindowDib(int w, int h) : width(w), height(h) {
        BITMAPINFO bmi{};
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = w;
        bmi.bmiHeader.biHeight = -h;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        void* p = nullptr;
        bitmap = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<DWORD*>(p);
        dc = CreateCompatibleDC(nullptr);
        old = SelectObject(dc, bitmap);
    }
    ~CWindowDib() {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    CWindowDib(const CWindowDib&) = delete;
    CWindowDib& operator=(const CWindowDib&) = delete;
    int width, height;
    HBITMAP bitmap;
    DWORD* bits;
    HDC dc;
    HGDIOBJ old;
};

class CEngineWindowTest : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }

    // Engines this test binary has started, in every test so far.
    static int& EnginesStarted() {
        static int n = 0;
        return n;
    }

protected:
    void SetUp() override { ResetProgramFolderForTests(); }

    void TearDown() override {
        m_windows.clear();  // each destroys its window and its engine
        Pump();
        ResetProgramFolderForTests();
    }

    // A visible top-level window of the engine at (0, 0).
    template <class W = CVantorelWnd>
    W* MakeWindow(int w, int h, DWORD style = WS_POPUP | WS_VISIBLE) {
        auto wnd = std::make_unique<W>();
        RECT rc{0, 0, w, h};
        if (!wnd->Create("engine", style, 0, rc, nullptr)) return nullptr;
        W* raw = wnd.get();
        m_windows.push_back(std::move(wnd));
        return raw;
    }

    void Start(CVantorelWnd* wnd, Scene* scene, ResourceModule* res = nullptr) {
        wnd->InitEngine(scene, res);
        ++EnginesStarted();
    }

    // Dispatches everything waiting (paint and due timers included).
    static int Pump() {
        int n = 0;
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
            ++n;
        }
        return n;
    }

    // The loop a millisecond at a time on the fake clock.
    void Run(DWORD ms) {
        for (DWORD i = 0; i < ms; ++i) {
            m_log->AdvanceMs(1);
            Pump();
        }
    }

    // The window's client pixels as they reached its surface (0x00RRGGBB).
    static std::vector<DWORD> WindowPixels(HWND hWnd, int w, int h) {
        CWindowDib dib(w, h);
        HDC src = GetDC(hWnd);
        BitBlt(dib.dc, 0, 0, w, h, src, 0, 0, SRCCOPY);
        ReleaseDC(hWnd, src);
        std::vector<DWORD> out(dib.bits, dib.bits + static_cast<size_t>(w) * static_cast<size_t>(h));
        for (DWORD& p : out) p &= 0xFFFFFFu;
        return out;
    }

    mjtest::CLogCapture m_log;
    CScopedFakeAudioDevice m_audio;
    std::vector<std::unique_ptr<CVantorelWnd>> m_windows;
};

}  // namespace mjtest
