// Bits of the per-seat words the table's owner sets (user rights, user flags,
// user options) and of a user's own flags. Bits whose meaning is not known
// carry a letter: the owner sets them and the table only answers whether
// some seat has one.
#pragma once

#include "platform/base/WinTypes.h"

// m_dwUserRights.
enum : DWORD {
    USER_RIGHT_CLAIM_SKIP = 0x1,  // any seat with it sets the rights flag of the seat header
};

// m_dwUserFlags; the first three count when every seat at the round start has them.
enum : DWORD {
    USER_FLAG_NO_ROOM_SCALE = 0x2,  // the room parameter does not scale the silver base
    USER_FLAG_SILVER = 0x4,         // the round plays for silver
    USER_FLAG_REPORTED = 0x4000,    // reported in the seat header and the snapshot only
    USER_FLAG_MATCH = 0x100000,     // any seat with it makes a match table
    USER_FLAG_A = 0x400,
    USER_FLAG_B = 0x80000,
    USER_FLAG_C = 0x200,
};

// m_dwUserOptions.
enum : DWORD {
    USER_OPTION_NO_LEVEL_NAMES = 0x1,  // the result gets no level names
    USER_OPTION_FULL_TABLE = 0x2,      // a round needs every seat, whoever is ready
    USER_OPTION_A = 0x40,
    USER_OPTION_READY_SEATS = 0x1000,  // a round starts with the ready seats and settles on their stakes
};

// CTableUser::m_dwFlags, the user's own flags.
enum : DWORD {
    USER_OWN_AMULET = 0x1,  // the loss amulet may win back part of a loss
};
