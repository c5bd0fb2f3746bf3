// The probe window of a game frame: while the frame does not fill the work
// area its maximum is the restored size, as the game's frame window gives it.
#pragma once

#include "framework/app/GameFrame.h"
#include "platform/win/Window.h"
#include "testsupport/ProbeWindow.h"

namespace mjtest {

class CFrameProbeWnd : public CProbeWnd {
public:
    LRESULT WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override {
        if (uMsg == WM_GETMINMAXINFO)
            if (auto* pFrame = dynamic_cast<CGameFrame*>(GetScene()); pFrame && !pFrame->IsFillingWorkArea())
                reinterpret_cast<MINMAXINFO*>(lParam)->ptMaxSize =
                    POINT{pFrame->GetRestoredWidth(), pFrame->GetRestoredHeight()};
        return CVantorelWnd::WindowProc(hWnd, uMsg, wParam, lParam);
    }
};

}  // namespace mjtest
