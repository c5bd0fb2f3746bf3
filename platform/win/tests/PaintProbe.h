// The pattern PaintProbe paints, shared with the test that checks its screenshot.
#pragma once

#include <cstdint>

inline constexpr int kFrameX = 40, kFrameY = 30, kFrameW = 320, kFrameH = 240;
inline constexpr int kChildX = 60, kChildY = 50, kChildW = 120, kChildH = 80;
inline constexpr uint32_t kBandA = 0xFF2060A0u, kBandB = 0xFFE0C020u;
inline constexpr uint32_t kCheckA = 0xFF10F040u, kCheckB = 0xFFF01080u;
