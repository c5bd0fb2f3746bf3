// CMainFrame: this game's main window: the framework's frame window with a
// dialog bar that takes no room.
#pragma once

#include "framework/app/GameFrameWnd.h"

class CMainFrame : public CGameFrameWnd {
public:
    CMainFrame() = default;
    ~CMainFrame() override = default;

    // The dialog bar's window, null before the frame was created.
    HWND GetDialogBar() const { return m_hDialogBar; }

    // A link lost while the player plays a running hand is a network
    // failure: the table is cleared and rebuilt from its last state, the box
    // says so and the program starts itself again on closing, to re-enter
    // the same seat. Otherwise the framework's lost-link box.
    void OnDisconnect() override;

protected:
    // The framework's creation step, then the bar; -1 when either fails.
    int OnCreate() override;
    // The framework's creation step: -1 fails the window.
    virtual int CreateFrameParts() { return CGameFrameWnd::OnCreate(); }
    // A zero-size child of the frame (control id 141).
    virtual BOOL CreateDialogBar();

private:
    HWND m_hDialogBar = nullptr;
};
