/*
 * Sets a CMJTable to a chosen position by writing its wall records and lists directly, and checks
 * that the two agree. IdentityWall comes first, since the helpers that give or discard tiles look
 * them up in the wall records. The giving, discarding and laying helpers then change states and
 * owners, and RegistryConsistent compares the records with kind counts, melds, discards and
 * flowers. Claim and WinClaim touch no table.
 */
#include "testsupport/MJWalls.h"

#include <map>

namespace mjtest {

void IdentityWall(CMJTable& t) {
    t.m_arrWall.clear();
    std::vector<int> ids(static_cast<size_t>(t.m_nWallSize));
    for (int i = 0; i < t.m_nWallSize; ++i) ids[static_cast<size_t>(i)] = i;
    t.BuildWall(ids.data(), t.m_nWallSize);
}

// CountTile keeps the seat's kind counts in step with the record. A failed ASSERT leaves only this
// helper; its caller runs on.
void GiveTile(CMJTable& t, int seat, int tile) {
    const int i = t.FindWallIndex(tile);
    ASSERT_GE(i, 0) << "tile " << tile << " is not in the wall's records";
    MJWallRecord& r = t.m_arrWall[static_cast<size_t>(i)];
    ASSERT_EQ(r.nState, CMJTable::TS_WALL) << "tile " << tile << " is not in the wall";
    r.nState = CMJTable::TS_HAND;
    r.nOwner = seat;
    t.CountTile(seat, tile);
}

// Tries copies 0 to 3, or 3 to 0 with fromLast: with all of kind 5 in the wall that gives id 4 or
// 31. The answer is -1 once no copy is left there.
int FreeCopy(CMJTable& t, int kind, bool fromLast) {
    for (int i = 0; i < 4; ++i) {
        const int copy = fromLast ? 3 - i : i;
        if (t.GetTileState(Tile(kind, copy)) == CMJTable::TS_WALL) return Tile(kind, copy);
    }
    return -1;
}

// A repeated kind takes the next copy, as GiveTile has moved the one before out of the wall: 1, 1,
// 1 gives ids 0, 9 and 18 from a full wall.
void GiveKinds(CMJTable& t, int seat, std::initializer_list<int> kinds) {
    for (int k : kinds) {
        const int tile = FreeCopy(t, k);
        ASSERT_GE(tile, 0) << "no copy of kind " << k << " left";
        GiveTile(t, seat, tile);
    }
}

// Kind counts are not touched, so the tile should come from the wall; one from a hand would stay
// counted there and fail RegistryConsistent.
void Discarded(CMJTable& t, int seat, int tile) {
    const int i = t.FindWallIndex(tile);
    ASSERT_GE(i, 0) << "tile " << tile << " is not in the wall's records";
    MJWallRecord& r = t.m_arrWall[static_cast<size_t>(i)];
    r.nState = CMJTable::TS_DISCARDED;
    r.nOwner = seat;
    t.m_arrDiscards[seat].push_back(tile);
}

void LeaveInWall(CMJTable& t, int n) {
    int left = 0;
    for (MJWallRecord& r : t.m_arrWall) left += r.nState == CMJTable::TS_WALL;
    // Takes the surplus from the front: with ten left and n of 4, the first six go and the last
    // four stay. An n at or above the count changes nothing.
    for (MJWallRecord& r : t.m_arrWall)
        if (left > n && r.nState == CMJTable::TS_WALL) {
            r.nState = CMJTable::TS_DISCARDED;
            --left;
        }
}

void LayPeng(CMJTable& t, int seat, int own1, int own2, int claimed, int from) {
    for (int tile : {own1, own2, claimed}) t.SetTileOwner(tile, seat);
    t.SetTileState(own1, CMJTable::TS_PENG_OWN);
    t.SetTileState(own2, CMJTable::TS_PENG_OWN);
    t.SetTileState(claimed, CMJTable::TS_PENG_CLAIMED);
    // Must follow the loop above, which gave the claimed tile to the seat: its record names the
    // seat it came from.
    t.SetTileOwner(claimed, from);
    t.m_arrPeng[seat].push_back(MeldOf(own1, own2, claimed, -1, from));
}

void LayMeld(CMJTable& t, std::vector<MJMeldRecord>* lists, int seat, std::initializer_list<int> tiles,
             int other) {
    // Slots not filled stay -1, and four tiles are the most that fit. TS_GANG is a state
    // RegistryConsistent accepts in the gang lists, but not in peng or chi.
    MJMeldRecord m{{-1, -1, -1, -1}, other, {0, 0}};
    int i = 0;
    for (int tile : tiles) {
        m.nTiles[i++] = tile;
        t.SetTileState(tile, CMJTable::TS_GANG);
        t.SetTileOwner(tile, seat);
    }
    lists[seat].push_back(m);
}

ClaimRecord Claim(int seat, int other, int tile, int own1, int own2, int own3, int gangKind) {
    ClaimRecord r(CMJTable::AR_WORDS, 0);
    r[CMJTable::CR_SEAT] = seat;
    r[CMJTable::CR_OTHER] = other;
    r[CMJTable::CR_TILE] = tile;
    r[CMJTable::CR_OWN] = own1;
    r[CMJTable::CR_OWN + 1] = own2;
    r[CMJTable::CR_OWN + 2] = own3;
    r[CMJTable::CR_GANG_KIND] = gangKind;
    return r;
}

ClaimRecord WinClaim(int seat, int from, int tile, int way, int robbed) {
    ClaimRecord r = Claim(seat, from, tile);
    // Overwrites the first own tile that Claim put there: in a win that word holds the way.
    r[CMJTable::CR_OWN] = way;
    r[CMJTable::CR_ROBBED] = robbed;
    return r;
}

::testing::AssertionResult RegistryConsistent(CMJTable& t) {
    std::map<int, int> records;
    for (const MJWallRecord& r : t.m_arrWall)
        if (r.nTile >= 0 && ++records[r.nTile] > 1)
            return ::testing::AssertionFailure() << "tile " << r.nTile << " has two records";
    // Recounts each hand from its records; with a kind base of 10, suit 2 and value 3 count as
    // kind 23.
    for (int s = 0; s < CMJTable::MAX_SEATS; ++s) {
        int held[MJ_KIND_SLOTS] = {};
        for (const MJWallRecord& r : t.m_arrWall)
            if (r.nState == CMJTable::TS_HAND && r.nOwner == s) held[r.nSuit * t.m_nKindBase + r.nValue] += 1;
        for (int k = 0; k < MJ_KIND_SLOTS; ++k)
            if (held[k] != t.m_nKindCount[s][k])
                return ::testing::AssertionFailure() << "seat " << s << " kind " << k << ": counts "
                                                     << t.m_nKindCount[s][k] << ", records " << held[k];
    }
    // Shared by all seats and lists, so a tile in both a hand and a meld fails at its second
    // place, before its state is looked at.
    std::map<int, int> places;
    auto place = [&](int tile, std::initializer_list<int> states) -> ::testing::AssertionResult {
        if (++places[tile] > 1)
            return ::testing::AssertionFailure() << "tile " << tile << " lies in two places";
        const int st = t.GetTileState(tile);
        for (int want : states)
            if (st == want) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "tile " << tile << " has state " << st;
    };
    for (const MJWallRecord& r : t.m_arrWall)
        if (r.nState == CMJTable::TS_HAND) {
            ::testing::AssertionResult a = place(r.nTile, {CMJTable::TS_HAND});
            if (!a) return a;
        }
    // Pengs and chis are read to slot 2 only; LayPeng leaves -1 in the fourth, which would count
    // as one tile lying in several places.
    for (int s = 0; s < CMJTable::MJ_SEATS; ++s) {
        for (const MJMeldRecord& m : t.m_arrPeng[s])
            for (int i = 0; i < 3; ++i) {
                ::testing::AssertionResult a =
                    place(m.nTiles[i], {CMJTable::TS_PENG_OWN, CMJTable::TS_PENG_CLAIMED});
                if (!a) return a;
            }
        for (const MJMeldRecord& m : t.m_arrChi[s])
            for (int i = 0; i < 3; ++i) {
                ::testing::AssertionResult a =
                    place(m.nTiles[i], {CMJTable::TS_CHI_OWN, CMJTable::TS_CHI_CLAIMED});
                if (!a) return a;
            }
        for (const std::vector<MJMeldRecord>* list : {&t.m_arrExposedGang[s], &t.m_arrConcealedGang[s]})
            for (const MJMeldRecord& m : *list)
                for (int i = 0; i < 4; ++i) {
                    ::testing::AssertionResult a =
                        place(m.nTiles[i], {CMJTable::TS_GANG, CMJTable::TS_GANG_CLAIMED});
                    if (!a) return a;
                }
        // Goes from list to record only, so tiles that LeaveInWall marked pass though no list has
        // them.
        for (int tile : t.m_arrDiscards[s]) {
            ::testing::AssertionResult a = place(tile, {CMJTable::TS_DISCARDED});
            if (!a) return a;
        }
        for (int tile : t.m_arrFlowers[s]) {
            ::testing::AssertionResult a = place(tile, {CMJTable::TS_FLOWER});
            if (!a) return a;
        }
    }
    for (const MJWallRecord& r : t.m_arrWall)
        if (r.nState == CMJTable::TS_WALL && r.nOwner != -1)
            return ::testing::AssertionFailure()
                   << "tile " << r.nTile << " in the wall has owner " << r.nOwner;
    return ::testing::AssertionSuccess();
}

}  // namespace mjtest
