// The row model of the table view. Each screen position keeps its tiles in
// one row of sprite pointers: place 0 holds the tile just drawn, the
// standing tiles follow from place 1 without gaps, and the laid sets take
// blocks of four places from the top of the row downward (17-14, 13-10,
// 9-6, 5-2). Only the first kRowCapacity places of a row are used.
#pragma once

#include "platform/base/WinTypes.h"

constexpr int kRowDrawnPlace = 0;
constexpr int kRowCapacity = 18;
constexpr int kHandCapacity = 14;
constexpr int kSetBlocks = 4;
constexpr int kSetBlockTop[kSetBlocks] = {17, 13, 9, 5};
// A tile whose face this client does not know is drawn as a back.
constexpr int kHiddenTile = 200;
// Kinds (suit x 10 + value) of real tiles lie below this.
constexpr int kTileKinds = 60;

// Set codes written into a laid tile's m_nMeld.
enum : int { kMeldPeng = 1, kMeldGang = 2, kMeldChi = 3 };

// Click notices of an own tile ({view, notice, sprite, 0}).
constexpr DWORD NM_MJ_TILE_CHOICE1 = 80001121;
constexpr DWORD NM_MJ_TILE_CHOICE2 = 80001122;
constexpr DWORD NM_MJ_TILE_CHOICE3 = 80001123;
constexpr DWORD NM_MJ_TILE_DISCARD = 80001124;
constexpr DWORD NM_MJ_TILE_NO_ACTION = 80001128;
// One step of the turn arrow's walk; the view's own repeating notice.
constexpr DWORD NM_MJ_TURN_ARROW_STEP = 80001156;
