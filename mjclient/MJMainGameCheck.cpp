// The table's own consistency check, and whether a hand's tiles still stand. Cheap enough to run after every
// notification in the checking builds (see CGameNotifyHandler::NoteLastNotify).
#include <algorithm>
#include <array>
#include <iterator>
#include <string>
#include <utility>

#include "mjclient/MJMainGame.h"
#include "mjclient/MJRowSprites.h"
#include "mjclient/MJTileSprite.h"

namespace {

// A table place that holds a sprite, for the fault's text.
struct CSpot {
    const char* pszWhat = nullptr;  // null: no place holds the sprite
    // A value of -1 leaves that part out of the text: the wall has no seat, and a plate has no
    // index.
    int nSeat = -1;
    int nIndex = -1;
};

// The spot must have a name, since a std::string cannot be built from a null pointer. For example
// {"river", 2, 5} gives "river of position 2 place 5", and {"wall", -1, 17} gives "wall place 17".
std::string SpotText(const CSpot& spot) {
    std::string s = spot.pszWhat;
    if (spot.nSeat >= 0) s += " of position " + std::to_string(spot.nSeat);
    if (spot.nIndex >= 0) s += " place " + std::to_string(spot.nIndex);
    return s;
}

// A sprite on the table may show 0 to 143 or kHiddenTile. This is wider than the limit of 135 that
// the claims code sets for a drawn tile.
constexpr int kLastShownTile = 143;

}  // namespace

BOOL CMJMainGame::CheckTable(std::string* pFault) {
    // Nothing to check before the view is built: its pool is still empty.
    if (std::all_of(std::begin(m_apTilePool), std::end(m_apTilePool),
                    [](const CMJTileSprite* s) { return s == nullptr; }))
        return TRUE;
    // The text doubles as the stop flag. Each later step runs only while it is empty, so the first
    // fault found is the one reported, and the last loop never reaches a missing sprite.
    std::string fault;
    // Indexed by pool number: the place at which each sprite was found, unnamed until one is.
    std::array<CSpot, MJ_TILE_POOL> spots;
    // The pool by address, for the lookups below.
    std::array<std::pair<const CMJTileSprite*, int>, MJ_TILE_POOL> byAddress;
    for (int i = 0; i < MJ_TILE_POOL; ++i) byAddress[static_cast<size_t>(i)] = {m_apTilePool[i], i};
    std::sort(byAddress.begin(), byAddress.end());
    auto poolIndex = [&](const CMJTileSprite* s) {
        // The search key uses index -1, below any real one, so the search lands on the first entry
        // with that address. An address outside the pool gives -1.
        const auto it = std::lower_bound(byAddress.begin(), byAddress.end(), std::make_pair(s, -1));
        return it != byAddress.end() && it->first == s ? it->second : -1;
    };
    for (int i = 0; i < MJ_TILE_POOL && fault.empty(); ++i)
        if (m_apTilePool[i] == nullptr) fault = "pool: sprite " + std::to_string(i) + " is missing";
    // Sorting puts equal addresses side by side, so comparing neighbours is enough to find a
    // sprite listed twice.
    for (size_t i = 1; i < byAddress.size() && fault.empty(); ++i)
        if (byAddress[i].first == byAddress[i - 1].first)
            fault = "pool: sprite " + std::to_string(byAddress[i].second) + " is also sprite " +
                    std::to_string(byAddress[i - 1].second);
    // Every place of the table, each sprite counted once.
    auto hold = [&](const CMJTileSprite* s, const CSpot& spot) {
        // An empty place is no fault, and after a fault nothing more is recorded.
        if (s == nullptr || !fault.empty()) return;
        const int k = poolIndex(s);
        // This test must come first, because k is used as an index in the branches below.
        if (k < 0)
            fault = SpotText(spot) + " holds a sprite that is not of the pool";
        else if (spots[static_cast<size_t>(k)].pszWhat != nullptr)
            fault = "sprite " + std::to_string(k) +
                    " stands in two places: " + SpotText(spots[static_cast<size_t>(k)]) + " and " +
                    SpotText(spot);
        else
            spots[static_cast<size_t>(k)] = spot;
    };
    for (int i = 0; i < MJ_TILE_POOL; ++i) hold(m_apWall[i], {"wall", -1, i});
    for (int p = 0; p < 4; ++p) {
        int nRow = 0;
        for (int i = 0; i < MJ_ROW_PLACES; ++i) {
            hold(m_apHand[p][i], {"row", p, i});
            nRow += m_apHand[p][i] != nullptr ? 1 : 0;
        }
        // Only occupied places count, not the row's length. With a maximum of 17, an eighteenth
        // sprite in the row is the fault, wherever it stands.
        if (fault.empty() && nRow > GetMaxHandTiles())
            fault = "row of position " + std::to_string(p) + " holds " + std::to_string(nRow) +
                    " tiles, more than " + std::to_string(GetMaxHandTiles());
        hold(m_apThrown[p], {"plate", p, -1});
        for (int i = 0; i < MJ_RIVER_PLACES; ++i) hold(m_apRiver[p][i], {"river", p, i});
    }
    // Now the other direction: what each sprite says of itself must agree with where it was found.
    // Code that moves a tile therefore has to change the table place and m_nPlace together.
    for (int k = 0; k < MJ_TILE_POOL && fault.empty(); ++k) {
        const CMJTileSprite* s = m_apTilePool[k];
        const CSpot& spot = spots[static_cast<size_t>(k)];
        const bool bFree = s->m_nPlace == TP_FREE;
        if (spot.pszWhat != nullptr && bFree)
            fault = "sprite " + std::to_string(k) + " is free but stands at " + SpotText(spot);
        else if (spot.pszWhat == nullptr && !bFree)
            fault = "sprite " + std::to_string(k) + " has place " + std::to_string(s->m_nPlace) +
                    " but no place of the table holds it";
        else if (!bFree && (s->m_nTile < 0 || s->m_nTile > kLastShownTile) && s->m_nTile != kHiddenTile)
            fault = "sprite " + std::to_string(k) + " at " + SpotText(spot) + " shows tile " +
                    std::to_string(s->m_nTile);
    }
    if (fault.empty()) return TRUE;
    // The caller may pass null when only the result matters. On success the string is left
    // untouched.
    if (pFault != nullptr) *pFault = fault;
    return FALSE;
}

// Looks at the plates, rows and rivers of all four positions and stops at the first sprite. A
// sprite counts by being held there, whether or not it is visible; the wall is not looked at.
BOOL CMJMainGame::HoldsTilesOutsideWall() {
    for (int p = 0; p < 4; ++p) {
        if (m_apThrown[p] != nullptr) return TRUE;
        for (const CMJTileSprite* s : m_apHand[p])
            if (s != nullptr) return TRUE;
        for (const CMJTileSprite* s : m_apRiver[p])
            if (s != nullptr) return TRUE;
    }
    return FALSE;
}
