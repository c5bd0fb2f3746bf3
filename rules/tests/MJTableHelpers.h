// A mahjong table for tests (fixed wall order, optional scoring) and checks
// of the tile registry.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <vector>

#include "rules/MJTable.h"
#include "rules/tests/MJTestHands.h"

namespace mjtest {

typedef std::array<int32_t, CMJTable::CR_WORDS> ClaimRecord;

inline ClaimRecord Claim(int seat, int other, int tile, int own1 = -1, int own2 = -1, int own3 = -1,
                         int gangKind = 0) {
    ClaimRecord r;
    r.fill(0);
    r[CMJTable::CR_SEAT] = seat;
    r[CMJTable::CR_OTHER] = other;
    r[CMJTable::CR_TILE] = tile;
    r[CMJTable::CR_OWN] = own1;
    r[CMJTable::CR_OWN + 1] = own2;
    r[CMJTable::CR_OWN + 2] = own3;
    r[CMJTable::CR_GANG_KIND] = gangKind;
    return r;
}

// A win claim: the way in word 6, the robbed gang's kind in word 7.
inline ClaimRecord WinClaim(int seat, int from, int tile, int way, int robbed = 0) {
    ClaimRecord r = Claim(seat, from, tile);
    r[CMJTable::CR_OWN] = way;
    r[CMJTable::CR_ROBBED] = robbed;
    r[CMJTable::CR_OWN + 2] = -1;
    return r;
}

inline MJ_TileRuleCallbacks RedDragonFlowerRules() {
    MJ_TileRuleCallbacks cb = MJ_DefaultTileRuleCallbacks();
    cb.pfnFlowerKind = &RedDragonFlower;
    return cb;
}

class CTestTable : public CMJTable {
public:
    explicit CTestTable(DWORD options, int seats = 4, const MJTableRules& rules = MJTableRules(),
                        const MJ_TileRuleCallbacks& cb = MJ_DefaultTileRuleCallbacks())
        : CMJTable(1, 0, 1, seats, options, 0, 0, rules, cb) {}

    // Rounds in tests run on a fixed wall, never on a shuffle.
    int ShuffleWall() override {
        if (m_order.empty()) return CMJTable::ShuffleWall();
        return BuildWall(m_order.data(), static_cast<int>(m_order.size()));
    }
    // The generic table scores nothing; a derived table gives a hand its
    // value. Here every winning hand is worth 1 once the items have run.
    int ScoreItems(int seat, int tile, huDetails* hu, int ways) override {
        const int r = CMJTable::ScoreItems(seat, tile, hu, ways);
        return m_bScoreOne ? 1 : r;
    }

    // Identity wall: record i holds tile i.
    void IdentityWall() {
        m_arrWall.clear();
        std::vector<int> ids(static_cast<size_t>(m_nWallSize));
        for (int i = 0; i < m_nWallSize; ++i) ids[static_cast<size_t>(i)] = i;
        BuildWall(ids.data(), m_nWallSize);
    }
    // Puts a wall tile into a seat's hand, keeping the counts in step.
    void Give(int seat, int tile) {
        const int i = FindWallIndex(tile);
        ASSERT_GE(i, 0);
        ASSERT_EQ(m_arrWall[static_cast<size_t>(i)].nState, 0) << "tile " << tile << " is not in the wall";
        m_arrWall[static_cast<size_t>(i)].nState = 1;
        m_arrWall[static_cast<size_t>(i)].nOwner = seat;
        CountTile(seat, tile);
    }
    void GiveKinds(int seat, std::initializer_list<int> kinds) {
        std::map<int, int> copies;
        for (int k : kinds) {
            // The first copy of the kind that is still in the wall.
            int copy = copies[k];
            while (GetTileState(Tile(k, copy)) != 0) ++copy;
            Give(seat, Tile(k, copy));
            copies[k] = copy + 1;
        }
    }
    // A peng meld laid out from tiles of the wall.
    void LayPeng(int seat, int own1, int own2, int claimed, int from) {
        for (int t : {own1, own2, claimed}) SetTileOwner(t, seat);
        SetTileState(own1, TS_PENG_OWN);
        SetTileState(own2, TS_PENG_OWN);
        SetTileState(claimed, TS_PENG_CLAIMED);
        SetTileOwner(claimed, from);
        m_arrPeng[seat].push_back(MJMeldRecord{{own1, own2, claimed, -1}, from, {0, 0}});
    }

    std::vector<int> m_order;
    bool m_bScoreOne = true;
};

// Every hand's kind counts equal the held records (state 1) it owns; every
// tile id is in one record; a tile lies in at most one place (hand, one meld,
// discards, flowers) and its state agrees with that place.
inline ::testing::AssertionResult RegistryConsistent(CMJTable& t) {
    std::map<int, int> records;
    for (const MJWallRecord& r : t.m_arrWall)
        if (r.nTile >= 0 && ++records[r.nTile] > 1)
            return ::testing::AssertionFailure() << "tile " << r.nTile << " has two records";
    for (int s = 0; s < CMJTable::MAX_SEATS; ++s) {
        int held[MJ_KIND_SLOTS] = {};
        for (const MJWallRecord& r : t.m_arrWall)
            if (r.nState == 1 && r.nOwner == s) held[r.nSuit * t.m_nKindBase + r.nValue] += 1;
        for (int k = 0; k < MJ_KIND_SLOTS; ++k)
            if (held[k] != t.m_nKindCount[s][k])
                return ::testing::AssertionFailure() << "seat " << s << " kind " << k << ": counts "
                                                     << t.m_nKindCount[s][k] << ", records " << held[k];
    }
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
        if (r.nState == 1) {
            ::testing::AssertionResult a = place(r.nTile, {1});
            if (!a) return a;
        }
    for (int s = 0; s < CMJTable::MJ_SEATS; ++s) {
        for (const MJMeldRecord& m : t.m_arrPeng[s])
            for (int i = 0; i < 3; ++i) {
                ::testing::AssertionResult a = place(m.nTiles[i], {10, 30});
                if (!a) return a;
            }
        for (const MJMeldRecord& m : t.m_arrChi[s])
            for (int i = 0; i < 3; ++i) {
                ::testing::AssertionResult a = place(m.nTiles[i], {14, 34});
                if (!a) return a;
            }
        for (const std::vector<MJMeldRecord>* list : {&t.m_arrExposedGang[s], &t.m_arrConcealedGang[s]})
            for (const MJMeldRecord& m : *list)
                for (int i = 0; i < 4; ++i) {
                    ::testing::AssertionResult a = place(m.nTiles[i], {12, 32});
                    if (!a) return a;
                }
        for (int tile : t.m_arrDiscards[s]) {
            ::testing::AssertionResult a = place(tile, {-1});
            if (!a) return a;
        }
        for (int tile : t.m_arrFlowers[s]) {
            ::testing::AssertionResult a = place(tile, {16});
            if (!a) return a;
        }
    }
    for (const MJWallRecord& r : t.m_arrWall)
        if (r.nState == 0 && r.nOwner != -1)
            return ::testing::AssertionFailure()
                   << "tile " << r.nTile << " in the wall has owner " << r.nOwner;
    return ::testing::AssertionSuccess();
}

}  // namespace mjtest
