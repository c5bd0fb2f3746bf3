// Table scripts: a text file (tools/scenarios/fixtures/<name>.table) that fixes what a
// table of the stand-in server deals and what its bots do, step by step, so
// that a test or the end-to-end driver knows what the table will do. One
// directive a line; '#' starts a comment line; blank lines are skipped.
//
//   wall <ids ...>          tile ids 0-135 in wall order; may continue on more
//                           "wall" lines; 136 in all, each id once
//   hand <seat> <names ...>   or a deal by tile names (1m-9m, 1p-9p, 1s-9s, 1z-7z) that the
//   indicator <name>          server builds into the wall: each seat's hand (the banker's 14),
//   draws <names ...>         the far-end indicator, the draws from the front and the
//   replacements <names ...>  replacements from the far end, in order (needs banker and dice)
//   seed <n>                the table's seed instead of a wall
//   banker <seat>           the first hand's banker
//   dice <a> <b>            both dice, 1-6
//   clock turn <s> | claim <s> | wild <s>   the clocks in seconds (any of the three, in any order)
//   hands <n>               hands the table deals (1-100000)
//   rob added               an added gang may be robbed (229080 way 4); off without it
//   away waits              a seat whose client is gone is played when its turn clock runs
//                           out, as a seated one; without it at once, at a bot's pace
//   end <hand> drawn        the hand (1 = the first) ends drawn ...
//   end <hand> seat <s> wins   ... or won by that seat; checked after that hand
//   [at <step>] seat <s> <action>   a bot's decision, armed once the table has made <step> steps
//                           (0 or no "at": from the start). Actions:
//       peng | gang | chi | hu       on the next discard (not its own)
//       pass                         passes every discard from then on
//       plain                        plays the rules' own choices from then on: takes a
//                                    win, a gang or a peng whenever offered, lays aside red
//                                    dragons, pizi and every wild tile beyond one, and
//                                    discards the rules' time-out tile (the first in wall
//                                    order that is no flower) instead of aiming at a win
//       zimo                         wins on its next turn
//       gang4 | concealed | added    that gang on its next turn
//       flower                       lays out a red dragon or pizi-kind tile on its next turn
//       wild lay | wild discard      announces a wild tile on its next turn and decides
//       discard <id | name>          discards that tile (or one of that kind) on its next turn
//       says phrase <0-8>            says that quick-chat phrase (as a player's chat line)
//       says <text>                  says the rest of the line as it stands (UTF-8, sent in GBK)
//   [at <step>] push huoffer <seat> | push state <seat> | drop <seat>
//                           what the server does once <step> steps are made: the hu offer
//                           (19840342) to every client naming that seat, the table state
//                           (211160) to that seat, or the seat's client dropped
//
// A step is anything that moves tiles (a deal, a draw, a discard, a meld, a
// flower, a gang, the end of a hand), counted from the table's first hand.
// A line over 4 KiB, a tile outside 0-135, or anything not read above stops
// the load with the line's number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/WinTypes.h"

enum ScriptAction : int {
    SA_PENG,
    SA_GANG,
    SA_CHI,
    SA_HU,
    SA_PASS,
    SA_ZIMO,
    SA_GANG4,
    SA_CONCEALED,
    SA_ADDED,
    SA_FLOWER,
    SA_WILD_LAY,
    SA_WILD_DISCARD,
    SA_DISCARD,
    SA_PLAIN,
    SA_PUSH_HU_OFFER,
    SA_PUSH_STATE,
    SA_DROP,
    SA_SAY,
};

// The quick-chat phrases the clients answer with a voice, in GBK.
constexpr int SRV_PHRASES = 9;
const std::string& SrvQuickPhrase(int i);

struct CScriptStep {
    int nLine = 0;    // the line of the script it came from (0: from the push port)
    int nAtStep = 0;  // armed once the table has made this many steps
    int nSeat = 0;
    int nAction = SA_PASS;
    int nTile = -1;       // SA_DISCARD: the tile, or
    int nKind = -1;       // one of this kind
    std::string strText;  // SA_SAY: the line in GBK
};

struct CHandEnd {
    int nLine = 0;
    int nHand = 0;   // 1 = the first
    int nSeat = -1;  // -1: drawn
};

struct CTableScript {
    std::vector<int> wall;  // 136 ids, or empty
    uint32_t nSeed = 0;
    int nBanker = -1;
    int nDice[2] = {0, 0};
    int nTurnSeconds = 15, nClaimSeconds = 4, nWildSeconds = 5;
    int nHands = 0;           // 0: not limited
    BOOL bRobAdded = FALSE;   // an added gang may be robbed (the table's rules lack it otherwise)
    BOOL bAwayWaits = FALSE;  // an away seat's turn waits for its clock
    std::vector<CHandEnd> ends;
    std::vector<CScriptStep> steps;
};

constexpr size_t SRV_SCRIPT_MAX_LINE = 4096;
constexpr size_t SRV_SCRIPT_MAX_SIZE = 4u << 20;
constexpr size_t SRV_SCRIPT_MAX_STEPS = 100000;

// A whole script; FALSE with "line <n>: <why>". *pOut is set only on success.
BOOL SrvParseTableScript(const char* pText, size_t nLength, CTableScript* pOut, std::string* pError);
// One step line ("[at <n>] seat ..." or "[at <n>] push ..." / "drop ..."); FALSE with the reason.
BOOL SrvParseScriptStep(const std::string& line, int nLine, CScriptStep* pOut, std::string* pError);
// Reads and parses a file (at most SRV_SCRIPT_MAX_SIZE bytes).
BOOL SrvLoadTableScript(const char* pszPath, CTableScript* pOut, std::string* pError);
// The words of an action, for logs ("peng", "wild lay", "push state" ...).
const char* SrvScriptActionName(int nAction);
