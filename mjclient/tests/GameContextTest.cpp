// The game context: seat arithmetic for three and four chairs and every own
// chair, the header words by meaning, the round-result flags, the side-panel
// sizes by screen and the round header lines in GBK.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mjclient/GameContext.h"
#include "net/ByteBuffer.h"
#include "platform/win/AppRunner.h"
#include "testsupport/FrameworkRecorders.h"
#include "testsupport/TableRecordBuilder.h"

namespace {

// The application with a settable screen class that records the sounds it plays.
class CContextApp : public mjtest::CTestFrameApp {
public:
    // The size getters of the context depend on this flag, so a test sets it together with the
    // platform's screen size to describe one screen.
    void PutSmallScreen(BOOL b) { m_bSmallScreen = b; }
    // Stores the id and flags and reports 1 in place of playing anything, so a test can read back
    // which sounds got through the context's own check.
    int PlayResourceSound(int nId, DWORD dwFlags) override {
        sounds.push_back({nId, dwFlags});
        return 1;
    }
    std::vector<std::pair<int, DWORD>> sounds;
};

// A context over records held here.
class CTestContext : public CGameContext {
public:
    // The tests here look at reading and arithmetic, so the three operations that would change a
    // table do nothing.
    BOOL IsChairReady(int) override { return FALSE; }
    void ClearTableState() override {}
    void MarkSeat(const BYTE*, DWORD) override {}
    // Hands out the vector's own bytes, with the length in *pn. An empty vector gives null and 0,
    // which is how the tests stand for "no record". The pointer goes stale once the table is
    // resized or assigned, so the bytes have to be fetched anew for each use.
    BYTE* GetTableState(DWORD* pn) override {
        *pn = static_cast<DWORD>(table.size());
        return table.empty() ? nullptr : table.data();
    }
    const BYTE* GetRoundResult(DWORD* pn) override {
        *pn = static_cast<DWORD>(result.size());
        return result.empty() ? nullptr : result.data();
    }
    // Word k sits at byte 4 * k, so word 36 starts at byte 144. There is no bounds check: the
    // vector must already hold 4 * (k + 1) bytes, which is why the tests assign the full record
    // first.
    void PutWord(std::vector<BYTE>& v, int k, int n) {
        MJ_WriteU32(&v[4 * static_cast<size_t>(k)], static_cast<DWORD>(n));
    }
    std::vector<BYTE> table;
    std::vector<BYTE> result;
};

// The own chair lives in the application and the chair count in the context; positions need both.
// An own chair of -1 stands for a user who has no chair.
struct Fixture {
    CContextApp app;
    CTestContext ctx;
    Fixture(int nOwnChair, int nChairs) {
        app.PutMyUser(70001, nOwnChair);
        ctx.SetApp(&app);
        ctx.SetChairCount(nChairs);
    }
};

}  // namespace

// Position 3 is the own seat and 0 the next chair, so with four chairs position = (chair - own +
// 3) % 4. Own chair 1 and chair 0 give (0 - 1 + 3) % 4 = 2, as in the second row. Chairs outside
// 0..3 give -1.
TEST(SeatArithmetic, FourChairsEveryOwnChair) {
    // [own][chair] -> position, chairs -1..4.
    const int kPos[4][6] = {
        {-1, 3, 0, 1, 2, -1},
        {-1, 2, 3, 0, 1, -1},
        {-1, 1, 2, 3, 0, -1},
        {-1, 0, 1, 2, 3, -1},
    };
    for (int own = 0; own < 4; ++own) {
        SCOPED_TRACE(own);
        Fixture f(own, 4);
        for (int chair = -1; chair <= 4; ++chair) {
            // The loop starts at chair -1, so the column is chair + 1.
            const int pos = kPos[own][chair + 1];
            EXPECT_EQ(f.ctx.ChairToPosition(chair), pos) << "chair " << chair;
            // The way back is checked only for chairs that have a position, since -1 does not name
            // a chair.
            if (pos >= 0) {
                EXPECT_EQ(f.ctx.PositionToChair(pos), chair);
            }
        }
        EXPECT_EQ(f.ctx.PositionToChair(4), -1);
        EXPECT_EQ(f.ctx.PositionToChair(-1), -1);
    }
}

// With three chairs position 1 stays empty: the own chair is at 3, the next one at 0 and the one
// after that at 2. Own chair 2 therefore puts chair 0 at position 0 and chair 1 at position 2.
TEST(SeatArithmetic, ThreeChairsEveryOwnChair) {
    // [own][chair] -> position, chairs -1..3; chair 3 is not at the table.
    const int kPos[3][5] = {
        {-1, 3, 0, 2, -1},
        {-1, 2, 3, 0, -1},
        {-1, 0, 2, 3, -1},
    };
    for (int own = 0; own < 3; ++own) {
        SCOPED_TRACE(own);
        Fixture f(own, 3);
        for (int chair = -1; chair <= 3; ++chair)
            EXPECT_EQ(f.ctx.ChairToPosition(chair), kPos[own][chair + 1]) << "chair " << chair;
        EXPECT_EQ(f.ctx.PositionToChair(3), own);
        EXPECT_EQ(f.ctx.PositionToChair(0), (own + 1) % 3);
        EXPECT_EQ(f.ctx.PositionToChair(2), (own + 2) % 3);
    }
}

TEST(SeatArithmetic, PositionSteps) {
    // Each array is indexed by the position 0..3 that is passed in; the pairs hold the two outputs
    // in the order in which the call fills them.
    struct Row {
        int nChairs;
        int anNext[4], anPrev[4], anOpposite[4];
        int anNeighbour[4][2], anOther[3][2];
    };
    // With three chairs the steps jump over the empty position 1: next runs 0, 2, 3, 0 and
    // previous runs 3, 2, 0, 3. Position 1 itself still gets an answer, next 2 and previous 0. The
    // opposite positions and the "other" pairs are the same for both chair counts.
    const Row rows[] = {
        {4,
         {1, 2, 3, 0},
         {3, 0, 1, 2},
         {2, 3, 0, 1},
         {{1, 3}, {0, 2}, {1, 3}, {0, 2}},
         {{2, 1}, {0, 2}, {0, 1}}},
        {3,
         {2, 2, 3, 0},
         {3, 0, 0, 2},
         {2, 3, 0, 1},
         {{2, 3}, {0, 2}, {0, 3}, {0, 2}},
         {{2, 1}, {0, 2}, {0, 1}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.nChairs);
        Fixture f(1, r.nChairs);
        for (int p = 0; p < 4; ++p) {
            EXPECT_EQ(f.ctx.NextPosition(p), r.anNext[p]) << p;
            EXPECT_EQ(f.ctx.PrevPosition(p), r.anPrev[p]) << p;
            EXPECT_EQ(f.ctx.OppositePosition(p), r.anOpposite[p]) << p;
            // 9 is no position, so an output that was not written shows up as a mismatch.
            int a = 9, b = 9;
            f.ctx.GetNeighbourPositions(p, &a, &b);
            EXPECT_EQ(a, r.anNeighbour[p][0]) << p;
            EXPECT_EQ(b, r.anNeighbour[p][1]) << p;
        }
        for (int p = 0; p < 3; ++p) {
            int a = 9, b = 9;
            f.ctx.GetOtherPositions(p, &a, &b);
            EXPECT_EQ(a, r.anOther[p][0]) << p;
            EXPECT_EQ(b, r.anOther[p][1]) << p;
        }
        // Position 3 has no others: the outputs stay.
        int a = 9, b = 8;
        f.ctx.GetOtherPositions(3, &a, &b);
        EXPECT_EQ(a, 9);
        EXPECT_EQ(b, 8);
    }
    // Another chair count has no neighbours.
    Fixture f(0, 5);
    int a = 9, b = 9;
    // Here both outputs are overwritten with -1, unlike GetOtherPositions(3) above, which leaves
    // them alone. A caller can't treat the two methods alike when there is no answer.
    f.ctx.GetNeighbourPositions(0, &a, &b);
    EXPECT_EQ(a, -1);
    EXPECT_EQ(b, -1);
}

TEST(SeatArithmetic, ChairSteps) {
    Fixture four(0, 4);
    Fixture three(0, 3);
    for (int c = 0; c < 4; ++c) {
        // Chair steps wrap at the chair count and do not depend on the own chair: next of 3 is 0
        // at four chairs, while next of 2 is 0 at three.
        EXPECT_EQ(four.ctx.NextChair(c), (c + 1) % 4);
        EXPECT_EQ(four.ctx.PrevChair(c), (c + 3) % 4);
        EXPECT_EQ(four.ctx.OppositeChair(c), (c + 2) % 4);
    }
    EXPECT_EQ(three.ctx.NextChair(2), 0);
    EXPECT_EQ(three.ctx.PrevChair(0), 2);
    EXPECT_EQ(three.ctx.OppositeChair(2), 0);  // always over four
    // Without an own chair nothing has a position.
    Fixture none(-1, 4);
    // Own chair -1 has to be caught before the arithmetic; (0 + 1 + 3) % 4 would otherwise make
    // chair 0 look like position 0.
    EXPECT_EQ(none.ctx.ChairToPosition(0), -1);
    EXPECT_EQ(none.ctx.PositionToChair(3), -1);
}

TEST(ContextWords, EachGetterReadsItsHeaderWord) {
    Fixture f(0, 4);
    f.ctx.table.assign(4 * 41, 0);
    // Each word holds its own index plus 1000, so a getter that reads a neighbouring word is off
    // by a visible amount.
    for (int k = 0; k < 41; ++k) f.ctx.PutWord(f.ctx.table, k, 1000 + k);
    CGameContext& c = f.ctx;
    struct Row {
        const char* name;
        int nValue;
        int nWord;
    };
    // The getters run while this array is built, so the table must be filled before it. The yes/no
    // getters hand back the raw word instead of 0 or 1: IsSilverGame gives 1021 here, so their
    // results should be tested for nonzero and not compared with TRUE.
    const Row rows[] = {
        {"GetRoundNumber", c.GetRoundNumber(), 8},
        {"GetBaseSilver", c.GetBaseSilver(), 9},
        {"GetBaseScore", c.GetBaseScore(), 10},
        {"GetBankerChair", c.GetBankerChair(), 11},
        {"GetHeaderWord12", c.GetHeaderWord12(), 12},
        {"GetCurrentChair", c.GetCurrentChair(), 13},
        {"GetStatusWord", static_cast<int>(c.GetStatusWord()), 14},
        {"GetTurnFlags", c.GetTurnFlags(), 15},
        {"GetTurnSeconds", c.GetTurnSeconds(), 18},
        {"GetHeaderWord19", c.GetHeaderWord19(), 19},
        {"IsSilverGame", c.IsSilverGame(), 21},
        {"GetHeaderWord22", c.GetHeaderWord22(), 22},
        {"IsClaimSkipOn", c.IsClaimSkipOn(), 27},
        {"IsChiAllowed", c.IsChiAllowed(), 28},
        {"IsConcealedGangFaceShown", c.IsConcealedGangFaceShown(), 29},
        {"IsWildGroupOff", c.IsWildGroupOff(), 30},
        {"IsSubstituteOff", c.IsSubstituteOff(), 31},
        {"GetWallStart", c.GetWallStart(), 32},
        {"GetIndicatorIndex", c.GetIndicatorIndex(), 33},
        {"GetWildTile1", c.GetWildTile1(), 34},
        {"GetWildTile2", c.GetWildTile2(), 35},
        {"GetRiffTile", c.GetRiffTile(), 36},
        {"GetTailDrawCount", c.GetTailDrawCount(), 37},
        {"GetWallHead", c.GetWallHead(), 38},
        {"GetClaimSeconds", c.GetClaimSeconds(), 39},
        {"GetHeaderWord40", c.GetHeaderWord40(), 40},
    };
    for (const Row& r : rows) EXPECT_EQ(r.nValue, 1000 + r.nWord) << r.name;
    // The framework (a replay's table block) reads four of them as the game data.
    IGameQuitWords& data = c;
    EXPECT_EQ(data.GetRoundNumber(), 1008);
    EXPECT_EQ(data.GetBaseSilver(), 1009);
    EXPECT_EQ(data.GetBaseScore(), 1010);
    EXPECT_EQ(data.GetBankerChair(), 1011);
    int anDice[4] = {};
    c.GetDice(anDice);
    // The dice take the four words 23 to 26 in order.
    EXPECT_EQ(std::vector<int>(anDice, anDice + 4), (std::vector<int>{1023, 1024, 1025, 1026}));
}

TEST(ContextWords, StatusBitsAndTheIndicator) {
    Fixture f(0, 4);
    f.ctx.table.assign(4 * 41, 0);
    EXPECT_FALSE(f.ctx.IsPlaying());
    f.ctx.SetStatusWord(0x101);
    EXPECT_TRUE(f.ctx.IsPlaying());
    EXPECT_TRUE(f.ctx.IsDiscardPhase());
    // Bit 0 alone decides IsPlaying: 0x101 counts as playing, 0x100 does not.
    f.ctx.SetStatusWord(0x100);
    EXPECT_FALSE(f.ctx.IsPlaying());
    f.ctx.SetCurrentChair(3);
    EXPECT_EQ(f.ctx.GetCurrentChair(), 3);
    // Tile 0 is a real tile, so -1 and not 0 marks a missing indicator.
    f.ctx.PutWord(f.ctx.table, 36, -1);
    EXPECT_FALSE(f.ctx.HasIndicatorTile());
    f.ctx.PutWord(f.ctx.table, 36, 0);
    EXPECT_TRUE(f.ctx.HasIndicatorTile());
    // A record too short for a word reads 0 there; none at all has no indicator.
    f.ctx.table.resize(4 * 20);
    EXPECT_EQ(f.ctx.GetClaimSeconds(), 0);
    EXPECT_FALSE(f.ctx.HasIndicatorTile());
    f.ctx.table.clear();
    EXPECT_EQ(f.ctx.GetRoundNumber(), 0);
    EXPECT_FALSE(f.ctx.HasIndicatorTile());
    f.ctx.SetStatusWord(1);  // nothing to write into
    EXPECT_FALSE(f.ctx.IsPlaying());
}

TEST(ContextWords, RoundResultFlagsAndWinner) {
    Fixture f(0, 4);
    // 135 words is the shortest record that still holds the winner's chair, word 134; the flags
    // are in word 0.
    f.ctx.result.assign(4 * 135, 0);
    // 0x2000002 sets the bits 0x2000000 and 0x2, and 0x5000000 further down sets 0x4000000 and
    // 0x1000000. The two values share no bit, so each of the four flags is seen both on and off.
    f.ctx.PutWord(f.ctx.result, 0, 0x2000002);
    f.ctx.PutWord(f.ctx.result, 134, 2);
    EXPECT_TRUE(f.ctx.HasResultFlag2());
    EXPECT_TRUE(f.ctx.IsWinTileApart());
    EXPECT_FALSE(f.ctx.HasResultFlag1000000());
    EXPECT_FALSE(f.ctx.HasResultFlag4000000());
    EXPECT_EQ(f.ctx.GetWinnerChair(), 2);
    f.ctx.PutWord(f.ctx.result, 0, 0x5000000);
    EXPECT_FALSE(f.ctx.HasResultFlag2());
    EXPECT_FALSE(f.ctx.IsWinTileApart());
    EXPECT_TRUE(f.ctx.HasResultFlag1000000());
    EXPECT_TRUE(f.ctx.HasResultFlag4000000());
    // The context keeps nothing of its own: the lists are empty here.
    int anTiles[32] = {};
    EXPECT_EQ(f.ctx.GetMyHand(anTiles), 0);
    EXPECT_EQ(f.ctx.GetResultHand(1, anTiles), 0);
    EXPECT_EQ(f.ctx.GetSeatTileCount(1), 0);
}

TEST(ContextSizes, BySmallOrLargeScreen) {
    struct Row {
        BOOL bSmall;
        int nWidth, nHeight, nMode;
        int nWidthPart, nHeightPart, nRow, nListA, nListB;
    };
    // Mode 2 doubles the row height from 36 to 72 on the small screen only; on the large one both
    // modes give 36. The other sizes follow the screen and not the mode.
    const Row rows[] = {
        {FALSE, 1024, 768, 1, 796, 128, 36, 200, 164},
        {FALSE, 1024, 768, 2, 796, 128, 36, 200, 164},
        {TRUE, 800, 600, 1, 612, 100, 36, 120, 132},
        {TRUE, 800, 600, 2, 612, 100, 72, 120, 132},
    };
    for (const Row& r : rows) {
        // Makes one number per row from width and mode, for instance 8002 for the small screen in
        // mode 2.
        SCOPED_TRACE(r.nWidth * 10 + r.nMode);
        Fixture f(0, 4);
        f.app.PutSmallScreen(r.bSmall);
        f.ctx.SetModeWord(r.nMode);
        PlatSetScreenSizeForTest(r.nWidth, r.nHeight);
        EXPECT_EQ(f.ctx.GetScreenWidthPart(), r.nWidthPart);
        EXPECT_EQ(f.ctx.GetScreenHeightPart(), r.nHeightPart);
        EXPECT_EQ(f.ctx.GetRowHeight(), r.nRow);
        EXPECT_EQ(f.ctx.GetListHeightA(), r.nListA);
        EXPECT_EQ(f.ctx.GetListHeightB(), r.nListB);
        EXPECT_EQ(f.ctx.GetFixedWidth(), 250);
        EXPECT_EQ(f.ctx.GetFixedMargin(), 24);
    }
    // The screen size is held by the platform layer and outlives the fixture, so it is put back
    // for the tests that run later in this process.
    PlatSetScreenSizeForTest(1024, 768);
}

TEST(ContextTexts, RoundHeaderLinesInGbk) {
    Fixture f(0, 4);
    // Chair 1 is the banker through word 11 below, so this is the name expected in the header
    // line. In GBK it is the four bytes D5 C5 C8 FD.
    f.app.PutSeat(1, 70002, "张三");
    f.ctx.table.assign(4 * 41, 0);
    f.ctx.PutWord(f.ctx.table, 8, 3);    // round
    f.ctx.PutWord(f.ctx.table, 9, 500);  // base silver
    f.ctx.PutWord(f.ctx.table, 10, 20);  // base score
    f.ctx.PutWord(f.ctx.table, 11, 1);   // banker
    f.ctx.PutWord(f.ctx.table, 21, 1);   // silver game
    // The bytes are GBK: spelled out so that the source charset cannot hide a fault.
    const std::string silver =
        "\xA1\xBE\xB5\xDA"
        "3"
        "\xBE\xD6\xA1\xBF\xD7\xAF\xA3\xBA<c=255>\xD5\xC5\xC8\xFD <>\r\n"
        "         \xBB\xF9\xB4\xA1\xD2\xF8\xA3\xBA<c=255>500<> \xC1\xBD\r\n";
    EXPECT_EQ(std::string(f.ctx.GetRoundHeaderLine().GetString()), silver);
    EXPECT_EQ(std::string(f.ctx.GetBaseWording().GetString()), "\xBB\xF9\xB4\xA1\xD2\xF8");
    // Word 21 selects both the wording and the number: set, the line shows the base silver 500
    // from word 9; clear, it shows the base score 20 from word 10. The differing numbers reveal a
    // mixed-up word.
    f.ctx.PutWord(f.ctx.table, 21, 0);
    const std::string score =
        "\xA1\xBE\xB5\xDA"
        "3"
        "\xBE\xD6\xA1\xBF\xD7\xAF\xA3\xBA<c=255>\xD5\xC5\xC8\xFD <>\r\n"
        "         \xBB\xF9\xB4\xA1\xB7\xD6\xA3\xBA<c=255>20<> \xB7\xD6\r\n";
    EXPECT_EQ(std::string(f.ctx.GetRoundHeaderLine().GetString()), score);
    EXPECT_EQ(std::string(f.ctx.GetTotalWording().GetString()), "\xD7\xDC");
    EXPECT_TRUE(f.ctx.GetResultLine1().IsEmpty());
    EXPECT_TRUE(f.ctx.GetResultLine2().IsEmpty());
}

TEST(ContextSound, PlaysUnlessSoundIsOff) {
    Fixture f(0, 4);
    f.ctx.PlaySystemSound(288, 1);
    // Only the call made before this switch may be recorded; 289 must be missing from the list.
    f.app.nSilent = 1;
    f.ctx.PlaySystemSound(289, 1);
    ASSERT_EQ(f.app.sounds.size(), 1u);
    EXPECT_EQ(f.app.sounds[0], (std::pair<int, DWORD>{288, 1}));
}

TEST(ContextQuitWords, TheTwoRootWordsAreTheQuitRecord) {
    Fixture f(0, 4);
    // Written through the interface and read through the context, so both have to reach the same
    // two values. Reset clears them as well.
    IGameQuitWords& words = f.ctx;
    words.SetForceQuitCount(2);
    words.SetForceQuitTick(777);
    EXPECT_EQ(f.ctx.GetForceQuitCount(), 2);
    EXPECT_EQ(f.ctx.GetForceQuitTick(), 777u);
    f.ctx.Reset();
    EXPECT_EQ(words.GetForceQuitCount(), 0);
    EXPECT_EQ(words.GetForceQuitTick(), 0u);
}

// The context over the records the rules library sends.
TEST(ContextWords, ARealSeatViewAndResult) {
    mjtest::CTableRecordBuilder b({}, 3);
    CMyGameTable& t = b.Table();
    Fixture f(2, 4);
    // A view built by the table code in place of hand-set words, so the word numbers used by the
    // getters are checked against the real layout. The expected values come from the same table
    // object.
    f.ctx.table = b.SeatView(2);
    EXPECT_EQ(f.ctx.GetRoundNumber(), 3);
    EXPECT_EQ(f.ctx.GetBankerChair(), t.m_nBanker);
    // No turn has been taken yet in this hand, so the banker is also the current chair.
    EXPECT_EQ(f.ctx.GetCurrentChair(), t.m_nBanker);
    EXPECT_TRUE(f.ctx.IsPlaying());
    int anDice[4] = {};
    f.ctx.GetDice(anDice);
    EXPECT_EQ(anDice[0], t.m_nDice[0]);
    EXPECT_EQ(anDice[1], t.m_nDice[1]);
    EXPECT_EQ(f.ctx.GetWallStart(), t.m_nWallStart);
    EXPECT_EQ(f.ctx.GetWildTile1(), t.m_nWildTile);
    EXPECT_EQ(f.ctx.GetHeaderWord40(), 2);
    // The whole table state starts with the same view.
    f.ctx.table = b.TableState(2);
    EXPECT_EQ(f.ctx.GetRoundNumber(), 3);
    EXPECT_EQ(f.ctx.GetWallStart(), t.m_nWallStart);
    f.ctx.result = b.RoundResult();
    EXPECT_EQ(f.ctx.GetWinnerChair(), -1);  // a drawn hand has no winner
}
