// Laying out wild and riff tiles, the gang offer after a draw, the single
// gang choice and the kind-4 gang of this game's view on the headless table
// host with this game's scripted server link. The steps of the gang Part
// that these call (the partner search, the gang button, the kind-4 layout
// dispatch) are stood in for by the test's view.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/MyGameCodes.h"
#include "game/MyGameConnect.h"
#include "game/tests/MyMainGameTable.h"
#include "mjclient/MJRowSprites.h"
#include "platform/win/Cursor.h"
#include "rules/MJTiles.h"

namespace {

using mytable::Answer;
using mytable::kOwnChair;
using mytable::kRedDragon;
using mytable::kWild;
using mytable::kWild2;
using mytable::Word;

constexpr DWORD kRefused = 229450;
// Kind 6, the riff reference tile's kind (the table's riff tile is 5).
constexpr int kRiffA = 14;
// Copies of a kind lie nine ids apart here: with the table's tile 5, ids 14, 23 and 32 make up the
// four tiles of the riff reference kind. Cases that need a fourth tile use 5 itself.
constexpr int kRiffB = 23;
constexpr int kRiffC = 32;
// Kind 14: a flower kind to the rules (the kind before the wild kind) that
// multiplies nothing.
constexpr int kPizi = 39;

// The view under test, with records added. The using-declarations open members that the tests read
// directly. Some overrides only log a call, while others replace a step with a fixed rule, so a
// test can count calls or predict their result exactly.
class CFlowerView : public mytable::CTableView {
public:
    using CMJMainGame::m_apRiver;
    using CMJMainGame::m_bGangRerun;
    using CMJMainGame::m_drawNoticeRecords;

    // The base is called first, so the table view still handles the voice. The log is never
    // cleared, and expected lists in a test therefore grow from step to step.
    void PlayActionVoice(int nPosition, const char* pszName) override {
        mytable::CTableView::PlayActionVoice(nPosition, pszName);
        voices.emplace_back(nPosition, pszName);
    }
    // The other own tiles of the tile's kind in place order, standing or laid.
    int FindSameKindTiles(int nTile, int anOut[32]) override {
        // The cursor is noted when the partner search runs, once per call. A test can so prove
        // that the search ran a single time and that the busy cursor was already set by then.
        cursorsInRequest.push_back(GetCursor());
        // Every slot starts as -1, so slots without a partner read as none. For tile 23 in the row
        // 60, 2, 14, 11, 23, 32 the result is 14, 32 and then -1 throughout.
        for (int i = 0; i < 32; ++i) anOut[i] = -1;
        int n = 0;
        // The walk covers the whole row, laid blocks included, and skips the tile itself, so only
        // its partners are reported. The n < 4 test caps the list.
        for (CMJTileSprite* s : m_apHand[3])
            if (s != nullptr && s->m_bShown && s->m_nTile != nTile && n < 4 &&
                MJ_GetTileKind(s->m_nTile, 0) == MJ_GetTileKind(nTile, 0))
                anOut[n++] = s->m_nTile;
        return 0;
    }
    // The kind-4 layout of every position: the own one is this Part's.
    void LayGangKind4(int nPosition, const BYTE* pBody, BOOL bRestoring) override {
        if (nPosition == 3) LayOwnGangKind4(pBody, bRestoring);
    }
    // The gang button as the gang Part has it: after a refusal only an open
    // choice closes; otherwise the one selected tile is sent.
    void OnGangButton() override {
        // A failed request calls the button again with this flag raised. Returning here keeps that
        // call from sending the same gang once more, and the counter shows how often it happened.
        if (m_bGangRerun) {
            ++gangReruns;
            return;
        }
        int anSelected[32];
        // Nothing is sent unless exactly one tile is selected, so a test has to mark its tile
        // before it presses the button.
        if (GetSelectedTiles(anSelected) == 1) SendGangKind4(anSelected[0]);
    }
    void OnOwnTurnHook() override { ++ownTurnHooks; }

    std::vector<std::pair<int, std::string>> voices;
    std::vector<HCURSOR> cursorsInRequest;
    int gangReruns = 0;
    int ownTurnHooks = 0;
};

// The table of the shared fixture with the view above and this game's link.
struct FlowerTable : mytable::TableOf<CFlowerView, mjtest::CScriptedGameClientOf<CMyGameConnect>> {
    // A laid set from the block top down.
    void Laid(int nTop, const std::vector<int>& tiles, int nMeld) {
        // Tiles go to falling places: {1, 10, 19} from 17 puts 1 at 17, 10 at 16 and 19 at 15.
        // Ids(15, 17) reads upwards and returns them reversed, as 19, 10, 1. Block tops in these
        // tests are 17, 13, 9 and 5, four places apart.
        int i = nTop;
        for (int t : tiles) Stand(3, i--, t, nMeld);
    }
    // Empty places are skipped, so the list gives the order of the laid tiles but does not show a
    // gap between them. A test that cares about the place reads m_apRiver itself.
    std::vector<int> River(int p) {
        std::vector<int> v;
        for (const CMJTileSprite* s : view->m_apRiver[p])
            if (s != nullptr) v.push_back(s->m_nTile);
        return v;
    }
    std::vector<std::string> VoiceNames() const {
        std::vector<std::string> v;
        for (const auto& [p, name] : view->voices) v.push_back(std::to_string(p) + ":" + name);
        return v;
    }
};

// Takes a copy, so the caller's row is untouched. It serves checks where the set of tiles matters
// and their order in the row does not.
std::vector<int> Sorted(std::vector<int> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// A draw reply: word 1 the replacement tile, word 2 its wall place.
nettest::ScriptedReply DrawAnswer(int nTile, int nWall) {
    // Passing -1 for both values makes words 1 and 2 0xFFFFFFFF, which is how the tests say that
    // no replacement tile came.
    return nettest::Answer(
        RC_GAME_OK, nettest::Words({0, static_cast<DWORD>(nTile), static_cast<DWORD>(nWall), 0, 0, 0, 0, 0}));
}

// ---------------------------------------------------------------- the own lay-out

TEST(OwnLayOut, EachTileGoesToTheRiverWithItsMultiplierAndVoice) {
    FlowerTable t;
    t.Stand(3, 0, kWild);
    t.StandRow(3, 1, {kRedDragon, kRiffA, kPizi, 2, 11});
    t.OwnTurn();
    t.view->Board(3)->SetFlowerCount(2);
    const struct {
        const char* what;
        int nTile;
        int nCount;
        std::vector<std::string> voices;
    } steps[] = {
        {"the wild tile", kWild, 8, {"3:Hua0"}},
        {"a red dragon", kRedDragon, 16, {"3:Hua0", "3:Riff0"}},
        {"a tile of the riff kind", kRiffA, 32, {"3:Hua0", "3:Riff0", "3:Riff0"}},
        {"a flower kind that multiplies nothing", kPizi, 32, {"3:Hua0", "3:Riff0", "3:Riff0"}},
    };
    std::vector<int> river;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        // A lay-out without a replacement passes the turn on, so the own turn has to be set up
        // again before each step.
        t.OwnTurn();
        t.Script({DrawAnswer(-1, -1)});
        // The row closes up after each lay-out and tiles change place. The place is therefore
        // looked up by tile id each time rather than fixed in the table of steps.
        const int nPlace = t.view->FindTileIndex(3, s.nTile);
        ASSERT_GE(nPlace, 0);

        // False does not mean failure here. The result tells whether a replacement came, and the
        // checks below show that the tile was laid all the same.
        EXPECT_FALSE(t.view->SendFlower(nPlace));

        const auto sent = t.Sent(GR_FLOWER);
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(Word(sent.back().body, 3), kOwnChair);
        EXPECT_EQ(t.view->Board(3)->GetFlowerCount(), s.nCount);
        EXPECT_EQ(t.VoiceNames(), s.voices);
        // The tile is in the own river's next place, not in the hand.
        river.push_back(s.nTile);
        EXPECT_EQ(t.River(3), river);
        // The place is read directly because River() would hide a gap: after the second step the
        // dragon must be at index 1, right behind the wild tile.
        const CMJTileSprite* pLaid = t.view->m_apRiver[3][river.size() - 1];
        EXPECT_EQ(pLaid->m_nPlace, TP_RIVER);
        EXPECT_EQ(pLaid->m_bInHandRow, 0);
        EXPECT_EQ(t.view->FindTileIndex(3, s.nTile), -1);
        // A tile laid out must not be recorded as the seat's thrown tile.
        EXPECT_EQ(t.view->m_apThrown[3], nullptr);
    }
    // One catch sound per lay-out, the kind without a voice included.
    EXPECT_EQ(t.Sounds("SndCatch"), 4);
    // What stays: the two plain tiles, closed up from place 1.
    EXPECT_EQ(t.Ids(0, 3), (std::vector<int>{-1, 2, 11, -1}));
}

// Tile ids run from 0 to 135, so a replacement of 200 counts as none: the turn passes on just as
// with -1. Only a real id keeps the turn and posts a draw notice.
TEST(OwnLayOut, WithoutAReplacementTheTurnMovesOnAndNoNoticeIsPosted) {
    const struct {
        const char* what;
        nettest::ScriptedReply reply;
        BOOL bReplaced;
    } cases[] = {
        {"no replacement", DrawAnswer(-1, -1), FALSE},
        {"a replacement naming no real tile", DrawAnswer(200, 3), FALSE},
        {"a replacement from the wall", DrawAnswer(60, 3), TRUE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FlowerTable t;
        // The wall needs a tile at place 3, the place named by the replies, or the good
        // replacement would have nothing to take.
        t.Walls(5);
        t.Stand(3, 0, 7);
        t.StandRow(3, 1, {kWild2, 2, 11});
        t.OwnTurn();
        t.Script({c.reply});

        EXPECT_EQ(t.view->SendFlower(1), c.bReplaced);

        if (!c.bReplaced) {
            // The turn frame is twice the position: the own seat 3 shows frame 6, and the turn
            // passes down to position 2, which is frame 4.
            EXPECT_EQ(t.view->GetTurnFrame(), 4) << "the arrow goes from the own seat on";
            EXPECT_EQ(t.view->GetClockValue(), mytable::kClaimSeconds);
            EXPECT_TRUE(t.view->m_drawNoticeRecords.empty());
        } else {
            EXPECT_EQ(t.view->GetTurnFrame(), 6);
            EXPECT_EQ(t.view->GetClockValue(), mytable::kTurnSeconds);
            EXPECT_EQ(t.view->m_drawNoticeRecords.size(), 1u);
        }
        // Both outcomes clear the drawn state at first, since even a granted replacement is still
        // on its way when the call returns.
        EXPECT_EQ(t.view->IsTurnDrawn(), 0);
        // The drawn tile joined the standing ones.
        EXPECT_EQ(Sorted(t.Ids(0, 4)), (std::vector<int>{-1, -1, 2, 7, 11}));
        EXPECT_EQ(t.Ids(0, 0), std::vector<int>{-1});
        t.host.Tick(40, 11);
        // The replacement arrives at place 0 after 200 ms; its record goes with the notice.
        EXPECT_EQ(t.Ids(0, 0), (std::vector<int>{c.bReplaced ? 60 : -1}));
        EXPECT_TRUE(t.view->m_drawNoticeRecords.empty());
    }
}

// The first four cases reach the link and fail there, so one request is counted. The others must
// be stopped before sending, which is why their scripts are empty and nSent is 0. In both groups
// row, river, count, clock and turn must stay as they were.
TEST(OwnLayOut, ARefusedOrImpossibleLayOutChangesNothing) {
    const struct {
        const char* what;
        int nPlace;
        bool bLaid;  // the place holds a tile of a laid set
        bool bLookOn;
        std::vector<nettest::ScriptedReply> replies;
        size_t nSent;
    } cases[] = {
        {"refused", 0, false, false, {Answer(kRefused)}, 1},
        {"no tile", 0, false, false, {Answer(RC_NO_TILE)}, 1},
        {"not sent", 0, false, false, {mjtest::NotSent()}, 1},
        {"no reply in time", 0, false, false, {mjtest::TimeOut()}, 1},
        {"an empty place", 5, false, false, {}, 0},
        {"a place outside the row", -1, false, false, {}, 0},
        {"a place beyond the row", kRowCapacity, false, false, {}, 0},
        {"a tile of a laid set", 17, true, false, {}, 0},
        {"a looker-on", 0, false, true, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FlowerTable t;
        t.Stand(3, 0, kWild);
        t.StandRow(3, 1, {kRedDragon, 2, 11});
        // The laid set has a wild tile at its top, place 17. That tile could be laid out if it
        // stood in the row, so only its being part of a set can stop it.
        t.Laid(17, {kWild2, 1, 10}, kMeldPeng);
        t.OwnTurn();
        // The clock and the count get values chosen by the test, so a restarted clock or an
        // applied multiplier would show up in the checks below.
        t.view->SetClockValue(9);
        t.view->Board(3)->SetFlowerCount(2);
        t.host.app.PutLookOn(c.bLookOn ? TRUE : FALSE);
        for (const auto& r : c.replies) t.link->script.push_back(r);
        const std::vector<int> before = t.Ids(0, 17);

        EXPECT_FALSE(t.view->SendFlower(c.nPlace));

        EXPECT_EQ(t.link->sent.size(), c.nSent);
        EXPECT_EQ(t.Ids(0, 17), before);
        EXPECT_TRUE(t.River(3).empty());
        EXPECT_EQ(t.view->m_apThrown[3], nullptr);
        EXPECT_EQ(t.view->Board(3)->GetFlowerCount(), 2);
        EXPECT_TRUE(t.view->voices.empty());
        EXPECT_EQ(t.Sounds("SndCatch"), 0);
        EXPECT_EQ(t.view->GetTurnFrame(), 6);
        EXPECT_EQ(t.view->GetClockValue(), 9);
        // The drawn state survives a failed request, so the player still has the turn and may
        // choose again.
        EXPECT_EQ(t.view->IsTurnDrawn(), 1);
        EXPECT_TRUE(t.view->m_drawNoticeRecords.empty());
    }
}

// ---------------------------------------------------------------- another seat's lay-out

std::vector<BYTE> FlowerBody(int nChair, int nTile, int nReplacement, int nWall) {
    // Seven words, 28 bytes: word 3 is the chair, 4 the tile, 5 the replacement and 6 its wall
    // place. A replacement of -1 means none.
    return nettest::Words({1, 2, 3, static_cast<DWORD>(nChair), static_cast<DWORD>(nTile),
                           static_cast<DWORD>(nReplacement), static_cast<DWORD>(nWall)});
}

TEST(OtherLayOut, TheTileGoesToTheSeatsRiverWithItsMultiplier) {
    const struct {
        const char* what;
        bool bKnownRow;  // a looker-on who sees the faces
        // 200 is the id of a tile whose face is unknown. A hidden row accepts it as a replacement,
        // unlike the own lay-out, where 200 means that no tile came.
        int nReplacement;
        // Frames are twice the position. A replacement keeps the turn at position 1, frame 2;
        // without one it passes to position 0, frame 0.
        int nTurnAfter;
        int nClockAfter;
    } cases[] = {
        {"a hidden row without a replacement", false, -1, 2 * 0, mytable::kClaimSeconds},
        {"a hidden row with a replacement", false, 200, 2 * 1, mytable::kTurnSeconds},
        {"a known row with a replacement", true, 60, 2 * 1, mytable::kTurnSeconds},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FlowerTable t;
        t.Walls(8);
        // Chair 0 at position 1: its drawn tile at place 0 and three standing.
        if (c.bKnownRow) {
            t.host.app.PutLookOn(TRUE);
            t.Stand(1, 0, 7);
            t.StandRow(1, 1, {2, kWild, 20});
        } else {
            // In a hidden row the laid tile cannot be found by id. One of the four unknown tiles
            // has to be used up and take its face from the message.
            t.Stand(1, 0, 200);
            t.StandRow(1, 1, {200, 200, 200});
        }
        t.view->Board(1)->SetFlowerCount(2);
        t.view->SetTurnFrame(2);
        // Wall place 6 is named in every case, even without a replacement. The checks at the end
        // prove that the wall tile is then left alone.
        const std::vector<BYTE> body = FlowerBody(0, kWild, c.nReplacement, 6);

        t.view->OnFlowerNotify(body.data(), static_cast<DWORD>(body.size()));

        EXPECT_EQ(t.River(1), std::vector<int>{kWild});
        EXPECT_EQ(t.view->m_apRiver[1][0]->m_nPlace, TP_RIVER);
        EXPECT_EQ(t.view->m_apThrown[1], nullptr);
        EXPECT_EQ(t.view->Board(1)->GetFlowerCount(), 8);
        EXPECT_EQ(t.VoiceNames(), std::vector<std::string>{"1:Hua0"});
        EXPECT_EQ(t.view->GetTurnFrame(), c.nTurnAfter);
        EXPECT_EQ(t.view->GetClockValue(), c.nClockAfter);
        const std::vector<int> standing =
            c.bKnownRow ? std::vector<int>{2, 7, 20} : std::vector<int>{200, 200, 200};
        // With known faces the wild tile leaves and the drawn 7 joins the row, giving 2, 7, 20. In
        // a hidden row four unknown tiles become three.
        EXPECT_EQ(Sorted(t.Ids(1, 3, 1)), standing);
        if (c.nReplacement == -1) {
            EXPECT_EQ(t.view->m_apHand[1][0], nullptr);
            EXPECT_NE(t.view->m_apWall[6], nullptr);
        } else {
            // No clock tick is needed here: the replacement is at place 0 as soon as the call
            // returns, while the own lay-out brings it in later.
            ASSERT_NE(t.view->m_apHand[1][0], nullptr);
            EXPECT_EQ(t.view->m_apHand[1][0]->m_nTile, c.bKnownRow ? 60 : 200);
            EXPECT_EQ(t.view->m_apWall[6], nullptr);
        }
    }
}

std::vector<BYTE> Truncated(std::vector<BYTE> v, size_t n) {
    v.resize(n);
    return v;
}

// A player's own lay-out is already applied from the reply to SendFlower, so its echo would lay a
// second tile and must be dropped. A looker-on sends nothing, and for him the same message is what
// lays the tile. Chair 4 and tile 136 are the first values past their ranges, and 24 bytes lack
// the last word.
TEST(OtherLayOut, OwnEchoesAndBadBodiesChangeNothing) {
    const struct {
        const char* what;
        std::vector<BYTE> body;
        bool bLookOn;
        bool bApplied;
    } cases[] = {
        {"the own chair while playing", FlowerBody(kOwnChair, kRedDragon, -1, -1), false, false},
        {"the own chair to a looker-on", FlowerBody(kOwnChair, kRedDragon, -1, -1), true, true},
        {"a chair outside the table", FlowerBody(4, kRedDragon, -1, -1), false, false},
        {"a tile outside the set", FlowerBody(0, 136, -1, -1), false, false},
        {"a short body", Truncated(FlowerBody(0, kRedDragon, -1, -1), 24), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FlowerTable t;
        t.host.app.PutLookOn(c.bLookOn ? TRUE : FALSE);
        t.Stand(3, 0, kRedDragon);
        t.StandRow(3, 1, {2, 11});
        // Position 1 gets a hidden row too, so a bad message for chair 0 that slipped through
        // would find a tile to lay and be noticed in that river.
        t.Stand(1, 0, 200);
        t.StandRow(1, 1, {200, 200});
        t.view->SetTurnFrame(6);

        t.view->OnFlowerNotify(c.body.data(), static_cast<DWORD>(c.body.size()));

        const int nRiver = static_cast<int>(t.River(1).size() + t.River(3).size());
        EXPECT_EQ(nRiver, c.bApplied ? 1 : 0);
        // The count was not set beforehand and reads 0. One red dragon makes it 2, so a count of 0
        // is multiplied as if it were 1.
        EXPECT_EQ(t.view->Board(3)->GetFlowerCount(), c.bApplied ? 2 : 0);
        EXPECT_EQ(t.view->voices.size(), c.bApplied ? 1u : 0u);
        if (!c.bApplied) {
            EXPECT_EQ(t.Ids(0, 2), (std::vector<int>{kRedDragon, 2, 11}));
            EXPECT_EQ(t.view->GetTurnFrame(), 6);
        }
    }
}

// ---------------------------------------------------------------- the gang offer

TEST(GangOffer, TheFourListsDecide) {
    const struct {
        const char* what;
        std::vector<int> standing;  // from place 0 (the drawn tile)
        std::vector<int> pengs;     // a peng at block 17
        std::vector<int> gangs;     // a gang at block 13
        std::vector<int> chis;      // a chi at block 9
        bool bOffered;
        int nCount;
    } cases[] = {
        {"four of a kind standing", {0, 9, 18, 27, 2}, {}, {}, {}, true, 4},
        {"the fourth onto a plain peng", {27, 2, 11}, {0, 9, 18}, {}, {}, true, 4},
        {"the third onto a peng holding a wild tile", {19, 2, 11}, {1, 10, kWild2}, {}, {}, true, 4},
        {"the fourth onto a kind-4 gang", {kRiffC, 2, 11}, {}, {5, kRiffA, kRiffB}, {}, true, 1},
        {"four red dragons", {112, 119, 126, 133, 2}, {}, {}, {}, false, -1},
        // The finder leaves the riff reference kind out: the view offers its kind-4 gang.
        {"three of the riff reference kind", {kRiffA, 2, kRiffB, 11, kRiffC}, {}, {}, {}, true, 3},
        {"four of the riff reference kind", {5, kRiffA, kRiffB, kRiffC, 2}, {}, {}, {}, true, 4},
        {"three of the riff kind beside a wild peng: the finder's gang first",
         {19, kRiffA, kRiffB, kRiffC, 2},
         {1, 10, kWild2},
         {},
         {},
         true,
         4},
        {"two of the riff reference kind", {kRiffA, 2, kRiffB, 11}, {}, {}, {}, false, -1},
        {"a riff-kind peng and its fourth", {kRiffC, 2}, {5, kRiffA, kRiffB}, {}, {}, false, -1},
        {"a chi does not count", {9, 18, 27, 11}, {}, {}, {0, 1, 20}, false, -1},
        {"nothing", {2, 11, 20}, {}, {}, {}, false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FlowerTable t;
        // Five is the smallest wall with which a gang may still be offered, so these cases also
        // run at that limit.
        t.Walls(5);
        t.StandRow(3, 0, c.standing);
        if (!c.pengs.empty()) t.Laid(17, c.pengs, kMeldPeng);
        if (!c.gangs.empty()) t.Laid(13, c.gangs, kMeldGang);
        if (!c.chis.empty()) t.Laid(9, c.chis, kMeldChi);
        t.OwnTurn();
        t.view->ShowActionButtons(TRUE);
        int* pOffer = t.view->m_aClaimOffers[2];
        // The count starts at -1 and must still be -1 when nothing is offered: only an offer
        // writes it.
        pOffer[2] = -1;
        // The flag starts as the opposite of what is expected, so the call has to write it in both
        // directions, clearing a stale offer included.
        pOffer[35] = c.bOffered ? 0 : 1;

        t.view->UpdateGangButton();

        EXPECT_EQ(pOffer[35], c.bOffered ? 1 : 0);
        EXPECT_EQ(t.view->IsActionButtonEnabled(2), c.bOffered ? TRUE : FALSE);
        EXPECT_EQ(pOffer[2], c.nCount);
    }
}

TEST(GangOffer, NothingChangesWithFourWallTilesLeftOrNoDrawnTile) {
    const struct {
        const char* what;
        int nWalls;
        bool bDrawn;
        bool bUpdated;
    } cases[] = {
        {"five wall tiles and a drawn tile", 5, true, true},
        {"four wall tiles", 4, true, false},
        {"no drawn tile", 20, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FlowerTable t;
        // Pool entries from 136 on lie outside the tile set. Counting this one would turn four
        // wall tiles into five and allow the offer that the second case forbids.
        t.Walls(c.nWalls);
        // A pooled sprite beyond the wall's 136 does not count.
        t.view->m_apTilePool[140]->m_nPlace = TP_WALL;
        EXPECT_EQ(t.view->CountWallTiles(), c.nWalls);
        // Starting at place 1 leaves the drawn place empty. The row still holds four of a kind and
        // the wall is long, so the lack of a drawn tile alone prevents the offer.
        t.StandRow(3, c.bDrawn ? 0 : 1, {0, 9, 18, 27, 2});
        t.view->ShowActionButtons(TRUE);
        t.view->ShowActionButton(2, FALSE);
        int* pOffer = t.view->m_aClaimOffers[2];
        pOffer[35] = 0;

        t.view->UpdateGangButton();

        EXPECT_EQ(pOffer[35], c.bUpdated ? 1 : 0);
        EXPECT_EQ(t.view->IsActionButtonEnabled(2), c.bUpdated ? TRUE : FALSE);
    }
}

// ---------------------------------------------------------------- the single choice

TEST(GangChoice, ChoicesAreCountedAndASingleOneIsSelected) {
    const struct {
        const char* what;
        std::vector<int> standing;  // from place 1
        std::vector<int> pengs;     // at block 17
        std::vector<int> gangs;     // at block 13
        std::vector<int> chis;      // at block 9
        int nChoices;
        int nSelected;  // the tile selected; -1 none
    } cases[] = {
        {"three of the riff reference kind", {2, kRiffA, 11, kRiffB, kRiffC}, {}, {}, {}, 1, kRiffA},
        {"four of a kind", {2, 0, 9, 18, 27}, {}, {}, {}, 1, 0},
        {"four of a kind and three riff-kind tiles",
         {0, 9, 18, 27, kRiffA, kRiffB, kRiffC},
         {},
         {},
         {},
         2,
         -1},
        {"a riff-kind peng is not counted", {kRiffC, 2}, {5, kRiffA, kRiffB}, {}, {}, 0, -1},
        {"the third onto a peng with a wild tile", {2, 19}, {1, 10, kWild2}, {}, {}, 1, 19},
        {"the fourth onto a kind-4 gang", {kRiffC, 2}, {}, {5, kRiffA, kRiffB}, {}, 1, kRiffC},
        {"a chi is not counted", {9, 18, 27}, {}, {}, {0, 1, 20}, 0, -1},
        {"three of a plain kind", {0, 9, 18, 2}, {}, {}, {}, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FlowerTable t;
        t.StandRow(3, 1, c.standing);
        if (!c.pengs.empty()) t.Laid(17, c.pengs, kMeldPeng);
        if (!c.gangs.empty()) t.Laid(13, c.gangs, kMeldGang);
        if (!c.chis.empty()) t.Laid(9, c.chis, kMeldChi);

        // The row starts at place 1 in every case, so counting and marking must work without a
        // drawn tile.
        EXPECT_EQ(t.view->MarkSingleConcealedGang(), c.nChoices);

        int anSelected[32];
        const int nSelected = t.view->GetSelectedTiles(anSelected);
        EXPECT_EQ(nSelected, c.nSelected >= 0 ? 1 : 0);
        if (c.nSelected >= 0 && nSelected == 1) {
            EXPECT_EQ(anSelected[0], c.nSelected);
        }
    }
}

// ---------------------------------------------------------------- the kind-4 gang

// The own turn with three riff-kind tiles among five standing and the drawn tile.
void DealKind4(FlowerTable& t) {
    t.Walls(6);
    t.Stand(3, 0, 60);
    t.StandRow(3, 1, {2, kRiffA, 11, kRiffB, kRiffC});
    t.OwnTurn();
    t.view->ShowActionButtons(TRUE);
    t.view->SetClockValue(10);
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
}

TEST(Kind4Gang, ARiffKindGangIsSentAndLaidWithTheMiddleTileFaceUp) {
    FlowerTable t;
    DealKind4(t);
    // The button is switched on first, so finding it off at the end proves that the gang switched
    // it off.
    t.view->ShowActionButton(2, TRUE);
    t.Script({Answer(RC_GAME_OK)});

    EXPECT_EQ(t.view->SendGangKind4(kRiffB), 1u);

    const auto sent = t.Sent(GR_GANG_KIND4);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].bWait);
    const DWORD dwRoom = t.host.app.GetRoomId();
    const auto nTable = static_cast<DWORD>(t.host.app.GetTableNo());
    // Sixteen words. The named tile comes first at word 5, then its partners in row order, 14 and
    // 32. Word 8 is -1 because there is no third partner, and the rest is zero.
    const std::vector<BYTE> golden = nettest::Words(
        {1001, dwRoom, nTable, 2, 2, kRiffB, kRiffA, kRiffC, 0xFFFFFFFFu, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(sent[0].body, golden);
    // The busy cursor while the request blocked, the arrow again after.
    EXPECT_EQ(t.view->cursorsInRequest, std::vector<HCURSOR>{LoadCursor(nullptr, IDC_WAIT)});
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_ARROW));

    // Three tiles in the first set block, the gang tile face up in the middle.
    EXPECT_EQ(t.Ids(15, 17), (std::vector<int>{kRiffC, kRiffB, kRiffA}));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const CMJTileSprite* s = t.view->m_apHand[3][17 - i];
        EXPECT_EQ(s->m_bFaceUp, i == 1 ? 1 : 0);
        EXPECT_EQ(s->m_nMeld, kMeldGang);
        EXPECT_EQ(s->m_nMeldShape, 1);
        EXPECT_EQ(s->m_nIndex, i);
        EXPECT_EQ(s->m_nCount, 0);
        EXPECT_EQ(s->m_nFacing, 1);
        EXPECT_EQ(s->m_bInHandRow, 0);
        EXPECT_EQ(s->m_bShown, 1);
    }
    // The rest of the hand closed up; the drawn tile stays to be discarded.
    EXPECT_EQ(t.Ids(0, 4), (std::vector<int>{60, 2, 11, -1, -1}));
    // The clock stood at 10, so the gang adds 3 to the time left instead of starting a full turn.
    EXPECT_EQ(t.view->GetClockValue(), 13);
    EXPECT_EQ(t.view->IsTurnDrawn(), 0);
    EXPECT_EQ(t.view->GetClickMode(), 0);
    EXPECT_EQ(t.view->IsActionButtonEnabled(2), FALSE);
    EXPECT_EQ(t.view->ownTurnHooks, 1);
}

// The drawn tile slides into its place for a few frames after the draw. A
// kind-4 gang clicked in that time lays it face up in the middle of the set:
// the slide must not drag it back across the standing row to the drawn place.
TEST(Kind4Gang, AGangDuringTheDrawnTilesSlideLeavesTheSetWhereItIsLaid) {
    constexpr int kWallPlace = 40;
    // Zero steps sends the gang before the slide has drawn a frame, one step while it is under
    // way.
    for (int nSteps : {0, 1}) {
        SCOPED_TRACE(nSteps);
        FlowerTable t;
        t.StandRow(3, 1, {2, kRiffA, 11, kRiffC, 60});
        t.Walls(kWallPlace + 1);
        t.view->SetTurnFrame(6);
        t.Script({DrawAnswer(kRiffB, kWallPlace)});
        ASSERT_TRUE(t.view->DrawTile());
        // The pointer is kept because the same sprite moves from place 0 to place 16. A slide
        // still holding that sprite is what could pull it away.
        CMJTileSprite* pDrawn = t.view->m_apHand[3][0];
        ASSERT_NE(pDrawn, nullptr);
        t.host.Tick(nSteps, 40);
        t.Script({Answer(RC_GAME_OK)});
        ASSERT_EQ(t.view->SendGangKind4(kRiffB), 1u);
        ASSERT_EQ(t.view->m_apHand[3][16], pDrawn);
        EXPECT_EQ(pDrawn->m_bFaceUp, 1);

        // Frame after frame, until a slide would have ended, it stays put.
        const double x = pDrawn->GetX();
        const double y = pDrawn->GetY();
        for (int k = 1; k <= 40; ++k) {
            t.host.Tick(1, 40);
            // The first frame that moves the tile ends the loop, so a slide gives one failure with
            // its frame number rather than forty.
            if (pDrawn->GetX() != x || pDrawn->GetY() != y) {
                ADD_FAILURE() << "frame " << k << ": at (" << pDrawn->GetX() << ", " << pDrawn->GetY()
                              << "), laid at (" << x << ", " << y << ")";
                break;
            }
        }
    }
}

// Waiting for others, a request not sent and a timeout are treated like a refusal: row, clock and
// drawn state stay, and the cursor returns to the arrow.
TEST(Kind4Gang, ARefusedGangReturnsToTheChoiceAndIsNotSentAgain) {
    const struct {
        const char* what;
        nettest::ScriptedReply reply;
    } cases[] = {
        {"refused", Answer(kRefused)},
        {"waiting for others", Answer(RC_WAIT_OTHERS)},
        {"not sent", mjtest::NotSent()},
        {"no reply in time", mjtest::TimeOut()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FlowerTable t;
        DealKind4(t);
        // Place 4 holds kRiffB. With this one tile selected, the button sends it at each press.
        t.view->m_apHand[3][4]->m_bSelected = 1;
        const std::vector<int> before = t.Ids(0, 17);
        // Ten presses, each refused: ten requests, not one more.
        for (int k = 0; k < 10; ++k) {
            t.Script({c.reply});
            t.view->OnGangButton();
        }
        EXPECT_EQ(t.Sent(GR_GANG_KIND4).size(), 10u);
        EXPECT_EQ(t.view->gangReruns, 10);
        // The flag must be down again after every press. If it stayed up, the next press would
        // count as a rerun and send nothing, and the ten requests above would not be reached.
        EXPECT_EQ(t.view->m_bGangRerun, 0);
        EXPECT_EQ(t.Ids(0, 17), before);
        EXPECT_EQ(t.view->GetClockValue(), 10);
        EXPECT_EQ(t.view->IsTurnDrawn(), 1);
        EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_ARROW));
    }
}

// A kind-4 gang needs two partners. Tile 2 has only 11 in this row, which is one too few. The
// looker-on names kRiffA, which has both partners, so his role alone stops the request. None of
// these cases may reach the link.
TEST(Kind4Gang, OnlyTheOwnChairAndStandingTilesAreNamed) {
    const struct {
        const char* what;
        int nTile;
        bool bLookOn;
    } cases[] = {
        {"a tile the row does not hold", 50, false},
        {"a single partner", 2, false},
        {"a looker-on", kRiffA, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FlowerTable t;
        DealKind4(t);
        t.host.app.PutLookOn(c.bLookOn ? TRUE : FALSE);
        const std::vector<int> before = t.Ids(0, 17);

        EXPECT_EQ(t.view->SendGangKind4(c.nTile), 0u);

        EXPECT_TRUE(t.link->sent.empty());
        EXPECT_EQ(t.Ids(0, 17), before);
        EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_ARROW));
    }
}

// ---------------------------------------------------------------- the own kind-4 layout

std::vector<BYTE> Kind4Body(int nTile, int nOwn1, int nOwn2) {
    // Same layout as the request the own gang sends, sixteen words with the gang tile at word 5
    // and the two partners at words 6 and 7.
    std::vector<BYTE> b =
        nettest::Words({1001, 0, 0, 2, 2, static_cast<DWORD>(nTile), static_cast<DWORD>(nOwn1),
                        static_cast<DWORD>(nOwn2), 0, 0, 0, 0, 0, 0, 0, 0});
    return b;
}

// The peng fills the block at 17, so the set goes to 13, 12 and 11: first partner, gang tile,
// second partner. Normally the tiles are found by id. A rebuild uses the last three standing tiles
// and writes the ids into them, while in a hidden row only the middle tile gets its face.
TEST(Kind4Layout, TheSetTakesTheNextFreeBlock) {
    const struct {
        const char* what;
        bool bRebuild;
        bool bHidden;
        std::vector<int> row;  // from place 1
        int nBlockTop;
        std::vector<int> set;       // ids top to bottom
        std::vector<int> standing;  // places 0-3 after
    } cases[] = {
        {"by id, below a laid peng",
         false,
         false,
         {2, kRiffA, kRiffB, kRiffC, 11},
         13,
         {kRiffA, kRiffB, kRiffC},
         {60, 2, 11, -1}},
        {"a rebuild takes the last three and the body's ids",
         true,
         false,
         {2, 11, 200, 200, 200},
         13,
         {kRiffA, kRiffB, kRiffC},
         {60, 2, 11, -1}},
        {"a hidden row: the middle tile shows",
         false,
         true,
         {200, 200, 200, 200, 200},
         13,
         {200, kRiffB, 200},
         {200, 200, 200, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FlowerTable t;
        t.host.app.PutLookOn(c.bHidden ? TRUE : FALSE);
        t.Stand(3, 0, c.bHidden ? 200 : 60);
        t.StandRow(3, 1, c.row);
        t.Laid(17, {1, 10, 19}, kMeldPeng);
        const std::vector<BYTE> body = Kind4Body(kRiffB, kRiffA, kRiffC);

        t.view->LayOwnGangKind4(body.data(), c.bRebuild ? TRUE : FALSE);

        EXPECT_EQ(t.Ids(c.nBlockTop - 2, c.nBlockTop), (std::vector<int>{c.set[2], c.set[1], c.set[0]}));
        for (int i = 0; i < 3; ++i) {
            const CMJTileSprite* s = t.view->m_apHand[3][c.nBlockTop - i];
            // m_nCount is 1 in this second block and was 0 for a set laid in the first one at 17.
            EXPECT_EQ(s->m_nCount, 1);
            EXPECT_EQ(s->m_nIndex, i);
            EXPECT_EQ(s->m_bFaceUp, i == 1 ? 1 : 0);
        }
        EXPECT_EQ(t.Ids(0, 3), c.standing);
        EXPECT_EQ(t.Ids(15, 17), (std::vector<int>{19, 10, 1}));
    }
}

// All three tiles and a free block must be found before anything moves. In the last two cases two
// of the named tiles do stand in the row and must still stay there, and one tile named twice must
// not serve as two.
TEST(Kind4Layout, AMissingTileOrAFullRowLaysNothing) {
    const struct {
        const char* what;
        int nSets;
        std::vector<BYTE> body;
    } cases[] = {
        {"four laid sets", 4, Kind4Body(kRiffB, kRiffA, kRiffC)},
        {"a tile the row does not hold", 0, Kind4Body(kRiffB, kRiffA, 50)},
        {"the same tile named twice", 0, Kind4Body(kRiffB, kRiffA, kRiffA)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FlowerTable t;
        t.Stand(3, 0, kRiffC);
        t.StandRow(3, 1, {kRiffA, kRiffB});
        // After blocks at 17, 13, 9 and 5 the next top would be 1, and its three tiles would need
        // places 1, 0 and -1.
        const int anTops[4] = {17, 13, 9, 5};
        for (int b = 0; b < c.nSets; ++b) t.Laid(anTops[b], {b * 9 + 1, b * 9 + 10, b * 9 + 19}, kMeldPeng);
        const std::vector<int> before = t.Ids(0, 31);
        // Place -1 of the own row would be the last place of the row before it.
        ASSERT_EQ(t.view->m_apHand[2][31], nullptr);

        t.view->LayOwnGangKind4(c.body.data(), FALSE);

        EXPECT_EQ(t.Ids(0, 31), before);
        EXPECT_EQ(t.view->m_apHand[2][31], nullptr);
        // The tiles must also keep their hand-row mark, which equal ids alone would not prove.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(t.view->m_apHand[3][i]->m_bInHandRow, 1);
    }
}

}  // namespace
