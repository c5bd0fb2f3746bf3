// The scene SafeBoxProbe shows (the safe box with its balance, the withdraw
// dialog with its drop list open, the keypad with three digits typed),
// shared with the test that checks its screenshot. Window coordinates;
// colours COLORREF.
#pragma once

inline constexpr int kSafeProbeX = 10, kSafeProbeY = 10, kSafeProbeW = 1000, kSafeProbeH = 640;
inline constexpr unsigned kSafeProbeBackground = 0x303030u;

// Where the three dialogs are centred.
inline constexpr int kSafeBoxX = 250, kSafeBoxY = 220;
inline constexpr int kTakeX = 730, kTakeY = 150;
inline constexpr int kKeyPadX = 730, kKeyPadY = 470;

inline constexpr unsigned kSkinBorderColor = 0x507050u;      // frame 0 of the template
inline constexpr unsigned kSkinCentreColor = 0xE8F0E0u;      // frame 1 of the template
inline constexpr unsigned kAdvertColor = 0xD05030u;          // "保险箱广告"
inline constexpr unsigned kTransferButtonColor = 0x40B040u;  // "保险箱按钮"
inline constexpr unsigned kKeyColor = 0x4080C0u;             // "系统通知框_按钮"
inline constexpr unsigned kDropListColor = 0x2E7412u;        // the combo's drop list canvas
inline constexpr unsigned kDropListTextColor = 0xA40755u;
