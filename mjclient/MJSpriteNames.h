// Small helpers shared by the tile sprites: whole pixels, seat positions, the
// digit pairs and screen classes of the tile pictures' names, and the state
// of the frame's side panels.
#pragma once

#include "framework/app/GameFrame.h"
#include "framework/app/GameFrameApp.h"
#include "framework/app/SplitterBar.h"

namespace mjsprite {

// A coordinate cut toward zero to a whole pixel.
inline int Cut(double d) {
    return static_cast<int>(d);
}

// One of the four seat positions of the table view.
inline bool IsPosition(int n) {
    return n >= 0 && n <= 3;
}

// A tile id that has a face (0-143).
inline bool IsFaceTile(int nTile) {
    return nTile >= 0 && nTile < 144;
}

// "02" for the side seats, "13" for the others.
inline const char* PairDigits(int nPosition) {
    return nPosition == 0 || nPosition == 2 ? "02" : "13";
}

// The large screen classes need a surface 1024 wide and a table rectangle at
// least 800 wide and more than 600 high; anything else is the small class.
inline bool IsLargeScreen(int W, const RECT& rcTable) {
    return W >= 1024 && rcTable.right - rcTable.left >= 800 && rcTable.bottom - rcTable.top > 600;
}

// The frame's side panels are open.
inline bool SidePanelsShown() {
    CGameFrameApp* pApp = CGameFrameApp::GetApp();
    CGameFrame* pFrame = pApp != nullptr ? pApp->GetGameFrame() : nullptr;
    CSplitterBar* pSplitter = pFrame != nullptr ? pFrame->GetSplitter() : nullptr;
    return pSplitter != nullptr && pSplitter->IsExpanded();
}

}  // namespace mjsprite
