// The scene EngineProbe shows, shared with the test that checks its screenshot.
#pragma once

inline constexpr int kProbeX = 40, kProbeY = 30, kProbeW = 320, kProbeH = 240;
// The background the scene fills (a COLORREF) and the colour it shows as.
inline constexpr unsigned kProbeBackground = 0x604020u;
inline constexpr unsigned kProbeBackgroundRgb = 0x204060u;
// The opaque panel's top-left pixel lands here (window coordinates), in this colour.
inline constexpr int kProbePanelX = 16, kProbePanelY = 12;
inline constexpr unsigned kProbePanelRgb = 0xC80000u;
