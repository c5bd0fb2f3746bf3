// Table scripts as someone may write them. A script that is taken has a
// wall of 136 different ids (or none), seats 0-3, tiles 0-135, clocks and
// counts within their ranges; one that is refused names its line.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/server/TableScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CTableScript sc;
    sc.nHands = -7;
    std::string error;
    const char* p = reinterpret_cast<const char*>(data);
    if (!SrvParseTableScript(p, size, &sc, &error)) {
        if (error.empty() || sc.nHands != -7) abort();
        return 0;
    }
    if (!sc.wall.empty()) {
        if (sc.wall.size() != 136) abort();
        std::vector<bool> seen(136, false);
        for (int t : sc.wall) {
            if (t < 0 || t > 135 || seen[static_cast<size_t>(t)]) abort();
            seen[static_cast<size_t>(t)] = true;
        }
    }
    if (sc.nBanker < -1 || sc.nBanker > 3 || sc.nHands < 0 || sc.nTurnSeconds < 1 || sc.nClaimSeconds < 1 ||
        sc.nWildSeconds < 1)
        abort();
    for (const CScriptStep& s : sc.steps)
        if (s.nSeat < 0 || s.nSeat > 3 || s.nTile < -1 || s.nTile > 135 || s.nLine < 1 || s.nAtStep < 0)
            abort();
    for (const CHandEnd& e : sc.ends)
        if (e.nHand < 1 || e.nSeat < -1 || e.nSeat > 3) abort();
    return 0;
}
