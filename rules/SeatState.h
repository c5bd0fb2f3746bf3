// Bits of a seat's state word (m_dwSeatState), set by the table's owner and
// by MarkSeatReady.
#pragma once

#include "platform/base/WinTypes.h"

enum : DWORD {
    SEAT_STATE_LISTED = 0x1,  // the seat list is given only when every seat has it
    SEAT_STATE_READY = 0x2,
    SEAT_STATE_AWAY = 0x8,  // its turns time out at once
    SEAT_STATE_A = 0x10,    // meaning not known: only asked by IsSeatStateA
    SEAT_STATE_AUTO_PLAY = 0x20,
    SEAT_STATE_ABSENT = SEAT_STATE_AWAY | SEAT_STATE_AUTO_PLAY,  // the client shows the seat offline
};
