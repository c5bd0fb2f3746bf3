/*
 * Compares a table's redundant records with each other and with the messages sent from it.
 * CheckTiles recounts the wall records and matches them against the kind counts, melds, flowers
 * and discards. CheckNoSecrets picks the tile words of a message by its code and asks IsSecretFor
 * about them, which judges by the table's present state, so it must run before the table moves on.
 * Failures come back as assertion results that name the tile or seat at fault. Linking this code
 * in also registers a test environment that sets up the log.
 */
#include "tools/server/tests/TableChecks.h"

#include <algorithm>
#include <array>
#include <set>

#include "util/YskUtil.h"

// Yields -1 past the end of the body, the same value an empty tile field holds, so callers can
// treat both as no tile. The bytes are joined unsigned, so 0xFFFFFFFF comes back as -1.
int32_t WordOf(const std::vector<BYTE>& body, size_t word) {
    const size_t off = 4 * word;
    if (off + 4 > body.size()) return -1;
    uint32_t u = 0;
    for (size_t i = 0; i < 4; ++i) u |= static_cast<uint32_t>(body[off + i]) << (8 * i);
    return static_cast<int32_t>(u);
}

::testing::AssertionResult CheckTiles(CMyGameTable& t) {
    if (t.m_arrWall.size() != 136) return ::testing::AssertionFailure() << "wall of " << t.m_arrWall.size();
    std::array<int, 136> seen{};
    int counts[4][MJ_KIND_SLOTS] = {};
    for (const MJWallRecord& r : t.m_arrWall) {
        // The range must hold before the id is used as an index here and in the tallies below.
        if (r.nTile < 0 || r.nTile >= 136) return ::testing::AssertionFailure() << "tile id " << r.nTile;
        seen[static_cast<size_t>(r.nTile)] += 1;
        if (r.nState == CMJTable::TS_HAND) {
            if (r.nOwner < 0 || r.nOwner >= 4) return ::testing::AssertionFailure() << "owner " << r.nOwner;
            counts[r.nOwner][t.GetKind(r.nTile)] += 1;
        }
    }
    // With 136 records, a duplicated id means another is missing; the lowest id that is off gets
    // reported.
    for (int id = 0; id < 136; ++id)
        if (seen[static_cast<size_t>(id)] != 1)
            return ::testing::AssertionFailure()
                   << "tile " << id << " seen " << seen[static_cast<size_t>(id)];
    // Slots where the hand holds nothing are compared too, which catches a count left behind by a
    // tile that has gone.
    for (int s = 0; s < 4; ++s)
        for (int k = 0; k < MJ_KIND_SLOTS; ++k)
            if (t.m_nKindCount[s][k] != counts[s][k])
                return ::testing::AssertionFailure() << "seat " << s << " kind " << k << " counted "
                                                     << t.m_nKindCount[s][k] << ", holds " << counts[s][k];
    // Counts how often each tile is laid out in a meld, flower list or discard list. It is
    // compared with the tile's state only at the end, once the double listings have been taken
    // back.
    std::array<int, 136> placed{};
    const std::vector<MJMeldRecord>* lists[5] = {t.m_arrPeng, t.m_arrChi, t.m_arrExposedGang,
                                                 t.m_arrConcealedGang, t.m_arrAddedGang};
    for (const std::vector<MJMeldRecord>* list : lists)
        for (int s = 0; s < 4; ++s)
            for (const MJMeldRecord& m : list[s])
                for (int i = 0; i < 4; ++i)
                    if (m.nTiles[i] >= 0) placed[static_cast<size_t>(m.nTiles[i])] += 1;
    // An added gang keeps its peng: those three tiles are listed twice.
    for (int s = 0; s < 4; ++s)
        for (const MJMeldRecord& g : t.m_arrAddedGang[s])
            for (const MJMeldRecord& p : t.m_arrPeng[s]) {
                // The sets are sorted, as std::includes needs. For a peng of 40, 41, 42 and an
                // added gang of 40 to 43, the first three were counted twice and drop back to 1,
                // while 43 stays at 1.
                std::multiset<int> a(p.nTiles, p.nTiles + 3), b(g.nTiles, g.nTiles + 4);
                if (std::includes(b.begin(), b.end(), a.begin(), a.end()))
                    for (int i = 0; i < 3; ++i) placed[static_cast<size_t>(p.nTiles[i])] -= 1;
            }
    for (int s = 0; s < 4; ++s) {
        for (int id : t.m_arrFlowers[s]) {
            if (t.GetTileState(id) != CMJTable::TS_FLOWER)
                return ::testing::AssertionFailure() << "flower " << id << " state " << t.GetTileState(id);
            placed[static_cast<size_t>(id)] += 1;
        }
        // An entry whose state has moved on, such as a discard claimed into a meld, is skipped; it
        // would otherwise count twice.
        for (int id : t.m_arrDiscards[s])
            if (t.GetTileState(id) == CMJTable::TS_DISCARDED) placed[static_cast<size_t>(id)] += 1;
    }
    for (const MJWallRecord& r : t.m_arrWall) {
        // Tiles in the wall or a hand must be laid out nowhere, and those in another state exactly
        // once.
        const int expected = r.nState == CMJTable::TS_WALL || r.nState == CMJTable::TS_HAND ? 0 : 1;
        if (placed[static_cast<size_t>(r.nTile)] != expected)
            return ::testing::AssertionFailure() << "tile " << r.nTile << " state " << r.nState << " placed "
                                                 << placed[static_cast<size_t>(r.nTile)] << " times";
    }
    if (t.CheckWall() != 1) return ::testing::AssertionFailure() << "the rules' wall check fails";
    return ::testing::AssertionSuccess();
}

// The order of the tests matters: the waiting gang tile is still in a hand, so its exception must
// come before the general rule for hands.
bool IsSecretFor(CMyGameTable& t, int nSeat, int nTile) {
    const int idx = t.FindWallIndex(nTile);
    if (idx < 0) return false;
    const MJWallRecord& r = t.m_arrWall[static_cast<size_t>(idx)];
    // An added gang that waits for robbers shows its tile, still in the hand.
    if (r.nState == CMJTable::TS_HAND && (t.m_dwStatus & STATUS_ROB_ADDED) && t.m_nGangTile == nTile)
        return false;
    if (r.nState == CMJTable::TS_HAND) return r.nOwner != nSeat;
    // The far end is the one wall position whose tile is public.
    if (r.nState == CMJTable::TS_WALL) return idx != t.m_nFarEnd;
    // What is left is laid out on the table, where only another seat's concealed gang can still
    // hide a tile.
    for (int s = 0; s < 4; ++s) {
        if (s == nSeat) continue;
        for (const MJMeldRecord& m : t.m_arrConcealedGang[s]) {
            // A negative fourth slot marks a three-tile gang. In one of 40, 41, 42 the tile 42, at
            // index 2, is visible and the other two are secret; a four-tile gang hides all four.
            const bool bThree = m.nTiles[3] < 0;
            for (int i = 0; i < 4; ++i)
                if (m.nTiles[i] == nTile && !(bThree && i == 2)) return true;
        }
    }
    return false;
}

namespace {

// Tile words of each notification, by code.
std::vector<size_t> TileWords(DWORD dwCode) {
    // Positions count 32-bit words from 0, so word 21 starts at byte 84. A code that isn't listed
    // gets no words and passes unchecked, so a new message that carries tiles needs its entry
    // here.
    switch (dwCode) {
        case 222170:
            return {21};
        case 229160:
            return {1};
        case 229180:
            return {2};
        case 229185:
        case 229190:
            return {5, 6, 7, 8};
        case 229195:
        case 229197:
        case 229199:
        case 229470:
            return {5, 6, 7, 8, 10};
        case 229210:
            return {4, 5};
        default:
            return {};
    }
}

}  // namespace

::testing::AssertionResult CheckNoSecrets(CMyGameTable& t, int nSeat, DWORD dwCode,
                                          const std::vector<BYTE>& body) {
    // The round start is held to a stricter rule than the rest: its hand must equal the seat's
    // own, place by place, in the order ListSeatTiles gives.
    if (dwCode == 211040) {
        std::vector<int> hand(32, -1);
        const int n = t.ListSeatTiles(nSeat, hand.data(), 32);
        for (size_t i = 0; i < 32; ++i) {
            // Places after the hand must be -1: with 13 tiles, words 53 to 65 hold them and 66 to
            // 84 are empty.
            const int want = static_cast<int>(i) < n ? hand[i] : -1;
            if (WordOf(body, 53 + i) != want)
                return ::testing::AssertionFailure()
                       << "round start place " << i << " holds " << WordOf(body, 53 + i)
                       << ", the seat's tile is " << want;
        }
        // The far-end tile lies face up for everyone.
        const int far = WordOf(body, 36);
        if (far >= 0 && IsSecretFor(t, nSeat, far))
            return ::testing::AssertionFailure() << "round start shows hidden tile " << far;
        return ::testing::AssertionSuccess();
    }
    for (size_t w : TileWords(dwCode)) {
        const int tile = WordOf(body, w);
        // Values outside 0 to 135 name no tile and are passed over.
        if (tile >= 0 && tile < 136 && IsSecretFor(t, nSeat, tile))
            return ::testing::AssertionFailure() << "code " << dwCode << " word " << w << " shows tile "
                                                 << tile << " hidden from seat " << nSeat;
    }
    return ::testing::AssertionSuccess();
}

namespace {

// The server's log lines go nowhere unless a test points the log at a
// folder of its own: the tests leave no files behind.
class CQuietLog : public ::testing::Environment {
public:
    void SetUp() override { InitLog("YskLog", LOG_OPT_CRLF); }
};
// Set up during static initialisation, so it is registered before the tests run without a main of
// its own. GoogleTest takes ownership and deletes the object; it must not be deleted here.
const ::testing::Environment* const g_pQuietLog = ::testing::AddGlobalTestEnvironment(new CQuietLog);

}  // namespace
