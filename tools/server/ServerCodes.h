// The codes the stand-in game server speaks: requests it takes, the result
// codes it answers with and the notifications it pushes. Kept apart from the
// client's names (SRV_ prefix) so that either side can be read on its own.
#pragma once

#include "platform/base/WinTypes.h"

// Framework requests.
enum : DWORD {
    SRV_GR_ENTER_GAME = 200110,
    SRV_GR_CHECK_VERSION = 201001,
    SRV_GR_PULSE = 201020,
    SRV_GR_HALL_LEAVE = 201120,
    SRV_GR_LEAVE_GAME = 201125,
    SRV_GR_IN_GAME_CHECK = 201130,
    SRV_GR_START = 201160,
    SRV_GR_NOTIFY_FAILED = 201162,
    SRV_GR_WELFARE_QUERY = 214010,
};

// Game requests.
enum : DWORD {
    SRV_GR_DISCARD = 222080,
    SRV_GR_DRAW = 229000,
    SRV_GR_PASS = 229005,
    SRV_GR_PENG = 229010,
    SRV_GR_GANG = 229015,
    SRV_GR_CHI = 229020,
    SRV_GR_PENG_TAKE = 229025,
    SRV_GR_CHI_TAKE = 229030,
    SRV_GR_GANG_KIND1 = 229045,
    SRV_GR_GANG_KIND2 = 229047,
    SRV_GR_GANG_KIND3 = 229049,
    SRV_GR_FLOWER = 229060,
    SRV_GR_HU = 229080,
    SRV_GR_GANG_KIND4 = 229460,
    SRV_GR_TABLE_MESSAGE = 229510,
    SRV_GR_WELFARE_CONFIG = 400001,
};

// Result codes.
enum : DWORD {
    SRV_RC_OK = 10,
    SRV_RC_OBJECT_EXISTS = 1001,
    SRV_RC_REQUEST_FAILED = 1010,
    SRV_RC_UNSUPPORTED = 10000,
    SRV_RC_GAME_RUNNING = 210030,
    SRV_RC_WAIT_OTHERS = 210050,
    SRV_RC_ENTER_FAILED = 210060,
    SRV_RC_WAIT_RESULT = 210087,
    SRV_RC_ENTERED = 210200,
    SRV_RC_NO_TILE = 229101,
    SRV_RC_DISCARD_REFUSED = 229450,
};

// Notifications.
enum : DWORD {
    SRV_GN_PLAYER_STARTED = 201160,
    SRV_GN_ROUND_START = 211040,
    SRV_GN_ROUND_RESULT = 211080,
    SRV_GN_PLAYER_OFFLINE = 211240,
    SRV_GN_DISCARD = 222170,
    SRV_GN_DRAW = 229160,
    SRV_GN_CLAIM_END = 229165,
    SRV_GN_PENG = 229170,
    SRV_GN_CHI = 229175,
    SRV_GN_GANG = 229180,
    SRV_GN_PENG_TAKEN = 229185,
    SRV_GN_CHI_TAKEN = 229190,
    SRV_GN_GANG_KIND1 = 229195,
    SRV_GN_GANG_KIND2 = 229197,
    SRV_GN_GANG_KIND3 = 229199,
    SRV_GN_FLOWER = 229210,
    SRV_GN_GANG_KIND4 = 229470,
    SRV_GN_TABLE_MESSAGE = 229500,
};

// Kinds of the table messages the server relays.
enum : DWORD {
    SRV_TM_BACK = 19840324,      // relayed form of SRV_TM_PRESENT
    SRV_TM_PRESENT = 19840325,   // a client says it is there again
    SRV_TM_AUTO_ON = 19840329,   // auto-play switched on
    SRV_TM_AUTO_OFF = 19840330,  // auto-play switched off
    SRV_TM_WILD_PENDING = 19840340,
    SRV_TM_WILD_DECISION = 19840341,
};

// A tile whose face a seat may not see.
constexpr int SRV_HIDDEN_TILE = 200;
