// The scene UserListProbe shows (the side panels with the user list, its
// context menu open on a looker-on, and a chat holding every kind of line the
// panels write), shared with the test that checks its screenshot. Window
// coordinates; colours COLORREF.
#pragma once

inline constexpr int kListProbeX = 20, kListProbeY = 20, kListProbeW = 640, kListProbeH = 600;
inline constexpr unsigned kListProbeBackground = 0x303030u;

// The side panels: 260 x 600 from x = 360; the bars 258 wide from x = 361.
inline constexpr int kListPanelsL = 360, kListPanelsR = 620;
// Heights: advert 65 (as the chat probe's), the user list 22 + 4 + 5 * 32 = 186
// from y = 65, input bar 60: the chat box is 600 - 65 - 186 - 60 - 1 = 288 high from y = 251.
inline constexpr int kListTop = 65, kListHeaderH = 22, kListRowH = 32;
inline constexpr int kListChatTop = 251, kListChatBottom = 539;
inline constexpr int kListBarL = 361, kListBarR = 619, kListScrollW = 14, kListScrollH = 14;

inline constexpr unsigned kListHeaderColor = 0x907050u;   // "SystemUserListBar"
inline constexpr unsigned kListDivideColor = 0x10E0E0u;   // "SystemDivide"
inline constexpr unsigned kListCornerColor = 0xE010E0u;   // "滚动角"
inline constexpr unsigned kListLookOnColor = 0x2090F0u;   // "bit_LookOn"
inline constexpr unsigned kListHoverColor = 0x60C060u;    // "UserListBlock" frame 0
inline constexpr unsigned kListStripe2Color = 0xD8E8D0u;  // frame 1 (stripe 2)
inline constexpr unsigned kListStripe1Color = 0xF0F8F0u;  // frame 2 (stripe 1)
inline constexpr unsigned kListMenuColor = 0xF0F0F0u;     // the context menu's rows
inline constexpr unsigned kListChatBack = 0xFFFFFFu;      // the chat box's background

// Where the pointer opened the menu (on the looker-on's row, the fourth).
inline constexpr int kListMenuAtX = 400, kListMenuAtY = kListTop + kListHeaderH + 3 * kListRowH + 10;
