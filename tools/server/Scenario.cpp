/*
 * Reads a fixed deal from an INI file and lays a full wall of 136 tiles that produces it.
 * SrvLoadScenario checks the [TABLE] keys, turns tile names into kinds through SrvTileKind, and
 * passes them to SrvBuildWall, which works out the wall place of each hand tile, draw, replacement
 * and the indicator. Places without a named tile are filled in a fixed order, so the same file
 * always gives the same wall. The step lines are copied as text, unparsed.
 */
#include "tools/server/Scenario.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/base/Profile.h"
#include "rules/MyGameTable.h"

namespace {

constexpr int kWall = 136;
const char kTable[] = "TABLE";

// A comma separates like a blank, so "1m, 2m 3m" gives three names and no empty one.
std::vector<std::string> SplitBlanks(const char* pszText) {
    std::vector<std::string> out;
    std::string cur;
    for (const char* p = pszText; *p != '\0'; ++p) {
        if (*p == ' ' || *p == '\t' || *p == ',') {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(*p);
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

// An empty text succeeds with no kinds, which is how a key left out of the file comes to mean "not
// given".
BOOL ParseTiles(const char* pszText, std::vector<int>* pKinds, std::string* pBad) {
    pKinds->clear();
    for (const std::string& name : SplitBlanks(pszText)) {
        const int k = SrvTileKind(name.c_str());
        if (k < 0) {
            *pBad = name;
            return FALSE;
        }
        pKinds->push_back(k);
    }
    return TRUE;
}

// A missing key and an empty value both read as "", and a value is cut at 1023 characters.
std::string Read(const char* pszIni, const char* pszKey) {
    char text[1024] = {};
    GetPrivateProfileString(kTable, pszKey, "", text, sizeof(text), pszIni);
    return text;
}

}  // namespace

// "5p" gives 15 and "7z" gives 37, while "8z" gives -1. The kinds 10, 20 and 30 never come out.
int SrvTileKind(const char* pszName) {
    if (pszName == nullptr || std::strlen(pszName) != 2 || pszName[0] < '1' || pszName[0] > '9') return -1;
    const int v = pszName[0] - '0';
    switch (pszName[1]) {
        case 'm':
            return v;
        case 'p':
            return 10 + v;
        case 's':
            return 20 + v;
        case 'z':
            return v <= 7 ? 30 + v : -1;
        default:
            return -1;
    }
}

// Works in two stages: first each wall place gets a wanted kind or -1, then kinds become tile ids.
// pHands points to four lists indexed by seat, where an empty one leaves that hand open.
BOOL SrvBuildWall(int nBanker, const int* pDice, const std::vector<int>* pHands, int nIndicatorKind,
                  const std::vector<int>& frontKinds, const std::vector<int>& farKinds,
                  std::vector<int>* pWall, std::string* pError) {
    if (nBanker < 0 || nBanker > 3 || pDice[0] < 1 || pDice[0] > 6 || pDice[1] < 1 || pDice[1] > 6) {
        *pError = "banker or dice out of range";
        return FALSE;
    }
    // The rules' own answer for where this deal starts.
    CMyGameTable t;
    t.m_nBanker = nBanker;
    t.m_nDice[0] = pDice[0];
    t.m_nDice[1] = pDice[1];
    const int start = t.GetWallStart();
    // Two places back for each pip of the smaller die: dice 3 and 5 put the far end 6 before the
    // start. A result off the wall is refused, not wrapped.
    const int far = start - 2 * std::min(pDice[0], pDice[1]);
    if (far < 0 || far >= kWall) {
        *pError = "no far end for these dice";
        return FALSE;
    }
    std::vector<int> kinds(kWall, -1);
    // Kept apart from the kinds because a place can be taken with no kind wanted, as in an open
    // hand.
    std::vector<bool> used(kWall, false);
    std::string collision;
    auto put = [&](int pos, int kind, const char* pszWhat) {
        // Wraps in both directions: 136 becomes 0 and -1 becomes 135.
        pos = ((pos % kWall) + kWall) % kWall;
        if (used[static_cast<size_t>(pos)] && collision.empty())
            collision = std::string(pszWhat) + " at wall place " + std::to_string(pos) + " is taken already";
        used[static_cast<size_t>(pos)] = true;
        kinds[static_cast<size_t>(pos)] = kind;
    };
    // The deal: three rounds of four tiles per seat in turn order from the
    // banker, then two for the banker and one for each other seat.
    std::vector<int> places[4];
    // Indexed by turn, not seat. The first turn gets start + 0 to 3, 16 to 19, 32 to 35, 48 and
    // 49, 14 places; the second gets 4 to 7, 20 to 23, 36 to 39 and 50, 13 places.
    int p = start;
    for (int round = 0; round < 3; ++round)
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < 4; ++i) places[k].push_back(p++);
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < (k == 0 ? 2 : 1); ++i) places[k].push_back(p++);
    for (int k = 0; k < 4; ++k) {
        // Turn order runs down the seat numbers: with banker 1 the turns go to seats 1, 0, 3 and
        // 2.
        const int seat = (nBanker + 3 * k) % 4;
        const std::vector<int>& hand = pHands[seat];
        if (!hand.empty() && hand.size() != places[k].size()) {
            *pError = "hand " + std::to_string(seat) + " has " + std::to_string(hand.size()) +
                      " tiles, not " + std::to_string(places[k].size());
            return FALSE;
        }
        // An open hand still marks its places as used, so a draw or the indicator that lands on
        // one is reported as a collision.
        for (size_t i = 0; i < places[k].size(); ++i)
            put(places[k][i], hand.empty() ? -1 : hand[i], "a hand tile");
    }
    put(far, nIndicatorKind, "the indicator");
    // The deal uses 3 * 16 + 5 = 53 tiles, so the first draw lies right behind it.
    int cursor = start + 53;
    for (int k : frontKinds) put(cursor++, k, "a draw");
    // Declared outside the loop so that each call goes on from the one before; the replacements
    // are laid in the order listed.
    int counter = 0;
    for (int k : farKinds) {
        int reached = 0;
        put(MJ_MyNextTailWallIndex(start, far, kWall, &counter, &reached), k, "a replacement");
    }
    if (!collision.empty()) {
        *pError = collision;
        return FALSE;
    }
    // Tile ids: the lowest free id of each kind named, then what is left in id order.
    std::vector<bool> taken(kWall, false);
    pWall->assign(kWall, -1);
    for (int pos = 0; pos < kWall; ++pos) {
        const int k = kinds[static_cast<size_t>(pos)];
        if (k < 0) continue;
        // Named tiles take their ids before any filling, or a filler could use up an id that a
        // later place needs. A fifth tile of one kind finds no free id and fails.
        int id = 0;
        while (id < kWall && (taken[static_cast<size_t>(id)] || MJ_GetTileKind(id, 3) != k)) ++id;
        if (id == kWall) {
            *pError = "more than four tiles of kind " + std::to_string(k);
            return FALSE;
        }
        taken[static_cast<size_t>(id)] = true;
        (*pWall)[static_cast<size_t>(pos)] = id;
    }
    // As many ids are free as places are open, so the search cannot run past the last id, and the
    // wall ends up holding each id from 0 to 135 once.
    int next = 0;
    for (int pos = 0; pos < kWall; ++pos) {
        if ((*pWall)[static_cast<size_t>(pos)] >= 0) continue;
        while (taken[static_cast<size_t>(next)]) ++next;
        taken[static_cast<size_t>(next)] = true;
        (*pWall)[static_cast<size_t>(pos)] = next;
    }
    return TRUE;
}

BOOL SrvLoadScenario(const char* pszIniPath, CScenario* pOut, std::string* pError) {
    CScenario sc;
    std::string bad;
    int dice[2] = {0, 0};
    // Only the form is checked here: "3,5" is read and "3 5" refused, while "9,1" gets through and
    // fails on range in SrvBuildWall.
    if (std::sscanf(Read(pszIniPath, "Dice").c_str(), "%d,%d", &dice[0], &dice[1]) != 2) {
        *pError = "[TABLE] Dice must read a,b";
        return FALSE;
    }
    const std::string banker = Read(pszIniPath, "Banker");
    if (banker.size() != 1 || banker[0] < '0' || banker[0] > '3') {
        *pError = "[TABLE] Banker must be a seat 0-3";
        return FALSE;
    }
    sc.nBanker = banker[0] - '0';
    sc.nDice[0] = dice[0];
    sc.nDice[1] = dice[1];
    const std::vector<std::string> seats = SplitBlanks(Read(pszIniPath, "Seats").c_str());
    if (seats.size() != 4) {
        *pError = "[TABLE] Seats must name four seats";
        return FALSE;
    }
    for (int s = 0; s < 4; ++s) {
        if (seats[static_cast<size_t>(s)] != "player" && seats[static_cast<size_t>(s)] != "bot") {
            *pError = "[TABLE] Seats: player or bot, not " + seats[static_cast<size_t>(s)];
            return FALSE;
        }
        sc.bBot[s] = seats[static_cast<size_t>(s)] == "bot" ? TRUE : FALSE;
    }
    std::vector<int> indicator, hands[4], front, replacements;
    const struct {
        const char* pszKey;
        std::vector<int>* pKinds;
    } kLists[] = {{"Indicator", &indicator},      {"Hand0", &hands[0]}, {"Hand1", &hands[1]},
                  {"Hand2", &hands[2]},           {"Hand3", &hands[3]}, {"Draws", &front},
                  {"Replacements", &replacements}};
    for (const auto& l : kLists)
        if (!ParseTiles(Read(pszIniPath, l.pszKey).c_str(), l.pKinds, &bad)) {
            *pError = std::string("[TABLE] ") + l.pszKey + ": no tile named " + bad;
            return FALSE;
        }
    if (indicator.size() != 1) {
        *pError = "[TABLE] Indicator must name one tile";
        return FALSE;
    }
    // A bot's hand may be left out and is then filled from the leftover tiles.
    for (int s = 0; s < 4; ++s)
        if (!sc.bBot[s] && hands[s].empty()) {
            *pError = "[TABLE] Hand" + std::to_string(s) + ": a player's hand must be given";
            return FALSE;
        }
    if (!SrvBuildWall(sc.nBanker, sc.nDice, hands, indicator[0], front, replacements, &sc.wall, pError)) {
        *pError = "[TABLE] " + *pError;
        return FALSE;
    }
    // Keys count up from 1 and the first missing or empty one ends the list: with 1, 2 and 4
    // present, 4 is not read. At most 500 steps are taken, each cut at 511 characters.
    for (int i = 1; i <= 500; ++i) {
        char text[512] = {};
        GetPrivateProfileString("STEPS", std::to_string(i).c_str(), "", text, sizeof(text), pszIniPath);
        if (text[0] == '\0') break;
        sc.steps.push_back(text);
    }
    *pOut = sc;
    return TRUE;
}
