// A whole round on a fixed wall: deal, a discard claimed by peng, an exposed
// gang with its replacement, draws, an added gang that another seat robs.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "platform/base/Clock.h"
#include "rules/tests/MJTestTable.h"

using mjtest::Claim;
using mjtest::ClaimRecord;
using mjtest::CTestTable;
using mjtest::RegistryConsistent;
using mjtest::Tile;
using mjtest::WinClaim;

namespace {

// Wall positions each seat is dealt from the wall start, four seats, 13-tile
// hands: three rounds of four in turn order from the banker, then two to the
// banker and one to each other seat.
std::vector<std::vector<int>> DealPositions(int start, int banker) {
    const int order[4] = {banker, (banker + 3) % 4, (banker + 2) % 4, (banker + 1) % 4};
    std::vector<std::vector<int>> at(4);
    int p = start;
    for (int round = 0; round < 3; ++round)
        for (int seat : order)
            for (int i = 0; i < 4; ++i) at[static_cast<size_t>(seat)].push_back(p++ % 136);
    at[static_cast<size_t>(banker)].push_back(p++ % 136);
    at[static_cast<size_t>(banker)].push_back(p++ % 136);
    for (int i = 1; i < 4; ++i) at[static_cast<size_t>(order[i])].push_back(p++ % 136);
    return at;
}

TEST(MJScriptedRound, DealDiscardPengGangRobbedGangAndWin) {
    mjtest::DefaultRulesGuard rules;
    CScopedFakeClock clock;
    clock->SetTick(100000);

    // Banker 0 and dice 3 + 4: the wall starts at 48 and the deal ends at 100.
    const int c5[4] = {Tile(5, 0), Tile(5, 1), Tile(5, 2), Tile(5, 3)};
    const int d9[4] = {Tile(29, 0), Tile(29, 1), Tile(29, 2), Tile(29, 3)};
    std::vector<std::vector<int>> hands(4);
    hands[0] = {c5[0]};
    hands[1] = {d9[0], d9[1], d9[2]};
    hands[2] = {c5[1], c5[2], d9[3]};
    // Seat 3 waits on a 5 of characters: 4 6 | 1-2-3 4-5-6 of bamboo | 1-2-3 of dots | 7 7 of dots.
    for (int k : {4, 6, 11, 12, 13, 14, 15, 16, 21, 22, 23, 27}) hands[3].push_back(Tile(k, 0));
    hands[3].push_back(Tile(27, 1));
    std::set<int> used;
    for (const auto& h : hands) used.insert(h.begin(), h.end());
    used.insert(c5[3]);
    // Fillers hold no 3 to 7 of characters, so nobody else can use a 5 of them.
    std::vector<int> pool;
    for (int id = 0; id < 136; ++id) {
        const int value = id % 9 + 1;
        if (!used.count(id) && !(id < 36 && value >= 3 && value <= 7)) pool.push_back(id);
    }
    for (int id = 0; id < 36; ++id)
        if (!used.count(id) && id % 9 + 1 >= 3 && id % 9 + 1 <= 7) pool.push_back(id);  // deep in the wall

    std::vector<int> order(136, -1);
    size_t next = 0;
    const auto at = DealPositions(48, 0);
    for (int s = 0; s < 4; ++s)
        for (size_t i = 0; i < at[static_cast<size_t>(s)].size(); ++i)
            order[static_cast<size_t>(at[static_cast<size_t>(s)][i])] =
                i < hands[static_cast<size_t>(s)].size() ? hands[static_cast<size_t>(s)][i] : pool[next++];
    order[103] = c5[3];  // the third front draw after the deal, seat 2's
    for (int& id : order)
        if (id < 0) id = pool[next++];
    ASSERT_EQ(next, pool.size());

    CTestTable t(MJ_RULE_ROB_EXPOSED | MJ_RULE_ROB_ADDED);
    t.m_order = order;
    t.m_nRoundNo = 2;
    t.m_nBanker = 0;
    t.m_nDice[0] = 3;
    t.m_nDice[1] = 4;
    auto check = [&](const char* step) {
        SCOPED_TRACE(step);
        EXPECT_TRUE(RegistryConsistent(t));
    };
    t.ChooseBanker();
    t.AfterChooseBanker();
    t.BeginPlay();
    t.ActivateBanker();
    ASSERT_EQ(t.m_nWallStart, 48);
    ASSERT_EQ(t.m_nDrawCursor, 101);
    for (int s = 0; s < 4; ++s) EXPECT_EQ(t.CountSeatTiles(s), s == 0 ? 14 : 13);
    check("deal");

    auto discard = [&](int seat, int tile) {
        const int list[1] = {tile};
        ASSERT_EQ(t.Discard(seat, list, 1), 1);
        t.EnterClaimPhase();
        t.AdvanceTurn();
    };

    // Seat 0 discards its 5: seat 2 may peng it, seat 3 chi it or win on it.
    discard(0, c5[0]);
    check("discard");
    EXPECT_EQ(t.m_dwClaimOptions[2], MJ_CLAIM_PENG);
    EXPECT_EQ(t.m_dwClaimOptions[3], MJ_CLAIM_CHI | MJ_CLAIM_HU);
    const ClaimRecord peng = Claim(2, 0, c5[0], c5[1], c5[2]);
    ASSERT_EQ(t.ValidatePeng(peng.data(), 10), 1);
    EXPECT_EQ(t.MustWaitForWin(peng.data(), 10), 1);  // seat 3 may still win
    clock->AdvanceMs(3000);
    EXPECT_EQ(t.MustWaitForWin(peng.data(), 10), 0);
    t.ExecPeng(peng.data(), 10);
    EXPECT_EQ(t.m_nActiveSeat, 2);
    EXPECT_EQ(t.CountSeatTiles(2), 11);
    check("peng");

    // Seat 2 discards a 9 of dots and seat 1 makes an exposed gang of it.
    discard(2, d9[3]);
    EXPECT_EQ(t.m_dwClaimOptions[1], MJ_CLAIM_PENG | MJ_CLAIM_GANG);
    const ClaimRecord gang = Claim(1, 2, d9[3], d9[0], d9[1], d9[2], CMJTable::GANG_EXPOSED);
    ASSERT_EQ(t.ValidateExposedGang(gang.data(), 10), 1);
    EXPECT_EQ(t.MustWaitForRobbers(gang.data(), 10), 0);
    t.ExecExposedGang(gang.data(), 10);
    check("exposed gang");
    const int replacement = t.DrawFromFarEnd(1);
    EXPECT_EQ(replacement, order[46]);
    EXPECT_EQ(t.CountSeatTiles(1), 11);
    check("replacement draw");

    // Plain turns: seats 1, 0 and 3 discard what they draw.
    discard(1, replacement);
    for (int seat : {0, 3}) {
        ASSERT_EQ(t.m_nActiveSeat, seat);
        t.EnterTurnPhase();
        const int index = t.Draw(seat);
        ASSERT_GE(index, 0);
        check("draw");
        discard(seat, t.GetWallTile(index));
        check("discard of the draw");
    }
    ASSERT_EQ(t.m_nActiveSeat, 2);
    t.EnterTurnPhase();
    EXPECT_EQ(t.Draw(2), 103);
    EXPECT_EQ(t.GetTileOwner(c5[3]), 2);
    check("the fourth 5");

    // Seat 2 adds the fourth 5 to its peng; seat 3 robs it.
    const ClaimRecord added = Claim(2, 2, c5[3], c5[1], c5[2], c5[0], CMJTable::GANG_ADDED);
    ASSERT_EQ(t.ValidateAddedGang(added.data(), 10), 1);
    ASSERT_EQ(t.MarkPendingGang(added.data(), 10), 1);
    EXPECT_EQ(t.MustWaitForGangRobbers(added.data(), 10), 1);
    check("pending gang");
    int32_t robbers[8];
    EXPECT_EQ(t.ListWinClaims(added.data(), 10, robbers, 8), 1);
    EXPECT_EQ(robbers[4 + 3], 8);
    const ClaimRecord rob = WinClaim(3, 2, c5[3], MJ_WIN_ROB_GANG, CMJTable::GANG_ADDED);
    ASSERT_EQ(t.ValidateWinClaim(rob.data(), 10), 1);
    EXPECT_EQ(t.ExecWin(rob.data(), 10), 1);
    check("robbed gang");
    EXPECT_EQ(t.m_nFirstWinner, 3);
    EXPECT_EQ(t.m_nWinnerCount, 1);
    EXPECT_EQ(t.m_nWinFrom, 2);
    EXPECT_EQ(t.m_nWinTile, c5[3]);
    EXPECT_GT(t.m_nWinScore[3], 0);
    for (int s : {0, 1, 2}) EXPECT_EQ(t.m_nWinScore[s], 0);
    EXPECT_EQ(t.m_HuDetails[3].GetHuBits() & 7, 4u);
    EXPECT_EQ(t.m_dwStatus & STATUS_ROB_ADDED, 0u);
    EXPECT_EQ(t.m_nGangTile, -1);
    t.SetWinOutcome();
    EXPECT_EQ(t.m_dwRoundOutcome, OUTCOME_ROBBED_GANG);

    // Melds as they stand: seat 2's peng, seat 1's exposed gang.
    ASSERT_EQ(t.m_arrPeng[2].size(), 1u);
    ASSERT_EQ(t.m_arrExposedGang[1].size(), 1u);
    EXPECT_TRUE(t.m_arrAddedGang[2].empty());
    EXPECT_EQ(t.m_nPengFrom[0][2], 1);
    EXPECT_EQ(t.m_nGangFrom[2][1], 1);
}

}  // namespace
