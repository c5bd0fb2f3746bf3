// The variant's hu types, fans, scores and payments, with the worked
// examples: the types a record shows, the fan, the payments of a discard and
// of a self-drawn win, the gang payments and the cap.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <map>
#include <vector>

#include "rules/tests/MyTableFixture.h"

namespace {

using mytest::MyTableTest;
using mytest::MyWestTableTest;
using mytest::Tile;
using mytest::W;

using MyScoringTest = MyWestTableTest;

// Holds the arguments of one MJ_AddRawUnit call. A wild tile is written as negative W, and a unit
// holding one gets a plain number as its type: {2, 2, 2, -W, 0} is a triplet of 2s with one wild
// tile, where three natural 2s take MJ_UNIT_TRIPLET.
struct ScoredUnit {
    int type, a, b, c, d;
};

// One row of the table in HuTypesOfARecord. The last unit must be the one the winning tile
// completes, because the test takes that tile from it.
struct TypesCase {
    const char* name;
    int ways;
    DWORD flags;            // shape flags the tester set
    // On a discard the winning tile is left out, on a self-drawn win it is in. With three tiles
    // counted for a meld that setup adds, a row comes to 13 or 14 tiles: the row with a melded
    // wild tile holds 11 and a peng.
    std::vector<int> hand;  // kinds held (with a drawn tile)
    std::vector<ScoredUnit> units;
    std::function<void(MyTableTest&, CMyGameTable&)> setup;
    std::map<int, int> types;  // type -> value after ComputeHuValue
    // The product of the values above, except that MY_HU_MIXED halves instead of multiplying by
    // its 3. The first row gives 2 x 2 x 4 x 2 = 32; the seven pairs with four of a kind give 2 x
    // 2 x 16 / 2 = 32.
    int fan;                   // ComputeHuValue's answer
};

TEST_F(MyScoringTest, HuTypesOfARecord) {
    auto none = [](MyTableTest&, CMyGameTable&) {};
    const std::vector<ScoredUnit> triplets1 = {{MJ_UNIT_TRIPLET, 1, 1, 1, 0},
                                               {MJ_UNIT_TRIPLET, 2, 2, 2, 0},
                                               {MJ_UNIT_TRIPLET, 3, 3, 3, 0},
                                               {MJ_UNIT_TRIPLET, 4, 4, 4, 0},
                                               {MJ_UNIT_PAIR, 5, 5, 0, 0}};
    const std::vector<int> hand1 = {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5};
    const TypesCase cases[] = {
        {"discard, hard, all triplets, one suit",
         1,
         0,
         hand1,
         triplets1,
         none,
         {{MY_HU_DISCARD, 2}, {MY_HU_NO_WILD, 2}, {MY_HU_ALL_TRIPLETS, 4}, {MY_HU_ONE_SUIT, 2}},
         32},
        {"discard with a joker that is no own face: soft",
         1,
         0,
         {1, 1, 1, 2, 2, W, 3, 3, 3, 4, 4, 4, 5},
         {{MJ_UNIT_TRIPLET, 1, 1, 1, 0},
          {2, 2, 2, -W, 0},
          {MJ_UNIT_TRIPLET, 3, 3, 3, 0},
          {MJ_UNIT_TRIPLET, 4, 4, 4, 0},
          {MJ_UNIT_PAIR, 5, 5, 0, 0}},
         none,
         {{MY_HU_DISCARD, 2}, {MY_HU_ALL_TRIPLETS, 4}, {MY_HU_ONE_SUIT, 2}},
         16},
        {"self-drawn hard and concealed",
         2,
         0,
         {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5},
         triplets1,
         none,
         {{MY_HU_HARD_SELF, 4}, {MY_HU_CONCEALED, 2}, {MY_HU_ALL_TRIPLETS, 4}, {MY_HU_ONE_SUIT, 2}},
         64},
        {"self-drawn with a wild tile melded",
         2,
         0,
         {1, 1, 1, 2, 2, 2, 3, 3, 3, 5, 5},
         {{MJ_UNIT_TRIPLET, 1, 1, 1, 0},
          {MJ_UNIT_TRIPLET, 2, 2, 2, 0},
          {MJ_UNIT_TRIPLET, 3, 3, 3, 0},
          {MJ_UNIT_PAIR, 5, 5, 0, 0}},
         [](MyTableTest& f, CMyGameTable& table) {
             f.AddMeld(table.m_arrPeng, 0, {Tile(4), Tile(4, 1), Tile(W)}, 1);
             // The units hold no wild tile, so the one in the peng is what makes the win soft: the
             // row expects MY_HU_SELF_DRAWN with 2 where the concealed row above has
             // MY_HU_HARD_SELF with 4. The fan is 2 x 4 x 2 = 16.
             table.m_nWildMelded[0] = 1;
         },
         {{MY_HU_SELF_DRAWN, 2}, {MY_HU_ALL_TRIPLETS, 4}, {MY_HU_ONE_SUIT, 2}},
         16},
        {"seven pairs, four of a kind, two suits",
         1,
         MJ_HU_SEVEN_PAIRS,
         {1, 1, 1, 1, 2, 2, 5, 5, 7, 7, 11, 11, 22},
         {{MJ_UNIT_FOUR, 1, 1, 1, 1},
          {MJ_UNIT_PAIR, 2, 2, 0, 0},
          {MJ_UNIT_PAIR, 5, 5, 0, 0},
          {MJ_UNIT_PAIR, 7, 7, 0, 0},
          {MJ_UNIT_PAIR, 11, 11, 0, 0},
          {MJ_UNIT_PAIR, 22, 22, 0, 0}},
         [](MyTableTest&, CMyGameTable& table) { table.m_nQuadKinds = 1; },
         {{MY_HU_DISCARD, 2}, {MY_HU_NO_WILD, 2}, {MY_HU_SEVEN_PAIRS, 16}, {MY_HU_MIXED, 3}},
         32},
        {"seven pairs all 2-5-8: seven pairs halves",
         1,
         MJ_HU_SEVEN_PAIRS | MJ_HU_ALL_258,
         {2, 2, 5, 5, 8, 8, 12, 12, 15, 15, 18, 18, 22},
         {{MJ_UNIT_PAIR, 2, 2, 0, 0},
          {MJ_UNIT_PAIR, 5, 5, 0, 0},
          {MJ_UNIT_PAIR, 8, 8, 0, 0},
          {MJ_UNIT_PAIR, 12, 12, 0, 0},
          {MJ_UNIT_PAIR, 15, 15, 0, 0},
          {MJ_UNIT_PAIR, 18, 18, 0, 0},
          {MJ_UNIT_PAIR, 22, 22, 0, 0}},
         none,
         {{MY_HU_DISCARD, 2},
          {MY_HU_NO_WILD, 2},
          {MY_HU_SEVEN_PAIRS, 4},
          {MY_HU_ALL_258, 2},
          {MY_HU_MIXED, 3}},
         2 * 2 * 8 / 2 * 2 / 2},
        {"all honours with a chi elsewhere",
         2,
         MJ_HU_ALL_HONORS,
         {31, 31, 31, 32, 32, 32, 36, 36, 36, 37, 37},
         {{MJ_UNIT_ALL_HONORS, 0, 0, 0, 0}},
         [](MyTableTest& f, CMyGameTable& table) {
             f.AddMeld(table.m_arrChi, 0, {Tile(1), Tile(2), Tile(3)}, 1);
         },
         {{MY_HU_HARD_SELF, 4}, {MY_HU_ALL_HONORS, 2}},
         8},
        {"gang fired, last tile not on a discard",
         1,
         0,
         hand1,
         triplets1,
         [](MyTableTest& f, CMyGameTable& table) {
             table.m_nGangChain = 1;
             // The wall is as short as in the self-drawn row below, but the win is on a discard,
             // so MY_HU_LAST_TILE is not expected. The gang chain adds a factor of 2 to the 32 of
             // the first row.
             f.LeaveInWall(3);
         },
         {{MY_HU_DISCARD, 2},
          {MY_HU_NO_WILD, 2},
          {MY_HU_GANG_FIRED, 2},
          {MY_HU_ALL_TRIPLETS, 4},
          {MY_HU_ONE_SUIT, 2}},
         64},
        {"last tile self-drawn, four wild tiles, a joker pair: soft",
         2,
         0,
         {1, 1, 1, 2, 2, 2, 3, 3, 3, W, W, W, W, 5},
         {{MJ_UNIT_TRIPLET, 1, 1, 1, 0},
          {MJ_UNIT_TRIPLET, 2, 2, 2, 0},
          {MJ_UNIT_TRIPLET, 3, 3, 3, 0},
          {2, -W, -W, -W, 0},
          {4, 5, -W, 0, 0}},
         [](MyTableTest& f, CMyGameTable&) { f.LeaveInWall(3); },
         {{MY_HU_SELF_DRAWN, 2},
          {MY_HU_CONCEALED, 2},
          {MY_HU_FOUR_WILDS, 2},
          {MY_HU_LAST_TILE, 2},
          {MY_HU_ALL_TRIPLETS, 4},
          {MY_HU_ONE_SUIT, 2}},
         128},
        {"four tiles with a peng, mixed one suit",
         1,
         0,
         {5, 6, 7, 2, 3, 4, 31, 31, 31, 8},
         {{MJ_UNIT_RUN, 5, 6, 7, 0},
          {MJ_UNIT_RUN, 2, 3, 4, 0},
          {MJ_UNIT_TRIPLET, 31, 31, 31, 0},
          {MJ_UNIT_PAIR, 8, 8, 0, 0}},
         [](MyTableTest& f, CMyGameTable& table) {
             // Three 5s lie in the peng and the fourth is in the run 5-6-7 of the hand, which is
             // what earns MY_HU_FOUR_TILES here. MY_HU_MIXED_ONE is worth 1 and leaves the fan
             // unchanged: 2 x 2 x 1 x 2 = 8.
             f.AddMeld(table.m_arrPeng, 0, {Tile(5, 1), Tile(5, 2), Tile(5, 3)}, 2);
         },
         {{MY_HU_DISCARD, 2}, {MY_HU_NO_WILD, 2}, {MY_HU_MIXED_ONE, 1}, {MY_HU_FOUR_TILES, 2}},
         8},
    };
    for (const TypesCase& c : cases) {
        NewWestWall();
        for (int k : c.hand) GiveKinds(0, {k});
        c.setup(*this, t);
        // For a pair, b is the kind of the pair. The all-honours unit has only zeros, so its row
        // falls back to a tile of kind 5.
        const int tile = Tile(c.units.back().b > 0 ? c.units.back().b : 5, 0);
        huDetails hu;
        hu.Clear();
        hu.SetWord(0, static_cast<int32_t>(c.flags | static_cast<DWORD>((c.ways & 7))));
        for (const ScoredUnit& u : c.units) MJ_AddRawUnit(&hu, u.type, u.a, u.b, u.c, u.d);
        // Copied before ComputeHuValue writes the types into hu, so that ScoreItems below starts
        // from the same units with no type marked.
        huDetails scored = hu;
        // Kept and put back before ScoreItems, which must see the count that setup chose: the
        // value 16 for seven pairs with four of a kind rests on m_nQuadKinds being 1.
        const int quads = t.m_nQuadKinds;
        EXPECT_EQ(t.ComputeHuValue(0, tile, &hu, c.ways), c.fan) << c.name;
        for (int k = 0; k < MY_HU_TYPES; ++k) {
            const auto it = c.types.find(k);
            const int v = it == c.types.end() ? 0 : it->second;
            EXPECT_EQ(hu.Word(4 + k), v) << c.name << " type " << k;
            EXPECT_EQ(t.m_nHuValues[0][k], v) << c.name << " row " << k;
        }
        // ScoreItems marks the same types into the record.
        t.m_nQuadKinds = quads;
        t.ScoreItems(0, tile, &scored, c.ways);
        for (int k = 0; k < MY_HU_TYPES; ++k) {
            const auto it = c.types.find(k);
            EXPECT_EQ(scored.Word(4 + k), it == c.types.end() ? 0 : it->second)
                << c.name << " ScoreItems type " << k;
        }
        EXPECT_EQ(t.m_nHuValues[0][0] + t.m_nHuValues[0][11], 0) << "ScoreItems clears the row";
    }
}

// Row and record are filled by hand with different types, because GetHuFan works out a fan from
// both and answers the larger, here 32 from the row against 2 from the record.
TEST_F(MyScoringTest, HuFanAndDecisionFan) {
    huDetails hu;
    hu.Clear();
    hu.SetWord(4 + MY_HU_SELF_DRAWN, 2);
    hu.SetWord(4 + MY_HU_ALL_TRIPLETS, 4);
    hu.SetWord(4 + MY_HU_MIXED, 3);
    int* b = t.m_nHuValues[1];
    b[MY_HU_SELF_DRAWN] = 2;
    b[MY_HU_HARD_SELF] = 4;
    b[MY_HU_ALL_258] = 2;
    b[MY_HU_SEVEN_PAIRS] = 8;
    b[MY_HU_ALL_TRIPLETS] = 4;
    // Row: 自摸 dropped for 自摸，硬摸; 将一色 halves 7对 and 碰碰胡; 7对 drops 碰碰胡.
    // Row fan 4 x 2 x 4 = 32; record fan 2 x 4 / 2 = 4 with 自摸 cleared: 2.
    EXPECT_EQ(t.GetHuFan(1, &hu), 32);
    // GetHuFan changes what it is given: the types it drops or halves are written back. The 8 of
    // the seven pairs is now 4, and the all-triplets value is gone from the row.
    EXPECT_EQ(b[MY_HU_SELF_DRAWN], 0);
    EXPECT_EQ(hu.Word(4 + MY_HU_SELF_DRAWN), 0);
    EXPECT_EQ(b[MY_HU_SEVEN_PAIRS], 4);
    EXPECT_EQ(b[MY_HU_ALL_TRIPLETS], 0);
    EXPECT_EQ(t.HasScoringType(1, &hu), 1);
    hu.Clear();
    hu.SetWord(4 + MY_HU_MIXED, 3);
    EXPECT_EQ(t.HasScoringType(1, &hu), 1) << "乱一色 alone still shows a type";
    hu.Clear();
    // Seat 1's row still holds values from GetHuFan, so the 0 shows that an empty record is enough
    // for no type to count.
    EXPECT_EQ(t.HasScoringType(1, &hu), 0);
    hu.SetWord(4 + MY_HU_DISCARD, 2);
    hu.SetWord(4 + MY_HU_GANG_FIRED, 2);
    hu.SetWord(4 + MY_HU_ONE_SUIT, 2);
    EXPECT_EQ(t.GetDecisionFan(&hu), 2) << "放冲 and 杠上炮 do not decide";
    t.m_nFlowerExp[1] = 2;
    t.m_arrConcealedGang[1].resize(1);
    // The exponent is 2 for flowers plus 2 for the concealed gang, applied to the deciding fan of
    // 2: 2 x 16 = 32.
    EXPECT_EQ(t.WinScore(1, &hu), 2 << 4);
}

// ---- payments ----

class MyPaymentTest : public MyScoringTest {
protected:
    int32_t units[8] = {};
    std::vector<int32_t> result = std::vector<int32_t>(MyRoundResult::WORDS, 0);

    // A finished hand: the winners' records and rows hold only these types.
    void Win(DWORD outcome, int from, std::initializer_list<std::pair<int, int>> winners) {
        t.m_dwRoundOutcome = outcome;
        t.m_nWinFrom = from;
        t.m_nWinnerCount = static_cast<int>(winners.size());
        t.m_nFirstWinner = winners.begin()->first;
        for (const auto& w : winners) {
            t.m_nWinScore[w.first] = 1;
            t.m_HuDetails[w.first].Clear();
            t.m_HuDetails[w.first].SetWord(4 + MY_HU_DISCARD, 2);
            t.m_nHuValues[w.first][MY_HU_DISCARD] = 2;
            // Fan 16 runs three times, for 16, 8 and 4, and leaves 8 in the one-suit entry; with
            // the 2 of the discard that makes 16. The fan must be a power of two from 2 up, and
            // the row must be clear beforehand, since the doubling goes on from what it holds. The
            // record keeps fan 2, so the row decides.
            for (int extra = w.second; extra > 2; extra /= 2) {
                // More fan as 清一色 doublings in the row.
                t.m_nHuValues[w.first][MY_HU_ONE_SUIT] =
                    t.m_nHuValues[w.first][MY_HU_ONE_SUIT] ? t.m_nHuValues[w.first][MY_HU_ONE_SUIT] * 2 : 2;
            }
        }
    }
    void Settle() { t.SettleWin(result.data(), static_cast<int>(result.size()), units); }
};

TEST_F(MyPaymentTest, DiscardWinWorkedExample) {
    // Fan 2, payer's flower exponent 1, winner's 2, no gangs: 2 x 2^3 / 8 = 2.
    Win(OUTCOME_ON_DISCARD, 1, {{0, 2}});
    t.m_nFlowerExp[1] = 1;
    t.m_nFlowerExp[0] = 2;
    Settle();
    EXPECT_EQ(units[0], 2);
    EXPECT_EQ(units[1], -2);
    EXPECT_EQ(units[2] + units[3], 0);
    EXPECT_EQ(t.m_nHuValues[0][MY_HU_DISCARD], 0) << "the winner's row is cleared";
}

TEST_F(MyPaymentTest, SelfDrawnWinTakesFromAllAndCapsALoser) {
    // Fan 16; winner exponent 6; seat 1 exponent 4: 16 x 2^10 / 8 = 2048,
    // capped at 1024; seats 2 and 3: 16 x 2^6 / 8 = 128 each.
    Win(OUTCOME_SELF_DRAWN, -1, {{0, 16}});
    t.m_nFlowerExp[0] = 6;
    t.m_nFlowerExp[1] = 4;
    Settle();
    EXPECT_EQ(units[1], -1024);
    EXPECT_EQ(units[2], -128);
    EXPECT_EQ(units[3], -128);
    EXPECT_EQ(units[0], 1024 + 128 + 128);
    EXPECT_EQ(units[0] + units[1] + units[2] + units[3], 0);
}

TEST_F(MyPaymentTest, GangsRaiseTheExponentAtSettlement) {
    Win(OUTCOME_SELF_DRAWN, -1, {{2, 2}});
    t.m_arrConcealedGang[2].resize(1);  // +2 for the winner
    t.m_arrExposedGang[3].resize(1);    // +1 for seat 3
    Settle();
    // Seats 0 and 1 pay 2 x 2^2 / 8 = 1, seat 3 2 x 2^3 / 8 = 2.
    EXPECT_EQ(units[3], -2);
    EXPECT_EQ(units[0], -1);
    EXPECT_EQ(units[1], -1);
    EXPECT_EQ(units[2], (2 * 4 + 2 * 4 + 2 * 8) / 8);
    // Nothing in the test sets m_nGangExp: SettleWin works it out from the meld lists, 2 for a
    // concealed gang and 1 for an exposed one.
    EXPECT_EQ(t.m_nGangExp[2], 2);
    EXPECT_EQ(t.m_nGangExp[3], 1);
}

TEST_F(MyPaymentTest, GangPayments) {
    const struct {
        // A concealed gang is worth 4 at first and multiplies by 4 after that; an added or exposed
        // one is worth 2 at first and doubles what is there. So 2 concealed and 1 exposed give 4 x
        // 4 x 2 = 32.
        int concealed, added, exposed, pay;
    } cases[] = {
        {0, 0, 0, 0}, {1, 0, 0, 4}, {2, 0, 0, 16}, {3, 0, 0, 64},
        {0, 0, 1, 2}, {0, 1, 1, 4}, {1, 1, 0, 8},  {2, 0, 1, 32},
    };
    for (const auto& c : cases) {
        t.Reset(FALSE);
        t.m_arrConcealedGang[1].resize(static_cast<size_t>(c.concealed));
        t.m_arrAddedGang[1].resize(static_cast<size_t>(c.added));
        t.m_arrExposedGang[1].resize(static_cast<size_t>(c.exposed));
        std::vector<int32_t> r(MyRoundResult::WORDS, 0);
        EXPECT_EQ(t.AfterWinUnits(r.data(), static_cast<int>(r.size()), units), 1);
        EXPECT_EQ(r[648 + 1], c.pay) << c.concealed << "/" << c.added << "/" << c.exposed;
        EXPECT_EQ(r[648 + 0], 0);
    }
}

TEST_F(MyPaymentTest, DrawnRoundClearsTheExponentsAndPaysNothing) {
    t.m_dwRoundOutcome = OUTCOME_DRAWN;
    // The winner count is left at 1, so zero units cannot come from a count of 0: the drawn
    // outcome itself must stop the payment.
    t.m_nWinnerCount = 1;
    t.m_nFirstWinner = 0;
    t.m_nFlowerExp[2] = 3;
    t.m_nWildMelded[2] = 1;
    t.m_nGangExp[1] = 2;
    Settle();
    for (int s = 0; s < 4; ++s) EXPECT_EQ(units[s], 0);
    EXPECT_EQ(t.m_nFlowerExp[2] + t.m_nWildMelded[2] + t.m_nGangExp[1], 0);
}

TEST_F(MyPaymentTest, CapOfADiscardWinAndOfSeveralWinners) {
    Win(OUTCOME_ON_DISCARD, 3, {{1, 2}});
    t.m_nFlowerExp[3] = 12;  // 2 x 2^12 / 8 = 1024: not above the cap
    Settle();
    EXPECT_EQ(units[1], 1024);
    EXPECT_EQ(units[3], -1024);
    units[1] = units[3] = 0;
    t.m_nFlowerExp[3] = 13;
    // The first settlement cleared the winner's row, so the fan of 2 is put back before the second
    // one; units were set to 0 so that old amounts cannot pass the checks. Now 2 x 2^13 / 8 = 2048
    // is cut to 1024.
    t.m_nHuValues[1][MY_HU_DISCARD] = 2;
    Settle();
    EXPECT_EQ(units[1], 1024);
    EXPECT_EQ(units[3], -1024);

    // Outcome bit 4 scales every score by the payer's share of n x 1024.
    int32_t s[8] = {3000, 2000, 0, -5000};
    t.m_dwRoundOutcome = OUTCOME_OTHER_TEAM;
    t.m_nWinFrom = 3;
    t.m_nWinnerCount = 2;
    // The divisor is a whole number: 5000 / (2 x 1024) gives 2, so the scores are halved and the
    // payer still loses 2500, more than 2048. Scaling keeps the sum at 0 without landing on the
    // limit.
    t.CapScores(s);
    EXPECT_EQ(s[0], 1500);
    EXPECT_EQ(s[1], 1000);
    EXPECT_EQ(s[3], -2500);
}

TEST_F(MyPaymentTest, WinnersReceiveExactlyWhatThePayersPay) {
    // Each seat's payment is divided by 8 and capped on its own; what the
    // payers pay stands and the winners share exactly that.
    const struct {
        const char* name;
        DWORD outcome;
        int from;
        std::vector<std::pair<int, int>> winners;  // seat, fan
        int flowerExp[4];
        // Where shares do not come out even, the odd unit goes to the larger fraction: 1024 shared
        // 2 : 1 is 682.67 and 341.33, so 683 and 341; 2048 shared 2 : 1 is 1365.33 and 682.67, so
        // 1365 and 683. Equal fractions go to the earlier seat.
        int units[4];
    } cases[] = {
        // 2 x 2^(0+1), 2 x 2^(0+6), 2 x 2^(0+1) = 4, 128, 4: each payer's
        // eighth is 0, 16, 0, the winner's 136 / 8 = 17.
        {"self-drawn, uneven exponents", OUTCOME_SELF_DRAWN, -1, {{3, 2}}, {1, 6, 1, 0}, {0, -16, 0, 16}},
        // 4096 + 2048 units, the payer capped at 1024: shared 2 : 1.
        {"two winners on a discard, capped",
         OUTCOME_ON_DISCARD,
         3,
         {{1, 2}, {2, 2}},
         {0, 1, 0, 13},
         {0, 683, 341, -1024}},
        // 4 and 4 are worth 0 and 0, the payer's 8 / 8 = 1: the earlier seat takes it.
        {"two winners on a discard, truncated",
         OUTCOME_ON_DISCARD,
         0,
         {{1, 2}, {3, 2}},
         {1, 0, 0, 0},
         {-1, 1, 0, 0}},
        // 4096 + 2048 units, divided by 3: 1365, 682 against 2048.
        {"the other team's win and its divisor",
         OUTCOME_OTHER_TEAM,
         3,
         {{0, 2}, {1, 2}},
         {1, 0, 0, 13},
         {1365, 683, 0, -2048}},
        // 2 x 2^1 / 8 = 0: the payment truncates to nothing.
        {"a win that divides to nothing", OUTCOME_ON_DISCARD, 2, {{0, 2}}, {1, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        NewWestWall();
        for (auto& u : units) u = 0;
        t.m_nWinFrom = c.from;
        t.m_nWinnerCount = static_cast<int>(c.winners.size());
        t.m_nFirstWinner = c.winners.front().first;
        for (const auto& w : c.winners) {
            t.m_nWinScore[w.first] = 1;
            t.m_HuDetails[w.first].Clear();
            t.m_HuDetails[w.first].SetWord(4 + MY_HU_DISCARD, w.second);
            t.m_nHuValues[w.first][MY_HU_DISCARD] = w.second;
        }
        t.m_dwRoundOutcome = c.outcome;
        for (int s = 0; s < 4; ++s) t.m_nFlowerExp[s] = c.flowerExp[s];
        Settle();
        EXPECT_EQ(units[0] + units[1] + units[2] + units[3], 0) << c.name;
        for (int s = 0; s < 4; ++s) EXPECT_EQ(units[s], c.units[s]) << c.name << ", seat " << s;
    }
}

TEST_F(MyPaymentTest, HugeExponentsSaturateInsteadOfWrapping) {
    // 2^80 would wrap a 32-bit or a 64-bit product; the payment saturates
    // and the cap then applies as for any large payment.
    Win(OUTCOME_SELF_DRAWN, -1, {{0, 8}});
    t.m_nFlowerExp[0] = 40;
    t.m_nFlowerExp[1] = 40;
    // Even the smaller payments are beyond 32 bits: seat 2 owes 2^41 and seat 3 owes 2^40 units
    // before the cap, so these two check plain large products while seat 1 checks saturation.
    t.m_nFlowerExp[2] = 1;
    Settle();
    EXPECT_EQ(units[1], -1024);
    EXPECT_EQ(units[2], -1024);
    EXPECT_EQ(units[3], -1024);
    EXPECT_EQ(units[0], 3072);

    NewWestWall();
    Win(OUTCOME_ON_DISCARD, 2, {{3, 2}});
    t.m_nFlowerExp[2] = 60;
    t.m_nFlowerExp[3] = 60;
    int32_t u[8] = {};
    t.SettleWin(result.data(), static_cast<int>(result.size()), u);
    EXPECT_EQ(u[3], 1024);
    EXPECT_EQ(u[2], -1024);

    // The score of a win saturates as well.
    NewWestWall();
    huDetails hu;
    GiveKinds(0, {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5});
    Discarded(1, Tile(5, 3));
    t.m_nFlowerExp[0] = 70;
    hu.Clear();
    EXPECT_EQ(t.ScoreWin(0, Tile(5, 3), &hu, MJ_WIN_DISCARD), INT32_MAX);
    // Where nothing overflows the score is the plain product.
    t.m_nFlowerExp[0] = 3;
    hu.Clear();
    // The hand is the first row of HuTypesOfARecord, fan 32, and exponent 3 gives the factor 8.
    EXPECT_EQ(t.ScoreWin(0, Tile(5, 3), &hu, MJ_WIN_DISCARD), 32 * 8);
}

}  // namespace
