/*
 * Checks how the records of a table are stored and what each store resets. A seat view is laid
 * over the start of the larger table state, while seat marks gather from single messages until the
 * next seat view. Storing a seat view clears the marks and the force-quit values, and storing a
 * round result clears the status word, so the tests set these before the store and read them after
 * it. A record that is too short is refused and changes nothing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "game/MyGameData.h"
#include "net/ByteBuffer.h"
#include "testsupport/TableRecordBuilder.h"

namespace {

// Four words with the chair in the last, at byte 12.
std::vector<BYTE> StartedBody(int nChair) {
    std::vector<BYTE> body(16, 0);
    MJ_WriteU32(body.data() + 12, static_cast<DWORD>(nChair));
    return body;
}

// A seat view whose every byte tells its own offset apart.
std::vector<BYTE> PatternedSeatView() {
    std::vector<BYTE> view(MySeatView::SIZE);
    // 7 shares no factor with 256, so the values repeat only every 256 bytes: offsets 0 and 256
    // both hold 3, and a copy shifted by less than that shows.
    for (size_t i = 0; i < view.size(); ++i) view[i] = static_cast<BYTE>(i * 7 + 3);
    return view;
}

}  // namespace

TEST(GameData, SeatViewLandsOverTheStateWithItsFlowersCopiedWhereTheStateKeepsThem) {
    CMyGameData data;
    std::vector<BYTE> old(MyTableState::SIZE, 0xEE);
    const DWORD dwSerial = data.GetStateSerial();
    ASSERT_TRUE(data.SetTableState(old.data(), static_cast<DWORD>(old.size())));
    const std::vector<BYTE> view = PatternedSeatView();
    ASSERT_TRUE(data.StoreSeatView(view.data(), static_cast<DWORD>(view.size())));
    // Each store is counted: what was counted from the older copy knows.
    EXPECT_EQ(data.GetStateSerial(), dwSerial + 2);

    DWORD n = 0;
    const BYTE* state = data.GetTableState(&n);
    ASSERT_EQ(n, 6660u);
    // The view fills the first 948 bytes. Its flower tiles (576 bytes from 340) and their four
    // counts (16 bytes from 916) are copied again to 4980 and 5556, which ends at 5572.
    EXPECT_EQ(std::memcmp(state, view.data(), 948), 0);
    EXPECT_EQ(std::memcmp(state + 4980, view.data() + 340, 576), 0);
    EXPECT_EQ(std::memcmp(state + 5556, view.data() + 916, 16), 0);
    // A hand's start has no sets and no discards: none of the older state's
    // stay (a board counted from them would show the last hand's multiplier);
    // the seat states after the flowers stay the old ones.
    EXPECT_EQ(std::count(state + 948, state + 4980, 0), 4980 - 948);
    EXPECT_EQ(state[5572], 0xEE);
    EXPECT_EQ(data.GetTableStateAgain(&n), state);
    EXPECT_EQ(data.GetMeldsBlock(&n), state + 948);
    EXPECT_EQ(n, 6660u - 948u);
}

TEST(GameData, ShortRecordsChangeNothing) {
    CMyGameData data;
    const std::vector<BYTE> view = PatternedSeatView();
    // The mark is set first, to show that a refused view does not clear it.
    data.MarkSeat(StartedBody(1).data(), 16);
    EXPECT_FALSE(data.StoreSeatView(view.data(), 947));
    EXPECT_TRUE(data.IsSeatMarked(1));
    std::vector<BYTE> result(MyRoundResult::SIZE, 1);
    EXPECT_FALSE(data.StoreRoundResult(result.data(), 2623));
    std::vector<BYTE> state(MyTableState::SIZE, 1);
    EXPECT_FALSE(data.SetTableState(state.data(), 6659));
    DWORD n = 0;
    EXPECT_EQ(data.GetTableState(&n)[0], 0);
    EXPECT_EQ(data.GetRoundResult(&n)[0], 0);
}

TEST(GameData, SeatMarksAccumulateAndARoundStartClearsThemWithTheQuitWords) {
    CMyGameData data;
    data.MarkSeat(StartedBody(0).data(), 16);
    data.MarkSeat(StartedBody(3).data(), 16);
    data.MarkSeat(StartedBody(9).data(), 16);  // no such chair
    data.MarkSeat(StartedBody(2).data(), 15);  // short
    EXPECT_TRUE(data.IsChairReady(0));
    EXPECT_FALSE(data.IsChairReady(1));
    EXPECT_FALSE(data.IsChairReady(2));
    EXPECT_TRUE(data.IsChairReady(3));
    EXPECT_FALSE(data.IsSeatMarked(-1));
    DWORD n = 0;
    EXPECT_EQ(MJ_ReadU32(data.GetTableBaseRecord(&n) + 20 + 12), 2u);  // bit 2 of chair 3's word
    // Both are nonzero here, so the zeros read after the store prove a reset.
    data.SetForceQuitCount(2);
    data.SetForceQuitTick(500);

    const std::vector<BYTE> view = PatternedSeatView();
    ASSERT_TRUE(data.StoreSeatView(view.data(), static_cast<DWORD>(view.size())));
    for (int c = 0; c < 4; ++c) EXPECT_FALSE(data.IsSeatMarked(c)) << c;
    EXPECT_EQ(data.GetForceQuitCount(), 0);
    EXPECT_EQ(data.GetForceQuitTick(), 0u);
}

TEST(GameData, RoundResultClearsTheStatusWordAndHandsReadTheRealRecords) {
    mjtest::CTableRecordBuilder table;
    const std::vector<BYTE> view = table.SeatView(0);
    const std::vector<BYTE> result = table.RoundResult();
    CMyGameData data;
    ASSERT_TRUE(data.StoreSeatView(view.data(), static_cast<DWORD>(view.size())));
    EXPECT_NE(data.GetStatusWord(), 0u);
    int hand[32];
    const int nHand = data.GetMyHand(hand);
    EXPECT_EQ(nHand, data.GetSeatTileCount(0));
    EXPECT_GE(nHand, 13);
    // The hand is closed by -1 right after its last tile, so the array needs room for one entry
    // more than the count.
    EXPECT_EQ(hand[nHand], -1);

    ASSERT_TRUE(data.StoreRoundResult(result.data(), static_cast<DWORD>(result.size())));
    EXPECT_EQ(data.GetStatusWord(), 0u);
    for (int c = 0; c < 4; ++c) {
        const int nResult = data.GetResultHand(c, hand);
        // The result keeps one hand count per chair from byte 688, so chair 2's is at 696. Chair 4
        // does not exist and answers 0.
        EXPECT_EQ(nResult, static_cast<int>(MJ_ReadU32(result.data() + 688 + 4 * c))) << c;
    }
    EXPECT_EQ(data.GetResultHand(4, hand), 0);
}
