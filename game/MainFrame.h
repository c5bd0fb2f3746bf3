// CMainFrame: this game's main window.
#pragma once

#include "framework/app/GameFrameWnd.h"

class CMainFrame : public CGameFrameWnd {
public:
    CMainFrame() = default;
    ~CMainFrame() override = default;
};
