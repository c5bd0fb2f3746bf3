// The scene SidePanelsProbe shows: the mahjong side panels of a silver room
// at the right of a 1024 x 768 window, on the score tab with the silver menu
// open. Shared with the test that checks the screenshot; window coordinates,
// colours 0xRRGGBB.
#pragma once

inline constexpr int kPanelsScreenW = 1024, kPanelsScreenH = 768;
// The panels 244 wide at the right edge: the bars 236 wide from x = 784.
inline constexpr int kPanelsLeft = 780, kPanelsRight = 1024;
inline constexpr unsigned kPanelsViewBack = 0x204020u;

inline constexpr unsigned kBarTopColour = 0x6080A0u;     // "bit_SystemBar" frame 0
inline constexpr unsigned kBarMiddleColour = 0x7090B0u;  // frame 1
inline constexpr unsigned kBarBottomColour = 0x405878u;  // frame 2, also the divider strip
inline constexpr unsigned kHistoryTitleColour = 0xC08040u;
inline constexpr unsigned kJfLineColour = 0xE0E0E0u;
inline constexpr unsigned kListHeaderColour = 0x3A6A8Au;
inline constexpr unsigned kListRowColour = 0xF4F8ECu;
inline constexpr unsigned kChatTopColour = 0xD8E4C8u;
inline constexpr unsigned kChatMiddleColour = 0xF0F4E8u;
inline constexpr unsigned kChatBottomColour = 0xC8D4B8u;
inline constexpr unsigned kInputBodyColour = 0x8AA070u;
inline constexpr unsigned kInputFrameColour = 0xFFFFF8u;
