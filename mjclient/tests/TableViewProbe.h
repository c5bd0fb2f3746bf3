// The scene TableViewProbe shows (the built table view with its panels out),
// shared with the test that checks its screenshot. Window coordinates.
#pragma once

inline constexpr int kTableW = 1024, kTableH = 768;
inline constexpr unsigned kTableBackground = 0x205030u;  // COLORREF

// Centres of the two panels; the volume panel is 220 x 290.
inline constexpr int kVolumePanelX = 700, kVolumePanelY = 400;
inline constexpr int kSkillPanelX = 200, kSkillPanelY = 700;
// The sliders' values in the picture.
inline constexpr int kMusicValue = 30, kEffectValue = 70;
// The switches, from the panel's top-left (where the layout puts them).
inline constexpr int kSwitchDX[2] = {57, 161};
inline constexpr int kSwitchDY = 265;
