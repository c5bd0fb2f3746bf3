// Input state flags (INPUT_): word 4 of the InputState snapshot.
#pragma once

#include "platform/base/WinTypes.h"

enum : DWORD {
    INPUT_LBUTTON_HELD = 0x10,
    INPUT_RBUTTON_HELD = 0x20,
    INPUT_HOVER_REPORTED = 0x10000,
    INPUT_MBUTTON_HELD = 0x80000,
    INPUT_KEY_HELD = 0x100000,
};
