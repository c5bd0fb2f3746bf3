// The scene AdvertProbe shows (the advert bar alone, on its advert page or on
// its score table), shared with the test that checks its screenshot. Window
// coordinates; colours COLORREF.
#pragma once

inline constexpr int kAdvProbeX = 20, kAdvProbeY = 20, kAdvProbeW = 400, kAdvProbeH = 260;
inline constexpr unsigned kAdvProbeBackground = 0x303030u;

// The bar: 200 wide from x = 100, top 20; tabs 25 high, the table 4 x 26 + 22
// = 126, the scroller 16: the view 200 x 142 from y = 45.
inline constexpr int kBarLeft = 100, kBarTop = 20, kBarW = 200, kBarH = 25 + 126 + 16;
inline constexpr int kViewTop = kBarTop + 25, kViewH = 126 + 16;

inline constexpr unsigned kAdvertTabColor = 0x2080E0u;
inline constexpr unsigned kScoreTabColor = 0x20C060u;
inline constexpr unsigned kTitleStripColor = 0xC08040u;  // "bitHistoryTitle"
