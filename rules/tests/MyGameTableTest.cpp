// The variant table's set-up: tile order, pizi and flowers, wall start and
// far end, wall check, banker, shuffle, resets and the three records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "rules/tests/MyTableFixture.h"

namespace {

using mytest::MyTableTest;
using mytest::Tile;

// Expected wild kind of an indicator, from the tile codes alone.
int ExpectedWildKind(int id) {
    if (id < 108) {
        const int suit = id / 36, value = id % 9 + 1;
        return suit * 10 + (value == 9 ? 1 : value + 1);
    }
    const int v = (id - 108) % 7 + 1;  // 1-4 winds, 5-7 dragons
    if (v == 4 || v == 5) return 36;   // north or red dragon: the white-green one
    if (v == 7) return 31;
    return 30 + v + 1;
}

TEST(MyTileOrder, EveryIndicatorGivesItsWildKindAndPizi) {
    mjtest::DefaultRulesGuard guard;
    CMyGameTable t;  // installs the variant's callbacks
    for (int id = 0; id < 136; ++id) {
        const int wild = MJ_MyNextTile(id);
        const int wildKind = MJ_GetTileKind(wild, MY_RULE_OPTIONS);
        EXPECT_EQ(wildKind, ExpectedWildKind(id)) << "indicator " << id;
        EXPECT_NE(wildKind, 35) << "the red dragon is never wild";
        EXPECT_EQ(t.NextTile(id), wild);
        // The flower kinds are exactly the wild kind, the red dragon and the
        // pizi: the indicator's kind, or north for a red-dragon indicator.
        const int indicatorKind = MJ_GetTileKind(id, MY_RULE_OPTIONS);
        const int pizi = indicatorKind == 35 ? 34 : indicatorKind;
        std::set<int> expected = {wildKind, 35, pizi};
        std::set<int> found;
        for (int k = -12; k <= 63; ++k)
            if (MJ_MyIsFlowerKind(k, wild, -1, MY_RULE_OPTIONS)) found.insert(k);
        EXPECT_EQ(found, expected) << "indicator " << id;
    }
}

TEST(MyTileOrder, NamedSteps) {
    const struct {
        int tile, next;
    } cases[] = {
        {8, 0},    {17, 0},    {26, 0},    {35, 0},    {44, 36},   {71, 36},   {80, 72},
        {107, 72}, {111, 113}, {118, 113}, {112, 113}, {133, 113}, {114, 108}, {135, 108},
        {0, 1},    {7, 8},     {108, 109}, {113, 114}, {120, 121}, {36, 37},
    };
    for (const auto& c : cases) EXPECT_EQ(MJ_MyNextTile(c.tile), c.next) << c.tile;
    for (int id = 0; id < 136; ++id) {
        // The pizi of a wild tile is the tile before it in this order.
        const int w = MJ_MyNextTile(id);
        EXPECT_EQ(MJ_GetTileKind(MJ_MyNextTile(MJ_MyPrevTile(w)), MY_RULE_OPTIONS),
                  MJ_GetTileKind(w, MY_RULE_OPTIONS))
            << id;
    }
}

TEST(MyTileOrder, NoWildTileMeansOnlyTheRedDragon) {
    mjtest::DefaultRulesGuard guard;
    CMyGameTable t;
    std::set<int> found;
    for (int k = -40; k <= 63; ++k)
        if (MJ_MyIsFlowerKind(k, -1, -1, MY_RULE_OPTIONS)) found.insert(k);
    EXPECT_EQ(found, std::set<int>{35});
    // The kind of "tile -2" is no flower (else every non-tile would be one).
    EXPECT_EQ(MJ_MyIsFlowerKind(MJ_GetTileKind(-2, MY_RULE_OPTIONS), -1, -1, MY_RULE_OPTIONS), 0);
    EXPECT_EQ(MJ_MyIsFlowerKind(MJ_GetTileKind(-1, MY_RULE_OPTIONS), -1, -1, MY_RULE_OPTIONS), 0);
    EXPECT_EQ(MJ_IsFlowerTile(-1, -1, -1, MY_RULE_OPTIONS), 0);
}

TEST_F(MyTableTest, WallStartAndFarEndFromTheDice) {
    const struct {
        int d1, d2, banker, start, far;
    } cases[] = {
        {6, 6, 1, 46, 34},    // 12 counts PrevSeat(1) = 2
        {3, 5, 0, 6, 0},      // 8: PrevSeat(0) = 1
        {1, 1, 0, 70, 68},    // 2: NextSeat(0) = 3
        {1, 4, 2, 36, 34},    // 5: the banker
        {2, 5, 3, 4, 0},      // 7: two seats on from 3 is 1
        {4, 6, 1, 110, 102},  // 10: NextSeat(1) = 0
        {0, 0, 2, 102, 102},  // outside 1-12: seat 0
    };
    for (const auto& c : cases) {
        t.m_nDice[0] = c.d1;
        t.m_nDice[1] = c.d2;
        t.m_nBanker = c.banker;
        t.m_nWallStart = t.GetWallStart();
        EXPECT_EQ(t.m_nWallStart, c.start) << c.d1 << "+" << c.d2 << " banker " << c.banker;
        t.m_arrWall[static_cast<size_t>(c.far)].nState = CMJTable::TS_HAND;
        EXPECT_EQ(t.GetFarEnd(), c.far);
        EXPECT_EQ(t.m_arrWall[static_cast<size_t>(c.far)].nState, 0) << "the indicator stays in the wall";
        EXPECT_EQ(t.m_arrWall[static_cast<size_t>(c.far)].nOwner, -1);
    }
    t.m_dwRuleOptions &= ~static_cast<DWORD>(MJ_RULE_WILD);
    EXPECT_EQ(t.GetFarEnd(), -1);
}

// A table whose shuffle lays a given wall.
class ScriptedWallTable : public CMyGameTable {
public:
    std::vector<int> order;
    int ShuffleWall() override { return BuildWall(order.data(), static_cast<int>(order.size())); }
};

TEST(MyRoundSetUp, PiziFromTheIndicator) {
    mjtest::DefaultRulesGuard guard;
    CScopedFakeClock clock;
    // The tile laid at the far end decides the wild tile and the pizi.
    const struct {
        int indicator, wild, pizi;
    } cases[] = {{8, 0, 8}, {112, 113, 111}, {111, 113, 111}, {114, 108, 114}, {40, 41, 40}, {126, 113, 111}};
    for (const auto& c : cases) {
        ScriptedWallTable t;
        t.m_nRoundNo = 2;  // later rounds keep the banker
        t.m_nBanker = 2;
        t.m_nDice[0] = 2;
        t.m_nDice[1] = 3;
        const int far = 34;  // sum 5 counts the banker, seat 2: start 34 + 4, far end 34
        t.order.resize(136);
        for (int i = 0; i < 136; ++i) t.order[static_cast<size_t>(i)] = i;
        std::swap(t.order[static_cast<size_t>(far)], t.order[static_cast<size_t>(c.indicator)]);
        ASSERT_EQ(t.ChooseBanker(), 1);
        EXPECT_EQ(t.m_nWallStart, 38);
        EXPECT_EQ(t.m_nFarEnd, far);
        EXPECT_EQ(t.m_nWildTile, c.wild) << c.indicator;
        EXPECT_EQ(t.m_nPiziTile, c.pizi) << c.indicator;
        EXPECT_EQ(t.CheckWall(), 1);
    }
}

TEST_F(MyTableTest, CheckWallCountsEveryKindUpToTheLastDragon) {
    EXPECT_EQ(t.CheckWall(), 1);
    // One third dragon (kind 37) short, every other kind complete.
    t.m_arrWall[135].nTile = 136;
    EXPECT_EQ(t.CheckWall(), 0);
    NewWall();
    t.m_arrWall[0].nTile = 1;  // a one of characters short, a two too many
    EXPECT_EQ(t.CheckWall(), 0);
    NewWall();
    t.m_arrWall.pop_back();
    EXPECT_EQ(t.CheckWall(), 0);
}

TEST_F(MyTableTest, NextBanker) {
    typedef MJResultHeader R;
    std::vector<int32_t> w(R::WORDS, 0);
    t.m_nBanker = 2;
    const struct {
        int32_t outcome, winners, first, from, expected;
    } cases[] = {
        {0x2, 1, 1, 3, 2},         // a drawn round keeps the banker
        {0x1000000, 1, 1, 3, 1},   // one winner
        {0x10000000, 2, 0, 3, 3},  // two winners: the seat the tile came from
        {0, 0, -1, -1, 0},         // nobody: seat 0
    };
    for (const auto& c : cases) {
        w[R::W_OUTCOME] = c.outcome;
        w[R::W_WINNER_COUNT] = c.winners;
        w[R::W_FIRST_WINNER] = c.first;
        w[R::W_WIN_FROM] = c.from;
        EXPECT_EQ(t.NextBanker(w.data(), R::WORDS), c.expected) << c.outcome;
    }
}

TEST(MyShuffle, DrawsFromTheStartOrderWithTheSeededGenerator) {
    CScopedFakeClock clock;
    clock->SetUnixSeconds(1700000000);
    std::vector<int> a(136), b(136), c(136);
    ASSERT_EQ(MJ_MyShuffleTiles(a.data(), 136, 3), 136);
    ASSERT_EQ(MJ_MyShuffleTiles(b.data(), 136, 3), 136);
    ASSERT_EQ(MJ_MyShuffleTiles(c.data(), 136, 4), 136);
    EXPECT_EQ(a, b) << "the same second and k give the same wall";
    EXPECT_NE(a, c);
    std::vector<int> sorted = a;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 136; ++i) ASSERT_EQ(sorted[static_cast<size_t>(i)], i);

    // The first draws, made by hand from the start order.
    std::vector<int> start;
    for (int i = 0; i < 112; ++i) start.push_back(i);
    for (int i : {115, 116, 117, 118, 122, 123, 124, 125, 129, 130, 131, 132}) start.push_back(i);
    for (int i : {112, 113, 114, 119, 120, 121, 126, 127, 128, 133, 134, 135}) start.push_back(i);
    srand(static_cast<unsigned>(1700000000 + 3 * 1000));
    for (int i = 0; i < 5; ++i) {
        const size_t r = static_cast<size_t>(rand() % static_cast<int>(start.size()));
        EXPECT_EQ(a[static_cast<size_t>(i)], start[r]) << i;
        start.erase(start.begin() + static_cast<ptrdiff_t>(r));
    }
}

TEST(MyFarEnd, NextTailWallIndex) {
    // From start 1 or 2 a negative place wraps once.
    const struct {
        int start, counter, index;
    } cases[] = {
        {48, 0, 46}, {48, 1, 47}, {48, 2, 44}, {48, 3, 45}, {48, 4, 42}, {2, 0, 0},
        {2, 1, 1},   {2, 2, 134}, {2, 3, 135}, {0, 0, 134}, {1, 0, 135}, {1, 1, 0},
        {1, 2, 133}, {1, 3, 134}, {1, 4, 131}, {1, 5, 132},
    };
    for (const auto& c : cases) {
        int counter = c.counter, reached = 7;
        // The far-end argument is not read: no place is skipped.
        EXPECT_EQ(MJ_MyNextTailWallIndex(c.start, c.index, 136, &counter, &reached), c.index);
        EXPECT_EQ(counter, c.counter + 1);
        EXPECT_EQ(reached, 0);
    }
}

TEST_F(MyTableTest, ResetClearsTheRoundAndKeepsTheLimits) {
    EXPECT_EQ(t.m_nSearchLimit, 10000);
    EXPECT_EQ(t.m_nMinWinScore, 1);
    t.m_nPiziTile = 8;
    t.m_bAnswered[1] = 1;
    t.m_nClaimPriority[2] = 200;
    t.m_bFlowerLaid = 1;
    t.m_nFlowerExp[3] = 4;
    t.m_nWildMelded[0] = 1;
    t.m_nGangExp[1] = 2;
    t.m_nQuadKinds = 1;
    t.m_nGangChain = 2;
    t.m_nSearchLimit = 77;
    t.Reset(FALSE);
    EXPECT_EQ(t.m_nPiziTile, -1);
    EXPECT_EQ(t.m_bAnswered[1] + t.m_nClaimPriority[2] + t.m_bFlowerLaid + t.m_nFlowerExp[3] +
                  t.m_nWildMelded[0] + t.m_nGangExp[1] + t.m_nQuadKinds + t.m_nGangChain,
              0);
    EXPECT_EQ(t.m_nSearchLimit, 77);
    EXPECT_EQ(t.m_nMinWinScore, 1);
    EXPECT_EQ(t.m_nWildTile, -1);
}

TEST(MyRulesTables, BuiltOnFirstUseInTheirOrder) {
    CMyGameTable& first = MJ_GetFirstRulesTable();
    CMyGameTable& rules = MJ_GetRulesTable();
    EXPECT_NE(&first, &rules);
    EXPECT_EQ(&rules, &MJ_GetRulesTable());
    EXPECT_EQ(&first, &MJ_GetFirstRulesTable());
    // The client's table never runs a round: no pizi, no wild tile, and its
    // chi choices exclude no kind.
    EXPECT_EQ(rules.m_nPiziTile, -1);
    EXPECT_EQ(rules.m_nWildTile, -1);
    EXPECT_EQ(rules.m_nSearchLimit, 10000);
    const int hand[4] = {Tile(1), Tile(2), Tile(4), Tile(5)};
    int pairs[4];
    EXPECT_EQ(rules.FindChiPairs(hand, 4, Tile(3), -1, -1, MY_RULE_OPTIONS, pairs), 4);
    EXPECT_EQ(pairs[0], Tile(1));
    EXPECT_EQ(pairs[1], Tile(2));
    EXPECT_EQ(MJ_GetTileRuleCallbacks().pfnFlowerKind, &MJ_MyIsFlowerKind);
    MJ_SetTileRuleCallbacks(MJ_DefaultTileRuleCallbacks());
}

// ---- records ----

class MyRecordsTest : public MyTableTest {
protected:
    void SetUp() override {
        MyTableTest::SetUp();
        Indicator(Tile(9, 3));
        Give(0, {Tile(1), Tile(2), Tile(3)});
        Give(2, {Tile(31), Tile(31, 1)});
        t.m_arrFlowers[1] = {Tile(35), Tile(9, 1)};
        t.m_arrWall[static_cast<size_t>(Tile(35))].nState = CMJTable::TS_FLOWER;
        t.m_arrWall[static_cast<size_t>(Tile(9, 1))].nState = CMJTable::TS_FLOWER;
        t.m_arrFlowers[3].assign(40, Tile(35, 2));  // longer than the record holds
        t.m_nBanker = 2;
        t.m_nRoundNo = 5;
        t.m_dwSeatState[6] = SEAT_STATE_READY | SEAT_STATE_AUTO_PLAY;
        t.m_ScoreHistory.nEntry[1][4] = -9;
        t.m_ScoreHistory.nTotal[1] = -9;
    }
    // The seat header part, as the mahjong table fills it.
    std::vector<BYTE> Header() {
        std::vector<BYTE> h(MJSeatHeader::SIZE, 0);
        t.FillMJSeatHeader(h.data(), static_cast<int>(h.size()));
        return h;
    }
};

TEST_F(MyRecordsTest, SeatViewGolden) {
    for (BOOL hide : {FALSE, TRUE}) {
        MySeatView v;
        std::memset(v.bytes, 0xAB, sizeof v.bytes);
        ASSERT_EQ(t.FillSeatHeader(v.bytes, sizeof v.bytes, 0, hide), 1);
        mjtest::Golden g(948);
        const std::vector<BYTE> h = Header();
        std::memcpy(g.b.data(), h.data(), h.size());
        const int counts[4] = {3, 0, 2, 0};
        for (int s = 0; s < 4; ++s) g.Put(196 + 4 * static_cast<size_t>(s), counts[s]);
        for (int i = 0; i < 32; ++i) g.Put(212 + 4 * static_cast<size_t>(i), -1);
        if (!hide) {
            g.Put(212, Tile(1));
            g.Put(216, Tile(2));
            g.Put(220, Tile(3));
        }
        for (int i = 0; i < 4 * 36; ++i) g.Put(340 + 4 * static_cast<size_t>(i), -1);
        g.Put(340 + 4 * 36, Tile(35));
        g.Put(340 + 4 * 37, Tile(9, 1));
        for (int i = 0; i < 36; ++i) g.Put(340 + 4 * static_cast<size_t>(3 * 36 + i), Tile(35, 2));
        g.Put(916 + 4, 2);
        g.Put(916 + 12, 36);
        EXPECT_EQ(std::vector<BYTE>(v.bytes, v.bytes + 948), g.b) << "hide " << hide;
    }
    std::vector<BYTE> small(947);
    EXPECT_EQ(t.FillSeatHeader(small.data(), 947, 0, FALSE), 0);
    // The generic slot knows no viewer: no hand.
    MySeatView v;
    ASSERT_EQ(t.FillSeatHeader(v.bytes, sizeof v.bytes), 1);
    EXPECT_EQ(MJ_GetWord(v.bytes, 212), -1);
    EXPECT_EQ(t.GetSeatHeaderSize(), 948);
}

TEST_F(MyRecordsTest, TableStateGolden) {
    t.m_arrPeng[2].push_back(MJMeldRecord{{Tile(5), Tile(5, 1), Tile(5, 2), -1}, 1, {0, 0}});
    t.m_arrDiscards[1] = {Tile(7)};
    MyTableState s;
    std::memset(s.bytes, 0x5A, sizeof s.bytes);
    ASSERT_EQ(t.FillSnapshot(s.bytes, sizeof s.bytes, 2, FALSE), 1);
    mjtest::Golden g(6660);
    MySeatView v;
    t.FillSeatHeader(v.bytes, sizeof v.bytes, 2, FALSE);
    std::memcpy(g.b.data(), v.bytes, 948);
    std::vector<int32_t> melds(1168, 0);
    ASSERT_EQ(t.FillMeldSection(melds.data(), 1156), 1);
    for (size_t i = 0; i < melds.size(); ++i) g.Put(948 + 4 * i, melds[i]);
    g.Put(5620 + 4 * 6, 0x22);
    g.Put(5652 + 4 * (30 * 1 + 4), -9);
    g.Put(6612 + 4 * 1, -9);
    EXPECT_EQ(std::vector<BYTE>(s.bytes, s.bytes + 6660), g.b);
    // The peng's first record and the seat's discards, where the layout puts them.
    EXPECT_EQ(MJ_GetWord(s.bytes, 948 + 4 * (7 * 6 * 2)), Tile(5));
    EXPECT_EQ(MJ_GetWord(s.bytes, 948 + 4 * (5 * 172 + 36)), Tile(7));
    EXPECT_EQ(t.GetSnapshotSize(), 6660);
    EXPECT_EQ(t.FillSnapshot(s.bytes, 6659, 2, FALSE), 0);
}

TEST_F(MyRecordsTest, RoundResultGolden) {
    t.m_nHuValues[0][MY_HU_DISCARD] = 2;
    t.m_nHuValues[0][MY_HU_ALL_TRIPLETS] = 4;
    t.m_nFlowerExp[1] = 3;
    t.m_arrConcealedGang[3].push_back(
        MJMeldRecord{{Tile(21), Tile(21, 1), Tile(21, 2), Tile(21, 3)}, 3, {0, 0}});
    t.m_arrExposedGang[1].push_back(
        MJMeldRecord{{Tile(22), Tile(22, 1), Tile(22, 2), Tile(22, 3)}, 0, {0, 0}});
    t.m_dwRoundOutcome = 0;  // no winner: nothing paid
    MyRoundResult r;
    std::memset(r.bytes, 0x77, sizeof r.bytes);
    ASSERT_EQ(t.FillResult(r.bytes, sizeof r.bytes), 1);
    mjtest::Golden g(2624);
    // The header as the mahjong table's filler writes it.
    std::vector<int32_t> w(656, 0);
    CMyGameTable& self = t;
    self.CMJTable::FillResultWords(w.data(), 172);
    for (int i = 0; i < 172; ++i) g.Put(4 * static_cast<size_t>(i), w[static_cast<size_t>(i)]);
    const int counts[4] = {3, 0, 2, 0};
    for (int s = 0; s < 4; ++s) g.Put(688 + 4 * static_cast<size_t>(s), counts[s]);
    for (int i = 0; i < 128; ++i) g.Put(704 + 4 * static_cast<size_t>(i), -1);
    g.Put(704, Tile(1));
    g.Put(708, Tile(2));
    g.Put(712, Tile(3));
    g.Put(704 + 4 * 64, Tile(31));
    g.Put(704 + 4 * 65, Tile(31, 1));
    const std::string names =
        "放冲|自摸|抢杠|自摸，硬摸|门清|4癞子|7对|将一色|风一色|杠开|海底捞月|碰碰胡|清一色|全求人|凑一色|"
        "乱一色|杠上炮|"
        "四张|无癞";
    std::memcpy(g.b.data() + 1216, names.data(), names.size());
    g.Put(2240 + 4 * 0, 2);
    g.Put(2240 + 4 * 11, 4);
    g.Put(2576 + 4, 3);
    g.Put(2592 + 4 * 1, 2);  // one exposed gang: 6 / 3
    g.Put(2592 + 4 * 3, 4);  // one concealed gang: 12 / 3
    EXPECT_EQ(std::vector<BYTE>(r.bytes, r.bytes + 2624), g.b);
    EXPECT_EQ(t.GetResultSize(), 2624);
    EXPECT_EQ(t.FillResult(r.bytes, 2623), 0);
    // The names are the GBK texts, joined without a final separator.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.bytes) + 1216, 4), std::string("\xb7\xc5\xb3\xe5"));

    // A drawn round clears the table's hu values first.
    t.m_dwRoundOutcome = OUTCOME_DRAWN;
    ASSERT_EQ(t.FillResult(r.bytes, sizeof r.bytes), 1);
    for (int i = 0; i < 84; ++i) EXPECT_EQ(MJ_GetWord(r.bytes, 2240 + 4 * static_cast<size_t>(i)), 0);
    EXPECT_EQ(t.m_nHuValues[0][MY_HU_ALL_TRIPLETS], 0);
    EXPECT_EQ(MJ_GetWord(r.bytes, 2576 + 4), 3) << "the exponents as they were before the settlement";
    EXPECT_EQ(t.m_nFlowerExp[1], 0) << "the drawn round's settlement cleared them";
}

TEST_F(MyRecordsTest, SettleRoundSettlesTheVariantsOwnRecord) {
    // A self-drawn win of seat 0 at a silver table: 2 x 2^3 from each other
    // seat, and 2^2 more from seat 3 for its concealed gang; / 8 gives the
    // units, 10 silver a unit.
    for (int s = 0; s < 4; ++s) {
        CTableUser* p = new CTableUser;
        p->m_nUserId = 100 + s;
        p->m_nSeat = s;
        p->m_nSilver = 1000;
        ASSERT_GT(t.AddPlayer(p), 0);
    }
    t.m_bSilverTable = TRUE;
    t.m_nSilverBase = 10;
    t.m_nScoreBase = 1;
    t.m_dwRoundOutcome = OUTCOME_SELF_DRAWN;
    t.m_nWinnerCount = 1;
    t.m_nFirstWinner = 0;
    t.m_nWinScore[0] = 16;
    t.m_HuDetails[0].SetWord(4 + MY_HU_SELF_DRAWN, 2);
    t.m_nFlowerExp[0] = 3;
    t.m_arrConcealedGang[3].push_back(
        MJMeldRecord{{Tile(21), Tile(21, 1), Tile(21, 2), Tile(21, 3)}, 3, {0, 0}});

    MyRoundResult r;
    std::memset(r.bytes, 0x77, sizeof r.bytes);
    ASSERT_EQ(t.SettleRound(r.bytes, sizeof r.bytes, 0, FALSE, nullptr), 1);
    typedef MJResultHeader R;
    const int units[4] = {12, -2, -2, -8};
    for (int s = 0; s < 4; ++s) {
        EXPECT_EQ(MJ_GetWord(r.bytes, 4 * static_cast<size_t>(R::W_WIN_UNITS + s)), units[s]) << s;
        EXPECT_EQ(MJ_GetWord(r.bytes, 4 * static_cast<size_t>(R::W_SILVER_DELTAS + s)), 10 * units[s]) << s;
        EXPECT_EQ(t.m_pSeatPlayer[s]->m_nSilver, 1000 + 10 * units[s]) << s;
    }
    // The variant's parts of the record are there: names, gang payments.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.bytes) + MyRoundResult::OFF_NAMES, 4),
              std::string("\xb7\xc5\xb3\xe5"));
    EXPECT_EQ(MJ_GetWord(r.bytes, MyRoundResult::OFF_GANG_PAY + 4 * 3), 4);
    EXPECT_EQ(t.m_StoredResult.size(), static_cast<size_t>(MyRoundResult::SIZE));
    EXPECT_EQ(t.SettleRound(r.bytes, MyRoundResult::SIZE - 1, 0, FALSE, nullptr), 0);
}

}  // namespace
