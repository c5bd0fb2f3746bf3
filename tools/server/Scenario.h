// Table scenarios: data files that fix a hand's deal and script what its
// players do and what they must see, so that a case can be added without
// writing C++. The tests run every file of tools/scenarios.
//
// An ini file:
//   [TABLE]  Dice=a,b          the two dice (1-6)
//            Banker=n          the banker's seat (0-3)
//            Seats=player,bot,player,player   seat 0 first
//            Indicator=<tile>  the face-up tile at the far end (it decides the wild kind)
//            Hand0..Hand3=<tiles>   the deal: the banker 14 tiles, the others 13; a
//                              bot's hand may be left out (it gets tiles no one named)
//            Draws=<tiles>     the draws from the front, in order
//            Replacements=<tiles>   the draws from the far end, in order
//   [STEPS]  1=..., 2=..., ...  one step each, in order (read by the test runner):
//            <seat> ready | discard <tile> | draw | pass | peng | gang | chi <tile> <tile> |
//                   hu | zimo | flower <tile>
//            advance <ms>
//            expect <seat> reply <code>
//            expect <seat> notice <code> [w<i>=<value> ...]
//            expect <seat> no <code>
//            expect phase idle|turn|claims [<seat>]
//            expect result drawn|selfdrawn|discard [winner <seat>]
// Tiles: 1m-9m (suit 0, ids 0-35), 1p-9p (suit 1), 1s-9s (suit 2), 1z-7z (the
// honours, kinds 31-37; 5z is the red dragon). Tiles in a list are separated
// by blanks.
#pragma once

#include <string>
#include <vector>

#include "platform/base/WinTypes.h"

struct CScenario {
    int nDice[2] = {0, 0};
    int nBanker = 0;
    BOOL bBot[4] = {FALSE, FALSE, FALSE, FALSE};
    std::vector<int> wall;  // 136 tile ids in wall order
    std::vector<std::string> steps;
};

// The kind of a tile name ("5m", "7z"), or -1.
int SrvTileKind(const char* pszName);

// The wall that deals these hands (kinds; the banker's first) with these
// dice, the indicator at the far end and the draws in order. Tile ids of a
// kind are taken lowest first; what no one named fills the rest in id order.
// FALSE with the reason when the kinds cannot all be had or places collide.
BOOL SrvBuildWall(int nBanker, const int* pDice, const std::vector<int>* pHands, int nIndicatorKind,
                  const std::vector<int>& frontKinds, const std::vector<int>& farKinds,
                  std::vector<int>* pWall, std::string* pError);

BOOL SrvLoadScenario(const char* pszIniPath, CScenario* pOut, std::string* pError);
