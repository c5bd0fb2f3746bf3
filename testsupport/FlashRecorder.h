// Records the flashes of the application's main window: a hidden main window
// of its own (never the foreground window, so every flash request reaches the
// window layer) and the window layer's flash hook, both put back when it goes.
#pragma once

#include <vector>

#include "platform/win/Window.h"

namespace mjtest {

class CFlashRecorder {
public:
    CFlashRecorder() {
        static const WNDCLASS kClass{0, nullptr, nullptr, nullptr, nullptr, "FlashRecorderMain"};
        RegisterClass(&kClass);
        m_hPrevious = GetAppMainWindow();
        hMain =
            CreateWindowEx(0, kClass.lpszClassName, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr);
        SetAppMainWindow(hMain);
        SetFlashWindowHook([this](HWND h) { flashed.push_back(h); });
    }
    ~CFlashRecorder() {
        SetFlashWindowHook(nullptr);
        SetAppMainWindow(m_hPrevious);
        if (hMain != nullptr) DestroyWindow(hMain);
    }
    CFlashRecorder(const CFlashRecorder&) = delete;
    CFlashRecorder& operator=(const CFlashRecorder&) = delete;

    int Count() const { return static_cast<int>(flashed.size()); }

    HWND hMain = nullptr;
    std::vector<HWND> flashed;

private:
    HWND m_hPrevious = nullptr;
};

}  // namespace mjtest
