// The seat multipliers of this game's view on the headless table host: the
// increment, the recomputation from a table state the rules library made,
// the chi and peng takes answered by the scripted link, and another seat's
// chi taken.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/graphics/PictureObject.h"
#include "game/tests/MyMainGameTable.h"
#include "mjclient/MJRowSprites.h"
#include "rules/MJTiles.h"
#include "testsupport/LogCapture.h"
#include "testsupport/TableRecordBuilder.h"

namespace {

using mytable::Answer;
using mytable::kOwnChair;
using mytable::kRedDragon;
using mytable::kWild;
using mytable::kWild2;
using mytable::Table;
using mytable::Word;

// ---------------------------------------------------------------- the increment

TEST(SeatMultiplier, TheIncrementByTile) {
    const struct {
        const char* what;
        int nPosition, nTile, nBefore, nAfter;
        bool bRedrawn;
    } cases[] = {
        {"a wild tile, no count yet", 1, kWild2, 0, 4, true},
        {"a wild tile on 4", 1, kWild, 4, 16, true},
        {"a red dragon, no count yet", 0, kRedDragon, 0, 2, true},
        {"a riff-kind tile on 3", 2, 23, 3, 6, true},
        {"a plain tile", 3, 7, 0, 0, false},
        {"a hidden face", 3, 200, 5, 5, false},
        {"no tile", 3, -1, 5, 5, false},
        {"the top is kept", 3, kWild, INT_MAX / 4 + 1, INT_MAX, true},
        {"the top is kept for a riff tile", 3, kRedDragon, INT_MAX, INT_MAX, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Table t;
        mytable::CCountingBoard* pBoard = t.view->Board(c.nPosition);
        pBoard->SetFlowerCount(c.nBefore);
        const int nRedraws = pBoard->nRedraws;
        t.view->MultiplySeatForTile(c.nPosition, c.nTile);
        EXPECT_EQ(pBoard->GetFlowerCount(), c.nAfter);
        EXPECT_EQ(pBoard->nRedraws, nRedraws + (c.bRedrawn ? 1 : 0));
    }
    Table t;
    t.view->MultiplySeatForTile(4, kWild);
    t.view->MultiplySeatForTile(-1, kWild);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(t.view->Board(p)->GetFlowerCount(), 0);
}

// The "board multiplier:" lines of a captured log, without their time
// stamps (the table host's clock may name another day's file).
std::vector<std::string> MultiplierLines(const mjtest::CSocketLogCapture& log) {
    std::vector<std::string> lines;
    std::string text;
    for (const auto& e : std::filesystem::directory_iterator(log.Folder().Path()))
        if (e.path().extension() == ".log") text += log.Read(e.path().filename().string());
    size_t at = 0;
    while ((at = text.find("board multiplier:", at)) != std::string::npos) {
        const size_t end = text.find("\r\n", at);
        lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? text.size() : end;
    }
    return lines;
}

TEST(SeatMultiplier, TheOwnBoardsValueIsLoggedWhenItChanges) {
    mjtest::CSocketLogCapture log;
    Table t;
    const int nOwn = t.view->ChairToPosition(kOwnChair);
    const std::string own = "board multiplier: chair=" + std::to_string(kOwnChair) + " value=";
    // Another seat's multiplier and a plain tile write nothing.
    t.view->MultiplySeatForTile((nOwn + 1) % 4, kWild);
    t.view->MultiplySeatForTile(nOwn, 7);
    EXPECT_EQ(MultiplierLines(log), std::vector<std::string>{});
    t.view->MultiplySeatForTile(nOwn, kWild);
    t.view->MultiplySeatForTile(nOwn, kRedDragon);
    // The same value noted again is not written again...
    t.view->NoteOwnMultiplier();
    // ...a table state stored afterwards that holds nothing takes it back to 1.
    t.Store();
    t.view->RecomputeSeatMultipliers();
    EXPECT_EQ(MultiplierLines(log), (std::vector<std::string>{own + "4", own + "8", own + "1"}));
}

// ---------------------------------------------------------------- the recomputation

// Ids 0-135 of the tile's kind.
std::vector<int> TilesOfKind(int nTile) {
    std::vector<int> v;
    for (int id = 0; id < 136; ++id)
        if (MJ_GetTileKind(id, 0) == MJ_GetTileKind(nTile, 0)) v.push_back(id);
    return v;
}

TEST(SeatMultiplier, EveryBoardFromTheTableState) {
    mjtest::CTableRecordBuilder builder;
    Table t;
    // The table's own wild and riff tiles decide.
    t.view->data.SetTableState(builder.TableState(kOwnChair).data(), MyTableState::SIZE);
    t.view->RebuildTable();
    const int nWildTile = t.view->data.GetWildTile1();
    ASSERT_GE(nWildTile, 0);
    const std::vector<int> wild = TilesOfKind(nWildTile);
    const int nWildKind = MJ_GetTileKind(nWildTile, 0);
    const int nRiffKind = t.view->m_nRiffTile >= 0 ? MJ_GetTileKind(t.view->m_nRiffTile, 0) : 35;
    ASSERT_NE(nWildKind, 35);
    ASSERT_NE(nWildKind, nRiffKind);
    std::vector<int> plain;
    for (int id = 0; id < 136; ++id) {
        const int k = MJ_GetTileKind(id, 0);
        if (k != nWildKind && k != nRiffKind && k != 35) plain.push_back(id);
    }
    ASSERT_GE(plain.size(), 3u);

    CMyGameTable& table = builder.Table();
    // Chair 0: a wild tile and a red dragon thrown, a peng with a wild tile.
    table.m_arrDiscards[0] = {plain[0], wild[0], kRedDragon};
    table.m_arrPeng[0].push_back(MJMeldRecord{{plain[0], plain[1], wild[1], -1}, 3, {-1, 0}});
    // Chair 1: nothing counted.
    table.m_arrDiscards[1] = {plain[2]};
    // The own chair: a chi with a wild tile.
    table.m_arrChi[kOwnChair].push_back(MJMeldRecord{{plain[1], wild[2], plain[2], -1}, 1, {-1, 0}});
    // Chair 3: far more wild tiles than a hand gives: the power stops at 30.
    table.m_arrDiscards[3] = std::vector<int>(20, wild[3]);
    t.view->data.SetTableState(builder.TableState(kOwnChair).data(), MyTableState::SIZE);
    int anRedraws[4] = {};
    for (int c = 0; c < 4; ++c)
        anRedraws[c] = dynamic_cast<mytable::CCountingBoard*>(t.view->BoardOfChair(c))->nRedraws;

    t.view->RecomputeSeatMultipliers();

    const struct {
        int nChair, nWant;
        bool bRedrawn;
    } want[] = {{0, 32, true}, {1, 1, false}, {kOwnChair, 4, true}, {3, 1 << 30, true}};
    for (const auto& w : want) {
        SCOPED_TRACE(w.nChair);
        auto* pBoard = dynamic_cast<mytable::CCountingBoard*>(t.view->BoardOfChair(w.nChair));
        ASSERT_NE(pBoard, nullptr);
        EXPECT_EQ(pBoard->GetFlowerCount(), w.nWant);
        EXPECT_EQ(pBoard->nRedraws - anRedraws[w.nChair], w.bRedrawn ? 1 : 0);
    }

    // A board that showed a multiplier the table state no longer gives is
    // shown without it.
    auto* pBoard = dynamic_cast<mytable::CCountingBoard*>(t.view->BoardOfChair(1));
    pBoard->SetFlowerCount(8);
    const int nRedraws = pBoard->nRedraws;
    t.view->RecomputeSeatMultipliers();
    EXPECT_EQ(pBoard->GetFlowerCount(), 1);
    EXPECT_EQ(pBoard->nRedraws, nRedraws + 1);
}

TEST(SeatMultiplier, ARiverIsReadUpToItsCountAndItsFirstGap) {
    // The rivers follow five meld lists of 172 words; their counts follow
    // the 4 x 36 ids.
    constexpr int kRivers = 948 / 4 + 5 * 172;
    const struct {
        const char* what;
        std::vector<int> river;
        int nCount, nWant;
    } cases[] = {
        {"the count ends it", {kWild, kWild2, kRedDragon}, 2, 16},
        {"a gap ends it", {kWild, -1, kWild2}, 3, 4},
        {"a count past the list", {kRedDragon}, 500, 2},
        {"a negative count", {kWild}, -3, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Table t;
        // Chair 3 sits at position 0.
        for (int i = 0; i < 36; ++i)
            t.Put(kRivers + 3 * 36 + i,
                  i < static_cast<int>(c.river.size()) ? c.river[static_cast<size_t>(i)] : -1);
        t.Put(kRivers + 4 * 36 + 3, c.nCount);
        t.view->RecomputeSeatMultipliers();
        EXPECT_EQ(t.view->Board(0)->GetFlowerCount(), c.nWant);
    }
}

// ---------------------------------------------------------------- the takes

TEST(SeatMultiplier, AChiOrPengTakeWithAWildTileMultipliesTheOwnSeat) {
    const struct {
        const char* what;
        bool bChi;
        int nClaimed;
        std::vector<int> own;
        DWORD dwResult;
        int nWant;
    } cases[] = {
        {"a chi with a wild tile", true, 2, {1, kWild}, RC_GAME_OK, 4},
        {"a chi without one", true, 2, {1, 3}, RC_GAME_OK, 0},
        {"a chi waiting for others", true, 2, {1, kWild}, RC_WAIT_OTHERS, 0},
        {"a chi refused", true, 2, {1, kWild}, 229999, 0},
        {"a peng with a wild tile", false, 11, {20, kWild2}, RC_GAME_OK, 4},
        {"a peng whose claimed tile alone is wild", false, kWild, {11, 20}, RC_GAME_OK, 0},
        {"a peng waiting for others", false, 11, {kWild, 20}, RC_WAIT_OTHERS, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Table t;
        t.Script({Answer(c.dwResult)});
        BYTE abCopy[64] = {};
        DWORD dwResult = 0;
        if (c.bChi) {
            t.Offer(3, 3, c.nClaimed, {});
            dwResult = t.view->RequestChiTake(c.own.data(), abCopy);
        } else {
            t.Offer(1, 3, c.nClaimed, c.own);
            dwResult = t.view->RequestPengTake(abCopy);
        }
        EXPECT_EQ(dwResult, c.dwResult);
        EXPECT_EQ(t.view->Board(3)->GetFlowerCount(), c.nWant);
        const auto sent = t.Sent(c.bChi ? GR_CHI_TAKE : GR_PENG_TAKE);
        ASSERT_EQ(sent.size(), 1u);
        // The record sent, copied out: own chair, discarder, tile, the two own tiles, -1.
        const std::vector<BYTE> copy(abCopy, abCopy + 64);
        EXPECT_EQ(sent[0].body, copy);
        const std::vector<int> words = {Word(copy, 3), Word(copy, 4), Word(copy, 5),
                                        Word(copy, 6), Word(copy, 7), Word(copy, 8)};
        EXPECT_EQ(words, (std::vector<int>{kOwnChair, 3, c.nClaimed, c.own[0], c.own[1], -1}));
    }
}

// ---------------------------------------------------------------- another seat's chi

// A chi taken by chair 3 (position 0) on chair 0's discard (position 1).
std::vector<BYTE> ChiTaken(int nChair, int nDiscarder, int nClaimed, int nOwn1, int nOwn2) {
    std::vector<BYTE> b(64, 0);
    const int words[] = {0, 0, 0, nChair, nDiscarder, nClaimed, nOwn1, nOwn2, -1};
    for (size_t k = 0; k < std::size(words); ++k) MJ_WriteU32(b.data() + 4 * k, static_cast<DWORD>(words[k]));
    return b;
}

TEST(SeatMultiplier, AnotherSeatsChiWithAWildTileMultipliesThatSeat) {
    const struct {
        const char* what;
        int nOwn2;
        int nWant;
    } cases[] = {{"with a wild tile", kWild, 4}, {"without", 4, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Table t;
        t.StandRow(0, 1, {200, 200, 200, 200, 200});
        CMJTileSprite* pThrown = t.Thrown(1, 2);
        t.view->SetTurnFrame(2);
        const std::vector<BYTE> body = ChiTaken(3, 0, 2, 3, c.nOwn2);

        t.view->OnChiTakenNotify(body.data(), static_cast<DWORD>(body.size()));

        EXPECT_EQ(t.view->Board(0)->GetFlowerCount(), c.nWant);
        EXPECT_EQ(t.view->actionVoices, std::vector<int>{0});
        EXPECT_EQ(t.view->m_apThrown[1], nullptr) << "the discard went into the set";
        int nLaid = 0;
        for (const CMJTileSprite* s : t.view->m_apHand[0])
            nLaid += s != nullptr && s->m_nMeld == kMeldChi ? 1 : 0;
        EXPECT_EQ(nLaid, 3);
        EXPECT_EQ(pThrown->m_nMeld, kMeldChi);
        EXPECT_EQ(t.view->GetClockValue(), mytable::kTurnSeconds);
        EXPECT_EQ(t.view->GetTurnFrame(), 0) << "the turn is the claimer's";
        EXPECT_EQ(t.view->IsTurnDrawn(), 0);
        const bool bMarker =
            t.view->m_pClaimedTileMarker != nullptr && t.view->m_pClaimedTileMarker->IsVisible();
        EXPECT_FALSE(bMarker) << "no marker after a chi";
    }
}

TEST(SeatMultiplier, TheOwnChairsChiCountsOnlyForALookerOn) {
    for (const BOOL bLookOn : {FALSE, TRUE}) {
        SCOPED_TRACE(bLookOn);
        Table t;
        t.host.app.PutLookOn(bLookOn);
        // The own seat claims on chair 3's discard (position 0).
        t.StandRow(3, 1, {3, kWild, 60, 61});
        t.Thrown(0, 2);
        const std::vector<BYTE> body = ChiTaken(kOwnChair, 3, 2, 3, kWild);
        t.view->OnChiTakenNotify(body.data(), static_cast<DWORD>(body.size()));
        EXPECT_EQ(t.view->Board(3)->GetFlowerCount(), bLookOn ? 4 : 0);
        EXPECT_EQ(t.view->actionVoices.size(), bLookOn ? 1u : 0u);
    }
}

TEST(SeatMultiplier, AChiNoticeNamingNoSeatChangesNothing) {
    Table t;
    for (const int nChair : {-1, 4, 200}) {
        const std::vector<BYTE> body = ChiTaken(nChair, 0, 2, 3, kWild);
        t.view->OnChiTakenNotify(body.data(), static_cast<DWORD>(body.size()));
    }
    const std::vector<BYTE> body = ChiTaken(3, 0, 2, 3, kWild);
    t.view->OnChiTakenNotify(body.data(), 32);
    t.view->OnChiTakenNotify(nullptr, 64);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(t.view->Board(p)->GetFlowerCount(), 0);
    EXPECT_TRUE(t.view->actionVoices.empty());
}

}  // namespace

// A bot may throw or lay out before the deal's animation has ended. The
// deal's end sets every board again from the table state, which was stored
// at the hand's start and holds none of it: what a seat gave away meanwhile
// must stay on its board, and a table state that holds it later counts it
// once. (The result window's 癞痞 column is the server's count of the same.)
TEST(SeatMultiplier, WhatASeatGaveAwayWhileTheDealWasShownStaysOnItsBoard) {
    constexpr int kRivers = 948 / 4 + 5 * 172;
    Table t;
    t.view->m_bDealShowing = 1;
    auto discard = [&t](int nChair, int nTile) {
        std::vector<BYTE> b(88, 0);
        MJ_WriteU32(b.data() + 4 * 1, static_cast<DWORD>(nChair));
        MJ_WriteU32(b.data() + 4 * 21, static_cast<DWORD>(nTile));
        t.view->OnDiscardNotify(b.data(), static_cast<DWORD>(b.size()));
    };
    // Chair 0 (the top seat) throws a red dragon, chair 1 (the right seat) a wild tile.
    discard(0, kRedDragon);
    discard(1, kWild);
    ASSERT_EQ(t.view->Board(1)->GetFlowerCount(), 2);
    ASSERT_EQ(t.view->Board(2)->GetFlowerCount(), 4);

    t.view->OnDealShown();
    EXPECT_EQ(t.view->Board(1)->GetFlowerCount(), 2);
    EXPECT_EQ(t.view->Board(2)->GetFlowerCount(), 4);
    EXPECT_EQ(t.view->Board(0)->GetFlowerCount(), 1);

    // The table state of the same moment: both tiles in their rivers.
    t.Put(kRivers + 0 * 36, kRedDragon);
    t.Put(kRivers + 1 * 36, kWild);
    t.Put(kRivers + 4 * 36 + 0, 1);
    t.Put(kRivers + 4 * 36 + 1, 1);
    t.view->RecomputeSeatMultipliers();
    EXPECT_EQ(t.view->Board(1)->GetFlowerCount(), 2);
    EXPECT_EQ(t.view->Board(2)->GetFlowerCount(), 4);
    // One more wild tile from the right seat after it.
    discard(1, kWild2);
    t.view->RecomputeSeatMultipliers();
    EXPECT_EQ(t.view->Board(2)->GetFlowerCount(), 16);
}

// At a hand's end each board's multiplier is written beside the one the
// result window shows (2 to the result's 癞痞 power), by chair: the runs
// compare the two.
TEST(SeatMultiplier, TheHandsEndWritesTheBoardsBesideTheResult) {
    mjtest::CSocketLogCapture log;
    Table t;
    t.view->BoardOfChair(0)->SetFlowerCount(2);
    t.view->BoardOfChair(kOwnChair)->SetFlowerCount(16);
    std::vector<BYTE> result(MyRoundResult::SIZE, 0);
    for (const auto& [nChair, nPower] : {std::pair{0, 1}, {1, 3}, {kOwnChair, 4}})
        MJ_WriteU32(result.data() + MyRoundResult::OFF_FLOWER_EXP + 4 * nChair, static_cast<DWORD>(nPower));
    t.view->NoteHandEndMultipliers(result.data(), static_cast<DWORD>(result.size()));
    std::string text;
    for (const auto& e : std::filesystem::directory_iterator(log.Folder().Path()))
        if (e.path().extension() == ".log") text += log.Read(e.path().filename().string());
    EXPECT_NE(text.find("hand end multipliers: boards=2,1,16,1 result=2,8,16,1"), std::string::npos) << text;
}
