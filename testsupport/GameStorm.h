// The game notifications of a hostile server, for the end-to-end run: half
// of them well formed (the table records made by the rules library from
// dealt tables, the play notices with chairs, tiles and wall places in
// range), half malformed in one way each (a body short by one byte, a
// count one above its list, chairs 4 and -2, tiles 144 and 200 where no
// such tile may stand, wall place 136, relays from a user who does not sit
// at the chair the message names). Each item says what the client must do
// with it: take it, refuse it (and report it failed), or drop it as a
// relay from the wrong sender.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/base/WinTypes.h"

namespace mjtest {

enum StormExpect : int {
    STORM_TAKEN,
    STORM_REFUSED,
    // Taken by the dispatcher, then dropped with a log line: a relay about a
    // chair from a user not seated there.
    STORM_WRONG_SENDER,
};

struct CStormItem {
    DWORD dwCode = 0;
    std::vector<BYTE> body;
    int nExpect = STORM_TAKEN;
    // A chat line the client must say: one of its phrases, from a player
    // seated at the table, as a chat line.
    bool bVoice = false;
    // What the item is, for a failure's text.
    std::string strWhat;
};

// The table the client sits at.
struct CStormTable {
    DWORD adwUser[4] = {};
    int nOwnChair = 0;
    int nRoom = 0;
};

class CGameStorm {
public:
    CGameStorm(uint32_t nSeed, const CStormTable& table);
    ~CGameStorm();
    CGameStorm(const CGameStorm&) = delete;
    CGameStorm& operator=(const CGameStorm&) = delete;

    CStormItem WellFormed();
    CStormItem Malformed();
    // A well-formed result of a hand ended as a draw.
    CStormItem RoundResult();
    // A status message about the chair relayed from its own user (19840330:
    // its auto-play off).
    CStormItem StatusRelay(DWORD dwKind, int nChair);

    // The chat and this game's own paths: relayed player lines (211200) of
    // random bytes, lone lead bytes, runs of '#', emoticon codes, markup,
    // phrases and near-phrases, texts of 0-300 bytes with and without their
    // NUL; welfare activities (400002) and share texts (19840343) of random
    // lengths and contents. Short ones are refused.
    CStormItem ChatLine();
    CStormItem WelfareBody();
    CStormItem ShareTextsBody();

private:
    uint32_t U(uint32_t lo, uint32_t hi) { return std::uniform_int_distribution<uint32_t>(lo, hi)(m_rng); }
    int Chair() { return static_cast<int>(U(0, 3)); }
    int Tile() { return static_cast<int>(U(0, 135)); }
    int Place() { return static_cast<int>(U(0, 135)); }
    int BadChair() { return U(0, 1) == 0 ? 4 : -2; }
    int BadTile() { return U(0, 1) == 0 ? 144 : 200; }
    CStormItem Record(DWORD dwCode);
    CStormItem Play(DWORD dwCode);
    CStormItem Relay(bool bRightSender);
    std::string ChatText(bool* pbPhrase);
    std::vector<BYTE> RandomBytes(size_t n);

    CStormTable m_table;
    std::mt19937 m_rng;
    // Records of dealt tables, by kind: seat views, table states, results.
    std::vector<std::vector<BYTE>> m_seatViews, m_tableStates, m_results;
};

// "push <user> <code> <hex body>" for the server's push port.
std::string StormPushLine(DWORD dwUser, const CStormItem& item);

}  // namespace mjtest
