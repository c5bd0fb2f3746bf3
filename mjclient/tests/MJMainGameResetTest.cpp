// The start of a hand: the rows emptied, the deal's timed notices, the dice
// and the own-side refresh. Headless table host on the fake clock.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/graphics/PictureObject.h"
#include "mjclient/MJPlayerBoard.h"
#include "mjclient/MJTileSprite.h"
#include "platform/base/Random.h"
#include "testsupport/MJTableHost.h"

namespace {

using mjtest::CTableHost;

// Tests the start of a hand: the deal's notices, the dice, the emptied rows and the refresh of the
// own side. The Hand fixture writes numbers into the context's table state, a test calls one
// method of the view, and Run moves the fake clock on so that timed notices arrive. CResetView
// notes those notices with their times, logs the refresh steps by name, and seats boards that
// count how often their flowers are cleared. Time passes only through the host's ticks, so a test
// must run long enough for the notice it expects.
class CCountingBoard : public CMJPlayerBoard {
public:
    void ClearFlowers() override { ++nCleared; }
    int nCleared = 0;
};

// One notice as it reached the view; dwAt is the view's clock at delivery, not the time at which
// the notice was ordered.
struct Seen {
    DWORD dwMessage;
    uintptr_t p1;
    DWORD dwAt;
};

class CResetView : public CMJMainGame {
public:
    using CMJMainGame::m_apBoard;
    using CMJMainGame::m_apDice;
    using CMJMainGame::m_apHand;
    using CMJMainGame::m_apRiver;
    using CMJMainGame::m_apThrown;
    using CMJMainGame::m_apTilePool;
    using CMJMainGame::m_nPlayerCount;

    void CreatePlayerBoards(int nCount) override {
        m_nPlayerCount = nCount;
        for (int nChair = 0; nChair < nCount; ++nChair) {
            const int p = ChairToPosition(nChair);
            if (p < 0) continue;
            auto* pBoard = new CCountingBoard();
            m_apBoard[p] = pBoard;
            AddObject(pBoard);
        }
    }
    // The notice is noted before the base class handles it, so anything the handling sets off is
    // listed after it. The filter is a range that includes both end codes, and a notice with a
    // code outside it would go unseen by the tests.
    DWORD OnMessage(MsgRecord* pRecord) override {
        if (pRecord != nullptr && pRecord->message >= NM_MJ_DICE_DONE &&
            pRecord->message <= NM_MJ_NOTICE_80001112)
            seen.push_back({pRecord->message, pRecord->param1, GetTime()});
        return CMJMainGame::OnMessage(pRecord);
    }
    // The steps of the own-side refresh, logged.
    void OnSortButton() override { steps.push_back("OnSortButton"); }
    void ResetActionBar() override { steps.push_back("ResetActionBar"); }
    void RestoreFlowerCounts() override { steps.push_back("RestoreFlowerCounts"); }
    void StartTurnClock() override { steps.push_back("StartTurnClock"); }
    void StartTurnState() override { steps.push_back("StartTurnState"); }
    void ShowSeatButtons() override { steps.push_back("ShowSeatButtons"); }
    void ShowInfoBoard(BOOL b) override { steps.push_back(b ? "ShowInfoBoard(1)" : "ShowInfoBoard(0)"); }
    void ShowBankerDice() override { steps.push_back("ShowBankerDice"); }
    void RedrawHand(int p) override { steps.push_back("RedrawHand(" + std::to_string(p) + ")"); }
    // Rows laid by the test stay as they are: the deal takes them, not the table state.
    void AllocateHandSprites() override {
        if (!bKeepRows) CMJMainGame::AllocateHandSprites();
    }
    void RestoreHands() override {
        if (!bKeepRows) CMJMainGame::RestoreHands();
    }
    // Must be set before the deal is started; otherwise the base class fills the rows itself.
    bool bKeepRows = false;

    std::vector<Seen> seen;
    std::vector<std::string> steps;
    // The dice notices alone (the pair's end starts the deal, whose notices follow).
    std::vector<Seen> DiceSeen() const {
        std::vector<Seen> v;
        for (const Seen& x : seen)
            if (x.dwMessage == NM_MJ_DICE_DONE || x.dwMessage == NM_MJ_DICE_PAIR_DONE) v.push_back(x);
        return v;
    }
};

struct Hand {
    explicit Hand(int nOwn = 2) : host(nOwn) {
        host.LoadTablePictures();
        view = host.AddView(new CResetView());
        // Room for 41 numbers of four bytes, all zero, so Put may be called with 0 to 40. A number
        // that a test does not write reads as 0.
        ctx().table.assign(4 * 41, 0);
        // A wall with its front at 10..11 taken and nothing from the far end.
        Put(32, 10);
        Put(33, 140);
        Put(36, -1);
        Put(38, 12);
    }
    mjtest::CHostContext& ctx() { return host.app.context; }
    // Stores v as four bytes, lowest first, at byte 4 * k. Put(33, 140) writes 140, 0, 0, 0 to
    // bytes 132 to 135, and Put(36, -1) writes four bytes of 255. The cast to unsigned keeps the
    // shifts well defined for negative values.
    void Put(int k, int v) {
        const auto u = static_cast<uint32_t>(v);
        for (int b = 0; b < 4; ++b)
            ctx().table[static_cast<size_t>(4 * k + b)] = static_cast<BYTE>(u >> (8 * b));
    }
    // The first two values are the first pair and the last two the second; zeros in the second
    // pair mean that a single pair is rolled.
    void Dice(int a, int b, int c, int d) {
        Put(23, a);
        Put(24, b);
        Put(25, c);
        Put(26, d);
    }
    // Runs the engine for ms in its 11 ms steps.
    void Run(int ms) { host.Tick(ms / 11 + 1, 11); }
    CTableHost host;
    CResetView* view = nullptr;
};

TEST(HandDeal, SeatNoticesEvery500MsFromTheBankerInPlayingOrder) {
    Hand h(2);
    h.Put(11, 0);  // banker chair 0: position 1 for own chair 2
    h.view->bKeepRows = true;
    for (int p = 0; p < 4; ++p) {
        for (int k = 0; k < 14; ++k) {
            // Each row gets its own 14 sprites from the pool, 0 to 13 for position 0 up to 42 to
            // 55 for position 3. They start as not shown, so a shown tile later was turned up by
            // the deal.
            CMJTileSprite* t = h.view->m_apTilePool[p * 14 + k];
            t->m_bShown = 0;
            h.view->m_apHand[p][k] = t;
        }
    }
    const DWORD t0 = h.view->GetTime();
    h.view->RelayoutAllRows();
    h.Run(2100);

    // The positions count down from the banker's and wrap round: 1, 0, then 3, 2.
    const int order[4] = {1, 0, 3, 2};
    ASSERT_EQ(h.view->seen.size(), 5u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(h.view->seen[static_cast<size_t>(i)].dwMessage, NM_MJ_DEAL_SEAT);
        EXPECT_EQ(h.view->seen[static_cast<size_t>(i)].p1, static_cast<uintptr_t>(order[i]));
    }
    EXPECT_EQ(h.view->seen[4].dwMessage, NM_MJ_DEAL_DONE);
    // Each notice in the first engine step at or after its time.
    const DWORD due[5] = {0, 500, 1000, 1500, 2000};
    for (size_t i = 0; i < 5; ++i) {
        const DWORD dwAfter = h.view->seen[i].dwAt - t0;
        EXPECT_GE(dwAfter, due[i]) << i;
        // The limit leaves room for two steps of 11 ms. A notice due at 500 ms comes at 506 if the
        // steps count from t0, and anything from 523 on fails.
        EXPECT_LT(dwAfter, due[i] + 23) << i;
    }
    // Tiles 1-13 of every row shown; tile 0 only for the banker, who takes it.
    for (int p = 0; p < 4; ++p) {
        for (int k = 1; k < 14; ++k) EXPECT_EQ(h.view->m_apHand[p][k]->m_bShown, 1);
        EXPECT_EQ(h.view->m_apHand[p][0]->m_bShown, p == 1 ? 1 : 0) << p;
    }
    // The banker is chair 0 but sits at position 1, so the seat stored in the tile is the position
    // and not the chair.
    EXPECT_EQ(h.view->m_apHand[1][0]->m_nSeat, 1);
}

TEST(HandDeal, ABankerWithoutAPositionStillEndsTheDeal) {
    Hand h(2);
    h.view->m_nPlayerCount = 3;  // chair 3 has no position at three chairs
    h.Put(11, 3);
    h.view->PlayDealAnimation();
    // This is 1606 ms, less than the 2000 ms after which a full deal ends. The end notice must
    // come without waiting for four seats, and the size check below shows that no seat notice was
    // sent.
    h.Run(1600);
    ASSERT_EQ(h.view->seen.size(), 1u);
    EXPECT_EQ(h.view->seen[0].dwMessage, NM_MJ_DEAL_DONE);
}

TEST(HandDice, OnePairShowsItsPicturesAndSendsOnlyThePairNotice) {
    Hand h;
    h.Dice(3, 5, 0, 0);
    ImageInfo before2;
    h.view->m_apDice[2]->GetImageInfo(&before2);
    const DWORD t0 = h.view->GetTime();
    h.view->RollDice();

    ImageInfo expected;
    ImageInfo shown;
    // The picture's name is made of the value and the die's index: a 3 on die 0 is dice3_00, a 5
    // on die 1 is dice5_01.
    h.view->GetImageInfo(&expected, "dice3_00", 0);
    h.view->m_apDice[0]->GetImageInfo(&shown);
    EXPECT_EQ(shown.pPicture, expected.pPicture);
    h.view->GetImageInfo(&expected, "dice5_01", 0);
    h.view->m_apDice[1]->GetImageInfo(&shown);
    EXPECT_EQ(shown.pPicture, expected.pPicture);
    // A die of 0 keeps its picture.
    h.view->m_apDice[2]->GetImageInfo(&shown);
    EXPECT_EQ(shown.pPicture, before2.pPicture);
    EXPECT_EQ(h.host.music->CountOf("play", "SndDice"), 1);

    // At 902 ms the pair still lies on the table. The next run brings the total to 1507 ms, past
    // the notice due after 1000.
    h.Run(900);
    EXPECT_TRUE(h.view->m_apDice[0]->IsVisible());
    EXPECT_TRUE(h.view->m_apDice[1]->IsVisible());
    EXPECT_FALSE(h.view->m_apDice[2]->IsVisible());
    EXPECT_TRUE(h.view->DiceSeen().empty());
    h.Run(600);
    const std::vector<Seen> dice = h.view->DiceSeen();
    ASSERT_EQ(dice.size(), 1u);
    EXPECT_EQ(dice[0].dwMessage, NM_MJ_DICE_PAIR_DONE);
    // The notice carries the number of pairs rolled, 1 here and 2 in the test with two pairs.
    EXPECT_EQ(dice[0].p1, 1u);
    EXPECT_GE(dice[0].dwAt - t0, 1000u);
    // The pair's notice takes its dice away again.
    EXPECT_FALSE(h.view->m_apDice[0]->IsVisible());
    EXPECT_FALSE(h.view->m_apDice[1]->IsVisible());
}

TEST(HandDice, TwoPairsInTurnTheSecondAfterTheFirstNotice) {
    Hand h;
    h.Dice(1, 2, 6, 4);
    const DWORD t0 = h.view->GetTime();
    h.view->RollDice();
    h.Run(900);
    EXPECT_TRUE(h.view->seen.empty());
    // Brings the total to 2211 ms, enough for two pairs of 1000 ms one after the other.
    h.Run(1300);
    const std::vector<Seen> dice = h.view->DiceSeen();
    ASSERT_EQ(dice.size(), 2u);
    EXPECT_EQ(dice[0].dwMessage, NM_MJ_DICE_DONE);
    EXPECT_EQ(dice[1].dwMessage, NM_MJ_DICE_PAIR_DONE);
    EXPECT_EQ(dice[1].p1, 2u);
    EXPECT_GE(dice[0].dwAt - t0, 1000u);
    EXPECT_GE(dice[1].dwAt - dice[0].dwAt, 1000u);
    // Each notice took its pair away again.
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(h.view->m_apDice[i]->IsVisible()) << i;
}

TEST(HandDice, ValuesOutsideOneToSixKeepThePictureAndAMissingDieSkipsItsPair) {
    Hand h;
    h.Dice(7, -3, 0, 0);
    ImageInfo before0;
    ImageInfo before1;
    h.view->m_apDice[0]->GetImageInfo(&before0);
    h.view->m_apDice[1]->GetImageInfo(&before1);
    // The first pair without its second die: nothing shown, the notice still sent.
    PictureObject* pDie1 = h.view->m_apDice[1];
    // The die is missing only during the roll. The pointer is put back at once, so the view has
    // all its dice again while the notice runs.
    h.view->m_apDice[1] = nullptr;
    h.view->RollDice();
    h.view->m_apDice[1] = pDie1;
    ImageInfo shown;
    h.view->m_apDice[0]->GetImageInfo(&shown);
    EXPECT_EQ(shown.pPicture, before0.pPicture);
    h.Run(1200);
    EXPECT_FALSE(h.view->m_apDice[0]->IsVisible());
    const std::vector<Seen> dice = h.view->DiceSeen();
    ASSERT_EQ(dice.size(), 1u);
    EXPECT_EQ(dice[0].dwMessage, NM_MJ_DICE_PAIR_DONE);
}

TEST(HandDice, OfflineDiceComeFromThePlatformSourceAndGoToTheChat) {
    Hand h;
    h.Dice(1, 1, 0, 0);
    h.host.app.SetOffline(TRUE);
    // The frame owns the side panels it is given.
    auto* pSub = new mjtest::CRecordingSubSystem();
    h.host.frame->SetSubSystem(pSub);
    // Bytes 2, 251 (the last unbiased), 252 (refused), 9, 17: dice 3, 6, 4, 6.
    std::vector<unsigned char> bytes = {2, 251, 252, 9, 17};
    size_t next = 0;
    // The hook holds references to the local bytes and next, so it has to be taken out before they
    // go out of scope. The index wraps, so drawing more than five bytes starts again from the
    // first.
    SetRandomBytesHook([&](void* p, size_t n) {
        for (size_t i = 0; i < n; ++i) static_cast<unsigned char*>(p)[i] = bytes[next++ % bytes.size()];
        return true;
    });
    h.view->RollDice();
    SetRandomBytesHook(RandomBytesHook());
    ASSERT_EQ(pSub->chatLines.size(), 1u);
    EXPECT_EQ(pSub->chatLines[0], "3,6,4,6\r\n");
    h.Run(2200);
    // The state holds one pair of ones and no second pair, so two notices show that the drawn dice
    // replaced the recorded ones.
    ASSERT_EQ(h.view->DiceSeen().size(), 2u) << "four dice: two pairs";

    // In a replay the recorded dice hold.
    Hand r;
    r.Dice(2, 2, 0, 0);
    r.host.app.SetOffline(TRUE);
    r.host.app.SetReplayMode(TRUE);
    auto* pReplaySub = new mjtest::CRecordingSubSystem();
    r.host.frame->SetSubSystem(pReplaySub);
    r.view->RollDice();
    EXPECT_TRUE(pReplaySub->chatLines.empty());
}

TEST(HandReset, ClearSeatRowsEmptiesEveryRowAndClearsEachSeatedBoard) {
    for (int nChairs : {4, 3}) {
        SCOPED_TRACE(nChairs);
        Hand h(0);
        h.host.app.nSeatCount = nChairs;
        h.view->m_nPlayerCount = nChairs;
        // One sprite stands in all slots, which is enough because the clear is expected to drop
        // the pointers and leave the sprite itself alone.
        CMJTileSprite* t = h.view->m_apTilePool[0];
        for (auto& row : h.view->m_apHand)
            for (auto*& p : row) p = t;
        for (auto*& p : h.view->m_apThrown) p = t;
        for (auto& river : h.view->m_apRiver)
            for (auto*& p : river) p = t;
        const int nPlace = t->m_nPlace;
        // Set to zero here because the boards may already have been cleared while the view was
        // made. The cast to a reference throws if a board is of another type.
        for (CMJPlayerBoard* b : h.view->m_apBoard) dynamic_cast<CCountingBoard&>(*b).nCleared = 0;
        h.view->ClearSeatRows();
        // Own chair 0: chairs 0, 1, 2 sit at positions 3, 0, 2.
        const int expected[2][4] = {{1, 1, 1, 1}, {1, 0, 1, 1}};
        for (int p = 0; p < 4; ++p)
            EXPECT_EQ(dynamic_cast<CCountingBoard&>(*h.view->m_apBoard[p]).nCleared,
                      expected[nChairs == 3][p])
                << p;
        for (auto& row : h.view->m_apHand)
            for (auto* p : row) EXPECT_EQ(p, nullptr);
        for (auto* p : h.view->m_apThrown) EXPECT_EQ(p, nullptr);
        for (auto& river : h.view->m_apRiver)
            for (auto* p : river) EXPECT_EQ(p, nullptr);
        EXPECT_EQ(t->m_nPlace, nPlace) << "sprites are not touched";
    }
}

TEST(HandReset, BuildAndShowWallShowsAFreshWall) {
    Hand h;
    // OnCreate built and showed it: 152 wall sprites shown.
    int nShown = 0;
    for (CMJTileSprite* t : h.view->m_apTilePool) nShown += t->m_nPlace == TP_WALL && t->IsVisible() ? 1 : 0;
    EXPECT_EQ(nShown, 152);
}

TEST(HandReset, OwnSideRefreshInItsFixedOrder) {
    Hand h;
    // Drops what was logged while the view was made, so the list holds the steps of this one call.
    // Comparing whole lists makes a missing, repeated or extra step fail as well as a wrong order.
    h.view->steps.clear();
    h.view->RefreshOwnSide();
    const std::vector<std::string> expected = {"OnSortButton",     "ResetActionBar", "RestoreFlowerCounts",
                                               "StartTurnClock",   "StartTurnState", "ShowSeatButtons",
                                               "ShowInfoBoard(1)", "ShowBankerDice"};
    EXPECT_EQ(h.view->steps, expected);
}

TEST(HandReset, AThrownTileSoundsAndRedrawsItsRowAndTheSpareNoticeWaits300Ms) {
    Hand h;
    h.view->steps.clear();
    h.view->OnTileThrown(0);
    EXPECT_EQ(h.host.music->CountOf("play", "SndThrow"), 1);
    EXPECT_EQ(h.view->steps, std::vector<std::string>{"RedrawHand(0)"});
    // Set only after the first throw has sounded, so a count that stays at 1 shows the second
    // throw made no sound.
    h.host.app.nSilent = 1;
    h.view->OnTileThrown(1);
    EXPECT_EQ(h.host.music->CountOf("play", "SndThrow"), 1) << "silent";

    const DWORD t0 = h.view->GetTime();
    h.view->ScheduleNotice80001112();
    // Runs 407 ms, so the notice ordered for 300 ms is well past due. The check on its time then
    // makes sure that it did not come early.
    h.Run(400);
    ASSERT_EQ(h.view->seen.size(), 1u);
    EXPECT_EQ(h.view->seen[0].dwMessage, NM_MJ_NOTICE_80001112);
    EXPECT_GE(h.view->seen[0].dwAt - t0, 300u);
}

}  // namespace
