// This game's round-level steps on the headless table host: the table
// cleared, rebuilt from table states (one the rules library made, or words
// the test writes), the result window's continue buttons, the deal step and
// the share texts.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/controls/Button.h"
#include "engine/graphics/PictureObject.h"
#include "game/MyGameConnect.h"
#include "game/MyResultPanel.h"
#include "game/MyShareButton.h"
#include "game/tests/MyMainGameTable.h"
#include "mjclient/MJTileSprite.h"
#include "mjclient/MeldsBlock.h"
#include "rules/MyGameTable.h"
#include "testsupport/GameLinkFake.h"
#include "testsupport/TableRecordBuilder.h"

namespace {

using mytable::kOwnChair;
using mytable::kWild;
using mytable::Table;

constexpr DWORD kPresence = 19840325;
constexpr DWORD kWelfareConfig = 400001;
// The table state is written here as 32-bit words, so the byte offsets are divided by four to give
// the word indexes that Put takes.
constexpr int kHandWord = MySeatView::OFF_HAND / 4;
constexpr int kCountWord = MySeatView::OFF_TILE_COUNTS / 4;

// Every sprite the view has placed, each counted once; fails on a sprite in two places.
std::set<CMJTileSprite*> Placed(Table& t) {
    std::set<CMJTileSprite*> placed;
    auto add = [&](CMJTileSprite* s, const std::string& where) {
        // Empty places are skipped. For the others, insert reports false when the sprite is
        // already in the set, so the set's size is the number of different sprites found, and a
        // repeat is reported with the place where it turned up again.
        if (s == nullptr) return;
        EXPECT_TRUE(placed.insert(s).second) << "a sprite twice, again at " << where;
    };
    for (int i = 0; i < MJ_TILE_POOL; ++i) add(t.view->m_apWall[i], "wall " + std::to_string(i));
    // The places are searched by the view's own arrays, whatever the sprites say of themselves. A
    // sprite taken from the pool but standing in none of these arrays is missed here and shows
    // only in UsedSprites.
    for (int p = 0; p < 4; ++p) {
        for (int i = 0; i < MJ_ROW_PLACES; ++i) add(t.view->m_apHand[p][i], "row " + std::to_string(p));
        for (int i = 0; i < MJ_RIVER_PLACES; ++i) add(t.view->m_apRiver[p][i], "river " + std::to_string(p));
        add(t.view->m_apThrown[p], "thrown " + std::to_string(p));
    }
    return placed;
}

// Counts by each sprite's own place mark, where Placed goes by the view's arrays. Equal results
// from both mean that no sprite is marked as used while standing nowhere. The whole condition
// before the question mark is tested first, so a null pool entry adds 0 and is never read.
int UsedSprites(Table& t) {
    int n = 0;
    for (CMJTileSprite* s : t.view->m_apTilePool) n += s != nullptr && s->m_nPlace != TP_FREE ? 1 : 0;
    return n;
}

// The own hand list of the table state: the tiles, then -1.
void PutOwnHand(Table& t, const std::vector<int>& tiles) {
    // All 32 words are written, so nothing of an earlier list survives behind a shorter one: with
    // 14 tiles, words 0 to 13 hold them and words 14 to 31 hold -1. The list must not exceed 32
    // tiles, because the count word takes its full size.
    for (int i = 0; i < 32; ++i)
        t.Put(kHandWord + i, i < static_cast<int>(tiles.size()) ? tiles[static_cast<size_t>(i)] : -1);
    t.Put(kCountWord + kOwnChair, static_cast<int>(tiles.size()));
}

// ---------------------------------------------------------------- clearing

TEST(RoundReset, ClearRoundDestroysEveryHuMarker) {
    Table t;
    t.view->ShowHuEffect(0);
    t.view->ShowHuEffect(2);
    ASSERT_NE(t.view->m_apHuMarker[0], nullptr);
    ASSERT_NE(t.view->m_apHuMarker[2], nullptr);
    // The ids are noted while the markers still exist. ClearRound sets the pointers to null, and
    // the later lookup by id can ask for an object without touching one that may be destroyed.
    const DWORD aIds[] = {t.view->m_apHuMarker[0]->GetId(), t.view->m_apHuMarker[2]->GetId()};
    // One tile standing in row 3 gives the generic clearing something to free. Its place must be
    // empty afterwards.
    t.Stand(3, 1, 7);
    t.view->ClearRound();
    for (PictureObject* p : t.view->m_apHuMarker) EXPECT_EQ(p, nullptr);
    // The generic steps follow: the tile freed, the wall built.
    EXPECT_EQ(t.view->m_apHand[3][1], nullptr);
    // With the hand tile freed, the 136 used sprites are those of the new wall. One more would
    // mean that the old tile was kept.
    EXPECT_EQ(UsedSprites(t), 136);
    // The markers have to be gone after these ticks, not at the moment ClearRound returns, so a
    // destruction put off to a later step passes too.
    t.host.Tick(100, 5);
    for (DWORD id : aIds) EXPECT_EQ(t.view->FindObjectById(id), nullptr);
}

// ---------------------------------------------------------------- rebuilding

TEST(TableRebuild, TenTableStatesInARowLeaveEachTileStandingOnce) {
    Table t;
    mjtest::CTableRecordBuilder builder;
    // One state is built and fed in ten times. A sprite lost in a single rebuild would be easy to
    // miss, but losses add up over ten rounds and show in the counts below.
    const std::vector<BYTE> state = builder.TableState(kOwnChair);
    for (int n = 0; n < 10; ++n) {
        // As the table-state notification does.
        t.view->data.SetTableState(state.data(), static_cast<DWORD>(state.size()));
        // Clearing comes after the new state is stored and before the rebuild. Without it the
        // tiles of the previous pass would still hold their sprites when the next ones are placed.
        t.view->ClearRound();
        t.view->RebuildTable();
    }
    const std::set<CMJTileSprite*> placed = Placed(t);
    // The next three checks belong together: 136 different sprites stand in places, no more than
    // these are marked as used, and the pool can still hand one out.
    EXPECT_EQ(placed.size(), 136u);
    EXPECT_EQ(UsedSprites(t), 136);
    EXPECT_NE(t.view->GetFreeTileSprite(), nullptr);
    // The own hand stands face up, as the table state lists it.
    int anHand[32];
    const int nCount = t.view->data.GetMyHand(anHand);
    // Multisets, because a hand can hold the same tile several times and the row may stand in
    // another order than the list. Both sides must agree on how often each tile occurs.
    std::multiset<int> shown, listed(anHand, anHand + nCount);
    for (CMJTileSprite* s : t.view->m_apHand[3])
        if (s != nullptr && s->m_bShown && s->m_bInHandRow && s->m_nTile != 200) shown.insert(s->m_nTile);
    EXPECT_EQ(shown, listed);
}

TEST(TableRebuild, TheOwnWaitingWildTileBringsBackTheDecisionButtons) {
    // The buttons need two things at once: the waiting tile is the own chair's, and the user is
    // playing. Each of the last two cases breaks just one of them.
    const struct {
        const char* what;
        int nCurrent;
        BOOL bLookOn;
        bool bButtons;
    } cases[] = {
        {"the own wild tile waits", kOwnChair, FALSE, true},
        {"another seat's wild tile waits", 0, FALSE, false},
        {"a looker-on", kOwnChair, TRUE, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Table t;
        t.host.app.PutLookOn(c.bLookOn);
        // The test makes both buttons itself and hides them, so a visible button afterwards can
        // only come from the rebuild.
        t.view->m_pBtnWildGang = t.view->CreateButton("杠牌", nullptr, nullptr, 1, 0, 0);
        t.view->m_pBtnNoWildGang = t.view->CreateButton("不杠", nullptr, nullptr, 1, 0, 0);
        t.view->m_pBtnWildGang->Hide();
        t.view->m_pBtnNoWildGang->Hide();
        // Word 13 names the chair whose turn it is and changes with the case. Word 14 below is the
        // same in every case, so the different outcomes come from the chair and from looking on
        // alone.
        t.Put(13, c.nCurrent);
        t.Put(14, 0x10000000 | 0x100 | 1);
        // Fourteen tiles with the wild one last in the list. The row may put it elsewhere, so the
        // checks below read its place from the pending entry and don't assume the last one.
        PutOwnHand(t, {1, 2, 3, 10, 11, 12, 19, 20, 21, 28, 29, 30, 37, kWild});
        t.view->ClearRound();
        t.view->RebuildTable();
        EXPECT_EQ(t.view->m_pBtnWildGang->IsVisible(), c.bButtons);
        EXPECT_EQ(t.view->m_pBtnNoWildGang->IsVisible(), c.bButtons);
        if (!c.bButtons) continue;
        // The buttons decide for the wild tile where the rebuilt row holds it.
        const int nPlace = t.view->m_anPendingWild[2];
        // The pending entry holds the chair, the tile and the place in the row, in that order. The
        // place is checked against the sprite really standing there, since a stale one would make
        // the buttons act on another tile.
        EXPECT_EQ(t.view->m_anPendingWild[0], kOwnChair);
        EXPECT_EQ(t.view->m_anPendingWild[1], kWild);
        ASSERT_NE(t.view->m_apHand[3][nPlace], nullptr);
        EXPECT_EQ(t.view->m_apHand[3][nPlace]->m_nTile, kWild);
        EXPECT_EQ(t.view->GetTurnFrame(), 6);
    }
}

TEST(TableRebuild, OnlyAPlayerAnnouncesItselfAndAsksForTheWelfareSettings) {
    for (const BOOL bLookOn : {FALSE, TRUE}) {
        SCOPED_TRACE(bLookOn);
        Table t;
        mjtest::CScriptedGameClientOf<CMyGameConnect> link(&t.host.app);
        // The host's application is pointed at a recording link for this pass, so what the rebuild
        // sends can be read from link.sent.
        t.host.app.pLink = &link;
        t.host.app.PutLookOn(bLookOn);
        t.view->ClearRound();
        t.view->RebuildTable();
        std::vector<DWORD> kinds;
        for (const auto& posted : t.view->posted) kinds.push_back(posted.dwKind);
        int nAsked = 0;
        for (const auto& sent : link.sent) nAsked += sent.dwCode == kWelfareConfig ? 1 : 0;
        // The posted messages are compared as a whole list: a player posts the presence message
        // once and nothing else, a looker-on posts nothing. The requests on the link are only
        // counted by their code, so other requests there don't disturb the test.
        EXPECT_EQ(kinds, bLookOn ? std::vector<DWORD>{} : std::vector<DWORD>{kPresence});
        EXPECT_EQ(nAsked, bLookOn ? 0 : 1);
        // The local link is destroyed before the table, as it was declared later. The table's own
        // link is put back so that its teardown doesn't meet a dangling pointer.
        t.host.app.pLink = t.link.get();
    }
}

TEST(TableRebuild, HandCounterOfAnyValueGivesTheRoundsPlayed) {
    // The counter is the hand under way; the rounds played are one fewer,
    // never below zero, whatever the server sent.
    const struct {
        // INT_MIN covers the order of the arithmetic: taking one away before the limit at zero is
        // applied would overflow. INT_MAX must still give 2147483646, so the upper end isn't cut.
        int nCounter, nRounds;
    } cases[] = {{6, 5}, {1, 0}, {0, 0}, {-3, 0}, {INT_MIN, 0}, {INT_MAX, INT_MAX - 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nCounter);
        CMyGameApp app;
        Table t;
        // The rebuild stores the rounds in the application behind this pointer, so the test puts
        // its own there and reads the result from it. It is declared before the table and
        // therefore outlives it.
        t.view->pMyApp = &app;
        t.Put(8, c.nCounter);
        t.view->ClearRound();
        t.view->RebuildTable();
        EXPECT_EQ(app.GetScoreRounds(), c.nRounds);
    }
}

TEST(TableRebuild, OfflineMarksScoreHistoryAndHandCounterFromTheState) {
    for (const BOOL bLookOn : {FALSE, TRUE}) {
        SCOPED_TRACE(bLookOn);
        // Made first, so that the host's application stays the current one.
        CMyGameApp app;
        Table t;
        t.view->pMyApp = &app;
        t.host.app.PutLookOn(bLookOn);
        // Each chair has one state word, counted from here. The own chair gets the same 0x20 as
        // chair 0, so any difference between those two boards comes from the rule for the own seat
        // and not from the data.
        const int nSeats = MyTableState::OFF_SEAT_STATES / 4;
        t.Put(nSeats + 0, 0x20);
        t.Put(nSeats + 1, 0x2);
        t.Put(nSeats + kOwnChair, 0x20);
        t.Put(nSeats + 3, 0x8);
        // The history has 30 words for each chair, so 30 * 1 + 4 is entry 4 of chair 1, read back
        // below as nEntry[1][4]. The totals follow with one word for each chair.
        t.Put(MyTableState::OFF_HISTORY / 4 + 30 * 1 + 4, -70);
        t.Put(MyTableState::OFF_HISTORY_TOTALS / 4 + 1, -70);
        t.Put(8, 6);
        t.view->ClearRound();
        t.view->RebuildTable();
        EXPECT_TRUE(t.view->BoardOfChair(0)->IsOffline());
        EXPECT_FALSE(t.view->BoardOfChair(1)->IsOffline());
        // A player is never shown offline at its own seat.
        EXPECT_EQ(t.view->BoardOfChair(kOwnChair)->IsOffline(), bLookOn);
        EXPECT_TRUE(t.view->BoardOfChair(3)->IsOffline());
        // Looking on changes nothing from here down: the history, the total and the 5 rounds from
        // counter 6 are the same in both passes.
        EXPECT_EQ(app.GetScoreHistory().nEntry[1][4], -70);
        EXPECT_EQ(app.GetScoreHistory().nTotal[1], -70);
        EXPECT_EQ(app.GetScoreRounds(), 5);
    }
}

TEST(TableRebuild, LaidOutWildAndRiffTilesStayInTheRiver) {
    Table t;
    using Block = MJMeldsBlock;
    const int nBase = MyTableState::OFF_MELDS / 4;
    // Chair 0 threw 7, laid out a wild tile and a red dragon, threw 8.
    const std::vector<int> river = {7, kWild, mytable::kRedDragon, 8};
    for (int i = 0; i < 4; ++i) t.Put(nBase + Block::DiscardWord(0, i), river[static_cast<size_t>(i)]);
    t.Put(nBase + Block::DiscardCountWord(0), 4);
    // The two laid-out tiles are also listed as chair 0's flowers. A restore that took flowers out
    // of the river would show only 7 and 8.
    t.Put(nBase + Block::FlowerWord(0, 0), kWild);
    t.Put(nBase + Block::FlowerWord(0, 1), mytable::kRedDragon);
    t.Put(nBase + Block::FlowerCountWord(0), 2);
    // Called directly, without ClearRound or the rest of the rebuild, so the river alone is
    // tested.
    t.view->RestoreRivers();
    std::vector<int> shown;
    // The view's arrays go by position at the table and not by chair: chair 0's river is the one
    // at position 1. The tiles are collected in place order, so the comparison also covers the
    // order of the throws.
    for (CMJTileSprite* s : t.view->m_apRiver[1])
        if (s != nullptr) shown.push_back(s->m_nTile);
    EXPECT_EQ(shown, river);
}

// ---------------------------------------------------------------- the result window

TEST(ResultContinue, ClearsOutsideAMatchOnlyAndChecksWelfare) {
    // The window closes in every case. A match keeps its tiles and gets neither the start button
    // nor the welfare check, while a looker-on has the table cleared but is offered no start.
    const struct {
        const char* what;
        BOOL bMatch, bMatchTable, bLookOn;
        bool bCleared, bStart;
        int nWelfare;
    } cases[] = {
        {"a player", FALSE, FALSE, FALSE, true, true, 1},
        {"a looker-on", FALSE, FALSE, TRUE, true, false, 1},
        {"a match", TRUE, FALSE, FALSE, false, false, 0},
        {"a match table received", TRUE, TRUE, FALSE, false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Table t;
        t.host.app.bMatch = c.bMatch;
        t.host.app.SetHasMatchTable(c.bMatchTable);
        t.host.app.PutLookOn(c.bLookOn);
        CMyResultPanel* pPanel = t.view->GetResultPanel();
        ASSERT_NE(pPanel, nullptr);
        pPanel->Show();
        // Hidden beforehand, so that seeing it afterwards proves the continue step showed it.
        t.view->m_pBtnStartGame->Hide();
        // This tile is the probe for the clearing: its place is null afterwards only if the table
        // was cleared.
        t.Stand(3, 1, 7);
        t.view->OnResultContinue();
        EXPECT_FALSE(pPanel->IsVisible());
        EXPECT_EQ(t.view->m_apHand[3][1] == nullptr, c.bCleared);
        EXPECT_EQ(t.view->m_pBtnStartGame->IsVisible(), c.bStart);
        EXPECT_EQ(t.view->welfareChecks, c.nWelfare);
        EXPECT_EQ(t.view->welfareOffers, 0) << "the button's offer is not the check";
    }
}

TEST(ResultContinue, ContinueAndReadyOnlyForAPlayerOutsideAMatchTableAndAReplay) {
    const struct {
        const char* what;
        BOOL bMatchTable, bLookOn;
        bool bActs;
    } cases[] = {
        {"a player", FALSE, FALSE, true},
        {"a looker-on", FALSE, TRUE, false},
        {"a match table received", TRUE, FALSE, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Table t;
        t.Put(14, 0);
        t.host.app.SetHasMatchTable(c.bMatchTable);
        t.host.app.PutLookOn(c.bLookOn);
        CMyResultPanel* pPanel = t.view->GetResultPanel();
        pPanel->Show();
        t.Stand(3, 1, 7);
        t.view->OnContinueAndReady();
        // Where the step is refused, it does nothing at all: the window stays open and the tile
        // stays. This differs from OnResultContinue, which closes the window even in a match.
        EXPECT_EQ(!pPanel->IsVisible(), c.bActs);
        EXPECT_EQ(t.view->m_apHand[3][1] == nullptr, c.bActs);
    }
}

// ---------------------------------------------------------------- the deal

TEST(DealStep, EachPassFillsItsPlacesAndEmptiesItsWallPlaces) {
    const int nStart = 10;
    // Passes 0 to 2 fill four row places each, from 13 - 4 * pass downwards, and take four wall
    // places from start + 4 * batch: batch 5 gives 10 + 20 = 30 to 33. Twelve such batches use 48
    // tiles, so the last pass begins at 58 and batch 13 takes 59. The banker takes two there, 58
    // and 62, and fills places 1 and 0.
    const struct {
        const char* what;
        int nPosition, nPass, nBatch, nBanker;
        std::vector<int> places, ids, wall;
    } cases[] = {
        {"first pass, the own seat banker",
         3,
         0,
         2,
         kOwnChair,
         {13, 12, 11, 10},
         {113, 112, 111, 110},
         {18, 19, 20, 21}},
        {"second pass, the own seat not banker",
         3,
         1,
         5,
         0,
         {9, 8, 7, 6},
         {108, 107, 106, 105},
         {30, 31, 32, 33}},
        {"third pass, another seat", 0, 2, 7, 0, {5, 4, 3, 2}, {}, {38, 39, 40, 41}},
        {"last pass, the banker's row", 1, 3, 12, 0, {1, 0}, {}, {58, 62}},
        {"last pass, another row", 0, 3, 13, 0, {1}, {}, {59}},
        {"last pass, the own seat banker", 3, 3, 12, kOwnChair, {1, 0}, {101, 100}, {58, 62}},
        {"last pass, the own seat not banker", 3, 3, 14, 0, {1}, {100}, {60}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Table t;
        t.Put(32, nStart);
        t.Put(11, c.nBanker);
        std::vector<int> hand;
        // Each value tells its index in the list. The banker's place p shows 100 + p. Any other
        // own hand leaves place 0 empty, so the list starts at place 1 and place 9 shows 108.
        for (int i = 0; i < 14; ++i) hand.push_back(100 + i);
        PutOwnHand(t, hand);
        // The wall has to stand before the step, which empties places in it.
        t.view->BuildWall();
        BYTE abBlock[8];
        // The message is two 32-bit words, the pass and then the batch.
        MJ_WriteU32(abBlock, static_cast<DWORD>(c.nPass));
        MJ_WriteU32(abBlock + 4, static_cast<DWORD>(c.nBatch));
        const int nThrows = t.Sounds("SndThrow");
        // The qualified name runs CMyMainGame's own step, even if the class of the test's view
        // overrides it.
        t.view->CMyMainGame::OnTileDealStep(c.nPosition, abBlock);

        std::vector<int> places, ids;
        // Walked from the highest place down, to match the order in which the cases list places
        // and tiles.
        for (int i = MJ_ROW_PLACES - 1; i >= 0; --i) {
            const CMJTileSprite* s = t.view->m_apHand[c.nPosition][i];
            if (s == nullptr) continue;
            places.push_back(i);
            EXPECT_EQ(s->m_nIndex, i);
            EXPECT_EQ(s->m_nSeat, c.nPosition);
            EXPECT_EQ(s->m_nPlace, TP_HAND);
            EXPECT_EQ(s->m_bShown, 1);
            if (c.nPosition == 3) ids.push_back(s->m_nTile);
        }
        EXPECT_EQ(places, c.places);
        // Tile values are compared for the own row only, so the empty id lists of the other seats
        // make no claim about what their sprites hold.
        if (c.nPosition == 3) {
            EXPECT_EQ(ids, c.ids);
        }
        std::vector<int> emptied;
        for (int i = 0; i < 136; ++i)
            if (t.view->m_apWall[i] == nullptr) emptied.push_back(i);
        EXPECT_EQ(emptied, c.wall);
        // One sound for each batch, however many tiles it moves.
        EXPECT_EQ(t.Sounds("SndThrow"), nThrows + 1);
        // Dealing moves sprites from the wall into the row, so the total stays 136. A sprite left
        // in both would be reported by Placed.
        EXPECT_EQ(Placed(t).size(), 136u);
    }
}

TEST(DealStep, ALookerOnSeesTheOwnRowFaceDown) {
    Table t;
    t.host.app.PutLookOn(TRUE);
    PutOwnHand(t, {100, 101, 102, 103});
    // A zeroed message is pass 0 and batch 0, which fills places 10 to 13.
    BYTE abBlock[8] = {};
    t.view->CMyMainGame::OnTileDealStep(3, abBlock);
    for (int i = 10; i <= 13; ++i) {
        ASSERT_NE(t.view->m_apHand[3][i], nullptr);
        EXPECT_EQ(t.view->m_apHand[3][i]->m_bFaceUp, 0) << i;
    }
}

// ---------------------------------------------------------------- share texts

TEST(ShareTexts, BothTextsCopiedTerminatedIntoTheShareButton) {
    Table t;
    // The body is 4 bytes, then two text fields of 128 bytes starting at 4 and 132, 260 in all.
    std::vector<BYTE> body(260, 0);
    std::memset(body.data() + 4, 'a', 128);  // no terminator in its field
    // Only the eight letters are copied. The zeros the body was filled with end this text, unlike
    // the first one.
    std::memcpy(body.data() + 132, "share me", 8);
    // The result window's button names itself; without one nothing happens
    // until a button of that name is added.
    auto* pButton = dynamic_cast<CMyShareButton*>(t.view->FindObjectByName("module_share"));
    if (pButton == nullptr) {
        // With no button to fill, the call must simply return.
        t.view->SetShareTexts(body.data(), static_cast<DWORD>(body.size()));
        pButton = new CMyShareButton();
        t.view->AddObject(pButton);
        ASSERT_STREQ(pButton->GetName(), "module_share");
    }
    // One byte short of the full size. This comes before the full call, so the link is still empty
    // and any copying would show.
    t.view->SetShareTexts(body.data(), 259);
    EXPECT_STREQ(pButton->m_szShareLink, "") << "a short body changes nothing";
    t.view->SetShareTexts(body.data(), static_cast<DWORD>(body.size()));
    // Exactly 128 letters: the copy has to add its own terminator. Without one the text would run
    // on past the field.
    EXPECT_EQ(std::string(pButton->m_szShareLink), std::string(128, 'a'));
    EXPECT_STREQ(pButton->m_szPictureText, "share me");
}

}  // namespace
