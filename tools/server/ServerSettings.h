// The stand-in server's settings: one ini file.
//
//   [LINK]    Greeting, Key0..Key3: the link's greeting and key table, in the
//             format of the client's netlink.ini (CLinkSettings), so that both
//             sides read the same values. The game link uses key row 2.
//   [SERVER]  Port (0: any free port; the server listens on 127.0.0.1 only),
//             Tables, RoomId, Bots, BotDelayMs, TurnSeconds, ClaimSeconds,
//             Seed (0: the rules' own shuffle), Wall (136 tile ids separated
//             by blanks, commas or '|': a fixed wall for every hand), Dice
//             ("a,b"), Banker, VersionMajor, VersionMinor, GreetingWaitMs
//             (how long a new connection may take to send its greeting,
//             and then to begin its first request), GreetingWaiters (how
//             many new connections may wait for their greeting or first
//             request at once, 1..10000, default 256: the oldest is closed to
//             make room for one more), EntryWaiters (how many links may be
//             open without a seat, a look-on or a place in the match room,
//             1..1000, default 64: the oldest is closed to make room; each
//             costs two threads; the server holds the two waiter counts to
//             a half and an eighth of its open-file limit), BotUserBase, Scenario (a room scenario file
//             of tools/scenarios: the room, its users, safe boxes, limits and
//             match; a path relative to this ini's folder, or absolute; its
//             [TABLE] Script names a table script beside it), SeatLog (a file for the
//             per-seat JSON lines; none when missing), PushPort (tests
//             only: a loopback port that takes push commands, or "any" for a
//             free one; 0 or missing: none)
//   [FAULTS]  Fault1..Fault32: "<request code> <kind> [milliseconds]", kind
//             one of delay, badcrc, split, higherseq, close; each fires once,
//             on the first request of that code.
//
// Values are checked; a bad one fails the load with its key named.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "net/LinkSettings.h"
#include "platform/base/WinTypes.h"
#include "tools/scenario/RoomScenario.h"
#include "tools/server/ServerTable.h"

enum ServerFaultKind : int {
    FAULT_NONE = 0,
    FAULT_DELAY,       // the reply goes out the given milliseconds late
    FAULT_BAD_CRC,     // the reply's frames carry a wrong CRC-32
    FAULT_SPLIT,       // the reply is written one byte at a time
    FAULT_HIGHER_SEQ,  // the reply names the next message number
    FAULT_CLOSE,       // the connection is shut instead of answering
};

struct CServerFault {
    DWORD dwCode = 0;
    int nKind = FAULT_NONE;
    DWORD dwArg = 0;
};

// "201001 delay 20000" and the like; FALSE for anything else.
BOOL SrvParseFault(const char* pszText, CServerFault* pOut);
// "136 ids" into a wall; FALSE unless they are each of 0..135 once.
BOOL SrvParseWall(const char* pszText, std::vector<int>* pOut);

class CServerSettings {
public:
    // FALSE with the reason in *pError; nothing is kept then.
    BOOL Load(const char* pszIniPath, std::string* pError);

    CLinkSettings link;
    WORD wPort = 21670;
    int nTables = 4;
    CTableConfig table;
    int nVersionMajor = 2;
    int nVersionMinor = 1;
    DWORD dwGreetingWaitMs = 10000;
    int nGreetingWaiters = 256;
    int nEntryWaiters = 64;
    std::vector<CServerFault> faults;
    // The room scenario, or null; the room id then comes from it.
    std::shared_ptr<const CRoomScenario> pScenario;
    // The scenario's table script ([TABLE] Script), or null: it plays the scenario's table.
    std::shared_ptr<const CTableScript> pTableScript;
    // [SERVER] SeatLog: the file every seat's messages are logged to as JSON lines ("" none).
    std::string strSeatLogPath;
    // The server's clock at its start (seconds since 1970; -1: the platform's), from --now.
    int64_t tNow = -1;
    BOOL bPushPort = FALSE;  // PushPort named a port, or "any" (a free one, for tests)
    WORD wPushPort = 0;
};
