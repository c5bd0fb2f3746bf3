// Bits of a table's rule option word (construction argument 5). The tile
// library takes the same word as its rule argument. Four bits are read with
// one meaning by the library and with another by the generic table; each
// reader has its own name for them.
#pragma once

#include "platform/base/WinTypes.h"

enum : DWORD {
    MJ_RULE_WILD = 0x1,                     // wild tiles, and the indicator at the far end, are in play
    MJ_RULE_WILD_NEXT = 0x2,                // the wild tile is the tile after the indicator
    MJ_RULE_SUBSTITUTE = 0x4,               // substitute tiles stand for the first wild kind's own face
    MJ_RULE_WILD_OWN_FACE = 0x8,            // a wild tile may also stand for itself
    MJ_RULE_LONG_HANDS = 0x10,              // hands of 16 tiles, else 13
    MJ_RULE_HONOR_RUNS = 0x20,              // three different winds, or the three dragons, make a run
    MJ_RULE_NO_CHI = 0x100,                 // chi is not offered
    MJ_RULE_NO_DISCARD_WIN = 0x200,         // no win on a discard
    MJ_RULE_NO_ROB_GANG_WIN = 0x400,        // no win by robbing a gang
    MJ_RULE_ROB_EXPOSED = 0x1000,           // an exposed gang may be robbed
    MJ_RULE_ROB_ADDED = 0x2000,             // an added gang may be robbed
    MJ_RULE_WILD_PAIR_NOT_ON_ROB = 0x4000,  // a pair a wild tile completes does not count when robbing
    MJ_RULE_WILD_RUNS = 0x20000,            // a seat's run of wild discards blocks claims
    MJ_RULE_MULTI_WIN = 0x40000,            // several seats may win on one discard
    MJ_RULE_LIABILITY = 0x80000,            // a seat that fed the winner three claims pays for all
    MJ_RULE_BID_CLOSES = 0x100000,          // the banker bid closes when every seat has bid
    MJ_RULE_LOW_BID = 0x200000,             // the lowest bid wins the banker bid
    MJ_RULE_SECOND_DICE = 0x10000000,       // a second pair of dice
    // Reported to the client in the seat header.
    MJ_RULE_CONCEALED_GANG_SHOWN = 0x20000000,  // the fourth tile of a concealed gang is shown
    MJ_RULE_WILD_GROUP_OFF = 0x40000000,
    MJ_RULE_SUBSTITUTE_OFF = 0x80000000,

    // The tile library's reading of four bits...
    MJ_RULE_NO_WILD_IN_SEVEN_HONORS = 0x400000,   // no wild tile fills a missing honour of seven honours
    MJ_RULE_WILD_PAIR_SELF_DRAWN = 0x1000000,     // a pair a wild tile completes counts only self-drawn
    MJ_RULE_WILD_TRIPLET_SELF_DRAWN = 0x2000000,  // a triplet two wild tiles complete counts only self-drawn
    MJ_RULE_WILD_CLOSED_SELF_DRAWN = 0x4000000,  // a closed wait a wild tile completes counts only self-drawn
    // ...and the generic table's.
    MJ_RULE_NO_SILVER_CHECKS = 0x400000,    // the round start checks no silver
    MJ_RULE_MATCH = 0x1000000,              // a match table
    MJ_RULE_DELTA_CAP = 0x2000000,          // settlements are checked against the silver-delta cap
    MJ_RULE_LOSS_CAP_PER_SEAT = 0x4000000,  // each loser's loss is capped by its own holding
};
