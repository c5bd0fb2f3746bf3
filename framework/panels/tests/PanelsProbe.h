// The scene PanelsProbe shows (the five panel controls), shared with the test
// that checks its screenshot. Positions are window coordinates; colours COLORREF.
#pragma once

inline constexpr int kProbeX = 30, kProbeY = 20, kProbeW = 400, kProbeH = 260;
inline constexpr unsigned kProbeBackground = 0x403020u;

// The input frame: 30 x 24, thirds of 10 x 8, each ninth its own colour.
inline constexpr int kFrameW = 30, kFrameH = 24;
inline constexpr unsigned kFrameNinths[3][3] = {
    {0x2040C0u, 0x30A050u, 0xB03070u},
    {0x40B0B0u, 0x102030u, 0x9060F0u},
    {0x10D0E0u, 0xC08020u, 0x6010A0u},
};
inline constexpr unsigned kDropColor = 0x20C0F0u;     // the drop button's picture
inline constexpr unsigned kTrackColor = 0x5080E0u;    // the slider's track
inline constexpr unsigned kThumbColor = 0xE07040u;    // the slider's thumb
inline constexpr unsigned kFieldColor = 0xDCF0E6u;    // inside the edit fields
inline constexpr unsigned kScrollTrack = 0x808040u;   // the scroller's plain track
inline constexpr unsigned kScrollThumb = 0x808080u;   // and thumb
inline constexpr unsigned kMenuRowColor = 0xF0E8D8u;  // the popup menu's rows

// Where the controls stand (centres).
inline constexpr int kMenuX = 70, kMenuY = 60;        // 3 rows of 100 x 24
inline constexpr int kScrollX = 160, kScrollY = 130;  // 12 x 120, a third visible
inline constexpr int kSliderX = 210, kSliderY = 130;  // track 20 x 100, value 30
inline constexpr int kInputX = 320, kInputY = 40;     // 120 x 30
inline constexpr int kComboX = 320, kComboY = 110;    // 120 wide, its list open
