// The scene ChatProbe shows (the side panels with chat lines, an inline
// emoticon, the emoticon panel open with its preview, and the phrase menu),
// shared with the test that checks its screenshot. Window coordinates; colours COLORREF.
#pragma once

inline constexpr int kChatProbeX = 20, kChatProbeY = 20, kChatProbeW = 640, kChatProbeH = 600;
inline constexpr unsigned kChatProbeBackground = 0x303030u;

// The side panels' rectangle: 260 x 600 from x = 360.
inline constexpr int kPanelsL = 360, kPanelsR = 620, kPanelsB = 600;
// Heights: advert 10 + 10 + 4 * 10 + 4 + 1 = 65, user list 10 + 4 + 5 * 8 = 54,
// input bar 60, so the chat box is 600 - 65 - 54 - 60 - 1 = 420 high, from y = 120.
inline constexpr int kChatTop = 120, kChatBottom = 540, kInputTop = 540;

inline constexpr unsigned kChatBackColor = 0xE8F0F8u;   // "SystemChatBox1" and "SystemChatBox2"
inline constexpr unsigned kInputBarColor = 0x806040u;   // "SystemInputBar"
inline constexpr unsigned kSmallFaceColor = 0x2060E0u;  // "vtfs微笑" in its cell
// The animated emoticon's three frames (palette entries 10, 20, 30 of the ramp palette).
inline constexpr unsigned kFaceFrameColors[3] = {0x0AF546u, 0x14EB8Cu, 0x1EE1D2u};
inline constexpr unsigned kPhraseTextColor = 0xA40755u;  // the phrases' captions

// The emoticon panel: 360 x 288, its right edge 50 left of the panels' right
// edge, its bottom on the input bar: left 210, top 252.
inline constexpr int kFaceLeft = 210, kFaceTop = 252;
