// The mahjong table's game codes: request ids, notification codes and the
// result words the game layer tests. Bodies are little-endian 32-bit words.
#pragma once

#include "platform/base/WinTypes.h"

// Requests (the request code of the message header).
constexpr DWORD GR_DISCARD = 222080;
constexpr DWORD GR_DRAW = 229000;
constexpr DWORD GR_PASS = 229005;
constexpr DWORD GR_PENG = 229010;
constexpr DWORD GR_GANG = 229015;
constexpr DWORD GR_CHI = 229020;
constexpr DWORD GR_PENG_TAKE = 229025;
constexpr DWORD GR_CHI_TAKE = 229030;
constexpr DWORD GR_GANG_KIND1 = 229045;
constexpr DWORD GR_GANG_KIND2 = 229047;
constexpr DWORD GR_GANG_KIND3 = 229049;
constexpr DWORD GR_FLOWER = 229060;
constexpr DWORD GR_HU = 229080;
constexpr DWORD GR_TABLE_MESSAGE = 229510;
constexpr DWORD GR_ASK_VIEW_HAND = 229550;
// GR_ANSWER_VIEW_HAND (229560) and GR_NOTIFY_FAILED (201162) are the
// server connection's (net/ServerCodes.h).

// Ids above this are game requests: their own time-out and failure log line.
constexpr DWORD GAME_REQUEST_FIRST = 220000;
constexpr DWORD GAME_REQUEST_TIMEOUT_SEC = 5;

// Notifications pushed by the server.
constexpr DWORD GN_PLAYER_STARTED = 201160;
constexpr DWORD GN_PLAYER_OFFLINE = 211240;
constexpr DWORD GN_TABLE_WAIT = 211300;
constexpr DWORD GN_DISCARD = 222170;
constexpr DWORD GN_DRAW = 229160;
constexpr DWORD GN_CLAIM_END = 229165;
constexpr DWORD GN_PENG = 229170;
constexpr DWORD GN_CHI = 229175;
constexpr DWORD GN_GANG = 229180;
constexpr DWORD GN_PENG_TAKEN = 229185;
constexpr DWORD GN_CHI_TAKEN = 229190;
constexpr DWORD GN_GANG_KIND1 = 229195;
constexpr DWORD GN_GANG_KIND2 = 229197;
constexpr DWORD GN_GANG_KIND3 = 229199;
constexpr DWORD GN_FLOWER = 229210;
constexpr DWORD GN_TABLE_MESSAGE = 229500;
constexpr DWORD GN_ASK_VIEW_HAND = 229550;
constexpr DWORD GN_VIEW_HAND_RESULT = 229570;
constexpr DWORD GN_SHOW_HANDS = 229580;

// Result words.
constexpr DWORD RC_GAME_OK = 10;
constexpr DWORD RC_WAIT_OTHERS = 210050;
constexpr DWORD RC_NO_TILE = 229101;
constexpr DWORD RC_SEND_FAILED = 10100;  // made by the client: not sent or no reply

// Claim flag bits of a discard (per chair).
constexpr DWORD CLAIM_PENG = 0x1;
constexpr DWORD CLAIM_GANG = 0x2;
constexpr DWORD CLAIM_CHI = 0x4;
constexpr DWORD CLAIM_HU = 0x8;
constexpr DWORD CLAIM_PASS = 0x20;

// Tile ids of the wire: 0-135 real tiles, 200 a face hidden from this client.
constexpr int TILE_ID_LAST = 135;
constexpr int TILE_HIDDEN = 200;
constexpr int TILE_NONE = -1;
