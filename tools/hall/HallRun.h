// The stand-in hall's run: it lays out its root folder, starts the client
// with the command line on a private channel, sends the start data when the
// client's window is ready and then the scenario's timeline of room users,
// players leaving, players to show and ignored records, answers sign
// queries, logs every record it receives as one JSON line, and ends with the
// client (or, when the client started itself again on the channel, once that
// one has ended too; the restarted client's window ready gets the start data
// again). It logs each client's end ("client ended" and its status). Faults
// on request make it misbehave the ways a test needs.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/hall/HallWire.h"

struct HallOptions {
    std::string strScenario;  // tools/scenarios/<name>.ini
    std::string strClient;    // the program to start
    std::string strSettings;  // the link settings file with [HALL] StartDataKey
    std::string strRoot;      // the hall's root folder (Linux path)
    std::string strServer = "127.0.0.1:21670";
    std::string strGameName;  // GBK; overrides the scenario's [ROOM] GameName and the game's own
    std::string strFault;     // overrides [HALL] Fault
    std::vector<std::string> vClientExtra;  // more arguments after the command line (tests)
};

// Faults: never_ack (the client's sends are never answered), close (the
// channel is closed instead of sending the start data), undecipherable (the
// start data one byte short of whole blocks), short (the start data claim one
// room user more than they hold), late_sign (the sign answer comes after
// [HALL] SignDelayMs, default 7000), wrong_user_sign (the answer names another user).
struct HallStep {
    uint32_t dwAtMs = 0;
    // roomuser, playerleft, show, ignored, close; garbled and oversized send
    // the user's room-user record undecipherable (one byte short of whole
    // blocks) or longer than a datagram may be.
    std::string strWhat;
    uint32_t dwUser = 0;
};

// Reads the [HALL] timeline: keys 1, 2, ... of "<ms> <what> [<user>]".
bool HallReadTimeline(const CRoomScenario& sc, std::vector<HallStep>* pOut, std::string* pError);

// The game's own name, which the client shows as its title when neither the
// scenario's room nor the hall's option names another (GBK).
extern const char kHallGameName[];

// The command-line text: fields 1-15 joined by '|'; field 11 the game's name.
std::string HallCommandLine(const CRoomScenario& sc, const HallOptions& opt, const HallClientSeat& seat,
                            int nChannelFd);

// Runs to the client's end; answers the exit status of the client that ended
// last, or 2 when the hall could not start (a line on stderr). JSON lines go
// to pLog.
int HallRun(const HallOptions& opt, FILE* pLog);
