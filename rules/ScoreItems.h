// One word read three ways: the score mask (rule 24) enables a hand shape or
// a scoring item, word 0 of huDetails carries the bit of every one a reading
// shows, and the win tests take the low bits as the way of the win and the
// shape bits as the one shape to try.
#pragma once

#include "platform/base/WinTypes.h"

enum : DWORD {
    // How the hand was won.
    MJ_WIN_DISCARD = 0x1,
    MJ_WIN_SELF_DRAWN = 0x2,
    MJ_WIN_ROB_GANG = 0x4,
    MJ_WIN_WAYS = MJ_WIN_DISCARD | MJ_WIN_SELF_DRAWN | MJ_WIN_ROB_GANG,
    // Whole-hand shapes.
    MJ_HU_SEVEN_PAIRS = 0x10,
    MJ_HU_THIRTEEN_APART = 0x20,
    MJ_HU_SEVEN_HONORS = 0x40,
    MJ_HU_ALL_HONORS = 0x80,
    MJ_HU_ALL_258 = 0x1000000,
    // The generic table's scoring items.
    MJ_ITEM_HEAVENLY_HAND = 0x100,
    MJ_ITEM_EARTHLY_HAND = 0x200,
    MJ_ITEM_BANKER = 0x800,
    MJ_ITEM_ALL_TRIPLETS = 0x1000,
    MJ_ITEM_ONE_SUIT = 0x2000,
    MJ_ITEM_MIXED_ONE_SUIT = 0x4000,
    MJ_ITEM_ALL_HONOURS = 0x8000,
    MJ_ITEM_NO_WILD = 0x10000,
    MJ_ITEM_WILD_AT_OWN_FACE = 0x20000,
    MJ_ITEM_THREE_WILD = 0x40000,
    MJ_ITEM_FOUR_WILD = 0x80000,
    MJ_ITEM_REPLACEMENT_WIN = 0x100000,
    MJ_ITEM_SINGLE_TILE_LEFT = 0x200000,
    MJ_ITEM_LAST_TILE = 0x400000,
    MJ_ITEM_CONCEALED_HAND = 0x10000000,
    MJ_ITEM_SINGLE_MELDED_WAIT = 0x20000000,
    // Items only this game's table marks.
    MJ_ITEM_MY_SPARE = 0x8,  // set in this game's mask; nothing reads it
    MJ_ITEM_MY_FOUR_TILES = 0x800000,
    MJ_ITEM_MY_MIXED_ONE_SUIT = 0x2000000,
    MJ_ITEM_MY_MIXED_SUITS = 0x4000000,
    MJ_ITEM_MY_GANG_FIRED = 0x8000000,
};

// Whether `ways` (a win test's int argument or record word) holds the way
// `way`.
constexpr bool MJ_HasWay(int ways, DWORD way) {
    return (static_cast<DWORD>(ways) & way) != 0;
}

// The second score mask (rule 25): the wild-run item runs with both bits.
enum : DWORD { MJ_SCORE2_WILD_RUN = 0x3 };

// This game's score mask.
constexpr DWORD MY_SCORE_MASK = MJ_WIN_WAYS | MJ_ITEM_MY_SPARE | MJ_HU_SEVEN_PAIRS | MJ_HU_ALL_HONORS |
                                MJ_ITEM_ALL_TRIPLETS | MJ_ITEM_ONE_SUIT | MJ_ITEM_NO_WILD |
                                MJ_ITEM_WILD_AT_OWN_FACE | MJ_ITEM_FOUR_WILD | MJ_ITEM_REPLACEMENT_WIN |
                                MJ_ITEM_LAST_TILE | MJ_ITEM_MY_FOUR_TILES | MJ_HU_ALL_258 |
                                MJ_ITEM_MY_MIXED_ONE_SUIT | MJ_ITEM_MY_MIXED_SUITS | MJ_ITEM_MY_GANG_FIRED |
                                MJ_ITEM_CONCEALED_HAND | MJ_ITEM_SINGLE_MELDED_WAIT;
static_assert(MY_SCORE_MASK == 0x3fdb309f, "the mask the server and the client share");
