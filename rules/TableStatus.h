// Bits of a table's status word (m_dwStatus): the generic table's, then the
// phases of a mahjong turn.
#pragma once

#include "platform/base/WinTypes.h"

enum : DWORD {
    STATUS_PLAYING = 0x1,
    STATUS_WAITING = 0x2,  // cleared whenever STATUS_PLAYING is added
    STATUS_PAUSED = 0x1000,

    STATUS_BIDDING = 0x10,     // the seats bid for the banker
    STATUS_AFTER_CHI = 0x20,   // the active seat has just made a chi
    STATUS_AFTER_PENG = 0x40,  // ... a peng
    STATUS_AFTER_GANG = 0x80,  // ... a gang
    STATUS_AFTER_MELD = STATUS_AFTER_CHI | STATUS_AFTER_PENG | STATUS_AFTER_GANG,
    STATUS_TURN = 0x100,             // the active seat may discard, gang or win
    STATUS_A = 0x200,                // meaning not known: only asked by IsNotStatusA
    STATUS_CLAIMS = 0x400,           // the other seats may claim the last discard
    STATUS_SETTLED = 0x1000000,      // the hand is over: every validation refuses
    STATUS_ROB_EXPOSED = 0x2000000,  // a pending exposed gang may be robbed
    STATUS_ROB_ADDED = 0x4000000,    // a pending added gang may be robbed
    STATUS_ROB_SPARE = 0x8000000,    // cleared with the two above; nothing sets it
    STATUS_MJ_PLAYING = STATUS_PLAYING | STATUS_TURN,
};
