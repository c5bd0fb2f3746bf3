// Test support: what a row of a table view's tile sprites holds, as the
// loopback runs look at the own seat's row.
#pragma once

#include "mjclient/MJTileSprite.h"
#include "rules/MJTiles.h"
#include "tools/server/Scenario.h"

namespace mjtest {

// The row's first standing tile of a kind ("1z"); null when none stands.
template <class Row>
CMJTileSprite* StandingOfKind(const Row& row, const char* pszKind) {
    for (CMJTileSprite* s : row)
        if (s != nullptr && s->m_nPlace == TP_HAND && s->m_nMeld == 0 && s->m_nTile >= 0 &&
            s->m_nTile <= 135 && MJ_GetTileKind(s->m_nTile, 3) == SrvTileKind(pszKind))
            return s;
    return nullptr;
}

// The row's tiles in the hand whose set kind passes the test (0: standing).
template <class Row, class Test>
int CountInHand(const Row& row, Test bTest) {
    int n = 0;
    for (CMJTileSprite* s : row) n += s != nullptr && s->m_nPlace == TP_HAND && bTest(s->m_nMeld) ? 1 : 0;
    return n;
}

}  // namespace mjtest
